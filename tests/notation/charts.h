// charts.h -- what the notation tests share: a table of charts that plays
// every style of every instrument with the practice settings that change
// what is written, and a part walk that keeps what it hands on.
#pragma once

#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/practice.h"
#include "notation/part_walk.h"

namespace notationtest {

// What a part walk hands on, kept whole for the test.
struct recordedPart {
    notation::partInfo info;
    std::vector<notation::partBar> bars;
};

class recorder : public notation::partWalk {
public:
    std::vector<recordedPart> parts;
    std::vector<chordPlayed> chords; // every chord, every part
    void chord(const chordPlayed& c) override {
        chords.push_back(c);
        partWalk::chord(c);
    }

protected:
    void beginPart(const notation::partInfo& p) override { parts.push_back({p, {}}); }
    void bar(const notation::partInfo&, const notation::partBar& b) override { parts.back().bars.push_back(b); }
    void endPart(const notation::partInfo& p) override { parts.back().info = p; }
};

struct chartCase {
    const char* what;
    std::string text;
    practiceSettings practice;
};

inline practiceSettings with(void (*set)(practiceSettings&)) {
    practiceSettings p;
    set(p);
    return p;
}

// Every style of every instrument, in every metre, a
// capo, a transposition, the bass, swing and humanising.
inline std::vector<chartCase> chartCases() {
    std::vector<chartCase> out;
    const std::string tune = "|G   |C   |D7  |G / Em / |Am7 , D , |G . D . |";
    for (const bandMember& m : band())
        for (const styleEntry& s : m.styles)
            out.push_back({s.label, std::string("$*") + m.key + ":" + s.label + "\n" + tune + "\n", {}});
    out.push_back({"repeats and a key", "$*TRV:Key=-2:0\n$*TRV:Repeat\n|Bb  |F7  |\n$*TRV:Ending=1\n|Bb  |\n"
                                        "$*TRV:Ending=2\n|Eb  |\n$*TRV:RepeatEnd\n|Bb  !\n", {}});
    out.push_back({"three", "$*TRV:Beat=3/4\n|G  |C  |D7 |G  !\n", {}});
    out.push_back({"two", "$*TRV:Beat=2/4\n|G |C |D7 |G !\n", {}});
    // The metres of eighths and of half notes, each style in them.
    for (const char* metre : {"6/8", "9/8", "12/8", "2/2"})
        for (const bandMember& m : band())
            for (const styleEntry& s : m.styles)
                out.push_back({metre, std::string("$*TRV:Beat=") + metre + "\n$*" + m.key + ":" + s.label +
                                          "\n|G / Em / |C   |D7  |G   !\n",
                               {}});
    out.push_back({"capo", tune + "\n", with([](practiceSettings& p) { p.capo = {2, 3, 0, 4, 0}; })});
    out.push_back({"transposed", tune + "\n", with([](practiceSettings& p) { p.transpose = -3; })});
    for (int bass = 0; bass < 3; ++bass) {
        practiceSettings p;
        p.bass = bass;
        out.push_back({"bass", tune + "\n", p});
    }
    out.push_back({"feel", tune + "\n", with([](practiceSettings& p) { p.swing = 62, p.humanize = true, p.countIn = 2; })});
    return out;
}

} // namespace notationtest
