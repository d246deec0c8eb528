#pragma once

#include "jet/PageFile.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <vector>

namespace jet {

// Where one field lies in a row. For a Boolean, present is its value.
struct FieldRef {
    std::uint16_t offset = 0;
    std::uint16_t size = 0;
    bool present = false; // false: NULL (or the row is older than the column)
};

// Row layout: [column count 2][fixed area][variable data][eod 2][variable offsets, reversed]
// [variable count 2][null mask]. The decoder splits rows into fields and turns fields into
// values; it keeps nothing per row, so one decoder serves a whole scan.
class RowDecoder {
public:
    explicit RowDecoder(const TableDef &def);

    // The fields of row, one per column of the definition (same order). Throws jet::Error for
    // a row whose layout does not fit its bytes.
    void split(Bytes row, std::vector<FieldRef> &fields) const;

    // The value of columns[column], stored at field in row. Long values are read through file.
    void decode(const Pages &file, Bytes row, std::size_t column, const FieldRef &field, Value &out) const;

    // split() and decode() for every column; values is resized to the column count and its
    // elements reused.
    void decodeRow(const Pages &file, Bytes row, std::vector<Value> &values) const;

private:
    const TableDef *def_;
    mutable std::vector<FieldRef> fields_;
    mutable std::vector<std::uint8_t> scratch_;
};

} // namespace jet
