/*
 * Grid helpers on grid::Grid, grid::SearchFooter and ui::ListEditor: numbering shown rows, the
 * German texts of the search bar, checking and applying stored column layouts, moving separated
 * value lists in and out of a list editor, and building and sizing the competence grid. Text is
 * split with GetToken and CountFields, whose fields count from 1 and where a trailing separator
 * ends the last field. SetupKompetenzGrid fills the grid inside one beginUpdate/endUpdate pair,
 * then sizes the columns, fits the competence column and sizes the rows last, since row heights
 * follow the wrapped column width.
 */
#include "shared/BaseUtils2Grid.h"

#include "records/ctvbase2.h"
#include "platform/grid/Grid.h"
#include "platform/grid/SearchFooter.h"
#include "platform/ui/ListEditor.h"
#include "shared/BaseUtils2Text.h"

#include <QFontMetrics>
#include <QTableView>

#include <algorithm>

// Row 0 is the header; shown position d is mapped to its real row, so after sorting or filtering
// the numbers follow the order on screen. With the header alone nothing is written and no update
// is opened.
void NumberGridRows(grid::Grid &Grid, int Col)
{
    const int shown = Grid.shownRowCount();
    if (shown < 2)
        return;
    Grid.beginUpdate();
    for (int d = 1; d < shown; ++d)
        Grid.setCell(Col, Grid.realRow(d), QString::number(d));
    Grid.endUpdate();
}

void LocalizeSearchFooter(grid::SearchFooter &Footer)
{
    // Fields not set here keep what SearchFooterTexts gives them.
    grid::SearchFooterTexts t;
    t.findNext = QStringLiteral("&nächster");
    t.findPrevious = QStringLiteral("&vorheriger");
    t.highlight = QStringLiteral("markieren");
    t.closeHint = QStringLiteral("schließen");
    t.findNextHint = QStringLiteral("finde nächsten");
    t.findPreviousHint = QStringLiteral("finde vorherigen");
    t.highlightHint = QStringLiteral("markiere Übereinstimmungen");
    t.matchCase = QStringLiteral("groß / klein");
    t.resultFormat = QStringLiteral("(%d von %d)");
    Footer.setTexts(t);
}

namespace {

// The first "#" field as a number, e.g. 3 for "3#50,80,40#..."; a text that is no number gives 0.
int partCount(const QString &S)
{
    bool ok = false;
    const int n = GetToken(1, QStringLiteral("#"), S).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Example: "3#50,80,40#0,2,1#1,1,0" passes the count test, since each part has 3 fields, and then
// needs a grid of 3 columns. A first part of 0 never passes, because CountFields returns at least
// 1 for any part.
bool ApplyColumnStates(grid::Grid &Grid, const QString &S)
{
    if (S.isEmpty())
        return false;
    const QString hash = QStringLiteral("#");
    const QString comma = QStringLiteral(",");
    const int n = partCount(S);
    for (int part = 2; part <= 4; ++part)
        if (CountFields(comma, GetToken(part, hash, S)) != n)
            return false;
    if (n != Grid.columnCount())
        return false;
    // The grid refuses, unchanged, an order that is no permutation of its columns and widths
    // that are not whole numbers of 0 or more, just as a text of the wrong count is refused.
    return Grid.setColumnStates(S);
}

// Keeps parts 1 to 3 and writes N ones: "3#50,80,40#0,2,1#1,0,0" becomes
// "3#50,80,40#0,2,1#1,1,1,", whose trailing comma CountFields does not count as a fourth field.
QString ColumnStatesAllVisible(const QString &S)
{
    if (S.isEmpty())
        return {};
    const QString hash = QStringLiteral("#");
    const int n = partCount(S);
    QString result = GetToken(1, hash, S) + hash + GetToken(2, hash, S) + hash + GetToken(3, hash, S) + hash;
    for (int i = 0; i < n; ++i)
        result += QStringLiteral("1,");
    return result;
}

// Clearing first means an empty S leaves the editor empty. A trailing separator adds no empty
// value: "a;b;" gives two values, each field passed as both arguments.
void ListEditorSetValues(const QString &S, ui::ListEditor &Editor)
{
    Editor.clearValues();
    if (S.isEmpty())
        return;
    const QString sep(Editor.separator());
    const int n = CountFields(sep, S);
    for (int i = 1; i <= n; ++i) {
        const QString field = GetToken(i, sep, S);
        Editor.addValue(field, field);
    }
}

// Each entry is split at ListSep; an entry without ListSep gets an empty second field.
void ListEditorSetLookup(const QStringList &List, ui::ListEditor &Editor)
{
    Editor.clearLookup();
    for (const QString &entry : List)
        Editor.addLookup(GetToken(1, ListSep, entry), GetToken(2, ListSep, entry));
}

// Each text is followed by the separator, the last one included, e.g. "a;b;", which
// ListEditorSetValues reads back as the same two values.
QString ListEditorGetValues(const ui::ListEditor &Editor)
{
    QString result;
    for (const ui::ListEditor::Item &item : Editor.values())
        result += item.text + Editor.separator();
    return result;
}

// Field 2 of a line is its group, field 3 its competence, and an optional tail after Sep + "KN:"
// reads "level:mark". With Sep '|', "x|Lesen|Texte|KN:2:++" puts "++" into column 4 ("recht gut")
// and the line becomes "x|Lesen|Texte".
void SetupKompetenzGrid(grid::Grid &Grid, QStringList &List, QChar Sep, int Col2Width)
{
    const QString sep(Sep);
    const QString marker = sep + QStringLiteral("KN:");
    static const char *const headers[] = {"#",         "Gruppe",   "Kompetenz", "sicher",
                                          "recht gut", "unsicher", "noch nicht"};

    Grid.beginUpdate();
    // Fixed rows and columns are dropped before the counts change and set again once the cells are
    // filled.
    Grid.setFixedRows(0);
    Grid.setFixedColumns(0);
    Grid.setColumnCount(7);
    // One header row plus one row per line.
    Grid.setRowCount(int(List.size()) + 1);
    Grid.clearCells();
    for (int c = 0; c < 7; ++c)
        Grid.setCell(c, 0, QString::fromUtf8(headers[c]));

    QStringList groups;
    for (int i = 0; i < List.size(); ++i) {
        const int r = i + 1;
        const QString line = List[i];
        Grid.setCell(0, r, QString::number(r));
        groups.append(GetToken(2, sep, line));
        Grid.setCell(1, r, groups.last());
        Grid.setCell(2, r, GetToken(3, sep, line));
        const QString tail = TextAfter(marker, line, true);
        // A tail without ':' leaves the line whole; a level outside 1 to 4, or one that is no
        // number, writes no cell but the tail is still cut off.
        if (!tail.isEmpty() && tail.contains(u':')) {
            bool ok = false;
            int level = tail.section(u':', 0, 0).toInt(&ok);
            if (!ok)
                level = 0;
            const QString mark = tail.mid(tail.indexOf(u':') + 1);
            if (level >= 1 && level <= 4)
                Grid.setCell(level + 2, r, mark);
            List[i] = TextBefore(marker, line, true);
        }
    }
    // Only the first row of a run of equal groups names its group.
    for (int r = 2; r <= List.size(); ++r)
        if (groups[r - 1] == groups[r - 2])
            Grid.setCell(1, r, QString());

    Grid.setFixedColumns(2);
    // With no lines the single header row stays unfixed.
    if (!List.isEmpty())
        Grid.setFixedRows(1);
    Grid.endUpdate();

    Grid.setWordWrap(true);
    for (int c = 0; c < 7; ++c)
        Grid.autoSizeColumn(c, 4);
    // Fitted before the rows are sized, so row heights follow the final width of the competence
    // column.
    FitKompetenzColumn(Grid, Col2Width);
    Grid.autoSizeRows(0);
}

void FitKompetenzColumn(grid::Grid &Grid, int Col2Width)
{
    if (Grid.columnCount() < 7)
        return;
    if (Col2Width > 0) {
        Grid.setColumnWidth(2, Col2Width);
        return;
    }
    // A competence is a sentence or two: about forty characters to a line reads well, and a
    // grid on screen narrower than that with its other columns gets what is left to it.
    const int avg = QFontMetrics(Grid.view()->font()).averageCharWidth();
    // Example: an average character width of 7 gives a cap of 280; on a visible grid with a
    // 600-wide viewport and 400 taken by the other shown columns, room is 200 and the cap 200.
    // Room below 84 (twelve characters) is raised to 84.
    int cap = 40 * avg;
    // On a hidden grid only the forty-character cap applies.
    if (Grid.isVisible()) {
        int others = 0;
        for (int c = 0; c < Grid.columnCount(); ++c)
            if (c != 2 && !Grid.isColumnHidden(c))
                others += Grid.columnWidth(c);
        const int room = Grid.view()->viewport()->width() - others;
        cap = std::min(cap, std::max(room, 12 * avg));
    }
    // The column is only narrowed, never widened to the cap.
    if (Grid.columnWidth(2) > cap)
        Grid.setColumnWidth(2, cap);
}
