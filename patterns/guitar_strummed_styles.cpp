// guitar_strummed_styles.cpp -- the guitar's soft arpeggio and ballad figures, the two
// six-string strumming styles (Happy, Jig) and the two bass-and-treble
// strokes (Beat Stroke, Full Stroke).

#include "patterns/figure.h"
#include "patterns/guitar_compound_styles.h"

namespace {

using namespace fig;

// ---------------------------------------------------------------------------
// Builders of this module's styles.

// A cell played on each quarter note of a chord of N quarters.
template <std::size_t N>
constexpr Figure onQuarters(const Figure& cell) {
    return repeatCell(cell, everyTicks<N>(120), static_cast<int16_t>(N * 120));
}

// A six-string stroke, spacing ticks between two strings: down from the
// sixth string to the first, up the other way, released from the first
// string to the sixth whichever the direction.
enum Direction : uint8_t { Down, Up };
constexpr Strings kDownStroke = {S5, S4, S3, S2, S1, S0};
constexpr Strings kUpStroke = {S0, S1, S2, S3, S4, S5};

constexpr Stroke sixStrings(Direction direction, int16_t at, uint8_t velocity, int16_t release, int16_t spacing = 1) {
    return {at, direction == Down ? kDownStroke : kUpStroke, spaced(spacing), all(velocity), release};
}

// The bass and the three highest strings, two ticks apart, released together
// in the order struck.
constexpr Stroke bassAndTreble(int16_t release) {
    return {0, {B1, S2, S1, S0}, spaced(2), all(112), release, AsStruck};
}

// ---------------------------------------------------------------------------
// SoftArpeggio: a quarter rings the two highest strings and the third; longer
// chords climb from the bass through the third, second and first strings.

constexpr Figure kSoftArpeggio120 = {  // at, event, strings, velocity
    {  0, On,  {S1, S0},     112},
    { 60, On,  {S2},         112},
    {120, Off, {S0, S1, S2},   0},
    {120, End},
};
constexpr Figure kSoftArpeggio240 = {
    {  0, On,  {B1},         112},
    { 60, On,  {S2},         112},
    {120, On,  {S1},         112},
    {180, Off, {B1},           0},
    {180, On,  {S0},         112},
    {240, Off, {S0, S1, S2},   0},
    {240, End},
};
constexpr Figure kSoftArpeggio360 = {
    {  0, On,  {B1},         112},
    { 60, On,  {S2},         112},
    {120, On,  {S1},         112},
    {180, Off, {B1},           0},
    {180, On,  {S0},         112},
    {300, Off, {S1, S2},       0},
    {300, On,  {S1},         112},
    {360, Off, {S1, S0},       0},
    {360, End},
};
constexpr Figure kSoftArpeggio480 = {
    {  0, On,  {B1},         112},
    { 60, On,  {S2},         112},
    {120, On,  {S1},         112},
    {180, Off, {B1},           0},
    {180, On,  {S0},         112},
    {300, Off, {S0, S2},       0},
    {300, On,  {S0},         112},
    {360, Off, {S1},           0},
    {360, On,  {S1},         112},
    {420, On,  {S2},         112},
    {480, Off, {S1, S2, S0},   0},
    {480, End},
};
constexpr Figure kSoftArpeggio60 = cutAt(kSoftArpeggio120, 60);

constexpr Style kSoftArpeggio = {GUITAR6, {&kSoftArpeggio60, &kSoftArpeggio120, &kSoftArpeggio240,
                                           &kSoftArpeggio360, &kSoftArpeggio480}};
static_assert(wellFormed(kSoftArpeggio));

// ---------------------------------------------------------------------------
// Ballade: bass and two highest strings on each quarter, the third string an
// eighth later.

constexpr Figure kBallade60 = {        // at, event, strings, velocity
    {  0, On,  {S0, S1, S2}, 112},
    { 60, Off, {S0, S1, S2},   0},
    { 60, End},
};
constexpr Figure kBalladeCell = {
    {  0, On,  {S0, S1, B1}, 112},
    { 60, On,  {S2},         112},
    { 90, Off, {S0, S1, B1},   0},
    {120, Off, {S2},           0},
};
constexpr Figure kBallade120 = onQuarters<1>(kBalladeCell);
constexpr Figure kBallade240 = onQuarters<2>(kBalladeCell);
constexpr Figure kBallade360 = onQuarters<3>(kBalladeCell);
constexpr Figure kBallade480 = onQuarters<4>(kBalladeCell);

constexpr Style kBallade = {GUITAR6, {&kBallade60, &kBallade120, &kBallade240, &kBallade360, &kBallade480}};
static_assert(wellFormed(kBallade));

// ---------------------------------------------------------------------------
// Happy: six-string strokes one tick apart; the strokes of each case.

struct HappyStroke {
    int16_t length; // the case
    Direction direction;
    int16_t at;
    uint8_t velocity;
    int16_t release;
};

constexpr HappyStroke kHappyStrokes[] = {  // case, stroke, start, velocity, release
    { 60, Up,     0, 80,  30},
    {120, Down,   0, 80,  30},
    {120, Up,    60, 80,  90},
    {240, Down,   0, 96,  30},
    {240, Up,    60, 80,  90},
    {240, Down, 120, 80, 150},
    {240, Up,   180, 80, 210},
    {360, Down,   0, 96,  10},
    {360, Down, 120, 96, 130},
    {360, Down, 240, 80, 270},
    {360, Up,   300, 80, 330},
    {480, Down,   0, 96,  10},
    {480, Down, 120, 96, 130},
    {480, Down, 240, 96, 270},
    {480, Down, 300, 80, 330},
    {480, Up,   360, 80, 390},
    {480, Down, 420, 80, 450},
};

constexpr Figure happy(int16_t length) {
    Figure f;
    for (const HappyStroke& s : kHappyStrokes)
        if (s.length == length) addStroke(f, sixStrings(s.direction, s.at, s.velocity, s.release));
    f.push({length, End, {}, 0});
    return f;
}

constexpr Figure kHappy60 = happy(60);
constexpr Figure kHappy120 = happy(120);
constexpr Figure kHappy240 = happy(240);
constexpr Figure kHappy360 = happy(360);
constexpr Figure kHappy480 = happy(480);

constexpr Style kHappy = {GUITAR6, {&kHappy60, &kHappy120, &kHappy240, &kHappy360, &kHappy480}};
static_assert(wellFormed(kHappy));

// ---------------------------------------------------------------------------
// Jig: on each quarter a slow accented down stroke and a quick light one.

constexpr Figure kJig60 = strokes({sixStrings(Up, 0, 96, 30)}, 60);
constexpr Figure kJigCell = strokes({sixStrings(Down, 0, 96, 30, 2), sixStrings(Down, 80, 80, 90)}, 120);
constexpr Figure kJig120 = onQuarters<1>(kJigCell);
constexpr Figure kJig240 = onQuarters<2>(kJigCell);
constexpr Figure kJig360 = onQuarters<3>(kJigCell);
constexpr Figure kJig480 = onQuarters<4>(kJigCell);

constexpr Style kJig = {GUITAR6, {&kJig60, &kJig120, &kJig240, &kJig360, &kJig480}};
static_assert(wellFormed(kJig));

// ---------------------------------------------------------------------------
// Beat Stroke: the bass and the three highest strings on each quarter.

constexpr Figure kBeatStroke60 = {     // at, event, strings, velocity
    {  0, On,  {S0, S1, S2}, 112},
    { 50, Off, {S0, S1, S2},   0},
    { 60, End},
};
constexpr Figure kBeatStrokeCell = strokes({bassAndTreble(90)}, 120);
constexpr Figure kBeatStroke120 = onQuarters<1>(kBeatStrokeCell);
constexpr Figure kBeatStroke240 = onQuarters<2>(kBeatStrokeCell);
constexpr Figure kBeatStroke360 = onQuarters<3>(kBeatStrokeCell);
constexpr Figure kBeatStroke480 = onQuarters<4>(kBeatStrokeCell);

constexpr Style kBeatStroke = {GUITAR6, {&kBeatStroke60, &kBeatStroke120, &kBeatStroke240, &kBeatStroke360,
                                         &kBeatStroke480}};
static_assert(wellFormed(kBeatStroke));

// ---------------------------------------------------------------------------
// Full Stroke: one bass-and-treble stroke held until 30 ticks before the end.

constexpr Figure fullStroke(int16_t length) { return strokes({bassAndTreble(static_cast<int16_t>(length - 30))}, length); }
constexpr Figure kFullStroke60 = fullStroke(60);
constexpr Figure kFullStroke120 = fullStroke(120);
constexpr Figure kFullStroke240 = fullStroke(240);
constexpr Figure kFullStroke360 = fullStroke(360);
constexpr Figure kFullStroke480 = fullStroke(480);

constexpr Style kFullStroke = {GUITAR6, {&kFullStroke60, &kFullStroke120, &kFullStroke240, &kFullStroke360,
                                         &kFullStroke480}};
static_assert(wellFormed(kFullStroke));

} // namespace

int16_t trevantRole::easySoftArpeggio(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kSoftArpeggio>(), laidOut<guitarCompound::kArpeggio>());
}

int16_t trevantRole::easyBallade(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kBallade>(), laidOut<guitarCompound::kArpeggio>());
}

int16_t trevantRole::easyHappyPop(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kHappy>(), laidOut<guitarCompound::kJigStrumStyle>());
}

int16_t trevantRole::easyJig(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kJig>(), laidOut<guitarCompound::kJigStrumStyle>());
}

int16_t trevantRole::easyBeatStroke(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kBeatStroke>(), laidOut<guitarCompound::kBeatStroke>());
}

int16_t trevantRole::easyFullStroke(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kFullStroke>(), laidOut<guitarCompound::kFullStroke>());
}
