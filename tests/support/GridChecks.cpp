/*
 * fixedColumnsLevel compares screen heights of the same rows in the grid's frozen view and its
 * main view. makeGrid builds and shows a grid for such checks.
 */
#include "GridChecks.h"

#include "platform/grid/Grid.h"

#include <QCoreApplication>
#include <QTableView>

namespace gridcheck {

QString fixedColumnsLevel(const grid::Grid &g, const QString &at)
{
    // Pending layout and scroll events are processed first, so the measurements below see the
    // current positions.
    QCoreApplication::processEvents();
    const QTableView *view = g.view(), *fixed = g.fixedColumnView();
    // The probes sit just right of the fixed view, inside the viewport's top and bottom edges, and
    // find the first and last rows the main view shows.
    const QModelIndex first = view->indexAt(QPoint(fixed->width() + 5, 1));
    const QModelIndex last = view->indexAt(QPoint(fixed->width() + 5, view->viewport()->height() - 2));
    if (!first.isValid() || !last.isValid())
        return at + QStringLiteral(": no rows shown");
    for (int row = first.row(); row <= last.row(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // Column 1 of the main view is compared with column 0 of the fixed view; both are mapped
        // to global coordinates because the two viewports have different origins.
        const int others = view->viewport()->mapToGlobal(view->visualRect(index.siblingAtColumn(1)).topLeft()).y();
        const int frozen = fixed->viewport()->mapToGlobal(fixed->visualRect(index).topLeft()).y();
        if (others != frozen)
            return QStringLiteral("%1, shown row %2: fixed at %3, others at %4").arg(at).arg(row).arg(frozen).arg(others);
    }
    return QString();
}

std::unique_ptr<grid::Grid> makeGrid(const QStringList &headers, const QList<QStringList> &rows)
{
    auto g = std::make_unique<grid::Grid>();
    g->setColumnCount(int(headers.size()));
    // One extra row holds the headers; a data row with fewer cells than headers leaves its last
    // cells unset.
    g->setRowCount(int(rows.size()) + 1);
    g->setFixedRows(1);
    g->beginUpdate();
    for (int c = 0; c < headers.size(); ++c)
        g->setCell(c, 0, headers[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g->setCell(c, r + 1, rows[r][c]);
    g->endUpdate();
    g->resize(600, 400);
    g->show();
    return g;
}

} // namespace gridcheck
