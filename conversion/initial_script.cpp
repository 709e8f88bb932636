// initial_script.cpp -- the settings the main window opens with.

#include "conversion/band.h"
#include "conversion/settings_record.h"

// Fills every mixer slot with one common start, then lets each band member overwrite its own
// channel's slot, so the loops' order matters.
trvScript initialScript() {
    trvScript scr{};
    scr.module = 1;
    scr.tempo = 120;
    auto setMixer = [&scr](int index, const mixerValues& v) {
        scr.Vol[index] = v.vol;
        scr.Pan[index] = v.pan;
        scr.Exp[index] = v.exp;
        scr.Rev[index] = v.rev;
        scr.Chr[index] = v.chr;
    };
    for (int i = 0; i < 16; ++i) setMixer(i, kMixerStart);
    for (const bandMember& m : band()) {
        scr.*m.style = m.firstStyle;
        // Channels count from 1, so channel 1 lands in PChg[0]; the tone depends on module, set
        // above.
        scr.PChg[m.channel - 1] = m.tones[scr.module];
        setMixer(m.channel - 1, m.mixer);
    }
    return scr;
}
