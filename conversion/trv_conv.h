// trv_conv.h -- one conversion of a chord text into a five-track SMF: the
// conversion object, the chord-text readers, the walk and the dispatch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/chord_text.h"
#include "conversion/file_replace.h"
#include "conversion/lead_sheet.h"
#include "conversion/listener.h"
#include "conversion/practice.h"
#include "conversion/settings_line.h"
#include "conversion/text_snapshot.h"
#include "conversion/settings_record.h"
#include "fretboard/instrument_part.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"

class chartChecks;

// What a conversion ends with. convertByScript returns one of these.
enum convResult : int {
    convOk = 0,            // all five tracks written and the file in place
    convNoText = 1,        // the chord text cannot be opened or read
    convNoOutput = 2,      // the output file cannot be created
    convWriteFailed = 3,   // a write or seek failed; the output is untouched
    convSameFile = 4,      // the output path names the chord text itself
    convOutputProtected = 6, // the output is a file the user may not write (conversionExtras::force replaces it)
    convWithheld = 7,      // the listener declined the file (keepOutput); nothing was put in place
    convTooLong = 8,       // the chart plays more bars than a file's clock counts (kMostPlayedBars)
    convNoBars = 9,        // the bars or the section asked for are not in the chart
    convCancelled = 10,    // the caller stopped it (conversionExtras::stop); the output is untouched
};

// What the walk ends with.
enum walkResult : int {
    walkDone = 0,          // all five tracks written
    walkNoText = 1,        // the chord text cannot be opened or read
};

// Human-readable sentence for a result, for the front ends.
const char* convResultText(int result);

// What the scanner hands over besides the chordKind of a chord it ends.
enum scanCode : int {
    scanLineEnd = 0,     // the line is done
    scanNothingYet = -1, // a character read, no chord ended
};

// Splits a chord line into chords with names and durations in ticks, bars
// as long as the measure it is given says at each bar line.
class ChordReader {
public:
    // Marks divide the bar by the beats of *beats when given (a quarter and
    // a half note without).
    explicit ChordReader(const int16_t& measureTicks, const metre* beats = nullptr);

    // Back to the start of a line and of a bar, as every pass starts.
    void reset();
    // Scans cStr from the reader's position: a scanCode, or the chordKind of
    // the chord just ended (kindChord, kindBrush, kindRest).
    int parsChord(char* cStr);
    // parsChord until it hands over a chord or ends the line.
    int nextChord(char* cStr);
    // As nextChord, telling checks (not null) of every name and mark.
    int nextCheckedChord(char* cStr);
    int getTicks() { return chordTicks; }
    char* getChordName() { return chordStr; }

    int16_t chordTicks; // duration of the chord just handed over
    char    chordStr[16]; // its name, zero-terminated
    // The most characters of a name: the chart's own reading cuts a name at
    // seven; a lead sheet's names are read whole, a bass after '/' included.
    int16_t nameChars = 7;
    bool    slashBass = false; // '/' before a note name goes on the name
    int16_t chordAt;     // where its name began in the line piece scanned
    chartChecks* checks = nullptr; // told of every name and mark, in the pass that checks the chart
    int16_t nCnt = 0;   // the next character of the line
    int16_t restTicks;  // ticks left in the bar
    const int16_t* measure; // the bar's length, read at every bar line
    const metre* beats;     // what the marks leave, read at every mark
};

// What a caller adds to the record for one conversion: none of it is part of
// the record the window keeps, so a conversion without extras is the one the
// record alone describes.
struct conversionExtras {
    conversionListener* listener = nullptr; // told of the walk as it goes
    int          textFd = -1;      // read the chord text from this descriptor (standard input), not scr->textName
    uint64_t     textLimit = textSnapshot::kStreamLimit; // the most read from textFd
    fileReplace* output = nullptr; // write into this output, opened by the caller, not scr->smfName
    bool         force = false;    // scr->smfName may replace a file the user may not write
    practiceSettings practice{};   // all off: the record's file
    // Where to say why a conversion failed, in words ("a folder, not a
    // regular file", "No space left on device"); left empty when the result
    // says all that is known.
    std::string* detail = nullptr;
    // A long conversion the caller may stop and watch: once stop is
    // requested the walk ends at its next line with convCancelled, leaving
    // the output as it was; progress, if set, is told from the conversion's
    // thread, line by line, the bars walked of those all the tracks walk.
    std::stop_token stop{};
    std::function<void(uint64_t done, uint64_t total)> progress{};
};

// A bar of the tune as played: where it ends, from the file's start, and its metre.
struct playedBar {
    uint32_t end;
    metre measure;
};

// Everything one conversion needs: the settings it applies, the band's
// parts, the scanner's measure, the set-up, the writer and its filters, the
// listener. Each entry point makes one, so conversions share nothing and
// may run at the same time in threads.
class TrevantConvApp {
public:
    TrevantConvApp();
    TrevantConvApp(const TrevantConvApp&) = delete;
    TrevantConvApp& operator=(const TrevantConvApp&) = delete;

    std::string chordFileName = "short.rag"; // path of the chord text
    std::string smf1FileName = "short.mid";  // path of the output file
    FILE* smfFilePtr = nullptr;  // the output while a conversion runs
    FILE* chdFilePtr = nullptr;  // the chord text's private copy while a conversion runs
    conversionListener* listener = nullptr; // who watches the running conversion, if anyone
    practiceSettings practice;             // the running conversion's, from its extras
    int tempoShift = 0;                    // added to every tempo of the time through being written
    // Every later tempo line plays at its tempo times num / den: the --tempo
    // percent, or the record's tempo over the chart's first when the record's wins.
    struct { int num = 1, den = 1; } tempoRatio;
    // The tempo a chart's tempo line of tempo plays at.
    int lineTempo(int tempo) const {
        return tempoRatio.num == tempoRatio.den ? tempo : scaledTempo(tempo, tempoRatio.num, tempoRatio.den);
    }
    int16_t fullMeasureTicks = 480;        // the bar's length where the walk stands
    metre barMetre{};                      // the metre there, whose bar fullMeasureTicks is
    NormalSetUpData SMsetUp;               // the set-up track 1 carries
    int8_t keySig0 = 0, keySig1 = 0;       // key signature: sharps (flats < 0), minor
    std::string detail;                    // why the conversion failed, in words, if known
    // The caller's stop and progress (conversionExtras), watched when either
    // is given; the bars walked and to walk, over all the tracks.
    std::stop_token stop;
    std::function<void(uint64_t, uint64_t)> progress;
    bool watched = false, stopped = false;
    uint64_t barsWalked = 0, barsToWalk = 0;
    // Before every line a track plays: false, for this line and every one
    // after, once the caller asked to stop.
    bool goOn(const char* line) { return !watched || watchLine(line); }
    bool watchLine(const char* line);
    // A chart read as a lead sheet: the rewritten text's places in the
    // chart, and what the rewriting has to tell; or, for a chart read in its
    // own notation, the warning of its lead-sheet marks.
    bool leadSheet = false;
    std::vector<lineOrigin> leadSheetOrigins;
    std::vector<placedWarning> leadSheetWarnings;

    // The parts of the band: the conductor's rests, the string band, the bass.
    trevantRole Dummy{}, banjoPicker{}, guitarPicker{}, mandolinPicker{}, fiddlePicker{}, bassPicker{};

    void setModule(int val) { SoundModule = static_cast<int16_t>(val); }
    void setGarr(int val) { GuitarArr = static_cast<int16_t>(val); }
    void setBarr(int val) { BanjoArr = static_cast<int16_t>(val); }
    void setMarr(int val) { MandlinArr = static_cast<int16_t>(val); }
    void setFarr(int val) { FiddleArr = static_cast<int16_t>(val); }
    void setBassArr(int val) { BassArr = static_cast<int16_t>(val); }
    void setTempo(int val) { metaTempo = static_cast<int16_t>(val); }
    void setMetre(metre m) {
        barMetre = m;
        fullMeasureTicks = m.barTicks();
    }
    int getModule() { return SoundModule; }
    int getGarr() { return GuitarArr; }
    int getBarr() { return BanjoArr; }
    int getMarr() { return MandlinArr; }
    int getFarr() { return FiddleArr; }
    int getBassArr() { return BassArr; }
    int getTempo() { return metaTempo; }

    // The style number of the part the driver numbers inst (-1 for none).
    int styleOf(int inst);
    void setStyle(int inst, int number);
    // The role that plays the part the driver numbers inst (SINGER the
    // conductor's), or nullptr.
    trevantRole* roleOf(int inst);
    trevantRole& roleOf(const bandMember& member) { return this->*member.role; }

    // Writes the header chunk and runs the walk over chdFilePtr into
    // smfFilePtr; returns the walk's result.
    int smfSave();
    // The walk: reads the chord text once per track and writes the tracks;
    // a walkResult.
    int chordSmfSaver(FILE* songFPtr);

    // Readers of the chord text. getBeat: the measure from the first line;
    // leaves text at its start.
    int getBeat(FILE* text);
    // What every pass takes from a settings line: a style, the tempo (within
    // its range), the module, the metre.
    void passSetting(const settingsLine& line);
    // The conductor's: tempo and metre changes, written.
    void metaRead(char* str);
    // The key and channel lines: applied by the pre-scan, to the file that holds them.
    void headSetting(const settingsLine& line);
    // The head lines, up to the first bar line, into the settings and the
    // set-up table; the lines for settings the record wins are passed over.
    int readHead(chordLines& text, char* cStr);

    // Dispatch of one chord to the pattern of a part.
    // The pattern the current style of part inst plays; nullptr for none.
    pattern patternOf(int inst);
    pattern patternOf(const bandMember& part);
    int memoUnderstand(const bandMember& part, char* chordName, int Tick);
    int memoUnderstandBrush(int inst, char* chordName, int Tick);
    int memoUnderstandRest(int inst, int Tick);
    // A chord of a muted part: a rest as long as the time the part's style
    // would let pass, so the track keeps its timing and plays no note.
    int memoUnderstandMuted(int inst, int code, int ticks);

    // Tunes every part and puts each part's capo on its strings.
    void SoftWareInitializer();
    // The clicks' track, on the percussion channel, the first beat of each
    // bar accented: the count-in, a click on every beat of bars bars of m
    // from tick 0; then, from leadIn, a click on the practice settings'
    // beats of each bar of the tune as tuneBars tells them.
    void clickSave(int bars, metre m, uint32_t leadIn, const std::vector<playedBar>& tuneBars);

    // The writer of the running conversion, and what the patterns write into:
    // the writer, or a filter in front of it.
    std::optional<trackWriter> writer;
    eventSink* sink() const { return sink_; }
    void useSink(eventSink* s);
    // Hands what the writer writes to a listener that wants events.
    struct heardEvents final : writtenEventsWatcher {
        conversionListener* listener = nullptr;
        void written(int track, uint32_t tick, const uint8_t* bytes, size_t size) override {
            listener->event({track, tick, bytes, size});
        }
    } eventsHeard;
    // The output stream's buffer.
    char streamBuffer[1 << 12];

private:
    eventSink* sink_ = nullptr;
    int16_t  SoundModule;
    int16_t  GuitarArr;
    int16_t  BanjoArr;
    int16_t  MandlinArr;
    int16_t  FiddleArr;
    int16_t  BassArr = 0;
    int16_t  metaTempo;
};

// Entry points. convertByScript: apply the record, open the output, walk,
// commit. The output is replaced whole or not at all (fileReplace); the
// chord text is read from a private copy, so every track sees the same text.
// Each call is a conversion of its own: calls may run at once in threads.
int convertByScript(trvScript* scr);
int convertByScript(trvScript* scr, const conversionExtras& extras);
// The walk of a conversion with no file written, for a listener alone:
// smfName is not read. The same results as convertByScript.
int walkByScript(trvScript* scr, const conversionExtras& extras);
// The record as the chord text's head lines leave it, read as a conversion
// reads them before its first bar line (module, tempo, styles, channel
// values); the lines for settings extras.practice.wins are passed over.
// Writes nothing; convOk, or convNoText.
int headByScript(trvScript* scr, const conversionExtras& extras);
