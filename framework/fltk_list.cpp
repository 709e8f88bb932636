// fltk_list.cpp -- the widget of a TListBox: its rows, and a scroll bar when
// not all of them fit.
#include <algorithm>
#include <cctype>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/desktop.h"
#include "framework/fltk_scrolling_rows.h"
#include "framework/fltk_widgets.h"

namespace {

// Rows of text, the selected one highlighted.
class ListWidget : public ScrollingRows {
public:
    // layout() is called here and not left to the base constructor, from which the overrides below
    // could not be reached.
    ListWidget(TListBox& list, int x, int y, int w, int h) : ScrollingRows(x, y, w, h), list_(list) {
        layout();
    }

private:
    // With 20 entries and 5 visible rows the last top index is 15, and a list that fits gives 0.
    int  scrollMax() const override { return std::max(0, list_.GetCount() - visibleRows()); }
    int  scrollPos() const override { return list_.topIndex(); }
    void scrollBy(ScrollAction action, int pos) override;

    int  rowHeight() const override { return textHeight(0); }
    int  rowCount() const override { return list_.GetCount(); }
    // A list without WS_VSCROLL does not ask for a scroll bar, however many entries it has.
    bool mayScroll() const override { return (list_.style() & WS_VSCROLL) != 0; }
    void rowsFit(int rows) override { list_.setVisibleRows(rows); }
    void push() override;
    bool key() override;
    void drawRows() override;

    int  rowAt(int eventY) const;
    void choose(int index, bool doubleClick);

    TListBox& list_;
};

// The window's handler may change anything, this list included.
void ListWidget::scrollBy(ScrollAction action, int pos) { list_.userScroll(action, pos); }

// With the top index at 10 and rows of 18, a pointer 40 below the inner edge is in row 2, which is
// entry 12. The blank space after the last entry gives -1.
int ListWidget::rowAt(int eventY) const {
    int row = (eventY - innerY()) / std::max(1, rowHeight());
    int index = list_.topIndex() + row;
    return (row >= 0 && row < visibleRows() && index < list_.GetCount()) ? index : -1;
}

void ListWidget::choose(int index, bool doubleClick) {
    // The window's handler may change anything, this list included.
    if (doubleClick) list_.userDoubleClick(index);
    else list_.userSelect(index);
}

void ListWidget::push() {
    const int index = rowAt(Fl::event_y());
    // event_clicks() is 0 for a first click, so a double click arrives as a selection followed by
    // a double-click call.
    if (index >= 0) choose(index, Fl::event_clicks() > 0);
}

// Works out the wanted index first and reports it once at the end. The steps may overshoot, as the
// clamp below brings them back: Page Down from entry 18 of 20 with 5 rows gives 23, then 19.
bool ListWidget::key() {
    const int count = list_.GetCount();
    if (count == 0) return false;
    const int sel = list_.GetSelIndex();
    int next = sel;
    switch (Fl::event_key()) {
    case FL_Up: next = sel < 0 ? 0 : sel - 1; break;
    case FL_Down: next = sel + 1; break;
    case FL_Page_Up: next = sel - visibleRows(); break;
    case FL_Page_Down: next = sel + visibleRows(); break;
    case FL_Home: next = 0; break;
    case FL_End: next = count - 1; break;
    default: {
        // A typed character selects the next entry that begins with it.
        const char* typed = Fl::event_text();
        // Keys that produce no single visible character are left for others. The casts are needed
        // because the character functions are undefined for negative values.
        if (Fl::event_length() != 1 || !std::isgraph(static_cast<unsigned char>(typed[0])))
            return 0;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
        for (int k = 1; k <= count; ++k) {
            // The search starts after the selection and wraps round to it last: with 5 entries and
            // 3 selected it tries 4, 0, 1, 2, 3. Without a selection the extra -1 makes it start
            // at 0.
            int i = (std::max(sel, 0) + k - (sel < 0 ? 1 : 0)) % count;
            const std::string& entry = list_.GetString(i);
            if (!entry.empty() && std::tolower(static_cast<unsigned char>(entry[0])) == c) {
                next = i;
                break;
            }
        }
    }
    }
    // The early return for an empty list keeps the upper bound from being -1.
    next = std::clamp(next, 0, count - 1);
    // An unchanged index is not reported, so Up on the first entry does not call the handler
    // again.
    if (next != sel) choose(next, false);
    return true;
}

// Rows are drawn from the top index until one would start below the inner area, so the last may be
// cut off.
void ListWidget::drawRows() {
    const int bx = innerX(), by = innerY(), bw = innerW(), bh = innerH();
    const int rowH = rowHeight();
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
        // The focus frame needs a visible row: with entry 2 selected and the list scrolled to 5,
        // or with nothing selected, it goes on the top row.
        if (focused && i == std::max(sel, list_.topIndex())) {
            fl_line_style(FL_DOT);
            fl_rect(bx, ry, bw, rowH);
            fl_line_style(0);
        }
    }
    // An empty list has no row to carry the frame, so it is drawn where the first would be.
    if (focused && list_.GetCount() == 0) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_line_style(FL_DOT);
        fl_rect(bx, by, bw, std::min(rowH, bh));
        fl_line_style(0);
    }
}

} // namespace

// The list's position is relative to its parent's client area, so the origin is added to get
// FLTK's window position.
void TListBox::makeWidget(int originX, int originY) {
    widget_ = new ListWidget(*this, originX + x(), originY + y(), w(), h());
}
