// The grade keypad on the real main window, offscreen: which grades it offers for a row, what a
// click writes to the grade file and where the current row goes, how it is shown and closed,
// and that the grade grid keeps the keyboard focus.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mNotenEingabeHilfe.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "support/EntryGradeFile.h"
#include "support/OpenFileScript.h"
#include "support/ReadOnlyPath.h"
#include "support/ScriptedMessages.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

class TestNotenEingabeHilfe : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_p;

    // A started window with the grade file loaded and the keypad switched on. Grid rows in
    // order: 14 (4b Klein "1"), 11 (5a Abel AGGT "E2"), 12 (5a Abel, none), 10 (5a Zett "2"),
    // 13 (Q1 Meier "2"), 16 (Q1 Meier "3").
    std::unique_ptr<TFJQV> open()
    {
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        JQVDat.FixSpalteAnzeigen = true;
        JQVDat.LoeschenBestaetigen = true;
        QString fn = entryfile::write(m_p->dir.filePath(QStringLiteral("a.gvq")));
        {
            ScriptedMessages quiet;
            w->LoadLeistungsdaten(fn);
        }
        Q_ASSERT(w->LD_Gelesen);
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
        return w;
    }

    static void closeQuietly(std::unique_ptr<TFJQV> &w)
    {
        ScriptedMessages quiet;
        w->close();
        w.reset();
        QCoreApplication::processEvents();
    }

    static int rowOf(TFJQV &w, int leistungId)
    {
        for (int r = 1; r < w.asgLeistungsdaten->rowCount(); ++r)
            if (w.GetLeistungID(r) == leistungId)
                return r;
        return -1;
    }

    // Makes the row of leistungId current, as a click would, with the keypad on.
    static void goTo(TFJQV &w, int leistungId)
    {
        JQVDat.NotenEingabeHilfe = true;
        w.asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Noten, rowOf(w, leistungId));
        w.UpdateNotenEingabeHilfe(-1);
        QVERIFY(fNotenEingabeHilfe);
    }

    static QStringList enabledCaptions()
    {
        QStringList out;
        for (QPushButton *b : fNotenEingabeHilfe->Buttons)
            if (b->isEnabled())
                out << b->text();
        out.sort();
        return out;
    }

    static QString stored(int id)
    {
        db::Table t(dmJQV->conGVQ, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        if (!t.locate(QStringLiteral("Leistung_ID"), id))
            return QStringLiteral("<kein Datensatz>");
        return t.asString(QStringLiteral("NotenKrz"));
    }

    static void click(const QString &caption)
    {
        QPushButton *b = fNotenEingabeHilfe->Button(caption);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private slots:
    void init() { m_p = std::make_unique<TestProgram>(); }

    void cleanup()
    {
        ::CloseNotenEingabeHilfe();
        QCoreApplication::processEvents();
        m_p.reset();
    }

    void buttons()
    {
        auto w = open();
        goTo(*w, 10);
        TfNotenEingabeHilfe &K = *fNotenEingabeHilfe;
        QCOMPARE(K.Buttons.size(), 24);
        const QStringList captions{"1+", "1", "1-", "2+", "2", "2-", "3+", "3",  "3-", "4+", "4",  "4-",
                                   "5+", "5", "5-", "NT", "6", "x",  "E1", "E2", "E3", "NE", "AT", "NB"};
        for (int i = 0; i < 24; ++i) {
            QCOMPARE(K.Buttons[i]->text(), captions[i]);
            // Three to a row, eight rows.
            QCOMPARE(K.Buttons[i]->geometry().top() / qMax(1, K.RowHeight()), i / 3);
        }
        QCOMPARE(K.Button("x")->objectName(), QStringLiteral("agb_Del"));
        QCOMPARE(K.Button("x")->toolTip(), QStringLiteral("Eintrag löschen"));
        QCOMPARE(K.Button("AT")->toolTip(), QStringLiteral("Ärztliches Attest"));
        QCOMPARE(K.Button("1-")->objectName(), QStringLiteral("agb_1m"));
        // No close box, no system menu; a tool window.
        QVERIFY(!K.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!K.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        // Colours: green for 1 and 2, red for 5 and 6.
        QCOMPARE(K.Button("2")->palette().color(QPalette::ButtonText), QColor(0, 0x80, 0));
        QCOMPARE(K.Button("6")->palette().color(QPalette::ButtonText), QColor(0xFF, 0, 0));
        QVERIFY(K.Button("1")->font().bold());
        QCOMPARE(K.Button("1-")->font().pointSize(), 8);
        QVERIFY(!K.Button("1-")->font().bold());
        closeQuietly(w);
    }

    void sets_data()
    {
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("whole-group course AGGT") << 11 << "E1,E2,E3,NT,x";
        QTest::newRow("Sek I: grades without tendency") << 10 << "1,2,3,4,5,6,AT,NB,NE,x";
        QTest::newRow("upper stage: every grade") << 13 << "1,2,2+,3,4,5,6,AT,NB,NE,x";
        QTest::newRow("year 4: every grade") << 14 << "1,2,2+,3,4,5,6,AT,NB,NE,x";
    }

    void sets()
    {
        QFETCH(int, leistung);
        QFETCH(QString, enabled);
        auto w = open();
        goTo(*w, leistung);
        QStringList expected = enabled.split(u',');
        expected.sort();
        QCOMPARE(enabledCaptions(), expected);
        // The caption follows the current row: name and grade.
        const int r = rowOf(*w, leistung);
        QCOMPARE(fNotenEingabeHilfe->windowTitle(), w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, r) +
                                                        QStringLiteral(": ") +
                                                        w->asgLeistungsdaten->cell(JQVDat.Spalten.Noten, r));
        closeQuietly(w);
    }

    void click_data()
    {
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("locked"); // the row's "Fx." cell reads "x"
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("nextLeistung"); // the row current afterwards
        QTest::addColumn<bool>("written");     // a protocol line tells of a change
        QTest::newRow("a grade, one row down") << 12 << "3" << false << "3" << 10 << true;
        QTest::newRow("the same grade writes nothing") << 10 << "2" << false << "2" << 13 << false;
        QTest::newRow("last row stays") << 16 << "4" << false << "4" << 16 << true;
        QTest::newRow("locked row writes nothing") << 10 << "5" << true << "2" << 13 << false;
        QTest::newRow("x deletes") << 10 << "x" << false << "" << 13 << true;
    }

    void click()
    {
        QFETCH(int, leistung);
        QFETCH(QString, button);
        QFETCH(bool, locked);
        QFETCH(QString, stored);
        QFETCH(int, nextLeistung);
        QFETCH(bool, written);
        auto w = open();
        QVERIFY(JQVDat.Spalten.Fix >= 0);
        if (locked)
            w->asgLeistungsdaten->setCell(JQVDat.Spalten.Fix, rowOf(*w, leistung), QStringLiteral("x"));
        goTo(*w, leistung);
        w->asgLeistungsdaten->view()->setFocus();
        QFile::remove(JQVDat.LProtFN);
        ScriptedMessages msgs;
        click(button);
        QCOMPARE(TestNotenEingabeHilfe::stored(leistung), stored);
        QCOMPARE(w->asgLeistungsdaten->cell(JQVDat.Spalten.Noten, rowOf(*w, leistung)).trimmed(), stored);
        QCOMPARE(w->asgLeistungsdaten->currentRow(), rowOf(*w, nextLeistung));
        QCOMPARE(QFile::exists(JQVDat.LProtFN), written);
        // The grade grid kept the keyboard focus, and the keypad followed the row.
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->asgLeistungsdaten->view()));
        QVERIFY(!fNotenEingabeHilfe->focusWidget());
        if (nextLeistung == leistung)
            return closeQuietly(w);
        const int r = w->asgLeistungsdaten->currentRow();
        QCOMPARE(fNotenEingabeHilfe->windowTitle(), w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, r) +
                                                        QStringLiteral(": ") +
                                                        w->asgLeistungsdaten->cell(JQVDat.Spalten.Noten, r));
        closeQuietly(w);
    }

    // A grade clicked while the data folder is gone or read-only: refused in one box that says
    // why and claims no save, though the refusal's protocol line is lost as well; the grade
    // stays and the keypad moves on as after any click.
    void refusedClickClaimsNoSave_data()
    {
        QTest::addColumn<bool>("removed"); // else read-only
        QTest::newRow("data folder removed") << true;
        QTest::newRow("data folder read-only") << false;
    }

    void refusedClickClaimsNoSave()
    {
        QFETCH(bool, removed);
        const QString dir = m_p->dir.path();
        if (!removed && !ReadOnlyPath(dir).active())
            QSKIP("the file system here lets this user write anything; skipped");
        auto w = open();
        goTo(*w, 10);
        w->asgLeistungsdaten->view()->setFocus();
        QFile::remove(JQVDat.LProtFN);
        FolderOutOfReach away(dir, removed);
        QVERIFY(away.active());
        ScriptedMessages msgs;
        click("3");
        QVERIFY(away.restore());
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QVERIFY2(msgs.last().Content.contains(removed
                                                  ? QStringLiteral("Die Änderung wurde nicht gespeichert.")
                                                  : QStringLiteral("In den Ordner '") + dir + u'\''),
                 qPrintable(msgs.last().Content));
        QCOMPARE(stored(10), QStringLiteral("2"));
        QCOMPARE(w->asgLeistungsdaten->cell(JQVDat.Spalten.Noten, rowOf(*w, 10)), QStringLiteral("2"));
        QCOMPARE(w->asgLeistungsdaten->currentRow(), rowOf(*w, 13));
        QVERIFY(!QFile::exists(JQVDat.LProtFN));
        closeQuietly(w);
    }

    void clickFitsTheRowHeight_data()
    {
        QTest::addColumn<int>("leistung");
        QTest::addColumn<bool>("locked");
        QTest::newRow("grade written") << 12 << false;
        QTest::newRow("locked row, nothing written") << 10 << true;
    }

    // After a click the row clicked on is as high as its texts; no other row changes.
    void clickFitsTheRowHeight()
    {
        QFETCH(int, leistung);
        QFETCH(bool, locked);
        auto w = open();
        grid::Grid &G = *w->asgLeistungsdaten;
        const int row = rowOf(*w, leistung);
        G.setCell(JQVDat.Spalten.VNName, row,
                  G.cell(JQVDat.Spalten.VNName, row) + QStringLiteral("\nzweite Zeile"));
        if (locked)
            G.setCell(JQVDat.Spalten.Fix, row, QStringLiteral("x"));
        QList<int> before;
        for (int r = 0; r < G.rowCount(); ++r)
            before << G.rowHeight(r);
        const int line = QFontMetrics(G.view()->font()).height();
        QVERIFY(before[row] < 2 * line);
        goTo(*w, leistung);
        ScriptedMessages msgs;
        click(QStringLiteral("3"));
        QVERIFY2(G.rowHeight(row) >= 2 * line, qPrintable(QString::number(G.rowHeight(row))));
        for (int r = 0; r < G.rowCount(); ++r)
            if (r != row)
                QCOMPARE(G.rowHeight(r), before[r]);
        closeQuietly(w);
    }

    // The rows of three grade sets in turn: every button's text colour in the state it is in
    // is the colour of that state, whatever state and colour it had for the row before.
    void lookFollowsEnabledState()
    {
        auto w = open();
        const QPalette app = QApplication::palette();
        const QColor disabled = app.color(QPalette::Disabled, QPalette::ButtonText);
        const QColor normal = app.color(QPalette::Active, QPalette::ButtonText);
        QVERIFY(disabled != normal);
        for (int id : {10, 11, 13, 11, 10}) {
            goTo(*w, id);
            int enabled = 0, off = 0;
            for (QPushButton *b : fNotenEingabeHilfe->Buttons) {
                const QString t = b->text();
                const QPalette p = b->palette();
                if (!b->isEnabled()) {
                    ++off;
                    QVERIFY2(p.color(QPalette::Disabled, QPalette::ButtonText) == disabled,
                             qPrintable(QStringLiteral("row %1, disabled %2").arg(id).arg(t)));
                    continue;
                }
                ++enabled;
                QColor want = normal;
                if (t.startsWith(u'1') || t.startsWith(u'2'))
                    want = QColor(0, 0x80, 0);
                else if (t.startsWith(u'5') || t.startsWith(u'6'))
                    want = QColor(0xFF, 0, 0);
                for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                    QVERIFY2(p.color(g, QPalette::ButtonText) == want,
                             qPrintable(QStringLiteral("row %1, enabled %2").arg(id).arg(t)));
            }
            QVERIFY(enabled > 0 && off > 0);
        }
        closeQuietly(w);
    }

    void fontFollowsHeight()
    {
        auto w = open();
        goTo(*w, 13);
        TfNotenEingabeHilfe &K = *fNotenEingabeHilfe;
        K.resize(180, 240);
        QCoreApplication::processEvents();
        const int small = K.Button("1")->font().pointSize();
        QCOMPARE(small, (240 / 8 - 1) * 7 / 10);
        K.resize(180, 480);
        QCoreApplication::processEvents();
        QCOMPARE(K.Button("1")->font().pointSize(), (480 / 8 - 1) * 7 / 10);
        QVERIFY(K.Button("1")->font().pointSize() > small);
        // Buttons outside the grade rows keep 10 points; disabled ones 8.
        QCOMPARE(K.Button("NB")->font().pointSize(), 10);
        QCOMPARE(K.Button("E1")->font().pointSize(), 8);
        closeQuietly(w);
    }

    void setsKeptUntilShownAgain()
    {
        auto w = open();
        goTo(*w, 13);
        const QString first = fNotenEingabeHilfe->NotenAuswahlErweitert;
        QVERIFY(first.contains(QStringLiteral(",2+,")));
        // The lists of another grade file, without the tendency grade.
        JQVDat.slNoten.removeIf([](const QString &E) { return E.startsWith(QStringLiteral("2+")); });
        goTo(*w, 16);
        QCOMPARE(fNotenEingabeHilfe->NotenAuswahlErweitert, first);
        QVERIFY(fNotenEingabeHilfe->Button(QStringLiteral("2+"))->isEnabled());
        ::CloseNotenEingabeHilfe();
        goTo(*w, 16);
        QVERIFY(!fNotenEingabeHilfe->NotenAuswahlErweitert.contains(QStringLiteral(",2+,")));
        QVERIFY(!fNotenEingabeHilfe->Button(QStringLiteral("2+"))->isEnabled());
        closeQuietly(w);
    }

    // The keypad belongs to the open file: closing the file closes it, so no caption names a
    // pupil of a closed file and no button stays enabled for it; opening another file closes
    // the first file's keypad, and the new file's rows bring up one of their own.
    void goesWithTheFile_data()
    {
        QTest::addColumn<bool>("openAnother");
        QTest::newRow("Schließen") << false;
        QTest::newRow("another file opened") << true;
    }

    void goesWithTheFile()
    {
        QFETCH(bool, openAnother);
        auto w = open();
        goTo(*w, 13);
        QPointer<TfNotenEingabeHilfe> first = fNotenEingabeHilfe;
        QVERIFY(first->isVisible());
        {
            ScriptedMessages quiet;
            if (openAnother) {
                OpenFileScript files;
                files.answers << entryfile::write(m_p->dir.filePath(QStringLiteral("b.gvq")));
                w->Action_GVQDateiOpen->trigger();
                QCOMPARE(files.requests.size(), 1);
            } else {
                w->Action_GVQDateiClose->trigger();
            }
        }
        QVERIFY(fNotenEingabeHilfe != first.data());
        QTRY_VERIFY(!first);
        // The setting stays on.
        QVERIFY(JQVDat.NotenEingabeHilfe);
        if (!openAnother) {
            QVERIFY(!fNotenEingabeHilfe);
            closeQuietly(w);
            return;
        }
        QVERIFY(w->LD_Gelesen);
        QVERIFY(fNotenEingabeHilfe);
        const int row = w->asgLeistungsdaten->currentRow();
        QVERIFY(w->GetLeistungIndex(row) >= 0);
        QVERIFY(fNotenEingabeHilfe->windowTitle().startsWith(
            w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, row) + ": "));
        QVERIFY(!enabledCaptions().isEmpty());
        closeQuietly(w);
    }

    void ctrlETwiceAndClose()
    {
        auto w = open();
        JQVDat.NotenEingabeHilfe = false;
        w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Noten, rowOf(*w, 10));
        w->asgLeistungsdaten->view()->setFocus();
        QTest::keyClick(w->asgLeistungsdaten->view(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(JQVDat.NotenEingabeHilfe);
        QPointer<TfNotenEingabeHilfe> K = fNotenEingabeHilfe;
        QVERIFY(K && K->isVisible());
        // A close from the window manager is ignored.
        QVERIFY(!K->close());
        QVERIFY(K->isVisible());
        // Moving to another row updates the caption.
        w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Noten, rowOf(*w, 13));
        QCoreApplication::processEvents();
        QCOMPARE(K->windowTitle(),
                 w->asgLeistungsdaten->cell(JQVDat.Spalten.VNName, rowOf(*w, 13)) + QStringLiteral(": 2"));
        K->move(40, 50);
        K->resize(200, 330);
        // The keypad never keeps the activation: the keys go to the grade grid.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w.get()));
        QTest::keyClick(w->asgLeistungsdaten->view(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!JQVDat.NotenEingabeHilfe);
        QVERIFY(!fNotenEingabeHilfe);
        QTRY_VERIFY(!K);
        QCOMPARE(JQVDat.NotenEingabeHilfeFenster.W, 200);
        QCOMPARE(JQVDat.NotenEingabeHilfeFenster.H, 330);
        // Shown again, it takes the stored size.
        QTest::keyClick(w->asgLeistungsdaten->view(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(fNotenEingabeHilfe);
        QCOMPARE(fNotenEingabeHilfe->size(), QSize(200, 330));
        closeQuietly(w);
        // The program's end closes it.
        QVERIFY(!fNotenEingabeHilfe);
    }
};

QTEST_MAIN(TestNotenEingabeHilfe)
#include "tst_noteneingabehilfe.moc"
