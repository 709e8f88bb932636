// chart_checks_test.cpp -- the warnings a conversion gives about what the
// chart drops or guesses at: their texts and places, none for a clean chart,
// and a file that is the same whether anyone listens or not.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

// Drives whole conversions from chart text and checks what comes back: the warnings word for word,
// the result code and the bytes of the MIDI file. Most tests go through convertWatched, which
// writes the chart to a folder, converts it with a warningList listening and flattens the outcome
// into this struct, so that a test can compare plain strings and vectors. The tests share no state
// beyond constant text, and each conversion gets a list and files of its own. The fifty-warning
// test also drives the converter directly, because it needs the list's running count, which this
// struct does not carry.
struct converted {
    std::vector<std::string> warnings; // "line:column: text"
    // Empty when the conversion left no file behind, which is how the refusal test sees that the
    // output was withheld.
    std::vector<uint8_t>     file;
    // Holds -1 only until convertByScript's return value replaces it.
    int                      result = -1;
};

// The text goes through a real file because the converter takes paths, not strings. With
// refuseOnWarning set, a chart that raises a warning should give convWithheld and no file; times
// is passed on as the number of times the chart is played through.
converted convertWatched(const std::string& text, bool refuseOnWarning = false, int times = 1) {
    const std::string dir = convtest::tempDir();
    const std::string in = dir + "/tune.rag", out = dir + "/tune.mid";
    convtest::writeText(in, text);
    trvScript scr = initialScript();
    scr.textName = in;
    scr.smfName = out;
    warningList list;
    // Has to be set before the conversion runs, since the outcome of that run depends on it.
    list.refuseOnWarning = refuseOnWarning;
    converted c;
    // The extras hold a pointer to the local list, so the list must outlive the convertByScript
    // call. It is read only after that call has returned.
    conversionExtras extras{&list};
    extras.practice.times = times;
    c.result = convertByScript(&scr, extras);
    // Only the kept entries are copied, in the list's own order, so a test that compares the
    // vectors checks the order as well. The list keeps at most fifty, so a longer run of warnings
    // is cut short here.
    for (const warningList::entry& w : list.kept)
        c.warnings.push_back(std::to_string(w.at.line) + ":" + std::to_string(w.at.column) + ": " + w.text);
    // A withheld conversion writes no output, so the existence check keeps the reader away from a
    // missing path and leaves the vector empty.
    if (std::filesystem::exists(out)) c.file = smftest::readFile(out);
    return c;
}

// The common tail of the lead-sheet warning, appended to the marks that the chart was found to
// use, as in "the chart writes 'N.C.', 'NC'". It begins with a blank because it follows the
// closing quote directly.
const std::string kLeadSheetMarks =
    " as lead sheets do, but reads them in its own notation (a '/' between names splits the bar, '||' is an empty "
    "bar, and repeat signs and '%' are no marks); to read the chart as a lead sheet, put "
    "'$*TRV:Notation=LeadSheet' among its head lines or give --lead-sheet";

// Each row gives a chart and the complete list expected for it, so a missing, extra, reworded or
// reordered warning fails. An empty list, as for 6/8, says that the chart must pass without a
// word.
TEST(ChartWarnings, EachKindWithItsTextAndPlace) {
    const struct {
        std::string chart;
        // The over-long comment row shows how the texts follow from the 255-character limit. Its
        // line is '$ ' and 300 x's, so the first read takes 253 of them and leaves 47, which are
        // then read as chords. Names are cut at seven characters, and 47 is 6 times 7 plus 5: six
        // names of seven and one of five, as the expected text lists.
        std::vector<std::string> warnings;
    } cases[] = {
        // Roots and types.
        {"|g |c |d7 |\n",
         {"1:2: the chord 'g' has no root (a capital A to G, then # or b); played as C major, on the root of the "
          "chord before",
          "1:5: the chord 'c' has no root (a capital A to G, then # or b); played as C major, on the root of the "
          "chord before",
          "1:8: the chord 'd7' has no root (a capital A to G, then # or b); played as C7, on the root of the chord "
          "before"}},
        {"|G |H7 |\x01 |\n",
         {"1:5: the chord 'H7' has no root (a capital A to G, then # or b); played as G7, on the root of the chord "
          "before",
          "1:9: the chord '\\x01' has no root (a capital A to G, then # or b); played as G major, on the root of "
          "the chord before"}},
        {"|Cxq |Bbx7 |\n",
         {"1:2: unknown chord type 'xq' in 'Cxq'; played as C major",
          "1:7: unknown chord type 'x7' in 'Bbx7'; played as Bb major"}},
        // Well-formed UTF-8 is shown as it is; a cut sequence, C1 controls
        // and other controls as bytes.
        {"|C\u03947 |C\xCE |G\xC2\x9B\x1B |\n",
         {"1:2: unknown chord type '\u03947' in 'C\u03947'; played as C major",
          "1:8: unknown chord type '\\xCE' in 'C\\xCE'; played as C major",
          "1:12: unknown chord type '\\xC2\\x9B\\x1B' in 'G\\xC2\\x9B\\x1B'; played as G major"}},
        {"|G\x1B[2J C |\n",
         {"1:2: unknown chord type '\\x1B[2J' in 'G\\x1B[2J'; played as G major",
          "1:2: the chord 'G\\x1B[2J' is replaced by 'C' before any mark, so it is never played; for two chords "
          "in a bar write '|G\\x1B[2J / C |'"}},
        // Names.
        {"|Cmaj7sus4add9 |\n",
         {"1:2: the chord name 'Cmaj7sus4add9' is longer than seven characters: it is read as 'Cmaj7su', "
          "'s4add9', and only the last, 's4add9', is played, as C major"}},
        {"|G C |\n",
         {"1:2: the chord 'G' is replaced by 'C' before any mark, so it is never played; for two chords in a bar "
          "write '|G / C |'"}},
        {"|G |N.C. |NC |\n",
         {"1:5: the chart writes 'N.C.', 'NC'" + kLeadSheetMarks,
          "1:5: 'N.C.' is read as chord names, not as no chord; a name beginning with R is a rest: write 'R'",
          "1:11: 'N.C.' is read as chord names, not as no chord; a name beginning with R is a rest: write 'R'"}},
        // Bars.
        {"|G |C |D |G\n",
         {"1:11: the chord 'G' after the last bar line of the line is never played; close its bar with '|'"}},
        {"G C D G\n",
         {"1:1: a chord line with no bar line: none of its chords ('G', 'C', 'D', 'G') is played; mark the bars, "
          "as in '|G |C |'"}},
        {"|G |\n|  |C |\n",
         {"2:4: a bar with no chord at the start of a line is dropped (a bar repeats the chord before it only on "
          "its own line); write the chord's name in it"}},
        {"|C/D/E |\n|G . . . . . |\n",
         {"1:2: the chart writes 'C/D'" + kLeadSheetMarks,
          "1:5: the bar is over-filled: its marks ask for more than the 4 beats it holds, so 'D' here is played "
          "with no length",
          "2:12: the bar is over-filled: its marks ask for more than the 4 beats it holds, so it lasts longer than "
          "its metre"}},
        // Metres.
        {"$6/8\n|G |\n", {}},
        {"$3/8\n|G |\n",
         {"1:1: metre 3/8 is not one the band plays (2/4, 3/4, 4/4, 6/8, 9/8, 12/8 and 2/2); the line is a "
          "comment and the tune is played in 4/4"}},
        {"|G |\n$3/4\n|G |\n",
         {"2:1: a metre line counts only as the first line: this one is a comment and the bars stay 4/4; to "
          "change the metre here write '$*TRV:Beat=3/4'"}},
        {"$6/8\n|G |\n$5/4\n|G |\n",
         {"3:1: a metre line counts only as the first line: this one is a comment and the bars stay 6/8; the "
          "band plays 2/4, 3/4, 4/4, 6/8, 9/8, 12/8 and 2/2"}},
        {"$*TRV:Beat=5\n|G |\n",
         {"1:12: beat 5 is not a metre the band plays (2, 3 or 4 quarters, or 2/4, 3/4, 4/4, 6/8, 9/8, 12/8 and "
          "2/2); the line is ignored and the bars stay 4/4"}},
        {"$12/8\n$*TRV:Beat=7/8\n|G |\n",
         {"2:12: beat 7/8 is not a metre the band plays (2, 3 or 4 quarters, or 2/4, 3/4, 4/4, 6/8, 9/8, 12/8 and "
          "2/2); the line is ignored and the bars stay 12/8"}},
        // A compound bar holds dotted-quarter beats: a third mark over-fills 6/8.
        {"$6/8\n|G . C . D . |\n",
         {"2:12: the bar is over-filled: its marks ask for more than the 2 dotted-quarter beats it holds, so it "
          "lasts longer than its metre"}},
        // Settings lines.
        {"$*GUITAR:carter\n|G |\n",
         {"1:10: unknown guitar style 'carter'; the line is ignored: did you mean '$*GUITAR:Carter'? (a style is "
          "written exactly, capitals and blanks counting)"}},
        {"$*BANJO:Scruggs\n|G |\n",
         {"1:9: unknown banjo style 'Scruggs'; the line is ignored; the banjo's styles are Rest, Back Up, Trv "
          "Role, Trv Role 4, Old Time, Old Time 4, Slow Back, Jig"}},
        {"$*TRV:Temp=100\n$*CH9:Vol=3\n$*TRV:Tempo=fast\n|G |\n",
         {"1:1: unknown settings line '$*TRV:Temp=100'; it is ignored: did you mean '$*TRV:Tempo=100'?",
          "2:1: unknown settings line '$*CH9:Vol=3'; it is ignored; the band plays on channels 2 (banjo) 3 "
          "(guitar) 4 (mandolin) 5 (fiddle)",
          "3:13: the value in '$*TRV:Tempo=fast' is not a number; the line is ignored"}},
        {"$*GUITAR:Carter", {"1:1: a style line must end with a newline right after the style's name; "
                             "'$*GUITAR:Carter' is ignored"}},
        // Every key of a settings line is suggested, the repeat marks' and
        // case slips too.
        {"$*TRV:repeatend\n$*TRV:Repeet\n$*TRV:repeatend=3\n$*TRV:ending=2\n$*trv:Tempo=90\n$*guitr:Carter\n"
         "$*ch2:Vol=3\n|G |\n",
         {"1:1: unknown settings line '$*TRV:repeatend'; it is ignored: did you mean '$*TRV:RepeatEnd'?",
          "2:1: unknown settings line '$*TRV:Repeet'; it is ignored: did you mean '$*TRV:Repeat'?",
          "3:1: unknown settings line '$*TRV:repeatend=3'; it is ignored: did you mean '$*TRV:RepeatEnd=3'?",
          "4:1: unknown settings line '$*TRV:ending=2'; it is ignored: did you mean '$*TRV:Ending=2'?",
          "5:1: unknown settings line '$*trv:Tempo=90'; it is ignored: did you mean '$*TRV:Tempo=90'?",
          "6:1: unknown settings line '$*guitr:Carter'; it is ignored: did you mean '$*GUITAR:Carter'?",
          "7:1: unknown settings line '$*ch2:Vol=3'; it is ignored: did you mean '$*CH2:Vol=3'?"}},
        // Terminal controls in a settings line are quoted as bytes.
        {"$*TRV:Tempo=x\x1B]0;title\a\n$*GUITAR:Cart\x1B[2J\n$*TRV:Key=\x9B\n$*CH2:Vol=\x1B\n$*Z\x1B\n|G |\n",
         {"1:13: the value in '$*TRV:Tempo=x\\x1B]0;title\\x07' is not a number; the line is ignored",
          "2:10: unknown guitar style 'Cart\\x1B[2J'; the line is ignored; the guitar's styles are Arpeggio, "
          "SoftArpeggio, Tripple, Ballade, Carter, Carter 4, 3 Finger, 3 Finger 4, Bossa Nova, Stroke, Slow Stroke, "
          "Happy, Jig, Beat Stroke, Full Stroke",
          "3:11: the value in '$*TRV:Key=\\x9B' is not a number; the line is ignored",
          "4:11: the value in '$*CH2:Vol=\\x1B' is not a number; the line is ignored",
          "5:1: unknown settings line '$*Z\\x1B'; it is ignored"}},
        // A module line, anywhere, sets nothing the file holds.
        {"$*TRV:Module=1\n|G |\n$*TRV:Module=x\n",
         {"1:1: a module line changes nothing in the file: the module is chosen with --module or in the window",
          "3:14: the value in '$*TRV:Module=x' is not a number; the line is ignored"}},
        // Values out of range.
        {"$*TRV:Tempo=300\n$*TRV:Key=9:0\n$*CH3:Vol=200\n|G |\n$*TRV:Tempo=5\n$*TRV:Key=1:0\n",
         {"1:13: tempo 300 is outside 20 to 240; played at 240",
          "2:11: key 9:0 is outside -7 to 7 sharps and 0 (major) or 1 (minor); the line is ignored",
          "3:11: Vol 200 is outside 0 to 127; 127 is sent", "5:13: tempo 5 is outside 20 to 240; played at 20",
          "6:1: key and channel lines count only at the head of the chart, before the first bar line; "
          "'$*TRV:Key=1:0' is ignored"}},
        {"$*TRV:Repeat\n|G |\n$*TRV:Ending=0\n|C |\n$*TRV:RepeatEnd=100\n",
         {"3:14: the number in '$*TRV:Ending=0' is out of range, 1 to 99; the line is ignored",
          "5:1: a repeat never ends; its lines are played once", "5:17: the number in '$*TRV:RepeatEnd=100' is out of range, 1 to 99; the line is ignored"}},
        // A line longer than the reader takes at once.
        {"|" + std::string(252, ' ') + "G  |C |\n",
         {"1:256: the line is longer than 255 characters and the reader cuts it here: the chord 'G' before the "
          "cut is never played, and its bar is lost"}},
        {"|G |" + std::string(251, ' ') + " |C |\n",
         {"1:256: the line is longer than 255 characters and the reader cuts it here: the bar the cut falls in is "
          "lost"}},
        {"$ " + std::string(300, 'x') + "\n|G |\n",
         {"1:256: the line is longer than 255 characters and the reader cuts it here: the rest of it is read as "
          "chords",
          "1:256: a chord line with no bar line: none of its chords ('xxxxxxx', 'xxxxxxx', 'xxxxxxx', 'xxxxxxx', "
          "'xxxxxxx', 'xxxxxxx', 'xxxxx') is played; mark the bars, as in '|xxxxxxx |xxxxxxx |'"}},
    };
    for (const auto& c : cases) {
        // All rows share the one comparison below, so the trace is what tells which chart failed.
        SCOPED_TRACE(c.chart);
        EXPECT_EQ(convertWatched(c.chart).warnings, c.warnings);
    }
}

// Clean charts, using every feature of the format, give no warning.
TEST(ChartWarnings, CleanChartsGiveNone) {
    // The order of these lines matters. The metre is the first line, and the key and channel lines
    // stand before the first bar line, since elsewhere they would raise warnings of their own; the
    // later change of metre therefore uses a Beat line. The empty second bar is allowed because a
    // chord precedes it on its own line, and the last bar's four marks just fill its four beats.
    const std::string features =
        "$3/4\n$ a comment\n$*TRV:Tempo=96\n$*TRV:Key=-1:0\n$*BANJO:Trv Role\n$*GUITAR:Carter 4\n"
        "$*MANDLIN:Beat 4\n$*FIDDLE:Long Tone\n$*CH2:Vol=90\n$*CH5:Pan=100\n"
        "|G |   |C / D |G , Em |\n|Bb . Eb . F |Cm7b5 |R |D7 !\n|F#m\t|Ab7\t|C-7 |Gsus |\n"
        "$*TRV:Beat=4/4\n$*GUITAR:Stroke\n$*TRV:Tempo=120\n$*TRV:Section=B part\n|Cadd9 |Dsus2 |E5 |G . C . D . G . | $ the end\n";
    EXPECT_EQ(convertWatched(features).warnings, std::vector<std::string>{});
    // The shipped example charts are held to the same standard, so a new check that wrongly
    // complains about one of them fails here.
    for (const auto& e : std::filesystem::directory_iterator(std::string(TRV_SOURCE_DIR) + "/examples")) {
        if (e.path().extension() != ".rag") continue;
        SCOPED_TRACE(e.path().string());
        // Read as bytes and handed over as text, so that convertWatched converts a copy in its own
        // folder and writes nothing beside the examples.
        std::ifstream in(e.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(convertWatched(text).warnings, std::vector<std::string>{});
    }
}

// Listening changes nothing in the file; refusing on warnings leaves none.
TEST(ChartWarnings, TheFileIsTheSameWatchedOrNotAndWithheldOnRefusal) {
    // Made to raise six warnings: the misspelt style, the 'G' replaced by 'C', the type 'xq', two
    // for 'N.C.' (the lead-sheet notice and the chord-name one), and the last 'G' with no bar line
    // after it.
    const std::string chart = "$*GUITAR:carter\n|G C |Cxq |N.C. |\n|G |C |D |G\n";
    const converted watched = convertWatched(chart);
    EXPECT_EQ(watched.warnings.size(), 6u);
    // Warnings alone do not fail a conversion; without refuseOnWarning the result is still convOk.
    EXPECT_EQ(watched.result, convOk);
    EXPECT_EQ(watched.file, convtest::convert(chart));

    const converted refused = convertWatched(chart, true);
    EXPECT_EQ(refused.result, convWithheld);
    EXPECT_TRUE(refused.file.empty());
    // The counterpart of the refusal: the flag by itself withholds nothing, so a chart without
    // warnings still gives its file.
    const converted clean = convertWatched("|G |C |\n", true);
    EXPECT_EQ(clean.result, convOk);
    EXPECT_FALSE(clean.file.empty());
}

// A repeated section and a chart played several times through are read once
// for the warnings.
TEST(ChartWarnings, RepeatsAndTimesThroughTellEachPlaceOnce) {
    // The section is repeated and the chart itself is played three times, so the faulty bar comes
    // round again and again, yet its place may be named only once.
    const std::vector<std::string> once = {
        "2:2: the chord 'G' is replaced by 'C' before any mark, so it is never played; for two chords in a bar "
        "write '|G / C |'"};
    EXPECT_EQ(convertWatched("$*TRV:Repeat\n|G C |\n$*TRV:RepeatEnd=3\n", false, 3).warnings, once);
}

// A later ending's lines, first played when the section is replayed, are
// checked as any other line, once, with the chord before them in the music
// (the section's last) as the chord before; settings lines there too.
TEST(ChartWarnings, ALaterEndingIsCheckedOnceWhereItIsFirstPlayed) {
    const std::string chart = "$*TRV:Repeat\n|G |Dxq |\n$*TRV:Ending=1\n|A |\n$*TRV:Ending=2\n$*TRV:Tempo=300\n"
                              "$*GUITAR:Nothing\n|h |\n$*TRV:RepeatEnd\n|Hm |\n";
    const std::vector<std::string> expected = {
        "2:5: unknown chord type 'xq' in 'Dxq'; played as D major",
        "6:13: tempo 300 is outside 20 to 240; played at 240",
        "7:10: unknown guitar style 'Nothing'; the line is ignored; the guitar's styles are Arpeggio, SoftArpeggio, "
        "Tripple, Ballade, Carter, Carter 4, 3 Finger, 3 Finger 4, Bossa Nova, Stroke, Slow Stroke, Happy, Jig, Beat "
        "Stroke, Full Stroke",
        "8:2: the chord 'h' has no root (a capital A to G, then # or b); played as D major, on the root of the chord "
        "before",
        "10:2: the chord 'Hm' has no root (a capital A to G, then # or b); played as Dm, on the root of the chord "
        "before"};
    EXPECT_EQ(convertWatched(chart).warnings, expected);
    // Playing the chart twice brings each of these lines round again and must add nothing to the
    // list.
    EXPECT_EQ(convertWatched(chart, false, 2).warnings, expected);
}

// Warnings about repeat marks come in the chart's order with the others.
TEST(ChartWarnings, RepeatMarksAreWarnedOfInChartOrder) {
    // 'Hm' opens the chart with no chord before it, and the root then falls back to C, hence Cm.
    const std::vector<std::string> expected = {
        "1:2: the chord 'Hm' has no root (a capital A to G, then # or b); played as Cm, on the root of the chord "
        "before",
        "2:1: a repeat ends that never started; the mark is ignored",
        "3:2: unknown chord type 'xq' in 'Cxq'; played as C major",
        "4:1: an ending outside a repeat; its lines are played as they stand"};
    // In the second chart below, the 'Cxq' under ending 3 gets no warning of its own: a RepeatEnd
    // without a number means two times, so those lines are passed over and never checked as
    // chords.
    EXPECT_EQ(convertWatched("|Hm |\n$*TRV:RepeatEnd\n|Cxq |\n$*TRV:Ending=2\n").warnings, expected);
    // An ending later than the times the section is played.
    EXPECT_EQ(convertWatched("$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|A |\n$*TRV:Ending=3\n|Cxq |\n$*TRV:RepeatEnd\n")
                  .warnings,
              std::vector<std::string>{"5:1: ending 3 is never played: the repeat is played 2 times; its lines are "
                                       "passed over"});
}

// Calls the converter itself because convertWatched returns only the kept warnings, while this
// test also needs the total.
TEST(ChartWarnings, AfterFiftyOnlyTheCountGrows) {
    std::string chart;
    // One warning a line, so the number of a warning equals the number of its line.
    for (int i = 0; i < 120; ++i) chart += "|Cxq |\n";
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/t.rag", chart);
    trvScript scr = initialScript();
    scr.textName = (dir + "/t.rag");
    scr.smfName = (dir + "/t.mid");
    warningList list;
    ASSERT_EQ(convertByScript(&scr, conversionExtras{&list}), convOk);
    EXPECT_EQ(list.count, 120u);
    EXPECT_EQ(list.kept.size(), 50u);
    EXPECT_EQ(list.kept.back().at.line, 50);

    // The first fifty in the chart's order, though the ending's warning is
    // found only when its repeat ends, after all the others.
    std::string late = "$*TRV:Repeat\n$*TRV:Ending=3\n|G |\n$*TRV:Ending=1\n";
    for (int i = 0; i < 60; ++i) late += "|Cxq |\n";
    late += "$*TRV:RepeatEnd\n";
    const converted c = convertWatched(late);
    // Stops the test on a wrong size, because the checks below index up to element 49.
    ASSERT_EQ(c.warnings.size(), 50u);
    EXPECT_EQ(c.warnings[0].substr(0, 17), "2:1: ending 3 is ");
    EXPECT_EQ(c.warnings[1].substr(0, 5), "5:2: ");
    EXPECT_EQ(c.warnings[49].substr(0, 6), "53:2: ");
}

} // namespace
