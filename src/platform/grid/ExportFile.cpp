/*
 * Turns a grid into one file format through the matching writer, then writes the bytes with
 * os::writeFileReplacing. Both steps report failure through the error text. exportGridToFile stops
 * after a failed render, so the target file is not touched.
 */
#include "platform/grid/ExportFile.h"

#include "platform/grid/ExportCsv.h"
#include "platform/grid/ExportHtml.h"
#include "platform/grid/ExportPdf.h"
#include "platform/grid/ExportRtf.h"
#include "platform/grid/ExportWord.h"
#include "platform/grid/ExportXls.h"

#include "platform/os/Files.h"

#include <QDir>

namespace grid {

bool renderGrid(const ExportSource &source, ExportFileType type, const PdfDocumentInfo &pdf,
                QByteArray &content, QString &error)
{
    // Html, Word, Csv and Rtf cannot fail here; Excel and Pdf leave their own reason in error.
    switch (type) {
    case ExportFileType::Html:
        content = htmlDocument(source);
        return true;
    case ExportFileType::Word:
        content = gridToWordDocument(source);
        return true;
    case ExportFileType::Excel:
        return gridToXls(source, content, error);
    case ExportFileType::Csv:
        content = gridToCsv(source, QLatin1Char(';'));
        return true;
    case ExportFileType::Rtf:
        content = gridToRtf(source);
        return true;
    case ExportFileType::Pdf:
        return gridToPdf(source, pdf.title, pdf.authorAndCreator, content, error);
    }
    // Reached only for a value outside the listed enumerators.
    error = QStringLiteral("Unbekanntes Exportformat.");
    return false;
}

bool saveFileSafely(const QString &fileName, const QByteArray &data, QString &error)
{
    QString reason;
    if (!os::writeFileReplacing(fileName, data, &reason)) {
        // The message quotes the path with native separators and the reason from the os layer.
        error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                    .arg(QDir::toNativeSeparators(fileName), reason);
        return false;
    }
    return true;
}

bool exportGridToFile(const ExportSource &source, ExportFileType type, const QString &fileName,
                      const PdfDocumentInfo &pdf, QString &error)
{
    QByteArray content;
    if (!renderGrid(source, type, pdf, content, error))
        return false;
    return saveFileSafely(fileName, content, error);
}

} // namespace grid
