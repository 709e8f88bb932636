// controls.cpp -- the state and the user-side operations of the controls.
// Nothing here draws; fltk_widgets.cpp makes and updates the widgets.
#include "framework/controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "framework/desktop.h"
#include "framework/window.h"

namespace {

// Holds the state of a window's controls and applies to it both the program's calls and the user's
// actions. Setters change the fields and call syncWidget to bring the widget into line. The
// user-side methods reuse those setters where they can and then tell the parent window through
// notify, which setters don't do by themselves. Lists and chart views also keep a first visible
// row, which follows the selection or the marked bar.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The list order: case ignored, then byte order so equal-looking entries
// still have a fixed place.
bool sortsBefore(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char ca = lower(a[i]), cb = lower(b[i]);
        // Compared as unsigned, so bytes of 0x80 and up sort after ASCII even where char is
        // signed.
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    // Reached when the shorter text is a prefix of the longer, case aside: "G" goes before "g7".
    // Equal lengths fall to byte order, so "Am" goes before "am".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Ignores case; an empty prefix matches every text.
bool beginsWith(const std::string& text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

// Characters, not bytes, of UTF-8 text.
int charCount(std::string_view text) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts one byte per
    // character.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

TControl::TControl(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
                   unsigned style)
    : text_(text), parent_(parent), id_(id), x_(x), y_(y), w_(w), h_(h), style_(style) {}

TControl::~TControl() = default;

void TControl::SetText(std::string_view text) {
    text_ = text;
    syncWidget();
}

// Dispatch runs before this returns, so callers update their state first: a handler may read the
// control back.
void TControl::notify(int code) {
    TMessage msg{MsgKind::Child, id_, code};
    parent_->Dispatch(msg);
}

TStatic::TStatic(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
                 unsigned style)
    : TControl(parent, id, text, x, y, w, h, style) {}

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, unsigned style)
    : TControl(parent, id, "", x, y, w, h, style) {}

int TListBox::AddString(std::string_view entry) {
    std::string text(entry);
    auto        at = entries_.end();
    // upper_bound puts a new entry after those equal to it. It relies on the list being in
    // sortsBefore order already.
    if (style() & LBS_SORT) at = std::upper_bound(entries_.begin(), entries_.end(), text, sortsBefore);
    int index = static_cast<int>(at - entries_.begin());
    entries_.insert(at, std::move(text));
    // An entry inserted at or before the selected one pushes it down a row, so the index moves
    // along to keep the same entry selected.
    if (sel_ >= index) ++sel_;
    syncWidget();
    return index;
}

void TListBox::ClearList() {
    entries_.clear();
    sel_ = -1;
    top_ = 0;
    syncWidget();
}

int TListBox::GetStringLen(int index) const {
    if (index < 0 || index >= GetCount()) return -1;
    return static_cast<int>(entries_[index].size());
}

// buf must have room for maxChars + 1 bytes, as the terminator is not counted. With "Banjo"
// selected and maxChars 3, it gets "Ban" and the result is 3. Without a selection it gets an empty
// string and the result is -1.
int TListBox::GetSelString(char* buf, int maxChars) const {
    if (sel_ < 0 || maxChars < 0) {
        if (maxChars >= 0) buf[0] = '\0';
        return -1;
    }
    int n = std::min(GetStringLen(sel_), maxChars);
    std::memcpy(buf, entries_[sel_].data(), n);
    buf[n] = '\0';
    return n;
}

// An index out of range clears the selection and returns -1; the user-side callers take that as a
// reason to send nothing.
int TListBox::SetSelIndex(int index) {
    if (index < 0 || index >= GetCount()) {
        sel_ = -1;
        syncWidget();
        return -1;
    }
    sel_ = index;
    scrollToSelection();
    syncWidget();
    return sel_;
}

// The search begins after startIndex, wraps round and tries startIndex itself last; -1 searches
// from the top. An empty list skips the loop, so the remainder is never taken by zero.
int TListBox::SetSelString(std::string_view prefix, int startIndex) {
    int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        int i = (startIndex + k) % n;
        // The remainder of a negative number is negative or zero in C++, so it is brought back
        // into the list.
        if (i < 0) i += n;
        if (beginsWith(entries_[i], prefix)) return SetSelIndex(i);
    }
    return -1;
}

void TListBox::setTopIndex(int index) {
    // The last page stays full: 10 entries in 4 rows give a top of at most 6. A list shorter than
    // its rows stays at 0.
    top_ = std::clamp(index, 0, std::max(0, GetCount() - visibleRows_));
    syncWidget();
}

void TListBox::setVisibleRows(int rows) {
    rows = std::max(1, rows);
    // An unchanged height must not scroll back to the selection, or the user's own scrolling would
    // be lost.
    if (rows == visibleRows_) return;
    visibleRows_ = rows;
    scrollToSelection();
}

void TListBox::scrollToSelection() {
    if (sel_ < 0) return;
    if (sel_ < top_) top_ = sel_;
    if (sel_ >= top_ + visibleRows_) top_ = sel_ - visibleRows_ + 1;
}

void TListBox::userScroll(ScrollAction action, int pos) {
    int top = top_;
    switch (action) {
    case ScrollAction::LineUp: --top; break;
    case ScrollAction::LineDown: ++top; break;
    case ScrollAction::PageUp: top -= visibleRows_; break;
    case ScrollAction::PageDown: top += visibleRows_; break;
    case ScrollAction::ThumbTrack:
    case ScrollAction::ThumbPosition: top = pos; break;
    case ScrollAction::Top: top = 0; break;
    case ScrollAction::Bottom: top = GetCount(); break;
    }
    // The steps above may overshoot either end; setTopIndex clamps them.
    setTopIndex(top);
    // With a single row showing, scrolling is choosing: the entry scrolled to becomes the
    // selection, with its notification. The count check keeps an empty list from selecting row 0.
    if (visibleRows_ == 1 && top_ != sel_ && top_ < GetCount()) userSelect(top_);
}

void TListBox::userSelect(int index) {
    if (SetSelIndex(index) < 0) return;
    if (style() & LBS_NOTIFY) notify(LBN_SELCHANGE);
}

// The parent hears of the selection before the double click, and only if the list has LBS_NOTIFY.
void TListBox::userDoubleClick(int index) {
    if (SetSelIndex(index) < 0) return;
    if (style() & LBS_NOTIFY) {
        notify(LBN_SELCHANGE);
        notify(LBN_DBLCLK);
    }
}

void TListBox::userSelect(std::string_view entry) {
    // The whole entry must match, case included, unlike SetSelString; of duplicates the first is
    // taken.
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it != entries_.end()) userSelect(static_cast<int>(it - entries_.begin()));
}

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool horizontal)
    : TControl(parent, id, "", x, y,
               (!horizontal && w == 0) ? GetSystemMetrics(SystemMetric::VScrollWidth) : w,
               (horizontal && h == 0) ? GetSystemMetrics(SystemMetric::HScrollHeight) : h, 0),
      horizontal_(horizontal) {}

void TScrollBar::SetRange(int min, int max) {
    // The ends may come in either order; std::clamp needs min_ no greater than max_. The position
    // is then clamped again into the new range.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    SetPosition(pos_);
}

void TScrollBar::SetPosition(int pos) {
    pos_ = std::clamp(pos, min_, max_);
    syncWidget();
}

// Moves the position without notifying; the parent hears only from userEndScroll.
void TScrollBar::userScroll(ScrollAction action, int pos) {
    switch (action) {
    case ScrollAction::LineUp: SetPosition(pos_ - LineMagnitude); break;
    case ScrollAction::LineDown: SetPosition(pos_ + LineMagnitude); break;
    case ScrollAction::PageUp: SetPosition(pos_ - PageMagnitude); break;
    case ScrollAction::PageDown: SetPosition(pos_ + PageMagnitude); break;
    case ScrollAction::ThumbTrack:
    case ScrollAction::ThumbPosition: SetPosition(pos); break;
    case ScrollAction::Top: SetPosition(min_); break;
    case ScrollAction::Bottom: SetPosition(max_); break;
    }
}

void TScrollBar::userEndScroll() { notify(SB_ENDSCROLL); }

TCheckBox::TCheckBox(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h, WS_TABSTOP) {}

void TCheckBox::SetCheck(bool checked) {
    checked_ = checked;
    syncWidget();
}

// Unlike SetCheck, this notifies the parent, so setting the box from the program sends no
// BN_CLICKED.
void TCheckBox::widgetChanged(bool checked) {
    checked_ = checked;
    syncWidget();
    notify(BN_CLICKED);
}

TEdit::TEdit(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
             unsigned style, int textLimit)
    : TControl(parent, id, text, x, y, w, h, style), limit_(textLimit) {}

// Appends whole UTF-8 characters until limit_ is reached; a limit of 0 or less means none. With
// limit 3 and "ab" present, typing "éx" gives "abé": the two bytes of é count as one character,
// and x is dropped.
void TEdit::userType(std::string_view text) {
    std::string typed = text_;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
            ++len;
        if (limit_ > 0 && charCount(typed) >= limit_) break;
        typed.append(text.substr(i, len));
        i += len;
    }
    // Nothing fitted or nothing was typed, so no EN_CHANGE is sent.
    if (typed == text_) return;
    text_ = typed;
    syncWidget();
    notify(EN_CHANGE);
}

void TEdit::widgetChanged(std::string_view text) {
    text_ = text;
    notify(EN_CHANGE);
}

TButton::TButton(TWindow* parent, int id, std::string_view text, int x, int y, int w, int h,
                 bool isDefault)
    : TControl(parent, id, text, x, y, w, h, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : 0u)) {}

void TButton::userClick() { notify(BN_CLICKED); }

TChartView::TChartView(TWindow* parent, int id, int x, int y, int w, int h)
    : TControl(parent, id, "", x, y, w, h, WS_TABSTOP | WS_BORDER) {}

void TChartView::setRows(std::vector<row> rows) {
    rows_ = std::move(rows);
    bars_ = 0;
    for (const row& r : rows_) bars_ += static_cast<int>(r.bars.size());
    // Bar numbers count through all rows from 0, so those kept from the old rows would point at
    // other bars.
    marked_ = cursor_ = chosen_ = anchor_ = selFirst_ = selLast_ = -1;
    top_ = 0;
    syncWidget();
}

// With rows of 4, 3 and 5 bars, bar 5 is row 1, column 1: 5 less the 4 of row 0. On false the
// outputs are left as they were.
bool TChartView::placeOf(int bar, int& inRow, int& column) const {
    if (bar < 0) return false;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const int n = static_cast<int>(rows_[r].bars.size());
        if (bar < n) {
            inRow = static_cast<int>(r), column = bar;
            return true;
        }
        bar -= n;
    }
    return false;
}

// The reverse of placeOf: with those rows, row 2, column 0 is bar 7. A place holding no bar gives
// -1.
int TChartView::barAt(int inRow, int column) const {
    if (inRow < 0 || inRow >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= static_cast<int>(rows_[inRow].bars.size()))
        return -1;
    int bar = column;
    for (int r = 0; r < inRow; ++r) bar += static_cast<int>(rows_[r].bars.size());
    return bar;
}

// A bar out of range removes the mark. Marking the same bar again returns early, so it doesn't
// undo the user's scrolling.
void TChartView::markBar(int bar) {
    bar = bar >= 0 && bar < bars_ ? bar : -1;
    if (bar == marked_) return;
    marked_ = bar;
    keepInView(bar);
    syncWidget();
}

void TChartView::setCursor(int bar) {
    if (bar < 0 || bar >= bars_) return;
    // The anchor moves too, so the next userSelectTo extends from this bar.
    cursor_ = anchor_ = bar;
    keepInView(bar);
    syncWidget();
}

void TChartView::setTopRow(int row) {
    top_ = std::clamp(row, 0, std::max(0, static_cast<int>(rows_.size()) - visibleRows_));
    syncWidget();
}

void TChartView::setVisibleRows(int rows) {
    visibleRows_ = std::max(1, rows);
    keepInView(marked_);
}

void TChartView::keepInView(int bar) {
    int r = 0, c = 0;
    if (!placeOf(bar, r, c)) return;
    if (r < top_) top_ = r;
    // Scrolls just far enough to make the row the last visible one: row 5 with 3 rows showing
    // gives a top of 3.
    if (r >= top_ + visibleRows_) top_ = r - visibleRows_ + 1;
}

void TChartView::userChoose(int bar) {
    if (bar < 0 || bar >= bars_) return;
    // Read before the selection is cleared: CVN_SELECTED goes out only if there was one to lose,
    // and ahead of CVN_CHOSEN.
    const bool hadSelection = selFirst_ >= 0;
    cursor_ = chosen_ = anchor_ = bar;
    selFirst_ = selLast_ = -1;
    syncWidget();
    if (hadSelection) notify(CVN_SELECTED);
    notify(CVN_CHOSEN);
}

// Takes the range whole or clears the selection; it is not trimmed to fit. The anchor stays put.
void TChartView::setSelection(int first, int last) {
    const bool bars = first >= 0 && first <= last && last < bars_;
    selFirst_ = bars ? first : -1;
    selLast_ = bars ? last : -1;
    syncWidget();
}

void TChartView::userSelectTo(int bar) {
    if (bar < 0 || bar >= bars_) return;
    // The anchor stays fixed while the other end moves: from anchor 4, selecting to 7 gives 4 to
    // 7, then to 2 gives 2 to 4.
    if (anchor_ < 0) anchor_ = cursor_ >= 0 ? cursor_ : bar;
    selFirst_ = std::min(anchor_, bar);
    selLast_ = std::max(anchor_, bar);
    cursor_ = bar;
    keepInView(bar);
    syncWidget();
    notify(CVN_SELECTED);
}
