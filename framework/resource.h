// resource.h -- the program's resources (menus, dialog layouts, icons) as
// data. A program hands its table to the application object; windows and
// dialogs then find their menu by name and their layout by number.
#pragma once

#include <string_view>
#include <vector>

// Window styles (frames) and control styles, or'ed together.
enum : unsigned {
    WS_OVERLAPPED  = 0x0001, // normal top-level window
    WS_POPUP       = 0x0002, // pop-up window
    WS_CAPTION     = 0x0004,
    WS_SYSMENU     = 0x0008,
    WS_THICKFRAME  = 0x0010, // sizing border
    WS_MINIMIZEBOX = 0x0020,
    WS_MAXIMIZEBOX = 0x0040,
    WS_MODALFRAME  = 0x0080, // dialog frame
    WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                          WS_MINIMIZEBOX | WS_MAXIMIZEBOX,

    WS_BORDER      = 0x0100, // control border
    WS_TABSTOP     = 0x0200,
    WS_VSCROLL     = 0x0400,
    WS_HSCROLL     = 0x0800,
    LBS_NOTIFY     = 0x1000, // list box tells its window about clicks
    LBS_SORT       = 0x2000, // list box keeps its entries sorted
    LBS_STANDARD   = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER,
    ES_MULTILINE   = 0x4000,
    ES_AUTOHSCROLL = 0x8000,
    ES_AUTOVSCROLL = 0x10000,
    BS_DEFPUSHBUTTON = 0x20000,
    SS_NOPREFIX    = 0x40000, // static text shows '&' as it is
};

// Keys a menu item may answer to anywhere in its window (X key symbols).
enum : int {
    KEY_ESCAPE = 0xff1b,
    KEY_F5     = 0xffc2,
};

struct MenuItemResource {
    const char* text;  // nullptr: separator
    int         command;
    int         shortcut = 0; // a KEY_ value; 0: none
};

struct MenuPopupResource {
    const char*                   text;
    std::vector<MenuItemResource> items;
};

struct MenuResource {
    const char*                    name;
    std::vector<MenuPopupResource> popups;
};

enum class DialogItemKind { Static, Edit, ListBox, Button, CheckBox };

// One control of a dialog layout; place and size in dialog units.
struct DialogItemResource {
    int            id;
    DialogItemKind kind;
    const char*    text;
    int            x, y, w, h;
    unsigned       style;
};

struct DialogResource {
    int                             id;
    const char*                     caption;
    int                             x, y, w, h; // dialog units
    unsigned                        style;
    std::vector<DialogItemResource> items;
};

// An icon as XPM text: "w h colours 1", one line per colour, one per row.
struct IconResource {
    const char*        name;
    const char* const* xpm;
};

struct ResourceTable {
    std::vector<MenuResource>   menus;
    std::vector<DialogResource> dialogs;
    std::vector<IconResource>   icons;
};

// The table in use (set by the application object); nullptr before.
void setResources(const ResourceTable* table);
const MenuResource*   findMenu(std::string_view name);
const DialogResource* findDialog(int id);
const IconResource*   findIcon(std::string_view name);
