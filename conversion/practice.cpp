// practice.cpp -- the practice settings' share of the walk: transposed chord
// names and key signatures, and the lines a pass plays.

#include "conversion/practice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "conversion/band.h"
#include "conversion/chart_checks.h"
#include "conversion/trv_conv.h"
#include "fretboard/instrument_part.h"
#include "smf/track_writer.h"

recordWins recordWins::all() {
    recordWins w;
    w.module = w.tempo = true;
    w.style.fill(true);
    w.channel.fill(everyChannelValue);
    return w;
}

bool recordWins::any() const {
    return module || tempo || std::ranges::any_of(style, [](bool b) { return b; }) ||
           std::ranges::any_of(channel, [](uint8_t v) { return v != 0; });
}

int scaledTempo(int tempo, int num, int den) {
    if (den <= 0) return tempo;
    const long scaled = (2L * tempo * num + den) / (2L * den);
    return static_cast<int>(std::clamp(scaled, 20L, 240L));
}

int practiceSettings::trainedTempo(int tempo, int shift) const {
    int t = tempo + shift;
    if (tempoLimit > 0) t = shift > 0 ? std::min(t, std::max(tempo, tempoLimit)) : std::max(t, std::min(tempo, tempoLimit));
    return std::clamp(t, 20, 240);
}

bool practiceSettings::plays(int part) const {
    const size_t i = static_cast<size_t>(part);
    if (mute[i]) return false;
    const bool anySolo = std::ranges::any_of(solo, [](bool b) { return b; });
    return !anySolo || solo[i];
}

int partIndex(int inst) {
    const bandMember* m = memberOf(inst);
    return m ? static_cast<int>(m - band().data()) : -1;
}

void TrevantConvApp::clickSave(int bars, metre m, uint32_t leadIn, const std::vector<playedBar>& tuneBars) {
    // General MIDI's wood blocks: high on the bar's first beat, low on the others.
    constexpr uint8_t kAccent = 76, kClick = 77;
    constexpr int kClickTicks = 30;
    constexpr uint8_t status = 0x90 | (kCountInChannel - 1);
    trackWriter& w = *writer;
    w.beginTrack();
    auto click = [&w](bool accent) {
        const uint8_t key = accent ? kAccent : kClick;
        eventRecord e;
        noteRecord(e, status, key, accent ? 110 : 80);
        w.event(e);
        w.tickUp(kClickTicks);
        noteRecord(e, status, key, 0);
        w.event(e);
    };
    // One click a beat: two dotted quarters in 6/8, two half notes in 2/2.
    const int beats = std::max(m.beats(), 1);
    for (int bar = 0; bar < bars; ++bar)
        for (int beat = 0; beat < beats; ++beat) {
            click(beat == 0);
            w.tickUp(static_cast<int16_t>(m.beatTicks() - kClickTicks));
        }
    // The tune's clicks, each at its beat or, after a bar too short for a
    // click, as soon as the one before is over.
    uint64_t now = static_cast<uint64_t>(bars) * static_cast<uint64_t>(beats) * static_cast<uint64_t>(m.beatTicks());
    auto waitUntil = [&w, &now](uint64_t at) {
        while (now < at) {
            const auto step = static_cast<int16_t>(std::min<uint64_t>(at - now, INT16_MAX));
            w.tickUp(step);
            now += static_cast<uint64_t>(step);
        }
    };
    if (!tuneBars.empty()) {
        waitUntil(leadIn);
        // The count-in's volume is the channel's in the set-up; the tune's
        // clicks have their own.
        if (bars > 0 && practice.clickVolume != practice.countInVolume) {
            eventRecord e;
            controlRecord(e, 0xB0 | (kCountInChannel - 1), 7, static_cast<uint8_t>(std::clamp(practice.clickVolume, 0, 127)));
            w.event(e);
        }
    }
    uint64_t barStart = leadIn;
    for (const playedBar& bar : tuneBars) {
        const uint64_t beat = static_cast<uint64_t>(std::max<int16_t>(bar.measure.beatTicks(), 1));
        for (uint64_t at = barStart, k = 0; at < bar.end && k < kMostClickBeats; at += beat, ++k) {
            if (!(practice.clickBeats & (1u << k))) continue;
            waitUntil(at);
            click(k == 0);
            now += kClickTicks;
        }
        barStart = bar.end;
    }
    w.endTrack(w);
}

namespace {

int pitchClass(int n) { return ((n % 12) + 12) % 12; }

} // namespace

char* transposedName(const char* name, int semitones, char* out, size_t outSize, int keySharps) {
    static constexpr const char* kFlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    const nameRoot root = readRoot(name);
    if (root.pitch < 0) {
        snprintf(out, outSize, "%s", name);
        return out;
    }
    const int moved = pitchClass(root.pitch + semitones);
    bool flats = keySharps < 0;
    if (keySharps == 0) {
        const char accidental = root.type - name == 2 ? name[1] : 0;
        flats = accidental == 'b' || (accidental == 0 && moved != 6);
    }
    const char* slash = strchr(root.type, '/');
    const nameRoot bass = slash ? readRoot(slash + 1) : nameRoot{-1, nullptr};
    if (bass.pitch < 0) {
        snprintf(out, outSize, "%s%s", flats ? kFlatNames[moved] : rootNoteName[moved], root.type);
        return out;
    }
    // A slash bass moves with the chord, spelt as its root is.
    const int bassMoved = pitchClass(bass.pitch + semitones);
    snprintf(out, outSize, "%s%.*s/%s%s", flats ? kFlatNames[moved] : rootNoteName[moved],
             static_cast<int>(slash - root.type), root.type, flats ? kFlatNames[bassMoved] : rootNoteName[bassMoved],
             bass.type);
    return out;
}

int transposedKey(int sharps, int semitones) {
    // A fifth up is a sharp more: the major tonic is sharps fifths above C.
    const int tonic = pitchClass(sharps * 7 + semitones);
    const int moved = pitchClass(tonic * 7); // seven fifths make a semitone
    return moved > 6 ? moved - 12 : moved;
}

// ---------------------------------------------------------------------------
// The lines of a pass.

namespace {

// A repeat mark: "$*TRV:Repeat", "$*TRV:RepeatEnd" with an optional "=N"
// (the times the section is played, 2 without), "$*TRV:Ending=N".
struct repeatMark {
    enum kind { none, start, end, ending } what = none;
    int number = 0;
};

// Only blanks may follow a mark.
bool restIsBlank(const char* p) {
    while (*p != 0 && isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == 0;
}

// "=N" with N from 1 to 99, the rest blank; false for anything else.
bool numberAfter(const char* p, int& n) {
    if (*p++ != '=' || !isdigit(static_cast<unsigned char>(*p))) return false;
    long v = 0;
    while (isdigit(static_cast<unsigned char>(*p))) v = std::min(v * 10 + (*p++ - '0'), 1000L);
    if (!restIsBlank(p) || v < 1 || v > kMaxTimes) return false;
    n = static_cast<int>(v);
    return true;
}

repeatMark markOf(const char* line) {
    constexpr const char kPrefix[] = "$*TRV:";
    if (strncmp(line, kPrefix, sizeof kPrefix - 1) != 0) return {};
    const char* key = line + sizeof kPrefix - 1;
    // Most "$*TRV:" lines are tempo and beat lines, which need no compare.
    if (key[0] != 'R' && key[0] != 'E') return {};
    repeatMark m;
    if (strncmp(key, "RepeatEnd", 9) == 0) {
        m.number = 2;
        if (restIsBlank(key + 9) || numberAfter(key + 9, m.number)) m.what = repeatMark::end;
    } else if (strncmp(key, "Repeat", 6) == 0) {
        if (restIsBlank(key + 6)) m.what = repeatMark::start;
    } else if (strncmp(key, "Ending", 6) == 0) {
        if (numberAfter(key + 6, m.number)) m.what = repeatMark::ending;
    }
    return m;
}

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

} // namespace

uint64_t playedBars(chordLines& text, int times) {
    uint64_t once = 0, section = 0;
    bool inRepeat = false;
    int ending = 0;
    char cStr[kLineChars + 1];
    text.rewind();
    while (text.next(cStr)) {
        const repeatMark m = markOf(cStr);
        if (m.what == repeatMark::start && !inRepeat) {
            inRepeat = true;
            section = 0;
            ending = 0;
        } else if (m.what == repeatMark::ending && inRepeat) {
            ending = m.number;
        } else if (m.what == repeatMark::end && inRepeat) {
            once += section * uint64_t(m.number);
            inRepeat = false;
        } else if (m.what == repeatMark::none && cStr[0] != '$') {
            uint64_t marks = 0;
            for (const char* c = cStr; *c; ++c) marks += *c == '|' || *c == '!';
            const uint64_t bars = marks > 0 ? marks - 1 : 0;
            (inRepeat && ending == 0 ? section : once) += bars;
        }
    }
    if (inRepeat) once += section; // a repeat that never ends plays once
    text.rewind();
    return once * uint64_t(std::max(times, 1));
}

passLines::passLines(chordLines& t, const recordWins& w, chartChecks* l)
    : text(t), wins(w), warn(l), bodyWins(w.module || std::ranges::any_of(w.style, [](bool b) { return b; })) {}

// Marks are read from the text alone, so the text's place is the mark's.
void passLines::warning(const char* what) {
    if (warn) warn->warnAt({text.lineNumber(), text.pieceColumn() + 1}, what);
}

void passLines::record(const char* cStr, bool played) {
    section.push_back({cStr, text.lineNumber(), text.pieceColumn(), text.cutPiece(), played});
}

// A module or style line anywhere; a tempo or channel line of the head (a
// later tempo line is scaled, not passed over).
bool passLines::skipped(const char* cStr) {
    if (inHead && cStr[0] == '|') inHead = false;
    if (cStr[0] != '$' || cStr[1] != '*' || !wins.any()) return false;
    if (wins.module && startsWith(cStr, "$*TRV:Module=")) return true;
    for (size_t i = 0; i < band().size() && i < wins.style.size(); ++i) {
        const std::string key = std::string("$*") + band()[i].key + ":";
        if (wins.style[i] && startsWith(cStr, key.c_str())) return true;
    }
    if (!inHead) return false;
    if (wins.tempo && startsWith(cStr, "$*TRV:Tempo=")) return true;
    // "$*CH<n>:<name>=", n a single digit as the reader takes it; there is no
    // channel 0.
    if (startsWith(cStr, "$*CH") && cStr[4] >= '1' && cStr[4] <= '9' && cStr[5] == ':') {
        static constexpr struct {
            const char* name;
            channelValue bit;
        } kNames[] = {{"PChg=", valueProgram}, {"Vol=", valueVolume}, {"Pan=", valuePan},
                      {"Exp=", valueExpression}, {"Rev=", valueReverb}, {"Chr=", valueChorus}};
        const uint8_t given = wins.channel[static_cast<size_t>(cStr[4] - '1')];
        for (const auto& n : kNames)
            if ((given & n.bit) && startsWith(cStr + 6, n.name)) return true;
    }
    return false;
}

bool passLines::fromSection(char* cStr) {
    for (; time <= times; ++time, replayAt = 0, ending = 0) {
        while (replayAt < section.size()) {
            sectionLine& l = section[replayAt++];
            const repeatMark m = markOf(l.text.c_str());
            if (m.what == repeatMark::ending) {
                ending = m.number;
                continue;
            }
            if (ending != 0 && ending != time) continue;
            memcpy(cStr, l.text.c_str(), l.text.size() + 1);
            firstReplay = !std::exchange(l.played, true);
            return true;
        }
    }
    section.clear();
    times = 0;
    ending = 0;
    return false;
}

passLines::take passLines::taken(char* cStr) {
    const take t = takenAs(cStr);
    settle();
    return t;
}

passLines::take passLines::takenAs(char* cStr) {
    if (skipped(cStr)) return take::skip;
    const repeatMark m = markOf(cStr);
    switch (m.what) {
    case repeatMark::start:
        if (recording) {
            warning("a repeat starts inside a repeat; the mark is ignored");
        } else {
            recording = true;
            ending = 0;
            section.clear();
        }
        return take::skip;
    case repeatMark::ending:
        if (!recording) {
            warning("an ending outside a repeat; its lines are played as they stand");
            return take::skip;
        }
        ending = m.number;
        record(cStr, false);
        return take::skip;
    case repeatMark::end:
        if (!recording) {
            warning("a repeat ends that never started; the mark is ignored");
            return take::skip;
        }
        recording = false;
        times = m.number;
        // The section is played times times, its ending k the k-th time:
        // a later ending is never heard.
        for (const sectionLine& l : section) {
            const repeatMark e = markOf(l.text.c_str());
            if (warn && e.what == repeatMark::ending && e.number > times)
                warn->warnAt({l.line, l.column + 1},
                             "ending " + std::to_string(e.number) + " is never played: the repeat is played " +
                                 (times == 1 ? std::string("once") : std::to_string(times) + " times") +
                                 "; its lines are passed over");
        }
        time = 2;
        replayAt = 0;
        ending = 0;
        return take::sectionEnd;
    case repeatMark::none: break;
    }
    if (!recording) return take::play;
    const bool played = ending == 0 || ending == 1;
    record(cStr, played);
    return played ? take::play : take::skip;
}

bool passLines::fromText(char* cStr) {
    for (;;) {
        if (!text.next(cStr)) {
            if (recording) warning("a repeat never ends; its lines are played once");
            recording = false;
            return false;
        }
        switch (takenAs(cStr)) {
        case take::play: return true;
        case take::sectionEnd: return false;
        case take::skip: break;
        }
    }
}

bool passLines::nextAny(char* cStr) {
    bool got = false;
    for (;;) {
        if (times > 0 && fromSection(cStr)) got = true;
        else if (fromText(cStr)) got = true;
        else if (times != 0) continue;
        break; // a line, or the end of the text
    }
    settle();
    return got;
}

int voicingLine(const char* line) {
    constexpr char kKey[] = "$*TRV:Voicing=";
    if (strncmp(line, kKey, sizeof kKey - 1) != 0) return -1;
    std::string value(line + sizeof kKey - 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
    for (char& c : value) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (value == "classic") return kVoicingClassic;
    if (value == "player") return kVoicingPlayer;
    return -2;
}
