// smf_facts.cpp -- the facts gathered in one pass of the stream.

#include "sound/smf_facts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "smf/note_pairs.h"
#include "sound/smf_stream.h"

namespace sound {

bool readFacts(const std::string& path, fileFacts& facts, std::string& why) {
    smfStream in;
    if (!in.open(path, why)) return false;
    facts = fileFacts{};
    roll& r = facts.timing;
    r.division = in.division();
    std::vector<notePairs> notes; // each track's
    auto ended = [&facts](const pairedNote& n) { facts.lastNoteEnd = std::max(facts.lastNoteEnd, n.end); };
    std::set<std::pair<int, int>> programs;
    for (smfEvent e; in.next(e);) {
        if (size_t(e.track) >= notes.size()) notes.resize(size_t(e.track) + 1);
        notePairs& track = notes[size_t(e.track)];
        if (e.status == 0xFF && e.first == 0x51 && e.data.size() == 3)
            r.tempos.push_back({e.tick, uint32_t(e.data[0]) << 16 | uint32_t(e.data[1]) << 8 | e.data[2]});
        if (e.status == 0xFF && e.first == 0x58 && e.data.size() >= 2) {
            const int measure = measureTicks(e.data[0], e.data[1], r.division);
            if (measure > 0) r.metres.push_back({e.tick, measure});
        }
        if (e.status >= 0xF0) {
            if (e.status == 0xFF && e.first == 0x2F) track.endTrack(e.tick, ended);
            continue;
        }
        if (e.kind() == 0xC0) programs.emplace(e.channel() + 1, e.first);
        if (e.noteOn()) facts.channelsWithNotes |= uint16_t(1u << e.channel());
        track.event(e.tick, e.status, e.first, e.second, ended);
    }
    for (notePairs& track : notes) track.endTrack(in.endTick(), ended); // tracks cut short
    if (in.damaged()) {
        why = path + " has a damaged track";
        return false;
    }
    r.endTick = in.endTick();
    r.programs.assign(programs.begin(), programs.end());
    if (r.metres.empty() || r.metres.front().tick > 0) r.metres.insert(r.metres.begin(), {0, 4 * r.division});
    if (r.tempos.empty() || r.tempos.front().tick > 0) r.tempos.insert(r.tempos.begin(), {0, 500000});
    return true;
}

std::set<int> programsOf(const fileFacts& facts) {
    std::set<int> programs;
    for (int c = 1; c <= 16; ++c) {
        if (!(facts.channelsWithNotes & (1u << (c - 1)))) continue;
        bool given = false;
        for (const auto& [channel, program] : facts.timing.programs)
            if (channel == c) programs.insert(program), given = true;
        if (!given || c == 10) programs.insert(0);
    }
    return programs;
}

} // namespace sound
