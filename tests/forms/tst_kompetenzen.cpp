/*
 * Qt Test suite for the competence dialog, which it runs by swapping in an execute handler so that
 * a lambda can act as the teacher while the dialog is on screen. Each test builds a list of
 * '|'-separated lines and passes it through ExecuteKompetenzen. The lambda types into cells,
 * double-clicks, presses keys or clicks buttons. Afterwards the test checks the lines handed back,
 * the return value, the window record, and what the scripted message, selection and export objects
 * were asked. Those scripted objects are created before run is called so they are in place when
 * the dialog opens its own boxes.
 */
#include "core/ctv.h"
#include "forms/dialogs/mKompetenzen.h"
#include "platform/grid/Grid.h"
#include "support/AuswahlScript.h"
#include "support/ExportScript.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Sample lines; column 2 shows the third field, and tests append a tail "|KN:n:v" that puts value
// v into level column n+2, e.g. KN:1:X shows X in column 3.
const QString kLesen = QStringLiteral("7|D|Lesen: Texte erschließen|L1");
const QString kSchreiben = QStringLiteral("7|D|Schreiben: Texte planen|S1");
const QString kSprechen = QStringLiteral("7|D|Sprechen und Zuhören|M1");

// Runs the dialog on List with Drive as the teacher; the result of the run.
bool run(QStringList &List, const std::function<void(TFKompetenzen &)> &Drive, bool NoEdit = false,
         tFormular *Window = nullptr)
{
    // Fallback window record for tests that do not inspect it; tests checking SB1, ZoomFaktor, W
    // or H pass their own so they can read it afterwards.
    tFormular local;
    tFormular &w = Window ? *Window : local;
    // Replaces the modal run: the dialog is shown, driven synchronously, and the result set by its
    // buttons (via done) is returned as if the user had closed it.
    ExecuteKompetenzenHandler previous = SetExecuteKompetenzenHandler([&](TFKompetenzen &F) {
        F.show();
        Drive(F);
        return F.result();
    });
    // The caption given here reappears after "Kompetenzen: " in the window title (see
    // titleFollowsHints); '|' is the field separator for every line.
    const bool ok = ExecuteKompetenzen(QStringLiteral("Schüler: 7a Muster, Anna, Fach: D: "), List, u'|', NoEdit, w);
    // Restores the previous handler so later tests and code are not left with this lambda.
    SetExecuteKompetenzenHandler(previous);
    return ok;
}

// Types Text into cell (Col, Row) and confirms it with Enter.
void enter(TFKompetenzen &F, int Col, int Row, const QString &Text)
{
    grid::Grid &g = *F.sgKompetenzen;
    // editCell fails when the dialog is view-only; QVERIFY then returns from this helper only, not
    // from the test.
    QVERIFY(g.editCell(Col, Row));
    auto *edit = qobject_cast<QLineEdit *>(g.editor());
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, Text);
    // Return commits the text, which may first open the selection list for a value the grid
    // rejects.
    QTest::keyClick(edit, Qt::Key_Return);
    // Waits until the editor has closed, since committing can detour through the scripted
    // selection list.
    QTRY_VERIFY(!g.isEditing());
}

// Keys go to the grid's view so they pass through the dialog's own key handling (F11, Esc, Ctrl
// with keypad plus or minus).
void press(TFKompetenzen &F, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QTest::keyClick(F.sgKompetenzen->view(), Qt::Key(Key), Mods);
}

} // namespace

class TestKompetenzen : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with the screen font setting cleared.
    void init() { JQVDat.BildschirmFont.clear(); }
    void entries_data();
    void entries();
    void oneLevelPerRow();
    void tailsRebuiltOnOk_data();
    void tailsRebuiltOnOk();
    void sortedRowsKeepTheirLines();
    void viewOnly();
    void closing_data();
    void closing();
    void cancelKeepsDialogOpen();
    void onlyKompetenzColumnResizes();
    void longTextWrapsAndLevelsStayInView_data();
    void longTextWrapsAndLevelsStayInView();
    void zoomKeysAndWindowRecord();
    void titleFollowsHints();
    void exportsShownGrid();
    void printout();
};

// Each row gives the text typed into row 1, level 1; whether a selection list should appear and
// how it is answered; the cell text afterwards; and the line handed back.
void TestKompetenzen::entries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listAnswer"); // -1: no list expected; else AuswahlScript::Ende
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("line");
    const int none = -1;
    // The typed value is upper-cased and trimmed, e.g. " 2 " is shown as "2" and stored as KN:1:2;
    // an empty cell drops the tail entirely.
    QTest::newRow("x") << "x" << none << "" << "X" << kLesen + "|KN:1:X";
    QTest::newRow("blanks round 2") << " 2 " << none << "" << "2" << kLesen + "|KN:1:2";
    QTest::newRow("emptied") << "" << none << "" << "" << kLesen;
    // Values the grid does not accept open the list; cancelling it keeps the earlier "1" from the
    // starting line.
    for (const char *bad : {"0", "4", "12", "XX"}) {
        QTest::newRow(QByteArray(bad) + ", list cancelled")
            << bad << int(AuswahlScript::Abbrechen) << "" << "1" << kLesen + "|KN:1:1";
    }
    // An invalid "9" is replaced by whatever key the list returns, here "3".
    QTest::newRow("list chooses 3") << "9" << int(AuswahlScript::Uebernehmen) << "3" << "3" << kLesen + "|KN:1:3";
}

void TestKompetenzen::entries()
{
    QFETCH(QString, typed);
    QFETCH(int, listAnswer);
    QFETCH(QString, listKey);
    QFETCH(QString, cell);
    QFETCH(QString, line);
    QList<AuswahlScript::Answer> answers;
    if (listAnswer >= 0)
        answers.append({AuswahlScript::Ende(listAnswer), listKey.isEmpty() ? QStringList() : QStringList{listKey}});
    // Must exist before run so it answers the list opened during enter; it records every request
    // in Asked.
    AuswahlScript auswahl(answers);
    QString shown;
    // Row 1 starts at level 1 with value "1" so a cancelled list shows that the old value is kept;
    // row 2 must come back untouched.
    QStringList list{kLesen + "|KN:1:1", kSchreiben};
    QVERIFY(run(list, [&](TFKompetenzen &F) {
        enter(F, 3, 1, typed);
        shown = F.sgKompetenzen->cell(3, 1);
        F.agb_Save->click();
    }));
    QCOMPARE(shown, cell);
    QCOMPARE(list, (QStringList{line, kSchreiben}));
    // The list is opened exactly once for a rejected value and never for an accepted one.
    QCOMPARE(auswahl.Asked.size(), listAnswer >= 0 ? 1 : 0);
    if (listAnswer >= 0) {
        QCOMPARE(auswahl.Asked[0].Caption, QStringLiteral("Kompetenzangaben"));
        QCOMPARE(auswahl.Asked[0].Titles, (QStringList{"Komp.", "Bezeichnung"}));
        // Preselection is the typed text trimmed and upper-cased, e.g. "XX" for "XX".
        QCOMPARE(auswahl.Asked[0].Preselect, typed.trimmed().toUpper());
        QCOMPARE(auswahl.Asked[0].Entries.size(), 4);
        QCOMPARE(auswahl.Asked[0].Entries[0],
                 QStringLiteral("X") + ListSep + QStringLiteral("Kompetenzstufe erreicht (ohne Niveaustufe)"));
    }
}

void TestKompetenzen::oneLevelPerRow()
{
    // Row 1 starts with X at level 1 (column 3).
    QStringList list{kLesen + "|KN:1:X", kSchreiben};
    QStringList row1;
    QVERIFY(run(list, [&](TFKompetenzen &F) {
        // Entering "2" at level 3 (column 5) clears the X in column 3, which is what row1 records
        // as {"", "", "2", ""}.
        enter(F, 5, 1, QStringLiteral("2"));
        for (int c = 3; c <= 6; ++c)
            row1 << F.sgKompetenzen->cell(c, 1);
        // A double click toggles: empty gets "X" and clears the row's other level; "X" empties.
        emit F.sgKompetenzen->cellDoubleClicked(6, 1);
        // Two double clicks on the same empty cell set and then clear X, so row 2 ends unchanged.
        emit F.sgKompetenzen->cellDoubleClicked(4, 2);
        emit F.sgKompetenzen->cellDoubleClicked(4, 2);
        emit F.sgKompetenzen->cellDoubleClicked(2, 2); // not a level cell: nothing
        F.agb_Save->click();
    }));
    // After the double click on column 6 the row holds only X at level 4, hence KN:4:X.
    QCOMPARE(row1, (QStringList{"", "", "2", ""}));
    QCOMPARE(list, (QStringList{kLesen + "|KN:4:X", kSchreiben}));
}

// Tails are parsed on load and rewritten on save; these rows show which are dropped and which
// survive verbatim.
void TestKompetenzen::tailsRebuiltOnOk_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("assessed") << kLesen + "|KN:3:1" << kLesen + "|KN:3:1" << "Lesen: Texte erschließen";
    QTest::newRow("unassessed") << kLesen << kLesen << "Lesen: Texte erschließen";
    // A tail whose level is outside the four columns or is not a number is dropped on save.
    QTest::newRow("level out of range") << kLesen + "|KN:7:X" << kLesen << "Lesen: Texte erschließen";
    QTest::newRow("level no number") << kLesen + "|KN:a:X" << kLesen << "Lesen: Texte erschließen";
    // Markers without a level and value, or without the second colon, are not treated as
    // assessments and are kept as they were.
    QTest::newRow("marker, nothing after") << kLesen + "|KN:" << kLesen + "|KN:" << "Lesen: Texte erschließen";
    QTest::newRow("marker, no colon") << kLesen + "|KN:2" << kLesen + "|KN:2" << "Lesen: Texte erschließen";
    // A line with too few fields yields an empty text cell and is handed back unchanged.
    QTest::newRow("few fields") << "7" << "7" << "";
    // The marker is matched case-sensitively, so "kn" is kept as plain text.
    QTest::newRow("marker in other case") << kLesen + "|kn:2:X" << kLesen + "|kn:2:X" << "Lesen: Texte erschließen";
}

void TestKompetenzen::tailsRebuiltOnOk()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, shownText);
    QStringList list{in};
    QString text;
    QString levels;
    QVERIFY(run(list, [&](TFKompetenzen &F) {
        text = F.sgKompetenzen->cell(2, 1);
        for (int c = 3; c <= 6; ++c)
            levels += F.sgKompetenzen->cell(c, 1);
        F.agb_Save->click();
    }));
    QCOMPARE(text, shownText);
    // Only the "assessed" row has a level; the four level cells joined give exactly "1".
    QCOMPARE(levels, in.endsWith(QLatin1String("|KN:3:1")) ? QStringLiteral("1") : QString());
    QCOMPARE(list, QStringList{out});
}

void TestKompetenzen::sortedRowsKeepTheirLines()
{
    // Column 0 shows each row's 1-based position in this list, which is how sorted rows map back
    // to their lines.
    QStringList list{kSprechen, kLesen + "|KN:2:X", kSchreiben};
    QStringList numbers;
    QVERIFY(run(list, [&](TFKompetenzen &F) {
        // A click on the "Kompetenz" header sorts: Lesen, Schreiben, Sprechen.
        const QRect r = F.sgKompetenzen->cellRect(2, 0);
        QTest::mouseClick(F.sgKompetenzen->view()->horizontalHeader()->viewport(), Qt::LeftButton, {}, r.center());
        // Row 0 is the header row, so data rows start at 1.
        for (int row = 1; row < 4; ++row)
            numbers << F.sgKompetenzen->cell(0, row);
        // The shown row 3 is "Sprechen", line 1.
        enter(F, 4, 3, QStringLiteral("1"));
        F.agb_Save->click();
    }));
    QCOMPARE(numbers, (QStringList{"2", "3", "1"}));
    QCOMPARE(list, (QStringList{kSprechen + "|KN:2:1", kLesen + "|KN:2:X", kSchreiben}));
}

void TestKompetenzen::viewOnly()
{
    // The KN:9:X tail names a level that does not exist, so it is dropped even without edits.
    QStringList list{kLesen + "|KN:1:X", kSchreiben + "|KN:9:X"};
    bool editable = true;
    QVERIFY(run(
        list,
        [&](TFKompetenzen &F) {
            // With NoEdit set, no cell can be opened for editing and double clicks change nothing.
            editable = F.sgKompetenzen->editCell(3, 1) || F.sgKompetenzen->editCell(4, 2);
            emit F.sgKompetenzen->cellDoubleClicked(3, 1);
            emit F.sgKompetenzen->cellDoubleClicked(5, 2);
            QVERIFY(!F.GridChanged());
            F.agb_Save->click();
        },
        true));
    // Save still returns true in view-only mode.
    QVERIFY(!editable);
    // Handed back unchanged, apart from the tail that could not be read.
    QCOMPARE(list, (QStringList{kLesen + "|KN:1:X", kSchreiben}));
}

// Expected outcomes: Save always succeeds; F11 returns true only when something changed; Abbrechen
// and the close box close without asking when unchanged; Esc on an unchanged grid leaves the
// dialog open; when changed, the question decides, and Yes saves.
void TestKompetenzen::closing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<int>("result"); // 1 True, 0 False, -1 still open
    QTest::newRow("Speichern, unchanged") << "save" << false << 0 << 1;
    QTest::newRow("Speichern, changed") << "save" << true << 0 << 1;
    QTest::newRow("F11, unchanged") << "F11" << false << 0 << 0;
    QTest::newRow("F11, changed") << "F11" << true << 0 << 1;
    QTest::newRow("Abbrechen, unchanged") << "abort" << false << 0 << 0;
    QTest::newRow("Abbrechen, changed, Yes") << "abort" << true << MsgResult::Yes << 1;
    QTest::newRow("Abbrechen, changed, No") << "abort" << true << MsgResult::No << 0;
    QTest::newRow("close box, unchanged") << "close" << false << 0 << 0;
    QTest::newRow("close box, changed, Yes") << "close" << true << MsgResult::Yes << 1;
    QTest::newRow("close box, changed, No") << "close" << true << MsgResult::No << 0;
    QTest::newRow("Esc, unchanged") << "Esc" << false << 0 << -1;
    QTest::newRow("Esc, changed, Yes") << "Esc" << true << MsgResult::Yes << 1;
    QTest::newRow("Esc, changed, No") << "Esc" << true << MsgResult::No << 0;
}

void TestKompetenzen::closing()
{
    QFETCH(QString, action);
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(int, result);
    ScriptedMessages msgs;
    if (answer)
        msgs.answer(answer);
    QStringList list{kLesen, kSchreiben};
    bool open = false;
    // The single change is a double click that puts X at level 1 of row 2.
    const bool ok = run(list, [&](TFKompetenzen &F) {
        if (change)
            emit F.sgKompetenzen->cellDoubleClicked(3, 2);
        if (action == QLatin1String("save"))
            F.agb_Save->click();
        else if (action == QLatin1String("abort"))
            F.agb_Abort->click();
        else if (action == QLatin1String("close"))
            F.close();
        else
            press(F, action == QLatin1String("F11") ? Qt::Key_F11 : Qt::Key_Escape);
        // Read before forcing the dialog shut, so a dialog still open after the action is
        // recorded; done then lets run return.
        open = F.isVisible();
        if (open)
            F.done(QDialog::Rejected);
    });
    QCOMPARE(open, result == -1);
    QCOMPARE(ok, result == 1);
    QStringList expected{kLesen, kSchreiben};
    if (ok && change)
        expected[1] += QStringLiteral("|KN:1:X");
    QCOMPARE(list, expected);
    // The save question appears only for rows that script an answer, i.e. changed data closed by
    // Abbrechen, close box or Esc.
    QCOMPARE(msgs.shown().size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Daten wurden geändert - Speichern?"));
        QCOMPARE(msgs.last().Kind, MsgKind::Question);
        QCOMPARE(msgs.last().Buttons, MsgButton::YesNoCancel);
    }
}

void TestKompetenzen::cancelKeepsDialogOpen()
{
    ScriptedMessages msgs;
    // Abbrechen, close box and Esc each ask once; Cancel and Close both keep the dialog open.
    msgs.answer(MsgResult::Cancel);
    msgs.answer(MsgResult::Close);
    msgs.answer(MsgResult::Cancel);
    QStringList list{kLesen, kSchreiben};
    QStringList open;
    QVERIFY(run(list, [&](TFKompetenzen &F) {
        emit F.sgKompetenzen->cellDoubleClicked(4, 1);
        F.agb_Abort->click();
        open << (F.isVisible() ? "open" : "closed");
        F.close();
        open << (F.isVisible() ? "open" : "closed");
        press(F, Qt::Key_Escape);
        open << (F.isVisible() ? "open" : "closed");
        // The edit is still there and is saved.
        F.agb_Save->click();
    }));
    // All three attempts leave the dialog open, and the earlier edit (X at level 2) survives to be
    // saved.
    QCOMPARE(open, (QStringList{"open", "open", "open"}));
    QCOMPARE(msgs.shown().size(), 3);
    QCOMPARE(list, (QStringList{kLesen + "|KN:2:X", kSchreiben}));
}

void TestKompetenzen::onlyKompetenzColumnResizes()
{
    tFormular w;
    // SB1 holds the width that column 2 starts with, confirmed by startWidth equalling 150.
    w.SB1 = 150;
    QStringList list{kLesen, kSchreiben};
    QList<bool> resizable;
    int startWidth = -1;
    int dragged = -1;
    run(
        list,
        [&](TFKompetenzen &F) {
            grid::Grid &g = *F.sgKompetenzen;
            // Only column 2 may be resized; the header columns and the four level columns are
            // fixed.
            for (int c = 0; c < 7; ++c)
                resizable << g.columnResizable(c);
            startWidth = g.columnWidth(2);
            // The teacher drags the right edge of column 2 by 40 pixels.
            QWidget *header = g.view()->horizontalHeader()->viewport();
            const QRect cell = g.cellRect(2, 0);
            // One pixel inside the section's right edge, where the header starts a resize.
            const QPoint edge(cell.right() - 1, cell.center().y());
            QTest::mousePress(header, Qt::LeftButton, {}, edge);
            // The move is built by hand with the left button held so the header treats it as a
            // drag.
            QMouseEvent move(QEvent::MouseMove, edge + QPoint(40, 0), header->mapToGlobal(edge + QPoint(40, 0)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header, &move);
            QTest::mouseRelease(header, Qt::LeftButton, {}, edge + QPoint(40, 0));
            dragged = g.columnWidth(2);
            // Column 3 keeps its width whatever the teacher drags.
            const int width3 = g.columnWidth(3);
            const QRect c3 = g.cellRect(3, 0);
            const QPoint edge3(c3.right() - 1, c3.center().y());
            QTest::mousePress(header, Qt::LeftButton, {}, edge3);
            QMouseEvent move3(QEvent::MouseMove, edge3 + QPoint(30, 0), header->mapToGlobal(edge3 + QPoint(30, 0)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header, &move3);
            QTest::mouseRelease(header, Qt::LeftButton, {}, edge3 + QPoint(30, 0));
            QCOMPARE(g.columnWidth(3), width3);
            // Zoom rebuilds the columns; column 2 keeps the dragged width.
            F.atb_Zoom->setValue(3);
            F.agb_Abort->click();
        },
        false, &w);
    QCOMPARE(resizable, (QList<bool>{false, false, true, false, false, false, false}));
    QCOMPARE(startWidth, 150);
    QVERIFY(dragged > startWidth);
    QCOMPARE(w.SB1, dragged);
    QCOMPARE(w.ZoomFaktor, 3);
}

void TestKompetenzen::longTextWrapsAndLevelsStayInView_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("zoom 0") << 0;
    QTest::newRow("zoom 4") << 4;
}

// A long competence text wraps in a column of capped width; the four level columns stay in
// the window beside it, at the window size the dialog opens with and after a zoom step.
void TestKompetenzen::longTextWrapsAndLevelsStayInView()
{
    QFETCH(int, zoom);
    tFormular w;
    // Opens the dialog at 800 by 579 so the check uses a fixed window size.
    w.W = 800;
    w.H = 579;
    // Twelve repeats make the text far wider than the capped column, forcing it to wrap.
    const QString longText = QStringLiteral("Lesen: Texte erschließen, ").repeated(12) + QStringLiteral("Ende");
    QStringList list{QStringLiteral("7|D|") + longText + QStringLiteral("|L1"), kSchreiben};
    run(
        list,
        [&](TFKompetenzen &F) {
            grid::Grid &g = *F.sgKompetenzen;
            if (zoom)
                F.atb_Zoom->setValue(zoom);
            // Lets pending layout and row-height updates run before measuring.
            QCoreApplication::processEvents();
            const int line = QFontMetrics(g.view()->font()).height();
            QVERIFY2(g.rowHeight(1) >= 2 * line, qPrintable(QString::number(g.rowHeight(1))));
            QVERIFY(g.columnWidth(2) < QFontMetrics(g.view()->font()).horizontalAdvance(longText));
            // The last level column must end inside the viewport, i.e. no horizontal scrolling is
            // needed to reach it.
            const int right = g.cellRect(6, 1).right();
            QVERIFY2(right < g.view()->viewport()->width(),
                     qPrintable(QStringLiteral("%1 of %2").arg(right).arg(g.view()->viewport()->width())));
            F.agb_Abort->click();
        },
        false, &w);
}

void TestKompetenzen::zoomKeysAndWindowRecord()
{
    tFormular w;
    w.L = 20;
    w.T = 30;
    w.W = 700;
    w.H = 400;
    // Starts one step below the largest zoom, so the second plus press shows the upper limit of
    // 10.
    w.ZoomFaktor = 9;
    QStringList list{kLesen};
    QList<int> zoom;
    run(
        list,
        [&](TFKompetenzen &F) {
            zoom << F.sgKompetenzen->zoom();
            press(F, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
            press(F, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); // at the maximum
            zoom << F.sgKompetenzen->zoom();
            press(F, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
            press(F, Qt::Key_Minus, Qt::KeypadModifier); // Ctrl is needed
            zoom << F.sgKompetenzen->zoom();
            F.resize(650, 380);
            F.agb_Abort->click();
        },
        false, &w);
    // Two plus presses reach 10 and stop; Ctrl with minus returns to 9; minus without Ctrl is
    // ignored.
    QCOMPARE(zoom, (QList<int>{9, 10, 9}));
    QCOMPARE(w.ZoomFaktor, 9);
    // The size set during the run is written back to the window record on Abbrechen.
    QCOMPARE(w.W, 650);
    QCOMPARE(w.H, 380);
}

void TestKompetenzen::titleFollowsHints()
{
    QStringList list{kLesen};
    QStringList titles;
    run(list, [&](TFKompetenzen &F) {
        titles << F.windowTitle();
        emit F.sgKompetenzen->cellClicked(2, 1);
        titles << F.windowTitle();
        emit F.sgKompetenzen->cellClicked(5, 1);
        titles << F.windowTitle();
        emit F.sgKompetenzen->cellClicked(1, 1);
        titles << F.windowTitle();
        F.agb_Abort->click();
    });
    // Clicking the text cell shows that text, a level cell (column 5, level 3) shows that level's
    // description, and column 1 shows only the caption; before any click the title is just
    // "Kompetenzen".
    const QString prefix = QStringLiteral("Kompetenzen: Schüler: 7a Muster, Anna, Fach: D: ");
    QCOMPARE(titles, (QStringList{"Kompetenzen", prefix + "Lesen: Texte erschließen",
                                  prefix + "Kompetenzstufe: \"Darin bist du unsicher\"", prefix}));
}

void TestKompetenzen::exportsShownGrid()
{
    QTemporaryDir dir;
    ScriptedMessages msgs; // the export reports the file it wrote
    ExportFormatScript dialog;
    // Answers the format dialog with 'C' and a file in the temporary directory; presets records
    // the request.
    dialog.answers.append({u'C', dir.filePath("k.csv")});
    QStringList list{kLesen + "|KN:2:X"};
    run(list, [](TFKompetenzen &F) {
        F.agb_Export->click();
        F.agb_Abort->click();
    });
    // The format dialog is asked exactly once.
    QCOMPARE(dialog.presets.size(), 1);
    QFile f(dir.filePath("k.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    QVERIFY2(csv.contains(QStringLiteral("Lesen: Texte erschließen")), qPrintable(csv));
    // The file contains the row's competence text and also "recht gut" for this line, which
    // carries X at level 2.
    QVERIFY(csv.contains(QStringLiteral("recht gut")));
}

void TestKompetenzen::printout()
{
    // The PDF text is read back with the external pdftotext tool, so the test is skipped without
    // it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("k.pdf");
    QStringList list{kLesen + "|KN:2:X", kSchreiben};
    run(list, [&](TFKompetenzen &F) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Prints the grid with the dialog's own layout into a PDF file instead of a printer.
        F.sgKompetenzen->print(&printer, F.PrintLayout());
        F.agb_Abort->click();
    });
    QProcess p;
    // -layout keeps the columns on one line, so the footer can be matched as a single line; "-"
    // writes the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().trimmed(), QStringLiteral("Fachkompetenzen"));
    QString footer;
    // The footer is found as the last line containing today's date in the dd.MM.yyyy form the
    // printout uses.
    for (const QString &l : lines)
        if (l.contains(QDate::currentDate().toString("dd.MM.yyyy")))
            footer = l.simplified();
    // Date on the left, page and count in the middle, the time on the right.
    static const QRegularExpression form(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} 1/1 \\d\\d:\\d\\d$"));
    // Date, then "1/1" for a one-page printout, then the time as hh:mm, with runs of spaces
    // collapsed by simplified.
    QVERIFY2(form.match(footer).hasMatch(), qPrintable(footer));
}

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKompetenzen)
#include "tst_kompetenzen.moc"
