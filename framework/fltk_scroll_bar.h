// fltk_scroll_bar.h -- the scroll-bar widget, shared by a TScrollBar's own
// widget and the widgets of scrolling rows (the list box, the chart view).
#pragma once

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

#include "framework/controls.h"

// What a scroll-bar widget moves: a TScrollBar, or the first row shown.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    virtual int  scrollMin() const = 0;
    virtual int  scrollMax() const = 0;
    virtual int  scrollPos() const = 0;
    virtual void scrollBy(ScrollAction action, int pos) = 0;
    virtual void scrollEnd() = 0;
    // The thumb shows the position as a number.
    virtual bool showsValue() const { return false; }
};

// Arrows at both ends, a shaft, and a square thumb (wider, with the number
// in it, when the target shows its value). Pressing an arrow or
// the shaft repeats while held; dragging moves the thumb; each action ends
// with scrollEnd once the button or key is released.
class ScrollBarWidget : public Fl_Widget {
public:
    ScrollBarWidget(int x, int y, int w, int h, bool horizontal, ScrollTarget& target,
                    bool focusable)
        : Fl_Widget(x, y, w, h), target_(target), horizontal_(horizontal), focusable_(focusable) {
        if (!focusable) clear_visible_focus();
    }
    ~ScrollBarWidget() override { Fl::remove_timeout(repeatCb, this); }

    int  handle(int event) override;
    void draw() override;

private:
    enum class Part { Outside, ArrowLow, ArrowHigh, ShaftLow, ShaftHigh, Thumb };
    struct Layout {
        int length, arrow, thumbAt, thumbLength;
    };

    static void repeatCb(void* bar) { static_cast<ScrollBarWidget*>(bar)->repeat(); }

    Layout layout() const;
    int    along() const { return horizontal_ ? Fl::event_x() - x() : Fl::event_y() - y(); }
    Part   partAt(int at) const;
    void   act(Part part);
    void   repeat();
    void   drawArrow(int bx, int by, int bw, int bh, bool low, bool pressed);
    // The size of the number a thumb shows: what fits the bar's thickness.
    int valueSize() const { return std::max(8, (horizontal_ ? h() : w()) - 5); }

    ScrollTarget& target_;
    bool          horizontal_;
    bool          focusable_;
    Part          pressed_ = Part::Outside;
    int           grab_ = 0;
    int           trackPos_ = 0;
};
