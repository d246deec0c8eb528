#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jet {

// Text index keys in Jet 4's default sort order, "General" in its legacy form (sort order 0x0409,
// version 0). Every character from U+0001 to U+00FF and the rest of Windows-1252 (€, Š, Œ, the
// typographic quotes and dashes, ...) is known; anything else cannot be encoded exactly, and a
// wrong key would make Access find the wrong rows, so it is refused.
class SortOrder {
public:
    // The index sort order this engine can write keys for.
    static constexpr std::uint16_t GeneralLegacyId = 0x0409;
    static constexpr std::uint8_t GeneralLegacyVersion = 0;

    // Whether every character of text has a known key code.
    static bool canEncode(std::u16string_view text);

    // Appends the key of a non-NULL text value (without the entry's start byte). Throws
    // jet::Error naming the first character without a known code.
    static void appendKey(std::vector<std::uint8_t> &out, std::u16string_view text, bool ascending);
};

} // namespace jet
