// fingerings_test.cpp -- --fingerings: the tablature of the walk that
// writes the file, with frets that are the notes the file holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "cli/fingerings.h"
#include "conversion/band.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

struct tablature {
    int result = -1;
    std::string text;
    std::vector<uint8_t> file; // empty for the walk without a file
};

// The tablature of text, from a conversion or from the walk alone.
tablature tabulate(const std::string& text, bool withFile, const practiceSettings& practice = {}) {
    trvScript scr = convtest::scriptFor(text, initialScript());
    cli::fingeringListener fingerings;
    conversionExtras extras;
    extras.listener = &fingerings;
    extras.practice = practice;
    tablature t;
    t.result = withFile ? convertByScript(&scr, extras) : walkByScript(&scr, extras);
    std::ostringstream out;
    EXPECT_TRUE(fingerings.write(out)) << fingerings.why();
    t.text = out.str();
    if (withFile) t.file = smftest::readFile(scr.smfName);
    return t;
}

// Brushed chords strike every string of banjo and guitar, so each part's
// notes at a chord are exactly its open strings raised by the printed frets.
TEST(Fingerings, FretsAreTheNotesTheFileHolds) {
    const tablature t = tabulate("|G   !C   !D7  !Am  !E7  !F#m !Bb  !\n", true);
    ASSERT_EQ(t.result, convOk);
    smftest::File f;
    std::string error;
    ASSERT_TRUE(smftest::parse(t.file, f, error)) << error;
    std::istringstream lines(t.text);
    std::vector<std::map<std::string, std::string>> chords; // per line: part -> frets
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, part, frets;
        words >> name;
        chords.emplace_back();
        while (words >> part >> frets) chords.back()[part] = frets;
    }
    ASSERT_EQ(chords.size(), 7u);
    for (int part = 0; part < 2; ++part) {
        const bandMember& m = band()[part];
        trevantRole open{};
        open.tuning(m.inst);
        std::vector<std::multiset<int>> struck; // per chord, in order
        uint32_t last = UINT32_MAX;
        for (const smftest::Event& e : f.tracks[part + 1].events)
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) {
                if (e.tick != last) struck.emplace_back();
                last = e.tick;
                struck.back().insert(e.bytes[1]);
            }
        ASSERT_EQ(struck.size(), chords.size()) << m.name;
        for (size_t c = 0; c < chords.size(); ++c) {
            SCOPED_TRACE(std::string(m.name) + " chord " + std::to_string(c));
            std::multiset<int> fretted;
            std::istringstream frets(chords[c].at(m.name));
            int s = 0;
            for (std::string fret; std::getline(frets, fret, '-'); ++s)
                fretted.insert(open.mString[s].TuningNote + std::stoi(fret));
            EXPECT_EQ(struck[c], fretted);
        }
    }
}

// The walk without a file tells the same as the one with.
TEST(Fingerings, ShowWhoRestsAndFollowStyleLines) {
    // The D closed by a second '/' in its bar has no length and is left out.
    const std::string text = "$*BANJO:Rest\n|G   |\n$*MANDLIN:Rest\n|C / D / |R   |\n";
    for (bool withFile : {false, true}) {
        const tablature t = tabulate(text, withFile);
        EXPECT_EQ(t.result, convOk);
        EXPECT_EQ(t.text,
                  "G  banjo rest  guitar 3-0-0-0-2-3  mandolin 3-2-5-7  fiddle 3-2-5-7\n"
                  "C  banjo rest  guitar 0-1-0-2-3-3  mandolin rest     fiddle 3-3-2-5\n"
                  "D  banjo rest  guitar 2-3-2-0-0-2  mandolin rest     fiddle 5-5-4-7\n"
                  "R  rest\n");
    }
}

// Transposed, the chords are named as they sound; a capoed part's frets
// count from its capo, and its label says where the capo is.
TEST(Fingerings, ShowTheSoundingNamesAndFretsAboveTheCapo) {
    practiceSettings p;
    p.transpose = 2;
    p.capo[0] = 2;
    const tablature t = tabulate("|G   |D7  |\n", true, p);
    EXPECT_EQ(t.result, convOk);
    EXPECT_EQ(t.text,
              "A   banjo (capo 2) 5-3-4-5-4  guitar 0-2-2-2-0-0  mandolin 5-4-7-9  fiddle 5-4-7-9\n"
              "E7  banjo (capo 2) 4-1-2-0-2  guitar 0-0-1-0-2-0  mandolin 7-7-9-7  fiddle 7-7-9-7\n");
}

// The bass, asked for, adds a column and changes none of the band's; its
// frets are its root's, fifth's (above or below, nearer the next root),
// third's and leading note's, each on the string that reaches it lowest, so
// a line told a chord late shows.
TEST(Fingerings, TheBassHasAColumnOfItsOwnWhenItPlays) {
    practiceSettings p;
    p.bass = 0; // Two Beat
    const std::string text = "|G   |C   |R   |D   !E   |\n";
    const tablature t = tabulate(text, true, p);
    EXPECT_EQ(t.result, convOk);
    EXPECT_EQ(t.text,
              "G  banjo 5-3-4-5-4  guitar 3-0-0-0-2-3  mandolin 3-2-5-7  fiddle 3-2-5-7  bass 3-0-2-4\n"
              "C  banjo 5-5-5-5-5  guitar 0-1-0-2-3-3  mandolin 3-3-2-5  fiddle 3-3-2-5  bass 3-3-2-3\n"
              "R  rest\n"
              "D  banjo 4-3-2-4-2  guitar 2-3-2-0-0-2  mandolin rest     fiddle rest     bass 0-0-4-1\n"
              "E  banjo 6-5-4-6-4  guitar 0-0-1-2-2-0  mandolin 7-7-6-9  fiddle 7-7-6-9  bass 0-2-4-0\n");
    std::string band;
    std::istringstream lines(t.text);
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::min(line.find("  bass"), line.size()));
        line.erase(line.find_last_not_of(' ') + 1);
        band += line + "\n";
    }
    EXPECT_EQ(band, tabulate(text, false).text);
}

} // namespace
