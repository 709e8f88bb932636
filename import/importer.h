// importer.h -- which format a file is in, by its name's extension or its
// first bytes, and its tunes read by that format's reader.
#pragma once

#include <string>
#include <string_view>

#include "import/tune.h"

namespace trvimport {

enum class format { chart, ireal, chordpro, abc, musicxml, mxl };

// The format of a file: by extension (.cho .chopro .crd .pro, .abc,
// .musicxml .xml, .mxl), else by content (an iReal link anywhere, an ABC
// X: line, a MusicXML root element, a zip's signature); chart otherwise.
format formatOf(std::string_view path, std::string_view bytes);
const char* formatName(format f);

// The tunes of bytes, read as the format of path and bytes.
importResult importText(std::string_view path, std::string_view bytes);

} // namespace trvimport
