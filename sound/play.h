// play.h -- a converted file played through the sound card, for the command
// line and the window alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "conversion/file_replace.h"
#include "sound/smf_facts.h"
#include "sound/smf_notes.h"
#include "sound/smf_stream.h"

namespace sound {

// How a converted file is laid out in bars: the lead-in (and count-in)
// bars, then the tune's bars once for every pass, back to back, the last
// ending the file.
struct passLayout {
    int64_t leadInBars = 0;
    int64_t passes = 0;   // 0: not known; bars are told as the file counts them
    int64_t firstBar = 0; // the chart's number of the tune's first bar when it is part of the chart; 0: the whole
};

// Where FluidSynth's file driver puts what it plays (it stands in for a
// sound card when sound is captured): an output like the others, written
// beside the file and put in place when playing stops.
struct playFile {
    std::string path = "fluidsynth.wav";
    bool        force = false; // replace a write-protected file
};

// The events a session plays: every track's in time order, the first
// track's first at a tie, each track's in its order, as smfStream reads a
// file; from the first again after restart. next is false at the end.
class eventSource {
public:
    virtual ~eventSource() = default;
    virtual bool next(smfEvent& e) = 0;
    virtual void restart() = 0;
};

// One synthesizer with the SoundFont loaded, and the music it plays. Loading
// is the slow part, so a window does it once, when it starts; playing then
// opens the audio driver and feeds the synthesizer the events as the sound
// goes, taken from their source as it plays (a file read, or the walk that
// makes them): memory does not grow with the music's length. Not for use
// from more than one thread at a time.
class playSession {
public:
    playSession();
    ~playSession();
    playSession(const playSession&) = delete;
    playSession& operator=(const playSession&) = delete;

    // Only the presets of programs, if any are given (a view of the
    // SoundFont, quicker to load); else all of them.
    bool load(const std::string& soundfont, std::string& why, const std::set<int>& programs = {},
              const std::string& library = "libfluidsynth.so.3");
    bool loaded() const;

    // Plays the events, whose facts are known (a walk's, as it makes them),
    // through driver (empty: FluidSynth's default for the machine), from
    // the start; again and again if loop: with the layout
    // known, the tune's passes round and round after one lead-in, the next
    // round starting on the beat after the last bar. Stops what played.
    bool play(std::unique_ptr<eventSource> events, const fileFacts& facts, const std::string& driver, bool loop,
              std::string& why, const passLayout& layout = {}, const playFile& file = {});

    // Still sounding: the music, or its last notes ringing (two seconds at most).
    bool playing();

    // Silences every note at once and closes the driver; the file driver's
    // file, finished, is put in place. False, with why, when it could not be.
    bool stop(std::string* why = nullptr);

    // Plays on from the start of the tune's bar (from 1) in the pass
    // playing, or of the file's bar when the layout is not known, within a
    // block of sound; the notes sounding are released. False when nothing
    // plays or there is no such bar.
    bool seekBar(int64_t bar);

    // Plays the tune's bars first to last (from 1, of the pass playing)
    // again and again: on the beat after last the music goes on at the start
    // of first with no gap, the notes still sounding released. first 0: no
    // section, the file plays as play was asked. False, changing nothing,
    // when the layout is not known or there are no such bars.
    bool loopBars(int64_t first, int64_t last);

    // Where the music is: the tune's bar and pass once the layout is known,
    // the tempo there, and the time.
    struct position {
        int64_t bar = 0, bars = 0;
        bool    countIn = false; // in the lead-in or the count-in before the tune
        int64_t pass = 0;        // of the tune, from 1; 0: the layout is not known
        int64_t passes = 0;
        int     bpm = 0;
        bool    looping = false;
        double  seconds = 0, total = 0;
        int64_t firstBar = 0;    // as passLayout's
    };
    position where() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// The line shown while playing: "bar 12 of 128  0:23 / 4:34" as the file
// counts bars; with the layout known "count-in  0:01 / 0:18", then
// "bar 3 of 8  0:07 / 0:18" (", pass 2" when there are several, and the
// tempo), and looping "bar 3 of 8, pass 2, 120 bpm  0:23". Of a part of
// the chart, its bars as the chart counts them: "bar 6 of 5-8".
std::string positionText(const playSession::position& p);

} // namespace sound
