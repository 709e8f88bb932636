// player_book.cpp -- the player's reading: its shapes are the player rows of
// the table of added fingerings (fretboard/fingering_table.h).
//
// A row is a shape for one chord (root and type), frets from the highest
// string, X for a string left silent; or a movable shape of offsets from
// the fret it is placed at, which sounds the chord of the row's root at
// the nut. A chord takes its own row where the table has one,
// else the movable shape of its type that lies lowest on the neck (the
// mandolin's never at the nut: its chops are closed). The banjo's fifth
// string stays open on every chord. The checks at the end judge every
// root and type as a player would, at compile time.
#include "fretboard/player_book.h"

#include <cstddef>

#include "fretboard/chord_forms.h"
#include "fretboard/fingering_table.h"

namespace {

constexpr int kRoots = 12;

using fingeringTable::fingeringRow;
using fingeringTable::kRows;
using fingeringTable::rowForm;
using fingeringTable::stringsOf;
using fingeringTable::X;

constexpr bool isPlayerRow(const fingeringRow& row) { return row.reading == voicingReading::player; }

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

constexpr playerFingering fromRow(const fingeringRow& row, int position, int root)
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
constexpr int positionFor(const fingeringRow& row, int root)
{
    const int p = ((root - row.root) % 12 + 12) % 12;
    return row.kind == MANDLIN && p == 0 ? 12 : p;
}

struct Found {
    bool any = false;
    playerFingering f;
    bool rootInBass = false;
};

constexpr Found lookUp(instrument kind, int root, int type)
{
    for (const fingeringRow& row : kRows)
        if (isPlayerRow(row) && row.form == rowForm::chord && row.kind == kind && row.type == type && row.root == root)
            return {true, fromRow(row, 0, root), row.rootInBass};
    const fingeringRow* best = nullptr;
    for (const fingeringRow& row : kRows)
        if (isPlayerRow(row) && row.form == rowForm::movable && row.kind == kind && row.type == type &&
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
    for (const fingeringRow& row : kRows)
        if (isPlayerRow(row) && row.form == rowForm::chord && !inFirstPosition(lookUp(row.kind, row.root, row.type), shapeStrings(row.kind)))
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
