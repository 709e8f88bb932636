// svg.cpp -- drawing the piano roll as plain SVG 1.1 that any browser shows.

#include "cli/svg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "conversion/band.h"
#include "conversion/practice.h"

namespace cli {

namespace {

constexpr double kPxPerTick = 0.25; // a 4/4 bar is 120 pixels wide
constexpr int kDivision = 120;      // ticks per quarter note in the file
constexpr int kRowPx = 5;           // one semitone
constexpr int kLeft = 44;           // room for the octave labels
constexpr int kRight = 16;
constexpr int kTitleY = 24;
constexpr int kChordY = 52;
constexpr int kRollTop = 62;
constexpr int kBottom = 28;         // room for the bar numbers
constexpr int kSpareKeys = 2;       // empty rows above and below the notes
constexpr double kMinNotePx = 2;    // the shortest chop stays visible

std::string num(double v) {
    char b[32];
    snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}


// Bar starts from the metres, one at a time: a new metre starts a new bar
// where it falls.
class barWalk {
public:
    barWalk(spill<pianoRollListener::metre>& metres, int64_t end) : metres_(metres), end_(end) {
        metres_.rewind();
        // The file's first metre is at tick 0; a file without one is in 4/4.
        pianoRollListener::metre m;
        const bool any = metres_.next(m);
        if (any && m.tick == 0) {
            cur_ = m;
            hasNext_ = metres_.next(next_);
        } else {
            cur_ = {0, 4 * kDivision};
            hasNext_ = any;
            next_ = m;
        }
    }
    int32_t firstMeasure() const { return cur_.measure; }
    // The next bar's start; false at the end.
    bool next(int64_t& bar) {
        if (t_ >= end_) return false;
        bar = t_;
        while (hasNext_ && next_.tick <= t_) {
            cur_ = next_;
            hasNext_ = metres_.next(next_);
        }
        int64_t after = t_ + cur_.measure;
        if (hasNext_ && next_.tick > t_ && next_.tick < after) after = next_.tick;
        t_ = after;
        return true;
    }

private:
    spill<pianoRollListener::metre>& metres_;
    int64_t end_;
    int64_t t_ = 0;
    pianoRollListener::metre cur_{}, next_{};
    bool hasNext_ = false;
};

} // namespace

const char* instrumentColour(int channel) {
    const bandMember* m = memberOnChannel(channel);
    return m ? m->colour : "#888888";
}

void pianoRollListener::chord(const chordPlayed& c) {
    frets_.chord(c);
    if (c.part == kBassPart) bass_ = true;
    if (c.part != 0) return;
    label l{};
    l.start = c.start;
    l.ticks = c.ticks;
    l.kind = static_cast<int8_t>(c.kind);
    strncpy(l.name, c.name, sizeof l.name - 1);
    chords_.push(l);
    chordsEnd_ = int64_t(c.start) + c.ticks;
}

// Notes still sounding at a track's end end there, in channel and key order.
void pianoRollListener::endTrack(int64_t now) {
    sounding_.endTrack(now, [this](const pairedNote& n) { keep(n); });
    endTick_ = std::max(endTick_, now);
}

// A band member's note is drawn, and sets the range of keys; a note still
// sounding at its track's end is drawn whoever plays it.
void pianoRollListener::keep(const pairedNote& n) {
    const int channel = n.channel + 1;
    if (!n.atTrackEnd && !memberOnChannel(channel)) return;
    notes_.push({n.start, n.end, static_cast<uint8_t>(channel), static_cast<uint8_t>(n.key)});
    if (n.atTrackEnd) return;
    low_ = std::min(low_, n.key);
    high_ = std::max(high_, n.key);
}

void pianoRollListener::event(const eventWritten& e) {
    if (e.track != track_) {
        track_ = e.track;
        sounding_.reset();
    }
    if (e.size == 0) return;
    const uint8_t* b = e.bytes;
    const int64_t now = e.tick;
    if (b[0] == 0xFF) {
        if (e.size >= 5 && b[1] == 0x58) {
            const int measure = measureTicks(b[3], b[4], kDivision);
            if (measure > 0) metres_.push({now, measure});
        }
        if (e.size >= 2 && b[1] == 0x2F) endTrack(now);
        return;
    }
    if (e.size < 3) return;
    sounding_.event(now, b[0], b[1], b[2], [this](const pairedNote& n) { keep(n); });
}

bool pianoRollListener::write(FILE* out, const std::string& title) {
    auto put = [out](const std::string& s) { fwrite(s.data(), 1, s.size(), out); };
    for (const std::string* w : {&notes_.why(), &metres_.why(), &chords_.why()})
        if (!w->empty()) return why_ = *w, false;
    if (!notes_.rewind() || !chords_.rewind()) return why_ = notes_.why() + chords_.why(), false;

    int low = low_, high = high_;
    if (low > high) {
        low = 48;
        high = 72;
    }
    low = std::max(0, low - kSpareKeys);
    high = std::min(127, high + kSpareKeys);

    int64_t end = std::max<int64_t>(endTick_, barWalk(metres_, 0).firstMeasure());
    if (chordsEnd_ >= 0) end = std::max(end, chordsEnd_);
    const double scale = kPxPerTick * 120.0 / kDivision;
    auto x = [&](int64_t tick) { return kLeft + tick * scale; };
    auto rowTop = [&](int key) { return kRollTop + (high - key) * kRowPx; };
    const int rollBottom = rowTop(low) + kRowPx;
    const double width = x(end) + kRight;
    const int height = rollBottom + kBottom;
    const std::string shownTitle = xmlText(title);

    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(width) + "\" height=\"" +
        std::to_string(height) + "\" viewBox=\"0 0 " + num(width) + " " + std::to_string(height) +
        "\" font-family=\"sans-serif\">\n");
    put("<title>" + shownTitle + "</title>\n");
    const std::span<const bandMember> drawn = parts().first(bass_ ? kParts : kStringBand);
    std::string names;
    for (size_t i = 0; i < drawn.size(); ++i)
        names += (i == 0 ? "" : i + 1 < drawn.size() ? ", " : " and ") + std::string(drawn[i].name);
    put("<desc>Piano roll of the " + names +
        " parts: time runs to the right, pitch upwards; bar lines and chord names are marked.</desc>\n");
    put("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");

    // Title and a legend of the parts' colours.
    put("<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTitleY) +
        "\" font-size=\"16\" font-weight=\"bold\">" + shownTitle + "</text>\n");
    double lx = kLeft + 10.0 * std::max<size_t>(title.size(), 8) + 24;
    for (const bandMember& m : drawn) {
        put("<rect x=\"" + num(lx) + "\" y=\"" + std::to_string(kTitleY - 10) + "\" width=\"12\" height=\"12\" fill=\"" +
            m.colour + "\"/>");
        put("<text x=\"" + num(lx + 16) + "\" y=\"" + std::to_string(kTitleY) + "\" font-size=\"13\">" + m.name +
            "</text>\n");
        lx += 24 + 8.0 * strlen(m.name) + 16;
    }

    // Octave lines and labels (key 60 is C4).
    put("<g stroke=\"#e4e4e4\" stroke-width=\"1\">\n");
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0)
            put("<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(rowTop(key) + kRowPx) +
                "\" x2=\"" + num(x(end)) + "\" y2=\"" + std::to_string(rowTop(key) + kRowPx) + "\"/>\n");
    put("</g>\n<g font-size=\"10\" fill=\"#666666\" text-anchor=\"end\">\n");
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0)
            put("<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + std::to_string(rowTop(key) + kRowPx) +
                "\">C" + std::to_string(key / 12 - 1) + "</text>\n");
    put("</g>\n");

    // Bar lines, numbered from the first bar after the lead-in.
    put("<g stroke=\"#9a9a9a\" stroke-width=\"1\">\n");
    int64_t bar;
    for (barWalk bars(metres_, end); bars.next(bar);)
        put("<line x1=\"" + num(x(bar)) + "\" y1=\"" + std::to_string(kChordY - 14) + "\" x2=\"" + num(x(bar)) +
            "\" y2=\"" + std::to_string(rollBottom) + "\"/>\n");
    put("<line x1=\"" + num(x(end)) + "\" y1=\"" + std::to_string(kChordY - 14) + "\" x2=\"" + num(x(end)) +
        "\" y2=\"" + std::to_string(rollBottom) + "\"/>\n</g>\n");
    put("<g font-size=\"10\" fill=\"#666666\">\n");
    size_t number = 0;
    for (barWalk bars(metres_, end); bars.next(bar); ++number)
        if (number > 0)
            put("<text x=\"" + num(x(bar) + 3) + "\" y=\"" + std::to_string(rollBottom + 14) + "\">" +
                std::to_string(number) + "</text>\n");
    put("</g>\n");

    // The notes, one colour per instrument.
    put("<g shape-rendering=\"crispEdges\">\n");
    for (note n; notes_.next(n);) {
        const double w = std::max(kMinNotePx, (n.end - n.start) * scale);
        put("<rect x=\"" + num(x(n.start)) + "\" y=\"" + std::to_string(rowTop(n.key)) + "\" width=\"" + num(w) +
            "\" height=\"" + std::to_string(kRowPx) + "\" fill=\"" + instrumentColour(n.channel) + "\"/>\n");
    }
    put("</g>\n");

    // Chord names where the harmony changes, each in a group whose title
    // (what a browser shows when it is pointed at) gives every part's shape.
    put("<g font-size=\"12\">\n");
    std::string shown;
    const bool paired = frets_.eachChord([&](const std::string& frets) {
        label c;
        if (!chords_.next(c)) return;
        const bool rest = c.kind == kindRest;
        const std::string name = rest ? "rest" : c.name;
        if (name == shown || name.empty() || c.ticks == 0) return;
        shown = name;
        put("<g><title>" + xmlText(name + (rest ? "" : ": " + frets)) + "</title><text x=\"" + num(x(c.start) + 2) +
            "\" y=\"" + std::to_string(kChordY) + "\"" +
            (rest ? " fill=\"#888888\" font-style=\"italic\"" : " font-weight=\"bold\"") + ">" + xmlText(name) +
            "</text></g>\n");
    });
    if (!paired) return why_ = frets_.why(), false;
    put("</g>\n</svg>\n");
    return true;
}

} // namespace cli
