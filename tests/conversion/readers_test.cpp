// readers_test.cpp -- the measure from the first line and the settings lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "conversion/chord_text.h"
#include "conversion/band.h"
#include "conversion/settings_line.h"
#include "conversion/trv_conv.h"
#include "smf/module_setup.h"
#include "smf/track_writer.h"
#include "support/convert.h"

namespace {

using C = TrevantConvApp;

// The line as the chord text hands it over, read and taken by use.
void read(TrevantConvApp& conv, void (TrevantConvApp::*use)(const settingsLine&), std::string line) {
    line.resize(256, '\0');
    (conv.*use)(readSettingsLine(line.data()));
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

// What each kind of "$" line reads as: its kind, its fault, the column a
// fault or a value is told at, and its value.
TEST(SettingsLine, EveryKindAndFault) {
    using K = settingKind;
    using F = settingFault;
    const struct {
        const char* line;
        K kind;
        F fault;
        int column, value;
    } cases[] = {
        {"|G |\n", K::chords, F::none, 1, 0},
        {"$ a comment\n", K::comment, F::none, 1, 0},
        {"$3 beats\n", K::comment, F::none, 1, 0},
        {"$3/4\n", K::metre, F::none, 1, 3},
        {"$*TRV:Tempo=96\n", K::tempo, F::none, 13, 96},
        {"$*TRV:Tempo=fast\n", K::tempo, F::notANumber, 13, 0},
        {"$*TRV:Beat=3/4\n", K::beat, F::none, 12, 3},
        {"$*TRV:Module=3\n", K::module, F::none, 14, 3},
        {"$*TRV:Key=-2:1\n", K::key, F::none, 11, -2},
        {"$*TRV:Key=2\n", K::key, F::notAKey, 11, 2},
        {"$*TRV:Voicing=PLAYER \r\n", K::voicing, F::none, 15, kVoicingPlayer},
        {"$*TRV:Voicing=Book\n", K::voicing, F::notAChoice, 15, 0},
        {"$*TRV:Notation=leadSheet\n", K::notation, F::none, 16, kNotationLeadSheet},
        {"$*TRV:Notation=Player\n", K::notation, F::notAChoice, 16, 0},
        {"$*TRV:Repeat\n", K::repeatStart, F::none, 1, 0},
        {"$*TRV:Repeat 2\n", K::unknown, F::none, 1, 0},
        {"$*TRV:RepeatEnd\n", K::repeatEnd, F::none, 1, 2},
        {"$*TRV:RepeatEnd=3 \n", K::repeatEnd, F::none, 17, 3},
        {"$*TRV:RepeatEnd=100\n", K::repeatEnd, F::outOfRange, 17, 0},
        {"$*TRV:Ending=x\n", K::ending, F::notANumber, 14, 0},
        {"$*TRV:Ending=2\n", K::ending, F::none, 14, 2},
        {"$*TRV:Temp=100\n", K::unknown, F::none, 1, 0},
        {"$*CH3:Vol=200\n", K::channel, F::none, 11, 200},
        {"$*CH9:Vol=3\n", K::unknown, F::none, 1, 0}, // no part's channel
        {"$*CH2:Loud=3\n", K::unknown, F::none, 1, 0},
        {"$*GUITAR:Carter\n", K::style, F::none, 1, 0},
        {"$*GUITAR:Carter \n", K::style, F::notAStyle, 10, 0}, // the checks tell of the blank
        {"$*GUITAR:Carter", K::style, F::notEnded, 1, 0}, // the text's last line, no newline
        {"$*GUITAR:Cartr\n", K::style, F::notAStyle, 10, 0},
        {"$*GUITR:Carter\n", K::unknown, F::none, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const settingsLine s = readSettingsLine(c.line);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.fault, c.fault);
        EXPECT_EQ(s.column, c.column);
        if (s.ok()) {
            EXPECT_EQ(s.value, c.value);
        }
    }
    const settingsLine channel = readSettingsLine("$*CH3:Vol=200\n");
    EXPECT_EQ(channel.channel, 3);
    EXPECT_EQ(channel.channelValue->bit, valueVolume);
    const settingsLine style = readSettingsLine("$*GUITAR:Carter\n");
    EXPECT_STREQ(style.part->key, "GUITAR");
    EXPECT_EQ(style.part->styles[static_cast<size_t>(style.style)].label, std::string("Carter"));
}

TEST(ScrRead, EveryStyleLineSetsItsNumber) {
    const auto owned = std::make_unique<TrevantConvApp>();
    TrevantConvApp& conv = *owned;
    for (const bandMember& part : band())
        for (size_t i = 0; i < part.styles.size(); ++i) {
            const std::string line = std::string("$*") + part.key + ":" + part.styles[i].label;
            SCOPED_TRACE(line);
            read(conv, &C::passSetting, line + "\n");
            EXPECT_EQ((conv.*part.getStyle)(), static_cast<int>(i));
            // Only the whole line matches: a trailing blank or a missing
            // newline leaves the style alone.
            read(conv, &C::passSetting, "$*GUITAR:Arpeggio\n");
            read(conv, &C::passSetting, "$*BANJO:Rest\n");
            read(conv, &C::passSetting, "$*MANDLIN:Rest\n");
            read(conv, &C::passSetting, "$*FIDDLE:Rest\n");
            read(conv, &C::passSetting, line + " \n");
            read(conv, &C::passSetting, line);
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
        {"$*TRV:Tempo=300\n", 2, 240, 480}, // every pass holds it to 20..240
        {"$*TRV:Tempo=  -7\n", 2, 20, 480},
        {"$*TRV:Tempo=99999\n", 2, 240, 480},
        {"$*TRV:Tempo=  +96 bpm\n", 2, 96, 480},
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
        read(conv, &C::passSetting, c.line);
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
        read(conv, &C::headSetting, k.line);
        EXPECT_EQ(conv.keySig0, k.sf);
        EXPECT_EQ(conv.keySig1, k.mi);
    }
    read(conv, &C::headSetting, "$*CH2:PChg=33\n");
    read(conv, &C::headSetting, "$*CH3:Vol=300\n");
    read(conv, &C::headSetting, "$*CH4:Pan=-4\n");
    read(conv, &C::headSetting, "$*CH5:Chr=7\n");
    read(conv, &C::headSetting, "$*CH6:Vol=1\n");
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
