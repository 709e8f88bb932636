// sound_check.cpp -- figures about rendered sound for bench/render.sh.
//
//   sound_check compare A.wav B.wav   difference of B from A, dB below A's RMS
//   sound_check onset WAV             seconds to the first sample above -60 dBFS
//   sound_check notes MID             seconds to the first note and to the last note's end

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/smf_notes.h"
#include "support/wave.h"

namespace {

wavetest::wave load(const char* path) {
    wavetest::wave w = wavetest::readWave(path);
    if (!w.error.empty()) {
        fprintf(stderr, "sound_check: %s: %s\n", path, w.error.c_str());
        exit(1);
    }
    return w;
}

double seconds(const wavetest::wave& w) { return double(w.samples.size()) / w.channels / w.rate; }

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "compare") == 0) {
        const wavetest::wave a = load(argv[2]), b = load(argv[3]);
        printf("%.1f %.2f %.2f\n", wavetest::differenceDb(a, b), seconds(a), seconds(b));
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "onset") == 0) {
        const wavetest::wave w = load(argv[2]);
        const double floor = 32768.0 * std::pow(10.0, -60.0 / 20);
        for (size_t i = 0; i < w.samples.size(); ++i)
            if (std::abs(double(w.samples[i])) > floor) {
                printf("%.3f\n", double(i / w.channels) / w.rate);
                return 0;
            }
        printf("silent\n");
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "notes") == 0) {
        sound::roll r;
        std::string why;
        if (!sound::readRoll(argv[2], r, why)) {
            fprintf(stderr, "sound_check: %s\n", why.c_str());
            return 1;
        }
        int64_t first = r.endTick;
        for (const sound::rollNote& n : r.notes) first = std::min(first, n.start);
        printf("%.3f %.3f\n", sound::secondsAt(r, first), sound::secondsAt(r, sound::lastNoteEnd(r)));
        return 0;
    }
    fputs("usage: sound_check compare A.wav B.wav | onset WAV | notes MID\n", stderr);
    return 2;
}
