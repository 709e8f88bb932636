// fs_form.cpp -- the figure player shared by every picking pattern.

#include "patterns/fs_form.h"

#include "smf/smf_conv.h"

namespace fig {

uint8_t noteStatus(instrument kind) {
    switch (kind) {
    case BANJO5G: return 0x91;
    case GUITAR6: return 0x92;
    case MANDLIN: return 0x93;
    case FIDDLE: return 0x94;
    default: return 0x90;
    }
}

namespace {

// The note of each voice for the chord the role holds now.
std::array<uint8_t, kVoices> voicedNotes(trevantRole& role) {
    std::array<uint8_t, kVoices> notes{};
    for (int s = S0; s <= S5; ++s) role.mString[s].GetNote(&notes[s]);
    // Bass indices come from the chord forms (0..5); stay inside the strings
    // whatever they hold.
    auto bass = [&role](int16_t index) {
        uchar note;
        role.mString[index >= 0 && index < 12 ? index : 0].GetNote(&note);
        return note;
    };
    notes[B1] = bass(role.bass1st);
    notes[B2] = bass(role.bass2nd);
    return notes;
}

int caseIndex(int steps) {
    for (std::size_t i = 0; i < kCases.size(); ++i)
        if (kCases[i] == steps) return static_cast<int>(i);
    return -1;
}

} // namespace

void playFigure(trevantRole& role, const Figure& f) {
    const std::array<uint8_t, kVoices> notes = voicedNotes(role);
    const uint8_t status = noteStatus(role.instrumentName);
    int now = 0;
    for (const Row& r : f) {
        if (r.at != now) {
            tapeTickUp(static_cast<int16_t>(r.at - now));
            now = r.at;
        }
        for (int i = 0; i < r.what.count; ++i) {
            eventRecord rec;
            noteRecord(rec, status, notes[r.what.list[i]], r.event == On ? r.velocity : 0);
            tapeEventRec(rec);
        }
    }
}

int16_t commonEnding() {
    if (tapeDoc() != -1) return 0;
    clrDoc();
    return -1;
}

int16_t playStyle(trevantRole& role, char* chrdName, int steps, const Style& style) {
    role.setChord(chrdName);
    role.makeUpChord();
    const int c = caseIndex(steps);
    if (role.instrumentName == style.kind && c >= 0 && style.cases[c]) playFigure(role, *style.cases[c]);
    else tapeTickUp(static_cast<int16_t>(steps));
    return commonEnding();
}

} // namespace fig
