// play_test.cpp -- trv_conv --play heard through FluidSynth's file audio
// driver, which writes what a sound card would get, in real time, to
// fluidsynth.wav in the current folder.

#include <fcntl.h>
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
TEST_F(Play, AStopSignalStopsAtOnceAndFinishesTheDriversFile) {
    fs::copy_file(TRV_SOURCE_DIR "/examples/short.rag", dir + "/short.rag");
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
        EXPECT_LT(took, kStopSeconds);
        EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"err", "fluidsynth.wav", "short.rag", "tmp"}));
        const wavetest::wave heard = wavetest::readWave(dir + "/fluidsynth.wav");
        EXPECT_EQ(heard.error, "") << "the driver closed its file";
        EXPECT_GE(heard.samples.size(), 44100u);
    }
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

TEST_F(Play, WithoutASoundCardSaysSoInOneLine) {
    convtest::writeText(dir + "/two.rag", "$4/4\n|G |D7 |\n");
    EXPECT_EQ(finish(start(dir, {"two.rag", "--play", "--audio-driver", "nosuchdriver"})), 1);
    const std::string err = convtest::readText(dir + "/err");
    EXPECT_EQ(err.rfind("trv_conv: two.rag: cannot play", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
}
