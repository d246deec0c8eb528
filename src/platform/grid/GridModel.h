#pragma once

#include "platform/grid/GridTypes.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QList>

#include <vector>

namespace grid {

// The cells of a grid, addressed by real column and real row. Rows 0 .. fixedRows-1 are the
// fixed (header) rows; the view sees only the other rows that pass the filter, in model order.
// Sorting reorders the rows themselves, so a real row always follows its data.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    // Structure. Changes outside beginUpdate()/endUpdate() reset the view at once.
    int columns() const { return m_columns; }
    int rows() const { return int(m_rows.size()); }
    void setColumns(int count);
    void setRows(int count);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int count);
    void insertRowAt(int row);
    void removeRowAt(int row);
    void moveRowTo(int from, int to);
    void clearCells();

    QString cell(int column, int row) const;
    const QString &cellText(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    bool hasCheckBox(int column, int row) const;
    bool isChecked(int column, int row) const;
    void setCheckBox(int column, int row, bool present, bool checked = false);
    void setChecked(int column, int row, bool checked);

    // The width a column fit measured for a cell, -1 when it has not been measured since the
    // cell last changed. The grid forgets all of them when anything else that shapes a cell's
    // look changes (font, zoom, cell callback).
    int measuredWidth(int column, int row) const;
    void setMeasuredWidth(int column, int row, int width) const;
    void forgetMeasuredWidths();
    // Width and row height by column and stored text, for grids whose look follows the stored
    // text: kept and forgotten with the measured widths of the cells. The column fit and the
    // row fit each fill in their part, -1 until then; a height of 0 is a text that cannot
    // make its row taller than a line of the grid's font. A height holds for the row fit of
    // the round it was taken in only.
    struct TextFit {
        int width = -1;
        int height = -1;
        quint32 round = 0;
    };
    // A column's fits by text. The fits look up every text that differs from the row before,
    // up to a million times for a large file: the hash is cheap to take, and a text that
    // shares its data with the kept one is known without comparing characters. A text is
    // added with a fit of -1s; its index holds until the table is cleared.
    class TextFits {
    public:
        static size_t hashOf(const QString &text);
        // Equal texts; one sharing the other's data is known without comparing characters.
        static bool sameText(const QString &a, const QString &b)
        {
            return a.size() == b.size() && (a.constData() == b.constData() || a == b);
        }
        qsizetype find(const QString &text, size_t hash) const; // -1 when not kept
        qsizetype findOrAdd(const QString &text, size_t hash);
        TextFit &at(qsizetype index) { return m_entries[size_t(index)].fit; }
        const QString &textAt(qsizetype index) const { return m_entries[size_t(index)].text; }
        qsizetype size() const { return qsizetype(m_entries.size()); }
        void clear();

    private:
        struct Entry {
            QString text;
            size_t hash;
            TextFit fit;
        };
        qsizetype slotOf(const QString &text, size_t hash) const;
        void grow();

        // A slot holds the index of an entry + 1 (0 for a free slot) in its low half and the
        // high half of the entry's hash in its high half: a search passes the slots of other
        // texts without reading their entries, which for a large table lie far apart.
        static quint64 slotFor(size_t hash, size_t index)
        {
            return (quint64(hash) & ~0xFFFFFFFFull) | (index + 1);
        }
        std::vector<Entry> m_entries;
        std::vector<quint64> m_slots;
    };
    TextFits &textFits(int column) const;

    // Reads for the fits, which walk every cell of the shown rows: no copies and no range
    // checks, row is a real row of the model. The cells and check boxes of the row by column,
    // the latter nullptr when the row has none.
    const QString *cellsOf(int row) const { return m_rows[row].cells.constData(); }
    const qint8 *checkBoxesOf(int row) const
    {
        const Row &r = m_rows[row];
        return r.checks.isEmpty() ? nullptr : r.checks.constData();
    }
    // The row's measured widths by column, as measuredWidth() answers them, to read and set.
    int *measuredWidthsOf(int row) const
    {
        QList<int> &w = m_rows[row].widths;
        return w.size() >= 2 * m_columns ? w.data() : sizedWidths(row);
    }
    // Beside them, by column, the entry of textFits(column) a fit by stored text found for the
    // cell when it measured it, -1 for none: a hint only, worth nothing once the cell's width
    // was forgotten, and to be checked against the cell's text (the table may have been
    // cleared and filled again since).
    // A column fit may keep instead, for a text it measured without an entry, that the text adds
    // no height to its row: worth that only to the row fit of the same round.
    int *textEntriesOf(int row) const { return measuredWidthsOf(row) + m_columns; }
    static int addsNoHeightIn(quint32 round) { return -2 - int(round & 0x3FFFFFFF); }
    // The cell's entry as kept there, -1 when its width is not measured; sizes nothing.
    int textEntryOf(int column, int row) const
    {
        const QList<int> &w = m_rows[row].widths;
        return w.size() >= 2 * m_columns && w.constData()[column] >= 0 ? w.constData()[m_columns + column] : -1;
    }
    // Likewise the height a row fit measured for a row's tallest cell font, -1 when not
    // measured since a cell of the row changed; forgotten with the widths.
    int measuredHeight(int row) const;
    void setMeasuredHeight(int row, int height) const;
    // Whether a row's height was forgotten or other rows were shown since the last clear.
    bool heightsStale() const { return m_heightsStale; }
    void clearHeightsStale() const { m_heightsStale = false; }

    // What a column fit found over the shown rows: the widest measured width and how many rows
    // have it. It stays valid while the shown rows stay; a changed cell of a shown row only
    // waits in pending to be measured again, unless it was the only widest one.
    struct ColumnFit {
        bool valid = false;
        int widest = 0;
        int atWidest = 0;
        QList<int> pending;
    };
    ColumnFit &columnFit(int column) const;

    // Changes whenever a cell of the row in one of the stamp columns (all columns when none
    // are set) changes; no two rows or versions of a row share one. Lets a reader keep what it
    // derived from those cells of a row until they change.
    quint64 rowStamp(int row) const;
    void setStampColumns(const QList<int> &columns);
    const QList<int> &stampColumns() const { return m_stampColumns; }

    // Bulk changes: the view hears nothing until the last endUpdate(), then one reset.
    void beginUpdate();
    void endUpdate();
    void beginCellChanges();
    void endCellChanges();
    bool updating() const { return m_updateDepth > 0; }

    // Shown rows: the data rows that pass the filter, in their order.
    int shownCount() const;
    int realRowOfShown(int index) const;
    int shownIndexOfReal(int row) const;
    // Every cell of the real row is drawn again (a cell whose look depends on others of its row).
    void announceRow(int row);

    // Filtering.
    void setMatcher(WildcardMatcher matcher);
    const QList<FilterCondition> &filters() const { return m_filters; }
    void setFilters(const QList<FilterCondition> &filters);
    bool filterActive() const { return m_filterActive; }
    void setFilterActive(bool active);
    bool rowMeetsFilter(int row) const;

    // Sorting of the data rows by several keys; stable, hidden rows included. Returns the
    // permutation applied: result[newIndex] = oldIndex, for the data rows counted from 0.
    QList<int> sortRows(const QList<SortKey> &keys, const SortKindRule &kindOf,
                        const std::function<QString(int, int)> &textOf);
    // Whether the rows still stand in the order of their last sort by keys: no row was added,
    // removed or moved and no cell of a key column changed since.
    bool sortedBy(const QList<SortKey> &keys) const;

    // How the view asks for the header texts and whether a cell may be edited at all.
    void setHeaderText(std::function<QString(int column)> headerText)
    {
        m_headerText = std::move(headerText);
    }
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }
    void setFixedColumns(int count) { m_fixedColumns = count; }
    int fixedColumns() const { return m_fixedColumns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void checkBoxToggled(int column, int row, bool checked);

private:
    struct Row {
        QStringList cells;
        QList<qint8> checks; // -1 no box, 0 unchecked, 1 checked; empty when the row has none
        // Measured text widths per column for fitting columns; -1 or missing: not measured.
        // Then, as long, the cells' text fit entries. They travel with the row when rows are
        // sorted or moved.
        mutable QList<int> widths;
        mutable int height = -1;
        quint64 stamp = 0;
    };

    void structureChanged();
    void beginStructureChange();
    void endStructureChange();
    void rebuildShown() const;
    void ensureShown() const;
    void ensureColumns(Row &row) const;
    void restamp(Row &row) { row.stamp = ++m_lastStamp; }
    void invalidateFits() const;
    void cellWidthChanged(int column, int row, int oldWidth) const;
    int *sizedWidths(int row) const;

    QList<Row> m_rows;
    quint64 m_lastStamp = 0;
    QList<int> m_stampColumns;
    mutable QList<ColumnFit> m_fits;
    mutable QHash<int, TextFits> m_textFits;
    mutable bool m_heightsStale = true;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = false;
    int m_updateDepth = 0;
    // Cell changes held back for one announcement (beginCellChanges): the shown rows and the
    // columns they span, top > bottom for none yet.
    void announce(int shown, int left, int right);
    int m_changeDepth = 0;
    int m_changedTop = 0, m_changedBottom = -1, m_changedLeft = 0, m_changedRight = -1;


    void sortChanged(int column = -1);
    QList<SortKey> m_sortedBy; // empty when the order is not known to be sorted

    mutable QList<int> m_shown;
    mutable QList<int> m_shownPos;
    mutable bool m_shownStale = false; // a change inside an update awaits rebuildShown
    QList<FilterCondition> m_filters;
    bool m_filterActive = false;
    WildcardMatcher m_matcher;
    std::function<QString(int)> m_headerText;
};

} // namespace grid
