// settings_file.h -- the user's own defaults, read by both programs: a file
// of "name = value" lines, each named like a long option of the command
// line ("tempo = 100", "guitar = carter", "audio-driver = pulseaudio").
#pragma once

#include <string>
#include <vector>

namespace cli {

struct settingsLine {
    int         line; // from 1
    std::string name, value;
};

struct settingsFile {
    std::string               path;
    std::vector<settingsLine> lines;
    std::vector<std::string>  warnings; // "PATH:LINE: warning: ...", as chart warnings read
};

// $XDG_CONFIG_HOME/trv-conv/settings, else $HOME/.config/trv-conv/settings;
// empty when neither variable is set.
std::string settingsPath();

// The lines of the file at path: blank lines and lines starting with '#'
// are passed over; any other line without '=' or without a name is a
// warning. A missing file holds no settings and gives no warning.
settingsFile readSettings(const std::string& path);

// "PATH:LINE: warning: text".
std::string settingsWarning(const settingsFile& file, int line, const std::string& text);

} // namespace cli
