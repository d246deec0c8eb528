#pragma once

#include "jet/Text.h"
#include "jet/TableDef.h"
#include "jet/WriterPages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jet {

// A value handed to the writer, typed loosely; the column decides how it is stored.
//   Boolean: Bool. Byte, Integer, Long: Int. Currency: Int in units of 1/10000.
//   Float, Double, DateTime (days since 1899-12-30): Real. Text, Memo: Text.
//   Binary, OLE: Bytes. GUID: Bytes (16, as stored). Numeric: Bytes (17, as stored).
struct WValue {
    enum class Kind : std::uint8_t { Null, Bool, Int, Real, Text, Bytes };
    Kind kind = Kind::Null;
    bool b = false;
    std::int64_t i = 0;
    double d = 0;
    std::u16string text;
    std::vector<std::uint8_t> bytes;

    bool isNull() const { return kind == Kind::Null; }
    static WValue null() { return {}; }
    static WValue boolean(bool v)
    {
        WValue x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static WValue integer(std::int64_t v)
    {
        WValue x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static WValue real(double v)
    {
        WValue x;
        x.kind = Kind::Real;
        x.d = v;
        return x;
    }
    static WValue str(std::u16string v)
    {
        WValue x;
        x.kind = Kind::Text;
        x.text = std::move(v);
        return x;
    }
    static WValue utf8(const std::string &v) { return str(fromUtf8(v)); }
    static WValue blob(std::vector<std::uint8_t> v)
    {
        WValue x;
        x.kind = Kind::Bytes;
        x.bytes = std::move(v);
        return x;
    }
};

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
                                                                const Column &column, const WValue &value);
    // Checks a value against its column without writing anything (type, size, range).
    static void check(const TableDef &table, const Column &column, const WValue &value);
    // Stored text: Jet 4 compression where the column allows it and the text qualifies.
    static std::vector<std::uint8_t> encodeText(const std::u16string &text, bool compressible);
};

} // namespace jet
