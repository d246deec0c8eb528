#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

// The grid as a PDF document on A4, laid out by layOutTable: portrait when the columns fit
// without wrapping, otherwise landscape; columns that do not fit go on over column pages with
// the source's key columns repeated; header rows repeat on every page. The document info holds
// the title and one text as both author and creator.
bool gridToPdf(const ExportSource &source, const QString &title, const QString &authorAndCreator,
               QByteArray &pdf, QString &error);

// Adds an /Author entry to the document info dictionary of a PDF and corrects the
// cross-reference table behind it. False when the file does not have the plain layout of
// Qt's PDF writer (a classic xref table and an info dictionary starting with /Title).
bool pdfSetAuthor(QByteArray &pdf, const QString &author);

} // namespace grid
