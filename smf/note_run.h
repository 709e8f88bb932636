// note_run.h -- the open track's block as the patterns reach it: reserve room
// for many events at once, write them through a noteRun, commit. Also the
// variable-length numbers and the rule for advancing time, which every path
// of the writer shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The rare widths out of line: a delta of three bytes or more.
[[gnu::noinline]] constexpr uint8_t* putLongVarLength(uint8_t* p, uint32_t value) {
    int groups = 1;
    for (uint32_t rest = value >> 7; rest != 0; rest >>= 7) ++groups;
    for (int i = 0; i < groups; ++i) {
        const int shift = 7 * (groups - 1 - i);
        p[i] = static_cast<uint8_t>(((value >> shift) & 0x7F) | (i + 1 < groups ? 0x80 : 0));
    }
    return p + groups;
}

// value as a variable-length number at p, most significant group first;
// returns the byte after it. A 32-bit value takes at most five bytes; deltas
// within a figure take one or two, inline.
constexpr uint8_t* putVarLength(uint8_t* p, uint32_t value) {
    if (value < 0x80) {
        p[0] = static_cast<uint8_t>(value);
        return p + 1;
    }
    if (value < 0x4000) {
        p[0] = static_cast<uint8_t>(0x80 | (value >> 7));
        p[1] = static_cast<uint8_t>(value & 0x7F);
        return p + 2;
    }
    return putLongVarLength(p, value);
}

// A run of note events written straight into the open track's block: the
// same bytes, and the same state after, as handing each event and each step
// to the writer one by one, without a call per event. Passed by value, so that
// the compiler keeps it in registers.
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
    // The longest delta and an empty text event, in kStepBytes; returns the
    // byte after it.
    static uint8_t* putBridge(uint8_t* p);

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
    // The delta of the next event.
    void delta() {
        p = putVarLength(p, sigma);
        sigma = 0;
    }
    void note(uint8_t status, uint8_t note, uint8_t velocity) {
        delta();
        p[0] = status;
        p[1] = note;
        p[2] = velocity;
        p += 3;
    }
};
