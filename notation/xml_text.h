// xml_text.h -- the escaping every XML output shares: the picture, the score.
#pragma once

#include <string>
#include <string_view>

namespace notation {

// s as XML text, always well-formed UTF-8: valid UTF-8 sequences kept,
// other bytes read as Windows-1252 (where such charts come from), control
// characters left out, and & < > " ' escaped.
std::string xmlText(std::string_view s);

} // namespace notation
