// smf_facts.cpp -- the facts gathered in one pass of the events.

#include "sound/smf_facts.h"

#include <algorithm>
#include <utility>

namespace sound {

// Gathers what a render must know before it starts: tempos, metres, programs, the channels with
// notes and the tick the last note ends at. readFacts streams each event of the file into a
// factsGatherer, which pairs notes track by track, and finish then closes and sorts what was
// collected. programsOf works from the finished facts to name the programs to load.
factsGatherer::factsGatherer(int division) { facts_.timing.division = division; }

void factsGatherer::event(const smfEvent& e) {
    auto ended = [this](const pairedNote& n) { facts_.lastNoteEnd = std::max(facts_.lastNoteEnd, n.end); };
    if (size_t(e.track) >= notes_.size()) notes_.resize(size_t(e.track) + 1);
    notePairs& track = notes_[size_t(e.track)];
    roll& r = facts_.timing;
    // Three bytes, high first, give microseconds per quarter note: 07 A1 20 is 500000.
    if (e.status == 0xFF && e.first == 0x51 && e.data.size() == 3)
        r.tempos.push_back({e.tick, uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2]});
    if (e.status == 0xFF && e.first == 0x58 && e.data.size() >= 2) {
        const int measure = measureTicks(e.data[0], e.data[1], r.division);
        if (measure > 0) r.metres.push_back({e.tick, measure});
    }
    // These statuses carry no channel, so they must not reach the channel code below.
    if (e.status >= 0xF0) {
        if (e.status == 0xFF && e.first == 0x2F) track.endTrack(e.tick, ended);
        return;
    }
    if (e.kind() == 0xC0) programs_.emplace(e.channel() + 1, e.first);
    if (e.noteOn()) facts_.channelsWithNotes |= uint16_t(1u << e.channel());
    track.event(e.tick, e.status, e.first, e.second, ended);
}

fileFacts factsGatherer::finish(int64_t endTick) {
    auto ended = [this](const pairedNote& n) { facts_.lastNoteEnd = std::max(facts_.lastNoteEnd, n.end); };
    for (notePairs& track : notes_) track.endTrack(endTick, ended); // tracks cut short
    roll& r = facts_.timing;
    r.endTick = endTick;
    r.programs.assign(programs_.begin(), programs_.end());
    facts_.tracks = static_cast<int>(notes_.size());
    // Told track by track, a tempo or metre of a later track comes after the
    // first track's.
    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    // Stable, so changes at one tick keep the order they were told in.
    std::stable_sort(r.tempos.begin(), r.tempos.end(), byTick);
    std::stable_sort(r.metres.begin(), r.metres.end(), byTick);
    // Both lists must start at tick 0; at division 480 the default measure is 1920 ticks.
    if (r.metres.empty() || r.metres.front().tick > 0) r.metres.insert(r.metres.begin(), {0, 4 * r.division});
    if (r.tempos.empty() || r.tempos.front().tick > 0) r.tempos.insert(r.tempos.begin(), {0, 500000});
    // This empties the gatherer, so finish is called once, last.
    return std::move(facts_);
}

bool readFacts(const std::string& path, fileFacts& facts, std::string& why) {
    smfStream in;
    if (!in.open(path, why)) return false;
    factsGatherer gathered(in.division());
    for (smfEvent e; in.next(e);) gathered.event(e);
    if (in.damaged()) {
        why = path + " has a damaged track";
        return false;
    }
    // Reached only for an undamaged file; on failure the caller's facts stay as they were.
    facts = gathered.finish(in.endTick());
    return true;
}

std::set<int> programsOf(const fileFacts& facts) {
    std::set<int> programs;
    for (int c = 1; c <= 16; ++c) {
        if (!(facts.channelsWithNotes & (1u << (c - 1)))) continue;
        bool given = false;
        for (const auto& [channel, program] : facts.timing.programs)
            if (channel == c) programs.insert(program), given = true;
        // Channel 10 adds 0 even beside its own: a change to 8 gives 0 and 8.
        if (!given || c == 10) programs.insert(0);
    }
    return programs;
}

} // namespace sound
