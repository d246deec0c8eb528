#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace grid {
class Grid;
}

namespace gridcheck {

// Whether each row of the grid's fixed columns is drawn level with the same row of the other
// columns, over the rows its view shows now. An empty text means level; otherwise the text
// names `at` and the first row that is not, with both positions.
QString fixedColumnsLevel(const grid::Grid &g, const QString &at);

// A grid with a header row and the given data rows, shown and laid out (600 x 400).
std::unique_ptr<grid::Grid> makeGrid(const QStringList &headers, const QList<QStringList> &rows);

} // namespace gridcheck
