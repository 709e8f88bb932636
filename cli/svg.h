// svg.h -- a piano roll of the band (and the upright bass, when it plays):
// time across, pitch up, one colour per instrument, bar lines, and the chord
// names along the top, each with every part's shape of the chord when
// pointed at (x for a muted string).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/fingerings.h"
#include "notation/spill.h"
#include "notation/xml_text.h"
#include "conversion/listener.h"
#include "smf/note_pairs.h"

namespace cli {

using notation::spill;

// The fill colour of the part playing on MIDI channel, "#rrggbb"; grey for
// a channel no part plays on.
const char* instrumentColour(int channel);

using notation::xmlText;

// Listens to one walk, keeping its notes, metres and chords on disk; then
// writes the picture, a piece at a time, so memory stays flat at any length.
class pianoRollListener : public conversionListener {
public:
    bool wantsEvents() const override { return true; }
    void chord(const chordPlayed& c) override;
    void event(const eventWritten& e) override;
    // The picture, titled title, as SVG into out. False, with why(), when
    // the scratch files failed; out's error flag tells of its own failures.
    bool write(FILE* out, const std::string& title);
    const std::string& why() const { return why_; }

    struct note {
        int64_t start, end; // ticks
        uint8_t channel;    // 1 to 16
        uint8_t key;
    };
    // A time signature taking effect: from tick on, measures of ticks each.
    struct metre {
        int64_t tick;
        int32_t measure;
    };
    struct label {
        int64_t start;
        int32_t ticks;
        int8_t  kind;
        char    name[16]; // a name as it sounds: a transposed root may add a character
    };

private:
    void endTrack(int64_t now);
    void keep(const pairedNote& n);

    spill<note>  notes_;  // band notes in the order they end
    spill<metre> metres_; // in tick order
    spill<label> chords_; // every chord, as the first part plays it
    int          low_ = 127, high_ = 0;
    bool         bass_ = false;   // the upright bass played a part
    int64_t      endTick_ = 0;    // the latest end of any track
    int64_t      chordsEnd_ = -1; // the end of the last chord; -1 before any
    int          track_ = -1;
    notePairs    sounding_; // the notes of the track being written
    fingeringListener frets_; // every part's shape of each chord, shown over its name
    std::string  why_;
};

} // namespace cli
