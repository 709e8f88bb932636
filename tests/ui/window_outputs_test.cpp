// window_outputs_test.cpp -- SMF Save keeps the core's rules for the file it
// replaces, as the command line's outputs do: only a regular file is
// replaced, a link names the file it points to, the replaced file's mode is
// kept without its special bits, and no temporary file is left.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "ui_fixture.h"
#include "support/convert.h"

namespace {

namespace fs = std::filesystem;

const char kTune[] = "$4/4\n|C |G |D7 |G !\n";
const std::string kOld = "an older file that must survive";

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

mode_t modeOf(const std::string& path) {
    struct stat st{};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool isMidi(const std::string& path) { return convtest::readText(path).rfind("MThd", 0) == 0; }

TEST_F(MainWindowTest, SaveReplacesOnlyARegularFileAndNeverTheChordText) {
    const std::string text = scratch.write("tune.rag", kTune);
    const std::string fifo = scratch / "pipe.mid";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("tune.rag", scratch / "text-link.mid");
    // As root (when the tests run so) a device of the test's own, which root
    // may write and the rule still keeps a device, so that a regression
    // never replaces the system's /dev/null; /dev/null otherwise.
    std::string device = "/dev/null";
    if (geteuid() == 0 && mknod((scratch / "device.mid").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        device = scratch / "device.mid";
    // (A folder named in the dialog opens it: no save is tried.)
    const struct {
        std::string out, why;
    } refused[] = {
        {text, "the output file is the chord text itself"},
        {fifo, "cannot create the output file: a named pipe, not a regular file"},
        {device, "cannot create the output file: a character device, not a regular file"},
        {scratch / "text-link.mid", "the output file is the chord text itself"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.out);
        chooseText(text);
        saveAs(r.out);
        EXPECT_EQ(fileErrors(), std::vector<std::string>{"CANNOT WRITE THE SMF FILE\n\n" + r.out + ": " + r.why});
    }
    EXPECT_EQ(convtest::readText(text), kTune);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_character_file(device));
    std::vector<std::string> expected{"pipe.mid", "text-link.mid", "tune.rag"};
    if (device != "/dev/null") expected.insert(expected.begin(), "device.mid");
    EXPECT_EQ(names(scratch.path()), expected);
}

TEST_F(MainWindowTest, SaveThroughALinkReplacesTheFileItNamesKeepingItsMode) {
    const std::string text = scratch.write("tune.rag", kTune);
    scratch.write("real.mid", kOld);
    chmod((scratch / "real.mid").c_str(), 0600);
    fs::create_symlink("real.mid", scratch / "link.mid");
    fs::create_symlink("new.mid", scratch / "dangling.mid");
    scratch.write("setuid.mid", kOld);
    chmod((scratch / "setuid.mid").c_str(), 04755);
    for (const std::string& out : {scratch / "link.mid", scratch / "dangling.mid", scratch / "setuid.mid"}) {
        SCOPED_TRACE(out);
        chooseText(text);
        saveAs(out);
        EXPECT_TRUE(fileErrors().empty());
    }
    EXPECT_TRUE(fs::is_symlink(scratch / "link.mid"));
    EXPECT_TRUE(fs::is_symlink(scratch / "dangling.mid"));
    EXPECT_TRUE(isMidi(scratch / "real.mid"));
    EXPECT_TRUE(isMidi(scratch / "new.mid"));
    EXPECT_TRUE(isMidi(scratch / "setuid.mid"));
    EXPECT_EQ(modeOf(scratch / "real.mid"), 0600u);
    EXPECT_EQ(modeOf(scratch / "setuid.mid"), 0755u) << "no set-user-ID bit on the new file";
    EXPECT_EQ(names(scratch.path()),
              (std::vector<std::string>{"dangling.mid", "link.mid", "new.mid", "real.mid", "setuid.mid", "tune.rag"}));
}

TEST_F(MainWindowTest, SaveRefusesAFileTheUserMayNotWrite) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write every file; the command-line tests check this as nobody";
    const std::string text = scratch.write("tune.rag", kTune);
    const std::string out = scratch.write("locked.mid", kOld);
    chmod(out.c_str(), 0444);
    chooseText(text);
    saveAs(out);
    EXPECT_EQ(fileErrors(),
              std::vector<std::string>{"CANNOT WRITE THE SMF FILE\n\n" + out + ": the output file is write-protected"});
    EXPECT_EQ(convtest::readText(out), kOld);
}

} // namespace
