// main.cpp -- trv_conv: converts a chord text into a Standard MIDI File with
// the settings the main window starts with.

#include <cstdio>
#include <cstring>
#include <string>

#include "conversion/trv_conv.h"

namespace {

void usage(FILE* to) {
    fputs("usage: trv_conv CHORD_TEXT [-o OUT.mid]\n"
          "Converts a chord text into a Standard MIDI File for banjo, guitar, mandolin and fiddle.\n"
          "Without -o the output is the chord text's name with the extension .mid.\n",
          to);
}

// The chord text's name with its extension replaced by .mid.
std::string defaultOutput(const std::string& text) {
    size_t slash = text.find_last_of('/');
    size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return text + ".mid";
    return text.substr(0, dot) + ".mid";
}

} // namespace

int main(int argc, char** argv) {
    std::string text, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        }
        if (a == "-o") {
            if (++i == argc) {
                fputs("trv_conv: -o needs a file name\n", stderr);
                return 2;
            }
            out = argv[i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            fprintf(stderr, "trv_conv: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        } else if (text.empty()) {
            text = a;
        } else {
            fputs("trv_conv: one chord text at a time\n", stderr);
            return 2;
        }
    }
    if (text.empty()) {
        usage(stderr);
        return 2;
    }
    if (out.empty()) out = defaultOutput(text);

    trvScript scr = initialScript();
    if (text.size() >= sizeof scr.textName || out.size() >= sizeof scr.smfName) {
        fputs("trv_conv: file names are limited to 127 bytes\n", stderr);
        return 2;
    }
    strcpy(scr.textName, text.c_str());
    strcpy(scr.smfName, out.c_str());
    int result = convertByScript(&scr);
    if (result != convOk) {
        fprintf(stderr, "trv_conv: %s: %s\n", result == convNoText ? text.c_str() : out.c_str(),
                convResultText(result));
        return 1;
    }
    return 0;
}
