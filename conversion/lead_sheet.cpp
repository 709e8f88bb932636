// lead_sheet.cpp -- a chart written as a lead sheet, rewritten into the
// chart's own notation.

#include "conversion/lead_sheet.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "conversion/shown_text.h"
#include "fretboard/instrument_part.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isNoteLetter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The chart's lines, each without its end (LF, CR LF or a lone CR).
std::vector<std::string_view> linesOf(std::string_view chart) {
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (from < chart.size()) {
        size_t end = chart.find_first_of("\r\n", from);
        if (end == std::string_view::npos) {
            lines.push_back(chart.substr(from));
            break;
        }
        lines.push_back(chart.substr(from, end - from));
        from = end + (chart[end] == '\r' && end + 1 < chart.size() && chart[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Ends a name: what ends one in the chart's own reading, '$' a line's end.
bool endsName(char c) { return c == 0 || isBlank(c) || c == '|' || c == '!' || c == ',' || c == '.' || c == '$'; }

// A note name at s[i] ("F#", "Bb", "e"): its length, 0 for none; it must
// end where a name ends.
size_t noteNameAt(std::string_view s, size_t i) {
    if (i >= s.size() || !isNoteLetter(s[i])) return 0;
    size_t n = 1;
    if (i + 1 < s.size() && (s[i + 1] == '#' || s[i + 1] == 'b')) n = 2;
    const char after = i + n < s.size() ? s[i + n] : 0;
    return endsName(after) || after == '/' ? n : 0;
}

char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : 0; }

// A chord name of a lead sheet at s[i]: up to a blank or a mark, a bass after
// '/' and a parenthesised tension with its commas included. Its length.
size_t nameAt(std::string_view s, size_t i, size_t& slash) {
    slash = std::string_view::npos;
    size_t j = i;
    int depth = 0;
    while (j < s.size()) {
        const char c = s[j];
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (depth == 0 && c == '/') {
            if (isDigit(at(s, j + 1))) { // 6/9
                ++j;
                continue;
            }
            if (noteNameAt(s, j + 1) == 0) break; // a split
            slash = j;
            j += 1 + noteNameAt(s, j + 1);
            break;
        } else if (depth == 0 && endsName(c)) {
            break;
        }
        ++j;
    }
    return j - i;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string replacedAll(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Types whose nearest chord in the table is not a shorter spelling of them.
struct nearType {
    const char* type;
    const char* nearest;
};
constexpr nearType kNearTypes[] = {
    {"m11", "m9"}, {"m13", "m9"}, {"maj11", "maj9"}, {"maj13", "maj9"}, {"69", "6"}, {"m69", "m6"},
    {"7alt", "7"}, {"6add9", "6"},
};

bool knownType(const std::string& t) { return readChordType(t.c_str()) != kUnknownChordType; }

// A type of a lead sheet in the table's spelling; played: empty when the
// table has it, else the shorter chord it is played as.
std::string tableType(std::string t, bool& played) {
    played = false;
    // The fake books' symbols: a triangle a major seventh, a circle with a
    // stroke half-diminished, a circle diminished.
    if (t == "\xCE\x94") return "maj7";
    t = replacedAll(t, "\xCE\x94", "maj");
    t = replacedAll(t, "\xC3\xB8" "7", "m7-5");
    t = replacedAll(t, "\xC3\xB8", "m7-5");
    t = replacedAll(t, "\xC2\xB0", "dim");
    t = replacedAll(t, "6/9", "69");
    if (startsWith(t, "mi") && !startsWith(t, "min")) t = "m" + t.substr(2);
    if (startsWith(t, "ma") && !startsWith(t, "maj")) t = "maj" + t.substr(2);
    // Tensions in parentheses are tensions written after the type.
    std::string plain;
    for (char c : t)
        if (c != '(' && c != ')' && c != ',') plain += c;
    if (knownType(plain)) return plain;
    played = true;
    for (const nearType& n : kNearTypes)
        if (plain == n.type) return n.nearest;
    for (size_t n = plain.size(); n-- > 1;)
        if (knownType(plain.substr(0, n))) return plain.substr(0, n);
    played = false;
    return plain; // no nearer chord than the major triad: the chart's own reading tells of it
}

// A root ("C", "F#", "Bb") in capitals; lower: it was written in lower case.
std::string rootOf(std::string_view s, size_t n, bool& lower) {
    lower = s[0] >= 'a' && s[0] <= 'g';
    std::string r(1, static_cast<char>(toupper(static_cast<unsigned char>(s[0]))));
    if (n == 2) r += s[1];
    return r;
}

// Accidentals as the fake books print them.
std::string plainAccidentals(std::string_view name) {
    return replacedAll(replacedAll(std::string(name), "\xE2\x99\xAF", "#"), "\xE2\x99\xAD", "b");
}

struct spelledName {
    std::string name;
    std::string warning; // empty: none
};

spelledName tableName(std::string_view written) {
    const std::string w = plainAccidentals(written);
    size_t slash = std::string::npos;
    nameAt(w, 0, slash);
    const std::string chord = w.substr(0, slash);
    if (!isNoteLetter(chord[0])) return {std::string(written), ""};
    const size_t rootLength = chord.size() > 1 && (chord[1] == '#' || chord[1] == 'b') ? 2 : 1;
    bool lower = false, played = false;
    const std::string root = rootOf(chord, rootLength, lower);
    const std::string type = tableType(chord.substr(rootLength), played);
    std::string name = root + type;
    std::string bass;
    bool lowerBass = false;
    if (slash != std::string::npos) {
        const std::string_view y = std::string_view(w).substr(slash + 1);
        bass = rootOf(y, y.size(), lowerBass);
        name += "/" + bass;
    }
    std::string warning;
    if (played)
        warning = quotedText(std::string(written)) + " is played as " + root + type + (bass.empty() ? "" : "/" + bass) +
                  ", the nearest chord the band voices";
    else if (lower || lowerBass)
        warning = "the lower-case root in " + quotedText(std::string(written)) + " is read as " + quotedText(name);
    return {name, warning};
}

// "N.C." or "NC" (any case) at s[i], ending where a name does: its length.
size_t noChordAt(std::string_view s, size_t i) {
    const auto is = [&](std::string_view w) {
        if (s.size() < i + w.size()) return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
        const char after = at(s, i + w.size());
        return after == 0 || isBlank(after) || after == '|' || after == '!' || after == '$';
    };
    if (is("N.C.")) return 4;
    if (is("NC")) return 2;
    return 0;
}

// An ending mark at s[i]: "[1", "[2", "|1.", "|2." (the dot may go), its
// number and length.
size_t endingAt(std::string_view s, size_t i, int& number) {
    if ((s[i] != '[' && s[i] != '|') || !isDigit(at(s, i + 1)) || at(s, i + 1) == '0') return 0;
    size_t n = 2;
    if (at(s, i + 2) == '.') ++n;
    const char after = at(s, i + n);
    if (!(after == 0 || isBlank(after) || isNoteLetter(after) || after == 'N' || after == '%')) return 0;
    number = s[i + 1] - '0';
    return n;
}

// A repeat count at s[i] ("x3", "3x", "(3x)", "\u00D73"), ending where a
// name does: its length, 0 for none; times is how often the part is played.
size_t repeatCountAt(std::string_view s, size_t i, int& times) {
    const bool open = at(s, i) == '(';
    size_t j = i + (open ? 1 : 0);
    auto timesSign = [&](size_t k) -> size_t {
        if (at(s, k) == 'x' || at(s, k) == 'X') return 1;
        return k < s.size() && s.substr(k, 2) == "\xC3\x97" ? 2 : 0;
    };
    auto digits = [&](size_t k) {
        size_t n = 0;
        while (isDigit(at(s, k + n)) && n < 2) ++n;
        return isDigit(at(s, k + n)) ? 0 : n;
    };
    size_t number = 0, sign = 0, numberAt = 0;
    if ((sign = timesSign(j)) != 0 && (number = digits(j + sign)) != 0) {
        numberAt = j + sign;
    } else if ((number = digits(j)) != 0 && (sign = timesSign(j + number)) != 0) {
        numberAt = j;
    } else {
        return 0;
    }
    j += sign + number;
    if (open && at(s, j++) != ')') return 0;
    if (!(j == s.size() || endsName(s[j]))) return 0;
    times = std::stoi(std::string(s.substr(numberAt, number)));
    return times >= 1 ? j - i : 0;
}

// Where the blanks from i end.
size_t pastBlanks(std::string_view s, size_t i) {
    while (i < s.size() && isBlank(s[i])) ++i;
    return i;
}

// The rewriting of a lead sheet's chord lines, line by line.
class rewriter {
public:
    leadSheetText out;

    void settingsLine(std::string_view l, int lineNumber) { put(std::string(l), {lineNumber, 0}); }

    void chordLine(std::string_view l, int lineNumber) {
        line = lineNumber;
        if (firstChords == std::string::npos) firstChords = repeatAt = out.origins.size();
        start(0);
        size_t i = 0;
        while (i < l.size()) {
            const char c = l[i];
            int number = 0;
            if (c == '$') { // the chart's own reading ends a chord line there
                pad(i);
                piece += l.substr(i);
                break;
            }
            if (const size_t n = endingAt(l, i, number)) {
                ending(i, n, number);
                i += n;
            } else if (c == '|' && at(l, i + 1) == ':') {
                repeatStart(i);
                i += 2;
            } else if (c == ':' && at(l, i + 1) == '|' && endingAt(l, i + 1, number)) {
                repeatEnd(i); // ":|2." ends the ending before at the next one's bar line
                ++i;
            } else if (c == ':' && at(l, i + 1) == '|') {
                const size_t n = at(l, i + 2) == '|' ? 3 : 2;
                // A count just after the mark ("x3", "3x", "(3x)") says how often.
                const size_t countFrom = pastBlanks(l, i + n);
                int after = 0;
                const size_t counted = repeatCountAt(l, countFrom, after);
                if (counted) count = after;
                repeatEnd(i);
                i += n;
                if (at(l, i) == ':') { // ":|:" ends one repeat and starts the next
                    repeatStart(i - 1);
                    ++i;
                } else if (counted) {
                    i = countFrom + counted;
                }
            } else if (c == '|' && at(l, i + 1) == '|') {
                // A double bar ends the last ending, if one is open.
                if (inLastEnding) {
                    breakAt(i);
                    closeRepeat(ending_, static_cast<long>(i));
                    start(i, true);
                    pad(i + 2);
                } else {
                    barLine(i, '|');
                    pad(i + 2);
                }
                i += 2;
            } else if (c == '|' || c == '!') {
                barLine(i, c);
                ++i;
            } else if (isBlank(c) || c == '/' || c == ',' || c == '.' || c == ':') {
                pad(i);
                piece += c;
                bar += c;
                ++i;
            } else if (c == '%' && (i + 1 == l.size() || endsName(l[i + 1]))) {
                settle();
                pad(i);
                piece += previousBar;
                bar += previousBar;
                resync = true;
                ++i;
            } else if (const size_t n = repeatCountAt(l, i, number);
                       n && at(l, pastBlanks(l, i + n)) == ':' && at(l, pastBlanks(l, i + n) + 1) == '|') {
                // A count just before a ":|" is that mark's.
                count = number;
                i += n;
            } else if (const size_t n = noChordAt(l, i)) {
                settle();
                pad(i);
                piece += 'R';
                bar += "R ";
                i += n;
            } else {
                settle();
                size_t slash = 0;
                const size_t length = std::max<size_t>(nameAt(l, i, slash), 1);
                const std::string_view written = l.substr(i, length);
                const spelledName s = tableName(written);
                if (!s.warning.empty() && warned.insert(std::string(written)).second)
                    out.warnings.push_back({{line, static_cast<int>(i) + 1}, s.warning});
                pad(i);
                piece += s.name;
                bar += s.name;
                if (pieceColumn + piece.size() > i + length) resync = true;
                i += length;
            }
        }
        endPiece();
    }

    void end() {
        if (pendingEnd) closeRepeat(ending_ + 1, -1);
        else if (inLastEnding) closeRepeat(ending_, -1);
    }

private:
    void put(std::string text, lineOrigin o) {
        out.text += text;
        out.text += '\n';
        out.origins.push_back(o);
    }
    void mark(const std::string& text, size_t column) { put(text, {line, static_cast<int>(column)}); }

    // A new piece of the line at column, starting with the bar line there
    // when there is one.
    void start(size_t column, bool withBar = false) {
        piece = withBar ? "|" : "";
        pieceColumn = column;
        afterMark = withBar;
    }
    void pad(size_t column) {
        while (pieceColumn + piece.size() < column) piece += ' ';
    }
    bool holdsChords() const {
        for (char c : piece)
            if (!isBlank(c) && c != '|') return true;
        return false;
    }
    // The piece so far as a line.
    void endPiece() {
        if (holdsChords()) put(piece, {line, static_cast<int>(pieceColumn)});
        piece.clear();
    }
    void closeBar() {
        bool any = false;
        for (char c : bar) any = any || !isBlank(c);
        if (any) previousBar = bar;
        bar.clear();
    }
    // A ":|" closing the ending before is final once something other than a
    // further ending follows it.
    void settle() {
        if (!pendingEnd) return;
        pendingEnd = false;
        mark("$*TRV:RepeatEnd=" + std::to_string(ending_ + 1), pieceColumn);
        afterRepeat();
    }
    void barLine(size_t i, char c) {
        settle();
        if (afterMark && !holdsChords()) {
            // A bar line after a repeat mark or an ending, blanks between,
            // is the mark's own: it makes no empty bar.
            start(i);
            afterMark = false;
        }
        pad(i);
        piece += c;
        closeBar();
        if (resync) {
            resync = false;
            endPiece();
            start(i, true);
        }
    }
    // The bar before ends at the mark at i; the marks' line comes next.
    void breakAt(size_t i) {
        pad(i);
        const size_t last = piece.find_last_not_of(" \t");
        if (holdsChords() && piece[last] != '|' && piece[last] != '!') piece += '|';
        closeBar();
        endPiece();
    }
    void afterRepeat() {
        inRepeat = inLastEnding = false;
        ending_ = 0;
        repeatAt = out.origins.size();
    }
    void insertRepeat() {
        if (inRepeat) return;
        // A repeat with no start repeats from the tune's start, or from the
        // end of the repeat before.
        size_t offset = 0;
        for (size_t k = 0; k < repeatAt && k < out.origins.size(); ++k) offset = out.text.find('\n', offset) + 1;
        const size_t k = std::min(repeatAt, out.origins.size());
        const lineOrigin o = k < out.origins.size() ? out.origins[k] : lineOrigin{line, 0};
        out.text.insert(offset, "$*TRV:Repeat\n");
        out.origins.insert(out.origins.begin() + static_cast<long>(k), o);
        inRepeat = true;
    }
    void closeRepeat(int times, long column) {
        insertRepeat();
        mark(times == 2 ? "$*TRV:RepeatEnd" : "$*TRV:RepeatEnd=" + std::to_string(times),
             column < 0 ? pieceColumn : static_cast<size_t>(column));
        afterRepeat();
    }
    void repeatStart(size_t i) {
        settle();
        breakAt(i);
        if (inLastEnding) closeRepeat(ending_, static_cast<long>(i));
        // One inside a repeat is told of by the chart's own reading.
        mark("$*TRV:Repeat", i);
        if (!inRepeat) {
            inRepeat = true;
            ending_ = 0;
        }
        start(i, true);
    }
    void repeatEnd(size_t i) {
        settle();
        breakAt(i + 1);
        const int times = std::exchange(count, 0);
        if (ending_ > 0) {
            // The endings say how often the part is played.
            if (times)
                out.warnings.push_back({{line, static_cast<int>(i) + 1},
                                        "a repeat count after an ending is not read; the endings say how often the "
                                        "part is played"});
            pendingEnd = true; // another ending may follow
            inLastEnding = false;
        } else {
            closeRepeat(times ? times : 2, static_cast<long>(i));
        }
        start(i + 1, true);
    }
    void ending(size_t i, size_t n, int number) {
        breakAt(i);
        if (pendingEnd) {
            pendingEnd = false;
            if (number != ending_ + 1) closeRepeat(ending_ + 1, static_cast<long>(i));
            else inLastEnding = true;
        } else if (number == 1) {
            insertRepeat();
        } else if (inRepeat && ending_ > 0 && number == ending_ + 1) {
            inLastEnding = true; // the ":|" before it left out: the ending before goes back all the same
        }
        mark("$*TRV:Ending=" + std::to_string(number), i);
        if (inRepeat) ending_ = number;
        start(i, true);
        pad(i + n);
    }

    int line = 0;
    std::string piece;       // of the line being read, not yet put out
    size_t pieceColumn = 0;  // where the piece starts in the chart's line
    std::string bar, previousBar;
    bool afterMark = false;  // the piece starts at a repeat mark's or an ending's bar line
    bool resync = false;     // the piece is longer than the chart's text: a new one at the next bar line
    bool inRepeat = false;
    int count = 0;             // a repeat count read for the next ":|"; 0 none
    int ending_ = 0;           // the ending being read; 0 none
    bool pendingEnd = false;   // a ":|" ended ending ending_, and another ending may follow
    bool inLastEnding = false; // the ending after the last ":|"
    size_t repeatAt = 0;       // where a repeat that never started starts: a line of out
    size_t firstChords = std::string::npos;
    std::set<std::string> warned;
};

bool isChordLine(std::string_view l) { return !l.empty() && l[0] != '$'; }

} // namespace

int headNotation(std::string_view chart) {
    int notation = -1;
    for (std::string_view l : linesOf(chart)) {
        if (!l.empty() && l[0] == '|') break;
        if (const settingsLine s = readSettingsLine(std::string(l).c_str()); s.kind == settingKind::notation && s.ok())
            notation = s.value;
    }
    return notation;
}

leadSheetText readLeadSheet(std::string_view chart) {
    rewriter r;
    int number = 0;
    for (std::string_view l : linesOf(chart)) {
        ++number;
        if (isChordLine(l)) r.chordLine(l, number);
        else r.settingsLine(l, number);
    }
    r.end();
    return std::move(r.out);
}

placedWarning leadSheetMarks(std::string_view chart) {
    placedWarning first;
    std::vector<std::string> named;
    int number = 0;
    for (std::string_view l : linesOf(chart)) {
        ++number;
        if (!isChordLine(l)) continue;
        for (size_t i = 0; i < l.size() && named.size() < 3; ++i) {
            if (l[i] == '$') break;
            size_t n = 0;
            int ending = 0;
            if (l[i] == '|' && (at(l, i + 1) == '|' || at(l, i + 1) == ':')) n = 2;
            else if (l[i] == ':' && at(l, i + 1) == '|') n = 2;
            else if (l[i] == '[' && endingAt(l, i, ending)) n = 2;
            else if (l[i] == '%' && (i == 0 || isBlank(l[i - 1]) || l[i - 1] == '|')) n = 1;
            else if ((i == 0 || endsName(l[i - 1])) && (n = noChordAt(l, i)) != 0) {}
            else if (isNoteLetter(l[i]) && (i == 0 || endsName(l[i - 1]))) {
                size_t slash = 0;
                const size_t len = nameAt(l, i, slash);
                if (slash != std::string_view::npos) n = len;
                else i += len > 0 ? len - 1 : 0;
            }
            if (n == 0) continue;
            if (named.empty()) first.at = {number, static_cast<int>(i) + 1};
            const std::string mark(l.substr(i, n));
            if (std::find(named.begin(), named.end(), mark) == named.end()) named.push_back(mark);
            i += n - 1;
        }
        if (named.size() >= 3) break;
    }
    if (named.empty()) return first;
    first.text = "the chart writes " + quotedList(named) +
                 " as lead sheets do, but reads them in its own notation (a '/' between names splits the bar, "
                 "'||' is an empty bar, and repeat signs and '%' are no marks); to read the chart as a lead sheet, "
                 "put '$*TRV:Notation=LeadSheet' among its head lines or give --lead-sheet";
    return first;
}
