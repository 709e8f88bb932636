// instrument_part.cpp -- one instrument part: tuning, chord-name analysis and
// voicing. The pattern functions easy... live in patterns/.
#include "fretboard/instrument_part.h"

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "fretboard/chord_forms.h"
#include "fretboard/player_book.h"

const char rootNoteName[12][3] = {"C", "C#", "D", "D#", "E", "F",
                                  "F#", "G", "G#", "A", "A#", "B"};
const uint8_t rootNoteNumber[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

namespace {

constexpr int kStrings = 12; // size of mString

// A letter's root, -1 for a character that names none.
int letterRoot(char c)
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

// Other spellings of the table's types, as lead sheets write them.
struct typeSpelling {
    const char* text;
    int         row;
};
constexpr typeSpelling kSpellings[] = {
    {"M", 0},     {"maj", 0},   {"min", 1},   {"-", 1},      {"min6", 4},  {"-6", 4},
    {"M7", 5},    {"Maj7", 5},  {"ma7", 5},   {"min7", 6},   {"-7", 6},    {"mM7", 7},
    {"mMaj7", 7}, {"+7", 8},    {"7+", 8},    {"7#5", 8},    {"7+5", 8},   {"dim", 9},
    {"o", 9},     {"o7", 9},    {"m7b5", 11}, {"-7b5", 11},  {"sus", 12},  {"7sus", 13},
    {"+", 15},    {"add2", 17}, {"min9", 19}, {"-9", 19},    {"M9", 20},   {"7-9", 23},
    {"7+9", 24},
};

int pitchClass(int note) { return ((note % 12) + 12) % 12; }

} // namespace

int16_t trevantRole::tuning(instrument instName)
{
    instrumentName = instName;
    for (line& s : mString) {
        s.Tuning(0);
        s.CapoSet(0);
    }
    for (const openTuning& t : kOpenTunings) {
        if (t.kind != instName) continue;
        stringNumber = t.strings;
        for (int i = 0; i < t.strings; ++i) mString[i].Tuning(t.note[i]);
    }
    return 0;
}

nameRoot readRoot(const char* name)
{
    // The second character is looked at only when the first is not the
    // terminator, so nothing past the terminating zero is ever read.
    if (name[0] == '\0') return {-1, name};
    const int letter = letterRoot(name[0]);
    // A '#' is passed over after any first character, as it always was; a
    // 'b' only after a letter, where it is a flat.
    if (name[1] == '#') return {letter < 0 ? -1 : (letter + 1) % 12, name + 2};
    if (name[1] == 'b' && letter >= 0) return {(letter + 11) % 12, name + 2};
    return {letter, name + 1};
}

int readChordType(const char* typeText)
{
    if (const char* slash = std::strchr(typeText, '/')) {
        char type[16] = {};
        std::memcpy(type, typeText, std::min<size_t>(size_t(slash - typeText), sizeof type - 1));
        return readChordType(type);
    }
    for (int row = 0; row < kAllChordTypes; ++row)
        if (const chordTable* t = chordRow(row); t && std::strcmp(typeText, t->typeName) == 0) return row;
    for (const typeSpelling& s : kSpellings)
        if (std::strcmp(typeText, s.text) == 0) return s.row;
    return kUnknownChordType;
}

int slashBassOf(const char* name)
{
    const char* slash = std::strchr(name, '/');
    return slash ? readRoot(slash + 1).pitch : -1;
}

int bassNoteOf(const char* name)
{
    const int bass = slashBassOf(name);
    return bass >= 0 ? bass : readRoot(name).pitch;
}

int16_t trevantRole::setChord(char* chordPtr)
{
    const char* name = chordPtr != nullptr ? chordPtr : ""; // no name reads as empty
    const nameRoot root = readRoot(name);
    if (root.pitch >= 0) rNote = static_cast<int16_t>(root.pitch); // else keep the previous root
    nType = static_cast<int16_t>(readChordType(root.type));
    slashBass = static_cast<int16_t>(slashBassOf(name));
    // The bass plays the slash bass as its root; the others voice the chord.
    if (instrumentName == BASS && slashBass >= 0) rNote = slashBass;
    return 1;
}

int16_t trevantRole::dumpChord()
{
    for (int i = 0; i < stringNumber && i < kStrings; ++i) mString[i].View();
    return 0;
}

int16_t trevantRole::makeUpChord()
{
    const int16_t result = makeUpShape();
    if (slashBass >= 0) putSlashBass();
    return result;
}

// The guitar's bass strings play the slash bass: the lowest of its three
// bass strings that reaches it within four frets, the strings below it left
// out of the strums.
void trevantRole::putSlashBass()
{
    if (instrumentName != GUITAR6 || stringNumber < 6) return;
    for (int s = 5; s >= 3; --s) {
        const int fret = ((slashBass - mString[s].CapoedNote) % 12 + 12) % 12;
        if (fret > 4) continue;
        mString[s].FingerdFret(static_cast<uchar>(fret));
        bass1st = bass2nd = static_cast<int16_t>(s);
        for (int below = s + 1; below < 6; ++below) muted = static_cast<uint8_t>(muted | (1u << below));
        return;
    }
}

int16_t trevantRole::makeUpShape()
{
    muted = 0;
    playerFingering shape;
    if (reading == voicingReading::player && playerShape(instrumentName, rNote, nType, shape)) {
        for (int i = 0; i < stringNumber && i < 6; ++i) mString[i].FingerdFret(shape.frets[i]);
        muted = shape.muted;
        if (instrumentName == GUITAR6) {
            bass1st = static_cast<int16_t>(shape.bass[0]);
            bass2nd = static_cast<int16_t>(shape.bass[1]);
        }
        return 0;
    }
    uchar frets[6] = {};
    int fretted = 0; // strings the chord form fretted; 0 = fret search
    switch (instrumentName) {
    case BANJO5G:
        if (chordFormB(frets, rNote, nType) == 0) fretted = 5;
        break;
    case GUITAR6: {
        // A form names a third bass string too, which no pattern plays.
        int bass[3] = {bass1st, bass2nd, 0};
        if (chordFormG(frets, bass, rNote, nType) == 0) {
            fretted = 6;
            bass1st = static_cast<int16_t>(bass[0]);
            bass2nd = static_cast<int16_t>(bass[1]);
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

    // Fret search, for an instrument without fixed fingerings or a type
    // without a row: each string in use goes to its lowest chord tone at or
    // above the capo; an unknown type takes the notes of row 0, the major
    // triad on the root.
    const chordTable* row = chordRow(nType);
    const chordTable& chord = row ? *row : chordTBL[0];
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

// The name as one number: names of up to seven characters, the most a chord
// reader hands over; 0 for any other.
uint64_t nameKey(const char* name)
{
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i) {
        if (name[i] == '\0') return key;
        if (name[i] == '/') return 0; // a slash bass changes the voicing: not remembered
        key |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return 0;
}

size_t voicingSlot(uint64_t key, instrument kind)
{
    const uint64_t h = (key ^ static_cast<uint64_t>(kind)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(h >> 56);
}

} // namespace

int16_t trevantRole::voiceChord(char* chordPtr)
{
    ++voicings;
    // The player's shapes are one look-up already.
    if (reading == voicingReading::player) {
        setChord(chordPtr);
        return makeUpChord();
    }
    const uint64_t key = chordPtr != nullptr ? nameKey(chordPtr) : 0;
    rememberedVoicing* slot = key != 0 ? &rememberedVoicings[voicingSlot(key, instrumentName)] : nullptr;
    if (slot && slot->name == key && slot->kind == instrumentName) {
        rNote = slot->root;
        nType = slot->type;
        if (instrumentName == GUITAR6) {
            bass1st = static_cast<int16_t>(slot->bass[0]);
            bass2nd = static_cast<int16_t>(slot->bass[1]);
        }
        for (int i = 0; i < slot->fretted; ++i) mString[i].FingerdFret(slot->frets[i]);
        muted = 0;
        return 0;
    }
    setChord(chordPtr);
    const int16_t result = makeUpChord();
    if (!slot || readRoot(chordPtr).pitch < 0 || !hasChordRow(nType)) return result;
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
