// names.h -- the names the command line accepts: the four instruments, the
// module types, the picking styles and the tones, matched the way a musician
// types them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/band.h"
#include "conversion/settings_record.h"

namespace cli {

// Lower case with every blank removed: "Carter 4", "carter4" and
// "CARTER  4" read the same.
std::string looseName(std::string_view name);

// The member called name or its style key ("Mandolin", "mandlin" too), or
// nullptr.
const bandMember* memberNamed(std::string_view name);

// "banjo, guitar, mandolin or fiddle", for messages; only the members
// which is true of, if given.
std::string memberChoices(bool (*which)(const bandMember&) = nullptr);

// The style number of label for member, or nothing.
std::optional<int> styleNamed(const bandMember& member, std::string_view label);

// The window's label of module number m ("GS module").
std::string moduleLabel(int module);
// Its short name, "GM", "GS", "LA", "Num" or "Bank".
const char* moduleShortName(int module);
// The module named by its number, short name or label, or nothing.
std::optional<int> moduleNamed(std::string_view name);
// "GM, GS, LA, Num, Bank", for messages.
std::string moduleChoices();

// The 128 tone names of module m, indexed by program number.
std::vector<std::string> toneNames(int module);
// The program a tone name or number 0..127 stands for under module m.
std::optional<int> toneNamed(int module, std::string_view name);

} // namespace cli
