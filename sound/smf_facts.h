// smf_facts.h -- what playing or rendering a Standard MIDI File must know
// of it before the sound starts, gathered in one pass of its events: read
// through the stream, or heard from the walk that makes them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "smf/note_pairs.h"
#include "sound/smf_notes.h"
#include "sound/smf_stream.h"

namespace sound {

// The timing, the programs to load presets for, and where the music ends.
// Its memory does not grow with the file's length.
struct fileFacts {
    roll     timing;                // division, tempos and metres; no notes
    uint16_t channelsWithNotes = 0; // bit c: channel c (0 to 15) plays notes
    int64_t  lastNoteEnd = 0;
    int      tracks = 0;
};

// The facts of events told track by track or in time order, each track's
// in its order.
class factsGatherer {
public:
    explicit factsGatherer(int division);
    void event(const smfEvent& e);
    // The facts once every event is told; endTick the latest end of a track.
    fileFacts finish(int64_t endTick);

private:
    fileFacts                     facts_;
    std::vector<notePairs>        notes_; // each track's
    std::set<std::pair<int, int>> programs_;
};

// False, with why, when path is no Standard MIDI File of tick-based tracks
// or a track is damaged.
bool readFacts(const std::string& path, fileFacts& facts, std::string& why);

// The programs a synthesizer may choose presets of for the channels that
// play notes: those given them, and program 0 where none is (and for the
// drum kit it falls back to).
std::set<int> programsOf(const fileFacts& facts);

} // namespace sound
