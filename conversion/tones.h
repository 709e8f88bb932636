// tones.h -- the sound-module types and their tone names, as the window's
// lists show them and the command line's options take them. Each record is
// a NUL-padded name of at most 16 characters; a name's meaning is the index
// of its record.
#pragma once

// Module types, in the order of their numbers.
constexpr int kModules = 5;
extern const char sModuleStr[kModules][17]; // module types, to trvScript::module

// Tone names by MIDI program number, one table per module type.
extern const char GMtone[128][17];           // module 0
extern const char GStone[128][17];           // module 1
extern const char LAtone[128][17];           // module 2
extern const char (&NumTone)[128][17];       // module 3: "Num   1" to "Num 128"
extern const char (&BankTone)[128][17];      // module 4: "Bank1- 1" to "Bank8-16"

constexpr int kToneCount = 128;

// The tone table of module type 0..4, or nullptr.
const char (*toneTable(int module))[17];

// Index of the first record of bar[0..num) that equals foo exactly; 0 when
// none does.
int getStrNum(const char* foo, const char bar[][17], int num);
