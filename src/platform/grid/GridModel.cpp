/*
 * Keeps the grid's rows of text cells and optional check boxes, and offers Qt views only the rows
 * after the fixed row that pass the active filter; m_shown maps a shown index to its real row and
 * m_shownPos maps back. Changes to structure pass through begin/endStructureChange, which inside a
 * beginUpdate/endUpdate pair only mark the shown list stale, so the view gets a single reset at
 * the outermost end. Each row also keeps the widths and height the fitters measured, and each
 * column keeps a ColumnFit (widest width, cells at it, rows pending) and a TextFits hash table of
 * results by text. An edit forgets the cell's measurement and either queues its row on the
 * column's fit or drops that fit. Sorting prepares every key once per row, reorders the stored
 * rows with a stable merge of runs, and remembers the keys until a sorted column changes.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/Wildcard.h"
#include "platform/os/Locale.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace grid {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The same wildcard matcher that setMatcher falls back to when it is handed an empty function.
    m_matcher = [](const QString &text, const QString &pattern, bool cs) {
        return matchesWildcard(text, pattern, cs);
    };
}

// Cells always match the column count; checks stay empty for rows that have no box at all, and
// otherwise are grown with -1 (no box) or cut to match.
void GridModel::ensureColumns(Row &row) const
{
    if (row.cells.size() != m_columns)
        row.cells.resize(m_columns);
    if (!row.checks.isEmpty() && row.checks.size() != m_columns)
        row.checks.resize(m_columns, qint8(-1));
}

// One reset for the view, or, inside an update, only a mark that the shown rows must be worked out
// again.
void GridModel::structureChanged()
{
    beginStructureChange();
    endStructureChange();
}

void GridModel::beginStructureChange()
{
    // beginUpdate has already opened a reset for the whole update, so a second one is not opened
    // inside it.
    if (m_updateDepth == 0)
        beginResetModel();
}

void GridModel::endStructureChange()
{
    // Inside an update the view hears of the result once at the end; the shown rows are
    // worked out again when someone asks for them before.
    if (m_updateDepth > 0) {
        m_shownStale = true;
        return;
    }
    rebuildShown();
    endResetModel();
}

void GridModel::setColumns(int count)
{
    sortChanged();
    count = std::max(0, count);
    if (count == m_columns)
        return;
    beginStructureChange();
    // The widths list of each row is laid out by column, so it and the height are forgotten, and
    // every column fit is dropped.
    m_columns = count;
    for (Row &row : m_rows) {
        ensureColumns(row);
        row.widths.clear();
        row.height = -1;
        m_heightsStale = true;
        restamp(row);
    }
    invalidateFits();
    endStructureChange();
}

void GridModel::setRows(int count)
{
    sortChanged();
    count = std::max(0, count);
    if (count == rows())
        return;
    beginStructureChange();
    const int old = rows();
    // Shrinking drops the last rows; rows that grow the list get the column count and a fresh
    // stamp.
    m_rows.resize(count);
    for (int r = old; r < count; ++r) {
        ensureColumns(m_rows[r]);
        restamp(m_rows[r]);
    }
    endStructureChange();
}

void GridModel::setFixedRows(int count)
{
    // At most one fixed row, the header row, which headerData reads and which is never among the
    // shown rows.
    count = std::clamp(count, 0, 1);
    if (count == m_fixedRows)
        return;
    beginStructureChange();
    m_fixedRows = count;
    endStructureChange();
}

void GridModel::insertRowAt(int row)
{
    sortChanged();
    // A row past the end is clamped to rows(), so the new row is appended.
    row = std::clamp(row, 0, rows());
    beginStructureChange();
    Row fresh;
    ensureColumns(fresh);
    restamp(fresh);
    m_rows.insert(row, fresh);
    endStructureChange();
}

void GridModel::removeRowAt(int row)
{
    sortChanged();
    if (row < 0 || row >= rows())
        return;
    beginStructureChange();
    m_rows.removeAt(row);
    endStructureChange();
}

void GridModel::moveRowTo(int from, int to)
{
    sortChanged();
    if (from < 0 || from >= rows() || to < 0 || to >= rows() || from == to)
        return;
    beginStructureChange();
    // QList::move takes the row out and puts it so that it ends at index to: moving 0 to 2 in
    // A,B,C gives B,C,A.
    m_rows.move(from, to);
    endStructureChange();
}

void GridModel::clearCells()
{
    sortChanged();
    beginStructureChange();
    for (Row &row : m_rows) {
        row.cells = QStringList();
        row.checks.clear();
        row.widths.clear();
        row.height = -1;
        m_heightsStale = true;
        ensureColumns(row);
        restamp(row);
    }
    invalidateFits();
    endStructureChange();
}

QString GridModel::cell(int column, int row) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return {};
    return m_rows[row].cells.value(column);
}

const QString &GridModel::cellText(int column, int row) const
{
    // A reference is handed back, so out-of-range cells share one empty string that outlives the
    // call.
    static const QString none;
    if (row < 0 || row >= rows() || column < 0 || column >= m_rows[row].cells.size())
        return none;
    return m_rows[row].cells[column];
}

void GridModel::setCell(int column, int row, const QString &text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    Row &r = m_rows[row];
    // An unchanged text leaves the stamp, the sort, the measurements and the view untouched.
    if (r.cells[column] == text)
        return;
    r.cells[column] = text;
    // An empty list of stamp columns means every column counts toward the row's stamp.
    if (m_stampColumns.isEmpty() || m_stampColumns.contains(column))
        restamp(r);
    sortChanged(column);
    // The width measured before this edit is read before it is reset to -1, so the column fit can
    // tell whether the cell was at the column's widest.
    const int oldWidth = r.widths.value(column, -1);
    if (column < r.widths.size())
        r.widths[column] = -1;
    r.height = -1;
    m_heightsStale = true;
    // The fixed row is not a shown row, so it plays no part in a column's widest width.
    if (row >= m_fixedRows)
        cellWidthChanged(column, row, oldWidth);
    if (m_updateDepth > 0)
        return;
    // The header row is no model row; the view learns of it through headerDataChanged.
    if (row < m_fixedRows) {
        emit headerDataChanged(Qt::Horizontal, column, column);
        return;
    }
    const int shown = shownIndexOfReal(row);
    if (shown >= 0)
        announce(shown, column, column);
}

void GridModel::announceRow(int row)
{
    // The whole row is announced, for changes that can alter any of its cells' looks.
    if (m_updateDepth > 0 || row < m_fixedRows || m_columns <= 0)
        return;
    const int shown = shownIndexOfReal(row);
    if (shown >= 0)
        announce(shown, 0, m_columns - 1);
}

void GridModel::announce(int shown, int left, int right)
{
    // Between beginCellChanges and endCellChanges the span grows to the bounding box of all cells
    // announced: cells at (shown 3, column 2) and (shown 7, column 0) end as one dataChanged from
    // (3,0) to (7,2).
    if (m_changeDepth == 0) {
        emit dataChanged(index(shown, left), index(shown, right));
        return;
    }
    // top above bottom marks an empty span, the state endCellChanges leaves behind (0 and -1).
    if (m_changedTop > m_changedBottom) {
        m_changedTop = m_changedBottom = shown;
        m_changedLeft = left;
        m_changedRight = right;
        return;
    }
    m_changedTop = std::min(m_changedTop, shown);
    m_changedBottom = std::max(m_changedBottom, shown);
    m_changedLeft = std::min(m_changedLeft, left);
    m_changedRight = std::max(m_changedRight, right);
}

void GridModel::beginCellChanges()
{
    ++m_changeDepth;
}

void GridModel::endCellChanges()
{
    // An unbalanced end is ignored; only the outermost end emits.
    if (m_changeDepth == 0 || --m_changeDepth > 0)
        return;
    // Rows or columns may have gone since: what is left of the span is announced.
    const int bottom = std::min(m_changedBottom, int(shownCount()) - 1);
    const int right = std::min(m_changedRight, m_columns - 1);
    const int top = m_changedTop, left = m_changedLeft;
    m_changedTop = 0;
    m_changedBottom = -1;
    if (top <= bottom && left <= right)
        emit dataChanged(index(top, left), index(bottom, right));
}

int GridModel::measuredWidth(int column, int row) const
{
    if (row < 0 || row >= rows() || column < 0)
        return -1;
    return m_rows[row].widths.value(column, -1);
}

void GridModel::setMeasuredWidth(int column, int row, int width) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    measuredWidthsOf(row)[column] = width;
}

int GridModel::measuredHeight(int row) const
{
    if (row < 0 || row >= rows())
        return -1;
    return m_rows[row].height;
}

void GridModel::setMeasuredHeight(int row, int height) const
{
    if (row >= 0 && row < rows())
        m_rows[row].height = height;
}

void GridModel::forgetMeasuredWidths()
{
    for (const Row &row : m_rows) {
        row.widths.clear();
        // The text tables are emptied below as well, so the next fit measures each text anew.
        row.height = -1;
        m_heightsStale = true;
    }
    m_textFits.clear();
    invalidateFits();
}

int *GridModel::sizedWidths(int row) const
{
    // The list is grown to twice the column count with -1 for unmeasured, and a pointer to its
    // storage is returned; it holds only until the row's widths are next resized or cleared.
    QList<int> &w = m_rows[row].widths;
    if (w.size() < 2 * m_columns)
        w.resize(2 * m_columns, -1);
    return w.data();
}

size_t GridModel::TextFits::hashOf(const QString &text)
{
    // Four UTF-16 units at a time, each step's high bits folded into its low ones, which the
    // slots use.
    constexpr quint64 K = 0x9E3779B97F4A7C15ull;
    const char *p = reinterpret_cast<const char *>(text.constData());
    size_t bytes = size_t(text.size()) * sizeof(char16_t);
    // The byte count seeds the hash, so texts that share their first blocks but differ in length
    // start apart.
    quint64 h = K ^ bytes;
    // "Maths" is five units, ten bytes: one eight-byte block here and a tail of one unit below.
    for (; bytes >= 8; bytes -= 8, p += 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * K;
        h ^= h >> 32;
    }
    if (bytes > 0) {
        // Up to three units, gathered one by one: most texts of a grid are that short.
        const char16_t *c = reinterpret_cast<const char16_t *>(p);
        quint64 v = 0;
        for (size_t i = 0; i < bytes / sizeof(char16_t); ++i)
            v |= quint64(c[i]) << (16 * i);
        h = (h ^ v) * K;
    }
    h ^= h >> 29;
    h *= K;
    // The high half feeds the slot tag in slotOf and the low half the slot index, so the last fold
    // mixes both halves into the index.
    return size_t(h ^ (h >> 32));
}

// A slot holds the hash's high 32 bits as a tag and, in its low 32 bits, the entry index plus one;
// 0 marks a free slot. Linear probing wraps by mask, the slot count being a power of two. It
// returns the slot of an equal text or the first free slot, and a free slot is always met since
// findOrAdd keeps at most half taken.
qsizetype GridModel::TextFits::slotOf(const QString &text, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const quint64 tag = quint64(hash) & ~0xFFFFFFFFull;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = m_slots[i];
        if (slot == 0)
            return qsizetype(i);
        // A differing tag skips the entry without comparing its text.
        if ((slot & ~0xFFFFFFFFull) != tag)
            continue;
        const Entry &e = m_entries[size_t(quint32(slot)) - 1];
        if (e.hash == hash && sameText(e.text, text))
            return qsizetype(i);
    }
}

qsizetype GridModel::TextFits::find(const QString &text, size_t hash) const
{
    // A free slot's low bits are 0, so a missing text yields -1, as does a table that has no slots
    // yet.
    return m_slots.empty() ? -1 : qsizetype(quint32(m_slots[size_t(slotOf(text, hash))])) - 1;
}

qsizetype GridModel::TextFits::findOrAdd(const QString &text, size_t hash)
{
    // At most half of the slots are taken, so a search ends soon at a free one.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        grow();
    // The slot reference is taken only after grow, which reallocates the slots.
    quint64 &slot = m_slots[size_t(slotOf(text, hash))];
    if (slot == 0) {
        m_entries.push_back({text, hash, TextFit{}});
        slot = slotFor(hash, m_entries.size() - 1);
    }
    return qsizetype(quint32(slot)) - 1;
}

void GridModel::TextFits::grow()
{
    // Entries are all distinct, so rebuilding needs only their stored hashes, no text comparisons.
    m_slots.assign(std::max<size_t>(64, 2 * m_slots.size()), 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t e = 0; e < m_entries.size(); ++e) {
        size_t i = m_entries[e].hash & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = slotFor(m_entries[e].hash, e);
    }
}

void GridModel::TextFits::clear()
{
    m_entries.clear();
    m_slots.clear();
}

GridModel::TextFits &GridModel::textFits(int column) const
{
    // Indexing adds an empty table for a column seen the first time.
    TextFits &widths = m_textFits[column];
    // Texts of rows long gone are not kept for ever: a column holds at most a few per row.
    if (widths.size() > 2 * qsizetype(m_rows.size()) + 1000)
        widths.clear();
    return widths;
}

GridModel::ColumnFit &GridModel::columnFit(int column) const
{
    // Fits are sized lazily to the column count; setColumns drops them all.
    if (m_fits.size() != m_columns)
        m_fits.resize(m_columns);
    return m_fits[column];
}

void GridModel::invalidateFits() const
{
    for (ColumnFit &f : m_fits) {
        f.valid = false;
        f.pending.clear();
    }
}

// A fit still valid after an edit must stay right for the widest width over shown rows. A cell
// below the widest is queued for ColumnFitter to measure. Inside an update, with no earlier
// measurement, or above the widest, the whole fit is dropped. A cell at the widest drops it only
// when it was the last there: widest 120 with atWidest 2 becomes 1 with the row queued, and a
// second such edit drops the fit.
void GridModel::cellWidthChanged(int column, int row, int oldWidth) const
{
    if (column >= m_fits.size() || !m_fits[column].valid)
        return;
    ColumnFit &f = m_fits[column];
    // Inside an update the shown rows are settled at its end.
    if (m_updateDepth == 0 && shownIndexOfReal(row) < 0)
        return;
    if (m_updateDepth > 0 || oldWidth < 0 || oldWidth > f.widest) {
        f.valid = false;
        f.pending.clear();
        return;
    }
    if (oldWidth == f.widest) {
        if (f.atWidest <= 1) {
            f.valid = false;
            f.pending.clear();
            return;
        }
        --f.atWidest;
    }
    f.pending.append(row);
}

void GridModel::setStampColumns(const QList<int> &columns)
{
    if (columns == m_stampColumns)
        return;
    m_stampColumns = columns;
    // The stamp covers other columns now, so every row is stamped again.
    for (Row &row : m_rows)
        restamp(row);
}

quint64 GridModel::rowStamp(int row) const
{
    return row < 0 || row >= rows() ? 0 : m_rows[row].stamp;
}

bool GridModel::hasCheckBox(int column, int row) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return false;
    const Row &r = m_rows[row];
    // checks holds -1 for no box, 0 unchecked, 1 checked.
    return !r.checks.isEmpty() && r.checks[column] >= 0;
}

bool GridModel::isChecked(int column, int row) const
{
    return hasCheckBox(column, row) && m_rows[row].checks[column] == 1;
}

void GridModel::setCheckBox(int column, int row, bool present, bool checked)
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return;
    Row &r = m_rows[row];
    if (r.checks.isEmpty()) {
        // Removing a box from a row that has none leaves its checks empty.
        if (!present)
            return;
        r.checks.resize(m_columns, qint8(-1));
    }
    r.checks[column] = present ? qint8(checked ? 1 : 0) : qint8(-1);
    // As in setCell, the old width goes to the column fit and the cell and row are measured again;
    // the stamp and the sort are left alone.
    const int oldWidth = r.widths.value(column, -1);
    if (column < r.widths.size())
        r.widths[column] = -1;
    r.height = -1;
    m_heightsStale = true;
    if (row >= m_fixedRows)
        cellWidthChanged(column, row, oldWidth);
    const int shown = shownIndexOfReal(row);
    if (m_updateDepth == 0 && shown >= 0)
        announce(shown, column, column);
}

void GridModel::setChecked(int column, int row, bool checked)
{
    // The signal comes only when a box exists and its state really changes.
    if (!hasCheckBox(column, row) || isChecked(column, row) == checked)
        return;
    setCheckBox(column, row, true, checked);
    emit checkBoxToggled(column, row, checked);
}

void GridModel::beginUpdate()
{
    // Updates nest; only the outermost begin opens a reset and only the outermost end rebuilds the
    // shown rows and closes it. An end without a begin is ignored.
    if (m_updateDepth++ == 0)
        beginResetModel();
}

void GridModel::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        rebuildShown();
        endResetModel();
    }
}

void GridModel::ensureShown() const
{
    // Shown rows are worked out lazily, on the first question after a change inside an update.
    if (m_shownStale)
        rebuildShown();
}

int GridModel::shownCount() const
{
    ensureShown();
    return int(m_shown.size());
}

int GridModel::realRowOfShown(int index) const
{
    ensureShown();
    if (index < 0 || index >= m_shown.size())
        return -1;
    return m_shown[index];
}

int GridModel::shownIndexOfReal(int row) const
{
    ensureShown();
    if (row < 0 || row >= m_shownPos.size())
        return -1;
    return m_shownPos[row];
}

void GridModel::setMatcher(WildcardMatcher matcher)
{
    if (!matcher)
        matcher = [](const QString &text, const QString &pattern, bool cs) {
            return matchesWildcard(text, pattern, cs);
        };
    m_matcher = std::move(matcher);
    // Only an active filter depends on the matcher, so nothing is rebuilt otherwise.
    if (m_filterActive)
        structureChanged();
}

void GridModel::setFilters(const QList<FilterCondition> &filters)
{
    m_filters = filters;
    if (m_filterActive)
        structureChanged();
}

void GridModel::setFilterActive(bool active)
{
    // Turning the filter on while it is on still rebuilds, which applies the conditions afresh to
    // the current cells; turning it off while off does nothing.
    if (m_filterActive == active && !active)
        return;
    m_filterActive = active;
    structureChanged();
}

bool GridModel::rowMeetsFilter(int row) const
{
    // Conditions are joined by and; a condition with a list of values checks for equality with one
    // of them, trimmed and with its own case rule, and its pattern is not used.
    if (!m_filterActive)
        return true;
    for (const FilterCondition &f : m_filters) {
        const QString text = cell(f.column, row).trimmed();
        if (!f.values.isEmpty()) {
            const Qt::CaseSensitivity cs = f.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
            bool any = false;
            for (const QString &v : f.values) {
                if (text.compare(v, cs) == 0) {
                    any = true;
                    break;
                }
            }
            if (!any)
                return false;
            continue;
        }
        QString pattern = f.condition;
        // The program quotes a condition so that its other characters count literally; the
        // quotes themselves are not part of what must match.
        if (pattern.size() >= 2 && pattern.startsWith(u'"') && pattern.endsWith(u'"'))
            pattern = pattern.mid(1, pattern.size() - 2);
        if (!m_matcher(text, pattern, f.caseSensitive))
            return false;
    }
    return true;
}

void GridModel::rebuildShown() const
{
    // Each column's widest is taken over shown rows, so every fit is dropped here and heights are
    // marked stale.
    m_shownStale = false;
    invalidateFits();
    m_heightsStale = true;
    m_shown.clear();
    m_shown.reserve(rows());
    m_shownPos = QList<int>(rows(), -1);
    // Fixed rows keep -1 in m_shownPos and are never shown.
    for (int r = m_fixedRows; r < rows(); ++r) {
        if (rowMeetsFilter(r)) {
            m_shownPos[r] = int(m_shown.size());
            m_shown.append(r);
        }
    }
}

namespace {

// The number a numeric column sorts by: the leading number of the text ("2+" sorts as 2), with
// a comma or a point as the decimal mark; texts without one sort after all numbers, by text.
double leadingNumber(const QString &text, bool &ok)
{
    // "2+" gives 2, "-,5 kg" gives -0.5, "1.5.3" stops at the second mark and gives 1.5; "+"
    // alone, "-x" and "," give no digit and ok is false.
    const QString t = text.trimmed();
    qsizetype i = 0;
    QString digits;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        // A sign is taken only when a digit or a decimal mark follows it.
        if (t.size() > 1 && (t[1].isDigit() || t[1] == u',' || t[1] == u'.'))
            digits += t[i++];
    }
    bool seenDigit = false, seenMark = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            digits += c;
            seenDigit = true;
        } else if ((c == u',' || c == u'.') && !seenMark) {
            digits += u'.';
            seenMark = true;
        } else {
            break;
        }
    }
    ok = seenDigit;
    return seenDigit ? digits.toDouble() : 0.0;
}

double dateValue(const QString &text, bool &ok)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {
        "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",       "dd.MM.yy",   "dd/MM/yyyy"};
    // Formats are tried in order and the first valid one wins; milliseconds since the epoch put
    // dates and date-times on one scale.
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            ok = true;
            return double(dt.toMSecsSinceEpoch());
        }
    }
    ok = false;
    return 0.0;
}

struct KeyData {
    SortKind kind = SortKind::Text;
    bool ascending = true;
    // Text columns: the upper-cased text of each row, compared by the collator, all in one
    // buffer; upperSpan holds where each row's text starts there and its length.
    std::u16string upper;
    std::vector<std::pair<std::size_t, qsizetype>> upperSpan;
    QStringView upperOf(int row) const
    {
        const auto &[start, length] = upperSpan[size_t(row)];
        return QStringView(upper.data() + start, length);
    }
    QStringList other; // the text of cells that hold no number or date
    QList<double> number;
    // One entry per row: 1 when number holds the row's number or date, otherwise other holds its
    // upper-cased text.
    QList<char> valid;
};

// Sorts order stably by less, in the time of the runs it already holds: rows filled in an order
// close to the wanted one (the grade rows come sorted by class and name) cost few comparisons,
// and a comparison of two names by the collator is dear.
template<typename Less>
void stableSortByRuns(QList<int> &order, const Less &less)
{
    const qsizetype n = order.size();
    // Starts of the ascending runs (ties stay in a run, as a stable sort keeps them), then n.
    QList<qsizetype> runs{0};
    // A run ends only where a row is less than the one before; equal keys stay in one run. Keys
    // 1,3,3,2,5,4 give runs starting at 0, 3 and 5, so runs is {0,3,5,6}.
    for (qsizetype i = 1; i < n; ++i)
        if (less(order[i], order[i - 1]))
            runs.append(i);
    runs.append(n);
    // A single run means the order is already sorted.
    if (runs.size() == 2)
        return;
    // Neighbouring runs merged pairwise: merging takes the earlier run's row on a tie, so rows
    // of equal keys keep their order.
    QList<int> buffer(n);
    while (runs.size() > 2) {
        QList<qsizetype> merged{0};
        qsizetype r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            // std::merge takes from the first range on ties, which keeps the sort stable.
            std::merge(order.begin() + runs[r], order.begin() + runs[r + 1], order.begin() + runs[r + 1],
                       order.begin() + runs[r + 2], buffer.begin() + runs[r], less);
            merged.append(runs[r + 2]);
        }
        if (r + 1 < runs.size()) { // an odd run left over
            std::copy(order.begin() + runs[r], order.begin() + runs[r + 1], buffer.begin() + runs[r]);
            merged.append(runs[r + 1]);
        }
        // Every position of buffer was written by a merge or the copy, so the swap leaves a whole
        // order; the old order is the next pass's buffer.
        order.swap(buffer);
        runs = std::move(merged);
    }
}

} // namespace

void GridModel::sortChanged(int column)
{
    if (m_sortedBy.isEmpty())
        return;
    // A negative column, a change of structure, drops the remembered sort; a cell edit drops it
    // only when the sort used that column.
    if (column < 0 || std::any_of(m_sortedBy.begin(), m_sortedBy.end(),
                                  [column](const SortKey &k) { return k.column == column; }))
        m_sortedBy.clear();
}

bool GridModel::sortedBy(const QList<SortKey> &keys) const
{
    // Keys must match in number, order, column and direction; an empty list never counts as
    // sorted.
    if (keys.isEmpty() || keys.size() != m_sortedBy.size())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i].column != m_sortedBy[i].column || keys[i].ascending != m_sortedBy[i].ascending)
            return false;
    return true;
}

QList<int> GridModel::sortRows(const QList<SortKey> &keys, const SortKindRule &kindOf,
                               const std::function<QString(int, int)> &textOf)
{
    const int first = m_fixedRows;
    const int n = std::max(0, rows() - first);
    // Positions count from the first row after the fixed one; the result maps each new position to
    // the old position of the row now there.
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    if (keys.isEmpty() || n < 2)
        return order;

    const QCollator &collator = os::textCollator();

    // Keys are prepared once per row, so the sort itself compares only prepared values.
    std::vector<KeyData> data(keys.size());
    for (qsizetype k = 0; k < keys.size(); ++k) {
        KeyData &d = data[k];
        const int col = keys[k].column;
        d.kind = kindOf ? kindOf(col) : SortKind::Text;
        d.ascending = keys[k].ascending;
        if (d.kind == SortKind::Text) {
            // Columns repeat their texts (classes, subjects), mostly in runs: a text the row
            // before had shares that row's upper case.
            d.upperSpan.resize(size_t(n));
            QString previous;
            QString given;
            for (int i = 0; i < n; ++i) {
                if (textOf)
                    given = textOf(col, first + i);
                // Refers either to given or to the cell's own storage, so previous keeps a copy
                // for the next row's comparison.
                const QString &t = textOf ? given : cellText(col, first + i);
                // "5a","5a","5b" append two upper texts; the second row shares the first one's
                // span.
                if (i > 0 && t == previous) {
                    d.upperSpan[size_t(i)] = d.upperSpan[size_t(i) - 1];
                } else {
                    const std::size_t start = d.upper.size();
                    os::appendUpperText(t, d.upper);
                    d.upperSpan[size_t(i)] = {start, qsizetype(d.upper.size() - start)};
                    previous = t;
                }
            }
        } else {
            // Cells that hold no number or date sort after the others, among themselves by text.
            d.number.resize(n);
            d.valid.resize(n);
            d.other.resize(n);
            for (int i = 0; i < n; ++i) {
                bool ok = false;
                const QString t = textOf ? textOf(col, first + i) : cell(col, first + i);
                d.number[i] = d.kind == SortKind::Numeric ? leadingNumber(t, ok) : dateValue(t, ok);
                d.valid[i] = ok;
                if (!ok)
                    d.other[i] = os::upperText(t);
            }
        }
    }

    // Equal texts are equal to the collator too; only differing ones are handed to it.
    auto less = [&](int a, int b) {
        // Keys are compared in order and the first that differs decides; a tie on every key
        // answers false, so the stable sort keeps equal rows in order in both directions.
        for (const KeyData &d : data) {
            int c = 0;
            if (d.kind == SortKind::Text) {
                const QStringView x = d.upperOf(a);
                const QStringView y = d.upperOf(b);
                if (x != y)
                    c = collator.compare(x, y);
            } else if (d.valid[a] != d.valid[b]) {
                // In descending order this result is flipped too, so cells without a number or
                // date come first there.
                c = d.valid[a] ? -1 : 1;
            } else if (d.valid[a]) {
                c = d.number[a] < d.number[b] ? -1 : (d.number[a] > d.number[b] ? 1 : 0);
            } else if (d.other[a] != d.other[b]) {
                c = collator.compare(d.other[a], d.other[b]);
            }
            if (c != 0)
                return d.ascending ? c < 0 : c > 0;
        }
        return false;
    };
    stableSortByRuns(order, less);

    bool changed = false;
    for (int i = 0; i < n && !changed; ++i)
        changed = order[i] != i;
    // An order that is already right leaves the rows and the view alone, with no reset.
    if (!changed) {
        // Only a sort by the stored text is remembered: texts from textOf are not the cells that
        // sortChanged follows.
        if (!textOf)
            m_sortedBy = keys;
        return order;
    }

    beginStructureChange();
    // Each row is moved once: order holds every row once.
    QList<Row> sorted;
    sorted.reserve(rows());
    // The fixed row stays at the top; the other rows are moved into their new places.
    for (int r = 0; r < first; ++r)
        sorted.append(std::move(m_rows[r]));
    for (int i = 0; i < n; ++i)
        sorted.append(std::move(m_rows[first + order[i]]));
    m_rows = std::move(sorted);
    endStructureChange();
    if (!textOf)
        m_sortedBy = keys;
    return order;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The view counts shown rows, so each index is mapped to its real row first.
    const int row = realRowOfShown(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.column(), row);
    case Qt::CheckStateRole:
        if (hasCheckBox(index.column(), row))
            return isChecked(index.column(), row) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int row = realRowOfShown(index.row());
    if (role == Qt::CheckStateRole) {
        if (!hasCheckBox(index.column(), row))
            return false;
        // The answer is true even when the box already had that state, in which case setChecked
        // emits nothing.
        setChecked(index.column(), row, value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        setCell(index.column(), row, value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = realRowOfShown(index.row());
    if (hasCheckBox(index.column(), row))
        f |= Qt::ItemIsUserCheckable;
    // Fixed columns and cells with a box are never editable, even in an editable grid.
    if (m_editable && index.column() >= m_fixedColumns && !hasCheckBox(index.column(), row))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // Without a fixed row there is no header text; with one, m_headerText answers when set and
        // the fixed row's cell otherwise.
        if (m_fixedRows == 0)
            return {};
        return m_headerText ? m_headerText(section) : cell(section, 0);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

} // namespace grid
