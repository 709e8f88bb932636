// notation_save_test.cpp -- File > Save MusicXML..., Save Tab... and Save
// PDF...: the file the command line writes for the same chart and settings,
// the chart's name proposed beside it, and the refusals in the window's words.

#include <gmock/gmock.h>

#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "framework/dialog.h"
#include "notation/lilypond.h"
#include "support/convert.h"
#include "ui_fixture.h"

namespace {

// Drives the window's notation save commands through scripted dialogs and holds the files they
// write against those of the command-line code, called in process on the same chart with matching
// options. A test queues its dialog answers first and then sends the command, because the answers
// are consumed while the command runs. Message boxes pile up in desk.boxes until fileErrors()
// empties it, so an empty list after several saves covers the whole run. Charts and results live
// in the fixture's scratch folder, where the two sides of a comparison write under different
// names.
const char kChart[] = "$4/4\n$*TRV:Tempo=110\n$*GUITAR:Carter\n|G |C |D7 |G !\n";
// Two tunes that differ in title, metre and key, so converting the wrong one cannot give the
// expected file.
const char kTwoTunes[] = "X:1\nT:First Reel\nM:4/4\nL:1/8\nK:G\n\"G\"GABc \"C\"cBAG|\"D7\"ABcd \"G\"G4|\n"
                         "\nX:2\nT:Second Waltz\nM:3/4\nL:1/4\nK:D\n\"D\"DFA|\"A7\"EGB|\"D\"D3|\n";

class NotationSaveTest : public MainWindowTest {
protected:
    // What the command line writes with args, into the file named out.
    std::string commandLine(std::vector<std::string> args, const std::string& out) {
        // args is a copy, so adding -q leaves the caller's list alone. The checks are EXPECT
        // rather than ASSERT because gtest's fatal assertions need a function returning void, and
        // this one returns the file's text.
        cli::request       req;
        std::ostringstream said, errors;
        args.push_back("-q");
        EXPECT_EQ(cli::parseCommandLine(args, req, said, errors), cli::kProceed) << errors.str();
        EXPECT_EQ(cli::runRequest(req, said, errors, false), 0) << errors.str();
        return convtest::readText(out);
    }
    // The command's dialog answered with path; what it proposed, and the
    // pattern it listed.
    void save(int command, const std::string& path, std::string* proposed = nullptr, std::string* pattern = nullptr) {
        // The answer runs later, inside SendCommand, so it captures path and the two pointers by
        // value. The proposed name has to be read before SetText replaces it.
        desk.dialogAnswers.push_back([=](TDialog& d) {
            if (proposed) *proposed = d.item<TEdit>(ID_FNAME)->GetText();
            if (pattern) *pattern = static_cast<TFileDialog&>(d).pattern();
            d.item<TEdit>(ID_FNAME)->SetText(path);
            d.item<TButton>(IDOK)->userClick();
        });
        window->SendCommand(command);
    }
};

// The window's settings and practice settings are the command line's options.
TEST_F(NotationSaveTest, EachNotationIsWhatTheCommandLineWritesWithTheSameSettings) {
    // The chart's base name matters: a MIDI file written by default beside the chart would be
    // salt_creek.mid, which is checked for below.
    const std::string chart = scratch.write("salt_creek.rag", kChart);
    // Set directly on the window, without the Practice dialog, as the counterpart of --transpose
    // 2. It comes before the chart is chosen, so the comparison also needs the setting to survive
    // that choice.
    window->Practice.transpose = 2;
    chooseText(chart);
    save(CM_SAVEXML, scratch / "window.musicxml");
    // The same command as the line above: just the extension of the name differs, and the command
    // line is given the same pair of extensions.
    save(CM_SAVEXML, scratch / "window.mxl");
    save(CM_SAVETAB, scratch / "window.tab");
    // The streamed text is evaluated only when the check fails, that is when boxes is not empty,
    // so front() has an element to return.
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    EXPECT_FALSE(std::filesystem::exists(scratch / "salt_creek.mid")) << "no MIDI file is written";
    EXPECT_EQ(convtest::readText(scratch / "window.musicxml"),
              commandLine({chart, "--transpose", "2", "--musicxml", scratch / "cli.musicxml"}, scratch / "cli.musicxml"));
    EXPECT_EQ(convtest::readText(scratch / "window.mxl"),
              commandLine({chart, "--transpose", "2", "--musicxml", scratch / "cli.mxl"}, scratch / "cli.mxl"));
    EXPECT_EQ(convtest::readText(scratch / "window.tab"),
              commandLine({chart, "--transpose", "2", "--tab-file", scratch / "cli.tab"}, scratch / "cli.tab"));

    // The skip returns from the test, so it stands after the MusicXML and tablature comparisons,
    // which then run with or without LilyPond.
    if (notation::lilypondProgram().empty()) GTEST_SKIP() << "no LilyPond: the PDF is not tried";
    save(CM_SAVEPDF, scratch / "window.pdf");
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    // rfind with position 0 can match only at the very start, so a result of 0 means the file
    // begins with %PDF. The PDF's contents are not compared with a command-line file.
    EXPECT_EQ(convtest::readText(scratch / "window.pdf").rfind("%PDF", 0), 0u);
}

TEST_F(NotationSaveTest, AnImportedTuneIsWhatTheCommandLineWritesOfIt) {
    const std::string reels = scratch.write("reels.abc", kTwoTunes);
    // Opening this file brings up two dialogs, the file dialog and then the list of tunes, so both
    // answers are queued in that order before the command is sent.
    desk.answerFileDialog(reels);
    desk.dialogAnswers.push_back([](TDialog& d) {
        // List rows count from 0 and --tune counts from 1: row 1 is the second tune, --tune 2
        // below.
        d.item<TListBox>(ID_T_LIST)->userSelect(1);
        d.item<TButton>(IDOK)->userClick();
    });
    window->SendCommand(CM_FILEOPEN);
    save(CM_SAVEXML, scratch / "window.musicxml");
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    EXPECT_EQ(convtest::readText(scratch / "window.musicxml"),
              commandLine({reels, "--tune", "2", "--musicxml", scratch / "cli.musicxml"}, scratch / "cli.musicxml"));
}

TEST_F(NotationSaveTest, TheDialogsProposeTheChartsNameBesideItThenTheNameSavedLast) {
    // Opening an ofstream does not create folders, so charts has to exist before the chart is
    // written into it.
    std::filesystem::create_directory(scratch.path() / "charts");
    const std::string chart = scratch.write("charts/salt_creek.rag", kChart);
    chooseText(chart);
    const struct {
        int         command;
        const char* proposed;
        const char* pattern;
    } cases[] = {
        {CM_SAVEXML, "salt_creek.musicxml", "*.musicxml"},
        {CM_SAVETAB, "salt_creek.tab", "*.tab"},
        {CM_SAVEPDF, "salt_creek.pdf", "*.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        std::string proposed, pattern, folder;
        // Looks without pressing OK, so no name is saved during the loop and each case still sees
        // a proposal made from the chart's name. Capturing locals by reference is fine here
        // because the callback runs before SendCommand returns.
        desk.dialogAnswers.push_back([&](TDialog& d) {
            proposed = d.item<TEdit>(ID_FNAME)->GetText();
            pattern = static_cast<TFileDialog&>(d).pattern();
            folder = static_cast<TFileDialog&>(d).folder();
        });
        window->SendCommand(c.command);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(pattern, c.pattern);
        EXPECT_EQ(folder, (scratch.path() / "charts").string());
    }
    save(CM_SAVETAB, scratch / "elsewhere.tab");
    std::string proposed;
    // The proposal is read before this save's own name is entered, so it shows the previous save's
    // name, elsewhere.tab, not again.tab.
    save(CM_SAVETAB, scratch / "again.tab", &proposed);
    EXPECT_EQ(proposed, "elsewhere.tab");
    chooseText(chart);
    save(CM_SAVETAB, scratch / "again.tab", &proposed);
    EXPECT_EQ(proposed, "salt_creek.tab") << "a chart chosen proposes its own name again";
}

// The save dialogs' "Repeats written out" box is --unroll: each dialog
// shows it as the last OK left it (Cancel keeps it), and so does the next
// run's.
TEST_F(NotationSaveTest, RepeatsWrittenOutIsTheUnrollOptionAndComesBackAfterARestart) {
    // The chart needs a repeat, or the unrolled and the repeated tablature could not differ.
    const std::string chart = scratch.write("reel.rag", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n|D7 |G !\n");
    chooseText(chart);
    std::vector<bool> shown;
    // The command's dialog, its box shown, then ticked as tick says, and
    // answered with path, or cancelled without one.
    auto saveWith = [&](TMyWindow* w, int command, bool tick, const std::string& path = "") {
        desk.dialogAnswers.push_back([&shown, tick, path](TDialog& d) {
            TCheckBox* box = d.item<TCheckBox>(ID_N_UNROLL);
            shown.push_back(box->GetCheck());
            // The box can only be toggled, so it is clicked just when its state differs from the
            // one wanted.
            if (box->GetCheck() != tick) box->userToggle();
            if (path.empty()) return d.item<TButton>(IDCANCEL)->userClick();
            d.item<TEdit>(ID_FNAME)->SetText(path);
            d.item<TButton>(IDOK)->userClick();
        });
        w->SendCommand(command);
    };
    saveWith(window, CM_SAVETAB, true, scratch / "unrolled.tab");
    saveWith(window, CM_SAVEXML, true, scratch / "unrolled.musicxml");
    // Clears the box but cancels. The next dialog must still show it ticked, which is the fourth
    // value expected in shown.
    saveWith(window, CM_SAVEPDF, false);
    saveWith(window, CM_SAVETAB, false, scratch / "repeated.tab");
    // Leaves the box ticked by an OK, the state the restarted window is expected to show.
    saveWith(window, CM_SAVETAB, true, scratch / "again.tab");
    EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
    // What each dialog showed on opening: unticked at first, ticked after the first OK, still
    // ticked after the second, still ticked after the cancelled PDF dialog, and clear after the
    // fourth dialog's OK.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(convtest::readText(scratch / "unrolled.tab"),
              commandLine({chart, "--unroll", "--tab-file", scratch / "cli-unrolled.tab"}, scratch / "cli-unrolled.tab"));
    EXPECT_EQ(convtest::readText(scratch / "unrolled.musicxml"),
              commandLine({chart, "--unroll", "--musicxml", scratch / "cli.musicxml"}, scratch / "cli.musicxml"));
    EXPECT_EQ(convtest::readText(scratch / "repeated.tab"),
              commandLine({chart, "--tab-file", scratch / "cli.tab"}, scratch / "cli.tab"));
    // Without this, the comparisons above could pass with --unroll having no effect on either
    // side.
    EXPECT_NE(convtest::readText(scratch / "repeated.tab"), convtest::readText(scratch / "unrolled.tab"));

    // Answers Yes to the question on exit. The window must really be closed before the second one
    // starts, since the second is to read what the first remembered.
    desk.boxAnswers = {IDYES};
    window->SendCommand(CM_EXIT);
    ASSERT_TRUE(window->isClosed());
    // A second application within the same test: forgetWindows() runs when a fixture is
    // constructed, so the state the first window saved is still there to be read.
    TTestApp next(kAppName, 1);
    next.InitMainWindow();
    auto* again = static_cast<TMyWindow*>(next.GetMainWindow());
    again->Create();
    shown.clear();
    // Without a path the dialog is cancelled; what counts is the state of the box on opening.
    saveWith(again, CM_SAVETAB, true);
    EXPECT_EQ(shown, std::vector<bool>{true});
}

TEST_F(NotationSaveTest, ARefusedSaveSaysWhyAndWritesNothing) {
    // No chart has been chosen yet, so the refusal concerns the missing input although the command
    // is a save.
    save(CM_SAVEXML, scratch / "none.musicxml");
    EXPECT_THAT(fileErrors(), ::testing::ElementsAre("CANNOT OPEN THE TEXT FILE\n\nno chord text is chosen yet: Choose "
                                                     "Text in the File menu chooses one"));
    const std::string chart = scratch.write("tune.rag", kChart);
    chooseText(chart);
    // The output path is the input chart. The text is read back afterwards to show that the
    // refusal came before anything was written over it.
    save(CM_SAVETAB, chart);
    EXPECT_THAT(fileErrors(), ::testing::ElementsAre("CANNOT WRITE THE TABLATURE FILE\n\n" + chart +
                                                     ": the output file is the chord text itself"));
    EXPECT_EQ(convtest::readText(chart), kChart);
    // The window still holds the name of a chart that no longer exists, so the failure arises at
    // the save, not at the choice.
    std::filesystem::remove(chart);
    save(CM_SAVEXML, scratch / "gone.musicxml");
    const std::vector<std::string> errors = fileErrors();
    // Fatal, because errors[0] below needs an element.
    ASSERT_EQ(errors.size(), 1u);
    // Matches only up to the path and colon, leaving the reason that follows free.
    EXPECT_THAT(errors[0], ::testing::StartsWith("CANNOT OPEN THE TEXT FILE\n\n" + chart + ": "));
    EXPECT_FALSE(std::filesystem::exists(scratch / "gone.musicxml"));
}

} // namespace
