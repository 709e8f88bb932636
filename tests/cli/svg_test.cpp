// svg_test.cpp -- the piano roll: every note drawn in its instrument's
// colour, bar lines where the metre puts them, chord names in order, and a
// real browser that shows it.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "cli/svg.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/xml_check.h"

namespace {

namespace fs = std::filesystem;

struct picture {
    std::string svg;
    smftest::File file; // the converted file, by the tests' own reader
};

picture draw(const std::string& text, const std::string& title = "tune", const practiceSettings& practice = {}) {
    trvScript scr = convtest::scriptFor(text, initialScript());
    cli::pianoRollListener roll;
    conversionExtras extras;
    extras.listener = &roll;
    extras.practice = practice;
    EXPECT_EQ(convertByScript(&scr, extras), convOk);
    picture p;
    std::string error;
    EXPECT_TRUE(smftest::parse(smftest::readFile(scr.smfName), p.file, error)) << error;
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(roll.write(out, title)) << roll.why();
    fclose(out);
    p.svg.assign(text, size);
    free(text);
    return p;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// Without a bass, channel 6 stays empty and the legend names the band; with
// one, its notes are drawn in a fifth colour and the legend names it too.
TEST(PianoRoll, EveryNoteIsDrawnInItsInstrumentsColour) {
    for (int bass : {-1, 0}) {
        SCOPED_TRACE(bass);
        practiceSettings practice;
        practice.bass = bass;
        picture p = draw(readText(TRV_SOURCE_DIR "/examples/short.rag"), "tune", practice);
        std::map<int, int> notesOnChannel;
        for (const smftest::Track& t : p.file.tracks)
            for (const smftest::Event& e : t.events)
                if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) ++notesOnChannel[(e.bytes[0] & 0x0F) + 1];
        for (int channel = 2; channel <= 6; ++channel) {
            SCOPED_TRACE(channel);
            const std::string colour = cli::instrumentColour(channel);
            const auto drawn = matches(
                p.svg, "<rect x=\"[0-9.]+\" y=\"[0-9]+\" width=\"[0-9.]+\" height=\"5\" fill=\"(" + colour + ")\"/>");
            if (channel < 6 || bass >= 0) {
                EXPECT_GT(notesOnChannel[channel], 0);
            }
            EXPECT_EQ(static_cast<int>(drawn.size()), notesOnChannel[channel]);
        }
        const auto legend = matches(p.svg, "font-size=\"13\">([a-z]+)</text>");
        std::vector<std::string> want = {"banjo", "guitar", "mandolin", "fiddle"};
        if (bass >= 0) want.push_back("bass");
        EXPECT_EQ(legend, want);
    }
}

TEST(PianoRoll, BarLinesFollowTheMetreAndChordsAreNamedWhereTheyChange) {
    // Two bars of 4/4, then two of 3/4 from a beat line.
    picture p = draw("|G   |G   |\n$*TRV:Beat=3/4\n|C   |D7  |\n");
    // x of a tick is 44 + tick / 4; the roll's end closes the last bar.
    const auto lines = matches(p.svg, "<line x1=\"([0-9.]+)\" y1=\"38\"");
    const std::vector<std::string> want = {"44", "164", "284", "404", "494", "584"};
    EXPECT_EQ(lines, want);
    const auto names = matches(p.svg, "font-weight=\"bold\">([^<]+)</text>");
    EXPECT_EQ(names, (std::vector<std::string>{"tune", "G", "C", "D7"}));
}

// Pointed at, a chord's name shows every part's shape as --fingerings
// prints it: from the highest string, a muted one as x.
TEST(PianoRoll, AChordsTitleGivesEveryPartsShapeWithMutedStringsAsX) {
    practiceSettings player;
    player.voicing = kVoicingPlayer;
    picture p = draw("|C   |C   |R   |\n", "tune", player);
    const auto titles = matches(p.svg, "<g><title>([^<]+)</title><text");
    ASSERT_EQ(titles.size(), 2u) << "a name repeated is shown once";
    EXPECT_EQ(titles[0].substr(0, 3), "C: ");
    EXPECT_NE(titles[0].find("guitar 0-1-0-2-3-x,"), std::string::npos) << titles[0];
    EXPECT_EQ(titles[1], "rest");
}

TEST(PianoRoll, NamesAreEscaped) {
    picture p = draw("|C<&  |\n");
    EXPECT_NE(p.svg.find(">C&lt;&amp;</text>"), std::string::npos);
}

TEST(PianoRoll, TextIsAlwaysUtf8) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"C\xE2\x99\xAFm", "C\xE2\x99\xAFm"},               // valid UTF-8 kept: C sharp m
        {"Cmaj7\xE2\x99", "Cmaj7\xC3\xA2\xE2\x84\xA2"},      // cut inside a sequence: read as Windows-1252
        {"A\x80\x81\xE9", "A\xE2\x82\xAC\xC3\xA9"},         // the euro sign; 0x81 is no character there
        {"\x01G\x7F\t7\x1B", "G7"},                           // control characters left out
        {"\xC2\x85\xEF\xBF\xBE", ""},                        // also when written in UTF-8, and U+FFFE
        {"\xC0\xAF\xED\xA0\x80", "\xC3\x80\xC2\xAF\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // overlong, surrogate
        {"\"x'&<>", "&quot;x&apos;&amp;&lt;&gt;"},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::xmlText(c.in), c.out) << c.in;
}

// The tests' checker itself: what it must refuse, beside what it takes.
TEST(PianoRoll, TheXmlCheckRefusesWhatBrowsersRefuse) {
    EXPECT_EQ(xmltest::fault("<?xml version=\"1.0\"?>\n<svg a=\"1&amp;\"><g/><t>x &#233; &lt;</t></svg>\n"), "");
    for (const char* bad : {"<svg>\x01</svg>", "<svg>Cmaj7\xE2\x99</svg>", "<svg>C&D</svg>", "<svg><g></svg>",
                            "<svg a=1/>", "<svg a=\"<\"/>", "<svg/><svg/>", "<svg>\xC2\x85</svg>", "<svg"})
        EXPECT_NE(xmltest::fault(bad), "") << bad;
}

// Chord names and a title of any bytes still give a picture a browser reads.
TEST(PianoRoll, OddBytesStillMakeWellFormedXml) {
    const std::string names = "|Cmaj7\xE2\x99|\x01\xFF&\"' |\x80\x9D<G |\xF0\x9F\x8E|\n";
    picture p = draw(names, "t\xE9st\x02<&>.rag");
    EXPECT_EQ(xmltest::fault(p.svg), "");
    EXPECT_NE(p.svg.find("<title>t\xC3\xA9st&lt;&amp;&gt;.rag</title>"), std::string::npos);
}

// --- In a real browser -------------------------------------------------

struct image {
    int width = 0, height = 0;
    std::vector<std::array<uint8_t, 3>> pixels;
};

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// Decodes an 8-bit RGB or RGBA PNG without interlacing, as browsers save
// screenshots.
bool decodePng(const std::string& png, image& img, std::string& why) {
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return why = "not a PNG", false;
    std::string idat;
    int depth = 0, colour = 0, interlace = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t len = be32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            img.width = int(be32(png, at + 8));
            img.height = int(be32(png, at + 12));
            depth = uint8_t(png[at + 16]);
            colour = uint8_t(png[at + 17]);
            interlace = uint8_t(png[at + 20]);
        } else if (type == "IDAT") {
            idat += png.substr(at + 8, len);
        }
        at += 12 + len;
    }
    const int channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
    if (depth != 8 || channels == 0 || interlace != 0) return why = "unexpected PNG kind", false;
    const size_t stride = size_t(img.width) * channels;
    std::vector<uint8_t> raw((stride + 1) * img.height);
    uLongf rawLen = raw.size();
    if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        rawLen != raw.size())
        return why = "bad image data", false;
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(channels) ? cur[i - channels] : 0;
            const int b = prev[i];
            const int c = i >= size_t(channels) ? prev[i - channels] : 0;
            int pred = 0;
            switch (filter) {
            case 0: pred = 0; break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return why = "bad filter", false;
            }
            cur[i] = uint8_t(in[i] + pred);
        }
        for (int x = 0; x < img.width; ++x)
            img.pixels.push_back({cur[x * channels], cur[x * channels + 1], cur[x * channels + 2]});
        prev = cur;
    }
    return true;
}

std::array<uint8_t, 3> rgbOf(const char* hex) {
    const unsigned long v = strtoul(hex + 1, nullptr, 16);
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

std::string browser() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (system(probe.c_str()) == 0) return name;
    }
    return {};
}

TEST(PianoRoll, ABrowserShowsEveryInstrument) {
    const std::string chromium = browser();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup-debian.sh installs it)";
    const std::string dir = convtest::tempDir();
    picture p = draw(readText(TRV_SOURCE_DIR "/examples/short.rag"));
    convtest::writeText(dir + "/tune.svg", p.svg);
    fs::create_directories(dir + "/profile");
    const std::string cmd = "timeout 90 " + chromium +
                            " --headless --disable-gpu --no-first-run --disable-background-networking"
                            " --disable-component-update --disable-sync --user-data-dir=" + dir + "/profile" +
                            (geteuid() == 0 ? " --no-sandbox" : "") + " --window-size=1400,300 --screenshot=" +
                            dir + "/shot.png file://" + dir + "/tune.svg >" + dir + "/browser.log 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << readText(dir + "/browser.log");

    image img;
    std::string why;
    ASSERT_TRUE(decodePng(readText(dir + "/shot.png"), img, why)) << why;
    ASSERT_EQ(img.width, 1400);
    // Below the title and its colour legend, where only notes are coloured.
    constexpr int kBelowLegend = 40;
    std::map<std::array<uint8_t, 3>, int> count;
    for (size_t i = size_t(kBelowLegend) * img.width; i < img.pixels.size(); ++i) ++count[img.pixels[i]];
    // Not blank: mostly white paper, with every instrument's notes on it.
    const std::array<uint8_t, 3> white = {255, 255, 255};
    EXPECT_GT(count[white], int(img.pixels.size()) / 2);
    for (int channel = 2; channel <= 5; ++channel)
        EXPECT_GT(count[rgbOf(cli::instrumentColour(channel))], 20) << "channel " << channel;
}

} // namespace
