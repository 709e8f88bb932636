// scripted_desktop.h -- a desktop without a screen, for tests. It records
// every message box and dialog and answers them from queues the test
// fills; the message loop runs queued events.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/desktop.h"

class ScriptedDesktop : public Desktop {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned    style;
    };
    // Acts on a running dialog as a user would, then the run ends; a dialog
    // the answer did not end counts as cancelled.
    using DialogAnswer = std::function<void(TDialog&)>;

    // Installs itself as the desktop; the destructor puts the FLTK one back.
    ScriptedDesktop();
    ~ScriptedDesktop() override;
    ScriptedDesktop(const ScriptedDesktop&) = delete;
    ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

    std::vector<Box>        boxes;         // every message box shown, oldest first
    std::deque<int>         boxAnswers;    // buttons to press; empty: the box's first button
    std::deque<DialogAnswer> dialogAnswers; // empty: the dialog is cancelled
    std::vector<int>        dialogsRun;    // resource ids of the dialogs run
    std::deque<std::function<void()>> events; // what the message loop handles, in turn
    TPoint                  units{8, 16};  // the dialog base units it reports

    // Queues an answer that types text into a file dialog's name field and
    // presses OK.
    void answerFileDialog(std::string text);
    void cancelDialog();

    bool   hasScreen() const override { return false; }
    int    messageBox(TWindow* owner, std::string_view text, std::string_view caption,
                      unsigned style) override;
    int    runModal(TDialog& dialog) override;
    // Runs the next queued event; with none left the test forgot one.
    void   waitForEvents() override;
    TPoint dialogBaseUnits() override { return units; }
};
