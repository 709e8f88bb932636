// main.cpp -- trv_conv: chord texts in, Standard MIDI Files (and, on
// request, tablature, a picture and a WAV) out.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "cli/options.h"
#include "cli/run.h"
#include "conversion/file_replace.h"

namespace {

// Standard output checked to the end, as GNU tools do: a write, the flush or
// the close that failed makes the exit status 1 with a message, so a cut-off
// file or listing never passes for a whole one.
int withStandardOutputClosed(int status) {
    // A write that failed already left its reason in errno.
    const bool failedBefore = !std::cout || ferror(stdout);
    int error = failedBefore ? errno : 0;
    errno = 0;
    std::cout.flush();
    bool ok = static_cast<bool>(std::cout) && !failedBefore;
    error = error ? error : errno;
    if (fflush(stdout) != 0) {
        ok = false;
        error = error ? error : errno;
    }
    if (ferror(stdout)) ok = false;
    // Nothing is written after this; a standard output closed from the start
    // (EBADF) is an error only if something was to be written to it.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF) {
        ok = false;
        error = error ? error : errno;
    }
    if (ok || status == 1) return status; // a failure already told
    std::cerr << "trv_conv: standard output: " << (error ? strerror(error) : "write error") << "\n";
    return 1;
}

// Descriptors 0 to 2 that were closed at start, each opened then on the
// null device: a file the program opens must never take one of them, or a
// temporary would pass for standard output or standard input.
struct closedStreams {
    bool in = false, out = false;
};

closedStreams openClosedStandardStreams() {
    closedStreams closed;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor: fd itself.
        if (open("/dev/null", O_RDWR) != fd) _exit(1);
        if (fd == STDIN_FILENO) closed.in = true;
        if (fd == STDOUT_FILENO) closed.out = true;
    }
    return closed;
}

// What of the request needs standard output or standard input, by name; empty
// when it needs neither of the closed ones.
std::string closedStreamNeeded(const cli::request& req, const closedStreams& closed) {
    const bool fromStdin = std::find(req.inputs.begin(), req.inputs.end(), "-") != req.inputs.end();
    if (closed.in && fromStdin) return "standard input is closed: the chord text - cannot be read";
    const bool toStdout = req.output == "-" || req.wav == "-" || req.audio == "-" || req.fingerings ||
                          req.listStyles || req.listTones >= 0 ||
                          (fromStdin && req.output.empty() && !req.fingeringsOnly() && !req.play);
    if (closed.out && toStdout) return "standard output is closed";
    return {};
}

} // namespace

// Memory running out anywhere is a failure with a message, never an abort;
// the outputs' temporary files go as the stack unwinds.
int main(int argc, char** argv) try {
    const closedStreams closed = openClosedStandardStreams();
    removeTemporariesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::request req;
    const int parsed = cli::parseCommandLine(args, req, std::cout, std::cerr, getenv("TRV_SOUNDFONT"));
    // --help and --version print to standard output.
    if (parsed == 0 && closed.out) {
        fputs("trv_conv: standard output is closed\n", stderr);
        return 1;
    }
    if (parsed != cli::kProceed) return withStandardOutputClosed(parsed);
    if (const std::string why = closedStreamNeeded(req, closed); !why.empty()) {
        std::cerr << "trv_conv: " << why << "\n";
        return 1;
    }
    return withStandardOutputClosed(cli::runRequest(req, std::cout, std::cerr, isatty(STDERR_FILENO) != 0));
} catch (const std::bad_alloc&) {
    // Through stdio: a stream may need memory it cannot have.
    fputs("trv_conv: out of memory\n", stderr);
    return 1;
}
