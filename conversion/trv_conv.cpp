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
#include <optional>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/chart_checks.h"
#include "conversion/chord_text.h"
#include "conversion/file_replace.h"
#include "conversion/text_snapshot.h"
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
    int tempo, module;
    std::vector<int> styles; // by band row

    static passStart now() {
        passStart p{fullMeasureTicks, TrevantConv.getTempo(), TrevantConv.getModule(), {}};
        for (const bandMember& m : band()) p.styles.push_back((TrevantConv.*m.getStyle)());
        return p;
    }
    void restore() const {
        fullMeasureTicks = measure;
        TrevantConv.setTempo(tempo);
        TrevantConv.setModule(module);
        for (size_t i = 0; i < band().size(); ++i) (TrevantConv.*band()[i].setStyle)(styles[i]);
        resetScanner();
    }
};

// Everything a conversion takes from earlier ones is reset, so the same chord
// text and record always give the same file.
void freshState() {
    auto fresh = [](trevantRole& r) {
        r.rNote = 0;
        r.nType = 0;
        r.bass1st = r.bass2nd = r.bass3rd = 0;
    };
    fresh(Dummy);
    for (const bandMember& m : band()) fresh(*m.role);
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

} // namespace

const char* convResultText(int result) {
    switch (result) {
    case convOk: return "converted";
    case convNoText: return "cannot open or read the chord text";
    case convNoOutput: return "cannot create the output file";
    case convWriteFailed: return "cannot write the output file";
    case convSameFile: return "the output file is the chord text itself";
    case convPatternFailed: return "a picking pattern failed";
    case convOutputProtected: return "the output file is write-protected";
    case convWithheld: return "the chart has warnings, so no file was written";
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
    return chordSmfSaver(chdFilePtr);
}

int TrevantConvApp::chordSmfSaver(FILE* songFPtr) {
    if (!songFPtr) return 1;
    ChordReader cRead;
    char cStr[kLineChars + 1];
    chordLines text(songFPtr);
    text.rewind();

    // Pre-scan: the head lines, up to the first bar line, set up the file.
    resetScanner();
    while (text.next(cStr) && cStr[0] != '|') {
        scrRead(cStr);
        setUpRead(cStr);
    }
    const passStart start = passStart::now();

    // Track 1: metre, tempo, key and set-up; tempo and metre changes. This
    // pass alone checks the chart, when anyone listens, so every place is
    // reported once.
    std::optional<chartChecks> checks;
    if (listener) checks.emplace(*listener);
    cRead.checks = checks ? &*checks : nullptr;
    start.restore();
    MTrkHeadCondSave();
    text.rewind();
    while (text.next(cStr)) {
        if (checks) checks->startPiece(text.lineNumber(), text.pieceColumn(), cStr);
        metaRead(cStr);
        if (chordsOfLine(cRead, cStr, [](int, char*, int ticks) { return memoUnderstandRest(SINGER, ticks); }) ==
            -1)
            return 2;
    }
    if (checks) checks->finish();
    cRead.checks = nullptr;
    MTrkEOTSave();

    // A track for each part of the band, in the table's order.
    for (const bandMember& member : band()) {
        const int inst = member.inst;
        start.restore();
        MTrkHeadSave();
        text.rewind();
        while (text.next(cStr)) {
            scrRead(cStr);
            auto play = [inst](int code, char* name, int ticks) {
                switch (code) {
                case 1: return memoUnderstand(inst, name, ticks);
                case 2: return memoUnderstandBrush(inst, name, ticks);
                default: return memoUnderstandRest(inst, ticks);
                }
            };
            if (chordsOfLine(cRead, cStr, play) == -1) return 2;
        }
        MTrkEOTSave();
    }

    // A read error partway (a folder, a failing disk) must not pass for the
    // end of the text.
    return ferror(songFPtr) != 0 ? 1 : 0;
}

void SoftWareInitializer() {
    Dummy.tuning(SINGER);
    for (const bandMember& m : band()) m.role->tuning(m.inst);
}

namespace {

std::string lastDetail;

int failWith(int result, const std::string& detail) {
    lastDetail = detail;
    return result;
}

// Step 1: the record's settings, over a fresh state and what the chord
// text's first line set. The chord text is copied once: the walk reads it
// six times, and every pass must see the same bytes. Only a regular file is
// taken by name (opened without waiting, so a named pipe or a device is
// refused).
int applyRecord(TrevantConvApp& app, const trvScript& scr, const conversionExtras& extras, textSnapshot& text) {
    copyName(app.chordFileName, sizeof app.chordFileName, scr.textName, sizeof scr.textName);
    copyName(app.smf1FileName, sizeof app.smf1FileName, scr.smfName, sizeof scr.smfName);
    freshState();
    SoftWareInitializer();
    if (!(extras.textFd >= 0 ? text.takeAll(extras.textFd) : text.take(app.chordFileName)))
        return failWith(convNoText, text.why());
    getBeat(text.stream());
    app.setModule(scr.module);
    app.setTempo(scr.tempo);
    for (const bandMember& m : band()) (app.*m.setStyle)(scr.*m.style);
    takeChannels(scr);
    return convOk;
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
            return failWith(out.refusedWriteProtected() ? convOutputProtected : convNoOutput, out.why());
    }
    if (out.replaces(text.source())) return convSameFile;
    // The notes go to the file past the stream in the writer's blocks; the
    // stream carries the heads, the set-up and the meta events, for which a
    // page is plenty (a larger buffer only grows the memory of long tunes,
    // whose conductor track is all tempo and metre changes).
    app.smfFilePtr = out.stream();
    if (!app.smfFilePtr) return failWith(convNoOutput, strerror(errno));
    static char buffer[1 << 12];
    setvbuf(app.smfFilePtr, buffer, _IOFBF, sizeof buffer);
    return convOk;
}

// Step 3: the walk, from the copy of the chord text into the output.
int walk(TrevantConvApp& app, const textSnapshot& text) {
    tapeEventRec = tapeEventRecSC;
    tapeTickUp = tapeTickUpSC;
    app.setWriteFailed(false);
    app.chdFilePtr = text.stream();
    const int walked = app.smfSave();
    app.chdFilePtr = nullptr;
    bool written = !ferror(app.smfFilePtr) && !app.hasWriteFailed();
    // A failed write says why when the stream tries its rest again.
    errno = 0;
    written = fflush(app.smfFilePtr) == 0 && written;
    const std::string writeError = errno ? strerror(errno) : "";
    app.smfFilePtr = nullptr;
    if (walked == 1) return convNoText;
    if (walked == 2) return convPatternFailed;
    if (!written) return failWith(convWriteFailed, writeError);
    return convOk;
}

// Step 4: the commit, only of a whole file; anything else leaves no trace.
int commit(int walked, fileReplace& out) {
    if (walked == convOk && !out.commit()) walked = failWith(convWriteFailed, out.why());
    if (walked != convOk) out.discard();
    return walked;
}

} // namespace

const char* convResultDetail() { return lastDetail.c_str(); }

int convertByScript(trvScript* scr) { return convertByScript(scr, conversionExtras{}); }

int convertByScript(trvScript* scr, const conversionExtras& extras) {
    TrevantConvApp& app = TrevantConv;
    // Whatever happens, the listener is the caller's only for this call.
    struct listening {
        explicit listening(conversionListener* l) { TrevantConv.listener = l; }
        ~listening() { TrevantConv.listener = nullptr; }
    } watch(extras.listener);
    lastDetail.clear();
    textSnapshot text;
    if (const int r = applyRecord(app, *scr, extras, text); r != convOk) return r;
    fileReplace own;
    fileReplace& out = extras.output ? *extras.output : own;
    if (const int r = openOutput(app, extras, text, out); r != convOk) return commit(r, out);
    int walked = walk(app, text);
    if (walked == convOk && extras.listener && !extras.listener->keepOutput()) walked = convWithheld;
    return commit(walked, out);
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
