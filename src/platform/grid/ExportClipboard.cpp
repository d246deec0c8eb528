/*
 * Copies export cells to the clipboard either as tab-separated text, quoted in CSV style, or as
 * the HTML table from gridToHtml with entities converted.
 */
#include "platform/grid/ExportClipboard.h"

#include "platform/grid/ExportHtml.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace grid {

QString gridToClipboardText(const ExportSource &source)
{
    QString out;
    for (int r = 0; r < source.rowCount(); ++r) {
        for (int c = 0; c < source.columnCount(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            QString t = source.text(r, c);
            // For example a"b becomes "a""b". Every row ends with '\n', the last one too.
            if (t.contains(QLatin1Char('\t')) || t.contains(QLatin1Char('\n')) ||
                t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('"'))) {
                t.replace(QLatin1Char('"'), QLatin1String("\"\""));
                t = QLatin1Char('"') + t + QLatin1Char('"');
            }
            out += t;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void copyGridAsText(const ExportSource &source)
{
    QGuiApplication::clipboard()->setText(gridToClipboardText(source));
}

void copyGridAsHtml(const ExportSource &source)
{
    const QString html = gridToHtml(source, true);
    auto *data = new QMimeData;
    data->setHtml(html);
    // The plain-text alternative is the markup itself, tags included.
    data->setText(html);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace grid
