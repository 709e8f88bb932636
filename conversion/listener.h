// listener.h -- what the walk tells those who watch a conversion: every chord a
// part plays, every event written, and every place in the chart it had to
// guess at. The file writer is the walk's own way out; the fingerings, the
// picture, the warnings and playback are listeners of the same walk, so none of
// them reads the chart or the file a second time.
#pragma once

#include <cstddef>
#include <cstdint>

// Where something stands in the chart: line and column from 1, as editors count.
struct chartPlace {
    int line = 0;
    int column = 0;
};

// What a chord is to the scanner: the codes parsChord hands over.
enum chordKind : int {
    kindChord = 1, // a chord played in the part's style
    kindBrush = 2, // a chord before '!': one strum
    kindRest = 3,  // a name starting with 'R'
};

// One chord as one part plays it.
struct chordPlayed {
    int         part = 0;      // index of the part: 0 banjo, 1 guitar, 2 mandolin, 3 fiddle, 4 the upright bass
    int         inst = 0;      // the driver's instrument number
    uint32_t    start = 0;     // tick in the file, the lead-in measure included
    int         ticks = 0;     // length
    const char* name = "";     // the name as read (at most seven characters)
    int         kind = kindChord;
    int         style = 0;     // the part's style number when it played
    bool        sounds = false;// false: the part rests for it (style, rest, brush rule)
    int         root = -1;     // pitch class 0 = C .. 11 = B; -1 when it does not sound
    int         type = -1;     // chord type row; -1 when it does not sound
    int         strings = 0;   // strings in use, from the first (highest course)
    int8_t      fret[12] = {}; // per string: fret from the nut, -1 for a string not fretted
    int         capo = 0;      // the fret the part's capo is at; 0: none
    uint16_t    silent = 0;    // bit s: string s is left out of the strums (a shape's muted string)
    int8_t      note[12] = {}; // per string: sounding MIDI note, -1 for none
    chartPlace  at;            // where the chord's name stands in the chart
};

// One event as it goes to the file: the status byte and its data, or a meta
// event (0xFF, type, length, data) as written.
struct eventWritten {
    int            track = 0; // 0 the conductor track, 1 banjo .. 4 fiddle
    uint32_t       tick = 0;  // absolute, the lead-in measure included
    const uint8_t* bytes = nullptr;
    size_t         size = 0;
};

// Where the conductor's pass stands in the chart's repeated sections, told
// where it changes: from the start of a line on, until told again.
struct sectionPlayed {
    uint32_t start = 0;  // tick in the file, as chordPlayed's
    int      time = 0;   // the time through the section, from 1; 0: outside every section
    int      times = 0;  // how often the section plays, told from its second time on; 0 before
    int      ending = 0; // the ending the lines belong to; 0 the section's body
    bool     firstHeard = true; // the lines play for the first time (a later ending's on a later time through)
    bool operator==(const sectionPlayed& o) const {
        return time == o.time && times == o.times && ending == o.ending && firstHeard == o.firstHeard;
    }
};

// Something in the chart the reader dropped or guessed at.
struct chartWarning {
    chartPlace  at;
    const char* text = ""; // one sentence, without the place: "unknown chord type 'xq' in 'Cxq'; played as C major"
};

// A conversion tells the warnings a listener wants, the first in the chart's
// order (unless it asks for more, this many), and then how many more there
// were: memory stays flat however many a chart has.
constexpr size_t kWarningsTold = 50;

// Watches one conversion. Every callback has an empty default, so a listener
// overrides only what it needs. A listener that wants events takes the writer
// off its fast path; one that does not costs the walk nothing per event.
class conversionListener {
public:
    virtual ~conversionListener() = default;
    virtual bool wantsEvents() const { return false; }
    // A listener of warnings alone spares the parts' passes telling chords.
    virtual bool wantsChords() const { return true; }
    virtual void chord(const chordPlayed&) {}
    virtual void event(const eventWritten&) {}
    // The conductor's pass enters or leaves a repeated section, an ending or
    // a time through, before the events of the line where it does.
    virtual void section(const sectionPlayed&) {}
    virtual void warning(const chartWarning&) {}
    // How many warnings to tell at most; the rest are only counted.
    virtual size_t warningsWanted() const { return kWarningsTold; }
    // After the warnings told: count more, past warningsWanted(), not told.
    virtual void moreWarnings(size_t /*count*/) {}
    // Asked once the whole file is written, before it is put in place: false
    // discards it (the command line's --strict, after warnings).
    virtual bool keepOutput() { return true; }
};
