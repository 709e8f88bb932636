// tape.h -- records what a pattern writes, as events at ticks counted from
// the start of the recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fretboard/instrument_part.h"
#include "smf/track_writer.h"

namespace tapetest {

struct Note {
    int tick;
    bool on; // velocity above 0
    uint8_t status;
    uint8_t note;
    uint8_t velocity;
    bool operator==(const Note&) const = default;
};

// While a Recorder lives, the role writes into it.
class Recorder final : public eventSink {
public:
    explicit Recorder(trevantRole& role);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void event(const uint8_t* rec) override;
    void tickUp(int16_t step) override;

    const std::vector<Note>& notes() const { return recorded; }
    int now() const { return ticks; } // ticks advanced so far
    void clear();
    // "tick on|off note velocity" lines, for readable failures.
    std::string listing() const;

private:
    trevantRole& role;
    eventSink* before;
    std::vector<Note> recorded;
    int ticks = 0;
};

} // namespace tapetest
