// play.h -- a converted file played through the sound card, for the command
// line and the window alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "conversion/file_replace.h"

#include "sound/smf_notes.h"

namespace sound {

// Where FluidSynth's file driver puts what it plays (it stands in for a
// sound card when sound is captured): an output like the others, written
// beside the file and put in place when playing stops.
struct playFile {
    std::string path = "fluidsynth.wav";
    bool        force = false; // replace a write-protected file
};

// One synthesizer with the SoundFont loaded, and the file it plays. Loading
// is the slow part, so a window does it once, when it starts; playing then
// opens the audio driver and starts the player on the file. Not for use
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

    // Plays midi through driver (empty: FluidSynth's default for the
    // machine), from the start; again and again if loop. Stops what played.
    bool play(const std::string& midi, const std::string& driver, bool loop, std::string& why,
              const playFile& file = {});

    // Still sounding: the music, or its last notes ringing (two seconds at most).
    bool playing();

    // Silences every note at once and closes the driver; the file driver's
    // file, finished, is put in place. False, with why, when it could not be.
    bool stop(std::string* why = nullptr);

    struct position {
        int64_t bar = 0, bars = 0;
        double  seconds = 0, total = 0;
    };
    position where() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// "bar 12 of 128  0:23 / 4:34", the line shown while playing.
std::string positionText(const playSession::position& p);

} // namespace sound
