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

// One field value of any column type. A Row keeps one Value per column and reuses them from
// row to row, so the strings and byte vectors keep their capacity and a scan does not
// allocate per value once it has warmed up.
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
