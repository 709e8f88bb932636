// fltk_scroll_bar.cpp -- the scroll-bar widget, and the widget of a
// TScrollBar built on it.
#include "framework/fltk_scroll_bar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <FL/fl_draw.H>

// Turns a target's range and position into arrows, shaft and thumb, and turns mouse, wheel and
// keys back into scroll actions on that target. The target owns the position, so the bar asks for
// an action, redraws and reads the position again. This method computes the geometry afresh for
// each drawing, hit test and drag, which keeps picture and mouse in agreement. A press stores its
// part in pressed_, which steers dragging and the repeat timer until the release resets it to
// Outside. For a TScrollBar, BarTarget passes these calls through to the control.
ScrollBarWidget::Layout ScrollBarWidget::layout() const {
    int length = horizontal_ ? w() : h();
    int thick = horizontal_ ? h() : w();
    // On a short bar the arrows share the length, so the shaft never becomes negative: length 20
    // and thickness 16 give two arrows of 10 and a shaft of 0.
    int arrow = std::min(thick, length / 2);
    int shaft = length - 2 * arrow;
    int want = thick;
    if (target_.showsValue() && horizontal_) {
        fl_font(FL_HELVETICA, valueSize());
        // Measured from the limits and not from the present value, so the thumb keeps its length
        // while it moves.
        const std::string widest = std::to_string(std::max(std::abs(target_.scrollMin()), std::abs(target_.scrollMax())));
        want = std::max(thick, static_cast<int>(fl_width(widest.c_str())) + 6);
    }
    // A shaft too short for the thumb gets none, and a length of 0 tells the other methods so.
    int thumbLength = shaft >= want ? want : 0;
    int range = target_.scrollMax() - target_.scrollMin();
    int track = shaft - thumbLength;
    // With length 200 and thickness 16 the shaft is 168 and the track 152, so position 50 of 0 to
    // 100 puts the thumb at 16 + 50 * 152 / 100 = 92. An empty range leaves it at the low arrow
    // and avoids dividing by zero.
    int thumbAt = arrow + (range > 0 ? (target_.scrollPos() - target_.scrollMin()) * track / range : 0);
    return {length, arrow, thumbAt, thumbLength};
}

// The arrows are tested before the missing thumb, so they still work on a bar too short to have
// one. Each part includes its first pixel and not its end: a thumb at 92 with length 16 covers 92
// to 107.
ScrollBarWidget::Part ScrollBarWidget::partAt(int at) const {
    Layout l = layout();
    if (at < 0 || at >= l.length) return Part::Outside;
    if (at < l.arrow) return Part::ArrowLow;
    if (at >= l.length - l.arrow) return Part::ArrowHigh;
    if (l.thumbLength == 0) return Part::Outside;
    if (at < l.thumbAt) return Part::ShaftLow;
    if (at >= l.thumbAt + l.thumbLength) return Part::ShaftHigh;
    return Part::Thumb;
}

// Outside and Thumb cause no action. The redraw is needed because the target may have moved.
void ScrollBarWidget::act(Part part) {
    switch (part) {
    case Part::ArrowLow: target_.scrollBy(ScrollAction::LineUp, 0); break;
    case Part::ArrowHigh: target_.scrollBy(ScrollAction::LineDown, 0); break;
    case Part::ShaftLow: target_.scrollBy(ScrollAction::PageUp, 0); break;
    case Part::ShaftHigh: target_.scrollBy(ScrollAction::PageDown, 0); break;
    default: break;
    }
    redraw();
}

// Returning without setting the timer again ends the repetition. While the pointer is off the
// pressed part the action pauses but the timer goes on, so coming back resumes it.
void ScrollBarWidget::repeat() {
    if (pressed_ == Part::Outside || pressed_ == Part::Thumb) return;
    // The shaft repeats only until the thumb reaches the pointer.
    if (partAt(along()) == pressed_) act(pressed_);
    Fl::repeat_timeout(0.05, repeatCb, this);
}

int ScrollBarWidget::handle(int event) {
    switch (event) {
    case FL_PUSH: {
        if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
        if (focusable_ && Fl::visible_focus()) take_focus();
        pressed_ = partAt(along());
        if (pressed_ == Part::Thumb) {
            // Remembers where in the thumb it was gripped, so it does not jump to the pointer when
            // the drag begins.
            grab_ = along() - layout().thumbAt;
            // Set already here, so that a release without any drag reports the present position.
            trackPos_ = target_.scrollPos();
        } else if (pressed_ != Part::Outside) {
            act(pressed_);
            // The first action comes at once, the second after 0.35 seconds and the rest every
            // 0.05, which tells a click from a held button.
            Fl::add_timeout(0.35, repeatCb, this);
        }
        redraw();
        return 1;
    }
    case FL_DRAG:
        if (pressed_ == Part::Thumb) {
            Layout l = layout();
            int    track = l.length - 2 * l.arrow - l.thumbLength;
            int    range = target_.scrollMax() - target_.scrollMin();
            int    at = std::clamp(along() - grab_ - l.arrow, 0, std::max(track, 0));
            // The reverse of the sum in layout(), with half a track added to round to nearest: on
            // a track of 152 with range 100, offset 75 gives (7500 + 76) / 152 = 49. Without a
            // track the value stays at the minimum.
            trackPos_ = target_.scrollMin() + (track > 0 ? (at * range + track / 2) / track : 0);
            target_.scrollBy(ScrollAction::ThumbTrack, trackPos_);
            redraw();
        }
        return 1;
    case FL_RELEASE: {
        if (pressed_ == Part::Outside) return 1;
        Fl::remove_timeout(repeatCb, this);
        // The target gets the last tracked value once more as the final one, so it can tell
        // dragging from dropping.
        if (pressed_ == Part::Thumb) target_.scrollBy(ScrollAction::ThumbPosition, trackPos_);
        pressed_ = Part::Outside;
        redraw();
        // Called after the press is cleared, so whatever the target does here finds the bar at
        // rest.
        target_.scrollEnd();
        return 1;
    }
    case FL_MOUSEWHEEL: {
        // A horizontal bar prefers sideways wheel movement and falls back to the vertical one.
        // Only the sign counts, so each event scrolls one line.
        int d = horizontal_ && Fl::event_dx() != 0 ? Fl::event_dx() : Fl::event_dy();
        if (d == 0) return 0;
        target_.scrollBy(d < 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
        redraw();
        // The wheel has no release, so every turn ends its own scroll.
        target_.scrollEnd();
        return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!focusable_) return 0;
        redraw();
        return 1;
    case FL_KEYBOARD:
    case FL_KEYUP: {
        // Keys with Ctrl, Alt or Meta are left to others, while Shift makes no difference.
        if (!focusable_ || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) return 0;
        ScrollAction action;
        switch (Fl::event_key()) {
        case FL_Left:
        case FL_Up: action = ScrollAction::LineUp; break;
        case FL_Right:
        case FL_Down: action = ScrollAction::LineDown; break;
        case FL_Page_Up: action = ScrollAction::PageUp; break;
        case FL_Page_Down: action = ScrollAction::PageDown; break;
        case FL_Home: action = ScrollAction::Top; break;
        case FL_End: action = ScrollAction::Bottom; break;
        default: return 0;
        }
        // Holding a key down scrolls again with each repeated press, and letting go ends the
        // scroll as a mouse release does.
        if (event == FL_KEYBOARD) {
            target_.scrollBy(action, 0);
            redraw();
        } else {
            target_.scrollEnd();
        }
        return 1;
    }
    case FL_ENTER:
    case FL_LEAVE: return 1;
    default: return Fl_Widget::handle(event);
    }
}

// The triangle is scaled by a quarter of the shorter side, at least 1. In a 16 by 16 box r is 4,
// so the low horizontal arrow has its tip 4 left of the centre and its base 3 right of it.
void ScrollBarWidget::drawArrow(int bx, int by, int bw, int bh, bool low, bool pressed) {
    fl_draw_box(pressed ? FL_DOWN_BOX : FL_UP_BOX, bx, by, bw, bh, FL_BACKGROUND_COLOR);
    int cx = bx + bw / 2, cy = by + bh / 2;
    int r = std::max(1, std::min(bw, bh) / 4);
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    if (horizontal_) {
        if (low) fl_polygon(cx - r, cy, cx + r / 2 + 1, cy - r, cx + r / 2 + 1, cy + r);
        else fl_polygon(cx + r, cy, cx - r / 2 - 1, cy - r, cx - r / 2 - 1, cy + r);
    } else {
        if (low) fl_polygon(cx, cy - r, cx - r, cy + r / 2 + 1, cx + r, cy + r / 2 + 1);
        else fl_polygon(cx, cy + r, cx - r, cy - r / 2 - 1, cx + r, cy - r / 2 - 1);
    }
}

void ScrollBarWidget::draw() {
    Layout l = layout();
    fl_draw_box(FL_THIN_DOWN_BOX, x(), y(), w(), h(), fl_lighter(FL_BACKGROUND_COLOR));
    if (horizontal_) {
        drawArrow(x(), y(), l.arrow, h(), true, pressed_ == Part::ArrowLow);
        drawArrow(x() + w() - l.arrow, y(), l.arrow, h(), false, pressed_ == Part::ArrowHigh);
        if (l.thumbLength) fl_draw_box(FL_UP_BOX, x() + l.thumbAt, y(), l.thumbLength, h(), FL_BACKGROUND_COLOR);
        // The value is drawn on the thumb, which only horizontal bars make wide enough for it.
        if (l.thumbLength && target_.showsValue()) {
            fl_font(FL_HELVETICA, valueSize());
            fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
            fl_draw(std::to_string(target_.scrollPos()).c_str(), x() + l.thumbAt, y(), l.thumbLength, h(),
                    FL_ALIGN_CENTER);
        }
    } else {
        drawArrow(x(), y(), w(), l.arrow, true, pressed_ == Part::ArrowLow);
        drawArrow(x(), y() + h() - l.arrow, w(), l.arrow, false, pressed_ == Part::ArrowHigh);
        if (l.thumbLength) fl_draw_box(FL_UP_BOX, x(), y() + l.thumbAt, w(), l.thumbLength, FL_BACKGROUND_COLOR);
    }
    // The focus frame goes round the thumb, so a bar without one shows none.
    if (focusable_ && Fl::focus() == this && l.thumbLength) {
        int tx = horizontal_ ? x() + l.thumbAt : x(), ty = horizontal_ ? y() : y() + l.thumbAt;
        int tw = horizontal_ ? l.thumbLength : w(), th = horizontal_ ? h() : l.thumbLength;
        draw_focus(FL_UP_BOX, tx, ty, tw, th);
    }
}

namespace {

// The target of a TScrollBar's own widget.
class BarTarget : public ScrollTarget {
public:
    explicit BarTarget(TScrollBar& bar) : bar_(bar) {}
    int  scrollMin() const override { return bar_.minimum(); }
    int  scrollMax() const override { return bar_.maximum(); }
    int  scrollPos() const override { return bar_.GetPosition(); }
    // The control decides what an action does to its position, and scrollPos() reads the outcome.
    void scrollBy(ScrollAction action, int pos) override { bar_.userScroll(action, pos); }
    void scrollEnd() override { bar_.userEndScroll(); }
    bool showsValue() const override { return bar_.showsValue(); }

private:
    TScrollBar& bar_;
};

// Base classes are constructed before data members. Holding the target in a base listed ahead of
// ScrollBarWidget means it exists when its reference is passed on; as a member it would come too
// late.
struct BarTargetHolder {
    BarTarget target;
};

// The widget of a TScrollBar; the holder base makes its target first.
class ScrollBarControlWidget : private BarTargetHolder, public ScrollBarWidget {
public:
    ScrollBarControlWidget(TScrollBar& bar, int x, int y)
        : BarTargetHolder{BarTarget(bar)},
          ScrollBarWidget(x, y, bar.w(), bar.h(), bar.horizontal(), target, true) {}
};

} // namespace

// Only the position is passed, as the widget takes its size and direction from the control itself.
void TScrollBar::makeWidget(int originX, int originY) {
    widget_ = new ScrollBarControlWidget(*this, originX + x(), originY + y());
}
