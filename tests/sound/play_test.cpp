// play_test.cpp -- trv_conv --play heard through FluidSynth's file audio
// driver, which writes what a sound card would get, in real time, to
// fluidsynth.wav in the current folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST_F(Play, CtrlCStopsAtOnceAndLeavesNothingBehind) {
    fs::copy_file(TRV_SOURCE_DIR "/examples/short.rag", dir + "/short.rag");
    const running r = start(dir, {"short.rag", "--play", "--loop", "--audio-driver", "file"});
    // Playing has begun once the driver has written a second of sound.
    const auto deadline = clockType::now() + std::chrono::seconds(20);
    while (clockType::now() < deadline &&
           (!fs::exists(dir + "/fluidsynth.wav") || fs::file_size(dir + "/fluidsynth.wav") < 176400))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto sent = clockType::now();
    kill(r.pid, SIGINT);
    const int status = finish(r);
    const auto took = std::chrono::duration<double>(clockType::now() - sent).count();
    EXPECT_EQ(status, 130);
    EXPECT_LT(took, kStopSeconds);
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err", "fluidsynth.wav", "short.rag", "tmp"}));
    EXPECT_EQ(wavetest::readWave(dir + "/fluidsynth.wav").error, "") << "the driver closed its file";
}

TEST_F(Play, WithoutASoundCardSaysSoInOneLine) {
    convtest::writeText(dir + "/two.rag", "$4/4\n|G |D7 |\n");
    EXPECT_EQ(finish(start(dir, {"two.rag", "--play", "--audio-driver", "nosuchdriver"})), 1);
    const std::string err = convtest::readText(dir + "/err");
    EXPECT_EQ(err.rfind("trv_conv: two.rag: cannot play", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
}
