// value_ranges.h -- the range of every value a chart line, an option or a
// window control may give, written once: the readers, the checks, the
// importers that write charts and the front ends all take their bounds from
// here. It includes nothing, so every layer may include it.
#pragma once

// The values from least to most; one beyond is taken as the nearest end
// where a setting is played anyway (a tempo, a channel value).
struct valueRange {
    int least, most;
    constexpr bool holds(int v) const { return v >= least && v <= most; }
    constexpr int nearest(int v) const { return v < least ? least : v > most ? most : v; }
};

inline constexpr valueRange kTempoRange{20, 240};    // quarter notes a minute
inline constexpr valueRange kDataRange{0, 127};      // a MIDI data byte: a channel value, a program
inline constexpr valueRange kKeyRange{-7, 7};        // sharps of a key signature, flats below 0
inline constexpr valueRange kBeatsRange{2, 4};       // quarter notes in a bar
inline constexpr valueRange kTimesRange{1, 99};      // a repeat's times, an ending's number, the times through
inline constexpr valueRange kTransposeRange{-11, 11}; // semitones
inline constexpr valueRange kCapoRange{0, 7};        // a capo's fret
inline constexpr valueRange kCountInRange{0, 4};     // bars of clicks
inline constexpr valueRange kSwingRange{50, 75};     // the off-beat eighth, in percent of the quarter
inline constexpr valueRange kTempoPercentRange{25, 400}; // every tempo of a chart scaled, in percent
