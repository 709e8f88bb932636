// main_window.h -- the main window, the application object and the entry
// point of the desktop program.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "conversion/practice.h"
#include "conversion/settings_record.h"
#include "framework/controls.h"
#include "framework/window.h"
#include "ui/window_state.h"

struct bandMember;
class warningList;
class importedChart;
struct conversionExtras;

// The application's name: the main window's caption, after the chart's
// name once one is chosen ("tune.rag \u2014 TRV_CONV").
constexpr const char* kAppName = "TRV_CONV";

// What Choose Text lists: the chord texts the conversion reads, and the
// formats of charts to be imported.
constexpr const char* kChordTexts = "*.rag;*.cho;*.chopro;*.crd;*.pro;*.abc;*.musicxml;*.xml;*.mxl;*.txt;*.html";

// Child ids of the main window's controls; _L marks a control's label.
// Per-instrument ids end in the column's place plus 2 (its MIDI channel,
// for the first four): 2 banjo, 3 guitar, 4 mandolin, 5 fiddle; the ids
// leave room for a fifth column.
enum : int {
    ID_TEXT_L = 101, ID_TEXT = 102, ID_SMF_L = 103, ID_SMF = 104,
    ID_TEMPO_L = 105, ID_TEMPO = 106, ID_MODULE_L = 107, ID_MODULE = 108, ID_TEMPO_EDIT = 109,

    ID_STYLE2 = 121, ID_PC2, ID_VOL2, ID_PAN2, ID_EXP2, ID_REV2, ID_CHR2,
    ID_STYLE3 = 131, ID_PC3, ID_VOL3, ID_PAN3, ID_EXP3, ID_REV3, ID_CHR3,
    ID_STYLE4 = 141, ID_PC4, ID_VOL4, ID_PAN4, ID_EXP4, ID_REV4, ID_CHR4,
    ID_STYLE5 = 151, ID_PC5, ID_VOL5, ID_PAN5, ID_EXP5, ID_REV5, ID_CHR5,

    ID_CH2 = 172, ID_CH3, ID_CH4, ID_CH5,
    ID_Sty = 180, ID_Pc, ID_Vol, ID_Pan, ID_Exp, ID_Rev, ID_Chr,
    ID_PLAYING = 190, ID_LOOP = 191, ID_CHART = 192, ID_PLAY_BUTTON = 193, ID_STOP_BUTTON = 194,
    ID_PERCENT_L = 195, ID_PERCENT = 196, ID_COUNTIN_L = 197, ID_COUNTIN = 198, ID_CLICK = 199,
    ID_LEADSHEET = 200,
};

// The window in which the user sets every value of one conversion. testScr
// always holds what the controls show; SMF Save hands it to the conversion.
// Choose Text shows the chart's head settings, as the conversion reads them;
// a control the user changes afterwards wins over the chart's line for its
// setting (Practice.wins).
class TMyWindow : public TWindow {
public:
    // chordText, if given, is chosen as Choose Text would choose it once
    // the window is set up.
    TMyWindow(TWindow* parent, const char* title, const char* chordText = nullptr);
    ~TMyWindow() override;

    // The name buffers hold as much as the record they feed.
    // Paths as long as the system takes (PATH_MAX, terminator included).
    static constexpr std::size_t kPathBytes = 4096;
    char      TextName[kPathBytes]; // the chord text chosen last that opened; "*.*" at first
    char      SMFName[kPathBytes];  // last SMF Save result; "*.MID" at first
    trvScript testScr;                               // the settings handed to the conversion
    practiceSettings Practice;                       // Options > Practice...; all off at first

    TStatic *StaticText, *StaticTextL, *StaticSmf, *StaticSmfL, *StaticTempoL, *StaticModuleL;
    // The controls of one band member's column, made from the band table.
    struct TColumn {
        const bandMember* member;
        TStatic*          header = nullptr;
        TListBox *        style = nullptr, *pc = nullptr;
        TScrollBar*       mixer[5] = {}; // volume, pan, expression, reverb, chorus
    };
    std::vector<TColumn> Columns; // in the band table's order

    // The first four columns' controls under their own names.
    TStatic *StaticCh2, *StaticCh3, *StaticCh4, *StaticCh5;
    TStatic *StaticSty, *StaticPc, *StaticVol, *StaticPan, *StaticExp, *StaticRev, *StaticChr;
    TScrollBar* CtrlTempo;
    TEdit*      EditTempo; // the tempo typed; a number from 20 to 240 takes effect
    TListBox*   ListModule;
    TListBox *  ListStyle2, *ListPc2;
    TScrollBar *CtrlVol2, *CtrlPan2, *CtrlExp2, *CtrlRev2, *CtrlChr2;
    TListBox *  ListStyle3, *ListPc3;
    TScrollBar *CtrlVol3, *CtrlPan3, *CtrlExp3, *CtrlRev3, *CtrlChr3;
    TListBox *  ListStyle4, *ListPc4;
    TScrollBar *CtrlVol4, *CtrlPan4, *CtrlExp4, *CtrlRev4, *CtrlChr4;
    TListBox *  ListStyle5, *ListPc5;
    TScrollBar *CtrlVol5, *CtrlPan5, *CtrlExp5, *CtrlRev5, *CtrlChr5;

    // Fills the lists, sets ranges, positions and first selections.
    void SetupWindow() override;
    // Asks "Do you want to exit?"; true on Yes.
    bool CanClose() override;
    bool Dispatch(TMessage& msg) override;

    // Takes name as the chord text, and shows it, if it can be opened; else
    // reports it and keeps the text chosen before. A file of another format
    // is imported: of several tunes the user chooses one (tune, from 0, when
    // given, chooses it without asking).
    virtual void OpenFile(const char* name, int tune = -1);
    // Runs the conversion into the chosen MIDI file.
    virtual void SaveFile();
    // The SMF Save dialog, then SaveFile.
    virtual void SaveFileAs();
    // A save still running after this long shows how far it is, with a
    // Cancel that stops it and leaves the file as it was.
    std::chrono::milliseconds progressAfter{300};

    void CMFileOpen(TMessage& msg);
    void CMFileSave(TMessage& msg);
    void CMFileSaveAs(TMessage& msg);
    void CMHelp(TMessage& msg);
    void CMAbout(TMessage& msg);
    void CMPlay(TMessage& msg);
    void CMStop(TMessage& msg);
    void CMPractice(TMessage& msg);
    void CMRecent(TMessage& msg);
    void CMSaveMusicXml(TMessage& msg);
    void CMSaveTab(TMessage& msg);
    void CMSavePdf(TMessage& msg);
    // The notation of what SMF Save would write with the current settings:
    // the MusicXML score, the text tablature of every part that plays, or
    // the first part that plays engraved as a PDF. The dialog proposes the
    // chart's name beside it, then the name saved last.
    virtual void SaveNotation(int kind);
    // A file dropped onto the window is chosen as Choose Text chooses it.
    void filesDropped(const std::vector<std::string>& paths) override;

    // Plays what SMF Save would write with the current settings, through
    // the sound card ($TRV_AUDIO_DRIVER names FluidSynth's driver), while
    // the window goes on; the bar playing is shown below the grid. A
    // setting changed while playing is heard from the next bar on.
    virtual void Play();
    virtual void Stop();
    bool Playing();
    // While playing: the display follows the music, and the end stops it.
    void Timer() override;
    TStatic* StaticPlaying;
    // Play plays the count-in and the lead-in once, then the tune again and
    // again, each pass on the beat after the last, until Stop.
    TCheckBox* CheckLoop;
    // Beside the line of the bar playing: Play and Stop as F5 and Escape.
    TButton *ButtonPlay, *ButtonStop;
    void     HandlePlayButtonMsg(TMessage& msg);
    void     HandleStopButtonMsg(TMessage& msg);
    // At hand for practice, as in the Practice dialog: every tempo at a
    // percent (25 to 400), the count-in's bars (0 to 4), a click on every beat.
    TStatic *StaticPercentL, *StaticCountInL;
    TEdit *  EditPercent, *EditCountIn;
    TCheckBox* CheckClick;
    void       HandlePercentMsg(TMessage& msg);
    void       HandleCountInMsg(TMessage& msg);
    void       HandleClickMsg(TMessage& msg);
    // The chart is read as a lead sheet: shows what the chart's head (or the
    // settings file) says once a chart is chosen; ticked or cleared by the
    // user, it wins over the chart's Notation line.
    TCheckBox* CheckLeadSheet;
    void       HandleLeadSheetMsg(TMessage& msg);
    // The transport's controls show the practice settings.
    void showPractice();
    // The chosen chart's bars in its lines; while playing, the bar playing is
    // marked. Choosing a bar plays from it; with Loop ticked, the bars
    // selected are the section played again and again.
    TChartView* ChartView;
    void HandleChartMsg(TMessage& msg);
    void HandleLoopMsg(TMessage& msg);

    void HandleCtrlTempoMsg(TMessage& msg);
    void HandleEditTempoMsg(TMessage& msg);
    void HandleCtrlModuleMsg(TMessage& msg);
    // A message from a control of a band member's column: its style, its
    // tone or one of its mixer values goes into the record. False if msg
    // comes from no column.
    bool HandleColumnMsg(TMessage& msg);

private:
    // Every control shows what testScr holds.
    void showSettings();
    void showTempo(); // the label's number
    void fillTones();
    // testScr becomes own_ with the chart's head settings over it, unless
    // every setting of the window wins; what the user changed for the chart
    // before no longer wins over this one's lines.
    void takeChartHead();
    bool reopening_ = false; // the last run's chart is chosen again as the window starts
    trvScript own_{}; // the settings the user chose, before any chart's lines
    // saved: what was saved ("SMF file").
    void showWarnings(const warningList& warnings, const std::string& saved = "SMF file");
    // The line and the chart view show where the music is.
    void showPosition();
    // The chart view shows the bars of the chart chosen, as one pass plays
    // them; the bars selected stay so if keepSelection and the chart has them.
    void showChart(bool keepSelection = false);
    // The section the player loops: the bars selected, with Loop ticked.
    void playSection();
    // A setting changed while playing: the music goes on from the next bar
    // with it, converted anew, once the user has stopped changing it.
    void settingsChanged();
    void playOnChanged();
    bool replayPending_ = false;
    std::chrono::steady_clock::time_point changedAt_;

    std::string startText_;  // the chord text the program was started with
    std::string audioDriver_; // the settings file's; $TRV_AUDIO_DRIVER wins
    windowState state_;       // what the next run starts with
    void        keepState();  // state_ takes the user's settings and is written
    std::string proposedSmf_; // what SMF Save proposes next: the chart's name as .mid, beside it
    std::string notationName_[3]; // what each notation's Save proposes next, by notation::notationKind
    bool        unroll_ = false;  // the notation saves write every time through, as their box was left
    // The tune imported from TextName, when it is of another format.
    std::unique_ptr<importedChart> imported_;
    // The chord text for a conversion of the chart chosen: extras read the
    // imported tune, imported again now. False, with the box shown, when it
    // cannot be (heading: what could not be done).
    bool chartInto(conversionExtras& extras, const char* heading);
    // The conversion of testScr with extras, beside the window; convCancelled
    // when the user stopped it.
    int convertWatched(conversionExtras& extras);
    // The synthesizer, its SoundFont loaded in the background when the
    // window is set up, and the file playing.
    struct soundState;
    std::unique_ptr<soundState> sound_;

    // The selected entry of list, read as every list handler reads it: only
    // on a selection change, and only if it fits the 20-character buffer.
    static bool selectedName(TListBox* list, const TMessage& msg, char (&name)[21]);
};

class TTestApp : public TApplication {
public:
    // chordText, if given, is the chord text the main window starts with.
    TTestApp(const char* name, int cmdShow, const char* chordText = nullptr);
    ~TTestApp() override;
    // Makes the TMyWindow with the application's name as its caption.
    void InitMainWindow() override;

private:
    std::string chordText_;
};

// The program: builds the application, runs it, returns its status.
// chordText, if given, is the chord text it starts with chosen.
int WINMAIN(const char* chordText = nullptr);
