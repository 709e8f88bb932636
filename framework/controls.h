// controls.h -- the controls a window is made of. Each keeps its state
// (text, entries, selection, range, position) here; once its window is on
// screen an FLTK widget draws that state and reports the user's actions
// through the user...() operations, which notify the parent window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/resource.h"

class TWindow;
class Fl_Widget;

// Notification codes.
enum : int {
    BN_CLICKED    = 0,     // button pressed
    LBN_SELCHANGE = 1,     // list box selection chosen by the user
    LBN_DBLCLK    = 2,     // list box entry double-clicked
    SB_ENDSCROLL  = 8,     // a scroll action has ended
    EN_CHANGE     = 0x300, // the user changed an edit field's text
    CVN_CHOSEN    = 0x400, // the user chose a bar of a chart view
    CVN_SELECTED  = 0x401, // the user changed the bars selected in a chart view
};

class TControl {
public:
    TControl(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
             unsigned style);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int                GetId() const { return id_; }
    TWindow*           parent() const { return parent_; }
    unsigned           style() const { return style_; }
    int                x() const { return x_; }
    int                y() const { return y_; }
    int                w() const { return w_; }
    int                h() const { return h_; }
    const std::string& GetText() const { return text_; }
    virtual void       SetText(std::string_view text);

    // Whether Tab stops at this control.
    virtual bool takesFocus() const { return true; }

    // Builds the FLTK widget into the FLTK group being built; originX and
    // originY are where the window's client area starts in that group.
    virtual void makeWidget(int originX, int originY) = 0;
    Fl_Widget*   widget() const { return widget_; }
    // The widget went away with its window.
    void forgetWidget() { widget_ = nullptr; }

protected:
    // Tells the parent window, through its response table.
    void notify(int code);
    // Shows the changed state on the widget, if there is one.
    virtual void syncWidget();

    Fl_Widget*  widget_ = nullptr;
    std::string text_;

private:
    TWindow* parent_;
    int      id_;
    int      x_, y_, w_, h_;
    unsigned style_;
};

// Left-aligned text; takes no focus and sends nothing.
class TStatic : public TControl {
public:
    TStatic(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
            unsigned style = 0);
    bool takesFocus() const override { return false; }
    void makeWidget(int originX, int originY) override;
};

// A list of text entries with at most one selected. With LBS_SORT the
// entries are kept in alphabetical order (case ignored).
enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom };

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h,
             unsigned style = LBS_STANDARD);

    // Inserts an entry (sorted, or at the end); returns its index.
    int  AddString(std::string_view entry);
    void ClearList();
    int  GetCount() const { return static_cast<int>(entries_.size()); }
    const std::string& GetString(int index) const { return entries_.at(index); }
    // Length of entry index, or -1 if there is none.
    int GetStringLen(int index) const;
    // Index of the selected entry, or -1.
    int GetSelIndex() const { return sel_; }
    // Copies at most maxChars characters of the selected entry and a NUL
    // into buf (which holds maxChars + 1); returns the count, -1 if none.
    int GetSelString(char* buf, int maxChars) const;
    // Selects entry index (-1: none); returns it, or -1 if out of range.
    int SetSelIndex(int index);
    // Selects the first entry after startIndex (-1: from the top) whose text
    // begins with prefix, case ignored; returns its index or -1.
    int SetSelString(std::string_view prefix, int startIndex = -1);

    // First entry shown (the widget scrolls it).
    int  topIndex() const { return top_; }
    void setTopIndex(int index);

    // The user clicked entry index: selects it and reports LBN_SELCHANGE.
    void userSelect(int index);
    // The user double-clicked entry index.
    void userDoubleClick(int index);
    // Selects the first entry, from the top, whose text is exactly entry.
    void userSelect(std::string_view entry);

    // How many entries the widget shows at once; keeps the selection in view.
    void setVisibleRows(int rows);

    // The user moved the list's scroll bar. A list showing one entry at a
    // time then selects the entry it comes to, as a spin box does, so the
    // entry shown is always the one chosen.
    void userScroll(ScrollAction action, int pos);

    void makeWidget(int originX, int originY) override;

private:
    void scrollToSelection();

    std::vector<std::string> entries_;
    int                      sel_ = -1;
    int                      top_ = 0;
    int                      visibleRows_ = 1;
};

// A scroll bar with a position inside its range. The user's actions move
// it; only the end of each action is reported to the window.
class TScrollBar : public TControl {
public:
    static constexpr int LineMagnitude = 1;  // arrow
    static constexpr int PageMagnitude = 10; // shaft

    // h (or w, if vertical) 0 means the system's standard thickness.
    TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool horizontal = true);

    void SetRange(int min, int max);
    int  minimum() const { return min_; }
    int  maximum() const { return max_; }
    // Sets the position, kept inside the range.
    void SetPosition(int pos);
    int  GetPosition() const { return pos_; }
    bool horizontal() const { return horizontal_; }
    // A horizontal bar's thumb shows the position as a number, wide enough
    // for every number of the range.
    void showValue() { showsValue_ = true; }
    bool showsValue() const { return showsValue_; }

    // Moves as the user's action says (thumb: to pos); reports nothing.
    void userScroll(ScrollAction action, int pos = 0);
    // The action is over: reports SB_ENDSCROLL.
    void userEndScroll();

    void makeWidget(int originX, int originY) override;

private:
    int  min_ = 0, max_ = 100, pos_ = 0;
    bool horizontal_;
    bool showsValue_ = false;
};

// A text field; single-line, or multi-line with ES_MULTILINE. textLimit
// bounds what the user may type (0: no bound); SetText is not bound by it.
class TEdit : public TControl {
public:
    TEdit(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
          unsigned style = WS_BORDER | ES_AUTOHSCROLL, int textLimit = 0);

    int  textLimit() const { return limit_; }
    // The user typed text at the end of the field, within the limit.
    void userType(std::string_view text);
    // The widget's text changed by the user's editing.
    void widgetChanged(std::string_view text);

    void makeWidget(int originX, int originY) override;

private:
    void syncWidget() override;

    int limit_;
};

// A check box with its label; Space or a click ticks it or clears it.
class TCheckBox : public TControl {
public:
    TCheckBox(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h);
    bool GetCheck() const { return checked_; }
    void SetCheck(bool checked);
    // The user ticked or cleared it: reports BN_CLICKED.
    void userToggle() { widgetChanged(!checked_); }
    // The widget's state changed by the user.
    void widgetChanged(bool checked);

    void makeWidget(int originX, int originY) override;

private:
    void syncWidget() override;

    bool checked_ = false;
};

// A push button; BS_DEFPUSHBUTTON makes it the one Enter presses.
class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
            bool isDefault = false);
    bool isDefault() const { return (style() & BS_DEFPUSHBUTTON) != 0; }
    // The user pressed the button: reports BN_CLICKED.
    void userClick();

    void makeWidget(int originX, int originY) override;
};

// A chart bar by bar: rows of cells, each a bar's text, with a label before
// each row (its line in the chart). One bar may be marked (the bar playing);
// the cursor is the bar the keyboard stands on. A click on a bar, or Enter
// or Space on the cursor's, chooses it: reports CVN_CHOSEN. A run of bars
// may be selected, from the cursor to a bar Shift-clicked or reached with
// Shift and the arrows: reports CVN_SELECTED.
class TChartView : public TControl {
public:
    TChartView(TWindow* parent, int id, int x, int y, int w, int h);

    struct row {
        std::string              label;
        std::vector<std::string> bars;
    };
    // Bars are numbered from 0 through the rows, in order.
    void setRows(std::vector<row> rows);
    const std::vector<row>& rows() const { return rows_; }
    int  bars() const { return bars_; }
    // The row bar is in and its place there; false if there is no such bar.
    bool placeOf(int bar, int& inRow, int& column) const;
    // The bar a row's cell shows, or -1.
    int barAt(int inRow, int column) const;

    // -1: none. The marked bar is kept in view.
    void markBar(int bar);
    int  markedBar() const { return marked_; }
    int  cursor() const { return cursor_; }
    void setCursor(int bar);
    int  chosenBar() const { return chosen_; }

    int  topRow() const { return top_; }
    void setTopRow(int row);
    // How many rows the widget shows at once; keeps the marked bar in view.
    void setVisibleRows(int rows);
    int  visibleRows() const { return visibleRows_; }

    // The user chose bar (a click, or Enter on the cursor): reports
    // CVN_CHOSEN. A selection is dropped.
    void userChoose(int bar);
    // The user selected from the cursor (or bar, if there is none) to bar:
    // the cursor moves there, and CVN_SELECTED is reported.
    void userSelectTo(int bar);
    // The bars selected, first <= last; -1 and -1: none.
    int  selectionFirst() const { return selFirst_; }
    int  selectionLast() const { return selLast_; }
    bool selected(int bar) const { return selFirst_ >= 0 && bar >= selFirst_ && bar <= selLast_; }
    // Selects first to last, reporting nothing; none if they are no bars.
    void setSelection(int first, int last);

    void makeWidget(int originX, int originY) override;

private:
    void keepInView(int bar);

    std::vector<row> rows_;
    int              bars_ = 0;
    int              marked_ = -1, cursor_ = -1, chosen_ = -1;
    int              anchor_ = -1, selFirst_ = -1, selLast_ = -1;
    int              top_ = 0;
    int              visibleRows_ = 1;
};
