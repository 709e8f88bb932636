// tab_test.cpp -- the notes the notation is written from, and the text
// tablature: every note of the file, on a string and fret that sound it, the
// frets its chord held, laid out as the player reads them.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/fingerings.h"
#include "conversion/band.h"
#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "notation/tab.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "notation/charts.h"

namespace {

using notationtest::chartCase;
using notationtest::chartCases;
using notationtest::recorder;
using notationtest::recordedPart;

// The note-ons of a file's track, by tick, as (tick, key).
std::vector<std::pair<uint32_t, int>> noteOns(const smftest::Track& t) {
    std::vector<std::pair<uint32_t, int>> out;
    for (const smftest::Event& e : t.events)
        if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) out.push_back({e.tick, e.bytes[1]});
    return out;
}

struct walked {
    smftest::File file;
    recorder notes;
};

void convertWith(const std::string& text, const practiceSettings& practice, walked& w,
                 trvScript scr = initialScript()) {
    conversionExtras extras;
    extras.listener = &w.notes;
    extras.practice = practice;
    w.file = convtest::convertParsed(text, scr, extras);
    ASSERT_TRUE(w.notes.finish()) << w.notes.why();
}

// Every note of each track is handed on once, at its tick, on a string and
// fret that sound it; a note its chord fretted is on the chord's string at
// the chord's fret, above the capo.
TEST(PartWalk, EveryNoteOfTheFileIsOnAStringAndFretThatSoundIt) {
    for (const chartCase& c : chartCases()) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.text);
        walked w;
        convertWith(c.text, c.practice, w);
        ASSERT_GE(w.notes.parts.size(), 4u);
        for (const recordedPart& p : w.notes.parts) {
            SCOPED_TRACE(p.info.member->name);
            const int track = p.info.part + 1;
            std::vector<std::pair<uint32_t, int>> heard;
            uint32_t barStart = 0;
            for (const notation::partBar& b : p.bars) {
                EXPECT_EQ(b.start, barStart);
                barStart += static_cast<uint32_t>(b.ticks);
                for (const notation::partNote& n : b.notes) {
                    heard.push_back({n.start, n.key});
                    EXPECT_GE(n.at, b.start);
                    EXPECT_LT(n.at, b.start + b.ticks);
                    EXPECT_GT(n.until, n.at);
                    ASSERT_GE(n.string, 0) << "key " << int(n.key) << " at " << n.start;
                    EXPECT_EQ(p.info.open[n.string] + p.info.capo + n.fret, n.key) << "at " << n.start;
                    // The chord sounding when the note starts; the bass's
                    // holds its notes by what they are to the chord, not by string.
                    if (p.info.part == kBassPart) continue;
                    for (const chordPlayed& ch : w.notes.chords)
                        if (ch.part == p.info.part && ch.sounds && ch.start <= n.start &&
                            n.start < ch.start + uint32_t(ch.ticks) && ch.note[n.string] == n.key) {
                            EXPECT_EQ(n.fret, ch.fret[n.string] - ch.capo) << "at " << n.start;
                        }
                }
            }
            std::sort(heard.begin(), heard.end());
            std::vector<std::pair<uint32_t, int>> written = noteOns(w.file.tracks[static_cast<size_t>(track)]);
            std::sort(written.begin(), written.end());
            EXPECT_EQ(heard, written);
        }
    }
}

std::string tabOf(const std::string& text, std::vector<int> parts, int width, const practiceSettings& practice = {},
                  bool unroll = false) {
    trvScript scr = convtest::scriptFor(text, initialScript());
    notation::tabListener tab(std::move(parts), width, unroll);
    conversionExtras extras;
    extras.listener = &tab;
    extras.practice = practice;
    EXPECT_EQ(walkByScript(&scr, extras), convOk);
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    EXPECT_TRUE(tab.write(out)) << tab.why();
    fclose(out);
    std::string s(buf, size);
    free(buf);
    return s;
}

// A strum strikes every string at the chord's start, so the first column of
// each bar is the chord's fingering, string by string, as --fingerings
// prints it; the banjo's short fifth string is the g line at the bottom.
TEST(Tab, AStrummedChordReadsAsItsFingering) {
    const std::string chart = "|G   !C   !D7  !Am  !E7  !Bb  !\n";
    trvScript scr = convtest::scriptFor(chart, initialScript());
    cli::fingeringListener fingerings;
    conversionExtras extras;
    extras.listener = &fingerings;
    ASSERT_EQ(walkByScript(&scr, extras), convOk);
    std::ostringstream listing;
    ASSERT_TRUE(fingerings.write(listing));
    for (int part : {0, 1}) {
        const bandMember& m = band()[static_cast<size_t>(part)];
        SCOPED_TRACE(m.name);
        trevantRole open{};
        open.tuning(m.inst);
        const std::string tab = tabOf(chart, {part}, 200);
        std::vector<std::string> lines;
        std::istringstream in(tab);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_GE(lines.size(), 3u + open.stringNumber);
        EXPECT_EQ(lines[0], m.name);
        const std::vector<std::string> banjoNames = {"d|", "B|", "G|", "D|", "g|"};
        std::vector<std::string> chordFrets(6);
        for (int s = 0; s < open.stringNumber; ++s) {
            const std::string& l = lines[static_cast<size_t>(3 + s)];
            if (part == 0) {
                EXPECT_EQ(l.substr(0, 2), banjoNames[static_cast<size_t>(s)]);
            }
            // Each bar's first cell, its fret.
            for (size_t at = 2, bar = 0; at < l.size(); ++bar) {
                const size_t end = l.find('|', at);
                if (end == std::string::npos) break;
                std::string cell = l.substr(at, l.find('-', at) - at);
                chordFrets[bar] += (s ? "-" : "") + cell;
                at = end + 1;
            }
        }
        std::istringstream want(listing.str());
        for (size_t bar = 0; bar < 6; ++bar) {
            std::string line;
            std::getline(want, line);
            EXPECT_NE(line.find(std::string(m.name) + " " + chordFrets[bar] + " "), std::string::npos)
                << line << " vs " << chordFrets[bar];
        }
    }
}

// One bar laid out whole: the chord names above where they start, the
// part's strings with their frets at the sixteenths they are struck, the
// beat grid below.
TEST(Tab, ABarIsLaidOutAsTheStringsSoundIt) {
    // "." holds the chord before a beat: G for one, C for three.
    EXPECT_EQ(tabOf("$*GUITAR:Carter\n|G . C . |\n", {1}, 80),
              "guitar\n"
              "\n"
              "  G       C\n"
              "e|3-------0---------------0-------|\n"
              "B|0-------1---------------1-------|\n"
              "G|0-------0---------------0-------|\n"
              "D|--------------------------------|\n"
              "A|----------------3---------------|\n"
              "E|--------------------------------|\n"
              "  1 e + a 2 e + a 3 e + a 4 e + a\n"
              "\n");
}

// Bars wrap whole into systems no wider than the screen; a capo is noted
// with the part's name; the same chart gives the same text every time.
TEST(Tab, SystemsFitTheWidthAndTheTextIsTheSameEveryRun) {
    practiceSettings p;
    p.capo[0] = 2;
    const std::string chart = convtest::readText(TRV_SOURCE_DIR "/examples/soldiers_joy.rag");
    ASSERT_FALSE(chart.empty());
    for (int width : {40, 80, 132}) {
        SCOPED_TRACE(width);
        const std::string tab = tabOf(chart, {}, width, p);
        EXPECT_EQ(tab, tabOf(chart, {}, width, p));
        EXPECT_EQ(tab.rfind("banjo (capo 2)\n", 0), 0u);
        for (const char* part : {"\nguitar\n", "\nmandolin\n", "\nfiddle\n"}) EXPECT_NE(tab.find(part), std::string::npos);
        std::istringstream in(tab);
        size_t bars = 0;
        for (std::string l; std::getline(in, l);) {
            EXPECT_LE(l.size(), static_cast<size_t>(width)) << l;
            if (l.rfind("d|", 0) == 0) bars += static_cast<size_t>(std::count(l.begin(), l.end(), '|')) - 1;
        }
        EXPECT_GT(bars, 8u);
    }
}

// A repeated section is written once: |: opens it, :| closes each time
// through played again, the times over it where no ending tells them and
// they are more than two, an ending's number over its first bar; unrolled,
// every bar as the file plays it, with no repeat signs.
TEST(Tab, RepeatsAreSignsWithTheirEndingsOrWrittenOut) {
    const std::string chart = "$*TRV:Repeat\n|G   |C   |\n$*TRV:Ending=1\n|D7  |\n$*TRV:Ending=2\n|G   |\n"
                              "$*TRV:RepeatEnd\n$*TRV:Repeat\n|Em  |Am  |\n$*TRV:RepeatEnd=3\n|G   !\n";
    // The first string's line with each bar's frets as a dot, and each mark
    // above the chord names with the bar it stands over, from 0.
    auto signs = [](const std::string& tab) {
        std::vector<std::string> lines;
        std::istringstream in(tab);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        size_t string = 0;
        while (string < lines.size() && lines[string].rfind("e|", 0) != 0) ++string;
        if (string == lines.size()) return std::string("no first string");
        const std::string& frets = lines[string];
        std::string out = std::regex_replace(frets, std::regex("[-0-9]+"), ".");
        if (string < 2) return out;
        static const std::regex mark("\\S+");
        const std::string& above = lines[string - 2];
        for (std::sregex_iterator m(above.begin(), above.end(), mark), end; m != end; ++m) {
            const auto at = std::min(static_cast<size_t>(m->position()), frets.size());
            out += " " + m->str() + "@" + std::to_string(std::count(frets.begin(), frets.begin() + at, '|') - 1);
        }
        return out;
    };
    // The bars G C, D7 or G, Em Am three times, G; unrolled G C D7 G C G
    // Em Am Em Am Em Am G.
    EXPECT_EQ(signs(tabOf(chart, {1}, 1000)), "e|:.|.|.:|.|:.|.:|.| [1.@2 [2.@3 x3@5");
    EXPECT_EQ(signs(tabOf(chart, {1}, 1000, {}, true)), "e|.|.|.|.|.|.|.|.|.|.|.|.|.|");
}

// A part that plays no note is left out unless asked for by name.
TEST(Tab, APartThatPlaysNothingIsLeftOutUnlessNamed) {
    practiceSettings p;
    p.mute[2] = true;
    const std::string all = tabOf("|G   |\n", {}, 80, p);
    EXPECT_EQ(all.find("mandolin"), std::string::npos);
    EXPECT_NE(all.find("fiddle"), std::string::npos);
    EXPECT_EQ(tabOf("|G   |\n", {2}, 80, p).rfind("mandolin\n", 0), 0u);
}

} // namespace
