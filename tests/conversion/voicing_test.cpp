// voicing_test.cpp -- the player's shapes in whole conversions: how they are
// asked for, and what the guitar's bass plays under them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/practice.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

using convtest::convertParsed;

constexpr int kGuitarTrack = 2; // after the conductor's and the banjo's

conversionExtras player() {
    conversionExtras e;
    e.practice.voicing = kVoicingPlayer;
    return e;
}

// The bass of the first notes struck at or after each start tick in the
// guitar's track: the lowest of those struck at that tick.
std::vector<int> firstNotes(const smftest::File& f, const std::vector<uint32_t>& starts) {
    std::vector<int> out;
    for (uint32_t start : starts) {
        int note = -1;
        uint32_t at = 0;
        for (const smftest::Event& e : f.tracks.at(kGuitarTrack).events) {
            if (e.tick < start || e.bytes.size() != 3 || (e.bytes[0] & 0xF0) != 0x90 || e.bytes[2] == 0) continue;
            if (note >= 0 && e.tick != at) break;
            if (note < 0 || e.bytes[1] < note) note = e.bytes[1];
            at = e.tick;
        }
        out.push_back(note);
    }
    return out;
}

// I, IV, V and vi in G, a bar each: with the player's shapes every style that
// alternates its bass starts each chord on the chord's root, in every metre.
TEST(PlayerVoicing, GuitarBassStartsEveryChordOnItsRoot) {
    const int roots[] = {7, 0, 2, 4}; // G C D Em
    for (const char* style : {"Carter", "Carter 4", "3 Finger", "3 Finger 4", "Ballade", "Bossa Nova"})
        for (int beats : {2, 3, 4}) {
            SCOPED_TRACE(std::string(style) + " in " + std::to_string(beats) + "/4");
            const std::string chart = "$" + std::to_string(beats) + "/4\n$*GUITAR:" + style + "\n|G |C |D |Em |\n";
            const smftest::File f = convertParsed(chart, initialScript(), player());
            const uint32_t bar = static_cast<uint32_t>(beats * 120);
            const std::vector<int> notes = firstNotes(f, {bar, 2 * bar, 3 * bar, 4 * bar}); // after the lead-in
            for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i] % 12, roots[i]) << "chord " << i;
        }
}

// The head line asks for the player's shapes; the setting wins over it.
TEST(PlayerVoicing, HeadLineAndSetting) {
    const std::string tune = "|C |\n";
    const auto bytes = [](const std::string& text, int voicing) {
        conversionExtras e;
        e.practice.voicing = voicing;
        return convtest::convert(text, initialScript(), e);
    };
    const auto classic = bytes(tune, -1), asked = bytes(tune, kVoicingPlayer);
    EXPECT_NE(classic, asked);
    EXPECT_EQ(bytes("$*TRV:Voicing=Player\n" + tune, -1), bytes("$*TRV:Voicing=Player\n" + tune, kVoicingPlayer));
    EXPECT_EQ(bytes("$*TRV:Voicing=player\n" + tune, kVoicingClassic), bytes(tune, kVoicingClassic));
    EXPECT_EQ(bytes(tune, kVoicingClassic), classic);
}

} // namespace
