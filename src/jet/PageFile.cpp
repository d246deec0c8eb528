/*
 * Loads a database file whole into memory, cuts it into 4096-byte pages, and answers page lookups
 * for every Pages reader with bounds and page-type checks. load only reads the bytes; fromBytes
 * does the size checks, so both paths reject the same inputs. decodePages removes the RC4 encoding
 * of every page after the first, in place, at most once per file.
 */
#include "jet/PageFile.h"

#include "jet/Error.h"
#include "jet/Rc4.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace jet {

PageFile PageFile::load(const std::string &path)
{
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        throw Error("The database file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".",
                    Error::Kind::Other, errno);
    std::vector<std::uint8_t> bytes;
    // The size is only a reserve hint: reading goes on until fread returns 0, so a failed seek or
    // ftell still reads the whole file.
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(f.get());
        if (size > 0)
            bytes.reserve(std::size_t(size));
        std::fseek(f.get(), 0, SEEK_SET);
    }
    std::uint8_t buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    if (std::ferror(f.get()))
        throw Error("The database file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".",
                    Error::Kind::Other, errno);
    return fromBytes(std::move(bytes));
}

PageFile PageFile::fromBytes(std::vector<std::uint8_t> bytes)
{
    if (bytes.size() < PageSize)
        throw Error("The file is not a Jet database: it is shorter than one page.", Error::Kind::Damaged);
    // More than 2^31 - 1 pages are refused, so the count fits the 32-bit pageCount_ with room to
    // spare.
    if (bytes.size() / PageSize > std::numeric_limits<std::uint32_t>::max() / 2)
        throw Error("The file is too large to be a Jet database.");
    PageFile file;
    // A partial last page cannot hold anything a reader may use; it is left out.
    file.pageCount_ = std::uint32_t(bytes.size() / PageSize);
    file.bytes_ = std::move(bytes);
    return file;
}

Bytes Pages::page(std::uint32_t number) const
{
    const std::uint32_t count = pageCount();
    if (number >= count)
        damaged("page " + std::to_string(number) + " lies beyond the end of the file (" +
                std::to_string(count) + " pages)");
    return Bytes(pageData(number), PageSize);
}

Bytes Pages::page(std::uint32_t number, PageType type, const char *what) const
{
    Bytes p = page(number);
    // Byte 0 is compared with the enum's numeric value; the message gives both numbers.
    if (p[0] != std::uint8_t(type))
        damaged(std::string(what) + " on page " + std::to_string(number) + " has page type " +
                std::to_string(p[0]) + " instead of " + std::to_string(int(type)));
    return p;
}

void PageFile::decodePages(std::uint32_t encodingKey)
{
    // A zero key means the pages are not encoded. A call after a key was set does nothing, because
    // RC4 is its own inverse and a second pass would encode the pages again.
    if (encodingKey == 0 || encodingKey_ != 0)
        return;
    encodingKey_ = encodingKey;
    // Page 0 is skipped. Each page gets the key XOR its number as 4 little-endian bytes: key 0x100
    // on page 3 gives 03 01 00 00.
    for (std::uint32_t n = 1; n < pageCount_; ++n) {
        const std::uint32_t k = encodingKey ^ n;
        const std::uint8_t key[4] = {std::uint8_t(k), std::uint8_t(k >> 8), std::uint8_t(k >> 16),
                                     std::uint8_t(k >> 24)};
        rc4Apply(key, std::span<std::uint8_t>(bytes_.data() + std::size_t(n) * PageSize, PageSize));
    }
}

} // namespace jet
