// chord_walk.cpp -- one pass over the chord text as an instrument pass makes
// it, voicing each chord on every part that plays it.

#include "cli/chord_walk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/names.h"
#include "conversion/chord_text.h"
#include "conversion/band.h"
#include "conversion/trv_conv.h"

namespace cli {

namespace {

// Whether the part voices this chord, as the dispatch decides: a style with
// a pattern other than the rest for a chord; the banjo (unless it rests)
// and the guitar for a brushed one; nobody for a rest.
bool voices(const bandMember& m, int code) {
    const int number = styleOf(m.inst);
    if (code == 2) return strumsBrushed(m, number);
    if (code != 1) return false;
    if (number < 0 || number >= static_cast<int>(m.styles.size())) return false;
    const pattern play = m.styles[number].play;
    return play != nullptr && play != &trevantRole::easyRest;
}

// The conversion starts every role from nothing; so does the walk.
void freshRoles() {
    SoftWareInitializer();
    auto fresh = [](trevantRole& r) {
        r.rNote = 0;
        r.nType = 0;
        r.bass1st = r.bass2nd = r.bass3rd = 0;
    };
    fresh(Dummy);
    for (const bandMember& m : band()) fresh(*m.role);
}

std::string fretText(const voicing& v) {
    if (!v.plays) return "rest";
    std::string out;
    for (int f : v.frets) {
        if (!out.empty()) out += '-';
        out += std::to_string(f);
    }
    return out;
}

} // namespace

bool walkChords(const std::string& path, const trvScript& scr, std::vector<walkedChord>& chords) {
    chords.clear();
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;

    freshRoles();
    getBeat(name.data());
    TrevantConv.setModule(scr.module);
    TrevantConv.setTempo(scr.tempo);
    for (const bandMember& m : band()) setStyle(m.inst, scr.*m.style);

    char cStr[kLineChars + 1];
    chordLines lines(f);
    resetScanner();
    while (lines.next(cStr) && cStr[0] != '|') scrRead(cStr);
    resetScanner();
    lines.rewind();

    int now = fullMeasureTicks; // the lead-in measure every track begins with
    ChordReader cRead;
    while (lines.next(cStr)) {
        scrRead(cStr);
        for (int code; (code = cRead.nextChord(cStr)) != 0;) {
            walkedChord c;
            c.name = cRead.chordStr;
            c.code = code;
            c.start = now;
            c.ticks = std::max<int>(cRead.chordTicks, 0);
            for (size_t i = 0; i < band().size(); ++i) {
                if (!voices(band()[i], code)) continue;
                trevantRole& role = *band()[i].role;
                role.setChord(cRead.chordStr);
                role.makeUpChord();
                voicing& v = c.parts[i];
                v.plays = true;
                for (int s = 0; s < role.strNumber(); ++s) v.frets.push_back(role.mString[s].PlayFret);
            }
            now += c.ticks;
            chords.push_back(std::move(c));
        }
    }
    const bool failed = ferror(f) != 0;
    fclose(f);
    return !failed;
}

std::string fingeringText(const std::vector<walkedChord>& chords) {
    // Columns as wide as their widest entry, so the frets line up.
    size_t nameWidth = 1;
    std::array<size_t, 4> width{};
    for (const walkedChord& c : chords) {
        nameWidth = std::max(nameWidth, c.name.size());
        for (size_t i = 0; i < width.size(); ++i) width[i] = std::max(width[i], fretText(c.parts[i]).size());
    }
    std::string out;
    for (const walkedChord& c : chords) {
        // A chord of no length (an over-filled bar) sounds nothing.
        if (c.ticks == 0) continue;
        std::string line = c.name;
        line.resize(nameWidth + 2, ' ');
        if (c.code == 3) {
            line += "rest";
        } else {
            for (size_t i = 0; i < band().size(); ++i) {
                std::string part = std::string(band()[i].name) + " " + fretText(c.parts[i]);
                if (i + 1 < band().size()) part.resize(strlen(band()[i].name) + 1 + width[i] + 2, ' ');
                line += part;
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

} // namespace cli
