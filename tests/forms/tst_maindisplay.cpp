// How the real main window's grade grid shows its cells: grade colours and fonts on screen and
// in print, shortened remarks, header names of partial grades, hints, alignment and sort kinds,
// also after the teacher moved a column, and the right click on the corner cell; and that the
// window looks after every reload as a fresh start on the same file.

#include "core/JQVGridUtils.h"
#include "core/ctv.h"
#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mLDImport.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Forms.h"
#include "support/AuswahlScript.h"
#include "support/MainWindowFile.h"
#include "support/OpenFileScript.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QSlider>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

// Each test builds its own MainWindowFile, opens a window on it and closes that window before it
// ends.
class TestMainDisplay : public QObject {
    Q_OBJECT

private:
    // One pupil in class 5a with a grade in every kind of column, in a grid with partial grades.
    static std::unique_ptr<TFJQV> openOneRow(MainWindowFile &f)
    {
        // Both pupils take grade text in the test columns, and the partial-grade columns come from
        // withKinds.
        f.withKinds = true;
        f.rows = {{"5a", "Abel, Bert", "D", "", "3"}, {"5a", "Zett, Anna", "D", "", "2"}};
        auto w = f.open();
        // These values are set after opening; the tests expect exactly this size and these colours
        // in the cell looks (14 points, NotenHGFarbe as the fill, TLSperrFarbe for locked cells).
        JQVDat.NotenFontSize = 14;
        JQVDat.NotenHGFarbe = 0xE0FFFF; // light yellow
        JQVDat.TLSperrFarbe = 0x808080; // grey
        JQVDat.ZeilenwechselFarbe = 0xF0E0E0;
        return w;
    }

    static int column(TFJQV &w, const QString &header)
    {
        grid::Grid *g = w.asgLeistungsdaten;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->cell(c, 0) == header)
                return c;
        return -1;
    }

    // What the window shows of its grids and chart, to compare two windows by: every column
    // width and row height of the grade grid and the group grid, and the chart drawn.
    struct Look {
        // Hidden columns are stored as -1, so hiding a column counts as a difference even though
        // it has no width.
        QList<int> gradeWidths, gradeHeights, groupWidths, groupHeights;
        QImage chart;
        // Read from the view's horizontal scroll bar.
        int gradeScroll = 0; // how far the grade grid is scrolled sideways
    };
    // Measures both grids and grabs the chart after handling pending events, so relayouts that are
    // still queued do not skew the numbers.
    static Look lookOf(TFJQV &w)
    {
        // Without this, sizes set by a reload that is still in the queue would be measured before
        // they are applied.
        QCoreApplication::processEvents();
        Look l;
        l.gradeScroll = w.asgLeistungsdaten->view()->horizontalScrollBar()->value();
        // One loop serves both grids: each tuple pairs a grid with the lists that collect its
        // widths and heights.
        for (auto [g, widths, heights] : {std::tuple{w.asgLeistungsdaten, &l.gradeWidths, &l.gradeHeights},
                                          std::tuple{w.asgLeistungsgruppen, &l.groupWidths, &l.groupHeights}}) {
            for (int c = 0; c < g->columnCount(); ++c)
                *widths << (g->isColumnHidden(c) ? -1 : g->columnWidth(c));
            for (int r = 0; r < g->rowCount(); ++r)
                *heights << g->rowHeight(r);
        }
        // Compared pixel for pixel between the two windows, so any change in the chart drawing
        // shows up.
        l.chart = w.ChartLDVerteilung->grab().toImage();
        return l;
    }

private slots:
    void initTestCase() { FailOnQtWarnings(); }
    void init() { FailOnQtWarnings(); }
    void gradeLooks_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("foreground"); // invalid: the row's own colours
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("bold");
        const QColor green(0, 128, 0), red(255, 0, 0), black(Qt::black), none;
        // Built from the same values that openOneRow stores, so the expected fill and the locked
        // grey match the settings.
        const QColor fill = ColorFromTColor(0xE0FFFF), locked = ColorFromTColor(0x808080);
        QTest::newRow("2- green") << "Note"
                                  << "2-" << green << fill << true;
        QTest::newRow("1+ green") << "Note"
                                  << "1+" << green << fill << true;
        QTest::newRow("5 red") << "Note"
                               << "5" << red << fill << true;
        QTest::newRow("6 red") << "Note"
                               << "6" << red << fill << true;
        // Grades outside the green and red cases keep the grade fill and bold font but black text.
        QTest::newRow("3 plain colour") << "Note"
                                        << "3" << black << fill << true;
        QTest::newRow("E1 plain colour") << "Note"
                                         << "E1" << black << fill << true;
        QTest::newRow("NT plain colour") << "Note"
                                         << "NT" << black << fill << true;
        // An empty grade or "x" gets no grade look at all: row colours, normal weight.
        QTest::newRow("empty grade") << "Note"
                                     << "" << none << none << false;
        QTest::newRow("x grade") << "Note"
                                 << "x" << none << none << false;
        QTest::newRow("partial grade 1") << "Test~TLN:3"
                                         << "1" << green << fill << true;
        // "x" in a partial-grade column means locked: black on the locked grey, not bold.
        QTest::newRow("partial grade locked") << "Test~TLN:3"
                                              << "x" << black << locked << false;
        QTest::newRow("partial remark locked") << "Bem.~TLB:7"
                                               << "x" << black << locked << false;
        // A remark column gets no grade colouring, even when its text looks like a grade.
        QTest::newRow("partial remark text") << "Bem.~TLB:7"
                                             << "1" << none << none << false;
        // Points take the grade colours: 13 is green like a 1-, 05 black, 00 red like a 6; 16 and
        // "--" are not points and look plain.
        QTest::newRow("points of 1-") << "Pkte."
                                      << "13" << green << fill << true;
        QTest::newRow("points of 4") << "Pkte."
                                     << "05" << black << fill << true;
        QTest::newRow("points of 6") << "Pkte."
                                     << "00" << red << fill << true;
        QTest::newRow("points without grade") << "Pkte."
                                              << "16" << none << none << false;
        QTest::newRow("points --") << "Pkte."
                                   << "--" << none << none << false;
        // In the warning column only "+" is marked, with a red background and bold text; "-" and
        // empty look plain.
        QTest::newRow("warning +") << "M."
                                   << "+" << black << red << true;
        QTest::newRow("warning -") << "M."
                                   << "-" << none << none << false;
        QTest::newRow("warning empty") << "M."
                                       << "" << none << none << false;
        QTest::newRow("grade text elsewhere") << "Art"
                                              << "1" << none << none << false;
    }

    // Screen and print ask the same callback: both must show the same look.
    void gradeLooks()
    {
        QFETCH(QString, header);
        QFETCH(QString, value);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(bool, bold);
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = column(*w, header);
        // Column 0 cannot be a grade column, so c must be positive.
        QVERIFY(c > 0);
        // Both pupil rows are checked, because the plain background is taken per row from
        // GetZeilenFarbe at the row's shown position.
        for (int r = 1; r <= 2; ++r) {
            g->setCell(c, r, value);
            const QColor rowColor = GetZeilenFarbe(g->displayRow(r), false, Qt::white);
            // Screen and print must give the same answer for every case.
            for (grid::Purpose p : {grid::Purpose::Screen, grid::Purpose::Print}) {
                const grid::CellLook l = g->look(c, r, p);
                QCOMPARE(l.style.foreground, foreground.isValid() ? foreground : QColor(Qt::black));
                QCOMPARE(l.style.background, background.isValid() ? background : rowColor);
                QCOMPARE(l.style.font.bold(), bold);
                // Only cells in the grade fill take the grade size of 14; locked and warning
                // cells, and plain cells, use the font size of the name cell in the same row and
                // for the same purpose.
                if (background.isValid() && background != ColorFromTColor(0x808080) && header != "M.")
                    QCOMPARE(l.style.font.pointSize(), 14);
                else
                    QCOMPARE(l.style.font.pointSize(),
                             g->look(JQVDat.Spalten.VNName, r, p).style.font.pointSize());
                // The look never rewrites a grade's text.
                QCOMPARE(l.text, value);
            }
        }
        MainWindowFile::close(w);
    }

    // Zooming enlarges grades and points on screen as much as every other cell; print keeps
    // the grade size itself.
    void gradeCellsZoomWithTheGrid()
    {
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int note = column(*w, "Note"), punkte = column(*w, "Pkte."), name = column(*w, "Name");
        g->setCell(punkte, 1, QStringLiteral("11"));
        // Reads the on-screen point size of a cell in row 1 of a given column.
        auto size = [&](int c) { return g->look(c, 1, grid::Purpose::Screen).style.font.pointSizeF(); };
        // Zoom 0 gives the base sizes: the grade cell has exactly the grade size set in
        // openOneRow.
        g->setZoom(0);
        const qreal name0 = size(name), note0 = size(note), punkte0 = size(punkte);
        QCOMPARE(note0, 14.0);
        g->setZoom(5);
        const qreal grown = size(name) - name0;
        QVERIFY(grown > 0);
        // Zoom adds the same number of points everywhere rather than scaling: if the name grows
        // from 10 to 12, the grade grows from 14 to 16.
        QCOMPARE(size(note) - note0, grown);
        QCOMPARE(size(punkte) - punkte0, grown);
        // Print ignores the zoom and keeps the grade size as set.
        QCOMPARE(g->look(note, 1, grid::Purpose::Print).style.font.pointSize(), 14);
        MainWindowFile::close(w);
    }

    // At the largest grade size the settings offer, a row with a grade is as high as its grade
    // is drawn: at the load of the file and after the settings were saved (which reloads it).
    void gradeSizeGrowsRows_data()
    {
        QTest::addColumn<bool>("bySettings");
        QTest::newRow("at load") << false;
        QTest::newRow("settings saved") << true;
    }
    void gradeSizeGrowsRows()
    {
        QFETCH(bool, bySettings);
        MainWindowFile f;
        // The middle pupil has no grade, so there is a row whose height must not grow.
        f.rows = {{"5a", "Abel, Bert", "D", "", "1"}, {"5a", "Bach, Carl", "D", "", ""},
                  {"5a", "Zett, Anna", "D", "", "4"}};
        auto w = f.open();
        // The file as the open action would have named it: the reload reads it again.
        JQVDat.NotenDateiFN = f.path() + QStringLiteral("/f1.gvq");
        // Either the size is saved in the settings dialog, whose save reads the file again, or it
        // is set directly and the edit action reads the file again.
        if (bySettings) {
            JQVParaHandler prev = SetJQVParaHandler([](TFJQVPara &F) {
                F.aseNotenFontSize->setValue(36);
                F.Action_Save->trigger();
                return F.result();
            });
            // Answers any message box that appears during the reload until the end of this branch.
            ScriptedMessages quiet;
            w->Action_JQVParaEdit->trigger();
            SetJQVParaHandler(prev);
        } else {
            JQVDat.NotenFontSize = 36;
            ScriptedMessages quiet;
            w->Action_LDEdit->trigger();
        }
        QCOMPARE(JQVDat.NotenFontSize, 36);
        grid::Grid &g = *w->asgLeistungsdaten;
        // The header row plus the three pupils.
        QCOMPARE(g.rowCount(), 4);
        const int noten = JQVDat.Spalten.Noten;
        // The expected height is that of one line in the view's font at 36 points and bold.
        QFont grade = g.view()->font();
        grade.setPointSize(36);
        grade.setBold(true);
        // Height of one line of text in that font.
        const int needed = QFontMetrics(grade).height();
        for (int r = 1; r < g.rowCount(); ++r) {
            const grid::CellLook l = g.look(noten, r, grid::Purpose::Screen);
            const QString who = g.cell(JQVDat.Spalten.VNName, r);
            // A row without a grade must stay far below the grade height; half of it is the
            // margin.
            if (l.text.isEmpty()) {
                // A row without a grade keeps the height of its own texts.
                QVERIFY2(g.rowHeight(r) < needed / 2, qPrintable(who));
                continue;
            }
            QCOMPARE(l.style.font.pointSize(), 36);
            // A row with a grade must be at least one grade line high.
            QVERIFY2(g.rowHeight(r) >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(who).arg(g.rowHeight(r)).arg(needed)));
        }
        MainWindowFile::close(w);
    }

    // Saving the settings leaves the grids and the chart as a fresh start with those settings
    // shows them: grades in the size set, the group grid in its fitted widths, at any zoom.
    void settingsLookAsAFreshStart_data()
    {
        QTest::addColumn<int>("zoom");
        // In the data rows, 0, an empty font and -1 all mean that the handler leaves that setting
        // alone.
        QTest::addColumn<int>("gradeSize"); // 0: as it was
        QTest::addColumn<QString>("font");  // empty: as it was
        QTest::addColumn<int>("design");    // -1: as it was
        QTest::newRow("nothing changed") << 0 << 0 << QString() << -1;
        QTest::newRow("nothing changed, zoom 3") << 3 << 0 << QString() << -1;
        QTest::newRow("grade size 36") << 0 << 36 << QString() << -1;
        QTest::newRow("grade size 36, zoom 3") << 3 << 36 << QString() << -1;
        QTest::newRow("screen font") << 0 << 0 << QStringLiteral("DejaVu Serif") << -1;
        QTest::newRow("design") << 2 << 0 << QString() << 20;
    }
    void settingsLookAsAFreshStart()
    {
        QFETCH(int, zoom);
        QFETCH(int, gradeSize);
        QFETCH(QString, font);
        QFETCH(int, design);
        MainWindowFile f;
        // Rows from two classes and two subjects, one with a course and one without a grade, so
        // the group grid has several rows and the chart has several bars.
        f.rows = {{"5a", "Abel, Bert", "D", "", "1+"}, {"5a", "Bach, Carl", "D", "", "3+"},
                  {"5a", "Zett, Anna", "M", "", "2-"}, {"Q1", "Meier, Carla", "M", "M-LK1", "1", "Q1"},
                  {"Q1", "Ohm, Dora", "PH", "PH-GK1", "", "Q1"}};
        auto w = f.open();
        // Applies the value in the spin box; set before the settings are saved, so the saved look
        // and the fresh start both carry this zoom.
        w->atb_Zoom->setValue(zoom);
        w->atb_ZoomClick();
        JQVParaHandler prev = SetJQVParaHandler([&](TFJQVPara &F) {
            if (gradeSize > 0)
                F.aseNotenFontSize->setValue(gradeSize);
            if (!font.isEmpty()) {
                // A font that is not in the list is added first, so that setCurrentText can select
                // it.
                if (F.afsBildschirmFont->findText(font) < 0)
                    F.afsBildschirmFont->addItem(font);
                F.afsBildschirmFont->setCurrentText(font);
            }
            if (design >= 0)
                F.aocbDesign->setCurrentIndex(design);
            F.Action_Save->trigger();
            return F.result();
        });
        {
            ScriptedMessages quiet;
            w->Action_JQVParaEdit->trigger();
        }
        SetJQVParaHandler(prev);
        if (gradeSize > 0)
            QCOMPARE(JQVDat.NotenFontSize, gradeSize);
        if (!font.isEmpty())
            QCOMPARE(JQVDat.BildschirmFont, font);
        if (design >= 0)
            QCOMPARE(JQVDat.Design, design);
        QVERIFY(w->LD_Gelesen);
        // Measured before the window closes, because the fresh start replaces it.
        const Look saved = lookOf(*w);
        // The name the settings keep for the next start, as opening the file through the
        // program's archive routines keeps it.
        JQVDat.GVQFileModus.FN = JQVDat.NotenDateiFN;
        // Kept to check that the next start opens the same file.
        const QString file = JQVDat.NotenDateiFN;
        MainWindowFile::close(w);

        // The program started again reads the settings just written and opens the same file.
        auto fresh = f.start();
        QVERIFY(fresh->LD_Gelesen);
        QCOMPARE(JQVDat.GVQFileModus.FN, file);
        // The zoom must come back from the stored settings as well.
        QCOMPARE(fresh->atb_Zoom->value(), zoom);
        const Look started = lookOf(*fresh);
        // Each part is compared on its own, so a failure names the grid or the chart that differs.
        QCOMPARE(saved.gradeHeights, started.gradeHeights);
        QCOMPARE(saved.gradeWidths, started.gradeWidths);
        QCOMPARE(saved.groupHeights, started.groupHeights);
        QCOMPARE(saved.groupWidths, started.groupWidths);
        QCOMPARE(saved.chart, started.chart);
        MainWindowFile::close(fresh);
    }

    // Every way the window reads the grade file again ends as the start-up does: the grids as a
    // fresh start on the same file fits them (the learning groups no wider, their count columns
    // in view) and the grade grid at its left edge, whichever column the teacher had scrolled to.
    void reloadLooksAsAFreshStart_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("zoom");
        QTest::newRow("Bearbeiten") << "Bearbeiten" << 0;
        QTest::newRow("Bearbeiten, zoom 2") << "Bearbeiten" << 2;
        QTest::newRow("import taken over") << "Import" << 0;
        QTest::newRow("backup restored") << "Sicherung" << 0;
        QTest::newRow("Notendatei öffnen") << "Notendatei" << 0;
        QTest::newRow("Notendatei öffnen, zoom 3") << "Notendatei" << 3;
        QTest::newRow("settings") << "Einstellungen" << 0;
    }
    void reloadLooksAsAFreshStart()
    {
        QFETCH(QString, way);
        QFETCH(int, zoom);
        MainWindowFile f;
        // Two classes and a course, so the grade grid is wide enough to scroll sideways and the
        // group grid has several groups.
        f.rows = {
            {"5a", "Abel, Bert", "D", "", "1+"},          {"5a", "Bach, Carl", "D", "", "3+"},
            {"5a", "Zett, Anna", "M", "", "2-"},          {"5b", "Kern, Eva", "D", "", "4"},
            {"5b", "Lang, Finn", "D", "", "5-"},          {"Q1", "Meier, Carla", "M", "M-LK1", "1", "Q1"},
            {"Q1", "Ohm, Dora", "PH", "PH-GK1", "", "Q1"}};
        auto w = f.open();
        w->atb_Zoom->setValue(zoom);
        w->atb_ZoomClick();
        // The teacher went to the remark of the last pupil, which scrolled the grade grid to its
        // last columns.
        grid::Grid &g = *w->asgLeistungsdaten;
        QScrollBar *bar = g.view()->horizontalScrollBar();
        // FB is the last column a pupil can reach here, so the grid has to scroll to the right.
        g.setCurrentCell(JQVDat.Spalten.FB, g.rowCount() - 1);
        QCoreApplication::processEvents();
        // Without this precondition, returning to the left edge would prove nothing.
        QVERIFY(bar->value() > 0);

        // Lives across all branches; the import and the restore branches queue their Yes answers
        // on it.
        ScriptedMessages msgs;
        if (way == QLatin1String("Bearbeiten")) {
            w->Action_LDEdit->trigger();
        } else if (way == QLatin1String("Import")) {
            // One grade pasted and taken over: the window reads the file again.
            JQVDat.LDImportPara.Art = 1;
            // The handler reads the pasted data, sets grade 3 for the first pupil of class 5b,
            // checks the data, answers Yes to the take-over question and takes the data over.
            LDImportHandler prev = SetLDImportHandler([&](TfLDImport &form) {
                form.Action_Einlesen->trigger();
                const grid::Grid &g = *form.asgLD;
                // The columns of the import grid are found by their codes, not by position.
                const int name = form.ColByCode(QStringLiteral("N")),
                          note = form.ColByCode(QStringLiteral("No"));
                for (int r = 1; r < g.rowCount(); ++r)
                    if (g.cell(name, r) == QLatin1String("Kern, Eva"))
                        form.asgLD->setCell(note, r, QStringLiteral("3"));
                form.Action_Pruefen->trigger();
                // Queued before the take-over, so its question gets Yes.
                msgs.answer(MsgResult::Yes);
                form.Action_Uebernehmen->trigger();
                return int(TfLDImport::mrClose);
            });
            w->Action_LDImport->trigger();
            SetLDImportHandler(prev);
            // After the reload, row 4 is the first pupil of class 5b, following the three of 5a,
            // and shows the new grade.
            QCOMPARE(w->asgLeistungsdaten->cell(JQVDat.Spalten.Noten, 4), QStringLiteral("3"));
        } else if (way == QLatin1String("Sicherung")) {
            // Puts a copy of the current grade file into the archive under a backup name; the
            // script then takes over the entry "f".
            QVERIFY(QFile::copy(JQVDat.NotenDateiFN,
                                JQVDat.ArchivPath + QStringLiteral("f_S_2024_01_02-03_04_05.jqvs")));
            AuswahlScript choice({{AuswahlScript::Uebernehmen, {"f"}}});
            msgs.answer(MsgResult::Yes);
            w->Action_NotendateiRestore->trigger();
            // The choice is offered once and the restore goes ahead.
            QCOMPARE(choice.Asked.size(), 1);
            QCOMPARE(msgs.shown().size(), 2); // the question, then "ersetzt."
        } else if (way == QLatin1String("Notendatei")) {
            OpenFileScript files;
            // The open dialog answers with the file that is already open, so the same data is read
            // again.
            files.answers << JQVDat.NotenDateiFN;
            w->Action_GVQDateiOpen->trigger();
            QCOMPARE(files.requests.size(), 1);
        } else {
            // Every other data row must be the settings path, so a misspelt way makes the test
            // fail here.
            QCOMPARE(way, QStringLiteral("Einstellungen"));
            JQVParaHandler prev = SetJQVParaHandler([](TFJQVPara &F) {
                F.Action_Save->trigger();
                return F.result();
            });
            w->Action_JQVParaEdit->trigger();
            SetJQVParaHandler(prev);
        }
        QVERIFY(w->LD_Gelesen);
        const Look reloaded = lookOf(*w);
        // The name kept for the next start, as in the settings test.
        JQVDat.GVQFileModus.FN = JQVDat.NotenDateiFN;
        MainWindowFile::close(w);

        auto fresh = f.start();
        QVERIFY(fresh->LD_Gelesen);
        QCOMPARE(fresh->atb_Zoom->value(), zoom);
        const Look started = lookOf(*fresh);
        QCOMPARE(reloaded.groupWidths, started.groupWidths);
        QCOMPARE(reloaded.groupHeights, started.groupHeights);
        QCOMPARE(reloaded.gradeWidths, started.gradeWidths);
        QCOMPARE(reloaded.gradeHeights, started.gradeHeights);
        // A fresh start is at the left edge, and the reload must be there as well, whichever
        // column was scrolled to before.
        QCOMPARE(started.gradeScroll, 0);
        QCOMPARE(reloaded.gradeScroll, started.gradeScroll);
        QCOMPARE(reloaded.chart, started.chart);
        MainWindowFile::close(fresh);
    }

    void shownTexts_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // What the printout and every export carry: the whole remark, only the screen shortens it.
        QTest::addColumn<QString>("printed");
        // A multi-line remark shows its first line followed by " ..." on screen; a one-line remark
        // is shown as it is.
        QTest::newRow("remark of two lines") << "Fachbezogene Bemerkung" << 1 << "Zeile eins\r\nZeile zwei"
                                             << "Zeile eins ..." << "Zeile eins\r\nZeile zwei";
        QTest::newRow("remark of one line") << "Fachbezogene Bemerkung" << 1 << "nur eine Zeile"
                                            << "nur eine Zeile" << "nur eine Zeile";
        QTest::newRow("competences") << "Komp." << 1 << "M|Rechnen\r\nM|Lesen"
                                     << "M|Rechnen ..." << "M|Rechnen\r\nM|Lesen";
        QTest::newRow("partial remark") << "Bem.~TLB:3" << 1 << "gut\rsehr gut"
                                        << "gut ..." << "gut\rsehr gut";
        // Grades and names keep their line breaks on screen; only remark-type columns are
        // shortened.
        QTest::newRow("grade keeps its text") << "Note" << 1 << "2\r3"
                                              << "2\r3" << "2\r3";
        QTest::newRow("name keeps its text") << "Name" << 1 << "Abel,\rBert"
                                             << "Abel,\rBert" << "Abel,\rBert";
        // A header with a "~" suffix shows only the part before the "~", both on screen and in
        // print.
        QTest::newRow("partial grade header") << "Test~TLN:3" << 0 << "Test~TLN:3"
                                              << "Test" << "Test";
        QTest::newRow("partial remark header") << "Bem.~TLB:7" << 0 << "Bem.~TLB:7"
                                               << "Bem." << "Bem.";
        QTest::newRow("remark header") << "Fachbezogene Bemerkung" << 0 << "Fachbezogene Bemerkung"
                                       << "Fachbezogene Bemerkung" << "Fachbezogene Bemerkung";
    }

    void shownTexts()
    {
        QFETCH(QString, header);
        QFETCH(int, row);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, printed);
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = column(*w, header);
        QVERIFY(c > 0);
        g->setCell(c, row, stored);
        // The shortened text is what appears on screen; print and export both take the whole text.
        QCOMPARE(g->displayText(c, row), shown);
        QCOMPARE(g->look(c, row, grid::Purpose::Print).text, printed);
        QCOMPARE(g->look(c, row, grid::Purpose::Export).text, printed);
        // The main window's export source hands the writers the whole text as well.
        const auto source = g->exportSource();
        // The export source is indexed by shown row and visible column position, so the grid
        // indices are converted first.
        const int shownColumn = int(g->visibleColumns().indexOf(c));
        const int shownRow = g->displayRow(row);
        QCOMPARE(source->text(shownRow, shownColumn), printed);
        // The cell keeps its whole text.
        QCOMPARE(g->cell(c, row), stored);
        if (row == 0)
            QCOMPARE(g->view()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), shown);
        MainWindowFile::close(w);
    }

    void hints_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("hint");
        // The selection note that appears in the hints of columns which offer a choice list.
        const QString sel = "(Auswahl: Doppelklicken od. Taste: Einfg)";
        QTest::newRow("grade") << "Note"
                               << "2"
                               << "Leistungsnote " + sel + ": ";
        QTest::newRow("points") << "Pkte."
                                << "11"
                                << "Leistungsnote in Punkten " + sel + ": ";
        QTest::newRow("assignment") << "Zuw."
                                    << ""
                                    << "Zuweisung (\"E\", \"G\", \"FFU\", \"FUF\"): ";
        QTest::newRow("warning") << "M."
                                 << "+"
                                 << "Mahnung (Note wird gemahnt - Taste \"+\" oder \"-\"): ";
        QTest::newRow("absences") << "FS"
                                  << "4"
                                  << "Fehlstundensumme im Fach: ";
        QTest::newRow("unexcused") << "uFS"
                                   << "1"
                                   << "Summe der unentschuldigten Fehlstunden im Fach: ";
        QTest::newRow("competences") << "Komp."
                                     << "a\rb"
                                     << "Erreichte Fachkompetenzen " + sel + ":";
        QTest::newRow("fixed") << "Fx."
                               << ""
                               << "Datensatz ist fixiert (J/N): ";
        // Remark hints end with "\r" followed by the whole stored text.
        QTest::newRow("remark, both lines") << "Fachbezogene Bemerkung"
                                            << "Zeile eins\r\nZeile zwei"
                                            << "Bemerkungen zum Fach " + sel + ": \rZeile eins\r\nZeile zwei";
        QTest::newRow("partial remark") << "Bem.~TLB:3"
                                        << "gut\rsehr gut"
                                        << "Bemerkungen zur Teilleistung " + sel + ": \rgut\rsehr gut";
        // Partial grades name the column before their fixed text.
        QTest::newRow("partial grade") << "Referat~TLN:7"
                                       << "2"
                                       << "Referat: Teilleistungsnote: ";
        // Name and class give no hint of their own, so the grid's default applies.
        QTest::newRow("name: the grid's own") << "Name"
                                              << "Abel, Bert"
                                              << "";
        QTest::newRow("class: the grid's own") << "Klasse"
                                               << "5a"
                                               << "";
    }

    void hints()
    {
        QFETCH(QString, header);
        QFETCH(QString, stored);
        QFETCH(QString, hint);
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = column(*w, header);
        QVERIFY(c > 0);
        g->setCell(c, 1, stored);
        // The Hint purpose fills the hint field of the look.
        QCOMPARE(g->look(c, 1, grid::Purpose::Hint).hint, hint);
        MainWindowFile::close(w);
    }

    void alignmentAndSortKind_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("numeric");
        // Expected horizontal alignments; the look adds vertical centring to each.
        const int l = Qt::AlignLeft, r = Qt::AlignRight, m = Qt::AlignHCenter;
        QTest::newRow("#") << "#" << r << true;
        QTest::newRow("Klasse") << "Klasse" << l << false;
        QTest::newRow("Note") << "Note" << l << true;
        QTest::newRow("Pkte.") << "Pkte." << r << true;
        QTest::newRow("FS") << "FS" << r << true;
        QTest::newRow("uFS") << "uFS" << r << true;
        QTest::newRow("M.") << "M." << m << false;
        QTest::newRow("KF") << "KF" << m << false;
        QTest::newRow("Fx.") << "Fx." << m << false;
        QTest::newRow("AOSF") << "AOSF" << m << false;
        QTest::newRow("ZdL") << "ZdL" << m << false;
        QTest::newRow("partial grade") << "Test~TLN:3" << m << true;
        QTest::newRow("partial remark") << "Bem.~TLB:3" << l << false;
        QTest::newRow("remark") << "Fachbezogene Bemerkung" << l << false;
    }

    // Both follow the column's meaning, also after the teacher moved it.
    void alignmentAndSortKind()
    {
        QFETCH(QString, header);
        QFETCH(int, alignment);
        QFETCH(bool, numeric);
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int c = column(*w, header);
        QVERIFY(c >= 0);
        for (bool moved : {false, true}) {
            // Columns inside the fixed area are not moved; the others are moved to the first
            // scrolling position.
            if (moved && c >= g->fixedColumns()) {
                auto *h = qobject_cast<QHeaderView *>(g->headerWidget());
                h->moveSection(h->visualIndex(c), g->fixedColumns());
                // Confirms that the move took effect before the look is checked again.
                QCOMPARE(g->visualColumn(c), g->fixedColumns());
            }
            const grid::CellLook l = g->look(c, 1, grid::Purpose::Screen);
            // Every look is vertically centred; the horizontal part follows the column.
            QCOMPARE(int(l.style.alignment), alignment | int(Qt::AlignVCenter));
            // The sort kind must stay the same after the move, because it depends on the column
            // and not on its position.
            QCOMPARE(g->sortKind(c), numeric ? grid::SortKind::Numeric : grid::SortKind::Text);
        }
        MainWindowFile::close(w);
    }

    // A moved grade column keeps its colours and sorts as numbers ("10" after "9").
    void movedGradeColumnKeepsItsRules()
    {
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        const int note = JQVDat.Spalten.Noten;
        auto *h = qobject_cast<QHeaderView *>(g->headerWidget());
        // The grade column is moved to the last visual position.
        h->moveSection(h->visualIndex(note), g->columnCount() - 1);
        // The grid knows the column by its header still; the other columns moved one place.
        QCOMPARE(JQVDat.Spalten.Noten, note);
        g->setCell(note, 1, "10");
        g->setCell(note, 2, "9");
        // Ascending numeric order puts "9" before "10"; a text sort would put "10" first.
        g->sortByColumn(note, true);
        QCOMPARE(g->cell(note, 1), QStringLiteral("9"));
        QCOMPARE(g->cell(note, 2), QStringLiteral("10"));
        g->setCell(note, 1, "2");
        // A 2 in the moved column is still coloured green.
        QCOMPARE(g->look(note, 1, grid::Purpose::Screen).style.foreground, QColor(0, 128, 0));
        MainWindowFile::close(w);
    }

    // A click on a header sorts the rows by that column, with its sort kind; a second click the
    // other way round. The current pupil stays current, and the arrow shows the sort done. A
    // group filter keeps that sort; a reload goes back to class, name and subject order and
    // takes the arrow away.
    void headerClickSorts()
    {
        MainWindowFile f;
        // The rows include a lower-case name, an umlaut and a pupil of another class, to test the
        // sort order and the order of a group filter.
        f.rows = {{"5a", "Zett, Anna", "D", "", "2-"}, {"5a", "Öztürk, Can", "D", "", "5"},
                  {"5a", "abel, Bert", "D", "", "3"},  {"5a", "Bach, Carl", "D", "", "1+"},
                  {"5b", "Ohm, Dora", "D", "", "4"}};
        auto w = f.open();
        JQVDat.NotenDateiFN = f.path() + QStringLiteral("/f1.gvq");
        grid::Grid &g = *w->asgLeistungsdaten;
        const int note = JQVDat.Spalten.Noten, name = JQVDat.Spalten.VNName;
        QHeaderView *main = g.view()->horizontalHeader();
        QHeaderView *fixed = g.fixedColumnView()->horizontalHeader();
        // Clicks the middle of the column's header section, in the fixed view for fixed columns;
        // the events are then handled so that the sort has run.
        auto click = [&](int column) {
            QHeaderView *h = column < g.fixedColumns() ? fixed : main;
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                     h->height() / 2));
            QCoreApplication::processEvents();
        };
        // The shown arrow as column and direction, "" for none.
        auto arrow = [&]() -> QString {
            for (QHeaderView *h : {fixed, main}) {
                const int c = h->sortIndicatorSection();
                // The arrow counts only if it is shown and its column is visible, checking the
                // fixed header first.
                if (h->isSortIndicatorShown() && c >= 0 && !h->isSectionHidden(c))
                    return h->model()->headerData(c, Qt::Horizontal).toString() +
                           (h->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" auf") : QStringLiteral(" ab"));
            }
            return QString();
        };
        auto shown = [&](int column) {
            QStringList out;
            // The shown rows start at 1 after the header; realRow maps each shown row to the
            // stored one, and only the part before the comma is kept.
            for (int d = 1; d < g.shownRowCount(); ++d)
                out << g.cell(column, g.realRow(d)).section(u',', 0, 0);
            return out;
        };
        // The start order is by class and then by name: the four of 5a, then 5b.
        QCOMPARE(shown(name), (QStringList{"abel", "Bach", "Öztürk", "Zett", "Ohm"}));
        QCOMPARE(arrow(), QString());
        g.setCurrentCell(note, 4); // Zett

        click(note);
        // Ascending by grade, 1+ up to 5; the current pupil, with grade 2-, moves to row 2.
        QCOMPARE(shown(name), (QStringList{"Bach", "Zett", "abel", "Ohm", "Öztürk"}));
        QCOMPARE(arrow(), QStringLiteral("Note auf"));
        QCOMPARE(g.cell(name, g.currentRow()), QStringLiteral("Zett, Anna"));
        QCOMPARE(g.currentRow(), 2);
        click(note);
        // The second click gives the exact reverse order, and the same pupil stays current.
        QCOMPARE(shown(name), (QStringList{"Öztürk", "Ohm", "abel", "Zett", "Bach"}));
        QCOMPARE(arrow(), QStringLiteral("Note ab"));
        QCOMPARE(g.cell(name, g.currentRow()), QStringLiteral("Zett, Anna"));
        // Names in German order, whatever their case: Ö with O, "abel" first.
        click(name);
        QCOMPARE(shown(name), (QStringList{"abel", "Bach", "Ohm", "Öztürk", "Zett"}));
        QCOMPARE(arrow(), QStringLiteral("Name auf"));

        // The group 5a D, sorted as the teacher sorted.
        click(note);
        click(note);
        // The group key is class, separator, subject, separator; 1 is added because row 0 of the
        // group grid is the header.
        const int group = int(JQVDat.slLeistungsGruppen.indexOf("5a" + ListSep + "D" + ListSep)) + 1;
        QVERIFY(group > 0);
        w->asgLeistungsgruppen->setCurrentCell(1, group);
        w->Action_LDFilterDoExecute(w->asgLeistungsgruppen);
        // The filter keeps the four rows of 5a in descending grade order, from 5 down to 1+, and
        // numbers them 1 to 4 again.
        QCOMPARE(shown(name), (QStringList{"Öztürk", "abel", "Zett", "Bach"}));
        QCOMPARE(shown(0), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(arrow(), QStringLiteral("Note ab"));

        ScriptedMessages quiet;
        w->Action_LDEdit->trigger();
        QVERIFY(w->LD_Gelesen);
        // The reload returns to the start order and clears the arrow.
        QCOMPARE(shown(name), (QStringList{"abel", "Bach", "Öztürk", "Zett", "Ohm"}));
        QCOMPARE(arrow(), QString());
        // A click after the reload starts ascending again.
        click(note);
        QCOMPARE(arrow(), QStringLiteral("Note auf"));
        MainWindowFile::close(w);
    }

    void headerRow()
    {
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        // The header row has a fixed height, a bold font and no word wrap.
        QCOMPARE(g->rowHeight(0), 22);
        QVERIFY(g->headerWidget()->font().bold());
        QVERIFY(!g->wordWrap());
        MainWindowFile::close(w);
    }

    void rightClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("onHeader");
        QTest::addColumn<bool>("clears");
        // Only a right click on the header of column 0 clears the filters; other headers and data
        // cells leave them in place.
        QTest::newRow("corner cell") << 0 << true << true;
        QTest::newRow("header of column 1") << 1 << true << false;
        QTest::newRow("data cell of column 0") << 0 << false << false;
        QTest::newRow("header of the grade") << 6 << true << false;
    }

    void rightClicks()
    {
        QFETCH(int, column);
        QFETCH(bool, onHeader);
        QFETCH(bool, clears);
        MainWindowFile f;
        auto w = openOneRow(f);
        grid::Grid *g = w->asgLeistungsdaten;
        // With double-click filtering on, a double click on the subject cell of row 1 sets exactly
        // one filter, on subject D.
        JQVDat.DoppelKlickFilter = true;
        const int fach = JQVDat.Spalten.Fach;
        w->asgLeistungsdatenDblClickCell(g, 1, fach);
        QCOMPARE(g->filters().size(), 1);

        // Fixed columns are drawn by the grid's fixed-column view, the others by the view.
        QTableView *view = column < g->fixedColumns() ? g->fixedColumnView() : g->view();
        QWidget *target = onHeader ? view->horizontalHeader()->viewport() : view->viewport();
        // On a header, a 10-pixel-high strip at the top of the section is used; on a data cell,
        // the cell's rectangle in the view.
        QRect r = onHeader ? QRect(view->horizontalHeader()->sectionViewportPosition(column), 0,
                                   view->horizontalHeader()->sectionSize(column), 10)
                           : view->visualRect(view->model()->index(0, column));
        QTest::mouseClick(target, Qt::RightButton, {}, r.center());
        QCOMPARE(g->filters().isEmpty(), clears);
        // The status text must match: the no-filter text after clearing, otherwise the subject
        // filter that was set.
        QCOMPARE(w->sFilter,
                 clears ? QStringLiteral("kein Filter gesetzt") : QStringLiteral("Filter: Fach = \"D\""));
        MainWindowFile::close(w);
    }
};

QTEST_MAIN(TestMainDisplay)
#include "tst_maindisplay.moc"
