// track_writer.h -- the Standard MIDI File writer. Every byte goes to the
// writer's stream as soon as it is known, an open track's events through a
// block of the writer's own that reaches the file by the track's end; each
// chunk's length is counted on the way and patched by seeking back once the
// chunk is complete. The writer knows nothing of charts: every function is
// told what it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <sys/types.h>

#include "smf/metre.h"
#include "smf/note_run.h"

constexpr int kTracks = 5;

// An event as the patterns hand it over: a tag, 0x41, count n (1..3), then n
// MIDI bytes. A note off is a note on with velocity 0. The tag is for a
// filter in front of the writer, which writes none of it: the string that
// plays the note, one up (0: none said).
typedef uint8_t eventRecord[6];

constexpr uint8_t kTagString = 0x0F;

// Makes a note-on record (velocity 0 for a note off).
inline void noteRecord(eventRecord rec, uint8_t status, uint8_t note, uint8_t velocity, uint8_t tag = 0) {
    rec[0] = tag;
    rec[1] = 0x41;
    rec[2] = 3;
    rec[3] = status;
    rec[4] = note;
    rec[5] = velocity;
}

// Makes a control-change record: status 0xB0 and the channel, the
// controller, its value.
inline void controlRecord(eventRecord rec, uint8_t status, uint8_t controller, uint8_t value) {
    noteRecord(rec, status, controller, value);
}

class trackWriter;
struct NormalSetUpData;

// Where the patterns' events go: the track writer, or a filter in front of
// it that changes them on their way (swing, humanising, a test's recorder).
class eventSink {
public:
    // The event now, after the time the steps since the last one made.
    virtual void event(const uint8_t* data) = 0;
    // Time moves on by step ticks (back, for a negative step, never before
    // the track's last event).
    virtual void tickUp(int16_t step) = 0;
    // The writer whose block a note run may fill directly, bypassing event
    // and tickUp; null when every event must come through them (a filter, a
    // writer whose events are heard, no track open).
    trackWriter* runTarget() const { return direct; }

protected:
    eventSink() = default;
    ~eventSink() = default;
    eventSink(const eventSink&) = default;
    trackWriter* direct = nullptr;
};

// Told of every event the writer writes: its track (0 the first), its tick
// from the track's start, the status byte and its data, or a meta or
// system-exclusive event as written.
class writtenEventsWatcher {
public:
    virtual void written(int track, uint32_t tick, const uint8_t* bytes, size_t size) = 0;

protected:
    ~writtenEventsWatcher() = default;
};

// One file's writer, one track open at a time.
class trackWriter final : public eventSink {
public:
    // Writes into out, which stays the caller's; watcher (may be null) hears
    // every event, which keeps the note runs away.
    explicit trackWriter(FILE* out, writtenEventsWatcher* watcher = nullptr);
    trackWriter(const trackWriter&) = delete;
    trackWriter& operator=(const trackWriter&) = delete;

    void header(int tracks);            // the 14-byte header chunk
    void beginTrack();                  // a track at tick 0
    // The conductor's head, a track at tick 0 that starts with the metre
    // (m), tempo (beats of m a minute), key signature (sharps, flats below 0;
    // minor) and the sound module's set-up.
    void conductorHead(metre m, int tempo, int8_t sharps, int8_t minor, const NormalSetUpData& setUp);
    // Ends the open track: the end-of-track event goes through through (this
    // writer, or a filter in front of it), then the chunk's length is patched.
    void endTrack(eventSink& through);

    void event(const uint8_t* data) override;
    void tickUp(int16_t step) override;
    // A tempo event after the pending delta: beatsPerMinute beats of beatTicks.
    void tempo(int beatsPerMinute, int beatTicks = kTicksPerQuarter);
    void timeSignature(metre m);       // a time signature event after the pending delta

    // A run with room for bytes bytes (kEventBytes an event, kStepBytes a
    // step), at most kBlockBytes, to be committed before anything else is
    // written. Only for the writer runTarget names.
    noteRun reserveRun(size_t bytes) {
        // Flushing early moves no byte: the block reaches the stream in order.
        if (used + bytes > kBlockBytes) flushBlock();
        return {block + used, sigma};
    }
    // What the run wrote becomes part of the track, and its sigma the pending delta.
    void commitRun(noteRun run) {
        const size_t n = static_cast<size_t>(run.p - (block + used));
        used += n;
        length += n;
        sigma = run.sigma;
    }

    // A write or a seek failed, or a chunk grew past what a length field holds:
    // the file must not be kept.
    bool failed() const { return failed_; }
    // The track (0 the first) that grew past kMostChunkBytes, or -1. Its
    // bytes from then on are dropped, so the file stops growing.
    int trackPastLimit() const { return pastLimit; }
    static constexpr uint64_t kMostChunkBytes = UINT32_MAX;
    uint32_t pendingDelta() const { return sigma; }
    void setPendingDelta(uint32_t ticks) { sigma = ticks; }

    static constexpr size_t kBlockBytes = 1 << 16;

private:
    void put(uint8_t b) { putc_unlocked(b, out); }
    void putBytes(const uint8_t* bytes, size_t n);
    void flushBlock();
    bool writeBlockPast();
    void putEventDirect(const uint8_t* data);
    void putBridge();
    void heard(uint32_t delta, const uint8_t* bytes, size_t size);
    template <size_t N>
    void putHeard(uint32_t delta, const uint8_t (&bytes)[N]);
    void putTempo(uint32_t delta, int beatsPerMinute, int beatTicks);
    void putTimeSignature(uint32_t delta, metre m);
    // The set-up's events, each after a zero delta; returns the bytes written.
    uint32_t putSetUp(const NormalSetUpData& setUp);
    void putSetUpEvent(const uint8_t* bytes, size_t n);

    FILE* out;
    writtenEventsWatcher* watcher;
    size_t used = 0;      // bytes of the block in use
    uint32_t sigma = 0;   // ticks the open track advanced since its last event
    uint64_t length = 0;  // bytes of the open chunk
    off_t lengthPos = -1; // where its length field is
    bool trackOpen = false; // events go to the block only between a track's head and its end
    bool failed_ = false;
    int pastLimit = -1;
    int track = -1;       // for the watcher: the open track and the tick of its last event
    uint32_t tick = 0;
    uint8_t block[kBlockBytes];
};

// value as a variable-length number to f; returns the bytes written.
int uc7print(unsigned long value, FILE* f);

// The three tempo bytes (microseconds per quarter note) for a tempo in beats
// of beatTicks a minute; a tempo below 4 cannot be expressed and counts as 20.
uint32_t tempoMicros(int tempo, int beatTicks = kTicksPerQuarter);
