// resource.cpp -- lookup in the resource table the application installed.
#include "framework/resource.h"

namespace {
// Borrowed, not copied: the table must outlive its use here, and the find functions return
// pointers into it. While this is null they find nothing.
const ResourceTable* installed = nullptr;
}

void setResources(const ResourceTable* table) { installed = table; }

// Compares the characters, case included; of duplicate names the first wins.
const MenuResource* findMenu(std::string_view name) {
    if (installed)
        for (const MenuResource& m : installed->menus)
            if (name == m.name) return &m;
    return nullptr;
}

const DialogResource* findDialog(int id) {
    if (installed)
        for (const DialogResource& d : installed->dialogs)
            if (d.id == id) return &d;
    return nullptr;
}

const IconResource* findIcon(std::string_view name) {
    if (installed)
        for (const IconResource& i : installed->icons)
            if (name == i.name) return &i;
    return nullptr;
}
