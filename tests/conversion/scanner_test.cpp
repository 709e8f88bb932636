// scanner_test.cpp -- chord lines become chords with names and durations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/trv_conv.h"

namespace {

struct Chord {
    int code;
    std::string name;
    int ticks;
    bool operator==(const Chord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Chord& c) {
    return os << '{' << c.code << ' ' << c.name << ' ' << c.ticks << '}';
}

// Every chord the scanner hands over for the lines, in one pass.
std::vector<Chord> scan(const std::vector<std::string>& lines, int measure = 480) {
    const int16_t bar = static_cast<int16_t>(measure);
    ChordReader r(bar);
    std::vector<Chord> out;
    for (std::string l : lines) {
        l.resize(256, '\0');
        for (int code; (code = r.parsChord(l.data())) != scanLineEnd;)
            if (code != scanNothingYet) out.push_back({code, r.chordStr, r.chordTicks});
    }
    return out;
}

TEST(Scanner, WorkedExample) {
    EXPECT_EQ(scan({"|G/C |G.C,D!\n", "|R   |D   |\n"}),
              (std::vector<Chord>{{1, "G", 240},
                                  {1, "C", 240},
                                  {1, "G", 120},
                                  {1, "C", 240},
                                  {2, "D", 120},
                                  {3, "R", 480},
                                  {1, "D", 480}}));
}

TEST(Scanner, ChordLineCases) {
    const struct {
        const char* line;
        std::vector<Chord> chords;
    } cases[] = {
        {"|G   |   |\n", {{1, "G", 480}, {1, "G", 480}}},
        {"|   |G   |\n", {{1, "G", 480}}},
        {"G C|\n", {{1, "C", 480}}},
        {"G . . .|\n", {{1, "G", 120}, {1, "G", 120}, {1, "G", 120}, {1, "G", 120}}},
        {"G . . . .|\n", {{1, "G", 120}, {1, "G", 120}, {1, "G", 120}, {1, "G", 120}, {1, "G", 0}}},
        {"Rx|\n", {{3, "Rx", 480}}},
        {"ABCDEFGHI|\n", {{1, "HI", 480}}},
        {"|G |C | $ verse 2 |D|\n", {{1, "G", 480}, {1, "C", 480}}},
        {"/ G|\n", {{1, "", 240}, {1, "G", 240}}},           // an empty name is handed over
        {"R/ C|\n", {{3, "R", 240}, {1, "C", 240}}},        // a rest, whatever mark ends it
        {"G|C", {{1, "G", 480}}},                           // last line without newline
        {"$*GUITAR:Carter\n", {}},                          // settings lines hold no chords
        {"|D\t/\tE7\t|\n", {{1, "D", 240}, {1, "E7", 240}}},  // a tab is a blank
        {"|\tG7\tC\t|\n", {{1, "C", 480}}},                 // and ends a name as a blank does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(scan({c.line}), c.chords);
    }
}

TEST(Scanner, HalfAndQuarterMarksCountFromTheBarsEnd) {
    EXPECT_EQ(scan({"|C/D|\n"}, 360), (std::vector<Chord>{{1, "C", 120}, {1, "D", 240}}));
    EXPECT_EQ(scan({"|C,D|\n"}, 240), (std::vector<Chord>{{1, "C", 120}, {1, "D", 120}}));
}

// In compound time the marks divide the bar by its dotted quarters; in 2/2
// they are 4/4's.
TEST(Scanner, MarksOfEveryMetre) {
    const struct {
        metre m;
        const char* line;
        std::vector<Chord> chords;
    } cases[] = {
        {{6, 8}, "|G |\n", {{1, "G", 360}}},
        {{6, 8}, "|G/D|\n", {{1, "G", 180}, {1, "D", 180}}},
        {{6, 8}, "|G,D|\n", {{1, "G", 180}, {1, "D", 180}}},
        {{6, 8}, "|G.D|\n", {{1, "G", 180}, {1, "D", 180}}},
        {{9, 8}, "|G/D|\n", {{1, "G", 180}, {1, "D", 360}}},
        {{9, 8}, "|G.C.D|\n", {{1, "G", 180}, {1, "C", 180}, {1, "D", 180}}},
        {{9, 8}, "|G,D|\n", {{1, "G", 360}, {1, "D", 180}}},
        {{12, 8}, "|G/D|\n", {{1, "G", 360}, {1, "D", 360}}},
        {{12, 8}, "|G.C.D.E|\n", {{1, "G", 180}, {1, "C", 180}, {1, "D", 180}, {1, "E", 180}}},
        {{12, 8}, "|G,D|\n", {{1, "G", 540}, {1, "D", 180}}},
        {{2, 2}, "|G/D|\n", {{1, "G", 240}, {1, "D", 240}}},
        {{2, 2}, "|G,D|\n", {{1, "G", 360}, {1, "D", 120}}},
        {{6, 8}, "|G.D.E|\n", {{1, "G", 180}, {1, "D", 180}, {1, "E", 0}}}, // over-filled: nothing left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m.count) + "/" + std::to_string(c.m.unit) + " " + c.line);
        const int16_t bar = c.m.barTicks();
        ChordReader r(bar, &c.m);
        std::vector<Chord> out;
        std::string l = c.line;
        l.resize(256, '\0');
        for (int code; (code = r.parsChord(l.data())) != scanLineEnd;)
            if (code != scanNothingYet) out.push_back({code, r.chordStr, r.chordTicks});
        EXPECT_EQ(out, c.chords);
    }
}

TEST(Scanner, OverfilledBarStaysNegativeWithoutWrapping) {
    std::string dots = "G";
    for (int i = 0; i < 250; ++i) dots += '.';
    std::vector<std::string> lines(200, dots + "\n");
    lines.push_back("C|\n");
    std::vector<Chord> chords = scan(lines);
    ASSERT_EQ(chords.size(), 200u * 250 + 1);
    // 50,000 quarter notes into a bar: the remainder stops at -30,000.
    EXPECT_EQ(chords[chords.size() - 1], (Chord{1, "C", -30000}));
    EXPECT_EQ(scan({"|C/D/E|\n"}), (std::vector<Chord>{{1, "C", 240}, {1, "D", 0}, {1, "E", 240}}));
}

TEST(Scanner, EndOfLineClearsTheName) {
    // The name in progress is dropped at the end of the line: the next line's
    // first bar line hands nothing over.
    EXPECT_EQ(scan({"G\n", "|C|\n"}), (std::vector<Chord>{{1, "C", 480}}));
}

} // namespace
