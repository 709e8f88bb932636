// conversion_check.cpp -- a conversion of arbitrary input and the checks on
// its file.
//
// Input: the chord text as it is; or a 0 byte, a settings record and then the
// chord text; or a 1 byte, a settings record, the practice settings and then
// the chord text. Record bytes, in order: banjo, guitar, mandolin and fiddle
// style (signed bytes, so values below and above every table come up), tempo,
// module and a beat the record ignores (16-bit little-endian), then the eight channel arrays of 16
// bytes. Practice bytes, in order: which record values win over the head
// lines (bit 0 all of them, bit 1 the tempo, bit 2 the guitar's style, bit 3
// the banjo's volume), the transposition, the four capos, the muted and the
// soloed parts (bits 0 to 3), the times through, the speed step and the
// count-in's bars (its volume the byte's upper seven bits), the swing, and
// the humanising (bit 0; the seed the upper seven bits), the bass's style
// (or none) and the voicing (or the chart's), each folded into its range. Fields an input is too short for keep the window's
// initial values, and practice settings stay off. Or a 2 byte, the user's
// settings file up to a 0 byte, and then the chord text: the file read as
// the command line reads it, its lines setting the record and the practice
// settings.

#include "fuzz/conversion_check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/fingerings.h"
#include "cli/options.h"
#include "conversion/listener_set.h"
#include "cli/svg.h"
#include "conversion/band.h"
#include "conversion/practice.h"
#include "conversion/shown_text.h"
#include "conversion/trv_conv.h"
#include "notation/musicxml.h"
#include "notation/tab.h"
#include "support/smf_reader.h"
#include "support/xml_check.h"

namespace fuzzcheck {

namespace {

struct Bytes {
    const uint8_t* p;
    size_t left;
    bool take(uint8_t& b) {
        if (left == 0) return false;
        b = *p++;
        --left;
        return true;
    }
    bool take(int16_t& v) {
        if (left < 2) return false;
        v = static_cast<int16_t>(p[0] | p[1] << 8);
        p += 2;
        left -= 2;
        return true;
    }
};

void readRecord(Bytes& in, trvScript& scr) {
    for (int16_t* style : {&scr.Barr, &scr.Garr, &scr.Marr, &scr.Farr}) {
        uint8_t b;
        if (!in.take(b)) return;
        *style = static_cast<int8_t>(b);
    }
    int16_t beats; // a field the record no longer has: the chord text sets the metre
    for (int16_t* field : {&scr.tempo, &scr.module, &beats})
        if (!in.take(*field)) return;
    for (uint8_t* array : {scr.Bank_M, scr.Bank_L, scr.PChg, scr.Vol, scr.Pan, scr.Exp, scr.Rev, scr.Chr})
        for (int i = 0; i < 16; ++i)
            if (!in.take(array[i])) return;
}

// The most bars a conversion under the sanitizers plays well within the
// fuzzer's timeout on a busy machine: every bar is also written as MusicXML
// (some 20 KB a bar) and read back whole to check it, about 4 ms a bar alone
// on a core, so 1,300 bars took 5 s and ran past 10 s beside other work.
constexpr uint64_t kMostFuzzedBars = 500;

// A byte folded into lo..hi.
int folded(uint8_t b, int lo, int hi) { return lo + b % (hi - lo + 1); }

void readPractice(Bytes& in, practiceSettings& p) {
    uint8_t b;
    if (!in.take(b)) return;
    if (b & 1) p.wins = recordWins::all();
    p.wins.tempo = p.wins.tempo || (b & 2);
    p.wins.style[1] = p.wins.style[1] || (b & 4);
    if (b & 8) p.wins.channel[1] |= valueVolume;
    if (!in.take(b)) return;
    p.transpose = folded(b, -kMaxTranspose, kMaxTranspose);
    for (int& capo : p.capo) {
        if (!in.take(b)) return;
        capo = folded(b, 0, kMaxCapo);
    }
    for (std::array<bool, kParts>* parts : {&p.mute, &p.solo}) {
        if (!in.take(b)) return;
        for (size_t i = 0; i < kParts; ++i) (*parts)[i] = b >> i & 1;
    }
    if (!in.take(b)) return;
    p.times = folded(b, 1, kMaxTimes);
    if (!in.take(b)) return;
    p.tempoStep = folded(b, -100, 100);
    if (!in.take(b)) return;
    p.countIn = folded(b, 0, kMaxCountIn);
    p.countInVolume = b >> 1;
    if (!in.take(b)) return;
    p.swing = folded(b, kMinSwing, kMaxSwing);
    if (!in.take(b)) return;
    p.humanize = b & 1;
    p.seed = b >> 1;
    if (!in.take(b)) return;
    p.bass = folded(b, -1, static_cast<int>(uprightBass().styles.size()) - 1);
    if (!in.take(b)) return;
    p.voicing = folded(b, -1, kVoicingPlayer);
}

// A control character as it would reach a terminal: C0 but the line's
// end, DEL, or C1 written in UTF-8.
bool rawControl(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80) return true;
    }
    return false;
}

// The settings file at the input's head, read by the command line of a
// conversion of text into out: whatever its lines hold, the command stays
// usable, and each line it cannot take is one warning naming the file and
// the line, with none of the line's bytes raw.
std::string readSettingsFile(Bytes& in, const std::string& dir, const std::string& text, const std::string& out,
                             trvScript& scr, practiceSettings& p) {
    const void* stop = memchr(in.p, 0, in.left);
    const size_t length = stop ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - in.p) : in.left;
    const std::string config = dir + "/config", path = config + "/trv-conv/settings";
    std::filesystem::create_directories(config + "/trv-conv");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return "cannot write the settings file";
    const bool written = length == 0 || fwrite(in.p, 1, length, f) == length;
    if (fclose(f) != 0 || !written) return "cannot write the settings file";
    in.p += length + (stop ? 1 : 0);
    in.left -= length + (stop ? 1 : 0);

    const char* before = getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    cli::request req;
    std::ostringstream said, warned;
    const int status = cli::parseCommandLine({text, "-o", out}, req, said, warned);
    if (before) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);

    const std::string warnings = warned.str();
    if (status != cli::kProceed) return "a settings file made the command unusable: " + warnings;
    const std::string prefix = "trv_conv: " + path + ":";
    for (size_t at = 0; at < warnings.size();) {
        const size_t end = warnings.find('\n', at);
        if (end == std::string::npos) return "settings: a warning with no line's end";
        const std::string line = warnings.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, prefix.size(), prefix) != 0) return "settings: a warning not naming the file: " + line;
        const size_t number = strspn(line.c_str() + prefix.size(), "0123456789");
        if (number == 0 || line.compare(prefix.size() + number, 11, ": warning: ") != 0)
            return "settings: a warning not naming its line: " + line;
        if (rawControl(line)) return "settings: a control character in a warning: " + shownText(line);
    }
    scr = req.scr;
    p = req.practice;
    return "";
}

// Every style the band can reach plays a pattern that advances its track:
// the record's numbers are in their tables, and no table entry is silent
// (a style line may pick any entry).
bool everyStyleAdvances(const trvScript& scr) {
    for (const bandMember& part : band()) {
        for (const styleEntry& e : part.styles)
            if (!e.play) return false;
        const int number = scr.*part.style;
        if (number < 0 || number >= static_cast<int>(part.styles.size())) return false;
    }
    return true;
}

// SysEx bodies are data bytes too, up to the closing F7.
std::string badSysEx(const smftest::Track& t) {
    for (const smftest::Event& e : t.events) {
        if (e.bytes[0] != 0xF0) continue;
        if (e.bytes.size() < 2 || e.bytes.back() != 0xF7) return "sysex without F7";
        for (size_t i = 1; i + 1 < e.bytes.size(); ++i)
            if (e.bytes[i] >= 0x80) return "sysex data byte above 127 at tick " + std::to_string(e.tick);
    }
    return "";
}

// Track 2 plays on channel 2, and so on to the fiddle's track 5 on channel 5.
std::string foreignChannel(const smftest::Track& t, int channel) {
    for (const smftest::Event& e : t.events) {
        const int kind = e.bytes[0] & 0xF0;
        if ((kind == 0x90 || kind == 0x80) && (e.bytes[0] & 0x0F) + 1 != channel)
            return "note on channel " + std::to_string((e.bytes[0] & 0x0F) + 1);
    }
    return "";
}

size_t entries(const std::string& dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++n;
        closedir(d);
    }
    return n;
}

std::vector<uint8_t> contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t chunk[1 << 14];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        fclose(f);
    }
    return bytes;
}

// The band's five tracks, then the bass's on channel 6 and the count-in's on
// the percussion channel.
std::string checkFile(const trvScript& scr, const practiceSettings& p, const std::vector<uint8_t>& bytes) {
    smftest::File f;
    std::string error;
    if (!smftest::parse(bytes, f, error)) return "invalid file: " + error;
    const size_t tracks = 5 + static_cast<size_t>(p.extraTracks());
    if (f.format != 1 || f.trackCount != tracks || f.tracks.size() != tracks || f.division != 120)
        return "not a format-1 file of " + std::to_string(tracks) + " tracks at 120 ticks";
    for (size_t t = 0; t < tracks; ++t) {
        const std::string track = "track " + std::to_string(t + 1) + ": ";
        if (std::string e = badSysEx(f.tracks[t]); !e.empty()) return track + e;
        if (std::string e = smftest::unreleasedNotes(f.tracks[t]); !e.empty()) return track + "left sounding " + e;
        // A fret-searched voicing may still put the guitar's or the banjo's
        // bass string on a key that sounds: a limit of the default reading
        // kept for its bytes, so only orphan note-offs are faults there.
        // Humanised, a note of a key ends before the next of that key starts.
        if (std::string e = smftest::noteFaults(f.tracks[t], p.humanize); !e.empty()) return track + e;
        const int channel = t < 5 ? static_cast<int>(t) + 1
                            : t == 5 && p.bass >= 0 ? uprightBass().channel
                                                    : kCountInChannel;
        if (t > 0)
            if (std::string e = foreignChannel(f.tracks[t], channel); !e.empty()) return track + e;
    }
    if (everyStyleAdvances(scr))
        for (size_t t = 1; t < 5 + (p.bass >= 0 ? 1u : 0u); ++t)
            if (f.tracks[t].endTick != f.tracks[0].endTick)
                return "track " + std::to_string(t + 1) + " ends at " + std::to_string(f.tracks[t].endTick) +
                       ", track 1 at " + std::to_string(f.tracks[0].endTick);
    return "";
}

// The chords that last, as the first part plays them: one tablature line each.
struct lastingChords : conversionListener {
    std::vector<std::string> names;
    std::vector<int> kinds;
    void chord(const chordPlayed& c) override {
        if (c.part != 0 || c.ticks == 0) return;
        names.emplace_back(c.name);
        kinds.push_back(c.kind);
    }
};

// A fret list: "rest", or frets from the nut joined by '-'.
bool isFrets(const std::string& s) {
    if (s == "rest") return true;
    // Each string a fret number, or x for a string the shape leaves out.
    bool fret = false, muted = false;
    for (char c : s) {
        if (c == '-' && (fret || muted)) fret = muted = false;
        else if (c >= '0' && c <= '9' && !muted) fret = true;
        else if (c == 'x' && !fret && !muted) muted = true;
        else return false;
    }
    return fret || muted;
}

// Every line of the tablature: the chord's name, then "rest" for a rest, or
// each part in the band's order with its frets, and the bass's last when
// one plays.
std::string checkFingerings(const std::string& text, const lastingChords& chords, bool bass) {
    std::vector<const char*> parts;
    for (const bandMember& m : band()) parts.push_back(m.name);
    if (bass) parts.push_back(uprightBass().name);
    size_t at = 0;
    for (size_t i = 0; i < chords.names.size(); ++i) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return "fingerings: " + std::to_string(i) + " lines for " +
                                              std::to_string(chords.names.size()) + " chords";
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::string& name = chords.names[i];
        const std::string where = "fingerings line " + std::to_string(i + 1) + ": ";
        if (line.compare(0, name.size(), name) != 0 || line.size() < name.size() + 2 || line[name.size()] != ' ')
            return where + "does not start with the chord's name";
        std::vector<std::string> words;
        for (size_t p = name.size(); p < line.size();) {
            if (line[p] == ' ') {
                ++p;
                continue;
            }
            const size_t q = std::min(line.find(' ', p), line.size());
            words.push_back(line.substr(p, q - p));
            p = q;
            // A capoed part's label says where its capo is: "banjo (capo 2)".
            if (words.size() >= 2 && words[words.size() - 2] == "(capo" && words.back().back() == ')')
                words.resize(words.size() - 2);
        }
        if (chords.kinds[i] == kindRest) {
            if (words != std::vector<std::string>{"rest"}) return where + "a rest not shown as one";
            continue;
        }
        if (words.size() != 2 * parts.size()) return where + "not every part shown";
        for (size_t m = 0; m < parts.size(); ++m)
            if (words[2 * m] != parts[m] || !isFrets(words[2 * m + 1])) return where + "bad part " + words[2 * m];
    }
    if (at != text.size()) return "fingerings: more lines than chords";
    return "";
}

// The chart converted again, read from a pipe as standard input is, into
// the same output with no listener: the file is the one made before.
std::string fromStandardInput(trvScript scr, conversionExtras extras, const Bytes& text,
                              const std::vector<uint8_t>& before) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "cannot make a pipe";
    // The fuzzer's inputs are far below a pipe's buffer: all of it fits.
    const size_t fits = std::min<size_t>(text.left, 1 << 16);
    const bool written = fits == 0 || write(pipeFds[1], text.p, fits) == ssize_t(fits);
    close(pipeFds[1]);
    if (!written || fits < text.left) {
        close(pipeFds[0]);
        return "";
    }
    extras.listener = nullptr;
    extras.textFd = pipeFds[0];
    scr.textName = "-";
    const int result = convertByScript(&scr, extras);
    close(pipeFds[0]);
    if (result != convOk) return std::string("conversion from standard input failed: ") + convResultText(result);
    if (contents(scr.smfName) != before) return "the file from standard input differs from the first conversion's";
    return "";
}

} // namespace

// What a listener writes into a FILE, as text; false when it failed.
template <typename Write>
bool writtenText(std::string& text, Write write) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    if (!out) return false;
    const bool ok = write(out);
    fclose(out);
    text.assign(buf, size);
    free(buf);
    return ok;
}

// The tablature: systems of whole lines no wider than asked, each a string's
// line between the chord names and the beat grid.
std::string checkTab(const std::string& text, size_t width) {
    size_t at = 0;
    for (size_t line = 1; at < text.size(); ++line) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) return "tab: an unfinished line";
        if (end - at > width) return "tab: line " + std::to_string(line) + " wider than " + std::to_string(width);
        at = end + 1;
    }
    return "";
}

std::string convertAndCheck(const uint8_t* data, size_t size, const std::string& dir, std::vector<uint8_t>* file,
                            std::string* score) {
    trvScript scr = initialScript();
    conversionExtras extras;
    Bytes in{data, size};
    const std::string text = dir + "/tune.rag", out = dir + "/tune.mid";
    if (size > 0 && (data[0] == 0 || data[0] == 1)) {
        in.p++;
        in.left--;
        readRecord(in, scr);
        if (data[0] == 1) readPractice(in, extras.practice);
    } else if (size > 0 && data[0] == 2) {
        in.p++;
        in.left--;
        if (std::string e = readSettingsFile(in, dir, text, out, scr, extras.practice); !e.empty()) return e;
    }
    FILE* f = fopen(text.c_str(), "wb");
    if (!f) return "cannot write the chord text";
    const bool written = in.left == 0 || fwrite(in.p, 1, in.left, f) == in.left;
    if (fclose(f) != 0 || !written) return "cannot write the chord text";
    scr.textName = text;
    scr.smfName = out;

    // A chart playing this long (99 times through a few repeats) would
    // outlast the fuzzer's timeout: that it is counted at once is all that is
    // checked, and past the file's clock, that it is refused.
    {
        FILE* counted = fopen(text.c_str(), "rb");
        if (!counted) return "cannot read the chord text back";
        chordLines lines(counted);
        const uint64_t bars = playedBars(lines, extras.practice.times);
        fclose(counted);
        if (bars > kMostPlayedBars) {
            if (convertByScript(&scr, extras) != convTooLong) return "a chart past the file's clock not refused";
            remove(text.c_str());
            return entries(dir) == 0 ? "" : "a file was left after a refusal";
        }
        if (bars > kMostFuzzedBars) {
            remove(text.c_str());
            return "";
        }
    }

    // The fingerings and the picture listen to the conversion.
    cli::fingeringListener fingerings;
    cli::pianoRollListener picture;
    lastingChords lasting;
    const std::unique_ptr<FILE, int (*)(FILE*)> scoreFile(notation::scratchFile(), fclose);
    if (!scoreFile) return "cannot open a scratch file for the score";
    notation::musicXmlListener musicxml(scoreFile.get());
    constexpr int kTabWidth = 80;
    notation::tabListener tab({}, kTabWidth);
    listenerSet heard;
    for (conversionListener* l :
         std::initializer_list<conversionListener*>{&fingerings, &picture, &lasting, &musicxml, &tab})
        heard.add(l);
    extras.listener = heard.any();
    const int result = convertByScript(&scr, extras);
    // Bars or a section the settings ask for may not be in the chart: that
    // is refused, and nothing is written.
    if (result == convNoBars && (extras.practice.bars.any() || !extras.practice.section.empty())) {
        remove(text.c_str());
        return entries(dir) == 0 ? "" : "a file was left after a refusal";
    }
    if (result != convOk) return std::string("conversion failed: ") + convResultText(result);

    std::ostringstream tablature;
    if (!fingerings.write(tablature)) return "fingerings: " + fingerings.why();
    if (std::string e = checkFingerings(tablature.str(), lasting, extras.practice.bass >= 0); !e.empty()) return e;
    // The walk without a file tells the same.
    cli::fingeringListener walked;
    extras.listener = &walked;
    if (walkByScript(&scr, extras) != convOk) return "the walk without a file failed";
    std::ostringstream again;
    if (!walked.write(again) || again.str() != tablature.str()) return "fingerings of the walk without a file differ";

    char* svg = nullptr;
    size_t svgSize = 0;
    FILE* drawn = open_memstream(&svg, &svgSize);
    if (!drawn) return "cannot draw the picture";
    const bool pictured = picture.write(drawn, "tune.rag");
    fclose(drawn);
    const std::string xml(svg, svgSize);
    free(svg);
    if (!pictured) return "picture: " + picture.why();
    if (std::string e = xmltest::fault(xml); !e.empty()) return "picture not well-formed: " + e;
    std::string xmlScore, tabText;
    const bool scored = musicxml.finishScore("tune");
    xmlScore.resize(static_cast<size_t>(ftello(scoreFile.get())));
    rewind(scoreFile.get());
    xmlScore.resize(fread(xmlScore.data(), 1, xmlScore.size(), scoreFile.get()));
    if (!scored) return "score: " + musicxml.why();
    if (std::string e = xmltest::fault(xmlScore); !e.empty()) return "score not well-formed: " + e;
    if (score) *score = xmlScore;
    if (!writtenText(tabText, [&](FILE* f) { return tab.write(f); })) return "tab: " + tab.why();
    if (std::string e = checkTab(tabText, kTabWidth); !e.empty()) return e;
    if (entries(dir) != 2) return "a temporary file was left behind";
    const std::vector<uint8_t> bytes = contents(out);
    std::string fault = checkFile(scr, extras.practice, bytes);
    // Again, the chart from standard input (a pipe), nobody listening: the
    // same bytes.
    if (fault.empty()) fault = fromStandardInput(scr, extras, in, bytes);
    if (fault.empty() && entries(dir) != 2) fault = "a temporary file was left behind reading standard input";
    if (file) *file = bytes;
    remove(text.c_str());
    remove(out.c_str());
    return fault;
}

} // namespace fuzzcheck
