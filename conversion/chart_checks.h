// chart_checks.h -- what the reader drops or guesses at, told to the
// conversion's listener as warnings with their places. The walk hands the
// checks every line piece of one pass and the scanner every name and mark it
// reads there, so a chart is checked in the walk that converts it, once.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/listener.h"
#include "conversion/settings_line.h"
#include "smf/metre.h"

class chartChecks;

// Checks one settings or comment line (a line starting with '$'), line from 1:
// a metre line, a "$*" line that matches no key, a value out of range.
void checkSettingsLine(const char* str, chartChecks& checks, int line);

class chartChecks {
public:
    // measure: the bar's length where the walk stands, and beats its metre,
    // which the warnings quote (4/4 without).
    chartChecks(conversionListener& l, const int16_t& measure, const metre* beats = nullptr)
        : listener(l), measure(&measure), beats(beats), wanted(l.warningsWanted()) {}
    int measureTicks() const { return *measure; }
    metre metreNow() const { return beats ? *beats : metre{static_cast<uint8_t>(*measure / kTicksPerQuarter), 4}; }
    // "6/8" for the metre in force.
    std::string metreName() const {
        return std::to_string(metreNow().count) + "/" + std::to_string(metreNow().unit);
    }

    // Before the scanner reads a line piece: line from 1, column of its first
    // character from 0. Ends the piece before and checks a settings line.
    // A line played again from a repeat is checked too, since the lines after
    // it take from it (the root of the chord before), but its warnings were
    // told when it was first read: firstReading false keeps them untold.
    // cut: the piece goes on a line the reader cut.
    void startPiece(int lineNumber, int pieceColumn, const char* piece, bool firstReading, bool cut) {
        // The usual line, whole, after one that left nothing to report.
        if (pieceColumn == 0 && pending[0] == 0 && !holding) {
            line = lineNumber;
            column = 0;
            telling = firstReading;
            continuation = cutReported = pendingCut = marksOnLine = barLinesOnPiece = false;
            cutParts = 0;
            chordLine = piece[0] != '$';
            if (!chordLine) {
                if (readerSettingsLine(piece)) checkSettingsLine(piece, *this, line);
            } else if (piece[0] == '|' && firstBarLine == 0) {
                firstBarLine = line;
            }
            return;
        }
        startAnyPiece(lineNumber, pieceColumn, piece, firstReading, cut);
    }
    // After the last piece of the text.
    void endOfText();
    // A "$*" line of a part's settings (a style line, a channel line) that
    // the part's reader found none of its lines: those are checked where
    // they are read, by the first part's pass, in which every style line is
    // looked up anyway.
    void partSettingsLine(int lineNumber, const char* str) {
        line = lineNumber;
        telling = true;
        checkSettingsLine(str, *this, line);
    }
    // Tells the listener the first warnings in the order of their places,
    // then the count of the others.
    void finish();
    // Lines the conductor pass checks itself: metre lines and "$*TRV:" lines.
    static bool readerSettingsLine(const char* piece) {
        const lineFamily f = familyOf(piece);
        return f == lineFamily::trv || f == lineFamily::metre;
    }

    // The scanner read a name from piece[at] up to piece[end] (end - at is at
    // most seven, or fifteen for a lead sheet).
    // wordEnd is where the run of name characters ends: past end when the
    // name was cut at seven.
    // name is the name as handed over: zero-terminated, in sixteen bytes.
    void nameRead(const char* piece, int at, int end, int wordEnd, const char* name) {
        const knownName& known = knownChord(name, size_t(end - at));
        // The usual name: a known chord (no "N.C.": N is no root) or a rest,
        // closed by a mark before the next.
        if (pending[0] == 0 && cutParts == 0 && marksOnLine && wordEnd == end && known.known) {
            memcpy(pending, name, sizeof pending);
            pendingRoot = known.root;
            pendingColumn = column + at + 1;
            pendingCut = false;
            return;
        }
        anyNameRead(piece, at, end, wordEnd, name, known);
    }
    // The scanner met mark c at piece[at], a bar line ('|', '!') when
    // BarLine; ticks is what it hands over for the chord before it (for a
    // bar line, all the bar had left), rest what the bar has left after it,
    // named whether a name was there to hand over.
    template <bool BarLine>
    void markRead(char c, int at, int ticks, int rest, const char* name) {
        // The usual mark: it hands over a named chord, with time (or, again,
        // one handed over already), in a bar that holds it; or it is the bar
        // line that opens a line.
        constexpr bool barLine = BarLine;
        if (name[0] != 0 ? rest >= 0 && (ticks > 0 || (ticks == 0 && pending[0] == 0))
                         : barLine && !barLinesOnPiece && !continuation) {
            marksOnLine = true;
            // A cut name's parts come with the warning that reports it held.
            if (holding) {
                namesOnLine.clear();
                holding = !lineWarnings.empty();
                pendingCut = false;
            }
            if (barLine) {
                barLinesOnPiece = true;
                barOverfilled = false;
            }
            if (pending[0] != 0 && pendingRoot >= 0) lastRoot = pendingRoot;
            pending[0] = 0;
            return;
        }
        anyMarkRead(c, at, ticks, rest, name);
    }

    // A warning at column (from 1) of the current line.
    void warn(int column, std::string text);
    // A warning at a place of its own, whatever line the scanner is in: a
    // repeat mark's, which the pass's lines read and never hand over.
    void warnAt(chartPlace at, std::string text) { keep({at, std::move(text)}); }
    // Before the first line that starts with a bar line.
    bool inHead() const { return firstBarLine == 0 || line < firstBarLine; }

private:
    void startAnyPiece(int lineNumber, int pieceColumn, const char* piece, bool firstReading, bool cut);
    void anyMarkRead(char c, int at, int ticks, int rest, const char* name);
    void endLine();
    void hold(int column, std::string text);
    std::string played(const std::string& name) const;

    // Whether a name is a root and a known type, or a rest, and so needs no
    // warning of its own; remembered by its bytes: a tune names a few chords
    // thousands of times.
    struct knownName {
        uint64_t key = 0;
        bool     known = false;
        int8_t   root = -1;
    };
    const knownName& knownChord(const char* name, size_t length) {
        // A name is one to seven characters, none of them zero: its key is
        // never 0, the key of an empty slot.
        // A lead sheet's longer names are judged each time.
        if (length >= sizeof(uint64_t)) return judge(longName, 0, name);
        uint64_t key = 0;
        memcpy(&key, name, sizeof key);
        key &= (uint64_t(1) << (8 * length)) - 1;
        knownName& slot = knownNames[(key * 0x9E3779B97F4A7C15ULL) >> 56];
        if (slot.key == key) return slot;
        return judge(slot, key, name);
    }
    const knownName& judge(knownName& slot, uint64_t key, const char* name);
    void anyNameRead(const char* piece, int at, int end, int wordEnd, const char* name, const knownName& known);
    std::array<knownName, 256> knownNames{};
    knownName longName;

    conversionListener& listener;
    const int16_t* measure;
    const metre* beats;
    int  firstBarLine = 0;         // the line the head ends at; 0: not yet read
    int  line = 0;
    int  column = 0;               // of the current piece
    bool telling = true;           // the current line's warnings are told: it is read the first time
    // The name read and not yet handed over by a mark, and where it began.
    char pending[16] = {};         // empty: none
    int  pendingRoot = -1;         // its root, -1 for none
    int  pendingColumn = 0;
    int  cutParts = 0;             // further parts of a cut name still to come
    int  lastRoot = 0;             // the root the chords before set; C at the start
    bool barOverfilled = false;    // the bar in progress was reported over-filled
    // The current line, which is reported when it ends: a line with chords
    // and no mark at all is reported once as a whole.
    struct heldWarning {
        chartPlace  at;
        std::string text;
        bool        aboutCut = false; // told even when the line's chords are reported as a whole
        size_t      order = 0;        // of warnings at one place, the one found first is told first
    };
    std::vector<heldWarning> lineWarnings;
    // The warnings to tell at the end: the first the listener wants in the
    // chart's order, as a heap whose front is the last of them; the rest are
    // counted.
    void keep(heldWarning w);
    std::vector<heldWarning> told;
    size_t found = 0;
    const size_t wanted; // the most warnings told
    std::vector<std::string> namesOnLine;
    // lineWarnings or namesOnLine may hold something; when not, the usual
    // piece and mark need not look at them.
    bool holding = false;
    int  firstNameColumn = 0;
    int  cutColumn = 0;            // where the reader cut the current line
    // Of the current piece, side by side so that a new line clears them at once.
    bool continuation = false;     // it goes on a line cut by the reader
    bool cutReported = false;
    bool pendingCut = false;       // the pending name is a cut-off part of a longer name
    bool marksOnLine = false;
    bool barLinesOnPiece = false;
    bool chordLine = false;        // the current line is no settings line
};
