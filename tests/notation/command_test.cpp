// command_test.cpp -- the notation options of the command line, from the
// arguments to the files they write.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/options.h"
#include "cli/run.h"
#include "support/convert.h"

namespace {

struct ran {
    int status;
    std::string out, err;
};

ran run(const std::vector<std::string>& args) {
    cli::request req;
    std::ostringstream out, err;
    int status = cli::parseCommandLine(args, req, out, err);
    if (status == cli::kProceed) status = cli::runRequest(req, out, err, false);
    return {status, out.str(), err.str()};
}

// --tab takes a list of instruments, or none before the chord text; alone
// it prints and writes no MIDI file; --tab-file writes the same text.
TEST(NotationCommand, TabListsPartsOrNoneAndGoesToAFileOrOut) {
    const std::string dir = convtest::tempDir();
    const std::string chart = dir + "/tune.rag";
    convtest::writeText(chart, "|G   |D7  |\n");
    const ran all = run({"--tab", chart});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out.rfind("banjo\n", 0), 0u);
    EXPECT_NE(all.out.find("\nfiddle\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/tune.mid"));

    const ran two = run({"--tab", "guitar,mandolin", chart, "--quiet"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out.rfind("guitar\n", 0), 0u);
    EXPECT_NE(two.out.find("\nmandolin\n"), std::string::npos);
    EXPECT_EQ(two.out.find("banjo"), std::string::npos);

    const ran file = run({chart, "--tab-file", dir + "/tune.txt", "-o", dir + "/tune.mid"});
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(convtest::readText(dir + "/tune.txt"), all.out);
    EXPECT_TRUE(std::filesystem::exists(dir + "/tune.mid"));

    const ran clash = run({chart, "--tab", "--fingerings"});
    EXPECT_EQ(clash.status, cli::kUsageError);
    const ran unknown = run({"--tab", "banjo,kazoo", chart});
    EXPECT_EQ(unknown.status, cli::kUsageError);
    EXPECT_NE(unknown.err.find("kazoo"), std::string::npos);
}

} // namespace
