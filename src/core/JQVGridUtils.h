#pragma once

// Small helpers the program's grids share: the alternating row colour and the busy flag.

#include <QColor>

// The background of a grid row. Header cells (ARow 0 or below), fixed cells and the focused
// cell keep Current, the colour the grid would use anyway; otherwise odd rows get
// JQVDat.ZeilenwechselFarbe and even rows white, so the first data row is the tinted one.
// ARow counts the rows as shown, the header row being 0. The signature fits the grid's row
// colour rule, so every grid uses this one function.
QColor GetZeilenFarbe(int ARow, bool FixedOrFocused, const QColor &Current);

// Both clear UpdatingGrid. The start-up and the import dialog call ClearBusyFlags when they
// begin and ClearUpdatingGrid once their grid is built.
void ClearUpdatingGrid();
void ClearBusyFlags();
