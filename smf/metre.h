// metre.h -- the metres the band plays: a bar of count notes of 1/unit, and
// the beat it is felt in (the tempo counts it, the count-in clicks it).
#pragma once

#include <array>
#include <cstdint>

constexpr int kTicksPerQuarter = 120; // the file's division: ticks a quarter note

struct metre {
    uint8_t count = 4; // the time signature's numerator
    uint8_t unit = 4;  // its denominator: 2, 4 or 8

    // Eighths in threes: 6/8, 9/8, 12/8.
    constexpr bool compound() const { return unit == 8; }
    constexpr int16_t barTicks() const { return static_cast<int16_t>(count * 4 * kTicksPerQuarter / unit); }
    // The beat: a dotted quarter in compound time, a half note in 2/2, else
    // a quarter note.
    constexpr int16_t beatTicks() const {
        return compound() ? int16_t(kTicksPerQuarter * 3 / 2) : int16_t(4 * kTicksPerQuarter / unit);
    }
    constexpr int beats() const { return barTicks() / beatTicks(); }
    // The time signature's denominator as a power of two.
    constexpr uint8_t unitPower() const { return unit == 8 ? 3 : unit == 2 ? 1 : 2; }
    // MIDI clocks (24 a quarter) a metronome click: one a beat.
    constexpr uint8_t clocksPerClick() const { return static_cast<uint8_t>(beatTicks() * 24 / kTicksPerQuarter); }
    // What the marks inside a bar leave: ',' and '.' one mark beat, '/' a
    // half. In simple time they are a quarter and a half note, whatever the
    // bar (2/2 as 4/4); in compound time a dotted quarter, and '/' the last
    // half of a bar of two or four beats or the last two beats of 9/8.
    constexpr int16_t markBeatTicks() const { return compound() ? beatTicks() : int16_t(kTicksPerQuarter); }
    constexpr int16_t markHalfTicks() const {
        return compound() ? static_cast<int16_t>(count == 6 ? beatTicks() : 2 * beatTicks())
                          : int16_t(2 * kTicksPerQuarter);
    }
    constexpr bool operator==(const metre&) const = default;
};

// Every metre the band plays, in the order the warnings name them.
constexpr std::array<metre, 7> kMetres = {{{2, 4}, {3, 4}, {4, 4}, {6, 8}, {9, 8}, {12, 8}, {2, 2}}};

constexpr bool knownMetre(int count, int unit) {
    for (const metre& m : kMetres)
        if (m.count == count && m.unit == unit) return true;
    return false;
}
