#pragma once

#include "jet/Value.h"
#include "jet/TableDef.h"
#include "jet/WriterPages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jet {

// A row split into its stored fields, one per column of the table (same order). nullopt is NULL;
// a Boolean field holds one byte 0/1; a memo/OLE field holds its 12-byte definition (plus the
// data when inline); text fields hold the stored (possibly compressed) bytes.
struct RawRow {
    std::vector<std::optional<std::vector<std::uint8_t>>> fields;
};

class WriterRow {
public:
    // Builds the stored row: num_cols = max_cols, the whole fixed area, var_len = the number of
    // variable columns.
    static std::vector<std::uint8_t> join(const TableDef &table, const RawRow &row);

    // Converts a value to its stored field, checking type and size; memo and OLE data longer
    // than an inline value are written to LVAL pages here (inside the caller's commit).
    static std::optional<std::vector<std::uint8_t>> encodeField(WriterPages &pages, const TableDef &table,
                                                                const Column &column, const Value &value);
    // Checks a value against its column without writing anything (type, size, range).
    static void check(const TableDef &table, const Column &column, const Value &value);
    // Stored text: Jet 4 compression where the column allows it and the text qualifies.
    static std::vector<std::uint8_t> encodeText(const std::u16string &text, bool compressible);
};

} // namespace jet
