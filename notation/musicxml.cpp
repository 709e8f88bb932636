// musicxml.cpp -- each part's measures written to a scratch file as its pass
// goes on, then the score put together: header, part list, the parts.

#include "notation/musicxml.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <unistd.h>

#include "conversion/band.h"
#include "conversion/practice.h"
#include "notation/measure.h"
#include "notation/xml_text.h"

namespace notation {

namespace {

// The head's room at the start: the declaration, the title and five parts
// fit with a margin.
constexpr size_t kHeadRoom = 4096;
// Counted in bytes before escaping; it bounds the title's share of the head's fixed room.
constexpr size_t kMaxTitle = 200;

// A key's spelling: with sharps, or with flats in a flat key.
struct spelt {
    char step;
    int  alter;
    int  octave;
};
// Splits a key number into step, alteration and octave, with key 60 as C in octave 4. Only
// negative fifths choose flats: key 61 is D with alter -1 there, otherwise C with alter 1.
spelt spell(int key, int fifths) {
    static constexpr char kSharps[] = "CCDDEFFGGAAB";
    static constexpr int kSharpAlter[] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    static constexpr char kFlats[] = "CDDEEFGGAABB";
    static constexpr int kFlatAlter[] = {0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0};
    const int pc = key % 12;
    if (fifths < 0) return {kFlats[pc], kFlatAlter[pc], key / 12 - 1};
    return {kSharps[pc], kSharpAlter[pc], key / 12 - 1};
}

// MusicXML's kind of each row of the chord table.
const char* kindOf(int type) {
    // The chord's type is the index, so the entries must keep the order of the table's rows; a
    // type outside the list reads as "major".
    static constexpr const char* kKinds[] = {
        "major",          "minor",              "dominant",         "major-sixth",     "minor-sixth",
        "major-seventh",  "minor-seventh",      "major-minor",      "augmented-seventh", "diminished-seventh",
        "dominant-ninth", "half-diminished",    "suspended-fourth", "suspended-fourth", "major",
        "augmented",      "suspended-second",   "major",            "power",           "minor-ninth",
        "major-ninth",    "dominant-11th",      "dominant-13th",    "dominant",        "dominant",
    };
    return type >= 0 && type < static_cast<int>(std::size(kKinds)) ? kKinds[type] : "major";
}

// Changes only an ASCII lower-case first letter, and leaves an empty name empty.
std::string capitalised(const char* name) {
    std::string s = name;
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The clef of a part's standard staff: the fretted instruments but the
// mandolin sound an octave below where they are written, the bass two.
std::string clefOf(const partInfo& p) {
    // The part number is tested before the instrument, so the bass part gets the F clef whatever
    // it is played on.
    if (p.part == kBassPart)
        return "<clef number=\"1\"><sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change></clef>";
    if (p.member->inst == MANDLIN || p.member->inst == FIDDLE)
        return "<clef number=\"1\"><sign>G</sign><line>2</line></clef>";
    return "<clef number=\"1\"><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef>";
}

std::string tabStaffOf(const partInfo& p) {
    std::string s = "<clef number=\"2\"><sign>TAB</sign><line>5</line></clef><staff-details number=\"2\"><staff-lines>" +
                    std::to_string(p.strings) + "</staff-lines>";
    // Line 1 is the bottom one, the last string's: the banjo's short fifth.
    for (int line = 1; line <= p.strings; ++line) {
        const spelt t = spell(p.open[p.strings - line], 0);
        s += "<staff-tuning line=\"" + std::to_string(line) + "\"><tuning-step>" + t.step + "</tuning-step>";
        if (t.alter) s += "<tuning-alter>" + std::to_string(t.alter) + "</tuning-alter>";
        s += "<tuning-octave>" + std::to_string(t.octave) + "</tuning-octave></staff-tuning>";
    }
    // The tunings above are those of the open strings without the capo, which is told separately.
    if (p.capo > 0) s += "<capo>" + std::to_string(p.capo) + "</capo>";
    return s + "</staff-details>";
}

void put(FILE* f, const std::string& s) { fwrite(s.data(), 1, s.size(), f); }

void appendNumber(std::string& s, int v) {
    char b[16];
    // A 32-bit int needs at most 11 characters with its sign, so the buffer holds any value, and
    // the count snprintf returns is the length to append.
    s.append(b, static_cast<size_t>(snprintf(b, sizeof b, "%d", v)));
}

void appendValue(std::string& s, const piece& p) {
    // A length that no note value fits has no type and is told by its duration alone. The order
    // type, dots, time modification is the one MusicXML's schema asks for.
    if (p.type) {
        s += "<type>";
        s += p.type;
        s += "</type>";
    }
    for (int d = 0; d < p.dots; ++d) s += "<dot/>";
    if (p.triplet) s += "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>";
}

std::string tupletText(const piece& p) {
    std::string s;
    if (p.tupletStart) s += "<tuplet type=\"start\" bracket=\"yes\"/>";
    if (p.tupletStop) s += "<tuplet type=\"stop\"/>";
    return s;
}

} // namespace

musicXmlListener::musicXmlListener(FILE* out, bool unroll) : out_(out), unroll_(unroll) {}

// Parts follow one another in the file, so everything kept from bar to bar starts afresh here. The
// output must be seekable: the head is filled in at the end, and a part without notes is
// overwritten by the next.
void musicXmlListener::beginPart(const partInfo& part) {
    if (!begun_) {
        // Room for the head, which names the parts that played once all have.
        begun_ = true;
        // Spaces, because what the head leaves unused remains in the file, where white space
        // between elements means nothing.
        buf_.assign(kHeadRoom, ' ');
        buf_ += '\n';
        put(out_, buf_);
        buf_.clear();
    }
    // A part that played nothing before it is written over.
    if (dropAt_ >= 0 && fseeko(out_, dropAt_, SEEK_SET) != 0) why_ = "cannot write the score";
    dropAt_ = -1;
    // Remembered so that endPart can give this place to the next part if this one turns out
    // silent.
    partAt_ = ftello(out_);
    notes_ = false;
    // Zero makes the next bar the part's first, which writes its divisions, clefs, key and metre
    // in full.
    measure_ = 0;
    carried_.clear();
    shown_.clear();
    fprintf(out_, "<part id=\"%s\">\n", part.member->name);
}

// Adds one staff of a bar to buf_, voice after voice. bar calls it for the standard staff and then
// for the tab with the same notes, so both show the same music.
void musicXmlListener::writeStaff(const partBar& b, const std::vector<heldNote>& notes, int staff,
                                  int voices) {
    const int ticks = b.ticks;
    const int fifths = b.fifths;
    for (int v = 1; v <= voices; ++v) {
        std::vector<const heldNote*> mine;
        for (const heldNote& h : notes)
            if (h.voice == v) mine.push_back(&h);
        // An empty voice above the first is left out, but the first is written even when empty, so
        // that the staff has its length.
        if (mine.empty() && v > 1) continue;
        // Goes back to the bar's start before each voice but the very first. This is right only
        // because every voice written fills the bar exactly.
        if (v > 1 || staff > 1) buf_ += ("<backup><duration>" + std::to_string(ticks) + "</duration></backup>\n");
        // The tab's voices are numbered after the four of the first staff, so its voice 1 is 5.
        const std::string voice = "<voice>" + std::to_string(v + (staff - 1) * kStaffVoices) + "</voice>";
        const std::string staffText = "<staff>" + std::to_string(staff) + "</staff>";
        // The chord symbols and tempos, on the first voice of the first staff.
        const bool marks = v == 1 && staff == 1;
        // Chord symbols go to one part: anyNotes_ turns true when the first part with notes ends,
        // and later parts leave them out. A silent part before it writes them too, but is itself
        // overwritten.
        const bool harmony = marks && !anyNotes_;
        size_t chordNext = 0, tempoNext = 0;
        // Writes the marks that fall before until, just ahead of the piece starting at at. The two
        // counters move forward only, so the calls must go through the bar in order. A tempo at
        // 180 within a piece from 120 to 240 gets an offset of 60.
        auto marksUpTo = [&](int at, int until) {
            if (!marks) return;
            for (; tempoNext < b.tempos.size() && b.tempos[tempoNext].first < until; ++tempoNext) {
                const auto& [offset, bpm] = b.tempos[tempoNext];
                buf_ += ("<direction placement=\"above\"><direction-type><metronome><beat-unit>quarter</beat-unit>"
                           "<per-minute>" + std::to_string(bpm) + "</per-minute></metronome></direction-type>" +
                               (offset > at ? "<offset>" + std::to_string(offset - at) + "</offset>" : "") +
                               "<staff>1</staff><sound tempo=\"" + std::to_string(bpm) + "\"/></direction>\n");
            }
            for (; harmony && chordNext < b.chords.size() && int(b.chords[chordNext].start - b.start) < until;
                 ++chordNext) {
                const chordMark& c = b.chords[chordNext];
                const int offset = static_cast<int>(c.start - b.start);
                // Rests, chords without length and names that do not start with a note letter have
                // no symbol; they leave shown_ as it was.
                if (c.kind == kindRest || c.ticks == 0 || c.root < 0 || c.name[0] < 'A' || c.name[0] > 'G') continue;
                // shown_ lasts across bar lines, so a chord that goes on into the next bar is not
                // named again.
                if (shown_ == c.name) continue;
                shown_ = c.name;
                const int alter = c.name[1] == '#' ? 1 : c.name[1] == 'b' ? -1 : 0;
                // The text after the root and its sign: "Bbm7" gives B, alter -1 and "m7", while
                // "A7" gives "7".
                const char* typeText = c.name + 1 + (alter != 0);
                buf_ += (std::string("<harmony><root><root-step>") + c.name[0] + "</root-step>" +
                               (alter ? "<root-alter>" + std::to_string(alter) + "</root-alter>" : "") +
                               "</root><kind text=\"" + xmlText(typeText) + "\">" + kindOf(c.type) + "</kind>" +
                               (offset > at ? "<offset>" + std::to_string(offset - at) + "</offset>" : "") +
                               "<staff>1</staff></harmony>\n");
            }
        };
        if (mine.empty()) {
            // With a single rest for the bar, all its marks are placed by their offsets from the
            // start.
            marksUpTo(0, ticks);
            buf_ += ("<note><rest measure=\"yes\"/><duration>" + std::to_string(ticks) + "</duration>" + voice +
                           staffText + "</note>\n");
            continue;
        }
        const std::vector<bool> tripletBeat = tripletBeats(mine, ticks);
        auto rest = [&](int at, int length) {
            for (const piece& p : piecesOf(at, length, tripletBeat)) {
                // Marks have to come before the piece they fall in, as their offsets count from
                // its start.
                marksUpTo(p.at, p.at + p.ticks);
                const std::string tuplet = tupletText(p);
                buf_ += "<note><rest/><duration>";
                appendNumber(buf_, p.ticks);
                buf_ += "</duration>";
                buf_ += voice;
                appendValue(buf_, p);
                buf_ += staffText;
                if (!tuplet.empty()) buf_ += "<notations>" + tuplet + "</notations>";
                buf_ += "</note>\n";
            }
        };
        // The end of what this voice has written so far; gaps up to the next chord become rests.
        int at = 0;
        for (const voiceChord& c : chordsOf(mine)) {
            const size_t i = c.first, j = c.last;
            const int from = c.from, to = c.to;
            if (from > at) rest(at, from - at);
            const std::vector<piece> pieces = piecesOf(from, to - from, tripletBeat);
            for (size_t k = 0; k < pieces.size(); ++k) {
                const piece& p = pieces[k];
                marksUpTo(p.at, p.at + p.ticks);
                for (size_t n = i; n < j; ++n) {
                    const heldNote& h = *mine[n];
                    const spelt s = spell(h.note.key, fifths);
                    // Pieces after the first join the one before, and the first joins the previous
                    // bar if the note was carried in.
                    const bool tieStop = k > 0 || h.tiedIn;
                    // Asked of each note by itself, since notes of one chord may share this bar's
                    // end and yet stop at different times after it.
                    const bool tieStart = k + 1 < pieces.size() || b.start + h.to < h.note.until;
                    std::string& x = buf_;
                    x += "<note>";
                    // Marks a note as sounding with the one before it; without this it would
                    // follow after it and lengthen the bar.
                    if (n > i) x += "<chord/>";
                    x += "<pitch><step>";
                    x += s.step;
                    x += "</step>";
                    if (s.alter) x += s.alter > 0 ? "<alter>1</alter>" : "<alter>-1</alter>";
                    x += "<octave>";
                    appendNumber(x, s.octave);
                    x += "</octave></pitch><duration>";
                    appendNumber(x, p.ticks);
                    x += "</duration>";
                    // tie tells how the note sounds, tied further down how it looks, and MusicXML
                    // has both. The order of the elements here follows its schema.
                    if (tieStop) x += "<tie type=\"stop\"/>";
                    if (tieStart) x += "<tie type=\"start\"/>";
                    x += voice;
                    appendValue(x, p);
                    if (staff == 2) x += "<stem>none</stem>";
                    x += staffText;
                    // Only the chord's first note holds the bracket, so a chord does not open it
                    // several times.
                    const bool tuplet = n == i && (p.tupletStart || p.tupletStop);
                    if (tieStop || tieStart || tuplet || h.note.string >= 0) {
                        x += "<notations>";
                        if (tieStop) x += "<tied type=\"stop\"/>";
                        if (tieStart) x += "<tied type=\"start\"/>";
                        if (tuplet) x += tupletText(p);
                        if (h.note.string >= 0) {
                            x += "<technical><string>";
                            appendNumber(x, h.note.string + 1);
                            x += "</string><fret>";
                            appendNumber(x, h.note.fret);
                            x += "</fret></technical>";
                        }
                        x += "</notations>";
                    }
                    x += "</note>\n";
                }
            }
            at = to;
        }
        // Filling up to the bar's end keeps the next voice's backup right.
        if (at < ticks) rest(at, ticks - at);
    }
}

void musicXmlListener::bar(const partInfo& part, const partBar& played) {
    const bool repeats = !unroll_;
    // Holds the changed bar when withRepeatSigns returns one, so it must live until the bar is
    // written.
    partBar cut;
    const partBar* shown = repeats ? withRepeatSigns(played, cut) : &played;
    if (!shown) return;
    const partBar& b = *shown;
    std::vector<heldNote> notes;
    // Called once for both staves: a second call would find carried_ already filled for the next
    // bar.
    const int voices = layVoices(b, carried_, notes);
    // A note tied in began in an earlier bar, so only notes starting here show that the part
    // plays.
    for (const heldNote& h : notes)
        if (!h.tiedIn) notes_ = true;

    const bool first = measure_ == 0;
    // Counts the bars written; one that withRepeatSigns leaves out gets no number.
    buf_ += ("<measure number=\"" + std::to_string(++measure_) + "\">\n");
    // Compared with the last bar written in this part, so a bar left out in between cannot hide a
    // change.
    const bool newKey = first || b.fifths != fifths_ || b.minor != minor_;
    const bool newMetre = first || b.beats != beats_ || b.beatType != beatType_;
    if (newKey || newMetre) {
        std::string a = "<attributes>";
        if (first) a += "<divisions>" + std::to_string(kDivision) + "</divisions>";
        if (newKey)
            a += "<key><fifths>" + std::to_string(b.fifths) + "</fifths><mode>" + (b.minor ? "minor" : "major") +
                 "</mode></key>";
        if (newMetre)
            a += "<time><beats>" + std::to_string(b.beats) + "</beats><beat-type>" + std::to_string(b.beatType) +
                 "</beat-type></time>";
        if (first) a += "<staves>2</staves>" + clefOf(part) + tabStaffOf(part);
        buf_ += (a + "</attributes>\n");
    }
    // Set after the comparisons above, ready for the next bar.
    fifths_ = b.fifths, minor_ = b.minor, beats_ = b.beats, beatType_ = b.beatType;
    const std::string ending = std::to_string(b.ending);
    if (repeats && (b.repeatStart || b.endingStart)) {
        buf_ += "<barline location=\"left\">";
        if (b.repeatStart) buf_ += "<bar-style>heavy-light</bar-style>";
        if (b.endingStart) buf_ += "<ending number=\"" + ending + "\" type=\"start\">" + ending + ".</ending>";
        if (b.repeatStart) buf_ += "<repeat direction=\"forward\"/>";
        buf_ += "</barline>\n";
    }
    writeStaff(b, notes, 1, voices);
    writeStaff(b, notes, 2, voices);
    const bool backward = repeats && b.repeatEnd > 0;
    // One right barline serves for the end of the piece, a repeat and the end of an ending; other
    // bars get none.
    if (b.last || backward || (repeats && b.endingEnd)) {
        buf_ += "<barline location=\"right\">";
        if (b.last || backward) buf_ += "<bar-style>light-heavy</bar-style>";
        if (repeats && b.endingEnd)
            buf_ += "<ending number=\"" + ending + "\" type=\"" + (backward ? "stop" : "discontinue") + "\"/>";
        if (backward)
            buf_ += b.ending != 0 ? "<repeat direction=\"backward\"/>"
                                  : "<repeat direction=\"backward\" times=\"" + std::to_string(b.repeatEnd) + "\"/>";
        buf_ += "</barline>\n";
    }
    buf_ += "</measure>\n";
    // The part goes out bar by bar, so memory holds no more than one bar of text.
    fwrite(buf_.data(), 1, buf_.size(), out_);
    buf_.clear();
}

void musicXmlListener::endPart(const partInfo& part) {
    put(out_, "</part>\n");
    if (notes_) {
        kept_.push_back(part);
        anyNotes_ = true;
    } else {
        // The silent part stays in the file for now; the next part, or finishScore, goes back to
        // this place and writes over it.
        dropAt_ = partAt_;
        silent_ = part;
    }
}

bool musicXmlListener::finishScore(const std::string& title) {
    if (!finish()) return false;
    // A score of nothing but rests keeps its last part.
    if (dropAt_ >= 0 && !anyNotes_) kept_.push_back(silent_);
    else if (dropAt_ >= 0 && fseeko(out_, dropAt_, SEEK_SET) != 0) return why_ = "cannot write the score", false;
    put(out_, "</score-partwise>\n");
    // The score ends here, though the file may be longer: a silent part that was written over can
    // reach past what replaced it.
    const off_t end = ftello(out_);
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">\n<work><work-title>" +
                       xmlText(title.substr(0, kMaxTitle)) +
                       "</work-title></work>\n<identification><encoding><software>trv_conv</software>"
                       "</encoding></identification>\n<part-list>\n";
    for (const partInfo& p : kept_) {
        // The same name beginPart gives as the part's id; the two must agree for the list to find
        // the part.
        const std::string id = p.member->name;
        const std::string name = capitalised(p.member->name);
        head += "<score-part id=\"" + id + "\"><part-name>" + name + "</part-name><score-instrument id=\"" + id +
                "-i\"><instrument-name>" + name + "</instrument-name></score-instrument><midi-instrument id=\"" + id +
                "-i\"><midi-channel>" + std::to_string(p.channel) + "</midi-channel><midi-program>" +
                std::to_string(p.program + 1) + "</midi-program></midi-instrument></score-part>\n";
    }
    head += "</part-list>";
    // The order matters: buffered text must be in the file before it is cut at end, and only then
    // does writing move to the start.
    if (fflush(out_) != 0 || ftruncate(fileno(out_), end) != 0 || fseeko(out_, 0, SEEK_SET) != 0)
        return why_ = "cannot write the score", false;
    // Goes over the spaces set aside by beginPart and must fit in them, or it would run into the
    // first part.
    put(out_, head);
    // Leaves the stream at its end; moving it also flushes the head, so an error in writing that
    // shows here.
    if (fseeko(out_, 0, SEEK_END) != 0) return why_ = "cannot write the score", false;
    return true;
}

} // namespace notation
