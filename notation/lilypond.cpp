// lilypond.cpp -- writing a part's bars in LilyPond's notation, and running
// LilyPond on them in a scratch folder.

#include "notation/lilypond.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chart/value_ranges.h"
#include "conversion/band.h"

// Turns the bars of one chosen part into LilyPond text and engraves that text into a PDF. The walk
// hands over beginPart, then each bar, then endPart; calls for other parts are passed over. Each
// bar is built in buf_ and then written to out_, while carried_ takes notes over the bar line and
// opened_ tracks which braces of a repeated section are still open. finishInput comes after the
// walk and reports what went wrong. engravePdf is separate: it copies finished input into a
// scratch folder, runs the program found on PATH there and copies the PDF out.
extern char** environ;

namespace notation {

namespace {

// A key's name in LilyPond's absolute pitches: c' is middle C.
std::string pitchName(int key, int fifths) {
    // Any key signature without flats, C major included, spells the black keys as sharps.
    static constexpr const char* kSharps[] = {"c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "b"};
    static constexpr const char* kFlats[] = {"c", "des", "d", "es", "e", "f", "ges", "g", "as", "a", "bes", "b"};
    std::string s = fifths < 0 ? kFlats[key % 12] : kSharps[key % 12];
    // An unmarked name lies in octave 3, keys 48 to 59. Key 61 gives octave 4 and so one quote,
    // "cis'" or "des'"; key 40 gives octave 2 and one comma, "e,".
    for (int o = key / 12 - 1; o > 3; --o) s += '\'';
    for (int o = key / 12 - 1; o < 3; ++o) s += ',';
    return s;
}

// A length in ticks as a LilyPond duration: a value, dotted, or a value
// scaled (a triplet's eighth is 8*2/3).
std::string durationOf(const piece& p) {
    static constexpr struct {
        int ticks;
        const char* text;
    } kValues[] = {{480, "1"},  {360, "2."}, {240, "2"}, {180, "4."}, {120, "4"},
                   {90, "8."},  {60, "8"},   {45, "16."}, {30, "16"}, {15, "32"}};
    // Exact values go first because two thirds of a dotted value is itself a plain one: 120 ticks
    // would otherwise match 180 as "4.*2/3".
    for (const auto& v : kValues)
        if (v.ticks == p.ticks) return v.text;
    // Compared by multiplying, so nothing is lost to integer division: 40 * 3 equals 60 * 2, which
    // gives "8*2/3".
    for (const auto& v : kValues)
        if (p.ticks * 3 == v.ticks * 2) return std::string(v.text) + "*2/3";
    // Any other length is a quarter scaled by its ticks over 120, so 7 ticks become "4*7/120" and
    // the bar still adds up.
    return "4*" + std::to_string(p.ticks) + "/120";
}

std::string keyOf(int fifths, bool minor) {
    static constexpr const char* kMajor[] = {"ces", "ges", "des", "as", "es", "bes", "f", "c",
                                             "g",   "d",   "a",   "e",  "b",  "fis", "cis"};
    static constexpr const char* kMinor[] = {"as", "es", "bes", "f", "c", "g", "d", "a",
                                             "e",  "b",  "fis", "cis", "gis", "dis", "ais"};
    // Both tables run from seven flats to seven sharps, with C major and A minor at index 7. The
    // range has to span the same 15 keys for the index to stay inside them.
    const int i = kKeyRange.nearest(fifths) - kKeyRange.least;
    return std::string("\\key ") + (minor ? kMinor[i] : kMajor[i]) + (minor ? " \\minor" : " \\major");
}

// LilyPond's tuning of the part, the capo raising every string.
std::string tuningOf(const partInfo& p) {
    // Only an open tuning can go by LilyPond's own name; an instrument without a case here gets
    // the bass tuning.
    if (p.capo == 0) {
        switch (p.member->inst) {
        case BANJO5G: return "#banjo-open-g-tuning";
        case MANDLIN: return "#mandolin-tuning";
        case GUITAR6: return "#guitar-tuning";
        case FIDDLE: return "#violin-tuning";
        default: return "#bass-tuning";
        }
    }
    std::string s = "\\stringTuning <";
    // Runs from the last string to the first, the order \stringTuning reads them in. With a capo
    // at 2, an open string of key 40 is written as key 42, "fis,".
    for (int i = p.strings; i-- > 0;) s += pitchName(p.open[i] + p.capo, 0) + (i ? " " : "");
    return s + ">";
}

std::string clefOf(const partInfo& p) {
    // The part number decides before the instrument does. The _8 suffix makes the staff sound an
    // octave below where it is written.
    if (p.part == kBassPart) return "bass_8";
    return p.member->inst == MANDLIN || p.member->inst == FIDDLE ? "treble" : "treble_8";
}

// The multiplication sign, in UTF-8 as LilyPond reads its input.
constexpr char kTimesSign[] = "\xc3\x97";

// A repeat's times (at most 99) as its placeholder holds them, two characters wide.
std::string timesText(int times) { return times < 10 ? std::to_string(times) + " " : std::to_string(times); }

// s as a LilyPond string: printable ASCII kept, quotes and backslashes
// escaped, any other byte a question mark.
std::string lilyString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // Bytes of 0x80 and up fail this test whether char is signed or not, so a two-byte UTF-8
        // character becomes two question marks.
        out += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return out + "\"";
}

} // namespace

lilypondListener::lilypondListener(FILE* out, int part, std::string title, bool unroll)
    : out_(out), part_(part), title_(std::move(title)), unroll_(unroll) {}

void lilypondListener::beginPart(const partInfo& part) {
    // bar and endPart rely on this flag to pass over the other parts.
    mine_ = part.part == part_;
    if (!mine_) return;
    written_ = true;
    carried_.clear();
    opened_ = opened::nothing;
    // -1 means that no repeat in the file is waiting for its times.
    timesAt_ = -1;
    std::string name = part.member->name;
    name[0] = static_cast<char>(toupper(name[0]));
    if (part.capo > 0) name += " (capo " + std::to_string(part.capo) + ")";
    // The brace opened after "music =" stays open until endPart closes it, so the bars in between
    // must balance their own.
    fprintf(out_,
            "\\version \"2.24.0\"\n\\header { title = %s instrument = %s tagline = ##f }\n"
            "\\paper { indent = 0 }\nmusic = {\n",
            lilyString(title_).c_str(), lilyString(name).c_str());
}

// A section opens with its bar: \repeat volta with two times until its first
// time through tells them. An ending opens an alternative, numbered with
// the time through it plays on; the body or the alternatives close with the
// first bar after them. Returns where in buf_ the times stand, or npos.
size_t lilypondListener::openRepeat(const partBar& b) {
    std::string& o = buf_;
    size_t times = std::string::npos;
    if (b.repeatStart) {
        // A section that directly follows another gets no plain bar in between to close the first
        // one, so it is closed here.
        closeAll();
        o += "\\repeat volta ";
        // An offset into buf_, not into the file; bar turns it into a file position if the times
        // are still unknown when the bar is written.
        times = o.size();
        timesAt_ = -1;
        // The placeholder "2 " is two characters wide, so the real times can later overwrite it
        // without moving the text after it.
        o += timesText(2) + "{ ";
        opened_ = opened::body;
    } else if (b.endingStart && opened_ != opened::nothing) {
        // From the body, its brace closes and the alternatives open; from an ending still open,
        // only that ending closes; between endings there is nothing to close. Two endings thus
        // give "} \alternative { \volta 1 { ... } \volta 2 { ... }".
        if (opened_ == opened::body || opened_ == opened::bodyEnded) o += "} \\alternative { ";
        else if (opened_ == opened::ending) o += "} ";
        o += "\\volta " + std::to_string(b.ending) + " { ";
        opened_ = opened::ending;
    } else if (opened_ == opened::bodyEnded || opened_ == opened::alternatives) {
        closeAll();
    }
    return times;
}

void lilypondListener::closeRepeat(const partBar& b) {
    // Only the ending's own brace closes here. The alternatives stay open, as the next bar may
    // start another ending.
    if (opened_ == opened::ending && b.endingEnd) {
        buf_ += " }";
        opened_ = opened::alternatives;
    } else if (opened_ == opened::body && b.repeatEnd > 0) {
        // No brace is written yet: whether the body closes alone or leads into alternatives
        // depends on the next bar, which openRepeat looks at.
        opened_ = opened::bodyEnded;
    }
}

void lilypondListener::closeAll() {
    // An open ending lies inside the alternatives and needs two braces; every other open state
    // needs one.
    if (opened_ == opened::ending) buf_ += "} ";
    if (opened_ != opened::nothing) buf_ += "} ";
    opened_ = opened::nothing;
}

void lilypondListener::bar(const partInfo&, const partBar& played) {
    if (!mine_) return;
    partBar cut;
    // The result may point into cut, which therefore has to live as long as b is used. A null
    // result means the bar is not written, and carried_ is then left as it was.
    const partBar* shown = unroll_ ? &played : withRepeatSigns(played, cut);
    if (!shown) return;
    const partBar& b = *shown;
    std::vector<heldNote> notes;
    // This also replaces carried_ with the notes going on into the next bar, so it must run
    // exactly once for each bar written.
    const int voices = layVoices(b, carried_, notes);
    std::string& o = buf_;
    // Cleared before openRepeat, which may put closing braces at the front of this bar.
    o.clear();
    size_t times = unroll_ ? std::string::npos : openRepeat(b);
    if (b.newMetre) o += "\\time " + std::to_string(b.beats) + "/" + std::to_string(b.beatType) + " ";
    if (b.newKey) o += keyOf(b.fifths, b.minor) + " ";
    // Only a tempo that falls on the bar's first tick is written.
    for (const auto& [offset, bpm] : b.tempos)
        if (offset == 0) o += "\\tempo 4 = " + std::to_string(bpm) + " ";
    if (voices > 1) o += "<< ";
    for (int v = 1; v <= voices; ++v) {
        std::vector<const heldNote*> mine;
        for (const heldNote& h : notes)
            if (h.voice == v) mine.push_back(&h);
        if (v > 1) o += " \\\\ ";
        if (voices > 1) o += "{ ";
        // Worked out once for the voice, so that its rests and notes split on the same grid.
        const std::vector<bool> triplets = tripletBeats(mine, b.ticks);
        auto rest = [&](int at, int length) {
            for (const piece& p : piecesOf(at, length, triplets)) {
                // Voices after the first fill their gaps with spacers, which take time but print
                // nothing, so rests show in the first voice alone.
                o += v > 1 ? 's' : 'r';
                o += durationOf(p) + " ";
            }
        };
        int at = 0;
        for (const voiceChord& c : chordsOf(mine)) {
            const size_t i = c.first, j = c.last;
            const int from = c.from, to = c.to;
            // Each voice must fill the bar without holes, since LilyPond places a note by the
            // lengths before it.
            if (from > at) rest(at, from - at);
            const std::vector<piece> pieces = piecesOf(from, to - from, triplets);
            for (size_t k = 0; k < pieces.size(); ++k) {
                o += "<";
                for (size_t n = i; n < j; ++n) {
                    const heldNote& h = *mine[n];
                    o += pitchName(h.note.key, b.fifths);
                    // Strings count from 0 here and from 1 in LilyPond; a negative string gets no
                    // number.
                    if (h.note.string >= 0) o += "\\" + std::to_string(h.note.string + 1);
                    o += n + 1 < j ? " " : "";
                }
                o += ">" + durationOf(pieces[k]);
                // Pieces of one note are tied together, and the last is tied on when the note
                // outlasts the bar. Key 40 on string 5 for 150 ticks becomes "<e,\6>4~ <e,\6>16".
                // A note cut short by layVoices has its until moved back too, so it gets no tie.
                const bool tie = k + 1 < pieces.size() || b.start + uint32_t(to) < mine[i]->note.until;
                o += tie ? "~ " : " ";
            }
            at = to;
        }
        // Also writes the whole bar's rest when the part has no notes in it.
        if (at < b.ticks) rest(at, b.ticks - at);
        if (voices > 1) o += "}";
    }
    if (voices > 1) o += " >>";
    // The times of a repeat no ending numbers, when more than two, stand at
    // its close, as the tab writes them; tagged, so that the TAB staff,
    // which plays the same music, does not mark them a second time.
    if (!unroll_ && b.repeatEnd > 2 && b.ending == 0)
        o += " \\tag #'marks \\textEndMark \"" + std::string(kTimesSign) + std::to_string(b.repeatEnd) + "\"";
    o += b.last ? " \\bar \"|.\"" : " |";
    if (!unroll_) closeRepeat(b);
    o += "\n";
    if (b.repeatEnd > 0 && times != std::string::npos) {
        // The section began and ended in this same bar, so its times are set in the buffer before
        // anything reaches the file.
        o.replace(times, 2, timesText(b.repeatEnd));
        times = std::string::npos;
    } else if (times != std::string::npos) {
        // Must be read before the bar is written: the file position plus the offset in the buffer
        // is where the placeholder will land. Position 900 and offset 15 give 915.
        const off_t at = ftello(out_);
        timesAt_ = at < 0 ? -1 : at + static_cast<off_t>(times);
    }
    fwrite(o.data(), 1, o.size(), out_);
    if (b.repeatEnd > 0 && timesAt_ >= 0) {
        const off_t end = ftello(out_);
        const std::string t = timesText(b.repeatEnd);
        // Goes back, overwrites the two characters and returns to the end, where the next bar
        // belongs. A failure is remembered in failed_ for finishInput to report.
        failed_ |= end < 0 || fseeko(out_, timesAt_, SEEK_SET) != 0 || fwrite(t.data(), 1, 2, out_) != 2 ||
                   fseeko(out_, end, SEEK_SET) != 0;
        // The first close to tell the times settles them; later endings of the section leave them
        // alone.
        timesAt_ = -1;
    }
}

void lilypondListener::endPart(const partInfo& part) {
    if (!mine_) return;
    mine_ = false;
    // The buffer still holds the last bar, already written; emptied, it takes just the braces
    // closeAll adds for a section the part ended in.
    buf_.clear();
    closeAll();
    fwrite(buf_.data(), 1, buf_.size(), out_);
    const bool banjo = part.member->inst == BANJO5G;
    // Both staves play the one \music. The tagged repeat marks are removed from the TabStaff, and
    // string numbers are left off the standard staff.
    fprintf(out_,
            "}\n\\score {\n  <<\n"
            "    \\new Staff \\with { \\omit StringNumber } { \\clef \"%s\" \\music }\n"
            "    \\new TabStaff \\with { stringTunings = %s%s } { \\removeWithTag #'marks \\music }\n"
            "  >>\n  \\layout { }\n}\n",
            clefOf(part).c_str(), tuningOf(part).c_str(),
            banjo ? " tablatureFormat = #fret-number-tablature-format-banjo" : "");
}

bool lilypondListener::finishInput() {
    if (!finish()) return false;
    if (!written_) return why_ = "the part is not in the conversion", false;
    // Flushing first brings out write errors that were still waiting in the stream's buffer.
    if (failed_ || fflush(out_) != 0) return why_ = "cannot write the LilyPond input", false;
    return true;
}

std::string lilypondProgram() {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The bound is inclusive so that an empty entry at the end is tried too; an empty entry means
    // the current folder. For "/usr/bin:" the second pass starts at 9, the string's size, and
    // tries "./lilypond".
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = (end > at ? dirs.substr(at, end - at) : ".") + "/lilypond";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

bool engravePdf(FILE* ly, FILE* out, std::string& why) {
    namespace fs = std::filesystem;
    const std::string program = lilypondProgram();
    if (program.empty()) return why = "LilyPond (the program lilypond) is not installed", false;
    std::error_code ec;
    // With ec given, a missing temporary folder does not throw but yields an empty path, which
    // puts the scratch folder in the current one. mkdtemp writes the final name over the X's, so
    // dir must be modifiable.
    std::string dir = (fs::temp_directory_path(ec) / "trv-pdf-XXXXXX").string();
    if (!mkdtemp(dir.data())) return why = std::string("cannot make a scratch folder: ") + strerror(errno), false;
    bool ok = false;
    const std::string input = dir + "/part.ly", log = dir + "/log";
    if (FILE* f = fopen(input.c_str(), "wb")) {
        char buf[1 << 16];
        // Copying starts at the beginning, wherever the writer left the stream.
        ok = fseeko(ly, 0, SEEK_SET) == 0;
        for (size_t n; ok && (n = fread(buf, 1, sizeof buf, ly)) > 0;) ok = fwrite(buf, 1, n, f) == n;
        // fclose stands first so that it runs even after a failed copy, and so that an error in
        // its last flush counts.
        ok = fclose(f) == 0 && ok;
    }
    if (!ok) why = "cannot write the LilyPond input";
    if (ok) {
        // LilyPond's messages go to a file, read back when it fails.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The order matters: standard error is made a copy of standard output after that has been
        // pointed at the log.
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        const std::string outName = dir + "/part";
        // LilyPond adds ".pdf" to the name after -o, which is why outName has no suffix.
        const char* argv[] = {program.c_str(), "-s", "-dno-point-and-click", "--pdf", "-o", outName.c_str(),
                              input.c_str(), nullptr};
        pid_t pid;
        // If the program cannot be started the status stays -1, which does not read as a normal
        // exit, so the test below fails.
        int status = -1;
        if (posix_spawn(&pid, program.c_str(), &files, nullptr, const_cast<char**>(argv), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&files);
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        FILE* pdf = ok ? fopen((outName + ".pdf").c_str(), "rb") : nullptr;
        if (pdf) {
            char buf[1 << 16];
            for (size_t n; (n = fread(buf, 1, sizeof buf, pdf)) > 0;) fwrite(buf, 1, n, out);
            fclose(pdf);
        } else {
            // Needed when LilyPond exits with 0 but its PDF cannot be opened.
            ok = false;
            why = "LilyPond failed";
            if (FILE* l = fopen(log.c_str(), "rb")) {
                char buf[2048];
                // At most the first 2047 bytes of the log go into why.
                const size_t n = fread(buf, 1, sizeof buf - 1, l);
                fclose(l);
                if (n > 0) why += ": " + std::string(buf, n);
                while (!why.empty() && why.back() == '\n') why.pop_back();
            }
        }
    }
    // Reached on success and on failure once the folder exists; passing ec keeps a failed removal
    // from throwing.
    fs::remove_all(dir, ec);
    return ok;
}

} // namespace notation
