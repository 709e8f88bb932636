// chord_forms.cpp -- the band's fixed fingerings.
//
// Every shape is a table of fret offsets: a row per chord type (the rows of
// chordTBL, 0..13, then those of addedChordTBL, 15..24), a column per string.
// A selector table per instrument gives the shape and the fret it is placed
// at (rootFret) for every root.
// All of it is constexpr, so the checks at the end of the tables run at
// compile time over every root and type.
#include "fretboard/chord_forms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fretboard/instrument_part.h"

namespace {

constexpr int kGuitarStrings = 6;
constexpr int kBanjoStrings = 5;
constexpr int kFMStrings = 4; // mandolin and fiddle
constexpr int kRoots = 12;
// Rows of a shape table: every type with a row in chordTBL or addedChordTBL.
constexpr int kShapeRows = kChordTypes + (kAllChordTypes - kFirstAddedType);

// The row of a shape table that holds type (which has a chord row).
constexpr int rowIndex(int type) { return type < kChordTypes ? type : type - (kFirstAddedType - kChordTypes); }

// One row of a shape table: the chord type it is for, then exactly N fret
// offsets (a row with a missing or extra column does not compile).
template <typename T, int N>
struct ShapeRow {
    int type;
    std::array<T, N> offset;

    template <typename... Offsets>
        requires(sizeof...(Offsets) == N)
    constexpr ShapeRow(int t, Offsets... o) : type(t), offset{static_cast<T>(o)...} {}
};

template <typename T, int N, std::size_t Rows>
constexpr bool rowsInTypeOrder(const ShapeRow<T, N> (&rows)[Rows])
{
    if (Rows != kShapeRows) return false;
    for (int type = 0; type < kAllChordTypes; ++type)
        if (hasChordRow(type) && rows[rowIndex(type)].type != type) return false;
    return true;
}

// ---------------------------------------------------------------- guitar --
// Strings 0..5: E4 B3 G3 D3 A2 E2.
using GuitarRow = ShapeRow<uint8_t, kGuitarStrings>;

constexpr GuitarRow kGuitarA[] = {
    { 0, 0, 2, 2, 2, 0, 0}, // ""
    { 1, 0, 1, 2, 2, 0, 0}, // "m"
    { 2, 0, 2, 0, 2, 0, 0}, // "7"
    { 3, 2, 2, 2, 2, 0, 0}, // "6"
    { 4, 2, 1, 2, 2, 0, 0}, // "m6"
    { 5, 0, 2, 1, 2, 0, 0}, // "maj7"
    { 6, 0, 1, 0, 2, 0, 0}, // "m7"
    { 7, 4, 1, 2, 2, 0, 0}, // "mmaj7"
    { 8, 0, 2, 0, 3, 0, 1}, // "aug7"
    { 9, 2, 1, 2, 1, 0, 2}, // "dim7"
    {10, 3, 2, 4, 2, 0, 0}, // "9"
    {11, 0, 1, 0, 1, 0, 1}, // "m7-5"
    {12, 0, 3, 2, 2, 0, 0}, // "sus4"
    {13, 0, 3, 0, 2, 0, 0}, // "7sus4"
    {15,  1,  2,  2,  3,  0,  1}, // "aug"
    {16,  0,  0,  2,  2,  0,  0}, // "sus2"
    {17,  0,  2,  4,  2,  0,  0}, // "add9"
    {18,  0,  5,  2,  2,  0,  0}, // "5"
    {19,  3,  1,  4,  2,  0,  0}, // "m9"
    {20,  4,  2,  4,  2,  0,  0}, // "maj9"
    {21,  0,  3,  0,  2,  0,  0}, // "11"
    {22,  2,  2,  0,  2,  0,  0}, // "13"
    {23,  3,  2,  3,  2,  0,  0}, // "7b9"
    {24,  0,  2,  5,  5,  0,  0}, // "7#9"
};

constexpr GuitarRow kGuitarD[] = {
    { 0, 2, 3, 2, 0, 0, 2}, // ""
    { 1, 1, 3, 2, 0, 0, 1}, // "m"
    { 2, 2, 1, 2, 0, 0, 2}, // "7"
    { 3, 2, 0, 2, 0, 0, 2}, // "6"
    { 4, 1, 0, 2, 0, 0, 1}, // "m6"
    { 5, 2, 2, 2, 0, 0, 2}, // "maj7"
    { 6, 1, 1, 3, 0, 0, 1}, // "m7"
    { 7, 1, 2, 2, 0, 0, 1}, // "mmaj7"
    { 8, 2, 1, 3, 0, 1, 2}, // "aug7"
    { 9, 1, 3, 1, 0, 2, 1}, // "dim7"
    {10, 0, 1, 2, 0, 0, 2}, // "9"
    {11, 1, 1, 1, 0, 3, 1}, // "m7-5"
    {12, 3, 3, 2, 0, 0, 2}, // "sus4"
    {13, 3, 1, 2, 0, 0, 2}, // "7sus4"
    {15,  2,  3,  3,  0,  1,  2}, // "aug"
    {16,  0,  3,  2,  0,  0,  0}, // "sus2"
    {17,  0,  3,  2,  0,  0,  2}, // "add9"
    {18,  5,  3,  2,  0,  0,  5}, // "5"
    {19,  0,  1,  2,  0,  0,  1}, // "m9"
    {20,  0,  2,  2,  0,  0,  2}, // "maj9"
    {21,  3,  1,  2,  0,  0,  3}, // "11"
    {22,  2,  1,  4,  0,  0,  2}, // "13"
    {23,  2,  4,  5,  0,  0,  2}, // "7b9"
    {24,  1,  1,  2,  0,  0,  2}, // "7#9"
};

constexpr GuitarRow kGuitarE[] = {
    { 0, 0, 0, 1, 2, 2, 0}, // ""
    { 1, 0, 0, 0, 2, 2, 0}, // "m"
    { 2, 0, 0, 1, 0, 2, 0}, // "7"
    { 3, 4, 2, 4, 2, 2, 0}, // "6"
    { 4, 3, 2, 4, 2, 2, 0}, // "m6"
    { 5, 4, 4, 4, 2, 2, 0}, // "maj7"
    { 6, 0, 0, 0, 0, 2, 0}, // "m7"
    { 7, 3, 4, 4, 2, 2, 0}, // "mmaj7"
    { 8, 0, 3, 1, 2, 3, 0}, // "aug7"
    { 9, 3, 2, 3, 2, 3, 0}, // "dim7"
    {10, 2, 0, 1, 0, 2, 0}, // "9"
    {11, 0, 3, 0, 2, 1, 0}, // "m7-5"
    {12, 0, 0, 2, 2, 2, 0}, // "sus4"
    {13, 0, 0, 2, 0, 2, 0}, // "7sus4"
    {15,  0,  1,  1,  2,  3,  0}, // "aug"
    {16,  0,  0,  4,  4,  2,  0}, // "sus2"
    {17,  2,  0,  1,  2,  2,  0}, // "add9"
    {18,  0,  0,  4,  2,  2,  0}, // "5"
    {19,  2,  0,  0,  0,  2,  0}, // "m9"
    {20,  2,  0,  1,  1,  2,  0}, // "maj9"
    {21,  0,  0,  2,  0,  2,  0}, // "11"
    {22,  0,  2,  1,  0,  2,  0}, // "13"
    {23,  1,  0,  1,  0,  2,  0}, // "7b9"
    {24,  3,  0,  1,  0,  2,  0}, // "7#9"
};

// Bass strings (bass[0], bass[1], bass[2]) of each guitar shape: the
// root's string first. The added types alternate it with the fifth's string,
// which on the E shape is the A string rather than the D string's octave.
using Bass = std::array<int, 3>;
constexpr Bass kGuitarABass = {4, 5, 3};
constexpr Bass kGuitarDBass = {3, 4, 5};
constexpr Bass kGuitarEBass = {5, 3, 4};
constexpr Bass kGuitarEAddedBass = {5, 4, 3};

struct GuitarShape {
    const GuitarRow (&rows)[kShapeRows];
    Bass bass;
    Bass addedBass; // for the types of addedChordTBL
};
constexpr GuitarShape kShapeA{kGuitarA, kGuitarABass, kGuitarABass};
constexpr GuitarShape kShapeD{kGuitarD, kGuitarDBass, kGuitarDBass};
constexpr GuitarShape kShapeE{kGuitarE, kGuitarEBass, kGuitarEAddedBass};

// Chords the guitar plays from fixed frets before any shape: four open
// chords, and the later types' chords whose shape would need a fifth finger
// on the top five strings. Those are shapes of their own, every string a
// chord tone, the root on the lowest bass string that has it and only the
// fifth below it (the augmented fifth for aug).
struct GuitarFixedChord {
    int root;
    int type;
    std::array<uint8_t, kGuitarStrings> frets;
    Bass bass;
};
constexpr GuitarFixedChord kGuitarFixed[] = {
    { 0,  0, {0, 1, 0, 2, 3, 3}, {4, 5, 3}}, // C
    { 0,  2, {0, 1, 3, 2, 3, 3}, {4, 5, 3}}, // C7
    { 7,  0, {3, 0, 0, 0, 2, 3}, {5, 4, 3}}, // G
    {11,  2, {2, 0, 2, 1, 2, 2}, {4, 5, 3}}, // B7
    { 0, 15, {4, 1, 1, 2, 3, 4}, {4, 5, 3}}, // Caug
    { 1, 15, {5, 2, 2, 3, 4, 5}, {4, 5, 3}}, // C#aug
    { 3, 15, {7, 4, 4, 5, 6, 7}, {4, 5, 3}}, // Ebaug
    { 5, 15, {9, 6, 6, 7, 8, 9}, {4, 5, 3}}, // Faug
    { 6, 15, {2, 3, 3, 0, 1, 2}, {5, 3, 4}}, // F#aug
    { 7, 15, {3, 0, 0, 1, 2, 3}, {5, 3, 4}}, // Gaug
    { 8, 15, {4, 1, 1, 2, 3, 4}, {5, 3, 4}}, // Abaug
    {10, 15, {2, 3, 3, 0, 1, 2}, {4, 5, 3}}, // Bbaug
    {11, 15, {3, 0, 0, 1, 2, 3}, {4, 5, 3}}, // Baug
    { 0, 17, {3, 3, 0, 2, 3, 3}, {4, 5, 3}}, // Cadd9
    { 1, 17, {1, 4, 1, 3, 4, 4}, {4, 5, 3}}, // C#add9
    { 5, 17, {5, 6, 0, 5, 8, 8}, {4, 5, 3}}, // Fadd9
    { 6, 17, {6, 7, 6, 6, 9, 9}, {4, 5, 3}}, // F#add9
    { 7, 17, {3, 3, 2, 0, 2, 3}, {5, 3, 4}}, // Gadd9
    { 8, 17, {4, 1, 3, 1, 3, 4}, {5, 3, 4}}, // Abadd9
    {10, 17, {1, 1, 3, 0, 1, 1}, {4, 5, 3}}, // Bbadd9
    {11, 17, {7, 4, 6, 4, 6, 7}, {5, 3, 4}}, // Badd9
    { 0, 20, {0, 0, 0, 0, 3, 3}, {4, 5, 3}}, // Cmaj9
    { 1, 20, {1, 1, 1, 1, 4, 4}, {4, 5, 3}}, // C#maj9
    { 5, 20, {5, 5, 0, 5, 8, 8}, {4, 5, 3}}, // Fmaj9
    { 6, 20, {6, 6, 6, 6, 9, 9}, {4, 5, 3}}, // F#maj9
    { 7, 20, {2, 3, 2, 0, 2, 3}, {5, 3, 4}}, // Gmaj9
    { 8, 20, {3, 1, 3, 1, 3, 4}, {5, 3, 4}}, // Abmaj9
    {10, 20, {1, 1, 2, 0, 1, 1}, {4, 5, 3}}, // Bbmaj9
    {11, 20, {6, 4, 6, 4, 6, 7}, {5, 3, 4}}, // Bmaj9
    { 0, 23, {3, 2, 3, 2, 3, 3}, {4, 5, 3}}, // C7b9
    { 1, 23, {4, 3, 4, 3, 4, 4}, {4, 5, 3}}, // C#7b9
    { 3, 23, {6, 5, 6, 5, 6, 6}, {4, 5, 3}}, // Eb7b9
    {10, 23, {1, 0, 1, 0, 1, 1}, {4, 5, 3}}, // Bb7b9
    {11, 23, {2, 1, 2, 1, 2, 2}, {4, 5, 3}}, // B7b9
};

// ----------------------------------------------------------------- banjo --
// Strings 0..4: D4 B3 G3 D3 and the short fifth string G4.
using BanjoRow = ShapeRow<uint8_t, kBanjoStrings>;

constexpr BanjoRow kBanjoA[] = {
    { 0, 2, 2, 2, 2, 2}, // ""
    { 1, 2, 1, 2, 2, 2}, // "m"
    { 2, 2, 2, 0, 2, 0}, // "7"
    { 3, 4, 2, 2, 2, 2}, // "6"
    { 4, 4, 1, 2, 2, 2}, // "m6"
    { 5, 2, 2, 1, 2, 1}, // "maj7"
    { 6, 2, 1, 0, 2, 0}, // "m7"
    { 7, 6, 1, 2, 2, 2}, // "mmaj7"
    { 8, 2, 2, 0, 3, 0}, // "aug7"
    { 9, 4, 1, 2, 1, 2}, // "dim7"
    {10, 5, 2, 4, 2, 4}, // "9"
    {11, 2, 1, 0, 1, 0}, // "m7-5"
    {12, 2, 3, 2, 2, 2}, // "sus4"
    {13, 2, 3, 0, 2, 0}, // "7sus4"
    {15,  3,  2,  2,  3,  2}, // "aug"
    {16,  2,  0,  2,  2,  2}, // "sus2"
    {17,  2,  2,  2,  2,  4}, // "add9"
    {18,  2,  5,  2,  2,  2}, // "5"
    {19,  2,  1,  0,  2,  4}, // "m9"
    {20,  2,  2,  1,  2,  4}, // "maj9"
    {21,  2,  3,  0,  2,  2}, // "11"
    {22,  4,  2,  2,  5,  0}, // "13"
    {23,  2,  2,  0,  2,  3}, // "7b9"
    {24,  2,  2,  0,  2,  5}, // "7#9"
};

constexpr BanjoRow kBanjoD[] = {
    { 0, 4, 3, 2, 4, 2}, // ""
    { 1, 3, 3, 2, 3, 2}, // "m"
    { 2, 4, 1, 2, 0, 2}, // "7"
    { 3, 4, 0, 2, 0, 2}, // "6"
    { 4, 3, 0, 2, 0, 2}, // "m6"
    { 5, 4, 2, 2, 0, 2}, // "maj7"
    { 6, 3, 1, 3, 0, 3}, // "m7"
    { 7, 3, 2, 2, 0, 2}, // "mmaj7"
    { 8, 4, 1, 3, 0, 3}, // "aug7"
    { 9, 3, 3, 1, 0, 1}, // "dim7"
    {10, 2, 1, 2, 0, 2}, // "9"
    {11, 3, 1, 1, 0, 1}, // "m7-5"
    {12, 5, 3, 2, 4, 2}, // "sus4"
    {13, 5, 1, 2, 0, 2}, // "7sus4"
    {15,  4,  3,  3,  4,  3}, // "aug"
    {16,  2,  3,  2,  2,  2}, // "sus2"
    {17,  2,  3,  2,  4,  2}, // "add9"
    {18,  0,  3,  2,  0,  2}, // "5"
    {19,  3,  1,  2,  2,  2}, // "m9"
    {20,  4,  2,  2,  2,  2}, // "maj9"
    {21,  2,  1,  0,  0,  2}, // "11"
    {22,  4,  1,  2,  4,  4}, // "13"
    {23,  4,  1,  2,  1,  2}, // "7b9"
    {24,  4,  1,  2,  3,  2}, // "7#9"
};

constexpr BanjoRow kBanjoE[] = {
    { 0, 2, 0, 1, 2, 1}, // ""
    { 1, 2, 0, 0, 2, 0}, // "m"
    { 2, 2, 0, 1, 0, 1}, // "7"
    { 3, 6, 2, 4, 2, 4}, // "6"
    { 4, 5, 2, 4, 2, 4}, // "m6"
    { 5, 6, 4, 4, 2, 4}, // "maj7"
    { 6, 2, 0, 0, 0, 0}, // "m7"
    { 7, 5, 4, 4, 2, 4}, // "mmaj7"
    { 8, 2, 3, 1, 2, 1}, // "aug7"
    { 9, 5, 2, 3, 2, 3}, // "dim7"
    {10, 4, 0, 1, 0, 1}, // "9"
    {11, 2, 3, 0, 2, 0}, // "m7-5"
    {12, 2, 0, 2, 2, 1}, // "sus4"
    {13, 2, 0, 2, 0, 1}, // "7sus4"
    {15,  2,  1,  1,  2,  1}, // "aug"
    {16,  2,  5,  4,  4,  4}, // "sus2"
    {17,  2,  5,  4,  4,  1}, // "add9"
    {18,  2,  5,  4,  2,  4}, // "5"
    {19,  2,  3,  4,  4,  0}, // "m9"
    {20,  6,  4,  4,  4,  4}, // "maj9"
    {21,  2,  0,  2,  0,  2}, // "11"
    {22,  2,  2,  1,  0,  1}, // "13"
    {23,  3,  0,  1,  0,  1}, // "7b9"
    {24,  2,  0,  0,  0,  1}, // "7#9"
};

// ------------------------------------------------------ mandolin, fiddle --
// Strings 0..3: E4 A3 D3 G2. Offsets below 0 are frets below rootFret.
using FMRow = ShapeRow<int8_t, kFMStrings>;

constexpr FMRow kMandlinG[] = {
    { 0,  0, -1,  2,  4}, // ""
    { 1,  0, -2,  2,  4}, // "m"
    { 2,  0,  2,  0,  1}, // "7"
    { 3,  0,  2, -1,  1}, // "6"
    { 4,  0, -2, -1,  4}, // "m6"
    { 5, -1, -1,  2,  4}, // "maj7"
    { 6,  0, -2,  0,  4}, // "m7"
    { 7, -1, -2,  2,  4}, // "mmaj7"
    { 8,  0,  3,  0,  1}, // "aug7"
    { 9,  0,  1, -1,  0}, // "dim7"
    {10,  0,  0,  2,  4}, // "9"
    {11,  0, -2,  0,  0}, // "m7-5"
    {12,  0,  0,  2,  4}, // "sus4"
    {13,  0,  0,  0,  1}, // "7sus4"
    {15,  0,  3,  2,  1}, // "aug"
    {16,  2,  2,  2,  4}, // "sus2"
    {17,  0, -1,  4,  4}, // "add9"
    {18,  0,  2,  2,  4}, // "5"
    {19,  0, -2,  0, -1}, // "m9"
    {20, -1, -1,  4,  4}, // "maj9"
    {21,  0,  0,  0,  2}, // "11"
    {22,  0,  4,  0,  1}, // "13"
    {23,  1,  2,  0,  1}, // "7b9"
    {24,  3,  2,  0,  1}, // "7#9"
};

constexpr FMRow kMandlinC[] = {
    { 0,  0,  0, -1,  2}, // ""
    { 1,  0,  0, -2,  2}, // "m"
    { 2,  0,  0,  2,  0}, // "7"
    { 3,  2,  0,  2,  4}, // "6"
    { 4,  0,  0, -2,  2}, // "m6"
    { 5,  0, -1,  2,  4}, // "maj7"
    { 6,  0,  0, -2,  2}, // "m7"
    { 7,  0, -1, -2,  2}, // "mmaj7"
    { 8,  3,  4,  3,  2}, // "aug7"
    { 9,  1,  3,  1,  2}, // "dim7"
    {10,  3,  3,  1,  2}, // "9"
    {11, -1,  0, -2,  0}, // "m7-5"
    {12,  0,  0,  0,  2}, // "sus4"
    {13,  0,  0,  2,  0}, // "7sus4"
    {15,  1,  0, -1,  2}, // "aug"
    {16,  0,  2,  2,  2}, // "sus2"
    {17,  0,  2, -1,  2}, // "add9"
    {18,  0,  0,  2,  2}, // "5"
    {19,  0,  2, -2,  0}, // "m9"
    {20,  0, -1, -1,  4}, // "maj9"
    {21,  0,  0,  0,  0}, // "11"
    {22,  2,  0, -1,  0}, // "13"
    {23,  0,  1, -1,  0}, // "7b9"
    {24,  0,  3, -1,  0}, // "7#9"
};

// ------------------------------------------------------ selector tables --
enum class Shape : uint8_t { A, D, E, G, C };

struct Placement {
    int root;
    Shape shape;
    int rootFret;
};

constexpr Placement kGuitarByRoot[] = {
    { 0, Shape::A, 3}, { 1, Shape::A, 4}, { 2, Shape::D, 0}, { 3, Shape::D, 1},
    { 4, Shape::E, 0}, { 5, Shape::E, 1}, { 6, Shape::E, 2}, { 7, Shape::E, 3},
    { 8, Shape::E, 4}, { 9, Shape::A, 0}, {10, Shape::A, 1}, {11, Shape::A, 2},
};

constexpr Placement kBanjoByRoot[] = {
    { 0, Shape::A, 3}, { 1, Shape::A, 4}, { 2, Shape::D, 0}, { 3, Shape::D, 1},
    { 4, Shape::D, 2}, { 5, Shape::E, 1}, { 6, Shape::E, 2}, { 7, Shape::E, 3},
    { 8, Shape::E, 4}, { 9, Shape::A, 0}, {10, Shape::A, 1}, {11, Shape::A, 2},
};

constexpr Placement kFMByRoot[] = {
    { 0, Shape::C, 3}, { 1, Shape::C, 4}, { 2, Shape::C, 5}, { 3, Shape::C, 6},
    { 4, Shape::C, 7}, { 5, Shape::C, 8}, { 6, Shape::C, 9}, { 7, Shape::G, 3},
    { 8, Shape::G, 4}, { 9, Shape::G, 5}, {10, Shape::G, 6}, {11, Shape::G, 7},
};

// The added types whose guitar shape for a root is another than the root's
// own: where the root's shape would sound a foreign note or stretch past four
// frets, the nearest shape that fits.
struct AddedPlacement {
    int type;
    int root;
    Shape shape;
    int rootFret;
};
constexpr AddedPlacement kGuitarAddedByRoot[] = {
    {16,  5, Shape::D, 3}, {16,  6, Shape::D, 4}, {16,  7, Shape::D, 5}, {16,  8, Shape::D, 6}, // sus2
    {19,  0, Shape::E, 8}, {19,  1, Shape::E, 9}, {19, 10, Shape::E, 6}, {19, 11, Shape::E, 7}, // m9
    {22,  3, Shape::A, 6},                                                                       // 13
    {24,  0, Shape::E, 8}, {24,  1, Shape::E, 9}, {24, 10, Shape::E, 6}, {24, 11, Shape::E, 7}, // 7#9
};

template <std::size_t Rows>
constexpr bool rowsInRootOrder(const Placement (&rows)[Rows], Shape s1, Shape s2, Shape s3)
{
    if (Rows != kRoots) return false;
    for (std::size_t r = 0; r < Rows; ++r) {
        if (rows[r].root != static_cast<int>(r)) return false;
        if (rows[r].shape != s1 && rows[r].shape != s2 && rows[r].shape != s3) return false;
    }
    return true;
}

// ------------------------------------------------------------ placement --
constexpr bool knownType(int type) { return hasChordRow(type); }

// Roots are pitch classes; anything else is taken modulo 12 so that no table
// is read out of its bounds.
constexpr int rootIndex(int root)
{
    return root >= 0 && root < kRoots ? root : ((root % kRoots) + kRoots) % kRoots;
}

template <typename T, int N>
constexpr std::array<uint8_t, N> place(const ShapeRow<T, N> (&rows)[kShapeRows], int rootFret,
                                       int type)
{
    std::array<uint8_t, N> frets{};
    for (int i = 0; i < N; ++i)
        frets[i] = static_cast<uint8_t>(rootFret + rows[rowIndex(type)].offset[i]);
    return frets;
}

struct GuitarFingering {
    std::array<uint8_t, kGuitarStrings> frets;
    Bass bass;
};

constexpr const openTuning& tuningOf(instrument kind)
{
    for (const openTuning& t : kOpenTunings)
        if (t.kind == kind) return t;
    return kOpenTunings[0];
}

constexpr int soundingClass(const openTuning& t, int string, int fret) { return (t.note[string] + fret) % 12; }

// A fingering sounds only its chord's notes: a string the shape leaves on a
// foreign note moves to the nearest fret that sounds a chord note (the lower
// one when two are as near, never below the nut). Every other string stays.
template <std::size_t N>
constexpr std::array<uint8_t, N> onlyChordTones(std::array<uint8_t, N> frets, instrument kind, int root, int type)
{
    const openTuning& t = tuningOf(kind);
    for (std::size_t i = 0; i < N; ++i) {
        const int fret = frets[i];
        if (isChordTone(root, type, soundingClass(t, int(i), fret))) continue;
        for (int away = 1; away < 12; ++away) {
            if (fret - away >= 0 && isChordTone(root, type, soundingClass(t, int(i), fret - away))) {
                frets[i] = static_cast<uint8_t>(fret - away);
                break;
            }
            if (isChordTone(root, type, soundingClass(t, int(i), fret + away))) {
                frets[i] = static_cast<uint8_t>(fret + away);
                break;
            }
        }
    }
    return frets;
}

constexpr const GuitarShape& guitarShape(Shape s)
{
    return s == Shape::A ? kShapeA : s == Shape::D ? kShapeD : kShapeE;
}

constexpr GuitarFingering guitarPlace(const GuitarShape& shape, int rootFret, int type)
{
    return {place(shape.rows, rootFret, type), type < kChordTypes ? shape.bass : shape.addedBass};
}

// Precondition: knownType(type).
// The shape as drawn, placed for root, before any string is moved.
constexpr GuitarFingering guitarDrawn(int root, int type)
{
    root = rootIndex(root);
    for (const GuitarFixedChord& fixed : kGuitarFixed)
        if (fixed.root == root && fixed.type == type) return {fixed.frets, fixed.bass};
    Placement p = kGuitarByRoot[root];
    for (const AddedPlacement& a : kGuitarAddedByRoot)
        if (a.type == type && a.root == root) p = {root, a.shape, a.rootFret};
    return guitarPlace(guitarShape(p.shape), p.rootFret, type);
}

constexpr GuitarFingering guitarFingering(int root, int type)
{
    GuitarFingering f = guitarDrawn(root, type);
    f.frets = onlyChordTones(f.frets, GUITAR6, rootIndex(root), type);
    return f;
}

constexpr const BanjoRow (&banjoShape(Shape s))[kShapeRows]
{
    return s == Shape::A ? kBanjoA : s == Shape::D ? kBanjoD : kBanjoE;
}

constexpr std::array<uint8_t, kBanjoStrings> banjoDrawn(int root, int type)
{
    const Placement& p = kBanjoByRoot[rootIndex(root)];
    return place(banjoShape(p.shape), p.rootFret, type);
}

constexpr std::array<uint8_t, kBanjoStrings> banjoFingering(int root, int type)
{
    return onlyChordTones(banjoDrawn(root, type), BANJO5G, rootIndex(root), type);
}

constexpr const FMRow (&fmShape(Shape s))[kShapeRows]
{
    return s == Shape::G ? kMandlinG : kMandlinC;
}

constexpr std::array<uint8_t, kFMStrings> fmDrawn(int root, int type)
{
    const Placement& p = kFMByRoot[rootIndex(root)];
    return place(fmShape(p.shape), p.rootFret, type);
}

constexpr std::array<uint8_t, kFMStrings> fmFingering(int root, int type)
{
    return onlyChordTones(fmDrawn(root, type), MANDLIN, rootIndex(root), type);
}

// --------------------------------------------------------------- checks --
static_assert(rowsInTypeOrder(kGuitarA) && rowsInTypeOrder(kGuitarD) && rowsInTypeOrder(kGuitarE));
static_assert(rowsInTypeOrder(kBanjoA) && rowsInTypeOrder(kBanjoD) && rowsInTypeOrder(kBanjoE));
static_assert(rowsInTypeOrder(kMandlinG) && rowsInTypeOrder(kMandlinC));
static_assert(rowsInRootOrder(kGuitarByRoot, Shape::A, Shape::D, Shape::E));
static_assert(rowsInRootOrder(kBanjoByRoot, Shape::A, Shape::D, Shape::E));
static_assert(rowsInRootOrder(kFMByRoot, Shape::G, Shape::C, Shape::C));

// The first bass string of a guitar shape is the one the shape places the
// root on: its offset is 0 in every row.
constexpr bool firstBassOpenInShape(const GuitarShape& shape)
{
    for (const GuitarRow& row : shape.rows)
        if (row.offset[shape.bass[0]] != 0) return false;
    return true;
}
static_assert(firstBassOpenInShape(kShapeA) && firstBassOpenInShape(kShapeD) &&
              firstBassOpenInShape(kShapeE));

// Lowest and highest fret of every form over every root and type: no fret
// below 0 (1 on mandolin and fiddle) and none above 13, which is reached.
struct FretRange {
    int low;
    int high;
};
template <typename Frets>
constexpr void widen(FretRange& r, const Frets& frets)
{
    for (uint8_t f : frets) {
        if (f < r.low) r.low = f;
        if (f > r.high) r.high = f;
    }
}
constexpr FretRange guitarRange()
{
    FretRange r{255, 0};
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type)) widen(r, guitarFingering(root, type).frets);
    return r;
}
constexpr FretRange banjoRange()
{
    FretRange r{255, 0};
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type)) widen(r, banjoFingering(root, type));
    return r;
}
constexpr FretRange fmRange()
{
    FretRange r{255, 0};
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type)) widen(r, fmFingering(root, type));
    return r;
}
static_assert(guitarRange().low == 0 && guitarRange().high <= 13);
static_assert(banjoRange().low == 0 && banjoRange().high <= 13);
static_assert(fmRange().low >= 1 && fmRange().high == 13);

// No fingering sounds a note outside its chord.
template <typename Frets>
constexpr bool soundsOnlyChordTones(const Frets& frets, instrument kind, int root, int type)
{
    for (std::size_t i = 0; i < frets.size(); ++i)
        if (!isChordTone(root, type, soundingClass(tuningOf(kind), int(i), frets[i]))) return false;
    return true;
}
constexpr bool everyFingeringSoundsOnlyChordTones()
{
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type) && (!soundsOnlyChordTones(guitarFingering(root, type).frets, GUITAR6, root, type) ||
                                      !soundsOnlyChordTones(banjoFingering(root, type), BANJO5G, root, type) ||
                                      !soundsOnlyChordTones(fmFingering(root, type), MANDLIN, root, type)))
                return false;
    return true;
}
static_assert(everyFingeringSoundsOnlyChordTones());

// A later type's guitar chord is in a hand's reach: at most four fingers
// on the top five strings, the fretted strings within four frets (six for
// the power chord, whose six strings hold only roots and fifths).
constexpr bool laterGuitarChordsInReach()
{
    for (int root = 0; root < kRoots; ++root)
        for (int type = kFirstAddedType; type < kAllChordTypes; ++type) {
            const std::array<uint8_t, kGuitarStrings>& frets = guitarFingering(root, type).frets;
            int low = 99, high = 0;
            for (uint8_t f : frets)
                if (f > 0) {
                    low = f < low ? f : low;
                    high = f > high ? f : high;
                }
            if (guitarFingers(frets) > 4 || (high > 0 && high - low > (type == 18 ? 5 : 3))) return false;
        }
    return true;
}
static_assert(laterGuitarChordsInReach());

// Every fixed fingering whose shape as drawn sounds a foreign note, as the
// rule above mends it (the mandolin's are the fiddle's too): the suspended
// chords whose shape sounds the third among them. A change to a shape, a
// chord row or the rule shows here; the later types' shapes need no mending.
struct Mended {
    instrument kind;
    int root;
    int type;
    std::array<uint8_t, kGuitarStrings> frets;
};
constexpr Mended kMended[] = {
    {BANJO5G,  0,  8, {6, 5, 3, 6, 3}}, // Caug7 from 5-5-3-6-3
    {BANJO5G,  0, 11, {4, 4, 3, 4, 3}}, // Cm7-5 from 5-4-3-4-3
    {BANJO5G,  1,  8, {7, 6, 4, 7, 4}}, // C#aug7 from 6-6-4-7-4
    {BANJO5G,  1, 11, {5, 5, 4, 5, 4}}, // C#m7-5 from 6-5-4-5-4
    {BANJO5G,  2,  6, {3, 1, 2, 0, 2}}, // Dm7 from 3-1-3-0-3
    {BANJO5G,  2, 12, {5, 3, 2, 5, 2}}, // Dsus4 from 5-3-2-4-2
    {BANJO5G,  3,  6, {4, 2, 3, 1, 3}}, // D#m7 from 4-2-4-1-4
    {BANJO5G,  3, 12, {6, 4, 3, 6, 3}}, // D#sus4 from 6-4-3-5-3
    {BANJO5G,  4,  6, {5, 3, 4, 2, 4}}, // Em7 from 5-3-5-2-5
    {BANJO5G,  4, 12, {7, 5, 4, 7, 4}}, // Esus4 from 7-5-4-6-4
    {BANJO5G,  5, 12, {3, 1, 3, 3, 3}}, // Fsus4 from 3-1-3-3-2
    {BANJO5G,  5, 13, {3, 1, 3, 1, 3}}, // F7sus4 from 3-1-3-1-2
    {BANJO5G,  6, 12, {4, 2, 4, 4, 4}}, // F#sus4 from 4-2-4-4-3
    {BANJO5G,  6, 13, {4, 2, 4, 2, 4}}, // F#7sus4 from 4-2-4-2-3
    {BANJO5G,  7, 12, {5, 3, 5, 5, 5}}, // Gsus4 from 5-3-5-5-4
    {BANJO5G,  7, 13, {5, 3, 5, 3, 5}}, // G7sus4 from 5-3-5-3-4
    {BANJO5G,  8, 12, {6, 4, 6, 6, 6}}, // G#sus4 from 6-4-6-6-5
    {BANJO5G,  8, 13, {6, 4, 6, 4, 6}}, // G#7sus4 from 6-4-6-4-5
    {BANJO5G,  9,  8, {3, 2, 0, 3, 0}}, // Aaug7 from 2-2-0-3-0
    {BANJO5G,  9, 11, {1, 1, 0, 1, 0}}, // Am7-5 from 2-1-0-1-0
    {BANJO5G, 10,  8, {4, 3, 1, 4, 1}}, // A#aug7 from 3-3-1-4-1
    {BANJO5G, 10, 11, {2, 2, 1, 2, 1}}, // A#m7-5 from 3-2-1-2-1
    {BANJO5G, 11,  8, {5, 4, 2, 5, 2}}, // Baug7 from 4-4-2-5-2
    {BANJO5G, 11, 11, {3, 3, 2, 3, 2}}, // Bm7-5 from 4-3-2-3-2
    {GUITAR6,  0,  8, {4, 5, 3, 6, 3, 4}}, // Caug7 from 3-5-3-6-3-4
    {GUITAR6,  0, 11, {2, 4, 3, 4, 3, 2}}, // Cm7-5 from 3-4-3-4-3-4
    {GUITAR6,  1,  8, {5, 6, 4, 7, 4, 5}}, // C#aug7 from 4-6-4-7-4-5
    {GUITAR6,  1, 11, {3, 5, 4, 5, 4, 3}}, // C#m7-5 from 4-5-4-5-4-5
    {GUITAR6,  2,  6, {1, 1, 2, 0, 0, 1}}, // Dm7 from 1-1-3-0-0-1
    {GUITAR6,  2, 12, {3, 3, 2, 0, 0, 3}}, // Dsus4 from 3-3-2-0-0-2
    {GUITAR6,  2, 13, {3, 1, 2, 0, 0, 3}}, // D7sus4 from 3-1-2-0-0-2
    {GUITAR6,  3,  6, {2, 2, 3, 1, 1, 2}}, // D#m7 from 2-2-4-1-1-2
    {GUITAR6,  3, 12, {4, 4, 3, 1, 1, 4}}, // D#sus4 from 4-4-3-1-1-3
    {GUITAR6,  3, 13, {4, 2, 3, 1, 1, 4}}, // D#7sus4 from 4-2-3-1-1-3
    {GUITAR6,  4,  9, {3, 2, 3, 2, 4, 0}}, // Edim7 from 3-2-3-2-3-0
    {GUITAR6,  5,  9, {4, 3, 4, 3, 5, 1}}, // Fdim7 from 4-3-4-3-4-1
    {GUITAR6,  6,  9, {5, 4, 5, 4, 6, 2}}, // F#dim7 from 5-4-5-4-5-2
    {GUITAR6,  7,  9, {6, 5, 6, 5, 7, 3}}, // Gdim7 from 6-5-6-5-6-3
    {GUITAR6,  8,  9, {7, 6, 7, 6, 8, 4}}, // G#dim7 from 7-6-7-6-7-4
    {GUITAR6,  9,  8, {1, 2, 0, 3, 0, 1}}, // Aaug7 from 0-2-0-3-0-1
    {GUITAR6,  9, 11, {3, 1, 0, 1, 0, 3}}, // Am7-5 from 0-1-0-1-0-1
    {GUITAR6, 10,  8, {2, 3, 1, 4, 1, 2}}, // A#aug7 from 1-3-1-4-1-2
    {GUITAR6, 10, 11, {0, 2, 1, 2, 1, 0}}, // A#m7-5 from 1-2-1-2-1-2
    {GUITAR6, 11,  8, {3, 4, 2, 5, 2, 3}}, // Baug7 from 2-4-2-5-2-3
    {GUITAR6, 11, 11, {1, 3, 2, 3, 2, 1}}, // Bm7-5 from 2-3-2-3-2-3
    {MANDLIN,  0,  9, {5, 6, 4, 5}}, // Cdim7 from 4-6-4-5
    {MANDLIN,  0, 10, {6, 5, 5, 5}}, // C9 from 6-6-4-5
    {MANDLIN,  1,  9, {6, 7, 5, 6}}, // C#dim7 from 5-7-5-6
    {MANDLIN,  1, 10, {7, 6, 6, 6}}, // C#9 from 7-7-5-6
    {MANDLIN,  2,  9, {7, 8, 6, 7}}, // Ddim7 from 6-8-6-7
    {MANDLIN,  2, 10, {8, 7, 7, 7}}, // D9 from 8-8-6-7
    {MANDLIN,  3,  9, {8, 9, 7, 8}}, // D#dim7 from 7-9-7-8
    {MANDLIN,  3, 10, {9, 8, 8, 8}}, // D#9 from 9-9-7-8
    {MANDLIN,  4,  9, {9, 10, 8, 9}}, // Edim7 from 8-10-8-9
    {MANDLIN,  4, 10, {10, 9, 9, 9}}, // E9 from 10-10-8-9
    {MANDLIN,  5,  9, {10, 11, 9, 10}}, // Fdim7 from 9-11-9-10
    {MANDLIN,  5, 10, {11, 10, 10, 10}}, // F9 from 11-11-9-10
    {MANDLIN,  6,  9, {11, 12, 10, 11}}, // F#dim7 from 10-12-10-11
    {MANDLIN,  6, 10, {12, 11, 11, 11}}, // F#9 from 12-12-10-11
    {MANDLIN,  7, 10, {3, 2, 5, 7}}, // G9 from 3-3-5-7
    {MANDLIN,  7, 13, {3, 3, 3, 5}}, // G7sus4 from 3-3-3-4
    {MANDLIN,  8, 10, {4, 3, 6, 8}}, // G#9 from 4-4-6-8
    {MANDLIN,  8, 13, {4, 4, 4, 6}}, // G#7sus4 from 4-4-4-5
    {MANDLIN,  9, 10, {5, 4, 7, 9}}, // A9 from 5-5-7-9
    {MANDLIN,  9, 13, {5, 5, 5, 7}}, // A7sus4 from 5-5-5-6
    {MANDLIN, 10, 10, {6, 5, 8, 10}}, // A#9 from 6-6-8-10
    {MANDLIN, 10, 13, {6, 6, 6, 8}}, // A#7sus4 from 6-6-6-7
    {MANDLIN, 11, 10, {7, 6, 9, 11}}, // B9 from 7-7-9-11
    {MANDLIN, 11, 13, {7, 7, 7, 9}}, // B7sus4 from 7-7-7-8
};

template <std::size_t N>
constexpr bool sameFrets(const std::array<uint8_t, N>& a, const std::array<uint8_t, kGuitarStrings>& b)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The listed fingering of kind, root and type, or nullptr.
constexpr const Mended* mendedRow(instrument kind, int root, int type)
{
    for (const Mended& m : kMended)
        if (m.kind == kind && m.root == root && m.type == type) return &m;
    return nullptr;
}

template <std::size_t N>
constexpr bool listedIfMended(instrument kind, int root, int type, const std::array<uint8_t, N>& drawn,
                              const std::array<uint8_t, N>& played)
{
    const Mended* m = mendedRow(kind, root, type);
    return drawn == played ? m == nullptr : m != nullptr && sameFrets(played, m->frets);
}

constexpr bool mendedAsListed()
{
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type) &&
                !(listedIfMended(GUITAR6, root, type, guitarDrawn(root, type).frets, guitarFingering(root, type).frets) &&
                  listedIfMended(BANJO5G, root, type, banjoDrawn(root, type), banjoFingering(root, type)) &&
                  listedIfMended(MANDLIN, root, type, fmDrawn(root, type), fmFingering(root, type))))
                return false;
    return true;
}
static_assert(mendedAsListed());

// A few fingerings, checked where they are made.
static_assert(guitarFingering(7, 2).frets == std::array<uint8_t, 6>{3, 3, 4, 3, 5, 3});
static_assert(banjoFingering(4, 0) == std::array<uint8_t, 5>{6, 5, 4, 6, 4});
static_assert(fmFingering(6, 3) == std::array<uint8_t, 4>{11, 9, 11, 13});

// Every root and type worked out at compile time: a voicing is then one
// look-up, however many chords a conversion voices.
template <typename Fingering, Fingering (*finger)(int, int)>
constexpr auto everyFingering()
{
    std::array<std::array<Fingering, kAllChordTypes>, kRoots> table{};
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type)) table[root][type] = finger(root, type);
    return table;
}
constexpr auto kGuitarFingerings = everyFingering<GuitarFingering, guitarFingering>();
constexpr auto kBanjoFingerings = everyFingering<std::array<uint8_t, kBanjoStrings>, banjoFingering>();
constexpr auto kFMFingerings = everyFingering<std::array<uint8_t, kFMStrings>, fmFingering>();

// ---------------------------------------------------------------- output --
template <std::size_t N>
void writeFrets(uchar* string, const std::array<uint8_t, N>& frets)
{
    for (std::size_t i = 0; i < N; ++i) string[i] = frets[i];
}

void writeGuitar(uchar* string, int* bass, const GuitarFingering& f)
{
    writeFrets(string, f.frets);
    for (std::size_t i = 0; i < f.bass.size(); ++i) bass[i] = f.bass[i];
}

} // namespace

// Selectors: -1 and nothing written for a type without a row.

int chordFormG(uchar* string, int* bass, int root, int type)
{
    if (!knownType(type)) return -1;
    writeGuitar(string, bass, kGuitarFingerings[rootIndex(root)][type]);
    return 0;
}

int chordFormB(uchar* string, int root, int type)
{
    if (!knownType(type)) return -1;
    writeFrets(string, kBanjoFingerings[rootIndex(root)][type]);
    return 0;
}

int chordFormFM(uchar* string, int root, int type)
{
    if (!knownType(type)) return -1;
    writeFrets(string, kFMFingerings[rootIndex(root)][type]);
    return 0;
}

// Shapes: a type outside the table writes nothing.

void guitarA(uchar* string, int* bass, int rootFret, int type)
{
    if (knownType(type)) writeGuitar(string, bass, guitarPlace(kShapeA, rootFret, type));
}

void guitarD(uchar* string, int* bass, int rootFret, int type)
{
    if (knownType(type)) writeGuitar(string, bass, guitarPlace(kShapeD, rootFret, type));
}

void guitarE(uchar* string, int* bass, int rootFret, int type)
{
    if (knownType(type)) writeGuitar(string, bass, guitarPlace(kShapeE, rootFret, type));
}

void banjo5gA(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kBanjoA, rootFret, type));
}

void banjo5gD(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kBanjoD, rootFret, type));
}

void banjo5gE(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kBanjoE, rootFret, type));
}

void mandlinG(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kMandlinG, rootFret, type));
}

void mandlinC(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kMandlinC, rootFret, type));
}
