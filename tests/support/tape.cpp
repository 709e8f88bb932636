// tape.cpp -- the recording sink.

#include "support/tape.h"

#include <sstream>

namespace tapetest {

// Stands in for a role's sink while it lives, stamping each event with the steps summed so far,
// and restores the former sink at the end, so Recorders nested on one role must end in reverse
// order.
Recorder::Recorder(trevantRole& r) : role(r), before(r.out) { role.out = this; }

Recorder::~Recorder() { role.out = before; }

void Recorder::event(const uint8_t* rec) { recorded.push_back({ticks, rec[5] != 0, rec[3], rec[4], rec[5]}); }

void Recorder::tickUp(int16_t step) { ticks += step; }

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
