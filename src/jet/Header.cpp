/*
 * Recognises page 0 of a Jet 4.0 file and decodes its settings. The masked region is unmasked into
 * a copy with a fixed RC4 keystream, and the fields are read from that copy. The password is then
 * unmasked a second time, with a mask built from the creation date.
 */
#include "jet/Header.h"

#include "jet/Error.h"
#include "jet/PageFile.h"
#include "jet/Rc4.h"

#include <cmath>
#include <cstring>

namespace jet {

const std::array<std::uint8_t, header::MaskedSize> &headerMask()
{
    // Computed once, on first use; the keystream depends only on the fixed key, so every call
    // shares it.
    static const auto mask = [] {
        std::array<std::uint8_t, header::MaskedSize> m{};
        const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
        rc4Apply(key, m);
        return m;
    }();
    return mask;
}

std::array<std::uint8_t, header::PasswordSize> passwordMask(double creationDate)
{
    std::array<std::uint8_t, header::PasswordSize> mask{};
    // A NaN, or a date outside the int32 range, gives a mask of zeros. Example: creationDate
    // 36526.75 floors to 36526 = 0x8EAE, so the mask is AE 8E 00 00, repeated ten times.
    double days = std::floor(creationDate);
    if (!(days >= -2147483648.0 && days <= 2147483647.0))
        days = 0;
    const auto v = std::uint32_t(std::int32_t(days));
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = std::uint8_t(v >> (8 * (i % 4)));
    return mask;
}

Header Header::read(Bytes page0)
{
    static const char magic[] = "Standard Jet DB";
    if (page0.size() < PageSize || page0[0] != 0 || std::memcmp(page0.data() + 4, magic, 15) != 0) {
        // Files with the ACE signature get their own message; anything else that fails the check
        // is reported as Damaged.
        if (page0.size() >= 19 && std::memcmp(page0.data() + 4, "Standard ACE DB", 15) == 0)
            throw Error(
                "The file is an Access 2007 or later (ACE) database; only Jet 4.0 files can be read.");
        throw Error("The file is not a Jet database.", Error::Kind::Damaged);
    }
    Header h;
    h.version = page0[header::VersionOffset];
    if (h.version == 0)
        throw Error("The file is a Jet 3 (Access 97) database; only Jet 4.0 files can be read.");
    if (h.version != 1)
        throw Error("The file is an Access 2007 or later (ACE) database; only Jet 4.0 files can be read.");
    std::memcpy(h.clearPage.data(), page0.data(), PageSize);
    const auto &mask = headerMask();
    for (std::size_t i = 0; i < mask.size(); ++i)
        h.clearPage[header::MaskedOffset + i] ^= mask[i];
    const std::uint8_t *p = h.clearPage.data();
    h.codePage = le16(p + header::CodePageOffset);
    h.encodingKey = le32(p + header::EncodingKeyOffset);
    h.sortOrder = le16(p + header::SortOrderOffset);
    h.sortVersion = p[header::SortOrderOffset + 3];
    std::memcpy(&h.creationDate, p + header::CreationDateOffset, 8);
    // The password is masked once more with the creation date.
    std::uint8_t pw[header::PasswordSize];
    const auto pwMask = passwordMask(h.creationDate);
    for (std::size_t i = 0; i < header::PasswordSize; ++i)
        pw[i] = p[header::PasswordOffset + i] ^ pwMask[i];
    // The 40 bytes hold at most 20 UTF-16 code units, read little-endian up to the first zero
    // unit.
    for (std::size_t i = 0; i + 1 < header::PasswordSize; i += 2) {
        const char16_t c = char16_t(le16(pw + i));
        if (c == 0)
            break;
        h.password.push_back(c);
    }
    return h;
}

} // namespace jet
