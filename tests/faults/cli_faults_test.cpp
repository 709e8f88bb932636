// cli_faults_test.cpp -- the command line against bad chord texts, bad output
// paths and a full disk: a clear error and exit code, no crash, no file lost,
// no temporary file left behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Serves as both group id and user id when a root test run drops its rights in the child.
constexpr uid_t kNobody = 65534;
// One deadline covers both reading the child's standard error and waiting for its exit, so a
// hanging program costs a test about this long.
constexpr int kTimeoutSeconds = 60;

// Filled by position, as in {limit, false} or {-1, true}, so the order of the members matters to
// the callers. The defaults mean no limit and the rights of the test run.
struct Run {
    long fileSizeLimit = -1;   // bytes a file may grow to; SIGXFSZ ignored
    bool unprivileged = false; // as nobody when the tests run as root
};

// The defaults describe a run that did not exit by itself. They are also what trvConv returns when
// it cannot make its pipe or has to kill the program, so the checks on code then fail.
struct Outcome {
    bool exited = false;
    int code = -1;
    std::string err;
};

// The program as nobody can run it: the build tree may lie in a folder only
// root can enter (a clone under /root), so such runs use a copy in a folder
// open to all.
std::string programFor(const Run& how) {
    if (!how.unprivileged || geteuid() != 0) return TRV_CONV_BIN;
    // The static makes the copy once per test process, at the first run that needs it. The process
    // id in the folder's name keeps test processes running side by side out of each other's
    // copies.
    static const std::string copy = [] {
        const fs::path dir = fs::path("/tmp") / ("trv-conv-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Set explicitly because the umask may have taken rights away from the new folder; without
        // the execute bit for others, nobody could not reach the program inside.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        const fs::path program = dir / "trv_conv";
        fs::copy_file(TRV_CONV_BIN, program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        // An exit handler must be a plain function, so the lambda cannot capture dir and builds
        // the path again from the same process id.
        std::atexit([] { fs::remove_all(fs::path("/tmp") / ("trv-conv-" + std::to_string(getpid()))); });
        return program.string();
    }();
    return copy;
}

// Runs trv_conv with args and collects its exit and its standard error.
Outcome trvConv(const std::vector<std::string>& args, const Run& how = {}) {
    // Settled before the fork, so that the copy, its static and its exit handler belong to the
    // test process and not to a child.
    const std::string program = programFor(how);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(pipeFds[0]);
        if (how.fileSizeLimit >= 0) {
            // With the signal ignored, a write past the limit fails with an error the program can
            // report, instead of killing it. Both the ignored signal and the limit carry over
            // through execv.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(how.fileSizeLimit), rlim_t(how.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Root passes every permission check; nobody does not.
        if (how.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        // execv wants pointers to non-const characters but does not change them, hence the casts.
        // The list starts with the program's own path and must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and the buffered output
        // copied from the test process, and 127 matches neither of the codes the tests expect, 0
        // and 1.
        _exit(127);
    }
    // While the parent held this end open, the read below would not see the end of the output, and
    // each run would last until the deadline.
    close(pipeFds[1]);
    Outcome o;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    pollfd p{pipeFds[0], POLLIN, 0};
    char buf[4096];
    // Waits at most a second at a time, so the deadline is looked at even when the program prints
    // nothing.
    while (std::chrono::steady_clock::now() < deadline && poll(&p, 1, 1000) >= 0) {
        // After a quiet second revents is 0 and the loop goes round again. A hang-up still goes on
        // to read, since output may be left in the pipe; the read that returns 0 ends the loop.
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        o.err.append(buf, size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    pid_t done = 0;
    // The end of standard error does not prove that the program has exited, so this polls every 10
    // ms rather than blocking, under the same deadline.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    // Zero means the child is still running at the deadline. It is killed and then waited for, so
    // that no zombie is left, and o keeps exited false and code -1.
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        o.err += "(killed after " + std::to_string(kTimeoutSeconds) + " s)";
        return o;
    }
    o.exited = WIFEXITED(status);
    o.code = o.exited ? WEXITSTATUS(status) : -1;
    // The signal goes into the error text because the expectations print that text when they fail.
    if (WIFSIGNALED(status)) o.err += "(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    return o;
}

// Sorted because a directory is listed in no fixed order, and the tests compare the result with
// whole lists. A temporary file left behind shows up as an extra name.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Not a MIDI file, so it works both ways: finding it unchanged proves that the output was left
// alone, and a valid file in its place proves that it was replaced.
const std::string kOld = "an older file that must survive";

// A clean failure: exit 1 with the message, nothing lost, nothing left over.
void expectCleanFailure(const Outcome& o, const std::string& message) {
    EXPECT_TRUE(o.exited) << o.err;
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    // A sanitizer's report may also end the program with code 1, so the exit code alone would not
    // tell a crash from a clean failure.
    EXPECT_EQ(o.err.find("Sanitizer"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line of error: " << o.err;
}

void expectValidFile(const std::string& path) {
    smftest::File f;
    std::string error;
    EXPECT_TRUE(smftest::parse(smftest::readFile(path), f, error)) << error;
    // The number of tracks does not depend on the music: the empty chord text must give five as
    // well.
    EXPECT_EQ(f.tracks.size(), 5u);
}

// Callers assert that the result is not empty, since with an empty text the line end variants
// would all be equal and the comparison would prove nothing.
std::string exampleText() {
    const Bytes b = smftest::readFile(std::string(TRV_SOURCE_DIR) + "/examples/short.rag");
    return std::string(b.begin(), b.end());
}

// ---------------------------------------------------------------------------
// Chord texts that are odd but readable: each converts to a whole file that
// replaces the older one.

std::string withLineEnds(const std::string& lf, const std::string& end) {
    // Each LF becomes the whole of end, so "a\nb" with "\r\n" gives "a\r\nb"; other characters are
    // copied as they are.
    std::string out;
    for (char c : lf) out += c == '\n' ? end : std::string(1, c);
    return out;
}

// Repeats past the length and then cuts to it exactly: the six characters " . , /" reach 100,002
// after 16,667 rounds and are cut to 100,000. The unit must not be empty, or the loop would not
// end.
std::string repeated(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    s.resize(length);
    return s;
}

std::string randomBytes(size_t n) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST(OddChordTexts, ConvertToAWholeFile) {
    const struct {
        const char* what;
        // A std::string rather than a C string, because the case with NUL bytes gives its length
        // explicitly and would otherwise end at the first NUL.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary", randomBytes(1 << 16)},
        {"NUL bytes", std::string("$*GUITAR:Carter\0\n|G|\0|C|\n|D\0|E|\n\0\0\0", 34)},
        {"lines of 100,000 characters",
         repeated("|G   ", 100000) + "\n" + repeated("Cmaj7", 100000) + "\n$" + repeated("x", 100000) + "\n" +
             repeated("|", 100000) + "\n" + repeated(" . , /", 100000)},
        {"a lone CR at the end", "|G|C|\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the list of names at the end can be compared exactly.
        const std::string dir = convtest::tempDir(), text = dir + "/tune.rag", out = dir + "/tune.mid";
        convtest::writeText(text, c.text);
        convtest::writeText(out, kOld);
        const Outcome o = trvConv({text, "-o", out});
        EXPECT_TRUE(o.exited);
        EXPECT_EQ(o.code, 0) << o.err;
        // What such a text drops is told, line by line, and nothing else.
        std::istringstream err(o.err);
        // A line passes if it starts with the text's path and a colon and holds ": warning: ", or
        // if it is the closing count. A stray message or a sanitizer's report fails here even when
        // the exit code is 0.
        for (std::string line; std::getline(err, line);)
            EXPECT_TRUE((line.rfind(text + ":", 0) == 0 && line.find(": warning: ") != std::string::npos) ||
                        line.find("more warnings not shown") != std::string::npos)
                << line;
        expectValidFile(out);
        EXPECT_EQ(names(dir), (std::vector<std::string>{"tune.mid", "tune.rag"}));
    }
}

// Warnings go to standard error in the compilers' form and the file is
// written; --quiet says nothing; --strict fails in one line and writes or
// replaces nothing; past fifty, only a count.
TEST(ChartWarnings, PrintedQuietOrStrict) {
    const std::string dir = convtest::tempDir(), text = dir + "/tune.rag", out = dir + "/tune.mid";
    convtest::writeText(text, "|G C |Cxq |\n|D |\n");
    // Columns count from 1: in "|G C |Cxq |" the G stands at 2 and Cxq at 7. The second line of
    // the text, "|D |", gives no warning.
    const std::string warnings =
        text + ":1:2: warning: the chord 'G' is replaced by 'C' before any mark, so it is never played; for two "
               "chords in a bar write '|G / C |'\n" +
        text + ":1:7: warning: unknown chord type 'xq' in 'Cxq'; played as C major\n";

    Outcome o = trvConv({text, "-o", out});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, warnings);
    expectValidFile(out);

    // The older text is put back before the next run; otherwise the valid file from the run before
    // would satisfy the check even if --quiet wrote nothing.
    convtest::writeText(out, kOld);
    o = trvConv({text, "-o", out, "--quiet"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");
    expectValidFile(out);

    convtest::writeText(out, kOld);
    o = trvConv({text, "-o", out, "--strict"});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, warnings + "trv_conv: " + text + ": 2 warnings and --strict: no file written\n");
    EXPECT_EQ(smftest::readFile(out), std::vector<uint8_t>(kOld.begin(), kOld.end()));
    // --quiet drops the two warnings but not the reason for failing, which leaves the single line
    // expectCleanFailure asks for. The list of names then shows that new.mid was not created.
    o = trvConv({text, "-o", dir + "/new.mid", "--strict", "--quiet"});
    expectCleanFailure(o, "2 warnings and --strict: no file written");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"tune.mid", "tune.rag"}));

    // With nothing to warn about, --strict changes nothing: the exit code is 0 and no line is
    // printed.
    convtest::writeText(text, "|G |C |\n");
    o = trvConv({text, "-o", out, "--strict"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");

    std::string many;
    for (int i = 0; i < 60; ++i) many += "|Cxq |\n";
    convtest::writeText(text, many);
    o = trvConv({text, "-o", out});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 51) << o.err;
    EXPECT_NE(o.err.find(text + ":50:2: warning: "), std::string::npos);
    EXPECT_NE(o.err.find("trv_conv: " + text + ": 10 more warnings not shown\n"), std::string::npos);
}

TEST(OddChordTexts, LineEndsOfEverySystemGiveTheSameFile) {
    // The example has style lines, which match only a whole line, and a
    // metre change: a line end misread shows in the file.
    const std::string lf = exampleText();
    ASSERT_FALSE(lf.empty());
    const std::string dir = convtest::tempDir();
    // Each call has its own name, so the files of one variant do not overwrite another's. Only the
    // output bytes are returned, because warnings would differ by the path they carry.
    auto convert = [&dir](const std::string& name, const std::string& text) {
        convtest::writeText(dir + "/" + name + ".rag", text);
        const Outcome o = trvConv({dir + "/" + name + ".rag", "-o", dir + "/" + name + ".mid"});
        EXPECT_EQ(o.code, 0) << name << ": " << o.err;
        return smftest::readFile(dir + "/" + name + ".mid");
    };
    const Bytes expected = convert("lf", lf);
    std::string mixed;
    int line = 0;
    // The first LF becomes CR LF, the second a lone CR, and so on in turn. A blank line cannot
    // merge two ends into one, because the replacement after a lone CR starts with a CR itself.
    for (char c : lf) mixed += c != '\n' ? std::string(1, c) : ++line % 2 ? "\r\n" : "\r";
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"crlf", withLineEnds(lf, "\r\n")}, {"cr", withLineEnds(lf, "\r")}, {"mixed", mixed}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(convert(name, text), expected);
    }
    // A CR inside a line is a line end too, not part of a chord name.
    EXPECT_EQ(convert("split", "$*GUITAR:Carter\r|G|C|\r|D|\r"), convert("split_lf", "$*GUITAR:Carter\n|G|C|\n|D|\n"));
}

// ---------------------------------------------------------------------------
// Paths that cannot work: a clear error, and the older output untouched.

struct Paths {
    // dir must stay first: members are initialised in the order they are declared, and the two
    // paths below are built from it.
    std::string dir = convtest::tempDir();
    std::string text = dir + "/tune.rag";
    std::string out = dir + "/tune.mid";
};

TEST(BadPaths, FailCleanly) {
    const struct {
        const char* what;
        // Runs after both files have been written and made readable, so a case only has to spoil
        // the one thing it is about.
        std::function<void(Paths&)> arrange; // may change text and out
        bool unprivileged;
        const char* message;
    } cases[] = {
        {"chord text missing", [](Paths& p) { fs::remove(p.text); }, false, "cannot open or read the chord text"},
        {"chord text a folder",
         [](Paths& p) {
             p.text = p.dir + "/folder.rag";
             fs::create_directory(p.text);
         },
         false, "cannot open or read the chord text"},
        {"chord text unreadable", [](Paths& p) { fs::permissions(p.text, fs::perms::none); }, true,
         "cannot open or read the chord text"},
        {"chord text a device that never ends", [](Paths& p) { p.text = "/dev/zero"; }, false,
         "cannot open or read the chord text"},
        {"output folder missing", [](Paths& p) { p.out = p.dir + "/no/such/folder/tune.mid"; }, false,
         "cannot create the output file"},
        {"output folder read-only",
         [](Paths& p) {
             // The older file is open for writing to everyone and only its folder is closed, so
             // the failure expected here comes from the folder. A program that wrote over the file
             // in place would succeed and fail the test.
             fs::permissions(p.out, fs::perms::all);
             fs::permissions(p.dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         },
         true, "cannot create the output file"},
        {"output a folder",
         [](Paths& p) {
             // Only p.out moves; tune.mid stays in the folder with its older content, which the
             // checks below still compare.
             p.out = p.dir + "/out.mid";
             fs::create_directory(p.out);
         },
         false, "cannot create the output file"},
        // As nobody, so that a regression cannot replace the device node.
        {"output a device", [](Paths& p) { p.out = "/dev/full"; }, true, "cannot create the output file"},
        {"output the chord text itself", [](Paths& p) { p.out = p.dir + "/./tune.rag"; }, false,
         "the output file is the chord text itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Paths p;
        // Lets nobody enter the folder and read the chord text in the unprivileged cases, so that
        // what fails is the fault the case arranges and not the folder itself.
        fs::permissions(p.dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        convtest::writeText(p.text, "|G|C|\n");
        fs::permissions(p.text, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        convtest::writeText(p.out, kOld);
        c.arrange(p);
        // Listed after arrange, so that what the case itself added or removed does not count as a
        // change made by the program.
        const std::vector<std::string> before = names(p.dir);
        const Outcome o = trvConv({p.text, "-o", p.out}, {-1, c.unprivileged});
        expectCleanFailure(o, c.message);
        EXPECT_EQ(names(p.dir), before);
        // Names tune.mid directly, not p.out, since several cases point p.out elsewhere and the
        // older file must survive in those too.
        EXPECT_EQ(smftest::readFile(p.dir + "/tune.mid"), bytesOf(kOld));
        // One case removes the text, so it is looked at only if it is there. "|G|C|\n" is 6 bytes;
        // another size would mean that the program wrote over its own input.
        if (fs::exists(p.dir + "/tune.rag")) {
            EXPECT_EQ(fs::file_size(p.dir + "/tune.rag"), 6u);
        }
        // Gives the owner write access again after the case that made the folder read-only.
        fs::permissions(p.dir, fs::perms::owner_all);
    }
    // The device node must still be a device, not an ordinary file put in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(BadPaths, OutputThroughALinkReplacesTheFileItNames) {
    Paths p;
    convtest::writeText(p.text, "|G|C|\n");
    const std::string target = p.dir + "/real.mid";
    convtest::writeText(target, kOld);
    // Narrower than usual rights, so the check below can tell whether the new file took over the
    // mode of the one it replaced or got a default.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The link's target is relative and so counts from the link's own folder, not from the folder
    // the program runs in.
    fs::create_symlink("real.mid", p.out);
    const Outcome o = trvConv({p.text, "-o", p.out});
    EXPECT_EQ(o.code, 0) << o.err;
    // The link itself must remain; a program that renamed its new file onto p.out would leave an
    // ordinary file here and the older content in real.mid.
    EXPECT_TRUE(fs::is_symlink(p.out));
    expectValidFile(target);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(names(p.dir), (std::vector<std::string>{"real.mid", "tune.mid", "tune.rag"}));
}

// ---------------------------------------------------------------------------
// A disk that fills up while the file is written: the older file survives
// every limit short of the whole file.

TEST(FullDisk, LeavesTheOlderFileAlone) {
    const std::string small = exampleText();
    ASSERT_FALSE(small.empty());
    // Some 300 KB of output, past the writer's buffer, so the failure comes
    // partway through the walk and not only when the file is closed.
    std::string large;
    for (int i = 0; i < 400; ++i) large += "|G   |C / D |Em,A7|D7 . . . |\n";

    // The cast gives both pointers the same type, which the braced list needs: small is const and
    // large is not.
    for (const std::string* text : {&small, static_cast<const std::string*>(&large)}) {
        Paths p;
        convtest::writeText(p.text, *text);
        // A run without a limit measures the exact size of the output, from which the limits below
        // are taken. Its file is then removed so that the lists of names stay exact.
        const Outcome whole = trvConv({p.text, "-o", p.dir + "/whole.mid"});
        ASSERT_EQ(whole.code, 0) << whole.err;
        const long size = static_cast<long>(fs::file_size(p.dir + "/whole.mid"));
        fs::remove(p.dir + "/whole.mid");

        // From no byte at all to one byte short of the whole, so the last round fails on the very
        // last byte.
        for (long limit : {0L, 13L, 14L, 600L, size / 2, size - 1}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(size));
            // Written again for each limit, so one round that lost the file does not make the
            // later ones fail too.
            convtest::writeText(p.out, kOld);
            expectCleanFailure(trvConv({p.text, "-o", p.out}, {limit, false}), "cannot write the output file");
            EXPECT_EQ(smftest::readFile(p.out), bytesOf(kOld));
            EXPECT_EQ(names(p.dir), (std::vector<std::string>{"tune.mid", "tune.rag"}));
        }
        // A limit of exactly the output's size must be enough: the failures above then come from
        // the missing bytes and not from having a limit at all.
        const Outcome fits = trvConv({p.text, "-o", p.out}, {size, false});
        EXPECT_EQ(fits.code, 0) << fits.err;
        expectValidFile(p.out);
        EXPECT_EQ(names(p.dir), (std::vector<std::string>{"tune.mid", "tune.rag"}));
    }
}

} // namespace
