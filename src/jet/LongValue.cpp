/*
 * Turns the 12-byte definition of a memo or OLE field into the value's bytes. An inline value is a
 * view into the field, a single-row value is a view into the row its pointer names, and a chain is
 * copied link by link into the caller's scratch vector. The result is a view, so it stays usable
 * only while the field, the page and scratch stay unchanged.
 */
#include "jet/LongValue.h"

#include "jet/DataPage.h"

#include <string>
#include <unordered_set>

namespace jet {

using namespace longvalue;

Bytes longValueBytes(const Pages &file, Bytes field, std::vector<std::uint8_t> &scratch)
{
    if (field.size() < DefinitionSize)
        damaged("a memo or OLE field is shorter than its definition");
    const std::uint32_t length = le24(field.data());
    const std::uint8_t kind = field[3];
    const std::uint32_t pointer = le32(field.data() + 4);
    if (kind == Inline) {
        if (length > field.size() - DefinitionSize)
            damaged("an inline memo or OLE value is longer than its field");
        return field.subspan(DefinitionSize, length);
    }
    if (kind == SingleRow) {
        Bytes row = rowAt(file, RowId::fromPointer(pointer), "a memo or OLE value");
        if (length > row.size())
            damaged("a memo or OLE value is longer than its row");
        return row.first(length);
    }
    if (kind != Chain)
        damaged("a memo or OLE value has the unknown kind " + std::to_string(kind));

    // Clearing first means a zero-length chain returns an empty view, and a reused vector holds
    // only this value.
    scratch.clear();
    if (length == 0)
        return Bytes(scratch);
    // The 64-bit product cannot overflow, and it rejects a length that no file of this size could
    // hold before any row is read.
    if (length > std::uint64_t(file.pageCount()) * PageSize)
        damaged("a memo or OLE value is longer than the file");
    // A chain that comes back to a row it has passed would repeat forever (or, cut off at the
    // length, return made-up data): every row may be visited once.
    std::unordered_set<std::uint32_t> visited;
    std::uint32_t next = pointer;
    // The loop stops once length bytes are gathered, so the last link's next pointer is never
    // followed.
    while (scratch.size() < length) {
        if (next == 0)
            damaged("a memo or OLE chain ends before its length");
        if (!visited.insert(next).second)
            damaged("a memo or OLE chain loops");
        Bytes row = rowAt(file, RowId::fromPointer(next), "a memo or OLE chain");
        if (row.size() <= ChainHeader)
            damaged("a memo or OLE chain holds an empty link");
        next = le32(row.data());
        // Each link gives its bytes after the 4-byte pointer, trimmed to what is still missing:
        // for length 5000 and 3004-byte links, the first gives 3000 and the second 2000.
        const std::size_t take = std::min<std::size_t>(row.size() - ChainHeader, length - scratch.size());
        scratch.insert(scratch.end(), row.begin() + ChainHeader,
                       row.begin() + std::ptrdiff_t(ChainHeader + take));
    }
    return Bytes(scratch);
}

} // namespace jet
