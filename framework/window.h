// window.h -- windows, their message-response tables, and the application
// object that runs the message loop.
//
// A window keeps its controls and child windows in plain C++; when the
// desktop has a screen, Create also builds an FLTK frame that mirrors them.
// Everything a control reports reaches the window as a TMessage, which
// Dispatch looks up in the window's response table.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/desktop.h"
#include "framework/resource.h"

class TControl;
class FrameWidget;

// Command id of the framework's exit response: closes the main window.
constexpr int CM_EXIT = 24340;

enum class MsgKind {
    Command, // a menu command; id is the command id
    Child,   // a control's notification; id is its child id
};

// The message record that reaches a handler.
struct TMessage {
    MsgKind kind;
    int     id;
    int     code; // notification code sent by the control
};

// One row of a response table: which message runs which member function.
template <class W>
struct TResponse {
    MsgKind kind;
    int     id;
    void (W::*handler)(TMessage&);
};

// Looks msg up in table and runs the handler bound to it; false if none.
template <class W, std::size_t N>
bool respond(W& window, const TResponse<W> (&table)[N], TMessage& msg) {
    for (const TResponse<W>& row : table) {
        if (row.kind == msg.kind && row.id == msg.id) {
            (window.*row.handler)(msg);
            return true;
        }
    }
    return false;
}

class TWindow {
public:
    // Where and how the window appears; X, Y, W, H are the outer frame.
    struct TWindowAttr {
        unsigned    Style = WS_OVERLAPPEDWINDOW;
        int         X = 0, Y = 0, W = 320, H = 240;
        std::string Menu; // name of the menu resource; empty: no menu
    };

    TWindow(TWindow* parent, const char* title);
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    TWindowAttr Attr;
    TWindow*    Parent;

    const std::string& GetCaption() const { return title_; }
    void               SetCaption(const char* title);

    void AssignMenu(const char* name) { Attr.Menu = name; }
    // Tab and Shift+Tab move the focus between controls as in a dialog.
    void EnableKBHandler() { kbHandler_ = true; }
    bool kbHandler() const { return kbHandler_; }
    // The window is not created together with its parent but on demand.
    void DisableAutoCreate() { autoCreate_ = false; }
    bool autoCreate() const { return autoCreate_; }

    // Makes the window (its frame, when the desktop has a screen) and runs
    // SetupWindow once.
    void Create();
    void Show();
    // The framework's part: puts the controls on screen and creates the
    // child windows that are made with their parent. Overrides call it first.
    virtual void SetupWindow();
    // Asked before the window closes; true lets it close.
    virtual bool CanClose() { return true; }
    // Closes the window if CanClose agrees: hides it and its child windows
    // and hands them over for deletion once the current message is done.
    void CloseWindow();
    bool isCreated() const { return state_ == State::Created; }
    bool isClosed() const { return state_ == State::Closed; }

    int MessageBox(const char* text, const char* caption, unsigned style);

    // Runs the handler bound to msg; the base answers CM_EXIT on the main
    // window. Overrides try their own table first, then call this.
    virtual bool Dispatch(TMessage& msg);
    // As the menu does: dispatches command id.
    void SendCommand(int id);

    // Makes a control owned by this window; returns it for the caller's field.
    template <class C, class... Args>
    C* add(Args&&... args) {
        auto control = std::make_unique<C>(this, std::forward<Args>(args)...);
        C*   raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }
    const std::vector<std::unique_ptr<TControl>>& controls() const { return controls_; }
    TControl* ChildWithId(int id) const;

    // Takes ownership of a child window (made but not yet created).
    TWindow* AddChildWindow(std::unique_ptr<TWindow> child);
    // The open child windows, oldest first.
    std::vector<TWindow*> ChildWindows() const;

    FrameWidget* frame() const { return frame_; }
    // The frame was asked to close (system menu, Alt+F4, window manager).
    virtual void frameCloseRequested() { CloseWindow(); }
    // Whether Escape closes the window as the frame's close would.
    virtual bool closesOnEscape() const { return false; }
    // Files were dropped onto the window, by their paths.
    virtual void filesDropped(const std::vector<std::string>& paths) { (void)paths; }

    // Runs Timer() once, from the message loop, after seconds (again to go
    // on); a pending one is replaced. Nothing runs after the window is gone.
    void StartTimer(double seconds);
    void StopTimer();
    virtual void Timer() {}

protected:
    // Hides the window and its child windows and drops their frames.
    void shutDown();

private:
    enum class State { Made, Created, Closed };

    void releaseChild(TWindow* child);

    std::string                            title_;
    bool                                   kbHandler_ = false;
    bool                                   autoCreate_ = true;
    State                                  state_ = State::Made;
    FrameWidget*                           frame_ = nullptr; // owned by FLTK once made
    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<std::unique_ptr<TWindow>>  children_;
};

// The paths of files dropped, from what a drop carries: a URI list
// ("file:///home/me/tune%20one.rag", one a line) or plain paths; other URIs
// are left out.
std::vector<std::string> droppedPaths(const std::string& text);

// Thickness of the border a frame of this style draws around its client area.
int frameThickness(unsigned style);

// Deletes the windows closed since the last call. The message loop calls it
// between messages, so a window may close itself from its own handler.
void deleteClosedWindows();

class TApplication {
public:
    // Installs resources for the program's windows. cmdShow 0 keeps the
    // main window hidden; any other value shows it.
    TApplication(const char* name, const ResourceTable& resources, int cmdShow);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Makes the main window; the base makes a plain window named after the
    // application.
    virtual void InitMainWindow();
    // InitMainWindow, create and show the main window, then the message loop
    // until the main window is closed. Returns ExitStatus.
    int Run();

    // Creates and shows child, a modeless window; its parent owns it.
    TWindow* MakeWindow(std::unique_ptr<TWindow> child);
    // Runs the dialog modally; returns the id of the button that ended it.
    int ExecDialog(TDialog& dialog);

    void     SetMainWindow(std::unique_ptr<TWindow> window) { mainWindow_ = std::move(window); }
    TWindow* GetMainWindow() const { return mainWindow_.get(); }

    const std::string& Name() const { return name_; }
    int                ExitStatus = 0;

private:
    std::string              name_;
    int                      cmdShow_;
    std::unique_ptr<TWindow> mainWindow_;
};

// The application object of the running program, or nullptr.
TApplication* GetApplication();
