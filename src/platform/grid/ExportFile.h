#pragma once

#include "platform/grid/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace grid {

enum class ExportFileType { Html, Word, Excel, Csv, Rtf, Pdf };

// What the PDF document info shows; the other formats ignore it.
struct PdfDocumentInfo {
    QString title;
    QString authorAndCreator;
};

// The file's content in the given format. False with a reason when the writer cannot render
// the grid (an Excel sheet too large, for instance).
bool renderGrid(const ExportSource &source, ExportFileType type, const PdfDocumentInfo &pdf,
                QByteArray &content, QString &error);

// Writes the data beside the target under a temporary name and renames it over the target
// only when every byte has reached the disk, so a full disk or any other failure leaves an
// existing file as it was. False with the reason otherwise (a full disk named in German).
bool saveFileSafely(const QString &fileName, const QByteArray &data, QString &error);

// renderGrid, then saveFileSafely.
bool exportGridToFile(const ExportSource &source, ExportFileType type, const QString &fileName,
                      const PdfDocumentInfo &pdf, QString &error);

} // namespace grid
