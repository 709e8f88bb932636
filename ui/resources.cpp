// resources.cpp -- menu, dialog layouts (in dialog units) and icon.
#include "ui/resources.h"

#include "conversion/band.h"
#include "framework/dialog.h"
#include "framework/window.h"

#include "ui/practice_dialog.h"
#include "ui/trv_icon.xpm"

namespace {

// SD_INPUT is the one dialog that spells out its own flags, because it goes without WS_MODALFRAME.
constexpr unsigned kDialogFrame = WS_POPUP | WS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
// LBS_STANDARD includes sorting, which suits names of files and directories. Lists whose row
// numbers carry meaning, such as the bass's styles, spell out their flags without it: sorted, row
// 0 need not be "(none)" and the practice dialog would store the wrong style.
constexpr unsigned kFileList = LBS_STANDARD | WS_TABSTOP;

// The Practice dialog's columns, one a part.
constexpr int kPracticeColumnX = 38, kPracticeColumnStep = 50;

// The file dialogs share one layout; the code of the file dialog gives the
// controls their roles by id.
std::vector<DialogItemResource> fileDialogItems() {
    using K = DialogItemKind;
    // Labels share the id -1 and cannot be told apart by it; text that changes needs an id of its
    // own, as the path line has. The letter after an ampersand is the control's Alt key, so no two
    // controls here may share one, and W must stay free for the box notationDialogItems adds. The
    // lists end at 126, inside the 130 units of the dialogs that use this layout as it is.
    return {
        // id         kind        text          x    y   w   h  style
        {-1,          K::Static,  "Name(&N):",   6,   8, 42, 10, 0},
        {ID_FNAME,    K::Edit,    "",           48,   6, 92, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {-1,          K::Static,  "Dir:",        6,  20, 42, 10, 0},
        {ID_FPATH,    K::Static,  "",           48,  20, 92, 10, SS_NOPREFIX},
        {-1,          K::Static,  "File(&F):",   6,  32, 64, 10, 0},
        {ID_FLIST,    K::ListBox, "",            6,  44, 64, 82, kFileList},
        {-1,          K::Static,  "Dir(&D):",   76,  32, 64, 10, 0},
        {ID_DIRLIST,  K::ListBox, "",           76,  44, 64, 82, kFileList},
        {IDOK,        K::Button,  "&OK",       146,   5, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL,    K::Button,  "Cancel(&C)", 146, 23, 50, 14, WS_TABSTOP},
    };
}

// The notation save dialogs: the file dialog's layout, and under it a box
// to write every time through a repeated section out.
std::vector<DialogItemResource> notationDialogItems() {
    // The added box starts at 130, just below the lists, and ends at 142. That is why the notation
    // dialogs are 146 high where the plain file dialogs are 130.
    std::vector<DialogItemResource> items = fileDialogItems();
    items.push_back({ID_N_UNROLL, DialogItemKind::CheckBox, "Repeats written out(&W)", 6, 130, 120, 12, WS_TABSTOP});
    return items;
}

// The Practice dialog: numbers in fields, a box per instrument to mute and
// to solo, the bass's style in a one-line list.
std::vector<DialogItemResource> practiceItems() {
    using K = DialogItemKind;
    constexpr unsigned kField = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // The number fields need the ids listed in kNumbers, since the dialog fills and reads them by
    // id alone. The last three rows are headings at the left of the part columns, whose controls
    // the loop below adds at nearly the same heights.
    std::vector<DialogItemResource> items = {
        // id              kind        text                 x    y   w   h  style
        {-1,               K::Static,  "Transpose(&T):",     6,   8, 56, 10, 0},
        {ID_P_TRANSPOSE,   K::Edit,    "",                  64,   6, 24, 12, kField},
        {-1,               K::Static,  "Count-in(&I):",    100,   8, 56, 10, 0},
        {ID_P_COUNTIN,     K::Edit,    "",                 158,   6, 24, 12, kField},
        {-1,               K::Static,  "Times(&M):",         6,  24, 56, 10, 0},
        {ID_P_TIMES,       K::Edit,    "",                  64,  22, 24, 12, kField},
        {-1,               K::Static,  "Tempo step(&E):",  100,  24, 56, 10, 0},
        {ID_P_STEP,        K::Edit,    "",                 158,  22, 24, 12, kField},
        {-1,               K::Static,  "Swing %(&W):",       6,  40, 56, 10, 0},
        {ID_P_SWING,       K::Edit,    "",                  64,  38, 24, 12, kField},
        {-1,               K::Static,  "Capo:",              6,  58, 30, 10, 0},
        {-1,               K::Static,  "Mute:",              6,  74, 30, 10, 0},
        {-1,               K::Static,  "Solo:",              6,  88, 30, 10, 0},
    };
    // A column per part: the string band's, then the bass, which takes no capo.
    for (int p = 0; p < kParts; ++p) {
        const char* name = partMember(p).name;
        // Part 0 starts at 38, part 1 at 88, part 2 at 138. The boxes are 48 wide, so a step of 50
        // leaves 2 units between neighbours.
        const int x = kPracticeColumnX + kPracticeColumnStep * p;
        // The bass keeps its place in the row of columns but has only the two boxes, whose
        // captions already name it.
        if (p != kBassPart) {
            items.push_back({-1, K::Static, name, x, 50, 38, 8, 0});
            // The fiddle has no frets for a capo.
            if (takesCapo(partMember(p))) items.push_back({ID_P_CAPO + p, K::Edit, "", x, 58, 24, 12, kField});
        }
        // Base id plus part number is the same sum the dialog uses to find the box, so a part's
        // mute and solo reach the right element of the settings. The bases lie 10 apart, which
        // limits the number of parts.
        items.push_back({ID_P_MUTE + p, K::CheckBox, name, x, 72, 48, 12, 0});
        items.push_back({ID_P_SOLO + p, K::CheckBox, name, x, 86, 48, 12, 0});
    }
    // In Tab order after the columns.
    items.insert(items.end(), {
        {-1,        K::Static,   "Bass(&B):",                            6, 104,  40, 10, 0},
        {ID_P_BASS, K::ListBox,  "",                                    48, 103,  70,  9, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
        {ID_P_VOICING, K::CheckBox, "Player's shapes(&A)",              124, 102,  80, 12, 0},
        {ID_P_NOTATION, K::CheckBox, "Lead sheet(&L)",                  210, 102,  78, 12, 0},
        {ID_P_WINS, K::CheckBox, "My settings win over the chart's(&Y)", 6, 120, 180, 12, 0},
        {IDOK,      K::Button,   "&OK",                                 56, 140,  50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL,  K::Button,   "Cancel(&C)",                         112, 140,  50, 14, WS_TABSTOP},
    });
    return items;
}

// Builds the whole table in memory: menus first, then the dialogs, then the icon. The layouts take
// their part names and columns from the band table, so a change to the parts changes the Practice
// dialog without an edit here.
ResourceTable makeResources() {
    using K = DialogItemKind;
    ResourceTable table;
    // A row with no text and id 0 parts one group of commands from the next. Play and Stop also
    // name a key, so they can be reached without opening the menu.
    table.menus = {
        {"COMMANDS",
         {
             {"File (&F)",
              {{"Choose Text(&T)", CM_FILEOPEN},
               {"Recent Charts...(&R)", CM_RECENT},
               {"SMF Save(&S)", CM_FILESAVE},
               {"Save MusicXML...(&M)", CM_SAVEXML},
               {"Save Tab...(&B)", CM_SAVETAB},
               {"Save PDF...(&D)", CM_SAVEPDF},
               {nullptr, 0},
               {"Play(&P)", CM_PLAY, KEY_F5},
               {"Stop(&O)", CM_STOP, KEY_ESCAPE},
               {nullptr, 0},
               {"Exit(&X)", CM_EXIT}}},
             {"Options(&O)", {{"Practice...(&P)", CM_PRACTICE}}},
             {"Help(&H)", {{"Help(&H)", CM_HELP}, {"About(&A)", CM_ABOUT}}},
         }},
    };
    // Each call of fileDialogItems or notationDialogItems returns a fresh vector, so the dialogs
    // share a layout but no data. Choose Text and SMF Save differ only in id and caption.
    table.dialogs = {
        {SD_CHOOSETEXT, "Choose Text", 20, 24, 202, 130, kDialogFrame, fileDialogItems()},
        {SD_SMFSAVE, "SMF Save format1", 20, 24, 202, 130, kDialogFrame, fileDialogItems()},
        {SD_XMLSAVE, "Save MusicXML", 20, 24, 202, 146, kDialogFrame, notationDialogItems()},
        {SD_TABSAVE, "Save Tab", 20, 24, 202, 146, kDialogFrame, notationDialogItems()},
        {SD_PDFSAVE, "Save PDF", 20, 24, 202, 146, kDialogFrame, notationDialogItems()},
        // The Cancel label is the word in half-width katakana.
        {SD_INPUT, "", 20, 24, 180, 64, WS_POPUP | WS_CAPTION | WS_SYSMENU,
         {
             {4091, K::Static, "", 10, 8, 160, 10, 0},
             {4090, K::Edit, "", 10, 20, 160, 12, WS_BORDER | ES_AUTOHSCROLL},
             {IDOK, K::Button, "&OK", 47, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
             {IDCANCEL, K::Button, "\xEF\xBD\xB7\xEF\xBD\xAC\xEF\xBE\x9D\xEF\xBD\xBE\xEF\xBE\x99(&C)", 93, 42, 40,
              14, WS_TABSTOP},
         }},
    };
    // The width grows with the parts: five of them give 38 + 250 + 6 = 294. It must also hold the
    // row of the Lead sheet box, which ends at 288 however many parts there are. The buttons end
    // at 154, inside the height of 160.
    table.dialogs.push_back({SD_PRACTICE, "Practice", 20, 24, kPracticeColumnX + kPracticeColumnStep * kParts + 6, 160,
                             kDialogFrame, practiceItems()});
    // The list and the Cancel button both end at 254, which leaves the same margin of 6 on the
    // right as on the left.
    table.dialogs.push_back({SD_RECENT, "Recent Charts", 20, 24, 260, 120, kDialogFrame,
                             {
                                 {ID_R_LIST, K::ListBox, "", 6, 6, 248, 88, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
                                 {IDOK, K::Button, "&OK", 146, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                                 {IDCANCEL, K::Button, "Cancel(&C)", 204, 100, 50, 14, WS_TABSTOP},
                             }});
    // The Recent Charts layout made 20 units taller, all of it given to the list: 108 high instead
    // of 88, with the buttons at 120 instead of 100.
    table.dialogs.push_back({SD_TUNES, "Choose Tune", 20, 24, 260, 140, kDialogFrame,
                             {
                                 {ID_T_LIST, K::ListBox, "", 6, 6, 248, 108, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
                                 {IDOK, K::Button, "&OK", 146, 120, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                                 {IDCANCEL, K::Button, "Cancel(&C)", 204, 120, 50, 14, WS_TABSTOP},
                             }});
    // OK first, so that it has the focus and Enter closes the box.
    table.dialogs.push_back({SD_WARNINGS, "CHART WARNINGS", 20, 24, 300, 154, kDialogFrame,
                             {
                                 {IDOK, K::Button, "&OK", 244, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                                 {ID_W_HEAD, K::Static, "", 6, 6, 288, 20, SS_NOPREFIX},
                                 {ID_W_LIST, K::Edit, "", 6, 28, 288, 100,
                                  WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
                             }});
    // Cancel alone takes the focus: Enter, Space and Escape all stop the save.
    table.dialogs.push_back({SD_SAVING, "SMF Save", 20, 24, 220, 56, kDialogFrame,
                             {
                                 {ID_S_TEXT, K::Static, "", 6, 8, 208, 20, SS_NOPREFIX},
                                 {IDCANCEL, K::Button, "Cancel(&C)", 85, 36, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                             }});
    // The picture is an array compiled in from the XPM header, so no icon file is read at run
    // time.
    table.icons = {{"IDI_TRVCONV", trv_icon_xpm}};
    return table;
}

} // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid, and being const it cannot change under a dialog that is open. Later
// calls return the same object. Building it on demand, not as a global, keeps the calls to
// partMember from running before main merely because this file was linked in.
const ResourceTable& trvResources() {
    static const ResourceTable table = makeResources();
    return table;
}
