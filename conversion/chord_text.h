// chord_text.h -- reading the chord text line by line.
#pragma once

#include <cstdio>

// One read takes at most this many characters; a longer line arrives in
// pieces, each read as a line of its own.
constexpr int kLineChars = 255;

// The chord text line by line, through a buffer of its own: the walk reads
// the text six times, and a line then costs a memchr instead of a call per
// character.
class chordLines {
public:
    explicit chordLines(FILE* f) : file(f) {}
    // Reads the next line (newline included) into cStr, which holds
    // kLineChars + 1 bytes. CR LF and a lone CR end a line as LF does, and a
    // CR at the end of the file is dropped, so chord texts saved on any system
    // read the same. False at the end of the file.
    bool next(char* cStr);
    void rewind();         // back to the first line; clears the error flag
    // Where the piece next() returned last stands in the text: its line from
    // 1, and the column from 0 of its first character (a long line arrives in
    // pieces of kLineChars).
    int lineNumber() const { return line; }
    int pieceColumn() const { return column; }

private:
    bool fill(); // false at the end of the file
    bool nextWhole(char* cStr, size_t& n);
    bool nextPiece(char* cStr, size_t& n);

    FILE*  file;
    size_t pos = 0, end = 0;
    bool   anyCR = false; // buf holds a CR
    int    line = 0, column = 0;
    size_t lastLength = 0;    // of the piece before
    bool   lastEnded = true;  // the piece before ended its line
    char   buf[1 << 16];
};
