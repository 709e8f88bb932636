// run.cpp -- one request carried out, input by input.

#include "cli/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <iomanip>
#include <optional>
#include <iostream>
#include <ostream>
#include <sstream>

#include "cli/fingerings.h"
#include "cli/listeners.h"
#include "cli/play.h"
#include "cli/names.h"
#include "cli/render.h"
#include "cli/smf_notes.h"
#include "cli/svg.h"
#include "conversion/file_replace.h"
#include "conversion/text_snapshot.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"

namespace cli {

namespace {

void listStyles(std::ostream& out) {
    const trvScript initial = initialScript();
    for (const bandMember& m : band()) {
        out << m.name << " (--" << m.name << ")\n";
        for (size_t i = 0; i < m.styles.size(); ++i) {
            out << "  " << m.styles[i].label;
            if (static_cast<int>(i) == initial.*m.style) out << " (default)";
            out << ": " << m.styles[i].sound << "\n";
        }
    }
    // The bass plays only when asked for: no style is its default.
    const bandMember& bass = uprightBass();
    out << bass.name << " (--" << bass.name << ", off unless given)\n";
    for (const styleEntry& s : bass.styles) out << "  " << s.label << ": " << s.sound << "\n";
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

// The picture written whole to path through the core's one replace.
bool writePicture(const std::string& path, pianoRollListener& picture, const std::string& title, bool force,
                  std::string& why) {
    fileReplace file;
    if (!file.open(path, {force})) {
        why = file.why();
        return false;
    }
    FILE* f = file.stream();
    if (!f) {
        why = "cannot write the file";
        return false;
    }
    if (!picture.write(f, title)) {
        why = picture.why();
        return false;
    }
    if (!file.commit()) {
        why = file.why().empty() ? "cannot write the file" : file.why();
        return false;
    }
    return true;
}

// The sink a stream output is copied into at commit: the program's out, and
// for the program's own standard output its descriptor, whose every write
// says why it failed.
streamSink sinkOf(std::ostream& out) {
    if (&out == &std::cout) {
        std::cout.flush();
        fflush(stdout);
        return descriptorSink(STDOUT_FILENO);
    }
    return [&out](const char* bytes, size_t count) {
        out.write(bytes, static_cast<std::streamsize>(count));
        return static_cast<bool>(out);
    };
}

// A file of the command and what it is called in messages.
struct namedFile {
    const char* what; // "the chord text", "the SVG file"
    std::string path;
};

// Every output checked before any is written: each may replace what is at
// its path (a regular file the user may write, or a new one), and none is an
// input or another output of the same command. Empty, or the message.
std::pair<std::string, std::string> outputProblem(const request& req, const std::vector<namedFile>& outputs,
                                                  const std::vector<namedFile>& inputs, const struct stat* stdinFile) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const namedFile& o = outputs[i];
        std::string why;
        bool writeProtected = false;
        if (!fileReplace::mayReplace(o.path, {req.force}, why, &writeProtected)) {
            const std::string subject = std::string(o.what).substr(4); // without "the "
            if (writeProtected) return {o.path, "the " + subject + " is write-protected; --force replaces it"};
            return {o.path, "cannot create the " + subject + ": " + why};
        }
        for (const namedFile& in : inputs)
            if (sameFile(o.path, in.path)) return {o.path, std::string(o.what) + " is " + in.what + " itself"};
        if (stdinFile) {
            std::string ignored;
            const std::string target = replaceTarget(o.path, ignored);
            struct stat st{};
            if (stat(target.c_str(), &st) == 0 && st.st_dev == stdinFile->st_dev && st.st_ino == stdinFile->st_ino)
                return {o.path, std::string(o.what) + " is the chord text on standard input itself"};
        }
        for (size_t j = 0; j < i; ++j)
            if (sameFile(o.path, outputs[j].path))
                return {o.path, std::string(o.what) + " is " + outputs[j].what + " too; give each its own file"};
    }
    return {};
}

volatile sig_atomic_t interrupted = 0;

void noteInterrupt(int signal) { interrupted = signal; }

// Plays midi until it ends or Ctrl-C; on a terminal the bar and the time
// are shown in place. 0, 1 with a message, or 128 + the signal that
// stopped it (SIGINT, SIGTERM), once the sound is off and the driver closed.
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
        roll music;
        if (!readRoll(midi, music, why) || !session.load(req.soundfont, why, programsSounding(music)) ||
            !session.play(midi, req.audioDriver, req.loop, why)) {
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
    const int signal = interrupted;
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
    const bool fromStdin = input == "-";
    const std::string inputName = fromStdin ? "standard input" : input;

    // The chord text: a named one must be a regular file, opened without
    // waiting (as the conversion opens it), in every mode. Standard input is
    // read by the conversion to its end before the output is opened, so
    // nothing is written unless all of it was.
    std::string why;
    struct stat stdinFile{};
    const bool stdinIsFile = fromStdin && fstat(STDIN_FILENO, &stdinFile) == 0 && S_ISREG(stdinFile.st_mode);
    if (!fromStdin) {
        const int fd = openRegularFile(input.c_str(), why);
        if (fd < 0) return fail(input, std::string(convResultText(convNoText)) + ": " + why);
        close(fd);
    }

    // Where the MIDI file goes: a file, standard output ("-": asked for, or
    // a chart from standard input without -o), or only to be played.
    const bool playedOnly = req.play && req.output.empty();
    const bool toStdout = req.output == "-" || (fromStdin && req.output.empty() && !playedOnly);
    std::string midi;
    if (!req.fingeringsOnly())
        midi = toStdout || playedOnly ? "-" : req.output.empty() ? besideInput(input, ".mid") : req.output;

    std::vector<namedFile> outputs, inputs;
    if (!midi.empty() && midi != "-") outputs.push_back({"the output file", midi});
    if (!req.svg.empty()) outputs.push_back({"the SVG file", req.svg});
    if (!req.wav.empty() && req.wav != "-") outputs.push_back({"the WAV file", req.wav});
    if (!req.audio.empty() && req.audio != "-") outputs.push_back({"the sound file", req.audio});
    if (!fromStdin) inputs.push_back({"the chord text", input});
    if (!req.soundfont.empty()) inputs.push_back({"the SoundFont", req.soundfont});
    const auto [problemFile, problem] = outputProblem(req, outputs, inputs, stdinIsFile ? &stdinFile : nullptr);
    if (!problem.empty()) return fail(problemFile, problem);

    // Standard output cannot be replaced whole: the file is made in an
    // unnamed temporary one and copied out when complete. A file only
    // played is made the same way and copied nowhere.
    fileReplace toStream;
    // The fingerings and the picture listen to the walk that writes the file
    // (or, for the fingerings alone, to the walk without one).
    std::optional<fingeringListener> fingerings;
    std::optional<pianoRollListener> picture;
    listenerSet heard;
    if (req.fingerings) heard.add(&fingerings.emplace());
    if (!req.svg.empty()) heard.add(&picture.emplace());
    // Nobody listens for warnings under --quiet alone: the walk then does no
    // checking at all.
    warningList warnings;
    warnings.refuseOnWarning = req.strict;
    if (!req.quiet || req.strict) heard.add(&warnings);
    auto tellWarnings = [&] {
        if (req.quiet) return;
        for (const warningList::entry& w : warnings.kept) err << warningLine(inputName, w) << "\n";
        if (warnings.count > warnings.kept.size())
            err << "trv_conv: " << inputName << ": " << warnings.count - warnings.kept.size()
                << " more warnings not shown\n";
    };
    conversionExtras files;
    files.force = req.force;
    files.practice = req.practice;
    files.listener = heard.any();
    if (fromStdin) files.textFd = STDIN_FILENO;
    std::string detail;
    files.detail = &detail;
    scr.textName = fromStdin ? "-" : input;
    if (midi.empty()) {
        const int result = walkByScript(&scr, files);
        tellWarnings();
        if (result != convOk) {
            std::string what = convResultText(result);
            if (!detail.empty()) what += ": " + detail;
            return fail(inputName, what);
        }
    } else {
        if (midi == "-") {
            const streamSink nowhere = [](const char*, size_t) { return true; };
            if (!toStream.openStream(playedOnly ? nowhere : sinkOf(out), playedOnly ? "the played file" : "standard output"))
                return fail(playedOnly ? inputName : "standard output", toStream.why());
            files.output = &toStream;
        }
        scr.smfName = midi;
        const int result = convertByScript(&scr, files);
        tellWarnings();
        if (result == convWithheld)
            return fail(inputName, std::to_string(warnings.count) + (warnings.count == 1 ? " warning" : " warnings") +
                                       " and --strict: no file written");
        if (result != convOk) {
            const bool aboutInput = result == convNoText;
            std::string what = convResultText(result);
            if (result == convOutputProtected) what += "; --force replaces it";
            else if (!detail.empty()) what += ": " + detail;
            return fail(aboutInput ? inputName : midi == "-" ? "standard output" : midi, what);
        }
        if (toStdout) {
            out.flush();
            if (!out) return fail("standard output", "cannot write the MIDI file");
        }
        if (midi == "-") midi = toStream.path();
    }

    if (fingerings) {
        if (req.inputs.size() > 1) out << (&input == &req.inputs.front() ? "" : "\n") << inputName << ":\n";
        if (!fingerings->write(out)) return fail(inputName, "cannot keep the fingerings: " + fingerings->why());
    }
    if (picture && !writePicture(req.svg, *picture, fromStdin ? inputName : baseName(input), req.force, why))
        return fail(req.svg, "cannot write the picture: " + why);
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
        if (!renderSound(job, why)) return fail(to == "-" ? "standard output" : to, why);
    }
    if (req.play) return playForUser(req, inputName, midi, err, progressBar);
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
