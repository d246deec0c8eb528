/*
 * Wraps a GridModel in a widget built from two GridViews: the main view, and an overlay view that
 * shares its model and selection model and shows the fixed columns pinned over the main view's
 * left edge. The two are kept aligned by scroll-bar, header and row-height connections made in the
 * constructor and by syncFrozen and placeFrozen. Callers address rows by real row; the model maps
 * these to shown indices, which change with filtering and sorting, and fixed rows are drawn in the
 * horizontal header. Every cell's text and style comes from makeLook, which the views, the column
 * and row fits and export all share. Zoom, bold headers and setting changes invalidate the model's
 * measured widths and the row-fit state so that later fits measure again.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridFit.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/SearchFooter.h"
#include "platform/os/Locale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace grid {

namespace {

// Keeps a flag set while a mouse button is down on a header, so a width change then is the
// teacher's drag and not the program's sizing.
class HeaderPressWatch : public QObject {
public:
    // The flag is held by reference, so the object that owns it must outlive this filter; here it
    // is a member of the grid that parents the filter.
    HeaderPressWatch(bool &flag, QObject *parent) : QObject(parent), m_flag(flag) {}

protected:
    // The event is always passed on to the base filter, so the header still receives the press and
    // release and carries out the drag itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_flag = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_flag = false;
        return QObject::eventFilter(watched, event);
    }

private:
    bool &m_flag;
};

// What the fits measure of a cell: its screen look's text and font.
FitLookOf screenLooks(const Grid &grid)
{
    // The grid is captured by reference, so the returned function is only usable while the grid
    // lives; text and font are moved out of the temporary look.
    return [&grid](int column, int row) {
        CellLook l = grid.look(column, row, Purpose::Screen);
        return FitLook{std::move(l.text), std::move(l.style.font)};
    };
}

} // namespace

// Zoom steps and export writers count in points; a font given in pixels is turned into the
// same size in points.
QFont Grid::pointSized(const QFont &font) const
{
    QFont f = font;
    // Applies only to a font set in pixels, which reports no point size. For example, 12 px at 96
    // dpi gives 12 × 72 / 96 = 9 pt; the max guards against a zero dpi.
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
    return f;
}

Grid::Grid(QWidget *parent) : QWidget(parent)
{
    m_model = new GridModel(this);
    m_view = new GridView(this);
    m_header = new FilterHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(this));
    m_view->verticalHeader()->hide();
    m_view->setWordWrap(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_header->setSectionsMovable(false);
    m_header->setMinimumSectionSize(0); // stored layouts may hold narrow columns; they come back as stored
    // Header captions are taken from row 0's screen look, so the cell callback can change them
    // like any other cell.
    m_model->setHeaderText([this](int column) { return look(column, 0, Purpose::Screen).text; });

    // Fixed columns stay on screen: a second view over the same model and selection shows
    // them above the main view's left edge and scrolls with it only vertically.
    m_frozen = new GridView(this);
    m_frozenHeader = new FilterHeader(this);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    m_frozen->setModel(m_model);
    // With the selection model shared, a row selected in either view is highlighted in both.
    m_frozen->setSelectionModel(m_view->selectionModel());
    // A delegate of its own: a view takes every commit and close its delegate announces, and an
    // editor the main view opened must not be handed to this one, which never opens any.
    m_frozen->setItemDelegate(new GridDelegate(this));
    m_frozen->verticalHeader()->hide();
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setMouseTracking(true);
    m_frozenHeader->setMinimumSectionSize(0);
    // As a child of the main view, the overlay is placed in that view's coordinates, which is why
    // placeFrozen offsets it by the frame width.
    m_frozen->setParent(m_view);
    m_frozen->hide();
    connect(m_frozenHeader, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    // The two-way link cannot loop, because QAbstractSlider::setValue emits valueChanged only when
    // the value actually changes.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A drag on a fixed column in the main header is copied to the overlay, which is then widened;
    // columnResized is sent only while a mouse button is held on a header.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < fixedColumns()) {
            m_frozen->setColumnWidth(logical, size);
            placeFrozen();
        }
        if (m_userSizing)
            emit columnResized(logical, size);
    });
    // A fixed column is sized on the frozen view's header; the main view follows it.
    connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // The size check stops an echo: the main view's resize sets the same width back on this
        // header, where it then already matches.
        if (m_userSizing && logical < fixedColumns() && m_header->sectionSize(logical) != size)
            m_view->setColumnWidth(logical, size);
    });
    // Only a width the teacher drags is announced: a mouse button held on either header.
    auto *sizing = new HeaderPressWatch(m_userSizing, this);
    m_header->viewport()->installEventFilter(sizing);
    m_frozenHeader->viewport()->installEventFilter(sizing);
    // Any row height change in the main view means the last row fit no longer stands, and the
    // overlay takes the same height so its rows stay in line.
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) {
                m_rowsFittedAt = -1;
                m_frozen->setRowHeight(row, size);
            });
    // Slots run in connection order, so after a reset the fit state is cleared first, then the
    // overlay is synced, and the current cell is restored last by the later connection.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_rowsFittedAt = -1; });
    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::syncFrozen);
    connect(m_frozen, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // View rows are shown indices that exclude the fixed rows; signals report the real row
        // instead.
        emit cellClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit cellDoubleClicked(index.column(), m_model->realRowOfShown(index.row()));
    });

    m_footer = new SearchFooter(this);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // Zoom step 0 uses the widget's font as it is now; changeEvent takes the new one whenever the
    // font changes.
    m_baseFont = pointSized(font());
    applyZoomFont();

    connect(m_model, &QAbstractItemModel::modelReset, this, &Grid::restoreCurrent);
    connect(m_model, &GridModel::checkBoxToggled, this, &Grid::checkBoxToggled);
    connect(m_header, &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
    connect(m_header, &QHeaderView::sectionMoved, this, &Grid::onSectionMoved);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        emit cellClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit cellDoubleClicked(index.column(), m_model->realRowOfShown(index.row()));
    });
    connect(m_footer, &SearchFooter::findNext, this, [this] { findNext(true); });
    connect(m_footer, &SearchFooter::findPrevious, this, [this] { findNext(false); });
    connect(m_footer, &SearchFooter::searchChanged, this, [this] {
        m_view->viewport()->update();
        // An empty search reports -1, so no count is shown; otherwise the matches are counted
        // afresh on each change.
        const int n = m_footer->searchText().isEmpty() ? -1 : matchCount();
        m_footer->setResult(0, n);
    });
    connect(m_footer, &SearchFooter::closeRequested, this, [this] { showSearch(false); });
}

Grid::~Grid() = default;

// --- structure -----------------------------------------------------------------------------

int Grid::columnCount() const
{
    return m_model->columns();
}

// Only columns added by a larger count get the header's default width; existing columns keep
// theirs.
void Grid::setColumnCount(int count)
{
    const int old = m_model->columns();
    m_model->setColumns(count);
    for (int c = old; c < count; ++c)
        m_view->setColumnWidth(c, m_header->defaultSectionSize());
}

int Grid::rowCount() const
{
    return m_model->rows();
}
void Grid::setRowCount(int count)
{
    m_model->setRows(count);
}
int Grid::fixedRows() const
{
    return m_model->fixedRows();
}

void Grid::setFixedRows(int count)
{
    m_model->setFixedRows(count);
    // Fixed rows are drawn in the header, so the header is hidden when there are none.
    m_header->setVisible(m_model->fixedRows() > 0);
    syncFrozen();
}

int Grid::fixedColumns() const
{
    return m_model->fixedColumns();
}

void Grid::setFixedColumns(int count)
{
    // A negative count is stored as 0, which hides the overlay.
    m_model->setFixedColumns(std::max(0, count));
    syncFrozen();
    m_view->viewport()->update();
}

void Grid::setColumnResizable(int column, bool resizable)
{
    // Columns in m_fixedWidths get a Fixed resize mode on both headers, so a user cannot drag
    // them.
    if (resizable)
        m_fixedWidths.remove(column);
    else
        m_fixedWidths.insert(column);
    applyResizeModes();
}

void Grid::applyResizeModes()
{
    // The header forgets its section modes when the model is reset.
    for (int c = 0; c < columnCount(); ++c) {
        const auto mode = m_fixedWidths.contains(c) ? QHeaderView::Fixed : QHeaderView::Interactive;
        // A header may still hold fewer sections than the model has columns, so it is only touched
        // where the section exists and its mode differs.
        if (m_header->count() > c && m_header->sectionResizeMode(c) != mode)
            m_header->setSectionResizeMode(c, mode);
        if (m_frozenHeader->count() > c && m_frozenHeader->sectionResizeMode(c) != mode)
            m_frozenHeader->setSectionResizeMode(c, mode);
    }
}

void Grid::syncFrozen()
{
    if (!m_fixedWidths.isEmpty())
        applyResizeModes();
    // More fixed columns than exist are treated as all columns.
    const int fixed = std::min(fixedColumns(), columnCount());
    // While the model is in a bulk update, the overlay is hidden and stays hidden until a later
    // sync shows it again.
    if (fixed <= 0 || m_model->updating()) {
        m_frozen->hide();
        m_view->updateGeometries();
        return;
    }
    m_frozenHeader->setVisible(fixedRows() > 0);
    // The same header height keeps the overlay's first data row level with the main view's.
    m_frozenHeader->setFixedHeight(m_header->height());
    m_frozen->setFont(m_view->font());
    m_frozenHeader->setFont(m_header->font());
    m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columnCount(); ++c) {
        // The overlay holds every column but hides all past the fixed ones, and any the main view
        // hides, so its widths mirror the main header.
        const bool hidden = c >= fixed || m_view->isColumnHidden(c);
        m_frozen->setColumnHidden(c, hidden);
        if (!hidden)
            m_frozen->setColumnWidth(c, m_header->sectionSize(c));
    }
    // Heights are copied only where they differ, so an unchanged grid causes no relayout.
    for (int r = 0; r < m_model->shownCount(); ++r)
        if (m_frozen->rowHeight(r) != m_view->rowHeight(r))
            m_frozen->setRowHeight(r, m_view->rowHeight(r));
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
    m_frozen->setSelectionMode(m_view->selectionMode());
    placeFrozen();
    m_frozen->show();
    m_frozen->raise();
    m_view->updateGeometries();
}

void Grid::placeFrozen()
{
    // The overlay is as wide as the visible fixed columns; for example, fixed columns of 80 and
    // 120 px give 200 px. Its height covers the header plus the viewport.
    int width = 0;
    for (int c = 0; c < std::min(fixedColumns(), columnCount()); ++c)
        if (!m_view->isColumnHidden(c))
            width += m_header->sectionSize(c);
    const int frame = m_view->frameWidth();
    const int headerH = m_header->isVisible() ? m_header->height() : 0;
    m_frozen->setGeometry(frame, frame, width, m_view->viewport()->height() + headerH);
    // The overlay's scroll position is aligned again here, because it may have been resized or
    // shown since the last scroll.
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden overlay is placed again by syncFrozen the next time it is shown.
    if (m_frozen->isVisible())
        placeFrozen();
}

void Grid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show runs a full sync, so the overlay matches the views' sizes at that moment.
    syncFrozen();
}

void Grid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The grid takes its window's font as the font of zoom step 0.
    if (event->type() == QEvent::FontChange) {
        m_baseFont = pointSized(font());
        applyZoomFont();
        syncFrozen();
    }
}

QTableView *Grid::fixedColumnView() const
{
    return m_frozen;
}

QString Grid::sortState() const
{
    // Only the first sort key is recorded, as u or d for ascending or descending followed by the
    // column: a descending sort on column 3 gives "d3", and no sort gives "u-1".
    if (m_sortKeys.isEmpty())
        return QStringLiteral("u-1");
    return QString(m_sortKeys.first().ascending ? u'u' : u'd') + QString::number(m_sortKeys.first().column);
}

bool Grid::setSortState(const QString &state)
{
    // Accepts what sortState writes. "d3" sorts descending by column 3, while "u-1" is accepted
    // and leaves the rows as they are. Column 3 requires at least 4 columns, so the columns must
    // be set up before this call.
    if (state.size() < 2 || (state[0] != u'u' && state[0] != u'd'))
        return false;
    bool ok = false;
    const int column = state.mid(1).toInt(&ok);
    if (!ok || column < -1 || column >= columnCount())
        return false;
    if (column >= 0)
        sortByColumn(column, state[0] == u'u');
    return true;
}

void Grid::insertRow(int row)
{
    m_model->insertRowAt(row);
}
void Grid::removeRow(int row)
{
    m_model->removeRowAt(row);
}
void Grid::moveRow(int from, int to)
{
    m_model->moveRowTo(from, to);
}
void Grid::clearCells()
{
    m_model->clearCells();
}
// Between beginUpdate and endUpdate the model reports updating; during that time syncFrozen hides
// the overlay and restoreCurrent does nothing.
void Grid::beginUpdate()
{
    m_model->beginUpdate();
}
void Grid::endUpdate()
{
    m_model->endUpdate();
}
void Grid::beginCellChanges()
{
    m_model->beginCellChanges();
}
void Grid::endCellChanges()
{
    m_model->endCellChanges();
}

// --- cells ---------------------------------------------------------------------------------

QString Grid::cell(int column, int row) const
{
    return m_model->cell(column, row);
}
const QString &Grid::cellText(int column, int row) const
{
    // Returns a reference into the model, unlike cell, which returns a value.
    return m_model->cellText(column, row);
}
void Grid::setCell(int column, int row, const QString &text)
{
    m_model->setCell(column, row, text);
}
void Grid::repaintRow(int row)
{
    m_model->announceRow(row);
}
QString Grid::displayText(int column, int row) const
{
    // The text as the callback shapes it, not the stored cell text.
    return look(column, row, Purpose::Screen).text;
}

CellLook Grid::look(int column, int row, Purpose purpose) const
{
    // A look as if the cell were neither selected nor focused.
    return makeLook(column, row, purpose, false, false);
}

CellLook Grid::makeLook(int column, int row, Purpose purpose, bool selected, bool focused,
                        const QFont *baseFont) const
{
    // Built in one go: the fits ask for a look per distinct text, tens of thousands of them,
    // and a style made with defaults first would set its colours and font twice.
    static const QColor white(Qt::white);
    static const QColor black(Qt::black);
    const bool fixed = row < fixedRows() || column < fixedColumns();
    CellLook l{.column = column,
               .row = row,
               .displayRow = displayRow(row),
               .purpose = purpose,
               .fixed = fixed,
               .focused = focused,
               .selected = selected,
               .text = m_model->cell(column, row),
               .hint = {},
               .icon = {},
               .style = {.background = fixed ? fixedColor() : white,
                         .foreground = black,
                         .font = baseFont ? *baseFont : purpose == Purpose::Export ? m_baseFont : m_view->font(),
                         .alignment = m_alignments.value(column, Qt::AlignLeft) | Qt::AlignVCenter,
                         .wordWrap = m_wordWrap}};
    if (m_rowColor)
        l.style.background = m_rowColor(l.displayRow, l.fixed || focused, l.style.background);
    // Selection colours apply only on screen and never to fixed cells.
    if (selected && !l.fixed && purpose == Purpose::Screen) {
        l.style.background = selectionColor();
        l.style.foreground = selectionTextColor();
    }
    if (m_callback)
        m_callback(l);
    return l;
}

int Grid::findColumn(const QString &header) const
{
    // Compares row 0's stored text, not its look, and returns the first match.
    if (rowCount() == 0)
        return -1;
    for (int c = 0; c < columnCount(); ++c)
        if (cell(c, 0) == header)
            return c;
    return -1;
}

void Grid::addCheckBox(int column, int row, bool checked)
{
    m_model->setCheckBox(column, row, true, checked);
}
void Grid::removeCheckBox(int column, int row)
{
    m_model->setCheckBox(column, row, false);
}
bool Grid::hasCheckBox(int column, int row) const
{
    return m_model->hasCheckBox(column, row);
}
bool Grid::isChecked(int column, int row) const
{
    return m_model->isChecked(column, row);
}
void Grid::setChecked(int column, int row, bool checked)
{
    m_model->setChecked(column, row, checked);
}

// --- rows ----------------------------------------------------------------------------------

int Grid::shownRowCount() const
{
    // Display rows count the fixed rows first, then the rows the model currently shows.
    return fixedRows() + m_model->shownCount();
}

int Grid::realRow(int displayRow) const
{
    if (displayRow < 0)
        return -1;
    // Fixed rows keep their number. Below them, display row 3 with one fixed row becomes the
    // model's real row for shown index 2.
    if (displayRow < fixedRows())
        return displayRow < rowCount() ? displayRow : -1;
    return m_model->realRowOfShown(displayRow - fixedRows());
}

int Grid::displayRow(int realRow) const
{
    // Returns -1 for an out-of-range row or for a row the model does not show.
    if (realRow < 0 || realRow >= rowCount())
        return -1;
    if (realRow < fixedRows())
        return realRow;
    const int shown = m_model->shownIndexOfReal(realRow);
    return shown < 0 ? -1 : fixedRows() + shown;
}

bool Grid::isRowShown(int row) const
{
    return displayRow(row) >= 0;
}

int Grid::rowHeight(int row) const
{
    // Fixed rows live in the header, so they report the header's height; rows not shown report 0.
    if (row < fixedRows())
        return m_header->height();
    const int shown = m_model->shownIndexOfReal(row);
    return shown < 0 ? 0 : m_view->rowHeight(shown);
}

void Grid::setRowHeight(int row, int height)
{
    // Fixed rows share the header, so setting any one of them sets the height of all of them.
    if (row < fixedRows()) {
        setHeaderHeight(height);
        return;
    }
    const int shown = m_model->shownIndexOfReal(row);
    if (shown >= 0)
        m_view->setRowHeight(shown, height);
}

// --- current cell and selection ------------------------------------------------------------

int Grid::currentColumn() const
{
    return m_curColumn;
}
int Grid::currentRow() const
{
    return m_curRow;
}

void Grid::setCurrentCell(int column, int row)
{
    const int shown = m_model->shownIndexOfReal(row);
    // A row that is not shown, or a column out of range, leaves the current cell unchanged.
    if (shown < 0 || column < 0 || column >= columnCount())
        return;
    const QModelIndex index = m_model->index(shown, column);
    // With row selection, the whole row becomes the selection, replacing the old one.
    const auto flags = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_view->scrollTo(index);
}

bool Grid::rowChangeAllowed(int toRow) const
{
    // Without a rule, or when the row stays the same, every change is allowed; otherwise the rule
    // is asked with the old row and the new one.
    if (!m_rowChange || toRow == m_curRow)
        return true;
    return m_rowChange(m_curRow, toRow);
}

// Puts the view's current index back after a reset. It falls back to the first shown row when the
// current row is filtered out, and to the first column after the fixed ones when the column is
// invalid.
void Grid::restoreCurrent()
{
    if (m_model->updating())
        return;
    int row = m_curRow;
    int col = m_curColumn;
    if (m_model->shownCount() == 0)
        return;
    if (m_model->shownIndexOfReal(row) < 0)
        row = m_model->realRowOfShown(0);
    if (col < 0 || col >= columnCount())
        col = std::min(fixedColumns(), columnCount() - 1);
    // A grid with no columns gives -1, and there is nothing to set.
    if (col < 0)
        return;
    const QModelIndex index = m_model->index(m_model->shownIndexOfReal(row), col);
    const bool same = row == m_curRow && col == m_curColumn;
    if (same)
        m_movingSections = true; // no change to report: only the view forgot its index
    const auto flags = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                           ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                           : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    // The flag is cleared right after the call, so only the re-selection of the same cell is
    // marked.
    m_movingSections = false;
    m_curRow = row;
    m_curColumn = col;
}

QList<QPoint> Grid::selectedCells() const
{
    QList<QPoint> cells;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        cells.append(QPoint(i.column(), m_model->realRowOfShown(i.row())));
    // Cells are returned in screen order (display row, then visual column), not in selection
    // order.
    std::sort(cells.begin(), cells.end(), [this](const QPoint &a, const QPoint &b) {
        const int da = displayRow(a.y()), db = displayRow(b.y());
        return da != db ? da < db : visualColumn(a.x()) < visualColumn(b.x());
    });
    return cells;
}

void Grid::setHeaderBold(bool bold)
{
    m_headerBold = bold;
    applyZoomFont();
    syncFrozen();
}

QList<int> Grid::selectedRows() const
{
    // The set removes the many cells of one row and orders rows by shown index, so real rows come
    // back once each, in screen order.
    std::set<int> shown;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        shown.insert(i.row());
    QList<int> rows;
    for (int s : shown)
        rows.append(m_model->realRowOfShown(s));
    return rows;
}

void Grid::selectRow(int row, bool selected)
{
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0)
        return;
    const QModelIndex index = m_model->index(shown, 0);
    // Adds or removes one row without clearing the rest of the selection.
    m_view->selectionModel()->select(
        index,
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void Grid::setRowSelect(bool rows)
{
    m_view->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // The overlay mirrors the behaviour at once; the selection mode reaches it in syncFrozen.
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
}

void Grid::setMultiRowSelect(bool multi)
{
    m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

void Grid::setActiveRowColor(const QColor &color)
{
    m_activeRowColor = color;
    m_view->viewport()->update();
}

QColor Grid::selectionColor() const
{
    // A valid colour set by setActiveRowColor replaces the palette's highlight.
    return m_activeRowColor.isValid() ? m_activeRowColor : palette().color(QPalette::Highlight);
}

QColor Grid::selectionTextColor() const
{
    if (m_activeRowColor.isValid())
        return m_activeRowColor.lightness() > 140 ? QColor(Qt::black) : QColor(Qt::white);
    return palette().color(QPalette::HighlightedText);
}

QColor Grid::fixedColor() const
{
    return QColor(240, 240, 240);
}

// --- sorting -------------------------------------------------------------------------------

void Grid::setSortKind(int column, SortKind kind)
{
    m_sortKinds[column] = kind;
}
void Grid::setSortKindRule(SortKindRule rule)
{
    m_sortRule = std::move(rule);
}

SortKind Grid::sortKind(int column) const
{
    // A set rule replaces every per-column kind; with neither, a column sorts as text.
    if (m_sortRule)
        return m_sortRule(column);
    return m_sortKinds.value(column, SortKind::Text);
}

void Grid::setSortTextRule(SortTextRule rule)
{
    m_sortText = std::move(rule);
}

void Grid::sort(const QList<SortKey> &keys)
{
    sortRows(keys, true);
}

void Grid::sortUnmarked(const QList<SortKey> &keys)
{
    sortRows(keys, false);
}

void Grid::sortRows(const QList<SortKey> &keys, bool marked)
{
    m_sortKeys = keys;
    // The arrow is shown only for a marked, non-empty sort; empty keys clear it without moving
    // rows.
    m_sortMarked = marked && !keys.isEmpty();
    if (keys.isEmpty()) {
        showSortArrow();
        return;
    }
    if (isEditing())
        m_view->setFocus(); // the running edit is committed before the rows move
    const int oldRow = m_curRow;
    std::function<QString(int, int)> textOf;
    if (m_sortText)
        textOf = [this](int column, int row) { return m_sortText(column, cellText(column, row)); };
    const QList<int> order = m_model->sortRows(
        keys, [this](int column) { return sortKind(column); }, textOf);
    const int fixed = fixedRows();
    if (oldRow >= fixed) {
        // The model returns the new order as old positions below the fixed rows, and the rows
        // themselves move. With one fixed row and current row 4 (position 3), an order of [3, 0,
        // 1, 2] makes row 1 current.
        const int at = int(order.indexOf(oldRow - fixed));
        if (at >= 0)
            m_curRow = fixed + at;
    }
    restoreCurrent();
    showSortArrow();
    emit sorted();
}

void Grid::showSortArrow()
{
    // Both headers carry the arrow: the fixed columns' header shows it on a fixed column, the
    // main one on the others.
    for (QHeaderView *h : {static_cast<QHeaderView *>(m_header), static_cast<QHeaderView *>(m_frozenHeader)}) {
        h->setSortIndicatorShown(m_sortMarked);
        if (m_sortMarked)
            h->setSortIndicator(m_sortKeys.first().column,
                                m_sortKeys.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

int Grid::sortArrowColumn() const
{
    // Without a marked sort there is no arrow column, and -1 is returned.
    return m_sortMarked ? m_sortKeys.first().column : -1;
}

bool Grid::sortArrowAscending() const
{
    return m_sortMarked && m_sortKeys.first().ascending;
}

void Grid::sortByColumn(int column, bool ascending)
{
    // A click sort uses one marked key.
    sort({SortKey{column, ascending}});
}
void Grid::setSortKeys(const QList<SortKey> &keys)
{
    // Records keys for resort without sorting and without showing an arrow.
    m_sortKeys = keys;
    m_sortMarked = false;
    showSortArrow();
}
void Grid::resort()
{
    // Rows that still stand as the last sort left them need no second sort.
    if (m_model->sortedBy(m_sortKeys))
        return;
    // The resort keeps the last sort's marked state, so its arrow comes back as it was.
    sortRows(m_sortKeys, m_sortMarked);
}
void Grid::setSortOnHeaderClick(bool on)
{
    m_sortOnClick = on;
}

void Grid::onHeaderClicked(int section)
{
    // headerClicked is sent before any sort, and also when sorting on click is off.
    emit headerClicked(section);
    if (!m_sortOnClick) {
        // The header turned its arrow on the click by itself; it shows the grid's sort again.
        showSortArrow();
        return;
    }
    bool ascending = true;
    // A click on the column of the sole marked key flips its direction; any other click sorts
    // ascending. With the arrow ascending on column 2, a click on 2 gives descending, while a
    // click on 4 gives ascending on 4.
    if (m_sortMarked && m_sortKeys.size() == 1 && m_sortKeys.first().column == section)
        ascending = !m_sortKeys.first().ascending;
    sortByColumn(section, ascending);
}

// --- look ----------------------------------------------------------------------------------

void Grid::setCellCallback(CellCallback callback)
{
    m_callback = std::move(callback);
    // The callback may change texts and fonts, so measured widths are dropped and both views
    // repaint.
    m_model->forgetMeasuredWidths();
    m_view->viewport()->update();
    m_header->viewport()->update();
}

void Grid::setRowColorRule(RowColorRule rule)
{
    m_rowColor = std::move(rule);
    m_view->viewport()->update();
}

void Grid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // Takes effect only on the next paint; nothing is repainted here.
    m_alignments[column] = alignment;
}

void Grid::setLookFollowsText(bool follows)
{
    m_lookFollowsText = follows;
    // Whether fits follow the text changes what they measure, so earlier widths are dropped.
    m_model->forgetMeasuredWidths();
}

void Grid::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    // Wrapped and unwrapped rows are fitted differently, so the last fit no longer stands.
    m_rowsFittedAt = -1;
    m_view->setWordWrap(wrap);
}

QFont Grid::baseFontForZoom() const
{
    QFont f = m_baseFont;
    // Each zoom step adds one point, with 9 pt assumed when the base font has no point size. For
    // example, a 10 pt base at step 3 gives 13 pt.
    const qreal base = m_baseFont.pointSizeF() > 0 ? m_baseFont.pointSizeF() : 9.0;
    f.setPointSizeF(base + m_zoom);
    return f;
}

void Grid::applyZoomFont()
{
    m_model->forgetMeasuredWidths();
    const QFont f = baseFontForZoom();
    m_view->setFont(f);
    QFont hf = f;
    hf.setBold(m_headerBold);
    m_header->setFont(hf);
    // The default row height is the font height plus 6 px.
    m_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    // Both row-fit markers are reset, so the next autoSizeRows asks the header again and walks
    // every row.
    m_rowDefaultAsked = m_rowsFittedAt = -1;
}

void Grid::setZoom(int step)
{
    // Steps outside 0 to 10 are clamped to that range.
    m_zoom = std::clamp(step, 0, 10);
    applyZoomFont();
    syncFrozen();
}

void Grid::autoSizeColumn(int column, int padding)
{
    // An out-of-range column is ignored.
    if (column < 0 || column >= columnCount())
        return;
    fitColumns({column}, padding);
}

void Grid::fitColumns(const QList<int> &columns, int padding)
{
    // Heights taken by an earlier fit are not trusted: the cell callback may answer otherwise
    // since (a changed setting).
    ++m_rowFitRound;
    // Measures the shown rows' screen looks once for all the requested columns.
    ColumnFitter fitter(*m_model, screenLooks(*this), m_view->font(), columns, m_lookFollowsText,
                        m_rowFitRound);
    fitter.measureShownRows();

    // A view hears of each new width from the header and then lays itself out and repaints
    // from that column on, on a timer that runs after the grid has been painted with the new
    // widths already: the views are told once, here, and the grid is painted once.
    bool resized = false;
    const bool frozen = m_frozen->isVisible();
    // The header's section height does not follow the widths set below.
    const int sectionHeight = fixedRows() > 0 ? m_header->probeHeight() : 0;
    // With both headers' signals blocked, the resize lambdas stay silent, so no columnResized is
    // sent for a fit and the overlay's widths are set here by hand.
    const bool headerQuiet = m_header->blockSignals(true);
    const bool frozenQuiet = m_frozenHeader->blockSignals(true);
    for (int column : columns) {
        const int widest = fitter.widest(column);
        int width = 0;
        if (fixedRows() > 0) {
            // Room for the sort arrow in every column a sort can reach: the arrow moves to
            // another column with each sort, and the columns are not fitted again for it.
            width = m_header->fittedWidth(look(column, 0, Purpose::Screen).text,
                                          m_sortOnClick || m_header->isSortIndicatorShown(), sectionHeight);
        }
        // The column takes the wider of the header's need and the widest cell plus 6 px. With a
        // widest cell of 70, a header need of 60 and padding 4, the width is 80.
        if (widest >= 0)
            width = std::max(width, widest + 6);
        if (isColumnHidden(column)) {
            m_view->setColumnWidth(column, width + padding);
            // A hidden column also gets its width, and that width is remembered in m_hiddenWidths.
            m_hiddenWidths[column] = width + padding;
        } else if (m_header->sectionSize(column) != width + padding) {
            m_view->setColumnWidth(column, width + padding);
            if (column < fixedColumns())
                m_frozen->setColumnWidth(column, width + padding);
            resized = true;
        }
    }
    m_header->blockSignals(headerQuiet);
    m_frozenHeader->blockSignals(frozenQuiet);
    // When no width changed, the views are neither relaid out nor repainted.
    if (!resized)
        return;
    m_view->updateGeometries();
    m_view->viewport()->update();
    if (frozen) {
        m_frozen->updateGeometries();
        m_frozen->viewport()->update();
        // The overlay's width depends on its columns, so it is placed again.
        placeFrozen();
    }
}

quint64 Grid::rowStamp(int row) const
{
    return m_model->rowStamp(row);
}

void Grid::setStampColumns(const QList<int> &columns)
{
    m_model->setStampColumns(columns);
}

void Grid::forgetMeasuredWidths()
{
    m_model->forgetMeasuredWidths();
}

void Grid::autoSizeColumns(int padding)
{
    QList<int> columns;
    // Hidden columns keep their width.
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c))
            columns << c;
    fitColumns(columns, padding);
}

void Grid::autoSizeRows(int padding)
{
    // Whatever way this fit ends, the heights the column fits took before it are spent.
    struct RoundEnd {
        quint32 &round;
        ~RoundEnd() { ++round; }
    } roundEnd{m_rowFitRound};
    // One line is the font height plus 4 px; rows fit at or below it do not count as tall.
    const int line = QFontMetrics(m_view->font()).height() + 4;
    // The header may hold the default at its own minimum and resizes every row to it: it is
    // asked again only for a new height, and the rows are walked only when one may differ.
    if (m_rowDefaultAsked != line + padding) {
        m_view->verticalHeader()->setDefaultSectionSize(line + padding);
        m_rowDefaultAsked = line + padding;
    }
    if (!m_wordWrap) {
        // The walk is skipped when the last fit targeted the same height, found no tall rows and
        // the model reports no stale heights.
        if (m_rowsFittedAt == line + padding && m_tallRows == 0 && !m_model->heightsStale())
            return;
        const int floor = m_view->verticalHeader()->minimumSectionSize();
        QList<int> shownColumns;
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c))
                shownColumns << c;
        RowFitter fitter(*m_model, screenLooks(*this), m_view->font(), shownColumns, m_lookFollowsText,
                         m_rowFitRound, line);
        int tall = 0;
        const int shown = m_model->shownCount();
        for (int s = 0; s < shown; ++s) {
            const int row = m_model->realRowOfShown(s);
            const int height = fitter.height(row);
            if (height > line)
                ++tall;
            // The header holds no row below its minimum: a row already there stays as it is.
            const int want = height + padding;
            const int now = m_view->rowHeight(s);
            // A row held at the header's minimum stays there when the wanted height is below it,
            // so no resize is requested that the header would refuse.
            if (now != want && !(want < floor && now == floor))
                m_view->setRowHeight(s, want);
        }
        m_model->clearHeightsStale();
        m_tallRows = tall;
        m_rowsFittedAt = line + padding;
        return;
    }
    // Wrapped rows are left to the view's own content sizing; padding is added afterwards and the
    // overlay is then synced.
    m_view->resizeRowsToContents();
    if (padding)
        for (int s = 0; s < m_model->shownCount(); ++s)
            m_view->setRowHeight(s, m_view->rowHeight(s) + padding);
    syncFrozen();
}

void Grid::autoSizeRow(int row, int padding)
{
    // Fixed rows and rows not shown are ignored.
    const int shown = row < fixedRows() ? -1 : m_model->shownIndexOfReal(row);
    if (shown < 0)
        return;
    if (m_wordWrap) {
        m_view->resizeRowToContents(shown);
        if (padding)
            m_view->setRowHeight(shown, m_view->rowHeight(shown) + padding);
        return;
    }
    int height = QFontMetrics(m_view->font()).height() + 4;
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const CellLook l = look(c, row, Purpose::Screen);
        if (l.text.isEmpty())
            continue;
        // With no flags, each line break adds a line, so multi-line text measures taller. The row
        // takes the tallest non-empty visible cell plus 4 px, but is never shorter than one line.
        const QRect r = QFontMetrics(l.style.font).boundingRect(QRect(0, 0, 100000, 100000), 0, l.text);
        height = std::max(height, r.height() + 4);
    }
    m_view->setRowHeight(shown, height + padding);
}

// --- geometry ------------------------------------------------------------------------------

QTableView *Grid::view() const
{
    return m_view;
}
QWidget *Grid::headerWidget() const
{
    return m_header;
}

QRect Grid::cellRect(int column, int row) const
{
    // Fixed rows give their header section's rectangle, in header coordinates and at full header
    // height. Other rows give a rectangle in the main view's viewport, and an empty one when the
    // row is not shown.
    if (row < fixedRows())
        return QRect(m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column),
                     m_header->height());
    const int shown = m_model->shownIndexOfReal(row);
    if (shown < 0)
        return {};
    return m_view->visualRect(m_model->index(shown, column));
}

// --- export --------------------------------------------------------------------------------

namespace {

// Captures the visible columns and the shown rows, fixed rows included, when it is built, and asks
// the grid for Export looks only when a cell is read. Because it holds a reference, it must not
// outlive the grid.
class GridExportSource : public ExportSource {
public:
    GridExportSource(const Grid &grid, const QStringList &keyHeaders) : m_grid(grid)
    {
        m_columns = grid.visibleColumns();
        for (const QString &header : keyHeaders) {
            // Key headers not found, or whose columns are hidden, are left out; the rest are given
            // as positions among the exported columns.
            const int shown = int(m_columns.indexOf(grid.findColumn(header)));
            if (shown >= 0)
                m_keys.append(shown);
        }
        for (int d = 0; d < grid.shownRowCount(); ++d)
            m_rows.append(grid.realRow(d));
        m_scale = 1.0;
        const qreal zoomed = grid.view()->font().pointSizeF();
        const qreal base = zoomed - grid.zoom();
        // Widths are scaled back to zoom step 0. A 13 pt view at step 3 has a 10 pt base, so a 130
        // px column exports as 100.
        if (zoomed > 0 && base > 0)
            m_scale = base / zoomed;
    }
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    int fixedRowCount() const override { return m_grid.fixedRows(); }
    QString text(int row, int column) const override
    {
        return m_grid.look(m_columns.value(column), m_rows.value(row), Purpose::Export).text;
    }
    CellStyle style(int row, int column) const override
    {
        return m_grid.look(m_columns.value(column), m_rows.value(row), Purpose::Export).style;
    }
    int columnWidth(int column) const override
    {
        return int(m_grid.columnWidth(m_columns.value(column)) * m_scale + 0.5);
    }
    QList<int> keyColumns() const override { return m_keys; }

private:
    const Grid &m_grid;
    QList<int> m_columns;
    QList<int> m_keys;
    QList<int> m_rows;
    qreal m_scale;
};

} // namespace

std::unique_ptr<ExportSource> Grid::exportSource(const QStringList &keyHeaders) const
{
    // The caller owns the source, but it reads this grid and must be used while the grid lives.
    return std::make_unique<GridExportSource>(*this, keyHeaders);
}

} // namespace grid
