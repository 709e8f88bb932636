// run.cpp -- one request carried out, input by input.

#include "cli/run.h"

#include <csignal>
#include <cstring>
#include <thread>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/chord_walk.h"
#include "cli/play.h"
#include "cli/names.h"
#include "cli/render.h"
#include "cli/smf_notes.h"
#include "cli/svg.h"
#include "cli/temp_file.h"
#include "conversion/trv_conv.h"

namespace cli {

namespace {

// The record holds paths of up to this many bytes.
constexpr size_t kMaxPath = sizeof(trvScript::textName) - 1;

void listStyles(std::ostream& out) {
    const trvScript initial = initialScript();
    for (const bandMember& m : band()) {
        out << m.name << " (--" << m.name << ")\n";
        for (size_t i = 0; i < m.styles.styles.size(); ++i) {
            out << "  " << m.styles.styles[i].label;
            if (static_cast<int>(i) == initial.*m.style) out << "  (default)";
            out << "\n";
        }
    }
}

void listTones(std::ostream& out, int module) {
    out << moduleLabel(module) << " tones (--module " << moduleShortName(module)
        << "); --tone takes the name or the number\n";
    const std::vector<std::string> names = toneNames(module);
    const std::array<uint8_t, 4> preset = moduleTones(module);
    for (size_t p = 0; p < names.size(); ++p) {
        std::string line = names[p];
        std::string owners;
        for (size_t i = 0; i < band().size(); ++i)
            if (preset[i] == p) owners += std::string(owners.empty() ? "" : ", ") + band()[i].name;
        out << std::setw(5) << p << "  " << line;
        if (!owners.empty()) out << std::string(line.size() < 18 ? 18 - line.size() : 1, ' ') << "(" << owners << ")";
        out << "\n";
    }
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool copyToStream(const std::string& path, std::ostream& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out << in.rdbuf();
    out.flush();
    return static_cast<bool>(out);
}

bool writeWhole(const std::string& path, const std::string& text) {
    tempBeside temp(path);
    if (!temp.ok()) return false;
    {
        std::ofstream f(temp.path(), std::ios::binary | std::ios::trunc);
        f << text;
        f.close();
        if (!f) return false;
    }
    return temp.commit();
}

volatile sig_atomic_t interrupted = 0;

void noteInterrupt(int) { interrupted = 1; }

// Plays midi until it ends or Ctrl-C; on a terminal the bar and the time
// are shown in place. 0, 1 with a message, or 130 when stopped by Ctrl-C.
int playForUser(const request& req, const std::string& input, const std::string& midi, std::ostream& err,
                bool onTerminal) {
    struct sigaction catcher = {}, oldInt = {}, oldTerm = {};
    catcher.sa_handler = noteInterrupt;
    sigemptyset(&catcher.sa_mask);
    interrupted = 0;
    sigaction(SIGINT, &catcher, &oldInt);
    sigaction(SIGTERM, &catcher, &oldTerm);
    int status = 0;
    {
        playSession session;
        std::string why;
        if (!session.load(req.soundfont, why) || !session.play(midi, req.audioDriver, req.loop, why)) {
            err << "trv_conv: " << input << ": " << why << "\n";
            status = 1;
        }
        std::string shown;
        while (status == 0 && !interrupted && session.playing()) {
            if (onTerminal) {
                std::string line = "playing " + positionText(session.where());
                if (line != shown) {
                    err << "\r" << line << std::string(shown.size() > line.size() ? shown.size() - line.size() : 0, ' ')
                        << std::flush;
                    shown = line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        session.stop();
        if (!shown.empty()) err << "\n";
    }
    if (status == 0 && interrupted) status = 128 + SIGINT;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return status;
}

// One chord text: converted, then printed, drawn and rendered as asked.
int runOne(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar) {
    auto fail = [&err](const std::string& file, const std::string& what) {
        err << "trv_conv: " << file << ": " << what << "\n";
        return 1;
    };
    trvScript scr = req.scr;
    if (input.size() > kMaxPath) return fail(input, "the path is longer than 127 bytes; use a shorter one");

    // Only standard output and a MIDI file only played need a folder of
    // their own (made and removed in the system's temporary place, often a
    // crowded one).
    std::optional<tempFolder> temp;
    auto tempFile = [&temp](const std::string& name) {
        if (!temp) temp.emplace();
        return temp->ok() ? temp->file(name) : std::string();
    };
    std::string midi;
    if (!req.fingeringsOnly()) {
        if (req.output == "-" || (req.play && req.output.empty())) {
            midi = tempFile("out.mid");
            if (midi.empty()) return fail(req.output.empty() ? input : "-", "cannot create a temporary file");
        } else {
            midi = req.output.empty() ? besideInput(input, ".mid") : req.output;
        }
        if (midi.size() > kMaxPath) return fail(midi, "the path is longer than 127 bytes; use a shorter one");
        strcpy(scr.textName, input.c_str());
        strcpy(scr.smfName, midi.c_str());
        const int result = convertByScript(&scr);
        if (result != convOk) {
            const bool aboutInput = result == convNoText || result == convPatternFailed;
            return fail(aboutInput ? input : req.output == "-" ? "-" : midi, convResultText(result));
        }
        if (req.output == "-" && !copyToStream(midi, out)) return fail("-", "cannot write to standard output");
    }

    std::vector<walkedChord> chords;
    if ((req.fingerings || !req.svg.empty()) && !walkChords(input, scr, chords))
        return fail(input, convResultText(convNoText));
    if (req.fingerings) {
        if (req.inputs.size() > 1) out << (&input == &req.inputs.front() ? "" : "\n") << input << ":\n";
        out << fingeringText(chords);
    }
    if (!req.svg.empty()) {
        roll r;
        std::string why;
        if (!readRoll(midi, r, why)) return fail(midi, why);
        std::string title = baseName(input);
        if (!writeWhole(req.svg, pianoRollSvg(r, chords, title))) return fail(req.svg, "cannot write the picture");
    }
    // Standard output takes a WAV, which is complete only once its header
    // is settled at the end: it is made in the temporary folder, then copied.
    for (const auto& [to, format] : {std::pair{req.wav, soundFormat::wav},
                                     std::pair{req.audio, soundFormatFor(req.audio).value_or(soundFormat::wav)}}) {
        if (to.empty()) continue;
        renderJob job;
        job.midi = midi;
        job.out = to == "-" ? tempFile("out.wav") : to;
        job.format = format;
        job.soundfont = req.soundfont;
        job.threads = req.renderThreads;
        job.progress = progressBar;
        std::string why;
        if (job.out.empty()) return fail("-", "cannot create a temporary file");
        if (!renderSound(job, why)) return fail(to, why);
        if (to == "-" && !copyToStream(job.out, out)) return fail("-", "cannot write to standard output");
    }
    if (req.play) return playForUser(req, input, midi, err, progressBar);
    return 0;
}

} // namespace

std::string besideInput(const std::string& text, const std::string& ext) {
    const size_t slash = text.find_last_of('/');
    const size_t dot = text.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= nameStart) return text + ext;
    return text.substr(0, dot) + ext;
}

int runRequest(const request& req, std::ostream& out, std::ostream& err, bool progressBar) {
    if (req.listStyles || req.listTones >= 0) {
        if (req.listStyles) listStyles(out);
        if (req.listStyles && req.listTones >= 0) out << "\n";
        if (req.listTones >= 0) listTones(out, req.listTones);
        return 0;
    }
    int status = 0;
    for (const std::string& input : req.inputs) {
        const int one = runOne(req, input, out, err, progressBar);
        if (one > 128) return one; // stopped by a signal: the rest is not wanted
        if (one != 0) status = 1;
    }
    return status;
}

} // namespace cli
