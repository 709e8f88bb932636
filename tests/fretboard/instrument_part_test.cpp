// instrument_part_test.cpp -- chord naming and voicing on an instrument part.
#include "fretboard/instrument_part.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fretboard/chord_forms.h"

namespace {

// setChord with the name in a buffer of exactly its own length, so that a
// read past the terminator is caught under AddressSanitizer.
int16_t analyse(trevantRole& r, const char* name)
{
    // The extra one counts the terminator, so an empty name still gets a valid one-byte buffer.
    const std::size_t size = std::strlen(name) + 1;
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memcpy(buffer.get(), name, size);
    // The buffer is freed on return, so a role that kept a pointer into the name would be left
    // with a dangling one. Callers may therefore use the role only through what setChord stored in
    // it.
    return r.setChord(buffer.get());
}

// Drops the result of setChord, which tests of the name reading check through analyse instead. A
// failed EXPECT does not stop the test, so the checks after a play still run.
void play(trevantRole& r, const char* name)
{
    analyse(r, name);
    EXPECT_EQ(r.makeUpChord(), 0);
}

// Asks each string for its sounding note through GetNote, for as many strings as strNumber
// reports. A role without strings gives an empty list.
std::vector<int> notes(trevantRole& r)
{
    std::vector<int> out;
    for (int i = 0; i < r.strNumber(); ++i) {
        // Set to 0 for each string, so that a GetNote that wrote nothing could not pass on the
        // note of the string before.
        uchar note = 0;
        r.mString[i].GetNote(&note);
        out.push_back(note);
    }
    return out;
}

// Reads PlayFret directly, in string order, so that a wrong fret can be told from a wrong note
// when both lists are compared.
std::vector<int> frets(const trevantRole& r)
{
    std::vector<int> out;
    for (int i = 0; i < r.stringNumber; ++i) out.push_back(r.mString[i].PlayFret);
    return out;
}

// Tunes a role of its own, so no earlier fingering can reach the result. Tests add a fret to these
// values to get the note a string should sound.
std::vector<int> openNotes(instrument kind)
{
    trevantRole r{};
    r.tuning(kind);
    return notes(r);
}

// The remainder of a negative number is negative or zero in C++, hence the second step: -1 gives
// -1, then 11. For ordinary keys the first remainder stands, as 64 gives 4, which is E.
int pitchClass(int note) { return ((note % 12) + 12) % 12; }

const char* kindName(instrument kind)
{
    // Used for trace messages only, so a kind without a case, such as BASS, can share the default
    // text.
    switch (kind) {
    case BANJO5G: return "banjo";
    case GUITAR6: return "guitar";
    case MANDLIN: return "mandolin";
    case FIDDLE: return "fiddle";
    default: return "other";
    }
}

// The kinds that the voicing tests compare with chord forms. A kind added here needs its own
// branch in FretsEveryStringByTheInstrumentsChordForm, where whatever is neither guitar nor banjo
// is checked against chordFormFM.
constexpr instrument kBand[] = {BANJO5G, GUITAR6, MANDLIN, FIDDLE};

// ------------------------------------------------------------- tables --

TEST(ChordTable, RowsHoldTheirTypeNameAndIntervals)
{
    struct Row {
        int row;
        const char* name;
        std::array<int, 6> notes;
    };
    // Intervals are semitones above the root, and unused places at the end hold 0, which merely
    // repeats the root. The ninth is stored within the octave: row 10 has 2, not 14.
    const Row rows[] = {
        {0, "", {0, 4, 7, 0, 0, 0}},         {1, "m", {0, 3, 7, 0, 0, 0}},
        {7, "mmaj7", {0, 3, 7, 11, 0, 0}},   {10, "9", {0, 2, 4, 7, 10, 0}},
        // A suspended chord has the fourth in place of the third.
        {12, "sus4", {0, 5, 7, 0, 0, 0}},    {13, "7sus4", {0, 5, 7, 10, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_STREQ(chordTBL[r.row].typeName, r.name);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(chordTBL[r.row].usedNotes[k], r.notes[k]);
    }
}

TEST(ChordTable, NamesAreDistinctShortAndEveryRowHoldsTheRoot)
{
    // Five characters and the terminator, which is just enough for names such as "mmaj7" and
    // "7sus4".
    EXPECT_EQ(sizeof(chordTBL[0].typeName), 6u);
    // The set drops duplicates, so its size falls short of kChordTypes if two rows share a name
    // and could not be told apart by it.
    std::set<std::string> names;
    for (int row = 0; row < kChordTypes; ++row) {
        EXPECT_LE(std::strlen(chordTBL[row].typeName), 5u);
        names.insert(chordTBL[row].typeName);
        // The first entry must be the root itself. The rest must lie within 0 to 11, so that
        // adding a root and taking the remainder by 12 gives a pitch class.
        EXPECT_EQ(chordTBL[row].usedNotes[0], 0);
        for (int16_t n : chordTBL[row].usedNotes) {
            EXPECT_GE(n, 0);
            EXPECT_LT(n, 12);
        }
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kChordTypes));
}

TEST(RootNames, TwelveSharpNamesAndNumbers)
{
    // The index is the pitch class, counted from C. Tests build chord names from rootNoteName by
    // that index, so the order matters as much as the spelling.
    const char* expected[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(rootNoteName[i], expected[i]);
        EXPECT_EQ(rootNoteNumber[i], i);
    }
}

// ------------------------------------------------------------ tuning --

struct TuningCase {
    // The open keys are listed by string index, the same order that notes and frets return.
    instrument kind;
    int strings;
    std::vector<int> open;
};

TEST(Tuning, BandInstruments)
{
    // Strings run from the highest to the lowest, except on the banjo, whose last string at 67
    // lies above its first at 62. Code that takes the last index for the lowest note would be
    // wrong there.
    const TuningCase cases[] = {
        {BANJO5G, 5, {62, 59, 55, 50, 67}},
        {GUITAR6, 6, {64, 59, 55, 50, 45, 40}},
        {MANDLIN, 4, {64, 57, 50, 43}},
        {FIDDLE, 4, {64, 57, 50, 43}},
        {BASS, 4, {43, 38, 33, 28}},
    };
    for (const TuningCase& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        // Value-initialised, so every field starts at zero and any other value found below was
        // written by tuning.
        trevantRole r{};
        EXPECT_EQ(r.tuning(c.kind), 0);
        EXPECT_EQ(r.instrumentName, c.kind);
        EXPECT_EQ(r.stringNumber, c.strings);
        EXPECT_EQ(r.strNumber(), c.strings);
        EXPECT_EQ(notes(r), c.open);
        // Covers all twelve slots, not just those in use: a slot past the instrument's strings
        // must read zero in every field. With no capo and fret 0, the capoed and played notes both
        // equal the tuning note.
        for (int i = 0; i < 12; ++i) {
            const line& s = r.mString[i];
            const int open = i < c.strings ? c.open[i] : 0;
            EXPECT_EQ(s.TuningNote, open);
            EXPECT_EQ(s.Capo, 0);
            EXPECT_EQ(s.PlayFret, 0);
            EXPECT_EQ(s.CapoedNote, open);
            EXPECT_EQ(s.PlayNote, open);
        }
    }
}

TEST(Tuning, OtherKindsKeepAllStringsAtZeroAndStringNumberAsItWas)
{
    // These kinds have no tuning of their own, yet the call still returns 0 and records the kind.
    // The string count is left alone, so it depends on what the role was before.
    for (instrument kind : {BANJO4, GUITAR12, SINGER, UNKNOWN_INSTRUMENT}) {
        SCOPED_TRACE(static_cast<int>(kind));
        trevantRole fresh{};
        EXPECT_EQ(fresh.tuning(kind), 0);
        EXPECT_EQ(fresh.instrumentName, kind);
        EXPECT_EQ(fresh.stringNumber, 0);

        trevantRole retuned{};
        // The guitar G puts frets 3, 2 and 3 on three strings, so there is something for the
        // second tuning to clear. Afterwards six strings still count as in use, all of them at key
        // 0.
        retuned.tuning(GUITAR6);
        play(retuned, "G");
        retuned.tuning(kind);
        EXPECT_EQ(retuned.stringNumber, 6);
        for (const line& s : retuned.mString) {
            EXPECT_EQ(s.TuningNote, 0);
            EXPECT_EQ(s.PlayFret, 0);
            EXPECT_EQ(s.PlayNote, 0);
        }
    }
}

TEST(Tuning, RepeatResetsTheStringsButKeepsTheChordAndBass)
{
    trevantRole r{};
    r.tuning(GUITAR6);
    // A G chord leaves root 7, type 0 and bass strings 5 and 4. These must outlive the second
    // tuning, while the frets return to 0.
    play(r, "G");
    r.tuning(GUITAR6);
    EXPECT_EQ(notes(r), openNotes(GUITAR6));
    EXPECT_EQ(frets(r), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.rNote, 7);
    EXPECT_EQ(r.nType, 0);
    EXPECT_EQ(r.bass1st, 5);
    EXPECT_EQ(r.bass2nd, 4);
}

TEST(Tuning, SingerHasNoStrings)
{
    trevantRole r{};
    r.tuning(SINGER);
    EXPECT_EQ(r.strNumber(), 0);

    // Google Test allows one stdout capture at a time, so each capture must be collected before
    // the next one starts.
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.dumpChord(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // With no strings to fret, makeUpChord must still return 0, which play checks, and must leave
    // all twelve slots untouched.
    play(r, "G7");
    for (const line& s : r.mString) {
        EXPECT_EQ(s.PlayFret, 0);
        EXPECT_EQ(s.PlayNote, 0);
    }
}

// ---------------------------------------------------------- setChord --

struct NameCase {
    // The root is expected as a pitch class from 0 to 11 and the type as a row number.
    const char* name;
    int rNote, nType;
};

TEST(SetChord, NamesOfAFreshRole)
{
    // "C#m7" is C at 0, raised to 1, with "m7" in row 6. Text that matches no spelling gives type
    // 14, and one trailing space is enough for that. A slash ends the type text, so "Cm/G" reads
    // as plain minor. "H7" has no root letter and shows the fresh role's root 0.
    const NameCase cases[] = {
        {"C", 0, 0},        {"C#m7", 1, 6},     {"A7sus4", 9, 13},  {"Bm7-5", 11, 11},
        {"Bx", 11, 14},     {"Cmaj13", 0, 14},   {"A", 9, 0},        {"C#", 1, 0},
        {"F#", 6, 0},       {"G#dim7", 8, 9},   {"A#aug7", 10, 8},  {"D#mmaj7", 3, 7},
        {"Emaj7", 4, 5},    {"E9", 4, 10},      {"Dm6", 2, 4},      {"F6", 5, 3},
        {"Gsus4", 7, 12},   {"CM9x", 0, 14},     {"Cmaj7 ", 0, 14},  {"Cmmaj7x", 0, 14},
        {"Cm/G", 0, 1},      {"H7", 0, 2},       {"", 0, 0},         {"#", 0, 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        trevantRole r{};
        // The result is 1 for unknown types and empty names too, so callers cannot use it to
        // detect a bad name; nType tells them.
        EXPECT_EQ(analyse(r, c.name), 1);
        EXPECT_EQ(r.rNote, c.rNote);
        EXPECT_EQ(r.nType, c.nType);
    }
}

TEST(SetChord, EveryTypeNameAfterAPlainAndASharpRoot)
{
    for (int row = 0; row < kChordTypes; ++row) {
        SCOPED_TRACE(row);
        trevantRole r{};
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str stays valid throughout the call.
        analyse(r, (std::string("G") + chordTBL[row].typeName).c_str());
        EXPECT_EQ(r.rNote, 7);
        EXPECT_EQ(r.nType, row);
        // The same role is used again, so root 7 from the first name must be replaced rather than
        // added to.
        analyse(r, (std::string("D#") + chordTBL[row].typeName).c_str());
        EXPECT_EQ(r.rNote, 3);
        EXPECT_EQ(r.nType, row);
    }
}

TEST(SetChord, EveryRootLetter)
{
    const NameCase cases[] = {
        {"A", 9, 0},    {"B", 11, 0},   {"C", 0, 0},    {"D", 2, 0},   {"E", 4, 0},
        {"F", 5, 0},    {"G", 7, 0},    {"A#m", 10, 1}, {"C#m", 1, 1}, {"D#m", 3, 1},
        {"F#m", 6, 1},  {"G#m", 8, 1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        trevantRole r{};
        r.rNote = 99; // nothing of the old root may survive
        analyse(r, c.name);
        EXPECT_EQ(r.rNote, c.rNote);
        EXPECT_EQ(r.nType, c.nType);
    }
}

TEST(SetChord, FlatsSharpsSpellingsAndAddedTypes)
{
    // Accidentals wrap around the octave: "Cb" goes from 0 down to 11 and "B#" from 11 up to 0.
    // The accidental belongs to the root, so "Bbm7" leaves "m7" as its type. A spelling has to
    // match in full: "C7sus" is row 13, but "C9sus" is unknown.
    const NameCase cases[] = {
        // Every flat and every sharp, the type text after the two characters.
        {"Ab", 8, 0},       {"Bb", 10, 0},      {"Cb", 11, 0},      {"Db", 1, 0},
        {"Eb", 3, 0},       {"Fb", 4, 0},       {"Gb", 6, 0},       {"B#", 0, 0},
        {"E#", 5, 0},       {"Bbm7", 10, 6},    {"Ebmaj7", 3, 5},   {"E#m", 5, 1},
        // Spellings of the table's rows.
        {"CM", 0, 0},       {"Cmaj", 0, 0},     {"Cmin", 0, 1},     {"C-", 0, 1},
        {"Cmin6", 0, 4},    {"C-6", 0, 4},      {"CM7", 0, 5},      {"CMaj7", 0, 5},
        {"Cma7", 0, 5},     {"Cmin7", 0, 6},    {"C-7", 0, 6},      {"CmM7", 0, 7},
        {"CmMaj7", 0, 7},   {"C+7", 0, 8},      {"C7+", 0, 8},      {"C7#5", 0, 8},
        {"C7+5", 0, 8},     {"Cdim", 0, 9},     {"Co", 0, 9},       {"Co7", 0, 9},
        {"Cm7b5", 0, 11},   {"C-7b5", 0, 11},   {"Csus", 0, 12},    {"C7sus", 0, 13},
        // The rows after the table, by every spelling.
        {"Caug", 0, 15},    {"C+", 0, 15},      {"Csus2", 0, 16},   {"Cadd9", 0, 17},
        {"Cadd2", 0, 17},   {"C5", 0, 18},      {"Cm9", 0, 19},     {"Cmin9", 0, 19},
        {"C-9", 0, 19},     {"Cmaj9", 0, 20},   {"CM9", 0, 20},     {"C11", 0, 21},
        {"C13", 0, 22},     {"C7b9", 0, 23},    {"C7-9", 0, 23},    {"C7#9", 0, 24},
        {"C7+9", 0, 24},    {"Bbm9", 10, 19},
        // Case matters; anything else stays unknown.
        {"CMIN", 0, 14},    {"Cdim5", 0, 14},   {"CSus", 0, 14},    {"C9sus", 0, 14},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        trevantRole r{};
        analyse(r, c.name);
        EXPECT_EQ(r.rNote, c.rNote);
        EXPECT_EQ(r.nType, c.nType);
    }
}

// On strings without fixed fingerings a chord of a later row is voiced by
// the fret search on its own notes: each string at its lowest chord tone.
TEST(MakeUpChord, AddedTypesAreSearchedOnTheirOwnNotes)
{
    // These types are refused by no check here: chordRow is dereferenced directly, so every number
    // from kFirstAddedType up to kAllChordTypes must have a row.
    for (instrument kind : kBand) {
        const std::vector<int> open = openNotes(kind);
        for (int type = kFirstAddedType; type < kAllChordTypes; ++type)
            for (int root = 0; root < 12; ++root) {
                SCOPED_TRACE(std::string(kindName(kind)) + " " + rootNoteName[root] + chordRow(type)->typeName);
                trevantRole r{};
                r.tuning(kind);
                // Must follow tuning, which records the kind itself and would overwrite this
                // value.
                r.instrumentName = SINGER; // the strings kept, the chord forms not asked
                play(r, (std::string(rootNoteName[root]) + chordRow(type)->typeName).c_str());
                EXPECT_EQ(r.nType, type);
                for (int i = 0; i < r.stringNumber; ++i) {
                    // Two conditions together prove the lowest choice: the fret sounds a chord
                    // tone, and no fret below it does. At fret 0 the inner loop has nothing to
                    // check.
                    const int fret = r.mString[i].PlayFret;
                    EXPECT_TRUE(isChordTone(root, type, pitchClass(open[i] + fret)));
                    for (int lower = 0; lower < fret; ++lower)
                        EXPECT_FALSE(isChordTone(root, type, pitchClass(open[i] + lower)));
                }
            }
    }
    // Here the kind stays GUITAR6, unlike in the loop above. The third string shows the result:
    // open it is 55, a G, and the first E or B above it is B at 59, so fret 4.
    trevantRole power{};
    power.tuning(GUITAR6);
    play(power, "E5"); // E and B only: open, open, 4, 2, 2, open, the E shape's
    EXPECT_EQ(frets(power), (std::vector<int>{0, 0, 4, 2, 2, 0}));
}

// Two names given in turn to one role; the expected values are those after the second.
struct SequenceCase {
    const char* before;
    const char* name;
    int rNote, nType;
};

TEST(SetChord, NamesThatKeepThePreviousRoot)
{
    // Without a root letter the first character is dropped and the rest is read as the type, while
    // the old root stays. So "am" after "D" leaves "m", row 1 on root 2, but "gb7" leaves "b7",
    // which matches nothing and gives 14.
    const SequenceCase cases[] = {
        {"G7", "H7", 7, 2},   // H is no root letter
        {"F#m", "", 6, 0},    // an empty name keeps the root and reads as major
        {"D", "am", 2, 1},    // lower-case letters are no roots
        {"D", "a", 2, 0},
        {"E", "H#m", 4, 1},   // a sharp after no root is passed over
        {"C#", "#", 1, 0},
        {"G", "xmaj13", 7, 14},
        {"A", "gb7", 9, 14},  // a 'b' after no root is no flat
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + c.name);
        trevantRole r{};
        analyse(r, c.before);
        EXPECT_EQ(analyse(r, c.name), 1);
        EXPECT_EQ(r.rNote, c.rNote);
        EXPECT_EQ(r.nType, c.nType);
    }
}

TEST(SetChord, ChangesNothingButRootAndType)
{
    trevantRole r{};
    r.tuning(GUITAR6);
    play(r, "G");
    // Copied once the G has been fingered, so the comparison also shows that setChord leaves the
    // old frets and bass strings in place until makeUpChord runs.
    trevantRole before = r;
    analyse(r, "C#m7");
    before.rNote = 1;
    before.nType = 6;
    // Compares the whole object, so a field added to the role later is covered without touching
    // this test.
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

// ------------------------------------------------------- makeUpChord --

struct VoicingCase {
    // Both lists go by string index, and each note is the open key plus the fret.
    instrument kind;
    const char* name;
    std::vector<int> frets;
    std::vector<int> notes;
};

TEST(MakeUpChord, ChordFormsOnTheBand)
{
    // On the banjo G the last string is open at 67 and fretted at 4, giving 71. Chord forms may go
    // past the octave, as fret 13 in the mandolin F#6 shows, whereas the fret search stays below
    // 12.
    const VoicingCase cases[] = {
        {GUITAR6, "G", {3, 0, 0, 0, 2, 3}, {67, 59, 55, 50, 47, 43}},
        {GUITAR6, "C", {0, 1, 0, 2, 3, 3}, {64, 60, 55, 52, 48, 43}},
        {GUITAR6, "G7", {3, 3, 4, 3, 5, 3}, {67, 62, 59, 53, 50, 43}},
        {BANJO5G, "G", {5, 3, 4, 5, 4}, {67, 62, 59, 55, 71}},
        {BANJO5G, "C", {5, 5, 5, 5, 5}, {67, 64, 60, 55, 72}},
        {BANJO5G, "E", {6, 5, 4, 6, 4}, {68, 64, 59, 56, 71}},
        {MANDLIN, "G", {3, 2, 5, 7}, {67, 59, 55, 50}},
        {MANDLIN, "D", {5, 5, 4, 7}, {69, 62, 54, 50}},
        {MANDLIN, "F#6", {11, 9, 11, 13}, {75, 66, 61, 56}},
        {FIDDLE, "D", {5, 5, 4, 7}, {69, 62, 54, 50}},
    };
    for (const VoicingCase& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " " + c.name);
        trevantRole r{};
        r.tuning(c.kind);
        play(r, c.name);
        EXPECT_EQ(frets(r), c.frets);
        EXPECT_EQ(notes(r), c.notes);
    }
}

TEST(MakeUpChord, GuitarSetsTheBassStrings)
{
    struct BassCase {
        const char* name;
        int b1, b2;
    };
    // The numbers are indexes into mString. For G, string 5 at fret 3 sounds 43, the root, and
    // string 4 at fret 2 sounds 47, the third. One role plays all the chords, so each must
    // overwrite the bass strings of the one before.
    const BassCase cases[] = {{"G", 5, 4}, {"C", 4, 5}, {"G7", 5, 3}, {"D", 3, 4}, {"Bm", 4, 5}};
    trevantRole r{};
    r.tuning(GUITAR6);
    for (const BassCase& c : cases) {
        SCOPED_TRACE(c.name);
        play(r, c.name);
        EXPECT_EQ(r.bass1st, c.b1);
        EXPECT_EQ(r.bass2nd, c.b2);
    }
}

TEST(MakeUpChord, GuitarFirstBassStringSoundsTheRoot)
{
    trevantRole r{};
    r.tuning(GUITAR6);
    for (int root = 0; root < 12; ++root) {
        for (int type = 0; type < kChordTypes; ++type) {
            SCOPED_TRACE(std::string(rootNoteName[root]) + chordTBL[type].typeName);
            // Root and type are set directly, so this test depends on makeUpChord alone and not on
            // how names are read.
            r.rNote = static_cast<int16_t>(root);
            r.nType = static_cast<int16_t>(type);
            r.makeUpChord();
            uchar bass = 0;
            // bass1st is used as an index into mString, so it has to be set by makeUpChord before
            // this line. For G it is 5, whose note 43 has pitch class 7.
            r.mString[r.bass1st].GetNote(&bass);
            EXPECT_EQ(pitchClass(bass), root);
        }
    }
}

TEST(MakeUpChord, OtherInstrumentsLeaveTheBassStrings)
{
    for (instrument kind : {BANJO5G, MANDLIN, FIDDLE}) {
        SCOPED_TRACE(kindName(kind));
        trevantRole r{};
        r.tuning(kind);
        // Values other than 0, so that a reset would be noticed as well as a new choice.
        r.bass1st = 1;
        r.bass2nd = 2;
        play(r, "D");
        EXPECT_EQ(r.bass1st, 1);
        EXPECT_EQ(r.bass2nd, 2);
        }
}

TEST(MakeUpChord, FretsEveryStringByTheInstrumentsChordForm)
{
    for (instrument kind : kBand) {
        SCOPED_TRACE(kindName(kind));
        trevantRole r{};
        r.tuning(kind);
        const std::vector<int> open = openNotes(kind);
        for (int root = 0; root < 12; ++root) {
            for (int type = 0; type < kChordTypes; ++type) {
                r.rNote = static_cast<int16_t>(root);
                r.nType = static_cast<int16_t>(type);
                r.makeUpChord();
                // Six places serve every instrument; the banjo uses five of them and the mandolin
                // and fiddle four. Cleared for each chord, so nothing carries over from the last
                // one.
                uchar form[6] = {};
                int bass[3] = {};
                // The chord form is asked directly and its frets compared with those the role took
                // over. Mandolin and fiddle share chordFormFM, in line with their identical
                // tuning. Only the guitar's function takes a bass array, which is not compared
                // here.
                const int result = kind == GUITAR6   ? chordFormG(form, bass, root, type)
                                   : kind == BANJO5G ? chordFormB(form, root, type)
                                                     : chordFormFM(form, root, type);
                // Ends the test at once, since the frets in form mean nothing when the chord form
                // has refused.
                ASSERT_EQ(result, 0);
                for (int i = 0; i < r.stringNumber; ++i) {
                    EXPECT_EQ(r.mString[i].PlayFret, form[i]);
                    EXPECT_EQ(r.mString[i].PlayNote, open[i] + form[i]);
                }
            }
        }
    }
}

TEST(MakeUpChord, StringsBeyondTheInstrumentStayOpen)
{
    for (instrument kind : kBand) {
        SCOPED_TRACE(kindName(kind));
        trevantRole r{};
        r.tuning(kind);
        // On the mandolin this chord puts a fret on every string in use (11, 9, 11, 13), so a
        // write running past the last string would leave a visible fret.
        play(r, "F#6");
        for (int i = r.stringNumber; i < 12; ++i) {
            EXPECT_EQ(r.mString[i].PlayFret, 0);
            EXPECT_EQ(r.mString[i].PlayNote, 0);
        }
    }
}

// A type not in the table is refused by every chord form; the fret search
// then gives each string its lowest note of the major triad.
TEST(MakeUpChord, UnknownTypeFallsBackToTheMajorTriad)
{
    // The guitar's Cmaj13 differs from its C form on the last string only: the form has fret 3,
    // the search stays at 0 because the open E belongs to the triad. For "Bx" the triad is B, D#
    // and F#, so the open G string climbs four frets to B.
    const VoicingCase cases[] = {
        {GUITAR6, "Cmaj13", {0, 1, 0, 2, 3, 0}, {64, 60, 55, 52, 48, 40}},
        {GUITAR6, "Bx", {2, 0, 4, 1, 2, 2}, {66, 59, 59, 51, 47, 42}},
        {BANJO5G, "Cmaj13", {2, 1, 0, 2, 0}, {64, 60, 55, 52, 67}},
        {MANDLIN, "Cmaj13", {0, 3, 2, 0}, {64, 60, 52, 43}},
        {FIDDLE, "Bx", {2, 2, 1, 4}, {66, 59, 51, 47}},
    };
    for (const VoicingCase& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " " + c.name);
        trevantRole r{};
        r.tuning(c.kind);
        play(r, "F#m7"); // some fingering first, which must be replaced
        play(r, c.name);
        EXPECT_EQ(r.nType, kUnknownChordType);
        EXPECT_EQ(frets(r), c.frets);
        EXPECT_EQ(notes(r), c.notes);
    }
}

TEST(MakeUpChord, UnknownTypeGivesTheLowestTriadNoteOnEveryStringForEveryRoot)
{
    for (instrument kind : kBand) {
        trevantRole r{};
        r.tuning(kind);
        const std::vector<int> open = openNotes(kind);
        for (int root = 0; root < 12; ++root) {
            SCOPED_TRACE(std::string(kindName(kind)) + " root " + rootNoteName[root]);
            r.rNote = static_cast<int16_t>(root);
            r.nType = kUnknownChordType;
            r.makeUpChord();
            // Taken modulo 12 so that high roots wrap: root 11 gives 11, 3 and 6.
            const std::set<int> triad = {root, (root + 4) % 12, (root + 7) % 12};
            for (int i = 0; i < r.stringNumber; ++i) {
                const int fret = r.mString[i].PlayFret;
                // Twelve frets in a row cover every pitch class, so a chord tone is found at fret
                // 11 at the latest.
                EXPECT_LT(fret, 12);
                EXPECT_EQ(r.mString[i].PlayNote, open[i] + fret);
                EXPECT_TRUE(triad.count(pitchClass(open[i] + fret)));
                for (int lower = 0; lower < fret; ++lower)
                    EXPECT_FALSE(triad.count(pitchClass(open[i] + lower)));
            }
        }
    }
}

TEST(MakeUpChord, UnknownTypeKeepsTheGuitarBassOfThePreviousChord)
{
    trevantRole r{};
    r.tuning(GUITAR6);
    play(r, "G");
    // The fret search chooses no bass strings, so those of G remain even though the root is now C.
    // Code that plays bass1st can rely on it sounding the root only after a chord form was used.
    play(r, "Cmaj13");
    EXPECT_EQ(r.bass1st, 5);
    EXPECT_EQ(r.bass2nd, 4);

    trevantRole fresh{};
    fresh.tuning(GUITAR6);
    play(fresh, "Bx");
    EXPECT_EQ(fresh.bass1st, 0);
    EXPECT_EQ(fresh.bass2nd, 0);
}

// The fret search of instruments without chord forms reads all six entries
// of the chord's row.
TEST(MakeUpChord, FretSearchForOtherKinds)
{
    // C9 shows why the later entries matter: its fifth entry is 10, A#, and the string at 45
    // reaches that at fret 1, sounding 46. With the first four entries alone it would have to go
    // on to C at fret 3.
    const VoicingCase cases[] = {
        {GUITAR6, "G7", {1, 0, 0, 0, 2, 1}, {65, 59, 55, 50, 47, 41}},
        {GUITAR6, "C9", {0, 1, 0, 0, 1, 0}, {64, 60, 55, 50, 46, 40}},
        {GUITAR6, "D7sus4", {3, 1, 0, 0, 0, 3}, {67, 60, 55, 50, 45, 43}},
        {MANDLIN, "Am", {0, 0, 2, 2}, {64, 57, 52, 45}},
    };
    for (const VoicingCase& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.kind)) + " tuning, " + c.name);
        trevantRole r{};
        r.tuning(c.kind);
        r.instrumentName = SINGER; // a kind without chord forms, strings kept
        play(r, c.name);
        EXPECT_EQ(frets(r), c.frets);
        EXPECT_EQ(notes(r), c.notes);
    }
}

TEST(MakeUpChord, FretSearchOnStringsTunedToZero)
{
    // Both tunings are needed, in this order. A fresh role tuned to GUITAR12 alone has a string
    // count of 0, leaving the search nothing to fret.
    trevantRole r{};
    r.tuning(GUITAR6);
    r.tuning(GUITAR12); // six strings in use, all at key 0
    play(r, "G");       // G B D: the lowest is D, key 2
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.mString[i].PlayFret, 2);
        EXPECT_EQ(r.mString[i].PlayNote, 2);
    }
    play(r, "Am"); // A C E: C is key 0
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.mString[i].PlayNote, 0);
}

// ------------------------------------------------------- diagnostics --

TEST(DumpChord, ViewsTheStringsInUseInOrder)
{
    trevantRole r{};
    r.tuning(MANDLIN);
    play(r, "G");
    // The whole dump is captured and collected first; only then can the loop below capture each
    // string's View separately, for the reason that captures do not nest.
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.dumpChord(), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int i = 0; i < 4; ++i) {
        testing::internal::CaptureStdout();
        r.mString[i].View();
        expected += testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(out, expected);
    // Pins the exact text of the first string, 64 open and 67 at fret 3. Comparing with View alone
    // would let a change to the layout pass, as both sides would change together.
    const std::string first = "<View for LINE class>\n"
                              "TuningNote = 64\n"
                              "Capo       = 0\n"
                              "Fret       = 3\n"
                              "CapoedNote = 64\n"
                              "PlayNote   = 67\n";
    EXPECT_EQ(out.substr(0, first.size()), first);
    // The open and sounding keys of all four strings have two digits as well, so the four blocks
    // are equally long.
    EXPECT_EQ(out.size(), 4 * first.size()); // frets 2, 5, 7: one digit each too
}

// The role as a whole: every field voicing may change, and those it may not.
bool sameRole(const trevantRole& a, const trevantRole& b)
{
    // Compares field by field, so a field later added to the role goes unchecked until it is named
    // here.
    if (a.rNote != b.rNote || a.nType != b.nType || a.bass1st != b.bass1st || a.bass2nd != b.bass2nd ||
        a.stringNumber != b.stringNumber || a.instrumentName != b.instrumentName)
        return false;
    // Goes through all twelve slots, so a write beyond the strings in use makes two roles differ.
    for (int i = 0; i < 12; ++i) {
        const line &x = a.mString[i], &y = b.mString[i];
        if (x.TuningNote != y.TuningNote || x.Capo != y.Capo || x.PlayFret != y.PlayFret ||
            x.CapoedNote != y.CapoedNote || x.PlayNote != y.PlayNote)
            return false;
    }
    return true;
}

TEST(VoiceChord, LeavesTheRoleAsSetChordAndMakeUpChordDo)
{
    // Every root and type, names outside the tables, and the same names
    // again on roles that differ in capo, previous root and bass, so that
    // whatever voiceChord remembers from the first is tried on the others.
    std::vector<std::string> names = {"", "H", "B#7", "Gx", "G7sus4x", "Em", "C#mmaj7", "E#", "#", "G#dim77"};
    // chordRow can give null for a number in this range, so those numbers are passed over instead
    // of read.
    for (const char* root : rootNoteName)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (chordRow(type)) names.push_back(std::string(root) + chordRow(type)->typeName);
    for (const char* name : {"Bb", "Ebm7", "Cbmaj9", "Gbo", "Dbm7b5", "C-", "A7sus"}) names.push_back(name);
    // SINGER brings the case without strings. All names run through one variant before the next
    // begins, so each name comes back under a different starting state.
    for (instrument kind : {BANJO5G, GUITAR6, MANDLIN, FIDDLE, SINGER, BASS})
        for (int variant = 0; variant < 3; ++variant)
            for (const std::string& name : names) {
                SCOPED_TRACE(name + " on kind " + std::to_string(kind) + ", variant " + std::to_string(variant));
                trevantRole role{};
                role.tuning(kind);
                // Gives the roots 0, 5 and 10. They matter for names without a root letter, such
                // as "H" or "#", where a remembered result would bring back the wrong root. The
                // bass values do the same for unknown types, which keep the old ones.
                role.rNote = static_cast<int16_t>(variant * 5);
                role.bass1st = role.bass2nd = static_cast<int16_t>(variant);
                // Has to come after tuning, which sets every capo back to 0.
                if (variant == 2)
                    for (line& s : role.mString) s.CapoSet(3);
                // Copied after all the preparation, so both roles start out equal and any
                // difference comes from the calls below.
                trevantRole expected = role;
                // Each side gets its own writable copy, so a change made to the text by one call
                // could not affect the other.
                std::string a = name, b = name;
                expected.setChord(a.data());
                expected.makeUpChord();
                role.voiceChord(b.data());
                EXPECT_TRUE(sameRole(role, expected));
            }
}

} // namespace
