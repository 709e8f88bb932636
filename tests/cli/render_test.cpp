// render_test.cpp -- the bundled example through FluidSynth: a WAV of the
// promised form in which every instrument's channel, heard alone, sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/render.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"

namespace {

namespace fs = std::filesystem;

// What the tests look at in a WAV file. In stereo the samples alternate left and right, so the
// length in time is samples.size() / channels / rate.
struct wave {
    int                  rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads n bytes, at most 4, as a number with its lowest byte first, going from the last byte back:
// 44 AC gives 0xAC * 256 + 0x44 = 44100. The cast keeps bytes above 127 from turning negative. The
// caller must see to it that the bytes are there.
uint32_t le(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
    return v;
}

// Walks the chunks behind the 12-byte RIFF header and passes over kinds it does not know. A file
// that is missing, is not a WAV or holds no samples gives false.
bool readWave(const std::string& path, wave& w) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
    for (size_t at = 12; at + 8 <= s.size();) {
        const std::string id = s.substr(at, 4);
        const uint32_t len = le(s, at + 4, 4);
        if (id == "fmt ") {
            // Offsets count from the start of the chunk, whose name and length take 8 bytes; the
            // format tag at 8 is not read.
            w.channels = int(le(s, at + 10, 2));
            w.rate = int(le(s, at + 12, 4));
            w.bits = int(le(s, at + 22, 2));
        } else if (id == "data") {
            // Takes no more than the file holds if the length says more, and halves the bytes for
            // 16-bit samples.
            const size_t n = std::min<size_t>(len, s.size() - at - 8) / 2;
            w.samples.resize(n);
            memcpy(w.samples.data(), s.data() + at + 8, n * 2);
        }
        // A chunk of odd length is followed by one padding byte: length 5 moves on by 8 + 5 + 1 =
        // 14.
        at += 8 + len + (len & 1);
    }
    return w.rate > 0 && !w.samples.empty();
}

// The level of the loudest 50 ms, in decibels below full scale; -inf for
// silence. A part that plays now and then is heard by its loud moments.
double loudestDb(const wave& w) {
    // At 44100 Hz in stereo this is 2205 * 2 = 4410 samples. A rest at the end shorter than that
    // is not measured.
    const size_t window = size_t(w.rate) / 20 * w.channels;
    double loudest = 0;
    for (size_t at = 0; at + window <= w.samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(w.samples[i]) * w.samples[i];
        loudest = std::max(loudest, std::sqrt(sum / window) / 32768.0);
    }
    // For silence log10(0) gives minus infinity, which compares below any limit, so it needs no
    // case of its own.
    return 20 * std::log10(loudest);
}

// Each test gets the example converted to short.mid in a folder from tempDir. Without a SoundFont
// the tests are skipped with the reason, not failed.
class Render : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        soundfont = cli::findSoundFont("", getenv("TRV_SOUNDFONT") ? getenv("TRV_SOUNDFONT") : "", why);
        if (soundfont.empty()) GTEST_SKIP() << why;
        dir = convtest::tempDir();
        trvScript scr = initialScript();
        strcpy(scr.textName, TRV_SOURCE_DIR "/examples/short.rag");
        strcpy(scr.smfName, (dir + "/short.mid").c_str());
        ASSERT_EQ(convertByScript(&scr), convOk);
    }

    // channels is a bit mask with MIDI channel 1 in the lowest bit. Each call writes over the same
    // WAV. ASSERT cannot be used in a function that returns a value, hence EXPECT.
    wave render(uint16_t channels) {
        cli::renderJob job;
        job.midi = dir + "/short.mid";
        job.wav = dir + "/short.wav";
        job.soundfont = soundfont;
        job.channels = channels;
        std::string why;
        EXPECT_TRUE(cli::renderWav(job, why)) << why;
        wave w;
        EXPECT_TRUE(readWave(job.wav, w));
        return w;
    }

    std::string soundfont, dir;
};

TEST_F(Render, EveryInstrumentOfTheExampleIsAudibleAlone) {
    const char* names[] = {"banjo", "guitar", "mandolin", "fiddle"};
    for (int channel = 2; channel <= 5; ++channel) {
        SCOPED_TRACE(names[channel - 2]);
        // Channel 2 gives mask 2, channel 5 gives mask 16.
        const wave alone = render(uint16_t(1u << (channel - 1)));
        EXPECT_EQ(alone.rate, 44100);
        EXPECT_EQ(alone.channels, 2);
        EXPECT_EQ(alone.bits, 16);
        // The example lasts about half a minute, plus the ringing at the end.
        EXPECT_GT(alone.samples.size() / 2, 20u * 44100);
        // -40 dB is a hundredth of full scale.
        EXPECT_GT(loudestDb(alone), -40.0);
    }
    // With every channel silenced nothing sounds: the levels above are each
    // channel's own.
    EXPECT_LT(loudestDb(render(0)), -90.0);
}

TEST_F(Render, AFailedRenderingLeavesNoFile) {
    cli::renderJob job;
    job.midi = dir + "/short.mid";
    job.wav = dir + "/out.wav";
    job.soundfont = dir + "/missing.sf2";
    std::string why;
    EXPECT_FALSE(cli::renderWav(job, why));
    EXPECT_NE(why.find("SoundFont"), std::string::npos) << why;
    // Neither the WAV nor a half-written file under another name may remain.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "short.mid");
}

TEST_F(Render, WithoutTheLibraryTheMessageSaysSoAndNoFileIsLeft) {
    cli::renderJob job;
    job.midi = dir + "/short.mid";
    job.wav = dir + "/out.wav";
    job.soundfont = soundfont;
    job.library = "libtrv-no-such-synth.so.3";
    std::string why;
    EXPECT_FALSE(cli::renderWav(job, why));
    EXPECT_NE(why.find("FluidSynth"), std::string::npos) << why;
    EXPECT_NE(why.find(job.library), std::string::npos) << why;
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "short.mid");
    // A failed load leaves the library already open in use.
    EXPECT_LT(loudestDb(render(0)), -90.0);
}

} // namespace
