#pragma once

#include <QFont>
#include <QList>

#include <memory>
#include <utility>
#include <vector>

namespace grid {

class Grid;
class GridModel;
class FontWidths;
struct StoredTextFits;

// The measuring behind the grid's column and row fits, apart from the widgets they size. A
// fit asks the grid for the look of a cell (Grid::look, for the screen) only where the model
// keeps no measured width or height for it, and keeps what it measured in the model: the
// cells' widths and the rows' heights, each column's widest width, and, where the look follows
// the stored text (Grid::setLookFollowsText), the column's table of widths and heights by text.
// Each object lives for one fit; the grid sets the widths and heights it answers.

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
    ColumnFitter(const Grid &grid, GridModel &model, const QList<int> &columns, bool lookFollowsText,
                 quint32 round);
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
    int measure(int column, int row, const QString &stored, bool box);
    int widthOf(int column, int row);
    FontWidths &fontWidths(const QFont &font);

    const Grid &m_grid;
    GridModel &m_model;
    const QList<int> &m_columns;
    const QFont m_viewFont;
    const quint32 m_round;
    const int m_addsNoHeight;
    std::vector<std::unique_ptr<FontWidths>> m_fonts;
    std::vector<StoredTextFits> m_byText; // by column; empty where the look does not follow the text
    // Set by measure: whether it asked for a look (the cell callback may have changed the
    // row's cells), and the entry of the text's fit it found (-1 for none), which the cell
    // keeps for the row fit.
    bool m_looked = false;
    int m_found = -1;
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
    RowFitter(const Grid &grid, GridModel &model, const QList<int> &shownColumns, bool lookFollowsText,
              quint32 round, int line);
    ~RowFitter();
    RowFitter(const RowFitter &) = delete;
    RowFitter &operator=(const RowFitter &) = delete;

    // The height the real row needs, as kept or measured now (and kept).
    int height(int row);

private:
    int cellHeight(int column, int row);

    const Grid &m_grid;
    GridModel &m_model;
    const QList<int> &m_shownColumns;
    const QFont m_viewFont;
    const quint32 m_round;
    const int m_addsNoHeight;
    const int m_line;
    std::vector<std::pair<QFont, int>> m_fontHeights;
    std::vector<StoredTextFits> m_byText; // by column; empty where the look does not follow the text
};

} // namespace grid
