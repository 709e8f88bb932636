// window_first_sound.cpp -- the time from pressing Play in the window to its
// first note reaching the audio driver, for bench/render.sh.
//
//   window_first_sound CHORD_TEXT
//
// The window is made without a screen, as the tests make it, and given a
// second to load its SoundFont in the background as it does at start. Play
// then runs with FluidSynth's file driver, which writes from its start, in
// real time, into a temporary file put in place as fluidsynth.wav in the
// current folder when it stops. The temporary file's size is watched
// every millisecond: the first sound is the time the first non-silent
// sample was written, less where the music's first note is (a count-in bar
// is music, not delay).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>
#include <thread>

#include <unistd.h>

#include "sound/smf_notes.h"
#include "conversion/trv_conv.h"
#include "framework/scripted_desktop.h"
#include "support/wave.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: window_first_sound CHORD_TEXT\n", stderr);
        return 2;
    }
    setenv("TRV_AUDIO_DRIVER", "file", 1);
    trvScript scr = initialScript();
    scr.textName = argv[1];
    scr.smfName = "first_sound.mid";
    sound::roll music;
    std::string why;
    if (convertByScript(&scr) != convOk || !sound::readRoll("first_sound.mid", music, why)) {
        fprintf(stderr, "window_first_sound: cannot convert %s\n", argv[1]);
        return 1;
    }
    int64_t first = music.endTick;
    for (const sound::rollNote& n : music.notes) first = std::min(first, n.start);
    const double firstNote = sound::secondsAt(music, first);

    ScriptedDesktop desk;
    TTestApp app("first sound", 0);
    app.InitMainWindow();
    auto* window = static_cast<TMyWindow*>(app.GetMainWindow());
    window->Create();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    snprintf(window->TextName, sizeof window->TextName, "%s", argv[1]);

    const auto pressed = std::chrono::steady_clock::now();
    window->Play();
    if (!desk.boxes.empty()) {
        fprintf(stderr, "window_first_sound: %s\n", desk.boxes.front().text.c_str());
        return 1;
    }
    std::vector<std::pair<double, uintmax_t>> sizes; // seconds since Play, bytes
    for (double t = 0; t < firstNote + 1.0;) {
        std::error_code ec;
        const uintmax_t n = wavetest::unnamedFileBytes(getpid(), ".");
        t = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        if (n > 0) sizes.emplace_back(t, n);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window->Stop();

    const wavetest::wave w = wavetest::readWave("fluidsynth.wav");
    const double floor = 32768.0 * std::pow(10.0, -60.0 / 20);
    for (size_t i = 0; i < w.samples.size(); ++i)
        if (std::abs(double(w.samples[i])) > floor) {
            const uintmax_t header = w.fileSize - w.dataSize;
            const uintmax_t needed = header + (i / w.channels + 1) * w.channels * 4; // 32-bit samples
            for (const auto& [t, n] : sizes)
                if (n >= needed) {
                    printf("%.3f\n", t - firstNote);
                    return 0;
                }
            break;
        }
    fputs("window_first_sound: no sound\n", stderr);
    return 1;
}
