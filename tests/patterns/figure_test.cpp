// figure_test.cpp -- the figure player, the derivations and the two patterns
// every part shares.

#include <gtest/gtest.h>

#include "patterns/figure.h"
#include "support/tape.h"

namespace {

using namespace fig;
using tapetest::Note;
using tapetest::Recorder;

constexpr Figure kRoll = {
    {0, On, {S2}, 64},
    {60, Off, {S2}, 0},
    {60, On, {S1}, 64},
    {90, On, {S0, S2}, 80},
    {120, Off, {S2}, 0},
    {120, On, {S2}, 70},
    {200, Off, {S0, S1, S2}, 0},
    {240, End},
};
static_assert(wellFormed(kRoll, 240));

TEST(CutAt, ReleasesWhatSoundsInTheOrderStruck) {
    constexpr Figure cut = cutAt(kRoll, 150);
    static_assert(wellFormed(cut, 150));
    ASSERT_EQ(cut.size(), 8u);
    // S2 was released and struck again at 120: it is now the latest struck.
    const Row& off = cut[6];
    EXPECT_EQ(off.at, 150);
    EXPECT_EQ(off.event, Off);
    ASSERT_EQ(off.what.count, 3);
    EXPECT_EQ(off.what.list[0], S1);
    EXPECT_EQ(off.what.list[1], S0);
    EXPECT_EQ(off.what.list[2], S2);
    EXPECT_EQ(cut[7].event, End);
}

TEST(CutAt, RowsAtTheCutAreDropped) {
    constexpr Figure cut = cutAt(kRoll, 60);
    // The note off and the new note at 60 belong to the longer case only.
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[1].at, 60);
    EXPECT_EQ(cut[1].what.count, 1);
    EXPECT_EQ(cut[1].what.list[0], S2);
    EXPECT_EQ(cutAt(kRoll, 240).size(), kRoll.size()); // nothing sounds at the end
}

TEST(RepeatCell, EarlierCellsComeFirstAtOneTick) {
    constexpr Figure cell = {{0, On, {S2}, 100}, {120, Off, {S2}, 0}};
    constexpr Figure f = repeatCell(cell, std::array<int16_t, 3>{0, 120, 240}, 360);
    static_assert(wellFormed(f, 360));
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1].at, 120);
    EXPECT_EQ(f[1].event, Off);
    EXPECT_EQ(f[2].at, 120);
    EXPECT_EQ(f[2].event, On);
}

TEST(WellFormed, CatchesBrokenTables) {
    static_assert(!wellFormed(Figure{{0, On, {S0}, 64}, {60, End}}, 60));                     // left sounding
    static_assert(!wellFormed(Figure{{30, On, {S0}, 64}, {10, Off, {S0}, 0}, {60, End}}, 60)); // out of order
    static_assert(!wellFormed(Figure{{0, On, {S0}, 64}, {60, Off, {S0}, 0}, {60, End}}, 120)); // wrong length
    static_assert(!wellFormed(Figure{{0, On, {S0}, 64}, {90, Off, {S0}, 0}, {60, End}}, 60));  // past the end
    static_assert(wellFormed(Figure{{0, End}}, 0));
}

// At namespace scope, as the styles' figures are: the sanitizers make a
// function-local static's address no constant expression.
constexpr Figure quarter = {{0, On, {S0}, 64}, {60, Off, {S0}, 0}, {120, End}};
constexpr Figure restruck = {{0, On, {S0}, 64}, {30, On, {S0}, 64}, {60, Off, {S0}, 0}, {120, End}};
constexpr Figure shortQuarter = {{0, On, {S0}, 112}, {20, Off, {S0}, 0}, {120, End}};
constexpr Style kShortQuarter = {MANDLIN, {nullptr, &shortQuarter, nullptr, nullptr, nullptr}};

TEST(WellFormed, ChecksAWholeStyle) {
    static_assert(wellFormed(Style{MANDLIN, {nullptr, &quarter, nullptr, nullptr, nullptr}})); // silent cases
    static_assert(!wellFormed(Style{MANDLIN, {&quarter, nullptr, nullptr, nullptr, nullptr}})); // wrong slot
    static_assert(wellFormed(restruck, 120));
    static_assert(!wellFormed(Style{MANDLIN, {nullptr, &restruck, nullptr, nullptr, nullptr}})); // struck while sounding
}

class Player : public ::testing::Test {
protected:
    trevantRole role{};
    Recorder rec{role};
};

TEST_F(Player, PlaysRowsAtTheirTicksWithTheRolesChannel) {
    role.tuning(GUITAR6);
    char g[] = "G";
    role.setChord(g);
    role.makeUpChord(); // 67 59 55 50 47 43, bass strings 5 and 4
    constexpr Figure f = {{0, On, {B1, S0}, 90}, {45, Off, {B1}, 0}, {45, On, {B2}, 30},
                          {100, Off, {S0, B2}, 0}, {120, End}};
    static_assert(wellFormed(f, 120));
    playRows(role, f.begin(), f.end());
    EXPECT_EQ(rec.notes(), (std::vector<Note>{{0, true, 0x92, 43, 90},
                                              {0, true, 0x92, 67, 90},
                                              {45, false, 0x92, 43, 0},
                                              {45, true, 0x92, 47, 30},
                                              {100, false, 0x92, 67, 0},
                                              {100, false, 0x92, 47, 0}}));
    EXPECT_EQ(rec.now(), 120);
}

TEST_F(Player, StyleIsSilentOffItsCasesAndKinds) {
    role.tuning(MANDLIN);
    const StyleInUse style = laidOut<kShortQuarter>();
    char d[] = "D";
    for (int steps : {0, 60, 100, 240}) {
        rec.clear();
        EXPECT_EQ(playStyle(role, d, steps, style), 0);
        EXPECT_TRUE(rec.notes().empty()) << steps;
        EXPECT_EQ(rec.now(), steps);
    }
    rec.clear();
    playStyle(role, d, 120, style);
    EXPECT_EQ(rec.notes().size(), 2u);
    trevantRole fiddle{};
    fiddle.tuning(FIDDLE);
    fiddle.out = &rec;
    rec.clear();
    playStyle(fiddle, d, 120, style);
    EXPECT_TRUE(rec.notes().empty());
    EXPECT_EQ(rec.now(), 120);
}

TEST_F(Player, RestOnlyLetsTimePass) {
    role.tuning(BANJO5G);
    char c[] = "C";
    role.setChord(c);
    role.makeUpChord();
    const uint8_t before = role.mString[0].PlayNote;
    char g[] = "G";
    EXPECT_EQ(role.easyRest(g, 480), 0);
    EXPECT_TRUE(rec.notes().empty());
    EXPECT_EQ(rec.now(), 480);
    EXPECT_EQ(role.mString[0].PlayNote, before); // the chord is not voiced
}

TEST_F(Player, BrushStrikesEveryStringForAnyLength) {
    const struct {
        instrument kind;
        int strings;
        uint8_t status;
    } kinds[] = {{GUITAR6, 6, 0x92}, {BANJO5G, 5, 0x91}, {MANDLIN, 4, 0x93}};
    for (const auto& k : kinds)
        for (int steps : {100, 0, 480}) {
            SCOPED_TRACE(testing::Message() << k.kind << " " << steps);
            trevantRole r{};
            r.tuning(k.kind);
            r.out = &rec;
            rec.clear();
            char name[] = "C";
            EXPECT_EQ(r.easyBrush(name, steps), 0);
            ASSERT_EQ(rec.notes().size(), 2u * k.strings);
            for (int i = 0; i < k.strings; ++i) {
                const Note& on = rec.notes()[i];
                const Note& off = rec.notes()[k.strings + i];
                EXPECT_EQ(on.tick, 0);
                EXPECT_TRUE(on.on);
                EXPECT_EQ(on.velocity, 64);
                EXPECT_EQ(on.status, k.status);
                EXPECT_EQ(on.note, r.mString[i].PlayNote);
                EXPECT_EQ(off.tick, steps);
                EXPECT_FALSE(off.on);
                EXPECT_EQ(off.note, on.note);
            }
            EXPECT_EQ(rec.now(), steps);
        }
}

} // namespace
