// practice_dialog_test.cpp -- Options > Practice... on the screenless
// desktop: what the dialog shows and keeps, what it refuses, and that SMF
// Save writes the file the same practice settings give the conversion.

#include <cstdio>

#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "conversion/trv_conv.h"
#include "support/smf_reader.h"
#include "ui/practice_dialog.h"
#include "ui_fixture.h"

namespace {

// Scripts the Practice dialog and the matching controls in the main window, then checks the
// settings in window->Practice and the MIDI bytes that SMF Save produces from them. The expected
// bytes come from two sources: a direct call of the conversion with a record and practice
// settings, or the command-line code run in process with equivalent options. An action on a dialog
// is queued before its command is sent and runs while that dialog is open. Message boxes stay in
// desk.boxes until cleared, so a test that counts them has to empty the list between cases.
class PracticeDialogTest : public MainWindowTest {
protected:
    // Opens the dialog and acts on it with answer.
    void practice(ScriptedDesktop::DialogAnswer answer) {
        desk.dialogAnswers.push_back(std::move(answer));
        window->SendCommand(CM_PRACTICE);
    }
    static void type(TDialog& d, int id, const char* text) { d.item<TEdit>(id)->SetText(text); }
    // Flips the box rather than setting it, so the result depends on the state the dialog opened
    // with.
    static void tick(TDialog& d, int id) { d.item<TCheckBox>(id)->userToggle(); }
    static void ok(TDialog& d) { d.item<TButton>(IDOK)->userClick(); }

    // The file the conversion writes of text with scr (the window's first
    // record) and p.
    std::vector<uint8_t> reference(const std::string& text, const practiceSettings& p,
                                   trvScript scr = initialScript()) {
        // Each call overwrites the same file. That does no harm, since the bytes are read back and
        // returned before another call can replace them.
        const std::string out = scratch / "reference.mid";
        scr.textName = text;
        scr.smfName = out;
        conversionExtras e;
        e.practice = p;
        EXPECT_EQ(convertByScript(&scr, e), convOk);
        return smftest::readFile(out);
    }
};

TEST_F(PracticeDialogTest, OkKeepsWhatTheControlsSayAndSmfSaveWritesIt) {
    // The repeated section gives the times and tempo step settings something to act on.
    const std::string text =
        scratch.write("tune.rag", "$*TRV:Tempo=80\n$*TRV:Repeat\n|G   |C   |D7  |G   |\n$*TRV:RepeatEnd\n");
    chooseText(text);
    practice([](TDialog& d) {
        type(d, ID_P_TRANSPOSE, "2");
        // The capo and mute controls have consecutive ids, so the offset added is the index in the
        // settings: ID_P_CAPO + 0 is capo[0], and ID_P_MUTE + 3 is mute[3].
        type(d, ID_P_CAPO + 0, "2");
        type(d, ID_P_COUNTIN, "1");
        type(d, ID_P_TIMES, "3");
        // The leading plus sign is accepted: tempoStep is expected to be 10.
        type(d, ID_P_STEP, "+10");
        type(d, ID_P_SWING, "60");
        tick(d, ID_P_MUTE + 3);
        d.item<TListBox>(ID_P_BASS)->userSelect("Walking");
        tick(d, ID_P_WINS);
        tick(d, ID_P_VOICING);
        tick(d, ID_P_NOTATION);
        EXPECT_EQ(d.item<TEdit>(ID_P_CAPO + 3), nullptr); // the fiddle has no frets
        ok(d);
    });
    // A reference, not a copy: the checks and the reference conversion below read the window's
    // live settings.
    const practiceSettings& p = window->Practice;
    EXPECT_EQ(p.voicing, kVoicingPlayer);
    EXPECT_EQ(p.notation, kNotationLeadSheet);
    EXPECT_EQ(p.transpose, 2);
    EXPECT_EQ(p.capo[0], 2);
    EXPECT_EQ(p.countIn, 1);
    EXPECT_EQ(p.times, 3);
    EXPECT_EQ(p.tempoStep, 10);
    EXPECT_EQ(p.swing, 60);
    EXPECT_TRUE(p.mute[3]);
    EXPECT_EQ(p.bass, 1);
    EXPECT_TRUE(p.wins.tempo);

    saveAs(scratch / "out.mid");
    EXPECT_TRUE(fileErrors().empty());
    const std::vector<uint8_t> saved = smftest::readFile(scratch / "out.mid");
    // The window showed the chart's tempo, which its settings winning keep.
    trvScript shown = initialScript();
    shown.tempo = 80;
    EXPECT_EQ(saved, reference(text, p, shown));
    // Shows that the settings change the file at all, so the equality above cannot pass by their
    // being ignored on both sides.
    EXPECT_NE(saved, reference(text, practiceSettings{}));

    // Opened again, the dialog shows what it kept; Cancel changes nothing.
    practice([](TDialog& d) {
        EXPECT_EQ(d.item<TEdit>(ID_P_TRANSPOSE)->GetText(), "2");
        EXPECT_EQ(d.item<TEdit>(ID_P_TIMES)->GetText(), "3");
        EXPECT_TRUE(d.item<TCheckBox>(ID_P_MUTE + 3)->GetCheck());
        EXPECT_TRUE(d.item<TCheckBox>(ID_P_WINS)->GetCheck());
        EXPECT_TRUE(d.item<TCheckBox>(ID_P_VOICING)->GetCheck());
        EXPECT_TRUE(d.item<TCheckBox>(ID_P_NOTATION)->GetCheck());
        // List row and stored value are one apart: Walking is row 2, while Practice.bass holds 1.
        EXPECT_EQ(d.item<TListBox>(ID_P_BASS)->GetSelIndex(), 2);
        // A valid value, so Cancel alone is what keeps it out: times must still be 3 afterwards.
        type(d, ID_P_TIMES, "5");
        d.item<TButton>(IDCANCEL)->userClick();
    });
    EXPECT_EQ(window->Practice.times, 3);
}

TEST_F(PracticeDialogTest, AllOffTheWindowWritesTheRecordsFile) {
    const std::string text = scratch.write("tune.rag", "$*TRV:Tempo=80\n|G   |C   |D7  |G   |\n");
    chooseText(text);
    // Checks the neutral values and then presses OK, so the settings have passed through the
    // dialog once and must still have no effect on the file.
    practice([](TDialog& d) {
        EXPECT_EQ(d.item<TEdit>(ID_P_TRANSPOSE)->GetText(), "0");
        EXPECT_EQ(d.item<TEdit>(ID_P_TIMES)->GetText(), "1");
        EXPECT_EQ(d.item<TEdit>(ID_P_SWING)->GetText(), "50");
        EXPECT_EQ(d.item<TListBox>(ID_P_BASS)->GetSelIndex(), 0);
        EXPECT_FALSE(d.item<TCheckBox>(ID_P_WINS)->GetCheck());
        ok(d);
    });
    saveAs(scratch / "out.mid");
    // Unlike the test above, the record keeps its starting tempo: with the wins box clear, the
    // chart's own Tempo=80 has to settle it on both sides.
    trvScript scr = initialScript();
    const std::string out = scratch / "plain.mid";
    scr.textName = text;
    scr.smfName = out;
    // Called without extras, so no practice settings reach this conversion.
    ASSERT_EQ(convertByScript(&scr), convOk);
    EXPECT_EQ(smftest::readFile(scratch / "out.mid"), smftest::readFile(out));
}

// The numeric cases lie one step outside their ranges: 12 against a top of 11, 0 against a bottom
// of 1, 8 against a top of 7. The other two are a word and an empty field, which must be refused
// rather than read as 0.
TEST_F(PracticeDialogTest, AValueOutOfRangeIsRefusedAndTheDialogStaysOpen) {
    struct tcase {
        int id;
        const char* text;
        const char* says;
    } cases[] = {
        {ID_P_TRANSPOSE, "12", "Transpose must be a whole number from -11 to 11"},
        {ID_P_TIMES, "0", "Times must be a whole number from 1 to 99"},
        {ID_P_SWING, "fast", "Swing must be a whole number from 50 to 75"},
        {ID_P_CAPO + 1, "8", "The guitar's capo must be a whole number from 0 to 7"},
        {ID_P_COUNTIN, "", "Count-in must be a whole number from 0 to 4"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as true so that the check below also fails if the callback never runs.
        bool ended = true;
        practice([&](TDialog& d) {
            type(d, c.id, c.text);
            ok(d);
            // Asked inside the callback, while the dialog still exists and straight after the
            // refused OK.
            ended = d.ended();
        });
        EXPECT_FALSE(ended);
        ASSERT_EQ(desk.boxes.size(), 1u);
        EXPECT_EQ(desk.boxes[0].text, c.says);
        // Emptied for the next case, which again expects exactly one box.
        desk.boxes.clear();
        // A refused OK must store nothing. Transpose and times are both typed out of range in the
        // cases, and both must keep their defaults of 0 and 1.
        EXPECT_EQ(window->Practice.transpose, 0);
        EXPECT_EQ(window->Practice.times, 1);
    }
}

// The practice controls at hand under the band: a tempo percent, the
// count-in and a click give the file the command line writes with the same
// options; what the Practice dialog sets, they show.
TEST_F(PracticeDialogTest, TheControlsAtHandAreTheCommandLinesTempoPercentCountInAndClick) {
    // Two different tempos, so a percentage has to act on each: half of 110 is 55 and half of 90
    // is 45, which no single fixed tempo would give.
    const std::string text = scratch.write("tune.rag", "$*TRV:Tempo=110\n|G |C |\n$*TRV:Tempo=90\n|D7 |G |\n");
    chooseText(text);
    // Empties the field first, so the typed characters do not join what it already held. userType
    // stands for the user's typing, which the window has to follow without an OK.
    const auto typeInto = [](TEdit* e, const char* typed) {
        e->SetText("");
        e->userType(typed);
    };
    // A percentage still being typed passes through small numbers. 2 must leave tempoPercent at 0,
    // its value before any was entered.
    typeInto(window->EditPercent, "2");
    EXPECT_EQ(window->Practice.tempoPercent, 0) << "2 on the way to 200 changes nothing";
    typeInto(window->EditPercent, "50");
    typeInto(window->EditCountIn, "2");
    window->CheckClick->userToggle();
    EXPECT_EQ(window->Practice.tempoPercent, 50);
    EXPECT_EQ(window->Practice.countIn, 2);
    EXPECT_EQ(window->Practice.clickBeats, kEveryBeat);
    saveAs(scratch / "window.mid");
    EXPECT_TRUE(fileErrors().empty());

    cli::request       req;
    std::ostringstream said, errors;
    // One option for each control used above: 50% for the percent field, 2 for the count-in, and a
    // bare --click for the ticked box, which stored kEveryBeat.
    ASSERT_EQ(cli::parseCommandLine({text, "-q", "--tempo", "50%", "--count-in", "2", "--click", "-o", scratch / "cli.mid"},
                                    req, said, errors),
              cli::kProceed)
        << errors.str();
    ASSERT_EQ(cli::runRequest(req, said, errors, false), 0) << errors.str();
    EXPECT_EQ(smftest::readFile(scratch / "window.mid"), smftest::readFile(scratch / "cli.mid"));

    // The opposite direction: the dialog's OK must update the count-in field in the window, and
    // must not disturb the percent and the click, which it was not asked to change.
    practice([](TDialog& d) {
        type(d, ID_P_COUNTIN, "3");
        ok(d);
    });
    EXPECT_EQ(window->EditCountIn->GetText(), "3");
    EXPECT_EQ(window->EditPercent->GetText(), "50");
    EXPECT_TRUE(window->CheckClick->GetCheck());
}

// The lead-sheet box shows how the chart chosen is read, and ticked or
// cleared gives the file of --lead-sheet or --lead-sheet=false.
TEST_F(PracticeDialogTest, TheLeadSheetBoxShowsTheChartsNotationAndWinsOverIt) {
    // Each case gives the state read from the chart and the option for its opposite, because the
    // box is toggled before saving: shown ticked, it becomes --lead-sheet=false; shown clear, it
    // becomes --lead-sheet.
    const struct {
        const char* chart;
        bool        shown;
        const char* option; // what the box, toggled, is on the command line
    } cases[] = {
        {"$*TRV:Notation=LeadSheet\n|G/F# |Em |C/B |D ||\n", true, "--lead-sheet=false"},
        {"|G/F# |Em |C/B |D ||\n", false, "--lead-sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        // Both passes write the same file name, so the second choice must read the new contents
        // instead of keeping the first chart's notation or the toggled box.
        const std::string text = scratch.write("tune.rag", c.chart);
        chooseText(text);
        EXPECT_EQ(window->CheckLeadSheet->GetCheck(), c.shown);
        window->CheckLeadSheet->userToggle();
        saveAs(scratch / "window.mid");
        // Called for its effects: it empties desk.boxes and checks the caption and style of
        // whatever was shown. The texts are not compared.
        fileErrors();
        cli::request       req;
        std::ostringstream said, errors;
        ASSERT_EQ(cli::parseCommandLine({text, "-q", c.option, "-o", scratch / "cli.mid"}, req, said, errors),
                  cli::kProceed)
            << errors.str();
        ASSERT_EQ(cli::runRequest(req, said, errors, false), 0) << errors.str();
        EXPECT_EQ(smftest::readFile(scratch / "window.mid"), smftest::readFile(scratch / "cli.mid"));
    }
    // The file still holds the second chart, which names no notation, and the loop left the box
    // ticked. Choosing it again must clear the box, so the user's tick does not outlive a new
    // choice.
    chooseText(scratch / "tune.rag");
    EXPECT_FALSE(window->CheckLeadSheet->GetCheck()) << "a chart chosen again is read as its head says";
}

} // namespace
