#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

// The most rows and columns an Excel 97-2003 sheet holds.
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;

// When a data cell's text is a plain number as the grid shows it ("12", "-3", "8,5",
// "2,50"), Excel gets the number, shown with as many decimals as the text has, so sums and
// sorting work there; anything else ("007", "2+", "1.000", "12.03.2024", a header) stays text,
// exactly as shown.
bool xlsNumberFromText(const QString &text, double &value, int &decimals);

// The grid as an Excel 97-2003 workbook (BIFF8 in a compound file) with one sheet: colours,
// fonts, alignment, word wrap, thin borders, column widths and row heights as shown, grid
// lines on, printed fitted to the page width (never below a readable size), the header rows on
// every page. False with a reason when the grid is larger than a sheet.
bool gridToXls(const ExportSource &source, QByteArray &workbook, QString &error);

} // namespace grid
