#pragma once

#include "jet/Bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace jet {

// Where page 0 keeps what Header reads (the masked region is 0x18..0x97).
namespace header {
constexpr std::size_t VersionOffset = 0x14;
constexpr std::size_t MaskedOffset = 0x18;
constexpr std::size_t MaskedSize = 128;
constexpr std::size_t CodePageOffset = 0x3C;
constexpr std::size_t EncodingKeyOffset = 0x3E;
constexpr std::size_t PasswordOffset = 0x42;
constexpr std::size_t PasswordSize = 40;
constexpr std::size_t SortOrderOffset = 0x6E;
constexpr std::size_t CreationDateOffset = 0x72;
} // namespace header

// The fixed mask over the header region (the RC4 keystream of the key C7 DA 39 6B).
const std::array<std::uint8_t, header::MaskedSize> &headerMask();

// The password mask: the four bytes of the whole days of the creation date, repeated.
std::array<std::uint8_t, header::PasswordSize> passwordMask(double creationDate);

// Page 0 of a Jet 4.0 file.
struct Header {
    std::uint8_t version = 0;      // 1 = Jet 4
    std::uint16_t codePage = 0;    // 1252 in files made by Access
    std::uint32_t encodingKey = 0; // not 0: pages 1.. are RC4-encoded
    std::u16string password;       // empty: none
    std::uint16_t sortOrder = 0;   // 0x0409 General
    std::uint8_t sortVersion = 0;  // 0 = legacy order, 1 = the 2010 order
    double creationDate = 0;       // days since 1899-12-30
    // Page 0 with the masked region unmasked.
    std::array<std::uint8_t, 4096> clearPage{};

    // Reads page 0. Throws jet::Error for a file that is not Jet 4.0 (Jet 3, ACE, other files).
    static Header read(Bytes page0);
};

} // namespace jet
