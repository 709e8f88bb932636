// tone_tbl.h -- the name tables behind the main window's lists. Each record
// is a NUL-padded name of at most 16 characters; a name's meaning is the
// index of its record.
#pragma once

#include <cstdint>

extern const char sModuleStr[5][17]; // module types, to trvScript::module
extern const char bArrStr[8][17];    // banjo styles, to Barr
extern const char gArrStr[16][17];   // guitar styles, to Garr; the list shows the first 15
extern const char mArrStr[4][17];    // mandolin styles, to Marr
extern const char fArrStr[6][17];    // fiddle styles, to Farr

// Tone names by MIDI program number, one table per module type.
extern const char GMtone[128][17];           // module 0
extern const char GStone[128][17];           // module 1
extern const char LAtone[128][17];           // module 2
extern const char (&NumTone)[128][17];       // module 3: "Num   1" to "Num 128"
extern const char (&BankTone)[128][17];      // module 4: "Bank1- 1" to "Bank8-16"

constexpr int kToneCount = 128;

// The tone table of module type 0..4, or nullptr.
const char (*toneTable(int module))[17];

// The program each instrument gets when a module type is chosen.
struct TonePresets {
    uint8_t banjo, guitar, mandolin, fiddle;
};
const TonePresets& tonePresets(int module);

// Index of the first record of bar[0..num) that equals foo exactly; 0 when
// none does.
int getStrNum(const char* foo, const char bar[][17], int num);
