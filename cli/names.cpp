// names.cpp -- looking up what the user typed in the window's own tables.

#include "cli/names.h"

#include <cctype>
#include <charconv>

#include "conversion/tones.h"

namespace cli {

namespace {

// A whole decimal number and nothing else.
std::optional<int> plainNumber(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12abc" parses as 12 with end
    // short of the text's end and is refused; a value too large for int gives an error code. A
    // minus sign does parse: the callers check the range.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

constexpr const char* kShortNames[kModules] = {"GM", "GS", "LA", "Num", "Bank"};

} // namespace

std::string looseName(std::string_view name) {
    std::string out;
    // The loop reads unsigned char because isspace and tolower are undefined for the negative
    // values a plain char above 127 may hold.
    for (unsigned char c : name)
        if (!isspace(c)) out += static_cast<char>(tolower(c));
    return out;
}

const bandMember* memberNamed(std::string_view name) {
    const std::string n = looseName(name);
    // A member's name is compared as it stands, so it must already be lower case without blanks;
    // the style key goes through looseName first.
    for (const bandMember& m : band())
        if (n == m.name || n == looseName(m.key)) return &m;
    return nullptr;
}

std::string memberChoices(bool (*which)(const bandMember&)) {
    std::vector<const char*> names;
    for (const bandMember& m : band())
        if (!which || which(m)) names.push_back(m.name);
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined by " or ", those before it by commas: three names read "a, b or
        // c", two read "a or b", and one stands alone.
        if (i > 0) out += i + 1 < names.size() ? ", " : " or ";
        out += names[i];
    }
    return out;
}

std::optional<int> styleNamed(const bandMember& member, std::string_view label) {
    const std::string n = looseName(label);
    for (size_t i = 0; i < member.styles.size(); ++i)
        if (n == looseName(member.styles[i].label)) return static_cast<int>(i);
    return std::nullopt;
}

std::string moduleLabel(int module) { return sModuleStr[module]; }

const char* moduleShortName(int module) { return kShortNames[module]; }

std::optional<int> moduleNamed(std::string_view name) {
    if (auto number = plainNumber(name)) {
        // A number outside the table ends the search here; it is not tried as a name.
        if (*number >= 0 && *number < kModules) return number;
        return std::nullopt;
    }
    const std::string n = looseName(name);
    for (int m = 0; m < kModules; ++m)
        if (n == looseName(kShortNames[m]) || n == looseName(sModuleStr[m])) return m;
    return std::nullopt;
}

std::string moduleChoices() {
    std::string out;
    for (int m = 0; m < kModules; ++m) {
        if (m > 0) out += ", ";
        out += kShortNames[m];
    }
    return out;
}

std::vector<std::string> toneNames(int module) {
    const char (*table)[17] = toneTable(module);
    // The table is a pointer to rows of 17 characters; each row becomes a string that ends at its
    // terminating zero.
    return {table, table + kToneCount};
}

std::optional<int> toneNamed(int module, std::string_view name) {
    if (auto number = plainNumber(name)) {
        if (*number >= 0 && *number < kToneCount) return number;
        return std::nullopt;
    }
    const std::string n = looseName(name);
    const char (*table)[17] = toneTable(module);
    for (int i = 0; i < kToneCount; ++i)
        if (n == looseName(table[i])) return i;
    return std::nullopt;
}

} // namespace cli
