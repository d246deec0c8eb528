#pragma once

#include "jet/WriterPages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jet {

// Jet 4 column type codes as stored in the table definition.
namespace coltype {
constexpr std::uint8_t Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Float = 6, Double = 7,
                       DateTime = 8, Binary = 9, Text = 10, Ole = 11, Memo = 12, RepId = 15, Numeric = 16;
// Name of a type as the tools spell it ("long", "text", ...); empty for unknown codes.
std::string name(std::uint8_t type);
// Code for a tool type name; 0 for unknown names.
std::uint8_t fromName(const std::string &name);
// Size in the fixed area (0 for variable types and Boolean).
std::uint16_t fixedSize(std::uint8_t type);
bool isLongValue(std::uint8_t type);
} // namespace coltype

// A table as the writer sees it: everything of its definition that writing has to keep right.
struct WColumn {
    std::string name;
    std::uint8_t type = 0;
    std::uint16_t number = 0;      // col_num: null-mask bit and identity
    std::uint16_t varIndex = 0;    // for variable columns
    std::uint16_t fixedOffset = 0; // for fixed columns
    std::uint16_t length = 0;      // bytes (Text: 2 x characters)
    std::uint8_t flags = 0;        // 0x01 fixed, 0x04 autonumber, 0x40 GUID autonumber
    std::uint8_t extFlags = 0;     // 0x01 compressed unicode
    std::uint8_t precision = 0, scale = 0;
    std::uint16_t sortOrder = 0x0409; // text columns
    std::uint8_t sortVersion = 0;
    bool required = false;
    // Long value (memo/OLE) columns: their own usage maps, 0 when the table has none.
    std::uint32_t lvOwnedMap = 0, lvFreeMap = 0;

    bool fixed() const { return flags & 0x01; }
    bool autoNumber() const { return flags & 0x04; }
    bool guidAutoNumber() const { return flags & 0x40; }
};

struct WIndexColumn {
    std::uint16_t column = 0; // col_num
    bool ascending = true;
};

struct WRealIndex {
    std::vector<WIndexColumn> columns;
    std::uint32_t mapRef = 0; // usage map of its pages
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0x80; // 0x01 unique, 0x02 ignore nulls, 0x08 required
    std::uint32_t uniqueEntryCount = 0;
    std::uint32_t block1First = 0, block1Third = 0; // kept as found
    bool unique() const { return flags & 0x01; }
    bool ignoreNulls() const { return flags & 0x02; }
    bool requiredFlag() const { return flags & 0x08; }
};

struct WLogicalIndex {
    std::string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t type = 0; // 1 primary key, 2 foreign key, 0 plain
    std::uint8_t relatedTableType = 0;
    std::int32_t relatedIndex = -1;
    std::uint32_t relatedTable = 0; // TDEF page of the other table
    std::uint8_t cascadeUpdates = 0, cascadeDeletes = 0;
};

struct WTable {
    std::string name;
    std::uint32_t tdefPage = 0;
    bool system = false;
    std::uint32_t rowCount = 0;
    std::uint32_t lastAutoNumber = 0;
    std::uint16_t maxCols = 0;
    std::vector<WColumn> columns; // in col_num order
    std::vector<WRealIndex> realIndexes;
    std::vector<WLogicalIndex> logicalIndexes;
    std::uint32_t ownedMap = 0, freeMap = 0;
    // Bytes of the header after the autonumber (offsets 24..39) kept as found.
    std::vector<std::uint8_t> headerExtra;

    int numVarCols() const;
    const WColumn *column(const std::string &name) const; // case-insensitive
    const WColumn *columnByNumber(std::uint16_t number) const;
    bool isPrimaryKey(std::size_t realIndex) const;
};

// The case-insensitive name comparison of the catalog.
bool writerNameEquals(const std::string &a, const std::string &b);

// Table definitions: encoding, chain writing and reading back.
class WriterTable {
public:
    // The full definition bytes (with the 8-byte page header, before chaining).
    static std::vector<std::uint8_t> encode(const WTable &table);
    // Writes the definition at table.tdefPage, chaining over further pages as needed (the pages
    // of an existing chain are reused, missing ones allocated, superfluous ones released).
    static void write(WriterPages &pages, const WTable &table);
    // Reads a table definition written by Access or by this engine.
    static WTable read(WriterPages &pages, std::uint32_t tdefPage, const std::string &name = {});
    // Updates only the counters in place: row count, last autonumber, index entry counts.
    static void writeCounters(WriterPages &pages, const WTable &table);
};

} // namespace jet
