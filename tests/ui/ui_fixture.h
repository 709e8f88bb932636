// ui_fixture.h -- the main window on a screenless desktop, and a scratch
// folder for the files a test converts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/scripted_desktop.h"
#include "ui/main_window.h"
#include "ui/resources.h"

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trv_ui_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    std::string write(const std::string& name, const std::string& contents) const {
        std::ofstream(path_ / name, std::ios::binary) << contents;
        return *this / name;
    }

private:
    std::filesystem::path path_;
};

// The windows of the tests read and write their settings and memory under
// a HOME of the tests' own, never the user's; each window starts with
// nothing remembered.
inline void forgetWindows() {
    static ScratchFolder home;
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
    std::filesystem::remove(windowStatePath());
}

// A made and set-up main window, as the program starts it.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        app.InitMainWindow();
        window = static_cast<TMyWindow*>(app.GetMainWindow());
        window->Create();
    }

    TListBox*   list(int id) const { return dynamic_cast<TListBox*>(window->ChildWithId(id)); }
    TScrollBar* bar(int id) const { return dynamic_cast<TScrollBar*>(window->ChildWithId(id)); }

    static std::string selected(const TListBox* l) {
        return l->GetSelIndex() < 0 ? std::string("(none)") : l->GetString(l->GetSelIndex());
    }

    // Choose Text and SMF Save, their dialogs answered with path.
    void chooseText(const std::string& path) {
        desk.answerFileDialog(path);
        window->SendCommand(CM_FILEOPEN);
    }
    void saveAs(const std::string& path) {
        desk.answerFileDialog(path);
        window->SendCommand(CM_FILESAVE);
    }

    // The texts of the boxes shown since the last call, each checked to be
    // the program's file error box.
    std::vector<std::string> fileErrors() {
        std::vector<std::string> texts;
        for (const ScriptedDesktop::Box& b : desk.boxes) {
            EXPECT_EQ(b.caption, "FILE ERROR") << b.text;
            EXPECT_EQ(b.style, unsigned(MB_OK | MB_ICONEXCLAMATION)) << b.text;
            texts.push_back(b.text);
        }
        desk.boxes.clear();
        return texts;
    }

    // Moves a scroll bar as one user action and ends the action.
    static void scroll(TScrollBar* b, ScrollAction action, int pos = 0) {
        b->userScroll(action, pos);
        b->userEndScroll();
    }

    bool            forgotten = (forgetWindows(), true); // first: the window remembers nothing
    ScriptedDesktop desk; // the window is made on it
    TTestApp        app{kAppName, 1};
    TMyWindow*      window = nullptr;
    ScratchFolder   scratch;
};
