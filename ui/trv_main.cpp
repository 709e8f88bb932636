// trv_main.cpp -- the main window: controls, handlers and commands; the
// application object and the program's entry.
#include "ui/trv_main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/band.h"
#include "conversion/tones.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"
#include "framework/dialog.h"
#include "ui/help_wind.h"
#include "ui/trv_res.h"

namespace {

// The grid's base point: instrument column k starts at PlaceX + 120 k.
constexpr int PlaceX = 90;
// Vertical base for the headers and the grid rows; the name, tempo and module lines above use
// their own fixed offsets from 0 to 50.
constexpr int PlaceY = 20;
// Controls in a column are 110 wide, so a step of 120 leaves a gap of 10. The columns start at 90,
// 210, 330 and 450, and the last ends at 560, inside the window's width of 600.
constexpr int kColumnStep = 120;
// One row for each of style, sound, volume, panpot, expression, reverb and chorus, 22 apart: the
// first is at 20 + 80 = 100, the last at 232. Labels and controls both take their height from
// here, which keeps them level.
constexpr int kRowY[7] = {PlaceY + 80, PlaceY + 102, PlaceY + 124, PlaceY + 146,
                          PlaceY + 168, PlaceY + 190, PlaceY + 212};

// Channel indexes of the per-channel arrays: banjo, guitar, mandolin, fiddle.
constexpr int kBanjo = 1, kGuitar = 2, kMandolin = 3, kFiddle = 4;

// The largest value of a MIDI data byte. mixerByte relies on this limit when it narrows a position
// to eight bits.
constexpr int kMixerMax = 127;
constexpr int kTempoMin = 20, kTempoMax = 240;

constexpr unsigned kFileError = MB_OK | MB_ICONEXCLAMATION;
constexpr unsigned kChartWarnings = MB_OK | MB_ICONINFORMATION;

// The warnings box: how many, and the first few with their lines.
std::string warningsText(const char* textName, const warningList& warnings) {
    // Only the first five kept warnings are spelled out, to keep the box small. The total is held
    // apart from the kept entries, so the loop below also stops when those run out.
    constexpr size_t kShown = 5;
    std::string text = "The SMF file is saved. The chord text " + std::string(textName) + " has " +
                       std::to_string(warnings.count) + (warnings.count == 1 ? " warning:" : " warnings:") + "\n";
    for (size_t i = 0; i < warnings.kept.size() && i < kShown; ++i)
        text += "\nline " + std::to_string(warnings.kept[i].at.line) + ", column " +
                std::to_string(warnings.kept[i].at.column) + ": " + warnings.kept[i].text;
    // With 8 warnings this adds "and 3 more." The comparison comes first, so the subtraction
    // cannot go below zero.
    if (warnings.count > kShown) text += "\n\nand " + std::to_string(warnings.count - kShown) + " more.";
    return text;
}

// Opens path for reading to test it. Only a regular file counts, as for the
// conversion: a folder or a device is no chord text, and opening a named
// pipe without a writer would wait for ever (hence O_NONBLOCK).
FILE* openForTest(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // The type is asked of the open descriptor, not of the path, so the file tested is the one
    // that was opened. Once fdopen succeeds the stream owns the descriptor, and the caller's
    // fclose closes both.
    FILE* f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
    // Reached when the file is not a regular one or fdopen failed. In both cases the descriptor
    // still belongs to this function and would leak without the close.
    if (!f) close(fd);
    return f;
}

// The size is deduced from the target, so this takes real arrays and not pointers. A name that is
// too long is cut to N - 1 characters, and the result is terminated in either case. Source and
// target must not overlap.
template <std::size_t N>
void copyName(char (&to)[N], const char* from) {
    std::snprintf(to, N, "%s", from);
}

// The cast loses nothing as long as the position stays within the 0..127 that SetupWindow gives
// each mixer bar.
uint8_t mixerByte(const TScrollBar* bar) { return static_cast<uint8_t>(bar->GetPosition()); }

// A column's header: the part's style key centred in eight, in angle
// brackets ("< BANJO  >").
std::string columnHeader(const char* key) {
    std::string k = key;
    // A key of five letters gets 3 spaces, one before and two after: the odd one goes to the
    // right. A key of eight or more gets none; the test keeps the unsigned difference from
    // wrapping.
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
    {MsgKind::Child,   ID_TEMPO,      &TMyWindow::HandleCtrlTempoMsg},
    {MsgKind::Child,   ID_MODULE,     &TMyWindow::HandleCtrlModuleMsg},
    {MsgKind::Child,   ID_STYLE2,     &TMyWindow::HandleCtrlStyle2Msg},
    {MsgKind::Child,   ID_STYLE3,     &TMyWindow::HandleCtrlStyle3Msg},
    {MsgKind::Child,   ID_STYLE4,     &TMyWindow::HandleCtrlStyle4Msg},
    {MsgKind::Child,   ID_STYLE5,     &TMyWindow::HandleCtrlStyle5Msg},
    {MsgKind::Child,   ID_PC2,        &TMyWindow::HandleCtrlPc2Msg},
    {MsgKind::Child,   ID_PC3,        &TMyWindow::HandleCtrlPc3Msg},
    {MsgKind::Child,   ID_PC4,        &TMyWindow::HandleCtrlPc4Msg},
    {MsgKind::Child,   ID_PC5,        &TMyWindow::HandleCtrlPc5Msg},
    {MsgKind::Child,   ID_VOL2,       &TMyWindow::HandleCtrlVol2Msg},
    {MsgKind::Child,   ID_VOL3,       &TMyWindow::HandleCtrlVol3Msg},
    {MsgKind::Child,   ID_VOL4,       &TMyWindow::HandleCtrlVol4Msg},
    {MsgKind::Child,   ID_VOL5,       &TMyWindow::HandleCtrlVol5Msg},
    {MsgKind::Child,   ID_PAN2,       &TMyWindow::HandleCtrlPan2Msg},
    {MsgKind::Child,   ID_PAN3,       &TMyWindow::HandleCtrlPan3Msg},
    {MsgKind::Child,   ID_PAN4,       &TMyWindow::HandleCtrlPan4Msg},
    {MsgKind::Child,   ID_PAN5,       &TMyWindow::HandleCtrlPan5Msg},
    {MsgKind::Child,   ID_EXP2,       &TMyWindow::HandleCtrlExp2Msg},
    {MsgKind::Child,   ID_EXP3,       &TMyWindow::HandleCtrlExp3Msg},
    {MsgKind::Child,   ID_EXP4,       &TMyWindow::HandleCtrlExp4Msg},
    {MsgKind::Child,   ID_EXP5,       &TMyWindow::HandleCtrlExp5Msg},
    {MsgKind::Child,   ID_REV2,       &TMyWindow::HandleCtrlRev2Msg},
    {MsgKind::Child,   ID_REV3,       &TMyWindow::HandleCtrlRev3Msg},
    {MsgKind::Child,   ID_REV4,       &TMyWindow::HandleCtrlRev4Msg},
    {MsgKind::Child,   ID_REV5,       &TMyWindow::HandleCtrlRev5Msg},
    {MsgKind::Child,   ID_CHR2,       &TMyWindow::HandleCtrlChr2Msg},
    {MsgKind::Child,   ID_CHR3,       &TMyWindow::HandleCtrlChr3Msg},
    {MsgKind::Child,   ID_CHR4,       &TMyWindow::HandleCtrlChr4Msg},
    {MsgKind::Child,   ID_CHR5,       &TMyWindow::HandleCtrlChr5Msg},
};
// clang-format on

} // namespace

// Creates the controls and the settings record, but leaves lists and scroll bars without contents.
// SetupWindow fills them later from the testScr prepared here.
TMyWindow::TMyWindow(TWindow* parent, const char* title) : TWindow(parent, title) {
    Attr.X = 20;
    Attr.Y = 20;
    Attr.W = 600;
    Attr.H = 360;
    // The name must match the menu's entry in the table that trvResources builds.
    AssignMenu("COMMANDS");
    EnableKBHandler();
    // Patterns stand in until the user chooses files. They are set before the static texts below
    // are created, because those show them at once.
    copyName(TextName, "*.*");
    copyName(SMFName, "*.MID");

    // Creation order is also the order Tab visits the lists and scroll bars.
    StaticTextL = add<TStatic>(ID_TEXT_L, "Text File", PlaceX - 60, 0, 90, 20);
    // SS_NOPREFIX shows an ampersand in a file name as it is; without it the character would be
    // taken as the mark of a shortcut letter.
    StaticText = add<TStatic>(ID_TEXT, TextName, PlaceX + 60, 0, 450, 20, SS_NOPREFIX);
    StaticSmfL = add<TStatic>(ID_SMF_L, "SMF Name", PlaceX - 60, 25, 90, 20);
    StaticSmf = add<TStatic>(ID_SMF, SMFName, PlaceX + 60, 25, 450, 20, SS_NOPREFIX);
    // The 120 in the label has to agree with the bar's first position in SetupWindow, since the
    // label is rewritten only when the bar reports a change.
    StaticTempoL = add<TStatic>(ID_TEMPO_L, "TEMPO(120)", PlaceX - 60, 50, 80, 20);
    CtrlTempo = add<TScrollBar>(ID_TEMPO, PlaceX + 60, 50, 90, 0);
    StaticModuleL = add<TStatic>(ID_MODULE_L, "Module Type", PlaceX + 180, 50, 90, 20);
    ListModule = add<TListBox>(ID_MODULE, PlaceX + 300, 50, 110, 20);

    // The headers follow the order of band(), and their ids count up from ID_CH2, so those four
    // ids must stay consecutive.
    TStatic** headerFields[4] = {&StaticCh2, &StaticCh3, &StaticCh4, &StaticCh5};
    for (int k = 0; k < 4; ++k)
        *headerFields[k] = add<TStatic>(ID_CH2 + k, columnHeader(band()[k].key).c_str(), PlaceX + kColumnStep * k,
                                        PlaceY + 60, 110, 20);

    StaticSty = add<TStatic>(ID_Sty, "Style", 20, kRowY[0], 70, 20);
    StaticPc = add<TStatic>(ID_Pc, "Sound", 20, kRowY[1], 70, 20);
    StaticVol = add<TStatic>(ID_Vol, "Volume", 20, kRowY[2], 90, 20);
    StaticPan = add<TStatic>(ID_Pan, "Panpot", 20, kRowY[3], 90, 20);
    StaticExp = add<TStatic>(ID_Exp, "Express", 20, kRowY[4], 90, 20);
    StaticRev = add<TStatic>(ID_Rev, "Reverb", 20, kRowY[5], 90, 20);
    StaticChr = add<TStatic>(ID_Chr, "Chorus", 20, kRowY[6], 90, 20);

    // Holds the addresses of the member pointers, because the loop below has yet to assign them.
    // The struct of the same name in SetupWindow holds the pointers themselves, which are set by
    // then.
    struct Column {
        TListBox **  style, **pc;
        TScrollBar **vol, **pan, **exp, **rev, **chr;
    };
    const Column columns[4] = {
        {&ListStyle2, &ListPc2, &CtrlVol2, &CtrlPan2, &CtrlExp2, &CtrlRev2, &CtrlChr2},
        {&ListStyle3, &ListPc3, &CtrlVol3, &CtrlPan3, &CtrlExp3, &CtrlRev3, &CtrlChr3},
        {&ListStyle4, &ListPc4, &CtrlVol4, &CtrlPan4, &CtrlExp4, &CtrlRev4, &CtrlChr4},
        {&ListStyle5, &ListPc5, &CtrlVol5, &CtrlPan5, &CtrlExp5, &CtrlRev5, &CtrlChr5},
    };
    for (int k = 0; k < 4; ++k) {
        const Column& c = columns[k];
        int           x = PlaceX + kColumnStep * k;
        // Each column owns a block of ten ids, of which offsets 0 to 6 are used in row order. The
        // guitar's volume, column 1 and offset 2, gets ID_STYLE2 + 12, which must equal ID_VOL3
        // for its entry in kResponses to match.
        int           id = ID_STYLE2 + 10 * k;
        *c.style = add<TListBox>(id, x, kRowY[0], 110, 20);
        *c.pc = add<TListBox>(id + 1, x, kRowY[1], 110, 20);
        *c.vol = add<TScrollBar>(id + 2, x, kRowY[2], 110, 0);
        *c.pan = add<TScrollBar>(id + 3, x, kRowY[3], 110, 0);
        *c.exp = add<TScrollBar>(id + 4, x, kRowY[4], 110, 0);
        *c.rev = add<TScrollBar>(id + 5, x, kRowY[5], 110, 0);
        *c.chr = add<TScrollBar>(id + 6, x, kRowY[6], 110, 0);
    }

    // The start values come from initialScript; the two names are then replaced by the patterns,
    // so that the record and the window begin alike.
    testScr = initialScript();
    copyName(testScr.textName, TextName);
    copyName(testScr.smfName, SMFName);
}

TMyWindow::~TMyWindow() = default;

// The response table is tried first; a message that respond does not take goes on to the base
// class.
bool TMyWindow::Dispatch(TMessage& msg) { return respond(*this, kResponses, msg) || TWindow::Dispatch(msg); }

// Fills the controls from testScr. The module type is settled before the sound lists, since their
// names come from that module's table.
void TMyWindow::SetupWindow() {
    TWindow::SetupWindow();

    CtrlTempo->SetRange(kTempoMin, kTempoMax);
    CtrlTempo->SetPosition(120);

    for (const auto& name : sModuleStr) ListModule->AddString(name);
    ListModule->SetSelString(sModuleStr[1]);
    // Set together with the list's selection, and before toneTable is asked below; otherwise the
    // sound lists could show the names of another module type.
    testScr.module = 1;

    struct Column {
        TListBox*   style;
        TListBox*   pc;
        TScrollBar* mixer[5];
    };
    const Column columns[4] = {
        {ListStyle2, ListPc2, {CtrlVol2, CtrlPan2, CtrlExp2, CtrlRev2, CtrlChr2}},
        {ListStyle3, ListPc3, {CtrlVol3, CtrlPan3, CtrlExp3, CtrlRev3, CtrlChr3}},
        {ListStyle4, ListPc4, {CtrlVol4, CtrlPan4, CtrlExp4, CtrlRev4, CtrlChr4}},
        {ListStyle5, ListPc5, {CtrlVol5, CtrlPan5, CtrlExp5, CtrlRev5, CtrlChr5}},
    };
    // No test for nullptr is needed, as module was just set to 1 and toneTable has a table for 0
    // to 4.
    const char(*tones)[17] = toneTable(testScr.module);
    for (int k = 0; k < 4; ++k) {
        const Column&     c = columns[k];
        const bandMember& m = band()[k];
        // Band channels count from 1 and the record's arrays from 0. The result must agree with
        // kBanjo to kFiddle, which the handlers use: index 1 for the banjo means channel 2.
        const int         ch = m.channel - 1;
        for (const styleEntry& s : m.styles) c.style->AddString(s.label);
        // m.style is a pointer to a member, naming the record's field for this part. The number
        // found there indexes the part's styles without a check, so the start record must hold a
        // valid one.
        c.style->SetSelString(m.styles[testScr.*m.style].label);
        for (int i = 0; i < kToneCount; ++i) c.pc->AddString(tones[i]);
        // The stored program number is the index of its name, so it has to be below kToneCount.
        c.pc->SetSelString(tones[testScr.PChg[ch]]);
        // The order must be that of the mixer array above, volume, pan, expression, reverb,
        // chorus, because the loop pairs the two by index.
        const uint8_t start[5] = {testScr.Vol[ch], testScr.Pan[ch], testScr.Exp[ch], testScr.Rev[ch], testScr.Chr[ch]};
        for (int i = 0; i < 5; ++i) {
            c.mixer[i]->SetRange(0, kMixerMax);
            c.mixer[i]->SetPosition(start[i]);
        }
    }
}

// Any answer other than Yes keeps the window open.
bool TMyWindow::CanClose() {
    return MessageBox("Do you want to exit?", "TRV_CONV for Windows", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---------------------------------------------------------------- handlers

bool TMyWindow::selectedName(TListBox* list, const TMessage& msg, char (&name)[21]) {
    // A list also reports events that choose nothing, such as a change of focus; these must leave
    // the record alone.
    if (msg.code != LBN_SELCHANGE) return false;
    int index = list->GetSelIndex();
    // A negative index means that no line is selected. Twenty characters and the terminator just
    // fill the 21 of name. On false the name is not written, so callers must test the result
    // before they use it.
    if (index < 0 || list->GetStringLen(index) > 20) return false;
    list->GetSelString(name, 20);
    return true;
}

void TMyWindow::HandleCtrlTempoMsg(TMessage&) {
    testScr.tempo = static_cast<int16_t>(CtrlTempo->GetPosition());
    char label[16];
    // The width of 3 keeps the label's length steady: 90 gives "TEMPO( 90)" and 120 gives
    // "TEMPO(120)", ten characters each, which fit the buffer.
    std::snprintf(label, sizeof label, "TEMPO(%3d)", testScr.tempo);
    StaticTempoL->SetText(label);
}

void TMyWindow::HandleCtrlModuleMsg(TMessage& msg) {
    char name[21];
    if (!selectedName(ListModule, msg, name)) return;
    // getStrNum answers 0 for a name it does not find, so the module stays within 0 to 4 and the
    // table fetched below is not nullptr.
    testScr.module = static_cast<int16_t>(getStrNum(name, sModuleStr, 5));

    // Listed in the order of band(), because the last loop pairs list k with member k.
    TListBox* tones[4] = {ListPc2, ListPc3, ListPc4, ListPc5};
    for (TListBox* list : tones) list->ClearList();
    const char(*table)[17] = toneTable(testScr.module);
    for (int i = 0; i < kToneCount; ++i)
        for (TListBox* list : tones) list->AddString(table[i]);

    // Program numbers mean different sounds on different modules, so a change of module replaces
    // the user's earlier choices with that module's presets. Record and list are set together to
    // keep them in step.
    for (int k = 0; k < 4; ++k) {
        const bandMember& m = band()[k];
        testScr.PChg[m.channel - 1] = m.tones[testScr.module];
        tones[k]->SetSelString(table[m.tones[testScr.module]]);
    }
}

// Serves all four style lists: member supplies both the names to search and, through its pointer
// to a member, the field of the record to set.
void TMyWindow::takeStyle(TListBox* list, const TMessage& msg, const bandMember& member) {
    char name[21];
    // A name in no style table counts as the first style.
    if (selectedName(list, msg, name)) testScr.*member.style = static_cast<int16_t>(std::max(0, styleNumber(member, name)));
}

// Each style handler ties a list to its band member by position. These indexes must follow the
// column order used in the constructor and SetupWindow.
void TMyWindow::HandleCtrlStyle2Msg(TMessage& msg) { takeStyle(ListStyle2, msg, band()[0]); }
void TMyWindow::HandleCtrlStyle3Msg(TMessage& msg) { takeStyle(ListStyle3, msg, band()[1]); }
void TMyWindow::HandleCtrlStyle4Msg(TMessage& msg) { takeStyle(ListStyle4, msg, band()[2]); }
void TMyWindow::HandleCtrlStyle5Msg(TMessage& msg) { takeStyle(ListStyle5, msg, band()[3]); }

// The channel here is an index into the record's arrays, such as kBanjo, not a channel number
// counted from 1.
void TMyWindow::takeTone(TListBox* list, const TMessage& msg, int channel) {
    char name[21];
    // The lookup must use the table that filled the list, which is the current module's; the same
    // name may stand at another number in another table.
    const char(*table)[17] = toneTable(testScr.module);
    if (table && selectedName(list, msg, name))
        testScr.PChg[channel] = static_cast<uint8_t>(getStrNum(name, table, kToneCount));
}

void TMyWindow::HandleCtrlPc2Msg(TMessage& msg) { takeTone(ListPc2, msg, kBanjo); }
void TMyWindow::HandleCtrlPc3Msg(TMessage& msg) { takeTone(ListPc3, msg, kGuitar); }
void TMyWindow::HandleCtrlPc4Msg(TMessage& msg) { takeTone(ListPc4, msg, kMandolin); }
void TMyWindow::HandleCtrlPc5Msg(TMessage& msg) { takeTone(ListPc5, msg, kFiddle); }

// The mixer handlers ignore the message's contents and read the bar's present position. Each
// report therefore stores the whole value, and repeating one does no harm.
void TMyWindow::HandleCtrlVol2Msg(TMessage&) { testScr.Vol[kBanjo] = mixerByte(CtrlVol2); }
void TMyWindow::HandleCtrlVol3Msg(TMessage&) { testScr.Vol[kGuitar] = mixerByte(CtrlVol3); }
void TMyWindow::HandleCtrlVol4Msg(TMessage&) { testScr.Vol[kMandolin] = mixerByte(CtrlVol4); }
void TMyWindow::HandleCtrlVol5Msg(TMessage&) { testScr.Vol[kFiddle] = mixerByte(CtrlVol5); }
void TMyWindow::HandleCtrlPan2Msg(TMessage&) { testScr.Pan[kBanjo] = mixerByte(CtrlPan2); }
void TMyWindow::HandleCtrlPan3Msg(TMessage&) { testScr.Pan[kGuitar] = mixerByte(CtrlPan3); }
void TMyWindow::HandleCtrlPan4Msg(TMessage&) { testScr.Pan[kMandolin] = mixerByte(CtrlPan4); }
void TMyWindow::HandleCtrlPan5Msg(TMessage&) { testScr.Pan[kFiddle] = mixerByte(CtrlPan5); }
void TMyWindow::HandleCtrlExp2Msg(TMessage&) { testScr.Exp[kBanjo] = mixerByte(CtrlExp2); }
void TMyWindow::HandleCtrlExp3Msg(TMessage&) { testScr.Exp[kGuitar] = mixerByte(CtrlExp3); }
void TMyWindow::HandleCtrlExp4Msg(TMessage&) { testScr.Exp[kMandolin] = mixerByte(CtrlExp4); }
void TMyWindow::HandleCtrlExp5Msg(TMessage&) { testScr.Exp[kFiddle] = mixerByte(CtrlExp5); }
void TMyWindow::HandleCtrlRev2Msg(TMessage&) { testScr.Rev[kBanjo] = mixerByte(CtrlRev2); }
void TMyWindow::HandleCtrlRev3Msg(TMessage&) { testScr.Rev[kGuitar] = mixerByte(CtrlRev3); }
void TMyWindow::HandleCtrlRev4Msg(TMessage&) { testScr.Rev[kMandolin] = mixerByte(CtrlRev4); }
void TMyWindow::HandleCtrlRev5Msg(TMessage&) { testScr.Rev[kFiddle] = mixerByte(CtrlRev5); }
void TMyWindow::HandleCtrlChr2Msg(TMessage&) { testScr.Chr[kBanjo] = mixerByte(CtrlChr2); }
void TMyWindow::HandleCtrlChr3Msg(TMessage&) { testScr.Chr[kGuitar] = mixerByte(CtrlChr3); }
void TMyWindow::HandleCtrlChr4Msg(TMessage&) { testScr.Chr[kMandolin] = mixerByte(CtrlChr4); }
void TMyWindow::HandleCtrlChr5Msg(TMessage&) { testScr.Chr[kFiddle] = mixerByte(CtrlChr5); }

// ---------------------------------------------------------------- commands

void TMyWindow::CMFileOpen(TMessage&) {
    copyName(TextName, "*.*");
    TFileDialog dialog(this, SD_CHOOSETEXT, TextName, sizeof TextName);
    if (GetApplication()->ExecDialog(dialog) == IDOK) OpenFile();
}

// Only tests that the chosen text can be opened; nothing is read from it here. SaveFile repeats
// the test, as the file may be gone by then.
void TMyWindow::OpenFile() {
    FILE* text = openForTest(TextName);
    if (!text) {
        MessageBox("CANNOT OPEN THE FILE", "FILE ERROR", kFileError);
        return;
    }
    // The label changes only after the test has passed, so after a failure the window still shows
    // the earlier name.
    StaticText->SetText(TextName);
    std::fclose(text);
}

// Both save commands ask for a name, so a plain save does not silently write over the last file.
void TMyWindow::CMFileSave(TMessage&) { SaveFileAs(); }

void TMyWindow::CMFileSaveAs(TMessage&) { SaveFileAs(); }

void TMyWindow::SaveFileAs() {
    // Starts from the name in the record, which SaveFile updates. A name left in SMFName by a
    // cancelled dialog is thus not offered again.
    copyName(SMFName, testScr.smfName);
    TFileDialog dialog(this, SD_SMFSAVE, SMFName, sizeof SMFName);
    if (GetApplication()->ExecDialog(dialog) == IDOK) SaveFile();
}

void TMyWindow::SaveFile() {
    // If no text was ever chosen, TextName is still the pattern "*.*", which normally names no
    // file, and the save ends here before the record or the label changes.
    FILE* text = openForTest(TextName);
    if (!text) {
        MessageBox("CANNOT OPEN THE TEXT FILE", "FILE ERROR", kFileError);
        return;
    }
    StaticSmf->SetText(SMFName);
    // The conversion is given the record and not the window's own arrays, so both names must be
    // copied before the call.
    copyName(testScr.textName, TextName);
    copyName(testScr.smfName, SMFName);
    warningList warnings;
    conversionExtras extras;
    // Only the address is stored, so warnings must outlive the conversion. Afterwards its count
    // decides whether a box appears; a failed conversion shows the error alone.
    extras.listener = &warnings;
    int result = convertByScript(&testScr, extras);
    std::fclose(text);
    // The conversion leaves no file behind when it fails; say so rather
    // than let the user believe it was written.
    if (result != convOk) MessageBox("CANNOT WRITE THE SMF FILE", "FILE ERROR", kFileError);
    else if (warnings.count > 0) MessageBox(warningsText(TextName, warnings).c_str(), "CHART WARNINGS", kChartWarnings);
}

// The unique_ptr hands the help window over to the application, so this window keeps no pointer to
// it and must not delete it.
void TMyWindow::CMHelp(TMessage&) { GetApplication()->MakeWindow(std::make_unique<THelpWindow>(this)); }

void TMyWindow::CMAbout(TMessage&) {
    MessageBox("TRV_CONV for Windows ver 3.2\n"
               "A string band that plays your chord charts.\n\n"
               "Rolls and back-up learned at many a late-night jam.\n"
               "Chord shapes written down from well-worn fingerboards.\n"
               "For everyone who practises a tune until it swings.",
               "About TRV_CONV", MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- application

TTestApp::TTestApp(const char* name, int cmdShow) : TApplication(name, trvResources(), cmdShow) {}

TTestApp::~TTestApp() = default;

// The main window has no parent and takes the application's name as its title; ownership passes to
// the application.
void TTestApp::InitMainWindow() { SetMainWindow(std::make_unique<TMyWindow>(nullptr, Name().c_str())); }

// The application object lives until Run returns, and the value of Run becomes the result of the
// program.
int WINMAIN() {
    TTestApp app(kAppName, 1);
    return app.Run();
}
