#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

// Text as RTF: the control characters escaped, line breaks as \line, every character beyond
// ASCII as \uN so no code page is involved.
QString rtfEscaped(const QString &text);

// The grid as an RTF document holding a table per column page of layOutTable (one table when
// the columns fit an A4 page, portrait or landscape): header rows marked to repeat on every
// page, each cell with its colours, font, alignment, inner margin and a thin border; the word
// processor wraps the long texts between words.
QByteArray gridToRtf(const ExportSource &source);

} // namespace grid
