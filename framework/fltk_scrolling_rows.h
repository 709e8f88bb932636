// fltk_scrolling_rows.h -- what the list box's widget and the chart view's
// widget share: a sunken box of rows, a vertical scroll bar when not all rows
// fit, a left click taking the focus, the mouse wheel scrolling by a row.
#pragma once

#include <FL/Fl_Group.H>

#include "framework/fltk_scroll_bar.h"

class ScrollingRows : public Fl_Group, protected ScrollTarget {
public:
    ScrollingRows(int x, int y, int w, int h);

    int  handle(int event) override;
    void draw() override;
    void resize(int x, int y, int w, int h) override;

protected:
    // Fits the rows to the box and shows the bar if they do not all fit; the
    // derived widget calls it once constructed, as it asks the derived hooks.
    void layout();
    // The height of a line of text in the widget's font, plus `padding`.
    static int textHeight(int padding);
    // The area the rows are drawn in, beside the bar when it shows.
    int innerX() const;
    int innerY() const;
    int innerW() const;
    int innerH() const;
    int visibleRows() const { return rows_; }

    int  scrollMin() const override { return 0; }
    void scrollEnd() override {}

    virtual int  rowHeight() const = 0;
    virtual int  rowCount() const = 0;
    // Whether a bar shows when the rows do not fit.
    virtual bool mayScroll() const { return true; }
    // Tells the control how many rows show.
    virtual void rowsFit(int rows) = 0;
    // A left click on the rows, the focus taken.
    virtual void push() = 0;
    // A key pressed with no Ctrl, Alt or Meta: whether it was used.
    virtual bool key() = 0;
    // Draws the rows, clipped to the inner area.
    virtual void drawRows() = 0;

private:
    ScrollBarWidget* bar_;
    int              rows_ = 1;
};
