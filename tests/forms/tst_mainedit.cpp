// Grade entry in the real main window, offscreen, on grade files made for each test: which
// cells open for editing, what an entry becomes and what reaches the file, quick entry, the
// keys, the deletes, "Kopieren", and what a refused or failed save leaves behind.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Balloon.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "shared/BaseUtils2Text.h"
#include "support/AuswahlScript.h"
#include "support/QuietConsole.h"

#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/dialogs/mNotenEingabeHilfe.h"
#include "support/EntryGradeFile.h"
#include "support/FileSizeLimit.h"
#include "support/OpenFileScript.h"
#include "support/PasswortEingabeScript.h"
#include "support/ReadOnlyPath.h"
#include "support/ScriptedMessages.h"
#include "support/TestProgram.h"
#include <QChart>
#include <QChartView>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Fixed clock handed to each TestProgram in init(), so any stamp the program writes is known in
// advance; partialGradeStampsDateTeacherAndFlag compares the stored Datum with os::toDays of this
// value.
const QDateTime kNow(QDate(2026, 5, 4), QTime(8, 15, 0));

// Column of the partial grade "Test" and of its remark in the files below: the kind sorted
// first, so its columns come first among the partial-grade columns of the loaded grid.
int firstOf(const QSet<int> &Columns)
{
    // Takes the lowest index in the set and gives -1 for an empty set. For example, {19, 15, 17}
    // gives 15. A file without such columns yields -1, and col() and the grid then get -1 as the
    // column.
    return Columns.isEmpty() ? -1 : *std::min_element(Columns.cbegin(), Columns.cend());
}
// Reads JQVDat.Spalten on every call, so it follows whichever file was loaded last. A test that
// loads a different file still gets that file's column.
int TestTLN()
{
    return firstOf(JQVDat.Spalten.TLNs);
}
// Counterpart of TestTLN over the TLBs set, with the same empty-set result of -1.
int TestTLB()
{
    return firstOf(JQVDat.Spalten.TLBs);
}

// An unreadable or missing file comes back as an empty array, so a missing file and an empty file
// compare equal. Tests take byte snapshots of the grade file with this to show that a refused
// entry wrote nothing.
QByteArray readAll(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each slot gets a fresh TestProgram from init() and loses it in cleanup(). Most slots build a
// window with open(), drive its grid through keys or direct calls, read back what the database
// holds with ld()/tl(), and end with closeQuietly(). JQVDat, dmJQV and UpdatingGrid are
// process-wide, so open() resets JQVDat before each window is built.
class TestMainEdit : public QObject {
    Q_OBJECT

private:
    // Owns the per-test program environment; its dir holds the grade file and is the folder passed
    // to the window. It is reset in cleanup(), after the test has already destroyed its window.
    std::unique_ptr<TestProgram> m_p;
    // Path of the grade file most recently written by gradeFile(). Tests read its bytes before and
    // after an action to show whether anything reached the disk.
    QString m_fn;

    // Writes a fresh grade file through entryfile::write under the test folder and remembers its
    // path in m_fn. lehrerId is the teacher id written into the file;
    // partialGradeStampsDateTeacherAndFlag passes 0 for a file that names none.
    QString gradeFile(const QString &name, int lehrerId = 42)
    {
        m_fn = entryfile::write(m_p->dir.filePath(name), lehrerId);
        return m_fn;
    }

    // A started window with the file loaded and every column shown. Grid rows in order:
    // 4b Klein, 5a Abel D, 5a Abel M, 5a Zett, Q1 Meier M, Q1 Meier PH.
    std::unique_ptr<TFJQV> open(int lehrerId = 42)
    {
        // Resets the shared program state before the window exists, so flags and columns left by
        // an earlier test cannot affect the new window. UpdatingGrid is cleared for the same
        // reason.
        JQVDat = InitialJQVDat();
        UpdatingGrid = false;
        // The window gets the test folder after "SV=" in its argument list; the file written below
        // lies in that folder.
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        // Lets the shown window finish its pending events before the display flags are changed
        // below.
        QCoreApplication::processEvents();
        // Every column flag is switched on so each code in col() maps to a real column.
        // LoeschenBestaetigen starts true, so the Delete key asks first unless a test turns it
        // off.
        JQVDat.PunktSpalteAnzeigen = JQVDat.FSSpaltenAnzeigen = JQVDat.KursSpalteAnzeigen = true;
        JQVDat.KursArtSpalteAnzeigen = JQVDat.MSpalteAnzeigen = JQVDat.ZuwSpalteAnzeigen = true;
        JQVDat.FixSpalteAnzeigen = JQVDat.FachBemSpalteAnzeigen = true;
        JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
        JQVDat.LoeschenBestaetigen = true;
        // Named as the open action names it: backup, restore and reload act on that file.
        JQVDat.NotenDateiFN = gradeFile(QStringLiteral("a.gvq"), lehrerId);
        {
            // Answers and records any box raised while loading. It goes out of scope before open()
            // returns, so a test's own ScriptedMessages starts with no recorded boxes.
            ScriptedMessages quiet;
            w->LoadLeistungsdaten(JQVDat.NotenDateiFN);
        }
        // A Q_ASSERT here, since QVERIFY's early return does not fit a function that returns a
        // window; it is only evaluated in builds with assertions.
        Q_ASSERT(w->LD_Gelesen);
        // Drops the protocol written during the load, so protocol() returns only the lines caused
        // by the test itself.
        QFile::remove(JQVDat.LProtFN);
        return w;
    }

    // Commits a running edit before the window closes. closingWithOpenEditor shows that closing
    // with an open editor first tries to save the entry. Boxes raised during the close are
    // answered by the scoped ScriptedMessages, and reset() destroys the window before the test's
    // TestProgram goes away in cleanup().
    static void closeQuietly(std::unique_ptr<TFJQV> &w)
    {
        UpdatingGrid = false;
        if (w->asgLeistungsdaten->isEditing())
            w->asgLeistungsdaten->commitEdit();
        ScriptedMessages quiet;
        w->close();
        w.reset();
    }

    // Key tests need the grid's view as the focus widget, since quick entry and the balloon react
    // to where keys arrive. A failed check inside this helper fails the test.
    static void focusGrid(TFJQV &w)
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.asgLeistungsdaten->view()->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.asgLeistungsdaten->view()));
    }

    // Searches real rows from 1 upward, so row 0 is never returned, and gives -1 for an id with no
    // row. The result is a real row index, independent of sorting; display positions come from
    // displayRow().
    static int rowOf(TFJQV &w, int leistungId)
    {
        for (int r = 1; r < w.asgLeistungsdaten->rowCount(); ++r)
            if (w.GetLeistungID(r) == leistungId)
                return r;
        return -1;
    }

    // Maps the short codes used in the data tables to the columns of the loaded file. The hash is
    // rebuilt on each call so it matches the current JQVDat.Spalten. An unknown code gives -1.
    static int col(const QString &code)
    {
        const tSpalten &S = JQVDat.Spalten;
        const QHash<QString, int> cols{{"Note", S.Noten},  {"Pkte.", S.Punkte}, {"FS", S.FS},
                                       {"uFS", S.uFS},     {"M.", S.M},         {"Zuw.", S.Zuw},
                                       {"FB", S.FB},       {"Fx.", S.Fix},      {"Klasse", S.Klasse},
                                       {"Name", S.VNName}, {"TLN", TestTLN()},  {"TLB", TestTLB()}};
        return cols.value(code, -1);
    }

    // A value of the open file, read through a table of its own.
    static QString stored(const QString &table, const QString &key, int id, const QString &field)
    {
        // Opens a table of its own on dmJQV->conGVQ, so the value is read from the database rather
        // than from the window's open tables. The marker string tells a missing record apart from
        // an empty field.
        db::Table t(dmJQV->conGVQ, table);
        t.open();
        if (!t.locate(key, id))
            return QStringLiteral("<kein Datensatz>");
        return t.asString(field);
    }
    // Value of a field in SchuelerLeistungsDaten, looked up by Leistung_ID, the same id that
    // rowOf() searches for.
    static QString ld(int id, const QString &field)
    {
        return stored(QStringLiteral("SchuelerLeistungsDaten"), QStringLiteral("Leistung_ID"), id, field);
    }
    // Value of a field in Teilleistungen, looked up by its own ID. In these files ID 1 belongs to
    // Leistung 10 and ID 3 to Leistung 13.
    static QString tl(int id, const QString &field)
    {
        return stored(QStringLiteral("Teilleistungen"), QStringLiteral("ID"), id, field);
    }

    // The messages of the protocol file, in order.
    static QStringList protocol()
    {
        // Reads the protocol as one byte per character, splits it on CRLF, and keeps the text
        // between <m> and </m>. For example, the line "<m>x</m>" gives a = 0 and b = 4, so mid(3,
        // 1) = "x". A missing protocol file yields an empty list, which is what open() leaves
        // behind.
        QStringList out;
        const QString text = QString::fromLatin1(readAll(JQVDat.LProtFN));
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype a = line.indexOf(QStringLiteral("<m>")), b = line.indexOf(QStringLiteral("</m>"));
            out << line.mid(a + 3, b - a - 3);
        }
        return out;
    }

    // Types text into the cell's editor (replacing what it held) and confirms it with Enter.
    static bool type(TFJQV &w, int column, int row, const QString &text)
    {
        // Returns false only when the grid refuses to open an editor. A refused or failed entry
        // still returns true, so callers check the result through the cell, the file and the
        // balloon.
        grid::Grid *g = w.asgLeistungsdaten;
        if (!g->editCell(column, row))
            return false;
        // A guarded pointer, since the editor can be closed and deleted while the typed keys are
        // still being delivered.
        QPointer<QLineEdit> e = qobject_cast<QLineEdit *>(g->editor());
        if (!e)
            return false;
        // Selecting everything first makes the typed text replace the old value. For an empty
        // text, Backspace on that selection clears it.
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
        // The editor is fetched again after typing. Quick entry may have moved editing to another
        // row, or a list may have closed it; with no editor open, no Return is sent.
        if (QWidget *now = g->editor())
            QTest::keyClick(now, Qt::Key_Return);
        // Runs queued work such as the balloon, a reopened editor or a deferred save, so the
        // caller's checks see its result.
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    // Any Qt warning fails the test; it is armed both once for the run and again before each test.
    void initTestCase() { FailOnQtWarnings(); }
    void init()
    {
        FailOnQtWarnings();
        // A new environment per test, keyed to the fixed clock.
        m_p = std::make_unique<TestProgram>(kNow);
    }

    // Runs after the test's window is gone, so the folder of the grade file can be dropped.
    void cleanup() { m_p.reset(); }

    void editRules_data()
    {
        // Each row names a column code, a Leistung_ID and at most one flag. The "setting" is a '+'
        // or '-' followed by a TGVQUserDat flag name, and an empty text changes nothing.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("setting"); // a user flag switched for the case
        QTest::addColumn<bool>("fixed");      // the row's "Fx." cell reads "x"
        QTest::addColumn<bool>("editable");
        QTest::newRow("grade") << "Note" << 10 << "" << false << true;
        QTest::newRow("grade of a fixed row") << "Note" << 10 << "" << true << false;
        QTest::newRow("points, upper stage") << "Pkte." << 13 << "" << false << true;
        QTest::newRow("points, Sek I") << "Pkte." << 10 << "" << false << false;
        QTest::newRow("points, year 4") << "Pkte." << 14 << "" << false << false;
        QTest::newRow("absences shown") << "FS" << 10 << "" << false << true;
        // With absences hidden, both the FS and the uFS column refuse editing.
        QTest::newRow("absences hidden") << "FS" << 10 << "-ZeigeFehlStd" << false << false;
        QTest::newRow("unexcused hidden") << "uFS" << 10 << "-ZeigeFehlStd" << false << false;
        QTest::newRow("warning") << "M." << 10 << "" << false << true;
        QTest::newRow("warnings locked") << "M." << 10 << "+MahnungenSperren" << false << false;
        QTest::newRow("assignment") << "Zuw." << 10 << "" << false << true;
        QTest::newRow("assignment not allowed") << "Zuw." << 10 << "-ZuweisungErlaubt" << false << false;
        QTest::newRow("partial grade") << "TLN" << 10 << "" << false << true;
        QTest::newRow("partial grade of a fixed row") << "TLN" << 10 << "" << true << false;
        // Leistung 12's partial grade is the one marked x, so both its grade and its remark stay
        // closed even though the row itself is not fixed.
        QTest::newRow("partial grade marked x") << "TLN" << 12 << "" << false << false;
        QTest::newRow("partial remark") << "TLB" << 10 << "" << false << true;
        QTest::newRow("partial remark marked x") << "TLB" << 12 << "" << false << false;
        // Class, name, subject remark and the fixed mark are never edited through the grid's
        // editor here.
        QTest::newRow("class") << "Klasse" << 10 << "" << false << false;
        QTest::newRow("name") << "Name" << 10 << "" << false << false;
        QTest::newRow("subject remark") << "FB" << 10 << "" << false << false;
        QTest::newRow("fixed mark") << "Fx." << 10 << "" << false << false;
    }

    void editRules()
    {
        QFETCH(QString, column);
        QFETCH(int, leistung);
        QFETCH(QString, setting);
        QFETCH(bool, fixed);
        QFETCH(bool, editable);
        auto w = open();
        TGVQUserDat &U = JQVDat.GVQUserDat;
        // The defaults must be these so that the '-' and '+' rows really switch a flag. For
        // example, "-ZeigeFehlStd" gives on = false and flag = "ZeigeFehlStd".
        QVERIFY(U.ZeigeFehlStd && U.ZuweisungErlaubt && !U.MahnungenSperren);
        const bool on = setting.startsWith('+');
        const QString flag = setting.mid(1);
        // An empty setting gives an empty flag, which matches none of the branches.
        if (flag == "ZeigeFehlStd")
            U.ZeigeFehlStd = on;
        else if (flag == "MahnungenSperren")
            U.MahnungenSperren = on;
        else if (flag == "ZuweisungErlaubt")
            U.ZuweisungErlaubt = on;
        const int r = rowOf(*w, leistung);
        // The fixed mark is written only into the grid cell; the rule reads it from there, and the
        // file is not touched.
        if (fixed)
            w->asgLeistungsdaten->setCell(col("Fx."), r, "x");
        // CanEditCell takes (row, column), while the grid's editCell takes (column, row).
        QCOMPARE(w->CanEditCell(r, col(column)), editable);
        // The grid asks the same rule before it opens an editor.
        QCOMPARE(w->asgLeistungsdaten->editCell(col(column), r), editable);
        closeQuietly(w);
    }

    // With LD_Gelesen false, no cell may be edited, and the cell validator leaves an entry alone
    // instead of refusing it.
    void nothingEditableWithoutGradeData()
    {
        auto w = open();
        const int r = rowOf(*w, 10);
        w->LD_Gelesen = false;
        QVERIFY(!w->CanEditCell(r, col("Note")));
        QString v = "5";
        bool valid = true;
        // The validator works on display rows, so the real row is converted first. valid stays
        // true and the stored grade stays "2": the entry is neither refused nor saved.
        w->asgLeistungsdatenCellValidate(col("Note"), w->asgLeistungsdaten->displayRow(r), v, valid);
        QVERIFY(valid);
        QCOMPARE(ld(10, "NotenKrz"), QStringLiteral("2"));
        // Set back before closing, so the close runs with the file marked as read, as in every
        // other test.
        w->LD_Gelesen = true;
        closeQuietly(w);
    }

    // What a typed entry becomes: the cell afterwards, the stored field, the refusal balloon,
    // the selection list and its answer.
    void typedEntries_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer"); // key picked in the list, "-" cancel, "" no list expected
        QTest::addColumn<QString>("cell");   // the cell afterwards
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // the stored field afterwards
        QTest::addColumn<QString>("balloon");
        QTest::addColumn<QStringList>("lines"); // protocol lines after the row text

        // Balloon texts shared by the rows that refuse a grade or an absence count.
        const QString noNote = "Note wurde nicht gespeichert";
        const QString noAbs = "Fehlzeiten wurden nicht gespeichert";
        // Row 10 holds grade "2", so a valid grade gives one protocol line in the form "field: old
        // -> new".
        QTest::newRow("grade") << "Note" << 10 << "3"
                               << ""
                               << "3"
                               << "NotenKrz"
                               << "3"
                               << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> 3"};
        // Typing the stored value writes nothing: there is no protocol line, and typedEntries also
        // checks that the file's bytes are unchanged.
        QTest::newRow("grade equal to the stored one") << "Note" << 10 << "2"
                                                       << ""
                                                       << "2"
                                                       << "NotenKrz"
                                                       << "2"
                                                       << "" << QStringList{};
        // Leistung 11 is the whole-group row, with stored grade "E2". Lower-case input is taken in
        // its upper-case form.
        QTest::newRow("lower case in a whole-group course")
            << "Note" << 11 << "nt"
            << ""
            << "NT"
            << "NotenKrz"
            << "NT"
            << "" << QStringList{"Leistungsdaten ändern: NotenKrz: E2 -> NT"};
        // A prefix that matches exactly one key is completed to that key without a list: "a" gives
        // "AT".
        QTest::newRow("prefix of one key stores the key")
            << "Note" << 10 << "a"
            << ""
            << "AT"
            << "NotenKrz"
            << "AT"
            << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> AT"};
        // "n" matches two keys, so the list opens and the scripted answer "NE" is stored.
        QTest::newRow("prefix of two keys asks")
            << "Note" << 10 << "n"
            << "NE"
            << "NE"
            << "NotenKrz"
            << "NE"
            << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> NE"};
        QTest::newRow("tendency in Sek I asks")
            << "Note" << 10 << "2+"
            << "3"
            << "3"
            << "NotenKrz"
            << "3"
            << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> 3"};
        // When the list is cancelled, the old "2" stays in the cell and in the file, and the
        // balloon says the grade was not saved.
        QTest::newRow("list cancelled") << "Note" << 10 << "9"
                                        << "-"
                                        << "2"
                                        << "NotenKrz"
                                        << "2" << noNote << QStringList{};
        // In the upper stage "2+" is accepted as a grade. The coupled Punkte field becomes "12",
        // and the protocol still shows the grade change.
        QTest::newRow("tendency in the upper stage")
            << "Note" << 13 << "2+"
            << ""
            << "2+"
            << "Punkte"
            << "12"
            << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> 2+"};
        // Leistung 14 is the year-4 row. "7" is refused there without any list, and its stored "1"
        // stays.
        QTest::newRow("year 4 opens no list") << "Note" << 14 << "7"
                                              << ""
                                              << "1"
                                              << "NotenKrz"
                                              << "1" << noNote << QStringList{};
        // Row 12 has an empty grade. An emptied grade cell shows two blanks while the field stays
        // empty, and emptying an empty grade logs nothing.
        QTest::newRow("empty into an empty grade") << "Note" << 12 << ""
                                                   << ""
                                                   << "  "
                                                   << "NotenKrz"
                                                   << ""
                                                   << "" << QStringList{};
        // Emptying row 13's "2" also empties its Punkte. The protocol writes the empty new value
        // as "x".
        QTest::newRow("grade emptied") << "Note" << 13 << ""
                                       << ""
                                       << "  "
                                       << "Punkte"
                                       << ""
                                       << "" << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> x"};
        // Row 13's points "11" become "08", and the grade becomes "3" through the grade–points
        // coupling.
        QTest::newRow("points") << "Pkte." << 13 << "08"
                                << ""
                                << "08"
                                << "NotenKrz"
                                << "3"
                                << "" << QStringList{"Leistungsdaten ändern: Punkte: 11 -> 08"};
        // Points are shown with two digits: "5" becomes "05", and the coupled grade is "4".
        QTest::newRow("points without their leading zero")
            << "Pkte." << 13 << "5"
            << ""
            << "05"
            << "NotenKrz"
            << "4"
            << "" << QStringList{"Leistungsdaten ändern: Punkte: 11 -> 05"};
        // Zero is kept as a value, shown and stored as "00", not treated as empty.
        QTest::newRow("points zero") << "Pkte." << 13 << "0"
                                     << ""
                                     << "00"
                                     << "Punkte"
                                     << "00"
                                     << "" << QStringList{"Leistungsdaten ändern: Punkte: 11 -> 00"};
        // Leistung 16 already holds "08". Typing "8" is the same number, so nothing is logged or
        // written.
        QTest::newRow("points equal as a number to the stored") << "Pkte." << 16 << "8"
                                                                << ""
                                                                << "08"
                                                                << "Punkte"
                                                                << "08"
                                                                << "" << QStringList{};
        // "1" is a prefix of several point keys, so a list opens. Cancelling it keeps "11" and
        // shows the points balloon.
        QTest::newRow("points prefix of three keys asks")
            << "Pkte." << 13 << "1"
            << "-"
            << "11"
            << "Punkte"
            << "11"
            << "Punkte wurden nicht gespeichert" << QStringList{};
        // Row 10 has 2 absences. Typing "4" stores and logs 2 -> 4.
        QTest::newRow("absences") << "FS" << 10 << "4"
                                  << ""
                                  << "4"
                                  << "Fehlstd"
                                  << "4"
                                  << "" << QStringList{"Leistungsdaten ändern: Fehlstd: 2 -> 4"};
        // Row 14 has 6 absences, 5 of them unexcused. "3" would fall below the 5, so it is refused
        // and 6 stays.
        QTest::newRow("absences below unexcused") << "FS" << 14 << "3"
                                                  << ""
                                                  << "6"
                                                  << "Fehlstd"
                                                  << "6" << noAbs << QStringList{};
        // An empty entry counts as 0, which is also below row 14's 5 unexcused, so it is refused.
        QTest::newRow("empty absences become 0 and stay above unexcused") << "FS" << 14 << ""
                                                                          << ""
                                                                          << "6"
                                                                          << "Fehlstd"
                                                                          << "6" << noAbs << QStringList{};
        // On row 10, which has no unexcused absences, an empty entry is stored as 0.
        QTest::newRow("empty absences become 0")
            << "FS" << 10 << ""
            << ""
            << "0"
            << "Fehlstd"
            << "0"
            << "" << QStringList{"Leistungsdaten ändern: Fehlstd: 2 -> 0"};
        // Anything that does not read wholly as a number is refused, and the old 2 stays.
        QTest::newRow("absences with a letter") << "FS" << 10 << "12a"
                                                << ""
                                                << "2"
                                                << "Fehlstd"
                                                << "2" << noAbs << QStringList{};
        // A number too large for the field is refused as well, and the old 2 stays.
        QTest::newRow("absences beyond 32 bits") << "FS" << 10 << "4294967298"
                                                 << ""
                                                 << "2"
                                                 << "Fehlstd"
                                                 << "2" << noAbs << QStringList{};
        // Unexcused absences may reach the total: 2 of row 10's 2 is accepted.
        QTest::newRow("unexcused within the total")
            << "uFS" << 10 << "2"
            << ""
            << "2"
            << "uFehlstd"
            << "2"
            << "" << QStringList{"Leistungsdaten ändern: uFehlstd: 0 -> 2"};
        // 3 is above row 10's total of 2, so it is refused and 0 stays.
        QTest::newRow("unexcused above the total") << "uFS" << 10 << "3"
                                                   << ""
                                                   << "0"
                                                   << "uFehlstd"
                                                   << "0" << noAbs << QStringList{};
        QTest::newRow("warning") << "M." << 10 << "+"
                                 << ""
                                 << "+"
                                 << "Warnung"
                                 << "+"
                                 << "" << QStringList{"Leistungsdaten ändern: Warnung: - -> +"};
        // Row 12's warning "+" becomes a single blank in the cell and in the field, and the
        // protocol shows "+ -> x".
        QTest::newRow("warning emptied") << "M." << 12 << ""
                                         << ""
                                         << " "
                                         << "Warnung"
                                         << " "
                                         << "" << QStringList{"Leistungsdaten ändern: Warnung: + -> x"};
        // Only the first character of a warning counts: "+x" is stored as "+".
        QTest::newRow("warning: first character only")
            << "M." << 10 << "+x"
            << ""
            << "+"
            << "Warnung"
            << "+"
            << "" << QStringList{"Leistungsdaten ändern: Warnung: - -> +"};
        // A warning accepts only "+" or "-"; the balloon lists them, and the stored "-" stays.
        QTest::newRow("warning refused") << "M." << 10 << "x"
                                         << ""
                                         << "-"
                                         << "Warnung"
                                         << "-"
                                         << "Erlaubte Einträge: \"+\", \"-\"!" << QStringList{};
        // The aliases "fa" and "fua" are stored as "FFU" and "FUF".
        QTest::newRow("assignment alias FA")
            << "Zuw." << 10 << "fa"
            << ""
            << "FFU"
            << "Zuweisung"
            << "FFU"
            << "" << QStringList{"Leistungsdaten ändern: Zuweisung: x -> FFU"};
        QTest::newRow("assignment alias FUA")
            << "Zuw." << 10 << "fua"
            << ""
            << "FUF"
            << "Zuweisung"
            << "FUF"
            << "" << QStringList{"Leistungsdaten ändern: Zuweisung: x -> FUF"};
        // "EGS1" is refused when typed, although insertChooses shows that the Insert list offers
        // it.
        QTest::newRow("assignment typed EGS1")
            << "Zuw." << 10 << "EGS1"
            << ""
            << ""
            << "Zuweisung"
            << ""
            << "Erlaubte Einträge: \"E\", \"G\", \"FFU\", \"FUF\"!" << QStringList{};
        // The partial-grade rows all use Leistung 10, whose partial grade has ID 1 and stored
        // grade "1". Their protocol lines begin "Teilleistungsdaten ändern".
        QTest::newRow("partial grade") << "TLN" << 10 << "2"
                                       << ""
                                       << "2"
                                       << "NotenKrz"
                                       << "2"
                                       << "" << QStringList{"Teilleistungsdaten ändern: NotenKrz: 1 -> 2"};
        QTest::newRow("partial grade refused") << "TLN" << 10 << "9"
                                               << "-"
                                               << "1"
                                               << "NotenKrz"
                                               << "1" << noNote << QStringList{};
        // The partial remark of ID 1 starts as "sauber gelöst".
        QTest::newRow("partial remark")
            << "TLB" << 10 << "neu"
            << ""
            << "neu"
            << "Bemerkung"
            << "neu"
            << "" << QStringList{"Teilleistungsdaten ändern: Bemerkung: sauber gelöst -> neu"};
    }

    void typedEntries()
    {
        QFETCH(QString, column);
        QFETCH(int, leistung);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, balloon);
        QFETCH(QStringList, lines);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, leistung);
        // "-" scripts a cancelled list, any other non-empty answer scripts a pick, and no answer
        // means that no list may open: AuswahlScript then has nothing to answer.
        QList<AuswahlScript::Answer> answers;
        if (answer == "-")
            answers.append(AuswahlScript::Answer{AuswahlScript::Abbrechen, {}});
        else if (!answer.isEmpty())
            answers.append(AuswahlScript::Answer{AuswahlScript::Uebernehmen, {answer}});
        AuswahlScript lists(answers);
        // Records every box. The test expects none, since refusals here appear only as balloons.
        ScriptedMessages msgs;
        const bool partial = column.startsWith("TL");
        // Byte snapshot taken before typing; it is compared at the end when no change is expected.
        const QByteArray before = readAll(m_fn);

        QVERIFY(type(*w, col(column), r, typed));

        // Exactly one list for the rows that script an answer and none for the others, with every
        // scripted answer used.
        QCOMPARE(lists.Asked.size(), answer.isEmpty() ? 0 : 1);
        QCOMPARE(lists.Remaining(), 0);
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(g->cell(col(column), r), cell);
        // Partial-grade rows read Teilleistungen ID 1, since all of them use Leistung 10.
        const QString got = partial ? tl(leistung == 10 ? 1 : 0, field) : ld(leistung, field);
        QCOMPARE(got, value);
        QCOMPARE(g->balloonVisible(), !balloon.isEmpty());
        if (!balloon.isEmpty()) {
            QCOMPARE(g->balloonTitle(), QStringLiteral("Ungültiger Eintrag"));
            QCOMPARE(g->balloonText(), balloon);
        }
        // Each expected line is the pupil text of the row followed by the message of the data row.
        QStringList expected;
        for (const QString &l : lines)
            expected << w->GetSchuelerInfo(r, true, true) + l;
        QCOMPARE(protocol(), expected);
        // No protocol line means no write at all. A logged change also sets Modifiziert on the
        // record that changed.
        if (lines.isEmpty())
            QCOMPARE(readAll(m_fn), before); // nothing written, not even a flag
        else if (partial)
            QCOMPARE(tl(1, "Modifiziert"), QStringLiteral("True"));
        else
            QCOMPARE(ld(leistung, "Modifiziert"), QStringLiteral("True"));
        closeQuietly(w);
    }

    // Grade and points are coupled: the other one is stored and shown after the post.
    void gradeAndPointsCouple_data()
    {
        // Every row types into Leistung 13 (grade "2", points "11") and expects both fields and
        // both cells to hold the coupled pair.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("punkte");
        QTest::newRow("grade sets points") << "Note"
                                           << "1"
                                           << "1"
                                           << "14";
        // "nb" is stored as "NB" with points "--", a grade that has no points value.
        QTest::newRow("grade without points") << "Note"
                                              << "nb"
                                              << "NB"
                                              << "--";
        QTest::newRow("points set grade") << "Pkte."
                                          << "05"
                                          << "4"
                                          << "05";
        // Points "12" give the tendency grade "2+".
        QTest::newRow("points of no grade") << "Pkte."
                                            << "12"
                                            << "2+"
                                            << "12";
    }

    void gradeAndPointsCouple()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        QFETCH(QString, punkte);
        auto w = open();
        const int r = rowOf(*w, 13);
        QVERIFY(type(*w, col(column), r, typed));
        QCOMPARE(ld(13, "NotenKrz"), note);
        QCOMPARE(ld(13, "Punkte"), punkte);
        QCOMPARE(w->asgLeistungsdaten->cell(col("Note"), r), note);
        QCOMPARE(w->asgLeistungsdaten->cell(col("Pkte."), r), punkte);
        // The lists keep what was read when the file was opened.
        QCOMPARE(JQVDat.lstLeistungen[w->GetLeistungIndex(r)].NotenKrz, QStringLiteral("2"));
        closeQuietly(w);
    }

    void partialGradeStampsDateTeacherAndFlag_data()
    {
        // lehrerId is written into the file; recorded is the Lehrer_ID expected on the changed
        // partial grade.
        QTest::addColumn<int>("lehrerId");
        QTest::addColumn<int>("recorded");
        QTest::newRow("file names a teacher") << 42 << 42;
        // A file with teacher id 0 leads to 7 being stamped; the value is taken as the test states
        // it.
        QTest::newRow("file names none") << 0 << 7;
    }

    void partialGradeStampsDateTeacherAndFlag()
    {
        QFETCH(int, lehrerId);
        QFETCH(int, recorded);
        auto w = open(lehrerId);
        // Types "3" into the first partial-grade column of Leistung 10, which is Teilleistungen ID
        // 1.
        QVERIFY(type(*w, TestTLN(), rowOf(*w, 10), "3"));
        QCOMPARE(tl(1, "NotenKrz"), QStringLiteral("3"));
        db::Table t(dmJQV->conGVQ, "Teilleistungen");
        t.open();
        QVERIFY(t.locate("ID", 1));
        // Datum is compared with the fixed clock in days, so the stamp comes from the program's
        // clock at the time of the save.
        QCOMPARE(t.asDateTime("Datum"), os::toDays(kNow));
        QCOMPARE(t.asInteger("Lehrer_ID"), recorded);
        QVERIFY(t.asBoolean("Modifiziert"));
        // The partial grade of the same kind in another row is left alone.
        QVERIFY(t.locate("ID", 3));
        QVERIFY(!t.asBoolean("Modifiziert"));
        closeQuietly(w);
    }

    // One entry that opens the list is saved once, although the list takes the focus.
    void listDuringCommitSavesOnce()
    {
        auto w = open();
        focusGrid(*w);
        AuswahlScript lists({{AuswahlScript::Uebernehmen, {"4"}}});
        QVERIFY(type(*w, col("Note"), rowOf(*w, 10), "2+"));
        QCOMPARE(lists.Asked.size(), 1);
        QCOMPARE(lists.Asked[0].Caption, QStringLiteral("Noten"));
        QCOMPARE(lists.Asked[0].Titles, (QStringList{"Krz.", "Bezeichnung", "Zeugnisbez."}));
        QCOMPARE(lists.Asked[0].Entries.size(), 9); // grades of kind N only
        QCOMPARE(protocol().size(), 1);
        QCOMPARE(ld(10, "NotenKrz"), QStringLiteral("4"));
        closeQuietly(w);
    }

    void quickEntry()
    {
        auto w = open();
        // Quick entry: once a grade is complete, the next keys go into the next shown row's
        // editor.
        JQVDat.NotenSchnellEingeben = true;
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int meierM = rowOf(*w, 13), meierPH = rowOf(*w, 16);
        // Rows 13 and 16 are next to each other in display order, which the checks below depend
        // on.
        QCOMPARE(g->displayRow(meierPH), g->displayRow(meierM) + 1);

        // '2+3' in a middle row: '2+' here, '3' in the next row's editor, not in its cell.
        QVERIFY(g->editCell(col("Note"), meierM));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), "2+3");
        QCoreApplication::processEvents();
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("2+"));
        QCOMPARE(g->cell(col("Note"), meierM), QStringLiteral("2+"));
        QCOMPARE(g->currentRow(), meierPH);
        QVERIFY(g->isEditing());
        QCOMPARE(qobject_cast<QLineEdit *>(g->editor())->text(), QStringLiteral("3"));
        QCOMPARE(g->cell(col("Note"), meierPH), QStringLiteral("3")); // as loaded
        // Esc drops the carried grade: nothing changes.
        QTest::keyClick(g->editor(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!g->isEditing());
        QCOMPARE(ld(16, "Modifiziert"), QStringLiteral("False"));

        // '56' in the last row stores '5' only.
        QVERIFY(g->editCell(col("Note"), meierPH));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), "56");
        QTest::keyClick(g->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ld(16, "NotenKrz"), QStringLiteral("5"));
        QCOMPARE(g->cell(col("Note"), meierPH), QStringLiteral("5"));

        // '45' again, left with Esc: a later entry in another column of the row is not taken
        // for the carried grade.
        QVERIFY(g->editCell(col("Note"), meierPH));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), "45");
        QTest::keyClick(g->editor(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(g->editCell(col("FS"), meierPH));
        QTest::keyClick(g->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ld(16, "Fehlstd"), QStringLiteral("1"));
        QCOMPARE(g->cell(col("FS"), meierPH), QStringLiteral("1"));
        closeQuietly(w);
    }

    // A first grade that is refused, or whose list is cancelled or closed, ends the quick entry:
    // no second grade waits in the next pupil's editor for a Return.
    void quickEntryEndsWithARefusedFirstGrade_data()
    {
        // Each pair is adjacent in display order: 14 then 11, and 12 then 10.
        QTest::addColumn<int>("first"); // Leistung_ID of the row typed into
        QTest::addColumn<int>("next");  // of the row shown after it
        QTest::addColumn<int>("list");  // -1 no list, else how the list ends
        // In year 4 a "1-" is refused without a list; on row 12 the list that opens ends with
        // cancel or close.
        QTest::newRow("year 4: refused without a list") << 14 << 11 << -1;
        QTest::newRow("list cancelled") << 12 << 10 << int(AuswahlScript::Abbrechen);
        QTest::newRow("list closed") << 12 << 10 << int(AuswahlScript::Schliessen);
    }

    void quickEntryEndsWithARefusedFirstGrade()
    {
        QFETCH(int, first);
        QFETCH(int, next);
        QFETCH(int, list);
        auto w = open();
        JQVDat.NotenSchnellEingeben = true;
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int r = rowOf(*w, first), n = rowOf(*w, next);
        QCOMPARE(g->displayRow(n), g->displayRow(r) + 1);
        const QString firstBefore = ld(first, "NotenKrz"), nextBefore = ld(next, "NotenKrz");
        const QString nextCell = g->cell(col("Note"), n);
        QList<AuswahlScript::Answer> answers;
        // The list value is cast back to AuswahlScript::Ende, the way the scripted list ends.
        if (list >= 0)
            answers << AuswahlScript::Answer{AuswahlScript::Ende(list), {}};
        AuswahlScript lists(answers);
        QVERIFY(g->editCell(col("Note"), r));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        // "1-" is the refused first grade; "5" would be the carried second grade if quick entry
        // went on.
        QTest::keyClicks(g->editor(), "1-5");
        QCoreApplication::processEvents();
        QCOMPARE(lists.Asked.size(), list >= 0 ? 1 : 0);
        QCOMPARE(g->balloonText(), QStringLiteral("Note wurde nicht gespeichert"));
        // After the refusal, the current row stays on the typed row rather than moving to the next
        // pupil.
        QCOMPARE(g->currentRow(), r);
        // Whatever is open now, Return must not store a grade for the next pupil.
        QWidget *target = g->editor() ? g->editor() : static_cast<QWidget *>(g->view());
        if (auto *e = qobject_cast<QLineEdit *>(g->editor()))
            QVERIFY(!e->text().endsWith(QLatin1Char('5')));
        QTest::keyClick(target, Qt::Key_Return);
        QCoreApplication::processEvents();
        // After the Return, both rows keep their grades, the next row is unflagged, and its cell
        // is unchanged.
        QCOMPARE(ld(first, "NotenKrz"), firstBefore);
        QCOMPARE(ld(next, "NotenKrz"), nextBefore);
        QCOMPARE(ld(next, "Modifiziert"), QStringLiteral("False"));
        QCOMPARE(g->cell(col("Note"), n), nextCell);
        closeQuietly(w);
    }

    // The balloon of a refused entry gives way: the next key, click or cell change closes it,
    // and so do a few seconds; the event that ended the refused edit does not.
    void balloonGivesWay_data()
    {
        // Four ways to dismiss the balloon, each checked after a refused warning entry.
        QTest::addColumn<QString>("how");
        QTest::newRow("key") << "key";
        QTest::newRow("click on another widget") << "click";
        QTest::newRow("cell change") << "cell change";
        QTest::newRow("time") << "time";
    }

    void balloonGivesWay()
    {
        QFETCH(QString, how);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int r = rowOf(*w, 10);
        // "x" is refused as a warning, which leaves the balloon shown.
        QVERIFY(type(*w, col("M."), r, "x"));
        QVERIFY(g->balloonVisible());
        QCOMPARE(g->balloonTitle(), QStringLiteral("Ungültiger Eintrag"));
        // Left by moving down: the balloon stays for the entry it speaks of.
        QVERIFY(g->editCell(col("M."), r));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), "y");
        QTest::keyClick(g->editor(), Qt::Key_Down);
        QVERIFY(g->balloonVisible());
        QCoreApplication::processEvents();
        QVERIFY(g->balloonVisible());
        if (how == "key")
            QTest::keyClick(g->view(), Qt::Key_Right);
        else if (how == "click")
            QTest::mouseClick(w->ChartLDVerteilung->viewport(), Qt::LeftButton);
        else if (how == "cell change")
            g->setCurrentCell(col("Note"), rowOf(*w, 13));
        if (how == "time") {
            // Halfway through Balloon::TimeoutMs it is still shown, and it must vanish within
            // another full timeout.
            QTest::qWait(grid::Balloon::TimeoutMs / 2);
            QVERIFY(g->balloonVisible());
            QTRY_VERIFY_WITH_TIMEOUT(!g->balloonVisible(), grid::Balloon::TimeoutMs);
        } else {
            QVERIFY(!g->balloonVisible());
        }
        closeQuietly(w);
    }

    // A refused entry left with Tab ends as with Return: the current cell stays, the editor
    // closes on the old value, the balloon says why; nothing reaches the file and the console
    // stays quiet (any Qt warning fails the test), also after what the refusal left for later.
    void refusedEntryLeftWithTabStays_data()
    {
        // Every case runs once for each of Return, Tab and Backtab, which gives twelve rows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("list"); // a selection list is offered and cancelled
        QTest::addColumn<QString>("balloon");
        const QString noNote = "Note wurde nicht gespeichert";
        for (const char *key : {"Return", "Tab", "Backtab"}) {
            const QString k = QString::fromLatin1(key);
            QTest::addRow("%s: 7 in year 4", key) << k << "Note" << 14 << "7" << false << noNote;
            QTest::addRow("%s: 7 in Sek I, list cancelled", key)
                << k << "Note" << 10 << "7" << true << noNote;
            QTest::addRow("%s: 2- in Sek I, list cancelled", key)
                << k << "Note" << 10 << "2-" << true << noNote;
            QTest::addRow("%s: x as a warning", key)
                << k << "M." << 10 << "x" << false << "Erlaubte Einträge: \"+\", \"-\"!";
        }
    }

    void refusedEntryLeftWithTabStays()
    {
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(int, leistung);
        QFETCH(QString, typed);
        QFETCH(bool, list);
        QFETCH(QString, balloon);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int r = rowOf(*w, leistung);
        const int c = col(column);
        const QByteArray before = readAll(m_fn);
        const QString cellBefore = g->cell(c, r);
        QList<AuswahlScript::Answer> answers;
        if (list)
            answers << AuswahlScript::Answer{AuswahlScript::Abbrechen, {}};
        AuswahlScript lists(answers);
        QVERIFY(g->editCell(c, r));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), typed);
        // Backtab is sent with Shift, as a keyboard delivers it.
        QTest::keyClick(g->editor(),
                        key == "Return" ? Qt::Key_Return
                        : key == "Tab"  ? Qt::Key_Tab
                                        : Qt::Key_Backtab,
                        key == "Backtab" ? Qt::ShiftModifier : Qt::NoModifier);
        // Several short waits let deferred work from the refusal run, so any Qt warning it raises
        // fails the test.
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);

        QCOMPARE(lists.Asked.size(), list ? 1 : 0);
        // The current cell stays where it was, even for Tab and Backtab, which would otherwise
        // move it.
        QCOMPARE(g->currentColumn(), c);
        QCOMPARE(g->currentRow(), r);
        QVERIFY(!g->isEditing());
        QCOMPARE(g->cell(c, r), cellBefore);
        QVERIFY(g->balloonVisible());
        QCOMPARE(g->balloonTitle(), QStringLiteral("Ungültiger Eintrag"));
        QCOMPARE(g->balloonText(), balloon);
        QCOMPARE(readAll(m_fn), before);
        // An empty list, since open() removed the protocol and the refusal writes no line.
        QCOMPARE(protocol(), QStringList{});
        closeQuietly(w);
    }

    // The grade rule reads a row's kind of course from its grade row, not from the grid: with
    // the "Art" column moved, hidden, sorted by or showing another text, a whole-group row still
    // takes "NT" and offers its own keys on the keypad, and a plain lower-school row still
    // takes "3".
    void ratingRuleReadsTheGradeRow_data()
    {
        // Four ways of changing the Art column, each tried on the whole-group row 11 and the plain
        // row 10.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("wholeGroup");
        for (const char *change : {"moved", "hidden", "sorted by", "other text"}) {
            QTest::addRow("%s, whole-group course", change) << change << 11 << "nt"
                                                            << "NT" << true;
            QTest::addRow("%s, plain course", change) << change << 10 << "3"
                                                      << "3" << false;
        }
    }

    void ratingRuleReadsTheGradeRow()
    {
        QFETCH(QString, change);
        QFETCH(int, leistung);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, wholeGroup);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int art = JQVDat.Spalten.Art;
        QVERIFY(art >= 0);
        // Before the change, the Art column reads "AGGT" on row 11 and "PUK" on row 10.
        QCOMPARE(g->cell(art, rowOf(*w, leistung)),
                 wholeGroup ? QStringLiteral("AGGT") : QStringLiteral("PUK"));
        // "other text" swaps those two texts in the grid only, so a rule that read the grid would
        // choose wrongly.
        if (change == "moved")
            g->moveColumn(art, 1);
        else if (change == "hidden")
            g->setColumnHidden(art, true);
        else if (change == "sorted by")
            g->sortByColumn(art, false);
        else
            g->setCell(art, rowOf(*w, leistung), wholeGroup ? QStringLiteral("PUK") : QStringLiteral("AGGT"));
        // The row is looked up only after the change, so it comes from the grid as the change left
        // it.
        const int r = rowOf(*w, leistung);

        // Opening the keypad on the current cell shows which grade set it chose. It is compared by
        // identity with the whole-group set.
        JQVDat.NotenEingabeHilfe = true;
        g->setCurrentCell(col("Note"), r);
        w->UpdateNotenEingabeHilfe(-1);
        QVERIFY(fNotenEingabeHilfe);
        const bool keypadWholeGroup = fNotenEingabeHilfe->AuswahlNoten == fNotenEingabeHilfe->NotenAuswahlAG;
        ::CloseNotenEingabeHilfe();
        JQVDat.NotenEingabeHilfe = false;
        QCOMPARE(keypadWholeGroup, wholeGroup);

        // An AuswahlScript with no answers: a list must not open, and Asked would record one if it
        // did.
        AuswahlScript lists({});
        ScriptedMessages msgs;
        QVERIFY(type(*w, col("Note"), r, typed));
        QCOMPARE(lists.Asked.size(), 0);
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(ld(leistung, "NotenKrz"), stored);
        QCOMPARE(g->cell(col("Note"), r), stored);
        closeQuietly(w);
    }

    // A click on a cell under the balloon reaches the cell.
    void balloonLetsClicksThrough()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int r = rowOf(*w, 10);
        QVERIFY(type(*w, col("M."), r, "x"));
        QCoreApplication::processEvents();
        auto *balloon = g->findChild<grid::Balloon *>();
        QVERIFY(balloon && balloon->isVisible());
        // Just inside the balloon's top edge: the row below the refused cell.
        const QPoint at = balloon->mapToGlobal(QPoint(12, 4));
        QWidget *viewport = g->view()->viewport();
        QVERIFY(viewport->rect().contains(viewport->mapFromGlobal(at)));
        const QModelIndex beneath = g->view()->indexAt(viewport->mapFromGlobal(at));
        QVERIFY(beneath.isValid());
        // The view's model row is shifted by the fixed rows to a grid display row, and then mapped
        // to the real row that currentRow() reports.
        const int cellRow = g->realRow(beneath.row() + g->fixedRows());
        QVERIFY(cellRow != r);
        // The click goes to the top-level window under that point, which is where a real click
        // would land.
        QWindow *window = QGuiApplication::topLevelAt(at);
        QVERIFY(window);
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(at));
        QCoreApplication::processEvents();
        QCOMPARE(g->currentRow(), cellRow);
        QCOMPARE(g->currentColumn(), beneath.column());
        QVERIFY(!g->balloonVisible());
        closeQuietly(w);
    }

    // Every action that closes, reloads or replaces the file ends a running edit first, as
    // closing the window does: a valid entry is saved, a refused one keeps the file and the
    // action does nothing.
    void fileActionsEndTheOpenEdit_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        // Seven actions, each run once with a valid entry ("+") and once with a refused one ("x").
        for (const char *a : {"close", "open", "backup", "restore", "reload", "settings", "import"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, valid").arg(a))) << QString::fromLatin1(a) << "+";
            QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(a))) << QString::fromLatin1(a) << "x";
        }
    }

    void fileActionsEndTheOpenEdit()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        const bool valid = typed == "+";
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        QVERIFY(g->editCell(col("M."), rowOf(*w, 10)));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), typed);

        // Boxes, file dialogs, the settings dialog and the import dialog are all scripted.
        // OpenFileScript cancels and records each request.
        ScriptedMessages msgs;
        OpenFileScript files; // cancelled
        int dialogs = 0;
        // The settings handler returns 2 and the import handler returns mrClose. Both count their
        // calls and are put back once the action has run.
        JQVParaHandler previousPara = SetJQVParaHandler([&](TFJQVPara &) {
            ++dialogs;
            return 2;
        });
        LDImportHandler previousImport = SetLDImportHandler([&](TfLDImport &) {
            ++dialogs;
            return int(TfLDImport::mrClose);
        });
        const QHash<QString, QAction *> actions{
            {"close", w->Action_GVQDateiClose},    {"open", w->Action_GVQDateiOpen},
            {"backup", w->Action_NotendateiStore}, {"restore", w->Action_NotendateiRestore},
            {"reload", w->Action_LDEdit},          {"settings", w->Action_JQVParaEdit},
            {"import", w->Action_LDImport}};
        // The action runs with the warning editor still open on row 10.
        actions.value(action)->trigger();
        QCoreApplication::processEvents();
        SetJQVParaHandler(previousPara);
        SetLDImportHandler(previousImport);

        QVERIFY(!g->isEditing());
        // A valid entry is saved first, with the "saved" notice as the first box and its "Warnung:
        // - -> +" line in the protocol.
        if (valid) {
            QVERIFY(!msgs.shown().isEmpty());
            QCOMPARE(msgs.shown().first().Instruction + msgs.shown().first().Content,
                     QStringLiteral("Bearbeitungsmodus - Leistungsdaten wurden gespeichert"));
            const QStringList lines = protocol();
            QVERIFY2(!lines.filter(QStringLiteral("Warnung: - -> +")).isEmpty(),
                     qPrintable(lines.join('\n')));
        } else {
            // Nothing of the action ran: no question, no dialog, the file open as it was.
            QCOMPARE(msgs.shown().size(), 0);
            QCOMPARE(files.requests.size(), 0);
            QCOMPARE(dialogs, 0);
            QVERIFY(w->LD_Gelesen);
            QVERIFY(JQVDat.IsOpenDBGVQ);
            QCOMPARE(g->balloonText(), QStringLiteral("Erlaubte Einträge: \"+\", \"-\"!"));
            QCOMPARE(g->cell(col("M."), rowOf(*w, 10)), QStringLiteral("-"));
            QCOMPARE(ld(10, "Warnung"), QStringLiteral("-"));
        }
        // Actions such as close or open may leave no file loaded. In that case the window is
        // closed directly instead of through closeQuietly.
        if (w->LD_Gelesen && JQVDat.IsOpenDBGVQ)
            closeQuietly(w);
        else {
            ScriptedMessages quiet;
            w->close();
            w.reset();
        }
    }

    // The carried grade goes to the next row shown, past rows a filter hides.
    void quickEntrySkipsFilteredRows()
    {
        auto w = open();
        JQVDat.NotenSchnellEingeben = true;
        grid::Grid *g = w->asgLeistungsdaten;
        // A filter on the Fach column keeping only "SU" and "M" hides row 11, the row right after
        // 14.
        g->addFilter({JQVDat.Spalten.Fach, QString(), false, {"SU", "M"}});
        g->setFilterActive(true);
        const int klein = rowOf(*w, 14), abelD = rowOf(*w, 11), abelM = rowOf(*w, 12);
        QCOMPARE(abelD, klein + 1);
        QVERIFY(!g->isRowShown(abelD));
        focusGrid(*w);
        QVERIFY(g->editCell(col("Note"), klein));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        // "3" is saved on row 14, and the carried "4" skips the hidden row 11 to open on row 12.
        QTest::keyClicks(g->editor(), "34");
        QCoreApplication::processEvents();
        QCOMPARE(ld(14, "NotenKrz"), QStringLiteral("3"));
        QCOMPARE(g->currentRow(), abelM);
        QVERIFY(g->isEditing());
        QTest::keyClick(g->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ld(12, "NotenKrz"), QStringLiteral("4"));
        QCOMPARE(ld(11, "NotenKrz"), QStringLiteral("E2"));
        closeQuietly(w);
    }

    // On rows a header click sorted, every way of entering a grade reaches the pupil of its
    // row, quick entry and the keypad go on to the next row shown, the rows stay where the
    // sort put them, and the groups and the distribution count what a fresh load counts.
    void entryOnASortedGrid()
    {
        auto w = open();
        JQVDat.NotenSchnellEingeben = true;
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        // Group list taken before sorting. The sort must not change it.
        const QStringList groups = JQVDat.slLeistungsGruppen;
        QHeaderView *h = g->fixedColumnView()->horizontalHeader();
        const int name = col("Name");
        // A click in the middle of the Name header section of the fixed-column view sorts the grid
        // by that column.
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(name) + h->sectionSize(name) / 2, h->height() / 2));
        // Leistung ids in display order, starting at display row 1.
        auto shownIds = [&] {
            QList<int> out;
            for (int d = 1; d < g->shownRowCount(); ++d)
                out << w->GetLeistungID(g->realRow(d));
            return out;
        };
        const QList<int> sorted{11, 12, 14, 13, 16, 10};
        QCOMPARE(shownIds(), sorted);
        QCOMPARE(JQVDat.slLeistungsGruppen, groups);

        ScriptedMessages msgs;
        // A typed grade after sorting reaches the pupil of its own row.
        QVERIFY(type(*w, col("Note"), rowOf(*w, 10), "4"));
        QCOMPARE(ld(10, "NotenKrz"), QStringLiteral("4"));

        // Abel's M is followed by Klein in the sorted rows (by Zett in class order).
        QVERIFY(g->editCell(col("Note"), rowOf(*w, 12)));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), "23");
        QCoreApplication::processEvents();
        QCOMPARE(ld(12, "NotenKrz"), QStringLiteral("2"));
        QCOMPARE(g->currentRow(), rowOf(*w, 14));
        QVERIFY(g->isEditing());
        QTest::keyClick(g->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ld(14, "NotenKrz"), QStringLiteral("3"));
        QCOMPARE(ld(10, "NotenKrz"), QStringLiteral("4"));

        // The keypad on Klein: its grade there, then on to Meier's M.
        JQVDat.NotenEingabeHilfe = true;
        g->setCurrentCell(col("Note"), rowOf(*w, 14));
        w->UpdateNotenEingabeHilfe(-1);
        QVERIFY(fNotenEingabeHilfe);
        QTest::mouseClick(fNotenEingabeHilfe->Button(QStringLiteral("5")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(ld(14, "NotenKrz"), QStringLiteral("5"));
        QCOMPARE(g->currentRow(), rowOf(*w, 13));
        ::CloseNotenEingabeHilfe();
        JQVDat.NotenEingabeHilfe = false;
        QCOMPARE(msgs.shown().size(), 0);

        QCOMPARE(shownIds(), sorted);
        QCOMPARE(JQVDat.slLeistungsGruppen, groups);
        // The distribution and group figures after the edits are compared with those of a reload,
        // which counts from the file afresh.
        const tNotenverteilung counted = JQVDat.NotenVerteilung;
        QStringList figures;
        for (int r = 1; r < w->asgLeistungsgruppen->rowCount(); ++r)
            for (int c = 0; c < w->asgLeistungsgruppen->columnCount(); ++c)
                figures << w->asgLeistungsgruppen->cell(c, r);
        {
            ScriptedMessages quiet;
            w->Action_LDEdit->trigger();
        }
        QVERIFY(w->LD_Gelesen);
        QCOMPARE(JQVDat.NotenVerteilung, counted);
        QStringList fresh;
        for (int r = 1; r < w->asgLeistungsgruppen->rowCount(); ++r)
            for (int c = 0; c < w->asgLeistungsgruppen->columnCount(); ++c)
                fresh << w->asgLeistungsgruppen->cell(c, r);
        QCOMPARE(figures, fresh);
        closeQuietly(w);
    }

    // Delete in a column with a filter condition deletes nothing.
    void deleteKeyLeavesFilteredColumnsAlone()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        // A filter on the Note column keeping "2"; Delete in that column must neither ask nor
        // clear row 10's "2".
        g->addFilter({col("Note"), QString(), false, {"2"}});
        g->setFilterActive(true);
        focusGrid(*w);
        g->setCurrentCell(col("Note"), rowOf(*w, 10));
        ScriptedMessages msgs;
        QTest::keyClick(g->view(), Qt::Key_Delete);
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(ld(10, "NotenKrz"), QStringLiteral("2"));
        closeQuietly(w);
    }

    // F5 refreshes the status bar while the open action, which owns the key, is disabled.
    void f5RefreshesTheStatusBar()
    {
        auto w = open();
        focusGrid(*w);
        // With the open action disabled, F5 still has to reach the status bar refresh.
        w->Action_GVQDateiOpen->setEnabled(false);
        // Points the grade file name at a missing file, so a refresh changes the status text to
        // the "nicht gefunden" message.
        JQVDat.NotenDateiFN = m_p->dir.filePath("fehlt.gvq");
        const QString expected = "Notendatei " + JQVDat.NotenDateiFN + " nicht gefunden";
        QVERIFY(w->StatusPanel1->text() != expected);
        QTest::keyClick(w->asgLeistungsdaten->view(), Qt::Key_F5);
        QCOMPARE(w->StatusPanel1->text(), expected);
        closeQuietly(w);
    }

    void quickEntryIntoAFixedRowOpensNoEditor()
    {
        auto w = open();
        JQVDat.NotenSchnellEingeben = true;
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        const int meierM = rowOf(*w, 13), meierPH = rowOf(*w, 16);
        // Row 16 is fixed only in the grid. Its loaded "3" stays, and it is not flagged as
        // modified.
        g->setCell(col("Fx."), meierPH, "x");
        QVERIFY(g->editCell(col("Note"), meierM));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        // "3" is saved on row 13. The carried "4" finds row 16 fixed, so no editor opens and
        // nothing is carried.
        QTest::keyClicks(g->editor(), "34");
        QCoreApplication::processEvents();
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("3"));
        QVERIFY(!g->isEditing());
        QCOMPARE(g->cell(col("Note"), meierPH), QStringLiteral("3"));
        QCOMPARE(ld(16, "Modifiziert"), QStringLiteral("False"));
        closeQuietly(w);
    }

    // Insert chooses from a list; the Delete key deletes after its question.
    void insertChooses_data()
    {
        // A negative Leistung means the row with the absolute id, marked fixed first. An empty
        // caption means no list may open.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("leistung");
        QTest::addColumn<QString>("caption"); // empty: no list
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("grade") << "Note" << 10 << "Noten"
                               << "4"
                               << "NotenKrz"
                               << "4";
        QTest::newRow("grade of a whole-group course") << "Note" << 11 << "Note wählen"
                                                       << "E1"
                                                       << "NotenKrz"
                                                       << "E1";
        // Picking points "02" on row 13 stores the coupled grade "5".
        QTest::newRow("points") << "Pkte." << 13 << "Punkte"
                                << "02"
                                << "NotenKrz"
                                << "5";
        // The assignment list offers six entries, EGS1 among them.
        QTest::newRow("assignment offers EGS1") << "Zuw." << 10 << "Zuweisung"
                                                << "EGS1"
                                                << "Zuweisung"
                                                << "EGS1";
        // "TL:" selects Teilleistungen ID 1 instead of the row's grade record.
        QTest::newRow("partial grade") << "TLN" << 10 << "Noten"
                                       << "5"
                                       << "TL:NotenKrz"
                                       << "5";
        // The class column and a fixed row open no list, and the grade stays "2".
        QTest::newRow("class column") << "Klasse" << 10 << ""
                                      << ""
                                      << "NotenKrz"
                                      << "2";
        QTest::newRow("fixed row") << "Note" << -10 << ""
                                   << ""
                                   << "NotenKrz"
                                   << "2";
    }

    void insertChooses()
    {
        QFETCH(QString, column);
        QFETCH(int, leistung);
        QFETCH(QString, caption);
        QFETCH(QString, pick);
        QFETCH(QString, field);
        QFETCH(QString, value);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, qAbs(leistung));
        if (leistung < 0)
            g->setCell(col("Fx."), r, "x");
        focusGrid(*w);
        g->setCurrentCell(col(column), r);
        AuswahlScript lists({{AuswahlScript::Uebernehmen, {pick}}});
        // Insert goes to the view. It opens the list without starting an editor.
        QTest::keyClick(g->view(), Qt::Key_Insert);
        QCoreApplication::processEvents();
        QVERIFY(!g->isEditing()); // the key never reaches the grid
        QCOMPARE(lists.Asked.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty())
            QCOMPARE(lists.Asked[0].Caption, caption);
        if (column == "Zuw.")
            QCOMPARE(lists.Asked[0].Entries.size(), 6);
        const QString got = field.startsWith("TL:") ? tl(1, field.mid(3)) : ld(qAbs(leistung), field);
        QCOMPARE(got, value);
        if (!caption.isEmpty())
            QCOMPARE(g->cell(col(column), r), pick);
        // The chart shows the distribution of the grid as it now stands.
        tNotenverteilung fresh;
        QList<tNotenverteilung> groups;
        CalcNotenverteilung(fresh, groups, *g, *w->asgLeistungsgruppen);
        QCOMPARE(w->ChartLDVerteilung->chart()->title(), NotenverteilungTitel(fresh));
        closeQuietly(w);
    }

    void deleteKey_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("leistung");
        // When LoeschenBestaetigen is off, or the Delete key changes nothing, no question is asked
        // and the answer (0) is never used.
        QTest::addColumn<bool>("confirm"); // LoeschenBestaetigen
        QTest::addColumn<int>("answer");   // to the question
        QTest::addColumn<QString>("question");
        // Each entry is "field=value"; an empty value after '=' means an empty field.
        QTest::addColumn<QStringList>("fields"); // field=value after
        QTest::addColumn<QStringList>("lines");
        const int yes = MsgResult::Yes, no = MsgResult::No;
        // Row 13's grade "2" and its points "11" are both cleared, and one protocol line is
        // written for the grade.
        QTest::newRow("grade") << "Note" << 13 << true << yes << "Eingabe löschen?"
                               << QStringList{"NotenKrz=", "Punkte="}
                               << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> x"};
        QTest::newRow("grade, answered No") << "Note" << 13 << true << no << "Eingabe löschen?"
                                            << QStringList{"NotenKrz=2", "Punkte=11"} << QStringList{};
        QTest::newRow("grade without question")
            << "Note" << 13 << false << 0 << "" << QStringList{"NotenKrz=", "Punkte="}
            << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> x"};
        QTest::newRow("points clear the grade")
            << "Pkte." << 13 << true << yes << "Eingabe löschen?" << QStringList{"NotenKrz=", "Punkte="}
            << QStringList{"Leistungsdaten ändern: NotenKrz: 2 -> x"};
        // On row 14, deleting the absences also clears the 5 unexcused, since they may not exceed
        // the total.
        QTest::newRow("absences, both")
            << "FS" << 14 << true << yes << "Fehlstunden löschen?" << QStringList{"Fehlstd=0", "uFehlstd=0"}
            << QStringList{"Leistungsdaten ändern: Fehlstd: 6 -> 0",
                           "Leistungsdaten ändern: uFehlstd: 5 -> 0"};
        // Deleting only the unexcused absences keeps the total of 6.
        QTest::newRow("unexcused") << "uFS" << 14 << true << yes << "Fehlstunden (unentschuldigt) löschen?"
                                   << QStringList{"Fehlstd=6", "uFehlstd=0"}
                                   << QStringList{"Leistungsdaten ändern: uFehlstd: 5 -> 0"};
        // A deleted warning becomes "-", not blank.
        QTest::newRow("warning") << "M." << 12 << true << yes << "Mahnung löschen?"
                                 << QStringList{"Warnung=-"}
                                 << QStringList{"Leistungsdaten ändern: Warnung: + -> -"};
        // Row 12's grade is already empty, so Delete neither asks nor logs anything.
        QTest::newRow("empty grade: nothing")
            << "Note" << 12 << true << yes << "" << QStringList{"NotenKrz="} << QStringList{};
        QTest::newRow("partial remark")
            << "TLB" << 10 << true << yes << "Teilleistung: Bemerkung löschen?"
            << QStringList{"TL:Bemerkung="}
            << QStringList{"Teilleistungsdaten ändern: Bemerkung: sauber gelöst -> x"};
        QTest::newRow("other column: nothing")
            << "Name" << 10 << true << yes << "" << QStringList{"NotenKrz=2"} << QStringList{};
    }

    void deleteKey()
    {
        QFETCH(QString, column);
        QFETCH(int, leistung);
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        auto w = open();
        JQVDat.LoeschenBestaetigen = confirm;
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, leistung);
        const QString cellBefore = g->cell(col(column), r);
        focusGrid(*w);
        g->setCurrentCell(col(column), r);
        ScriptedMessages msgs;
        // Queues the answer that the next question will get.
        msgs.answer(answer);
        QTest::keyClick(g->view(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(msgs.shown().size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content, question);
        for (const QString &fv : fields) {
            // section(1) keeps everything after the first '='. For example, "NotenKrz=" gives the
            // field "NotenKrz" and an empty value.
            const QString f = fv.section('=', 0, 0), v = fv.section('=', 1);
            QCOMPARE(f.startsWith("TL:") ? tl(1, f.mid(3)) : ld(leistung, f), v);
        }
        QStringList expected;
        for (const QString &l : lines)
            expected << w->GetSchuelerInfo(r, true, true) + l;
        QCOMPARE(protocol(), expected);
        // With no change, the cell must still hold what it held. Otherwise each column is checked
        // for its own emptied form.
        if (lines.isEmpty())
            QCOMPARE(g->cell(col(column), r), cellBefore);
        else if (column == "Note" || column == "Pkte.")
            QVERIFY(g->cell(col("Note"), r).isEmpty() && g->cell(col("Pkte."), r).isEmpty());
        else if (column == "FS")
            QVERIFY(g->cell(col("FS"), r) == "0" && g->cell(col("uFS"), r) == "0");
        else if (column == "uFS")
            QCOMPARE(g->cell(col("uFS"), r), QStringLiteral("0"));
        else if (column == "M.")
            QCOMPARE(g->cell(col("M."), r), QStringLiteral("-"));
        else if (column == "TLB")
            QCOMPARE(g->cell(col("TLB"), r), QString());
        closeQuietly(w);
    }

    void copyGrade_data()
    {
        // The grades are listed in the order of ids 10, 11, 12, 13, 16, 14. The answers are given
        // in turn to the boxes that copying raises.
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("grades"); // of rows 10, 11, 12, 13, 16, 14 afterwards
        QTest::addColumn<bool>("skippedBox");
        const int yes = MsgResult::Yes, no = MsgResult::No;
        // Row 11 is a whole-group course: grade "2" is not one of its values.
        QTest::newRow("fill empty cells")
            << 10 << QList<int>{yes, no} << QStringList{"2", "E2", "2", "2", "3", "1"} << false;
        // Overwriting reaches every row except 11, whose whole-group course cannot take "2". A
        // final box then lists the rows that were skipped.
        QTest::newRow("overwrite") << 10 << QList<int>{yes, yes} << QStringList{"2", "E2", "2", "2", "2", "2"}
                                   << true;
        // Cancel at the first question leaves every grade as loaded.
        QTest::newRow("cancelled") << 10 << QList<int>{MsgResult::Cancel}
                                   << QStringList{"2", "E2", "", "2", "3", "1"} << false;
        // Copying from row 12, whose cell holds only blanks, clears all six grades after one Yes.
        QTest::newRow("clear all") << 12 << QList<int>{yes} << QStringList{"", "", "", "", "", ""} << false;
    }

    void copyGrade()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, grades);
        QFETCH(bool, skippedBox);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        focusGrid(*w);
        g->setCurrentCell(col("Note"), rowOf(*w, from));
        if (from == 12)
            g->setCell(col("Note"), rowOf(*w, 12), "  "); // an emptied cell's blanks
        ScriptedMessages msgs;
        for (int a : answers)
            msgs.answer(a);
        w->Action_NoteCopy->trigger();
        const QList<int> ids{10, 11, 12, 13, 16, 14};
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(ld(ids[i], "NotenKrz"), grades[i]);
            if (ids[i] != from)
                QCOMPARE(TrimStr(g->cell(col("Note"), rowOf(*w, ids[i]))), grades[i]);
        }
        // One box per answer, plus the information box when rows were skipped.
        QCOMPARE(msgs.shown().size(), answers.size() + (skippedBox ? 1 : 0));
        if (from == 10)
            QCOMPARE(msgs.shown()[0].Content.isEmpty() ? msgs.shown()[0].Instruction
                                                       : msgs.shown()[0].Content,
                     QStringLiteral("Note '2' auf alle Schüler übertragen?"));
        if (skippedBox) {
            const ShownMessage &m = msgs.last();
            const QString text = m.Content.isEmpty() ? m.Instruction : m.Content;
            QVERIFY2(text.contains("Abel, Bert, Fach: D"), qPrintable(text));
            QCOMPARE(m.Kind, MsgKind::Information);
        }
        closeQuietly(w);
    }

    void copySkipsFixedRowsAndNamesThem()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        // Row 12 is fixed only in the grid. Copying must pass over it even though its grade is
        // empty.
        g->setCell(col("Fx."), rowOf(*w, 12), "x");
        focusGrid(*w);
        g->setCurrentCell(col("Note"), rowOf(*w, 10));
        ScriptedMessages msgs;
        msgs.answer(MsgResult::Yes);
        msgs.answer(MsgResult::No);
        w->Action_NoteCopy->trigger();
        QCOMPARE(ld(12, "NotenKrz"), QString());
        // Two questions and one information box; the last box names row 12's pupil and subject M.
        QCOMPARE(msgs.shown().size(), 3);
        const QString text = msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content;
        QVERIFY2(text.contains("Abel, Bert, Fach: M"), qPrintable(text));
        closeQuietly(w);
    }

    // A row gone from the file: the box and the line, the cells and the file as they were,
    // and no balloon of an earlier refusal.
    void rowGoneFromTheFile()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        {
            // A first entry, refused by cancelling its list, leaves a balloon that is then hidden.
            // The last check shows that the later failure does not bring it back.
            AuswahlScript cancel({AuswahlScript::Answer{AuswahlScript::Abbrechen, {}}});
            QVERIFY(type(*w, col("Note"), r, "9"));
            QVERIFY(g->balloonVisible());
            g->hideBalloon();
        }
        QVERIFY(dmJQV->tblLeistungsdaten.locate("Leistung_ID", 13));
        // Removes row 13's record behind the window's back. The byte snapshot is taken afterwards,
        // so it already includes this removal.
        dmJQV->tblLeistungsdaten.remove();
        QFile::remove(JQVDat.LProtFN);
        const QByteArray before = readAll(m_fn);
        ScriptedMessages msgs;
        QVERIFY(type(*w, col("Note"), r, "3"));
        QCOMPARE(msgs.shown().size(), 1);
        // The error box carries the pupil text as its title and is of kind Error. Its one protocol
        // line joins the instruction and the content with " - ".
        QCOMPARE(msgs.last().Title, w->GetSchuelerInfo(r, true, true));
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Leistungsdaten ändern"));
        QCOMPARE(msgs.last().Content, QStringLiteral("Schülerdaten nicht gefunden"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QCOMPARE(protocol(), QStringList{w->GetSchuelerInfo(r, true, true) +
                                         "Leistungsdaten ändern - Schülerdaten nicht gefunden"});
        QCOMPARE(readAll(m_fn), before);
        QCOMPARE(g->cell(col("Note"), r), QStringLiteral("2"));
        QCOMPARE(g->cell(col("Pkte."), r), QStringLiteral("11"));
        QVERIFY(!g->balloonVisible());
        closeQuietly(w);
    }

    // A partial grade gone from the file since it was loaded: the error box and its line, and
    // the cell as it was.
    void partialGradeGoneFromTheFile()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        const QString before = g->cell(TestTLN(), r);
        QVERIFY(dmJQV->tblTeilLeistungsdaten.locate("ID", 3));
        dmJQV->tblTeilLeistungsdaten.remove();
        QFile::remove(JQVDat.LProtFN);
        ScriptedMessages msgs;
        // The typed value always differs from the cell, so a save of ID 3 is really attempted.
        QVERIFY(type(*w, TestTLN(), r, before == QLatin1String("3") ? "4" : "3"));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Title, w->GetSchuelerInfo(r, true, true));
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Teilleistungsdaten ändern"));
        QCOMPARE(msgs.last().Content, QStringLiteral("Datensatz nicht gefunden"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QCOMPARE(protocol(), QStringList{w->GetSchuelerInfo(r, true, true) +
                                         "Teilleistungsdaten ändern - Datensatz nicht gefunden"});
        QCOMPARE(g->cell(TestTLN(), r), before);
        closeQuietly(w);
    }

    // A delete whose save fails leaves its cells as they were.
    void deleteOfAGoneRowChangesNoCell_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("grade") << "Note";
        QTest::newRow("absences") << "FS";
        QTest::newRow("unexcused") << "uFS";
        QTest::newRow("warning") << "M.";
    }

    void deleteOfAGoneRowChangesNoCell()
    {
        QFETCH(QString, column);
        auto w = open();
        // Without confirmation, Delete acts at once, with no question box before the error.
        JQVDat.LoeschenBestaetigen = false;
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 14);
        // Row 14's warning is set to "+" so the M. case has something to delete.
        g->setCell(col("M."), r, "+");
        QStringList before;
        for (const char *c : {"Note", "Pkte.", "FS", "uFS", "M."})
            before << g->cell(col(c), r);
        QVERIFY(dmJQV->tblLeistungsdaten.locate("Leistung_ID", 14));
        dmJQV->tblLeistungsdaten.remove();
        focusGrid(*w);
        g->setCurrentCell(col(column), r);
        ScriptedMessages msgs;
        QTest::keyClick(g->view(), Qt::Key_Delete);
        // At least one box, the last of which reports the missing record. None of the five cells
        // may change.
        QVERIFY(msgs.shown().size() >= 1);
        QCOMPARE(msgs.last().Content, QStringLiteral("Schülerdaten nicht gefunden"));
        QStringList after;
        for (const char *c : {"Note", "Pkte.", "FS", "uFS", "M."})
            after << g->cell(col(c), r);
        QCOMPARE(after, before);
        closeQuietly(w);
    }

    // Remarks and competences share the field Lernentw; each shows in its own column.
    void remarksAndCompetencesAreStored()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 10);
        // The subject remark and the competences are both written to Lernentw, yet the FB cell
        // keeps the remark after the competences replace the field.
        w->SetFachBemerkung(r, "Arbeitet mit.");
        QCOMPARE(ld(10, "Lernentw"), QStringLiteral("Arbeitet mit."));
        QCOMPARE(g->cell(col("FB"), r), QStringLiteral("Arbeitet mit."));
        // Several competences are stored joined with CRLF into the one field.
        w->SetKompetenzen(r, {"5|M|Rechnen", "5|M|Schätzen|KN:2:X"});
        QCOMPARE(ld(10, "Lernentw"), QStringLiteral("5|M|Rechnen\r\n5|M|Schätzen|KN:2:X"));
        QCOMPARE(g->cell(JQVDat.Spalten.Komp, r), QStringLiteral("5|M|Rechnen\r\n5|M|Schätzen|KN:2:X"));
        QCOMPARE(g->cell(col("FB"), r), QStringLiteral("Arbeitet mit."));
        w->SetTLBemerkung(TestTLB(), r, "nachgereicht");
        QCOMPARE(tl(1, "Bemerkung"), QStringLiteral("nachgereicht"));
        QCOMPARE(g->cell(TestTLB(), r), QStringLiteral("nachgereicht"));
        // Three protocol messages, one for each of the three setters.
        QCOMPARE(readAll(JQVDat.LProtFN).count("<m>"), 3);
        closeQuietly(w);
    }

    // A remark longer than its column: the error box and line, the old cell, the file
    // byte-identical, and the next save does not trip over the refused row. (The cell editor
    // takes no more than the column; here it is widened as one that did not know the column's
    // size, so that the file itself refuses.)
    void overLongRemarkIsRefused()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        // Removes the editor's length limit, so the 300 characters reach the save and the database
        // refuses them.
        g->setMaxLengthHook({});
        const int zett = rowOf(*w, 10);
        const QByteArray before = readAll(m_fn);
        ScriptedMessages msgs;
        QVERIFY(type(*w, TestTLB(), zett, QString(300, 'a')));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Title, w->GetSchuelerInfo(zett, true, true));
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Teilleistungsdaten ändern"));
        QVERIFY(msgs.last().Content.startsWith("Fehlermeldung:\n\n"));
        // The prefix "Fehlermeldung:" plus two newlines is 14 + 2 = 16 characters, so the error
        // text starts at 16.
        const QString error = msgs.last().Content.mid(16);
        QCOMPARE(error, QStringLiteral("Feld 'Bemerkung': Der Text ist zu lang: höchstens 255 Zeichen."));
        QCOMPARE(protocol(), QStringList{w->GetSchuelerInfo(zett, true, true) +
                                         "Teilleistungsdaten ändern - Fehlermeldung: " + error});
        QCOMPARE(readAll(m_fn), before);
        QCOMPARE(g->cell(TestTLB(), zett), QStringLiteral("sauber gelöst"));
        QCOMPARE(tl(1, "Bemerkung"), QStringLiteral("sauber gelöst"));

        msgs.clear();
        // A valid remark on row 13 (ID 3) afterwards is saved without any box, and ID 1 still
        // holds its old remark.
        QVERIFY(type(*w, TestTLB(), rowOf(*w, 13), "kurz"));
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(tl(3, "Bemerkung"), QStringLiteral("kurz"));
        QCOMPARE(tl(1, "Bemerkung"), QStringLiteral("sauber gelöst"));
        closeQuietly(w);
    }

    // No room left for the file (a file-size limit): the error box and line, and nothing of
    // the entry in the file or on screen.
    void fullDiskKeepsEverything()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        const QByteArray before = readAll(m_fn);
        ScriptedMessages msgs;
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // The limit stays on only while typing and is restored before any check, so a failing
        // check cannot leave later tests under it.
        small.rlim_cur = 2048; // the protocol file still fits, a journal page does not
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool typed = type(*w, col("Note"), r, "3");
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(typed);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Leistungsdaten ändern"));
        QVERIFY(msgs.last().Content.startsWith("Fehlermeldung:\n\n"));
        QCOMPARE(protocol(),
                 QStringList{w->GetSchuelerInfo(r, true, true) +
                             "Leistungsdaten ändern - Fehlermeldung: " + msgs.last().Content.mid(16)});
        QCOMPARE(readAll(m_fn), before);
        QCOMPARE(g->cell(col("Note"), r), QStringLiteral("2"));
        QCOMPARE(g->cell(col("Pkte."), r), QStringLiteral("11"));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("2"));
        // With room again nothing of the refused entry comes along with the next save, and
        // the same entry then goes through.
        QVERIFY(type(*w, col("FS"), rowOf(*w, 10), "5"));
        QCOMPARE(ld(10, "Fehlstd"), QStringLiteral("5"));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("2"));
        QVERIFY(type(*w, col("Note"), r, "3"));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("3"));
        closeQuietly(w);
    }

    // The grade file taken away while it is open: the entry is refused with a German word, not
    // written into a file nobody will see again.
    void gradeFileGoneWhileOpen_data()
    {
        // Either the file is removed, or a copy is renamed over its path, which puts a new file
        // with the same bytes at the same name.
        QTest::addColumn<bool>("replaced"); // a copy renamed over it, else removed
        QTest::newRow("removed") << false;
        QTest::newRow("copy renamed over it") << true;
    }

    void gradeFileGoneWhileOpen()
    {
        QFETCH(bool, replaced);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        const QByteArray before = readAll(m_fn);
        if (replaced) {
            const QString copy = m_p->dir.filePath(QStringLiteral("kopie.gvq"));
            QVERIFY(QFile::copy(m_fn, copy));
            // rename replaces the target in one step, so the path never goes missing in between.
            QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_fn).constData()), 0);
        } else {
            QVERIFY(QFile::remove(m_fn));
        }
        ScriptedMessages msgs;
        QVERIFY(type(*w, col("Note"), r, "3"));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Leistungsdaten ändern"));
        // The same German text for both cases; the box is of kind Error.
        QCOMPARE(
            msgs.last().Content,
            QStringLiteral("Fehlermeldung:\n\nDie Notendatei wurde entfernt oder durch eine andere Datei "
                           "ersetzt, während sie geöffnet war. Die Änderung wurde nicht gespeichert."));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        // Refused like any save that fails: the cell and the row the program reads keep the grade.
        QCOMPARE(g->cell(col("Note"), r), QStringLiteral("2"));
        QCOMPARE(g->cell(col("Pkte."), r), QStringLiteral("11"));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("2"));
        // No protocol line may claim the 2 -> 3 change.
        QVERIFY(!protocol().join('\n').contains(QStringLiteral("NotenKrz: 2 -> 3")));
        // The replacing copy must stay byte-identical; the removed file must not be recreated.
        if (replaced)
            QCOMPARE(readAll(m_fn), before);
        else
            QVERIFY(!QFile::exists(m_fn));
        // What was typed waits in the editor, open again on its cell.
        QTRY_VERIFY(g->isEditing());
        QCOMPARE(g->currentRow(), r);
        QCOMPARE(g->currentColumn(), col("Note"));
        auto *e = qobject_cast<QLineEdit *>(g->editor());
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("3"));
        QTest::keyClick(e, Qt::Key_Escape);
        QVERIFY(!g->isEditing());
        closeQuietly(w);
    }

    // The data folder taken away, or made read-only, while the teacher works: the entry is
    // refused in one box that says why, the typed value waits in the editor, and nothing the
    // teacher reads claims a save, though the refusal's own protocol line is lost as well.
    void refusalClaimsNoSave_data()
    {
        QTest::addColumn<bool>("removed"); // else read-only
        QTest::newRow("data folder removed") << true;
        QTest::newRow("data folder read-only") << false;
    }

    void refusalClaimsNoSave()
    {
        QFETCH(bool, removed);
        const QString dir = m_p->dir.path();
        // The read-only case is skipped when making the folder read-only has no effect for this
        // user.
        if (!removed && !ReadOnlyPath(dir).active())
            QSKIP("the file system here lets this user write anything; skipped");
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        // Puts the folder out of reach, removed or read-only. restore() runs before any check, so
        // a failing check cannot leave it that way.
        FolderOutOfReach away(dir, removed);
        QVERIFY(away.active());
        ScriptedMessages msgs;
        const bool typed = type(*w, col("Note"), r, "3");
        QVERIFY(away.restore());
        QVERIFY(typed);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Leistungsdaten ändern"));
        QCOMPARE(msgs.last().Content,
                 removed
                     ? QStringLiteral("Fehlermeldung:\n\nDie Notendatei wurde entfernt oder durch eine "
                                      "andere Datei ersetzt, während sie geöffnet war. Die Änderung wurde "
                                      "nicht gespeichert.")
                     : QStringLiteral("Fehlermeldung:\n\nIn den Ordner '") + dir +
                           QStringLiteral("' darf nicht geschrieben werden (schreibgeschützt oder ohne "
                                          "Schreibrecht)."));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("2"));
        QCOMPARE(g->cell(col("Note"), r), QStringLiteral("2"));
        // Even the refusal's own protocol line could not be written, so the protocol file is still
        // absent.
        QVERIFY(!QFile::exists(JQVDat.LProtFN));
        QTRY_VERIFY(g->isEditing());
        auto *e = qobject_cast<QLineEdit *>(g->editor());
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("3"));
        // With the folder back the same entry goes through, with its line.
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("3"));
        QCOMPARE(protocol(),
                 QStringList{w->GetSchuelerInfo(r, true, true) + "Leistungsdaten ändern: NotenKrz: 2 -> 3"});
        QCOMPARE(msgs.shown().size(), 1);
        closeQuietly(w);
    }

    // The disk fills up between the grade's commit and its protocol line: the grade is stored
    // and shown as stored, the protocol keeps no part of the line, and the teacher learns that
    // the change is saved but not logged.
    void protocolFullAfterTheCommit()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        const int r = rowOf(*w, 13);
        // An old protocol larger than the grade file: under the limit the grade file and its
        // journal may still be written, only the protocol has no room left.
        QByteArray before;
        // Old protocol lines are repeated until the protocol is at least 64 KiB larger than the
        // grade file.
        const QByteArray old("<d>01.02.2025 / 10:00:00</d><m>alte Zeile</m><b></b>\r\n");
        while (before.size() < readAll(m_fn).size() + 64 * 1024)
            before += old;
        {
            QFile f(JQVDat.LProtFN);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        ScriptedMessages msgs;
        bool typed = false;
        {
            // The limit is 30 bytes above the old protocol's size. The grade file and its journal
            // still fit, but the protocol line does not. The limit lasts only while typing.
            FileSizeLimit full(before.size() + 30);
            QVERIFY(full.active());
            typed = type(*w, col("Note"), r, "3");
        }
        QVERIFY(typed);
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("3"));
        QVERIFY(!g->isEditing());
        QCOMPARE(g->cell(col("Note"), r), QStringLiteral("3"));
        QCOMPARE(g->cell(col("Pkte."), r), ld(13, "Punkte"));
        // The protocol is byte-identical, so no part of the line was appended.
        QCOMPARE(readAll(JQVDat.LProtFN), before);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction,
                 QStringLiteral("Die Änderung ist gespeichert, aber ihre Zeile konnte nicht "
                                "in das Protokoll LProt.Dat geschrieben werden."));
        QCOMPARE(msgs.last().Content,
                 QStringLiteral("Fehlermeldung: Auf dem Datenträger ist nicht genug Platz."));
        // With room again the next change gets a line of its own.
        QVERIFY(type(*w, col("Note"), r, "4"));
        QCOMPARE(protocol().last(),
                 w->GetSchuelerInfo(r, true, true) + "Leistungsdaten ändern: NotenKrz: 3 -> 4");
        // The next change appends exactly one line after the old ones, one per CRLF of the old
        // text.
        QCOMPARE(protocol().size(), before.count("\r\n") + 1);
        closeQuietly(w);
    }

    // A protocol that cannot be written (a folder in its place): the changes are saved as
    // always, and the teacher is told once in the run that they are no longer logged.
    void unwritableProtocolIsToldOnce()
    {
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        // A folder at the protocol's path, so every protocol write fails.
        QVERIFY(QDir().mkpath(JQVDat.LProtFN));
        ScriptedMessages msgs;
        QVERIFY(type(*w, col("Note"), rowOf(*w, 13), "3"));
        QVERIFY(type(*w, col("FS"), rowOf(*w, 10), "5"));
        QCOMPARE(ld(13, "NotenKrz"), QStringLiteral("3"));
        QCOMPARE(ld(10, "Fehlstd"), QStringLiteral("5"));
        QCOMPARE(g->cell(col("Note"), rowOf(*w, 13)), QStringLiteral("3"));
        QCOMPARE(g->cell(col("FS"), rowOf(*w, 10)), QStringLiteral("5"));
        // Two saved changes but a single box: the notice is given once, not once per change.
        QCOMPARE(msgs.shown().size(), 1);
        QVERIFY2(msgs.last().Instruction.startsWith(
                     QStringLiteral("Das Protokoll LProt.Dat kann nicht geschrieben werden: ")),
                 qPrintable(msgs.last().Instruction));
        QCOMPARE(msgs.last().Content,
                 QStringLiteral("Die Änderung ist gespeichert, aber nicht protokolliert. Bis das Protokoll "
                                "wieder geschrieben werden kann, wird nichts protokolliert."));
        // The folder is removed again so it does not get in the way of later tests.
        QDir(JQVDat.LProtFN).removeRecursively();
        closeQuietly(w);
    }

    void closingWithOpenEditor_data()
    {
        QTest::addColumn<QString>("typed");
        // "+" is taken and lets the window close. "x" is refused, so close() returns false and the
        // window stays open.
        QTest::addColumn<bool>("closes");
        QTest::newRow("entry taken") << "+" << true;
        QTest::newRow("entry refused") << "x" << false;
    }

    void closingWithOpenEditor()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        auto w = open();
        grid::Grid *g = w->asgLeistungsdaten;
        QVERIFY(g->editCell(col("M."), rowOf(*w, 10)));
        qobject_cast<QLineEdit *>(g->editor())->selectAll();
        QTest::keyClicks(g->editor(), typed);
        ScriptedMessages msgs;
        QCOMPARE(w->close(), closes);
        QCOMPARE(msgs.shown().size(), closes ? 1 : 0);
        if (closes) {
            // The window closed, so it is reset here and closeQuietly is skipped.
            QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content,
                     QStringLiteral("Bearbeitungsmodus - Leistungsdaten wurden gespeichert"));
            w.reset();
            return;
        }
        QVERIFY(w->isVisible());
        QCOMPARE(ld(10, "Warnung"), QStringLiteral("-"));
        closeQuietly(w);
    }

    // Files of other shapes: number columns for the absences, partial grades without the
    // Modifiziert column.
    void otherFileShapesSave_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("numeric") << "numeric";
        QTest::newRow("older") << "older";
    }

    void otherFileShapesSave()
    {
        QFETCH(QString, variant);
        // Built without open(), since these variants are written by fixtures::writeVariant and are
        // loaded behind a password.
        JQVDat = InitialJQVDat();
        auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_p->dir.path()});
        w->show();
        QCoreApplication::processEvents();
        JQVDat.FSSpaltenAnzeigen = JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
        QString fn = fixtures::writeVariant(variant, m_p->dir.path());
        {
            // Answers the password prompt of the load with the fixture's password.
            PasswortEingabeScript login({{fixtures::kLoginPassword, true}});
            ScriptedMessages quiet;
            w->LoadLeistungsdaten(fn);
        }
        QVERIFY(w->LD_Gelesen);
        // Absences must be shown for the FS column to open.
        JQVDat.GVQUserDat.ZeigeFehlStd = true;
        ScriptedMessages msgs;
        const int r = rowOf(*w, 10);
        QVERIFY(type(*w, col("FS"), r, "4"));
        QCOMPARE(ld(10, "Fehlstd"), QStringLiteral("4"));
        // The remark of kind 3 ("Klassenarbeit") of row 10.
        int tlb = -1;
        // Picks the remark column whose kind id is 3. On row 10, that remark is Teilleistungen ID
        // 2.
        for (int c : JQVDat.Spalten.TLBs)
            if (w->GetTLArtID(c) == 3)
                tlb = c;
        QVERIFY(tlb > 0);
        QVERIFY(type(*w, tlb, r, "gut"));
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(tl(2, "Bemerkung"), QStringLiteral("gut"));
        // Only the "older" variant lacks the Modifiziert column. The save must succeed either way.
        QCOMPARE(hasModifiziert(), variant != "older");
        closeQuietly(w);
    }

private:
    // Opens Teilleistungen on the window's connection and reports whether it has a Modifiziert
    // field.
    static bool hasModifiziert()
    {
        db::Table t(dmJQV->conGVQ, "Teilleistungen");
        t.open();
        return t.hasField("Modifiziert");
    }
};

// Creates the application and runs every private slot in turn; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainEdit)
#include "tst_mainedit.moc"
