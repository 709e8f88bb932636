// trv_conv.cpp -- one conversion: settings from the record, the files, and the
// walk that reads the chord text once per track.

#include "conversion/trv_conv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversion/chord_text.h"
#include "smf/sm_init.h"
#include "smf/smf_conv.h"

TrevantConvApp TrevantConv;
int16_t fullMeasureTicks = 480;
trevantRole Dummy, banjoPicker, guitarPicker, mandolinPicker, fiddlePicker;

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
    int16_t measure;
    int tempo, module, banjo, guitar, mandolin, fiddle;

    static passStart now() {
        return {fullMeasureTicks,     TrevantConv.getTempo(), TrevantConv.getModule(), TrevantConv.getBarr(),
                TrevantConv.getGarr(), TrevantConv.getMarr(),  TrevantConv.getFarr()};
    }
    void restore() const {
        fullMeasureTicks = measure;
        TrevantConv.setTempo(tempo);
        TrevantConv.setModule(module);
        TrevantConv.setBarr(banjo);
        TrevantConv.setGarr(guitar);
        TrevantConv.setMarr(mandolin);
        TrevantConv.setFarr(fiddle);
        resetScanner();
    }
};

// Everything a conversion takes from earlier ones is reset, so the same chord
// text and record always give the same file.
void freshState() {
    for (trevantRole* r : {&Dummy, &banjoPicker, &guitarPicker, &mandolinPicker, &fiddlePicker}) {
        r->rNote = 0;
        r->nType = 0;
        r->bass1st = r->bass2nd = r->bass3rd = 0;
    }
    stepSigma = 0;
    keySig0 = keySig1 = 0;
    resetSetUp();
    resetScanner();
}

uint8_t dataByte(uint8_t v) { return std::min<uint8_t>(v, 127); }

// The record's channel values, as data bytes, into the set-up table.
void takeChannels(const trvScript& scr) {
    for (int i = 0; i < 16; ++i) {
        ChannelSetUpData& c = SMsetUp.Setter[i];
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

// Feeds every chord of the line cStr to play(code, chord); stops with the
// first -1 a pattern returns.
template <typename Play>
int chordsOfLine(ChordReader& cRead, char* cStr, Play play) {
    for (;;) {
        int check = cRead.nextChord(cStr);
        if (check == 0) return 0;
        // An over-filled bar leaves a negative remainder; its chord is played
        // as a chord of no length so no delta wraps.
        int ticks = std::max<int>(cRead.chordTicks, 0);
        if (play(check, cRead.chordStr, ticks) == -1) return -1;
    }
}

// The mode a new file gets from the umask.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

const char* convResultText(int result) {
    switch (result) {
    case convOk: return "converted";
    case convNoText: return "cannot open or read the chord text";
    case convNoOutput: return "cannot create the output file";
    case convWriteFailed: return "cannot write the output file";
    case convSameFile: return "the output file is the chord text itself";
    case convPatternFailed: return "a picking pattern failed";
    default: return "unknown failure";
    }
}

TrevantConvApp::TrevantConvApp()
    : chordFileName("short.rag"), smf1FileName("short.mid"), scriptFileName("short.scr"), smfFilePtr(nullptr),
      chdFilePtr(nullptr), scrFilePtr(nullptr), MtrkLength(0), lengthPos(0), writeFailed(false) {
    setModule(2);
    setGarr(6);
    setBarr(2);
    setMarr(1);
    setFarr(1);
    setTempo(120);
    fullMeasureTicks = 480;
}

int TrevantConvApp::smfSave() {
    MThd5Save(smfFilePtr);
    return chordSmfSaver(chordFileName);
}

int TrevantConvApp::chordSmfSaver(char* TxName) {
    FILE* songFPtr = fopen(TxName, "r");
    if (!songFPtr) return 1;
    ChordReader cRead;
    chordLines text(songFPtr);
    char cStr[kLineChars + 1];

    // Pre-scan: the head lines, up to the first bar line, set up the file.
    resetScanner();
    // A key line leaves its mark, so that only a key the chart names moves
    // with a transposition.
    constexpr int8_t kNoKeyLine = INT8_MIN;
    keySig0 = kNoKeyLine;
    {
        passLines head(text, practice.wins, nullptr);
        while (head.next(cStr) && cStr[0] != '|') {
            scrRead(cStr);
            setUpRead(cStr);
        }
    }
    if (keySig0 == kNoKeyLine) keySig0 = 0;
    else if (practice.transpose != 0) keySig0 = static_cast<int8_t>(transposedKey(keySig0, practice.transpose));
    const passStart start = passStart::now();

    // Every pass plays the same lines the same number of times, each time
    // through from the settings the pre-scan reached; restart(time) before
    // each time after the first.
    auto eachLine = [&](conversionListener* warn, auto line, auto restart) {
        for (int time = 0; time < practice.times; ++time) {
            if (time > 0) restart(time);
            text.rewind();
            passLines lines(text, practice.wins, time == 0 ? warn : nullptr);
            while (lines.next(cStr))
                if (line() == -1) return -1;
        }
        return 0;
    };

    // Track 1: metre, tempo, key and set-up; tempo and metre changes.
    start.restore();
    tempoShift = 0;
    MTrkHeadCondSave();
    auto conductorLine = [&] {
        metaRead(cStr);
        return chordsOfLine(cRead, cStr, [](int, char*, int ticks) { return memoUnderstandRest(SINGER, ticks); });
    };
    // A new time through starts in the chart's first metre and at its first
    // tempo, plus the speed step.
    auto conductorRestart = [&](int time) {
        const int16_t measure = fullMeasureTicks;
        const int tempo = getTempo();
        start.restore();
        tempoShift = time * practice.tempoStep;
        if (tempoShift != 0) setTempo(std::clamp(start.tempo + tempoShift, 20, 240));
        if (fullMeasureTicks != measure) metaTSigRec(static_cast<int16_t>(fullMeasureTicks / kTicksPerQuarter));
        if (getTempo() != tempo) metaTempoRec(static_cast<int16_t>(getTempo()));
    };
    if (eachLine(listener, conductorLine, conductorRestart) == -1) {
        fclose(songFPtr);
        return 2;
    }
    MTrkEOTSave();
    tempoShift = 0;

    // Tracks 2 to 5: banjo, guitar, mandolin, fiddle.
    for (int inst : {BANJO5G, GUITAR6, MANDLIN, FIDDLE}) {
        const int part = partIndex(inst);
        const bool plays = practice.plays(part);
        const int shift = practice.shift(part);
        start.restore();
        MTrkHeadSave();
        auto play = [inst, plays, shift](int code, char* name, int ticks) {
            if (!plays) return memoUnderstandMuted(inst, code, ticks);
            char moved[16];
            if (shift != 0) name = transposedName(name, shift, moved, sizeof moved);
            switch (code) {
            case 1: return memoUnderstand(inst, name, ticks);
            case 2: return memoUnderstandBrush(inst, name, ticks);
            default: return memoUnderstandRest(inst, ticks);
            }
        };
        auto partLine = [&] {
            scrRead(cStr);
            return chordsOfLine(cRead, cStr, play);
        };
        if (eachLine(nullptr, partLine, [&](int) { start.restore(); }) == -1) {
            fclose(songFPtr);
            return 2;
        }
        MTrkEOTSave();
    }

    // A read error partway (a folder, a failing disk) must not pass for the
    // end of the text.
    const bool readFailed = ferror(songFPtr) != 0;
    fclose(songFPtr);
    return readFailed ? 1 : 0;
}

void SoftWareInitializer() {
    Dummy.tuning(SINGER);
    banjoPicker.tuning(BANJO5G);
    guitarPicker.tuning(GUITAR6);
    mandolinPicker.tuning(MANDLIN);
    fiddlePicker.tuning(FIDDLE);
}

int convertByScript(trvScript* scr) { return convertByScript(scr, conversionExtras{}); }

int convertByScript(trvScript* scr, const conversionExtras& extras) {
    TrevantConvApp& app = TrevantConv;
    // Whatever happens, the listener is the caller's only for this call.
    struct listening {
        explicit listening(conversionListener* l) { TrevantConv.listener = l; }
        ~listening() { TrevantConv.listener = nullptr; }
    } watch(extras.listener);
    app.practice = extras.practice;
    copyName(app.chordFileName, sizeof app.chordFileName, scr->textName, sizeof scr->textName);
    copyName(app.smf1FileName, sizeof app.smf1FileName, scr->smfName, sizeof scr->smfName);
    freshState();
    SoftWareInitializer();
    putCapos(app.practice);
    // The walk reads the text six times: only a regular file can be read so.
    // A folder, a device or a pipe is refused before anything opens it.
    struct stat text{};
    if (stat(app.chordFileName, &text) != 0 || !S_ISREG(text.st_mode)) return convNoText;
    getBeat(app.chordFileName);
    app.setModule(scr->module);
    app.setTempo(scr->tempo);
    app.setBarr(scr->Barr);
    app.setGarr(scr->Garr);
    app.setMarr(scr->Marr);
    app.setFarr(scr->Farr);
    takeChannels(*scr);

    app.chdFilePtr = fopen(app.chordFileName, "r");
    if (!app.chdFilePtr) return convNoText;
    if (fstat(fileno(app.chdFilePtr), &text) != 0 || !S_ISREG(text.st_mode)) {
        fclose(app.chdFilePtr);
        app.chdFilePtr = nullptr;
        return convNoText;
    }
    auto closeText = [&app](int result) {
        fclose(app.chdFilePtr);
        app.chdFilePtr = nullptr;
        return result;
    };

    // The output is written beside its final name and renamed over it only
    // when complete: an existing file is replaced by a whole one or not at all.
    std::string out = app.smf1FileName;
    struct stat old{};
    const bool replacing = stat(out.c_str(), &old) == 0;
    if (replacing && old.st_dev == text.st_dev && old.st_ino == text.st_ino) return closeText(convSameFile);
    // Only a regular file is replaced: never a folder, a device or a pipe.
    if (replacing && !S_ISREG(old.st_mode)) return closeText(convNoOutput);
    if (out.empty()) return closeText(convNoOutput);
    // A link goes on naming the output: the file it points to is replaced.
    if (char* target = replacing ? realpath(out.c_str(), nullptr) : nullptr) {
        out = target;
        free(target);
    }

    std::string temp = out + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return closeText(convNoOutput);
    fchmod(fd, replacing ? (old.st_mode & 07777) : newFileMode());
    app.smfFilePtr = fdopen(fd, "wb");
    if (!app.smfFilePtr) {
        close(fd);
        unlink(temp.c_str());
        return closeText(convNoOutput);
    }
    // The notes go to the file past the stream in the writer's blocks; the
    // stream carries the heads, the set-up and the meta events, for which a
    // page is plenty (a larger buffer only grows the memory of long tunes,
    // whose conductor track is all tempo and metre changes).
    static char buffer[1 << 12];
    setvbuf(app.smfFilePtr, buffer, _IOFBF, sizeof buffer);

    tapeEventRec = tapeEventRecSC;
    tapeTickUp = tapeTickUpSC;
    app.setWriteFailed(false);
    const int walk = app.smfSave();

    bool written = !ferror(app.smfFilePtr) && !app.hasWriteFailed();
    written = fclose(app.smfFilePtr) == 0 && written;
    app.smfFilePtr = nullptr;

    int result = convOk;
    if (walk == 1) result = convNoText;
    else if (walk == 2) result = convPatternFailed;
    else if (!written) result = convWriteFailed;
    if (result == convOk && rename(temp.c_str(), out.c_str()) != 0) result = convWriteFailed;
    if (result != convOk) unlink(temp.c_str());
    return closeText(result);
}

void a_main() {
    trvScript scr{};
    strcpy(scr.textName, "short.rag");
    strcpy(scr.smfName, "my.mid");
    scr.module = 2;
    scr.beat = 4;
    scr.tempo = 120;
    scr.Barr = 2;
    scr.Garr = 4;
    scr.Marr = 1;
    scr.Farr = 1;
    for (int i = 0; i < 16; ++i) {
        scr.Vol[i] = scr.Pan[i] = scr.Exp[i] = 64;
        scr.Rev[i] = scr.Chr[i] = 32;
    }
    scr.PChg[1] = 16;
    scr.PChg[2] = 60;
    scr.PChg[3] = 58;
    scr.PChg[4] = 53;
    convertByScript(&scr);
}
