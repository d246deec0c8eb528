// The real main window, started offscreen on a data folder of its own: what the start-up
// leaves on screen, the caption, the zoom keys, the close query and the stored window state.

#include "core/JQVGridUtils.h"
#include "core/JQVIniFile.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmJQV> m_dm;

    // A fresh program state and a started main window on the test's data folder.
    std::unique_ptr<TFJQV> start(const QStringList &extra = {})
    {
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_dir->path()} + extra);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

    static bool ran(const TFJQV &w) { return w.FensterTitel == QLatin1String("GVQ-Tabrix"); }

    static void closeQuietly(std::unique_ptr<TFJQV> &w)
    {
        UpdatingGrid = false;
        w->close();
        w.reset();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dm = std::make_unique<TdmJQV>();
        dmJQV = m_dm.get();
    }

    void cleanup()
    {
        dmJQV = nullptr;
        m_dm.reset();
        m_dir.reset();
        UpdatingGrid = false;
    }

    void startsWithoutSettingsOrGradeFile()
    {
        ScriptedMessages msgs;
        auto w = start();
        QVERIFY(ran(*w));
        QCOMPARE(msgs.shown().size(), 0);

        // Folders and the catalogues' place exist.
        QVERIFY(QDir(m_dir->filePath("Ini")).exists());
        QCOMPARE(JQVDat.SVPath, m_dir->path() + "/");
        QVERIFY(JQVDat.GVQModus);
        QVERIFY(!JQVDat.IsOpenDBGVQ);
        QVERIFY(!JQVDat.OnlineModus);
        QCOMPARE(JQVDat.KDel, QChar('|'));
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
        QVERIFY(w->RibbonButton(w->Action_ManualShow)->isHidden());

        // Every action works, file or no file.
        for (QAction *a : w->alJQV)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w->ControlsDisabled);

        QCOMPARE(w->StatusPanel0->text(), QStringLiteral("<undefiniert>"));
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral("Notendatei nicht festgelegt"));

        // The empty grade grid: the base columns, one empty data row, no ID or JG on screen.
        grid::Grid *g = w->asgLeistungsdaten;
        QCOMPARE(g->columnCount(), 20);
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->cell(16, 0), QStringLiteral("ID"));
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.ID));
        QVERIFY(g->isColumnHidden(JQVDat.Spalten.JG));
        QVERIFY(!w->LD_Gelesen);
        closeQuietly(w);
    }

    void manualButtonFollowsHelpFile()
    {
        QDir().mkpath(m_dir->filePath("Ini"));
        QFile help(m_dir->filePath("Ini/gvq.chm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("x");
        help.close();
        auto w = start();
        QVERIFY(!w->RibbonButton(w->Action_ManualShow)->isHidden());
        closeQuietly(w);
    }

    void actionsHaveTheirKeysAndButtons_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("open") << "Action_GVQDateiOpen"
                              << "Notendatei öffnen" << QKeySequence(Qt::Key_F5);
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
        QAction *a = w->findChild<QAction *>(action);
        QVERIFY(a);
        QVERIFY(w->alJQV.contains(a));
        QCOMPARE(a->shortcut(), key);
        QToolButton *b = w->RibbonButton(a);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        closeQuietly(w);
    }

    void captionShowsLongHint()
    {
        auto w = start();
        QToolButton *b = w->RibbonButton(w->Action_LDEdit);
        QStatusTipEvent tip(w->Action_LDEdit->statusTip());
        QCoreApplication::sendEvent(b, &tip);
        QCOMPARE(w->windowTitle(), QStringLiteral("GVQ-Tabrix - Eingabe der Leistungsdaten"));

        QStatusTipEvent twoPart(QStringLiteral("kurz|lang und ausführlich"));
        QCoreApplication::sendEvent(w->asgLeistungsgruppen, &twoPart);
        QCOMPARE(w->windowTitle(), QStringLiteral("GVQ-Tabrix - lang und ausführlich"));
        closeQuietly(w);
    }

    void zoomKeys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("consumed");
        const int ctrlPad = int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("plus") << 3 << int(Qt::Key_Plus) << ctrlPad << 4 << true;
        QTest::newRow("minus") << 3 << int(Qt::Key_Minus) << ctrlPad << 2 << true;
        QTest::newRow("plus at 10") << 10 << int(Qt::Key_Plus) << ctrlPad << 10 << false;
        QTest::newRow("minus at 0") << 0 << int(Qt::Key_Minus) << ctrlPad << 0 << false;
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
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        w->asgLeistungsdaten->view()->setFocus();
        const bool eaten = w->eventFilter(w->asgLeistungsdaten->view(), &press);
        QCOMPARE(eaten, consumed);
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
        const QList<QPair<QString, int>> cases{
            {"K", 1},  {"Kl", 1},  {"N", 2},   {"F", 3},   {"Fa", 3},  {"Ku", 4},   {"KA", 5},  {"A", 5},
            {"No", 6}, {"P", 7},   {"Pk", 7},  {"FS", 8},  {"uF", 9},  {"M", 10},   {"W", 10},  {"Zuw", 11},
            {"Z", 11}, {"FB", 12}, {"Fx", 13}, {"KF", 14}, {"Kom", 15}, {"Ko", 15}, {"ID", 16}, {"JG", 17},
            {"AOSF", 18}, {"ZdL", 19}, {"Name", 2}, {"klasse", -1}, {"Note ", -1}, {"", -1}};
        for (const auto &c : cases)
            QTest::newRow(qPrintable("code " + c.first)) << c.first << c.second;
    }

    void headerCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, column);
        auto w = start();
        QCOMPARE(w->GetSpalte(code), column);
        closeQuietly(w);
    }

    void columnsPerPartialGradeKind()
    {
        auto w = start();
        JQVDat.slTLArten = {QStringLiteral("7") + ListSep + "Referat", QStringLiteral("3") + ListSep + "Test"};
        w->InitLeistungsdatenGrid();
        grid::Grid *g = w->asgLeistungsdaten;
        QCOMPARE(g->columnCount(), 24);
        QCOMPARE(g->cell(20, 0), QStringLiteral("Referat~TLN:7"));
        QCOMPARE(g->cell(21, 0), QStringLiteral("Bem.~TLB:7"));
        QCOMPARE(g->cell(22, 0), QStringLiteral("Test~TLN:3"));
        QCOMPARE(g->cell(23, 0), QStringLiteral("Bem.~TLB:3"));
        QCOMPARE(JQVDat.Spalten.TLNs, (QSet<int>{20, 22}));
        QCOMPARE(JQVDat.Spalten.TLBs, (QSet<int>{21, 23}));
        QCOMPARE(w->GetTLArtID(20), 7);
        QCOMPARE(w->GetTLArtID(23), 3);
        QCOMPARE(w->GetTLArtID(6), -1);
        QCOMPARE(g->fixedColumns(), 3);
        QCOMPARE(g->rowCount(), 2);

        JQVDat.slTLArten.clear();
        w->InitLeistungsdatenGrid();
        QCOMPARE(g->columnCount(), 20);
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
        JQVDat.lstLeistungen.clear();
        for (int i = 0; i < 3; ++i) {
            tLeistung L;
            L.Leistung_ID = 100 + i;
            L.VorNachName = QStringLiteral("Schüler %1").arg(i);
            JQVDat.lstLeistungen.append(L);
        }
        grid::Grid *g = w->asgLeistungsdaten;
        g->setCell(JQVDat.Spalten.ID, 1, cell);
        QCOMPARE(w->GetLeistungIndex(1), index);
        QCOMPARE(w->GetLeistungID(1), index < 0 ? -1 : 100 + index);
        QCOMPARE(w->GetLeistungIDStr(1), index < 0 ? QString() : QString::number(100 + index));
        tLeistung L;
        L.Klasse = QStringLiteral("stale");
        QCOMPARE(w->GetLeistung(1, L), index >= 0);
        QCOMPARE(L, index < 0 ? tLeistung() : JQVDat.lstLeistungen[index]);
        tTeilLeistung TL;
        TL.NotenKrz = QStringLiteral("stale");
        QVERIFY(!w->GetTeilLeistung(20, 1, TL));
        QCOMPARE(TL, tTeilLeistung());
        closeQuietly(w);
    }

    void movedColumnsSurviveRebuild()
    {
        auto w = start();
        grid::Grid *g = w->asgLeistungsdaten;
        auto *header = qobject_cast<QHeaderView *>(g->headerWidget());
        QVERIFY(header);
        // As the teacher drags it: "Fach" to the far right.
        header->moveSection(header->visualIndex(3), 19);
        QVERIFY(w->ColumnMoved);
        QCOMPARE(JQVDat.Spalten.Fach, 3);
        w->InitLeistungsdatenGrid();
        QVERIFY(!w->ColumnMoved);
        QCOMPARE(g->visibleColumns().last(), 3);
        QCOMPARE(w->GetSpalte("F"), 3);

        // Another number of partial-grade kinds: the stored order no longer fits.
        JQVDat.slTLArten = {QStringLiteral("1") + ListSep + "Referat"};
        w->InitLeistungsdatenGrid();
        QCOMPARE(g->visibleColumns().mid(0, 5), (QList<int>{0, 1, 2, 3, 4}));
        closeQuietly(w);
    }

    void closeQueryWhileBusy_data()
    {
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
        UpdatingGrid = true;
        // The close action does nothing while the grid is rebuilt.
        w->Action_Close->trigger();
        QVERIFY(w->isVisible());
        QCOMPARE(msgs.shown().size(), 0);

        msgs.answer(answer);
        QCOMPARE(w->close(), closes);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content,
                 QStringLiteral("Es werden momentan Daten verarbeitet - Programm trotzdem schließen?"));
        QCOMPARE(QFile::exists(m_dir->filePath("Ini/GVQ.ini")), closes);
        closeQuietly(w);
    }

    void windowStateIsStoredAndRestored()
    {
        auto w = start();
        w->move(40, 30);
        w->resize(1000, 700);
        QCoreApplication::processEvents();
        w->SplitterLerngruppen->setSizes({600, 330});
        w->SplitterLGRechts->setSizes({200, 90, 210});
        w->atb_Zoom->setValue(4);
        w->asgLeistungsdaten->setColumnWidth(3, 77);
        w->asgLeistungsdaten->moveColumn(3, 19); // "Fach" to the end
        QCoreApplication::processEvents();
        const int lgWidth = w->gbLerngruppen->width();
        const int chartHeight = w->ChartLDVerteilung->height();
        const int filterHeight = w->gbLerngruppenFilter->height();
        QVERIFY(w->close());
        w.reset();

        const tFormular F = JQVDat.Formularfenster;
        QCOMPARE(F.ZoomFaktor, 4);
        QCOMPARE(F.W, 1000);
        QCOMPARE(F.H, 700);
        QCOMPARE(F.Aufteilung[1], lgWidth);
        QCOMPARE(F.Aufteilung[2], chartHeight);
        QCOMPARE(F.Aufteilung[3], filterHeight);
        // Every column is stored as visible, ID and JG included.
        const QStringList parts = F.asgSettings[1].split('#');
        QCOMPARE(parts.size(), 4);
        QVERIFY(!parts[3].contains('0'));

        // The next start reads it all back from the settings file.
        auto again = start();
        QCOMPARE(again->width(), 1000);
        QCOMPARE(again->height(), 700);
        QCOMPARE(again->atb_Zoom->value(), 4);
        QCOMPARE(again->gbLerngruppen->width(), lgWidth);
        QCOMPARE(again->ChartLDVerteilung->height(), chartHeight);
        QCOMPARE(again->gbLerngruppenFilter->height(), filterHeight);
        QCOMPARE(again->asgLeistungsdaten->visibleColumns().last(), 3);
        closeQuietly(again);
    }

    void storedSizesOfZeroKeepDesignSizes()
    {
        auto w = start();
        const int lgWidth = w->gbLerngruppen->width();
        const int chartHeight = w->ChartLDVerteilung->height();
        closeQuietly(w);
        // Zero and negative entries are not sizes.
        JQVDat.Formularfenster.Aufteilung[1] = 0;
        JQVDat.Formularfenster.Aufteilung[2] = -5;
        WriteIniFile(JQVDat);
        auto again = start();
        QCOMPARE(again->gbLerngruppen->width(), lgWidth);
        QCOMPARE(again->ChartLDVerteilung->height(), chartHeight);
        closeQuietly(again);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
