// main.cpp -- trv_conv: chord texts in, Standard MIDI Files (and, on
// request, tablature, a picture and a WAV) out.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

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

} // namespace

// Memory running out anywhere is a failure with a message, never an abort;
// the outputs' temporary files go as the stack unwinds.
int main(int argc, char** argv) try {
    removeTemporariesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::request req;
    const int parsed = cli::parseCommandLine(args, req, std::cout, std::cerr, getenv("TRV_SOUNDFONT"));
    if (parsed != cli::kProceed) return withStandardOutputClosed(parsed);
    return withStandardOutputClosed(cli::runRequest(req, std::cout, std::cerr, isatty(STDERR_FILENO) != 0));
} catch (const std::bad_alloc&) {
    // Through stdio: a stream may need memory it cannot have.
    fputs("trv_conv: out of memory\n", stderr);
    return 1;
}
