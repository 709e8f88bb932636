// svg.cpp -- drawing the piano roll as plain SVG 1.1 that any browser shows.

#include "cli/svg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/names.h"

namespace cli {

namespace {

constexpr double kPxPerTick = 0.25; // a 4/4 bar is 120 pixels wide
constexpr int kRowPx = 5;           // one semitone
constexpr int kLeft = 44;           // room for the octave labels
constexpr int kRight = 16;
constexpr int kTitleY = 24;
constexpr int kChordY = 52;
constexpr int kRollTop = 62;
constexpr int kBottom = 28;         // room for the bar numbers
constexpr int kSpareKeys = 2;       // empty rows above and below the notes
constexpr double kMinNotePx = 2;    // the shortest chop stays visible

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string num(double v) {
    char b[32];
    snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Bar starts from the metres: a new metre starts a new bar where it falls.
std::vector<int64_t> barStarts(const roll& r, int64_t end) {
    std::vector<int64_t> bars;
    size_t m = 0;
    for (int64_t t = 0; t < end;) {
        bars.push_back(t);
        while (m + 1 < r.metres.size() && r.metres[m + 1].tick <= t) ++m;
        int64_t next = t + r.metres[m].measure;
        if (m + 1 < r.metres.size() && r.metres[m + 1].tick > t && r.metres[m + 1].tick < next)
            next = r.metres[m + 1].tick;
        t = next;
    }
    return bars;
}

bool isBandChannel(int channel) { return channel >= 2 && channel <= 5; }

} // namespace

const char* instrumentColour(int channel) {
    // Four hues told apart also by readers with red-green colour blindness.
    switch (channel) {
    case 2: return "#d95f02"; // banjo, orange
    case 3: return "#1b9e77"; // guitar, teal
    case 4: return "#7570b3"; // mandolin, violet
    case 5: return "#e7298a"; // fiddle, magenta
    default: return "#888888";
    }
}

std::string pianoRollSvg(const roll& r, const std::vector<walkedChord>& chords, const std::string& title) {
    int low = 127, high = 0;
    for (const rollNote& n : r.notes)
        if (isBandChannel(n.channel)) {
            low = std::min(low, n.key);
            high = std::max(high, n.key);
        }
    if (low > high) {
        low = 48;
        high = 72;
    }
    low = std::max(0, low - kSpareKeys);
    high = std::min(127, high + kSpareKeys);

    int64_t end = std::max<int64_t>(r.endTick, r.metres.front().measure);
    if (!chords.empty()) end = std::max<int64_t>(end, chords.back().start + chords.back().ticks);
    const double scale = kPxPerTick * 120.0 / r.division;
    auto x = [&](int64_t tick) { return kLeft + tick * scale; };
    auto rowTop = [&](int key) { return kRollTop + (high - key) * kRowPx; };
    const int rollBottom = rowTop(low) + kRowPx;
    const double width = x(end) + kRight;
    const int height = rollBottom + kBottom;

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + num(width) + " " + std::to_string(height) +
         "\" font-family=\"sans-serif\">\n";
    s += "<title>" + escaped(title) + "</title>\n";
    s += "<desc>Piano roll of the banjo, guitar, mandolin and fiddle parts: time runs to the right, pitch "
         "upwards; bar lines and chord names are marked.</desc>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

    // Title and a legend of the four colours.
    s += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kTitleY) +
         "\" font-size=\"16\" font-weight=\"bold\">" + escaped(title) + "</text>\n";
    double lx = kLeft + 10.0 * std::max<size_t>(title.size(), 8) + 24;
    for (const bandMember& m : band()) {
        s += "<rect x=\"" + num(lx) + "\" y=\"" + std::to_string(kTitleY - 10) + "\" width=\"12\" height=\"12\" fill=\"" +
             instrumentColour(m.channel) + "\"/>";
        s += "<text x=\"" + num(lx + 16) + "\" y=\"" + std::to_string(kTitleY) + "\" font-size=\"13\">" + m.name +
             "</text>\n";
        lx += 24 + 8.0 * strlen(m.name) + 16;
    }

    // Octave lines and labels (key 60 is C4).
    s += "<g stroke=\"#e4e4e4\" stroke-width=\"1\">\n";
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0)
            s += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(rowTop(key) + kRowPx) +
                 "\" x2=\"" + num(x(end)) + "\" y2=\"" + std::to_string(rowTop(key) + kRowPx) + "\"/>\n";
    s += "</g>\n<g font-size=\"10\" fill=\"#666666\" text-anchor=\"end\">\n";
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0)
            s += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + std::to_string(rowTop(key) + kRowPx) +
                 "\">C" + std::to_string(key / 12 - 1) + "</text>\n";
    s += "</g>\n";

    // Bar lines, numbered from the first bar after the lead-in.
    const std::vector<int64_t> bars = barStarts(r, end);
    s += "<g stroke=\"#9a9a9a\" stroke-width=\"1\">\n";
    for (int64_t b : bars)
        s += "<line x1=\"" + num(x(b)) + "\" y1=\"" + std::to_string(kChordY - 14) + "\" x2=\"" + num(x(b)) +
             "\" y2=\"" + std::to_string(rollBottom) + "\"/>\n";
    s += "<line x1=\"" + num(x(end)) + "\" y1=\"" + std::to_string(kChordY - 14) + "\" x2=\"" + num(x(end)) +
         "\" y2=\"" + std::to_string(rollBottom) + "\"/>\n</g>\n";
    s += "<g font-size=\"10\" fill=\"#666666\">\n";
    for (size_t i = 1; i < bars.size(); ++i)
        s += "<text x=\"" + num(x(bars[i]) + 3) + "\" y=\"" + std::to_string(rollBottom + 14) + "\">" +
             std::to_string(i) + "</text>\n";
    s += "</g>\n";

    // The notes, one colour per instrument.
    s += "<g shape-rendering=\"crispEdges\">\n";
    for (const rollNote& n : r.notes) {
        if (!isBandChannel(n.channel)) continue;
        const double w = std::max(kMinNotePx, (n.end - n.start) * scale);
        s += "<rect x=\"" + num(x(n.start)) + "\" y=\"" + std::to_string(rowTop(n.key)) + "\" width=\"" + num(w) +
             "\" height=\"" + std::to_string(kRowPx) + "\" fill=\"" + instrumentColour(n.channel) + "\"/>\n";
    }
    s += "</g>\n";

    // Chord names where the harmony changes.
    s += "<g font-size=\"12\">\n";
    std::string shown;
    for (const walkedChord& c : chords) {
        const std::string label = c.code == 3 ? "rest" : c.name;
        if (label == shown || label.empty() || c.ticks == 0) continue;
        shown = label;
        s += "<text x=\"" + num(x(c.start) + 2) + "\" y=\"" + std::to_string(kChordY) + "\"" +
             (c.code == 3 ? " fill=\"#888888\" font-style=\"italic\"" : " font-weight=\"bold\"") + ">" +
             escaped(label) + "</text>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

} // namespace cli
