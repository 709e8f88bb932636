// mandolin_fiddle_test.cpp -- the mandolin's and the fiddle's picking styles,
// chord by chord.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picking.h"

using namespace picktest;

namespace {

using R = trevantRole;

// Checks the mandolin's and the fiddle's styles event by event. A table-driven test first runs the
// listed styles over several chords and lengths for timing, channel and releases, and a second
// test covers kinds that must stay silent. The remaining tests pin down single styles: each plays
// a chord on a freshly tuned role and compares either the raw events or the strikes paired from
// them with an expected list. Raw events show release order and status bytes, which the paired
// strikes leave out.
struct StringStyle {
    const char* name;
    Pattern play;
    instrument kind;
    bool playsEighth;    // has a figure for 60 ticks
    bool everyDuration;  // plays whatever the length
};

// The flags cover only 60 ticks and the odd lengths. Lengths of 120, 240, 360 and 480 are expected
// to sound for each row, so a style that is silent at one of them can't be described here.
const StringStyle kStyles[] = {
    {"mandolin Beat", &R::easyBeat, MANDLIN, true, false},
    {"mandolin Beat 4", &R::easyBeat4, MANDLIN, true, false},
    {"mandolin Cross", &R::easyCross, MANDLIN, false, false},
    {"mandolin Tremolo", &R::easyTremolo, MANDLIN, true, false},
    {"fiddle Beat", &R::easyBeat, FIDDLE, true, false},
    {"fiddle Beat 4", &R::easyBeat4, FIDDLE, true, false},
    {"fiddle Cajun", &R::easyCajun, FIDDLE, true, false},
    {"fiddle Long Tone", &R::easyLongTone, FIDDLE, true, true},
    {"fiddle Pizzicato", &R::easyPizzicato, FIDDLE, true, false},
};

// Note-on status on the kind's channel. Releases carry it too, since they are sent as note-ons of
// velocity 0. Any kind but MANDLIN gets the fiddle's 0x94, so pass only these two kinds.
uint8_t statusOf(instrument kind) { return kind == MANDLIN ? 0x93 : 0x94; }

// The role is built anew for each call, so nothing from one chord carries into the next and two
// results can be compared directly.
Played mandolin(Pattern p, int steps, const char* chord = "G") {
    trevantRole r = tuned(MANDLIN);
    return play(r, p, chord, steps);
}

Played fiddle(Pattern p, int steps, const char* chord = "G") {
    trevantRole r = tuned(FIDDLE);
    return play(r, p, chord, steps);
}

// The figure starts of an off-beat style: where each strike of s0 begins
// (every figure of Beat and Beat 4 strikes s0 once).
std::vector<int> figureStarts(const Played& p, int offset) {
    // offset is how long after its figure's start s0 is struck. The mandolin's strum reaches s0
    // six ticks in, so with offset 6 a strike at 126 gives a start of 120.
    std::vector<int> out;
    for (const Strike& s : p.strikes)
        if (s.string == 0) out.push_back(s.on - offset);
    return out;
}

} // namespace

TEST(MandolinFiddleStyles, KeepTimeAndReleaseEveryNoteAtEveryLength) {
    for (const StringStyle& style : kStyles)
        for (const char* chord : {"G", "C", "D7", "F#m", "A#m7-5"})
            for (int steps : {0, 60, 100, 120, 240, 300, 360, 480, 960}) {
                SCOPED_TRACE(testing::Message() << style.name << ' ' << chord << ' ' << steps);
                trevantRole r = tuned(style.kind);
                const Played p = play(r, style.play, chord, steps);
                // Runs for silent cases too: a style with no figure for a length must still move
                // the track by exactly that many steps.
                expectKeepsTime(p, steps, statusOf(style.kind));
                // At 100 ticks only the fiddle's Long Tone should sound; at 60 each style but the
                // mandolin's Cross should. The lengths 0, 300 and 960 follow the same rule as 100.
                const bool plays = style.everyDuration ||
                                   (steps == 60 && style.playsEighth) || steps == 120 || steps == 240 ||
                                   steps == 360 || steps == 480;
                EXPECT_EQ(!p.events.empty(), plays) << p.listing;
            }
}

// The styles of one instrument on the other, or on another kind: silence.
TEST(MandolinFiddleStyles, SilentForAKindWithoutAFigure) {
    const struct {
        Pattern play;
        instrument kind;
    } cases[] = {
        {&R::easyCross, FIDDLE},       {&R::easyTremolo, FIDDLE},    {&R::easyCajun, MANDLIN},
        {&R::easyLongTone, MANDLIN},   {&R::easyPizzicato, MANDLIN}, {&R::easyBeat, BANJO5G},
        {&R::easyBeat4, GUITAR6},      {&R::easyLongTone, BANJO5G},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        trevantRole r = tuned(c.kind);
        const Played p = play(r, c.play, "G", 480);
        EXPECT_TRUE(p.events.empty()) << p.listing;
        // Silence still takes up the chord's time; without the advance, whatever follows on the
        // track would come 480 ticks early.
        EXPECT_EQ(p.advanced, 480);
    }
}

// G on both: 67, 59, 55, 50 on strings 0 to 3 (the fiddle never strikes s3).
TEST(MandolinFiddleStyles, GIsStruckAs67_59_55_50) {
    // Keeps the strikes in the order sent, which tells strings struck at the same tick apart by
    // their place in the list.
    auto struck = [](const Played& p) {
        std::vector<int> notes;
        for (const tapetest::Note& e : p.events)
            if (e.on) notes.push_back(e.note);
        return notes;
    };
    EXPECT_EQ(struck(mandolin(&R::easyCross, 120)), (std::vector<int>{67, 59, 55, 50}));
    // The strings go 1, 2, 0 here, hence 59, 55, 67.
    EXPECT_EQ(struck(fiddle(&R::easyPizzicato, 240)), (std::vector<int>{59, 55, 67}));
}

TEST(MandolinBeat, AnUpwardStrumOnTheOffBeatsReleasedAtOnce) {
    // The whole-note chord: beats 2 and 4.
    const Played whole = mandolin(&R::easyBeat, 480);
    std::vector<tapetest::Note> expected;
    // The pitches come from a separate role that only voices the chord, so the expected events
    // don't depend on the style under test.
    const std::vector<uint8_t> g = voicing(tuned(MANDLIN), "G");
    for (int t : {120, 360}) {
        // The strum runs from s3 up to s0, two ticks apart: for the figure at 120 the strikes fall
        // at 120, 122, 124 and 126. The four releases then share tick 128, sent from s0 to s3, so
        // s0 sounds for only two ticks.
        for (int i = 0; i < 4; ++i) expected.push_back({t + 2 * i, true, 0x93, g[3 - i], 112});
        for (int i = 0; i < 4; ++i) expected.push_back({t + 8, false, 0x93, g[i], 0});
    }
    EXPECT_EQ(whole.events, expected) << whole.listing;

    // A half note: events only between 120 and 128.
    const Played half = mandolin(&R::easyBeat, 240);
    // front() and back() below need at least one event, so an empty result has to stop the test
    // here.
    ASSERT_FALSE(half.events.empty());
    EXPECT_EQ(half.events.front().tick, 120);
    EXPECT_EQ(half.events.back().tick, 128);
    EXPECT_EQ(half.advanced, 240);

    // Every case plays the same strum, at its own starts.
    const struct {
        Pattern play;
        int steps;
        std::vector<int> starts;
    } cases[] = {
        {&R::easyBeat, 60, {0}},          {&R::easyBeat, 120, {0}},
        {&R::easyBeat, 360, {120, 240}},  {&R::easyBeat4, 60, {0}},
        {&R::easyBeat4, 120, {60}},       {&R::easyBeat4, 240, {60, 180}},
        {&R::easyBeat4, 360, {60, 180, 300}}, {&R::easyBeat4, 480, {60, 180, 300, 420}},
    };
    // At 120 ticks the strum starts at tick 0, so its events serve as the reference with no shift.
    const Played strum = mandolin(&R::easyBeat, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const Played p = mandolin(c.play, c.steps);
        EXPECT_EQ(figureStarts(p, 6), c.starts);
        for (std::size_t f = 0; f < c.starts.size(); ++f) {
            // A figure is eight events, four strikes and four releases. With starts 60 and 180,
            // the second figure is events 8 to 15; taking 180 from each tick brings its last
            // release from 188 back to 8, as in the reference.
            std::vector<tapetest::Note> figure(p.events.begin() + 8 * f, p.events.begin() + 8 * f + 8);
            for (tapetest::Note& e : figure) e.tick -= c.starts[f];
            EXPECT_EQ(figure, strum.events);
        }
    }
}

TEST(FiddleBeat, ADoubleStopOfTheTwoHighestStringsOnTheOffBeats) {
    const struct {
        Pattern play;
        int steps;
        std::vector<int> starts;
        // Ticks from strike to release: 15 for Beat, 6 for Beat 4, whatever the chord's length.
        int held;
    } cases[] = {
        {&R::easyBeat, 60, {0}, 15},           {&R::easyBeat, 120, {0}, 15},
        {&R::easyBeat, 240, {120}, 15},        {&R::easyBeat, 360, {120, 240}, 15},
        {&R::easyBeat, 480, {120, 360}, 15},   {&R::easyBeat4, 60, {0}, 6},
        {&R::easyBeat4, 120, {60}, 6},         {&R::easyBeat4, 240, {60, 180}, 6},
        {&R::easyBeat4, 360, {60, 180, 300}, 6}, {&R::easyBeat4, 480, {60, 180, 300, 420}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const Played p = fiddle(c.play, c.steps);
        std::vector<Strike> expected;
        for (int t : c.starts) {
            // Both strings are struck at the same tick, but the comparison is ordered, so s0 has
            // to be sent before s1.
            expected.push_back({t, t + c.held, 0, 112});
            expected.push_back({t, t + c.held, 1, 112});
        }
        EXPECT_EQ(p.strikes, expected) << p.listing;
    }
}

TEST(MandolinCross, SingleNotesOfTwentyTicksOnTheEighths) {
    EXPECT_TRUE(mandolin(&R::easyCross, 60).events.empty());
    // At 120 ticks the style plays the four strings together; from 240 on it picks a line of
    // single notes.
    EXPECT_EQ(mandolin(&R::easyCross, 120).strikes,
              (std::vector<Strike>{{0, 20, 0, 112}, {0, 20, 1, 112}, {0, 20, 2, 112}, {0, 20, 3, 112}}));
    const struct {
        int steps;
        const char* strings;
    } lines[] = {{240, "3120"}, {360, "321210"}, {480, "32121021"}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.steps);
        const Played p = mandolin(&R::easyCross, l.steps);
        EXPECT_EQ(stringsOf(p.strikes), l.strings);
        // The string is copied from the strike itself because the line above has already checked
        // it; this compares timing and velocity. The eighth note of the 480 line, for instance,
        // must run from 420 to 440.
        for (std::size_t i = 0; i < p.strikes.size(); ++i)
            EXPECT_EQ(p.strikes[i], (Strike{60 * int(i), 60 * int(i) + 20, p.strikes[i].string, 112}));
    }
}

TEST(MandolinTremolo, ThirtyTickCellsOnTheDAndAStrings) {
    const Played cell = mandolin(&R::easyTremolo, 60);
    EXPECT_EQ(cell.strikes, (std::vector<Strike>{{0, 10, 2, 112},
                                                 {5, 10, 1, 112},
                                                 {15, 25, 1, 112},
                                                 {20, 25, 2, 112},
                                                 {30, 40, 2, 112},
                                                 {35, 40, 1, 112},
                                                 {45, 55, 1, 112},
                                                 {50, 55, 2, 112}}));
    // Both strings released together, the A string first.
    const std::vector<uint8_t> g = voicing(tuned(MANDLIN), "G");
    // Strikes are listed in the order struck, so the order of two releases at one tick shows only
    // in the raw events. Events 0 and 1 are the strikes at 0 and 5.
    EXPECT_EQ(cell.events[2], (tapetest::Note{10, false, 0x93, g[1], 0}));
    EXPECT_EQ(cell.events[3], (tapetest::Note{10, false, 0x93, g[2], 0}));
    for (int steps : {120, 240, 360, 480}) {
        SCOPED_TRACE(steps);
        const Played p = mandolin(&R::easyTremolo, steps);
        // The 60-tick take holds two cells of eight events, so a length of 120 needs 16 / 2 * 4 =
        // 32. The assertion keeps the loop below from passing on a take that is too short.
        ASSERT_EQ(p.events.size(), cell.events.size() / 2 * (steps / 30));
        for (std::size_t i = 0; i < p.events.size(); ++i) {
            tapetest::Note e = p.events[i];
            // Integer division gives the cell an event belongs to: event 9 lies in cell 1, loses
            // 30 ticks and must equal event 1 of the first cell.
            e.tick -= 30 * int(i / 8);
            EXPECT_EQ(e, cell.events[i % 8]);
        }
    }
}

TEST(FiddleCajun, LongSoftStopOnTheBeatShortLoudOnesOnTheEighths) {
    // The short cases: one loud stop of 25 ticks.
    for (int steps : {60, 120})
        EXPECT_EQ(fiddle(&R::easyCajun, steps).strikes, (std::vector<Strike>{{0, 25, 0, 112}, {0, 25, 1, 112}}));
    // The stop is over at 25, well before the cut at 60, so the cut drops nothing and adds no
    // release: both lengths must send the same four events.
    EXPECT_EQ(fiddle(&R::easyCajun, 60).events, cutEvents(fiddle(&R::easyCajun, 120).events, 60));
    const struct {
        int steps;
        std::vector<int> longAt; // soft stops of 110 ticks
        std::vector<int> shortAt; // loud stops of 22 ticks
    } cases[] = {
        {240, {0}, {120, 180}},
        {360, {0}, {120, 180, 240, 300}},
        {480, {0, 240}, {120, 180, 360, 420}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const Played p = fiddle(&R::easyCajun, c.steps);
        std::vector<Strike> expected;
        // Walking the eighths in time order builds the list in the order struck. An eighth in
        // neither list adds nothing, such as 60, where the stop begun at 0 is still held until
        // 110.
        for (int t = 0; t < c.steps; t += 60) {
            const bool isLong = std::find(c.longAt.begin(), c.longAt.end(), t) != c.longAt.end();
            const bool isShort = std::find(c.shortAt.begin(), c.shortAt.end(), t) != c.shortAt.end();
            for (int s : {0, 1})
                if (isLong) expected.push_back({t, t + 110, s, 80});
                else if (isShort) expected.push_back({t, t + 22, s, 112});
        }
        EXPECT_EQ(p.strikes, expected) << p.listing;
    }
    EXPECT_TRUE(fiddle(&R::easyCajun, 100).events.empty());
}

TEST(FiddleLongTone, TheDoubleStopHeldThroughAnyLength) {
    const std::vector<uint8_t> g = voicing(tuned(FIDDLE), "G");
    // At 0 steps strike and release share tick 0, with both strikes sent before both releases. The
    // lengths 100 and 1440 show that the style isn't tied to a table of note lengths.
    for (int steps : {0, 60, 100, 480, 1440}) {
        SCOPED_TRACE(steps);
        const Played p = fiddle(&R::easyLongTone, steps);
        EXPECT_EQ(p.events, (std::vector<tapetest::Note>{{0, true, 0x94, g[0], 112},
                                                         {0, true, 0x94, g[1], 112},
                                                         {steps, false, 0x94, g[0], 0},
                                                         {steps, false, 0x94, g[1], 0}}));
        EXPECT_EQ(p.advanced, steps);
    }
}

TEST(FiddlePizzicato, PluckedNotesOfFifteenTicksOnTheEighths) {
    EXPECT_EQ(fiddle(&R::easyPizzicato, 60).strikes, (std::vector<Strike>{{0, 15, 1, 112}, {0, 15, 2, 112}}));
    EXPECT_EQ(fiddle(&R::easyPizzicato, 120).strikes,
              (std::vector<Strike>{{0, 15, 1, 112}, {0, 15, 2, 112}, {60, 75, 1, 112}, {60, 75, 2, 112}}));
    const struct {
        int steps;
        std::vector<int> at;
        const char* strings;
    } cases[] = {
        {240, {0, 60, 120}, "120"},
        {360, {0, 60, 120, 240, 300}, "12012"},
        {480, {0, 60, 120, 240, 300, 360}, "120120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const Played p = fiddle(&R::easyPizzicato, c.steps);
        EXPECT_EQ(stringsOf(p.strikes), c.strings);
        // Three plucked eighths are followed by an eighth's rest: nothing starts at 180, nor at
        // 420 in the 480 case.
        EXPECT_EQ(strikeTicks(p.strikes), c.at);
        for (const Strike& s : p.strikes) EXPECT_EQ(s.off - s.on, 15);
        // Comparing the whole set demands both that something was struck and that no strike had
        // another velocity.
        EXPECT_EQ(velocitiesOf(p.strikes), std::set<int>{112});
    }
}
