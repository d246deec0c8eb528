#pragma once

// Hand-made Jet 4.0 files, page by page, for tests of what Access-made files rarely show
// (long-value chains, overflow rows, compressed text that switches modes) and of damage.
// Nothing here is clever: each piece is laid out as the format describes it, so a test can
// bend any byte afterwards.

#include "jet/Value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace craft {

using Bytes = std::vector<std::uint8_t>;

Bytes le(std::uint64_t value, int size);
Bytes ucs2(std::u16string_view text);
Bytes cat(std::initializer_list<Bytes> parts);
// A long-value field definition: [length 3][kind 1][row 1][page 3][0 4] (+ inline data).
Bytes longValue(std::uint32_t length, std::uint8_t kind, std::uint32_t page, std::uint8_t row,
                const Bytes &data = {});

struct Col {
    std::u16string name;
    jet::ColumnType type = jet::ColumnType::Long;
    bool fixed = true;
    std::uint16_t length = 4;
    std::uint8_t scale = 0;
};

// A stored field: for a Boolean, present is its value.
struct Field {
    bool present = false;
    Bytes bytes;
};
inline Field null()
{
    return {};
}
inline Field field(Bytes b)
{
    return {true, std::move(b)};
}
inline Field flag(bool on)
{
    return {on, {}};
}

// A row as Jet lays it out; storedColumns < cols.size() makes a row older than the last columns.
Bytes row(const std::vector<Col> &cols, const std::vector<Field> &fields, int storedColumns = -1);

struct PageRow {
    std::uint16_t flags = 0; // 0x8000 deleted, 0x4000 overflow
    Bytes bytes;
};

class File {
public:
    static constexpr std::uint32_t CatalogPage = 2;
    static constexpr std::uint32_t MapPage = 3;

    explicit File(std::u16string password = {}, double created = 45000.25);

    std::uint32_t addPage();
    Bytes &page(std::uint32_t number) { return pages_.at(number); }
    std::uint32_t pageCount() const { return std::uint32_t(pages_.size()); }

    // A table definition page and its catalog entry; returns the definition page.
    std::uint32_t addTable(std::u16string name, std::vector<Col> cols, bool referenceMap = false);
    const std::vector<Col> &columns(std::uint32_t table) const;
    // A data page of table (listed in its usage map) or, with table 0, a long-value page.
    std::uint32_t addDataPage(std::uint32_t table, const std::vector<PageRow> &rows);
    // Lays rows out on an existing page (page header, offsets, rows from the end downward).
    void setRows(std::uint32_t page, std::uint32_t owner, const std::vector<PageRow> &rows);

    // The file: catalog rows, usage maps and row counts are written here.
    Bytes bytes();

private:
    struct Table {
        std::u16string name;
        std::uint32_t defPage;
        std::vector<Col> cols;
        std::vector<std::uint32_t> dataPages;
        bool referenceMap;
        std::uint16_t mapRow;
    };
    Bytes tableDef(const Table &t, std::uint32_t rowCount) const;
    std::vector<Bytes> pages_;
    std::vector<Table> tables_;
    std::u16string password_;
    double created_;
};

} // namespace craft
