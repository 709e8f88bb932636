// framework_test.cpp -- the window layer on its own: list and scroll-bar
// state, dialogs made from layouts, and the file dialog on a real folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/resource.h"
#include "framework/scripted_desktop.h"
#include "ui/resources.h"
#include "ui_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A window that records what its controls report.
class Recorder : public TWindow {
public:
    // It has no parent, so the controls under test report to this window and to nothing above it.
    Recorder() : TWindow(nullptr, "recorder") {}
    // Returning true without calling TWindow's own Dispatch keeps the report here; the tests look
    // at what was sent, not at what a window does with it.
    bool Dispatch(TMessage& msg) override {
        seen.push_back({msg.id, msg.code});
        return true;
    }
    // Pairs of control id and notification code, in the order they came. Tests clear it between
    // steps to count the reports of one step alone.
    std::vector<std::pair<int, int>> seen;
};

std::vector<std::string> entries(const TListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i));
    return out;
}

} // namespace

// AddString returns the place the entry got. "Rest" is selected at 1; "Beat 4" goes in at 1 and
// "Cross" at 2, each pushing it down one, so the selection must move from 1 to 3 to stay on it.
TEST(ListBox, KeepsEntriesSortedWithoutRegardToCase) {
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    EXPECT_EQ(list->AddString("beat"), 0);
    EXPECT_EQ(list->AddString("Rest"), 1);
    list->SetSelIndex(1);
    EXPECT_EQ(list->AddString("Beat 4"), 1);
    EXPECT_EQ(list->AddString("Cross"), 2);
    EXPECT_THAT(entries(list), ElementsAre("beat", "Beat 4", "Cross", "Rest"));
    EXPECT_EQ(list->GetSelIndex(), 3) << "the selection stays on its entry";

    // A style given without a sorting flag replaces the default, and entries stay in the order
    // they were added.
    auto* unsorted = w.add<TListBox>(8, 0, 0, 100, 20, LBS_NOTIFY | WS_VSCROLL);
    unsorted->AddString("b");
    unsorted->AddString("a");
    EXPECT_THAT(entries(unsorted), ElementsAre("b", "a"));
}

// Sorted, the list is Jig, Old Time, Trv Role, Trv Role 4. The second argument is the entry to
// search after: after 2 comes 3, and after 3 the search passes the end and finds 2 again.
TEST(ListBox, SelectsByPrefixFromTheTopOrAfterAnEntry) {
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    for (const char* s : {"Trv Role 4", "Trv Role", "Jig", "Old Time"}) list->AddString(s);
    EXPECT_EQ(list->SetSelString("trv role"), 2);
    EXPECT_EQ(list->GetString(2), "Trv Role");
    EXPECT_EQ(list->SetSelString("Trv", 2), 3);
    EXPECT_EQ(list->SetSelString("Trv", 3), 2) << "the search wraps around";
    EXPECT_EQ(list->SetSelString("Polka"), -1);
    EXPECT_EQ(list->GetSelIndex(), 2) << "a failed search keeps the selection";
    EXPECT_TRUE(w.seen.empty()) << "selections the program makes are not reported";
}

TEST(ListBox, ReadsTheSelectionWithinTheBuffer) {
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    // The length passed to GetSelString leaves out the terminating null, so 5 characters need 6
    // bytes.
    char     buf[6];
    // With nothing selected the result is -1 and the buffer is emptied, so a caller that prints it
    // finds no stale text.
    EXPECT_EQ(list->GetSelString(buf, 5), -1);
    EXPECT_STREQ(buf, "");
    list->AddString("Long Tone");
    list->SetSelIndex(0);
    EXPECT_EQ(list->GetStringLen(0), 9);
    EXPECT_EQ(list->GetStringLen(1), -1);
    // "Long Tone" has 9 characters; the result is the number copied, 5, not the full length.
    EXPECT_EQ(list->GetSelString(buf, 5), 5);
    EXPECT_STREQ(buf, "Long ");
    list->ClearList();
    EXPECT_EQ(list->GetSelIndex(), -1);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(ListBox, ScrollingTheViewLeavesTheSelectionWhereItIs) {
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    for (const char* s : {"a", "b", "c", "d"}) list->AddString(s);
    list->setVisibleRows(1);
    list->SetSelIndex(2);
    EXPECT_EQ(list->topIndex(), 2) << "a selection the program makes comes into view";
    // The view moves to 3 while 2 stays selected. Setting the visible rows again must not pull the
    // selection back into view, or a user could not scroll away from it.
    list->setTopIndex(3);
    list->setVisibleRows(1); // as every redraw does
    EXPECT_EQ(list->topIndex(), 3);
    EXPECT_EQ(list->GetSelIndex(), 2);
    // With four entries and one visible row the top can be at most 4 - 1 = 3, so 9 is cut to that.
    list->setTopIndex(9);
    EXPECT_EQ(list->topIndex(), 3) << "the last entry is the last first row";
    EXPECT_TRUE(w.seen.empty());
}

// A one-row list's scroll bar works as a spin box: the entry it comes to is
// chosen and reported; a taller list only scrolls.
TEST(ListBox, TheUserScrollingAOneRowListChoosesTheEntryShown) {
    struct Step {
        ScrollAction action;
        int          pos;
        int          selection; // afterwards
        bool         reported;
    };
    // The steps run on from one another, starting at selection 1: down to 2, up to 1, bottom to 3,
    // and so on. Changing or moving a row changes what the later ones must expect. The position
    // matters to the two thumb actions; the other rows give 0. Steps that cannot move, such as
    // LineDown at 3, report nothing.
    const Step oneRow[] = {
        {ScrollAction::LineDown, 0, 2, true},      {ScrollAction::LineUp, 0, 1, true},
        {ScrollAction::Bottom, 0, 3, true},        {ScrollAction::LineDown, 0, 3, false},
        {ScrollAction::PageDown, 0, 3, false},     {ScrollAction::ThumbTrack, 0, 0, true},
        {ScrollAction::ThumbPosition, 2, 2, true}, {ScrollAction::Top, 0, 0, true},
        {ScrollAction::LineUp, 0, 0, false},
    };
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    for (const char* s : {"a", "b", "c", "d"}) list->AddString(s);
    list->setVisibleRows(1);
    list->SetSelIndex(1);
    for (const Step& step : oneRow) {
        SCOPED_TRACE(int(step.action));
        w.seen.clear();
        list->userScroll(step.action, step.pos);
        EXPECT_EQ(list->GetSelIndex(), step.selection);
        EXPECT_EQ(list->topIndex(), step.selection);
        EXPECT_EQ(w.seen.size(), step.reported ? 1u : 0u);
        if (step.reported) {
            EXPECT_EQ(w.seen[0], (std::pair{7, int(LBN_SELCHANGE)}));
        }
    }

    w.seen.clear();
    // With three rows visible the same action moves the view from 0 to 1 and leaves both the
    // selection and the owner alone.
    list->setVisibleRows(3);
    list->userScroll(ScrollAction::LineDown, 0);
    EXPECT_EQ(list->topIndex(), 1);
    EXPECT_EQ(list->GetSelIndex(), 0);
    EXPECT_TRUE(w.seen.empty());
}

TEST(ListBox, ReportsClicksAndDoubleClicks) {
    Recorder w;
    auto*    list = w.add<TListBox>(7, 0, 0, 100, 20);
    list->AddString("a");
    list->AddString("b");
    list->userSelect(1);
    list->userSelect(1); // the same entry again still counts as a choice
    list->userDoubleClick(0);
    list->userSelect(5); // no such entry
    // Four reports: one for each of the two clicks, then two for the double click, which selects
    // its entry before it reports itself. The click on entry 5 adds none.
    EXPECT_THAT(w.seen, ElementsAre(std::pair{7, int(LBN_SELCHANGE)}, std::pair{7, int(LBN_SELCHANGE)},
                                    std::pair{7, int(LBN_SELCHANGE)}, std::pair{7, int(LBN_DBLCLK)}));
}

// Bars are numbered through the rows; the marked bar's row is scrolled into
// view; only the user's choice is reported.
TEST(ChartView, NumbersBarsThroughTheRowsAndKeepsTheMarkedOneInView) {
    Recorder w;
    auto*    view = w.add<TChartView>(9, 0, 0, 300, 100);
    // The rows hold 2, 1, 3 and 1 bars, so they start at bars 0, 2, 3 and 6. Bar 4 is thus row 2,
    // column 1. The empty name in the third row is still a bar and takes number 4.
    view->setRows({{"1", {"G", "C"}}, {"2", {"D7"}}, {"", {"G", "", "C"}}, {"4", {"G"}}});
    EXPECT_EQ(view->bars(), 7);
    int row = -1, column = -1;
    EXPECT_TRUE(view->placeOf(4, row, column));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(view->placeOf(7, row, column));
    EXPECT_EQ(view->barAt(2, 2), 5);
    // Row 1 has a single bar, so column 1 there gives -1 and not the first bar of the next row.
    EXPECT_EQ(view->barAt(1, 1), -1);

    view->setVisibleRows(2);
    // Bar 6 is in row 3; with two rows visible the view scrolls just far enough to show it, to top
    // row 2.
    view->markBar(6);
    EXPECT_EQ(view->markedBar(), 6);
    EXPECT_EQ(view->topRow(), 2) << "the last row shown";
    view->markBar(0);
    EXPECT_EQ(view->topRow(), 0);
    view->markBar(9);
    EXPECT_EQ(view->markedBar(), -1) << "no such bar: none marked";
    EXPECT_TRUE(w.seen.empty());

    view->userChoose(3);
    EXPECT_EQ(view->chosenBar(), 3);
    // Choosing also moves the cursor, and the selection made below starts from it.
    EXPECT_EQ(view->cursor(), 3);
    EXPECT_THAT(w.seen, ElementsAre(std::pair{9, int(CVN_CHOSEN)}));
    view->userChoose(7);
    EXPECT_EQ(w.seen.size(), 1u) << "no such bar is chosen";

    // Selecting runs from the cursor to the bar reached, either way.
    w.seen.clear();
    // Bar 3 is the fixed end: reaching 1 gives 1 to 3, and reaching 5 gives 3 to 5, not 1 to 5.
    // First is the lower bar whichever way the user went.
    view->userSelectTo(1);
    EXPECT_EQ(view->selectionFirst(), 1);
    EXPECT_EQ(view->selectionLast(), 3);
    view->userSelectTo(5);
    EXPECT_EQ(view->selectionFirst(), 3) << "from where the selection began";
    EXPECT_EQ(view->selectionLast(), 5);
    EXPECT_TRUE(view->selected(4));
    EXPECT_FALSE(view->selected(2));
    view->userChoose(0);
    EXPECT_EQ(view->selectionFirst(), -1) << "a bar chosen drops the selection";
    // The third CVN_SELECTED comes from userChoose(0) dropping the selection, and it is sent
    // before CVN_CHOSEN.
    EXPECT_THAT(w.seen, ElementsAre(std::pair{9, int(CVN_SELECTED)}, std::pair{9, int(CVN_SELECTED)},
                                    std::pair{9, int(CVN_SELECTED)}, std::pair{9, int(CVN_CHOSEN)}));

    view->setSelection(2, 4);
    // Bar 0 was chosen and the new chart has a bar 0 too, yet the choice is dropped: a number from
    // the old chart says nothing about the new one.
    view->setRows({{"1", {"A"}}});
    EXPECT_EQ(view->chosenBar(), -1) << "a new chart has nothing chosen or marked";
    EXPECT_EQ(view->selectionFirst(), -1);
    EXPECT_EQ(view->topRow(), 0);
}

TEST(ScrollBar, StaysInItsRangeAndReportsOnlyTheEndOfAnAction) {
    Recorder w;
    auto*    bar = w.add<TScrollBar>(9, 0, 0, 90, 0);
    // The bar was added with height 0, which stands for the system's height of a horizontal scroll
    // bar.
    EXPECT_EQ(bar->h(), GetSystemMetrics(SystemMetric::HScrollHeight));
    bar->SetRange(0, 127);
    bar->SetPosition(200);
    EXPECT_EQ(bar->GetPosition(), 127);
    // Narrowing the range pulls the position in with it, here from 127 to 50, so it never lies
    // outside the range.
    bar->SetRange(0, 50);
    EXPECT_EQ(bar->GetPosition(), 50);
    bar->userScroll(ScrollAction::PageUp);
    bar->userScroll(ScrollAction::LineUp);
    // The thumb is taken to -3, below the range, and the position stops at 0.
    bar->userScroll(ScrollAction::ThumbTrack, -3);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_TRUE(w.seen.empty());
    // None of the moves above was reported; the owner hears once, when the action ends, and reads
    // the position then.
    bar->userEndScroll();
    EXPECT_THAT(w.seen, ElementsAre(std::pair{9, int(SB_ENDSCROLL)}));
}

TEST(Dropping, TheFilesOfADropAreTheirPaths) {
    const struct {
        // The dropped text is a list of URIs, one to a line, ending in LF or CRLF. A file URI
        // gives a path with an empty host or localhost, and a plain absolute path is taken too;
        // comments, other schemes and relative names are left out. Escapes are decoded as bytes,
        // so %C3%A9 becomes the two UTF-8 bytes of one letter, while a malformed %zz stays as
        // written.
        const char*              carried;
        std::vector<std::string> paths;
    } cases[] = {
        {"file:///home/me/tune.rag", {"/home/me/tune.rag"}},
        {"file:///home/me/tune%20one.rag\r\nfile://localhost/tmp/b%C3%A9.rag\r\n", {"/home/me/tune one.rag", "/tmp/b\xC3\xA9.rag"}},
        {"/plain/path.rag\n", {"/plain/path.rag"}},
        {"# a comment\nhttp://example.org/x.rag\nfile://nohostpath\nrelative.rag\n", {}},
        {"file:///50%25.rag", {"/50%.rag"}},
        {"file:///bad%zz.rag", {"/bad%zz.rag"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carried);
        EXPECT_EQ(droppedPaths(c.carried), c.paths);
    }
}

TEST(Patterns, MatchAsTheFileDialogLists) {
    struct Case {
        const char* name;
        const char* pattern;
        bool        matches;
    };
    // Case is ignored, ? stands for exactly one character, and the pattern must cover the whole
    // name, so *.mid refuses tune.mid.bak. *.* also matches README, which has no dot. An empty
    // pattern matches nothing, and so does an empty part of a list: "*.rag;" does not let tune.cho
    // in.
    const Case cases[] = {
        {"tune.rag", "*.*", true},     {"README", "*.*", true},      {"tune.mid", "*.MID", true},
        {"TUNE.MID", "*.mid", true},   {"tune.mid", "*.rag", false}, {"tune.mid.bak", "*.mid", false},
        {"a1.rag", "a?.rag", true},    {"a12.rag", "a?.rag", false}, {"short.rag", "s*t.rag", true},
        {"", "*", true},               {"x", "", false},
        // A list parted by ';' matches what any of its patterns matches.
        {"tune.cho", "*.rag;*.cho", true}, {"TUNE.RAG", "*.rag;*.cho", true}, {"tune.mid", "*.rag;*.cho", false},
        {"tune.cho", "*.rag;", false},     {"a.mid", "*.rag;*.*", true},      {"rag", "*.rag;;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
    }
}

// ---------------------------------------------------------------- dialogs

class DialogTest : public ::testing::Test {
protected:
    // Dialogs are built from these resources by number, so they must be set before a test makes
    // one. The setting is shared by the program, and the destructor takes it back so that it does
    // not reach into other tests.
    DialogTest() { setResources(&trvResources()); }
    ~DialogTest() override { setResources(nullptr); }

    ScriptedDesktop desk;
    ScratchFolder   scratch;
};

TEST_F(DialogTest, LayoutBecomesControlsInPixels) {
    TDialog input(nullptr, SD_INPUT);
    // Base units 8 x 16: x units are 2 pixels, y units 2 pixels.
    EXPECT_EQ(input.Attr.W, 360 + 2 * frameThickness(input.Attr.Style));
    const auto& c = input.controls();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1]->GetId(), 4090);
    EXPECT_EQ(c[1]->x(), 20);
    EXPECT_EQ(c[1]->y(), 40);
    EXPECT_EQ(c[1]->w(), 320);
    EXPECT_EQ(c[1]->h(), 24);
    // The half-width katakana and the & that marks the access key come through from the layout
    // unchanged.
    EXPECT_EQ(c[3]->GetText(), "\uFF77\uFF6C\uFF9D\uFF7E\uFF99(&C)");

    input.Create();
    input.item<TButton>(IDOK)->userClick();
    EXPECT_TRUE(input.ended());
    EXPECT_EQ(input.result(), IDOK);

    TDialog closed(nullptr, SD_INPUT);
    closed.Create();
    // Closing the frame ends the dialog as Cancel does, so callers have one result to check for a
    // dialog given up.
    closed.frameCloseRequested();
    EXPECT_EQ(closed.result(), IDCANCEL);
}

TEST_F(DialogTest, BothFileDialogsShareOneLayout) {
    TDialog open(nullptr, SD_CHOOSETEXT), save(nullptr, SD_SMFSAVE);
    EXPECT_EQ(open.GetCaption(), "Choose Text");
    EXPECT_EQ(save.GetCaption(), "SMF Save format1");
    std::vector<int> ids;
    for (const auto& c : open.controls()) ids.push_back(c->GetId());
    // The labels share the id -1 and cannot be looked up by it; 1 and 2 are IDOK and IDCANCEL.
    EXPECT_THAT(ids, ElementsAre(-1, 4095, -1, 4094, -1, 4093, -1, 4092, 1, 2));
    // The loop indexes both lists by one counter, so it must not run if their lengths differ.
    ASSERT_EQ(open.controls().size(), save.controls().size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(open.controls()[i]->GetText(), save.controls()[i]->GetText());
        EXPECT_EQ(open.controls()[i]->x(), save.controls()[i]->x());
    }
}

TEST_F(DialogTest, FileDialogListsThePatternsFilesAndTheFolders) {
    // Of these, *.rag lists a.rag and B.RAG: case does not count, c.mid does not match, and a name
    // starting with a dot is left out although it matches.
    for (const char* name : {"a.rag", "B.RAG", "c.mid", ".hidden.rag"}) scratch.write(name, "");
    std::filesystem::create_directory(scratch.path() / "sub");
    std::string start = scratch / "*.rag";
    // One buffer serves both ways: it brings in the folder and pattern to start with and receives
    // the chosen path.
    char        path[128];
    std::snprintf(path, sizeof path, "%s", start.c_str());

    TFileDialog dialog(nullptr, SD_CHOOSETEXT, path, sizeof path);
    dialog.Create();
    EXPECT_EQ(dialog.item<TEdit>(ID_FNAME)->GetText(), "*.rag");
    EXPECT_EQ(dialog.item<TStatic>(ID_FPATH)->GetText(), scratch.path().string());
    EXPECT_THAT(entries(dialog.item<TListBox>(ID_FLIST)), ElementsAre("a.rag", "B.RAG"));
    EXPECT_THAT(entries(dialog.item<TListBox>(ID_DIRLIST)), ElementsAre("[..]", "[sub]"));

    // Clicking a file names it; a folder's double click goes into it.
    dialog.item<TListBox>(ID_FLIST)->userSelect(std::string_view("B.RAG"));
    EXPECT_EQ(dialog.item<TEdit>(ID_FNAME)->GetText(), "B.RAG");
    // Entry 1 is [sub], as [..] comes first. Entering a folder puts the pattern back in the name
    // field, replacing the file clicked before.
    dialog.item<TListBox>(ID_DIRLIST)->userDoubleClick(1);
    EXPECT_EQ(dialog.folder(), (scratch.path() / "sub").string());
    EXPECT_EQ(dialog.item<TEdit>(ID_FNAME)->GetText(), "*.rag");
    EXPECT_FALSE(dialog.ended());

    // A typed pattern lists anew; a typed folder is entered; a name is chosen.
    dialog.item<TEdit>(ID_FNAME)->SetText("../*.*");
    dialog.Ok();
    EXPECT_EQ(dialog.folder(), scratch.path().string());
    EXPECT_THAT(entries(dialog.item<TListBox>(ID_FLIST)), ElementsAre("a.rag", "B.RAG", "c.mid"));
    dialog.item<TEdit>(ID_FNAME)->SetText("sub");
    dialog.Ok();
    EXPECT_EQ(dialog.folder(), (scratch.path() / "sub").string());
    // No such file exists. The name is accepted all the same, and the full path, folder included,
    // is written to the buffer.
    dialog.item<TEdit>(ID_FNAME)->SetText("new.mid");
    dialog.Ok();
    EXPECT_TRUE(dialog.ended());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(std::string(path), (scratch.path() / "sub" / "new.mid").string());
}

TEST_F(DialogTest, FileDialogStartsInTheFolderOfAPathAndCancelKeepsTheBuffer) {
    std::string saved = scratch.write("tune.mid", "");
    char        path[128];
    std::snprintf(path, sizeof path, "%s", saved.c_str());
    desk.dialogAnswers.push_back([&](TDialog& d) {
        // The cast holds because the only dialog run in this test is the TFileDialog made below.
        auto& fd = static_cast<TFileDialog&>(d);
        EXPECT_EQ(fd.folder(), scratch.path().string());
        // Given a path to a file, the dialog takes its pattern from the extension and keeps the
        // file's name in the name field.
        EXPECT_EQ(fd.pattern(), "*.mid");
        EXPECT_EQ(fd.item<TEdit>(ID_FNAME)->GetText(), "tune.mid");
        // A different name is typed before Cancel, so an unchanged buffer shows that typing alone
        // does not write to it.
        fd.item<TEdit>(ID_FNAME)->SetText("other.mid");
        fd.item<TButton>(IDCANCEL)->userClick();
    });
    TFileDialog dialog(nullptr, SD_SMFSAVE, path, sizeof path);
    EXPECT_EQ(desk.runModal(dialog), IDCANCEL);
    EXPECT_EQ(std::string(path), saved);
}

TEST_F(DialogTest, FileDialogRefusesWhatItCannotReturn) {
    // The second name below is 40 characters long by itself, so with its folder it cannot fit in
    // these 40 bytes, whatever the scratch folder is called.
    char path[40] = "*.*";
    struct Case {
        std::string typed;
        const char* why;
    };
    const Case cases[] = {
        {scratch / "no-such-folder/x.mid", "There is no folder"},
        {scratch / std::string(40, 'n'), "The path is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        desk.boxes.clear();
        TFileDialog dialog(nullptr, SD_SMFSAVE, path, sizeof path);
        dialog.Create();
        dialog.item<TEdit>(ID_FNAME)->SetText(c.typed);
        dialog.Ok();
        // A refusal leaves the dialog open for another try, shows one box under the dialog's own
        // caption and leaves the buffer alone.
        EXPECT_FALSE(dialog.ended());
        ASSERT_EQ(desk.boxes.size(), 1u);
        EXPECT_EQ(desk.boxes[0].text.rfind(c.why, 0), 0u) << desk.boxes[0].text;
        EXPECT_EQ(desk.boxes[0].caption, "SMF Save format1");
        EXPECT_STREQ(path, "*.*");
    }
}

TEST(Icon, IsThirtyTwoSquareInSixteenColours) {
    const IconResource* icon = nullptr;
    for (const IconResource& i : trvResources().icons)
        if (std::string(i.name) == "IDI_TRVCONV") icon = &i;
    ASSERT_NE(icon, nullptr);
    // An XPM's first string gives width, height, number of colours and characters per pixel. One
    // string for each colour follows, then one for each pixel row.
    std::istringstream header(icon->xpm[0]);
    int                w = 0, h = 0, colours = 0, chars = 0;
    header >> w >> h >> colours >> chars;
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_LE(colours, 16);
    EXPECT_EQ(chars, 1);
    std::string palette;
    // With one character per pixel, the first character of a colour's string is the key that the
    // pixel rows use.
    for (int i = 1; i <= colours; ++i) palette += icon->xpm[i][0];
    for (int row = 0; row < h; ++row) {
        // The header and the colours come first: with 16 colours, row 0 is string 17.
        std::string pixels = icon->xpm[1 + colours + row];
        EXPECT_EQ(pixels.size(), 32u) << "row " << row;
        EXPECT_EQ(pixels.find_first_not_of(palette), std::string::npos) << "row " << row;
    }
}
