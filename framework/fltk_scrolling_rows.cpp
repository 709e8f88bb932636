// fltk_scrolling_rows.cpp -- the box, scroll bar and common events of a
// widget of rows.
#include "framework/fltk_scrolling_rows.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "framework/desktop.h"
#include "framework/fltk_widgets.h"

// Shares a box between rows that a derived class draws and a scroll bar that appears only when
// they do not all fit. Both a draw and a mouse press run layout first, so the bar and row count
// follow the current size and contents. Wheel steps go out through scrollBy, the same ScrollTarget
// interface the bar is given.
ScrollingRows::ScrollingRows(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND2_COLOR);
    bar_ = new ScrollBarWidget(0, 0, 1, 1, false, *this, false);
    end();
    resizable(nullptr);
}

void ScrollingRows::resize(int x, int y, int w, int h) {
    // Skips Fl_Group::resize, which would move the bar by its own rules; layout places it instead.
    Fl_Widget::resize(x, y, w, h);
    layout();
}

void ScrollingRows::layout() {
    // The guards keep a zero row height from dividing by zero and a very short box from counting
    // no rows. An inner height of 100 with rows of 16 gives 6.
    rows_ = std::max(1, innerH() / std::max(1, rowHeight()));
    rowsFit(rows_);
    const int barW = GetSystemMetrics(SystemMetric::VScrollWidth);
    if (mayScroll() && rowCount() > rows_) {
        bar_->resize(x() + w() - Fl::box_dx(box()) - barW, innerY(), barW, innerH());
        bar_->show();
    } else {
        bar_->hide();
    }
}

int ScrollingRows::textHeight(int padding) {
    fl_font(kFont, FL_NORMAL_SIZE);
    return fl_height() + padding;
}

int ScrollingRows::innerX() const { return x() + Fl::box_dx(box()); }
int ScrollingRows::innerY() const { return y() + Fl::box_dy(box()); }
int ScrollingRows::innerW() const {
    return w() - Fl::box_dw(box()) - (bar_->visible() ? bar_->w() : 0);
}
int ScrollingRows::innerH() const { return h() - Fl::box_dh(box()); }

int ScrollingRows::handle(int event) {
    switch (event) {
    case FL_PUSH:
        // The contents may have changed since the last draw, and the hit test below needs the
        // bar's current place and visibility.
        layout();
        if (bar_->visible() && Fl::event_inside(bar_)) return Fl_Group::handle(event);
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        if (Fl::visible_focus()) take_focus();
        push();
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS: redraw(); return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0) return 0;
        scrollBy(Fl::event_dy() < 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
        return 1;
    case FL_KEYBOARD:
        if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return 0;
        return key() ? 1 : 0;
    default: return Fl_Group::handle(event);
    }
}

void ScrollingRows::draw() {
    layout();
    draw_box();
    fl_push_clip(innerX(), innerY(), innerW(), innerH());
    fl_font(kFont, FL_NORMAL_SIZE);
    drawRows();
    fl_pop_clip();
    if (bar_->visible()) draw_child(*bar_);
}
