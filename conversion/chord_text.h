// chord_text.h -- reading the chord text line by line, and the style numbers
// of the parts as the readers and the dispatch see them.
#pragma once

#include <cstdio>

// One read takes at most this many characters; a longer line arrives in
// pieces, each read as a line of its own.
constexpr int kLineChars = 255;

// Reads the next line (newline included) into cStr, which holds kLineChars
// + 1 bytes. A CR before the newline or at the end of the file is dropped, so
// chord texts saved on any system read the same. False at the end of the file.
bool readChordLine(FILE* f, char* cStr);

// The style number of the part the driver numbers inst (-1 for none).
int styleOf(int inst);
void setStyle(int inst, int number);
