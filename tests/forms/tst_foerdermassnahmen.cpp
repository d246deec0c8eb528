// The support-measure dialog driven offscreen over real grade files: what it shows, what it
// writes (read back by the independent readers), its questions and protocol lines.

#include "BuildSecrets.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mFoerderMassnahmen.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "platform/ui/DateEdit.h"
#include "support/IndependentReaders.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace ir = independentreaders;

namespace {

// The password passed only to the mdbReader reader in independentRows; mdb-export reads the same
// file without one.
const QString kPassword = QString::fromUtf8(buildsecrets::DbPassword);
// Name of the table both independent readers return rows from.
const QString kTable = QStringLiteral("Foerdermassnahmen");
// A fraction of a second that readers would round up: the file holds the whole second.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 15, 16, 600));
// kNow cut to the whole second: the text both readers give for DatumAngelegt and
// DatumAenderungVestra of a measure saved at kNow, with the 600 ms dropped.
const QString kNowText = QStringLiteral("2026-03-10 14:15:16");
// Instruction of the YesNoCancel question that leaving a changed edit raises;
// leavingAChangedEditAsks compares against it.
const QString kChanged = QStringLiteral("Fördermaßnahme wurde geändert - Speichern?!");
// Anchored 8-4-4-4-12 hex GUID in braces, upper case only: what a newly created measure's key must
// look like, unlike fixture keys such as {FM-1}.
const QRegularExpression
    kGuid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

// Day number the file stores for a date at midnight, used both to write fixture dates and to
// compare a date edit's days().
double Days(int y, int m, int d)
{
    // Going by showsThePupilsMeasures, the grid shows day 0 as 30.12.1899, so a stored 0 is a real
    // date to the creation column.
    return os::toDays(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// The pupil Jürgen of the "full" file, as the main window would describe him.
tFMMeta Juergen()
{
    // KLehrer_ID -1 means no class teacher, so creating a measure asks nothing
    // (classTeacherChoosesTheKind sets 7 to get the question); CanEdit enables the edit buttons;
    // Fach "M" seeds a new measure's subjects and Fach_ID 110 is stored with it.
    tFMMeta M;
    M.SchulnrEigner = -1;
    M.S_GUID = QStringLiteral("{G-JUERGEN}");
    M.SName = QStringLiteral("Müller, Jürgen");
    M.Klasse = QStringLiteral("5a");
    M.Jahr = 2026;
    M.Abschnitt = 1;
    M.Fach = QStringLiteral("M");
    M.Fach_ID = 110;
    M.Kurs_ID = -1;
    M.KLehrer_ID = -1;
    M.CanEdit = true;
    return M;
}

void Click(grid::Grid *G, int Row)
{
    // Clicks the centre of the column-0 cell of Row; cellRect takes column then row, like cell(c,
    // r), and row 0 is the title row.
    QTest::mouseClick(G->view()->viewport(), Qt::LeftButton, {}, G->cellRect(0, Row).center());
}

} // namespace

// Each test gets a fresh program with its clock at kNow, opens a grade file, then drives the
// dialog through run(), where ExecuteFM calls the installed handler. Checks read the dialog's
// widgets, its dictionary and FM_akt, the scripted message boxes, the protocol file and, after
// closing, the file through two independent readers.
class TestFoerderMassnahmen : public QObject {
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so each test has its own directory, clock and
    // program state.
    std::unique_ptr<TestProgram> m_p;
    // Path the last openFile opened; independentRows closes and reads this file.
    QString m_fn;

    // "full" with two more measures of Jürgen's and one of another pupil.
    QString measuresFile(const QString &name = QStringLiteral("a.gvq"))
    {
        // Starts from the "full" variant, whose pupil already owns {FM-1}; showsThePupilsMeasures
        // shows it with a creation date, class and checked mark.
        fixtures::GradeFile f = fixtures::variant(QStringLiteral("full"));
        // {FM-3} has no creation date, class or time frame and EingabeFertig "-", which yields the
        // day-0 creation date, the empty cells and the unchecked "abg." box checked later.
        f.add("Foerdermassnahmen", {{"GU_ID", "{FM-3}"},
                                    {"S_GUID", "{G-JUERGEN}"},
                                    {"Jahr", 2025},
                                    {"Abschnitt", 2},
                                    {"Faecher", "D"},
                                    {"Ueberpruefung_Datum", Days(2026, 6, 30)},
                                    {"Naechstes_Beratungsgespraech", Days(2026, 4, 1)},
                                    {"EingabeFertig", "-"}});
        // Another pupil's measure: it must stay out of the pupil's list and survive every deletion
        // (deleteAsksFirst counts S_GUIDs).
        f.add("Foerdermassnahmen", {{"GU_ID", "{FM-2}"}, {"S_GUID", "{G-ANNA}"}, {"Faecher", "E"}});
        // Writes into the test directory and returns the path; the name parameter lets one test
        // make several files.
        return f.write(m_p->dir.filePath(name));
    }
    // m_fn is set before the open is checked, so independentRows still targets this path.
    void openFile(QString fn)
    {
        m_fn = fn;
        QVERIFY(m_p->dm.OpenDBGVQ(fn));
    }
    QStringList protocol() const
    {
        // The protocol file init points into the test directory; a missing file means nothing was
        // logged and gives an empty list.
        QFile f(JQVDat.LProtFN);
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Lines are split on CRLF after ANSI decoding; each yields the text between <m> and </m>,
        // a line without it yields an empty string rather than being skipped.
        static const QRegularExpression msg(QStringLiteral("<m>(.*)</m>"));
        for (const QString &line :
             os::Codec::fromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << msg.match(line).captured(1);
        return out;
    }
    // The rows of the table as both independent readers see them, the file closed first.
    QList<ir::Rows> independentRows()
    {
        // Closing first lets the readers see what the program wrote; the file stays closed
        // afterwards, so this is called after run().
        m_p->dm.CloseDBGVQ(m_fn);
        // mdb-export's view first, then mdbReader's; callers loop over both, so every check must
        // hold in each view.
        return {ir::mdbExport(m_fn, kTable), ir::mdbReader(m_fn, kTable, kPassword)};
    }

    // Runs the dialog for Meta; Body drives it once it is shown and has read its measures.
    // A dialog still open afterwards is hidden without questions.
    void run(const tFMMeta &Meta, const std::function<void(TfFM &)> &Body, tFormular *Fenster = nullptr)
    {
        // Window record used unless the caller passes one; windowRecordAndLayout passes its own to
        // see what the dialog writes back.
        tFormular local;
        local.L = 10;
        local.T = 10;
        local.W = 900;
        local.H = 760;
        // Fenster's size and split heights are the dialog's starting layout; the default 900 by
        // 760 gives room for every box.
        tFormular &F = Fenster ? *Fenster : local;
        int runs = 0;
        // The handler ExecuteFM calls shows the form, waits until it is exposed and
        // FensterIstAusgerichtet is set, so Body sees the final layout and loaded rows, then hides
        // it without any question.
        FoerderMassnahmenHandler previous = SetFoerderMassnahmenHandler([&](TfFM &Form) {
            ++runs;
            Form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Form));
            QTRY_VERIFY(Form.FensterIstAusgerichtet);
            Body(Form);
            Form.hide();
        });
        // Returns only after the handler ran; the handler is swapped back right after so later
        // tests and the main window test start from the previous one.
        ExecuteFM(Meta, F, -1);
        SetFoerderMassnahmenHandler(previous);
        // Exactly one call proves Body's checks actually ran; a dialog that never reached the
        // handler would otherwise pass unnoticed.
        QCOMPARE(runs, 1);
    }

    // Reads every data row (row 0 holds titles) of the column CbH_1 finds for Code; codes are
    // case-sensitive, "a" being the creation date and "A" the abg. mark.
    static QStringList column(TfFM &F, const QString &Code)
    {
        QStringList out;
        for (int r = 1; r < F.asgFoerderMassnahmen->rowCount(); ++r)
            out << F.asgFoerderMassnahmen->cell(F.CbH_1(Code), r);
        return out;
    }
    // Whether the toolbar shows the button (a toolbar hides its widgets through their actions).
    static bool shown(TfFM &F, QPushButton *B)
    {
        for (QAction *a : F.atbSteuerung->actions())
            if (F.atbSteuerung->widgetForAction(a) == B)
                return a->isVisible();
        return false;
    }
    // Key clicks need a target: falls back to the dialog itself when nothing has focus, so
    // shortcuts still reach it.
    static QWidget *focus(TfFM &F) { return F.focusWidget() ? F.focusWidget() : &F; }

private slots:
    void init()
    {
        // A fresh program with the clock fixed at kNow, JQVDat reset so no open file or setting
        // leaks between tests, and the protocol file moved into the test directory so protocol()
        // sees only this test's lines.
        m_p = std::make_unique<TestProgram>(kNow);
        JQVDat = InitialJQVDat();
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("LProt.Dat"));
    }
    // Drops the program and its directory after each test.
    void cleanup() { m_p.reset(); }

    void showsThePupilsMeasures()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            grid::Grid *G = F.asgFoerderMassnahmen;
            QCOMPARE(F.windowTitle(), QStringLiteral("Fördermaßnahmen - Müller, Jürgen"));
            // A title row plus the pupil's {FM-1} and {FM-3}; the other pupil's {FM-2} is filtered
            // out.
            QCOMPARE(G->rowCount(), 3);
            QCOMPARE(G->columnCount(), 9);
            const QStringList titles{
                "angelegt am", "Schuljahr", "Fächer", "Überprüfung bis", "Näch. Ber.-Gespr.", "abg.",
                "Lehrkraft",   "Klasse",    "GU-ID"};
            for (int c = 0; c < 9; ++c) {
                QCOMPARE(G->cell(c, 0), titles[c]);
                // The first six columns show; Lehrkraft, Klasse and GU-ID (c >= 6) are hidden yet
                // still readable through cell().
                QCOMPARE(G->isColumnHidden(c), c >= 6);
            }
            // Codes are compared exactly.
            QCOMPARE(F.CbH_1("a"), 0);
            // Upper-case A is column 5 (abg.), lower-case a column 0; lower-case ü and unknown
            // codes give -1.
            QCOMPARE(F.CbH_1("A"), 5);
            QCOMPARE(F.CbH_1("Ü"), 3);
            QCOMPARE(F.CbH_1("ü"), -1);
            QCOMPARE(F.CbH_1("x"), -1);

            // Before any sort {FM-1} is row 1 and {FM-3} row 2.
            QCOMPARE(column(F, "G"), (QStringList{"{FM-1}", "{FM-3}"}));
            // A creation date of 0 shows day 0; other dates of 0 show nothing.
            QCOMPARE(column(F, "a"), (QStringList{"01.02.2026", "30.12.1899"}));
            // The grid shows year and section with a space ("2025 2"); edSchuljahr below shows
            // them with a slash ("2026/1").
            QCOMPARE(column(F, "S"), (QStringList{"2026 1", "2025 2"}));
            QCOMPARE(column(F, "F"), (QStringList{"", "D"}));
            QCOMPARE(column(F, "Ü"), (QStringList{"", "30.06.2026"}));
            QCOMPARE(column(F, "N"), (QStringList{"", "01.04.2026"}));
            QCOMPARE(column(F, "K"), (QStringList{"5a", ""}));
            // Column 5 is the abg. mark, taken from EingabeFertig: "+" for {FM-1}, "-" for {FM-3}.
            QVERIFY(G->isChecked(5, 1));
            QVERIFY(!G->isChecked(5, 2));
            // The mark only shows what is stored.
            G->setChecked(5, 2, true);
            // Setting the mark on the grid does not stick; only a saved edit changes it, as
            // createEditSaveAndReload shows.
            QVERIFY(!G->isChecked(5, 2));

            // The first row's measure in the form, read-only.
            QCOMPARE(G->currentRow(), 1);
            QCOMPARE(F.FM_akt.GU_ID, QStringLiteral("{FM-1}"));
            QCOMPARE(F.edSchuljahr->text(), QStringLiteral("2026/1"));
            QCOMPARE(F.edAngelegtAm->text(), QStringLiteral("01.02.2026"));
            QCOMPARE(F.meInhaltl_Prozessbez_Komp->toPlainText(), QStringLiteral("Bruchrechnung üben"));
            // The date edit's value is the stored day number, compared through Days.
            QCOMPARE(F.deZeitrahmen_von_Datum->days(), Days(2026, 2, 1));
            QVERIFY(F.cbAbgeschlossen->isChecked());
            // Outside edit mode every text field is read-only and only Schliessen shows; Anlegen
            // and Loeschen are enabled because CanEdit is true.
            QVERIFY(!F.EditModus);
            QVERIFY(F.meInhaltl_Prozessbez_Komp->isReadOnly());
            QVERIFY(F.edFaecher->isReadOnly());
            QVERIFY(!shown(F, F.btnSpeichern) && !shown(F, F.btnAbbrechen) && shown(F, F.btnSchliessen));
            QVERIFY(F.btnAnlegen->isEnabled() && F.btnLoeschen->isEnabled());
            // Class, course, teacher and subject fields stay hidden in this dialog.
            QVERIFY(F.edKlasse->isHidden() && F.edKurs->isHidden() && F.edLehrkraft->isHidden() &&
                    F.edFach->isHidden());

            // Not editing, so the click loads {FM-3} into the form with no question.
            Click(G, 2);
            QCOMPARE(F.FM_akt.GU_ID, QStringLiteral("{FM-3}"));
            QCOMPARE(F.edFaecher->text(), QStringLiteral("D"));
            QCOMPARE(F.deUeberpruefung_Datum->lineEdit()->text(), QStringLiteral("30.06.2026"));
            // An unset date leaves the date edit's text empty, unlike the grid's creation column,
            // which shows day 0.
            QCOMPARE(F.deZeitrahmen_von_Datum->lineEdit()->text(), QString());
            QVERIFY(!F.cbAbgeschlossen->isChecked());

            // A click on a title sorts by it, the form staying with its measure.
            QTest::mouseClick(G->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              G->cellRect(0, 0).center());
            // The first click sorts by creation date ascending: {FM-3} at day 0 comes before
            // {FM-1} at 01.02.2026; the second click reverses it.
            QCOMPARE(column(F, "G"), (QStringList{"{FM-3}", "{FM-1}"}));
            QTest::mouseClick(G->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              G->cellRect(0, 0).center());
            QCOMPARE(column(F, "G"), (QStringList{"{FM-1}", "{FM-3}"}));
            QVERIFY(G->view()->horizontalHeader()->isSortIndicatorShown());
            // The current row follows the measure: after the second sort {FM-3} sits in row 2,
            // found by its hidden GU-ID in column 8.
            QCOMPARE(G->cell(8, G->currentRow()), QStringLiteral("{FM-3}"));
            QCOMPARE(F.FM_akt.GU_ID, QStringLiteral("{FM-3}"));
        });
        // Only viewing and sorting: no question asked and no protocol line written.
        QVERIFY(msgs.shown().isEmpty());
        QVERIFY(protocol().isEmpty());
    }

    void createEditSaveAndReload()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        QString key;
        run(Juergen(), [&](TfFM &F) {
            grid::Grid *G = F.asgFoerderMassnahmen;
            // Without a class teacher Ctrl+A creates at once, stores the measure
            // (discardKeepsTheNewMeasure shows it survives a discard) and enters edit mode on it.
            QTest::keyClick(focus(F), Qt::Key_A, Qt::ControlModifier);
            QVERIFY(F.EditModus);
            key = F.FM_akt.GU_ID;
            QVERIFY2(kGuid.match(key).hasMatch(), qPrintable(key));
            // Appended as row 3 and made current; its GU-ID is written to the hidden column 8.
            QCOMPARE(G->rowCount(), 4);
            QCOMPARE(G->currentRow(), 3);
            QCOMPARE(G->cell(8, 3), key);
            // The subjects start from Meta.Fach, the creation date is kNow's date, and the
            // subjects field takes focus for typing.
            QCOMPARE(F.edFaecher->text(), QStringLiteral("M"));
            QCOMPARE(F.edAngelegtAm->text(), QStringLiteral("10.03.2026"));
            QCOMPARE(F.focusWidget(), F.edFaecher);
            QVERIFY(shown(F, F.btnSpeichern) && shown(F, F.btnAbbrechen) && !shown(F, F.btnSchliessen));
            QVERIFY(!F.btnAnlegen->isEnabled());
            // The creation is logged at once; LK is empty because Meta holds no teacher name.
            QCOMPARE(protocol(), QStringList{"Fördermaßnahme: Aufnehmen: Fach:  Fächer: M LK: "});

            QTest::keyClicks(F.edFaecher, QStringLiteral(", D"));
            F.meInhaltl_Prozessbez_Komp->setFocus();
            QTest::keyClicks(F.meInhaltl_Prozessbez_Komp, QStringLiteral("Zeile 1"));
            QTest::keyClick(F.meInhaltl_Prozessbez_Komp, Qt::Key_Return); // a line break, no save
            QTest::keyClicks(F.meInhaltl_Prozessbez_Komp, QStringLiteral("Zeile 2"));
            // Inserted directly to put an en dash and ß into the text that must round-trip through
            // the ANSI file.
            F.meInhaltl_Prozessbez_Komp->insertPlainText(QStringLiteral(" – ß"));
            QVERIFY(F.EditModus);
            F.deUeberpruefung_Datum->lineEdit()->setText(QStringLiteral("30.06.2026"));
            F.cbAbgeschlossen->setChecked(true);
            // Ctrl+S inside the text box saves and ends edit mode; row 3 then shows "M, D", the
            // review date and a checked mark.
            QTest::keyClick(F.meInhaltl_Prozessbez_Komp, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
            QCOMPARE(G->cell(2, 3), QStringLiteral("M, D"));
            QCOMPARE(G->cell(3, 3), QStringLiteral("30.06.2026"));
            QVERIFY(G->isChecked(5, 3));
            // The line break typed with Return is stored as CRLF.
            QCOMPARE(F.dicFoerderMassnahmen.find(key)->Inhaltl_Prozessbez_Komp,
                     QStringLiteral("Zeile 1\r\nZeile 2 – ß"));
            QCOMPARE(protocol().last(),
                     QStringLiteral("Fördermaßnahme: Bearbeiten:  Fach:  Fächer: M, D LK: "));

            // Saving without a change writes nothing and still ends edit mode.
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            QVERIFY(F.EditModus);
            QTest::keyClick(focus(F), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
            // Still two lines: the save without a change logged nothing.
            QCOMPARE(protocol().size(), 2);

            // Reading again brings the same measures from the file.
            QTest::keyClick(focus(F), Qt::Key_F5);
            QCOMPARE(column(F, "G"), (QStringList{"{FM-1}", "{FM-3}", key}));
            QCOMPARE(column(F, "F"), (QStringList{"", "D", "M, D"}));
            // F5 rereads the measures from the file, keeps the stored order and moves the current
            // row back to 1.
            QCOMPARE(G->currentRow(), 1);
        });
        QVERIFY(msgs.shown().isEmpty());

        // Each reader must return exactly this row for the new key.
        for (const ir::Rows &rows : independentRows()) {
            const QVariantMap row = ir::rowWhere(rows, QStringLiteral("GU_ID"), key);
            // What the file must hold: Meta's Kurs_ID -1 becomes NULL while SchulnrEigner keeps
            // -1; the checked box sets EingabeFertig "+" while Abgeschlossen stays "-"; dates come
            // back as text cut to the second and unset dates as NULL. Untouched text columns are
            // copied from the row and checked just below.
            const QVariantMap want{
                {"GU_ID", key},
                {"S_GUID", "{G-JUERGEN}"},
                {"Schueler_ID", "0"},
                {"SchulnrEigner", "-1"},
                {"Kurs_ID", QVariant()},
                {"Leistung_ID", QVariant()},
                {"Fach_ID", "110"},
                {"Klasse", "5a"},
                {"Fach", QVariant()},
                {"Kurs", row.value("Kurs")}, // empty text: NULL in mdb-export
                {"DatumAenderungVestra", kNowText},
                {"DatumAngelegt", kNowText},
                {"Jahr", "2026"},
                {"Abschnitt", "1"},
                {"Lehrer_ID", "0"},
                {"Inhaltl_Prozessbez_Komp", "Zeile 1\r\nZeile 2 – ß"},
                {"Methodische_Komp", row.value("Methodische_Komp")},
                {"Lern_Arbeitsverhalten", row.value("Lern_Arbeitsverhalten")},
                {"Massn_Inhaltl_Prozessbez_Komp", row.value("Massn_Inhaltl_Prozessbez_Komp")},
                {"Massn_Methodische_Komp", row.value("Massn_Methodische_Komp")},
                {"Massn_Lern_Arbeitsverhalten", row.value("Massn_Lern_Arbeitsverhalten")},
                {"Verantwortlichkeit_Eltern", row.value("Verantwortlichkeit_Eltern")},
                {"Verantwortlichkeit_Schueler", row.value("Verantwortlichkeit_Schueler")},
                {"Zeitrahmen_von_Datum", QVariant()},
                {"Zeitrahmen_bis_Datum", QVariant()},
                {"Ueberpruefung_Datum", "2026-06-30 00:00:00"},
                {"Naechstes_Beratungsgespraech", QVariant()},
                {"EingabeFertig", "+"},
                {"Faecher", "M, D"},
                {"Abgeschlossen", "-"},
                {"Modifiziert", "1"}};
            // Any difference in any column, including extra or missing ones, fails the comparison.
            QCOMPARE(row, want);
            // The texts left empty are empty texts or, in mdb-export's view, NULL.
            for (const char *c : {"Kurs", "Methodische_Komp", "Verantwortlichkeit_Eltern"})
                QVERIFY2(row.value(c).isNull() || row.value(c).toString().isEmpty(), c);
        }
    }

    // Discarding the edit of a new measure leaves the stored, empty measure; Esc never closes.
    void discardKeepsTheNewMeasure()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        QString key;
        run(Juergen(), [&](TfFM &F) {
            QTest::keyClick(focus(F), Qt::Key_A, Qt::ControlModifier);
            key = F.FM_akt.GU_ID;
            F.meMethodische_Komp->setFocus();
            QTest::keyClicks(F.meMethodische_Komp, QStringLiteral("verworfen"));
            // Esc in edit mode discards what was typed and ends edit mode, but the dialog stays
            // open.
            QTest::keyClick(F.meMethodische_Komp, Qt::Key_Escape);
            QVERIFY(F.isVisible());
            QVERIFY(!F.EditModus);
            // The form shows the stored measure again: empty methodical text and the seeded
            // subjects.
            QCOMPARE(F.meMethodische_Komp->toPlainText(), QString());
            QCOMPARE(F.edFaecher->text(), QStringLiteral("M"));
            // A second Esc, now outside edit mode, still leaves the dialog open.
            QTest::keyClick(focus(F), Qt::Key_Escape);
            QVERIFY(F.isVisible());
        });
        QVERIFY(msgs.shown().isEmpty());
        // Only the creation is logged; a discard writes no Bearbeiten line.
        QCOMPARE(protocol(), QStringList{"Fördermaßnahme: Aufnehmen: Fach:  Fächer: M LK: "});
        // The created measure is in the file with the subjects it was seeded with.
        for (const ir::Rows &rows : independentRows())
            QCOMPARE(ir::rowWhere(rows, "GU_ID", key).value("Faecher"), QVariant("M"));
    }

    void leavingAChangedEditAsks_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("answer");
        // trigger is how the changed edit is left and answer the scripted reply; only the pairings
        // listed are run.
        QTest::newRow("click, Yes") << "click" << MsgResult::Yes;
        QTest::newRow("click, No") << "click" << MsgResult::No;
        QTest::newRow("click, Cancel") << "click" << MsgResult::Cancel;
        QTest::newRow("key, Cancel") << "key" << MsgResult::Cancel;
        QTest::newRow("key, No") << "key" << MsgResult::No;
        QTest::newRow("close, Cancel") << "close" << MsgResult::Cancel;
        QTest::newRow("close, Yes") << "close" << MsgResult::Yes;
        QTest::newRow("Ctrl+A, No") << "Ctrl+A" << MsgResult::No;
        QTest::newRow("Ctrl+A, Cancel") << "Ctrl+A" << MsgResult::Cancel;
        QTest::newRow("F5, Cancel") << "F5" << MsgResult::Cancel;
    }
    void leavingAChangedEditAsks()
    {
        QFETCH(QString, trigger);
        QFETCH(int, answer);
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            grid::Grid *G = F.asgFoerderMassnahmen;
            // Ctrl+B edits the current row {FM-1}; typing into the subjects makes the edit a
            // change.
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            QVERIFY(F.EditModus);
            QTest::keyClicks(F.edFaecher, QStringLiteral("geaendert"));
            // Queued before the trigger so the question raised by it receives this answer.
            msgs.answer(answer);
            if (trigger == QLatin1String("click"))
                Click(G, 2);
            else if (trigger == QLatin1String("key"))
                QTest::keyClick(G->view(), Qt::Key_Down);
            else if (trigger == QLatin1String("close"))
                F.close();
            else if (trigger == QLatin1String("Ctrl+A"))
                QTest::keyClick(F.edFaecher, Qt::Key_A, Qt::ControlModifier);
            else
                QTest::keyClick(F.edFaecher, Qt::Key_F5);
            // Whatever the trigger, exactly one question is asked.
            QCOMPARE(msgs.shown().size(), 1);
            QCOMPARE(msgs.last().Instruction, kChanged);
            QCOMPARE(msgs.last().Kind, MsgKind::Question);
            QCOMPARE(msgs.last().Buttons, MsgButton::YesNoCancel);

            const bool cancelled = answer == MsgResult::Cancel;
            if (cancelled) {
                // Row, edit mode, typed text and window all stay.
                QVERIFY(F.EditModus);
                QCOMPARE(F.edFaecher->text(), QStringLiteral("geaendert"));
                QCOMPARE(G->currentRow(), 1);
                QVERIFY(F.isVisible());
                // Still three rows: with Cancel, Ctrl+A and F5 did nothing either.
                QCOMPARE(G->rowCount(), 3);
                return;
            }
            if (trigger == QLatin1String("close")) {
                // Yes or No on closing lets the dialog close.
                QVERIFY(!F.isVisible());
            } else if (trigger == QLatin1String("Ctrl+A")) {
                // After the answer, Ctrl+A still creates the new measure and enters edit mode for
                // it.
                QCOMPARE(G->rowCount(), 4);
                QVERIFY(F.EditModus);
            } else {
                // Clicking or moving down goes on to row 2 ({FM-3}) and leaves edit mode.
                QCOMPARE(G->currentRow(), 2);
                QCOMPARE(F.FM_akt.GU_ID, QStringLiteral("{FM-3}"));
                QVERIFY(!F.EditModus);
            }
            // Yes saves the typed subjects; No keeps {FM-1}'s stored empty subjects, in the
            // dictionary as in grid column 2.
            const QString stored = answer == MsgResult::Yes ? QStringLiteral("geaendert") : QString();
            QCOMPARE(F.dicFoerderMassnahmen.find("{FM-1}")->Faecher, stored);
            QCOMPARE(G->cell(2, 1), stored);
        });
        // A Bearbeiten line exists only when the answer saved; for {FM-1} it shows Fach M.
        const bool saved = answer == MsgResult::Yes;
        QCOMPARE(protocol().contains(
                     QStringLiteral("Fördermaßnahme: Bearbeiten:  Fach: M Fächer: geaendert LK: ")),
                 saved);
        // Both readers must agree with the dialog on whether the typed text was saved.
        for (const ir::Rows &rows : independentRows())
            QCOMPARE(ir::rowWhere(rows, "GU_ID", "{FM-1}").value("Faecher").toString(),
                     saved ? QStringLiteral("geaendert") : QString());
    }

    void deleteAsksFirst()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            grid::Grid *G = F.asgFoerderMassnahmen;
            // No and Cancel each ask the same YesNoCancel question and keep all three rows.
            for (int answer : {MsgResult::No, MsgResult::Cancel}) {
                msgs.answer(answer);
                QTest::keyClick(focus(F), Qt::Key_L, Qt::ControlModifier);
                QCOMPARE(msgs.last().Instruction, QStringLiteral("Fördermaßnahme löschen?"));
                QCOMPARE(msgs.last().Buttons, MsgButton::YesNoCancel);
                QCOMPARE(G->rowCount(), 3);
            }
            msgs.answer(MsgResult::Yes);
            // The button does what Ctrl+L does; after Yes, {FM-1} leaves list and dictionary and
            // the form moves to the remaining {FM-3}.
            F.btnLoeschen->click();
            QCOMPARE(column(F, "G"), QStringList{"{FM-3}"});
            QCOMPARE(F.FM_akt.GU_ID, QStringLiteral("{FM-3}"));
            QVERIFY(!F.dicFoerderMassnahmen.contains("{FM-1}"));

            // The last one gone: the empty list with its titles and an empty form.
            msgs.answer(MsgResult::Yes);
            QTest::keyClick(focus(F), Qt::Key_L, Qt::ControlModifier);
            // Titles plus one empty row whose GU-ID is empty, with nothing loaded in the form.
            QCOMPARE(G->rowCount(), 2);
            QCOMPARE(G->cell(0, 0), QStringLiteral("angelegt am"));
            QCOMPARE(column(F, "G"), QStringList{""});
            QVERIFY(F.FM_akt.GU_ID.isEmpty());
            QCOMPARE(F.edFaecher->text(), QString());

            // Nothing to edit or delete now; a new measure takes the empty row.
            const qsizetype asked = msgs.shown().size();
            QTest::keyClick(focus(F), Qt::Key_L, Qt::ControlModifier);
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            // With no measure loaded neither delete nor edit asks anything.
            QCOMPARE(msgs.shown().size(), asked);
            QVERIFY(!F.EditModus);
            QTest::keyClick(focus(F), Qt::Key_A, Qt::ControlModifier);
            // The new measure fills the empty row instead of adding a third.
            QCOMPARE(G->rowCount(), 2);
            QCOMPARE(G->cell(8, 1), F.FM_akt.GU_ID);
            QVERIFY(F.EditModus);
        });
        const QStringList p = protocol();
        // The first two lines are the deletions: {FM-1} with Fach M and no subjects, then {FM-3}
        // with subjects D.
        QCOMPARE(p.mid(0, 2), (QStringList{"Fördermaßnahme: Löschen:  Fach: M Fächer:  LK: ",
                                           "Fördermaßnahme: Löschen:  Fach:  Fächer: D LK: "}));
        // Only the other pupil's measure and the new one remain in the file; both deleted rows are
        // gone.
        for (const ir::Rows &rows : independentRows()) {
            QStringList keys;
            for (const QVariantMap &r : rows)
                keys << r.value("S_GUID").toString();
            keys.sort();
            QCOMPARE(keys, (QStringList{"{G-ANNA}", "{G-JUERGEN}"})); // Anna's and the new one
        }
    }

    void classTeacherChoosesTheKind_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QVariant>("lehrerId");
        QTest::addColumn<QVariant>("fachId");
        QTest::addColumn<QString>("line");
        // The rows pair 100, 101 and 102 with the captions Allgemein, Fachbezogen and abbrechen; a
        // general measure stores the class teacher's ID and no subject, a subject measure the
        // subject teacher and Fach_ID 110.
        QTest::newRow("general") << 100 << QVariant("7") << QVariant()
                                 << "Fördermaßnahme: Aufnehmen: Fach:  Fächer:  LK: Frau Weiß";
        QTest::newRow("subject") << 101 << QVariant("3") << QVariant("110")
                                 << "Fördermaßnahme: Aufnehmen: Fach:  Fächer: M LK: Herr Fach";
        QTest::newRow("abbrechen") << 102 << QVariant() << QVariant() << "";
        // Closing the box gives Cancel and, like abbrechen, creates nothing.
        QTest::newRow("close box") << int(MsgResult::Cancel) << QVariant() << QVariant() << "";
    }
    void classTeacherChoosesTheKind()
    {
        QFETCH(int, answer);
        QFETCH(QVariant, lehrerId);
        QFETCH(QVariant, fachId);
        QFETCH(QString, line);
        openFile(measuresFile());
        // Bytes of the file taken while closed, then reopened, so a cancelled creation can be
        // shown to leave the file byte for byte unchanged.
        const QByteArray before = [&] {
            m_p->dm.CloseDBGVQ(m_fn);
            QByteArray b = testsupport::readFile(m_fn);
            openFile(m_fn);
            return b;
        }();
        tFMMeta M = Juergen();
        // A class teacher makes Anlegen ask for the kind; the two teacher IDs differ so the stored
        // Lehrer_ID shows which answer was taken.
        M.KLehrer_ID = 7;
        M.KLName = QStringLiteral("Frau Weiß");
        M.Lehrer_ID = 3;
        M.LName = QStringLiteral("Herr Fach");
        ScriptedMessages msgs;
        QString key;
        run(M, [&](TfFM &F) {
            msgs.answer(answer);
            F.btnAnlegen->click();
            QCOMPARE(msgs.shown().size(), 1);
            const ShownMessage &m = msgs.last();
            QCOMPARE(m.Title, QStringLiteral("Konferenzmodul"));
            QCOMPARE(m.Instruction, QStringLiteral("Fördermaßnahme anlegen"));
            QCOMPARE(m.Content, QStringLiteral("Allgemein oder Fachbezogen?"));
            QCOMPARE(m.Kind, MsgKind::Question);
            QCOMPARE(m.Captions, (QStringList{"Allgemein", "Fachbezogen", "abbrechen"}));
            // Edit mode and a fourth row appear only when a measure was created, i.e. when a
            // protocol line is expected.
            QCOMPARE(F.EditModus, !line.isEmpty());
            QCOMPARE(F.asgFoerderMassnahmen->rowCount(), line.isEmpty() ? 3 : 4);
            key = F.FM_akt.GU_ID;
        });
        QCOMPARE(protocol(), line.isEmpty() ? QStringList{} : QStringList{line});
        if (line.isEmpty()) {
            // Cancelled: the file is exactly as before.
            m_p->dm.CloseDBGVQ(m_fn);
            QCOMPARE(testsupport::readFile(m_fn), before);
            return;
        }
        for (const ir::Rows &rows : independentRows()) {
            const QVariantMap row = ir::rowWhere(rows, "GU_ID", key);
            // mdb-export and mdbReader must both show the chosen teacher and subject, or NULL.
            QCOMPARE(row.value("Lehrer_ID"), lehrerId);
            QCOMPARE(row.value("Fach_ID"), fachId);
        }
    }

    // The dialog's keys come before a text box's own, and Enter outside a text box runs the
    // default button.
    void keysReachTheDialogFirst()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            // Ctrl+A in a text box creates a measure instead of selecting the text.
            F.meInhaltl_Prozessbez_Komp->setFocus();
            QTest::keyClick(F.meInhaltl_Prozessbez_Komp, Qt::Key_A, Qt::ControlModifier);
            QVERIFY(F.EditModus);
            // Ctrl+A in the text box created a fourth row rather than selecting the text.
            QCOMPARE(F.asgFoerderMassnahmen->rowCount(), 4);
            // Ctrl+B while its button is disabled: asks nothing (no change), stays in edit mode.
            QTest::keyClick(F.edFaecher, Qt::Key_B, Qt::ControlModifier);
            QVERIFY(F.EditModus);
            // Enter in the subjects field saves.
            QTest::keyClicks(F.edFaecher, QStringLiteral(", Ph"));
            // Return in the one-line subjects field runs the save.
            QTest::keyClick(F.edFaecher, Qt::Key_Return);
            QVERIFY(!F.EditModus);
            QCOMPARE(F.dicFoerderMassnahmen.find(F.FM_akt.GU_ID)->Faecher, QStringLiteral("M, Ph"));
            // Enter in the list closes the dialog.
            F.asgFoerderMassnahmen->view()->setFocus();
            QTest::keyClick(F.asgFoerderMassnahmen->view(), Qt::Key_Return);
            // Return in the list runs the default button, which closes the dialog.
            QVERIFY(!F.isVisible());
        });
        QVERIFY(msgs.shown().isEmpty());
        // Two lines: the creation and the save.
        QCOMPARE(protocol().size(), 2);
    }

    // A save the file refuses keeps the typed values in the form and the stored ones everywhere
    // else; the edit cannot be left without answering for it.
    void failedSaveKeepsTheTypedValues()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        // 300 characters, beyond the 255 the error message names for the column.
        const QString tooLong(300, QChar(u'x'));
        run(Juergen(), [&](TfFM &F) {
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            // A field that did not know its column's size, so that the file refuses the text.
            F.edFaecher->setMaxLength(32767);
            F.edFaecher->setText(tooLong);
            // The refused save is reported once as a message box.
            QTest::keyClick(F.edFaecher, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(msgs.shown().size(), 1);
            QCOMPARE(
                msgs.last().Instruction,
                QStringLiteral("Die Tabelle 'SchuelerFoerderempfehlungen' konnte nicht geöffnet werden"));
            QVERIFY2(msgs.last().Content.startsWith(
                         QStringLiteral("Fehlermeldung:\n\nFeld 'Faecher': Der Text ist zu lang: höchstens 255 Zeichen.")),
                     qPrintable(msgs.last().Content));
            // After the failure edit mode and the typed text stay, while FM_akt, the dictionary
            // and the grid keep the stored empty subjects.
            QVERIFY(F.EditModus);
            QCOMPARE(F.edFaecher->text(), tooLong);
            QCOMPARE(F.FM_akt.Faecher, QString());
            QCOMPARE(F.dicFoerderMassnahmen.find("{FM-1}")->Faecher, QString());
            QCOMPARE(F.asgFoerderMassnahmen->cell(2, 1), QString());

            // Yes to the question saves again, fails again: the row stays.
            msgs.answer(MsgResult::Yes);
            Click(F.asgFoerderMassnahmen, 2);
            // The failed save keeps the current row at 1 and edit mode on.
            QCOMPARE(F.asgFoerderMassnahmen->currentRow(), 1);
            QVERIFY(F.EditModus);
            msgs.answer(MsgResult::Yes);
            F.close();
            // Yes on closing saves again, fails again, and the window stays open with the typed
            // text.
            QVERIFY(F.isVisible());
            QCOMPARE(F.edFaecher->text(), tooLong);
            // No discards.
            msgs.answer(MsgResult::No);
            F.close();
            QVERIFY(!F.isVisible());
        });
        // No save succeeded, so no measure line was logged.
        for (const QString &l : protocol())
            QVERIFY2(!l.startsWith(QStringLiteral("Fördermaßnahme:")), qPrintable(l));
        // The file still holds the empty subjects of {FM-1}.
        for (const ir::Rows &rows : independentRows())
            QVERIFY(ir::rowWhere(rows, "GU_ID", "{FM-1}").value("Faecher").toString().isEmpty());
    }

    // The subjects field takes no more than its column holds, so its save is never refused for
    // what was typed.
    void subjectsStopAtTheirColumn()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            // The subjects field's limit matches the 255 characters its column holds.
            QCOMPARE(F.edFaecher->maxLength(), 255);
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            // Selected first so the typed text replaces the stored subjects.
            F.edFaecher->selectAll();
            QTest::keyClicks(F.edFaecher, QString(300, u'F'));
            // 300 typed, 255 kept: the rest is cut while typing, not at save.
            QCOMPARE(F.edFaecher->text(), QString(255, u'F'));
            QTest::keyClick(F.edFaecher, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
        });
        QVERIFY(msgs.shown().isEmpty());
        // All 255 characters reach the file unchanged.
        for (const ir::Rows &rows : independentRows())
            QCOMPARE(ir::rowWhere(rows, "GU_ID", "{FM-1}").value("Faecher").toString(), QString(255, u'F'));
    }

    // A date the teacher empties is stored as empty.
    void clearedDateIsStored()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            QTest::keyClick(focus(F), Qt::Key_B, Qt::ControlModifier);
            // Clearing the text leaves the date edit without a date.
            F.deZeitrahmen_von_Datum->lineEdit()->clear();
            QTest::keyClick(F.edFaecher, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
            // The empty date becomes day 0 in FM_akt and NULL in the file.
            QCOMPARE(F.FM_akt.Zeitrahmen_von_Datum, 0.0);
        });
        QVERIFY(msgs.shown().isEmpty());
        // The edit of {FM-1} is logged with Fach M and its empty subjects.
        QCOMPARE(protocol(), QStringList{"Fördermaßnahme: Bearbeiten:  Fach: M Fächer:  LK: "});
        for (const ir::Rows &rows : independentRows())
            QVERIFY(ir::rowWhere(rows, "GU_ID", "{FM-1}").value("Zeitrahmen_von_Datum").isNull());
    }

    void withoutTableOrFile_data()
    {
        // True opens a file lacking the table; false leaves no grade file open at all.
        QTest::addColumn<bool>("openIt");
        QTest::newRow("file without the table") << true;
        QTest::newRow("no open file") << false;
    }
    void withoutTableOrFile()
    {
        QFETCH(bool, openIt);
        // The "minimal" variant has no Foerdermassnahmen table; its bytes are kept to prove
        // nothing was written.
        const QString fn = fixtures::writeVariant(QStringLiteral("minimal"), m_p->dir.path());
        const QByteArray before = testsupport::readFile(fn);
        if (openIt)
            openFile(fn);
        ScriptedMessages msgs;
        run(Juergen(), [&](TfFM &F) {
            // Only the titles and one empty row, as when a pupil has no measures.
            QCOMPARE(F.asgFoerderMassnahmen->rowCount(), 2);
            QCOMPARE(column(F, "G"), QStringList{""});
            // Ctrl+A creates nothing: no edit mode and no new row.
            QTest::keyClick(focus(F), Qt::Key_A, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
            QCOMPARE(F.asgFoerderMassnahmen->rowCount(), 2);
        });
        // With the file open, two "Fehler bei Datenbankabfrage" messages are shown; without a
        // file, none.
        QCOMPARE(msgs.shown().size(), openIt ? 2 : 0);
        for (const ShownMessage &m : msgs.shown())
            QCOMPARE(m.Instruction, QStringLiteral("Fehler bei Datenbankabfrage"));
        for (const QString &l : protocol())
            QVERIFY2(!l.startsWith(QStringLiteral("Fördermaßnahme:")), qPrintable(l));
        m_p->dm.CloseDBGVQ(fn);
        // The file is byte for byte as written.
        QCOMPARE(testsupport::readFile(fn), before);
    }

    void userWithoutRightsChangesNothing()
    {
        openFile(measuresFile());
        ScriptedMessages msgs;
        tFMMeta M = Juergen();
        // Without rights the three edit buttons are disabled and their shortcuts do nothing.
        M.CanEdit = false;
        run(M, [&](TfFM &F) {
            QVERIFY(!F.btnAnlegen->isEnabled() && !F.btnBearbeiten->isEnabled() &&
                    !F.btnLoeschen->isEnabled());
            for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_L})
                QTest::keyClick(focus(F), k, Qt::ControlModifier);
            QVERIFY(!F.EditModus);
            QCOMPARE(F.asgFoerderMassnahmen->rowCount(), 3);
        });
        QVERIFY(msgs.shown().isEmpty());
        // Nothing asked, nothing logged.
        QVERIFY(protocol().isEmpty());
    }

    void windowRecordAndLayout()
    {
        openFile(measuresFile());
        // Split heights 150 and 160 are used as given; the middle entries 0 and -5 still leave
        // gbDiagnose and gbMassnahme with positive heights.
        tFormular Fenster;
        Fenster.L = 30;
        Fenster.T = 40;
        Fenster.W = 900;
        Fenster.H = 900;
        Fenster.Aufteilung[1] = 150;
        Fenster.Aufteilung[2] = 0;
        Fenster.Aufteilung[3] = -5;
        Fenster.Aufteilung[4] = 160;
        QList<int> heights;
        run(
            Juergen(),
            [&](TfFM &F) {
                QCOMPARE(F.size(), QSize(900, 900));
                QCOMPARE(F.gbFoerderMassnahmen->height(), 150);
                QCOMPARE(F.gbVerantwortlichkeit->height(), 160);
                QVERIFY(F.gbDiagnose->height() > 0 && F.gbMassnahme->height() > 0);

                // Thirds and halves of the client width.
                F.resize(962, 920);
                QTRY_COMPARE(F.gbDiagInhalt->width(), 320);
                QCOMPARE(F.gbDiagLernen->width(), 320);
                QCOMPARE(F.gbMassnInhalt->width(), 320);
                QCOMPARE(F.gbMassnLernen->width(), 320);
                QCOMPARE(F.gbEltern->width(), 481);

                // Hints: the long part after '|', and nothing at all.
                QStatusTipEvent hint(QStringLiteral("kurz|Neue Fördermaßnahme anlegen"));
                // The title gets " - " and the part of the status tip after '|'.
                QApplication::sendEvent(F.btnAnlegen, &hint);
                QCOMPARE(F.windowTitle(),
                         QStringLiteral("Fördermaßnahmen - Müller, Jürgen - Neue Fördermaßnahme anlegen"));
                // An empty tip leaves the title ending in " - ".
                QStatusTipEvent none{QString()};
                QApplication::sendEvent(F.asgFoerderMassnahmen, &none);
                QCOMPARE(F.windowTitle(), QStringLiteral("Fördermaßnahmen - Müller, Jürgen - "));
                // Heights of the boxes AufteilungBoxes returns, in order, to compare with the
                // record afterwards.
                for (QGroupBox *b : F.AufteilungBoxes())
                    heights << b->height();
            },
            &Fenster);
        // The record took the resized size, and Aufteilung[1..4] took each box's height, replacing
        // the 0 and -5.
        QCOMPARE(Fenster.W, 962);
        QCOMPARE(Fenster.H, 920);
        QCOMPARE((QList<int>{Fenster.Aufteilung[1], Fenster.Aufteilung[2], Fenster.Aufteilung[3],
                             Fenster.Aufteilung[4]}),
                 heights);
    }

    // "Fördern" in the main window opens the dialog for the pupil of the current grade row.
    void mainWindowOpensItForTheCurrentPupil()
    {
        const QString fn = fixtures::writeVariant(QStringLiteral("full"), m_p->dir.path());
        // The main window gets an SV= argument pointing at the test directory.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        QList<tFMMeta> asked;
        // This handler only records the dialog's Meta and shows nothing.
        FoerderMassnahmenHandler previous = SetFoerderMassnahmenHandler([&](TfFM &F) { asked << F.FMMeta; });

        // Without an open file nothing opens; the teacher is told why.
        {
            ScriptedMessages msgs;
            // Triggered before any grade file is open: one message, no dialog.
            w->Action_FoerdermassnahmenEdit->trigger();
            QCOMPARE(msgs.shown().size(), 1);
            QVERIFY(msgs.last().Instruction.startsWith(QStringLiteral("Es ist keine Notendatei geöffnet.")));
        }
        QVERIFY(asked.isEmpty());

        {
            ScriptedMessages msgs;
            // Answers the login prompt of the load with the fixture password.
            PasswortEingabeScript login({{fixtures::kLoginPassword, true}});
            QString name = fn;
            w->LoadLeistungsdaten(name);
        }
        QVERIFY(JQVDat.IsOpenDBGVQ);
        // Year, section and teacher set after loading, so the Meta checks below show they come
        // from JQVDat.
        JQVDat.LAPara.SchulJahr = 2026;
        JQVDat.LAPara.Abschnitt = 2;
        JQVDat.Lehrer.ID = 42;
        JQVDat.Lehrer.Name = QStringLiteral("Weiß");
        grid::Grid *g = w->asgLeistungsdaten;
        int row = -1;
        // Finds the grid row of grade ID 10, whose pupil, class and subject the Meta must carry.
        for (int r = 1; r < g->rowCount(); ++r) {
            tLeistung L;
            if (w->GetLeistung(r, L) && L.Leistung_ID == 10)
                row = r;
        }
        QVERIFY(row > 0);
        // Makes that row current in the grades column before triggering.
        g->setCurrentCell(JQVDat.Spalten.Noten, row);
        w->Action_FoerdermassnahmenEdit->trigger();
        SetFoerderMassnahmenHandler(previous);
        QCOMPARE(asked.size(), 1);
        const tFMMeta &M = asked[0];
        QCOMPARE(M.S_GUID, QStringLiteral("{G-JUERGEN}"));
        QCOMPARE(M.SName, QStringLiteral("Müller, Jürgen"));
        QCOMPARE(M.Klasse, QStringLiteral("5a"));
        QCOMPARE(M.Fach, QStringLiteral("M"));
        QCOMPARE(M.Fach_ID, 110);
        QCOMPARE(M.Kurs, QString());
        QCOMPARE(M.Kurs_ID, -1);
        QCOMPARE(M.SchulnrEigner, -1);
        QCOMPARE(M.Schueler_ID, 0);
        // Jahr and Abschnitt come from JQVDat.LAPara, not from the grade row.
        QCOMPARE(M.Jahr, 2026);
        QCOMPARE(M.Abschnitt, 2);
        // Teacher ID and name come from JQVDat.Lehrer; the class teacher fields match them for
        // this file.
        QCOMPARE(M.Lehrer_ID, 42);
        QCOMPARE(M.LName, QStringLiteral("Weiß"));
        QCOMPARE(M.KLName, QStringLiteral("Weiß"));
        QCOMPARE(M.KLehrer_ID, 42); // the file has class-teacher data
        QVERIFY(M.CanEdit);
        UpdatingGrid = false;
        w->close();
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(TestFoerderMassnahmen)
#include "tst_foerdermassnahmen.moc"
