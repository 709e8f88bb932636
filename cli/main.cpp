// main.cpp -- trv_conv: chord texts in, Standard MIDI Files (and, on
// request, tablature, a picture and a WAV) out.

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "cli/options.h"
#include "cli/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::request req;
    const int parsed = cli::parseCommandLine(args, req, std::cout, std::cerr, getenv("TRV_SOUNDFONT"));
    if (parsed != cli::kProceed) return parsed;
    return cli::runRequest(req, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
