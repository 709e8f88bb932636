// smf_writer_test.cpp -- the writer's bytes: variable-length numbers, tempo,
// track framing, the set-up block, and what a watcher hears.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "smf/module_setup.h"
#include "smf/track_writer.h"
#include "support/scratch_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

using convtest::writtenBy;

TEST(VariableLength, EncodesEveryWidth) {
    const struct {
        unsigned long value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {480, {0x83, 0x60}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {268435455, {0xFF, 0xFF, 0xFF, 0x7F}},
        {268435456, {0x81, 0x80, 0x80, 0x80, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        FILE* f = tmpfile();
        EXPECT_EQ(uc7print(c.value, f), static_cast<int>(c.bytes.size()));
        Bytes got(c.bytes.size() + 1);
        rewind(f);
        EXPECT_EQ(fread(got.data(), 1, got.size(), f), c.bytes.size());
        got.resize(c.bytes.size());
        EXPECT_EQ(got, c.bytes);
        fclose(f);
    }
}

TEST(Tempo, MicrosecondsPerQuarter) {
    const struct {
        int tempo;
        uint32_t micros;
    } cases[] = {{120, 500000}, {100, 600000}, {90, 666666}, {20, 3000000}, {240, 250000}, {300, 200000},
                 {3, 3000000}, {0, 3000000}, {-5, 3000000}};
    for (const auto& c : cases) EXPECT_EQ(tempoMicros(c.tempo), c.micros) << c.tempo;
}

// A tempo counts the metre's beat: 120 dotted quarters a minute are 180
// quarters, 60 half notes are 120.
TEST(Tempo, CountsBeatsOfAnyLength) {
    const struct {
        int tempo, beatTicks;
        uint32_t micros;
    } cases[] = {{120, 180, 333333}, {80, 180, 500000}, {60, 240, 500000}, {120, 120, 500000}, {90, 120, 666666}};
    for (const auto& c : cases) EXPECT_EQ(tempoMicros(c.tempo, c.beatTicks), c.micros) << c.tempo << " " << c.beatTicks;
}

// A tempo event writes the tempo it is given, after the pending delta.
TEST(Tempo, ChangeCarriesThePendingDeltaAndItsOwnTempo) {
    const struct {
        int tempo;
        Bytes micros;
    } cases[] = {{120, {0x07, 0xA1, 0x20}}, {90, {0x0A, 0x2C, 0x2A}}};
    for (const auto& c : cases) {
        uint32_t after = 1;
        Bytes b = writtenBy([&](trackWriter& w) {
            w.tickUp(960);
            w.tempo(c.tempo);
            after = w.pendingDelta();
        });
        Bytes want = {0x87, 0x40, 0xFF, 0x51, 0x03};
        want.insert(want.end(), c.micros.begin(), c.micros.end());
        EXPECT_EQ(b, want) << c.tempo;
        EXPECT_EQ(after, 0u);
    }
}

// Numerator, the denominator's power of two, and one click a beat: 24 MIDI
// clocks a quarter, 36 a dotted quarter, 48 a half note.
TEST(TimeSignature, EveryMetreWithItsBeat) {
    const struct {
        metre m;
        Bytes bytes;
    } cases[] = {{{2, 4}, {2, 2, 24}}, {{3, 4}, {3, 2, 24}}, {{4, 4}, {4, 2, 24}},  {{6, 8}, {6, 3, 36}},
                 {{9, 8}, {9, 3, 36}}, {{12, 8}, {12, 3, 36}}, {{2, 2}, {2, 1, 48}}};
    for (const auto& c : cases) {
        Bytes b = writtenBy([&](trackWriter& w) { w.timeSignature(c.m); });
        EXPECT_EQ(b, (Bytes{0x00, 0xFF, 0x58, 0x04, c.bytes[0], c.bytes[1], c.bytes[2], 0x08})) << int(c.m.count);
    }
}

TEST(Track, EmptyInstrumentTrackAfterItsLeadIn) {
    Bytes b = writtenBy([](trackWriter& w) {
        w.beginTrack();
        w.tickUp(480);
        w.endTrack(w);
    });
    EXPECT_EQ(b, (Bytes{0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x05, 0x83, 0x60, 0xFF, 0x2F, 0x00}));
}

TEST(Track, EventsWithoutAdvanceShareTheirTime) {
    Bytes b = writtenBy([](trackWriter& w) {
        w.beginTrack();
        w.tickUp(480);
        eventRecord on, off;
        noteRecord(on, 0x92, 67, 64);
        noteRecord(off, 0x92, 67, 0);
        w.event(on);
        w.event(on);
        w.tickUp(100);
        w.tickUp(20);
        w.event(off);
        w.endTrack(w);
    });
    const Bytes body = {0x83, 0x60, 0x92, 67, 64, 0x00, 0x92, 67, 64, 0x78, 0x92, 67, 0, 0x00, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(b.size(), 8 + body.size());
    EXPECT_EQ(Bytes(b.begin() + 8, b.end()), body);
    EXPECT_EQ(b[7], body.size());
}

// A track longer than the block reaches the file whole and in order, its
// length counting every byte.
TEST(Track, ATrackLongerThanTheBlockKeepsItsOrderAndLength) {
    constexpr int kNotes = 40000; // 4 bytes each: more than twice the block
    Bytes b = writtenBy([](trackWriter& w) {
        w.beginTrack();
        for (int i = 0; i < kNotes; ++i) {
            eventRecord on;
            noteRecord(on, 0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 128 % 128));
            w.event(on);
        }
        w.endTrack(w);
    });
    ASSERT_EQ(b.size(), 8 + 4u * kNotes + 4);
    const uint32_t length = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
    EXPECT_EQ(length, 4u * kNotes + 4);
    for (int i = 0; i < kNotes; i += 997) {
        const uint8_t* e = &b[8 + 4 * static_cast<size_t>(i)];
        EXPECT_EQ((Bytes{e[0], e[1], e[2], e[3]}), (Bytes{0, 0x90, uint8_t(i % 128), uint8_t(i / 128 % 128)})) << i;
    }
}

TEST(Track, LongSilenceNeedsNoFiveByteDelta) {
    // 0x0FFFFFFF + 0x1000 ticks: one empty text event bridges the four-byte
    // limit, the note follows with the rest.
    Bytes b = writtenBy([](trackWriter& w) {
        for (int i = 0; i < 0x2000; ++i) w.tickUp(0x7FFF);
        w.tickUp(0x2FFF);
        eventRecord on;
        noteRecord(on, 0x92, 67, 64);
        w.event(on);
        w.tickUp(-100); // time goes back no further than the last event
        w.event(on);
    });
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0xA0, 0x00, 0x92, 67, 64, 0x00, 0x92, 67, 64}));
}

// A track's length field holds 32 bits: a track that grows past that is
// refused, and the file does not grow past its last whole block before it.
TEST(Track, ATrackPastFourGibibytesIsRefusedAndTheFileStopsGrowing) {
    struct sizeOnly {
        int64_t at = 0, size = 0;
    };
    cookie_io_functions_t counting{};
    counting.write = [](void* c, const char*, size_t n) -> ssize_t {
        auto& f = *static_cast<sizeOnly*>(c);
        f.at += static_cast<int64_t>(n);
        f.size = std::max(f.size, f.at);
        return static_cast<ssize_t>(n);
    };
    counting.seek = [](void* c, off64_t* to, int whence) {
        auto& f = *static_cast<sizeOnly*>(c);
        f.at = *to + (whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.size : 0);
        *to = f.at;
        return 0;
    };
    constexpr uint64_t kMost = trackWriter::kMostChunkBytes;
    // Bytes of note runs after the track's head, less its end's four.
    for (const uint64_t runs : {kMost - 4, kMost + 16 * trackWriter::kBlockBytes}) {
        SCOPED_TRACE(runs);
        const bool past = runs > kMost - 4;
        sizeOnly file;
        FILE* f = fopencookie(&file, "w", counting);
        ASSERT_NE(f, nullptr);
        const auto w = std::make_unique<trackWriter>(f);
        w->beginTrack();
        for (uint64_t filled = 0; filled < runs;) {
            const size_t n = std::min<uint64_t>(runs - filled, trackWriter::kBlockBytes);
            noteRun run = w->reserveRun(n);
            run.p += n; // what a run writes there does not matter here
            w->commitRun(run);
            filled += n;
        }
        w->endTrack(*w);
        EXPECT_EQ(w->failed(), past);
        EXPECT_EQ(w->trackPastLimit(), past ? 0 : -1);
        fclose(f);
        if (past) EXPECT_LE(file.size, int64_t(8 + kMost));
        else EXPECT_EQ(file.size, int64_t(8 + kMost));
    }
}

// The note runs are the writer's own: a track open, no watcher.
TEST(Track, NoteRunsOnlyInsideAnOpenTrackOfAnUnwatchedWriter) {
    struct silent final : writtenEventsWatcher {
        void written(int, uint32_t, const uint8_t*, size_t) override {}
    } watcher;
    writtenBy([](trackWriter& w) {
        EXPECT_EQ(w.runTarget(), nullptr);
        w.beginTrack();
        EXPECT_EQ(w.runTarget(), &w);
        w.endTrack(w);
        EXPECT_EQ(w.runTarget(), nullptr);
    });
    writtenBy(
        [](trackWriter& w) {
            w.beginTrack();
            EXPECT_EQ(w.runTarget(), nullptr);
            w.endTrack(w);
        },
        &watcher);
}

// The conductor's head: metre, tempo and key at tick 0, then the set-up:
// a GS reverb data set and every channel's eight messages in channel order.
TEST(SetUp, ConductorHeadCarriesMetreTempoKeyAndTheFullSetUp) {
    NormalSetUpData setUp = storedSetUp();
    ChannelSetUpData& banjo = setUp.Setter[1];
    banjo.PChange[1] = 16;
    banjo.Volume[2] = banjo.Pan[2] = banjo.Exp[2] = 64;
    banjo.Rev[2] = banjo.Chorus[2] = 32;
    Bytes b = writtenBy([&](trackWriter& w) {
        w.conductorHead(metre{3, 4}, 90, -2, 1, setUp);
        w.endTrack(w);
    });
    const Bytes head = {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2A,
                        0x00, 0xFF, 0x59, 0x02, 0xFE, 0x01};
    ASSERT_EQ(b.size(), 8 + head.size() + 510 + 4);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 8 + static_cast<long>(head.size())), head);
    const uint8_t* setUpBytes = &b[8 + head.size()];
    const Bytes reverb = {0x00, 0xF0, 0x0B, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x33, 0x40, 0x40, 0x0C, 0xF7};
    EXPECT_EQ(Bytes(setUpBytes, setUpBytes + 14), reverb);
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const uint8_t* g = setUpBytes + 14 + 31 * c;
        EXPECT_EQ(g[1], 0xB0 + c); // bank select MSB opens each group
        EXPECT_EQ(g[9], 0xC0 + c); // program change
    }
    const Bytes group = {0x00, 0xB1, 0x00, 0x00, 0x00, 0xB1, 0x20, 0x00, 0x00, 0xC1, 0x10,
                         0x00, 0xB1, 0x07, 0x40, 0x00, 0xB1, 0x0A, 0x40, 0x00, 0xB1, 0x0B,
                         0x40, 0x00, 0xB1, 0x5B, 0x20, 0x00, 0xB1, 0x5D, 0x20};
    EXPECT_EQ(Bytes(setUpBytes + 14 + 31, setUpBytes + 14 + 62), group);
}

// A watcher hears every event with its track and its tick from the track's
// start: meta events, the set-up, notes and the bridge of a long silence.
TEST(Watcher, HearsEveryEventAtItsTrackAndTick) {
    struct heard {
        int track;
        uint32_t tick;
        Bytes bytes;
        bool operator==(const heard&) const = default;
    };
    struct recorder final : writtenEventsWatcher {
        std::vector<heard> all;
        void written(int track, uint32_t tick, const uint8_t* bytes, size_t size) override {
            all.push_back({track, tick, Bytes(bytes, bytes + size)});
        }
    } watcher;
    writtenBy(
        [](trackWriter& w) {
            w.header(2);
            w.conductorHead(metre{}, 120, 0, 0, storedSetUp());
            w.tickUp(480);
            w.tempo(60);
            w.endTrack(w);
            w.beginTrack();
            w.tickUp(30);
            eventRecord on;
            noteRecord(on, 0x91, 60, 100);
            w.event(on);
            for (int i = 0; i < 0x2001; ++i) w.tickUp(0x7FFF);
            w.endTrack(w);
        },
        &watcher);
    ASSERT_EQ(watcher.all.size(), 3 + 1 + 16 * 8 + 2 + 3u);
    EXPECT_EQ(watcher.all[0], (heard{0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}}));
    EXPECT_EQ(watcher.all[3].bytes.size(), 13u); // the reverb data set, without its delta
    EXPECT_EQ(watcher.all[4 + 16 * 8], (heard{0, 480, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}}));
    EXPECT_EQ(watcher.all[5 + 16 * 8], (heard{0, 480, {0xFF, 0x2F, 0x00}}));
    EXPECT_EQ(watcher.all[6 + 16 * 8], (heard{1, 30, {0x91, 60, 100}}));
    EXPECT_EQ(watcher.all[7 + 16 * 8], (heard{1, 30 + 0x0FFFFFFF, {0xFF, 0x01, 0x00}}));
    EXPECT_EQ(watcher.all[8 + 16 * 8].tick, 30 + 0x2001u * 0x7FFF);
}

} // namespace
