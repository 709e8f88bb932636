// chord_forms_test.cpp -- the chord forms (selectors and shapes).
#include "fretboard/chord_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <vector>

#include "fretboard/instrument_part.h"

namespace {

using Frets6 = std::array<int, 6>;
using Frets5 = std::array<int, 5>;
using Frets4 = std::array<int, 4>;
using Bass = std::array<int, 3>;

constexpr uchar kUntouched = 0xEE; // sentinel in output arrays
// Both sentinels lie outside what the forms produce: 0xEE reads back as 238, far above the highest
// fret of 13, and a bass entry is a string index from 0 to 5.
constexpr int kUntouchedBass = -77;

// Widening to int makes gtest print a mismatch as numbers rather than characters. The pointer must
// have at least N elements behind it.
template <std::size_t N>
std::array<int, N> toInts(const uchar* frets)
{
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = frets[i];
    return out;
}

// result is 0 when the chord was placed and -1 when the type was refused; in the second case the
// other two fields still hold the sentinels that guitar() put there.
struct GuitarOut {
    int result;
    Frets6 frets;
    Bass bass;
};

// Fills both arrays with sentinels before the call, so the refusal tests can tell an untouched
// array from one written with plausible frets. banjo() and mandolin() do the same for instruments
// without bass strings.
GuitarOut guitar(int root, int type)
{
    uchar frets[6];
    int bass[3];
    std::fill(std::begin(frets), std::end(frets), kUntouched);
    std::fill(std::begin(bass), std::end(bass), kUntouchedBass);
    const int result = chordFormG(frets, bass, root, type);
    return {result, toInts<6>(frets), {bass[0], bass[1], bass[2]}};
}

std::pair<int, Frets5> banjo(int root, int type)
{
    uchar frets[5];
    std::fill(std::begin(frets), std::end(frets), kUntouched);
    const int result = chordFormB(frets, root, type);
    return {result, toInts<5>(frets)};
}

std::pair<int, Frets4> mandolin(int root, int type)
{
    uchar frets[4];
    std::fill(std::begin(frets), std::end(frets), kUntouched);
    const int result = chordFormFM(frets, root, type);
    return {result, toInts<4>(frets)};
}

// ------------------------------------------------------------- guitar --

struct GuitarCase {
    const char* what;
    // root is a pitch class, 0 for C up to 11 for B, and type is a row index in the chord table.
    int root, type;
    // The first string comes first: index 0 is the high E and index 5 the low E. bass holds
    // indexes into the same order, so 4 is the A string.
    Frets6 frets;
    Bass bass;
};

TEST(ChordFormG, EachChordTakesItsOpenOrMovableShapeWithTheseFretsAndBassStrings)
{
    // The frets can be checked by adding them to the open strings' pitch classes. For C#m, the A
    // string is 9 and fret 4 gives 13, which is 1 modulo 12, the root C#; the B string is 11 and
    // fret 5 gives 16, which is 4, the minor third E.
    const GuitarCase cases[] = {
        {"C (open)", 0, 0, {0, 1, 0, 2, 3, 3}, {4, 5, 3}},
        {"C7 (open)", 0, 2, {0, 1, 3, 2, 3, 3}, {4, 5, 3}},
        {"G (open)", 7, 0, {3, 0, 0, 0, 2, 3}, {5, 4, 3}},
        {"B7 (open)", 11, 2, {2, 0, 2, 1, 2, 2}, {4, 5, 3}},
        {"G7: guitarE at 3", 7, 2, {3, 3, 4, 3, 5, 3}, {5, 3, 4}},
        {"Bm: guitarA at 2", 11, 1, {2, 3, 4, 4, 2, 2}, {4, 5, 3}},
        {"C#m: guitarA at 4", 1, 1, {4, 5, 6, 6, 4, 4}, {4, 5, 3}},
        // Neighbours of the open chords take the movable shapes.
        {"Cm: guitarA at 3", 0, 1, {3, 4, 5, 5, 3, 3}, {4, 5, 3}},
        {"Gm: guitarE at 3", 7, 1, {3, 3, 3, 5, 5, 3}, {5, 3, 4}},
        {"B: guitarA at 2", 11, 0, {2, 4, 4, 4, 2, 2}, {4, 5, 3}},
        // One root per shape and fret.
        {"D: guitarD at 0", 2, 0, {2, 3, 2, 0, 0, 2}, {3, 4, 5}},
        {"D#m7: guitarD at 1, the minor sixth on string 2 a fret down", 3, 6, {2, 2, 3, 1, 1, 2}, {3, 4, 5}},
        {"Dm7: guitarD at 0, the minor sixth a fret down", 2, 6, {1, 1, 2, 0, 0, 1}, {3, 4, 5}},
        {"Caug7: guitarA at 3, the natural fifth a fret up", 0, 8, {4, 5, 3, 6, 3, 4}, {4, 5, 3}},
        {"Cm7-5: guitarA at 3, the fifth and the bass's minor sixth", 0, 11, {2, 4, 3, 4, 3, 2}, {4, 5, 3}},
        {"E: guitarE at 0", 4, 0, {0, 0, 1, 2, 2, 0}, {5, 3, 4}},
        {"G#maj7: guitarE at 4", 8, 5, {8, 8, 8, 6, 6, 4}, {5, 3, 4}},
        {"A: guitarA at 0", 9, 0, {0, 2, 2, 2, 0, 0}, {4, 5, 3}},
        {"A#9: guitarA at 1", 10, 10, {4, 3, 5, 3, 1, 1}, {4, 5, 3}},
        {"F7sus4: guitarE at 1", 5, 13, {1, 1, 3, 1, 3, 1}, {5, 3, 4}},
    };
    for (const GuitarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GuitarOut out = guitar(c.root, c.type);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.frets, c.frets);
        EXPECT_EQ(out.bass, c.bass);
    }
}

// Whether pitch class pc is in the chord's row, or the ninth added to a 6 or
// maj7 chord, a colour.
bool inChord(int root, int type, int pc)
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again. For pc 0 over root 11, -11 becomes 1: C lies one semitone above B.
    const int interval = ((pc - root) % 12 + 12) % 12;
    for (int16_t n : chordTBL[type].usedNotes)
        if (n == interval) return true;
    return interval == 2 && (type == 3 || type == 5);
}

// The shapes as drawn, placed as each instrument places them for a root.
struct Drawn {
    // As many entries as the instrument has strings. bass stays all zero except for the guitar,
    // the one kind whose shapes set it.
    std::vector<int> frets;
    Bass bass{};
};

// Calls the shape functions directly, through placement tables of its own, so the result is the
// fingering before any string is moved to a chord note. The test below compares that with what
// makeUpChord leaves in the strings.
Drawn drawn(instrument kind, int root, int type)
{
    uchar f[6] = {};
    int bass[3] = {};
    using G = void (*)(uchar*, int*, int, int);
    using S = void (*)(uchar*, int, int);
    // Indexed by root. The open string that names the shape plus the fret gives the root: guitarA
    // at 3 is 9 + 3 = 12, which is 0 for C, and guitarE at 3 is 4 + 3 = 7 for G.
    const std::pair<G, int> guitarByRoot[12] = {{guitarA, 3}, {guitarA, 4}, {guitarD, 0}, {guitarD, 1},
                                                {guitarE, 0}, {guitarE, 1}, {guitarE, 2}, {guitarE, 3},
                                                {guitarE, 4}, {guitarA, 0}, {guitarA, 1}, {guitarA, 2}};
    // This follows the same arithmetic as the guitar table but places E differently: banjo5gD at 2
    // (2 + 2 = 4), where the guitar takes guitarE at 0.
    const std::pair<S, int> banjoByRoot[12] = {{banjo5gA, 3}, {banjo5gA, 4}, {banjo5gD, 0}, {banjo5gD, 1},
                                               {banjo5gD, 2}, {banjo5gE, 1}, {banjo5gE, 2}, {banjo5gE, 3},
                                               {banjo5gE, 4}, {banjo5gA, 0}, {banjo5gA, 1}, {banjo5gA, 2}};
    // mandlinC sits at root + 3 for roots 0 to 6 and mandlinG at root - 4 from 7 on, so no shape
    // starts below fret 3. That leaves room for their negative offsets.
    const std::pair<S, int> fmByRoot[12] = {{mandlinC, 3}, {mandlinC, 4}, {mandlinC, 5}, {mandlinC, 6},
                                            {mandlinC, 7}, {mandlinC, 8}, {mandlinC, 9}, {mandlinG, 3},
                                            {mandlinG, 4}, {mandlinG, 5}, {mandlinG, 6}, {mandlinG, 7}};
    int strings = 4;
    if (kind == GUITAR6) {
        guitarByRoot[root].first(f, bass, guitarByRoot[root].second, type);
        strings = 6;
    } else if (kind == BANJO5G) {
        banjoByRoot[root].first(f, banjoByRoot[root].second, type);
        strings = 5;
    } else {
        fmByRoot[root].first(f, fmByRoot[root].second, type);
    }
    return {std::vector<int>(f, f + strings), {bass[0], bass[1], bass[2]}};
}

// C, C7, G and B7 have open fingerings of their own on the guitar, not a shape placed at a fret,
// so drawn() gives nothing to compare them with.
bool isGuitarOpenChord(int root, int type)
{
    return (root == 0 && (type == 0 || type == 2)) || (root == 7 && type == 0) || (root == 11 && type == 2);
}

// Every fixed fingering of every root and type on every instrument sounds
// only its chord's notes. Where a shape as drawn sounds a foreign note, that
// string alone moved, to the nearest fret with a chord note (the lower one on
// a tie, never below the nut); the bass strings stay. 93 fingerings moved,
// 25 of them suspended chords whose shape sounds the third.
TEST(ChordForms, EveryFingeringSoundsOnlyItsChordsNotes)
{
    // The number of fingerings, out of 168 per instrument (fewer compared on the guitar), in which
    // at least one string had to move. Editing a shape row or a chord's notes can shift these
    // counts, and the total below must then follow.
    const std::pair<instrument, int> expectedChanges[] = {{BANJO5G, 24}, {GUITAR6, 21}, {MANDLIN, 24}, {FIDDLE, 24}};
    int total = 0;
    for (const auto& [kind, expected] : expectedChanges) {
        trevantRole r{};
        r.tuning(kind);
        int changed = 0;
        for (int root = 0; root < 12; ++root)
            for (int type = 0; type < kChordTypes; ++type) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " " << rootNoteName[root]
                                                << chordTBL[type].typeName);
                if (kind == GUITAR6 && isGuitarOpenChord(root, type)) continue;
                r.rNote = static_cast<int16_t>(root);
                r.nType = static_cast<int16_t>(type);
                ASSERT_EQ(r.makeUpChord(), 0);
                const Drawn d = drawn(kind, root, type);
                if (kind == GUITAR6) {
                    EXPECT_EQ(r.bass1st, d.bass[0]);
                    EXPECT_EQ(r.bass2nd, d.bass[1]);
                }
                bool moved = false;
                for (int i = 0; i < r.stringNumber; ++i) {
                    const int open = r.mString[i].TuningNote;
                    const int fret = r.mString[i].PlayFret;
                    EXPECT_TRUE(inChord(root, type, (open + fret) % 12)) << "string " << i;
                    // A string whose drawn note already belongs to the chord must keep its fret.
                    // Only the others may differ from the shape, and they go on to the distance
                    // check.
                    if (inChord(root, type, (open + d.frets[i]) % 12)) {
                        EXPECT_EQ(fret, d.frets[i]) << "string " << i;
                        continue;
                    }
                    moved = true;
                    // Every closer fret, and an equally distant lower one, must hold a foreign
                    // note. For Dm7 on the guitar the shape has fret 3 on the G string: 7 + 3 =
                    // 10, a minor sixth above D. The fingering has fret 2, so away is 1 and frets
                    // 2 to 4 are visited. Fret 3 is nearer and must be foreign; fret 4 ties but is
                    // higher, so it is not tested.
                    const int away = std::abs(fret - d.frets[i]);
                    for (int f = std::max(0, d.frets[i] - away); f <= d.frets[i] + away; ++f) {
                        const bool nearer = std::abs(f - d.frets[i]) < away;
                        const bool lowerTie = std::abs(f - d.frets[i]) == away && f < fret;
                        if (nearer || lowerTie) {
                            EXPECT_FALSE(inChord(root, type, (open + f) % 12)) << "fret " << f;
                        }
                    }
                }
                // Adds one per fingering, however many of its strings moved.
                changed += moved;
            }
        EXPECT_EQ(changed, expected) << "kind " << kind;
        total += changed;
    }
    EXPECT_EQ(total, 93);
}

// These cases call a shape function directly, so the expected frets are the rows as drawn,
// including notes that the selectors correct afterwards. guitarD's m7 row has a 3 on string 2,
// while Dm7 from chordFormG has a 2 there.
struct GuitarShapeCase {
    const char* what;
    void (*shape)(uchar*, int*, int, int);
    // rootFret is added to each offset of the row. guitarE's 7sus4 row at 5 gives 5 5 7 5 7 5, and
    // F7sus4 above, the same row at 1, gives 1 1 3 1 3 1.
    int rootFret, type;
    Frets6 frets;
    Bass bass;
};

TEST(GuitarShapes, RowsAndBassStrings)
{
    const GuitarShapeCase cases[] = {
        {"guitarA major", guitarA, 0, 0, {0, 2, 2, 2, 0, 0}, {4, 5, 3}},
        {"guitarA aug7 keeps the fifth", guitarA, 0, 8, {0, 2, 0, 3, 0, 1}, {4, 5, 3}},
        {"guitarA dim7", guitarA, 0, 9, {2, 1, 2, 1, 0, 2}, {4, 5, 3}},
        {"guitarD m7 has 3 on string 2", guitarD, 0, 6, {1, 1, 3, 0, 0, 1}, {3, 4, 5}},
        {"guitarD m7-5", guitarD, 0, 11, {1, 1, 1, 0, 3, 1}, {3, 4, 5}},
        {"guitarE 6", guitarE, 0, 3, {4, 2, 4, 2, 2, 0}, {5, 3, 4}},
        {"guitarE 7sus4 at 5", guitarE, 5, 13, {5, 5, 7, 5, 7, 5}, {5, 3, 4}},
    };
    for (const GuitarShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is filled in beforehand, so the comparison relies on the shape writing all six
        // frets and all three bass entries for a type that has a row.
        uchar frets[6];
        int bass[3];
        c.shape(frets, bass, c.rootFret, c.type);
        EXPECT_EQ(toInts<6>(frets), c.frets);
        EXPECT_EQ((Bass{bass[0], bass[1], bass[2]}), c.bass);
    }
}

// -------------------------------------------------------------- banjo --

struct FretCase5 {
    const char* what;
    int root, type;
    // Index 4 is the short fifth string, which is fretted along with the shape here.
    Frets5 frets;
};

TEST(ChordFormB, EachChordTakesItsShapeAtTheseFrets)
{
    // Chords that share a shape differ only by the fret it is placed at: D at 0 is 4 3 2 4 2, and
    // E, the same banjo5gD row at 2, is 6 5 4 6 4.
    const FretCase5 cases[] = {
        {"C: banjo5gA at 3", 0, 0, {5, 5, 5, 5, 5}},
        {"E: banjo5gD at 2", 4, 0, {6, 5, 4, 6, 4}},
        {"G: banjo5gE at 3", 7, 0, {5, 3, 4, 5, 4}},
        {"D: banjo5gD at 0", 2, 0, {4, 3, 2, 4, 2}},
        {"F#mmaj7: banjo5gE at 2", 6, 7, {7, 6, 6, 4, 6}},
        {"G#9: banjo5gE at 4", 8, 10, {8, 4, 5, 4, 5}},
        {"A7: banjo5gA at 0", 9, 2, {2, 2, 0, 2, 0}},
        {"C#mmaj7: banjo5gA at 4, fret 10", 1, 7, {10, 5, 6, 6, 6}},
        {"D#m7: banjo5gD at 1, two minor sixths a fret down", 3, 6, {4, 2, 3, 1, 3}},
    };
    for (const FretCase5& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [result, frets] = banjo(c.root, c.type);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(frets, c.frets);
    }
}

TEST(BanjoShapes, Rows)
{
    uchar f[5];
    banjo5gA(f, 0, 9);
    EXPECT_EQ(toInts<5>(f), (Frets5{4, 1, 2, 1, 2}));
    banjo5gD(f, 0, 12);
    EXPECT_EQ(toInts<5>(f), (Frets5{5, 3, 2, 4, 2}));
    banjo5gE(f, 0, 11);
    EXPECT_EQ(toInts<5>(f), (Frets5{2, 3, 0, 2, 0}));
    // With root fret 2 the offsets 6 2 4 2 4 come out two frets higher. The calls above use root
    // fret 0 and so show their rows bare.
    banjo5gE(f, 2, 3);
    EXPECT_EQ(toInts<5>(f), (Frets5{8, 4, 6, 4, 6}));
}

// --------------------------------------------------- mandolin, fiddle --

struct FretCase4 {
    const char* what;
    int root, type;
    // From the high E string to the low G string, the order in which the shapes write them.
    Frets4 frets;
};

TEST(ChordFormFM, EachChordTakesItsShapeAtTheseFrets)
{
    // F#6 reaches fret 13 on the G string: 7 + 13 = 20, which is 8, or G#. That is two semitones
    // above the root, the ninth that inChord allows on a 6 chord, so the string is not moved.
    const FretCase4 cases[] = {
        {"G: mandlinG at 3", 7, 0, {3, 2, 5, 7}},
        {"D: mandlinC at 5", 2, 0, {5, 5, 4, 7}},
        {"F#6: mandlinC at 9, fret 13", 6, 3, {11, 9, 11, 13}},
        {"C: mandlinC at 3", 0, 0, {3, 3, 2, 5}},
        {"B: mandlinG at 7", 11, 0, {7, 6, 9, 11}},
        {"G#m: mandlinG at 4, a fret below rootFret", 8, 1, {4, 2, 6, 8}},
        {"Cm7-5: mandlinC at 3, lowest fret 1", 0, 11, {2, 3, 1, 3}},
        {"A#aug7: mandlinG at 6", 10, 8, {6, 9, 6, 7}},
    };
    for (const FretCase4& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [result, frets] = mandolin(c.root, c.type);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(frets, c.frets);
    }
}

// All three rows give the plain minor triad. At fret 5 the strings sound A, D, F and D, which is D
// minor with neither a sixth nor a seventh, so a change to one row that is not made to the others
// fails here.
TEST(MandolinShapes, MinorRowsOfMandlinCAreOneFingering)
{
    uchar m[4], m6[4], m7[4];
    mandlinC(m, 5, 1);
    mandlinC(m6, 5, 4);
    mandlinC(m7, 5, 6);
    EXPECT_EQ(toInts<4>(m), (Frets4{5, 5, 3, 7}));
    EXPECT_EQ(toInts<4>(m6), toInts<4>(m));
    EXPECT_EQ(toInts<4>(m7), toInts<4>(m));
}

TEST(MandolinShapes, NegativeOffsetsGoBelowRootFret)
{
    uchar f[4];
    // 3 - 1, 3 - 2, 3 + 2 and 3 + 4 give 2 1 5 7. Frets are unsigned, so a root fret smaller than
    // the largest negative offset would wrap round to a huge fret; 3, the lowest one drawn() uses
    // for these shapes, leaves fret 1.
    mandlinG(f, 3, 7); // mmaj7: -1 -2 2 4
    EXPECT_EQ(toInts<4>(f), (Frets4{2, 1, 5, 7}));
    mandlinC(f, 3, 11); // m7-5: -1 0 -2 0
    EXPECT_EQ(toInts<4>(f), (Frets4{2, 3, 1, 3}));
}

// ------------------------------------------------------ whole tables --

// Every fret of every form over all roots and types 0..13.
std::vector<int> allFrets(int instrumentIndex)
{
    // The forms follow one another, root by root and type by type, with no separators. This suits
    // looking for the smallest and largest fret but not finding which chord holds it.
    std::vector<int> frets;
    for (int root = 0; root < 12; ++root) {
        for (int type = 0; type < kChordTypes; ++type) {
            if (instrumentIndex == 0) {
                const GuitarOut out = guitar(root, type);
                // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and
                // so cannot be used in a function that returns a vector.
                EXPECT_EQ(out.result, 0);
                frets.insert(frets.end(), out.frets.begin(), out.frets.end());
            } else if (instrumentIndex == 1) {
                const auto [result, f] = banjo(root, type);
                EXPECT_EQ(result, 0);
                frets.insert(frets.end(), f.begin(), f.end());
            } else {
                const auto [result, f] = mandolin(root, type);
                EXPECT_EQ(result, 0);
                frets.insert(frets.end(), f.begin(), f.end());
            }
        }
    }
    return frets;
}

TEST(ChordForms, EveryRootAndTypeGivesAFingeringUpToFret13)
{
    const std::vector<int> guitarFrets = allFrets(0);
    const std::vector<int> banjoFrets = allFrets(1);
    const std::vector<int> fmFrets = allFrets(2);
    EXPECT_LE(*std::max_element(guitarFrets.begin(), guitarFrets.end()), 13);
    EXPECT_LE(*std::max_element(banjoFrets.begin(), banjoFrets.end()), 13);
    // Exact, where the two above are upper bounds: the F#6 case shows that fret 13 is reached on
    // the mandolin, so a lower maximum is a change too.
    EXPECT_EQ(*std::max_element(fmFrets.begin(), fmFrets.end()), 13);
    EXPECT_EQ(*std::min_element(guitarFrets.begin(), guitarFrets.end()), 0);
    EXPECT_EQ(*std::min_element(banjoFrets.begin(), banjoFrets.end()), 0);
    // No mandolin or fiddle form of these types uses an open string, unlike the guitar and banjo
    // forms, whose minimum is exactly 0.
    EXPECT_GE(*std::min_element(fmFrets.begin(), fmFrets.end()), 1);
}

// ------------------------------------------------------------ refusal --

TEST(ChordForms, TypesWithoutARowAreRefusedAndWriteNothing)
{
    // The first value is 14, which lies between the fixed types 0 to 13 and the later ones; the
    // second is one past the last later type, and 100 is well beyond both.
    for (int type : {kUnknownChordType, kAllChordTypes, 100}) {
        for (int root = 0; root < 12; ++root) {
            SCOPED_TRACE(testing::Message() << "root " << root << " type " << type);
            const GuitarOut g = guitar(root, type);
            EXPECT_EQ(g.result, -1);
            // Returning -1 is not enough: a caller's arrays must come back exactly as they were,
            // so each element is compared with its sentinel.
            for (int f : g.frets) EXPECT_EQ(f, kUntouched);
            for (int b : g.bass) EXPECT_EQ(b, kUntouchedBass);

            const auto [bResult, bFrets] = banjo(root, type);
            EXPECT_EQ(bResult, -1);
            for (int f : bFrets) EXPECT_EQ(f, kUntouched);

            const auto [mResult, mFrets] = mandolin(root, type);
            EXPECT_EQ(mResult, -1);
            for (int f : mFrets) EXPECT_EQ(f, kUntouched);
        }
    }
}

TEST(ChordForms, OpenChordRootsAreRefusedToo)
{
    // C, G and B have open guitar chords; type 14 is refused before them.
    for (int root : {0, 7, 11}) {
        EXPECT_EQ(guitar(root, kUnknownChordType).result, -1);
    }
}

TEST(ChordForms, ShapesWriteNothingForATypeOutsideTheTable)
{
    // One buffer, sized for the guitar, serves the banjo and mandolin shapes too, as they have
    // fewer strings. It is checked once after all eight calls, so a failure shows that some shape
    // wrote but not which.
    uchar frets[6];
    int bass[3];
    std::fill(std::begin(frets), std::end(frets), kUntouched);
    std::fill(std::begin(bass), std::end(bass), kUntouchedBass);
    guitarA(frets, bass, 3, kUnknownChordType);
    guitarD(frets, bass, 3, kUnknownChordType);
    guitarE(frets, bass, 3, kUnknownChordType);
    banjo5gA(frets, 3, kUnknownChordType);
    banjo5gD(frets, 3, kUnknownChordType);
    banjo5gE(frets, 3, kUnknownChordType);
    mandlinG(frets, 3, kUnknownChordType);
    mandlinC(frets, 3, kUnknownChordType);
    for (uchar f : frets) EXPECT_EQ(f, kUntouched);
    for (int b : bass) EXPECT_EQ(b, kUntouchedBass);
}

} // namespace

// ------------------------------------------------------- later types --

// The tones a later type must sound: the root (which a four-string
// instrument may leave to the bass in a ninth or thirteenth chord), the
// third or what stands for it, and the tone that names the chord.
std::vector<int> namingTones(int type, bool fourStrings)
{
    // Covers m9, maj9, 13, 7b9 and 7#9. add9 (17) and 11 (21) keep the root even with four
    // strings.
    const bool rootless = fourStrings && (type == 19 || type == 20 || type >= 22);
    // Tones are semitones above the root. For type 23 the guitar must sound 0, 1, 4 and 10, while
    // with fourStrings set the 0 is dropped and 1, 4 and 10 remain.
    std::vector<int> must = rootless ? std::vector<int>{} : std::vector<int>{0};
    switch (type) {
    case 15: must.insert(must.end(), {4, 8}); break;     // aug
    case 16: must.push_back(2); break;                   // sus2
    case 17: must.insert(must.end(), {2, 4}); break;     // add9
    case 18: must.push_back(7); break;                   // 5
    case 19: must.insert(must.end(), {2, 3, 10}); break; // m9
    case 20: must.insert(must.end(), {2, 4, 11}); break; // maj9
    case 21: must.insert(must.end(), {5, 10}); break;    // 11
    case 22: must.insert(must.end(), {4, 9, 10}); break; // 13
    case 23: must.insert(must.end(), {1, 4, 10}); break; // 7b9
    case 24: must.insert(must.end(), {3, 4, 10}); break; // 7#9
    }
    return must;
}

// Every later type on every root: only chord tones, the naming tones, the
// fretted strings within four frets (six on the mandolin, the guitar's
// power chord five), and the guitar's bass on the root's string, then on
// the fifth's (the augmented fifth's for aug).
TEST(ChordForms, LaterTypesSoundTheToneThatNamesThem)
{
    for (instrument kind : {BANJO5G, GUITAR6, MANDLIN}) {
        trevantRole r{};
        r.tuning(kind);
        for (int type = kFirstAddedType; type < kAllChordTypes; ++type)
            for (int root = 0; root < 12; ++root) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " " << rootNoteName[root]
                                                << chordRow(type)->typeName);
                r.rNote = static_cast<int16_t>(root);
                r.nType = static_cast<int16_t>(type);
                // One object is reused for all chords, so without this reset a chord that failed
                // to set its bass strings would pass with those of the one before. The ASSERT_GE
                // checks below catch the -1 before it is used as an index.
                r.bass1st = r.bass2nd = -1;
                ASSERT_EQ(r.makeUpChord(), 0);
                std::vector<int> sounding;
                // With no fretted string at all, high stays 0 and the reach check is skipped; low
                // is then still the placeholder 99.
                int low = 99, high = 0;
                for (int i = 0; i < r.stringNumber; ++i) {
                    const int fret = r.mString[i].PlayFret;
                    // 120 is a multiple of 12, so adding it leaves the interval unchanged and
                    // keeps the dividend positive. A note of 0 over root 11 gives 109, and so 1.
                    const int interval = (r.mString[i].PlayNote - root + 120) % 12;
                    EXPECT_TRUE(isChordTone(root, type, r.mString[i].PlayNote % 12)) << "string " << i;
                    // The banjo's open fifth string is a drone, no chord tone it brings.
                    if (kind == BANJO5G && i == 4 && fret == 0) continue;
                    sounding.push_back(interval);
                    // The banjo's reach is over its four long strings.
                    if (fret > 0 && !(kind == BANJO5G && i == 4)) {
                        low = std::min(low, fret);
                        high = std::max(high, fret);
                    }
                }
                // The banjo counts as four-stringed too, since its fifth string may be only a
                // drone and was then left out of sounding.
                for (int t : namingTones(type, kind != GUITAR6))
                    EXPECT_NE(std::find(sounding.begin(), sounding.end(), t), sounding.end()) << "tone " << t;
                // A difference between frets, so 3 means four frets, such as 5 to 8. Open strings
                // were left out of low and high because they need no finger.
                const int reach = kind == MANDLIN ? 5 : kind == GUITAR6 && type == 18 ? 5 : 3;
                if (high > 0) {
                    EXPECT_LE(high - low, reach);
                }
                if (kind == GUITAR6) {
                    ASSERT_GE(r.bass1st, 0);
                    ASSERT_GE(r.bass2nd, 0);
                    EXPECT_EQ((r.mString[r.bass1st].PlayNote - root + 120) % 12, 0);
                    EXPECT_EQ((r.mString[r.bass2nd].PlayNote - root + 120) % 12, type == 15 ? 8 : 7);
                }
            }
    }
}

// Fingerings a player would check first.
TEST(ChordForms, LaterTypesAndSuspendedChords)
{
    // Gaug shows how frets and bass fit together: the strings sound G, B, G, D#, B and G,
    // intervals 0 4 0 8 4 0. Its bass begins with string 5, the root, then string 3, the augmented
    // fifth that the test above asks of type 15.
    const GuitarCase guitarCases[] = {
        {"Dsus4: the third on the low string a fret up to the fourth", 2, 12, {3, 3, 2, 0, 0, 3}, {3, 4, 5}},
        {"Cmaj9: open, the fifth under the root on the low string", 0, 20, {0, 0, 0, 0, 3, 3}, {4, 5, 3}},
        {"Cadd9: four fingers, the ninth on the B string", 0, 17, {3, 3, 0, 2, 3, 3}, {4, 5, 3}},
        {"Gaug: no barre needing a fifth finger", 7, 15, {3, 0, 0, 1, 2, 3}, {5, 3, 4}},
        {"E5: open E shape, roots and fifths", 4, 18, {0, 0, 4, 2, 2, 0}, {5, 4, 3}},
        {"Aaug: the A shape, the augmented fifth on the low string", 9, 15, {1, 2, 2, 3, 0, 1}, {4, 5, 3}},
    };
    for (const GuitarCase& c : guitarCases) {
        SCOPED_TRACE(c.what);
        const GuitarOut out = guitar(c.root, c.type);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.frets, c.frets);
        EXPECT_EQ(out.bass, c.bass);
    }
    // The strings sound G#, D, B, F and B, intervals 1, 7, 4, 10 and 4 over G. The root is
    // missing, as namingTones allows for type 23 on this instrument.
    EXPECT_EQ(banjo(7, 23).second, (Frets5{6, 3, 4, 3, 4})); // G7b9: E shape at 3, the flat ninth on top
    EXPECT_EQ(mandolin(7, 13).second, (Frets4{3, 3, 3, 5}));  // G7sus4: the G string's B up to D
}
