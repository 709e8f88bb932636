// listener_test.cpp -- what a listener of the walk is told: every event as
// the file holds it, every chord each part plays with what it fretted, and
// where in the chart each chord stands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct recorder : conversionListener {
    bool events = true;
    std::vector<chordPlayed> chords;
    std::vector<std::string> names; // chordPlayed.name lives only for the call
    struct heard {
        int track;
        uint32_t tick;
        Bytes bytes;
    };
    std::vector<heard> written;

    bool wantsEvents() const override { return events; }
    void chord(const chordPlayed& c) override {
        chords.push_back(c);
        names.emplace_back(c.name);
    }
    void event(const eventWritten& e) override { written.push_back({e.track, e.tick, Bytes(e.bytes, e.bytes + e.size)}); }
};

// The bodies of the file's track chunks.
std::vector<Bytes> trackBodies(const Bytes& file) {
    std::vector<Bytes> tracks;
    for (size_t pos = 14; pos + 8 <= file.size();) {
        const uint32_t len = uint32_t(file[pos + 4]) << 24 | file[pos + 5] << 16 | file[pos + 6] << 8 | file[pos + 7];
        tracks.emplace_back(file.begin() + pos + 8, file.begin() + pos + 8 + len);
        pos += 8 + len;
    }
    return tracks;
}

// The track bodies the heard events make, each event after its delta.
std::vector<Bytes> bodiesHeard(const recorder& r) {
    std::vector<Bytes> tracks;
    uint32_t last = 0;
    for (const recorder::heard& e : r.written) {
        if (e.track >= static_cast<int>(tracks.size())) {
            tracks.resize(e.track + 1);
            last = 0;
        }
        smftest::appendVarLength(tracks[e.track], e.tick - last);
        last = e.tick;
        tracks[e.track].insert(tracks[e.track].end(), e.bytes.begin(), e.bytes.end());
    }
    return tracks;
}

struct conversion {
    Bytes file;
    int result = -1;
};

conversion convertWith(const std::string& text, conversionListener* listener) {
    trvScript scr = convtest::scriptFor(text, initialScript());
    conversion c;
    c.result = convertByScript(&scr, conversionExtras{listener});
    c.file = smftest::readFile(scr.smfName);
    return c;
}

std::vector<fs::path> corpusTexts() {
    std::vector<fs::path> texts;
    for (const auto& e : fs::directory_iterator("../corpus"))
        if (e.path().extension() == ".rag") texts.push_back(e.path());
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string frets(const chordPlayed& c) {
    if (!c.sounds) return "rest";
    std::string out;
    for (int s = 0; s < c.strings; ++s) {
        if (s) out += '-';
        out += std::to_string(c.fret[s]);
    }
    return out;
}

// Every corpus chart: the events heard make the file's tracks byte for byte,
// the file is the one written with nobody listening, and every note a part
// strikes during a chord is a note the chord's report says it fretted.
TEST(Listener, HearsTheFileAndWhatEachPartFretted) {
    for (const fs::path& path : corpusTexts()) {
        SCOPED_TRACE(path.string());
        const std::string text = convtest::readText(path);
        const conversion plain = convertWith(text, nullptr);
        recorder r;
        const conversion heard = convertWith(text, &r);
        ASSERT_EQ(heard.result, plain.result);
        EXPECT_EQ(heard.file, plain.file) << "a listener of events changed the file";
        if (plain.result != convOk) continue;
        EXPECT_EQ(bodiesHeard(r), trackBodies(plain.file));

        // Per part: the chords in order, back to back from the lead-in, and
        // the track ends where the last one does.
        for (int part = 0; part < 4; ++part) {
            SCOPED_TRACE("part " + std::to_string(part));
            std::vector<const chordPlayed*> mine;
            for (const chordPlayed& c : r.chords)
                if (c.part == part) mine.push_back(&c);
            uint32_t end = 0, lastEvent = 0;
            for (const recorder::heard& e : r.written)
                if (e.track == part + 1) lastEvent = e.tick;
            if (mine.empty()) continue;
            end = mine.front()->start;
            for (const chordPlayed* c : mine) {
                EXPECT_EQ(c->start, end);
                end += static_cast<uint32_t>(c->ticks);
                if (c->kind == kindRest) {
                    EXPECT_FALSE(c->sounds);
                }
            }
            EXPECT_EQ(end, lastEvent);

            size_t next = 0;
            for (const recorder::heard& e : r.written) {
                if (e.track != part + 1 || (e.bytes[0] & 0xF0) != 0x90 || e.bytes[2] == 0) continue;
                while (next < mine.size() && mine[next]->start + mine[next]->ticks <= e.tick) ++next;
                ASSERT_LT(next, mine.size()) << "note at tick " << e.tick << " after the last chord";
                const chordPlayed& c = *mine[next];
                ASSERT_TRUE(c.sounds) << "a note during " << r.names[&c - r.chords.data()] << ", reported silent";
                EXPECT_NE(std::find(c.note, c.note + c.strings, static_cast<int8_t>(e.bytes[1])), c.note + c.strings)
                    << "note " << int(e.bytes[1]) << " at tick " << e.tick << " is on no string of "
                    << r.names[&c - r.chords.data()];
            }
        }
    }
}

TEST(Listener, ChordsAsEachPartPlaysThem) {
    recorder r;
    r.events = false;
    const conversion c = convertWith("$4/4\n$*GUITAR:Carter\n|G   |C   |G / D7 |G   !\n|R   |\n", &r);
    ASSERT_EQ(c.result, convOk);
    EXPECT_TRUE(r.written.empty());
    std::map<int, std::vector<std::string>> byPart;
    for (size_t i = 0; i < r.chords.size(); ++i) {
        const chordPlayed& p = r.chords[i];
        byPart[p.part].push_back(r.names[i] + "@" + std::to_string(p.start) + "+" + std::to_string(p.ticks) + " " +
                                 frets(p));
    }
    EXPECT_EQ(byPart[0], (std::vector<std::string>{"G@480+480 5-3-4-5-4", "C@960+480 5-5-5-5-5",
                                                   "G@1440+240 5-3-4-5-4", "D7@1680+240 4-1-2-0-2",
                                                   "G@1920+480 5-3-4-5-4", "R@2400+480 rest"}));
    EXPECT_EQ(byPart[1], (std::vector<std::string>{"G@480+480 3-0-0-0-2-3", "C@960+480 0-1-0-2-3-3",
                                                   "G@1440+240 3-0-0-0-2-3", "D7@1680+240 2-1-2-0-0-2",
                                                   "G@1920+480 3-0-0-0-2-3", "R@2400+480 rest"}));
    // The mandolin and fiddle do not brush.
    EXPECT_EQ(byPart[3].at(4), "G@1920+480 rest");
    EXPECT_EQ(byPart[3].at(3), "D7@1680+240 5-5-7-5");

    const chordPlayed& d7 = r.chords[3];
    EXPECT_EQ(d7.kind, kindChord);
    EXPECT_EQ(d7.root, 2);
    EXPECT_EQ(d7.style, initialScript().Barr);
    EXPECT_EQ(r.chords[4].kind, kindBrush);
    EXPECT_EQ(r.chords[5].kind, kindRest);
    // A chord the part voiced: each string's note is the open string's plus its fret.
    const chordPlayed& g = r.chords[6];
    ASSERT_EQ(g.part, 1);
    EXPECT_EQ(std::vector<int>(g.note, g.note + 6), (std::vector<int>{67, 59, 55, 50, 47, 43}));
    EXPECT_EQ(g.fret[6], -1);
}

// Where each chord's name stands: line and column from 1, also past the
// first piece of a line longer than one read.
TEST(Listener, ChartPlaceOfEveryChord) {
    std::string longLine = "|";
    for (int i = 0; i < 70; ++i) longLine += i == 69 ? "Am  |" : "G   |";
    recorder r;
    r.events = false;
    ASSERT_EQ(convertWith("$4/4\n\n|G   |C/D |Em,A7 |\n" + longLine + "\n", &r).result, convOk);
    std::vector<std::pair<std::string, chartPlace>> places;
    for (size_t i = 0; i < r.chords.size(); ++i)
        if (r.chords[i].part == 2) places.push_back({r.names[i], r.chords[i].at});
    ASSERT_GT(places.size(), 5u);
    const std::pair<int, int> expected[] = {{3, 2}, {3, 7}, {3, 9}, {3, 12}, {3, 15}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(places[i].second.line, expected[i].first) << places[i].first;
        EXPECT_EQ(places[i].second.column, expected[i].second) << places[i].first;
    }
    EXPECT_EQ(places.back().first, "Am");
    EXPECT_EQ(places.back().second.line, 4);
    EXPECT_EQ(places.back().second.column, 2 + 69 * 5);
}

// A chord played again from a repeat stands where it stood the first time,
// and a later ending's chords where they are written, in every part, the
// bass's too; a piece past the reader's cut keeps its column.
TEST(Listener, ChartPlaceOfEveryChordPlayedFromARepeat) {
    std::string longLine = "|";
    for (int i = 0; i < 70; ++i) longLine += i == 69 ? "Am  |" : "G   |";
    const std::string chart = "$*TRV:Repeat\n|G   |C/D |\n" + longLine +
                              "\n$*TRV:Ending=1\n|D7  |\n$*TRV:Ending=2\n|  Em  |\n$*TRV:RepeatEnd\n|A   |\n";
    // One line a chord, "name line:column", so that a mismatch shows as a diff.
    std::string body = "G 2:2\nC 2:7\nD 2:9\n";
    for (int i = 0; i < 70; ++i)
        if (i != 50) body += (i == 69 ? "Am 3:" : "G 3:") + std::to_string(2 + i * 5) + "\n"; // the reader's cut loses bar 51
    const std::string expected = body + "D7 5:2\n" + body + "Em 7:4\nA 9:2\n";

    recorder r;
    r.events = false;
    trvScript scr = convtest::scriptFor(chart, initialScript());
    conversionExtras extras{&r};
    extras.practice.bass = 0;
    ASSERT_EQ(convertByScript(&scr, extras), convOk);
    for (int part = 0; part <= kBassPart; ++part) {
        SCOPED_TRACE(part);
        std::string places;
        for (size_t i = 0; i < r.chords.size(); ++i)
            if (r.chords[i].part == part)
                places += r.names[i] + " " + std::to_string(r.chords[i].at.line) + ":" +
                          std::to_string(r.chords[i].at.column) + "\n";
        EXPECT_EQ(places, expected);
    }
}

// The walk alone tells the same as a conversion and writes no file.
TEST(Listener, WalkWithoutAFile) {
    const std::string text = convtest::readText("../corpus/worked_example.rag");
    ASSERT_FALSE(text.empty());
    recorder converting, walking;
    ASSERT_EQ(convertWith(text, &converting).result, convOk);

    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", text);
    trvScript scr = initialScript();
    scr.textName = (dir + "/tune.rag");
    scr.smfName = (dir + "/no such folder/tune.mid");
    ASSERT_EQ(walkByScript(&scr, conversionExtras{&walking}), convOk);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_EQ(walking.names, converting.names);
    EXPECT_EQ(bodiesHeard(walking), bodiesHeard(converting));

    scr.textName = (dir + "/missing.rag");
    EXPECT_EQ(walkByScript(&scr, conversionExtras{&walking}), convNoText);
}

} // namespace
