// styles.cpp -- the style tables. The index of an entry is its style number.

#include "conversion/styles.h"

#include <array>

namespace {

using R = trevantRole;

// Inserting or reordering rows renumbers the styles after them, so "Trv Role" is 2 only while two
// rows precede it.
const styleEntry kBanjo[] = {
    {"Rest", &R::easyRest},
    {"Back Up", &R::easyBackUp},
    {"Trv Role", &R::easyRole},
    {"Trv Role 4", &R::easyRole4},
    {"Old Time", &R::easyOldTime},
    {"Old Time 4", &R::easyOldTime4},
    {"Slow Back", &R::easySlowBack},
    {"Jig", &R::easyBanjoJig},
};

// The guitar has no rest style.
const styleEntry kGuitar[] = {
    {"Arpeggio", &R::easyArpeggio},
    {"SoftArpeggio", &R::easySoftArpeggio},
    {"Tripple", &R::easyTriplet},
    {"Ballade", &R::easyBallade},
    {"Carter", &R::easyCarter},
    {"Carter 4", &R::easyCarter4},
    {"3 Finger", &R::easy3Finger},
    {"3 Finger 4", &R::easy3Finger4},
    {"Bossa Nova", &R::easyBossaNova},
    {"Stroke", &R::easyStroke},
    {"Slow Stroke", &R::easySlowStroke},
    {"Happy", &R::easyHappyPop},
    {"Jig", &R::easyJig},
    {"Beat Stroke", &R::easyBeatStroke},
    {"Full Stroke", &R::easyFullStroke},
};

// A style number means something only together with its part: 1 is "Beat" here but "Back Up" for
// the banjo.
const styleEntry kMandolin[] = {
    {"Rest", &R::easyRest},
    {"Beat", &R::easyBeat},
    {"Beat 4", &R::easyBeat4},
    {"Cross", &R::easyCross},
};

const styleEntry kFiddle[] = {
    {"Rest", &R::easyRest},
    {"Beat", &R::easyBeat},
    {"Beat 4", &R::easyBeat4},
    {"Cajun", &R::easyCajun},
    {"Long Tone", &R::easyLongTone},
    {"Pizzicato", &R::easyPizzicato},
};

// The order here is the order of the tracks, and the key strings are spelled as style lines write
// them, so changing one changes what a chart has to say.
const std::array<partStyles, 4> kParts = {{
    {BANJO5G, "BANJO", kBanjo},
    {GUITAR6, "GUITAR", kGuitar},
    {MANDLIN, "MANDLIN", kMandolin},
    {FIDDLE, "FIDDLE", kFiddle},
}};

} // namespace

std::span<const partStyles> bandParts() { return kParts; }

// Searches by the inst field and not by position, so the driver's numbers need not match the order
// of kParts. The pointer leads into a static table and stays valid for the whole run.
const partStyles* partOf(int inst) {
    for (const partStyles& p : kParts)
        if (p.inst == inst) return &p;
    return nullptr;
}
