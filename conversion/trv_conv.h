// trv_conv.h -- one conversion of a chord text into a five-track SMF: the
// conversion object, the chord-text readers, the walk and the dispatch.
#pragma once

#include <cstdint>
#include <cstdio>

#include "conversion/band.h"
#include "conversion/file_replace.h"
#include "conversion/listener.h"
#include "conversion/practice.h"
#include "conversion/text_snapshot.h"
#include "conversion/trv_def.h"
#include "fretboard/trv_role.h"

class chartChecks;

// What a conversion ends with. convertByScript returns one of these.
enum convResult : int {
    convOk = 0,            // all five tracks written and the file in place
    convNoText = 1,        // the chord text cannot be opened or read
    convNoOutput = 2,      // the output file cannot be created
    convWriteFailed = 3,   // a write or seek failed; the output is untouched
    convSameFile = 4,      // the output path names the chord text itself
    convPatternFailed = 5, // a pattern reported failure
    convOutputProtected = 6, // the output is a file the user may not write (conversionExtras::force replaces it)
    convWithheld = 7,      // the listener declined the file (keepOutput); nothing was put in place
    convTooLong = 8,       // the chart plays more bars than a file's clock counts (kMostPlayedBars)
};

// What the walk ends with.
enum walkResult : int {
    walkDone = 0,          // all five tracks written
    walkNoText = 1,        // the chord text cannot be opened or read
    walkPatternFailed = 2, // a pattern reported failure
};

// What a pattern returns for a chord it could not play.
constexpr int kPatternFailed = -1;

// Human-readable sentence for a result, for the front ends.
const char* convResultText(int result);
// What the last convertByScript that failed said about why, in words ("a
// folder, not a regular file", "No space left on device"); empty when it
// knows no more than its result.
const char* convResultDetail();

// The settings and file bookkeeping of the running conversion.
class TrevantConvApp {
public:
    TrevantConvApp();

    char  chordFileName[256];  // path of the chord text
    char  smf1FileName[256];   // path of the output file
    char  scriptFileName[256]; // name of a separate script file; never opened
    FILE* smfFilePtr;          // the output while a conversion runs
    FILE* chdFilePtr;          // the chord text's private copy while a conversion runs
    FILE* scrFilePtr;          // never opened
    conversionListener* listener = nullptr; // who watches the running conversion, if anyone
    practiceSettings practice;             // the running conversion's, from its extras
    int tempoShift = 0;                    // added to every tempo of the time through being written
    feelState feel;                        // the swing and humanising of the track being written
    int bassLeadsTo = -1;                  // the root of the chord after the bass's, -1 for none

    unsigned long getMtrkLength() { return MtrkLength; }        // bytes of the open chunk
    void incMtrkLength(unsigned long value) { MtrkLength += static_cast<uint32_t>(value); }
    void clrMtrkLength() { MtrkLength = 0; }
    void setLengthPos(long pos) { lengthPos = static_cast<int32_t>(pos); } // chunk length field
    long getLengthPos() { return lengthPos; }
    // A seek of the writer failed; the file must not be kept.
    void setWriteFailed(bool failed = true) { writeFailed = failed; }
    bool hasWriteFailed() { return writeFailed; }

    void setModule(int val) { SoundModule = static_cast<int16_t>(val); }
    void setGarr(int val) { GuitarArr = static_cast<int16_t>(val); }
    void setBarr(int val) { BanjoArr = static_cast<int16_t>(val); }
    void setMarr(int val) { MandlinArr = static_cast<int16_t>(val); }
    void setFarr(int val) { FiddleArr = static_cast<int16_t>(val); }
    void setBassArr(int val) { BassArr = static_cast<int16_t>(val); }
    void setTempo(int val) { metaTempo = static_cast<int16_t>(val); }
    int getModule() { return SoundModule; }
    int getGarr() { return GuitarArr; }
    int getBarr() { return BanjoArr; }
    int getMarr() { return MandlinArr; }
    int getFarr() { return FiddleArr; }
    int getBassArr() { return BassArr; }
    int getTempo() { return metaTempo; }

    // Writes the header chunk and runs the walk over chdFilePtr; returns the
    // walk's result.
    int smfSave();
    // The walk: reads the chord text six times and writes the five tracks;
    // a walkResult.
    int chordSmfSaver(FILE* songFPtr);

    // Where the writer stands, kept while a listener hears the events: the
    // track (0 the conductor track) and the tick of the last event written.
    int      eventTrack = -1;
    uint32_t eventTick = 0;
    conversionListener* eventListener = nullptr; // the listener, when it wants events

private:
    uint32_t MtrkLength;
    int32_t  lengthPos;
    bool     writeFailed;
    int16_t  SoundModule;
    int16_t  GuitarArr;
    int16_t  BanjoArr;
    int16_t  MandlinArr;
    int16_t  FiddleArr;
    int16_t  BassArr = 0;
    int16_t  metaTempo;
};

// What the scanner hands over besides the chordKind of a chord it ends.
enum scanCode : int {
    scanLineEnd = 0,     // the line is done
    scanNothingYet = -1, // a character read, no chord ended
};

// Splits a chord line into chords with names and durations in ticks.
class ChordReader {
public:
    ChordReader();

    // Scans cStr from the shared position: a scanCode, or the chordKind of
    // the chord just ended (kindChord, kindBrush, kindRest).
    int parsChord(char* cStr);
    // parsChord until it hands over a chord or ends the line.
    int nextChord(char* cStr);
    // As nextChord, telling checks (not null) of every name and mark.
    int nextCheckedChord(char* cStr);
    // As parsChord, with a position of its own; nothing calls it.
    int parsMeta(char* cStr);
    int getTicks() { return chordTicks; }
    char* getChordName() { return chordStr; }

    int16_t chordTicks; // duration of the chord just handed over
    char    chordStr[8]; // its name, zero-terminated
    int16_t chordAt;     // where its name began in the line piece scanned
    chartChecks* checks = nullptr; // told of every name and mark, in the pass that checks the chart
};

// The scanner's shared position: next character of the line, ticks left in
// the bar. Every pass starts it afresh (resetScanner).
extern int16_t nCnt;
extern int16_t restTicks;
void resetScanner();

extern TrevantConvApp TrevantConv;
extern int16_t fullMeasureTicks;

// The five parts of the band.
extern trevantRole Dummy, banjoPicker, guitarPicker, mandolinPicker, fiddlePicker, bassPicker;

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
};

// Entry points. convertByScript: apply the record, open the output, walk,
// commit. The output is replaced whole or not at all (fileReplace); the
// chord text is read from a private copy, so every track sees the same text.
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
void a_main();
void SoftWareInitializer();

// Readers of the chord text.
int getBeat(char* TxName);
int getBeat(FILE* text); // from the first line; leaves text at its start
void scrRead(char* str);
// As scrRead, and false for a "$*" line of the parts' settings that is no
// style line (a channel line, a misspelt one), which the checks look at.
bool scrReadKnown(char* str);
void metaRead(char* str);
// The key and channel lines: applied by the pre-scan, to the file that holds them.
void setUpRead(char* str);

// Dispatch of one chord to the pattern of part inst.
// The pattern the current style of part inst plays; nullptr for none.
pattern patternOf(int inst);
int memoUnderstand(int inst, char* chordName, int Tick);
// The same for a member of the band the caller holds, spared the lookup.
int memoUnderstand(const bandMember& part, char* chordName, int Tick);
int memoUnderstandBrush(int inst, char* chordName, int Tick);
int memoUnderstandRest(int inst, int Tick);
