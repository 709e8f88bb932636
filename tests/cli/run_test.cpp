// run_test.cpp -- the command line from arguments to files: the same file as
// the window's for the same settings, where outputs go, and failures that
// name their file and leave nothing behind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What the user would see of one command: the exit status and the text on each stream.
struct ran {
    int         status;
    std::string out, err;
};

// Parses and then runs, and a line the parser stops at, such as a bad option, keeps the parser's
// status and converts nothing. Since the run writes to the streams handed in, a file sent to
// standard output ends up in r.out.
ran run(const std::vector<std::string>& args) {
    ran r;
    cli::request req;
    std::ostringstream out, err;
    r.status = cli::parseCommandLine(args, req, out, err);
    if (r.status == cli::kProceed) r.status = cli::runRequest(req, out, err, false);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The files in dir, by name.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is read in no fixed order, so the names are sorted to compare with a written
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// No $* head lines here, so only the options and the initial record decide how it sounds.
const char kPlainTune[] = "$4/4\n|G   |C   |G / D7/ |G   !\n|Em  |C   |D . . . |G   !\n";

// Head lines that set tempo, a style and a channel value: they beat the
// options as they beat the window's controls.
const char kTuneWithHeadLines[] = "$4/4\n$*TRV:Tempo=100\n$*GUITAR:Stroke\n$*CH3:Vol=50\n|G   |C   |D   |G   !\n";

// Each case reaches its settings twice, by options and by writing the record directly, and the two
// files must agree byte for byte.
TEST(Run, SameSettingsAsTheWindowGiveTheSameFile) {
    struct tcase {
        const char*                     name;
        const char*                     text;
        std::vector<std::string>        args;
        std::function<void(trvScript&)> window; // what the window's controls did to its record
    };
    const tcase cases[] = {
        {"all settings", kPlainTune,
         {"--module", "GM", "--tempo", "140", "--banjo", "old time", "--guitar", "carter 4", "--mandolin", "Cross",
          "--fiddle", "Cajun", "--tone", "fiddle=Viola,guitar=AcSteelGuit", "--volume", "banjo=90", "--pan",
          "guitar=30,mandolin=100", "--expression", "fiddle=120", "--reverb", "40", "--chorus", "mandolin=0"},
         [](trvScript& s) {
             s.module = 0; // GM: the presets are GS's again
             s.tempo = 140;
             s.Barr = 4;
             s.Garr = 5;
             s.Marr = 3;
             s.Farr = 3;
             s.PChg[4] = 41;
             s.PChg[2] = 25;
             s.Vol[1] = 90;
             s.Pan[2] = 30;
             s.Pan[3] = 100;
             s.Exp[4] = 120;
             // --reverb 40 names no instrument, so it goes to all four.
             for (int c = 1; c <= 4; ++c) s.Rev[c] = 40;
             s.Chr[3] = 0;
         }},
        {"LA tones", kPlainTune, {"--module", "la module", "--tone", "banjo=Koto"},
         [](trvScript& s) {
             // Module LA brings its own programs, 60, 58 and 53 here; the banjo's would be 16, but
             // Koto, 105, takes its place.
             s.module = 2;
             s.PChg[1] = 105;
             s.PChg[2] = 60;
             s.PChg[3] = 58;
             s.PChg[4] = 53;
         }},
        {"banks", kPlainTune, {"--bank", "guitar=8:1"},
         [](trvScript& s) {
             s.Bank_M[2] = 8;
             s.Bank_L[2] = 1;
         }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        trvScript window = initialScript();
        c.window(window);
        // Starts at a value that is not success, so the check below also fails if the conversion
        // never reports a result. Without that check two conversions that both gave nothing would
        // pass as equal.
        int result = -1;
        const Bytes want = convtest::convert(c.text, window, &result);
        ASSERT_EQ(result, 0);

        const std::string dir = convtest::tempDir();
        convtest::writeText(dir + "/tune.rag", c.text);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {dir + "/tune.rag", "-o", dir + "/cli.mid"});
        ran r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(smftest::readFile(dir + "/cli.mid"), want);
    }
    // An option given wins over the chart's head line for the same setting;
    // a head line no option contradicts (the guitar's style) stays in force.
    trvScript window = initialScript();
    window.tempo = 200;
    window.Vol[2] = 30;
    // The expected text leaves out the two head lines the options beat, Tempo and Vol, and keeps
    // the guitar's Stroke. CH3 is the guitar's channel, index 2 in the record, so --volume
    // guitar=30 is for the same setting as Vol=50.
    const Bytes want = convtest::convert("$4/4\n$*GUITAR:Stroke\n|G   |C   |D   |G   !\n", window);
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", kTuneWithHeadLines);
    ran r = run({"--tempo", "200", "--volume", "guitar=30", dir + "/tune.rag", "-o", dir + "/cli.mid"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(smftest::readFile(dir + "/cli.mid"), want);
    // Guards the test itself: with all the head lines in place the same record gives another file,
    // so the match above does show that the options won.
    EXPECT_NE(want, convtest::convert(kTuneWithHeadLines, window));
}

TEST(Run, DashWritesTheFileToStandardOutputAndNothingElsewhere) {
    const std::string dir = convtest::tempDir();
    // The run's temporary folder is a separate empty one, so a file left there would be seen.
    const std::string tmp = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", kPlainTune);
    const char* oldTmp = getenv("TMPDIR");
    // The value is copied because the text getenv points to may change once setenv is called.
    const std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    ran r = run({dir + "/tune.rag", "-o", "-"});
    // Put back before the first ASSERT, which would leave the test early and pass the changed
    // folder on to later ones. A variable that was not set is removed again, not set to nothing.
    if (oldTmp) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");

    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output must hold the MIDI file and nothing more; a single message among the bytes
    // would spoil it.
    EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), convtest::convert(kPlainTune));
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"tune.rag"});
    EXPECT_TRUE(filesIn(tmp).empty());
}

TEST(Run, WithoutOutputEachChordTextGetsItsFileBesideIt) {
    const std::string dir = convtest::tempDir();
    for (const char* name : {"reel.rag", "waltz.txt", "plain"}) convtest::writeText(dir + "/" + name, kPlainTune);
    // Three kinds of name: .rag and .txt give way to .mid, and a name without an ending gets it
    // added.
    ran r = run({dir + "/reel.rag", dir + "/waltz.txt", dir + "/plain"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"plain", "plain.mid", "reel.mid", "reel.rag", "waltz.mid",
                                                      "waltz.txt"}));
    EXPECT_EQ(smftest::readFile(dir + "/reel.mid"), convtest::convert(kPlainTune));

    // The dot in the folder's name is not an ending; only the last part of the path counts.
    EXPECT_EQ(cli::besideInput("tunes.d/reel", ".mid"), "tunes.d/reel.mid");
    // A dot at the start marks a hidden file and not an ending, or the name would shrink to .mid.
    EXPECT_EQ(cli::besideInput("./.hidden", ".mid"), "./.hidden.mid");
}

// Paths of 300 bytes and more, in folders of ordinary length, convert as
// short ones do, named by -o or beside the chord text.
TEST(Run, LongPathsConvertLikeShortOnes) {
    // Each turn of the loop adds 61 bytes, so the path passes 300 while no single folder name is
    // longer than 60.
    std::string dir = convtest::tempDir();
    while (dir.size() < 300) dir += "/" + std::string(60, 'd');
    fs::create_directories(dir);
    convtest::writeText(dir + "/reel.rag", kPlainTune);
    ran named = run({dir + "/reel.rag", "-o", dir + "/named.mid"});
    ASSERT_EQ(named.status, 0) << named.err;
    ran beside = run({dir + "/reel.rag"});
    ASSERT_EQ(beside.status, 0) << beside.err;
    for (const char* out : {"/named.mid", "/reel.mid"})
        EXPECT_EQ(smftest::readFile(dir + out), convtest::convert(kPlainTune)) << out;
}

// -j N converts N chord texts at once: every file, message and the exit
// status are those of the texts converted one by one, the messages in the
// order the texts were given.
TEST(Run, TextsConvertedAtOnceGiveWhatEachGivesAlone) {
    // Good texts stand among ones with odd chords such as Xq, so there are messages whose order
    // can be compared.
    const char* const tunes[] = {kPlainTune, kTuneWithHeadLines, "$3/4\n|G |Xq |D7 |G |\n", kPlainTune,
                                 "|C   |F / G |\n|Zz  |C   !\n"};
    // Writes the tunes into dir as tune0.rag to tune4.rag and returns their paths. After the third
    // it adds a text that does not exist, so a failure falls in the middle and two more texts
    // follow it.
    auto songbook = [&](const std::string& dir) {
        std::vector<std::string> args;
        for (size_t i = 0; i < std::size(tunes); ++i) {
            const std::string name = dir + "/tune" + std::to_string(i) + ".rag";
            convtest::writeText(name, tunes[i]);
            args.push_back(name);
            if (i == 2) args.push_back(dir + "/missing.rag");
        }
        return args;
    };
    const std::string oneDir = convtest::tempDir(), atOnceDir = convtest::tempDir();
    std::vector<std::string> one = songbook(oneDir), atOnce = songbook(atOnceDir);
    one.insert(one.begin(), {"-j", "1"});
    atOnce.insert(atOnce.begin(), {"-j", "4"});
    const ran alone = run(one), together = run(atOnce);
    // missing.rag cannot be read, and one failed text is enough for status 1.
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(together.status, alone.status);
    std::string aloneErr = alone.err;
    // Messages hold full paths, so the first run's folder is replaced by the second's before the
    // texts are compared.
    for (size_t at; (at = aloneErr.find(oneDir)) != std::string::npos;) aloneErr.replace(at, oneDir.size(), atOnceDir);
    EXPECT_EQ(together.err, aloneErr);
    EXPECT_NE(together.err.find("missing.rag"), std::string::npos);
    EXPECT_NE(together.err.find("Xq"), std::string::npos);
    // The lists are compared first, because the loop below goes by the first folder and would not
    // notice an extra file in the second.
    EXPECT_EQ(filesIn(atOnceDir), filesIn(oneDir));
    for (const std::string& name : filesIn(oneDir))
        EXPECT_EQ(smftest::readFile(atOnceDir + "/" + name), smftest::readFile(oneDir + "/" + name)) << name;
}

TEST(Run, FailuresNameTheFileAndLeaveNothingBehind) {
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/good.rag", kPlainTune);
    const std::string missing = dir + "/missing.rag";

    // One bad chord text among good ones: the others are still converted.
    ran some = run({missing, dir + "/good.rag"});
    EXPECT_EQ(some.status, 1);
    EXPECT_NE(some.err.find(missing + ": cannot open or read the chord text"), std::string::npos) << some.err;
    // good.mid stays in the folder from here on, which is why the cases below allow it.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"good.mid", "good.rag"}));

    struct tcase {
        std::vector<std::string> args;
        std::string              named; // the file the message names
    };
    const std::string nowhere = dir + "/no/such/folder";
    // Three cases send an output to a folder that does not exist. The last names the chord text as
    // its own output, which must be refused because writing it would replace the tune.
    const tcase cases[] = {
        {{dir + "/good.rag", "-o", nowhere + "/x.mid"}, nowhere + "/x.mid: cannot create the output file"},
        {{dir + "/good.rag", "-o", dir + "/x.mid", "--svg", nowhere + "/x.svg"}, nowhere + "/x.svg: "},
        {{dir + "/good.rag", "-o", dir + "/x.mid", "--wav", nowhere + "/x.wav"}, nowhere + "/x.wav: "},
        {{dir + "/good.rag", "-o", dir + "/good.rag"}, dir + "/good.rag: the output file is the chord text itself"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.named);
        // Removes what the case before may have written, so each starts alike; remove does nothing
        // if the file is not there.
        fs::remove(dir + "/x.mid");
        ran r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // x.mid may remain: where only the SVG or the WAV fails, the MIDI file is a result of its
        // own. Any other new name is a leftover.
        for (const std::string& f : filesIn(dir))
            EXPECT_TRUE(f == "good.rag" || f == "good.mid" || f == "x.mid") << "left behind: " << f;
    }
}

TEST(Run, FingeringsAloneWriteNoFile) {
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", "|G   |C   |\n");
    ran r = run({"--fingerings", dir + "/tune.rag"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"tune.rag"});
    // Each chord starts a line of its own, in the order of the tune: G opens the output and C
    // follows after a line break.
    EXPECT_EQ(r.out.substr(0, 2), "G ");
    EXPECT_NE(r.out.find("\nC "), std::string::npos);
}

TEST(Run, ListingsShowTheWindowsNames) {
    ran styles = run({"--list-styles"});
    ASSERT_EQ(styles.status, 0);
    EXPECT_NE(styles.out.find("  Trv Role (default): a three-finger roll"), std::string::npos) << styles.out;
    // Every style says what it sounds like.
    std::istringstream lines(styles.out);
    // Styles are the lines indented by two blanks; the instruments' headings are not indented and
    // are passed over.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  ", 0) == 0) {
            ASSERT_NE(line.find(": "), std::string::npos) << line;
            // The difference counts the colon and the blank as well, so more than 20 means at
            // least 19 characters of description.
            EXPECT_GT(line.size() - line.find(": "), 20u) << line;
        }
    // Both searches must end at the same place: the first "guitar" in the output is its heading,
    // with Arpeggio as the first style below it.
    EXPECT_EQ(styles.out.find("guitar (--guitar)\n  Arpeggio"), styles.out.find("guitar"));

    ran tones = run({"--list-tones", "LA"});
    ASSERT_EQ(tones.status, 0);
    // The mark in brackets shows whose program this is when the module is chosen: 16 is the
    // banjo's in LA.
    EXPECT_NE(tones.out.find("   16  Harpsi 1          (banjo)\n"), std::string::npos) << tones.out;
    // The listing prints the name as the table has it, with the two blanks at its end.
    EXPECT_NE(tones.out.find("  127  JungleTune  \n"), std::string::npos);
}

} // namespace
