// sound_outputs_test.cpp -- trv_conv's sound files as a user gets them: the
// same bytes on any machine, whole or not at all.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "program.h"
#include "support/convert.h"
#include "support/wave.h"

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
        ASSERT_EQ(finish(start(dir, args, {c.cores})), 0) << err();
        const std::string wav = convtest::readText(dir + "/" + c.name);
        ASSERT_GT(wav.size(), 80u);
        if (first.empty()) first = wav;
        EXPECT_TRUE(wav == first) << "differs from one.wav";
    }
}

// Every format's writer is checked byte by byte: a file cut short by the
// file-size limit (libsndfile's MP3 writer says nothing of it) is an error
// saying why, and the file that was there stays.
TEST_F(SoundOutputs, AShortWriteFailsInEveryFormatAndKeepsTheOldFile) {
    for (const char* name : {"x.wav", "x.flac", "x.ogg", "x.mp3"}) {
        SCOPED_TRACE(name);
        convtest::writeText(dir + "/" + name, "the old file");
        EXPECT_EQ(finish(start(dir, {"two.rag", "-o", "two.mid", "--audio", name}, {.fileBytes = 20000})), 1);
        EXPECT_NE(err().find(std::string("trv_conv: ") + name + ": cannot write the sound file: File too large"),
                  std::string::npos)
            << err();
        EXPECT_EQ(convtest::readText(dir + "/" + name), "the old file");
        EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
    }
}

// Memory running out at any point, from starting the program to loading the
// SoundFont into each synthesizer, is an error that says so: exit 1, no
// file, nothing left behind; never a crash. With room enough it renders.
TEST_F(SoundOutputs, OutOfMemoryIsAnErrorAtAnyLimit) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than any limit here";
#endif
    bool rendered = false, refused = false;
    for (const rlim_t mib : {50, 100, 200, 300, 500, 700, 8000}) {
        SCOPED_TRACE(mib);
        fs::remove(dir + "/x.wav");
        const int status = finish(start(dir, {"two.rag", "-o", "two.mid", "--wav", "x.wav", "--render-threads", "8"},
                                        {.addressBytes = mib << 20}));
        if (status == 0) {
            rendered = true;
            EXPECT_GT(convtest::readText(dir + "/x.wav").size(), 80u);
            continue;
        }
        refused = true;
        EXPECT_EQ(status, 1) << err();
        EXPECT_NE(err().find("out of memory"), std::string::npos) << err();
        EXPECT_FALSE(fs::exists(dir + "/x.wav"));
        EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
    }
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(refused);
}

// A full disk, on a small filesystem of its own (where this may mount one).
TEST_F(SoundOutputs, AFullDiskSaysSo) {
    const std::string small = dir + "/small";
    fs::create_directory(small);
    if (mount("trv_small", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    fs::copy_file(dir + "/two.rag", small + "/two.rag");
    const int status = finish(start(small, {"two.rag", "-o", "two.mid", "--audio", "x.flac"}));
    const std::string message = convtest::readText(small + "/err");
    const bool left = fs::exists(small + "/x.flac");
    umount(small.c_str());
    EXPECT_EQ(status, 1);
    EXPECT_NE(message.find("x.flac: cannot write the sound file: No space left on device"), std::string::npos) << message;
    EXPECT_FALSE(left);
}

// With every part muted nothing sounds, and the file is the chart's length
// of silence in its format, not an empty file.
TEST_F(SoundOutputs, AnAllMutedChartIsASilentFile) {
    ASSERT_EQ(finish(start(dir, {"two.rag", "-o", "two.mid", "--mute", "banjo,guitar,mandolin,fiddle", "--audio",
                                 "x.flac", "--wav", "x.wav"})),
              0)
        << err();
    const std::string flac = convtest::readText(dir + "/x.flac");
    EXPECT_EQ(flac.substr(0, 4), "fLaC");
    EXPECT_GT(flac.size(), 42u) << "a stream header and frames";
    const wavetest::wave wav = wavetest::readWave(dir + "/x.wav");
    EXPECT_EQ(wav.error, "");
    EXPECT_GT(wav.samples.size(), 44100u * 2 * 5) << "four bars at 160 a minute";
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](auto s) { return s == 0; }));
}

// The file is streamed to the synthesizers as the rendering goes, so the
// memory a rendering holds does not grow with the chart: 10,000 bars (a
// 3 MB file) and 8 synthesizers hold what 4 bars do, far below the
// hundreds of megabytes of a whole file loaded by each. Stopped after a
// few seconds: the start is where a file held whole would show.
TEST_F(SoundOutputs, RenderingMemoryDoesNotGrowWithTheChart) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
    std::string chart = "$4/4\n";
    for (int i = 0; i < 2500; ++i) chart += "|G |C |D7 |G |\n";
    convtest::writeText(dir + "/long.rag", chart);
    long peak[2] = {};
    const char* names[] = {"two.rag", "long.rag"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const soundtest::running r = start(dir, {names[i], "-o", "x.mid", "--wav", "x.wav"});
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kill(r.pid, SIGINT);
        const int status = finish(r, &peak[i]);
        EXPECT_TRUE(status == 0 || status == 130) << status << err();
    }
    EXPECT_LT(peak[1], 150 * 1024) << "KiB";
    EXPECT_LT(peak[1], peak[0] + 20 * 1024) << "KiB";
}
