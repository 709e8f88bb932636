// renderer_test.cpp -- the bundled example through FluidSynth: a WAV of the
// promised form in which every instrument's channel, heard alone, sounds;
// several synthesizers sounding as one; the end cut where the ringing dies;
// the other formats and standard output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/options.h"
#include "sound/render.h"
#include "cli/run.h"
#include "sound/smf_notes.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/wave.h"

namespace {

namespace fs = std::filesystem;
using wavetest::wave;

// The level of the loudest 50 ms, in decibels below full scale; -inf for
// silence. A part that plays now and then is heard by its loud moments.
double loudestDb(const wave& w) {
    double loudest = -INFINITY;
    const size_t window = size_t(w.rate) / 20;
    for (size_t at = 0; at + window <= w.samples.size() / w.channels; at += window)
        loudest = std::max(loudest, wavetest::levelDb(w, at, at + window));
    return loudest;
}

class Render : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        soundfont = sound::findSoundFont("", getenv("TRV_SOUNDFONT") ? getenv("TRV_SOUNDFONT") : "", why);
        if (soundfont.empty()) GTEST_SKIP() << why;
        dir = convtest::tempDir();
        trvScript scr = initialScript();
        scr.textName = TRV_SOURCE_DIR "/examples/short.rag";
        scr.smfName = (dir + "/short.mid");
        ASSERT_EQ(convertByScript(&scr), convOk);
    }

    sound::renderJob job(const std::string& out) const {
        sound::renderJob j;
        j.midi = dir + "/short.mid";
        j.out = dir + "/" + out;
        j.soundfont = soundfont;
        return j;
    }

    wave render(const sound::renderJob& j) {
        std::string why;
        EXPECT_TRUE(sound::renderSound(j, why)) << why;
        wave w = wavetest::readWave(j.out);
        EXPECT_EQ(w.error, "");
        return w;
    }

    wave render(uint16_t channels) {
        sound::renderJob j = job("short.wav");
        j.channels = channels;
        return render(j);
    }

    void expectOnlyMidiLeft() {
        for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "short.mid");
    }

    std::string soundfont, dir;
};

TEST_F(Render, EveryInstrumentOfTheExampleIsAudibleAlone) {
    const char* names[] = {"banjo", "guitar", "mandolin", "fiddle"};
    for (int channel = 2; channel <= 5; ++channel) {
        SCOPED_TRACE(names[channel - 2]);
        const wave alone = render(uint16_t(1u << (channel - 1)));
        EXPECT_EQ(alone.rate, 44100);
        EXPECT_EQ(alone.channels, 2);
        EXPECT_EQ(alone.bits, 16);
        // The example lasts about half a minute, plus the ringing at the end.
        EXPECT_GT(alone.samples.size() / 2, 20u * 44100);
        EXPECT_GT(loudestDb(alone), -40.0);
    }
    // With every channel silenced nothing sounds: the levels above are each
    // channel's own.
    EXPECT_LT(loudestDb(render(0)), -90.0);
}

// The notes dealt out to several synthesizers sound as one synthesizer
// playing them all, the same to the bit every time; the sound ends when the
// last note has rung out, and the header counts exactly what the file holds.
TEST_F(Render, SeveralSynthesizersSoundAsOneAndTheEndIsCutWhereTheRingingDies) {
    sound::renderJob one = job("one.wav");
    one.synthesizers = 1;
    sound::renderJob four = job("four.wav");
    four.synthesizers = 4;
    const wave a = render(one);
    const wave b = render(four);
    EXPECT_EQ(a.samples.size(), b.samples.size());
    EXPECT_LT(wavetest::differenceDb(a, b), -60.0);
    EXPECT_TRUE(render(four).samples == b.samples);
    // The threads only run the synthesizers: any number gives the same bits.
    for (const int threads : {1, 3, 4, 8}) {
        SCOPED_TRACE(threads);
        four.threads = threads;
        EXPECT_TRUE(render(four).samples == b.samples);
    }

    sound::roll r;
    std::string why;
    ASSERT_TRUE(sound::readRoll(one.midi, r, why)) << why;
    const double lastNote = sound::secondsAt(r, sound::lastNoteEnd(r));
    const double seconds = double(b.samples.size()) / 2 / 44100;
    EXPECT_GE(seconds, lastNote);
    EXPECT_LE(seconds, lastNote + sound::kMaxTailSeconds + 0.01);
    // Faded to nothing at the very end.
    const size_t frames = b.samples.size() / 2;
    EXPECT_LT(wavetest::levelDb(b, frames - 44, frames), -80.0);

    EXPECT_EQ(b.riffSize, b.fileSize - 8);
    EXPECT_EQ(b.dataSize, b.fileSize - sound::kWavHeaderBytes);
    EXPECT_EQ(b.dataSize, b.samples.size() * 2);
}

// A key struck again while it still sounds releases the note sounding, in
// one synthesizer; dealt out, the new note sounds on one synthesizer and
// the old one must still be released on another. A violin holds its notes,
// so one left sounding would be heard.
TEST_F(Render, AKeyStruckAgainWhileItSoundsIsReleasedOnEverySynthesizer) {
    std::vector<uint8_t> track = {0x00, 0xC0, 40}; // violin
    for (int i = 0; i < 6; ++i) {
        smftest::appendVarLength(track, i == 0 ? 0 : 240); // no note-off between
        track.insert(track.end(), {0x90, 60, 100});
    }
    for (const uint8_t b : {0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) file.push_back(uint8_t(track.size() >> (8 * i)));
    file.insert(file.end(), track.begin(), track.end());
    std::ofstream(dir + "/again.mid", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    sound::renderJob one = job("one.wav");
    one.midi = dir + "/again.mid";
    one.synthesizers = 1;
    sound::renderJob three = one;
    three.out = dir + "/three.wav";
    three.synthesizers = 3;
    const wave a = render(one);
    const wave b = render(three);
    EXPECT_GT(loudestDb(a), -40.0);
    EXPECT_EQ(a.samples.size(), b.samples.size());
    EXPECT_LT(wavetest::differenceDb(a, b), -60.0);
}

// Each synthesizer loads only the presets the file plays: the samples are
// the same, so is the sound, to the bit.
TEST_F(Render, OnlyThePresetsPlayedSoundAsTheWholeSoundFont) {
    sound::renderJob view = job("view.wav");
    sound::renderJob whole = job("whole.wav");
    whole.wholeSoundFont = true;
    view.synthesizers = whole.synthesizers = 2;
    const wave a = render(view);
    const wave b = render(whole);
    ASSERT_EQ(a.samples.size(), b.samples.size());
    EXPECT_TRUE(a.samples == b.samples);
    EXPECT_GT(loudestDb(a), -30.0);
}

TEST_F(Render, AFailedRenderingLeavesNoFile) {
    sound::renderJob j = job("out.wav");
    j.soundfont = dir + "/missing.sf2";
    std::string why;
    EXPECT_FALSE(sound::renderSound(j, why));
    EXPECT_NE(why.find("SoundFont"), std::string::npos) << why;
    expectOnlyMidiLeft();
}

TEST_F(Render, WithoutTheLibraryTheMessageSaysSoAndNoFileIsLeft) {
    sound::renderJob j = job("out.wav");
    j.library = "libtrv-no-such-synth.so.3";
    std::string why;
    EXPECT_FALSE(sound::renderSound(j, why));
    EXPECT_NE(why.find("FluidSynth"), std::string::npos) << why;
    EXPECT_NE(why.find(j.library), std::string::npos) << why;
    expectOnlyMidiLeft();
    // A failed load leaves the library already open in use.
    EXPECT_LT(loudestDb(render(0)), -90.0);
}

// The compressed formats through libsndfile, told by their files' own marks.
TEST_F(Render, TheExtensionChoosesTheFormat) {
    const struct {
        const char* name;
        const char* magic;
    } cases[] = {{"x.flac", "fLaC"}, {"x.OGG", "OggS"}, {"x.mp3", "\xFF"}};
    convtest::writeText(dir + "/two.rag", "$4/4\n|G |D |\n");
    trvScript scr = initialScript();
    scr.textName = (dir + "/two.rag");
    scr.smfName = (dir + "/two.mid");
    ASSERT_EQ(convertByScript(&scr), convOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sound::renderJob j = job(c.name);
        j.midi = dir + "/two.mid";
        j.format = *sound::soundFormatFor(c.name);
        std::string why;
        if (!sound::renderSound(j, why)) {
            EXPECT_NE(why.find("cannot write MP3"), std::string::npos) << why;
            continue;
        }
        std::ifstream in(j.out, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head.substr(0, strlen(c.magic)), c.magic);
    }
}

TEST_F(Render, StandardOutputGetsTheWholeWav) {
    convtest::writeText(dir + "/two.rag", "$4/4\n|G |D |\n");
    cli::request req;
    std::ostringstream out, err;
    ASSERT_EQ(cli::parseCommandLine({dir + "/two.rag", "--wav", "-", "-o", dir + "/two.mid"}, req, out, err),
              cli::kProceed)
        << err.str();
    EXPECT_EQ(cli::runRequest(req, out, err, false), 0) << err.str();
    const std::string s = out.str();
    ASSERT_GT(s.size(), sound::kWavHeaderBytes);
    EXPECT_EQ(s.compare(0, 4, "RIFF"), 0);
    uint32_t riff = 0;
    memcpy(&riff, s.data() + 4, 4);
    EXPECT_EQ(riff, s.size() - 8);
}

} // namespace

// The header is settled from the frame count alone, so its switch to RF64
// is checked at sizes no test could render.
TEST(WavHeader, SwitchesToRf64ExactlyWhereTheWavSizesOverflow) {
    const uint64_t lastWav = (0xFFFFFFFFull - (sound::kWavHeaderBytes - 8)) / 4; // frames of 4 bytes
    const struct {
        uint64_t frames;
        bool     rf64;
    } cases[] = {{0, false}, {44100, false}, {lastWav, false}, {lastWav + 1, true}, {1128910219, true}};
    auto le = [](const std::array<uint8_t, sound::kWavHeaderBytes>& h, size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | h[at + i];
        return v;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const auto h = sound::wavHeader(c.frames, 2, 44100);
        const uint64_t data = c.frames * 4;
        EXPECT_EQ(std::string(h.begin(), h.begin() + 4), c.rf64 ? "RF64" : "RIFF");
        EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 12), "WAVE");
        EXPECT_EQ(std::string(h.begin() + 12, h.begin() + 16), c.rf64 ? "ds64" : "JUNK");
        EXPECT_EQ(std::string(h.begin() + 72, h.begin() + 76), "data");
        if (c.rf64) {
            EXPECT_EQ(le(h, 4, 4), 0xFFFFFFFFu);
            EXPECT_EQ(le(h, 76, 4), 0xFFFFFFFFu);
            EXPECT_EQ(le(h, 20, 8), data + sound::kWavHeaderBytes - 8);
            EXPECT_EQ(le(h, 28, 8), data);
            EXPECT_EQ(le(h, 36, 8), c.frames);
        } else {
            EXPECT_EQ(le(h, 4, 4), data + sound::kWavHeaderBytes - 8);
            EXPECT_EQ(le(h, 76, 4), data);
        }
        EXPECT_EQ(le(h, 56, 2), 1u);  // PCM
        EXPECT_EQ(le(h, 58, 2), 2u);  // stereo
        EXPECT_EQ(le(h, 60, 4), 44100u);
        EXPECT_EQ(le(h, 70, 2), 16u);
    }
}

TEST(SoundFormat, ComesFromTheExtension) {
    EXPECT_EQ(sound::soundFormatFor("a.wav"), sound::soundFormat::wav);
    EXPECT_EQ(sound::soundFormatFor("-"), sound::soundFormat::wav);
    EXPECT_EQ(sound::soundFormatFor("dir/a.Flac"), sound::soundFormat::flac);
    EXPECT_EQ(sound::soundFormatFor("a.ogg"), sound::soundFormat::ogg);
    EXPECT_EQ(sound::soundFormatFor("a.mp3"), sound::soundFormat::mp3);
    EXPECT_EQ(sound::soundFormatFor("a.aiff"), std::nullopt);
    EXPECT_EQ(sound::soundFormatFor("dir.wav/a"), std::nullopt);
    EXPECT_EQ(sound::soundFormatFor("wav"), std::nullopt);
}
