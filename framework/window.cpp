// window.cpp -- window lifetime, message dispatch and the application object.
#include "framework/window.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/fltk_widgets.h"

namespace {
// Set by the latest TApplication constructed; null when none is alive.
TApplication*                         theApp = nullptr;
// Owns windows that have closed but may still have a method running; deleteClosedWindows destroys
// them later.
std::vector<std::unique_ptr<TWindow>> closedWindows;
} // namespace

void deleteClosedWindows() {
    // Take the list first: a destructor may close further windows.
    std::vector<std::unique_ptr<TWindow>> doomed;
    doomed.swap(closedWindows);
    doomed.clear();
    // Comes after the windows, because their destructors may drop more frames.
    deleteDroppedFrames();
}

int frameThickness(unsigned style) {
    // Tested first because a style can carry both a sizing border and a caption, as
    // WS_OVERLAPPEDWINDOW does; the thicker frame kind then decides.
    if (style & (WS_THICKFRAME | WS_MODALFRAME)) return GetSystemMetrics(SystemMetric::FrameWidth);
    if (style & (WS_CAPTION | WS_BORDER)) return GetSystemMetrics(SystemMetric::BorderWidth);
    return 0;
}

TWindow::TWindow(TWindow* parent, const char* title) : Parent(parent), title_(title ? title : "") {}

TWindow::~TWindow() {
    // The timeout holds a raw pointer to this window, so it must go before anything is torn down.
    StopTimer();
    children_.clear();
    shutDown();
}

namespace {
void timerFired(void* window) { static_cast<TWindow*>(window)->Timer(); }
} // namespace

void TWindow::StartTimer(double seconds) {
    // Removing a pending timeout first means a second call replaces the timer instead of adding
    // another.
    StopTimer();
    desktop().addTimeout(seconds, timerFired, this);
}

void TWindow::StopTimer() { desktop().removeTimeout(timerFired, this); }

std::vector<std::string> droppedPaths(const std::string& text) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then passes the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("file://", 0) == 0) {
            // file://host/path: the path starts at the first slash after the host.
            const size_t slash = line.find('/', 7);
            if (slash == std::string::npos) continue;
            std::string path;
            for (size_t i = slash; i < line.size(); ++i) {
                const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
                // Decodes only a '%' with two hex digits after it, the bound keeping both reads
                // inside the line. Any other '%' is copied as it is, so "100%" survives.
                if (line[i] == '%' && i + 2 < line.size() && hex(line[i + 1]) && hex(line[i + 2])) {
                    path += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    path += line[i];
                }
            }
            paths.push_back(path);
        } else if (line[0] == '/') {
            paths.push_back(line);
        }
    }
    return paths;
}

void TWindow::SetCaption(const char* title) {
    title_ = title ? title : "";
    if (frame_) setFrameCaption(*frame_, title_);
}

void TWindow::Create() {
    // Makes a second call harmless and keeps a closed window from being created again.
    if (state_ != State::Made) return;
    if (desktop().hasScreen()) frame_ = makeFrame(*this);
    // Set before SetupWindow runs, since CloseWindow acts only on a window in the Created state.
    state_ = State::Created;
    SetupWindow();
}

void TWindow::Show() {
    if (frame_) showFrame(*frame_);
}

void TWindow::SetupWindow() {
    if (frame_)
        for (auto& control : controls_) buildWidget(*frame_, *control);
    for (auto& child : children_) {
        // Children added before this window was created wait in the Made state until here; those
        // already created are left alone.
        if (child->autoCreate() && child->state_ == State::Made) {
            child->Create();
            child->Show();
        }
    }
}

// A refusal by CanClose changes nothing, and a repeated call stops at the state check.
// releaseChild hands ownership to closedWindows, so this object still exists when the call
// returns. A window without a parent stays with its owner; for the main window, Run sees that it
// is closed.
void TWindow::CloseWindow() {
    if (state_ != State::Created || !CanClose()) return;
    shutDown();
    if (Parent) Parent->releaseChild(this);
}

// May run twice, from CloseWindow and again from the destructor: the second time the frame is null
// and the state already Closed. Children go first and are not asked through CanClose.
void TWindow::shutDown() {
    for (auto& child : children_) child->shutDown();
    if (frame_) {
        // The widgets go with the frame, so the controls must let go of their pointers before it
        // is dropped.
        for (auto& control : controls_) control->forgetWidget();
        dropFrame(*frame_);
        frame_ = nullptr;
    }
    if (state_ == State::Created) state_ = State::Closed;
}

void TWindow::releaseChild(TWindow* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Moved rather than erased outright, which would destroy the window while its own CloseWindow
    // is still on the stack.
    closedWindows.push_back(std::move(*it));
    children_.erase(it);
}

int TWindow::MessageBox(const char* text, const char* caption, unsigned style) {
    return desktop().messageBox(this, text, caption, style);
}

bool TWindow::Dispatch(TMessage& msg) {
    if (msg.kind == MsgKind::Command && msg.id == CM_EXIT) {
        CloseWindow();
        // The command counts as handled even when CanClose kept the window open.
        return true;
    }
    return false;
}

void TWindow::SendCommand(int id) {
    TMessage msg{MsgKind::Command, id, 0};
    Dispatch(msg);
}

TControl* TWindow::ChildWithId(int id) const {
    for (const auto& control : controls_)
        if (control->GetId() == id) return control.get();
    return nullptr;
}

TWindow* TWindow::AddChildWindow(std::unique_ptr<TWindow> child) {
    child->Parent = this;
    children_.push_back(std::move(child));
    // The pointer stays valid when the vector grows, since only the unique_ptr moves and not the
    // window.
    return children_.back().get();
}

std::vector<TWindow*> TWindow::ChildWindows() const {
    std::vector<TWindow*> open;
    for (const auto& child : children_)
        if (!child->isClosed()) open.push_back(child.get());
    return open;
}

TApplication::TApplication(const char* name, const ResourceTable& resources, int cmdShow)
    : name_(name), cmdShow_(cmdShow) {
    theApp = this;
    // Only the address is kept, so the table must outlive the application's lookups.
    setResources(&resources);
}

TApplication::~TApplication() {
    // Windows are destroyed while theApp is still set, so their destructors can call
    // GetApplication.
    mainWindow_.reset();
    deleteClosedWindows();
    // Leaves the pointer alone if another application object has replaced this one.
    if (theApp == this) theApp = nullptr;
}

void TApplication::InitMainWindow() {
    SetMainWindow(std::make_unique<TWindow>(nullptr, name_.c_str()));
}

int TApplication::Run() {
    InitMainWindow();
    if (!mainWindow_) throw std::logic_error("InitMainWindow made no main window");
    mainWindow_->Create();
    if (cmdShow_ != 0) mainWindow_->Show();
    while (!mainWindow_->isClosed()) {
        desktop().waitForEvents();
        // Runs between events, when the handlers of the last one have returned and closed windows
        // can be deleted.
        deleteClosedWindows();
    }
    mainWindow_.reset();
    // Runs once more because destroying the main window drops its frame.
    deleteClosedWindows();
    return ExitStatus;
}

TWindow* TApplication::MakeWindow(std::unique_ptr<TWindow> child) {
    // A parent given to the constructor wins; otherwise the main window becomes the owner, and
    // AddChildWindow records it as Parent.
    TWindow* owner = child->Parent ? child->Parent : mainWindow_.get();
    if (!owner) throw std::logic_error("MakeWindow needs a parent or a main window");
    TWindow* window = owner->AddChildWindow(std::move(child));
    window->Create();
    window->Show();
    return window;
}

int TApplication::ExecDialog(TDialog& dialog) { return desktop().runModal(dialog); }

TApplication* GetApplication() { return theApp; }
