// svg.h -- a piano roll of the band: time across, pitch up, one colour per
// instrument, bar lines, and the chord names along the top.
#pragma once

#include <string>
#include <vector>

#include "cli/chord_walk.h"
#include "cli/smf_notes.h"

namespace cli {

// The fill colour of the instrument on MIDI channel (2 to 5), "#rrggbb".
const char* instrumentColour(int channel);

// The picture of r, labelled with the chords and title, as SVG text.
std::string pianoRollSvg(const roll& r, const std::vector<walkedChord>& chords, const std::string& title);

} // namespace cli
