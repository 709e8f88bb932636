// program.h -- trv_conv run as a process of its own, with its standard
// streams, environment, limits, user and signals arranged by the test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace faulttest {

struct Launch {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env; // set in the child, over the test's own
    std::optional<std::string> stdinText;  // fed through a pipe; else stdinPath
    std::string stdinPath = "/dev/null";   // opened for reading as standard input
    std::string stdoutPath;                // opened for writing as standard output; empty: captured
    std::vector<int> closed;               // of 0, 1, 2: closed when the program starts
    long closeStdoutAfter = -1;            // with stdout captured: close the pipe after this many bytes
    long fileSizeLimit = -1;               // RLIMIT_FSIZE in bytes; -1 none
    bool unprivileged = false;             // as nobody when the tests run as root
    mode_t umask = 022;
    int signal = 0;                        // sent once ready(pid) holds (polled each millisecond)
    std::function<bool(pid_t)> ready;
    bool measurePeak = false;              // watch its peak memory each millisecond
};

struct Result {
    bool exited = false;   // ended by exit, with code
    int code = -1;
    int termSignal = 0;    // ended by this signal
    bool signalSent = false;
    std::string out, err;  // standard output (when captured) and error
    long peakKiB = 0;      // with measurePeak: the most memory it held, as last seen while it ran
};

Result run(const Launch& how);

// The program as nobody can run it (a copy in a folder open to all when the
// build tree is not).
std::string programFor(bool unprivileged);

constexpr uid_t kNobody = 65534;

// A character device to aim outputs at: as root, a null device made in dir,
// so that a regression replaces that one and never the system's; otherwise
// /dev/null, which the user cannot replace.
std::string deviceIn(const std::string& dir);

// What a folder holds, by name, sorted.
std::vector<std::string> names(const std::string& dir);

// A ready(pid) for Launch: the process holds open an unnamed file (O_TMPFILE)
// in dir, or a file in dir named with prefix.
std::function<bool(pid_t)> holdsUnnamedFileIn(const std::string& dir);
std::function<bool(pid_t)> namedFileAppears(const std::string& dir, const std::string& prefix);

} // namespace faulttest
