// trv_role.cpp -- one instrument part: tuning, chord-name analysis and
// voicing. The pattern functions easy... live in patterns/.
#include "fretboard/trv_role.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "fretboard/chrd_frm.h"

const chordTable chordTBL[kChordTypes] = {
    {"",      {0, 4, 7, 0, 0, 0}},  //  0 major
    {"m",     {0, 3, 7, 0, 0, 0}},  //  1
    {"7",     {0, 4, 7, 10, 0, 0}}, //  2
    {"6",     {0, 4, 7, 9, 0, 0}},  //  3
    {"m6",    {0, 3, 7, 9, 0, 0}},  //  4
    {"maj7",  {0, 4, 7, 11, 0, 0}}, //  5
    {"m7",    {0, 3, 7, 10, 0, 0}}, //  6
    {"mmaj7", {0, 3, 7, 11, 0, 0}}, //  7
    {"aug7",  {0, 4, 8, 10, 0, 0}}, //  8
    {"dim7",  {0, 3, 6, 9, 0, 0}},  //  9
    {"9",     {0, 2, 4, 7, 10, 0}}, // 10
    {"m7-5",  {0, 3, 6, 10, 0, 0}}, // 11
    {"sus4",  {0, 4, 7, 5, 0, 0}},  // 12 (the third is listed too)
    {"7sus4", {0, 4, 7, 10, 5, 0}}, // 13 (the third is listed too)
};

const char rootNoteName[12][3] = {"C", "C#", "D", "D#", "E", "F",
                                  "F#", "G", "G#", "A", "A#", "B"};
const uint8_t rootNoteNumber[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

int tapeDoc() { return 0; }
int clrDoc() { return 0; }

namespace {

constexpr int kStrings = 12; // size of mString

struct OpenTuning {
    instrument kind;
    int16_t strings;
    uchar note[6]; // open notes of strings 0 upward
};

constexpr OpenTuning kTunings[] = {
    {BANJO5G, 5, {62, 59, 55, 50, 67}},
    {GUITAR6, 6, {64, 59, 55, 50, 45, 40}},
    {MANDLIN, 4, {64, 57, 50, 43}},
    {FIDDLE,  4, {64, 57, 50, 43}},
};

// Root of a plain first character, -1 for a character that names none.
int plainRoot(char c)
{
    switch (c) {
    case 'A': return 9;
    case 'B': return 11;
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    default: return -1;
    }
}

// Root of a first character followed by '#', -1 for one that names none
// (B# and E# too).
int sharpRoot(char c)
{
    switch (c) {
    case 'A': return 10;
    case 'C': return 1;
    case 'D': return 3;
    case 'F': return 6;
    case 'G': return 8;
    default: return -1;
    }
}

int pitchClass(int note) { return ((note % 12) + 12) % 12; }

} // namespace

int16_t trevantRole::tuning(instrument instName)
{
    instrumentName = instName;
    for (line& s : mString) {
        s.Tuning(0);
        s.CapoSet(0);
    }
    for (const OpenTuning& t : kTunings) {
        if (t.kind != instName) continue;
        stringNumber = t.strings;
        for (int i = 0; i < t.strings; ++i) mString[i].Tuning(t.note[i]);
    }
    return 0;
}

int16_t trevantRole::setChord(char* chordPtr)
{
    const char* name = chordPtr != nullptr ? chordPtr : ""; // no name reads as empty

    // The second character is looked at only when the first is not the
    // terminator, so nothing past the terminating zero is ever read (D15).
    const char* typeText;
    int root;
    if (name[0] != '\0' && name[1] == '#') {
        root = sharpRoot(name[0]);
        typeText = name + 2;
    } else {
        root = plainRoot(name[0]);
        typeText = name[0] != '\0' ? name + 1 : name;
    }
    if (root >= 0) rNote = static_cast<int16_t>(root); // else keep the previous root

    nType = kUnknownChordType;
    for (int row = 0; row < kChordTypes; ++row) {
        if (std::strcmp(typeText, chordTBL[row].typeName) == 0) {
            nType = static_cast<int16_t>(row);
            break;
        }
    }
    return 1;
}

int16_t trevantRole::dumpChord()
{
    for (int i = 0; i < stringNumber && i < kStrings; ++i) mString[i].View();
    return 0;
}

int16_t trevantRole::makeUpChord()
{
    uchar frets[6] = {};
    int fretted = 0; // strings the chord form fretted; 0 = fret search
    switch (instrumentName) {
    case BANJO5G:
        if (chordFormB(frets, rNote, nType) == 0) fretted = 5;
        break;
    case GUITAR6: {
        int bass[3] = {bass1st, bass2nd, bass3rd};
        if (chordFormG(frets, bass, rNote, nType) == 0) {
            fretted = 6;
            bass1st = static_cast<int16_t>(bass[0]);
            bass2nd = static_cast<int16_t>(bass[1]);
            bass3rd = static_cast<int16_t>(bass[2]);
        }
        break;
    }
    case FIDDLE:
    case MANDLIN:
        if (chordFormFM(frets, rNote, nType) == 0) fretted = 4;
        break;
    default:
        break;
    }
    if (fretted > 0) {
        for (int i = 0; i < fretted; ++i) mString[i].FingerdFret(frets[i]);
        return 0;
    }

    // Fret search: each string in use goes to its lowest chord tone at or
    // above the capo. A type outside the table (D13) is searched with the
    // notes of row 0, the major triad on the root.
    const chordTable& chord =
        nType >= 0 && nType < kChordTypes ? chordTBL[nType] : chordTBL[0];
    for (int i = 0; i < stringNumber && i < kStrings; ++i) {
        line& s = mString[i];
        // 256 positions run the byte through every value, so a chord tone
        // (at the latest the root) is always found; in practice within 12.
        for (int position = 0; position < 256; ++position) {
            s.FingerdFret(static_cast<uchar>(position));
            uchar note = 0;
            s.GetNote(&note);
            bool chordTone = false;
            for (int16_t interval : chord.usedNotes)
                if (pitchClass(note) == pitchClass(interval + rNote)) chordTone = true;
            if (chordTone) break;
        }
    }
    return 0;
}

namespace {

// What setChord and makeUpChord make of a name whose root and type are in
// the tables, on an instrument with fixed fingerings: nothing in the role
// changes it, so it is kept by name and kind.
struct rememberedVoicing {
    uint64_t name = 0; // the name's bytes, zero-filled; 0: the slot is empty
    instrument kind = UNKNOWN_INSTRUMENT;
    int16_t root = 0;
    int16_t type = 0;
    int fretted = 0;
    uchar frets[6] = {};
    int bass[3] = {};
};
std::array<rememberedVoicing, 256> rememberedVoicings;

// The name as one number: names of up to seven characters, the most a chord
// reader hands over; 0 for any other.
uint64_t nameKey(const char* name)
{
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        if (name[i] == '\0') return key;
        key |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return 0;
}

rememberedVoicing& voicingSlot(uint64_t key, instrument kind)
{
    const uint64_t h = (key ^ static_cast<uint64_t>(kind)) * 0x9E3779B97F4A7C15ULL;
    return rememberedVoicings[h >> 56];
}

// The root setChord finds, or -1 where it keeps the role's previous one.
int rootOf(const char* name)
{
    if (name[0] != '\0' && name[1] == '#') return sharpRoot(name[0]);
    return plainRoot(name[0]);
}

} // namespace

int16_t trevantRole::voiceChord(char* chordPtr)
{
    ++voicings;
    const uint64_t key = chordPtr != nullptr ? nameKey(chordPtr) : 0;
    rememberedVoicing* slot = key != 0 ? &voicingSlot(key, instrumentName) : nullptr;
    if (slot && slot->name == key && slot->kind == instrumentName) {
        rNote = slot->root;
        nType = slot->type;
        if (instrumentName == GUITAR6) {
            bass1st = static_cast<int16_t>(slot->bass[0]);
            bass2nd = static_cast<int16_t>(slot->bass[1]);
            bass3rd = static_cast<int16_t>(slot->bass[2]);
        }
        for (int i = 0; i < slot->fretted; ++i) mString[i].FingerdFret(slot->frets[i]);
        return 0;
    }
    setChord(chordPtr);
    const int16_t result = makeUpChord();
    if (!slot || rootOf(chordPtr) < 0 || nType < 0 || nType >= kChordTypes) return result;
    rememberedVoicing v;
    v.name = key;
    v.kind = instrumentName;
    v.root = rNote;
    v.type = nType;
    switch (instrumentName) {
    case BANJO5G:
        v.fretted = chordFormB(v.frets, rNote, nType) == 0 ? 5 : 0;
        break;
    case GUITAR6:
        v.fretted = chordFormG(v.frets, v.bass, rNote, nType) == 0 ? 6 : 0;
        break;
    case FIDDLE:
    case MANDLIN:
        v.fretted = chordFormFM(v.frets, rNote, nType) == 0 ? 4 : 0;
        break;
    default:
        break;
    }
    // The fret search reads the strings' tuning: not remembered.
    if (v.fretted > 0) *slot = v;
    return result;
}

int16_t trevantRole::strNumber() { return stringNumber; }

int16_t trevantRole::crlfEnqueue() { return 0; }
