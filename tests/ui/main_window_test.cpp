// main_window_test.cpp -- the main window without a screen: its controls,
// its settings record, every handler and every command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "conversion/trv_conv.h"
#include "framework/dialog.h"
#include "ui/help_window.h"
#include "ui/practice_dialog.h"
#include "conversion/band.h"
#include "conversion/tones.h"
#include "ui/resources.h"
#include "ui_fixture.h"
#include "support/convert.h"
#include "support/wave.h"

using ::testing::ElementsAreArray;

namespace {

// Compares the settings but leaves out textName and smfName, which differ between the window's
// record and a reference record; tests that care about the names compare them separately. The
// arrays are compared element by element, so a failure tells the index that differs.
void expectSameSettings(const trvScript& got, const trvScript& want) {
    EXPECT_EQ(got.module, want.module);
    EXPECT_EQ(got.tempo, want.tempo);
    EXPECT_EQ(got.Barr, want.Barr);
    EXPECT_EQ(got.Garr, want.Garr);
    EXPECT_EQ(got.Marr, want.Marr);
    EXPECT_EQ(got.Farr, want.Farr);
    EXPECT_THAT(got.Bank_M, ElementsAreArray(want.Bank_M));
    EXPECT_THAT(got.Bank_L, ElementsAreArray(want.Bank_L));
    EXPECT_THAT(got.PChg, ElementsAreArray(want.PChg));
    EXPECT_THAT(got.Vol, ElementsAreArray(want.Vol));
    EXPECT_THAT(got.Pan, ElementsAreArray(want.Pan));
    EXPECT_THAT(got.Exp, ElementsAreArray(want.Exp));
    EXPECT_THAT(got.Rev, ElementsAreArray(want.Rev));
    EXPECT_THAT(got.Chr, ElementsAreArray(want.Chr));
}

const char kTune[] = "$4/4\n|C |G |D7 |G !\n";

// The application's main window, made and shown as the program starts it.
TMyWindow* startedWindow(TTestApp& app) {
    // The application keeps the window, so the pointer returned is good only while app lives. The
    // cast below is unchecked and relies on TTestApp making a TMyWindow. Create has to follow
    // InitMainWindow, since the controls the tests use exist only after it.
    app.InitMainWindow();
    auto* window = static_cast<TMyWindow*>(app.GetMainWindow());
    window->Create();
    return window;
}

} // namespace

// ---------------------------------------------------------------- layout

TEST_F(MainWindowTest, EveryControlHasItsIdKindTextAndPlaceInCreationOrder) {
    // The table is compared by position with window->controls(), so a control added or moved in
    // the creation order shifts the rows after it. There are 21 rows written out at first, 28 for
    // the four instrument columns and 10 for the playing and practice controls with the chart
    // view, 59 in all.
    enum Kind { Static, List, Bar, Edit, Check, Chart, Button };
    struct Row {
        int         id;
        Kind        kind;
        const char* text;
        int         x, y, w, h;
    };
    // The height of a scroll bar comes from the system metrics, so the table asks for it there
    // instead of fixing a number.
    const int bar = GetSystemMetrics(SystemMetric::HScrollHeight);
    std::vector<Row> want = {
        {101, Static, "Text File", 30, 0, 90, 20},    {102, Static, "*.*", 150, 0, 450, 20},
        {103, Static, "SMF Name", 30, 25, 90, 20},    {104, Static, "*.MID", 150, 25, 450, 20},
        {105, Static, "TEMPO(120)", 30, 50, 80, 20},  {106, Bar, "", 150, 50, 90, bar},
        {109, Edit, "120", 245, 48, 36, 20},
        {107, Static, "Module Type", 290, 50, 90, 20}, {108, List, "", 390, 50, 110, 20},
        {172, Static, "< BANJO  >", 90, 80, 110, 20}, {173, Static, "< GUITAR >", 210, 80, 110, 20},
        {174, Static, "<MANDLIN >", 330, 80, 110, 20}, {175, Static, "< FIDDLE >", 450, 80, 110, 20},
        {180, Static, "Style", 20, 100, 70, 20},      {181, Static, "Sound", 20, 122, 70, 20},
        {182, Static, "Volume", 20, 144, 90, 20},     {183, Static, "Panpot", 20, 166, 90, 20},
        {184, Static, "Express", 20, 188, 90, 20},    {185, Static, "Reverb", 20, 210, 90, 20},
        {186, Static, "Chorus", 20, 232, 90, 20},     {190, Static, "", 20, 262, 320, 20},
    };
    // The instrument columns, each whole before the next: style, tone,
    // volume, pan, expression, reverb, chorus.
    const int columnX[4] = {90, 210, 330, 450};
    for (int k = 0; k < 4; ++k) {
        // Column k owns the ids from 121 + 10 * k: the style list, the tone list, then five bars.
        // In the third column, k = 2, these are 141, 142 and 143 to 147.
        int id = 121 + 10 * k, x = columnX[k];
        want.push_back({id, List, "", x, 100, 110, 20});
        want.push_back({id + 1, List, "", x, 122, 110, 20});
        const int rowY[5] = {144, 166, 188, 210, 232};
        for (int r = 0; r < 5; ++r) want.push_back({id + 2 + r, Bar, "", x, rowY[r], 110, bar});
    }
    want.push_back({193, Button, "Play", 345, 260, 50, 22});
    want.push_back({194, Button, "Stop", 400, 260, 50, 22});
    want.push_back({191, Check, "Loop(&L)", 470, 262, 90, 20});
    // Each field's label just before it: its letter gives the field the focus.
    want.push_back({195, Static, "Tempo %(&T)", 20, 288, 74, 20});
    want.push_back({196, Edit, "100", 96, 286, 40, 20});
    want.push_back({197, Static, "Count-in(&I)", 143, 288, 68, 20});
    want.push_back({198, Edit, "0", 213, 286, 24, 20});
    want.push_back({199, Check, "Click(&K)", 250, 286, 90, 20});
    want.push_back({200, Check, "Lead sheet(&E)", 345, 286, 120, 20});
    want.push_back({192, Chart, "", 20, 312, 560, 120});

    const auto& got = window->controls();
    // The loop reads got[i] for each row of want, so a shorter list of controls must stop the test
    // here.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(want[i].id));
        const TControl& c = *got[i];
        EXPECT_EQ(c.GetId(), want[i].id);
        switch (want[i].kind) {
        case Static:
            EXPECT_NE(dynamic_cast<const TStatic*>(&c), nullptr);
            EXPECT_FALSE(c.takesFocus());
            break;
        case List: EXPECT_NE(dynamic_cast<const TListBox*>(&c), nullptr); break;
        case Bar: EXPECT_NE(dynamic_cast<const TScrollBar*>(&c), nullptr); break;
        case Edit: EXPECT_NE(dynamic_cast<const TEdit*>(&c), nullptr); break;
        case Check: EXPECT_NE(dynamic_cast<const TCheckBox*>(&c), nullptr); break;
        case Chart: EXPECT_NE(dynamic_cast<const TChartView*>(&c), nullptr); break;
        case Button: EXPECT_NE(dynamic_cast<const TButton*>(&c), nullptr); break;
        }
        // The empty text in the rows of lists and bars is filler and is not compared.
        if (want[i].kind != List && want[i].kind != Bar) {
            EXPECT_EQ(c.GetText(), want[i].text);
        }
        EXPECT_EQ(c.x(), want[i].x);
        EXPECT_EQ(c.y(), want[i].y);
        EXPECT_EQ(c.w(), want[i].w);
        EXPECT_EQ(c.h(), want[i].h);
    }
}

TEST_F(MainWindowTest, FrameCaptionMenuAndKeyboard) {
    EXPECT_EQ(window->GetCaption(), "TRV_CONV");
    EXPECT_EQ(window->Attr.X, 20);
    EXPECT_EQ(window->Attr.Y, 20);
    EXPECT_EQ(window->Attr.W, 600);
    EXPECT_EQ(window->Attr.H, 490);
    // The mask demands every bit of WS_OVERLAPPEDWINDOW and lets the window have other style bits
    // besides.
    EXPECT_EQ(window->Attr.Style & WS_OVERLAPPEDWINDOW, unsigned(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(window->Attr.Menu, "COMMANDS");
    EXPECT_TRUE(window->kbHandler());
}

// Every item of the menu reaches a handler of the window, and the menu
// offers exactly the eleven commands.
TEST_F(MainWindowTest, MenuItemsReachTheirCommands) {
    const MenuResource* menu = findMenu("COMMANDS");
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    std::vector<int>         commands;
    for (const auto& popup : menu->popups) {
        labels.push_back(popup.text);
        for (const auto& item : popup.items) {
            // An item without text is a separator: it enters the labels as "-" and gives no
            // command to send.
            labels.push_back(item.text ? item.text : "-");
            if (item.text) commands.push_back(item.command);
        }
    }
    EXPECT_THAT(labels, ElementsAreArray({"File (&F)", "Choose Text(&T)", "Recent Charts...(&R)", "SMF Save(&S)",
                                          "Save MusicXML...(&M)", "Save Tab...(&B)", "Save PDF...(&D)", "-", "Play(&P)",
                                          "Stop(&O)", "-", "Exit(&X)", "Options(&O)", "Practice...(&P)", "Help(&H)",
                                          "Help(&H)", "About(&A)"}));
    EXPECT_THAT(commands, ElementsAreArray({24330, 24336, 24333, 24337, 24338, 24339, 24350, 24351, 24340, 24360, 201, 1}));

    // The answers are used in the order the boxes come. Play takes IDOK for its error box, and
    // Exit then takes IDNO; with a Yes the window would close before Practice, Help and About are
    // sent.
    desk.boxAnswers = {IDOK, IDNO}; // Play has no chord text to play; Exit asks first
    for (int command : commands) {
        SCOPED_TRACE(command);
        TMessage msg{MsgKind::Command, command, 0};
        // Dispatch returns true when a handler took the message, so a menu item without one fails
        // here with its command number in the trace.
        EXPECT_TRUE(window->Dispatch(msg));
    }
    // CM_FILESAVEAS is not in the menu, yet the window answers it with the same dialog as SMF
    // Save. It accounts for the second SD_SMFSAVE at the end of the list below.
    TMessage saveAs{MsgKind::Command, CM_FILESAVEAS, 0};
    EXPECT_TRUE(window->Dispatch(saveAs));
    EXPECT_EQ(desk.dialogsRun, (std::vector<int>{SD_CHOOSETEXT, SD_RECENT, SD_SMFSAVE, SD_XMLSAVE, SD_TABSAVE, SD_PDFSAVE,
                                                       SD_PRACTICE, SD_SMFSAVE}));
}

// ---------------------------------------------------------------- first state

TEST_F(MainWindowTest, FreshWindowHoldsTheInitialSettings) {
    expectSameSettings(window->testScr, initialScript());
    EXPECT_EQ(window->testScr.textName, "*.*");
    EXPECT_EQ(window->testScr.smfName, "*.MID");
    // The window holds the names twice: TextName and SMFName are its own, and the record has the
    // names handed to the conversion. Both start as the patterns, but choosing a chart changes
    // TextName alone until the next save.
    EXPECT_STREQ(window->TextName, "*.*");
    EXPECT_STREQ(window->SMFName, "*.MID");
}

TEST_F(MainWindowTest, FreshWindowShowsWhatTheSettingsHold) {
    EXPECT_EQ(window->StaticText->GetText(), "*.*");
    EXPECT_EQ(window->StaticSmf->GetText(), "*.MID");
    EXPECT_EQ(window->StaticTempoL->GetText(), "TEMPO(120)");
    EXPECT_EQ(window->CtrlTempo->minimum(), 20);
    EXPECT_EQ(window->CtrlTempo->maximum(), 240);
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 120);

    struct ListCase {
        TListBox*   list;
        int         count;
        const char* selection;
    };
    // The selection is compared by its text, because LBS_STANDARD sorts the list and an entry's
    // position says nothing about its number. Each tone list holds the 128 tones of the module
    // chosen, here GS.
    const ListCase lists[] = {
        {window->ListModule, 5, "GS module"},
        {window->ListStyle2, 8, "Trv Role"},      {window->ListPc2, 128, "Banjo"},
        {window->ListStyle3, 15, "3 Finger"},     {window->ListPc3, 128, "Nylon-str.Gtr"},
        {window->ListStyle4, 4, "Beat"},          {window->ListPc4, 128, "Steel-str.Gtr"},
        {window->ListStyle5, 6, "Beat"},          {window->ListPc5, 128, "Fiddle"},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.list->GetId());
        EXPECT_EQ(c.list->GetCount(), c.count);
        EXPECT_EQ(selected(c.list), c.selection);
        EXPECT_EQ(c.list->style() & LBS_STANDARD, unsigned(LBS_STANDARD));
    }

    auto offersRest = [](TListBox* l) {
        for (int i = 0; i < l->GetCount(); ++i)
            if (l->GetString(i) == "Rest") return true;
        return false;
    };
    // The guitar is the one member whose styles have no Rest, and styleNumber gives -1 for that
    // label there.
    EXPECT_FALSE(offersRest(window->ListStyle3));
    EXPECT_TRUE(offersRest(window->ListStyle2));
    EXPECT_TRUE(offersRest(window->ListStyle4));
    EXPECT_TRUE(offersRest(window->ListStyle5));

    for (int k = 0; k < 4; ++k) {
        // The order is that of the ids in a column: volume, pan, expression, reverb, chorus. So
        // bar(144), with k = 2 and r = 1, is the pan of the third column and starts at 64.
        const int start[5] = {100, 64, 100, 20, 20};
        for (int r = 0; r < 5; ++r) {
            TScrollBar* b = bar(123 + 10 * k + r);
            SCOPED_TRACE(b->GetId());
            EXPECT_EQ(b->minimum(), 0);
            EXPECT_EQ(b->maximum(), 127);
            EXPECT_EQ(b->GetPosition(), start[r]);
            EXPECT_TRUE(b->showsValue());
        }
    }
}

// ---------------------------------------------------------------- handlers

TEST_F(MainWindowTest, StyleListsStoreTheLabelsTableIndex) {
    // Each row gives the list, the label a user picks, the record's field it must reach and the
    // number expected there. The number is the label's index in the style table: Jig is 7, the
    // last of the banjo's eight, although sorting puts it ahead of Rest and Trv Role.
    struct Case {
        int          id;
        const char*  label;
        int16_t trvScript::*field;
        int          number;
    };
    const Case cases[] = {
        {ID_STYLE2, "Jig", &trvScript::Barr, 7},          {ID_STYLE2, "Rest", &trvScript::Barr, 0},
        {ID_STYLE2, "Trv Role 4", &trvScript::Barr, 3},   {ID_STYLE3, "Full Stroke", &trvScript::Garr, 14},
        {ID_STYLE3, "Arpeggio", &trvScript::Garr, 0},     {ID_STYLE3, "3 Finger 4", &trvScript::Garr, 7},
        {ID_STYLE4, "Cross", &trvScript::Marr, 3},        {ID_STYLE4, "Rest", &trvScript::Marr, 0},
        {ID_STYLE5, "Pizzicato", &trvScript::Farr, 5},    {ID_STYLE5, "Long Tone", &trvScript::Farr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        list(c.id)->userSelect(std::string_view(c.label));
        EXPECT_EQ(selected(list(c.id)), c.label);
        EXPECT_EQ(window->testScr.*c.field, c.number);
    }
}

// The one-line lists' arrows choose what they show: the style, module and
// tone shown are the ones saved.
TEST_F(MainWindowTest, ListArrowsChooseTheEntryShown) {
    // LineDown moves to the next entry in sorted order and has to reach the handler as a click
    // does. From Trv Role, number 2, it comes to Trv Role 4, number 3; in the guitar's list the
    // next entry has number 7.
    window->ListStyle2->userScroll(ScrollAction::LineDown, 0);
    EXPECT_EQ(selected(window->ListStyle2), "Trv Role 4");
    EXPECT_EQ(window->testScr.Barr, 3);
    window->ListStyle3->userScroll(ScrollAction::LineDown, 0);
    EXPECT_EQ(selected(window->ListStyle3), "3 Finger 4");
    EXPECT_EQ(window->testScr.Garr, 7);

    window->ListModule->userScroll(ScrollAction::LineDown, 0);
    // The expected number is looked up from the name shown, so the test does not fix which module
    // sorts after GS module. The check that follows makes sure the selection has left number 1.
    EXPECT_EQ(window->testScr.module, getStrNum(selected(window->ListModule).c_str(), sModuleStr, kModules));
    EXPECT_NE(window->testScr.module, 1);
    window->ListPc5->userScroll(ScrollAction::LineDown, 0);
    // The module has just changed, so the tone shown must be looked up in the new module's table.
    // PChg is indexed by channel minus one: the fiddle, on channel 5, is PChg[4].
    const char(*table)[17] = toneTable(window->testScr.module);
    EXPECT_STREQ(table[window->testScr.PChg[4]], selected(window->ListPc5).c_str());
}

TEST_F(MainWindowTest, ListHandlersActOnlyOnASelectionChange) {
    // A selection the program makes, and a notification of another kind,
    // leave the settings alone; the selection change takes it.
    window->ListStyle2->SetSelString("Jig");
    // SetSelString has moved the selection without a notification, so Barr is still 2, Trv Role,
    // while the list already shows Jig. The handler reads the list's current selection when
    // LBN_SELCHANGE comes, and then stores 7.
    TMessage doubleClick{MsgKind::Child, ID_STYLE2, LBN_DBLCLK};
    window->Dispatch(doubleClick);
    EXPECT_EQ(window->testScr.Barr, 2);
    TMessage change{MsgKind::Child, ID_STYLE2, LBN_SELCHANGE};
    window->Dispatch(change);
    EXPECT_EQ(window->testScr.Barr, 7);
}

TEST_F(MainWindowTest, AnEntryLongerThanTwentyCharactersIsIgnored) {
    // This entry has 22 characters. The handler passes it over, and Farr stays 1, the Beat the
    // window starts with.
    window->ListStyle5->AddString("An entry of twenty-one");
    window->ListStyle5->userSelect(std::string_view("An entry of twenty-one"));
    EXPECT_EQ(window->testScr.Farr, 1);
    // A name in no table counts as the first record.
    window->ListStyle5->AddString("Polka");
    // styleNumber gives -1 for a label it does not know, but the record must hold a number of the
    // table, so 0 is stored.
    window->ListStyle5->userSelect(std::string_view("Polka"));
    EXPECT_EQ(window->testScr.Farr, 0);
}

TEST_F(MainWindowTest, ToneListsStoreTheProgramNumberNotThePosition) {
    int at = -1;
    // The loop finds where sorting has put Banjo. Its program number is 105, and the ASSERT makes
    // sure that position and number differ; otherwise the selection by position further down could
    // not tell the two apart.
    for (int i = 0; i < window->ListPc2->GetCount(); ++i)
        if (window->ListPc2->GetString(i) == "Banjo") at = i;
    ASSERT_NE(at, 105) << "a sorted list should not keep the table order";
    window->ListPc2->userSelect(std::string_view("Sitar"));
    EXPECT_EQ(window->testScr.PChg[1], 104);
    window->ListPc2->userSelect(at);
    EXPECT_EQ(window->testScr.PChg[1], 105);

    window->ListModule->userSelect(std::string_view("Bank 8-16"));
    // Bank3- 5 is the fifth tone of the third bank, counted from 0 in banks of 16: (3 - 1) * 16 +
    // (5 - 1) = 36.
    window->ListPc3->userSelect(std::string_view("Bank3- 5"));
    EXPECT_EQ(window->testScr.PChg[2], 36);
    window->ListModule->userSelect(std::string_view("LA module"));
    // The two blanks at the end belong to the name in the LA table; without them the lookup finds
    // nothing and gives 0.
    window->ListPc5->userSelect(std::string_view("JungleTune  "));
    EXPECT_EQ(window->testScr.PChg[4], 127);
}

TEST_F(MainWindowTest, ModuleTypeRefillsTheToneListsAndSetsItsPresets) {
    struct Case {
        const char* module;
        int         number;
        const char (*table)[17];
        int         tones[4];
        const char* names[4];
    };
    // The window starts with GS, so beginning with LA and ending with GS makes each row a real
    // change of module. The number is the module's index in sModuleStr, and tones are the presets
    // for channels 2 to 5, stored in PChg[1] to PChg[4].
    const Case cases[] = {
        {"LA module", 2, LAtone, {16, 60, 58, 53}, {"Harpsi 1", "Gtr 2", "Harp 2", "Violin 2"}},
        {"GM module", 0, GMtone, {105, 24, 25, 110}, {"Banjo", "AcNylonGuit", "AcSteelGuit", "Fiddle"}},
        {"Num 1-128", 3, NumTone, {0, 0, 0, 0}, {"Num   1", "Num   1", "Num   1", "Num   1"}},
        {"Bank 8-16", 4, BankTone, {0, 0, 0, 0}, {"Bank1- 1", "Bank1- 1", "Bank1- 1", "Bank1- 1"}},
        {"GS module", 1, GStone, {105, 24, 25, 110}, {"Banjo", "Nylon-str.Gtr", "Steel-str.Gtr", "Fiddle"}},
    };
    TListBox* tones[4] = {window->ListPc2, window->ListPc3, window->ListPc4, window->ListPc5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        window->ListModule->userSelect(std::string_view(c.module));
        EXPECT_EQ(window->testScr.module, c.number);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(window->testScr.PChg[k + 1], c.tones[k]);
            EXPECT_EQ(selected(tones[k]), c.names[k]);
            ASSERT_EQ(tones[k]->GetCount(), 128);
            std::vector<std::string> shown, table;
            for (int i = 0; i < 128; ++i) {
                shown.push_back(tones[k]->GetString(i));
                table.push_back(c.table[i]);
            }
            // The list is in sorted order and the table in program order, so both are sorted the
            // same way before they are compared. Names that occur twice are counted too, which a
            // search for each name would not do.
            std::sort(table.begin(), table.end());
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, table);
        }
    }
}

TEST_F(MainWindowTest, ChoosingTheModuleInForceResetsOnlyTheTones) {
    // These four changes show what a reset touches: a tone, a style, a volume and the tempo. A
    // page is 10, so PageUp takes the volume from 100 to 90 and PageDown takes the tempo from 120
    // to 130.
    window->ListPc2->userSelect(std::string_view("Sitar"));
    window->ListStyle3->userSelect(std::string_view("Carter"));
    scroll(window->CtrlVol4, ScrollAction::PageUp);
    scroll(window->CtrlTempo, ScrollAction::PageDown);

    // GS module is selected already. Choosing it again still counts as a choice, and the tones go
    // back to its presets.
    window->ListModule->userSelect(std::string_view("GS module"));

    EXPECT_EQ(window->testScr.PChg[1], 105);
    EXPECT_EQ(selected(window->ListPc2), "Banjo");
    EXPECT_EQ(window->testScr.Garr, 4);
    EXPECT_EQ(window->testScr.Vol[3], 90);
    EXPECT_EQ(window->testScr.tempo, 130);
}

TEST_F(MainWindowTest, TempoLabelFollowsOnlyTheEndOfAScroll) {
    TScrollBar* tempo = window->CtrlTempo;
    // While the thumb is dragged, neither the label nor the record follows. The value arrives when
    // the scroll ends, so a drag across the bar is one change.
    tempo->userScroll(ScrollAction::ThumbTrack, 150);
    tempo->userScroll(ScrollAction::ThumbTrack, 95);
    EXPECT_EQ(window->StaticTempoL->GetText(), "TEMPO(120)");
    EXPECT_EQ(window->testScr.tempo, 120);
    tempo->userScroll(ScrollAction::ThumbPosition, 95);
    tempo->userEndScroll();
    EXPECT_EQ(window->StaticTempoL->GetText(), "TEMPO( 95)");
    EXPECT_EQ(window->testScr.tempo, 95);

    struct Step {
        ScrollAction action;
        int          tempo;
        const char*  label;
    };
    // Each step goes on from the one before: 95 less a line is 94, a page more is 104, then come
    // the ends 240 and 20, where a further step stays put. The label pads the number to three
    // places, as in "TEMPO( 94)".
    const Step steps[] = {
        {ScrollAction::LineUp, 94, "TEMPO( 94)"},   {ScrollAction::PageDown, 104, "TEMPO(104)"},
        {ScrollAction::Bottom, 240, "TEMPO(240)"},  {ScrollAction::LineDown, 240, "TEMPO(240)"},
        {ScrollAction::Top, 20, "TEMPO( 20)"},      {ScrollAction::PageUp, 20, "TEMPO( 20)"},
    };
    for (const Step& s : steps) {
        scroll(tempo, s.action);
        EXPECT_EQ(window->testScr.tempo, s.tempo);
        EXPECT_EQ(window->StaticTempoL->GetText(), s.label);
    }
}

TEST_F(MainWindowTest, EachMixerBarStoresIntoItsOwnChannelAndArray) {
    using Array = uint8_t (trvScript::*)[16];
    // The order matches the bars of a column, so arrays[r] belongs to the bar with the id 123 + 10
    // * k + r. The element is k + 1, because column 0 is channel 2.
    const Array arrays[5] = {&trvScript::Vol, &trvScript::Pan, &trvScript::Exp, &trvScript::Rev, &trvScript::Chr};
    const char* names[5] = {"Vol", "Pan", "Exp", "Rev", "Chr"};
    for (int k = 0; k < 4; ++k) {
        for (int r = 0; r < 5; ++r) {
            SCOPED_TRACE(std::string(names[r]) + std::to_string(k + 2));
            // This copy becomes the expected record: once the bar has moved, its one element is
            // set to the bar's position, and the window's whole record must equal it. A handler
            // that wrote to a neighbouring channel or to another array would show up there.
            trvScript before = window->testScr;
            TScrollBar* b = bar(123 + 10 * k + r);
            // A page on and a line back take a volume from 100 to 110 and then to 109, so both
            // kinds of step have to reach the record.
            scroll(b, ScrollAction::PageDown);
            scroll(b, ScrollAction::LineUp);
            int want = b->GetPosition();
            EXPECT_EQ((window->testScr.*arrays[r])[k + 1], want);
            (before.*arrays[r])[k + 1] = static_cast<uint8_t>(want);
            expectSameSettings(window->testScr, before);
        }
    }
    scroll(window->CtrlVol2, ScrollAction::Bottom);
    // The bar is at its end, and a further page must leave it at 127, the top of its range,
    // instead of storing 137.
    scroll(window->CtrlVol2, ScrollAction::PageDown);
    EXPECT_EQ(window->testScr.Vol[1], 127);
    scroll(window->CtrlPan5, ScrollAction::Top);
    EXPECT_EQ(window->testScr.Pan[4], 0);
}

TEST(NameTables, NamesMatchWholeAndExactly) {
    // styleNumber reports an unknown label as -1, while getStrNum gives 0, which is also the
    // number of the first name. A 0 from getStrNum can therefore mean either.
    const bandMember& banjo = *memberOf(BANJO5G);
    EXPECT_EQ(styleNumber(banjo, "Jig"), 7);
    EXPECT_EQ(styleNumber(banjo, "jig"), -1);
    // Trv Role is also the beginning of Trv Role 4, number 3, and must still give its own number.
    EXPECT_EQ(styleNumber(banjo, "Trv Role"), 2);
    EXPECT_EQ(styleNumber(banjo, "Polka"), -1);
    EXPECT_EQ(styleNumber(*memberOf(GUITAR6), "Rest"), -1) << "the guitar has no rest";
    EXPECT_EQ(getStrNum("Pizzicato String", GStone, 128), 45);
    EXPECT_EQ(getStrNum("JungleTune  ", LAtone, 128), 127);
    EXPECT_EQ(getStrNum("JungleTune", LAtone, 128), 0);
    EXPECT_EQ(getStrNum("Num 128", NumTone, 128), 127);
    EXPECT_EQ(getStrNum("Bank8-16", BankTone, 128), 127);
    // Num 128 is at index 127. With num 127 the search ends at index 126, and the miss gives 0.
    EXPECT_EQ(getStrNum("Num 128", NumTone, 127), 0) << "beyond num is not searched";
}

// The window shows the band table: a column per member with its key as the
// header, every style of the member and the tones of the module chosen.
TEST_F(MainWindowTest, ColumnsShowTheBandTable) {
    ASSERT_EQ(band().size(), 4u);
    TListBox* styles[4] = {window->ListStyle2, window->ListStyle3, window->ListStyle4, window->ListStyle5};
    TListBox* tones[4] = {window->ListPc2, window->ListPc3, window->ListPc4, window->ListPc5};
    TStatic*  headers[4] = {window->StaticCh2, window->StaticCh3, window->StaticCh4, window->StaticCh5};
    auto entries = [](const TListBox* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetString(i));
        std::sort(out.begin(), out.end());
        return out;
    };
    // Numbers 1 and 2 are the GS and the LA module. The styles are expected at their first
    // selection in both rounds, since a change of module leaves them alone.
    for (int module : {1, 2}) {
        window->ListModule->userSelect(std::string_view(sModuleStr[module]));
        for (int k = 0; k < 4; ++k) {
            const bandMember& m = band()[k];
            SCOPED_TRACE(m.name);
            // The header's id follows from the channel: channel 2 has ID_CH2 and channel 5 has
            // ID_CH2 + 3. The order of the band table, the channels and the columns on the window
            // therefore have to agree.
            EXPECT_EQ(window->ChildWithId(ID_CH2 + m.channel - 2), headers[k]);
            EXPECT_NE(headers[k]->GetText().find(m.key), std::string::npos);
            std::vector<std::string> labels;
            for (const styleEntry& e : m.styles) labels.push_back(e.label);
            std::sort(labels.begin(), labels.end());
            EXPECT_EQ(entries(styles[k]), labels);
            EXPECT_EQ(selected(styles[k]), m.styles[m.firstStyle].label);
            const char(*table)[17] = toneTable(module);
            EXPECT_EQ(entries(tones[k]), entries(tones[0]));
            EXPECT_EQ(tones[k]->GetCount(), kToneCount);
            // A member's tones are indexed by the module's number and give the program to preset.
            // The list shows that program's name, and PChg holds the number itself at the channel
            // minus one.
            EXPECT_EQ(selected(tones[k]), table[m.tones[module]]);
            EXPECT_EQ(window->testScr.PChg[m.channel - 1], m.tones[module]);
        }
    }
}

// ---------------------------------------------------------------- commands

// Paths of 300 bytes and more, in folders of ordinary length, are chosen,
// converted and written as any other.
TEST_F(MainWindowTest, LongPathsConvertLikeShortOnes) {
    // The path grows by folders of 60 characters until it has at least 300 bytes, so the whole is
    // long while each single name stays well within what a file system takes.
    std::filesystem::path deep = scratch.path();
    while (deep.string().size() < 300) deep /= std::string(60, 'd');
    std::filesystem::create_directories(deep);
    const std::string text = (deep / "tune.rag").string(), out = (deep / "tune.mid").string();
    std::ofstream(text, std::ios::binary) << kTune;
    ASSERT_GE(text.size(), 300u);

    chooseText(text);
    EXPECT_EQ(window->StaticText->GetText(), text);
    saveAs(out);
    // The message after a check that passes is not evaluated, so front() is not called on an empty
    // list here.
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;

    // The expected file comes from the conversion itself, run on a record with the same settings
    // and another output name. The test thus follows changes in the conversion and checks what the
    // window hands over to it.
    trvScript reference = initialScript();
    reference.textName = text;
    reference.smfName = (deep / "reference.mid").string();
    ASSERT_EQ(convertByScript(&reference), convOk);
    const std::string written = convtest::readText(out);
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == convtest::readText(reference.smfName));
}

TEST_F(MainWindowTest, ChooseTextThenSaveWritesWhatTheConversionWritesFromTheRecord) {
    std::string text = scratch.write("tune.rag", kTune);
    std::string out = scratch / "tune.mid";
    window->ListStyle3->userSelect(std::string_view("Carter"));
    // One page up takes the pan of channel 4 from 64 to 54; the reference below gets the same
    // value as Pan[3].
    scroll(window->CtrlPan4, ScrollAction::PageUp);

    chooseText(text);
    EXPECT_STREQ(window->TextName, text.c_str());
    EXPECT_EQ(window->StaticText->GetText(), text);
    EXPECT_EQ(window->testScr.textName, "*.*") << "only SMF Save hands the name over";

    saveAs(out);
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    EXPECT_EQ(window->StaticSmf->GetText(), out);
    EXPECT_EQ(window->testScr.textName, text);
    EXPECT_EQ(window->testScr.smfName, out);

    trvScript reference = initialScript();
    reference.Garr = 4;
    reference.Pan[3] = 54;
    reference.textName = text;
    std::string refOut = scratch / "reference.mid";
    reference.smfName = refOut;
    ASSERT_EQ(convertByScript(&reference), convOk);
    std::string written = convtest::readText(out);
    EXPECT_FALSE(written.empty());
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two binary files.
    EXPECT_TRUE(written == convtest::readText(refOut)) << "the window's file differs from the record's";

    // The next SMF Save dialog starts from the name last saved.
    desk.dialogAnswers.push_back([&](TDialog& d) {
        // This runs while the dialog is open, so it sees the controls as the window filled them
        // in. The name field has the bare file name; the folder is held apart from it.
        EXPECT_EQ(d.item<TEdit>(ID_FNAME)->GetText(), "tune.mid");
        EXPECT_EQ(static_cast<TFileDialog&>(d).folder(), scratch.path().string());
    });
    window->SendCommand(CM_FILESAVE);
}

// The chart's head lines for the tempo, two styles, a tone and a volume.
const char kHeadedTune[] = "$4/4\n$*TRV:Tempo=110\n$*GUITAR:Carter\n$*BANJO:Jig\n$*CH2:PChg=16\n$*CH3:Vol=90\n"
                           "|G |C |D7 |G |\n";

// What the conversion writes from record and practice into a file of its
// own: what the command line writes for the same settings.
std::string convertedAlone(const ScratchFolder& scratch, const std::string& text, trvScript record,
                           const practiceSettings& practice = {}) {
    // record comes by value, so its names can be replaced without touching the caller's. Each call
    // writes the same file, which is read back before the next call replaces it.
    const std::string out = scratch / "alone.mid";
    record.textName = text;
    record.smfName = out;
    conversionExtras extras;
    extras.practice = practice;
    EXPECT_EQ(convertByScript(&record, extras), convOk);
    return convtest::readText(out);
}

// Choosing a chart lays its head lines over the controls without counting them as the user's
// changes. What the user changes afterwards is marked in Practice.wins, and at the save a marked
// setting goes before the chart's line. The next chart clears these marks and starts from the
// user's own settings.
TEST_F(MainWindowTest, ChooseTextShowsTheChartsHeadSettingsAndSavesWhatTheChartGives) {
    const std::string text = scratch.write("headed.rag", kHeadedTune);
    chooseText(text);
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 110);
    EXPECT_EQ(window->StaticTempoL->GetText(), "TEMPO(110)");
    EXPECT_EQ(window->EditTempo->GetText(), "110");
    EXPECT_EQ(selected(window->ListStyle2), "Jig");
    EXPECT_EQ(selected(window->ListStyle3), "Carter");
    EXPECT_EQ(selected(window->ListStyle4), "Beat") << "what the chart does not set stays";
    EXPECT_EQ(selected(window->ListPc2), GStone[16]);
    EXPECT_EQ(window->CtrlVol3->GetPosition(), 90);
    EXPECT_EQ(window->CtrlVol2->GetPosition(), 100);

    saveAs(scratch / "headed.mid");
    EXPECT_TRUE(desk.boxes.empty());
    // initialScript() has none of the chart's values, so equal files mean that the save left the
    // tempo, the styles, the tone and the volume to the chart's own lines.
    EXPECT_TRUE(convtest::readText(scratch / "headed.mid") == convertedAlone(scratch, text, initialScript()))
        << "the chart alone gives another file";

    // What the user changes now wins over the chart's line for it, and only
    // for it: as an option of the command line does.
    window->EditTempo->widgetChanged("130");
    window->ListStyle3->userSelect(std::string_view("Arpeggio"));
    // The chart's line has put this bar at 90, and one line up makes it 89, the value given to
    // record.Vol[2] below.
    scroll(window->CtrlVol3, ScrollAction::LineUp);
    saveAs(scratch / "changed.mid");
    trvScript        record = initialScript();
    practiceSettings practice;
    record.tempo = 130;
    record.Garr = 0;
    record.Vol[2] = 89;
    practice.wins.tempo = true;
    // The two marks count differently: style is indexed by band member, so 1 is the guitar, while
    // channel is indexed by channel minus one, so 2 is channel 3, which is the guitar as well.
    practice.wins.style[1] = true;
    practice.wins.channel[2] = valueVolume;
    EXPECT_TRUE(convtest::readText(scratch / "changed.mid") == convertedAlone(scratch, text, record, practice));

    // Another chart is shown as it is: the user's own settings with its
    // lines over them, none of the last chart's.
    chooseText(scratch.write("other.rag", "$*TRV:Tempo=100\n|G |C |\n"));
    EXPECT_FALSE(window->Practice.wins.any());
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 100);
    EXPECT_EQ(selected(window->ListStyle3), "Arpeggio") << "the other chart sets no guitar style";
    EXPECT_EQ(selected(window->ListStyle2), "Trv Role") << "the banjo's style was the last chart's";
    EXPECT_EQ(window->CtrlVol3->GetPosition(), 89);
    // PChg=16 for channel 2 came from the last chart and has gone with it; the module's preset is
    // back.
    EXPECT_EQ(window->testScr.PChg[1], initialScript().PChg[1]);
}

// With every setting of the window winning (the Practice dialog's box), a
// chart's head changes nothing shown.
TEST_F(MainWindowTest, ChooseTextLeavesTheControlsAloneWhenTheWindowsSettingsWin) {
    // The marks have to be set before the chart is chosen, because the choice decides which of its
    // lines reach the controls. Unlike the marks of single changes, they are still set after it.
    window->Practice.wins = recordWins::all();
    chooseText(scratch.write("headed.rag", kHeadedTune));
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 120);
    EXPECT_EQ(selected(window->ListStyle3), "3 Finger");
    EXPECT_EQ(window->CtrlVol3->GetPosition(), 100);
    EXPECT_TRUE(window->Practice.wins.tempo);
}

TEST_F(MainWindowTest, TheTempoCanBeTyped) {
    // Both ends of the range count: 20 and 240 are taken, 19 and 241 are not. A number still being
    // typed, such as the 9 of 95, leaves the tempo alone until it is in range.
    const struct {
        const char* typed;
        int         tempo; // what it comes to; 0: unchanged
    } cases[] = {
        {"95", 95}, {"9", 0}, {"20", 20}, {"240", 240}, {"241", 0}, {"19", 0}, {"1x0", 0}, {"", 0}, {"-50", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The record and the bar are put back to 120 for each text, so "unchanged" can be told
        // from a value the row before has left.
        window->testScr.tempo = 120;
        window->CtrlTempo->SetPosition(120);
        window->EditTempo->widgetChanged(c.typed);
        const int want = c.tempo ? c.tempo : 120;
        EXPECT_EQ(window->testScr.tempo, want);
        EXPECT_EQ(window->CtrlTempo->GetPosition(), want);
    }
    // The bar moved, the field shows its number.
    scroll(window->CtrlTempo, ScrollAction::PageDown);
    EXPECT_EQ(window->EditTempo->GetText(), std::to_string(window->testScr.tempo));
    EXPECT_EQ(window->EditTempo->textLimit(), 3);
}

TEST_F(MainWindowTest, TheCaptionNamesTheChartChosen) {
    chooseText(scratch.write("salt_creek.rag", kTune));
    EXPECT_EQ(window->GetCaption(), "salt_creek.rag \u2014 TRV_CONV");
    chooseText(scratch / "missing.rag");
    fileErrors();
    EXPECT_EQ(window->GetCaption(), "salt_creek.rag \u2014 TRV_CONV") << "the chart still chosen";
}

TEST_F(MainWindowTest, FileDialogsListChordTextsAndProposeTheMidiFileBesideTheChart) {
    // The contents are the same in all six files; the ending of the name decides what the dialog
    // lists. tune.mid and photo.png stay out, and so does the folder made below.
    for (const char* name : {"tune.rag", "song.cho", "notes.txt", "score.musicxml", "tune.mid", "photo.png"})
        scratch.write(name, kTune);
    std::filesystem::create_directory(scratch.path() / "sub");
    chooseText(scratch / "tune.rag");

    // Choose Text again: the chord texts of the chart's folder.
    desk.dialogAnswers.push_back([&](TDialog& d) {
        // The cast is unchecked and holds because CM_FILEOPEN, sent below, runs a file dialog.
        auto& dialog = static_cast<TFileDialog&>(d);
        EXPECT_EQ(dialog.folder(), scratch.path().string());
        EXPECT_EQ(dialog.pattern(), kChordTexts);
        std::vector<std::string> files;
        const TListBox*          list = d.item<TListBox>(ID_FLIST);
        for (int i = 0; i < list->GetCount(); ++i) files.push_back(list->GetString(i));
        EXPECT_THAT(files, ElementsAreArray({"notes.txt", "score.musicxml", "song.cho", "tune.rag"}));
    });
    window->SendCommand(CM_FILEOPEN);

    // The last ending is replaced and a missing one is added: my.tune.rag gives my.tune.mid, and
    // README gives README.mid. A dot at the start of a name begins no ending, so .hidden keeps its
    // whole name. For sub/song.cho the folder proposed is sub, the chart's own.
    const struct {
        const char* chart;
        const char* proposed;
    } cases[] = {
        {"tune.rag", "tune.mid"},     {"my.tune.rag", "my.tune.mid"}, {"README", "README.mid"},
        {".hidden", ".hidden.mid"},   {"sub/song.cho", "song.mid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        // A ChordPro file is imported, and must be one.
        const std::string chart = scratch.write(c.chart, std::string(c.chart).ends_with(".cho")
                                                             ? "{start_of_grid}\n| G . . . | C . . . |\n{end_of_grid}\n"
                                                             : kTune);
        chooseText(chart);
        std::string name, folder;
        desk.dialogAnswers.push_back([&](TDialog& d) {
            // The dialog does not outlast SendCommand, so its name and folder are copied out here
            // and compared afterwards.
            name = d.item<TEdit>(ID_FNAME)->GetText();
            folder = static_cast<TFileDialog&>(d).folder();
        });
        window->SendCommand(CM_FILESAVE);
        EXPECT_EQ(name, c.proposed);
        EXPECT_EQ(folder, std::filesystem::path(chart).parent_path().string());
    }
}

TEST_F(MainWindowTest, SaveOfAChartWithWarningsListsEveryOneWithItsPlace) {
    std::string text = scratch.write("warned.rag", "|G C |Bb |Cxq |g7 |\n|H |Cm |Dxx |Exx |\n|G |C |D |G\n");
    std::string out = scratch / "warned.mid";
    chooseText(text);
    std::string head, list;
    // This save runs two dialogs, first the file dialog and then the warnings, and their answers
    // have to be queued in that order.
    desk.answerFileDialog(out);
    desk.dialogAnswers.push_back([&](TDialog& d) {
        EXPECT_EQ(d.GetCaption(), "CHART WARNINGS");
        head = d.item<TStatic>(ID_W_HEAD)->GetText();
        list = d.item<TEdit>(ID_W_LIST)->GetText();
        EXPECT_TRUE(d.item<TEdit>(ID_W_LIST)->style() & WS_VSCROLL) << "the list scrolls";
        d.EndDialog(IDOK);
    });
    window->SendCommand(CM_FILESAVE);
    EXPECT_FALSE(convtest::readText(out).empty()) << "the file is saved all the same";
    EXPECT_TRUE(desk.boxes.empty());
    EXPECT_EQ(desk.dialogsRun.back(), SD_WARNINGS);
    EXPECT_EQ(head, "The SMF file is saved. The chord text " + text + " has 7 warnings:");
    // Lines and columns count from 1: in "|G C |Bb |Cxq |g7 |" the chord Cxq begins at column 11
    // and g7 at column 16. The warnings come in the order of the text, with a line feed between
    // them and none after the last.
    EXPECT_EQ(list,
              "line 1, column 2: the chord 'G' is replaced by 'C' before any mark, so it is never played; for two "
              "chords in a bar write '|G / C |'"
              "\nline 1, column 11: unknown chord type 'xq' in 'Cxq'; played as C major"
              "\nline 1, column 16: the chord 'g7' has no root (a capital A to G, then # or b); played as C7, on "
              "the root of the chord before"
              "\nline 2, column 2: the chord 'H' has no root (a capital A to G, then # or b); played as C major, on "
              "the root of the chord before"
              "\nline 2, column 9: unknown chord type 'xx' in 'Dxx'; played as D major"
              "\nline 2, column 14: unknown chord type 'xx' in 'Exx'; played as E major"
              "\nline 3, column 11: the chord 'G' after the last bar line of the line is never played; close its "
              "bar with '|'");

    // More than the fifty a list of warnings keeps by default: every one.
    std::string many;
    for (int i = 0; i < 60; ++i) many += "|Cxq |\n";
    chooseText(scratch.write("many.rag", many));
    desk.answerFileDialog(scratch / "many.mid");
    desk.dialogAnswers.push_back([&](TDialog& d) { list = d.item<TEdit>(ID_W_LIST)->GetText(); });
    window->SendCommand(CM_FILESAVE);
    // No line feed follows the last warning, so 60 warnings hold 59 of them.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') + 1, 60);
    EXPECT_EQ(list.substr(list.rfind('\n') + 1, 8), "line 60,");
}

TEST_F(MainWindowTest, SaveWithoutAReadableChordTextReportsItAndWritesNothing) {
    std::string out = scratch / "never.mid";
    // fileErrors gives the errors since its last call, so each of the two uses below expects
    // exactly one. The record and the label must still have the pattern, because a failed save
    // does not take over the new name.
    const auto  reportsMissingText = [&](const std::string& why) {
        EXPECT_EQ(fileErrors(), std::vector<std::string>{"CANNOT OPEN THE TEXT FILE\n\n" + why});
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(window->testScr.smfName, "*.MID");
        EXPECT_EQ(window->StaticSmf->GetText(), "*.MID");
    };

    // No Choose Text yet: the name is still the pattern.
    saveAs(out);
    reportsMissingText("no chord text is chosen yet: Choose Text in the File menu chooses one");

    // The chord text went away after it was chosen.
    std::string text = scratch.write("tune.rag", kTune);
    chooseText(text);
    // Choosing the text has opened it without an error. The save opens it again, meets the loss,
    // and ends its message with the system's reason.
    std::filesystem::remove(text);
    saveAs(out);
    reportsMissingText(text + ": cannot open or read the chord text: No such file or directory");
}

// trv_window FILE: the window starts with the chord text chosen; one it
// cannot open is reported as Choose Text reports it.
TEST(StartText, TheWindowStartsWithTheChordTextNamed) {
    ScratchFolder   scratch;
    const std::string text = scratch.write("tune.rag", kTune);
    const std::string tooLong = "/" + std::string(TMyWindow::kPathBytes, 'x'); // beyond what the system takes
    const std::string missing = scratch / "missing.rag";
    // shown points into text, which is declared earlier and outlives the table. An empty refused
    // means that no box may come up.
    const struct {
        std::string path;
        const char* shown;
        std::string refused; // the box, if any
    } cases[] = {
        {text, text.c_str(), ""},
        {missing, "*.*",
         "CANNOT OPEN THE FILE\n\n" + missing + ": cannot open or read the chord text: No such file or directory"},
        {tooLong, "*.*", "CANNOT OPEN THE FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedDesktop desk;
        // A window starts with what an earlier one has remembered, which could be the chart of the
        // row before. Forgetting it leaves the path given to the application as the one source of
        // a chart.
        forgetWindows();
        TTestApp        app(kAppName, 1, c.path.c_str());
        auto* window = startedWindow(app);
        EXPECT_EQ(window->StaticText->GetText(), c.shown);
        EXPECT_STREQ(window->TextName, c.shown) << "what is shown is what SMF Save converts";
        // The count is an ASSERT because boxes[0] is read next.
        ASSERT_EQ(desk.boxes.size(), c.refused.empty() ? 0u : 1u);
        if (!c.refused.empty()) {
            EXPECT_EQ(desk.boxes[0].text, c.refused);
        }
    }
}

// The settings file, under a HOME of the test's own, gives the window's
// first settings; a chart's line still wins over it, and a bad line is told
// once, with its number, as the window opens.
TEST(SettingsFileInTheWindow, GivesTheFirstSettingsUnderTheChartsLines) {
    ScratchFolder home;
    const char*   oldHome = std::getenv("HOME");
    // setenv may overwrite or free what getenv returned, so the old value is copied first. After
    // that oldHome serves just to tell whether HOME was set at all.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    // If it were set, XDG_CONFIG_HOME would take the place of .config under HOME, and the window
    // would look for its settings elsewhere.
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(home.path() / ".config/trv-conv");
    // "bogus" is the fifth line, the number in the warning expected below. banjo=90 sets the
    // volume of channel 2, which the CtrlVol2 bar shows.
    home.write(".config/trv-conv/settings", "tempo = 100\nguitar = carter\ncount-in = 2\nvolume = banjo=90\nbogus\n");
    {
        // The block ends the application before HOME is put back, so what the window does with its
        // files up to its end stays in the test's folder.
        ScriptedDesktop desk;
        TTestApp        app(kAppName, 1);
        auto* window = startedWindow(app);
        EXPECT_EQ(window->CtrlTempo->GetPosition(), 100);
        EXPECT_EQ(window->EditTempo->GetText(), "100");
        EXPECT_EQ(window->ListStyle3->GetString(window->ListStyle3->GetSelIndex()), "Carter");
        EXPECT_EQ(window->CtrlVol2->GetPosition(), 90);
        EXPECT_EQ(window->Practice.countIn, 2);
        // Settings from the file carry no mark, so a chart's line goes before them: Tempo=80
        // replaces the 100 below. The plain chart has no such line and brings the 100 back.
        EXPECT_FALSE(window->Practice.wins.any());
        ASSERT_EQ(desk.boxes.size(), 1u);
        EXPECT_EQ(desk.boxes[0].caption, "SETTINGS");
        EXPECT_EQ(desk.boxes[0].text, (home.path() / ".config/trv-conv/settings").string() +
                                          ":5: warning: 'bogus' is no 'name = value' line; it is ignored");

        desk.answerFileDialog(home.write("headed.rag", "$*TRV:Tempo=80\n|G |C |\n"));
        window->SendCommand(CM_FILEOPEN);
        EXPECT_EQ(window->CtrlTempo->GetPosition(), 80);
        desk.answerFileDialog(home.write("plain.rag", "|G |C |\n"));
        window->SendCommand(CM_FILEOPEN);
        EXPECT_EQ(window->CtrlTempo->GetPosition(), 100) << "the file's tempo, not the last chart's";
    }
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// What the window remembers from one run to the next: the chart chosen last,
// the user's own settings, and the charts chosen before.
TEST(Remembering, TheLastChartAndTheSettingsComeBackAfterARestart) {
    forgetWindows();
    ScratchFolder     folder;
    const std::string first = folder.write("first.rag", "|G |C |\n");
    const std::string second = folder.write("second.rag", "$4/4\n|D |A |\n");
    {
        // This block is the first run. Its application and its desktop are gone before the second
        // run builds its own, so what comes back can only have come through the stored state.
        ScriptedDesktop desk;
        TTestApp        app(kAppName, 1);
        auto* window = startedWindow(app);
        desk.answerFileDialog(first);
        window->SendCommand(CM_FILEOPEN);
        desk.answerFileDialog(second);
        window->SendCommand(CM_FILEOPEN);
        window->EditTempo->widgetChanged("130");
        window->ListStyle3->userSelect(std::string_view("Carter"));
        window->Practice.countIn = 2;
        desk.boxAnswers = {IDYES};
        window->SendCommand(CM_EXIT);
        ASSERT_TRUE(window->isClosed());
    }
    ScriptedDesktop desk;
    TTestApp        app(kAppName, 1);
    auto* window = startedWindow(app);
    EXPECT_TRUE(desk.boxes.empty());
    EXPECT_STREQ(window->TextName, second.c_str());
    EXPECT_EQ(window->GetCaption(), "second.rag \u2014 TRV_CONV");
    // second.rag has no Tempo line, so nothing covers the 130 typed in the first run.
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 130);
    EXPECT_EQ(window->ListStyle3->GetString(window->ListStyle3->GetSelIndex()), "Carter");
    EXPECT_EQ(window->Practice.countIn, 2);
    // The values come back as the user's own settings but without their marks, so a chart's line
    // would go before them again.
    EXPECT_FALSE(window->Practice.wins.any());

    // File > Recent Charts: the last chosen first; OK chooses the one selected.
    std::vector<std::string> listed;
    // The function runs while SendCommand is in the dialog. It reads the list first and then
    // selects index 1, the chart chosen before the last one, because index 0 is the chart the
    // window already has.
    desk.dialogAnswers.push_back([&](TDialog& d) {
        auto* list = d.item<TListBox>(ID_R_LIST);
        for (int i = 0; i < list->GetCount(); ++i) listed.push_back(list->GetString(i));
        list->userSelect(1);
        d.EndDialog(IDOK);
    });
    window->SendCommand(CM_RECENT);
    EXPECT_EQ(listed, (std::vector<std::string>{second, first}));
    EXPECT_STREQ(window->TextName, first.c_str());

    // A file dropped onto the window is chosen.
    window->filesDropped({second});
    EXPECT_STREQ(window->TextName, second.c_str());
}

// Every practice control, the Practice dialog's and the transport row's,
// comes back after a restart as the user left it, and the same settings
// save the same file; with "my settings win" ticked, a tempo typed over the
// chart's line wins again.
TEST(Remembering, EveryPracticeControlComesBackAfterARestart) {
    // Each pass is a whole first run and restart with files of its own. Without the tick the tempo
    // is not typed over, and the chart's 80 is expected after the restart; with it, the 130 typed.
    for (const bool allWin : {false, true}) {
        SCOPED_TRACE(allWin ? "my settings win" : "the chart's lines win");
        forgetWindows();
        ScratchFolder     folder;
        const std::string chart = folder.write("tune.rag", "$*TRV:Tempo=80\n|G   |C   |D7  |G   |\n");
        const std::string before = folder / "before.mid", after = folder / "after.mid";
        practiceSettings  set;
        {
            ScriptedDesktop desk;
            TTestApp        app(kAppName, 1);
            auto* window = startedWindow(app);
            desk.answerFileDialog(chart);
            window->SendCommand(CM_FILEOPEN);
            // Queued here, this runs at CM_PRACTICE below. The ids in a row count up by
            // instrument, so ID_P_CAPO + 1 is the capo of the second one. The click on OK hands
            // the fields over to window->Practice.
            desk.dialogAnswers.push_back([allWin](TDialog& d) {
                d.item<TEdit>(ID_P_TRANSPOSE)->SetText("-3");
                d.item<TEdit>(ID_P_CAPO + 1)->SetText("2");
                d.item<TEdit>(ID_P_TIMES)->SetText("2");
                d.item<TEdit>(ID_P_STEP)->SetText("5");
                d.item<TEdit>(ID_P_SWING)->SetText("60");
                d.item<TCheckBox>(ID_P_MUTE + 2)->userToggle();
                d.item<TCheckBox>(ID_P_SOLO + 0)->userToggle();
                d.item<TCheckBox>(ID_P_SOLO + 1)->userToggle();
                d.item<TListBox>(ID_P_BASS)->userSelect("Walking");
                d.item<TCheckBox>(ID_P_VOICING)->userToggle();
                if (allWin) d.item<TCheckBox>(ID_P_WINS)->userToggle();
                d.item<TButton>(IDOK)->userClick();
            });
            window->SendCommand(CM_PRACTICE);
            if (allWin) window->EditTempo->widgetChanged("130");
            window->EditPercent->widgetChanged("75");
            window->EditCountIn->widgetChanged("2");
            window->CheckClick->userToggle();
            window->CheckLeadSheet->userToggle();
            window->CheckLoop->userToggle();
            // Taken after the last change, the copy has both the dialog's settings and those of
            // the row on the window. After the restart capo, mute, solo and bass are compared with
            // it, the other settings with the values entered.
            set = window->Practice;
            desk.answerFileDialog(before);
            // This file is written with the settings in use before the exit. The second run saves
            // again, and equal bytes also cover settings that have no check of their own below.
            window->SendCommand(CM_FILESAVE);
            desk.boxAnswers = {IDYES};
            window->SendCommand(CM_EXIT);
            ASSERT_TRUE(window->isClosed());
        }
        ScriptedDesktop desk;
        TTestApp        app(kAppName, 1);
        auto* window = startedWindow(app);
        ASSERT_STREQ(window->TextName, chart.c_str());
        const practiceSettings& p = window->Practice;
        EXPECT_EQ(p.transpose, -3);
        EXPECT_EQ(p.capo, set.capo);
        EXPECT_EQ(p.times, 2);
        EXPECT_EQ(p.tempoStep, 5);
        EXPECT_EQ(p.swing, 60);
        EXPECT_EQ(p.mute, set.mute);
        EXPECT_EQ(p.solo, set.solo);
        EXPECT_EQ(p.bass, set.bass);
        EXPECT_EQ(p.voicing, kVoicingPlayer);
        EXPECT_EQ(p.notation, kNotationLeadSheet);
        EXPECT_EQ(p.tempoPercent, 75);
        EXPECT_EQ(p.countIn, 2);
        EXPECT_EQ(p.clickBeats, kEveryBeat);
        // Marks of single settings are not kept from one run to the next, but the tick that lets
        // all of them win is.
        EXPECT_EQ(p.wins.any(), allWin);
        EXPECT_EQ(window->EditPercent->GetText(), "75");
        EXPECT_EQ(window->EditCountIn->GetText(), "2");
        EXPECT_TRUE(window->CheckClick->GetCheck());
        EXPECT_TRUE(window->CheckLeadSheet->GetCheck());
        EXPECT_TRUE(window->CheckLoop->GetCheck());
        EXPECT_EQ(window->CtrlTempo->GetPosition(), allWin ? 130 : 80);
        // The dialog shows what was kept.
        desk.dialogAnswers.push_back([](TDialog& d) {
            EXPECT_EQ(d.item<TEdit>(ID_P_TRANSPOSE)->GetText(), "-3");
            EXPECT_EQ(d.item<TEdit>(ID_P_CAPO + 1)->GetText(), "2");
            EXPECT_TRUE(d.item<TCheckBox>(ID_P_SOLO + 1)->GetCheck());
            EXPECT_TRUE(d.item<TCheckBox>(ID_P_VOICING)->GetCheck());
            // Cancel is used so that looking at the dialog changes nothing before the second file
            // is saved.
            d.item<TButton>(IDCANCEL)->userClick();
        });
        window->SendCommand(CM_PRACTICE);
        desk.answerFileDialog(after);
        window->SendCommand(CM_FILESAVE);
        EXPECT_TRUE(convtest::readText(after) == convtest::readText(before)) << "the same settings, the same file";
    }
}

// A last chart that went away leaves the window with none, and says nothing.
TEST(Remembering, ALastChartThatIsGoneIsPassedOver) {
    forgetWindows();
    windowState state;
    // The state is written directly, with one path that does not exist, as if the chart had been
    // deleted between two runs.
    rememberChart(state, "/nonexistent/tune.rag");
    ASSERT_TRUE(writeWindowState(windowStatePath(), state));
    ScriptedDesktop desk;
    TTestApp        app(kAppName, 1);
    auto* window = startedWindow(app);
    // A chart named at the start is reported when it is missing; one that is merely remembered is
    // passed over without a box.
    EXPECT_TRUE(desk.boxes.empty());
    EXPECT_STREQ(window->TextName, "*.*");
    EXPECT_EQ(window->CtrlTempo->GetPosition(), 120) << "a file of charts alone keeps the settings built in";
}

TEST(Remembering, TheRecentChartsAreKeptOnceEachTheLastFirst) {
    windowState state;
    // i % 9 gives /c0 to /c8 and then /c0 again. The list keeps eight: /c0 drops out when /c8
    // comes, and /c1 when /c0 returns to the front. Choosing /c5 then moves it up from the middle
    // and leaves no second entry behind.
    for (int i = 0; i < 10; ++i) rememberChart(state, "/c" + std::to_string(i % 9));
    rememberChart(state, "/c5");
    EXPECT_EQ(state.recent, (std::vector<std::string>{"/c5", "/c0", "/c8", "/c7", "/c6", "/c4", "/c3", "/c2"}));
}

// A cancelled Choose Text keeps the text chosen before: the one shown is the
// one converted.
TEST_F(MainWindowTest, CancelledChooseTextKeepsTheTextShownAndConvertsIt) {
    std::string text = scratch.write("tune.rag", kTune);
    chooseText(text);
    desk.cancelDialog();
    window->SendCommand(CM_FILEOPEN);
    EXPECT_STREQ(window->TextName, text.c_str());
    EXPECT_EQ(window->StaticText->GetText(), text);

    std::string out = scratch / "tune.mid";
    saveAs(out);
    EXPECT_TRUE(fileErrors().empty());
    std::string refOut = scratch / "reference.mid";
    // The record is copied after the save, so it has the text's name as the window handed it over;
    // just the output name is changed for the reference.
    trvScript   scr = window->testScr;
    scr.smfName = refOut;
    ASSERT_EQ(convertByScript(&scr), convOk);
    EXPECT_EQ(scr.textName, text);
    EXPECT_EQ(convtest::readText(out), convtest::readText(refOut));
}

// Like a cancel, a choice that cannot be opened keeps the text chosen
// before: the one shown is the one converted.
TEST_F(MainWindowTest, ChoosingWhatIsNoReadableFileReportsItAndKeepsTheTextShown) {
    std::string text = scratch.write("tune.rag", kTune);
    std::string fifo = scratch / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string out = scratch / "tune.mid";
    std::string refOut = scratch / "reference.mid";
    // The reference is converted once before the loop, from the window's settings and the good
    // text. Each round below has to give the same bytes.
    trvScript   scr = window->testScr;
    scr.textName = text;
    scr.smfName = refOut;
    ASSERT_EQ(convertByScript(&scr), convOk);
    // A named pipe nobody writes to must not hang the window. (A folder
    // named in the dialog opens in it, so it never gets this far.)
    const struct {
        std::string bad, why;
    } refused[] = {
        {scratch / "missing.rag", "No such file or directory"},
        {fifo, "a named pipe, not a regular file"},
        {"/dev/zero", "a character device, not a regular file"},
    };
    for (const auto& [bad, why] : refused) {
        SCOPED_TRACE(bad);
        // The good text is chosen anew in each round, so there is a choice for the refused one to
        // leave in place.
        chooseText(text);
        chooseText(bad);
        EXPECT_EQ(fileErrors(), std::vector<std::string>{"CANNOT OPEN THE FILE\n\n" + bad +
                                                         ": cannot open or read the chord text: " + why});
        EXPECT_EQ(window->StaticText->GetText(), text);
        EXPECT_STREQ(window->TextName, text.c_str());

        // With the last round's file removed, equal bytes mean that this round's save has written
        // them.
        std::filesystem::remove(out);
        saveAs(out);
        EXPECT_TRUE(fileErrors().empty());
        EXPECT_EQ(convtest::readText(out), convtest::readText(refOut));
    }
}

TEST_F(MainWindowTest, OddChordTextsChosenThroughTheDialogsConvert) {
    const auto repeated = [](const std::string& unit, size_t length) {
        std::string s;
        while (s.size() < length) s += unit;
        // s grows by whole units and may pass the length, so it is cut back to it. The two long
        // lines below use units of five characters, 20,000 of them for 100,000 characters.
        s.resize(length);
        return s;
    };
    std::string binary(1 << 14, '\0');
    uint32_t seed = 7;
    // A linear congruential generator with a fixed start gives the same bytes in each run. The
    // shift by 23 drops the low bits, which repeat after short periods in such a generator, and
    // the cast keeps eight of the nine bits left.
    for (char& c : binary) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 23);
    // The text with NUL bytes is built with an explicit length, since a string made from the bare
    // literal would end at the first NUL. warns tells whether the warnings dialog has to come up;
    // CR LF and a lone CR both end a line without one.
    const struct {
        const char* what;
        std::string text;
        bool warns;
    } cases[] = {
        {"empty", "", false},
        {"binary", binary, true},
        {"NUL bytes", std::string("$*GUITAR:Carter\0\n|G|\0|C|\n|D\0|E|\n\0\0\0", 34), true},
        {"lines of 100,000 characters", repeated("|G   ", 100000) + "\n" + repeated("Cmaj7", 100000) + "\n", true},
        {"CR LF", "$*GUITAR:Carter\r\n|G|C|\r\n|D7|G!\r\n", false},
        {"lone CR", "$*GUITAR:Carter\r|G|C|\r|D7|G!\r", false},
    };
    std::string refOut = scratch / "reference.mid";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = scratch.write("odd.rag", c.text);
        std::string out = scratch / "odd.mid";
        chooseText(text);
        saveAs(out);
        // No file error: what the text drops is told in the warnings dialog.
        EXPECT_TRUE(desk.boxes.empty());
        EXPECT_EQ(std::count(desk.dialogsRun.begin(), desk.dialogsRun.end(), SD_WARNINGS), c.warns ? 1 : 0);
        // The list is cleared so that the next round counts its own dialogs.
        desk.dialogsRun.clear();

        trvScript reference = initialScript();
        reference.textName = text;
        reference.smfName = refOut;
        ASSERT_EQ(convertByScript(&reference), convOk);
        std::string written = convtest::readText(out);
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(written == convtest::readText(refOut)) << "the window's file differs from the record's";
        std::filesystem::remove(out);
    }
}

TEST_F(MainWindowTest, ARefusedSaveSaysWhyAsTheCommandLineDoesAndKeepsTheNameLastSaved) {
    std::string text = scratch.write("tune.rag", kTune);
    std::string saved = scratch / "saved.mid";
    chooseText(text);
    // One save succeeds first, so there is a name last saved for the refusals to leave in place.
    saveAs(saved);
    ASSERT_TRUE(fileErrors().empty());
    const struct {
        std::string out, why;
    } cases[] = {
        {text, "the output file is the chord text itself"},
        {"/dev/full", "cannot create the output file: a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        saveAs(c.out);
        EXPECT_EQ(fileErrors(), std::vector<std::string>{"CANNOT WRITE THE SMF FILE\n\n" + c.out + ": " + c.why});
        // The name is held in three places, the label, SMFName and the record, and none of them
        // may take over a name under which nothing was written.
        EXPECT_EQ(window->StaticSmf->GetText(), saved);
        EXPECT_STREQ(window->SMFName, saved.c_str());
        EXPECT_EQ(window->testScr.smfName, saved);
    }
    // The first case named the chart as its own output. The refusal has to come before the file is
    // opened for writing, or the chart would be lost.
    EXPECT_EQ(convtest::readText(text), kTune);

    // The next SMF Save dialog starts from the name last saved.
    desk.dialogAnswers.push_back([&](TDialog& d) { EXPECT_EQ(d.item<TEdit>(ID_FNAME)->GetText(), "saved.mid"); });
    window->SendCommand(CM_FILESAVE);
}

TEST_F(MainWindowTest, CancelledSaveChangesNothing) {
    std::string text = scratch.write("tune.rag", kTune);
    chooseText(text);
    trvScript before = window->testScr;
    desk.cancelDialog();
    window->SendCommand(CM_FILESAVE);
    EXPECT_TRUE(desk.boxes.empty());
    EXPECT_EQ(window->testScr.smfName, before.smfName);
    EXPECT_EQ(window->testScr.textName, before.textName);
    EXPECT_EQ(window->StaticSmf->GetText(), "*.MID");
    // The chart is the one file the test has put into the folder, so anything a cancelled save
    // left behind would be seen here.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path().filename(), "tune.rag");
}

// A save still running after a moment shows how far it is: left alone the
// box goes once the file is written; its Cancel stops the save, and the
// file it would have replaced stays as it was, with nothing beside it.
TEST_F(MainWindowTest, ALongSaveShowsHowFarItIsAndItsCancelKeepsTheOldFile) {
    std::string chart;
    // 2000 lines of four bars make 8000 bars, which gives the save some work to show.
    for (int i = 0; i < 2000; ++i) chart += "|G   |C   |D7  |G   |\n";
    const std::string text = scratch.write("long.rag", chart);
    chooseText(text);
    // With a delay of 0 the box does not wait to see whether the save is a long one, so the test
    // does not hang on the speed of the machine.
    window->progressAfter = std::chrono::milliseconds(0);
    const auto textShown = [](TDialog& d) { return d.item<TStatic>(ID_S_TEXT)->GetText(); };

    const std::string out = scratch / "long.mid";
    desk.answerFileDialog(out);
    desk.dialogAnswers.push_back([&](TDialog& d) {
        EXPECT_EQ(d.resourceId(), SD_SAVING);
        // The test drives the dialog by hand: in Timer it brings its percentage up to date and
        // ends itself when the save is done. The sleep gives the save time to go on between two
        // looks.
        while (!d.ended()) {
            EXPECT_THAT(textShown(d), ::testing::MatchesRegex("Writing long\\.mid: [0-9]+%"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            d.Timer();
        }
        EXPECT_EQ(d.result(), IDOK);
    });
    window->SendCommand(CM_FILESAVE);
    EXPECT_TRUE(fileErrors().empty());
    EXPECT_EQ(window->StaticSmf->GetText(), out);
    trvScript scr = window->testScr;
    scr.smfName = scratch / "reference.mid";
    ASSERT_EQ(convertByScript(&scr), convOk);
    EXPECT_TRUE(convtest::readText(out) == convtest::readText(scr.smfName));

    // Played 99 times, the save takes long enough to be stopped partway.
    window->Practice.times = 99;
    // A file that exists already, with contents no save would write, makes it visible whether the
    // cancelled save has touched it.
    const std::string kept = scratch.write("kept.mid", "old");
    desk.answerFileDialog(kept);
    // -1 means that no percentage has been read yet. The loop goes on until it is at least 1, so
    // the cancel falls into a save that is under way.
    int percent = -1;
    desk.dialogAnswers.push_back([&](TDialog& d) {
        while (!d.ended() && percent < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            d.Timer();
            // The dialog may have ended in Timer, so its text is read only while it is open. stoi
            // takes the digits and stops at the percent sign.
            if (!d.ended()) percent = std::stoi(textShown(d).substr(std::strlen("Writing kept.mid: ")));
        }
        // A failed ASSERT leaves just this function, not the test, and the checks after
        // SendCommand still run.
        ASSERT_FALSE(d.ended()) << "the save ended before it could be cancelled";
        d.item<TButton>(IDCANCEL)->userClick();
    });
    window->SendCommand(CM_FILESAVE);
    EXPECT_LT(percent, 100);
    EXPECT_TRUE(fileErrors().empty()) << "a cancel is no failure";
    EXPECT_EQ(window->StaticPlaying->GetText(), "SMF Save cancelled: nothing was written");
    EXPECT_EQ(convtest::readText(kept), "old");
    EXPECT_EQ(window->StaticSmf->GetText(), out);
    EXPECT_EQ(window->testScr.smfName, out);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        names.insert(entry.path().filename().string());
    // The names are the chart, the two files finished above and the one kept; a partly written
    // file left by the cancel would be a fifth.
    EXPECT_EQ(names, (std::set<std::string>{"long.rag", "long.mid", "reference.mid", "kept.mid"}));
}

TEST_F(MainWindowTest, ExitAsksAndOnlyYesCloses) {
    desk.boxAnswers = {IDNO};
    window->SendCommand(CM_EXIT);
    ASSERT_EQ(desk.boxes.size(), 1u);
    EXPECT_EQ(desk.boxes[0].text, "Do you want to exit?");
    EXPECT_EQ(desk.boxes[0].caption, "Exit");
    EXPECT_EQ(desk.boxes[0].style, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(window->isClosed());

    // A help window is opened so that the main window has a child to take along when it closes.
    window->SendCommand(CM_HELP);
    desk.boxAnswers = {IDYES};
    window->frameCloseRequested(); // the window's own close asks the same
    EXPECT_EQ(desk.boxes.size(), 2u);
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(window->ChildWindows().empty()) << "help windows close with the main window";
}

TEST_F(MainWindowTest, HelpOpensOneMoreWindowEachTime) {
    window->SendCommand(CM_HELP);
    window->SendCommand(CM_HELP);
    auto open = window->ChildWindows();
    ASSERT_EQ(open.size(), 2u);
    for (TWindow* w : open) {
        EXPECT_NE(dynamic_cast<THelpWindow*>(w), nullptr);
        EXPECT_TRUE(w->isCreated());
    }
    // The button closes the window, and deleteClosedWindows then takes it out of the main window's
    // children. open[0] must not be used after that; open[1] stays good.
    dynamic_cast<TButton*>(open[0]->ChildWithId(103))->userClick();
    deleteClosedWindows();
    EXPECT_EQ(window->ChildWindows(), std::vector<TWindow*>{open[1]});
}

TEST_F(MainWindowTest, AboutShowsTheProgramItsVersionAndWhatItIs) {
    window->SendCommand(CM_ABOUT);
    ASSERT_EQ(desk.boxes.size(), 1u);
    EXPECT_EQ(desk.boxes[0].style, unsigned(MB_OK | MB_ICONINFORMATION));
    const std::string& text = desk.boxes[0].text;
    // rfind with position 0 can match at the start alone, so this checks how the text begins.
    // TRV_VERSION is joined to its neighbours at compile time and has to be a string literal.
    EXPECT_EQ(text.rfind("TRV_CONV " TRV_VERSION "\n", 0), 0u) << text;
    EXPECT_NE(text.find("string band"), std::string::npos) << text;
    EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
}

// The program's own loop: it runs until Exit is answered with Yes.
TEST(Application, RunsUntilExitIsAnsweredYes) {
    forgetWindows();
    ScriptedDesktop desk;
    TTestApp        app(kAppName, 1);
    // Run makes the window itself, and the two events are run by its loop. Each of them sends
    // Exit, and the answers are used in turn: IDNO keeps the window and the loop going, IDYES ends
    // both.
    desk.boxAnswers = {IDNO, IDYES};
    bool stillOpen = false;
    desk.events = {
        [&] { app.GetMainWindow()->SendCommand(CM_EXIT); },
        [&] {
            // This is looked at inside the second event, because the window is gone when Run
            // returns and GetMainWindow then gives null.
            stillOpen = !app.GetMainWindow()->isClosed();
            app.GetMainWindow()->SendCommand(CM_EXIT);
        },
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(desk.boxes.size(), 2u);
    EXPECT_TRUE(desk.events.empty());
    EXPECT_EQ(app.GetMainWindow(), nullptr);
}

// ---------------------------------------------------------------- playing

// Play and Stop through FluidSynth's file driver, which writes what a sound
// card would get as it plays, into a temporary file put in place as
// fluidsynth.wav in the current folder when playing stops.
class PlayTest : public MainWindowTest {
protected:
    void SetUp() override {
        // A test skipped here leaves SetUp before the folder and the driver are changed, but
        // TearDown still runs after it and has to cope with that.
        if (!std::filesystem::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2") && !getenv("TRV_SOUNDFONT"))
            GTEST_SKIP() << "no SoundFont: install fluid-soundfont-gm";
        back = std::filesystem::current_path();
        // The driver puts its file into the current folder, so the whole process moves into the
        // test's own. The way back is kept in the line before.
        std::filesystem::current_path(folder.path());
        setenv("TRV_AUDIO_DRIVER", "file", 1);
    }
    void TearDown() override {
        // Stop comes first: it puts the sound file into the current folder, which therefore still
        // has to be the test's. The folder is left only after that, and before the fixture's
        // members are destroyed.
        window->Stop();
        unsetenv("TRV_AUDIO_DRIVER");
        // back is empty when SetUp skipped the test, and a change to an empty path would throw.
        if (!back.empty()) std::filesystem::current_path(back);
    }
    std::string sound() const { return folder / "fluidsynth.wav"; }
    // What the driver has written: into its temporary file while it plays.
    uintmax_t playedBytes() const { return wavetest::unnamedFileBytes(getpid(), folder.path()); }
    static uintmax_t sizeOf(const std::string& path) {
        std::error_code ec;
        // The overload with an error code does not throw, so a file that is not there counts as 0
        // bytes.
        const uintmax_t n = std::filesystem::file_size(path, ec);
        return ec ? 0 : n;
    }

    ScratchFolder         folder;
    std::filesystem::path back;
};

TEST_F(PlayTest, PlayPlaysWhatSaveWouldWriteAndStopSilencesIt) {
    // Eight bars of 4/4 at 120 bpm take 2 s each, 16 s together, and the lead-in bar adds 2 s: the
    // 0:18 in the lines expected below.
    chooseText(folder.write("tune.rag", "$4/4\n|G |C |D7 |G |G |C |D7 |G |\n"));
    window->SendCommand(CM_PLAY);
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    EXPECT_TRUE(window->Playing());
    // The lead-in bar is no bar of the tune.
    EXPECT_THAT(window->StaticPlaying->GetText(), ::testing::MatchesRegex("Playing count-in  0:00 / 0:18"));
    // The sound goes on while the window is free.
    const auto start = playedBytes();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_GT(playedBytes(), start);
    EXPECT_FALSE(std::filesystem::exists(sound())) << "put in place only when it stops";
    // The first bar of the tune comes after the lead-in's 2 s.
    for (int i = 0; i < 100 && window->StaticPlaying->GetText().find("count-in") != std::string::npos; ++i) {
        // No event loop runs in the test, so Timer is called by hand to bring the line up to date.
        // The 100 rounds of 50 ms allow at least 5 s for a lead-in of 2 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->Timer();
    }
    EXPECT_TRUE(window->Playing());
    EXPECT_THAT(window->StaticPlaying->GetText(), ::testing::MatchesRegex("Playing bar 1 of 8, 120 bpm  0:0[23] / 0:18"));

    window->SendCommand(CM_STOP);
    EXPECT_FALSE(window->Playing());
    EXPECT_EQ(window->StaticPlaying->GetText(), "");
    const auto stopped = sizeOf(sound());
    EXPECT_EQ(wavetest::readWave(sound()).error, "") << "finished and in place at Stop";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sizeOf(sound()), stopped) << "nothing is written after Stop";
    // The temporary file was put in place at Stop, so there is no unnamed one left to measure.
    EXPECT_EQ(playedBytes(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "tune.mid")) << "playing writes no MIDI file";
}

// With Loop ticked the tune goes round pass after pass; the line shows the
// pass and, having no end, no total.
TEST_F(PlayTest, LoopPlaysThePassesOneAfterAnother) {
    chooseText(folder.write("short.rag", "$*TRV:Tempo=240\n|G |D7 |\n"));
    window->CheckLoop->userToggle();
    window->SendCommand(CM_PLAY);
    ASSERT_TRUE(window->Playing()) << (desk.boxes.empty() ? "" : desk.boxes.front().text);
    EXPECT_EQ(window->StaticPlaying->GetText(), "Playing count-in  0:00");
    // A pass is 2 s after the lead-in's 1 s.
    for (int i = 0; i < 200 && window->StaticPlaying->GetText().find("pass 3") == std::string::npos; ++i) {
        // The third pass begins after the lead-in and two passes, 1 + 2 * 2 = 5 s, and the 200
        // rounds allow 10 s for it. The time shown runs on over the passes, so the line expected
        // below starts at 0:05.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->Timer();
    }
    EXPECT_TRUE(window->Playing());
    EXPECT_THAT(window->StaticPlaying->GetText(), ::testing::MatchesRegex("Playing bar [12] of 2, pass 3, 240 bpm  0:0[5-9]"));
    window->SendCommand(CM_STOP);
    EXPECT_FALSE(window->Playing());
}

// The chart view marks the bar the player is in, none in the lead-in;
// choosing a bar plays on from it, and when nothing plays, starts there.
TEST_F(PlayTest, TheChartViewMarksTheBarPlayingAndAChosenBarPlaysFromThere) {
    chooseText(folder.write("tune.rag", "$*TRV:Tempo=240\n|G |C |D7 |G |\n|G |C |D7 |G |\n"));
    // The chart view counts bars from 0 and the line counts them from 1, so bar 5 here is "bar 6
    // of 8" there.
    window->ChartView->userChoose(5);
    ASSERT_TRUE(window->Playing()) << (desk.boxes.empty() ? "" : desk.boxes.front().text);
    for (int i = 0; i < 40 && window->ChartView->markedBar() < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        window->Timer();
    }
    EXPECT_EQ(window->ChartView->markedBar(), 5) << window->StaticPlaying->GetText();
    EXPECT_THAT(window->StaticPlaying->GetText(), ::testing::StartsWith("Playing bar 6 of 8"));
    // Bar by bar the mark follows the player's own count.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->Timer();
        // From bar 6 the tune has three bars of 1 s left, so it may end if the rounds take long;
        // the line then names no bar to compare.
        if (!window->Playing()) break;
        const std::string line = window->StaticPlaying->GetText();
        EXPECT_THAT(line, ::testing::StartsWith("Playing bar " + std::to_string(window->ChartView->markedBar() + 1) + " of 8"));
    }
    window->ChartView->userChoose(1);
    // Ten rounds of 25 ms are about a quarter of the 1 s a bar lasts at 240 bpm, so the jump is
    // expected well within a bar's length.
    for (int i = 0; i < 10 && window->ChartView->markedBar() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        window->Timer();
    }
    EXPECT_EQ(window->ChartView->markedBar(), 1) << "chosen while playing: on from there";
    window->ButtonStop->userClick();
    EXPECT_FALSE(window->Playing());
    // With nothing playing no bar is marked, which markedBar gives as -1.
    EXPECT_EQ(window->ChartView->markedBar(), -1);
    window->ButtonPlay->userClick();
    EXPECT_TRUE(window->Playing()) << "the buttons play and stop as F5 and Escape";
}

// A setting changed while playing is heard from the next bar on, once the
// user has stopped changing it: the tune does not start again.
TEST_F(PlayTest, ASettingChangedWhilePlayingIsHeardFromTheNextBar) {
    chooseText(folder.write("tune.rag", "$*TRV:Tempo=240\n|G |C |D7 |G |\n|G |C |D7 |G |\n"));
    window->SendCommand(CM_PLAY);
    ASSERT_TRUE(window->Playing()) << (desk.boxes.empty() ? "" : desk.boxes.front().text);
    // waitFor gives back the line once it has the text or, after 80 rounds of 25 ms, the line as
    // it stands. A wait that ran out thus fails in the check with the text last seen.
    const auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 80 && window->StaticPlaying->GetText().find(text) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            window->Timer();
        }
        return window->StaticPlaying->GetText();
    };
    EXPECT_THAT(waitFor("bar 2 of 8"), ::testing::StartsWith("Playing bar 2 of 8, 240 bpm"));
    // SetPosition moves the bar without a notification, so it makes no change of its own. The two
    // line steps do, and they lead from 200 to 202.
    window->CtrlTempo->SetPosition(200);
    scroll(window->CtrlTempo, ScrollAction::LineDown); // 201
    scroll(window->CtrlTempo, ScrollAction::LineDown); // 202: the last change of the two is heard
    // The change is made in bar 2 and taken up at a bar line, so it is heard from bar 3, or from
    // bar 4 if the pause for further changes runs past the first bar line.
    EXPECT_THAT(waitFor("202 bpm"), ::testing::MatchesRegex("Playing bar [34] of 8, 202 bpm.*"));
    EXPECT_TRUE(window->Playing());
}

// With Loop ticked the bars selected are played again and again, from the
// first selected on; a choice of one bar drops the section.
TEST_F(PlayTest, TheBarsSelectedAreTheSectionLooped) {
    chooseText(folder.write("tune.rag", "$*TRV:Tempo=240\n|G |C |D7 |G |\n|G |C |D7 |G |\n"));
    window->CheckLoop->userToggle();
    // The section is bars 5 and 6, counted from 0: the cursor gives one end and userSelectTo the
    // other.
    window->ChartView->setCursor(5);
    window->ChartView->userSelectTo(6);
    window->SendCommand(CM_PLAY);
    ASSERT_TRUE(window->Playing()) << (desk.boxes.empty() ? "" : desk.boxes.front().text);
    // Bars 6 and 7 are 2 s at 240 bpm: 3 s hear the section and its start again.
    std::set<int> heard;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->Timer();
        // markedBar is negative while no bar is marked, as in a lead-in, and such a value is no
        // bar heard.
        if (window->ChartView->markedBar() >= 0) heard.insert(window->ChartView->markedBar());
    }
    EXPECT_EQ(heard, (std::set<int>{5, 6})) << window->StaticPlaying->GetText();
    window->ChartView->userChoose(1);
    // The mark has to pass bar 1, which lasts 1 s, so the wait allows 2 s. Inside the old section
    // the mark would not come to bar 2 at all.
    for (int i = 0; i < 40 && window->ChartView->markedBar() != 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window->Timer();
    }
    EXPECT_EQ(window->ChartView->markedBar(), 2) << "no section: on past the bar chosen";
}

TEST_F(PlayTest, ClosingTheWindowStopsTheSoundFirst) {
    chooseText(folder.write("tune.rag", "$4/4\n|G |C |D7 |G |\n"));
    window->SendCommand(CM_PLAY);
    ASSERT_TRUE(window->Playing());
    // Exit asks its question while the tune goes on, and the Yes has to be queued before it. The
    // application still holds the window after it has closed, so Playing can be asked below.
    desk.boxAnswers = {IDYES};
    window->SendCommand(CM_EXIT);
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(window->Playing());
}

TEST_F(PlayTest, WithoutAChordTextPlayReportsIt) {
    // Play needs the chord text just as SMF Save does and reports a missing choice in the same
    // words, without starting the player.
    window->SendCommand(CM_PLAY);
    EXPECT_THAT(fileErrors(), ElementsAreArray({"CANNOT OPEN THE TEXT FILE\n\nno chord text is chosen yet: Choose Text in "
                                                "the File menu chooses one"}));
    EXPECT_FALSE(window->Playing());
}
