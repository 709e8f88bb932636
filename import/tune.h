// tune.h -- a tune read from another format, as it is written: bars of
// chords with their lengths, the bar lines' repeat and jump marks, the
// metre, key, tempo and style; and the warnings of its reading, placed in
// the source file.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace trvimport {

// Line and column from 1 in the source file; 0 when unknown.
struct place {
    int line = 0;
    int column = 0;
};

struct warning {
    place       at;
    std::string text;
};

// One chord of a bar: its name as the chart spells it ("G7", "F#m7", "R" for
// a rest, empty for the chord played before going on), its length in the bar's own beat units (a quarter in 4/4, an
// eighth in 6/8).
struct chordIn {
    std::string name;
    int         units = 1;
    place       at;
    std::string bass; // the bass note a slash chord asks for
};

// What a jump mark at a bar's end asks for, on the first time past it.
enum class jumpKind { none, daCapo, dalSegno };

struct writtenBar {
    std::vector<chordIn> chords; // empty: the chord before goes on
    int   num = 4, den = 4;      // the metre the bar is in
    int   fullUnits = 0;         // the units of a whole bar, when the chords may fill less; 0: they fill it
    place at;
    bool     repeatStart = false;  // |: before the bar
    bool     repeatEnd = false;    // :| after it
    int      times = 2;            // how often the section ending here is played in all
    unsigned endings = 0;          // bit n: an ending played the nth time (bit 1 the first)
    bool     endingStop = false;   // the ending started at or before this bar ends after it
    bool     doubleBefore = false; // a double bar, a section mark or the tune's start before it
    bool     doubleAfter = false;  // a double or final bar after it
    bool     segno = false;        // the sign D.S. goes back to
    bool     coda = false;         // the coda starts here
    bool     toCodaBefore = false; // after a jump, go to the coda instead of playing this bar
    bool     toCodaAfter = false;  // after a jump, go to the coda once this bar is played
    bool     fine = false;         // after a jump, the tune ends with this bar
    jumpKind jump = jumpKind::none;
    std::string section;           // the name of the section starting here; empty: none
    bool     sectionEnds = false;  // with no section starting here: the one before ended, this bar is in none
};

struct tune {
    std::string title;
    place       at;             // where it starts in the source
    int         tempo = 0;      // quarter notes a minute; 0: not given
    bool        hasKey = false;
    int         sharps = 0;     // -7..7
    bool        minor = false;
    std::string style;          // the source's style name, when it has one
    std::vector<writtenBar> bars;
    std::vector<warning>    warnings;

    void warn(place at, std::string text) { warnings.push_back({at, std::move(text)}); }

    // The name of a section the source marks: its own the first time, with
    // a number after the first ("A", "A 2", "A 3"), so that each written
    // section can be asked for. A section played again (a recalled chorus, a
    // part in an order of parts) takes the name it was given.
    std::string sectionNamed(const std::string& name) {
        int uses = 1;
        for (const std::string& n : sectionNames) uses += n == name;
        sectionNames.push_back(name);
        return uses == 1 ? name : name + " " + std::to_string(uses);
    }
    std::vector<std::string> sectionNames; // each mark's name as written, in the source's order
};

// A file's tunes, or why it could not be read.
struct importResult {
    std::vector<tune> tunes;
    std::string       error; // empty when read
    place             errorAt;
};

} // namespace trvimport
