// chart_checks.cpp -- the chord names and marks the scanner reads, checked
// for what the conversion drops or guesses at.

#include "conversion/chart_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "conversion/chord_text.h"
#include "conversion/shown_text.h"
#include "conversion/trv_conv.h"
#include "fretboard/instrument_part.h"
#include "smf/track_writer.h"

namespace {

// Any name beginning with a capital R counts, whatever follows it. judge() makes the same test on
// its own, so the two must change together.
bool isRest(const std::string& name) { return !name.empty() && name[0] == 'R'; }

constexpr size_t kNameChars = 7;

} // namespace

namespace {

// Orders by line, then column, then the order of finding. The last step makes the order total, so
// two warnings at one place come out the same way each time, which the heap alone would not
// ensure.
bool placedBefore(const chartPlace& a, size_t aOrder, const chartPlace& b, size_t bOrder) {
    if (a.line != b.line) return a.line < b.line;
    return a.column != b.column ? a.column < b.column : aOrder < bOrder;
}

} // namespace

void chartChecks::keep(heldWarning w) {
    w.order = found++;
    const auto before = [](const heldWarning& a, const heldWarning& b) {
        return placedBefore(a.at, a.order, b.at, b.order);
    };
    if (told.size() < wanted) {
        told.push_back(std::move(w));
        std::push_heap(told.begin(), told.end(), before);
    } else if (!told.empty() && before(w, told.front())) {
        // pop_heap moves the latest warning to the back, where it is overwritten; push_heap then
        // restores the heap.
        std::pop_heap(told.begin(), told.end(), before);
        told.back() = std::move(w);
        std::push_heap(told.begin(), told.end(), before);
    }
}

// Goes straight to keep(), past the line's held warnings, so endLine() cannot replace it. On a
// repeated line it is neither stored nor counted.
void chartChecks::warn(int column, std::string text) {
    if (telling) keep({{line, column}, std::move(text)});
}

// Collects even when the line is not being told, since endLine() decides that. Setting holding
// sends the next startPiece() down the slower path, which ends this line.
void chartChecks::hold(int column, std::string text) {
    lineWarnings.push_back({{line, column}, std::move(text)});
    holding = true;
}

// Words what will sound, for the warnings. For "Bbm7", root.type points two characters into name,
// so the root is "Bb" and the rest is looked up as a type. Without a root it falls back on
// lastRoot, so it must be called before a later mark changes that.
std::string chartChecks::played(const std::string& name) const {
    const nameRoot root = readRoot(name.c_str());
    // The root as the chart spells it: Bb stays Bb.
    const std::string rootName =
        root.pitch >= 0 ? name.substr(0, static_cast<size_t>(root.type - name.c_str())) : rootNoteName[lastRoot];
    const int type = readChordType(root.type);
    if (type == 0 || type == kUnknownChordType) return rootName + " major";
    return rootName + chordRow(type)->typeName;
}

// Fills the slot and returns it. A rest gets root -1, so that a mark closing it leaves lastRoot as
// it was.
const chartChecks::knownName& chartChecks::judge(knownName& slot, uint64_t key, const char* name) {
    const nameRoot root = readRoot(name);
    slot.key = key;
    slot.root = static_cast<int8_t>(name[0] == 'R' ? -1 : root.pitch);
    slot.known = name[0] == 'R' || (root.pitch >= 0 && readChordType(root.type) != kUnknownChordType);
    return slot;
}

// The path for a piece that goes on a cut line, or that follows a line with something left to
// report.
void chartChecks::startAnyPiece(int lineNumber, int pieceColumn, const char* piece, bool firstReading, bool cut) {
    barLinesOnPiece = false;
    cutParts = 0;
    if (cut && lineNumber == line) {
        // The reader cut the line here: what the piece before left open is
        // lost, and the rest of the line is read as a chord line of its own.
        continuation = true;
        cutColumn = pieceColumn + 1;
        // Later pieces count their characters from zero, so this offset turns them back into
        // columns of the whole line.
        column = pieceColumn;
        const std::string lead = "the line is longer than " + std::to_string(kLineChars) +
                                 " characters and the reader cuts it here";
        if (!chordLine) {
            hold(cutColumn, lead + ": the rest of it is read as chords");
            // Marked so that endLine() keeps it when it replaces the other warnings of an unmarked
            // line.
            lineWarnings.back().aboutCut = true;
            chordLine = true;
        } else if (pending[0] != 0) {
            hold(cutColumn, lead + ": the chord " + quotedText(pending) +
                                " before the cut is never played, and its bar is lost");
            lineWarnings.back().aboutCut = true;
            cutReported = true;
        }
        pending[0] = 0;
        return;
    }
    // Has to run before line and telling are overwritten: the old line's last warnings take their
    // place and their telling from them.
    if (line > 0) endLine();
    line = lineNumber;
    telling = firstReading;
    column = pieceColumn;
    continuation = false;
    cutReported = false;
    chordLine = piece[0] != '$';
    if (piece[0] == '|' && firstBarLine == 0) firstBarLine = line;
    if (readerSettingsLine(piece)) checkSettingsLine(piece, *this, line);
}

// Ends the last line, which no further piece would end. It must come before finish(), which tells
// only what endLine() has passed on. Setting line to 0 makes a second call harmless.
void chartChecks::endOfText() {
    if (line > 0) endLine();
    line = 0;
}

// Sorting must use the order the heap was built with. The text pointer given to the listener lasts
// only until told is cleared below.
void chartChecks::finish() {
    std::sort_heap(told.begin(), told.end(), [](const heldWarning& a, const heldWarning& b) {
        return placedBefore(a.at, a.order, b.at, b.order);
    });
    for (const heldWarning& w : told) listener.warning({w.at, w.text.c_str()});
    if (found > told.size()) listener.moreWarnings(found - told.size());
    told.clear();
    found = 0;
}

void chartChecks::endLine() {
    if (pending[0] == 0 && lineWarnings.empty() && marksOnLine) {
        marksOnLine = false;
        holding = false; // a mark leaves no names
        return;
    }
    // On a line without marks this warning is dropped again a few lines down, in favour of the one
    // about the whole line.
    if (pending[0] != 0)
        hold(pendingColumn, "the chord " + quotedText(pending) +
                                " after the last bar line of the line is never played; close its bar with '|'");
    if (!namesOnLine.empty() && !marksOnLine) {
        // The example is built from the line's own chords: "G C D" suggests "|G |C |", and a
        // single G suggests "|G |".
        const std::string example = quotedText(namesOnLine.size() > 1
                                                   ? "|" + namesOnLine[0] + " |" + namesOnLine[1] + " |"
                                                   : "|" + namesOnLine[0] + " |");
        std::erase_if(lineWarnings, [](const heldWarning& w) { return !w.aboutCut; });
        hold(firstNameColumn, "a chord line with no bar line: none of its chords (" + quotedList(namesOnLine) +
                                  ") is played; mark the bars, as in " + example);
    }
    // A repeated line drops its warnings here, uncounted, though its chords have already set
    // lastRoot.
    if (telling)
        for (heldWarning& w : lineWarnings) keep(std::move(w));
    lineWarnings.clear();
    namesOnLine.clear();
    holding = false;
    marksOnLine = false;
    pending[0] = 0;
    pendingCut = false;
}

void chartChecks::anyNameRead(const char* piece, int at, int end, int wordEnd, const char* handed,
                              const knownName& known) {
    const int handedRoot = known.root;
    const std::string name(piece + at, piece + end);
    const int nameColumn = column + at + 1;
    // Kept only while the line has no mark: then they are its report.
    if (!marksOnLine) {
        if (namesOnLine.empty()) firstNameColumn = nameColumn;
        namesOnLine.push_back(name);
        holding = true;
    }
    // Copies all sixteen bytes of pending, so handed must point to at least that many readable
    // bytes.
    auto becomePending = [&](bool cut) {
        memcpy(pending, handed, sizeof pending);
        pendingRoot = handedRoot;
        pendingColumn = nameColumn;
        pendingCut = cut;
    };
    if (cutParts > 0) {
        // A further part of a name cut at seven, reported with its first.
        --cutParts;
        becomePending(true);
        return;
    }
    if (pending[0] != 0 && !pendingCut)
        hold(pendingColumn, "the chord " + quotedText(pending) + " is replaced by " + quotedText(name) +
                                " before any mark, so it is never played; for two chords in a bar write " +
                                quotedText("|" + std::string(pending) + " / " + name + " |"));
    // The character after the dot is read only once the dot is found, so the test stops at the end
    // of the piece. It comes before the root check, which would otherwise report N as a chord
    // without a root.
    if ((name == "N" && piece[end] == '.' && piece[end + 1] == 'C') || name == "NC") {
        hold(nameColumn, "'N.C.' is read as chord names, not as no chord; a name beginning with R is a rest: "
                         "write 'R'");
        becomePending(false);
        return;
    }
    if (wordEnd > end) {
        const std::string word(piece + at, piece + wordEnd);
        std::string parts;
        size_t last = 0;
        // Splits the word as the reader does. Fifteen characters give parts of 7, 7 and 1, so
        // cutParts becomes 2 and the next two names are taken without a warning of their own.
        for (size_t i = 0; i < word.size(); i += kNameChars) {
            if (!parts.empty()) parts += ", ";
            parts += quotedText(word.substr(i, kNameChars));
            last = i;
            if (i > 0) ++cutParts;
        }
        const std::string lastPart = word.substr(last);
        hold(nameColumn, "the chord name " + quotedText(word) + " is longer than seven characters: it is read as " +
                             parts + ", and only the last, " + quotedText(lastPart) + ", is played, as " +
                             played(lastPart));
        becomePending(false);
        return;
    }
    becomePending(false);
    if (isRest(name)) return;
    const nameRoot root = readRoot(name.c_str());
    if (root.pitch < 0)
        hold(nameColumn, "the chord " + quotedText(name) +
                             " has no root (a capital A to G, then # or b); played as " + played(name) +
                             ", on the root of the chord before");
    else if (readChordType(root.type) == kUnknownChordType)
        hold(nameColumn, "unknown chord type " + quotedText(root.type) + " in " + quotedText(name) + "; played as " +
                             played(name));
}

// Handles marks that may need a warning, and the first ones after names were held.
void chartChecks::anyMarkRead(char c, int at, int ticks, int rest, const char* name) {
    marksOnLine = true;
    namesOnLine.clear();
    holding = !lineWarnings.empty();
    const bool barLine = c == '|' || c == '!';
    const int markColumn = column + at + 1;
    // An empty bar has three cases: the first bar line after a cut closes a lost bar, a later one
    // on the piece closes a dropped bar, and one that merely opens a line is fine. barLinesOnPiece
    // is therefore set only after this test.
    if (barLine && name[0] == 0) {
        if (continuation && !barLinesOnPiece && !cutReported)
            hold(cutColumn, "the line is longer than " + std::to_string(kLineChars) +
                                " characters and the reader cuts it here: the bar the cut falls in is lost");
        else if (barLinesOnPiece)
            hold(markColumn, "a bar with no chord at the start of a line is dropped (a bar repeats the chord "
                             "before it only on its own line); write the chord's name in it");
    }
    if (barLine) barLinesOnPiece = true;
    const bool handed = !barLine || name[0] != 0;
    // Zero ticks count as a fault only while a chord is pending; a chord handed over a second time
    // may get nothing more.
    const bool noLength = ticks < 0 || (ticks == 0 && pending[0] != 0);
    if (handed && !barOverfilled && (noLength || rest < 0)) {
        barOverfilled = true;
        const metre m = metreNow();
        const std::string lead = "the bar is over-filled: its marks ask for more than the " +
                                 std::to_string(m.beats()) + (m.compound() ? " dotted-quarter" : m.unit == 2 ? " half-note" : "") +
                                 " beats it holds";
        hold(markColumn, lead + (noLength ? ", so " + quotedText(name) + " here is played with no length"
                                          : ", so it lasts longer than its metre"));
    }
    // Cleared after the check, so the closing bar line can still report its own bar, and the next
    // bar starts afresh.
    if (barLine) barOverfilled = false;
    // A name handed over again keeps the root it set the first time.
    if (handed && pending[0] != 0 && pendingRoot >= 0) lastRoot = pendingRoot;
    pending[0] = 0;
    pendingCut = false;
}
