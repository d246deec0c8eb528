// Fills a grid with a large school's grade rows, then sorts and filters them, printing how
// long each step takes. A benchmark, not a test: it prints figures and never fails.

#include "platform/grid/Grid.h"

#include "SampleGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>

// Shows a 1200 by 800 grid, then times six steps in a row on the same grid: fill, a sort by three
// text keys, a descending numeric sort, a name filter, its removal and column fitting. Each step
// ends with one round of the event loop, so layout work it schedules for later rounds is charged
// to the next step; restart returns the lap and starts the next one. The steps build on each
// other, so the filter runs on rows that are already sorted.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const int cols = 20;

    grid::Grid g;
    g.resize(1200, 800);
    g.show();
    // Column 0 holds the row number and column 6 the grade, so both are compared as numbers, with
    // "10" after "9" rather than before "2".
    g.setSortKind(0, grid::SortKind::Numeric);
    g.setSortKind(6, grid::SortKind::Numeric);
    g.setRowColorRule([](int row, bool fixed, const QColor &current) {
        return fixed || row <= 0 ? current : (row % 2 ? QColor(250, 250, 250) : QColor(Qt::white));
    });
    g.setCellCallback([](grid::CellLook &l) {
        if (l.row > 0 && l.column == 6 && !l.text.isEmpty() && l.text[0] == u'5')
            l.style.foreground = Qt::red;
    });

    QElapsedTimer t;
    t.start();
    fillSampleGrades(g, rows, cols, 6, [](int r, int c) { return QString::number((r * c) % 13); });
    QApplication::processEvents();
    const qint64 fill = t.restart();

    g.sort({{1, true}, {2, true}, {3, true}});
    QApplication::processEvents();
    const qint64 sortText = t.restart();

    g.sortByColumn(6, false);
    QApplication::processEvents();
    const qint64 sortNumeric = t.restart();

    // Filters column 2, which holds the pupil names that fillSampleGrades writes.
    g.addFilter({2, QStringLiteral("\"Schüler1*\""), false, {}});
    g.setFilterActive(true);
    QApplication::processEvents();
    const qint64 filter = t.restart();
    // shownRowCount includes the header row, which is taken off here.
    const int shown = g.shownRowCount() - 1;

    g.clearFilters();
    QApplication::processEvents();
    const qint64 unfilter = t.restart();

    g.autoSizeColumns(4);
    QApplication::processEvents();
    const qint64 autosize = t.restart();

    std::printf("gridbench: %d rows x %d columns\n", rows, cols);
    std::printf("  fill (one reset)           %6lld ms\n", static_cast<long long>(fill));
    std::printf("  sort by 3 text keys        %6lld ms\n", static_cast<long long>(sortText));
    std::printf("  sort numeric, descending   %6lld ms\n", static_cast<long long>(sortNumeric));
    std::printf("  filter (%6d rows shown)  %6lld ms\n", shown, static_cast<long long>(filter));
    std::printf("  filter removed             %6lld ms\n", static_cast<long long>(unfilter));
    std::printf("  columns fitted to content  %6lld ms\n", static_cast<long long>(autosize));
    return 0;
}
