// chart_source.h -- the chord text the window's conversions read: a chart
// file, read by name, or a tune of a file of another format (iReal, ChordPro,
// ABC, MusicXML), imported again for every conversion (the file is read as it
// is then, as a chart is) and read from an unnamed file in memory, as the
// command line reads an imported tune.
#pragma once

#include <string>
#include <vector>

#include "conversion/warning_list.h"
#include "import/chart_writer.h"
#include "import/tune.h"

// The tunes of the file at path, read as its format says; false, with why
// in the command line's words ("FILE:LINE:COL: cannot import the ABC file:
// ..."), when it cannot be read or imported.
bool readTunes(const std::string& path, std::vector<trvimport::tune>& tunes, std::string& why);

// A tune's entry in the list to choose from: its number from 1 and its title.
std::string tuneEntry(size_t index, const std::string& title);

class importedChart {
public:
    importedChart() = default;
    ~importedChart();
    importedChart(const importedChart&) = delete;
    importedChart& operator=(const importedChart&) = delete;

    // Tune index (from 0) of the file at path, imported and its chart held in
    // memory; false, with why, when the file cannot be imported, or holds no
    // such tune any more, or no room was made.
    bool load(const std::string& path, size_t index, std::string& why);
    size_t index() const { return index_; }
    size_t tunes() const { return tunes_; }
    // The chart's descriptor at its start, for conversionExtras::textFd.
    int rewound() const;

    const std::string& title() const { return title_; }
    const std::string& text() const { return chart_.text; }
    // The import's own warnings, placed in the file imported.
    const std::vector<trvimport::warning>& warnings() const { return warnings_; }
    // A warning of the chart's line stands for the place in the file imported
    // that line came from.
    chartPlace placeInSource(chartPlace at) const;

private:
    void        drop();
    size_t      index_ = 0, tunes_ = 0;
    std::string                     title_;
    trvimport::chartText            chart_;
    std::vector<trvimport::warning> warnings_;
    int                             fd_ = -1;
};
