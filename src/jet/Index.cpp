/*
 * Reads and searches Jet 4.0 index trees, and builds the byte keys they sort by. appendIndexKey
 * encodes one value after a start byte so that plain byte comparison gives the column's order.
 * encodeIndexKey joins these keys in index column order. findIndexEntries descends from the root
 * page with that key, splitting pages with readIndexPage, then walks the linked leaves and
 * collects the rows whose key matches exactly.
 */
#include "jet/Index.h"

#include "jet/Error.h"
#include "jet/SortOrder.h"
#include "jet/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace jet {

using namespace indexpage;

// Entries carry no lengths: bit b of the mask marks an entry that ends at EntriesOffset + b, and
// each entry starts where the one before it ended. The first entry is stored whole, and its first
// prefixLength bytes are put in front of each later entry.
std::vector<IndexEntry> readIndexPage(Bytes page)
{
    const std::uint8_t type = page[0];
    if (type != std::uint8_t(PageType::IndexNode) && type != std::uint8_t(PageType::IndexLeaf))
        damaged("an index page has page type " + std::to_string(type));
    const bool leaf = type == std::uint8_t(PageType::IndexLeaf);
    const std::size_t pointerSize = leaf ? 4 : 8;
    const std::size_t prefixLength = le16(page.data() + PrefixOffset);
    std::vector<IndexEntry> entries;
    std::size_t start = EntriesOffset;
    std::vector<std::uint8_t> prefix;
    for (std::size_t b = 0; b < MaskSize * 8; ++b) {
        if (!((page[MaskOffset + b / 8] >> (b % 8)) & 1))
            continue;
        const std::size_t end = EntriesOffset + b;
        if (end > page.size() || end <= start)
            damaged("an index entry lies outside its page");
        IndexEntry e;
        const std::uint8_t *s = page.data() + start;
        const std::size_t len = end - start;
        if (entries.empty()) {
            if (prefixLength > len)
                damaged("an index page's prefix is longer than its first entry");
            prefix.assign(s, s + prefixLength);
            e.key.assign(s, s + len);
        } else {
            e.key.reserve(prefix.size() + len);
            e.key.assign(prefix.begin(), prefix.end());
            e.key.insert(e.key.end(), s, s + len);
        }
        if (e.key.size() < pointerSize)
            damaged("an index entry is shorter than its row pointer");
        // The pointer sits at the end of the rebuilt key. A leaf has a 3-byte big-endian page and
        // a row byte, so 00 01 02 05 is page 258, row 5. A node adds a 4-byte big-endian child
        // page after them. The pointer is then cut off, leaving only the sort key.
        const std::uint8_t *tail = e.key.data() + e.key.size() - pointerSize;
        e.row.page = (std::uint32_t(tail[0]) << 16) | (std::uint32_t(tail[1]) << 8) | tail[2];
        e.row.row = tail[3];
        if (!leaf)
            e.child = (std::uint32_t(tail[4]) << 24) | (std::uint32_t(tail[5]) << 16) |
                      (std::uint32_t(tail[6]) << 8) | tail[7];
        e.key.resize(e.key.size() - pointerSize);
        entries.push_back(std::move(e));
        start = end;
    }
    return entries;
}

namespace {

[[noreturn]] void cannotEncode(const Column &column, const std::string &why)
{
    throw Error("The key of column " + toUtf8(column.name) + " cannot be used with its index: " + why + ".");
}

} // namespace

// Cuts data into 8-byte segments so that keys of different lengths still compare correctly. Each
// full segment that is not the last is followed by 09; the last is padded with zeros to 8 bytes
// and followed by its real length. Example: 10 bytes give 8 bytes, 09, 2 bytes, six zeros, 02;
// exactly 8 bytes give one segment ending in 08; empty data appends nothing.
void appendSegmentedKey(std::span<const std::uint8_t> data, bool ascending, std::vector<std::uint8_t> &out)
{
    auto invert = [&out](std::size_t from) {
        for (std::size_t i = from; i < out.size(); ++i)
            out[i] = std::uint8_t(~out[i]);
    };
    std::size_t pos = 0, left = data.size();
    while (left > 8) {
        const std::size_t at = out.size();
        out.insert(out.end(), data.begin() + std::ptrdiff_t(pos), data.begin() + std::ptrdiff_t(pos + 8));
        // Only the segment bytes are inverted here, because the 09 is pushed after them; in the
        // last segment the length byte is inverted together with the padding.
        if (!ascending)
            invert(at);
        out.push_back(9);
        pos += 8;
        left -= 8;
    }
    if (left > 0) {
        const std::size_t at = out.size();
        out.insert(out.end(), data.begin() + std::ptrdiff_t(pos), data.end());
        out.resize(at + 8, 0);
        out.push_back(std::uint8_t(left));
        if (!ascending)
            invert(at);
    }
}

namespace {

// Types whose key is their number, big-endian with the sign flipped.
bool hasNumberKey(ColumnType type)
{
    switch (type) {
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return true;
    default:
        return false;
    }
}

// The key of a NULL or of a Boolean, Byte, Integer, Long, Currency, Single, Double or DateTime
// value; false (nothing appended) for any other value.
bool appendScalarKey(ColumnType type, const Value &value, bool ascending, std::vector<std::uint8_t> &out)
{
    const bool null = value.null;
    const std::int64_t integer = value.integer;
    const double real = value.real;
    // Ascending, true is 7F 00 and false is 7F FF, so true sorts first; descending, true is 80 FF
    // and false is 80 00.
    if (type == ColumnType::Boolean) {
        // A Boolean is never NULL: its key is the start byte and 00 for true (ascending).
        out.push_back(ascending ? 0x7F : 0x80);
        out.push_back(value.boolean == ascending ? 0x00 : 0xFF);
        return true;
    }
    if (null) {
        // A NULL is the single byte 00 (FF descending), below any key that starts with 7F, so
        // NULLs come first in an ascending index.
        out.push_back(ascending ? 0x00 : 0xFF);
        return true;
    }
    if (!hasNumberKey(type))
        return false;
    out.push_back(ascending ? 0x7F : 0x80);
    const std::size_t start = out.size();
    switch (type) {
    case ColumnType::Byte:
        out.push_back(std::uint8_t(integer));
        break;
    case ColumnType::Integer:
        // Flipping the sign bit maps the signed range onto unsigned order: -1 becomes 7F FF, 0
        // becomes 80 00 and 1 becomes 80 01.
        appendBigEndian(out, std::uint16_t(integer) ^ 0x8000u, 2);
        break;
    case ColumnType::Long:
        appendBigEndian(out, std::uint32_t(integer) ^ 0x80000000u, 4);
        break;
    case ColumnType::Currency:
        appendBigEndian(out, std::uint64_t(integer) ^ (1ull << 63), 8);
        break;
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime: {
        std::uint64_t bits;
        int size = 8;
        if (type == ColumnType::Single) {
            const float f = float(real);
            std::uint32_t b32;
            std::memcpy(&b32, &f, 4);
            bits = b32;
            size = 4;
        } else {
            std::memcpy(&bits, &real, 8);
        }
        const std::uint64_t top = 1ull << (8 * size - 1);
        const std::uint64_t mask = size == 8 ? ~0ull : 0xFFFFFFFFull;
        // A positive value gets its sign bit set and a negative one has all its bits inverted, so
        // the bytes order like the values. For example, 1.0 (3FF0...) becomes BFF0..., while -1.0
        // (BFF0...) becomes 400F FF..., which sorts below it.
        bits = (bits & top) ? (~bits & mask) : (bits | top);
        appendBigEndian(out, bits, size);
        break;
    }
    default:
        break;
    }
    if (!ascending) {
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = std::uint8_t(~out[i]);
    }
    return true;
}

} // namespace

// True for each type appendIndexKey has a case for; a Text or Memo column can still be refused
// because of its sort order.
bool hasIndexKey(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Guid:
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Memo:
        return true;
    default:
        return hasNumberKey(type);
    }
}

void appendIndexKey(const Column &column, const Value &value, bool ascending, std::vector<std::uint8_t> &out)
{
    if (appendScalarKey(column.type, value, ascending, out))
        return;
    out.push_back(ascending ? 0x7F : 0x80);
    const std::size_t start = out.size();
    switch (column.type) {
    case ColumnType::Guid: {
        if (value.bytes.size() != 16)
            cannotEncode(column, "a GUID needs 16 bytes");
        const std::uint8_t *b = value.bytes.data();
        // Reverses the first four bytes and swaps each of the next two pairs, so that the GUID's
        // first three fields, stored little-endian, compare as big-endian numbers.
        const std::uint8_t canonical[16] = {b[3], b[2], b[1],  b[0],  b[5],  b[4],  b[7],  b[6],
                                            b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
        appendSegmentedKey(canonical, ascending, out);
        return;
    }
    case ColumnType::Binary:
        appendSegmentedKey(value.bytes, ascending, out);
        return;
    case ColumnType::Text:
    case ColumnType::Memo:
        // Only the General legacy order and version can be encoded; any other column is refused
        // with Kind::Other.
        if (column.sortOrder != SortOrder::GeneralLegacyId ||
            column.sortVersion != SortOrder::GeneralLegacyVersion)
            cannotEncode(column, "its sort order is not the General legacy order");
        // Inverts a descending key itself; a character without a key code is refused with the
        // sort order's own error (Error::Kind::Unindexable).
        SortOrder::appendKey(out, value.text, ascending);
        return;
    default:
        cannotEncode(column, std::string("its type ") + typeName(column.type) + " is not supported");
    }
    if (!ascending) {
        for (std::size_t i = start; i < out.size(); ++i)
            out[i] = std::uint8_t(~out[i]);
    }
}

// Appends the key of each column in index column order. columnPosition maps an index column number
// to the column's place in the definition; a negative position means the definition lacks that
// column.
std::vector<std::uint8_t> encodeIndexKey(const TableDef &def, const RealIndex &index,
                                         std::span<const Value> key)
{
    if (key.size() != index.columns.size())
        throw Error("An index key needs " + std::to_string(index.columns.size()) + " values, not " +
                    std::to_string(key.size()) + ".");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int at = def.columnPosition(index.columns[i].columnNumber);
        if (at < 0)
            damaged("an index names a missing column");
        appendIndexKey(def.columns[std::size_t(at)], key[i], index.columns[i].ascending, out);
    }
    return out;
}

namespace {
// Compares byte by byte, and a key that is a prefix of the other sorts first: entry 01 02 against
// key 01 02 03 gives -1.
int compareKey(const std::vector<std::uint8_t> &entry, std::span<const std::uint8_t> key)
{
    const std::size_t n = std::min(entry.size(), key.size());
    if (const int c = n ? std::memcmp(entry.data(), key.data(), n) : 0; c != 0)
        return c < 0 ? -1 : 1;
    if (entry.size() == key.size())
        return 0;
    return entry.size() < key.size() ? -1 : 1;
}

Bytes indexPage(const Pages &file, std::uint32_t number, const TableDef &def)
{
    Bytes page = file.page(number);
    if (page[0] != std::uint8_t(PageType::IndexNode) && page[0] != std::uint8_t(PageType::IndexLeaf))
        damaged("page " + std::to_string(number) + " is not an index page");
    // Offset 4 of an index page must hold the table's first page.
    if (le32(page.data() + 4) != def.firstPage())
        damaged("index page " + std::to_string(number) + " belongs to another table");
    return page;
}
} // namespace

std::vector<RowId> findIndexEntries(const Pages &file, const TableDef &def, const RealIndex &index,
                                    std::span<const std::uint8_t> key)
{
    std::vector<RowId> rows;
    std::uint32_t pageNo = index.rootPage;
    // Descend: in a node, the first entry whose (last) key is not below the key leads to the
    // first match; past all entries, the tail child does.
    for (std::uint32_t depth = 0;; ++depth) {
        // Bounds the depth, so that pages linking back into the tree end in an error instead of an
        // endless loop.
        if (depth > 64)
            damaged("an index tree is deeper than any Jet writes");
        Bytes page = indexPage(file, pageNo, def);
        if (page[0] == std::uint8_t(PageType::IndexLeaf))
            break;
        const auto entries = readIndexPage(page);
        std::uint32_t child = 0;
        for (const auto &e : entries) {
            if (compareKey(e.key, key) >= 0) {
                child = e.child;
                break;
            }
        }
        // No entry reaches the key, so the search goes on in the tail child; when there is no tail
        // either, nothing can match.
        if (child == 0)
            child = le32(page.data() + TailOffset);
        if (child == 0)
            return rows;
        pageNo = child;
    }
    // Walk the leaves from there while entries match; leaves are linked across the level.
    for (std::uint32_t visited = 0; pageNo != 0; ++visited) {
        // Visiting more leaves than the file has pages means the leaf chain loops.
        if (visited > file.pageCount())
            damaged("the leaves of an index loop");
        Bytes page = indexPage(file, pageNo, def);
        if (page[0] != std::uint8_t(PageType::IndexLeaf))
            damaged("an index leaf links to a node page");
        // Entries below the key are skipped and equal ones are collected; leaves are in key order,
        // so the first greater entry ends the search.
        for (const auto &e : readIndexPage(page)) {
            const int c = compareKey(e.key, key);
            if (c < 0)
                continue;
            if (c > 0)
                return rows;
            rows.push_back(e.row);
        }
        pageNo = le32(page.data() + NextOffset);
    }
    return rows;
}

} // namespace jet
