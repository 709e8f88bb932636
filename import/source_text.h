// source_text.h -- where a byte of a source file stands (line and column
// from 1), and the small text helpers the readers share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/tune.h"

namespace trvimport {

class sourceLines {
public:
    explicit sourceLines(std::string_view text);
    place at(size_t offset) const;

private:
    std::vector<size_t> starts_;
};

std::string trimmed(std::string_view s);
std::string lowerCase(std::string_view s);

// The key signature of a key's name ("G", "Bb", "F#m", "Ebmin", "A-"): false
// when it is none.
bool keyOfName(std::string_view name, int& sharps, bool& minor);

} // namespace trvimport
