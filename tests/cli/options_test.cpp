// options_test.cpp -- the command line read into the settings record: every
// window setting reachable, names matched loosely, bad values refused with
// the valid choices named.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/names.h"
#include "cli/options.h"
#include "support/convert.h"

namespace {

// What one parse leaves behind: the returned status, the filled request and the text of both
// streams, kept together so that a test can check settings and messages of the same call.
struct parsed {
    int          status;
    cli::request req;
    std::string  out, err;
};

// The arguments start after the program's name, so a lone chord text is a list of one. The parser
// writes to string streams, whose text is copied out here. The SoundFont path from the environment
// is not passed; the SoundFont test calls the parser directly for that.
parsed parse(const std::vector<std::string>& args) {
    parsed p;
    std::ostringstream out, err;
    p.status = cli::parseCommandLine(args, p.req, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// Compares the records field by field, so a failure names the field.
void expectSameRecord(const trvScript& got, const trvScript& want) {
    // EXPECT rather than ASSERT, so one run reports every field that differs instead of stopping
    // at the first.
    EXPECT_EQ(got.module, want.module);
    EXPECT_EQ(got.tempo, want.tempo);
    EXPECT_EQ(got.Barr, want.Barr);
    EXPECT_EQ(got.Garr, want.Garr);
    EXPECT_EQ(got.Marr, want.Marr);
    EXPECT_EQ(got.Farr, want.Farr);
    // All 16 channels are compared, not just the band's, so a value written to a wrong channel
    // shows up too. The index counts from 0, one below the MIDI channel number.
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE("channel index " + std::to_string(c));
        EXPECT_EQ(got.Bank_M[c], want.Bank_M[c]);
        EXPECT_EQ(got.Bank_L[c], want.Bank_L[c]);
        EXPECT_EQ(got.PChg[c], want.PChg[c]);
        EXPECT_EQ(got.Vol[c], want.Vol[c]);
        EXPECT_EQ(got.Pan[c], want.Pan[c]);
        EXPECT_EQ(got.Exp[c], want.Exp[c]);
        EXPECT_EQ(got.Rev[c], want.Rev[c]);
        EXPECT_EQ(got.Chr[c], want.Chr[c]);
    }
}

TEST(Options, NoOptionsGiveTheWindowsInitialRecord) {
    parsed p = parse({"tune.rag"});
    // If the line is refused the record means nothing, so the test stops here and shows the
    // parser's message.
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    expectSameRecord(p.req.scr, initialScript());
    EXPECT_EQ(p.req.inputs, std::vector<std::string>{"tune.rag"});
    // An empty output stands for no -o; the run then names the file after the chord text.
    EXPECT_TRUE(p.req.output.empty());
}

// Every control of the main window, set to something other than its first
// value, lands where the window's handler would have put it.
TEST(Options, EveryWindowSettingHasItsOption) {
    // The line mixes the forms a setting may take: one instrument to an option, an option
    // repeated, several pairs joined by commas, tones by name or by number. The values from
    // --volume to --chorus run from 1 to 20 without a repeat, so two controls or two instruments
    // mixed up would fail the comparison.
    parsed p = parse({"--module", "LA",      "--tempo",    "95",         "--banjo",  "Old Time 4",
                      "--guitar", "Bossa Nova", "--mandolin", "Cross",   "--fiddle", "Pizzicato",
                      "--tone",   "banjo=Koto", "--tone",   "guitar=7", "--tone",   "mandolin=Harp 1,fiddle=Cello 2",
                      "--volume", "banjo=1,guitar=2,mandolin=3,fiddle=4",
                      "--pan",    "banjo=5,guitar=6,mandolin=7,fiddle=8",
                      "--expression", "banjo=9,guitar=10,mandolin=11,fiddle=12",
                      "--reverb", "banjo=13,guitar=14,mandolin=15,fiddle=16",
                      "--chorus", "banjo=17,guitar=18,mandolin=19,fiddle=20",
                      "--bank",   "banjo=1:2,guitar=3:4", "--bank", "mandolin=5:6,fiddle=127:0", "tune.rag"});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;

    // Starting from the initial record means that whatever the line does not set must still hold
    // its first value.
    trvScript want = initialScript();
    want.module = 2;
    want.tempo = 95;
    // A style is stored as its position in that instrument's own list, counted from 0: "Old Time
    // 4" as 5 is the sixth banjo style. The same number means another style for another
    // instrument.
    want.Barr = 5;
    want.Garr = 8;
    want.Marr = 3;
    want.Farr = 5;
    const uint8_t tones[] = {105, 7, 57, 55}; // LAtone "Koto", 7, "Harp 1", "Cello 2"
    for (int i = 0; i < 4; ++i) {
        const int c = i + 1; // banjo's channel 2 is index 1
        want.PChg[c] = tones[i];
        // Each value is the banjo's plus the place in the band. For the mandolin i is 2, which
        // gives volume 3, pan 7, expression 11, reverb 15 and chorus 19, as on the line above.
        want.Vol[c] = uint8_t(1 + i);
        want.Pan[c] = uint8_t(5 + i);
        want.Exp[c] = uint8_t(9 + i);
        want.Rev[c] = uint8_t(13 + i);
        want.Chr[c] = uint8_t(17 + i);
    }
    // The --bank pairs split into their two halves, in the order banjo, guitar, mandolin, fiddle.
    // The fiddle's 127:0 makes sure that a zero after the colon is taken as a value.
    const uint8_t msb[] = {1, 3, 5, 127}, lsb[] = {2, 4, 6, 0};
    for (int i = 0; i < 4; ++i) {
        want.Bank_M[i + 1] = msb[i];
        want.Bank_L[i + 1] = lsb[i];
    }
    expectSameRecord(p.req.scr, want);
}

// The loops walk the band's own table, so a style added there is tested without a change here.
TEST(Options, EveryStyleLabelIsAcceptedWithoutRegardToCaseAndBlanks) {
    for (const bandMember& m : band())
        for (size_t i = 0; i < m.styles.size(); ++i) {
            std::string typed;
            // Drops the blanks and raises the letters, so "Old Time 4" is typed as OLDTIME4. The
            // cast matters because toupper is undefined for a negative char.
            for (char c : std::string(m.styles[i].label))
                if (c != ' ') typed += char(toupper(static_cast<unsigned char>(c)));
            SCOPED_TRACE(std::string(m.name) + " " + typed);
            // The option is built from the member's name, so a name in the table must be spelled
            // like its option.
            parsed p = parse({std::string("--") + m.name, typed, "x.rag"});
            ASSERT_EQ(p.status, cli::kProceed) << p.err;
            // m.style is a pointer to a member of the record: it picks the field that holds this
            // instrument's style, so one check serves the whole band.
            EXPECT_EQ(p.req.scr.*m.style, static_cast<int>(i));
        }
    // The other way round: blanks too many, at both ends and between the words, are ignored as
    // well.
    parsed spaced = parse({"--guitar", "  carter   4 ", "x.rag"});
    EXPECT_EQ(spaced.req.scr.Garr, 5);
}

// A name the loose match cannot tell from another could never be chosen.
TEST(Options, LooseNamesAreUnambiguous) {
    for (int module = 0; module < kModules; ++module) {
        // A fresh set for each module, since a tone is looked up in one module's table and the
        // same name in two modules is no clash. insert reports false for a name already there,
        // which is the failure looked for.
        std::set<std::string> seen;
        for (const std::string& name : cli::toneNames(module))
            EXPECT_TRUE(seen.insert(cli::looseName(name)).second) << name << " of module " << module;
    }
    for (const bandMember& m : band()) {
        // Each instrument has its own style option, so labels need to differ only within one
        // instrument's list.
        std::set<std::string> seen;
        for (const styleEntry& s : m.styles)
            EXPECT_TRUE(seen.insert(cli::looseName(s.label)).second) << s.label;
    }
}

// With no --tone on the line, choosing a module must also load that module's programs for the four
// instruments, not just store its number.
TEST(Options, ModuleSetsItsToneTableAndPresets) {
    // typed is the argument as given; the rest is what the record must then hold.
    struct tcase {
        const char* typed;
        int         module;
        uint8_t     banjo, guitar, mandolin, fiddle;
    };
    // A module may be typed by a short name, a longer name or its number: "LA" and "2" must give
    // the same row. GM and GS share their programs, and Num and Bank set all four to 0.
    const tcase cases[] = {
        {"GM", 0, 105, 24, 25, 110},  {"gs module", 1, 105, 24, 25, 110}, {"LA", 2, 16, 60, 58, 53},
        {"num", 3, 0, 0, 0, 0},       {"Bank 8-16", 4, 0, 0, 0, 0},       {"2", 2, 16, 60, 58, 53},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.typed);
        parsed p = parse({"--module", c.typed, "x.rag"});
        ASSERT_EQ(p.status, cli::kProceed) << p.err;
        EXPECT_EQ(p.req.scr.module, c.module);
        // Indexes 1 to 4 are MIDI channels 2 to 5, the banjo, guitar, mandolin and fiddle in that
        // order.
        EXPECT_EQ(p.req.scr.PChg[1], c.banjo);
        EXPECT_EQ(p.req.scr.PChg[2], c.guitar);
        EXPECT_EQ(p.req.scr.PChg[3], c.mandolin);
        EXPECT_EQ(p.req.scr.PChg[4], c.fiddle);
    }
}

TEST(Options, TonesAreNamedInTheModuleInForceWhereverItStands) {
    // The tone comes first on the line, the module that names it after.
    parsed p = parse({"--tone", "guitar=bank3-5", "--module", "Bank", "x.rag"});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    // The tone can be looked up only after the whole line is read: taken at once, bank3-5 would be
    // sought in the default module's table. The number fits banks of 16 counted from 1: (3 - 1) *
    // 16 + (5 - 1) = 36.
    EXPECT_EQ(p.req.scr.PChg[2], 36);
    // The banjo was given no tone, so it holds the Bank module's own 0. The module's programs must
    // go in first and the named tones on top, or the guitar's 36 would be lost.
    EXPECT_EQ(p.req.scr.PChg[1], 0);

    // A tone without an instrument goes to all four, here found in the table of the default
    // module.
    parsed all = parse({"--tone", "VIOLIN", "x.rag"});
    ASSERT_EQ(all.status, cli::kProceed) << all.err;
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(all.req.scr.PChg[c], 40);

    // The LA table's last name ends in two blanks that nobody types.
    parsed jungle = parse({"--module", "LA", "--tone", "fiddle=jungletune", "x.rag"});
    // The typed name is all small letters and has no blanks at its end, yet it must find the last
    // entry, program 127.
    EXPECT_EQ(jungle.req.scr.PChg[4], 127);
}

TEST(Options, PracticeOptionsAndWhichOptionsWinOverTheChart) {
    parsed none = parse({"tune.rag"});
    ASSERT_EQ(none.status, cli::kProceed) << none.err;
    // With no options at all, nothing may beat the chart's own head lines.
    EXPECT_FALSE(none.req.practice.wins.any());

    // One long line mixes practice options with window settings, so the wins flags checked below
    // have both set and unset places. The -3 must be read as the value of --transpose although it
    // starts with a dash, and --solo takes its names in either case.
    parsed p = parse({"--transpose", "-3", "--capo", "banjo=2,mandolin=7", "--mute", "fiddle", "--solo",
                      "Banjo,guitar", "--times", "3", "--tempo-step", "10", "--tempo-step-every", "2", "--tempo-max", "150", "--count-in", "2", "--count-in-volume", "70", "--swing", "60", "--humanize", "--seed", "42", "--bass", "walking", "--tone", "bass=33", "--pan", "bass=20",
                      "--mute", "bass", "--tempo", "90", "--guitar", "Carter",
                      "--tone", "fiddle=40", "--volume", "banjo=90", "tune.rag"});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    const practiceSettings& got = p.req.practice;
    EXPECT_EQ(got.transpose, -3);
    // The five places are banjo, guitar, mandolin, fiddle and bass. An instrument left out of the
    // list keeps 0, no capo.
    EXPECT_EQ(got.capo, (std::array<int, kParts>{2, 0, 7, 0, 0}));
    // Without an instrument the capo goes on each one that has frets.
    parsed all = parse({"--capo", "3", "tune.rag"});
    ASSERT_EQ(all.status, cli::kProceed) << all.err;
    // The fiddle and the bass are passed over here without an error, while naming either of them
    // with a capo is refused.
    EXPECT_EQ(all.req.practice.capo, (std::array<int, kParts>{3, 3, 3, 0, 0}));
    // This is the long line again, not the capo one. Its two --mute options add up: the later one
    // for the bass does not undo the fiddle's.
    EXPECT_EQ(got.mute, (std::array<bool, kParts>{false, false, false, true, true}));
    EXPECT_EQ(got.solo, (std::array<bool, kParts>{true, true, false, false, false}));
    EXPECT_EQ(got.times, 3);
    EXPECT_EQ(got.tempoStep, 10);
    EXPECT_EQ(got.tempoStepEvery, 2);
    EXPECT_EQ(got.tempoLimit, 150);
    EXPECT_EQ(got.countIn, 2);
    EXPECT_EQ(got.countInVolume, 70);
    EXPECT_EQ(got.swing, 60);
    EXPECT_TRUE(got.humanize);
    EXPECT_EQ(got.seed, 42u);
    // Walking is the second bass style in the list, so it is stored as 1.
    EXPECT_EQ(got.bass, 1);
    // The bass is split between two places: its tone goes to the practice settings and leaves
    // PChg[5] at its first value, while its pan goes into the record at index 5. Code that changes
    // either must keep to this split.
    EXPECT_EQ(got.bassProgram, 33);
    EXPECT_EQ(p.req.scr.Pan[5], 20);
    EXPECT_EQ(p.req.scr.PChg[5], initialScript().PChg[5]);
    // A flag is set because the option was given, so --tempo sets one and the absent --module does
    // not.
    EXPECT_TRUE(got.wins.tempo);
    EXPECT_FALSE(got.wins.module);
    // Only --guitar was on the line. This array has four places, as the bass style is kept apart
    // from the band's.
    EXPECT_EQ(got.wins.style, (std::array<bool, kStringBand>{false, true, false, false}));
    // Each channel holds a set of bits that tells which of its values the line gave: the banjo's
    // volume, the fiddle's program, and the bass's program and pan together. The empty braces set
    // the other places to 0, so comparing whole arrays also proves that no other value claims to
    // win.
    std::array<uint8_t, 16> channels{};
    channels[1] = valueVolume;
    channels[4] = valueProgram;
    channels[5] = valueProgram | valuePan;
    EXPECT_EQ(got.wins.channel, channels);
    // A tempo percent scales the chart's tempos: the record's tempo wins nothing.
    parsed percent = parse({"--tempo", "75%", "tune.rag"});
    ASSERT_EQ(percent.status, cli::kProceed) << percent.err;
    EXPECT_EQ(percent.req.practice.tempoPercent, 75);
    EXPECT_FALSE(percent.req.practice.wins.tempo);
    EXPECT_EQ(percent.req.scr.tempo, initialScript().tempo);
}

// --click takes an optional list of beats: a word after it that names none
// is the chord text.
TEST(Options, ClickNamesItsBeatsOrClicksEveryBeat) {
    // The beats are a bit mask with beat 1 in the lowest bit: "2,4" sets bits 1 and 3, 2 + 8 = 10,
    // written 0b1010. No --click leaves 0, and --click without a list gives kEveryBeat.
    const struct {
        std::vector<std::string> args;
        uint32_t beats;
    } cases[] = {
        {{"--click", "2,4", "tune.rag"}, 0b1010},
        {{"--click", "tune.rag"}, kEveryBeat},
        {{"tune.rag", "--click"}, kEveryBeat},
        {{"--click=every", "tune.rag"}, kEveryBeat},
        {{"--click", "1", "tune.rag"}, 0b0001},
        {{"tune.rag"}, 0},
    };
    for (const auto& c : cases) {
        parsed p = parse(c.args);
        ASSERT_EQ(p.status, cli::kProceed) << p.err;
        EXPECT_EQ(p.req.practice.clickBeats, c.beats);
        // Shows where the word after --click went: tune.rag must come through as the input, and a
        // list such as 2,4 must not.
        EXPECT_EQ(p.req.inputs, std::vector<std::string>{"tune.rag"});
    }
    // The bars to play: from and to, or a section's name.
    parsed bars = parse({"--from", "5", "--to", "8", "tune.rag"});
    ASSERT_EQ(bars.status, cli::kProceed) << bars.err;
    EXPECT_EQ(bars.req.practice.bars.from, 5);
    EXPECT_EQ(bars.req.practice.bars.to, 8);
    parsed section = parse({"--section", "B", "tune.rag"});
    ASSERT_EQ(section.status, cli::kProceed) << section.err;
    EXPECT_EQ(section.req.practice.section, "B");
    // --tab's list likewise, given last.
    parsed tab = parse({"tune.rag", "--tab"});
    ASSERT_EQ(tab.status, cli::kProceed) << tab.err;
    // With no word left after it, --tab must neither fail for want of a list nor take back the
    // chord text already read.
    EXPECT_TRUE(tab.req.tab);
    EXPECT_EQ(tab.req.inputs, std::vector<std::string>{"tune.rag"});
}

// Each line must give the usage status, a message that says what would have been right, and an
// empty standard output.
TEST(Options, BadUsageIsRefusedWithTheValidChoices) {
    struct tcase {
        std::vector<std::string> args;
        std::string              says; // part of the message
    };
    // Many numbers lie one step outside their range, so a limit moved by one fails here: tempo 19
    // and 241 for 20 to 240, percent 24 and 401 for 25 to 400, fret 8 for 0 to 7, swing 76 for 50
    // to 75. Other rows hold options that cannot stand together, such as two outputs sent to
    // standard output. The empty list at the end is a command without arguments.
    const tcase cases[] = {
        {{"--banjo", "Scruggs", "x.rag"}, "\"Scruggs\" is not a banjo style; choose one of: Rest, Back Up, Trv Role,"},
        {{"--guitar", "Rest", "x.rag"}, "Arpeggio, SoftArpeggio"},
        {{"--module", "MT32", "x.rag"}, "choose one of: GM, GS, LA, Num, Bank"},
        {{"--module", "5", "x.rag"}, "choose one of: GM, GS, LA, Num, Bank"},
        {{"--tempo", "19", "x.rag"}, "20 to 240"},
        {{"--tempo", "241", "x.rag"}, "20 to 240"},
        {{"--tempo", "fast", "x.rag"}, "--tempo"},
        {{"--tempo", "24%", "x.rag"}, "25% to 400%"},
        {{"--tempo", "401%", "x.rag"}, "25% to 400%"},
        {{"--tempo", "%", "x.rag"}, "25% to 400%"},
        {{"--click", "2,5", "x.rag"}, "\"5\" is not a beat: give beats from 1 to 4"},
        {{"--click-volume", "128", "x.rag"}, "0 to 127"},
        {{"--from", "0", "x.rag"}, "out of range"},
        {{"--from", "5", "--to", "4", "x.rag"}, "bar 4 comes before --from's bar 5"},
        {{"--section", "A", "--from", "2", "x.rag"}, "excludes"},
        {{"--volume", "banjo=128", "x.rag"}, "\"128\" is not a value from 0 to 127"},
        {{"--pan", "viola=3", "x.rag"}, "choose banjo, guitar, mandolin or fiddle"},
        {{"--bank", "guitar=8", "x.rag"}, "MSB:LSB"},
        {{"--tone", "guitar=Nylon", "x.rag"}, "perhaps: Nylon-str.Gtr"},
        {{"--tone", "guitar=128", "x.rag"}, "program number 0 to 127"},
        {{"-o", "out.mid", "a.rag", "b.rag"}, "give one chord text"},
        {{"--svg", "a.svg", "a.rag", "b.rag"}, "give one chord text"},
        {{"-o", "-", "--fingerings", "a.rag"}, "standard output"},
        {{"--wav", "a.wav", "--soundfont", "/nonexistent/gm.sf2", "a.rag"}, "cannot read the SoundFont /nonexistent/gm.sf2"},
        {{"-o", "-", "--wav", "-", "a.rag"}, "standard output for more than one output"},
        {{"--wav", "-", "--audio", "-", "a.rag"}, "standard output for more than one output"},
        {{"--audio", "a.aiff", "a.rag"}, "end it in .wav, .flac, .ogg or .mp3"},
        {{"--render-threads", "0", "--wav", "a.wav", "a.rag"}, "--render-threads"},
        {{"--loop", "a.rag"}, "--loop requires --play"},
        {{"--audio-driver", "alsa", "a.rag"}, "--audio-driver requires --play"},
        {{"--play", "a.rag", "b.rag"}, "give one chord text"},
        {{"--list-tones", "XG"}, "choose one of: GM, GS, LA, Num, Bank"},
        {{"a.rag", "--list-tones", "GM"}, "CHORD_TEXT excludes --list-tones"},
        {{"--audio", "", "a.rag"}, "--audio: an empty file name names no file"},
        {{"--swing", "a.rag"}, "--swing"},
        {{"--transpose", "12", "x.rag"}, "-11 to 11"},
        {{"--capo", "banjo=8", "x.rag"}, "\"8\" is not a fret from 0 to 7"},
        {{"--capo", "viola=2", "x.rag"}, "choose banjo, guitar, mandolin or fiddle"},
        {{"--mute", "viola", "x.rag"}, "\"viola\" is not an instrument"},
        {{"--solo", "banjo,cello", "x.rag"}, "\"cello\" is not an instrument"},
        {{"--times", "0", "x.rag"}, "1 to 99"},
        {{"--tempo-step", "-101", "x.rag"}, "-100 to 100"},
        {{"--tempo-step-every", "0", "x.rag"}, "1 to 99"},
        {{"--tempo-max", "241", "x.rag"}, "20 to 240"},
        {{"--count-in", "5", "x.rag"}, "0 to 4"},
        {{"--bass", "funk", "x.rag"}, "\"funk\" is not a bass style; choose one of: Two Beat, Walking, Waltz"},
        {{"--capo", "bass=2", "x.rag"}, "the bass has no frets and takes no capo"},
        {{"--capo", "fiddle=3", "x.rag"}, "the fiddle has no frets and takes no capo; choose the banjo, guitar or mandolin"},
        {{"--swing", "76", "x.rag"}, "50 to 75"},
        {{"--seed", "-1", "x.rag"}, "--seed"},
        {{"--count-in-volume", "128", "x.rag"}, "0 to 127"},
        {{}, "no chord text given"},
    };
    for (const tcase& c : cases) {
        // The cases have no names, so the joined arguments tell which one failed.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        parsed p = parse(c.args);
        EXPECT_EQ(p.status, cli::kUsageError);
        // Only a part of the message is looked for, so its other words may change without breaking
        // the case.
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(Options, SoundFontComesFromTheOptionThenTheEnvironment) {
    // The streams and the request are shared by all the calls below, and err gathers the messages
    // of each. Every search is therefore for words that belong to one refusal only.
    std::ostringstream out, err;
    cli::request req;
    const std::string dir = convtest::tempDir();
    const std::string font = dir + "/font.sf2", notFont = dir + "/tune.mid";
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // These 12 bytes, a RIFF header of kind sfbk, are enough for the parser to accept the file.
    convtest::writeText(font, std::string("RIFF\0\0\0\0sfbk", 12));
    // MThd opens a MIDI file, so this one exists and can be read but is of the wrong kind.
    convtest::writeText(notFont, "MThd");
    const std::vector<std::string> wav = {"--wav", "a.wav", "a.rag"};
    ASSERT_EQ(cli::parseCommandLine(wav, req, out, err, font.c_str()), cli::kProceed) << err.str();
    EXPECT_EQ(req.soundfont, font);
    // A path from the environment is checked like one from the option, and the message says where
    // it came from, since the user did not type it on this line.
    EXPECT_EQ(cli::parseCommandLine(wav, req, out, err, "/nonexistent.sf2"), cli::kUsageError);
    EXPECT_NE(err.str().find("/nonexistent.sf2 (from TRV_SOUNDFONT)"), std::string::npos) << err.str();
    EXPECT_EQ(cli::parseCommandLine({"--wav", "a.wav", "--soundfont", notFont, "a.rag"}, req, out, err),
              cli::kUsageError);
    EXPECT_NE(err.str().find("is not a SoundFont"), std::string::npos) << err.str();
    // With a good --soundfont the bad path in the environment must not matter: it is neither used
    // nor a reason to refuse.
    ASSERT_EQ(cli::parseCommandLine({"--wav", "a.wav", "--soundfont", font, "a.rag"}, req, out, err,
                                    "/nonexistent.sf2"),
              cli::kProceed);
    EXPECT_EQ(req.soundfont, font);
}

TEST(Options, HelpAndVersionPrintAndStop) {
    parsed help = parse({"--help"});
    // Help that was asked for is a success, unlike a usage error.
    EXPECT_EQ(help.status, 0);
    // This list is kept by hand: a new option is checked against the help text only once it is
    // added here.
    for (const char* option : {"--output", "--wav", "--soundfont", "--svg", "--fingerings", "--module", "--tempo",
                               "--banjo", "--guitar", "--mandolin", "--fiddle", "--tone", "--volume", "--pan",
                               "--expression", "--reverb", "--chorus", "--bank", "--list-styles", "--list-tones",
                               "--audio", "--render-threads", "--play", "--loop", "--audio-driver",
                               "--transpose", "--capo", "--mute", "--solo", "--times", "--tempo-step", "--tempo-step-every", "--tempo-max", "--no-settings",
                               "--count-in", "--count-in-volume", "--click", "--click-volume", "--from", "--to", "--section", "--swing", "--humanize", "--seed", "--bass"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // The lambda is called on the spot to split the help into lines, and the loop keeps the vector
    // it returns alive. No line may be longer than 80 characters, the width of a common terminal.
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             std::istringstream in(help.out);
             for (std::string l; std::getline(in, l);) lines.push_back(l);
             return lines;
         }())
        EXPECT_LE(line.size(), 80u) << line;

    parsed version = parse({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the very start, so this says that the text begins
    // with the program's name.
    EXPECT_EQ(version.out.rfind("trv_conv ", 0), 0u);
}

TEST(Options, ListingsNeedNoChordText) {
    parsed tones = parse({"--module", "LA", "--list-tones"});
    ASSERT_EQ(tones.status, cli::kProceed) << tones.err;
    // --list-tones without a name lists the module chosen by --module, here LA as 2; with a name,
    // as below, it lists that one.
    EXPECT_EQ(tones.req.listTones, 2);
    parsed named = parse({"--list-tones", "num"});
    EXPECT_EQ(named.req.listTones, 3);
    parsed styles = parse({"--list-styles"});
    EXPECT_EQ(styles.status, cli::kProceed);
    EXPECT_TRUE(styles.req.listStyles);
}

} // namespace
