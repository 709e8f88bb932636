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

tabListener::tabListener(std::vector<int> parts, int width) : wanted_(std::move(parts)), width_(std::max(width, 20)) {}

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
    lines_.assign(part.strings + 2, "");
    std::string head = part.member->name;
    if (part.capo > 0) head += " (capo " + std::to_string(part.capo) + ")";
    fprintf(text_, "%s\n\n", head.c_str());
}

void tabListener::flushSystem() {
    if (lines_.empty() || lines_[1].empty()) return;
    const std::string pad(labels_.empty() ? 1 : labels_[0].size() + 1, ' ');
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string line;
        if (i == 0 || i + 1 == lines_.size()) line = pad + lines_[i];
        else line = labels_[i - 1] + "|" + lines_[i];
        rightTrim(line);
        if (!line.empty() || i != 0) fprintf(text_, "%s\n", line.c_str());
        lines_[i].clear();
    }
    fputc('\n', text_);
}

void tabListener::bar(const partInfo& part, const partBar& b) {
    if (!text_) return;
    // The lead-in and count-in bars, before the part's first chord, are left out.
    if (!started_ && b.chords.empty() && b.notes.empty()) return;
    started_ = true;
    const int cells = std::max(1, (b.ticks + kCellTicks - 1) / kCellTicks);
    int width = 2;
    for (const partNote& n : b.notes)
        if (n.string >= 0 && n.fret >= 10) width = 3;
    const size_t length = static_cast<size_t>(cells * width);

    std::vector<std::string> cols(part.strings + 2, std::string(length, ' '));
    for (int s = 0; s < part.strings; ++s) cols[s + 1].assign(length, '-');
    std::vector<bool> taken(static_cast<size_t>(cells * part.strings), false);
    for (const partNote& n : b.notes) {
        if (n.string < 0 || n.string >= part.strings) continue;
        notes_ = true;
        const int cell = std::min(cells - 1, static_cast<int>((n.at - b.start + kCellTicks / 2) / kCellTicks));
        // Two notes of one string in one sixteenth: the first is shown.
        if (taken[static_cast<size_t>(cell * part.strings + n.string)]) continue;
        taken[static_cast<size_t>(cell * part.strings + n.string)] = true;
        const std::string f = std::to_string(n.fret);
        cols[n.string + 1].replace(static_cast<size_t>(cell * width), f.size(), f);
    }
    // The chord names where they change, moved right where the one before
    // is still being read.
    std::string& names = cols[0];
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
    std::string& beats = cols[part.strings + 1];
    const int perBeat = kDivision * 4 / b.beatType / kCellTicks;
    for (int c = 0; c < cells; ++c) {
        std::string mark;
        const int in = perBeat > 0 ? c % perBeat : 0;
        if (in == 0) mark = std::to_string(c / std::max(perBeat, 1) + 1);
        else if (perBeat == 4) mark = in == 1 ? "e" : in == 2 ? "+" : "a";
        beats.replace(static_cast<size_t>(c * width), mark.size(), mark);
    }
    for (std::string& c : cols) c.resize(std::max(c.size(), length), ' ');
    for (int s = 0; s < part.strings; ++s) cols[s + 1] += '|';
    cols[0] += ' ';
    cols[part.strings + 1] += ' ';

    const size_t prefix = labels_.empty() ? 2 : labels_[0].size() + 1;
    if (!lines_[1].empty() && prefix + lines_[1].size() + cols[1].size() > static_cast<size_t>(width_)) flushSystem();
    for (size_t i = 0; i < cols.size(); ++i) {
        // A chord name running over the bar line moves the next bar's along.
        if (i == 0 && lines_[0].size() > lines_[1].size()) {
            const size_t over = lines_[0].size() - lines_[1].size();
            std::string c = cols[0];
            size_t lead = 0;
            while (lead < c.size() && c[lead] == ' ') ++lead;
            c.erase(0, std::min(over, lead));
            lines_[0] += c;
            continue;
        }
        if (i == 0) lines_[0].resize(lines_[1].size(), ' ');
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
