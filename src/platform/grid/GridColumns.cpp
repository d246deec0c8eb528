// Columns of a grid: hiding, widths, the order the teacher moved them into, and the column
// states the program stores and restores.

#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QHeaderView>

#include <vector>

namespace grid {

bool Grid::isColumnHidden(int column) const
{
    return m_view->isColumnHidden(column);
}

// The early return also covers an unchanged state, so hiding an already hidden column does not
// overwrite its kept width. The width is kept before hiding and put back on showing, so a column
// comes back at the width it had.
void Grid::setColumnHidden(int column, bool hidden)
{
    if (column < 0 || column >= columnCount() || isColumnHidden(column) == hidden)
        return;
    if (hidden)
        m_hiddenWidths[column] = m_header->sectionSize(column);
    m_view->setColumnHidden(column, hidden);
    if (!hidden && m_hiddenWidths.contains(column))
        m_view->setColumnWidth(column, m_hiddenWidths.take(column));
    // Columns below fixedColumns() are shown by the frozen part as well, which must follow the
    // change.
    if (column < fixedColumns())
        syncFrozen();
}

void Grid::showAllColumns()
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnHidden(c, false);
}

// A hidden column reports its kept width, or the header's default size when none was kept.
int Grid::columnWidth(int column) const
{
    if (isColumnHidden(column))
        return m_hiddenWidths.value(column, m_header->defaultSectionSize());
    return m_header->sectionSize(column);
}

// For a hidden column only the kept width changes; it is applied when the column is shown again.
void Grid::setColumnWidth(int column, int width)
{
    if (isColumnHidden(column))
        m_hiddenWidths[column] = width;
    else
        m_view->setColumnWidth(column, width);
}

int Grid::visualColumn(int column) const
{
    if (column < 0 || column >= columnCount() || isColumnHidden(column))
        return -1;
    return m_header->visualIndex(column);
}

int Grid::realColumn(int visual) const
{
    return m_header->logicalIndex(visual);
}

// Walks the visual positions from the left, so the result lists the shown real columns in
// on-screen order.
QList<int> Grid::visibleColumns() const
{
    QList<int> cols;
    for (int v = 0; v < columnCount(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (c >= 0 && !isColumnHidden(c))
            cols.append(c);
    }
    return cols;
}

void Grid::moveColumn(int column, int toVisual)
{
    // The flag makes onSectionMoved ignore this move: it neither takes it back nor emits
    // columnMoved.
    m_movingSections = true;
    m_header->moveSection(m_header->visualIndex(column), toVisual);
    m_movingSections = false;
}

void Grid::setColumnsMovable(bool movable)
{
    m_header->setSectionsMovable(movable);
}

// The result has the form "n#widths#order#flags". Widths and flags are indexed by real column, and
// order lists the real column at each visual position. For example, three columns with column 2
// moved first and hidden give "3#80,60,40#2,0,1#1,1,0". A hidden column's width is its kept width.
QString Grid::columnStates() const
{
    const int n = columnCount();
    QStringList widths, order, visible;
    for (int c = 0; c < n; ++c) {
        widths << QString::number(columnWidth(c));
        order << QString::number(m_header->logicalIndex(c));
        visible << (isColumnHidden(c) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    return QString::number(n) + u'#' + widths.join(u',') + u'#' + order.join(u',') + u'#' +
           visible.join(u',');
}

namespace {

// Items of a part; one final "," adds no empty item (the program writes one after each flag).
QStringList stateItems(const QString &part)
{
    QStringList items = part.split(u',');
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

} // namespace

// Every part is checked before anything changes, so on false the grid is left as it was. The count
// must equal columnCount() and each list must hold n items. Widths must be non-negative integers,
// and the order must name each real column exactly once, because seen rejects repeats.
bool Grid::setColumnStates(const QString &states)
{
    const QStringList parts = states.split(u'#');
    if (parts.size() < 4)
        return false;
    bool ok = false;
    const int n = parts[0].trimmed().toInt(&ok);
    if (!ok || n != columnCount() || n <= 0)
        return false;
    const QStringList w = stateItems(parts[1]), o = stateItems(parts[2]), v = stateItems(parts[3]);
    if (w.size() != n || o.size() != n || v.size() != n)
        return false;
    QList<int> widths, order;
    std::vector<bool> seen(n, false);
    for (int i = 0; i < n; ++i) {
        const int width = w[i].trimmed().toInt(&ok);
        if (!ok || width < 0)
            return false;
        widths << width;
        const int real = o[i].trimmed().toInt(&ok);
        if (!ok || real < 0 || real >= n || seen[real])
            return false;
        seen[real] = true;
        order << real;
    }
    m_movingSections = true;
    // Positions are filled from the left. Each move only shifts sections at later positions, so
    // the ones already placed stay put.
    for (int visual = 0; visual < n; ++visual) {
        const int from = m_header->visualIndex(order[visual]);
        if (from != visual)
            m_header->moveSection(from, visual);
    }
    m_movingSections = false;
    for (int c = 0; c < n; ++c) {
        // Only "0" hides; any other item counts as visible.
        const bool hidden = v[c].trimmed() == QLatin1String("0");
        // Showing first lets the width reach the view. Hiding again then keeps that width in
        // m_hiddenWidths.
        setColumnHidden(c, false);
        m_view->setColumnWidth(c, widths[c]);
        setColumnHidden(c, hidden);
    }
    return true;
}

void Grid::setHeaderHeight(int height)
{
    // Equal minimum and maximum fix the height; syncFrozen makes the frozen part follow it.
    m_header->setMinimumHeight(height);
    m_header->setMaximumHeight(height);
    syncFrozen();
}

void Grid::onSectionMoved(int logical, int from, int to)
{
    if (m_movingSections)
        return;
    // Fixed columns keep their places: a move into or out of them is taken back.
    const int fixed = fixedColumns();
    // from and to are visual positions. Moving the section back from to to from restores the
    // order, and the flag stops that move from coming back here.
    if (fixed > 0 && (from < fixed || to < fixed)) {
        m_movingSections = true;
        m_header->moveSection(to, from);
        m_movingSections = false;
        return;
    }
    emit columnMoved(logical, from, to);
}

} // namespace grid
