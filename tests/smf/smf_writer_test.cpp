// smf_writer_test.cpp -- the writer's bytes: variable-length numbers, tempo,
// track framing, the set-up block.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "conversion/trv_conv.h"
#include "smf/sm_init.h"
#include "smf/smf_conv.h"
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
        int n = 0;
        EXPECT_EQ(writtenBy([&](FILE* f) { n = uc7print(c.value, f); }), c.bytes);
        EXPECT_EQ(n, static_cast<int>(c.bytes.size()));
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

TEST(Tempo, ChangeCarriesThePendingDelta) {
    TrevantConv.setTempo(120);
    Bytes b = writtenBy([](FILE*) {
        tapeTickUp(960);
        metaTempoRec(120);
    });
    EXPECT_EQ(b, (Bytes{0x87, 0x40, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(stepSigma, 0u);
}

TEST(TimeSignature, ChangeSetsTheMeasure) {
    const struct {
        int beats;
        int measure;
        uint8_t numerator;
    } cases[] = {{3, 360, 3}, {2, 240, 2}, {4, 480, 4}};
    for (const auto& c : cases) {
        Bytes b = writtenBy([&](FILE*) { metaTSigRec(static_cast<int16_t>(c.beats)); });
        EXPECT_EQ(fullMeasureTicks, c.measure);
        EXPECT_EQ(b, (Bytes{0x00, 0xFF, 0x58, 0x04, c.numerator, 0x02, 0x18, 0x08}));
    }
    fullMeasureTicks = 480;
}

TEST(Track, EmptyInstrumentTrack) {
    fullMeasureTicks = 480;
    Bytes b = writtenBy([](FILE*) {
        MTrkHeadSave();
        MTrkEOTSave();
    });
    EXPECT_EQ(b, (Bytes{0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x05, 0x83, 0x60, 0xFF, 0x2F, 0x00}));
}

TEST(Track, EventsWithoutAdvanceShareTheirTime) {
    fullMeasureTicks = 480;
    Bytes b = writtenBy([](FILE*) {
        MTrkHeadSave();
        eventRecord on, off;
        noteRecord(on, 0x92, 67, 64);
        noteRecord(off, 0x92, 67, 0);
        tapeEventRec(on);
        tapeEventRec(on);
        tapeTickUp(100);
        tapeTickUp(20);
        tapeEventRec(off);
        MTrkEOTSave();
    });
    const Bytes body = {0x83, 0x60, 0x92, 67, 64, 0x00, 0x92, 67, 64, 0x78, 0x92, 67, 0, 0x00, 0xFF, 0x2F, 0x00};
    ASSERT_EQ(b.size(), 8 + body.size());
    EXPECT_EQ(Bytes(b.begin() + 8, b.end()), body);
    EXPECT_EQ(b[7], body.size());
}

TEST(Track, LongSilenceNeedsNoFiveByteDelta) {
    // 0x0FFFFFFF + 0x1000 ticks: one empty text event bridges the four-byte
    // limit, the note follows with the rest.
    Bytes b = writtenBy([](FILE*) {
        for (int i = 0; i < 0x2000; ++i) tapeTickUp(0x7FFF);
        tapeTickUp(0x2FFF);
        eventRecord on;
        noteRecord(on, 0x92, 67, 64);
        tapeEventRec(on);
        tapeTickUp(-100); // time goes back no further than the last event
        tapeEventRec(on);
    });
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0xA0, 0x00, 0x92, 67, 64, 0x00, 0x92, 67, 64}));
}

TEST(SetUp, FullFormIs510BytesInChannelOrder) {
    resetSetUp();
    Bytes b = writtenBy([](FILE* f) { EXPECT_EQ(SoundModuleSave(f), 510); });
    ASSERT_EQ(b.size(), 510u);
    const Bytes head = {0x00, 0xF0, 0x0B, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x33, 0x40, 0x40, 0x0C, 0xF7};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 14), head);
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const uint8_t* g = &b[14 + 31 * c];
        EXPECT_EQ(g[1], 0xB0 + c); // bank select MSB opens each group
        EXPECT_EQ(g[9], 0xC0 + c); // program change
    }
}

TEST(SetUp, ChannelGroupCarriesTheRecordValues) {
    resetSetUp();
    ChannelSetUpData& banjo = SMsetUp.Setter[1];
    banjo.PChange[1] = 16;
    banjo.Volume[2] = banjo.Pan[2] = banjo.Exp[2] = 64;
    banjo.Rev[2] = banjo.Chorus[2] = 32;
    Bytes b = writtenBy([](FILE* f) { SoundModuleSave(f); });
    const Bytes group = {0x00, 0xB1, 0x00, 0x00, 0x00, 0xB1, 0x20, 0x00, 0x00, 0xC1, 0x10,
                         0x00, 0xB1, 0x07, 0x40, 0x00, 0xB1, 0x0A, 0x40, 0x00, 0xB1, 0x0B,
                         0x40, 0x00, 0xB1, 0x5B, 0x20, 0x00, 0xB1, 0x5D, 0x20};
    EXPECT_EQ(Bytes(b.begin() + 14 + 31, b.begin() + 14 + 62), group);
    resetSetUp();
}

TEST(SetUp, ShortForms) {
    resetSetUp();
    for (uint16_t form : {1, 2}) {
        SysExCondition = form;
        int n = 0;
        Bytes b = writtenBy([&](FILE* f) { n = SoundModuleSave(f); });
        EXPECT_EQ(n, form == 1 ? 248 : 240);
        EXPECT_EQ(b.size(), static_cast<size_t>(n));
    }
    SysExCondition = 0;
}

} // namespace
