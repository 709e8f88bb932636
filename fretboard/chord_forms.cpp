// chord_forms.cpp -- the band's fixed fingerings, the default reading.
//
// Every shape is a table of fret offsets: a row per chord type of chordTBL
// (0..13), a column per string; the later types' rows of each shape (15..24)
// are in the table of added fingerings (fretboard/fingering_table.h), with
// the guitar's chords of those types fingered on their own and every
// fingering the foreign-note rule below mends. A selector table per
// instrument gives the shape and the fret it is placed at (rootFret) for
// every root. All of it is constexpr, so the checks at the end run at
// compile time over every root and type.
#include "fretboard/chord_forms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "fretboard/fingering_table.h"
#include "fretboard/instrument_part.h"

namespace {

using fingeringTable::fingeringRow;
using fingeringTable::kRows;
using fingeringTable::rowForm;

constexpr int kGuitarStrings = 6;
constexpr int kBanjoStrings = 5;
constexpr int kFMStrings = 4; // mandolin and fiddle
constexpr int kRoots = 12;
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
    if (Rows != kChordTypes) return false;
    for (int type = 0; type < kChordTypes; ++type)
        if (rows[type].type != type) return false;
    return true;
}

// A movable shape: its rows of the original types, and the form of its rows
// of the later types in the table of added fingerings.
template <typename T, int N>
struct MovableShape {
    const ShapeRow<T, N> (&rows)[kChordTypes];
    instrument kind;
    rowForm form;
};

// The table's row of a later type on a shape, or nullptr.
constexpr const fingeringRow* laterShapeRow(instrument kind, rowForm form, int type)
{
    for (const fingeringRow& r : kRows)
        if (r.reading == voicingReading::classic && r.kind == kind && r.form == form && r.type == type) return &r;
    return nullptr;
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
};

// Bass strings (bass[0], bass[1], bass[2]) of each guitar shape: the
// root's string first. The later types' rows carry their own.
using Bass = std::array<int, 3>;
constexpr Bass kGuitarABass = {4, 5, 3};
constexpr Bass kGuitarDBass = {3, 4, 5};
constexpr Bass kGuitarEBass = {5, 3, 4};

struct GuitarShape {
    MovableShape<uint8_t, kGuitarStrings> shape;
    Bass bass;
};
constexpr GuitarShape kShapeA{{kGuitarA, GUITAR6, rowForm::shapeA}, kGuitarABass};
constexpr GuitarShape kShapeD{{kGuitarD, GUITAR6, rowForm::shapeD}, kGuitarDBass};
constexpr GuitarShape kShapeE{{kGuitarE, GUITAR6, rowForm::shapeE}, kGuitarEBass};

// The open chords the guitar plays from fixed frets before any shape.
struct GuitarOpenChord {
    int root;
    int type;
    std::array<uint8_t, kGuitarStrings> frets;
    Bass bass;
};
constexpr GuitarOpenChord kGuitarOpen[] = {
    { 0, 0, {0, 1, 0, 2, 3, 3}, {4, 5, 3}}, // C
    { 0, 2, {0, 1, 3, 2, 3, 3}, {4, 5, 3}}, // C7
    { 7, 0, {3, 0, 0, 0, 2, 3}, {5, 4, 3}}, // G
    {11, 2, {2, 0, 2, 1, 2, 2}, {4, 5, 3}}, // B7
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
};

using BanjoShape = MovableShape<uint8_t, kBanjoStrings>;
constexpr BanjoShape kBanjoShapeA{kBanjoA, BANJO5G, rowForm::shapeA};
constexpr BanjoShape kBanjoShapeD{kBanjoD, BANJO5G, rowForm::shapeD};
constexpr BanjoShape kBanjoShapeE{kBanjoE, BANJO5G, rowForm::shapeE};
using FMShape = MovableShape<int8_t, kFMStrings>;
constexpr FMShape kMandlinShapeG{kMandlinG, MANDLIN, rowForm::shapeG};
constexpr FMShape kMandlinShapeC{kMandlinC, MANDLIN, rowForm::shapeC};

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

// Precondition: knownType(type); every shape has a row of every later type
// (checked below).
template <typename T, int N>
constexpr std::array<uint8_t, N> place(const MovableShape<T, N>& shape, int rootFret, int type)
{
    const fingeringRow* later = type < kChordTypes ? nullptr : laterShapeRow(shape.kind, shape.form, type);
    std::array<uint8_t, N> frets{};
    for (int i = 0; i < N; ++i)
        frets[i] = static_cast<uint8_t>(rootFret + (later ? int(later->frets[i]) : int(shape.rows[type].offset[i])));
    return frets;
}

template <std::size_t N>
constexpr Bass bassOf(const std::array<int8_t, N>& strings)
{
    return {strings[0], strings[1], strings[2]};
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
    return {place(shape.shape, rootFret, type),
            type < kChordTypes ? shape.bass : bassOf(laterShapeRow(GUITAR6, shape.shape.form, type)->bass)};
}

// Precondition: knownType(type).
// The shape as drawn, placed for root, before any string is moved.
constexpr GuitarFingering guitarDrawn(int root, int type)
{
    root = rootIndex(root);
    for (const GuitarOpenChord& open : kGuitarOpen)
        if (open.root == root && open.type == type) return {open.frets, open.bass};
    for (const fingeringRow& r : kRows)
        if (r.reading == voicingReading::classic && r.kind == GUITAR6 && r.form == rowForm::chord && r.root == root &&
            r.type == type) {
            GuitarFingering f{};
            for (int i = 0; i < kGuitarStrings; ++i) f.frets[i] = static_cast<uint8_t>(r.frets[i]);
            f.bass = bassOf(r.bass);
            return f;
        }
    const Placement& p = kGuitarByRoot[root];
    return guitarPlace(guitarShape(p.shape), p.rootFret, type);
}

constexpr GuitarFingering guitarFingering(int root, int type)
{
    GuitarFingering f = guitarDrawn(root, type);
    f.frets = onlyChordTones(f.frets, GUITAR6, rootIndex(root), type);
    return f;
}

constexpr const BanjoShape& banjoShape(Shape s)
{
    return s == Shape::A ? kBanjoShapeA : s == Shape::D ? kBanjoShapeD : kBanjoShapeE;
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

constexpr const FMShape& fmShape(Shape s)
{
    return s == Shape::G ? kMandlinShapeG : kMandlinShapeC;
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

// Every shape has one row of every later type in the table of added
// fingerings, and the table no shape row of a form the instrument lacks.
template <typename... Shapes>
constexpr bool laterRowsOnEveryShape(instrument kind, const Shapes&... shapes)
{
    for (int type = kFirstAddedType; type < kAllChordTypes; ++type)
        if ((!laterShapeRow(kind, shapes.form, type) || ...)) return false;
    for (const fingeringRow& r : kRows)
        if (r.reading == voicingReading::classic && r.kind == kind && fingeringTable::isShape(r.form) &&
            ((r.form != shapes.form) && ...))
            return false;
    return true;
}
static_assert(laterRowsOnEveryShape(GUITAR6, kShapeA.shape, kShapeD.shape, kShapeE.shape));
static_assert(laterRowsOnEveryShape(BANJO5G, kBanjoShapeA, kBanjoShapeD, kBanjoShapeE));
static_assert(laterRowsOnEveryShape(MANDLIN, kMandlinShapeG, kMandlinShapeC));
static_assert(laterRowsOnEveryShape(FIDDLE));

// The first bass string of a guitar shape is the one the shape places the
// root on: its offset is 0 in every row, the later types' too.
constexpr bool firstBassOpenInShape(const GuitarShape& shape)
{
    for (const GuitarRow& row : shape.shape.rows)
        if (row.offset[shape.bass[0]] != 0) return false;
    for (int type = kFirstAddedType; type < kAllChordTypes; ++type) {
        const fingeringRow& later = *laterShapeRow(GUITAR6, shape.shape.form, type);
        if (later.frets[later.bass[0]] != 0) return false;
    }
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

// A later type's guitar bass alternates the root's string and the fifth's
// (the augmented fifth of aug): the bass strings as the fingering frets them.
constexpr bool laterGuitarBassRootThenFifth()
{
    const openTuning& t = tuningOf(GUITAR6);
    for (int root = 0; root < kRoots; ++root)
        for (int type = kFirstAddedType; type < kAllChordTypes; ++type) {
            const GuitarFingering f = guitarFingering(root, type);
            const int fifth = (root + (type == 15 ? 8 : 7)) % 12;
            if (soundingClass(t, f.bass[0], f.frets[f.bass[0]]) != root ||
                soundingClass(t, f.bass[1], f.frets[f.bass[1]]) != fifth)
                return false;
        }
    return true;
}
static_assert(laterGuitarBassRootThenFifth());

// The rule mends exactly the fingerings the table of added fingerings lists
// as mended, to exactly the listed frets: a change to a shape, a chord row or
// the rule shows here. The later types' shapes need no mending.
template <std::size_t N>
constexpr bool sameFrets(const std::array<uint8_t, N>& a, const std::array<int8_t, kGuitarStrings>& b)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The listed fingering of kind, root and type, or nullptr.
constexpr const fingeringRow* mendedRow(instrument kind, int root, int type)
{
    for (const fingeringRow& r : kRows)
        if (r.reading == voicingReading::classic && r.form == rowForm::mended && r.kind == kind && r.root == root &&
            r.type == type)
            return &r;
    return nullptr;
}

template <std::size_t N>
constexpr bool listedIfMended(instrument kind, int root, int type, const std::array<uint8_t, N>& drawn,
                              const std::array<uint8_t, N>& played)
{
    const fingeringRow* m = mendedRow(kind, root, type);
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
    if (knownType(type)) writeFrets(string, place(kBanjoShapeA, rootFret, type));
}

void banjo5gD(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kBanjoShapeD, rootFret, type));
}

void banjo5gE(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kBanjoShapeE, rootFret, type));
}

void mandlinG(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kMandlinShapeG, rootFret, type));
}

void mandlinC(uchar* string, int rootFret, int type)
{
    if (knownType(type)) writeFrets(string, place(kMandlinShapeC, rootFret, type));
}
