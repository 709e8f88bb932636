// help_window.cpp -- the help window and its texts.
#include "ui/help_window.h"

#include <cstring>
#include <vector>

#include "conversion/band.h"

// Shows a list of help topics and the text of the one chosen. helpTopics() joins the fixed table
// with the band members' own texts, the constructor measures the dialog units and lays out the
// controls, and SetupWindow() fills the list. A double click or the Help button then copies the
// selected entry's name, and FillEdit() finds the text by that name, so names are the only link
// between list and texts. dbUnit is shared by the whole program and must be set before dbX() or
// dbY() is used for a layout.
TPoint dbUnit;

// A horizontal dialog unit is a quarter of the base width; adding 2 before dividing by 4 rounds to
// the nearest pixel. With a base of 7, 10 units are 72 / 4 = 18 pixels, where plain division would
// give 17.
int dbX(int n) { return (n * dbUnit.x + 2) / 4; }
// A vertical unit is an eighth of the base height, so 4 is added to round. With a base of 15, 35
// units are 529 / 8 = 66 pixels.
int dbY(int n) { return (n * dbUnit.y + 4) / 8; }

namespace {

// The constructor gives these ids to the controls and kResponses picks the handler by them, so a
// new button needs an entry in both places.
enum : int { ID_LISTBOX = 101, ID_BUTTON1 = 102, ID_BUTTON2 = 103, ID_EDIT = 104 };

// What the user may type into the text field.
constexpr int kEditLimit = 49;

// clang-format off
// The topics on the window as a whole; each instrument's follow from the
// band table.
constexpr HelpTopic kWindowTopics[] = {
    {"Text File",
     "Name of <Chord name text file>.\r\n"
     "Please choose this file by\r\n"
     "<Choose Text> in file menu.\r\n"
     "How to write a chord text is told\r\n"
     "in trv_chart(5)."},
    {"Import",
     "<Choose Text> also takes the charts of\r\n"
     "other programs, by extension or content:\r\n"
     "iReal Pro links (irealb://, in a text\r\n"
     "file or a web page), ChordPro (.cho,\r\n"
     ".chopro, .crd, .pro), ABC (.abc) and\r\n"
     "MusicXML (.musicxml, .xml, .mxl).\r\n"
     "Of a file with several tunes, pick one\r\n"
     "in the list that comes up.\r\n"
     "The file is read again at every SMF\r\n"
     "Save and Play, as a chord text is.\r\n"
     "What the import could not follow is\r\n"
     "listed after SMF Save with its line\r\n"
     "in the file. trv_chart(5) says what\r\n"
     "is read of each format."},
    {"Chart",
     "The box under the band shows the chart\r\n"
     "chosen, bar by bar, a row for each line\r\n"
     "(its number on the left), with the\r\n"
     "chords that start in each bar.\r\n"
     "While it plays, the bar playing is\r\n"
     "filled. Click a bar, or move to it with\r\n"
     "the arrow keys and press Enter, to play\r\n"
     "from there. Shift and a click or the\r\n"
     "arrow keys select bars: with Loop\r\n"
     "ticked they are played again and again.\r\n"
     "A setting changed while playing is\r\n"
     "heard from the next bar on.\r\n"
     "Tempo %: every tempo at a percent,\r\n"
     "25 to 400. Count-in: 0 to 4 bars.\r\n"
     "Click: a click on every beat.\r\n"
     "Lead sheet: the chart is read as a\r\n"
     "lead sheet (G/F#, ||, |: :|, N.C.);\r\n"
     "it shows what the chart says."},
    {"SMF Name",
     "Name of Standard MIDI file.\r\n"
     "Please set the file name by\r\n"
     "<SMF Save> in file menu"},
    {"TEMPO",
     "It is the tempo setter: type the number\r\n"
     "or move the scroll bar.\r\n"
     "How many beats in one minute: quarter\r\n"
     "notes, or dotted quarters in 6/8, 9/8\r\n"
     "and 12/8, or half notes in 2/2.\r\n"
     "You can set the value from 20 to 240."},
    {"Module Type",
     "It is sound module setter list box.\r\n"
     "If you choose GM or GS, GM-on or \r\n"
     "GS-reset was inserted in top of data.\r\n"
     "If you choose LA(MT-32) or number\r\n"
     "There is no system exclusive in the data.\r\n"
     "When you set GM GS or LA, you can choose\r\n"
     "tone by tone name.\r\n"
     "In other case, you can choose tone \r\n"
     "by number or Bank-Number conbination."},
    {"Style",
     "These List boxes are picking style setter.\r\n"
     "If you choose Rest, the instrument is\r\n"
     "not played. But the Guitar's list box is\r\n"
     "not include Rest."},
    {"Tone",
     "These list boxes are tone selecter.\r\n"
     "Tone name has no effect to picking style.\r\n"
     "You can play the organ with the banjo picking."},
    {"Volume",  "These scroll bars are volume setter."},
    {"Panpot",  "These scroll bars are panpot setter."},
    {"Express", "These scroll bars are expression setter."},
    {"Reverb",  "These scroll bars are reverb level setter."},
    {"Chorus",  "These scroll bars are chorus level setter."},
    {"Practice",
     "These are set by <Practice...>\r\n"
     "in Options menu. All are off at first.\r\n"
     "Transpose: moves every chord\r\n"
     "-11 to 11 semitones.\r\n"
     "Capo: the fret of each instrument's\r\n"
     "capo, 0 to 7. It plays the same chords.\r\n"
     "Count-in: clicks for 0 to 4 bars\r\n"
     "before the band starts.\r\n"
     "Times: how many times the tune is\r\n"
     "played, 1 to 99.\r\n"
     "Tempo step: each time through is this\r\n"
     "much faster (slower when minus).\r\n"
     "Swing %: 50 is straight, up to 75.\r\n"
     "Mute: the instrument is not played.\r\n"
     "Solo: only the soloed instruments\r\n"
     "are played.\r\n"
     "Bass: the upright bass's style;\r\n"
     "(none) plays no bass.\r\n"
     "My settings win over the chart's:\r\n"
     "the window's settings are used even\r\n"
     "where the chart's head lines set them."},
};
// clang-format on

constexpr TResponse<THelpWindow> kResponses[] = {
    {MsgKind::Child, ID_LISTBOX, &THelpWindow::HandleListBoxMsg},
    {MsgKind::Child, ID_BUTTON1, &THelpWindow::HandleButton1Msg},
    {MsgKind::Child, ID_BUTTON2, &THelpWindow::HandleButton2Msg},
};

} // namespace

// The list is built on the first call and kept until the program ends, so the span stays valid for
// callers. Its entries hold pointers, not copies: the band's key and help strings must live as
// long.
std::span<const HelpTopic> helpTopics() {
    static const std::vector<HelpTopic> topics = [] {
        std::vector<HelpTopic> all(std::begin(kWindowTopics), std::end(kWindowTopics));
        // Band order is kept, and a member without a help text gets no topic.
        for (const bandMember& m : band())
            if (m.help) all.push_back({m.key, m.help});
        return all;
    }();
    return topics;
}

// Positions and sizes inside the window are in dialog units and become pixels here, once; a later
// change of dbUnit does not move controls already made.
THelpWindow::THelpWindow(TWindow* parent) : TWindow(parent, "HELP SYSTEM") {
    DisableAutoCreate();
    Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    Attr.X = 100;
    Attr.Y = 40;
    long units = GetDialogBaseUnits();
    // The low 16 bits hold the base width and the high 16 the base height. This has to come before
    // the first dbX() or dbY() below, which would otherwise work with the earlier value.
    dbUnit = {static_cast<int>(units & 0xFFFF), static_cast<int>((units >> 16) & 0xFFFF)};
    // The 170 by 140 units are meant for the inside, so the borders on both sides are added, and
    // the caption to the height. With a base width of 8 the inside is 340 pixels wide.
    Attr.W = dbX(170) + 2 * GetSystemMetrics(SystemMetric::BorderWidth);
    Attr.H = dbY(140) + 2 * GetSystemMetrics(SystemMetric::BorderHeight) +
             GetSystemMetrics(SystemMetric::CaptionHeight);

    ListBox = add<TListBox>(ID_LISTBOX, dbX(10), dbY(10), dbX(110), dbY(40), LBS_STANDARD);
    add<TButton>(ID_BUTTON1, "Help", dbX(130), dbY(10), dbX(30), dbY(15), true);
    add<TButton>(ID_BUTTON2, "Close", dbX(130), dbY(35), dbX(30), dbY(15));
    // The field spans units 90 to 135 of the 140, under its label at 80. Help lines end in CR LF,
    // hence the multiline style, and longer texts are reached with the scroll bars.
    Edit = add<TEdit>(ID_EDIT, "", dbX(10), dbY(90), dbX(150), dbY(45),
                      WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                      kEditLimit);
    // The label's id of -1 matches no entry in kResponses.
    add<TStatic>(-1, "Information:", dbX(10), dbY(80), dbX(80), dbY(10));
}

THelpWindow::~THelpWindow() = default;

// The window's own table is tried first; TWindow sees a message only when no entry took it.
bool THelpWindow::Dispatch(TMessage& msg) { return respond(*this, kResponses, msg) || TWindow::Dispatch(msg); }

void THelpWindow::SetupWindow() {
    TWindow::SetupWindow();
    // Only names go into the list. Since the text is later found by name, the list may show them
    // in another order than helpTopics() has.
    for (const HelpTopic& topic : helpTopics()) ListBox->AddString(topic.name);
    ListBox->SetSelIndex(0);
}

// The comparison is exact, so "Tempo" would not find "TEMPO". The loop does not stop at a match:
// of two topics with one name, the later one's text would stay in the field, so a band member's
// key should not repeat a window topic's name.
void THelpWindow::FillEdit(const char* SelString) {
    for (const HelpTopic& topic : helpTopics())
        if (std::strcmp(SelString, topic.name) == 0) Edit->SetText(topic.HelpStr);
}

void THelpWindow::HandleListBoxMsg(TMessage& msg) {
    // Other notices from the list, such as a changed selection, leave the text alone; moving
    // through the topics does not show them.
    if (msg.code != LBN_DBLCLK) return;
    // Room for 25 characters and the closing zero. A topic's name must fit in that, since a
    // shortened one would match nothing in FillEdit().
    char SelString[26];
    // A negative result means there is no selected name to look up, and the field keeps its text.
    if (ListBox->GetSelString(SelString, 25) >= 0) FillEdit(SelString);
}

// Takes the same path as a double click but needs no check of the message's code.
void THelpWindow::HandleButton1Msg(TMessage&) {
    char SelString[26];
    if (ListBox->GetSelString(SelString, 25) >= 0) FillEdit(SelString);
}

void THelpWindow::HandleButton2Msg(TMessage&) { CloseWindow(); }
