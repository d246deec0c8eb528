/*
 * Bounds-checked little-endian reads of a byte view; any field that falls outside the view ends in
 * the engine's damage error, which damaged() builds and throws.
 */
#include "jet/Bytes.h"

#include "jet/Error.h"

namespace jet {

void damaged(const std::string &detail, Damage wording)
{
    const char *prefix =
        wording == Damage::InFile ? "The database file is damaged: " : "The database is damaged: ";
    throw Error(prefix + detail + ".", Error::Kind::Damaged);
}

void need(Bytes bytes, std::size_t offset, std::size_t size, const char *what)
{
    // Testing offset first keeps size() - offset from wrapping, and offset + size is never formed,
    // so it cannot overflow. With 10 bytes, offset 8 and size 4: 4 > 2, so it throws.
    if (offset > bytes.size() || size > bytes.size() - offset)
        damaged(std::string(what) + " lies outside its page or definition");
}

std::uint8_t u8At(Bytes bytes, std::size_t offset, const char *what)
{
    need(bytes, offset, 1, what);
    return bytes[offset];
}

std::uint16_t u16At(Bytes bytes, std::size_t offset, const char *what)
{
    need(bytes, offset, 2, what);
    return le16(bytes.data() + offset);
}

std::uint32_t u32At(Bytes bytes, std::size_t offset, const char *what)
{
    need(bytes, offset, 4, what);
    return le32(bytes.data() + offset);
}

} // namespace jet
