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

// Feeds every chord of the line cStr to play(kind, chord); stops with the
// first failure a pattern returns.
template <typename Play>
int chordsOfLine(ChordReader& cRead, char* cStr, Play play) {
    for (;;) {
        int check = cRead.nextChord(cStr);
        if (check == scanLineEnd) return 0;
        // An over-filled bar leaves a negative remainder; its chord is played
        // as a chord of no length so no delta wraps.
        int ticks = std::max<int>(cRead.chordTicks, 0);
        if (play(check, cRead.chordStr, ticks) == kPatternFailed) return kPatternFailed;
    }
}

// The band's parts in the order of their tracks, as the listener numbers them.
constexpr instrument kParts[] = {BANJO5G, GUITAR6, MANDLIN, FIDDLE};
trevantRole* const kRoles[] = {&banjoPicker, &guitarPicker, &mandolinPicker, &fiddlePicker};

// Tells the listener what a part played for one chord: what the pattern
// fretted, if it voiced the chord at all.
void tellChord(conversionListener& l, int part, const trevantRole& role, bool voiced, const chordPlayed& base) {
    chordPlayed c = base;
    c.part = part;
    c.inst = kParts[part];
    c.style = styleOf(c.inst); // no pattern changes a style
    c.sounds = voiced;
    if (voiced) {
        c.root = role.rNote;
        c.type = role.nType;
        c.strings = std::clamp<int>(role.stringNumber, 0, 12);
        for (int s = 0; s < c.strings; ++s) {
            c.fret[s] = static_cast<int8_t>(role.mString[s].PlayFret);
            c.note[s] = static_cast<int8_t>(role.mString[s].PlayNote);
        }
    }
    for (int s = c.strings; s < 12; ++s) c.fret[s] = c.note[s] = -1;
    l.chord(c);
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
    if (!songFPtr) return walkNoText;
    conversionListener* const listener = this->listener;
    ChordReader cRead;
    char cStr[kLineChars + 1];
    chordLines text(songFPtr);

    // Pre-scan: the head lines, up to the first bar line, set up the file.
    resetScanner();
    while (text.next(cStr) && cStr[0] != '|') {
        scrRead(cStr);
        setUpRead(cStr);
    }
    const passStart start = passStart::now();

    // Track 1: metre, tempo, key and set-up; tempo and metre changes.
    start.restore();
    MTrkHeadCondSave();
    text.rewind();
    while (text.next(cStr)) {
        metaRead(cStr);
        if (chordsOfLine(cRead, cStr, [](int, char*, int ticks) { return memoUnderstandRest(SINGER, ticks); }) ==
            kPatternFailed) {
            fclose(songFPtr);
            return walkPatternFailed;
        }
    }
    MTrkEOTSave();

    // Tracks 2 to 5: banjo, guitar, mandolin, fiddle.
    for (int part = 0; part < 4; ++part) {
        const int inst = kParts[part];
        start.restore();
        MTrkHeadSave();
        text.rewind();
        trevantRole& role = *kRoles[part];
        uint32_t now = static_cast<uint32_t>(fullMeasureTicks); // the lead-in
        while (text.next(cStr)) {
            scrRead(cStr);
            auto play = [inst](int kind, char* name, int ticks) {
                switch (kind) {
                case kindChord: return memoUnderstand(inst, name, ticks);
                case kindBrush: return memoUnderstandBrush(inst, name, ticks);
                default: return memoUnderstandRest(inst, ticks);
                }
            };
            // A listener is told each chord as the part played it; the role
            // counts its voicings, so a change is the pattern's own fretting
            // of this chord. A loop apart from the plain one, which stays as
            // lean as a walk without a listener needs.
            auto heard = [&](int kind, char* name, int ticks) {
                const uint32_t voicings = role.voicings;
                const int played = play(kind, name, ticks);
                chordPlayed c;
                c.start = now;
                c.ticks = ticks;
                c.name = name;
                c.kind = kind;
                c.at = {text.lineNumber(), text.pieceColumn() + cRead.chordAt + 1};
                tellChord(*listener, part, role, role.voicings != voicings, c);
                now += static_cast<uint32_t>(ticks);
                return played;
            };
            const int line = listener ? chordsOfLine(cRead, cStr, heard) : chordsOfLine(cRead, cStr, play);
            if (line == kPatternFailed) {
                fclose(songFPtr);
                return walkPatternFailed;
            }
        }
        MTrkEOTSave();
    }

    // A read error partway (a folder, a failing disk) must not pass for the
    // end of the text.
    const bool readFailed = ferror(songFPtr) != 0;
    fclose(songFPtr);
    return readFailed ? walkNoText : walkDone;
}

void SoftWareInitializer() {
    Dummy.tuning(SINGER);
    banjoPicker.tuning(BANJO5G);
    guitarPicker.tuning(GUITAR6);
    mandolinPicker.tuning(MANDLIN);
    fiddlePicker.tuning(FIDDLE);
}

int convertByScript(trvScript* scr) { return convertByScript(scr, conversionExtras{}); }

namespace {

// Whatever happens, the listener is the caller's only for this call.
struct listening {
    explicit listening(conversionListener* l) {
        TrevantConv.listener = l;
        TrevantConv.eventListener = l && l->wantsEvents() ? l : nullptr;
    }
    ~listening() { TrevantConv.listener = TrevantConv.eventListener = nullptr; }
};

// The first steps of every conversion: the record's settings applied and the
// chord text opened (held in chdFilePtr). convOk or convNoText.
int takeRecord(const trvScript& scr, struct stat& text) {
    TrevantConvApp& app = TrevantConv;
    copyName(app.chordFileName, sizeof app.chordFileName, scr.textName, sizeof scr.textName);
    copyName(app.smf1FileName, sizeof app.smf1FileName, scr.smfName, sizeof scr.smfName);
    freshState();
    SoftWareInitializer();
    // The walk reads the text six times: only a regular file can be read so.
    // A folder, a device or a pipe is refused before anything opens it.
    if (stat(app.chordFileName, &text) != 0 || !S_ISREG(text.st_mode)) return convNoText;
    getBeat(app.chordFileName);
    app.setModule(scr.module);
    app.setTempo(scr.tempo);
    app.setBarr(scr.Barr);
    app.setGarr(scr.Garr);
    app.setMarr(scr.Marr);
    app.setFarr(scr.Farr);
    takeChannels(scr);

    app.chdFilePtr = fopen(app.chordFileName, "r");
    if (!app.chdFilePtr) return convNoText;
    if (fstat(fileno(app.chdFilePtr), &text) != 0 || !S_ISREG(text.st_mode)) {
        fclose(app.chdFilePtr);
        app.chdFilePtr = nullptr;
        return convNoText;
    }
    return convOk;
}

int closeText(int result) {
    fclose(TrevantConv.chdFilePtr);
    TrevantConv.chdFilePtr = nullptr;
    return result;
}

// The walk into out, which is closed after: convOk when the file is whole.
int walkInto(FILE* out) {
    TrevantConvApp& app = TrevantConv;
    app.smfFilePtr = out;
    // The notes go to the file past the stream in the writer's blocks; the
    // stream carries the heads, the set-up and the meta events, for which a
    // page is plenty (a larger buffer only grows the memory of long tunes,
    // whose conductor track is all tempo and metre changes).
    static char buffer[1 << 12];
    setvbuf(app.smfFilePtr, buffer, _IOFBF, sizeof buffer);

    // A listener of every event hears them through the hook; the writer's
    // own hooks otherwise, which lets the figures write past them.
    tapeEventRec = app.eventListener ? tapeEventRecHeard : tapeEventRecSC;
    tapeTickUp = tapeTickUpSC;
    app.setWriteFailed(false);
    const int walk = app.smfSave();

    bool written = !ferror(app.smfFilePtr) && !app.hasWriteFailed();
    written = fclose(app.smfFilePtr) == 0 && written;
    app.smfFilePtr = nullptr;

    if (walk == walkNoText) return convNoText;
    if (walk == walkPatternFailed) return convPatternFailed;
    return written ? convOk : convWriteFailed;
}

} // namespace

int convertByScript(trvScript* scr, const conversionExtras& extras) {
    TrevantConvApp& app = TrevantConv;
    listening watch(extras.listener);
    struct stat text{};
    if (const int taken = takeRecord(*scr, text); taken != convOk) return taken;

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
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return closeText(convNoOutput);
    }
    int result = walkInto(file);
    if (result == convOk && rename(temp.c_str(), out.c_str()) != 0) result = convWriteFailed;
    if (result != convOk) unlink(temp.c_str());
    return closeText(result);
}

int walkByScript(trvScript* scr, const conversionExtras& extras) {
    listening watch(extras.listener);
    struct stat text{};
    if (const int taken = takeRecord(*scr, text); taken != convOk) return taken;
    // The writer runs as for a file, into the null device: the walk is the
    // same one, and costs no disk.
    FILE* nowhere = fopen("/dev/null", "wb");
    if (!nowhere) return closeText(convNoOutput);
    return closeText(walkInto(nowhere));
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
