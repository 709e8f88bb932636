// readers.cpp -- the chord text's readers: the measure from the first line,
// the settings lines, and the scanner that splits chord lines into chords.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/chart_checks.h"
#include "conversion/chord_text.h"
#include "conversion/lead_sheet.h"
#include "conversion/shown_text.h"
#include "conversion/band.h"
#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"

namespace {

// A bar over-filled by any number of marks keeps a negative remainder that
// stops here, far from the 16-bit edge.
constexpr int kRestFloor = -30000;

int16_t lowerBounded(int ticks) { return static_cast<int16_t>(std::max(ticks, kRestFloor)); }

// "key" followed by optional blanks, an optional sign and digits: the number,
// taken as the nearest end of the 16-bit range when beyond it. Returns the
// position after the digits, or nullptr when the line does not match.
const char* matchNumber(const char* str, const char* key, int& value) {
    size_t n = strlen(key);
    if (strncmp(str, key, n) != 0) return nullptr;
    const char* p = str + n;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!isdigit(static_cast<unsigned char>(*p))) return nullptr;
    long v = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min(v * 10 + (*p - '0'), 100000L);
    if (negative) v = -v;
    value = static_cast<int>(std::clamp(v, long(INT16_MIN), long(INT16_MAX)));
    return p;
}

bool isSettingsLine(const char* str) { return str[0] == '$' && str[1] == '*'; }

// The metres the band plays, for the warnings: "2/4, 3/4, ... and 2/2".
std::string metreList() {
    std::string all;
    for (size_t i = 0; i < kMetres.size(); ++i)
        all += (i == 0 ? "" : i + 1 == kMetres.size() ? " and " : ", ") + std::to_string(kMetres[i].count) + "/" +
               std::to_string(kMetres[i].unit);
    return all;
}

// A beat line's value: a metre written "6/8", or a count of quarters ("3",
// as 3/4). A count of 2, 3 or 4 over a unit the band has no such metre in
// ("3/8") is read as that many quarters, as it always was. Returns false
// when the line holds no number.
struct beatValue {
    int count = 0, unit = 4;
    bool quarters() const { return count >= 2 && count <= 4; }
    bool known() const { return knownMetre(count, unit) || quarters(); }
    metre value() const {
        return {static_cast<uint8_t>(count), static_cast<uint8_t>(knownMetre(count, unit) ? unit : 4)};
    }
};
bool readBeatLine(const char* str, beatValue& b) {
    const char* rest = matchNumber(str, "$*TRV:Beat=", b.count);
    if (!rest) return false;
    b.unit = 4;
    if (*rest == '/' && isdigit(static_cast<unsigned char>(rest[1]))) {
        int unit = 0;
        if (!matchNumber(rest, "/", unit)) return false;
        b.unit = unit;
    }
    return true;
}

// One style line as it must read, whole: "$*<part>:<label>\n".
struct styleLine {
    std::string text;
    void (TrevantConvApp::*set)(int); // the part's style setter
    int number;
};

// Every style line there is, in buckets by the length and a few characters
// where lines differ (the part's initial, the label's end): each pass reads
// every style line, which then costs a strlen and mostly one compare.
constexpr size_t kStyleBuckets = 256;

// Precondition: len >= 3; every style line holds "$*", ':' and '\n'.
size_t styleBucket(const char* str, size_t len) {
    const auto at = [str](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(str[i])); };
    return (len * 131 + at(2) * 31 + at(len - 2) * 7 + at(len - 3)) % kStyleBuckets;
}

std::vector<std::vector<styleLine>> madeStyleLineBuckets() {
    std::vector<std::vector<styleLine>> t(kStyleBuckets);
    for (const bandMember& part : band())
        for (size_t i = 0; i < part.styles.size(); ++i) {
            styleLine s{std::string("$*") + part.key + ":" + part.styles[i].label + "\n", part.setStyle,
                        static_cast<int>(i)};
            t[styleBucket(s.text.data(), s.text.size())].push_back(std::move(s));
        }
    return t;
}

// Inline, with the making out of line: every style line of every pass asks
// for the table, and then pays the test of its guard, no call.
[[gnu::always_inline]] inline const std::vector<std::vector<styleLine>>& styleLineBuckets() {
    static const std::vector<std::vector<styleLine>> table = madeStyleLineBuckets();
    return table;
}

// Calls set(line) for every style line that str is, whole.
template <typename Set>
void forStyleLine(const char* str, Set set) {
    const size_t len = strlen(str);
    if (len < 4) return;
    // Equal lines share a bucket, in the order of the parts and styles.
    for (const styleLine& s : styleLineBuckets()[styleBucket(str, len)])
        if (s.text.size() == len && memcmp(str, s.text.data(), len) == 0) set(s);
}


// "$*CH<n>:<name>=" writes one value byte of channel n, a channel of the band.
struct channelKey {
    const char* name;
    uint8_t* (*field)(ChannelSetUpData&);
};
const channelKey kChannelKeys[] = {
    {"PChg", [](ChannelSetUpData& c) { return &c.PChange[1]; }},
    {"Vol", [](ChannelSetUpData& c) { return &c.Volume[2]; }},
    {"Pan", [](ChannelSetUpData& c) { return &c.Pan[2]; }},
    {"Exp", [](ChannelSetUpData& c) { return &c.Exp[2]; }},
    {"Rev", [](ChannelSetUpData& c) { return &c.Rev[2]; }},
    {"Chr", [](ChannelSetUpData& c) { return &c.Chorus[2]; }},
};

// The numbered keys of "$*TRV:" lines, the repeat marks' among them (the
// walk's line source takes those; what reaches the reader is malformed).
const char* const kTrvKeys[] = {"$*TRV:Module=", "$*TRV:Tempo=", "$*TRV:Beat=", "$*TRV:Key=", "$*TRV:RepeatEnd=",
                                "$*TRV:Ending="};
// The repeat marks that stand alone, without "=N".
const char* const kTrvMarks[] = {"$*TRV:Repeat", "$*TRV:RepeatEnd"};

// ---------------------------------------------------------------------------
// Checks of settings lines, for the warnings.

std::string lowered(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Letters and digits only, in lower case: "Carter 4" and "carter4" are alike.
std::string loose(std::string_view s) {
    std::string out;
    for (char c : s)
        if (isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insert, delete, replace) that turn a into b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Of the candidates, the one nearest to typed: the same but for case and
// blanks, else within a third of its length in edits; empty when none is.
std::string nearest(const std::string& typed, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const std::string& c : candidates) {
        if (loose(c) == loose(typed) && !loose(c).empty()) return c;
        const size_t d = editDistance(lowered(typed), lowered(c));
        if (d < bestDistance && d <= std::max<size_t>(1, c.size() / 3)) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void checkStyleLine(const std::string& text, const bandMember& m, chartChecks& checks) {
    const std::string label = text.substr(strlen(m.key) + 3);
    std::vector<std::string> labels;
    for (const styleEntry& e : m.styles) labels.emplace_back(e.label);
    const std::string guess = nearest(label, labels);
    std::string msg = std::string("unknown ") + m.name + " style " + quotedText(label) + "; the line is ignored";
    if (!guess.empty()) {
        msg += ": did you mean " + quotedText(std::string("$*") + m.key + ":" + guess) +
               "? (a style is written exactly, capitals and blanks counting)";
    } else {
        std::string all;
        for (const std::string& l : labels) all += (all.empty() ? "" : ", ") + l;
        msg += std::string("; the ") + m.name + "'s styles are " + all;
    }
    checks.warn(strlen(m.key) + 4, msg);
}

void checkUnknownKey(const std::string& text, chartChecks& checks) {
    std::vector<std::string> keys(std::begin(kTrvKeys), std::end(kTrvKeys));
    for (const bandMember& m : band()) {
        keys.push_back(std::string("$*") + m.key + ":");
        for (const channelKey& k : kChannelKeys)
            keys.push_back("$*CH" + std::to_string(m.channel) + ":" + k.name + "=");
    }
    // The key is the text up to its '='; without one, the line whole when it
    // is near a mark, or else up to its first ':'.
    std::string key;
    if (const size_t eq = text.find('='); eq != std::string::npos) {
        key = text.substr(0, eq + 1);
    } else {
        const std::string bare = text.substr(0, text.find_last_not_of(" \t") + 1);
        const size_t colon = text.find(':');
        key = !nearest(bare, {std::begin(kTrvMarks), std::end(kTrvMarks)}).empty() || colon == std::string::npos
                  ? bare
                  : text.substr(0, colon + 1);
    }
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
        // A repeat's count and an ending's number: digits outside 1 to 99.
        const size_t digits = text.find_first_not_of(" \t", key.size());
        const bool count = key == "$*TRV:RepeatEnd=" || key == "$*TRV:Ending=";
        const bool number = digits != std::string::npos && isdigit(static_cast<unsigned char>(text[digits])) &&
                            text.find_first_not_of("0123456789 \t", digits) == std::string::npos;
        checks.warn(static_cast<int>(key.size()) + 1,
                    count && number ? "the number in " + quotedText(text) + " is out of range, 1 to " +
                                          std::to_string(kMaxTimes) + "; the line is ignored"
                                    : "the value in " + quotedText(text) + " is not a number; the line is ignored");
        return;
    }
    // A key with '=' is one of the numbered keys; a bare one is first a mark.
    if (key.back() != '=') keys.insert(keys.begin(), std::begin(kTrvMarks), std::end(kTrvMarks));
    std::string msg = "unknown settings line " + quotedText(text) + "; it is ignored";
    int channel = 0;
    const auto played = [](int c) {
        return std::any_of(band().begin(), band().end(), [c](const bandMember& m) { return m.channel == c; });
    };
    if (sscanf(text.c_str(), "$*CH%d:", &channel) == 1 && !played(channel)) {
        msg += "; the band plays on channels";
        for (const bandMember& m : band())
            msg += std::string(" ") + std::to_string(m.channel) + " (" + m.name + ")";
    } else if (const std::string guess = nearest(key, keys); !guess.empty()) {
        msg += ": did you mean " + quotedText(guess + text.substr(key.size())) + "?";
    }
    checks.warn(1, msg);
}

} // namespace

void checkSettingsLine(const char* str, chartChecks& checks, int line) {
    if (str[1] != '*' && !isdigit(static_cast<unsigned char>(str[1]))) return; // a comment
    // A metre line: "$" and a number over a number.
    int beats = 0, unit = 0;
    if (str[0] == '$' && isdigit(static_cast<unsigned char>(str[1])) && sscanf(str, "$%d/%d", &beats, &unit) == 2) {
        const bool known = knownMetre(beats, unit);
        const std::string written = std::to_string(beats) + "/" + std::to_string(unit);
        if (line == 1 && !known)
            checks.warn(1, "metre " + written + " is not one the band plays (" + metreList() +
                               "); the line is a comment and the tune is played in 4/4");
        else if (line != 1)
            checks.warn(1, "a metre line counts only as the first line: this one is a comment and the bars stay " +
                               checks.metreName() +
                               (known ? "; to change the metre here write '$*TRV:Beat=" + written + "'"
                                      : "; the band plays " + metreList()));
        return;
    }
    if (!isSettingsLine(str)) return;
    // No style line comes here: the parts' readers took those, and a "$*T"
    // line is no style line to them. Most lines that come are right, and
    // cost what reading them costs: the line is copied only to be quoted.
    const auto lineText = [str] {
        std::string text(str);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    };
    int v = 0;
    // Tempo and beat lines, the usual ones, need one key each tried: the
    // letter after "$*TRV:" (0 for another line) tells which.
    const char trvKey = str[2] == 'T' && str[3] == 'R' && str[4] == 'V' && str[5] == ':' ? str[6] : 0;
    if (trvKey == 'T' && matchNumber(str, "$*TRV:Tempo=", v)) {
        const int column = static_cast<int>(strlen("$*TRV:Tempo=")) + 1;
        if (v < 20 || v > 240)
            checks.warn(column, "tempo " + std::to_string(v) + " is outside 20 to 240; played at " +
                                    std::to_string(std::clamp(v, 20, 240)));
        return;
    }
    if (beatValue b; trvKey == 'B' && readBeatLine(str, b)) {
        if (!b.known())
            checks.warn(static_cast<int>(strlen("$*TRV:Beat=")) + 1,
                        "beat " + std::to_string(b.count) + (b.unit != 4 ? "/" + std::to_string(b.unit) : "") +
                            " is not a metre the band plays (2, 3 or 4 quarters, or " + metreList() +
                            "); the line is ignored and the bars stay " + checks.metreName());
        return;
    }
    if (matchNumber(str, "$*TRV:Module=", v)) return;
    const auto headOnly = [&checks, &lineText]() {
        if (checks.inHead()) return false;
        checks.warn(1, "key and channel lines count only at the head of the chart, before the first bar line; " +
                           quotedText(lineText()) + " is ignored");
        return true;
    };
    if (const int voicing = trvKey == 'V' ? voicingLine(str) : -1; voicing != -1) {
        if (!checks.inHead())
            checks.warn(1, "a voicing line counts only at the head of the chart, before the first bar line; " +
                               quotedText(lineText()) + " is ignored");
        else if (voicing < 0)
            checks.warn(static_cast<int>(strlen("$*TRV:Voicing=")) + 1,
                        "a voicing line reads '$*TRV:Voicing=Classic' or '$*TRV:Voicing=Player'; " +
                            quotedText(lineText()) + " is ignored");
        return;
    }
    if (const int notation = trvKey == 'N' ? notationLine(str) : -1; notation != -1) {
        if (!checks.inHead())
            checks.warn(1, "a notation line counts only at the head of the chart, before the first bar line; " +
                               quotedText(lineText()) + " is ignored");
        else if (notation < 0)
            checks.warn(static_cast<int>(strlen("$*TRV:Notation=")) + 1,
                        "a notation line reads '$*TRV:Notation=LeadSheet' or '$*TRV:Notation=Classic'; " +
                            quotedText(lineText()) + " is ignored");
        return;
    }
    int mi = 0;
    if (const char* rest = matchNumber(str, "$*TRV:Key=", v)) {
        if (headOnly()) return;
        const int column = static_cast<int>(strlen("$*TRV:Key=")) + 1;
        if (*rest != ':' || !matchNumber(rest, ":", mi))
            checks.warn(column, "a key line reads '$*TRV:Key=SHARPS:MINOR', as '$*TRV:Key=-1:0'; " +
                                    quotedText(lineText()) + " is ignored");
        else if (v < -7 || v > 7 || (mi != 0 && mi != 1))
            checks.warn(column, "key " + std::to_string(v) + ":" + std::to_string(mi) +
                                    " is outside -7 to 7 sharps and 0 (major) or 1 (minor); the line is ignored");
        return;
    }
    for (const bandMember& m : band()) {
        if (strncmp(str, "$*CH", 4) != 0) break;
        // A key is built only for the channel the line names.
        char number[8];
        const size_t digits = size_t(std::to_chars(number, number + sizeof number, m.channel).ptr - number);
        if (strncmp(str + 4, number, digits) != 0 || str[4 + digits] != ':') continue;
        const char* name = str + 5 + digits;
        for (const channelKey& k : kChannelKeys) {
            const size_t n = strlen(k.name);
            if (strncmp(name, k.name, n) != 0 || name[n] != '=') continue;
            char key[24];
            snprintf(key, sizeof key, "$*CH%d:%s=", m.channel, k.name);
            if (!matchNumber(str, key, v)) continue;
            if (headOnly()) return;
            if (v < 0 || v > 127)
                checks.warn(static_cast<int>(strlen(key)) + 1,
                            std::string(k.name) + " " + std::to_string(v) + " is outside 0 to 127; " +
                                (v < 0 ? "0" : "127") + " is sent");
            return;
        }
    }
    const std::string text = lineText();
    for (const bandMember& m : band()) {
        const std::string key = std::string("$*") + m.key + ":";
        if (text.compare(0, key.size(), key) != 0) continue;
        if (text + "\n" != str) {
            bool whole = false;
            forStyleLine((text + "\n").c_str(), [&whole](const styleLine&) { whole = true; });
            if (whole) {
                checks.warn(1, "a style line must end with a newline right after the style's name; " +
                                   quotedText(text) + " is ignored");
                return;
            }
        }
        checkStyleLine(text, m, checks);
        return;
    }
    checkUnknownKey(text, checks);
}

namespace {

// Only "$*TRV:" lines hold numbered keys; style lines name a part there.
bool isTrvLine(const char* str) { return str[2] == 'T'; }

} // namespace

bool chordLines::fill() {
    pos = 0;
    end = fread(buf, 1, sizeof buf, file);
    // Most texts hold no CR at all: their lines then need no search for one.
    anyCR = memchr(buf, '\r', end) != nullptr;
    return end > 0;
}

void chordLines::rewind() {
    ::rewind(file);
    pos = end = 0;
    line = column = 0;
    lastLength = 0;
    lastEnded = true;
    cut = false;
}

// The usual line: no CR in the buffer and a whole line's worth ahead in it.
// Copied and searched for its LF eight bytes at a time; a word's first LF is
// its first zero byte after an XOR, which the borrow trick finds.
bool chordLines::nextWhole(char* cStr, size_t& n) {
    const char* from = buf + pos;
    for (size_t i = 0; i < size_t(kLineChars); i += 8) {
        uint64_t w;
        memcpy(&w, from + i, 8);
        memcpy(cStr + i, &w, 8);
        const uint64_t x = w ^ 0x0A0A0A0A0A0A0A0AULL;
        const uint64_t lf = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        if (lf == 0) continue;
        n = std::min(i + size_t(std::countr_zero(lf)) / 8 + 1, size_t(kLineChars));
        cStr[n] = 0;
        pos += n;
        return true;
    }
    cStr[kLineChars] = 0;
    pos += kLineChars;
    n = kLineChars;
    return true;
}

bool chordLines::next(char* cStr) {
    // The word at a time reads one word past kLineChars and writes up to
    // cStr[kLineChars], and sees the bytes of a word in memory order.
    static_assert(kLineChars % 8 == 7);
    size_t n = 0;
    constexpr bool wordwise = std::endian::native == std::endian::little;
    if (wordwise && !anyCR && end - pos > size_t(kLineChars)) nextWhole(cStr, n);
    else if (!nextPiece(cStr, n)) return false;
    cut = !lastEnded;
    if (lastEnded) {
        ++line;
        column = 0;
    } else {
        column += static_cast<int>(lastLength);
    }
    lastLength = n;
    lastEnded = cStr[n - 1] == '\n';
    return true;
}

// Out of line, so that the usual line's way through next saves no more
// registers than it uses.
[[gnu::noinline]] bool chordLines::nextPiece(char* cStr, size_t& n) {
    n = 0;
    while (n < size_t(kLineChars)) {
        if (pos == end && !fill()) break;
        const size_t span = std::min(end - pos, size_t(kLineChars) - n);
        const char* from = buf + pos;
        const char* nl = static_cast<const char*>(memchr(from, '\n', span));
        const size_t upTo = nl ? size_t(nl - from) + 1 : span;
        const char* cr = anyCR ? static_cast<const char*>(memchr(from, '\r', upTo)) : nullptr;
        if (!cr) {
            memcpy(cStr + n, from, upTo);
            n += upTo;
            pos += upTo;
            if (nl) break;
            continue;
        }
        // CR LF (DOS) and a lone CR (old Macintosh) end the line as LF does;
        // a CR at the end of the file goes.
        const size_t plain = size_t(cr - from);
        memcpy(cStr + n, from, plain);
        n += plain;
        pos += plain + 1;
        if (pos == end && !fill()) break;
        if (buf[pos] == '\n') ++pos;
        cStr[n++] = '\n';
        break;
    }
    cStr[n] = 0;
    return n > 0;
}

void TrevantConvApp::setStyle(int inst, int number) {
    if (const bandMember* m = memberOf(inst)) (this->*m->setStyle)(number);
}

int TrevantConvApp::styleOf(int inst) {
    const bandMember* m = memberOf(inst);
    return m ? (this->*m->getStyle)() : -1;
}

int TrevantConvApp::getBeat(FILE* text) {
    char first[kLineChars + 1];
    if (!chordLines(text).next(first)) first[0] = 0;
    rewind(text);
    // "$3/4" and the other simple metres as the start of the line; a compound
    // metre or cut time only when its number ends there.
    metre m{};
    for (const metre& known : kMetres) {
        const std::string head = "$" + std::to_string(known.count) + "/" + std::to_string(known.unit);
        if (strncmp(first, head.c_str(), head.size()) != 0) continue;
        if (known.unit != 4 && isdigit(static_cast<unsigned char>(first[head.size()]))) continue;
        m = known;
        break;
    }
    setMetre(m);
    return fullMeasureTicks;
}

void TrevantConvApp::scrRead(char* str) {
    if (!isSettingsLine(str)) return;
    if (!isTrvLine(str)) {
        // A style line sets that part's style number.
        forStyleLine(str, [this](const styleLine& s) { (this->*s.set)(s.number); });
        return;
    }
    // Every pass reads every settings line: the letter after the prefix
    // names the one key the line can hold.
    if (strncmp(str, "$*TRV:", 6) != 0) return;
    int v;
    switch (str[6]) {
    case 'M':
        if (matchNumber(str, "$*TRV:Module=", v)) setModule(v);
        break;
    case 'T':
        if (matchNumber(str, "$*TRV:Tempo=", v)) setTempo(v);
        break;
    case 'B':
        if (beatValue b; readBeatLine(str, b) && b.known()) setMetre(b.value());
        break;
    }
}

bool TrevantConvApp::scrReadKnown(char* str) {
    if (!isSettingsLine(str) || isTrvLine(str)) {
        scrRead(str);
        return true;
    }
    bool found = false;
    forStyleLine(str, [this, &found](const styleLine& s) {
        (this->*s.set)(s.number);
        found = true;
    });
    return found;
}

bool tempoLineValue(const char* str, int& tempo) { return matchNumber(str, "$*TRV:Tempo=", tempo) != nullptr; }

void TrevantConvApp::metaRead(char* str) {
    if (!isSettingsLine(str) || !isTrvLine(str)) return;
    int v;
    if (matchNumber(str, "$*TRV:Tempo=", v)) {
        setTempo(lineTempo(std::clamp(v, 20, 240)));
        // The speed trainer's step for this time through.
        if (tempoShift != 0) setTempo(practice.trainedTempo(getTempo(), tempoShift));
        writer->tempo(getTempo(), barMetre.beatTicks());
    }
    if (beatValue b; readBeatLine(str, b) && b.known()) {
        const int16_t beatBefore = barMetre.beatTicks();
        setMetre(b.value());
        writer->timeSignature(barMetre);
        // The tempo counts the beat: a dotted quarter in compound time, a
        // half note in 2/2.
        if (barMetre.beatTicks() != beatBefore) writer->tempo(getTempo(), barMetre.beatTicks());
    }
}

void TrevantConvApp::setUpRead(char* str) {
    if (!isSettingsLine(str)) return;
    int sf, mi;
    if (const char* rest = matchNumber(str, "$*TRV:Key=", sf)) {
        if (*rest == ':' && matchNumber(rest, ":", mi) && sf >= -7 && sf <= 7 && (mi == 0 || mi == 1)) {
            keySig0 = static_cast<int8_t>(sf);
            keySig1 = static_cast<int8_t>(mi);
        }
    }
    // Every channel key starts so; the head's other lines need no key built.
    if (strncmp(str, "$*CH", 4) != 0) return;
    for (const channelKey& k : kChannelKeys)
        for (const bandMember& m : band()) {
            const int channel = m.channel;
            if (str[4] != '0' + channel) continue;
            char key[24];
            snprintf(key, sizeof key, "$*CH%d:%s=", channel, k.name);
            int v;
            if (matchNumber(str, key, v)) *k.field(SMsetUp.Setter[channel - 1]) = uint8_t(std::clamp(v, 0, 127));
        }
}

// ---------------------------------------------------------------------------
// The scanner.

namespace {

// What a character is to the scanner, from one table: every character of
// every pass goes through it.
enum charKind : uint8_t { nameChar, lineEnd, blank, barLine, split };

constexpr std::array<charKind, 256> kindTable() {
    std::array<charKind, 256> kinds{};
    kinds['\n'] = kinds['$'] = kinds[0] = lineEnd;
    // A tab on a chord line is a blank, as charts aligned with tabs mean it.
    kinds[' '] = kinds['\t'] = blank;
    kinds['|'] = kinds['!'] = barLine;
    kinds['/'] = kinds[','] = kinds['.'] = split;
    return kinds;
}
constexpr std::array<charKind, 256> kKinds = kindTable();

charKind kindOf(char c) { return kKinds[static_cast<unsigned char>(c)]; }

// A '/' and a note name after it: a bass under the chord before.
bool slashBefore(const char* p) { return p[0] == '/' && p[1] >= 'A' && p[1] <= 'G'; }

template <bool Checked>
int scan(ChordReader& r, const char* cStr, int16_t& pos, int16_t& rest) {
    const char c = cStr[pos];
    const charKind kind = kindOf(c);
    if (kind == lineEnd) {
        pos = 0;
        memset(r.chordStr, 0, sizeof r.chordStr);
        return scanLineEnd;
    }
    if (kind == blank) {
        ++pos;
        return scanNothingYet;
    }
    const bool isRest = r.chordStr[0] == 'R';
    if (kind == barLine) {
        r.chordTicks = rest;
        rest = *r.measure;
        if constexpr (Checked) r.checks->markRead<true>(c, pos, r.chordTicks, rest, r.chordStr);
        ++pos;
        if (r.chordStr[0] == 0) return scanNothingYet;
        if (isRest) return kindRest;
        return c == '|' ? kindChord : kindBrush;
    }
    if (kind == split) {
        const int16_t beat = r.beats ? r.beats->markBeatTicks() : int16_t(kTicksPerQuarter);
        if (c == '/') {
            const int16_t half = r.beats ? r.beats->markHalfTicks() : int16_t(2 * kTicksPerQuarter);
            r.chordTicks = lowerBounded(rest - half);
            rest = half;
        } else if (c == ',') {
            r.chordTicks = lowerBounded(rest - beat);
            rest = beat;
        } else {
            r.chordTicks = beat;
            rest = lowerBounded(rest - beat);
        }
        if constexpr (Checked) r.checks->markRead<false>(c, pos, r.chordTicks, rest, r.chordStr);
        ++pos;
        return isRest ? kindRest : kindChord;
    }
    int n = 0;
    r.chordAt = pos;
    do {
        r.chordStr[n++] = cStr[pos++];
    } while (n < r.nameChars && (kindOf(cStr[pos]) == nameChar || (r.slashBass && slashBefore(cStr + pos))));
    r.chordStr[n] = 0;
    if constexpr (Checked) {
        // A name shorter than the most ended where its word does.
        int wordEnd = pos;
        if (n == r.nameChars)
            while (kindOf(cStr[wordEnd]) == nameChar) ++wordEnd;
        r.checks->nameRead(cStr, r.chordAt, pos, wordEnd, r.chordStr);
    }
    return scanNothingYet;
}

} // namespace

ChordReader::ChordReader(const int16_t& measureTicks, const metre* beatsOf)
    : chordTicks(0), chordAt(0), measure(&measureTicks), beats(beatsOf) {
    memset(chordStr, 0, sizeof chordStr);
    reset();
}

void ChordReader::reset() {
    nCnt = 0;
    restTicks = *measure;
}

int ChordReader::parsChord(char* cStr) { return scan<false>(*this, cStr, nCnt, restTicks); }

int ChordReader::nextChord(char* cStr) {
    int code;
    while ((code = scan<false>(*this, cStr, nCnt, restTicks)) == scanNothingYet) {}
    return code;
}

int ChordReader::nextCheckedChord(char* cStr) {
    int code;
    while ((code = scan<true>(*this, cStr, nCnt, restTicks)) == scanNothingYet) {}
    return code;
}
