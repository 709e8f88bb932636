// scripted_desktop.cpp -- the screenless desktop tests answer from queues.
#include "framework/scripted_desktop.h"

#include <stdexcept>

#include "framework/controls.h"
#include "framework/dialog.h"

// Stands in for the screen by recording each message box and dialog and answering from queues. A
// modal run creates the dialog, lets one queued answer act on its controls, and returns the
// result; each wait of the message loop runs one queued event.
ScriptedDesktop::ScriptedDesktop() { setDesktop(this); }

ScriptedDesktop::~ScriptedDesktop() { setDesktop(nullptr); }

void ScriptedDesktop::answerFileDialog(std::string text) {
    // The text is captured by copy because the answer runs later, in runModal.
    dialogAnswers.push_back([text](TDialog& dialog) {
        if (auto* name = dialog.item<TEdit>(ID_FNAME)) name->SetText(text);
        if (auto* ok = dialog.item<TButton>(IDOK)) ok->userClick();
    });
}

void ScriptedDesktop::cancelDialog() {
    dialogAnswers.push_back([](TDialog& dialog) {
        if (auto* cancel = dialog.item<TButton>(IDCANCEL)) cancel->userClick();
    });
}

int ScriptedDesktop::messageBox(TWindow*, std::string_view text, std::string_view caption,
                                unsigned style) {
    boxes.push_back({std::string(text), std::string(caption), style});
    if (boxAnswers.empty()) return (style & MB_BUTTONMASK) == MB_YESNO ? IDYES : IDOK;
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

int ScriptedDesktop::runModal(TDialog& dialog) {
    dialogsRun.push_back(dialog.resourceId());
    dialog.Create();
    if (!dialogAnswers.empty()) {
        DialogAnswer answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        answer(dialog);
    }
    // An answer may leave the dialog open, or none may be queued; cancelling here ends every run.
    if (!dialog.ended()) dialog.EndDialog(IDCANCEL);
    return dialog.result();
}

void ScriptedDesktop::waitForEvents() {
    if (events.empty()) throw std::logic_error("the message loop is waiting but no event is queued");
    auto event = std::move(events.front());
    // Taken off the queue before it runs, so the event may queue further ones.
    events.pop_front();
    event();
}
