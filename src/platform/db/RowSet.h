#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace jet {
class Value;
struct TableDef;
struct Column;
struct RowRef;
} // namespace jet

namespace db {

class Connection;

// A static set of rows of one table with a current row: what an opened table or query gives.
// The set of rows is fixed when it opens (rows it inserts itself are added, rows it deletes
// removed); the values of a row are read from the file when the row becomes current.
//
// Fields are addressed by column name without regard to case. Reading a NULL gives the empty
// text, 0, False or the date 0; a column the table lacks is an error for every read and write,
// and hasField tells beforehand whether it is there.
class RowSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    virtual ~RowSet();
    RowSet(const RowSet &) = delete;
    RowSet &operator=(const RowSet &) = delete;

    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Drops pending changes and forgets the rows.
    void close();

    QString tableName() const { return m_tableName; }
    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    // The most characters the text field takes (Connection::textFieldSize); 0 when it has no
    // such limit or the set is not open.
    int textFieldSize(const QString &name) const;

    // Navigation. eof() is true past the last row and for an empty set.
    void first();
    void next();
    bool eof() const;
    int recordCount() const;
    int recNo() const { return m_pos; }

    // Moves to the first row whose columns equal the values: text compared without regard to
    // case, numbers by value, NULL equal to nothing. Not found: false, the current row stays.
    bool locate(const QString &column, const QVariant &value);
    bool locate(const QString &column1, const QVariant &value1, const QString &column2,
                const QVariant &value2);

    bool isNull(const QString &name) const;
    QString asString(const QString &name) const;
    int asInteger(const QString &name) const;
    bool asBoolean(const QString &name) const;
    double asDateTime(const QString &name) const;

    // Reads by position, for a loop over many rows that looks its fields up once: fieldIndex
    // gives the position (-1 when the table lacks the field, or the set is closed), the reads
    // take it with the name asked for, which their errors quote. A position of -1 reads by
    // the name, and so fails as the reads by name do.
    int fieldIndex(const QString &name) const;
    QString asString(int field, const QString &name) const;
    int asInteger(int field, const QString &name) const;
    bool asBoolean(int field, const QString &name) const;

    // Many fields of the current row in one call, for a loop over tens of thousands of rows:
    // the set and its row are checked once per row, not once per field, and whole numbers and
    // flags are taken from the row as stored without a value built for each. out[k] receives
    // what asString, asInteger or asBoolean by position gives for fields[k] (the text or the
    // number; a flag as 0 or 1), and a field of position -1 fails as those reads do.
    enum class ReadAs : std::uint8_t { String, Integer, Boolean };
    struct FieldRead {
        int index;
        QString name;
        ReadAs as;
    };
    struct FieldResult {
        QString text;
        int number = 0;
    };
    void readFields(const std::vector<FieldRead> &fields, FieldResult *out) const;

    // Editing: edit() or insert(), the setters, then post() or cancel(). Setters outside
    // edit or insert are an error. Leaving the row (first, next, locate, insert) posts it; a
    // post the file refuses throws and leaves the row in edit or insert.
    void edit();
    void insert();
    void post();
    void cancel();
    // Deletes the current row; the row after it becomes current.
    void remove();

    void setString(const QString &name, const QString &value);
    void setInteger(const QString &name, qint64 value);
    void setBoolean(const QString &name, bool value);
    void setDateTime(const QString &name, double days);
    void setNull(const QString &name);

protected:
    explicit RowSet(Connection &connection);
    // Opens the rows of table in the given order (a Table passes all rows, a Query its hits).
    void openRows(const QString &table, std::vector<jet::RowRef> rows);
    // Throws db::Error when the connection was destroyed before this row set.
    Connection &connection() const;
    const jet::TableDef &definition() const;
    // Raw values of a row, one per column of definition().
    std::vector<jet::Value> readRow(const jet::RowRef &row) const;
    int columnIndex(const QString &name) const;
    const jet::Column &column(int index) const;

private:
    friend class Connection;
    // The current row's value of the named field; index, when given, receives its column.
    // The position of the named field; throws when the table is not open or has no such field.
    int requireField(const QString &name) const;
    const jet::Value &field(const QString &name, int *index = nullptr) const;
    // The text of a text value, shared with the last one read from the same column when equal.
    QString sharedText(int index, const jet::Value &value) const;
    // The text of a text field as stored in the current row, shared with an earlier read of the
    // same stored bytes in that column.
    QString storedText(int index) const;
    // Every value of the current row (the edit buffer while editing).
    const std::vector<jet::Value> &currentValues() const;
    // Makes the current row the one read, its fields split but not yet decoded.
    void readCurrent() const;
    // One value of the current row (of the edit buffer while editing), decoded when first asked.
    const jet::Value &value(int index) const;
    QString textOf(int index) const;
    // A whole number or flag of the current row read from its stored bytes; false when the
    // field must be read through its value (decoded already, another type, a damaged size).
    bool storedNumber(int index, int &number) const;
    // A row read whole (by a locate) becomes the current one.
    void keepRow(int pos, std::vector<jet::Value> values);
    bool matches(const std::vector<jet::Value> &values, const QList<QPair<int, QVariant>> &keys) const;
    bool locateKeys(const QList<QPair<QString, QVariant>> &keys);
    bool locateIndexed(int column, const QVariant &value);
    // Through the file's own index on the column, when it has one that can be searched; false
    // (nothing changed) when that finds no row of this set holding the value.
    bool locateByFileIndex(int column, const QVariant &value);
    int writableColumn(const QString &name) const;
    void store(int column, jet::Value value);

    void requireBrowse(const char *what) const;
    // Takes up the file's state after the engine dropped changes: no cached values, no rows
    // that are gone. Pending edits stay.
    void refresh();

    Connection *m_connection;
    QString m_tableName;
    State m_state = State::Inactive;
    struct Rows;
    std::unique_ptr<Rows> m_rows;
    int m_pos = 0;
};

} // namespace db
