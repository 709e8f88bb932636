// note_pairs.h -- the notes of a track told from its note-ons and note-offs,
// and the bars of its time signatures, as a player hears them: the one
// reading of both for everything that reads a file or its events back.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

struct pairedNote {
    int64_t start, end;  // ticks
    int     channel;     // 0 to 15
    int     key;
    int     velocity;
    bool    atTrackEnd;  // still sounding when its track ended, and ended there
};

// A note-off, or a note-on of the same key on the same channel, ends the
// note sounding; what still sounds when the track ends ends there, in the
// order of channel and key.
class notePairs {
public:
    notePairs() { reset(); }
    // Forgets what sounds: a new track begins.
    void reset() {
        for (auto& channel : start_) channel.fill(-1);
    }
    // A channel message at tick; calls done(pairedNote) for the note it ends.
    template <typename Done>
    void event(int64_t tick, uint8_t status, uint8_t key, uint8_t velocity, Done&& done) {
        const int kind = status & 0xF0;
        if (kind != 0x80 && kind != 0x90) return;
        const int channel = status & 0x0F;
        key &= 0x7F;
        int64_t& started = start_[size_t(channel)][key];
        if (started >= 0) done(pairedNote{started, tick, channel, key, velocity_[size_t(channel)][key], false});
        started = -1;
        if (kind == 0x90 && velocity > 0) started = tick, velocity_[size_t(channel)][key] = velocity;
    }
    template <typename Done>
    void endTrack(int64_t tick, Done&& done) {
        for (int channel = 0; channel < 16; ++channel)
            for (int key = 0; key < 128; ++key) {
                int64_t& started = start_[size_t(channel)][size_t(key)];
                if (started >= 0) done(pairedNote{started, tick, channel, key, velocity_[size_t(channel)][size_t(key)], true});
                started = -1;
            }
    }

private:
    std::array<std::array<int64_t, 128>, 16> start_;    // the tick each key sounds from; -1: silent
    std::array<std::array<int, 128>, 16>     velocity_{};
};

// The ticks of a bar in the time signature numerator / 2^denominatorPower,
// at division ticks a quarter note; 0 when it makes no bar.
inline int measureTicks(int numerator, int denominatorPower, int division) {
    return numerator * division * 4 / (1 << std::min(denominatorPower, 6));
}
