// fltk_list.cpp -- the widget of a TListBox: its rows, and a scroll bar when
// not all of them fit.
#include <algorithm>
#include <cctype>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/desktop.h"
#include "framework/fltk_scroll_bar.h"
#include "framework/fltk_widgets.h"

namespace {

// Rows of text, the selected one highlighted, and a vertical scroll bar
// when not all rows fit.
class ListWidget : public Fl_Group, private ScrollTarget {
public:
    ListWidget(TListBox& list, int x, int y, int w, int h) : Fl_Group(x, y, w, h), list_(list) {
        box(FL_DOWN_BOX);
        color(FL_BACKGROUND2_COLOR);
        bar_ = new ScrollBarWidget(0, 0, 1, 1, false, *this, false);
        end();
        resizable(nullptr);
        layoutRows();
    }

    int  handle(int event) override;
    void draw() override;
    void resize(int x, int y, int w, int h) override {
        Fl_Widget::resize(x, y, w, h);
        layoutRows();
    }

private:
    int  scrollMin() const override { return 0; }
    int  scrollMax() const override { return std::max(0, list_.GetCount() - rows_); }
    int  scrollPos() const override { return list_.topIndex(); }
    void scrollBy(ScrollAction action, int pos) override;
    void scrollEnd() override {}

    void layoutRows();
    int  rowHeight() const {
        fl_font(kFont, FL_NORMAL_SIZE);
        return fl_height();
    }
    int  rowAt(int eventY) const;
    void choose(int index, bool doubleClick);

    TListBox&        list_;
    ScrollBarWidget* bar_;
    int              rows_ = 1;
};

void ListWidget::layoutRows() {
    int bx = x() + Fl::box_dx(box()), by = y() + Fl::box_dy(box());
    int bw = w() - Fl::box_dw(box()), bh = h() - Fl::box_dh(box());
    rows_ = std::max(1, bh / std::max(1, rowHeight()));
    list_.setVisibleRows(rows_);
    int barW = GetSystemMetrics(SystemMetric::VScrollWidth);
    if ((list_.style() & WS_VSCROLL) && list_.GetCount() > rows_) {
        bar_->resize(bx + bw - barW, by, barW, bh);
        bar_->show();
    } else {
        bar_->hide();
    }
}

// The window's handler may change anything, this list included.
void ListWidget::scrollBy(ScrollAction action, int pos) { list_.userScroll(action, pos); }

int ListWidget::rowAt(int eventY) const {
    int row = (eventY - y() - Fl::box_dy(box())) / std::max(1, rowHeight());
    int index = list_.topIndex() + row;
    return (row >= 0 && row < rows_ && index < list_.GetCount()) ? index : -1;
}

void ListWidget::choose(int index, bool doubleClick) {
    // The window's handler may change anything, this list included.
    if (doubleClick) list_.userDoubleClick(index);
    else list_.userSelect(index);
}

int ListWidget::handle(int event) {
    switch (event) {
    case FL_PUSH: {
        layoutRows();
        if (bar_->visible() && Fl::event_inside(bar_)) return Fl_Group::handle(event);
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        if (Fl::visible_focus()) take_focus();
        int index = rowAt(Fl::event_y());
        if (index >= 0) choose(index, Fl::event_clicks() > 0);
        return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS: redraw(); return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0) return 0;
        scrollBy(Fl::event_dy() < 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
        return 1;
    case FL_KEYBOARD: {
        if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) return 0;
        int count = list_.GetCount();
        if (count == 0) return 0;
        int sel = list_.GetSelIndex();
        int next = sel;
        switch (Fl::event_key()) {
        case FL_Up: next = sel < 0 ? 0 : sel - 1; break;
        case FL_Down: next = sel + 1; break;
        case FL_Page_Up: next = sel - rows_; break;
        case FL_Page_Down: next = sel + rows_; break;
        case FL_Home: next = 0; break;
        case FL_End: next = count - 1; break;
        default: {
            // A typed character selects the next entry that begins with it.
            const char* typed = Fl::event_text();
            if (Fl::event_length() != 1 || !std::isgraph(static_cast<unsigned char>(typed[0])))
                return 0;
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
            for (int k = 1; k <= count; ++k) {
                int i = (std::max(sel, 0) + k - (sel < 0 ? 1 : 0)) % count;
                const std::string& entry = list_.GetString(i);
                if (!entry.empty() && std::tolower(static_cast<unsigned char>(entry[0])) == c) {
                    next = i;
                    break;
                }
            }
        }
        }
        next = std::clamp(next, 0, count - 1);
        if (next != sel) choose(next, false);
        return 1;
    }
    default: return Fl_Group::handle(event);
    }
}

void ListWidget::draw() {
    layoutRows();
    draw_box();
    int bx = x() + Fl::box_dx(box()), by = y() + Fl::box_dy(box());
    int bw = w() - Fl::box_dw(box()), bh = h() - Fl::box_dh(box());
    if (bar_->visible()) bw -= bar_->w();
    int rowH = rowHeight();
    fl_push_clip(bx, by, bw, bh);
    fl_font(kFont, FL_NORMAL_SIZE);
    int  sel = list_.GetSelIndex();
    bool focused = Fl::focus() == this;
    for (int i = list_.topIndex(), ry = by; i < list_.GetCount() && ry < by + bh; ++i, ry += rowH) {
        Fl_Color ink = active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
        if (i == sel) {
            fl_color(FL_SELECTION_COLOR);
            fl_rectf(bx, ry, bw, rowH);
            ink = fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR);
        }
        fl_color(ink);
        fl_draw(list_.GetString(i).c_str(), bx + 2, ry, bw - 4, rowH, FL_ALIGN_LEFT | FL_ALIGN_CLIP,
                nullptr, 0);
        if (focused && i == std::max(sel, list_.topIndex())) {
            fl_line_style(FL_DOT);
            fl_rect(bx, ry, bw, rowH);
            fl_line_style(0);
        }
    }
    if (focused && list_.GetCount() == 0) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_line_style(FL_DOT);
        fl_rect(bx, by, bw, std::min(rowH, bh));
        fl_line_style(0);
    }
    fl_pop_clip();
    if (bar_->visible()) draw_child(*bar_);
}

} // namespace

void TListBox::makeWidget(int originX, int originY) {
    widget_ = new ListWidget(*this, originX + x(), originY + y(), w(), h());
}
