// chart.cpp -- the benchmark chart in its three forms.
//
// The tune is a reel in G: sections of 32 bars, 24 in 4/4 and 8 in 3/4, each
// with its own tempo. Bars mix whole-bar chords, halves, quarter splits,
// runs of quarters, brushes, rests and repeated bars over a weighted pool of
// every chord type the voicing knows. Two bars make a line, and the style
// lines before each line step every part through all its styles (the guitar,
// with the most, changes every line), so even 32 bars use every style.
// The chords come from a fixed-seed generator: the same BARS always gives the
// same chart, in all three forms.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/chart.h"

#include "conversion/band.h"

namespace {

constexpr int kBarsPerLine = 2;
constexpr int kSectionBars = 32;
constexpr int kWaltzFrom = 24; // bars 24..31 of a section are in 3/4
constexpr int kTempos[] = {120, 112, 132, 104, 126, 96};

// Chord names as the chord text writes them, weighted as a bluegrass tune in
// G uses them; the rare ones keep every chord type and sharp root in play.
struct weighted {
    const char* name;
    int weight;
};
constexpr weighted kChords[] = {
    {"G", 20},    {"C", 12},     {"D", 12},      {"D7", 8},     {"Em", 6},   {"Am", 5},
    {"A7", 4},    {"E7", 3},     {"B7", 3},      {"G7", 3},     {"Bm", 2},   {"Cmaj7", 2},
    {"Am7", 2},   {"F", 1},      {"F#m", 1},     {"F#m7-5", 1}, {"C#dim7", 1}, {"D9", 1},
    {"Dsus4", 1}, {"D7sus4", 1}, {"Gmaj7", 1},   {"Em6", 1},    {"G6", 1},   {"Caug7", 1},
    {"Ammaj7", 1}, {"A#dim7", 1}, {"D#aug7", 1}, {"G#dim7", 1},
};

// Bar shapes and how often they come.
enum class Shape { whole, halves, quarterFirst, quarterLast, quarters, brush, rest, repeat };
struct weightedShape {
    Shape shape;
    int weight;
};
constexpr weightedShape kShapes[] = {
    {Shape::whole, 40},   {Shape::halves, 20}, {Shape::quarterFirst, 7}, {Shape::quarterLast, 7},
    {Shape::quarters, 6}, {Shape::brush, 5},   {Shape::rest, 5},         {Shape::repeat, 10},
};

struct bar {
    Shape shape;
    std::string a, b; // first and second chord
    bool waltz;       // 3/4
};

class dice {
public:
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        int total = 0;
        for (const T& i : items) total += i.weight;
        int r = static_cast<int>(next() % static_cast<uint32_t>(total));
        for (const T& i : items) {
            if (r < i.weight) return i;
            r -= i.weight;
        }
        return items[0];
    }

private:
    uint64_t state = 0x5eedULL;
};

// The peers spell two chord types differently.
std::string peerChord(const std::string& name) {
    auto swap = [&name](const char* ours, const char* theirs) {
        size_t at = name.find(ours);
        return at == std::string::npos ? std::string() : name.substr(0, at) + theirs;
    };
    if (std::string s = swap("mmaj7", "mM7"); !s.empty()) return s;
    if (std::string s = swap("m7-5", "m7b5"); !s.empty()) return s;
    return name;
}

void ragBar(std::string& out, const bar& b) {
    switch (b.shape) {
    case Shape::whole: out += b.a + "   |"; break;
    case Shape::halves: out += b.a + "/" + b.b + " |"; break;
    case Shape::quarterFirst: out += b.a + "." + b.b + " |"; break;
    case Shape::quarterLast: out += b.a + "," + b.b + " |"; break;
    case Shape::quarters: out += b.a + (b.waltz ? " . .|" : " . . .|"); break;
    case Shape::brush: out += b.a + "   !"; break;
    case Shape::rest: out += "R   |"; break;
    case Shape::repeat: out += "    |"; break;
    }
}

// One MMA bar: a chord per beat, '/' holding the one before.
void mmaBar(std::string& out, const bar& b) {
    const std::string a = peerChord(b.a), c = peerChord(b.b);
    const bool w = b.waltz;
    switch (b.shape) {
    case Shape::whole:
    case Shape::brush: out += a; break;
    case Shape::halves: out += w ? a + " " + c + " /" : a + " " + c; break;
    case Shape::quarterFirst: out += a + " " + c + (w ? " /" : " / /"); break;
    case Shape::quarterLast: out += a + (w ? " / " : " / / ") + c; break;
    case Shape::quarters: out += w ? a + " " + a + " " + a : a + " " + a + " " + a + " " + a; break;
    case Shape::rest: out += "z"; break;
    case Shape::repeat: out += "/"; break;
    }
    out += "\n";
}

// An ABC chord symbol.
std::string quoted(const std::string& chord) {
    std::string q(1, '"');
    q += chord;
    q += '"';
    return q;
}

// One ABC bar of rests under chord symbols (L:1/4), the gchord pattern
// playing the chords.
void abcBar(std::string& out, const bar& b) {
    const std::string a = quoted(peerChord(b.a)), c = quoted(peerChord(b.b));
    const bool w = b.waltz;
    const char* full = w ? "z3" : "z4";
    switch (b.shape) {
    case Shape::whole:
    case Shape::brush: out += a + full; break;
    case Shape::halves: out += w ? a + "z" + c + "z2" : a + "z2" + c + "z2"; break;
    case Shape::quarterFirst: out += a + "z" + c + (w ? "z2" : "z3"); break;
    case Shape::quarterLast: out += a + (w ? "z2" : "z3") + c + "z"; break;
    case Shape::quarters: out += w ? a + "z" + a + "z" + a + "z" : a + "z" + a + "z" + a + "z" + a + "z"; break;
    case Shape::rest:
        // A directive needs a line of its own, and a blank line would end the tune.
        if (!out.empty() && out.back() != '\n') out += "\n";
        out += std::string("%%MIDI gchordoff\n") + full + "|\n%%MIDI gchordon\n";
        return;
    case Shape::repeat: out += full; break;
    }
    out += "|";
}

const char* gchordOf(bool waltz) { return waltz ? "fzczcz" : "fzczfzcz"; }

// The style lines before chord line `line`: the guitar steps every line, the
// banjo and the fiddle every other line, the mandolin every fourth.
void styleLines(std::string& out, long line) {
    const auto parts = band();
    auto set = [&out](const bandMember& p, long step) {
        out += std::string("$*") + p.key + ":" + p.styles[static_cast<size_t>(step % long(p.styles.size()))].label + "\n";
    };
    for (const bandMember& p : parts) {
        switch (p.inst) {
        case BANJO5G: if (line % 2 == 0) set(p, line / 2); break;
        case GUITAR6: set(p, line); break;
        case MANDLIN: if (line % 4 == 2) set(p, line / 4); break;
        case FIDDLE: if (line % 2 == 1) set(p, line / 2); break;
        default: break;
        }
    }
}

void head(std::string& out, Form form, long bars) {
    switch (form) {
    case Form::rag:
        out += "$4/4\n";
        out += "$ Benchmark reel in G, " + std::to_string(bars) + " bars.\n";
        out += "$*TRV:Key=1:0\n";
        out += "$*CH2:Vol=100\n$*CH3:Vol=96\n$*CH4:Vol=90\n$*CH5:Vol=92\n";
        out += "$*CH2:Pan=44\n$*CH3:Pan=64\n$*CH4:Pan=84\n$*CH5:Pan=72\n";
        break;
    case Form::mma:
        out += "// Benchmark reel in G, " + std::to_string(bars) + " bars.\n";
        out += "KeySig G\n";
        break;
    case Form::abc:
        out += "X:1\nT:Benchmark reel in G, " + std::to_string(bars) + " bars\n";
        out += "M:4/4\nL:1/4\nQ:1/4=120\nK:G\n";
        out += "%%MIDI chordname mM7 0 3 7 11\n";
        break;
    }
}

// Tempo and metre at the start of a section and of its waltz.
void sectionChange(std::string& out, Form form, long barIndex, bool first) {
    const long section = barIndex / kSectionBars;
    const bool waltz = barIndex % kSectionBars == kWaltzFrom;
    const int tempo = kTempos[section % (sizeof kTempos / sizeof kTempos[0])];
    const std::string t = std::to_string(waltz ? tempo - 16 : tempo);
    switch (form) {
    case Form::rag:
        if (waltz) out += "$*TRV:Beat=3/4\n";
        else if (!first) out += "$*TRV:Beat=4/4\n";
        out += "$*TRV:Tempo=" + t + "\n";
        break;
    case Form::mma:
        out += waltz ? "Groove CountryWaltz\n" : "Groove Bluegrass\n";
        out += "Tempo " + t + "\n";
        break;
    case Form::abc:
        if (waltz) out += "M:3/4\n";
        else if (!first) out += "M:4/4\n";
        out += "Q:1/4=" + t + "\n";
        out += std::string("%%MIDI gchord ") + gchordOf(waltz) + "\n";
        break;
    }
}

} // namespace

bool writeChart(FILE* to, Form form, long bars) {
    dice rng;
    std::string out;
    out.reserve(1 << 16);
    head(out, form, bars);
    for (long first = 0, line = 0; first < bars; first += kBarsPerLine, ++line) {
        const long inSection = first % kSectionBars;
        if (inSection == 0 || inSection == kWaltzFrom) sectionChange(out, form, first, first == 0);
        if (form == Form::rag) {
            styleLines(out, line);
            out += "|";
        }
        Shape last = Shape::whole;
        for (long i = first; i < first + kBarsPerLine && i < bars; ++i) {
            bar b{rng.pick(kShapes).shape, rng.pick(kChords).name, rng.pick(kChords).name, inSection >= kWaltzFrom};
            // A bar repeats the chord before it on its own line only, and a
            // repeated rest is a rest.
            if (b.shape == Shape::repeat && i == first) b.shape = Shape::whole;
            if (b.shape == Shape::repeat && last == Shape::rest) b.shape = Shape::rest;
            last = b.shape;
            switch (form) {
            case Form::rag: ragBar(out, b); break;
            case Form::mma: mmaBar(out, b); break;
            case Form::abc: abcBar(out, b); break;
            }
        }
        if (form == Form::rag || (form == Form::abc && !out.empty() && out.back() != '\n')) out += "\n";
        if (out.size() > (1 << 15)) {
            if (fwrite(out.data(), 1, out.size(), to) != out.size()) return false;
            out.clear();
        }
    }
    return fwrite(out.data(), 1, out.size(), to) == out.size() && fflush(to) == 0;
}
