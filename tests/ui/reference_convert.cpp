// reference_convert.cpp -- converts a chord text with the record the main
// window starts with, changed by NAME=VALUE settings, for comparing against
// what the window wrote.
//   ui_reference_convert CHORD_TEXT OUT.mid [NAME=VALUE...]
// NAME is module, tempo, barr, garr, marr, farr, or one of pchg, vol, pan,
// exp, rev, chr followed by a MIDI channel 1..16 (vol3: the guitar's volume),
// or a practice setting: transpose, countin, times, step, swing, bass.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversion/trv_conv.h"

namespace {

bool apply(trvScript& scr, practiceSettings& practice, const std::string& setting) {
    auto eq = setting.find('=');
    if (eq == std::string::npos) return false;
    std::string name = setting.substr(0, eq);
    int         value = std::atoi(setting.c_str() + eq + 1);
    struct Practice {
        const char* name;
        int practiceSettings::*field;
    };
    const Practice practices[] = {{"transpose", &practiceSettings::transpose}, {"countin", &practiceSettings::countIn},
                                  {"times", &practiceSettings::times},         {"step", &practiceSettings::tempoStep},
                                  {"swing", &practiceSettings::swing},         {"bass", &practiceSettings::bass}};
    for (const Practice& p : practices) {
        if (name == p.name) {
            practice.*p.field = value;
            return true;
        }
    }
    struct Field {
        const char* name;
        int16_t     trvScript::*field;
    };
    const Field fields[] = {{"module", &trvScript::module}, {"tempo", &trvScript::tempo},
                            {"barr", &trvScript::Barr},     {"garr", &trvScript::Garr},
                            {"marr", &trvScript::Marr},     {"farr", &trvScript::Farr}};
    for (const Field& f : fields) {
        if (name == f.name) {
            scr.*f.field = static_cast<int16_t>(value);
            return true;
        }
    }
    struct Array {
        const char* name;
        uint8_t (trvScript::*array)[16];
    };
    const Array arrays[] = {{"pchg", &trvScript::PChg}, {"vol", &trvScript::Vol}, {"pan", &trvScript::Pan},
                            {"exp", &trvScript::Exp},   {"rev", &trvScript::Rev}, {"chr", &trvScript::Chr}};
    for (const Array& a : arrays) {
        std::size_t len = std::strlen(a.name);
        if (name.compare(0, len, a.name) != 0 || name.size() == len) continue;
        int channel = std::atoi(name.c_str() + len);
        if (channel < 1 || channel > 16) return false;
        (scr.*a.array)[channel - 1] = static_cast<uint8_t>(value);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CHORD_TEXT OUT.mid [NAME=VALUE...]\n", argv[0]);
        return 2;
    }
    trvScript scr = initialScript();
    conversionExtras extras;
    scr.textName = argv[1];
    scr.smfName = argv[2];
    for (int i = 3; i < argc; ++i) {
        if (!apply(scr, extras.practice, argv[i])) {
            std::fprintf(stderr, "unknown setting %s\n", argv[i]);
            return 2;
        }
    }
    int result = convertByScript(&scr, extras);
    if (result != convOk) std::fprintf(stderr, "%s\n", convResultText(result));
    return result == convOk ? 0 : 1;
}
