// musicxml.h -- a MusicXML score (plain, or compressed .mxl): the <harmony>
// chord symbols of its first part at their offsets, the measures' metres,
// repeats, endings and jumps; the key, the tempo and the title.
#pragma once

#include <string_view>

#include "import/tune.h"

namespace trvimport {

importResult readMusicXml(std::string_view text);
// A .mxl file's bytes: the score its container names, read as above.
importResult readCompressedMusicXml(std::string_view bytes);

} // namespace trvimport
