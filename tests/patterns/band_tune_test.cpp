// band_tune_test.cpp -- whole tunes in which banjo, mandolin and fiddle change
// styles: each track is its per-chord figures placed at the chords' starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "picking.h"
#include "conversion/band.h"
#include "support/convert.h"

using namespace picktest;

namespace {

using R = trevantRole;

constexpr int kLeadIn = 480;

// One chord as every part plays it.
struct Chord {
    const char* name;
    int ticks;
    Pattern banjo, mandolin, fiddle;
};

// The track listing a part should get: each chord played on its own, moved
// to where the chord starts.
std::string expectedTrack(const std::vector<Chord>& chords, instrument kind, Pattern Chord::*part, int* end) {
    std::ostringstream os;
    int start = kLeadIn;
    for (const Chord& c : chords) {
        trevantRole r = tuned(kind);
        const Played p = play(r, c.*part, c.name, c.ticks);
        for (const tapetest::Note& n : p.events)
            os << start + n.tick << ':' << (n.on ? "on" : "off") << ':' << (n.status & 0x0F) + 1 << ':'
               << int(n.note) << ':' << int(n.velocity) << '\n';
        start += p.advanced;
    }
    *end = start;
    return os.str();
}

void expectBand(const smftest::File& f, const std::vector<Chord>& chords) {
    ASSERT_EQ(f.tracks.size(), 5u);
    const struct {
        const char* name;
        int track;
        instrument kind;
        Pattern Chord::*part;
    } parts[] = {
        {"banjo", 1, BANJO5G, &Chord::banjo},
        {"mandolin", 3, MANDLIN, &Chord::mandolin},
        {"fiddle", 4, FIDDLE, &Chord::fiddle},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        int end = 0;
        EXPECT_EQ(smftest::listing(f.tracks[part.track]), expectedTrack(chords, part.kind, part.part, &end));
        EXPECT_EQ(f.tracks[part.track].endTick, uint32_t(end));
        EXPECT_EQ(f.tracks[part.track].endTick, f.tracks[0].endTick) << "aligned with the conductor track";
        EXPECT_EQ(smftest::unreleasedNotes(f.tracks[part.track]), "");
    }
}

} // namespace

TEST(BandTune, StyleLinesSwitchEachPartForTheChordsThatFollow) {
    const std::string tune = "$4/4\n"
                             "$*BANJO:Back Up\n"
                             "$*MANDLIN:Cross\n"
                             "$*FIDDLE:Cajun\n"
                             "|G   |C / D7  |\n"
                             "$*BANJO:Old Time 4\n"
                             "$*MANDLIN:Beat 4\n"
                             "$*FIDDLE:Pizzicato\n"
                             "|G . C . D . G |Am , G |\n"
                             "$*BANJO:Jig\n"
                             "$*MANDLIN:Rest\n"
                             "$*FIDDLE:Long Tone\n"
                             "$ An over-filled bar: C comes to no length.\n"
                             "|G , C / D |F#m |\n"
                             "$*MANDLIN:Beat\n"
                             "$*FIDDLE:Beat 4\n"
                             "|D7  |G   !\n";
    const std::vector<Chord> chords = {
        {"G", 480, &R::easyBackUp, &R::easyCross, &R::easyCajun},
        {"C", 240, &R::easyBackUp, &R::easyCross, &R::easyCajun},
        {"D7", 240, &R::easyBackUp, &R::easyCross, &R::easyCajun},
        {"G", 120, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"C", 120, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"D", 120, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"G", 120, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"Am", 360, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"G", 120, &R::easyOldTime4, &R::easyBeat4, &R::easyPizzicato},
        {"G", 360, &R::easyBanjoJig, &R::easyRest, &R::easyLongTone},
        {"C", 0, &R::easyBanjoJig, &R::easyRest, &R::easyLongTone},
        {"D", 240, &R::easyBanjoJig, &R::easyRest, &R::easyLongTone},
        {"F#m", 480, &R::easyBanjoJig, &R::easyRest, &R::easyLongTone},
        {"D7", 480, &R::easyBanjoJig, &R::easyBeat, &R::easyBeat4},
        // A '!' bar: the banjo brushes, mandolin and fiddle rest.
        {"G", 480, &R::easyBrush, &R::easyRest, &R::easyRest},
    };
    // The guitar sits on a style number without a pattern and stays out of the way.
    expectBand(convtest::convertParsed(tune, convtest::restingBand()), chords);
}

// Every style number of the three parts, set by the record.
TEST(BandTune, EveryStyleNumberPlaysItsPattern) {
    const Pattern banjo[] = {&R::easyRest,     &R::easyBackUp,   &R::easyRole,     &R::easyRole4,
                             &R::easyOldTime,  &R::easyOldTime4, &R::easySlowBack, &R::easyBanjoJig};
    const Pattern mandolin[] = {&R::easyRest, &R::easyBeat, &R::easyBeat4, &R::easyCross};
    const Pattern fiddle[] = {&R::easyRest,  &R::easyBeat,     &R::easyBeat4,
                              &R::easyCajun, &R::easyLongTone, &R::easyPizzicato};
    const std::string tune = "$4/4\n"
                             "|G   |C / D7  |\n"
                             "|G . C . D . G |Am , G |\n";
    const struct {
        const char* name;
        int ticks;
    } chords[] = {{"G", 480}, {"C", 240}, {"D7", 240}, {"G", 120}, {"C", 120},
                  {"D", 120}, {"G", 120}, {"Am", 360}, {"G", 120}};
    for (int n = 0; n < 8; ++n) {
        const int m = n % 4, f = n % 6;
        SCOPED_TRACE(testing::Message() << "banjo " << n << ", mandolin " << m << ", fiddle " << f);
        trvScript scr = convtest::restingBand();
        scr.Barr = static_cast<int16_t>(n);
        scr.Marr = static_cast<int16_t>(m);
        scr.Farr = static_cast<int16_t>(f);
        std::vector<Chord> expected;
        for (const auto& c : chords) expected.push_back({c.name, c.ticks, banjo[n], mandolin[m], fiddle[f]});
        expectBand(convtest::convertParsed(tune, scr), expected);
    }
}

namespace {

// Voicings that sound one key on two strings (the banjo's D5 holds D4 on its
// first and second strings, the guitar's D5 A2 on its fifth and sixth): in
// every style of every part, in any chord length, the key is struck once and
// released once, never struck again while it sounds. The strum of a chord
// before '!' too.
TEST(BandTune, AUnisonVoicingStrikesItsKeyOnce) {
    const std::string tune = "$4/4\n|D5 |G5 . A5 . E5 , C5 |D5 / A5 |D5 !\n|A5 . . D5 |D5 , , , |D5 |G5 !\n";
    int unisons = 0;
    for (const bandMember& m : band()) {
        for (size_t style = 0; style < m.styles.size(); ++style) {
            SCOPED_TRACE(std::string(m.name) + " " + m.styles[style].label);
            trvScript scr = initialScript();
            scr.*m.style = static_cast<int16_t>(style);
            const smftest::File f = convtest::convertParsed(tune, scr);
            ASSERT_EQ(f.tracks.size(), 5u);
            for (size_t t = 1; t < f.tracks.size(); ++t) {
                EXPECT_EQ(smftest::noteFaults(f.tracks[t]), "") << "track " << t;
                EXPECT_EQ(smftest::unreleasedNotes(f.tracks[t]), "") << "track " << t;
            }
        }
        // The voicings hold unisons at all, or the test proves nothing.
        for (const char* name : {"D5", "G5", "A5"}) {
            trevantRole r = tuned(static_cast<instrument>(m.inst));
            char chord[8];
            strcpy(chord, name);
            r.voiceChord(chord);
            std::vector<int> notes;
            for (int s = 0; s < r.stringNumber; ++s) notes.push_back(r.mString[s].PlayNote);
            std::sort(notes.begin(), notes.end());
            unisons += std::adjacent_find(notes.begin(), notes.end()) != notes.end();
        }
    }
    EXPECT_GE(unisons, 2);
}

} // namespace
