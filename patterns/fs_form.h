// fs_form.h -- picking figures as data, and the one player that turns them
// into note events.
//
// A figure is a timeline: rows of (tick from the chord's start, event, the
// strings it names, velocity), in the order they are written. A row naming
// several strings is that many events at one tick, in the order named. The
// last row, End, is the chord's end. A style is one figure per chord length
// (60, 120, 240, 360, 480 ticks); shorter cases are derived from longer ones
// by code (cutAt), repeated cells by repeatCell, never typed out twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fretboard/trv_role.h"

namespace fig {

// A string a row names: s0..s5 are mString[0..5]; B1 and B2 the bass strings
// mString[bass1st] and mString[bass2nd].
enum Str : uint8_t { S0, S1, S2, S3, S4, S5, B1, B2 };
constexpr int kVoices = 8;

enum Event : uint8_t { On, Off, End };

// Up to eight strings, in the order they are played.
struct Strings {
    uint8_t count = 0;
    std::array<Str, kVoices> list{};

    constexpr Strings() = default;
    constexpr Strings(std::initializer_list<Str> strings) {
        for (Str s : strings) list[count++] = s;
    }
    constexpr void add(Str s) { list[count++] = s; }
};

struct Row {
    int16_t at = 0;       // tick from the chord's start
    Event event = End;
    Strings what{};
    uint8_t velocity = 0; // 0 for note off
};

// Enough for the longest figure (a tremolo of sixteen cells).
constexpr std::size_t kMaxRows = 128;

class Figure {
public:
    constexpr Figure() = default;
    constexpr Figure(std::initializer_list<Row> rows) {
        for (const Row& r : rows) push(r);
    }
    // A copy is a figure of its own: the player's note stays behind.
    constexpr Figure(const Figure& o) : rows_(o.rows_), size_(o.size_) {}
    constexpr Figure& operator=(const Figure& o) {
        rows_ = o.rows_;
        size_ = o.size_;
        laidOut_ = nullptr;
        return *this;
    }
    constexpr void push(const Row& r) {
        rows_[size_++] = r;
        laidOut_ = nullptr;
    }
    constexpr std::size_t size() const { return size_; }
    constexpr const Row& operator[](std::size_t i) const { return rows_[i]; }
    constexpr const Row* begin() const { return rows_.data(); }
    constexpr const Row* end() const { return rows_.data() + size_; }
    // The chord length: the tick of the End row (-1 without one).
    constexpr int16_t length() const {
        return size_ > 0 && rows_[size_ - 1].event == End ? rows_[size_ - 1].at : int16_t(-1);
    }

    // What the player made of the figure when it last played it, so that a
    // style's figure is found again without a search; the player checks it
    // was made here. A change of rows forgets it, and copies do not take it.
    const void* laidOut() const { return laidOut_; }
    void setLaidOut(const void* l) const { laidOut_ = l; }

private:
    std::array<Row, kMaxRows> rows_{};
    std::size_t size_ = 0;
    mutable const void* laidOut_ = nullptr;
};

// Strings sounding after a run of rows, in the order they were struck.
struct Sounding {
    Strings strings;

    constexpr bool has(Str s) const {
        for (int i = 0; i < strings.count; ++i)
            if (strings.list[i] == s) return true;
        return false;
    }
    constexpr void strike(Str s) {
        release(s);
        strings.add(s);
    }
    constexpr void release(Str s) {
        Strings kept;
        for (int i = 0; i < strings.count; ++i)
            if (strings.list[i] != s) kept.add(strings.list[i]);
        strings = kept;
    }
    constexpr void apply(const Row& r) {
        for (int i = 0; i < r.what.count; ++i) {
            if (r.event == On) strike(r.what.list[i]);
            else if (r.event == Off) release(r.what.list[i]);
        }
    }
};

// Case y of a longer case x: the rows of x before tick y, then at y a note off
// for every string still sounding, in the order struck, then the end at y.
constexpr Figure cutAt(const Figure& x, int16_t y) {
    Figure out;
    Sounding sounding;
    for (const Row& r : x) {
        if (r.event == End || r.at >= y) break;
        out.push(r);
        sounding.apply(r);
    }
    if (sounding.strings.count > 0) out.push({y, Off, sounding.strings, 0});
    out.push({y, End, {}, 0});
    return out;
}

// Inserts the rows of cell (no End), moved to start, into out after every row
// at or before their tick: a stable merge, so at one tick the rows already in
// out come first. out holds no End row yet.
constexpr void place(Figure& out, const Figure& cell, int16_t start) {
    for (const Row& r : cell) {
        if (r.event == End) continue;
        Row moved = r;
        moved.at = static_cast<int16_t>(r.at + start);
        Figure merged;
        bool placed = false;
        for (const Row& o : out) {
            if (!placed && o.at > moved.at) {
                merged.push(moved);
                placed = true;
            }
            merged.push(o);
        }
        if (!placed) merged.push(moved);
        out = merged;
    }
}

// A cell (rows relative to its start, without End) played at each start tick,
// ending at length. At one tick an earlier cell's rows come before a later
// cell's.
template <std::size_t N>
constexpr Figure repeatCell(const Figure& cell, const std::array<int16_t, N>& starts, int16_t length) {
    Figure out;
    for (int16_t t : starts) place(out, cell, t);
    out.push({length, End, {}, 0});
    return out;
}

// What a table must promise: rows in tick order, one End at the given length,
// nothing after it, and every note struck released by the end.
constexpr bool wellFormed(const Figure& f, int16_t length) {
    if (f.size() == 0 || f.length() != length) return false;
    Sounding sounding;
    int16_t last = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const Row& r = f[i];
        if (r.at < last || r.at > length) return false;
        if ((r.event == End) != (i + 1 == f.size())) return false;
        last = r.at;
        sounding.apply(r);
    }
    return sounding.strings.count == 0;
}

// The chord lengths the styles have figures for.
constexpr std::array<int16_t, 5> kCases = {60, 120, 240, 360, 480};

// A style: the kind it plays on and its figure per case (nullptr: silent).
struct Style {
    instrument kind;
    std::array<const Figure*, kCases.size()> cases;
};

// Status byte of a note on the role's channel (0x90 for kinds without one).
uint8_t noteStatus(instrument kind);

// Plays figure f on role's voiced strings: note events through tapeEventRec,
// time through tapeTickUp, ending exactly at f's End. While the hooks are the
// writer's own, the same bytes go straight into its block (see noteRun).
void playFigure(trevantRole& role, const Figure& f);
// As playFigure, for rows made on the spot: played row by row, where
// playFigure keeps the bytes of each figure it has played.
void playRows(trevantRole& role, const Row* begin, const Row* end);

// The frame every styled pattern shares: voice the chord, then play the
// figure for steps, or stay silent for steps ticks when the role is not of
// the style's kind or steps is not one of its cases. Returns 0 or -1.
int16_t playStyle(trevantRole& role, char* chrdName, int steps, const Style& style);

// The common ending of every pattern: 0, or -1 after clrDoc on failure.
int16_t commonEnding();

} // namespace fig
