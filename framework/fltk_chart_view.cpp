// fltk_chart_view.cpp -- the widget of a TChartView: the chart's rows of
// bars, each row after its label, the marked bar filled, and a scroll bar
// when not all rows fit.
#include <algorithm>
#include <string>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/desktop.h"
#include "framework/fltk_scrolling_rows.h"
#include "framework/fltk_widgets.h"

namespace {

// Shows a chart's labelled rows of bars and turns mouse and keys into calls on its view. The view
// holds all the state, that is the rows, top row, cursor, marked bar and selection, and the widget
// has only a reference to it. Pointer positions and arrow keys become bar numbers, which are
// handed to the view, and drawing reads the result back. The number of rows that fit travels the
// same way: the widget stores it in the view, and scrolling, paging and hit tests read it from
// there.
constexpr int kLabelWidth = 34; // the row's label: its line number
constexpr int kLeastColumns = 4; // a row of fewer bars keeps their width
constexpr Fl_Color kSelectedBar = 0xCCE0FF00; // a light blue, under black text

class ChartWidget : public ScrollingRows {
public:
    // layout() runs here because a virtual call made while the base is being built cannot reach
    // the overrides below, and view_ is not bound until then.
    ChartWidget(TChartView& view, int x, int y, int w, int h) : ScrollingRows(x, y, w, h), view_(view) {
        layout();
    }

private:
    // The highest top row that still fills the widget: 10 rows with 4 visible give 6, and 0 when
    // all rows fit.
    int  scrollMax() const override {
        return std::max(0, static_cast<int>(view_.rows().size()) - view_.visibleRows());
    }
    int  scrollPos() const override { return view_.topRow(); }
    void scrollBy(ScrollAction action, int pos) override;

    int  rowHeight() const override { return textHeight(6); }
    int  rowCount() const override { return static_cast<int>(view_.rows().size()); }
    void rowsFit(int rows) override { view_.setVisibleRows(rows); }
    void push() override;
    bool key() override;
    void drawRows() override;

    // The longest row sets the count for all rows, so bars line up in columns. The floor of
    // kLeastColumns also keeps cellWidth() from dividing by zero on an empty chart.
    int columns() const {
        size_t most = kLeastColumns;
        for (const TChartView::row& r : view_.rows()) most = std::max(most, r.bars.size());
        return static_cast<int>(most);
    }
    // An inner width of 354 and 4 columns give (354 - 34) / 4 = 80. The floor of 1 matters to
    // barUnder(), which divides by this.
    int cellWidth() const { return std::max(1, (innerW() - kLabelWidth) / columns()); }
    // The bar under the mouse, or -1.
    int barUnder(int ex, int ey) const;
    void moveCursor(int by);
    void goTo(int bar);

    TChartView& view_;
};

// The new top row is passed on unclamped: LineUp at row 0 gives -1 and Bottom gives the row count,
// so bounding it is left to setTopRow().
void ChartWidget::scrollBy(ScrollAction action, int pos) {
    int top = view_.topRow();
    switch (action) {
    case ScrollAction::LineUp: --top; break;
    case ScrollAction::LineDown: ++top; break;
    case ScrollAction::PageUp: top -= view_.visibleRows(); break;
    case ScrollAction::PageDown: top += view_.visibleRows(); break;
    case ScrollAction::ThumbTrack:
    case ScrollAction::ThumbPosition: top = pos; break;
    case ScrollAction::Top: top = 0; break;
    case ScrollAction::Bottom: top = static_cast<int>(view_.rows().size()); break;
    }
    view_.setTopRow(top);
}

int ChartWidget::barUnder(int ex, int ey) const {
    const int row = (ey - innerY()) / std::max(1, rowHeight());
    // With cells of 80, a pointer 200 past the inner edge is at (200 - 34) / 80 = column 2. A
    // pointer on the label has to be refused before that division, as -5 / 80 would truncate to
    // column 0.
    const int at = ex - innerX() - kLabelWidth;
    if (row < 0 || row >= view_.visibleRows() || at < 0) return -1;
    return view_.barAt(view_.topRow() + row, at / cellWidth());
}

// Without a cursor the first key only places one, on the marked bar or else on bar 0, and the step
// is ignored: with bar 7 marked, Right goes to 7 and the next Right to 8. The inner max keeps the
// clamp's upper bound from falling below its lower one.
void ChartWidget::moveCursor(int by) {
    const int from = view_.cursor() >= 0 ? view_.cursor() : std::max(view_.markedBar(), 0);
    goTo(std::clamp(view_.cursor() < 0 ? from : from + by, 0, std::max(0, view_.bars() - 1)));
}

// With Shift the keys select from where the cursor stood.
void ChartWidget::goTo(int bar) {
    if (Fl::event_state() & FL_SHIFT) view_.userSelectTo(bar);
    else view_.setCursor(bar);
}

// The window's handler may change anything, this view included.
void ChartWidget::push() {
    if (const int bar = barUnder(Fl::event_x(), Fl::event_y()); bar >= 0) {
        if (Fl::event_state() & FL_SHIFT) view_.userSelectTo(bar);
        else view_.userChoose(bar);
    }
}

// False hands the key back as unused. An empty chart does so at once, so the cases below can count
// on at least one bar.
bool ChartWidget::key() {
    if (view_.bars() == 0) return false;
    // Shift alone is no key to act on.
    if (Fl::event_key() == FL_Shift_L || Fl::event_key() == FL_Shift_R) return true;
    int inRow = 0, column = 0;
    switch (Fl::event_key()) {
    case FL_Left: moveCursor(-1); return true;
    case FL_Right: moveCursor(1); return true;
    case FL_Up:
    case FL_Down: {
        // To the bar above or below, or the nearest one that row has.
        if (view_.cursor() < 0 || !view_.placeOf(view_.cursor(), inRow, column)) return moveCursor(0), true;
        const int to = inRow + (Fl::event_key() == FL_Up ? -1 : 1);
        // Up in the first row and Down in the last use up the key without moving.
        if (to < 0 || to >= static_cast<int>(view_.rows().size())) return true;
        const int last = static_cast<int>(view_.rows()[to].bars.size()) - 1;
        // The column is cut to the target row's last one: from column 5 into a row of 3 bars the
        // cursor lands in column 2.
        goTo(view_.barAt(to, std::min(column, last)));
        return true;
    }
    case FL_Home: goTo(0); return true;
    case FL_End: goTo(view_.bars() - 1); return true;
    case FL_Enter:
    case FL_KP_Enter:
    case ' ':
        // userChoose() needs a bar, so a missing cursor is placed first.
        if (view_.cursor() < 0) moveCursor(0);
        view_.userChoose(view_.cursor());
        return true;
    default: return false;
    }
}

void ChartWidget::drawRows() {
    const int bx = innerX(), by = innerY(), bw = innerW(), bh = innerH();
    const int rowH = rowHeight(), cellW = cellWidth();
    const bool focused = Fl::focus() == this;
    const Fl_Color ink = active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
    const auto& rows = view_.rows();
    // The loop runs until a row would start below the inner area, so a last row that fits only in
    // part is drawn too.
    for (int r = view_.topRow(), ry = by; r < static_cast<int>(rows.size()) && ry < by + bh; ++r, ry += rowH) {
        fl_color(fl_inactive(ink));
        fl_draw(rows[r].label.c_str(), bx + 2, ry, kLabelWidth - 6, rowH, FL_ALIGN_RIGHT | FL_ALIGN_CLIP, nullptr, 0);
        for (int c = 0; c < static_cast<int>(rows[r].bars.size()); ++c) {
            const int cx = bx + kLabelWidth + c * cellW;
            const int bar = view_.barAt(r, c);
            Fl_Color text = ink;
            // The fills are layered: the mark is painted after the selection, so a bar that is
            // both shows the mark's colour, and edges and text go on top of either.
            if (view_.selected(bar)) {
                fl_color(kSelectedBar);
                fl_rectf(cx + 1, ry + 1, cellW - 1, rowH - 2);
            }
            if (bar == view_.markedBar()) {
                fl_color(FL_SELECTION_COLOR);
                fl_rectf(cx + 1, ry + 1, cellW - 1, rowH - 2);
                text = fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR);
            }
            fl_color(ink);
            fl_line(cx, ry + 2, cx, ry + rowH - 3);
            // Each bar draws just its left edge, so the last one must add the right edge that
            // closes the row.
            if (c + 1 == static_cast<int>(rows[r].bars.size())) fl_line(cx + cellW, ry + 2, cx + cellW, ry + rowH - 3);
            fl_color(text);
            fl_draw(rows[r].bars[c].c_str(), cx + 4, ry, cellW - 6, rowH, FL_ALIGN_LEFT | FL_ALIGN_CLIP, nullptr, 0);
            if (focused && bar == view_.cursor()) {
                fl_color(ink);
                fl_line_style(FL_DOT);
                fl_rect(cx + 2, ry + 2, cellW - 3, rowH - 4);
                // The line style stays set in FLTK until changed, so it is put back before the
                // next bar's edges are drawn.
                fl_line_style(0);
            }
        }
    }
    // With no cursor there is no bar to frame, so the focus shows around the first row's place
    // instead.
    if (focused && view_.cursor() < 0) {
        fl_color(ink);
        fl_line_style(FL_DOT);
        fl_rect(bx, by, bw, std::min(rowH, bh));
        fl_line_style(0);
    }
}

} // namespace

// FLTK positions count from the window, hence the added origin. buildWidget() has the client group
// open during this call, so the new widget joins that group.
void TChartView::makeWidget(int originX, int originY) {
    widget_ = new ChartWidget(*this, originX + x(), originY + y(), w(), h());
}
