// plain_conv.cpp -- the conversion core alone behind the smallest front end:
//   plain_conv CHORD_TEXT OUT.mid
// with the command line's initial settings. The benchmark runs it beside
// trv_conv to tell the core's cost from the command line's start-up.

#include <cstdio>
#include <cstring>

#include "conversion/trv_conv.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs("usage: plain_conv CHORD_TEXT OUT.mid\n", stderr);
        return 2;
    }
    trvScript scr = initialScript();
    scr.textName = argv[1];
    scr.smfName = argv[2];
    const int result = convertByScript(&scr);
    if (result != convOk) {
        fprintf(stderr, "plain_conv: %s\n", convResultText(result));
        return 1;
    }
    return 0;
}
