// guitar2_test.cpp -- the guitar's SoftArpeggio, Ballade, Happy, Jig, Beat
// Stroke and Full Stroke: each figure alone, and a tune switching between
// them in a converted file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "conversion/trv_conv.h"
#include "conversion/settings_record.h"
#include "support/smf_reader.h"
#include "support/tape.h"

#include "picking.h"

namespace {

using Lines = std::vector<std::string>;
using Play = int16_t (trevantRole::*)(char*, int);

struct StyleUnderTest {
    const char* label;
    Play play;
    bool readsBass; // names the bass string B1 rather than by its number
};

const StyleUnderTest kSoftArpeggio = {"SoftArpeggio", &trevantRole::easySoftArpeggio, true};
const StyleUnderTest kBallade = {"Ballade", &trevantRole::easyBallade, true};
const StyleUnderTest kHappy = {"Happy", &trevantRole::easyHappyPop, false};
const StyleUnderTest kJig = {"Jig", &trevantRole::easyJig, false};
const StyleUnderTest kBeatStroke = {"Beat Stroke", &trevantRole::easyBeatStroke, true};
const StyleUnderTest kFullStroke = {"Full Stroke", &trevantRole::easyFullStroke, true};
const StyleUnderTest kAllStyles[] = {kSoftArpeggio, kBallade, kHappy, kJig, kBeatStroke, kFullStroke};

using picktest::Take;
using picktest::tuned;

// The take in the figures' own notation ("120 off s2", "0 on B1 112"),
// naming each note by the string of role's current chord that sounds it.
Lines score(const Take& t, trevantRole& role, bool readsBass) {
    std::map<int, std::string> voice;
    for (int s = 0; s < 6; ++s) {
        uchar note = 0;
        role.mString[s].GetNote(&note);
        voice[note] = (readsBass && s == role.bass1st) ? "B1" : "s" + std::to_string(s);
    }
    Lines out;
    for (const tapetest::Note& n : t.notes) {
        std::string v = voice.count(n.note) ? voice[n.note] : "note" + std::to_string(n.note);
        out.push_back(std::to_string(n.tick) + (n.on ? " on " : " off ") + v +
                      (n.on ? " " + std::to_string(n.velocity) : ""));
    }
    return out;
}

// The lines of a score at one tick, without the tick.
Lines atTick(const Lines& score, int tick) {
    const std::string prefix = std::to_string(tick) + " ";
    Lines out;
    for (const std::string& l : score)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// A six-string stroke written out: down from s5 to s0, up from
// s0 to s5, spacing ticks apart, all released s0 to s5 at release.
Lines stroke(bool down, int at, int velocity, int release, int spacing = 1) {
    Lines out;
    for (int i = 0; i < 6; ++i)
        out.push_back(std::to_string(at + i * spacing) + " on s" + std::to_string(down ? 5 - i : i) + " " +
                      std::to_string(velocity));
    for (int i = 0; i < 6; ++i) out.push_back(std::to_string(release) + " off s" + std::to_string(i));
    return out;
}

Lines joined(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---------------------------------------------------------------------------
// Every style, every length, several chords and every part: the track moves
// exactly steps, a guitar case sounds only inside the chord, strikes no
// string that still sounds and releases all it strikes (the check every
// style passes), anything else is silent.

TEST(GuitarStylesII, EveryCallKeepsTimeAndReleasesWithinTheChord) {
    const int lengths[] = {0, 60, 100, 120, 240, 360, 480};
    const char* chords[] = {"G", "C", "D7", "Bm"};
    for (const StyleUnderTest& style : kAllStyles)
        for (instrument kind : {GUITAR6, BANJO5G, MANDLIN, FIDDLE})
            for (const char* chord : chords)
                for (int steps : lengths) {
                    SCOPED_TRACE(std::string(style.label) + " kind " + std::to_string(kind) + " " + chord + " " +
                                 std::to_string(steps));
                    trevantRole role = tuned(kind);
                    const picktest::Played p = picktest::play(role, style.play, chord, steps);
                    picktest::expectKeepsTime(p, steps, 0x92);
                    const bool isCase = steps == 60 || steps == 120 || steps == 240 || steps == 360 || steps == 480;
                    EXPECT_EQ(!p.events.empty(), kind == GUITAR6 && isCase) << p.listing;
                }
}

// ---------------------------------------------------------------------------
// Whole cases written out: the cut quarter, the eighths, the repeated
// cells' merge at a cell's start, and every case of Happy, built from its
// strokes.

struct FullCase {
    StyleUnderTest style;
    int steps;
    Lines expected;
};

TEST(GuitarStylesII, CasesPlayTheirWholeFigures) {
    const FullCase cases[] = {
        // A quarter cut at the eighth: s2 never comes, s1 and s0 stop in the order struck.
        {kSoftArpeggio, 60, {"0 on s1 112", "0 on s0 112", "60 off s1", "60 off s0"}},
        {kSoftArpeggio, 120, {"0 on s1 112", "0 on s0 112", "60 on s2 112", "120 off s0", "120 off s1", "120 off s2"}},
        {kBallade, 60, {"0 on s0 112", "0 on s1 112", "0 on s2 112", "60 off s0", "60 off s1", "60 off s2"}},
        // The previous cell's s2 stops before the next cell strikes.
        {kBallade, 240, {"0 on s0 112", "0 on s1 112", "0 on B1 112", "60 on s2 112",
                         "90 off s0", "90 off s1", "90 off B1", "120 off s2",
                         "120 on s0 112", "120 on s1 112", "120 on B1 112", "180 on s2 112",
                         "210 off s0", "210 off s1", "210 off B1", "240 off s2"}},
        // Six note-ons from s0 at ticks 0 to 5, the offs at 30.
        {kHappy, 60, stroke(false, 0, 80, 30)},
        {kHappy, 120, {"0 on s5 80", "1 on s4 80", "2 on s3 80", "3 on s2 80", "4 on s1 80", "5 on s0 80",
                       "30 off s0", "30 off s1", "30 off s2", "30 off s3", "30 off s4", "30 off s5",
                       "60 on s0 80", "61 on s1 80", "62 on s2 80", "63 on s3 80", "64 on s4 80", "65 on s5 80",
                       "90 off s0", "90 off s1", "90 off s2", "90 off s3", "90 off s4", "90 off s5"}},
        {kHappy, 240, joined({stroke(true, 0, 96, 30), stroke(false, 60, 80, 90), stroke(true, 120, 80, 150),
                              stroke(false, 180, 80, 210)})},
        // The first two strokes are cut short (10 ticks), the last two ring 30.
        {kHappy, 360, joined({stroke(true, 0, 96, 10), stroke(true, 120, 96, 130), stroke(true, 240, 80, 270),
                              stroke(false, 300, 80, 330)})},
        {kHappy, 480, joined({stroke(true, 0, 96, 10), stroke(true, 120, 96, 130), stroke(true, 240, 96, 270),
                              stroke(true, 300, 80, 330), stroke(false, 360, 80, 390),
                              stroke(true, 420, 80, 450)})},
        {kJig, 60, {"0 on s0 96", "1 on s1 96", "2 on s2 96", "3 on s3 96", "4 on s4 96", "5 on s5 96",
                    "30 off s0", "30 off s1", "30 off s2", "30 off s3", "30 off s4", "30 off s5"}},
        {kJig, 120, {"0 on s5 96", "2 on s4 96", "4 on s3 96", "6 on s2 96", "8 on s1 96", "10 on s0 96",
                     "30 off s0", "30 off s1", "30 off s2", "30 off s3", "30 off s4", "30 off s5",
                     "80 on s5 80", "81 on s4 80", "82 on s3 80", "83 on s2 80", "84 on s1 80", "85 on s0 80",
                     "90 off s0", "90 off s1", "90 off s2", "90 off s3", "90 off s4", "90 off s5"}},
        // Beat Stroke's eighth is the treble alone, without the bass.
        {kBeatStroke, 60, {"0 on s0 112", "0 on s1 112", "0 on s2 112", "50 off s0", "50 off s1", "50 off s2"}},
        {kBeatStroke, 240, {"0 on B1 112", "2 on s2 112", "4 on s1 112", "6 on s0 112",
                            "90 off B1", "90 off s2", "90 off s1", "90 off s0",
                            "120 on B1 112", "122 on s2 112", "124 on s1 112", "126 on s0 112",
                            "210 off B1", "210 off s2", "210 off s1", "210 off s0"}},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(std::string(c.style.label) + " " + std::to_string(c.steps));
        trevantRole role = tuned(GUITAR6);
        const Take t = picktest::take(role, c.style.play, "G", c.steps);
        EXPECT_EQ(score(t, role, c.style.readsBass), c.expected);
        EXPECT_EQ(t.advance, c.steps);
    }
}

// The cell's lines moved to start at t.
Lines shifted(const Lines& cell, int t) {
    Lines out;
    for (const std::string& l : cell) {
        const std::size_t blank = l.find(' ');
        out.push_back(std::to_string(std::stoi(l.substr(0, blank)) + t) + l.substr(blank));
    }
    return out;
}

// Ballade, Jig and Beat Stroke play one cell per quarter from the quarter
// note on; each cell ends by its next quarter, so the cells follow one
// another whole.
TEST(GuitarStylesII, CellsRepeatOnEveryQuarter) {
    struct CellCase {
        StyleUnderTest style;
        Lines cell;
    };
    const CellCase cells[] = {
        {kBallade, {"0 on s0 112", "0 on s1 112", "0 on B1 112", "60 on s2 112",
                    "90 off s0", "90 off s1", "90 off B1", "120 off s2"}},
        {kJig, joined({stroke(true, 0, 96, 30, 2), stroke(true, 80, 80, 90)})},
        {kBeatStroke, {"0 on B1 112", "2 on s2 112", "4 on s1 112", "6 on s0 112",
                       "90 off B1", "90 off s2", "90 off s1", "90 off s0"}},
    };
    for (const CellCase& c : cells)
        for (int steps : {120, 240, 360, 480}) {
            SCOPED_TRACE(std::string(c.style.label) + " " + std::to_string(steps));
            Lines expected;
            for (int t = 0; t < steps; t += 120) expected = joined({expected, shifted(c.cell, t)});
            trevantRole role = tuned(GUITAR6);
            const Take t = picktest::take(role, c.style.play, "C", steps);
            EXPECT_EQ(score(t, role, c.style.readsBass), expected);
        }
}

// ---------------------------------------------------------------------------
// SoftArpeggio's climb, its re-strikes and its release order.

TEST(GuitarStylesII, SoftArpeggioRingsTheTrebleOverTheBass) {
    // From the half note on: bass, third, second, first an eighth apart; the
    // bass stops as the first string sounds; the treble rings to the end.
    trevantRole role = tuned(GUITAR6);
    const std::map<int, std::size_t> eventsPerCase = {{240, 8}, {360, 10}, {480, 14}};
    for (auto [steps, events] : eventsPerCase) {
        SCOPED_TRACE(steps);
        const Take t = picktest::take(role, kSoftArpeggio.play, "C", steps);
        const Lines s = score(t, role, true);
        EXPECT_EQ(s.size(), events);
        EXPECT_EQ(atTick(s, 0), (Lines{"on B1 112"}));
        EXPECT_EQ(atTick(s, 60), (Lines{"on s2 112"}));
        EXPECT_EQ(atTick(s, 120), (Lines{"on s1 112"}));
        EXPECT_EQ(atTick(s, 180), (Lines{"off B1", "on s0 112"}));
    }
    const Take t240 = picktest::take(role, kSoftArpeggio.play, "C", 240);
    EXPECT_EQ(atTick(score(t240, role, true), 240), (Lines{"off s0", "off s1", "off s2"}));

    // Re-strikes: a sounding string is released before it is struck again.
    const Take t360 = picktest::take(role, kSoftArpeggio.play, "C", 360);
    const Lines s360 = score(t360, role, true);
    EXPECT_EQ(atTick(s360, 300), (Lines{"off s1", "off s2", "on s1 112"}));
    EXPECT_EQ(atTick(s360, 360), (Lines{"off s1", "off s0"}));
    const Take t480 = picktest::take(role, kSoftArpeggio.play, "C", 480);
    const Lines s480 = score(t480, role, true);
    EXPECT_EQ(atTick(s480, 300), (Lines{"off s0", "off s2", "on s0 112"}));
    EXPECT_EQ(atTick(s480, 360), (Lines{"off s1", "on s1 112"}));
    EXPECT_EQ(atTick(s480, 420), (Lines{"on s2 112"}));
    EXPECT_EQ(atTick(s480, 480), (Lines{"off s1", "off s2", "off s0"}));
}

// B1 follows the chord form's bass string, and keeps the last form's string
// when the next chord has no form.
TEST(GuitarStylesII, BalladeBassIsTheFormsBassString) {
    trevantRole role = tuned(GUITAR6);
    const Take g = picktest::take(role, kBallade.play, "G", 120);
    ASSERT_GE(g.notes.size(), 3u);
    EXPECT_EQ(g.notes[2].note, 43); // string 5

    const Take c = picktest::take(role, kBallade.play, "C", 120);
    ASSERT_GE(c.notes.size(), 3u);
    EXPECT_EQ(c.notes[2].note, 48); // string 4

    // A type without fingerings is fret-searched and keeps the bass strings
    // the last chord had; a later type has its shape's.
    picktest::take(role, kBallade.play, "G", 120);
    const Take unknown = picktest::take(role, kBallade.play, "Dxq", 120);
    ASSERT_GE(unknown.notes.size(), 3u);
    EXPECT_EQ(role.bass1st, 5);
    uchar string5 = 0;
    role.mString[5].GetNote(&string5);
    EXPECT_EQ(unknown.notes[2].note, string5);
    const Take d13 = picktest::take(role, kBallade.play, "D13", 120);
    ASSERT_GE(d13.notes.size(), 3u);
    EXPECT_EQ(role.bass1st, 3);
    EXPECT_EQ(d13.notes[2].note, 50); // D3, the open D string
}

TEST(GuitarStylesII, FullStrokeHoldsUntilThirtyTicksBeforeTheEnd) {
    for (int steps : {60, 120, 240, 360, 480}) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const Take t = picktest::take(role, kFullStroke.play, "C", steps);
        const std::string off = std::to_string(steps - 30);
        EXPECT_EQ(score(t, role, true), (Lines{"0 on B1 112", "2 on s2 112", "4 on s1 112", "6 on s0 112",
                                               off + " off B1", off + " off s2", off + " off s1",
                                               off + " off s0"}));
    }
}

// ---------------------------------------------------------------------------
// A tune that switches between the styles by style lines: the guitar track
// is each chord's figure placed at the chord's start, after the lead-in.

struct Chord {
    Play play; // nullptr: a rest
    const char* name;
    int steps;
};

TEST(GuitarStylesII, TuneSwitchingStylesPlacesEachChordsFigure) {
    const std::string dir = testing::TempDir();
    const std::string text = dir + "guitar2_tune.rag";
    const std::string smf = dir + "guitar2_tune.mid";
    {
        std::ofstream out(text);
        out << "$4/4\n"
               "$*GUITAR:SoftArpeggio\n"
               "|G   |C / G , D7|\n"
               "$*GUITAR:Ballade\n"
               "|C   |G / R   |\n"
               "$*GUITAR:Happy\n"
               "|D7  |G / C . |\n"
               "$*GUITAR:Jig\n"
               "|G . C / |Bm  !\n"
               "$*GUITAR:Beat Stroke\n"
               "|C , G |\n"
               "$*GUITAR:Full Stroke\n"
               "|G   |D7 / G |\n";
    }
    using R = trevantRole;
    const Chord tune[] = {
        {&R::easySoftArpeggio, "G", 480}, {&R::easySoftArpeggio, "C", 240}, {&R::easySoftArpeggio, "G", 120},
        {&R::easySoftArpeggio, "D7", 120},
        {&R::easyBallade, "C", 480}, {&R::easyBallade, "G", 240}, {nullptr, "R", 240},
        {&R::easyHappyPop, "D7", 480}, {&R::easyHappyPop, "G", 240}, {&R::easyHappyPop, "C", 120},
        {&R::easyHappyPop, "C", 120},
        // The bar line after the '/' hands its last 240 ticks to C again.
        {&R::easyJig, "G", 120}, {&R::easyJig, "C", 120}, {&R::easyJig, "C", 240}, {&R::easyBrush, "Bm", 480},
        {&R::easyBeatStroke, "C", 360}, {&R::easyBeatStroke, "G", 120},
        {&R::easyFullStroke, "G", 480}, {&R::easyFullStroke, "D7", 240}, {&R::easyFullStroke, "G", 240},
    };
    std::string expected;
    int start = 480; // one measure of lead-in
    trevantRole guitar = tuned(GUITAR6);
    for (const Chord& c : tune) {
        if (c.play) {
            const Take t = picktest::take(guitar, c.play, c.name, c.steps);
            for (const tapetest::Note& n : t.notes)
                expected += std::to_string(start + n.tick) + (n.on ? ":on:3:" : ":off:3:") + std::to_string(n.note) +
                            ":" + std::to_string(n.velocity) + "\n";
        }
        start += c.steps;
    }

    trvScript scr = initialScript();
    scr.textName = text;
    scr.smfName = smf;
    ASSERT_EQ(convertByScript(&scr), 0);

    smftest::File file;
    std::string error;
    ASSERT_TRUE(smftest::parse(smftest::readFile(smf), file, error)) << error;
    ASSERT_EQ(file.tracks.size(), 5u);
    const smftest::Track& track = file.tracks[2];
    EXPECT_EQ(smftest::listing(track), expected);
    EXPECT_EQ(smftest::unreleasedNotes(track), "");
    EXPECT_EQ(track.endTick, static_cast<uint32_t>(start));
    for (const smftest::Track& other : file.tracks) EXPECT_EQ(other.endTick, track.endTick);
}

} // namespace
