// play_test.cpp -- trv_conv --play heard through FluidSynth's file audio
// driver, which writes what a sound card would get, in real time, to
// fluidsynth.wav in the current folder.

#include <fcntl.h>
#include <pty.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sound/play.h"
#include "sound/render.h"
#include "sound/walk_events.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/wave.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using clockType = std::chrono::steady_clock;

using soundtest::finish;
using soundtest::running;
using soundtest::start;

// A run that hangs is ended after seconds, so the test fails instead.
void alarmAfter(pid_t pid, int seconds) {
    std::thread([pid, seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        kill(pid, SIGKILL);
    }).detach();
}

// The seconds of every onset: the first frame above a tenth of the loudest
// after a second of quiet.
std::vector<double> onsetsOf(const wavetest::wave& w) {
    const size_t frames = w.samples.size() / 2;
    int loudest = 0;
    for (int16_t v : w.samples) loudest = std::max(loudest, std::abs(int(v)));
    std::vector<double> onsets;
    if (loudest < 1000) return onsets;
    size_t quietSince = 0;
    for (size_t f = 0; f < frames; ++f) {
        const int level = std::max(std::abs(int(w.samples[2 * f])), std::abs(int(w.samples[2 * f + 1])));
        if (level * 10 <= loudest) continue;
        if (f - quietSince >= 44100) onsets.push_back(double(f) / 44100);
        quietSince = f;
    }
    return onsets;
}

class Play : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2") && !getenv("TRV_SOUNDFONT"))
            GTEST_SKIP() << "no SoundFont: install fluid-soundfont-gm";
        dir = convtest::tempDir();
    }
    std::string dir;
};

} // namespace

// Two bars are enough to hear that playing gives what rendering writes.
TEST_F(Play, SoundsAsTheRenderingDoes) {
    convtest::writeText(dir + "/two.rag", "$4/4\n$*TRV:Tempo=160\n|G |D7 |\n");
    ASSERT_EQ(finish(start(dir, {"two.rag", "-o", "rendered.mid", "--wav", "two.wav", "--render-threads", "2"})), 0) << convtest::readText(dir + "/err");
    ASSERT_EQ(finish(start(dir, {"two.rag", "--play", "--audio-driver", "file"})), 0) << convtest::readText(dir + "/err");
    EXPECT_EQ(convtest::readText(dir + "/err"), "") << "nothing on a standard error that is not a terminal";
    const wavetest::wave rendered = wavetest::readWave(dir + "/two.wav");
    const wavetest::wave played = wavetest::readWave(dir + "/fluidsynth.wav");
    ASSERT_EQ(played.error, "");
    EXPECT_GE(played.samples.size(), rendered.samples.size() * 9 / 10);
    EXPECT_LT(wavetest::differenceDb(rendered, played), -60.0);
    EXPECT_FALSE(fs::exists(dir + "/two.mid")) << "no MIDI file without -o";
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
}

// At once is within 0.2 s. A sanitizer build runs several times slower and
// checks the whole heap on its way out, so there it may take longer.
#ifdef __SANITIZE_ADDRESS__
constexpr double kStopSeconds = 0.6;
#else
constexpr double kStopSeconds = 0.2;
#endif

// Ctrl-C, a kill, a closed terminal or a closed pipe: each stops at once,
// the driver's file is finished and put in place, and nothing else is left.
// On a machine busy with other work one stop may be late, so the quickest
// is held to the bound and every one to a second, far below a hang.
TEST_F(Play, AStopSignalStopsAtOnceAndFinishesTheDriversFile) {
    fs::copy_file(TRV_SOURCE_DIR "/examples/short.rag", dir + "/short.rag");
    double quickest = 1e9;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(dir + "/fluidsynth.wav");
        const running r = start(dir, {"short.rag", "--play", "--loop", "--audio-driver", "file"});
        // Playing has begun once the driver has written half a second of sound
        // (stereo floats) into its temporary file.
        const auto deadline = clockType::now() + std::chrono::seconds(20);
        while (clockType::now() < deadline && wavetest::unnamedFileBytes(r.pid, dir) < 176400)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto sent = clockType::now();
        kill(r.pid, signal);
        const int status = finish(r);
        const auto took = std::chrono::duration<double>(clockType::now() - sent).count();
        EXPECT_EQ(status, 128 + signal);
        EXPECT_LT(took, 1.0);
        quickest = std::min(quickest, took);
        EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"err", "fluidsynth.wav", "short.rag", "tmp"}));
        const wavetest::wave heard = wavetest::readWave(dir + "/fluidsynth.wav");
        EXPECT_EQ(heard.error, "") << "the driver closed its file";
        EXPECT_GE(heard.samples.size(), 44100u);
    }
    EXPECT_LT(quickest, kStopSeconds);
}

// The driver's file is an output like the others: named by --audio-file,
// and never what a link or a named pipe of its name leads to.
TEST_F(Play, TheDriversFileIsReplacedWholeAsEveryOutputIs) {
    convtest::writeText(dir + "/two.rag", "$4/4\n$*TRV:Tempo=200\n|G |\n");
    ASSERT_EQ(finish(start(dir, {"two.rag", "--play", "--audio-driver", "file", "--audio-file", "heard.wav"})), 0)
        << convtest::readText(dir + "/err");
    EXPECT_EQ(wavetest::readWave(dir + "/heard.wav").error, "");
    EXPECT_FALSE(fs::exists(dir + "/fluidsynth.wav"));

    const struct {
        const char* what;
        std::function<void()> make;
        const char* message;
    } refused[] = {
        {"a link to the chart", [&] { fs::create_symlink("two.rag", dir + "/fluidsynth.wav"); },
         "trv_conv: fluidsynth.wav: the audio file is the chord text itself\n"},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo((dir + "/fluidsynth.wav").c_str(), 0644), 0); },
         "trv_conv: fluidsynth.wav: cannot create the audio file: a named pipe, not a regular file\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/fluidsynth.wav");
        c.make();
        const running r = start(dir, {"two.rag", "--play", "--audio-driver", "file"});
        alarmAfter(r.pid, 20);
        EXPECT_EQ(finish(r), 1);
        EXPECT_EQ(convtest::readText(dir + "/err"), c.message);
        EXPECT_EQ(convtest::readText(dir + "/two.rag"), "$4/4\n$*TRV:Tempo=200\n|G |\n");
    }
    fs::remove(dir + "/fluidsynth.wav");
}

// A driver FluidSynth does not have is named with the ones it has.
TEST_F(Play, AnUnknownDriverIsToldWithTheDriversOfferedInOneLine) {
    convtest::writeText(dir + "/two.rag", "$4/4\n|G |D7 |\n");
    EXPECT_EQ(finish(start(dir, {"two.rag", "--play", "--audio-driver", "nosuchdriver"})), 1);
    const std::string err = convtest::readText(dir + "/err");
    EXPECT_EQ(err.rfind("trv_conv: two.rag: cannot play: FluidSynth has no audio driver 'nosuchdriver'; it offers ", 0),
              0u)
        << err;
    EXPECT_NE(err.find("file"), std::string::npos) << "the file driver is always built: " << err;
    EXPECT_NE(err.find("alsa"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
}

// Where each pass of a loop starts: a chart whose first bar alone sounds,
// then three bars of rest, so that every pass begins out of silence. At 120
// a quarter note, a bar is 2 s and the tune 8 s.
TEST_F(Play, ALoopPlaysTheLeadInOnceThenThePassesBackToBack) {
    convtest::writeText(dir + "/onset.rag", "$4/4\n|G |R |R |R |\n");
    const running r = start(dir, {"onset.rag", "--play", "--loop", "--audio-driver", "file"});
    // The lead-in and two passes and a half second of the third: 18.5 s of
    // 32-bit stereo frames, in the driver's temporary file until it stops.
    const auto needed = static_cast<uintmax_t>(18.5 * 44100 * 8);
    const auto deadline = clockType::now() + std::chrono::seconds(60);
    const std::string sound = dir + "/fluidsynth.wav";
    while (clockType::now() < deadline && wavetest::unnamedFileBytes(r.pid, dir) < needed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(r.pid, SIGINT);
    EXPECT_EQ(finish(r), 130) << convtest::readText(dir + "/err");
    const wavetest::wave w = wavetest::readWave(sound);
    ASSERT_EQ(w.error, "");
    ASSERT_EQ(w.channels, 2);

    const std::vector<double> onsets = onsetsOf(w);
    ASSERT_GE(onsets.size(), 3u);
    // The first onset is a note's attack after the beat: one bar of lead-in
    // before the first pass, and only one.
    EXPECT_NEAR(onsets[0], 2.0, 0.05);
    for (size_t i = 1; i < 3; ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 8.0, 0.010) << "pass " << i + 1;
}

// A section looped goes on at its first bar on the beat after its last, with
// no gap, round after round: bars 1 and 2 of the same chart, looped from the
// start, sound every 4 s after the lead-in. The session is timed by the
// sound it makes, so a busy machine changes nothing heard.
TEST_F(Play, ASectionLoopsOnTheBeatAfterItsLastBar) {
    convtest::writeText(dir + "/onset.rag", "$4/4\n|G |R |R |R |\n");
    sound::chartWalk chart{initialScript()};
    chart.scr.textName = dir + "/onset.rag";
    chart.practice.times = 2;
    sound::fileFacts facts;
    ASSERT_EQ(sound::walkFacts(chart, facts), convOk);
    std::string why;
    const std::string font = sound::findSoundFont("", getenv("TRV_SOUNDFONT") ? getenv("TRV_SOUNDFONT") : "", why);
    sound::playSession session;
    ASSERT_TRUE(session.load(font, why)) << why;
    auto events = std::make_unique<sound::walkedEvents>(chart, facts.tracks, true);
    ASSERT_TRUE(session.play(std::move(events), facts, "file", true, why, {1, 2}, {dir + "/heard.wav"})) << why;
    ASSERT_TRUE(session.loopBars(1, 2));
    EXPECT_FALSE(session.loopBars(2, 5)) << "the tune has 4 bars";
    // The lead-in and three rounds and a half second: 14.5 s.
    const auto needed = static_cast<uintmax_t>(14.5 * 44100 * 8);
    const auto deadline = clockType::now() + std::chrono::seconds(60);
    while (clockType::now() < deadline && session.playing() && wavetest::unnamedFileBytes(getpid(), dir) < needed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const sound::playSession::position p = session.where();
    EXPECT_EQ(p.pass, 1) << "a section goes round within its pass";
    EXPECT_TRUE(p.bar == 1 || p.bar == 2) << p.bar;
    ASSERT_TRUE(session.stop(&why)) << why;
    const std::vector<double> onsets = onsetsOf(wavetest::readWave(dir + "/heard.wav"));
    ASSERT_GE(onsets.size(), 4u);
    EXPECT_NEAR(onsets[0], 2.0, 0.05);
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 4.0, 0.010) << "round " << i + 1;
}

// On a terminal the line shown counts the bars of a part of the chart as the
// chart does: the section of bars 5 to 8 plays bars 5 to 8, not 1 to 4.
TEST_F(Play, OnATerminalAPartsBarsAreCountedAsTheChartCountsThem) {
    convtest::writeText(dir + "/tune.rag", "$4/4\n$*TRV:Tempo=240\n|G |C |D7 |G |\n$*TRV:Section=B\n|G |C |D7 |G |\n");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const char* argv[] = {TRV_CONV_BIN, "tune.rag", "--play", "--audio-driver", "file", "--section", "B", nullptr};
        execv(TRV_CONV_BIN, const_cast<char* const*>(argv));
        _exit(127);
    }
    alarmAfter(pid, 30);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, size_t(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    for (const char* line : {"playing count-in", "playing bar 5 of 5-8, 240 bpm", "playing bar 8 of 5-8, 240 bpm"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in " << shown;
    EXPECT_EQ(shown.find("bar 1 "), std::string::npos) << shown;
}

TEST(PositionText, TellsTheTunesBarThePassAndTheTempo) {
    using pos = sound::playSession::position;
    const struct {
        pos         p;
        const char* text;
    } cases[] = {
        // As the file counts bars, when its layout is not known.
        {{12, 128, false, 0, 0, 120, false, 23, 274}, "bar 12 of 128  0:23 / 4:34"},
        {{0, 8, true, 1, 1, 120, false, 1, 18}, "count-in  0:01 / 0:18"},
        {{3, 8, false, 1, 1, 120, false, 7, 18}, "bar 3 of 8, 120 bpm  0:07 / 0:18"},
        {{3, 8, false, 2, 3, 130, false, 23, 50}, "bar 3 of 8, pass 2, 130 bpm  0:23 / 0:50"},
        {{8, 8, false, 5, 99, 120, true, 81, 1584}, "bar 8 of 8, pass 5, 120 bpm  1:21"},
        {{0, 8, true, 1, 99, 120, true, 0, 1584}, "count-in  0:00"},
        // A part of the chart: its bars as the chart counts them.
        {{2, 4, false, 1, 1, 120, false, 4, 10, 5}, "bar 6 of 5-8, 120 bpm  0:04 / 0:10"},
        {{4, 4, false, 3, 99, 120, true, 20, 800, 5}, "bar 8 of 5-8, pass 3, 120 bpm  0:20"},
        {{0, 4, true, 1, 99, 120, true, 1, 800, 5}, "count-in  0:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(sound::positionText(c.p), c.text);
}
