// styles.h -- the picking styles of each part: the number a style line or the
// window selects, its label, and the pattern it plays.
#pragma once

#include <cstdint>
#include <span>

#include "fretboard/trv_role.h"

typedef int16_t (trevantRole::*pattern)(char* chrdName, int steps);

struct styleEntry {
    const char* label;     // as the window lists it and style lines name it
    pattern     play;      // nullptr: the style plays nothing yet
};

// One part of the band as the driver and the settings readers see it.
struct partStyles {
    instrument                  inst;    // the driver's number for the part
    const char*                 key;     // style lines read "$*<key>:<label>\n"
    std::span<const styleEntry> styles;  // indexed by style number
};

// Banjo, guitar, mandolin and fiddle, in the order of their tracks.
std::span<const partStyles> bandParts();

// The part the driver numbers inst, or nullptr.
const partStyles* partOf(int inst);
