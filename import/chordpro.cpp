// chordpro.cpp -- ChordPro directives, grids and inline chords.

#include "import/chordpro.h"

#include <algorithm>
#include <cctype>

#include "import/chord_names.h"
#include "import/source_text.h"

namespace trvimport {

namespace {

// Indexed by semitones above C. Each pitch has one spelling here, so a transposed root may change
// its accidental: Db comes out as C#.
constexpr const char* kSharpNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

// root must begin with a capital A to G, and a second character other than '#' counts as a flat.
// Adding 12 before the remainder keeps Cb from going negative: 0 - 1 + 12 is 11, the B.
int pitchOf(std::string_view root) {
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    int p = kLetter[root[0] - 'A'];
    if (root.size() > 1) p += root[1] == '#' ? 1 : -1;
    return (p + 12) % 12;
}

// A chart name moved up by semitones, its root spelt as the table above.
std::string transposed(const std::string& name, int semitones) {
    // The name "R" and an empty bass fall outside A to G and come back unchanged, so the caller
    // can pass each chord without sorting them first.
    if (semitones == 0 || name.empty() || name[0] < 'A' || name[0] > 'G') return name;
    const size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
    // "Bbm7" up 3: the root "Bb" is 10, 13 % 12 is 1, and the result is "C#m7". The type is
    // carried over untouched.
    return kSharpNames[(pitchOf(name.substr(0, rootLength)) + semitones) % 12] + name.substr(rootLength);
}

bool isVowel(char c) { return std::string_view("aeiouyAEIOUY").find(c) != std::string_view::npos; }

// The syllables of a piece of lyrics as English spelling shows them: each
// word (split at blanks and hyphens) has a syllable for each group of vowels,
// less a silent final e ("home", not "table"), and at least one if it has a
// letter at all.
int syllables(std::string_view text) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '-')) ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '-') ++i;
        std::string word;
        bool letter = false;
        // word keeps the letters alone, so "don't" is counted as "dont". Bytes from 0x80 up mark
        // the word as having a letter but are not added to it, so a word written wholly in another
        // script still counts as one syllable.
        for (size_t k = start; k < i; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (std::isalpha(c)) word += static_cast<char>(c);
            letter = letter || std::isalpha(c) || c >= 0x80;
        }
        // A piece without letters, such as a number or a lone dash, adds no syllable and so no
        // beat.
        if (!letter) continue;
        int groups = 0;
        // A vowel opens a group only if the character before it is not a vowel: "beautiful" has
        // eau, i and u, which makes 3.
        for (size_t k = 0; k < word.size(); ++k)
            if (isVowel(word[k]) && (k == 0 || !isVowel(word[k - 1]))) ++groups;
        const size_t n = word.size();
        // Two groups need at least three letters, so word[n - 2] exists. "home" drops from 2 to 1,
        // "the" has one group and keeps it, "table" keeps its e after b and l, and "whole" loses
        // it because a vowel stands before the l.
        if (groups > 1 && (word[n - 1] == 'e' || word[n - 1] == 'E') && !isVowel(word[n - 2]) &&
            !(n > 2 && (word[n - 2] == 'l' || word[n - 2] == 'L') && !isVowel(word[n - 3])))
            --groups;
        count += std::max(groups, 1);
    }
    return count;
}

// Reads one song at a time into tune_. line() must get the lines in order and finish() must follow
// the last one, since the chords sung last and the finished tune are handed over there. The source
// lines and the result are held by reference and must outlive the reader.
class songReader {
public:
    songReader(const sourceLines& lines, importResult& result) : lines_(lines), result_(result) {}

    void line(std::string_view text, size_t offset) {
        // The trimmed copy serves the tests and the directives. Grid and lyric lines get the raw
        // text, because positions in it are added to offset to find the place of a chord.
        const std::string l = trimmed(text);
        const place at = lines_.at(offset);
        // This comes before the other tests so that comments, braces and brackets inside a skipped
        // block have no effect. Whatever end directive appears first closes the block, and it is
        // consumed here without reaching directive().
        if (skipping_) {
            if (l.rfind("{end_of_", 0) == 0 || l.rfind("{eo", 0) == 0) skipping_ = false;
            return;
        }
        if (l.empty() || l[0] == '#') return;
        if (l[0] == '{') {
            directive(l, at);
            return;
        }
        if (inGrid_) gridLine(text, offset);
        else lyricLine(text, offset);
    }

    // Runs at each new_song and once after the last line. The sung chords are laid into bars
    // first, because the test for chords, the capo and the first double bar below work on the
    // finished bars. With no song started it leaves the result as it is.
    void finish() {
        endLyrics();
        if (!started_) return;
        tune& t = current();
        // Only the first such error is kept. tune_ is not reset on this path: with an error set,
        // readChordPro discards the tunes at the end.
        if (std::none_of(t.bars.begin(), t.bars.end(), [](const writtenBar& b) { return !b.chords.empty(); })) {
            if (result_.error.empty()) {
                result_.error = "the song" + (t.title.empty() ? std::string() : " '" + t.title + "'") + " has no chords";
                result_.errorAt = t.at;
            }
            return;
        }
        // Transposing at the end makes the capo hold for the whole song wherever its directive
        // stood. Replayed chorus bars are copied with their written names, so they too are moved
        // once.
        if (capo_ > 0) {
            for (writtenBar& b : t.bars)
                for (chordIn& c : b.chords) {
                    c.name = transposed(c.name, capo_);
                    c.bass = transposed(c.bass, capo_);
                }
            t.warn(capoAt_, "capo " + std::to_string(capo_) + ": the chords are played " + std::to_string(capo_) +
                                " semitones higher, as they sound; --capo guitar=" + std::to_string(capo_) +
                                " plays the written shapes");
        }
        if (guessed_)
            t.warn(guessedAt_, timed_ ? "chords over lyrics are played a syllable a beat of " + std::to_string(num_) + "/" +
                                            std::to_string(den_) + ": the bar lengths are guessed"
                                      : "chords over lyrics are played a bar each: the bar lengths are guessed");
        // A bar with chords was found above, so the list is not empty and front() is valid.
        t.bars.front().doubleBefore = true;
        // tune_ is moved from here, so a fresh one is assigned before the next song can start.
        result_.tunes.push_back(std::move(t));
        tune_ = tune{};
        started_ = false;
        resetSong();
    }

private:
    tune& current() { return tune_; }

    // The first directive or chord of a song fixes its place. Later calls change nothing, so
    // callers need not know whether the song has begun.
    void start(place at) {
        if (started_) return;
        started_ = true;
        tune_.at = at;
    }

    // Without this the next song would inherit the metre and capo of the last one, and {chorus}
    // could replay bars of another song.
    void resetSong() {
        capo_ = 0;
        guessed_ = false;
        chorus_.clear();
        num_ = 4, den_ = 4;
        timed_ = false;
    }

    void directive(const std::string& l, place at) {
        // The name ends at the first colon or blank: "{time: 3/4}" gives "time" and "3/4". Without
        // a closing brace the rest of the line is taken, and without a separator the value is
        // empty.
        const size_t close = l.find('}');
        std::string body = l.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        const size_t colon = body.find_first_of(": ");
        std::string name = lowerCase(trimmed(body.substr(0, colon)));
        std::string value = colon == std::string::npos ? "" : trimmed(body.substr(colon + 1));
        // Handled before start(), so the directive itself does not begin a song and two in a row
        // do not leave an empty one.
        if (name == "new_song" || name == "ns") {
            finish();
            return;
        }
        // A section, a chorus played again or a new metre starts on a bar line.
        if (name == "time" || name == "chorus" || name.rfind("start_of_", 0) == 0 || name.rfind("end_of_", 0) == 0 ||
            (name.size() == 3 && (name.rfind("so", 0) == 0 || name.rfind("eo", 0) == 0)))
            endLyrics();
        // endLyrics() has already run for the directives that need it, so chords sung before a
        // {time} are barred in the old metre, not the one about to be set.
        start(at);
        tune& t = current();
        if (name == "title" || name == "t") t.title = value;
        else if (name == "key") t.hasKey = keyOfName(value, t.sharps, t.minor);
        else if (name == "tempo") {
            // Digits alone, and three at most, keep stoi from throwing. A value such as "fast"
            // leaves the tempo as it was.
            if (!value.empty() && value.size() <= 3 && std::all_of(value.begin(), value.end(), ::isdigit))
                t.tempo = std::stoi(value);
        } else if (name == "time") {
            const size_t slash = value.find('/');
            if (slash != std::string::npos && slash > 0 && slash <= 2 && value.size() - slash - 1 <= 2 &&
                std::all_of(value.begin(), value.begin() + static_cast<long>(slash), ::isdigit) &&
                value.size() > slash + 1 && std::all_of(value.begin() + static_cast<long>(slash) + 1, value.end(), ::isdigit)) {
                // The lower limit of 1 is needed: with 0 beats to a bar the loop in endLyrics()
                // would take 0 units each time and not end.
                num_ = std::max(1, std::stoi(value.substr(0, slash)));
                den_ = std::max(1, std::stoi(value.substr(slash + 1)));
                timed_ = true;
            } else {
                // timed_ is not set here, so chords over lyrics go on as they were, a bar each if
                // no valid {time} came before.
                t.warn(at, "time '" + value + "' is no metre; the song stays in " + std::to_string(num_) + "/" +
                               std::to_string(den_));
            }
        } else if (name == "capo") {
            if (!value.empty() && value.size() <= 2 && std::all_of(value.begin(), value.end(), ::isdigit)) {
                // A capo at 12 gives the same note names as none, so it becomes 0 and finish()
                // neither transposes nor warns.
                capo_ = std::stoi(value) % 12;
                capoAt_ = at;
            }
        } else if (name == "start_of_grid" || name == "sog") {
            inGrid_ = true;
            sectionStart_ = true;
            // A grid's value is its shape ("4x8", "1+4x2+4"), or a label.
            const bool shape = std::all_of(value.begin(), value.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) || c == 'x' || c == '+' || c == ' ';
            });
            sectionName_ = labelOf(value, shape ? "" : value);
        } else if (name == "end_of_grid" || name == "eog") {
            inGrid_ = false;
            sectionEnd_ = true;
        } else if (name == "start_of_chorus" || name == "soc") {
            inChorus_ = true;
            // Emptied at each new chorus, so {chorus} replays the latest one and not several
            // joined together.
            chorus_.clear();
            sectionStart_ = true;
            sectionName_ = labelOf(value, value.empty() ? "Chorus" : value);
        } else if (name == "end_of_chorus" || name == "eoc") {
            inChorus_ = false;
            sectionEnd_ = true;
        } else if (name == "end_of_verse" || name == "eov" || name == "end_of_bridge" || name == "eob") {
            sectionEnd_ = true;
        } else if (name == "chorus") {
            // The last chorus again.
            for (size_t k = 0; k < chorus_.size(); ++k) {
                // The copies go straight into the tune and not through addBar(), so they keep the
                // metre they were written in and are not collected into chorus_ while it is being
                // read. Their place becomes that of the {chorus} line.
                writtenBar b = chorus_[k];
                b.doubleBefore = k == 0;
                b.at = at;
                t.bars.push_back(std::move(b));
            }
            // With no chorus to repeat no bar was added, so no section is marked as ended.
            sectionEnd_ = !chorus_.empty();
        } else if (name == "start_of_verse" || name == "sov" || name == "start_of_bridge" || name == "sob") {
            sectionStart_ = true;
            const std::string kind = name == "start_of_verse" || name == "sov" ? "Verse" : "Bridge";
            sectionName_ = labelOf(value, value.empty() ? kind : value);
        } else if (name.rfind("start_of_", 0) == 0) {
            // Tablature, ABC, LilyPond, SVG, text blocks: none holds the song's chords.
            skipping_ = true;
        }
    }

    // The label="..." of a section's value, else otherwise.
    static std::string labelOf(const std::string& value, const std::string& otherwise) {
        const size_t key = value.find("label=");
        if (key == std::string::npos) return otherwise;
        size_t from = key + 6;
        // Without a quote the label ends at the next blank: label=Coda 4x8 gives "Coda", while
        // label="Part A" gives "Part A". A missing closing quote takes the rest of the value.
        const char quote = from < value.size() && (value[from] == '"' || value[from] == '\'') ? value[from++] : ' ';
        const size_t to = value.find(quote, from);
        const std::string label = trimmed(value.substr(from, to == std::string::npos ? std::string::npos : to - from));
        return label.empty() ? otherwise : label;
    }

    // Grid bars and sung bars both pass through here, where the metre in force and the pending
    // section marks are put on them. A bar must therefore be added before a directive changes num_
    // or den_.
    void addBar(writtenBar b) {
        b.num = num_;
        b.den = den_;
        // A section directive only sets flags, and the next bar added carries them. The name goes
        // on the first bar alone.
        if (sectionStart_) {
            b.doubleBefore = true;
            if (!sectionName_.empty()) b.section = current().sectionNamed(sectionName_);
            sectionName_.clear();
        }
        // The bars after a section's end, up to the next section, are in none.
        b.sectionEnds = sectionEnd_ && b.section.empty();
        // Both marks are used up by this bar, so the ones after it do not start or end the section
        // again.
        sectionStart_ = sectionEnd_ = false;
        // The copy for chorus_ has to be taken before b is moved into the tune.
        if (inChorus_) chorus_.push_back(b);
        current().bars.push_back(std::move(b));
    }

    // An unreadable symbol becomes the chord before it and leaves lastChord_ alone, so the song
    // keeps its length. If it is the first symbol, it becomes "R". The chord is one unit long
    // until the caller changes that.
    chordIn chordOf(const std::string& symbol, place at) {
        const chartChord c = chordFromSymbol(symbol);
        if (!c.ok) {
            current().warn(at, "'" + symbol + "' is no chord; played as the chord before");
            return {lastChord_, 1, at, ""};
        }
        if (!c.note.empty()) current().warn(at, c.note);
        lastChord_ = c.name;
        return {c.name, 1, at, c.bass};
    }

    // A grid line: cells between bar lines, each a beat; '.' and '/' go on
    // with the chord before, a bar of them alone repeats it, '%' repeats the
    // bar before, '%%' the two before over two bars. Text before the first bar line and
    // after the last is a margin.
    void gridLine(std::string_view text, size_t offset) {
        // Each cell keeps its offset in the source, so a warning can point at the cell and not
        // just at the line.
        std::vector<std::pair<std::string, size_t>> tokens;
        for (size_t i = 0; i < text.size();) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            const size_t b = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i > b) tokens.push_back({std::string(text.substr(b, i - b)), offset + b});
        }
        // Tokens are stored only when they have at least one character, which makes t[0] valid
        // here.
        auto isBarLine = [](const std::string& t) { return t[0] == '|' || t[0] == ':'; };
        size_t first = 0, last = tokens.size();
        while (first < tokens.size() && !isBarLine(tokens[first].first)) ++first;
        while (last > first && !isBarLine(tokens[last - 1].first)) --last;
        // A line without a bar line is ignored, and since this comes before start() it does not
        // begin a song.
        if (first >= last) return;
        start(lines_.at(offset));
        // A bar line closes the bar before it and opens the next. The bar opened by the last bar
        // line of the row is not added, so "| G | C |" gives two bars.
        writtenBar bar;
        bool open = false;
        unsigned pendingEnding = 0;
        bool pendingStart = false;
        for (size_t k = first; k < last; ++k) {
            const std::string& tok = tokens[k].first;
            const place at = lines_.at(tokens[k].second);
            if (isBarLine(tok)) {
                if (open) {
                    if (bar.chords.empty() && twoBarsNext_ && current().bars.size() >= 2)
                        bar.chords = current().bars[current().bars.size() - 2].chords;
                    twoBarsNext_ = false;
                    // Chords copied from an earlier bar did not go through chordOf(), so
                    // lastChord_ is set again here. A following bar of '.' cells then repeats what
                    // was played last.
                    if (!bar.chords.empty()) lastChord_ = bar.chords.back().name;
                    // The end of a repeat belongs to the bar being closed and the start to the bar
                    // being opened, so ":|:" marks one on each side.
                    if (tok.find(":|") != std::string::npos || tok.rfind(":", 0) == 0) bar.repeatEnd = true;
                    if (tok == "||" || tok == "|." || tok == ":||") bar.doubleAfter = true;
                    addBar(std::move(bar));
                    // bar was moved from, so it is replaced before its fields are set again.
                    bar = writtenBar{};
                }
                open = true;
                bar.at = at;
                bar.repeatStart = pendingStart || tok.find("|:") != std::string::npos;
                pendingStart = false;
                const char digit = tok.size() > 1 && std::isdigit(static_cast<unsigned char>(tok[1])) ? tok[1] : 0;
                // Bit n stands for ending n, so "|2" gives 1 << 2, which is 4.
                bar.endings = digit && digit != '0' ? 1u << (digit - '0') : pendingEnding;
                pendingEnding = 0;
                continue;
            }
            if (!open) continue;
            if (tok == "." || tok == "/") {
                // In "| G . C . |" each chord ends with 2 units. In "| . . . . |" the first dot
                // puts in lastChord_ with 1 unit and the other three raise it to 4.
                if (!bar.chords.empty()) ++bar.chords.back().units;
                else bar.chords.push_back({lastChord_, 1, at, ""});
                continue;
            }
            if (tok == "%" || tok == "%%") {
                const size_t back = tok == "%" ? 1 : 2;
                const std::vector<writtenBar>& bars = current().bars;
                if (bars.size() >= back) {
                    // The copy brings the chords with their lengths. With too few bars before it,
                    // the token adds nothing.
                    bar.chords = bars[bars.size() - back].chords;
                    twoBarsNext_ = back == 2;
                }
                continue;
            }
            if (tok == "-" || tok == "x") continue;
            // "C~G": two chords in one cell; the first is played.
            const std::string symbol = tok.substr(0, tok.find('~'));
            if (symbol.size() < tok.size()) current().warn(at, "two chords in one cell ('" + tok + "'); the first is played");
            bar.chords.push_back(chordOf(symbol, at));
        }
    }

    // Chords over lyrics: [D] before the syllable it falls on. Each chord is
    // a bar; under a {time}, each syllable is a beat of it instead, a chord
    // sounding from its syllable to the next chord's (one beat at least), the
    // syllables before the first chord a lead-in the band sits out.
    void lyricLine(std::string_view text, size_t offset) {
        // from marks where the lyrics not yet counted begin. It moves past each chord, so the
        // bracketed symbol is not counted as sung text.
        size_t from = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '[') continue;
            const size_t close = text.find(']', i);
            if (close == std::string_view::npos) break;
            const std::string symbol = trimmed(text.substr(i + 1, close - i - 1));
            const place at = lines_.at(offset + i);
            if (!symbol.empty() && symbol[0] == '*') { // [*text] is an annotation
                i = close;
                continue;
            }
            // The text before this bracket is sung on the chord before, so it is counted before
            // endSung() hands the sum over.
            sung_ += syllables(text.substr(from, i - from));
            from = close + 1;
            i = close;
            if (symbol.empty()) continue;
            // Reached only for a bracket with a chord in it, so plain lyrics do not begin a song.
            start(at);
            if (!guessed_) {
                guessed_ = true;
                guessedAt_ = at;
            }
            // A no-chord mark becomes "R" without changing lastChord_, so an unreadable symbol
            // after it is played as the chord before the rest.
            chordIn c = symbol == "N.C." || symbol == "NC" || symbol == "N.C" ? chordIn{"R", 1, at, ""} : chordOf(symbol, at);
            if (!timed_) {
                writtenBar b;
                b.at = at;
                // One chord fills the bar, and num_ is still 4 here because only a valid {time}
                // changes it.
                c.units = num_;
                b.chords.push_back(std::move(c));
                addBar(std::move(b));
                continue;
            }
            // The count goes to the chord before and then starts again at 0 for this one. With no
            // chord yet, endSung() does nothing and the lead-in's syllables are dropped by the
            // reset.
            endSung();
            sung_ = 0;
            sungChords_.push_back(std::move(c));
        }
        // sung_ outlives the line, so a chord goes on sounding through following lines that have
        // no chords.
        sung_ += syllables(text.substr(std::min(from, text.size())));
    }

    // The chord sung last takes the syllables sung since it.
    void endSung() {
        // In "[G][C]la" no syllable falls on G, and it still gets one beat.
        if (!sungChords_.empty()) sungChords_.back().units = std::max(sung_, 1);
    }

    // The chords sung since the last bar line, in bars of the metre; the
    // last bar is filled out by its last chord.
    void endLyrics() {
        endSung();
        sung_ = 0;
        writtenBar bar;
        int filled = 0;
        for (chordIn& c : sungChords_) {
            int left = c.units;
            while (left > 0) {
                if (bar.chords.empty()) bar.at = c.at;
                // A chord takes no more than the bar has left, so one longer than the bar is split
                // and goes on in the next.
                const int take = std::min(left, num_ - filled);
                chordIn part = c;
                part.units = take;
                bar.chords.push_back(std::move(part));
                filled += take;
                left -= take;
                if (filled == num_) {
                    addBar(std::move(bar));
                    bar = writtenBar{};
                    filled = 0;
                }
            }
        }
        if (!bar.chords.empty()) {
            // A bar cut short by a new section, a new metre or the song's end is filled, so each
            // sung bar adds up to num_ units.
            bar.chords.back().units += num_ - filled;
            addBar(std::move(bar));
        }
        // Emptied here, so a second call, as when finish() follows an end of section, adds nothing
        // twice.
        sungChords_.clear();
    }

    const sourceLines& lines_;
    importResult&      result_;
    tune               tune_;
    bool               started_ = false;
    bool               skipping_ = false, inGrid_ = false, inChorus_ = false, sectionStart_ = false;
    bool               sectionEnd_ = false; // a section ended with no bar since
    std::string        sectionName_;   // the name of the section sectionStart_ starts; empty: none
    int                num_ = 4, den_ = 4;
    bool               timed_ = false; // a {time} gave the metre
    std::vector<chordIn> sungChords_;  // under a {time}: the chords sung since the last bar line, each its syllables
    int                sung_ = 0;      // the syllables since the last chord
    int                capo_ = 0;
    place              capoAt_, guessedAt_;
    bool               guessed_ = false;
    bool               twoBarsNext_ = false;
    // "R" stands in until a chord has been read, for a grid that opens with '.' or a first symbol
    // that is no chord.
    std::string        lastChord_ = "R";
    std::vector<writtenBar> chorus_;
};

} // namespace

// Feeds the text to the reader line by line and returns either tunes or an error, not both.
importResult readChordPro(std::string_view text) {
    importResult result;
    const sourceLines lines(text);
    songReader reader(lines, result);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        reader.line(text.substr(start, end - start), start);
        // A "\r\n" pair is one line break and a lone '\r' or '\n' is one too. start stays an
        // offset into the whole text, as sourceLines needs for its places.
        start = end + (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    reader.finish();
    // Reached without an error when no song was started, as with an empty text or lyrics without
    // chords.
    if (result.error.empty() && result.tunes.empty()) {
        result.error = "no chords in the file";
        result.errorAt = {1, 1};
    }
    // One song without chords fails the whole text, so the tunes read before it are dropped as
    // well.
    if (!result.error.empty()) result.tunes.clear();
    return result;
}

} // namespace trvimport
