// fltk_widgets.h -- the FLTK side of windows and controls: a frame per
// window (menu bar and client area) and one widget per control, each
// drawing the state its control keeps and handing the user's actions to it.
#pragma once

#include <string>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

class Fl_Group;
class Fl_Menu_Bar;
class TControl;
class TWindow;
struct MenuResource;

// The font of every widget's text.
constexpr Fl_Font kFont = FL_HELVETICA;

class FrameWidget : public Fl_Double_Window {
public:
    FrameWidget(TWindow& owner, int x, int y, int w, int h);

    TWindow&  owner() const { return owner_; }
    Fl_Group* client() const { return client_; }
    // Where the client area starts inside the frame's FLTK window.
    int clientTop() const;

    int  handle(int event) override;
    void resize(int x, int y, int w, int h) override;

    // Moves the focus to the next (or previous) control that takes it.
    void moveFocus(bool forward);
    // Gives the focus to the first control that takes it.
    void focusFirst();

private:
    static void closeCb(Fl_Widget*, void* frame) { static_cast<FrameWidget*>(frame)->closeRequested(); }
    static void menuCb(Fl_Widget* bar, void* id);

    void closeRequested();
    void buildMenu(const MenuResource& menu);

    TWindow&                  owner_;
    Fl_Menu_Bar*              menuBar_ = nullptr;
    Fl_Group*                 client_ = nullptr;
    std::vector<Fl_Menu_Item> menuItems_;
};

FrameWidget* makeFrame(TWindow& owner);
void         buildWidget(FrameWidget& frame, TControl& control);
void         showFrame(FrameWidget& frame);
// Hides the frame; FLTK deletes it once the current event is handled, or
// at the next deleteDroppedFrames.
void dropFrame(FrameWidget& frame);
void deleteDroppedFrames();
void setFrameCaption(FrameWidget& frame, const std::string& caption);
