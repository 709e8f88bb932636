// render.h -- playing a converted file through FluidSynth into a WAV file.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Where Debian's fluid-soundfont-gm puts its General MIDI SoundFont.
std::string standardSoundFont();

// The SoundFont to render with: option if given, else env, else the
// standard one. Empty, with why set, when the one chosen is not a readable
// file.
std::string findSoundFont(const std::string& option, const std::string& env, std::string& why);

struct renderJob {
    std::string midi;                 // the file to play
    std::string wav;                  // where the WAV goes
    std::string soundfont;
    uint16_t    channels = 0xFFFF;    // bit c - 1 set: MIDI channel c sounds
    bool        progress = false;     // draw a progress bar on stderr
    bool        force = false;        // replace a write-protected WAV file
    std::string library = "libfluidsynth.so.3"; // opened on the first rendering
};

// Renders job.midi at 44.1 kHz, 16-bit stereo, plus the ringing after the
// last note. The WAV appears whole or not at all. False with why on failure.
bool renderWav(const renderJob& job, std::string& why);

} // namespace cli
