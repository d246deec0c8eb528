#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

namespace grid {

// How one cell looks, as the grid's cell callback answers it. Screen, print and every export
// writer ask the same callback, so they never disagree.
struct CellStyle {
    QColor background = Qt::white;
    QColor foreground = Qt::black;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
};

// What an export writer reads: the rows the user sees (header rows first), the visible
// columns in their shown order, each cell's display text and style. A grid hands one of these
// to the writers; the writers know nothing else of the grid.
class ExportSource {
public:
    virtual ~ExportSource() = default;

    virtual int rowCount() const = 0;    // shown rows, fixed (header) rows included
    virtual int columnCount() const = 0; // visible columns in shown order
    virtual int fixedRowCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual CellStyle style(int row, int column) const = 0;
    virtual int columnWidth(int column) const = 0; // pixels at zoom step 0
    // Columns (in shown order, as above) that identify a row: when the columns do not fit the
    // width of a page, the paged writers repeat these on every further column page.
    virtual QList<int> keyColumns() const { return {}; }
};

} // namespace grid
