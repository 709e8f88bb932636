// pdf_test.cpp -- --pdf: one part engraved by LilyPond, a staff and a TAB
// staff on the page, or a message naming the program that is missing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <sstream>

#include "support/convert.h"

namespace {

bool have(const char* program) { return system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0; }

// The rows of a greyscale PGM picture that are dark across most of its
// width: the lines of the staves.
int staffLineRows(const std::string& pgm) {
    std::istringstream in(pgm);
    std::string magic;
    int width = 0, height = 0, most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0) return -1;
    const size_t start = static_cast<size_t>(in.tellg());
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        int dark = 0;
        for (int x = 0; x < width; ++x)
            if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(y * width + x)]) < most / 2) ++dark;
        if (dark > width * 6 / 10) ++rows;
    }
    return rows;
}

// The banjo's part of the short example: its first page holds systems of a
// five-line staff over a five-line TAB staff. How long LilyPond takes is
// bench/pdf.sh's figure, not a test's.
TEST(Pdf, ThePagesShowTheStaffAndTheTabStaff) {
    if (!have("lilypond") || !have("pdftoppm")) GTEST_SKIP() << "LilyPond or pdftoppm is missing: run scripts/setup-debian.sh";
    const std::string dir = convtest::tempDir();
    const std::string command = std::string(TRV_CONV) + " -q " TRV_SOURCE_DIR "/examples/short.rag -o " + dir +
                                "/short.mid --pdf " + dir + "/short.pdf --pdf-part banjo";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(convtest::readText(dir + "/short.pdf").substr(0, 5), "%PDF-");
    ASSERT_EQ(system(("pdftoppm -r 40 -gray -f 1 -l 1 " + dir + "/short.pdf " + dir + "/page").c_str()), 0);
    std::string page;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".pgm") page = convtest::readText(e.path().string());
    // Three systems of ten lines at this size, each line a row or two.
    EXPECT_GE(staffLineRows(page), 30);
}

// Without LilyPond the message names it, the exit status is 1, and no file
// is written, the MIDI file neither.
TEST(Pdf, WithoutLilyPondNothingIsWritten) {
    const std::string dir = convtest::tempDir();
    convtest::writeText(dir + "/tune.rag", "|G   |\n");
    const std::string command = "PATH=" + dir + " " + TRV_CONV + " " + dir + "/tune.rag --pdf " + dir +
                                "/tune.pdf 2>" + dir + "/err";
    const int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(convtest::readText(dir + "/err").find("lilypond"), std::string::npos) << convtest::readText(dir + "/err");
    EXPECT_FALSE(std::filesystem::exists(dir + "/tune.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/tune.mid"));
}

} // namespace
