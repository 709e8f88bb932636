// output_safety_test.cpp -- no output ever destroys a file or reports a
// failure as success: the picture, the sound and standard output as safe as
// the MIDI file. Each test is a reproduction of the adversarial round (what
// it did, what happens now), through the real program, and checks that the
// file at every path involved is intact or a complete new one, with no
// temporary file anywhere (the output's folder and $TMPDIR).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;
using faulttest::Launch;
using faulttest::names;
using faulttest::Result;
using Bytes = std::vector<uint8_t>;

const std::string kOld = "an older file that must survive";
const char kTune[] = "$4/4\n|G   |C   |G / D7/ |G   !\n|Em  |C   |D . . . |G   !\n";

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string textOf(const std::string& path) {
    const Bytes b = smftest::readFile(path);
    return std::string(b.begin(), b.end());
}

// A chart of about bars bars, long enough to be caught mid-conversion.
std::string longChart(int bars) {
    std::string s = "$4/4\n$*GUITAR:Carter\n";
    for (int i = 0; i < bars / 4; ++i) s += "|G   |C/D |Em,A7|D7 . . . |\n";
    return s;
}

bool isWholeMidi(const Bytes& bytes, std::string* why = nullptr) {
    smftest::File f;
    std::string error;
    const bool ok = smftest::parse(bytes, f, error) && f.tracks.size() == 5;
    if (why) *why = error;
    return ok;
}

// A folder for one case: the chart, and TMPDIR of its own to look into.
struct Scene {
    std::string dir = convtest::tempDir();
    std::string tmp = convtest::tempDir();
    std::string text = dir + "/tune.rag";
    std::string mid = dir + "/tune.mid";
    Scene(const std::string& chart = kTune) {
        convtest::writeText(text, chart);
        fs::permissions(dir, fs::perms::all); // nobody's runs may write here
        fs::permissions(tmp, fs::perms::all);
    }
    Launch launch(std::vector<std::string> args) const {
        Launch l;
        l.args = std::move(args);
        l.env = {{"TMPDIR", tmp}};
        return l;
    }
    // Nothing left in $TMPDIR, and the folder holds only these.
    void expectOnly(const std::vector<std::string>& files) const {
        EXPECT_EQ(names(dir), files);
        EXPECT_EQ(names(tmp), std::vector<std::string>{});
    }
};

void expectFailure(const Result& r, int code, const std::string& message) {
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, code) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << "wanted \"" << message << "\" in: " << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

// A file FluidSynth would take for a SoundFont: the checks read its head only.
std::string fakeSoundFont(const std::string& dir) {
    const std::string path = dir + "/band.sf2";
    convtest::writeText(path, std::string("RIFF\x04\0\0\0sfbk", 12));
    return path;
}

// ---------------------------------------------------------------------------
// 1. --svg and --wav replaced anything at their path with exit 0: now every
// output goes through the core's one replace, with the MIDI file's rules.

TEST(OutputsReplaceOnlyWhatTheyMay, NoOutputIsAnInputOrAnotherOutput) {
    struct tcase {
        const char* what;
        std::function<std::vector<std::string>(const Scene&, const std::string& sf)> args;
        const char* message;
    };
    const tcase cases[] = {
        {"--svg tune.rag turned the chord text into an SVG",
         [](const Scene& s, const std::string&) { return std::vector<std::string>{s.text, "--svg", s.text}; },
         "the SVG file is the chord text itself"},
        {"--wav tune.rag turned it into a WAV",
         [](const Scene& s, const std::string& sf) {
             return std::vector<std::string>{s.text, "--soundfont", sf, "--wav", s.text};
         },
         "the WAV file is the chord text itself"},
        {"-o t.mid --svg t.mid overwrote the MIDI file just written",
         [](const Scene& s, const std::string&) { return std::vector<std::string>{s.text, "-o", s.mid, "--svg", s.mid}; },
         "the SVG file is the output file too"},
        {"-o t.mid --wav ./t.mid",
         [](const Scene& s, const std::string& sf) {
             return std::vector<std::string>{s.text, "-o", s.mid, "--soundfont", sf, "--wav", s.dir + "/./tune.mid"};
         },
         "the WAV file is the output file too"},
        {"--svg x --wav x",
         [](const Scene& s, const std::string& sf) {
             return std::vector<std::string>{s.text, "-o", s.mid, "--soundfont", sf, "--svg", s.dir + "/x",
                                             "--wav", s.dir + "/x"};
         },
         "the WAV file is the SVG file too"},
        {"--wav onto the SoundFont",
         [](const Scene& s, const std::string& sf) {
             return std::vector<std::string>{s.text, "-o", s.mid, "--soundfont", sf, "--wav", sf};
         },
         "the WAV file is the SoundFont itself"},
        {"--svg through a link to the chord text",
         [](const Scene& s, const std::string&) {
             fs::create_symlink("tune.rag", s.dir + "/link.svg");
             return std::vector<std::string>{s.text, "-o", s.mid, "--svg", s.dir + "/link.svg"};
         },
         "the SVG file is the chord text itself"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const std::string sf = fakeSoundFont(s.dir);
        convtest::writeText(s.mid, kOld);
        const std::vector<std::string> args = c.args(s, sf);
        const std::vector<std::string> before = names(s.dir);
        const Result r = faulttest::run(s.launch(args));
        expectFailure(r, 1, c.message);
        // Nothing written at all: every file as it was.
        EXPECT_EQ(textOf(s.text), kTune);
        EXPECT_EQ(textOf(s.mid), kOld);
        EXPECT_EQ(smftest::readFile(sf).size(), 12u);
        s.expectOnly(before);
    }
}

TEST(OutputsReplaceOnlyWhatTheyMay, OnlyARegularFileIsReplaced) {
    Scene s;
    const std::string sf = fakeSoundFont(s.dir);
    const std::string fifo = s.dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(s.dir + "/folder");
    // As root (when the tests run so) a device of the test's own, which root
    // may write and the rule still keeps a device; /dev/null otherwise.
    const std::string device = faulttest::deviceIn(s.dir);
    const std::vector<std::string> before = names(s.dir);
    for (const std::string option : {"-o", "--svg", "--wav"})
        for (const std::string& target : {device, fifo, s.dir + "/folder"}) {
            SCOPED_TRACE(option + " " + target);
            std::vector<std::string> args{s.text, "--soundfont", sf, option, target};
            if (option != "-o") args.insert(args.end(), {"-o", s.mid});
            const Result r = faulttest::run(s.launch(args));
            expectFailure(r, 1, "not a regular file");
            EXPECT_TRUE(fs::is_character_file(device));
            EXPECT_TRUE(fs::is_fifo(fifo));
            EXPECT_TRUE(fs::is_directory(s.dir + "/folder"));
            s.expectOnly(before);
        }
}

TEST(OutputsReplaceOnlyWhatTheyMay, ALinkNamesTheFileItPointsTo) {
    Scene s;
    convtest::writeText(s.dir + "/real.svg", kOld);
    fs::create_symlink("real.svg", s.dir + "/pic.svg");
    fs::create_symlink("real.mid", s.dir + "/song.mid"); // dangling: names the file to create
    const Result r = faulttest::run(s.launch({s.text, "-o", s.dir + "/song.mid", "--svg", s.dir + "/pic.svg"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(s.dir + "/pic.svg"));
    EXPECT_TRUE(fs::is_symlink(s.dir + "/song.mid"));
    EXPECT_EQ(textOf(s.dir + "/real.svg").rfind("<?xml", 0), 0u);
    EXPECT_TRUE(isWholeMidi(smftest::readFile(s.dir + "/real.mid")));
    s.expectOnly({"pic.svg", "real.mid", "real.svg", "song.mid", "tune.rag"});
}

TEST(OutputsReplaceOnlyWhatTheyMay, ModesAreKeptWithoutTheSpecialBits) {
    Scene s;
    // An 0600 SVG came back 0644; a 4755 MIDI file kept its set-user-ID bit.
    convtest::writeText(s.dir + "/pic.svg", kOld);
    fs::permissions(s.dir + "/pic.svg", fs::perms(0600));
    convtest::writeText(s.mid, kOld);
    chmod(s.mid.c_str(), 04755);
    convtest::writeText(s.dir + "/sticky.mid", kOld);
    chmod((s.dir + "/sticky.mid").c_str(), 03664);
    Launch l = s.launch({s.text, "-o", s.mid, "--svg", s.dir + "/pic.svg"});
    l.umask = 027;
    ASSERT_EQ(faulttest::run(l).code, 0);
    l.args = {s.text, "-o", s.dir + "/sticky.mid", "--svg", s.dir + "/new.svg"};
    ASSERT_EQ(faulttest::run(l).code, 0);
    l.args = {s.text}; // tune.mid beside it... already there: make a new one
    fs::remove(s.mid);
    ASSERT_EQ(faulttest::run(l).code, 0);
    auto mode = [](const std::string& p) {
        struct stat st{};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(s.dir + "/pic.svg"), 0600u);
    EXPECT_EQ(mode(s.dir + "/sticky.mid"), 0664u);
    EXPECT_EQ(mode(s.dir + "/new.svg"), 0640u); // the umask's
    EXPECT_EQ(mode(s.mid), 0640u);
    s.expectOnly({"new.svg", "pic.svg", "sticky.mid", "tune.mid", "tune.rag"});
}

// ---------------------------------------------------------------------------
// 2. SIGINT, SIGTERM or SIGHUP during a long conversion left out.mid.XXXXXX
// beside the output; -o - | head died of SIGPIPE and left a folder in /tmp.

TEST(Signals, LeaveNoTemporaryFileAndExit128PlusTheSignal) {
    const std::string chart = longChart(400000);
    for (bool named : {false, true})
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " temporary, signal " + std::to_string(sig));
            Scene s(chart);
            convtest::writeText(s.mid, kOld);
            Launch l = s.launch({s.text, "-o", s.mid});
            if (named) l.env.emplace_back("TRV_NAMED_TEMPORARIES", "1");
            l.signal = sig;
            // Caught while the output is being written.
            l.ready = named ? faulttest::namedFileAppears(s.dir, "tune.mid.")
                            : faulttest::holdsUnnamedFileIn(s.dir);
            const Result r = faulttest::run(l);
            ASSERT_TRUE(r.signalSent) << "the conversion ended before the signal: " << r.err;
            EXPECT_TRUE(r.exited) << "killed by " << r.termSignal;
            EXPECT_EQ(r.code, 128 + sig);
            EXPECT_EQ(textOf(s.mid), kOld);
            s.expectOnly({"tune.mid", "tune.rag"});
        }
}

TEST(Signals, ABrokenPipeOnStandardOutputLeavesNothingInTmpdir) {
    Scene s(longChart(40000));
    Launch l = s.launch({s.text, "-o", "-"}); // trv_conv big.rag -o - | head -c 10
    l.closeStdoutAfter = 10;
    const Result r = faulttest::run(l);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 128 + SIGPIPE) << r.err;
    s.expectOnly({"tune.rag"});
}

TEST(Signals, AFileSizeLimitIsAFailureWithAMessage) {
    // SIGXFSZ killed the program and left a temporary file.
    Scene s(longChart(400));
    convtest::writeText(s.mid, kOld);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        Launch l = s.launch({s.text, "-o", s.mid});
        if (named) l.env.emplace_back("TRV_NAMED_TEMPORARIES", "1");
        l.fileSizeLimit = 20000;
        const Result r = faulttest::run(l);
        expectFailure(r, 1, "cannot write the output file: File too large");
        EXPECT_EQ(textOf(s.mid), kOld);
        s.expectOnly({"tune.mid", "tune.rag"});
    }
}

// ---------------------------------------------------------------------------
// 3. A cut-short file with exit 0 on standard output: every write to it is
// checked, and the flush and the close.

TEST(StandardOutput, AFailingWriteIsExit1NamingStandardOutput) {
    Scene s;
    const std::vector<std::vector<std::string>> commands = {
        {s.text, "-o", "-"}, {"--fingerings", s.text}, {"--list-styles"}, {"--list-tones"},
        {"--help"},          {"--version"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        Launch l = s.launch(args);
        l.stdoutPath = "/dev/full";
        const Result r = faulttest::run(l);
        expectFailure(r, 1, "standard output");
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        s.expectOnly({"tune.rag"});
    }
}

TEST(StandardOutput, AFileThatCannotBeWrittenWholeIsNeverExit0) {
    // -o - > /small-tmpfs/x.mid wrote 49,152 of 58,533 bytes and exited 0.
    Scene s(longChart(400));
    const std::string out = s.dir + "/x.mid";
    Launch l = s.launch({s.text, "-o", "-"});
    l.stdoutPath = out;
    ASSERT_EQ(faulttest::run(l).code, 0);
    const Bytes whole = smftest::readFile(out);
    ASSERT_TRUE(isWholeMidi(whole));
    l.fileSizeLimit = long(whole.size() / 2);
    const Result r = faulttest::run(l);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_LT(fs::file_size(out), whole.size());
    s.expectOnly({"tune.rag", "x.mid"});
}

// ---------------------------------------------------------------------------
// 4. Hangs on what is not a regular file: every file read is opened without
// waiting and taken only when regular.

TEST(NotRegularInputs, AreRefusedAtOnce) {
    Scene s;
    const std::string fifo = s.dir + "/pipe.rag";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct tcase {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const tcase cases[] = {
        {{"--fingerings", fifo}, 1, "cannot open or read the chord text: a named pipe, not a regular file"},
        {{"--fingerings", "/dev/zero"}, 1, "a character device, not a regular file"},
        {{"--fingerings", "/dev/urandom"}, 1, "a character device, not a regular file"},
        {{fifo, "-o", s.mid}, 1, "a named pipe, not a regular file"},
        {{fifo, "--svg", s.dir + "/x.svg"}, 1, "a named pipe, not a regular file"},
        {{s.text, "--soundfont", fifo, "--wav", s.dir + "/x.wav"}, 2,
         "cannot read the SoundFont " + fifo + " (from --soundfont): a named pipe, not a regular file"},
        {{s.text, "--soundfont", "/dev/zero", "--wav", s.dir + "/x.wav"}, 2, "a character device"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const auto start = std::chrono::steady_clock::now();
        const Result r = faulttest::run(s.launch(c.args));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        expectFailure(r, c.code, c.message);
        s.expectOnly({"pipe.rag", "tune.rag"});
    }
    Launch env = s.launch({s.text, "--wav", s.dir + "/x.wav"});
    env.env.emplace_back("TRV_SOUNDFONT", fifo);
    expectFailure(faulttest::run(env), 2, "(from TRV_SOUNDFONT): a named pipe, not a regular file");
}

// ---------------------------------------------------------------------------
// 8. Permission and path policy.

TEST(PathPolicy, AFileTheUserMayNotWriteIsRefusedUnlessForced) {
    Scene s;
    for (const std::string option : {"-o", "--svg"}) {
        SCOPED_TRACE(option);
        const std::string target = s.dir + (option == "-o" ? "/locked.mid" : "/locked.svg");
        convtest::writeText(target, kOld);
        fs::permissions(target, fs::perms(0444));
        std::vector<std::string> args{s.text, option, target};
        if (option != "-o") args.insert(args.end(), {"-o", s.mid});
        Launch l = s.launch(args);
        l.unprivileged = true;
        expectFailure(faulttest::run(l), 1, "is write-protected; --force replaces it");
        EXPECT_EQ(textOf(target), kOld);
        args.push_back("--force");
        l.args = args;
        const Result forced = faulttest::run(l);
        ASSERT_EQ(forced.code, 0) << forced.err;
        EXPECT_NE(textOf(target), kOld);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444)); // its mode kept
        fs::remove(target);
        fs::remove(s.mid);
    }
    s.expectOnly({"tune.rag"});
}

TEST(PathPolicy, LinksEmptyNamesAndWhyAFileCannotBeCreated) {
    Scene s;
    fs::create_symlink("loop.mid", s.dir + "/loop.mid");
    fs::create_symlink("a.mid", s.dir + "/b.mid");
    fs::create_symlink("b.mid", s.dir + "/a.mid");
    fs::create_directory(s.dir + "/shut");
    fs::permissions(s.dir + "/shut", fs::perms(0555));
    struct tcase {
        std::vector<std::string> args;
        bool unprivileged;
        int code;
        std::string message;
    };
    const tcase cases[] = {
        {{s.text, "-o", s.dir + "/loop.mid"}, false, 1, "cannot create the output file: the symbolic links"},
        {{s.text, "-o", s.dir + "/a.mid"}, false, 1, "loop"},
        {{s.text, "-o", ""}, false, 2, "--output: an empty file name names no file"},
        {{s.text, "--svg", ""}, false, 2, "--svg: an empty file name names no file"},
        {{s.text, "--wav", ""}, false, 2, "--wav: an empty file name names no file"},
        {{s.text, "--soundfont", "", "--wav", "x.wav"}, false, 2, "--soundfont: an empty file name names no file"},
        {{s.text, "-o", s.dir + "/no/such/x.mid"}, false, 1, "cannot create the output file: no such folder"},
        {{s.text, "-o", s.text + "/x.mid"}, false, 1, "cannot create the output file: a part of the path is not a folder"},
        {{s.text, "-o", s.dir + "/shut/x.mid"}, true, 1,
         "cannot create the output file: no permission to create a file in the folder"},
        {{s.text, "--svg", s.dir + "/shut/x.svg"}, true, 1,
         "cannot create the SVG file: no permission to create a file in the folder"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.message);
        Launch l = s.launch(c.args);
        l.unprivileged = c.unprivileged;
        expectFailure(faulttest::run(l), c.code, c.message);
        s.expectOnly({"a.mid", "b.mid", "loop.mid", "shut", "tune.rag"});
        EXPECT_EQ(names(s.dir + "/shut"), std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------------------
// 9. A chord text that changed while it was read gave tracks of different
// lengths: every pass now reads one private copy.

TEST(ChangingChordText, NeverGivesMisalignedTracks) {
    // Two charts whose bars differ in number and metre: a pass that read one
    // and a pass that read the other would end at different ticks.
    const std::string a = longChart(160000); // past the copy kept in memory
    std::string b = "$3/4\n";
    for (int i = 0; i < 110000; ++i) b += "|G  |D7 |\n";
    Scene s(a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Rewritten in place, as a program saving over it without a new
        // file does: the text is whole most of the time, and changes.
        const int fd = open(s.text.c_str(), O_WRONLY);
        for (bool flip = false; !stop; flip = !flip) {
            const std::string& t = flip ? b : a;
            if (pwrite(fd, t.data(), t.size(), 0) != ssize_t(t.size()) || ftruncate(fd, off_t(t.size())) != 0) break;
        }
        close(fd);
    });
    int converted = 0;
    for (int i = 0; i < 4; ++i) {
        const Result r = faulttest::run(s.launch({s.text, "-o", s.mid}));
        if (r.code != 0) {
            // The only failure allowed is saying so.
            EXPECT_NE(r.err.find("chord text"), std::string::npos) << r.err;
            continue;
        }
        ++converted;
        smftest::File f;
        std::string error;
        ASSERT_TRUE(smftest::parse(smftest::readFile(s.mid), f, error)) << error;
        ASSERT_EQ(f.tracks.size(), 5u);
        for (const smftest::Track& t : f.tracks) EXPECT_EQ(t.endTick, f.tracks[1].endTick) << "run " << i;
    }
    stop = true;
    writer.join();
    EXPECT_GT(converted, 0);
    EXPECT_EQ(names(s.tmp), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// 10. Messages in the program's own words.

TEST(OwnWords, TempoRepeatsAndListings) {
    Scene s;
    const char* notATempo = "is not a tempo: give 20 to 240 quarter notes a minute";
    for (const char* tempo : {"abc", "0x50", " 120", "120 ", "19", "241", ""}) {
        SCOPED_TRACE(std::string("--tempo '") + tempo + "'");
        expectFailure(faulttest::run(s.launch({s.text, "--tempo", tempo})), 2, notATempo);
    }
    EXPECT_EQ(faulttest::run(s.launch({s.text, "--tempo", "120", "-o", s.mid})).code, 0);
    expectFailure(faulttest::run(s.launch({s.text, "--tempo", "100", "--tempo", "120"})), 2,
                  "--tempo is given 2 times; give it once");
    expectFailure(faulttest::run(s.launch({s.text, "-o", "a.mid", "-o", "b.mid"})), 2, "-o is given 2 times");
    expectFailure(faulttest::run(s.launch({"--list-styles", s.text})), 2,
                  "CHORD_TEXT excludes --list-styles");
    for (const Result& r : {faulttest::run(s.launch({s.text, "--tempo", "abc"}))})
        EXPECT_EQ(r.err.find("Value"), std::string::npos) << "the library's words: " << r.err;
    s.expectOnly({"tune.mid", "tune.rag"});
}

// ---------------------------------------------------------------------------
// The chart from standard input.

TEST(StandardInput, IsReadWholeBeforeAnythingIsWritten) {
    Scene s;
    const Bytes expected = convtest::convert(kTune);
    // cat tune.rag | trv_conv - -o - ; trv_conv - < tune.rag (the MIDI file
    // to standard output without -o); trv_conv - -o out.mid.
    Launch piped = s.launch({"-", "-o", "-"});
    piped.stdinText = kTune;
    Result r = faulttest::run(piped);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(bytesOf(r.out), expected);
    Launch redirected = s.launch({"-"});
    redirected.stdinPath = s.text;
    r = faulttest::run(redirected);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(bytesOf(r.out), expected);
    Launch toFile = s.launch({"-", "-o", s.dir + "/out.mid"});
    toFile.stdinText = longChart(160000); // past the copy kept in memory
    r = faulttest::run(toFile);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(isWholeMidi(smftest::readFile(s.dir + "/out.mid")));
    Launch fingerings = s.launch({"--fingerings", "-"});
    fingerings.stdinText = kTune;
    r = faulttest::run(fingerings);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 2), "G ");
    s.expectOnly({"out.mid", "tune.rag"});

    // A chart that cannot be read completely: an error, nothing written.
    convtest::writeText(s.mid, kOld);
    Launch folder = s.launch({"-", "-o", s.mid});
    folder.stdinPath = s.dir; // reading a folder fails
    expectFailure(faulttest::run(folder), 1, "standard input: cannot open or read the chord text: Is a directory");
    EXPECT_EQ(textOf(s.mid), kOld);
    // Standard input that is the output itself.
    Launch same = s.launch({"-", "-o", s.mid});
    same.stdinPath = s.mid;
    expectFailure(faulttest::run(same), 1, "is the chord text on standard input itself");
    EXPECT_EQ(textOf(s.mid), kOld);
    expectFailure(faulttest::run(s.launch({"-", "-"})), 2, "give - once");
    s.expectOnly({"out.mid", "tune.mid", "tune.rag"});
}

} // namespace
