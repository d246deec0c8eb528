#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

// Text with HTML's own characters and every character beyond ASCII written as entities, so
// the page reads the same whatever encoding its reader assumes. Line breaks become <br>.
QString htmlEscaped(const QString &text);

// The grid as an HTML table with each cell's colours, font and alignment. With
// convertSpecialChars off, only the characters HTML itself needs are escaped.
QString gridToHtml(const ExportSource &source, bool convertSpecialChars = true);

// A whole HTML page holding gridToHtml's table, as written to an .htm file.
QByteArray htmlDocument(const ExportSource &source);

QString colorToHtml(const QColor &color);

} // namespace grid
