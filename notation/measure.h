// measure.h -- a part's bar laid out as notation: its notes in voices, and
// each length as the note values that write it. The MusicXML score and the
// LilyPond part lay bars out alike.
#pragma once

#include <cstdint>
#include <vector>

#include "notation/part_walk.h"

namespace notation {

constexpr int kStaffVoices = 4; // voices a staff has

// A note, or its share of this bar, with the voice it sounds in (from 1).
struct heldNote {
    partNote note;
    uint32_t from = 0, to = 0; // in the bar
    bool     tiedIn = false;   // goes on from the bar before
    int      voice = 0;
};

// Puts the notes carried from the bar before and those starting in b into
// voices: a chord joins the voice of one starting and ending with it, a tied
// note keeps its voice, otherwise the first voice free; with all four busy,
// the voice ending soonest is cut short where the note starts. notes gets
// them by start; carried, those going on into the next bar. Returns the
// voices used (at least 1).
int layVoices(const partBar& b, std::vector<heldNote>& carried, std::vector<heldNote>& notes);

// One written piece of a note or rest.
struct piece {
    int         at = 0, ticks = 0; // in the bar
    const char* type = nullptr;    // MusicXML's name of the value; nullptr: none fits (an odd length)
    int         dots = 0;
    bool        triplet = false, tupletStart = false, tupletStop = false;
};

// The notes of a voice that start and end together, [first, last) of it,
// from and to in the bar.
struct voiceChord {
    size_t first = 0, last = 0;
    int    from = 0, to = 0;
};

// A voice's notes, by start, a chord at a time.
std::vector<voiceChord> chordsOf(const std::vector<const heldNote*>& voice);

// Which beats of a voice's notes put on the triplet grid.
std::vector<bool> tripletBeats(const std::vector<const heldNote*>& voice, int barTicks);

// The pieces a length starting at `at` is written as: in a beat of triplets,
// values of three in the time of two within the beat; elsewhere the longest
// value that fits, up to the next beat of triplets.
std::vector<piece> piecesOf(int at, int ticks, const std::vector<bool>& tripletBeat);

} // namespace notation
