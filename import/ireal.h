// ireal.h -- the tunes of irealb:// and irealbook:// links in a text or an
// HTML page, as written: sections, repeats, endings, codas and segnos,
// repeated bars, N.C. and slashes read from the cells of each bar.
#pragma once

#include <string_view>

#include "import/tune.h"

namespace trvimport {

importResult readIreal(std::string_view text);

// Whether text holds such a link.
bool looksLikeIreal(std::string_view text);

} // namespace trvimport
