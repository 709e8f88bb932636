// instrument_part.h -- one instrument part of the band: its strings, the chord last
// analysed, its fingering, and the picking patterns that play it.
#pragma once

#include <array>
#include <cstdint>

#include "fretboard/line.h"

class eventSink; // where the patterns write: the writer, or a filter in front of it
struct metre;     // the bar's metre, which compound figures follow

enum instrument : int16_t {
    BANJO4 = 0,
    BASS = 1,
    FIDDLE = 2,
    BANJO5G = 3,
    GUITAR6 = 4,
    MANDLIN = 5,
    GUITAR12 = 6,
    SINGER = 7,
    UNKNOWN_INSTRUMENT = 8,
};

// A chord type: its name after the root and its notes in semitones above the
// root (entries after the last note are 0, the root again).
struct chordTable {
    char    typeName[6];
    int16_t usedNotes[6];
};

constexpr int kChordTypes = 14;          // rows of chordTBL
constexpr int kUnknownChordType = 14;    // nType of a type text not in the table
// Rows after the table, 15 up to kAllChordTypes - 1: the later types, with
// fingerings of their own (fretboard/fingering_table.h) like the table's.
constexpr int kFirstAddedType = 15;
constexpr int kAllChordTypes = 25;

// In the header, so the chord forms can check their fingerings against it at
// compile time.
inline constexpr chordTable chordTBL[kChordTypes] = {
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
    {"sus4",  {0, 5, 7, 0, 0, 0}},  // 12: the fourth in place of the third
    {"7sus4", {0, 5, 7, 10, 0, 0}}, // 13
};

// Rows 15 to 24.
inline constexpr chordTable addedChordTBL[kAllChordTypes - kFirstAddedType] = {
    {"aug",  {0, 4, 8, 0, 0, 0}},   // 15
    {"sus2", {0, 2, 7, 0, 0, 0}},   // 16
    {"add9", {0, 4, 7, 2, 0, 0}},   // 17
    {"5",    {0, 7, 0, 0, 0, 0}},   // 18
    {"m9",   {0, 3, 7, 10, 2, 0}},  // 19
    {"maj9", {0, 4, 7, 11, 2, 0}},  // 20
    {"11",   {0, 7, 10, 2, 5, 0}},  // 21
    {"13",   {0, 4, 7, 10, 9, 0}},  // 22
    {"7b9",  {0, 4, 7, 10, 1, 0}},  // 23
    {"7#9",  {0, 4, 7, 10, 3, 0}},  // 24
};

// The row of a chord type, or nullptr for kUnknownChordType and anything
// outside 0..24.
constexpr bool hasChordRow(int type)
{
    return (type >= 0 && type < kChordTypes) || (type >= kFirstAddedType && type < kAllChordTypes);
}
constexpr const chordTable* chordRow(int type)
{
    if (type >= 0 && type < kChordTypes) return &chordTBL[type];
    if (type >= kFirstAddedType && type < kAllChordTypes) return &addedChordTBL[type - kFirstAddedType];
    return nullptr;
}

// Whether pitch class pc (0..11) belongs to chord type `type` on root:
// one of the row's notes, or the ninth added to a 6 or maj7 chord, which is
// a colour and no foreign note.
constexpr bool isChordTone(int root, int type, int pc)
{
    // Asked of the type, not of the row's address: the sanitizers make a
    // compare of an address with null no constant expression.
    if (!hasChordRow(type)) return false;
    const chordTable* row = chordRow(type);
    const int interval = ((pc - root) % 12 + 12) % 12;
    for (int16_t n : row->usedNotes)
        if (n == interval) return true;
    return interval == 2 && (type == 3 || type == 5);
}

// The root a chord name starts with: a letter A to G, a semitone higher with
// '#' after it and a semitone lower with 'b' (Bb = A#, Cb = B, E# = F).
struct nameRoot {
    int         pitch; // 0 = C .. 11 = B; -1 when the name starts with no root
    const char* type;  // where the type text starts
};
nameRoot readRoot(const char* name);

// The row a type text names: a row of chordTBL or addedChordTBL, or one of
// their other spellings ("min7", "-7", "M7", "o", "sus", ...), matched
// exactly, case included; kUnknownChordType for any other text. A bass
// after '/' ("7/F#") is no part of the type.
int readChordType(const char* typeText);

// The pitch class of the bass a name puts under its chord after '/'
// ("G/F#": 6), or -1 when it names none.
int slashBassOf(const char* name);

// The note the bass plays for a name: its slash bass, else its root (-1 for
// a name without a root).
int bassNoteOf(const char* name);

// Open notes of the band's strings, from string 0 (the highest course).
struct openTuning {
    instrument kind;
    int16_t    strings;
    uint8_t    note[6];
};
inline constexpr openTuning kOpenTunings[] = {
    {BANJO5G, 5, {62, 59, 55, 50, 67}},
    {GUITAR6, 6, {64, 59, 55, 50, 45, 40}},
    {MANDLIN, 4, {64, 57, 50, 43}},
    {FIDDLE,  4, {64, 57, 50, 43}},
    {BASS,    4, {43, 38, 33, 28}},
};

extern const char rootNoteName[12][3];
extern const uint8_t rootNoteNumber[12];

// What setChord and makeUpChord make of a name whose root and type are in
// the tables, on an instrument with fixed fingerings: nothing in the role
// changes it, so a role keeps it by name.
struct rememberedVoicing {
    uint64_t name = 0; // the name's bytes, zero-filled; 0: the slot is empty
    instrument kind = UNKNOWN_INSTRUMENT;
    int16_t root = 0;
    int16_t type = 0;
    int fretted = 0;
    uchar frets[6] = {};
    int bass[3] = {};
};

// Which shapes the band frets: the fixed fingerings of the chord forms, or
// the shapes players use (both listed in fretboard/fingering_table.h beside
// the original forms of fretboard/chord_forms.cpp).
enum class voicingReading : uint8_t { classic, player };

class trevantRole {
public:
    int16_t tuning(instrument instName); // set the kind and tune its strings
    int16_t setChord(char* chordPtr);    // analyse a chord name into rNote, nType
    int16_t dumpChord();                 // print the strings in use
    int16_t makeUpChord();               // fret the strings for the analysed chord, its bass under it
    // setChord then makeUpChord, with the same result; a chord of the table
    // on an instrument with fixed fingerings is worked out once per name.
    int16_t voiceChord(char* chordPtr);
    int16_t strNumber();                 // number of strings in use

    // Picking patterns: play one chord of steps ticks into out; 0.
    int16_t easyBrush(char* chordName, int steps);   // one held strum of all strings
    int16_t easyRest(char* chrdName, int steps);     // silence
    int16_t easyCarter(char* chordName, int steps);
    int16_t easyCarter4(char* chordName, int steps);
    int16_t easyStroke(char* chrdName, int steps);
    int16_t easySlowStroke(char* chrdName, int steps);
    int16_t easyBossaNova(char* chrdName, int steps);
    int16_t easy3Finger(char* chrdName, int steps);
    int16_t easy3Finger4(char* chrdName, int steps);
    int16_t easyArpeggio(char* chrdName, int steps);
    int16_t easySoftArpeggio(char* chrdName, int steps);
    int16_t easyTriplet(char* chrdName, int steps);
    int16_t easyBallade(char* chrdName, int steps);
    int16_t easyHappyPop(char* chrdName, int steps);
    int16_t easyJig(char* chrdName, int steps);
    int16_t easyBackUp(char* chrdName, int steps);
    int16_t easyRole(char* chordName, int steps);
    int16_t easyRole4(char* chordName, int steps);
    int16_t easyOldTime(char* chrdName, int steps);
    int16_t easyOldTime4(char* chrdName, int steps);
    int16_t easySlowBack(char* chrdName, int steps);
    int16_t easyBanjoJig(char* chrdName, int steps);
    int16_t easyBeat(char* chrdName, int steps);
    int16_t easyBeat4(char* chrdName, int steps);
    int16_t easyCajun(char* chrdName, int steps);
    int16_t easyLongTone(char* chrdName, int steps);
    int16_t easyPizzicato(char* chrdName, int steps);
    int16_t easyCross(char* chrdName, int steps);
    int16_t easyTremolo(char* chrdName, int steps);
    int16_t easyFullStroke(char* chrdName, int steps);
    int16_t easyBeatStroke(char* chrdName, int steps);
    // The upright bass's styles (patterns/bass.cpp), and its note for a
    // chord before '!'.
    int16_t easyBassTwoBeat(char* chrdName, int steps);
    int16_t easyBassWalking(char* chrdName, int steps);
    int16_t easyBassWaltz(char* chrdName, int steps);
    int16_t easyBassBrush(char* chrdName, int steps);

    int16_t    rNote;          // pitch class of the root, 0 = C .. 11 = B (the bass's: the slash bass)
    int16_t    slashBass = -1; // pitch class of the bass a name puts under the chord after '/'; -1 none
    int16_t    nType;          // row 0..24 (see chordRow), or kUnknownChordType
    int16_t    stringNumber;   // strings in use, mString[0..stringNumber-1]
    instrument instrumentName; // the kind of instrument
    int16_t    bass1st;        // string giving the root in the bass (guitar)
    int16_t    bass2nd;        // alternate bass string
    line       mString[12];    // the strings; 0 is the first (highest course)
    voicingReading reading = voicingReading::classic;
    uint8_t    muted = 0;      // bit i: string i is left out of every strum
    int16_t    bassTurn = 0;   // the upright bass's Waltz: its last bar began on the root (1), the fifth (2), or none yet (0)
    // Chords voiced since the walk last looked: how it learns whether a
    // pattern fretted the chord it was handed, without a rule of its own.
    uint32_t   voicings = 0;
    // Where the patterns write the part's events.
    eventSink* out = nullptr;
    // The root of the chord after the one being played, for a part that
    // leads into it (the bass); -1 for none.
    int        leadsTo = -1;
    // The bar's length where the walk stands, owned by the conversion; a
    // pattern whose figure depends on the metre reads it.
    const int16_t* barTicks = nullptr;
    // Its metre, also the conversion's: in compound time the styles play
    // their figures of dotted-quarter beats.
    const metre* barMetre = nullptr;
    // The figure player's memo of its unison test, by the strings' notes
    // (every figure of every chord asks it): each slot the notes' bytes in
    // use, bit 63 set when filled, bit 62 the answer.
    std::array<uint64_t, 32> unisons{};

private:
    int16_t makeUpShape();
    void    putSlashBass();
    std::array<rememberedVoicing, 256> rememberedVoicings{};
};
