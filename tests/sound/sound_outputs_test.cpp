// sound_outputs_test.cpp -- trv_conv's sound files as a user gets them: the
// same bytes on any machine, whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "program.h"
#include "support/convert.h"

namespace {

namespace fs = std::filesystem;
using soundtest::finish;
using soundtest::start;

class SoundOutputs : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2") && !getenv("TRV_SOUNDFONT"))
            GTEST_SKIP() << "no SoundFont: install fluid-soundfont-gm";
        dir = convtest::tempDir();
        convtest::writeText(dir + "/two.rag", "$4/4\n$*TRV:Tempo=160\n|G |D7 |C |G |\n");
    }
    std::string err() const { return convtest::readText(dir + "/err"); }
    std::string dir;
};

} // namespace

// The notes are dealt among as many synthesizers on every machine, and
// each sums a little differently: the cores and --render-threads change how
// fast, never the sound.
TEST_F(SoundOutputs, TheSameWavOnAnyNumberOfCoresAndThreads) {
    const int all = int(std::thread::hardware_concurrency());
    const struct {
        const char* name;
        int         cores;
        const char* threads;
    } cases[] = {{"one.wav", 1, nullptr}, {"two.wav", 2, nullptr}, {"four.wav", 4, nullptr},
                 {"all.wav", 0, nullptr}, {"t1.wav", 0, "1"},      {"t3.wav", 0, "3"}};
    std::string first;
    for (const auto& c : cases) {
        if (c.cores > all) continue;
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"two.rag", "-o", "two.mid", "--wav", c.name};
        if (c.threads) args.insert(args.end(), {"--render-threads", c.threads});
        ASSERT_EQ(finish(start(dir, args, c.cores)), 0) << err();
        const std::string wav = convtest::readText(dir + "/" + c.name);
        ASSERT_GT(wav.size(), 80u);
        if (first.empty()) first = wav;
        EXPECT_TRUE(wav == first) << "differs from one.wav";
    }
}
