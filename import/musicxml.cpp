// musicxml.cpp -- MusicXML through pugixml, .mxl through libzip.

#include "import/musicxml.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

#include "import/chord_names.h"
#include "import/source_text.h"

namespace trvimport {

namespace {

// Reads a MusicXML score, plain or zipped, into one tune of written bars. The zip reader unpacks
// the score into memory and hands it to the plain reader, which parses it and lets scoreReader
// walk the first part. Each measure keeps a running position in divisions, notes its chords at
// that position and turns the gaps between them into lengths. Divisions, metre, key and tempo
// carry over from measure to measure, so measures must be read in score order. A failure leaves an
// error with its place and no tune.
struct kindRow {
    const char* kind;
    const char* type;
    bool        exact;
};

// MusicXML's chord kinds to the chart's types; the inexact ones are warned.
constexpr kindRow kKinds[] = {
    {"major", "", true},                 {"minor", "m", true},
    {"augmented", "aug", true},          {"diminished", "dim7", true},
    {"dominant", "7", true},             {"major-seventh", "maj7", true},
    {"minor-seventh", "m7", true},       {"diminished-seventh", "dim7", true},
    {"augmented-seventh", "aug7", true}, {"half-diminished", "m7-5", true},
    {"major-minor", "mmaj7", true},      {"major-sixth", "6", true},
    {"minor-sixth", "m6", true},         {"dominant-ninth", "9", true},
    {"major-ninth", "maj9", true},       {"minor-ninth", "m9", true},
    {"dominant-11th", "11", true},       {"major-11th", "maj9", false},
    {"minor-11th", "m9", false},         {"dominant-13th", "13", true},
    {"major-13th", "maj9", false},       {"minor-13th", "m9", false},
    {"suspended-second", "sus2", true},  {"suspended-fourth", "sus4", true},
    {"power", "5", true},                {"Neapolitan", "", false},
    {"Italian", "7", false},             {"French", "7", false},
    {"German", "7", false},              {"Tristan", "m7-5", false},
    {"pedal", "5", false},
};

// A missing node reads as an empty string, so callers can chain child lookups without checking
// each step.
std::string text(pugi::xml_node n) { return trimmed(n.text().as_string()); }

// Gives an empty string unless the step is one capital letter from A to G; harmony() takes that as
// no root, or as no bass note. An alter of -1 on B gives "Bb", and a missing alter reads 0 and
// adds no sign.
std::string noteName(pugi::xml_node step, pugi::xml_node alter) {
    std::string s = text(step);
    if (s.size() != 1 || s[0] < 'A' || s[0] > 'G') return "";
    const double a = alter.text().as_double(0);
    if (a >= 0.5) s += '#';
    else if (a <= -0.5) s += 'b';
    return s;
}

class scoreReader {
public:
    // Both arguments are kept as references and must outlive the reader. The carried state is not
    // reset, so a reader serves one score.
    scoreReader(const pugi::xml_document& doc, const sourceLines& lines) : doc_(doc), lines_(lines) {}

    void read(importResult& result) {
        const pugi::xml_node score = doc_.child("score-partwise");
        if (!score) {
            result.error = doc_.child("score-timewise") ? "a score written measure by measure (timewise) is not read"
                                                        : "no <score-partwise> element";
            result.errorAt = {1, 1};
            return;
        }
        tune t;
        t.at = placeOf(score);
        t.title = text(score.child("work").child("work-title"));
        if (t.title.empty()) t.title = text(score.child("movement-title"));
        const pugi::xml_node part = score.child("part");
        if (!part) {
            result.error = "the score has no part";
            result.errorAt = t.at;
            return;
        }
        bool anyChord = false;
        // Siblings are visited in document order, which the carried metre, divisions and section
        // numbering rely on.
        for (pugi::xml_node m = part.child("measure"); m; m = m.next_sibling("measure")) measure(m, t, anyChord);
        // A part without a chord symbol is refused, since its bars would hold nothing to play. A
        // harmony of kind "none" counts as a chord here.
        if (t.bars.empty() || !anyChord) {
            result.error = t.bars.empty() ? "the first part has no measures" : "the first part has no <harmony> chords";
            result.errorAt = placeOf(part);
            return;
        }
        // Warnings wait until the whole part is read, so that a repeated one is given once, at its
        // first place.
        for (auto& [what, at] : inexact_) t.warn(at, what);
        // The tune's start counts as a double bar. The check for empty bars above is what makes
        // front() valid here.
        t.bars.front().doubleBefore = true;
        result.tunes.push_back(std::move(t));
    }

private:
    // pugixml gives a negative offset when it has no position for a node; the place then stays 0,
    // meaning unknown.
    place placeOf(pugi::xml_node n) const {
        const ptrdiff_t offset = n.offset_debug();
        return offset < 0 ? place{} : lines_.at(static_cast<size_t>(offset));
    }

    // Gathers the marks of one sound element into the bar. Flags are set but not cleared, because
    // several elements of a measure may each add some. atStart tells whether the sound stands
    // before the bar's music, which decides on which side of the bar the leap to the coda falls.
    void jumps(pugi::xml_node sound, writtenBar& b, bool atStart) {
        if (!sound) return;
        if (sound.attribute("segno")) b.segno = true;
        if (sound.attribute("coda")) b.coda = true;
        if (sound.attribute("tocoda")) (atStart ? b.toCodaBefore : b.toCodaAfter) = true;
        if (sound.attribute("fine")) b.fine = true;
        if (sound.attribute("dacapo")) b.jump = jumpKind::daCapo;
        if (sound.attribute("dalsegno")) b.jump = jumpKind::dalSegno;
        // The first tempo that rounds above zero is kept and later changes are ignored; 119.6
        // becomes 120.
        if (sound.attribute("tempo") && tempo_ == 0) tempo_ = static_cast<int>(sound.attribute("tempo").as_double() + 0.5);
    }

    void measure(pugi::xml_node m, tune& t, bool& anyChord) {
        writtenBar b;
        b.at = placeOf(m);
        // pos is where the next element stands, in divisions; length is the furthest point any
        // voice has reached, so a backup moves pos but not length.
        long pos = 0, length = 0;
        std::vector<std::pair<chordIn, long>> chords;
        for (pugi::xml_node e : m.children()) {
            const std::string name = e.name();
            if (name == "attributes") {
                // At least 1, because a measure's full length is multiplied by this and must not
                // come out as zero or negative.
                if (e.child("divisions")) divisions_ = std::max(1, e.child("divisions").text().as_int(1));
                if (pugi::xml_node time = e.child("time")) {
                    const int beats = std::atoi(text(time.child("beats")).c_str()); // "3+2" reads 3
                    const int type = time.child("beat-type").text().as_int(0);
                    // den_ is a divisor below, so a metre with a missing or zero part is ignored
                    // and the earlier one stays.
                    if (beats > 0 && type > 0) num_ = beats, den_ = type;
                }
                // The first key element sets the tune's key; later key changes are passed over.
                if (pugi::xml_node key = e.child("key"); key && !keySet_) {
                    keySet_ = true;
                    // An empty fifths reads 99, which falls outside the range and so means no key.
                    t.hasKey = key.child("fifths") && key.child("fifths").text().as_int(99) >= -7 &&
                               key.child("fifths").text().as_int(99) <= 7;
                    t.sharps = key.child("fifths").text().as_int(0);
                    t.minor = text(key.child("mode")) == "minor";
                }
            } else if (name == "note") {
                // A chord note sounds together with the note before it, and a grace note takes no
                // time of its own; counting either would push later chords too far right.
                if (e.child("chord") || e.child("grace")) continue;
                pos += e.child("duration").text().as_int(0);
                length = std::max(length, pos);
            } else if (name == "backup") {
                // A backup returns to write another voice over the same time; the position is held
                // at the measure's start at the earliest.
                pos = std::max(0L, pos - e.child("duration").text().as_int(0));
            } else if (name == "forward") {
                pos += e.child("duration").text().as_int(0);
                length = std::max(length, pos);
            } else if (name == "harmony") {
                // The offset shifts the symbol from the current position and may be negative,
                // hence the floor at 0.
                const long at = std::max(0L, pos + e.child("offset").text().as_int(0));
                if (std::optional<chordIn> c = harmony(e)) {
                    chords.push_back({*c, at});
                    anyChord = true;
                }
            } else if (name == "direction") {
                jumps(e.child("sound"), b, pos == 0);
                for (pugi::xml_node d : e.children("direction-type")) {
                    if (d.child("segno")) b.segno = true;
                    // A rehearsal mark names the section the measure starts.
                    if (const std::string mark = text(d.child("rehearsal")); !mark.empty() && b.section.empty())
                        b.section = mark;
                    if (d.child("coda")) {
                        // A coda sign at a measure's end is where the coda is left for.
                        if (pos > 0) b.toCodaAfter = true;
                        else b.coda = true;
                    }
                }
            } else if (name == "sound") {
                jumps(e, b, pos == 0);
            } else if (name == "barline") {
                // A barline without a location counts as the right one.
                const bool left = std::string(e.attribute("location").as_string("right")) == "left";
                if (pugi::xml_node r = e.child("repeat")) {
                    if (std::string(r.attribute("direction").as_string()) == "forward") b.repeatStart = true;
                    else {
                        b.repeatEnd = true;
                        // A backward repeat without a count means two playings in all.
                        b.times = std::clamp(r.attribute("times").as_int(2), 1, 99);
                    }
                }
                if (pugi::xml_node end = e.child("ending")) {
                    const std::string type = end.attribute("type").as_string();
                    if (type == "start") {
                        // A number of "1, 2" sets bits 1 and 2, so endings becomes 6.
                        for (const char* p = end.attribute("number").as_string(); *p; ++p)
                            if (*p >= '1' && *p <= '9' && !std::isdigit(static_cast<unsigned char>(p[1])))
                                b.endings |= 1u << (*p - '0');
                    } else if (type == "stop" || type == "discontinue") {
                        b.endingStop = true;
                    }
                }
                const std::string style = text(e.child("bar-style"));
                if (style == "light-light" || style == "light-heavy" || style == "heavy-light") {
                    if (left) b.doubleBefore = true;
                    else b.doubleAfter = true;
                }
                jumps(e.child("sound"), b, left);
                if (e.child("segno")) b.segno = true;
            }
        }
        // Taken after the children are read, so that a time signature inside this measure already
        // applies to it.
        b.num = num_;
        b.den = den_;
        // Divisions count per quarter note: 2 divisions in 6/8 give 2 * 4 * 6 / 8 = 6. Dividing
        // last keeps the fraction from being cut early.
        const long full = static_cast<long>(divisions_) * 4 * num_ / den_;
        // A measure in which nothing advances the position is taken as a full one.
        if (length <= 0) length = full;
        // A pickup of one quarter in 4/4 at 1 division has length 1 but fullUnits 4. The chords'
        // units are divisions too, so the two can be compared.
        b.fullUnits = static_cast<int>(std::max(full, length));
        // Offsets and backups can bring symbols out of time order, while the lengths below come
        // from each chord's next neighbour.
        std::sort(chords.begin(), chords.end(), [](const auto& a, const auto& c) { return a.second < c.second; });
        // Time before the first symbol goes to a nameless chord, which carries on the chord of the
        // bar before.
        if (!chords.empty() && chords.front().second > 0) b.chords.push_back({"", static_cast<int>(chords.front().second), b.at, ""});
        for (size_t k = 0; k < chords.size(); ++k) {
            // A chord lasts until the next one, and the last until the measure's end, with at
            // least one unit. At 2 divisions in a full 4/4, chords at 0 and 6 get 6 and 2 units.
            const long end = k + 1 < chords.size() ? chords[k + 1].second : std::max(length, chords[k].second + 1);
            // Of several symbols at one position, the last after sorting gets the time; the others
            // have no length and are dropped.
            if (end <= chords[k].second) continue;
            chordIn c = chords[k].first;
            c.units = static_cast<int>(end - chords[k].second);
            b.chords.push_back(std::move(c));
        }
        if (b.chords.empty()) b.chords.push_back({"", static_cast<int>(length), b.at, ""});
        if (t.tempo == 0 && tempo_ > 0) t.tempo = tempo_;
        // sectionNamed counts each call, so it is called once per marked bar; a second "A" becomes
        // "A 2".
        if (!b.section.empty()) b.section = t.sectionNamed(b.section);
        t.bars.push_back(std::move(b));
    }

    // Returns the chord with a placeholder length of 1, which measure() replaces once it knows the
    // next chord's position. Nothing is returned when the root cannot be read.
    std::optional<chordIn> harmony(pugi::xml_node h) {
        const place at = placeOf(h);
        const pugi::xml_node kindNode = h.child("kind");
        const std::string kind = text(kindNode);
        if (kind == "none") return chordIn{"R", 1, at, ""};
        const std::string root = noteName(h.child("root").child("root-step"), h.child("root").child("root-alter"));
        if (root.empty()) {
            if (h.child("function") || h.child("numeral"))
                note("a chord written as a function or numeral is left out", at);
            return std::nullopt;
        }
        std::string type;
        bool exact = false;
        // A kind absent from the table leaves the type empty and exact false, so the chord is
        // played as a plain major one with a warning.
        for (const kindRow& row : kKinds)
            if (kind == row.kind) type = row.type, exact = row.exact;
        const std::string kindText = kindNode.attribute("text").as_string();
        // Without a usable kind, the printed text is read as a chord symbol after the root.
        // Cutting off the root's length relies on the returned name beginning with the root as
        // spelt here.
        if (kind == "other" || (kind.empty() && !kindText.empty())) {
            const chartChord c = chordFromSymbol(root + kindText);
            type = c.ok ? c.name.substr(root.size()) : "";
            exact = c.ok && c.note.empty();
        } else if (kind.empty()) {
            // Neither kind nor text: a bare root is a major chord, with no warning.
            exact = true;
        }
        // Degrees alter the kind: the ninths and fifth of a dominant, a seventh on a sus4, ...
        std::string degrees;
        // Degrees apply in order, each to the type the one before left. A dominant G with b9 then
        // #5 becomes "7b9", which the #5 no longer matches, so the warning reads
        // 'Gdominant(b9,#5)' played as G7b9.
        for (pugi::xml_node d : h.children("degree")) {
            const int value = d.child("degree-value").text().as_int(0);
            const int alter = d.child("degree-alter").text().as_int(0);
            const std::string how = text(d.child("degree-type"));
            degrees += std::string(degrees.empty() ? "(" : ",") + (how == "subtract" ? "no" : "") +
                       (alter < 0 ? "b" : alter > 0 ? "#" : "") + std::to_string(value);
            if (type == "7" && value == 9 && alter != 0) type = alter < 0 ? "7b9" : "7#9";
            else if (type == "7" && value == 5 && alter > 0) type = "aug7";
            else if (type == "sus4" && value == 7) type = "7sus4";
            else if (type.empty() && value == 9 && how == "add") type = "add9";
            else if (type == "m7" && value == 5 && alter < 0) type = "m7-5";
            else if (type == "6" && value == 9 && how == "add") exact = false; // 6/9 as 6
            else exact = false;
        }
        const std::string name = root + type;
        if (!degrees.empty()) degrees += ")";
        if (!exact) note("'" + root + (kindText.empty() ? kind : kindText) + degrees + "' played as " + name, at);
        chordIn c{name, 1, at, ""};
        if (pugi::xml_node bass = h.child("bass")) c.bass = noteName(bass.child("bass-step"), bass.child("bass-alter"));
        return c;
    }

    // Keeps one warning per wording, with the place of its first use.
    void note(const std::string& what, place at) {
        if (std::none_of(inexact_.begin(), inexact_.end(), [&](const auto& w) { return w.first == what; }))
            inexact_.push_back({what, at});
    }

    const pugi::xml_document& doc_;
    const sourceLines&        lines_;
    // Until the score gives its own values, a quarter is one division and the metre 4/4; a tempo
    // of 0 means none found yet.
    int                       divisions_ = 1, num_ = 4, den_ = 4, tempo_ = 0;
    bool                      keySet_ = false;
    std::vector<std::pair<std::string, place>> inexact_;
};

} // namespace

importResult readMusicXml(std::string_view source) {
    importResult result;
    pugi::xml_document doc;
    // No entities from outside, no DTD fetched: the parser reads the bytes alone.
    const pugi::xml_parse_result parsed = doc.load_buffer(source.data(), source.size(), pugi::parse_default);
    // Built from the same bytes the parser was given, since the parser's offsets are looked up in
    // it.
    const sourceLines lines(source);
    if (!parsed) {
        result.error = std::string("not well-formed XML: ") + parsed.description();
        result.errorAt = lines.at(static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
        return result;
    }
    scoreReader(doc, lines).read(result);
    // A caller gets either tunes or an error, not both.
    if (!result.error.empty()) result.tunes.clear();
    return result;
}

importResult readCompressedMusicXml(std::string_view bytes) {
    importResult result;
    // Failures of the archive itself have no line to point at, so they are placed at its start;
    // the inner reader's result replaces this later.
    result.errorAt = {1, 1};
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes owned by the caller; they must stay alive until the archive is
    // closed.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        result.error = std::string("not a zip archive: ") + zip_error_strerror(&error);
        // Opening takes over the source only on success, so after a failure it is freed here. The
        // message is built first, while the error still holds its text.
        if (src) zip_source_free(src);
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);
    // Reads a whole entry into out, or returns false. The size must be known and at most 64 MiB
    // before memory is set aside, and a short read counts as a failure.
    auto entry = [archive](const char* name, std::string& out) {
        zip_stat_t st;
        if (zip_stat(archive, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (zip_uint64_t(64) << 20))
            return false;
        zip_file_t* f = zip_fopen(archive, name, 0);
        if (!f) return false;
        out.resize(st.size);
        const zip_int64_t n = zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return n >= 0 && static_cast<zip_uint64_t>(n) == st.size;
    };
    // The container names the score; without one, the first .musicxml or .xml outside META-INF.
    std::string score, container;
    if (entry("META-INF/container.xml", container)) {
        pugi::xml_document doc;
        if (doc.load_buffer(container.data(), container.size()))
            score = doc.child("container").child("rootfiles").child("rootfile").attribute("full-path").as_string();
    }
    // Also reached when the container is unreadable or names no file.
    if (score.empty()) {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count && score.empty(); ++i) {
            const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0) ? zip_get_name(archive, static_cast<zip_uint64_t>(i), 0) : "";
            const std::string low = lowerCase(name);
            if (low.rfind("meta-inf/", 0) != 0 &&
                (low.size() > 9 && (low.compare(low.size() - 9, 9, ".musicxml") == 0 ||
                                    low.compare(low.size() - 4, 4, ".xml") == 0)))
                score = name;
        }
    }
    std::string xml;
    const bool found = !score.empty() && entry(score.c_str(), xml);
    // The archive can go now, as xml and score hold their own copies.
    zip_close(archive);
    if (!found) {
        result.error = score.empty() ? "the archive holds no MusicXML score" : "cannot read '" + score + "' in the archive";
        return result;
    }
    // Replaces the whole result, including the place set at the top.
    result = readMusicXml(xml);
    // Places are in the score inside the archive.
    if (!result.error.empty()) result.error = score + ": " + result.error;
    for (tune& t : result.tunes)
        for (warning& w : t.warnings) w.text = score + ": " + w.text;
    return result;
}

} // namespace trvimport
