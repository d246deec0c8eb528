// The real main window, offscreen, on generated grade files of a teacher's year (2,000 rows)
// and of a large school (50,000 rows) with realistic learning groups: about 25 rows to a class
// subject or course. For each size it prints how long the load takes (LoadLeistungsdaten: the
// file opened, the login (no password), the rows read, the grid filled, sorted and fitted, the
// learning groups and the distribution shown), the engine's own read of the same grade rows
// (median of three) and the load's ratio to that read plus the bulk fill, with its target; then
// how long the grade grid's bulk fill, a cell filter
// by double click, "Filter Gruppe", "Filter löschen", the refresh after one grade entry and the
// collection of the learning groups take, and each one's ratio to the fill. A benchmark, not a
// test: it prints figures and never fails.
//
//   mainbench [ROWS ...]        default: 2000 50000
//
// Each step is timed up to the end of one round of the event loop, as a teacher's click ends.
// Some work that a step starts runs in later rounds (the item views lay out a reset model on a
// timer, the window lays out a changed panel level by level, the chart lays itself out) and is
// then counted in the step after it. MAINBENCH_SETTLE=1 runs the event loop after every step
// until that work is done, so each step is charged with all of its own layout and painting;
// MAINBENCH_NOCHART=1 hides the chart to show its share.

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "gradefile/GradeFile.h"
#include "jet/Database.h"
#include "jet/Table.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

class MainBench {
public:
    static void Load(TFJQV &w, QString fn) { w.LoadLeistungsdaten(fn); }
    static void DblClick(TFJQV &w, int row, int col)
    {
        w.asgLeistungsdatenDblClickCell(w.asgLeistungsdaten, row, col);
    }
    static void GroupFilter(TFJQV &w) { w.Action_LDFilterDoExecute(w.asgLeistungsgruppen); }
    static void Clear(TFJQV &w) { w.ClearLDFilter(); }
    static void Refresh(TFJQV &w) { w.UpdateNotenverteilung(true); }
    static void Groups(TFJQV &w) { w.FillLeistungsgruppen(); }
    static void HideChart(TFJQV &w) { w.ChartLDVerteilung->hide(); }
};

namespace {

QString writeFile(const QString &path, int rows)
{
    gradefile::GradeFile f;
    f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}});
    gradefile::addPunkteNoten(f);
    const char *subjects[] = {"D", "M", "E", "BI", "GE", "PH", "CH", "KU", "MU", "SP", "EK", "PK"};
    const char *grades[] = {"1", "2+", "2", "2-", "3", "3-", "4", "4+", "5", "6", "", "NT"};
    for (int i = 0; i < rows; ++i) {
        // Groups of 25 rows: lower years by class, the upper years by course.
        const int g = i / 25;
        const int subject = g % 12;
        const int unit = g / 12;
        const bool upper = unit % 5 == 4;
        const int year = 5 + unit % 8;
        const QString klasse = upper ? QStringLiteral("Q%1%2").arg(1 + unit % 2).arg(QChar(u'a' + i % 3))
                                     : QStringLiteral("%1%2").arg(year).arg(QChar(u'a' + (unit / 8) % 26));
        const QString kurs = upper ? QStringLiteral("%1-GK%2").arg(subjects[subject]).arg(unit) : QString();
        f.add("SchuelerLeistungsDaten",
              {{"Zeigen", "+"},
               {"Klasse", klasse},
               {"Name", QStringLiteral("Schüler%1, Vorname%2").arg(i * 7919 % rows).arg(i % 97)},
               {"FachBez", subjects[subject]},
               {"KurzBez", kurs},
               {"Kursartkrz", upper ? "GK" : "PUK"},
               {"NotenKrz", grades[(i * 7) % 12]},
               {"Punkte", ""},
               {"FehlStd", QString::number(i % 9)},
               {"uFehlStd", QString::number(i % 3)},
               {"Warnung", i % 17 == 0 ? "+" : "-"},
               {"S_GUID", QStringLiteral("G%1").arg(i)},
               {"Leistung_ID", i + 1},
               {"ASDJahrgang", upper ? QStringLiteral("Q%1").arg(1 + unit % 2) : QString::number(year)},
               {"Lernentw", i % 5 == 0 ? QStringLiteral("arbeitet mit\r\nund hilft anderen") : QString()}});
    }
    return f.write(path);
}

// The engine's own read of every value of the grade rows, file opened and closed: the least
// that loading the file can cost. The median of three.
double engineRead(const QString &fn)
{
    std::vector<double> ms;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const jet::Database db = jet::Database::open(fn.toStdString(), QString::fromUtf8(buildsecrets::DbPassword).toStdU16String());
        const jet::Table table = db.table(u"SchuelerLeistungsDaten");
        std::size_t values = 0;
        for (auto c = table.scan(); c.next();)
            values += c.values().size();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (values == 0)
            std::printf("mainbench: the engine read no values\n");
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

void line(const char *what, double ms, double fill)
{
    std::printf("  %-36s %9.1f ms  %6.2fx fill\n", what, ms, fill > 0 ? ms / fill : 0.0);
}

// Milliseconds since the timer's last start, to a tenth: the steps of a small file take a few.
double lap(QElapsedTimer &t)
{
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return ms;
}

// One round of the event loop after a step; with MAINBENCH_SETTLE, as many as the work the
// step started needs (the rounds after it find nothing to do and cost microseconds).
void settle()
{
    static const bool all = qEnvironmentVariableIsSet("MAINBENCH_SETTLE");
    for (int i = 0; i < (all ? 12 : 1); ++i)
        QApplication::processEvents();
}

void run(int rows)
{
    QTemporaryDir dir;
    const QString fn = writeFile(dir.filePath(QStringLiteral("bench.gvq")), rows);

    JQVDat = InitialJQVDat();
    TdmJQV dm;
    dmJQV = &dm;
    auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + dir.path()});
    w->resize(1280, 900);
    w->show();
    QApplication::processEvents();
    JQVDat.KursSpalteAnzeigen = JQVDat.FSSpaltenAnzeigen = JQVDat.MSpalteAnzeigen = true;
    JQVDat.FachBemSpalteAnzeigen = JQVDat.PunktSpalteAnzeigen = true;
    JQVDat.DoppelKlickFilter = true;
    if (qEnvironmentVariableIsSet("MAINBENCH_NOCHART"))
        MainBench::HideChart(*w);

    const double read = engineRead(fn);

    QElapsedTimer t;
    t.start();
    MainBench::Load(*w, fn);
    settle();
    const double load = lap(t);

    // The load's bulk fill: every cell of the grid written again in one update.
    grid::Grid &G = *w->asgLeistungsdaten;
    QList<QStringList> cells;
    for (int r = 0; r < G.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < G.columnCount(); ++c)
            row << G.cell(c, r);
        cells << row;
    }
    t.restart();
    G.beginUpdate();
    G.setRowCount(1);
    G.setRowCount(int(cells.size()));
    for (int r = 1; r < cells.size(); ++r)
        for (int c = 0; c < G.columnCount(); ++c)
            G.setCell(c, r, cells[r][c]);
    G.endUpdate();
    settle();
    const double fill = lap(t);
    // The load ends with the rows sorted, the grid fitted and the distribution shown; the steps
    // below start there.
    G.resort();
    MainBench::Refresh(*w);
    settle();
    t.restart();

    const int fach = JQVDat.Spalten.Fach;
    MainBench::DblClick(*w, G.realRow(1), fach);
    settle();
    const double cellFilter = lap(t);
    const int shownCell = G.shownRowCount() - 1;

    w->asgLeistungsgruppen->setCurrentCell(1, std::min(40, w->asgLeistungsgruppen->rowCount() - 1));
    t.restart();
    MainBench::GroupFilter(*w);
    settle();
    const double groupFilter = lap(t);
    const int shownGroup = G.shownRowCount() - 1;

    MainBench::Clear(*w);
    settle();
    const double clear = lap(t);

    G.setCell(JQVDat.Spalten.Noten, G.realRow(3), QStringLiteral("1"));
    t.restart();
    MainBench::Refresh(*w);
    if (qEnvironmentVariableIsSet("MAINBENCH_REPEAT"))
        for (int i = 0; i < 50; ++i)
            MainBench::Refresh(*w);
    settle();
    const double refresh = lap(t);

    MainBench::Groups(*w);
    settle();
    const double groups = lap(t);

    std::printf("mainbench: %d grade rows, %lld learning groups\n", rows,
                static_cast<long long>(JQVDat.slLeistungsGruppen.size()));
    std::printf("  %-36s %9.1f ms\n", "load (file to screen)", load);
    std::printf("  %-36s %9.1f ms\n", "engine read of the grade rows", read);
    std::printf("  %-36s %9.1f ms\n", "fill (bulk fill of the grade grid)", fill);
    std::printf("  %-36s %9.2f    (target at most 3.00)\n", "load / (engine read + fill)",
                read + fill > 0 ? load / (read + fill) : 0.0);
    line(qPrintable(QStringLiteral("cell filter + refresh (%1 shown)").arg(shownCell)), cellFilter, fill);
    line(qPrintable(QStringLiteral("Filter Gruppe + refresh (%1 shown)").arg(shownGroup)), groupFilter, fill);
    line("Filter löschen", clear, fill);
    line("refresh after a grade entry", refresh, fill);
    line("learning groups collected", groups, fill);

    UpdatingGrid = false;
    w->close();
    w.reset();
    dmJQV = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {2000, 50000};
    for (int rows : sizes)
        run(rows);
    return 0;
}
