// dispatch.cpp -- hands one chord to the pattern of a part: its style, the
// brush at a '!' bar line, or a rest.

#include "conversion/band.h"
#include "conversion/trv_conv.h"

trevantRole* TrevantConvApp::roleOf(int inst) {
    if (inst == SINGER) return &Dummy;
    const bandMember* m = memberOf(inst);
    return m ? &roleOf(*m) : nullptr;
}

pattern TrevantConvApp::patternOf(const bandMember& part) {
    const int number = (this->*part.getStyle)();
    if (number < 0 || number >= static_cast<int>(part.styles.size())) return nullptr;
    return part.styles[number].play;
}

pattern TrevantConvApp::patternOf(int inst) {
    const bandMember* part = memberOf(inst);
    return part ? patternOf(*part) : nullptr;
}

int TrevantConvApp::memoUnderstand(const bandMember& part, char* chordName, int Tick) {
    // A style without a pattern plays nothing and lets no time pass.
    const pattern play = patternOf(part);
    if (!play) return 0;
    return (roleOf(part).*play)(chordName, Tick);
}

int TrevantConvApp::memoUnderstandBrush(int inst, char* chordName, int Tick) {
    if (inst == SINGER) return Dummy.easyRest(chordName, Tick);
    const bandMember* part = memberOf(inst);
    if (!part) return 0;
    trevantRole& role = roleOf(*part);
    return strumsBrushed(*part, (this->*part->getStyle)()) ? role.easyBrush(chordName, Tick)
                                                           : role.easyRest(chordName, Tick);
}

int TrevantConvApp::memoUnderstandRest(int inst, int Tick) {
    trevantRole* role = roleOf(inst);
    if (!role) return 0;
    char rest[] = "R";
    return role->easyRest(rest, Tick);
}

int TrevantConvApp::memoUnderstandMuted(int inst, int code, int ticks) {
    if (code == kindChord && !patternOf(inst)) return 0; // no time passes: see memoUnderstand
    return memoUnderstandRest(inst, ticks);
}
