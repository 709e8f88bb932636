// tab.cpp -- laying bars out as text tablature, part by part, each part's
// text kept in a scratch file until the walk is done.

#include "notation/tab.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "conversion/band.h"

namespace notation {

namespace {

constexpr int kCellTicks = 30; // a sixteenth note
// The rows of a system: the endings and a repeat's times, the chord names,
// then a row a string; the beat grid last.
constexpr size_t kEndingsRow = 0, kChordsRow = 1, kFirstString = 2;
constexpr const char* kLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The strings' names as the lines start them: the open note's letter, in
// small letters for the higher of two strings of one letter (the guitar's e,
// the banjo's d and its short fifth string's g).
std::vector<std::string> stringLabels(const partInfo& p) {
    std::vector<std::string> out;
    for (int s = 0; s < p.strings; ++s) {
        std::string l = kLetters[p.open[s] % 12];
        for (int o = 0; o < p.strings; ++o)
            if (o != s && p.open[o] % 12 == p.open[s] % 12 && p.open[o] < p.open[s]) l[0] = static_cast<char>(tolower(l[0]));
        out.push_back(l);
    }
    size_t wide = 1;
    for (const std::string& l : out) wide = std::max(wide, l.size());
    for (std::string& l : out) l.resize(wide, ' ');
    return out;
}

void rightTrim(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

} // namespace

int terminalWidth() {
    winsize w{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col >= 20) return w.ws_col;
    return 80;
}

tabListener::tabListener(std::vector<int> parts, int width, bool unroll)
    : wanted_(std::move(parts)), width_(std::max(width, 20)), unroll_(unroll) {}

tabListener::~tabListener() {
    for (const written& w : done_) fclose(w.text);
}

void tabListener::beginPart(const partInfo& part) {
    text_ = nullptr;
    if (!wanted_.empty() && std::find(wanted_.begin(), wanted_.end(), part.part) == wanted_.end()) return;
    text_ = scratchFile();
    if (!text_) {
        why_ = "cannot open a scratch file";
        return;
    }
    done_.push_back({part.part, text_, false});
    notes_ = started_ = false;
    shown_.clear();
    labels_ = stringLabels(part);
    lines_.assign(kFirstString + static_cast<size_t>(part.strings) + 1, "");
    std::string head = part.member->name;
    if (part.capo > 0) head += " (capo " + std::to_string(part.capo) + ")";
    fprintf(text_, "%s\n\n", head.c_str());
}

void tabListener::flushSystem() {
    if (lines_.empty() || lines_[kFirstString].empty()) return;
    const std::string pad(labels_.empty() ? 1 : labels_[0].size() + 1, ' ');
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string line;
        if (i < kFirstString || i + 1 == lines_.size()) line = pad + lines_[i];
        else line = labels_[i - kFirstString] + "|" + lines_[i];
        rightTrim(line);
        // The rows above the strings only where they hold something.
        if (!line.empty() || i >= kFirstString) fprintf(text_, "%s\n", line.c_str());
        lines_[i].clear();
    }
    fputc('\n', text_);
}

void tabListener::bar(const partInfo& part, const partBar& played) {
    if (!text_) return;
    partBar cut;
    const partBar* shown = unroll_ ? &played : withRepeatSigns(played, cut);
    if (!shown) return;
    const partBar& b = *shown;
    // The lead-in and count-in bars, before the part's first chord, are left out.
    if (!started_ && b.chords.empty() && b.notes.empty()) return;
    started_ = true;
    const int cells = std::max(1, (b.ticks + kCellTicks - 1) / kCellTicks);
    int width = 2;
    for (const partNote& n : b.notes)
        if (n.string >= 0 && n.fret >= 10) width = 3;
    const size_t length = static_cast<size_t>(cells * width);

    const size_t strings = static_cast<size_t>(part.strings);
    std::vector<std::string> cols(kFirstString + strings + 1, std::string(length, ' '));
    for (size_t s = 0; s < strings; ++s) cols[kFirstString + s].assign(length, '-');
    std::vector<bool> taken(static_cast<size_t>(cells * part.strings), false);
    for (const partNote& n : b.notes) {
        if (n.string < 0 || n.string >= part.strings) continue;
        notes_ = true;
        const int cell = std::min(cells - 1, static_cast<int>((n.at - b.start + kCellTicks / 2) / kCellTicks));
        // Two notes of one string in one sixteenth: the first is shown.
        if (taken[static_cast<size_t>(cell * part.strings + n.string)]) continue;
        taken[static_cast<size_t>(cell * part.strings + n.string)] = true;
        const std::string f = std::to_string(n.fret);
        cols[kFirstString + static_cast<size_t>(n.string)].replace(static_cast<size_t>(cell * width), f.size(), f);
    }
    // The chord names where they change, moved right where the one before
    // is still being read.
    std::string& names = cols[kChordsRow];
    size_t free = 0;
    for (const chordMark& c : b.chords) {
        if (c.kind == kindRest || c.ticks == 0 || shown_ == c.name || !c.name[0]) continue;
        shown_ = c.name;
        const size_t at = std::max(free, static_cast<size_t>((c.start - b.start) / kCellTicks * width));
        const std::string n = c.name;
        if (names.size() < at + n.size()) names.resize(at + n.size(), ' ');
        names.replace(at, n.size(), n);
        free = at + n.size() + 1;
    }
    // The beat grid: the beat's number, then e + a for its sixteenths.
    std::string& beats = cols.back();
    const int perBeat = kDivision * 4 / b.beatType / kCellTicks;
    for (int c = 0; c < cells; ++c) {
        std::string mark;
        const int in = perBeat > 0 ? c % perBeat : 0;
        if (in == 0) mark = std::to_string(c / std::max(perBeat, 1) + 1);
        else if (perBeat == 4) mark = in == 1 ? "e" : in == 2 ? "+" : "a";
        beats.replace(static_cast<size_t>(c * width), mark.size(), mark);
    }
    // Repeat signs: a section opens with |: and a time through played again
    // closes with :|, with the times over it where no ending tells them and
    // they are more than two; an ending's number stands over its first bar.
    const bool opens = !unroll_ && b.repeatStart, closes = !unroll_ && b.repeatEnd > 0;
    std::string& endings = cols[kEndingsRow];
    if (!unroll_ && b.endingStart) {
        const std::string number = "[" + std::to_string(b.ending) + ".";
        endings.replace(0, number.size(), number);
    }
    if (closes && b.ending == 0 && b.repeatEnd > 2) {
        const std::string times = "x" + std::to_string(b.repeatEnd);
        endings.replace(length > times.size() ? length - times.size() : 0, times.size(), times);
    }
    for (std::string& c : cols) c.resize(std::max(c.size(), length), ' ');
    for (size_t i = 0; i < cols.size(); ++i) {
        const bool string = i >= kFirstString && i < kFirstString + strings;
        if (opens) cols[i].insert(0, 1, string ? ':' : ' ');
        cols[i] += string ? (closes ? ":|" : "|") : (closes ? "  " : " ");
    }

    const size_t prefix = labels_.empty() ? 2 : labels_[0].size() + 1;
    const std::string& strung = lines_[kFirstString];
    if (!strung.empty() && prefix + strung.size() + cols[kFirstString].size() > static_cast<size_t>(width_))
        flushSystem();
    for (size_t i = 0; i < cols.size(); ++i) {
        // A chord name or an ending running over the bar line moves the next
        // bar's along.
        if (i < kFirstString && lines_[i].size() > strung.size()) {
            const size_t over = lines_[i].size() - strung.size();
            std::string c = cols[i];
            size_t lead = 0;
            while (lead < c.size() && c[lead] == ' ') ++lead;
            c.erase(0, std::min(over, lead));
            lines_[i] += c;
            continue;
        }
        if (i < kFirstString) lines_[i].resize(strung.size(), ' ');
        lines_[i] += cols[i];
    }
}

void tabListener::endPart(const partInfo&) {
    if (!text_) return;
    flushSystem();
    done_.back().notes = notes_;
    text_ = nullptr;
}

bool tabListener::write(FILE* out) {
    if (!finish()) return false;
    bool first = true;
    for (const written& w : done_) {
        // Without a list of parts, those that play no note are left out.
        if (wanted_.empty() && !w.notes) continue;
        if (fflush(w.text) != 0 || fseeko(w.text, 0, SEEK_SET) != 0) return why_ = "cannot read a scratch file", false;
        if (!first) fputc('\n', out);
        first = false;
        char buf[1 << 14];
        for (size_t n; (n = fread(buf, 1, sizeof buf, w.text)) > 0;) fwrite(buf, 1, n, out);
    }
    return true;
}

} // namespace notation
