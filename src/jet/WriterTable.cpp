/*
 * Encodes a table definition and writes it to its page chain. encode builds the whole definition
 * as one buffer: the fixed header, a count block per real index, the column blocks, the column
 * names, the real index blocks, the logical index blocks and their names, the long-value map
 * entries and an end marker, with the total length stored in the header last. write splits that
 * buffer across the table's definition pages, allocating or releasing pages so the chain has
 * exactly the length needed, and records the chain in t.pages. writeCounters changes only the
 * counters in the first page of a definition already written.
 */
#include "jet/WriterTable.h"

#include "jet/Error.h"
#include "jet/TableDef.h"
#include "jet/Text.h"

#include <algorithm>
#include <cstring>

namespace jet {

using namespace wr;

namespace {

// Appends a name as a 16-bit byte count (twice the character count) followed by each UTF-16 unit
// in 16 bits, so "ID" takes 2 + 4 = 6 bytes. The buffer is resized before the pointer is taken,
// since resizing may move it.
void putName(std::vector<std::uint8_t> &b, const std::u16string &name)
{
    std::size_t at = b.size();
    b.resize(at + 2 + 2 * name.size());
    put16(b.data() + at, std::uint32_t(2 * name.size()));
    for (std::size_t i = 0; i < name.size(); ++i)
        put16(b.data() + at + 2 + 2 * i, name[i]);
}

} // namespace

std::vector<std::uint8_t> WriterTable::encode(const TableDef &t)
{
    using namespace tdef;
    // The buffer starts as the zeroed fixed header, so every header field not set below stays
    // zero.
    std::vector<std::uint8_t> b(RealIndexCountsOffset, 0);
    b[PageTypeOffset] = std::uint8_t(PageType::TableDef);
    b[PageTypeOffset + 1] = 0x01;
    put32(b.data() + MagicOffset, Magic);
    put32(b.data() + RowCountOffset, t.rowCount);
    put32(b.data() + AutoNumberOffset, t.lastAutoNumber);
    std::copy(t.keptFields.begin(), t.keptFields.end(), b.begin() + KeptFieldsOffset);
    b[TableTypeOffset] = t.system() ? TableDef::SystemTable : TableDef::UserTable;
    put16(b.data() + MaxColumnsOffset, t.maxColumns);
    put16(b.data() + VarColumnsOffset, t.variableColumns());
    put16(b.data() + ColumnCountOffset, std::uint32_t(t.columns.size()));
    put32(b.data() + LogicalIndexCountOffset, std::uint32_t(t.indexes.size()));
    put32(b.data() + RealIndexCountOffset, std::uint32_t(t.realIndexes.size()));
    put32(b.data() + OwnedMapOffset, t.ownedMap);
    put32(b.data() + FreeMapOffset, t.freeMap);

    // Each pointer grow returns is used before the next call, since resizing b can move its data.
    auto grow = [&b](std::size_t n) {
        std::size_t at = b.size();
        b.resize(at + n, 0);
        return b.data() + at;
    };
    for (const auto &ri : t.realIndexes) {
        std::uint8_t *p = grow(RealIndexCountSize);
        put32(p + CountLeading, ri.countLeading);
        put32(p + CountEntries, ri.uniqueEntryCount);
        put32(p + CountTrailing, ri.countTrailing);
    }
    for (const auto &c : t.columns) {
        std::uint8_t *p = grow(ColumnSize);
        p[columnblock::Type] = std::uint8_t(c.type);
        put32(p + columnblock::Magic, Magic);
        put16(p + columnblock::Number, c.number);
        // A fixed column stores 0 as its var index and a variable column stores 0 as its fixed
        // offset; the column number also serves as the row index.
        put16(p + columnblock::VarIndex, c.fixed() ? 0 : c.varIndex);
        put16(p + columnblock::RowIndex, c.number);
        // Numeric columns store precision and scale instead of the sort order and sort version.
        if (c.type == ColumnType::Numeric) {
            p[columnblock::Precision] = c.precision;
            p[columnblock::Scale] = c.scale;
        } else {
            put16(p + columnblock::SortOrder, c.sortOrder);
            p[columnblock::SortVersion] = c.sortVersion;
        }
        p[columnblock::Flags] = c.flags;
        p[columnblock::ExtFlags] = c.extFlags;
        put16(p + columnblock::FixedOffset, c.fixed() ? c.fixedOffset : 0);
        put16(p + columnblock::Length, c.length);
    }
    for (const auto &c : t.columns)
        putName(b, c.name);
    for (const auto &ri : t.realIndexes) {
        std::uint8_t *p = grow(RealIndexSize);
        put32(p + indexblock::Magic, indexblock::MagicValue);
        for (std::size_t k = 0; k < indexblock::MaxColumns; ++k) {
            std::uint8_t *key = p + indexblock::Columns + indexblock::ColumnStride * k;
            if (k < ri.columns.size()) {
                put16(key, ri.columns[k].columnNumber);
                key[indexblock::ColumnOrder] = ri.columns[k].ascending ? indexblock::Ascending : 0x00;
            } else {
                put16(key, indexblock::NoColumn);
            }
        }
        put32(p + indexblock::UsageMap, ri.usageMap);
        put32(p + indexblock::RootPage, ri.rootPage);
        p[indexblock::Flags] = ri.flags;
    }
    for (const auto &li : t.indexes) {
        std::uint8_t *p = grow(LogicalIndexSize);
        put32(p + logicalblock::Magic, Magic);
        put32(p + logicalblock::Number, li.number);
        put32(p + logicalblock::RealIndex, li.realIndex);
        p[logicalblock::RelatedTableType] = li.relatedTableType;
        put32(p + logicalblock::RelatedIndex, li.relatedIndex);
        put32(p + logicalblock::RelatedTable, li.relatedTablePage);
        p[logicalblock::CascadeUpdate] = li.cascadeUpdate ? 1 : 0;
        p[logicalblock::CascadeDelete] = li.cascadeDelete ? 1 : 0;
        p[logicalblock::Kind] = li.kind;
    }
    for (const auto &li : t.indexes)
        putName(b, li.name);
    // An entry is written only for a long-value column that owns a map.
    for (const auto &c : t.columns) {
        if (!c.isLongValue() || c.ownedMap == 0)
            continue;
        std::uint8_t *p = grow(LongValueMapSize);
        put16(p, c.number);
        put32(p + LongValueOwnedMap, c.ownedMap);
        put32(p + LongValueFreeMap, c.freeMap);
    }
    put16(grow(2), EndMarker);
    // Set only once every block is appended, so it is the full byte count including the end
    // marker.
    put32(b.data() + LengthOffset, std::uint32_t(b.size()));
    return b;
}

// Follows the first page's old chain through NextPageOffset while the pages exist and are
// definition pages, up to 64 pages. A first page that is not yet a definition gives a chain of
// just itself.
void WriterTable::write(WriterPages &pages, TableDef &t)
{
    using namespace tdef;
    std::vector<std::uint8_t> def = encode(t);
    // Existing chain pages are reused in order.
    const auto isDefinition = [&pages](std::uint32_t page) {
        return pages.read(page)[PageTypeOffset] == std::uint8_t(PageType::TableDef);
    };
    std::vector<std::uint32_t> chain{t.firstPage()};
    if (t.firstPage() < pages.pageCount() && isDefinition(t.firstPage())) {
        std::uint32_t next = le32(pages.read(t.firstPage()) + NextPageOffset);
        while (next != 0 && next < pages.pageCount() && chain.size() < 64 && isDefinition(next)) {
            chain.push_back(next);
            next = le32(pages.read(next) + NextPageOffset);
        }
    }
    // The first page takes the buffer from its start, which already holds the header; each further
    // page gets its own header and holds ContinuationHeader fewer bytes. For example, a definition
    // of PageSize + 1 bytes needs 2 pages.
    const std::size_t firstCap = PageSize;
    const std::size_t nextCap = PageSize - ContinuationHeader;
    std::size_t needed = 1;
    if (def.size() > firstCap)
        needed += (def.size() - firstCap + nextCap - 1) / nextCap;
    while (chain.size() < needed)
        chain.push_back(allocatePage(pages));
    // Pages past the needed count are zeroed and marked free in the global map, while the reused
    // pages keep their order.
    for (std::size_t i = needed; i < chain.size(); ++i)
        releasePage(pages, chain[i]);
    chain.resize(needed);

    std::size_t at = 0;
    for (std::size_t i = 0; i < needed; ++i) {
        std::uint8_t *p = pages.modify(chain[i]);
        std::memset(p, 0, PageSize);
        std::size_t n;
        if (i == 0) {
            n = std::min(def.size(), firstCap);
            std::memcpy(p, def.data(), n);
        } else {
            p[PageTypeOffset] = std::uint8_t(PageType::TableDef);
            p[PageTypeOffset + 1] = 0x01;
            n = std::min(def.size() - at, nextCap);
            std::memcpy(p + ContinuationHeader, def.data() + at, n);
        }
        at += n;
        // Set after the copy, so it overwrites what encode left at that offset; the last page
        // links to 0.
        put32(p + NextPageOffset, i + 1 < needed ? chain[i + 1] : 0);
        // The first page's free space also subtracts ContinuationHeader and is 0 once the
        // definition leaves less room than that. Among the further pages, only the last reports
        // its unused bytes.
        if (i == 0)
            put16(p + FreeSpaceOffset, def.size() + ContinuationHeader <= PageSize
                                           ? std::uint32_t(PageSize - def.size() - ContinuationHeader)
                                           : 0);
        else
            put16(p + FreeSpaceOffset, i + 1 == needed ? std::uint32_t(nextCap - n) : 0);
    }
    t.pages = std::move(chain);
}

// The first page must already hold a definition with the same real index layout, since each count
// is written at a position derived from its index. Count blocks that would lie past the first page
// are skipped, so those counts keep their old values.
void WriterTable::writeCounters(WriterPages &pages, const TableDef &t)
{
    using namespace tdef;
    // Patched in place: the rest of a definition Access wrote stays byte for byte as it was,
    // including the fields whose meaning nobody knows.
    std::uint8_t *p = pages.modify(t.firstPage());
    put32(p + RowCountOffset, t.rowCount);
    put32(p + AutoNumberOffset, t.lastAutoNumber);
    for (std::size_t i = 0; i < t.realIndexes.size(); ++i) {
        std::size_t at = RealIndexCountsOffset + RealIndexCountSize * i + CountEntries;
        if (at + 4 <= PageSize)
            put32(p + at, t.realIndexes[i].uniqueEntryCount);
    }
}

} // namespace jet
