// settings_file_test.cpp -- the user's settings file under a HOME of the
// test's own: what it sets, what wins over it, and the lines it ignores.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/options.h"
#include "cli/settings_file.h"
#include "conversion/trv_conv.h"
#include "support/convert.h"

namespace {

// HOME is a fresh folder for the test, XDG_CONFIG_HOME unset; both are put
// back afterwards.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
        home = convtest::tempDir();
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        chart = home + "/tune.rag";
        convtest::writeText(chart, "$4/4\n|G |C |D7 |G |\n");
    }
    void TearDown() override {
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }
    void settings(const std::string& text, const std::string& folder = "") {
        const std::string dir = (folder.empty() ? home + "/.config" : folder) + "/trv-conv";
        std::filesystem::create_directories(dir);
        convtest::writeText(dir + "/settings", text);
    }
    struct parsed {
        int          status;
        cli::request req;
        std::string  err;
    };
    static parsed parse(const std::vector<std::string>& args) {
        parsed p;
        std::ostringstream out, err;
        p.status = cli::parseCommandLine(args, p.req, out, err);
        p.err = err.str();
        return p;
    }
    // The file the conversion writes for the request, as trv_conv would.
    std::string converted(const cli::request& req, const std::string& text) {
        trvScript scr = req.scr;
        const std::string out = home + "/out.mid";
        scr.textName = text;
        scr.smfName = out;
        conversionExtras extras;
        extras.practice = req.practice;
        EXPECT_EQ(convertByScript(&scr, extras), convOk);
        return convtest::readText(out);
    }
    std::string withOptions(const std::vector<std::string>& args, const std::string& text) {
        std::vector<std::string> all = args;
        all.push_back("--no-settings");
        all.push_back(text);
        const parsed p = parse(all);
        EXPECT_EQ(p.status, cli::kProceed) << p.err;
        return converted(p.req, text);
    }

    std::vector<std::pair<std::string, std::string>> saved;
    std::string home, chart;
};

} // namespace

TEST_F(SettingsFile, SetsTheDefaultsAsTheSameOptionsWould) {
    settings("# my defaults\n\ntempo = 100\n  guitar=carter  \nvolume = banjo=90\ncount-in = 2\n");
    const parsed p = parse({chart});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.req.scr.tempo, 100);
    EXPECT_EQ(p.req.practice.countIn, 2);
    EXPECT_FALSE(p.req.practice.wins.any()) << "the settings file wins over no chart line";
    EXPECT_TRUE(converted(p.req, chart) ==
                withOptions({"--tempo", "100", "--guitar", "carter", "--volume", "banjo=90", "--count-in", "2"}, chart));
}

// The command line wins over a chart's line, which wins over the settings
// file, which wins over the built-in default.
TEST_F(SettingsFile, TheChartsLinesAndTheCommandLineWinOverIt) {
    settings("tempo = 100\nguitar = carter\nvolume = banjo=90\n");
    const std::string headed = home + "/headed.rag";
    convtest::writeText(headed, "$*TRV:Tempo=80\n$*CH2:Vol=70\n|G |C |D7 |G |\n");

    // The chart sets the tempo and the banjo's volume; the guitar's style is the file's.
    const parsed alone = parse({headed});
    ASSERT_EQ(alone.status, cli::kProceed) << alone.err;
    EXPECT_TRUE(converted(alone.req, headed) == withOptions({"--guitar", "carter"}, headed));

    // The command line over both; its own --volume item after the file's.
    const parsed given = parse({headed, "--tempo", "90", "--volume", "banjo=60", "--guitar", "arpeggio"});
    ASSERT_EQ(given.status, cli::kProceed) << given.err;
    EXPECT_EQ(given.err, "") << "a setting the command line gives is no warning";
    EXPECT_TRUE(converted(given.req, headed) ==
                withOptions({"--tempo", "90", "--volume", "banjo=60", "--guitar", "arpeggio"}, headed));

    // --no-settings: the built-in defaults under the chart's lines.
    const parsed none = parse({headed, "--no-settings"});
    ASSERT_EQ(none.status, cli::kProceed);
    EXPECT_TRUE(converted(none.req, headed) == withOptions({}, headed));
}

// A line that reads wrong is a warning with its line number, and the rest
// still apply; nothing fails.
TEST_F(SettingsFile, ABadLineIsAWarningWithItsLineNumber) {
    settings("tempo = 100\nno equals sign\nswing = 99\nnosuch = 3\n= 4\ntempo = 110\nguitar = carter\n");
    const parsed p = parse({chart});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    const std::string file = home + "/.config/trv-conv/settings";
    EXPECT_EQ(p.err, "trv_conv: " + file + ":2: warning: 'no equals sign' is no 'name = value' line; it is ignored\n"
                     "trv_conv: " + file + ":5: warning: '= 4' is no 'name = value' line; it is ignored\n"
                     "trv_conv: " + file + ":3: warning: --swing: \"99\" is out of range, 50 to 75; the line is ignored\n"
                     "trv_conv: " + file + ":4: warning: there is no option --nosuch; the line is ignored\n"
                     "trv_conv: " + file + ":6: warning: --tempo is given 2 times; give it once; the line is ignored\n");
    EXPECT_EQ(p.req.scr.tempo, 100);
    EXPECT_EQ(p.req.scr.Garr, 4) << "lines after a bad one still apply";
}

// A line's bytes reach the terminal only as text: a control in a line
// without '=', in a name or in a value is shown as \xNN, as in a chart's
// warnings.
TEST_F(SettingsFile, ABadLinesControlsAreShownEscaped) {
    settings("\x1B[2J\ntempo = \x1B]0;title\a\nnosuch\x9B = 1\n");
    const parsed p = parse({chart});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    const std::string file = home + "/.config/trv-conv/settings";
    EXPECT_EQ(p.err, "trv_conv: " + file + ":1: warning: '\\x1B[2J' is no 'name = value' line; it is ignored\n"
                     "trv_conv: " + file + ":2: warning: --tempo: \"\\x1B]0;title\\x07\" is not a tempo: give 20 to "
                     "240 quarter notes a minute, or a percent such as 75%; the line is ignored\n"
                     "trv_conv: " + file + ":3: warning: there is no option --nosuch\\x9B; the line is ignored\n");
}

// Playing's settings wait for --play; XDG_CONFIG_HOME, when absolute, is
// where the file is.
TEST_F(SettingsFile, PlayingsSettingsApplyOnlyToPlayingAndTheFolderFollowsXdgConfigHome) {
    settings("audio-driver = file\nloop = true\n");
    parsed p = parse({chart});
    ASSERT_EQ(p.status, cli::kProceed) << p.err;
    EXPECT_EQ(p.req.audioDriver, "");
    EXPECT_FALSE(p.req.loop);

    const std::string config = home + "/elsewhere";
    settings("tempo = 130\n", config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(cli::settingsPath(), config + "/trv-conv/settings");
    p = parse({chart});
    EXPECT_EQ(p.req.scr.tempo, 130);
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(cli::settingsPath(), home + "/.config/trv-conv/settings");
}

// The file's voicing is a default: a chart's voicing line wins over it, and
// the command line's --voicing over both.
TEST_F(SettingsFile, ItsVoicingGivesWayToTheChartsVoicingLine) {
    settings("voicing = player\n");
    const std::string classic = home + "/classic.rag";
    convtest::writeText(classic, "$*TRV:Voicing=Classic\n|G |C |D7 |G |\n");
    const struct {
        std::string              chart;
        std::vector<std::string> args, same;
    } cases[] = {
        {chart, {}, {"--voicing", "player"}},
        {classic, {}, {"--voicing", "classic"}},
        {classic, {"--voicing", "player"}, {"--voicing", "player"}},
        {chart, {"--voicing", "classic"}, {"--voicing", "classic"}},
    };
    ASSERT_FALSE(withOptions({"--voicing", "player"}, chart) == withOptions({"--voicing", "classic"}, chart))
        << "the chart must sound different in the two voicings";
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(c.chart);
        const parsed p = parse(args);
        ASSERT_EQ(p.status, cli::kProceed) << p.err;
        EXPECT_EQ(p.err, "");
        EXPECT_TRUE(converted(p.req, c.chart) == withOptions(c.same, c.chart)) << c.chart << " " << c.args.size();
    }
}

// The file's lead-sheet setting is a default: a chart's notation line and
// the command line's --lead-sheet win over it.
TEST_F(SettingsFile, ItsLeadSheetSettingGivesWayToTheChartAndTheCommandLine) {
    settings("lead-sheet = true\n");
    const std::string sheet = home + "/sheet.rag", own = home + "/own.rag";
    convtest::writeText(sheet, "$4/4\n|G/F# |C ||\n");
    convtest::writeText(own, "$4/4\n$*TRV:Notation=Classic\n|G/F# |C ||\n");
    const parsed fromFile = parse({sheet});
    ASSERT_EQ(fromFile.status, cli::kProceed) << fromFile.err;
    EXPECT_TRUE(converted(fromFile.req, sheet) == withOptions({"--lead-sheet"}, sheet));
    EXPECT_FALSE(converted(fromFile.req, sheet) == withOptions({}, sheet));

    const parsed chartSays = parse({own});
    ASSERT_EQ(chartSays.status, cli::kProceed) << chartSays.err;
    EXPECT_TRUE(converted(chartSays.req, own) == withOptions({}, own));

    const parsed commandSays = parse({sheet, "--lead-sheet=false"});
    ASSERT_EQ(commandSays.status, cli::kProceed) << commandSays.err;
    EXPECT_TRUE(converted(commandSays.req, sheet) == withOptions({}, sheet));
}
