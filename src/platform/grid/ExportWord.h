#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>

namespace grid {

// The grid as a Word document (.doc). It is the RTF table document: Word and LibreOffice
// Writer both recognise RTF by its content whatever the extension and open it as a text
// document with the table, which a binary Word file would give no more of.
QByteArray gridToWordDocument(const ExportSource &source);

} // namespace grid
