// dialog.cpp -- dialogs laid out from resources, and the file dialog.
#include "framework/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "framework/controls.h"

namespace fs = std::filesystem;

// Adding half the divisor rounds non-negative units to the nearest pixel: with a base width of 7,
// 5 units give (35 + 2) / 4 = 9, where plain division would give 8.
int dialogUnitsX(int units) { return (units * desktop().dialogBaseUnits().x + 2) / 4; }
int dialogUnitsY(int units) { return (units * desktop().dialogBaseUnits().y + 4) / 8; }

TDialog::TDialog(TWindow* parent, int resourceId) : TWindow(parent, ""), resourceId_(resourceId) {
    const DialogResource* layout = findDialog(resourceId);
    if (!layout) throw std::runtime_error("no dialog resource " + std::to_string(resourceId));
    SetCaption(layout->caption);
    EnableKBHandler();
    Attr.Style = layout->style;
    // A layout gives the client area; the frame adds its border and caption.
    int border = frameThickness(layout->style);
    int caption = (layout->style & WS_CAPTION) ? GetSystemMetrics(SystemMetric::CaptionHeight) : 0;
    // Layout positions count from the parent's Attr position, or from 0,0 when there is no parent.
    int originX = parent ? parent->Attr.X : 0;
    int originY = parent ? parent->Attr.Y : 0;
    Attr.X = originX + dialogUnitsX(layout->x);
    Attr.Y = originY + dialogUnitsY(layout->y);
    Attr.W = dialogUnitsX(layout->w) + 2 * border;
    Attr.H = dialogUnitsY(layout->h) + 2 * border + caption;

    for (const DialogItemResource& it : layout->items) {
        int x = dialogUnitsX(it.x), y = dialogUnitsY(it.y);
        int w = dialogUnitsX(it.w), h = dialogUnitsY(it.h);
        // Items may come without text; the controls take a string_view, which must not be built
        // from a null pointer.
        const char* text = it.text ? it.text : "";
        switch (it.kind) {
        case DialogItemKind::Static: add<TStatic>(it.id, text, x, y, w, h, it.style); break;
        case DialogItemKind::Edit: add<TEdit>(it.id, text, x, y, w, h, it.style); break;
        case DialogItemKind::ListBox: add<TListBox>(it.id, x, y, w, h, it.style); break;
        case DialogItemKind::CheckBox: add<TCheckBox>(it.id, text, x, y, w, h); break;
        case DialogItemKind::Button:
            add<TButton>(it.id, text, x, y, w, h, (it.style & BS_DEFPUSHBUTTON) != 0);
            break;
        }
    }
}

// The outcome is stored before closing, so ended() and result() already hold it while shutDown()
// runs.
void TDialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
    shutDown();
}

bool TDialog::Dispatch(TMessage& msg) {
    // Check boxes report BN_CLICKED too, so the cast makes sure that only a push button with one
    // of these ids ends the dialog. Ok() and Cancel() are virtual: a derived dialog may decide to
    // stay open.
    if (msg.kind == MsgKind::Child && msg.code == BN_CLICKED &&
        dynamic_cast<TButton*>(ChildWithId(msg.id))) {
        if (msg.id == IDOK) {
            Ok();
            return true;
        }
        if (msg.id == IDCANCEL) {
            Cancel();
            return true;
        }
    }
    return TWindow::Dispatch(msg);
}

namespace {

// Shared by all file dialogs of the process; written only when one is accepted in Ok().
std::string lastFileFolder;

// std::tolower is undefined for negative values, which a plain char may hold in non-ASCII names.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Compares character by character; a star tries the rest of the pattern on each remaining tail of
// the name. For "song.MID" and "*.mid" the tails "song.MID" to "g.MID" fail and ".MID" matches.
bool globMatch(const char* name, const char* pat) {
    for (; *pat; ++pat, ++name) {
        if (*pat == '*') {
            while (pat[1] == '*') ++pat;
            for (const char* rest = name;; ++rest) {
                if (globMatch(rest, pat + 1)) return true;
                // Tested after the match, so the empty tail is tried as well and "a*" matches "a".
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*pat != '?' && lower(*pat) != lower(*name)) return false;
    }
    return *name == '\0';
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool isFolder(const std::string& path) {
    std::error_code ec;
    // The error_code overload doesn't throw; a path that can't be examined counts as no folder.
    return !path.empty() && fs::is_directory(path, ec);
}

std::string trimmed(const std::string& s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string startFolder() {
    // Checked again on each use, since the folder may have been removed in the meantime.
    if (isFolder(lastFileFolder)) return lastFileFolder;
    std::error_code ec;
    std::string     cwd = fs::current_path(ec).string();
    return ec ? std::string("/") : cwd;
}

} // namespace

bool matchesPattern(const std::string& name, const std::string& pattern) {
    for (size_t start = 0;;) {
        // Without a further ';' find gives npos, which min turns into the end of the string.
        // "*.rag;*.txt" yields 0 to 5, then 6 to 11.
        const size_t end = std::min(pattern.find(';', start), pattern.size());
        const std::string one = pattern.substr(start, end - start);
        // "*.*" is handled apart because globMatch would demand a dot, leaving out names such as
        // "README". Empty parts of a list match nothing.
        if (one == "*.*" || (!one.empty() && globMatch(name.c_str(), one.c_str()))) return true;
        if (end == pattern.size()) return false;
        start = end + 1;
    }
}

// The buffer stays the caller's: it must outlive the dialog and hold a terminated string before
// SetupWindow() reads it.
TFileDialog::TFileDialog(TWindow* parent, int resourceId, char* path, std::size_t pathSize)
    : TDialog(parent, resourceId), path_(path), pathSize_(pathSize) {}

const std::string& TFileDialog::lastFolder() { return lastFileFolder; }

std::string TFileDialog::resolved(const std::string& text) const {
    fs::path p;
    if (text == "~" || text.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        // Skips the slash along with the tilde, because appending an absolute path would replace
        // the home folder. "~" alone leaves an empty remainder.
        p = fs::path(home ? home : "/") / text.substr(text.size() > 1 ? 2 : 1);
    } else {
        p = fs::path(text);
        if (p.is_relative()) p = fs::path(folder_) / p;
    }
    return withoutTrailingSlash(p.lexically_normal().string());
}

void TFileDialog::SetupWindow() {
    TDialog::SetupWindow();
    std::string start = path_;
    // Set before resolved() is called, which places relative paths under folder_.
    folder_ = startFolder();
    std::string name = start;
    auto        slash = start.rfind('/');
    if (slash != std::string::npos) {
        std::string folder = resolved(start.substr(0, slash + 1));
        if (isFolder(folder)) folder_ = folder;
        name = start.substr(slash + 1);
    }
    if (hasWildcard(name)) {
        pattern_ = name;
    } else if (!name.empty()) {
        std::string ext = fs::path(name).extension().string();
        // A file name lists its own kind: "song.mid" gives "*.mid", while a name without extension
        // lists everything.
        pattern_ = ext.empty() ? "*.*" : "*" + ext;
    }
    // Comes after pattern_ is settled, since filling the lists filters by it.
    changeFolder(folder_);
    if (auto* edit = item<TEdit>(ID_FNAME)) edit->SetText(name.empty() ? pattern_ : name);
}

void TFileDialog::changeFolder(const std::string& folder) {
    folder_ = folder;
    if (auto* path = item<TStatic>(ID_FPATH)) path->SetText(folder_);
    fillLists();
}

void TFileDialog::fillLists() {
    auto* files = item<TListBox>(ID_FLIST);
    auto* dirs = item<TListBox>(ID_DIRLIST);
    if (files) files->ClearList();
    if (dirs) {
        dirs->ClearList();
        if (folder_ != "/") dirs->AddString("[..]");
    }
    std::error_code ec;
    // With ec, a folder that can't be opened or a failing step ends the loop instead of throwing;
    // entries added so far stay.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from ec, so one entry that can't be examined doesn't stop the listing; it is
        // then treated as a file.
        std::error_code kind;
        if (it->is_directory(kind)) {
            // Dispatch() strips these brackets by position, so both places must change together.
            if (dirs) dirs->AddString("[" + name + "]");
        } else if (files && matchesPattern(name, pattern_)) {
            files->AddString(name);
        }
    }
}

bool TFileDialog::Dispatch(TMessage& msg) {
    if (msg.kind == MsgKind::Child && (msg.id == ID_FLIST || msg.id == ID_DIRLIST)) {
        auto* list = item<TListBox>(msg.id);
        auto* edit = item<TEdit>(ID_FNAME);
        if (!list || !edit || list->GetSelIndex() < 0) return true;
        std::string entry = list->GetString(list->GetSelIndex());
        if (msg.id == ID_DIRLIST) entry = entry.substr(1, entry.size() - 2) + "/" + pattern_;
        if (msg.code == LBN_SELCHANGE) edit->SetText(entry);
        // Ok() reads the name field, not the list, so the entry must already be there from an
        // LBN_SELCHANGE.
        if (msg.code == LBN_DBLCLK) Ok();
        return true;
    }
    return TDialog::Dispatch(msg);
}

// Only a path that fits the buffer, in an existing folder, ends the dialog. A folder or a pattern
// refreshes the lists, and the other cases leave the dialog open with the caller's buffer
// untouched.
void TFileDialog::Ok() {
    auto* edit = item<TEdit>(ID_FNAME);
    if (!edit) return;
    std::string text = trimmed(edit->GetText());
    if (text.empty()) return;
    std::string full = resolved(text);
    if (isFolder(full)) {
        changeFolder(full);
        edit->SetText(pattern_);
        return;
    }
    fs::path    chosen(full);
    std::string folder = chosen.parent_path().string();
    if (!isFolder(folder)) {
        MessageBox(("There is no folder " + folder + ".").c_str(), GetCaption().c_str(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (hasWildcard(chosen.filename().string())) {
        // Stored before changeFolder(), which lists the files by the new pattern.
        pattern_ = chosen.filename().string();
        changeFolder(folder);
        edit->SetText(pattern_);
        return;
    }
    // The terminating NUL needs a place too: a buffer of 80 takes at most 79 characters.
    if (full.size() + 1 > pathSize_) {
        std::string why = "The path is too long: " + std::to_string(full.size()) +
                          " characters, at most " + std::to_string(pathSize_ - 1) + ".";
        MessageBox(why.c_str(), GetCaption().c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The file itself isn't checked for existence, so callers may receive the path of a file yet
    // to be created.
    std::memcpy(path_, full.c_str(), full.size() + 1);
    lastFileFolder = folder;
    EndDialog(IDOK);
}
