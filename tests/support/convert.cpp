// convert.cpp -- whole-file conversion helpers.

#include "support/convert.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "conversion/trv_conv.h"

namespace convtest {

namespace {

// The folder of this test process, under which every folder a test asks for
// lies. It is removed when the process exits (by the process that made it,
// not by a forked child), so that test runs leave nothing behind.
std::filesystem::path makeProcessDir() {
    std::filesystem::path p = std::filesystem::path(testing::TempDir()) / ("trv-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

const std::filesystem::path& processDir() {
    static const std::filesystem::path dir = makeProcessDir();
    static const pid_t owner = getpid();
    // Registered after dir is made, so it runs before dir is destroyed.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        if (getpid() == owner) std::filesystem::remove_all(dir, ec);
    }) == 0;
    (void)removedAtExit;
    return dir;
}

} // namespace

std::string tempDir() {
    static std::atomic<int> counter{0};
    std::filesystem::path p = processDir() / std::to_string(counter++);
    std::filesystem::create_directories(p);
    return p.string();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

trvScript scriptFor(const std::string& text, trvScript scr) {
    const std::string dir = tempDir();
    const std::string in = dir + "/tune.rag", out = dir + "/tune.mid";
    writeText(in, text);
    scr.textName = in;
    scr.smfName = out;
    return scr;
}

std::vector<uint8_t> convert(const std::string& text, trvScript scr, int* result) {
    return convert(text, scr, conversionExtras{}, result);
}

std::vector<uint8_t> convert(const std::string& text, trvScript scr, const conversionExtras& extras, int* result) {
    scr = scriptFor(text, scr);
    int r = convertByScript(&scr, extras);
    if (result) *result = r;
    return smftest::readFile(scr.smfName);
}

std::vector<uint8_t> convert(const std::string& text) { return convert(text, initialScript()); }

smftest::File convertParsed(const std::string& text, const trvScript& scr) {
    return convertParsed(text, scr, conversionExtras{});
}

smftest::File convertParsed(const std::string& text, const trvScript& scr, const conversionExtras& extras) {
    int result = -1;
    std::vector<uint8_t> bytes = convert(text, scr, extras, &result);
    EXPECT_EQ(result, 0);
    smftest::File f;
    std::string error;
    EXPECT_TRUE(smftest::parse(bytes, f, error)) << error;
    return f;
}

trvScript restingBand() {
    trvScript scr = initialScript();
    scr.Barr = 0;
    scr.Garr = 15;
    scr.Marr = 0;
    scr.Farr = 0;
    return scr;
}

} // namespace convtest
