// bass_line_test.cpp -- the upright bass's lines over whole progressions:
// the register, the walk into each next root, the Waltz's alternation and
// the Two Beat's split bar.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

constexpr int kBassTrack = 5; // after the conductor's and the band's four
constexpr int kE1 = 28, kD3 = 50;

struct struck {
    uint32_t tick;
    int note;
};

// The bass's notes, in order, with the chart converted in the style named.
std::vector<struck> bassLine(const std::string& chart, const char* style) {
    conversionExtras e;
    e.practice.bass = styleNumber(uprightBass(), style);
    const smftest::File f = convtest::convertParsed(chart, initialScript(), e);
    std::vector<struck> out;
    for (const smftest::Event& ev : f.tracks.at(kBassTrack).events)
        if (ev.bytes.size() == 3 && (ev.bytes[0] & 0xF0) == 0x90 && ev.bytes[2] > 0)
            out.push_back({ev.tick, ev.bytes[1]});
    return out;
}

const char* const kProgressions[] = {
    "$4/4\n|D |Em |A7 |D |\n",          // the tenth that used to drop from A2 to F1
    "$4/4\n|G |C |D7 |G |Em |Am |D |G |\n",
    "$4/4\n|E |B7 |E |A |F# |B |E |\n",
    "$4/4\n|C |F |Bb |Eb |Ab |Db |Gb |B |E |\n", // round the circle of fifths
    "$3/4\n|G |C |D |G |\n",
    "$2/4\n|A |E |A |D |E |A |\n",
};

// Every note within E1 to D3 and no leap over an octave; each chord's last
// note steps into the next chord's first by a semitone.
TEST(BassLine, WalkingStaysInRegisterAndStepsIntoEachRoot) {
    for (const char* chart : kProgressions) {
        SCOPED_TRACE(chart);
        const std::vector<struck> line = bassLine(chart, "Walking");
        ASSERT_FALSE(line.empty());
        const int bar = chart[1] == '4' ? 480 : chart[1] == '3' ? 360 : 240;
        for (size_t i = 0; i < line.size(); ++i) {
            EXPECT_GE(line[i].note, kE1);
            EXPECT_LE(line[i].note, kD3);
            if (i == 0) continue;
            EXPECT_LE(std::abs(line[i].note - line[i - 1].note), 12) << "at tick " << line[i].tick;
            // A chord's first note, after the one that leads into it.
            if (line[i].tick % bar == 0) {
                EXPECT_EQ(std::abs(line[i].note - line[i - 1].note), 1) << line[i].tick;
            }
        }
    }
}

// In 3/4 a chord held over bars alternates root and fifth on the first beat;
// a new chord starts on its root.
TEST(BassLine, WaltzAlternatesRootAndFifthBarByBar) {
    const std::vector<struck> line = bassLine("$3/4\n|G |G |G |C |C |D |\n", "Waltz");
    std::vector<int> classes;
    for (const struck& s : line) classes.push_back(s.note % 12);
    EXPECT_EQ(classes, (std::vector<int>{7, 2, 7, 0, 7, 2})); // G D G, C G, D
}

// Two Beat: a 4/4 bar split between two chords has each one's root on the
// strong beat it starts on; a whole bar has root and fifth.
TEST(BassLine, TwoBeatSplitBarPlaysEachRoot) {
    const std::vector<struck> split = bassLine("$4/4\n|G / C / |D |\n", "Two Beat");
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[0].note % 12, 7);
    EXPECT_EQ(split[1].note % 12, 0);
    EXPECT_EQ(split[1].tick - split[0].tick, 240u);
    EXPECT_EQ(split[2].note % 12, 2);
    EXPECT_EQ(split[3].note % 12, 9);
    // In 2/4 a bar of one chord is its two beats: root and fifth.
    const std::vector<struck> twoFour = bassLine("$2/4\n|G |C |\n", "Two Beat");
    ASSERT_EQ(twoFour.size(), 4u);
    EXPECT_EQ(twoFour[1].note % 12, 2);
}

} // namespace
