// practice.h -- what a player practising against the band asks of one
// conversion beyond the record: which of the caller's settings win over the
// chart's head lines, another key, a capo, leaving parts out, repeats and the
// speed trainer. Every field is off by default, and a conversion with all of
// them off writes what the record alone describes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/chord_text.h"
#include "conversion/listener.h"
#include "conversion/settings_line.h"
#include "smf/track_writer.h"

// Which of the record's values win over the chart's head line for the same
// setting; a head line for any other setting applies as usual.
struct recordWins {
    bool module = false;
    bool tempo = false;
    std::array<bool, kStringBand> style{}; // by part of the string band
    std::array<uint8_t, 16> channel{};  // by MIDI channel minus one: channelValue bits

    // Every value of the record wins: the window's choice, whose record holds
    // all of them.
    static recordWins all();
    bool any() const;
};

// The practice settings' bounds, by the names the front ends use.
constexpr int kMaxTranspose = kTransposeRange.most; // semitones either way
constexpr int kMaxCapo = kCapoRange.most;
constexpr int kMaxTimes = kTimesRange.most;
constexpr int kMaxCountIn = kCountInRange.most;
constexpr int kCountInChannel = 10; // General MIDI's percussion
constexpr int kMostClickBeats = 4;   // a bar has 2 to 4 beats
constexpr uint32_t kEveryBeat = (1u << kMostClickBeats) - 1;
constexpr int kMinSwing = kSwingRange.least, kMaxSwing = kSwingRange.most;
constexpr int kMinTempoPercent = kTempoPercentRange.least, kMaxTempoPercent = kTempoPercentRange.most;

// Bars of the tune as one pass plays it, its repeats played out, counted
// from 1; 0 from the first, to the last.
struct barWindow {
    int64_t from = 0, to = 0;
    bool any() const { return from > 0 || to > 0; }
};

struct practiceSettings {
    recordWins wins;
    int transpose = 0;                  // semitones, -11..11
    std::array<int, kParts> capo{};     // fret per part, 0..7 (the bass has none)
    std::array<bool, kParts> mute{};
    std::array<bool, kParts> solo{};    // any solo mutes every part not soloed
    int times = 1;                      // the whole chart, 1..99 times
    int tempoStep = 0;                  // quarter notes a minute added each time through
    int tempoStepEvery = 1;             // ... once every so many times, 1..99
    int tempoLimit = 0;                 // the speed trainer goes no further (within kTempoRange); 0: to its ends
    int tempoPercent = 0;               // every tempo of the chart, head and later lines, at this percent (within kTempoPercentRange); 0: as written
    int countIn = 0;                    // bars of clicks before the band, 0..4
    int countInVolume = 100;            // the clicks' channel volume
    uint32_t clickBeats = 0;            // the beats of every bar of the tune a click sounds on, bit 0 the first; 0: none
    int clickVolume = 100;              // the tune's clicks' channel volume
    int swing = 50;                     // where the off-beat eighth falls, in percent of the quarter: 50..75
    bool humanize = false;              // small random changes of note times and velocities
    int voicing = -1;                   // the shapes: kVoicingClassic, kVoicingPlayer, or -1 as the chart's head says
    int voicingDefault = kVoicingClassic; // the shapes of a chart whose head names none (the user's settings file)
    // How the chart is read: kNotationLeadSheet, kNotationClassic
    // (conversion/lead_sheet.h), or -1 as the chart's head says, and else
    // notationDefault (the user's settings file's).
    int notation = -1;
    int notationDefault = 0;
    uint32_t seed = 0;                  // of the humanising: the same seed, the same file
    // Only some bars of the tune, after the lead-in, every track starting
    // with the settings in force there: from and to as one pass plays the
    // bars, repeats played out, from 1 (0: from the first, to the last); or
    // the bars of the section a "$*TRV:Section=" line names.
    barWindow bars;
    std::string section;

    // The band's times or velocities change from what the patterns play.
    bool changesFeel() const { return swing != 50 || humanize; }

    // Measures before the band starts: the lead-in, or the count-in's bars.
    int leadInBars() const { return countIn > 1 ? countIn : 1; }
    int bass = -1;                      // the upright bass's style number; -1: no bass
    int bassProgram = 32;               // its tone (General MIDI's acoustic bass)

    // The count-in's or the click's track is there.
    bool clicks() const { return countIn > 0 || clickBeats != 0; }
    // Tracks beyond the conductor's and the string band's.
    int extraTracks() const { return (bass >= 0 ? 1 : 0) + (clicks() ? 1 : 0); }

    // What the speed trainer adds to every tempo of time through time (from 0).
    int tempoShiftAt(int time) const { return time / (tempoStepEvery > 0 ? tempoStepEvery : 1) * tempoStep; }
    // tempo moved by shift, no further than the limit (a tempo already past
    // it stays), within kTempoRange.
    int trainedTempo(int tempo, int shift) const;

    // The part sounds at all.
    bool plays(int part) const;
    // Semitones a part's chord names move: the transposition less its capo.
    int shift(int part) const { return transpose - capo[static_cast<size_t>(part)]; }
};

// tempo times num / den, rounded to the nearest, within 20 to 240.
int scaledTempo(int tempo, int num, int den);

// The index of the part the driver numbers inst (0 banjo .. 3 fiddle), or -1.
int partIndex(int inst);

// name with its root moved semitones, into out of outSize bytes; a name
// without a root comes back as it is. Returns out. The root is spelt with
// flats in a flat key (keySharps below 0) and sharps in a sharp one; in C or
// without a key line as the name spells its own root (a flat stays a flat, a
// sharp a sharp), a natural root moving onto Bb, Eb, Ab or Db taking the
// flat and onto F# the sharp.
char* transposedName(const char* name, int semitones, char* out, size_t outSize, int keySharps = 0);

// A key signature (sharps, flats below 0) moved semitones, spelt with at most
// six sharps or flats.
int transposedKey(int sharps, int semitones);

// The tick t of a track played with swing percent: within every quarter
// note, piecewise linear, so that the off-beat eighth (tick 60) moves to
// 120 * percent / 100, each rounded to the nearest tick.
uint64_t swungTick(uint64_t t, int percent);

// Where a track is in compound time (6/8, 9/8, 12/8), in the patterns'
// ticks: swing leaves those eighths, already in threes, alone, and counts
// the quarters of simple time from where each stretch of it starts. Without
// compound time it is swungTick.
class swingSpans {
public:
    // From tick at on, the bars are in compound time or not; ticks come in
    // order.
    void metreAt(uint64_t at, bool compound);
    uint64_t swung(uint64_t t, int percent) const;

private:
    struct span {
        uint64_t from;
        bool compound;
    };
    std::vector<span> spans_; // from tick 0 in simple time until the first
};

// A track's feel: a filter in front of the writer, put there once the
// track's lead-in is written and taken away after its end, that hands every
// event on at its swung and humanised time. end is the latest tick it may
// write at (the conductor's end). Humanising moves each note-on early or
// late and its note-off with it, so the note keeps its length; a note
// starts no earlier than the note before it on its string, or of its key,
// ends (that one ending sooner if it can), and every note lasts a tick at
// least. Humanised notes wait a few ticks for those that may still come
// before them; everything else goes on at once.
class feelFilter final : public eventSink {
public:
    // spans: where the track is in compound time (nullptr: nowhere).
    feelFilter(eventSink& under, const practiceSettings& practice, int track, uint64_t leadIn, uint64_t end,
               const swingSpans* spans = nullptr);
    void event(const uint8_t* data) override;
    void tickUp(int16_t step) override;
    // The track's time as the patterns count it.
    uint64_t now() const { return now_; }
    // From now on the track plays figures already in triplets (or no longer):
    // swing leaves them in place, as it leaves compound time.
    void straight(bool inTriplets) { straight_ = inTriplets; }

private:
    // Where an event waits: its tick, then the order it came in.
    using slot = std::pair<uint64_t, uint64_t>;
    struct note {            // a key's or a string's last note
        uint64_t on = 0;     // its note-on's tick
        slot off{0, 0};      // its note-off's slot, while it waits
        bool waiting = false;
    };

    void moveUnderneath(int64_t ticks);
    uint64_t placed() const;
    void write(uint64_t at, const eventRecord& e);
    void release(uint64_t upTo);
    void held(eventRecord& e);
    uint64_t endSooner(note& before, uint64_t at);

    eventSink& under;
    int swing = 50;
    bool humanize = false;
    uint64_t random = 0;     // the humanising's generator
    uint64_t now_ = 0;       // the patterns' time
    uint64_t lastEvent = 0;  // ... of the last event
    uint64_t written = 0;    // the time underneath
    uint64_t lastWritten = 0;
    uint64_t end = UINT64_MAX; // no event is written later
    uint64_t order = 0;      // events come in
    std::map<slot, std::array<uint8_t, sizeof(eventRecord)>> waiting;
    std::array<int, 128> shift{}; // each sounding key's note moved by
    std::array<note, 128> keys{};
    std::array<note, kTagString + 1> strings{};
    // Notes of each key whose note-off has not come yet, and note-offs still
    // to come of notes ended when the next of their key was struck first.
    std::array<int, 128> open{}, ended{};
    const swingSpans* spans = nullptr;
    bool straight_ = false;
};

class chartChecks;

// The most bars a chart may play, its repeats and times through counted: a
// bar of 4/4 is 480 ticks, and a MIDI file's times count to 2^32 ticks.
constexpr uint64_t kMostPlayedBars = (uint64_t(1) << 32) / (4 * 120);

// The bars text plays, its repeats played out and the whole times times,
// counted from its bar lines without playing them (a line's bar lines less
// one, a later ending's once): at least what the walk plays, at once however
// long that is. Leaves text at its start.
uint64_t playedBars(chordLines& text, int times);

// Where the bars of a chord line end, as the scanner plays them: at every
// bar line after the line's first chord name. Each end's position in line;
// named, whether the bar after the end has a name of its own (else the
// scanner plays the name before again, or nothing); carried, that name
// before, at most seven characters as the scanner reads it.
struct barEnds {
    struct end {
        int at;
        bool named;
        char carried[8];
    };
    std::vector<end> ends;
    explicit barEnds(const char* line);
};

// The bars of the section "$*TRV:Section=<name>" lines name (the name in
// any case), the first time it is played: from the first bar after its line
// to the last before a section line of another name, or the tune's end. No
// bar (from 0) when no line names it. bars is set to the bars of one pass.
// Leaves text at its start.
barWindow sectionBars(chordLines& text, const std::string& name, int64_t& bars);

// The names of the sections whose lines name bars of text, as first written,
// in the order they are first played, each once (names differing in case
// alone are one section). Leaves text at its start.
std::vector<std::string> sectionNames(chordLines& text);

// The bars one pass of text plays, its repeats played out, as the scanner
// plays them. Leaves text at its start.
int64_t passBars(chordLines& text);

// The name a "$*TRV:Section=" line gives, its blanks and line end trimmed
// off, into name; false for a line of another key.
bool sectionLine(const char* line, std::string& name);

// The chord text as one pass of the walk plays it: the chart's lines for
// settings the record wins are left out (a tempo line only at the head), and
// repeated sections and their endings are played out. Warnings about the
// repeat marks go to warn, which one pass alone is given, so that each is
// told once.
class passLines {
public:
    // Only the bars of window, when it has any, each line cut to them; the
    // settings lines before them are given as the head's are, so the first
    // bar starts with the settings in force there.
    passLines(chordLines& text, const recordWins& wins, chartChecks* warn, barWindow window = {});
    // The next line to play, as chordLines::next; false at the end.
    // Inline for the usual line, past the head with no repeat open, which
    // plays as it stands unless it may be a repeat mark.
    bool next(char* cStr) {
        if (!asRead) return nextAny(cStr);
        if (!text.next(cStr)) return false;
        if (!mayBeMark(cStr)) return true;
        return taken(cStr) == take::play || nextAny(cStr);
    }
    // The line next gave last is a repeat's line played again, not read
    // from the text.
    bool replaying() const { return times > 0; }
    // The line next gave last is played for the first time: read from the
    // text, or a line of a later ending, which the first time through the
    // section passed over.
    bool firstReading() const { return !replaying() || firstReplay; }
    // The line next gave last in a repeated section: the time through it
    // (from 1; 0 outside a section), how often it plays (known from its
    // second time; 0 before), and the ending the line belongs to (0 the body).
    int sectionTime() const { return replaying() ? time : recording ? 1 : 0; }
    int sectionTimes() const { return times; }
    int sectionEnding() const { return ending; }
    // Where the line next gave last stands in the text, as chordLines tells
    // it; a replayed line where it was read.
    int lineNumber() const { return replaying() ? section[replayAt - 1].line : text.lineNumber(); }
    int pieceColumn() const { return (replaying() ? section[replayAt - 1].column : text.pieceColumn()) + cutColumn; }
    bool cutPiece() const { return replaying() ? section[replayAt - 1].cut : text.cutPiece(); }
    // No bar line of the chart is read yet: the line next gave last belongs
    // to the chart's head (a line before the window's bars need not).
    bool inChartHead() const { return inHead; }

private:
    enum class take { play, skip, sectionEnd };
    // Repeat marks start "$*T", as no chord or style line does.
    static bool mayBeMark(const char* cStr) { return cStr[0] == '$' && cStr[1] == '*' && cStr[2] == 'T'; }
    bool nextAny(char* cStr);
    bool nextPlayed(char* cStr);
    enum class windowed { keep, drop, end };
    // The line cut to the window's bars.
    windowed inWindow(char* cStr);
    // What becomes of a line just read; taken also settles asRead.
    take taken(char* cStr);
    take takenAs(char* cStr);
    void settle() { asRead = times == 0 && !inHead && !recording && !bodyWins && !window.any(); }
    bool fromText(char* cStr);
    bool fromSection(char* cStr);
    bool skipped(const char* cStr);
    void warning(const char* text);
    void record(const char* cStr, bool played);

    chordLines& text;
    const recordWins& wins;
    chartChecks* warn;
    bool bodyWins;                    // the record wins a setting for lines past the head too
    barWindow window;
    int64_t barsPlayed = 0;           // of the pass, when there is a window
    bool pastWindow = false;
    int cutColumn = 0;                // the columns a cut line's start lost
    bool inHead = true;
    // Past the head, no repeat open and none played out: lines are played
    // as read. Settled whenever nextAny or taken returns.
    bool asRead = false;
    bool recording = false;           // inside a repeat, first time through
    int ending = 0;                   // the ending the lines read belong to; 0 the body
    // A line of the repeat, or a mark, kept for the times after the first.
    struct sectionLine {
        std::string text;
        int line, column; // where it was read, as chordLines tells it
        bool cut;         // a piece of a line the reader cut
        bool played;      // given by next already
    };
    std::vector<sectionLine> section;
    bool firstReplay = false;         // the replayed line next gave last had not been played before
    int times = 0, time = 0;          // a section played out: how often, which time now
    size_t replayAt = 0;              // next line of section; section.size(): none being replayed
};
