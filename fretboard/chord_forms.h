// chord_forms.h -- the band's fixed fingerings: for a root (0 = C .. 11 = B) and
// a chord type (a row of chordTBL, 0..13, or of addedChordTBL, 15..24) the
// fret of every string, and on the guitar the bass strings. Each selector
// returns 0, or -1 for a type without a row (then it writes nothing).
#pragma once

#include "fretboard/line.h"

int chordFormG(uchar* string, int* bass, int root, int type); // guitar, 6 frets + 3 bass strings
int chordFormB(uchar* string, int root, int type);            // five-string banjo, 5 frets
int chordFormFM(uchar* string, int root, int type);           // mandolin and fiddle, 4 frets

// Movable shapes, placed at rootFret: the fret of string i is rootFret plus
// the shape's offset for i. A type without a row writes nothing.
void guitarA(uchar* string, int* bass, int rootFret, int type);
void guitarD(uchar* string, int* bass, int rootFret, int type);
void guitarE(uchar* string, int* bass, int rootFret, int type);
void banjo5gA(uchar* string, int rootFret, int type);
void banjo5gD(uchar* string, int rootFret, int type);
void banjo5gE(uchar* string, int rootFret, int type);
void mandlinG(uchar* string, int rootFret, int type);
void mandlinC(uchar* string, int rootFret, int type);
