// line_test.cpp -- one string of a fretted instrument.
#include "fretboard/line.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// Pins down how the five byte fields of one string move together as its setters are called. The
// behavioural tests start from a zero-filled line, apply Tuning, CapoSet and FingerdFret in the
// order under test, and mostly compare the whole state through expectFields. Order matters: tuning
// clears capo and fret, and setting a capo resets the sounding note, so each call builds on what
// the earlier ones left.
struct Fields {
    int tuningNote, capo, playFret, capoedNote, playNote;
};

// EXPECT rather than ASSERT lets one call report every field that differs. Failures point into
// this helper, so looping callers add a SCOPED_TRACE to name the case.
void expectFields(const line& s, const Fields& f)
{
    EXPECT_EQ(s.TuningNote, f.tuningNote);
    EXPECT_EQ(s.Capo, f.capo);
    EXPECT_EQ(s.PlayFret, f.playFret);
    EXPECT_EQ(s.CapoedNote, f.capoedNote);
    EXPECT_EQ(s.PlayNote, f.playNote);
}

TEST(Line, FiveByteFieldsAndNoVirtuals)
{
    EXPECT_EQ(sizeof(line), 5u);
    // A trivial type has no member initializers, so a plain "line s;" would leave its bytes
    // indeterminate; hence the "line s{}" in these tests.
    EXPECT_TRUE(std::is_trivial_v<line>);
    EXPECT_TRUE(std::is_standard_layout_v<line>);
}

TEST(Line, ZeroFilledStringHasAllFieldsZero)
{
    line s{};
    expectFields(s, {0, 0, 0, 0, 0});
}

TEST(Line, TuningAFreshString)
{
    line s{};
    s.Tuning(64);
    expectFields(s, {64, 0, 0, 64, 64});
}

TEST(Line, CapoThenFretCountsFromTheCapo)
{
    line s{};
    s.Tuning(50);
    s.CapoSet(2);
    s.FingerdFret(3);
    expectFields(s, {50, 2, 5, 52, 55});
}

TEST(Line, CapoSetAfterFretResetsNoteButKeepsFret)
{
    line s{};
    s.Tuning(50);
    s.FingerdFret(7);
    s.CapoSet(1);
    // Both notes become 50 + 1 = 51 while PlayFret stays 7, so fret and note disagree until the
    // next FingerdFret.
    expectFields(s, {50, 1, 7, 51, 51});
}

TEST(Line, TuningRemovesTheCapoAndTheFret)
{
    line s{};
    s.Tuning(50);
    s.CapoSet(3);
    s.FingerdFret(4);
    s.Tuning(45);
    expectFields(s, {45, 0, 0, 45, 45});
}

TEST(Line, FretZeroSoundsTheCapoedOpenNote)
{
    line s{};
    s.Tuning(55);
    s.CapoSet(2);
    s.FingerdFret(5);
    s.FingerdFret(0);
    // PlayFret counts from the nut, so position 0 behind a capo at 2 reads 2, and the note is 55 +
    // 2 = 57.
    expectFields(s, {55, 2, 2, 57, 57});
}

TEST(Line, GetNoteStoresThePlayNote)
{
    line s{};
    s.Tuning(59);
    s.FingerdFret(3);
    uchar note = 0;
    s.GetNote(&note);
    EXPECT_EQ(note, 62);
}

TEST(Line, InvariantsHoldOverTuningsCaposAndPositions)
{
    for (int tune : {0, 40, 43, 50, 64, 67, 127}) {
        for (int capo : {0, 1, 2, 5}) {
            for (int position = 0; position <= 13; ++position) {
                line s{};
                s.Tuning(static_cast<uchar>(tune));
                s.CapoSet(static_cast<uchar>(capo));
                s.FingerdFret(static_cast<uchar>(position));
                SCOPED_TRACE(testing::Message() << tune << " capo " << capo << " pos " << position);
                // The largest sum is 127 + 5 + 13 = 145, which fits a byte, so no expected value
                // here needs wrapping.
                expectFields(s, {tune, capo, capo + position, tune + capo, tune + capo + position});
            }
        }
    }
}

TEST(Line, ArithmeticWrapsModulo256)
{
    line s{};
    s.Tuning(250);
    s.CapoSet(4);
    EXPECT_EQ(s.CapoedNote, 254);
    s.FingerdFret(10);
    EXPECT_EQ(s.PlayNote, (254 + 10) % 256);
    EXPECT_EQ(s.PlayFret, 14);
}

struct SetNoteCase {
    int tuning, capo, fretBefore, note, playNote;
};

// The result lies 0 to 11 semitones above CapoedNote: from 50, note 49 is -1, or 11 modulo 12,
// giving 61.
TEST(Line, SetNoteFindsTheLowestNoteOfThePitchClassFromTheCapo)
{
    const SetNoteCase cases[] = {
        {50, 0, 0, 60, 60}, // D string, C wanted: 60
        {50, 0, 0, 62, 50}, // another D: stays open
        {50, 0, 0, 50, 50}, // own pitch class
        {50, 0, 0, 49, 61}, // C# is eleven steps up
        {48, 2, 0, 60, 60}, // capo at D (50): next C is 60
        {48, 2, 0, 50, 50}, // the capoed note's own class
        {64, 0, 5, 0, 72},  // fret held before is not the start
    };
    for (const SetNoteCase& c : cases) {
        line s{};
        s.Tuning(static_cast<uchar>(c.tuning));
        s.CapoSet(static_cast<uchar>(c.capo));
        s.FingerdFret(static_cast<uchar>(c.fretBefore));
        // Read back after fingering, because PlayFret already includes the capo.
        const int fretBefore = s.PlayFret;
        s.SetNote(static_cast<uchar>(c.note));
        SCOPED_TRACE(testing::Message() << c.tuning << " capo " << c.capo << " note " << c.note);
        EXPECT_EQ(s.PlayNote, c.playNote);
        EXPECT_EQ(s.PlayFret, fretBefore); // left as it was
        EXPECT_EQ(s.CapoedNote, c.tuning + c.capo);
    }
}

TEST(Line, ViewPrintsTheSixLines)
{
    line s{};
    s.Tuning(50);
    s.CapoSet(2);
    s.FingerdFret(3);
    testing::internal::CaptureStdout();
    s.View();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "<View for LINE class>\n"
              "TuningNote = 50\n"
              "Capo       = 2\n"
              "Fret       = 5\n"
              "CapoedNote = 52\n"
              "PlayNote   = 55\n");
}

TEST(Line, ViewPrintsBytesAsUnsigned)
{
    line s{};
    // 200 and 200 + 55 = 255 both exceed 127, so printing through a signed char would show
    // negative numbers.
    s.Tuning(200);
    s.CapoSet(55);
    testing::internal::CaptureStdout();
    s.View();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("TuningNote = 200\n"), std::string::npos);
    EXPECT_NE(out.find("CapoedNote = 255\n"), std::string::npos);
}

} // namespace
