// track_writer.cpp -- the Standard MIDI File writer.
//
// Nothing of a track is kept in memory: the events of the open track gather
// in a 64 KiB block that goes to the file whenever it fills and when the
// track ends, in one write past the stream's buffer. Everything else
// (header, track heads, meta events, the set-up) goes to the stream, after
// whatever the block holds. Write and seek failures leave their mark in the
// stream's error flag or the writer's failed flag, which the caller checks
// before it keeps the file.

#include "smf/track_writer.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "smf/note_run.h"
#include "smf/module_setup.h"

namespace {

constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaKeySignature = 0x59;
constexpr uint8_t kMetaText = 0x01;

constexpr size_t kMaxEventBytes = 5 + 3; // the longest delta and three event bytes

// The count of event bytes a record carries: the low four bits of byte 2; no
// record carries more than three.
inline int eventBytes(const uint8_t* data) {
    const int count = data[2] % 16;
    return count > 3 ? 3 : count;
}

} // namespace

trackWriter::trackWriter(FILE* f, writtenEventsWatcher* w) : out(f), watcher(w) {}

void trackWriter::putBytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) put(bytes[i]);
}

// The block straight to the file, by the rule for handing a stream's file to
// another handle and back (POSIX 2.5.1): the stream flushed first, a seek
// after. Through fwrite every byte of the file would be copied once more
// into the stream's buffer. Writes always go at the file's end here: the
// length patch flushes the block before it seeks back. False when the
// stream has no file of its own.
bool trackWriter::writeBlockPast() {
    const int fd = fileno(out);
    if (fd < 0) return false;
    if (fflush(out) != 0) failed_ = true;
    for (size_t done = 0; done < used;) {
        const ssize_t n = write(fd, block + done, used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (fseeko(out, 0, SEEK_END) != 0) failed_ = true;
    return true;
}

// Out of line, like putEventDirect, to keep the event path lean. A chunk
// past what its length field holds is refused here, where every 64 KiB of a
// track passes, before the file grows by more than a block past it.
[[gnu::noinline]] void trackWriter::flushBlock() {
    if (used == 0) return;
    if (length > kMostChunkBytes) {
        if (pastLimit < 0) pastLimit = track;
        failed_ = true;
        used = 0;
        return;
    }
    if (!writeBlockPast()) fwrite(block, 1, used, out); // a short write sets the stream's error flag
    used = 0;
}

void trackWriter::heard(uint32_t delta, const uint8_t* bytes, size_t size) {
    if (!watcher) return;
    tick += delta;
    watcher->written(track, tick, bytes, size);
}

// An event outside an open track, straight to the stream; out of line, so
// the path of a track's events saves no registers.
[[gnu::noinline]] void trackWriter::putEventDirect(const uint8_t* data) {
    length += static_cast<uint64_t>(uc7print(sigma, out));
    const int count = eventBytes(data);
    for (int i = 0; i < count; ++i) put(data[3 + i]);
    length += static_cast<uint64_t>(count);
    sigma = 0;
}

// An event's bytes after the delta the caller wrote, told to the watcher too.
template <size_t N>
void trackWriter::putHeard(uint32_t delta, const uint8_t (&bytes)[N]) {
    for (uint8_t b : bytes) put(b);
    heard(delta, bytes, N);
}

// FF 51 03 and the tempo bytes; 6 bytes.
void trackWriter::putTempo(uint32_t delta, int beatsPerMinute, int beatTicks) {
    const uint32_t us = tempoMicros(beatsPerMinute, beatTicks);
    putHeard(delta, {0xFF, kMetaTempo, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}

// FF 58 04 nn dd cc 08: nn/2^dd, cc clocks a click (one a beat), 8
// thirty-seconds a quarter; 7 bytes.
void trackWriter::putTimeSignature(uint32_t delta, metre m) {
    putHeard(delta, {0xFF, kMetaTimeSignature, 0x04, m.count, m.unitPower(), m.clocksPerClick(), 0x08});
}

uint32_t tempoMicros(int tempo, int beatTicks) {
    if (tempo < 4) tempo = 20;
    if (beatTicks <= 0) beatTicks = kTicksPerQuarter;
    // A beat of beatTicks lasts 60 s / tempo; a quarter, its share of that.
    return static_cast<uint32_t>(60000000LL * kTicksPerQuarter / (int64_t(tempo) * beatTicks));
}

int uc7print(unsigned long value, FILE* f) {
    uint8_t bytes[5];
    const uint8_t* end = putVarLength(bytes, static_cast<uint32_t>(value));
    for (const uint8_t* b = bytes; b != end; ++b) putc_unlocked(*b, f);
    return static_cast<int>(end - bytes);
}

void trackWriter::header(int tracks) {
    // A walk broken off mid-track leaves events that belong to no file now.
    used = 0;
    trackOpen = false;
    direct = nullptr;
    track = -1;
    const uint8_t bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, uint8_t(tracks >> 8), uint8_t(tracks), 0,
                             kTicksPerQuarter};
    putBytes(bytes, sizeof bytes);
}

void trackWriter::beginTrack() {
    used = 0;
    const uint8_t head[] = {'M', 'T', 'r', 'k'};
    putBytes(head, sizeof head);
    ++track;
    tick = 0;
    length = 0;
    lengthPos = ftello(out);
    if (lengthPos < 0) failed_ = true; // no position to patch
    const uint8_t placeholder[] = {0, 0, 0, 0}; // patched by endTrack
    putBytes(placeholder, sizeof placeholder);
    trackOpen = true;
    direct = watcher ? nullptr : this;
}

void trackWriter::conductorHead(metre m, int tempoValue, int8_t sharps, int8_t minor, const NormalSetUpData& setUp) {
    beginTrack();
    put(0);
    putTimeSignature(0, m);
    put(0);
    putTempo(0, tempoValue, m.beatTicks());
    put(0);
    putHeard(0, {0xFF, kMetaKeySignature, 0x02, uint8_t(sharps), uint8_t(minor)});
    length += 8 + 7 + 6;
    length += putSetUp(setUp);
}

void trackWriter::endTrack(eventSink& through) {
    const uint8_t endOfTrack[6] = {0x00, 0x41, 0x03, 0xFF, 0x2F, 0x00};
    through.tickUp(0);
    through.event(endOfTrack);
    flushBlock();
    trackOpen = false;
    direct = nullptr;
    // A failed seek would patch the wrong bytes: the file is then discarded.
    if (length > kMostChunkBytes) {
        if (pastLimit < 0) pastLimit = track;
        failed_ = true;
        return;
    }
    if (lengthPos < 0 || fseeko(out, lengthPos, SEEK_SET) != 0) {
        failed_ = true;
        return;
    }
    const uint8_t bytes[] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    putBytes(bytes, sizeof bytes);
    if (fseeko(out, 0, SEEK_END) != 0) failed_ = true;
}

void trackWriter::event(const uint8_t* data) {
    if (watcher) [[unlikely]]
        heard(sigma, data + 3, static_cast<size_t>(eventBytes(data)));
    if (!trackOpen) {
        putEventDirect(data);
        return;
    }
    if (used > kBlockBytes - kMaxEventBytes) flushBlock();
    uint8_t* p = block + used;
    size_t n = static_cast<size_t>(putVarLength(p, sigma) - p);
    const int count = eventBytes(data);
    if (count == 3) { // every note
        p[n] = data[3];
        p[n + 1] = data[4];
        p[n + 2] = data[5];
    } else {
        for (int i = 0; i < count; ++i) p[n + static_cast<size_t>(i)] = data[3 + i];
    }
    n += static_cast<size_t>(count);
    used += n;
    length += n;
    sigma = 0;
}

uint8_t* noteRun::putBridge(uint8_t* p) {
    p = putVarLength(p, kMaxDelta);
    p[0] = 0xFF;
    p[1] = kMetaText;
    p[2] = 0x00;
    return p + 3;
}

void trackWriter::tickUp(int16_t step) {
    if (noteRun::advance(sigma, step)) putBridge();
}

// The bridge a note run writes, here after what the block holds.
[[gnu::noinline]] void trackWriter::putBridge() {
    uint8_t bridge[noteRun::kStepBytes];
    const size_t n = static_cast<size_t>(noteRun::putBridge(bridge) - bridge);
    flushBlock();
    putBytes(bridge, n);
    length += n;
    heard(noteRun::kMaxDelta, bridge + n - 3, 3); // the empty text event after the delta
}

void trackWriter::tempo(int beatsPerMinute, int beatTicks) {
    flushBlock();
    length += static_cast<uint64_t>(uc7print(sigma, out));
    putTempo(sigma, beatsPerMinute, beatTicks);
    length += 6;
    sigma = 0;
}

void trackWriter::timeSignature(metre m) {
    flushBlock();
    length += static_cast<uint64_t>(uc7print(sigma, out));
    putTimeSignature(sigma, m);
    length += 7;
    sigma = 0;
}
