// banjo_styles.cpp -- the banjo's picking styles: back-up, two rolls, two
// old-time figures and two chop rhythms, on the five-string banjo only, each
// with its figure of compound time.

#include "patterns/figure.h"

using namespace fig;

namespace {

// The same figure at half its length: every tick halved.
constexpr Figure halved(const Figure& f) {
    Figure out;
    for (Row r : f) {
        r.at = static_cast<int16_t>(r.at / 2);
        out.push(r);
    }
    return out;
}

// The three highest strings pinched and held a quarter note: Back Up's and
// both rolls' short chord.
constexpr Figure kPinch120 = {   // at, event, strings, velocity
    {  0, On,  {S0, S1, S2}, 64},
    {120, Off, {S0, S1, S2},  0},
    {120, End},
};
constexpr Figure kPinch60 = cutAt(kPinch120, 60);

// ---- Back Up: a bass note on the fourth string, the higher strings answer.

constexpr Figure kBackUp240 = {
    {  0, On,  {S3},          64},
    {120, Off, {S3},           0},
    {120, On,  {S0, S1, S2},  80},
    {240, Off, {S0, S1, S2},   0},
    {240, End},
};

constexpr Figure kBackUp360 = {
    {  0, On,  {S3},          64},
    {120, Off, {S3},           0},
    {120, On,  {S0, S1, S2},  48},
    {240, Off, {S0, S1, S2},   0},
    {240, On,  {S0, S1, S2},  48},
    {360, Off, {S0, S1, S2},   0},
    {360, End},
};

constexpr Figure kBackUp480 = {
    {  0, On,  {S3},      64},
    {120, Off, {S3},       0},
    {120, On,  {S0, S2},  80},
    {240, Off, {S0, S2},   0},
    {240, On,  {S3},      52},
    {300, Off, {S3},       0},
    {300, On,  {S1},      64},
    {360, Off, {S1},       0},
    {360, On,  {S2},      80},
    {480, Off, {S2},       0},
    {480, End},
};

constexpr Style kBackUp = {BANJO5G, {&kPinch60, &kPinch120, &kBackUp240, &kBackUp360, &kBackUp480}};
static_assert(wellFormed(kBackUp));

// ---- Trv Role: single notes, each released where the next is struck.

constexpr Figure kRole480 = {
    {  0, On,  {S2}, 64},
    {120, Off, {S2},  0},
    {120, On,  {S1}, 64},
    {180, Off, {S1},  0},
    {180, On,  {S0}, 64},
    {240, Off, {S0},  0},
    {240, On,  {S4}, 64},
    {300, Off, {S4},  0},
    {300, On,  {S1}, 64},
    {360, Off, {S1},  0},
    {360, On,  {S0}, 64},
    {420, Off, {S0},  0},
    {420, On,  {S4}, 64},
    {480, Off, {S4},  0},
    {480, End},
};
constexpr Figure kRole240 = cutAt(kRole480, 240);
constexpr Figure kRole360 = cutAt(kRole480, 360);

constexpr Style kRole = {BANJO5G, {&kPinch60, &kPinch120, &kRole240, &kRole360, &kRole480}};
static_assert(wellFormed(kRole));

// ---- Trv Role 4: the roll in 30-tick notes.

constexpr Figure kRole4_120 = {
    {  0, On,  {S4}, 64},
    { 30, Off, {S4},  0},
    { 30, On,  {S1}, 64},
    { 60, Off, {S1},  0},
    { 60, On,  {S0}, 64},
    { 90, Off, {S0},  0},
    { 90, On,  {S4}, 64},
    {120, Off, {S4},  0},
    {120, End},
};

constexpr Figure kRole4_360 = {
    {  0, On,  {S2}, 64},
    { 60, Off, {S2},  0},
    { 60, On,  {S1}, 64},
    { 90, Off, {S1},  0},
    { 90, On,  {S0}, 64},
    {120, Off, {S0},  0},
    {120, On,  {S4}, 64},
    {150, Off, {S4},  0},
    {150, On,  {S1}, 64},
    {180, Off, {S1},  0},
    {180, On,  {S0}, 64},
    {210, Off, {S0},  0},
    {210, On,  {S4}, 64},
    {240, Off, {S4},  0},
    {240, On,  {S4}, 64},
    {270, Off, {S4},  0},
    {270, On,  {S1}, 64},
    {300, Off, {S1},  0},
    {300, On,  {S0}, 64},
    {330, Off, {S0},  0},
    {330, On,  {S4}, 64},
    {360, Off, {S4},  0},
    {360, End},
};

constexpr Figure kRole4_480 = {
    {  0, On,  {S2}, 64},
    { 60, Off, {S2},  0},
    { 60, On,  {S1}, 64},
    { 90, Off, {S1},  0},
    { 90, On,  {S0}, 64},
    {120, Off, {S0},  0},
    {120, On,  {S4}, 64},
    {150, Off, {S4},  0},
    {150, On,  {S1}, 64},
    {180, Off, {S1},  0},
    {180, On,  {S0}, 64},
    {210, Off, {S0},  0},
    {210, On,  {S4}, 64},
    {240, Off, {S4},  0},
    {240, On,  {S1}, 64},
    {270, Off, {S1},  0},
    {270, On,  {S0}, 64},
    {300, Off, {S0},  0},
    {300, On,  {S4}, 64},
    {330, Off, {S4},  0},
    {330, On,  {S1}, 64},
    {360, Off, {S1},  0},
    {360, On,  {S0}, 64},
    {390, Off, {S0},  0},
    {390, On,  {S4}, 64},
    {420, Off, {S4},  0},
    {420, On,  {S2}, 64},
    {450, Off, {S2},  0},
    {450, On,  {S1}, 64},
    {480, Off, {S1},  0},
    {480, End},
};
constexpr Figure kRole4_240 = cutAt(kRole4_480, 240);

constexpr Style kRole4 = {BANJO5G, {&kPinch60, &kRole4_120, &kRole4_240, &kRole4_360, &kRole4_480}};
static_assert(wellFormed(kRole4));

// ---- Old Time: a single note, a brush down the four long strings, and a
// closing note on the short fifth string. The 120-tick chord is the brush and
// the fifth string alone; longer chords put a single note before it.

constexpr Figure kOldTime120 = {
    {  0, On,  {S0},             80},
    {  2, On,  {S1},             80},
    {  4, On,  {S2},             80},
    {  6, On,  {S3},             80},
    { 60, Off, {S0, S1, S2, S3},  0},
    { 60, On,  {S4},            127},
    {120, Off, {S4},              0},
    {120, End},
};

constexpr Figure kOldTimeSingleS2 = {
    {  0, On,  {S2}, 64},
    {120, Off, {S2},  0},
};
constexpr Figure kOldTimeSingleS1 = {
    {  0, On,  {S1}, 64},
    {120, Off, {S1},  0},
};

// The 240-tick figure: single note on the beat, brush and fifth string after.
constexpr Figure kOldTimeOnS2 = placed({{&kOldTimeSingleS2, 0}, {&kOldTime120, 120}}, 240);
constexpr Figure kOldTimeOnS1 = placed({{&kOldTimeSingleS1, 0}, {&kOldTime120, 120}}, 240);

constexpr Figure kOldTime60 = cutAt(kOldTime120, 60);
constexpr Figure kOldTime360 = placed({{&kOldTimeOnS2, 0}, {&kOldTime120, 240}}, 360);
constexpr Figure kOldTime480 = placed({{&kOldTimeOnS2, 0}, {&kOldTimeOnS1, 240}}, 480);
constexpr Figure kOldTime240 = cutAt(kOldTime480, 240);

constexpr Style kOldTime = {BANJO5G, {&kOldTime60, &kOldTime120, &kOldTime240, &kOldTime360, &kOldTime480}};
static_assert(wellFormed(kOldTime));

// ---- Old Time 4: Old Time's figure at half its length, the single note
// alternating s2, s1 from figure to figure.

constexpr Figure kOldTime4_60 = halved(kOldTime120);
constexpr Figure kOldTime4OnS2 = halved(kOldTimeOnS2);
constexpr Figure kOldTime4OnS1 = halved(kOldTimeOnS1);
constexpr Figure kOldTime4_480 =
    placed({{&kOldTime4OnS2, 0}, {&kOldTime4OnS1, 120}, {&kOldTime4OnS2, 240}, {&kOldTime4OnS1, 360}}, 480);
constexpr Figure kOldTime4_120 = cutAt(kOldTime4_480, 120);
constexpr Figure kOldTime4_240 = cutAt(kOldTime4_480, 240);
constexpr Figure kOldTime4_360 = cutAt(kOldTime4_480, 360);

constexpr Style kOldTime4 = {BANJO5G,
                             {&kOldTime4_60, &kOldTime4_120, &kOldTime4_240, &kOldTime4_360, &kOldTime4_480}};
static_assert(wellFormed(kOldTime4));

// ---- Jig and Slow Back: a short chop of the four long strings.

constexpr Figure kChop = {
    { 0, On,  {S0, S1, S2, S3}, 80},
    {30, Off, {S0, S1, S2, S3},  0},
};

constexpr Figure kJig480 = repeatCell(kChop, std::array<int16_t, 4>{0, 120, 240, 360}, 480);
constexpr Figure kJig60 = cutAt(kJig480, 60);
constexpr Figure kJig120 = cutAt(kJig480, 120);
constexpr Figure kJig240 = cutAt(kJig480, 240);
constexpr Figure kJig360 = cutAt(kJig480, 360);

constexpr Style kBanjoJig = {BANJO5G, {&kJig60, &kJig120, &kJig240, &kJig360, &kJig480}};
static_assert(wellFormed(kBanjoJig));

constexpr Figure kSlowBack480 = repeatCell(kChop, std::array<int16_t, 3>{0, 180, 360}, 480);
constexpr Figure kSlowBack360 = repeatCell(kChop, std::array<int16_t, 3>{0, 180, 240}, 360);
constexpr Figure kSlowBack60 = cutAt(kSlowBack480, 60);
constexpr Figure kSlowBack120 = cutAt(kSlowBack480, 120);
constexpr Figure kSlowBack240 = cutAt(kSlowBack480, 240);

constexpr Style kSlowBack = {BANJO5G,
                             {&kSlowBack60, &kSlowBack120, &kSlowBack240, &kSlowBack360, &kSlowBack480}};
static_assert(wellFormed(kSlowBack));

// ---------------------------------------------------------------- compound time
// In 6/8, 9/8 and 12/8 each style plays a cell of three eighths on every
// dotted-quarter beat: Trv Role and Trv Role 4 the jig roll, Back Up a bass
// note and two pinches, Old Time and Old Time 4 the bum-ditty in triplets,
// Slow Back a chop on each beat, and Jig its chops on the first and third
// eighths, the jig's long-short lilt.

// ---- The jig roll: a forward roll in triplets, the thumb on the beat on the
// third string, then on the fifth.
constexpr Figure kJigRollThird = {   // at, event, strings, velocity
    {  0, On,  {S2}, 80},
    { 60, Off, {S2},  0},
    { 60, On,  {S1}, 64},
    {120, Off, {S1},  0},
    {120, On,  {S0}, 64},
    {180, Off, {S0},  0},
};
constexpr Figure kJigRollFifth = {
    {  0, On,  {S4}, 80},
    { 60, Off, {S4},  0},
    { 60, On,  {S1}, 64},
    {120, Off, {S1},  0},
    {120, On,  {S0}, 64},
    {180, Off, {S0},  0},
};
constexpr CompoundCases kJigRollCases = cycled({&kJigRollThird, &kJigRollFifth});
constexpr Style kJigRoll = compoundStyle(BANJO5G, kJigRollCases);
static_assert(wellFormed(kJigRoll) && onEighths(kJigRoll));

// ---- Back Up: the fourth string on the beat, the high strings pinched on
// the other two eighths.
constexpr Figure kBackUpBeat = {
    {  0, On,  {S3},         64},
    { 60, Off, {S3},          0},
    { 60, On,  {S0, S1, S2}, 48},
    {120, Off, {S0, S1, S2},  0},
    {120, On,  {S0, S1, S2}, 48},
    {180, Off, {S0, S1, S2},  0},
};
constexpr CompoundCases kBackUpCompoundCases = cycled({&kBackUpBeat});
constexpr Style kBackUpCompound = compoundStyle(BANJO5G, kBackUpCompoundCases);
static_assert(wellFormed(kBackUpCompound) && onEighths(kBackUpCompound));

// ---- Old Time: the note, the brush and the fifth string an eighth each,
// the note on the third string, then on the second.
constexpr Figure kBrushAndFifth = {
    {  0, On,  {S0},             80},
    {  2, On,  {S1},             80},
    {  4, On,  {S2},             80},
    {  6, On,  {S3},             80},
    { 60, Off, {S0, S1, S2, S3},  0},
    { 60, On,  {S4},           127},
    {120, Off, {S4},             0},
};
constexpr Figure kBumDittyS2 = {
    {  0, On,  {S2}, 64},
    { 60, Off, {S2},  0},
};
constexpr Figure kBumDittyS1 = {
    {  0, On,  {S1}, 64},
    { 60, Off, {S1},  0},
};
constexpr Figure kOldTimeBeatS2 = placed({{&kBumDittyS2, 0}, {&kBrushAndFifth, 60}}, 180);
constexpr Figure kOldTimeBeatS1 = placed({{&kBumDittyS1, 0}, {&kBrushAndFifth, 60}}, 180);
constexpr CompoundCases kOldTimeCompoundCases = cycled({&kOldTimeBeatS2, &kOldTimeBeatS1});
constexpr Style kOldTimeCompound = compoundStyle(BANJO5G, kOldTimeCompoundCases);
static_assert(wellFormed(kOldTimeCompound) && onEighths(kOldTimeCompound));

// ---- Slow Back: a chop on each beat; Jig: chops on the first and third
// eighths.
constexpr CompoundCases kSlowBackCompoundCases = cycled({&kChop});
constexpr Style kSlowBackCompound = compoundStyle(BANJO5G, kSlowBackCompoundCases);
static_assert(wellFormed(kSlowBackCompound) && onEighths(kSlowBackCompound));

constexpr Figure kJigLilt = repeatCell(kChop, std::array<int16_t, 2>{0, 120}, 180);
constexpr CompoundCases kJigCompoundCases = cycled({&kJigLilt});
constexpr Style kBanjoJigCompound = compoundStyle(BANJO5G, kJigCompoundCases);
static_assert(wellFormed(kBanjoJigCompound) && onEighths(kBanjoJigCompound));

} // namespace

int16_t trevantRole::easyBackUp(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kBackUp>(), laidOut<kBackUpCompound>());
}
int16_t trevantRole::easyRole(char* chordName, int steps) {
    return playStyle(*this, chordName, steps, laidOut<kRole>(), laidOut<kJigRoll>());
}
int16_t trevantRole::easyRole4(char* chordName, int steps) {
    return playStyle(*this, chordName, steps, laidOut<kRole4>(), laidOut<kJigRoll>());
}
int16_t trevantRole::easyOldTime(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kOldTime>(), laidOut<kOldTimeCompound>());
}
int16_t trevantRole::easyOldTime4(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kOldTime4>(), laidOut<kOldTimeCompound>());
}
int16_t trevantRole::easySlowBack(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kSlowBack>(), laidOut<kSlowBackCompound>());
}
int16_t trevantRole::easyBanjoJig(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kBanjoJig>(), laidOut<kBanjoJigCompound>());
}
