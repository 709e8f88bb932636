// smf_conv.cpp -- the Standard MIDI File writer.
//
// Nothing of a track is kept in memory: the events of the open track gather
// in a 64 KiB block that goes to the file whenever it fills and when the
// track ends, in one write past the stream's buffer. Everything else
// (header, track heads, meta events, the set-up) goes to the stream, after
// whatever the block holds. Write and seek failures leave their mark in the
// stream's error flag or the conversion's write-failed flag, which the
// conversion checks before it keeps the file.

#include "smf/smf_conv.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "conversion/trv_conv.h"
#include "smf/note_run.h"
#include "smf/sm_init.h"

void (*tapeEventRec)(uint8_t* data) = nullptr;
void (*tapeTickUp)(int16_t step) = nullptr;

uint32_t stepSigma = 0;
int8_t keySig0 = 0;
int8_t keySig1 = 0;

namespace {

constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaKeySignature = 0x59;
constexpr uint8_t kMetaText = 0x01;

inline void put(FILE* f, uint8_t b) { putc_unlocked(b, f); }

// The open track's events on their way to the stream.
constexpr size_t kBlockBytes = 1 << 16;
constexpr size_t kMaxEventBytes = 5 + 3; // the longest delta and three event bytes
uint8_t block[kBlockBytes];
size_t blockUsed = 0;
bool trackOpen = false; // events go to the block only between a track's head and its end

// The block straight to the file, by the rule for handing a stream's file to
// another handle and back (POSIX 2.5.1): the stream flushed first, a seek
// after. Through fwrite every byte of the file would be copied once more
// into the stream's buffer. Writes always go at the file's end here: the
// length patch flushes the block before it seeks back. False when the
// stream has no file of its own.
bool writeBlockPast(FILE* f) {
    const int fd = fileno(f);
    if (fd < 0) return false;
    if (fflush(f) != 0) TrevantConv.setWriteFailed();
    for (size_t done = 0; done < blockUsed;) {
        const ssize_t n = write(fd, block + done, blockUsed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            TrevantConv.setWriteFailed();
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (fseeko(f, 0, SEEK_END) != 0) TrevantConv.setWriteFailed();
    return true;
}

// Out of line, like putEventDirect, to keep the event path lean.
[[gnu::noinline]] void flushBlock() {
    if (blockUsed == 0) return;
    FILE* f = TrevantConv.smfFilePtr;
    if (!writeBlockPast(f)) fwrite(block, 1, blockUsed, f); // a short write sets the stream's error flag
    blockUsed = 0;
}

// A new file or track: a walk broken off mid-track leaves events that belong
// to no file now.
void dropBlock() {
    blockUsed = 0;
    trackOpen = false;
}

// The count of event bytes a record carries: the low four bits of byte 2; no
// record carries more than three.
inline int eventBytes(const uint8_t* data) {
    const int count = data[2] % 16;
    return count > 3 ? 3 : count;
}

// An event outside an open track, straight to the stream; out of line, so
// the path of a track's events saves no registers.
[[gnu::noinline]] void putEventDirect(const uint8_t* data) {
    FILE* f = TrevantConv.smfFilePtr;
    TrevantConv.incMtrkLength(uc7print(stepSigma, f));
    const int count = eventBytes(data);
    for (int i = 0; i < count; ++i) put(f, data[3 + i]);
    TrevantConv.incMtrkLength(count);
    stepSigma = 0;
}

inline void putAll(FILE* f, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) put(f, b);
}

// Numerator of the time signature for a measure length.
uint8_t beatsOf(int measureTicks) {
    switch (measureTicks) {
    case 240: return 2;
    case 360: return 3;
    default: return 4;
    }
}

// An event's bytes after the delta the caller wrote, told to a listener too.
template <size_t N>
void putHeard(FILE* f, uint32_t delta, const uint8_t (&bytes)[N]) {
    for (uint8_t b : bytes) put(f, b);
    eventHeard(delta, bytes, N);
}

// FF 51 03 and the tempo bytes; 6 bytes.
void putTempo(FILE* f, uint32_t delta) {
    uint32_t us = tempoMicros(TrevantConv.getTempo());
    putHeard(f, delta, {0xFF, kMetaTempo, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}

// FF 58 04 nn 02 18 08: nn/4, 24 clocks a click, 8 thirty-seconds a quarter; 7 bytes.
void putTimeSignature(FILE* f, uint32_t delta) {
    putHeard(f, delta, {0xFF, kMetaTimeSignature, 0x04, beatsOf(fullMeasureTicks), 0x02, 0x18, 0x08});
}

void beginTrack() {
    dropBlock();
    FILE* f = TrevantConv.smfFilePtr;
    putAll(f, {'M', 'T', 'r', 'k'});
    ++TrevantConv.eventTrack;
    TrevantConv.eventTick = 0;
    TrevantConv.clrMtrkLength();
    long pos = ftell(f);
    if (pos < 0 || pos > INT32_MAX) TrevantConv.setWriteFailed(); // no 32-bit position to patch
    TrevantConv.setLengthPos(pos);
    putAll(f, {0, 0, 0, 0}); // length placeholder, patched by MTrkEOTSave
}

} // namespace

uint32_t tempoMicros(int tempo) {
    if (tempo < 4) tempo = 20;
    return static_cast<uint32_t>(60000000L / tempo);
}

int uc7print(unsigned long ulCopy, FILE* smfFilePtr) {
    uint8_t bytes[5];
    const uint8_t* end = putVarLength(bytes, static_cast<uint32_t>(ulCopy));
    for (const uint8_t* b = bytes; b != end; ++b) put(smfFilePtr, *b);
    return static_cast<int>(end - bytes);
}

void MThd5Save(FILE* smfFilePtr, int tracks) {
    dropBlock();
    TrevantConv.eventTrack = -1;
    putAll(smfFilePtr, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, uint8_t(tracks >> 8), uint8_t(tracks), 0, kTicksPerQuarter});
}

void MTrkSetUpSave(FILE* smfFilePtr) {
    flushBlock();
    put(smfFilePtr, 0);
    putTimeSignature(smfFilePtr, 0);
    put(smfFilePtr, 0);
    putTempo(smfFilePtr, 0);
    put(smfFilePtr, 0);
    putHeard(smfFilePtr, 0, {0xFF, kMetaKeySignature, 0x02, uint8_t(keySig0), uint8_t(keySig1)});
    TrevantConv.incMtrkLength(8 + 7 + 6);
    TrevantConv.incMtrkLength(SoundModuleSave(smfFilePtr));
}

void MTrkHeadCondSave() {
    beginTrack();
    MTrkSetUpSave(TrevantConv.smfFilePtr);
    tapeTickUp(fullMeasureTicks);
    trackOpen = true;
}

void MTrkHeadSave() {
    MTrkBeginSave();
    tapeTickUp(fullMeasureTicks);
}

void MTrkBeginSave() {
    beginTrack();
    trackOpen = true;
}

void MTrkEOTSave() {
    uint8_t endOfTrack[6] = {0x00, 0x41, 0x03, 0xFF, 0x2F, 0x00};
    tapeTickUp(0);
    tapeEventRec(endOfTrack);
    flushBlock();
    trackOpen = false;

    FILE* f = TrevantConv.smfFilePtr;
    uint32_t length = static_cast<uint32_t>(TrevantConv.getMtrkLength());
    // A failed seek would patch the wrong bytes: the conversion then
    // discards the file.
    if (TrevantConv.getLengthPos() < 0 || fseek(f, TrevantConv.getLengthPos(), SEEK_SET) != 0) {
        TrevantConv.setWriteFailed();
        return;
    }
    putAll(f, {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    if (fseek(f, 0, SEEK_END) != 0) TrevantConv.setWriteFailed();
}

void tapeEventRecSC(uint8_t* data) {
    if (!trackOpen) {
        putEventDirect(data);
        return;
    }
    if (blockUsed > kBlockBytes - kMaxEventBytes) flushBlock();
    uint8_t* p = block + blockUsed;
    size_t n = static_cast<size_t>(putVarLength(p, stepSigma) - p);
    const int count = eventBytes(data);
    if (count == 3) { // every note
        p[n] = data[3];
        p[n + 1] = data[4];
        p[n + 2] = data[5];
    } else {
        for (int i = 0; i < count; ++i) p[n + static_cast<size_t>(i)] = data[3 + i];
    }
    n += static_cast<size_t>(count);
    blockUsed += n;
    TrevantConv.incMtrkLength(n);
    stepSigma = 0;
}

noteRun reserveRun(size_t most) {
    if (!trackOpen || tapeEventRec != tapeEventRecSC || tapeTickUp != tapeTickUpSC || most > kBlockBytes)
        return {nullptr, 0};
    // Flushing early moves no byte: the block reaches the stream in order.
    if (blockUsed + most > kBlockBytes) flushBlock();
    return {block + blockUsed, stepSigma};
}

void commitRun(noteRun run) {
    const size_t n = static_cast<size_t>(run.p - (block + blockUsed));
    blockUsed += n;
    TrevantConv.incMtrkLength(n);
    stepSigma = run.sigma;
}

uint8_t* noteRun::putBridge(uint8_t* p) {
    p = putVarLength(p, kMaxDelta);
    p[0] = 0xFF;
    p[1] = kMetaText;
    p[2] = 0x00;
    return p + 3;
}

void tapeTickUpSC(int16_t step) {
    if (!noteRun::advance(stepSigma, step)) return;
    // The bridge a note run writes, here after what the block holds.
    uint8_t bridge[noteRun::kStepBytes];
    const size_t n = static_cast<size_t>(noteRun::putBridge(bridge) - bridge);
    flushBlock();
    FILE* f = TrevantConv.smfFilePtr;
    for (size_t i = 0; i < n; ++i) put(f, bridge[i]);
    TrevantConv.incMtrkLength(n);
    eventHeard(noteRun::kMaxDelta, bridge + n - 3, 3); // the empty text event after the delta
}

void eventHeard(uint32_t delta, const uint8_t* bytes, size_t size) {
    conversionListener* l = TrevantConv.eventListener;
    if (!l) return;
    TrevantConv.eventTick += delta;
    l->event({TrevantConv.eventTrack, TrevantConv.eventTick, bytes, size});
}

void tapeEventRecHeard(uint8_t* data) {
    eventHeard(stepSigma, data + 3, static_cast<size_t>(eventBytes(data)));
    tapeEventRecSC(data);
}

void metaTempoRec(int16_t) {
    flushBlock();
    FILE* f = TrevantConv.smfFilePtr;
    TrevantConv.incMtrkLength(uc7print(stepSigma, f));
    putTempo(f, stepSigma);
    TrevantConv.incMtrkLength(6);
    stepSigma = 0;
}

void metaTSigRec(int16_t val) {
    fullMeasureTicks = static_cast<int16_t>(val * kTicksPerQuarter);
    flushBlock();
    FILE* f = TrevantConv.smfFilePtr;
    TrevantConv.incMtrkLength(uc7print(stepSigma, f));
    putTimeSignature(f, stepSigma);
    TrevantConv.incMtrkLength(7);
    stepSigma = 0;
}
