#pragma once

#include "jet/PageFile.h"
#include "jet/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Where the table definition keeps its fields (offsets into the joined definition bytes).
namespace tdef {
constexpr std::size_t PageTypeOffset = 0;
constexpr std::size_t FreeSpaceOffset = 2;
constexpr std::size_t NextPageOffset = 4;
constexpr std::size_t LengthOffset = 8;
constexpr std::size_t MagicOffset = 12;
constexpr std::size_t RowCountOffset = 16;
constexpr std::size_t AutoNumberOffset = 20;
constexpr std::size_t KeptFieldsOffset = 24; // 16 bytes whose meaning is unknown, kept as found
constexpr std::size_t KeptFieldsSize = 16;
constexpr std::size_t TableTypeOffset = 40;
constexpr std::size_t MaxColumnsOffset = 41;
constexpr std::size_t VarColumnsOffset = 43;
constexpr std::size_t ColumnCountOffset = 45;
constexpr std::size_t LogicalIndexCountOffset = 47;
constexpr std::size_t RealIndexCountOffset = 51;
constexpr std::size_t OwnedMapOffset = 55;
constexpr std::size_t FreeMapOffset = 59;
constexpr std::size_t RealIndexCountsOffset = 63; // the header ends here
// One 12-byte record per real index: [kept 4][unique entry count 4][kept 4].
constexpr std::size_t RealIndexCountSize = 12;
constexpr std::size_t CountLeading = 0, CountEntries = 4, CountTrailing = 8;
constexpr std::size_t ColumnSize = 25;
constexpr std::size_t RealIndexSize = 52;
constexpr std::size_t LogicalIndexSize = 28;
// One 10-byte record per long-value column after the index names: [column number 2][owned map 4]
// [free map 4]; FFFF ends the definition.
constexpr std::size_t LongValueMapSize = 10;
constexpr std::size_t LongValueOwnedMap = 2, LongValueFreeMap = 6;
constexpr std::uint16_t EndMarker = 0xFFFF;
constexpr std::size_t ContinuationHeader = 8;
// Written at MagicOffset and at the start of every column and logical-index block.
constexpr std::uint32_t Magic = 1625;
} // namespace tdef

// Offsets inside the 25-byte column block, the 52-byte index block and the 28-byte logical
// index block.
namespace columnblock {
constexpr std::size_t Type = 0, Magic = 1, Number = 5, VarIndex = 7, RowIndex = 9, Precision = 11, Scale = 12,
                      SortOrder = 11, SortVersion = 14, Flags = 15, ExtFlags = 16, FixedOffset = 21,
                      Length = 23;
} // namespace columnblock
namespace indexblock {
constexpr std::size_t Magic = 0, Columns = 4, ColumnStride = 3, ColumnOrder = 2, MaxColumns = 10, UsageMap = 34,
                      RootPage = 38, Flags = 46;
constexpr std::uint32_t MagicValue = 1923;
constexpr std::uint16_t NoColumn = 0xFFFF;
constexpr std::uint8_t Ascending = 0x01; // in a key column's order byte
} // namespace indexblock
namespace logicalblock {
constexpr std::size_t Magic = 0, Number = 4, RealIndex = 8, RelatedTableType = 12, RelatedIndex = 13,
                      RelatedTable = 17, CascadeUpdate = 21, CascadeDelete = 22, Kind = 23;
} // namespace logicalblock

namespace columnflag {
constexpr std::uint8_t Fixed = 0x01;
constexpr std::uint8_t Always = 0x02; // set in every column Jet writes
constexpr std::uint8_t AutoLong = 0x04;
constexpr std::uint8_t AutoGuid = 0x40;
constexpr std::uint8_t Hyperlink = 0x80;
constexpr std::uint8_t CompressedUnicode = 0x01; // in extFlags
} // namespace columnflag

// One column of a table definition: what reading needs and what writing keeps right.
struct Column {
    std::u16string name;
    ColumnType type = ColumnType::Long;
    std::uint16_t number = 0;   // its null-mask bit and identity
    std::uint16_t varIndex = 0; // slot among the variable columns
    std::uint16_t rowIndex = 0;
    std::uint16_t fixedOffset = 0; // position in the fixed area (after the 2-byte column count)
    std::uint16_t length = 0;      // bytes (text: 2 per character; memo/OLE 0)
    std::uint8_t flags = 0;
    std::uint8_t extFlags = 0;
    std::uint8_t precision = 0;  // Numeric
    std::uint8_t scale = 0;      // Numeric
    std::uint16_t sortOrder = 0; // Text, Memo (new definitions write it for every other type too)
    std::uint8_t sortVersion = 0;
    std::uint32_t ownedMap = 0; // Memo/OLE: map pointers of its long-value pages, 0 if none
    std::uint32_t freeMap = 0;
    // The catalog's "Required" property (kept outside the definition): the writer refuses NULL.
    bool required = false;

    bool fixed() const { return flags & columnflag::Fixed; }
    bool autoLong() const { return flags & columnflag::AutoLong; }
    bool autoGuid() const { return flags & columnflag::AutoGuid; }
    bool hyperlink() const { return flags & columnflag::Hyperlink; }
    bool compressedUnicode() const { return extFlags & columnflag::CompressedUnicode; }
    bool isLongValue() const { return jet::isLongValue(type); }
};

// One B-tree ("real") index. Several logical indexes may share one.
struct RealIndex {
    struct KeyColumn {
        std::uint16_t columnNumber = 0;
        bool ascending = true;
    };
    static constexpr std::uint8_t Unique = 0x01;
    static constexpr std::uint8_t IgnoreNulls = 0x02;
    static constexpr std::uint8_t Required = 0x08;
    static constexpr std::uint8_t Always = 0x80; // set in every index Jet writes

    std::uint32_t number = 0;
    std::vector<KeyColumn> columns;
    std::uint32_t usageMap = 0; // pointer to the map of its pages
    std::uint32_t rootPage = 0;
    std::uint8_t flags = Always;
    std::uint32_t uniqueEntryCount = 0;
    // The other two fields of its count record in the header, kept as found.
    std::uint32_t countLeading = 0, countTrailing = 0;

    bool unique() const { return flags & Unique; }
    bool ignoreNulls() const { return flags & IgnoreNulls; }
    bool required() const { return flags & Required; }
};

// A named index as Access shows it: primary key, foreign key or plain, over a real index.
struct LogicalIndex {
    enum Kind : std::uint8_t { Plain = 0, PrimaryKey = 1, ForeignKey = 2 };
    std::u16string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t relatedTableType = 0; // foreign keys: 1 on the primary side
    std::uint32_t relatedIndex = 0xFFFFFFFF;
    std::uint32_t relatedTablePage = 0;
    bool cascadeUpdate = false;
    bool cascadeDelete = false;
    std::uint8_t kind = Plain;
};

// A table definition (TDEF), possibly spread over several pages: the one model of a table for
// reading (TableDef::read) and writing (WriterTable encodes and writes it).
struct TableDef {
    static constexpr std::uint8_t UserTable = 0x4E;
    static constexpr std::uint8_t SystemTable = 0x53;

    std::u16string name;              // the catalog's name; empty when read without it
    std::vector<std::uint32_t> pages; // the definition's pages, first one first
    std::uint32_t rowCount = 0;
    std::uint32_t lastAutoNumber = 0;
    // Header bytes 24..39, kept as found; a new definition has 01 first (Access needs it for
    // autonumbers).
    std::array<std::uint8_t, tdef::KeptFieldsSize> keptFields{0x01};
    std::uint8_t tableType = UserTable;
    std::uint16_t maxColumns = 0; // counts deleted columns; every row stores this count
    std::uint16_t varColumnCount = 0;
    std::uint32_t ownedMap = 0;  // pointer to the map of its data pages
    std::uint32_t freeMap = 0;   // pointer to the map of its pages with free room
    std::vector<Column> columns; // in column-number order
    std::vector<RealIndex> realIndexes;
    std::vector<LogicalIndex> indexes;

    std::uint32_t firstPage() const { return pages.empty() ? 0 : pages.front(); }
    bool system() const { return tableType == SystemTable; }
    // Case-insensitive; nullptr when absent.
    const Column *column(std::u16string_view name) const;
    // Position in columns of the column with that number, or -1.
    int columnPosition(std::uint16_t number) const;
    const Column *columnByNumber(std::uint16_t number) const;
    // The number of columns that are not fixed.
    std::uint16_t variableColumns() const;
    const LogicalIndex *index(std::u16string_view name) const;
    // An index over exactly that one column (case-insensitive), the primary key first; nullptr
    // when the column has none.
    const LogicalIndex *indexOn(std::u16string_view column) const;
    // Whether a primary key uses the real index with that position.
    bool isPrimaryKey(std::size_t realIndex) const;

    // Reads the definition starting at firstPage. Throws jet::Error for a damaged one.
    static TableDef read(const Pages &file, std::uint32_t firstPage);
};

} // namespace jet
