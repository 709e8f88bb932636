// player_book.h -- the shapes players use: the first-position chords a chord
// book gives for the banjo (open G, the fifth string a drone) and the guitar
// (strings a book mutes left silent), and closed shapes up the neck for the
// rest; the mandolin's closed chop shapes; the fiddle's double stops.
#pragma once

#include <array>
#include <cstdint>

#include "fretboard/instrument_part.h"

// A fingering of the player's reading. A muted string is left out of every
// strum; the guitar's alternate bass may still fret it (a moving finger, as
// the low E of a C chord).
struct playerFingering {
    std::array<uint8_t, 6> frets{};
    uint8_t muted = 0;   // bit i: string i is silent in a strum
    int bass[3] = {};    // the guitar's bass strings: the root's, the fifth's, one more
};

// The player's fingering of root (0 = C .. 11 = B) and type on kind: false
// for an instrument or a type the book has none for (out is not written).
bool playerShape(instrument kind, int root, int type, playerFingering& out);
