// chord_text.h -- reading the chord text line by line.
#pragma once

#include <bit>
#include <cstdio>
#include <vector>

// Where a line of a text made from the chart stands in the chart: the
// chart's line (from 1) and the column (from 0) of the line's first character.
struct lineOrigin {
    int line = 0;
    int column = 0;
};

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
    int lineNumber() const { return origin() ? origin()->line : line; }
    int pieceColumn() const { return origin() ? origin()->column + column : column; }
    // The piece next() returned last goes on a line the reader cut.
    bool cutPiece() const { return cut; }
    // The text is made from a chart whose places origins gives, one a line;
    // the places told are the chart's.
    void placesFrom(const std::vector<lineOrigin>* o) { origins = o; }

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
    bool   cut = false;       // the last piece continues a line
    const std::vector<lineOrigin>* origins = nullptr;
    const lineOrigin* origin() const {
        return origins && line > 0 && size_t(line) <= origins->size() ? &(*origins)[size_t(line) - 1] : nullptr;
    }
    char   buf[1 << 16];
};

// Inline: every pass reads every line through it.
inline bool chordLines::next(char* cStr) {
    // The word at a time reads one word past kLineChars and writes up to
    // cStr[kLineChars], and sees the bytes of a word in memory order.
    static_assert(kLineChars % 8 == 7);
    size_t n = 0;
    constexpr bool wordwise = std::endian::native == std::endian::little;
    if (wordwise && !anyCR && end - pos > size_t(kLineChars)) nextWhole(cStr, n);
    else if (!nextPiece(cStr, n)) return false;
    cut = !lastEnded;
    if (lastEnded) {
        ++line;
        column = 0;
    } else {
        column += static_cast<int>(lastLength);
    }
    lastLength = n;
    lastEnded = cStr[n - 1] == '\n';
    return true;
}
