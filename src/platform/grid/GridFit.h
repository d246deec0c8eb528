#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace grid {

class GridModel;

// What a fit measures of a cell: the text the screen shows and the font it is drawn in.
struct FitLook {
    QString text;
    QFont font;
};
// The screen look of the cell at a real column and real row. The grid's cell callback answers
// behind it and may change the row's stored cells.
using FitLookOf = std::function<FitLook(int column, int row)>;

// The measuring behind the grid's column and row fits, apart from the widgets they size and
// from the grid itself: a fit is given the model, the looks of cells and the grid's own font.
// It asks for the look of a cell only where the model keeps no measured width or height for
// it, and keeps what it measured in the model: the cells' widths and the rows' heights, each
// column's widest width, and, where the look follows the stored text
// (Grid::setLookFollowsText), the column's table of widths and heights by text. A cell in the
// grid's own font adds no height to its row. Each object lives for one fit, and reads the list
// of columns it is given while it lives; the grid sets the widths and heights it answers.

// One fit of columns to the texts of the rows shown. Columns repeat their texts (grades,
// classes, subjects): each text is measured once in each font, and where the cell callback's
// text and font follow the stored text, each stored text of a column is looked at once. A
// cell's width is kept until the cell changes, and each column keeps its widest width over the
// rows shown, so fitting again after one edit measures only the changed cell, and after a
// filter change reads the kept widths of the rows shown once, row by row.
class ColumnFitter {
public:
    // round: the grid's round of row fits, already counted on for this fit; the heights this
    // fit takes from the looks it asks for hold for the row fit of that round only.
    ColumnFitter(GridModel &model, FitLookOf lookOf, const QFont &gridFont, const QList<int> &columns,
                 bool lookFollowsText, quint32 round);
    ~ColumnFitter();
    ColumnFitter(const ColumnFitter &) = delete;
    ColumnFitter &operator=(const ColumnFitter &) = delete;

    // Columns whose widest width no longer holds (other rows shown, widths forgotten) take it
    // afresh from every shown row, measuring the cells not measured since they changed.
    void measureShownRows();
    // The column's widest text width over the rows shown once its changed cells (the model's
    // pending rows) are measured, -1 when no row is shown.
    int widest(int column);

private:
    // What the fit measured and found so far: its text tables by font and by stored text.
    struct State;
    std::unique_ptr<State> d;
};

// One fit of the shown rows of a grid without word wrap to their cells' fonts: a row is as high
// as the tallest font among its cells that show a text, such as a grade drawn larger than the
// grid's font. A row's height is kept until one of its cells changes, so only changed rows are
// measured again. Where the look follows the stored text, each stored text of a column is
// looked at once, and a text repeated from the row before is not even looked up.
class RowFitter {
public:
    // round: the grid's round of row fits, in which the column fits before took their heights;
    // line: the height of a line of the grid's font, the least a row is measured at.
    RowFitter(GridModel &model, FitLookOf lookOf, const QFont &gridFont, const QList<int> &shownColumns,
              bool lookFollowsText, quint32 round, int line);
    ~RowFitter();
    RowFitter(const RowFitter &) = delete;
    RowFitter &operator=(const RowFitter &) = delete;

    // The height the real row needs, as kept or measured now (and kept).
    int height(int row);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace grid
