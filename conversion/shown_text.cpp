// shown_text.cpp -- chart text made safe to print.

#include "conversion/shown_text.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence of a printable character at
// s[at], or 0.
size_t printableSequence(std::string_view s, size_t at) {
    // The cast matters because char may be signed, and a byte such as 0xC3 would then compare as
    // negative against the lead ranges below.
    const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t code = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, least = 0x10000;
    else return 0;
    if (at + length > s.size()) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1Control = code >= 0x80 && code <= 0x9F;
    // The code < least test catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach.
    if (code < least || surrogate || code > 0x10FFFF || c1Control) return 0;
    return length;
}

} // namespace

std::string shownText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? printableSequence(s, i) : 0; n > 0) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // Only this one byte is escaped and the scan resumes at the next, so C2 85, a C1
            // control, comes out as \xC2\x85.
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        }
    }
    return out;
}

std::string quotedText(std::string_view s) { return "'" + shownText(s) + "'"; }

std::string quotedList(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        // Even an empty name adds two quotes, so out is empty only before the first name.
        if (!out.empty()) out += ", ";
        out += quotedText(n);
    }
    return out;
}
