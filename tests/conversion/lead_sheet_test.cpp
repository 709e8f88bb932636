// lead_sheet_test.cpp -- a chart read as a lead sheet: each mark plays as
// the chart's own notation for it does, a slash bass reaches only the
// guitar's bass strings and the bass, and without the setting the marks are
// told of once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conversion/band.h"
#include "conversion/lead_sheet.h"
#include "conversion/trv_conv.h"
#include "conversion/warning_list.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

struct converted {
    std::vector<uint8_t>     file;
    std::vector<std::string> warnings; // "line:column: text"
};

converted convertSheet(const std::string& chart, int notation = kNotationLeadSheet, int bass = -1) {
    trvScript scr = convtest::scriptFor(chart, initialScript());
    warningList list;
    conversionExtras extras{&list};
    extras.practice.notation = notation;
    extras.practice.bass = bass;
    EXPECT_EQ(convertByScript(&scr, extras), convOk);
    converted c{smftest::readFile(scr.smfName), {}};
    for (const warningList::entry& w : list.kept)
        c.warnings.push_back(std::to_string(w.at.line) + ":" + std::to_string(w.at.column) + ": " + w.text);
    return c;
}

std::vector<uint8_t> convertNative(const std::string& chart, int bass = -1) {
    conversionExtras extras;
    extras.practice.bass = bass;
    return convtest::convert(chart, initialScript(), extras);
}

// Each lead-sheet chart plays the bytes of its equivalent in the chart's own
// notation.
TEST(LeadSheet, EachMarkPlaysAsItsEquivalent) {
    const struct {
        const char* sheet;
        const char* native;
    } cases[] = {
        {"|G |C |G |D ||\n|G |\n", "|G |C |G |D |\n|G |\n"},
        {"|: G | C :|\n|D |\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd\n|D |\n"},
        {"|: G | C :||\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd\n"},
        // A ":|" with no "|:" goes back to the tune's start, or to the end of
        // the repeat before.
        {"|G |C :|\n|D |A :|\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd\n$*TRV:Repeat\n|D |A |\n$*TRV:RepeatEnd\n"},
        {"|: G |1. C :|2. D ||\n|A |\n",
         "$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:RepeatEnd\n|A |\n"},
        {"|: G |[1 C :|[2 D |\n",
         "$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:RepeatEnd\n"},
        {"|: G |1 C :| |2 D || A |\n",
         "$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:RepeatEnd\n|A |\n"},
        {"|: G |1. C :|2. D :|3. A ||\n",
         "$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:Ending=3\n|A |\n"
         "$*TRV:RepeatEnd=3\n"},
        // Endings over lines of their own, a second ending whose ":|" was left out.
        {"|: G |C |\n|1. D :|\n|2. A |E ||\n",
         "$*TRV:Repeat\n|G |C |\n$*TRV:Ending=1\n|D |\n$*TRV:Ending=2\n|A |E |\n$*TRV:RepeatEnd\n"},
        {"|: G |1. C |2. D ||\n", "$*TRV:Repeat\n|G |\n$*TRV:Ending=1\n|C |\n$*TRV:Ending=2\n|D |\n$*TRV:RepeatEnd\n"},
        // A count after the closing repeat, or just before it, is how often the part plays.
        {"|: G | C :| x3\n|D |\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n|D |\n"},
        {"|: G | C :|3x |D |\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n|D |\n"},
        {"|: G | C :|| (4x)\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=4\n"},
        {"|G | C (x3) :| D |\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n|D |\n"},
        {"|: G | C :| \xC3\x97" "3\n", "$*TRV:Repeat\n|G |C |\n$*TRV:RepeatEnd=3\n"},
        {"|G / D |% |C |%|\n", "|G / D |G / D |C |C |\n"},
        {"|G |N.C. |NC |n.c. |C |\n", "|G |R |R |R |C |\n"},
        {"|Cmi7 |F#\xC3\xB8" "7 |C\xCE\x94" "7 |C\xCE\x94 |Bb\xC3\xB8 |F\xC2\xB0 |F\xC2\xB0" "7 |\n",
         "|Cm7 |F#m7-5 |Cmaj7 |Cmaj7 |Bbm7-5 |Fdim7 |Fdim7 |\n"},
        {"|Dm(maj7) |C6/9 |C69 |Ebma7 |Gmi |Gsus |Cadd9 |D7(b9) |\n",
         "|Dmmaj7 |C6 |C6 |Ebmaj7 |Gm |Gsus4 |Cadd9 |D7b9 |\n"},
        {"|C7(#11) |A7alt |Gm11 |am |\n", "|C7 |A7 |Gm9 |Am |\n"},
        // Settings lines and comments between the chord lines still count.
        {"$*TRV:Tempo=90\n|: G |\n$*GUITAR:Carter\n|C :| $ a comment\n",
         "$*TRV:Tempo=90\n$*TRV:Repeat\n|G |\n$*GUITAR:Carter\n|C |\n$*TRV:RepeatEnd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_TRUE(convertSheet(c.sheet).file == convertNative(c.native));
        // The head's line asks for the same reading.
        EXPECT_TRUE(convertSheet(std::string("$*TRV:Notation=LeadSheet\n") + c.sheet, -1).file ==
                    convertNative(c.native));
    }
}

// What a lead sheet's reading changes is warned once a name, at the chart's
// place of the name.
TEST(LeadSheet, NamesPlayedAsAnotherAreWarnedOnceAtTheirPlace) {
    const converted c = convertSheet("|C7(#11) |C7(#11) |am |\n|: G |A7alt :|\n");
    EXPECT_EQ(c.warnings, (std::vector<std::string>{
                              "1:2: 'C7(#11)' is played as C7, the nearest chord the band voices",
                              "1:20: the lower-case root in 'am' is read as 'Am'",
                              "2:7: 'A7alt' is played as A7, the nearest chord the band voices",
                          }));
    // After an ending the endings say how often: a count there is told of, not read.
    const converted counted = convertSheet("|: G |1. C :| x3 |2. D ||\n");
    EXPECT_EQ(counted.warnings, (std::vector<std::string>{"1:12: a repeat count after an ending is not read; the "
                                                          "endings say how often the part is played"}));
    EXPECT_TRUE(counted.file == convertSheet("|: G |1. C :| |2. D ||\n").file);
    // The chart's own warnings tell the chart's places too.
    const converted late = convertSheet("|: G | C :|   |Cxq |\n");
    ASSERT_EQ(late.warnings.size(), 1u);
    EXPECT_EQ(late.warnings[0], "1:16: unknown chord type 'xq' in 'Cxq'; played as C major");
}

constexpr int kGuitarTrack = 2, kBassTrack = 5;

// The lowest note the track strikes.
int lowestNote(const smftest::Track& t) {
    int lowest = 128;
    for (const smftest::Event& e : t.events)
        if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) lowest = std::min<int>(lowest, e.bytes[1]);
    return lowest;
}

// G/F#: the guitar's bass strings and the bass play F#; the banjo, mandolin
// and fiddle play G as they would.
TEST(LeadSheet, ASlashBassReachesTheGuitarsBassStringsAndTheBass) {
    const int twoBeat = styleNumber(uprightBass(), "Two Beat");
    smftest::File over, plain;
    std::string error;
    ASSERT_TRUE(smftest::parse(convertSheet("$*GUITAR:Carter\n|G/F# |G/F# |\n", kNotationLeadSheet, twoBeat).file,
                               over, error)) << error;
    ASSERT_TRUE(smftest::parse(convertNative("$*GUITAR:Carter\n|G |G |\n", twoBeat), plain, error)) << error;
    for (int track : {1, 3, 4}) {
        SCOPED_TRACE(track);
        EXPECT_EQ(smftest::listing(over.tracks.at(size_t(track))), smftest::listing(plain.tracks.at(size_t(track))));
    }
    EXPECT_EQ(lowestNote(over.tracks.at(kGuitarTrack)) % 12, 6);
    EXPECT_EQ(lowestNote(plain.tracks.at(kGuitarTrack)) % 12, 7);
    EXPECT_EQ(lowestNote(over.tracks.at(kBassTrack)) % 12, 6);
    EXPECT_NE(smftest::listing(over.tracks.at(kBassTrack)), smftest::listing(plain.tracks.at(kBassTrack)));
}

// Without the setting the chart reads as ever, and its lead-sheet marks are
// one warning, naming the first few and the setting.
TEST(LeadSheet, WithoutTheSettingTheMarksAreOneWarning) {
    const converted c = convertSheet("|G |C |\n|G/F# |Em/D ||\n|: G :|\n", kNotationClassic);
    const auto told = std::count_if(c.warnings.begin(), c.warnings.end(), [](const std::string& w) {
        return w.find("$*TRV:Notation=LeadSheet") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(c.warnings.at(0).substr(0, 48), "2:2: the chart writes 'G/F#', 'Em/D', '||' as le");
    EXPECT_TRUE(convertSheet("|G |C / D |G . C , |\n", kNotationClassic).warnings.empty())
        << "the chart's own marks are no lead-sheet marks";
}

} // namespace
