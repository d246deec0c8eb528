#pragma once

#include "jet/WriterRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// One leaf entry of an index: the encoded key and the row it names (always the header row of
// an overflowed row).
struct KeyEntry {
    std::vector<std::uint8_t> key;
    std::uint32_t page = 0;
    std::uint8_t row = 0;

    // The entry's bytes as stored in a leaf; indexes order entries by these bytes.
    std::vector<std::uint8_t> bytes() const;
    bool operator<(const KeyEntry &o) const;
};

// Keys and pages of the real indexes. An index is rebuilt whole from its sorted entries after a
// change, which is simple and exact at the sizes of grade files; its root page never moves.
class IndexWriter {
public:
    // Empty when the engine can maintain the index, else why not (unsupported sort order or
    // column type).
    static std::string unsupportedReason(const TableDef &table, const RealIndex &index);

    // The key of a row for the index; values holds one value per table column (same order).
    // Throws jet::Error when a text value has a character without a known key code.
    static std::vector<std::uint8_t> key(const TableDef &table, const RealIndex &index,
                                         const std::vector<Value> &values);
    // Whether every column of the index is NULL in this key's row (for "ignore nulls" and
    // unique indexes, which allow several all-NULL keys).
    static bool allNull(const TableDef &table, const RealIndex &index, const std::vector<Value> &values);

    static std::vector<KeyEntry> readEntries(WriterPages &pages, const TableDef &table,
                                             const RealIndex &index);
    // Writes the index from entries (sorted here), reusing its pages, allocating or releasing as
    // needed and keeping its usage map exact.
    static void writeEntries(WriterPages &pages, const TableDef &table, RealIndex &index,
                             std::vector<KeyEntry> entries);
    // An empty leaf root for a new index.
    static void initRoot(std::uint8_t *page, std::uint32_t tdefPage);
};

} // namespace jet
