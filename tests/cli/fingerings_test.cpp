// fingerings_test.cpp -- the chord walk behind --fingerings and the picture:
// chords in order at the ticks the file plays them, and frets that are the
// notes the file holds.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cli/chord_walk.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

std::vector<cli::walkedChord> walk(const std::string& text, const trvScript& scr = initialScript()) {
    const std::string path = convtest::tempDir() + "/tune.rag";
    convtest::writeText(path, text);
    std::vector<cli::walkedChord> chords;
    EXPECT_TRUE(cli::walkChords(path, scr, chords));
    return chords;
}

TEST(ChordWalk, ChordsComeInOrderAtTheTicksTheFilePlaysThem) {
    const auto chords = walk("$4/4\n$*GUITAR:Carter\n|G/C |G.C,D!\n|R   |D   |\n");
    struct want {
        const char* name;
        int         code, start, ticks;
    };
    const want wanted[] = {
        {"G", 1, 480, 240},  {"C", 1, 720, 240}, {"G", 1, 960, 120}, {"C", 1, 1080, 240},
        {"D", 2, 1320, 120}, {"R", 3, 1440, 480}, {"D", 1, 1920, 480},
    };
    ASSERT_EQ(chords.size(), std::size(wanted));
    for (size_t i = 0; i < chords.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chords[i].name, wanted[i].name);
        EXPECT_EQ(chords[i].code, wanted[i].code);
        EXPECT_EQ(chords[i].start, wanted[i].start);
        EXPECT_EQ(chords[i].ticks, wanted[i].ticks);
    }
    // At a brushed bar line the mandolin and fiddle rest; at a rest everybody does.
    const auto& brushed = chords[4].parts;
    EXPECT_TRUE(brushed[0].plays && brushed[1].plays);
    EXPECT_FALSE(brushed[2].plays || brushed[3].plays);
    for (const cli::voicing& v : chords[5].parts) EXPECT_FALSE(v.plays);
}

// Brushed chords strike every string of banjo and guitar, so each part's
// notes at a chord are exactly its open strings raised by the printed frets.
TEST(ChordWalk, FretsAreTheNotesTheFileHolds) {
    const std::string text = "|G   !C   !D7  !Am  !E7  !F#m !Bb  !\n";
    const auto chords = walk(text);
    const smftest::File f = convtest::convertParsed(text, initialScript());
    ASSERT_EQ(f.tracks.size(), 5u);
    SoftWareInitializer();
    const trevantRole* roles[] = {&banjoPicker, &guitarPicker};
    for (int part = 0; part < 2; ++part) {
        std::map<uint32_t, std::multiset<int>> struck; // tick -> notes
        for (const smftest::Event& e : f.tracks[part + 1].events)
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) struck[e.tick].insert(e.bytes[1]);
        for (const cli::walkedChord& c : chords) {
            SCOPED_TRACE(c.name + " part " + std::to_string(part));
            const cli::voicing& v = c.parts[part];
            ASSERT_TRUE(v.plays);
            std::multiset<int> fretted;
            for (size_t s = 0; s < v.frets.size(); ++s) fretted.insert(roles[part]->mString[s].TuningNote + v.frets[s]);
            EXPECT_EQ(struck[c.start], fretted);
        }
    }
}

TEST(ChordWalk, TablatureShowsWhoRestsAndFollowsStyleLines) {
    // The D closed by a second '/' in its bar has no length and is left out.
    const auto chords = walk("$*BANJO:Rest\n|G   |\n$*MANDLIN:Rest\n|C / D / |R   |\n");
    const std::string text = cli::fingeringText(chords);
    EXPECT_EQ(text,
              "G  banjo rest  guitar 3-0-0-0-2-3  mandolin 3-2-5-7  fiddle 3-2-5-7\n"
              "C  banjo rest  guitar 0-1-0-2-3-3  mandolin rest     fiddle 3-3-2-5\n"
              "D  banjo rest  guitar 2-3-2-0-0-2  mandolin rest     fiddle 5-5-4-7\n"
              "R  rest\n");
}

TEST(ChordWalk, UnreadableChordTextFails) {
    std::vector<cli::walkedChord> chords;
    EXPECT_FALSE(cli::walkChords(convtest::tempDir() + "/missing.rag", initialScript(), chords));
}

} // namespace
