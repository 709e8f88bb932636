// conversion_check.h -- one whole conversion of arbitrary input, and what the
// file it writes must satisfy. Shared by the fuzz target and the corpus replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzcheck {

// Converts the input (see conversion_check.cpp for its layout) in dir, which
// must be an empty folder of its own, and checks the result with the tests'
// SMF reader. Returns an empty string, or what is wrong; file, when given,
// receives the file's bytes.
std::string convertAndCheck(const uint8_t* data, size_t size, const std::string& dir,
                            std::vector<uint8_t>* file = nullptr, std::string* score = nullptr);

} // namespace fuzzcheck
