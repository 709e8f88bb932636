// render_test.cpp -- the band on a real synthesizer: the bundled example is
// converted, each of the banjo, guitar, mandolin and fiddle channels is
// rendered on its own with fluidsynth and a General MIDI SoundFont, and each
// must sound.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;

const char* const kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* const kExample = TRV_SOURCE_DIR "/examples/short.rag";
constexpr int kRenderSeconds = 120; // a render that takes longer has hung

// ---- Writing an SMF back from the tests' reader's view of it.

void putBE(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putEvent(std::vector<uint8_t>& out, const smftest::Event& e) {
    const std::vector<uint8_t>& b = e.bytes;
    if (b[0] == 0xFF) { // FF type length data
        out.insert(out.end(), b.begin(), b.begin() + 2);
        smftest::appendVarLength(out, static_cast<uint32_t>(b.size() - 2));
        out.insert(out.end(), b.begin() + 2, b.end());
    } else if (b[0] == 0xF0 || b[0] == 0xF7) { // F0 length data
        out.push_back(b[0]);
        smftest::appendVarLength(out, static_cast<uint32_t>(b.size() - 1));
        out.insert(out.end(), b.begin() + 1, b.end());
    } else {
        out.insert(out.end(), b.begin(), b.end());
    }
}

bool isNote(const smftest::Event& e) { return (e.bytes[0] & 0xE0) == 0x80; } // 8n or 9n

// The file with the note events of every channel but keep (1..16) left out;
// the time of the events kept does not move. keep 0 leaves no note at all.
std::vector<uint8_t> onlyChannel(const smftest::File& f, int keep) {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    putBE(out, 6, 4);
    putBE(out, f.format, 2);
    putBE(out, static_cast<uint32_t>(f.tracks.size()), 2);
    putBE(out, f.division, 2);
    for (const smftest::Track& t : f.tracks) {
        std::vector<uint8_t> body;
        uint32_t last = 0;
        for (const smftest::Event& e : t.events) {
            if (isNote(e) && (e.bytes[0] & 0x0F) + 1 != keep) continue;
            smftest::appendVarLength(body, e.tick - last);
            last = e.tick;
            putEvent(body, e);
        }
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBE(out, static_cast<uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// ---- The synthesizer and its output.

// Renders mid to wav; an empty string, or what went wrong.
std::string render(const std::string& mid, const std::string& wav) {
    const std::string log = wav + ".log";
    std::ostringstream cmd;
    cmd << "timeout " << kRenderSeconds << " fluidsynth -ni -g 1 -F '" << wav << "' -T wav -O s16 -r 44100 '"
        << kSoundFont << "' '" << mid << "' >'" << log << "' 2>&1";
    const int status = std::system(cmd.str().c_str());
    if (status == 0 && fs::exists(wav)) return "";
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return "fluidsynth failed (" + std::to_string(WEXITSTATUS(status)) + "): " + text.str();
}

struct Level {
    double rms = 0;    // of every sample, full scale 32768
    double peak = 0;   // loudest sample
    double seconds = 0;
    std::string error;
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// The level of a 16-bit PCM WAV file.
Level levelOf(const std::string& wav) {
    Level level;
    const std::vector<uint8_t> b = smftest::readFile(wav);
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0)
        return level.error = "not a WAV file", level;
    int channels = 0, bits = 0, format = 0;
    uint32_t rate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le(b, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > b.size()) return level.error = "chunk runs past the file", level;
        if (memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = static_cast<int>(le(b, body, 2));
            channels = static_cast<int>(le(b, body + 2, 2));
            rate = le(b, body + 4, 4);
            bits = static_cast<int>(le(b, body + 14, 2));
        } else if (memcmp(b.data() + at, "data", 4) == 0) {
            if (format != 1 || bits != 16 || channels < 1 || rate == 0)
                return level.error = "not 16-bit PCM", level;
            const size_t samples = size / 2;
            double sum = 0;
            for (size_t i = 0; i < samples; ++i) {
                const double s = static_cast<int16_t>(le(b, body + 2 * i, 2));
                sum += s * s;
                level.peak = std::max(level.peak, std::abs(s));
            }
            level.rms = samples ? std::sqrt(sum / samples) : 0;
            level.seconds = double(samples) / channels / rate;
            return level;
        }
        at = body + size + (size & 1);
    }
    return level.error = "no data chunk", level;
}

bool haveFluidsynth() { return std::system("fluidsynth --version >/dev/null 2>&1") == 0; }

// One way of converting the example: its own style lines, or every style line
// left out and the styles taken from the record.
struct StyleSet {
    const char* name;
    bool ownLines;
    int16_t banjo, guitar, mandolin, fiddle;
};

void PrintTo(const StyleSet& set, std::ostream* os) { *os << set.name; }

std::string withoutStyleLines(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("$*BANJO:", 0) != 0 && line.rfind("$*GUITAR:", 0) != 0 &&
            line.rfind("$*MANDLIN:", 0) != 0 && line.rfind("$*FIDDLE:", 0) != 0)
            out += line + '\n';
    return out;
}

class BandSounds : public testing::TestWithParam<StyleSet> {};

} // namespace

TEST_P(BandSounds, EveryInstrumentSoundsOnItsOwn) {
    ASSERT_TRUE(fs::exists(kSoundFont)) << "the General MIDI SoundFont " << kSoundFont
                                        << " is missing: install fluid-soundfont-gm (scripts/setup-debian.sh)";
    ASSERT_TRUE(haveFluidsynth()) << "fluidsynth is not installed: run scripts/setup-debian.sh";
    ASSERT_TRUE(fs::exists(kExample)) << kExample << " is missing";

    const StyleSet& set = GetParam();
    std::string text = convtest::readText(kExample);
    trvScript scr = initialScript();
    if (!set.ownLines) {
        text = withoutStyleLines(text);
        scr.Barr = set.banjo;
        scr.Garr = set.guitar;
        scr.Marr = set.mandolin;
        scr.Farr = set.fiddle;
    }
    const smftest::File band = convtest::convertParsed(text, scr);
    ASSERT_EQ(band.tracks.size(), 5u);

    const std::string dir = convtest::tempDir();
    auto levelWith = [&](int channel) {
        const std::string base = dir + "/channel" + std::to_string(channel);
        const std::vector<uint8_t> bytes = onlyChannel(band, channel);
        std::ofstream(base + ".mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Level level;
        level.error = render(base + ".mid", base + ".wav");
        if (level.error.empty()) level = levelOf(base + ".wav");
        return level;
    };

    // Without notes the synthesizer is silent: the floor to compare against.
    const Level silence = levelWith(0);
    ASSERT_EQ(silence.error, "");
    EXPECT_LT(silence.peak, 16.0);

    const struct {
        const char* part;
        int channel;
        int track;
    } parts[] = {{"banjo", 2, 1}, {"guitar", 3, 2}, {"mandolin", 4, 3}, {"fiddle", 5, 4}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        ASSERT_NE(smftest::listing(band.tracks[p.track]), "") << "the part plays no note";
        const Level level = levelWith(p.channel);
        ASSERT_EQ(level.error, "");
        EXPECT_GT(level.seconds, 20.0) << "the whole tune is rendered";
        // Audible: a level well above the floor, and peaks that are not noise.
        EXPECT_GT(level.rms, 100.0);
        EXPECT_GT(level.peak, 1000.0);
        EXPECT_GT(level.rms, 20 * (silence.rms + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Example, BandSounds,
                         testing::Values(StyleSet{"AsWritten", true, 0, 0, 0, 0},
                                         StyleSet{"OldTime4HappyCrossPizzicato", false, 5, 11, 3, 5},
                                         StyleSet{"BackUpFullStrokeBeat4Cajun", false, 1, 14, 2, 3}),
                         [](const testing::TestParamInfo<StyleSet>& info) { return info.param.name; });
