/*
 * Turns values into stored fields and fields into a stored row. encodeField first runs check,
 * which refuses a value of the wrong kind, range or size with a jet::Error (with a ColumnLimit for
 * size and range). It then produces the field bytes: fixed types as little-endian numbers, text
 * through encodeText, and memo or OLE data through writeLongValue, which may add rows to LVAL
 * pages and update the column's usage maps. join then lays the fields of a RawRow out as one row:
 * the column count, the fixed area, the variable data with its offset table, and the null mask.
 */
#include "jet/WriterRow.h"

#include "jet/Error.h"
#include "jet/LongValue.h"
#include "jet/Text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace jet {

using namespace wr;

namespace {

// Values up to this many bytes may be stored inside the field itself, when the caller allows it.
constexpr std::size_t kInlineLongValue = 64;
// A chained row is a one-byte row number and a three-byte page of its successor followed by up to
// kChainChunk bytes, so 4 + 4072 fills exactly one row of this size.
constexpr std::size_t kLongValueRow = 4076; // one LVAL row
constexpr std::size_t kChainChunk = 4072;   // data per chained LVAL row
// Text longer than this many characters is stored uncompressed by encodeText.
constexpr std::size_t kMaxCompressedChars = 1024;

// The message names the column and the table in UTF-8 and ends with a full stop after the reason.
std::string refusal(const TableDef &t, const Column &c, const std::string &why)
{
    return "Cannot store the value of column '" + toUtf8(c.name) + "' in table '" + toUtf8(t.name) + "': " + why +
           ".";
}

[[noreturn]] void refuse(const TableDef &t, const Column &c, const std::string &why)
{
    throw Error(refusal(t, c, why));
}

// A value the column cannot hold for its size or range: a kind of its own, with the column's
// limit, so that the user can be told how much the field takes.
[[noreturn]] void refuseSize(const TableDef &t, const Column &c, const std::string &why,
                             Error::ColumnLimit::Unit unit, double highest, double lowest = 0)
{
    // The limit carries the column name, the unit and both bounds; lowest defaults to 0 for the
    // size limits.
    throw Error(refusal(t, c, why), Error::ColumnLimit{toUtf8(c.name), unit, lowest, highest});
}

[[noreturn]] void refuseNumber(const TableDef &t, const Column &c, const char *type, double lowest, double highest)
{
    // Passes highest before lowest to match refuseSize's parameter order, so the limit holds the
    // range as lowest..highest given here.
    refuseSize(t, c, std::string("the number is out of range for ") + type, Error::ColumnLimit::Unit::Number,
               highest, lowest);
}

// Bytes the fixed area needs: the largest offset plus length over the fixed columns. Boolean
// columns are left out because join keeps their value in the null mask. For example, columns at
// offset 0 with length 4 and at offset 4 with length 8 give 12; no fixed columns give 0.
std::uint16_t fixedAreaSize(const TableDef &t)
{
    std::uint16_t size = 0;
    for (const auto &c : t.columns)
        if (c.fixed() && c.type != ColumnType::Boolean)
            size = std::max<std::uint16_t>(size, std::uint16_t(c.fixedOffset + c.length));
    return size;
}

// Variable-data slots in a row: one past the highest varIndex in use, but never fewer than
// variableColumns(), so slots that no column claims still get an empty offset.
int varSlots(const TableDef &t)
{
    int n = 0;
    for (const auto &c : t.columns)
        if (!c.fixed())
            n = std::max(n, int(c.varIndex) + 1);
    return std::max(n, int(t.variableColumns()));
}

// Finds room for an LVAL row of size bytes: the column's last LVAL page with room, else a new
// page added to the column's maps.
std::pair<std::uint32_t, int> placeLongValueRow(WriterPages &pages, const Column &c,
                                                const std::uint8_t *data, std::size_t size)
{
    // Page 0 stands for "no page found" below.
    std::uint32_t target = 0;
    if (c.ownedMap != 0) {
        std::vector<std::uint32_t> owned = mapPages(pages, c.ownedMap);
        // Scans the owned pages from the last. It skips numbers beyond the file and any page that
        // is not an LVAL data page (type byte 0x01, tag at offset 4) or lacks room for size bytes.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            if (*it >= pages.pageCount())
                continue;
            const std::uint8_t *p = pages.read(*it);
            if (p[0] == 0x01 && std::memcmp(p + 4, "LVAL", 4) == 0 && fits(p, size)) {
                target = *it;
                break;
            }
        }
    }
    if (target == 0) {
        // A new LVAL page, with tdef 0, is set as owned and as free in whichever of the column's
        // maps exist.
        target = allocatePage(pages);
        initDataPage(pages.modify(target), 0, true);
        if (c.ownedMap != 0)
            mapSet(pages, c.ownedMap, target, true);
        if (c.freeMap != 0)
            mapSet(pages, c.freeMap, target, true);
    }
    std::uint8_t *p = pages.modify(target);
    int row = addRow(p, data, size);
    // Once fewer than 64 bytes remain, the page is cleared in the free map; the owned map, which
    // the search above uses, still lists it.
    if (c.freeMap != 0 && !fits(p, 64))
        mapSet(pages, c.freeMap, target, false);
    return {target, row};
}

// Returns the definition of a memo or OLE value in one of three forms, chosen by size: inline when
// allowed and at most 64 bytes, one LVAL row up to 4076 bytes, otherwise a chain of rows. The
// first 4 bytes hold the length, with bit 31 set for inline and bit 30 for a single row. The other
// forms then hold a row byte, a 3-byte page and 4 zero bytes.
std::vector<std::uint8_t> writeLongValue(WriterPages &pages, const Column &c,
                                         const std::vector<std::uint8_t> &data, bool allowInline)
{
    std::vector<std::uint8_t> def;
    const std::uint32_t len = std::uint32_t(data.size());
    if (len > 0x3FFFFF)
        throw Error("A long value of " + std::to_string(len) + " bytes is too large.");
    if (allowInline && data.size() <= kInlineLongValue) {
        appendLittleEndian(def, len | 0x80000000u, 4);
        appendLittleEndian(def, 0, 8);
        def.insert(def.end(), data.begin(), data.end());
        return def;
    }
    if (data.size() <= kLongValueRow) {
        auto [page, row] = placeLongValueRow(pages, c, data.data(), data.size());
        appendLittleEndian(def, len | 0x40000000u, 4);
        def.push_back(std::uint8_t(row));
        appendLittleEndian(def, page, 3);
        appendLittleEndian(def, 0, 4);
        return def;
    }
    // A chain, written from its last chunk backwards so each row knows its successor.
    std::size_t chunks = (data.size() + kChainChunk - 1) / kChainChunk;
    std::uint32_t nextPage = 0;
    int nextRow = 0;
    for (std::size_t k = chunks; k-- > 0;) {
        std::size_t from = k * kChainChunk;
        std::size_t n = std::min(kChainChunk, data.size() - from);
        std::vector<std::uint8_t> row;
        row.push_back(std::uint8_t(nextRow));
        appendLittleEndian(row, nextPage, 3);
        row.insert(row.end(), data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + n));
        auto [page, r] = placeLongValueRow(pages, c, row.data(), row.size());
        nextPage = page;
        nextRow = r;
    }
    // A chain sets no flag bits: the length word is the plain byte count.
    appendLittleEndian(def, len, 4);
    def.push_back(std::uint8_t(nextRow));
    appendLittleEndian(def, nextPage, 3);
    appendLittleEndian(def, 0, 4);
    return def;
}

// Encodes a fixed-size value as little-endian bytes of the column's width. Integers are truncated
// to that width, which check has already bounded, and a Single is narrowed to float first. Types
// not listed give an empty vector, from which join copies nothing.
std::vector<std::uint8_t> fieldBytesForFixed(const Column &c, const Value &v)
{
    std::vector<std::uint8_t> out;
    switch (c.type) {
    case ColumnType::Byte:
        appendLittleEndian(out, std::uint64_t(v.integer), 1);
        break;
    case ColumnType::Integer:
        appendLittleEndian(out, std::uint64_t(v.integer), 2);
        break;
    case ColumnType::Long:
        appendLittleEndian(out, std::uint64_t(v.integer), 4);
        break;
    case ColumnType::Currency:
        appendLittleEndian(out, std::uint64_t(v.integer), 8);
        break;
    case ColumnType::Single: {
        float f = float(v.real);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        appendLittleEndian(out, u, 4);
        break;
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
        std::uint64_t u;
        std::memcpy(&u, &v.real, 8);
        appendLittleEndian(out, u, 8);
        break;
    }
    case ColumnType::Guid:
        // check has already required exactly 16 bytes.
        out = v.bytes;
        break;
    case ColumnType::Numeric:
        // A sign byte, then four 32-bit little-endian words, most significant first.
        out.assign(17, 0);
        out[0] = v.decimal.negative ? 0x80 : 0x00;
        for (int w = 0; w < 4; ++w)
            put32(out.data() + 1 + 4 * w, std::uint32_t(v.decimal.magnitude >> (32 * (3 - w))));
        break;
    default:
        break;
    }
    return out;
}

} // namespace

// Compresses only when allowed, when the text has 3 to 1024 characters and when every unit lies in
// 1..0xFF. It then writes 0xFF 0xFE and one byte per character, so "abc" takes 5 bytes instead of
// 6. Anything else, including text holding a NUL or a unit above 0xFF, is written as two bytes per
// unit, low byte first; empty text gives an empty vector.
std::vector<std::uint8_t> WriterRow::encodeText(const std::u16string &text, bool compressible)
{
    std::vector<std::uint8_t> out;
    bool compress = compressible && text.size() >= 3 && text.size() <= kMaxCompressedChars &&
                    std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 1 && c <= 0xFF; });
    if (compress) {
        out.reserve(2 + text.size());
        out.push_back(0xFF);
        out.push_back(0xFE);
        for (char16_t c : text)
            out.push_back(std::uint8_t(c));
        return out;
    }
    out.reserve(2 * text.size());
    for (char16_t c : text) {
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
    }
    return out;
}


// Writes, in order: the 2-byte column count, the zeroed fixed area, the variable data in slot
// order, the end-of-data offset, the slot offsets from last to first, the slot count, and the null
// mask with one bit per column number. Offsets count from the start of the row, and a table with
// no slots gets no variable part at all.
std::vector<std::uint8_t> WriterRow::join(const TableDef &t, const RawRow &r)
{
    // Takes the last column's number as the highest, so columns are expected in number order;
    // r.fields needs one entry per column.
    const std::size_t numCols =
        std::max<std::size_t>(t.maxColumns, t.columns.empty() ? 0 : t.columns.back().number + 1u);
    const std::size_t nm = (numCols + 7) / 8;
    const int slots = varSlots(t);
    std::vector<std::uint8_t> out;
    appendLittleEndian(out, numCols, 2);
    out.resize(2 + fixedAreaSize(t), 0);
    std::vector<std::uint8_t> mask(nm, 0);
    // A set bit means a non-NULL field, except for Boolean columns, whose bit is the value itself.
    auto setMask = [&mask](std::uint16_t n) { mask[n / 8] |= std::uint8_t(1u << (n % 8)); };

    // Slots that no column uses stay null and come out empty, with the same offset as the slot
    // after them.
    std::vector<const std::optional<std::vector<std::uint8_t>> *> byVar(std::size_t(slots), nullptr);
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column &c = t.columns[i];
        const auto &f = r.fields[i];
        if (c.type == ColumnType::Boolean) {
            if (f && !f->empty() && (*f)[0])
                setMask(c.number);
            continue;
        }
        if (c.fixed()) {
            if (!f)
                continue;
            // Copies no further than the end of the fixed area, so an over-long field is truncated
            // instead of running into the variable data.
            std::memcpy(out.data() + 2 + c.fixedOffset, f->data(),
                        std::min<std::size_t>(f->size(), out.size() - 2 - c.fixedOffset));
            setMask(c.number);
        } else {
            byVar[c.varIndex] = &f;
            if (f)
                setMask(c.number);
        }
    }
    if (slots > 0) {
        std::vector<std::uint16_t> offsets(std::size_t(slots) + 1);
        // For example, with a fixed area of 4 and two slots, slot 0 holding "ab" and slot 1 NULL,
        // the offsets are 6 and 8 and the end is 8. The tail is then 8, 8, 6 and the count 2.
        for (int k = 0; k < slots; ++k) {
            offsets[std::size_t(k)] = std::uint16_t(out.size());
            if (byVar[std::size_t(k)] && *byVar[std::size_t(k)])
                out.insert(out.end(), (*byVar[std::size_t(k)])->begin(), (*byVar[std::size_t(k)])->end());
        }
        offsets[std::size_t(slots)] = std::uint16_t(out.size());
        appendLittleEndian(out, offsets[std::size_t(slots)], 2); // eod
        for (int k = slots - 1; k >= 0; --k)
            appendLittleEndian(out, offsets[std::size_t(k)], 2);
        appendLittleEndian(out, std::uint64_t(slots), 2);
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// A NULL passes for every column type. Otherwise the value must be of the kind the column takes,
// numbers must lie in the type's range, and text, binary and GUID data must fit the column's
// length. Memo, OLE, Currency and Numeric get only the kind check, and any other column type is
// refused for a non-NULL value.
void WriterRow::check(const TableDef &t, const Column &c, const Value &v)
{
    using K = ValueKind;
    if (v.isNull())
        return;
    auto want = [&](K k, const char *what) {
        if (v.kind() != k)
            refuse(t, c, std::string("it needs ") + what);
    };
    switch (c.type) {
    case ColumnType::Boolean:
        want(K::Boolean, "true or false");
        break;
    case ColumnType::Byte:
        want(K::Integer, "a whole number");
        if (v.integer < 0 || v.integer > 255)
            refuseNumber(t, c, "a Byte", 0, 255);
        break;
    case ColumnType::Integer:
        want(K::Integer, "a whole number");
        if (v.integer < -32768 || v.integer > 32767)
            refuseNumber(t, c, "an Integer", -32768, 32767);
        break;
    case ColumnType::Long:
        want(K::Integer, "a whole number");
        if (v.integer < INT32_MIN || v.integer > INT32_MAX)
            refuseNumber(t, c, "a Long", INT32_MIN, INT32_MAX);
        break;
    case ColumnType::Currency:
        want(K::Integer, "a currency amount");
        break;
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
        want(K::Real, "a number");
        if (!std::isfinite(v.real))
            refuse(t, c, "the number is not finite");
        // Beyond this a Single would be stored as infinity.
        if (c.type == ColumnType::Single && std::fabs(v.real) > double(FLT_MAX))
            refuseNumber(t, c, "a Single", -double(FLT_MAX), double(FLT_MAX));
        break;
    case ColumnType::Text:
        want(K::Text, "text");
        // c.length counts bytes at two per character, before any compression: a length of 100
        // allows 50 characters.
        if (v.text.size() * 2 > c.length)
            refuseSize(t, c,
                       "the text is longer than the column's " + std::to_string(c.length / 2) + " characters",
                       Error::ColumnLimit::Unit::Characters, double(c.length / 2));
        break;
    case ColumnType::Memo:
        want(K::Text, "text");
        break;
    case ColumnType::Binary:
        want(K::Bytes, "binary data");
        if (v.bytes.size() > c.length)
            refuseSize(t, c, "the data is longer than the column", Error::ColumnLimit::Unit::Bytes,
                       double(c.length));
        break;
    case ColumnType::Ole:
        want(K::Bytes, "binary data");
        break;
    case ColumnType::Guid:
        want(K::Bytes, "a GUID");
        if (v.bytes.size() != 16)
            refuse(t, c, "a GUID has 16 bytes");
        break;
    case ColumnType::Numeric:
        want(K::Decimal, "a decimal number");
        break;
    default:
        refuse(t, c, "the column type " + std::to_string(int(c.type)) + " cannot be written");
    }
}

// Runs check first, so nothing is written to pages for a refused value. A Boolean never gives
// nullopt, because NULL and false both become byte 0; other NULLs give nullopt. Memo and OLE data
// may go inline when at most 64 bytes, and a memo is measured by its encoded text.
std::optional<std::vector<std::uint8_t>> WriterRow::encodeField(WriterPages &pages, const TableDef &t,
                                                                const Column &c, const Value &v)
{
    check(t, c, v);
    if (c.type == ColumnType::Boolean)
        return std::vector<std::uint8_t>{std::uint8_t(!v.isNull() && v.boolean ? 1 : 0)};
    if (v.isNull())
        return std::nullopt;
    switch (c.type) {
    case ColumnType::Text:
        return encodeText(v.text, c.compressedUnicode());
    case ColumnType::Binary:
        return v.bytes;
    case ColumnType::Memo:
        return writeLongValue(pages, c, encodeText(v.text, c.compressedUnicode()), true);
    case ColumnType::Ole:
        return writeLongValue(pages, c, v.bytes, true);
    default: {
        std::vector<std::uint8_t> b = fieldBytesForFixed(c, v);
        return b;
    }
    }
}

} // namespace jet
