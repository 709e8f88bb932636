// help_window.h -- the help window: a list of topics, Help and Close buttons,
// and a text field that explains the chosen topic. Laid out in dialog units.
#pragma once

#include <span>

#include "framework/controls.h"
#include "framework/window.h"

// The dialog base units, read again by every new help window.
extern TPoint dbUnit;
// Dialog units to pixels.
int dbX(int n);
int dbY(int n);

struct HelpTopic {
    const char* name;     // list entry and the key FillEdit looks up
    const char* HelpStr;  // lines separated by CR LF
};
// The topics, in the order the list receives them: the window's, then one
// for each member of the band.
std::span<const HelpTopic> helpTopics();

class THelpWindow : public TWindow {
public:
    explicit THelpWindow(TWindow* parent);
    ~THelpWindow() override;

    TListBox* ListBox; // topics
    TEdit*    Edit;    // the chosen topic's text

    // Adds the topics and selects the first entry shown.
    void SetupWindow() override;
    // Shows the text of the topic named exactly SelString; other names
    // leave the field as it is.
    virtual void FillEdit(const char* SelString);
    bool         Dispatch(TMessage& msg) override;

    void HandleListBoxMsg(TMessage& msg); // a double click shows the topic
    void HandleButton1Msg(TMessage& msg); // Help shows the selected topic
    void HandleButton2Msg(TMessage& msg); // Close
};
