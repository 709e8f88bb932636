// chart_bars.h -- the tune's bars as the chart view shows them: the chord
// names that start in each bar, in rows as the chart's lines hold them,
// heard from one walk of the conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/listener.h"
#include "framework/controls.h"
#include "sound/smf_notes.h"

// A bar that chords start in.
struct barChords {
    int64_t     bar;   // from 0, the tune's first
    int         line;  // in the chart, of its first chord
    std::string names; // the chords' names, as the chart spells them
};

// Hears the bars of one pass: the time signatures the conductor writes, and
// the chords of the first part that plays, whose bars the player counts.
class barListener : public conversionListener {
public:
    bool wantsEvents() const override { return true; }
    void chord(const chordPlayed& c) override;
    void event(const eventWritten& e) override;

    // The bars after leadInBars bars of lead-in and count-in that chords
    // start in, in order; count: how many bars the tune has.
    std::vector<barChords> bars(int leadInBars, int64_t& count) const;

private:
    struct heard {
        uint32_t    start, end;
        std::string name;
        int         line;
    };
    int                part_ = -1;
    std::vector<heard> chords_;
    sound::roll        metres_; // its metres alone
};

// Rows for the view: a row a line of the chart, at most perRow bars each
// (a longer line goes on in unlabelled rows); a bar no chord starts in
// stays on its line, empty.
std::vector<TChartView::row> rowsOfBars(const std::vector<barChords>& bars, int64_t count, int perRow);
