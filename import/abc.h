// abc.h -- the tunes of an ABC file (X: each): title, metre, note length,
// tempo, key, and the chords in quotes placed at the time of the note they
// stand before; bar lines, repeats, endings and the P: order of the parts.
#pragma once

#include <string_view>

#include "import/tune.h"

namespace trvimport {

importResult readAbc(std::string_view text);

} // namespace trvimport
