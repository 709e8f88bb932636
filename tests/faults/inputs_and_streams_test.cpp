// inputs_and_streams_test.cpp -- what the program is handed, checked before
// anything is written: closed standard streams, several chord texts against
// one another's outputs, a stream that never ends, numbers and file names as
// typed. Through the real program, each case with its folder and $TMPDIR
// checked for what was left.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;
using faulttest::Launch;
using faulttest::names;
using faulttest::Result;

const char kTune[] = "$4/4\n|G   |C   |G / D7/ |G   !\n";

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> b = smftest::readFile(path);
    return std::string(b.begin(), b.end());
}

struct Scene {
    std::string dir = convtest::tempDir();
    std::string tmp = convtest::tempDir();
    std::string text = dir + "/tune.rag";
    Scene() { convtest::writeText(text, kTune); }
    Launch launch(std::vector<std::string> args) const {
        Launch l;
        l.args = std::move(args);
        l.env = {{"TMPDIR", tmp}};
        return l;
    }
    void expectOnly(const std::vector<std::string>& files) const {
        EXPECT_EQ(names(dir), files);
        EXPECT_EQ(names(tmp), std::vector<std::string>{});
    }
};

void expectFailure(const Result& r, int code, const std::string& message) {
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.code, code) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << "wanted \"" << message << "\" in: " << r.err;
}

// A closed standard descriptor is the null device, so that no file the
// program opens takes its number; one the command needs is an error.
TEST(ClosedStandardStreams, AreNeverAFileOfTheProgramsOwn) {
    struct tcase {
        const char*              what;
        std::vector<int>         closed;
        std::vector<std::string> args; // after the chart's path, or with "-" for the chart
        bool                     chartOnStdin;
        const char*              says; // nullptr: exit 0
    } cases[] = {
        {"-o - with standard output closed", {1}, {"-o", "-"}, false, "standard output is closed"},
        {"--fingerings with standard output closed", {1}, {"--fingerings"}, false, "standard output is closed"},
        {"- with standard input closed", {0}, {"-", "-o", "x.mid"}, false, "standard input is closed"},
        {"the MIDI file of - to a closed standard output", {1}, {"-"}, true, "standard output is closed"},
        {"--list-styles with standard output closed", {1}, {"--list-styles"}, false, "standard output is closed"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        std::vector<std::string> args;
        if (c.args.front() != "-" && c.args.front() != "--list-styles") args.push_back(s.text);
        for (const std::string& a : c.args) args.push_back(a == "x.mid" ? s.dir + "/x.mid" : a);
        Launch l = s.launch(args);
        l.closed = c.closed;
        if (c.chartOnStdin) l.stdinPath = s.text;
        expectFailure(faulttest::run(l), 1, c.says);
        s.expectOnly({"tune.rag"});
    }

    // A command that needs none of them is carried out as if they were open:
    // warnings into a closed standard error leave the picture alone.
    Scene s;
    convtest::writeText(s.text, "|G |Cxq |H |D7 |\n");
    const std::string svg = s.dir + "/tune.svg", mid = s.dir + "/tune.mid";
    Launch open = s.launch({s.text, "--svg", svg});
    ASSERT_EQ(faulttest::run(open).code, 0);
    const std::string picture = textOf(svg), file = textOf(mid);
    fs::remove(svg);
    fs::remove(mid);
    for (int fd : {0, 1, 2}) {
        SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
        Launch l = s.launch({s.text, "--svg", svg});
        l.closed = {fd};
        const Result r = faulttest::run(l);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(textOf(svg), picture);
        EXPECT_EQ(textOf(mid), file);
        s.expectOnly({"tune.mid", "tune.rag", "tune.svg"});
    }
}

// Chord texts converted beside themselves are checked against one another
// first: none is replaced before it is read, no file is written twice.
TEST(SeveralChordTexts, AreCheckedAgainstOneAnothersOutputsFirst) {
    Scene s;
    const std::string chartNamedMid = s.dir + "/tune.mid";
    convtest::writeText(chartNamedMid, kTune);
    expectFailure(faulttest::run(s.launch({s.text, chartNamedMid})), 2,
                  "the MIDI file of " + s.text + ", " + chartNamedMid + ", is the chord text " + chartNamedMid);
    EXPECT_EQ(textOf(chartNamedMid), kTune);
    s.expectOnly({"tune.mid", "tune.rag"});

    const std::string song = s.dir + "/song", songRag = s.dir + "/song.rag";
    convtest::writeText(song, kTune);
    convtest::writeText(songRag, kTune);
    expectFailure(faulttest::run(s.launch({song, songRag})), 2,
                  "the chord texts " + song + " and " + songRag + " would both be converted into " + s.dir +
                      "/song.mid");
    s.expectOnly({"song", "song.rag", "tune.mid", "tune.rag"});

    // Each with a file of its own is converted as before.
    fs::remove(chartNamedMid);
    const Result r = faulttest::run(s.launch({s.text, songRag}));
    EXPECT_EQ(r.code, 0) << r.err;
    s.expectOnly({"song", "song.mid", "song.rag", "tune.mid", "tune.rag"});
}

// An endless standard input stops at the limit with an error, leaving no
// copy behind; the limit is raised or lowered by an option.
TEST(StandardInput, StopsAtTheLimit) {
    Scene s;
    const std::string out = s.dir + "/out.mid";
    Launch endless = s.launch({"-", "-o", out});
    endless.stdinPath = "/dev/zero";
    expectFailure(faulttest::run(endless), 1, "it holds more than 64 MiB, the limit for a chord text from a stream; "
                                              "--input-limit raises it");
    s.expectOnly({"tune.rag"});

    std::string twoMiB;
    while (twoMiB.size() < (size_t(2) << 20)) twoMiB += "|G |C |D7 |G |\n";
    Launch lowered = s.launch({"--input-limit", "1", "-", "-o", out});
    lowered.stdinText = twoMiB;
    expectFailure(faulttest::run(lowered), 1, "more than 1 MiB");
    s.expectOnly({"tune.rag"});
    Launch raised = s.launch({"--input-limit", "3", "-", "-o", out});
    raised.stdinText = twoMiB;
    EXPECT_EQ(faulttest::run(raised).code, 0);
    s.expectOnly({"out.mid", "tune.rag"});
}

// Every number is read in decimal, and a limit is said, never applied quietly.
TEST(Numbers, AreDecimalAndWithinTheirRange) {
    Scene s;
    const struct {
        std::vector<std::string> option;
        const char*              says;
    } cases[] = {
        {{"--times", "0x10"}, "--times: \"0x10\" is not a decimal number from 1 to 99"},
        {{"--swing", "0x40"}, "--swing: \"0x40\" is not a decimal number from 50 to 75"},
        {{"--count-in-volume", "1e2"}, "\"1e2\" is not a decimal number from 0 to 127"},
        {{"--seed", "0x1"}, "\"0x1\" is not a decimal number"},
        {{"--transpose", "0x3"}, "\"0x3\" is not a decimal number from -11 to 11"},
        {{"--render-threads", "257", "--wav", "x.wav"}, "--render-threads: \"257\" is out of range, 1 to 256"},
        {{"--input-limit", "0"}, "--input-limit: \"0\" is out of range, 1 to 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.front() + " " + c.option[1]);
        std::vector<std::string> args = c.option;
        args.push_back(s.text);
        expectFailure(faulttest::run(s.launch(args)), 2, c.says);
    }
    EXPECT_EQ(faulttest::run(s.launch({"--times", "02", "--transpose", "+3", s.text})).code, 0);
    s.expectOnly({"tune.mid", "tune.rag"});
}

// Only the warnings printed are kept, the first fifty and a count: a chart
// with a warning on every chord takes no more memory than a clean one.
TEST(ChartWarnings, TakeNoMoreMemoryThanTheOnesPrinted) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    Scene s;
    std::string cleanChart, warned;
    for (int i = 0; i < 30000; ++i) {
        cleanChart += "|C |D |E |F |G |A |B |C |D |E |\n";
        warned += "|Cxq |Dxq |Exq |Fxq |Gxq |Axq |Bxq |Cxq |Dxq |Exq |\n";
    }
    convtest::writeText(s.dir + "/clean.rag", cleanChart);
    convtest::writeText(s.dir + "/warned.rag", warned);
    Launch clean = s.launch({s.dir + "/clean.rag", "-o", "-"});
    clean.measurePeak = true;
    const Result quiet = faulttest::run(clean);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "--strict" : "printed");
        Launch l = s.launch({s.dir + "/warned.rag", "-o", "-"});
        if (strict) l.args.push_back("--strict");
        l.measurePeak = true;
        const Result r = faulttest::run(l);
        EXPECT_NE(r.err.find("299950 more warnings not shown"), std::string::npos) << r.err.substr(0, 300);
        // 300,000 warnings held took about 45 MB.
        EXPECT_LT(r.peakKiB, quiet.peakKiB + 8 * 1024) << "clean: " << quiet.peakKiB << " KiB";
    }
}

// A file name goes into a message as chart text does: controls and bytes that
// are no UTF-8 as \xNN, UTF-8 as it is.
TEST(FileNames, InMessagesNeverReachTheTerminalRaw) {
    Scene s;
    const std::string name = s.dir + "/t\x1B]0;x\a\n\xFF\u00e9.rag";
    convtest::writeText(name, "|Cxq |\n");
    const Result r = faulttest::run(s.launch({name, "-o", s.dir + "/t.mid"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(s.dir + "/t\\x1B]0;x\\x07\\x0A\\xFF\u00e9.rag:1:2: warning: unknown chord type"),
              std::string::npos)
        << r.err;
    const Result missing = faulttest::run(s.launch({s.dir + "/\x1B[2J.rag"}));
    expectFailure(missing, 1, s.dir + "/\\x1B[2J.rag: ");
    for (const Result* one : {&r, &missing}) {
        EXPECT_EQ(one->err.find('\x1B'), std::string::npos) << one->err;
        EXPECT_EQ(one->err.find('\a'), std::string::npos) << one->err;
    }
}

} // namespace
