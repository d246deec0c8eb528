#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

// Little-endian writes into a buffer the caller has sized.
inline void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put24(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 3; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void put64(std::uint8_t *p, std::uint64_t v)
{
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

// Appends the low `bytes` bytes of v, little-endian (rows, definitions) or big-endian (index keys).
inline void appendLittleEndian(std::vector<std::uint8_t> &out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void appendBigEndian(std::vector<std::uint8_t> &out, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Throws the damage error "<what> lies outside its page or definition" unless
// [offset, offset + size) lies inside bytes.
void need(Bytes bytes, std::size_t offset, std::size_t size, const char *what);

// Bounds-checked reads for definitions and headers, where a clear message matters more than speed.
std::uint8_t u8At(Bytes bytes, std::size_t offset, const char *what);
std::uint16_t u16At(Bytes bytes, std::size_t offset, const char *what);
std::uint32_t u32At(Bytes bytes, std::size_t offset, const char *what);

// The two wordings of a damaged structure. Users have read both as the detail under the German
// message, so both stay: most checks say the file is damaged; the writer's checks of the usage
// maps it changes, of an index's entries and of a relationship's index say the database is.
enum class Damage { InFile, InDatabase };

// Throws the engine's damage error (kind Damaged): "The database file is damaged: <detail>."
// or, for Damage::InDatabase, "The database is damaged: <detail>.".
[[noreturn]] void damaged(const std::string &detail, Damage wording = Damage::InFile);

} // namespace jet
