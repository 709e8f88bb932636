// dispatch.cpp -- hands one chord to the pattern of a part: its style, the
// brush at a '!' bar line, or a rest.

#include "conversion/chord_text.h"
#include "conversion/styles.h"
#include "conversion/trv_conv.h"

namespace {

trevantRole* roleOf(int inst) {
    switch (inst) {
    case BANJO5G: return &banjoPicker;
    case GUITAR6: return &guitarPicker;
    case MANDLIN: return &mandolinPicker;
    case FIDDLE: return &fiddlePicker;
    case SINGER: return &Dummy;
    default: return nullptr;
    }
}

} // namespace

int memoUnderstand(int inst, char* chordName, int Tick) {
    if (inst == SINGER) return Dummy.easyRest(chordName, Tick);
    const partStyles* part = partOf(inst);
    if (!part) return 0;
    const int number = styleOf(inst);
    // A style without a pattern plays nothing and lets no time pass.
    if (number < 0 || number >= static_cast<int>(part->styles.size())) return 0;
    const pattern play = part->styles[number].play;
    if (!play) return 0;
    return (roleOf(inst)->*play)(chordName, Tick);
}

int memoUnderstandBrush(int inst, char* chordName, int Tick) {
    switch (inst) {
    case SINGER: return Dummy.easyRest(chordName, Tick);
    case BANJO5G:
        return TrevantConv.getBarr() != 0 ? banjoPicker.easyBrush(chordName, Tick)
                                          : banjoPicker.easyRest(chordName, Tick);
    case GUITAR6: return guitarPicker.easyBrush(chordName, Tick);
    case MANDLIN: return mandolinPicker.easyRest(chordName, Tick);
    case FIDDLE: return fiddlePicker.easyRest(chordName, Tick);
    default: return 0;
    }
}

int memoUnderstandRest(int inst, int Tick) {
    trevantRole* role = roleOf(inst);
    if (!role) return 0;
    char rest[] = "R";
    return role->easyRest(rest, Tick);
}
