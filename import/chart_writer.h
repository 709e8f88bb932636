// chart_writer.h -- a tune read from another format written as a chord
// chart: its bars in the order they are played, as repeat lines where the
// chart's repeats say the same, the metre, tempo, key and the styles its
// style name maps to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/tune.h"

namespace trvimport {

// The bars' indices in playing order, the marks read as a musician does:
// repeats (a :| with no |: goes back to the start or the last double bar),
// first and later endings, D.C. and D.S. taking no repeats and the last
// ending, to the coda and Fine after the jump only.
std::vector<size_t> playingOrder(const tune& t);

struct chartText {
    std::string        text;
    std::vector<place> lineSource; // for each line of text (from 0), where it came from in the source
};

// The chart of t. Adds to t's warnings what the chart cannot hold as
// written (a metre the band does not play, chords off the beat).
chartText writeChart(tune& t);

// The four styles (banjo, guitar, mandolin, fiddle) a source's style name
// maps to; empty when no row of the table matches it.
std::vector<std::string> stylesFor(const std::string& style);

} // namespace trvimport
