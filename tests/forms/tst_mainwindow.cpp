// The real main window, started offscreen on a data folder of its own: what the start-up
// leaves on screen, the caption, the zoom keys, the close query and the stored window state.

#include "core/JQVGridUtils.h"
#include "core/JQVIniFile.h"
#include "core/LDSpalten.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mAboutScreen.h"
#include "forms/dialogs/mJQVWebUpdateWizard.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "shared/Bcrypt.h"
#include "support/PasswortEingabeScript.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QChartView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Drives the main window class TFJQV end to end in an offscreen Qt test run, one fresh TestProgram
// and data folder per slot. Each slot builds a window, either through start or by hand when the
// start-up itself is watched. It then checks the widgets and the global JQVDat state and ends with
// closeQuietly, so the next slot begins clean. Grade files come from gradeFile through the
// fixtures builder. Message boxes, password prompts, the about box and the update wizard are
// replaced by scripted handlers, which are put back afterwards. The globals JQVDat and
// UpdatingGrid are reset before each window is made, because the window reads and writes them
// directly.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // The per-slot program environment; its dir is the data folder handed to every window as the
    // "SV=" argument. It is created in init and dropped in cleanup, so no slot sees another slot's
    // files.
    std::unique_ptr<TestProgram> m_p;

    // A fresh program state and a started main window on the test's data folder.
    std::unique_ptr<TFJQV> start(const QStringList &extra = {})
    {
        // JQVDat is global and still holds whatever the previous window loaded or stored, so it is
        // reset before the constructor reads it.
        JQVDat = InitialJQVDat();
        // UpdatingGrid is global too; left true (as closeQueryWhileBusy sets it), the new window's
        // close action would do nothing.
        UpdatingGrid = false;
        // The "SV=" argument points the window at the test's own folder; any extra arguments
        // follow it.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()} + extra);
        w->show();
        // The start-up only runs once the window is shown (frameBeforeStartUp finds ran false
        // before show), so pending events are processed before the test looks at the result.
        QCoreApplication::processEvents();
        return w;
    }

    // FensterTitel is the caption prefix the start-up sets; before show it differs, so equality
    // marks a window whose start-up has run.
    static bool ran(const TFJQV &w) { return w.FensterTitel == QLatin1String("GVQ-Tabrix"); }

    // A column's place in the grade grid as the column table builds it.
    static int place(tLDSpalteId Id) { return LDSpalte(Id).GridPos; }
    // The table's columns come first; the two columns of each partial-grade kind follow.
    static int firstTL() { return int(LDGridHeaders().size()); }

    // Every slot ends here, so each window is gone before the next one is built on the same
    // globals.
    static void closeQuietly(std::unique_ptr<TFJQV> &w)
    {
        // Cleared first: while it is true, a close asks whether to quit during processing
        // (closeQueryWhileBusy), and that query would stall the teardown.
        UpdatingGrid = false;
        w->close();
        // Destroying the window releases its connection to the grade file, which fileIsFree checks
        // right after in several slots.
        w.reset();
    }

    // A small grade file: four grade rows in two classes, an upper-school row with points, a
    // whole-group course without a name, and, when asked, two partial-grade kinds.
    QString gradeFile(const QString &name, bool withKinds, const QString &hash = {})
    {
        // The builder collects table rows and writes them all at once in write below.
        fixtures::GradeFile f;
        // The same hash fills both hash fields; slots that pass a hash expect exactly one password
        // prompt on load.
        f.add("Users", {{"LoginName", "lehrer"},
                        {"Password", ""},
                        {"US_PasswordHash", hash},
                        {"PasswordHash", hash},
                        {"Schulform", "GY"}});
        // Adds the whole-grade table; after a load rightLoginOpens expects six entries in slNoten.
        gradefile::addGanzeNoten(f);
        if (withKinds) {
            // Kind 7 sorts after kind 3 (Sortierung 2 against 1), so a loaded grid lists "Test"
            // before "Referat" even though "Referat" is added first.
            f.add("Teilleistungsarten", {{"ID", 7}, {"Bezeichnung", "Referat"}, {"Sortierung", 2}});
            f.add("Teilleistungsarten", {{"ID", 3}, {"Bezeichnung", "Test"}, {"Sortierung", 1}});
            // Partial grade 1 of kind 3, with a remark, belongs to grade row 10; partial grade 2
            // below, of kind 7 and without a remark, belongs to grade row 13.
            f.add("Teilleistungen", {{"ID", 1},
                                     {"Art_ID", 3},
                                     {"Leistung_ID", 10},
                                     {"NotenKrz", "1"},
                                     {"Bemerkung", "sauber gelöst"}});
            f.add("Teilleistungen",
                  {{"ID", 2}, {"Art_ID", 7}, {"Leistung_ID", 13}, {"NotenKrz", "3"}, {"Bemerkung", ""}});
        }
        // Each call adds one grade row marked as shown ("Zeigen" is "+"), with an S_GUID built
        // from the id; only id 12 gets AOSF "+".
        auto row = [&](int id, const char *klasse, const char *pupil, const char *fach, const char *kurs,
                       const char *art, const char *note, const char *punkte, const char *jg) {
            f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                             {"Klasse", klasse},
                                             {"Name", pupil},
                                             {"FachBez", fach},
                                             {"KurzBez", kurs},
                                             {"Kursartkrz", art},
                                             {"NotenKrz", note},
                                             {"Punkte", punkte},
                                             {"FehlStd", "2"},
                                             {"uFehlStd", "0"},
                                             {"Warnung", "-"},
                                             {"S_GUID", QString("G%1").arg(id)},
                                             {"Leistung_ID", id},
                                             {"ASDJahrgang", jg},
                                             {"Lernentw", ""},
                                             {"AOSF", id == 12 ? "+" : "-"}});
        };
        // Rows 10 to 12 are class 5a, year 05; rows 11 and 12 share a pupil with subjects D and M,
        // and row 12 has no grade.
        row(10, "5a", "Zett, Anna", "M", "", "PUK", "2", "", "05");
        row(11, "5a", "Abel, Bert", "D", "", "AGGT", "3", "", "05");
        row(12, "5a", "Abel, Bert", "M", "", "PUK", "", "", "05");
        // The upper-school row: an LK course with a course name and 11 points, year Q1. With the
        // three rows above, a load gives four data rows plus the header row, so rowCount is 5.
        row(13, "Q1", "Meier, Carla", "M", "M-LK1", "LK", "2", "11", "Q1");
        // write returns the path of the written file, which the slots pass to LoadLeistungsdaten.
        return f.write(m_p->dir.filePath(name));
    }

    // The row of the grid that shows grade row Leistung_ID, -1 when none does.
    static int rowOf(TFJQV &w, int leistungId)
    {
        // Row 0 is the header row, so the search starts at 1.
        for (int r = 1; r < w.asgLeistungsdaten->rowCount(); ++r)
            if (w.GetLeistungID(r) == leistungId)
                return r;
        return -1;
    }

    static void showAllColumnsByDefault()
    {
        // Every display flag is switched on, so displaySettingsHideColumns can switch exactly one
        // off and blame every hidden column on it, apart from ID and JG.
        JQVDat.PunktSpalteAnzeigen = JQVDat.FSSpaltenAnzeigen = JQVDat.KursSpalteAnzeigen = true;
        JQVDat.KursArtSpalteAnzeigen = JQVDat.MSpalteAnzeigen = JQVDat.ZuwSpalteAnzeigen = true;
        JQVDat.FixSpalteAnzeigen = JQVDat.FachBemSpalteAnzeigen = JQVDat.AOSFZdLAnzeigen = true;
        JQVDat.KompSpalteAnzeigen = JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
    }

    // Whether the file can be connected by someone else, that is, whether we let it go.
    static bool fileIsFree(const QString &fn)
    {
        // Scripted messages keep a failed connect from showing a real box.
        ScriptedMessages quiet;
        db::Connection other;
        // A second connection only succeeds once the window has let the file go; rightLoginOpens
        // expects false while the file is open.
        const bool ok = ConnectGVQDB(fn, other);
        // Disconnected whatever the outcome, so the probe itself does not keep the file.
        DisconnectDB(other);
        return ok;
    }

private slots:
    // Set once for the whole run and again in init before each slot.
    void initTestCase() { FailOnQtWarnings(); }
    void init()
    {
        FailOnQtWarnings();
        // A new program environment per slot, so files from one slot never reach the next.
        m_p = std::make_unique<TestProgram>();
    }

    // Dropping the environment after each slot; the windows are already destroyed by then.
    void cleanup() { m_p.reset(); }

    void startsWithoutSettingsOrGradeFile()
    {
        // Any message box during a start-up on an empty folder would be recorded here; none is
        // expected.
        ScriptedMessages msgs;
        auto w = start();
        QVERIFY(ran(*w));
        QCOMPARE(msgs.shown().size(), 0);

        // Folders and the catalogues' place exist.
        QVERIFY(QDir(m_p->dir.filePath("Ini")).exists());
        // The data path is stored with a trailing slash.
        QCOMPARE(JQVDat.SVPath, m_p->dir.path() + "/");
        QVERIFY(JQVDat.GVQModus);
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!JQVDat.OnlineModus);
        QCOMPARE(JQVDat.KDel, QChar('|'));
        // Six assignment entries, each a code and its text joined by ListSep.
        QCOMPARE(JQVDat.slZuw.size(), 6);
        QCOMPARE(JQVDat.slZuw[2], QStringLiteral("FFU") + ListSep + "Fachbezogener Förderunterricht");

        // The caption waits for the first hint.
        QCOMPARE(w->windowTitle(), QString());

        // Ribbon: "Datei" active, "Online" and "Protokoll" hidden, no manual.
        QCOMPARE(w->atpSteuerung->activePage(), QStringLiteral("Datei"));
        QVERIFY(!w->atpSteuerung->isPageVisible("Online"));
        QVERIFY(w->atpSteuerung->isPageVisible("Leistungsdaten"));
        ui::RibbonPage *datei = w->atpSteuerung->page("Datei");
        QVERIFY(datei->group("Protokoll")->isHidden());
        QVERIFY(!datei->group("Notendatei")->isHidden());
        // Hidden because the folder has no help file; manualButtonFollowsHelpFile covers the other
        // case.
        QVERIFY(w->RibbonButton(w->Action_ManualShow)->isHidden());

        // Every action works, file or no file.
        for (QAction *a : w->alJQV)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // No control is disabled after a start-up without a grade file.
        QVERIFY(!w->ControlsDisabled);

        QCOMPARE(w->StatusPanel0->text(), QStringLiteral("<undefiniert>"));
        // The file panel shows the unset state when no grade file is named.
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral("Notendatei nicht festgelegt"));

        // The empty grade grid: the base columns, one empty data row, no ID or JG on screen.
        grid::Grid *g = w->asgLeistungsdaten;
        // No partial-grade kinds exist yet, so the grid has only its base columns.
        QCOMPARE(g->columnCount(), firstTL());
        // The header row plus one empty data row.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->cell(place(tLDSpalteId::ID), 0), QStringLiteral("ID"));
        // JQVDat.Spalten holds the grid column of each field; ID and JG stay hidden even on the
        // empty grid.
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.ID));
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.JG));
        // LD_Gelesen marks a loaded grade file; the failed-load slots check that it drops back to
        // false.
        QVERIFY(!w->LD_Gelesen);
        closeQuietly(w);
    }

    void manualButtonFollowsHelpFile()
    {
        // A one-byte gvq.chm in Ini is enough: the test expects only its existence to matter.
        QDir().mkpath(m_p->dir.filePath("Ini"));
        QFile help(m_p->dir.filePath("Ini/gvq.chm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("x");
        help.close();
        auto w = start();
        // With the help file present, the manual button is shown.
        QVERIFY(!w->RibbonButton(w->Action_ManualShow)->isHidden());
        closeQuietly(w);
    }

    void actionsHaveTheirKeysAndButtons_data()
    {
        // Per action: its object name, the caption of its ribbon button, and its shortcut; an
        // empty QKeySequence means no key.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("open") << "Action_GVQDateiOpen"
                              << "Notendatei öffnen" << QKeySequence(Qt::Key_F5);
        // Two rows share the caption "Schließen", one closing the file and one ending the program;
        // only the object name tells them apart.
        QTest::newRow("close file") << "Action_GVQDateiClose"
                                    << "Schließen" << QKeySequence(Qt::ALT | Qt::Key_S);
        QTest::newRow("print") << "Action_LDPrint"
                               << "Drucken" << QKeySequence(Qt::CTRL | Qt::Key_P);
        QTest::newRow("export") << "Action_LDExport"
                                << "Export" << QKeySequence(Qt::CTRL | Qt::Key_X);
        QTest::newRow("end") << "Action_Close"
                             << "Schließen" << QKeySequence(Qt::ALT | Qt::Key_F4);
        QTest::newRow("copy") << "Action_NoteCopy"
                              << "Kopieren" << QKeySequence(Qt::ALT | Qt::Key_K);
        QTest::newRow("reload") << "Action_LDEdit"
                                << "Bearbeiten" << QKeySequence(Qt::CTRL | Qt::Key_L);
        QTest::newRow("class") << "Action_KlassenArbeitenEdit"
                               << "Klassenverwaltung" << QKeySequence();
        QTest::newRow("support") << "Action_FoerdermassnahmenEdit"
                                 << "Fördern" << QKeySequence();
        QTest::newRow("settings") << "Action_JQVParaEdit"
                                  << "Einstellungen" << QKeySequence(Qt::Key_F12);
        QTest::newRow("keypad") << "Action_EingabeHilfe"
                                << "Eingabehilfe" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("manual") << "Action_ManualShow"
                                << "Dokumentation" << QKeySequence(Qt::ALT | Qt::Key_F1);
        QTest::newRow("update") << "Action_ModulUpdateCheck"
                                << "Update ?" << QKeySequence();
    }

    void actionsHaveTheirKeysAndButtons()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        auto w = start();
        // Found by object name, so a renamed action fails here rather than further down.
        QAction *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        // It must be in alJQV, the list whose enabled state startsWithoutSettingsOrGradeFile
        // checks.
        QVERIFY(w->alJQV.contains(a));
        QCOMPARE(a->shortcut(), key);
        // RibbonButton gives the ribbon tool button that belongs to the action.
        QToolButton *b = w->RibbonButton(a);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        closeQuietly(w);
    }

    // The update opens its wizard over the window it was asked from: "Update ?" over the main
    // window, with no about box made for it; the about box's "Update?" over the about box.
    void updateOpensTheWizard_data()
    {
        // Per row: the action to trigger and the expected parent of the wizard, either "main
        // window" or an object name.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("over");
        QTest::newRow("Update ?") << "Action_ModulUpdateCheck"
                                  << "main window";
        QTest::newRow("Informationen, then Update?") << "Action_AboutShow"
                                                     << "About";
    }

    void updateOpensTheWizard()
    {
        QFETCH(QString, action);
        QFETCH(QString, over);
        auto w = start();
        QStringList parents;
        QList<qsizetype> aboutBoxes;
        // Stands in for running the wizard: it records its parent ("main window", another widget's
        // object name, or "none") and returns 0, so no wizard runs.
        const UpdateWizardHandler prevWizard = SetUpdateWizardHandler([&](TJQVWebUpdateWizard &W) {
            const QWidget *p = W.parentWidget();
            parents << (p == w.get() ? QStringLiteral("main window")
                                     : p ? p->objectName()
                                         : QStringLiteral("none"));
            // Counted while the wizard is open: 1 shows it was reached from inside the about box,
            // 0 that no about box was made.
            aboutBoxes << w->findChildren<QDialog *>(QStringLiteral("About")).size();
            return 0;
        });
        // Shows the about box and clicks its update button, so the wizard handler is reached from
        // inside it.
        const AboutHandler prevAbout = SetAboutHandler([](TAbout &A) {
            A.show();
            A.agb_Update->click();
            return A.result();
        });
        QAction *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        a->trigger();
        SetAboutHandler(prevAbout);
        SetUpdateWizardHandler(prevWizard);
        QCOMPARE(parents, QStringList{over});
        // Expects [1] for the about route and [0] for the direct one.
        QCOMPARE(aboutBoxes, QList<qsizetype>{over == QLatin1String("About") ? 1 : 0});
        // Nothing of the update is left behind.
        QCOMPARE(w->findChildren<QDialog *>(QStringLiteral("About")).size(), 0);
        // Neither the about box nor the wizard may stay behind as a child of the window.
        QCOMPARE(w->findChildren<QWizard *>().size(), 0);
        closeQuietly(w);
    }

    void captionShowsLongHint()
    {
        auto w = start();
        QToolButton *b = w->RibbonButton(w->Action_LDEdit);
        // The action's own status tip, sent to its ribbon button, becomes the caption as prefix, "
        // - " and the tip.
        QStatusTipEvent tip(w->Action_LDEdit->statusTip());
        QCoreApplication::sendEvent(b, &tip);
        QCOMPARE(w->windowTitle(), QStringLiteral("GVQ-Tabrix - Eingabe der Leistungsdaten"));

        // A tip with a bar has a short and a long part; the caption takes the part after the bar,
        // even when the tip comes from the grade-group grid.
        QStatusTipEvent twoPart(QStringLiteral("kurz|lang und ausführlich"));
        QCoreApplication::sendEvent(w->asgLeistungsgruppen, &twoPart);
        QCOMPARE(w->windowTitle(), QStringLiteral("GVQ-Tabrix - lang und ausführlich"));
        closeQuietly(w);
    }

    // The ribbon's never-shown places are hidden as soon as it is built, so that a message box
    // of the start-up never shows them; a hint that comes before the caption's prefix is set
    // shows once it is, never without the program's name.
    void frameBeforeStartUp()
    {
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        // Built by hand and not shown, so the start-up has not run yet.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        // Before show the caption prefix is not set.
        QVERIFY(!ran(*w));
        // Hidden as soon as the ribbon is built, before any start-up box could show it.
        QVERIFY(!w->atpSteuerung->isPageVisible("Online"));
        QVERIFY(w->atpSteuerung->page("Datei")->group("Protokoll")->isHidden());

        QStatusTipEvent tip(QStringLiteral("Anzeige der HomePage"));
        QCoreApplication::sendEvent(w->pcJQV, &tip);
        // Before the start-up the caption may be empty or prefixed, never the bare tip.
        QVERIFY2(w->windowTitle().isEmpty() || w->windowTitle().startsWith("GVQ-Tabrix"),
                 qPrintable(w->windowTitle()));
        w->show();
        QCoreApplication::processEvents();
        // Showing runs the start-up, which applies the waiting tip with the prefix.
        QVERIFY(ran(*w));
        QCOMPARE(w->windowTitle(), QStringLiteral("GVQ-Tabrix - Anzeige der HomePage"));
        closeQuietly(w);
    }

    // The start-up holds the window's paints back until it is done, but a box it shows on the way
    // (unreadable settings, shown modally here as the real box is) has the window painted behind
    // it; either way every part of the window paints once the start-up is over.
    void startUpPaintsBehindItsDialogs_data()
    {
        // Runs once without a box and once with a settings file that should bring up one box
        // during the start-up.
        QTest::addColumn<bool>("settingsError");
        QTest::newRow("no box") << false;
        QTest::newRow("box about the settings") << true;
    }

    void startUpPaintsBehindItsDialogs()
    {
        QFETCH(bool, settingsError);
        if (settingsError) {
            // The file holds a single [Allgemein] entry with CRLF line ends; with it, the test
            // expects exactly one box.
            QVERIFY(QDir().mkpath(m_p->dir.filePath("Ini")));
            QFile ini(m_p->dir.filePath("Ini/GVQ.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Allgemein]\r\nNotenFontSize=14\r\n");
            ini.close();
        }
        // Counts paint events on the widget it watches and returns false, so painting goes on as
        // usual.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } window, grid;
        QStringList boxes;
        int paintedBehindBox = -1;
        // Stands in for the real box: it shows a modal dialog, lets events run, and records how
        // many paints the main window has had so far.
        MessageHandler previous = SetMessageHandler([&](const ShownMessage &m) {
            boxes << m.Instruction;
            QDialog box;
            box.setModal(true);
            box.show();
            QCoreApplication::processEvents();
            // Stays -1 when no box is shown.
            paintedBehindBox = window.paints;
            return MsgResult::OK;
        });
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        // Built by hand rather than through start, so the paint counters are installed before show
        // and catch the first paints.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->installEventFilter(&window);
        // Cells are painted on the table view's viewport, so that is where grid paints are
        // counted.
        w->asgLeistungsdaten->findChild<QTableView *>()->viewport()->installEventFilter(&grid);
        w->show();
        // QTRY_VERIFY keeps processing events until the start-up is through, even after a box.
        QTRY_VERIFY(ran(*w));
        QCOMPARE(boxes.size(), settingsError ? 1 : 0);
        if (settingsError)
            QVERIFY2(paintedBehindBox > 0, "blank window behind the box");
        // The start-up holds updates back; they must be on again afterwards.
        QVERIFY(w->updatesEnabled());
        QTRY_VERIFY(window.paints > 0);
        QTRY_VERIFY(grid.paints > 0);
        // Unreadable settings are not written over either: the close tells so once more.
        closeQuietly(w);
        // Restored only after the close, which may show one more box about the settings.
        SetMessageHandler(previous);
    }

    // The file panel takes the rest of the status bar; a path too long for it is shortened in
    // its middle, and its tooltip holds the whole text.
    void filePanelShowsTheFile()
    {
        auto w = start();
        // 900 pixels wide, so the long path below cannot fit.
        w->resize(900, 600);
        const QString shortName = m_p->dir.filePath("a.gvq");
        // Twelve copies of a folder name make the path far wider than the panel.
        const QString longName = m_p->dir.filePath(QString("Schuljahr 2026-27/").repeated(12) + "Noten.gvq");
        QLabel *panel = w->StatusPanel1;
        for (const QString &fn : {shortName, longName}) {
            JQVDat.NotenDateiFN = fn;
            // The file does not exist, so the panel text is the file name wrapped in the "not
            // found" message.
            w->UpdateStatusBar();
            QCoreApplication::processEvents();
            const QString full = "Notendatei " + fn + " nicht gefunden";
            // The tooltip always holds the whole text, shortened or not.
            QCOMPARE(panel->toolTip(), full);
            // The file panel takes all the status bar except the first panel, give or take 60
            // pixels.
            QVERIFY2(panel->width() > w->StatusBar->width() - w->StatusPanel0->width() - 60,
                     qPrintable(QString::number(panel->width())));
            // Whatever is shown fits inside the panel's contents.
            QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
            if (fn == shortName) {
                QCOMPARE(panel->text(), full);
            } else {
                // U+2026, the ellipsis, marks where the middle of the path was cut.
                QVERIFY2(panel->text().contains(QChar(0x2026)), qPrintable(panel->text()));
                // The start of the path and its last part are kept on both sides of the cut.
                QVERIFY(panel->text().startsWith("Notendatei " + m_p->dir.path()));
                QVERIFY(panel->text().endsWith("/Noten.gvq nicht gefunden"));
            }
        }
        // The first panel keeps the width of its text.
        QVERIFY(w->StatusPanel0->width() >=
                w->StatusPanel0->fontMetrics().horizontalAdvance(w->StatusPanel0->text()));
        closeQuietly(w);
    }

    void zoomKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("consumed");
        // The zoom keys need both Ctrl and the keypad flag.
        const int ctrlPad = int(Qt::ControlModifier | Qt::KeypadModifier);
        // The zoom runs from 0 to 10: at either end the key is not consumed and the value stays
        // the same.
        QTest::newRow("plus") << 3 << int(Qt::Key_Plus) << ctrlPad << 4 << true;
        QTest::newRow("minus") << 3 << int(Qt::Key_Minus) << ctrlPad << 2 << true;
        QTest::newRow("plus at 10") << 10 << int(Qt::Key_Plus) << ctrlPad << 10 << false;
        QTest::newRow("minus at 0") << 0 << int(Qt::Key_Minus) << ctrlPad << 0 << false;
        // Shift added, or plus from the main keyboard without the keypad flag, is not consumed
        // either.
        QTest::newRow("with shift") << 3 << int(Qt::Key_Plus) << int(ctrlPad | Qt::ShiftModifier) << 3
                                    << false;
        QTest::newRow("main keyboard") << 3 << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 3 << false;
    }

    void zoomKeys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        QFETCH(bool, consumed);
        auto w = start();
        w->atb_Zoom->setValue(from);
        // The event filter is called directly, with the data grid's view as the watched object, so
        // its return value shows whether the key was eaten.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        w->asgLeistungsdaten->view()->setFocus();
        const bool eaten = w->eventFilter(w->asgLeistungsdaten->view(), &press);
        QCOMPARE(eaten, consumed);
        // The zoom slider and all three grids end at the same value.
        QCOMPARE(w->atb_Zoom->value(), to);
        QCOMPARE(w->asgLeistungsdaten->zoom(), to);
        QCOMPARE(w->asgLeistungsgruppen->zoom(), to);
        QCOMPARE(w->sgFachKompetenzen->zoom(), to);
        closeQuietly(w);
    }

    void headerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("column");
        using Id = tLDSpalteId;
        // Several short codes name the same column, and "Name" names the same column as "N".
        const QList<QPair<QString, Id>> cases{
            {"K", Id::Klasse},  {"Kl", Id::Klasse},  {"N", Id::VNName}, {"F", Id::Fach},   {"Fa", Id::Fach},
            {"Ku", Id::Kurs},   {"KA", Id::Art},     {"A", Id::Art},    {"No", Id::Noten}, {"P", Id::Punkte},
            {"Pk", Id::Punkte}, {"FS", Id::FS},      {"uF", Id::uFS},   {"M", Id::M},      {"W", Id::M},
            {"Zuw", Id::Zuw},   {"Z", Id::Zuw},      {"FB", Id::FB},    {"Fx", Id::Fix},   {"KF", Id::KF},
            {"Kom", Id::Komp},  {"Ko", Id::Komp},    {"ID", Id::ID},    {"JG", Id::JG},    {"AOSF", Id::AOSF},
            {"ZdL", Id::ZdL},   {"Name", Id::VNName}};
        for (const auto &c : cases)
            QTest::newRow(qPrintable("code " + c.first)) << c.first << place(c.second);
        // Case and blanks count: a lowercase word, a trailing space or an empty code gives -1.
        for (const char *none : {"klasse", "Note ", ""})
            QTest::newRow(qPrintable(QStringLiteral("code ") + QLatin1String(none)))
                << QString::fromLatin1(none) << -1;
    }

    void headerCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, column);
        auto w = start();
        // GetSpalte returns the column's grid position as built by the column table, or -1 when no
        // column matches.
        QCOMPARE(w->GetSpalte(code), column);
        closeQuietly(w);
    }

    void columnsPerPartialGradeKind()
    {
        auto w = start();
        // Each entry is a kind id and its name joined by ListSep; the rebuild keeps this order, 7
        // before 3.
        JQVDat.slTLArten = {QStringLiteral("7") + ListSep + "Referat",
                            QStringLiteral("3") + ListSep + "Test"};
        // Rebuilds the columns from slTLArten; here 2 kinds give tl + 4 columns.
        w->InitLeistungsdatenGrid();
        grid::Grid *g = w->asgLeistungsdaten;
        const int tl = firstTL();
        QCOMPARE(g->columnCount(), tl + 4);
        // A grade column's header carries its kind id after "TLN:" and a remark column's after
        // "TLB:"; GetTLArtID gives the id back for both, and -1 for a base column.
        QCOMPARE(g->cell(tl, 0), QStringLiteral("Referat~TLN:7"));
        QCOMPARE(g->cell(tl + 1, 0), QStringLiteral("Bem.~TLB:7"));
        QCOMPARE(g->cell(tl + 2, 0), QStringLiteral("Test~TLN:3"));
        QCOMPARE(g->cell(tl + 3, 0), QStringLiteral("Bem.~TLB:3"));
        // TLNs holds the partial-grade columns and TLBs the remark columns, as grid positions.
        QCOMPARE(JQVDat.Spalten.TLNs, (QSet<int>{tl, tl + 2}));
        QCOMPARE(JQVDat.Spalten.TLBs, (QSet<int>{tl + 1, tl + 3}));
        QCOMPARE(w->GetTLArtID(tl), 7);
        QCOMPARE(w->GetTLArtID(tl + 3), 3);
        QCOMPARE(w->GetTLArtID(place(tLDSpalteId::Noten)), -1);
        // The rebuild leaves three fixed columns.
        QCOMPARE(g->fixedColumns(), 3);
        QCOMPARE(g->rowCount(), 2);

        // With no kinds, a rebuild drops the partial-grade columns again.
        JQVDat.slTLArten.clear();
        w->InitLeistungsdatenGrid();
        QCOMPARE(g->columnCount(), tl);
        QVERIFY(JQVDat.Spalten.TLNs.isEmpty());
        closeQuietly(w);
    }

    // The hidden "ID" cell is the only way from a grid row to its grade row.
    void gradeRowOfIdCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "0" << 0;
        QTest::newRow("last") << "2" << 2;
        QTest::newRow("blanks around") << " 1 " << 1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not a number") << "x1" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("past the end") << "3" << -1;
    }

    void gradeRowOfIdCell()
    {
        QFETCH(QString, cell);
        QFETCH(int, index);
        auto w = start();
        // Three grade rows with ids 100 to 102, so an ID cell naming index i leads to id 100 + i;
        // for example " 1 " gives index 1, id 101 and "101".
        JQVDat.lstLeistungen.clear();
        for (int i = 0; i < 3; ++i) {
            tLeistung L;
            L.Leistung_ID = 100 + i;
            L.VorNachName = QStringLiteral("Schüler %1").arg(i);
            JQVDat.lstLeistungen.append(L);
        }
        grid::Grid *g = w->asgLeistungsdaten;
        // Only the hidden ID cell of data row 1 is set; nothing else on the row is used.
        g->setCell(JQVDat.Spalten.ID, 1, cell);
        QCOMPARE(w->GetLeistungIndex(1), index);
        QCOMPARE(w->GetLeistungID(1), index < 0 ? -1 : 100 + index);
        QCOMPARE(w->GetLeistungIDStr(1), index < 0 ? QString() : QString::number(100 + index));
        // The "stale" class shows that a failed lookup clears L to a default tLeistung rather than
        // leaving it as it was.
        tLeistung L;
        L.Klasse = QStringLiteral("stale");
        QCOMPARE(w->GetLeistung(1, L), index >= 0);
        QCOMPARE(L, index < 0 ? tLeistung() : JQVDat.lstLeistungen[index]);
        tTeilLeistung TL;
        TL.NotenKrz = QStringLiteral("stale");
        // There are no partial-grade kinds here, so the lookup fails and TL is cleared the same
        // way.
        QVERIFY(!w->GetTeilLeistung(firstTL(), 1, TL));
        QCOMPARE(TL, tTeilLeistung());
        closeQuietly(w);
    }

    void movedColumnsSurviveRebuild()
    {
        auto w = start();
        grid::Grid *g = w->asgLeistungsdaten;
        // The grid's header widget is a QHeaderView; moving one of its sections is what a drag
        // would do.
        auto *header = qobject_cast<QHeaderView *>(g->headerWidget());
        QVERIFY(header);
        // As the teacher drags it: "Fach" to the far right.
        const int fach = place(tLDSpalteId::Fach);
        header->moveSection(header->visualIndex(fach), g->columnCount() - 1);
        // The move sets ColumnMoved, while JQVDat.Spalten still holds the logical column.
        QVERIFY(w->ColumnMoved);
        QCOMPARE(JQVDat.Spalten.Fach, fach);
        w->InitLeistungsdatenGrid();
        // The rebuild uses up ColumnMoved and keeps the moved order on screen.
        QVERIFY(!w->ColumnMoved);
        QCOMPARE(g->visibleColumns().last(), fach);
        QCOMPARE(w->GetSpalte("F"), fach);

        // Another number of partial-grade kinds: the stored order no longer fits.
        JQVDat.slTLArten = {QStringLiteral("1") + ListSep + "Referat"};
        w->InitLeistungsdatenGrid();
        QCOMPARE(g->visibleColumns().mid(0, 5), (QList<int>{0, 1, 2, 3, 4}));
        closeQuietly(w);
    }

    void loadsGradeFile_data()
    {
        QTest::addColumn<bool>("withKinds");
        QTest::newRow("no partial-grade kinds") << false;
        QTest::newRow("two partial-grade kinds") << true;
    }

    void loadsGradeFile()
    {
        QFETCH(bool, withKinds);
        auto w = start();
        // Set after start, because start resets JQVDat and the load must see these flags.
        showAllColumnsByDefault();
        QString fn = gradeFile("a.gvq", withKinds);
        ScriptedMessages msgs;
        w->LoadLeistungsdaten(fn);
        QCOMPARE(msgs.shown().size(), 0);
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QVERIFY(w->LD_Gelesen);
        // The load leaves UpdatingGrid false when it is done.
        QVERIFY(!UpdatingGrid);

        grid::Grid *g = w->asgLeistungsdaten;
        const int tl = firstTL();
        QCOMPARE(g->columnCount(), withKinds ? tl + 4 : tl);
        // Four grade rows plus the header row.
        QCOMPARE(g->rowCount(), 5);
        if (withKinds) {
            // The kinds in their own order: "Test" (3) before "Referat" (7).
            QCOMPARE(g->cell(tl, 0), QStringLiteral("Test~TLN:3"));
            QCOMPARE(g->cell(tl + 1, 0), QStringLiteral("Bem.~TLB:3"));
            QCOMPARE(g->cell(tl + 2, 0), QStringLiteral("Referat~TLN:7"));
        }

        // Class, name, subject order.
        QStringList order;
        const tSpalten &S = JQVDat.Spalten;
        for (int r = 1; r < g->rowCount(); ++r)
            order << g->cell(S.Klasse, r) + " " + g->cell(S.VNName, r) + " " + g->cell(S.Fach, r);
        // Sorted by class, then name, then subject, regardless of the order of the rows in the
        // file.
        QCOMPARE(order,
                 (QStringList{"5a Abel, Bert D", "5a Abel, Bert M", "5a Zett, Anna M", "Q1 Meier, Carla M"}));

        // Every row leads back to its own grade row, whatever the sort did.
        for (int r = 1; r < g->rowCount(); ++r) {
            tLeistung L;
            QVERIFY(w->GetLeistung(r, L));
            QCOMPARE(g->cell(JQVDat.Spalten.VNName, r), L.VorNachName);
            QCOMPARE(g->cell(JQVDat.Spalten.Fach, r), L.FachBez);
            // Column 0 ("#") shows the row's index in lstLeistungen plus one.
            QCOMPARE(g->cell(0, r), QString::number(w->GetLeistungIndex(r) + 1));
        }
        // Rows are found through their Leistung_ID, because the sort moved them.
        const int abelD = rowOf(*w, 11), abelM = rowOf(*w, 12), zett = rowOf(*w, 10), meier = rowOf(*w, 13);
        // Row 11, which has no course name, is expected to show "_D"; row 12, also without a
        // course name, shows nothing.
        QCOMPARE(g->cell(JQVDat.Spalten.Kurs, abelD), QStringLiteral("_D"));
        QCOMPARE(g->cell(JQVDat.Spalten.Kurs, abelM), QString());
        QCOMPARE(g->cell(JQVDat.Spalten.Kurs, meier), QStringLiteral("M-LK1"));
        QCOMPARE(g->cell(JQVDat.Spalten.Punkte, meier), QStringLiteral("11"));
        // Row 12 has AOSF "+", shown in the grid as "x".
        QCOMPARE(g->cell(JQVDat.Spalten.AOSF, abelM), QStringLiteral("x"));
        QCOMPARE(g->cell(JQVDat.Spalten.JG, meier), QStringLiteral("Q1"));
        if (withKinds) {
            // Kind 3 columns come first: row 10 shows its grade 1 and remark there; it has no
            // kind-7 partial grade, and both kind-7 columns are expected to show "x".
            QCOMPARE(g->cell(tl, zett), QStringLiteral("1"));
            QCOMPARE(g->cell(tl + 1, zett), QStringLiteral("sauber gelöst"));
            QCOMPARE(g->cell(tl + 2, zett), QStringLiteral("x"));
            QCOMPARE(g->cell(tl + 3, zett), QStringLiteral("x"));
            QCOMPARE(g->cell(tl + 2, meier), QStringLiteral("3"));
            tTeilLeistung TL;
            // The kind-7 column of row 13 gives partial grade 2; row 13 has no kind-3 partial
            // grade, so that lookup fails.
            QVERIFY(w->GetTeilLeistung(tl + 2, meier, TL));
            QCOMPARE(TL.ID, 2);
            QVERIFY(!w->GetTeilLeistung(tl, meier, TL));
        }
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.ID));
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.JG));
        QVERIFY(!g->isColumnHidden(JQVDat.Spalten.Noten));
        closeQuietly(w);
        // After the close the file can be connected again, so the window has let it go.
        QVERIFY(fileIsFree(fn));
    }

    void displaySettingsHideColumns_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("points") << "PunktSpalteAnzeigen" << QStringList{"Pkte."};
        QTest::newRow("absences") << "FSSpaltenAnzeigen" << QStringList{"FS", "uFS"};
        QTest::newRow("course") << "KursSpalteAnzeigen" << QStringList{"Kurs"};
        QTest::newRow("competences") << "KompSpalteAnzeigen" << QStringList{"KF", "Komp."};
        QTest::newRow("special needs") << "AOSFZdLAnzeigen" << QStringList{"AOSF", "ZdL"};
        QTest::newRow("partial grades")
            << "TLSpaltenAnzeigen" << QStringList{"Test~TLN:3", "Bem.~TLB:3", "Referat~TLN:7", "Bem.~TLB:7"};
        QTest::newRow("partial remarks") << "TLBemSpaltenAnzeigen" << QStringList{"Bem.~TLB:3", "Bem.~TLB:7"};
    }

    void displaySettingsHideColumns()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, hidden);
        // Member pointers let each data row switch off just one named flag on JQVDat.
        const QHash<QString, bool TJQVDat::*> settings{
            {"PunktSpalteAnzeigen", &TJQVDat::PunktSpalteAnzeigen},
            {"FSSpaltenAnzeigen", &TJQVDat::FSSpaltenAnzeigen},
            {"KursSpalteAnzeigen", &TJQVDat::KursSpalteAnzeigen},
            {"KompSpalteAnzeigen", &TJQVDat::KompSpalteAnzeigen},
            {"AOSFZdLAnzeigen", &TJQVDat::AOSFZdLAnzeigen},
            {"TLSpaltenAnzeigen", &TJQVDat::TLSpaltenAnzeigen},
            {"TLBemSpaltenAnzeigen", &TJQVDat::TLBemSpaltenAnzeigen}};
        auto w = start();
        showAllColumnsByDefault();
        // Only the flag of this row is set false, after showAllColumnsByDefault has set them all
        // true.
        JQVDat.*settings.value(setting) = false;
        QString fn = gradeFile("a.gvq", true);
        w->LoadLeistungsdaten(fn);
        grid::Grid *g = w->asgLeistungsdaten;
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString h = g->cell(c, 0);
            // ID and JG are hidden whatever the settings.
            const bool shouldHide = hidden.contains(h) || h == "ID" || h == "JG";
            QVERIFY2(g->isColumnHidden(c) == shouldHide, qPrintable(h));
        }
        // Turning the competence columns off also hides the competence grid, and only that setting
        // does.
        QCOMPARE(w->sgFachKompetenzen->isHidden(), setting == "KompSpalteAnzeigen");
        closeQuietly(w);
    }

    void fixedRowsStayOut()
    {
        auto w = start();
        showAllColumnsByDefault();
        // With these two settings the test expects only grade row 11, subject D, to be left out,
        // so three data rows remain.
        JQVDat.FixierteNichtAnzeigen = true;
        JQVDat.LAPara.FaecherFilter = QStringLiteral("D");
        QString fn = gradeFile("a.gvq", false);
        w->LoadLeistungsdaten(fn);
        grid::Grid *g = w->asgLeistungsdaten;
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(rowOf(*w, 11), -1);
        // "#" keeps the numbers of the list, with a gap where the row was left out.
        QStringList expected, numbers;
        for (int i = 0; i < JQVDat.lstLeistungen.size(); ++i)
            if (JQVDat.lstLeistungen[i].Leistung_ID != 11)
                expected << QString::number(i + 1);
        for (int r = 1; r < g->rowCount(); ++r)
            numbers << g->cell(0, r);
        numbers.sort();
        QCOMPARE(numbers, expected);
        closeQuietly(w);
    }

    // A login that is not passed leaves no way into the file: it is closed, the grid and the
    // lists are empty, and nothing is said.
    void failedLoginClosesTheFile_data()
    {
        // Per row: whether a good load came first, the text typed at the prompt, and whether the
        // prompt is confirmed.
        QTest::addColumn<bool>("loadedBefore");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("weiter");
        // The right password but cancelled; then lowercase, an empty cancelled entry, and a
        // trailing space, each of which must fail.
        QTest::newRow("cancelled at start") << false << QString(fixtures::kLoginPassword) << false;
        QTest::newRow("wrong at start") << false << "passwort" << true;
        QTest::newRow("cancelled on reload") << true << QString() << false;
        QTest::newRow("wrong on reload") << true << "Passwort " << true;
    }

    void failedLoginClosesTheFile()
    {
        QFETCH(bool, loadedBefore);
        QFETCH(QString, entry);
        QFETCH(bool, weiter);
        auto w = start();
        // The fixture hash makes every load ask for the password.
        QString fn = gradeFile("a.gvq", true, fixtures::kLoginHash);
        ScriptedMessages msgs;
        if (loadedBefore) {
            // A first load with the right password, so the reload rows start from a loaded file.
            PasswortEingabeScript ok({{fixtures::kLoginPassword, true}});
            w->LoadLeistungsdaten(fn);
            QVERIFY(w->LD_Gelesen);
            QCOMPARE(w->asgLeistungsdaten->rowCount(), 5);
        }
        PasswortEingabeScript script({{entry, weiter}});
        w->LoadLeistungsdaten(fn);
        // Exactly one prompt per load.
        QCOMPARE(script.Asked, QStringList{"Vestra-Passwort eingeben"});
        QCOMPARE(msgs.shown().size(), 0);
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!w->LD_Gelesen);
        // Back to the header row and one empty data row, with no link to a grade row.
        QCOMPARE(w->asgLeistungsdaten->rowCount(), 2);
        QCOMPARE(w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, 1), QString());
        QCOMPARE(w->GetLeistungIndex(1), -1);
        QVERIFY(JQVDat.lstLeistungen.isEmpty());
        QVERIFY(JQVDat.lstTeilLeistungen.isEmpty());
        QVERIFY(JQVDat.slNoten.isEmpty());
        // The failed login does not keep the file open.
        QVERIFY(fileIsFree(fn));
        closeQuietly(w);
    }

    // A stored hash that cannot be read: its error reaches the event boundary, and the file is
    // left as after a wrong password.
    void unreadableHashClosesTheFile()
    {
        auto w = start();
        // The stored hash cannot be read, so checking it fails even for the right password.
        QString fn = gradeFile("a.gvq", false, QStringLiteral("$2a$05$kaputt"));
        ScriptedMessages msgs;
        PasswortEingabeScript script({{fixtures::kLoginPassword, true}});
        // The error leaves LoadLeistungsdaten as an EBCryptError, and the checks below expect the
        // cleanup to have run first.
        QVERIFY_THROWS_EXCEPTION(EBCryptError, w->LoadLeistungsdaten(fn));
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!w->LD_Gelesen);
        // An exception must not leave the grid marked as being rebuilt.
        QVERIFY(!UpdatingGrid);
        QCOMPARE(w->asgLeistungsdaten->rowCount(), 2);
        QVERIFY(JQVDat.lstLeistungen.isEmpty());
        QVERIFY(fileIsFree(fn));
        closeQuietly(w);
    }

    void rightLoginOpens()
    {
        auto w = start();
        QString fn = gradeFile("a.gvq", false, fixtures::kLoginHash);
        PasswortEingabeScript script({{fixtures::kLoginPassword, true}});
        w->LoadLeistungsdaten(fn);
        QCOMPARE(script.Asked, QStringList{"Vestra-Passwort eingeben"});
        QVERIFY(JQVDat.IsOpenDBGVQ);
        QVERIFY(w->LD_Gelesen);
        QCOMPARE(JQVDat.slNoten.size(), 6);
        // While the file is open, no other connection gets it.
        QVERIFY(!fileIsFree(fn));
        closeQuietly(w);
        QVERIFY(fileIsFree(fn));
    }

    // A load that cannot go on leaves an empty grid and tells why.
    void loadEndingEarlyEmptiesTheGrid_data()
    {
        // Per row: how the file is spoiled, and the expected message, with %1 for the file name;
        // empty means no box.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "none" << QString();
        QTest::newRow("missing") << "missing"
                                 << "Datei mit Leistungsdaten\n\"%1\"\nnicht gefunden!";
        QTest::newRow("empty") << "empty"
                               << "Leistungsdatendatei\n\"%1\"\nenthält keine Daten!";
        QTest::newRow("not a database") << "garbage"
                                        << "Die GVQ-Datenbank";
    }

    void loadEndingEarlyEmptiesTheGrid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        auto w = start();
        // A good file is loaded first, so the test also sees that a failed load empties the grid
        // and lets the good file go.
        QString good = gradeFile("a.gvq", false);
        w->LoadLeistungsdaten(good);
        QVERIFY(w->LD_Gelesen);

        // For the "none" row the name stays empty.
        QString fn;
        if (kind == "missing")
            fn = m_p->dir.filePath("fehlt.gvq");
        // "empty" leaves a file of zero bytes, "garbage" fills it with 4096 'x' bytes.
        if (kind == "empty" || kind == "garbage") {
            fn = m_p->dir.filePath("b.gvq");
            QFile f(fn);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "garbage")
                f.write(QByteArray(4096, 'x'));
        }
        ScriptedMessages msgs;
        w->LoadLeistungsdaten(fn);
        QVERIFY(!w->LD_Gelesen);
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QCOMPARE(w->asgLeistungsdaten->rowCount(), 2);
        QCOMPARE(w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, 1), QString());
        QVERIFY(JQVDat.lstLeistungen.isEmpty());
        // The previously loaded file is no longer held.
        QVERIFY(fileIsFree(good));
        if (message.isEmpty()) {
            QCOMPARE(msgs.shown().size(), 0);
        } else {
            QCOMPARE(msgs.shown().size(), 1);
            // The message may sit in Instruction or Content, so both are searched; a %1 is filled
            // with the file name.
            const QString shown = msgs.last().Instruction + msgs.last().Content;
            QVERIFY2(shown.contains(message.contains("%1") ? message.arg(fn) : message), qPrintable(shown));
        }
        // The empty file is expected to be deleted by the load.
        if (kind == "empty")
            QVERIFY(!QFile::exists(fn));
        // Even after a failed load the ID column stays hidden.
        QVERIFY(w->asgLeistungsdaten->isColumnHidden(JQVDat.Spalten.ID));
        closeQuietly(w);
    }

    void reloadKeepsMovedColumns()
    {
        auto w = start();
        showAllColumnsByDefault();
        // The reload action reads NotenDateiFN, so it is set to the file being loaded.
        JQVDat.NotenDateiFN = gradeFile("a.gvq", true);
        w->LoadLeistungsdaten(JQVDat.NotenDateiFN);
        QVERIFY(w->LD_Gelesen);
        grid::Grid *g = w->asgLeistungsdaten;
        auto *header = qobject_cast<QHeaderView *>(g->headerWidget());
        const int fach = place(tLDSpalteId::Fach);
        header->moveSection(header->visualIndex(fach), g->columnCount() - 1);
        QVERIFY(w->ColumnMoved);
        // Action_LDEdit reloads the grade file, the "reload" row in
        // actionsHaveTheirKeysAndButtons.
        w->Action_LDEdit->trigger();
        QVERIFY(w->LD_Gelesen);
        QCOMPARE(g->visibleColumns().last(), fach);
        QCOMPARE(JQVDat.Spalten.Fach, fach);
        // After the sort, the first data row is the D row of grade row 11.
        QCOMPARE(g->cell(JQVDat.Spalten.Fach, 1), QStringLiteral("D"));
        closeQuietly(w);
    }

    void demoFolderStartsWithItsGradeFile()
    {
        const QString demo = m_p->dir.filePath("demo");
        // writeDemo can fail through its own checks as well as return false; the test skips when
        // the generator is not built.
        if (!testsupport::writeDemo(demo))
            QSKIP("mkdemo is not built");
        // A failure recorded inside writeDemo ends the slot here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(demo + "/Ini/GVQ.ini"));
        QVERIFY(QFile::exists(demo + "/Ini/kompetenzen5.csv"));
        QVERIFY(QFile::exists(demo + "/Ini/kompetenzen10.csv"));
        QVERIFY(QFile::exists(demo + "/Ini/asv.csv"));

        // The password the README names.
        PasswortEingabeScript script({{"Notenbuch2026", true}});
        // Built by hand on the demo folder rather than the test's own folder.
        JQVDat = InitialJQVDat();
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + demo});
        w->show();
        QCoreApplication::processEvents();
        // The start-up opens the demo's grade file on its own and asks for the password once.
        QCOMPARE(script.Asked.size(), 1);
        QVERIFY(w->LD_Gelesen);
        QSet<QString> classes;
        for (int r = 1; r < w->asgLeistungsdaten->rowCount(); ++r)
            classes.insert(w->asgLeistungsdaten->cell(JQVDat.Spalten.Klasse, r));
        QCOMPARE(classes, (QSet<QString>{"7a", "9b", "Q1"}));
        QVERIFY(w->asgLeistungsdaten->rowCount() > 100);
        // Three partial-grade kinds, two columns each.
        QCOMPARE(w->asgLeistungsdaten->columnCount(), firstTL() + 6);
        // The demo folder fills the competence list at index 7.
        QVERIFY(!JQVDat.slKompetenzen[7].isEmpty());
        QVERIFY(w->StatusPanel0->text().startsWith("Schuljahr: 2025/26"));
        // With the demo loaded, the class button stays visible.
        QVERIFY(!w->RibbonButton(w->Action_KlassenArbeitenEdit)->isHidden());
        closeQuietly(w);
    }

    void closeQueryWhileBusy_data()
    {
        // Per row: the answer given to the quit query and whether the window should close.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << MsgResult::Yes << true;
        QTest::newRow("no") << MsgResult::No << false;
        QTest::newRow("cancel") << MsgResult::Cancel << false;
    }

    void closeQueryWhileBusy()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        auto w = start();
        ScriptedMessages msgs;
        // Marks the grid as being rebuilt, as during a load.
        UpdatingGrid = true;
        // The close action does nothing while the grid is rebuilt.
        w->Action_Close->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(msgs.shown().size(), 0);

        // The next box gets this answer.
        msgs.answer(answer);
        // close() itself asks the question; only Yes lets the window close.
        QCOMPARE(w->close(), closes);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content,
                 QStringLiteral("Es werden momentan Daten verarbeitet - Programm trotzdem schließen?"));
        // The settings file is written only when the close goes ahead.
        QCOMPARE(QFile::exists(m_p->dir.filePath("Ini/GVQ.ini")), closes);
        // For No and Cancel the window is still open; closeQuietly clears UpdatingGrid so it can
        // close.
        closeQuietly(w);
    }

    // Closing with an open cell editor: the entry goes through the grid's validation before
    // the window goes, as the message says.
    void closeWithOpenEditorKeepsTheEntry()
    {
        auto w = start();
        grid::Grid *g = w->asgLeistungsdaten;
        QStringList validated;
        // Editing is allowed everywhere and every entry passes validation, but each validated
        // value is recorded.
        g->setEditable(true);
        g->setCanEditHook([](int, int) { return true; });
        g->setValidateHook([&](int, int, QString &value) {
            validated << value;
            return true;
        });
        // Opens an editor on the grade cell of the first data row and types into it.
        QVERIFY(g->editCell(JQVDat.Spalten.Noten, 1));
        QVERIFY(g->isEditing());
        QTest::keyClicks(g->editor(), "2+");
        ScriptedMessages msgs;
        // The close is not refused: the open entry is validated, written to the cell, and reported
        // in one box.
        QVERIFY(w->close());
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content,
                 QStringLiteral("Bearbeitungsmodus - Leistungsdaten wurden gespeichert"));
        QCOMPARE(validated, QStringList{"2+"});
        QCOMPARE(g->cell(JQVDat.Spalten.Noten, 1), QStringLiteral("2+"));
        // The window is already closed, so it is only destroyed.
        w.reset();
    }

    void windowStateIsStoredAndRestored()
    {
        auto w = start();
        // Within the test screen's 800 x 600: a larger window would be cut to it at the next start.
        w->move(10, 5);
        w->resize(780, 580);
        QCoreApplication::processEvents();
        // Splitter sizes whose effect shows in the group box, chart and filter sizes read below.
        w->SplitterLerngruppen->setSizes({500, 260});
        w->SplitterLGRechts->setSizes({200, 90, 210});
        w->atb_Zoom->setValue(4);
        const int fach = place(tLDSpalteId::Fach);
        w->asgLeistungsdaten->setColumnWidth(fach, 77);
        // Width 77 and the move of "Fach" must both come back with the stored column settings.
        w->asgLeistungsdaten->moveColumn(fach, w->asgLeistungsdaten->columnCount() - 1); // "Fach" to the end
        QCoreApplication::processEvents();
        // Read after layout, because the close stores the sizes the widgets actually have, not the
        // values asked for.
        const int lgWidth = w->gbLerngruppen->width();
        const int chartHeight = w->ChartLDVerteilung->height();
        const int filterHeight = w->gbLerngruppenFilter->height();
        QVERIFY(w->close());
        w.reset();

        // The close writes the window state into JQVDat.Formularfenster.
        const tFormular F = JQVDat.Formularfenster;
        QCOMPARE(F.ZoomFaktor, 4);
        QCOMPARE(F.W, 780);
        QCOMPARE(F.H, 580);
        // Entries 1 to 3 of Aufteilung hold the group box width, the chart height and the filter
        // height.
        QCOMPARE(F.Aufteilung[1], lgWidth);
        QCOMPARE(F.Aufteilung[2], chartHeight);
        QCOMPARE(F.Aufteilung[3], filterHeight);
        // Every column is stored as visible, ID and JG included.
        const QStringList parts = F.asgSettings[1].split('#');
        QCOMPARE(parts.size(), 4);
        QVERIFY(!parts[3].contains('0'));

        // The next start reads it all back from the settings file.
        auto again = start();
        QCOMPARE(again->width(), 780);
        QCOMPARE(again->height(), 580);
        QCOMPARE(again->atb_Zoom->value(), 4);
        QCOMPARE(again->gbLerngruppen->width(), lgWidth);
        QCOMPARE(again->ChartLDVerteilung->height(), chartHeight);
        QCOMPARE(again->gbLerngruppenFilter->height(), filterHeight);
        QCOMPARE(again->asgLeistungsdaten->visibleColumns().last(), fach);
        closeQuietly(again);
    }

    void storedSizesOfZeroKeepDesignSizes()
    {
        auto w = start();
        // Design sizes from a start without stored sizes.
        const int lgWidth = w->gbLerngruppen->width();
        const int chartHeight = w->ChartLDVerteilung->height();
        closeQuietly(w);
        // Zero and negative entries are not sizes.
        JQVDat.Formularfenster.Aufteilung[1] = 0;
        JQVDat.Formularfenster.Aufteilung[2] = -5;
        WriteIniFile(JQVDat);
        auto again = start();
        // Such entries are ignored: the widgets keep the sizes they had before.
        QCOMPARE(again->gbLerngruppen->width(), lgWidth);
        QCOMPARE(again->ChartLDVerteilung->height(), chartHeight);
        closeQuietly(again);
    }
};

// QTEST_MAIN creates the application and runs the slots, with init and cleanup around each one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
