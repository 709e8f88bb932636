// main.cpp -- the desktop program: trv_window [CHORD_TEXT].
#include <cstdio>

#include "ui/trv_main.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: trv_window [CHORD_TEXT]\n", stderr);
        return 2;
    }
    return WINMAIN(argc == 2 ? argv[1] : nullptr);
}
