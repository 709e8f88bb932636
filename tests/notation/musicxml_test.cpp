// musicxml_test.cpp -- the score: valid against the MusicXML 4.0 schema for
// every chart we have, and every note on its staff what the file sounds.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "conversion/listener_set.h"
#include "conversion/trv_conv.h"
#include "fuzz/conversion_check.h"
#include "notation/charts.h"
#include "notation/musicxml.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;
using notationtest::chartCase;
using notationtest::chartCases;

std::string scoreOf(const std::string& text, const practiceSettings& practice, notationtest::recorder* notes = nullptr,
                    bool unroll = false) {
    trvScript scr = convtest::scriptFor(text, initialScript());
    FILE* file = notation::scratchFile();
    notation::musicXmlListener score(file, unroll);
    listenerSet heard;
    heard.add(&score);
    heard.add(notes);
    conversionExtras extras;
    extras.listener = &heard;
    extras.practice = practice;
    EXPECT_EQ(convertByScript(&scr, extras), convOk);
    if (notes) {
        EXPECT_TRUE(notes->finish());
    }
    EXPECT_TRUE(score.finishScore("tune")) << score.why();
    std::string s(static_cast<size_t>(ftello(file)), '\0');
    rewind(file);
    s.resize(fread(s.data(), 1, s.size(), file));
    fclose(file);
    return s;
}

// Why xmllint finds the files invalid against the schema; empty when valid.
std::string schemaFaults(const std::vector<std::string>& files) {
    const std::string schema = TRV_MUSICXML_SCHEMA;
    std::string command = "XML_CATALOG_FILES=" + schema + "/catalog.xml xmllint --nonet --noout --schema " + schema +
                          "/musicxml.xsd";
    for (const std::string& f : files) command += " '" + f + "'";
    command += " 2>&1 | grep -v ' validates$'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Every score validates: the examples, the fuzz corpus with its settings
// records, and the table of charts.
TEST(MusicXml, EveryScoreValidatesAgainstTheSchema) {
    if (!std::filesystem::exists(TRV_MUSICXML_SCHEMA "/musicxml.xsd"))
        GTEST_SKIP() << "the MusicXML 4.0 schema is not in " TRV_MUSICXML_SCHEMA;
    const std::string dir = convtest::tempDir();
    std::vector<std::string> files;
    auto keep = [&](const std::string& score) {
        files.push_back(dir + "/" + std::to_string(files.size()) + ".musicxml");
        convtest::writeText(files.back(), score);
    };
    for (const char* folder : {"/tests/corpus", "/examples"})
        for (const auto& e : fs::directory_iterator(std::string(TRV_SOURCE_DIR) + folder)) {
            if (!e.is_regular_file() || e.path().extension() == ".svg" || e.path().extension() == ".md") continue;
            const std::vector<uint8_t> input = smftest::readFile(e.path().string());
            std::string score;
            EXPECT_EQ(fuzzcheck::convertAndCheck(input.data(), input.size(), convtest::tempDir(), nullptr, &score), "")
                << e.path();
            // A chart longer than the fuzz check plays is passed over unscored.
            if (!score.empty()) keep(score);
        }
    for (const chartCase& c : chartCases()) keep(scoreOf(c.text, c.practice));
    ASSERT_GT(files.size(), 60u);
    EXPECT_EQ(schemaFaults(files), "");
}

// A note of the score: where it starts and how long it sounds, in ticks,
// ties joined.
struct scoreNote {
    uint32_t start, length;
    int key;
    auto operator<=>(const scoreNote&) const = default;
};

// The standard staff's notes of each part, read back from the score as it
// is written: one element a line.
std::map<std::string, std::multiset<scoreNote>> notesOf(const std::string& score) {
    std::map<std::string, std::multiset<scoreNote>> out;
    static const std::regex step("<step>([A-G])</step>(<alter>(-?1)</alter>)?<octave>(\\d)</octave>");
    static const std::regex duration("<duration>(\\d+)</duration>");
    std::istringstream lines(score);
    std::string part;
    uint32_t measure = 0, at = 0, last = 0, longest = 0;
    std::map<int, scoreNote> open; // by key: a note whose tie goes on
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (l.rfind("<part id=\"", 0) == 0) {
            part = l.substr(10, l.find('"', 10) - 10);
            measure = at = longest = 0;
        } else if (l.rfind("<measure", 0) == 0) {
            at = measure;
        } else if (l == "</measure>") {
            measure += longest;
            longest = 0;
        } else if (l.rfind("<backup>", 0) == 0 && std::regex_search(l, m, duration)) {
            longest = std::max(longest, at - measure);
            at -= static_cast<uint32_t>(std::stoi(m[1]));
        } else if (l.rfind("<note>", 0) == 0 && std::regex_search(l, m, duration)) {
            const uint32_t length = static_cast<uint32_t>(std::stoi(m[1]));
            const bool chord = l.find("<chord/>") != std::string::npos;
            const uint32_t start = chord ? last : at;
            if (!chord) last = at, at += length;
            longest = std::max(longest, at - measure);
            std::smatch p;
            if (l.find("<staff>1</staff>") == std::string::npos || !std::regex_search(l, p, step)) continue;
            static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7}; // A to G
            const int key = kSteps[p[1].str()[0] - 'A'] + (p[3].matched ? std::stoi(p[3]) : 0) + 12 * (std::stoi(p[4]) + 1);
            scoreNote n{start, length, key};
            if (l.find("<tie type=\"stop\"/>") != std::string::npos && open.count(key)) {
                n = open[key];
                n.length += length;
            }
            if (l.find("<tie type=\"start\"/>") != std::string::npos) open[key] = n;
            else {
                open.erase(key);
                out[part].insert(n);
            }
        }
    }
    return out;
}

// Each part's notes on the standard staff are those of its track, each
// from its start to its end on the grid of sixteenths and triplets: every
// time through a repeat written out, or with repeat bar lines the times
// heard first, a note ringing on into a time heard before ending with the
// bar.
TEST(MusicXml, EveryNoteIsANoteOfTheFileOnTheGrid) {
    for (const chartCase& c : chartCases()) {
        for (const bool unroll : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (unroll ? ", unrolled: " : ": ") + c.text);
            notationtest::recorder walked;
            const std::map<std::string, std::multiset<scoreNote>> score =
                notesOf(scoreOf(c.text, c.practice, &walked, unroll));
            for (const notationtest::recordedPart& p : walked.parts) {
                std::multiset<scoreNote> want;
                uint32_t left = 0; // ticks of the bars not written before
                for (const notation::partBar& b : p.bars) {
                    if (!unroll && b.replayed) {
                        left += static_cast<uint32_t>(b.ticks);
                        continue;
                    }
                    const uint32_t end = !unroll && b.beforeReplay ? b.start + static_cast<uint32_t>(b.ticks) : UINT32_MAX;
                    for (const notation::partNote& n : b.notes)
                        want.insert({n.at - left, std::min(n.until, end) - n.at, n.key});
                }
                if (want.empty()) continue;
                const auto found = score.find(p.info.member->name);
                ASSERT_NE(found, score.end()) << p.info.member->name;
                EXPECT_EQ(found->second, want) << p.info.member->name;
            }
        }
    }
}

// A repeated section is written once between repeat bar lines, its endings
// marked, the times it plays on its end unless an ending tells them; with
// unroll, every time through as the file plays it, with no repeat marks.
TEST(MusicXml, RepeatsAreBarLinesAndEndingsOrWrittenOut) {
    const std::string chart = "$*TRV:Repeat\n|G   |C   |\n$*TRV:Ending=1\n|D7  |\n$*TRV:Ending=2\n|G   |\n"
                              "$*TRV:RepeatEnd\n$*TRV:Repeat\n|Em  |\n$*TRV:RepeatEnd=3\n|G   !\n";
    // The guitar's measures, each as its bar lines: < a forward repeat, [n
    // an ending's start, ] its stop, ) its end without one, > a backward
    // repeat, xN its times, | the final bar line; . none.
    auto marks = [](const std::string& score) {
        const size_t from = score.find("<part id=\"guitar\">");
        std::istringstream lines(score.substr(from, score.find("</part>", from) - from));
        std::vector<std::string> measures;
        static const std::regex ending("ending number=\"(\\d)\" type=\"(\\w+)\""), times("times=\"(\\d)\"");
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind("<measure ", 0) == 0) measures.emplace_back();
            if (l.rfind("<barline", 0) != 0) continue;
            std::string& out = measures.back();
            std::smatch m;
            if (l.find("direction=\"forward\"") != std::string::npos) out += "<";
            if (std::regex_search(l, m, ending)) out += m[2] == "start" ? "[" + m[1].str() : m[2] == "stop" ? "]" : ")";
            if (l.find("direction=\"backward\"") != std::string::npos) out += ">";
            if (std::regex_search(l, m, times)) out += "x" + m[1].str();
            if (l.find("light-heavy") != std::string::npos && l.find("backward") == std::string::npos) out += "|";
        }
        std::string out;
        for (const std::string& m : measures) out += (out.empty() ? "" : " ") + (m.empty() ? "." : m);
        return out;
    };
    // The lead-in bar, G C D7 G Em G; unrolled G C D7 G C G Em Em Em G.
    EXPECT_EQ(marks(scoreOf(chart, {})), ". < . [1]> [2) <>x3 |");
    EXPECT_EQ(marks(scoreOf(chart, {}, nullptr, true)), ". . . . . . . . . . |");
}

// The parts are the instruments that play, named and programmed as the
// file plays them; the banjo's TAB staff has its short fifth string on the
// bottom line, a capo is noted, the chord symbols stand over the first part
// only, and the chart's key and metres are the score's.
TEST(MusicXml, PartsStavesAndSymbolsAreTheChartsAndTheBands) {
    practiceSettings p;
    p.mute[2] = true;
    p.capo[0] = 2;
    p.bass = 0;
    const std::string score = scoreOf("$*TRV:Key=-1:0\n|F   |C7  |\n$*TRV:Beat=3/4\n|F  !\n", p);
    for (const char* part : {"banjo", "guitar", "fiddle", "bass"})
        EXPECT_NE(score.find(std::string("<score-part id=\"") + part + "\">"), std::string::npos) << part;
    EXPECT_EQ(score.find("<score-part id=\"mandolin\">"), std::string::npos);
    EXPECT_NE(score.find("<midi-channel>2</midi-channel><midi-program>106</midi-program>"), std::string::npos);
    EXPECT_NE(score.find("<staff-lines>5</staff-lines><staff-tuning line=\"1\"><tuning-step>G</tuning-step>"
                         "<tuning-octave>4</tuning-octave>"),
              std::string::npos);
    EXPECT_NE(score.find("<capo>2</capo>"), std::string::npos);
    EXPECT_NE(score.find("<key><fifths>-1</fifths>"), std::string::npos);
    EXPECT_NE(score.find("<time><beats>3</beats><beat-type>4</beat-type></time>"), std::string::npos);
    const size_t guitar = score.find("<part id=\"guitar\">");
    const size_t harmony = score.find("<harmony><root><root-step>C</root-step></root><kind text=\"7\">dominant</kind>");
    ASSERT_NE(harmony, std::string::npos);
    EXPECT_LT(harmony, guitar);
    EXPECT_EQ(score.find("<harmony>", guitar), std::string::npos);
    EXPECT_EQ(score, scoreOf("$*TRV:Key=-1:0\n|F   |C7  |\n$*TRV:Beat=3/4\n|F  !\n", p));
}

// The compressed score unpacks to the score, its media type first.
TEST(MusicXml, TheCompressedScoreUnpacksToTheScore) {
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", "|G   |C   |D7  |G   |\n");
    const std::string plain = dir + "/tune.musicxml", packed = dir + "/tune.mxl";
    for (const std::string& out : {plain, packed}) {
        const std::string command = std::string(TRV_CONV) + " -q " + dir + "/tune.rag -o " + dir + "/tune.mid --musicxml " + out;
        ASSERT_EQ(system(command.c_str()), 0);
    }
    const std::string bytes = convtest::readText(packed);
    EXPECT_EQ(bytes.substr(30, 42), "mimetypeapplication/vnd.recordare.musicxml");
    auto unpacked = [&](const char* name) {
        std::string out;
        if (FILE* p = popen(("unzip -p " + packed + " " + name).c_str(), "r")) {
            char buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            EXPECT_EQ(pclose(p), 0);
        }
        return out;
    };
    EXPECT_EQ(unpacked("score.musicxml"), convtest::readText(plain));
    EXPECT_NE(unpacked("META-INF/container.xml").find("full-path=\"score.musicxml\""), std::string::npos);
}

} // namespace
