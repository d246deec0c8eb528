#include "jet/WriterTable.h"

#include "jet/Error.h"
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
constexpr std::size_t kHeader = 63;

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
    put32(b.data() + 16, t.rowCount);
    put32(b.data() + 20, t.lastAutoNumber);
    if (t.headerExtra.size() == 16)
        std::memcpy(b.data() + 24, t.headerExtra.data(), 16);
    else
        b[24] = 0x01; // Access needs this for autonumbers to work
    b[40] = t.system ? 0x53 : 0x4E;
    put16(b.data() + 41, t.maxCols);
    put16(b.data() + 43, std::uint32_t(t.numVarCols()));
    put16(b.data() + 45, std::uint32_t(t.columns.size()));
    put32(b.data() + 47, std::uint32_t(t.logicalIndexes.size()));
    put32(b.data() + 51, std::uint32_t(t.realIndexes.size()));
    put32(b.data() + 55, t.ownedMap);
    put32(b.data() + 59, t.freeMap);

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
        std::uint8_t *p = grow(25);
        p[0] = c.type;
        put32(p + 1, kTdefMagic);
        put16(p + 5, c.number);
        put16(p + 7, c.fixed() ? 0 : c.varIndex);
        put16(p + 9, c.number);
        if (c.type == coltype::Numeric) {
            p[11] = c.precision;
            p[12] = c.scale;
        } else {
            put16(p + 11, c.sortOrder);
            p[14] = c.sortVersion;
        }
        p[15] = c.flags;
        p[16] = c.extFlags;
        put16(p + 21, c.fixed() ? c.fixedOffset : 0);
        put16(p + 23, c.length);
    }
    for (const auto &c : t.columns)
        putName(b, c.name);
    for (const auto &ri : t.realIndexes) {
        std::uint8_t *p = grow(52);
        put32(p, kIndexMagic);
        for (std::size_t k = 0; k < 10; ++k) {
            if (k < ri.columns.size()) {
                put16(p + 4 + 3 * k, ri.columns[k].column);
                p[6 + 3 * k] = ri.columns[k].ascending ? 0x01 : 0x00;
            } else {
                put16(p + 4 + 3 * k, 0xFFFF);
            }
        }
        put32(p + 34, ri.mapRef);
        put32(p + 38, ri.rootPage);
        p[46] = ri.flags;
    }
    for (const auto &li : t.logicalIndexes) {
        std::uint8_t *p = grow(28);
        put32(p, kTdefMagic);
        put32(p + 4, li.number);
        put32(p + 8, li.realIndex);
        p[12] = li.relatedTableType;
        put32(p + 13, std::uint32_t(li.relatedIndex));
        put32(p + 17, li.relatedTable);
        p[21] = li.cascadeUpdates;
        p[22] = li.cascadeDeletes;
        p[23] = li.type;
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
    put32(b.data() + 8, std::uint32_t(b.size()));
    return b;
}

void WriterTable::write(WriterPages &pages, const WTable &t)
{
    std::vector<std::uint8_t> def = encode(t);
    // Existing chain pages are reused in order.
    std::vector<std::uint32_t> chain{t.tdefPage};
    if (t.tdefPage < pages.pageCount() && pages.read(t.tdefPage)[0] == 0x02) {
        std::uint32_t next = u32(pages.read(t.tdefPage) + 4);
        while (next != 0 && next < pages.pageCount() && chain.size() < 64 && pages.read(next)[0] == 0x02) {
            chain.push_back(next);
            next = u32(pages.read(next) + 4);
        }
    }
    const std::size_t firstCap = WriterPages::PageSize;
    const std::size_t nextCap = WriterPages::PageSize - 8;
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
        std::memset(p, 0, WriterPages::PageSize);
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
            put16(p + 2, def.size() + 8 <= WriterPages::PageSize
                             ? std::uint32_t(WriterPages::PageSize - def.size() - 8)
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
    put32(p + 16, t.rowCount);
    put32(p + 20, t.lastAutoNumber);
    for (std::size_t i = 0; i < t.realIndexes.size(); ++i) {
        std::size_t at = kHeader + 12 * i + 4;
        if (at + 4 <= WriterPages::PageSize)
            put32(p + at, t.realIndexes[i].uniqueEntryCount);
    }
}

WTable WriterTable::read(WriterPages &pages, std::uint32_t tdefPage, const std::string &name)
{
    WTable t;
    t.name = name;
    t.tdefPage = tdefPage;
    if (tdefPage >= pages.pageCount())
        badDef(name, "it lies beyond the end of the file");
    std::vector<std::uint8_t> d;
    {
        const std::uint8_t *p = pages.read(tdefPage);
        if (p[0] != 0x02)
            badDef(name, "its first page is not a table definition");
        d.assign(p, p + WriterPages::PageSize);
        std::uint32_t next = u32(p + 4);
        int guard = 0;
        while (next != 0) {
            if (next >= pages.pageCount() || ++guard > 64)
                badDef(name, "its page chain is broken");
            const std::uint8_t *q = pages.read(next);
            if (q[0] != 0x02)
                badDef(name, "its page chain leads to a page of another kind");
            d.insert(d.end(), q + 8, q + WriterPages::PageSize);
            next = u32(q + 4);
        }
    }
    std::size_t len = std::min<std::size_t>(u32(d.data() + 8), d.size());
    auto need = [&](std::size_t at, std::size_t n) {
        if (at + n > len)
            badDef(name, "it ends too early");
    };
    need(0, kHeader);
    t.rowCount = u32(d.data() + 16);
    t.lastAutoNumber = u32(d.data() + 20);
    t.headerExtra.assign(d.begin() + 24, d.begin() + 40);
    t.system = d[40] == 0x53;
    t.maxCols = u16(d.data() + 41);
    std::uint16_t numCols = u16(d.data() + 45);
    std::uint32_t numLogical = u32(d.data() + 47);
    std::uint32_t numReal = u32(d.data() + 51);
    if (numLogical > 1000 || numReal > 1000 || numReal > numLogical)
        badDef(name, "its index counts are impossible");
    t.ownedMap = u32(d.data() + 55);
    t.freeMap = u32(d.data() + 59);
    std::size_t at = kHeader;
    t.realIndexes.resize(numReal);
    for (auto &ri : t.realIndexes) {
        need(at, 12);
        ri.block1First = u32(d.data() + at);
        ri.uniqueEntryCount = u32(d.data() + at + 4);
        ri.block1Third = u32(d.data() + at + 8);
        at += 12;
    }
    t.columns.resize(numCols);
    for (auto &c : t.columns) {
        need(at, 25);
        const std::uint8_t *p = d.data() + at;
        c.type = p[0];
        c.number = u16(p + 5);
        c.varIndex = u16(p + 7);
        if (c.type == coltype::Numeric) {
            c.precision = p[11];
            c.scale = p[12];
        } else {
            c.sortOrder = u16(p + 11);
            c.sortVersion = p[14];
        }
        c.flags = p[15];
        c.extFlags = p[16];
        c.fixedOffset = u16(p + 21);
        c.length = u16(p + 23);
        at += 25;
    }
    auto readName = [&]() {
        need(at, 2);
        std::size_t n = u16(d.data() + at);
        need(at + 2, n);
        std::u16string u;
        for (std::size_t i = 0; i + 1 < n; i += 2)
            u.push_back(char16_t(u16(d.data() + at + 2 + i)));
        at += 2 + n;
        return toUtf8(u);
    };
    for (auto &c : t.columns)
        c.name = readName();
    for (auto &ri : t.realIndexes) {
        need(at, 52);
        const std::uint8_t *p = d.data() + at;
        for (std::size_t k = 0; k < 10; ++k) {
            std::uint16_t col = u16(p + 4 + 3 * k);
            if (col != 0xFFFF)
                ri.columns.push_back({col, (p[6 + 3 * k] & 0x01) != 0});
        }
        ri.mapRef = u32(p + 34);
        ri.rootPage = u32(p + 38);
        ri.flags = p[46];
        at += 52;
    }
    t.logicalIndexes.resize(numLogical);
    for (auto &li : t.logicalIndexes) {
        need(at, 28);
        const std::uint8_t *p = d.data() + at;
        li.number = u32(p + 4);
        li.realIndex = u32(p + 8);
        li.relatedTableType = p[12];
        li.relatedIndex = std::int32_t(u32(p + 13));
        li.relatedTable = u32(p + 17);
        li.cascadeUpdates = p[21];
        li.cascadeDeletes = p[22];
        li.type = p[23];
        if (li.realIndex >= numReal)
            badDef(name, "an index refers to a missing index");
        at += 28;
    }
    for (auto &li : t.logicalIndexes)
        li.name = readName();
    // Long value column maps, up to the end marker.
    while (at + 2 <= len && u16(d.data() + at) != 0xFFFF) {
        need(at, 10);
        std::uint16_t col = u16(d.data() + at);
        for (auto &c : t.columns)
            if (c.number == col) {
                c.lvOwnedMap = u32(d.data() + at + 2);
                c.lvFreeMap = u32(d.data() + at + 6);
            }
        at += 10;
    }
    std::sort(t.columns.begin(), t.columns.end(),
              [](const WColumn &a, const WColumn &b) { return a.number < b.number; });
    for (const auto &ri : t.realIndexes)
        for (const auto &ic : ri.columns)
            if (!t.columnByNumber(ic.column))
                badDef(name, "an index names a missing column");
    return t;
}

} // namespace jet
