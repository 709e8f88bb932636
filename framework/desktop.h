// desktop.h -- what the window layer asks of the window system: whether
// widgets are made at all, message boxes, modal dialogs, the message loop,
// and the font-dependent dialog base units. One implementation draws with
// FLTK; a scripted one answers from a queue so tests run without a screen.
#pragma once

#include <string>
#include <string_view>

class TWindow;
class TDialog;

struct TPoint {
    int x = 0;
    int y = 0;
};

// Results of message boxes and modal dialogs: the id of the button pressed.
enum : int {
    IDOK     = 1,
    IDCANCEL = 2,
    IDYES    = 6,
    IDNO     = 7,
};

// Message-box style: one button set or'ed with one icon.
enum : unsigned {
    MB_OK              = 0x00,
    MB_YESNO           = 0x04,
    MB_BUTTONMASK      = 0x0F,
    MB_ICONQUESTION    = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK        = 0xF0,
};

// The fixed sizes of window parts, in pixels.
enum class SystemMetric {
    CaptionHeight, // title bar
    BorderWidth,   // thin border around a fixed-size window
    BorderHeight,
    FrameWidth,    // sizing border
    FrameHeight,
    MenuHeight,    // one line of menu bar
    HScrollHeight, // height of a horizontal scroll bar
    VScrollWidth,  // width of a vertical scroll bar
};
int GetSystemMetrics(SystemMetric metric);

class Desktop {
public:
    virtual ~Desktop() = default;

    // False: windows and controls keep their state only, nothing is drawn.
    virtual bool hasScreen() const = 0;
    // Shows a message box and returns the id of the button pressed.
    virtual int messageBox(TWindow* owner, std::string_view text, std::string_view caption,
                           unsigned style) = 0;
    // Runs the dialog until one of its buttons ends it; returns that id.
    virtual int runModal(TDialog& dialog) = 0;
    // One turn of the message loop: waits for events and handles them.
    virtual void waitForEvents() = 0;
    // Average character width (x) and height (y) of the dialog font.
    virtual TPoint dialogBaseUnits() = 0;
    // Calls fn(data) once from the message loop after seconds; a desktop
    // without a screen has no clock and never does (tests call instead).
    virtual void addTimeout(double seconds, void (*fn)(void*), void* data) { (void)seconds, (void)fn, (void)data; }
    virtual void removeTimeout(void (*fn)(void*), void* data) { (void)fn, (void)data; }
};

// The desktop in use; the FLTK one unless a test installed another.
Desktop& desktop();
// Installs d (not owned) as the desktop; nullptr returns to the FLTK one.
void setDesktop(Desktop* d);

// Dialog base units as one value: low word x, high word y.
long GetDialogBaseUnits();
