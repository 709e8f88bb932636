// abc.cpp -- ABC tunes: the notes only timed, the chords placed.

#include "import/abc.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <utility>

#include "import/chord_names.h"
#include "import/source_text.h"

namespace trvimport {

namespace {

// Time is counted in ticks, 480 a quarter note.
constexpr long kWhole = 1920;

// A ratio kept as two whole numbers, used for note lengths and for the factors that stretch or
// shrink a note. It is not reduced to lowest terms, and the default 1/1 changes nothing when
// multiplied in.
struct fraction {
    long num = 1, den = 1;
};

// "3/4", "C" (4/4), "C|" (2/2); false for "none" or nonsense.
bool metreOf(const std::string& v, int& num, int& den) {
    // Both outputs are written only on success, so a caller may pass the metre in force and still
    // have it after a false.
    if (v == "C") return num = 4, den = 4, true;
    if (v == "C|") return num = 2, den = 2, true;
    const size_t slash = v.find('/');
    // At most two digits on each side of the slash, and at least one. With the digit check below,
    // this keeps std::stoi from throwing on empty, non-numeric or oversized text.
    if (slash == std::string::npos || slash == 0 || slash > 2 || v.size() - slash - 1 > 2 || v.size() == slash + 1)
        return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (i != slash && !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    const int n = std::stoi(v.substr(0, slash)), d = std::stoi(v.substr(slash + 1));
    if (n <= 0 || d <= 0) return false; // nonsense leaves the metre as it was
    num = n, den = d;
    return true;
}

// Reads a note length such as "1/8": up to two digits over up to three. f changes only on success,
// which lets field() hand over unit_ itself and tempoOf() skip a word that is no length.
bool lengthOf(const std::string& v, fraction& f) {
    const size_t slash = v.find('/');
    if (slash == std::string::npos || slash == 0 || slash > 2 || v.size() == slash + 1 || v.size() - slash - 1 > 3)
        return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (i != slash && !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    const fraction read{std::stol(v.substr(0, slash)), std::stol(v.substr(slash + 1))};
    if (read.num <= 0 || read.den <= 0) return false; // nonsense leaves the length as it was
    f = read;
    return true;
}

// "1/4=120", "3/8=100", "120" (of the note length), with text in quotes around.
int tempoOf(const std::string& v, fraction unit) {
    // Text in quotes is cut out first, so "Allegro" 1/4=120 leaves 1/4=120. A quote with no
    // partner drops the rest of the value.
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '"') {
            const size_t close = v.find('"', i + 1);
            if (close == std::string::npos) break;
            i = close;
            continue;
        }
        s += v[i];
    }
    s = trimmed(s);
    const size_t eq = s.find('=');
    std::string count = trimmed(eq == std::string::npos ? s : s.substr(eq + 1));
    if (eq != std::string::npos) {
        // Several beat notes ("1/8 3/8=80") add up.
        fraction total{0, 1};
        std::string beats = s.substr(0, eq);
        size_t i = 0;
        while (i < beats.size()) {
            while (i < beats.size() && std::isspace(static_cast<unsigned char>(beats[i]))) ++i;
            const size_t b = i;
            while (i < beats.size() && !std::isspace(static_cast<unsigned char>(beats[i]))) ++i;
            fraction f;
            if (i > b && lengthOf(beats.substr(b, i - b), f)) {
                // Adds by cross-multiplying. For "1/8 3/8=80", 0/1 becomes 1/8 and then (1*8 +
                // 3*8)/64 = 32/64, a half note. The sum replaces unit, which is this function's
                // own copy, so the tune's note length is untouched.
                total = {total.num * f.den + f.num * total.den, total.den * f.den};
            }
        }
        if (total.num > 0) unit = total;
    }
    // 0 stands for no tempo: field() then still accepts a later Q:, and the chart gets no tempo
    // line. The limit of four digits keeps std::stol in range.
    if (count.empty() || count.size() > 4 || !std::all_of(count.begin(), count.end(), ::isdigit)) return 0;
    // Quarter notes a minute.
    return static_cast<int>(std::stol(count) * unit.num * 4 / unit.den);
}

// "AABB", "A2B", "(AB)2C": the parts in the order they are played.
std::string partOrder(const std::string& v, int depth = 0) {
    // Each round takes one letter or one bracketed group, reads the count after it and appends it
    // that many times; groups are expanded by recursion. The length limit is tested between
    // rounds, so the last piece may carry the result past 200. A bracket nested deeper than the
    // depth limit is skipped and its letters are read one by one.
    std::string out;
    for (size_t i = 0; i < v.size() && out.size() < 200; ++i) {
        std::string piece;
        if (v[i] == '(' && depth < 4) {
            int level = 1;
            size_t j = i + 1;
            while (j < v.size() && level > 0) {
                if (v[j] == '(') ++level;
                if (v[j] == ')') --level;
                ++j;
            }
            // j has stopped just past the closing bracket. In "(AB)2C" i is 0 and j is 4, so two
            // characters from 1 are expanded, and i then moves to the bracket so that the count is
            // read next. The subtraction is unsigned and wraps when "(" is the last character; the
            // comparison turns that into an empty piece.
            piece = partOrder(v.substr(i + 1, j - i - 2 < v.size() ? j - i - 2 : 0), depth + 1);
            i = j - 1;
        } else if (std::isalpha(static_cast<unsigned char>(v[i]))) {
            piece = std::string(1, v[i]);
        } else {
            continue;
        }
        int times = 0;
        while (i + 1 < v.size() && std::isdigit(static_cast<unsigned char>(v[i + 1])) && times < 100)
            times = times * 10 + (v[++i] - '0');
        // A missing count and a count of 0 both play the piece once.
        for (int k = 0; k < std::max(times, 1); ++k) out += piece;
    }
    return out;
}

// Turns the fields and music lines of one tune into bars. Notes only move the clock pos_, chords
// are stored at its current value, and a bar line makes closeBar() turn both into a writtenBar and
// reset them. The caller passes the header fields first, since they set the metre, note length and
// part order the body is read with, then the body in file order, and calls finish() once, because
// the bars reach the tune only there.
class tuneReader {
public:
    // Both arguments are kept as references, so they must outlive the reader.
    tuneReader(const sourceLines& lines, tune& t) : lines_(lines), t_(t) {}

    // A header or body field line "K:G".
    bool field(char name, const std::string& value, place at, bool inBody) {
        // The result tells readAbc() that the body begins: it is true for K: whatever the key
        // says, even when no signature can be read from it.
        switch (name) {
        // The first title that is not empty stays; later T: lines do not replace it.
        case 'T': if (t_.title.empty()) t_.title = value; break;
        case 'M':
            if (!metreOf(value, num_, den_) && value != "none" && !value.empty())
                t_.warn(at, "metre '" + value + "' is not read; the tune stays in " + std::to_string(num_) + "/" +
                                std::to_string(den_));
            // Until an L: is read, the note length follows the metre: a sixteenth below 3/4 and an
            // eighth from there up. For 2/4, 8 < 12 gives 1/16; for 6/8, 24 < 24 is false and
            // gives 1/8.
            if (!lengthSet_) unit_ = num_ * 4 < 3 * den_ ? fraction{1, 16} : fraction{1, 8};
            break;
        case 'L':
            if (lengthOf(value, unit_)) lengthSet_ = true;
            else t_.warn(at, "note length '" + value + "' is not read");
            break;
        case 'Q':
            // A tempo without a beat note is counted in the length in force at this moment, so an
            // L: further down does not change it. Only the header sets the tempo, and the first
            // value that can be read stays.
            if (!inBody && t_.tempo == 0) t_.tempo = tempoOf(value, unit_);
            break;
        case 'K': {
            std::string key = value.substr(0, value.find_first_of(" \t%"));
            std::string low = lowerCase(key);
            if (!low.empty() && !inBody && low != "none" && low != "hp") {
                // Modes: the signature of their major or minor relative.
                const std::string mode = low.size() > 1 ? low.substr(low[1] == '#' || low[1] == 'b' ? 2 : 1) : "";
                static const std::map<std::string, int> kModeShift = {
                    {"", 0}, {"maj", 0}, {"ion", 0}, {"m", 0}, {"min", 0}, {"aeo", 0},
                    {"mix", -1}, {"dor", -2}, {"phr", -4}, {"lyd", 1}, {"loc", -5}};
                const auto shift = kModeShift.find(mode.substr(0, std::min<size_t>(mode.size(), 3)));
                if (shift != kModeShift.end()) {
                    const bool minorMode = mode.rfind("m", 0) == 0 && mode.rfind("mix", 0) != 0;
                    std::string root = key.substr(0, key.size() - mode.size());
                    int sharps = 0;
                    bool minor = false;
                    if (keyOfName(root, sharps, minor)) {
                        t_.hasKey = true;
                        t_.minor = minorMode || mode.rfind("aeo", 0) == 0;
                        // The shift moves the root's major signature to that of the mode, and a
                        // minor key has three sharps fewer than the major on its root. With 3
                        // sharps for A, "Ador" gives 3 - 2 = 1; with 4 for E, "Em" gives 4 - 3 =
                        // 1.
                        t_.sharps = sharps + shift->second - (t_.minor ? 3 : 0);
                        // Past seven sharps or flats there is no ordinary signature, so the tune
                        // is left without a key.
                        if (t_.sharps < -7 || t_.sharps > 7) t_.hasKey = false;
                    }
                }
            }
            break;
        }
        case 'P':
            if (inBody) startPart(trimmed(value), at);
            else order_ = partOrder(value);
            break;
        default: break;
        }
        return name == 'K';
    }

    // Reads one line of music, choosing a branch by the character at i; each branch must move i
    // forward or the loop would not end. The order of the tests matters: "[" may open an inline
    // field, a bar line, an ending or a chord of notes, and the last is tried when the others do
    // not fit. offset is where the line starts in the whole text, so that warnings point at the
    // source.
    void bodyLine(std::string_view s, size_t offset) {
        size_t i = 0;
        const size_t n = s.size();
        auto at = [&](size_t k) { return lines_.at(offset + k); };
        while (i < n) {
            const char c = s[i];
            if (c == '%') break;
            if (c == '"') {
                const size_t close = s.find('"', i + 1);
                if (close == std::string_view::npos) {
                    t_.warn(at(i), "a chord's quote is not closed on its line");
                    break;
                }
                chordSymbol(std::string(s.substr(i + 1, close - i - 1)), at(i));
                i = close + 1;
            } else if (c == '!' || (c == '+' && s.find('+', i + 1) != std::string_view::npos &&
                                    i + 1 < n && std::isalpha(static_cast<unsigned char>(s[i + 1])))) {
                const size_t close = s.find(c, i + 1);
                // Decorations, and the grace notes in braces below, take no time, so they are
                // skipped whole without moving the clock.
                i = close == std::string_view::npos ? n : close + 1;
            } else if (c == '{') {
                const size_t close = s.find('}', i + 1);
                i = close == std::string_view::npos ? n : close + 1;
            } else if (c == '[' && i + 2 < n && std::isalpha(static_cast<unsigned char>(s[i + 1])) && s[i + 2] == ':') {
                const size_t close = s.find(']', i);
                const std::string inside(s.substr(i + 1, (close == std::string_view::npos ? n : close) - i - 1));
                // The test above guarantees a letter and a colon, so inside holds at least two
                // characters. The field counts as one in the body: it can change metre, note
                // length or part from here on, but not the tune's tempo or key.
                field(inside[0], trimmed(inside.substr(2)), at(i), true);
                i = close == std::string_view::npos ? n : close + 1;
            } else if (c == '|' || (c == ':' && i + 1 < n && (s[i + 1] == '|' || s[i + 1] == ':')) ||
                       (c == '[' && i + 1 < n && (s[i + 1] == '|' || std::isdigit(static_cast<unsigned char>(s[i + 1]))))) {
                i = barLine(s, i, at(i));
            } else if (c == '[') {
                // A chord of notes: as long as its first note.
                size_t j = i + 1;
                // The inner notes are measured but not advanced over, so the group moves the clock
                // once and uses up one note of a tuplet. With eighths, "[CEG]2" is 240 * 2 = 480
                // ticks. -1 marks that no note has been met; a group without one takes no time.
                long first = -1;
                while (j < n && s[j] != ']') {
                    if (std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '^' || s[j] == '_' || s[j] == '=') {
                        const long d = note(s, j);
                        if (first < 0) first = d;
                    } else {
                        ++j;
                    }
                }
                i = std::min(j + 1, n);
                const fraction m = lengthFactor(s, i);
                advance(first < 0 ? 0 : first * m.num / m.den, at(i));
            } else if (c == '(' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                tuplet(s, i);
            } else if (c == '>' || c == '<') {
                int count = 0;
                while (i < n && s[i] == c) ++i, ++count;
                // The note before longer by half (a dotted note), the next shorter.
                const long part = lastNote_ / (count == 1 ? 2 : 4) * (count == 1 ? 1 : 3);
                // The note before has already moved the clock, so its change is applied to pos_
                // afterwards, while the next note's factor waits for advance(). With two eighths
                // of 240, ">" gives 360 and 120, ">>" gives 420 and 60, and "<" gives 120 and 360;
                // the pair stays 480 in each case.
                if (c == '>') pos_ += part, nextFactor_ = {1, count == 1 ? 2 : 4};
                else pos_ -= part, nextFactor_ = {count == 1 ? 3 : 7, count == 1 ? 2 : 4};
            } else if ((c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g') || c == 'z' || c == 'x' || c == '^' ||
                       c == '_' || c == '=') {
                size_t j = i;
                const long d = note(s, j);
                i = j;
                advance(d, at(i));
            } else if (c == 'Z' || c == 'X') {
                ++i;
                int bars = 0;
                while (i < n && std::isdigit(static_cast<unsigned char>(s[i])) && bars < 1000) bars = bars * 10 + (s[i++] - '0');
                for (int k = 0; k < std::max(bars, 1); ++k) {
                    advance(barTicks(), at(i));
                    // Each bar of rest but the last is closed here, and the last is left open for
                    // the bar line that follows. "Z4" closes three; closing the fourth too would
                    // leave that bar line without a bar of its own to mark.
                    if (k + 1 < std::max(bars, 1)) closeBar(at(i));
                }
            } else {
                ++i; // ties, slurs, spaces, decorations of one letter, line ends
            }
        }
    }

    // False when the tune has no chord.
    bool finish() {
        // The last bar may lack a bar line, so one still holding time or chords is closed first.
        if (pos_ > 0 || !chords_.empty()) closeBar({});
        if (parts_.empty() || order_.empty()) {
            bars_.swap(t_.bars);
        } else {
            // The parts in the P: order; bars before the first part come first.
            size_t firstPart = bars_.size();
            for (const auto& [label, range] : parts_) firstPart = std::min(firstPart, range.first);
            for (size_t i = 0; i < firstPart; ++i) t_.bars.push_back(bars_[i]);
            // Each part is named by its label, the same each time the order plays it.
            std::map<char, std::string> names;
            // Names are asked for once per label before the order is walked, so a part played
            // twice carries one name, not two.
            for (const auto& [label, range] : parts_) names[label] = t_.sectionNamed(std::string(1, label));
            for (char label : order_) {
                const auto p = parts_.find(label);
                if (p == parts_.end()) {
                    if (warnedParts_.insert({label, true}).second)
                        t_.warn(t_.at, std::string("part ") + label + " of the P: order is not in the tune");
                    continue;
                }
                for (size_t i = p->second.first; i < p->second.second; ++i) {
                    // A copy, since the order may play the same part again and bars_ must stay
                    // whole.
                    writtenBar b = bars_[i];
                    if (i == p->second.first) {
                        b.doubleBefore = true;
                        b.section = names[label];
                    }
                    t_.bars.push_back(std::move(b));
                }
            }
        }
        if (!anyChord_) t_.warn(t_.at, "no chords in quotes: the band rests through the tune");
        if (!t_.bars.empty()) t_.bars.front().doubleBefore = true;
        return anyChord_;
    }

private:
    long barTicks() const { return kWhole * num_ / den_; }

    // The length factor after a note: digits, slashes ("3/2", "/", "//", "/4").
    static fraction lengthFactor(std::string_view s, size_t& i) {
        // The loops stop once a number reaches five digits and the denominator is capped, which
        // bounds the products made from them. Each slash without a number halves: "/" is 1/2, "//"
        // is 1/4, "3/2" is 3/2, and no text at all is 1/1.
        long num = 0, den = 1;
        bool digits = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && num < 10000)
            num = num * 10 + (s[i++] - '0'), digits = true;
        if (!digits) num = 1;
        while (i < s.size() && s[i] == '/') {
            ++i;
            long d = 0;
            bool dd = false;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && d < 10000)
                d = d * 10 + (s[i++] - '0'), dd = true;
            den *= dd && d > 0 ? d : 2;
            if (den > 1024) den = 1024;
        }
        return {std::max(num, 0L), den};
    }

    // One note or rest at s[i]: its ticks; i moves past it.
    long note(std::string_view s, size_t& i) {
        while (i < s.size() && (s[i] == '^' || s[i] == '_' || s[i] == '=')) ++i;
        if (i < s.size()) ++i; // the letter
        while (i < s.size() && (s[i] == '\'' || s[i] == ',')) ++i;
        const fraction m = lengthFactor(s, i);
        // Multiplies before dividing, so rounding down happens once. With a note length of 1/8,
        // "A3/2" is 1920*1*3 / (8*2) = 360 ticks.
        return kWhole * unit_.num * m.num / (unit_.den * m.den);
    }

    // Reads "(p:q:r": the next r notes are played with p in the time of q. A number left out keeps
    // its default, so "(3" means 3:2:3, and three eighths of 240 become 160 each, 480 together.
    void tuplet(std::string_view s, size_t& i) {
        ++i;
        const long p = s[i++] - '0';
        // Two, four or eight notes go in the time of three, and three or six in the time of two.
        // For other counts the metre decides: three in 3/8, 6/8, 9/8 or 12/8, otherwise two.
        long q = (p == 2 || p == 4 || p == 8) ? 3 : (p == 3 || p == 6) ? 2 : (num_ % 3 == 0 && den_ == 8 ? 3 : 2);
        long r = p;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) q = s[i++] - '0';
            if (i < s.size() && s[i] == ':') {
                ++i;
                if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) r = s[i++] - '0';
            }
        }
        if (p > 0 && q > 0) {
            tupletFactor_ = {q, p};
            tupletLeft_ = static_cast<int>(r);
        }
    }

    // Notes, rests and chords of notes all move the clock through here, where the waiting factors
    // are applied. The factor left by ">" or "<" serves one note and is then reset; the tuplet's
    // serves as many notes as tupletLeft_ counts. Both can act on the same note.
    void advance(long ticks, place) {
        if (nextFactor_.den != 1 || nextFactor_.num != 1) {
            ticks = ticks * nextFactor_.num / nextFactor_.den;
            nextFactor_ = {1, 1};
        }
        if (tupletLeft_ > 0) {
            ticks = ticks * tupletFactor_.num / tupletFactor_.den;
            --tupletLeft_;
        }
        pos_ += ticks;
        // Stores the length after scaling, because a ">" or "<" that follows must split what was
        // really played.
        lastNote_ = ticks;
    }

    void chordSymbol(std::string symbol, place at) {
        if (symbol.empty()) return;
        const char first = symbol[0];
        if (first == '^' || first == '_' || first == '<' || first == '>' || first == '@') return; // annotations
        // A chord in parentheses is one a player may leave out: played where no other chord is.
        if (first == '(') {
            // Dropped if a chord already stands at this time in the bar. If another one comes
            // later at the same time, closeBar() lets that one replace it.
            if (symbol.size() < 3 || symbol.back() != ')' || (!chords_.empty() && chords_.back().at == pos_)) return;
            symbol = symbol.substr(1, symbol.size() - 2);
        }
        symbol = symbol.substr(0, symbol.find_first_of(" \t;\n"));
        if (symbol == "N.C." || symbol == "NC" || symbol == "N.C") {
            // "R" is the chart's rest. It is placed like a chord but does not set anyChord_, so a
            // tune with nothing else still counts as having no chords.
            chords_.push_back({"R", pos_, at, ""});
            return;
        }
        const chartChord c = chordFromSymbol(symbol);
        if (!c.ok) {
            // The map remembers each symbol, so one that recurs through the tune is warned about
            // once.
            if (warned_.insert({symbol, true}).second)
                t_.warn(at, "'" + symbol + "' is no chord; it is left out");
            return;
        }
        if (!c.note.empty()) t_.warn(at, c.note);
        anyChord_ = true;
        chords_.push_back({c.name, pos_, at, c.bass});
    }

    // A bar line at s[i]: the bar before closed with its marks; the marks
    // for the next one kept. Returns where the bar line ends.
    size_t barLine(std::string_view s, size_t i, place at) {
        size_t j = i;
        std::string mark;
        while (j < s.size() && (s[j] == '|' || s[j] == ':' || s[j] == ']' || (s[j] == '[' && j + 1 < s.size() && s[j + 1] == '|')))
            mark += s[j++];
        unsigned ending = 0;
        size_t k = j;
        if (k < s.size() && s[k] == '[') ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
            while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == ',' || s[k] == '-')) {
                // Bit n stands for the ending played the n-th time through, which is how the chart
                // writer tests it: "1,2" sets bits 1 and 2, the value 6. A 0 is passed over, since
                // the times are counted from 1.
                if (std::isdigit(static_cast<unsigned char>(s[k])) && s[k] != '0') ending |= 1u << (s[k] - '0');
                ++k;
            }
            j = k;
        }
        const bool endRepeat = mark.find(":|") != std::string::npos || mark.rfind("::", 0) == 0 ||
                               (mark.size() >= 2 && mark[0] == ':' && mark[1] == ':');
        const bool startRepeat = mark.find("|:") != std::string::npos || mark.find("::") != std::string::npos;
        const bool isDouble = mark.find("||") != std::string::npos || mark.find("|]") != std::string::npos ||
                              mark.find("[|") != std::string::npos;
        // With no time or chord since the last bar line, this one closes nothing: its marks are
        // added to the bar before. So a ":|" on a new line after a "|" marks that bar instead of
        // making an empty one.
        if (pos_ > 0 || !chords_.empty()) {
            next_.repeatEnd = next_.repeatEnd || endRepeat;
            next_.doubleAfter = isDouble || endRepeat;
            closeBar(at);
        } else if (!bars_.empty()) {
            bars_.back().repeatEnd = bars_.back().repeatEnd || endRepeat;
            bars_.back().doubleAfter = bars_.back().doubleAfter || isDouble;
        }
        // Must come after closeBar(), which hands the waiting start and ending to the bar just
        // finished. Set earlier, the "|:" that opens the next bar would mark the one before it.
        pendingStart_ = pendingStart_ || startRepeat;
        if (ending) pendingEnding_ = ending;
        return j;
    }

    void startPart(const std::string& label, place at) {
        // With no P: order the parts are played as written: a label, often
        // in the middle of a bar, that names the section from the next bar
        // to start on.
        if (order_.empty()) {
            (pos_ > 0 || !chords_.empty() ? laterSection_ : nextSection_) = label.substr(0, 1);
            return;
        }
        if (pos_ > 0 || !chords_.empty()) closeBar(at);
        // The part before ends where the new one starts. A label met a second time begins a new
        // range in place of its old one.
        if (!currentPart_.empty()) parts_[currentPart_[0]].second = bars_.size();
        currentPart_ = label.substr(0, 1);
        if (!currentPart_.empty()) parts_[currentPart_[0]] = {bars_.size(), bars_.size()};
        partStart_ = true;
        partAt_ = at;
        // The marks of the bar line before a part do not carry into it.
    }

    // The bar now ended: its chords by where they start, the chord before
    // filling it up to the first.
    void closeBar(place at) {
        // Takes the marks gathered for this bar and starts the next with none. The metre is read
        // now, at the bar's end, so a change inside the bar applies to it as a whole.
        writtenBar b = next_;
        next_ = writtenBar{};
        b.num = num_;
        b.den = den_;
        b.at = barAt_.line ? barAt_ : at;
        b.repeatStart = pendingStart_;
        b.endings = pendingEnding_;
        b.doubleBefore = partStart_;
        pendingStart_ = partStart_ = false;
        if (!nextSection_.empty()) b.section = t_.sectionNamed(nextSection_);
        // A label read in the middle of this bar was held back in laterSection_; it now moves up
        // to name the next bar.
        nextSection_ = std::exchange(laterSection_, "");
        pendingEnding_ = 0;
        // At least 1, so a bar with chords but no notes has a length, and the upper bound of the
        // clamp below is never under 0.
        const long length = std::max(pos_, 1L);
        std::vector<std::pair<chord, long>> starts;
        for (const chord& c : chords_) {
            const long p = std::clamp(c.at, 0L, length - 1);
            // A chord after the last note is pulled back to the final tick. Of two chords at the
            // same time the later read stays, so no chord gets a length of 0.
            if (!starts.empty() && starts.back().second == p) starts.back().first = c;
            else starts.push_back({c, p});
        }
        // Up to its first chord a bar goes on with the chord before it is played after.
        if (!starts.empty() && starts.front().second > 0) starts.insert(starts.begin(), {chord{"", 0, b.at, ""}, 0});
        for (size_t k = 0; k < starts.size(); ++k) {
            const long end = k + 1 < starts.size() ? starts[k + 1].second : length;
            const chord& c = starts[k].first;
            b.chords.push_back({c.name, static_cast<int>(end - starts[k].second), c.where, c.bass});
        }
        if (starts.empty()) b.chords.push_back({"", static_cast<int>(length), b.at, ""});
        // The length the metre asks for, beside the length really read: the chart writer compares
        // the two to find a lead-in and to fill out a short bar.
        b.fullUnits = static_cast<int>(barTicks());
        // Counts the bar about to be pushed. Updating the end at each bar gives the last part its
        // end too, as no later label will set it.
        if (currentPart_.size()) parts_[currentPart_[0]].second = bars_.size() + 1;
        bars_.push_back(std::move(b));
        chords_.clear();
        pos_ = 0;
        barAt_ = {};
    }

    // A chord of the bar being read; at is in ticks from the start of that bar, where is its spot
    // in the source.
    struct chord {
        std::string name;
        long        at;
        place       where;
        std::string bass;
    };

    const sourceLines& lines_;
    tune&              t_;
    int                num_ = 4, den_ = 4;
    fraction           unit_{1, 8};
    bool               lengthSet_ = false;
    // pos_ is the time since the open bar began and returns to 0 in closeBar(). lastNote_ is not
    // reset there.
    long               pos_ = 0, lastNote_ = 0;
    fraction           nextFactor_{1, 1}, tupletFactor_{1, 1};
    int                tupletLeft_ = 0;
    std::vector<chord> chords_;
    std::vector<writtenBar> bars_;
    writtenBar         next_;
    // Marks read before the open bar, waiting for closeBar() to write them into it.
    bool               pendingStart_ = false, partStart_ = false;
    unsigned           pendingEnding_ = 0;
    place              barAt_, partAt_;
    std::string        order_, currentPart_;
    std::string        nextSection_, laterSection_; // with no P: order: the part the bar being read starts, the one after
    // For each label, the first bar and one past the last, as indexes into bars_. Filled only when
    // the header gave a part order.
    std::map<char, std::pair<size_t, size_t>> parts_;
    std::map<std::string, bool> warned_;
    std::map<char, bool> warnedParts_;
    bool               anyChord_ = false;
};

bool fieldLine(std::string_view l) {
    return l.size() >= 2 && std::isalpha(static_cast<unsigned char>(l[0])) && l[1] == ':';
}

} // namespace

// Splits the text into lines, gives each X: tune its own reader, and reports an error when no tune
// has bars or none has a chord.
importResult readAbc(std::string_view text) {
    importResult result;
    const sourceLines lines(text);
    std::vector<std::pair<std::string_view, size_t>> all;
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        all.push_back({text.substr(start, end - start), start});
        // Steps over "\r\n" as one line end, and over a lone "\r" or "\n" too. Each line keeps its
        // offset, from which its place in the source is found.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    bool anyChord = false;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].first.substr(0, 2) != "X:") continue;
        tune t;
        t.at = lines.at(all[i].second);
        tuneReader reader(lines, t);
        bool body = false;
        size_t k = i + 1;
        for (; k < all.size(); ++k) {
            const std::string_view l = all[k].first;
            if (l.substr(0, 2) == "X:") break;
            if (trimmed(l).empty()) {
                if (body) break; // a blank line ends the tune
                continue;
            }
            if (l[0] == '%') continue;
            if (fieldLine(l)) {
                const std::string value = trimmed(l.substr(2));
                // In the body only these fields count; lyrics and other lettered lines are skipped
                // so that their text is not read as notes.
                if (body && l[0] != 'M' && l[0] != 'L' && l[0] != 'P' && l[0] != 'K' && l[0] != 'Q') continue;
                if (reader.field(l[0], value, lines.at(all[k].second), body)) body = true;
                continue;
            }
            if (body) reader.bodyLine(l, all[k].second);
        }
        // finish() stands first because || would skip the call once an earlier tune had a chord,
        // and it is what fills t.bars, tested next.
        anyChord = reader.finish() || anyChord;
        if (t.bars.empty()) t.warn(t.at, "the tune has no bars");
        else result.tunes.push_back(std::move(t));
        // k is at the next X:, at the blank line or past the end; the loop's own step brings i
        // back to it, so a following X: is not missed.
        i = k - 1;
    }
    if (result.tunes.empty() || !anyChord) {
        result.error = result.tunes.empty() ? "no tune (an X: line with bars) in the file" : "no chords in quotes in any tune";
        result.errorAt = {1, 1};
    }
    // A result carries either tunes or an error, not both.
    if (!result.error.empty()) result.tunes.clear();
    return result;
}

} // namespace trvimport
