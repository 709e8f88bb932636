// xml_check.h -- whether a text is well-formed XML 1.0, by a checker of the
// tests' own: UTF-8 throughout, every character one XML allows, tags that
// nest, quoted attributes, and & only as a reference.
#pragma once

#include <string>
#include <string_view>

namespace xmltest {

// Why doc is not well-formed, with the byte offset; empty when it is.
std::string fault(std::string_view doc);

} // namespace xmltest
