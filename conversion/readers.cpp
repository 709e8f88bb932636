// readers.cpp -- the chord text's readers: the measure from the first line,
// the settings lines, and the scanner that splits chord lines into chords.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/chord_text.h"
#include "conversion/band.h"
#include "conversion/trv_conv.h"
#include "smf/sm_init.h"
#include "smf/smf_conv.h"

int16_t nCnt = 0;
int16_t restTicks = 480;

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

// The measure a beat line's value sets, or 0 for a value other than 2, 3, 4.
int measureOfBeats(int beats) { return beats >= 2 && beats <= 4 ? beats * kTicksPerQuarter : 0; }

// One style line as it must read, whole: "$*<part>:<label>\n".
struct styleLine {
    std::string text;
    int inst;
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

const std::vector<std::vector<styleLine>>& styleLineBuckets() {
    static const std::vector<std::vector<styleLine>> table = [] {
        std::vector<std::vector<styleLine>> t(kStyleBuckets);
        for (const bandMember& part : band())
            for (size_t i = 0; i < part.styles.size(); ++i) {
                styleLine s{std::string("$*") + part.key + ":" + part.styles[i].label + "\n", part.inst,
                            static_cast<int>(i)};
                t[styleBucket(s.text.data(), s.text.size())].push_back(std::move(s));
            }
        return t;
    }();
    return table;
}

// A style line sets that part's style number.
void readStyleLine(const char* str) {
    const size_t len = strlen(str);
    if (len < 4) return;
    // Equal lines share a bucket, in the order of the parts and styles.
    for (const styleLine& s : styleLineBuckets()[styleBucket(str, len)])
        if (s.text.size() == len && memcmp(str, s.text.data(), len) == 0) setStyle(s.inst, s.number);
}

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
    size_t n = 0;
    if (!nextPiece(cStr, n)) return false;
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

bool chordLines::nextPiece(char* cStr, size_t& n) {
    // The word at a time reads one word past kLineChars and writes up to
    // cStr[kLineChars], and sees the bytes of a word in memory order.
    static_assert(kLineChars % 8 == 7);
    if constexpr (std::endian::native == std::endian::little)
        if (!anyCR && end - pos > size_t(kLineChars)) return nextWhole(cStr, n);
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

void setStyle(int inst, int number) {
    if (const bandMember* m = memberOf(inst)) (TrevantConv.*m->setStyle)(number);
}

int styleOf(int inst) {
    const bandMember* m = memberOf(inst);
    return m ? (TrevantConv.*m->getStyle)() : -1;
}

int getBeat(char* TxName) {
    FILE* f = fopen(TxName, "r");
    if (!f) return 1;
    const int measure = getBeat(f);
    fclose(f);
    return measure;
}

int getBeat(FILE* text) {
    char first[kLineChars + 1];
    if (!chordLines(text).next(first)) first[0] = 0;
    rewind(text);
    if (strncasecmp(first, "$3/4", 4) == 0) fullMeasureTicks = 360;
    else if (strncasecmp(first, "$4/4", 4) == 0) fullMeasureTicks = 480;
    else if (strncasecmp(first, "$2/4", 4) == 0) fullMeasureTicks = 240;
    else fullMeasureTicks = 480;
    return fullMeasureTicks;
}

void scrRead(char* str) {
    if (!isSettingsLine(str)) return;
    if (!isTrvLine(str)) {
        readStyleLine(str);
        return;
    }
    int v;
    if (matchNumber(str, "$*TRV:Module=", v)) TrevantConv.setModule(v);
    if (matchNumber(str, "$*TRV:Tempo=", v)) TrevantConv.setTempo(v);
    if (matchNumber(str, "$*TRV:Beat=", v) && measureOfBeats(v)) fullMeasureTicks = int16_t(measureOfBeats(v));
}

void metaRead(char* str) {
    if (!isSettingsLine(str) || !isTrvLine(str)) return;
    int v;
    if (matchNumber(str, "$*TRV:Tempo=", v)) {
        TrevantConv.setTempo(std::clamp(v, 20, 240));
        // The speed trainer's step for this time through.
        if (TrevantConv.tempoShift != 0)
            TrevantConv.setTempo(std::clamp(TrevantConv.getTempo() + TrevantConv.tempoShift, 20, 240));
        metaTempoRec(static_cast<int16_t>(TrevantConv.getTempo()));
    }
    if (matchNumber(str, "$*TRV:Beat=", v) && measureOfBeats(v)) metaTSigRec(static_cast<int16_t>(v));
}

void setUpRead(char* str) {
    if (!isSettingsLine(str)) return;
    int sf, mi;
    if (const char* rest = matchNumber(str, "$*TRV:Key=", sf)) {
        if (*rest == ':' && matchNumber(rest, ":", mi) && sf >= -7 && sf <= 7 && (mi == 0 || mi == 1)) {
            keySig0 = static_cast<int8_t>(sf);
            keySig1 = static_cast<int8_t>(mi);
        }
    }
    // "$*CH<n>:<name>=" writes one value byte of channel n, a channel of the band.
    struct channelKey {
        const char* name;
        uint8_t* (*field)(ChannelSetUpData&);
    };
    static const channelKey kKeys[] = {
        {"PChg", [](ChannelSetUpData& c) { return &c.PChange[1]; }},
        {"Vol", [](ChannelSetUpData& c) { return &c.Volume[2]; }},
        {"Pan", [](ChannelSetUpData& c) { return &c.Pan[2]; }},
        {"Exp", [](ChannelSetUpData& c) { return &c.Exp[2]; }},
        {"Rev", [](ChannelSetUpData& c) { return &c.Rev[2]; }},
        {"Chr", [](ChannelSetUpData& c) { return &c.Chorus[2]; }},
    };
    // Every channel key starts so; the head's other lines need no key built.
    if (strncmp(str, "$*CH", 4) != 0) return;
    for (const channelKey& k : kKeys)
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

// The position state of parsMeta, apart from the shared one of parsChord.
int16_t metaCnt = 0;
int16_t metaRest = 480;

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
        rest = fullMeasureTicks;
        ++pos;
        if (r.chordStr[0] == 0) return scanNothingYet;
        if (isRest) return kindRest;
        return c == '|' ? kindChord : kindBrush;
    }
    if (kind == split) {
        if (c == '/') {
            r.chordTicks = lowerBounded(rest - 240);
            rest = 240;
        } else if (c == ',') {
            r.chordTicks = lowerBounded(rest - 120);
            rest = 120;
        } else {
            r.chordTicks = 120;
            rest = lowerBounded(rest - 120);
        }
        ++pos;
        return isRest ? kindRest : kindChord;
    }
    int n = 0;
    r.chordAt = pos;
    do {
        r.chordStr[n++] = cStr[pos++];
    } while (n < 7 && kindOf(cStr[pos]) == nameChar);
    r.chordStr[n] = 0;
    return scanNothingYet;
}

} // namespace

void resetScanner() {
    nCnt = 0;
    restTicks = fullMeasureTicks;
}

ChordReader::ChordReader() : chordTicks(0), chordAt(0) { memset(chordStr, 0, sizeof chordStr); }

int ChordReader::parsChord(char* cStr) { return scan(*this, cStr, nCnt, restTicks); }

int ChordReader::nextChord(char* cStr) {
    int code;
    while ((code = scan(*this, cStr, nCnt, restTicks)) == scanNothingYet) {}
    return code;
}

int ChordReader::parsMeta(char* cStr) { return scan(*this, cStr, metaCnt, metaRest); }
