// smf_conv.h -- the Standard MIDI File writer. Every byte goes to the
// output TrevantConv.smfFilePtr as soon as it is known, an open track's
// events through a block of the writer's own that reaches the file by the
// track's end; each chunk's length is counted on the way and patched by
// seeking back once the chunk is complete.
#pragma once

#include <cstdint>
#include <cstdio>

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

void MThd5Save(FILE* smfFilePtr, int tracks = kTracks); // the 14-byte header chunk
void MTrkHeadCondSave();              // begin track 1 with its tick-0 events and lead-in
void MTrkSetUpSave(FILE* smfFilePtr); // track 1's metre, tempo, key and set-up
void MTrkHeadSave();                  // begin an instrument track with its lead-in
void MTrkBeginSave();                 // begin a track at tick 0, without a lead-in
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
int uc7print(unsigned long ulCopy, FILE* smfFilePtr); // variable-length number (putVarLength)

// The three tempo bytes (microseconds per quarter note) for a tempo; a
// tempo below 4 quarters a minute cannot be expressed and counts as 20.
uint32_t tempoMicros(int tempo);

// Makes a note-on record (velocity 0 for a note off).
inline void noteRecord(eventRecord rec, uint8_t status, uint8_t note, uint8_t velocity) {
    rec[0] = 0;
    rec[1] = 0x41;
    rec[2] = 3;
    rec[3] = status;
    rec[4] = note;
    rec[5] = velocity;
}
