// figure.h -- picking figures as data, the builders every pattern module
// makes its figures with, and the one player that turns them into note
// events.
//
// A figure is a timeline: rows of (tick from the chord's start, event, the
// strings it names, velocity), in the order they are written. A row naming
// several strings is that many events at one tick, in the order named. The
// last row, End, is the chord's end. A style is one figure per chord length
// (60, 120, 240, 360, 480 ticks); shorter cases are derived from longer ones
// by code (cutAt), repeated cells by repeatCell, cells and strokes placed by
// placed and strokes, never typed out twice.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fretboard/instrument_part.h"
#include "smf/note_run.h"
#include "smf/track_writer.h"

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

// A dotted quarter: the beat of compound time.
constexpr int16_t kDottedQuarterTicks = kTicksPerQuarter * 3 / 2;

// Enough for the longest figure (a tremolo of a 12/8 bar, 24 cells).
constexpr std::size_t kMaxRows = 160;

class Figure {
public:
    constexpr Figure() = default;
    constexpr Figure(std::initializer_list<Row> rows) {
        for (const Row& r : rows) push(r);
    }
    constexpr void push(const Row& r) { rows_[size_++] = r; }
    constexpr std::size_t size() const { return size_; }
    constexpr const Row& operator[](std::size_t i) const { return rows_[i]; }
    constexpr const Row* begin() const { return rows_.data(); }
    constexpr const Row* end() const { return rows_.data() + size_; }
    // The chord length: the tick of the End row (-1 without one).
    constexpr int16_t length() const {
        return size_ > 0 && rows_[size_ - 1].event == End ? rows_[size_ - 1].at : int16_t(-1);
    }

private:
    std::array<Row, kMaxRows> rows_{};
    std::size_t size_ = 0;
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
        bool inserted = false;
        for (const Row& o : out) {
            if (!inserted && o.at > moved.at) {
                merged.push(moved);
                inserted = true;
            }
            merged.push(o);
        }
        if (!inserted) merged.push(moved);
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

// A string is struck again only after its note off.
constexpr bool restrikesReleased(const Figure& f) {
    Sounding sounding;
    for (const Row& r : f)
        for (int i = 0; i < r.what.count; ++i) {
            if (r.event == On && sounding.has(r.what.list[i])) return false;
            sounding.apply({r.at, r.event, {r.what.list[i]}, r.velocity});
        }
    return true;
}

// ---------------------------------------------------------------- builders

// N start ticks spacing apart from 0: the cells of a repeated figure, the
// strings of an even stroke.
template <std::size_t N>
constexpr std::array<int16_t, N> everyTicks(int16_t spacing) {
    std::array<int16_t, N> starts{};
    for (std::size_t i = 0; i < N; ++i) starts[i] = static_cast<int16_t>(i * spacing);
    return starts;
}

// Different cells, each at its start tick of a chord, ending at length. At
// one tick an earlier cell's rows come first, so where one cell ends and the
// next begins its note offs precede the next strikes.
struct Placed {
    const Figure* cell;
    int16_t at;
};

constexpr Figure placed(std::initializer_list<Placed> cells, int16_t length) {
    Figure out;
    for (const Placed& p : cells) place(out, *p.cell, p.at);
    out.push({length, End, {}, 0});
    return out;
}

// A stroke across strings: the i-th string named is struck at at + offsets[i]
// with velocities[i]; all are released together at off, the first string
// first, or in the order struck.
enum Release : uint8_t { FirstStringFirst, AsStruck };

struct Stroke {
    int16_t at;
    Strings strings;
    std::array<int16_t, kVoices> offsets;
    std::array<uint8_t, kVoices> velocities;
    int16_t off;
    Release release = FirstStringFirst;
};

// Offsets ticks apart, and one velocity for every string.
constexpr std::array<int16_t, kVoices> spaced(int16_t ticks) { return everyTicks<kVoices>(ticks); }
constexpr std::array<uint8_t, kVoices> all(uint8_t velocity) {
    std::array<uint8_t, kVoices> velocities{};
    velocities.fill(velocity);
    return velocities;
}

// Places the stroke into out, as place does a cell.
constexpr void addStroke(Figure& out, const Stroke& s) {
    Figure cell;
    for (int i = 0; i < s.strings.count; ++i) cell.push({s.offsets[i], On, {s.strings.list[i]}, s.velocities[i]});
    Strings released = s.strings;
    if (s.release == FirstStringFirst) std::sort(released.list.begin(), released.list.begin() + released.count);
    cell.push({static_cast<int16_t>(s.off - s.at), Off, released, 0});
    place(out, cell, s.at);
}

// Strokes one after another, ending at length.
constexpr Figure strokes(std::initializer_list<Stroke> list, int16_t length) {
    Figure out;
    for (const Stroke& s : list) addStroke(out, s);
    out.push({length, End, {}, 0});
    return out;
}

// ---------------------------------------------------------------- compound time

// The five cases of a figure of compound time: an eighth, one, two, three
// and four dotted quarters.
struct CompoundCases {
    Figure c60, c180, c360, c540, c720;
};

// Cells of a dotted quarter (rows relative to its start, without End), one
// on each beat of the chord in turn, the first again after the last; an
// eighth-note chord is the first cell's first eighth.
constexpr CompoundCases cycled(std::initializer_list<const Figure*> cycle) {
    Figure bar;
    for (int16_t beat = 0; beat < 4; ++beat)
        place(bar, *cycle.begin()[static_cast<std::size_t>(beat) % cycle.size()],
              static_cast<int16_t>(beat * kDottedQuarterTicks));
    bar.push({static_cast<int16_t>(4 * kDottedQuarterTicks), End, {}, 0});
    return {cutAt(bar, 60), cutAt(bar, kDottedQuarterTicks), cutAt(bar, 2 * kDottedQuarterTicks),
            cutAt(bar, 3 * kDottedQuarterTicks), bar};
}

// ---------------------------------------------------------------- the player and the styles

// The rows' events and steps, to any sink: the writer, a run straight into
// the writer's block, or a layout. One loop for all, so they cannot differ.
template <typename Sink>
constexpr void playTo(Sink& sink, const Row* begin, const Row* end, const std::array<uint8_t, kVoices>& notes,
                      uint8_t status) {
    int now = 0;
    for (const Row* r = begin; r != end; ++r) {
        if (r->at != now) {
            sink.tickUp(static_cast<int16_t>(r->at - now));
            now = r->at;
        }
        sink.row(status, r->event == On ? r->velocity : 0, notes, r->what);
    }
}

// A figure as the bytes it writes: every event after the first delta, with
// the status and the note of each to fill in for each chord (the channel
// is the band's, known only when the conversion runs).
struct LaidOut {
    static constexpr std::size_t kMaxEvents = 192;
    static constexpr std::size_t kMaxBytes = 5 * kMaxEvents; // as many events of a two-byte delta

    struct noteSlot {
        uint16_t at;   // in bytes, of the event's status; its note follows
        uint8_t voice; // whose note goes there
    };

    bool usable = false; // false: the rows are played (a step back, or more than fits)
    uint32_t span = 0;   // ticks from the start to the end
    uint32_t lead = 0;   // ticks before the first event
    uint32_t tail = 0;   // ticks after the last event
    uint16_t size = 0;   // bytes used
    uint16_t noteCount = 0;
    std::array<uint8_t, kMaxBytes> bytes{};
    std::array<noteSlot, kMaxEvents> notes{};
};

namespace detail {

// The sink that lays a figure out: notes are voice numbers here.
struct layOutSink {
    LaidOut& out;
    uint32_t pending = 0;
    bool any = false;

    constexpr void tickUp(int16_t step) {
        if (step < 0) out.usable = false;
        else pending += static_cast<uint32_t>(step);
    }
    constexpr void row(uint8_t status, uint8_t velocity, const std::array<uint8_t, kVoices>& voices,
                       const Strings& what) {
        for (int i = 0; i < what.count; ++i) {
            uint8_t delta[5] = {};
            const std::size_t deltaBytes = any ? static_cast<std::size_t>(putVarLength(delta, pending) - delta) : 0;
            if (out.noteCount == LaidOut::kMaxEvents || out.size + deltaBytes + 3 > LaidOut::kMaxBytes) {
                out.usable = false;
                return;
            }
            for (std::size_t b = 0; b < deltaBytes; ++b) out.bytes[out.size++] = delta[b];
            if (!any) {
                out.lead = pending;
                any = true;
            }
            out.span += pending;
            pending = 0;
            out.notes[out.noteCount++] = {out.size, voices[what.list[i]]};
            out.bytes[out.size] = status;
            out.bytes[out.size + 1] = voices[what.list[i]];
            out.bytes[out.size + 2] = velocity;
            out.size = static_cast<uint16_t>(out.size + 3);
        }
    }
};

} // namespace detail

// Figure f as the bytes it writes, the status left at 0x90.
constexpr LaidOut layOut(const Figure& f) {
    LaidOut out;
    out.usable = true;
    detail::layOutSink sink{out};
    std::array<uint8_t, kVoices> voices{};
    for (int v = 0; v < kVoices; ++v) voices[v] = static_cast<uint8_t>(v);
    playTo(sink, f.begin(), f.end(), voices, 0x90);
    if (sink.any) out.tail = sink.pending;
    else out.lead = sink.pending;
    out.span += sink.pending;
    return out;
}

// The chord lengths the styles have figures for.
constexpr std::array<int16_t, 5> kCases = {60, 120, 240, 360, 480};
// In compound time (6/8, 9/8, 12/8): an eighth, and one to four dotted
// quarters.
constexpr std::array<int16_t, 5> kCompoundCases = {60, 180, 360, 540, 720};

// Status byte of a note on the kind's channel (0x90 for kinds without one).
uint8_t noteStatus(instrument kind);

// A style: the kind it plays on and its figure per case (nullptr: silent).
// The cases are kCases, or kCompoundCases for a style of compound time.
struct Style {
    instrument kind;
    std::array<const Figure*, kCases.size()> cases;
    std::array<int16_t, kCases.size()> lengths = kCases;

    // The case of a chord of steps ticks, or -1.
    constexpr int caseOf(int steps) const {
        for (std::size_t i = 0; i < lengths.size(); ++i)
            if (lengths[i] == steps) return static_cast<int>(i);
        return -1;
    }
};

namespace detail {

// Case of a packed style: its laid-out figure's measures, and where its
// rows, bytes and note slots are, in bytes from the case itself (no rows:
// silent), so that the case alone is all the player needs.
struct packedCase {
    uint16_t rows = 0;
    uint16_t rowsAt = 0, bytesAt = 0, notesAt = 0;
    bool usable = false;
    uint32_t span = 0, lead = 0, tail = 0;
    uint16_t size = 0, noteCount = 0;

    // What an offset (rowsAt, bytesAt, notesAt) points to.
    template <typename T>
    const T* in(uint16_t offset) const {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + offset);
    }
};

struct packedHead {
    instrument kind;
    std::array<int16_t, kCases.size()> lengths;
    std::array<packedCase, kCases.size()> cases;
};

// A style's figures and their bytes, each array as long as what it holds:
// no pointer, so it stays in the file's read-only pages, untouched by the
// loader's relocations, and no padding, so a conversion brings in little
// more than the bytes it plays.
template <std::size_t Rows, std::size_t Bytes, std::size_t Notes>
struct packedStyle {
    packedHead head;
    std::array<Row, Rows> rows{};
    std::array<uint8_t, Bytes> bytes{};
    std::array<LaidOut::noteSlot, Notes> notes{};
};

struct packedSizes {
    std::size_t rows = 0, bytes = 0, notes = 0;
};

constexpr packedSizes sizesOf(const std::array<const Figure*, kCases.size()>& cases) {
    packedSizes n;
    for (const Figure* f : cases)
        if (f) {
            const LaidOut l = layOut(*f);
            n.rows += f->size();
            n.bytes += l.size;
            n.notes += l.noteCount;
        }
    return n;
}

template <std::size_t Rows, std::size_t Bytes, std::size_t Notes>
constexpr packedStyle<Rows, Bytes, Notes> pack(instrument kind, const std::array<const Figure*, kCases.size()>& cases,
                                               const std::array<int16_t, kCases.size()>& lengths) {
    using packed = packedStyle<Rows, Bytes, Notes>;
    static_assert(sizeof(packed) <= UINT16_MAX, "a packed style's offsets fit 16 bits");
    packed out{{kind, lengths, {}}};
    packedSizes at;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Figure* f = cases[i];
        if (!f) continue;
        const LaidOut l = layOut(*f);
        const std::size_t here = offsetof(packed, head) + offsetof(packedHead, cases) + i * sizeof(packedCase);
        out.head.cases[i] = {static_cast<uint16_t>(f->size()),
                             static_cast<uint16_t>(offsetof(packed, rows) + at.rows * sizeof(Row) - here),
                             static_cast<uint16_t>(offsetof(packed, bytes) + at.bytes - here),
                             static_cast<uint16_t>(offsetof(packed, notes) + at.notes * sizeof(LaidOut::noteSlot) - here),
                             l.usable,
                             l.span,
                             l.lead,
                             l.tail,
                             l.size,
                             l.noteCount};
        for (const Row& r : *f) out.rows[at.rows++] = r;
        for (std::size_t b = 0; b < l.size; ++b) out.bytes[at.bytes++] = l.bytes[b];
        for (std::size_t n = 0; n < l.noteCount; ++n) out.notes[at.notes++] = l.notes[n];
    }
    return out;
}

template <const Style& S>
inline constexpr auto kPacked =
    pack<sizesOf(S.cases).rows, sizesOf(S.cases).bytes, sizesOf(S.cases).notes>(S.kind, S.cases, S.lengths);

} // namespace detail

// A style as it is played: its kind, its cases' lengths, and per case its
// rows and laid-out bytes.
class StyleInUse {
public:
    template <std::size_t Rows, std::size_t Bytes, std::size_t Notes>
    constexpr StyleInUse(const detail::packedStyle<Rows, Bytes, Notes>& p) : head_(&p.head) {}

    instrument kind() const { return head_->kind; }
    // The case of a chord of steps ticks, or -1.
    int caseOf(int steps) const {
        for (std::size_t i = 0; i < head_->lengths.size(); ++i)
            if (head_->lengths[i] == steps) return static_cast<int>(i);
        return -1;
    }
    bool silent(int c) const { return head_->cases[c].rows == 0; }
    const detail::packedCase& at(int c) const { return head_->cases[c]; }

private:
    const detail::packedHead* head_;
};

// Style S packed at compile time, to play.
template <const Style& S>
StyleInUse laidOut() {
    return detail::kPacked<S>;
}

// A style of compound time: its figures for kCompoundCases.
constexpr Style compoundStyle(instrument k, const std::array<const Figure*, kCases.size()>& c) {
    return {k, c, kCompoundCases};
}
constexpr Style compoundStyle(instrument k, const CompoundCases& f) {
    return compoundStyle(k, {&f.c60, &f.c180, &f.c360, &f.c540, &f.c720});
}

// What a style must promise: every case in its slot (a well-formed figure
// of that length, or none) and laid out whole, and no string struck again
// while it sounds.
constexpr bool wellFormed(const Style& style) {
    for (std::size_t i = 0; i < style.lengths.size(); ++i) {
        const Figure* f = style.cases[i];
        if (f && !(wellFormed(*f, style.lengths[i]) && layOut(*f).usable && restrikesReleased(*f)))
            return false;
    }
    return true;
}

// Every note of a figure starts on an eighth of compound time: a multiple
// of 60 ticks, or a stroke's string a few ticks after it.
constexpr bool onEighths(const Figure& f, int16_t spread = 16) {
    for (const Row& r : f)
        if (r.event == On && r.at % 60 > spread) return false;
    return true;
}
constexpr bool onEighths(const Style& style) {
    for (const Figure* f : style.cases)
        if (f && !onEighths(*f)) return false;
    return true;
}

// Plays case c of a style on role's voiced strings into role.out, ending
// exactly at the figure's End. When role.out lets note runs through
// (runTarget), the bytes laid out at compile time go straight into the
// writer's block (see noteRun).
void playCase(trevantRole& role, StyleInUse style, int c);
// As playCase, row by row: for rows made on the spot.
void playRows(trevantRole& role, const Row* begin, const Row* end);

// The frame every styled pattern shares: voice the chord, then play the
// figure for steps, or stay silent for steps ticks when the role is not of
// the style's kind or steps is not one of its cases. Returns 0.
int16_t playStyle(trevantRole& role, char* chrdName, int steps, StyleInUse style);
// As playStyle, with the figures of compound time when the bar is in 6/8,
// 9/8 or 12/8.
int16_t playStyle(trevantRole& role, char* chrdName, int steps, StyleInUse simple, StyleInUse compound);
// Whether the role's bar is in compound time.
bool inCompoundTime(const trevantRole& role);

} // namespace fig
