// The real main window on a grade file of its own: subject remarks, partial-grade remarks and
// competences edited from the grade grid and written to the file, read back by the independent
// readers; the side grid of competences; the delete questions.

#include "BuildSecrets.h"
#include "core/JQVIniFile.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mKompetenzen.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "support/IndependentReaders.h"
#include "support/QuietConsole.h"
#include "support/ScriptedMessages.h"
#include "support/TestProgram.h"
#include "support/VestraMemoScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString kStoredRemark = QStringLiteral("Zeile 1\r\nZeile\t2\nmit\u00a0Leerzeichen  ");
// Year-7 catalogue with fields year;subject;text;code. It adds a line starting with ';', a
// lowercase 'd', a 'D ' with a trailing space and a maths line around the two exact 'D' lines,
// which are the only ones competencesFromCatalogue expects to be offered.
const QString kCatalogue7 = QStringLiteral("7;D;Lesen: Texte erschließen;L1\r\n"
                                           "; Kommentarzeile\r\n"
                                           "7;d;klein geschrieben;L2\r\n"
                                           "7;D ;mit Leerzeichen;L3\r\n"
                                           "7;M;Rechnen;R1\r\n"
                                           "7;D;Schreiben: Texte planen;S1\r\n");

// Tests take this hash before and after an action to prove the file was not rewritten at all, not
// even with equal values. An unreadable file yields an empty array.
QByteArray fileHash(const QString &fn)
{
    QFile f(fn);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The password the second independent reader needs to open the grade file, converted from the
// UTF-8 build constant.
QString dbPassword()
{
    return QString::fromUtf8(buildsecrets::DbPassword);
}

} // namespace

// Each test slot gets a fresh TestProgram from init and must call open before using key, rowOf or
// the read-back helpers; cleanup closes the window before the program directory goes away.
class TestMainRemarks : public QObject {
    Q_OBJECT

private:
    // Owns the per-test directory that holds the Ini catalogue and the grade file; reset only
    // after the window is destroyed.
    std::unique_ptr<TestProgram> m_p;
    // Null until open creates the window; cleanup tests it before closing.
    std::unique_ptr<TFJQV> m_w;
    // Path returned by gradeFile; the hashes, the readers and LoadLeistungsdaten all use it.
    QString m_fn;

    // Four grade rows: 10 year 7 German without remark, 11 year 7 German with a stored remark,
    // 12 year 11 without anything, 13 year 7 maths; partial grades of kind 3 for rows 10 and 11.
    QString gradeFile()
    {
        fixtures::GradeFile f;
        // MaxZB 600 reappears as the subject-remark editor's MaxZeichen in
        // subjectRemarkExpandedAndStored.
        f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}, {"MaxZB", 600}});
        f.add("Floskelgruppen", {{"Kuerzel", "FACH"}, {"Bezeichnung", "Fachbezogen"}, {"Farbe", "255"}});
        // Phrase #A1 carries the placeholder $ErSie$. The tests expect it to become "Sie" for
        // Geschlecht 4 (row 10) and "Er" for Geschlecht 3 (row 11).
        f.add("Floskeln", {{"Floskelgruppe", "FACH"},
                           {"Kuerzel", "#A1"},
                           {"Floskeltext", "$ErSie$ hat gut mitgearbeitet."},
                           {"Floskelfach", "D"}});
        f.add("Teilleistungsarten", {{"ID", 3}, {"Bezeichnung", "Test"}, {"Sortierung", 1}});
        // Partial grade 1 belongs to row 10 with the three-character remark "alt", so its counter
        // opens at "3 Zeichen". Partial grade 2 belongs to row 11 with an empty remark.
        f.add("Teilleistungen",
              {{"ID", 1}, {"Art_ID", 3}, {"Leistung_ID", 10}, {"NotenKrz", "2"}, {"Bemerkung", "alt"}});
        f.add("Teilleistungen",
              {{"ID", 2}, {"Art_ID", 3}, {"Leistung_ID", 11}, {"NotenKrz", "3"}, {"Bemerkung", ""}});
        // Every row starts with Modifiziert false, so tests can see it read back as "1" after a
        // save. S_GUID is built from the id, e.g. "G10" for id 10.
        auto row = [&](int id, const char *pupil, const char *fach, const char *jg, const QString &lernentw,
                       int sex) {
            f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                             {"Klasse", "7a"},
                                             {"Name", pupil},
                                             {"FachBez", fach},
                                             {"KurzBez", ""},
                                             {"Kursartkrz", "PUK"},
                                             {"NotenKrz", "2"},
                                             {"Warnung", "-"},
                                             {"S_GUID", QString("G%1").arg(id)},
                                             {"Leistung_ID", id},
                                             {"ASDJahrgang", jg},
                                             {"Lernentw", lernentw},
                                             {"Geschlecht", sex},
                                             {"Modifiziert", false}});
        };
        row(10, "Zett, Anna", "D", "07", "", 4);
        row(11, "Abel, Bert", "D", "07", kStoredRemark, 3);
        row(12, "Meier, Carla", "D", "11", "", 4);
        row(13, "Zett, Anna", "M", "07", "", 4);
        return f.write(m_p->dir.filePath("a.gvq"));
    }

    // A started window with the grade file loaded; KompSpalte chooses the competence column
    // over the subject remark.
    void open(bool KompSpalte)
    {
        // The catalogue is written with a UTF-8 BOM prepended. Because its first line is among
        // those offered, the program's reader must skip the BOM.
        QDir(m_p->dir.path()).mkpath("Ini");
        QFile cat(m_p->dir.filePath("Ini/kompetenzen7.csv"));
        QVERIFY(cat.open(QIODevice::WriteOnly));
        cat.write(kCatalogue7.toUtf8().prepend("\xEF\xBB\xBF"));
        cat.close();
        // JQVDat and UpdatingGrid are globals, so they are reset here to keep one test's settings
        // from leaking into the next.
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        // The SV= argument points the window at the test directory, where it finds
        // Ini/kompetenzen7.csv.
        m_w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        m_w->show();
        QCoreApplication::processEvents();
        // The column switches are set after the window exists and before the file is loaded.
        JQVDat.FachBemSpalteAnzeigen = JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
        JQVDat.KompSpalteAnzeigen = KompSpalte;
        // With confirmation on, Delete asks a question first; deleteQuestions depends on that.
        JQVDat.LoeschenBestaetigen = true;
        m_fn = gradeFile();
        // Absorbs any message the load may show, so none blocks the test.
        ScriptedMessages quiet;
        m_w->LoadLeistungsdaten(m_fn);
        QVERIFY(m_w->LD_Gelesen);
        m_w->activateWindow();
        // Key clicks only reach the grid once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    // Scans from row 1, skipping row 0, and returns -1 when no row carries that Leistung_ID.
    int rowOf(int leistungId) const
    {
        for (int r = 1; r < m_w->asgLeistungsdaten->rowCount(); ++r)
            if (m_w->GetLeistungID(r) == leistungId)
                return r;
        return -1;
    }

    // The fixture defines one partial-grade kind (ID 3), and this takes the first partial-grade
    // remark column.
    int tlbColumn() const { return *JQVDat.Spalten.TLBs.begin(); }

    // The key pressed on a cell of the grade grid, the grid having the focus.
    void key(int Col, int LeistungId, int Key)
    {
        // The cell is made current and the view focused before the click, so the key goes to that
        // cell.
        grid::Grid &g = *m_w->asgLeistungsdaten;
        g.setCurrentCell(Col, rowOf(LeistungId));
        g.view()->setFocus();
        QTest::keyClick(g.view(), Qt::Key(Key));
    }

    QString protocol() const
    {
        // The change log the window writes. Tests count entries in it, or compare it whole to
        // prove nothing was logged; an unreadable log reads as empty.
        QFile f(JQVDat.LProtFN);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll());
    }

    // Column of the row of Table whose KeyColumn reads Key, as both independent readers read it;
    // when they disagree, both readings.
    QString readBack(const QString &Table, const QString &KeyColumn, int Key, const QString &Column)
    {
        using namespace independentreaders;
        // The two readers must agree. A disagreement becomes a marker string that fails every
        // comparison and shows both values.
        const QString key = QString::number(Key);
        const QString a = rowWhere(mdbExport(m_fn, Table), KeyColumn, key).value(Column).toString();
        const QString b = rowWhere(mdbReader(m_fn, Table, dbPassword()), KeyColumn, key).value(Column).toString();
        return a == b ? a : QStringLiteral("<readers: %1 | %2>").arg(a, b);
    }

    QString lernentw(int Id) { return readBack("SchuelerLeistungsDaten", "Leistung_ID", Id, "Lernentw"); }
    QString modifiziert(int Id) { return readBack("SchuelerLeistungsDaten", "Leistung_ID", Id, "Modifiziert"); }
    QString tlBemerkung(int Id) { return readBack("Teilleistungen", "ID", Id, "Bemerkung"); }

private slots:
    // Qt warnings fail the run, both for the whole case and for each test.
    void initTestCase() { FailOnQtWarnings(); }
    void init()
    {
        FailOnQtWarnings();
        m_p = std::make_unique<TestProgram>();
    }

    void cleanup()
    {
        if (m_w) {
            // Absorbs any question shown while closing, so closing cannot block.
            ScriptedMessages quiet;
            UpdatingGrid = false;
            m_w->close();
            m_w.reset();
        }
        // The program is reset after the window, so the directory outlives the window.
        m_p.reset();
    }

    void subjectRemarkExpandedAndStored()
    {
        // Row 10 uses Geschlecht 4, so the placeholder expands to "Sie". Return in the memo
        // expands "#A1" before Speichern saves.
        open(false);
        const int fb = JQVDat.Spalten.FB;
        VestraMemoScript memo({{[](TFEditVestraMemo &F) {
                                    VestraMemoScript::Type(F, QStringLiteral("Anna: #A1"));
                                    QTest::keyClick(F.Memo, Qt::Key_Return);
                                },
                                VestraMemoScript::Speichern}});
        key(fb, 10, Qt::Key_Return);
        QCOMPARE(memo.Asked.size(), 1);
        // The caption is built from class, pupil and subject. The phrase filter is the group FACH,
        // and the limit is MaxZB.
        QCOMPARE(memo.Asked[0].Caption, QStringLiteral("Schüler: 7a Zett, Anna, Fach: D: "));
        QCOMPARE(memo.Asked[0].FGZusatzFilter, QStringLiteral("FACH"));
        QCOMPARE(memo.Asked[0].MaxZeichen, 600);
        QVERIFY(memo.Asked[0].PhraseBox);
        // Two spaces follow the colon in the stored text.
        const QString expected = QStringLiteral("Anna:  Sie hat gut mitgearbeitet.");
        QCOMPARE(m_w->asgLeistungsdaten->cell(fb, rowOf(10)), expected);
        QCOMPARE(lernentw(10), expected);
        QCOMPARE(modifiziert(10), QStringLiteral("1"));
        // Exactly one log entry for the changed Lernentw.
        QCOMPARE(protocol().count(QStringLiteral("Leistungsdaten ändern: Lernentw")), 1);

        // Insert opens the same editor; saved unchanged, nothing is written.
        const QByteArray before = fileHash(m_fn);
        VestraMemoScript again({{nullptr, VestraMemoScript::Speichern}});
        key(fb, 10, Qt::Key_Insert);
        QCOMPARE(again.Asked.size(), 1);
        QCOMPARE(again.Asked[0].Text, expected);
        QCOMPARE(fileHash(m_fn), before);
        QCOMPARE(protocol().count(QStringLiteral("Leistungsdaten ändern: Lernentw")), 1);
    }

    void storedRemarkSavedUnchangedWritesNothing()
    {
        open(false);
        // Row 11 holds kStoredRemark with its mixed line breaks and spaces. Saving it unchanged
        // must write nothing, log nothing and leave Modifiziert at "0", even though the dialog is
        // accepted.
        const QByteArray before = fileHash(m_fn);
        const QString log = protocol();
        VestraMemoScript memo({{nullptr, VestraMemoScript::Speichern}});
        key(JQVDat.Spalten.FB, 11, Qt::Key_Return);
        QCOMPARE(memo.Asked.size(), 1);
        QCOMPARE(memo.Asked[0].Text, kStoredRemark);
        QCOMPARE(memo.Asked[0].Result, int(QDialog::Accepted));
        QCOMPARE(fileHash(m_fn), before);
        QCOMPARE(protocol(), log);
        QCOMPARE(modifiziert(11), QStringLiteral("0"));
    }

    // Dollars the teacher writes are stored as written, and the stored remark, opened again
    // and saved as it is, is not written again.
    void typedDollarsStoredAsWritten()
    {
        open(false);
        const int fb = JQVDat.Spalten.FB;
        // Lowercase "$" amounts and the upper-case "$ERSIE$" are expected back exactly as typed.
        const QString typed = QStringLiteral("Platz 1 im Wettbewerb, Preis 5 $ und 3 $. Emma $ERSIE$");
        VestraMemoScript memo({{[&](TFEditVestraMemo &F) {
                                    VestraMemoScript::Type(F, typed);
                                    QTest::keyClick(F.Memo, Qt::Key_Return);
                                },
                                VestraMemoScript::Speichern}});
        key(fb, 10, Qt::Key_Return);
        QCOMPARE(lernentw(10), typed);
        QCOMPARE(m_w->asgLeistungsdaten->cell(fb, rowOf(10)), typed);

        const QByteArray before = fileHash(m_fn);
        const QString log = protocol();
        VestraMemoScript again({{nullptr, VestraMemoScript::Speichern}});
        // Reopened and saved as it is, the typed text causes no write and no log entry.
        key(fb, 10, Qt::Key_Return);
        QCOMPARE(again.Asked.size(), 1);
        QCOMPARE(again.Asked[0].Text, typed);
        QCOMPARE(fileHash(m_fn), before);
        QCOMPARE(protocol(), log);
    }

    void longMemoRoundTrips()
    {
        open(false);
        QString text;
        // Each line embeds the current length, so lines differ; e.g. the first is "Übung für
        // Jérôme, Straße 0.\r\n". Lines are added while the total stays within 6000, then ß pads
        // it to exactly 6000 characters.
        for (QString line; line = QStringLiteral("Übung für Jérôme, Straße %1.\r\n").arg(text.size()),
                           text.size() + line.size() <= 6000;)
            text += line;
        text += QString(6000 - text.size(), u'ß');
        // The text is set through SetMemoText rather than typed, and is expected back in full, far
        // beyond the 600 given as MaxZB.
        VestraMemoScript memo({{[&](TFEditVestraMemo &F) { F.SetMemoText(text); }, VestraMemoScript::Speichern}});
        key(JQVDat.Spalten.FB, 13, Qt::Key_Return);
        QCOMPARE(m_w->asgLeistungsdaten->cell(JQVDat.Spalten.FB, rowOf(13)), text);
        QCOMPARE(lernentw(13), text);
    }

    void cancelledEditorStoresNothing()
    {
        open(false);
        const QByteArray before = fileHash(m_fn);
        // Cancelling after typing "neu" shows exactly one question; it is answered No.
        ScriptedMessages msgs;
        msgs.answer(MsgResult::No);
        VestraMemoScript memo({{[](TFEditVestraMemo &F) { VestraMemoScript::Type(F, QStringLiteral("neu")); },
                                VestraMemoScript::Abbrechen}});
        key(JQVDat.Spalten.FB, 10, Qt::Key_Return);
        QCOMPARE(memo.Asked.size(), 1);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(fileHash(m_fn), before);
        // Row 10 had no remark, so its cell is still empty.
        QCOMPARE(m_w->asgLeistungsdaten->cell(JQVDat.Spalten.FB, rowOf(10)), QString());
    }

    void deleteQuestions_data()
    {
        QTest::addColumn<bool>("kompSpalte");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("question");
        // The competences row uses row 11, whose Lernentw holds kStoredRemark, shown in the Komp
        // column when that column is on.
        QTest::newRow("subject remark") << false << "FB" << 11 << "Fachbemerkung löschen?";
        QTest::newRow("competences") << true << "Komp" << 11 << "Fachkompetenz löschen?";
        QTest::newRow("partial-grade remark") << false << "TLB" << 10 << "Teilleistung: Bemerkung löschen?";
    }

    void deleteQuestions()
    {
        QFETCH(bool, kompSpalte);
        QFETCH(QString, column);
        QFETCH(int, id);
        QFETCH(QString, question);
        open(kompSpalte);
        const int col = column == "FB" ? JQVDat.Spalten.FB : column == "Komp" ? JQVDat.Spalten.Komp : tlbColumn();
        // For row 11 the KF column must read "J" before the competence cell is deleted.
        if (column == "Komp")
            QCOMPARE(m_w->asgLeistungsdaten->cell(JQVDat.Spalten.KF, rowOf(id)), QStringLiteral("J"));
        const QString old = m_w->asgLeistungsdaten->cell(col, rowOf(id));
        QVERIFY(!old.isEmpty());
        const QByteArray before = fileHash(m_fn);

        ScriptedMessages msgs;
        // Answers are used in order: the first Delete gets No and must leave cell and file
        // untouched, the second gets Yes and clears.
        msgs.answer(MsgResult::No);
        msgs.answer(MsgResult::Yes);
        key(col, id, Qt::Key_Delete);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, question);
        QCOMPARE(fileHash(m_fn), before);
        QCOMPARE(m_w->asgLeistungsdaten->cell(col, rowOf(id)), old);

        key(col, id, Qt::Key_Delete);
        QCOMPARE(msgs.shown().size(), 2);
        QCOMPARE(m_w->asgLeistungsdaten->cell(col, rowOf(id)), QString());
        if (column == "TLB") {
            // Row 10's partial-grade remark is partial grade 1.
            QCOMPARE(tlBemerkung(1), QString());
        } else {
            // Competences and the subject remark share Lernentw: both are gone.
            QCOMPARE(lernentw(id), QString());
        }
    }

    void partialGradeRemark()
    {
        open(false);
        const int col = tlbColumn();
        VestraMemoScript memo({{[](TFEditVestraMemo &F) {
                                    // Row 11 has Geschlecht 3, so both the typed $ErSie$ and the
                                    // one inside #A1 become "Er".
                                    VestraMemoScript::Type(F, QStringLiteral("$ErSie$ #A1"));
                                    QTest::keyClick(F.Memo, Qt::Key_Return);
                                },
                                VestraMemoScript::Speichern}});
        key(col, 11, Qt::Key_Insert);
        QCOMPARE(memo.Asked.size(), 1);
        // The partial-grade editor filters phrases by "kF" instead of FACH and shows no phrase
        // box.
        QCOMPARE(memo.Asked[0].FGZusatzFilter, QStringLiteral("kF"));
        QVERIFY(!memo.Asked[0].PhraseBox);
        const QString expected = QStringLiteral("Er  Er hat gut mitgearbeitet.");
        QCOMPARE(m_w->asgLeistungsdaten->cell(col, rowOf(11)), expected);
        QCOMPARE(tlBemerkung(2), expected);
        // The Teilleistungen row is flagged as modified too.
        QCOMPARE(readBack("Teilleistungen", "ID", 2, "Modifiziert"), QStringLiteral("1"));
        // The log line shows "x" before the arrow for the previously empty remark.
        QCOMPARE(protocol().count(QStringLiteral("Teilleistungsdaten ändern: Bemerkung: x -> ") + expected), 1);
    }

    void tooLongPartialRemarkIsRefused()
    {
        open(false);
        const int col = tlbColumn();
        const QByteArray before = fileHash(m_fn);
        // 300 characters against the column's limit of 255.
        const QString longText(300, u'ä');
        ScriptedMessages msgs;
        msgs.answer(MsgResult::OK);
        // The first answer acknowledges the refused save; the second answers the question on
        // cancelling.
        msgs.answer(MsgResult::No); // then closed without saving
        bool stillOpen = false;
        QString kept;
        QString counter;
        VestraMemoScript memo({{[&](TFEditVestraMemo &F) {
                                    // A text the program put in (as an expansion does) is not cut.
                                    F.SetMemoText(longText);
                                    counter = F.lZeichenZahl->text();
                                    F.agbSave->click();
                                    // Checked inside the callback, right after the save attempt,
                                    // while the editor should still be open.
                                    stillOpen = F.isVisible();
                                    kept = F.MemoText();
                                },
                                VestraMemoScript::Abbrechen}});
        key(col, 10, Qt::Key_Return);
        QCOMPARE(memo.Asked.size(), 1);
        // Unlike the subject remark's 600, the partial-grade editor gets a limit of 255.
        QCOMPARE(memo.Asked[0].MaxZeichen, 255);
        QCOMPARE(counter, QStringLiteral("300 Zeichen (max. 255)"));
        // The file refuses the value and the save says why, in German, naming the field and its
        // limit; the text stays in the open editor.
        QVERIFY(msgs.shown().size() >= 1);
        QCOMPARE(msgs.shown()[0].Instruction, QStringLiteral("Teilleistungsdaten ändern"));
        QCOMPARE(msgs.shown()[0].Content,
                 QStringLiteral("Fehlermeldung:\n\nFeld 'Bemerkung': Der Text ist zu lang: höchstens 255 Zeichen."));
        QVERIFY(stillOpen);
        QCOMPARE(kept, longText);
        // The refused save leaves the old remark "alt" in the grid and in the file.
        QCOMPARE(m_w->asgLeistungsdaten->cell(col, rowOf(10)), QStringLiteral("alt"));
        QCOMPARE(fileHash(m_fn), before);
        QCOMPARE(tlBemerkung(1), QStringLiteral("alt"));
    }

    void typedPartialRemarkStopsAtItsColumn()
    {
        open(false);
        const int col = tlbColumn();
        QString atOpening;
        QString afterTyping;
        VestraMemoScript memo({{[&](TFEditVestraMemo &F) {
                                    atOpening = F.lZeichenZahl->text();
                                    // Typing stops at 255 characters, where set text is not cut.
                                    VestraMemoScript::Type(F, QString(300, u's'));
                                    afterTyping = F.lZeichenZahl->text();
                                },
                                VestraMemoScript::Speichern}});
        ScriptedMessages msgs;
        key(col, 10, Qt::Key_Return);
        QCOMPARE(memo.Asked.size(), 1);
        // The counter shows the stored remark from the start, against the column's size.
        QCOMPARE(atOpening, QStringLiteral("3 Zeichen (max. 255)"));
        QCOMPARE(afterTyping, QStringLiteral("255 Zeichen (max. 255)"));
        // Text that was cut while typing saves without any message.
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(m_w->asgLeistungsdaten->cell(col, rowOf(10)), QString(255, u's'));
        QCOMPARE(tlBemerkung(1), QString(255, u's'));
    }

    void cellEditorTakesNoMoreThanTheColumn()
    {
        open(false);
        grid::Grid &g = *m_w->asgLeistungsdaten;
        const int col = tlbColumn();
        // Opens the grid's own inline editor on row 11's partial-grade remark, bypassing the memo
        // dialog.
        QVERIFY(g.editCell(col, rowOf(11)));
        auto *edit = qobject_cast<QLineEdit *>(g.editor());
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), 255);
        // Of 300 keystrokes the line edit keeps 255; committing writes them to partial grade 2.
        QTest::keyClicks(edit, QString(300, u'x'));
        QCOMPARE(edit->text().size(), 255);
        QVERIFY(g.commitEdit());
        QCOMPARE(tlBemerkung(2), QString(255, u'x'));
    }

    void competencesFromCatalogue()
    {
        open(true);
        QStringList offered;
        // Replaces the dialog's execution with a script: show, record the offered lines,
        // double-click column 4 of the second competence, then save. The previous handler is
        // restored after the key.
        ExecuteKompetenzenHandler previous = SetExecuteKompetenzenHandler([&](TFKompetenzen &F) {
            F.show();
            offered = F.slKompetenzen;
            emit F.sgKompetenzen->cellDoubleClicked(4, 2);
            F.agb_Save->click();
            return F.result();
        });
        key(JQVDat.Spalten.Komp, 10, Qt::Key_Return);
        SetExecuteKompetenzenHandler(previous);
        // Only the year-7 lines whose subject is exactly 'D'.
        const QString lesen = QStringLiteral("7|D|Lesen: Texte erschließen|L1");
        const QString schreiben = QStringLiteral("7|D|Schreiben: Texte planen|S1");
        QCOMPARE(offered, (QStringList{lesen, schreiben}));
        // The lines are joined by CRLF. The double-clicked second line gains "|KN:2:X", so the
        // side grid shows "X" in column 4 of its row 2.
        const QString stored = lesen + QStringLiteral("\r\n") + schreiben + QStringLiteral("|KN:2:X");
        QCOMPARE(lernentw(10), stored);
        QCOMPARE(m_w->asgLeistungsdaten->cell(JQVDat.Spalten.Komp, rowOf(10)), stored);
        // The side grid shows the current row's competences.
        grid::Grid &side = *m_w->sgFachKompetenzen;
        // Three rows: row 0 plus one per competence.
        QCOMPARE(side.rowCount(), 3);
        QCOMPARE(side.cell(2, 2), QStringLiteral("Schreiben: Texte planen"));
        QCOMPARE(side.cell(4, 2), QStringLiteral("X"));

        // Another row by key: the side grid follows.
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(13));
        QCOMPARE(side.rowCount(), 2);
        QCOMPARE(side.cell(2, 1), QStringLiteral("Rechnen"));
    }

    void competencesOfStoredRemarkAndNone()
    {
        open(true);
        ScriptedMessages msgs;
        // Year 11 without stored lines: nothing to show.
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(12));
        QCOMPARE(m_w->sgFachKompetenzen->rowCount(), 1);
        emit m_w->sgFachKompetenzen->cellDoubleClicked(2, 0);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Keine Kompetenzen gefunden!"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);

        // A plain remark in Lernentw opens as lines; view-only under the lock.
        JQVDat.LAPara.NoEdit.FK = true;
        QStringList lines;
        bool noEdit = false;
        ExecuteKompetenzenHandler previous = SetExecuteKompetenzenHandler([&](TFKompetenzen &F) {
            lines = F.slKompetenzen;
            noEdit = F.NoEdit;
            // Rejecting the dialog leaves Lernentw as stored.
            return int(QDialog::Rejected);
        });
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(11));
        emit m_w->sgFachKompetenzen->cellDoubleClicked(2, 1);
        SetExecuteKompetenzenHandler(previous);
        QCOMPARE(lines, (QStringList{"Zeile 1", "Zeile\t2\nmit\u00a0Leerzeichen  "}));
        QVERIFY(noEdit);
        QCOMPARE(lernentw(11), kStoredRemark);
    }

    // A real double click on the side grid, on a competence or on its empty area below the
    // rows (and on the frozen columns' empty area), opens the competences of the current row,
    // or says there are none.
    void sideGridDoubleClickAnywhere_data()
    {
        QTest::addColumn<int>("leistungId");
        // "below fixed" targets column 0's x, "below" column 4's.
        QTest::addColumn<QString>("where"); // "cell", "below", "below fixed"
        QTest::addColumn<bool>("opens");
        QTest::newRow("on a competence") << 10 << "cell" << true;
        QTest::newRow("below the competences") << 10 << "below" << true;
        QTest::newRow("below the fixed columns") << 10 << "below fixed" << true;
        QTest::newRow("no competences") << 12 << "below" << false;
    }
    void sideGridDoubleClickAnywhere()
    {
        QFETCH(int, leistungId);
        QFETCH(QString, where);
        QFETCH(bool, opens);
        open(true);
        grid::Grid &side = *m_w->sgFachKompetenzen;
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(leistungId));
        // Enlarging the window leaves empty viewport space below the last row.
        m_w->resize(1200, 900);
        QCoreApplication::processEvents();
        QVERIFY(side.isVisible());
        int opened = 0;
        ExecuteKompetenzenHandler previous = SetExecuteKompetenzenHandler([&](TFKompetenzen &) {
            ++opened;
            return int(QDialog::Rejected);
        });
        ScriptedMessages msgs;
        QTableView *view = side.view();
        QPoint at;
        if (where == "cell") {
            at = side.cellRect(2, 1).center();
        } else {
            const int x = where == "below fixed" ? side.cellRect(0, side.rowCount() - 1).center().x()
                                                 : side.cellRect(4, side.rowCount() - 1).center().x();
            // Three pixels above the viewport's bottom edge; the assertion confirms no cell lies
            // there.
            at = QPoint(x, view->viewport()->height() - 3);
            QVERIFY(!view->indexAt(at).isValid());
        }
        // The widget under that point: the fixed columns lie over the view in a view of their own.
        const QPoint inGrid = view->viewport()->mapTo(&side, at);
        // childAt finds the widget actually under the point, since the fixed columns' view lies
        // over the main one.
        QWidget *target = side.childAt(inGrid);
        QVERIFY(target);
        const QPoint local = target->mapFrom(&side, inGrid);
        // As the window system delivers a double click: press, release, double click, release.
        QTest::mousePress(target, Qt::LeftButton, {}, local);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, local, target->mapToGlobal(local), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QTest::mouseRelease(target, Qt::LeftButton, {}, local);
        SetExecuteKompetenzenHandler(previous);
        // Row 12 has nothing, so instead of opening, one error message is expected.
        QCOMPARE(opened, opens ? 1 : 0);
        if (opens) {
            QVERIFY(msgs.shown().isEmpty());
        } else {
            QCOMPARE(msgs.shown().size(), 1);
            QCOMPARE(msgs.last().Instruction, QStringLiteral("Keine Kompetenzen gefunden!"));
        }
    }

    void sideGridColumns()
    {
        open(true);
        grid::Grid &side = *m_w->sgFachKompetenzen;
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(10));
        QList<bool> resizable;
        // Of the first seven columns only column 2, the competence text, may be resized.
        for (int c = 0; c < 7; ++c)
            resizable << side.columnResizable(c);
        QCOMPARE(resizable, (QList<bool>{false, false, true, false, false, false, false}));
        // A width set by the user must survive the rebuild caused by changing rows.
        emit side.columnResized(2, 222);
        m_w->asgLeistungsdaten->setCurrentCell(JQVDat.Spalten.Komp, rowOf(13));
        QCOMPARE(side.columnWidth(2), 222);
        // Printed alignment: column 0 right, column 4 centred, column 2 left.
        QCOMPARE(side.look(0, 1, grid::Purpose::Print).style.alignment, Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(side.look(4, 1, grid::Purpose::Print).style.alignment, Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(side.look(2, 1, grid::Purpose::Print).style.alignment, Qt::AlignLeft | Qt::AlignVCenter);
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test; the
// moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainRemarks)
#include "tst_mainremarks.moc"
