// main_window.cpp -- the main window: controls, handlers and commands; the
// application object and the program's entry.
#include "ui/practice_dialog.h"
#include "ui/main_window.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <atomic>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "sound/play.h"
#include "sound/walk_events.h"
#include "sound/render.h"
#include "cli/options.h"
#include "cli/run.h"
#include "cli/settings_file.h"
#include "conversion/band.h"
#include "conversion/file_replace.h"
#include "conversion/lead_sheet.h"
#include "conversion/text_snapshot.h"
#include "conversion/tones.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"
#include "framework/dialog.h"
#include "notation/save.h"
#include "ui/chart_bars.h"
#include "ui/chart_source.h"
#include "ui/help_window.h"
#include "ui/resources.h"

namespace {

// The grid's base point: instrument column k starts at PlaceX + 120 k.
constexpr int PlaceX = 90;
constexpr int PlaceY = 20;
constexpr int kColumnStep = 120;
constexpr int kRowY[7] = {PlaceY + 80, PlaceY + 102, PlaceY + 124, PlaceY + 146,
                          PlaceY + 168, PlaceY + 190, PlaceY + 212};

// Column k's controls are numbered from its place: style list 10 k + 121,
// tone list + 1, the five mixer bars + 2 to + 6, header k + 172.
constexpr int columnFirstId(size_t k) { return ID_STYLE2 + 10 * static_cast<int>(k); }
constexpr int kColumnIds = 7;
static_assert(columnFirstId(kStringBand - 1) + kColumnIds <= ID_CH2 &&
                  ID_CH2 + kStringBand <= ID_Sty,
              "every column's controls have ids of their own");

// The record's mixer arrays, in the order of a column's scroll bars.
constexpr uint8_t (trvScript::*kMixerFields[5])[16] = {&trvScript::Vol, &trvScript::Pan, &trvScript::Exp,
                                                       &trvScript::Rev, &trvScript::Chr};

constexpr int kMixerMax = kDataRange.most;
constexpr int kTempoMin = kTempoRange.least, kTempoMax = kTempoRange.most;

constexpr unsigned kFileError = MB_OK | MB_ICONEXCLAMATION;

// The warnings dialog's list: every warning on a line of its own, with its
// place in the chart; an imported tune's own first, in the file's order, and
// every place one of the file imported.
std::string warningsText(const warningList& warnings, const importedChart* imported) {
    std::string text;
    const auto line = [&text](chartPlace at, const std::string& what) {
        text += (text.empty() ? "" : "\n") + std::string("line ") + std::to_string(at.line) + ", column " +
                std::to_string(at.column) + ": " + what;
    };
    if (imported) {
        std::vector<trvimport::warning> own = imported->warnings();
        std::stable_sort(own.begin(), own.end(), [](const trvimport::warning& a, const trvimport::warning& b) {
            return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
        });
        for (const trvimport::warning& w : own) line({w.at.line, w.at.column}, w.text);
    }
    for (const warningList::entry& w : warnings.kept) line(imported ? imported->placeInSource(w.at) : w.at, w.text);
    return text;
}

// The chart's file name after the folders.
std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a Save proposes for a chart: its name with extension for its
// own, in its folder.
std::string besideChart(const std::string& chart, const char* extension) {
    const size_t slash = chart.rfind('/');
    const size_t dot = chart.rfind('.');
    const bool   hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? chart.substr(0, dot) : chart) + extension;
}

// Each notation's Save, by notation::notationKind: its dialog, its
// extension, what the boxes call the file.
struct notationFormat {
    notation::notationKind kind;
    int                    dialog;
    const char*            extension;
    const char*            what;
};
constexpr notationFormat kNotations[] = {
    // kind                            dialog      extension    what
    {notation::notationKind::musicxml, SD_XMLSAVE, ".musicxml", "MusicXML file"},
    {notation::notationKind::tab,      SD_TABSAVE, ".tab",      "tablature file"},
    {notation::notationKind::pdf,      SD_PDFSAVE, ".pdf",      "PDF file"},
};
static_assert(static_cast<int>(kNotations[2].kind) == 2, "the table is in the kinds' order");

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether every value of the record wins: the Practice dialog's choice.
bool everyValueWins(const recordWins& w) {
    const recordWins all = recordWins::all();
    return w.module == all.module && w.tempo == all.tempo && w.style == all.style && w.channel == all.channel;
}

// The entry of list that is exactly name, selected; none if there is none.
void selectExactly(TListBox* list, const char* name) {
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetString(i) == name) {
            list->SetSelIndex(i);
            return;
        }
    list->SetSelIndex(-1);
}

// A failed conversion's box: what the window could not do, then the file it
// is about and why, as the command line tells it (a write-protected file's
// detail would only say so again).
std::string failureText(const char* heading, const char* file, int result, const std::string& detail) {
    std::string text = std::string(heading) + "\n\n" + file + ": " + convResultText(result);
    if (result != convOutputProtected && !detail.empty()) text += ": " + detail;
    return text;
}

// The chord text's name before one is chosen: the dialog's pattern.
constexpr const char* kNoTextChosen = "*.*";

// Opens path for reading to test it, as the conversion opens a chord text:
// only a regular file, without waiting. nullptr, with the box to show
// (heading, then the file and why), when it cannot.
FILE* openForTest(const char* path, const char* heading, std::string& box) {
    std::string why;
    const int fd = openRegularFile(path, why);
    FILE* f = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (fd >= 0 && !f) {
        why = std::strerror(errno);
        close(fd);
    }
    if (!f)
        box = std::string(heading) + "\n\n" +
              (std::strcmp(path, kNoTextChosen) == 0 ? "no chord text is chosen yet: Choose Text in the File menu chooses one"
                                                     : path + std::string(": ") + convResultText(convNoText) + ": " + why);
    return f;
}

template <std::size_t N>
void copyName(char (&to)[N], const char* from) {
    std::snprintf(to, N, "%s", from);
}

uint8_t mixerByte(const TScrollBar* bar) { return static_cast<uint8_t>(bar->GetPosition()); }

// A column's header: the part's style key centred in eight, in angle
// brackets ("< BANJO  >").
std::string columnHeader(const char* key) {
    std::string k = key;
    const size_t pad = k.size() < 8 ? 8 - k.size() : 0;
    return "<" + std::string(pad / 2, ' ') + k + std::string(pad - pad / 2, ' ') + ">";
}

// clang-format off
constexpr TResponse<TMyWindow> kResponses[] = {
    // message         id             handler
    {MsgKind::Command, CM_FILEOPEN,   &TMyWindow::CMFileOpen},
    {MsgKind::Command, CM_FILESAVE,   &TMyWindow::CMFileSave},
    {MsgKind::Command, CM_FILESAVEAS, &TMyWindow::CMFileSaveAs},
    {MsgKind::Command, CM_HELP,       &TMyWindow::CMHelp},
    {MsgKind::Command, CM_ABOUT,      &TMyWindow::CMAbout},
    {MsgKind::Command, CM_PLAY,       &TMyWindow::CMPlay},
    {MsgKind::Command, CM_STOP,       &TMyWindow::CMStop},
    {MsgKind::Command, CM_PRACTICE,   &TMyWindow::CMPractice},
    {MsgKind::Command, CM_RECENT,     &TMyWindow::CMRecent},
    {MsgKind::Command, CM_SAVEXML,    &TMyWindow::CMSaveMusicXml},
    {MsgKind::Command, CM_SAVETAB,    &TMyWindow::CMSaveTab},
    {MsgKind::Command, CM_SAVEPDF,    &TMyWindow::CMSavePdf},
    {MsgKind::Child,   ID_TEMPO,      &TMyWindow::HandleCtrlTempoMsg},
    {MsgKind::Child,   ID_MODULE,     &TMyWindow::HandleCtrlModuleMsg},
    {MsgKind::Child,   ID_TEMPO_EDIT, &TMyWindow::HandleEditTempoMsg},
    {MsgKind::Child,   ID_CHART,      &TMyWindow::HandleChartMsg},
    {MsgKind::Child,   ID_LOOP,       &TMyWindow::HandleLoopMsg},
    {MsgKind::Child,   ID_PLAY_BUTTON, &TMyWindow::HandlePlayButtonMsg},
    {MsgKind::Child,   ID_PERCENT,    &TMyWindow::HandlePercentMsg},
    {MsgKind::Child,   ID_COUNTIN,    &TMyWindow::HandleCountInMsg},
    {MsgKind::Child,   ID_CLICK,      &TMyWindow::HandleClickMsg},
    {MsgKind::Child,   ID_LEADSHEET,  &TMyWindow::HandleLeadSheetMsg},
    {MsgKind::Child,   ID_STOP_BUTTON, &TMyWindow::HandleStopButtonMsg},
};
// clang-format on

constexpr double kPlayingTick = 0.1; // seconds between two updates of the bar shown
// A setting changed while playing is heard once no other change has come
// for this long: a number typed digit by digit plays once.
constexpr std::chrono::milliseconds kSettling{400};

// The chart view: below the grid and the line of the bar playing, as wide
// as the grid, with a row for each line of the chart.
constexpr int kTransportY = kRowY[6] + 54; // the row of the practice controls at hand
constexpr int kChartY = kTransportY + 26;
constexpr int kChartH = 120;
constexpr int kBarsPerRow = 8;

// The settings file's defaults, as the command line reads them when it is
// given no option: the record, the practice settings, the SoundFont and the
// audio driver, and the warnings about its lines.
struct fileDefaults {
    bool             read = false;
    trvScript        scr{};
    practiceSettings practice;
    std::string      soundfont, driver, warnings;
};

fileDefaults settingsDefaults() {
    fileDefaults d;
    cli::request req;
    std::ostringstream out, err;
    d.read = cli::parseCommandLine({"-"}, req, out, err) == cli::kProceed;
    std::istringstream said(err.str());
    for (std::string line; std::getline(said, line);)
        d.warnings += (d.warnings.empty() ? "" : "\n") + (line.rfind("trv_conv: ", 0) == 0 ? line.substr(10) : line);
    if (!d.read) return d;
    d.scr = req.scr;
    d.practice = req.practice;
    d.practice.wins = {};
    for (const cli::settingsLine& l : cli::readSettings(cli::settingsPath()).lines) {
        if (l.name == "soundfont") d.soundfont = l.value;
        if (l.name == "audio-driver") d.driver = l.value;
    }
    return d;
}

const char* envOr(const char* name, const char* otherwise) {
    const char* v = getenv(name);
    return v && *v ? v : otherwise;
}

} // namespace

struct TMyWindow::soundState {
    // An imported tune's chart, which the walks playing it read again while
    // it plays: the session's, so it outlives what plays it.
    struct chartKept {
        int fd = -1;
        void keep(int from) {
            reset();
            fd = from >= 0 ? dup(from) : -1;
        }
        void reset() {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        ~chartKept() { reset(); }
    } playedChart;
    sound::playSession           session;
    std::thread                  loader;
    std::string                  loadError;
    // The session is in use by the loader until it is joined.
    void ready() {
        if (loader.joinable()) loader.join();
    }
    ~soundState() { ready(); }
};

TMyWindow::TMyWindow(TWindow* parent, const char* title, const char* chordText)
    : TWindow(parent, title), startText_(chordText ? chordText : ""), sound_(std::make_unique<soundState>()) {
    Attr.X = 20;
    Attr.Y = 20;
    Attr.W = PlaceX + kColumnStep * static_cast<int>(band().size()) + 30;
    Attr.H = kChartY + kChartH + 58; // the frame and menu bar take 50
    AssignMenu("COMMANDS");
    EnableKBHandler();
    copyName(TextName, kNoTextChosen);
    copyName(SMFName, "*.MID");

    // Creation order is also the order Tab visits the lists and scroll bars.
    StaticTextL = add<TStatic>(ID_TEXT_L, "Text File", PlaceX - 60, 0, 90, 20);
    StaticText = add<TStatic>(ID_TEXT, TextName, PlaceX + 60, 0, 450, 20, SS_NOPREFIX);
    StaticSmfL = add<TStatic>(ID_SMF_L, "SMF Name", PlaceX - 60, 25, 90, 20);
    StaticSmf = add<TStatic>(ID_SMF, SMFName, PlaceX + 60, 25, 450, 20, SS_NOPREFIX);
    StaticTempoL = add<TStatic>(ID_TEMPO_L, "TEMPO(120)", PlaceX - 60, 50, 80, 20);
    CtrlTempo = add<TScrollBar>(ID_TEMPO, PlaceX + 60, 50, 90, 0);
    EditTempo = add<TEdit>(ID_TEMPO_EDIT, "120", PlaceX + 155, 48, 36, 20, WS_BORDER | WS_TABSTOP, 3);
    StaticModuleL = add<TStatic>(ID_MODULE_L, "Module Type", PlaceX + 200, 50, 90, 20);
    ListModule = add<TListBox>(ID_MODULE, PlaceX + 300, 50, 110, 20);

    for (size_t k = 0; k < band().size(); ++k) {
        const bandMember& m = band()[k];
        Columns.push_back({&m});
        Columns.back().header = add<TStatic>(ID_CH2 + static_cast<int>(k), columnHeader(m.key).c_str(),
                                             PlaceX + kColumnStep * static_cast<int>(k), PlaceY + 60, 110, 20);
    }

    StaticSty = add<TStatic>(ID_Sty, "Style", 20, kRowY[0], 70, 20);
    StaticPc = add<TStatic>(ID_Pc, "Sound", 20, kRowY[1], 70, 20);
    StaticVol = add<TStatic>(ID_Vol, "Volume", 20, kRowY[2], 90, 20);
    StaticPan = add<TStatic>(ID_Pan, "Panpot", 20, kRowY[3], 90, 20);
    StaticExp = add<TStatic>(ID_Exp, "Express", 20, kRowY[4], 90, 20);
    StaticRev = add<TStatic>(ID_Rev, "Reverb", 20, kRowY[5], 90, 20);
    StaticChr = add<TStatic>(ID_Chr, "Chorus", 20, kRowY[6], 90, 20);
    StaticPlaying = add<TStatic>(ID_PLAYING, "", 20, kRowY[6] + 30, 320, 20, SS_NOPREFIX);

    for (size_t k = 0; k < Columns.size(); ++k) {
        TColumn&  c = Columns[k];
        const int x = PlaceX + kColumnStep * static_cast<int>(k);
        const int id = columnFirstId(k);
        c.style = add<TListBox>(id, x, kRowY[0], 110, 20);
        c.pc = add<TListBox>(id + 1, x, kRowY[1], 110, 20);
        for (int i = 0; i < 5; ++i) {
            c.mixer[i] = add<TScrollBar>(id + 2 + i, x, kRowY[2 + i], 110, 0);
            c.mixer[i]->showValue();
        }
    }
    // After the columns in Tab order, beside the line that shows the bar playing.
    ButtonPlay = add<TButton>(ID_PLAY_BUTTON, "Play", 345, kRowY[6] + 28, 50, 22);
    ButtonStop = add<TButton>(ID_STOP_BUTTON, "Stop", 400, kRowY[6] + 28, 50, 22);
    CheckLoop = add<TCheckBox>(ID_LOOP, "Loop(&L)", 470, kRowY[6] + 30, 90, 20);
    // Each label just before its field, whose focus its letter gives.
    StaticPercentL = add<TStatic>(ID_PERCENT_L, "Tempo %(&T)", 20, kTransportY + 2, 74, 20);
    EditPercent = add<TEdit>(ID_PERCENT, "100", 96, kTransportY, 40, 20, WS_BORDER | WS_TABSTOP, 3);
    StaticCountInL = add<TStatic>(ID_COUNTIN_L, "Count-in(&I)", 143, kTransportY + 2, 68, 20);
    EditCountIn = add<TEdit>(ID_COUNTIN, "0", 213, kTransportY, 24, 20, WS_BORDER | WS_TABSTOP, 1);
    CheckClick = add<TCheckBox>(ID_CLICK, "Click(&K)", 250, kTransportY, 90, 20);
    CheckLeadSheet = add<TCheckBox>(ID_LEADSHEET, "Lead sheet(&E)", 345, kTransportY, 120, 20);
    ChartView = add<TChartView>(ID_CHART, 20, kChartY, Attr.W - 40, kChartH);
    // The first four columns under their own names.
    StaticCh2 = Columns[0].header, StaticCh3 = Columns[1].header;
    StaticCh4 = Columns[2].header, StaticCh5 = Columns[3].header;
    const auto name = [this](int k, TListBox*& style, TListBox*& pc, TScrollBar*& vol, TScrollBar*& pan,
                             TScrollBar*& exp, TScrollBar*& rev, TScrollBar*& chr) {
        const TColumn& c = Columns[k];
        style = c.style, pc = c.pc;
        vol = c.mixer[0], pan = c.mixer[1], exp = c.mixer[2], rev = c.mixer[3], chr = c.mixer[4];
    };
    name(0, ListStyle2, ListPc2, CtrlVol2, CtrlPan2, CtrlExp2, CtrlRev2, CtrlChr2);
    name(1, ListStyle3, ListPc3, CtrlVol3, CtrlPan3, CtrlExp3, CtrlRev3, CtrlChr3);
    name(2, ListStyle4, ListPc4, CtrlVol4, CtrlPan4, CtrlExp4, CtrlRev4, CtrlChr4);
    name(3, ListStyle5, ListPc5, CtrlVol5, CtrlPan5, CtrlExp5, CtrlRev5, CtrlChr5);

    testScr = initialScript();
    testScr.textName = TextName;
    testScr.smfName = SMFName;
}

TMyWindow::~TMyWindow() { Stop(); }

bool TMyWindow::chartInto(conversionExtras& extras, const char* heading) {
    if (!imported_) return true;
    std::string why;
    if (!imported_->load(TextName, imported_->index(), why)) {
        MessageBox((std::string(heading) + "\n\n" + why).c_str(), "FILE ERROR", kFileError);
        return false;
    }
    extras.textFd = imported_->rewound();
    return true;
}

bool TMyWindow::Dispatch(TMessage& msg) {
    return respond(*this, kResponses, msg) || HandleColumnMsg(msg) || TWindow::Dispatch(msg);
}

void TMyWindow::SetupWindow() {
    TWindow::SetupWindow();
    const fileDefaults defaults = settingsDefaults();
    audioDriver_ = defaults.driver;

    // Loading the SoundFont is the slow part of playing: done once, now,
    // so that Play sounds at once.
    sound_->loader = std::thread([s = sound_.get(), given = defaults.soundfont] {
        std::string why;
        const std::string font = sound::findSoundFont(given, envOr("TRV_SOUNDFONT", ""), why);
        if (font.empty() || !s->session.load(font, why)) s->loadError = why;
    });

    CtrlTempo->SetRange(kTempoMin, kTempoMax);
    for (const auto& name : sModuleStr) ListModule->AddString(name);
    testScr.module = 1;
    for (const TColumn& c : Columns) {
        for (const styleEntry& s : c.member->styles) c.style->AddString(s.label);
        for (TScrollBar* bar : c.mixer) bar->SetRange(0, kMixerMax);
    }
    if (defaults.read) {
        const trvScript names = testScr;
        testScr = defaults.scr;
        testScr.textName = names.textName;
        testScr.smfName = names.smfName;
        Practice = defaults.practice;
    }
    // The last run's settings over the settings file's.
    state_ = readWindowState(windowStatePath());
    if (state_.hasSettings) {
        const trvScript names = testScr;
        testScr = state_.scr;
        testScr.textName = names.textName;
        testScr.smfName = names.smfName;
        Practice = state_.practice;
        CheckLoop->SetCheck(state_.loop);
        unroll_ = state_.unroll;
    }
    own_ = testScr;
    showSettings();
    showPractice();
    if (!defaults.warnings.empty()) MessageBox(defaults.warnings.c_str(), "SETTINGS", MB_OK | MB_ICONINFORMATION);

    // A chord text named at the start is chosen as Choose Text chooses one;
    // a name longer than the system takes cannot be opened under that name.
    if (!startText_.empty()) {
        if (startText_.size() < sizeof TextName) {
            OpenFile(startText_.c_str());
        } else {
            MessageBox("CANNOT OPEN THE FILE", "FILE ERROR", kFileError);
        }
    } else if (!state_.recent.empty() && state_.recent[0].size() < sizeof TextName) {
        // The chart of the last run, if it is still there.
        std::string ignored;
        if (FILE* last = openForTest(state_.recent[0].c_str(), "", ignored)) {
            std::fclose(last);
            // The chart the lead-sheet box was set for, so it keeps it.
            reopening_ = true;
            OpenFile(state_.recent[0].c_str());
            reopening_ = false;
        }
    }
}

bool TMyWindow::CanClose() {
    const bool yes = MessageBox("Do you want to exit?", "Exit", MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (yes) {
        Stop();
        keepState();
    }
    return yes;
}

// ---------------------------------------------------------------- handlers

bool TMyWindow::selectedName(TListBox* list, const TMessage& msg, char (&name)[21]) {
    if (msg.code != LBN_SELCHANGE) return false;
    int index = list->GetSelIndex();
    if (index < 0 || list->GetStringLen(index) > 20) return false;
    list->GetSelString(name, 20);
    return true;
}

void TMyWindow::HandleCtrlTempoMsg(TMessage&) {
    testScr.tempo = own_.tempo = static_cast<int16_t>(CtrlTempo->GetPosition());
    Practice.wins.tempo = true;
    showTempo();
    EditTempo->SetText(std::to_string(testScr.tempo));
    settingsChanged();
}

void TMyWindow::HandleEditTempoMsg(TMessage& msg) {
    if (msg.code != EN_CHANGE) return;
    // Only a whole number in range takes effect: "2" on the way to "200"
    // changes nothing yet.
    const std::string& text = EditTempo->GetText();
    int                tempo = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), tempo);
    if (ec != std::errc() || end != text.data() + text.size() || tempo < kTempoMin || tempo > kTempoMax) return;
    testScr.tempo = own_.tempo = static_cast<int16_t>(tempo);
    Practice.wins.tempo = true;
    CtrlTempo->SetPosition(tempo);
    showTempo();
    settingsChanged();
}

void TMyWindow::showTempo() {
    char label[16];
    std::snprintf(label, sizeof label, "TEMPO(%3d)", testScr.tempo);
    StaticTempoL->SetText(label);
}

void TMyWindow::HandleCtrlModuleMsg(TMessage& msg) {
    char name[21];
    if (!selectedName(ListModule, msg, name)) return;
    testScr.module = own_.module = static_cast<int16_t>(getStrNum(name, sModuleStr, kModules));
    Practice.wins.module = true;
    // The module's own tones for the band: chosen by the user as well.
    for (const TColumn& c : Columns) {
        const int ch = c.member->channel - 1;
        testScr.PChg[ch] = own_.PChg[ch] = c.member->tones[testScr.module];
        Practice.wins.channel[static_cast<size_t>(ch)] |= valueProgram;
    }
    fillTones();
    settingsChanged();
}

bool TMyWindow::HandleColumnMsg(TMessage& msg) {
    if (msg.kind != MsgKind::Child) return false;
    for (size_t k = 0; k < Columns.size(); ++k) {
        const TColumn& c = Columns[k];
        const int      part = msg.id - columnFirstId(k);
        if (part < 0 || part >= kColumnIds) continue;
        const int ch = c.member->channel - 1;
        uint8_t&  wins = Practice.wins.channel[static_cast<size_t>(ch)];
        char      name[21];
        if (part == 0) {
            // A name in no style table counts as the first style.
            if (selectedName(c.style, msg, name)) {
                testScr.*c.member->style = own_.*c.member->style =
                    static_cast<int16_t>(std::max(0, styleNumber(*c.member, name)));
                if (k < Practice.wins.style.size()) Practice.wins.style[k] = true;
                settingsChanged();
            }
        } else if (part == 1) {
            const char(*table)[17] = toneTable(testScr.module);
            if (table && selectedName(c.pc, msg, name)) {
                testScr.PChg[ch] = own_.PChg[ch] = static_cast<uint8_t>(getStrNum(name, table, kToneCount));
                wins |= valueProgram;
                settingsChanged();
            }
        } else {
            (testScr.*kMixerFields[part - 2])[ch] = (own_.*kMixerFields[part - 2])[ch] = mixerByte(c.mixer[part - 2]);
            wins |= static_cast<uint8_t>(valueVolume << (part - 2));
            settingsChanged();
        }
        return true;
    }
    return false;
}

void TMyWindow::showSettings() {
    CtrlTempo->SetPosition(testScr.tempo);
    showTempo();
    EditTempo->SetText(std::to_string(testScr.tempo));
    if (testScr.module >= 0 && testScr.module < kModules) selectExactly(ListModule, sModuleStr[testScr.module]);
    for (const TColumn& c : Columns) {
        const bandMember& m = *c.member;
        const int         style = testScr.*m.style;
        selectExactly(c.style, style >= 0 && static_cast<size_t>(style) < m.styles.size() ? m.styles[style].label : "");
        for (int i = 0; i < 5; ++i) c.mixer[i]->SetPosition((testScr.*kMixerFields[i])[m.channel - 1]);
    }
    fillTones();
}

void TMyWindow::fillTones() {
    const char(*table)[17] = toneTable(testScr.module);
    for (const TColumn& c : Columns) {
        c.pc->ClearList();
        if (!table) continue;
        for (int i = 0; i < kToneCount; ++i) c.pc->AddString(table[i]);
        selectExactly(c.pc, table[std::min<int>(testScr.PChg[c.member->channel - 1], kToneCount - 1)]);
    }
}

void TMyWindow::takeChartHead() {
    if (!everyValueWins(Practice.wins)) {
        Practice.wins = {};
        if (!reopening_) Practice.notation = -1;
    }
    trvScript head = own_;
    head.textName = TextName;
    conversionExtras extras;
    extras.practice = Practice;
    // The tempo shown is the chart's, as written: the Tempo % beside it
    // scales it when it plays, and would scale it twice were it shown scaled.
    extras.practice.tempoPercent = 0;
    if (imported_) extras.textFd = imported_->rewound();
    if (headByScript(&head, extras) != convOk) return;
    // A module without a tone table of its own is left to the chart's line.
    if (!toneTable(head.module)) head.module = own_.module;
    head.textName = testScr.textName;
    head.smfName = testScr.smfName;
    testScr = head;
    showSettings();
    CheckLeadSheet->SetCheck(head.leadSheet);
}

void TMyWindow::showChart(bool keepSelection) {
    const int first = ChartView->selectionFirst(), last = ChartView->selectionLast();
    barListener heard;
    trvScript   scr = testScr;
    scr.textName = TextName;
    conversionExtras extras;
    extras.listener = &heard;
    extras.practice = Practice;
    extras.practice.times = 1;
    std::vector<TChartView::row> rows;
    if (!imported_ || (extras.textFd = imported_->rewound()) >= 0) {
        if (walkByScript(&scr, extras) == convOk) {
            int64_t count = 0;
            std::vector<barChords> bars = heard.bars(Practice.leadInBars(), count);
            // An imported tune's rows are labelled with the lines of its file.
            if (imported_)
                for (barChords& b : bars) b.line = imported_->placeInSource({b.line, 1}).line;
            rows = rowsOfBars(bars, count, kBarsPerRow);
        }
    }
    ChartView->setRows(std::move(rows));
    if (keepSelection) ChartView->setSelection(first, last);
}

void TMyWindow::playSection() {
    const int first = ChartView->selectionFirst(), last = ChartView->selectionLast();
    if (!CheckLoop->GetCheck() || first < 0) {
        sound_->session.loopBars(0, 0);
        return;
    }
    if (!sound_->session.loopBars(first + 1, last + 1)) return;
    const sound::playSession::position p = sound_->session.where();
    if (p.countIn || p.bar < first + 1 || p.bar > last + 1) sound_->session.seekBar(first + 1);
}

void TMyWindow::HandleChartMsg(TMessage& msg) {
    if (msg.code == CVN_SELECTED && Playing()) playSection();
    if (msg.code != CVN_CHOSEN) return;
    const int bar = ChartView->chosenBar();
    if (!Playing()) Play();
    if (Playing()) sound_->session.seekBar(bar + 1);
}

// ---------------------------------------------------------------- commands

void TMyWindow::CMFileOpen(TMessage&) {
    // The dialog fills a buffer of its own: a cancel, or a file that cannot
    // be opened, keeps the text chosen before, which the window goes on
    // showing and SMF Save converts.
    // It lists the chord texts in the folder of the one chosen last.
    char              chosen[sizeof TextName];
    const std::string folder = std::strchr(TextName, '/') ? std::string(TextName, std::strrchr(TextName, '/') + 1) : "";
    copyName(chosen, ((folder.size() + std::strlen(kChordTexts) < sizeof chosen ? folder : "") + kChordTexts).c_str());
    TFileDialog dialog(this, SD_CHOOSETEXT, chosen, sizeof chosen);
    if (GetApplication()->ExecDialog(dialog) != IDOK) return;
    OpenFile(chosen);
}

void TMyWindow::OpenFile(const char* name, int tune) {
    std::string box;
    FILE* text = openForTest(name, "CANNOT OPEN THE FILE", box);
    if (!text) {
        MessageBox(box.c_str(), "FILE ERROR", kFileError);
        return;
    }
    std::fclose(text);
    std::unique_ptr<importedChart> imported;
    if (cli::importable(name)) {
        std::vector<trvimport::tune> tunes;
        std::string                  why;
        if (!readTunes(name, tunes, why)) {
            MessageBox(("CANNOT IMPORT THE FILE\n\n" + why).c_str(), "FILE ERROR", kFileError);
            return;
        }
        if (tune < 0 && tunes.size() > 1) {
            TDialog   dialog(this, SD_TUNES);
            TListBox* list = dialog.item<TListBox>(ID_T_LIST);
            for (size_t i = 0; i < tunes.size(); ++i) list->AddString(tuneEntry(i, tunes[i].title));
            list->SetSelIndex(0);
            if (GetApplication()->ExecDialog(dialog) != IDOK || list->GetSelIndex() < 0) return;
            tune = list->GetSelIndex();
        }
        imported = std::make_unique<importedChart>();
        if (!imported->load(name, static_cast<size_t>(std::max(tune, 0)), why)) {
            MessageBox(("CANNOT IMPORT THE FILE\n\n" + why).c_str(), "FILE ERROR", kFileError);
            return;
        }
    }
    imported_ = std::move(imported);
    copyName(TextName, name);
    StaticText->SetText(imported_ && imported_->tunes() > 1
                            ? std::string(TextName) + "  (" + tuneEntry(imported_->index(), imported_->title()) + ")"
                            : std::string(TextName));
    SetCaption((fileName(TextName) + " \u2014 " + kAppName).c_str());
    proposedSmf_ = besideChart(TextName, ".mid");
    for (const notationFormat& f : kNotations) notationName_[static_cast<int>(f.kind)] = besideChart(TextName, f.extension);
    takeChartHead();
    showChart();
    rememberChart(state_, TextName);
    keepState();
}

void TMyWindow::keepState() {
    state_.hasSettings = true;
    state_.scr = own_;
    state_.practice = Practice;
    // A value the user set for one chart wins over that chart's line only;
    // the Practice dialog's box makes every value win over every chart's.
    if (!everyValueWins(Practice.wins)) state_.practice.wins = {};
    state_.loop = CheckLoop->GetCheck();
    state_.unroll = unroll_;
    writeWindowState(windowStatePath(), state_);
}

void TMyWindow::CMRecent(TMessage&) {
    TDialog dialog(this, SD_RECENT);
    TListBox* list = dialog.item<TListBox>(ID_R_LIST);
    for (const std::string& chart : state_.recent) list->AddString(chart);
    list->SetSelIndex(state_.recent.empty() ? -1 : 0);
    if (GetApplication()->ExecDialog(dialog) != IDOK || list->GetSelIndex() < 0) return;
    const std::string chosen = list->GetString(list->GetSelIndex());
    if (chosen.size() < sizeof TextName) OpenFile(chosen.c_str());
}

void TMyWindow::filesDropped(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (paths[0].size() < sizeof TextName) OpenFile(paths[0].c_str());
    else MessageBox("CANNOT OPEN THE FILE", "FILE ERROR", kFileError);
}

void TMyWindow::CMFileSave(TMessage&) { SaveFileAs(); }

void TMyWindow::CMFileSaveAs(TMessage&) { SaveFileAs(); }

void TMyWindow::SaveFileAs() {
    // A chart just chosen proposes its own name; after that, the name saved last.
    copyName(SMFName, proposedSmf_.empty() || proposedSmf_.size() >= sizeof SMFName ? testScr.smfName.c_str()
                                                                                      : proposedSmf_.c_str());
    TFileDialog dialog(this, SD_SMFSAVE, SMFName, sizeof SMFName);
    if (GetApplication()->ExecDialog(dialog) != IDOK) return;
    proposedSmf_.clear();
    SaveFile();
}

void TMyWindow::SaveFile() {
    // SMFName is the name just asked for; the record and the label keep the
    // name last saved until a file is saved under the new one.
    char saved[sizeof SMFName];
    copyName(saved, testScr.smfName.c_str());
    auto refuse = [&](const std::string& why) {
        copyName(SMFName, saved);
        MessageBox(why.c_str(), "FILE ERROR", kFileError);
    };
    std::string box;
    FILE* text = openForTest(TextName, "CANNOT OPEN THE TEXT FILE", box);
    if (!text) return refuse(box);
    testScr.textName = TextName;
    testScr.smfName = SMFName;
    warningList warnings;
    warnings.keep = SIZE_MAX;
    conversionExtras extras;
    extras.listener = &warnings;
    extras.practice = Practice;
    std::string detail;
    extras.detail = &detail;
    if (!chartInto(extras, "CANNOT OPEN THE TEXT FILE")) {
        std::fclose(text);
        copyName(SMFName, saved);
        return;
    }
    int result = convertWatched(extras);
    std::fclose(text);
    if (result == convCancelled) {
        testScr.smfName = saved;
        copyName(SMFName, saved);
        StaticPlaying->SetText("SMF Save cancelled: nothing was written");
        return;
    }
    // The conversion leaves no file behind when it fails; say why rather
    // than let the user believe it was written.
    if (result != convOk) {
        testScr.smfName = saved;
        return refuse(result == convNoText ? failureText("CANNOT OPEN THE TEXT FILE", TextName, result, detail)
                                           : failureText("CANNOT WRITE THE SMF FILE", SMFName, result, detail));
    }
    StaticSmf->SetText(SMFName);
    if (warnings.count > 0 || (imported_ && !imported_->warnings().empty())) showWarnings(warnings);
}

namespace {

// How far a long save is, until it ends or the user cancels it (Cancel,
// Enter, Escape or the frame's close): "Writing tune.mid: 42%".
class TSavingDialog : public TDialog {
public:
    TSavingDialog(TWindow* parent, const std::future<int>& running, const std::atomic<uint64_t>& done,
                  const std::atomic<uint64_t>& total, std::string file)
        : TDialog(parent, SD_SAVING), running_(running), done_(done), total_(total), file_(std::move(file)) {}

    void SetupWindow() override {
        TDialog::SetupWindow();
        Timer();
    }
    void Timer() override {
        if (running_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return EndDialog(IDOK);
        const uint64_t total = total_.load(std::memory_order_relaxed);
        const uint64_t done = std::min(done_.load(std::memory_order_relaxed), total);
        item<TStatic>(ID_S_TEXT)->SetText("Writing " + fileName(file_) + ": " +
                                          std::to_string(total ? done * 100 / total : 0) + "%");
        StartTimer(kPlayingTick);
    }

private:
    const std::future<int>&      running_;
    const std::atomic<uint64_t>& done_;
    const std::atomic<uint64_t>& total_;
    std::string                  file_;
};

} // namespace

int TMyWindow::convertWatched(conversionExtras& extras) {
    std::stop_source      stop;
    std::atomic<uint64_t> done{0}, total{0};
    extras.stop = stop.get_token();
    extras.progress = [&done, &total](uint64_t d, uint64_t t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
    };
    // The conversion reads its own copy: nothing the window does meanwhile reaches it.
    trvScript        scr = testScr;
    std::future<int> running = std::async(std::launch::async, [scr, &extras]() mutable { return convertByScript(&scr, extras); });
    if (running.wait_for(progressAfter) != std::future_status::ready) {
        TSavingDialog dialog(this, running, done, total, SMFName);
        // A save that ended as Cancel was pressed is kept.
        if (GetApplication()->ExecDialog(dialog) != IDOK) stop.request_stop();
    }
    return running.get();
}

void TMyWindow::showWarnings(const warningList& warnings, const std::string& saved) {
    TDialog box(this, SD_WARNINGS);
    const size_t count = warnings.count + (imported_ ? imported_->warnings().size() : 0);
    box.item<TStatic>(ID_W_HEAD)->SetText("The " + saved + " is saved. The chord text " + std::string(TextName) + " has " +
                                          std::to_string(count) + (count == 1 ? " warning:" : " warnings:"));
    box.item<TEdit>(ID_W_LIST)->SetText(warningsText(warnings, imported_.get()));
    GetApplication()->ExecDialog(box);
}

void TMyWindow::CMSaveMusicXml(TMessage&) { SaveNotation(static_cast<int>(notation::notationKind::musicxml)); }

void TMyWindow::CMSaveTab(TMessage&) { SaveNotation(static_cast<int>(notation::notationKind::tab)); }

void TMyWindow::CMSavePdf(TMessage&) { SaveNotation(static_cast<int>(notation::notationKind::pdf)); }

void TMyWindow::SaveNotation(int kind) {
    const notationFormat& format = kNotations[kind];
    std::string&          proposed = notationName_[kind];
    char                  name[sizeof SMFName];
    copyName(name, proposed.empty() || proposed.size() >= sizeof name ? (std::string("*") + format.extension).c_str()
                                                                      : proposed.c_str());
    TFileDialog dialog(this, format.dialog, name, sizeof name);
    TCheckBox*  unroll = dialog.item<TCheckBox>(ID_N_UNROLL);
    unroll->SetCheck(unroll_);
    if (GetApplication()->ExecDialog(dialog) != IDOK) return;
    unroll_ = unroll->GetCheck();
    const std::string heading = "CANNOT WRITE THE " + upper(format.what);
    std::string box;
    FILE* text = openForTest(TextName, "CANNOT OPEN THE TEXT FILE", box);
    if (!text) {
        MessageBox(box.c_str(), "FILE ERROR", kFileError);
        return;
    }
    std::fclose(text);
    trvScript scr = testScr;
    scr.textName = TextName;
    notation::notationSave save;
    save.kind = format.kind;
    save.path = name;
    save.unroll = unroll_;
    // The part a PDF engraves: the first that plays.
    while (save.part + 1 < kParts && !Practice.plays(save.part)) ++save.part;
    warningList warnings;
    warnings.keep = SIZE_MAX;
    save.also = &warnings;
    if (imported_) {
        std::string why;
        if (!imported_->load(TextName, imported_->index(), why)) {
            MessageBox(("CANNOT OPEN THE TEXT FILE\n\n" + why).c_str(), "FILE ERROR", kFileError);
            return;
        }
        // The imported tune's chart, read by its descriptor's name; titled
        // by the file's, as the command line titles it.
        scr.textName = "/proc/self/fd/" + std::to_string(imported_->rewound());
        save.title = notation::chartTitle(TextName);
    }
    std::string detail;
    const int   result = notation::saveNotation(scr, Practice, save, detail);
    if (result != convOk) {
        MessageBox((result == convNoText ? failureText("CANNOT OPEN THE TEXT FILE", TextName, result, detail)
                                         : failureText(heading.c_str(), name, result, detail))
                       .c_str(),
                   "FILE ERROR", kFileError);
        return;
    }
    proposed = name;
    if (warnings.count > 0 || (imported_ && !imported_->warnings().empty())) showWarnings(warnings, format.what);
}

void TMyWindow::CMHelp(TMessage&) { GetApplication()->MakeWindow(std::make_unique<THelpWindow>(this)); }

void TMyWindow::CMAbout(TMessage&) {
    MessageBox("TRV_CONV " TRV_VERSION "\n"
               "Turns a chord chart into a Standard MIDI File in which a string band\n"
               "(banjo, guitar, mandolin and fiddle, a bass if asked) plays the\n"
               "accompaniment, and plays it to you.\n\n"
               "Rolls and back-up learned at many a late-night jam.\n"
               "Chord shapes written down from well-worn fingerboards.\n"
               "For everyone who practises a tune until it swings.",
               "About TRV_CONV", MB_OK | MB_ICONINFORMATION);
}

void TMyWindow::CMPlay(TMessage&) { Play(); }

void TMyWindow::CMStop(TMessage&) { Stop(); }

void TMyWindow::CMPractice(TMessage&) {
    TPracticeDialog dialog(this, Practice);
    if (GetApplication()->ExecDialog(dialog) != IDOK) return;
    showPractice();
    settingsChanged();
}

namespace {

// A whole number of text from low to high, or nothing.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < low || v > high) return {};
    return v;
}

} // namespace

void TMyWindow::HandlePercentMsg(TMessage& msg) {
    if (msg.code != EN_CHANGE) return;
    // 100 is the chart's tempos as written; "2" on the way to "200" changes nothing.
    const std::optional<int> percent = wholeNumber(EditPercent->GetText(), kMinTempoPercent, kMaxTempoPercent);
    if (!percent) return;
    Practice.tempoPercent = *percent == 100 ? 0 : *percent;
    settingsChanged();
}

void TMyWindow::HandleCountInMsg(TMessage& msg) {
    if (msg.code != EN_CHANGE) return;
    const std::optional<int> bars = wholeNumber(EditCountIn->GetText(), 0, kMaxCountIn);
    if (!bars) return;
    Practice.countIn = *bars;
    settingsChanged();
}

void TMyWindow::HandleClickMsg(TMessage& msg) {
    if (msg.code != BN_CLICKED) return;
    Practice.clickBeats = CheckClick->GetCheck() ? kEveryBeat : 0;
    settingsChanged();
}

void TMyWindow::HandleLeadSheetMsg(TMessage& msg) {
    if (msg.code != BN_CLICKED) return;
    Practice.notation = CheckLeadSheet->GetCheck() ? kNotationLeadSheet : kNotationClassic;
    showChart(true);
    settingsChanged();
}

void TMyWindow::showPractice() {
    EditPercent->SetText(std::to_string(Practice.tempoPercent > 0 ? Practice.tempoPercent : 100));
    EditCountIn->SetText(std::to_string(Practice.countIn));
    CheckClick->SetCheck(Practice.clickBeats != 0);
}

void TMyWindow::HandlePlayButtonMsg(TMessage& msg) {
    if (msg.code == BN_CLICKED) Play();
}

void TMyWindow::HandleStopButtonMsg(TMessage& msg) {
    if (msg.code == BN_CLICKED) Stop();
}

void TMyWindow::HandleLoopMsg(TMessage& msg) {
    if (msg.code == BN_CLICKED) settingsChanged();
}

void TMyWindow::Play() {
    Stop();
    sound_->ready();
    if (!sound_->loadError.empty()) {
        MessageBox(("CANNOT PLAY: " + sound_->loadError).c_str(), "SOUND ERROR", kFileError);
        return;
    }
    std::string box;
    FILE* text = openForTest(TextName, "CANNOT OPEN THE TEXT FILE", box);
    if (!text) {
        MessageBox(box.c_str(), "FILE ERROR", kFileError);
        return;
    }
    std::fclose(text);
    // The chart as it is now: what plays is what the view shows.
    showChart(true);
    trvScript scr = testScr;
    scr.textName = TextName;
    scr.smfName = "-";
    conversionExtras files;
    files.practice = Practice;
    // A loop is many passes, looped whole only once they are over.
    const bool loop = CheckLoop->GetCheck();
    if (loop) files.practice.times = kMaxTimes;
    std::string why, detail;
    files.detail = &detail;
    if (!chartInto(files, "CANNOT CONVERT THE TEXT FILE")) return;
    // The walk tells what playing must know before the sound starts; the
    // music then comes from walks of the chart as it plays, with no file.
    sound::factsHeard heard;
    files.listener = &heard;
    if (const int result = walkByScript(&scr, files); result != convOk) {
        const char* about = result == convNoText ? TextName : "the played file";
        MessageBox(failureText("CANNOT CONVERT THE TEXT FILE", about, result, detail).c_str(), "FILE ERROR", kFileError);
        return;
    }
    sound_->playedChart.keep(files.textFd);
    const sound::fileFacts facts = heard.facts();
    const sound::chartWalk chart{scr, files.practice, sound_->playedChart.fd};
    if (!sound_->session.play(std::make_unique<sound::walkedEvents>(chart, facts.tracks, true), facts,
                              envOr("TRV_AUDIO_DRIVER", audioDriver_.c_str()), loop, why,
                              {Practice.leadInBars(), files.practice.times})) {
        MessageBox(("CANNOT PLAY: " + why).c_str(), "SOUND ERROR", kFileError);
        return;
    }
    playSection();
    showPosition();
    StartTimer(kPlayingTick);
}

void TMyWindow::showPosition() {
    const sound::playSession::position p = sound_->session.where();
    StaticPlaying->SetText(("Playing " + sound::positionText(p)).c_str());
    ChartView->markBar(p.countIn || p.pass == 0 ? -1 : static_cast<int>(p.bar - 1));
}

void TMyWindow::Stop() {
    StopTimer();
    replayPending_ = false;
    sound_->ready();
    sound_->session.stop();
    sound_->playedChart.reset();
    StaticPlaying->SetText("");
    ChartView->markBar(-1);
}

bool TMyWindow::Playing() { return sound_->session.playing(); }

void TMyWindow::settingsChanged() {
    if (!Playing()) return;
    replayPending_ = true;
    changedAt_ = std::chrono::steady_clock::now();
}

void TMyWindow::playOnChanged() {
    const sound::playSession::position p = sound_->session.where();
    // Past the last bar of a tune played once there is no next bar to go on
    // from: the change waits for the next Play.
    int64_t next = p.countIn || p.pass == 0 ? 1 : p.bar + 1;
    if (next > p.bars) {
        if (!CheckLoop->GetCheck()) return StartTimer(kPlayingTick);
        next = 1;
    }
    Play();
    if (!Playing() || p.countIn) return;
    sound_->session.seekBar(next);
    playSection();
}

void TMyWindow::Timer() {
    if (!sound_->session.playing()) {
        Stop();
        return;
    }
    if (replayPending_ && std::chrono::steady_clock::now() - changedAt_ >= kSettling) {
        replayPending_ = false;
        playOnChanged();
        return;
    }
    showPosition();
    StartTimer(kPlayingTick);
}

// ---------------------------------------------------------------- application

TTestApp::TTestApp(const char* name, int cmdShow, const char* chordText)
    : TApplication(name, trvResources(), cmdShow), chordText_(chordText ? chordText : "") {}

TTestApp::~TTestApp() = default;

void TTestApp::InitMainWindow() {
    SetMainWindow(std::make_unique<TMyWindow>(nullptr, Name().c_str(), chordText_.empty() ? nullptr : chordText_.c_str()));
}

int WINMAIN(const char* chordText) {
    TTestApp app(kAppName, 1, chordText);
    return app.Run();
}
