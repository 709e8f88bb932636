// note_pairs_test.cpp -- notes told from their note-ons and note-offs as a
// player hears them, and bars from time signatures.

#include <gtest/gtest.h>

#include <vector>

#include "smf/note_pairs.h"

namespace {

// Runs short hand-written tracks through notePairs and compares the notes it reports with a table,
// then checks bar lengths from measureTicks. Each track goes in message by message, and endTrack
// then closes what still sounds. Both calls report through the same callback, so one list holds
// the notes in the order they end.
struct message {
    // Counted from the track's start, not from the message before: in the first case 0 and 120
    // give a note from 0 to 120.
    int64_t tick;
    uint8_t status, key, velocity;
};

std::vector<pairedNote> pair(const std::vector<message>& track, int64_t end) {
    std::vector<pairedNote> notes;
    notePairs p;
    auto keep = [&notes](const pairedNote& n) { notes.push_back(n); };
    // One notePairs takes the whole track, since a note's start must be remembered until a later
    // message ends it.
    for (const message& m : track) p.event(m.tick, m.status, m.key, m.velocity, keep);
    p.endTrack(end, keep);
    return notes;
}

bool same(const pairedNote& a, const pairedNote& b) {
    return a.start == b.start && a.end == b.end && a.channel == b.channel && a.key == b.key &&
           a.velocity == b.velocity && a.atTrackEnd == b.atTrackEnd;
}

} // namespace

TEST(NotePairs, EndANoteWhereAPlayerWould) {
    const struct {
        const char*             what;
        std::vector<message>    track;
        std::vector<pairedNote> notes; // in the order they end
    } cases[] = {
        {"a note-off", {{0, 0x91, 60, 90}, {120, 0x81, 60, 0}}, {{0, 120, 1, 60, 90, false}}},
        {"a note-on of no velocity", {{0, 0x90, 60, 90}, {30, 0x90, 60, 0}}, {{0, 30, 0, 60, 90, false}}},
        {"the key struck again", {{0, 0x90, 60, 90}, {60, 0x90, 60, 70}, {90, 0x80, 60, 0}},
         {{0, 60, 0, 60, 90, false}, {60, 90, 0, 60, 70, false}}},
        {"the same key on another channel", {{0, 0x90, 60, 90}, {10, 0x91, 60, 80}, {20, 0x80, 60, 0}},
         {{0, 20, 0, 60, 90, false}, {10, 480, 1, 60, 80, true}}},
        {"still sounding at the end, by channel and key", {{0, 0x92, 64, 1}, {0, 0x90, 67, 2}, {0, 0x90, 62, 3}},
         {{0, 480, 0, 62, 3, false}, {0, 480, 0, 67, 2, true}, {0, 480, 2, 64, 1, true}}},
        {"a note-off of a silent key, and other messages", {{0, 0x80, 60, 0}, {0, 0xB0, 7, 100}, {5, 0xC0, 3, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, as the table is const. The flag is set from the end tick, so a case whose
        // note-off falls on 480 would not fit here.
        std::vector<pairedNote> want = c.notes;
        // A note ended by the track's end is told so.
        for (pairedNote& n : want) n.atTrackEnd = n.end == 480;
        const std::vector<pairedNote> got = pair(c.track, 480);
        // Stops the test on a wrong count, so the loop below cannot index past want.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], want[i])) << "note " << i;
    }
}

TEST(NotePairs, BarsFromTimeSignatures) {
    const struct {
        // Ticks are numerator * 480 / 2^power at 120 a quarter: 6/2^3 gives 360. For 7/2^9 the
        // power is held to 6, and 3360 / 64 = 52.5 is cut to 52; dividing first would give 49.
        int numerator, power, ticks;
    } cases[] = {{4, 2, 480}, {3, 2, 360}, {6, 3, 360}, {2, 1, 480}, {5, 4, 150}, {7, 9, 52} /* past 64ths, 64ths */, {0, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/2^" + std::to_string(c.power));
        EXPECT_EQ(measureTicks(c.numerator, c.power, 120), c.ticks);
    }
}
