// player_book_test.cpp -- the player's shapes as a player names them. That
// every root and type is playable (chord tones only, the naming tones,
// reach, fingers, the drone) is checked where the table is, at compile time.
#include "fretboard/player_book.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fretboard/instrument_part.h"

namespace {

constexpr int X = -1; // a string a strum leaves out

struct ShapeCase {
    const char* what;
    instrument kind;
    int root, type;
    std::array<int, 6> frets; // from the highest string; X for a muted one
    int bass1, bass2;         // the guitar's: the root's string, the fifth's
};

TEST(PlayerShapes, AsTheBooksGiveThem) {
    const ShapeCase cases[] = {
        {"banjo G: open, the fifth string the drone", BANJO5G, 7, 0, {0, 0, 0, 0, 0}, 0, 0},
        {"banjo C", BANJO5G, 0, 0, {2, 1, 0, 2, 0}, 0, 0},
        {"banjo D7", BANJO5G, 2, 2, {0, 1, 2, 4, 0}, 0, 0},
        {"banjo F: a closed shape at the first fret, the drone open", BANJO5G, 5, 0, {3, 1, 2, 3, 0}, 0, 0},
        {"guitar C x32010", GUITAR6, 0, 0, {0, 1, 0, 2, 3, X}, 4, 5},
        {"guitar G 320003", GUITAR6, 7, 0, {3, 0, 0, 0, 2, 3}, 5, 3},
        {"guitar D xx0232", GUITAR6, 2, 0, {2, 3, 2, 0, X, X}, 3, 4},
        {"guitar B7 x21202", GUITAR6, 11, 2, {2, 0, 2, 1, 2, X}, 4, 5},
        {"guitar F: the E shape barred at 1", GUITAR6, 5, 0, {1, 1, 2, 3, 3, 1}, 5, 4},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        playerFingering f;
        ASSERT_TRUE(playerShape(c.kind, c.root, c.type, f));
        const int strings = c.kind == GUITAR6 ? 6 : 5;
        for (int s = 0; s < strings; ++s) {
            if (c.frets[s] == X) {
                EXPECT_TRUE(f.muted >> s & 1) << "string " << s;
            } else {
                EXPECT_FALSE(f.muted >> s & 1) << "string " << s;
                EXPECT_EQ(f.frets[s], c.frets[s]) << "string " << s;
            }
        }
        if (c.kind == GUITAR6) {
            EXPECT_EQ(f.bass[0], c.bass1);
            EXPECT_EQ(f.bass[1], c.bass2);
        }
    }
    // The alternate bass of C frets the muted low string at G.
    playerFingering c;
    ASSERT_TRUE(playerShape(GUITAR6, 0, 0, c));
    EXPECT_EQ(c.frets[5], 3);
}

// The mandolin's chops are closed; the fiddle's pairs differ, the third in the middle.
TEST(PlayerShapes, MandolinChopsAndFiddlePairs) {
    for (int root = 0; root < 12; ++root)
        for (int type = 0; type < kAllChordTypes; ++type) {
            if (!hasChordRow(type)) continue;
            SCOPED_TRACE(std::string(rootNoteName[root]) + chordRow(type)->typeName);
            playerFingering m, f;
            ASSERT_TRUE(playerShape(MANDLIN, root, type, m));
            for (int s = 0; s < 4; ++s) EXPECT_GT(m.frets[s], 0);
            ASSERT_TRUE(playerShape(FIDDLE, root, type, f));
            const auto pc = [&](int s) { return (kOpenTunings[3].note[s] + f.frets[s]) % 12; };
            EXPECT_NE(pc(0), pc(1));
            EXPECT_NE(pc(1), pc(2));
        }
    playerFingering none;
    EXPECT_FALSE(playerShape(BASS, 0, 0, none));
    EXPECT_FALSE(playerShape(GUITAR6, 0, kUnknownChordType, none));
}

// In the player's reading a role frets the player's shape and a strum skips
// its muted strings; the classic reading is untouched.
TEST(PlayerShapes, RoleTakesTheReading) {
    trevantRole r{};
    r.tuning(GUITAR6);
    char c[] = "C";
    r.voiceChord(c);
    EXPECT_EQ(r.muted, 0);
    EXPECT_EQ(r.mString[5].PlayFret, 3);
    r.reading = voicingReading::player;
    r.voiceChord(c);
    EXPECT_EQ(r.muted, 1 << 5);
    EXPECT_EQ(r.bass1st, 4);
    EXPECT_EQ(r.bass2nd, 5);
    r.reading = voicingReading::classic;
    r.voiceChord(c);
    EXPECT_EQ(r.muted, 0);
}

} // namespace
