// readers_test.cpp -- the measure from the first line and the settings lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "conversion/chord_text.h"
#include "conversion/band.h"
#include "conversion/trv_conv.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"
#include "support/convert.h"

namespace {

using C = TrevantConvApp;

void read(TrevantConvApp& conv, void (TrevantConvApp::*reader)(char*), std::string line) {
    line.resize(256, '\0');
    (conv.*reader)(line.data());
}

TEST(GetBeat, FirstLineSetsTheMeasure) {
    const struct {
        const char* text;
        int measure;
    } cases[] = {{"$3/4\n|G|\n", 360}, {"$3/4 waltz\n", 360}, {"$2/4", 240}, {"$4/4\n", 480},
                 {"$3/8\n", 480},      {"|G|\n", 480},       {"", 480},     {"\r\n$3/4\n", 480}};
    std::string path = convtest::tempDir() + "/beat.rag";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        convtest::writeText(path, c.text);
        const auto conv = std::make_unique<TrevantConvApp>();
        conv->fullMeasureTicks = 0;
        FILE* f = fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(conv->getBeat(f), c.measure);
        EXPECT_EQ(conv->fullMeasureTicks, c.measure);
        EXPECT_EQ(ftell(f), 0); // left at the start
        fclose(f);
    }
}

TEST(ScrRead, EveryStyleLineSetsItsNumber) {
    const auto owned = std::make_unique<TrevantConvApp>();
    TrevantConvApp& conv = *owned;
    for (const bandMember& part : band())
        for (size_t i = 0; i < part.styles.size(); ++i) {
            const std::string line = std::string("$*") + part.key + ":" + part.styles[i].label;
            SCOPED_TRACE(line);
            read(conv, &C::scrRead, line + "\n");
            EXPECT_EQ((conv.*part.getStyle)(), static_cast<int>(i));
            // Only the whole line matches: a trailing blank or a missing
            // newline leaves the style alone.
            read(conv, &C::scrRead, "$*GUITAR:Arpeggio\n");
            read(conv, &C::scrRead, "$*BANJO:Rest\n");
            read(conv, &C::scrRead, "$*MANDLIN:Rest\n");
            read(conv, &C::scrRead, "$*FIDDLE:Rest\n");
            read(conv, &C::scrRead, line + " \n");
            read(conv, &C::scrRead, line);
            EXPECT_EQ(conv.getBarr() + conv.getGarr() + conv.getMarr() + conv.getFarr(),
                      0);
        }
}

TEST(ScrRead, NumberedKeys) {
    const auto owned = std::make_unique<TrevantConvApp>();
    TrevantConvApp& conv = *owned;
    const struct {
        const char* line;
        int module, tempo, measure;
        metre m = {};
    } cases[] = {
        {"$*TRV:Module=3\n", 3, 120, 480},
        {"$*TRV:Tempo=300\n", 2, 300, 480}, // no range check here
        {"$*TRV:Tempo=  -7\n", 2, -7, 480},
        {"$*TRV:Tempo=99999\n", 2, 32767, 480}, // beyond 16 bits: the range's end
        {"$*TRV:Tempo=-99999\n", 2, -32768, 480},
        {"$*TRV:Tempo=\n", 2, 120, 480},     // no number, no match
        {"$*TRV:tempo=90\n", 2, 120, 480},   // case counts
        {"$*TRV:Beat=3/4\n", 2, 120, 360, {3, 4}},
        {"$*TRV:Beat=3\n", 2, 120, 360, {3, 4}},    // a bare count of quarters
        {"$*TRV:Beat=3x\n", 2, 120, 360, {3, 4}},   // what follows a bare count is not read
        {"$*TRV:Beat=6/8\n", 2, 120, 360, {6, 8}},
        {"$*TRV:Beat=9/8\n", 2, 120, 540, {9, 8}},
        {"$*TRV:Beat=12/8\n", 2, 120, 720, {12, 8}},
        {"$*TRV:Beat=2/2\n", 2, 120, 480, {2, 2}},
        {"$*TRV:Beat=2/8\n", 2, 120, 240, {2, 4}}, // 2 to 4 over another unit: so many quarters
        {"$*TRV:Beat=3/8\n", 2, 120, 360, {3, 4}},
        {"$*TRV:Beat=7/8\n", 2, 120, 480},         // a metre the band does not play is ignored
        {"$*TRV:Beat=5/4\n", 2, 120, 480},
        {"$ TRV:Tempo=90\n", 2, 120, 480},   // a comment line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        conv.setModule(2);
        conv.setTempo(120);
        conv.setMetre({});
        read(conv, &C::scrRead, c.line);
        EXPECT_EQ(conv.getModule(), c.module);
        EXPECT_EQ(conv.getTempo(), c.tempo);
        EXPECT_EQ(conv.fullMeasureTicks, c.measure);
        EXPECT_TRUE(conv.barMetre == c.m);
    }
}

TEST(SetUpRead, KeyAndChannelLines) {
    const auto owned = std::make_unique<TrevantConvApp>();
    TrevantConvApp& conv = *owned;
    const struct {
        const char* line;
        int sf, mi;
    } keys[] = {{"$*TRV:Key=-3:1\n", -3, 1}, {"$*TRV:Key=7:0\n", 7, 0}, {"$*TRV:Key=8:0\n", 0, 0},
                {"$*TRV:Key=2:2\n", 0, 0},   {"$*TRV:Key=2\n", 0, 0}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.line);
        conv.keySig0 = conv.keySig1 = 0;
        read(conv, &C::setUpRead, k.line);
        EXPECT_EQ(conv.keySig0, k.sf);
        EXPECT_EQ(conv.keySig1, k.mi);
    }
    read(conv, &C::setUpRead, "$*CH2:PChg=33\n");
    read(conv, &C::setUpRead, "$*CH3:Vol=300\n");
    read(conv, &C::setUpRead, "$*CH4:Pan=-4\n");
    read(conv, &C::setUpRead, "$*CH5:Chr=7\n");
    read(conv, &C::setUpRead, "$*CH6:Vol=1\n");
    EXPECT_EQ(conv.SMsetUp.Setter[1].PChange[1], 33);
    EXPECT_EQ(conv.SMsetUp.Setter[2].Volume[2], 127); // data bytes stay below 128
    EXPECT_EQ(conv.SMsetUp.Setter[3].Pan[2], 0);
    EXPECT_EQ(conv.SMsetUp.Setter[4].Chorus[2], 7);
    EXPECT_EQ(conv.SMsetUp.Setter[5].Volume[2], 0x60); // channel 6 has no key
}

// What chordLines must hand over: line ends of every system made LF (a CR
// at the very end dropped), then pieces of at most kLineChars characters,
// each ending after its LF.
std::vector<std::string> expectedLines(std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::string unix;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') unix += text[i];
        else if (i + 1 < text.size() && text[i + 1] == '\n') continue;
        else unix += '\n';
    }
    std::vector<std::string> lines;
    std::string piece;
    for (char c : unix) {
        piece += c;
        if (c == '\n' || piece.size() == size_t(kLineChars)) {
            lines.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) lines.push_back(piece);
    return lines;
}

TEST(ChordLines, EveryLineWhateverItsLengthAndPlaceInTheBuffer) {
    // Lines of every length from 0 to 600 characters, enough of them to
    // cross the 64 KiB buffer's end many times; once with LF alone and once
    // with CRs in the second half.
    std::string lf;
    for (int round = 0; round < 3; ++round)
        for (int length = 0; length <= 600; length += round + 1) {
            for (int i = 0; i < length; ++i) lf += static_cast<char>('A' + (i + length) % 26);
            lf += '\n';
        }
    std::string cr = lf;
    for (size_t i = cr.size() / 2; i < cr.size(); i += 41)
        if (cr[i] == '\n') cr.insert(i, i % 2 ? "\r" : "\r\r\n");
    cr += "tail\r";
    const std::string path = convtest::tempDir() + "/lines.rag";
    for (const std::string& text : {lf, cr}) {
        convtest::writeText(path, text);
        FILE* f = fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        chordLines lines(f);
        std::vector<std::string> got;
        std::vector<std::pair<int, int>> places;
        char cStr[kLineChars + 1];
        while (lines.next(cStr)) {
            got.emplace_back(cStr);
            places.emplace_back(lines.lineNumber(), lines.pieceColumn());
        }
        fclose(f);
        const std::vector<std::string> want = expectedLines(text);
        EXPECT_TRUE(got == want) << got.size() << " lines read";
        // Each piece's place: a new line after an LF, else the column after
        // the piece before.
        std::vector<std::pair<int, int>> wantPlaces;
        int line = 1, column = 0;
        for (const std::string& piece : want) {
            wantPlaces.emplace_back(line, column);
            if (piece.back() == '\n') ++line, column = 0;
            else column += static_cast<int>(piece.size());
        }
        EXPECT_TRUE(places == wantPlaces);
    }
}

} // namespace
