// lead_sheet.h -- charts written as lead sheets are: slash basses, double
// bars, repeat signs and endings, '%', N.C. and the fake books' spellings of
// chord names. Such a chart is rewritten once into the chart's own notation
// (repeat lines, rests, names of the chord table), and every pass then reads
// the rewritten text; each of its lines remembers where it stood in the chart.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/chord_text.h"
#include "conversion/listener.h"
#include "conversion/settings_line.h"

struct placedWarning {
    chartPlace  at;
    std::string text;
};

struct leadSheetText {
    std::string               text;    // in the chart's own notation
    std::vector<lineOrigin>   origins; // one a line of text
    std::vector<placedWarning> warnings; // names played as another, lower-case roots
};


// The notation the chart's head lines (those before the first line that
// starts with '|') ask for, or -1 when none does.
int headNotation(std::string_view chart);

// The chart read as a lead sheet, in the chart's own notation.
leadSheetText readLeadSheet(std::string_view chart);

// Without the lead-sheet setting: the first place the chart writes a mark
// that a lead sheet means otherwise ("G/F#" without blanks, "||", "|:",
// ":|", "[1", "%", "N.C."), with one warning naming the first few and the
// setting; empty text when there is none. Reads the chart from where the
// stream stands to its end, a line at a time.
placedWarning leadSheetMarks(FILE* chart);
