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

// Read access to the pages of a database, the same for a file loaded whole (PageFile) and for the
// pages a writer reads through its committing cache (WriterPages): every reader of rows, long
// values, definitions and maps takes this interface, so both see the same checks.
class Pages {
public:
    virtual ~Pages() = default;
    virtual std::uint32_t pageCount() const = 0;
    // The page in clear. Throws jet::Error for a page beyond the end of the file.
    Bytes page(std::uint32_t number) const;
    // Like page(), and also checks the page type; what names the page in the error text.
    Bytes page(std::uint32_t number, PageType type, const char *what) const;

protected:
    Pages() = default;
    Pages(const Pages &) = default;
    Pages &operator=(const Pages &) = default;
    // The PageSize bytes of a page below pageCount().
    virtual const std::uint8_t *pageData(std::uint32_t number) const = 0;
};

// The pages of one database file, held in memory in clear. Grade files are small, and one
// read of the whole file touches every page once; RC4-encoded pages are decoded on load.
// Page 0 is kept exactly as stored (its masked header region is unmasked by Header).
class PageFile : public Pages {
public:
    PageFile() = default;
    // Reads the whole file. Throws jet::Error when it cannot be read or is not a page file.
    static PageFile load(const std::string &path);
    // Takes bytes already in memory (tests, fuzzing, archives).
    static PageFile fromBytes(std::vector<std::uint8_t> bytes);

    PageFile(const PageFile &) = default;
    PageFile(PageFile &&) = default;
    PageFile &operator=(const PageFile &) = default;
    PageFile &operator=(PageFile &&) = default;

    std::uint32_t pageCount() const override { return pageCount_; }

    // Decodes pages 1.. with the per-page RC4 key (key XOR page number). Called once by
    // Database when the header carries an encoding key.
    void decodePages(std::uint32_t encodingKey);
    bool encoded() const { return encodingKey_ != 0; }
    std::uint32_t encodingKey() const { return encodingKey_; }

    // The whole file as held (page 0 as stored, later pages in clear).
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    const std::uint8_t *pageData(std::uint32_t number) const override
    {
        return bytes_.data() + std::size_t(number) * PageSize;
    }

    std::vector<std::uint8_t> bytes_;
    std::uint32_t pageCount_ = 0;
    std::uint32_t encodingKey_ = 0;
};

} // namespace jet
