// render_fuzz.cpp -- libFuzzer target: short renderings of arbitrary input.
// The first byte picks what the rest is: a chord text (even), converted
// first, or a MIDI file (odd). Every file the renderer can read is rendered
// twice on two synthesizers, once with the SoundFont view on one thread and
// once with the whole SoundFont on two, and the two sound files must be the
// same bytes; a file
// it cannot read must fail with a reason and leave nothing. Only files of a
// few seconds are rendered, so that every run is quick.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/settings_record.h"
#include "conversion/trv_conv.h"
#include "sound/render.h"
#include "sound/smf_stream.h"

namespace {

constexpr double kMostSeconds = 3.0;

std::string workDir;
std::string soundFont;

void removeWorkDir() { std::filesystem::remove_all(workDir); }

[[noreturn]] void fault(const std::string& what) {
    fprintf(stderr, "render_fuzz: %s\n", what.c_str());
    abort();
}

void write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) fault("cannot write " + path);
}

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The seconds the file's events last by its tempo changes, as its reader
// reads it; negative when the reader refuses it or finds it damaged.
double secondsOf(const std::string& path) {
    sound::smfStream in;
    std::string why;
    if (!in.open(path, why)) return -1;
    double seconds = 0, perTick = 0.5 / in.division();
    int64_t at = 0;
    for (sound::smfEvent e; in.next(e);) {
        seconds += double(e.tick - at) * perTick;
        at = e.tick;
        if (seconds > kMostSeconds) return seconds;
        if (e.status == 0xFF && e.first == 0x51 && e.data.size() == 3)
            perTick = (e.data[0] << 16 | e.data[1] << 8 | e.data[2]) / 1e6 / in.division();
    }
    return in.damaged() ? -1 : seconds + double(in.endTick() - at) * perTick;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/trv-render-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) fault("no working folder");
    workDir = dir;
    atexit(removeWorkDir);
    std::string why;
    soundFont = sound::findSoundFont("", getenv("TRV_SOUNDFONT") ? getenv("TRV_SOUNDFONT") : "", why);
    if (soundFont.empty()) fault(why);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string midi = workDir + "/in.mid";
    std::filesystem::remove(midi);
    if (data[0] % 2 == 0) {
        const std::string chart = workDir + "/in.rag";
        write(chart, data + 1, size - 1);
        trvScript scr = initialScript();
        scr.textName = chart;
        scr.smfName = midi;
        scr.tempo = 240; // more of a chart within the seconds rendered
        if (convertByScript(&scr) != convOk) return 0; // the conversion's own target fuzzes its failures
    } else {
        write(midi, data + 1, size - 1);
    }
    const double seconds = secondsOf(midi);
    if (seconds > kMostSeconds) return 0;

    sound::renderJob view;
    view.midi = midi;
    view.soundfont = soundFont;
    view.synthesizers = 2; // few, for quick runs: what is dealt to each is the same for any number
    view.threads = 1;
    view.out = workDir + "/view.wav";
    sound::renderJob whole = view;
    whole.wholeSoundFont = true;
    whole.threads = 2;
    whole.out = workDir + "/whole.wav";
    std::string why, wholeWhy;
    const bool rendered = sound::renderSound(view, why);
    if (rendered != sound::renderSound(whole, wholeWhy)) fault("one rendering failed, the other did not: " + why + wholeWhy);
    if (seconds < 0 && rendered) fault("a file its reader refuses was rendered");
    if (!rendered) {
        if (why.empty()) fault("a rendering failed without a reason");
        if (std::filesystem::exists(view.out) || std::filesystem::exists(whole.out)) fault("a failed rendering left a file");
        return 0;
    }
    const std::vector<char> a = bytesOf(view.out), b = bytesOf(whole.out);
    if (a.empty()) fault("a rendering left no sound file");
    if (a != b) fault("the SoundFont view and the whole SoundFont sound different");
    std::filesystem::remove(view.out);
    std::filesystem::remove(whole.out);
    return 0;
}
