/*
 * Holds the per-type tables for Jet column types and turns stored values into display strings. The
 * type helpers each switch on ColumnType, and columnTypeFromName inverts typeName over the known
 * codes. The Value::of* factories build non-null values through made(), each tagged with one
 * representative column type. The format functions render currency, decimals, date-times, GUIDs
 * and raw bytes; currency and decimal share one digit writer.
 */
#include "jet/Value.h"

#include "jet/Text.h"

#include <cmath>
#include <cstdio>

namespace jet {

bool isKnownColumnType(std::uint8_t type)
{
    // The accepted codes are 0x01 to 0x0C plus 0x0F and 0x10; read() uses this test before it
    // casts a stored type byte.
    return (type >= 0x01 && type <= 0x0C) || type == 0x0F || type == 0x10;
}

const char *typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::Byte:
        return "byte";
    case ColumnType::Integer:
        return "integer";
    case ColumnType::Long:
        return "long";
    case ColumnType::Currency:
        return "currency";
    case ColumnType::Single:
        // Single is named "float", and Guid below is named "repid"; columnTypeFromName accepts
        // exactly these spellings.
        return "float";
    case ColumnType::Double:
        return "double";
    case ColumnType::DateTime:
        return "datetime";
    case ColumnType::Binary:
        return "binary";
    case ColumnType::Text:
        return "text";
    case ColumnType::Ole:
        return "ole";
    case ColumnType::Memo:
        return "memo";
    case ColumnType::Guid:
        return "repid";
    case ColumnType::Numeric:
        return "numeric";
    }
    return "unknown";
}

ValueKind kindOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
        return ValueKind::Boolean;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
        return ValueKind::Integer;
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return ValueKind::Real;
    case ColumnType::Text:
    case ColumnType::Memo:
        return ValueKind::Text;
    case ColumnType::Numeric:
        return ValueKind::Decimal;
    case ColumnType::Binary:
    case ColumnType::Ole:
    case ColumnType::Guid:
        break;
    }
    // Binary, Ole and Guid fall through to Bytes, as does any value outside the enumerators.
    return ValueKind::Bytes;
}

namespace {
Value made(ColumnType type)
{
    Value v;
    v.type = type;
    // Values are null unless built here, so every of* factory yields a non-null value.
    v.null = false;
    return v;
}
} // namespace

Value Value::ofBoolean(bool b)
{
    Value v = made(ColumnType::Boolean);
    v.boolean = b;
    return v;
}

Value Value::ofInteger(std::int64_t i)
{
    // Every integer is tagged Long and every real Double, whatever column it will go into.
    Value v = made(ColumnType::Long);
    v.integer = i;
    return v;
}

Value Value::ofReal(double d)
{
    Value v = made(ColumnType::Double);
    v.real = d;
    return v;
}

Value Value::ofText(std::u16string t)
{
    Value v = made(ColumnType::Text);
    v.text = std::move(t);
    return v;
}

Value Value::ofUtf8(std::string_view t)
{
    return ofText(fromUtf8(t));
}

Value Value::ofBytes(std::vector<std::uint8_t> b)
{
    Value v = made(ColumnType::Binary);
    v.bytes = std::move(b);
    return v;
}

Value Value::ofDecimal(const Decimal &d)
{
    Value v = made(ColumnType::Numeric);
    v.decimal = d;
    return v;
}

bool columnTypeFromName(std::string_view name, ColumnType &type)
{
    // Tries each known code in turn and returns the first whose typeName matches exactly; "float"
    // gives Single, while "unknown" or "Float" gives false.
    for (int code = 0; code < 256; ++code) {
        if (isKnownColumnType(std::uint8_t(code)) && name == typeName(ColumnType(code))) {
            type = ColumnType(code);
            return true;
        }
    }
    return false;
}

std::uint16_t fixedSize(ColumnType type)
{
    switch (type) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::Long:
    case ColumnType::Single:
        return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    case ColumnType::Guid:
        return 16;
    case ColumnType::Numeric:
        return 17;
    // Boolean, Text, Binary, Memo and Ole fall here and report 0.
    default:
        return 0;
    }
}

bool isLongValue(ColumnType type)
{
    return type == ColumnType::Memo || type == ColumnType::Ole;
}

namespace {
std::string scaledDigits(unsigned __int128 magnitude, bool negative, unsigned scale)
{
    char digits[64];
    int n = 0;
    // Digits are produced least significant first, so they are printed in reverse below.
    do {
        digits[n++] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads so that at least one digit stands before the point; magnitude 5 with scale 4 becomes
    // 0.0005.
    while (n <= int(scale))
        digits[n++] = '0';
    std::string out;
    if (negative)
        out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (i == int(scale) && scale > 0)
            out.push_back('.');
    }
    return out;
}
} // namespace

std::string formatCurrency(std::int64_t units)
{
    const bool negative = units < 0;
    using U128 = unsigned __int128;
    // -(units + 1) + 1 forms the magnitude without negating INT64_MIN directly, which would
    // overflow.
    const U128 magnitude = negative ? U128(std::uint64_t(-(units + 1))) + 1 : U128(std::uint64_t(units));
    // Scale 4 means units are ten-thousandths; -12345 prints as -1.2345.
    return scaledDigits(magnitude, negative, 4);
}

std::string formatDecimal(const Decimal &value)
{
    // Scales above 38 are clamped to 38, which keeps the digit buffer large enough.
    return scaledDigits(value.magnitude, value.negative, value.scale > 38 ? 38 : value.scale);
}

std::string formatDateTime(double days)
{
    // Values outside this range, and NaN or infinities, print as all zeros instead of a date.
    if (!std::isfinite(days) || days < -700000 || days > 3000000)
        return "0000-00-00 00:00:00";
    // Jet keeps the time of day as the magnitude of the fraction, also before 1899-12-30.
    double whole = std::trunc(days);
    // -1.25 gives whole -1 and linear -0.75: the date part counts back, while the time part counts
    // forward by the fraction's magnitude.
    double linear = whole + std::fabs(days - whole);
    // Whole milliseconds since 1970-01-01, rounded half up like the independent readers.
    const double ms = std::floor((linear - 25569.0) * 86400.0 * 1000.0 + 0.5);
    const auto totalMs = std::int64_t(ms);
    std::int64_t secs = totalMs / 1000;
    // Together with the next fix-up, this floors toward minus infinity, so a moment just before
    // 1970 lands on the previous day with a positive time of day.
    if (totalMs % 1000 < 0)
        --secs;
    std::int64_t dayNo = secs / 86400;
    std::int64_t sod = secs % 86400;
    if (sod < 0) {
        sod += 86400;
        --dayNo;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const std::int64_t z = dayNo + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // Months are counted from March, so January and February belong to the next civil year.
    if (m <= 2)
        ++y;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)y, (long long)m,
                  (long long)d, (long long)(sod / 3600), (long long)(sod / 60 % 60), (long long)(sod % 60));
    return buf;
}

std::string formatGuid(const std::uint8_t *b)
{
    char buf[40];
    // The first three groups are stored little-endian and printed byte-reversed; the last eight
    // bytes print in stored order.
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return buf;
}

std::string formatHex(const std::vector<std::uint8_t> &bytes)
{
    // Lowercase, two digits per byte, with no separators; an empty vector gives an empty string.
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace jet
