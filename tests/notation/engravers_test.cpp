// engravers_test.cpp -- the score as the notation programs read it: MuseScore
// 3 plays each part's notes as our file does, and LilyPond's musicxml2ly
// engraves it without an error. Each program takes seconds, so a few charts
// that between them hold every kind of note: rolls, strums, a metre change,
// triplets, a walking bass, a capo, repeats, a count-in, a jig in 6/8.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "conversion/listener_set.h"
#include "conversion/trv_conv.h"
#include "notation/charts.h"
#include "notation/musicxml.h"
#include "support/convert.h"

namespace {

std::string output(const std::string& command, int* status = nullptr) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int s = pclose(p);
        if (status) *status = s;
    }
    return out;
}

bool have(const char* program) { return system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0; }

struct note {
    uint32_t start, end;
    int key;
    auto operator<=>(const note&) const = default;
};

// Each track's notes, by midicsv's track number, in ticks of 120 a quarter
// (MuseScore writes 480, and ends its notes a tick early).
std::map<int, std::multiset<note>> notesOf(const std::string& midi) {
    std::istringstream csv(output("midicsv '" + midi + "'"));
    std::map<int, std::multiset<note>> out;
    std::map<std::pair<int, int>, uint32_t> sounding;
    uint32_t division = 120;
    for (std::string line; std::getline(csv, line);) {
        std::istringstream f(line);
        std::vector<std::string> field;
        for (std::string x; std::getline(f, x, ',');) field.push_back(x.substr(x.find_first_not_of(' ')));
        if (field.size() >= 6 && field[2] == "Header") division = static_cast<uint32_t>(std::stoi(field[5]));
        if (field.size() < 6 || (field[2] != "Note_on_c" && field[2] != "Note_off_c")) continue;
        const int track = std::stoi(field[0]), key = std::stoi(field[4]);
        // A tick of 480 a quarter to the nearest of 120.
        const uint32_t tick = (static_cast<uint32_t>(std::stoul(field[1])) * 120 + division / 2) / division;
        const auto k = std::make_pair(track, key);
        if (auto s = sounding.find(k); s != sounding.end()) {
            out[track].insert({s->second, tick, key});
            sounding.erase(s);
        }
        if (field[2] == "Note_on_c" && std::stoi(field[5]) > 0) sounding[k] = tick;
    }
    return out;
}

// The notes one side has and the other lacks, for a readable failure.
std::string differences(const std::multiset<note>& a, const std::multiset<note>& b) {
    std::vector<note> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::ostringstream out;
    for (const auto& [label, list] : {std::pair{"MuseScore only:", &onlyA}, std::pair{"ours only:", &onlyB}}) {
        out << label;
        for (size_t i = 0; i < list->size() && i < 12; ++i)
            out << " " << (*list)[i].key << "@" << (*list)[i].start << "-" << (*list)[i].end;
        out << "\n";
    }
    return out.str();
}

struct engraved {
    const char* chart;
    std::string text;
    practiceSettings practice;
};

std::string example(const char* name) { return convtest::readText(std::string(TRV_SOURCE_DIR "/examples/") + name); }

const std::vector<engraved>& charts() {
    static const std::vector<engraved> all = [] {
        engraved waltz{"jolie_blonde.rag", "$*GUITAR:Tripple\n" + example("jolie_blonde.rag"), {}};
        waltz.practice.bass = 1; // walking
        waltz.practice.capo[0] = 2;
        // Repeat bar lines and endings, which MuseScore plays out, after a
        // count-in's bars of rests.
        engraved repeats{"repeats", "$*TRV:Repeat\n|G   |C   |\n$*TRV:Ending=1\n|D7  |\n$*TRV:Ending=2\n|G   |\n"
                                    "$*TRV:RepeatEnd\n$*TRV:Repeat\n|Em  |\n$*TRV:RepeatEnd=3\n|G   !\n",
                         {}};
        repeats.practice.countIn = 2;
        return std::vector<engraved>{{"short.rag", example("short.rag"), {}},
                                     waltz,
                                     repeats,
                                     {"abacus.rag", example("abacus.rag"), {}}};
    }();
    return all;
}

// The score of a chart into dir, and the notes each part played as the
// notation places them.
std::string scoreOf(const engraved& c, const std::string& dir, notationtest::recorder* walked = nullptr) {
    trvScript scr = convtest::scriptFor(c.text, initialScript());
    const std::string path = dir + "/score.musicxml";
    FILE* file = fopen(path.c_str(), "w+b");
    notation::musicXmlListener score(file);
    listenerSet heard;
    heard.add(&score);
    heard.add(walked);
    conversionExtras extras;
    extras.listener = &heard;
    extras.practice = c.practice;
    EXPECT_EQ(convertByScript(&scr, extras), convOk);
    EXPECT_TRUE(score.finishScore("tune")) << score.why();
    fclose(file);
    if (walked) {
        EXPECT_TRUE(walked->finish());
    }
    return path;
}

// MuseScore 3 opens the score and plays every part's notes as the part
// played them, to the grid: the notes the file's track holds (as the part
// walk's own test shows) from their start to their end on the grid. It
// makes a track of each staff; the TAB staff's notes sound with the
// standard staff's.
TEST(Engravers, MuseScorePlaysEachPartAsTheFileDoes) {
    if (!have("mscore3") || !have("midicsv")) GTEST_SKIP() << "mscore3 or midicsv is missing: run scripts/setup-debian.sh";
    for (const engraved& c : charts()) {
        SCOPED_TRACE(c.chart);
        const std::string dir = convtest::tempDir();
        notationtest::recorder walked;
        const std::string score = scoreOf(c, dir, &walked);
        int status = 0;
        const std::string log = output("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir + " mscore3 -o " + dir +
                                           "/theirs.mid " + score + " 2>&1",
                                       &status);
        ASSERT_EQ(status, 0) << log;
        const auto theirs = notesOf(dir + "/theirs.mid");
        int staffTrack = 2;
        for (const notationtest::recordedPart& p : walked.parts) {
            std::multiset<note> played;
            for (const notation::partBar& b : p.bars)
                for (const notation::partNote& n : b.notes) played.insert({n.at, n.until, n.key});
            if (played.empty()) continue;
            const auto t = theirs.find(staffTrack);
            staffTrack += 2;
            ASSERT_NE(t, theirs.end()) << p.info.member->name;
            EXPECT_TRUE(t->second == played) << p.info.member->name << "\n" << differences(t->second, played);
        }
    }
}

// LilyPond's musicxml2ly reads the score, and LilyPond engraves what it
// makes without an error.
TEST(Engravers, MusicXml2lyEngravesTheScore) {
    if (!have("musicxml2ly") || !have("lilypond")) GTEST_SKIP() << "LilyPond is missing: run scripts/setup-debian.sh";
    const std::string dir = convtest::tempDir();
    const std::string score = scoreOf(charts()[0], dir);
    int status = 0;
    std::string log = output("cd " + dir + " && musicxml2ly -o score.ly " + score + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    log = output("cd " + dir + " && lilypond -s -dno-point-and-click --pdf score.ly 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_FALSE(convtest::readText(dir + "/score.pdf").empty());
}

} // namespace
