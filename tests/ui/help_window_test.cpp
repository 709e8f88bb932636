// help_window_test.cpp -- the help window: layout in dialog units, the
// topic list, what shows a topic, and the texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/scripted_desktop.h"
#include "ui/help_window.h"

using ::testing::ElementsAreArray;

namespace {

// desk is declared before help, so the scripted desktop is there when the window's constructor
// turns dialog units into pixels, and it outlives the window at the end of the test. The fixture's
// constructor then creates the controls, which the tests reach through ListBox, Edit and the ids.
class HelpWindowTest : public ::testing::Test {
protected:
    HelpWindowTest() { help.Create(); }

    void choose(const char* topic) { help.ListBox->userSelect(std::string_view(topic)); }
    void pressHelp() { dynamic_cast<TButton*>(help.ChildWithId(102))->userClick(); }

    ScriptedDesktop desk;
    THelpWindow     help{nullptr};
};

// Each search starts two characters past the last CR LF found, so "a\r\nb" is cut at 1 and goes on
// at 3. The rest after the last separator is pushed as well: an empty text gives one empty line,
// and a text that ends in CR LF gives an empty last one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t              start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

} // namespace

TEST_F(HelpWindowTest, LaidOutInDialogUnits) {
    // Base units 8 x 16: a dialog unit is 2 pixels each way.
    EXPECT_EQ(help.GetCaption(), "HELP SYSTEM");
    EXPECT_FALSE(help.autoCreate());
    EXPECT_EQ(help.Attr.Style, unsigned(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(help.Attr.X, 100);
    EXPECT_EQ(help.Attr.Y, 40);
    // The width is 170 dialog units: (170 * 8 + 2) / 4 is 340, and the window adds 2 pixels. The
    // height is 140 units, (140 * 16 + 4) / 8 or 280, with 22 pixels more.
    EXPECT_EQ(help.Attr.W, 340 + 2);
    EXPECT_EQ(help.Attr.H, 280 + 2 + 20);

    struct Row {
        int         id;
        const char* text;
        int         x, y, w, h;
    };
    const Row want[] = {
        {101, "", 20, 20, 220, 80},      {102, "Help", 260, 20, 60, 30},  {103, "Close", 260, 70, 60, 30},
        {104, "", 20, 180, 300, 90},     {-1, "Information:", 20, 160, 160, 20},
    };
    const auto& got = help.controls();
    // The loop below indexes want by the size of got, so a differing count has to end the test
    // here.
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(got[i]->GetId(), want[i].id);
        EXPECT_EQ(got[i]->GetText(), want[i].text);
        EXPECT_EQ(got[i]->x(), want[i].x);
        EXPECT_EQ(got[i]->y(), want[i].y);
        EXPECT_EQ(got[i]->w(), want[i].w);
        EXPECT_EQ(got[i]->h(), want[i].h);
    }
    EXPECT_TRUE(dynamic_cast<TButton*>(got[1].get())->isDefault());
    EXPECT_FALSE(dynamic_cast<TButton*>(got[2].get())->isDefault());
    EXPECT_EQ(help.ListBox->style() & LBS_STANDARD, unsigned(LBS_STANDARD));
    EXPECT_TRUE(help.Edit->style() & ES_MULTILINE);
    EXPECT_EQ(help.Edit->textLimit(), 49);
}

// The units must be set before the window is built, because its constructor already works out
// Attr.W and Attr.H; Create is not called here. With 7 x 15, ten units are 17.5 pixels across and
// 18.75 down: (70 + 2) / 4 gives 18 and (150 + 4) / 8 gives 19. Base units of 8 x 16 divide evenly
// and would not show the rounding.
TEST(HelpWindowUnits, ConversionTruncatesAfterRounding) {
    ScriptedDesktop desk;
    desk.units = {7, 15};
    THelpWindow help(nullptr);
    EXPECT_EQ(help.Attr.W, (170 * 7 + 2) / 4 + 2);      // 298 + 2
    EXPECT_EQ(help.Attr.H, (140 * 15 + 4) / 8 + 2 + 20); // 263 + 22
    EXPECT_EQ(dbX(10), 18);
    EXPECT_EQ(dbY(10), 19);
}

TEST_F(HelpWindowTest, OpensWithTheTopicsSortedBanjoSelectedAndNoText) {
    std::vector<std::string> shown;
    for (int i = 0; i < help.ListBox->GetCount(); ++i) shown.push_back(help.ListBox->GetString(i));
    EXPECT_THAT(shown, ElementsAreArray({"BANJO", "Chart", "Chorus", "Express", "FIDDLE", "GUITAR", "Import",
                                         "MANDLIN", "Module Type", "Panpot", "Practice", "Reverb", "SMF Name", "Style", "TEMPO",
                                         "Text File", "Tone", "Volume"}));
    EXPECT_EQ(help.ListBox->GetSelIndex(), 0);
    EXPECT_EQ(help.Edit->GetText(), "");
}

TEST_F(HelpWindowTest, DoubleClickOrHelpShowsATopicASingleClickDoesNot) {
    choose("Volume");
    EXPECT_EQ(help.Edit->GetText(), "");
    help.ListBox->userDoubleClick(help.ListBox->GetSelIndex());
    EXPECT_EQ(help.Edit->GetText(), "These scroll bars are volume setter.");
    choose("Panpot");
    EXPECT_EQ(help.Edit->GetText(), "These scroll bars are volume setter.");
    pressHelp();
    EXPECT_EQ(help.Edit->GetText(), "These scroll bars are panpot setter.");
}

TEST_F(HelpWindowTest, EveryTopicShowsItsLinesSeparatedByCrLf) {
    struct Case {
        const char* topic;
        std::size_t lines;
    };
    const Case cases[] = {
        {"Text File", 5}, {"SMF Name", 3}, {"TEMPO", 6},   {"Module Type", 9}, {"Style", 4},
        {"Tone", 3},      {"Volume", 1},   {"Panpot", 1},  {"Express", 1},     {"Reverb", 1},
        {"Chorus", 1},    {"BANJO", 9},    {"GUITAR", 5},  {"MANDLIN", 5},     {"FIDDLE", 6},
        {"Practice", 21}, {"Import", 14},  {"Chart", 18},
    };
    // A topic added to helpTopics() needs its row in cases: the sizes must agree before the loop
    // compares the line counts.
    ASSERT_EQ(helpTopics().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        choose(c.topic);
        pressHelp();
        std::string text = help.Edit->GetText();
        std::vector<std::string> split = lines(text);
        EXPECT_EQ(split.size(), c.lines);
        // The split took out whole CR LF pairs, so a CR or LF still inside a line is one that
        // stands alone.
        for (const std::string& line : split) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
    choose("Text File");
    pressHelp();
    EXPECT_EQ(lines(help.Edit->GetText()).back(), "in trv_chart(5).");
    choose("Style");
    pressHelp();
    EXPECT_EQ(lines(help.Edit->GetText())[1], "If you choose Rest, the instrument is");
    choose("BANJO");
    pressHelp();
    EXPECT_EQ(lines(help.Edit->GetText()).back(), "MIDI channel 2 is used for this track");
    // The practice topic names every setting of the dialog.
    choose("Practice");
    pressHelp();
    const std::string practice = help.Edit->GetText();
    // Searching with CR LF in front demands that the setting begins a line; a mention inside a
    // sentence does not count.
    for (const char* setting : {"Transpose:", "Capo:", "Count-in:", "Times:", "Tempo step:", "Swing %:", "Mute:",
                                "Solo:", "Bass:", "My settings win over the chart's:"})
        EXPECT_NE(practice.find(std::string("\r\n") + setting), std::string::npos) << setting;
}

// Misspellings the texts once had, and a stray ideographic comma.
TEST(HelpTexts, AreSpeltRight) {
    for (const HelpTopic& topic : helpTopics()) {
        SCOPED_TRACE(topic.name);
        const std::string text = topic.HelpStr;
        for (const char* wrong : {"opuler", "favolite", "neme", "minits", "form 20", "to240", "th banjo", "\u3001"})
            EXPECT_EQ(text.find(wrong), std::string::npos) << wrong;
    }
}

TEST_F(HelpWindowTest, AnUnknownNameLeavesTheTextAlone) {
    help.FillEdit("Tone");
    std::string tone = help.Edit->GetText();
    // Names match with their case, so "tone" is as unknown as the empty name, and FillEdit leaves
    // the text of "Tone" in place.
    help.FillEdit("tone");
    help.FillEdit("");
    EXPECT_EQ(help.Edit->GetText(), tone);
}

TEST_F(HelpWindowTest, TypingStopsAtFortyNineCharactersSettingDoesNot) {
    // The limit holds back typing: of 60 characters the last 11 are dropped. A topic's text is put
    // in by the program and may be longer.
    help.Edit->userType(std::string(60, 'x'));
    EXPECT_EQ(help.Edit->GetText(), std::string(49, 'x'));
    choose("Module Type");
    pressHelp();
    EXPECT_GT(help.Edit->GetText().size(), 49u);
}

TEST_F(HelpWindowTest, TwoWindowsAreIndependentAndCloseByTheirButton) {
    THelpWindow other(nullptr);
    other.Create();
    choose("GUITAR");
    pressHelp();
    EXPECT_EQ(other.Edit->GetText(), "");
    EXPECT_EQ(other.ListBox->GetSelIndex(), 0);

    dynamic_cast<TButton*>(other.ChildWithId(103))->userClick();
    EXPECT_TRUE(other.isClosed());
    EXPECT_FALSE(help.isClosed());
}
