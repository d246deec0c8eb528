// The clipboard of a grid: the selection as tab-separated text, and pasting such text into
// the cells from the current one on.

#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QClipboard>

#include <set>

namespace grid {

// Builds the smallest block that covers the selection. Its lines are the shown rows that hold any
// selected cell, in shown order, because std::set keeps them sorted. Its fields are the selected
// columns in on-screen order, and hidden columns are left out. A cell inside the block that is not
// selected gives an empty field. For example, selecting shown cells (0,1) and (2,3) gives two
// lines, "a\t" and "\tb".
QString Grid::selectionAsText() const
{
    const QModelIndexList sel = m_view->selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return {};
    std::set<int> shownRows;
    std::set<int> cols;
    for (const QModelIndex &i : sel) {
        shownRows.insert(i.row());
        cols.insert(i.column());
    }
    QList<int> ordered;
    for (int c : visibleColumns())
        if (cols.count(c))
            ordered.append(c);
    QStringList lines;
    for (int s : shownRows) {
        // Selection indexes count shown rows, while displayText takes the model's real row.
        const int row = m_model->realRowOfShown(s);
        QStringList fields;
        for (int c : ordered)
            fields.append(m_view->selectionModel()->isSelected(m_model->index(s, c)) ? displayText(c, row)
                                                                                     : QString());
        lines.append(fields.join(u'\t'));
    }
    return lines.join(u'\n');
}

void Grid::copySelection() const
{
    QApplication::clipboard()->setText(selectionAsText());
}

// A trailing line break, as copied text has, adds no empty line. Lines fill shown rows downward
// from the current row, and fields fill visible columns rightward from the current column. Text
// past the last row or column is dropped. A cell that canEdit refuses keeps its field's place, so
// the fields after it stay aligned.
void Grid::pasteText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || m_curRow < 0 || m_curColumn < 0)
        return;
    const QList<int> cols = visibleColumns();
    // This is an index into the visible list. It is -1 when the current column is hidden, and
    // nothing is pasted then.
    const int startCol = int(cols.indexOf(m_curColumn));
    int display = displayRow(m_curRow);
    if (startCol < 0 || display < 0)
        return;
    for (const QString &line : lines) {
        if (display >= shownRowCount())
            break;
        const int row = realRow(display++);
        const QStringList fields = line.split(u'\t');
        // With the current cell at visible index 2 of 4 columns, the line "a\tb\tc" writes a and
        // b, and c is dropped.
        for (qsizetype i = 0; i < fields.size() && startCol + i < cols.size(); ++i) {
            const int col = cols[startCol + i];
            if (canEdit(col, row))
                setCell(col, row, fields[i]);
        }
    }
}

void Grid::paste()
{
    pasteText(QApplication::clipboard()->text());
}

} // namespace grid
