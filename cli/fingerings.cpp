// fingerings.cpp -- the tablature of a walk: each part's frets kept on disk
// while the walk plays a part at a time, then merged a chord to a line.

#include "cli/fingerings.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "conversion/band.h"
#include "conversion/practice.h"

namespace cli {

namespace {

template <typename Voicing>
std::string fretText(const Voicing& v) {
    if (!v.sounds) return "rest";
    std::string out;
    for (int s = 0; s < v.strings; ++s) {
        if (s) out += '-';
        out += v.silent >> s & 1 ? std::string("x") : std::to_string(v.fret[s]);
    }
    return out;
}

} // namespace

fingeringListener::fingeringListener() : width_(band().size(), 0), capo_(band().size(), 0) {
    for (size_t i = 0; i < band().size(); ++i) parts_.push_back(std::make_unique<spill<voicing>>());
}

void fingeringListener::chord(const chordPlayed& c) {
    // The bass plays only when asked for, so its column is added when it is
    // heard and a chart without one keeps the band's four.
    if (c.part == kBassPart && parts_.size() == band().size()) {
        parts_.push_back(std::make_unique<spill<voicing>>());
        width_.push_back(0);
        capo_.push_back(0);
    }
    if (c.part < 0 || static_cast<size_t>(c.part) >= parts_.size()) return;
    if (c.part == 0) {
        heard h{};
        strncpy(h.name, c.name, sizeof h.name - 1);
        h.ticks = c.ticks;
        h.kind = static_cast<int8_t>(c.kind);
        chords_.push(h);
        nameWidth_ = std::max(nameWidth_, strlen(h.name));
    }
    voicing v{};
    v.sounds = c.sounds;
    v.strings = static_cast<int8_t>(std::clamp(c.strings, 0, 12));
    // A capoed part's frets count from its capo, as a player reads them.
    if (c.sounds) capo_[c.part] = c.capo;
    for (int s = 0; s < v.strings; ++s) v.fret[s] = static_cast<uint8_t>(c.fret[s] - c.capo);
    v.silent = c.silent;
    parts_[c.part]->push(v);
    width_[c.part] = std::max(width_[c.part], fretText(v).size());
}

bool fingeringListener::merged(const std::function<void(const heard&, const std::vector<voicing>&)>& each) {
    bool ready = chords_.rewind();
    for (auto& p : parts_) ready = p->rewind() && ready;
    if (!ready) {
        why_ = !chords_.why().empty() ? chords_.why() : "cannot keep the fingerings in a scratch file";
        for (auto& p : parts_)
            if (!p->why().empty()) why_ = p->why();
        return false;
    }
    heard c;
    std::vector<voicing> parts(parts_.size());
    while (chords_.next(c)) {
        bool all = true;
        for (size_t i = 0; i < parts_.size(); ++i) all = parts_[i]->next(parts[i]) && all;
        if (!all) break; // a walk cut short
        each(c, parts);
    }
    return true;
}

// A part's name as the fingerings show it: with its capo, which its frets count from.
std::string fingeringListener::partName(size_t part) const {
    std::string name = partMember(static_cast<int>(part)).name;
    if (capo_[part] != 0) name += " (capo " + std::to_string(capo_[part]) + ")";
    return name;
}

bool fingeringListener::write(std::ostream& out) {
    return merged([&](const heard& c, const std::vector<voicing>& parts) {
        // A chord of no length (an over-filled bar) sounds nothing.
        if (c.ticks == 0) return;
        std::string line = c.name;
        line.resize(nameWidth_ + 2, ' ');
        if (c.kind == kindRest) {
            line += "rest";
        } else {
            for (size_t i = 0; i < parts.size(); ++i) {
                const std::string name = partName(i);
                std::string part = name + " " + fretText(parts[i]);
                if (i + 1 < parts.size()) part.resize(name.size() + 1 + width_[i] + 2, ' ');
                line += part;
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        out << line;
    });
}

bool fingeringListener::eachChord(const std::function<void(const std::string& frets)>& told) {
    return merged([&](const heard& c, const std::vector<voicing>& parts) {
        std::string text;
        if (c.ticks != 0 && c.kind == kindRest) text = "rest";
        else if (c.ticks != 0)
            for (size_t i = 0; i < parts.size(); ++i)
                text += (i ? ", " : "") + partName(i) + " " + fretText(parts[i]);
        told(text);
    });
}

} // namespace cli
