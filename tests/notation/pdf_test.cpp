// pdf_test.cpp -- --pdf: one part engraved by LilyPond, a staff and a TAB
// staff on the page, or a message naming the program that is missing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "conversion/trv_conv.h"
#include "notation/lilypond.h"
#include "notation/spill.h"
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

// The LilyPond input of one part of a chart, and with engrave LilyPond's
// messages when it does not engrave it (empty without LilyPond).
struct lilypondInput {
    std::string text, fault, pdf;
};

lilypondInput lilypondOf(const std::string& chart, int part, bool unroll, bool engrave = false) {
    trvScript scr = convtest::scriptFor(chart, initialScript());
    const std::unique_ptr<FILE, int (*)(FILE*)> ly(notation::scratchFile(), fclose);
    notation::lilypondListener input(ly.get(), part, "tune", unroll);
    conversionExtras extras;
    extras.listener = &input;
    EXPECT_EQ(walkByScript(&scr, extras), convOk);
    EXPECT_TRUE(input.finishInput()) << input.why();
    lilypondInput out;
    out.text.resize(static_cast<size_t>(ftello(ly.get())));
    rewind(ly.get());
    out.text.resize(fread(out.text.data(), 1, out.text.size(), ly.get()));
    if (!engrave || !have("lilypond")) return out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pdf(notation::scratchFile(), fclose);
    if (notation::engravePdf(ly.get(), pdf.get(), out.fault)) out.fault.clear();
    else if (out.fault.empty()) out.fault = "LilyPond failed";
    out.pdf.resize(static_cast<size_t>(ftello(pdf.get())));
    rewind(pdf.get());
    out.pdf.resize(fread(out.pdf.data(), 1, out.pdf.size(), pdf.get()));
    return out;
}

// The music's repeats, alternatives and endings with their numbers, braces
// and bars (| a bar, |. the last), voices left out.
std::string skeleton(const std::string& ly) {
    const size_t from = ly.find("music = {\n"), to = ly.find("\n}\n\\score");
    std::string music = std::regex_replace(ly.substr(from + 10, to - from - 10), std::regex("<<.*?>>"), "");
    static const std::regex token(
        R"(\\repeat volta \d+|\\alternative|\\volta \d+|\\textEndMark "[^"]*"|[{}]|\\bar "\|\."|\|)");
    std::string out;
    for (std::sregex_iterator i(music.begin(), music.end(), token), end; i != end; ++i)
        out += (out.empty() ? "" : " ") + (i->str() == "\\bar \"|.\"" ? std::string("|.") : i->str());
    return out;
}

// A repeated section is written once, as a repeat its times round, its
// endings as alternatives numbered with the time through each plays on, and
// the times marked at its close, once on the page, when no ending numbers
// them and they are more than two; unrolled, every bar as the file plays
// it. LilyPond engraves them.
TEST(Pdf, RepeatsAreVoltasWithAlternativesOrWrittenOut) {
    const std::string chart = "$*TRV:Repeat\n|G   |C   |\n$*TRV:Ending=1\n|D7  |\n$*TRV:Ending=2\n|G   |\n"
                              "$*TRV:RepeatEnd\n$*TRV:Repeat\n|Em  |Am  |\n$*TRV:RepeatEnd=3\n|G   !\n";
    for (const int part : {0, 1}) {
        SCOPED_TRACE(part);
        // One part engraved is enough: LilyPond takes seconds.
        const lilypondInput repeated = lilypondOf(chart, part, false, part == 1);
        const lilypondInput unrolled = lilypondOf(chart, part, true);
        // The lead-in bar, then G C, D7 or G, Em Am three times, G.
        EXPECT_EQ(skeleton(repeated.text), "| \\repeat volta 2 { | | } \\alternative { \\volta 1 { | } \\volta 2 { | } } "
                                           "\\repeat volta 3 { | \\textEndMark \"\u00d73\" | } |.");
        EXPECT_EQ(skeleton(unrolled.text), "| | | | | | | | | | | | | |.");
        EXPECT_EQ(repeated.fault, "");
        if (repeated.pdf.empty() || !have("pdftotext")) continue;
        const std::string dir = convtest::tempDir();
        convtest::writeText(dir + "/part.pdf", repeated.pdf);
        ASSERT_EQ(system(("pdftotext " + dir + "/part.pdf " + dir + "/part.txt").c_str()), 0);
        const std::string words = convtest::readText(dir + "/part.txt");
        EXPECT_NE(words.find("\u00d73"), std::string::npos) << words;
        EXPECT_EQ(words.find("\u00d73"), words.rfind("\u00d73")) << "the TAB staff marks the times again";
    }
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
