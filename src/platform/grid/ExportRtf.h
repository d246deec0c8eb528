#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

// Text as RTF: the control characters escaped, line breaks as \line, every character beyond
// ASCII as \uN so no code page is involved.
QString rtfEscaped(const QString &text);

// The grid as an RTF document holding one table: header rows marked to repeat on every page,
// each cell with its colours, font, alignment and a thin border. The table fits the printable
// width of an A4 page: landscape when the grid is wider than a portrait page allows, the
// column widths scaled down when it is wider still, the cells wrapping their text.
QByteArray gridToRtf(const ExportSource &source);

} // namespace grid
