/*
 * Builds a complete new Jet 4 database as an in-memory page image, then puts it on disk without
 * replacing an existing file. image() lays out page 0's header and page 1's global page map and
 * allocates the four system tables' definition pages first. It defines every table through
 * defineTable(), which takes usage-map rows from MapPages and writes each definition. A Writer
 * over the same pages then fills the catalog and permission tables. database() stamps the image
 * with now() and links it into place through a temporary file.
 */
#include "jet/Create.h"

#include "jet/Error.h"
#include "jet/IndexWriter.h"
#include "jet/Journal.h"
#include "jet/SortOrder.h"
#include "jet/TableDef.h"
#include "jet/Text.h"
#include "jet/Writer.h"
#include "jet/WriterPages.h"
#include "jet/WriterTable.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace jet {

using namespace wr;

namespace {

// Catalog ids of the fixed objects image() inserts: three containers whose parent is
// kRootContainer, and kMSysDb under kDatabases.
constexpr std::int32_t kRootContainer = 0x0F000000;
constexpr std::int32_t kTables = 0x0F000001;
constexpr std::int32_t kDatabases = 0x0F000002;
constexpr std::int32_t kRelationships = 0x0F000003;
constexpr std::int32_t kMSysDb = 0x10000000;
// Set on every system catalog row, while user tables get 0. CatalogEntry::isUserTable() masks with
// 0x80000002, so it counts only the latter as user tables.
constexpr std::uint32_t kSystemFlags = 0x80000000u;
constexpr std::size_t kMapRow = 69; // [type][start 4][64 bytes: 512 pages]

// Security ids Jet uses for its built-in accounts; the database owner is the engine's admin.
const std::vector<std::uint8_t> kSidEngine{0xA7, 0x31};
const std::vector<std::uint8_t> kSidAdmin{0xA6, 0x33};
const std::vector<std::uint8_t> kSidAdmins{0xA7, 0x33};
const std::vector<std::uint8_t> kSidUsers{0xA7, 0x36};

// Rows of usage maps go to shared map pages (data pages owned by no table), as Jet keeps them.
struct MapPages {
    WriterPages &pages;
    // The map page rows go to. 0 means none yet, since page 0 is the header and never a map page.
    std::uint32_t current = 0;

    // Keeps filling the current map page and opens a fresh data page with owner 0 only when the
    // row no longer fits. The result packs the page above an 8-bit row number, so row 3 on page 7
    // gives 0x703, the value kept in a definition's map fields.
    std::uint32_t add(const std::vector<std::uint8_t> &row)
    {
        if (current == 0 || !fits(pages.read(current), row.size())) {
            current = allocatePage(pages);
            initDataPage(pages.modify(current), 0);
        }
        int r = addRow(pages.modify(current), row.data(), row.size());
        return (current << 8) | std::uint32_t(r);
    }
    // Builds an inline map: type byte 0, the start page in bytes 1 to 4 and the bitmap from byte
    // 5. With firstSet, the bitmap's first bit marks the start page itself, which an index root
    // needs right after it is allocated.
    std::uint32_t inlineMap(std::uint32_t start = 0, bool firstSet = false)
    {
        std::vector<std::uint8_t> row(kMapRow, 0);
        put32(row.data() + 1, start);
        if (firstSet)
            row[5] = 1;
        return add(row);
    }
    // A map of type 1 with every other byte zero, used only for user tables' owned-page maps.
    std::uint32_t referenceMap()
    {
        std::vector<std::uint8_t> row(kMapRow, 0);
        row[0] = 1;
        return add(row);
    }
};

// A system column as listed in image(). length is in bytes even for Text, and flags replace the
// flags defineTable() would compute.
struct SysColumn {
    const char *name;
    ColumnType type;
    std::uint16_t length; // bytes for variable columns
    std::uint8_t flags;
};

// Validates spec and turns it into a TableDef whose definition is written to tdefPage. Columns are
// numbered in spec order; fixed columns get consecutive offsets and variable columns consecutive
// slots. Each index gets a fresh, empty root page and a map that marks it. columnFlags and
// indexFlags, when given, replace computed flags by position, so they need an entry for every
// column and every index.
TableDef defineTable(WriterPages &pages, MapPages &maps, std::uint32_t tdefPage, const CreateTable &spec,
                     bool system, const std::vector<std::uint8_t> *columnFlags,
                     const std::vector<std::uint8_t> *indexFlags)
{
    TableDef t;
    t.name = fromUtf8(spec.name);
    t.pages = {tdefPage};
    t.tableType = system ? TableDef::SystemTable : TableDef::UserTable;
    if (spec.columns.empty())
        throw Error("Table '" + spec.name + "' needs at least one column.");
    if (spec.columns.size() > 255)
        throw Error("Table '" + spec.name + "' has more than 255 columns.");
    // Names are compared after lowering each byte, so 'ID' and 'id' collide.
    std::set<std::string> seen;
    // fixedOffset is the running byte offset in the fixed area, and varIndex numbers variable
    // columns in spec order.
    std::uint16_t fixedOffset = 0, varIndex = 0;
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const CreateColumn &cc = spec.columns[i];
        std::string lower;
        for (char ch : cc.name)
            lower.push_back(char(std::tolower(static_cast<unsigned char>(ch))));
        if (cc.name.empty() || !seen.insert(lower).second)
            throw Error("Table '" + spec.name + "' has an empty or repeated column name '" + cc.name + "'.");
        if (!isKnownColumnType(std::uint8_t(cc.type)))
            throw Error("Column '" + cc.name + "' of table '" + spec.name + "' has an unknown type.");
        Column c;
        c.name = fromUtf8(cc.name);
        c.type = cc.type;
        c.number = std::uint16_t(i);
        c.rowIndex = c.number;
        c.sortOrder = SortOrder::GeneralLegacyId;
        c.required = cc.required;
        // Text, Binary and long-value columns go to the variable area; every other type gets a
        // fixed slot.
        const bool variable = cc.type == ColumnType::Text || cc.type == ColumnType::Binary || isLongValue(cc.type);
        if (variable) {
            c.flags = columnflag::Always;
            c.varIndex = varIndex++;
            if (cc.type == ColumnType::Text) {
                // Length is kept in bytes, two per character. The default 255 characters give 510,
                // and a size of 50 gives 100.
                std::uint16_t chars = cc.size ? cc.size : 255;
                if (chars > 255)
                    throw Error("Text column '" + cc.name + "' can hold at most 255 characters.");
                c.length = std::uint16_t(2 * chars);
                c.extFlags = columnflag::CompressedUnicode;
            } else if (cc.type == ColumnType::Binary) {
                c.length = cc.size ? cc.size : 255;
                if (c.length > 510)
                    throw Error("Binary column '" + cc.name + "' can hold at most 510 bytes.");
            } else if (cc.type == ColumnType::Memo) {
                c.extFlags = columnflag::CompressedUnicode;
            }
        } else {
            c.flags = columnflag::Always | columnflag::Fixed;
            c.length = cc.type == ColumnType::Boolean ? 1 : fixedSize(cc.type);
            c.fixedOffset = fixedOffset;
            fixedOffset = std::uint16_t(fixedOffset + fixedSize(cc.type));
            if (cc.type == ColumnType::Numeric) {
                c.precision = cc.precision;
                c.scale = cc.scale;
            }
        }
        // Only Long and Guid columns may be autonumbers; any other type with autoNumber set is
        // rejected.
        if (cc.autoNumber) {
            if (cc.type == ColumnType::Long)
                c.flags |= columnflag::AutoLong;
            else if (cc.type == ColumnType::Guid)
                c.flags |= columnflag::AutoGuid;
            else
                throw Error("Column '" + cc.name + "' cannot be an autonumber (only long and repid can).");
        }
        // The override comes last, so it replaces the Always, Fixed and autonumber bits alike.
        if (columnFlags)
            c.flags = (*columnFlags)[i];
        t.columns.push_back(c);
    }
    t.maxColumns = std::uint16_t(t.columns.size());
    t.varColumnCount = t.variableColumns();
    // System tables record their owned pages in an inline map, user tables in a reference map;
    // both get an inline free map.
    t.ownedMap = system ? maps.inlineMap() : maps.referenceMap();
    t.freeMap = maps.inlineMap();

    std::size_t pkCount = 0;
    for (std::size_t k = 0; k < spec.indexes.size(); ++k) {
        const CreateIndex &ci = spec.indexes[k];
        if (ci.columns.empty() || ci.columns.size() > 10)
            throw Error("Index '" + ci.name + "' of table '" + spec.name + "' needs 1 to 10 columns.");
        RealIndex ri;
        ri.number = std::uint32_t(k);
        for (const std::string &cn : ci.columns) {
            const Column *c = t.column(fromUtf8(cn));
            if (!c)
                throw Error("Index '" + ci.name + "' names the missing column '" + cn + "'.");
            ri.columns.push_back({c->number, true});
        }
        // The root is allocated and initialised before the index's map, so that map can start at
        // the root with its bit set.
        ri.rootPage = allocatePage(pages);
        IndexWriter::initRoot(pages.modify(ri.rootPage), tdefPage);
        ri.usageMap = maps.inlineMap(ri.rootPage, true);
        // A primary key is Required and Unique; other indexes add Unique only when asked.
        if (ci.primary) {
            ++pkCount;
            ri.flags = RealIndex::Always | RealIndex::Required | RealIndex::Unique;
        } else {
            ri.flags = ci.unique ? RealIndex::Always | RealIndex::Unique : RealIndex::Always;
        }
        if (indexFlags)
            ri.flags = (*indexFlags)[k];
        // Checked after any override, so system indexes face the same test. An empty reason means
        // IndexWriter can keep the index.
        std::string why = IndexWriter::unsupportedReason(t, ri);
        if (!why.empty())
            throw Error("Index '" + ci.name + "' of table '" + spec.name + "' cannot be kept: " + why + ".");
        t.realIndexes.push_back(ri);
        LogicalIndex li;
        li.name = fromUtf8(ci.name);
        li.number = std::uint32_t(k);
        li.realIndex = std::uint32_t(k);
        li.kind = ci.primary ? LogicalIndex::PrimaryKey : LogicalIndex::Plain;
        t.indexes.push_back(li);
    }
    if (pkCount > 1)
        throw Error("Table '" + spec.name + "' has more than one primary key.");
    // Each long-value column gets its own owned and free inline maps, allocated after those of the
    // indexes.
    for (auto &c : t.columns) {
        if (!c.isLongValue())
            continue;
        c.ownedMap = maps.inlineMap();
        c.freeMap = maps.inlineMap();
    }
    // Written only once every map row and index root exists, since the definition records where
    // they are.
    WriterTable::write(pages, t);
    return t;
}

// Turns a fixed system layout into a CreateTable and appends each column's raw flags to flags, in
// column order, for defineTable() to copy. Text sizes are halved back to characters (510 bytes
// become 255) because defineTable() doubles them.
CreateTable sysTable(const char *name, const std::vector<SysColumn> &cols,
                     const std::vector<CreateIndex> &indexes, std::vector<std::uint8_t> &flags)
{
    CreateTable t;
    t.name = name;
    for (const auto &c : cols) {
        CreateColumn cc;
        cc.name = c.name;
        cc.type = c.type;
        cc.size = c.type == ColumnType::Text ? std::uint16_t(c.length / 2) : c.length;
        t.columns.push_back(cc);
        flags.push_back(c.flags);
    }
    t.indexes = indexes;
    return t;
}

// Fills page 0. The 128 bytes from 0x18 are composed in plain, whose indexes are file offsets
// minus 0x18. They are stored XORed with headerMask(), while the rest of the page is written as
// is.
void writeHeader(std::uint8_t *p, const std::string &password, double date)
{
    std::memset(p, 0, PageSize);
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 15);
    p[0x14] = 0x01; // Jet 4
    std::uint8_t plain[128] = {0};
    // Fields of the masked region whose meaning is unknown, as Jet writes them.
    const std::uint8_t lead[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(plain, lead, sizeof lead);
    put16(plain + 0x3C - 0x18, 1252);
    std::u16string pw = fromUtf8(password);
    if (pw.size() > 20)
        throw Error("A database password has at most 20 characters.");
    std::uint8_t pwBytes[40] = {0};
    for (std::size_t i = 0; i < pw.size(); ++i)
        put16(pwBytes + 2 * i, pw[i]);
    // The password bytes are XORed with the little-endian bytes of the date's whole part,
    // repeating every four. For 45000.5 those bytes are C8 AF 00 00.
    std::int32_t whole = std::int32_t(std::trunc(date));
    std::uint8_t dateMask[4];
    put32(dateMask, std::uint32_t(whole));
    for (int i = 0; i < 40; ++i)
        plain[0x42 - 0x18 + i] = pwBytes[i] ^ dateMask[i % 4];
    put16(plain + 0x6E - 0x18, 0x0409);
    // Copies the date's eight bytes as the double is held in memory.
    std::memcpy(plain + 0x72 - 0x18, &date, 8);
    std::array<std::uint8_t, 128> mask = Create::headerMask();
    for (int i = 0; i < 128; ++i)
        p[0x18 + i] = plain[i] ^ mask[std::size_t(i)];
    const std::uint8_t tail[] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};
    std::memcpy(p + 0x98, tail, sizeof tail);
    p[0xE00] = 0x01;
    p[0xE01] = 0x01;
    for (std::size_t i = 0xE02; i < PageSize; i += 2)
        p[i + 1] = 0x01;
}

// Builds one MSysObjects row by column name, with the same creation and update date. flags goes in
// as a signed 32-bit value, so 0x80000000 is stored as -2147483648.
ColumnValues catalogRow(std::int32_t id, std::int32_t parent, const std::string &name, std::int32_t type,
                         double date, const std::vector<std::uint8_t> &owner, std::uint32_t flags)
{
    return {{"Id", Value::ofInteger(id)},        {"ParentId", Value::ofInteger(parent)},
            {"Name", Value::ofUtf8(name)},       {"Type", Value::ofInteger(type)},
            {"DateCreate", Value::ofReal(date)}, {"DateUpdate", Value::ofReal(date)},
            {"Owner", Value::ofBytes(owner)},     {"Flags", Value::ofInteger(std::int32_t(flags))}};
}

// The column properties Access keeps in the catalog row's LvProp ("MR2" property maps). Only
// "Required" carries meaning for writing; Jet itself refuses NULL in such a column.
std::vector<std::uint8_t> requiredProperties(const CreateTable &t)
{
    std::vector<std::uint8_t> out{'M', 'R', '2', 0};
    auto put16v = [&out](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    // A name is its byte length in 16 bits followed by its UTF-16 units, so 'Required' gives 16
    // and then 16 bytes.
    auto name = [&](const std::string &n) {
        std::u16string u = fromUtf8(n);
        put16v(std::uint32_t(2 * u.size()));
        for (char16_t c : u)
            put16v(c);
    };
    // Writes at start the size of everything from start to the end, its own four bytes included;
    // the first block is 4 + 2 + 18 = 24 bytes. It writes through out.data(), so it runs only
    // after the block's last push.
    auto block = [&out](std::size_t start) { put32(out.data() + start, std::uint32_t(out.size() - start)); };
    std::size_t start = out.size();
    out.resize(out.size() + 4);
    put16v(0x80);
    name("Required");
    block(start);
    bool any = false;
    for (const CreateColumn &c : t.columns) {
        if (!c.required)
            continue;
        any = true;
        start = out.size();
        out.resize(out.size() + 4);
        put16v(0x01); // a column's properties
        std::size_t nameStart = out.size();
        out.resize(out.size() + 4);
        name(c.name);
        block(nameStart);
        // The 9 counts its own two bytes and the seven that follow: flag, type, name number 0 (the
        // only name listed), data length 1 and the value 1.
        put16v(9);        // value length
        out.push_back(1); // part of the table's design
        out.push_back(std::uint8_t(ColumnType::Boolean));
        put16v(0); // "Required"
        put16v(1);
        out.push_back(1);
        block(start);
    }
    return any ? out : std::vector<std::uint8_t>{};
}

ColumnValues aceRow(std::int32_t object, const std::vector<std::uint8_t> &sid, std::int32_t acm,
                     bool inheritable)
{
    return {{"ObjectId", Value::ofInteger(object)},
            {"SID", Value::ofBytes(sid)},
            {"ACM", Value::ofInteger(acm)},
            {"FInheritable", Value::ofBoolean(inheritable)}};
}

} // namespace

// The header's 128-byte mask: an RC4 key schedule over the 4-byte key, then the first 128 bytes of
// its keystream. Nothing varies between calls, so XORing with it twice restores the plain bytes.
std::array<std::uint8_t, 128> Create::headerMask()
{
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::array<std::uint8_t, 128> out{};
    for (int n = 0, i = 0, j = 0; n < 128; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[std::size_t(n)] = s[(s[i] + s[j]) & 0xFF];
    }
    return out;
}

// Returns the local date and time as days since 1899-12-30, with the time of day as the fraction;
// 1900-01-01 at 12:00 gives 2.5.
double Create::now()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // Days since 1899-12-30 of the local calendar date and time.
    std::tm epoch{};
    epoch.tm_year = -1;
    epoch.tm_mon = 11;
    epoch.tm_mday = 30;
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    // days from civil (proleptic Gregorian)
    auto daysFromCivil = [](int yy, int mm, int dd) {
        yy -= mm <= 2;
        const int era = (yy >= 0 ? yy : yy - 399) / 400;
        const unsigned yoe = unsigned(yy - era * 400);
        const unsigned doy = unsigned((153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1);
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + int(doe) - 719468;
    };
    (void)epoch;
    int days = daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30);
    double frac = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    return days + frac;
}

std::vector<std::uint8_t> Create::image(const CreateSchema &schema, const std::string &password, double date)
{
    MemoryPages pages;
    pages.append(); // header
    std::uint32_t p1 = pages.append();
    {
        // Global page map: every page free until allocated, the file's own two pages taken.
        std::uint8_t *g = pages.modify(p1);
        initDataPage(g, 1);
        // A set bit means free. Every bitmap byte starts at 0xFF, and 0xFC in the first byte
        // clears the bits of pages 0 and 1, the header and this map.
        std::vector<std::uint8_t> row(kMapRow, 0xFF);
        row[0] = 0;
        put32(row.data() + 1, 0);
        row[5] = 0xFC;
        addRow(g, row.data(), row.size());
        std::vector<std::uint8_t> second(kMapRow, 0);
        addRow(g, second.data(), second.size());
    }
    writeHeader(pages.modify(0), password, date);

    // The system tables' definition pages first, so their ids are 2 to 5 as in Jet's own files.
    std::uint32_t tdefObjects = allocatePage(pages), tdefAces = allocatePage(pages),
                  tdefQueries = allocatePage(pages), tdefRelations = allocatePage(pages);
    // MapPages starts only now, so map pages cannot take pages 2 to 5. Catalog::read() expects
    // MSysObjects' definition on page 2.
    MapPages maps{pages};
    // Raw column flag bytes, copied as they are into the system columns; fo, fa, fq and fr collect
    // them per table.
    const std::uint8_t F = 0x13, V = 0x12, S = 0x32;
    std::vector<std::uint8_t> fo, fa, fq, fr;
    CreateTable objects =
        sysTable("MSysObjects",
                 {{"Id", ColumnType::Long, 0, F},
                  {"ParentId", ColumnType::Long, 0, F},
                  {"Name", ColumnType::Text, 510, V},
                  {"Type", ColumnType::Integer, 0, F},
                  {"DateCreate", ColumnType::DateTime, 0, F},
                  {"DateUpdate", ColumnType::DateTime, 0, F},
                  {"Owner", ColumnType::Binary, 510, S},
                  {"Flags", ColumnType::Long, 0, F},
                  {"Database", ColumnType::Memo, 0, V},
                  {"Connect", ColumnType::Memo, 0, V},
                  {"ForeignName", ColumnType::Text, 510, V},
                  {"RmtInfoShort", ColumnType::Binary, 510, V},
                  {"RmtInfoLong", ColumnType::Ole, 0, V},
                  {"Lv", ColumnType::Ole, 0, V},
                  {"LvProp", ColumnType::Ole, 0, V},
                  {"LvModule", ColumnType::Ole, 0, V},
                  {"LvExtra", ColumnType::Ole, 0, V}},
                 {{"ParentIdName", {"ParentId", "Name"}, false, true}, {"Id", {"Id"}, true, true}}, fo);
    CreateTable aces = sysTable("MSysACEs",
                                {{"ObjectId", ColumnType::Long, 0, F},
                                 {"SID", ColumnType::Binary, 510, S},
                                 {"ACM", ColumnType::Long, 0, F},
                                 {"FInheritable", ColumnType::Boolean, 0, F}},
                                {{"ObjectId", {"ObjectId"}, false, false}}, fa);
    CreateTable queries =
        sysTable("MSysQueries",
                 {{"ObjectId", ColumnType::Long, 0, F},
                  {"Attribute", ColumnType::Byte, 0, F},
                  {"Order", ColumnType::Binary, 510, V},
                  {"Name1", ColumnType::Text, 510, V},
                  {"Name2", ColumnType::Text, 510, V},
                  {"Expression", ColumnType::Memo, 0, V},
                  {"Flag", ColumnType::Integer, 0, F},
                  {"LvExtra", ColumnType::Long, 0, F}},
                 {{"ObjectIdAttribute", {"ObjectId", "Attribute", "Order"}, true, true}}, fq);
    CreateTable relations = sysTable("MSysRelationships",
                                     {{"szRelationship", ColumnType::Text, 510, V},
                                      {"grbit", ColumnType::Long, 0, F},
                                      {"ccolumn", ColumnType::Long, 0, F},
                                      {"icolumn", ColumnType::Long, 0, F},
                                      {"szObject", ColumnType::Text, 510, V},
                                      {"szColumn", ColumnType::Text, 510, V},
                                      {"szReferencedObject", ColumnType::Text, 510, V},
                                      {"szReferencedColumn", ColumnType::Text, 510, V}},
                                     {{"szRelationship", {"szRelationship"}, false, false},
                                      {"szObject", {"szObject"}, false, false},
                                      {"szReferencedObject", {"szReferencedObject"}, false, false}},
                                     fr);
    // Raw index flag bytes, one per index of each system table in the order listed: two, one, one
    // and three.
    const std::vector<std::uint8_t> io{0x81, 0x81}, ia{0x88}, iq{0x81}, ir{0x82, 0x82, 0x82};

    // The writer works on the same pages. addTableDefinition() registers each table, and the
    // inserts below name their tables.
    Writer writer(pages);
    writer.addTableDefinition(defineTable(pages, maps, tdefObjects, objects, true, &fo, &io));
    writer.addTableDefinition(defineTable(pages, maps, tdefAces, aces, true, &fa, &ia));
    writer.addTableDefinition(defineTable(pages, maps, tdefQueries, queries, true, &fq, &iq));
    writer.addTableDefinition(defineTable(pages, maps, tdefRelations, relations, true, &fr, &ir));

    // Seeded with the lowered system names, so no user table can reuse one in any case. The 64
    // limit counts bytes of the UTF-8 name.
    std::set<std::string> names{"msysobjects", "msysaces", "msysqueries", "msysrelationships"};
    std::vector<std::pair<std::string, std::uint32_t>> userTables;
    for (const CreateTable &ct : schema.tables) {
        std::string lower;
        for (char ch : ct.name)
            lower.push_back(char(std::tolower(static_cast<unsigned char>(ch))));
        if (ct.name.empty() || ct.name.size() > 64 || !names.insert(lower).second)
            throw Error("The table name '" + ct.name + "' is empty, too long or used twice.");
        // Each user table's definition page comes after all system pages and maps and becomes its
        // catalog Id.
        std::uint32_t tdef = allocatePage(pages);
        writer.addTableDefinition(defineTable(pages, maps, tdef, ct, false, nullptr, nullptr));
        userTables.emplace_back(ct.name, tdef);
    }

    // The catalog: containers, the database object, the system tables, the user tables.
    const std::uint32_t sys = kSystemFlags;
    writer.insert("MSysObjects", catalogRow(kTables, kRootContainer, "Tables", 3, date, kSidEngine, sys));
    writer.insert("MSysObjects",
                  catalogRow(kDatabases, kRootContainer, "Databases", 3, date, kSidEngine, sys));
    writer.insert("MSysObjects",
                  catalogRow(kRelationships, kRootContainer, "Relationships", 3, date, kSidEngine, sys));
    writer.insert("MSysObjects", catalogRow(kMSysDb, kDatabases, "MSysDb", 2, date, kSidAdmin, sys));
    // Each table's Id is its definition page; Catalog reads the page back through
    // definitionPage(), the Id's low 24 bits.
    for (auto [n, page] :
         std::vector<std::pair<const char *, std::uint32_t>>{{"MSysObjects", tdefObjects},
                                                             {"MSysACEs", tdefAces},
                                                             {"MSysQueries", tdefQueries},
                                                             {"MSysRelationships", tdefRelations}})
        writer.insert("MSysObjects", catalogRow(std::int32_t(page), kTables, n, 1, date, kSidEngine, sys));
    // userTables[i] matches schema.tables[i] because the loop above appends one entry per table,
    // in order, or throws.
    for (std::size_t i = 0; i < userTables.size(); ++i) {
        ColumnValues row = catalogRow(std::int32_t(userTables[i].second), kTables, userTables[i].first, 1,
                                       date, kSidAdmin, 0);
        std::vector<std::uint8_t> props = requiredProperties(schema.tables[i]);
        if (!props.empty())
            row.emplace_back("LvProp", Value::ofBytes(props));
        writer.insert("MSysObjects", row);
    }

    // Permissions, as Jet grants them in a new database to its built-in accounts.
    struct Ace {
        std::int32_t object;
        const std::vector<std::uint8_t> *sid;
        std::int32_t acm;
        bool inheritable;
    };
    std::vector<Ace> acesRows = {
        {kTables, &kSidUsers, 983294, true},
        {kTables, &kSidAdmin, 1048319, true},
        {kTables, &kSidAdmins, 1048319, true},
        {kDatabases, &kSidAdmin, 393216, false},
        {kRelationships, &kSidUsers, 983294, true},
        {kRelationships, &kSidAdmin, 393217, false},
        {kRelationships, &kSidAdmins, 1048575, true},
        {kMSysDb, &kSidAdmin, 393230, false},
        {kMSysDb, &kSidAdmins, 14, false},
    };
    // Each system table gets two grants and each user table three, all keyed by definition page.
    for (std::uint32_t page : {tdefObjects, tdefAces, tdefQueries, tdefRelations}) {
        acesRows.push_back({std::int32_t(page), &kSidAdmin, 393216, false});
        acesRows.push_back({std::int32_t(page), &kSidAdmins, 20, false});
    }
    for (auto &[n, page] : userTables) {
        // A new table gets the accounts of the Tables container with full rights.
        for (const auto *sid : {&kSidUsers, &kSidAdmin, &kSidAdmins})
            acesRows.push_back({std::int32_t(page), sid, 1048575, false});
    }
    for (const Ace &a : acesRows)
        writer.insert("MSysACEs", aceRow(a.object, *a.sid, a.acm, a.inheritable));
    writer.flush();
    return pages.bytes();
}

void Create::database(const std::string &path, const CreateSchema &schema, const std::string &password)
{
    std::vector<std::uint8_t> bytes = image(schema, password, now());
    // O_EXCL makes creation fail when a file of the temporary name is already there, rather than
    // writing into it.
    const std::string tmp = path + ".creating";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error("Cannot create '" + tmp + "': " + std::strerror(errno));
    std::size_t done = 0;
    bool ok = true;
    // Loops over short writes and retries on EINTR. A write of zero bytes counts as failure, so
    // the loop cannot spin.
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += std::size_t(w);
    }
    // fsync() runs before link(), so the data has reached the disk before path names it.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // link() refuses to replace an existing file, so a database is never overwritten.
    if (!ok || ::link(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        // If ok is still true, link() failed, and EEXIST then means path already exists.
        if (ok && err == EEXIST)
            throw Error("The file '" + path + "' already exists.");
        throw Error("Cannot write the new database '" + path + "': " + std::strerror(err));
    }
    ::unlink(tmp.c_str());
    syncParentDirectory(path);
}

} // namespace jet
