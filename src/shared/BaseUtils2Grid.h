#pragma once

// BaseUtils2: Grid helpers.

#include <QChar>
#include <QString>
#include <QStringList>

namespace grid {
class Grid;
class SearchFooter;
} // namespace grid
namespace ui {
class ListEditor;
}

// Writes 1, 2, ... into column Col of the rows shown below the header row, in their shown
// order, as one update of the grid.
void NumberGridRows(grid::Grid &Grid, int Col);

// The German captions and hints of a grid's search bar.
void LocalizeSearchFooter(grid::SearchFooter &Footer);

// Restores a stored column layout ("N#widths#order#visibility") when it describes exactly the
// grid's columns: every part with N items, N the grid's column count, whole widths of 0 or
// more and an order that names every column once. Anything else is ignored (False) and the
// grid keeps its layout.
bool ApplyColumnStates(grid::Grid &Grid, const QString &S);
// The same layout with every column shown.
QString ColumnStatesAllVisible(const QString &S);

void ListEditorSetValues(const QString &S, ui::ListEditor &Editor);
void ListEditorSetLookup(const QStringList &List, ui::ListEditor &Editor);
QString ListEditorGetValues(const ui::ListEditor &Editor);

// Builds the competence grid from competence lines and cuts their level tails off the lines.
void SetupKompetenzGrid(grid::Grid &Grid, QStringList &List, QChar Sep, int Col2Width);

// Column 2 ("Kompetenz") of a competence grid whose columns were just fitted to their texts:
// Col2Width when it is above 0, else no wider than a capped width at which long competence
// texts wrap, so that the four level columns stay in view.
void FitKompetenzColumn(grid::Grid &Grid, int Col2Width);
