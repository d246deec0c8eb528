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
#include <cstring>

#include <algorithm>

namespace db {

struct RowSet::Rows {
    // The engine drops its table definitions when a write fails and reads them again when
    // asked, so a row set keeps the table's name and looks the definition up each time.
    std::string defName;
    std::vector<jet::RowRef> refs;
    mutable int cachedPos = -1;
    mutable std::vector<jet::Value> cache;
    // The row at cachedPos as read, split into its fields: a reader that asks for twenty of a
    // grade row's eighty-odd columns has only those decoded. decoded[i] tells that cache[i]
    // holds column i's value; a row a locate read whole has all of them.
    mutable jet::RowFields fields;
    mutable std::vector<char> decoded;
    // Texts by their bytes as stored, a few per column, placed by a hash of those bytes: the
    // classes, subjects and grades of thousands of rows are a few dozen texts, each decoded
    // once and then handed out again. Equal bytes are always the same text.
    struct StoredText {
        std::string stored;
        QString text; // null: the slot is empty
    };
    mutable std::vector<std::vector<StoredText>> storedTexts;
    // Per column, the slot of the text read last: the row after mostly holds the same class,
    // subject or grade, found there without hashing its bytes.
    mutable std::vector<std::uint8_t> lastSlot;
    // What each column holds, for the reads that look at every field: kept and dropped with
    // columns.
    enum Kind : std::uint8_t { Other, Text, LongValue, Byte, Short, Long, Boolean };
    mutable std::vector<Kind> kinds;
    mutable std::vector<std::size_t> longValueColumns;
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

constexpr std::size_t kStoredTextSlots = 64;

// Whether n bytes at a and b are the same; inline, as most stored texts are a few bytes long
// and a row has a dozen of them.
[[gnu::always_inline]] inline bool sameBytes(const std::uint8_t *a, const std::uint8_t *b, std::size_t n)
{
    auto load = [](const std::uint8_t *p, auto word) {
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (load(a + i, std::uint64_t()) != load(b + i, std::uint64_t()))
                return false;
        return load(a + n - 8, std::uint64_t()) == load(b + n - 8, std::uint64_t());
    }
    if (n >= 4)
        return load(a, std::uint32_t()) == load(b, std::uint32_t()) &&
               load(a + n - 4, std::uint32_t()) == load(b + n - 4, std::uint32_t());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The slot of a stored text: from its length and its first and last eight bytes, which tell
// apart the texts of one column well enough at a fraction of the cost of hashing them whole.
std::size_t slotOf(jet::Bytes stored)
{
    const std::size_t n = stored.size();
    std::uint64_t h = n;
    if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, stored.data(), 8);
        std::memcpy(&tail, stored.data() + n - 8, 8);
        h ^= head * 0x9E3779B97F4A7C15ull;
        h ^= (tail + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
    } else if (n > 0) {
        std::uint64_t all = 0;
        std::memcpy(&all, stored.data(), n);
        h ^= all * 0x9E3779B97F4A7C15ull;
    }
    h ^= h >> 29;
    return std::size_t(h % kStoredTextSlots);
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
    m_rows->kinds.clear();
    m_rows->longValueColumns.clear();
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

void RowSet::readCurrent() const
{
    if (m_rows->cachedPos == m_pos && m_pos < int(m_rows->refs.size()))
        return;
    if (eof())
        throw Error(QStringLiteral("Kein aktueller Datensatz."));
    m_rows->cachedPos = -1;
    std::vector<Rows::Kind> &kinds = m_rows->kinds;
    if (kinds.empty()) {
        const std::size_t count = definition().columns.size();
        for (std::size_t i = 0; i < count; ++i) {
            using ct = jet::ColumnType;
            const ct type = column(int(i)).type;
            kinds.push_back(type == ct::Text                      ? Rows::Text
                            : type == ct::Memo || type == ct::Ole ? Rows::LongValue
                            : type == ct::Byte                    ? Rows::Byte
                            : type == ct::Integer                 ? Rows::Short
                            : type == ct::Long                    ? Rows::Long
                            : type == ct::Boolean                 ? Rows::Boolean
                                                                  : Rows::Other);
            if (kinds.back() == Rows::LongValue)
                m_rows->longValueColumns.push_back(i);
        }
    }
    try {
        jet::Writer &w = connection().writer();
        w.readFields(m_rows->defName, m_rows->refs[std::size_t(m_pos)], m_rows->fields);
        const std::size_t n = m_rows->fields.fields.size();
        if (n != kinds.size())
            throw Error(QStringLiteral("Die Spalten der Tabelle '%1' haben sich geändert.").arg(m_tableName));
        if (m_rows->storedTexts.size() < n) {
            m_rows->storedTexts.resize(n);
            m_rows->lastSlot.resize(n);
        }
        // The values of the row before are decoded over, for their strings' capacity.
        m_rows->cache.resize(n);
        m_rows->decoded.assign(n, 0);
        // A long value lies on pages of its own, which a post through another row set may
        // change before the field is asked for: it is read with the row.
        for (std::size_t i : m_rows->longValueColumns) {
            w.decodeField(m_rows->defName, m_rows->fields, i, m_rows->cache[i]);
            m_rows->decoded[i] = 1;
        }
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
    m_rows->cachedPos = m_pos;
}

const jet::Value &RowSet::value(int index) const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return m_rows->buffer[std::size_t(index)];
    if (m_rows->cachedPos != m_pos)
        readCurrent();
    const std::size_t i = std::size_t(index);
    if (!m_rows->decoded[i]) {
        try {
            connection().writer().decodeField(m_rows->defName, m_rows->fields, i, m_rows->cache[i]);
        } catch (const jet::Error &e) {
            throw Error::fromEngine(e);
        }
        m_rows->decoded[i] = 1;
    }
    return m_rows->cache[i];
}

const std::vector<jet::Value> &RowSet::currentValues() const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return m_rows->buffer;
    readCurrent();
    for (std::size_t i = 0; i < m_rows->cache.size(); ++i)
        if (!m_rows->decoded[i])
            value(int(i));
    return m_rows->cache;
}

void RowSet::keepRow(int pos, std::vector<jet::Value> values)
{
    m_pos = pos;
    m_rows->decoded.assign(values.size(), 1);
    m_rows->cache = std::move(values);
    m_rows->cachedPos = pos;
}

int RowSet::requireField(const QString &name) const
{
    requireBrowse("field");
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(
            QStringLiteral("Das Feld '%1' gibt es in der Tabelle '%2' nicht.").arg(name, m_tableName));
    return i;
}

const jet::Value &RowSet::field(const QString &name, int *index) const
{
    const int i = requireField(name);
    if (index)
        *index = i;
    return value(i);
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

QString RowSet::storedText(int index) const
{
    // The field's bytes as RowFields::stored gives them, taken here without a call: this runs
    // for most fields of every row.
    const jet::FieldRef &f = m_rows->fields.fields[std::size_t(index)];
    const jet::Bytes stored =
        f.present && f.size ? jet::Bytes(m_rows->fields.bytes).subspan(f.offset, f.size) : jet::Bytes();
    auto &entries = m_rows->storedTexts[std::size_t(index)];
    if (entries.empty())
        entries.resize(kStoredTextSlots);
    auto holds = [&stored](const Rows::StoredText &slot) {
        return !slot.text.isNull() && slot.stored.size() == stored.size() &&
               sameBytes(reinterpret_cast<const std::uint8_t *>(slot.stored.data()), stored.data(),
                         stored.size());
    };
    std::uint8_t &last = m_rows->lastSlot[std::size_t(index)];
    if (holds(entries[last]))
        return entries[last].text;
    last = std::uint8_t(slotOf(stored));
    Rows::StoredText &slot = entries[last];
    if (holds(slot))
        return slot.text;
    // Decoded straight into the text that is handed out; never null, also when stored empty:
    // a null text is a NULL.
    QString text(qsizetype(jet::decodedTextBound(stored)), Qt::Uninitialized);
    text.resize(qsizetype(jet::decodeText(stored, reinterpret_cast<char16_t *>(text.data()))));
    slot.stored.assign(reinterpret_cast<const char *>(stored.data()), stored.size());
    slot.text = text;
    return text;
}

QString RowSet::textOf(int i) const
{
    if (m_state == State::Browse) {
        if (m_rows->cachedPos != m_pos)
            readCurrent();
        // A text not yet decoded is taken from its stored bytes, without a value between (a
        // row a locate read has all of its values decoded); a NULL is the null text.
        if (!m_rows->decoded[std::size_t(i)] && m_rows->kinds[std::size_t(i)] == Rows::Text)
            return m_rows->fields.fields[std::size_t(i)].present ? storedText(i) : QString();
    }
    const jet::Value &v = value(i);
    if (!v.isNull() && v.kind() == jet::ValueKind::Text)
        return sharedText(i, v);
    return fieldvalue::toText(v, column(i));
}

bool RowSet::storedNumber(int index, int &number) const
{
    const std::size_t i = std::size_t(index);
    if (m_rows->decoded[i])
        return false;
    const jet::FieldRef &f = m_rows->fields.fields[i];
    const std::uint8_t *d = m_rows->fields.bytes.data() + f.offset;
    switch (m_rows->kinds[i]) {
    case Rows::Boolean:
        // A flag is its presence, never NULL.
        number = f.present ? 1 : 0;
        return true;
    case Rows::Byte:
    case Rows::Short:
    case Rows::Long: {
        if (!f.present) {
            number = 0;
            return true;
        }
        const std::size_t size = m_rows->kinds[i] == Rows::Byte ? 1 : m_rows->kinds[i] == Rows::Short ? 2 : 4;
        // A field shorter than its type is left to the engine, which reports the damage.
        if (f.size < size || std::size_t(f.offset) + size > m_rows->fields.bytes.size())
            return false;
        number = size == 1   ? int(d[0])
                 : size == 2 ? int(std::int16_t(std::uint16_t(d[0] | (d[1] << 8))))
                             : int(std::int32_t(std::uint32_t(d[0]) | (std::uint32_t(d[1]) << 8) |
                                                (std::uint32_t(d[2]) << 16) | (std::uint32_t(d[3]) << 24)));
        return true;
    }
    default:
        return false;
    }
}

void RowSet::readFields(const std::vector<FieldRead> &fields, FieldResult *out) const
{
    requireBrowse("field");
    const bool browse = m_state == State::Browse;
    if (browse && m_rows->cachedPos != m_pos)
        readCurrent();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const FieldRead &f = fields[k];
        FieldResult &r = out[k];
        if (f.index < 0 || !browse) {
            // Read as one field at a time does: by name when the table lacks the field, from
            // the edit buffer while editing.
            switch (f.as) {
            case ReadAs::String:
                r.text = asString(f.index, f.name);
                break;
            case ReadAs::Integer:
                r.number = asInteger(f.index, f.name);
                break;
            case ReadAs::Boolean:
                r.number = asBoolean(f.index, f.name) ? 1 : 0;
                break;
            }
            continue;
        }
        switch (f.as) {
        case ReadAs::String:
            r.text = textOf(f.index);
            break;
        case ReadAs::Integer:
            if (m_rows->kinds[std::size_t(f.index)] == Rows::Boolean || !storedNumber(f.index, r.number))
                r.number = fieldvalue::toInteger(value(f.index), column(f.index), f.name);
            break;
        case ReadAs::Boolean: {
            int n = 0;
            if (m_rows->kinds[std::size_t(f.index)] != Rows::Boolean || !storedNumber(f.index, n))
                n = fieldvalue::toBoolean(value(f.index), column(f.index), f.name) ? 1 : 0;
            r.number = n;
            break;
        }
        }
    }
}

QString RowSet::asString(const QString &name) const
{
    return textOf(requireField(name));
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
    return textOf(field);
}

int RowSet::asInteger(int field, const QString &name) const
{
    if (field < 0)
        return asInteger(name);
    requireBrowse("field");
    return fieldvalue::toInteger(value(field), column(field), name);
}

bool RowSet::asBoolean(int field, const QString &name) const
{
    if (field < 0)
        return asBoolean(name);
    requireBrowse("field");
    return fieldvalue::toBoolean(value(field), column(field), name);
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
    keepRow(best, std::move(values));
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
    keepRow(*it, std::move(values));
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
            keepRow(p, std::move(values));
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
