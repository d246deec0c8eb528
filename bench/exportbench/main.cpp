// Renders a large school's grade grid in every export format and prints how long each takes
// and how large the result is. A benchmark, not a test: it prints figures and never fails.

#include "platform/grid/ExportFile.h"
#include "platform/grid/Grid.h"

#include "SampleGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

// Sets up one grid with striped data rows and a cell callback that paints grade-column texts
// starting with "5" red, fills it through fillSampleGrades, then hands one export source to
// renderGrid once per format. Only the render into a byte array is timed; the fill and the
// creation of the source come before any timer starts. A failed render still prints its time and
// size, followed by the error text.
int main(int argc, char **argv)
{
    // Keeps a platform the caller chose and falls back to offscreen, so the benchmark runs without
    // a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The first argument gives the row count; a non-number gives 0 through toInt, which leaves
    // only the header row.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int cols = 12;

    grid::Grid g;
    g.setRowColorRule([](int row, bool fixed, const QColor &current) {
        // Fixed and header rows keep their colour; odd data rows get a light grey, so the
        // renderers meet two alternating backgrounds.
        return fixed || row <= 0 ? current : (row % 2 ? QColor(250, 250, 250) : QColor(Qt::white));
    });
    g.setCellCallback([](grid::CellLook &l) {
        if (l.row > 0 && l.column == 4 && !l.text.isEmpty() && l.text[0] == u'5')
            l.style.foreground = Qt::red;
    });
    fillSampleGrades(g, rows, cols, 4,
                     [](int r, int c) { return QStringLiteral("%1,%2").arg((r * c) % 15).arg(r % 10); });
    const std::unique_ptr<grid::ExportSource> source = g.exportSource();

    const struct {
        const char *name;
        grid::ExportFileType type;
    } formats[] = {{"HTML", grid::ExportFileType::Html},   {"Word", grid::ExportFileType::Word},
                   {"Excel", grid::ExportFileType::Excel}, {"CSV", grid::ExportFileType::Csv},
                   {"RTF", grid::ExportFileType::Rtf},     {"PDF", grid::ExportFileType::Pdf}};
    std::printf("%d rows x %d columns\n", rows, cols);
    for (const auto &f : formats) {
        QElapsedTimer t;
        t.start();
        QByteArray content;
        QString error;
        const bool ok = grid::renderGrid(*source, f.type, {QStringLiteral("Bench"), QStringLiteral("Bench")},
                                         content, error);
        std::printf("%-6s %8lld ms %10lld bytes%s%s\n", f.name, static_cast<long long>(t.elapsed()),
                    static_cast<long long>(content.size()),
                    ok ? "" : "  failed: ", ok ? "" : qPrintable(error));
    }
    return 0;
}
