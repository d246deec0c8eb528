// Opens the remark editor on 5,000 text modules and fills the same rows into a bare grid, in
// the same run, and prints both times and their ratio. A benchmark, not a test: it prints
// figures and never fails.

#include "core/ctv.h"
#include "forms/dialogs/mVestraMemoEdit.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

// The QT_QPA_PLATFORM variable must be set before QApplication is built; a platform the caller
// already set is kept, otherwise the run goes offscreen and needs no display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The first argument sets the number of text modules; a non-numeric argument gives 0 through
    // toInt.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;

    QStringList groups;
    // Twenty groups, each four fields joined by ListSep: key GRP0 to GRP19, a name, "H" and a
    // number.
    for (int g = 0; g < 20; ++g)
        groups << QStringLiteral("GRP%1").arg(g) + ListSep + QStringLiteral("Gruppe %1").arg(g) + ListSep +
                      QStringLiteral("H") + ListSep + QString::number(0x40C0F0 + g);
    QStringList phrases;
    // Module i joins six fields with ListSep: key #K<i>, a text, group GRP<i % 20>, "D", i % 3 and
    // 5 + i % 6; module 17, for example, gets GRP17, 2 and 10.
    for (int i = 0; i < count; ++i)
        phrases << QStringList{QStringLiteral("#K%1").arg(i),
                               QStringLiteral("$ErSie$ arbeitet im Bereich %1 &sicher%zuverlässig& mit.").arg(i),
                               QStringLiteral("GRP%1").arg(i % 20), QStringLiteral("D"), QString::number(i % 3),
                               QString::number(5 + i % 6)}
                       .join(ListSep);
    // FloskelAnzeige and an FGFilter of two groups are set in JQVDat before the timer starts, so
    // the editor starts with them in every run.
    JQVDat.FloskelEinstellung.FloskelAnzeige = true;
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("GRP1,GRP2,");
    tVestraSchueler pupil;
    pupil.Vorname = QStringLiteral("Anna");
    pupil.Geschlecht = 4;

    // The editor: built, filled, shown, closed.
    SetEditVestraMemoHandler([](TFEditVestraMemo &F) {
        F.show();
        QApplication::processEvents();
        // The handler returns right after one round of events, so the timed call waits for no user
        // input.
        return int(QDialog::Rejected);
    });
    QElapsedTimer t;
    t.start();
    QString text = QStringLiteral("Anna #K17");
    EditVestraMemo(QStringLiteral("Bench"), text, groups, phrases, pupil, QStringLiteral("FACH"), 600, 10, 0);
    // restart returns the editor's elapsed ms and starts the grid's interval at once.
    const qint64 editor = t.restart();

    // The same rows in a bare grid.
    {
        // The grid lives in its own block, so its destruction also falls inside the timed
        // interval.
        grid::Grid g;
        g.resize(800, 600);
        g.show();
        g.beginUpdate();
        g.setColumnCount(7);
        // One row more than modules: row 0 is the fixed header, module i sits in row i + 1, column
        // 0 holds its number and columns 1 to 6 its six fields.
        g.setRowCount(count + 1);
        g.setFixedRows(1);
        for (int i = 0; i < count; ++i) {
            g.setCell(0, i + 1, QString::number(i + 1));
            const QStringList f = phrases[i].split(ListSep);
            for (int c = 0; c < 6; ++c)
                g.setCell(c + 1, i + 1, f.value(c));
        }
        g.endUpdate();
        g.autoSizeColumns(4);
        QApplication::processEvents();
    }
    const qint64 bare = t.restart();

    std::printf("remark editor on %d phrases: %lld ms\n", count, static_cast<long long>(editor));
    std::printf("bare grid with the same rows: %lld ms\n", static_cast<long long>(bare));
    // 900 ms against 300 ms prints 3.00; a bare time of 0 ms prints 0.00 instead of dividing by
    // zero.
    std::printf("ratio editor / bare grid: %.2f\n", bare > 0 ? double(editor) / double(bare) : 0.0);
    return 0;
}
