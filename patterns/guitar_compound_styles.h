// guitar_compound_styles.h -- the guitar's figures of compound time (6/8,
// 9/8, 12/8), shared by both guitar style modules: each plays a cell of
// three eighths on every dotted-quarter beat.
//
// Carter, Carter 4 and Bossa Nova play the boom-chuck-chuck; Arpeggio,
// SoftArpeggio, Tripple, Ballade, 3 Finger and 3 Finger 4 the arpeggio;
// Jig, Stroke and Happy the jig strum; Beat Stroke, Full Stroke and Slow
// Stroke their strokes on the beats.
#pragma once

#include "patterns/figure.h"

namespace fig::guitarCompound {

// ---- Boom-chuck-chuck: the bass on the beat, the treble strummed on the
// other two eighths; the alternate bass on the next beat.
constexpr Figure kBoomChuckChuck1 = {   // at, event, strings, velocity
    {  0, On,  {B1},         64},
    { 60, Off, {B1},          0},
    { 60, On,  {S2, S1, S0}, 48},
    {120, Off, {S2, S1, S0},  0},
    {120, On,  {S2, S1, S0}, 48},
    {180, Off, {S2, S1, S0},  0},
};
constexpr Figure kBoomChuckChuck2 = {
    {  0, On,  {B2},         64},
    { 60, Off, {B2},          0},
    { 60, On,  {S2, S1, S0}, 48},
    {120, Off, {S2, S1, S0},  0},
    {120, On,  {S2, S1, S0}, 48},
    {180, Off, {S2, S1, S0},  0},
};
constexpr CompoundCases kBoomChuckChuckCases = cycled({&kBoomChuckChuck1, &kBoomChuckChuck2});
constexpr Style kBoomChuckChuck = compoundStyle(GUITAR6, kBoomChuckChuckCases);
static_assert(wellFormed(kBoomChuckChuck) && onEighths(kBoomChuckChuck));

// ---- Arpeggio: up from the bass through the third and second strings,
// then down from the first; each beat's notes ring to its end.
constexpr Figure kArpeggioUp = {
    {  0, On,  {B1},         112},
    { 60, On,  {S2},         112},
    {120, On,  {S1},         112},
    {180, Off, {B1, S2, S1},   0},
};
constexpr Figure kArpeggioDown = {
    {  0, On,  {S0},         112},
    { 60, On,  {S1},         112},
    {120, On,  {S2},         112},
    {180, Off, {S0, S1, S2},   0},
};
constexpr CompoundCases kArpeggioCases = cycled({&kArpeggioUp, &kArpeggioDown});
constexpr Style kArpeggio = compoundStyle(GUITAR6, kArpeggioCases);
static_assert(wellFormed(kArpeggio) && onEighths(kArpeggio));

// ---- Jig strum: down, up, down on the three eighths, the beat accented.
constexpr Strings kDown = {S5, S4, S3, S2, S1, S0};
constexpr Strings kUp = {S0, S1, S2, S3, S4, S5};
constexpr Figure kJigStrum = strokes({
    // at, strings, offsets, velocities, released at
    {  0, kDown, spaced(2), all(96),  50},
    { 60, kUp,   spaced(1), all(64), 110},
    {120, kDown, spaced(1), all(72), 170},
}, kDottedQuarterTicks);
constexpr CompoundCases kJigStrumCases = cycled({&kJigStrum});
constexpr Style kJigStrumStyle = compoundStyle(GUITAR6, kJigStrumCases);
static_assert(wellFormed(kJigStrumStyle) && onEighths(kJigStrumStyle));

// ---- Beat Stroke: the bass and the three highest strings on each beat.
constexpr Figure kBeatStrokeCell =
    strokes({{0, {B1, S2, S1, S0}, spaced(2), all(112), 150, AsStruck}}, kDottedQuarterTicks);
constexpr CompoundCases kBeatStrokeCases = cycled({&kBeatStrokeCell});
constexpr Style kBeatStroke = compoundStyle(GUITAR6, kBeatStrokeCases);
static_assert(wellFormed(kBeatStroke) && onEighths(kBeatStroke));

// ---- Full Stroke: one bass-and-treble stroke held until 30 ticks before
// the chord's end.
constexpr Figure fullStroke(int16_t length) {
    return strokes({{0, {B1, S2, S1, S0}, spaced(2), all(112), static_cast<int16_t>(length - 30), AsStruck}}, length);
}
constexpr CompoundCases kFullStrokeCases = {fullStroke(60), fullStroke(180), fullStroke(360), fullStroke(540),
                                                   fullStroke(720)};
constexpr Style kFullStroke = compoundStyle(GUITAR6, kFullStrokeCases);
static_assert(wellFormed(kFullStroke));

// ---- Slow Stroke: the treble strings, then the bass strings from the
// sixth up, rolled on each beat.
constexpr Figure kSlowStrokeCell = strokes(
    {{0, {S0, S1, S2, S5, S4, S3}, {0, 2, 4, 6, 9, 13}, {80, 80, 80, 32, 64, 69}, 150}}, kDottedQuarterTicks);
constexpr CompoundCases kSlowStrokeCases = cycled({&kSlowStrokeCell});
constexpr Style kSlowStroke = compoundStyle(GUITAR6, kSlowStrokeCases);
static_assert(wellFormed(kSlowStroke) && onEighths(kSlowStroke));

} // namespace fig::guitarCompound
