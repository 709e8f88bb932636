// smf_notes.h -- the notes and metres of a Standard MIDI File, for drawing.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sound {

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

// A tempo taking effect: from tick on, quarter notes of usPerQuarter each.
struct tempoChange {
    int64_t  tick;
    uint32_t usPerQuarter;
};

struct roll {
    int                      division = 120; // ticks per quarter note
    std::vector<rollNote>    notes;          // in the order they end
    std::vector<metre>       metres;         // in tick order; at least one, at tick 0
    std::vector<tempoChange> tempos;         // in tick order; at least one, at tick 0
    std::vector<std::pair<int, int>> programs; // channel (1 to 16) and program of every program change
    int64_t                  endTick = 0;    // the latest end of any track
};

// Seconds from the start of the file to tick.
double secondsAt(const roll& r, int64_t tick);

// The bar (1 for the first) that tick falls in.
int64_t barAt(const roll& r, int64_t tick);

// The programs a synthesizer may choose presets of for the channels that
// play notes.
std::set<int> programsSounding(const roll& r);

// The latest end of any note; 0 without notes.
int64_t lastNoteEnd(const roll& r);

// Reads the file at path. False, with why set, when it is not a file of
// tick-based tracks that this reader can follow.
bool readRoll(const std::string& path, roll& out, std::string& why);

} // namespace sound
