// mandolin_fiddle_styles.cpp -- the patterns every part shares (rest, brush) and the
// mandolin and fiddle styles, each with its figure of compound time.

#include <iterator>

#include "patterns/figure.h"
#include "smf/track_writer.h"

using namespace fig;

int16_t trevantRole::easyRest(char*, int steps) {
    out->tickUp(static_cast<int16_t>(steps));
    return 0;
}

// Every string in use struck at once and held for the whole chord, whatever
// its length.
int16_t trevantRole::easyBrush(char* chordName, int steps) {
    voiceChord(chordName);
    // The fiddle has no brush: it only lets the time pass.
    if (instrumentName == FIDDLE) {
        out->tickUp(static_cast<int16_t>(steps));
        return 1;
    }
    Strings all;
    for (int i = 0; i < strNumber() && i <= S5; ++i) all.add(static_cast<Str>(i));
    const int16_t length = static_cast<int16_t>(steps);
    const Row brush[] = {{0, On, all, 64}, {length, Off, all, 0}, {length, End, {}, 0}};
    playRows(*this, std::begin(brush), std::end(brush));
    return 0;
}

namespace {

// ---- Beat and Beat 4: one short figure on each off-beat.

// A quick upward strum from the G string, released at once.
constexpr Figure kMandolinChop = {   // at, event, strings, velocity
    {0, On,  {S3},             112},
    {2, On,  {S2},             112},
    {4, On,  {S1},             112},
    {6, On,  {S0},             112},
    {8, Off, {S0, S1, S2, S3},   0},
};

// A short double stop on the two highest strings.
constexpr Figure kFiddleStop15 = {
    { 0, On,  {S0, S1}, 112},
    {15, Off, {S0, S1},   0},
};
constexpr Figure kFiddleStop6 = {
    {0, On,  {S0, S1}, 112},
    {6, Off, {S0, S1},   0},
};

// The five cases of one off-beat figure.
struct OffBeatCases {
    Figure c60, c120, c240, c360, c480;
};

using Starts1 = std::array<int16_t, 1>;
using Starts2 = std::array<int16_t, 2>;
using Starts3 = std::array<int16_t, 3>;
using Starts4 = std::array<int16_t, 4>;

// Beat: beats 2 and 4 of a whole note, 2 and 3 of a dotted half, 2 of a
// half; at once in shorter chords.
constexpr OffBeatCases onOffBeats(const Figure& cell) {
    return {repeatCell(cell, Starts1{0}, 60), repeatCell(cell, Starts1{0}, 120), repeatCell(cell, Starts1{120}, 240),
            repeatCell(cell, Starts2{120, 240}, 360), repeatCell(cell, Starts2{120, 360}, 480)};
}

// Beat 4: the second eighth of every beat.
constexpr OffBeatCases onOffEighths(const Figure& cell) {
    return {repeatCell(cell, Starts1{0}, 60), repeatCell(cell, Starts1{60}, 120),
            repeatCell(cell, Starts2{60, 180}, 240), repeatCell(cell, Starts3{60, 180, 300}, 360),
            repeatCell(cell, Starts4{60, 180, 300, 420}, 480)};
}

constexpr Style offBeatStyle(instrument kind, const OffBeatCases& f) {
    return {kind, {&f.c60, &f.c120, &f.c240, &f.c360, &f.c480}};
}

constexpr OffBeatCases kBeatMandolinCases = onOffBeats(kMandolinChop);
constexpr OffBeatCases kBeatFiddleCases = onOffBeats(kFiddleStop15);
constexpr OffBeatCases kBeat4MandolinCases = onOffEighths(kMandolinChop);
constexpr OffBeatCases kBeat4FiddleCases = onOffEighths(kFiddleStop6);

constexpr Style kBeatMandolin = offBeatStyle(MANDLIN, kBeatMandolinCases);
static_assert(wellFormed(kBeatMandolin));
constexpr Style kBeatFiddle = offBeatStyle(FIDDLE, kBeatFiddleCases);
static_assert(wellFormed(kBeatFiddle));
constexpr Style kBeat4Mandolin = offBeatStyle(MANDLIN, kBeat4MandolinCases);
static_assert(wellFormed(kBeat4Mandolin));
constexpr Style kBeat4Fiddle = offBeatStyle(FIDDLE, kBeat4FiddleCases);
static_assert(wellFormed(kBeat4Fiddle));

// ---- Cross (mandolin): single 20-tick notes on the eighths, crossing strings.

constexpr Figure kCross120 = {
    {  0, On,  {S0, S1, S2, S3}, 112},
    { 20, Off, {S0, S1, S2, S3},   0},
    {120, End},
};

constexpr Figure kCross240 = {
    {  0, On,  {S3}, 112},
    { 20, Off, {S3},   0},
    { 60, On,  {S1}, 112},
    { 80, Off, {S1},   0},
    {120, On,  {S2}, 112},
    {140, Off, {S2},   0},
    {180, On,  {S0}, 112},
    {200, Off, {S0},   0},
    {240, End},
};

constexpr Figure kCross480 = {
    {  0, On,  {S3}, 112},
    { 20, Off, {S3},   0},
    { 60, On,  {S2}, 112},
    { 80, Off, {S2},   0},
    {120, On,  {S1}, 112},
    {140, Off, {S1},   0},
    {180, On,  {S2}, 112},
    {200, Off, {S2},   0},
    {240, On,  {S1}, 112},
    {260, Off, {S1},   0},
    {300, On,  {S0}, 112},
    {320, Off, {S0},   0},
    {360, On,  {S2}, 112},
    {380, Off, {S2},   0},
    {420, On,  {S1}, 112},
    {440, Off, {S1},   0},
    {480, End},
};
constexpr Figure kCross360 = cutAt(kCross480, 360);

// An eighth-note chord is too short to cross: silent.
constexpr Style kCross = {MANDLIN, {nullptr, &kCross120, &kCross240, &kCross360, &kCross480}};
static_assert(wellFormed(kCross));

// ---- Tremolo (mandolin): a 30-tick cell on the D and A strings, over and over.

constexpr Figure kTremoloCell = {
    { 0, On,  {S2},     112},
    { 5, On,  {S1},     112},
    {10, Off, {S1, S2},   0},
    {15, On,  {S1},     112},
    {20, On,  {S2},     112},
    {25, Off, {S1, S2},   0},
};
constexpr int16_t kTremoloTicks = 30;

constexpr Figure kTremolo60 = repeatCell(kTremoloCell, everyTicks<2>(kTremoloTicks), 60);
constexpr Figure kTremolo120 = repeatCell(kTremoloCell, everyTicks<4>(kTremoloTicks), 120);
constexpr Figure kTremolo240 = repeatCell(kTremoloCell, everyTicks<8>(kTremoloTicks), 240);
constexpr Figure kTremolo360 = repeatCell(kTremoloCell, everyTicks<12>(kTremoloTicks), 360);
constexpr Figure kTremolo480 = repeatCell(kTremoloCell, everyTicks<16>(kTremoloTicks), 480);

constexpr Style kTremolo = {MANDLIN, {&kTremolo60, &kTremolo120, &kTremolo240, &kTremolo360, &kTremolo480}};
static_assert(wellFormed(kTremolo));

// ---- Cajun (fiddle): a long soft double stop on the beat, short loud ones
// on the eighths.

constexpr Figure kCajun120 = {
    {  0, On,  {S0, S1}, 112},
    { 25, Off, {S0, S1},   0},
    {120, End},
};
constexpr Figure kCajun60 = cutAt(kCajun120, 60);

constexpr Figure kCajun360 = {
    {  0, On,  {S0, S1},  80},
    {110, Off, {S0, S1},   0},
    {120, On,  {S0, S1}, 112},
    {142, Off, {S0, S1},   0},
    {180, On,  {S0, S1}, 112},
    {202, Off, {S0, S1},   0},
    {240, On,  {S0, S1}, 112},
    {262, Off, {S0, S1},   0},
    {300, On,  {S0, S1}, 112},
    {322, Off, {S0, S1},   0},
    {360, End},
};

constexpr Figure kCajun480 = {
    {  0, On,  {S0, S1},  80},
    {110, Off, {S0, S1},   0},
    {120, On,  {S0, S1}, 112},
    {142, Off, {S0, S1},   0},
    {180, On,  {S0, S1}, 112},
    {202, Off, {S0, S1},   0},
    {240, On,  {S0, S1},  80},
    {350, Off, {S0, S1},   0},
    {360, On,  {S0, S1}, 112},
    {382, Off, {S0, S1},   0},
    {420, On,  {S0, S1}, 112},
    {442, Off, {S0, S1},   0},
    {480, End},
};
constexpr Figure kCajun240 = cutAt(kCajun480, 240);

constexpr Style kCajun = {FIDDLE, {&kCajun60, &kCajun120, &kCajun240, &kCajun360, &kCajun480}};
static_assert(wellFormed(kCajun));

// ---- Pizzicato (fiddle): plucked 15-tick notes on the eighths.

constexpr Figure kPizzicato60 = {
    { 0, On,  {S1, S2}, 112},
    {15, Off, {S1, S2},   0},
    {60, End},
};

constexpr Figure kPizzicato120 = {
    {  0, On,  {S1, S2}, 112},
    { 15, Off, {S1, S2},   0},
    { 60, On,  {S1, S2}, 112},
    { 75, Off, {S1, S2},   0},
    {120, End},
};

constexpr Figure kPizzicato480 = {
    {  0, On,  {S1}, 112},
    { 15, Off, {S1},   0},
    { 60, On,  {S2}, 112},
    { 75, Off, {S2},   0},
    {120, On,  {S0}, 112},
    {135, Off, {S0},   0},
    {240, On,  {S1}, 112},
    {255, Off, {S1},   0},
    {300, On,  {S2}, 112},
    {315, Off, {S2},   0},
    {360, On,  {S0}, 112},
    {375, Off, {S0},   0},
    {480, End},
};
constexpr Figure kPizzicato240 = cutAt(kPizzicato480, 240);
constexpr Figure kPizzicato360 = cutAt(kPizzicato480, 360);

constexpr Style kPizzicato = {FIDDLE,
                              {&kPizzicato60, &kPizzicato120, &kPizzicato240, &kPizzicato360, &kPizzicato480}};
static_assert(wellFormed(kPizzicato));

// ---------------------------------------------------------------- compound time
// In 6/8, 9/8 and 12/8 the figures follow the dotted-quarter beats: Beat
// chops the off-beats of the bar (the second beat of 6/8, the second and
// third of 9/8, the second and fourth of 12/8), Beat 4 the second and third
// eighths of every beat; Cross crosses the strings in eighths, Tremolo
// keeps its cell; the fiddle's Cajun is the double-stop shuffle, a long soft
// stop on the beat and a short loud one on the third eighth, and Pizzicato
// plucks the three eighths.

// Beat: the off-beats of the bar; a chord of one beat or less chops at once.
constexpr CompoundCases onCompoundOffBeats(const Figure& cell) {
    return {repeatCell(cell, Starts1{0}, 60), repeatCell(cell, Starts1{0}, 180), repeatCell(cell, Starts1{180}, 360),
            repeatCell(cell, Starts2{180, 360}, 540), repeatCell(cell, Starts2{180, 540}, 720)};
}

// Beat 4: the second and third eighths of every beat.
constexpr CompoundCases onCompoundOffEighths(const Figure& cell) {
    return {repeatCell(cell, Starts1{0}, 60), repeatCell(cell, Starts2{60, 120}, 180),
            repeatCell(cell, Starts4{60, 120, 240, 300}, 360),
            repeatCell(cell, std::array<int16_t, 6>{60, 120, 240, 300, 420, 480}, 540),
            repeatCell(cell, std::array<int16_t, 8>{60, 120, 240, 300, 420, 480, 600, 660}, 720)};
}

constexpr CompoundCases kBeatMandolinCompoundCases = onCompoundOffBeats(kMandolinChop);
constexpr CompoundCases kBeatFiddleCompoundCases = onCompoundOffBeats(kFiddleStop15);
constexpr CompoundCases kBeat4MandolinCompoundCases = onCompoundOffEighths(kMandolinChop);
constexpr CompoundCases kBeat4FiddleCompoundCases = onCompoundOffEighths(kFiddleStop6);

constexpr Style kBeatMandolinCompound = compoundStyle(MANDLIN, kBeatMandolinCompoundCases);
static_assert(wellFormed(kBeatMandolinCompound) && onEighths(kBeatMandolinCompound));
constexpr Style kBeatFiddleCompound = compoundStyle(FIDDLE, kBeatFiddleCompoundCases);
static_assert(wellFormed(kBeatFiddleCompound) && onEighths(kBeatFiddleCompound));
constexpr Style kBeat4MandolinCompound = compoundStyle(MANDLIN, kBeat4MandolinCompoundCases);
static_assert(wellFormed(kBeat4MandolinCompound) && onEighths(kBeat4MandolinCompound));
constexpr Style kBeat4FiddleCompound = compoundStyle(FIDDLE, kBeat4FiddleCompoundCases);
static_assert(wellFormed(kBeat4FiddleCompound) && onEighths(kBeat4FiddleCompound));

// ---- Cross: down the strings on one beat, up them on the next.
constexpr Figure kCrossDown = {   // at, event, strings, velocity
    {  0, On,  {S3}, 112},
    { 20, Off, {S3},   0},
    { 60, On,  {S2}, 112},
    { 80, Off, {S2},   0},
    {120, On,  {S1}, 112},
    {140, Off, {S1},   0},
};
constexpr Figure kCrossUp = {
    {  0, On,  {S0}, 112},
    { 20, Off, {S0},   0},
    { 60, On,  {S1}, 112},
    { 80, Off, {S1},   0},
    {120, On,  {S2}, 112},
    {140, Off, {S2},   0},
};
constexpr CompoundCases kCrossCompoundCases = cycled({&kCrossDown, &kCrossUp});
constexpr Style kCrossCompound = compoundStyle(MANDLIN, kCrossCompoundCases);
static_assert(wellFormed(kCrossCompound) && onEighths(kCrossCompound));

// ---- Tremolo: the same cell, over and over.
constexpr Figure kTremolo180 = repeatCell(kTremoloCell, everyTicks<6>(kTremoloTicks), 180);
constexpr Figure kTremolo540 = repeatCell(kTremoloCell, everyTicks<18>(kTremoloTicks), 540);
constexpr Figure kTremolo720 = repeatCell(kTremoloCell, everyTicks<24>(kTremoloTicks), 720);
constexpr Style kTremoloCompound = compoundStyle(MANDLIN, {&kTremolo60, &kTremolo180, &kTremolo360, &kTremolo540,
                                                           &kTremolo720});
static_assert(wellFormed(kTremoloCompound));

// ---- The fiddle's double-stop shuffle.
constexpr Figure kShuffle = {
    {  0, On,  {S0, S1},  80},
    {110, Off, {S0, S1},   0},
    {120, On,  {S0, S1}, 112},
    {142, Off, {S0, S1},   0},
};
constexpr CompoundCases kShuffleCases = cycled({&kShuffle});
constexpr Style kShuffleStyle = compoundStyle(FIDDLE, kShuffleCases);
static_assert(wellFormed(kShuffleStyle) && onEighths(kShuffleStyle));

// ---- Pizzicato: the second, third and first strings plucked on the eighths.
constexpr Figure kPizzicatoBeat = {
    {  0, On,  {S1}, 112},
    { 15, Off, {S1},   0},
    { 60, On,  {S2}, 112},
    { 75, Off, {S2},   0},
    {120, On,  {S0}, 112},
    {135, Off, {S0},   0},
};
constexpr CompoundCases kPizzicatoCompoundCases = cycled({&kPizzicatoBeat});
constexpr Style kPizzicatoCompound = compoundStyle(FIDDLE, kPizzicatoCompoundCases);
static_assert(wellFormed(kPizzicatoCompound) && onEighths(kPizzicatoCompound));

} // namespace

int16_t trevantRole::easyBeat(char* chrdName, int steps) {
    if (instrumentName == FIDDLE)
        return playStyle(*this, chrdName, steps, laidOut<kBeatFiddle>(), laidOut<kBeatFiddleCompound>());
    return playStyle(*this, chrdName, steps, laidOut<kBeatMandolin>(), laidOut<kBeatMandolinCompound>());
}

int16_t trevantRole::easyBeat4(char* chrdName, int steps) {
    if (instrumentName == FIDDLE)
        return playStyle(*this, chrdName, steps, laidOut<kBeat4Fiddle>(), laidOut<kBeat4FiddleCompound>());
    return playStyle(*this, chrdName, steps, laidOut<kBeat4Mandolin>(), laidOut<kBeat4MandolinCompound>());
}

int16_t trevantRole::easyCross(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kCross>(), laidOut<kCrossCompound>());
}

int16_t trevantRole::easyTremolo(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kTremolo>(), laidOut<kTremoloCompound>());
}

int16_t trevantRole::easyCajun(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kCajun>(), laidOut<kShuffleStyle>());
}

int16_t trevantRole::easyPizzicato(char* chrdName, int steps) {
    return playStyle(*this, chrdName, steps, laidOut<kPizzicato>(), laidOut<kPizzicatoCompound>());
}

// The double stop of the two highest strings held through the whole chord,
// whatever its length; the one fiddle style that plays every duration.
int16_t trevantRole::easyLongTone(char* chrdName, int steps) {
    voiceChord(chrdName);
    if (instrumentName != FIDDLE) {
        out->tickUp(static_cast<int16_t>(steps));
        return 0;
    }
    const int16_t length = static_cast<int16_t>(steps);
    const Row tone[] = {{0, On, {S0, S1}, 112}, {length, Off, {S0, S1}, 0}, {length, End, {}, 0}};
    playRows(*this, std::begin(tone), std::end(tone));
    return 0;
}
