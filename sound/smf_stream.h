// smf_stream.h -- a Standard MIDI File's events read as they come, every
// track at once in time order, in a few kilobytes a track: the file is
// never held whole, so a reader's memory does not grow with its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

struct smfEvent {
    int64_t              tick = 0;
    int                  track = 0;
    uint8_t              status = 0; // a channel message's status byte, 0xFF a meta event, 0xF0/0xF7 a system exclusive
    uint8_t              first = 0, second = 0; // a channel message's data bytes; a meta event's type in first
    std::vector<uint8_t> data;       // a meta event's or a system exclusive's bytes

    int  kind() const { return status & 0xF0; }
    int  channel() const { return status & 0x0F; } // 0 to 15
    bool noteOn() const { return kind() == 0x90 && second > 0; }
    bool noteOff() const { return kind() == 0x80 || (kind() == 0x90 && second == 0); }
};

class smfStream {
    struct cursor {
        uint64_t             at = 0, end = 0; // the file's bytes still to read
        std::vector<uint8_t> buffer;
        size_t               from = 0;        // the next byte in buffer
        uint8_t              status = 0;      // for running status
        int64_t              tick = 0;
        bool                 done = false;
        smfEvent             pending;         // read, not yet handed out
    };

public:
    smfStream() = default;
    ~smfStream();
    smfStream(const smfStream&) = delete;
    smfStream& operator=(const smfStream&) = delete;

    // Opens path and finds its tracks. False, with why, when it is no
    // Standard MIDI File of tick-based tracks.
    bool open(const std::string& path, std::string& why);
    int division() const { return division_; }
    // The next event of all tracks: the earliest, of the first track at a
    // tie. False at the end of every track, or at damage (then damaged()).
    bool next(smfEvent& e);
    bool damaged() const { return damaged_; }
    // The latest end of any track read so far.
    int64_t endTick() const { return endTick_; }

private:
    bool byte(cursor& c, uint8_t& v);
    bool number(cursor& c, uint32_t& v);
    bool bytes(cursor& c, uint32_t n, std::vector<uint8_t>& out);
    bool advance(cursor& c, int track); // reads c's next event into pending, or marks it done

    int                 fd_ = -1;
    int                 division_ = 120;
    std::vector<cursor> tracks_;
    int64_t             endTick_ = 0;
    bool                damaged_ = false;
};

} // namespace sound
