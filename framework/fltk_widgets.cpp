// fltk_widgets.cpp -- frames and widgets. A widget reads what it draws from
// its control and reports clicks and keys through the control's user...()
// operations; it never keeps a second copy of the control's state (the text
// fields excepted, where FLTK's editors hold the text being typed).
#include "framework/fltk_widgets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/resource.h"
#include "framework/window.h"

namespace {

constexpr Fl_Font kFont = FL_HELVETICA;

// ---------------------------------------------------------------- scroll bar

// What a scroll-bar widget moves: a TScrollBar, or a list's first row.
class ScrollTarget {
public:
    virtual ~ScrollTarget() = default;
    virtual int  scrollMin() const = 0;
    virtual int  scrollMax() const = 0;
    virtual int  scrollPos() const = 0;
    virtual void scrollBy(ScrollAction action, int pos) = 0;
    virtual void scrollEnd() = 0;
};

// Arrows at both ends, a shaft, and a square thumb. Pressing an arrow or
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

    ScrollTarget& target_;
    bool          horizontal_;
    bool          focusable_;
    Part          pressed_ = Part::Outside;
    int           grab_ = 0;
    int           trackPos_ = 0;
};

ScrollBarWidget::Layout ScrollBarWidget::layout() const {
    int length = horizontal_ ? w() : h();
    int thick = horizontal_ ? h() : w();
    int arrow = std::min(thick, length / 2);
    int shaft = length - 2 * arrow;
    int thumbLength = shaft >= thick ? thick : 0;
    int range = target_.scrollMax() - target_.scrollMin();
    int track = shaft - thumbLength;
    int thumbAt = arrow + (range > 0 ? (target_.scrollPos() - target_.scrollMin()) * track / range : 0);
    return {length, arrow, thumbAt, thumbLength};
}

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
            grab_ = along() - layout().thumbAt;
            trackPos_ = target_.scrollPos();
        } else if (pressed_ != Part::Outside) {
            act(pressed_);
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
            trackPos_ = target_.scrollMin() + (track > 0 ? (at * range + track / 2) / track : 0);
            target_.scrollBy(ScrollAction::ThumbTrack, trackPos_);
            redraw();
        }
        return 1;
    case FL_RELEASE: {
        if (pressed_ == Part::Outside) return 1;
        Fl::remove_timeout(repeatCb, this);
        if (pressed_ == Part::Thumb) target_.scrollBy(ScrollAction::ThumbPosition, trackPos_);
        pressed_ = Part::Outside;
        redraw();
        target_.scrollEnd();
        return 1;
    }
    case FL_MOUSEWHEEL: {
        int d = horizontal_ && Fl::event_dx() != 0 ? Fl::event_dx() : Fl::event_dy();
        if (d == 0) return 0;
        target_.scrollBy(d < 0 ? ScrollAction::LineUp : ScrollAction::LineDown, 0);
        redraw();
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
    } else {
        drawArrow(x(), y(), w(), l.arrow, true, pressed_ == Part::ArrowLow);
        drawArrow(x(), y() + h() - l.arrow, w(), l.arrow, false, pressed_ == Part::ArrowHigh);
        if (l.thumbLength) fl_draw_box(FL_UP_BOX, x(), y() + l.thumbAt, w(), l.thumbLength, FL_BACKGROUND_COLOR);
    }
    if (focusable_ && Fl::focus() == this && l.thumbLength) {
        int tx = horizontal_ ? x() + l.thumbAt : x(), ty = horizontal_ ? y() : y() + l.thumbAt;
        int tw = horizontal_ ? l.thumbLength : w(), th = horizontal_ ? h() : l.thumbLength;
        draw_focus(FL_UP_BOX, tx, ty, tw, th);
    }
}

// The target of a TScrollBar's own widget.
class BarTarget : public ScrollTarget {
public:
    explicit BarTarget(TScrollBar& bar) : bar_(bar) {}
    int  scrollMin() const override { return bar_.minimum(); }
    int  scrollMax() const override { return bar_.maximum(); }
    int  scrollPos() const override { return bar_.GetPosition(); }
    void scrollBy(ScrollAction action, int pos) override { bar_.userScroll(action, pos); }
    void scrollEnd() override { bar_.userEndScroll(); }

private:
    TScrollBar& bar_;
};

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

// ---------------------------------------------------------------- list box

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

// ---------------------------------------------------------------- static

class LabelWidget : public Fl_Widget {
public:
    LabelWidget(TStatic& label, int x, int y) : Fl_Widget(x, y, label.w(), label.h()), label_(label) {
        clear_visible_focus();
    }
    void draw() override {
        fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), parent() ? parent()->color() : FL_BACKGROUND_COLOR);
        fl_font(kFont, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        char saved = fl_draw_shortcut;
        fl_draw_shortcut = (label_.style() & SS_NOPREFIX) ? 0 : 1;
        fl_draw(label_.GetText().c_str(), x(), y(), w(), h(),
                FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP, nullptr, 0);
        fl_draw_shortcut = saved;
    }

private:
    TStatic& label_;
};

// ---------------------------------------------------------------- edit

std::string toLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string toCrLf(const char* text) {
    std::string out;
    for (; *text; ++text) {
        if (*text == '\n') out += '\r';
        out += *text;
    }
    return out;
}

int utf8Chars(const char* text, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Whether the event would insert text rather than move or delete.
bool insertsText() {
    if (Fl::event_state() & (FL_CTRL | FL_META)) return false;
    int key = Fl::event_key();
    if (key == FL_Enter || key == FL_KP_Enter) return true;
    const char* t = Fl::event_text();
    return Fl::event_length() > 0 && (static_cast<unsigned char>(t[0]) >= 0x20 && t[0] != 0x7F);
}

class InputWidget : public Fl_Input {
public:
    InputWidget(TEdit& edit, int x, int y) : Fl_Input(x, y, edit.w(), edit.h()), edit_(edit) {
        value(edit.GetText().c_str());
        if (edit.textLimit() > 0) maximum_size(edit.textLimit());
        when(FL_WHEN_CHANGED);
        callback(changedCb, this);
    }
    void show(const std::string& text) {
        value(text.c_str());
        position(0, size());
    }

private:
    static void changedCb(Fl_Widget*, void* input) { static_cast<InputWidget*>(input)->changed(); }
    void        changed() { edit_.widgetChanged(value()); }

    TEdit& edit_;
};

// FLTK's editor does not own its buffer, and must outlive it: a base class
// holds the buffer so it is made before the editor and destroyed after it.
struct BufferHolder {
    Fl_Text_Buffer contents;
};

class EditorWidget : private BufferHolder, public Fl_Text_Editor {
public:
    EditorWidget(TEdit& edit, int x, int y) : Fl_Text_Editor(x, y, edit.w(), edit.h()), edit_(edit) {
        Fl_Text_Editor::buffer(&contents);
        textfont(kFont);
        textsize(FL_NORMAL_SIZE);
        show(edit.GetText());
        contents.add_modify_callback(modifiedCb, this);
    }
    ~EditorWidget() override { contents.remove_modify_callback(modifiedCb, this); }

    void show(const std::string& text) {
        showing_ = true;
        contents.text(toLineFeeds(text).c_str());
        insert_position(0);
        scroll(0, 0);
        showing_ = false;
    }

    int handle(int event) override {
        if ((event == FL_KEYBOARD || event == FL_PASTE) && edit_.textLimit() > 0 && insertsText() &&
            Fl::focus() == this) {
            int start = 0, end = 0;
            int selected = contents.selection_position(&start, &end)
                               ? utf8Chars(contents.address(start), end - start)
                               : 0;
            int have = utf8Chars(contents.address(0), contents.length());
            int adding = event == FL_PASTE ? utf8Chars(Fl::event_text(), Fl::event_length()) : 1;
            if (have - selected + adding > edit_.textLimit()) {
                fl_beep();
                return 1;
            }
        }
        return Fl_Text_Editor::handle(event);
    }

private:
    static void modifiedCb(int, int, int, int, const char*, void* editor) {
        static_cast<EditorWidget*>(editor)->modified();
    }
    void modified() {
        if (showing_) return;
        char* text = contents.text();
        edit_.widgetChanged(toCrLf(text));
        free(text);
    }

    TEdit& edit_;
    bool   showing_ = false;
};

// ---------------------------------------------------------------- button

template <class Base>
class ButtonWidget : public Base {
public:
    ButtonWidget(TButton& button, int x, int y) : Base(x, y, button.w(), button.h()), button_(button) {
        Base::copy_label(button.GetText().c_str());
        Base::callback(clickedCb, this);
    }

private:
    static void clickedCb(Fl_Widget*, void* button) { static_cast<ButtonWidget*>(button)->button_.userClick(); }

    TButton& button_;
};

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

} // namespace

// ---------------------------------------------------------------- controls

void TControl::syncWidget() {
    if (widget_) widget_->redraw();
}

void TStatic::makeWidget(int originX, int originY) {
    widget_ = new LabelWidget(*this, originX + x(), originY + y());
}

void TListBox::makeWidget(int originX, int originY) {
    widget_ = new ListWidget(*this, originX + x(), originY + y(), w(), h());
}

void TScrollBar::makeWidget(int originX, int originY) {
    widget_ = new ScrollBarControlWidget(*this, originX + x(), originY + y());
}

void TEdit::makeWidget(int originX, int originY) {
    if (style() & ES_MULTILINE) widget_ = new EditorWidget(*this, originX + x(), originY + y());
    else widget_ = new InputWidget(*this, originX + x(), originY + y());
}

void TEdit::syncWidget() {
    if (auto* editor = dynamic_cast<EditorWidget*>(widget_)) editor->show(text_);
    else if (auto* input = dynamic_cast<InputWidget*>(widget_)) input->show(text_);
}

void TButton::makeWidget(int originX, int originY) {
    if (isDefault()) widget_ = new ButtonWidget<Fl_Return_Button>(*this, originX + x(), originY + y());
    else widget_ = new ButtonWidget<Fl_Button>(*this, originX + x(), originY + y());
}

// ---------------------------------------------------------------- frames

namespace {

// The client area. With the dialog keyboard handling on, Tab moves between
// the controls in creation order and arrow keys never move the focus.
class ClientGroup : public Fl_Group {
public:
    ClientGroup(FrameWidget& frame, int x, int y, int w, int h) : Fl_Group(x, y, w, h), frame_(frame) {
        resizable(nullptr);
    }
    int handle(int event) override {
        if (event == FL_KEYBOARD && frame_.owner().kbHandler()) {
            if (Fl::event_key() == FL_Tab && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
                frame_.moveFocus(!(Fl::event_state() & FL_SHIFT));
                return 1;
            }
            return 0;
        }
        return Fl_Group::handle(event);
    }

private:
    FrameWidget& frame_;
};

} // namespace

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

int FrameWidget::clientTop() const { return client_->y(); }

void FrameWidget::buildMenu(const MenuResource& menu) {
    for (const MenuPopupResource& popup : menu.popups) {
        menuItems_.push_back({popup.text, 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0});
        for (const MenuItemResource& item : popup.items) {
            if (!item.text) {
                if (!menuItems_.empty()) menuItems_.back().flags |= FL_MENU_DIVIDER;
                continue;
            }
            void* id = reinterpret_cast<void*>(static_cast<std::intptr_t>(item.command));
            menuItems_.push_back({item.text, 0, menuCb, id, 0, 0, 0, 0, 0});
        }
        menuItems_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    }
    menuItems_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    menuBar_->menu(menuItems_.data());
}

void FrameWidget::menuCb(Fl_Widget* bar, void* id) {
    static_cast<FrameWidget*>(bar->window())->owner_.SendCommand(static_cast<int>(reinterpret_cast<std::intptr_t>(id)));
}

void FrameWidget::closeRequested() {
    bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
    if (escape && !owner_.closesOnEscape()) return;
    owner_.frameCloseRequested();
}

int FrameWidget::handle(int event) {
    // The client area has already had its say about keys; the window's own
    // group navigation would move the focus on arrow keys.
    if (event == FL_KEYBOARD && owner_.kbHandler()) return 0;
    return Fl_Double_Window::handle(event);
}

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
    for (int i = 0; i < static_cast<int>(stops.size()); ++i)
        if (Fl::focus() && stops[i]->contains(Fl::focus())) at = i;
    int n = static_cast<int>(stops.size());
    int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    stops[next]->take_focus();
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
    if (a.Style & WS_THICKFRAME) frame->size_range(100, 60);
    else frame->size_range(w, h, w, h);
    return frame;
}

void buildWidget(FrameWidget& frame, TControl& control) {
    frame.client()->begin();
    control.makeWidget(0, frame.clientTop());
    frame.client()->end();
    Fl_Group::current(nullptr);
}

void showFrame(FrameWidget& frame) { frame.show(); }

void dropFrame(FrameWidget& frame) {
    frame.hide();
    Fl::delete_widget(&frame);
}

void deleteDroppedFrames() { Fl::do_widget_deletion(); }

void setFrameCaption(FrameWidget& frame, const std::string& caption) { frame.copy_label(caption.c_str()); }
