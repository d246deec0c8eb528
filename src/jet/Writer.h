#pragma once

#include "jet/IndexWriter.h"
#include "jet/RowDecoder.h"
#include "jet/WriterRow.h"
#include "jet/WriterTable.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace jet {

// A row named by its header slot; after an overflow the slot points on to the row's data, but
// the name stays the same, and index entries always use it.
struct RowRef {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    bool operator==(const RowRef &) const = default;
};

// One row as stored, split into its fields: what readFields() gives and decodeField() decodes.
struct RowFields {
    std::vector<std::uint8_t> bytes;
    std::vector<FieldRef> fields; // one per column of the table
    // The decoder that split the row, while the writer keeps it (as of its epoch).
    const RowDecoder *decoder = nullptr;
    std::uint64_t epoch = 0;
    // A field's bytes as stored; empty for NULL (and for a Boolean, whose value is its presence).
    Bytes stored(std::size_t column) const;
};

// Values by column name (without regard to case); see Value for how the column takes each.
using ColumnValues = std::vector<std::pair<std::string, Value>>;

// The writing half of the engine. Each insert, update or delete is checked completely first
// (types, sizes, required values, unique and primary keys, enforced relationships, encodable
// index keys) and refused with a jet::Error before anything changes; then its pages are
// committed atomically and durably, unless a group is open, in which case the group's end
// commits all of its posts at once.
class Writer {
public:
    // Opens an existing database for writing: exclusive lock, an interrupted commit rolled
    // back, and files this engine cannot write exactly refused (Jet 3, ACE, encoded pages).
    // The password is checked exactly like on reading ("not a valid password" when wrong).
    // heldFd: see WriterFile; the lock this process holds on the file through it is taken over.
    explicit Writer(const std::string &path, const std::u16string &password = {}, int heldFd = -1);
    // Works on pages held elsewhere (creation of a new database in memory); commits only flush.
    explicit Writer(WriterPages &pages);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // User tables, in catalog order.
    std::vector<std::string> tableNames();
    // The definition of a table (user or system), by name without regard to case.
    const TableDef &table(const std::string &name);

    RowRef insert(const std::string &table, const ColumnValues &values);
    void update(const std::string &table, RowRef row, const ColumnValues &changes);
    void remove(const std::string &table, RowRef row);

    // Live rows of a table in page order, and their values (one per column of table()).
    std::vector<RowRef> rows(const std::string &table);
    std::vector<Value> values(const std::string &table, RowRef row);
    // The same in two steps, for a reader of some of a row's columns: the row is read (copied)
    // and split once, and only the fields asked for are decoded, into values whose elements
    // a reader of many rows reuses. A long value (memo, OLE) is read from its own pages when
    // decoded, which a change to the file may have changed since the row was read: one that
    // must be of the same moment as the rest is decoded at once.
    void readFields(const std::string &table, RowRef row, RowFields &out);
    void decodeField(const std::string &table, const RowFields &row, std::size_t column, Value &out);
    // Rows whose columns equal the given values (typed by the column; text compared exactly).
    // A scan; use lookup() where an index covers the columns.
    std::vector<RowRef> find(const std::string &table, const ColumnValues &where);
    // Rows whose key in the named index (logical index name, e.g. "PrimaryKey") equals the
    // values given for the index's columns, in the index's order. Text keys compare as the
    // index does (without regard to case and accents' weight), like Jet's own Seek.
    std::vector<RowRef> lookup(const std::string &table, const std::string &index,
                               const std::vector<Value> &key);

    // Several posts in one commit (the import). rollbackGroup forgets all posts of the group.
    void beginGroup();
    void commitGroup();
    void rollbackGroup();
    // Whether a group is open. A post that fails after it began to change pages drops the
    // whole group, so a caller can tell such a failure from a refusal.
    bool inGroup() const;

    // Used by creation: registers a table whose definition pages were just written.
    void addTableDefinition(const TableDef &table);
    WriterPages &pages() { return *pages_; }
    // Writes cached index pages and definitions (creation calls this before saving).
    void flush();

    // The rollback journal a writer keeps beside the database at path (see Journal.h).
    static std::string journalPath(const std::string &path);
    // Removes the journal beside a database that no writer holds (a copy put in its place makes
    // it meaningless) and syncs the folder. Throws jet::Error when it cannot be removed.
    static void removeJournal(const std::string &path);
    // Syncs the folder that holds path, so that a file renamed or created there survives a crash.
    // Throws jet::Error when it cannot be synced.
    static void syncFolder(const std::string &path);

private:
    struct TableState;
    TableState &state(const std::string &name);
    TableState &stateByPage(std::uint32_t tdefPage);
    const RowDecoder &decoder(TableState &s);
    void loadCatalog();
    std::vector<RowRef> rowsOf(TableState &s);
    void finishPost();
    void failPost();
    std::vector<KeyEntry> &entries(TableState &s, std::size_t realIndex);
    void addEntry(TableState &s, std::size_t realIndex, KeyEntry entry);
    std::vector<std::uint8_t> readRowBytes(const TableDef &t, RowRef ref, RowRef *dataAt = nullptr);
    RowRef placeRow(TableState &s, const std::vector<std::uint8_t> &row, std::uint16_t flags,
                    std::uint32_t avoidPage);
    void checkIndexes(TableState &s, const std::vector<Value> &values, const RowRef *self,
                      const std::vector<bool> *onlyIndexes);
    void checkReferences(TableState &s, const std::vector<Value> *oldValues,
                         const std::vector<Value> *newValues);
    void refuseUnsupported(TableState &s, const char *what, const std::vector<bool> *onlyIndexes);

    std::unique_ptr<WriterFile> file_;
    WriterPages *pages_ = nullptr;
    bool catalogLoaded_ = false;
    std::vector<std::pair<std::u16string, std::uint32_t>> catalog_; // all tables: name, tdef page
    std::vector<std::string> userTables_;
    std::map<std::uint32_t, std::vector<std::u16string>> required_; // by tdef page: "Required" columns
    std::map<std::uint32_t, std::unique_ptr<TableState>> tables_;
    // state(): the table name last looked up and its definition page (empty: none).
    std::string lastName_;
    std::uint32_t lastPage_ = 0;
    // Changes whenever the tables' states are dropped: a RowFields of another epoch names a
    // decoder that may be gone. Set in the constructors.
    std::uint64_t epoch_ = 0;
    bool postModified_ = false;
};

} // namespace jet
