// readers.cpp -- the chord text's readers: the lines of the text, the checks
// of its settings lines, the settings the passes take from them, and the
// scanner that splits chord lines into chords.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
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
#include "conversion/settings_line.h"
#include "conversion/trv_conv.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"

namespace {

// A bar over-filled by any number of marks keeps a negative remainder that
// stops here, far from the 16-bit edge.
constexpr int kRestFloor = -30000;

int16_t lowerBounded(int ticks) { return static_cast<int16_t>(std::max(ticks, kRestFloor)); }

// ---------------------------------------------------------------------------
// Checks of settings lines, for the warnings.

// The keys a misspelt "$*TRV:" line is likely meant for, and the repeat
// marks that stand alone, without "=N".
const char* const kTrvKeys[] = {"$*TRV:Module=", "$*TRV:Tempo=", "$*TRV:Beat=", "$*TRV:Key=", "$*TRV:RepeatEnd=",
                                "$*TRV:Ending=", "$*TRV:Section="};
const char* const kTrvMarks[] = {"$*TRV:Repeat", "$*TRV:RepeatEnd"};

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

// A line of no key: the key it is nearest to, if any.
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

std::string range(valueRange r) { return std::to_string(r.least) + " to " + std::to_string(r.most); }

// The metres the band plays, for the warnings: "2/4, 3/4, ... and 2/2".
std::string metreList() {
    std::string all;
    for (size_t i = 0; i < kMetres.size(); ++i)
        all += (i == 0 ? "" : i + 1 == kMetres.size() ? " and " : ", ") + std::to_string(kMetres[i].count) + "/" +
               std::to_string(kMetres[i].unit);
    return all;
}

} // namespace

void checkSettingsLine(const char* str, chartChecks& checks, int line) {
    const settingsLine s = readSettingsLine(str);
    // Most lines that come are right, and cost what reading them costs: the
    // line is copied only to be quoted.
    const auto lineText = [str] {
        std::string text(str);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    };
    switch (s.fault) {
    case settingFault::notANumber:
        checks.warn(s.column, "the value in " + quotedText(lineText()) + " is not a number; the line is ignored");
        return;
    case settingFault::outOfRange:
        checks.warn(s.column, "the number in " + quotedText(lineText()) + " is out of range, " + range(kTimesRange) +
                                  "; the line is ignored");
        return;
    case settingFault::notEnded:
        checks.warn(s.column, "a style line must end with a newline right after the style's name; " +
                                  quotedText(lineText()) + " is ignored");
        return;
    case settingFault::notAStyle: checkStyleLine(lineText(), *s.part, checks); return;
    default: break;
    }
    const auto headOnly = [&checks, &lineText](const char* what) {
        if (checks.inHead()) return false;
        checks.warn(1, std::string(what) + " count only at the head of the chart, before the first bar line; " +
                           quotedText(lineText()) + " is ignored");
        return true;
    };
    switch (s.kind) {
    case settingKind::metre: {
        const bool known = knownMetre(s.value, s.unit);
        const std::string written = std::to_string(s.value) + "/" + std::to_string(s.unit);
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
    case settingKind::tempo:
        if (!kTempoRange.holds(s.value))
            checks.warn(s.column, "tempo " + std::to_string(s.value) + " is outside " + range(kTempoRange) +
                                      "; played at " + std::to_string(kTempoRange.nearest(s.value)));
        return;
    case settingKind::beat:
        if (!metreOfBeat(s))
            checks.warn(s.column, "beat " + std::to_string(s.value) + (s.unit != 4 ? "/" + std::to_string(s.unit) : "") +
                                      " is not a metre the band plays (2, 3 or 4 quarters, or " +
                                      metreList() + "); the line is ignored and the bars stay " + checks.metreName());
        return;
    case settingKind::module:
        checks.warn(1, "a module line changes nothing in the file: the module is chosen with --module or in the "
                       "window");
        return;
    case settingKind::voicing:
        if (!checks.inHead())
            checks.warn(1, "a voicing line counts only at the head of the chart, before the first bar line; " +
                               quotedText(lineText()) + " is ignored");
        else if (!s.ok())
            checks.warn(s.column, "a voicing line reads '$*TRV:Voicing=Classic' or '$*TRV:Voicing=Player'; " +
                                      quotedText(lineText()) + " is ignored");
        return;
    case settingKind::notation:
        if (!checks.inHead())
            checks.warn(1, "a notation line counts only at the head of the chart, before the first bar line; " +
                               quotedText(lineText()) + " is ignored");
        else if (!s.ok())
            checks.warn(s.column, "a notation line reads '$*TRV:Notation=LeadSheet' or '$*TRV:Notation=Classic'; " +
                                      quotedText(lineText()) + " is ignored");
        return;
    case settingKind::key:
        if (headOnly("key and channel lines")) return;
        if (!s.ok())
            checks.warn(s.column, "a key line reads '$*TRV:Key=SHARPS:MINOR', as '$*TRV:Key=-1:0'; " +
                                      quotedText(lineText()) + " is ignored");
        else if (!kKeyRange.holds(s.value) || (s.minor != 0 && s.minor != 1))
            checks.warn(s.column, "key " + std::to_string(s.value) + ":" + std::to_string(s.minor) + " is outside " +
                                      range(kKeyRange) + " sharps and 0 (major) or 1 (minor); the line is ignored");
        return;
    case settingKind::channel:
        if (headOnly("key and channel lines")) return;
        if (!kDataRange.holds(s.value))
            checks.warn(s.column, std::string(s.channelValue->name) + " " + std::to_string(s.value) + " is outside " +
                                      range(kDataRange) + "; " + std::to_string(kDataRange.nearest(s.value)) +
                                      " is sent");
        return;
    case settingKind::unknown: checkUnknownKey(lineText(), checks); return;
    default: return; // a comment, a style, a repeat mark: nothing to tell
    }
}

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
    setMetre(metreOfFirstLine(readSettingsLine(first)));
    return fullMeasureTicks;
}

void TrevantConvApp::passSetting(const settingsLine& s) {
    if (!s.ok()) return;
    switch (s.kind) {
    case settingKind::style: (this->*s.part->setStyle)(s.style); break;
    case settingKind::tempo: setTempo(kTempoRange.nearest(s.value)); break;
    case settingKind::module: setModule(s.value); break;
    case settingKind::beat:
        if (const std::optional<metre> m = metreOfBeat(s)) setMetre(*m);
        break;
    default: break;
    }
}

void TrevantConvApp::headSetting(const settingsLine& s) {
    if (!s.ok()) return;
    if (s.kind == settingKind::key && kKeyRange.holds(s.value) && (s.minor == 0 || s.minor == 1)) {
        keySig0 = static_cast<int8_t>(s.value);
        keySig1 = static_cast<int8_t>(s.minor);
    } else if (s.kind == settingKind::channel) {
        *s.channelValue->field(SMsetUp.Setter[s.channel - 1]) = static_cast<uint8_t>(kDataRange.nearest(s.value));
    }
}

void TrevantConvApp::metaRead(char* str) {
    // The conductor takes only "$*TRV:" lines: the others cost it no reading.
    if (familyOf(str) != lineFamily::trv) return;
    const settingsLine s = readSettingsLine(str);
    if (!s.ok()) return;
    if (s.kind == settingKind::tempo) {
        setTempo(lineTempo(kTempoRange.nearest(s.value)));
        // The speed trainer's step for this time through.
        if (tempoShift != 0) setTempo(practice.trainedTempo(getTempo(), tempoShift));
        writer->tempo(getTempo(), barMetre.beatTicks());
    } else if (const std::optional<metre> m = s.kind == settingKind::beat ? metreOfBeat(s) : std::nullopt) {
        const int16_t beatBefore = barMetre.beatTicks();
        setMetre(*m);
        writer->timeSignature(barMetre);
        // The tempo counts the beat: a dotted quarter in compound time, a
        // half note in 2/2.
        if (barMetre.beatTicks() != beatBefore) writer->tempo(getTempo(), barMetre.beatTicks());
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
