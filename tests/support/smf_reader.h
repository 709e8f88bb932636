// smf_reader.h -- a small Standard MIDI File reader of the tests' own, apart
// from the writer's code, so a test checks the file against the format and
// not against the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smftest {

struct Event {
    uint32_t tick = 0;          // absolute tick in its track
    std::vector<uint8_t> bytes; // status (or FF type / F0) and data, delta excluded
};

struct Track {
    uint32_t declaredLength = 0;
    std::vector<Event> events;
    bool endOfTrack = false;
    uint32_t endTick = 0; // tick of the end-of-track event
};

struct File {
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    std::vector<Track> tracks;
};

// Parses bytes; on any breach of the format returns false with the reason.
// Strict: lengths must match contents, no running status, every delta at most
// four bytes, every data byte below 128.
bool parse(const std::vector<uint8_t>& bytes, File& out, std::string& error);

std::vector<uint8_t> readFile(const std::string& path);

// Appends v as a variable-length number, written apart from the writer's own
// so that tests rebuilding a file check it rather than repeat it.
void appendVarLength(std::vector<uint8_t>& out, uint32_t v);

// Note events of a track as "tick:on|off:channel:note:velocity" lines, for
// readable diffs.
std::string listing(const Track& t);

// Every note switched on is switched off later in the same track on the same
// channel. Returns an empty string, or what is left sounding.
std::string unreleasedNotes(const Track& t);

// Every note-off ends a note that sounds, and (with restrikes) no key is
// struck again on its channel while it sounds (a second note-on at one tick
// included); without, each note-off ends one of the key's note-ons. Returns an empty string, or the first fault and its tick.
std::string noteFaults(const Track& t, bool restrikes = true);

} // namespace smftest
