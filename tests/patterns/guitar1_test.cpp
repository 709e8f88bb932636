// guitar1_test.cpp -- the guitar's Arpeggio, Tripple, Carter, Carter 4,
// 3 Finger, 3 Finger 4, Bossa Nova, Stroke and Slow Stroke: each figure alone,
// and tunes that switch between them in a converted file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/trv_conv.h"
#include "conversion/settings_record.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/tape.h"

#include "picking.h"

namespace {

using Lines = std::vector<std::string>;
using Play = int16_t (trevantRole::*)(char*, int);
using R = trevantRole;

// How a style's notes are named: every string by its number, or the bass
// strings as B1 (and B2) where the style reads them.
enum BassNames { ByString, ByB1, ByB1B2 };

struct StyleUnderTest {
    const char* label; // as a style line names it
    Play play;
    BassNames bass;
};

const StyleUnderTest kArpeggio = {"Arpeggio", &R::easyArpeggio, ByB1};
const StyleUnderTest kTriplet = {"Tripple", &R::easyTriplet, ByB1};
const StyleUnderTest kCarter = {"Carter", &R::easyCarter, ByB1B2};
const StyleUnderTest kCarter4 = {"Carter 4", &R::easyCarter4, ByB1B2};
const StyleUnderTest kThreeFinger = {"3 Finger", &R::easy3Finger, ByB1};
const StyleUnderTest kThreeFinger4 = {"3 Finger 4", &R::easy3Finger4, ByB1};
const StyleUnderTest kBossaNova = {"Bossa Nova", &R::easyBossaNova, ByB1};
const StyleUnderTest kStroke = {"Stroke", &R::easyStroke, ByString};
const StyleUnderTest kSlowStroke = {"Slow Stroke", &R::easySlowStroke, ByString};
const StyleUnderTest kAllStyles[] = {kArpeggio, kTriplet, kCarter, kCarter4, kThreeFinger,
                                     kThreeFinger4, kBossaNova, kStroke, kSlowStroke};

constexpr int kCaseLengths[] = {60, 120, 240, 360, 480};

using picktest::Take;
using picktest::tuned;

uchar noteOf(trevantRole& role, int string) {
    uchar note = 0;
    role.mString[string].GetNote(&note);
    return note;
}

// The name of each note of the role's current chord. The chords used with
// these names sound a different note on every string.
std::map<int, std::string> voices(trevantRole& role, BassNames bass) {
    std::map<int, std::string> v;
    for (int s = 0; s < 6; ++s) v[noteOf(role, s)] = "s" + std::to_string(s);
    if (bass == ByB1B2) v[noteOf(role, role.bass2nd)] = "B2";
    if (bass != ByString) v[noteOf(role, role.bass1st)] = "B1";
    return v;
}

// The take in the figures' own notation: "120 off s2", "0 on B1 112".
Lines score(const Take& t, trevantRole& role, BassNames bass) {
    std::map<int, std::string> v = voices(role, bass);
    Lines out;
    for (const tapetest::Note& n : t.notes)
        out.push_back(std::to_string(n.tick) + (n.on ? " on " : " off ") + v[n.note] +
                      (n.on ? " " + std::to_string(n.velocity) : ""));
    return out;
}

// One struck note: when, which, how hard, and when it was released.
struct Hit {
    int at;
    std::string voice;
    int velocity;
    int off;
};

std::vector<Hit> hits(const Take& t, trevantRole& role, BassNames bass) {
    std::map<int, std::string> v = voices(role, bass);
    std::vector<Hit> out;
    for (std::size_t i = 0; i < t.notes.size(); ++i) {
        const tapetest::Note& n = t.notes[i];
        if (!n.on) continue;
        int off = -1;
        for (std::size_t j = i + 1; j < t.notes.size() && off < 0; ++j)
            if (!t.notes[j].on && t.notes[j].note == n.note) off = t.notes[j].tick;
        out.push_back({n.tick, v[n.note], n.velocity, off});
    }
    return out;
}

// The strikes as "tick:voice,voice" groups, one per tick: "0:B1 60:s2 120:s1,s0".
std::string onsets(const std::vector<Hit>& hs) {
    std::string out;
    int last = -1;
    for (const Hit& h : hs) {
        out += h.at == last ? "," : (out.empty() ? "" : " ") + std::to_string(h.at) + ":";
        out += h.voice;
        last = h.at;
    }
    return out;
}

// Strikes one after another, each held until the next begins; a strike of
// several voices ("s2 s1 s0") strikes and releases them in the order named.
struct Strike {
    std::string voices;
    int ticks;
};

Lines heldInTurn(const std::vector<Strike>& strikes, int velocity) {
    Lines out;
    int at = 0;
    for (const Strike& s : strikes) {
        std::istringstream names(s.voices);
        Lines named{std::istream_iterator<std::string>(names), std::istream_iterator<std::string>()};
        for (const std::string& v : named)
            out.push_back(std::to_string(at) + " on " + v + " " + std::to_string(velocity));
        at += s.ticks;
        for (const std::string& v : named) out.push_back(std::to_string(at) + " off " + v);
    }
    return out;
}

std::vector<Strike> twice(std::vector<Strike> s) {
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) s.push_back(s[i]);
    return s;
}

// Case y of a longer case x: x's lines before tick y, then at y a note off
// for every voice still sounding, in the order struck.
Lines cut(const Lines& x, int y) {
    Lines out;
    std::vector<std::string> sounding;
    for (const std::string& line : x) {
        std::istringstream in(line);
        int at = 0;
        std::string event, voice;
        in >> at >> event >> voice;
        if (at >= y) break;
        out.push_back(line);
        sounding.erase(std::remove(sounding.begin(), sounding.end(), voice), sounding.end());
        if (event == "on") sounding.push_back(voice);
    }
    for (const std::string& v : sounding) out.push_back(std::to_string(y) + " off " + v);
    return out;
}

// ---------------------------------------------------------------------------
// Every style, length, chord and part: the track moves exactly steps; a
// guitar case sounds only inside the chord, strikes no string that still
// sounds and releases all it strikes (the check every style passes);
// anything else is silent.

TEST(GuitarStylesI, EveryCallKeepsTimeAndReleasesWithinTheChord) {
    const int lengths[] = {0, 30, 60, 100, 120, 240, 300, 360, 480, 600};
    const char* chords[] = {"G", "C", "F", "D7", "Bm", "A#m7"};
    for (const StyleUnderTest& style : kAllStyles)
        for (instrument kind : {GUITAR6, BANJO5G, MANDLIN, FIDDLE, SINGER})
            for (const char* chord : chords)
                for (int steps : lengths) {
                    SCOPED_TRACE(std::string(style.label) + " kind " + std::to_string(kind) + " " + chord + " " +
                                 std::to_string(steps));
                    trevantRole role = tuned(kind);
                    const picktest::Played p = picktest::play(role, style.play, chord, steps);
                    picktest::expectKeepsTime(p, steps, 0x92);
                    const bool isCase = std::count(std::begin(kCaseLengths), std::end(kCaseLengths), steps) > 0;
                    EXPECT_EQ(!p.events.empty(), kind == GUITAR6 && isCase) << p.listing;
                }
}

// A length without a figure is a rest of that length: the next chord's
// events come that much later.
TEST(GuitarStylesI, SilentLengthDelaysTheNextChord) {
    for (const StyleUnderTest& style : kAllStyles) {
        SCOPED_TRACE(style.label);
        trevantRole role = tuned(GUITAR6);
        char g[] = "G";
        tapetest::Recorder rec(role);
        (role.*style.play)(g, 100);
        (role.*style.play)(g, 480);
        ASSERT_FALSE(rec.notes().empty());
        EXPECT_EQ(rec.notes().front().tick, 100);
        EXPECT_EQ(rec.now(), 580);
    }
}

// ---------------------------------------------------------------------------
// The shorter cases that the styles take from longer ones or from another
// style.

TEST(GuitarStylesI, ShortCasesAreLongerCasesCutShort) {
    struct CutCase {
        StyleUnderTest style;
        int steps;
        int from;
    };
    const CutCase cuts[] = {
        {kCarter, 60, 120},       {kCarter, 240, 360},      {kCarter4, 120, 480},     {kCarter4, 240, 480},
        {kCarter4, 360, 480},     {kThreeFinger, 60, 120},  {kThreeFinger, 240, 480}, {kThreeFinger, 360, 480},
        {kThreeFinger4, 240, 480}, {kArpeggio, 60, 120},    {kTriplet, 240, 480},     {kSlowStroke, 240, 360},
    };
    for (const CutCase& c : cuts) {
        SCOPED_TRACE(std::string(c.style.label) + " " + std::to_string(c.steps));
        trevantRole role = tuned(GUITAR6);
        const Lines longer = score(picktest::take(role, c.style.play, "G", c.from), role, c.style.bass);
        const Lines shorter = score(picktest::take(role, c.style.play, "G", c.steps), role, c.style.bass);
        EXPECT_EQ(shorter, cut(longer, c.steps));
    }

    struct SameCase {
        StyleUnderTest style;
        int steps;
        StyleUnderTest as;
    };
    const SameCase same[] = {
        {kCarter4, 60, kCarter},  {kThreeFinger4, 60, kThreeFinger}, {kTriplet, 60, kArpeggio},
        {kSlowStroke, 60, kStroke}, {kSlowStroke, 120, kStroke},
    };
    for (const SameCase& c : same) {
        SCOPED_TRACE(std::string(c.style.label) + " " + std::to_string(c.steps));
        trevantRole role = tuned(GUITAR6);
        EXPECT_EQ(picktest::take(role, c.style.play, "C", c.steps).notes, picktest::take(role, c.as.play, "C", c.steps).notes);
    }
}

// ---------------------------------------------------------------------------
// Carter, Carter 4, 3 Finger and 3 Finger 4 strike one note or one chord of
// notes at a time, each held until the next is struck.

TEST(GuitarStylesI, PickedStylesHoldEachStrikeUntilTheNext) {
    struct Case {
        StyleUnderTest style;
        const char* chord;
        int steps;
        std::vector<Strike> strikes;
    };
    const std::vector<Strike> carter4 = {{"B1", 60}, {"s2 s1 s0", 60}, {"B2", 60}, {"s2 s1 s0", 60}};
    const std::vector<Strike> threeFinger4 = {{"B1", 60}, {"s2", 30}, {"s1", 30}, {"s3", 30},
                                              {"s0", 30}, {"s2", 30}, {"s1", 30}};
    // F: the bass strings are the sixth and the fourth, so the fifth string
    // is neither B1 nor B2.
    const Case cases[] = {
        {kCarter, "F", 120, {{"s2 s1 s0", 120}}},
        {kCarter, "F", 360, {{"s4", 120}, {"s2 s1 s0", 120}, {"s2 s1 s0", 120}}},
        {kCarter, "F", 480, {{"B1", 120}, {"s2 s1 s0", 120}, {"B2", 120}, {"s2 s1 s0", 120}}},
        {kCarter4, "F", 60, {{"s2 s1 s0", 60}}},
        {kCarter4, "F", 480, twice(carter4)},
        // The pinch: B1, s2 and s1 released once each, in the order struck.
        {kThreeFinger, "G", 60, {{"B1 s2 s1", 60}}},
        {kThreeFinger, "G", 120, {{"B1 s2 s1", 120}}},
        {kThreeFinger, "G", 480,
         {{"B1", 120}, {"s2", 60}, {"s1", 60}, {"s3", 60}, {"s0", 60}, {"s2", 60}, {"s1", 60}}},
        {kThreeFinger4, "G", 60, {{"B1 s2 s1", 60}}},
        {kThreeFinger4, "G", 120, {{"B1", 30}, {"s0", 30}, {"s2", 30}, {"s1", 30}}},
        {kThreeFinger4, "G", 360,
         {{"B1", 60}, {"s2", 30}, {"s1", 30}, {"s3", 30}, {"s0", 30}, {"s2", 30}, {"s1", 30},
          {"s3", 30}, {"s0", 30}, {"s2", 30}, {"s1", 30}}},
        {kThreeFinger4, "G", 480, twice(threeFinger4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style.label) + " " + c.chord + " " + std::to_string(c.steps));
        trevantRole role = tuned(GUITAR6);
        const Take t = picktest::take(role, c.style.play, c.chord, c.steps);
        EXPECT_EQ(score(t, role, c.style.bass), heldInTurn(c.strikes, 64));
    }
}

// Carter's whole note takes the form's two bass strings, also those a failed
// form leaves from the chord before; its half and dotted half always the
// fifth string.
TEST(GuitarStylesI, CarterBassStrings) {
    for (const char* chord : {"G", "C", "F", "Bm", "D"}) {
        SCOPED_TRACE(chord);
        trevantRole role = tuned(GUITAR6);
        const Take whole = picktest::take(role, kCarter.play, chord, 480);
        ASSERT_EQ(whole.notes.size(), 16u);
        EXPECT_EQ(whole.notes[0].note, noteOf(role, role.bass1st));
        EXPECT_EQ(whole.notes[8].note, noteOf(role, role.bass2nd));
        EXPECT_EQ(whole.notes[8].tick, 240);
        for (int steps : {240, 360}) {
            const Take t = picktest::take(role, kCarter.play, chord, steps);
            ASSERT_FALSE(t.notes.empty());
            EXPECT_EQ(t.notes[0].note, noteOf(role, 4)) << steps;
        }
    }

    // A type without fingerings keeps the last chord's bass strings; a later
    // type alternates its root's string and its fifth's, whatever came before.
    trevantRole role = tuned(GUITAR6);
    picktest::take(role, kCarter.play, "G", 480);
    const Take unknown = picktest::take(role, kCarter.play, "Dxq", 480);
    EXPECT_EQ(role.bass1st, 5);
    EXPECT_EQ(role.bass2nd, 4);
    ASSERT_EQ(unknown.notes.size(), 16u);
    EXPECT_EQ(unknown.notes[0].note, noteOf(role, 5));
    EXPECT_EQ(unknown.notes[8].note, noteOf(role, 4));
    for (const char* before : {"D", "E", "A"}) {
        SCOPED_TRACE(before);
        picktest::take(role, kCarter.play, before, 480);
        const Take cadd9 = picktest::take(role, kCarter.play, "Cadd9", 480);
        ASSERT_EQ(cadd9.notes.size(), 16u);
        EXPECT_EQ(cadd9.notes[0].note % 12, 0);
        EXPECT_EQ(cadd9.notes[8].note % 12, 7);
    }
}

// ---------------------------------------------------------------------------
// Arpeggio and Tripple let their notes ring.

// Eighth notes: in each half B1, s2, the pair s1 s0, s2 again. The third
// string rings until it is struck again; the others until the half or the
// chord ends.
TEST(GuitarStylesI, ArpeggioRingsOnTheHalf) {
    const std::map<int, std::string> strikes = {
        {60, "0:s1,s0"},
        {120, "0:s1,s0 60:s2"},
        {240, "0:B1 60:s2 120:s1,s0 180:s2"},
        {360, "0:B1 60:s2 120:s1,s0 180:s2 240:s1,s0 300:s2"},
        {480, "0:B1 60:s2 120:s1,s0 180:s2 240:B1 300:s2 360:s1,s0 420:s2"},
    };
    for (auto [steps, expected] : strikes) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const std::vector<Hit> hs = hits(picktest::take(role, kArpeggio.play, "G", steps), role, ByB1);
        EXPECT_EQ(onsets(hs), expected);
        for (const Hit& h : hs) {
            SCOPED_TRACE(std::to_string(h.at) + " " + h.voice);
            EXPECT_EQ(h.velocity, 112);
            const int ringsTo = h.voice == "s2" ? h.at + 120 : (h.at / 240 + 1) * 240;
            EXPECT_EQ(h.off, std::min(ringsTo, steps));
        }
    }
    // Where s2 is struck again its note off comes first.
    trevantRole role = tuned(GUITAR6);
    const Lines s = score(picktest::take(role, kArpeggio.play, "G", 480), role, ByB1);
    for (const char* restrike : {"180 on s2 112", "300 on s2 112", "420 on s2 112"}) {
        auto at = std::find(s.begin(), s.end(), restrike);
        ASSERT_NE(at, s.end()) << restrike;
        EXPECT_EQ(*(at - 1), std::string(restrike).substr(0, 3) + " off s2");
    }
}

// Triplets of 40 ticks: B1 s2 s1, then s0 s1 s2, on each half's first two
// beats (and a third s0 s1 s2 in the dotted half). A treble note rings 80
// ticks, B1 200, none past the chord.
TEST(GuitarStylesI, TrippleRingsTwoTripletNotes) {
    const std::map<int, std::string> strikes = {
        {60, "0:s1,s0"},
        {120, "0:B1 40:s2 80:s1"},
        {240, "0:B1 40:s2 80:s1 120:s0 160:s1 200:s2"},
        {360, "0:B1 40:s2 80:s1 120:s0 160:s1 200:s2 240:s0 280:s1 320:s2"},
        {480, "0:B1 40:s2 80:s1 120:s0 160:s1 200:s2 240:B1 280:s2 320:s1 360:s0 400:s1 440:s2"},
    };
    for (auto [steps, expected] : strikes) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const Take t = picktest::take(role, kTriplet.play, "C", steps);
        const std::vector<Hit> hs = hits(t, role, ByB1);
        EXPECT_EQ(onsets(hs), expected);
        for (const Hit& h : hs) {
            SCOPED_TRACE(std::to_string(h.at) + " " + h.voice);
            EXPECT_EQ(h.velocity, 112);
            EXPECT_EQ(h.off, std::min(h.at + (h.voice == "B1" ? 200 : 80), steps));
        }
    }
    // s1 is released and struck again at 160, the note off first.
    trevantRole role = tuned(GUITAR6);
    const Lines s = score(picktest::take(role, kTriplet.play, "C", 480), role, ByB1);
    auto restrike = std::find(s.begin(), s.end(), "160 on s1 112");
    ASSERT_NE(restrike, s.end());
    EXPECT_EQ(*(restrike - 1), "160 off s1");
}

// ---------------------------------------------------------------------------
// Stroke and Slow Stroke: strokes across the strings, each released at once.

struct StrokeSeen {
    int at;
    Lines voices;              // in the order struck
    std::vector<int> offsets;  // of each strike after at
    std::vector<int> velocities;
    int off;
    Lines released;            // in the order released
};

// The take cut into strokes: the notes released together form one.
std::vector<StrokeSeen> strokesOf(const Take& t, trevantRole& role) {
    const Lines s = score(t, role, ByString);
    const std::vector<Hit> hs = hits(t, role, ByString);
    std::vector<StrokeSeen> out;
    for (const Hit& h : hs) {
        if (out.empty() || out.back().off != h.off) out.push_back({h.at, {}, {}, {}, h.off, {}});
        StrokeSeen& k = out.back();
        k.voices.push_back(h.voice);
        k.offsets.push_back(h.at - k.at);
        k.velocities.push_back(h.velocity);
    }
    for (StrokeSeen& k : out) {
        const std::string prefix = std::to_string(k.off) + " off ";
        for (const std::string& line : s)
            if (line.rfind(prefix, 0) == 0) k.released.push_back(line.substr(prefix.size()));
    }
    return out;
}

std::vector<int> spacedBy(int ticks, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i * ticks);
    return v;
}

const Lines kAllDown = {"s5", "s4", "s3", "s2", "s1", "s0"};
const Lines kBassStroke = {"s5", "s4", "s3"};
const Lines kTrebleUp = {"s3", "s2", "s1", "s0"};
const Lines kTrebleDown = {"s0", "s1", "s2", "s3"};

Lines ascending(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(GuitarStylesI, StrokeStrikesAcrossTheStrings) {
    // The quarter and the eighth: one stroke from the sixth string up, held
    // to the end.
    for (auto [steps, spacing] : {std::pair{60, 2}, std::pair{120, 5}}) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const std::vector<StrokeSeen> k = strokesOf(picktest::take(role, kStroke.play, "G", steps), role);
        ASSERT_EQ(k.size(), 1u);
        EXPECT_EQ(k[0].at, 0);
        EXPECT_EQ(k[0].voices, kAllDown);
        EXPECT_EQ(k[0].offsets, spacedBy(spacing, 6));
        EXPECT_EQ(k[0].velocities, (std::vector<int>{32, 48, 68, 80, 68, 48}));
        EXPECT_EQ(k[0].off, steps);
    }

    // Longer chords: a bass stroke, then treble strokes of alternating
    // direction, each released 20 ticks before the next stroke or the end;
    // the whole note adds a stroke over s2 s1 s0 held from 120 to 240 and a
    // second bass stroke. Spacing and velocity vary from stroke to stroke.
    struct Planned {
        int at;
        Lines voices;
        int spacing;
        int velocity; // 0: the bass stroke's 32, 64, 69
        int off;
    };
    const std::map<int, std::vector<Planned>> longer = {
        {240, {{0, kBassStroke, 3, 0, 60}, {120, kTrebleUp, 4, 53, 160}, {180, kTrebleDown, 2, 53, 220}}},
        {360, {{0, kBassStroke, 2, 0, 60}, {120, kTrebleUp, 5, 53, 160}, {180, kTrebleDown, 2, 53, 220},
               {240, kTrebleUp, 4, 53, 280}, {300, kTrebleDown, 2, 53, 340}}},
        {480, {{0, kBassStroke, 2, 0, 60}, {120, {"s2", "s1", "s0"}, 5, 64, 240}, {240, kBassStroke, 2, 0, 280},
               {300, kTrebleDown, 4, 48, 340}, {360, kTrebleUp, 3, 53, 400}, {420, kTrebleDown, 4, 53, 460}}},
    };
    for (const auto& [steps, plan] : longer) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const std::vector<StrokeSeen> k = strokesOf(picktest::take(role, kStroke.play, "G", steps), role);
        ASSERT_EQ(k.size(), plan.size());
        for (std::size_t i = 0; i < k.size(); ++i) {
            const Planned& p = plan[i];
            SCOPED_TRACE(p.at);
            const int n = static_cast<int>(p.voices.size());
            EXPECT_EQ(k[i].at, p.at);
            EXPECT_EQ(k[i].voices, p.voices);
            EXPECT_EQ(k[i].offsets, spacedBy(p.spacing, n));
            EXPECT_EQ(k[i].velocities, (p.velocity ? std::vector<int>(n, p.velocity) : std::vector<int>{32, 64, 69}));
            EXPECT_EQ(k[i].off, p.off);
            EXPECT_EQ(k[i].released, ascending(k[i].voices));
        }
    }
}

// Slow strokes: all six strings, trebles first, released together before
// the next stroke.
TEST(GuitarStylesI, SlowStrokeStrikesAllSixTreblesFirst) {
    // Each stroke's start, whether its strings come 2 ticks apart or spread
    // wider towards its end, and its release.
    struct Planned {
        int at;
        bool wide;
        int off;
    };
    const std::map<int, std::vector<Planned>> strokes = {
        {240, {{0, true, 120}, {180, false, 210}}},
        {360, {{0, true, 120}, {180, false, 210}, {240, false, 270}, {300, false, 330}}},
        {480, {{0, true, 120}, {180, true, 300}, {360, false, 420}}},
    };
    for (const auto& [steps, plan] : strokes) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        const std::vector<StrokeSeen> k = strokesOf(picktest::take(role, kSlowStroke.play, "D7", steps), role);
        ASSERT_EQ(k.size(), plan.size());
        for (std::size_t i = 0; i < k.size(); ++i) {
            SCOPED_TRACE(plan[i].at);
            EXPECT_EQ(k[i].at, plan[i].at);
            EXPECT_EQ(k[i].voices, (Lines{"s0", "s1", "s2", "s5", "s4", "s3"}));
            EXPECT_EQ(k[i].offsets, (plan[i].wide ? std::vector<int>{0, 2, 4, 6, 9, 13} : spacedBy(2, 6)));
            EXPECT_EQ(k[i].velocities, (std::vector<int>{80, 80, 80, 32, 64, 69}));
            EXPECT_EQ(k[i].off, plan[i].off);
            EXPECT_EQ(k[i].released, ascending(k[i].voices));
        }
    }
}

// ---------------------------------------------------------------------------
// Bossa Nova: bass notes and quick strokes over s2 s1 s0, everything
// released 20 ticks before what comes next, but for the bass notes that ring
// on under the following stroke.

TEST(GuitarStylesI, BossaNovaReleasesBeforeTheNextStrike) {
    struct Case {
        int steps;
        const char* strikes;
        std::map<int, int> ringsOn; // a bass note held past the next strike: its tick, its release
    };
    const Case cases[] = {
        {60, "0:B1 2:s2 4:s1 6:s0", {}},
        {120, "0:B1 2:s2 4:s1 6:s0", {}},
        {240, "0:B1 120:s2 122:s1 124:s0 180:B1", {{0, 160}}},
        {360, "0:B1 120:s2 122:s1 124:s0 180:B1 240:B1 300:s2 302:s1 304:s0", {{0, 160}}},
        {480, "0:B1 120:s2 122:s1 124:s0 180:s0 182:s1 184:s2 240:B1 300:s2 303:s1 306:s0 420:B1",
         {{0, 160}, {240, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        trevantRole role = tuned(GUITAR6);
        const std::vector<Hit> hs = hits(picktest::take(role, kBossaNova.play, "G", c.steps), role, ByB1);
        EXPECT_EQ(onsets(hs), c.strikes);
        // A strike is a bass note or a stroke: notes a few ticks apart.
        std::vector<int> strikeStarts;
        for (std::size_t i = 0; i < hs.size(); ++i)
            if (i == 0 || hs[i].at - hs[i - 1].at > 3) strikeStarts.push_back(hs[i].at);
        for (const Hit& h : hs) {
            SCOPED_TRACE(std::to_string(h.at) + " " + h.voice);
            EXPECT_EQ(h.velocity, 112);
            auto next = std::upper_bound(strikeStarts.begin(), strikeStarts.end(), h.at + 3);
            const int expected = c.ringsOn.count(h.at) && h.voice == "B1" ? c.ringsOn.at(h.at)
                                 : next == strikeStarts.end()           ? c.steps - 20
                                                                        : *next - 20;
            EXPECT_EQ(h.off, expected);
        }
    }
}

// Where several ringing notes stop at one tick, they stop in the order the
// figures give, which is not always the order struck.
TEST(GuitarStylesI, RingingNotesStopInTheFiguresOrder) {
    struct Case {
        StyleUnderTest style;
        int steps;
        int tick;
        Lines order;
    };
    const Case cases[] = {
        {kArpeggio, 60, 60, {"s1", "s0"}},
        {kArpeggio, 120, 120, {"s0", "s1", "s2"}},
        {kArpeggio, 240, 240, {"s0", "s1", "s2", "B1"}},
        {kArpeggio, 360, 240, {"s1", "s0", "B1"}},
        {kArpeggio, 360, 360, {"s1", "s0", "s2"}},
        {kArpeggio, 480, 240, {"B1", "s1", "s0"}},
        {kArpeggio, 480, 480, {"s0", "s1", "s2", "B1"}},
        {kTriplet, 120, 120, {"s2", "s1", "B1"}},
        {kTriplet, 240, 240, {"s1", "s2"}},
        {kTriplet, 360, 200, {"B1", "s0"}},
        {kTriplet, 360, 360, {"s1", "s2"}},
        {kTriplet, 480, 200, {"s0", "B1"}},
        {kTriplet, 480, 440, {"s0", "B1"}},
        {kTriplet, 480, 480, {"s1", "s2"}},
        {kBossaNova, 60, 40, {"B1", "s2", "s1", "s0"}},
        {kBossaNova, 120, 100, {"B1", "s2", "s1", "s0"}},
        {kBossaNova, 240, 160, {"s2", "s1", "s0", "B1"}},
        {kBossaNova, 360, 160, {"B1", "s2", "s1", "s0"}},
        {kBossaNova, 360, 340, {"s2", "s1", "s0"}},
        {kBossaNova, 480, 160, {"s2", "s1", "s0", "B1"}},
        {kBossaNova, 480, 220, {"s2", "s1", "s0"}},
        {kBossaNova, 480, 400, {"s2", "s1", "s0", "B1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style.label) + " " + std::to_string(c.steps) + " at " + std::to_string(c.tick));
        trevantRole role = tuned(GUITAR6);
        const std::string prefix = std::to_string(c.tick) + " off ";
        Lines order;
        for (const std::string& line : score(picktest::take(role, c.style.play, "G", c.steps), role, c.style.bass))
            if (line.rfind(prefix, 0) == 0) order.push_back(line.substr(prefix.size()));
        EXPECT_EQ(order, c.order);
    }
}

// ---------------------------------------------------------------------------
// Tunes that switch between the styles by style lines: the guitar track is
// each chord's figure placed at the chord's start, after the lead-in.

struct Chord {
    Play play; // nullptr: a rest
    const char* name;
    int steps;
};

void expectGuitarTrack(const std::string& text, int measure, const std::vector<Chord>& tune) {
    std::string expected;
    int start = measure; // the lead-in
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
    const smftest::File file = convtest::convertParsed(text, initialScript());
    ASSERT_EQ(file.tracks.size(), 5u);
    const smftest::Track& track = file.tracks[2];
    EXPECT_EQ(smftest::listing(track), expected);
    EXPECT_EQ(smftest::unreleasedNotes(track), "");
    EXPECT_EQ(track.endTick, static_cast<uint32_t>(start));
    for (const smftest::Track& other : file.tracks) EXPECT_EQ(other.endTick, track.endTick);
}

TEST(GuitarStylesI, TuneSwitchingStylesPlacesEachChordsFigure) {
    const std::string text = "$4/4\n"
                             "$*GUITAR:Carter\n"
                             "|G   |C / G |\n"
                             "$*GUITAR:Carter 4\n"
                             "|D7  |G , C|\n"
                             "$*GUITAR:Arpeggio\n"
                             "|Am  |F / C . |\n"
                             "$*GUITAR:Tripple\n"
                             "|E7  |A , R|\n"
                             "$*GUITAR:Bossa Nova\n"
                             "|Dm  |G7 / C . |\n"
                             "$*GUITAR:3 Finger 4\n"
                             "|C   |G . D , |\n"
                             "$*GUITAR:Stroke\n"
                             "|G   |D7 / Bm , |\n"
                             "$*GUITAR:Slow Stroke\n"
                             "|C   |F , G!\n"
                             "$*GUITAR:3 Finger\n"
                             "|G   |C / D7|\n";
    expectGuitarTrack(text, 480, {
        {&R::easyCarter, "G", 480}, {&R::easyCarter, "C", 240}, {&R::easyCarter, "G", 240},
        {&R::easyCarter4, "D7", 480}, {&R::easyCarter4, "G", 360}, {&R::easyCarter4, "C", 120},
        {&R::easyArpeggio, "Am", 480}, {&R::easyArpeggio, "F", 240}, {&R::easyArpeggio, "C", 120},
        {&R::easyArpeggio, "C", 120},
        {&R::easyTriplet, "E7", 480}, {&R::easyTriplet, "A", 360}, {nullptr, "R", 120},
        {&R::easyBossaNova, "Dm", 480}, {&R::easyBossaNova, "G7", 240}, {&R::easyBossaNova, "C", 120},
        {&R::easyBossaNova, "C", 120},
        {&R::easy3Finger4, "C", 480}, {&R::easy3Finger4, "G", 120}, {&R::easy3Finger4, "D", 240},
        {&R::easy3Finger4, "D", 120},
        {&R::easyStroke, "G", 480}, {&R::easyStroke, "D7", 240}, {&R::easyStroke, "Bm", 120},
        {&R::easyStroke, "Bm", 120},
        {&R::easySlowStroke, "C", 480}, {&R::easySlowStroke, "F", 360}, {&R::easyBrush, "G", 120},
        {&R::easy3Finger, "G", 480}, {&R::easy3Finger, "C", 240}, {&R::easy3Finger, "D7", 240},
    });
}

// In 3/4 the whole bar is a dotted half; the styles' 360-tick figures fill it.
TEST(GuitarStylesI, TuneInThreeFourPlaysTheDottedHalfFigures) {
    const std::string text = "$3/4\n"
                             "$*GUITAR:3 Finger 4\n"
                             "|G  |C / G|\n"
                             "$*GUITAR:Carter\n"
                             "|D  |G   |\n"
                             "$*GUITAR:Slow Stroke\n"
                             "|A7 |D , G|\n";
    expectGuitarTrack(text, 360, {
        {&R::easy3Finger4, "G", 360}, {&R::easy3Finger4, "C", 120}, {&R::easy3Finger4, "G", 240},
        {&R::easyCarter, "D", 360}, {&R::easyCarter, "G", 360},
        {&R::easySlowStroke, "A7", 360}, {&R::easySlowStroke, "D", 240}, {&R::easySlowStroke, "G", 120},
    });
}

} // namespace

// With the player's shapes a strum skips the strings the shape mutes, while
// the alternate bass still plays its string: C's low E, fretted at G.
TEST(GuitarStylesI, PlayerShapesMuteStringsInStrumsOnly) {
    constexpr int kLowG = 43; // the low E string at fret 3
    for (int steps : {240, 480}) {
        SCOPED_TRACE(steps);
        trevantRole role = tuned(GUITAR6);
        role.reading = voicingReading::player;
        const Take stroke = picktest::take(role, kStroke.play, "C", steps);
        ASSERT_FALSE(stroke.notes.empty());
        for (const auto& n : stroke.notes) EXPECT_NE(n.note, kLowG);
        const Take carter4 = picktest::take(role, kCarter4.play, "C", steps);
        ASSERT_FALSE(carter4.notes.empty());
        EXPECT_EQ(carter4.notes[0].note % 12, 0);
        bool lowG = false;
        for (const auto& n : carter4.notes) lowG = lowG || n.note == kLowG;
        EXPECT_TRUE(lowG);
    }
}
