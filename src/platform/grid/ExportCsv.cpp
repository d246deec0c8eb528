/*
 * Builds CSV text cell by cell from the export source, quoting where needed, ends each row with CR
 * LF, and prefixes the UTF-8 bytes with the byte-order mark.
 */
#include "platform/grid/ExportCsv.h"

#include <QString>

namespace grid {

QByteArray gridToCsv(const ExportSource &source, QChar delimiter)
{
    QString out;
    for (int r = 0; r < source.rowCount(); ++r) {
        for (int c = 0; c < source.columnCount(); ++c) {
            if (c > 0)
                out += delimiter;
            QString t = source.text(r, c);
            // With ';', a cell 1;5 becomes "1;5" and a"b becomes "a""b".
            if (t.contains(delimiter) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
                t.contains(QLatin1Char('\r'))) {
                t.replace(QLatin1Char('"'), QLatin1String("\"\""));
                t = QLatin1Char('"') + t + QLatin1Char('"');
            }
            out += t;
        }
        out += QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace grid
