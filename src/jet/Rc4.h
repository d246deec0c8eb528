#pragma once

#include <cstdint>
#include <span>

namespace jet {

// RC4 over data in place. Jet uses it twice: to mask part of the header and, when the file
// carries an encoding key, to encode every page after the first. The cipher is its own inverse.
void rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

} // namespace jet
