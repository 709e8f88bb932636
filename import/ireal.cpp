// ireal.cpp -- iReal links: percent-decoded, the body unscrambled, the
// cells of each bar read as its beats.

#include "import/ireal.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "import/chord_names.h"
#include "import/source_text.h"

namespace trvimport {

namespace {

// A decoded character and the offset in the source it came from.
struct sourced {
    char   c;
    // Kept with each character through decoding, splitting and unscrambling, so that a warning can
    // still name the line in the file.
    size_t from;
};
using text = std::vector<sourced>;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// base is where s starts in the whole source. An escape takes the offset of its percent sign:
// "%2D" gives 2 * 16 + 13 = 45, a '-'. A percent sign without two hex digits after it stays as it
// is.
text percentDecoded(std::string_view s, size_t base) {
    text out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back({static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])), base + i});
            i += 2;
        } else {
            out.push_back({s[i], base + i});
        }
    }
    return out;
}

// to may lie past the end, as the default does; it is cut to the size of t.
std::string plain(const text& t, size_t from = 0, size_t to = std::string::npos) {
    std::string out;
    for (size_t i = from; i < std::min(to, t.size()); ++i) out += t[i].c;
    return out;
}

// Gives one part more than there are separators, so an empty t gives one empty part and "a==b"
// split by "=" gives "a", "" and "b". Callers count fields by position and rely on the empty ones
// being kept.
std::vector<text> split(const text& t, std::string_view by) {
    std::vector<text> parts(1);
    for (size_t i = 0; i < t.size(); ++i) {
        bool match = i + by.size() <= t.size();
        for (size_t k = 0; match && k < by.size(); ++k) match = t[i + k].c == by[k];
        if (match) {
            parts.emplace_back();
            i += by.size() - 1;
        } else {
            parts.back().push_back(t[i]);
        }
    }
    return parts;
}

// The body is scrambled in pieces of 50 characters (all but a last piece of
// 50 or 51): the first five swapped with the last five, characters 10 to 23
// with 26 to 39. Then three shorthand strings stand for longer ones.
text unscrambled(text s) {
    text out;
    size_t at = 0;
    // With 102 characters two pieces are swapped and 2 are left; with 101 one piece is swapped and
    // the last 51 are copied as they stand. Since a piece is taken only when more than 51 remain,
    // the subtraction cannot wrap.
    while (s.size() - at > 51) {
        text piece(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at) + 50);
        // Each swap mirrors about the middle of the piece: 0 with 49, 4 with 45, and below 10 with
        // 39, 23 with 26. The characters between these ranges keep their places.
        for (size_t i = 0; i < 5; ++i) std::swap(piece[i], piece[49 - i]);
        for (size_t i = 10; i < 24; ++i) std::swap(piece[i], piece[49 - i]);
        out.insert(out.end(), piece.begin(), piece.end());
        at += 50;
    }
    out.insert(out.end(), s.begin() + static_cast<long>(at), s.end());
    // Expanded only after all pieces are back in order, since a shorthand may run across the join
    // of two pieces and would not be found before.
    text expanded;
    for (size_t i = 0; i < out.size(); ++i) {
        auto is = [&](std::string_view w) {
            if (i + w.size() > out.size()) return false;
            for (size_t k = 0; k < w.size(); ++k)
                if (out[i + k].c != w[k]) return false;
            return true;
        };
        // Each character put in takes the offset of the shorthand's first one. i moves on by skip
        // - 1 because the loop adds the last step itself.
        auto put = [&](std::string_view w, size_t skip) {
            for (char c : w) expanded.push_back({c, out[i].from});
            i += skip - 1;
        };
        if (is("Kcl")) put("| x", 3);
        else if (is("LZ")) put(" |", 2);
        else if (is("XyQ")) put("   ", 3);
        else expanded.push_back(out[i]);
    }
    return expanded;
}

// "Gentle Rain, The" is "The Gentle Rain".
std::string titleOf(std::string t) {
    // The comparison is strict, so a title that is nothing but the article stays as it is.
    // substr(2) drops the comma and the space.
    for (std::string_view article : {", The", ", A", ", An"})
        if (t.size() > article.size() && t.compare(t.size() - article.size(), article.size(), article) == 0)
            return std::string(article.substr(2)) + " " + t.substr(0, t.size() - article.size());
    return t;
}

// One cell of a bar: a chord, a space, or a mark that stands for one.
struct cell {
    enum kind { chord, space, repeatBar, repeatTwo, noChord, sameChord } what = space;
    std::string symbol;
    place       at;
    std::string bass; // the bass note after a slash
};

// Turns the music of one tune into written bars. Marks gather in pending_ until a first cell opens
// a bar, which takes them over; cells then gather until a bar line closes the bar and fill makes
// chords of them. The tune and the lines are held by reference and must outlive the reader.
class songReader {
public:
    songReader(tune& t, const sourceLines& lines) : t_(t), lines_(lines) {}

    void read(const text& music) {
        size_t i = 0;
        const size_t n = music.size();
        auto at = [&](size_t k) { return lines_.at(music[std::min(k, n - 1)].from); };
        // Gives a null character past the end, so the tests below can look ahead without checking
        // the length.
        auto ch = [&](size_t k) { return k < n ? music[k].c : '\0'; };
        while (i < n) {
            const char c = music[i].c;
            const place here = at(i);
            if (c == '*' && std::isalpha(static_cast<unsigned char>(ch(i + 1)))) {
                writtenBar& b = markNext();
                b.doubleBefore = true;
                b.section = sectionName(ch(i + 1));
                i += 2;
            } else if (c == 'T' && std::isdigit(static_cast<unsigned char>(ch(i + 1))) &&
                       std::isdigit(static_cast<unsigned char>(ch(i + 2)))) {
                num_ = ch(i + 1) - '0';
                den_ = ch(i + 2) - '0';
                // The denominator is a single digit, so two pairs are special: T12 is read as
                // 12/8, and a zero denominator gives 4/4. Any other pair stands as written, T34
                // being 3/4. The time holds for later bars until the next T.
                if (num_ == 1 && den_ == 2) num_ = 12, den_ = 8;
                if (den_ == 0) num_ = 4, den_ = 4;
                i += 3;
            } else if (c == 'N' && std::isdigit(static_cast<unsigned char>(ch(i + 1)))) {
                const int number = ch(i + 1) - '0';
                // Bit n stands for ending n, so N1 sets 2 and N2 sets 4, and a bar with both holds
                // 6. N0 sets nothing.
                if (number >= 1 && number <= 9) markNext().endings |= 1u << number;
                i += 2;
            } else if (c == '<') {
                size_t end = i + 1;
                while (end < n && music[end].c != '>') ++end;
                // With no closing '>' the rest of the music is taken as the comment, and the loop
                // ends.
                comment(plain(music, i + 1, end));
                i = end + 1;
            } else if (isRoot(c) || ((c == 'W' || c == ' ' || c == 'p') && (ch(i + 1) == '/' || ch(i + 1) == '('))) {
                i = chordAt(music, i, here);
            } else {
                switch (c) {
                // The bar is closed before the mark is set; in the other order the repeat start
                // would land on the bar that ends here.
                case '{': closeBar(); markNext().repeatStart = true; break;
                case '[': closeBar(); markNext().doubleBefore = true; break;
                case '|': closeBar(); break;
                case '}':
                    // True also when a '|' has already closed the bar, so in "C |}" the repeat end
                    // still goes to the bar of C. False means there is no bar at all, and lastBar
                    // may not be called.
                    if (closeBar(true)) {
                        lastBar().repeatEnd = true;
                        if (repeatCount_ > 0) lastBar().times = repeatCount_;
                    }
                    repeatCount_ = 0;
                    break;
                case ']': case 'Z': if (closeBar(true)) lastBar().doubleAfter = true; break;
                case ' ': case 'p': addCell({cell::space, "", here, ""}); break;
                case 'x': addCell({cell::repeatBar, "", here, ""}); break;
                case 'r': addCell({cell::repeatTwo, "", here, ""}); break;
                case 'n': addCell({cell::noChord, "", here, ""}); break;
                case 'W': addCell({cell::sameChord, "", here, ""}); break;
                case 'S': markNext().segno = true; break;
                // The flag waits for a bar that is really written, since only closeBar knows the
                // index that bar gets.
                case 'Q': markNext(); codaNext_ = true; break;
                case 'U': markNext(); fineNext_ = true; break;
                default: break; // ',' 'Y' 'f' 's' 'l': spacing, fermatas, chord sizes
                }
                ++i;
            }
        }
        // The music may stop without a closing bar line; this writes the bar still open.
        closeBar();
        // Of several coda signs the last is where the coda starts, the others
        // where it is left for; a lone one leads nowhere.
        if (codas_.size() == 1) {
            t_.bars[codas_[0]].toCodaAfter = false;
        } else if (codas_.size() >= 2) {
            t_.bars[codas_.back()].toCodaAfter = false;
            t_.bars[codas_.back()].coda = true;
            // Coda signs with no D.C. or D.S.: the form is played again from the top.
            const bool hasJump = std::any_of(t_.bars.begin(), t_.bars.end(),
                                             [](const writtenBar& b) { return b.jump != jumpKind::none; });
            // The jump goes on the bar before the coda, so the coda itself is not played on the
            // first pass. A coda on bar 0 has no bar before it and gets no jump.
            if (!hasJump && codas_.back() > 0) t_.bars[codas_.back() - 1].jump = jumpKind::daCapo;
        }
        // One warning for the whole tune, however many alternatives were passed over.
        if (!alternates_.empty())
            t_.warn(alternatesAt_, "alternative chords are ignored (first '" + alternates_ + "')");
    }

private:
    static bool isRoot(char c) { return c >= 'A' && c <= 'G'; }

    // A section mark's name: *i the intro, *V the verse, a letter itself.
    static std::string sectionName(char mark) {
        if (mark == 'i') return "Intro";
        if (mark == 'V') return "Verse";
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(mark))));
    }

    // Reads one chord from i, adds its cell and returns the index after it. "C-7b5/Gb" gives the
    // symbol "C-7b5" with the bass "Gb".
    size_t chordAt(const text& music, size_t i, place here) {
        const size_t n = music.size();
        std::string symbol;
        const bool rootless = !isRoot(music[i].c);
        if (!rootless) {
            symbol += music[i++].c;
            // The accidental is taken with the root, before the type, so the first b of "Bb7b5"
            // belongs to the root.
            if (i < n && (music[i].c == 'b' || music[i].c == '#')) symbol += music[i++].c;
            // The type: letters of sus, alt, add, and + - ^ digits h o b #.
            while (i < n) {
                const char c = music[i].c;
                auto word = [&](std::string_view w) {
                    if (i + w.size() > n) return false;
                    for (size_t k = 0; k < w.size(); ++k)
                        if (music[i + k].c != w[k]) return false;
                    return true;
                };
                // The three-letter words are matched whole, because a lone 's' is a size mark that
                // must end the type. "Csus4" is read as C, sus and 4.
                if (word("sus") || word("alt") || word("add")) {
                    symbol += plain(music, i, i + 3);
                    i += 3;
                } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '^' ||
                           c == 'h' || c == 'o' || c == 'b' || c == '#') {
                    symbol += c;
                    ++i;
                } else {
                    break;
                }
            }
            // *text* after a type is a remark.
            if (i < n && music[i].c == '*') {
                size_t end = i + 1;
                while (end < n && music[end].c != '*') ++end;
                // Without a second star i stays put, and the first star is left to read.
                if (end < n) i = end + 1;
            }
        } else {
            ++i;
        }
        std::string bass;
        // A slash counts only with a root letter after it; otherwise it is left where it is, and
        // read passes over it.
        if (i + 1 < n && music[i].c == '/' && isRoot(music[i + 1].c)) {
            bass += music[i + 1].c;
            i += 2;
            if (i < n && (music[i].c == 'b' || music[i].c == '#')) bass += music[i++].c;
        }
        if (i < n && music[i].c == '(') {
            size_t end = i + 1;
            while (end < n && music[end].c != ')') ++end;
            if (alternates_.empty()) {
                alternates_ = plain(music, i + 1, end);
                alternatesAt_ = here;
            }
            i = std::min(end + 1, n);
        }
        if (rootless) {
            // A rootless cell with a bass repeats the chord before over that bass. With only an
            // alternative in parentheses it is a blank, which lengthens the chord before.
            addCell({symbol.empty() && bass.empty() ? cell::space : cell::sameChord, "", here, bass});
            return i;
        }
        addCell({cell::chord, symbol, here, bass});
        return i;
    }

    void comment(const std::string& words) {
        std::string w = lowerCase(trimmed(words));
        // "*NN" before a comment only places it higher.
        if (w.size() >= 3 && w[0] == '*' && std::isdigit(static_cast<unsigned char>(w[1])) &&
            std::isdigit(static_cast<unsigned char>(w[2])))
            w = trimmed(w.substr(3));
        auto has = [&w](std::string_view s) { return w.find(s) != std::string::npos; };
        // Tested before "fine", so that "D.C. al Fine" is a jump and does not also mark this bar
        // as the end.
        if (has("d.c.") || has("d.s.")) {
            pendingJump_ = has("d.c.") ? jumpKind::daCapo : jumpKind::dalSegno;
            // With no bar open the comment belongs to the bar just written. Otherwise the jump
            // waits, and closeBar puts it on the next bar it writes.
            if (!open_ && !t_.bars.empty()) {
                t_.bars.back().jump = pendingJump_;
                pendingJump_ = jumpKind::none;
            }
        } else if (has("fine")) {
            if (open_) fineHere_ = true;
            else if (!t_.bars.empty()) t_.bars.back().fine = true;
        } else if (w.size() >= 2 && w.back() == 'x' && std::all_of(w.begin(), w.end() - 1, ::isdigit)) {
            // At most three digits are read, so stoi cannot overflow: "3x" gives 3, "120x" gives
            // 99 and "0x" gives 1. The count is kept for the next '}'.
            repeatCount_ = std::clamp(std::stoi(w.substr(0, std::min<size_t>(w.size() - 1, 3))), 1, 99);
        }
    }

    // The bar the marks read now belong to: the open one, else the next.
    writtenBar& markNext() {
        if (!open_) {
            pending_.num = num_;
            pending_.den = den_;
            return pending_;
        }
        return current_;
    }

    // Needs at least one written bar; callers make sure by calling it only after closeBar(true)
    // has returned true.
    writtenBar& lastBar() { return t_.bars.back(); }

    void addCell(cell c) {
        if (!open_) {
            open_ = true;
            // The first cell takes over the marks read since the last bar, and pending_ is emptied
            // so that they do not show up again on the bar after.
            current_ = pending_;
            pending_ = writtenBar{};
            current_.at = c.at;
            cells_.clear();
        }
        cells_.push_back(std::move(c));
    }

    // Ends the open bar; false when none was open or it held only blanks
    // with no bar of chords before it.
    bool closeBar(bool closing = false) {
        // A closing mark has its bar even if none is open, as long as one was written before. A
        // plain bar line passes false and ignores the result.
        if (!open_) return closing && !t_.bars.empty();
        open_ = false;
        // Set again at the end, so a time signature read inside the bar holds for that bar too;
        // fill takes its beats from it.
        current_.num = num_;
        current_.den = den_;
        const bool any = std::any_of(cells_.begin(), cells_.end(), [](const cell& c) { return c.what != cell::space; });
        // After a two-bar repeat a blank bar is the second half of the repeat and must be written.
        if (!any && !repeatTwoNext_) {
            // Blank cells alone: no bar (a bar line's padding).
            mergeMarks(current_);
            return closing && !t_.bars.empty();
        }
        // Must run before the push: fill counts back from the end of t_.bars and would otherwise
        // find this bar as the one before.
        fill(current_);
        if (codaNext_) {
            // The size before the push is the index this bar is about to get.
            codas_.push_back(t_.bars.size());
            current_.toCodaAfter = true;
            codaNext_ = false;
        }
        if (fineNext_ || fineHere_) current_.fine = true;
        fineNext_ = fineHere_ = false;
        if (pendingJump_ != jumpKind::none) {
            current_.jump = pendingJump_;
            pendingJump_ = jumpKind::none;
        }
        if (!current_.section.empty()) current_.section = t_.sectionNamed(current_.section);
        t_.bars.push_back(std::move(current_));
        // The bar was moved from, so it is made new before it is used again.
        current_ = writtenBar{};
        return true;
    }

    // The marks of a bar never written go to the next.
    void mergeMarks(const writtenBar& b) {
        pending_.repeatStart |= b.repeatStart;
        pending_.doubleBefore |= b.doubleBefore;
        pending_.endings |= b.endings;
        pending_.segno |= b.segno;
        // A section name already waiting wins over that of the blank bar.
        if (pending_.section.empty()) pending_.section = b.section;
    }

    // The bar's chords from its cells: each chord lasts its own cell and the
    // blank ones after it; the lengths are then fitted to the bar's beats,
    // a beat taken from or given to each chord in turn from the first.
    void fill(writtenBar& b) {
        const int beats = b.num;
        std::vector<chordIn> chords;
        for (const cell& c : cells_) {
            switch (c.what) {
            case cell::chord: {
                const chartChord chord = chordFromSymbol(c.symbol);
                if (!chord.ok) {
                    t_.warn(c.at, "'" + c.symbol + "' is no chord; played as the chord before");
                    // The chord before stands in with one unit, so the beats of the others in the
                    // bar do not shift.
                    chords.push_back(previousChord(chords, c.at));
                } else {
                    if (!chord.note.empty()) t_.warn(c.at, chord.note);
                    chords.push_back({chord.name, 1, c.at, c.bass});
                }
                break;
            }
            // "R" is the name of a rest; previousChord gives the same when there is nothing to go
            // back to.
            case cell::noChord: chords.push_back({"R", 1, c.at, ""}); break;
            case cell::sameChord: {
                // A slash goes on with the chord before and its bass; a rootless W/B changes the bass.
                chordIn same = previousChord(chords, c.at);
                if (!c.bass.empty()) same.bass = c.bass;
                chords.push_back(same);
                break;
            }
            case cell::repeatBar:
            case cell::repeatTwo: {
                const size_t back = c.what == cell::repeatBar ? 1 : 2;
                if (t_.bars.size() >= back) {
                    // The copied chords come after those already read in this bar, and the bar's
                    // remaining cells are left unread. They are fitted again, because the time may
                    // have changed since the bar they come from.
                    const writtenBar& from = t_.bars[t_.bars.size() - back];
                    for (const chordIn& x : from.chords) chords.push_back(x);
                    // Bars A and B followed by 'r' give A again. The flag lets a blank bar after
                    // it go two back once more, which is now B.
                    repeatTwoNext_ = c.what == cell::repeatTwo;
                    fitted(chords, beats);
                    b.chords = std::move(chords);
                    return;
                }
                t_.warn(c.at, "a bar repeat with no bar before it to repeat");
                break;
            }
            case cell::space:
                // Blanks before the first chord of a bar have nothing to lengthen and are dropped;
                // fitted gives their beats back to the chords.
                if (!chords.empty()) ++chords.back().units;
                break;
            }
        }
        // Only a bar without chords of its own takes the second half of the repeat; a bar with
        // chords simply ends it.
        if (chords.empty() && repeatTwoNext_ && t_.bars.size() >= 2) chords = t_.bars[t_.bars.size() - 2].chords;
        repeatTwoNext_ = false;
        fitted(chords, beats);
        b.chords = std::move(chords);
    }

    static void fitted(std::vector<chordIn>& chords, int beats) {
        int total = 0;
        for (const chordIn& c : chords) total += c.units;
        // A chord keeps at least one unit, so with more chords than beats the first loop below
        // would never end; such a bar keeps its lengths as read.
        if (chords.empty() || static_cast<int>(chords.size()) > beats) return;
        // Units 3 and 1 in three beats become 2 and 1. Chords already down to one unit are passed
        // over, and the round goes on until the total fits.
        for (size_t k = 0; total > beats; k = (k + 1) % chords.size())
            if (chords[k].units > 1) --chords[k].units, --total;
        // Three chords of one unit each in four beats become 2, 1 and 1.
        for (size_t k = 0; total < beats; k = (k + 1) % chords.size()) ++chords[k].units, ++total;
    }

    // The chord before, with its bass, for one cell at at.
    chordIn previousChord(const std::vector<chordIn>& inBar, place at) const {
        // Looks in the bar being read first, then back through the written bars, passing over
        // those without chords. Only the name and the bass are taken over; the length is one unit
        // and the place is the new cell's.
        const chordIn* before = inBar.empty() ? nullptr : &inBar.back();
        for (auto b = t_.bars.rbegin(); !before && b != t_.bars.rend(); ++b)
            if (!b->chords.empty()) before = &b->chords.back();
        return before ? chordIn{before->name, 1, at, before->bass} : chordIn{"R", 1, at, ""};
    }

    tune&              t_;
    const sourceLines& lines_;
    int                num_ = 4, den_ = 4;
    bool               open_ = false;
    // current_ means something only while open_ is true; pending_ collects marks for the bar to
    // come.
    writtenBar         current_, pending_;
    std::vector<cell>  cells_;
    bool               repeatTwoNext_ = false;
    bool               codaNext_ = false, fineNext_ = false, fineHere_ = false;
    // Indexes into t_.bars, which stay right as the vector grows, where pointers would not.
    std::vector<size_t> codas_;
    jumpKind           pendingJump_ = jumpKind::none;
    int                repeatCount_ = 0;
    std::string        alternates_;
    place              alternatesAt_;
};

// The scrambled music starts right after this marker; whatever stands before it in the field is
// dropped.
constexpr std::string_view kMusicPrefix = "1r34LbKcu7";

// Adds one tune to the result, or sets its error and adds none. The newer format has one more
// field ahead of the style, so style, key and music are at 3, 4 and 6 there and at 2, 3 and 5 in
// the old one.
void readSong(const text& song, bool oldFormat, const sourceLines& lines, importResult& result) {
    const std::vector<text> fields = split(song, "=");
    tune t;
    t.at = song.empty() ? place{} : lines.at(song.front().from);
    const size_t need = oldFormat ? 6 : 7;
    if (fields.size() < need) {
        t.title = fields.empty() ? "" : titleOf(trimmed(plain(fields[0])));
        result.error = "a tune with " + std::to_string(fields.size()) + " fields where " + std::to_string(need) +
                       " at least are written" + (t.title.empty() ? "" : " ('" + t.title + "')");
        result.errorAt = t.at;
        return;
    }
    t.title = titleOf(trimmed(plain(fields[0])));
    t.style = trimmed(plain(fields[oldFormat ? 2 : 3]));
    const std::string key = trimmed(plain(fields[oldFormat ? 3 : 4]));
    if (!key.empty()) t.hasKey = keyOfName(key, t.sharps, t.minor);
    text music = fields[oldFormat ? 5 : 6];
    if (!oldFormat) {
        const std::string body = plain(music);
        const size_t prefix = body.find(kMusicPrefix);
        // Without the marker there is no telling where the swapped pieces begin, so the tune is
        // refused rather than read as noise.
        if (prefix == std::string::npos) {
            result.error = "the music of '" + t.title + "' is not in the scrambled form";
            result.errorAt = music.empty() ? t.at : lines.at(music.front().from);
            return;
        }
        music = unscrambled(text(music.begin() + static_cast<long>(prefix + kMusicPrefix.size()), music.end()));
        // The tempo is optional: a ninth field of one to three digits sets it, and other contents
        // leave it as it was. The length limit also keeps stoi from overflowing.
        if (fields.size() > 8) {
            const std::string bpm = trimmed(plain(fields[8]));
            if (!bpm.empty() && bpm.size() <= 3 && std::all_of(bpm.begin(), bpm.end(), ::isdigit)) t.tempo = std::stoi(bpm);
        }
    }
    songReader(t, lines).read(music);
    if (t.bars.empty()) {
        result.error = "'" + t.title + "' has no bars";
        result.errorAt = t.at;
        return;
    }
    t.bars.front().doubleBefore = true;
    result.tunes.push_back(std::move(t));
}

} // namespace

bool looksLikeIreal(std::string_view s) {
    return s.find("irealb://") != std::string_view::npos || s.find("irealbook://") != std::string_view::npos;
}

// Goes from link to link and reads the songs of each in order. The first error stops everything,
// so the result holds either all the tunes or an error and none.
importResult readIreal(std::string_view s) {
    importResult result;
    const sourceLines lines(s);
    size_t from = 0;
    while (result.error.empty()) {
        // Both link forms begin with these letters, so one search finds them in the order they
        // stand; the comparisons below tell them apart or pass over a mere mention of the word.
        const size_t b = s.find("irealb", from);
        if (b == std::string_view::npos) break;
        const bool oldFormat = s.compare(b, 12, "irealbook://") == 0;
        if (!oldFormat && s.compare(b, 9, "irealb://") != 0) {
            from = b + 6;
            continue;
        }
        const size_t start = b + (oldFormat ? 12 : 9);
        size_t end = start;
        // A link in a page ends at its quote, an angle bracket or a blank. Looking for the end
        // before decoding matters, as an escaped quote or blank inside a title must not cut the
        // link.
        while (end < s.size() && s[end] != '"' && s[end] != '\'' && s[end] != '<' && s[end] != '>' &&
               !std::isspace(static_cast<unsigned char>(s[end])))
            ++end;
        from = end;
        // Decoded first, so that separators written as "%3D" count as well. Splitting by "==="
        // must come before readSong splits by "=", which would break each separator into empty
        // fields.
        std::vector<text> songs = split(percentDecoded(s.substr(start, end - start), start), "===");
        // "A===B===List" gives the songs A and B. A single part has no playlist name after it and
        // is itself the song.
        if (songs.size() > 1) songs.pop_back(); // the playlist's name
        for (const text& song : songs) {
            if (trimmed(plain(song)).empty()) continue;
            readSong(song, oldFormat, lines, result);
            if (!result.error.empty()) break;
        }
    }
    if (result.error.empty() && result.tunes.empty()) {
        result.error = "no iReal tune in the file";
        result.errorAt = {1, 1};
    }
    if (!result.error.empty()) result.tunes.clear();
    return result;
}

} // namespace trvimport
