// run.cpp -- one request carried out, input by input.

#include "cli/run.h"

#include <csignal>
#include <cstring>
#include <thread>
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
#include "conversion/file_replace.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"

namespace cli {

namespace {

// The record holds paths of up to this many bytes.
constexpr size_t kMaxPath = sizeof(trvScript::textName) - 1;

void listStyles(std::ostream& out) {
    const trvScript initial = initialScript();
    for (const bandMember& m : band()) {
        out << m.name << " (--" << m.name << ")\n";
        for (size_t i = 0; i < m.styles.size(); ++i) {
            out << "  " << m.styles[i].label;
            if (static_cast<int>(i) == initial.*m.style) out << "  (default)";
            out << "\n";
        }
    }
}

void listTones(std::ostream& out, int module) {
    out << moduleLabel(module) << " tones (--module " << moduleShortName(module)
        << "); --tone takes the name or the number\n";
    const std::vector<std::string> names = toneNames(module);
    for (size_t p = 0; p < names.size(); ++p) {
        std::string line = names[p];
        std::string owners;
        for (const bandMember& m : band())
            if (m.tones[module] == p) owners += std::string(owners.empty() ? "" : ", ") + m.name;
        out << std::setw(5) << p << "  " << line;
        if (!owners.empty()) out << std::string(line.size() < 18 ? 18 - line.size() : 1, ' ') << "(" << owners << ")";
        out << "\n";
    }
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Text written whole to path through the core's one replace.
bool writeWhole(const std::string& path, const std::string& text, bool force, std::string& why) {
    fileReplace file;
    if (!file.open(path, {force})) {
        why = file.why();
        return false;
    }
    FILE* f = file.stream();
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || !file.commit()) {
        why = file.why().empty() ? "cannot write the file" : file.why();
        return false;
    }
    return true;
}

// The sink a stream output is copied into at commit: the program's out.
streamSink sinkOf(std::ostream& out) {
    return [&out](const char* bytes, size_t count) {
        out.write(bytes, static_cast<std::streamsize>(count));
        return static_cast<bool>(out);
    };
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
    const int signal = interrupted ? SIGINT : 0;
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    return status == 0 && signal ? 128 + signal : status;
}

// One chord text: converted, then printed, drawn and rendered as asked.
int runOne(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar) {
    auto fail = [&err](const std::string& file, const std::string& what) {
        err << "trv_conv: " << file << ": " << what << "\n";
        return 1;
    };
    trvScript scr = req.scr;
    if (input.size() > kMaxPath) return fail(input, "the path is longer than 127 bytes; use a shorter one");

    // Standard output cannot be replaced whole: the file is made in an
    // unnamed temporary one and copied out when complete. A file only
    // played is made the same way and copied nowhere.
    fileReplace toStream;
    const bool playedOnly = req.play && req.output.empty();
    std::string midi;
    if (!req.fingeringsOnly()) {
        conversionExtras files;
        files.force = req.force;
        files.practice = req.practice;
        if (req.output == "-" || playedOnly) {
            const streamSink nowhere = [](const char*, size_t) { return true; };
            if (!toStream.openStream(playedOnly ? nowhere : sinkOf(out), playedOnly ? "the played file" : "standard output"))
                return fail(playedOnly ? input : "standard output", toStream.why());
            files.output = &toStream;
            midi = "-";
        } else {
            midi = req.output.empty() ? besideInput(input, ".mid") : req.output;
        }
        if (midi.size() > kMaxPath) return fail(midi, "the path is longer than 127 bytes; use a shorter one");
        strcpy(scr.textName, input.c_str());
        strcpy(scr.smfName, midi.c_str());
        // Nobody listens under --quiet alone: the walk then does no checking at all.
        warningList warnings;
        warnings.refuseOnWarning = req.strict;
        if (!req.quiet || req.strict) files.listener = &warnings;
        const int result = convertByScript(&scr, files);
        if (!req.quiet) {
            for (const warningList::entry& w : warnings.kept) err << warningLine(input, w) << "\n";
            if (warnings.count > warnings.kept.size())
                err << "trv_conv: " << input << ": " << warnings.count - warnings.kept.size()
                    << " more warnings not shown\n";
        }
        if (result == convWithheld)
            return fail(input, std::to_string(warnings.count) + (warnings.count == 1 ? " warning" : " warnings") +
                                   " and --strict: no file written");
        if (result != convOk) {
            const bool aboutInput = result == convNoText || result == convPatternFailed;
            std::string what = convResultText(result);
            if (result == convOutputProtected) what += "; --force replaces it";
            else if (*convResultDetail()) what += std::string(": ") + convResultDetail();
            return fail(aboutInput ? input : req.output == "-" ? "standard output" : midi, what);
        }
        if (req.output == "-") {
            out.flush();
            if (!out) return fail("standard output", "cannot write the MIDI file");
        }
        if (req.output == "-" || playedOnly) midi = toStream.path();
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
        if (!writeWhole(req.svg, pianoRollSvg(r, chords, title), req.force, why))
            return fail(req.svg, "cannot write the picture: " + why);
    }
    for (const auto& [to, format] : {std::pair{req.wav, soundFormat::wav},
                                     std::pair{req.audio, soundFormatFor(req.audio).value_or(soundFormat::wav)}}) {
        if (to.empty()) continue;
        renderJob job;
        job.midi = midi;
        job.out = to;
        job.format = format;
        if (to == "-") job.toStream = sinkOf(out);
        job.soundfont = req.soundfont;
        job.threads = req.renderThreads;
        job.progress = progressBar;
        job.force = req.force;
        std::string why;
        if (!renderSound(job, why)) return fail(to == "-" ? "standard output" : to, why);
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
