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

TEST(Corpus, EveryInputGivesAValidFileAndTheSameOneAgain) {
    std::vector<fs::path> inputs;
    for (const char* folder : {"/tests/corpus", "/examples"})
        for (const auto& e : fs::directory_iterator(std::string(TRV_SOURCE_DIR) + folder))
            if (e.is_regular_file()) inputs.push_back(e.path());
    ASSERT_FALSE(inputs.empty());

    std::vector<std::vector<uint8_t>> files(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].string());
        const std::vector<uint8_t> input = smftest::readFile(inputs[i].string());
        EXPECT_EQ(fuzzcheck::convertAndCheck(input.data(), input.size(), convtest::tempDir(), &files[i]), "");
    }
    // In the other order, each conversion follows a different one: nothing
    // a conversion leaves in the core's globals may reach the next file.
    for (size_t i = inputs.size(); i-- > 0;) {
        SCOPED_TRACE(inputs[i].string());
        const std::vector<uint8_t> input = smftest::readFile(inputs[i].string());
        std::vector<uint8_t> again;
        fuzzcheck::convertAndCheck(input.data(), input.size(), convtest::tempDir(), &again);
        EXPECT_TRUE(again == files[i]) << "a second conversion differs";
    }
}

} // namespace
