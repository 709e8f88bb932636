// shown_text.h -- text from a chart or a file name as a message shows it:
// what prints as itself stays, the rest is written as \xNN, so no byte of a
// chart reaches the terminal as a control.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Printable ASCII and well-formed UTF-8 of printable characters as they are;
// control characters (C0, DEL, C1), malformed or overlong sequences,
// surrogates and bytes past U+10FFFF each as \xNN.
std::string shownText(std::string_view s);

// shownText in single quotes: how a name or a line is quoted in a warning.
std::string quotedText(std::string_view s);

// Each of names quoted, separated by commas: a warning's list of names.
std::string quotedList(const std::vector<std::string>& names);
