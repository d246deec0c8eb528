#pragma once

#include "platform/grid/ExportSource.h"

#include <QFont>
#include <QList>
#include <QSizeF>

namespace grid {

// How a grid is laid out on paper, the one computation behind the RTF and Word documents, the
// PDF and the printout, so they never disagree on what a teacher can read.
//
// Every column is at least as wide as its header and its longest word, plus the cell's inner
// margin on both sides; columns whose text would not fit on one line share the room that is
// left and wrap; the key columns are not wrapped. Text is never made smaller than a readable
// size. When even the minimum widths do not fit the page, the columns go on over further column pages, each repeating the key
// columns the caller names (in the grade grid the number, class and name).
struct TableLayoutRules {
    // Shown columns (indices as ExportSource counts them) repeated on every column page.
    QList<int> keyColumns;
    // Inner margin of a cell on each side, in points (about the screen's three pixels).
    qreal padding = 2.5;
    // No text is drawn smaller than this, in points.
    qreal minPointSize = 7.0;
};

// One page's share of the columns: shown columns in shown order and their widths in points,
// the inner margins included.
struct ColumnPage {
    QList<int> columns;
    QList<qreal> widths;
    qreal width() const;
};

struct TableLayout {
    bool landscape = false;
    // At least one page, also for a grid without columns.
    QList<ColumnPage> pages;
};

// The paper: the printable area of the page in points as it stands, and whether the layout may
// turn it to landscape (the writers of files may, a printer keeps what the teacher set up).
struct TablePaper {
    QSizeF area;
    bool mayTurn = false;
};

// The font a cell's text is drawn with: the cell's own, in points, never below the readable size.
QFont readableFont(const QFont &font, qreal minPointSize);

// The widths of one column as its texts ask for them, in points with the margins: the least
// width that breaks no word and cuts no header, and the width that needs no wrapping at all.
struct ColumnNeeds {
    qreal least = 0;
    qreal natural = 0;
};
QList<ColumnNeeds> measureColumns(const ExportSource &source, const TableLayoutRules &rules);

// Shares out a page width among columns: each gets at least its least width; those that need
// less than an even share of the rest get all they need, the others share what remains.
QList<qreal> shareWidth(const QList<ColumnNeeds> &needs, qreal width);

TableLayout layOutTable(const ExportSource &source, const TableLayoutRules &rules, const TablePaper &paper);

} // namespace grid
