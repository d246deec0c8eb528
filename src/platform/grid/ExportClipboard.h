#pragma once

#include "platform/grid/ExportSource.h"

#include <QString>

namespace grid {

// The cells as tab-separated text, one line per row, as spreadsheets paste it; a cell holding
// a tab, a line break or a quote is quoted, quotes doubled.
QString gridToClipboardText(const ExportSource &source);

// Puts the cells on the clipboard as plain text.
void copyGridAsText(const ExportSource &source);

// Puts the grid on the clipboard as an HTML table with entities (for programs that paste
// HTML), and its source as the plain-text alternative.
void copyGridAsHtml(const ExportSource &source);

} // namespace grid
