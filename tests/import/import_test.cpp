// import_test.cpp -- the readers of other formats: chord spellings, iReal
// links, and the chart a tune is written as.

#include <gtest/gtest.h>

#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/chart_writer.h"
#include "import/chord_names.h"
#include "import/abc.h"
#include "import/chordpro.h"
#include "import/importer.h"
#include "import/ireal.h"
#include "import/musicxml.h"
#include "support/convert.h"

using namespace trvimport;

namespace {

std::string bars(const tune& t) {
    std::string out;
    for (const writtenBar& b : t.bars) {
        out += "|";
        for (const chordIn& c : b.chords)
            out += c.name + (c.bass.empty() ? "" : "/" + c.bass) + ":" + std::to_string(c.units) + " ";
    }
    return out;
}

// An irealbook link's body is not scrambled; '=' separates the fields.
importResult book(const std::string& music, const std::string& style = "Medium Swing", const std::string& key = "C") {
    std::string link = "irealbook://Test Tune=Some One=" + style + "=" + key + "=n=" + music;
    // Links are percent-encoded: a blank, < or > would end one.
    std::string encoded;
    for (char c : link) encoded += c == ' ' ? "%20" : c == '<' ? "%3C" : c == '>' ? "%3E" : std::string(1, c);
    return readIreal(encoded);
}

std::string playedChart(const std::string& music) {
    importResult r = book(music);
    EXPECT_EQ(r.error, "");
    if (r.tunes.empty()) return "";
    std::string text = writeChart(r.tunes[0]).text;
    // Only the bars and repeat lines.
    std::string body;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line[0] == '|' || line.rfind("$*TRV:R", 0) == 0 || line.rfind("$*TRV:E", 0) == 0 || line.rfind("$*TRV:B", 0) == 0)
            body += line + "\n";
    return body;
}

} // namespace

TEST(ChordSpellings, NearestTypeOfTheTable) {
    const struct {
        const char* symbol;
        const char* name;
        bool        noted; // played as something else, or its root guessed
    } cases[] = {
        {"C", "C", false},          {"Cmi7", "Cm7", false},      {"F#ø7", "F#m7-5", false},
        {"CΔ7", "Cmaj7", false},    {"Bb^7", "Bbmaj7", false},   {"D-7", "Dm7", false},
        {"Eh7", "Em7-5", false},    {"Co7", "Cdim7", false},     {"C69", "C6", true},
        {"C6/9", "C6", true},       {"A7alt", "A7#9", true},     {"C7(b9)", "C7b9", false},
        {"Dm(maj7)", "Dmmaj7", false}, {"C7(#11)", "C7", true},  {"G7sus", "G7sus4", false},
        {"Bbadd9", "Bbadd9", false}, {"E-11", "Em9", true},      {"F^7#11", "Fmaj7", true},
        {"G13b9", "G13", true},     {"C+", "Caug", false},       {"C7#5", "Caug7", false},
        {"am", "Am", true},         {"D/F#", "D", false},        {"Ebm7b5", "Ebm7-5", false},
    };
    for (const auto& c : cases) {
        const chartChord got = chordFromSymbol(c.symbol);
        EXPECT_TRUE(got.ok) << c.symbol;
        EXPECT_EQ(got.name, c.name) << c.symbol;
        EXPECT_EQ(!got.note.empty(), c.noted) << c.symbol << ": " << got.note;
    }
    for (const auto& [symbol, bass] : {std::pair{"D/F#", "F#"}, {"D/f+", "F#"}, {"G/b", "B"}, {"Am7/Gb", "Gb"}})
        EXPECT_EQ(chordFromSymbol(symbol).bass, bass) << symbol;
    for (const char* notChord : {"Fine", "", "H7", "x", "D.C. al fine"}) EXPECT_FALSE(chordFromSymbol(notChord).ok) << notChord;
}

TEST(IrealLinks, CellsAreBeats) {
    const struct {
        const char* music;
        const char* bars;
    } cases[] = {
        {"[T44C   |G7 C7 |D-7 G7,C,|", "|C:4 |G7:2 C7:2 |Dm7:2 G7:1 C:1 "},
        {"[T44D-7 G7 C |", "|Dm7:1 G7:1 C:2 "},                        // too many cells: from the first
        {"[T34C  |x  |G7  |r|  |", "|C:3 |C:3 |G7:3 |C:3 |G7:3 "},            // x one bar, r two
        {"[T44C   |n   |G7 p p p|", "|C:4 |R:4 |G7:4 "},                  // N.C., slashes
        {"[T44C   |W/B   |C/E p |", "|C:4 |C/B:4 |C/E:4 "},              // bass notes; W the chord before
        {"[T44C   |T24x |T44 x  |", "|C:4 |C:2 |C:4 "},                   // a repeated bar takes its metre
        {"[T44C(A-7)   |", "|C:4 "},                                     // alternative chord dropped
    };
    for (const auto& c : cases) {
        importResult r = book(c.music);
        ASSERT_EQ(r.error, "") << c.music;
        EXPECT_EQ(bars(r.tunes[0]), c.bars) << c.music;
    }
    importResult r = book("[T44C(E-7)   |W/B   |C(A-7)   |");
    ASSERT_EQ(r.tunes[0].warnings.size(), 1u); // alternatives, once
}

TEST(IrealLinks, PlayedAsTheMarksSay) {
    const struct {
        const char* music;
        const char* chart;
    } cases[] = {
        // A repeat with two endings keeps the chart's repeat lines.
        {"{*AT44C   |F   |N1G7   }N2C   ]",
         "$*TRV:Repeat\n|C |F |\n$*TRV:Ending=1\n|G7 |\n$*TRV:Ending=2\n|C |\n$*TRV:RepeatEnd\n"},
        // A first ending lasts to its repeat, past a section's double bar.
        {"{*AT44C   |N1F   ]*B[G7   }N2C   ]",
         "$*TRV:Repeat\n|C |\n$*TRV:Ending=1\n|F |\n|G7 |\n$*TRV:Ending=2\n|C |\n$*TRV:RepeatEnd\n"},
        // A third ending is a third time through.
        {"{T44C   |N1F   }N2G   }N3D   ]",
         "$*TRV:Repeat\n|C |\n$*TRV:Ending=1\n|F |\n$*TRV:Ending=2\n|G |\n$*TRV:Ending=3\n|D |\n$*TRV:RepeatEnd=3\n"},
        // Three times through, as a remark asks.
        {"{T44C   |G7  <3x> }", "$*TRV:Repeat\n|C |G7 |\n$*TRV:RepeatEnd=3\n"},
        // D.C. al Coda: through, back to the top, to the coda from the sign.
        {"[T44C   |F  Q |G7 <D.C. al Coda>]QA-   Z", "|C |F |G7 |\n|C |F |Am |\n"},
        // D.S. al Fine: back to the segno, end at Fine.
        {"[T44C   |SF   |G7 <Fine>|D7 <D.S. al Fine>Z", "|C |F |G7 |D7 |\n|F |G7 |\n"},
        // A change of metre.
        {"[T44C   |T34G7   |", "|C |\n$*TRV:Beat=3\n|G7 |\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(playedChart(c.music), c.chart) << c.music;
}

// A chord over a bass note not its root is written X/Y, the chart read as a
// lead sheet.
TEST(ChartWriter, SlashChordsAsALeadSheet) {
    importResult r = book("[T44C   |W/B   |C/E A-/C |F/F   |");
    ASSERT_EQ(r.error, "");
    const std::string chart = writeChart(r.tunes[0]).text;
    EXPECT_NE(chart.find("\n$*TRV:Notation=LeadSheet\n"), std::string::npos) << chart;
    EXPECT_NE(chart.find("\n|C |C/B |C/E / Am/C |F |\n"), std::string::npos) << chart;
}

TEST(IrealLinks, HeadOfTheChart) {
    importResult r = book("[T34C  |", "Country Waltz", "Eb-");
    ASSERT_EQ(r.error, "");
    const std::string chart = writeChart(r.tunes[0]).text;
    EXPECT_EQ(chart, "$3/4\n$*TRV:Notation=LeadSheet\n$ Test Tune\n$*TRV:Key=-6:1\n$*BANJO:Slow Back\n$*GUITAR:SoftArpeggio\n"
                     "$*MANDLIN:Cross\n$*FIDDLE:Long Tone\n|C |\n");
}

TEST(IrealLinks, MalformedFilesAreRefused) {
    for (const char* text : {"irealb://Title=Composer", "irealb://A=B==Style=C==no music here=x=120=1",
                             "irealbook://A=B=Style=C=n=", "no link at all"}) {
        const importResult r = readIreal(text);
        EXPECT_NE(r.error, "") << text;
        EXPECT_GT(r.errorAt.line, 0) << text;
    }
}

TEST(IrealLinks, EveryTuneOfThePlaylistImports) {
    std::ifstream in(TRV_CHARTS "/ireal/country.txt");
    if (!in) GTEST_SKIP() << "the shared charts are not beside the project";
    std::stringstream bytes;
    bytes << in.rdbuf();
    importResult r = importText("country.txt", bytes.str());
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.tunes.size(), 50u);
    EXPECT_EQ(r.tunes[2].title, "A Boy Named Sue");
    for (tune& t : r.tunes) EXPECT_FALSE(writeChart(t).text.empty()) << t.title;
}

TEST(ChartWriter, MarksSplitTheBarWhereTheChordsChange) {
    const struct {
        int                num;
        std::vector<int>   units;
        const char*        bar;
    } cases[] = {
        {4, {2, 2}, "|A / B |"},     {4, {3, 1}, "|A , B |"},     {4, {1, 3}, "|A . B |"},
        {4, {1, 1, 2}, "|A . B / C |"}, {4, {2, 1, 1}, "|A / B , C |"}, {4, {1, 2, 1}, "|A . B , C |"},
        {3, {2, 1}, "|A , B |"},     {3, {1, 2}, "|A / B |"},     {2, {1, 1}, "|A , B |"},
        {6, {3, 3}, "|A , B |"},     // 6/8 in two beats
        {4, {1, 1, 1, 1}, "|A . B / C , D |"},
    };
    for (const auto& c : cases) {
        tune t;
        writtenBar b;
        b.num = c.num;
        b.den = c.num == 6 ? 8 : 4;
        const char* names[] = {"A", "B", "C", "D"};
        for (size_t i = 0; i < c.units.size(); ++i) b.chords.push_back({names[i], c.units[i], {}, ""});
        t.bars.push_back(b);
        const std::string chart = writeChart(t).text;
        EXPECT_NE(chart.find(std::string("\n") + c.bar + "\n"), std::string::npos) << c.bar << " in\n" << chart;
    }
}

// Each format's metres reach the chart's beat line, the tempo counting the
// metre's beat (a dotted quarter, a half note in 2/2); a metre the band does
// not play is played as the simple one of about its length, warned.
TEST(ChartWriter, EveryFormatCarriesItsMetre) {
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise><part id=\"P1\"><measure><attributes>"
                            "<divisions>2</divisions><time><beats>9</beats><beat-type>8</beat-type></time></attributes>"
                            "<direction><sound tempo=\"150\"/></direction><harmony><root><root-step>D</root-step>"
                            "</root><kind>major</kind></harmony><note><rest/><duration>9</duration></note></measure>"
                            "</part></score-partwise>";
    const struct {
        const char*  file;
        std::string  text;
        const char*  head; // the beat line and the tempo line
        size_t       warnings;
    } cases[] = {
        {"t.abc", "X:1\nM:6/8\nL:1/8\nQ:3/8=120\nK:G\n\"G\"GAB \"D\"dcB|\n", "$6/8\n$*TRV:Tempo=120\n", 0},
        {"t.abc", "X:1\nM:9/8\nL:1/8\nK:G\n\"G\"GAB dcB GAB|\n", "$9/8\n", 0},
        {"t.abc", "X:1\nM:12/8\nL:1/8\nQ:1/4=90\nK:G\n\"G\"GAB dcB GAB dcB|\n", "$12/8\n$*TRV:Tempo=60\n", 0},
        {"t.abc", "X:1\nM:C|\nL:1/8\nQ:1/2=100\nK:G\n\"G\"G8|\n", "$2/2\n$*TRV:Tempo=100\n", 0},
        {"t.abc", "X:1\nM:5/4\nL:1/4\nK:G\n\"G\"G5|\n", "$4/4\n", 1},
        {"t.txt", "irealbook://A=B=Jig=G=n=[T68G   |D   Z", "$6/8\n", 0},
        {"t.txt", "irealbook://A=B=Jig=G=n=[T12G   |D   Z", "$12/8\n", 0},
        {"t.txt", "irealbook://A=B=Jig=G=n=[T22G   |D   Z", "$2/2\n", 0},
        {"t.txt", "irealbook://A=B=Jig=G=n=[T98G   |D   Z", "$9/8\n", 0},
        {"t.musicxml", xml, "$9/8\n$*TRV:Tempo=100\n", 0},
        {"t.cho", "{time: 6/8}\n{tempo: 90}\n{start_of_grid}\n| G . . . . . | D . . . . . |\n{end_of_grid}\n",
         "$6/8\n$*TRV:Tempo=60\n", 0},
    };
    for (const auto& c : cases) {
        importResult r = importText(c.file, c.text);
        ASSERT_EQ(r.error, "") << c.text;
        tune& t = r.tunes[0];
        const size_t before = t.warnings.size();
        const std::string chart = writeChart(t).text;
        std::string head;
        std::istringstream lines(chart);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("$*TRV:Tempo", 0) == 0 || (line[0] == '$' && std::isdigit(static_cast<unsigned char>(line[1]))))
                head += line + "\n";
        EXPECT_EQ(head, c.head) << c.text << "\n" << chart;
        EXPECT_EQ(t.warnings.size() - before, c.warnings) << c.text;
    }
    // A change of metre to another beat keeps the tune's speed; one to a
    // metre of the same count of beats is still a change.
    tune t;
    t.tempo = 120;
    for (const auto& [num, den] : {std::pair{4, 4}, {6, 8}, {2, 4}}) {
        writtenBar b;
        b.num = num;
        b.den = den;
        b.chords.push_back({"G", 1, {}, ""});
        t.bars.push_back(b);
    }
    EXPECT_EQ(writeChart(t).text, "$4/4\n$*TRV:Notation=LeadSheet\n$*TRV:Tempo=120\n|G |\n$*TRV:Beat=6/8\n$*TRV:Tempo=80\n|G |\n"
                                  "$*TRV:Beat=2\n$*TRV:Tempo=120\n|G |\n");
}

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A bar as the chord on each of its cells, the chord before for an empty one.
std::vector<std::string> cellsOf(const writtenBar& b, std::string& last) {
    std::vector<std::string> cells;
    for (const chordIn& c : b.chords) cells.insert(cells.end(), static_cast<size_t>(c.units), c.name);
    if (cells.empty()) cells.assign(static_cast<size_t>(b.num), last);
    last = cells.back();
    return cells;
}

} // namespace

// The grids against the bars the reference ChordPro program's MMA output
// gives for them: one numbered line a bar, '/' the chord before again, the
// last chord going on to the bar's end.
TEST(ChordProGrids, EqualTheReferenceReading) {
    for (const char* name : {"a34", "a44", "a68"}) {
        const std::string base = std::string(TRV_CHARTS) + "/chordpro/" + name;
        const std::string mma = fileText(base + ".mma");
        if (mma.empty()) GTEST_SKIP() << "the shared charts are not beside the project";
        importResult r = importText(base + ".cho", fileText(base + ".cho"));
        ASSERT_EQ(r.error, "") << name;
        ASSERT_EQ(r.tunes.size(), 1u);
        const tune& t = r.tunes[0];
        std::istringstream lines(mma);
        size_t bar = 0;
        std::string last;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string number;
            if (!(words >> number) || !std::isdigit(static_cast<unsigned char>(number[0]))) continue;
            ASSERT_LT(bar, t.bars.size()) << name;
            const std::vector<std::string> ours = cellsOf(t.bars[bar], last);
            std::vector<std::string> theirs;
            for (std::string w; words >> w;) theirs.push_back(w == "/" ? theirs.back() : chordFromSymbol(w).name);
            theirs.resize(ours.size(), theirs.back());
            EXPECT_EQ(ours, theirs) << name << " bar " << number;
            ++bar;
        }
        EXPECT_EQ(bar, t.bars.size()) << name;
    }
}

TEST(ChordPro, GridsAndLyrics) {
    const struct {
        const char* song;
        const char* bars;
        size_t      warnings;
    } cases[] = {
        {"{time: 3/4}\n{start_of_grid}\n| G . . | % | D7 . G | . . . |\n{end_of_grid}\n",
         "|G:3 |G:3 |D7:2 G:1 |G:3 ", 0},
        {"{start_of_grid}\nA  |: C . G . | F . . . :| coda\n{end_of_grid}\n", "|C:2 G:2 |F:4 ", 0},
        {"{start_of_grid}\n| C . . . |1 G . . . :|2 F . . . |.\n{end_of_grid}\n", "|C:4 |G:4 |F:4 ", 0},
        {"Swing [D]low, sweet [G]chari[D/F#]ot\n", "|D:4 |G:4 |D/F#:4 ", 1},  // guessed lengths; the slash bass played
        {"{capo: 2}\n[G]Oh [Cadd9/B]my\n", "|A:4 |Dadd9/C#:4 ", 2},         // as it sounds
        {"{start_of_chorus}\n[C]La [G]la\n{end_of_chorus}\n[F]Verse\n{chorus}\n", "|C:4 |G:4 |F:4 |C:4 |G:4 ", 1},
        {"{start_of_tab}\n[Am] e|---\n{end_of_tab}\n[E]Yes\n", "|E:4 ", 1},
        // Under a {time}, a syllable a beat: the words before the first chord
        // are a lead-in, a chord goes on over lines and bar lines, the last
        // bar is filled out.
        {"{time: 4/4}\nSwing [D]low, sweet [G]chari[D]ot, comin' for to\ncarry me [A7]home\n",
         "|D:2 G:2 |D:4 |D:4 |A7:4 ", 1},
        {"{time: 3/4}\nShe [G]was a fish [Em]monger\nbut [Am]sure\n", "|G:3 |Em:3 |Am:3 ", 1},
        // A silent final e, a final -le; a chord on no syllable has a beat.
        {"{time: 4/4}\n[C]table [G]home [D][E]\n", "|C:2 G:1 D:1 |E:4 ", 1},
        // Sections start on a bar line; 6/8 counts eighths.
        {"{time: 6/8}\n[D]one two [A]three\n{start_of_chorus}\n[G]four five six seven\n{end_of_chorus}\n{chorus}\n",
         "|D:2 A:4 |G:6 |G:6 ", 1},
    };
    for (const auto& c : cases) {
        importResult r = readChordPro(c.song);
        ASSERT_EQ(r.error, "") << c.song;
        ASSERT_EQ(r.tunes.size(), 1u) << c.song;
        EXPECT_EQ(bars(r.tunes[0]), c.bars) << c.song;
        EXPECT_EQ(r.tunes[0].warnings.size(), c.warnings) << c.song;
    }
    const importResult repeated = readChordPro("{start_of_grid}\n|: C . G . :|\n{end_of_grid}\n");
    EXPECT_TRUE(repeated.tunes[0].bars[0].repeatStart && repeated.tunes[0].bars[0].repeatEnd);
    const importResult two = readChordPro("{title: One}\n[C]a\n{new_song}\n{title: Two}\n[G]b\n");
    ASSERT_EQ(two.tunes.size(), 2u);
    EXPECT_EQ(two.tunes[1].title, "Two");
    for (const char* bad : {"{title: Words only}\nNo chords here\n", "", "{start_of_grid}\n| |\n{end_of_grid}\n"})
        EXPECT_NE(readChordPro(bad).error, "") << bad;
}

namespace {

int rootPitch(const std::string& name) {
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return -1;
    int p = kLetter[name[0] - 'A'];
    if (name.size() > 1 && name[1] == '#') ++p;
    if (name.size() > 1 && name[1] == 'b') --p;
    return (p + 12) % 12;
}

// The pitch classes abc2midi's accompaniment (bass and chord channels) starts
// at each tick of tune number n of file, or nothing when it cannot be run.
std::map<long, std::set<int>> accompaniment(const std::string& file, int n) {
    std::map<long, std::set<int>> at;
    // A name of this process's own: other runs of the test may share the folder.
    const std::string mid = ::testing::TempDir() + "abc_peer_" + std::to_string(getpid()) + ".mid";
    const std::string command = "abc2midi '" + file + "' " + std::to_string(n) + " -o '" + mid +
                                "' >/dev/null 2>&1 && midicsv '" + mid + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return at;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        long track, tick;
        int channel, note, velocity;
        char kind[32];
        if (sscanf(line, "%ld, %ld, %31[^,], %d, %d, %d", &track, &tick, kind, &channel, &note, &velocity) == 6 &&
            std::string(kind) == "Note_on_c" && velocity > 0 && (channel == 1 || channel == 2))
            at[tick].insert(note % 12);
    }
    pclose(p);
    std::remove(mid.c_str());
    return at;
}

} // namespace

// Every tune of the shared ABC files: the chord our reading has sounding at
// each note of abc2midi's accompaniment (its gchord defaults) is a chord
// whose root (or slash bass) abc2midi sounds there.
TEST(AbcTunes, ChordsSoundWhereAbc2midiPlaysThem) {
    // Tunes abc2midi plays otherwise than a player reads them: after a part
    // repeated, its :| with no |: goes back to that part's |: or takes the
    // last ending at once, where a player repeats the part just played; a tie
    // between two different notes costs it a note; an unclosed [ chord.
    const std::map<std::string, std::set<int>> playedOtherwise = {{"jigs.abc", {2, 71, 81, 153, 256, 326}}};
    if (system("command -v abc2midi >/dev/null && command -v midicsv >/dev/null") != 0)
        GTEST_SKIP() << "abc2midi or midicsv is not installed (scripts/setup-debian.sh installs them)";
    for (const char* name : {"reelsa-c.abc", "waltzes.abc", "jigs.abc"}) {
        const std::string path = std::string(TRV_CHARTS) + "/abc/" + name;
        const std::string text = fileText(path);
        if (text.empty()) GTEST_SKIP() << "the shared charts are not beside the project";
        importResult r = importText(path, text);
        ASSERT_EQ(r.error, "") << name;
        std::vector<int> numbers;
        for (size_t at = 0; (at = text.find("X:", at)) != std::string::npos; at += 2)
            if (at == 0 || text[at - 1] == '\n') numbers.push_back(std::atoi(text.c_str() + at + 2));
        ASSERT_EQ(numbers.size(), r.tunes.size()) << name;
        size_t matched = 0, otherwise = 0;
        for (size_t i = 0; i < r.tunes.size(); ++i) {
            const tune& t = r.tunes[i];
            if (playedOtherwise.count(name) && playedOtherwise.at(name).count(numbers[i])) {
                ++otherwise;
                continue;
            }
            // Our chords in time, bar after bar as played, 480 ticks a quarter.
            std::map<long, chordIn> ours;
            long start = 0;
            for (size_t b : playingOrder(t)) {
                long at = start;
                for (const chordIn& c : t.bars[b].chords) {
                    if (!c.name.empty()) ours[at] = c;
                    at += c.units;
                }
                start = at;
            }
            const std::map<long, std::set<int>> theirs = accompaniment(path, numbers[i]);
            size_t wrong = 0;
            std::string first;
            for (const auto& [tick, pitches] : theirs) {
                auto sounding = ours.upper_bound(tick);
                if (sounding == ours.begin()) continue;
                --sounding;
                // A slash chord's bass note sounds on the bass's beats; abc2midi
                // plays the collection's sharp bass "f+" as F.
                const chordIn& c = sounding->second;
                const int bass = rootPitch(c.bass);
                const bool bassSounds = bass >= 0 && (pitches.count(bass) ||
                                                      (c.bass.back() == '#' && pitches.count((bass + 11) % 12)));
                if (!pitches.count(rootPitch(c.name)) && !bassSounds && wrong++ == 0)
                    first = "tick " + std::to_string(tick) + ": " + c.name;
            }
            // A tune with no chord: both leave it without accompaniment.
            const bool silent = theirs.empty() && std::all_of(ours.begin(), ours.end(), [](const auto& c) {
                return c.second.name == "R";
            });
            if (wrong == 0 && (!theirs.empty() || silent)) {
                ++matched;
                continue;
            }
            std::ostringstream why;
            why << name << " X:" << numbers[i] << " " << t.title << ": " << wrong << " of " << theirs.size()
                << " differ, first " << first;
            ADD_FAILURE() << why.str();
        }
        std::cout << name << ": " << matched << " of " << r.tunes.size() << " tunes equal, " << otherwise
                  << " played otherwise by abc2midi\n";
    }
}

TEST(AbcTunes, ChordsOnTheBeatsOfTheirNotes) {
    const struct {
        const char* body;
        const char* chart; // the bars and repeat lines of the chart
    } cases[] = {
        // A lead-in the band sits out; a chord on the third beat.
        {"M:4/4\nL:1/4\nK:G\nD|\"G\"GA \"D7\"Bc|\"G\"G4|]\n", "|G / D7 |G |\n"},
        // Broken rhythm and a triplet keep the beats.
        {"M:4/4\nL:1/8\nK:G\n\"G\"G>A (3Bcd \"C\"e4|\n", "|G / C |\n"},
        // Repeats and endings.
        {"M:2/4\nL:1/8\nK:D\n|:\"D\"d4|[1\"A\"a4:|[2\"G\"g4||\n",
         "$*TRV:Repeat\n|D |\n$*TRV:Ending=1\n|A |\n$*TRV:Ending=2\n|G |\n$*TRV:RepeatEnd\n"},
        // A second part closed by :| with no |: repeats from the end of the first.
        {"M:2/4\nL:1/8\nK:D\n\"D\"d4|\"A\"a4:|\"G\"g4|\"D\"d4:|\n",
         "$*TRV:Repeat\n|D |A |\n$*TRV:RepeatEnd\n$*TRV:Repeat\n|G |D |\n$*TRV:RepeatEnd\n"},
        // After the last ending, a part's own :| repeats it again.
        {"M:2/4\nL:1/8\nK:D\n|:\"D\"d4|[1\"A\"a4:|[2\"G\"g4||\"E\"e4|\"A\"a4:|\n",
         "$*TRV:Repeat\n|D |\n$*TRV:Ending=1\n|A |\n$*TRV:Ending=2\n|G |\n$*TRV:RepeatEnd\n"
         "$*TRV:Repeat\n|E |A |\n$*TRV:RepeatEnd\n"},
        // With no P: order a part's label starts no section, even in a bar;
        // a chord in parentheses plays where no other chord is.
        {"M:2/4\nL:1/8\nK:D\n\"(E7)\"e4|:\"A\"\"(D)\"a2\nP:B\n\"G\"g2:|\n",
         "|E7 |\n$*TRV:Repeat\n|A , G |\n$*TRV:RepeatEnd\n"},
        // The P: order of the parts.
        {"M:3/4\nL:1/4\nP:BA\nK:G\nP:A\n\"G\"G3|\nP:B\n\"D\"D3|\n", "|D |\n|G |\n"},
        // 6/8 in two beats; an unknown chord warned and left out.
        {"M:6/8\nL:1/8\nK:G\n\"G\"GAB \"D\"dcB|\"Gx\"G6|\n", "|G , D |D |\n"},
    };
    for (const auto& c : cases) {
        importResult r = readAbc(std::string("X:1\nT:Test\n") + c.body);
        ASSERT_EQ(r.error, "") << c.body;
        std::string body;
        std::istringstream lines(writeChart(r.tunes[0]).text);
        for (std::string line; std::getline(lines, line);)
            if (line[0] == '|' || (line.rfind("$*TRV:R", 0) == 0 || line.rfind("$*TRV:E", 0) == 0))
                body += line + "\n";
        EXPECT_EQ(body, c.chart) << c.body;
    }
    for (const char* bad : {"T:no X line\nK:G\n\"G\"G4|\n", "X:1\nT:No chords\nK:G\nGABc|\n", ""})
        EXPECT_NE(readAbc(bad).error, "") << bad;
}

TEST(MusicXml, HarmoniesAtTheirOffsets) {
    const std::string head = "<?xml version=\"1.0\"?><score-partwise><part id=\"P1\">";
    const std::string attributes =
        "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>";
    auto harmony = [](const char* step, const char* kind, const std::string& inside = "") {
        return std::string("<harmony><root><root-step>") + step + "</root-step></root><kind>" + kind + "</kind>" +
               inside + "</harmony>";
    };
    const std::string whole = "<note><rest/><duration>8</duration></note>";
    const struct {
        std::string measures;
        const char* bars;
    } cases[] = {
        {"<measure>" + attributes + harmony("C", "major") + whole + "</measure>", "|C:8 "},
        // After a backup, in another voice; an offset moves a chord on.
        {"<measure>" + attributes + "<note><rest/><duration>4</duration></note><backup><duration>4</duration></backup>" +
             harmony("F", "minor-seventh", "<offset>2</offset>") + "<note><rest/><duration>8</duration></note></measure>",
         "|:2 Fm7:6 "},
        {"<measure>" + attributes + harmony("G", "dominant", "<degree><degree-value>9</degree-value><degree-alter>-1"
                                                               "</degree-alter><degree-type>add</degree-type></degree>") +
             "<note><rest/><duration>4</duration></note>" + harmony("C", "none") +
             "<note><rest/><duration>4</duration></note></measure>",
         "|G7b9:4 R:4 "},
    };
    for (const auto& c : cases) {
        importResult r = readMusicXml(head + c.measures + "</part></score-partwise>");
        ASSERT_EQ(r.error, "") << c.measures;
        EXPECT_EQ(bars(r.tunes[0]), c.bars) << c.measures;
    }
    // Repeat barlines and endings.
    importResult r = readMusicXml(head + "<measure>" + attributes + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" +
                                  harmony("D", "major") + whole + "</measure><measure>" +
                                  "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" +
                                  harmony("A", "dominant") + whole +
                                  "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>"
                                  "</measure><measure><barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" +
                                  harmony("G", "major") + whole + "</measure></part></score-partwise>");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(playingOrder(r.tunes[0]), (std::vector<size_t>{0, 1, 0, 2}));
    for (const std::string& bad : {std::string("<score-partwise><part>"), head + "<measure>" + whole + "</measure></part></score-partwise>",
                                  std::string("<score-timewise/>")})
        EXPECT_NE(readMusicXml(bad).error, "") << bad;
}

namespace {

// A MusicXML measure of one chord, a rehearsal mark before it when named.
std::string xmlMeasure(const char* root, const char* mark = nullptr) {
    std::string m = "<measure><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                    "</time></attributes>";
    if (mark) m += std::string("<direction><direction-type><rehearsal>") + mark + "</rehearsal></direction-type></direction>";
    return m + "<harmony><root><root-step>" + root + "</root-step></root><kind>major</kind></harmony>"
               "<note><rest/><duration>4</duration></note></measure>";
}

// An irealbook link of music, its blanks percent-encoded as a link's are.
std::string irealLink(const std::string& music) {
    std::string link = "irealbook://T=C=Swing=C=n=";
    for (char c : music) link += c == ' ' ? std::string("%20") : std::string(1, c);
    return link;
}

std::vector<uint8_t> convertPart(const std::string& chart, const std::string& section, int64_t from, int64_t to) {
    conversionExtras extras;
    extras.practice.section = section;
    extras.practice.bars = {from, to};
    int result = -1;
    std::vector<uint8_t> bytes = convtest::convert(chart, initialScript(), extras, &result);
    EXPECT_EQ(result, convOk);
    return bytes;
}

} // namespace

// The sections a format names are the chart's: asked for by the name a
// player gives them, each plays the bars it holds, its repeats played out.
TEST(ChartWriter, EachFormatsSectionsCanBeAskedFor) {
    const struct {
        const char* file;
        std::string text;
        const char* section;
        int64_t     from, to; // the section's bars as the chart plays them
    } cases[] = {
        {"t.txt", irealLink("{*AT44G   |C   }[*BD   |A   Z"), "B", 5, 6},
        {"t.txt", irealLink("[*iE   ][*AG   |C   ][*BD   ][*AF   |Bb   Z"), "Intro", 1, 1},
        {"t.txt", irealLink("[*iE   ][*AG   |C   ][*BD   ][*AF   |Bb   Z"), "A 2", 5, 6},
        {"t.cho", "{start_of_verse}\n[G]Swing low, sweet [C]chariot\n{end_of_verse}\n{soc}\n[D]Comin' for to [A]carry "
                  "me home\n{eoc}\n",
         "chorus", 3, 4},
        {"t.cho", "{start_of_grid label=\"A\"}\n|: G . . . | C . . . :|\n{end_of_grid}\n{sog: B}\n| D . . . | A . . . |\n"
                  "{eog}\n",
         "B", 5, 6},
        {"t.cho", "{sov: First}\n[G]one [C]two\n{start_of_bridge}\n[D]three [A]four\n{sov}\n[E]five\n", "Bridge", 3, 4},
        {"t.cho", "{sov}\n[G]one [C]two\n{eov}\n[D]three [A]four\n{soc}\n[E]five\n{end_of_chorus}\n[G]six\n", "Verse", 1, 2},
        {"t.cho", "{sov}\n[G]one [C]two\n{eov}\n[D]three [A]four\n{soc}\n[E]five\n{end_of_chorus}\n[G]six\n", "Chorus", 5, 5},
        {"t.cho", "{start_of_bridge}\n[G]one\n{eob}\n[D]three\n", "Bridge", 1, 1},
        {"t.abc", "X:1\nM:4/4\nL:1/4\nP:AB\nK:G\nP:A\n\"G\"GABc|\"C\"cBAG:|\nP:B\n\"D\"DEFG|\"A\"ABcd|]\n", "B", 5, 6},
        {"t.abc", "X:1\nM:4/4\nL:1/4\nK:G\nP:A\n\"G\"GABc|\"C\"cB AG|\nP:B\n\"D\"DEFG|\"A\"ABcd|]\n", "B", 3, 4},
        {"t.musicxml",
         "<score-partwise><part id=\"P1\">" + xmlMeasure("G", "A") + xmlMeasure("C") + xmlMeasure("D", "B") +
             xmlMeasure("A") + xmlMeasure("E", "Coda") + "</part></score-partwise>",
         "B", 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        importResult r = importText(c.file, c.text);
        ASSERT_EQ(r.error, "");
        const std::string chart = writeChart(r.tunes[0]).text;
        SCOPED_TRACE(chart);
        EXPECT_EQ(convertPart(chart, c.section, 0, 0), convertPart(chart, "", c.from, c.to));
        // The section lines play nothing: the chart without them is the same file.
        std::string plain;
        std::istringstream lines(chart);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("$*TRV:Section=", 0) != 0) plain += line + "\n";
        EXPECT_NE(plain, chart);
        EXPECT_EQ(convtest::convert(plain), convtest::convert(chart));
    }
}

// After a ChordPro section's end, and after a chorus recalled whole, the
// bars are in no section until the next starts: the chart says so with a
// section line of no name.
TEST(ChordPro, BarsAfterASectionsEndAreInNone) {
    importResult r = importText("t.cho", "{sov}\n[G]one\n{eov}\n[D]two\n{soc}\n[E]three\n{eoc}\n{chorus}\n"
                                                "[G]four\n{sov}\n[C]five\n[A]six\n");
    ASSERT_EQ(r.error, "");
    std::vector<std::string> sections;
    std::istringstream lines(writeChart(r.tunes[0]).text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("$*TRV:Section=", 0) == 0) sections.push_back(line.substr(sizeof "$*TRV:Section=" - 1));
    EXPECT_EQ(sections, (std::vector<std::string>{"Verse", "", "Chorus", "Chorus", "", "Verse 2"}));
}
