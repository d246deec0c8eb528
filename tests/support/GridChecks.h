#pragma once

#include <QString>

namespace grid {
class Grid;
}

namespace gridcheck {

// Whether each row of the grid's fixed columns is drawn level with the same row of the other
// columns, over the rows its view shows now. An empty text means level; otherwise the text
// names `at` and the first row that is not, with both positions.
QString fixedColumnsLevel(const grid::Grid &g, const QString &at);

} // namespace gridcheck
