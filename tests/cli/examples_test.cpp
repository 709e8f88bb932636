// examples_test.cpp -- the charts in examples/ are what users copy from: each
// must say only what the readers understand and convert into a sound file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/names.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> examples() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(TRV_SOURCE_DIR "/examples"))
        if (e.path().extension() == ".rag") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A settings line the readers act on. A misspelt one is silently ignored by
// the conversion, so an example holding one would teach the wrong thing.
bool understood(const std::string& line) {
    static const std::regex numbered(
        R"(\$\*(TRV:(Module|Tempo)=-?\d+|TRV:Beat=([234]/4|6/8|9/8|12/8|2/2)|TRV:Key=-?\d:[01]|CH[2-5]:(PChg|Vol|Pan|Exp|Rev|Chr)=\d+))");
    if (std::regex_match(line, numbered)) return true;
    for (const bandMember& m : band())
        for (const styleEntry& s : m.styles)
            if (line == std::string("$*") + m.key + ":" + s.label) return true;
    return false;
}

TEST(Examples, EveryChartSaysOnlyWhatTheReadersUnderstandAndConverts) {
    const auto charts = examples();
    ASSERT_GE(charts.size(), 6u);
    for (const fs::path& chart : charts) {
        SCOPED_TRACE(chart.filename().string());
        std::ifstream in(chart);
        std::stringstream text;
        text << in.rdbuf();
        std::istringstream lines(text.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("$*", 0) == 0) {
                EXPECT_TRUE(understood(line)) << line;
            }
        }

        const smftest::File f = convtest::convertParsed(text.str(), initialScript());
        ASSERT_EQ(f.tracks.size(), 5u);
        int sounding = 0;
        for (size_t t = 1; t < f.tracks.size(); ++t) {
            EXPECT_EQ(f.tracks[t].endTick, f.tracks[0].endTick) << "track " << t;
            EXPECT_EQ(smftest::unreleasedNotes(f.tracks[t]), "") << "track " << t;
            sounding += !smftest::listing(f.tracks[t]).empty();
        }
        EXPECT_GE(sounding, 2);
    }
}

// A jig must sound like one: in a chart of 6/8, 9/8 or 12/8 every note of the
// band starts on an eighth of its bar (a strum's strings a few ticks after
// it), and every dotted-quarter beat of every bar but the last is struck by
// some part.
TEST(Examples, CompoundChartsPlayOnTheirEighthsAndEveryBeat) {
    int compound = 0;
    for (const fs::path& chart : examples()) {
        std::ifstream in(chart);
        std::stringstream text;
        text << in.rdbuf();
        const std::string first = text.str().substr(0, text.str().find('\n'));
        const int bar = first == "$6/8" ? 360 : first == "$9/8" ? 540 : first == "$12/8" ? 720 : 0;
        if (bar == 0) continue;
        ++compound;
        SCOPED_TRACE(chart.filename().string());
        const smftest::File f = convtest::convertParsed(text.str(), initialScript());
        const uint32_t end = f.tracks[0].endTick;
        std::vector<bool> struck((end - bar) / 180, false);
        for (size_t t = 1; t < f.tracks.size(); ++t)
            for (const smftest::Event& e : f.tracks[t].events) {
                if ((e.bytes[0] & 0xF0) != 0x90 || e.bytes[2] == 0) continue;
                ASSERT_GE(e.tick, static_cast<uint32_t>(bar));
                const uint32_t in = e.tick - bar;
                EXPECT_LE(in % 60, 16u) << "track " << t << ": a note at " << e.tick;
                if (in % 180 <= 16) struck[in / 180] = true;
            }
        // The last bar is struck once and rings.
        for (size_t beat = 0; beat + bar / 180 < struck.size(); ++beat)
            EXPECT_TRUE(struck[beat]) << "nothing on the beat at " << bar + 180 * beat;
    }
    EXPECT_GE(compound, 1);
}

} // namespace
