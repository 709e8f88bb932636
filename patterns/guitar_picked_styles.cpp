// guitar_picked_styles.cpp -- the guitar's alternating-bass, three-finger, arpeggio,
// triplet, stroke and bossa nova styles.
//
// Each style is its figures as timeline rows (at, event, strings, velocity).
// A case that is a longer case cut short is made by cutAt; a figure that
// repeats a cell, or is a run of strokes, is laid out from the cell or the
// strokes by the builders of figure.h.

#include "patterns/figure.h"
#include "patterns/guitar_compound_styles.h"

using namespace fig;

namespace {

// ---------------------------------------------------------------- Carter
constexpr Figure kCarter120 = {   // at, event, strings, velocity
    {  0, On,  {S2, S1, S0}, 64},
    {120, Off, {S2, S1, S0},  0},
    {120, End},
};
// The cut falls inside the held stroke, whose release row stands at 120. Carter's player version,
// Carter 4 and Carter itself share this case, so a change to the stroke in kCarter120 reaches all
// three.
constexpr Figure kCarter60 = cutAt(kCarter120, 60);

// The fifth string is the bass here, whatever the chord form says.
constexpr Figure kCarter360 = {
    {  0, On,  {S4},         64},
    {120, Off, {S4},          0},
    {120, On,  {S2, S1, S0}, 64},
    {240, Off, {S2, S1, S0},  0},
    {240, On,  {S2, S1, S0}, 64},
    {360, Off, {S2, S1, S0},  0},
    {360, End},
};
// Tick 240 holds both the release of the first treble stroke and the attack of the second; the
// shorter case ends with that release.
constexpr Figure kCarter240 = cutAt(kCarter360, 240);

// Here the bass comes from the chord form, B1 and then B2, so this case serves both readings of
// the style unchanged.
constexpr Figure kCarter480 = {
    {  0, On,  {B1},         64},
    {120, Off, {B1},          0},
    {120, On,  {S2, S1, S0}, 64},
    {240, Off, {S2, S1, S0},  0},
    {240, On,  {B2},         64},
    {360, Off, {B2},          0},
    {360, On,  {S2, S1, S0}, 64},
    {480, Off, {S2, S1, S0},  0},
    {480, End},
};

// The list gives no lengths; each figure carries its own in its End row. The cases run from
// shortest to longest: 60, 120, 240, 360, 480 ticks.
constexpr Style kCarter = {GUITAR6, {&kCarter60, &kCarter120, &kCarter240, &kCarter360, &kCarter480}};
// Checked at compile time: a table edit that breaks wellFormed stops the build instead of reaching
// playback.
static_assert(wellFormed(kCarter));

// With the player's shapes a short bar starts on the chord's root too.
constexpr Figure kCarterRoot360 = {
    {  0, On,  {B1},         64},
    {120, Off, {B1},          0},
    {120, On,  {S2, S1, S0}, 64},
    {240, Off, {S2, S1, S0},  0},
    {240, On,  {S2, S1, S0}, 64},
    {360, Off, {S2, S1, S0},  0},
    {360, End},
};
constexpr Figure kCarterRoot240 = cutAt(kCarterRoot360, 240);
// Only the 240 and 360 cases differ from kCarter. The 60 and 120 cases strike no bass string, and
// the 480 case already starts on B1.
constexpr Style kCarterPlayer = {GUITAR6, {&kCarter60, &kCarter120, &kCarterRoot240, &kCarterRoot360, &kCarter480}};
static_assert(wellFormed(kCarterPlayer));

// ---------------------------------------------------------------- Carter 4
// Bass, stroke, alternate bass, stroke: an eighth note each.
constexpr Figure kCarter4Cell = {
    {  0, On,  {B1},         64},
    { 60, Off, {B1},          0},
    { 60, On,  {S2, S1, S0}, 64},
    {120, Off, {S2, S1, S0},  0},
    {120, On,  {B2},         64},
    {180, Off, {B2},          0},
    {180, On,  {S2, S1, S0}, 64},
    {240, Off, {S2, S1, S0},  0},
};
// The cell has no End row, so the length 480 is passed in. The second copy adds 240 to each tick:
// its alternate bass moves from 120 to 360, and its last release from 240 to 480.
constexpr Figure kCarter4_480 = repeatCell(kCarter4Cell, std::array<int16_t, 2>{0, 240}, 480);
// The cut comes halfway through the second copy: B1 sounds at 240 and the stroke at 300, but the
// B2 due at 360 is left out.
constexpr Figure kCarter4_360 = cutAt(kCarter4_480, 360);
constexpr Figure kCarter4_240 = cutAt(kCarter4_480, 240);
// Half a cell: B1 from 0 to 60, the stroke from 60 to 120. The alternate bass would start on the
// cut itself.
constexpr Figure kCarter4_120 = cutAt(kCarter4_480, 120);

constexpr Style kCarter4 = {GUITAR6, {&kCarter60, &kCarter4_120, &kCarter4_240, &kCarter4_360, &kCarter4_480}};
static_assert(wellFormed(kCarter4));

// ---------------------------------------------------------------- 3 Finger
constexpr Figure kThreeFinger120 = {
    {  0, On,  {B1, S2, S1}, 64},
    {120, Off, {B1, S2, S1},  0},
    {120, End},
};
constexpr Figure kThreeFinger60 = cutAt(kThreeFinger120, 60);

// One string sounds at a time: each note is released on the tick where the next is struck. The
// bass lasts 120 ticks and the six notes after it 60 each, 120 + 6 * 60 = 480.
constexpr Figure kThreeFinger480 = {
    {  0, On,  {B1}, 64},
    {120, Off, {B1},  0},
    {120, On,  {S2}, 64},
    {180, Off, {S2},  0},
    {180, On,  {S1}, 64},
    {240, Off, {S1},  0},
    {240, On,  {S3}, 64},
    {300, Off, {S3},  0},
    {300, On,  {S0}, 64},
    {360, Off, {S0},  0},
    {360, On,  {S2}, 64},
    {420, Off, {S2},  0},
    {420, On,  {S1}, 64},
    {480, Off, {S1},  0},
    {480, End},
};
// Ends with S0, struck at 300 and released at 360.
constexpr Figure kThreeFinger360 = cutAt(kThreeFinger480, 360);
constexpr Figure kThreeFinger240 = cutAt(kThreeFinger480, 240);

constexpr Style kThreeFinger = {
    GUITAR6, {&kThreeFinger60, &kThreeFinger120, &kThreeFinger240, &kThreeFinger360, &kThreeFinger480}};
static_assert(wellFormed(kThreeFinger));

// ---------------------------------------------------------------- 3 Finger 4
constexpr Figure kThreeFinger4_120 = {
    {  0, On,  {B1}, 64},
    { 30, Off, {B1},  0},
    { 30, On,  {S0}, 64},
    { 60, Off, {S0},  0},
    { 60, On,  {S2}, 64},
    { 90, Off, {S2},  0},
    { 90, On,  {S1}, 64},
    {120, Off, {S1},  0},
    {120, End},
};

// The bass for an eighth note, then s2 and s1 ...
constexpr Figure kThreeFinger4Bass = {
    {  0, On,  {B1}, 64},
    { 60, Off, {B1},  0},
    { 60, On,  {S2}, 64},
    { 90, Off, {S2},  0},
    { 90, On,  {S1}, 64},
    {120, Off, {S1},  0},
};
// ... and the treble run that follows it, or follows another run.
constexpr Figure kThreeFinger4Run = {
    {  0, On,  {S3}, 64},
    { 30, Off, {S3},  0},
    { 30, On,  {S0}, 64},
    { 60, Off, {S0},  0},
    { 60, On,  {S2}, 64},
    { 90, Off, {S2},  0},
    { 90, On,  {S1}, 64},
    {120, Off, {S1},  0},
};
// Each piece is 120 ticks long, so starts 120 apart leave neither gap nor overlap. A row's tick is
// counted from its piece's start: S0 at 30 in the first run sounds at 150.
constexpr Figure kThreeFinger4_480 = placed(
    {{&kThreeFinger4Bass, 0}, {&kThreeFinger4Run, 120}, {&kThreeFinger4Bass, 240}, {&kThreeFinger4Run, 360}}, 480);
// Not a cut of the 480 case, which returns to the bass at 240; here a second run starts there with
// S3, so the bass is struck once.
constexpr Figure kThreeFinger4_360 =
    placed({{&kThreeFinger4Bass, 0}, {&kThreeFinger4Run, 120}, {&kThreeFinger4Run, 240}}, 360);
constexpr Figure kThreeFinger4_240 = cutAt(kThreeFinger4_480, 240);

constexpr Style kThreeFinger4 = {
    GUITAR6, {&kThreeFinger60, &kThreeFinger4_120, &kThreeFinger4_240, &kThreeFinger4_360, &kThreeFinger4_480}};
static_assert(wellFormed(kThreeFinger4));

// ---------------------------------------------------------------- Arpeggio
constexpr Figure kArpeggio120 = {
    {  0, On,  {S1, S0},     112},
    { 60, On,  {S2},         112},
    {120, Off, {S0, S1, S2},   0},
    {120, End},
};
// The attack of S2 at 60 falls on the cut and is dropped, leaving the pair S1, S0. The triplet
// style uses this case too, so changing the pair changes both.
constexpr Figure kArpeggio60 = cutAt(kArpeggio120, 60);

// S2 is struck again at 180 while still ringing, so its Off row stands before its On row at that
// tick; in the other order the release would follow the new attack. B1, S1 and S0 ring on to 240.
constexpr Figure kArpeggio240 = {
    {  0, On,  {B1},             112},
    { 60, On,  {S2},             112},
    {120, On,  {S1, S0},         112},
    {180, Off, {S2},               0},
    {180, On,  {S2},             112},
    {240, Off, {S0, S1, S2, B1},   0},
    {240, End},
};

// B1 is released at 240 and not struck again, so the last quarter has the treble alone: S1 and S0
// again at 240, S2 again at 300.
constexpr Figure kArpeggio360 = {
    {  0, On,  {B1},         112},
    { 60, On,  {S2},         112},
    {120, On,  {S1, S0},     112},
    {180, Off, {S2},           0},
    {180, On,  {S2},         112},
    {240, Off, {S1, S0, B1},   0},
    {240, On,  {S1, S0},     112},
    {300, Off, {S2},           0},
    {300, On,  {S2},         112},
    {360, Off, {S1, S0, S2},   0},
    {360, End},
};

// Two bass notes, at 0 and 240. S1 and S0 stop at 240 and return at 360, so between those ticks
// only B1 and S2 sound.
constexpr Figure kArpeggio480 = {
    {  0, On,  {B1},             112},
    { 60, On,  {S2},             112},
    {120, On,  {S1, S0},         112},
    {180, Off, {S2},               0},
    {180, On,  {S2},             112},
    {240, Off, {B1, S1, S0},       0},
    {240, On,  {B1},             112},
    {300, Off, {S2},               0},
    {300, On,  {S2},             112},
    {360, On,  {S1, S0},         112},
    {420, Off, {S2},               0},
    {420, On,  {S2},             112},
    {480, Off, {S0, S1, S2, B1},   0},
    {480, End},
};

constexpr Style kArpeggio = {GUITAR6, {&kArpeggio60, &kArpeggio120, &kArpeggio240, &kArpeggio360, &kArpeggio480}};
static_assert(wellFormed(kArpeggio));

// ---------------------------------------------------------------- Tripple
constexpr Figure kTriplet120 = {
    {  0, On,  {B1},         112},
    { 40, On,  {S2},         112},
    { 80, On,  {S1},         112},
    {120, Off, {S2, S1, B1},   0},
    {120, End},
};

// Attacks come every 40 ticks, three to a quarter. From 40 on each treble note rings for 80 ticks,
// under the next attack, except the last S2, which the end at 360 cuts to 40. The bass rings from
// 0 to 200 and does not return.
constexpr Figure kTriplet360 = {
    {  0, On,  {B1},     112},
    { 40, On,  {S2},     112},
    { 80, On,  {S1},     112},
    {120, Off, {S2},       0},
    {120, On,  {S0},     112},
    {160, Off, {S1},       0},
    {160, On,  {S1},     112},
    {200, Off, {B1, S0},   0},
    {200, On,  {S2},     112},
    {240, Off, {S1},       0},
    {240, On,  {S0},     112},
    {280, Off, {S2},       0},
    {280, On,  {S1},     112},
    {320, Off, {S0},       0},
    {320, On,  {S2},     112},
    {360, Off, {S1, S2},   0},
    {360, End},
};

// Matches the 360 case up to 240, where the bass returns instead of S0; the 360 case therefore
// needs its own table and cannot be cut from this one.
constexpr Figure kTriplet480 = {
    {  0, On,  {B1},     112},
    { 40, On,  {S2},     112},
    { 80, On,  {S1},     112},
    {120, Off, {S2},       0},
    {120, On,  {S0},     112},
    {160, Off, {S1},       0},
    {160, On,  {S1},     112},
    {200, Off, {S0, B1},   0},
    {200, On,  {S2},     112},
    {240, Off, {S1},       0},
    {240, On,  {B1},     112},
    {280, Off, {S2},       0},
    {280, On,  {S2},     112},
    {320, On,  {S1},     112},
    {360, Off, {S2},       0},
    {360, On,  {S0},     112},
    {400, Off, {S1},       0},
    {400, On,  {S1},     112},
    {440, Off, {S0, B1},   0},
    {440, On,  {S2},     112},
    {480, Off, {S1, S2},   0},
    {480, End},
};
// S2, struck at 200, is still ringing at the cut, as its release stands at 280 in the longer
// table. The bass due at 240 is left out.
constexpr Figure kTriplet240 = cutAt(kTriplet480, 240);

// Case 60 is the pair s1, s0 of the arpeggio.
constexpr Style kTriplet = {GUITAR6, {&kArpeggio60, &kTriplet120, &kTriplet240, &kTriplet360, &kTriplet480}};
static_assert(wellFormed(kTriplet));

// ---------------------------------------------------------------- Stroke
constexpr Strings kAllDown = {S5, S4, S3, S2, S1, S0};
constexpr Strings kBass = {S5, S4, S3};
// Strings are listed in the order struck. This one goes from S3 to S0, the same way as kAllDown;
// kTrebleDown starts at S0.
constexpr Strings kTrebleUp = {S3, S2, S1, S0};
constexpr Strings kTrebleDown = {S0, S1, S2, S3};
// Velocities pair with strings by position: S5 gets 32, S2 the peak of 80, S0 48. Reordering
// kAllDown means reordering these.
constexpr std::array<uint8_t, kVoices> kAllDownVelocities = {32, 48, 68, 80, 68, 48};
// Three values for the three strings of kBass; the remaining entries of the array are zero, so
// this must not be paired with a longer string list.
constexpr std::array<uint8_t, kVoices> kBassVelocities = {32, 64, 69};

constexpr Figure kStroke60 = strokes({
    // at, strings, offsets, velocities, released at
    {0, kAllDown, spaced(2), kAllDownVelocities, 60},
}, 60);

// Spacing 5 spreads the six attacks over 25 ticks, the last string starting at 25, against 10 in
// the 60 case.
constexpr Figure kStroke120 = strokes({
    {0, kAllDown, spaced(5), kAllDownVelocities, 120},
}, 120);

// The bass stops at 60, leaving a rest until 120. The stroke there reaches its fourth string at
// 120 + 3 * 4 = 132, well before its release at 160; widening the spacing must keep that margin.
constexpr Figure kStroke240 = strokes({
    {  0, kBass,       spaced(3), kBassVelocities,  60},
    {120, kTrebleUp,   spaced(4), all(53),         160},
    {180, kTrebleDown, spaced(2), all(53),         220},
}, 240);

constexpr Figure kStroke360 = strokes({
    {  0, kBass,       spaced(2), kBassVelocities,  60},
    {120, kTrebleUp,   spaced(5), all(53),         160},
    {180, kTrebleDown, spaced(2), all(53),         220},
    {240, kTrebleUp,   spaced(4), all(53),         280},
    {300, kTrebleDown, spaced(2), all(53),         340},
}, 360);

// The stroke at 120 is held until 240, exactly where the bass strikes again; the later strokes are
// released 40 ticks after they start.
constexpr Figure kStroke480 = strokes({
    {  0, kBass,        spaced(2), kBassVelocities,  60},
    {120, {S2, S1, S0}, spaced(5), all(64),         240},
    {240, kBass,        spaced(2), kBassVelocities, 280},
    {300, kTrebleDown,  spaced(4), all(48),         340},
    {360, kTrebleUp,    spaced(3), all(53),         400},
    {420, kTrebleDown,  spaced(4), all(53),         460},
}, 480);

constexpr Style kStroke = {GUITAR6, {&kStroke60, &kStroke120, &kStroke240, &kStroke360, &kStroke480}};
static_assert(wellFormed(kStroke));

// ---------------------------------------------------------------- Slow Stroke
// Treble strings first, then the bass strings from the sixth up.
constexpr Strings kSlow = {S0, S1, S2, S5, S4, S3};
constexpr std::array<uint8_t, kVoices> kSlowVelocities = {80, 80, 80, 32, 64, 69};
// Offsets pair with kSlow by position. The gaps widen towards the end, 2, 2, 2, 3, 4, so S3 comes
// last at 13.
constexpr std::array<int16_t, kVoices> kSlowWide = {0, 2, 4, 6, 9, 13};

constexpr Figure kSlowStroke360 = strokes({
    {  0, kSlow, kSlowWide, kSlowVelocities, 120},
    {180, kSlow, spaced(2), kSlowVelocities, 210},
    {240, kSlow, spaced(2), kSlowVelocities, 270},
    {300, kSlow, spaced(2), kSlowVelocities, 330},
}, 360);
// Keeps the strokes at 0 and 180; the one at 240 would start on the cut.
constexpr Figure kSlowStroke240 = cutAt(kSlowStroke360, 240);

// Strokes fall every 180 ticks, which leaves 120 for the last one: it is rolled evenly and held 60
// ticks instead of 120.
constexpr Figure kSlowStroke480 = strokes({
    {  0, kSlow, kSlowWide, kSlowVelocities, 120},
    {180, kSlow, kSlowWide, kSlowVelocities, 300},
    {360, kSlow, spaced(2), kSlowVelocities, 420},
}, 480);

// The 60 and 120 cases belong to Stroke, so edits to them alter this style as well.
constexpr Style kSlowStroke = {GUITAR6, {&kStroke60, &kStroke120, &kSlowStroke240, &kSlowStroke360, &kSlowStroke480}};
static_assert(wellFormed(kSlowStroke));

// ---------------------------------------------------------------- Bossa Nova
constexpr Figure kBossaNova60 = {
    {  0, On,  {B1},             112},
    {  2, On,  {S2},             112},
    {  4, On,  {S1},             112},
    {  6, On,  {S0},             112},
    { 40, Off, {B1, S2, S1, S0},   0},
    { 60, End},
};

// The same roll as the 60 case, held until 100 instead of 40; both leave 20 ticks of rest before
// the end.
constexpr Figure kBossaNova120 = {
    {  0, On,  {B1},             112},
    {  2, On,  {S2},             112},
    {  4, On,  {S1},             112},
    {  6, On,  {S0},             112},
    {100, Off, {B1, S2, S1, S0},   0},
    {120, End},
};

// The bass rings on under the stroke at 120 and is released with it at 160, then sounds alone from
// 180 to 220.
constexpr Figure kBossaNova240 = {
    {  0, On,  {B1},             112},
    {120, On,  {S2},             112},
    {122, On,  {S1},             112},
    {124, On,  {S0},             112},
    {160, Off, {S2, S1, S0, B1},   0},
    {180, On,  {B1},             112},
    {220, Off, {B1},               0},
    {240, End},
};

constexpr Figure kBossaNova360 = {
    {  0, On,  {B1},             112},
    {120, On,  {S2},             112},
    {122, On,  {S1},             112},
    {124, On,  {S0},             112},
    {160, Off, {B1, S2, S1, S0},   0},
    {180, On,  {B1},             112},
    {220, Off, {B1},               0},
    {240, On,  {B1},             112},
    {280, Off, {B1},               0},
    {300, On,  {S2},             112},
    {302, On,  {S1},             112},
    {304, On,  {S0},             112},
    {340, Off, {S2, S1, S0},       0},
    {360, End},
};

// The bass struck at 240 rings under the stroke at 300.
constexpr Figure kBossaNova480 = {
    {  0, On,  {B1},             112},
    {120, On,  {S2},             112},
    {122, On,  {S1},             112},
    {124, On,  {S0},             112},
    {160, Off, {S2, S1, S0, B1},   0},
    {180, On,  {S0},             112},
    {182, On,  {S1},             112},
    {184, On,  {S2},             112},
    {220, Off, {S2, S1, S0},       0},
    {240, On,  {B1},             112},
    {300, On,  {S2},             112},
    {303, On,  {S1},             112},
    {306, On,  {S0},             112},
    {400, Off, {S2, S1, S0, B1},   0},
    {420, On,  {B1},             112},
    {460, Off, {B1},               0},
    {480, End},
};

// No case is a cut of the 480 one: at 180 that table has a treble stroke from S0 to S2, where the
// 240 and 360 cases have the bass.
constexpr Style kBossaNova = {
    GUITAR6, {&kBossaNova60, &kBossaNova120, &kBossaNova240, &kBossaNova360, &kBossaNova480}};
static_assert(wellFormed(kBossaNova));

} // namespace

// The reading changes only the first layout; the boom-chuck-chuck takes its basses from B1 and B2
// under either reading.
int16_t trevantRole::easyCarter(char* chordName, int steps) {
    return playStyle(*this, chordName, steps,
                     reading == voicingReading::player ? laidOut<kCarterPlayer>() : laidOut<kCarter>(),
                     laidOut<guitarCompound::kBoomChuckChuck>());
}
int16_t trevantRole::easyCarter4(char* chordName, int steps) {
    return playStyle(*this, chordName, steps, laidOut<kCarter4>(), laidOut<guitarCompound::kBoomChuckChuck>());
}
int16_t trevantRole::easyStroke(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kStroke>(), laidOut<guitarCompound::kJigStrumStyle>());
}
int16_t trevantRole::easySlowStroke(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kSlowStroke>(), laidOut<guitarCompound::kSlowStroke>());
}
int16_t trevantRole::easyBossaNova(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kBossaNova>(), laidOut<guitarCompound::kBoomChuckChuck>());
}
int16_t trevantRole::easy3Finger(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kThreeFinger>(), laidOut<guitarCompound::kArpeggio>());
}
// Shares its compound layout with easy3Finger, so the two styles differ only in their first
// layout.
int16_t trevantRole::easy3Finger4(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kThreeFinger4>(), laidOut<guitarCompound::kArpeggio>());
}
// The unqualified kArpeggio is this module's style of five cases; the compound one of the same
// name needs its namespace.
int16_t trevantRole::easyArpeggio(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kArpeggio>(), laidOut<guitarCompound::kArpeggio>());
}
// The compound layout moves in eighths of 60 ticks, not in the 40-tick triplets of kTriplet.
int16_t trevantRole::easyTriplet(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kTriplet>(), laidOut<guitarCompound::kArpeggio>());
}
