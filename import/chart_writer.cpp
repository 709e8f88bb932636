// chart_writer.cpp -- playing order, repeat lines and the chart's bars.

#include "import/chart_writer.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "chart/value_ranges.h"
#include "import/source_text.h"
#include "smf/metre.h"

namespace trvimport {

namespace {

// Ending blocks: from the bar where one starts to the bar that closes it
// (a repeat's end, a double bar, an explicit stop) or the bar before the
// next ending, repeat start or double bar.
size_t endingEnd(const std::vector<writtenBar>& bars, size_t from) {
    // An ending that a later one follows lasts to the repeat mark right before
    // that one, across double bars and sections on the way.
    for (size_t k = from; k + 1 < bars.size(); ++k) {
        if (k > from && (bars[k].endings || bars[k].repeatStart)) break;
        if (bars[k].repeatEnd) {
            if (bars[k + 1].endings) return k;
            break;
        }
    }
    for (size_t k = from; k < bars.size(); ++k) {
        const writtenBar& b = bars[k];
        if (k > from && (b.endings || b.repeatStart || b.doubleBefore)) return k - 1;
        if (b.repeatEnd || b.endingStop || b.doubleAfter) return k;
    }
    return bars.size() - 1;
}

// One jump back: from the bar ending a section to its first, times in all.
struct repeatTaken {
    size_t from = 0, to = 0;
    int    times = 2;
};

// No tune plays longer than this many bars: a loop of marks ends here.
constexpr size_t kMaxPlayed = 20000;

std::vector<size_t> unroll(const tune& t, std::vector<repeatTaken>* repeats, bool* jumped) {
    const std::vector<writtenBar>& bars = t.bars;
    std::vector<size_t> order;
    size_t pos = 0, repStart = 0;
    int pass = 1;
    bool back = false, afterJump = false, explicitOpen = false;
    size_t segno = 0, coda = bars.size(), lastEndingEnd = bars.size();
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].segno) segno = i;
        if (bars[i].coda && coda == bars.size()) coda = i;
    }
    while (pos < bars.size() && order.size() < kMaxPlayed) {
        const writtenBar& b = bars[pos];
        if (!back) {
            if (b.repeatStart) {
                repStart = pos;
                pass = 1;
                explicitOpen = true;
            } else if (b.doubleBefore && !b.endings && !explicitOpen) {
                repStart = pos;
                pass = 1;
            }
        }
        back = false;
        if (afterJump && b.toCodaBefore && coda > pos && coda < bars.size()) {
            pos = coda;
            continue;
        }
        if (b.endings) {
            const size_t end = endingEnd(bars, pos);
            const bool play = afterJump ? !(end + 1 < bars.size() && bars[end + 1].endings)
                                        : (b.endings >> std::min(pass, 31)) & 1u;
            if (!play) {
                pos = end + 1;
                continue;
            }
            lastEndingEnd = end;
        }
        order.push_back(pos);
        if (afterJump && b.fine) break;
        if (afterJump && b.toCodaAfter && coda > pos && coda < bars.size()) {
            pos = coda;
            continue;
        }
        // An ending for a later time through, after this one's repeat, asks for
        // one time more than the repeat mark says.
        const bool laterEnding = pos == lastEndingEnd && pos + 1 < bars.size() &&
                                 pass < 31 && ((bars[pos + 1].endings >> (pass + 1)) & 1u);
        if (b.repeatEnd && !afterJump) {
            if (pass < b.times || laterEnding) {
                if (repeats) repeats->push_back({pos, repStart, std::max(b.times, pass + 1)});
                ++pass;
                pos = repStart;
                back = true;
                continue;
            }
            explicitOpen = false;
            repStart = pos + 1;
        }
        // A section is done after its repeat or its last ending: a :| further on
        // goes back to here, counting afresh. Endings right after a repeat still
        // count its times through.
        const bool endingsNext = pos + 1 < bars.size() && bars[pos + 1].endings;
        if ((b.repeatEnd || pos == lastEndingEnd) && !afterJump && !endingsNext) {
            explicitOpen = false;
            repStart = pos + 1;
            pass = 1;
        }
        if (b.jump != jumpKind::none && !afterJump) {
            afterJump = true;
            if (jumped) *jumped = true;
            pos = b.jump == jumpKind::daCapo ? 0 : segno;
            back = true;
            continue;
        }
        ++pos;
    }
    return order;
}

// A line of the chart's own repeat marks, or a bar.
struct item {
    std::string line; // empty: the bar
    size_t      bar = 0;
};

// What the chart's reader plays for items: sections from a Repeat line to
// its RepeatEnd, each time through the bars outside endings and those of
// that time's ending.
std::vector<size_t> chartOrder(const std::vector<item>& items) {
    std::vector<size_t> order;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].line.empty()) {
            order.push_back(items[i].bar);
            continue;
        }
        if (items[i].line != "$*TRV:Repeat") continue;
        size_t end = i + 1;
        while (end < items.size() && items[end].line.rfind("$*TRV:RepeatEnd", 0) != 0) ++end;
        if (end == items.size()) return {};
        const std::string& close = items[end].line;
        const int times = close.size() > 16 ? std::stoi(close.substr(16)) : 2;
        for (int pass = 1; pass <= times; ++pass) {
            int ending = 0;
            for (size_t k = i + 1; k < end; ++k) {
                if (!items[k].line.empty()) {
                    if (items[k].line.rfind("$*TRV:Ending=", 0) == 0) ending = std::stoi(items[k].line.substr(13));
                    continue;
                }
                if (ending == 0 || ending == pass) order.push_back(items[k].bar);
            }
        }
        i = end;
    }
    return order;
}

// The chart's line naming the section a bar starts: the name on one line,
// its control characters blanks, at most 40 characters; empty when no name
// is left. A bar after a section's end starts one with no name, which ends
// the section before and which no one can ask for.
std::string sectionLineOf(const writtenBar& b) {
    std::string name;
    for (unsigned char c : b.section) name += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    name = trimmed(name);
    if (name.size() > 40) {
        size_t cut = 40;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut; // not inside a character
        name = trimmed(name.substr(0, cut));
    }
    return name.empty() && !b.sectionEnds ? "" : "$*TRV:Section=" + name;
}

// The written bars with the chart's repeat lines, when those play exactly
// what the marks do; empty when they cannot (jumps, nested or overlapping
// repeats, an ending for several times through).
std::vector<item> withRepeatLines(const tune& t, const std::vector<size_t>& played,
                                  const std::vector<repeatTaken>& repeats, bool jumped) {
    if (jumped) return {};
    for (const writtenBar& b : t.bars)
        if (b.coda || b.toCodaBefore || b.toCodaAfter || (b.endings & (b.endings - 1))) return {};
    // Each section once, by its first bar.
    std::vector<repeatTaken> sections;
    for (const repeatTaken& r : repeats) {
        if (sections.empty() || sections.back().to != r.to) sections.push_back(r);
        sections.back().times = std::max(sections.back().times, r.times);
    }
    std::vector<std::string> before(t.bars.size() + 1), after(t.bars.size());
    size_t reach = 0;
    for (const repeatTaken& r : sections) {
        if (r.to < reach) return {};
        before[r.to] += "$*TRV:Repeat\n";
        size_t last = r.from;
        size_t k = r.from + 1;
        while (k < t.bars.size() && t.bars[k].endings) {
            last = endingEnd(t.bars, k);
            k = last + 1;
        }
        after[last] += r.times == 2 ? "$*TRV:RepeatEnd\n" : "$*TRV:RepeatEnd=" + std::to_string(r.times) + "\n";
        reach = last + 1;
    }
    std::vector<item> items;
    for (size_t i = 0; i < t.bars.size(); ++i) {
        auto lines = [&items, i](const std::string& text) {
            size_t start = 0;
            while (start < text.size()) {
                const size_t nl = text.find('\n', start);
                items.push_back({text.substr(start, nl - start), i});
                start = nl + 1;
            }
        };
        if (const std::string named = sectionLineOf(t.bars[i]); !named.empty()) items.push_back({named, i});
        lines(before[i]);
        if (t.bars[i].endings) {
            int n = 0;
            while (!((t.bars[i].endings >> n) & 1u)) ++n;
            items.push_back({"$*TRV:Ending=" + std::to_string(n), i});
        }
        items.push_back({"", i});
        lines(after[i]);
    }
    if (chartOrder(items) != played) return {};
    return items;
}

// The metre a written one is played in: itself when the band plays it,
// else the simple metre of about its length. Beats are what the bar's marks
// count: quarters, dotted quarters in compound time, quarters in 2/2 too.
struct chartMetre {
    metre played;
    bool  exact = true;

    int marks() const { return played.compound() ? played.beats() : played.barTicks() / kTicksPerQuarter; }
    // The beat line's value: a count of quarters for the simple metres.
    std::string text() const {
        return played.unit == 4 ? std::to_string(played.count)
                                : std::to_string(played.count) + "/" + std::to_string(played.unit);
    }
    // Tempo in the chart's beats for one in quarter notes a minute.
    int tempo(int quarters) const {
        const int beat = played.beatTicks();
        return (quarters * kTicksPerQuarter * 2 + beat) / (2 * beat);
    }
};

chartMetre chartMetreOf(int num, int den) {
    if (knownMetre(num, den)) return {{static_cast<uint8_t>(num), static_cast<uint8_t>(den)}, true};
    chartMetre m;
    m.exact = false;
    const long eighths = den > 0 ? static_cast<long>(num) * 8 / den : 8;
    m.played = {static_cast<uint8_t>(eighths < 5 ? 2 : eighths < 7 ? 3 : 4), 4};
    return m;
}

std::string metreText(int num, int den) { return std::to_string(num) + "/" + std::to_string(den); }

// A chord's name in the chart: X/Y for one over a bass note not its root.
std::string spelled(const chordIn& c) {
    if (c.bass.empty() || c.name == "R" || c.name.empty()) return c.name;
    const size_t root = c.name.size() > 1 && (c.name[1] == '#' || c.name[1] == 'b') ? 2 : 1;
    return c.name.compare(0, root, c.bass) == 0 && c.bass.size() == root ? c.name : c.name + "/" + c.bass;
}

// One bar's chord names and marks: each chord but the last closed by the
// mark that ends it where it does ('/' two beats before the bar's end, ','
// one, '.' after one beat).
std::string barText(const std::vector<std::pair<std::string, int>>& chords, int beats) {
    std::string out = "|";
    int rest = beats;
    for (size_t i = 0; i < chords.size(); ++i) {
        out += chords[i].first;
        if (i + 1 == chords.size()) break;
        const int left = rest - chords[i].second;
        out += left == 2 ? " / " : left == 1 ? " , " : " . ";
        rest = left;
    }
    return out + " ";
}

struct styleRow {
    std::string_view word;
    std::string_view banjo, guitar, mandolin, fiddle;
};

// Style names, by a word they hold, to the band's styles; the first row
// whose word the name holds wins.
constexpr styleRow kStyles[] = {
    {"bluegrass", "Trv Role", "Carter", "Beat", "Beat"},
    {"waltz", "Slow Back", "SoftArpeggio", "Cross", "Long Tone"},
    {"cajun", "Old Time", "Carter", "Beat", "Cajun"},
    {"jig", "Jig", "Jig", "Beat", "Beat"},
    {"reel", "Trv Role 4", "Carter 4", "Beat", "Beat 4"},
    {"hornpipe", "Trv Role", "Carter 4", "Beat", "Beat"},
    {"breakdown", "Trv Role 4", "Carter 4", "Beat", "Beat 4"},
    {"old time", "Old Time", "Carter", "Beat", "Beat"},
    {"old-time", "Old Time", "Carter", "Beat", "Beat"},
    {"bossa", "Back Up", "Bossa Nova", "Beat", "Long Tone"},
    {"latin", "Back Up", "Bossa Nova", "Beat", "Long Tone"},
    {"samba", "Back Up", "Bossa Nova", "Beat", "Long Tone"},
    {"gospel", "Slow Back", "Tripple", "Cross", "Long Tone"},
    {"hymn", "Slow Back", "SoftArpeggio", "Cross", "Long Tone"},
    {"ballad", "Slow Back", "Ballade", "Cross", "Long Tone"},
    {"slow", "Slow Back", "Ballade", "Cross", "Long Tone"},
    {"swing", "Back Up", "Beat Stroke", "Beat", "Beat"},
    {"shuffle", "Back Up", "Beat Stroke", "Beat", "Beat"},
    {"folk", "Back Up", "3 Finger", "Beat", "Beat"},
    {"rock", "Back Up", "Stroke", "Beat", "Beat"},
    {"pop", "Back Up", "Stroke", "Beat", "Beat"},
    {"country", "Back Up", "Carter", "Beat", "Beat"},
};

} // namespace

std::vector<size_t> playingOrder(const tune& t) { return unroll(t, nullptr, nullptr); }

std::vector<std::string> stylesFor(const std::string& style) {
    std::string lower;
    for (unsigned char c : style) lower += static_cast<char>(std::tolower(c));
    for (const styleRow& row : kStyles)
        if (lower.find(row.word) != std::string::npos)
            return {std::string(row.banjo), std::string(row.guitar), std::string(row.mandolin), std::string(row.fiddle)};
    return {};
}

chartText writeChart(tune& t) {
    chartText out;
    auto line = [&out](const std::string& text, place from) {
        out.text += text;
        out.text += '\n';
        out.lineSource.push_back(from);
    };
    std::vector<repeatTaken> repeats;
    bool jumped = false;
    const std::vector<size_t> played = unroll(t, &repeats, &jumped);
    if (played.size() >= kMaxPlayed) t.warn(t.at, "the repeats and jumps play more than 20000 bars; the rest is left out");
    std::vector<item> items = withRepeatLines(t, played, repeats, jumped);
    if (items.empty())
        for (size_t i : played) {
            // A section is named each time its first bar is played.
            if (const std::string named = sectionLineOf(t.bars[i]); !named.empty()) items.push_back({named, i});
            items.push_back({"", i});
        }
    // A first bar shorter than the metre with no chord is a lead-in the band sits out.
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].line.empty()) continue;
        const writtenBar& first = t.bars[items[k].bar];
        int units = 0;
        for (const chordIn& c : first.chords) units += c.units;
        const bool rests = std::all_of(first.chords.begin(), first.chords.end(),
                                       [](const chordIn& c) { return c.name == "R" || c.name.empty(); });
        if (first.fullUnits > units && rests && items[k].bar == 0) items.erase(items.begin() + static_cast<long>(k));
        break;
    }

    // The metre of each bar in the chart, warned once for each one changed.
    std::set<std::string> warnedMetres;
    bool offBeat = false;
    auto metreOf = [&](const writtenBar& b) {
        const chartMetre m = chartMetreOf(b.num, b.den);
        const std::string written = metreText(b.num, b.den);
        if (!m.exact && warnedMetres.insert(written).second)
            t.warn(b.at, "metre " + written + " is not one the band plays (2/4, 3/4, 4/4, 6/8, 9/8, 12/8, 2/2): played as " +
                             metreText(m.played.count, m.played.unit));
        return m;
    };
    chartMetre first = chartMetreOf(4, 4);
    for (const item& it : items)
        if (it.line.empty()) {
            first = metreOf(t.bars[it.bar]);
            break;
        }
    // The tempo counts each metre's beat: the tune's quarters a minute in it.
    auto tempoIn = [&](const chartMetre& m, place at) {
        const int tempo = m.tempo(t.tempo);
        const int kept = kTempoRange.nearest(tempo);
        if (kept != tempo) t.warn(at, "tempo " + std::to_string(tempo) + " played as " + std::to_string(kept));
        return "$*TRV:Tempo=" + std::to_string(kept);
    };

    line("$" + metreText(first.played.count, first.played.unit), t.at);
    // Read as a lead sheet: a slash chord's bass is played.
    line("$*TRV:Notation=LeadSheet", t.at);
    // A title is one comment line, whatever its source held.
    std::string title = t.title;
    for (char& c : title)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (!trimmed(title).empty()) line("$ " + trimmed(title), t.at);
    if (t.tempo > 0) line(tempoIn(first, t.at), t.at);
    if (t.hasKey) line("$*TRV:Key=" + std::to_string(kKeyRange.nearest(t.sharps)) + ":" + (t.minor ? "1" : "0"), t.at);
    const std::vector<std::string> styles = stylesFor(t.style);
    if (!styles.empty()) {
        static constexpr const char* kParts[] = {"BANJO", "GUITAR", "MANDLIN", "FIDDLE"};
        for (size_t p = 0; p < 4; ++p) line(std::string("$*") + kParts[p] + ":" + styles[p], t.at);
    }

    // The bars, four a line; a repeat line, a metre change or a section
    // starts a new one.
    std::string pending;
    place pendingAt;
    int barsOnLine = 0;
    chartMetre current = first;
    std::string lastChord = "R";
    auto flush = [&] {
        if (barsOnLine == 0) return;
        line(pending + "|", pendingAt);
        pending.clear();
        barsOnLine = 0;
    };
    for (const item& it : items) {
        if (!it.line.empty()) {
            flush();
            line(it.line, t.bars.empty() ? t.at : t.bars[std::min(it.bar, t.bars.size() - 1)].at);
            continue;
        }
        const writtenBar& b = t.bars[it.bar];
        const chartMetre m = metreOf(b);
        if (!(m.played == current.played)) {
            flush();
            line("$*TRV:Beat=" + m.text(), b.at);
            if (t.tempo > 0 && m.played.beatTicks() != current.played.beatTicks()) line(tempoIn(m, b.at), b.at);
            current = m;
        }
        const int barBeats = m.marks();
        if (barsOnLine == 4 || (b.doubleBefore && barsOnLine > 0)) flush();
        // Chord starts in the bar's units, moved to the nearest beat.
        int total = 0;
        for (const chordIn& c : b.chords) total += std::max(c.units, 0);
        // A short bar (a repeat's last, before a lead-in) is played whole, its last chord going on.
        if (b.fullUnits > total) total = b.fullUnits;
        std::vector<std::pair<std::string, int>> chords;
        if (b.chords.empty() || total == 0) {
            chords.push_back({lastChord, barBeats});
        } else {
            int start = 0;
            std::vector<std::pair<std::string, int>> starts;
            for (const chordIn& c : b.chords) {
                const long scaled = static_cast<long>(start) * barBeats;
                if (scaled % total) offBeat = true;
                const int at = static_cast<int>((scaled * 2 + total) / (2L * total));
                std::string name = c.name.empty() ? (starts.empty() ? lastChord : starts.back().first) : c.name;
                // A bass note alone ("W/F#") goes under the chord sounding.
                if (!c.bass.empty() && name != "R") name = spelled({name.substr(0, name.find('/')), 0, {}, c.bass});
                if (!starts.empty() && starts.back().second == at) starts.back().first = name;
                else starts.push_back({name, at});
                start += std::max(c.units, 0);
            }
            for (size_t i = 0; i < starts.size(); ++i) {
                const int end = i + 1 < starts.size() ? starts[i + 1].second : barBeats;
                if (end <= starts[i].second) continue;
                if (!chords.empty() && chords.back().first == starts[i].first) chords.back().second += end - starts[i].second;
                else chords.push_back({starts[i].first, end - starts[i].second});
            }
            if (chords.empty()) chords.push_back({lastChord, barBeats});
        }
        lastChord = chords.back().first;
        if (barsOnLine == 0) pendingAt = b.at;
        pending += barText(chords, barBeats);
        ++barsOnLine;
    }
    flush();
    if (offBeat) t.warn(t.at, "chords between the beats were moved to the nearest beat");
    return out;
}

} // namespace trvimport
