// warning_list.cpp -- the line a warning is shown as.

#include "conversion/warning_list.h"

#include "conversion/shown_text.h"

std::string warningLine(const std::string& file, const warningList::entry& e) {
    return shownText(file) + ":" + std::to_string(e.at.line) + ":" + std::to_string(e.at.column) + ": warning: " + e.text;
}
