/*
 * Writes rows into Jet 4.0 database files through a Writer that checks the file on opening, reads
 * the catalog when first needed and keeps one TableState per table definition page. Each insert,
 * update or remove validates the values, unique and required indexes and relationships before it
 * changes any page. The change then runs inside a try block: on success finishPost writes the
 * cached index entries and counters and commits them, or leaves them for commitGroup while a group
 * is open. On failure failPost drops the pages and every cached state. Rows are read back through
 * SplitRow, which uses the same RowDecoder that reads files, and RowFields carry an epoch so a
 * decoder pointer is used only while the state that owns it still exists.
 */
#include "jet/Writer.h"

#include "jet/Bytes.h"
#include "jet/Catalog.h"
#include "jet/Create.h"
#include "jet/Error.h"
#include "jet/Header.h"
#include "jet/Journal.h"
#include "jet/LongValue.h"
#include "jet/RowDecoder.h"
#include "jet/TableDef.h"
#include "jet/Text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

namespace jet {

using namespace wr;

namespace {

// Definition page of the catalog table; loadCatalog adds it under this name when the catalog does
// not list it.
constexpr std::uint32_t kCatalogPage = 2; // MSysObjects
// Parent id of the catalog entries that tableNames reports as user tables.
constexpr std::int32_t kTablesContainer = 0x0F000001;

// Wraps a name in single quotes for error messages.
std::string quoted(const std::string &s)
{
    return "'" + s + "'";
}

// UTF-16 names are quoted after conversion to UTF-8.
std::string quoted(const std::u16string &s)
{
    return quoted(toUtf8(s));
}

// Names of the columns whose "Required" property is set, from a catalog row's LvProp property
// maps. Anything malformed yields what was read up to there: the properties only add checks.
std::vector<std::u16string> requiredColumns(const std::vector<std::uint8_t> &b)
{
    // Parses the property blob as blocks, each with a 4-byte length and a 2-byte type. A type 0x80
    // block is the name pool that later blocks refer to by index. A type 0x01 block holds one
    // column's name and its properties.
    std::vector<std::u16string> out;
    // Anything without the four-byte "MR2" signature, including a blob shorter than 4 bytes,
    // yields no required columns.
    if (b.size() < 4 || std::memcmp(b.data(), "MR2", 4) != 0)
        return out;
    // Reads a 2-byte byte count followed by that many bytes of UTF-16. It sets next just past the
    // name, and leaves next untouched when even the count does not fit. A name running past end
    // comes back empty.
    auto readName = [&b](std::size_t at, std::size_t end, std::size_t &next) {
        std::u16string u;
        if (at + 2 > end)
            return u;
        std::size_t n = le16(b.data() + at);
        next = at + 2 + n;
        if (next > end)
            return u;
        // An odd byte count drops the last byte: i + 1 < n reads whole UTF-16 units only.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            u.push_back(char16_t(le16(b.data() + at + 2 + i)));
        return u;
    };
    std::vector<std::u16string> names;
    std::size_t at = 4;
    // A block needs at least its 6-byte head; a length under 6 or one past the blob stops the
    // parse with what was collected so far.
    while (at + 6 <= b.size()) {
        std::size_t len = le32(b.data() + at);
        std::uint16_t type = le16(b.data() + at + 4);
        if (len < 6 || at + len > b.size())
            break;
        const std::size_t end = at + len;
        // The name pool: every name is appended in order, so its position is the index that
        // property entries use.
        if (type == 0x80) {
            std::size_t p = at + 6, next = p;
            while (p < end) {
                names.push_back(readName(p, end, next));
                // Stops when readName could not advance, which is the case when fewer than 2 bytes
                // remain for a count.
                if (next <= p)
                    break;
                p = next;
            }
        } else if (type == 0x01 && at + 10 <= end) {
            // The column-name chunk starts at at + 6 with a 4-byte length counting itself, so the
            // name's count sits at at + 10 and the properties follow at at + 6 + nameLen.
            std::size_t nameLen = le32(b.data() + at + 6), next = 0;
            std::u16string column = readName(at + 10, std::min(end, at + 6 + nameLen), next);
            std::size_t p = at + 6 + nameLen;
            // Each property entry has an 8-byte head: its own length at +0, the name-pool index at
            // +4 and the data size at +6, with the data after it.
            while (p + 8 <= end) {
                std::size_t vlen = le16(b.data() + p);
                std::size_t idx = le16(b.data() + p + 4), size = le16(b.data() + p + 6);
                if (vlen < 8 || p + vlen > end)
                    break;
                // The column counts as required when its property is named "Required" and the
                // first data byte is non-zero. An index outside the name pool is ignored.
                if (idx < names.size() && names[idx] == u"Required" && size >= 1 && p + 8 + size <= end &&
                    b[p + 8] != 0)
                    out.push_back(column);
                p += vlen;
            }
        }
        at = end;
    }
    return out;
}

// Orders entries by key bytes only, comparing them as unsigned bytes, so lower_bound can search a
// vector sorted by key.
bool lessKey(const KeyEntry &a, const std::vector<std::uint8_t> &key)
{
    return std::lexicographical_compare(a.key.begin(), a.key.end(), key.begin(), key.end());
}

// Returns true when some entry with exactly this key belongs to a row other than except. Passing
// the row's own reference lets an update keep its own key without counting it as a duplicate.
// Passing null counts every entry.
bool hasKey(const std::vector<KeyEntry> &entries, const std::vector<std::uint8_t> &key, const RowRef *except)
{
    // lower_bound finds the first entry whose key is not less than key; the loop then walks the
    // run of equal keys.
    auto it = std::lower_bound(entries.begin(), entries.end(), key, lessKey);
    for (; it != entries.end() && it->key == key; ++it)
        if (!except || it->page != except->page || it->row != except->row)
            return true;
    return false;
}

void insertSorted(std::vector<KeyEntry> &entries, KeyEntry e)
{
    // upper_bound places the new entry after every entry that does not compare greater, so the
    // vector stays sorted and equal entries keep the order they were added in.
    auto it = std::upper_bound(entries.begin(), entries.end(), e);
    entries.insert(it, std::move(e));
}

// Removes every entry that points at this row, whatever its key, by scanning the whole vector.
void eraseRef(std::vector<KeyEntry> &entries, RowRef ref)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const KeyEntry &e) { return e.page == ref.page && e.row == ref.row; }),
                  entries.end());
}

// Pads a row to size with zeros before its trailer, so every reader still finds the trailer at
// the row's end and the variable data where the offsets say.
std::vector<std::uint8_t> padRow(const TableDef &t, std::vector<std::uint8_t> row, std::size_t size)
{
    // A row that is already at least size bytes is returned unchanged.
    if (row.size() >= size)
        return row;
    // The row starts with its 2-byte column count, and the null mask at its end has one bit per
    // column. For example, 3 columns give nm = 1.
    std::size_t numCols = le16(row.data());
    std::size_t nm = (numCols + 7) / 8;
    // The 2-byte count of variable-column offsets sits just before the null mask. A row too short
    // to hold that count is read as having none.
    std::size_t slots = row.size() >= nm + 2 ? le16(row.data() + row.size() - nm - 2) : 0;
    // Finds where the trailer begins: before the offset table, its count and one more 2-byte word
    // when the table has variable columns, or before the null mask alone. Example: a 40-byte row
    // with nm = 1 and 2 slots gives at = 40 - 1 - 2 - 4 - 2 = 31, and padding it to 48 inserts 8
    // zeros at byte 31.
    std::size_t at = t.variableColumns() > 0 ? row.size() - nm - 2 - 2 * slots - 2 : row.size() - nm;
    row.insert(row.begin() + std::ptrdiff_t(at), size - row.size(), 0);
    return row;
}

// Same kind and content, or both NULL (text compared exactly, decimals by sign and magnitude).
bool sameContent(const Value &a, const Value &b)
{
    // NULL matches only NULL; the type of a NULL value does not matter.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Values of different kinds never match. Values of the same kind but different column types
    // can match, so a Byte 5 equals a Long 5.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case ValueKind::Boolean:
        return a.boolean == b.boolean;
    case ValueKind::Integer:
        return a.integer == b.integer;
    // Compared with ==, so a NaN matches nothing, and 0.0 matches -0.0.
    case ValueKind::Real:
        return a.real == b.real;
    case ValueKind::Text:
        return a.text == b.text;
    case ValueKind::Bytes:
        return a.bytes == b.bytes;
    case ValueKind::Decimal:
        // Scale and precision are not compared, only the sign and the raw magnitude.
        return a.decimal.negative == b.decimal.negative && a.decimal.magnitude == b.decimal.magnitude;
    }
    return false;
}

} // namespace

// Everything the writer caches for one table, keyed in tables_ by its definition page. The whole
// set is dropped by failPost and rollbackGroup and rebuilt from the pages on the next use.
struct Writer::TableState {
    // The definition as read, plus the name from the catalog and the required flags. Row count,
    // last autonumber and unique entry counts are changed here, and flush writes them back.
    TableDef def;
    // One sorted entry list per real index, read by Writer::entries the first time it is needed.
    std::vector<std::unique_ptr<std::vector<KeyEntry>>> entries; // per real index, lazily
    // Set when an index's entries differ from the pages. flush writes each marked list and clears
    // the mark.
    std::vector<bool> indexDirty;
    bool defDirty = false;
    // Set when the row count, autonumber or an index's unique entry count has changed; flush then
    // writes the counters.
    bool countersDirty = false;
    // Tried first by placeRow; zero means none yet. Only rows placed without flags move it.
    std::uint32_t insertPage = 0; // last page rows were added to
    // The reader's decoder over the writer's pages: every row the writer reads is split and
    // decoded by the same checked code that reads files, so damage reads as damage on either
    // path.
    std::unique_ptr<const RowDecoder> decoder;
};

namespace {

// A stored row split by the reader's decoder: its raw fields, for building the row again, and the
// values of its columns, decoded when asked for (a long value is read only then).
class SplitRow {
public:
    // The row is split once in the constructor, and the bytes are kept so later value() calls and
    // raw() can refer to the field offsets.
    SplitRow(const Pages &pages, const RowDecoder &decoder, std::vector<std::uint8_t> bytes)
        : pages_(&pages), decoder_(&decoder), bytes_(std::move(bytes))
    {
        decoder.split(Bytes(bytes_), fields_);
    }

    // Decodes one column on demand; column must be below the number of fields the split produced.
    Value value(std::size_t column) const
    {
        Value v;
        decoder_->decode(*pages_, Bytes(bytes_), column, fields_[column], v);
        return v;
    }
    // Decodes every column, so every long value of the row is read.
    std::vector<Value> values() const
    {
        std::vector<Value> out;
        out.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i)
            out.push_back(value(i));
        return out;
    }
    // The fields as WriterRow::join takes them: nullopt for NULL, one byte 0/1 for a Boolean.
    RawRow raw(const TableDef &t) const
    {
        // A NULL non-Boolean field stays empty. A present field of size 0 becomes an empty vector,
        // which is not NULL.
        RawRow r;
        r.fields.resize(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const FieldRef &f = fields_[i];
            // A Boolean's value is its presence bit, so it is always passed as one byte, 0 or 1,
            // and never as NULL.
            if (t.columns[i].type == ColumnType::Boolean)
                r.fields[i] = std::vector<std::uint8_t>{std::uint8_t(f.present ? 1 : 0)};
            else if (f.present)
                r.fields[i] = std::vector<std::uint8_t>(bytes_.begin() + f.offset, bytes_.begin() + f.offset + f.size);
        }
        return r;
    }

private:
    const Pages *pages_;
    const RowDecoder *decoder_;
    std::vector<std::uint8_t> bytes_;
    std::vector<FieldRef> fields_;
};

} // namespace

namespace {

// Unique among all writers, so that a row split by one writer's decoder is never taken for
// another's.
std::uint64_t nextEpoch()
{
    // The counter starts at 0 and is incremented before it is returned, so the first epoch issued
    // is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

// Builds the table's decoder on first use from its current definition. It lives as long as the
// TableState, and RowFields may point at it only while the epoch is unchanged.
const RowDecoder &Writer::decoder(TableState &s)
{
    if (!s.decoder)
        s.decoder = std::make_unique<const RowDecoder>(s.def);
    return *s.decoder;
}

// Opens the file, then refuses it unless it is an unencoded Jet 4.0 database whose password, if it
// has one, matches.
Writer::Writer(const std::string &path, const std::u16string &password, int heldFd) : epoch_(nextEpoch())
{
    file_ = std::make_unique<WriterFile>(path, heldFd);
    // pages_ points into the owned file_; the second constructor sets only pages_, and file_ being
    // empty is how the rest of the class tells the two apart.
    pages_ = file_.get();
    const std::uint8_t *p0 = pages_->read(0);
    if (std::memcmp(p0 + 4, "Standard Jet DB", 15) != 0)
        throw Error("The file " + quoted(path) + " is not a Jet database.", Error::Kind::Damaged);
    // Byte 0x14 of the header page picks the format: 0 is reported as Jet 3, 1 is accepted, and
    // any other value is reported as a newer Access file.
    if (p0[0x14] != 1)
        throw Error(std::string("The file ") + quoted(path) + " is a " +
                        (p0[0x14] == 0 ? "Jet 3" : "newer Access (ACE)") +
                        " database; only Jet 4.0 files can be written.",
                    Error::Kind::Damaged);
    // The four header bytes at 0x3E are masked on disk; the mask array starts at header offset
    // 0x18, hence the index shift. A non-zero unmasked key means the pages are encoded.
    std::array<std::uint8_t, 128> mask = Create::headerMask();
    std::uint32_t key = 0;
    for (int i = 0; i < 4; ++i)
        key |= std::uint32_t(p0[0x3E + i] ^ mask[0x3E - 0x18 + std::size_t(i)]) << (8 * i);
    if (key != 0)
        throw Error("The pages of " + quoted(path) +
                    " are encoded; this program does not write encoded databases.");
    Header header = Header::read(Bytes(p0, PageSize));
    // A database with no stored password opens whatever password is passed.
    if (!header.password.empty() && header.password != password)
        throw Error("The password is not a valid password for this database.", Error::Kind::WrongPassword);
}

// Works on pages without a file: there is no catalog to read, no commit, and a failed post cannot
// be undone.
Writer::Writer(WriterPages &pages) : pages_(&pages), epoch_(nextEpoch()) {}

Writer::~Writer() = default;

std::string Writer::journalPath(const std::string &path)
{
    return Journal::pathFor(path);
}

void Writer::removeJournal(const std::string &path)
{
    Journal::remove(path);
}

void Writer::syncFolder(const std::string &path)
{
    syncParentDirectory(path);
}

void Writer::loadCatalog()
{
    // Runs once until failPost or rollbackGroup clear catalogLoaded_. The flag is set before the
    // read, so a read that throws is not retried by the next call.
    if (catalogLoaded_)
        return;
    catalogLoaded_ = true;
    // A cached name could point at a page the new catalog lists differently, so the name cache is
    // cleared.
    lastName_.clear();
    // The pages outlive the catalog read; the pointer does not own them.
    const Catalog objects = Catalog::read(std::shared_ptr<const Pages>(std::shared_ptr<const Pages>(), pages_));
    catalog_.clear();
    userTables_.clear();
    required_.clear();
    for (const CatalogEntry &e : objects.entries()) {
        // Only table entries are kept, and an entry with id 0 is skipped.
        if (!e.isTable() || e.id == 0)
            continue;
        const std::uint32_t page = e.definitionPage();
        // Required flags are keyed by definition page and applied when stateByPage first reads
        // that table.
        if (!e.properties.empty())
            required_[page] = requiredColumns(e.properties);
        catalog_.emplace_back(e.name, page);
        if (e.isUserTable() && e.parentId == std::uint32_t(kTablesContainer))
            userTables_.push_back(toUtf8(e.name));
    }
    // The catalog table's own page is added under its name when no entry points at it, so the
    // catalog can still be looked up by name.
    bool listed = false;
    for (auto &[n, p] : catalog_)
        listed = listed || p == kCatalogPage;
    if (!listed)
        catalog_.emplace_back(u"MSysObjects", kCatalogPage);
}

void Writer::addTableDefinition(const TableDef &table)
{
    // A new table's definition is taken as given, and its index lists start out empty and clean.
    auto st = std::make_unique<TableState>();
    st->def = table;
    st->entries.resize(table.realIndexes.size());
    st->indexDirty.assign(table.realIndexes.size(), false);
    // Any state already held for that page is replaced.
    tables_[table.firstPage()] = std::move(st);
    // A new epoch makes every RowFields split before this call look its table up again instead of
    // using its cached decoder.
    epoch_ = nextEpoch();
    // The table can then be found by name, and clearing lastName_ stops a cached name from
    // shadowing it.
    catalog_.emplace_back(table.name, table.firstPage());
    lastName_.clear();
}

std::vector<std::string> Writer::tableNames()
{
    loadCatalog();
    return userTables_;
}

Writer::TableState &Writer::stateByPage(std::uint32_t tdefPage)
{
    // States are created once per definition page and reused, so cached entries and counters
    // survive between calls until failPost or rollbackGroup.
    auto it = tables_.find(tdefPage);
    if (it != tables_.end())
        return *it->second;
    auto st = std::make_unique<TableState>();
    st->def = TableDef::read(*pages_, tdefPage);
    // The name comes from the catalog; with several entries for one page, the last one wins.
    for (auto &[n, p] : catalog_)
        if (p == tdefPage)
            st->def.name = n;
    // Names match by sameName, so a Required property written with different letter case still
    // marks the column. operator[] adds an empty list for a table with no properties.
    for (const std::u16string &col : required_[tdefPage])
        for (auto &c : st->def.columns)
            if (sameName(c.name, col))
                c.required = true;
    st->entries.resize(st->def.realIndexes.size());
    st->indexDirty.assign(st->def.realIndexes.size(), false);
    auto &ref = *st;
    tables_[tdefPage] = std::move(st);
    return ref;
}

Writer::TableState &Writer::state(const std::string &name)
{
    // Without a file only the tables given to addTableDefinition exist, so no catalog is read.
    if (file_)
        loadCatalog();
    // Every value read and every write names its table: the name last found is kept with its
    // definition page until the catalog is read again or grows.
    if (!lastName_.empty() && name == lastName_)
        return stateByPage(lastPage_);
    // A name not in the cache is searched in catalog order, and the first sameName match wins.
    const std::u16string wanted = fromUtf8(name);
    for (auto &[n, p] : catalog_)
        if (sameName(n, wanted)) {
            lastName_ = name;
            lastPage_ = p;
            return stateByPage(p);
        }
    // Covers tables that are known only from addTableDefinition.
    for (auto &[p, s] : tables_)
        if (sameName(s->def.name, wanted))
            return *s;
    throw Error("The database has no table " + quoted(name) + ".");
}

const TableDef &Writer::table(const std::string &name)
{
    return state(name).def;
}

std::vector<KeyEntry> &Writer::entries(TableState &s, std::size_t i)
{
    // Read from the pages on first use only; later calls return the cached list, including entries
    // added since.
    if (!s.entries[i])
        s.entries[i] = std::make_unique<std::vector<KeyEntry>>(
            IndexWriter::readEntries(*pages_, s.def, s.def.realIndexes[i]));
    return *s.entries[i];
}

std::vector<RowRef> Writer::rows(const std::string &name)
{
    return rowsOf(state(name));
}

std::vector<RowRef> Writer::rowsOf(TableState &s)
{
    // Lists the live slots of every page in the table's owned map. Each page must be a data page
    // owned by this table; any other page is reported as damage.
    std::vector<RowRef> out;
    for (std::uint32_t pg : mapPages(*pages_, s.def.ownedMap)) {
        const Bytes page = pages_->page(pg, PageType::Data, "a data page");
        if (le32(page.data() + datapage::OwnerOffset) != s.def.firstPage())
            damaged("data page " + std::to_string(pg) + " does not belong to table " + toUtf8(s.def.name));
        const std::uint16_t n = rowCountOf(page);
        for (std::uint16_t r = 0; r < n; ++r) {
            // Deleted slots are skipped. The slot number is kept in one byte, as RowRef holds it.
            if (!rowSlotOf(page, r).deleted())
                out.push_back({pg, std::uint8_t(r)});
        }
    }
    return out;
}

std::vector<std::uint8_t> Writer::readRowBytes(const TableDef &t, RowRef ref, RowRef *dataAt)
{
    // dataRow tells where the bytes were found. It differs from ref when ref's slot holds a
    // pointer to data moved by update.
    RowId dataRow;
    const std::optional<Bytes> row =
        liveRow(*pages_, t.firstPage(), toUtf8(t.name), RowId{ref.page, ref.row}, dataRow);
    if (!row)
        throw Error("The row of table " + quoted(t.name) + " has been deleted.");
    if (dataAt)
        *dataAt = RowRef{dataRow.page, std::uint8_t(dataRow.row)};
    return {row->begin(), row->end()};
}

// Reads and decodes every column of one row, long values included.
std::vector<Value> Writer::values(const std::string &name, RowRef ref)
{
    TableState &s = state(name);
    return SplitRow(*pages_, decoder(s), readRowBytes(s.def, ref)).values();
}

Bytes RowFields::stored(std::size_t column) const
{
    // NULL and zero-length fields both give an empty span, so the caller cannot tell them apart
    // here.
    const FieldRef &f = fields[column];
    if (!f.present || f.size == 0)
        return {};
    return Bytes(bytes).subspan(f.offset, f.size);
}

void Writer::readFields(const std::string &name, RowRef ref, RowFields &out)
{
    TableState &s = state(name);
    RowId dataRow;
    const std::optional<Bytes> row =
        liveRow(*pages_, s.def.firstPage(), name, RowId{ref.page, ref.row}, dataRow);
    if (!row)
        throw Error("The row of table " + quoted(s.def.name) + " has been deleted.");
    // The vectors in out are reused, so repeated reads into the same RowFields keep their
    // capacity.
    out.bytes.assign(row->begin(), row->end());
    out.decoder = &decoder(s);
    // The epoch stamps which generation of table states the decoder pointer belongs to;
    // decodeField trusts the pointer only while it matches.
    out.epoch = epoch_;
    out.decoder->split(Bytes(out.bytes), out.fields);
}

void Writer::decodeField(const std::string &name, const RowFields &row, std::size_t column, Value &out)
{
    // A reader asks for field after field: the decoder that split the row serves them all
    // without the table being looked up by its name each time.
    const RowDecoder *d = row.epoch == epoch_ ? row.decoder : nullptr;
    if (!d) {
        TableState &s = state(name);
        // A row split under an earlier definition must still have exactly one field per column of
        // the current one.
        if (row.fields.size() != s.def.columns.size())
            throw Error("A field was asked of a row of table " + quoted(s.def.name) + " that it does not have.");
        d = &decoder(s);
    }
    if (column >= row.fields.size())
        throw Error("A field was asked of a row that it does not have.");
    d->decode(*pages_, Bytes(row.bytes), column, row.fields[column], out);
}

std::vector<RowRef> Writer::find(const std::string &name, const ColumnValues &where)
{
    TableState &s = state(name);
    // Column names are resolved before any row is read, so an unknown column fails even on an
    // empty table.
    std::vector<std::pair<std::size_t, Value>> want;
    for (auto &[col, v] : where) {
        const Column *c = s.def.column(fromUtf8(col));
        if (!c)
            throw Error("Table " + quoted(s.def.name) + " has no column " + quoted(col) + ".");
        want.emplace_back(std::size_t(c - s.def.columns.data()), v);
    }
    std::vector<RowRef> out;
    // Scans every live row. Rows must match all pairs given, so an empty where returns every row.
    for (RowRef r : rowsOf(s)) {
        const SplitRow row(*pages_, decoder(s), readRowBytes(s.def, r));
        bool ok = true;
        for (auto &[i, v] : want) {
            // Only the compared columns are decoded: long values are read only when asked for.
            if (!sameContent(row.value(i), v)) {
                ok = false;
                break;
            }
        }
        if (ok)
            out.push_back(r);
    }
    return out;
}

std::vector<RowRef> Writer::lookup(const std::string &name, const std::string &index,
                                   const std::vector<Value> &key)
{
    // Finds rows by exact key through the index's cached entries rather than by scanning rows.
    TableState &s = state(name);
    const LogicalIndex *li = s.def.index(fromUtf8(index));
    if (!li)
        throw Error("Table " + quoted(s.def.name) + " has no index " + quoted(index) + ".");
    const RealIndex &ri = s.def.realIndexes[li->realIndex];
    std::string why = IndexWriter::unsupportedReason(s.def, ri);
    if (!why.empty())
        throw Error("The index " + quoted(index) + " cannot be searched (" + why + ").");
    if (key.size() != ri.columns.size())
        throw Error("The index " + quoted(index) + " has " + std::to_string(ri.columns.size()) +
                    " columns, not " + std::to_string(key.size()) + ".");
    // The key is built from a full-width row: the key values go to the columns the index names,
    // and every other column stays NULL.
    std::vector<Value> vals(s.def.columns.size());
    for (std::size_t k = 0; k < ri.columns.size(); ++k)
        for (std::size_t c = 0; c < s.def.columns.size(); ++c)
            if (s.def.columns[c].number == ri.columns[k].columnNumber) {
                // Each key value is checked against its column as an inserted value would be, so a
                // value of the wrong kind or out of range fails here.
                WriterRow::check(s.def, s.def.columns[c], key[k]);
                vals[c] = key[k];
            }
    const std::vector<std::uint8_t> wanted = IndexWriter::key(s.def, ri, vals);
    const std::vector<KeyEntry> &es = entries(s, li->realIndex);
    std::vector<RowRef> out;
    // The entries are sorted by key, so the matches form one run that starts at lower_bound.
    for (auto it = std::lower_bound(es.begin(), es.end(), wanted, lessKey);
         it != es.end() && it->key == wanted; ++it)
        out.push_back({it->page, it->row});
    return out;
}

void Writer::refuseUnsupported(TableState &s, const char *what, const std::vector<bool> *only)
{
    // Throws for the first index that IndexWriter cannot maintain. With only, indexes whose flag
    // is false are not checked.
    for (std::size_t i = 0; i < s.def.realIndexes.size(); ++i) {
        if (only && !(*only)[i])
            continue;
        std::string why = IndexWriter::unsupportedReason(s.def, s.def.realIndexes[i]);
        if (!why.empty())
            throw Error("Table " + quoted(s.def.name) + " is read-only for " + what +
                        ": one of its indexes cannot be maintained (" + why + ").");
    }
}

void Writer::checkIndexes(TableState &s, const std::vector<Value> &values, const RowRef *self,
                          const std::vector<bool> *only)
{
    // Checks the new values against every index, or only those marked in only, before anything is
    // written.
    for (std::size_t i = 0; i < s.def.realIndexes.size(); ++i) {
        if (only && !(*only)[i])
            continue;
        const RealIndex &ri = s.def.realIndexes[i];
        bool pk = s.def.isPrimaryKey(i);
        std::u16string idxName;
        // The message names the first logical index that uses this real index.
        for (auto &l : s.def.indexes)
            if (l.realIndex == i && idxName.empty())
                idxName = l.name;
        // Primary keys and required indexes refuse a NULL in any of their columns, except Boolean
        // columns, which always hold a value.
        if (pk || ri.required()) {
            for (auto &ic : ri.columns)
                for (std::size_t c = 0; c < s.def.columns.size(); ++c)
                    if (s.def.columns[c].number == ic.columnNumber && values[c].isNull() &&
                        s.def.columns[c].type != ColumnType::Boolean)
                        throw Error("Column " + quoted(s.def.columns[c].name) + " of table " +
                                        quoted(s.def.name) + " needs a value (index " + quoted(idxName) +
                                        ").",
                                    Error::Kind::Required);
        }
        std::vector<std::uint8_t> key = IndexWriter::key(s.def, ri, values);
        // A key whose columns are all NULL never counts as a duplicate, so any number of such rows
        // may share it. self lets an updated row keep its own key.
        if (ri.unique() && !IndexWriter::allNull(s.def, ri, values) && hasKey(entries(s, i), key, self))
            throw Error("The value would duplicate an existing key of the unique index " + quoted(idxName) +
                            " of table " + quoted(s.def.name) + ".",
                        Error::Kind::Unique);
    }
}

void Writer::checkReferences(TableState &s, const std::vector<Value> *oldValues,
                             const std::vector<Value> *newValues)
{
    // Checks each foreign-key relationship of the table in turn. oldValues and newValues are null
    // for an insert and a delete respectively.
    for (const LogicalIndex &li : s.def.indexes) {
        if (li.kind != LogicalIndex::ForeignKey)
            continue;
        // The related table's state is loaded, and its index entries too when they are needed.
        TableState &other = stateByPage(li.relatedTablePage);
        const LogicalIndex *otherLi = nullptr;
        for (auto &l : other.def.indexes)
            if (l.number == li.relatedIndex)
                otherLi = &l;
        if (!otherLi || otherLi->realIndex >= other.def.realIndexes.size())
            damaged("a relationship of table " + quoted(s.def.name) + " names a missing index",
                    Damage::InDatabase);
        const RealIndex &mine = s.def.realIndexes[li.realIndex];
        const std::size_t otherReal = otherLi->realIndex;
        const RealIndex &theirs = other.def.realIndexes[otherReal];
        // The key of the other table's index, from this row's values of our side's columns.
        auto keyFor = [&](const std::vector<Value> &vals, bool &anyNull) {
            std::vector<Value> mapped(other.def.columns.size());
            anyNull = false;
            for (std::size_t k = 0; k < mine.columns.size() && k < theirs.columns.size(); ++k) {
                const Value *v = nullptr;
                for (std::size_t c = 0; c < s.def.columns.size(); ++c)
                    if (s.def.columns[c].number == mine.columns[k].columnNumber)
                        v = &vals[c];
                for (std::size_t c = 0; c < other.def.columns.size(); ++c)
                    if (other.def.columns[c].number == theirs.columns[k].columnNumber && v)
                        mapped[c] = *v;
                if (!v || v->isNull())
                    anyNull = true;
            }
            return IndexWriter::key(other.def, theirs, mapped);
        };
        std::string why = IndexWriter::unsupportedReason(other.def, theirs);
        if (!why.empty())
            throw Error("The relationship between " + quoted(s.def.name) + " and " + quoted(other.def.name) +
                        " cannot be checked (" + why + ").");
        // Type 1 marks this table as the primary side; an insert, which has no old values, has
        // nothing to check.
        if (li.relatedTableType == 1) {
            // We are the primary side: the old key must not be referenced any more.
            if (!oldValues)
                continue;
            bool oldNull = false;
            std::vector<std::uint8_t> oldKey = keyFor(*oldValues, oldNull);
            // A row whose old key had a NULL part cannot be referenced, so it may change or go
            // freely.
            if (oldNull)
                continue;
            if (newValues) {
                bool newNull = false;
                // An update that keeps the same key cannot leave references dangling.
                if (keyFor(*newValues, newNull) == oldKey)
                    continue;
            }
            if (hasKey(entries(other, otherReal), oldKey, nullptr))
                throw Error("Rows of table " + quoted(other.def.name) + " refer to this row of " +
                                quoted(s.def.name) + "; the relationship forbids " +
                                (newValues ? "changing its key." : "deleting it."),
                            Error::Kind::Relationship);
        } else {
            // We are the referencing side: a non-NULL key must exist in the primary table.
            if (!newValues)
                continue;
            bool anyNull = false;
            std::vector<std::uint8_t> key = keyFor(*newValues, anyNull);
            // A key with any NULL part refers to nothing and is always accepted.
            if (anyNull)
                continue;
            if (!hasKey(entries(other, otherReal), key, nullptr))
                throw Error("The row of table " + quoted(s.def.name) +
                                " refers to a row that does not exist in table " + quoted(other.def.name) +
                                ".",
                            Error::Kind::Relationship);
        }
    }
}

RowRef Writer::placeRow(TableState &s, const std::vector<std::uint8_t> &row, std::uint16_t flags,
                        std::uint32_t avoidPage)
{
    std::uint32_t target = 0;
    // A page is used only when it is a data page (type byte 0x01) owned by this table, is not
    // avoidPage, lies inside the file and fits the row.
    auto usable = [&](std::uint32_t pg) {
        if (pg == 0 || pg == avoidPage || pg >= pages_->pageCount())
            return false;
        const std::uint8_t *p = pages_->read(pg);
        return p[0] == 0x01 && le32(p + 4) == s.def.firstPage() && fits(p, row.size());
    };
    if (usable(s.insertPage)) {
        target = s.insertPage;
    } else {
        // The free-space map is searched from the highest page down, and a page must also be
        // marked in the owned map.
        std::vector<std::uint32_t> freePages = mapPages(*pages_, s.def.freeMap);
        for (auto it = freePages.rbegin(); it != freePages.rend(); ++it) {
            if (usable(*it) && mapTest(*pages_, s.def.ownedMap, *it)) {
                target = *it;
                break;
            }
        }
    }
    if (target == 0) {
        // A fresh page is marked both owned and free, so later rows can reuse it.
        target = allocatePage(*pages_);
        initDataPage(pages_->modify(target), s.def.firstPage());
        mapSet(*pages_, s.def.ownedMap, target, true);
        mapSet(*pages_, s.def.freeMap, target, true);
    }
    std::uint8_t *p = pages_->modify(target);
    int r = addRow(p, row.data(), row.size(), flags);
    // Once fewer than 32 bytes would fit, the page leaves the free map, so later searches skip it.
    if (!fits(p, 32))
        mapSet(*pages_, s.def.freeMap, target, false);
    // Overflow data placed by update carries flags, and it does not move the page that plain
    // inserts start from.
    if (flags == 0)
        s.insertPage = target;
    return {target, std::uint8_t(r)};
}

RowRef Writer::insert(const std::string &name, const ColumnValues &given)
{
    TableState &s = state(name);
    TableDef &t = s.def;
    refuseUnsupported(s, "inserts", nullptr);
    std::vector<Value> vals(t.columns.size());
    std::vector<bool> set(t.columns.size(), false);
    for (auto &[col, v] : given) {
        const Column *c = t.column(fromUtf8(col));
        if (!c)
            throw Error("Table " + quoted(t.name) + " has no column " + quoted(col) + ".");
        std::size_t i = std::size_t(c - t.columns.data());
        vals[i] = v;
        set[i] = true;
    }
    // Works on a copy; the definition's counter is updated only once the row has been placed.
    std::uint32_t autoNumber = t.lastAutoNumber;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const Column &c = t.columns[i];
        if (c.autoLong() && c.type == ColumnType::Long) {
            // An autonumber Long left unset or NULL gets the next number: with lastAutoNumber 41
            // the row gets 42. A given value above the counter, say 100, raises it so that the
            // next generated number is 101.
            if (!set[i] || vals[i].isNull())
                vals[i] = Value::ofInteger(std::int32_t(++autoNumber));
            else if (vals[i].kind() == ValueKind::Integer && vals[i].integer > std::int64_t(autoNumber))
                autoNumber = std::uint32_t(vals[i].integer);
        } else if (c.autoGuid() && (!set[i] || vals[i].isNull())) {
            // The generator is seeded once per process and shared by all writers.
            static std::mt19937_64 rng{std::random_device{}()};
            std::vector<std::uint8_t> g(16);
            for (auto &b : g)
                b = std::uint8_t(rng());
            // Sets the version nibble to 4 and the variant bits to binary 10. Byte 7 is the high
            // byte of the third group, which is stored little-endian.
            g[7] = std::uint8_t((g[7] & 0x0F) | 0x40);
            g[8] = std::uint8_t((g[8] & 0x3F) | 0x80);
            vals[i] = Value::ofBytes(g);
        }
        // Every column is checked, given or not, so a missing required column fails before any
        // page changes.
        WriterRow::check(t, c, vals[i]);
        if (c.required && vals[i].isNull() && c.type != ColumnType::Boolean)
            throw Error("Column " + quoted(c.name) + " of table " + quoted(t.name) + " needs a value.",
                        Error::Kind::Required);
    }
    // Indexes are checked before relationships; both read entries only and write nothing.
    checkIndexes(s, vals, nullptr, nullptr);
    checkReferences(s, nullptr, &vals);
    // Long values and row size: the row must fit before anything is placed.
    try {
        // From here on pages may change, so any exception drops the whole post in failPost.
        postModified_ = true;
        RawRow raw;
        raw.fields.resize(t.columns.size());
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            raw.fields[i] = WriterRow::encodeField(*pages_, t, t.columns[i], vals[i]);
        std::vector<std::uint8_t> row = WriterRow::join(t, raw);
        if (row.size() > MaxRowSize)
            throw Error("The row is too large for table " + quoted(t.name) + " (" +
                        std::to_string(row.size()) + " bytes).");
        RowRef ref = placeRow(s, row, 0, 0);
        for (std::size_t i = 0; i < t.realIndexes.size(); ++i) {
            const RealIndex &ri = t.realIndexes[i];
            // An index that ignores NULLs gets no entry for a row whose key columns are all NULL.
            if (ri.ignoreNulls() && IndexWriter::allNull(t, ri, vals))
                continue;
            // Entries point at the slot that placeRow returned; update keeps them on that same
            // slot even when the data later moves.
            addEntry(s, i, KeyEntry{IndexWriter::key(t, ri, vals), ref.page, ref.row});
        }
        t.rowCount += 1;
        t.lastAutoNumber = autoNumber;
        s.countersDirty = true;
        finishPost();
        return ref;
    } catch (...) {
        failPost();
        throw;
    }
}

void Writer::update(const std::string &name, RowRef ref, const ColumnValues &changes)
{
    TableState &s = state(name);
    TableDef &t = s.def;
    RowRef dataAt;
    // dataAt is where the row's bytes actually are: the same slot, or the page that a pointer in
    // ref's slot names.
    std::vector<std::uint8_t> oldBytes = readRowBytes(t, ref, &dataAt);
    const SplitRow old(*pages_, decoder(s), oldBytes);
    // The stored raw fields are kept, and only changed columns are encoded again, so long values
    // of unchanged columns are reused as stored.
    RawRow raw = old.raw(t);
    std::vector<Value> oldVals = old.values();
    std::vector<Value> newVals = oldVals;
    std::vector<bool> changed(t.columns.size(), false);
    for (auto &[col, v] : changes) {
        const Column *c = t.column(fromUtf8(col));
        if (!c)
            throw Error("Table " + quoted(t.name) + " has no column " + quoted(col) + ".");
        std::size_t i = std::size_t(c - t.columns.data());
        // Only changed columns are checked, so an existing row that breaks a rule in another
        // column can still be updated.
        WriterRow::check(t, *c, v);
        if (c->required && v.isNull() && c->type != ColumnType::Boolean)
            throw Error("Column " + quoted(c->name) + " of table " + quoted(t.name) + " needs a value.",
                        Error::Kind::Required);
        newVals[i] = v;
        changed[i] = true;
    }
    // Indexes whose key changes.
    std::vector<bool> touched(t.realIndexes.size(), false);
    std::vector<std::vector<std::uint8_t>> newKeys(t.realIndexes.size());
    // An index is touched when any of its columns is among the changed ones.
    for (std::size_t k = 0; k < t.realIndexes.size(); ++k) {
        for (auto &ic : t.realIndexes[k].columns)
            for (std::size_t i = 0; i < t.columns.size(); ++i)
                if (t.columns[i].number == ic.columnNumber && changed[i])
                    touched[k] = true;
    }
    // This check runs before unchanged keys are dropped, so changing an indexed column to its
    // current value still needs a maintainable index.
    refuseUnsupported(s, "changes to indexed columns", &touched);
    for (std::size_t k = 0; k < t.realIndexes.size(); ++k)
        if (touched[k]) {
            newKeys[k] = IndexWriter::key(t, t.realIndexes[k], newVals);
            // An index whose key comes out byte for byte the same needs no entry changes and no
            // further checks.
            if (newKeys[k] == IndexWriter::key(t, t.realIndexes[k], oldVals))
                touched[k] = false;
        }
    // Only touched indexes are checked for NULLs and duplicates, and the row's own entry is
    // excluded.
    checkIndexes(s, newVals, &ref, &touched);
    checkReferences(s, &oldVals, &newVals);

    try {
        postModified_ = true;
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            if (changed[i])
                raw.fields[i] = WriterRow::encodeField(*pages_, t, t.columns[i], newVals[i]);
        std::vector<std::uint8_t> row = WriterRow::join(t, raw);
        if (row.size() > MaxRowSize)
            throw Error("The row is too large for table " + quoted(t.name) + " (" +
                        std::to_string(row.size()) + " bytes).");

        const std::uint8_t *hp = pages_->read(ref.page);
        RowSlot head = rowSlot(hp, ref.row);
        const bool overflowed = head.flags & datapage::OverflowFlag;
        RowSlot dslot = rowSlot(pages_->read(dataAt.page), dataAt.row);
        // A row no larger than its slot is rewritten in place, padded with zeros inside its body
        // to the slot's size. Example: a new 40-byte row in a 48-byte slot gets 8 zeros before its
        // trailer.
        if (row.size() <= dslot.size()) {
            std::vector<std::uint8_t> padded = padRow(t, row, dslot.size());
            std::memcpy(pages_->modify(dataAt.page) + dslot.start, padded.data(), padded.size());
        } else if (std::size_t(freeSpace(pages_->read(dataAt.page))) >= row.size() - dslot.size()) {
            repackPage(pages_->modify(dataAt.page), dataAt.row, row);
        } else {
            // No room on the page: the data moves to another page of the table and the header
            // slot keeps only a pointer, as Jet does.
            if (head.size() < 4) {
                if (std::size_t(freeSpace(hp)) < 4u - head.size())
                    throw Error("The row of table " + quoted(t.name) + " cannot grow here.");
                repackPage(pages_->modify(ref.page), ref.row, std::vector<std::uint8_t>(4, 0));
                head = rowSlot(pages_->read(ref.page), ref.row);
            }
            // The data goes to another page of the table, never ref's own page, flagged as deleted
            // so scans skip it.
            RowRef target = placeRow(s, row, datapage::DeletedFlag, ref.page);
            // Data that had already moved is marked deleted and overflowed in its old slot, and
            // the header now points at the new copy.
            if (overflowed) {
                std::uint8_t *op = pages_->modify(dataAt.page);
                std::uint16_t raw16 = le16(op + datapage::FirstRowOffset + 2 * dataAt.row);
                put16(op + datapage::FirstRowOffset + 2 * dataAt.row, raw16 | datapage::DeletedFlag | datapage::OverflowFlag);
            }
            std::uint8_t *w = pages_->modify(ref.page);
            // The header slot is cleared and then given the target's row number and 24-bit page
            // number, and its overflow flag is set.
            std::memset(w + head.start, 0, head.size());
            w[head.start] = target.row;
            put24(w + head.start + 1, target.page);
            std::uint16_t raw16 = le16(w + datapage::FirstRowOffset + 2 * ref.row);
            put16(w + datapage::FirstRowOffset + 2 * ref.row, raw16 | datapage::OverflowFlag);
        }
        for (std::size_t k = 0; k < t.realIndexes.size(); ++k) {
            if (!touched[k])
                continue;
            auto &es = entries(s, k);
            // Every entry of the row is removed and one is added with the new key, unless the
            // index ignores NULLs and the new key is all NULL.
            eraseRef(es, ref);
            const RealIndex &ri = t.realIndexes[k];
            if (!(ri.ignoreNulls() && IndexWriter::allNull(t, ri, newVals)))
                addEntry(s, k, KeyEntry{newKeys[k], ref.page, ref.row});
            s.indexDirty[k] = true;
        }
        finishPost();
    } catch (...) {
        failPost();
        throw;
    }
}

void Writer::remove(const std::string &name, RowRef ref)
{
    TableState &s = state(name);
    TableDef &t = s.def;
    refuseUnsupported(s, "deletes", nullptr);
    RowRef dataAt;
    std::vector<std::uint8_t> bytes = readRowBytes(t, ref, &dataAt);
    const SplitRow old(*pages_, decoder(s), bytes);
    RawRow raw = old.raw(t);
    std::vector<Value> oldVals = old.values();
    // References to this row are checked before any page changes; there are no new values.
    checkReferences(s, &oldVals, nullptr);
    try {
        postModified_ = true;
        for (std::size_t k = 0; k < t.realIndexes.size(); ++k) {
            // All indexes lose their entries for the row, whatever columns they cover.
            eraseRef(entries(s, k), ref);
            s.indexDirty[k] = true;
        }
        // Sets both the deleted and the overflow flags in the slot's offset word.
        auto flag = [&](RowRef r) {
            std::uint8_t *p = pages_->modify(r.page);
            std::uint16_t raw16 = le16(p + datapage::FirstRowOffset + 2 * r.row);
            put16(p + datapage::FirstRowOffset + 2 * r.row, raw16 | datapage::DeletedFlag | datapage::OverflowFlag);
        };
        flag(ref);
        // Moved data has its own slot, which is flagged as well.
        if (!(dataAt == ref))
            flag(dataAt);
        // The count never goes below zero.
        if (t.rowCount > 0)
            t.rowCount -= 1;
        s.countersDirty = true;
        finishPost();
    } catch (...) {
        failPost();
        throw;
    }
}

void Writer::addEntry(TableState &s, std::size_t index, KeyEntry e)
{
    std::vector<KeyEntry> &es = entries(s, index);
    // Like Access, the definition counts every entry added with a new key and never counts down.
    if (!hasKey(es, e.key, nullptr)) {
        s.def.realIndexes[index].uniqueEntryCount += 1;
        s.countersDirty = true;
    }
    insertSorted(es, std::move(e));
    s.indexDirty[index] = true;
}

void Writer::flush()
{
    // Writes every dirty index list, then the counters of any table whose definition or counters
    // changed.
    for (auto &[page, s] : tables_) {
        bool defChanged = s->defDirty;
        for (std::size_t k = 0; k < s->def.realIndexes.size(); ++k) {
            if (!s->indexDirty[k])
                continue;
            // A dirty list was always loaded before it was marked, so the pointer dereferenced
            // here is set.
            IndexWriter::writeEntries(*pages_, s->def, s->def.realIndexes[k], *s->entries[k]);
            s->indexDirty[k] = false;
        }
        if (defChanged || s->countersDirty)
            WriterTable::writeCounters(*pages_, s->def);
        s->defDirty = false;
        s->countersDirty = false;
    }
}

void Writer::finishPost()
{
    // Inside a group the changes stay cached; commitGroup flushes them and ends the group.
    if (file_ && file_->inGroup()) {
        postModified_ = false;
        return;
    }
    flush();
    if (file_)
        file_->commit();
    postModified_ = false;
}

void Writer::failPost()
{
    // A post that failed after it began to change pages leaves nothing behind: every change
    // since the last commit is dropped (with an open group, the whole group).
    if (!file_)
        throw Error("Internal error while building the database.");
    file_->abandonGroup();
    // Cached entries, counters and decoders would still hold the dropped changes. Clearing them
    // and taking a new epoch makes the next use read everything, catalog included, from the
    // restored pages.
    tables_.clear();
    epoch_ = nextEpoch();
    catalogLoaded_ = false;
    postModified_ = false;
}

void Writer::beginGroup()
{
    if (file_)
        file_->beginGroup();
}

void Writer::commitGroup()
{
    if (!file_)
        return;
    try {
        // Outside a group each post has already been flushed and committed, so only the group's
        // end is asked of the file.
        if (file_->inGroup())
            flush();
        file_->endGroup();
    } catch (...) {
        // A failed commit has given the pages back as they were before the group; the tables'
        // row counts, counters and index entries must follow them, or the next post would
        // write the group's state into the file.
        failPost();
        throw;
    }
}

bool Writer::inGroup() const
{
    // Always false for a writer without a file.
    return file_ && file_->inGroup();
}

void Writer::rollbackGroup()
{
    if (!file_)
        return;
    // Drops the group's changes and every cached table state, so the next use reads the pages as
    // the file restored them.
    file_->abandonGroup();
    tables_.clear();
    epoch_ = nextEpoch();
    catalogLoaded_ = false;
}

} // namespace jet
