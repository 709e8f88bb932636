// player_book.cpp -- the player's shapes, one table for every instrument.
//
// A row is a shape for one chord (root and type), frets from the highest
// string, X for a string left silent; or a movable shape (kMovable) of
// offsets from the fret it is placed at, which sounds the chord of
// rootAtNut at the nut. A chord takes its own row where the table has one,
// else the movable shape of its type that lies lowest on the neck (the
// mandolin's never at the nut: its chops are closed). The banjo's fifth
// string stays open on every chord. The checks at the end judge every
// root and type as a player would, at compile time.
#include "fretboard/player_book.h"

#include <cstddef>

#include "fretboard/chord_forms.h"

namespace {

constexpr uint8_t X = 0xFF;        // a string left silent
constexpr int8_t kMovable = -1;
constexpr int kRoots = 12;

struct BookRow {
    instrument kind;
    int8_t root; // kMovable: a movable shape
    int8_t type;
    std::array<uint8_t, 6> frets;
    int8_t rootAtNut = 0;
    bool rootInBass = false; // the shape has no string for the root
};

constexpr BookRow kBook[] = {
    // ---- banjo
    {BANJO5G, 7, 0, {0, 0, 0, 0, 0}}, // G
    {BANJO5G, 0, 0, {2, 1, 0, 2, 0}}, // C
    {BANJO5G, 2, 0, {4, 3, 2, 0, 0}}, // D
    {BANJO5G, 2, 2, {0, 1, 2, 4, 0}}, // D7
    {BANJO5G, 4, 1, {2, 0, 0, 2, 0}}, // Em
    {BANJO5G, 9, 1, {2, 1, 2, 2, 0}}, // Am
    {BANJO5G, 4, 2, {0, 0, 1, 2, 0}}, // E7
    // No first-position A7 holds A, C#, E and G on the long strings: the
    // book's leaves the root to the bass and the guitar.
    {BANJO5G, 9, 2, {2, 2, 0, 2, 0}, 0, true}, // A7
    {BANJO5G, 7, 2, {3, 0, 0, 0, 0}}, // G7
    {BANJO5G, 0, 2, {2, 1, 3, 2, 0}}, // C7
    {BANJO5G, 4, 0, {2, 0, 1, 2, 0}}, // E
    {BANJO5G, 9, 0, {2, 2, 2, 2, 0}}, // A
    {BANJO5G, 2, 1, {3, 3, 2, 0, 0}}, // Dm
    {BANJO5G, kMovable, 0, {0, 0, 0, 0, 0}, 7}, // G at the nut
    {BANJO5G, kMovable, 0, {2, 0, 1, 2, 0}, 4}, // E at the nut
    {BANJO5G, kMovable, 0, {2, 1, 0, 2, 0}, 0}, // C at the nut
    {BANJO5G, kMovable, 1, {1, 0, 1, 1, 0}, 8}, // Abm at the nut
    {BANJO5G, kMovable, 1, {1, 1, 0, 1, 0}, 0}, // Cm at the nut
    {BANJO5G, kMovable, 1, {2, 0, 0, 2, 0}, 4}, // Em at the nut
    {BANJO5G, kMovable, 2, {1, 0, 2, 1, 0}, 11}, // B7 at the nut
    {BANJO5G, kMovable, 2, {1, 2, 0, 1, 0}, 3}, // Eb7 at the nut
    {BANJO5G, kMovable, 2, {0, 0, 0, 3, 0}, 7}, // G7 at the nut
    {BANJO5G, kMovable, 3, {1, 0, 1, 1, 0}, 11}, // B6 at the nut
    {BANJO5G, kMovable, 3, {1, 1, 0, 1, 0}, 3}, // Eb6 at the nut
    {BANJO5G, kMovable, 3, {0, 0, 0, 2, 0}, 7}, // G6 at the nut
    {BANJO5G, kMovable, 4, {0, 0, 1, 0, 0}, 11}, // Bm6 at the nut
    {BANJO5G, kMovable, 4, {2, 2, 0, 2, 0}, 4}, // Em6 at the nut
    {BANJO5G, kMovable, 4, {1, 0, 1, 3, 0}, 8}, // Abm6 at the nut
    {BANJO5G, kMovable, 5, {1, 0, 1, 2, 0}, 4}, // Emaj7 at the nut
    {BANJO5G, kMovable, 5, {0, 3, 0, 1, 0}, 3}, // Ebmaj7 at the nut
    {BANJO5G, kMovable, 5, {1, 0, 3, 1, 0}, 11}, // Bmaj7 at the nut
    {BANJO5G, kMovable, 6, {0, 0, 0, 2, 0}, 4}, // Em7 at the nut
    {BANJO5G, kMovable, 6, {0, 0, 2, 0, 0}, 11}, // Bm7 at the nut
    {BANJO5G, kMovable, 6, {0, 1, 2, 3, 0}, 2}, // Dm7 at the nut
    {BANJO5G, kMovable, 7, {1, 0, 0, 2, 0}, 4}, // Emmaj7 at the nut
    {BANJO5G, kMovable, 7, {0, 0, 3, 0, 0}, 11}, // Bmmaj7 at the nut
    {BANJO5G, kMovable, 7, {0, 2, 2, 3, 0}, 2}, // Dmmaj7 at the nut
    {BANJO5G, kMovable, 8, {0, 1, 1, 2, 0}, 4}, // Eaug7 at the nut
    {BANJO5G, kMovable, 8, {1, 0, 0, 3, 0}, 7}, // Gaug7 at the nut
    {BANJO5G, kMovable, 9, {0, 0, 1, 3, 0}, 2}, // Ddim7 at the nut
    {BANJO5G, kMovable, 9, {0, 0, 1, 3, 0}, 5}, // Fdim7 at the nut
    {BANJO5G, kMovable, 9, {0, 0, 1, 3, 0}, 8}, // Abdim7 at the nut
    {BANJO5G, kMovable, 10, {0, 1, 1, 0, 0}, 10}, // Bb9 at the nut
    {BANJO5G, kMovable, 10, {0, 0, 2, 3, 0}, 7}, // G9 at the nut
    {BANJO5G, kMovable, 10, {1, 2, 0, 3, 0}, 3}, // Eb9 at the nut
    {BANJO5G, kMovable, 11, {0, 0, 2, 3, 0}, 11}, // Bm7-5 at the nut
    {BANJO5G, kMovable, 11, {0, 1, 1, 3, 0}, 2}, // Dm7-5 at the nut
    {BANJO5G, kMovable, 11, {1, 0, 1, 3, 0}, 5}, // Fm7-5 at the nut
    {BANJO5G, kMovable, 12, {0, 1, 0, 0, 0}, 7}, // Gsus4 at the nut
    {BANJO5G, kMovable, 12, {2, 0, 2, 2, 0}, 4}, // Esus4 at the nut
    {BANJO5G, kMovable, 12, {3, 1, 0, 3, 0}, 0}, // Csus4 at the nut
    {BANJO5G, kMovable, 13, {0, 1, 0, 0, 0}, 2}, // D7sus4 at the nut
    {BANJO5G, kMovable, 13, {2, 0, 2, 2, 0}, 11}, // B7sus4 at the nut
    {BANJO5G, kMovable, 13, {0, 1, 0, 3, 0}, 7}, // G7sus4 at the nut
    {BANJO5G, kMovable, 15, {1, 0, 0, 1, 0}, 3}, // Ebaug at the nut
    {BANJO5G, kMovable, 15, {1, 0, 0, 1, 0}, 7}, // Gaug at the nut
    {BANJO5G, kMovable, 15, {1, 0, 0, 1, 0}, 11}, // Baug at the nut
    {BANJO5G, kMovable, 16, {0, 1, 0, 0, 0}, 0}, // Csus2 at the nut
    {BANJO5G, kMovable, 16, {2, 0, 2, 2, 0}, 9}, // Asus2 at the nut
    {BANJO5G, kMovable, 16, {3, 1, 0, 3, 0}, 5}, // Fsus2 at the nut
    {BANJO5G, kMovable, 17, {0, 1, 0, 2, 0}, 0}, // Cadd9 at the nut
    {BANJO5G, kMovable, 17, {0, 1, 3, 0, 0}, 10}, // Bbadd9 at the nut
    {BANJO5G, kMovable, 18, {0, 3, 0, 0, 0}, 7}, // G5 at the nut
    {BANJO5G, kMovable, 18, {0, 3, 2, 0, 0}, 2}, // D5 at the nut
    {BANJO5G, kMovable, 19, {0, 2, 2, 0, 0}, 11}, // Bm9 at the nut
    {BANJO5G, kMovable, 19, {1, 0, 1, 2, 0}, 1}, // C#m9 at the nut
    {BANJO5G, kMovable, 20, {0, 0, 0, 2, 0}, 0}, // Cmaj9 at the nut
    {BANJO5G, kMovable, 20, {0, 1, 2, 0, 0}, 10}, // Bbmaj9 at the nut
    {BANJO5G, kMovable, 20, {0, 3, 0, 3, 0}, 3}, // Ebmaj9 at the nut
    {BANJO5G, kMovable, 21, {0, 1, 0, 0, 0}, 2}, // D11 at the nut
    {BANJO5G, kMovable, 21, {2, 0, 2, 2, 0}, 11}, // B11 at the nut
    {BANJO5G, kMovable, 21, {0, 1, 0, 3, 0}, 7}, // G11 at the nut
    {BANJO5G, kMovable, 22, {0, 2, 1, 0, 0}, 4}, // E13 at the nut
    {BANJO5G, kMovable, 22, {2, 0, 0, 3, 0}, 7}, // G13 at the nut
    {BANJO5G, kMovable, 22, {3, 0, 3, 3, 0}, 1}, // C#13 at the nut
    {BANJO5G, kMovable, 23, {0, 0, 1, 0, 0}, 10}, // Bb7b9 at the nut
    {BANJO5G, kMovable, 23, {1, 2, 0, 2, 0}, 3}, // Eb7b9 at the nut
    {BANJO5G, kMovable, 23, {0, 0, 1, 3, 0}, 7}, // G7b9 at the nut
    {BANJO5G, kMovable, 24, {0, 2, 1, 0, 0}, 10}, // Bb7#9 at the nut
    {BANJO5G, kMovable, 24, {0, 0, 3, 3, 0}, 7}, // G7#9 at the nut
    {BANJO5G, kMovable, 24, {2, 0, 1, 3, 0}, 1}, // C#7#9 at the nut
    // ---- guitar
    {GUITAR6, 0, 0, {0, 1, 0, 2, 3, X}}, // C
    {GUITAR6, 7, 0, {3, 0, 0, 0, 2, 3}}, // G
    {GUITAR6, 2, 0, {2, 3, 2, 0, X, X}}, // D
    {GUITAR6, 9, 0, {0, 2, 2, 2, 0, X}}, // A
    {GUITAR6, 4, 0, {0, 0, 1, 2, 2, 0}}, // E
    {GUITAR6, 9, 1, {0, 1, 2, 2, 0, X}}, // Am
    {GUITAR6, 2, 1, {1, 3, 2, 0, X, X}}, // Dm
    {GUITAR6, 4, 1, {0, 0, 0, 2, 2, 0}}, // Em
    {GUITAR6, 9, 2, {0, 2, 0, 2, 0, X}}, // A7
    {GUITAR6, 11, 2, {2, 0, 2, 1, 2, X}}, // B7
    {GUITAR6, 0, 2, {0, 1, 3, 2, 3, X}}, // C7
    {GUITAR6, 2, 2, {2, 1, 2, 0, X, X}}, // D7
    {GUITAR6, 4, 2, {0, 0, 1, 0, 2, 0}}, // E7
    {GUITAR6, 7, 2, {1, 0, 0, 0, 2, 3}}, // G7
    {GUITAR6, 4, 6, {0, 3, 0, 2, 2, 0}}, // Em7
    {GUITAR6, 9, 6, {0, 1, 0, 2, 0, X}}, // Am7
    {GUITAR6, 2, 6, {1, 1, 2, 0, X, X}}, // Dm7
    {GUITAR6, 0, 5, {0, 0, 0, 2, 3, X}}, // Cmaj7
    {GUITAR6, 9, 5, {0, 2, 1, 2, 0, X}}, // Amaj7
    {GUITAR6, 2, 5, {2, 2, 2, 0, X, X}}, // Dmaj7
    {GUITAR6, 2, 12, {3, 3, 2, 0, X, X}}, // Dsus4
    {GUITAR6, 9, 12, {0, 3, 2, 2, 0, X}}, // Asus4
    {GUITAR6, 4, 12, {0, 0, 2, 2, 2, 0}}, // Esus4
    {GUITAR6, 2, 16, {0, 3, 2, 0, X, X}}, // Dsus2
    {GUITAR6, 9, 16, {0, 0, 2, 2, 0, X}}, // Asus2
    {GUITAR6, 7, 3, {0, 0, 0, 0, 2, 3}}, // G6
    {GUITAR6, kMovable, 0, {0, 0, 1, 2, 2, 0}, 4}, // E at the nut
    {GUITAR6, kMovable, 0, {3, 0, 0, 0, 2, 3}, 7}, // G at the nut
    {GUITAR6, kMovable, 0, {0, 1, 0, 2, 3, X}, 0}, // C at the nut
    {GUITAR6, kMovable, 1, {0, 0, 0, 2, 2, 0}, 4}, // Em at the nut
    {GUITAR6, kMovable, 1, {3, 3, 0, 0, 1, 3}, 7}, // Gm at the nut
    {GUITAR6, kMovable, 1, {X, 1, 0, 1, 3, X}, 0}, // Cm at the nut
    {GUITAR6, kMovable, 2, {0, 0, 1, 0, 2, 0}, 4}, // E7 at the nut
    {GUITAR6, kMovable, 2, {1, 0, 0, 0, 2, 3}, 7}, // G7 at the nut
    {GUITAR6, kMovable, 2, {X, 0, 2, 1, 2, X}, 11}, // B7 at the nut
    {GUITAR6, kMovable, 3, {0, 0, 0, 0, 0, 3}, 7}, // G6 at the nut
    {GUITAR6, kMovable, 3, {1, 1, 0, 0, 1, X}, 10}, // Bb6 at the nut
    {GUITAR6, kMovable, 3, {1, 1, 0, 1, X, X}, 3}, // Eb6 at the nut
    {GUITAR6, kMovable, 4, {0, 2, 0, 2, 2, 0}, 4}, // Em6 at the nut
    {GUITAR6, kMovable, 4, {0, 3, 0, 0, 1, 3}, 7}, // Gm6 at the nut
    {GUITAR6, kMovable, 4, {2, 0, 1, 0, 2, X}, 11}, // Bm6 at the nut
    {GUITAR6, kMovable, 5, {0, 0, 1, 1, 2, 0}, 4}, // Emaj7 at the nut
    {GUITAR6, kMovable, 5, {2, 0, 0, 0, 0, 3}, 7}, // Gmaj7 at the nut
    {GUITAR6, kMovable, 5, {0, 0, 0, 0, 3, X}, 0}, // Cmaj7 at the nut
    {GUITAR6, kMovable, 6, {0, 0, 0, 0, 2, 0}, 4}, // Em7 at the nut
    {GUITAR6, kMovable, 6, {1, 3, 0, 0, 1, 3}, 7}, // Gm7 at the nut
    {GUITAR6, kMovable, 6, {2, 0, 2, 0, 2, X}, 11}, // Bm7 at the nut
    {GUITAR6, kMovable, 7, {0, 0, 0, 1, 2, 0}, 4}, // Emmaj7 at the nut
    {GUITAR6, kMovable, 7, {2, 3, 0, 0, 1, 3}, 7}, // Gmmaj7 at the nut
    {GUITAR6, kMovable, 7, {3, 0, 0, 1, 3, X}, 0}, // Cmmaj7 at the nut
    {GUITAR6, kMovable, 8, {0, 1, 1, 0, 3, 0}, 4}, // Eaug7 at the nut
    {GUITAR6, kMovable, 8, {1, 2, 0, 3, 0, X}, 9}, // Aaug7 at the nut
    {GUITAR6, kMovable, 8, {2, 1, 3, 0, X, X}, 2}, // Daug7 at the nut
    {GUITAR6, kMovable, 9, {0, 2, 0, 2, 1, 0}, 4}, // Edim7 at the nut
    {GUITAR6, kMovable, 9, {1, 0, 1, 0, 2, 1}, 5}, // Fdim7 at the nut
    {GUITAR6, kMovable, 9, {1, 0, 1, 0, 2, X}, 11}, // Bdim7 at the nut
    {GUITAR6, kMovable, 10, {2, 0, 1, 0, 2, 0}, 4}, // E9 at the nut
    {GUITAR6, kMovable, 10, {1, 0, 0, 0, 0, 3}, 7}, // G9 at the nut
    {GUITAR6, kMovable, 10, {0, 1, 3, 0, 3, X}, 0}, // C9 at the nut
    {GUITAR6, kMovable, 11, {0, 3, 0, 0, 1, 0}, 4}, // Em7-5 at the nut
    {GUITAR6, kMovable, 11, {1, 0, 2, 0, 2, X}, 11}, // Bm7-5 at the nut
    {GUITAR6, kMovable, 11, {3, 1, 0, 1, 0, X}, 9}, // Am7-5 at the nut
    {GUITAR6, kMovable, 12, {0, 0, 2, 2, 2, 0}, 4}, // Esus4 at the nut
    {GUITAR6, kMovable, 12, {3, 1, 0, 0, 3, 3}, 7}, // Gsus4 at the nut
    {GUITAR6, kMovable, 12, {X, 1, 0, 3, 3, X}, 0}, // Csus4 at the nut
    {GUITAR6, kMovable, 13, {0, 0, 2, 0, 2, 0}, 4}, // E7sus4 at the nut
    {GUITAR6, kMovable, 13, {1, 1, 0, 0, 3, 3}, 7}, // G7sus4 at the nut
    {GUITAR6, kMovable, 13, {0, 0, 2, 2, 2, X}, 11}, // B7sus4 at the nut
    {GUITAR6, kMovable, 15, {3, 0, 0, 1, 2, 3}, 7}, // Gaug at the nut
    {GUITAR6, kMovable, 15, {3, 0, 0, 1, 2, X}, 11}, // Baug at the nut
    {GUITAR6, kMovable, 15, {X, 1, 1, 2, 3, 0}, 4}, // Eaug at the nut
    {GUITAR6, kMovable, 16, {3, 3, 0, 0, 0, 3}, 7}, // Gsus2 at the nut
    {GUITAR6, kMovable, 16, {3, 1, 0, 0, 3, X}, 0}, // Csus2 at the nut
    {GUITAR6, kMovable, 16, {X, 1, 0, 3, 3, 1}, 5}, // Fsus2 at the nut
    {GUITAR6, kMovable, 17, {3, 0, 0, 0, 0, 3}, 7}, // Gadd9 at the nut
    {GUITAR6, kMovable, 17, {0, 1, 0, 0, 3, X}, 0}, // Cadd9 at the nut
    {GUITAR6, kMovable, 17, {2, 0, 1, 2, X, X}, 4}, // Eadd9 at the nut
    {GUITAR6, kMovable, 18, {0, 0, X, 2, 2, 0}, 4}, // E5 at the nut
    {GUITAR6, kMovable, 18, {3, 3, 0, 0, X, 3}, 7}, // G5 at the nut
    {GUITAR6, kMovable, 18, {3, 1, 0, X, 3, X}, 0}, // C5 at the nut
    {GUITAR6, kMovable, 19, {2, 0, 0, 0, 2, 0}, 4}, // Em9 at the nut
    {GUITAR6, kMovable, 19, {1, 3, 3, 0, 0, 3}, 7}, // Gm9 at the nut
    {GUITAR6, kMovable, 19, {X, 2, 2, 0, 2, X}, 11}, // Bm9 at the nut
    {GUITAR6, kMovable, 20, {2, 0, 0, 0, 0, 3}, 7}, // Gmaj9 at the nut
    {GUITAR6, kMovable, 20, {0, 0, 0, 0, 3, X}, 0}, // Cmaj9 at the nut
    {GUITAR6, kMovable, 20, {1, 3, 0, 1, X, X}, 3}, // Ebmaj9 at the nut
    {GUITAR6, kMovable, 21, {0, 0, 2, 0, 2, 0}, 4}, // E11 at the nut
    {GUITAR6, kMovable, 21, {0, 0, 0, 0, 0, X}, 9}, // A11 at the nut
    {GUITAR6, kMovable, 21, {0, 1, 0, 0, X, X}, 2}, // D11 at the nut
    {GUITAR6, kMovable, 22, {0, 2, 1, 0, 2, 0}, 4}, // E13 at the nut
    {GUITAR6, kMovable, 22, {2, 2, 0, 2, 0, X}, 9}, // A13 at the nut
    {GUITAR6, kMovable, 23, {1, 0, 1, 0, 2, 0}, 4}, // E7b9 at the nut
    {GUITAR6, kMovable, 23, {1, 0, 1, 0, 2, 3}, 7}, // G7b9 at the nut
    {GUITAR6, kMovable, 23, {1, 0, 1, 0, 1, X}, 10}, // Bb7b9 at the nut
    {GUITAR6, kMovable, 24, {1, 0, 0, 0, 1, 3}, 7}, // G7#9 at the nut
    {GUITAR6, kMovable, 24, {3, 0, 1, 0, 2, 0}, 4}, // E7#9 at the nut
    {GUITAR6, kMovable, 24, {X, 2, 1, 0, 1, X}, 10}, // Bb7#9 at the nut
    // ---- mandolin
    {MANDLIN, kMovable, 0, {2, 0, 0, 2}, 2}, // D at the nut
    {MANDLIN, kMovable, 0, {1, 1, 0, 3}, 10}, // Bb at the nut
    {MANDLIN, kMovable, 0, {3, 2, 0, 0}, 7}, // G at the nut
    {MANDLIN, kMovable, 1, {0, 2, 2, 0}, 4}, // Em at the nut
    {MANDLIN, kMovable, 1, {0, 3, 2, 2}, 9}, // Am at the nut
    {MANDLIN, kMovable, 1, {3, 3, 1, 0}, 0}, // Cm at the nut
    {MANDLIN, kMovable, 2, {1, 1, 0, 1}, 10}, // Bb7 at the nut
    {MANDLIN, kMovable, 2, {1, 0, 1, 2}, 5}, // F7 at the nut
    {MANDLIN, kMovable, 2, {2, 3, 0, 2}, 2}, // D7 at the nut
    {MANDLIN, kMovable, 3, {1, 0, 0, 0}, 5}, // F6 at the nut
    {MANDLIN, kMovable, 3, {1, 1, 0, 0}, 10}, // Bb6 at the nut
    {MANDLIN, kMovable, 3, {2, 2, 0, 2}, 2}, // D6 at the nut
    {MANDLIN, kMovable, 4, {0, 1, 0, 0}, 7}, // Gm6 at the nut
    {MANDLIN, kMovable, 4, {1, 2, 0, 2}, 2}, // Dm6 at the nut
    {MANDLIN, kMovable, 4, {2, 2, 0, 1}, 11}, // Bm6 at the nut
    {MANDLIN, kMovable, 5, {1, 0, 2, 0}, 5}, // Fmaj7 at the nut
    {MANDLIN, kMovable, 5, {1, 1, 0, 2}, 10}, // Bbmaj7 at the nut
    {MANDLIN, kMovable, 5, {2, 4, 0, 2}, 2}, // Dmaj7 at the nut
    {MANDLIN, kMovable, 6, {1, 1, 0, 0}, 7}, // Gm7 at the nut
    {MANDLIN, kMovable, 6, {0, 2, 0, 0}, 4}, // Em7 at the nut
    {MANDLIN, kMovable, 6, {2, 2, 0, 2}, 11}, // Bm7 at the nut
    {MANDLIN, kMovable, 7, {0, 2, 1, 0}, 4}, // Emmaj7 at the nut
    {MANDLIN, kMovable, 7, {2, 1, 0, 0}, 7}, // Gmmaj7 at the nut
    {MANDLIN, kMovable, 7, {2, 2, 0, 3}, 11}, // Bmmaj7 at the nut
    {MANDLIN, kMovable, 8, {1, 2, 1, 0}, 7}, // Gaug7 at the nut
    {MANDLIN, kMovable, 8, {2, 1, 0, 1}, 10}, // Bbaug7 at the nut
    {MANDLIN, kMovable, 8, {2, 3, 0, 3}, 2}, // Daug7 at the nut
    {MANDLIN, kMovable, 9, {1, 2, 0, 1}, 2}, // Ddim7 at the nut
    {MANDLIN, kMovable, 9, {1, 2, 0, 1}, 5}, // Fdim7 at the nut
    {MANDLIN, kMovable, 9, {1, 2, 0, 1}, 8}, // Abdim7 at the nut
    {MANDLIN, kMovable, 10, {1, 0, 1, 0}, 5}, // F9 at the nut
    {MANDLIN, kMovable, 10, {0, 3, 0, 3}, 0}, // C9 at the nut
    {MANDLIN, kMovable, 10, {4, 3, 0, 3}, 10}, // Bb9 at the nut
    {MANDLIN, kMovable, 11, {0, 1, 0, 0}, 4}, // Em7-5 at the nut
    {MANDLIN, kMovable, 11, {1, 2, 0, 2}, 11}, // Bm7-5 at the nut
    {MANDLIN, kMovable, 11, {2, 2, 0, 1}, 8}, // Abm7-5 at the nut
    {MANDLIN, kMovable, 12, {0, 0, 0, 2}, 9}, // Asus4 at the nut
    {MANDLIN, kMovable, 12, {0, 0, 2, 2}, 4}, // Esus4 at the nut
    {MANDLIN, kMovable, 12, {1, 3, 3, 0}, 0}, // Csus4 at the nut
    {MANDLIN, kMovable, 13, {0, 0, 0, 0}, 9}, // A7sus4 at the nut
    {MANDLIN, kMovable, 13, {0, 0, 0, 2}, 4}, // E7sus4 at the nut
    {MANDLIN, kMovable, 13, {3, 3, 0, 0}, 2}, // D7sus4 at the nut
    {MANDLIN, kMovable, 15, {0, 3, 2, 1}, 0}, // Caug at the nut
    {MANDLIN, kMovable, 15, {0, 3, 2, 1}, 4}, // Eaug at the nut
    {MANDLIN, kMovable, 15, {0, 3, 2, 1}, 8}, // Abaug at the nut
    {MANDLIN, kMovable, 16, {0, 0, 0, 2}, 2}, // Dsus2 at the nut
    {MANDLIN, kMovable, 16, {0, 2, 2, 2}, 9}, // Asus2 at the nut
    {MANDLIN, kMovable, 16, {1, 3, 3, 0}, 5}, // Fsus2 at the nut
    {MANDLIN, kMovable, 17, {1, 1, 1, 0}, 3}, // Ebadd9 at the nut
    {MANDLIN, kMovable, 17, {0, 3, 0, 0}, 0}, // Cadd9 at the nut
    {MANDLIN, kMovable, 17, {3, 2, 0, 2}, 7}, // Gadd9 at the nut
    {MANDLIN, kMovable, 18, {0, 0, 2, 2}, 9}, // A5 at the nut
    {MANDLIN, kMovable, 18, {0, 2, 2, 4}, 4}, // E5 at the nut
    {MANDLIN, kMovable, 19, {2, 0, 2, 1}, 6}, // F#m9 at the nut
    {MANDLIN, kMovable, 19, {3, 0, 3, 3}, 7}, // Gm9 at the nut
    {MANDLIN, kMovable, 19, {0, 4, 1, 4}, 1}, // C#m9 at the nut
    {MANDLIN, kMovable, 20, {1, 0, 2, 0}, 5}, // Fmaj9 at the nut
    {MANDLIN, kMovable, 20, {0, 3, 0, 4}, 0}, // Cmaj9 at the nut
    {MANDLIN, kMovable, 20, {3, 0, 4, 4}, 7}, // Gmaj9 at the nut
    {MANDLIN, kMovable, 21, {0, 0, 0, 0}, 9}, // A11 at the nut
    {MANDLIN, kMovable, 21, {1, 1, 1, 0}, 5}, // F11 at the nut
    {MANDLIN, kMovable, 21, {0, 3, 0, 0}, 2}, // D11 at the nut
    {MANDLIN, kMovable, 22, {1, 2, 2, 0}, 7}, // G13 at the nut
    {MANDLIN, kMovable, 22, {3, 1, 0, 1}, 10}, // Bb13 at the nut
    {MANDLIN, kMovable, 22, {2, 3, 0, 4}, 2}, // D13 at the nut
    {MANDLIN, kMovable, 23, {2, 1, 2, 0}, 6}, // F#7b9 at the nut
    {MANDLIN, kMovable, 23, {0, 4, 1, 0}, 3}, // Eb7b9 at the nut
    {MANDLIN, kMovable, 23, {4, 1, 0, 4}, 10}, // Bb7b9 at the nut
    {MANDLIN, kMovable, 24, {1, 0, 1, 1}, 5}, // F7#9 at the nut
    {MANDLIN, kMovable, 24, {0, 4, 3, 4}, 1}, // C#7#9 at the nut
    {MANDLIN, kMovable, 24, {4, 4, 0, 3}, 10}, // Bb7#9 at the nut
    // ---- fiddle
    {FIDDLE, kMovable, 0, {3, 2, 0, 0}, 7}, // G at the nut
    {FIDDLE, kMovable, 0, {1, 0, 3, 2}, 5}, // F at the nut
    {FIDDLE, kMovable, 0, {0, 4, 2, 2}, 9}, // A at the nut
    {FIDDLE, kMovable, 1, {3, 1, 0, 0}, 7}, // Gm at the nut
    {FIDDLE, kMovable, 1, {0, 3, 2, 2}, 9}, // Am at the nut
    {FIDDLE, kMovable, 1, {2, 0, 4, 2}, 6}, // F#m at the nut
    {FIDDLE, kMovable, 2, {1, 2, 0, 0}, 7}, // G7 at the nut
    {FIDDLE, kMovable, 2, {1, 0, 1, 2}, 5}, // F7 at the nut
    {FIDDLE, kMovable, 2, {0, 4, 2, 0}, 9}, // A7 at the nut
    {FIDDLE, kMovable, 3, {1, 0, 0, 0}, 5}, // F6 at the nut
    {FIDDLE, kMovable, 3, {0, 2, 0, 0}, 7}, // G6 at the nut
    {FIDDLE, kMovable, 3, {0, 4, 2, 2}, 9}, // A6 at the nut
    {FIDDLE, kMovable, 4, {0, 1, 0, 0}, 7}, // Gm6 at the nut
    {FIDDLE, kMovable, 4, {2, 0, 1, 2}, 6}, // F#m6 at the nut
    {FIDDLE, kMovable, 4, {1, 4, 3, 0}, 10}, // Bbm6 at the nut
    {FIDDLE, kMovable, 5, {0, 0, 2, 0}, 5}, // Fmaj7 at the nut
    {FIDDLE, kMovable, 5, {2, 2, 0, 0}, 7}, // Gmaj7 at the nut
    {FIDDLE, kMovable, 5, {0, 4, 2, 1}, 9}, // Amaj7 at the nut
    {FIDDLE, kMovable, 6, {1, 1, 0, 0}, 7}, // Gm7 at the nut
    {FIDDLE, kMovable, 6, {0, 0, 2, 2}, 6}, // F#m7 at the nut
    {FIDDLE, kMovable, 6, {0, 3, 2, 0}, 9}, // Am7 at the nut
    {FIDDLE, kMovable, 7, {2, 1, 0, 0}, 7}, // Gmmaj7 at the nut
    {FIDDLE, kMovable, 7, {0, 3, 2, 1}, 9}, // Ammaj7 at the nut
    {FIDDLE, kMovable, 7, {1, 0, 3, 2}, 6}, // F#mmaj7 at the nut
    {FIDDLE, kMovable, 8, {1, 0, 1, 2}, 5}, // Faug7 at the nut
    {FIDDLE, kMovable, 8, {1, 2, 1, 0}, 7}, // Gaug7 at the nut
    {FIDDLE, kMovable, 8, {1, 4, 3, 0}, 9}, // Aaug7 at the nut
    {FIDDLE, kMovable, 9, {1, 2, 0, 1}, 8}, // Abdim7 at the nut
    {FIDDLE, kMovable, 9, {2, 0, 1, 2}, 6}, // F#dim7 at the nut
    {FIDDLE, kMovable, 9, {0, 4, 2, 0}, 10}, // Bbdim7 at the nut
    {FIDDLE, kMovable, 10, {1, 0, 1, 0}, 5}, // F9 at the nut
    {FIDDLE, kMovable, 10, {1, 2, 0, 0}, 7}, // G9 at the nut
    {FIDDLE, kMovable, 10, {0, 4, 2, 0}, 9}, // A9 at the nut
    {FIDDLE, kMovable, 11, {0, 0, 2, 2}, 6}, // F#m7-5 at the nut
    {FIDDLE, kMovable, 11, {2, 2, 0, 1}, 8}, // Abm7-5 at the nut
    {FIDDLE, kMovable, 11, {0, 4, 2, 1}, 10}, // Bbm7-5 at the nut
    {FIDDLE, kMovable, 12, {0, 0, 0, 2}, 9}, // Asus4 at the nut
    {FIDDLE, kMovable, 12, {0, 0, 2, 2}, 4}, // Esus4 at the nut
    {FIDDLE, kMovable, 12, {1, 3, 3, 0}, 0}, // Csus4 at the nut
    {FIDDLE, kMovable, 13, {0, 0, 0, 0}, 9}, // A7sus4 at the nut
    {FIDDLE, kMovable, 13, {0, 0, 0, 2}, 4}, // E7sus4 at the nut
    {FIDDLE, kMovable, 13, {3, 0, 0, 0}, 2}, // D7sus4 at the nut
    {FIDDLE, kMovable, 15, {0, 3, 2, 1}, 8}, // Abaug at the nut
    {FIDDLE, kMovable, 15, {1, 0, 3, 2}, 5}, // Faug at the nut
    {FIDDLE, kMovable, 16, {0, 0, 0, 2}, 2}, // Dsus2 at the nut
    {FIDDLE, kMovable, 16, {0, 0, 2, 2}, 9}, // Asus2 at the nut
    {FIDDLE, kMovable, 16, {1, 3, 3, 0}, 5}, // Fsus2 at the nut
    {FIDDLE, kMovable, 17, {1, 0, 3, 0}, 5}, // Fadd9 at the nut
    {FIDDLE, kMovable, 17, {3, 2, 0, 0}, 7}, // Gadd9 at the nut
    {FIDDLE, kMovable, 17, {0, 4, 2, 2}, 9}, // Aadd9 at the nut
    {FIDDLE, kMovable, 18, {0, 0, 2, 2}, 9}, // A5 at the nut
    {FIDDLE, kMovable, 18, {0, 2, 2, 4}, 4}, // E5 at the nut
    {FIDDLE, kMovable, 19, {1, 1, 0, 0}, 7}, // Gm9 at the nut
    {FIDDLE, kMovable, 19, {0, 0, 2, 1}, 6}, // F#m9 at the nut
    {FIDDLE, kMovable, 19, {0, 3, 2, 0}, 9}, // Am9 at the nut
    {FIDDLE, kMovable, 20, {0, 0, 2, 0}, 5}, // Fmaj9 at the nut
    {FIDDLE, kMovable, 20, {2, 2, 0, 0}, 7}, // Gmaj9 at the nut
    {FIDDLE, kMovable, 20, {0, 4, 2, 1}, 9}, // Amaj9 at the nut
    {FIDDLE, kMovable, 21, {0, 0, 0, 0}, 2}, // D11 at the nut
    {FIDDLE, kMovable, 21, {0, 0, 0, 0}, 9}, // A11 at the nut
    {FIDDLE, kMovable, 21, {1, 1, 1, 0}, 5}, // F11 at the nut
    {FIDDLE, kMovable, 22, {0, 2, 0, 0}, 7}, // G13 at the nut
    {FIDDLE, kMovable, 22, {1, 0, 0, 2}, 5}, // F13 at the nut
    {FIDDLE, kMovable, 22, {0, 4, 2, 0}, 9}, // A13 at the nut
    {FIDDLE, kMovable, 23, {1, 2, 0, 0}, 7}, // G7b9 at the nut
    {FIDDLE, kMovable, 23, {1, 0, 1, 2}, 5}, // F7b9 at the nut
    {FIDDLE, kMovable, 23, {0, 4, 2, 0}, 9}, // A7b9 at the nut
    {FIDDLE, kMovable, 24, {1, 0, 1, 1}, 5}, // F7#9 at the nut
    {FIDDLE, kMovable, 24, {1, 2, 0, 0}, 7}, // G7#9 at the nut
    {FIDDLE, kMovable, 24, {0, 4, 2, 0}, 9}, // A7#9 at the nut
};

constexpr int stringsOf(instrument kind)
{
    for (const openTuning& t : kOpenTunings)
        if (t.kind == kind) return t.strings;
    return 0;
}

constexpr int openNote(instrument kind, int string)
{
    for (const openTuning& t : kOpenTunings)
        if (t.kind == kind) return t.note[string];
    return 0;
}

// The strings a shape frets: the banjo's short fifth string is no part of it.
constexpr int shapeStrings(instrument kind) { return kind == BANJO5G ? 4 : stringsOf(kind); }

constexpr int interval(instrument kind, int string, int fret, int root)
{
    return ((openNote(kind, string) + fret - root) % 12 + 12) % 12;
}

constexpr int fifthOf(int root, int type)
{
    for (int i : {7, 6, 8})
        if (isChordTone(root, type, (root + i) % 12)) return i;
    return 7;
}

// The guitar's bass: the lowest string that sounds (the root in every shape
// of the table), then a bass string sounding the fifth; a silent low string
// is fretted for it where the fifth lies within the shape's frets, or open.
constexpr void guitarBass(playerFingering& f, int root, int type)
{
    int low = 5;
    while (low > 0 && (f.muted >> low & 1)) --low;
    f.bass[0] = low;
    f.bass[1] = f.bass[2] = low;
    const int fifth = fifthOf(root, type);
    for (int s = 5; s >= 3; --s)
        if (s != low && !(f.muted >> s & 1) && interval(GUITAR6, s, f.frets[s], root) == fifth) {
            f.bass[1] = s;
            return;
        }
    int top = 0;
    for (int s = 0; s < 6; ++s)
        if (!(f.muted >> s & 1) && f.frets[s] > top) top = f.frets[s];
    for (int s = 5; s >= 4; --s) {
        if (s == low || !(f.muted >> s & 1)) continue;
        for (int fret = 0; fret <= top; ++fret)
            if (interval(GUITAR6, s, fret, root) == fifth) {
                f.frets[s] = static_cast<uint8_t>(fret);
                f.bass[1] = s;
                return;
            }
    }
}

constexpr playerFingering fromRow(const BookRow& row, int position, int root)
{
    playerFingering f;
    const int n = stringsOf(row.kind);
    for (int s = 0; s < n; ++s) {
        if (row.frets[s] == X) {
            f.muted = static_cast<uint8_t>(f.muted | 1 << s);
            f.frets[s] = 0;
        } else {
            f.frets[s] = static_cast<uint8_t>(row.frets[s] + (s < shapeStrings(row.kind) ? position : 0));
        }
    }
    if (row.kind == GUITAR6) guitarBass(f, root, row.type);
    return f;
}

// Where a movable shape sounds root: the position from the nut up.
constexpr int positionFor(const BookRow& row, int root)
{
    const int p = ((root - row.rootAtNut) % 12 + 12) % 12;
    return row.kind == MANDLIN && p == 0 ? 12 : p;
}

struct Found {
    bool any = false;
    playerFingering f;
    bool rootInBass = false;
};

constexpr Found lookUp(instrument kind, int root, int type)
{
    for (const BookRow& row : kBook)
        if (row.kind == kind && row.type == type && row.root == root) return {true, fromRow(row, 0, root), row.rootInBass};
    const BookRow* best = nullptr;
    for (const BookRow& row : kBook)
        if (row.kind == kind && row.type == type && row.root == kMovable &&
            (!best || positionFor(row, root) < positionFor(*best, root)))
            best = &row;
    if (!best) return {};
    return {true, fromRow(*best, positionFor(*best, root), root)};
}

template <instrument Kind>
constexpr auto everyShape()
{
    std::array<std::array<Found, kAllChordTypes>, kRoots> table{};
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type)) table[root][type] = lookUp(Kind, root, type);
    return table;
}
constexpr auto kBanjo = everyShape<BANJO5G>();
constexpr auto kGuitar = everyShape<GUITAR6>();
constexpr auto kMandolin = everyShape<MANDLIN>();
constexpr auto kFiddle = everyShape<FIDDLE>();

// --------------------------------------------------------------- checks --

constexpr bool sounds(const playerFingering& f, int s) { return !(f.muted >> s & 1); }

// The tones a chord must sound: the root (a ninth or thirteenth chord on
// the banjo's four strings leaves it to the bass), the third or what stands
// for it, and the tone that names the chord.
constexpr bool mustSound(int type, int i, instrument kind)
{
    const bool rootless = kind == BANJO5G && (type == 10 || type == 19 || type == 20 || type >= 22);
    if (i == 0) return !rootless;
    switch (type) {
    case 0: case 17: return i == 4 || (type == 17 && i == 2);
    case 1: return i == 3;
    case 2: return i == 4 || i == 10;
    case 3: return i == 4 || i == 9;
    case 4: return i == 3 || i == 9;
    case 5: return i == 4 || i == 11;
    case 6: return i == 3 || i == 10;
    case 7: return i == 3 || i == 11;
    case 8: return i == 4 || i == 8 || i == 10;
    case 9: return i == 3 || i == 6 || i == 9;
    case 10: return i == 2 || i == 4 || i == 10;
    case 11: return i == 3 || i == 6 || i == 10;
    case 12: return i == 5;
    case 13: return i == 5 || i == 10;
    case 15: return i == 4 || i == 8;
    case 16: return i == 2;
    case 18: return i == 7;
    case 19: return i == 2 || i == 3 || i == 10;
    case 20: return i == 2 || i == 4 || i == 11;
    case 21: return i == 5 || i == 10;
    case 22: return i == 4 || i == 9 || i == 10;
    case 23: return i == 1 || i == 4 || i == 10;
    case 24: return i == 3 || i == 4 || i == 10;
    default: return false;
    }
}

constexpr bool thirdOf(int type, int i)
{
    const bool major = isChordTone(0, type, 4);
    return major ? i == 4 : isChordTone(0, type, 3) && i == 3;
}

constexpr bool hasThird(int type) { return isChordTone(0, type, 4) || isChordTone(0, type, 3); }

constexpr bool playable(instrument kind, int root, int type, const Found& found)
{
    if (!found.any) return false;
    const playerFingering& f = found.f;
    const int n = stringsOf(kind);
    bool heard[12] = {};
    int low = 99, high = 0;
    for (int s = 0; s < n; ++s) {
        if (!sounds(f, s)) continue;
        const int i = interval(kind, s, f.frets[s], root);
        const bool drone = kind == BANJO5G && s == 4;
        if (drone) {
            if (f.frets[s] != 0) return false; // the drone is open
            continue;
        }
        if (!isChordTone(root, type, (root + i) % 12)) return false;
        heard[i] = true;
        if (f.frets[s] > 0 && s < shapeStrings(kind)) {
            low = f.frets[s] < low ? f.frets[s] : low;
            high = f.frets[s] > high ? f.frets[s] : high;
        }
    }
    if (kind == FIDDLE) {
        // Each pair the fiddle bows: two pitch classes, the third on the middle string.
        const int a = interval(kind, 0, f.frets[0], root), b = interval(kind, 1, f.frets[1], root),
                  c = interval(kind, 2, f.frets[2], root);
        return a != b && b != c && (!hasThird(type) || thirdOf(type, b));
    }
    for (int i = found.rootInBass ? 1 : 0; i < 12; ++i)
        if (mustSound(type, i, kind) && !heard[i]) return false;
    if (high > 0 && high - low > (kind == MANDLIN ? 5 : 3)) return false;
    if (kind == MANDLIN && low == 99) return false; // a chop is closed: no open string
    if (kind == GUITAR6) {
        if (guitarFingers(f.frets, f.muted) > 4) return false;
        if (interval(kind, f.bass[0], f.frets[f.bass[0]], root) != 0) return false;
        if (interval(kind, f.bass[1], f.frets[f.bass[1]], root) != fifthOf(root, type)) return false;
    }
    return true;
}

template <typename Table>
constexpr bool allPlayable(instrument kind, const Table& table)
{
    for (int root = 0; root < kRoots; ++root)
        for (int type = 0; type < kAllChordTypes; ++type)
            if (hasChordRow(type) && !playable(kind, root, type, table[root][type])) return false;
    return true;
}
static_assert(allPlayable(BANJO5G, kBanjo));
static_assert(allPlayable(GUITAR6, kGuitar));
static_assert(allPlayable(MANDLIN, kMandolin));
static_assert(allPlayable(FIDDLE, kFiddle));

// The chords a book gives in first position lie within the first four frets.
constexpr bool inFirstPosition(const Found& found, int strings)
{
    for (int s = 0; s < strings; ++s)
        if (!(found.f.muted >> s & 1) && found.f.frets[s] > 4) return false;
    return true;
}
constexpr bool bookChordsInFirstPosition()
{
    for (const BookRow& row : kBook)
        if (row.root != kMovable && !inFirstPosition(lookUp(row.kind, row.root, row.type), shapeStrings(row.kind)))
            return false;
    return true;
}
static_assert(bookChordsInFirstPosition());

} // namespace

bool playerShape(instrument kind, int root, int type, playerFingering& out)
{
    if (root < 0 || root >= kRoots || !hasChordRow(type)) return false;
    const Found* found = nullptr;
    switch (kind) {
    case BANJO5G: found = &kBanjo[root][type]; break;
    case GUITAR6: found = &kGuitar[root][type]; break;
    case MANDLIN: found = &kMandolin[root][type]; break;
    case FIDDLE: found = &kFiddle[root][type]; break;
    default: return false;
    }
    if (!found->any) return false;
    out = found->f;
    return true;
}
