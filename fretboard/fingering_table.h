// fingering_table.h -- the one table of every fingering added to the
// original chord forms (the rows 0..13 of the shape tables in chord_forms.cpp
// and the guitar's four open chords there), in both readings:
//  - the default reading: the later chord types' (aug ... 7#9) rows of each
//    movable shape; the guitar's chords of those types fingered on their own,
//    with their bass strings; every fixed fingering whose shape sounds a
//    foreign note, as the foreign-note rule leaves it (the suspended chords
//    whose shape sounds the third among them). The rule stays what plays:
//    chord_forms.cpp proves at compile time that it mends exactly these
//    fingerings, to exactly these frets, so the list cannot drift.
//  - the player's reading: every shape (player_book.cpp turns them into
//    fingerings and judges every root and type at compile time).
#pragma once

#include <array>
#include <cstdint>

#include "fretboard/instrument_part.h"

namespace fingeringTable {

// What a row's frets are.
enum class rowForm : uint8_t {
    chord,   // the frets of one chord
    mended,  // default: one chord's frets as the foreign-note rule leaves its shape (checked, not played from)
    movable, // player: offsets from the fret the shape is placed at; at the nut it sounds the row's root
    shapeA,  // default: offsets of the A, D or E shape (guitar, banjo) or the G or C shape (mandolin)
    shapeD,  //   from the fret the instrument's selector places a root on it at
    shapeE,
    shapeG,
    shapeC,
};

using enum voicingReading;
using enum rowForm;

constexpr int8_t X = 127;       // a string left silent
constexpr int8_t kAnyRoot = -1; // a shape: every root the selector places on it

struct fingeringRow {
    voicingReading reading;
    instrument kind;             // a mandolin row of the default reading is the fiddle's too
    rowForm form;
    int8_t root;                 // 0 = C .. 11 = B: the chord's, or a movable shape's at the nut
    int8_t type;                 // a row of chordTBL or addedChordTBL
    std::array<int8_t, 6> frets; // from the highest string (the banjo's fifth string last)
    std::array<int8_t, 3> bass = {}; // the guitar's default rows: bass strings, the root's first
    bool rootInBass = false;     // player: the shape leaves its root to the bass and the guitar
};

constexpr fingeringRow kRows[] = {
    // reading, instrument, form, root, type, frets from the highest string, bass strings
    // ---- the default reading: the later types on each movable shape, offsets from the
    // fret the selector places the root at (guitar and banjo A, D, E; mandolin G, C).
    // The guitar's bass alternates the root's string and the fifth's, which on the
    // E shape is the A string rather than the D string's octave.
    {classic, GUITAR6, shapeA,  kAnyRoot, 15, { 1,  2,  2,  3,  0,  1}, {4, 5, 3}}, // A shape, "aug"
    {classic, GUITAR6, shapeA,  kAnyRoot, 16, { 0,  0,  2,  2,  0,  0}, {4, 5, 3}}, // A shape, "sus2"
    {classic, GUITAR6, shapeA,  kAnyRoot, 17, { 0,  2,  4,  2,  0,  0}, {4, 5, 3}}, // A shape, "add9"
    {classic, GUITAR6, shapeA,  kAnyRoot, 18, { 0,  5,  2,  2,  0,  0}, {4, 5, 3}}, // A shape, "5"
    {classic, GUITAR6, shapeA,  kAnyRoot, 19, { 3,  1,  4,  2,  0,  0}, {4, 5, 3}}, // A shape, "m9"
    {classic, GUITAR6, shapeA,  kAnyRoot, 20, { 4,  2,  4,  2,  0,  0}, {4, 5, 3}}, // A shape, "maj9"
    {classic, GUITAR6, shapeA,  kAnyRoot, 21, { 0,  3,  0,  2,  0,  0}, {4, 5, 3}}, // A shape, "11"
    {classic, GUITAR6, shapeA,  kAnyRoot, 22, { 2,  2,  0,  2,  0,  0}, {4, 5, 3}}, // A shape, "13"
    {classic, GUITAR6, shapeA,  kAnyRoot, 23, { 3,  2,  3,  2,  0,  0}, {4, 5, 3}}, // A shape, "7b9"
    {classic, GUITAR6, shapeA,  kAnyRoot, 24, { 0,  2,  5,  5,  0,  0}, {4, 5, 3}}, // A shape, "7#9"
    {classic, GUITAR6, shapeD,  kAnyRoot, 15, { 2,  3,  3,  0,  1,  2}, {3, 4, 5}}, // D shape, "aug"
    {classic, GUITAR6, shapeD,  kAnyRoot, 16, { 0,  3,  2,  0,  0,  0}, {3, 4, 5}}, // D shape, "sus2"
    {classic, GUITAR6, shapeD,  kAnyRoot, 17, { 0,  3,  2,  0,  0,  2}, {3, 4, 5}}, // D shape, "add9"
    {classic, GUITAR6, shapeD,  kAnyRoot, 18, { 5,  3,  2,  0,  0,  5}, {3, 4, 5}}, // D shape, "5"
    {classic, GUITAR6, shapeD,  kAnyRoot, 19, { 0,  1,  2,  0,  0,  1}, {3, 4, 5}}, // D shape, "m9"
    {classic, GUITAR6, shapeD,  kAnyRoot, 20, { 0,  2,  2,  0,  0,  2}, {3, 4, 5}}, // D shape, "maj9"
    {classic, GUITAR6, shapeD,  kAnyRoot, 21, { 3,  1,  2,  0,  0,  3}, {3, 4, 5}}, // D shape, "11"
    {classic, GUITAR6, shapeD,  kAnyRoot, 22, { 2,  1,  4,  0,  0,  2}, {3, 4, 5}}, // D shape, "13"
    {classic, GUITAR6, shapeD,  kAnyRoot, 23, { 2,  4,  5,  0,  0,  2}, {3, 4, 5}}, // D shape, "7b9"
    {classic, GUITAR6, shapeD,  kAnyRoot, 24, { 1,  1,  2,  0,  0,  2}, {3, 4, 5}}, // D shape, "7#9"
    {classic, GUITAR6, shapeE,  kAnyRoot, 15, { 0,  1,  1,  2,  3,  0}, {5, 4, 3}}, // E shape, "aug"
    {classic, GUITAR6, shapeE,  kAnyRoot, 16, { 0,  0,  4,  4,  2,  0}, {5, 4, 3}}, // E shape, "sus2"
    {classic, GUITAR6, shapeE,  kAnyRoot, 17, { 2,  0,  1,  2,  2,  0}, {5, 4, 3}}, // E shape, "add9"
    {classic, GUITAR6, shapeE,  kAnyRoot, 18, { 0,  0,  4,  2,  2,  0}, {5, 4, 3}}, // E shape, "5"
    {classic, GUITAR6, shapeE,  kAnyRoot, 19, { 2,  0,  0,  0,  2,  0}, {5, 4, 3}}, // E shape, "m9"
    {classic, GUITAR6, shapeE,  kAnyRoot, 20, { 2,  0,  1,  1,  2,  0}, {5, 4, 3}}, // E shape, "maj9"
    {classic, GUITAR6, shapeE,  kAnyRoot, 21, { 0,  0,  2,  0,  2,  0}, {5, 4, 3}}, // E shape, "11"
    {classic, GUITAR6, shapeE,  kAnyRoot, 22, { 0,  2,  1,  0,  2,  0}, {5, 4, 3}}, // E shape, "13"
    {classic, GUITAR6, shapeE,  kAnyRoot, 23, { 1,  0,  1,  0,  2,  0}, {5, 4, 3}}, // E shape, "7b9"
    {classic, GUITAR6, shapeE,  kAnyRoot, 24, { 3,  0,  1,  0,  2,  0}, {5, 4, 3}}, // E shape, "7#9"
    {classic, BANJO5G, shapeA,  kAnyRoot, 15, { 3,  2,  2,  3,  2}}, // A shape, "aug"
    {classic, BANJO5G, shapeA,  kAnyRoot, 16, { 2,  0,  2,  2,  2}}, // A shape, "sus2"
    {classic, BANJO5G, shapeA,  kAnyRoot, 17, { 2,  2,  2,  2,  4}}, // A shape, "add9"
    {classic, BANJO5G, shapeA,  kAnyRoot, 18, { 2,  5,  2,  2,  2}}, // A shape, "5"
    {classic, BANJO5G, shapeA,  kAnyRoot, 19, { 2,  1,  0,  2,  4}}, // A shape, "m9"
    {classic, BANJO5G, shapeA,  kAnyRoot, 20, { 2,  2,  1,  2,  4}}, // A shape, "maj9"
    {classic, BANJO5G, shapeA,  kAnyRoot, 21, { 2,  3,  0,  2,  2}}, // A shape, "11"
    {classic, BANJO5G, shapeA,  kAnyRoot, 22, { 4,  2,  2,  5,  0}}, // A shape, "13"
    {classic, BANJO5G, shapeA,  kAnyRoot, 23, { 2,  2,  0,  2,  3}}, // A shape, "7b9"
    {classic, BANJO5G, shapeA,  kAnyRoot, 24, { 2,  2,  0,  2,  5}}, // A shape, "7#9"
    {classic, BANJO5G, shapeD,  kAnyRoot, 15, { 4,  3,  3,  4,  3}}, // D shape, "aug"
    {classic, BANJO5G, shapeD,  kAnyRoot, 16, { 2,  3,  2,  2,  2}}, // D shape, "sus2"
    {classic, BANJO5G, shapeD,  kAnyRoot, 17, { 2,  3,  2,  4,  2}}, // D shape, "add9"
    {classic, BANJO5G, shapeD,  kAnyRoot, 18, { 0,  3,  2,  0,  2}}, // D shape, "5"
    {classic, BANJO5G, shapeD,  kAnyRoot, 19, { 3,  1,  2,  2,  2}}, // D shape, "m9"
    {classic, BANJO5G, shapeD,  kAnyRoot, 20, { 4,  2,  2,  2,  2}}, // D shape, "maj9"
    {classic, BANJO5G, shapeD,  kAnyRoot, 21, { 2,  1,  0,  0,  2}}, // D shape, "11"
    {classic, BANJO5G, shapeD,  kAnyRoot, 22, { 4,  1,  2,  4,  4}}, // D shape, "13"
    {classic, BANJO5G, shapeD,  kAnyRoot, 23, { 4,  1,  2,  1,  2}}, // D shape, "7b9"
    {classic, BANJO5G, shapeD,  kAnyRoot, 24, { 4,  1,  2,  3,  2}}, // D shape, "7#9"
    {classic, BANJO5G, shapeE,  kAnyRoot, 15, { 2,  1,  1,  2,  1}}, // E shape, "aug"
    {classic, BANJO5G, shapeE,  kAnyRoot, 16, { 2,  5,  4,  4,  4}}, // E shape, "sus2"
    {classic, BANJO5G, shapeE,  kAnyRoot, 17, { 2,  5,  4,  4,  1}}, // E shape, "add9"
    {classic, BANJO5G, shapeE,  kAnyRoot, 18, { 2,  5,  4,  2,  4}}, // E shape, "5"
    {classic, BANJO5G, shapeE,  kAnyRoot, 19, { 2,  3,  4,  4,  0}}, // E shape, "m9"
    {classic, BANJO5G, shapeE,  kAnyRoot, 20, { 6,  4,  4,  4,  4}}, // E shape, "maj9"
    {classic, BANJO5G, shapeE,  kAnyRoot, 21, { 2,  0,  2,  0,  2}}, // E shape, "11"
    {classic, BANJO5G, shapeE,  kAnyRoot, 22, { 2,  2,  1,  0,  1}}, // E shape, "13"
    {classic, BANJO5G, shapeE,  kAnyRoot, 23, { 3,  0,  1,  0,  1}}, // E shape, "7b9"
    {classic, BANJO5G, shapeE,  kAnyRoot, 24, { 2,  0,  0,  0,  1}}, // E shape, "7#9"
    {classic, MANDLIN, shapeG,  kAnyRoot, 15, { 0,  3,  2,  1}}, // G shape, "aug"
    {classic, MANDLIN, shapeG,  kAnyRoot, 16, { 2,  2,  2,  4}}, // G shape, "sus2"
    {classic, MANDLIN, shapeG,  kAnyRoot, 17, { 0, -1,  4,  4}}, // G shape, "add9"
    {classic, MANDLIN, shapeG,  kAnyRoot, 18, { 0,  2,  2,  4}}, // G shape, "5"
    {classic, MANDLIN, shapeG,  kAnyRoot, 19, { 0, -2,  0, -1}}, // G shape, "m9"
    {classic, MANDLIN, shapeG,  kAnyRoot, 20, {-1, -1,  4,  4}}, // G shape, "maj9"
    {classic, MANDLIN, shapeG,  kAnyRoot, 21, { 0,  0,  0,  2}}, // G shape, "11"
    {classic, MANDLIN, shapeG,  kAnyRoot, 22, { 0,  4,  0,  1}}, // G shape, "13"
    {classic, MANDLIN, shapeG,  kAnyRoot, 23, { 1,  2,  0,  1}}, // G shape, "7b9"
    {classic, MANDLIN, shapeG,  kAnyRoot, 24, { 3,  2,  0,  1}}, // G shape, "7#9"
    {classic, MANDLIN, shapeC,  kAnyRoot, 15, { 1,  0, -1,  2}}, // C shape, "aug"
    {classic, MANDLIN, shapeC,  kAnyRoot, 16, { 0,  2,  2,  2}}, // C shape, "sus2"
    {classic, MANDLIN, shapeC,  kAnyRoot, 17, { 0,  2, -1,  2}}, // C shape, "add9"
    {classic, MANDLIN, shapeC,  kAnyRoot, 18, { 0,  0,  2,  2}}, // C shape, "5"
    {classic, MANDLIN, shapeC,  kAnyRoot, 19, { 0,  2, -2,  0}}, // C shape, "m9"
    {classic, MANDLIN, shapeC,  kAnyRoot, 20, { 0, -1, -1,  4}}, // C shape, "maj9"
    {classic, MANDLIN, shapeC,  kAnyRoot, 21, { 0,  0,  0,  0}}, // C shape, "11"
    {classic, MANDLIN, shapeC,  kAnyRoot, 22, { 2,  0, -1,  0}}, // C shape, "13"
    {classic, MANDLIN, shapeC,  kAnyRoot, 23, { 0,  1, -1,  0}}, // C shape, "7b9"
    {classic, MANDLIN, shapeC,  kAnyRoot, 24, { 0,  3, -1,  0}}, // C shape, "7#9"
    // ---- the default reading: the guitar's later types fingered on their own, where the
    // root's shape would need a fifth finger, sound a foreign note or stretch past four
    // frets: every string a chord tone, the root on the lowest bass string that has it
    // and only the fifth below it (the augmented fifth for aug).
    {classic, GUITAR6, chord,   0,        15, { 4,  1,  1,  2,  3,  4}, {4, 5, 3}}, // Caug
    {classic, GUITAR6, chord,   1,        15, { 5,  2,  2,  3,  4,  5}, {4, 5, 3}}, // C#aug
    {classic, GUITAR6, chord,   3,        15, { 7,  4,  4,  5,  6,  7}, {4, 5, 3}}, // Ebaug
    {classic, GUITAR6, chord,   5,        15, { 9,  6,  6,  7,  8,  9}, {4, 5, 3}}, // Faug
    {classic, GUITAR6, chord,   6,        15, { 2,  3,  3,  0,  1,  2}, {5, 3, 4}}, // F#aug
    {classic, GUITAR6, chord,   7,        15, { 3,  0,  0,  1,  2,  3}, {5, 3, 4}}, // Gaug
    {classic, GUITAR6, chord,   8,        15, { 4,  1,  1,  2,  3,  4}, {5, 3, 4}}, // Abaug
    {classic, GUITAR6, chord,   10,       15, { 2,  3,  3,  0,  1,  2}, {4, 5, 3}}, // Bbaug
    {classic, GUITAR6, chord,   11,       15, { 3,  0,  0,  1,  2,  3}, {4, 5, 3}}, // Baug
    {classic, GUITAR6, chord,   5,        16, { 3,  6,  5,  3,  3,  3}, {3, 4, 5}}, // Fsus2: the D shape at fret 3
    {classic, GUITAR6, chord,   6,        16, { 4,  7,  6,  4,  4,  4}, {3, 4, 5}}, // F#sus2: the D shape at fret 4
    {classic, GUITAR6, chord,   7,        16, { 5,  8,  7,  5,  5,  5}, {3, 4, 5}}, // Gsus2: the D shape at fret 5
    {classic, GUITAR6, chord,   8,        16, { 6,  9,  8,  6,  6,  6}, {3, 4, 5}}, // Absus2: the D shape at fret 6
    {classic, GUITAR6, chord,   0,        17, { 3,  3,  0,  2,  3,  3}, {4, 5, 3}}, // Cadd9
    {classic, GUITAR6, chord,   1,        17, { 1,  4,  1,  3,  4,  4}, {4, 5, 3}}, // C#add9
    {classic, GUITAR6, chord,   5,        17, { 5,  6,  0,  5,  8,  8}, {4, 5, 3}}, // Fadd9
    {classic, GUITAR6, chord,   6,        17, { 6,  7,  6,  6,  9,  9}, {4, 5, 3}}, // F#add9
    {classic, GUITAR6, chord,   7,        17, { 3,  3,  2,  0,  2,  3}, {5, 3, 4}}, // Gadd9
    {classic, GUITAR6, chord,   8,        17, { 4,  1,  3,  1,  3,  4}, {5, 3, 4}}, // Abadd9
    {classic, GUITAR6, chord,   10,       17, { 1,  1,  3,  0,  1,  1}, {4, 5, 3}}, // Bbadd9
    {classic, GUITAR6, chord,   11,       17, { 7,  4,  6,  4,  6,  7}, {5, 3, 4}}, // Badd9
    {classic, GUITAR6, chord,   0,        19, {10,  8,  8,  8, 10,  8}, {5, 4, 3}}, // Cm9: the E shape at fret 8
    {classic, GUITAR6, chord,   1,        19, {11,  9,  9,  9, 11,  9}, {5, 4, 3}}, // C#m9: the E shape at fret 9
    {classic, GUITAR6, chord,   10,       19, { 8,  6,  6,  6,  8,  6}, {5, 4, 3}}, // Bbm9: the E shape at fret 6
    {classic, GUITAR6, chord,   11,       19, { 9,  7,  7,  7,  9,  7}, {5, 4, 3}}, // Bm9: the E shape at fret 7
    {classic, GUITAR6, chord,   0,        20, { 0,  0,  0,  0,  3,  3}, {4, 5, 3}}, // Cmaj9
    {classic, GUITAR6, chord,   1,        20, { 1,  1,  1,  1,  4,  4}, {4, 5, 3}}, // C#maj9
    {classic, GUITAR6, chord,   5,        20, { 5,  5,  0,  5,  8,  8}, {4, 5, 3}}, // Fmaj9
    {classic, GUITAR6, chord,   6,        20, { 6,  6,  6,  6,  9,  9}, {4, 5, 3}}, // F#maj9
    {classic, GUITAR6, chord,   7,        20, { 2,  3,  2,  0,  2,  3}, {5, 3, 4}}, // Gmaj9
    {classic, GUITAR6, chord,   8,        20, { 3,  1,  3,  1,  3,  4}, {5, 3, 4}}, // Abmaj9
    {classic, GUITAR6, chord,   10,       20, { 1,  1,  2,  0,  1,  1}, {4, 5, 3}}, // Bbmaj9
    {classic, GUITAR6, chord,   11,       20, { 6,  4,  6,  4,  6,  7}, {5, 3, 4}}, // Bmaj9
    {classic, GUITAR6, chord,   3,        22, { 8,  8,  6,  8,  6,  6}, {4, 5, 3}}, // Eb13: the A shape at fret 6
    {classic, GUITAR6, chord,   0,        23, { 3,  2,  3,  2,  3,  3}, {4, 5, 3}}, // C7b9
    {classic, GUITAR6, chord,   1,        23, { 4,  3,  4,  3,  4,  4}, {4, 5, 3}}, // C#7b9
    {classic, GUITAR6, chord,   3,        23, { 6,  5,  6,  5,  6,  6}, {4, 5, 3}}, // Eb7b9
    {classic, GUITAR6, chord,   10,       23, { 1,  0,  1,  0,  1,  1}, {4, 5, 3}}, // Bb7b9
    {classic, GUITAR6, chord,   11,       23, { 2,  1,  2,  1,  2,  2}, {4, 5, 3}}, // B7b9
    {classic, GUITAR6, chord,   0,        24, {11,  8,  9,  8, 10,  8}, {5, 4, 3}}, // C7#9: the E shape at fret 8
    {classic, GUITAR6, chord,   1,        24, {12,  9, 10,  9, 11,  9}, {5, 4, 3}}, // C#7#9: the E shape at fret 9
    {classic, GUITAR6, chord,   10,       24, { 9,  6,  7,  6,  8,  6}, {5, 4, 3}}, // Bb7#9: the E shape at fret 6
    {classic, GUITAR6, chord,   11,       24, {10,  7,  8,  7,  9,  7}, {5, 4, 3}}, // B7#9: the E shape at fret 7
    // ---- the default reading: every fixed fingering whose shape sounds a foreign note, as
    // the rule mends it (checked against the rule, never read; the mandolin's are the fiddle's).
    {classic, BANJO5G, mended,  0,         8, { 6,  5,  3,  6,  3}}, // Caug7 from 5-5-3-6-3
    {classic, BANJO5G, mended,  0,        11, { 4,  4,  3,  4,  3}}, // Cm7-5 from 5-4-3-4-3
    {classic, BANJO5G, mended,  1,         8, { 7,  6,  4,  7,  4}}, // C#aug7 from 6-6-4-7-4
    {classic, BANJO5G, mended,  1,        11, { 5,  5,  4,  5,  4}}, // C#m7-5 from 6-5-4-5-4
    {classic, BANJO5G, mended,  2,         6, { 3,  1,  2,  0,  2}}, // Dm7 from 3-1-3-0-3
    {classic, BANJO5G, mended,  2,        12, { 5,  3,  2,  5,  2}}, // Dsus4 from 5-3-2-4-2
    {classic, BANJO5G, mended,  3,         6, { 4,  2,  3,  1,  3}}, // D#m7 from 4-2-4-1-4
    {classic, BANJO5G, mended,  3,        12, { 6,  4,  3,  6,  3}}, // D#sus4 from 6-4-3-5-3
    {classic, BANJO5G, mended,  4,         6, { 5,  3,  4,  2,  4}}, // Em7 from 5-3-5-2-5
    {classic, BANJO5G, mended,  4,        12, { 7,  5,  4,  7,  4}}, // Esus4 from 7-5-4-6-4
    {classic, BANJO5G, mended,  5,        12, { 3,  1,  3,  3,  3}}, // Fsus4 from 3-1-3-3-2
    {classic, BANJO5G, mended,  5,        13, { 3,  1,  3,  1,  3}}, // F7sus4 from 3-1-3-1-2
    {classic, BANJO5G, mended,  6,        12, { 4,  2,  4,  4,  4}}, // F#sus4 from 4-2-4-4-3
    {classic, BANJO5G, mended,  6,        13, { 4,  2,  4,  2,  4}}, // F#7sus4 from 4-2-4-2-3
    {classic, BANJO5G, mended,  7,        12, { 5,  3,  5,  5,  5}}, // Gsus4 from 5-3-5-5-4
    {classic, BANJO5G, mended,  7,        13, { 5,  3,  5,  3,  5}}, // G7sus4 from 5-3-5-3-4
    {classic, BANJO5G, mended,  8,        12, { 6,  4,  6,  6,  6}}, // G#sus4 from 6-4-6-6-5
    {classic, BANJO5G, mended,  8,        13, { 6,  4,  6,  4,  6}}, // G#7sus4 from 6-4-6-4-5
    {classic, BANJO5G, mended,  9,         8, { 3,  2,  0,  3,  0}}, // Aaug7 from 2-2-0-3-0
    {classic, BANJO5G, mended,  9,        11, { 1,  1,  0,  1,  0}}, // Am7-5 from 2-1-0-1-0
    {classic, BANJO5G, mended,  10,        8, { 4,  3,  1,  4,  1}}, // A#aug7 from 3-3-1-4-1
    {classic, BANJO5G, mended,  10,       11, { 2,  2,  1,  2,  1}}, // A#m7-5 from 3-2-1-2-1
    {classic, BANJO5G, mended,  11,        8, { 5,  4,  2,  5,  2}}, // Baug7 from 4-4-2-5-2
    {classic, BANJO5G, mended,  11,       11, { 3,  3,  2,  3,  2}}, // Bm7-5 from 4-3-2-3-2
    {classic, GUITAR6, mended,  0,         8, { 4,  5,  3,  6,  3,  4}}, // Caug7 from 3-5-3-6-3-4
    {classic, GUITAR6, mended,  0,        11, { 2,  4,  3,  4,  3,  2}}, // Cm7-5 from 3-4-3-4-3-4
    {classic, GUITAR6, mended,  1,         8, { 5,  6,  4,  7,  4,  5}}, // C#aug7 from 4-6-4-7-4-5
    {classic, GUITAR6, mended,  1,        11, { 3,  5,  4,  5,  4,  3}}, // C#m7-5 from 4-5-4-5-4-5
    {classic, GUITAR6, mended,  2,         6, { 1,  1,  2,  0,  0,  1}}, // Dm7 from 1-1-3-0-0-1
    {classic, GUITAR6, mended,  2,        12, { 3,  3,  2,  0,  0,  3}}, // Dsus4 from 3-3-2-0-0-2
    {classic, GUITAR6, mended,  2,        13, { 3,  1,  2,  0,  0,  3}}, // D7sus4 from 3-1-2-0-0-2
    {classic, GUITAR6, mended,  3,         6, { 2,  2,  3,  1,  1,  2}}, // D#m7 from 2-2-4-1-1-2
    {classic, GUITAR6, mended,  3,        12, { 4,  4,  3,  1,  1,  4}}, // D#sus4 from 4-4-3-1-1-3
    {classic, GUITAR6, mended,  3,        13, { 4,  2,  3,  1,  1,  4}}, // D#7sus4 from 4-2-3-1-1-3
    {classic, GUITAR6, mended,  4,         9, { 3,  2,  3,  2,  4,  0}}, // Edim7 from 3-2-3-2-3-0
    {classic, GUITAR6, mended,  5,         9, { 4,  3,  4,  3,  5,  1}}, // Fdim7 from 4-3-4-3-4-1
    {classic, GUITAR6, mended,  6,         9, { 5,  4,  5,  4,  6,  2}}, // F#dim7 from 5-4-5-4-5-2
    {classic, GUITAR6, mended,  7,         9, { 6,  5,  6,  5,  7,  3}}, // Gdim7 from 6-5-6-5-6-3
    {classic, GUITAR6, mended,  8,         9, { 7,  6,  7,  6,  8,  4}}, // G#dim7 from 7-6-7-6-7-4
    {classic, GUITAR6, mended,  9,         8, { 1,  2,  0,  3,  0,  1}}, // Aaug7 from 0-2-0-3-0-1
    {classic, GUITAR6, mended,  9,        11, { 3,  1,  0,  1,  0,  3}}, // Am7-5 from 0-1-0-1-0-1
    {classic, GUITAR6, mended,  10,        8, { 2,  3,  1,  4,  1,  2}}, // A#aug7 from 1-3-1-4-1-2
    {classic, GUITAR6, mended,  10,       11, { 0,  2,  1,  2,  1,  0}}, // A#m7-5 from 1-2-1-2-1-2
    {classic, GUITAR6, mended,  11,        8, { 3,  4,  2,  5,  2,  3}}, // Baug7 from 2-4-2-5-2-3
    {classic, GUITAR6, mended,  11,       11, { 1,  3,  2,  3,  2,  1}}, // Bm7-5 from 2-3-2-3-2-3
    {classic, MANDLIN, mended,  0,         9, { 5,  6,  4,  5}}, // Cdim7 from 4-6-4-5
    {classic, MANDLIN, mended,  0,        10, { 6,  5,  5,  5}}, // C9 from 6-6-4-5
    {classic, MANDLIN, mended,  1,         9, { 6,  7,  5,  6}}, // C#dim7 from 5-7-5-6
    {classic, MANDLIN, mended,  1,        10, { 7,  6,  6,  6}}, // C#9 from 7-7-5-6
    {classic, MANDLIN, mended,  2,         9, { 7,  8,  6,  7}}, // Ddim7 from 6-8-6-7
    {classic, MANDLIN, mended,  2,        10, { 8,  7,  7,  7}}, // D9 from 8-8-6-7
    {classic, MANDLIN, mended,  3,         9, { 8,  9,  7,  8}}, // D#dim7 from 7-9-7-8
    {classic, MANDLIN, mended,  3,        10, { 9,  8,  8,  8}}, // D#9 from 9-9-7-8
    {classic, MANDLIN, mended,  4,         9, { 9, 10,  8,  9}}, // Edim7 from 8-10-8-9
    {classic, MANDLIN, mended,  4,        10, {10,  9,  9,  9}}, // E9 from 10-10-8-9
    {classic, MANDLIN, mended,  5,         9, {10, 11,  9, 10}}, // Fdim7 from 9-11-9-10
    {classic, MANDLIN, mended,  5,        10, {11, 10, 10, 10}}, // F9 from 11-11-9-10
    {classic, MANDLIN, mended,  6,         9, {11, 12, 10, 11}}, // F#dim7 from 10-12-10-11
    {classic, MANDLIN, mended,  6,        10, {12, 11, 11, 11}}, // F#9 from 12-12-10-11
    {classic, MANDLIN, mended,  7,        10, { 3,  2,  5,  7}}, // G9 from 3-3-5-7
    {classic, MANDLIN, mended,  7,        13, { 3,  3,  3,  5}}, // G7sus4 from 3-3-3-4
    {classic, MANDLIN, mended,  8,        10, { 4,  3,  6,  8}}, // G#9 from 4-4-6-8
    {classic, MANDLIN, mended,  8,        13, { 4,  4,  4,  6}}, // G#7sus4 from 4-4-4-5
    {classic, MANDLIN, mended,  9,        10, { 5,  4,  7,  9}}, // A9 from 5-5-7-9
    {classic, MANDLIN, mended,  9,        13, { 5,  5,  5,  7}}, // A7sus4 from 5-5-5-6
    {classic, MANDLIN, mended,  10,       10, { 6,  5,  8, 10}}, // A#9 from 6-6-8-10
    {classic, MANDLIN, mended,  10,       13, { 6,  6,  6,  8}}, // A#7sus4 from 6-6-6-7
    {classic, MANDLIN, mended,  11,       10, { 7,  6,  9, 11}}, // B9 from 7-7-9-11
    {classic, MANDLIN, mended,  11,       13, { 7,  7,  7,  9}}, // B7sus4 from 7-7-7-8
    // ---- the player's reading: banjo
    {player, BANJO5G, chord,   7,         0, { 0,  0,  0,  0,  0}}, // G
    {player, BANJO5G, chord,   0,         0, { 2,  1,  0,  2,  0}}, // C
    {player, BANJO5G, chord,   2,         0, { 4,  3,  2,  0,  0}}, // D
    {player, BANJO5G, chord,   2,         2, { 0,  1,  2,  4,  0}}, // D7
    {player, BANJO5G, chord,   4,         1, { 2,  0,  0,  2,  0}}, // Em
    {player, BANJO5G, chord,   9,         1, { 2,  1,  2,  2,  0}}, // Am
    {player, BANJO5G, chord,   4,         2, { 0,  0,  1,  2,  0}}, // E7
    // No A7 within the first four frets sounds both A and G: on the long
    // strings only the third gives either (G open, A at 2). The book's
    // leaves the root to the bass and the guitar.
    {player, BANJO5G, chord,   9,         2, { 2,  2,  0,  2,  0}, {}, true}, // A7
    {player, BANJO5G, chord,   7,         2, { 3,  0,  0,  0,  0}}, // G7
    {player, BANJO5G, chord,   0,         2, { 2,  1,  3,  2,  0}}, // C7
    {player, BANJO5G, chord,   4,         0, { 2,  0,  1,  2,  0}}, // E
    {player, BANJO5G, chord,   9,         0, { 2,  2,  2,  2,  0}}, // A
    {player, BANJO5G, chord,   2,         1, { 3,  3,  2,  0,  0}}, // Dm
    {player, BANJO5G, movable, 7,         0, { 0,  0,  0,  0,  0}}, // G at the nut
    {player, BANJO5G, movable, 4,         0, { 2,  0,  1,  2,  0}}, // E at the nut
    {player, BANJO5G, movable, 0,         0, { 2,  1,  0,  2,  0}}, // C at the nut
    {player, BANJO5G, movable, 8,         1, { 1,  0,  1,  1,  0}}, // Abm at the nut
    {player, BANJO5G, movable, 0,         1, { 1,  1,  0,  1,  0}}, // Cm at the nut
    {player, BANJO5G, movable, 4,         1, { 2,  0,  0,  2,  0}}, // Em at the nut
    {player, BANJO5G, movable, 11,        2, { 1,  0,  2,  1,  0}}, // B7 at the nut
    {player, BANJO5G, movable, 3,         2, { 1,  2,  0,  1,  0}}, // Eb7 at the nut
    {player, BANJO5G, movable, 7,         2, { 0,  0,  0,  3,  0}}, // G7 at the nut
    {player, BANJO5G, movable, 11,        3, { 1,  0,  1,  1,  0}}, // B6 at the nut
    {player, BANJO5G, movable, 3,         3, { 1,  1,  0,  1,  0}}, // Eb6 at the nut
    {player, BANJO5G, movable, 7,         3, { 0,  0,  0,  2,  0}}, // G6 at the nut
    {player, BANJO5G, movable, 11,        4, { 0,  0,  1,  0,  0}}, // Bm6 at the nut
    {player, BANJO5G, movable, 4,         4, { 2,  2,  0,  2,  0}}, // Em6 at the nut
    {player, BANJO5G, movable, 8,         4, { 1,  0,  1,  3,  0}}, // Abm6 at the nut
    {player, BANJO5G, movable, 4,         5, { 1,  0,  1,  2,  0}}, // Emaj7 at the nut
    {player, BANJO5G, movable, 3,         5, { 0,  3,  0,  1,  0}}, // Ebmaj7 at the nut
    {player, BANJO5G, movable, 11,        5, { 1,  0,  3,  1,  0}}, // Bmaj7 at the nut
    {player, BANJO5G, movable, 4,         6, { 0,  0,  0,  2,  0}}, // Em7 at the nut
    {player, BANJO5G, movable, 11,        6, { 0,  0,  2,  0,  0}}, // Bm7 at the nut
    {player, BANJO5G, movable, 2,         6, { 0,  1,  2,  3,  0}}, // Dm7 at the nut
    {player, BANJO5G, movable, 4,         7, { 1,  0,  0,  2,  0}}, // Emmaj7 at the nut
    {player, BANJO5G, movable, 11,        7, { 0,  0,  3,  0,  0}}, // Bmmaj7 at the nut
    {player, BANJO5G, movable, 2,         7, { 0,  2,  2,  3,  0}}, // Dmmaj7 at the nut
    {player, BANJO5G, movable, 4,         8, { 0,  1,  1,  2,  0}}, // Eaug7 at the nut
    {player, BANJO5G, movable, 7,         8, { 1,  0,  0,  3,  0}}, // Gaug7 at the nut
    {player, BANJO5G, movable, 2,         9, { 0,  0,  1,  3,  0}}, // Ddim7 at the nut
    {player, BANJO5G, movable, 5,         9, { 0,  0,  1,  3,  0}}, // Fdim7 at the nut
    {player, BANJO5G, movable, 8,         9, { 0,  0,  1,  3,  0}}, // Abdim7 at the nut
    {player, BANJO5G, movable, 10,       10, { 0,  1,  1,  0,  0}}, // Bb9 at the nut
    {player, BANJO5G, movable, 7,        10, { 0,  0,  2,  3,  0}}, // G9 at the nut
    {player, BANJO5G, movable, 3,        10, { 1,  2,  0,  3,  0}}, // Eb9 at the nut
    {player, BANJO5G, movable, 11,       11, { 0,  0,  2,  3,  0}}, // Bm7-5 at the nut
    {player, BANJO5G, movable, 2,        11, { 0,  1,  1,  3,  0}}, // Dm7-5 at the nut
    {player, BANJO5G, movable, 5,        11, { 1,  0,  1,  3,  0}}, // Fm7-5 at the nut
    {player, BANJO5G, movable, 7,        12, { 0,  1,  0,  0,  0}}, // Gsus4 at the nut
    {player, BANJO5G, movable, 4,        12, { 2,  0,  2,  2,  0}}, // Esus4 at the nut
    {player, BANJO5G, movable, 0,        12, { 3,  1,  0,  3,  0}}, // Csus4 at the nut
    {player, BANJO5G, movable, 2,        13, { 0,  1,  0,  0,  0}}, // D7sus4 at the nut
    {player, BANJO5G, movable, 11,       13, { 2,  0,  2,  2,  0}}, // B7sus4 at the nut
    {player, BANJO5G, movable, 7,        13, { 0,  1,  0,  3,  0}}, // G7sus4 at the nut
    {player, BANJO5G, movable, 3,        15, { 1,  0,  0,  1,  0}}, // Ebaug at the nut
    {player, BANJO5G, movable, 7,        15, { 1,  0,  0,  1,  0}}, // Gaug at the nut
    {player, BANJO5G, movable, 11,       15, { 1,  0,  0,  1,  0}}, // Baug at the nut
    {player, BANJO5G, movable, 0,        16, { 0,  1,  0,  0,  0}}, // Csus2 at the nut
    {player, BANJO5G, movable, 9,        16, { 2,  0,  2,  2,  0}}, // Asus2 at the nut
    {player, BANJO5G, movable, 5,        16, { 3,  1,  0,  3,  0}}, // Fsus2 at the nut
    {player, BANJO5G, movable, 0,        17, { 0,  1,  0,  2,  0}}, // Cadd9 at the nut
    {player, BANJO5G, movable, 10,       17, { 0,  1,  3,  0,  0}}, // Bbadd9 at the nut
    {player, BANJO5G, movable, 7,        18, { 0,  3,  0,  0,  0}}, // G5 at the nut
    {player, BANJO5G, movable, 2,        18, { 0,  3,  2,  0,  0}}, // D5 at the nut
    {player, BANJO5G, movable, 11,       19, { 0,  2,  2,  0,  0}}, // Bm9 at the nut
    {player, BANJO5G, movable, 1,        19, { 1,  0,  1,  2,  0}}, // C#m9 at the nut
    {player, BANJO5G, movable, 0,        20, { 0,  0,  0,  2,  0}}, // Cmaj9 at the nut
    {player, BANJO5G, movable, 10,       20, { 0,  1,  2,  0,  0}}, // Bbmaj9 at the nut
    {player, BANJO5G, movable, 3,        20, { 0,  3,  0,  3,  0}}, // Ebmaj9 at the nut
    {player, BANJO5G, movable, 2,        21, { 0,  1,  0,  0,  0}}, // D11 at the nut
    {player, BANJO5G, movable, 11,       21, { 2,  0,  2,  2,  0}}, // B11 at the nut
    {player, BANJO5G, movable, 7,        21, { 0,  1,  0,  3,  0}}, // G11 at the nut
    {player, BANJO5G, movable, 4,        22, { 0,  2,  1,  0,  0}}, // E13 at the nut
    {player, BANJO5G, movable, 7,        22, { 2,  0,  0,  3,  0}}, // G13 at the nut
    {player, BANJO5G, movable, 1,        22, { 3,  0,  3,  3,  0}}, // C#13 at the nut
    {player, BANJO5G, movable, 10,       23, { 0,  0,  1,  0,  0}}, // Bb7b9 at the nut
    {player, BANJO5G, movable, 3,        23, { 1,  2,  0,  2,  0}}, // Eb7b9 at the nut
    {player, BANJO5G, movable, 7,        23, { 0,  0,  1,  3,  0}}, // G7b9 at the nut
    {player, BANJO5G, movable, 10,       24, { 0,  2,  1,  0,  0}}, // Bb7#9 at the nut
    {player, BANJO5G, movable, 7,        24, { 0,  0,  3,  3,  0}}, // G7#9 at the nut
    {player, BANJO5G, movable, 1,        24, { 2,  0,  1,  3,  0}}, // C#7#9 at the nut
    // ---- the player's reading: guitar
    {player, GUITAR6, chord,   0,         0, { 0,  1,  0,  2,  3,  X}}, // C
    {player, GUITAR6, chord,   7,         0, { 3,  0,  0,  0,  2,  3}}, // G
    {player, GUITAR6, chord,   2,         0, { 2,  3,  2,  0,  X,  X}}, // D
    {player, GUITAR6, chord,   9,         0, { 0,  2,  2,  2,  0,  X}}, // A
    {player, GUITAR6, chord,   4,         0, { 0,  0,  1,  2,  2,  0}}, // E
    {player, GUITAR6, chord,   9,         1, { 0,  1,  2,  2,  0,  X}}, // Am
    {player, GUITAR6, chord,   2,         1, { 1,  3,  2,  0,  X,  X}}, // Dm
    {player, GUITAR6, chord,   4,         1, { 0,  0,  0,  2,  2,  0}}, // Em
    {player, GUITAR6, chord,   9,         2, { 0,  2,  0,  2,  0,  X}}, // A7
    {player, GUITAR6, chord,   11,        2, { 2,  0,  2,  1,  2,  X}}, // B7
    {player, GUITAR6, chord,   0,         2, { 0,  1,  3,  2,  3,  X}}, // C7
    {player, GUITAR6, chord,   2,         2, { 2,  1,  2,  0,  X,  X}}, // D7
    {player, GUITAR6, chord,   4,         2, { 0,  0,  1,  0,  2,  0}}, // E7
    {player, GUITAR6, chord,   7,         2, { 1,  0,  0,  0,  2,  3}}, // G7
    {player, GUITAR6, chord,   4,         6, { 0,  3,  0,  2,  2,  0}}, // Em7
    {player, GUITAR6, chord,   9,         6, { 0,  1,  0,  2,  0,  X}}, // Am7
    {player, GUITAR6, chord,   2,         6, { 1,  1,  2,  0,  X,  X}}, // Dm7
    {player, GUITAR6, chord,   0,         5, { 0,  0,  0,  2,  3,  X}}, // Cmaj7
    {player, GUITAR6, chord,   9,         5, { 0,  2,  1,  2,  0,  X}}, // Amaj7
    {player, GUITAR6, chord,   2,         5, { 2,  2,  2,  0,  X,  X}}, // Dmaj7
    {player, GUITAR6, chord,   2,        12, { 3,  3,  2,  0,  X,  X}}, // Dsus4
    {player, GUITAR6, chord,   9,        12, { 0,  3,  2,  2,  0,  X}}, // Asus4
    {player, GUITAR6, chord,   4,        12, { 0,  0,  2,  2,  2,  0}}, // Esus4
    {player, GUITAR6, chord,   2,        16, { 0,  3,  2,  0,  X,  X}}, // Dsus2
    {player, GUITAR6, chord,   9,        16, { 0,  0,  2,  2,  0,  X}}, // Asus2
    {player, GUITAR6, chord,   7,         3, { 0,  0,  0,  0,  2,  3}}, // G6
    {player, GUITAR6, movable, 4,         0, { 0,  0,  1,  2,  2,  0}}, // E at the nut
    {player, GUITAR6, movable, 7,         0, { 3,  0,  0,  0,  2,  3}}, // G at the nut
    {player, GUITAR6, movable, 0,         0, { 0,  1,  0,  2,  3,  X}}, // C at the nut
    {player, GUITAR6, movable, 4,         1, { 0,  0,  0,  2,  2,  0}}, // Em at the nut
    {player, GUITAR6, movable, 7,         1, { 3,  3,  0,  0,  1,  3}}, // Gm at the nut
    {player, GUITAR6, movable, 0,         1, { X,  1,  0,  1,  3,  X}}, // Cm at the nut
    {player, GUITAR6, movable, 4,         2, { 0,  0,  1,  0,  2,  0}}, // E7 at the nut
    {player, GUITAR6, movable, 7,         2, { 1,  0,  0,  0,  2,  3}}, // G7 at the nut
    {player, GUITAR6, movable, 11,        2, { X,  0,  2,  1,  2,  X}}, // B7 at the nut
    {player, GUITAR6, movable, 7,         3, { 0,  0,  0,  0,  0,  3}}, // G6 at the nut
    {player, GUITAR6, movable, 10,        3, { 1,  1,  0,  0,  1,  X}}, // Bb6 at the nut
    {player, GUITAR6, movable, 3,         3, { 1,  1,  0,  1,  X,  X}}, // Eb6 at the nut
    {player, GUITAR6, movable, 4,         4, { 0,  2,  0,  2,  2,  0}}, // Em6 at the nut
    {player, GUITAR6, movable, 7,         4, { 0,  3,  0,  0,  1,  3}}, // Gm6 at the nut
    {player, GUITAR6, movable, 11,        4, { 2,  0,  1,  0,  2,  X}}, // Bm6 at the nut
    {player, GUITAR6, movable, 4,         5, { 0,  0,  1,  1,  2,  0}}, // Emaj7 at the nut
    {player, GUITAR6, movable, 7,         5, { 2,  0,  0,  0,  0,  3}}, // Gmaj7 at the nut
    {player, GUITAR6, movable, 0,         5, { 0,  0,  0,  0,  3,  X}}, // Cmaj7 at the nut
    {player, GUITAR6, movable, 4,         6, { 0,  0,  0,  0,  2,  0}}, // Em7 at the nut
    {player, GUITAR6, movable, 7,         6, { 1,  3,  0,  0,  1,  3}}, // Gm7 at the nut
    {player, GUITAR6, movable, 11,        6, { 2,  0,  2,  0,  2,  X}}, // Bm7 at the nut
    {player, GUITAR6, movable, 4,         7, { 0,  0,  0,  1,  2,  0}}, // Emmaj7 at the nut
    {player, GUITAR6, movable, 7,         7, { 2,  3,  0,  0,  1,  3}}, // Gmmaj7 at the nut
    {player, GUITAR6, movable, 0,         7, { 3,  0,  0,  1,  3,  X}}, // Cmmaj7 at the nut
    {player, GUITAR6, movable, 4,         8, { 0,  1,  1,  0,  3,  0}}, // Eaug7 at the nut
    {player, GUITAR6, movable, 9,         8, { 1,  2,  0,  3,  0,  X}}, // Aaug7 at the nut
    {player, GUITAR6, movable, 2,         8, { 2,  1,  3,  0,  X,  X}}, // Daug7 at the nut
    {player, GUITAR6, movable, 4,         9, { 0,  2,  0,  2,  1,  0}}, // Edim7 at the nut
    {player, GUITAR6, movable, 5,         9, { 1,  0,  1,  0,  2,  1}}, // Fdim7 at the nut
    {player, GUITAR6, movable, 11,        9, { 1,  0,  1,  0,  2,  X}}, // Bdim7 at the nut
    {player, GUITAR6, movable, 4,        10, { 2,  0,  1,  0,  2,  0}}, // E9 at the nut
    {player, GUITAR6, movable, 7,        10, { 1,  0,  0,  0,  0,  3}}, // G9 at the nut
    {player, GUITAR6, movable, 0,        10, { 0,  1,  3,  0,  3,  X}}, // C9 at the nut
    {player, GUITAR6, movable, 4,        11, { 0,  3,  0,  0,  1,  0}}, // Em7-5 at the nut
    {player, GUITAR6, movable, 11,       11, { 1,  0,  2,  0,  2,  X}}, // Bm7-5 at the nut
    {player, GUITAR6, movable, 9,        11, { 3,  1,  0,  1,  0,  X}}, // Am7-5 at the nut
    {player, GUITAR6, movable, 4,        12, { 0,  0,  2,  2,  2,  0}}, // Esus4 at the nut
    {player, GUITAR6, movable, 7,        12, { 3,  1,  0,  0,  3,  3}}, // Gsus4 at the nut
    {player, GUITAR6, movable, 0,        12, { X,  1,  0,  3,  3,  X}}, // Csus4 at the nut
    {player, GUITAR6, movable, 4,        13, { 0,  0,  2,  0,  2,  0}}, // E7sus4 at the nut
    {player, GUITAR6, movable, 7,        13, { 1,  1,  0,  0,  3,  3}}, // G7sus4 at the nut
    {player, GUITAR6, movable, 11,       13, { 0,  0,  2,  2,  2,  X}}, // B7sus4 at the nut
    {player, GUITAR6, movable, 7,        15, { 3,  0,  0,  1,  2,  3}}, // Gaug at the nut
    {player, GUITAR6, movable, 11,       15, { 3,  0,  0,  1,  2,  X}}, // Baug at the nut
    {player, GUITAR6, movable, 4,        15, { X,  1,  1,  2,  3,  0}}, // Eaug at the nut
    {player, GUITAR6, movable, 7,        16, { 3,  3,  0,  0,  0,  3}}, // Gsus2 at the nut
    {player, GUITAR6, movable, 0,        16, { 3,  1,  0,  0,  3,  X}}, // Csus2 at the nut
    {player, GUITAR6, movable, 5,        16, { X,  1,  0,  3,  3,  1}}, // Fsus2 at the nut
    {player, GUITAR6, movable, 7,        17, { 3,  0,  0,  0,  0,  3}}, // Gadd9 at the nut
    {player, GUITAR6, movable, 0,        17, { 0,  1,  0,  0,  3,  X}}, // Cadd9 at the nut
    {player, GUITAR6, movable, 4,        17, { 2,  0,  1,  2,  X,  X}}, // Eadd9 at the nut
    {player, GUITAR6, movable, 4,        18, { 0,  0,  X,  2,  2,  0}}, // E5 at the nut
    {player, GUITAR6, movable, 7,        18, { 3,  3,  0,  0,  X,  3}}, // G5 at the nut
    {player, GUITAR6, movable, 0,        18, { 3,  1,  0,  X,  3,  X}}, // C5 at the nut
    {player, GUITAR6, movable, 4,        19, { 2,  0,  0,  0,  2,  0}}, // Em9 at the nut
    {player, GUITAR6, movable, 7,        19, { 1,  3,  3,  0,  0,  3}}, // Gm9 at the nut
    {player, GUITAR6, movable, 11,       19, { X,  2,  2,  0,  2,  X}}, // Bm9 at the nut
    {player, GUITAR6, movable, 7,        20, { 2,  0,  0,  0,  0,  3}}, // Gmaj9 at the nut
    {player, GUITAR6, movable, 0,        20, { 0,  0,  0,  0,  3,  X}}, // Cmaj9 at the nut
    {player, GUITAR6, movable, 3,        20, { 1,  3,  0,  1,  X,  X}}, // Ebmaj9 at the nut
    {player, GUITAR6, movable, 4,        21, { 0,  0,  2,  0,  2,  0}}, // E11 at the nut
    {player, GUITAR6, movable, 9,        21, { 0,  0,  0,  0,  0,  X}}, // A11 at the nut
    {player, GUITAR6, movable, 2,        21, { 0,  1,  0,  0,  X,  X}}, // D11 at the nut
    {player, GUITAR6, movable, 4,        22, { 0,  2,  1,  0,  2,  0}}, // E13 at the nut
    {player, GUITAR6, movable, 9,        22, { 2,  2,  0,  2,  0,  X}}, // A13 at the nut
    {player, GUITAR6, movable, 4,        23, { 1,  0,  1,  0,  2,  0}}, // E7b9 at the nut
    {player, GUITAR6, movable, 7,        23, { 1,  0,  1,  0,  2,  3}}, // G7b9 at the nut
    {player, GUITAR6, movable, 10,       23, { 1,  0,  1,  0,  1,  X}}, // Bb7b9 at the nut
    {player, GUITAR6, movable, 7,        24, { 1,  0,  0,  0,  1,  3}}, // G7#9 at the nut
    {player, GUITAR6, movable, 4,        24, { 3,  0,  1,  0,  2,  0}}, // E7#9 at the nut
    {player, GUITAR6, movable, 10,       24, { X,  2,  1,  0,  1,  X}}, // Bb7#9 at the nut
    // ---- the player's reading: mandolin
    {player, MANDLIN, movable, 2,         0, { 2,  0,  0,  2}}, // D at the nut
    {player, MANDLIN, movable, 10,        0, { 1,  1,  0,  3}}, // Bb at the nut
    {player, MANDLIN, movable, 7,         0, { 3,  2,  0,  0}}, // G at the nut
    {player, MANDLIN, movable, 4,         1, { 0,  2,  2,  0}}, // Em at the nut
    {player, MANDLIN, movable, 9,         1, { 0,  3,  2,  2}}, // Am at the nut
    {player, MANDLIN, movable, 0,         1, { 3,  3,  1,  0}}, // Cm at the nut
    {player, MANDLIN, movable, 10,        2, { 1,  1,  0,  1}}, // Bb7 at the nut
    {player, MANDLIN, movable, 5,         2, { 1,  0,  1,  2}}, // F7 at the nut
    {player, MANDLIN, movable, 2,         2, { 2,  3,  0,  2}}, // D7 at the nut
    {player, MANDLIN, movable, 5,         3, { 1,  0,  0,  0}}, // F6 at the nut
    {player, MANDLIN, movable, 10,        3, { 1,  1,  0,  0}}, // Bb6 at the nut
    {player, MANDLIN, movable, 2,         3, { 2,  2,  0,  2}}, // D6 at the nut
    {player, MANDLIN, movable, 7,         4, { 0,  1,  0,  0}}, // Gm6 at the nut
    {player, MANDLIN, movable, 2,         4, { 1,  2,  0,  2}}, // Dm6 at the nut
    {player, MANDLIN, movable, 11,        4, { 2,  2,  0,  1}}, // Bm6 at the nut
    {player, MANDLIN, movable, 5,         5, { 1,  0,  2,  0}}, // Fmaj7 at the nut
    {player, MANDLIN, movable, 10,        5, { 1,  1,  0,  2}}, // Bbmaj7 at the nut
    {player, MANDLIN, movable, 2,         5, { 2,  4,  0,  2}}, // Dmaj7 at the nut
    {player, MANDLIN, movable, 7,         6, { 1,  1,  0,  0}}, // Gm7 at the nut
    {player, MANDLIN, movable, 4,         6, { 0,  2,  0,  0}}, // Em7 at the nut
    {player, MANDLIN, movable, 11,        6, { 2,  2,  0,  2}}, // Bm7 at the nut
    {player, MANDLIN, movable, 4,         7, { 0,  2,  1,  0}}, // Emmaj7 at the nut
    {player, MANDLIN, movable, 7,         7, { 2,  1,  0,  0}}, // Gmmaj7 at the nut
    {player, MANDLIN, movable, 11,        7, { 2,  2,  0,  3}}, // Bmmaj7 at the nut
    {player, MANDLIN, movable, 7,         8, { 1,  2,  1,  0}}, // Gaug7 at the nut
    {player, MANDLIN, movable, 10,        8, { 2,  1,  0,  1}}, // Bbaug7 at the nut
    {player, MANDLIN, movable, 2,         8, { 2,  3,  0,  3}}, // Daug7 at the nut
    {player, MANDLIN, movable, 2,         9, { 1,  2,  0,  1}}, // Ddim7 at the nut
    {player, MANDLIN, movable, 5,         9, { 1,  2,  0,  1}}, // Fdim7 at the nut
    {player, MANDLIN, movable, 8,         9, { 1,  2,  0,  1}}, // Abdim7 at the nut
    {player, MANDLIN, movable, 5,        10, { 1,  0,  1,  0}}, // F9 at the nut
    {player, MANDLIN, movable, 0,        10, { 0,  3,  0,  3}}, // C9 at the nut
    {player, MANDLIN, movable, 10,       10, { 4,  3,  0,  3}}, // Bb9 at the nut
    {player, MANDLIN, movable, 4,        11, { 0,  1,  0,  0}}, // Em7-5 at the nut
    {player, MANDLIN, movable, 11,       11, { 1,  2,  0,  2}}, // Bm7-5 at the nut
    {player, MANDLIN, movable, 8,        11, { 2,  2,  0,  1}}, // Abm7-5 at the nut
    {player, MANDLIN, movable, 9,        12, { 0,  0,  0,  2}}, // Asus4 at the nut
    {player, MANDLIN, movable, 4,        12, { 0,  0,  2,  2}}, // Esus4 at the nut
    {player, MANDLIN, movable, 0,        12, { 1,  3,  3,  0}}, // Csus4 at the nut
    {player, MANDLIN, movable, 9,        13, { 0,  0,  0,  0}}, // A7sus4 at the nut
    {player, MANDLIN, movable, 4,        13, { 0,  0,  0,  2}}, // E7sus4 at the nut
    {player, MANDLIN, movable, 2,        13, { 3,  3,  0,  0}}, // D7sus4 at the nut
    {player, MANDLIN, movable, 0,        15, { 0,  3,  2,  1}}, // Caug at the nut
    {player, MANDLIN, movable, 4,        15, { 0,  3,  2,  1}}, // Eaug at the nut
    {player, MANDLIN, movable, 8,        15, { 0,  3,  2,  1}}, // Abaug at the nut
    {player, MANDLIN, movable, 2,        16, { 0,  0,  0,  2}}, // Dsus2 at the nut
    {player, MANDLIN, movable, 9,        16, { 0,  2,  2,  2}}, // Asus2 at the nut
    {player, MANDLIN, movable, 5,        16, { 1,  3,  3,  0}}, // Fsus2 at the nut
    {player, MANDLIN, movable, 3,        17, { 1,  1,  1,  0}}, // Ebadd9 at the nut
    {player, MANDLIN, movable, 0,        17, { 0,  3,  0,  0}}, // Cadd9 at the nut
    {player, MANDLIN, movable, 7,        17, { 3,  2,  0,  2}}, // Gadd9 at the nut
    {player, MANDLIN, movable, 9,        18, { 0,  0,  2,  2}}, // A5 at the nut
    {player, MANDLIN, movable, 4,        18, { 0,  2,  2,  4}}, // E5 at the nut
    {player, MANDLIN, movable, 6,        19, { 2,  0,  2,  1}}, // F#m9 at the nut
    {player, MANDLIN, movable, 7,        19, { 3,  0,  3,  3}}, // Gm9 at the nut
    {player, MANDLIN, movable, 1,        19, { 0,  4,  1,  4}}, // C#m9 at the nut
    {player, MANDLIN, movable, 5,        20, { 1,  0,  2,  0}}, // Fmaj9 at the nut
    {player, MANDLIN, movable, 0,        20, { 0,  3,  0,  4}}, // Cmaj9 at the nut
    {player, MANDLIN, movable, 7,        20, { 3,  0,  4,  4}}, // Gmaj9 at the nut
    {player, MANDLIN, movable, 9,        21, { 0,  0,  0,  0}}, // A11 at the nut
    {player, MANDLIN, movable, 5,        21, { 1,  1,  1,  0}}, // F11 at the nut
    {player, MANDLIN, movable, 2,        21, { 0,  3,  0,  0}}, // D11 at the nut
    {player, MANDLIN, movable, 7,        22, { 1,  2,  2,  0}}, // G13 at the nut
    {player, MANDLIN, movable, 10,       22, { 3,  1,  0,  1}}, // Bb13 at the nut
    {player, MANDLIN, movable, 2,        22, { 2,  3,  0,  4}}, // D13 at the nut
    {player, MANDLIN, movable, 6,        23, { 2,  1,  2,  0}}, // F#7b9 at the nut
    {player, MANDLIN, movable, 3,        23, { 0,  4,  1,  0}}, // Eb7b9 at the nut
    {player, MANDLIN, movable, 10,       23, { 4,  1,  0,  4}}, // Bb7b9 at the nut
    {player, MANDLIN, movable, 5,        24, { 1,  0,  1,  1}}, // F7#9 at the nut
    {player, MANDLIN, movable, 1,        24, { 0,  4,  3,  4}}, // C#7#9 at the nut
    {player, MANDLIN, movable, 10,       24, { 4,  4,  0,  3}}, // Bb7#9 at the nut
    // ---- the player's reading: fiddle
    {player, FIDDLE,  movable, 7,         0, { 3,  2,  0,  0}}, // G at the nut
    {player, FIDDLE,  movable, 5,         0, { 1,  0,  3,  2}}, // F at the nut
    {player, FIDDLE,  movable, 9,         0, { 0,  4,  2,  2}}, // A at the nut
    {player, FIDDLE,  movable, 7,         1, { 3,  1,  0,  0}}, // Gm at the nut
    {player, FIDDLE,  movable, 9,         1, { 0,  3,  2,  2}}, // Am at the nut
    {player, FIDDLE,  movable, 6,         1, { 2,  0,  4,  2}}, // F#m at the nut
    {player, FIDDLE,  movable, 7,         2, { 1,  2,  0,  0}}, // G7 at the nut
    {player, FIDDLE,  movable, 5,         2, { 1,  0,  1,  2}}, // F7 at the nut
    {player, FIDDLE,  movable, 9,         2, { 0,  4,  2,  0}}, // A7 at the nut
    {player, FIDDLE,  movable, 5,         3, { 1,  0,  0,  0}}, // F6 at the nut
    {player, FIDDLE,  movable, 7,         3, { 0,  2,  0,  0}}, // G6 at the nut
    {player, FIDDLE,  movable, 9,         3, { 0,  4,  2,  2}}, // A6 at the nut
    {player, FIDDLE,  movable, 7,         4, { 0,  1,  0,  0}}, // Gm6 at the nut
    {player, FIDDLE,  movable, 6,         4, { 2,  0,  1,  2}}, // F#m6 at the nut
    {player, FIDDLE,  movable, 10,        4, { 1,  4,  3,  0}}, // Bbm6 at the nut
    {player, FIDDLE,  movable, 5,         5, { 0,  0,  2,  0}}, // Fmaj7 at the nut
    {player, FIDDLE,  movable, 7,         5, { 2,  2,  0,  0}}, // Gmaj7 at the nut
    {player, FIDDLE,  movable, 9,         5, { 0,  4,  2,  1}}, // Amaj7 at the nut
    {player, FIDDLE,  movable, 7,         6, { 1,  1,  0,  0}}, // Gm7 at the nut
    {player, FIDDLE,  movable, 6,         6, { 0,  0,  2,  2}}, // F#m7 at the nut
    {player, FIDDLE,  movable, 9,         6, { 0,  3,  2,  0}}, // Am7 at the nut
    {player, FIDDLE,  movable, 7,         7, { 2,  1,  0,  0}}, // Gmmaj7 at the nut
    {player, FIDDLE,  movable, 9,         7, { 0,  3,  2,  1}}, // Ammaj7 at the nut
    {player, FIDDLE,  movable, 6,         7, { 1,  0,  3,  2}}, // F#mmaj7 at the nut
    {player, FIDDLE,  movable, 5,         8, { 1,  0,  1,  2}}, // Faug7 at the nut
    {player, FIDDLE,  movable, 7,         8, { 1,  2,  1,  0}}, // Gaug7 at the nut
    {player, FIDDLE,  movable, 9,         8, { 1,  4,  3,  0}}, // Aaug7 at the nut
    {player, FIDDLE,  movable, 8,         9, { 1,  2,  0,  1}}, // Abdim7 at the nut
    {player, FIDDLE,  movable, 6,         9, { 2,  0,  1,  2}}, // F#dim7 at the nut
    {player, FIDDLE,  movable, 10,        9, { 0,  4,  2,  0}}, // Bbdim7 at the nut
    {player, FIDDLE,  movable, 5,        10, { 1,  0,  1,  0}}, // F9 at the nut
    {player, FIDDLE,  movable, 7,        10, { 1,  2,  0,  0}}, // G9 at the nut
    {player, FIDDLE,  movable, 9,        10, { 0,  4,  2,  0}}, // A9 at the nut
    {player, FIDDLE,  movable, 6,        11, { 0,  0,  2,  2}}, // F#m7-5 at the nut
    {player, FIDDLE,  movable, 8,        11, { 2,  2,  0,  1}}, // Abm7-5 at the nut
    {player, FIDDLE,  movable, 10,       11, { 0,  4,  2,  1}}, // Bbm7-5 at the nut
    {player, FIDDLE,  movable, 9,        12, { 0,  0,  0,  2}}, // Asus4 at the nut
    {player, FIDDLE,  movable, 4,        12, { 0,  0,  2,  2}}, // Esus4 at the nut
    {player, FIDDLE,  movable, 0,        12, { 1,  3,  3,  0}}, // Csus4 at the nut
    {player, FIDDLE,  movable, 9,        13, { 0,  0,  0,  0}}, // A7sus4 at the nut
    {player, FIDDLE,  movable, 4,        13, { 0,  0,  0,  2}}, // E7sus4 at the nut
    {player, FIDDLE,  movable, 2,        13, { 3,  0,  0,  0}}, // D7sus4 at the nut
    {player, FIDDLE,  movable, 8,        15, { 0,  3,  2,  1}}, // Abaug at the nut
    {player, FIDDLE,  movable, 5,        15, { 1,  0,  3,  2}}, // Faug at the nut
    {player, FIDDLE,  movable, 2,        16, { 0,  0,  0,  2}}, // Dsus2 at the nut
    {player, FIDDLE,  movable, 9,        16, { 0,  0,  2,  2}}, // Asus2 at the nut
    {player, FIDDLE,  movable, 5,        16, { 1,  3,  3,  0}}, // Fsus2 at the nut
    {player, FIDDLE,  movable, 5,        17, { 1,  0,  3,  0}}, // Fadd9 at the nut
    {player, FIDDLE,  movable, 7,        17, { 3,  2,  0,  0}}, // Gadd9 at the nut
    {player, FIDDLE,  movable, 9,        17, { 0,  4,  2,  2}}, // Aadd9 at the nut
    {player, FIDDLE,  movable, 9,        18, { 0,  0,  2,  2}}, // A5 at the nut
    {player, FIDDLE,  movable, 4,        18, { 0,  2,  2,  4}}, // E5 at the nut
    {player, FIDDLE,  movable, 7,        19, { 1,  1,  0,  0}}, // Gm9 at the nut
    {player, FIDDLE,  movable, 6,        19, { 0,  0,  2,  1}}, // F#m9 at the nut
    {player, FIDDLE,  movable, 9,        19, { 0,  3,  2,  0}}, // Am9 at the nut
    {player, FIDDLE,  movable, 5,        20, { 0,  0,  2,  0}}, // Fmaj9 at the nut
    {player, FIDDLE,  movable, 7,        20, { 2,  2,  0,  0}}, // Gmaj9 at the nut
    {player, FIDDLE,  movable, 9,        20, { 0,  4,  2,  1}}, // Amaj9 at the nut
    {player, FIDDLE,  movable, 2,        21, { 0,  0,  0,  0}}, // D11 at the nut
    {player, FIDDLE,  movable, 9,        21, { 0,  0,  0,  0}}, // A11 at the nut
    {player, FIDDLE,  movable, 5,        21, { 1,  1,  1,  0}}, // F11 at the nut
    {player, FIDDLE,  movable, 7,        22, { 0,  2,  0,  0}}, // G13 at the nut
    {player, FIDDLE,  movable, 5,        22, { 1,  0,  0,  2}}, // F13 at the nut
    {player, FIDDLE,  movable, 9,        22, { 0,  4,  2,  0}}, // A13 at the nut
    {player, FIDDLE,  movable, 7,        23, { 1,  2,  0,  0}}, // G7b9 at the nut
    {player, FIDDLE,  movable, 5,        23, { 1,  0,  1,  2}}, // F7b9 at the nut
    {player, FIDDLE,  movable, 9,        23, { 0,  4,  2,  0}}, // A7b9 at the nut
    {player, FIDDLE,  movable, 5,        24, { 1,  0,  1,  1}}, // F7#9 at the nut
    {player, FIDDLE,  movable, 7,        24, { 1,  2,  0,  0}}, // G7#9 at the nut
    {player, FIDDLE,  movable, 9,        24, { 0,  4,  2,  0}}, // A7#9 at the nut

};

// --------------------------------------------------------------- checks --
// What every row promises whatever its reading; chord_forms.cpp and
// player_book.cpp judge what the rows play, every root and type.

constexpr int stringsOf(instrument kind)
{
    for (const openTuning& t : kOpenTunings)
        if (t.kind == kind) return t.strings;
    return 0;
}

constexpr bool isShape(rowForm f) { return f >= shapeA; }

constexpr bool wellFormed(const fingeringRow& r)
{
    const int strings = stringsOf(r.kind);
    if (strings == 0 || !hasChordRow(r.type)) return false;
    if (isShape(r.form) != (r.root == kAnyRoot) || (r.root != kAnyRoot && (r.root < 0 || r.root > 11))) return false;
    for (int s = strings; s < 6; ++s)
        if (r.frets[s] != 0) return false;
    const bool guitarBass = r.reading == classic && r.kind == GUITAR6 && r.form != mended;
    if (!guitarBass && r.bass != std::array<int8_t, 3>{}) return false;
    if (r.reading == player) return r.form == chord || r.form == movable;
    if (r.rootInBass || r.form == movable || r.kind == FIDDLE) return false;
    for (int8_t f : r.frets)
        if (f == X) return false;
    // The original types' shapes are the original tables'; only the guitar
    // has chords of the later types fingered on their own.
    if (isShape(r.form) || r.form == chord) return r.type >= kFirstAddedType && (r.form != chord || r.kind == GUITAR6);
    return true;
}

constexpr bool sameChord(const fingeringRow& a, const fingeringRow& b)
{
    return a.reading == b.reading && a.kind == b.kind && a.form == b.form && a.root == b.root && a.type == b.type;
}

constexpr bool rowsWellFormedAndOnce()
{
    for (const fingeringRow& r : kRows) {
        if (!wellFormed(r)) return false;
        int same = 0;
        for (const fingeringRow& other : kRows) same += sameChord(r, other);
        if (same != 1) return false;
    }
    return true;
}
static_assert(rowsWellFormedAndOnce());

} // namespace fingeringTable
