// ui_fixture.h -- the main window on a screenless desktop, and a scratch
// folder for the files a test converts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/controls.h"
#include "framework/scripted_desktop.h"
#include "ui/trv_main.h"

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

    // Moves a scroll bar as one user action and ends the action.
    static void scroll(TScrollBar* b, ScrollAction action, int pos = 0) {
        b->userScroll(action, pos);
        b->userEndScroll();
    }

    ScriptedDesktop desk; // first: the window is made on it
    TTestApp        app{kAppName, 1};
    TMyWindow*      window = nullptr;
    ScratchFolder   scratch;
};
