// corpus_test.cpp -- every input of the fuzz corpus, and the examples, run
// through the fuzz target's conversion and checks: the regression cases of
// faults the fuzzer found stay fixed in every build, not only under clang.

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/conversion_check.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(Corpus, EveryInputGivesAValidFile) {
    int inputs = 0;
    for (const char* folder : {"/tests/corpus", "/examples"})
        for (const auto& e : fs::directory_iterator(std::string(TRV_SOURCE_DIR) + folder)) {
            if (!e.is_regular_file()) continue;
            SCOPED_TRACE(e.path().string());
            const std::vector<uint8_t> input = smftest::readFile(e.path().string());
            EXPECT_EQ(fuzzcheck::convertAndCheck(input.data(), input.size(), convtest::tempDir()), "");
            ++inputs;
        }
    EXPECT_GT(inputs, 0);
}

} // namespace
