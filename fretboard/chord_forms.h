// chord_forms.h -- the band's fixed fingerings: for a root (0 = C .. 11 = B) and
// a chord type (a row of chordTBL, 0..13, or of addedChordTBL, 15..24) the
// fret of every string, and on the guitar the bass strings. Each selector
// returns 0, or -1 for a type without a row (then it writes nothing).
#pragma once

#include <array>
#include <cstdint>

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

// Fingers a guitar fingering (frets from the highest string) needs on the
// top five strings: one for every string above the lowest fret, and one
// barre across a run of strings at it (the low E's bass is fretted by a
// moving finger or the thumb). A string of muted (bit i) counts as open.
constexpr int guitarFingers(const std::array<uint8_t, 6>& frets, uint8_t muted = 0)
{
    auto at = [&](int s) { return muted >> s & 1 ? 0 : int(frets[s]); };
    int low = 99;
    for (int s = 0; s < 5; ++s)
        if (at(s) > 0 && at(s) < low) low = at(s);
    if (low == 99) return 0;
    int first = -1, last = -1, above = 0, onLow = 0;
    for (int s = 0; s < 5; ++s) {
        if (at(s) == low) {
            if (first < 0) first = s;
            last = s;
            ++onLow;
        } else if (at(s) > low) {
            ++above;
        }
    }
    bool barre = first != last;
    for (int s = first; s <= last; ++s)
        if (at(s) < low) barre = false;
    return above + (barre ? 1 : onLow);
}
