// trv_role.h -- one instrument part of the band: its strings, the chord last
// analysed, its fingering, and the picking patterns that play it.
#pragma once

#include <cstdint>

#include "fretboard/line.h"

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
extern const chordTable chordTBL[kChordTypes];
extern const char rootNoteName[12][3];
extern const uint8_t rootNoteNumber[12];

// Taping completion check of the patterns; always reports success (0).
int tapeDoc();
int clrDoc();

class trevantRole {
public:
    int16_t tuning(instrument instName); // set the kind and tune its strings
    int16_t setChord(char* chordPtr);    // analyse a chord name into rNote, nType
    int16_t dumpChord();                 // print the strings in use
    int16_t makeUpChord();               // fret the strings for the analysed chord
    // setChord then makeUpChord, with the same result; a chord of the table
    // on an instrument with fixed fingerings is worked out once per name.
    int16_t voiceChord(char* chordPtr);
    int16_t strNumber();                 // number of strings in use
    int16_t crlfEnqueue();               // does nothing

    // Picking patterns: play one chord of steps ticks; 0, or -1 on failure.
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

    int16_t    rNote;          // pitch class of the root, 0 = C .. 11 = B
    int16_t    nType;          // row of chordTBL, or kUnknownChordType
    int16_t    fingerring;     // reserved
    int16_t    stringNumber;   // strings in use, mString[0..stringNumber-1]
    instrument instrumentName; // the kind of instrument
    int16_t    bass1st;        // string giving the root in the bass (guitar)
    int16_t    bass2nd;        // alternate bass string
    int16_t    bass3rd;        // third bass string; no pattern reads it
    line       mString[12];    // the strings; 0 is the first (highest course)
    // Chords voiced so far: how the walk learns whether a pattern fretted
    // the chord it was handed, without a rule of its own.
    uint32_t   voicings = 0;
};
