// trv_res.cpp -- menu, dialog layouts (in dialog units) and icon.
#include "ui/trv_res.h"

#include "framework/dialog.h"
#include "framework/window.h"

#include "ui/trv_icon.xpm"

namespace {

constexpr unsigned kDialogFrame = WS_POPUP | WS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
constexpr unsigned kFileList = LBS_STANDARD | WS_TABSTOP;

// The file dialogs share one layout; the code of the file dialog gives the
// controls their roles by id.
std::vector<DialogItemResource> fileDialogItems() {
    using K = DialogItemKind;
    // The id -1 marks fixed labels that need no lookup; the other ids are how the dialog's code
    // finds its controls. Both file dialogs get their own copy of this list. The buttons end at
    // 146 + 50 = 196, inside the width of 202.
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

ResourceTable makeResources() {
    using K = DialogItemKind;
    ResourceTable table;
    // An entry with a null text and command 0 divides groups of items. The ampersand marks the
    // shortcut letter, and the optional third value is a key that sends the command directly.
    table.menus = {
        {"COMMANDS",
         {
             {"File (&F)",
              {{"Choose Text(&T)", CM_FILEOPEN},
               {"SMF Save(&S)", CM_FILESAVE},
               {nullptr, 0},
               {"Play(&P)", CM_PLAY, KEY_F5},
               {"Stop(&O)", CM_STOP, KEY_ESCAPE},
               {nullptr, 0},
               {"Exit(&X)", CM_EXIT}}},
             {"Help(&H)", {{"Help(&H)", CM_HELP}, {"About(&A)", CM_ABOUT}}},
         }},
    };
    // Each layout is found by its SD_ number, so that must match the one given to the dialog
    // object. In the input dialog the buttons span 47 to 133 of 180, which leaves 47 on both
    // sides.
    table.dialogs = {
        {SD_CHOOSETEXT, "Choose Text", 20, 24, 202, 130, kDialogFrame, fileDialogItems()},
        {SD_SMFSAVE, "SMF Save format1", 20, 24, 202, 130, kDialogFrame, fileDialogItems()},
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
    table.icons = {{"IDI_TRVCONV", trv_icon_xpm}};
    return table;
}

} // namespace

const ResourceTable& trvResources() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the application that holds it.
    static const ResourceTable table = makeResources();
    return table;
}
