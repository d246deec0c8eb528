#include "platform/db/RowSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"

#include "jet/Error.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include <QHash>
#include <QSet>

#include <cmath>

#include <algorithm>

namespace db {

struct RowSet::Rows {
    // The engine drops its table definitions when a write fails and reads them again when
    // asked, so a row set keeps the table's name and looks the definition up each time.
    std::string defName;
    std::vector<jet::RowRef> refs;
    mutable int cachedPos = -1;
    mutable std::vector<jet::Value> cache;
    std::vector<jet::Value> buffer;
    std::vector<bool> changed;
    int posBeforeInsert = 0;
    // Where each value of one column first occurs: every save locates its row by its key, and
    // a scan per save is too slow for large files. Built on the first locate by that column,
    // kept across edits that leave the column alone, dropped when rows move.
    int keyColumn = -1;
    QHash<QString, int> keyIndex;
    // Column positions by the names asked for, as written: reading a grade row asks for some
    // twenty fields by name, and a lookup in the definition compares every column's name
    // without regard to case. A table's columns do not change while it is open.
    mutable QHash<QString, int> columnByName;
    // The place of each row in refs, for rows the file's own index finds; built on the first
    // such find, dropped when rows come, go or move.
    QHash<quint64, int> posOfRef;
    bool posOfRefValid = false;
    // Columns whose index in the file cannot be searched: located through keyIndex.
    QSet<int> noFileIndex;
    // The last text read from each column: classes, subjects and grades repeat from row to
    // row, and an equal text is handed out again instead of being copied once more.
    mutable std::vector<QString> lastText;
    // The table's columns, kept as columnByName is (they do not change while the table is
    // open): finding the definition by the table's name costs more than the read of a number
    // itself. Dropped when the engine's state is taken up again.
    mutable std::vector<jet::Column> columns;
};

namespace {

quint64 refKey(const jet::RowRef &r)
{
    return (quint64(r.page) << 8) | r.row;
}

} // namespace

RowSet::RowSet(Connection &connection) : m_connection(&connection), m_rows(std::make_unique<Rows>())
{
    m_connection->attach(this);
}

RowSet::~RowSet()
{
    if (m_connection)
        m_connection->detach(this);
}

Connection &RowSet::connection() const
{
    if (!m_connection)
        throw Error(QStringLiteral("Die Datenbankverbindung gibt es nicht mehr."));
    return *m_connection;
}

void RowSet::close()
{
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    m_rows = std::make_unique<Rows>();
    m_pos = 0;
    m_tableName.clear();
}

void RowSet::refresh()
{
    if (!isOpen())
        return;
    try {
        jet::Writer &w = connection().writer();
        auto key = [](const jet::RowRef &r) { return (std::uint64_t(r.page) << 8) | r.row; };
        std::vector<std::uint64_t> live;
        for (const jet::RowRef &r : w.rows(m_tableName.toStdString()))
            live.push_back(key(r));
        std::sort(live.begin(), live.end());
        std::vector<jet::RowRef> kept;
        kept.reserve(m_rows->refs.size());
        for (const jet::RowRef &r : m_rows->refs)
            if (std::binary_search(live.begin(), live.end(), key(r)))
                kept.push_back(r);
        m_rows->refs = std::move(kept);
    } catch (const std::exception &) {
        // The table cannot be read any more: the set is closed rather than left showing rows
        // that may be gone.
        close();
        return;
    }
    m_rows->cachedPos = -1;
    m_rows->columns.clear();
    m_rows->keyColumn = -1;
    m_rows->keyIndex.clear();
    m_rows->posOfRefValid = false;
    if (m_pos > int(m_rows->refs.size()))
        m_pos = int(m_rows->refs.size());
}

void RowSet::openRows(const QString &table, std::vector<jet::RowRef> rows)
{
    close();
    std::string name;
    try {
        name = jet::toUtf8(connection().writer().table(table.toStdString()).name);
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
    m_rows->defName = name;
    m_rows->refs = std::move(rows);
    m_tableName = QString::fromStdString(name);
    m_pos = 0;
    m_state = State::Browse;
}

const jet::TableDef &RowSet::definition() const
{
    if (!isOpen() || m_rows->defName.empty())
        throw Error(QStringLiteral("Die Tabelle ist nicht geöffnet."));
    try {
        return connection().writer().table(m_rows->defName);
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
}

std::vector<jet::Value> RowSet::readRow(const jet::RowRef &row) const
{
    try {
        return connection().writer().values(jet::toUtf8(definition().name), row);
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
}

int RowSet::columnIndex(const QString &name) const
{
    auto it = m_rows->columnByName.constFind(name);
    if (it != m_rows->columnByName.constEnd())
        return *it;
    const jet::TableDef &def = definition();
    const jet::Column *c = def.column(name.toStdU16String());
    const int i = c ? int(c - def.columns.data()) : -1;
    m_rows->columnByName.insert(name, i);
    return i;
}

QStringList RowSet::fieldNames() const
{
    QStringList names;
    if (isOpen())
        for (const jet::Column &c : definition().columns)
            names << QString::fromStdU16String(c.name);
    return names;
}

bool RowSet::hasField(const QString &name) const
{
    return isOpen() && columnIndex(name) >= 0;
}

int RowSet::textFieldSize(const QString &name) const
{
    return isOpen() && m_connection ? m_connection->textFieldSize(m_tableName, name) : 0;
}

void RowSet::requireBrowse(const char *what) const
{
    if (!isOpen())
        throw Error(QStringLiteral("%1: die Tabelle ist nicht geöffnet.").arg(QLatin1String(what)));
}

void RowSet::first()
{
    requireBrowse("first");
    if (m_state != State::Browse)
        post();
    m_pos = 0;
}

void RowSet::next()
{
    requireBrowse("next");
    if (m_state != State::Browse)
        post();
    if (m_pos < int(m_rows->refs.size()))
        ++m_pos;
}

bool RowSet::eof() const
{
    return !isOpen() || m_pos >= int(m_rows->refs.size());
}

int RowSet::recordCount() const
{
    return isOpen() ? int(m_rows->refs.size()) : 0;
}

const std::vector<jet::Value> &RowSet::currentValues() const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return m_rows->buffer;
    if (eof())
        throw Error(QStringLiteral("Kein aktueller Datensatz."));
    if (m_rows->cachedPos != m_pos) {
        // The values of the row before are decoded over, for their strings' capacity.
        m_rows->cachedPos = -1;
        try {
            connection().writer().readValues(m_rows->defName, m_rows->refs[std::size_t(m_pos)],
                                             m_rows->cache);
        } catch (const jet::Error &e) {
            throw Error::fromEngine(e);
        }
        m_rows->cachedPos = m_pos;
    }
    return m_rows->cache;
}

const jet::Value &RowSet::field(const QString &name, int *index) const
{
    requireBrowse("field");
    int i = columnIndex(name);
    if (i < 0)
        throw Error(
            QStringLiteral("Das Feld '%1' gibt es in der Tabelle '%2' nicht.").arg(name, m_tableName));
    if (index)
        *index = i;
    return currentValues()[std::size_t(i)];
}

bool RowSet::isNull(const QString &name) const
{
    return field(name).isNull();
}

QString RowSet::sharedText(int index, const jet::Value &v) const
{
    std::vector<QString> &last = m_rows->lastText;
    if (last.size() <= std::size_t(index))
        last.resize(std::size_t(index) + 1);
    QString &text = last[std::size_t(index)];
    // A null text is never handed out for a stored empty one.
    if (text.isNull() || QStringView(text) != QStringView(v.text))
        text = QString::fromStdU16String(v.text);
    return text;
}

QString RowSet::asString(const QString &name) const
{
    int i = -1;
    const jet::Value &v = field(name, &i);
    if (!v.isNull() && v.kind() == jet::ValueKind::Text)
        return sharedText(i, v);
    return fieldvalue::toText(v, column(i));
}

int RowSet::fieldIndex(const QString &name) const
{
    return isOpen() ? columnIndex(name) : -1;
}

QString RowSet::asString(int field, const QString &name) const
{
    if (field < 0)
        return asString(name);
    requireBrowse("field");
    const jet::Value &v = currentValues()[std::size_t(field)];
    if (!v.isNull() && v.kind() == jet::ValueKind::Text)
        return sharedText(field, v);
    return fieldvalue::toText(v, column(field));
}

int RowSet::asInteger(int field, const QString &name) const
{
    if (field < 0)
        return asInteger(name);
    requireBrowse("field");
    return fieldvalue::toInteger(currentValues()[std::size_t(field)], column(field), name);
}

bool RowSet::asBoolean(int field, const QString &name) const
{
    if (field < 0)
        return asBoolean(name);
    requireBrowse("field");
    return fieldvalue::toBoolean(currentValues()[std::size_t(field)], column(field), name);
}

int RowSet::asInteger(const QString &name) const
{
    int i = -1;
    const jet::Value &v = field(name, &i);
    return fieldvalue::toInteger(v, column(i), name);
}

bool RowSet::asBoolean(const QString &name) const
{
    int i = -1;
    const jet::Value &v = field(name, &i);
    return fieldvalue::toBoolean(v, column(i), name);
}

double RowSet::asDateTime(const QString &name) const
{
    int i = -1;
    const jet::Value &v = field(name, &i);
    return fieldvalue::toDateTime(v, column(i), name);
}

bool RowSet::matches(const std::vector<jet::Value> &values, const QList<QPair<int, QVariant>> &keys) const
{
    for (const auto &[i, want] : keys) {
        const jet::Column &c = column(i);
        if (!fieldvalue::equals(values[std::size_t(i)], c, want, QString::fromStdU16String(c.name)))
            return false;
    }
    return true;
}

bool RowSet::locateByFileIndex(int column, const QVariant &value)
{
    const jet::TableDef &def = definition();
    const jet::Column &c = def.columns[std::size_t(column)];
    // Whole numbers only: there the index's order and locate's comparison by value agree.
    if (c.type != jet::ColumnType::Byte && c.type != jet::ColumnType::Integer && c.type != jet::ColumnType::Long)
        return false;
    if (m_rows->noFileIndex.contains(column))
        return false;
    const jet::LogicalIndex *index = def.indexOn(c.name);
    if (!index) {
        m_rows->noFileIndex.insert(column);
        return false;
    }
    bool ok = false;
    const double number = fieldvalue::keyOf(value, c, &ok).toDouble();
    if (!ok || number != std::floor(number) || std::fabs(number) > 2147483647.0)
        return false;
    std::vector<jet::RowRef> hits;
    try {
        hits = connection().writer().lookup(m_rows->defName, jet::toUtf8(index->name),
                                            {jet::Value::ofInteger(std::int64_t(number))});
    } catch (const jet::Error &) {
        // An index this engine cannot search: the column is located the other way from now on.
        m_rows->noFileIndex.insert(column);
        return false;
    }
    if (!m_rows->posOfRefValid) {
        m_rows->posOfRef.clear();
        m_rows->posOfRef.reserve(qsizetype(m_rows->refs.size()));
        for (int p = int(m_rows->refs.size()) - 1; p >= 0; --p)
            m_rows->posOfRef.insert(refKey(m_rows->refs[std::size_t(p)]), p);
        m_rows->posOfRefValid = true;
    }
    // The first of the set's rows that holds the value, as a scan would find it.
    int best = -1;
    for (const jet::RowRef &r : hits) {
        auto it = m_rows->posOfRef.constFind(refKey(r));
        if (it != m_rows->posOfRef.constEnd() && (best < 0 || *it < best))
            best = *it;
    }
    if (best < 0)
        return false;
    std::vector<jet::Value> values = readRow(m_rows->refs[std::size_t(best)]);
    if (!fieldvalue::equals(values[std::size_t(column)], c, value, QString::fromStdU16String(c.name)))
        return false;
    m_pos = best;
    m_rows->cache = std::move(values);
    m_rows->cachedPos = m_pos;
    return true;
}

bool RowSet::locateIndexed(int column, const QVariant &value)
{
    if (locateByFileIndex(column, value))
        return true;
    const jet::Column &c = this->column(column);
    bool ok = false;
    const QString key = fieldvalue::keyOf(value, c, &ok);
    if (!ok)
        return false;
    if (m_rows->keyColumn != column) {
        m_rows->keyIndex.clear();
        for (int p = int(m_rows->refs.size()) - 1; p >= 0; --p) {
            const std::vector<jet::Value> values = readRow(m_rows->refs[std::size_t(p)]);
            bool valid = false;
            const QString k = fieldvalue::keyOf(values[std::size_t(column)], c, &valid);
            if (valid)
                m_rows->keyIndex.insert(k, p);
        }
        m_rows->keyColumn = column;
    }
    auto it = m_rows->keyIndex.constFind(key);
    if (it == m_rows->keyIndex.constEnd())
        return false;
    // Another row set may have changed the row meanwhile: trust the index only when the row
    // still holds the value.
    std::vector<jet::Value> values = readRow(m_rows->refs[std::size_t(*it)]);
    if (!fieldvalue::equals(values[std::size_t(column)], c, value, QString::fromStdU16String(c.name)))
        return false;
    m_pos = *it;
    m_rows->cache = std::move(values);
    m_rows->cachedPos = m_pos;
    return true;
}

bool RowSet::locateKeys(const QList<QPair<QString, QVariant>> &keys)
{
    requireBrowse("locate");
    if (m_state != State::Browse)
        post();
    QList<QPair<int, QVariant>> columns;
    for (const auto &[name, value] : keys) {
        int i = columnIndex(name);
        if (i < 0)
            throw Error(
                QStringLiteral("Das Feld '%1' gibt es in der Tabelle '%2' nicht.").arg(name, m_tableName));
        columns.append({i, value});
    }
    if (columns.size() == 1 && locateIndexed(columns[0].first, columns[0].second))
        return true;
    for (int p = 0; p < int(m_rows->refs.size()); ++p) {
        std::vector<jet::Value> values = readRow(m_rows->refs[std::size_t(p)]);
        if (matches(values, columns)) {
            m_pos = p;
            m_rows->cache = std::move(values);
            m_rows->cachedPos = p;
            return true;
        }
    }
    return false;
}

bool RowSet::locate(const QString &column, const QVariant &value)
{
    return locateKeys({{column, value}});
}

bool RowSet::locate(const QString &column1, const QVariant &value1, const QString &column2,
                    const QVariant &value2)
{
    return locateKeys({{column1, value1}, {column2, value2}});
}

void RowSet::edit()
{
    requireBrowse("edit");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    m_rows->buffer = currentValues(); // throws on an empty set
    m_rows->changed.assign(m_rows->buffer.size(), false);
    m_state = State::Edit;
}

void RowSet::insert()
{
    requireBrowse("insert");
    if (m_state != State::Browse)
        post();
    m_rows->buffer.assign(definition().columns.size(), jet::Value{});
    m_rows->changed.assign(m_rows->buffer.size(), false);
    m_rows->posBeforeInsert = m_pos;
    m_state = State::Insert;
}

void RowSet::post()
{
    requireBrowse("post");
    if (m_state == State::Browse)
        return;
    const jet::TableDef &def = definition();
    jet::ColumnValues values;
    for (std::size_t i = 0; i < m_rows->buffer.size(); ++i)
        if (m_rows->changed[i])
            values.emplace_back(jet::toUtf8(def.columns[i].name), m_rows->buffer[i]);
    try {
        if (m_state == State::Edit) {
            if (m_rows->keyColumn >= 0 && m_rows->changed[std::size_t(m_rows->keyColumn)])
                m_rows->keyColumn = -1;
            if (!values.empty())
                connection().writer().update(m_rows->defName, m_rows->refs[std::size_t(m_pos)], values);
        } else {
            jet::RowRef ref = connection().writer().insert(m_rows->defName, values);
            m_rows->refs.push_back(ref);
            m_rows->keyColumn = -1;
            m_rows->posOfRefValid = false;
            m_pos = int(m_rows->refs.size()) - 1;
        }
    } catch (const jet::Error &e) {
        // The row stays in edit or insert, as it was: the caller decides to cancel. The
        // engine may have dropped what it had begun (and a whole group with it).
        connection().refreshRowSets();
        throw Error::fromEngine(e);
    }
    m_rows->buffer.clear();
    m_rows->changed.clear();
    m_rows->cachedPos = -1;
    m_state = State::Browse;
}

void RowSet::cancel()
{
    if (m_state == State::Insert)
        m_pos = m_rows->posBeforeInsert;
    if (m_state == State::Edit || m_state == State::Insert) {
        m_rows->buffer.clear();
        m_rows->changed.clear();
        m_state = State::Browse;
    }
}

void RowSet::remove()
{
    requireBrowse("delete");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (eof())
        throw Error(QStringLiteral("Kein aktueller Datensatz."));
    try {
        connection().writer().remove(jet::toUtf8(definition().name), m_rows->refs[std::size_t(m_pos)]);
    } catch (const jet::Error &e) {
        connection().refreshRowSets();
        throw Error::fromEngine(e);
    }
    m_rows->refs.erase(m_rows->refs.begin() + m_pos);
    m_rows->keyColumn = -1;
    m_rows->posOfRefValid = false;
    m_rows->cachedPos = -1;
}

int RowSet::writableColumn(const QString &name) const
{
    requireBrowse("set");
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus."));
    int i = columnIndex(name);
    if (i < 0)
        throw Error(
            QStringLiteral("Das Feld '%1' gibt es in der Tabelle '%2' nicht.").arg(name, m_tableName));
    return i;
}

void RowSet::store(int column, jet::Value value)
{
    m_rows->changed[std::size_t(column)] = true;
    m_rows->buffer[std::size_t(column)] = std::move(value);
}

const jet::Column &RowSet::column(int index) const
{
    std::vector<jet::Column> &columns = m_rows->columns;
    if (columns.empty())
        columns = definition().columns;
    return columns[std::size_t(index)];
}

void RowSet::setString(const QString &name, const QString &value)
{
    int i = writableColumn(name);
    store(i, fieldvalue::fromText(value, column(i), name));
}

void RowSet::setInteger(const QString &name, qint64 value)
{
    int i = writableColumn(name);
    store(i, fieldvalue::fromInteger(value, column(i), name));
}

void RowSet::setBoolean(const QString &name, bool value)
{
    int i = writableColumn(name);
    store(i, fieldvalue::fromBoolean(value, column(i), name));
}

void RowSet::setDateTime(const QString &name, double days)
{
    int i = writableColumn(name);
    store(i, fieldvalue::fromDateTime(days, column(i), name));
}

void RowSet::setNull(const QString &name)
{
    store(writableColumn(name), jet::Value{});
}

} // namespace db
