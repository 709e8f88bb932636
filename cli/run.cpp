// run.cpp -- one request carried out, input by input.

#include "cli/run.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <iomanip>
#include <memory>
#include <map>
#include <optional>
#include <iostream>
#include <ostream>
#include <sstream>

#include "cli/fingerings.h"
#include "conversion/chord_text.h"
#include "conversion/listener_set.h"
#include "conversion/practice.h"
#include "sound/play.h"
#include "sound/smf_facts.h"
#include "cli/names.h"
#include "sound/render.h"
#include "sound/smf_notes.h"
#include "sound/walk_events.h"
#include "cli/svg.h"
#include "conversion/file_replace.h"
#include "conversion/shown_text.h"
#include "conversion/text_snapshot.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"
#include "notation/lilypond.h"
#include "notation/save.h"
#include "notation/tab.h"
#include "import/chart_writer.h"
#include "import/importer.h"
#include "import/ireal.h"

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

// Several chord texts, each with its MIDI file beside it, checked against
// one another before any is converted: a file beside one that is another
// chord text would be replaced before it is read, and two beside one another
// would be one file written twice. Empty, or the message naming both.
std::string inputsClash(const request& req) {
    if (req.inputs.size() < 2 || !req.output.empty() || req.fingeringsOnly() || req.play) return {};
    std::vector<std::string> beside;
    for (const std::string& input : req.inputs) beside.push_back(input == "-" ? "" : besideInput(input, ".mid"));
    // A songbook of a thousand charts is checked by each file's identity
    // once; the pairs are gone through only to name a clash found.
    std::map<std::string, size_t> inputAt, besideAt;
    bool clash = false;
    for (size_t i = 0; i < req.inputs.size() && !clash; ++i)
        if (req.inputs[i] != "-")
            if (std::string id = fileIdentity(req.inputs[i]); !id.empty()) inputAt.emplace(std::move(id), i);
    for (size_t i = 0; i < req.inputs.size() && !clash; ++i) {
        if (beside[i].empty()) continue;
        const std::string id = fileIdentity(beside[i]);
        if (id.empty()) continue;
        const auto in = inputAt.find(id);
        clash = (in != inputAt.end() && in->second != i) || !besideAt.emplace(id, i).second;
    }
    if (!clash) return {};
    for (size_t i = 0; i < req.inputs.size(); ++i) {
        if (beside[i].empty()) continue;
        for (size_t j = 0; j < req.inputs.size(); ++j) {
            if (j == i || req.inputs[j] == "-") continue;
            if (sameFile(beside[i], req.inputs[j]))
                return "the MIDI file of " + shownText(req.inputs[i]) + ", " + shownText(beside[i]) +
                       ", is the chord text " + shownText(req.inputs[j]) +
                       " given too; nothing is written (convert them one at a time, with -o)";
            if (j < i && !beside[j].empty() && sameFile(beside[i], beside[j]))
                return "the chord texts " + shownText(req.inputs[j]) + " and " + shownText(req.inputs[i]) +
                       " would both be converted into " + shownText(beside[i]) +
                       "; nothing is written (convert them one at a time, with -o)";
        }
    }
    return {};
}

volatile sig_atomic_t interrupted = 0;

void noteInterrupt(int signal) { interrupted = signal; }

// Plays the chart's walk, whose facts are known, until it ends or a signal
// to stop; on a terminal the bar and the time are shown in place. 0, 1 with
// a message, or 128 + the signal that stopped it (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE), once the sound is off, the driver closed and its file, if it
// writes one, in place. passes is how often the walk plays the tune after
// its lead-in.
int playForUser(const request& req, const std::string& input, const sound::chartWalk& chart,
                const sound::fileFacts& facts, int passes, int64_t firstBar, std::ostream& err, bool onTerminal) {
    constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction catcher = {}, old[std::size(kStops)] = {};
    catcher.sa_handler = noteInterrupt;
    sigemptyset(&catcher.sa_mask);
    interrupted = 0;
    for (size_t i = 0; i < std::size(kStops); ++i) sigaction(kStops[i], &catcher, &old[i]);
    int status = 0;
    {
        sound::playSession session;
        std::string why;
        const sound::passLayout layout{req.practice.leadInBars(), passes, firstBar};
        if (!session.load(req.soundfont, why, sound::programsOf(facts)) ||
            !session.play(std::make_unique<sound::walkedEvents>(chart, facts.tracks, req.loop), facts, req.audioDriver,
                          req.loop, why, layout, {req.audioFile, req.force})) {
            err << "trv_conv: " << shownText(input) << ": " << why << "\n";
            status = 1;
        }
        std::string shown;
        while (status == 0 && !interrupted && session.playing()) {
            if (onTerminal) {
                std::string line = "playing " + sound::positionText(session.where());
                if (line != shown) {
                    err << "\r" << line << std::string(shown.size() > line.size() ? shown.size() - line.size() : 0, ' ')
                        << std::flush;
                    shown = line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!session.stop(&why)) {
            err << "trv_conv: " << shownText(req.audioFile) << ": " << why << "\n";
            status = 1;
        }
        if (!shown.empty()) err << "\n";
    }
    const int signal = interrupted;
    for (size_t i = 0; i < std::size(kStops); ++i) sigaction(kStops[i], &old[i], nullptr);
    return status == 0 && signal ? 128 + signal : status;
}

// The chart's own number of the first bar played when only some bars are,
// so that the line shown while playing counts bars as the chart does; 0 for
// the whole tune, and when a section's chart cannot be read again (standard
// input from a pipe). An imported tune's chart is read from chartFd.
int64_t firstBarPlayed(const request& req, const std::string& input, int chartFd) {
    const practiceSettings& p = req.practice;
    if (p.section.empty()) return p.bars.any() ? std::max<int64_t>(p.bars.from, 1) : 0;
    textSnapshot text;
    const int fd = chartFd >= 0 ? chartFd : input == "-" ? STDIN_FILENO : -1;
    if (fd >= 0 ? lseek(fd, 0, SEEK_SET) != 0 || !text.takeAll(fd) : !text.take(input.c_str())) return 0;
    chordLines lines(text.stream());
    int64_t bars = 0;
    const barWindow window = sectionBars(lines, p.section, bars);
    return window.any() ? std::max<int64_t>(window.from, 1) : 0;
}

// A tune of another format, as the chart it was turned into.
struct importedChart {
    trvimport::chartText chart;
    std::string          midi; // the MIDI file's path unless -o names one
};

// The chart's text in an unnamed file in memory, at its start, for the
// conversion to read as it reads standard input; -1 when none can be made.
int chartDescriptor(const std::string& text) {
    const int fd = memfd_create("trv-imported-chart", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// The passes of the tune --loop plays; once they are over it starts again
// from the top.
constexpr int kLoopPasses = kMaxTimes;

// Standard input copied into an unnamed file in memory, at its start, for
// every walk of a chart played to read from its start; at most limit bytes
// and one more, for the conversion to refuse. -1 when it cannot be made.
int stdinCopy(uint64_t limit) {
    const int fd = memfd_create("trv-played-chart", MFD_CLOEXEC);
    if (fd < 0) return -1;
    char block[1 << 16];
    for (uint64_t done = 0; done <= limit;) {
        const ssize_t n = read(STDIN_FILENO, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return close(fd), -1;
        if (n == 0) break;
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = write(fd, block + put, size_t(n - put));
            if (w <= 0) return close(fd), -1;
            put += w;
        }
        done += uint64_t(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// One chord text: converted, then printed, drawn and rendered as asked.
int runOne(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar,
           const importedChart* imported = nullptr) {
    auto fail = [&err](const std::string& file, const std::string& what) {
        err << "trv_conv: " << shownText(file) << ": " << what << "\n";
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
        midi = toStdout || playedOnly ? "-"
               : req.output.empty()   ? (imported ? imported->midi : besideInput(input, ".mid"))
                                      : req.output;

    std::vector<namedFile> outputs, inputs;
    if (!midi.empty() && midi != "-") outputs.push_back({"the output file", midi});
    if (!req.svg.empty()) outputs.push_back({"the SVG file", req.svg});
    if (!req.tabFile.empty()) outputs.push_back({"the tablature file", req.tabFile});
    if (!req.musicxml.empty()) outputs.push_back({"the MusicXML file", req.musicxml});
    if (!req.pdf.empty()) outputs.push_back({"the PDF file", req.pdf});
    if (!req.wav.empty() && req.wav != "-") outputs.push_back({"the WAV file", req.wav});
    if (!req.audio.empty() && req.audio != "-") outputs.push_back({"the sound file", req.audio});
    if (req.play && req.audioDriver == "file") outputs.push_back({"the audio file", req.audioFile});
    if (!fromStdin) inputs.push_back({"the chord text", input});
    if (!req.soundfont.empty()) inputs.push_back({"the SoundFont", req.soundfont});
    const auto [problemFile, problem] = outputProblem(req, outputs, inputs, stdinIsFile ? &stdinFile : nullptr);
    if (!problem.empty()) return fail(problemFile, problem);
    if (!req.pdf.empty() && notation::lilypondProgram().empty())
        return fail(req.pdf, "--pdf needs LilyPond, and the program lilypond is not installed (Debian's package "
                             "lilypond); no file written");

    // Standard output cannot be replaced whole: the file is made in an
    // unnamed temporary one and copied out when complete. A file only
    // played is made the same way and copied nowhere.
    fileReplace toStream;
    // The fingerings and the picture listen to the walk that writes the file
    // (or, for the fingerings alone, to the walk without one).
    std::optional<fingeringListener> fingerings;
    std::optional<pianoRollListener> picture;
    std::optional<notation::tabListener> tab;
    notation::scoreOutput score;
    notation::pdfOutput part;
    listenerSet heard;
    const std::string title = notation::chartTitle(fromStdin ? inputName : input);
    if (!req.pdf.empty()) {
        if (!part.open(req.pdfPart, title, req.unroll, why)) return fail(req.pdf, why);
        heard.add(part.listener());
    }
    if (!req.musicxml.empty()) {
        if (!score.open(req.musicxml, req.force, req.unroll, why)) return fail(req.musicxml, why);
        heard.add(score.listener());
    }
    if (req.tab)
        heard.add(&tab.emplace(req.tabParts, req.tabFile.empty() ? notation::terminalWidth() : 80, req.unroll));
    if (req.fingerings) heard.add(&fingerings.emplace());
    if (!req.svg.empty()) heard.add(&picture.emplace());
    // Nobody listens for warnings under --quiet alone: the walk then does no
    // checking at all.
    warningList warnings;
    warnings.refuseOnWarning = req.strict;
    if (!req.quiet || req.strict) heard.add(&warnings);
    auto tellWarnings = [&] {
        if (req.quiet) return;
        for (warningList::entry w : warnings.kept) {
            // An imported tune's chart line stands for a place in the file imported.
            const std::vector<trvimport::place>& from = imported ? imported->chart.lineSource
                                                                 : std::vector<trvimport::place>{};
            if (w.at.line >= 1 && static_cast<size_t>(w.at.line) <= from.size())
                w.at = {from[w.at.line - 1].line, from[w.at.line - 1].column};
            err << warningLine(inputName, w) << "\n";
        }
        if (warnings.count > warnings.kept.size())
            err << "trv_conv: " << shownText(inputName) << ": " << warnings.count - warnings.kept.size()
                << " more warnings not shown\n";
    };
    // A chord text from a stream cut at the limit is told how to raise it.
    std::string detail;
    auto limitHint = [fromStdin, &detail](int result) {
        const bool past = fromStdin && result == convNoText && detail.find("MiB, the limit") != std::string::npos;
        return std::string(past ? "; --input-limit raises it" : "");
    };
    conversionExtras files;
    files.force = req.force;
    files.practice = req.practice;
    if (fromStdin) files.textFd = STDIN_FILENO;
    files.textLimit = uint64_t(req.inputLimit) << 20;
    files.detail = &detail;
    struct descriptor {
        int fd = -1;
        ~descriptor() {
            if (fd >= 0) close(fd);
        }
    } chartFd;
    if (imported) {
        chartFd.fd = chartDescriptor(imported->chart.text);
        if (chartFd.fd < 0) return fail(inputName, std::string("cannot keep the imported chart: ") + strerror(errno));
        files.textFd = chartFd.fd;
    } else if (fromStdin && req.play) {
        // Playing walks the chart again, from its start, as often as it plays.
        chartFd.fd = stdinCopy(files.textLimit);
        if (chartFd.fd < 0) return fail(inputName, std::string("cannot keep the chord text: ") + strerror(errno));
        files.textFd = chartFd.fd;
    }
    // What playing must know before the sound starts, heard from the walk.
    sound::factsHeard playedFacts;
    if (req.play) heard.add(&playedFacts);
    files.listener = heard.any();
    scr.textName = fromStdin ? "-" : input;
    if (midi.empty()) {
        const int result = walkByScript(&scr, files);
        tellWarnings();
        if (result != convOk) {
            std::string what = convResultText(result);
            if (!detail.empty()) what += ": " + detail + limitHint(result);
            return fail(inputName, what);
        }
    } else {
        // A tune only played is played from its walk; it is written only
        // when it is rendered too.
        const bool walkedOnly = playedOnly && req.wav.empty() && req.audio.empty();
        if (midi == "-" && !walkedOnly) {
            const streamSink nowhere = [](const char*, size_t) { return true; };
            if (!toStream.openStream(playedOnly ? nowhere : sinkOf(out), playedOnly ? "the played file" : "standard output"))
                return fail(playedOnly ? inputName : "standard output", toStream.why());
            files.output = &toStream;
        }
        scr.smfName = midi;
        int result = walkedOnly ? walkByScript(&scr, files) : convertByScript(&scr, files);
        if (walkedOnly && result == convOk && !heard.keepOutput()) result = convWithheld;
        tellWarnings();
        if (result == convWithheld)
            return fail(inputName, std::to_string(warnings.count) + (warnings.count == 1 ? " warning" : " warnings") +
                                       " and --strict: no file written");
        if (result != convOk) {
            const bool aboutInput = result == convNoText || result == convTooLong || result == convNoBars;
            std::string what = convResultText(result);
            if (result == convOutputProtected) what += "; --force replaces it";
            else if (!detail.empty()) what += ": " + detail + limitHint(result);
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
    if (tab) {
        if (req.inputs.size() > 1 && req.tabFile.empty() && !req.fingerings)
            out << (&input == &req.inputs.front() ? "" : "\n") << inputName << ":\n";
        fileReplace file;
        const bool opened = req.tabFile.empty() ? file.openStream(sinkOf(out)) : file.open(req.tabFile, {req.force});
        const std::string name = req.tabFile.empty() ? "standard output" : req.tabFile;
        if (!opened) return fail(name, file.why());
        if (!file.stream() || !tab->write(file.stream()) || !file.commit())
            return fail(name, "cannot write the tablature: " +
                                  (!tab->why().empty() ? tab->why() : file.why().empty() ? "write failed" : file.why()));
    }
    if (score.listener() && !score.commit(title, why)) return fail(req.musicxml, "cannot write the score: " + why);
    if (part.listener() && !part.commit(req.pdf, req.force, why)) return fail(req.pdf, why);
    if (picture && !writePicture(req.svg, *picture, fromStdin ? inputName : baseName(input), req.force, why))
        return fail(req.svg, "cannot write the picture: " + why);
    for (const auto& [to, format] : {std::pair{req.wav, sound::soundFormat::wav},
                                     std::pair{req.audio, sound::soundFormatFor(req.audio).value_or(sound::soundFormat::wav)}}) {
        if (to.empty()) continue;
        sound::renderJob job;
        job.midi = midi;
        job.out = to;
        job.format = format;
        if (to == "-") job.toStream = sinkOf(out);
        job.soundfont = req.soundfont;
        job.threads = req.renderThreads;
        job.progress = progressBar;
        job.force = req.force;
        if (!sound::renderSound(job, why)) return fail(to == "-" ? "standard output" : to, why);
    }
    if (req.play) {
        const int64_t firstBar = firstBarPlayed(req, input, chartFd.fd);
        sound::chartWalk chart{scr, req.practice, files.textFd, files.textLimit};
        sound::fileFacts facts = playedFacts.facts();
        int passes = req.practice.times;
        // A loop plays the tune kLoopPasses times after one lead-in, so that
        // each pass starts on the beat after the last bar of the one before,
        // with the notes still ringing; a tune too long for that many is
        // looped whole.
        if (req.loop) {
            sound::chartWalk looped = chart;
            looped.practice.times = kLoopPasses;
            if (sound::fileFacts loopedFacts; sound::walkFacts(looped, loopedFacts) == convOk) {
                chart = std::move(looped);
                facts = std::move(loopedFacts);
                passes = kLoopPasses;
            }
        }
        return playForUser(req, inputName, chart, facts, passes, firstBar, err, progressBar);
    }
    return 0;
}

} // namespace

bool importable(const std::string& path) {
    std::string why;
    const int fd = openRegularFile(path.c_str(), why);
    if (fd < 0) return trvimport::formatOf(path, "") != trvimport::format::chart;
    // The name and the first block decide, but for an iReal link, which may
    // stand anywhere: the rest is searched a block at a time, so a chart of
    // any length costs one block of memory. The end of each block is kept
    // before the next, for a link the two blocks share.
    constexpr size_t kKept = sizeof "irealbook:/" - 1;
    constexpr uint64_t kMostRead = uint64_t(64) << 20;
    char bytes[kKept + (1 << 16)];
    size_t kept = 0;
    uint64_t read_ = 0;
    bool other = false;
    for (ssize_t n; !other && read_ < kMostRead && (n = read(fd, bytes + kept, sizeof bytes - kept)) > 0;) {
        const std::string_view held(bytes, kept + static_cast<size_t>(n));
        other = read_ == 0 ? trvimport::formatOf(path, held) != trvimport::format::chart : trvimport::looksLikeIreal(held);
        read_ += static_cast<uint64_t>(n);
        kept = std::min(held.size(), kKept);
        memmove(bytes, held.data() + held.size() - kept, kept);
    }
    close(fd);
    return read_ == 0 ? trvimport::formatOf(path, "") != trvimport::format::chart : other;
}

std::string besideInput(const std::string& text, const std::string& ext) {
    const size_t slash = text.find_last_of('/');
    const size_t dot = text.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (dot == std::string::npos || dot <= nameStart) return text + ext;
    return text.substr(0, dot) + ext;
}

namespace {

// A file name from a tune's title: letters, digits, '-' and '_', blanks as '_'.
std::string fileNameOf(const std::string& title) {
    std::string out;
    for (unsigned char c : title) {
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(c);
        else if ((c == ' ' || c == '.' || c == ',') && !out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "tune" : out.substr(0, 80);
}

// A file of another format: its tunes read, the ones asked for turned into
// charts and converted. 0, or 1 with the message.
int runImport(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar) {
    auto fail = [&err](const std::string& what) {
        err << "trv_conv: " << what << "\n";
        return 1;
    };
    std::string why;
    textSnapshot copy;
    if (!copy.take(input.c_str())) return fail(input + ": " + convResultText(convNoText) + ": " + copy.why());
    std::string bytes;
    char block[1 << 16];
    for (size_t n; (n = fread(block, 1, sizeof block, copy.stream())) > 0;) bytes.append(block, n);
    trvimport::importResult read = trvimport::importText(input, bytes);
    if (!read.error.empty())
        return fail(input + ":" + std::to_string(read.errorAt.line) + ":" + std::to_string(read.errorAt.column) +
                    ": cannot import the " + trvimport::formatName(trvimport::formatOf(input, bytes)) + " file: " +
                    read.error);
    std::vector<trvimport::tune>& tunes = read.tunes;
    if (req.listTunes) {
        for (size_t i = 0; i < tunes.size(); ++i) out << std::setw(4) << i + 1 << "  " << tunes[i].title << "\n";
        return 0;
    }
    std::vector<size_t> chosen;
    if (req.allTunes) {
        for (size_t i = 0; i < tunes.size(); ++i) chosen.push_back(i);
    } else if (req.tune.empty()) {
        chosen.push_back(0);
        if (tunes.size() > 1 && !req.quiet)
            err << "trv_conv: " << input << ": " << tunes.size() << " tunes; converting the first, '" << tunes[0].title
                << "' (--list-tunes lists them, --tune picks one, --all-tunes converts each)\n";
    } else {
        const bool number = std::all_of(req.tune.begin(), req.tune.end(), ::isdigit);
        for (size_t i = 0; i < tunes.size() && chosen.empty(); ++i)
            if (number ? std::to_string(i + 1) == req.tune : looseName(tunes[i].title) == looseName(req.tune))
                chosen.push_back(i);
        if (chosen.empty())
            return fail(input + ": no tune " + (number ? "number " : "named ") + req.tune + " among its " +
                        std::to_string(tunes.size()) + "; --list-tunes lists them");
    }
    int status = 0;
    std::vector<std::string> names;
    for (size_t i : chosen) {
        trvimport::tune& t = tunes[i];
        importedChart imported{trvimport::writeChart(t), besideInput(input, ".mid")};
        if (req.allTunes) {
            std::string name = fileNameOf(t.title);
            for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k)
                name = fileNameOf(t.title) + "_" + std::to_string(k);
            names.push_back(name);
            const size_t slash = input.find_last_of('/');
            imported.midi = (slash == std::string::npos ? "" : input.substr(0, slash + 1)) + name + ".mid";
        }
        if (!req.quiet)
            for (const trvimport::warning& w : t.warnings)
                err << input << ":" << w.at.line << ":" << w.at.column << ": warning: " << w.text << "\n";
        if (req.strict && !t.warnings.empty()) {
            status = fail(input + ": " + std::to_string(t.warnings.size()) +
                          (t.warnings.size() == 1 ? " warning" : " warnings") + " and --strict: no file written");
            continue;
        }
        if (!req.toChart.empty()) {
            if (req.toChart == "-") {
                out << imported.chart.text << std::flush;
            } else {
                fileReplace file;
                if (!file.open(req.toChart, {req.force}) || !file.stream() ||
                    fwrite(imported.chart.text.data(), 1, imported.chart.text.size(), file.stream()) !=
                        imported.chart.text.size() ||
                    !file.commit())
                    return fail(req.toChart + ": cannot write the chart: " +
                                (file.why().empty() ? std::string("a write failed") : file.why()));
            }
        }
        const int one = runOne(req, input, out, err, progressBar, &imported);
        if (one > 128) return one;
        if (one != 0) status = 1;
    }
    return status;
}

// One input, a chord chart or a file of another format: 0, 1 with a message,
// or 128 + the signal that stopped it.
int runInput(const request& req, const std::string& input, std::ostream& out, std::ostream& err, bool progressBar) {
    const bool imported = input != "-" && importable(input);
    if (!imported && (req.listTunes || req.allTunes || !req.tune.empty() || !req.toChart.empty())) {
        err << "trv_conv: " << input << ": a chord chart holds one tune; --list-tunes, --tune, --all-tunes and "
               "--to-chart are for files of other formats\n";
        return 1;
    }
    return imported ? runImport(req, input, out, err, progressBar) : runOne(req, input, out, err, progressBar);
}

// The cores this process may run on.
int usableCores() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
    return std::max(CPU_COUNT(&cpus), 1);
}

// The inputs converted jobs at a time, each into streams of its own that go
// out in the inputs' order as soon as the ones before are out: each input's
// output and messages as if it ran alone, never interleaved. A signal stops
// the inputs not yet started.
int runAtOnce(const request& req, size_t jobs, std::ostream& out, std::ostream& err) {
    struct one {
        std::ostringstream out, err;
        int status = 0;
        bool done = false;
    };
    std::vector<one> runs(req.inputs.size());
    std::mutex guard;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (size_t i; !stop && (i = next++) < runs.size();) {
            const int status = runInput(req, req.inputs[i], runs[i].out, runs[i].err, false);
            const std::lock_guard<std::mutex> lock(guard);
            runs[i].status = status;
            runs[i].done = true;
            finished.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (size_t w = 0; w < jobs; ++w) workers.emplace_back(work);
    int status = 0;
    for (one& r : runs) {
        std::unique_lock<std::mutex> lock(guard);
        finished.wait(lock, [&r] { return r.done; });
        lock.unlock();
        out << r.out.str() << std::flush;
        err << r.err.str() << std::flush;
        if (r.status > 128) { // stopped by a signal: the rest is not wanted
            status = r.status;
            stop = true;
            break;
        }
        if (r.status != 0) status = 1;
    }
    stop = true;
    for (std::thread& w : workers) w.join();
    return status;
}

} // namespace

int runRequest(const request& req, std::ostream& out, std::ostream& err, bool progressBar) {
    if (req.listStyles || req.listTones >= 0) {
        if (req.listStyles) listStyles(out);
        if (req.listStyles && req.listTones >= 0) out << "\n";
        if (req.listTones >= 0) listTones(out, req.listTones);
        return 0;
    }
    if (const std::string clash = inputsClash(req); !clash.empty()) {
        err << "trv_conv: " << clash << "\nRun 'trv_conv --help' for the options.\n";
        return kUsageError;
    }
    const size_t jobs = std::min(req.inputs.size(), size_t(req.play ? 1 : req.jobs > 0 ? req.jobs : usableCores()));
    if (jobs > 1) return runAtOnce(req, jobs, out, err);
    int status = 0;
    for (const std::string& input : req.inputs) {
        const int one = runInput(req, input, out, err, progressBar);
        if (one > 128) return one; // stopped by a signal: the rest is not wanted
        if (one != 0) status = 1;
    }
    return status;
}

} // namespace cli
