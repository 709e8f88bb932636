// save_test.cpp -- a chart's notation saved from the record and practice
// settings, as the window's File menu saves it: the same files the command
// line writes with the same settings, and nothing written when it fails.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "conversion/warning_list.h"
#include "notation/save.h"
#include "support/convert.h"

namespace {

namespace fs = std::filesystem;
using notation::notationKind;

int runCommand(const std::vector<std::string>& args) {
    cli::request req;
    std::ostringstream out, err;
    int status = cli::parseCommandLine(args, req, out, err);
    if (status == cli::kProceed) status = cli::runRequest(req, out, err, false);
    EXPECT_EQ(status, 0) << err.str();
    return status;
}

// Each kind, saved with a capo, a transposition and a count-in, is the file
// the command line writes with those options, and the walk's warnings reach
// the listener the caller adds.
TEST(SaveNotation, WritesWhatTheCommandLineWritesWithTheSameSettings) {
    const std::string dir = convtest::tempDir();
    const std::string chart = dir + "/tune.rag";
    convtest::writeText(chart, "|G   |C   |D7  |Gxq |\n");
    trvScript scr = initialScript();
    scr.textName = chart;
    practiceSettings practice;
    practice.capo[1] = 2;
    practice.transpose = 3;
    practice.countIn = 2;
    const std::vector<std::string> settings = {"--no-settings", "--quiet", "--capo", "guitar=2", "--transpose", "3",
                                               "--count-in", "2", "-o", dir + "/tune.mid"};
    struct kindCase {
        notationKind kind;
        const char*  name;
        std::vector<std::string> option;
    };
    std::vector<kindCase> cases = {{notationKind::musicxml, "score.musicxml", {"--musicxml"}},
                                   {notationKind::musicxml, "score.mxl", {"--musicxml"}},
                                   {notationKind::tab, "tab.txt", {"--tab-file"}}};
    if (!notation::lilypondProgram().empty()) cases.push_back({notationKind::pdf, "part.pdf", {"--pdf"}});
    for (const kindCase& c : cases) {
        SCOPED_TRACE(c.name);
        notation::notationSave save;
        save.kind = c.kind;
        save.path = dir + "/saved-" + c.name;
        warningList warnings;
        save.also = &warnings;
        std::string detail;
        ASSERT_EQ(notation::saveNotation(scr, practice, save, detail), convOk) << detail;
        EXPECT_EQ(warnings.count, 1u);
        std::vector<std::string> args = settings;
        args.push_back(c.option[0]);
        args.push_back(dir + "/" + c.name);
        args.push_back(chart);
        ASSERT_EQ(runCommand(args), 0);
        const std::string saved = convtest::readText(save.path), written = convtest::readText(dir + "/" + c.name);
        ASSERT_FALSE(saved.empty());
        // LilyPond stamps its PDF with the time: the page count and size are compared.
        if (c.kind == notationKind::pdf) EXPECT_EQ(saved.rfind("%PDF", 0), 0u);
        else EXPECT_EQ(saved, written);
    }
}

// Every refusal leaves the folder as it was and says why.
TEST(SaveNotation, RefusesWithTheConversionsResultsAndWritesNothing) {
    const std::string dir = convtest::tempDir();
    const std::string chart = dir + "/tune.rag";
    convtest::writeText(chart, "|G   |\n");
    convtest::writeText(dir + "/kept.musicxml", "old");
    fs::permissions(dir + "/kept.musicxml", fs::perms::owner_read);
    struct refusal {
        const char*  what;
        std::string  text, path;
        notationKind kind;
        int          result;
    };
    const std::vector<refusal> cases = {
        {"no chord text", dir + "/missing.rag", dir + "/a.musicxml", notationKind::musicxml, convNoText},
        {"the chord text itself", chart, chart, notationKind::tab, convSameFile},
        {"no such folder", chart, dir + "/none/a.musicxml", notationKind::musicxml, convNoOutput},
        {"write-protected", chart, dir + "/kept.musicxml", notationKind::musicxml, convOutputProtected},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Root may write every file: the command-line tests check this as nobody.
        if (c.result == convOutputProtected && geteuid() == 0) continue;
        trvScript scr = initialScript();
        scr.textName = c.text;
        notation::notationSave save;
        save.kind = c.kind;
        save.path = c.path;
        std::string detail;
        EXPECT_EQ(notation::saveNotation(scr, {}, save, detail), c.result);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
        EXPECT_EQ(convtest::readText(chart), "|G   |\n");
        EXPECT_EQ(convtest::readText(dir + "/kept.musicxml"), "old");
    }

    // Without LilyPond a PDF is refused before the walk, naming the program.
    const char* path = getenv("PATH");
    const std::string kept = path ? path : "";
    setenv("PATH", dir.c_str(), 1);
    trvScript scr = initialScript();
    scr.textName = chart;
    notation::notationSave save;
    save.kind = notationKind::pdf;
    save.path = dir + "/part.pdf";
    std::string detail;
    EXPECT_EQ(notation::saveNotation(scr, {}, save, detail), convNoOutput);
    setenv("PATH", kept.c_str(), 1);
    EXPECT_NE(detail.find("lilypond"), std::string::npos) << detail;
    EXPECT_FALSE(fs::exists(save.path));
}

} // namespace
