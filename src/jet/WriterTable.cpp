#include "jet/WriterTable.h"

#include "jet/Error.h"
#include "jet/TableDef.h"
#include "jet/Text.h"

#include <algorithm>
#include <cstring>

namespace jet {

using namespace wr;

namespace coltype {

namespace {
struct TypeName {
    std::uint8_t code;
    const char *name;
    std::uint16_t fixed;
};
constexpr TypeName kTypes[] = {
    {Boolean, "boolean", 0},   {Byte, "byte", 1},        {Integer, "integer", 2}, {Long, "long", 4},
    {Currency, "currency", 8}, {Float, "float", 4},      {Double, "double", 8},   {DateTime, "datetime", 8},
    {Binary, "binary", 0},     {Text, "text", 0},        {Ole, "ole", 0},         {Memo, "memo", 0},
    {RepId, "repid", 16},      {Numeric, "numeric", 17},
};
} // namespace

std::string name(std::uint8_t type)
{
    for (const auto &t : kTypes)
        if (t.code == type)
            return t.name;
    return {};
}

std::uint8_t fromName(const std::string &name)
{
    for (const auto &t : kTypes)
        if (name == t.name)
            return t.code;
    return 0;
}

std::uint16_t fixedSize(std::uint8_t type)
{
    for (const auto &t : kTypes)
        if (t.code == type)
            return t.fixed;
    return 0;
}

bool isLongValue(std::uint8_t type)
{
    return type == Memo || type == Ole;
}

} // namespace coltype

namespace {

constexpr std::uint32_t kTdefMagic = 1625;
constexpr std::uint32_t kIndexMagic = 1923;
constexpr std::size_t kHeader = tdef::RealIndexCountsOffset;

void putName(std::vector<std::uint8_t> &b, const std::string &name)
{
    std::u16string u = fromUtf8(name);
    std::size_t at = b.size();
    b.resize(at + 2 + 2 * u.size());
    put16(b.data() + at, std::uint32_t(2 * u.size()));
    for (std::size_t i = 0; i < u.size(); ++i)
        put16(b.data() + at + 2 + 2 * i, u[i]);
}

bool iequal(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

[[noreturn]] void badDef(const std::string &table, const std::string &what)
{
    throw Error("The definition of table '" + table + "' is damaged: " + what + ".", Error::Kind::Damaged);
}

} // namespace

bool writerNameEquals(const std::string &a, const std::string &b)
{
    return iequal(a, b);
}

int WTable::numVarCols() const
{
    return int(std::count_if(columns.begin(), columns.end(), [](const WColumn &c) { return !c.fixed(); }));
}

const WColumn *WTable::column(const std::string &n) const
{
    for (const auto &c : columns)
        if (iequal(c.name, n))
            return &c;
    return nullptr;
}

const WColumn *WTable::columnByNumber(std::uint16_t number) const
{
    for (const auto &c : columns)
        if (c.number == number)
            return &c;
    return nullptr;
}

bool WTable::isPrimaryKey(std::size_t realIndex) const
{
    for (const auto &l : logicalIndexes)
        if (l.realIndex == realIndex && l.type == 1)
            return true;
    return false;
}

std::vector<std::uint8_t> WriterTable::encode(const WTable &t)
{
    std::vector<std::uint8_t> b(kHeader, 0);
    b[0] = 0x02;
    b[1] = 0x01;
    put32(b.data() + 12, kTdefMagic);
    put32(b.data() + tdef::RowCountOffset, t.rowCount);
    put32(b.data() + tdef::AutoNumberOffset, t.lastAutoNumber);
    if (t.headerExtra.size() == 16)
        std::memcpy(b.data() + 24, t.headerExtra.data(), 16);
    else
        b[24] = 0x01; // Access needs this for autonumbers to work
    b[tdef::TableTypeOffset] = t.system ? 0x53 : 0x4E;
    put16(b.data() + tdef::MaxColumnsOffset, t.maxCols);
    put16(b.data() + tdef::VarColumnsOffset, std::uint32_t(t.numVarCols()));
    put16(b.data() + tdef::ColumnCountOffset, std::uint32_t(t.columns.size()));
    put32(b.data() + tdef::LogicalIndexCountOffset, std::uint32_t(t.logicalIndexes.size()));
    put32(b.data() + tdef::RealIndexCountOffset, std::uint32_t(t.realIndexes.size()));
    put32(b.data() + tdef::OwnedMapOffset, t.ownedMap);
    put32(b.data() + tdef::FreeMapOffset, t.freeMap);

    auto grow = [&b](std::size_t n) {
        std::size_t at = b.size();
        b.resize(at + n, 0);
        return b.data() + at;
    };
    for (const auto &ri : t.realIndexes) {
        std::uint8_t *p = grow(12);
        put32(p, ri.block1First);
        put32(p + 4, ri.uniqueEntryCount);
        put32(p + 8, ri.block1Third);
    }
    for (const auto &c : t.columns) {
        std::uint8_t *p = grow(tdef::ColumnSize);
        p[columnblock::Type] = c.type;
        put32(p + 1, kTdefMagic);
        put16(p + columnblock::Number, c.number);
        put16(p + columnblock::VarIndex, c.fixed() ? 0 : c.varIndex);
        put16(p + columnblock::RowIndex, c.number);
        if (c.type == coltype::Numeric) {
            p[columnblock::Precision] = c.precision;
            p[columnblock::Scale] = c.scale;
        } else {
            put16(p + columnblock::SortOrder, c.sortOrder);
            p[columnblock::SortVersion] = c.sortVersion;
        }
        p[columnblock::Flags] = c.flags;
        p[columnblock::ExtFlags] = c.extFlags;
        put16(p + columnblock::FixedOffset, c.fixed() ? c.fixedOffset : 0);
        put16(p + columnblock::Length, c.length);
    }
    for (const auto &c : t.columns)
        putName(b, c.name);
    for (const auto &ri : t.realIndexes) {
        std::uint8_t *p = grow(tdef::RealIndexSize);
        put32(p, kIndexMagic);
        for (std::size_t k = 0; k < indexblock::MaxColumns; ++k) {
            if (k < ri.columns.size()) {
                put16(p + indexblock::Columns + indexblock::ColumnStride * k, ri.columns[k].column);
                p[indexblock::Columns + indexblock::ColumnStride * k + 2] = ri.columns[k].ascending ? 0x01 : 0x00;
            } else {
                put16(p + indexblock::Columns + indexblock::ColumnStride * k, 0xFFFF);
            }
        }
        put32(p + indexblock::UsageMap, ri.mapRef);
        put32(p + indexblock::RootPage, ri.rootPage);
        p[indexblock::Flags] = ri.flags;
    }
    for (const auto &li : t.logicalIndexes) {
        std::uint8_t *p = grow(tdef::LogicalIndexSize);
        put32(p, kTdefMagic);
        put32(p + logicalblock::Number, li.number);
        put32(p + logicalblock::RealIndex, li.realIndex);
        p[logicalblock::RelatedTableType] = li.relatedTableType;
        put32(p + logicalblock::RelatedIndex, std::uint32_t(li.relatedIndex));
        put32(p + logicalblock::RelatedTable, li.relatedTable);
        p[logicalblock::CascadeUpdate] = li.cascadeUpdates;
        p[logicalblock::CascadeDelete] = li.cascadeDeletes;
        p[logicalblock::Kind] = li.type;
    }
    for (const auto &li : t.logicalIndexes)
        putName(b, li.name);
    for (const auto &c : t.columns) {
        if (!coltype::isLongValue(c.type) || c.lvOwnedMap == 0)
            continue;
        std::uint8_t *p = grow(10);
        put16(p, c.number);
        put32(p + 2, c.lvOwnedMap);
        put32(p + 6, c.lvFreeMap);
    }
    std::uint8_t *end = grow(2);
    put16(end, 0xFFFF);
    put32(b.data() + tdef::LengthOffset, std::uint32_t(b.size()));
    return b;
}

void WriterTable::write(WriterPages &pages, const WTable &t)
{
    std::vector<std::uint8_t> def = encode(t);
    // Existing chain pages are reused in order.
    std::vector<std::uint32_t> chain{t.tdefPage};
    if (t.tdefPage < pages.pageCount() && pages.read(t.tdefPage)[0] == 0x02) {
        std::uint32_t next = le32(pages.read(t.tdefPage) + 4);
        while (next != 0 && next < pages.pageCount() && chain.size() < 64 && pages.read(next)[0] == 0x02) {
            chain.push_back(next);
            next = le32(pages.read(next) + 4);
        }
    }
    const std::size_t firstCap = PageSize;
    const std::size_t nextCap = PageSize - 8;
    std::size_t needed = 1;
    if (def.size() > firstCap)
        needed += (def.size() - firstCap + nextCap - 1) / nextCap;
    while (chain.size() < needed)
        chain.push_back(allocatePage(pages));
    for (std::size_t i = needed; i < chain.size(); ++i)
        releasePage(pages, chain[i]);
    chain.resize(needed);

    std::size_t at = 0;
    for (std::size_t i = 0; i < needed; ++i) {
        std::uint8_t *p = pages.modify(chain[i]);
        std::memset(p, 0, PageSize);
        std::size_t n;
        if (i == 0) {
            n = std::min(def.size(), firstCap);
            std::memcpy(p, def.data(), n);
        } else {
            p[0] = 0x02;
            p[1] = 0x01;
            n = std::min(def.size() - at, nextCap);
            std::memcpy(p + 8, def.data() + at, n);
        }
        at += n;
        put32(p + 4, i + 1 < needed ? chain[i + 1] : 0);
        if (i == 0)
            put16(p + 2, def.size() + 8 <= PageSize
                             ? std::uint32_t(PageSize - def.size() - 8)
                             : 0);
        else
            put16(p + 2, i + 1 == needed ? std::uint32_t(nextCap - n) : 0);
    }
}

void WriterTable::writeCounters(WriterPages &pages, const WTable &t)
{
    // Patched in place: the rest of a definition Access wrote stays byte for byte as it was,
    // including the fields whose meaning nobody knows.
    std::uint8_t *p = pages.modify(t.tdefPage);
    put32(p + tdef::RowCountOffset, t.rowCount);
    put32(p + tdef::AutoNumberOffset, t.lastAutoNumber);
    for (std::size_t i = 0; i < t.realIndexes.size(); ++i) {
        std::size_t at = kHeader + tdef::RealIndexCountSize * i + 4;
        if (at + 4 <= PageSize)
            put32(p + at, t.realIndexes[i].uniqueEntryCount);
    }
}

WTable WriterTable::read(WriterPages &pages, std::uint32_t tdefPage, const std::string &name)
{
    // The reader parses and checks the definition; the writer keeps what writing it back needs.
    const TableDef def = TableDef::read(pages, tdefPage);
    const std::uint8_t *d = def.bytes.data();
    WTable t;
    t.name = name;
    t.tdefPage = tdefPage;
    t.rowCount = def.rowCount;
    t.lastAutoNumber = def.lastAutoNumber;
    t.headerExtra.assign(d + tdef::AutoNumberOffset + 4, d + tdef::TableTypeOffset);
    t.system = def.tableType == 0x53;
    t.maxCols = def.maxColumns;
    t.ownedMap = def.ownedMap;
    t.freeMap = def.freeMap;
    for (const Column &c : def.columns) {
        WColumn w;
        w.name = toUtf8(c.name);
        w.type = std::uint8_t(c.type);
        w.number = c.number;
        w.varIndex = c.varIndex;
        w.fixedOffset = c.fixedOffset;
        w.length = c.length;
        w.flags = c.flags;
        w.extFlags = c.extFlags;
        w.precision = c.precision;
        w.scale = c.scale;
        if (c.type != ColumnType::Numeric) {
            w.sortOrder = c.sortOrder;
            w.sortVersion = c.sortVersion;
        }
        w.lvOwnedMap = c.ownedMap;
        w.lvFreeMap = c.freeMap;
        t.columns.push_back(std::move(w));
    }
    for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
        const RealIndex &r = def.realIndexes[i];
        const std::uint8_t *counts = d + tdef::RealIndexCountsOffset + i * tdef::RealIndexCountSize;
        WRealIndex w;
        for (const auto &k : r.columns)
            w.columns.push_back({k.columnNumber, k.ascending});
        w.mapRef = r.usageMap;
        w.rootPage = r.rootPage;
        w.flags = r.flags;
        w.uniqueEntryCount = r.uniqueEntryCount;
        w.block1First = le32(counts);
        w.block1Third = le32(counts + 8);
        t.realIndexes.push_back(std::move(w));
    }
    for (const LogicalIndex &l : def.indexes) {
        WLogicalIndex w;
        w.name = toUtf8(l.name);
        w.number = l.number;
        w.realIndex = l.realIndex;
        w.type = l.kind;
        w.relatedTableType = l.relatedTableType;
        w.relatedIndex = std::int32_t(l.relatedIndex);
        w.relatedTable = l.relatedTablePage;
        w.cascadeUpdates = l.cascadeUpdate ? 1 : 0;
        w.cascadeDeletes = l.cascadeDelete ? 1 : 0;
        t.logicalIndexes.push_back(std::move(w));
    }
    for (const auto &ri : t.realIndexes)
        for (const auto &ic : ri.columns)
            if (!t.columnByNumber(ic.column))
                badDef(name, "an index names a missing column");
    return t;
}

} // namespace jet
