// chart_view_test.cpp -- the main window's chart view: the bars of the chart
// chosen in its lines, from one walk of the conversion, and the bar marked
// while playing.

#include <gmock/gmock.h>

#include "ui/chart_bars.h"
#include "ui_fixture.h"

using ::testing::ElementsAre;

namespace {

// A row as "label: bar|bar|...".
std::vector<std::string> shown(const TChartView* view) {
    std::vector<std::string> rows;
    for (const TChartView::row& r : view->rows()) {
        std::string text = r.label + ":";
        for (size_t i = 0; i < r.bars.size(); ++i) text += (i ? "|" : "") + r.bars[i];
        rows.push_back(text);
    }
    return rows;
}

} // namespace

TEST_F(MainWindowTest, TheChartViewShowsTheBarsOfTheChartChosenInItsLines) {
    struct chart {
        const char*              name;
        const char*              text;
        std::vector<std::string> rows;
    };
    const chart charts[] = {
        {"lines", "$4/4\n|G |C |\n|D7 |G !\n", {"2:G|C", "3:D7|G"}},
        // A beat held on is named once; a split bar names both chords; the
        // view shows what plays (a chord replaced before any mark is not).
        {"beats", "|C . . . |C / G |F C |\n", {"1:C|C G|C"}},
        // The head's lines are no bars; a metre change counts as the player counts.
        {"metres", "$*TRV:Tempo=90\n$3/4\n|G |D |\n$4/4\n|C |\n", {"3:G|D", "5:C"}},
        // A line longer than a row goes on in rows of its own, unlabelled.
        {"long", "|A |B |C |D |E |F |G |A |B |C |\n", {"1:A|B|C|D|E|F|G|A", ":B|C"}},
        // Repeats are played out, as the player plays them.
        {"repeat", "$*TRV:Repeat\n|G |D |\n$*TRV:RepeatEnd\n|C |\n", {"2:G|D|G|D", "4:C"}},
    };
    for (const chart& c : charts) {
        SCOPED_TRACE(c.name);
        chooseText(scratch.write(std::string(c.name) + ".rag", c.text));
        EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
        EXPECT_EQ(shown(window->ChartView), c.rows);
    }
    // A count-in and a lead-in are no bars of the tune.
    window->Practice.countIn = 2;
    chooseText(scratch / "lines.rag");
    EXPECT_THAT(shown(window->ChartView), ElementsAre("2:G|C", "3:D7|G"));
}

TEST(ChartRows, ABarNoChordStartsInStaysOnItsLineEmpty) {
    const std::vector<barChords> bars = {{0, 3, "G"}, {2, 3, "C"}, {3, 4, "D"}};
    const auto rows = rowsOfBars(bars, 6, 8);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "3");
    EXPECT_THAT(rows[0].bars, ElementsAre("G", "", "C"));
    EXPECT_EQ(rows[1].label, "4");
    EXPECT_THAT(rows[1].bars, ElementsAre("D", "", ""));
}
