// import_test.cpp -- the readers of other formats: chord spellings, iReal
// links, and the chart a tune is written as.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/chart_writer.h"
#include "import/chord_names.h"
#include "import/importer.h"
#include "import/ireal.h"

using namespace trvimport;

namespace {

std::string bars(const tune& t) {
    std::string out;
    for (const writtenBar& b : t.bars) {
        out += "|";
        for (const chordIn& c : b.chords) out += c.name + ":" + std::to_string(c.units) + " ";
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
    EXPECT_EQ(chordFromSymbol("D/F#").bass, "F#");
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
        {"[T44C   |W/B   |C/E   |", "|C:4 |C:4 |C:4 "},                   // bass notes dropped
        {"[T44C   |T24x |T44 x  |", "|C:4 |C:2 |C:4 "},                   // a repeated bar takes its metre
        {"[T44C(A-7)   |", "|C:4 "},                                     // alternative chord dropped
    };
    for (const auto& c : cases) {
        importResult r = book(c.music);
        ASSERT_EQ(r.error, "") << c.music;
        EXPECT_EQ(bars(r.tunes[0]), c.bars) << c.music;
    }
    importResult r = book("[T44C   |W/B   |C(A-7)   |");
    ASSERT_EQ(r.tunes[0].warnings.size(), 2u); // one for slash chords, one for alternatives, each once
}

TEST(IrealLinks, PlayedAsTheMarksSay) {
    const struct {
        const char* music;
        const char* chart;
    } cases[] = {
        // A repeat with two endings keeps the chart's repeat lines.
        {"{*AT44C   |F   |N1G7   }N2C   ]",
         "$*TRV:Repeat\n|C |F |\n$*TRV:Ending=1\n|G7 |\n$*TRV:Ending=2\n|C |\n$*TRV:RepeatEnd\n"},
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

TEST(IrealLinks, HeadOfTheChart) {
    importResult r = book("[T34C  |", "Country Waltz", "Eb-");
    ASSERT_EQ(r.error, "");
    const std::string chart = writeChart(r.tunes[0]).text;
    EXPECT_EQ(chart, "$3/4\n$ Test Tune\n$*TRV:Key=-6:1\n$*BANJO:Slow Back\n$*GUITAR:SoftArpeggio\n"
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
        for (size_t i = 0; i < c.units.size(); ++i) b.chords.push_back({names[i], c.units[i], {}});
        t.bars.push_back(b);
        const std::string chart = writeChart(t).text;
        EXPECT_NE(chart.find(std::string("\n") + c.bar + "\n"), std::string::npos) << c.bar << " in\n" << chart;
    }
}
