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

} // namespace
