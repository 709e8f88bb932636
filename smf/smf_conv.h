// smf_conv.h -- the Standard MIDI File writer. Every byte goes to the
// output TrevantConv.smfFilePtr as soon as it is known, an open track's
// events through a block of the writer's own that reaches the file by the
// track's end; each chunk's length is counted on the way and patched by
// seeking back once the chunk is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr int kTicksPerQuarter = 120;
constexpr int kTracks = 5;

// An event as the patterns hand it over: 0, 0x41, count n (1..3), then n
// MIDI bytes. A note off is a note on with velocity 0.
typedef uint8_t eventRecord[6];

// The two hooks through which all notes reach the file.
extern void (*tapeEventRec)(uint8_t* data);
extern void (*tapeTickUp)(int16_t step);

extern uint32_t stepSigma;      // ticks the current track advanced since its last event
extern int8_t keySig0, keySig1; // key signature of track 1: sharps (flats < 0), minor

void MThd5Save(FILE* smfFilePtr);     // the 14-byte header chunk
void MTrkHeadCondSave();              // begin track 1 with its tick-0 events and lead-in
void MTrkSetUpSave(FILE* smfFilePtr); // track 1's metre, tempo, key and set-up
void MTrkHeadSave();                  // begin an instrument track with its lead-in
void MTrkEOTSave();                   // end of track; patch the chunk's length
void tapeEventRecSC(uint8_t* data);   // write the pending delta and the event
void tapeTickUpSC(int16_t step);      // advance the pending delta
// tapeEventRecSC with the event told to the conversion's listener first: the
// hook while a listener hears every event. Being no writer's own hook, it
// keeps the figures off the note runs, which would write past it.
void tapeEventRecHeard(uint8_t* data);
// Tells the listener that hears events, if any, of one written delta ticks
// after the event before it; bytes follow the delta in the file.
void eventHeard(uint32_t delta, const uint8_t* bytes, size_t size);
void metaTempoRec(int16_t tempo);     // tempo event at the current time
void metaTSigRec(int16_t val);        // new measure of val beats; time signature
int uc7print(unsigned long ulCopy, FILE* smfFilePtr); // variable-length number

// The three tempo bytes (microseconds per quarter note) for a tempo; a
// tempo below 4 quarters a minute cannot be expressed and counts as 20.
uint32_t tempoMicros(int tempo);

// A run of note events written straight into the open track's block: the
// same bytes, and the same state after, as handing each event and each step
// to tapeEventRecSC and tapeTickUpSC, without a call per event. For a
// caller with many events at once (a figure): beginNoteRun, the events and
// steps, then endNoteRun before anything else is written. Passed by value,
// so that the compiler keeps it in registers.
struct noteRun {
    uint8_t* p;     // the next byte of the block; null: the run cannot be used
    uint32_t sigma; // ticks since the last event

    // The largest delta a four-byte variable-length number holds.
    static constexpr uint32_t kMaxDelta = 0x0FFFFFFF;
    // Bytes an event and a step may take at most.
    static constexpr size_t kEventBytes = 4 + 3;
    static constexpr size_t kStepBytes = 4 + 3;

    // Time cannot go back before the track's last event. A silence longer
    // than one delta can say (300 hours at tempo 120, the conductor track of
    // some 600,000 bars) is bridged by an empty text event, so no delta
    // needs a fifth byte: true when step calls for one, whose kMaxDelta
    // ticks are then already taken off sigma.
    static bool advance(uint32_t& sigma, int16_t step) {
        if (step < 0) {
            const uint32_t back = static_cast<uint32_t>(-static_cast<int32_t>(step));
            sigma = sigma > back ? sigma - back : 0;
            return false;
        }
        sigma += static_cast<uint32_t>(step);
        if (sigma <= kMaxDelta) return false;
        sigma -= kMaxDelta;
        return true;
    }

    void tickUp(int16_t step) {
        if (advance(sigma, step)) p = putBridge(p);
    }
    // An event at the tick of the one before it (sigma is 0): four bytes
    // the compiler stores at once.
    void noteNow(uint8_t status, uint8_t note, uint8_t velocity) {
        const uint8_t bytes[4] = {0, status, note, velocity};
        std::memcpy(p, bytes, sizeof bytes);
        p += sizeof bytes;
    }
    // The delta of the next event; deltas within a chord take one or two bytes.
    void delta() {
        if (sigma < 0x80) {
            *p++ = static_cast<uint8_t>(sigma);
        } else if (sigma < 0x4000) {
            p[0] = static_cast<uint8_t>(0x80 | (sigma >> 7));
            p[1] = static_cast<uint8_t>(sigma & 0x7F);
            p += 2;
        } else {
            p = putDelta(p, sigma);
        }
        sigma = 0;
    }
    void note(uint8_t status, uint8_t note, uint8_t velocity) {
        delta();
        p[0] = status;
        p[1] = note;
        p[2] = velocity;
        p += 3;
    }

    // The rare cases, out of line: a delta of three or four bytes, and the
    // empty text event that bridges an overlong silence. Both return the
    // byte after what they wrote.
    static uint8_t* putDelta(uint8_t* p, uint32_t delta);
    static uint8_t* putBridge(uint8_t* p);
};

// A run with room for bytes bytes (kEventBytes an event, kStepBytes a
// step); its p is null, and nothing is done, unless the hooks are the
// writer's own and a track is open: the events must then go through the
// hooks.
noteRun beginNoteRun(size_t bytes);
void endNoteRun(noteRun run);

// Makes a note-on record (velocity 0 for a note off).
inline void noteRecord(eventRecord rec, uint8_t status, uint8_t note, uint8_t velocity) {
    rec[0] = 0;
    rec[1] = 0x41;
    rec[2] = 3;
    rec[3] = status;
    rec[4] = note;
    rec[5] = velocity;
}
