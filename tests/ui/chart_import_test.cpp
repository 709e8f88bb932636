// chart_import_test.cpp -- Choose Text of a file of another format: the tune
// chosen from a file of several, the file SMF Save writes (the command
// line's for the same tune), the import's and the chart's warnings placed in
// the file imported, and a file that cannot be imported.

#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "framework/dialog.h"
#include "support/convert.h"
#include "ui/chart_source.h"
#include "ui_fixture.h"

namespace {

// The two tunes differ in metre, key and chords, so a save that took the wrong one could not match
// the command line's file. Two X: entries are also what makes the tune dialog open.
const char kTwoTunes[] = "X:1\nT:First Reel\nM:4/4\nL:1/8\nK:G\n\"G\"GABc \"C\"cBAG|\"D7\"ABcd \"G\"G4|\n"
                         "\nX:2\nT:Second Waltz\nM:3/4\nL:1/4\nK:D\n\"D\"DFA|\"A7\"EGB|\"D\"D3|\n";

// With divisions at 1 a quarter note lasts 1, so each rest of duration 4 fills one 4/4 bar. The
// measures hold no sounding notes; what there is to play comes from the harmony elements, G and
// then C.
const char kScore[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<score-partwise version=\"4.0\"><work><work-title>Scored</work-title></work>\n"
                      "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>"
                      "<beat-type>4</beat-type></time></attributes>\n"
                      "<harmony><root><root-step>G</root-step></root><kind>major</kind></harmony>"
                      "<note><rest/><duration>4</duration></note></measure>\n"
                      "<measure number=\"2\"><harmony><root><root-step>C</root-step></root><kind>major</kind></harmony>"
                      "<note><rest/><duration>4</duration></note></measure></part></score-partwise>\n";

class ChartImportTest : public MainWindowTest {
protected:
    // What the command line writes of file with args.
    std::string commandLine(const std::string& file, std::vector<std::string> args) {
        // Every call writes to this same name, so the bytes are read back and returned rather than
        // the path.
        const std::string out = scratch / "command-line.mid";
        // args is a copy, so the caller's list stays as it was. The input file and the output go
        // in front, and options such as --tune 2 follow them.
        args.insert(args.begin(), {file, "-q", "-o", out});
        cli::request       req;
        std::ostringstream said, errors;
        // These are EXPECTs because GoogleTest's ASSERT macros need a function returning void. A
        // refused command line is therefore recorded with its error text and the function still
        // goes on to the read.
        EXPECT_EQ(cli::parseCommandLine(args, req, said, errors), cli::kProceed) << errors.str();
        EXPECT_EQ(cli::runRequest(req, said, errors, false), 0) << errors.str();
        return convtest::readText(out);
    }
    // Picks entry of the tune dialog and presses OK.
    void answerTune(int entry, std::vector<std::string>* listed = nullptr) {
        // The answer is only queued here and runs when the dialog opens, so this must be called
        // before the command that leads to it. The pointer is captured as it is: the vector behind
        // listed has to live until then.
        desk.dialogAnswers.push_back([entry, listed](TDialog& d) {
            TListBox* list = d.item<TListBox>(ID_T_LIST);
            // The lines are copied while the dialog is open, since its list box cannot be asked
            // afterwards.
            if (listed)
                for (int i = 0; i < list->GetCount(); ++i) listed->push_back(list->GetString(i));
            list->userSelect(entry);
            d.item<TButton>(IDOK)->userClick();
        });
    }
};

TEST_F(ChartImportTest, EachFormatSavesWhatTheCommandLineWritesOfTheSameTune) {
    struct format {
        const char* file;
        std::string text;
        int         tune; // entry of the tune dialog; -1: no dialog
    };
    // A tune of 0 or more counts entries from zero and expects the tune dialog; the ChordPro and
    // MusicXML samples hold one song and expect none. To add a format, add a row with a file name
    // of its own, as the rows share one scratch folder.
    const format formats[] = {
        {"reels.abc", kTwoTunes, 1},
        {"song.cho", "{title: Gridded}\n{start_of_grid}\n| G . . . | C . G . | D7 . . . | G . . . |\n{end_of_grid}\n", -1},
        {"list.html", "<a href=\"irealbook://First=A%20B=Country=G=n=[T44G%20%20%20|C%20%20%20|D7%20%20%20|G%20%20%20Z"
                      "===Second=C%20D=Bluegrass=D=n={T34D%20%20|A7%20%20|D%20%20}===List\">x</a>\n",
         0},
        {"score.musicxml", kScore, -1},
    };
    for (const format& f : formats) {
        SCOPED_TRACE(f.file);
        const std::string file = scratch.write(f.file, f.text);
        std::vector<std::string> listed;
        // Answers are used in the order the dialogs open, so the file dialog's is queued before
        // the tune dialog's.
        desk.answerFileDialog(file);
        if (f.tune >= 0) answerTune(f.tune, &listed);
        window->SendCommand(CM_FILEOPEN);
        // The last dialog run tells whether a tune was asked for: with a single tune it is still
        // the file dialog.
        EXPECT_EQ(desk.dialogsRun.back(), f.tune >= 0 ? SD_TUNES : SD_CHOOSETEXT);
        // The text after << is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(desk.boxes.empty()) << desk.boxes.front().text;
        EXPECT_STREQ(window->TextName, file.c_str());
        EXPECT_EQ(window->GetCaption(), std::string(f.file) + " \u2014 TRV_CONV");
        saveAs(scratch / "window.mid");
        desk.boxes.clear(); // the import's notes, if any, are the next test's
        const std::string written = convtest::readText(scratch / "window.mid");
        ASSERT_FALSE(written.empty());
        // The list counts from 0 and --tune from 1, so entry 1 of reels.abc is compared with
        // --tune 2. Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both
        // MIDI files.
        EXPECT_TRUE(written == commandLine(file, f.tune >= 0 ? std::vector<std::string>{"--tune", std::to_string(f.tune + 1)}
                                                               : std::vector<std::string>{}))
            << "the window's file differs from the command line's";
        if (f.tune >= 0) {
            // This has to be an ASSERT: the lines below index listed by 0 and by f.tune.
            ASSERT_EQ(listed.size(), 2u);
            EXPECT_EQ(listed[0].substr(0, 3), "1  ");
            EXPECT_EQ(window->StaticText->GetText(), file + "  (" + listed[static_cast<size_t>(f.tune)] + ")");
        }
    }
}

TEST_F(ChartImportTest, TheFileIsImportedAgainForEverySave) {
    const std::string file = scratch.write("tune.abc", "X:1\nT:One\nM:4/4\nL:1/4\nK:G\n\"G\"GABc|\"C\"cBAG|\n");
    chooseText(file);
    // Only the chords change, G to D and C to A, after the file was chosen. commandLine reads the
    // new text too, so the files agree only if the window reads the file anew when saving rather
    // than keeping the first import.
    scratch.write("tune.abc", "X:1\nT:One\nM:4/4\nL:1/4\nK:G\n\"D\"GABc|\"A\"cBAG|\n");
    saveAs(scratch / "window.mid");
    EXPECT_TRUE(convtest::readText(scratch / "window.mid") == commandLine(file, {}));
    // A tune that is gone is told, and nothing written.
    scratch.write("tune.abc", "no tunes here any more\n");
    saveAs(scratch / "gone.mid");
    const std::vector<std::string> errors = fileErrors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a test of the prefix;
    // the place and reason after the colon are left free.
    EXPECT_EQ(errors[0].rfind("CANNOT OPEN THE TEXT FILE\n\n" + file + ":", 0), 0u) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(scratch / "gone.mid"));
}

TEST_F(ChartImportTest, TheImportsWarningsAreListedWithTheirPlacesInTheFileImported) {
    // Lyrics with chords over them: bar lengths guessed, and a name that is
    // no chord on the song's third line.
    const std::string file = scratch.write("song.cho", "{title: Sung}\nSwing [D]low, sweet [G]chari[D]ot\n"
                                                       "Comin' for to [Dxq]carry me [A7]home\n");
    chooseText(file);
    std::string head, list;
    desk.answerFileDialog(scratch / "song.mid");
    // The second answer belongs to the warnings dialog, which opens after the save dialog. Its
    // texts are copied out here and compared once the command has returned.
    desk.dialogAnswers.push_back([&](TDialog& d) {
        head = d.item<TStatic>(ID_W_HEAD)->GetText();
        list = d.item<TEdit>(ID_W_LIST)->GetText();
    });
    window->SendCommand(CM_FILESAVE);
    EXPECT_EQ(desk.dialogsRun.back(), SD_WARNINGS);
    EXPECT_EQ(head, "The SMF file is saved. The chord text " + file + " has 2 warnings:");
    // Lines and columns count from 1 in the ChordPro file and point at the opening bracket: "Swing
    // " takes columns 1 to 6, so [D] is at 7, and "Comin' for to " takes 14, so [Dxq] is at 15.
    EXPECT_EQ(list, "line 2, column 7: chords over lyrics are played a bar each: the bar lengths are guessed\n"
                    "line 3, column 15: 'Dxq' is no chord; played as the chord before");
}

TEST_F(ChartImportTest, AFileThatCannotBeImportedOrACancelledTuneKeepsTheTextChosenBefore) {
    // A chart that opens without trouble comes first, so that there is a chosen text for the
    // refusals to leave in place.
    const std::string chart = scratch.write("tune.rag", "|G |C |D7 |G |\n");
    chooseText(chart);
    const struct {
        const char* file;
        const char* text;
        const char* says;
    } refused[] = {
        {"words.cho", "{title: Words only}\nNo chords here\n", ":1:1: cannot import the ChordPro file"},
        {"bad.txt", "irealb://Title=Composer\n", ":1:"},
        {"broken.musicxml", "<?xml version=\"1.0\"?>\n<score-partwise><part id=\"P1\"><measure>", "cannot import the MusicXML file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        const std::string file = scratch.write(r.file, r.text);
        chooseText(file);
        const std::vector<std::string> errors = fileErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("CANNOT IMPORT THE FILE\n\n" + file, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(r.says), std::string::npos) << errors[0];
        // Checked after each refusal, so a failure names the file that displaced the chart.
        EXPECT_STREQ(window->TextName, chart.c_str());
    }
    // The cancel is queued first and the file dialog's answer is then pushed in front of it, so
    // the file is chosen and the tune dialog after it is cancelled.
    desk.cancelDialog(); // the tune dialog
    desk.dialogAnswers.push_front([&](TDialog& d) {
        d.item<TEdit>(ID_FNAME)->SetText(scratch.write("reels.abc", kTwoTunes));
        d.item<TButton>(IDOK)->userClick();
    });
    window->SendCommand(CM_FILEOPEN);
    EXPECT_EQ(desk.dialogsRun.back(), SD_TUNES);
    EXPECT_STREQ(window->TextName, chart.c_str());
    EXPECT_EQ(window->GetCaption(), "tune.rag \u2014 TRV_CONV");
}

} // namespace
