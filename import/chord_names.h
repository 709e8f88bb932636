// chord_names.h -- a chord symbol as lead sheets and other formats spell it
// ("Cmi7", "F#ø7", "Bb^7", "C7(b9)", "D/F#") turned into a name the chart
// reads: its root as written and the nearest type of the chart's table.
#pragma once

#include <string>
#include <string_view>

namespace trvimport {

struct chartChord {
    bool        ok = false; // false: not a chord symbol at all
    std::string name;       // root and table type: "Cm7", "F#m7-5"
    std::string bass;       // the note after a slash, which the chart cannot play
    std::string note;       // set when the symbol is played as something else: "'C7#11' played as C7"
};

// symbol is read whole: a root A to G (a lower-case letter is taken as its
// capital and noted), # or b (or their signs), the type in any common
// spelling, and an optional /BASS.
chartChord chordFromSymbol(std::string_view symbol);

// The table type nearest to a chord of these parts: third 'm' minor, 'M'
// major, 's' suspended (4th), '2' suspended 2nd, 'd' diminished, 'h' half
// diminished, 'a' augmented, '5' no third; seventh 0 none, 6, 7
// (minor seventh), 'M' (major seventh); the highest extension 0, 9, 11, 13.
std::string nearestType(char third, int seventh, int extension);

} // namespace trvimport
