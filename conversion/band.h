// band.h -- the band, written once: each instrument's names, channel, style
// key, picking styles, tones and mixer values. The walk, the dispatch, the
// settings readers, the window's lists and the command line's options and
// listings all read this table; a new instrument is one more row in it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "conversion/tones.h"
#include "conversion/settings_record.h"
#include "fretboard/instrument_part.h"

class TrevantConvApp;

typedef int16_t (trevantRole::*pattern)(char* chrdName, int steps);

struct styleEntry {
    const char* label;     // as the window lists it and style lines name it
    pattern     play;      // nullptr: the style plays nothing yet
    const char* sound = ""; // one line: what it sounds like and where it fits
    bool        triplets = false; // its figures are in triplets already: swing leaves them in place
};

// What a part plays for a chord before a '!' bar line.
enum class brushing {
    rests,           // nothing: the part rests through it
    strums,          // one held strum of all its strings
    unlessResting,   // a strum, but a rest while its style is number 0
};

// One channel's mixer values, as the window's scroll bars set them.
struct mixerValues {
    uint8_t vol, pan, exp, rev, chr;
};

// The values every channel starts with.
constexpr mixerValues kMixerStart{100, 64, 100, 20, 20};

// One instrument of the band.
struct bandMember {
    instrument                  inst;      // the driver's number for the part
    const char*                 name;      // "banjo", as options and listings spell it
    const char*                 key;       // style lines read "$*<key>:<label>\n"; the window's header
    int                         channel;   // MIDI channel counted from 1, which its track plays on
    trevantRole TrevantConvApp::* role;    // the part that plays it, in each conversion
    std::span<const styleEntry> styles;    // indexed by style number
    int16_t                     firstStyle; // the style number the settings start with
    brushing                    brush;
    int16_t trvScript::*        style;     // its style number in the record
    int (TrevantConvApp::*getStyle)();     // ... and in the running conversion
    void (TrevantConvApp::*setStyle)(int);
    std::array<uint8_t, kModules> tones;   // its program when module m is chosen
    mixerValues                 mixer;     // its mixer values at the start
    const char*                 colour;    // its notes' fill in the piano roll, "#rrggbb"
    const char*                 help;      // the window's help topic on it (lines end in CR LF); nullptr: none
};

// The table's rows: the string band in the order of its tracks (banjo,
// guitar, mandolin, fiddle), then the upright bass. A part's number, as
// listeners, practice settings and the front ends count parts, is its row.
constexpr int kStringBand = 4;
constexpr int kParts = kStringBand + 1;
constexpr int kBassPart = kStringBand;

// Every part, the bass last.
std::span<const bandMember> parts();
// The row of part number part, 0 to kParts - 1.
inline const bandMember& partMember(int part) { return parts()[static_cast<size_t>(part)]; }
// The part number of a row of the table.
inline int partOf(const bandMember& member) { return static_cast<int>(&member - parts().data()); }

// The string band: every part but the bass.
inline std::span<const bandMember> band() { return parts().first(kStringBand); }

// The upright bass: a row of the same table, apart from the string band,
// since it plays only when a conversion asks for it (practiceSettings::bass).
inline const bandMember& uprightBass() { return partMember(kBassPart); }

// The part playing on MIDI channel (counted from 1), or nullptr.
const bandMember* memberOnChannel(int channel);

// The member the driver numbers inst (the bass too), or nullptr.
const bandMember* memberOf(int inst);

// Whether member strums a chord before a '!' bar line while playing style
// number style.
inline bool strumsBrushed(const bandMember& member, int style) {
    return member.brush == brushing::strums || (member.brush == brushing::unlessResting && style != 0);
}

// Whether member has frets a capo clamps: the fiddle and the bass have none.
inline bool takesCapo(const bandMember& member) { return member.inst != FIDDLE && member.inst != BASS; }

// The number of the style labelled exactly label, or -1.
int styleNumber(const bandMember& member, std::string_view label);
