// Learning groups and the grade distribution: the counting rules and the group search as pure
// functions, then the real main window's group grid, its green mark and the chart, which always
// describe the rows the grade grid shows.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/dialogs/mNotenEingabeHilfe.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"
#include "support/AuswahlScript.h"
#include "support/GridChecks.h"
#include "support/MainWindowFile.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QStackedBarSeries>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

#include <functional>

namespace {

tNotenverteilung group(const QString &JG, const QString &FA, const QString &KU)
{
    tNotenverteilung E;
    E.JG = JG;
    E.FA = FA;
    E.KU = KU;
    return E;
}

// A bare grade grid of the columns the counting reads, as the loading names them.
void gradeGrid(grid::Grid &G, const QList<QStringList> &rows)
{
    const QStringList headers{"#", "Klasse", "Name", "Fach", "Kurs", "Note", "JG"};
    G.setColumnCount(int(headers.size()));
    G.setRowCount(1 + int(rows.size()));
    G.setFixedRows(1);
    for (int c = 0; c < headers.size(); ++c)
        G.setCell(c, 0, headers[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            G.setCell(c + 1, r + 1, rows[r][c]);
    tSpalten &S = JQVDat.Spalten;
    S = tSpalten();
    S.Klasse = 1;
    S.VNName = 2;
    S.Fach = 3;
    S.Kurs = 4;
    S.Noten = 5;
    S.JG = 6;
}

void groupGrid(grid::Grid &G, const QList<QStringList> &groups)
{
    G.setColumnCount(13);
    G.setRowCount(1 + int(groups.size()));
    G.setFixedRows(1);
    for (int r = 0; r < groups.size(); ++r)
        for (int c = 0; c < 3; ++c)
            G.setCell(c + 1, r + 1, groups[r][c]);
}

// The bars of the chart, left to right: label, value, colour of the set that holds the value.
struct Bar {
    QString label;
    int value = 0;
    QColor color;
};

QList<Bar> bars(TFJQV &w)
{
    QList<Bar> out;
    const QList<QBarSet *> sets = w.Series1->barSets();
    QBarCategoryAxis *axis = nullptr;
    for (QAbstractAxis *a : w.Series1->attachedAxes())
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            axis = c;
    for (int i = 0; i < 6; ++i) {
        Bar b;
        b.label = axis ? axis->at(i) : QString();
        int holders = 0;
        for (QBarSet *s : sets) {
            if (s->at(i) != 0) {
                ++holders;
                b.value = int(s->at(i));
                b.color = s->color();
            }
        }
        if (holders > 1)
            b.label += " (in several sets)";
        out << b;
    }
    return out;
}


// What the chart and the group grid show, against a count of the grade grid made afresh: empty
// when they agree, else the first difference.
QString figuresAgainstFreshCount(TFJQV &w)
{
    grid::Grid *g = w.asgLeistungsdaten, *lg = w.asgLeistungsgruppen;
    tNotenverteilung NV;
    QList<tNotenverteilung> LGV;
    CalcNotenverteilung(NV, LGV, *g, *lg);
    const QString title = w.ChartLDVerteilung->chart()->title();
    if (title != NotenverteilungTitel(NV))
        return "title " + title + " instead of " + NotenverteilungTitel(NV);
    const QList<Bar> b = bars(w);
    for (int i = 0; i < 6; ++i)
        if (b[i].value != NV.Verteilung[6 - i])
            return QStringLiteral("bar of grade %1: %2 instead of %3").arg(6 - i).arg(b[i].value).arg(NV.Verteilung[6 - i]);
    // The group rows as a full write of the fresh figures puts them.
    grid::Grid expected;
    expected.setColumnCount(lg->columnCount());
    expected.setRowCount(lg->rowCount());
    expected.setFixedRows(1);
    for (int r = 0; r < lg->rowCount(); ++r)
        for (int c = 0; c < lg->columnCount(); ++c)
            expected.setCell(c, r, lg->cell(c, r));
    ShowLGVerteilung(LGV, expected);
    for (int r = 1; r < lg->rowCount(); ++r)
        for (int c = 4; c < 13; ++c)
            if (lg->cell(c, r) != expected.cell(c, r))
                return QStringLiteral("group row %1, column %2: '%3' instead of '%4'")
                    .arg(r).arg(c).arg(lg->cell(c, r), expected.cell(c, r));
    return {};
}


// The colour drawn on screen near the top left corner of a cell of the group grid's fixed column,
// read from what the window last painted.
QColor drawnFixedCell(TFJQV &w, int row)
{
    QCoreApplication::processEvents();
    grid::Grid *lg = w.asgLeistungsgruppen;
    // The fixed column lies over the first column of the grid's view, at the same place.
    const QPoint at = lg->view()->viewport()->mapTo(&w, lg->cellRect(0, row).topLeft() + QPoint(2, 2));
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    return shot.pixelColor(at * shot.devicePixelRatio());
}

} // namespace

class TestMainGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FailOnQtWarnings(); }
    void init() { FailOnQtWarnings(); }
    void gradeNumbers_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("number");
        const QList<QPair<QString, int>> cases{{"1", 1},  {"2+", 2}, {"2-", 2}, {"6", 6},  {"E1", 1},
                                               {"E3", 3}, {"E", 0},  {"EX", 0}, {"NT", 0}, {"AT", 0},
                                               {"0", 0},  {"7", 7},  {"e1", 0}, {"", 0},   {"x", 0}};
        for (const auto &c : cases)
            QTest::newRow(qPrintable("'" + c.first + "'")) << c.first << c.second;
    }

    void gradeNumbers()
    {
        QFETCH(QString, grade);
        QFETCH(int, number);
        QCOMPARE(NotenZahl(grade), number);
    }

    void groupKeys_data()
    {
        QTest::addColumn<QStringList>("row"); // Klasse, Fach, Kurs, JG
        QTest::addColumn<QString>("key");
        const QString s = ListSep;
        QTest::newRow("class subject") << QStringList{"5a", "D", "", "05"} << "5a" + s + "D" + s;
        QTest::newRow("course of a year")
            << QStringList{"Q1a", "M", "GK1", "Q1"} << "Q1" + s + "M" + s + "GK1";
        QTest::newRow("working group") << QStringList{"5a", "D", "_D", "05"} << s + "D" + s + "_D";
    }

    void groupKeys()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, key);
        QCOMPARE(LerngruppenSchluessel(row[0], row[1], row[2], row[3]), key);
    }

    void findGroup_data()
    {
        QTest::addColumn<QStringList>("row"); // Klasse, Fach, Kurs, JG
        QTest::addColumn<int>("found");
        QTest::newRow("class group") << QStringList{"5a", "D", "", "05"} << 2;
        QTest::newRow("class case differs") << QStringList{"5A", "D", "", "05"} << 3;
        QTest::newRow("class not listed") << QStringList{"5b", "D", "", "05"} << -1;
        QTest::newRow("subject case differs") << QStringList{"5a", "d", "", "05"} << -1;
        QTest::newRow("course of a year, any class") << QStringList{"Q1c", "M", "GK1", "11"} << 4;
        QTest::newRow("course, other year") << QStringList{"Q1c", "M", "GK1", "12"} << -1;
        QTest::newRow("course case differs") << QStringList{"Q1c", "M", "gk1", "11"} << -1;
        QTest::newRow("working group in any class") << QStringList{"7c", "KU", "_KU", "07"} << 5;
        // No course: the first group of the class and subject, whatever its course.
        QTest::newRow("no course, first of class and subject") << QStringList{"6b", "E", "", "06"} << 1;
        QTest::newRow("empty row") << QStringList{"", "", "", ""} << -1;
    }

    void findGroup()
    {
        QFETCH(QStringList, row);
        QFETCH(int, found);
        const QList<tNotenverteilung> groups{group("6b", "E", "E-Förder"), group("5a", "D", ""),
                                             group("5A", "D", ""),         group("11", "M", "GK1"),
                                             group("", "KU", "_KU"),       group("6b", "E", "")};
        QCOMPARE(FindLerngruppe(groups, int(groups.size()), row[0], row[1], row[2], row[3]), found);
        QCOMPARE(TLerngruppenIndex(groups).Find(row[0], row[1], row[2], row[3]), found);
        // Only the first N groups are searched.
        QCOMPARE(FindLerngruppe(groups, 0, row[0], row[1], row[2], row[3]), -1);
    }

    // The lookup gives the search's first match for every row of a table built to collide:
    // few classes, subjects, courses and years, groups repeated in any case and order.
    void lookupEqualsSearch()
    {
        QRandomGenerator rnd(17);
        const QStringList jg{"", "5a", "5A", "11", "Q1"}, fa{"D", "d", "M"}, ku{"", "GK1", "_M", "_D", "gk1"};
        auto pick = [&rnd](const QStringList &l) { return l[int(rnd.bounded(int(l.size())))]; };
        for (int round = 0; round < 40; ++round) {
            QList<tNotenverteilung> groups;
            const int n = int(rnd.bounded(1, 30));
            for (int i = 0; i < n; ++i)
                groups << group(pick(jg), pick(fa), pick(ku));
            const TLerngruppenIndex index(groups);
            for (int r = 0; r < 200; ++r) {
                const QString k = pick(jg), f = pick(fa), u = pick(ku), j = pick(jg);
                QCOMPARE(index.Find(k, f, u, j), FindLerngruppe(groups, n, k, f, u, j));
            }
        }
    }

    void countsAndAverages()
    {
        JQVDat = InitialJQVDat();
        grid::Grid G, LG;
        gradeGrid(G, {{"5a", "A", "D", "", "1+", "05"},
                      {"5a", "B", "D", "", "1-", "05"},
                      {"5a", "C", "D", "", "1", "05"},
                      {"5a", "D", "D", "", "NT", "05"},
                      {"5a", "E", "D", "", "4", "05"},
                      {"5A", "F", "D", "", "6", "05"}, // counts overall, not in '5a'
                      {"Q1a", "G", "M", "GK1", "E2", "11"},
                      {"Q1b", "H", "M", "GK1", "   ", "11"}, // blanks: no grade, still a member
                      {"Q1b", "I", "M", "GK1", "2", "11"}});
        groupGrid(LG, {{"5a", "D", ""}, {"11", "M", "GK1"}, {"5c", "D", ""}});
        tNotenverteilung NV;
        NV.GAnzahl = 9; // stale figures are replaced
        QList<tNotenverteilung> LGV{group("x", "y", "z")};
        CalcNotenverteilung(NV, LGV, G, LG);

        QCOMPARE(NV.GAnzahl, 0);
        QCOMPARE(NV.NAnzahl, 8);
        QCOMPARE((QList<int>{NV.Verteilung[1], NV.Verteilung[2], NV.Verteilung[3], NV.Verteilung[4],
                             NV.Verteilung[5], NV.Verteilung[6]}),
                 (QList<int>{3, 2, 0, 1, 0, 1}));
        QCOMPARE(NV.Schnitt, (1 + 1 + 1 + 2 + 2 + 4 + 6) / 7.0);

        QCOMPARE(LGV.size(), 3);
        const tNotenverteilung &d = LGV[0];
        QCOMPARE(d.JG, QStringLiteral("5a"));
        QCOMPARE(d.GAnzahl, 5);
        QCOMPARE(d.NAnzahl, 5); // NT has a grade
        QCOMPARE(d.Verteilung[1], 3);
        QCOMPARE(d.Verteilung[4], 1);
        QCOMPARE(d.Verteilung[6], 0);
        QCOMPARE(d.Schnitt, 7 / 4.0);
        const tNotenverteilung &m = LGV[1];
        QCOMPARE(m.KU, QStringLiteral("GK1"));
        QCOMPARE(m.GAnzahl, 3);
        QCOMPARE(m.NAnzahl, 2);
        QCOMPARE(m.Verteilung[2], 2);
        QCOMPARE(m.Schnitt, 2.0);
        QCOMPARE(LGV[2].GAnzahl, 0);
        QCOMPARE(LGV[2].Schnitt, 0.0);

        // Only the rows shown count.
        G.addFilter({3, "\"M\"", true, {}});
        G.setFilterActive(true);
        CalcNotenverteilung(NV, LGV, G, LG);
        QCOMPARE(NV.NAnzahl, 2);
        QCOMPARE(LGV[0].GAnzahl, 0);
        QCOMPARE(LGV[1].GAnzahl, 3);

        // Without a grade column nothing counts, but the groups are named.
        JQVDat.Spalten.Noten = -1;
        CalcNotenverteilung(NV, LGV, G, LG);
        QCOMPARE(NV, tNotenverteilung());
        QCOMPARE(LGV[1].FA, QStringLiteral("M"));
        QCOMPARE(LGV[1].GAnzahl, 0);
    }

    // Without a year, subject or course column no row belongs to a group; the grades still count.
    void noGroupsWithoutGroupColumns()
    {
        JQVDat = InitialJQVDat();
        grid::Grid G, LG;
        gradeGrid(G, {{"5a", "A", "D", "", "2", "05"}});
        groupGrid(LG, {{"5a", "D", ""}});
        JQVDat.Spalten.JG = -1;
        tNotenverteilung NV;
        QList<tNotenverteilung> LGV;
        CalcNotenverteilung(NV, LGV, G, LG);
        QCOMPARE(NV.Verteilung[2], 1);
        QCOMPARE(LGV[0].GAnzahl, 0);
    }

    // A count that keeps what each row counts as from one count to the next must equal a count
    // that reads every row afresh, whatever changed in between.
    void keptRowsCountAsAFreshCount_data()
    {
        QTest::addColumn<bool>("onlyCountedColumns");
        QTest::newRow("stamps on every column") << false;
        QTest::newRow("stamps on the counted columns") << true;
    }
    void keptRowsCountAsAFreshCount()
    {
        QFETCH(bool, onlyCountedColumns);
        JQVDat = InitialJQVDat();
        grid::Grid G, LG;
        gradeGrid(G, {{"5a", "A", "D", "", "1", "05"},
                      {"5a", "B", "D", "", "2-", "05"},
                      {"6b", "C", "D", "", "NT", "06"},
                      {"Q1a", "D", "M", "GK1", "E3", "11"},
                      {"Q1b", "E", "M", "GK1", "", "11"},
                      {"5a", "F", "KU", "_KU", "5", "05"}});
        groupGrid(LG, {{"", "KU", "_KU"}, {"11", "M", "GK1"}, {"5a", "D", ""}, {"6b", "D", ""}});
        if (onlyCountedColumns)
            G.setStampColumns({1, 3, 4, 5, 6});
        TNotenZeilen kept;
        TLGAnzeige shown;
        auto figures = [&LG] {
            QStringList l;
            for (int r = 1; r < LG.rowCount(); ++r)
                for (int c = 4; c < 13; ++c)
                    l << LG.cell(c, r);
            return l;
        };
        const QList<std::function<void()>> steps{
            [&] { G.setCell(5, 1, QStringLiteral("6")); },
            [&] { G.setCell(2, 2, QStringLiteral("Anders, B")); }, // a column nobody counts by
            [&] { G.setCell(1, 2, QStringLiteral("6b")); },        // another group
            [&] { G.setCell(4, 1, QStringLiteral("GK1")); },       // a course: the year counts
            [&] { G.setCell(6, 1, QStringLiteral("11")); },
            [&] { G.setCell(5, 3, QStringLiteral("  ")); },
            [&] {
                G.addFilter({3, "\"D\"", true, {}});
                G.setFilterActive(true);
            },
            [&] { G.setCell(5, 4, QStringLiteral("1")); }, // a hidden row
            [&] { G.setCell(5, 2, QStringLiteral("3+")); },
            [&] {
                G.clearFilters();
                G.setFilterActive(false);
            },
            [&] { G.sortByColumn(5, true); },
            [&] { G.setCell(0, 3, QStringLiteral("9")); },
            [&] {
                G.insertRow(2);
                G.setCell(1, 2, QStringLiteral("5a"));
                G.setCell(3, 2, QStringLiteral("D"));
                G.setCell(5, 2, QStringLiteral("2"));
            },
            [&] { LG.setCell(1, 4, QStringLiteral("6B")); }, // the groups change
            [&] { LG.setCell(1, 4, QStringLiteral("6b")); },
            [&] { LG.setCell(12, 3, QString()); }, // a figure overwritten elsewhere
            [&] { std::swap(JQVDat.Spalten.Klasse, JQVDat.Spalten.JG); }, // the columns change
            [&] { G.setCell(6, 5, QStringLiteral("05")); },
            [&] {
                G.beginUpdate();
                for (int r = 1; r < G.rowCount(); ++r)
                    G.setCell(5, r, QString::number(r % 7));
                G.endUpdate();
            },
        };
        for (int i = 0; i <= steps.size(); ++i) {
            if (i > 0)
                steps[i - 1]();
            tNotenverteilung NV, freshNV;
            QList<tNotenverteilung> LGV, freshLGV;
            CalcNotenverteilung(NV, LGV, G, LG, &kept);
            CalcNotenverteilung(freshNV, freshLGV, G, LG);
            QVERIFY2(NV == freshNV, qPrintable(QStringLiteral("after step %1").arg(i)));
            QVERIFY2(LGV == freshLGV, qPrintable(QStringLiteral("after step %1").arg(i)));
            // Rows left alone by the kept display hold what a full write puts there.
            ShowLGVerteilung(LGV, LG, &shown);
            const QStringList keptFigures = figures();
            ShowLGVerteilung(freshLGV, LG);
            QVERIFY2(keptFigures == figures(), qPrintable(QStringLiteral("after step %1").arg(i)));
        }
    }

    // Two groups change places in the group grid between two counts: the kept count finds every
    // row's group at its new place, the rows it looked up before included.
    void keptCountFollowsGroupsThatChangePlaces()
    {
        JQVDat = InitialJQVDat();
        grid::Grid G, LG;
        gradeGrid(G, {{"5a", "A", "D", "", "1", "05"}, {"5a", "B", "D", "", "2", "05"}});
        groupGrid(LG, {{"5a", "D", ""}, {"6b", "D", ""}});
        TNotenZeilen kept;
        tNotenverteilung NV;
        QList<tNotenverteilung> LGV;
        CalcNotenverteilung(NV, LGV, G, LG, &kept);
        QCOMPARE(LGV[0].NAnzahl, 2);
        QCOMPARE(LGV[1].NAnzahl, 0);
        LG.setCell(1, 1, QStringLiteral("6b"));
        LG.setCell(1, 2, QStringLiteral("5a"));
        CalcNotenverteilung(NV, LGV, G, LG, &kept);
        QCOMPARE(LGV[0].NAnzahl, 0);
        QCOMPARE(LGV[1].NAnzahl, 2);
    }

    // Every group gets its figures, the 101st as well.
    void figuresForEveryGroup()
    {
        JQVDat = InitialJQVDat();
        grid::Grid G, LG;
        QList<QStringList> rows, groups;
        for (int i = 0; i < 101; ++i) {
            rows << QStringList{
                QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "A", "D", "", "3", "05"};
            groups << QStringList{rows.last()[0], "D", ""};
        }
        gradeGrid(G, rows);
        groupGrid(LG, groups);
        tNotenverteilung NV;
        QList<tNotenverteilung> LGV;
        CalcNotenverteilung(NV, LGV, G, LG);
        ShowLGVerteilung(LGV, LG);
        QCOMPARE(LG.cell(7, 101), QStringLiteral("1")); // grade 3
        QCOMPARE(LG.cell(10, 101), QStringLiteral("3,00"));
        QCOMPARE(LG.cell(11, 101), QStringLiteral("1"));
        QCOMPARE(LG.cell(12, 101), QStringLiteral("1"));
    }

    void groupGridOfTheWindow()
    {
        MainWindowFile f;
        f.rows = {{"5a", "Abel, Bert", "D", "", "2"},          {"5a", "Zett, Anna", "D", "", "NT"},
                  {"5A", "Klein, Ida", "D", "", "4"},          {"Q1a", "Meier, Carla", "M", "GK1", "1", "11"},
                  {"Q1b", "Lang, Otto", "M", "GK1", "", "11"}, {"5a", "Abel, Bert", "KU", "_KU", "3"}};
        auto w = f.open();
        grid::Grid *lg = w->asgLeistungsgruppen;
        const QString s = ListSep;
        // '5a' and '5A' are one group; sorted without regard to case.
        QCOMPARE(JQVDat.slLeistungsGruppen,
                 (QStringList{s + "KU" + s + "_KU", "11" + s + "M" + s + "GK1", "5a" + s + "D" + s}));
        QCOMPARE(lg->rowCount(), 4);
        QCOMPARE(lg->fixedColumns(), 1);
        const QStringList headers{"#", "Kl./Jg.", "Fa.", "Ku.", "6",  "5",  "4",
                                  "3", "2",       "1",   "DS.", "A.", "GA."};
        for (int c = 0; c < 13; ++c)
            QCOMPARE(lg->cell(c, 0), headers[c]);
        auto row = [lg](int r) {
            QStringList l;
            for (int c = 0; c < 13; ++c)
                l << lg->cell(c, r);
            return l;
        };
        QCOMPARE(row(1), (QStringList{"1", "", "KU", "_KU", "", "", "", "1", "", "", "3,00", "1", "1"}));
        QCOMPARE(row(2), (QStringList{"2", "11", "M", "GK1", "", "", "", "", "", "1", "1,00", "1", "2"}));
        // The '5A' row counts only in the chart.
        QCOMPARE(row(3), (QStringList{"3", "5a", "D", "", "", "", "", "", "1", "", "2,00", "2", "2"}));

        // Green "#" exactly where every shown row of the group has a grade.
        const QColor green = ColorFromTColor(0x008000), white = ColorFromTColor(0xFFFFFF);
        for (int r = 1; r <= 3; ++r) {
            const grid::CellLook l = lg->look(0, r, grid::Purpose::Screen);
            const bool marked = r != 2;
            QCOMPARE(l.style.background == green, marked);
            QCOMPARE(l.style.foreground == white, marked);
            QVERIFY(lg->look(1, r, grid::Purpose::Screen).style.background != green);
        }
        QVERIFY(w->RibbonButton(w->Action_LDFilterDo)->isEnabled());
        MainWindowFile::close(w);
    }

    void chartDescribesTheRowsShown()
    {
        MainWindowFile f;
        f.rows = {{"5a", "A", "D", "", "1+"}, {"5a", "B", "D", "", "1-"}, {"5a", "C", "D", "", "3"},
                  {"5a", "D", "D", "", "6"},  {"5a", "E", "D", "", "AT"}, {"5a", "F", "M", "", "5"}};
        auto w = f.open();
        QCOMPARE(w->ChartLDVerteilung->chart()->series().size(), 1);
        QCOMPARE(w->ChartLDVerteilung->chart()->title(), QStringLiteral("Notenverteilung (Schnitt: 3,20)"));
        const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0);
        QList<Bar> b = bars(*w);
        const QStringList words{"ungenügend", "mangelhaft", "ausreichend", "befriedigend", "gut", "sehr gut"};
        const QList<int> values{1, 1, 0, 1, 0, 2};
        const QList<QColor> colors{red, red, QColor(), blue, QColor(), green};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(b[i].label, words[i]);
            QCOMPARE(b[i].value, values[i]);
            QCOMPARE(b[i].color, colors[i]);
            QCOMPARE(w->NotenMarken[i]->text(), QString::number(values[i]));
        }
        QCOMPARE(JQVDat.NotenVerteilung.NAnzahl, 6);

        // A filter on one group: the chart and the other group follow the rows shown.
        w->asgLeistungsdatenDblClickCell(nullptr, 1, JQVDat.Spalten.Fach);
        const bool onD = w->asgLeistungsdaten->cell(JQVDat.Spalten.Fach, 1) == "D";
        QCOMPARE(w->ChartLDVerteilung->chart()->title(),
                 onD ? QStringLiteral("Notenverteilung (Schnitt: 2,75)")
                     : QStringLiteral("Notenverteilung (Schnitt: 5,00)"));
        grid::Grid *lg = w->asgLeistungsgruppen;
        const int other = onD ? 2 : 1;
        for (int c = 4; c < 13; ++c)
            QCOMPARE(lg->cell(c, other), QString());

        // A double click on the chart recomputes it from the cells.
        w->ClearLDFilter();
        grid::Grid *g = w->asgLeistungsdaten;
        for (int r = 1; r < g->rowCount(); ++r)
            g->setCell(JQVDat.Spalten.Noten, r, "2");
        QTest::mouseDClick(w->ChartLDVerteilung->viewport(), Qt::LeftButton);
        QCOMPARE(w->ChartLDVerteilung->chart()->title(), QStringLiteral("Notenverteilung (Schnitt: 2,00)"));
        b = bars(*w);
        QCOMPARE(b[4].value, 6);
        QCOMPARE(b[4].color, green);
        MainWindowFile::close(w);
    }

    // The chart is laid out when its title changes and the page is not placed anew for a change
    // inside it: after each step what is drawn must still be what the chart and the filter hold.
    void drawnChartAndPanelFollowEachStep()
    {
        MainWindowFile f;
        f.rows = {{"5a", "A", "D", "", "1"}, {"5a", "B", "D", "", "2"}, {"5a", "C", "D", "", "2"},
                  {"6b", "D", "M", "", "4"}, {"6b", "E", "M", "", "5"}, {"6b", "F", "M", "", "2"}};
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        grid::Grid *g = w->asgLeistungsdaten;
        QChart *chart = w->ChartLDVerteilung->chart();
        const int note = JQVDat.Spalten.Noten, fach = JQVDat.Spalten.Fach;
        auto rowOf = [g, fach](const QString &subject) {
            for (int r = 1; r < g->rowCount(); ++r)
                if (g->cell(fach, r) == subject)
                    return r;
            return -1;
        };
        const QList<std::function<void()>> steps{
            [&] { g->setCell(note, rowOf("D"), "6"); },         // a new average and a new bar
            [&] { for (int r = 1; r < g->rowCount(); ++r)        // one bar of 6: a taller axis
                      g->setCell(note, r, "3"); },
            [&] { w->asgLeistungsdatenDblClickCell(g, rowOf("M"), fach); }, // a filter
            [&] { g->setCell(note, rowOf("M"), "1"); },
            [&] { w->ClearLDFilter(); },
        };
        for (int i = 0; i < steps.size(); ++i) {
            steps[i]();
            w->UpdateNotenverteilung(true);
            QCoreApplication::processEvents();
            const QString at = QStringLiteral("after step %1").arg(i);

            // The drawn title is the chart's title.
            QStringList drawn;
            for (QGraphicsItem *item : chart->scene()->items())
                if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
                    drawn << t->toPlainText();
            QVERIFY2(drawn.contains(chart->title()), qPrintable(at + ": " + drawn.join(" | ")));

            // Each value mark shows its bar's value and stands above the middle of its bar.
            const QList<Bar> b = bars(*w);
            const QRectF plot = chart->plotArea();
            for (int k = 0; k < 6; ++k) {
                QGraphicsSimpleTextItem *mark = w->NotenMarken[k];
                QCOMPARE(mark->text(), QString::number(b[k].value));
                const QPointF top = chart->mapToPosition(QPointF(k, b[k].value), w->Series1);
                const QRectF r = mark->sceneBoundingRect();
                QVERIFY2(qAbs(r.center().x() - top.x()) < 1.0, qPrintable(at));
                QVERIFY2(qAbs(r.bottom() + 1 - top.y()) < 1.0, qPrintable(at));
                QVERIFY2(top.x() > plot.left() && top.x() < plot.right(), qPrintable(at));
            }

            // The delete button shows exactly while a filter is set and never covers the text.
            const bool filtered = !g->filters().isEmpty();
            QCOMPARE(w->btnLDFilterDel->isVisible(), filtered);
            if (filtered)
                QVERIFY2(w->alLDFilter->geometry().right() < w->btnLDFilterDel->geometry().left(), qPrintable(at));
            else
                QVERIFY2(w->alLDFilter->geometry().right() + 10 > w->gbLerngruppenFilter->contentsRect().right(),
                         qPrintable(at));
        }
        MainWindowFile::close(w);
    }

    // The refresh fits the columns from the widths kept per cell; after edits, a zoom step and
    // filter changes they must equal a fit that measures every cell afresh.
    void keptWidthsEqualAFullFit()
    {
        MainWindowFile f;
        f.rows = {{"5a", "Abel, Bert", "D", "", "2"},
                  {"5a", "Zett, Anna", "D", "", "3"},
                  {"6b", "Kurz, Eva", "M", "", "4"},
                  {"Q1a", "Meier, Carla", "M", "GK1", "1", "11"}};
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        JQVDat.NotenFontSize = 16;
        grid::Grid *g = w->asgLeistungsdaten;
        auto widths = [g] {
            QList<int> l;
            for (int c = 0; c < g->columnCount(); ++c)
                l << (g->isColumnHidden(c) ? -1 : g->columnWidth(c));
            return l;
        };
        auto fullFit = [g, &widths] {
            const QList<int> kept = widths();
            g->forgetMeasuredWidths();
            g->autoSizeColumns(4);
            const QList<int> fresh = widths();
            return qMakePair(kept, fresh);
        };
        const int name = JQVDat.Spalten.VNName, note = JQVDat.Spalten.Noten, fb = JQVDat.Spalten.FB;
        const QList<std::function<void()>> steps{
            [&] { g->setCell(name, 1, QStringLiteral("Ein sehr viel längerer Name, Maximilian")); },
            [&] { g->setCell(note, 2, QStringLiteral("2")); }, // a bold grade in the grade size
            [&] { g->setCell(fb, 3, QStringLiteral("kurz\r\nund dann eine sehr lange zweite Zeile")); },
            [&] { w->asgLeistungsdatenDblClickCell(g, 1, JQVDat.Spalten.Fach); },
            [&] { g->setCell(name, 1, QStringLiteral("Abel, Bert")); },
            [&] { w->ClearLDFilter(); },
            [&] { g->setZoom(3); },
            // Two rows share the widest name; each gets shorter in turn.
            [&] { g->setCell(name, 2, QStringLiteral("Ein sehr viel längerer Name, Maximiliane")); },
            [&] { g->setCell(name, 4, QStringLiteral("Ein sehr viel längerer Name, Maximiliane")); },
            [&] { g->setCell(name, 2, QStringLiteral("Zett, Anna")); },
            [&] { g->setCell(name, 4, QStringLiteral("Meier, Carla")); },
            [&] { w->asgLeistungsdatenDblClickCell(g, 3, JQVDat.Spalten.Fach); },
            [&] { g->setCell(name, 1, QStringLiteral("Ein Name, der nur verborgen länger wird")); },
            [&] { w->ClearLDFilter(); },
        };
        for (int i = 0; i < steps.size(); ++i) {
            steps[i]();
            w->UpdateNotenverteilung(true);
            const auto [kept, fresh] = fullFit();
            QVERIFY2(kept == fresh, qPrintable(QStringLiteral("after step %1").arg(i)));
        }
        MainWindowFile::close(w);
    }

    // Every way a grade changes leaves the chart and the group grid as a fresh count of the grade
    // grid gives them, at once and not one entry later.
    void figuresFollowEveryGradeChange_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p : {"typed", "typed empty", "quick entry", "keypad", "Insert", "Delete", "Kopieren",
                              "Filter -", "reload after import", "reload after settings"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }

    void figuresFollowEveryGradeChange()
    {
        QFETCH(QString, path);
        MainWindowFile f;
        f.rows = {{"5a", "Abel, Bert", "D", "", "2"}, {"5a", "Berg, Cora", "D", "", "3"},
                  {"5a", "Cohn, Dana", "D", "", ""},  {"6b", "Dorn, Emil", "M", "", "4"},
                  {"6b", "Ernst, Fee", "M", "", "5"}};
        auto w = f.open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int note = JQVDat.Spalten.Noten;
        auto rowOf = [g](const QString &name) {
            for (int r = 1; r < g->rowCount(); ++r)
                if (g->cell(JQVDat.Spalten.VNName, r).startsWith(name))
                    return r;
            return -1;
        };
        QCOMPARE(figuresAgainstFreshCount(*w), QString());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        g->view()->setFocus();
        auto typeInto = [g, note](int row, const QString &text) {
            QVERIFY(g->editCell(note, row));
            auto *e = qobject_cast<QLineEdit *>(g->editor());
            QVERIFY(e);
            e->selectAll();
            if (text.isEmpty())
                QTest::keyClick(e, Qt::Key_Backspace);
            else
                QTest::keyClicks(e, text);
            if (QWidget *now = g->editor())
                QTest::keyClick(now, Qt::Key_Return);
        };
        // A grade changed in the file behind the window's back, for the reloads to bring in.
        auto changeInFile = [] {
            db::Table t(dmJQV->conGVQ, QStringLiteral("SchuelerLeistungsDaten"));
            t.open();
            QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 102));
            t.edit();
            t.setString(QStringLiteral("NotenKrz"), QStringLiteral("1"));
            t.post();
        };
        ScriptedMessages msgs;
        const QString before = w->ChartLDVerteilung->chart()->title();

        if (path == "typed") {
            typeInto(rowOf("Cohn"), "1");
        } else if (path == "typed empty") {
            typeInto(rowOf("Abel"), "");
        } else if (path == "quick entry") {
            JQVDat.NotenSchnellEingeben = true;
            const int first = g->realRow(1), second = g->realRow(2);
            QVERIFY(g->editCell(note, first));
            qobject_cast<QLineEdit *>(g->editor())->selectAll();
            QTest::keyClicks(g->editor(), "61");
            QCOMPARE(g->currentRow(), second);
            QVERIFY(g->isEditing());
            QTest::keyClick(g->editor(), Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(TrimStr(g->cell(note, first)), QStringLiteral("6"));
            QCOMPARE(TrimStr(g->cell(note, second)), QStringLiteral("1"));
        } else if (path == "keypad") {
            JQVDat.NotenEingabeHilfe = true;
            g->setCurrentCell(note, rowOf("Cohn"));
            w->UpdateNotenEingabeHilfe(-1);
            QVERIFY(fNotenEingabeHilfe);
            fNotenEingabeHilfe->Button(QStringLiteral("1"))->click();
            w->CloseNotenEingabeHilfe();
        } else if (path == "Insert") {
            AuswahlScript lists({{AuswahlScript::Uebernehmen, {"1"}}});
            g->setCurrentCell(note, rowOf("Cohn"));
            QTest::keyClick(g->view(), Qt::Key_Insert);
            QCOMPARE(lists.Asked.size(), 1);
        } else if (path == "Delete") {
            msgs.answer(MsgResult::Yes);
            g->setCurrentCell(note, rowOf("Abel"));
            QTest::keyClick(g->view(), Qt::Key_Delete);
        } else if (path == "Kopieren") {
            msgs.answer(MsgResult::Yes);
            msgs.answer(MsgResult::Yes);
            g->setCurrentCell(note, rowOf("Dorn"));
            w->Action_NoteCopy->trigger();
        } else if (path == "Filter -") {
            msgs.answer(MsgResult::Yes);
            g->setCurrentCell(note, rowOf("Ernst"));
            w->Action_LDFilterSub->trigger();
        } else if (path == "reload after import") {
            LDImportHandler previous = SetLDImportHandler([&](TfLDImport &form) {
                changeInFile();
                form.Geschrieben = true;
                return int(TfLDImport::mrClose);
            });
            w->Action_LDImport->trigger();
            SetLDImportHandler(previous);
        } else if (path == "reload after settings") {
            changeInFile();
            JQVParaHandler previous = SetJQVParaHandler([](TFJQVPara &) { return 1; });
            w->Action_JQVParaEdit->trigger();
            SetJQVParaHandler(previous);
        }
        QCoreApplication::processEvents();
        QVERIFY2(w->ChartLDVerteilung->chart()->title() != before, "the grades did not change");
        QCOMPARE(figuresAgainstFreshCount(*w), QString());
        MainWindowFile::close(w);
    }

    // The green mark is drawn as soon as the figures of its row change: after an entry and after
    // a filter change.
    void greenMarkIsDrawnAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("entry") << "entry";
        QTest::newRow("filter") << "filter";
    }

    void greenMarkIsDrawnAtOnce()
    {
        QFETCH(QString, how);
        MainWindowFile f;
        f.rows = {{"5a", "Abel, Bert", "D", "", "2"}, {"5a", "Berg, Cora", "D", "", ""}, {"6b", "Dorn, Emil", "M", "", "4"}};
        auto w = f.open();
        JQVDat.DoppelKlickFilter = true;
        grid::Grid *g = w->asgLeistungsdaten, *lg = w->asgLeistungsgruppen;
        QCOMPARE(lg->cell(2, 1), QStringLiteral("D"));
        lg->setCurrentCell(1, 2); // the mark is not hidden by the current row's colour
        const QColor green = ColorFromTColor(0x008000);
        QVERIFY(drawnFixedCell(*w, 2) == green);
        QVERIFY(drawnFixedCell(*w, 1) != green);
        auto rowOf = [g](const QString &name) {
            for (int r = 1; r < g->rowCount(); ++r)
                if (g->cell(JQVDat.Spalten.VNName, r) == name)
                    return r;
            return -1;
        };
        if (how == "entry") {
            g->setCell(JQVDat.Spalten.Noten, rowOf("Berg, Cora"), QStringLiteral("3"));
            w->UpdateNotenverteilung(true);
        } else {
            w->asgLeistungsdatenDblClickCell(g, rowOf("Abel, Bert"), JQVDat.Spalten.VNName);
            QCOMPARE(g->shownRowCount(), 2);
        }
        QCOMPARE(lg->look(0, 1, grid::Purpose::Screen).style.background, green);
        QCOMPARE(drawnFixedCell(*w, 1), green);
        // And back: without the filter the ungraded row takes the mark away again.
        w->ClearLDFilter();
        const bool complete = how == "entry";
        QCOMPARE(drawnFixedCell(*w, 1) == green, complete);
        MainWindowFile::close(w);
    }

    // The value axis is laid out anew when its range grows: its numbers are never cut short.
    void axisNumbersStayWhole()
    {
        MainWindowFile f;
        for (int i = 0; i < 120; ++i)
            f.rows << GradeRowSpec("5a", QStringLiteral("Kind %1").arg(i, 3, 10, QLatin1Char('0')), "D", "", "");
        auto w = f.open();
        grid::Grid *g = w->asgLeistungsdaten;
        QChart *chart = w->ChartLDVerteilung->chart();
        QValueAxis *axis = nullptr;
        for (QAbstractAxis *a : w->Series1->attachedAxes())
            if (auto *y = qobject_cast<QValueAxis *>(a))
                axis = y;
        QVERIFY(axis);
        for (int n : {1, 8, 9, 10, 3, 11, 19, 99, 100, 9, 101, 119, 2}) {
            for (int r = 1; r < g->rowCount(); ++r)
                g->setCell(JQVDat.Spalten.Noten, r, r <= n ? QStringLiteral("1") : QString());
            w->UpdateNotenverteilung(true);
            QCoreApplication::processEvents();
            QVERIFY(w->ChartLDVerteilung->grab().size().isValid()); // painted as the teacher sees it
            QStringList numbers;
            QList<QRectF> numberBoxes;
            for (QGraphicsItem *item : chart->scene()->items())
                if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->isVisible()) {
                    const QString text = t->toPlainText();
                    if (text == chart->title())
                        continue;
                    QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)),
                             qPrintable(QStringLiteral("%1 graded: '%2'").arg(n).arg(text)));
                    numbers << text;
                    bool isNumber = false;
                    text.toInt(&isNumber);
                    if (isNumber)
                        numberBoxes << t->sceneBoundingRect();
                }
            const int top = int(axis->max()) / int(axis->tickInterval()) * int(axis->tickInterval());
            QVERIFY2(numbers.contains(QString::number(top)),
                     qPrintable(QStringLiteral("%1 graded: %2").arg(n).arg(numbers.join(' '))));
            // The numbers stand apart, each one whole on its own line.
            for (int i = 0; i < numberBoxes.size(); ++i)
                for (int j = i + 1; j < numberBoxes.size(); ++j)
                    QVERIFY2(!numberBoxes[i].adjusted(0, 1, 0, -1).intersects(numberBoxes[j].adjusted(0, 1, 0, -1)),
                             qPrintable(QStringLiteral("%1 graded: numbers overlap").arg(n)));
        }
        MainWindowFile::close(w);
    }

    // Scrolled to the end of 101 groups, the fixed "#" column is level with its rows.
    void fixedColumnLevelAtTheEnd()
    {
        MainWindowFile f;
        for (int i = 0; i < 101; ++i)
            f.rows << GradeRowSpec(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "A", "D", "", "5");
        auto w = f.open();
        grid::Grid *lg = w->asgLeistungsgruppen;
        QTableView *view = lg->view(), *fixed = lg->fixedColumnView();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        view->setFocus();
        auto level = [&](const QString &at) {
            const QString fault = gridcheck::fixedColumnsLevel(*lg, at);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        };
        level("top");
        // As the teacher does it: a click on a group, each step painted before the next.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(3, 2)).center());
        QTest::qWait(50);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::qWait(50);
        QCOMPARE(lg->currentRow(), 101);
        level("Ctrl+End");
        // What the window shows of the fixed column is what the column draws when asked afresh:
        // no row is left over from before the scroll.
        QCoreApplication::processEvents();
        const QImage shown = w->screen()->grabWindow(w->winId()).toImage();
        const QImage fresh = fixed->viewport()->grab().toImage();
        const QPoint origin = fixed->viewport()->mapTo(w.get(), QPoint(0, 0)) * shown.devicePixelRatio();
        const QImage onScreen = shown.copy(QRect(origin, fresh.size())).convertToFormat(fresh.format());
        QVERIFY2(onScreen == fresh, "the fixed column shows rows from before the scroll");
        QCOMPARE(lg->cell(0, 101), QStringLiteral("101"));
        const QModelIndex last = view->model()->index(100, 0);
        QCOMPARE(fixed->indexAt(fixed->visualRect(last).center()), last);
        MainWindowFile::close(w);
    }

    void fileWithoutRows()
    {
        MainWindowFile f;
        auto w = f.open();
        QVERIFY(w->LD_Gelesen);
        QCOMPARE(w->ChartLDVerteilung->chart()->title(), QStringLiteral("Notenverteilung (Schnitt: 0,00)"));
        const QList<Bar> b = bars(*w);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(b[i].value, 0);
            QCOMPARE(w->NotenMarken[i]->text(), QStringLiteral("0"));
        }
        QVERIFY(JQVDat.slLeistungsGruppen.isEmpty());
        QVERIFY(!w->RibbonButton(w->Action_LDFilterDo)->isEnabled());
        QCOMPARE(w->asgLeistungsgruppen->rowCount(), 2);
        MainWindowFile::close(w);
    }

    // The mend in the window: the group grid's 101st row has its figures too.
    void hundredAndOneGroups()
    {
        MainWindowFile f;
        for (int i = 0; i < 101; ++i)
            f.rows << GradeRowSpec(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "A", "D", "", "5");
        auto w = f.open();
        grid::Grid *lg = w->asgLeistungsgruppen;
        QCOMPARE(lg->rowCount(), 102);
        QCOMPARE(lg->cell(1, 101), QStringLiteral("K100"));
        QCOMPARE(lg->cell(5, 101), QStringLiteral("1"));
        QCOMPARE(lg->cell(12, 101), QStringLiteral("1"));
        QCOMPARE(lg->look(0, 101, grid::Purpose::Screen).style.background, ColorFromTColor(0x008000));
        MainWindowFile::close(w);
    }
};

QTEST_MAIN(TestMainGroups)
#include "tst_maingroups.moc"
