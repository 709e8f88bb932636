// fltk_widgets.cpp -- the widgets of labels, text fields and buttons. A
// widget reads what it draws from its control and reports clicks and keys
// through the control's user...() operations; it never keeps a second copy
// of the control's state (the text fields excepted, where FLTK's editors
// hold the text being typed). The scroll bar, the list and the frame have
// files of their own.
#include "framework/fltk_widgets.h"

#include <cstdlib>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include "framework/controls.h"
#include "framework/window.h"

namespace {

// ---------------------------------------------------------------- static

class LabelWidget : public Fl_Widget {
public:
    LabelWidget(TStatic& label, int x, int y) : Fl_Widget(x, y, label.w(), label.h()), label_(label) {
        clear_visible_focus();
    }
    // Alt and the letter the label underlines take the focus to the next
    // control that takes it, as a dialog's labels do.
    int handle(int event) override {
        // The true argument makes test_shortcut require Alt, so a plain letter typed elsewhere
        // does not trigger the label.
        if (event != FL_SHORTCUT || (label_.style() & SS_NOPREFIX) || !test_shortcut(label_.GetText().c_str(), true))
            return Fl_Widget::handle(event);
        // Set once the walk reaches this label, so only controls later in the window's list
        // qualify. take_focus comes last in the condition: a hidden or disabled widget is never
        // asked, and one that refuses lets the search go on.
        bool after = false;
        for (const auto& control : label_.parent()->controls()) {
            Fl_Widget* w = control->widget();
            if (control.get() == &label_) after = true;
            else if (after && control->takesFocus() && w && w->visible_r() && w->active_r() && w->take_focus()) {
                // Puts the cursor at the start and the mark at the end, which selects the whole
                // text so that typing replaces it.
                if (auto* input = dynamic_cast<Fl_Input*>(w)) input->position(0, input->size());
                return 1;
            }
        }
        return 0;
    }
    void draw() override {
        fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), parent() ? parent()->color() : FL_BACKGROUND_COLOR);
        fl_font(kFont, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        // fl_draw_shortcut is global to FLTK, so the old value is put back after drawing or other
        // widgets would inherit this label's treatment of '&'.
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
    // Drops a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a lone
    // '\r' stays.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Goes the other way from toLineFeeds, so the control gets its line ends back as pairs: "a\nb"
// becomes "a\r\nb".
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
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once, at its first byte. The two bytes C3 A9 count as 1.
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Whether the event would insert text rather than move or delete.
bool insertsText() {
    if (Fl::event_state() & (FL_CTRL | FL_META)) return false;
    int key = Fl::event_key();
    // Enter is accepted by key, since its text is a control character that the test below would
    // turn down.
    if (key == FL_Enter || key == FL_KP_Enter) return true;
    const char* t = Fl::event_text();
    // The cast matters where char is signed: the first byte of a non-ASCII character would
    // otherwise be negative and fail the comparison. Control characters and 0x7F are rejected.
    return Fl::event_length() > 0 && (static_cast<unsigned char>(t[0]) >= 0x20 && t[0] != 0x7F);
}

// The single-line field. FLTK holds the text being typed, and each change is passed to the TEdit
// at once, so the control's copy keeps up. The TEdit is held by reference and must outlive any
// callback.
class InputWidget : public Fl_Input {
public:
    InputWidget(TEdit& edit, int x, int y) : Fl_Input(x, y, edit.w(), edit.h()), edit_(edit) {
        value(edit.GetText().c_str());
        if (edit.textLimit() > 0) maximum_size(edit.textLimit());
        when(FL_WHEN_CHANGED);
        callback(changedCb, this);
    }
    void show(const std::string& text) {
        // Setting the value from code does not run the callback, so text coming from the control
        // is not reported back to it.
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
        // Registered after the first show, so filling the new editor is not taken for typing.
        contents.add_modify_callback(modifiedCb, this);
    }
    // The buffer outlives this part of the object, so the callback is removed here, before it
    // could reach an editor already partly destroyed.
    ~EditorWidget() override { contents.remove_modify_callback(modifiedCb, this); }

    void show(const std::string& text) {
        // Replacing the buffer's text runs the modify callback like typing does. While this flag
        // is set, modified() returns early, so text set by the control is not sent back to it as a
        // user's change.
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
            // Selected text is subtracted because the insertion replaces it. With a limit of 10,
            // have 10, selected 3 and adding 4 make 11, so the paste is refused whole rather than
            // cut short.
            if (have - selected + adding > edit_.textLimit()) {
                fl_beep();
                // Reporting the event as used keeps it from the editor, which would insert the
                // text.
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
        // Fl_Text_Buffer::text() returns a malloc'ed copy that belongs to the caller, hence free
        // and not delete.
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
        // copy_label keeps a copy inside FLTK; plain label() would store only the pointer, tied to
        // the life of the string it came from. The Base:: prefix is needed because the base class
        // is a template parameter.
        Base::copy_label(button.GetText().c_str());
        Base::callback(clickedCb, this);
    }

private:
    // The constructor registered this same pointer type as the callback's data, so the cast from
    // void* gets the widget back exactly.
    static void clickedCb(Fl_Widget*, void* button) { static_cast<ButtonWidget*>(button)->button_.userClick(); }

    TButton& button_;
};

class CheckWidget : public Fl_Check_Button {
public:
    CheckWidget(TCheckBox& box, int x, int y) : Fl_Check_Button(x, y, box.w(), box.h()), box_(box) {
        copy_label(box.GetText().c_str());
        value(box.GetCheck() ? 1 : 0);
        callback(changedCb, this);
    }

private:
    static void changedCb(Fl_Widget* w, void* self) {
        auto* c = static_cast<CheckWidget*>(self);
        c->box_.widgetChanged(static_cast<Fl_Check_Button*>(w)->value() != 0);
    }

    TCheckBox& box_;
};

} // namespace

// ---------------------------------------------------------------- controls

void TCheckBox::makeWidget(int originX, int originY) { widget_ = new CheckWidget(*this, originX + x(), originY + y()); }

void TCheckBox::syncWidget() {
    // The cast gives null when there is no widget, as on a desktop without a screen, and the step
    // is skipped. Setting value() runs no callback, so the change does not return to
    // widgetChanged.
    if (auto* check = dynamic_cast<Fl_Check_Button*>(widget_)) check->value(checked_ ? 1 : 0);
    TControl::syncWidget();
}

void TControl::syncWidget() {
    // A redraw is enough for widgets that read their control's state as they draw; those holding a
    // copy of it override this.
    if (widget_) widget_->redraw();
}

void TStatic::makeWidget(int originX, int originY) {
    widget_ = new LabelWidget(*this, originX + x(), originY + y());
}

void TEdit::makeWidget(int originX, int originY) {
    if (style() & ES_MULTILINE) widget_ = new EditorWidget(*this, originX + x(), originY + y());
    else widget_ = new InputWidget(*this, originX + x(), originY + y());
}

void TEdit::syncWidget() {
    // At most one cast succeeds, matching the kind makeWidget chose from ES_MULTILINE; with no
    // widget both give null and nothing happens.
    if (auto* editor = dynamic_cast<EditorWidget*>(widget_)) editor->show(text_);
    else if (auto* input = dynamic_cast<InputWidget*>(widget_)) input->show(text_);
}

void TButton::makeWidget(int originX, int originY) {
    // Fl_Return_Button also answers the Enter key, which is what makes it the default button.
    if (isDefault()) widget_ = new ButtonWidget<Fl_Return_Button>(*this, originX + x(), originY + y());
    else widget_ = new ButtonWidget<Fl_Button>(*this, originX + x(), originY + y());
}
