// practice.cpp -- the practice settings' share of the walk: transposed chord
// names and key signatures, and the lines a pass plays.

#include "conversion/practice.h"

#include <strings.h>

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
    return static_cast<int>(std::clamp(scaled, long(kTempoRange.least), long(kTempoRange.most)));
}

int practiceSettings::trainedTempo(int tempo, int shift) const {
    int t = tempo + shift;
    if (tempoLimit > 0) t = shift > 0 ? std::min(t, std::max(tempo, tempoLimit)) : std::max(t, std::min(tempo, tempoLimit));
    return kTempoRange.nearest(t);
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
            controlRecord(e, 0xB0 | (kCountInChannel - 1), 7, static_cast<uint8_t>(kDataRange.nearest(practice.clickVolume)));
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

// A repeat mark, as the settings reader reads it; none for any other line.
struct repeatMark {
    enum kind { none, start, end, ending } what = none;
    int number = 0;
};

repeatMark markOf(const char* line) {
    // Repeat marks start "$*TRV:R" or "$*TRV:E", as no chord or style line
    // does; a tempo or beat line of every pass is not read for them.
    if (familyOf(line) != lineFamily::trv || line[3] != 'R' || line[4] != 'V' || line[5] != ':' ||
        (line[6] != 'R' && line[6] != 'E'))
        return {};
    const settingsLine s = readSettingsLine(line);
    if (!s.ok()) return {};
    switch (s.kind) {
    case settingKind::repeatStart: return {repeatMark::start, 0};
    case settingKind::repeatEnd: return {repeatMark::end, s.value};
    case settingKind::ending: return {repeatMark::ending, s.value};
    default: return {};
    }
}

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

passLines::passLines(chordLines& t, const recordWins& w, chartChecks* l, barWindow b)
    : text(t), wins(w), warn(l), bodyWins(w.module || std::ranges::any_of(w.style, [](bool b) { return b; })),
      window(b) {}

namespace {

// The scanner's kinds of character: a name's, a line's end, a bar line.
bool endsLine(char c) { return c == '\n' || c == '$' || c == 0; }
bool isBarLine(char c) { return c == '|' || c == '!'; }
bool inName(char c) {
    return !endsLine(c) && !isBarLine(c) && c != ' ' && c != '\t' && c != '/' && c != ',' && c != '.';
}

} // namespace

barEnds::barEnds(const char* line) {
    char name[8] = {};
    bool named = false;     // a name read on the line: a bar line ends a bar
    bool barNamed = false;  // the bar being read has a name of its own
    bool started = false;   // the bar has anything but blanks before its name
    for (int pos = 0; !endsLine(line[pos]); ++pos) {
        const char c = line[pos];
        if (isBarLine(c)) {
            if (named) {
                if (!ends.empty()) ends.back().named = barNamed;
                end e{pos, false, {}};
                memcpy(e.carried, name, sizeof name);
                ends.push_back(e);
            }
            barNamed = started = false;
            continue;
        }
        if (!inName(c)) {
            if (c != ' ' && c != '\t') started = true;
            continue;
        }
        // As the scanner reads a name: seven characters at most, a longer
        // word going on as a name of its own.
        int n = 0;
        while (n < 7 && inName(line[pos])) name[n++] = line[pos++];
        name[n] = 0;
        --pos;
        if (!started) barNamed = true;
        started = named = true;
    }
    if (!ends.empty()) ends.back().named = barNamed;
}

bool sectionLine(const char* line, std::string& name) {
    if (readSettingsLine(line).kind != settingKind::section) return false;
    name = line + sizeof "$*TRV:Section=" - 1;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    name.erase(0, name.find_first_not_of(" \t"));
    return true;
}

int64_t passBars(chordLines& text) {
    const recordWins none;
    char cStr[kLineChars + 1];
    int64_t bars = 0;
    text.rewind();
    passLines lines(text, none, nullptr);
    while (lines.next(cStr))
        if (cStr[0] != '$') bars += static_cast<int64_t>(barEnds(cStr).ends.size());
    text.rewind();
    return bars;
}

barWindow sectionBars(chordLines& text, const std::string& name, int64_t& bars) {
    const recordWins none;
    char cStr[kLineChars + 1];
    barWindow found;
    bool inside = false;
    bars = 0;
    text.rewind();
    passLines lines(text, none, nullptr);
    while (lines.next(cStr)) {
        if (std::string named; sectionLine(cStr, named)) {
            const bool same = strcasecmp(named.c_str(), name.c_str()) == 0;
            if (same && found.from == 0) found.from = bars + 1;
            if (!same && inside) found.to = bars;
            inside = same && found.to == 0;
            continue;
        }
        if (cStr[0] != '$') bars += static_cast<int64_t>(barEnds(cStr).ends.size());
    }
    if (inside) found.to = bars;
    // A section line with no bar after it names no bar.
    if (found.from > found.to) found = {};
    text.rewind();
    return found;
}

std::vector<std::string> sectionNames(chordLines& text) {
    const recordWins none;
    char cStr[kLineChars + 1];
    std::vector<std::string> names;
    std::string pending;
    bool open = false; // a section line whose first bar is still to come
    text.rewind();
    passLines lines(text, none, nullptr);
    while (lines.next(cStr)) {
        if (std::string named; sectionLine(cStr, named)) {
            pending = std::move(named);
            open = true;
            continue;
        }
        if (!open || cStr[0] == '$' || barEnds(cStr).ends.empty()) continue;
        open = false;
        if (pending.empty()) continue; // the bars after a section's end
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return strcasecmp(n.c_str(), pending.c_str()) == 0;
        });
        if (!known) names.push_back(pending);
    }
    text.rewind();
    return names;
}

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
    if (familyOf(cStr) < lineFamily::trv || !wins.any()) return false;
    const settingsLine s = readSettingsLine(cStr);
    switch (s.kind) {
    case settingKind::module: return wins.module;
    case settingKind::style: {
        const size_t part = static_cast<size_t>(partOf(*s.part));
        return part < wins.style.size() && wins.style[part];
    }
    case settingKind::tempo: return inHead && wins.tempo;
    case settingKind::channel:
        return inHead && (wins.channel[static_cast<size_t>(s.channel - 1)] & s.channelValue->bit) != 0;
    default: return false;
    }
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
    if (pastWindow) return false;
    for (;;) {
        const bool got = nextPlayed(cStr);
        if (!got || !window.any()) return got;
        switch (inWindow(cStr)) {
        case windowed::keep: return true;
        case windowed::drop: break;
        case windowed::end: pastWindow = true; return false;
        }
    }
}

passLines::windowed passLines::inWindow(char* cStr) {
    const int64_t first = std::max<int64_t>(window.from, 1);
    const int64_t last = window.to > 0 ? window.to : INT64_MAX;
    cutColumn = 0;
    if (barsPlayed >= last) return windowed::end;
    // A settings line before the window sets what its first bar starts with.
    if (cStr[0] == '$') return windowed::keep;
    const barEnds bars(cStr);
    const int64_t lineFirst = barsPlayed + 1;
    barsPlayed += static_cast<int64_t>(bars.ends.size());
    if (barsPlayed < first) return windowed::drop;
    const size_t from = static_cast<size_t>(std::max(first, lineFirst) - lineFirst);
    const bool toLineEnd = barsPlayed <= last;
    if (from == 0 && toLineEnd) return windowed::keep;
    // From the bar line before the first bar kept to the one after the last,
    // the first bar given the name it would have carried over.
    const int begin = from == 0 ? 0 : bars.ends[from - 1].at;
    const size_t length = toLineEnd ? strlen(cStr + begin)
                                    : static_cast<size_t>(bars.ends[static_cast<size_t>(last - lineFirst)].at - begin + 1);
    std::string cut(cStr + begin, length);
    if (!toLineEnd) cut += '\n';
    // The name carried over was read before the cut: the line grows no longer.
    int inserted = 0;
    if (from > 0) {
        cut[0] = '|'; // the line starts as a chord line does; an opening mark plays nothing
        if (!bars.ends[from - 1].named) {
            const char* carried = bars.ends[from - 1].carried;
            cut.insert(1, carried);
            inserted = static_cast<int>(strlen(carried));
        }
    }
    memcpy(cStr, cut.c_str(), cut.size() + 1);
    cutColumn = begin - inserted;
    return windowed::keep;
}

bool passLines::nextPlayed(char* cStr) {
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
