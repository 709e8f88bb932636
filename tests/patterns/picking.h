// picking.h -- what a picking style played on one chord, seen string by
// string, and the checks every style must pass whatever its figure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fretboard/instrument_part.h"
#include "support/tape.h"

namespace picktest {

using Pattern = int16_t (trevantRole::*)(char*, int);

inline trevantRole tuned(instrument kind) {
    trevantRole r{};
    r.tuning(kind);
    return r;
}

// What one call sent, and how far it moved the track.
struct Take {
    std::vector<tapetest::Note> notes;
    int advance = 0;
    int16_t result = 0;
};

inline Take take(trevantRole& role, Pattern style, const char* chord, int steps) {
    char name[8] = {};
    std::strncpy(name, chord, sizeof name - 1);
    tapetest::Recorder rec(role);
    Take t;
    t.result = (role.*style)(name, steps);
    t.notes = rec.notes();
    t.advance = rec.now();
    return t;
}

// The notes a style finds on the strings once it has voiced chord.
inline std::vector<uint8_t> voicing(trevantRole role, const char* chord) {
    std::string name = chord;
    role.setChord(name.data());
    role.makeUpChord();
    std::vector<uint8_t> notes;
    for (int i = 0; i < role.stringNumber; ++i) {
        uchar n;
        role.mString[i].GetNote(&n);
        notes.push_back(n);
    }
    return notes;
}

// One note from its strike to its release, named by the string that sounds it.
struct Strike {
    int on;
    int off;
    int string;
    int velocity;
    bool operator==(const Strike&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Strike& s) {
    return os << 's' << s.string << ' ' << s.on << '-' << s.off << " v" << s.velocity;
}

// One chord as a style played it.
struct Played {
    std::vector<tapetest::Note> events;
    int advanced = 0;
    int16_t result = 0;
    std::string listing;
    std::vector<Strike> strikes; // in the order struck
    std::string pairing;         // restrikes, releases of silent notes, notes left sounding
};

// Pairs each release with the earliest sounding strike of its note, and notes
// any note struck again before its release. A note is named by the first
// string of the voicing that sounds it.
inline void pairStrikes(Played& p, const std::vector<uint8_t>& notes) {
    std::ostringstream problems;
    std::vector<std::size_t> sounding; // indexes into p.strikes
    for (const tapetest::Note& e : p.events) {
        int string = -1;
        for (std::size_t i = 0; i < notes.size() && string < 0; ++i)
            if (notes[i] == e.note) string = static_cast<int>(i);
        if (e.on) {
            for (std::size_t i : sounding)
                if (p.strikes[i].string == string) problems << "struck again while sounding: " << p.strikes[i] << '\n';
            sounding.push_back(p.strikes.size());
            p.strikes.push_back({e.tick, -1, string, e.velocity});
            continue;
        }
        bool found = false;
        for (auto it = sounding.begin(); it != sounding.end() && !found; ++it)
            if (p.strikes[*it].string == string) {
                p.strikes[*it].off = e.tick;
                sounding.erase(it);
                found = true;
            }
        if (!found) problems << "release of silent note " << int(e.note) << " at " << e.tick << '\n';
    }
    for (std::size_t i : sounding) problems << "left sounding: " << p.strikes[i] << '\n';
    p.pairing = problems.str();
}

inline Played play(trevantRole& role, Pattern pattern, const char* chord, int steps) {
    const std::vector<uint8_t> notes = voicing(role, chord);
    Played p;
    std::string name = chord;
    tapetest::Recorder rec(role);
    p.result = (role.*pattern)(name.data(), steps);
    p.events = rec.notes();
    p.advanced = rec.now();
    p.listing = rec.listing();
    pairStrikes(p, notes);
    return p;
}

// The rule of every style: the track moves exactly steps, every event lies
// within the chord on the role's channel, at one tick releases come before
// strikes (but for a note of no length), and every note struck is released
// by the chord's end.
inline void expectKeepsTime(const Played& p, int steps, uint8_t status) {
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.advanced, steps);
    int last = 0;
    std::set<int> struckHere;
    for (const tapetest::Note& e : p.events) {
        EXPECT_EQ(e.status, status) << p.listing;
        EXPECT_GE(e.tick, last) << p.listing;
        EXPECT_LE(e.tick, steps) << p.listing;
        if (e.tick != last) struckHere.clear();
        if (e.on) {
            struckHere.insert(e.note);
        } else if (!struckHere.empty()) {
            EXPECT_TRUE(struckHere.count(e.note)) << "release after a strike at tick " << e.tick << '\n' << p.listing;
        }
        last = e.tick;
    }
    EXPECT_EQ(p.pairing, "") << p.listing;
}

// The strings struck, in order, as digits: "2104" for s2, s1, s0, s4.
inline std::string stringsOf(const std::vector<Strike>& strikes) {
    std::string out;
    for (const Strike& s : strikes) out += static_cast<char>('0' + s.string);
    return out;
}

inline std::vector<int> strikeTicks(const std::vector<Strike>& strikes) {
    std::vector<int> out;
    for (const Strike& s : strikes) out.push_back(s.on);
    return out;
}

inline std::set<int> velocitiesOf(const std::vector<Strike>& strikes) {
    std::set<int> out;
    for (const Strike& s : strikes) out.insert(s.velocity);
    return out;
}

// Single notes each released where the next is struck, the last at end.
inline void expectLegato(const Played& p, int end) {
    for (std::size_t i = 0; i < p.strikes.size(); ++i)
        EXPECT_EQ(p.strikes[i].off, i + 1 < p.strikes.size() ? p.strikes[i + 1].on : end) << p.listing;
}

// A longer chord's events cut at y: those before y, then a release at y of
// every note still sounding, in the order struck.
inline std::vector<tapetest::Note> cutEvents(const std::vector<tapetest::Note>& events, int y) {
    std::vector<tapetest::Note> out, sounding;
    for (const tapetest::Note& e : events) {
        if (e.tick >= y) break;
        out.push_back(e);
        for (auto it = sounding.begin(); it != sounding.end(); ++it)
            if (it->note == e.note) {
                sounding.erase(it);
                break;
            }
        if (e.on) sounding.push_back(e);
    }
    for (tapetest::Note n : sounding) out.push_back({y, false, n.status, n.note, 0});
    return out;
}

} // namespace picktest
