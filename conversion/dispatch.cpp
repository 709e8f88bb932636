// dispatch.cpp -- hands one chord to the pattern of a part: its style, the
// brush at a '!' bar line, or a rest.

#include "conversion/band.h"
#include "conversion/trv_conv.h"

namespace {

trevantRole* roleOf(int inst) {
    if (inst == SINGER) return &Dummy;
    const bandMember* m = memberOf(inst);
    return m ? m->role : nullptr;
}

pattern patternOf(const bandMember& part) {
    const int number = (TrevantConv.*part.getStyle)();
    if (number < 0 || number >= static_cast<int>(part.styles.size())) return nullptr;
    return part.styles[number].play;
}

} // namespace

pattern patternOf(int inst) {
    const bandMember* part = memberOf(inst);
    return part ? patternOf(*part) : nullptr;
}

int memoUnderstand(const bandMember& part, char* chordName, int Tick) {
    // A style without a pattern plays nothing and lets no time pass.
    const pattern play = patternOf(part);
    if (!play) return 0;
    return (part.role->*play)(chordName, Tick);
}

int memoUnderstand(int inst, char* chordName, int Tick) {
    if (inst == SINGER) return Dummy.easyRest(chordName, Tick);
    const bandMember* part = memberOf(inst);
    return part ? memoUnderstand(*part, chordName, Tick) : 0;
}

int memoUnderstandBrush(int inst, char* chordName, int Tick) {
    if (inst == SINGER) return Dummy.easyRest(chordName, Tick);
    const bandMember* part = memberOf(inst);
    if (!part) return 0;
    return strumsBrushed(*part, (TrevantConv.*part->getStyle)()) ? part->role->easyBrush(chordName, Tick) : part->role->easyRest(chordName, Tick);
}

int memoUnderstandRest(int inst, int Tick) {
    trevantRole* role = roleOf(inst);
    if (!role) return 0;
    char rest[] = "R";
    return role->easyRest(rest, Tick);
}
