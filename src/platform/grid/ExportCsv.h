#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QChar>

namespace grid {

// The grid as CSV: one line per shown row, header first, cells separated by the delimiter.
// A cell holding the delimiter, a quote or a line break is quoted, quotes doubled. UTF-8
// with a byte-order mark, CR LF line ends, so spreadsheet programs and the program's own
// import read umlauts right.
QByteArray gridToCsv(const ExportSource &source, QChar delimiter = QLatin1Char(';'));

} // namespace grid
