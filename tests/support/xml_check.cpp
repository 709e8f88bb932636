// xml_check.cpp -- a strict well-formedness check for documents without a
// DOCTYPE, as the picture is.

#include "support/xml_check.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace xmltest {

namespace {

// Walks a document once from front to back and stops at the first breach of well-formedness. run
// first checks the encoding of the whole text, so the later steps can compare single bytes without
// decoding. at_ is the shared position: each step starts there and leaves it behind what it
// accepted, or where the fault lies. fail records the reason with that position, and the false
// results lead run back to it. The checker holds only a view, so the text must outlive it.
class checker {
public:
    explicit checker(std::string_view d) : d_(d) {}

    std::string run() {
        if (!chars()) return error_;
        // Looked for at byte 0 only. After a blank or a comment the same text would reach name(),
        // which fails on the question mark.
        if (d_.substr(0, 5) == "<?xml") {
            const size_t end = d_.find("?>");
            if (end == std::string_view::npos) return fail("unclosed XML declaration");
            at_ = end + 2;
        }
        misc();
        if (at_ >= d_.size() || d_[at_] != '<') return fail("no root element");
        if (!element()) return error_;
        misc();
        if (at_ != d_.size()) return fail("content after the root element");
        return "";
    }

private:
    std::string fail(const std::string& why) {
        // The first reason is kept, so a later call cannot replace it or its position.
        if (error_.empty()) error_ = why + " at byte " + std::to_string(at_);
        return error_;
    }

    // Strict UTF-8 of XML characters only.
    bool chars() {
        for (size_t i = 0; i < d_.size();) {
            const unsigned char b = static_cast<unsigned char>(d_[i]);
            uint32_t c;
            size_t n;
            if (b < 0x80) c = b, n = 1;
            else if (b >= 0xC2 && b <= 0xDF) c = b & 0x1F, n = 2;
            else if (b >= 0xE0 && b <= 0xEF) c = b & 0x0F, n = 3;
            else if (b >= 0xF0 && b <= 0xF4) c = b & 0x07, n = 4;
            else return at_ = i, fail("invalid UTF-8 lead byte"), false;
            if (i + n > d_.size()) return at_ = i, fail("UTF-8 sequence cut short"), false;
            for (size_t k = 1; k < n; ++k) {
                const unsigned char t = static_cast<unsigned char>(d_[i + k]);
                if ((t & 0xC0) != 0x80) return at_ = i, fail("invalid UTF-8 continuation"), false;
                c = (c << 6) | (t & 0x3F);
            }
            // A character must use its shortest form: E0 80 AF decodes to 0x2F, which is below
            // 0x800 and so is refused.
            const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
            // The gaps between the ranges shut out the surrogates D800 to DFFF, and FFFE and FFFF.
            const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                                 (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
            if (overlong || !allowed) return at_ = i, fail("a character XML does not allow"), false;
            // Control characters are allowed by XML 1.0 but never written.
            if ((c < 0x20 && c != 0xA) || (c >= 0x7F && c <= 0x9F)) return at_ = i, fail("a control character"), false;
            i += n;
        }
        return true;
    }

    void space() {
        while (at_ < d_.size() && (d_[at_] == ' ' || d_[at_] == '\n' || d_[at_] == '\t' || d_[at_] == '\r')) ++at_;
    }
    void misc() {
        for (;;) {
            space();
            if (d_.substr(at_, 4) != "<!--") return;
            // The search starts behind the four opening bytes, so the dashes of the opening cannot
            // also serve as the closing ones.
            const size_t end = d_.find("-->", at_ + 4);
            at_ = end == std::string_view::npos ? d_.size() : end + 3;
        }
    }
    // Names are held to ASCII letters in the usual C locale. The cast matters because isalpha is
    // undefined for a negative char. Since ! and ? cannot start a name, a DOCTYPE, a CDATA section
    // or a processing instruction fails here.
    static bool nameStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
    static bool nameChar(char c) {
        return nameStart(c) || isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }
    bool name(std::string& out) {
        if (at_ >= d_.size() || !nameStart(d_[at_])) return fail("a name expected"), false;
        const size_t from = at_;
        while (at_ < d_.size() && nameChar(d_[at_])) ++at_;
        out = std::string(d_.substr(from, at_ - from));
        return true;
    }
    // A reference after '&': a predefined entity or a character reference.
    bool reference() {
        const size_t end = d_.find(';', at_);
        // The longest code point in hex, &#x10FFFF; has its semicolon 9 bytes after the ampersand,
        // so it fits. The limit keeps a semicolon far on in the text from being taken as the end
        // of a bare ampersand.
        if (end == std::string_view::npos || end - at_ > 10) return fail("a bare &"), false;
        const std::string_view ref = d_.substr(at_ + 1, end - at_ - 1);
        const bool named = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
        bool numeric = ref.size() > 1 && ref[0] == '#';
        // For #x41 the x passes at i = 1 and the rest must be hex digits; for #65 each character
        // must be a decimal digit.
        for (size_t i = 1; numeric && i < ref.size(); ++i)
            numeric = ref[1] == 'x' ? (i == 1 || isxdigit(static_cast<unsigned char>(ref[i])))
                                    : isdigit(static_cast<unsigned char>(ref[i]));
        if (!named && !numeric) return fail("an unknown reference"), false;
        at_ = end + 1;
        return true;
    }
    bool element() {
        // Names of the open tags, innermost last. This stack replaces recursion, so deep nesting
        // does not use up the call stack. The loop ends when it is empty again, which for a
        // self-closing root is after one pass.
        std::vector<std::string> open;
        do {
            if (d_.substr(at_, 2) == "</") {
                at_ += 2;
                std::string n;
                if (!name(n)) return false;
                if (open.empty() || n != open.back()) return fail("</" + n + "> closes nothing open"), false;
                open.pop_back();
                space();
                if (at_ >= d_.size() || d_[at_] != '>') return fail("> expected"), false;
                ++at_;
            } else if (d_.substr(at_, 4) == "<!--") {
                misc();
            } else if (d_[at_] == '<') {
                ++at_;
                std::string n;
                if (!name(n)) return false;
                std::vector<std::string> attributes;
                for (;;) {
                    // Remembered to see whether space() moved: in a="1"b="2" it does not before b,
                    // and the tag is refused. A closing > or /> needs no blank, so both are tested
                    // first.
                    const size_t before = at_;
                    space();
                    if (at_ >= d_.size()) return fail("unclosed tag"), false;
                    if (d_.substr(at_, 2) == "/>") {
                        at_ += 2;
                        break;
                    }
                    if (d_[at_] == '>') {
                        ++at_;
                        open.push_back(n);
                        break;
                    }
                    if (at_ == before) return fail("blank expected before an attribute"), false;
                    std::string a;
                    if (!name(a)) return false;
                    for (const std::string& seen : attributes)
                        if (seen == a) return fail("attribute " + a + " twice"), false;
                    attributes.push_back(a);
                    space();
                    if (at_ >= d_.size() || d_[at_] != '=') return fail("= expected"), false;
                    ++at_;
                    space();
                    if (at_ >= d_.size() || (d_[at_] != '"' && d_[at_] != '\'')) return fail("quote expected"), false;
                    const char quote = d_[at_++];
                    while (at_ < d_.size() && d_[at_] != quote) {
                        if (d_[at_] == '<') return fail("< in an attribute"), false;
                        if (d_[at_] == '&') {
                            if (!reference()) return false;
                        } else {
                            // A > is let through in a value, as XML allows; only <, the opening
                            // quote and a bad reference end or break it.
                            ++at_;
                        }
                    }
                    if (at_ >= d_.size()) return fail("unclosed attribute"), false;
                    ++at_;
                }
            } else {
                while (at_ < d_.size() && d_[at_] != '<') {
                    if (d_[at_] == '&') {
                        if (!reference()) return false;
                    } else if (d_.substr(at_, 3) == "]]>") {
                        return fail("]]> in text"), false;
                    } else {
                        ++at_;
                    }
                }
            }
            // The next pass reads d_[at_] unchecked, so running out of text with a tag still open
            // has to be caught here.
            if (at_ >= d_.size() && !open.empty()) return fail("<" + open.back() + "> never closed"), false;
        } while (!open.empty());
        return true;
    }

    std::string_view d_;
    size_t at_ = 0;
    std::string error_;
};

} // namespace

std::string fault(std::string_view doc) { return checker(doc).run(); }

} // namespace xmltest
