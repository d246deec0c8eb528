// Any byte string as a grade import file: decoding, separator, header and rows must end in rows
// or in the header's refusal, never in a crash, an out-of-bounds access or a hang. Rows only join
// lines. For short rows the one-pass field split must give exactly what reading field by field
// gives.
#include "forms/dialogs/mLDImportRead.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<TLDImportRow> rows;
    tFeldIds ids;
    const TLDImportReadResult result = ReadLDImportCsv(bytes, rows, ids);

    QStringList lines;
    TextLinesFromBytes(bytes, lines, 3);
    // Rows join lines (which hold no line break), never split or drop one.
    const qsizetype lineCount = lines.size();
    lines = CsvRows(lines);
    qsizetype breaks = 0;
    for (const QString &row : lines)
        breaks += row.count(QLatin1String("\r\n"));
    if (lines.size() + breaks != lineCount)
        std::abort();
    if (result == TLDImportReadResult::Empty && !lines.isEmpty())
        std::abort();
    if (result == TLDImportReadResult::Read && rows.size() != lines.size() - 1)
        std::abort();
    if (lines.isEmpty())
        return 0;
    const QChar sep = DetectSeparator(lines[0]);
    for (qsizetype i = 0; i < lines.size() && i < 8; ++i) {
        if (lines[i].size() > 512)
            continue;
        const QStringList fields = SplitQuotedFields(lines[i], sep);
        for (int n = 1; n <= fields.size() + 1; ++n)
            if ((n <= fields.size() ? fields[n - 1] : QString()) != GetFeld(n, lines[i], sep))
                std::abort();
    }
    return 0;
}
