// main.cpp -- trv_conv: chord texts in, Standard MIDI Files (and, on
// request, tablature, a picture and a WAV) out.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <iostream>

#include "cli/options.h"
#include "cli/run.h"

// Memory running out anywhere is a failure with a message, never an abort;
// the outputs' temporary files go as the stack unwinds.
int main(int argc, char** argv) try {
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::request req;
    const int parsed = cli::parseCommandLine(args, req, std::cout, std::cerr, getenv("TRV_SOUNDFONT"));
    if (parsed != cli::kProceed) return parsed;
    return cli::runRequest(req, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
} catch (const std::bad_alloc&) {
    // Through stdio: a stream may need memory it cannot have.
    fputs("trv_conv: out of memory\n", stderr);
    return 1;
}
