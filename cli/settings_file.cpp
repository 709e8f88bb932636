// settings_file.cpp -- reading the user's settings file.

#include "cli/settings_file.h"

#include <cstdlib>
#include <fstream>

#include "conversion/shown_text.h"

namespace cli {

namespace {

// A carriage return counts as blank too, so lines ending in CRLF read like plain ones; text of
// blanks alone gives an empty string.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::string settingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when absolute; a relative one is ignored, as the XDG folders are read everywhere.
    if (config && config[0] == '/') return std::string(config) + "/trv-conv/settings";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise the path would start at the root folder.
    if (home && *home) return std::string(home) + "/.config/trv-conv/settings";
    return "";
}

std::string settingsWarning(const settingsFile& file, int line, const std::string& text) {
    return shownText(file.path) + ":" + std::to_string(line) + ": warning: " + text;
}

settingsFile readSettings(const std::string& path) {
    settingsFile file;
    file.path = path;
    std::ifstream in(path);
    if (!in) return file;
    std::string text;
    // The count also rises for skipped lines, so a warning's number matches the line in the file.
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string t = trimmed(text);
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits: "a = b=c" gives the name "a" and the value "b=c".
        const size_t eq = t.find('=');
        const std::string name = eq == std::string::npos ? "" : trimmed(t.substr(0, eq));
        // Both a line without '=' and one like "= 5" arrive here with an empty name.
        if (name.empty()) {
            file.warnings.push_back(settingsWarning(file, line, quotedText(t) + " is no 'name = value' line; it is ignored"));
            continue;
        }
        // An empty value is kept, and a repeated name is stored again, in file order.
        file.lines.push_back({line, name, trimmed(t.substr(eq + 1))});
    }
    return file;
}

} // namespace cli
