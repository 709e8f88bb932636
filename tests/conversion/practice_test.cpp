// practice_test.cpp -- the practice settings in whole conversions: each one
// against a chart that says the same thing without it, and what it must
// leave as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <map>
#include <string>
#include <vector>

#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using convtest::convert;
using convtest::convertParsed;

constexpr int kBanjo = 0, kGuitar = 1, kMandolin = 2, kFiddle = 3;

conversionExtras with(const practiceSettings& p) {
    conversionExtras e;
    e.practice = p;
    return e;
}

Bytes convertWith(const std::string& text, const practiceSettings& p) {
    int result = -1;
    Bytes b = convert(text, initialScript(), with(p), &result);
    EXPECT_EQ(result, convOk);
    return b;
}

smftest::File parsed(const Bytes& bytes) {
    smftest::File f;
    std::string error;
    EXPECT_TRUE(smftest::parse(bytes, f, error)) << error;
    return f;
}

struct note {
    uint32_t tick;
    uint8_t status, key, velocity;
    bool operator==(const note&) const = default;
};

std::vector<note> notesOf(const smftest::Track& t) {
    std::vector<note> out;
    for (const smftest::Event& e : t.events)
        if ((e.bytes[0] & 0xF0) == 0x90 || (e.bytes[0] & 0xF0) == 0x80)
            out.push_back({e.tick, e.bytes[0], e.bytes[1], e.bytes[2]});
    return out;
}

// (tick, microseconds a quarter) of a conductor track's tempo events.
std::vector<std::pair<uint32_t, uint32_t>> tempos(const smftest::Track& t) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const smftest::Event& e : t.events)
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x51)
            out.push_back({e.tick, uint32_t(e.bytes[2]) << 16 | e.bytes[3] << 8 | e.bytes[4]});
    return out;
}

struct collected : conversionListener {
    std::vector<std::pair<int, std::string>> warnings; // line, text
    std::vector<std::string> banjoChords;              // names and frets from the nut
    void warning(const chartWarning& w) override { warnings.push_back({w.at.line, w.text}); }
    void chord(const chordPlayed& c) override {
        if (c.part != 0) return;
        std::string s = c.name;
        for (int i = 0; i < c.strings; ++i) s += " " + std::to_string(c.fret[i]);
        banjoChords.push_back(s);
    }
};

TEST(Practice, TransposingIsConvertingTheChartWithItsNamesRewritten) {
    const std::string tune = "$4/4\n|C/Am |F#7,G!|Dm7 |E   |\n|R   |Bm7-5 |C#dim7|G9  |\n|Bb |Ebm |\n";
    struct tcase {
        int semitones;
        std::string rewritten;
    } cases[] = {
        {2, "$4/4\n|D/Bm |G#7,A!|Em7 |F#   |\n|R   |C#m7-5 |D#dim7|A9  |\n|C |Fm |\n"},
        {-5, "$4/4\n|G/Em |C#7,D!|Am7 |B   |\n|R   |F#m7-5 |G#dim7|D9  |\n|F |A#m |\n"},
        {7, "$4/4\n|G/Em |C#7,D!|Am7 |B   |\n|R   |F#m7-5 |G#dim7|D9  |\n|F |A#m |\n"},
        {11, "$4/4\n|B/G#m |F7,F#!|C#m7 |D#   |\n|R   |A#m7-5 |Cdim7|F#9  |\n|A |Dm |\n"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.semitones);
        practiceSettings p;
        p.transpose = c.semitones;
        EXPECT_EQ(convertWith(tune, p), convert(c.rewritten));
    }
}

// A transposed root is spelt as the key spells it; in C or without a key
// line as the name spells its own root. The MIDI is the same either way.
TEST(Practice, TransposedNamesAreSpeltAsTheKeyAndTheChartSpellThem) {
    const struct {
        const char* name;
        int semitones, keySharps;
        const char* spelt;
    } cases[] = {
        {"G", -4, -3, "Eb"},  {"C", -4, -3, "Ab"},   {"D7", -4, -3, "Bb7"}, {"E", 2, 6, "F#"},
        {"B", 2, 6, "C#"},    {"Bb", 3, 5, "C#"},    {"G", 1, 0, "Ab"},     {"C", 6, 0, "F#"},
        {"F#m", 2, 0, "G#m"}, {"C#", 2, 0, "D#"},    {"Ab7", 2, 0, "Bb7"},  {"Bb", 1, 0, "B"},
        {"Eb", -1, 0, "D"},   {"Dbmaj7", 2, 0, "Ebmaj7"}, {"x7", 3, 0, "x7"},
    };
    for (const auto& c : cases) {
        char out[16];
        EXPECT_STREQ(transposedName(c.name, c.semitones, out, sizeof out, c.keySharps), c.spelt)
            << c.name << " " << c.semitones << " in " << c.keySharps;
    }
}

TEST(Practice, AKeyLineMovesWithTheTransposition) {
    struct tcase {
        int sharps, semitones, moved;
    } cases[] = {
        {0, 2, 2}, {0, -1, 5}, {0, 1, -5}, {-3, 2, -1}, {0, 6, 6}, {1, 5, 0}, {-6, -1, -1}, {7, 0, -5},
    };
    for (const tcase& c : cases) EXPECT_EQ(transposedKey(c.sharps, c.semitones), c.moved) << c.sharps << " " << c.semitones;

    practiceSettings p;
    p.transpose = 2;
    EXPECT_EQ(convertWith("$*TRV:Key=-1:1\n|Dm |A7 |\n", p), convert("$*TRV:Key=1:1\n|Em |B7 |\n"));
    // Without a key line the key signature stays C major.
    EXPECT_EQ(convertWith("|Dm |A7 |\n", p), convert("|Em |B7 |\n"));
}

TEST(Practice, ACapoPlaysTheShapesBelowItAndSoundsTheWrittenChord) {
    const std::string tune = "|A   |D   |E7  |A   |\n";
    const std::string down2 = "|G   |C   |D7  |G   |\n";
    for (int part : {kBanjo, kGuitar, kMandolin, kFiddle}) {
        SCOPED_TRACE(part);
        practiceSettings p;
        p.capo[static_cast<size_t>(part)] = 2;
        const smftest::File capoed = parsed(convertWith(tune, p));
        const smftest::File shapes = parsed(convert(down2));
        const smftest::File plain = parsed(convert(tune));
        for (int t = 1; t <= 4; ++t) {
            if (t != part + 1) {
                EXPECT_EQ(notesOf(capoed.tracks[t]), notesOf(plain.tracks[t])) << "track " << t + 1;
                continue;
            }
            std::vector<note> want = notesOf(shapes.tracks[t]);
            ASSERT_FALSE(want.empty());
            for (note& n : want) n.key = static_cast<uint8_t>(n.key + 2);
            EXPECT_EQ(notesOf(capoed.tracks[t]), want);
        }
    }
}

TEST(Practice, AListenerHearsTheSoundingNameAndTheFretsFromTheNut) {
    collected seen;
    conversionExtras e;
    e.listener = &seen;
    e.practice.transpose = 2;
    e.practice.capo[kBanjo] = 2;
    int result = -1;
    convert("|G |\n", initialScript(), e, &result);
    ASSERT_EQ(result, convOk);
    // A: the banjo's G shape (5 3 4 5 4) two frets up.
    EXPECT_EQ(seen.banjoChords, std::vector<std::string>{"A 7 5 6 7 6"});
}

TEST(Practice, MutedPartsKeepTheirTracksAndPlayNoNote) {
    const std::string tune = "$*GUITAR:Carter\n|G/C |G.C,D!|R   |D   |\n";
    const smftest::File plain = parsed(convert(tune));
    struct tcase {
        const char* name;
        std::vector<int> mute, solo;
        std::vector<bool> sounds; // banjo, guitar, mandolin, fiddle
    } cases[] = {
        {"mute fiddle", {kFiddle}, {}, {true, true, true, false}},
        {"solo banjo", {}, {kBanjo}, {true, false, false, false}},
        {"solo two, one muted", {kGuitar}, {kGuitar, kMandolin}, {false, false, true, false}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        practiceSettings p;
        for (int i : c.mute) p.mute[static_cast<size_t>(i)] = true;
        for (int i : c.solo) p.solo[static_cast<size_t>(i)] = true;
        const smftest::File f = parsed(convertWith(tune, p));
        ASSERT_EQ(f.tracks.size(), 5u);
        EXPECT_EQ(notesOf(f.tracks[0]), notesOf(plain.tracks[0]));
        for (int t = 1; t <= 4; ++t) {
            EXPECT_EQ(f.tracks[t].endTick, plain.tracks[t].endTick);
            if (c.sounds[static_cast<size_t>(t - 1)]) EXPECT_EQ(notesOf(f.tracks[t]), notesOf(plain.tracks[t]));
            else EXPECT_TRUE(notesOf(f.tracks[t]).empty()) << "track " << t + 1;
        }
    }
}

TEST(Practice, TimesPlayTheTuneAgainOneTuneLengthLater) {
    // An unclosed last bar and a metre change: each time through still starts
    // at a full bar in the chart's first metre.
    const std::string tune = "$*TRV:Tempo=90\n|G   |C   |\n$*TRV:Beat=3\n|D  |G\n";
    const smftest::File once = parsed(convert(tune));
    practiceSettings p;
    p.times = 3;
    const smftest::File thrice = parsed(convertWith(tune, p));
    const uint32_t length = once.tracks[0].endTick - 480;
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(thrice.tracks[t].endTick, 480 + 3 * length);
        std::vector<note> want;
        for (uint32_t k = 0; k < 3; ++k)
            for (note n : notesOf(once.tracks[t])) {
                n.tick += k * length;
                want.push_back(n);
            }
        EXPECT_EQ(notesOf(thrice.tracks[t]), want);
    }
    // Metre back to 4/4 and tempo back to 90 at every new time through.
    int metres = 0;
    for (const smftest::Event& e : thrice.tracks[0].events)
        if (e.bytes[0] == 0xFF && e.bytes[1] == 0x58) ++metres;
    EXPECT_EQ(metres, 1 + 3 + 2);
}

TEST(Practice, SpeedStepsRaiseEveryTempoOfEachTimeThrough) {
    const std::string tune = "$*TRV:Tempo=90\n|G   |C   |\n$*TRV:Tempo=100\n|D   |G   |\n";
    practiceSettings p;
    p.times = 3;
    p.tempoStep = 10;
    const smftest::File f = parsed(convertWith(tune, p));
    const uint32_t l = 4 * 480;
    auto us = [](int bpm) { return uint32_t(60000000 / bpm); };
    // A new time through says its tempo unless the chart's last one is it.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0, us(90)},           {480, us(90)},           {480 + 960, us(100)},         {480 + l, us(100)},
        {480 + l + 960, us(110)}, {480 + 2 * l, us(110)}, {480 + 2 * l + 960, us(120)},
    };
    EXPECT_EQ(tempos(f.tracks[0]), want);
    p.tempoStep = -50;
    const std::vector<std::pair<uint32_t, uint32_t>> slow = tempos(parsed(convertWith(tune, p)).tracks[0]);
    EXPECT_EQ(slow.back(), (std::pair<uint32_t, uint32_t>{480 + 2 * l + 960, us(20)})) << "clamped at 20";
}

// The speed trainer: a step once every so many times through, on the first
// beat of its time, and none beyond the limit, either way.
TEST(Practice, SpeedStepsComeEverySoManyTimesAndStopAtTheLimit) {
    const std::string tune = "$*TRV:Tempo=100\n|G   |C   |\n";
    const uint32_t l = 2 * 480;
    const struct {
        int step, every, limit;
        std::vector<int> bpm; // in force from the first beat of each time through
    } cases[] = {
        {10, 2, 115, {100, 100, 110, 110, 115}},
        {10, 1, 0, {100, 110, 120, 130, 140}},
        {-20, 1, 50, {100, 80, 60, 50, 50}},
        // A limit the chart's tempo is past already: the tempo stays.
        {10, 1, 90, {100, 100, 100, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " every " + std::to_string(c.every) + " to " + std::to_string(c.limit));
        practiceSettings p;
        p.times = 5;
        p.tempoStep = c.step;
        p.tempoStepEvery = c.every;
        p.tempoLimit = c.limit;
        std::vector<int> got;
        const auto changes = tempos(parsed(convertWith(tune, p)).tracks[0]);
        for (uint32_t k = 0; k < 5; ++k) {
            uint32_t us = 0;
            for (const auto& [tick, value] : changes)
                if (tick <= 480 + k * l) us = value;
            got.push_back(int(60000000 / us));
        }
        EXPECT_EQ(got, c.bpm);
        for (const auto& [tick, value] : changes)
            if (tick > 0) {
                EXPECT_EQ((tick - 480) % l, 0u) << "a tempo changes at " << tick << ", within a time through";
            }
    }
}

TEST(Practice, ACountInClicksEveryBeatInATrackOfItsOwnBeforeTheBand) {
    struct tcase {
        std::string chart;
        int bars, measure, volume;
        int beat = 120; // a click's ticks: the metre's beat
    } cases[] = {
        {"|G   |C   |\n", 1, 480, 100},
        {"|G   |C   |\n", 2, 480, 90},
        {"$3/4\n|G  |D7 |\n", 4, 360, 127},
        {"$2/4\n|G |D7 |\n", 3, 240, 0},
        {"$6/8\n|G |D7 |\n", 2, 360, 100, 180},
        {"$12/8\n|G |D7 |\n", 1, 720, 100, 180},
        {"$2/2\n|G |D7 |\n", 2, 480, 100, 240},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.chart + std::to_string(c.bars));
        practiceSettings p;
        p.countIn = c.bars;
        p.countInVolume = c.volume;
        const smftest::File f = parsed(convertWith(c.chart, p));
        const smftest::File plain = parsed(convert(c.chart));
        ASSERT_EQ(f.trackCount, 6);
        ASSERT_EQ(f.tracks.size(), 6u);
        // The band starts the count-in's bars less the lead-in's one later.
        const uint32_t later = static_cast<uint32_t>((c.bars - 1) * c.measure);
        for (int t = 0; t < 5; ++t) {
            std::vector<note> want = notesOf(plain.tracks[t]);
            for (note& n : want) n.tick += later;
            EXPECT_EQ(notesOf(f.tracks[t]), want) << "track " << t + 1;
            EXPECT_EQ(f.tracks[t].endTick, plain.tracks[t].endTick + later);
        }
        std::vector<note> clicks;
        for (const note& n : notesOf(f.tracks[5]))
            if (n.velocity > 0) clicks.push_back(n);
        const int beats = c.measure / c.beat;
        ASSERT_EQ(clicks.size(), static_cast<size_t>(c.bars * beats));
        for (size_t i = 0; i < clicks.size(); ++i) {
            EXPECT_EQ(clicks[i].tick, static_cast<uint32_t>(c.beat) * i);
            EXPECT_EQ(clicks[i].status, 0x99);
            EXPECT_EQ(clicks[i].key, i % static_cast<size_t>(beats) == 0 ? 76 : 77);
        }
        EXPECT_TRUE(smftest::unreleasedNotes(f.tracks[5]).empty());
        bool volumeSet = false;
        for (const smftest::Event& e : f.tracks[0].events)
            if (e.bytes == std::vector<uint8_t>{0xB9, 7, static_cast<uint8_t>(c.volume)}) volumeSet = true;
        EXPECT_TRUE(volumeSet);
    }
}

// The count-in and the lead-in bar run at the tempo the band plays, a head
// line's beyond the range held to its end as the band's is.
TEST(Practice, TheCountInClicksAtTheBandsTempo) {
    practiceSettings p;
    p.countIn = 2;
    for (const auto& [chart, quarter] : {std::pair{"$*TRV:Tempo=300\n|G|\n", 250000u}, {"$*TRV:Tempo=5\n|G|\n", 3000000u}}) {
        SCOPED_TRACE(chart);
        const smftest::File f = parsed(convertWith(chart, p));
        const auto t = tempos(f.tracks[0]);
        ASSERT_FALSE(t.empty());
        for (const auto& [tick, micros] : t) EXPECT_EQ(micros, quarter) << "at " << tick;
    }
}

// The click follows the tune's bars, a change of metre and every time
// through included, on the beats asked for alone, after the count-in's bars
// when there are any; the band plays as without it.
TEST(Practice, AClickSoundsOnTheBeatsAskedForInEveryBarOfTheTune) {
    const std::string chart = "|G   |C   |\n$*TRV:Beat=3\n|D  |G  |\n";
    const uint32_t every = kEveryBeat, backbeats = 0b1010;
    struct tcase {
        uint32_t beats;
        int countIn, times;
        std::vector<uint32_t> at, accented; // the clicks' ticks, the count-in's too; those on a bar's first beat
    } cases[] = {
        {backbeats, 0, 1, {600, 840, 1080, 1320, 1560, 1920}, {}},
        {backbeats, 0, 2, {600, 840, 1080, 1320, 1560, 1920, 2280, 2520, 2760, 3000, 3240, 3600}, {}},
        {0b0001, 0, 1, {480, 960, 1440, 1800}, {480, 960, 1440, 1800}},
        {every, 2, 1, {0,    120,  240,  360,  480,  600,  720,  840,  960,  1080, 1200, 1320, 1440,
                       1560, 1680, 1800, 1920, 2040, 2160, 2280, 2400, 2520},
         {0, 480, 960, 1440, 1920, 2280}},
    };
    const smftest::File plain = parsed(convert(chart));
    // A compound bar clicks its dotted quarters, the count-in's too.
    {
        practiceSettings p;
        p.clickBeats = every;
        p.countIn = 1;
        std::vector<uint32_t> at;
        for (const note& n : notesOf(parsed(convertWith("$*TRV:Beat=6/8\n|G |C / D |\n", p)).tracks[5]))
            if (n.velocity > 0) at.push_back(n.tick);
        EXPECT_EQ(at, (std::vector<uint32_t>{0, 180, 360, 540, 720, 900}));
    }
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.beats) + " " + std::to_string(c.countIn) + " " + std::to_string(c.times));
        practiceSettings p;
        p.clickBeats = c.beats;
        p.countIn = c.countIn;
        p.times = c.times;
        const smftest::File f = parsed(convertWith(chart, p));
        ASSERT_EQ(f.tracks.size(), 6u);
        std::vector<uint32_t> at, accented;
        for (const note& n : notesOf(f.tracks[5]))
            if (n.velocity > 0) {
                EXPECT_EQ(n.status, 0x99);
                at.push_back(n.tick);
                if (n.key == 76) accented.push_back(n.tick);
            }
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(accented, c.accented);
        EXPECT_TRUE(smftest::unreleasedNotes(f.tracks[5]).empty());
        if (c.countIn == 0 && c.times == 1)
            for (int t = 0; t < 5; ++t) {
                EXPECT_EQ(notesOf(f.tracks[t]), notesOf(plain.tracks[t])) << "track " << t + 1;
            }
    }
}

// The tune's clicks have a volume of their own: the channel's in the set-up
// without a count-in, a controller after the count-in's bars with one.
TEST(Practice, TheClicksVolumeIsTheirChannelsOnceTheTuneStarts) {
    auto volumes = [](const smftest::File& f) {
        std::vector<std::pair<uint32_t, int>> out;
        for (int t : {0, 5})
            for (const smftest::Event& e : f.tracks[t].events)
                if (e.bytes.size() == 3 && e.bytes[0] == 0xB9 && e.bytes[1] == 7) out.push_back({e.tick, e.bytes[2]});
        return out;
    };
    practiceSettings p;
    p.clickBeats = kEveryBeat;
    p.clickVolume = 60;
    EXPECT_EQ(volumes(parsed(convertWith("|G   |\n", p))), (std::vector<std::pair<uint32_t, int>>{{0, 60}}));
    p.countIn = 2;
    p.countInVolume = 90;
    EXPECT_EQ(volumes(parsed(convertWith("|G   |\n", p))), (std::vector<std::pair<uint32_t, int>>{{0, 90}, {960, 60}}));
}

TEST(Practice, SwingMapsEveryQuarterPiecewiseLinearly) {
    struct tcase {
        uint32_t tick;
        int percent;
        uint32_t swung;
    } cases[] = {
        {60, 50, 60}, {61, 50, 61}, {60, 75, 90}, {30, 75, 45}, {90, 75, 105}, {119, 75, 120}, {120, 75, 120},
        {0, 75, 0},   {60, 67, 80}, {60, 66, 79}, {181, 66, 200}, {540, 60, 552},
    };
    for (const tcase& c : cases) EXPECT_EQ(swungTick(c.tick, c.percent), c.swung) << c.tick << " at " << c.percent;

    // In a file, every event of the band moves as the mapping says and
    // nothing else changes; an unclosed bar keeps the tracks' ends together.
    const std::string tune = "$*GUITAR:Carter\n|G/C |G.C,D!|\n$*TRV:Tempo=90\n|D7 |G,\n";
    const smftest::File plain = parsed(convert(tune));
    practiceSettings p;
    p.swing = 66;
    const smftest::File swung = parsed(convertWith(tune, p));
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(swung.tracks[t].events.size(), plain.tracks[t].events.size());
        for (size_t i = 0; i < plain.tracks[t].events.size(); ++i) {
            EXPECT_EQ(swung.tracks[t].events[i].bytes, plain.tracks[t].events[i].bytes);
            EXPECT_EQ(swung.tracks[t].events[i].tick, swungTick(plain.tracks[t].events[i].tick, 66));
        }
        EXPECT_EQ(swung.tracks[t].endTick, swung.tracks[0].endTick);
    }
}

// Compound time's eighths are in threes already: swing leaves them where they
// are, and the quarters of a 4/4 bar after a bar of 9/8 (which ends half a
// quarter off the count from the top) swing from that bar's start.
TEST(Practice, SwingLeavesCompoundTimeAloneAndCountsQuartersFromTheBar) {
    practiceSettings p;
    p.swing = 66;
    const std::string jig = "$6/8\n$*GUITAR:Carter\n|G |C / D |G !\n";
    EXPECT_EQ(convertWith(jig, p), convert(jig));

    const std::string mixed = "|G |\n$*TRV:Beat=9/8\n|C |\n$*TRV:Beat=4/4\n|D |G |\n";
    const smftest::File plain = parsed(convert(mixed));
    const smftest::File swung = parsed(convertWith(mixed, p));
    constexpr uint32_t kNineEight = 960, kFourFour = 1500; // after the lead-in and a bar of 4/4
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(swung.tracks[t].events.size(), plain.tracks[t].events.size());
        for (size_t i = 0; i < plain.tracks[t].events.size(); ++i) {
            const uint32_t at = plain.tracks[t].events[i].tick;
            const uint32_t want = at < kNineEight ? swungTick(at, 66)
                                  : at < kFourFour ? at
                                                   : kFourFour + swungTick(at - kFourFour, 66);
            EXPECT_EQ(swung.tracks[t].events[i].tick, want) << "at " << at;
        }
        EXPECT_EQ(swung.tracks[t].endTick, plain.tracks[t].endTick);
    }
}

// A figure in triplets (the guitar's Tripple) is in threes already: swing
// leaves its notes in their places while the guitar plays it, and swings the
// guitar again once a style line changes the style; the other parts swing
// throughout.
TEST(Practice, SwingLeavesTripletFiguresInPlace) {
    practiceSettings p;
    p.swing = 66;
    const std::string tune = "$*GUITAR:Tripple\n|G |C |\n$*GUITAR:Carter\n|D |G |\n";
    const smftest::File plain = parsed(convert(tune));
    const smftest::File swung = parsed(convertWith(tune, p));
    constexpr int kGuitarTrack = 2;
    constexpr uint32_t kCarter = 1440; // after the lead-in and two bars of Tripple
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(swung.tracks[t].events.size(), plain.tracks[t].events.size());
        for (size_t i = 0; i < plain.tracks[t].events.size(); ++i) {
            const uint32_t at = plain.tracks[t].events[i].tick;
            const uint32_t want = t == kGuitarTrack && at < kCarter ? at : swungTick(at, 66);
            EXPECT_EQ(swung.tracks[t].events[i].tick, want) << "at " << at;
        }
    }
}

// Each key's notes (channel and key) in a track as (note-on, note-off)
// ticks, in the order they start; a note-off ends the key's earliest open
// note. A note left open ends at the track's end.
std::map<std::pair<int, int>, std::vector<std::pair<uint32_t, uint32_t>>> notesByKey(const smftest::Track& t) {
    std::map<std::pair<int, int>, std::vector<std::pair<uint32_t, uint32_t>>> out;
    std::map<std::pair<int, int>, std::vector<size_t>> open;
    for (const smftest::Event& e : t.events) {
        const int kind = e.bytes[0] & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        const std::pair<int, int> key{e.bytes[0] & 0x0F, e.bytes[1]};
        auto& notes = out[key];
        auto& waiting = open[key];
        if (kind == 0x90 && e.bytes[2] != 0) {
            waiting.push_back(notes.size());
            notes.push_back({e.tick, t.endTick});
        } else if (!waiting.empty()) {
            notes[waiting.front()].second = e.tick;
            waiting.erase(waiting.begin());
        }
    }
    return out;
}

TEST(Practice, HumanisingMovesEveryPartsNotesBothWaysAndKeepsTheirLengths) {
    // The mandolin's chops last two ticks; every part plays.
    const std::string tune = "$*GUITAR:Carter\n$*MANDLIN:Beat 4\n$*BANJO:Trv Role 4\n"
                             "|G/C |G.C,D!|R   |D7  |\n|A   |E7  |G   |D / A |\n";
    const smftest::File plain = parsed(convert(tune));
    for (const int seed : {1, 7, 8, 1234}) {
        SCOPED_TRACE(seed);
        practiceSettings p;
        p.humanize = true;
        p.seed = seed;
        const Bytes once = convertWith(tune, p);
        EXPECT_EQ(convertWith(tune, p), once);
        practiceSettings other = p;
        other.seed = seed + 1;
        EXPECT_NE(convertWith(tune, other), once);
        const smftest::File human = parsed(once);
        for (int t = 1; t < 5; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(smftest::noteFaults(human.tracks[t]), "");
            EXPECT_EQ(human.tracks[t].endTick, plain.tracks[t].endTick);
            const auto before = notesByKey(plain.tracks[t]), after = notesByKey(human.tracks[t]);
            ASSERT_EQ(after.size(), before.size());
            int early = 0, late = 0, kept = 0, all = 0;
            for (const auto& [key, notes] : before) {
                const auto& moved = after.at(key);
                ASSERT_EQ(moved.size(), notes.size());
                for (size_t i = 0; i < notes.size(); ++i) {
                    const auto [on, off] = notes[i];
                    const auto [movedOn, movedOff] = moved[i];
                    EXPECT_LE(std::abs(int(movedOn) - int(on)), 3) << "key " << key.second << " at " << on;
                    EXPECT_GT(movedOff, movedOn) << "a note of no length, key " << key.second << " at " << on;
                    // As long as it was, or cut short by the next note.
                    EXPECT_LE(movedOff - movedOn, off - on) << "key " << key.second << " at " << on;
                    if (i + 1 < notes.size()) {
                        EXPECT_LE(movedOff, moved[i + 1].first);
                    }
                    early += movedOn < on;
                    late += movedOn > on;
                    kept += movedOff - movedOn == off - on;
                    ++all;
                }
            }
            EXPECT_GT(early, all / 5);
            EXPECT_GT(late, all / 5);
            EXPECT_GT(kept, all * 4 / 5);
        }
    }
}

// A chord of a type the table lacks is fret-searched, and the guitar's
// arpeggio then strikes the first string's key as a bass note while it
// still sounds: kept as it is plain, but humanised the note sounding ends
// where the key is struck again, and nothing is left sounding or ended twice.
TEST(Practice, HumanisingEndsANoteBeforeItsKeyIsStruckAgain) {
    const std::string tune = "$*GUITAR:Arpeggio\n|CG |Gq |\n|CG D |G |\n";
    ASSERT_NE(smftest::noteFaults(parsed(convert(tune)).tracks[2]), "") << "the plain file strikes no key twice";
    for (const int seed : {1, 7, 126}) {
        SCOPED_TRACE(seed);
        practiceSettings p;
        p.humanize = true;
        p.seed = seed;
        const smftest::File human = parsed(convertWith(tune, p));
        for (size_t t = 1; t < human.tracks.size(); ++t) {
            EXPECT_EQ(smftest::noteFaults(human.tracks[t]), "") << "track " << t + 1;
            EXPECT_EQ(smftest::unreleasedNotes(human.tracks[t]), "") << "track " << t + 1;
        }
    }
}

// The pitch classes of the chords the band plays, one a bar.
const std::vector<std::vector<int>> kBarChords = {{7, 11, 2}, {0, 4, 7}, {2, 6, 9, 0}, {4, 7, 11}, {7, 11, 2}};

TEST(Practice, TheBassPlaysChordTonesOfTheBandsChordInATrackOfItsOwn) {
    struct tcase {
        const char* style;
        int number;
        std::string chart;
        int measure;
    } cases[] = {
        {"Two Beat", 0, "|G   |C   |D7  |Em  |G   |\n", 480},
        {"Two Beat in 3/4", 0, "$3/4\n|G  |C  |D7 |Em |G  |\n", 360},
        {"Two Beat in 2/4", 0, "$2/4\n|G |C |D7 |Em |G |\n", 240},
        {"Waltz", 2, "$3/4\n|G  |C  |D7 |Em |G  |\n", 360},
        {"Waltz in 4/4", 2, "|G   |C   |D7  |Em  |G   |\n", 480},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.style);
        practiceSettings p;
        p.bass = c.number;
        const smftest::File f = parsed(convertWith(c.chart, p));
        const smftest::File plain = parsed(convert(c.chart));
        ASSERT_EQ(f.trackCount, 6);
        for (int t = 0; t < 5; ++t) EXPECT_EQ(notesOf(f.tracks[t]), notesOf(plain.tracks[t]));
        EXPECT_EQ(f.tracks[5].endTick, f.tracks[0].endTick);
        EXPECT_TRUE(smftest::unreleasedNotes(f.tracks[5]).empty());
        int played = 0;
        for (const note& n : notesOf(f.tracks[5])) {
            EXPECT_EQ(n.status & 0x0F, 5) << "channel 6";
            if (n.velocity == 0) continue;
            ++played;
            EXPECT_GE(n.key, 28);
            const size_t bar = (n.tick - static_cast<uint32_t>(c.measure)) / static_cast<uint32_t>(c.measure);
            ASSERT_LT(bar, kBarChords.size());
            const std::vector<int>& tones = kBarChords[bar];
            EXPECT_NE(std::find(tones.begin(), tones.end(), n.key % 12), tones.end()) << n.tick;
        }
        EXPECT_GE(played, 5);
        bool program = false;
        for (const smftest::Event& e : f.tracks[0].events)
            if (e.bytes == std::vector<uint8_t>{0xC5, 32}) program = true;
        EXPECT_TRUE(program);
    }
}

TEST(Practice, AWalkingBassLeadsIntoTheNextRootAndFollowsRestsAndBrushes) {
    practiceSettings p;
    p.bass = 1;
    p.transpose = 2; // the bass moves with the band: A D E7 F#m A
    const smftest::File f = parsed(convertWith("|G   |C   |D7  |Em  |G   !\n|R   |\n", p));
    std::vector<note> on;
    for (const note& n : notesOf(f.tracks[5]))
        if (n.velocity > 0) on.push_back(n);
    // Four quarter notes a bar, then one held note for the brushed bar and
    // nothing in the rest's.
    ASSERT_EQ(on.size(), 4u * 4 + 1);
    const int roots[] = {9, 2, 4, 6, 9};
    for (size_t bar = 0; bar < 4; ++bar) {
        EXPECT_EQ(on[4 * bar].tick, 480 + 480 * bar);
        EXPECT_EQ(on[4 * bar].key % 12, roots[bar]);
        const int lead = on[4 * bar + 3].key % 12, next = roots[bar + 1];
        EXPECT_TRUE((lead + 1) % 12 == next || (next + 1) % 12 == lead) << "bar " << bar;
    }
    EXPECT_EQ(on.back().tick, 480 + 4 * 480u);
    EXPECT_EQ(on.back().key % 12, 9);
    const std::vector<note> all = notesOf(f.tracks[5]);
    EXPECT_EQ(all.back().tick, 480 + 5 * 480u) << "the brushed note is held to the bar's end";
    EXPECT_EQ(f.tracks[5].endTick, f.tracks[0].endTick);
}

TEST(Practice, TheBassComesBeforeTheCountInAndMutesAsTheOthers) {
    practiceSettings p;
    p.bass = 0;
    p.countIn = 2;
    const smftest::File f = parsed(convertWith("|G   |C   |\n", p));
    ASSERT_EQ(f.trackCount, 7);
    EXPECT_EQ(notesOf(f.tracks[5]).front().status, 0x95);
    EXPECT_EQ(notesOf(f.tracks[6]).front().status, 0x99);
    EXPECT_EQ(notesOf(f.tracks[5]).front().tick, 960u);
    p.mute[kBassPart] = true;
    const smftest::File muted = parsed(convertWith("|G   |C   |\n", p));
    EXPECT_TRUE(notesOf(muted.tracks[5]).empty());
    EXPECT_EQ(muted.tracks[5].endTick, muted.tracks[0].endTick);
}

TEST(Practice, RepeatsAndEndingsPlayAsTheWrittenOutChart) {
    struct tcase {
        const char* name;
        std::string marked, writtenOut;
    } cases[] = {
        {"a section twice", "|C |\n$*TRV:Repeat\n|G |D |\n$*TRV:RepeatEnd\n|A |\n", "|C |\n|G |D |\n|G |D |\n|A |\n"},
        {"three times", "$*TRV:Repeat\n|G |\n$*TRV:RepeatEnd=3\n", "|G |\n|G |\n|G |\n"},
        {"first and second endings",
         "$*TRV:Repeat\n|G |D |\n$*TRV:Ending=1\n|D7 |\n$*TRV:Ending=2\n|G |\n$*TRV:RepeatEnd\n|C |\n",
         "|G |D |\n|D7 |\n|G |D |\n|G |\n|C |\n"},
        {"an ending for the third time only",
         "$*TRV:Repeat\n|G |\n$*TRV:Ending=3\n|E |\n$*TRV:RepeatEnd=3\n", "|G |\n|G |\n|G |\n|E |\n"},
        {"AABB", "$*TRV:Repeat\n|A |E |\n$*TRV:RepeatEnd\n$*TRV:Repeat\n|D |A |\n$*TRV:RepeatEnd\n",
         "|A |E |\n|A |E |\n|D |A |\n|D |A |\n"},
        {"settings lines inside", "$*TRV:Repeat\n|G |\n$*GUITAR:Carter\n|C |\n$*TRV:RepeatEnd\n",
         "|G |\n$*GUITAR:Carter\n|C |\n|G |\n$*GUITAR:Carter\n|C |\n"},
        {"not marks", "$*TRV:Repeat now\n|G |\n$*TRV:RepeatEnd=0\n$*TRV:Ending=x\n", "|G |\n"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertWith(c.marked, practiceSettings{}), convert(c.writtenOut));
    }
    // Times through the chart replay its repeats too.
    practiceSettings twice;
    twice.times = 2;
    EXPECT_EQ(convertWith(cases[0].marked, twice), convert(cases[0].writtenOut + cases[0].writtenOut));
}

TEST(Practice, MisplacedRepeatMarksAreWarnedOfOnceWhereTheyStand) {
    collected seen;
    conversionExtras e;
    e.listener = &seen;
    e.practice.times = 2;
    int result = -1;
    convert("$*TRV:RepeatEnd\n|G |\n$*TRV:Ending=2\n$*TRV:Repeat\n|C |\n$*TRV:Repeat\n|D |\n", initialScript(), e,
            &result);
    ASSERT_EQ(result, convOk);
    ASSERT_EQ(seen.warnings.size(), 4u);
    EXPECT_EQ(seen.warnings[0].first, 1);
    EXPECT_NE(seen.warnings[0].second.find("never started"), std::string::npos);
    EXPECT_EQ(seen.warnings[1].first, 3);
    EXPECT_NE(seen.warnings[1].second.find("outside a repeat"), std::string::npos);
    EXPECT_EQ(seen.warnings[2].first, 6);
    EXPECT_EQ(seen.warnings[3].first, 7);
    EXPECT_NE(seen.warnings[3].second.find("never ends"), std::string::npos);
}

// The notes of track t that start in [from, to), moved by shift.
std::vector<note> notesBetween(const smftest::Track& t, uint32_t from, uint32_t to, int64_t shift) {
    std::vector<note> out;
    for (note n : notesOf(t))
        if (n.velocity > 0 && n.tick >= from && n.tick < to) {
            n.tick = static_cast<uint32_t>(n.tick + shift);
            out.push_back(n);
        }
    return out;
}

// Some bars alone, as the chart plays them with its repeats played out:
// after a lead-in bar in the metre of the first, each part plays what it
// plays there in the whole file, from the settings in force there (tempo,
// metre, styles), a line cut between its bars and a bar that carries the
// chord before it over included; a section line names the same bars.
TEST(Practice, SomeBarsAlonePlayAsTheyDoInTheWholeTune) {
    const std::string chart = "$*TRV:Tempo=100\n|G   |    |D   |G   |\n$*TRV:Tempo=80\n$*GUITAR:Carter\n"
                              "$*TRV:Beat=3\n$*TRV:Section=B\n$*TRV:Repeat\n|C  |G  |\n$*TRV:RepeatEnd\n"
                              "$*TRV:Section=C\n|D  |G  |\n";
    const smftest::File whole = parsed(convert(chart));
    // Where each bar of one pass starts in the whole file, the lead-in before.
    const std::vector<uint32_t> starts = {480, 960, 1440, 1920, 2400, 2760, 3120, 3480, 3840, 4200, 4560};
    const struct {
        int64_t from, to;
        std::string section;
        int tempo;
        uint32_t measure;
    } cases[] = {
        {5, 8, "", 80, 360}, {2, 3, "", 100, 480}, {3, 6, "", 100, 480},
        {0, 0, "b", 80, 360}, {9, 0, "", 80, 360}, {0, 2, "", 100, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " " + c.section);
        practiceSettings p;
        p.bars = {c.from, c.to};
        p.section = c.section;
        const smftest::File part = parsed(convertWith(chart, p));
        const int64_t first = c.section.empty() ? std::max<int64_t>(c.from, 1) : 5;
        const int64_t last = c.section.empty() ? (c.to > 0 ? c.to : 10) : 8;
        const uint32_t from = starts[static_cast<size_t>(first - 1)], to = starts[static_cast<size_t>(last)];
        const int64_t shift = int64_t(c.measure) - int64_t(from);
        for (int t = 1; t < 5; ++t) {
            const std::vector<note> want = notesBetween(whole.tracks[t], from, to, shift);
            EXPECT_FALSE(want.empty());
            EXPECT_EQ(notesBetween(part.tracks[t], 0, UINT32_MAX, 0), want) << "track " << t + 1;
        }
        EXPECT_EQ(part.tracks[0].endTick, c.measure + (to - from));
        EXPECT_EQ(tempos(part.tracks[0]).front(), (std::pair<uint32_t, uint32_t>{0, uint32_t(60000000 / c.tempo)}));
    }
}

// A section line changes nothing of the file.
TEST(Practice, ASectionLinePlaysNothing) {
    const std::string tune = "|G   |C   |\n";
    EXPECT_EQ(convert("$*TRV:Section=A part\n" + tune + "$*TRV:Section=B\n" + tune), convert(tune + tune));
}

// Bars the chart does not have, or a section no line names, are refused
// with no file; the refusal lists the sections the chart has, each once as
// first written, leaving out a section line with no bar after it.
TEST(Practice, BarsTheChartDoesNotHaveAreRefused) {
    const std::string chart = "|G   |C   |\n$*TRV:Section=A\n|D   |\n$*TRV:Section=Coda\n$*TRV:Section=b\n|G   |\n"
                              "$*TRV:Section=a\n|C   |\n";
    const struct {
        std::string chart;
        int64_t from;
        std::string section, detail;
    } cases[] = {
        {chart, 6, "", "bar 6 is past the tune's 5 bars"},
        {chart, 0, "Bridge", "no line \"$*TRV:Section=Bridge\" names bars of the tune; its sections are 'A', 'b'"},
        {"|G   |C   |\n", 0, "Bridge", "no line \"$*TRV:Section=Bridge\" names bars of the tune; it has no sections"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        practiceSettings p;
        p.bars.from = c.from;
        p.section = c.section;
        int result = -1;
        std::string detail;
        conversionExtras e = with(p);
        e.detail = &detail;
        EXPECT_TRUE(convert(c.chart, initialScript(), e, &result).empty());
        EXPECT_EQ(result, convNoBars);
        EXPECT_EQ(detail, c.detail);
    }
}

// The record wins over the chart's lines for the settings it is told to, a
// style or module line further down included; a later tempo line keeps its
// ratio to the chart's first instead.
TEST(Practice, TheRecordWinsOverTheChartsLinesOnlyWhereItIsToldTo) {
    const std::string head = "$*TRV:Module=0\n$*TRV:Tempo=90\n$*GUITAR:Carter\n$*BANJO:Rest\n$*CH3:Vol=50\n"
                             "$*CH2:PChg=7\n$*TRV:Beat=3\n";
    const std::string body = "|G  |C  |\n$*TRV:Tempo=100\n$*GUITAR:Stroke\n$*BANJO:Jig\n|D  |\n";
    // The record's 120 over the chart's 90: 100 * 120 / 90.
    const std::string tempo = "|G  |C  |\n$*TRV:Tempo=133\n";
    practiceSettings all;
    all.wins = recordWins::all();
    // Beat is no setting of the record.
    EXPECT_EQ(convertWith(head + body, all), convert("$*TRV:Beat=3\n" + tempo + "|D  |\n"));

    practiceSettings some;
    some.wins.tempo = true;
    some.wins.style[kGuitar] = true;
    some.wins.channel[2] = valueVolume;
    EXPECT_EQ(convertWith(head + body, some),
              convert("$*TRV:Module=0\n$*BANJO:Rest\n$*CH2:PChg=7\n$*TRV:Beat=3\n" + tempo + "$*BANJO:Jig\n|D  |\n"));
}

// A tempo given as a percent scales every tempo of the chart, and a tempo
// given as a number sets the first while later tempo lines keep their ratio
// to the chart's first: either is the chart with its tempo lines rewritten
// (the head's left to the record, when the record's tempo wins).
TEST(Practice, AGivenTempoScalesEveryTempoLineOfTheChart) {
    const std::string head = "$*TRV:Tempo=100\n", body = "|G   |C   |\n$*TRV:Tempo=80\n|D   |\n$*TRV:Tempo=240\n|G   |\n";
    const struct {
        int percent, tempo; // tempo: the record's, winning; 0 the chart's
        bool headLine;
        std::string rewritten;
    } cases[] = {
        {75, 0, true, "$*TRV:Tempo=75\n|G   |C   |\n$*TRV:Tempo=60\n|D   |\n$*TRV:Tempo=180\n|G   |\n"},
        // Beyond 240 a tempo is held there, as a tempo line's is.
        {150, 0, true, "$*TRV:Tempo=150\n|G   |C   |\n$*TRV:Tempo=120\n|D   |\n$*TRV:Tempo=240\n|G   |\n"},
        {0, 90, true, "|G   |C   |\n$*TRV:Tempo=72\n|D   |\n$*TRV:Tempo=216\n|G   |\n"},
        // Without a tempo line at the head the chart's first is the default 120.
        {0, 60, false, "|G   |C   |\n$*TRV:Tempo=40\n|D   |\n$*TRV:Tempo=120\n|G   |\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + "% " + std::to_string(c.tempo));
        practiceSettings p;
        p.tempoPercent = c.percent;
        p.wins.tempo = c.tempo > 0;
        trvScript scr = initialScript();
        if (c.tempo > 0) scr.tempo = static_cast<int16_t>(c.tempo);
        int result = -1;
        EXPECT_EQ(convert((c.headLine ? head : "") + body, scr, with(p), &result), convert(c.rewritten, scr));
        EXPECT_EQ(result, convOk);
    }
}

} // namespace

namespace {

// The bars a chart plays, counted at once from its bar lines: a repeated
// section its times, a later ending once, a repeat that never ends once, the
// whole the times through.
TEST(Practice, PlayedBarsAreCountedWithoutPlayingThem) {
    const struct {
        const char* chart;
        int times;
        uint64_t bars;
    } cases[] = {
        {"|G |C |\n|D |G !\n", 1, 4},
        {"|G |C |\n", 3, 6},
        {"$ a comment |x|\n$*TRV:Tempo=90\n|G |\n", 1, 1},
        {"$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd\n|D |\n", 1, 5},
        {"$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=99\n", 99, 2 * 99 * 99},
        {"$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:RepeatEnd\n", 1, 4},
        {"$*TRV:Repeat\n|G |C |\n", 2, 4},
        {"", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        FILE* f = fmemopen(const_cast<char*>(c.chart), strlen(c.chart), "rb");
        ASSERT_NE(f, nullptr);
        chordLines lines(f);
        EXPECT_EQ(playedBars(lines, c.times), c.bars);
        fclose(f);
    }
}

// A chart playing more bars than a MIDI file's clock counts is refused before
// any pass: no file, at once.
TEST(Practice, AChartPlayingPastTheFilesClockIsRefusedAtOnce) {
    std::string chart = "$*TRV:Repeat\n";
    for (int i = 0; i < 1000; ++i) chart += "|G |C |D |G |A |D |G |C |D |G |\n";
    chart += "$*TRV:RepeatEnd=99\n";
    conversionExtras extras;
    extras.practice.times = 99;
    std::string detail;
    extras.detail = &detail;
    int result = -1;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(convert(chart, initialScript(), extras, &result).empty());
    EXPECT_EQ(result, convTooLong);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_NE(detail.find("98010000 bars"), std::string::npos) << detail;
    extras.practice.times = 1;
    convert("$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=99\n", initialScript(), extras, &result);
    EXPECT_EQ(result, convOk);
}

// The longest chart a file holds ends, after its lead-in, past 2^32 ticks:
// swung and humanised, every track still ends with the conductor's, and the
// notes past 2^32 are where the swing puts them.
TEST(Practice, TheFeelKeepsTimePastTwoToTheThirtyTwoTicks) {
    // kMostPlayedBars bars, the last of each time through a chord.
    std::string chart;
    for (int i = 0; i < 16387; ++i) chart += "|R   |R   |R   |R   |R   |R   |\n";
    chart += "|R   |R   |R   |R   |R   |G   |\n";
    constexpr int kTimes = 91;
    ASSERT_EQ(16388u * 6 * kTimes, kMostPlayedBars);
    constexpr uint64_t kEnd = 480 + kMostPlayedBars * 480;
    // A track's ticks, which the tests' reader counts in 32 bits, unwrapped.
    auto ticks = [](const smftest::Track& t) {
        std::vector<uint64_t> out;
        uint64_t high = 0;
        for (const smftest::Event& e : t.events) {
            if (!out.empty() && e.tick < uint32_t(out.back())) high += uint64_t(1) << 32;
            out.push_back(high + e.tick);
        }
        return out;
    };
    practiceSettings p;
    p.times = kTimes;
    const smftest::File plain = parsed(convertWith(chart, p));
    for (const bool human : {false, true}) {
        SCOPED_TRACE(human);
        practiceSettings felt = p;
        felt.swing = 60;
        felt.humanize = human;
        const smftest::File f = parsed(convertWith(chart, felt));
        for (int t = 0; t < 5; ++t) {
            SCOPED_TRACE(t);
            ASSERT_EQ(f.tracks[t].events.size(), plain.tracks[t].events.size());
            EXPECT_EQ(ticks(f.tracks[t]).back(), kEnd);
            EXPECT_EQ(smftest::noteFaults(f.tracks[t]), "");
            if (human || t == 0) continue;
            const std::vector<uint64_t> want = ticks(plain.tracks[t]), got = ticks(f.tracks[t]);
            int past = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i], swungTick(want[i], 60)) << i;
                past += want[i] >> 32 != 0;
            }
            EXPECT_GT(past, 0);
        }
    }
}

} // namespace
