// chart_bars.cpp -- the tune's bars, heard from the walk, laid out in rows.
#include "ui/chart_bars.h"

#include <algorithm>

namespace {

// Stores chords and time signatures as a conversion is walked, then turns them into numbered bars
// and rows for the chart view. chord() and event() only collect; bars() reads both stores, so it
// is called once the walk is over. rowsOfBars() takes that list with the bar count and puts back
// the bars in which no chord starts.
constexpr uint8_t kMeta = 0xFF, kTimeSignature = 0x58;

} // namespace

void barListener::chord(const chordPlayed& c) {
    // The first chord heard fixes the part for the listener's whole life, so a new walk needs a
    // new listener.
    if (part_ < 0) part_ = c.part;
    if (c.part != part_) return;
    chords_.push_back({c.start, c.start + static_cast<uint32_t>(std::max(c.ticks, 0)), c.name, c.at.line});
}

void barListener::event(const eventWritten& e) {
    // Meta events are written as 0xFF, type, length, data.
    if (e.track != 0 || e.size < 5 || e.bytes[0] != kMeta || e.bytes[1] != kTimeSignature) return;
    const int ticksPerWhole = 4 * metres_.division;
    // The fifth byte is the note value as a power of two. With a division of 480 a whole note is
    // 1920 ticks, so 6/8 (6 and 3) gives 6 * (1920 >> 3) = 1440.
    const int measure = e.bytes[3] * (ticksPerWhole >> std::min<int>(e.bytes[4], 6));
    if (measure <= 0) return;
    // A second signature at one tick replaces the first.
    if (!metres_.metres.empty() && metres_.metres.back().tick == e.tick) metres_.metres.pop_back();
    metres_.metres.push_back({e.tick, measure});
}

std::vector<barChords> barListener::bars(int leadInBars, int64_t& count) const {
    std::vector<barChords> out;
    count = 0;
    std::string last;
    for (const heard& c : chords_) {
        const int64_t bar = sound::barAt(metres_, c.start) - 1 - leadInBars;
        if (bar < 0) continue;
        // The last tick sounded is end - 1: a chord that ends exactly on a bar line does not add
        // the bar after it.
        if (c.end > c.start) count = std::max(count, sound::barAt(metres_, c.end - 1) - leadInBars);
        if (!out.empty() && out.back().bar == bar) {
            // A beat held on ('.') is the chord told again: named once.
            if (!c.name.empty() && c.name != last) out.back().names += (out.back().names.empty() ? "" : " ") + c.name;
        } else {
            out.push_back({bar, c.line, c.name});
        }
        last = c.name;
    }
    // A chord of no length skips the count above, yet its bar must still be counted.
    if (!out.empty()) count = std::max(count, out.back().bar + 1);
    return out;
}

std::vector<TChartView::row> rowsOfBars(const std::vector<barChords>& bars, int64_t count, int perRow) {
    std::vector<TChartView::row> rows;
    int    line = 0;
    size_t next = 0;
    for (int64_t bar = 0; bar < count; ++bar) {
        std::string names;
        int         at = line;
        // next moves on only at a match, so bars must be in rising order with no bar twice.
        if (next < bars.size() && bars[next].bar == bar) {
            names = bars[next].names;
            at = bars[next].line;
            ++next;
        }
        if (rows.empty() || at != line || static_cast<int>(rows.back().bars.size()) >= perRow)
            rows.push_back({rows.empty() || at != line ? std::to_string(at) : "", {}});
        line = at;
        rows.back().bars.push_back(names);
    }
    return rows;
}
