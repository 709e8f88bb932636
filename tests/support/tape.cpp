// tape.cpp -- the recording hooks.

#include "support/tape.h"

#include <sstream>

#include "smf/smf_conv.h"

namespace tapetest {

namespace {

std::vector<Note> recorded;
int ticks = 0;
void (*savedEvent)(uint8_t*) = nullptr;
void (*savedTick)(int16_t) = nullptr;

void onEvent(uint8_t* rec) { recorded.push_back({ticks, rec[5] != 0, rec[3], rec[4], rec[5]}); }
void onTick(int16_t step) { ticks += step; }

} // namespace

Recorder::Recorder() {
    savedEvent = tapeEventRec;
    savedTick = tapeTickUp;
    tapeEventRec = onEvent;
    tapeTickUp = onTick;
    clear();
}

Recorder::~Recorder() {
    tapeEventRec = savedEvent;
    tapeTickUp = savedTick;
}

const std::vector<Note>& Recorder::notes() const { return recorded; }
int Recorder::now() const { return ticks; }
void Recorder::clear() {
    recorded.clear();
    ticks = 0;
}

std::string Recorder::listing() const {
    std::ostringstream os;
    for (const Note& n : recorded)
        os << n.tick << (n.on ? " on " : " off ") << int(n.note) << ' ' << int(n.velocity) << '\n';
    return os.str();
}

} // namespace tapetest
