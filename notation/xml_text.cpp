// xml_text.cpp -- any bytes as XML text.

#include "notation/xml_text.h"

namespace notation {

namespace {

// Windows-1252's characters for 0x80..0x9F; 0 where it has none.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The length of the valid UTF-8 sequence at s[i], or 0; its character in c.
size_t utf8At(std::string_view s, size_t i, char32_t& c) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
    if (b < 0x80) return c = b, 1;
    // Lead bytes 0xC0 and 0xC1 are refused, as they could only spell ASCII in two bytes. Below,
    // the narrowed second byte shuts out other overlong forms (after 0xE0 and 0xF0), surrogates
    // (after 0xED) and values above 0x10FFFF (after 0xF4).
    if (b >= 0xC2 && b <= 0xDF) n = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, c = b & 0x0F, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, c = b & 0x07, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = byte(i + k);
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return 0;
        // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (t & 0x3F);
    }
    return n;
}

// Three bytes are enough here: the caller passes only single bytes or kWindows1252 entries, the
// highest being 0x2122.
void putUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What XML 1.0 holds as text, tabs and line ends aside.
bool isText(char32_t c) {
    // Tabs and line ends are below 0x20, so they are refused too. Surrogates need no test, as
    // utf8At does not accept them.
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF;
}

} // namespace

// Valid UTF-8 is copied or escaped; a byte that starts no valid sequence is read alone as
// Windows-1252. A final 0xE9 lacks its two followers, so it becomes U+00E9, written C3 A9.
std::string xmlText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t c;
        size_t n = utf8At(s, i, c);
        if (n == 0) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            c = b >= 0x80 && b <= 0x9F ? kWindows1252[b - 0x80] : b;
            n = 1;
            // No escaping is needed, since ASCII bytes decode as valid and never get here. A table
            // entry of 0 fails isText, so that byte is dropped.
            if (isText(c)) putUtf8(out, c);
        } else if (isText(c)) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.append(s.substr(i, n));
            }
        }
        i += n;
    }
    return out;
}

} // namespace notation
