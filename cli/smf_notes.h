// smf_notes.h -- the notes and metres of a Standard MIDI File, for drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct rollNote {
    int     track;   // 0 is the first track
    int     channel; // 1 to 16
    int     key;
    int     velocity;
    int64_t start, end; // ticks
};

// A time signature taking effect: from tick on, measures of ticks each.
struct metre {
    int64_t tick;
    int     measure;
};

struct roll {
    int                   division = 120; // ticks per quarter note
    std::vector<rollNote> notes;          // in the order they end
    std::vector<metre>    metres;         // in tick order; at least one, at tick 0
    int64_t               endTick = 0;    // the latest end of any track
};

// Reads the file at path. False, with why set, when it is not a file of
// tick-based tracks that this reader can follow.
bool readRoll(const std::string& path, roll& out, std::string& why);

} // namespace cli
