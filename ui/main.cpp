// main.cpp -- the desktop program: trv_window [CHORD_TEXT].
#include <cstdio>
#include <cstring>

#include "ui/main_window.h"

namespace {

constexpr const char* kUsage = "usage: trv_window [CHORD_TEXT]\n";

} // namespace

int main(int argc, char** argv) {
    const char* arg = argc == 2 ? argv[1] : nullptr;
    if (arg && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
        std::printf("%sOpens the window that turns a chord text into a MIDI file of a string band's\n"
                    "accompaniment; given CHORD_TEXT, starts with it chosen. See trv_window(1).\n",
                    kUsage);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (arg && std::strcmp(arg, "--version") == 0) {
        std::puts("trv_window " TRV_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // Anything else that looks like an option is one we do not have; a chord
    // text named so can be given as ./-name.
    if (argc > 2 || (arg && arg[0] == '-' && arg[1] != 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return WINMAIN(arg);
}
