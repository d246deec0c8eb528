#pragma once

#include "jet/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

constexpr std::size_t PageSize = 4096;

// Page types (byte 0 of a page).
enum class PageType : std::uint8_t {
    Header = 0x00,
    Data = 0x01,
    TableDef = 0x02,
    IndexNode = 0x03,
    IndexLeaf = 0x04,
    UsageBitmap = 0x05,
};

// The pages of one database file, held in memory in clear. Grade files are small, and one
// read of the whole file touches every page once; RC4-encoded pages are decoded on load.
// Page 0 is kept exactly as stored (its masked header region is unmasked by Header).
class PageFile {
public:
    PageFile() = default;
    // Reads the whole file. Throws jet::Error when it cannot be read or is not a page file.
    static PageFile load(const std::string &path);
    // Takes bytes already in memory (tests, fuzzing, archives).
    static PageFile fromBytes(std::vector<std::uint8_t> bytes);

    std::uint32_t pageCount() const { return pageCount_; }
    // The page in clear. Throws jet::Error for a page beyond the end of the file.
    Bytes page(std::uint32_t number) const;
    // Like page(), and also checks the page type; what names the page in the error text.
    Bytes page(std::uint32_t number, PageType type, const char *what) const;

    // Decodes pages 1.. with the per-page RC4 key (key XOR page number). Called once by
    // Database when the header carries an encoding key.
    void decodePages(std::uint32_t encodingKey);
    bool encoded() const { return encodingKey_ != 0; }
    std::uint32_t encodingKey() const { return encodingKey_; }

    // The whole file as held (page 0 as stored, later pages in clear).
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t pageCount_ = 0;
    std::uint32_t encodingKey_ = 0;
};

} // namespace jet
