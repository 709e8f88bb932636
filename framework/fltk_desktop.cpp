// fltk_desktop.cpp -- message boxes, modal dialogs and the message loop on
// FLTK.
#include "framework/fltk_desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include "framework/dialog.h"
#include "framework/fltk_widgets.h"

namespace {

// Runs message boxes and modal dialogs by turning FLTK's event loop until an answer is there, and
// passes timers and single waits on to FLTK. A message box is laid out from its measured text, and
// its buttons write the result and hide the box, which ends the loop. A dialog creates its own
// frame and is waited for until it says it has ended. Both are recorded by trace() at their start
// and end. A single desktop object does all this, and its constructor sets the font size that the
// measuring relies on.
constexpr Fl_Font kFont = FL_HELVETICA;
constexpr int     kFontSize = 12;
constexpr int     kMargin = 12;
constexpr int     kIconSize = 36;
constexpr int     kButtonW = 80, kButtonH = 25;

// Appends one line of three tab-separated fields. The variable is read at the first call only, so
// later changes to it have no effect. Line feeds are written as a backslash and an n, and carriage
// returns are dropped, so a message of several lines stays one record. The file is closed after
// each line, so earlier lines are on disk while a box is still open.
void trace(const char* kind, std::string_view first, std::string_view second = {}) {
    static const char* path = std::getenv("TRV_WINDOW_TRACE");
    if (!path || !*path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    auto put = [f](std::string_view s) {
        for (char c : s) {
            if (c == '\n') std::fputs("\\n", f);
            else if (c != '\r') std::fputc(c, f);
        }
    };
    std::fputs(kind, f);
    std::fputc('\t', f);
    put(first);
    std::fputc('\t', f);
    put(second);
    std::fputc('\n', f);
    std::fclose(f);
}

// The message text, drawn as it is (no '@' symbols, no '&' underlines).
class MessageText : public Fl_Widget {
public:
    MessageText(int x, int y, int w, int h, std::string text) : Fl_Widget(x, y, w, h), text_(std::move(text)) {}
    void draw() override {
        fl_font(kFont, FL_NORMAL_SIZE);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
    }

private:
    std::string text_;
};

// What a button needs to answer its box. The pointers lead to locals of messageBox(), so they hold
// only while its loop runs.
struct Answer {
    Fl_Window* box;
    int*       result;
    int        id;
};

// The result is stored before hiding, as hiding is what lets the waiting loop finish.
void answered(Fl_Widget*, void* a) {
    auto* answer = static_cast<Answer*>(a);
    *answer->result = answer->id;
    answer->box->hide();
}

class FltkDesktop : public Desktop {
public:
    // FLTK widgets copy this size when they are constructed, so those made before the desktop
    // exists keep the former one.
    FltkDesktop() { FL_NORMAL_SIZE = kFontSize; }

    bool hasScreen() const override { return true; }

    // Sizes are worked out before the window is made. A Yes/No box without icon and with text of
    // 100 by 16 needs 2 * 92 - 12 = 172 for the buttons, so 196 with margins, raised to 200, and
    // 12 + 16 + 12 + 25 + 12 = 77 in height.
    int messageBox(TWindow* owner, std::string_view text, std::string_view caption,
                   unsigned style) override {
        trace("messagebox", caption, text);
        // Fonts cannot be measured before the display is open, and this may be the first thing the
        // program shows.
        fl_open_display();
        std::string message(text);
        fl_font(kFont, FL_NORMAL_SIZE);
        int tw = 0, th = 0;
        // A width of 0 asks for no wrapping. The last argument turns '@' symbols off, as
        // MessageText does when drawing, so the measured and drawn sizes agree.
        fl_measure(message.c_str(), tw, th, 0);

        struct Choice {
            const char* label;
            int         id;
            char        key;
        };
        std::vector<Choice> choices;
        // Any button style other than Yes/No gets the single OK button.
        if ((style & MB_BUTTONMASK) == MB_YESNO) choices = {{"&Yes", IDYES, 'y'}, {"&No", IDNO, 'n'}};
        else choices = {{"OK", IDOK, 0}};
        const char* glyph = nullptr;
        Fl_Color    tint = FL_BLUE;
        switch (style & MB_ICONMASK) {
        case MB_ICONEXCLAMATION:
            glyph = "!";
            tint = FL_YELLOW;
            break;
        case MB_ICONQUESTION: glyph = "?"; break;
        case MB_ICONINFORMATION: glyph = "i"; break;
        default: break;
        }

        int iconW = glyph ? kIconSize + kMargin : 0;
        int buttonsW = static_cast<int>(choices.size()) * (kButtonW + kMargin) - kMargin;
        int w = std::max(iconW + tw, buttonsW) + 2 * kMargin;
        int h = kMargin + std::max(th, glyph ? kIconSize : 0) + kMargin + kButtonH + kMargin;
        w = std::max(w, 200);

        int result = choices.back().id;
        // Clears any group still open, so the box becomes a window of its own and not a child of
        // that group. The box then opens itself, and the widgets made before end() join it and are
        // deleted with it.
        Fl_Group::current(nullptr);
        Fl_Double_Window box(w, h);
        std::string      title(caption);
        box.copy_label(title.c_str());
        if (glyph) {
            auto* icon = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize, glyph);
            icon->box(FL_ROUND_UP_BOX);
            icon->color(tint);
            icon->labelfont(FL_HELVETICA_BOLD);
            icon->labelsize(24);
            icon->labelcolor(tint == FL_YELLOW ? FL_BLACK : FL_WHITE);
        }
        // Text lower than the icon is centred beside it: a height of 16 starts at 12 + (36 - 16) /
        // 2 = 22.
        int textY = kMargin + (glyph && th < kIconSize ? (kIconSize - th) / 2 : 0);
        new MessageText(kMargin + iconW, textY, tw, th, message);
        // Sized in advance because the callbacks keep the addresses of its elements, which growth
        // would move.
        std::vector<Answer> answers(choices.size());
        int                 bx = (w - buttonsW) / 2, by = h - kMargin - kButtonH;
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // The first button is the one Enter presses.
            Fl_Button* b = i == 0 ? new Fl_Return_Button(bx, by, kButtonW, kButtonH, choices[i].label)
                                  : new Fl_Button(bx, by, kButtonW, kButtonH, choices[i].label);
            if (choices[i].key) b->shortcut(choices[i].key);
            answers[i] = {&box, &result, choices[i].id};
            b->callback(answered, &answers[i]);
            bx += kButtonW + kMargin;
        }
        box.end();
        // Closing the box answers with its last button: OK, or No.
        Answer closing{&box, &result, choices.back().id};
        box.callback(answered, &closing);
        placeOver(box, owner);
        // FLTK takes the modal state into account when the window is shown, so this has to come
        // before show().
        box.set_modal();
        box.show();
        while (box.shown()) Fl::wait();
        trace("answer", caption, std::to_string(result));
        return result;
    }

    // The frame exists only after Create(), and must be made modal before Show(). A dialog that
    // has already ended by the time the loop is reached returns without waiting. The caller keeps
    // ownership of the dialog.
    int runModal(TDialog& dialog) override {
        trace("dialog", dialog.GetCaption());
        dialog.Create();
        if (FrameWidget* frame = dialog.frame()) {
            frame->set_modal();
            dialog.Show();
            frame->focusFirst();
        }
        while (!dialog.ended()) Fl::wait();
        trace("dialog-end", dialog.GetCaption(), std::to_string(dialog.result()));
        return dialog.result();
    }

    void waitForEvents() override { Fl::wait(); }

    // FLTK fires a timeout once, so a repeating timer must add itself again.
    void addTimeout(double seconds, void (*fn)(void*), void* data) override { Fl::add_timeout(seconds, fn, data); }
    void removeTimeout(void (*fn)(void*), void* data) override { Fl::remove_timeout(fn, data); }

    TPoint dialogBaseUnits() override {
        if (units_.x == 0) {
            fl_open_display();
            fl_font(kFont, FL_NORMAL_SIZE);
            // These are 52 letters, so a 26th of the width is twice the average, and adding 1
            // before halving rounds to nearest: 364 gives 14 and then 7, 390 gives 15 and then 8.
            // The result is kept, with x == 0 meaning not yet measured.
            double letters = fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
            units_ = {(static_cast<int>(letters / 26) + 1) / 2, fl_height()};
        }
        return units_;
    }

private:
    // Centres on the owner's frame: a box 200 wide over a frame 400 wide at x = 100 goes to 200.
    // Without a shown frame the screen is used.
    static void placeOver(Fl_Window& box, TWindow* owner) {
        FrameWidget* frame = owner ? owner->frame() : nullptr;
        if (frame && frame->shown()) {
            box.position(frame->x() + (frame->w() - box.w()) / 2, frame->y() + (frame->h() - box.h()) / 2);
        } else {
            box.position((Fl::w() - box.w()) / 2, (Fl::h() - box.h()) / 2);
        }
    }

    TPoint units_;
};

} // namespace

Desktop& fltkDesktop() {
    static FltkDesktop instance;
    return instance;
}
