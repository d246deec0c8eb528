#pragma once

#include "platform/grid/ExportSource.h"
#include "platform/grid/GridTypes.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>

class QPrinter;
class QTableView;

namespace grid {

class Balloon;
class GridModel;
class GridView;
class FilterHeader;
class SearchFooter;

// The string grid every window of the program stands on.
//
// Cells are addressed by real column and real row: the column's place among all columns
// (hidden ones included) and the row's place among all rows (rows hidden by a filter
// included). What the teacher sees (moved columns, hidden columns, filtered rows) is the
// view's business; `displayRow`/`realRow` and `visualColumn`/`realColumn` translate. Sorting
// reorders the rows themselves. Row 0 is the header row when there is one fixed row.
class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // --- structure -------------------------------------------------------------------
    int columnCount() const;
    void setColumnCount(int count);
    int rowCount() const; // all rows, fixed and filtered ones included
    void setRowCount(int count);
    int fixedRows() const;
    void setFixedRows(int count); // 0 or 1: the header row
    int fixedColumns() const;
    void setFixedColumns(int count);
    void insertRow(int row);
    void removeRow(int row);
    void moveRow(int from, int to);
    void clearCells(); // every cell emptied, check boxes removed

    // Bulk changes: nothing reaches the view until the matching endUpdate(), then one reset.
    void beginUpdate();
    void endUpdate();
    // Cell changes between these reach the views as one change of the rows and columns they
    // span when the last end comes, instead of one each. Unlike beginUpdate() the views are
    // not reset: the current cell, the selection and the scroll position stay.
    void beginCellChanges();
    void endCellChanges();

    // --- cells -------------------------------------------------------------------------
    QString cell(int column, int row) const;
    // The cell's text where the grid holds it, an empty text outside the grid: for walks over
    // many rows that compare texts by their data. Valid until the grid's cells change.
    const QString &cellText(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // Draws the real row again, the fixed columns included: for cells whose look the cell
    // callback takes from other cells of the row.
    void repaintRow(int row);
    QString displayText(int column, int row) const; // after the cell callback
    CellLook look(int column, int row, Purpose purpose) const;
    int findColumn(const QString &header) const; // first real column whose row-0 text equals it

    void addCheckBox(int column, int row, bool checked = false);
    void removeCheckBox(int column, int row);
    bool hasCheckBox(int column, int row) const;
    bool isChecked(int column, int row) const;
    void setChecked(int column, int row, bool checked);

    // --- columns -------------------------------------------------------------------------
    bool isColumnHidden(int column) const;
    void setColumnHidden(int column, bool hidden);
    void showAllColumns();
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int visualColumn(int column) const; // -1 when hidden
    int realColumn(int visual) const;
    QList<int> visibleColumns() const; // real columns in shown order
    void moveColumn(int column, int toVisual);
    void setColumnsMovable(bool movable);
    // Whether the teacher may change the column's width by dragging its header edge; every
    // column may unless told otherwise. The program sizes any column whatever this says.
    void setColumnResizable(int column, bool resizable);
    bool columnResizable(int column) const { return !m_fixedWidths.contains(column); }
    // "N#widths#order#visibility"; the order part lists the real column at each shown place.
    QString columnStates() const;
    // Refuses (false, nothing changed) a text that does not describe this grid's columns.
    bool setColumnStates(const QString &states);
    void setHeaderHeight(int height);
    void setHeaderBold(bool bold);

    // --- rows ----------------------------------------------------------------------------
    int shownRowCount() const; // fixed rows plus the rows the filter lets through
    int realRow(int displayRow) const;
    int displayRow(int realRow) const; // -1 for a row hidden by the filter
    bool isRowShown(int row) const;
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);

    // --- current cell and selection ----------------------------------------------------
    int currentColumn() const;
    int currentRow() const;
    void setCurrentCell(int column, int row);
    QList<int> selectedRows() const;     // real rows, in shown order
    QList<QPoint> selectedCells() const; // (real column, real row), in shown order
    void selectRow(int row, bool selected);
    // Rows may be dragged to another place by a cell of this column (-1: rows stay put).
    void setRowDragColumn(int column) { m_rowDragColumn = column; }
    void setRowSelect(bool rows);
    void setMultiRowSelect(bool multi);
    void setActiveRowColor(const QColor &color);
    // Asked when the teacher clicks or keys the current cell into another row; the program's
    // own setCurrentCell is not asked.
    void setRowChangeHook(RowChangeHook hook) { m_rowChange = std::move(hook); }
    bool rowChangeAllowed(int toRow) const;
    QColor selectionColor() const;
    QColor selectionTextColor() const;
    QColor fixedColor() const;

    // --- sorting ---------------------------------------------------------------------------
    void setSortKind(int column, SortKind kind);
    void setSortKindRule(SortKindRule rule); // asked first; wins over setSortKind
    SortKind sortKind(int column) const;
    void setSortTextRule(SortTextRule rule); // without one, a cell sorts by the text it holds
    // Sorts the rows and shows the sort arrow on the first key's column.
    void sort(const QList<SortKey> &keys);
    // Sorts the rows into the program's own order, which no header arrow stands for: the
    // arrow a header sort showed goes.
    void sortUnmarked(const QList<SortKey> &keys);
    void sortByColumn(int column, bool ascending);
    QList<SortKey> sortKeys() const { return m_sortKeys; }
    // Remembered, not applied: no arrow shows them until a sort is done.
    void setSortKeys(const QList<SortKey> &keys);
    void resort(); // sorts again by the remembered keys, with or without the arrow as before
    void setSortOnHeaderClick(bool on);
    // The header arrow, -1 when none shows: the sorted column, and whether ascending.
    int sortArrowColumn() const;
    bool sortArrowAscending() const;

    // --- filters ---------------------------------------------------------------------------
    void setMatcher(WildcardMatcher matcher);
    void addFilter(const FilterCondition &condition);
    bool removeFilter(int column); // the first condition on the column
    bool hasFilter(int column) const;
    void clearFilters();
    QList<FilterCondition> filters() const;
    void setFilterActive(bool active);
    bool filterActive() const;
    void setFilterDropDowns(bool on);
    bool filterDropDowns() const { return m_dropDowns; }
    void setFilterAllText(const QString &text) { m_allText = text; }
    void openFilterDropDown(int column);
    QWidget *filterPopup() const;

    // --- look ------------------------------------------------------------------------------
    void setCellCallback(CellCallback callback);
    void setRowColorRule(RowColorRule rule);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void setGridHint(const QString &hint) { m_gridHint = hint; }
    QString gridHint() const { return m_gridHint; }
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }
    // Tells the grid that the cell callback gives a data cell's text and font from its column
    // and its stored text alone (not from its row, other cells or its colours): column and row
    // fitting then ask for the look of each stored text of a column once.
    void setLookFollowsText(bool follows);

    int zoom() const { return m_zoom; }
    void setZoom(int step); // 0 .. 10
    // Fits columns to the texts of the rows shown. Measured cell widths are kept until a cell
    // changes; code whose cell callback answers differently for an unchanged cell (a changed
    // setting) calls forgetMeasuredWidths first.
    void autoSizeColumns(int padding);
    void forgetMeasuredWidths();
    void autoSizeColumn(int column, int padding);
    void autoSizeRows(int padding = 0);
    // Sizes one shown data row to its cells' texts (line breaks, and wrapping where the grid
    // wraps), never lower than one line; the other rows keep their heights.
    void autoSizeRow(int row, int padding = 0);
    // Changes whenever a cell of the real row in one of the stamp columns changes (all
    // columns when none are set; see GridModel::rowStamp).
    quint64 rowStamp(int row) const;
    void setStampColumns(const QList<int> &columns);

    // --- editing ---------------------------------------------------------------------------
    void setEditable(bool editable);
    bool editable() const;
    void setCanEditHook(CanEditHook hook) { m_canEdit = std::move(hook); }
    void setValidateHook(ValidateHook hook) { m_validate = std::move(hook); }
    void setEditChangeHook(EditChangeHook hook) { m_editChange = std::move(hook); }
    void setMaxLengthHook(MaxLengthHook hook) { m_maxLength = std::move(hook); }
    bool canEdit(int column, int row) const;
    bool editCell(int column, int row); // opens the editor, caret after the text
    bool isEditing() const;
    // Ends the running edit as leaving the cell does; true when the entry was taken or no edit
    // was running, false when the validation refused it (the cell keeps its old text).
    bool commitEdit();
    QWidget *editor() const;
    QString editOldValue() const { return m_editOld; }
    void setInvalidEntry(const QString &title, const QString &text);
    // Called by the validation: the entry it refuses was right but could not be stored (the
    // file is gone, the disk is full). The editor opens again on the cell with the text as
    // typed, instead of the old text, so nothing typed is lost.
    void keepRefusedEntry() { m_keepRefused = true; }
    void showBalloon(int column, int row, const QString &title, const QString &text);
    void hideBalloon();
    bool balloonVisible() const;
    QString balloonTitle() const;
    QString balloonText() const;

    // --- clipboard -------------------------------------------------------------------------
    void setClipboardShortcuts(bool on) { m_clipboard = on; }
    QString selectionAsText() const; // tab-separated shown cells of the selection
    void copySelection() const;
    void pasteText(const QString &text); // from the current cell on, into editable cells
    void paste();

    // --- search ----------------------------------------------------------------------------
    SearchFooter *searchFooter() const { return m_footer; }
    void showSearch(bool show);
    bool searchVisible() const;
    void setSearchAtStart(bool atStart) { m_searchAtStart = atStart; }
    void setSearchFixedCells(bool fixed) { m_searchFixed = fixed; }
    void setSearchAlwaysHighlight(bool always);
    bool findNext(bool forward);
    int matchCount() const;
    bool cellMatchesSearch(int column, int row) const;

    // --- printing and export -------------------------------------------------------------
    void print(QPrinter *printer, const PrintLayout &layout) const;
    void printPreview(const PrintLayout &layout);
    void pageSetup();
    // The shown rows and columns for the export writers; keyHeaders names (by header text) the
    // columns the paged writers repeat on every column page.
    std::unique_ptr<ExportSource> exportSource(const QStringList &keyHeaders = {}) const;

    QTableView *view() const;
    QRect cellRect(int column, int row) const; // in the view's viewport; the header row in the header
    QWidget *headerWidget() const;
    QTableView *fixedColumnView() const; // shows the fixed columns while the rest scrolls

    // The sort state as one text: "u" (ascending) or "d" (descending) followed by the sorted
    // column, -1 when there is none.
    QString sortState() const;
    bool setSortState(const QString &state); // false (nothing done) for a text that is none

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void cellClicked(int column, int row);
    void cellDoubleClicked(int column, int row);
    void cellRightClicked(int column, int row);
    void currentCellChanged(int column, int row, int oldColumn, int oldRow);
    void headerClicked(int column);
    void columnMoved(int column, int fromVisual, int toVisual);
    void columnResized(int column, int width); // the teacher dragged a column's edge
    void rowMoved(int fromRow, int toRow);
    void checkBoxToggled(int column, int row, bool checked);
    void filterChanged();
    void sorted();
    void cellHint(int column, int row, const QString &hint);
    void editorTextChanged(int column, int row, const QString &text);
    void cellEdited(int column, int row); // an edit ended and its value was taken

private:
    friend class GridView;
    friend class GridDelegate;
    friend class FilterHeader;

    CellLook makeLook(int column, int row, Purpose purpose, bool selected, bool focused,
                      const QFont *baseFont = nullptr) const;
    void applyZoomFont();
    void fitColumns(const QList<int> &columns, int padding);
    void syncFrozen();
    void placeFrozen();
    void restoreCurrent();
    void onHeaderClicked(int section);
    void sortRows(const QList<SortKey> &keys, bool marked);
    void showSortArrow();
    void onSectionMoved(int logical, int from, int to);
    QFont baseFontForZoom() const;
    QFont pointSized(const QFont &font) const;
    void applyFilterChange();
    void applyResizeModes();

    GridModel *m_model;
    GridView *m_view;
    FilterHeader *m_header;
    GridView *m_frozen; // the fixed columns, laid over the view's left edge
    FilterHeader *m_frozenHeader;
    SearchFooter *m_footer;
    Balloon *m_balloon = nullptr; // built when first shown
    QWidget *m_popup = nullptr;

    CellCallback m_callback;
    RowColorRule m_rowColor;
    SortKindRule m_sortRule;
    SortTextRule m_sortText;
    QHash<int, SortKind> m_sortKinds;
    QHash<int, Qt::Alignment> m_alignments;
    QHash<int, int> m_hiddenWidths;
    QSet<int> m_fixedWidths;
    QList<SortKey> m_sortKeys;
    CanEditHook m_canEdit;
    ValidateHook m_validate;
    EditChangeHook m_editChange;
    MaxLengthHook m_maxLength;
    RowChangeHook m_rowChange;

    QString m_gridHint;
    QString m_allText = QStringLiteral("(alle)");
    QString m_editOld;
    bool m_keepRefused = false;
    bool m_lastEntryRefused = false; // the validation refused the entry its editor is closing on
    QString m_invalidTitle;
    QString m_invalidText;
    QColor m_activeRowColor;
    QFont m_baseFont;
    int m_zoom = 0;
    int m_rowDragColumn = -1;
    int m_curColumn = -1;
    int m_curRow = -1;
    bool m_wordWrap = false;
    bool m_lookFollowsText = false;
    // autoSizeRows: the default row height it last asked for, and the line height of its last
    // fit of the shown rows (-1 when a reset, a resize or a font change may have changed one).
    int m_rowDefaultAsked = -1;
    int m_rowsFittedAt = -1;
    int m_tallRows = 0; // rows the last fit made higher than the grid's line
    // Row heights a column fit took from the looks it asked for hold only for the row fit that
    // follows it: a cell callback may answer otherwise after that (a changed setting).
    quint32 m_rowFitRound = 0;
    bool m_headerBold = false;
    bool m_sortOnClick = false;
    bool m_sortMarked = false; // the arrow shows m_sortKeys, which the rows are sorted by
    bool m_dropDowns = false;
    bool m_clipboard = false;
    bool m_searchAtStart = false;
    bool m_searchFixed = false;
    bool m_alwaysHighlight = false;
    bool m_movingSections = false;
    bool m_userSizing = false; // a mouse button is down on a header
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace grid
