// bass.cpp -- the upright bass's styles: single notes on a four-string bass
// (E1 A1 D2 G2), all within E1 to D3. Its four voices hold the chord's root,
// fifth and third and the note that leads into the next chord's root; each
// is fretted on the string that reaches it lowest, and the figures say which
// voice plays when.

#include <cstdlib>
#include <iterator>

#include "patterns/figure.h"
#include "smf/track_writer.h"

using namespace fig;

namespace {

// The voices a bass figure names.
constexpr Str kRoot = S0, kFifth = S1, kThird = S2, kLead = S3;

constexpr uint8_t kLowE = 28; // E1, the open lowest string

// The note of pitch class pc from the low E up.
int lowNote(int pc) { return kLowE + ((pc - 4) % 12 + 12) % 12; }

// The first interval of candidates that is a chord tone, else fallback.
int toneAbove(int root, int type, std::initializer_list<int> candidates, int fallback) {
    for (int i : candidates)
        if (isChordTone(root, type, (root + i) % 12)) return i;
    return fallback;
}

// Frets voice on the bass's string with the lowest fret for note: the
// string the voice is held on takes that string's open note.
void fretVoice(trevantRole& bass, Str voice, int note) {
    const openTuning* tuning = nullptr;
    for (const openTuning& t : kOpenTunings)
        if (t.kind == BASS) tuning = &t;
    uint8_t open = kLowE;
    for (int s = 0; s < tuning->strings; ++s)
        if (tuning->note[s] <= note && tuning->note[s] > open) open = tuning->note[s];
    line& string = bass.mString[voice];
    string.Tuning(open);
    string.FingerdFret(static_cast<uchar>(note - open));
}

// The chord's voices. The root lies from E1 to D#2. The fifth is the one
// above the root or the one below it (above E1), whichever lies nearer the
// next chord's root, so the line walks towards it; the lead note steps into
// that root by a semitone from the side nearer the fifth (the lower on a
// tie, never below E1). Without a next chord the lead is the root again.
void voiceBass(trevantRole& bass, char* chordName) {
    bass.setChord(chordName);
    const int type = hasChordRow(bass.nType) ? bass.nType : 0; // an unknown type is played as major
    const int root = lowNote(bass.rNote);
    const int next = bass.leadsTo;
    const int target = next >= 0 ? lowNote(next) : root;
    int fifth = root + toneAbove(bass.rNote, type, {7, 6, 8}, 12);
    if (fifth - 12 >= kLowE && std::abs(fifth - 12 - target) < std::abs(fifth - target)) fifth -= 12;
    int lead = root;
    if (next >= 0) {
        lead = target + 1;
        if (target - 1 >= kLowE && std::abs(target - 1 - fifth) <= std::abs(target + 1 - fifth)) lead = target - 1;
    }
    fretVoice(bass, kRoot, root);
    fretVoice(bass, kFifth, fifth);
    fretVoice(bass, kThird, root + toneAbove(bass.rNote, type, {4, 3, 5}, 12));
    fretVoice(bass, kLead, lead);
    ++bass.voicings;
}

constexpr uint8_t kVelocity = 100;

// A note of voice v from at, held to ten ticks before until.
constexpr Row on(int16_t at, Str v) { return {at, On, {v}, kVelocity}; }
constexpr Row off(int16_t until, Str v) { return {static_cast<int16_t>(until - 10), Off, {v}, 0}; }

// ---- Two Beat: root and fifth on the strong beats. A chord of half a 4/4
// bar starts on a strong beat and has its root alone, as the bar's other
// chord has its own.
constexpr Figure kTwoBeat480 = {on(0, kRoot), off(240, kRoot), on(240, kFifth), off(480, kFifth), {480, End}};
constexpr Figure kTwoBeat360 = {on(0, kRoot), off(240, kRoot), on(240, kFifth), off(360, kFifth), {360, End}};
constexpr Figure kTwoBeat240 = {on(0, kRoot), off(120, kRoot), on(120, kFifth), off(240, kFifth), {240, End}};
constexpr Figure kRoot240 = {on(0, kRoot), off(240, kRoot), {240, End}};
constexpr Figure kRoot120 = {on(0, kRoot), off(120, kRoot), {120, End}};
constexpr Figure kRoot60 = {on(0, kRoot), off(60, kRoot), {60, End}};
constexpr Style kTwoBeat = {BASS, {&kRoot60, &kRoot120, &kTwoBeat240, &kTwoBeat360, &kTwoBeat480}};
static_assert(wellFormed(kTwoBeat));
constexpr Style kTwoBeatHalfBar = {BASS, {&kRoot60, &kRoot120, &kRoot240, &kTwoBeat360, &kTwoBeat480}};
static_assert(wellFormed(kTwoBeatHalfBar));

// ---- Walking: a quarter note on every beat, the last leading on.
constexpr Figure kWalk480 = {on(0, kRoot),    off(120, kRoot),  on(120, kThird), off(240, kThird),
                             on(240, kFifth), off(360, kFifth), on(360, kLead),  off(480, kLead),
                             {480, End}};
constexpr Figure kWalk360 = {on(0, kRoot),   off(120, kRoot), on(120, kFifth), off(240, kFifth),
                             on(240, kLead), off(360, kLead), {360, End}};
constexpr Figure kWalk240 = {on(0, kRoot), off(120, kRoot), on(120, kLead), off(240, kLead), {240, End}};
constexpr Style kWalking = {BASS, {&kRoot60, &kRoot120, &kWalk240, &kWalk360, &kWalk480}};
static_assert(wellFormed(kWalking));

// ---- Waltz: the root on the first beat, the band's chords on the others;
// the fifth on the third beat of a whole note. A chord that goes on from
// the bar before alternates: the fifth on the first beat where the bar
// before had the root.
constexpr Figure kWaltz480 = {on(0, kRoot), off(120, kRoot), on(240, kFifth), off(360, kFifth), {480, End}};
constexpr Figure kWaltz360 = {on(0, kRoot), off(120, kRoot), {360, End}};
constexpr Figure kWaltz240 = {on(0, kRoot), off(120, kRoot), {240, End}};
constexpr Style kWaltz = {BASS, {&kRoot60, &kRoot120, &kWaltz240, &kWaltz360, &kWaltz480}};
static_assert(wellFormed(kWaltz));
constexpr Figure kWaltzFifth360 = {on(0, kFifth), off(120, kFifth), {360, End}};
constexpr Style kWaltzFifth = {BASS, {&kRoot60, &kRoot120, &kWaltz240, &kWaltzFifth360, &kWaltz480}};
static_assert(wellFormed(kWaltzFifth));

// ---- Compound time: dotted-quarter beats. Two Beat has the root on the
// first beat and the fifth on the bar's other strong beat (the second of
// 6/8, the third of 9/8 and 12/8); Walking a dotted quarter on every beat,
// the last leading on; Waltz plays Two Beat's figure.
constexpr Figure kTwoBeat720 = {on(0, kRoot), off(360, kRoot), on(360, kFifth), off(720, kFifth), {720, End}};
constexpr Figure kTwoBeat540 = {on(0, kRoot), off(360, kRoot), on(360, kFifth), off(540, kFifth), {540, End}};
constexpr Figure kTwoBeatCompound360 = {on(0, kRoot), off(180, kRoot), on(180, kFifth), off(360, kFifth),
                                        {360, End}};
constexpr Figure kRoot180 = {on(0, kRoot), off(180, kRoot), {180, End}};
constexpr Style kTwoBeatCompound =
    compoundStyle(BASS, {&kRoot60, &kRoot180, &kTwoBeatCompound360, &kTwoBeat540, &kTwoBeat720});
static_assert(wellFormed(kTwoBeatCompound) && onEighths(kTwoBeatCompound));

constexpr Figure kWalk720 = {on(0, kRoot),    off(180, kRoot),  on(180, kThird), off(360, kThird),
                             on(360, kFifth), off(540, kFifth), on(540, kLead),  off(720, kLead),
                             {720, End}};
constexpr Figure kWalk540 = {on(0, kRoot),   off(180, kRoot), on(180, kFifth), off(360, kFifth),
                             on(360, kLead), off(540, kLead), {540, End}};
constexpr Figure kWalkCompound360 = {on(0, kRoot), off(180, kRoot), on(180, kLead), off(360, kLead), {360, End}};
constexpr Style kWalkingCompound =
    compoundStyle(BASS, {&kRoot60, &kRoot180, &kWalkCompound360, &kWalk540, &kWalk720});
static_assert(wellFormed(kWalkingCompound) && onEighths(kWalkingCompound));

int16_t playBass(trevantRole& bass, char* chordName, int steps, StyleInUse style) {
    voiceBass(bass, chordName);
    const int c = style.caseOf(steps);
    if (c >= 0 && !style.silent(c)) playCase(bass, style, c);
    else bass.out->tickUp(static_cast<int16_t>(steps));
    return 0;
}

} // namespace

int16_t trevantRole::easyBassTwoBeat(char* chrdName, int steps) {
    if (inCompoundTime(*this)) return playBass(*this, chrdName, steps, laidOut<kTwoBeatCompound>());
    return playBass(*this, chrdName, steps,
                    barTicks != nullptr && *barTicks == 480 ? laidOut<kTwoBeatHalfBar>() : laidOut<kTwoBeat>());
}
int16_t trevantRole::easyBassWalking(char* chrdName, int steps) {
    return playBass(*this, chrdName, steps,
                    inCompoundTime(*this) ? laidOut<kWalkingCompound>() : laidOut<kWalking>());
}
int16_t trevantRole::easyBassWaltz(char* chrdName, int steps) {
    if (inCompoundTime(*this)) return playBass(*this, chrdName, steps, laidOut<kTwoBeatCompound>());
    // Whether this bar repeats the chord before, and that one began on its root.
    const int16_t before = rNote;
    const bool again = bassTurn != 0 && readRoot(chrdName != nullptr ? chrdName : "").pitch == before;
    const bool fifth = again && bassTurn == 1 && steps == 360;
    const int16_t result = playBass(*this, chrdName, steps, fifth ? laidOut<kWaltzFifth>() : laidOut<kWaltz>());
    bassTurn = fifth ? 2 : 1;
    return result;
}

// The root alone, held for the whole chord.
int16_t trevantRole::easyBassBrush(char* chrdName, int steps) {
    voiceBass(*this, chrdName);
    const int16_t length = static_cast<int16_t>(steps);
    const Row note[] = {{0, On, {kRoot}, kVelocity}, {length, Off, {kRoot}, 0}, {length, End, {}, 0}};
    playRows(*this, std::begin(note), std::end(note));
    return 0;
}
