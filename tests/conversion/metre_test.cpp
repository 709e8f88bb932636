// metre_test.cpp -- whole conversions in every metre the band plays: the
// conductor's time signature and tempo, bars of the metre's length on every
// track, and every style's notes on the beats and eighths the metre has.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct noteSpan {
    uint32_t on, off;
    uint8_t key;
};

// A track's notes, from note-on to the note-off of the same key and channel.
std::vector<noteSpan> notesOf(const smftest::Track& t) {
    std::vector<noteSpan> out;
    std::map<int, std::vector<size_t>> open; // channel << 8 | key: its notes sounding
    for (const smftest::Event& e : t.events) {
        const uint8_t kind = e.bytes[0] & 0xF0;
        if (kind != 0x90 && kind != 0x80) continue;
        const int key = (e.bytes[0] & 0x0F) << 8 | e.bytes[1];
        if (kind == 0x90 && e.bytes[2] > 0) {
            open[key].push_back(out.size());
            out.push_back({e.tick, e.tick, e.bytes[1]});
        } else if (!open[key].empty()) {
            out[open[key].front()].off = e.tick;
            open[key].erase(open[key].begin());
        }
    }
    return out;
}

// The data of the first meta event of type in the track, at tick at.
Bytes metaAt(const smftest::Track& t, uint8_t type, uint32_t at) {
    for (const smftest::Event& e : t.events)
        if (e.tick == at && e.bytes[0] == 0xFF && e.bytes[1] == type) return Bytes(e.bytes.begin() + 2, e.bytes.end());
    return {};
}

// Every note of track t starts on the grid (a multiple of grid ticks from the
// bar line, or a stroke's string at most 16 ticks after it) and ends inside
// the bar it starts in.
void expectInsideBars(const smftest::Track& t, uint32_t leadIn, uint32_t bar, uint32_t grid, const std::string& what) {
    for (const noteSpan& n : notesOf(t)) {
        ASSERT_GE(n.on, leadIn) << what;
        const uint32_t in = n.on - leadIn;
        EXPECT_LE(in % grid, 16u) << what << ": a note at " << n.on;
        EXPECT_LE(n.off - leadIn, (in / bar + 1) * bar) << what << ": the note at " << n.on << " crosses a bar line";
    }
}

struct metreCase {
    const char* chart;
    Bytes signature; // numerator, power of two, clocks a click, 32nds a quarter
    uint32_t bar, beat;
    uint32_t bars;
};

// One chart per metre and mark pattern.
const metreCase kCharts[] = {
    {"$6/8\n|G |C |G / D |G , D |G . D . |\n", {6, 3, 36, 8}, 360, 180, 5},
    {"$9/8\n|G |G / D |G , D |G . C . D . |\n", {9, 3, 36, 8}, 540, 180, 4},
    {"$12/8\n|G |G / D |G , D |G . C . D . G . |\n", {12, 3, 36, 8}, 720, 180, 4},
    {"$2/2\n|G |G / D |G , D |G . C . D . G . |\n", {2, 1, 48, 8}, 480, 240, 4},
    {"$*TRV:Beat=6/8\n|G |C / D |\n", {6, 3, 36, 8}, 360, 180, 2},
};

TEST(Metres, BarsOfTheMetreOnEveryTrackWithItsSignatureAndTempo) {
    for (const metreCase& c : kCharts) {
        SCOPED_TRACE(c.chart);
        trvScript scr = initialScript();
        scr.tempo = 100;
        conversionExtras extras;
        extras.practice.bass = 0;
        const smftest::File f = convtest::convertParsed(c.chart, scr, extras);
        ASSERT_EQ(f.tracks.size(), 6u);
        EXPECT_EQ(metaAt(f.tracks[0], 0x58, 0), c.signature);
        // 100 beats a minute: 600000 microseconds a beat, a quarter its share.
        const uint32_t micros = 600000 * 120 / c.beat;
        EXPECT_EQ(metaAt(f.tracks[0], 0x51, 0), (Bytes{uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)}));
        const uint32_t end = c.bar * (c.bars + 1);
        for (size_t t = 0; t < f.tracks.size(); ++t) {
            EXPECT_EQ(f.tracks[t].endTick, end) << "track " << t;
            if (t == 0) continue;
            EXPECT_FALSE(notesOf(f.tracks[t]).empty()) << "track " << t;
            EXPECT_EQ(smftest::noteFaults(f.tracks[t]), "") << "track " << t;
            expectInsideBars(f.tracks[t], c.bar, c.bar, c.beat == 180 ? 60 : 1, "track " + std::to_string(t));
        }
    }
}

// In compound time every style of every instrument plays its figure of
// eighths, each note inside its bar; in 2/2 the styles play their 4/4 figures.
TEST(Metres, EveryStylePlaysInEveryNewMetre) {
    const char* charts[] = {"$6/8\n|G |G / D |C |D . G . |\n", "$9/8\n|G |G / D |C |D . G . A . |\n",
                            "$12/8\n|G |G / D |C , D |D . G . A . D . |\n", "$2/2\n|G |G / D |C |D . G . A . D . |\n"};
    for (const char* chart : charts) {
        const metreCase& m = *std::find_if(std::begin(kCharts), std::end(kCharts), [&](const metreCase& k) {
            return std::string(chart).substr(0, 4) == std::string(k.chart).substr(0, 4);
        });
        for (size_t part = 0; part < parts().size(); ++part) {
            const bandMember& member = parts()[part];
            for (size_t style = 0; style < member.styles.size(); ++style) {
                const std::string label = member.styles[style].label;
                if (label == "Rest") continue;
                SCOPED_TRACE(std::string(chart) + member.name + " " + label);
                trvScript scr = initialScript();
                conversionExtras extras;
                if (member.inst == BASS) extras.practice.bass = static_cast<int>(style);
                else scr.*member.style = static_cast<int16_t>(style);
                const smftest::File f = convtest::convertParsed(chart, scr, extras);
                const smftest::Track& t = f.tracks[member.inst == BASS ? 5 : part + 1];
                EXPECT_FALSE(notesOf(t).empty());
                EXPECT_EQ(smftest::noteFaults(t), "");
                EXPECT_EQ(t.endTick, f.tracks[0].endTick);
                // Compound figures keep to the eighths, but for the tremolo's
                // quick cell; 2/2's are 4/4's, triplets and all.
                const uint32_t grid = m.beat == 180 && label != "Tremolo" ? 60 : 1;
                expectInsideBars(t, m.bar, m.bar, grid, label);
            }
        }
    }
}

} // namespace
