/*
 * Builds a Jet database image in memory, page by page, for tests. Free helpers encode
 * little-endian integers, UCS-2 text, long-value references and whole rows. File keeps 4096-byte
 * pages and a list of tables: addTable reserves a definition page, addDataPage adds rows owned by
 * a table, and bytes() then writes the catalog, every table definition, the usage maps and finally
 * header page 0 before joining all pages. Rows must fit their page and definitions one page, or
 * std::logic_error is thrown.
 */
#include "JetPageCraft.h"

#include "jet/Header.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace craft {

// Writes least significant byte first and drops bits beyond size bytes, so le(0x1234, 3) gives 34
// 12 00.
Bytes le(std::uint64_t value, int size)
{
    Bytes out;
    for (int i = 0; i < size; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

// Each UTF-16 code unit becomes two bytes, low byte first, with no length or terminator.
Bytes ucs2(std::u16string_view text)
{
    Bytes out;
    for (char16_t c : text) {
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
    }
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes longValue(std::uint32_t length, std::uint8_t kind, std::uint32_t page, std::uint8_t row,
                const Bytes &data)
{
    // Layout: a 3-byte length, then the kind and row bytes, a 3-byte page, four zero bytes and
    // finally data inline.
    return cat({le(length, 3), {kind, row}, le(page, 3), le(0, 4), data});
}

namespace {
// Fixed offsets and variable indexes in column order, as a definition would give them.
struct Layout {
    // fixedOffset is 0 for variable columns and varIndex is 0 for fixed ones; only the entry
    // matching the column's kind means anything.
    std::vector<std::uint16_t> fixedOffset, varIndex;
    std::uint16_t varCount = 0;
};
Layout layoutOf(const std::vector<Col> &cols)
{
    Layout l;
    std::uint16_t offset = 0;
    for (const auto &c : cols) {
        // A Boolean is fixed but takes no bytes in the fixed area, so Long(4), Boolean, Integer(2)
        // get offsets 0, 4 and 4.
        const bool isBool = c.type == jet::ColumnType::Boolean;
        l.fixedOffset.push_back(c.fixed ? offset : 0);
        l.varIndex.push_back(c.fixed ? 0 : l.varCount);
        if (c.fixed && !isBool)
            offset = std::uint16_t(offset + c.length);
        if (!c.fixed)
            ++l.varCount;
    }
    return l;
}
} // namespace

Bytes row(const std::vector<Col> &cols, const std::vector<Field> &fields, int storedColumns)
{
    // A negative storedColumns writes all columns; a smaller count writes only the first n, so
    // cols and fields must have at least n entries.
    const std::size_t n = storedColumns < 0 ? cols.size() : std::size_t(storedColumns);
    const Layout l = layoutOf(cols);
    std::size_t fixedEnd = 0;
    std::uint16_t varCount = 0;
    // fixedEnd is the end of the furthest stored fixed column and sizes the zeroed fixed area.
    for (std::size_t i = 0; i < n; ++i) {
        if (cols[i].fixed && cols[i].type != jet::ColumnType::Boolean)
            fixedEnd = std::max<std::size_t>(fixedEnd, l.fixedOffset[i] + cols[i].length);
        if (!cols[i].fixed)
            ++varCount;
    }
    Bytes out = le(n, 2);
    out.resize(2 + fixedEnd, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Field bytes are cut to the column length; shorter bytes leave the rest zero, and absent
        // fixed fields stay all zero.
        if (cols[i].fixed && cols[i].type != jet::ColumnType::Boolean && fields[i].present)
            std::memcpy(out.data() + 2 + l.fixedOffset[i], fields[i].bytes.data(),
                        std::min<std::size_t>(cols[i].length, fields[i].bytes.size()));
    }
    std::vector<std::uint16_t> offsets;
    for (std::size_t i = 0; i < n; ++i) {
        if (cols[i].fixed)
            continue;
        // An absent variable field still records its start, so it ends where the next one starts
        // and reads as zero length.
        offsets.push_back(std::uint16_t(out.size()));
        if (fields[i].present)
            out.insert(out.end(), fields[i].bytes.begin(), fields[i].bytes.end());
    }
    bool hasVar = false;
    for (const auto &c : cols)
        hasVar = hasVar || !c.fixed;
    // The trailer depends on the definition having a variable column, even when none is stored. It
    // holds the end offset, the starts from last to first, then the stored variable count.
    if (hasVar) {
        const std::uint16_t eod = std::uint16_t(out.size());
        Bytes trailer = le(eod, 2);
        for (std::size_t k = offsets.size(); k-- > 0;) {
            Bytes o = le(offsets[k], 2);
            trailer.insert(trailer.end(), o.begin(), o.end());
        }
        Bytes count = le(varCount, 2);
        trailer.insert(trailer.end(), count.begin(), count.end());
        out.insert(out.end(), trailer.begin(), trailer.end());
    }
    // The mask has one bit per stored column (bit i%8 of byte i/8), set when the field is present,
    // so 9 columns take 2 bytes.
    Bytes mask((n + 7) / 8, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (fields[i].present)
            mask[i / 8] |= std::uint8_t(1 << (i % 8));
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// Pages 0 to 4 exist before any table, so the first page addTable returns is 5.
File::File(std::u16string password, double created) : password_(std::move(password)), created_(created)
{
    for (int i = 0; i < 5; ++i)
        addPage();
    setRows(1, 0, {});
    setRows(4, CatalogPage, {});
    setRows(MapPage, 0, {});
}

std::uint32_t File::addPage()
{
    pages_.emplace_back(4096, 0);
    return std::uint32_t(pages_.size() - 1);
}

std::uint32_t File::addTable(std::u16string name, std::vector<Col> cols, bool referenceMap)
{
    const std::uint32_t page = addPage();
    // mapRow is the count before the push plus one, so the first table uses usage-map row 1; row 0
    // belongs to the catalog.
    tables_.push_back(
        {std::move(name), page, std::move(cols), {}, referenceMap, std::uint16_t(tables_.size() + 1)});
    return page;
}

const std::vector<Col> &File::columns(std::uint32_t table) const
{
    for (const auto &t : tables_) {
        // Tables are found by their definition page number, which addTable returned.
        if (t.defPage == table)
            return t.cols;
    }
    throw std::logic_error("no such crafted table");
}

std::uint32_t File::addDataPage(std::uint32_t table, const std::vector<PageRow> &rows)
{
    const std::uint32_t page = addPage();
    setRows(page, table, rows);
    for (auto &t : tables_) {
        if (t.defPage == table)
            t.dataPages.push_back(page);
    }
    return page;
}

// Rows are packed from the page end downward in the order given, with the row count at byte 12,
// one 2-byte slot per row from byte 14, and the free space at byte 2.
void File::setRows(std::uint32_t number, std::uint32_t owner, const std::vector<PageRow> &rows)
{
    Bytes &p = page(number);
    std::fill(p.begin(), p.end(), 0);
    p[0] = 0x01;
    p[1] = 0x01;
    // A page with owner 0, other than page 1 and MapPage, gets the text "LVAL" instead of an owner
    // number.
    if (owner == 0 && number != 1 && number != MapPage)
        std::memcpy(p.data() + 4, "LVAL", 4);
    else
        std::memcpy(p.data() + 4, le(owner, 4).data(), 4);
    std::memcpy(p.data() + 12, le(rows.size(), 2).data(), 2);
    std::size_t end = 4096;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row must fit above the header and the full slot table, else std::logic_error is
        // thrown; one row of 4000 bytes needs 4016 and fits.
        if (rows[i].bytes.size() + 14 + 2 * rows.size() > end)
            throw std::logic_error("crafted rows do not fit their page");
        const std::size_t start = end - rows[i].bytes.size();
        std::memcpy(p.data() + start, rows[i].bytes.data(), rows[i].bytes.size());
        // flags are ORed into the slot with the start offset; bytes() leaves rows with bit 0x8000
        // out of a table's row count.
        std::memcpy(p.data() + 14 + 2 * i, le(start | rows[i].flags, 2).data(), 2);
        end = start;
    }
    // One 100-byte row ends at 3996, which leaves 3996 − 16 = 3980 bytes free.
    std::memcpy(p.data() + 2, le(end - 14 - 2 * rows.size(), 2).data(), 2);
}

// The definition is a 63-byte head, one 25-byte block per column, then each name as a 2-byte byte
// length plus UCS-2, and finally FF FF; it is zero-padded to a full page.
Bytes File::tableDef(const Table &t, std::uint32_t rowCount) const
{
    const Layout l = layoutOf(t.cols);
    Bytes d(63, 0);
    d[0] = 0x02;
    d[1] = 0x01;
    std::memcpy(d.data() + 12, le(1625, 4).data(), 4);
    std::memcpy(d.data() + 16, le(rowCount, 4).data(), 4);
    d[24] = 1;
    d[40] = t.defPage == CatalogPage ? 0x53 : 0x4E;
    std::memcpy(d.data() + 41, le(t.cols.size(), 2).data(), 2);
    std::memcpy(d.data() + 43, le(l.varCount, 2).data(), 2);
    std::memcpy(d.data() + 45, le(t.cols.size(), 2).data(), 2);
    // The page number sits above the low byte and the row in the low byte; the same reference is
    // written twice.
    const std::uint32_t map = (MapPage << 8) | t.mapRow;
    std::memcpy(d.data() + 55, le(map, 4).data(), 4);
    std::memcpy(d.data() + 59, le(map, 4).data(), 4);
    for (std::size_t i = 0; i < t.cols.size(); ++i) {
        const Col &c = t.cols[i];
        Bytes b(25, 0);
        b[0] = std::uint8_t(c.type);
        std::memcpy(b.data() + 5, le(i, 2).data(), 2);
        // Variable columns get their varIndex and fixed ones their fixedOffset, both from
        // layoutOf, so definition and rows agree.
        std::memcpy(b.data() + 7, le(l.varIndex[i], 2).data(), 2);
        std::memcpy(b.data() + 9, le(i, 2).data(), 2);
        if (c.type == jet::ColumnType::Numeric) {
            b[11] = 18;
            b[12] = c.scale;
        }
        b[15] = std::uint8_t(0x02 | (c.fixed ? 0x01 : 0));
        std::memcpy(b.data() + 21, le(l.fixedOffset[i], 2).data(), 2);
        // Booleans get length 0, as layoutOf gives them no fixed bytes.
        std::memcpy(b.data() + 23, le(c.type == jet::ColumnType::Boolean ? 0 : c.length, 2).data(), 2);
        d.insert(d.end(), b.begin(), b.end());
    }
    for (const auto &c : t.cols) {
        const Bytes n = ucs2(c.name);
        const Bytes len = le(n.size(), 2);
        d.insert(d.end(), len.begin(), len.end());
        d.insert(d.end(), n.begin(), n.end());
    }
    d.push_back(0xFF);
    d.push_back(0xFF);
    // The length at byte 8 counts from byte 8 to the closing FF FF and is taken before padding.
    std::memcpy(d.data() + 8, le(d.size() - 8, 4).data(), 4);
    if (d.size() > 4096)
        throw std::logic_error("crafted definition longer than a page");
    d.resize(4096, 0);
    std::memcpy(d.data() + 2, le(4096 - (d.size() - 8), 2).data(), 2);
    return d;
}

Bytes File::bytes()
{
    // The catalog: MSysObjects with the columns the reader needs.
    const std::vector<Col> catalogCols = {{u"Id", jet::ColumnType::Long, true, 4},
                                          {u"ParentId", jet::ColumnType::Long, true, 4},
                                          {u"Name", jet::ColumnType::Text, false, 510},
                                          {u"Type", jet::ColumnType::Integer, true, 2},
                                          {u"Flags", jet::ColumnType::Long, true, 4}};
    // The catalog's rows live only on page 4, which appears as its single data page.
    Table catalog{u"MSysObjects", CatalogPage, catalogCols, {4}, false, 0};
    std::vector<PageRow> catalogRows;
    // Every entry gets the same ParentId and Type; Id is the object's definition page.
    auto entry = [&](const std::u16string &name, std::uint32_t id, std::uint32_t flags) {
        catalogRows.push_back(
            {0, row(catalogCols, {field(le(id, 4)), field(le(0x0F000001, 4)), field(ucs2(name)),
                                  field(le(1, 2)), field(le(flags, 4))})});
    };
    // The catalog lists itself first, then the tables in the order addTable added them.
    entry(u"MSysObjects", CatalogPage, 0x80000000);
    for (const auto &t : tables_)
        entry(t.name, t.defPage, 0);
    // All catalog rows must fit page 4, or setRows throws.
    setRows(4, CatalogPage, catalogRows);
    page(CatalogPage) = tableDef(catalog, std::uint32_t(catalogRows.size()));

    // Usage maps: row 0 the catalog's, then one per table.
    std::vector<PageRow> maps;
    // An inline map is a type byte 0, a zero start page and one bit per page (bit p%8 of byte
    // 5+p/8); page 9 sets bit 1 of byte 6. It is sized from the page count at the moment of the
    // call.
    auto inlineMap = [&](const std::vector<std::uint32_t> &pages) {
        Bytes m = cat({{0x00}, le(0, 4), Bytes((pages_.size() + 7) / 8 + 1, 0)});
        for (auto p : pages)
            m[5 + p / 8] |= std::uint8_t(1 << (p % 8));
        return m;
    };
    maps.push_back({0, inlineMap(catalog.dataPages)});
    for (auto &t : tables_) {
        // Rows whose slot has bit 0x8000 set are not counted.
        std::uint32_t rowCount = 0;
        for (auto p : t.dataPages) {
            const Bytes &pg = page(p);
            const std::uint16_t n = std::uint16_t(pg[12] | (pg[13] << 8));
            for (std::uint16_t r = 0; r < n; ++r) {
                if (!(pg[14 + 2 * r + 1] & 0x80))
                    ++rowCount;
            }
        }
        page(t.defPage) = tableDef(t, rowCount);
        // A reference map puts the page bits on a page added here, starting at byte 4, and its map
        // row holds type 1 and that page's number.
        if (t.referenceMap) {
            const std::uint32_t bitmap = addPage();
            Bytes &bp = page(bitmap);
            bp[0] = 0x05;
            bp[1] = 0x01;
            for (auto p : t.dataPages)
                bp[4 + p / 8] |= std::uint8_t(1 << (p % 8));
            maps.push_back({0, cat({{0x01}, le(bitmap, 4), le(0, 4)})});
        } else {
            maps.push_back({0, inlineMap(t.dataPages)});
        }
    }
    // Map rows are written in mapRow order: row 0 for the catalog and row k for the k-th table.
    setRows(MapPage, 0, maps);

    // Page 0 last: it names no other page.
    Bytes &h = page(0);
    std::fill(h.begin(), h.end(), 0);
    h[1] = 0x01;
    std::memcpy(h.data() + 4, "Standard Jet DB", 15);
    h[jet::header::VersionOffset] = 1;
    std::memcpy(h.data() + jet::header::CodePageOffset, le(1252, 2).data(), 2);
    std::memcpy(h.data() + jet::header::SortOrderOffset, le(0x0409, 2).data(), 2);
    // The creation date is copied as the double's raw 8 bytes in host byte order.
    std::memcpy(h.data() + jet::header::CreationDateOffset, &created_, 8);
    // The password's UCS-2 bytes are padded with zeros to PasswordSize and XORed with a mask
    // derived from the creation date; longer passwords are cut.
    const auto pwMask = jet::passwordMask(created_);
    const Bytes pw = ucs2(password_);
    for (std::size_t i = 0; i < jet::header::PasswordSize; ++i)
        h[jet::header::PasswordOffset + i] = std::uint8_t((i < pw.size() ? pw[i] : 0) ^ pwMask[i]);
    // The header mask is XORed over the fields already written, so a reader must XOR it again to
    // read them.
    const auto &mask = jet::headerMask();
    for (std::size_t i = 0; i < mask.size(); ++i)
        h[jet::header::MaskedOffset + i] ^= mask[i];

    // The image is the pages in number order, 4096 bytes each.
    Bytes out;
    for (const auto &p : pages_)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace craft
