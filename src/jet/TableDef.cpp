/*
 * Parses a table definition that may span a chain of pages into a TableDef, and answers name and
 * number lookups over it. read() follows the next-page pointers and glues the pages into one byte
 * buffer. It then walks that buffer in a fixed order: header fields, one count record per real
 * index, column blocks, column names, real-index blocks, logical-index blocks, index names, and
 * finally optional long-value page maps. Each section starts where the previous one ended, so this
 * order cannot change. Afterwards columns are sorted by number and cross-references are checked,
 * and the lookup methods rely on those checks.
 */
#include "jet/TableDef.h"

#include "jet/Text.h"

#include <algorithm>

namespace jet {

using namespace tdef;

// Linear scan with case folding; if two columns fold to the same name, the first one in columns
// wins.
const Column *TableDef::column(std::u16string_view name) const
{
    for (const auto &c : columns) {
        if (sameName(c.name, name))
            return &c;
    }
    return nullptr;
}

// Linear scan by number, so it also works inside read() before the columns are sorted.
int TableDef::columnPosition(std::uint16_t number) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].number == number)
            return int(i);
    }
    return -1;
}

const Column *TableDef::columnByNumber(std::uint16_t number) const
{
    const int at = columnPosition(number);
    return at < 0 ? nullptr : &columns[std::size_t(at)];
}

std::uint16_t TableDef::variableColumns() const
{
    // Counts by the Fixed flag, not by type; for a definition from read() the count is at most
    // 255, so the 16-bit cast holds.
    return std::uint16_t(std::count_if(columns.begin(), columns.end(), [](const Column &c) { return !c.fixed(); }));
}

// realIndex is a position in realIndexes, and several logical indexes may share it; one
// primary-key entry among them is enough.
bool TableDef::isPrimaryKey(std::size_t realIndex) const
{
    for (const auto &ix : indexes) {
        if (ix.realIndex == realIndex && ix.kind == LogicalIndex::PrimaryKey)
            return true;
    }
    return false;
}

const LogicalIndex *TableDef::index(std::u16string_view name) const
{
    for (const auto &ix : indexes) {
        if (sameName(ix.name, name))
            return &ix;
    }
    return nullptr;
}

const LogicalIndex *TableDef::indexOn(std::u16string_view columnName) const
{
    const Column *c = column(columnName);
    if (!c)
        return nullptr;
    const LogicalIndex *best = nullptr;
    for (const auto &ix : indexes) {
        // Only single-column real indexes qualify, so a compound key that merely starts with the
        // column is passed over.
        const auto &keys = realIndexes[ix.realIndex].columns;
        if (keys.size() != 1 || keys[0].columnNumber != c->number)
            continue;
        // The first plain match is kept until a primary key turns up, which replaces it; plain,
        // PK, plain over the column yields the PK, and plain, plain yields the first plain.
        if (!best || ix.kind == LogicalIndex::PrimaryKey)
            best = &ix;
    }
    return best;
}

namespace {
std::u16string readName(Bytes b, std::size_t &pos, const char *what)
{
    // A 2-byte byte length precedes the stored text, and pos moves past both; length 4 with FF FE
    // 41 42 gives the name AB and advances pos by 6.
    const std::uint16_t len = u16At(b, pos, what);
    pos += 2;
    need(b, pos, len, what);
    std::u16string name;
    decodeText(b.subspan(pos, len), name);
    pos += len;
    return name;
}
} // namespace

TableDef TableDef::read(const Pages &file, std::uint32_t firstPage)
{
    TableDef def;
    std::vector<std::uint8_t> joined; // first page whole, later pages from their offset 8
    // Marks visited pages so that a pointer cycle ends in damaged() instead of looping forever.
    std::vector<bool> seen(file.pageCount(), false);
    std::uint32_t page = firstPage;
    do {
        Bytes p = file.page(page, PageType::TableDef, "a table definition");
        if (seen[page])
            damaged("the definition chain of the table on page " + std::to_string(firstPage) + " loops");
        seen[page] = true;
        def.pages.push_back(page);
        // The first page keeps its header, which the tdef offsets address; later pages drop their
        // 8-byte header, so their payload continues exactly where the previous page ended.
        if (joined.empty())
            joined.assign(p.begin(), p.end());
        else
            joined.insert(joined.end(), p.begin() + ContinuationHeader, p.end());
        // A next pointer of 0 ends the chain.
        page = le32(p.data() + NextPageOffset);
    } while (page != 0);

    const Bytes b(joined);
    def.rowCount = le32(b.data() + RowCountOffset);
    def.lastAutoNumber = le32(b.data() + AutoNumberOffset);
    std::copy_n(b.data() + KeptFieldsOffset, KeptFieldsSize, def.keptFields.begin());
    def.tableType = b[TableTypeOffset];
    def.maxColumns = le16(b.data() + MaxColumnsOffset);
    def.varColumnCount = le16(b.data() + VarColumnsOffset);
    const std::uint16_t columnCount = le16(b.data() + ColumnCountOffset);
    const std::uint32_t logicalCount = le32(b.data() + LogicalIndexCountOffset);
    const std::uint32_t realCount = le32(b.data() + RealIndexCountOffset);
    def.ownedMap = le32(b.data() + OwnedMapOffset);
    def.freeMap = le32(b.data() + FreeMapOffset);
    // Jet allows 255 columns and 32 indexes; anything far beyond that is not a definition.
    if (columnCount > 255 || realCount > 1000 || logicalCount > 1000 || columnCount > def.maxColumns + 0u)
        damaged("the definition on page " + std::to_string(firstPage) + " has impossible counts");

    // The per-index count records sit right after the header, one per real index, before any
    // column block.
    std::size_t pos = RealIndexCountsOffset;
    def.realIndexes.resize(realCount);
    for (std::uint32_t i = 0; i < realCount; ++i) {
        RealIndex &ix = def.realIndexes[i];
        ix.number = i;
        ix.countLeading = u32At(b, pos + CountLeading, "an index entry count");
        ix.uniqueEntryCount = u32At(b, pos + CountEntries, "an index entry count");
        ix.countTrailing = u32At(b, pos + CountTrailing, "an index entry count");
        pos += RealIndexCountSize;
    }

    def.columns.resize(columnCount);
    for (auto &c : def.columns) {
        need(b, pos, ColumnSize, "a column definition");
        const std::uint8_t *d = b.data() + pos;
        // The type byte is checked before the cast, so ColumnType never holds a code outside the
        // known set.
        if (!isKnownColumnType(d[columnblock::Type]))
            damaged("a column has the unknown type " + std::to_string(d[columnblock::Type]));
        c.type = ColumnType(d[columnblock::Type]);
        c.number = le16(d + columnblock::Number);
        c.varIndex = le16(d + columnblock::VarIndex);
        c.rowIndex = le16(d + columnblock::RowIndex);
        // Precision and SortOrder share block offset 11, so each type reads only the fields that
        // belong to it.
        if (c.type == ColumnType::Numeric) {
            c.precision = d[columnblock::Precision];
            c.scale = d[columnblock::Scale];
        } else if (c.type == ColumnType::Text || c.type == ColumnType::Memo) {
            c.sortOrder = le16(d + columnblock::SortOrder);
            c.sortVersion = d[columnblock::SortVersion];
        }
        c.flags = d[columnblock::Flags];
        c.extFlags = d[columnblock::ExtFlags];
        c.fixedOffset = le16(d + columnblock::FixedOffset);
        c.length = le16(d + columnblock::Length);
        // Rows keep maxColumns entries indexed by column number, so a number at or past maxColumns
        // is rejected.
        if (c.number >= def.maxColumns)
            damaged("a column number lies beyond the table's column count");
        pos += ColumnSize;
    }
    // The names follow all column blocks, in block order; the sort below runs only after the names
    // are attached.
    for (auto &c : def.columns)
        c.name = readName(b, pos, "a column name");

    for (auto &ix : def.realIndexes) {
        need(b, pos, RealIndexSize, "an index definition");
        const std::uint8_t *d = b.data() + pos;
        // Each block has 10 three-byte key slots; FFFF slots are skipped wherever they fall, and
        // the remaining keys keep their slot order.
        for (std::size_t k = 0; k < indexblock::MaxColumns; ++k) {
            const std::uint8_t *key = d + indexblock::Columns + indexblock::ColumnStride * k;
            const std::uint16_t number = le16(key);
            if (number == indexblock::NoColumn)
                continue;
            ix.columns.push_back({number, (key[indexblock::ColumnOrder] & indexblock::Ascending) != 0});
        }
        ix.usageMap = le32(d + indexblock::UsageMap);
        ix.rootPage = le32(d + indexblock::RootPage);
        ix.flags = d[indexblock::Flags];
        pos += RealIndexSize;
    }
    def.indexes.resize(logicalCount);
    for (auto &ix : def.indexes) {
        need(b, pos, LogicalIndexSize, "an index definition");
        const std::uint8_t *d = b.data() + pos;
        ix.number = le32(d + logicalblock::Number);
        ix.realIndex = le32(d + logicalblock::RealIndex);
        ix.relatedTableType = d[logicalblock::RelatedTableType];
        ix.relatedIndex = le32(d + logicalblock::RelatedIndex);
        ix.relatedTablePage = le32(d + logicalblock::RelatedTable);
        ix.cascadeUpdate = d[logicalblock::CascadeUpdate] != 0;
        ix.cascadeDelete = d[logicalblock::CascadeDelete] != 0;
        ix.kind = d[logicalblock::Kind];
        // Checked here so that indexOn and isPrimaryKey can use realIndex on realIndexes without a
        // bound check.
        if (ix.realIndex >= realCount)
            damaged("an index names a missing index tree");
        pos += LogicalIndexSize;
    }
    for (auto &ix : def.indexes)
        ix.name = readName(b, pos, "an index name");

    // The long-value columns' own page maps; absent in some definitions.
    while (pos + 2 <= b.size()) {
        const std::uint16_t number = le16(b.data() + pos);
        // Stops at the FFFF marker or when a whole 10-byte record no longer fits; a record whose
        // number matches no column still uses up its 10 bytes.
        if (number == EndMarker || pos + LongValueMapSize > b.size())
            break;
        const int at = def.columnPosition(number);
        if (at >= 0) {
            def.columns[std::size_t(at)].ownedMap = le32(b.data() + pos + LongValueOwnedMap);
            def.columns[std::size_t(at)].freeMap = le32(b.data() + pos + LongValueFreeMap);
        }
        pos += LongValueMapSize;
    }

    // The stable sort gives the number order that TableDef promises, and it places equal numbers
    // side by side so one pass can find them.
    std::stable_sort(def.columns.begin(), def.columns.end(),
                     [](const Column &a, const Column &b) { return a.number < b.number; });
    for (std::size_t i = 1; i < def.columns.size(); ++i) {
        if (def.columns[i].number == def.columns[i - 1].number)
            damaged("two columns share one number");
    }
    // Runs once every column is known, because an index may name any of them.
    for (const auto &ix : def.realIndexes) {
        for (const auto &k : ix.columns) {
            if (def.columnPosition(k.columnNumber) < 0)
                damaged("an index names a missing column");
        }
    }
    return def;
}

} // namespace jet
