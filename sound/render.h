// render.h -- a converted file played through FluidSynth into a sound file,
// on several synthesizers at once.
#pragma once

#include <cstdint>
#include <string>

#include "sound/sound_file.h"
#include "conversion/file_replace.h"

namespace sound {

// Where Debian's fluid-soundfont-gm puts its General MIDI SoundFont.
std::string standardSoundFont();

// The SoundFont to render with: option if given, else env, else the
// standard one. Empty, with why set, when the one chosen is not a readable
// file.
std::string findSoundFont(const std::string& option, const std::string& env, std::string& why);

// The synthesizers a rendering deals its notes among, whatever the machine:
// each sums a little differently, so the number is fixed for the sound to
// be the same everywhere. Eight keep four cores and more busy, while the
// reverb and chorus each adds stay a small part of the work on two.
constexpr int kSynthesizers = 8;
constexpr int kMaxSynthesizers = 255;

struct renderJob {
    std::string midi;                 // the file to play
    std::string out;                  // where the sound goes; "-" is toStream
    streamSink  toStream;             // takes the whole file when out is "-"
    soundFormat format = soundFormat::wav;
    std::string soundfont;
    uint16_t    channels = 0xFFFF;    // bit c - 1 set: MIDI channel c sounds
    int         synthesizers = kSynthesizers; // the notes are dealt among this many
    int         threads = 0;          // threads running them; 0: one a core (at most one a synthesizer)
    bool        progress = false;     // draw a progress bar on stderr
    bool        force = false;        // replace a write-protected file
    bool        wholeSoundFont = false; // load every preset, not only those played (to compare)
    std::string library = "libfluidsynth.so.3"; // opened on the first rendering
};

// Renders job.midi at 44.1 kHz in 16-bit stereo (or the compressed format's
// own), ending once the last note's release has died away. The file appears
// whole or not at all. False with why on failure.
bool renderSound(const renderJob& job, std::string& why);

// Minutes and seconds, as 4:05.
std::string clockText(double seconds);

// When the sound ends: the last note's release dies below -80 dBFS, or
// two seconds after the note ends at the latest.
constexpr float kQuietLevel = 1e-4f;
constexpr double kMaxTailSeconds = 2.0;
constexpr double kFadeSeconds = 0.005;

} // namespace sound
