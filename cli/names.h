// names.h -- the names the command line accepts: the four instruments, the
// module types, the picking styles and the tones, matched the way a musician
// types them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/styles.h"
#include "conversion/trv_def.h"

namespace cli {

// Lower case with every blank removed: "Carter 4", "carter4" and
// "CARTER  4" read the same.
std::string looseName(std::string_view name);

// One instrument of the band as the options name it.
struct bandMember {
    const char*        name;     // "banjo", as options and listings spell it
    int                channel;  // MIDI channel counted from 1 (2 to 5)
    int16_t trvScript::*style;   // its style number in the record
    const partStyles&  styles;   // its style labels, indexed by style number
};

// Banjo, guitar, mandolin and fiddle.
const std::array<bandMember, 4>& band();

// The member called name ("Mandolin", "mandlin" too), or nullptr.
const bandMember* memberNamed(std::string_view name);

// "banjo, guitar, mandolin or fiddle", for messages.
std::string memberChoices();

// The style number of label for member, or nothing.
std::optional<int> styleNamed(const bandMember& member, std::string_view label);

// Module types, in the order of their numbers.
constexpr int kModules = 5;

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
// The tones a module gives banjo, guitar, mandolin and fiddle when chosen.
std::array<uint8_t, 4> moduleTones(int module);

} // namespace cli
