// source_text.cpp -- places in a source file and key names.

#include "import/source_text.h"

#include <algorithm>
#include <cctype>

#include "chart/value_ranges.h"

namespace trvimport {

// Turns byte offsets into lines and columns, and cleans up text and key names for the readers. The
// constructor stores the offset at which each line starts, and at() searches that sorted list. A
// line ends at LF, at CR, or at the pair CRLF, which counts once.
sourceLines::sourceLines(std::string_view text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts_.push_back(i + 1);
}

place sourceLines::at(size_t offset) const {
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const size_t line = static_cast<size_t>(next - starts_.begin());
    return {static_cast<int>(line), static_cast<int>(offset - starts_[line - 1] + 1)};
}

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string lowerCase(std::string_view s) {
    std::string out;
    for (unsigned char c : s) out += static_cast<char>(std::tolower(c));
    return out;
}

// sharps is written only on success, but minor may change even when false is returned.
bool keyOfName(std::string_view name, int& sharps, bool& minor) {
    std::string n = trimmed(name);
    if (n.empty() || n[0] < 'A' || n[0] > 'G') return false;
    // Fifths from C of the natural letters, then one sharp per semitone up.
    static constexpr int kLetterFifths[] = {3, 5, 0, 2, 4, -1, 1}; // A B C D E F G
    int fifths = kLetterFifths[n[0] - 'A'];
    size_t i = 1;
    if (i < n.size() && n[i] == '#') fifths += 7, ++i;
    else if (i < n.size() && n[i] == 'b') fifths -= 7, ++i;
    const std::string mode = lowerCase(trimmed(std::string_view(n).substr(i)));
    minor = mode == "m" || mode == "-" || mode == "min" || mode == "minor" || mode == "aeo" || mode == "aeolian";
    if (!minor && !mode.empty() && mode != "maj" && mode != "major" && mode != "ion" && mode != "ionian") return false;
    // A minor key has three fifths fewer than the major on the same note: "F#m" is -1 + 7 - 3 = 3
    // sharps.
    if (minor) fifths -= 3;
    if (!kKeyRange.holds(fifths)) return false;
    sharps = fifths;
    return true;
}

} // namespace trvimport
