// fltk_frame.cpp -- the frame of a window: its FLTK window, menu bar and
// client area, the keyboard moving between controls, and the program icon.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/desktop.h"
#include "framework/fltk_widgets.h"
#include "framework/resource.h"
#include "framework/window.h"

namespace {

// Makes the FLTK window behind a TWindow and carries events between the two. makeFrame() turns the
// outer size into a client size and builds the frame, buildWidget() then places controls in its
// client group, and dropFrame() hides it and queues its deletion. Menu commands, close requests
// and dropped files go to the owner, while Tab is handled here when the owner's keyboard handling
// is on. The program icon is made once and shared by all frames, and is null if its resource is
// not found.
const Fl_RGB_Image* programIcon() {
    static const Fl_RGB_Image* icon = [] {
        const Fl_RGB_Image* made = nullptr;
        if (const IconResource* res = findIcon("IDI_TRVCONV")) {
            Fl_Pixmap pixmap(res->xpm);
            made = new Fl_RGB_Image(&pixmap, FL_BACKGROUND_COLOR);
        }
        return made;
    }();
    return icon;
}

// The client area. With the dialog keyboard handling on, Tab moves between
// the controls in creation order and arrow keys never move the focus.
class ClientGroup : public Fl_Group {
public:
    ClientGroup(FrameWidget& frame, int x, int y, int w, int h) : Fl_Group(x, y, w, h), frame_(frame) {
        // With no resizable child the controls keep their size and place when the client area
        // changes size.
        resizable(nullptr);
    }
    int handle(int event) override {
        if (event == FL_KEYBOARD && frame_.owner().kbHandler()) {
            // Tab together with Ctrl, Alt or Meta does not move the focus.
            if (Fl::event_key() == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
                frame_.moveFocus(!(Fl::event_state() & FL_SHIFT));
                return 1;
            }
            // Keys the focused control left unused stop here, before Fl_Group could use arrows to
            // move the focus.
            return 0;
        }
        return Fl_Group::handle(event);
    }

private:
    FrameWidget& frame_;
};

} // namespace

// The menu bar exists only if the owner names a menu that is found, so menuBar_ may stay null, and
// the client area then starts at 0. Both groups open themselves when constructed and are closed
// from the inside out, so that widgets made later do not join them by accident.
FrameWidget::FrameWidget(TWindow& owner, int x, int y, int w, int h)
    : Fl_Double_Window(x, y, w, h), owner_(owner) {
    copy_label(owner.GetCaption().c_str());
    callback(closeCb, this);
    int top = 0;
    if (const MenuResource* menu = owner.Attr.Menu.empty() ? nullptr : findMenu(owner.Attr.Menu)) {
        top = GetSystemMetrics(SystemMetric::MenuHeight);
        menuBar_ = new Fl_Menu_Bar(0, 0, w, top);
        buildMenu(*menu);
    }
    client_ = new ClientGroup(*this, 0, top, w, h - top);
    client_->end();
    end();
    resizable(nullptr);
    if (const Fl_RGB_Image* icon = programIcon()) this->icon(icon);
}

// Also the offset for the controls, since FLTK places children relative to the window and not to
// their group.
int FrameWidget::clientTop() const { return client_->y(); }

// FLTK wants one flat array: a submenu entry, its items and a null entry for each popup, then one
// more null entry for the bar. A single popup of 2 items takes 5 entries. The bar uses the array
// without copying it, so menuItems_ must not change after menu() is called.
void FrameWidget::buildMenu(const MenuResource& menu) {
    for (const MenuPopupResource& popup : menu.popups) {
        menuItems_.push_back({popup.text, 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0});
        for (const MenuItemResource& item : popup.items) {
            // An item without text is a separator, which FLTK expresses as a flag on the entry
            // before it.
            if (!item.text) {
                if (!menuItems_.empty()) menuItems_.back().flags |= FL_MENU_DIVIDER;
                continue;
            }
            // The command number travels inside the user-data pointer, and menuCb() converts it
            // back.
            void* id = reinterpret_cast<void*>(static_cast<std::intptr_t>(item.command));
            menuItems_.push_back({item.text, item.shortcut, menuCb, id, 0, 0, 0, 0, 0});
        }
        menuItems_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    }
    menuItems_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    menuBar_->menu(menuItems_.data());
}

// The cast holds because the bar is created directly in a FrameWidget.
void FrameWidget::menuCb(Fl_Widget* bar, void* id) {
    static_cast<FrameWidget*>(bar->window())->owner_.SendCommand(static_cast<int>(reinterpret_cast<std::intptr_t>(id)));
}

// FLTK also runs the close callback for an unused Escape, which only some owners accept. Other
// requests are passed on, and the owner decides what follows.
void FrameWidget::closeRequested() {
    bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
    if (escape && !owner_.closesOnEscape()) return;
    owner_.frameCloseRequested();
}

int FrameWidget::handle(int event) {
    // The client area has already had its say about keys; the window's own
    // group navigation would move the focus on arrow keys.
    if (event == FL_KEYBOARD && owner_.kbHandler()) return 0;
    const int used = Fl_Double_Window::handle(event);
    // Files dropped where no control takes them are the window's.
    switch (event) {
    // The drag has to be accepted, since FLTK delivers the dropped text as FL_PASTE only if the
    // release was.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE: return used ? used : 1;
    case FL_DND_LEAVE: return 1;
    case FL_PASTE:
        if (used) return used;
        owner_.filesDropped(droppedPaths(std::string(Fl::event_text(), static_cast<size_t>(Fl::event_length()))));
        return 1;
    default: return used;
    }
}

// Nothing in the frame is resizable to FLTK, so the parts are fitted by hand: the menu bar takes
// the width and keeps its height, and the client area gets what is left.
void FrameWidget::resize(int x, int y, int w, int h) {
    Fl_Double_Window::resize(x, y, w, h);
    if (menuBar_) menuBar_->size(w, menuBar_->h());
    client_->size(w, h - client_->y());
}

void FrameWidget::moveFocus(bool forward) {
    std::vector<Fl_Widget*> stops;
    for (const auto& control : owner_.controls())
        if (control->takesFocus() && control->widget() && control->widget()->visible_r() &&
            control->widget()->active_r())
            stops.push_back(control->widget());
    if (stops.empty()) return;
    int at = -1;
    // The focus may lie on a widget inside a control, so containment is tested and not equality.
    for (int i = 0; i < static_cast<int>(stops.size()); ++i)
        if (Fl::focus() && stops[i]->contains(Fl::focus())) at = i;
    int n = static_cast<int>(stops.size());
    // Adding n - 1 steps back without going negative: with 3 stops, going back from 0 gives (0 +
    // 2) % 3 = 2. Without a focused stop, forward starts at the first and backward at the last.
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    stops[next]->take_focus();
    // Selects the whole text, so that typing replaces it.
    if (auto* input = dynamic_cast<Fl_Input*>(stops[next])) input->position(0, input->size());
}

void FrameWidget::focusFirst() {
    for (const auto& control : owner_.controls()) {
        if (control->takesFocus() && control->widget()) {
            control->widget()->take_focus();
            if (auto* input = dynamic_cast<Fl_Input*>(control->widget())) input->position(0, input->size());
            return;
        }
    }
}

// Attr describes the window with its border and caption, FLTK the area inside: 300 by 200 with a
// border of 3 and a caption of 20 becomes 294 by 174, moved by 3 and 23. The floor of 1 covers
// windows smaller than their own decoration.
FrameWidget* makeFrame(TWindow& owner) {
    const TWindow::TWindowAttr& a = owner.Attr;
    int border = frameThickness(a.Style);
    int caption = (a.Style & WS_CAPTION) ? GetSystemMetrics(SystemMetric::CaptionHeight) : 0;
    int w = std::max(1, a.W - 2 * border);
    int h = std::max(1, a.H - 2 * border - caption);
    // The widgets measure their font as they are made.
    fl_open_display();
    Fl_Group::current(nullptr);
    auto* frame = new FrameWidget(owner, a.X + border, a.Y + border + caption, w, h);
    // A thick border allows resizing down to 100 by 60, while equal limits fix the size of other
    // frames.
    if (a.Style & WS_THICKFRAME) frame->size_range(100, 60);
    else frame->size_range(w, h, w, h);
    return frame;
}

// A new FLTK widget joins the group that is open, so the client group is opened around
// makeWidget(). end() would leave the frame itself open, hence the final reset.
void buildWidget(FrameWidget& frame, TControl& control) {
    frame.client()->begin();
    control.makeWidget(0, frame.clientTop());
    frame.client()->end();
    Fl_Group::current(nullptr);
}

void showFrame(FrameWidget& frame) { frame.show(); }

// Deletion is queued because the call may come from a callback of a widget in this very frame. The
// frame must not be used afterwards.
void dropFrame(FrameWidget& frame) {
    frame.hide();
    Fl::delete_widget(&frame);
}

// Empties that queue now, without waiting for the event loop to do it.
void deleteDroppedFrames() { Fl::do_widget_deletion(); }

void setFrameCaption(FrameWidget& frame, const std::string& caption) { frame.copy_label(caption.c_str()); }
