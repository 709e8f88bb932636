// banjo_test.cpp -- the banjo's seven picking styles, chord by chord.

#include <gtest/gtest.h>

#include <vector>

#include "picking.h"

using namespace picktest;

namespace {

using R = trevantRole;

struct BanjoStyle {
    const char* name;
    Pattern play;
    int unused; // a string the style never strikes, or -1
};

const BanjoStyle kStyles[] = {
    {"Back Up", &R::easyBackUp, 4},     {"Trv Role", &R::easyRole, 3},     {"Trv Role 4", &R::easyRole4, 3},
    {"Old Time", &R::easyOldTime, -1},  {"Old Time 4", &R::easyOldTime4, -1},
    {"Slow Back", &R::easySlowBack, 4}, {"Jig", &R::easyBanjoJig, 4},
};

bool isCase(int steps) { return steps == 60 || steps == 120 || steps == 240 || steps == 360 || steps == 480; }

Played banjo(Pattern p, int steps, const char* chord = "G") {
    trevantRole r = tuned(BANJO5G);
    return play(r, p, chord, steps);
}

std::vector<Strike> strikesWithin(const Played& p, int from, int to) {
    std::vector<Strike> out;
    for (const Strike& s : p.strikes)
        if (s.on >= from && s.on < to) out.push_back(s);
    return out;
}

} // namespace

TEST(BanjoStyles, KeepTimeAndReleaseEveryNoteAtEveryLength) {
    for (const BanjoStyle& style : kStyles)
        for (const char* chord : {"G", "C", "D7", "F#m", "A#m7-5"})
            for (int steps : {0, 60, 100, 120, 240, 300, 360, 480, 960}) {
                SCOPED_TRACE(testing::Message() << style.name << ' ' << chord << ' ' << steps);
                const Played p = banjo(style.play, steps, chord);
                expectKeepsTime(p, steps, 0x91);
                EXPECT_EQ(!p.events.empty(), isCase(steps)) << p.listing;
                for (const Strike& s : p.strikes) EXPECT_NE(s.string, style.unused) << p.listing;
            }
}

TEST(BanjoStyles, SilentOnARoleThatIsNotAFiveStringBanjo) {
    for (const BanjoStyle& style : kStyles)
        for (instrument kind : {GUITAR6, MANDLIN, FIDDLE, BANJO4}) {
            SCOPED_TRACE(testing::Message() << style.name << " on kind " << kind);
            trevantRole r = tuned(kind);
            const Played p = play(r, style.play, "G", 480);
            EXPECT_TRUE(p.events.empty()) << p.listing;
            EXPECT_EQ(p.advanced, 480);
            EXPECT_EQ(p.result, 0);
        }
}

// Shorter cases that are a longer case cut at their own length.
TEST(BanjoStyles, CutCasesAreTheLongerCaseCutAtTheirLength) {
    struct Cut {
        Pattern play;
        int length, from;
    };
    const Cut cuts[] = {
        {&R::easyBackUp, 60, 120},   {&R::easyRole, 60, 120},     {&R::easyRole, 240, 480},
        {&R::easyRole, 360, 480},    {&R::easyRole4, 240, 480},   {&R::easyOldTime, 60, 120},
        {&R::easyOldTime, 240, 480}, {&R::easyOldTime4, 120, 480}, {&R::easyOldTime4, 240, 480},
        {&R::easyOldTime4, 360, 480}, {&R::easyBanjoJig, 60, 480}, {&R::easyBanjoJig, 120, 480},
        {&R::easyBanjoJig, 240, 480}, {&R::easyBanjoJig, 360, 480}, {&R::easySlowBack, 60, 480},
        {&R::easySlowBack, 120, 480}, {&R::easySlowBack, 240, 480},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(testing::Message() << c.length << " from " << c.from);
        const Played longer = banjo(c.play, c.from);
        const Played shorter = banjo(c.play, c.length);
        EXPECT_EQ(shorter.events, cutEvents(longer.events, c.length)) << shorter.listing;
    }
}

TEST(BanjoBackUp, PinchesShortChordsAndAnswersABassNoteInLongerOnes) {
    for (int steps : {60, 120}) {
        const Played p = banjo(&R::easyBackUp, steps);
        EXPECT_EQ(p.strikes, (std::vector<Strike>{{0, steps, 0, 64}, {0, steps, 1, 64}, {0, steps, 2, 64}}));
    }
    for (int steps : {240, 360, 480}) {
        SCOPED_TRACE(steps);
        const Played p = banjo(&R::easyBackUp, steps);
        ASSERT_FALSE(p.strikes.empty());
        EXPECT_EQ(p.strikes[0], (Strike{0, 120, 3, 64})) << "the bass note on the beat";
        for (std::size_t i = 1; i < p.strikes.size(); ++i) EXPECT_GE(p.strikes[i].on, 120) << p.listing;
    }
    EXPECT_EQ(strikesWithin(banjo(&R::easyBackUp, 240), 120, 240),
              (std::vector<Strike>{{120, 240, 0, 80}, {120, 240, 1, 80}, {120, 240, 2, 80}}));
    // The dotted half answers twice, softly.
    const Played p360 = banjo(&R::easyBackUp, 360);
    EXPECT_EQ(stringsOf(p360.strikes), "3012012");
    EXPECT_EQ(velocitiesOf(strikesWithin(p360, 120, 360)), std::set<int>{48});
    // The whole note walks: pinch of s0 and s2, s3 again, s1, then s2 to the end.
    const Played p480 = banjo(&R::easyBackUp, 480);
    EXPECT_EQ(p480.strikes, (std::vector<Strike>{{0, 120, 3, 64},
                                                 {120, 240, 0, 80},
                                                 {120, 240, 2, 80},
                                                 {240, 300, 3, 52},
                                                 {300, 360, 1, 64},
                                                 {360, 480, 2, 80}}));
}

TEST(BanjoRolls, ShortChordsPinchTheThreeHighestStrings) {
    const std::vector<tapetest::Note> pinch60 = banjo(&R::easyRole, 60).events;
    const std::vector<uint8_t> g = voicing(tuned(BANJO5G), "G");
    ASSERT_EQ(pinch60.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pinch60[i], (tapetest::Note{0, true, 0x91, g[i], 64}));
        EXPECT_EQ(pinch60[i + 3], (tapetest::Note{60, false, 0x91, g[i], 0}));
    }
    EXPECT_EQ(banjo(&R::easyRole4, 60).events, pinch60);
    EXPECT_EQ(banjo(&R::easyRole, 120).strikes,
              (std::vector<Strike>{{0, 120, 0, 64}, {0, 120, 1, 64}, {0, 120, 2, 64}}));
}

TEST(BanjoRolls, SingleNotesEachReleasedWhereTheNextIsStruck) {
    struct Roll {
        Pattern play;
        int steps;
        const char* strings;
        int firstNote, otherNotes; // lengths in ticks
    };
    const Roll rolls[] = {
        {&R::easyRole, 480, "2104104", 120, 60},
        {&R::easyRole4, 120, "4104", 30, 30},
        {&R::easyRole4, 360, "21041044104", 60, 30}, // s4 twice in a row at 210 and 240
        {&R::easyRole4, 480, "210410410410421", 60, 30},
    };
    for (const Roll& roll : rolls) {
        SCOPED_TRACE(testing::Message() << roll.strings);
        const Played p = banjo(roll.play, roll.steps);
        EXPECT_EQ(stringsOf(p.strikes), roll.strings);
        EXPECT_EQ(velocitiesOf(p.strikes), std::set<int>{64});
        expectLegato(p, roll.steps);
        ASSERT_FALSE(p.strikes.empty());
        EXPECT_EQ(p.strikes[0].off - p.strikes[0].on, roll.firstNote);
        for (std::size_t i = 1; i < p.strikes.size(); ++i)
            EXPECT_EQ(p.strikes[i].off - p.strikes[i].on, roll.otherNotes) << p.strikes[i];
    }
}

TEST(BanjoRolls, ARestruckStringIsReleasedFirst) {
    const Played p = banjo(&R::easyRole4, 360);
    const std::vector<uint8_t> g = voicing(tuned(BANJO5G), "G");
    std::vector<tapetest::Note> at240;
    for (const tapetest::Note& e : p.events)
        if (e.tick == 240) at240.push_back(e);
    EXPECT_EQ(at240, (std::vector<tapetest::Note>{{240, false, 0x91, g[4], 0}, {240, true, 0x91, g[4], 64}}));
}

// A fifth string sounding the same note as another string: both strikes and
// both releases are written where the timeline puts them.
TEST(BanjoRolls, AFifthStringDoublingAnotherStringIsPlayedAsItself) {
    trevantRole r = tuned(BANJO5G);
    const std::vector<uint8_t> g = voicing(r, "G");
    // Retuned so that its fret in the G shape sounds the first string's note.
    r.mString[4].Tuning(static_cast<uchar>(r.mString[4].TuningNote - (g[4] - g[0])));
    ASSERT_EQ(voicing(r, "G")[4], g[0]);

    const Played roll = play(r, &R::easyRole, "G", 480);
    std::vector<tapetest::Note> doubled;
    for (const tapetest::Note& e : roll.events)
        if (e.note == g[0]) doubled.push_back(e);
    const uint8_t n = g[0];
    EXPECT_EQ(doubled, (std::vector<tapetest::Note>{{180, true, 0x91, n, 64},
                                                    {240, false, 0x91, n, 0},
                                                    {240, true, 0x91, n, 64},
                                                    {300, false, 0x91, n, 0},
                                                    {360, true, 0x91, n, 64},
                                                    {420, false, 0x91, n, 0},
                                                    {420, true, 0x91, n, 64},
                                                    {480, false, 0x91, n, 0}}));
    const Played oldTime = play(r, &R::easyOldTime, "G", 120);
    std::vector<tapetest::Note> at60;
    for (const tapetest::Note& e : oldTime.events)
        if (e.tick == 60) at60.push_back(e);
    EXPECT_EQ(at60, (std::vector<tapetest::Note>{{60, false, 0x91, n, 0},
                                                 {60, false, 0x91, g[1], 0},
                                                 {60, false, 0x91, g[2], 0},
                                                 {60, false, 0x91, g[3], 0},
                                                 {60, true, 0x91, n, 127}}));
}

TEST(BanjoOldTime, SingleNoteBrushAndFifthString) {
    // The brush and the fifth string alone.
    const Played p120 = banjo(&R::easyOldTime, 120);
    EXPECT_EQ(p120.strikes, (std::vector<Strike>{{0, 60, 0, 80},
                                                 {2, 60, 1, 80},
                                                 {4, 60, 2, 80},
                                                 {6, 60, 3, 80},
                                                 {60, 120, 4, 127}}));
    // The four brushed strings are released together, in string order.
    std::vector<int> releasedAt60;
    for (const tapetest::Note& e : p120.events)
        if (!e.on && e.tick == 60) releasedAt60.push_back(e.note);
    const std::vector<uint8_t> g = voicing(tuned(BANJO5G), "G");
    EXPECT_EQ(releasedAt60, (std::vector<int>{g[0], g[1], g[2], g[3]}));

    // A single note for a quarter before each brush: s2, and s1 in the second
    // half of a whole note; the dotted half has no second single note.
    const Played p480 = banjo(&R::easyOldTime, 480);
    EXPECT_EQ(stringsOf(p480.strikes), "201234101234");
    EXPECT_EQ(p480.strikes[0], (Strike{0, 120, 2, 64}));
    EXPECT_EQ(p480.strikes[6], (Strike{240, 360, 1, 64}));
    const Played p360 = banjo(&R::easyOldTime, 360);
    EXPECT_EQ(stringsOf(p360.strikes), "20123401234");
    // Every brush after the first figure is the 120-tick chord moved in time.
    for (const Played* p : {&p480, &p360}) {
        std::vector<Strike> second = strikesWithin(*p, p->advanced - 120, p->advanced);
        for (Strike& s : second) {
            s.on -= p->advanced - 120;
            s.off -= p->advanced - 120;
        }
        EXPECT_EQ(second, p120.strikes);
    }
}

// Old Time 4 is Old Time at half its length: one string per tick in the
// brush, and four figures to the whole note with single notes s2, s1, s2, s1.
TEST(BanjoOldTime, OldTime4IsOldTimeAtHalfItsLength) {
    auto halved = [](std::vector<tapetest::Note> events, int shift) {
        for (tapetest::Note& e : events) e.tick = e.tick / 2 + shift;
        return events;
    };
    EXPECT_EQ(banjo(&R::easyOldTime4, 60).events, halved(banjo(&R::easyOldTime, 120).events, 0));
    std::vector<tapetest::Note> twice = halved(banjo(&R::easyOldTime, 480).events, 0);
    const std::vector<tapetest::Note> again = halved(banjo(&R::easyOldTime, 480).events, 240);
    twice.insert(twice.end(), again.begin(), again.end());
    const Played p480 = banjo(&R::easyOldTime4, 480);
    EXPECT_EQ(p480.events, twice) << p480.listing;
    std::string singles;
    for (const Strike& s : p480.strikes)
        if (s.velocity == 64) singles += static_cast<char>('0' + s.string);
    EXPECT_EQ(singles, "2121");
}

TEST(BanjoChops, JigOnEveryQuarterSlowBackOnItsOwnTicks) {
    struct Chops {
        Pattern play;
        int steps;
        std::vector<int> at;
    };
    const Chops chops[] = {
        {&R::easyBanjoJig, 480, {0, 120, 240, 360}}, {&R::easyBanjoJig, 360, {0, 120, 240}},
        {&R::easyBanjoJig, 60, {0}},                 {&R::easySlowBack, 480, {0, 180, 360}},
        {&R::easySlowBack, 360, {0, 180, 240}},      {&R::easySlowBack, 240, {0, 180}},
        {&R::easySlowBack, 120, {0}},
    };
    for (const Chops& c : chops) {
        SCOPED_TRACE(testing::Message() << c.steps);
        const Played p = banjo(c.play, c.steps);
        std::vector<Strike> expected;
        for (int t : c.at)
            for (int s = 0; s < 4; ++s) expected.push_back({t, t + 30, s, 80});
        EXPECT_EQ(p.strikes, expected) << p.listing;
    }
    // Slow Back's short chords are Jig's.
    for (int steps : {60, 120})
        EXPECT_EQ(banjo(&R::easySlowBack, steps).events, banjo(&R::easyBanjoJig, steps).events);
}

TEST(BanjoChops, ASilentChordStillMovesTheNextChordOn) {
    const std::vector<uint8_t> c = voicing(tuned(BANJO5G), "C");
    trevantRole r = tuned(BANJO5G);
    tapetest::Recorder rec(r);
    char g[] = "G", cName[] = "C";
    r.easyBanjoJig(g, 240);
    r.easyBanjoJig(cName, 100); // not a case: silent, but the time passes
    r.easyBanjoJig(cName, 60);
    ASSERT_EQ(rec.notes().size(), 24u) << rec.listing();
    EXPECT_EQ(rec.notes()[16], (tapetest::Note{340, true, 0x91, c[0], 80}));
    EXPECT_EQ(rec.notes()[20].tick, 370);
    EXPECT_EQ(rec.now(), 400);
}
