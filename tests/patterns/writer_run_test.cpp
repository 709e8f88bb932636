// writer_run_test.cpp -- figures written straight into the writer's block give
// the bytes the writer gives for the same events handed over one by one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patterns/figure.h"
#include "smf/track_writer.h"
#include "support/scratch_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pattern = int16_t (trevantRole::*)(char*, int);

// A filter that changes nothing: the player then hands every event over
// one by one.
struct forwarder final : eventSink {
    eventSink& under;
    explicit forwarder(eventSink& u) : under(u) {}
    void event(const uint8_t* data) override { under.event(data); }
    void tickUp(int16_t step) override { under.tickUp(step); }
};

// One track written by body(sink, writer) after a bar's lead-in, straight into the
// writer or through a forwarder; the track's bytes.
template <typename Body>
Bytes track(bool forwarded, Body body) {
    return convtest::writtenBy([&](trackWriter& w) {
        w.beginTrack();
        w.tickUp(480);
        forwarder f(w);
        eventSink& sink = forwarded ? static_cast<eventSink&>(f) : w;
        body(sink, w);
        w.endTrack(sink);
    });
}

// A role of kind holding chord, fretted.
trevantRole voiced(instrument kind, const char* chord) {
    trevantRole role{};
    role.tuning(kind);
    std::string name = chord;
    role.setChord(name.data());
    role.makeUpChord();
    return role;
}

const Pattern kPatterns[] = {
    &trevantRole::easyBrush,      &trevantRole::easyRest,       &trevantRole::easyCarter,
    &trevantRole::easyCarter4,    &trevantRole::easyStroke,     &trevantRole::easySlowStroke,
    &trevantRole::easyBossaNova,  &trevantRole::easy3Finger,    &trevantRole::easy3Finger4,
    &trevantRole::easyArpeggio,   &trevantRole::easySoftArpeggio, &trevantRole::easyTriplet,
    &trevantRole::easyBallade,    &trevantRole::easyHappyPop,   &trevantRole::easyJig,
    &trevantRole::easyBackUp,     &trevantRole::easyRole,       &trevantRole::easyRole4,
    &trevantRole::easyOldTime,    &trevantRole::easyOldTime4,   &trevantRole::easySlowBack,
    &trevantRole::easyBanjoJig,   &trevantRole::easyBeat,       &trevantRole::easyBeat4,
    &trevantRole::easyCajun,      &trevantRole::easyLongTone,   &trevantRole::easyPizzicato,
    &trevantRole::easyCross,      &trevantRole::easyTremolo,    &trevantRole::easyFullStroke,
    &trevantRole::easyBeatStroke,
};

// Before each chord the track rests this long: deltas of one to four bytes.
struct chordCase {
    const char* name;
    int steps;
    int16_t restBefore;
};
const chordCase kChords[] = {
    {"G", 480, 0},    {"C#m7-5", 240, 0}, {"D9", 120, 200},  {"Xq", 360, 0},  {"G", 60, 30000},
    {"A#dim7", 100, 0}, {"Em", 480, 5},   {"", 240, 0},       {"Bsus4", 360, 0}, {"G", 0, 0},
};

TEST(WriterRun, EveryStyleWritesTheBytesOfItsEvents) {
    for (instrument kind : {BANJO5G, GUITAR6, MANDLIN, FIDDLE})
        for (Pattern p : kPatterns) {
            auto body = [&](eventSink& sink, trackWriter&) {
                trevantRole role{};
                role.tuning(kind);
                role.out = &sink;
                for (const chordCase& c : kChords) {
                    sink.tickUp(c.restBefore);
                    char name[8] = {};
                    std::strncpy(name, c.name, sizeof name - 1);
                    (role.*p)(name, c.steps);
                }
            };
            const Bytes direct = track(false, body);
            EXPECT_EQ(direct, track(true, body)) << "kind " << kind << ", pattern "
                                                 << static_cast<int>(&p - kPatterns);
            EXPECT_GT(direct.size(), 12u);
        }
}

TEST(WriterRun, SilenceNearTheLongestDeltaIsBridgedWhereTheHooksBridgeIt) {
    // A figure that waits 30 ticks before its first note, after a silence
    // just short of, at and past the longest delta.
    constexpr uint32_t kMax = 0x0FFFFFFF;
    for (uint32_t before : {kMax - 500, kMax - 30, kMax - 29, kMax - 1, kMax}) {
        auto body = [&](eventSink& sink, trackWriter& w) {
            trevantRole role = voiced(GUITAR6, "G");
            role.out = &sink;
            char g[] = "G";
            constexpr fig::Figure late = {{30, fig::On, {fig::S0}, 80}, {60, fig::Off, {fig::S0}, 0}, {120, fig::End}};
            w.setPendingDelta(before);
            fig::playRows(role, late.begin(), late.end());
            w.setPendingDelta(before);
            role.easyArpeggio(g, 480);
        };
        const Bytes direct = track(false, body);
        EXPECT_EQ(direct, track(true, body)) << before;
        // An empty text event where the silence and the lead pass the
        // longest delta; the arpeggio starts at once and needs none.
        int bridges = 0;
        for (size_t i = 0; i + 3 <= direct.size(); ++i)
            if (direct[i] == 0xFF && direct[i + 1] == 0x01 && direct[i + 2] == 0x00) ++bridges;
        EXPECT_EQ(bridges, before + 30 > kMax ? 1 : 0) << before;
    }
}

TEST(WriterRun, AFigureInTheStorageOfAnEarlierOneIsPlayedAsItself) {
    trevantRole role{};
    role.tuning(MANDLIN);
    auto play = [&](int16_t at, uint8_t velocity) {
        // The same place on the stack each call, another figure in it.
        const fig::Figure f = {{0, fig::On, {fig::S0}, velocity}, {at, fig::Off, {fig::S0}, 0}, {120, fig::End}};
        fig::playRows(role, f.begin(), f.end());
    };
    auto body = [&](eventSink& sink, trackWriter&) {
        role.out = &sink;
        char d[] = "D";
        role.setChord(d);
        role.makeUpChord();
        play(60, 100);
        play(90, 50);
        play(60, 100);
    };
    const Bytes direct = track(false, body);
    EXPECT_EQ(direct, track(true, body));
    const uint8_t n = role.mString[0].PlayNote;
    const Bytes events = {0x83, 0x60, 0x93, n, 100, 60, 0x93, n, 0,   // the lead-in, then 60 ticks
                          60, 0x93, n, 50, 90, 0x93, n, 0,             // 90 ticks
                          30, 0x93, n, 100, 60, 0x93, n, 0,            // 60 again
                          60, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(direct.size(), 8 + events.size());
    EXPECT_EQ(Bytes(direct.begin() + 8, direct.end()), events);
}

TEST(WriterRun, AFigureChangedOrCopiedIsPlayedAsItIsNow) {
    trevantRole role{};
    role.tuning(MANDLIN);
    auto body = [&](eventSink& sink, trackWriter&) {
        role.out = &sink;
        char d[] = "D";
        role.setChord(d);
        role.makeUpChord();
        fig::Figure f = {{0, fig::On, {fig::S0}, 100}, {60, fig::Off, {fig::S0}, 0}, {120, fig::End}};
        fig::playRows(role, f.begin(), f.end());
        const fig::Figure before = f;
        f.push({150, fig::On, {fig::S1}, 70});
        f.push({200, fig::Off, {fig::S1}, 0});
        fig::playRows(role, f.begin(), f.end());
        f = before;
        fig::playRows(role, f.begin(), f.end());
        fig::playRows(role, before.begin(), before.end());
    };
    const Bytes direct = track(false, body);
    EXPECT_EQ(direct, track(true, body));
    // Four figures: 2 + 4 + 2 + 2 events of four bytes, the lead-in's delta
    // one byte longer, and the end of the track.
    EXPECT_EQ(direct.size(), 8 + 10 * 4 + 1 + 4u);
}

TEST(WriterRun, AFigureTooLongToLayOutIsPlayedRowByRow) {
    // 64 chords of all eight voices: 512 events, more than a layout holds.
    fig::Figure f;
    const fig::Strings all = {fig::S0, fig::S1, fig::S2, fig::S3, fig::S4, fig::S5, fig::B1, fig::B2};
    for (int16_t i = 0; i < 32; ++i) {
        f.push({static_cast<int16_t>(i * 15), fig::On, all, 90});
        f.push({static_cast<int16_t>(i * 15 + 10), fig::Off, all, 0});
    }
    f.push({480, fig::End});
    ASSERT_TRUE(fig::wellFormed(f, 480));
    ASSERT_FALSE(fig::layOut(f).usable);
    auto body = [&](eventSink& sink, trackWriter&) {
        trevantRole role = voiced(GUITAR6, "G");
        role.out = &sink;
        fig::playRows(role, f.begin(), f.end());
    };
    const Bytes direct = track(false, body);
    EXPECT_EQ(direct, track(true, body));
    EXPECT_EQ(direct.size(), 8 + 2 + 3 + 511 * 4 + 4u);
}

} // namespace
