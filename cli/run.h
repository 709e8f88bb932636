// run.h -- carrying out a parsed request: listings, conversions, and what
// is made of each converted file.
#pragma once

#include <iosfwd>

#include "cli/options.h"

namespace cli {

// Runs req; text and a MIDI file sent to "-" go to out, messages to err.
// Returns the exit status: 0, or 1 when a conversion or rendering failed.
int runRequest(const request& req, std::ostream& out, std::ostream& err, bool progressBar);

// Whether the file at path is of a format that is imported (iReal, ChordPro,
// ABC, MusicXML), by its name or its bytes, not a chord chart.
bool importable(const std::string& path);

// The chord text's path with its extension replaced by ext (".mid").
std::string besideInput(const std::string& text, const std::string& ext);

} // namespace cli
