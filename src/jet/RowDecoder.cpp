/*
 * Splits a stored row into field positions, working from the trailer at its end, then turns each
 * field into a Value by column type. split reads the column count at the front, the null mask at
 * the very end and, when the table has variable columns, the variable count and offset table just
 * before the mask. decode reads the bytes that split located and fetches memo and OLE data through
 * longValueBytes. decodeRow runs both steps over one row, reusing the mutable fields_ and
 * scratch_, so one decoder must not decode two rows at the same time.
 */
#include "jet/RowDecoder.h"

#include "jet/LongValue.h"
#include "jet/Text.h"

#include <cstring>

namespace jet {

RowDecoder::RowDecoder(const TableDef &def) : def_(&def) {}

void RowDecoder::split(Bytes row, std::vector<FieldRef> &fields) const
{
    const auto &columns = def_->columns;
    // Every column starts absent, so a column the row does not reach stays NULL (a Boolean reads
    // false).
    fields.assign(columns.size(), FieldRef{});
    const std::size_t size = row.size();
    if (size < 2)
        damaged("a row is shorter than its column count");
    const std::uint8_t *p = row.data();
    const std::uint16_t columnCount = le16(p);
    // For example, 10 columns give a 2-byte mask.
    const std::size_t maskSize = (std::size_t(columnCount) + 7) / 8;
    if (size < 2 + maskSize)
        damaged("a row is shorter than its null mask");
    const std::size_t maskStart = size - maskSize;

    std::size_t varCount = 0;
    std::size_t offsetsEnd = maskStart; // the variable trailer lies before the mask
    if (def_->varColumnCount > 0) {
        if (maskStart < 4)
            damaged("a row is shorter than its variable-column count");
        varCount = le16(p + maskStart - 2);
        // [eod][offsets k = count-1 .. 0][count]: count + 1 words before the count itself.
        if ((varCount + 1) * 2 + 2 + 2 > maskStart)
            damaged("a row's variable-column table does not fit the row");
        // With maskStart 98 and 3 variable columns, the count is at 96, offsets 0..2 are at 94, 92
        // and 90, the end-of-data word is at 88, and offsetsEnd is 88.
        offsetsEnd = maskStart - 2 - (varCount + 1) * 2;
    }
    if (varCount > columnCount)
        damaged("a row has more variable columns than columns");
    const std::size_t fixedCount = columnCount - varCount;
    // varOffset(varCount) is the end-of-data word, so field k ends where field k+1 starts.
    auto varOffset = [&](std::size_t k) { return le16(p + maskStart - 4 - 2 * k); };

    std::size_t fixedSeen = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        FieldRef &f = fields[i];
        const std::size_t bit = c.number;
        // A column numbered past the row's mask, such as one added after the row was written,
        // reads as NULL.
        const bool notNull = bit < maskSize * 8 && ((p[maskStart + bit / 8] >> (bit % 8)) & 1);
        // A Boolean keeps its value in the mask bit and takes no bytes, but it still counts among
        // the fixed columns.
        if (c.type == ColumnType::Boolean) {
            f.present = notNull;
            if (c.fixed())
                ++fixedSeen;
            continue;
        }
        if (c.fixed()) {
            // The increment happens before the NULL test, so every fixed column is counted in
            // definition order; columns beyond the row's fixed count are skipped.
            if (fixedSeen++ >= fixedCount || !notNull)
                continue;
            // Fixed offsets count from just after the 2-byte column count.
            const std::size_t start = 2 + std::size_t(c.fixedOffset);
            if (start + c.length > offsetsEnd)
                damaged("a fixed field lies outside its row");
            f = {std::uint16_t(start), c.length, true};
        } else {
            if (c.varIndex >= varCount || !notNull)
                continue;
            const std::size_t start = varOffset(c.varIndex);
            const std::size_t end = varOffset(std::size_t(c.varIndex) + 1);
            // Both checks keep a field inside the data area, before the offset table.
            if (start > end || end > offsetsEnd)
                damaged("a variable field lies outside its row");
            f = {std::uint16_t(start), std::uint16_t(end - start), true};
        }
    }
}

namespace {
void needSize(const FieldRef &f, std::size_t size)
{
    if (f.size < size)
        damaged("a field is shorter than its type");
}
} // namespace

void RowDecoder::decode(const Pages &file, Bytes row, std::size_t column, const FieldRef &f,
                        Value &out) const
{
    const Column &c = def_->columns[column];
    out.type = c.type;
    // A Boolean is never NULL; split stored its bit in present.
    if (c.type == ColumnType::Boolean) {
        out.null = false;
        out.boolean = f.present;
        return;
    }
    out.null = !f.present;
    if (!f.present)
        return;
    const Bytes field = row.subspan(f.offset, f.size);
    const std::uint8_t *d = field.data();
    switch (c.type) {
    case ColumnType::Boolean:
        break;
    case ColumnType::Byte:
        needSize(f, 1);
        out.integer = d[0];
        break;
    case ColumnType::Integer:
        needSize(f, 2);
        out.integer = std::int16_t(le16(d));
        break;
    case ColumnType::Long:
        needSize(f, 4);
        out.integer = std::int32_t(le32(d));
        break;
    case ColumnType::Currency:
        needSize(f, 8);
        out.integer = std::int64_t(le64(d));
        break;
    case ColumnType::Single: {
        needSize(f, 4);
        const std::uint32_t bits = le32(d);
        float v;
        std::memcpy(&v, &bits, 4);
        out.real = double(v);
        break;
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
        needSize(f, 8);
        const std::uint64_t bits = le64(d);
        std::memcpy(&out.real, &bits, 8);
        break;
    }
    case ColumnType::Guid:
        needSize(f, 16);
        out.bytes.assign(d, d + 16);
        break;
    case ColumnType::Numeric: {
        needSize(f, 17);
        // Four 32-bit little-endian words after the sign byte, most significant word first.
        unsigned __int128 m = 0;
        for (int w = 0; w < 4; ++w)
            m = (m << 32) | le32(d + 1 + 4 * w);
        out.decimal.magnitude = m;
        out.decimal.negative = (d[0] & 0x80) != 0;
        out.decimal.scale = c.scale;
        out.decimal.precision = c.precision;
        break;
    }
    case ColumnType::Binary:
        out.bytes.assign(field.begin(), field.end());
        break;
    case ColumnType::Text:
        decodeText(field, out.text);
        break;
    case ColumnType::Memo:
    case ColumnType::Ole: {
        // An empty memo or OLE field means an empty value with no definition to read.
        if (field.empty()) {
            out.text.clear();
            out.bytes.clear();
            break;
        }
        // data may view scratch_, so it is copied out before this decoder decodes anything else.
        const Bytes data = longValueBytes(file, field, scratch_);
        if (c.type == ColumnType::Memo)
            decodeText(data, out.text);
        else
            out.bytes.assign(data.begin(), data.end());
        break;
    }
    }
}

void RowDecoder::decodeRow(const Pages &file, Bytes row, std::vector<Value> &values) const
{
    // The member fields_ is reused, so no new vector is built for each row.
    split(row, fields_);
    values.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        decode(file, row, i, fields_[i], values[i]);
}

} // namespace jet
