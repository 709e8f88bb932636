// trv_mf01.cpp -- the patterns every part shares (rest, brush) and the
// mandolin and fiddle styles.

#include "patterns/fs_form.h"
#include "smf/smf_conv.h"

using namespace fig;

int16_t trevantRole::easyRest(char*, int steps) {
    tapeTickUp(static_cast<int16_t>(steps));
    return commonEnding();
}

// Every string in use struck at once and held for the whole chord, whatever
// its length.
int16_t trevantRole::easyBrush(char* chordName, int steps) {
    setChord(chordName);
    makeUpChord();
    // The fiddle has no brush: it only lets the time pass.
    if (instrumentName == FIDDLE) {
        tapeTickUp(static_cast<int16_t>(steps));
        return 1;
    }
    Strings all;
    for (int i = 0; i < strNumber() && i <= S5; ++i) all.add(static_cast<Str>(i));
    Figure brush;
    if (all.count > 0) {
        brush.push({0, On, all, 64});
        brush.push({static_cast<int16_t>(steps), Off, all, 0});
    }
    brush.push({static_cast<int16_t>(steps), End, {}, 0});
    playFigure(*this, brush);
    return commonEnding();
}
