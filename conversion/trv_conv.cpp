// trv_conv.cpp -- one conversion: settings from the record, the files, and the
// walk that reads the chord text once per track.

#include "conversion/trv_conv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/chart_checks.h"
#include "conversion/chord_text.h"
#include "conversion/file_replace.h"
#include "conversion/shown_text.h"
#include "conversion/text_snapshot.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"

namespace {

void copyName(char* to, size_t size, const char* from, size_t fromSize) {
    size_t n = strnlen(from, fromSize);
    n = std::min(n, size - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// The settings a pass starts from: what the head lines made of the record's.
// Restored before every track, so a settings line further down changes only
// what follows it in its own pass and the five tracks stay aligned.
struct passStart {
    metre measure;
    int tempo, module;
    std::vector<int> styles; // by band row

    static passStart now(TrevantConvApp& conv) {
        passStart p{conv.barMetre, conv.getTempo(), conv.getModule(), {}};
        for (const bandMember& m : band()) p.styles.push_back((conv.*m.getStyle)());
        return p;
    }
    void restore(TrevantConvApp& conv, ChordReader& cRead) const {
        conv.setMetre(measure);
        conv.setTempo(tempo);
        conv.setModule(module);
        for (size_t i = 0; i < band().size(); ++i) (conv.*band()[i].setStyle)(styles[i]);
        cRead.reset();
    }
};

uint8_t dataByte(uint8_t v) { return static_cast<uint8_t>(kDataRange.nearest(v)); }

// The record's channel values, as data bytes, into the set-up table.
void takeChannels(NormalSetUpData& setUp, const trvScript& scr) {
    for (int i = 0; i < 16; ++i) {
        ChannelSetUpData& c = setUp.Setter[i];
        c.BankSelM[2] = dataByte(scr.Bank_M[i]);
        c.BankSelL[2] = dataByte(scr.Bank_L[i]);
        c.PChange[1] = dataByte(scr.PChg[i]);
        c.Volume[2] = dataByte(scr.Vol[i]);
        c.Pan[2] = dataByte(scr.Pan[i]);
        c.Exp[2] = dataByte(scr.Exp[i]);
        c.Rev[2] = dataByte(scr.Rev[i]);
        c.Chorus[2] = dataByte(scr.Chr[i]);
    }
}

// Feeds every chord of the line cStr to play(kind, chord); stops with the
// first failure a pattern returns. Checked: the reader's checks are told of
// every name and mark (a scanner of its own, so the passes that do not check
// pay nothing for it).
template <bool Checked = false, typename Play>
void chordsOfLine(ChordReader& cRead, char* cStr, Play play) {
    for (;;) {
        int check = Checked ? cRead.nextCheckedChord(cStr) : cRead.nextChord(cStr);
        if (check == scanLineEnd) return;
        // An over-filled bar leaves a negative remainder; its chord is played
        // as a chord of no length so no delta wraps.
        int ticks = std::max<int>(cRead.chordTicks, 0);
        play(check, cRead.chordStr, ticks);
    }
}

// Whether the member's style now plays figures in triplets.
bool playsTriplets(TrevantConvApp& conv, const bandMember& member) {
    const int number = (conv.*member.getStyle)();
    return number >= 0 && number < static_cast<int>(member.styles.size()) &&
           member.styles[static_cast<size_t>(number)].triplets;
}

// Hands a chord of the kind the scanner found to the dispatch; a chord, the
// usual kind, straight to the member's pattern.
void playKind(TrevantConvApp& conv, const bandMember& member, int kind, char* name, int ticks) {
    switch (kind) {
    case kindChord: conv.memoUnderstand(member, name, ticks); break;
    case kindBrush: conv.memoUnderstandBrush(member.inst, name, ticks); break;
    default: conv.memoUnderstandRest(member.inst, ticks); break;
    }
}

// One part's pass as a listener hears it.
struct partHeard {
    TrevantConvApp* conv;
    conversionListener* listener; // nullptr: nobody listens
    int part;
    const bandMember* member;
    const passLines* lines; // of the line being played
    const ChordReader* cRead;
    uint32_t now; // where the next chord starts
    int transpose; // semitones between the chart's names and the ones that sound
};

// Tells the listener what the part played for the chord named name (as it
// sounds) at the place at: what the pattern fretted, if it voiced the chord
// at all (the role counts its voicings since it was last told).
void tellPlayed(partHeard& h, int kind, int ticks, const char* name, chartPlace at) {
    trevantRole& role = h.conv->roleOf(*h.member);
    chordPlayed c;
    c.part = h.part;
    c.inst = h.member->inst;
    c.start = h.now;
    c.ticks = ticks;
    c.name = name;
    c.kind = kind;
    c.style = (h.conv->*h.member->getStyle)(); // no pattern changes a style
    c.sounds = role.voicings != 0;
    if (c.sounds) {
        c.root = role.rNote;
        c.type = role.nType;
        c.strings = std::clamp<int>(role.stringNumber, 0, 12);
        c.silent = role.muted;
        c.capo = role.mString[0].Capo;
        for (int s = 0; s < c.strings; ++s) {
            c.fret[s] = static_cast<int8_t>(role.mString[s].PlayFret);
            c.note[s] = static_cast<int8_t>(role.mString[s].PlayNote);
        }
    }
    for (int s = c.strings; s < 12; ++s) c.fret[s] = c.note[s] = -1;
    c.at = at;
    role.voicings = 0;
    h.now += static_cast<uint32_t>(ticks);
    h.listener->chord(c);
}

// Where the chord the scanner just read stands in the chart.
chartPlace placeRead(const partHeard& h) {
    return {h.lines->lineNumber(), h.lines->pieceColumn() + h.cRead->chordAt + 1};
}

// Tells the listener of the chord just handed over, the one the scanner just
// read. Out of line: the walk without a listener pays a test per chord,
// nothing more.
[[gnu::noinline]] void tellChord(partHeard& h, int kind, int ticks) {
    char sounding[16];
    const char* name = h.transpose != 0 ? transposedName(h.cRead->chordStr, h.transpose, sounding, sizeof sounding, h.conv->keySig0)
                                        : h.cRead->chordStr;
    tellPlayed(h, kind, ticks, name, placeRead(h));
}

} // namespace

const char* convResultText(int result) {
    switch (result) {
    case convOk: return "converted";
    case convNoText: return "cannot open or read the chord text";
    case convNoOutput: return "cannot create the output file";
    case convWriteFailed: return "cannot write the output file";
    case convSameFile: return "the output file is the chord text itself";
    case convOutputProtected: return "the output file is write-protected";
    case convWithheld: return "the chart has warnings, so no file was written";
    case convTooLong: return "the chart plays too long for a MIDI file";
    case convNoBars: return "the chart has no such bars";
    case convCancelled: return "cancelled";
    default: return "unknown failure";
    }
}

TrevantConvApp::TrevantConvApp() : SMsetUp(storedSetUp()) {
    setModule(2);
    setGarr(6);
    setBarr(2);
    setMarr(1);
    setFarr(1);
    setTempo(120);
}

void TrevantConvApp::useSink(eventSink* s) {
    sink_ = s;
    Dummy.out = s;
    for (const bandMember& m : band()) roleOf(m).out = s;
    roleOf(uprightBass()).out = s;
    roleOf(uprightBass()).barTicks = &fullMeasureTicks;
    for (const bandMember& m : band()) roleOf(m).barMetre = &barMetre;
    roleOf(uprightBass()).barMetre = &barMetre;
}

// The head lines, up to the first bar line, into the conversion's settings
// and the set-up table; the lines for settings the record wins are passed over.
// Returns the shapes the head's voicing line asks for (the practice
// settings' default without one). Sets the ratio later tempo lines play at.
int TrevantConvApp::readHead(chordLines& text, char* cStr) {
    // The head's tempo line is read even when the record's tempo wins: the
    // chart's first tempo, to which later ones keep their ratio.
    recordWins wins = practice.wins;
    wins.tempo = false;
    // When only some bars play, the settings lines before them come as head
    // lines do, a tempo line of them keeping its ratio to the chart's first.
    passLines head(text, wins, nullptr, practice.bars);
    int voicing = practice.voicingDefault;
    int first = initialScript().tempo; // the tempo the chart starts at, its head's last tempo line
    int later = 0;                     // a tempo line after the head's, before the bars played
    while (head.next(cStr) && cStr[0] != '|') {
        const settingsLine s = readSettingsLine(cStr);
        if (s.kind == settingKind::tempo && s.ok()) {
            (head.inChartHead() ? first : later) = kTempoRange.nearest(s.value);
            if (practice.wins.tempo) continue;
        }
        passSetting(s);
        headSetting(s);
        if (s.kind == settingKind::voicing && s.ok()) voicing = s.value;
    }
    tempoRatio = {1, 1};
    if (practice.tempoPercent > 0) {
        tempoRatio = {practice.tempoPercent, 100};
        setTempo(lineTempo(getTempo()));
    } else if (practice.wins.tempo) {
        tempoRatio = {getTempo(), first};
        if (later > 0) setTempo(lineTempo(later));
    }
    return voicing;
}

int TrevantConvApp::smfSave() {
    writer.emplace(smfFilePtr, listener && listener->wantsEvents() ? &eventsHeard : nullptr);
    eventsHeard.listener = listener;
    useSink(&*writer);
    writer->header(kTracks + practice.extraTracks());
    return chordSmfSaver(chdFilePtr);
}

namespace {

// The walk's passes and what they share: the chart's lines and the line
// being played, the scanner, the settings every pass starts from, the
// lead-in and the feel in front of the writer. The pre-scan sets it up once;
// then each pass writes one track, every one from the same start.
class walkPasses {
public:
    // Pre-scan: the head lines, up to the first bar line, set up the file.
    walkPasses(TrevantConvApp& c, FILE* song) : conv(c), w(*c.writer), cRead(c.fullMeasureTicks, &c.barMetre), text(song) {
        if (conv.leadSheet) {
            cRead.nameChars = sizeof cRead.chordStr - 1;
            cRead.slashBass = true;
        }
        text.rewind();
        if (conv.leadSheet) text.placesFrom(&conv.leadSheetOrigins);
        cRead.reset();
        // A key line leaves its mark, so that only a key the chart names moves
        // with a transposition.
        constexpr int8_t kNoKeyLine = INT8_MIN;
        conv.keySig0 = kNoKeyLine;
        const int chartVoicing = conv.readHead(text, cStr);
        const practiceSettings& practice = conv.practice;
        const bool player = (practice.voicing >= 0 ? practice.voicing : chartVoicing) == kVoicingPlayer;
        for (const bandMember& m : band()) conv.roleOf(m).reading = player ? voicingReading::player : voicingReading::classic;
        if (conv.keySig0 == kNoKeyLine) conv.keySig0 = 0;
        else if (practice.transpose != 0) conv.keySig0 = static_cast<int8_t>(transposedKey(conv.keySig0, practice.transpose));
        start = passStart::now(conv);
        // Every track starts after a lead-in bar; a count-in of more than one
        // bar adds its bars to it.
        leadIn = static_cast<int16_t>(practice.leadInBars() * conv.fullMeasureTicks);
    }

    void conductor();
    void bandPart(size_t part);
    void bass();
    // The clicks' track, when asked for, and the checks' last word.
    void end() {
        if (conv.practice.clicks()) conv.clickSave(conv.practice.countIn, start.measure, static_cast<uint32_t>(leadIn), tuneBars);
        if (checks) checks->finish();
    }

private:
    // Every pass plays the same lines the same number of times, each time
    // through from the settings the pre-scan reached; restart(time) before
    // each time after the first. line(lines, firstTime) plays the line in
    // cStr, which lines gave, firstTime the first time through the chart.
    template <class Line, class Restart>
    void eachLine(chartChecks* warn, Line line, Restart restart) {
        for (int time = 0; time < conv.practice.times; ++time) {
            if (time > 0) restart(time);
            text.rewind();
            passLines lines(text, conv.practice.wins, time == 0 ? warn : nullptr, conv.practice.bars);
            // A file that cannot be kept is played no further.
            while (!w.failed() && lines.next(cStr) && conv.goOn(cStr)) line(lines, time == 0);
        }
    }
    void leadInBar() {
        w.tickUp(conv.fullMeasureTicks);
        if (leadIn > conv.fullMeasureTicks) w.tickUp(static_cast<int16_t>(leadIn - conv.fullMeasureTicks));
    }
    // The feel of the track being written, in front of the writer. The
    // conductor's pass finds where compound time starts and stops, before
    // it writes anything there, for its own swing and the band's.
    void feelBegin(int track, uint64_t end) {
        if (!conv.practice.changesFeel()) return;
        felt.emplace(w, conv.practice, track, static_cast<uint64_t>(leadIn), end, &compoundTime);
        conv.useSink(&*felt);
    }
    // Ends the track, through the feel, which then goes; the track's end in
    // the patterns' time.
    uint64_t endTrack() {
        w.endTrack(*conv.sink());
        const uint64_t end = felt ? felt->now() : 0;
        felt.reset();
        conv.useSink(&w);
        return end;
    }
    // A part's track begun, the band's or the bass's: from the pass start,
    // after the lead-in, through the feel, the part's voicings not yet told.
    // How the listener hears it, the names moved by transpose.
    partHeard beginPart(int part, const bandMember& member, int transpose) {
        start.restore(conv, cRead);
        w.beginTrack();
        leadInBar();
        feelBegin(part + 1, bandEnd);
        conv.roleOf(member).voicings = 0;
        conversionListener* l = conv.listener;
        return {&conv, l && l->wantsChords() ? l : nullptr, part, &member, nullptr, &cRead, static_cast<uint32_t>(leadIn), transpose};
    }
    // A part's track played every time through, each from the pass start;
    // last() plays what is left before the track ends.
    template <class Line, class Last>
    void playPart(Line line, Last last) {
        eachLine(nullptr, line, [&](int) { start.restore(conv, cRead); });
        last();
        endTrack();
    }

    TrevantConvApp& conv;
    trackWriter& w;
    ChordReader cRead;
    char cStr[kLineChars + 1];
    chordLines text;
    passStart start{};
    int16_t leadIn = 0;
    std::optional<feelFilter> felt;
    swingSpans compoundTime;
    uint64_t bandEnd = UINT64_MAX; // where the band's tracks end, however they are swung
    std::unique_ptr<chartChecks> checks;
    std::vector<playedBar> tuneBars; // where each bar of the tune ends, for the click to follow
};

// The "$*" lines a part's pass may pass over: those of another part
// ("$*<key>:"), a channel line or one of no key. None of them sets anything
// a part plays; each pass starts from the styles the pre-scan reached.
class partLines {
public:
    explicit partLines(const bandMember& m) : key(m.key), keyLength(strlen(m.key)) {}
    bool othersLine(const char* str) const {
        if (familyOf(str) != lineFamily::other) return false;
        return str[2] != key[0] || strncmp(str + 2, key, keyLength) != 0 || str[2 + keyLength] != ':';
    }

private:
    const char* key;
    size_t keyLength;
};

// Track 1: metre, tempo, key and set-up; tempo and metre changes. This pass
// alone checks the chart, when anyone listens, the first time through, and
// tells the warnings of each line only the first time it plays it, so every
// place is told once.
void walkPasses::conductor() {
    practiceSettings& practice = conv.practice;
    conversionListener* listener = conv.listener;
    if (listener) checks = std::make_unique<chartChecks>(*listener, conv.fullMeasureTicks, &conv.barMetre);
    if (checks)
        for (placedWarning& warning : conv.leadSheetWarnings) checks->warnAt(warning.at, std::move(warning.text));
    start.restore(conv, cRead);
    conv.tempoShift = 0;
    // The bass's tone is a practice setting; the clicks' volume is their
    // channel's in the set-up.
    if (practice.bass >= 0)
        conv.SMsetUp.Setter[uprightBass().channel - 1].PChange[1] = static_cast<uint8_t>(practice.bassProgram & 0x7F);
    if (practice.clicks())
        conv.SMsetUp.Setter[kCountInChannel - 1].Volume[2] =
            static_cast<uint8_t>(kDataRange.nearest(practice.countIn > 0 ? practice.countInVolume : practice.clickVolume));
    w.conductorHead(conv.barMetre, conv.getTempo(), conv.keySig0, conv.keySig1, conv.SMsetUp);
    leadInBar();
    auto metreHere = [&] {
        if (felt) compoundTime.metreAt(felt->now(), conv.barMetre.compound());
    };
    if (conv.barMetre.compound()) compoundTime.metreAt(0, true);
    feelBegin(0, UINT64_MAX);
    // The conductor's time as the patterns count it, and the listener's
    // place in the repeated sections; where each bar of the tune ends, for
    // the click to follow: a chord handed over at a bar line ends its bar.
    uint32_t conductorNow = static_cast<uint32_t>(leadIn);
    sectionPlayed sectionTold;
    const bool clicking = practice.clickBeats != 0;
    auto line = [&](const passLines& lines, bool firstTime) {
        cRead.checks = checks && firstTime ? checks.get() : nullptr;
        if (cRead.checks) checks->startPiece(lines.lineNumber(), lines.pieceColumn(), cStr, lines.firstReading(), lines.cutPiece());
        if (listener) {
            const sectionPlayed here{conductorNow, lines.sectionTime(), lines.sectionTimes(), lines.sectionEnding(),
                                     lines.firstReading()};
            if (!(here == sectionTold)) listener->section(sectionTold = here);
        }
        conv.metaRead(cStr);
        metreHere();
        const auto rest = [&](int, char*, int ticks) {
            conductorNow += static_cast<uint32_t>(ticks);
            conv.memoUnderstandRest(SINGER, ticks);
            if (!clicking) return;
            const char ended = cRead.nCnt > 0 ? cStr[cRead.nCnt - 1] : 0;
            if (ended == '|' || ended == '!') tuneBars.push_back({conductorNow, conv.barMetre});
        };
        if (cRead.checks) chordsOfLine<true>(cRead, cStr, rest);
        else chordsOfLine(cRead, cStr, rest);
    };
    // A new time through starts in the chart's first metre and at its first
    // tempo, plus the speed step.
    auto restart = [&](int time) {
        const metre measure = conv.barMetre;
        const int tempo = conv.getTempo();
        start.restore(conv, cRead);
        conv.tempoShift = practice.tempoShiftAt(time);
        if (conv.tempoShift != 0) conv.setTempo(practice.trainedTempo(start.tempo, conv.tempoShift));
        metreHere();
        if (conv.barMetre != measure) w.timeSignature(conv.barMetre);
        // A tempo counts the beats of its metre: a new beat is a new tempo.
        if (conv.getTempo() != tempo || conv.barMetre.beatTicks() != measure.beatTicks())
            w.tempo(conv.getTempo(), conv.barMetre.beatTicks());
    };
    eachLine(checks.get(), line, restart);
    if (checks) checks->endOfText();
    cRead.checks = nullptr;
    // The band's tracks end where the conductor's does, however they are swung.
    const uint64_t conductorEnd = endTrack();
    if (practice.changesFeel()) bandEnd = compoundTime.swung(conductorEnd, practice.swing);
    conv.tempoShift = 0;
}

// A track for a part of the band. It plays the chart's names moved by the
// transposition less its capo; a muted part rests.
void walkPasses::bandPart(size_t part) {
    const bandMember& member = band()[part];
    const int inst = member.inst;
    const bool plays = conv.practice.plays(static_cast<int>(part));
    const int shift = conv.practice.shift(static_cast<int>(part));
    partHeard heard = beginPart(static_cast<int>(part), member, conv.practice.transpose); // after the lead-in
    char moved[16];
    auto play = [this, &member, inst, plays, shift, &heard, &moved](int kind, char* name, int ticks) {
        if (shift != 0) name = transposedName(name, shift, moved, sizeof moved);
        if (felt) felt->straight(playsTriplets(conv, member));
        if (plays) playKind(conv, member, kind, name, ticks);
        else conv.memoUnderstandMuted(inst, kind, ticks);
        if (heard.listener) tellChord(heard, kind, ticks);
    };
    // Only a settings line sets anything; the first part's pass checks
    // them when the chart is checked.
    const bool checking = checks && part == 0;
    const partLines own(member);
    playPart([&, checking](const passLines& lines, bool firstTime) {
        heard.lines = &lines;
        if (cStr[0] != '$') {
            chordsOfLine(cRead, cStr, play);
            return;
        }
        const bool check = checking && firstTime && lines.firstReading();
        if (check || !own.othersLine(cStr)) {
            const settingsLine s = readSettingsLine(cStr);
            conv.passSetting(s);
            // The conductor checked the metre and "$*TRV:" lines; the
            // others but a style line rightly written are checked here.
            if (check && familyOf(cStr) == lineFamily::other && !(s.kind == settingKind::style && s.ok()))
                checks->partSettingsLine(lines.lineNumber(), cStr);
        }
        chordsOfLine(cRead, cStr, play);
    }, [] {});
}

// The upright bass: a track after the band's. Each chord is played once the
// next one is read, so that a walking line can lead into its root; the last
// leads into nothing. The listener hears each chord once it is played, by
// the name that sounds and at the place it was read.
void walkPasses::bass() {
    const bandMember& bass = uprightBass();
    trevantRole& bassRole = conv.roleOf(bass);
    const practiceSettings& practice = conv.practice;
    conv.setBassArr(practice.bass);
    partHeard heard = beginPart(kBassPart, bass, 0);
    const bool plays = practice.plays(kBassPart);
    struct heldChord {
        int kind = 0, ticks = 0;
        char name[16] = {};
        chartPlace at;
    } held;
    auto playHeld = [&](int nextRoot) {
        if (held.kind == 0) return;
        bassRole.leadsTo = nextRoot;
        const int kind = std::exchange(held.kind, 0);
        if (!plays) conv.memoUnderstandMuted(bass.inst, kind, held.ticks);
        else if (kind == kindBrush) bassRole.easyBassBrush(held.name, held.ticks);
        else playKind(conv, bass, kind, held.name, held.ticks);
        if (heard.listener) tellPlayed(heard, kind, held.ticks, held.name, held.at);
    };
    auto chord = [&](int kind, char* name, int ticks) {
        char moved[16];
        if (practice.transpose != 0) name = transposedName(name, practice.transpose, moved, sizeof moved, conv.keySig0);
        playHeld(kind == kindRest ? -1 : bassNoteOf(name));
        held.kind = kind;
        held.ticks = ticks;
        copyName(held.name, sizeof held.name, name, sizeof held.name);
        if (heard.listener) held.at = placeRead(heard);
    };
    // A settings line sets the metre for the bass as for the band, so its
    // bars are as long as theirs.
    const partLines own(bass);
    playPart([&](const passLines& lines, bool) {
        heard.lines = &lines;
        if (cStr[0] == '$' && !own.othersLine(cStr)) conv.passSetting(readSettingsLine(cStr));
        chordsOfLine(cRead, cStr, chord);
    }, [&] { playHeld(-1); });
}

} // namespace

int TrevantConvApp::chordSmfSaver(FILE* songFPtr) {
    if (!songFPtr) return walkNoText;
    walkPasses walk(*this, songFPtr);
    walk.conductor();
    for (size_t part = 0; part < band().size(); ++part) walk.bandPart(part);
    if (practice.bass >= 0) walk.bass();
    walk.end();
    // A read error partway (a folder, a failing disk) must not pass for the
    // end of the text.
    return ferror(songFPtr) != 0 ? walkNoText : walkDone;
}

bool TrevantConvApp::watchLine(const char* line) {
    if (stopped || stop.stop_requested()) {
        stopped = true;
        return false;
    }
    // A line's bars, as playedBars counts them: its bar lines less one.
    const auto bars = std::count(line, line + std::strlen(line), '|');
    if (bars > 1) barsWalked += static_cast<uint64_t>(bars - 1);
    if (progress) progress(std::min(barsWalked, barsToWalk), barsToWalk);
    return true;
}

void TrevantConvApp::SoftWareInitializer() {
    Dummy.tuning(SINGER);
    for (const bandMember& m : band()) roleOf(m).tuning(m.inst);
    roleOf(uprightBass()).tuning(uprightBass().inst);
    // Each part's capo, on every one of its strings (the banjo's fifth too).
    for (size_t p = 0; p < band().size() && p < practice.capo.size(); ++p) {
        const int fret = practice.capo[p];
        if (fret == 0) continue;
        for (line& s : roleOf(band()[p]).mString) s.CapoSet(static_cast<uchar>(fret));
    }
}

namespace {

int failWith(TrevantConvApp& app, int result, const std::string& detail) {
    app.detail = detail;
    return result;
}

// The bars asked for, a section's found in the text; a first bar past the
// tune's end is refused, a last one past it is the last.
int resolveBars(TrevantConvApp& app, textSnapshot& text) {
    practiceSettings& p = app.practice;
    if (!p.bars.any() && p.section.empty()) return convOk;
    chordLines lines(text.stream());
    int64_t bars = 0;
    if (!p.section.empty()) {
        p.bars = sectionBars(lines, p.section, bars);
        if (!p.bars.any()) {
            const std::vector<std::string> names = sectionNames(lines);
            return failWith(app, convNoBars,
                            "no line \"$*TRV:Section=" + p.section + "\" names bars of the tune; " +
                                (names.empty() ? std::string("it has no sections") : "its sections are " + quotedList(names)));
        }
        return convOk;
    }
    bars = passBars(lines);
    if (p.bars.from > bars)
        return failWith(app, convNoBars, "bar " + std::to_string(p.bars.from) + " is past the tune's " +
                                             std::to_string(bars) + (bars == 1 ? " bar" : " bars"));
    if (p.bars.to > bars) p.bars.to = bars;
    return convOk;
}

// How the chart is read: the caller's notation, else the head's line, else
// the default. A lead sheet is rewritten into the chart's own notation, once,
// for every pass; a chart in its own notation that writes lead-sheet marks
// is told of them. False when there is no room for the rewritten text.
bool readNotation(TrevantConvApp& app, const conversionExtras& extras, textSnapshot& text) {
    int notation = extras.practice.notation;
    if (notation < 0) {
        chordLines lines(text.stream());
        char cStr[kLineChars + 1];
        while (lines.next(cStr) && cStr[0] != '|')
            if (const settingsLine s = readSettingsLine(cStr); s.kind == settingKind::notation && s.ok())
                notation = s.value;
        rewind(text.stream());
    }
    if (notation < 0) notation = extras.practice.notationDefault;
    app.leadSheet = notation == kNotationLeadSheet;
    if (!app.leadSheet) {
        if (extras.listener && extras.listener->warningsWanted() > 0) {
            placedWarning w = leadSheetMarks(text.stream());
            rewind(text.stream());
            if (!w.text.empty()) app.leadSheetWarnings.push_back(std::move(w));
        }
        return true;
    }
    leadSheetText read = readLeadSheet(text.text());
    app.leadSheetOrigins = std::move(read.origins);
    app.leadSheetWarnings = std::move(read.warnings);
    return text.replaceWith(read.text);
}

// Step 1: the record's settings, over what the chord text's first line set.
// The chord text is copied once: the walk reads it six times, and every pass
// must see the same bytes. Only a regular file is taken by name (opened
// without waiting, so a named pipe or a device is refused).
int applyRecord(TrevantConvApp& app, const trvScript& scr, const conversionExtras& extras, textSnapshot& text) {
    app.chordFileName = scr.textName;
    app.smf1FileName = scr.smfName;
    app.practice = extras.practice;
    app.listener = extras.listener;
    app.stop = extras.stop;
    app.progress = extras.progress;
    app.watched = extras.stop.stop_possible() || extras.progress;
    if (extras.stop.stop_requested()) return convCancelled;
    app.SoftWareInitializer();
    if (!(extras.textFd >= 0 ? text.takeAll(extras.textFd, extras.textLimit) : text.take(app.chordFileName.c_str())))
        return failWith(app, convNoText, text.why());
    if (!readNotation(app, extras, text)) return failWith(app, convNoText, text.why());
    app.getBeat(text.stream());
    // Told at once, not after hours of a walk that could only fail.
    {
        chordLines lines(text.stream());
        const uint64_t bars = playedBars(lines, extras.practice.times);
        if (bars > kMostPlayedBars)
            return failWith(app, convTooLong, std::to_string(bars) + " bars with its repeats and times through, more than " +
                                                  std::to_string(kMostPlayedBars) + " (2^32 ticks of 4/4)");
        // The conductor's pass, the band's and the bass's each walk them.
        app.barsToWalk = bars * (1 + band().size() + (extras.practice.bass >= 0 ? 1 : 0));
    }
    if (const int r = resolveBars(app, text); r != convOk) return r;
    app.setModule(scr.module);
    app.setTempo(scr.tempo);
    for (const bandMember& m : band()) (app.*m.setStyle)(scr.*m.style);
    takeChannels(app.SMsetUp, scr);
    return convOk;
}

// The notes go to the file past the stream in the writer's blocks; the
// stream carries the heads, the set-up and the meta events, for which a page
// is plenty (a larger buffer only grows the memory of long tunes, whose
// conductor track is all tempo and metre changes).
void pageBuffered(TrevantConvApp& app, FILE* f) {
    setvbuf(f, app.streamBuffer, _IOFBF, sizeof app.streamBuffer);
}

// Step 2: the output, a temporary file put in place only when complete;
// never the chord text itself.
int openOutput(TrevantConvApp& app, const conversionExtras& extras, const textSnapshot& text, fileReplace& out) {
    if (!extras.output) {
        std::string why;
        const std::string target = replaceTarget(app.smf1FileName, why);
        struct stat old{};
        if (!target.empty() && stat(target.c_str(), &old) == 0 && old.st_dev == text.source().st_dev &&
            old.st_ino == text.source().st_ino)
            return convSameFile;
        if (!out.open(app.smf1FileName, {extras.force}))
            return failWith(app, out.refusedWriteProtected() ? convOutputProtected : convNoOutput, out.why());
    }
    if (out.replaces(text.source())) return convSameFile;
    app.smfFilePtr = out.stream();
    if (!app.smfFilePtr) return failWith(app, convNoOutput, strerror(errno));
    pageBuffered(app, app.smfFilePtr);
    return convOk;
}

// Step 3: the walk, from the copy of the chord text into the output.
int walk(TrevantConvApp& app, const textSnapshot& text) {
    app.chdFilePtr = text.stream();
    errno = 0;
    const int walked = app.smfSave();
    // A write that failed left its reason; the stream's rest tried again
    // says it too.
    int error = errno;
    app.chdFilePtr = nullptr;
    bool written = !ferror(app.smfFilePtr) && !app.writer->failed();
    errno = 0;
    if (fflush(app.smfFilePtr) != 0) {
        written = false;
        error = errno ? errno : error;
    }
    const std::string writeError = !written && error ? strerror(error) : "";
    app.smfFilePtr = nullptr;
    if (app.stopped) return convCancelled;
    if (walked == walkNoText) return convNoText;
    if (const int track = app.writer->trackPastLimit(); track >= 0)
        return failWith(app, convTooLong, "its track " + std::to_string(track + 1) +
                                              " would pass 4 GiB, the most a track of a MIDI file holds: play fewer times");
    if (!written) return failWith(app, convWriteFailed, writeError);
    return convOk;
}

// Step 4: the commit, only of a whole file; anything else leaves no trace.
int commit(TrevantConvApp& app, int walked, fileReplace& out) {
    if (walked == convOk && !out.commit()) walked = failWith(app, convWriteFailed, out.why());
    if (walked != convOk) out.discard();
    return walked;
}

// The result, with its detail handed to whoever asked for it.
int reported(const TrevantConvApp& app, const conversionExtras& extras, int result) {
    if (extras.detail) *extras.detail = result == convOk ? std::string() : app.detail;
    return result;
}

int converted(TrevantConvApp& app, trvScript* scr, const conversionExtras& extras) {
    textSnapshot text;
    if (const int r = applyRecord(app, *scr, extras, text); r != convOk) return r;
    fileReplace own;
    fileReplace& out = extras.output ? *extras.output : own;
    if (const int r = openOutput(app, extras, text, out); r != convOk) return commit(app, r, out);
    int walked = walk(app, text);
    if (walked == convOk && extras.listener && !extras.listener->keepOutput()) walked = convWithheld;
    return commit(app, walked, out);
}

int walked(TrevantConvApp& app, trvScript* scr, const conversionExtras& extras) {
    textSnapshot text;
    if (const int r = applyRecord(app, *scr, extras, text); r != convOk) return r;
    // The writer runs as for a file, into the null device: the walk is the
    // same one, and costs no disk.
    app.smfFilePtr = fopen("/dev/null", "wb");
    if (!app.smfFilePtr) return failWith(app, convNoOutput, strerror(errno));
    FILE* nowhere = app.smfFilePtr;
    pageBuffered(app, nowhere);
    const int result = walk(app, text);
    fclose(nowhere);
    return result;
}

} // namespace

int convertByScript(trvScript* scr) { return convertByScript(scr, conversionExtras{}); }

// Each conversion an object of its own, on the heap: it holds the writer's
// block and the parts, too much for a thread's stack.
int convertByScript(trvScript* scr, const conversionExtras& extras) {
    const auto app = std::make_unique<TrevantConvApp>();
    return reported(*app, extras, converted(*app, scr, extras));
}

int walkByScript(trvScript* scr, const conversionExtras& extras) {
    const auto app = std::make_unique<TrevantConvApp>();
    return reported(*app, extras, walked(*app, scr, extras));
}

int headByScript(trvScript* scr, const conversionExtras& extras) {
    const auto owned = std::make_unique<TrevantConvApp>();
    TrevantConvApp& app = *owned;
    textSnapshot text;
    if (const int r = applyRecord(app, *scr, extras, text); r != convOk) return reported(app, extras, r);
    char cStr[kLineChars + 1];
    chordLines lines(text.stream());
    lines.rewind();
    app.readHead(lines, cStr);
    scr->module = static_cast<int16_t>(app.getModule());
    scr->tempo = static_cast<int16_t>(kTempoRange.nearest(app.getTempo()));
    for (const bandMember& m : band()) scr->*m.style = static_cast<int16_t>((app.*m.getStyle)());
    scr->leadSheet = app.leadSheet;
    for (int i = 0; i < 16; ++i) {
        const ChannelSetUpData& c = app.SMsetUp.Setter[i];
        scr->PChg[i] = c.PChange[1];
        scr->Vol[i] = c.Volume[2];
        scr->Pan[i] = c.Pan[2];
        scr->Exp[i] = c.Exp[2];
        scr->Rev[i] = c.Rev[2];
        scr->Chr[i] = c.Chorus[2];
    }
    return convOk;
}
