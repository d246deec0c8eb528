#pragma once

#include "jet/DataPage.h"
#include "jet/PageFile.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jet {

// Index pages: [03 node / 04 leaf][01][free 2][tdef 4][0 4][prev 4][next 4][tail child 4]
// [prefix length 2][0 1][entry-end bitmask 453 bytes at 0x1B][entries from 0x1E0].
namespace indexpage {
constexpr std::size_t PrevOffset = 12;
constexpr std::size_t NextOffset = 16;
constexpr std::size_t TailOffset = 20;
constexpr std::size_t PrefixOffset = 24;
constexpr std::size_t MaskOffset = 0x1B;
constexpr std::size_t MaskSize = 453;
constexpr std::size_t EntriesOffset = 0x1E0;
} // namespace indexpage

// One entry of an index page, with the shared prefix put back.
struct IndexEntry {
    std::vector<std::uint8_t> key; // the encoded key
    RowId row;                     // leaf: the row; node: the child's last row
    std::uint32_t child = 0;       // node only: the child page
};

// The entries of one index page, in stored order. Throws jet::Error for a damaged page.
std::vector<IndexEntry> readIndexPage(Bytes page);

// Encodes a key for index: one value per key column, in the index's column order. Throws
// jet::Error when a value cannot be encoded exactly (a text character without a key code in the
// General legacy order, a text column in another order, a GUID of other than 16 bytes, a type
// that is never indexed).
std::vector<std::uint8_t> encodeIndexKey(const TableDef &def, const RealIndex &index,
                                         std::span<const Value> key);

// Whether appendIndexKey encodes values of this type (text and memo only in the General legacy
// sort order).
bool hasIndexKey(ColumnType type);

// Encodes the key of one column value (ascending or descending) and appends it to out: the one
// key encoder of lookups and of the writer's index upkeep. A Boolean's key takes `boolean` even
// when null is set (a Boolean is never NULL).
void appendIndexKey(const Column &column, const Value &value, bool ascending, std::vector<std::uint8_t> &out);

// Appends data as keys of GUID and Binary columns store it: 8-byte segments, each followed by its
// length byte (9 when more follows, the last one zero-padded). A descending key inverts the data
// and the last length byte but never an intermediate 9, as Access's indexes and the public
// readers have it.
void appendSegmentedKey(std::span<const std::uint8_t> data, bool ascending, std::vector<std::uint8_t> &out);

// All rows whose key equals key, in index order, found by descending the B-tree.
std::vector<RowId> findIndexEntries(const Pages &file, const TableDef &def, const RealIndex &index,
                                    std::span<const std::uint8_t> key);

} // namespace jet
