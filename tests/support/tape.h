// tape.h -- records what a pattern hands to the two hooks, as events at
// ticks counted from the start of the recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tapetest {

struct Note {
    int tick;
    bool on; // velocity above 0
    uint8_t status;
    uint8_t note;
    uint8_t velocity;
    bool operator==(const Note&) const = default;
};

// While a Recorder lives, the hooks point at it.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const std::vector<Note>& notes() const;
    int now() const; // ticks advanced so far
    void clear();
    // "tick on|off note velocity" lines, for readable failures.
    std::string listing() const;
};

} // namespace tapetest
