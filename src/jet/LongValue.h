#pragma once

#include "jet/PageFile.h"

#include <cstdint>
#include <vector>

namespace jet {

// A Memo or OLE field holds a 12-byte definition:
// [length 3][kind 1][row 1][page 3][0 4], followed by the data itself when inline.
namespace longvalue {
constexpr std::size_t DefinitionSize = 12;
constexpr std::uint8_t Inline = 0x80;
constexpr std::uint8_t SingleRow = 0x40;
constexpr std::uint8_t Chain = 0x00;
constexpr std::size_t ChainHeader = 4; // [next row 1][next page 3] before each chunk
} // namespace longvalue

// The stored bytes of a long value. The result views the field or the page when the value is
// in one piece, and scratch when a chain had to be joined. Throws jet::Error for a definition
// or chain that is damaged (wrong kind, rows too short, a chain that ends early or loops).
Bytes longValueBytes(const Pages &file, Bytes field, std::vector<std::uint8_t> &scratch);

} // namespace jet
