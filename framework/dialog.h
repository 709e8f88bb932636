// dialog.h -- modal dialogs made from a layout resource, and the file
// dialog built on the layout of a name field, the current folder, a file
// list, a folder list, OK and Cancel.
#pragma once

#include <cstddef>
#include <string>

#include "framework/window.h"

// Dialog units to pixels for the current dialog font.
int dialogUnitsX(int units);
int dialogUnitsY(int units);

class TDialog : public TWindow {
public:
    // Lays the dialog out from resource resourceId (captions, controls).
    TDialog(TWindow* parent, int resourceId);

    int resourceId() const { return resourceId_; }

    // Ends the modal run with result (the id of a button).
    void EndDialog(int result);
    bool ended() const { return ended_; }
    int  result() const { return result_; }

    // Button 1 and Enter; ends with IDOK.
    virtual void Ok() { EndDialog(IDOK); }
    // Button 2, Escape and the frame's close; ends with IDCANCEL.
    virtual void Cancel() { EndDialog(IDCANCEL); }

    bool Dispatch(TMessage& msg) override;
    void frameCloseRequested() override { Cancel(); }
    bool closesOnEscape() const override { return true; }

    template <class C>
    C* item(int id) const {
        return dynamic_cast<C*>(ChildWithId(id));
    }

private:
    int  resourceId_;
    bool ended_ = false;
    int  result_ = IDCANCEL;
};

// Child ids the file dialog gives its roles to.
enum : int {
    ID_FNAME    = 4095, // name or pattern
    ID_FPATH    = 4094, // current folder
    ID_FLIST    = 4093, // files matching the pattern
    ID_DIRLIST  = 4092, // folders to change to
};

// Picks a file. Starts from the text in the buffer: a pattern ("*.MID",
// or a list of them, "*.rag;*.txt")
// lists the matching files of the folder; a path starts in its folder. On
// OK the buffer receives the chosen file's full path; on Cancel it keeps
// what it held. Patterns match without regard to case and "*.*" matches
// every file.
class TFileDialog : public TDialog {
public:
    TFileDialog(TWindow* parent, int resourceId, char* path, std::size_t pathSize);

    void SetupWindow() override;
    void Ok() override;
    bool Dispatch(TMessage& msg) override;

    const std::string& folder() const { return folder_; }
    const std::string& pattern() const { return pattern_; }

    // The folder the last file dialog closed with OK was in.
    static const std::string& lastFolder();

private:
    void changeFolder(const std::string& folder);
    void fillLists();
    // The name field's text as a path: absolute, "~" expanded, normalised.
    std::string resolved(const std::string& text) const;

    char*       path_;
    std::size_t pathSize_;
    std::string folder_;
    std::string pattern_ = "*.*";
};

// Whether name matches pattern ('*', '?'; case ignored; "*.*" is "*"), or
// one of the patterns of a list parted by ';' ("*.rag;*.txt").
bool matchesPattern(const std::string& name, const std::string& pattern);
