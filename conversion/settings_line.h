// settings_line.h -- what one "$" line of a chord text says, read in one
// place: the pre-scan, every pass of the walk, the repeat marks, the lines a
// record wins over and the chart's checks all take a line's meaning from
// readSettingsLine, and its values' bounds from value_ranges.h.
#pragma once

#include <cstdint>
#include <optional>

#include "chart/value_ranges.h"
#include "smf/metre.h"

struct bandMember;
struct ChannelSetUpData;

// The channel values a head line "$*CH<n>:<name>=" may set, as bits.
enum channelValue : uint8_t {
    valueProgram = 1,
    valueVolume = 2,
    valuePan = 4,
    valueExpression = 8,
    valueReverb = 16,
    valueChorus = 32,
    everyChannelValue = 63,
};

// One value of a channel line: "$*CH<n>:<name>=".
struct channelKey {
    const char* name;  // "Vol"
    channelValue bit;
    uint8_t* (*field)(ChannelSetUpData&); // the byte it writes in the set-up table
};

// What a line is, as its start tells without reading its values: the passes
// that take only some lines test this first.
enum class lineFamily : uint8_t {
    chords,   // no "$": a chord line
    comment,  // "$" and neither '*' nor a digit
    metre,    // "$" and a digit
    trv,      // "$*T": a "$*TRV:" key, or a misspelt one
    other,    // any other "$*" line: a style line, a channel line, or a misspelt one
};

inline lineFamily familyOf(const char* str) {
    if (str[0] != '$') return lineFamily::chords;
    if (str[1] == '*') return str[2] == 'T' ? lineFamily::trv : lineFamily::other;
    return str[1] >= '0' && str[1] <= '9' ? lineFamily::metre : lineFamily::comment;
}

// What a "$" line says. A new key is one more kind here, its reading in
// readTrvLine (or readOtherLine) of settings_line.cpp, and its use where the
// passes switch on the kind.
enum class settingKind : uint8_t {
    chords,       // not a "$" line
    comment,      // "$" and text that is no setting ("$3" included)
    metre,        // "$COUNT/UNIT": value the count, unit the unit, as written
    tempo,        // "$*TRV:Tempo=N"
    beat,         // "$*TRV:Beat=N" or "$*TRV:Beat=N/UNIT": value N, unit UNIT (4 without)
    module,       // "$*TRV:Module=N"
    key,          // "$*TRV:Key=SHARPS:MINOR": value the sharps, minor 0 or 1
    voicing,      // "$*TRV:Voicing=Classic|Player": value kVoicingClassic or kVoicingPlayer
    notation,     // "$*TRV:Notation=Classic|LeadSheet": value kNotationClassic or kNotationLeadSheet
    repeatStart,  // "$*TRV:Repeat"
    repeatEnd,    // "$*TRV:RepeatEnd" or "$*TRV:RepeatEnd=N": value the times, 2 without
    ending,       // "$*TRV:Ending=N": value N
    section,      // "$*TRV:Section=NAME": the bars from here to the next such line are the section NAME
    channel,      // "$*CH<n>:<name>=V" on a channel of the band: channel n, value V
    style,        // "$*<part>:<label>\n": part, style its number
    unknown,      // a "$*" line of no key
};

// Why a line of a known key says nothing; the line is then ignored.
enum class settingFault : uint8_t {
    none,
    notANumber,      // the value of a numbered key
    outOfRange,      // a repeat's times or an ending's number outside kTimesRange
    notAKey,         // "$*TRV:Key=" without ":MINOR"
    notAChoice,      // a voicing or a notation none of its names (any case, blanks after it aside)
    notEnded,        // a style line with more than its newline after the label
    notAStyle,       // a part's line naming none of its styles
};

struct settingsLine {
    settingKind kind = settingKind::chords;
    settingFault fault = settingFault::none;
    int column = 1;  // of the value, from 1: where a fault or a value out of range is told
    int value = 0;   // as written, the 16-bit range's nearest end beyond it
    int unit = 4;    // metre, beat
    metre asFirst{}; // metre: what it sets as the text's first line (4/4 for one the band does not play)
    int minor = 0;   // key
    int channel = 0; // channel, MIDI's from 1
    const channelKey* channelValue = nullptr; // channel
    const bandMember* part = nullptr;         // style
    int style = -1;                           // style, fault none

    bool ok() const { return fault == settingFault::none; }
    // A setting at all: false for a chord line, a comment and an unknown key.
    bool said() const { return kind > settingKind::comment && kind != settingKind::unknown; }
};

constexpr int kVoicingClassic = 0, kVoicingPlayer = 1;
constexpr int kNotationClassic = 0, kNotationLeadSheet = 1;

// Reads str, a line (or a line's first piece) as the chord text gives it,
// its newline included.
settingsLine readSettingsLine(const char* str);

// The metre the text's first line sets: 4/4 unless it is a metre line of one
// the band plays.
inline metre metreOfFirstLine(const settingsLine& first) {
    return first.kind == settingKind::metre ? first.asFirst : metre{};
}
// The metre a beat line sets: one the band plays as written, or a count in
// kBeatsRange over another unit as that many quarters ("3/8" is 3/4); none
// for any other.
std::optional<metre> metreOfBeat(const settingsLine& beat);

// Every value a channel line may name.
extern const channelKey kChannelKeys[6];
