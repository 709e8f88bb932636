// initial_script.cpp -- the settings the main window opens with.

#include <cstring>

#include "conversion/trv_def.h"

trvScript initialScript() {
    trvScript scr{};
    scr.module = 1;
    scr.tempo = 120;
    scr.Barr = 2; // "Trv Role"
    scr.Garr = 6; // "3 Finger"
    scr.Marr = 1; // "Beat"
    scr.Farr = 1; // "Beat"
    for (int i = 0; i < 16; ++i) {
        scr.Vol[i] = 100;
        scr.Pan[i] = 64;
        scr.Exp[i] = 100;
        scr.Rev[i] = 20;
        scr.Chr[i] = 20;
    }
    const uint8_t tones[] = {105, 24, 25, 110}; // banjo, guitar, mandolin, fiddle on channels 2..5
    memcpy(&scr.PChg[1], tones, sizeof tones);
    return scr;
}
