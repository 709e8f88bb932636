// smf_stream.cpp -- each track read through a buffer of its own, the
// earliest pending event handed out first.

#include "sound/smf_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace sound {

namespace {

// Hands out the events of all tracks in time order while holding one buffer and one pending event
// a track. open finds the track chunks and has advance read the first event of each; next then
// copies out the earliest pending event and has advance read that track's following one. byte,
// number and bytes all draw on the cursor's buffer, which byte refills. open must have succeeded
// before next is called, and once damage is met next goes on returning false.
constexpr size_t kBuffer = 16384;

// Reads all n bytes or fails, going on after a short read. pread takes its own offset, so the
// tracks do not disturb one another's place in the file.
bool readAt(int fd, uint64_t at, uint8_t* to, size_t n) {
    while (n > 0) {
        const ssize_t got = pread(fd, to, n, off_t(at));
        if (got <= 0) return false;
        to += got, at += uint64_t(got), n -= size_t(got);
    }
    return true;
}

uint32_t bigEndian(const uint8_t* b, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}

} // namespace

smfStream::~smfStream() {
    if (fd_ >= 0) close(fd_);
}

bool smfStream::open(const std::string& path, std::string& why) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        why = "cannot open " + path;
        return false;
    }
    const off_t size = lseek(fd_, 0, SEEK_END);
    uint8_t head[14];
    // Something that cannot be sought, such as a pipe, gives a size of -1 and is turned away here
    // too.
    if (size < 14 || !readAt(fd_, 0, head, sizeof head) || bigEndian(head, 4) != 0x4D546864) {
        why = path + " is not a Standard MIDI File";
        return false;
    }
    division_ = int(bigEndian(head + 12, 2));
    if (division_ & 0x8000 || division_ == 0) {
        why = path + " counts time in frames, not ticks";
        return false;
    }
    uint64_t at = 8 + uint64_t(bigEndian(head + 4, 4));
    uint8_t chunk[8];
    while (at + 8 <= uint64_t(size) && readAt(fd_, at, chunk, sizeof chunk)) {
        // A chunk that claims more than the file holds is cut at the file's end. The sum is taken
        // in 64 bits, so it cannot wrap, and at grows by at least 8 each round.
        const uint64_t end = std::min<uint64_t>(uint64_t(size), at + 8 + bigEndian(chunk + 4, 4));
        if (bigEndian(chunk, 4) == 0x4D54726B) {
            cursor c;
            c.at = at + 8;
            c.end = end;
            tracks_.push_back(std::move(c));
        }
        at = end;
    }
    // next compares pending events, so every track needs its first one read before the first call.
    for (size_t t = 0; t < tracks_.size(); ++t)
        if (!advance(tracks_[t], int(t))) {
            why = path + " has a damaged track";
            return false;
        }
    return true;
}

bool smfStream::byte(cursor& c, uint8_t& v) {
    // c.at is the file offset just past the buffered bytes, so what is left of a track is c.end -
    // c.at plus the unread part of the buffer. bytes relies on that sum.
    if (c.from >= c.buffer.size()) {
        if (c.at >= c.end) return false;
        const size_t n = size_t(std::min<uint64_t>(kBuffer, c.end - c.at));
        c.buffer.resize(n);
        if (!readAt(fd_, c.at, c.buffer.data(), n)) return false;
        c.at += n;
        c.from = 0;
    }
    v = c.buffer[c.from++];
    return true;
}

bool smfStream::number(cursor& c, uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b;
        if (!byte(c, b)) return false;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

bool smfStream::bytes(cursor& c, uint32_t n, std::vector<uint8_t>& out) {
    out.clear();
    // More than the rest of the track is damage, not a reason to allocate.
    if (n > (c.end - c.at) + (c.buffer.size() - c.from)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!byte(c, out[i])) return false;
    return true;
}

// An end of the track's bytes without its end-of-track event ends it there,
// as players take it; bytes that are no event are damage.
bool smfStream::advance(cursor& c, int track) {
    smfEvent& e = c.pending;
    uint32_t delta;
    uint8_t b;
    if (!number(c, delta) || !byte(c, b)) {
        c.done = true;
        endTick_ = std::max(endTick_, c.tick);
        return true;
    }
    c.tick += delta;
    e.tick = c.tick;
    e.track = track;
    e.data.clear();
    // pending is reused from event to event: without this a message with one data byte would keep
    // the second byte of an earlier one.
    e.first = e.second = 0;
    if (b == 0xFF) {
        uint32_t len;
        e.status = 0xFF;
        if (!byte(c, e.first) || !number(c, len) || !bytes(c, len, e.data)) return false;
        return true;
    }
    if (b == 0xF0 || b == 0xF7) {
        uint32_t len;
        e.status = b;
        return number(c, len) && bytes(c, len, e.data);
    }
    if (b & 0x80) {
        c.status = b;
        if (!byte(c, e.first)) return false;
    } else {
        if (!c.status) return false; // running status without a status
        e.first = b;
    }
    e.status = c.status;
    const int kind = c.status & 0xF0;
    if (kind != 0xC0 && kind != 0xD0 && !byte(c, e.second)) return false;
    return true;
}

bool smfStream::next(smfEvent& e) {
    if (damaged_) return false;
    cursor* first = nullptr;
    // Ticks within a track never go back, so the smallest pending tick is the earliest event left.
    // The strict comparison leaves a tie with the lower track.
    for (cursor& c : tracks_)
        if (!c.done && (!first || c.pending.tick < first->pending.tick)) first = &c;
    if (!first) return false;
    e = first->pending;
    const bool ended = e.status == 0xFF && e.first == 0x2F;
    if (ended) {
        // Nothing is read past an end-of-track event, even if the chunk has bytes left.
        first->done = true;
        endTick_ = std::max(endTick_, first->tick);
    } else if (!advance(*first, e.track)) {
        damaged_ = true;
        return false;
    }
    return true;
}

} // namespace sound
