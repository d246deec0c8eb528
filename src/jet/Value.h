#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Column types as stored in a table definition.
enum class ColumnType : std::uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

// True for the stored type bytes the engine knows.
bool isKnownColumnType(std::uint8_t type);
// The lower-case name tools and tests use: boolean byte integer long currency float double
// datetime binary text ole memo repid numeric.
const char *typeName(ColumnType type);
// The type with that name (as typeName spells it); false when there is none.
bool columnTypeFromName(std::string_view name, ColumnType &type);
// Bytes in the fixed area of a row (0 for the variable types and for Boolean, whose value is its
// null-mask bit).
std::uint16_t fixedSize(ColumnType type);
// Memo and OLE: values kept on long-value pages.
bool isLongValue(ColumnType type);

// A Numeric (decimal) value: a 128-bit magnitude with a sign, scaled by 10^-scale.
struct Decimal {
    unsigned __int128 magnitude = 0;
    bool negative = false;
    std::uint8_t scale = 0;
    std::uint8_t precision = 0;
};

// Which member of a Value holds its content; it follows the value's type.
enum class ValueKind : std::uint8_t {
    Boolean, // Boolean: `boolean`
    Integer, // Byte, Integer, Long; Currency in units of 1/10000: `integer`
    Real,    // Single, Double, DateTime (days since 1899-12-30): `real`
    Text,    // Text, Memo: `text`
    Bytes,   // Binary, OLE; Guid as stored (16 bytes): `bytes`
    Decimal, // Numeric: `decimal`
};
ValueKind kindOf(ColumnType type);

// One field value of any column type: what the reader decodes and what the writer takes and
// returns. A Row keeps one Value per column and reuses them from row to row, so the strings and
// byte vectors keep their capacity and a scan does not allocate per value once it has warmed up.
//
// Values handed to the writer are typed loosely: only their kind counts, and the column decides
// how the value is stored. An Integer value goes into a Byte, Integer, Long or Currency column
// (Currency in units of 1/10000; the column's range is checked), a Real value into a Single,
// Double or DateTime column, a Text value into Text or Memo, Bytes into Binary, OLE or Guid (16
// bytes), a Decimal into Numeric (its magnitude taken in the column's scale), a Boolean into a
// Boolean column. A value of another kind is refused; a NULL (of any type) stores NULL, or false
// in a Boolean column. The named constructors below make such values.
class Value {
public:
    ColumnType type = ColumnType::Long;
    bool null = true;

    bool boolean = false;            // Boolean
    std::int64_t integer = 0;        // Byte, Integer, Long; Currency in units of 1/10000
    double real = 0;                 // Single (widened exactly), Double, DateTime (days since 1899-12-30)
    std::u16string text;             // Text, Memo
    std::vector<std::uint8_t> bytes; // Binary, Ole; Guid as stored (16 bytes)
    Decimal decimal;                 // Numeric

    bool isNull() const { return null; }
    ValueKind kind() const { return kindOf(type); }

    static Value ofNull() { return {}; }
    static Value ofBoolean(bool v);
    static Value ofInteger(std::int64_t v);         // typed Long
    static Value ofReal(double v);                  // typed Double
    static Value ofText(std::u16string v);          // typed Text
    static Value ofUtf8(std::string_view v);        // typed Text
    static Value ofBytes(std::vector<std::uint8_t> v); // typed Binary
    static Value ofDecimal(const Decimal &v);       // typed Numeric
};

// Display forms shared by the tools and the database layer.
// Currency: "12.3400", "-0.5000".
std::string formatCurrency(std::int64_t units);
// Numeric: digits with exactly `scale` decimals ("12.30", "-7").
std::string formatDecimal(const Decimal &value);
// Date: "YYYY-MM-DD HH:MM:SS" (local time as stored, no zone); the fraction of a negative
// date is its time of day, as Jet has it.
std::string formatDateTime(double days);
// GUID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the first three groups stored little-endian.
std::string formatGuid(const std::uint8_t *sixteenBytes);
// Lower-case hex digits.
std::string formatHex(const std::vector<std::uint8_t> &bytes);

} // namespace jet
