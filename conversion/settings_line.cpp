// settings_line.cpp -- the one reader of a chord text's "$" lines.

#include "conversion/settings_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "conversion/band.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"

const channelKey kChannelKeys[6] = {
    {"PChg", valueProgram, [](ChannelSetUpData& c) { return &c.PChange[1]; }},
    {"Vol", valueVolume, [](ChannelSetUpData& c) { return &c.Volume[2]; }},
    {"Pan", valuePan, [](ChannelSetUpData& c) { return &c.Pan[2]; }},
    {"Exp", valueExpression, [](ChannelSetUpData& c) { return &c.Exp[2]; }},
    {"Rev", valueReverb, [](ChannelSetUpData& c) { return &c.Rev[2]; }},
    {"Chr", valueChorus, [](ChannelSetUpData& c) { return &c.Chorus[2]; }},
};

std::optional<metre> metreOfBeat(const settingsLine& beat) {
    if (knownMetre(beat.value, beat.unit)) return metre{uint8_t(beat.value), uint8_t(beat.unit)};
    if (kBeatsRange.holds(beat.value)) return metre{uint8_t(beat.value), 4};
    return std::nullopt;
}

namespace {

// As isspace and isdigit read them in the C locale, the program's, without
// a call for every character.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Optional blanks, an optional sign and digits at p: the number, taken as
// the nearest end of the 16-bit range when beyond it. Returns the position
// after the digits, or nullptr when there is no number.
const char* numberAt(const char* p, int& value) {
    while (blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!digit(*p)) return nullptr;
    long v = 0;
    for (; digit(*p); ++p) v = std::min(v * 10 + (*p - '0'), 100000L);
    value = static_cast<int>(std::clamp(negative ? -v : v, long(INT16_MIN), long(INT16_MAX)));
    return p;
}

// A key and its number: the line is of that key whether or not a number
// follows (a fault then), and the value's column is right after the key.
// Returns the position after the number, or nullptr for none.
const char* keyed(settingsLine& l, settingKind kind, const char* str, size_t keyLength) {
    l.kind = kind;
    l.column = static_cast<int>(keyLength) + 1;
    const char* end = numberAt(str + keyLength, l.value);
    if (!end) l.fault = settingFault::notANumber;
    return end;
}

bool restIsBlank(const char* p) {
    while (*p != 0 && blank(*p)) ++p;
    return *p == 0;
}

// A repeat's times or an ending's number after the key: "=N", N in
// kTimesRange, the rest blank. A value of digits alone outside the range is
// out of range; any other is no number.
void timesAfter(settingsLine& l, settingKind kind, const char* str, size_t keyLength) {
    l.kind = kind;
    l.column = static_cast<int>(keyLength) + 1;
    const char* p = str + keyLength;
    if (digit(*p)) {
        long v = 0;
        while (digit(*p)) v = std::min(v * 10 + (*p++ - '0'), 1000L);
        if (restIsBlank(p) && kTimesRange.holds(static_cast<int>(v))) {
            l.value = static_cast<int>(v);
            return;
        }
    }
    p = str + keyLength;
    while (*p == ' ' || *p == '\t') ++p;
    const bool digits = digit(*p) && strspn(p, "0123456789 \t\r\n") == strlen(p);
    l.fault = digits ? settingFault::outOfRange : settingFault::notANumber;
}

// A value of names after the key: one of choices, any case, blanks and
// the line's end after it aside.
void choiceAfter(settingsLine& l, settingKind kind, const char* str, size_t keyLength,
                 std::initializer_list<std::pair<const char*, int>> choices) {
    l.kind = kind;
    l.column = static_cast<int>(keyLength) + 1;
    std::string value(str + keyLength);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
    for (char& c : value) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, number] : choices)
        if (value == name) {
            l.value = number;
            return;
        }
    l.fault = settingFault::notAChoice;
}

// Inline: the key is a few bytes, and a line stops differing at its end.
template <size_t N>
bool startsWith(const char* str, const char (&key)[N]) {
    for (size_t i = 0; i + 1 < N; ++i)
        if (str[i] != key[i]) return false;
    return true;
}

std::string withoutLineEnd(const char* str) {
    std::string text(str);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// "$*TRV:" keys; a line that starts "$*T" and is none of them is unknown.
settingsLine readTrvLine(const char* str) {
    settingsLine l;
    l.kind = settingKind::unknown;
    if (!startsWith(str, "$*TRV:")) return l;
    // The letter after the prefix names the one key the line can hold.
    switch (str[6]) {
    case 'T':
        if (startsWith(str, "$*TRV:Tempo=")) keyed(l, settingKind::tempo, str, 12);
        break;
    case 'B':
        if (!startsWith(str, "$*TRV:Beat=")) break;
        if (const char* rest = keyed(l, settingKind::beat, str, 11); rest && rest[0] == '/' && digit(rest[1]))
            numberAt(rest + 1, l.unit);
        break;
    case 'M':
        if (startsWith(str, "$*TRV:Module=")) keyed(l, settingKind::module, str, 13);
        break;
    case 'K':
        if (!startsWith(str, "$*TRV:Key=")) break;
        if (const char* rest = keyed(l, settingKind::key, str, 10)) {
            if (*rest != ':' || !numberAt(rest + 1, l.minor)) l.fault = settingFault::notAKey;
        }
        break;
    case 'V':
        if (startsWith(str, "$*TRV:Voicing="))
            choiceAfter(l, settingKind::voicing, str, 14, {{"classic", kVoicingClassic}, {"player", kVoicingPlayer}});
        break;
    case 'N':
        if (startsWith(str, "$*TRV:Notation="))
            choiceAfter(l, settingKind::notation, str, 15,
                        {{"classic", kNotationClassic}, {"leadsheet", kNotationLeadSheet}});
        break;
    case 'R':
        if (startsWith(str, "$*TRV:RepeatEnd")) {
            if (restIsBlank(str + 15)) {
                l.kind = settingKind::repeatEnd;
                l.value = 2;
            } else if (str[15] == '=') {
                timesAfter(l, settingKind::repeatEnd, str, 16);
            }
        } else if (startsWith(str, "$*TRV:Repeat") && restIsBlank(str + 12)) {
            l.kind = settingKind::repeatStart;
        }
        break;
    case 'E':
        if (startsWith(str, "$*TRV:Ending=")) timesAfter(l, settingKind::ending, str, 13);
        break;
    case 'S':
        if (startsWith(str, "$*TRV:Section=")) l.kind = settingKind::section;
        break;
    }
    return l;
}

// "$*CH<n>:<name>=" on a channel of the band, n as its digits are written.
bool readChannelLine(const char* str, settingsLine& l) {
    const char* p = str + 4;
    if (*p < '1' || *p > '9') return false;
    int channel = 0;
    while (digit(*p) && channel < 100) channel = channel * 10 + (*p++ - '0');
    if (*p++ != ':') return false;
    if (std::none_of(band().begin(), band().end(), [channel](const bandMember& m) { return m.channel == channel; }))
        return false;
    for (const channelKey& k : kChannelKeys) {
        const size_t n = strlen(k.name);
        if (strncmp(p, k.name, n) != 0 || p[n] != '=') continue;
        l.channel = channel;
        l.channelValue = &k;
        keyed(l, settingKind::channel, str, static_cast<size_t>(p - str) + n + 1);
        return true;
    }
    return false;
}

// One style line as it must read, whole: "$*<part>:<label>\n".
struct styleLine {
    std::string text;
    const bandMember* part;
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
            styleLine s{std::string("$*") + part.key + ":" + part.styles[i].label + "\n", &part, static_cast<int>(i)};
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

// The style line str is, whole; the last of equal lines, as a later style
// of the same label wins; nullptr for none.
const styleLine* styleLineOf(const char* str) {
    const size_t len = strlen(str);
    if (len < 4) return nullptr;
    const styleLine* found = nullptr;
    for (const styleLine& s : styleLineBuckets()[styleBucket(str, len)])
        if (s.text.size() == len && memcmp(str, s.text.data(), len) == 0) found = &s;
    return found;
}

// Any "$*" line but "$*T": a channel line, a style line or an unknown one.
settingsLine readOtherLine(const char* str) {
    settingsLine l;
    // No part's key starts "CH", so a channel line is no style line.
    if (startsWith(str, "$*CH")) {
        if (!readChannelLine(str, l)) l.kind = settingKind::unknown;
        return l;
    }
    if (const styleLine* s = styleLineOf(str)) {
        l.kind = settingKind::style;
        l.part = s->part;
        l.style = s->number;
        return l;
    }
    l.kind = settingKind::unknown;
    for (const bandMember& m : band()) {
        const size_t n = strlen(m.key);
        if (strncmp(str + 2, m.key, n) != 0 || str[2 + n] != ':') continue;
        l.kind = settingKind::style;
        l.part = &m;
        // A style's line with a blank or a CR before its newline, or with
        // none at the end of the text.
        const std::string text = withoutLineEnd(str);
        if (text + "\n" != str && styleLineOf((text + "\n").c_str())) {
            l.fault = settingFault::notEnded;
        } else {
            l.fault = settingFault::notAStyle;
            l.column = static_cast<int>(n) + 4;
        }
        break;
    }
    return l;
}

// "$COUNT/UNIT"; "$" and a digit otherwise is a comment. As the text's
// first line it sets a metre the band plays that starts the line: a simple
// one whatever follows ("$3/4 waltz"), a compound one or cut time only when
// its number ends there ("$6/8", not "$6/88").
settingsLine readMetreLine(const char* str) {
    settingsLine l;
    l.kind = settingKind::comment;
    int count = 0, unit = 0;
    if (sscanf(str, "$%d/%d", &count, &unit) != 2) return l;
    l.kind = settingKind::metre;
    l.value = count;
    l.unit = unit;
    for (const metre& known : kMetres) {
        const std::string head = "$" + std::to_string(known.count) + "/" + std::to_string(known.unit);
        if (strncmp(str, head.c_str(), head.size()) != 0) continue;
        if (known.unit != 4 && digit(str[head.size()])) continue;
        l.asFirst = known;
        break;
    }
    return l;
}

} // namespace

settingsLine readSettingsLine(const char* str) {
    switch (familyOf(str)) {
    case lineFamily::chords: return {};
    case lineFamily::comment: return {settingKind::comment};
    case lineFamily::metre: return readMetreLine(str);
    case lineFamily::trv: return readTrvLine(str);
    case lineFamily::other: return readOtherLine(str);
    }
    return {};
}
