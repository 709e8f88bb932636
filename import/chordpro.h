// chordpro.h -- ChordPro songs: chord grids bar for bar, and chords over
// lyrics a bar each; title, key, time, tempo and capo; several songs split
// by {new_song}.
#pragma once

#include <string_view>

#include "import/tune.h"

namespace trvimport {

importResult readChordPro(std::string_view text);

} // namespace trvimport
