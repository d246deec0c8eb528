#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace jet {

// A read-only view of file bytes (a page, a row, a definition).
using Bytes = std::span<const std::uint8_t>;

// Little-endian reads. The caller has checked the bounds (see need()); these never check.
inline std::uint16_t le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t le24(const std::uint8_t *p)
{
    return std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16));
}
inline std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t *p)
{
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}

// Throws jet::Error("<what>: damaged file ...") unless [offset, offset + size) lies inside bytes.
void need(Bytes bytes, std::size_t offset, std::size_t size, const char *what);

// Bounds-checked reads for definitions and headers, where a clear message matters more than speed.
std::uint8_t u8At(Bytes bytes, std::size_t offset, const char *what);
std::uint16_t u16At(Bytes bytes, std::size_t offset, const char *what);
std::uint32_t u32At(Bytes bytes, std::size_t offset, const char *what);

// "damaged file: <detail>" as a jet::Error; every damage message starts the same way.
[[noreturn]] void damaged(const std::string &detail);

} // namespace jet
