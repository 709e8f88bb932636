// convert_fuzz.cpp -- libFuzzer target: whole conversions of arbitrary input,
// each file checked by the tests' own SMF reader. The input's layout is in
// conversion_check.cpp.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/conversion_check.h"

namespace {

std::string workDir;

void removeWorkDir() { std::filesystem::remove_all(workDir); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/trv-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) {
        perror("convert_fuzz: working folder");
        abort();
    }
    workDir = dir;
    atexit(removeWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = fuzzcheck::convertAndCheck(data, size, workDir);
    if (!fault.empty()) {
        fprintf(stderr, "convert_fuzz: %s\n", fault.c_str());
        abort();
    }
    return 0;
}
