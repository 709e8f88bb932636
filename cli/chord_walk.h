// chord_walk.h -- the chords of a chord text in order, each with its place in
// time and the frets every instrument holds for it, read the way the
// conversion reads them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "conversion/trv_def.h"

namespace cli {

// What one instrument does with one chord.
struct voicing {
    bool             plays = false; // false: the part rests (style, rest or brush chord)
    std::vector<int> frets;         // per string from the first (highest) course, frets from the nut
};

struct walkedChord {
    std::string            name;
    int                    code = 1;  // the scanner's 1 chord, 2 brushed chord, 3 rest
    int                    start = 0; // tick in the MIDI file, lead-in measure included
    int                    ticks = 0;
    std::array<voicing, 4> parts;     // banjo, guitar, mandolin, fiddle
};

// Walks the chord text at path with the settings of scr. False when it
// cannot be read. Uses the conversion's global state, as a conversion does.
bool walkChords(const std::string& path, const trvScript& scr, std::vector<walkedChord>& chords);

// The chords that last as tablature lines, one a chord:
// "G   banjo 5-3-4-5-4  guitar 3-0-0-0-2-3  mandolin 3-2-5-7  fiddle 3-2-5-7".
std::string fingeringText(const std::vector<walkedChord>& chords);

} // namespace cli
