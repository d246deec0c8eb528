// The class-teacher dialog driven offscreen over real grade files: what it shows, what each
// entry writes (read back by the independent readers), its remarks through the remark editor,
// its messages, protocol lines, keys, title, window state, printout and export.

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "forms/dialogs/mKlassenarbeiten.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "support/ExportScript.h"
#include "support/IndependentReaders.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/VestraMemoScript.h"
#include "support/TestProgram.h"

#include <QCryptographicHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace ir = independentreaders;

namespace {

// Password given to the second independent reader, mdbReader, so it can open the grade file; it is
// taken from BuildSecrets.h and is not written into the test.
const QString kPassword = QString::fromUtf8(buildsecrets::DbPassword);
// Fixed clock handed to TestProgram in init; seriesReadBackIndependently expects its date and time
// in the <d> field of every protocol line, so changing it changes those expected bytes.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 15, 16));

// Grid columns in the order the header check in showsThePupilsOfTheClass demands: cNr is the one
// fixed column and cID the hidden column holding the pupil's S_GUID. Every cell access in the
// tests goes through these, so the order must match the dialog's columns.
enum Col { cNr, cKlasse, cName, cFS, cUFS, cAL, cNW, cASV, cAuE, cZB, cID };

// Builds a remark of numbered CR LF sentences with umlauts and ß, adding sentences until the text
// is longer than 5200 characters. The loop stops after the first sentence that passes 5200, so the
// result lies a few dozen characters above it and stays below the ZB limit of 6000 that classFile
// sets.
QString longRemark()
{
    QString s;
    for (int i = 1; s.size() <= 5200; ++i)
        s += QStringLiteral("Satz %1: Öztürk übt fleißig Größen und Maße.\r\n").arg(i);
    return s;
}

// SHA-256 of the file's bytes; tests take it before and after a step to prove the grade file was
// not written at all.
QByteArray fileHash(const QString &fn)
{
    return QCryptographicHash::hash(testsupport::readFile(fn), QCryptographicHash::Sha256);
}

// Column values of a row as the independent readers print them; an absent row gives empty texts.
QString value(const QVariantMap &Row, const QString &Column)
{
    return Row.value(Column).toString();
}

} // namespace

// Each test function gets its own program and grade file from init, opens the file, and runs
// ExecuteKA through run(), whose handler hook hands the shown dialog to the test body. After the
// dialog has ended, the file is read back through the independent readers and the protocol file is
// parsed, so what the dialog shows and what it writes are checked apart.
class TestKlassenarbeiten : public QObject {
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup: its dir holds the grade file, protocol, PDF and
    // CSV of one test, and its dm is the data module the dialog reads and writes.
    std::unique_ptr<TestProgram> m_p;
    // Path of the grade file written by open(); kopfnote() and bemerkung() read it after the
    // dialog has ended.
    QString m_fn;

    // Four class-teacher pupils, sorted in the grid as Berg (6c), Abel, Öztürk, Zett (7a), and
    // one pupil of another class teacher. Öztürk has every number NULL and no remark row;
    // Berg's remark row has its section id in other letters.
    fixtures::GradeFile classFile(const fixtures::GradeSchema &Schema = {})
    {
        fixtures::GradeFile f(Schema);
        // The user row sets the remark limits the remark editor is asked with: 400 for ASV, 300
        // for AuE and 6000 for ZB, as remarkEditing checks.
        f.add("Users", {{"LoginName", "lehrer"},
                        {"Password", ""},
                        {"Schulform", "GY"},
                        {"MaxASV", 400},
                        {"MaxLELS_AUE", 300},
                        {"MaxZB", 6000}});
        // One Kopfnoten row: fs and ufs go to SumFehlstd and SumFehlstdU, al and nw to
        // Gesamtnote_GS and Gesamtnote_NW. Modifiziert starts false, so a save that sets it to 1
        // shows in the read-back.
        auto kn = [&](const char *abschnitt, const char *guid, const char *name, const char *klasse, bool kl,
                      int fs, int ufs, int al, int nw) {
            f.add("Kopfnoten", {{"Abschnitt_ID", abschnitt},
                                {"S_GUID", guid},
                                {"Name", name},
                                {"Klasse", klasse},
                                {"ASDJahrgang", "07"},
                                {"Modifiziert", false},
                                {"IstKlassenlehrer", kl},
                                {"Gesamtnote_GS", al},
                                {"Gesamtnote_NW", nw},
                                {"SumFehlstd", fs},
                                {"SumFehlstdU", ufs},
                                {"Jahrgang_ID", 7},
                                {"Geschlecht", 4}});
        };
        kn("A-ZETT", "{K-ZETT}", "Zett, Anna", "7a", true, 12, 2, 3, 0);
        kn("A-ABEL", "{K-ABEL}", "Abel, Bert", "7a", true, 0, 0, 0, 5);
        // Öztürk gets only keys, name, class and the teacher flag, so every number is NULL: the
        // grid shows the cells empty and the protocol logs the old value as "x" (quickEntry,
        // savingAfterSorting).
        f.add("Kopfnoten", {{"Abschnitt_ID", "A-OEZ"},
                            {"S_GUID", "{K-OEZ}"},
                            {"Name", "Öztürk, Can"},
                            {"Klasse", "7a"},
                            {"IstKlassenlehrer", true}});
        // Fremd has IstKlassenlehrer false: the grid must leave him out even though he also has a
        // remark row.
        kn("A-FREMD", "{K-FREMD}", "Fremd, Kind", "7a", false, 1, 1, 1, 1);
        kn("A-BERG", "{K-BERG}", "Berg, Dora", "6c", true, 4, 4, 1, 2);
        // One remark row; its ASV, LELS and ZeugnisBem fields hold the texts of the grid's ASV,
        // AuE and ZB columns.
        auto bem = [&](const char *abschnitt, const QString &asv, const QString &lels, const QString &zb) {
            f.add("SchuelerLD_PSFachBem",
                  {{"Abschnitt_ID", abschnitt}, {"ASV", asv}, {"LELS", lels}, {"ZeugnisBem", zb}});
        };
        bem("A-ZETT", "Arbeitet gewissenhaft.", "", "");
        bem("A-ABEL", "", "Chor", "Zeile 1\r\nZeile 2");
        // Berg's section id is written in lower case against "A-BERG" in Kopfnoten;
        // showsThePupilsOfTheClass still expects his ZB icon, so the remark lookup must ignore
        // letter case.
        bem("a-berg", "", "", longRemark());
        bem("A-FREMD", "Fremd", "", "");
        return f;
    }

    // Writes the fixture as k.gvq into the program's dir, opens it through the data module and
    // loads the user row into JQVDat, which ExecuteKA reads its limits from.
    void open(const fixtures::GradeFile &f)
    {
        m_fn = f.write(m_p->dir.filePath("k.gvq"));
        QString fn = m_fn;
        QVERIFY(m_p->dm.OpenDBGVQ(fn));
        QVERIFY(m_p->dm.GetGVQUserDat(JQVDat.GVQUserDat));
    }
    void open() { open(classFile()); }

    // Runs ExecuteKA; Body drives the shown dialog, which is closed afterwards if still open.
    bool run(const std::function<void(TFKA &)> &Body, bool NoFZEdit = false)
    {
        // Counts handler calls; the final check demands exactly one, so a test whose dialog never
        // appears fails instead of passing without checking anything.
        int runs = 0;
        // SetKlassenArbeitenHandler returns the handler it replaces; putting it back after
        // ExecuteKA keeps this test's hook from reaching the next one.
        KlassenArbeitenHandler previous = SetKlassenArbeitenHandler([&](TFKA &F) {
            ++runs;
            F.show();
            // Waits until the offscreen window is exposed before the body sends keys and clicks to
            // it.
            QVERIFY(QTest::qWaitForWindowExposed(&F));
            F.activateWindow();
            // Focus goes to the grid's view so that typed keys reach the grid rather than one of
            // the dialog's buttons.
            F.asgKA->view()->setFocus();
            Body(F);
            // Closing here lets ExecuteKA return when the body left the dialog open; bodies that
            // closed it themselves, as in closing, are not closed a second time.
            if (F.isVisible())
                F.close();
        });
        // The tests treat this result as "changed": entries expects it true exactly when a
        // protocol line was written, closing when an entry was saved.
        const bool result = ExecuteKA(NoFZEdit);
        SetKlassenArbeitenHandler(previous);
        // QCOMPARE returns from the function it is in when it fails; inside the lambda it can do
        // so while run itself still returns a bool.
        [&] { QCOMPARE(runs, 1); }();
        return result;
    }

    // Finds the grid row whose hidden ID cell holds Key, starting after header row 0; gives -1
    // when that pupil is not shown. Rows move when sorted, so tests look pupils up by key instead
    // of keeping row numbers.
    static int rowOf(TFKA &F, const QString &Key)
    {
        for (int r = 1; r < F.asgKA->rowCount(); ++r)
            if (F.asgKA->cell(cID, r) == Key)
                return r;
        return -1;
    }

    // Types Text into a fresh editor of the cell and confirms it with Enter.
    static void enter(TFKA &F, int Col, int Row, const QString &Text)
    {
        grid::Grid &G = *F.asgKA;
        // editCell returns false for cells that take no inline editor (locked absences, number,
        // class, name, remarks), which fails the test here.
        QVERIFY2(G.editCell(Col, Row), "the cell cannot be edited");
        auto *edit = qobject_cast<QLineEdit *>(G.editor());
        QVERIFY(edit);
        // Clearing first makes the typed text replace the old value rather than append to it.
        edit->clear();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Waits until Enter has ended the edit, so the checks that follow see the save's outcome,
        // including a balloon or message.
        QTRY_VERIFY(!G.isEditing());
    }

    // Makes the cell current and focuses the view before sending one key, so keys such as Enter,
    // Insert, Delete, Escape or the zoom keys act on that cell.
    static void key(TFKA &F, int Col, int Row, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        F.asgKA->setCurrentCell(Col, Row);
        F.asgKA->view()->setFocus();
        QTest::keyClick(F.asgKA->view(), Qt::Key(Key), Mods);
    }

    QStringList protocol() const
    {
        // Splits the protocol file at the "</b>\r\n" line ends and returns the <m> part of each
        // line. The regex lets '.' match line breaks because remark texts carry CR LF inside <m>.
        QStringList out;
        static const QRegularExpression msg(QStringLiteral("<m>(.*)</m>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // The protocol is read raw and decoded from ANSI, as seriesReadBackIndependently shows it
        // is written in that single-byte encoding.
        const QByteArray bytes = testsupport::readFile(JQVDat.LProtFN);
        // This text from readFile is taken as a file that does not exist yet, which means no line
        // was written.
        if (bytes == "<missing>")
            return out;
        for (const QString &line :
             os::Codec::fromAnsi(bytes).split(QStringLiteral("</b>\r\n"), Qt::SkipEmptyParts))
            out << msg.match(line).captured(1);
        return out;
    }

    // Reads Kopfnoten with the export reader and picks the row by S_GUID; an empty map when the
    // row is gone, which failedSave relies on.
    QVariantMap kopfnote(const QString &Key) const
    {
        return ir::rowWhere(ir::mdbExport(m_fn, QStringLiteral("Kopfnoten")), QStringLiteral("S_GUID"), Key);
    }
    // Same for the remark table, matched exactly on Abschnitt_ID, so Berg's row must be asked for
    // as "a-berg".
    QVariantMap bemerkung(const QString &Abschnitt) const
    {
        return ir::rowWhere(ir::mdbExport(m_fn, QStringLiteral("SchuelerLD_PSFachBem")),
                            QStringLiteral("Abschnitt_ID"), Abschnitt);
    }

private slots:
    void init()
    {
        m_p = std::make_unique<TestProgram>(kNow);
        // JQVDat is global state shared with the dialog and the main window, so it is reset before
        // every test function.
        JQVDat = InitialJQVDat();
        // The protocol goes into the test's own dir so each test starts without one and protocol()
        // sees only its own lines.
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("LProt.Dat"));
        // A stored window of 800 by 500 at 20,20 gives every test the same geometry;
        // windowStateAndZoom sets its own values.
        JQVDat.KlassenArbeitenFenster.L = 20;
        JQVDat.KlassenArbeitenFenster.T = 20;
        JQVDat.KlassenArbeitenFenster.W = 800;
        JQVDat.KlassenArbeitenFenster.H = 500;
    }
    // Dropping the program after each test function frees its dir and data module before init
    // builds the next.
    void cleanup() { m_p.reset(); }

    void showsThePupilsOfTheClass()
    {
        open();
        // Records every message box the dialog shows; this test expects none.
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            QCOMPARE(F.windowTitle(), QStringLiteral("Fehlzeiten"));
            // Eleven columns, row 0 as fixed header and column 0 as the one fixed column that
            // stays when scrolling.
            QCOMPARE(G.columnCount(), 11);
            QCOMPARE(G.fixedRows(), 1);
            QCOMPARE(G.fixedColumns(), 1);
            const QStringList headers{"#",  "Klasse", "Name", "FS", "uFS", "AL",
                                      "NW", "ASV",    "AuE",  "ZB", "ID"};
            // Header texts in column order, and only the ID column hidden.
            for (int c = 0; c < 11; ++c) {
                QCOMPARE(G.cell(c, 0), headers[c]);
                QCOMPARE(G.isColumnHidden(c), c == cID);
            }
            // Class, then name (Ö sorts with O); the pupil of another class teacher is left out.
            const QList<QStringList> rows{
                {"1", "6c", "Berg, Dora", "4", "4", "1", "2", "{K-BERG}"},
                {"2", "7a", "Abel, Bert", "", "", "", "5", "{K-ABEL}"},
                {"3", "7a", "Öztürk, Can", "", "", "", "", "{K-OEZ}"},
                {"4", "7a", "Zett, Anna", "12", "2", "3", "", "{K-ZETT}"},
            };
            // Four shown pupils plus the header row; Fremd is not among them.
            QCOMPARE(G.rowCount(), 1 + rows.size());
            for (int r = 1; r <= rows.size(); ++r) {
                const QStringList got{G.cell(cNr, r),  G.cell(cKlasse, r), G.cell(cName, r), G.cell(cFS, r),
                                      G.cell(cUFS, r), G.cell(cAL, r),     G.cell(cNW, r),   G.cell(cID, r)};
                QCOMPARE(got, rows[r - 1]);
            }
            // Icons where a remark is, no text in the remark cells; Berg's remark row is found
            // although its section id is written in other letters.
            const QList<QList<bool>> icons{
                {false, false, true}, {false, true, true}, {false, false, false}, {true, false, false}};
            // Row by row: Berg has only a ZB remark, Abel AuE and ZB, Öztürk none (no remark row),
            // Zett only ASV, matching the bem() rows; the remark text itself is never drawn in the
            // cell.
            for (int r = 1; r <= 4; ++r)
                for (int c = cASV; c <= cZB; ++c) {
                    const grid::CellLook look = G.look(c, r, grid::Purpose::Screen);
                    QCOMPARE(!look.icon.isNull(), icons[r - 1][c - cASV]);
                    QVERIFY(look.text.isEmpty());
                }
            // The grades bold in the colour of the grade.
            const grid::CellLook al = G.look(cAL, 4, grid::Purpose::Print);
            QVERIFY(al.style.font.bold());
            // Checked colours: Zett's AL 3 blue, Abel's NW 5 red, Berg's AL 1 green; absence
            // counts such as Zett's FS are not bold.
            QCOMPARE(al.style.foreground, QColor(0, 0, 255));
            QCOMPARE(G.look(cNW, 2, grid::Purpose::Print).style.foreground, QColor(255, 0, 0));
            QCOMPARE(G.look(cAL, 1, grid::Purpose::Print).style.foreground, QColor(0, 128, 0));
            QVERIFY(!G.look(cFS, 4, grid::Purpose::Print).style.font.bold());
            // dicKSchueler holds one entry per shown pupil, keyed by S_GUID as remarkEditing reads
            // it, so Fremd is not in it.
            QCOMPARE(JQVDat.dicKSchueler.size(), 4);
            // The cursor starts in the first data row, which quickEntry relies on.
            QCOMPARE(G.currentRow(), 1);
        });
        QCOMPARE(msgs.shown().size(), 0);
    }

    void unusualFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        QTest::newRow("no class-teacher rows") << "none" << QStringList() << QString();
        // The all-NULL row is still shown as one pupil with an empty name.
        QTest::newRow("NULL in every column") << "nulls" << QStringList{""} << QString();
        // The reading stops at the second row of a pupil; the pupils before it are shown.
        QTest::newRow("doubled S_GUID") << "doubled" << QStringList{"Erster, Eins", "Zweiter, Zwei"}
                                        << "Fehler beim Zugriff auf die Tabelle \"Kopfnoten\"";
    }
    void unusualFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        // A bare file with only a user row and the pupils each case adds.
        fixtures::GradeFile f;
        f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}});
        // Every pupil here shares section id "A" and class 5a; only S_GUID, name and teacher flag
        // differ, so the order of the shown rows follows the names.
        auto kn = [&](const char *guid, const char *name, bool kl) {
            f.add("Kopfnoten", {{"Abschnitt_ID", "A"},
                                {"S_GUID", guid},
                                {"Name", name},
                                {"Klasse", "5a"},
                                {"IstKlassenlehrer", kl},
                                {"SumFehlstd", 3}});
        };
        if (kind == "none") {
            kn("{G-1}", "Erster, Eins", false);
        } else if (kind == "nulls") {
            // A Kopfnoten row with nothing but the teacher flag, and a remark row whose section id
            // is NULL.
            f.add("Kopfnoten", {{"IstKlassenlehrer", true}});
            f.add("SchuelerLD_PSFachBem", {{"Abschnitt_ID", QVariant()}});
        } else {
            kn("{G-1}", "Erster, Eins", true);
            kn("{G-2}", "Zweiter, Zwei", true);
            // The third row repeats {G-1}: the expected names stop at Erster and Zweiter, and
            // Dritter, read after the duplicate, is not shown.
            kn("{G-1}", "Doppelt, Eins", true);
            kn("{G-3}", "Dritter, Drei", true);
        }
        open(f);
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            QCOMPARE(G.rowCount(), 1 + names.size());
            for (int r = 1; r <= names.size(); ++r) {
                QCOMPARE(G.cell(cName, r), names[r - 1]);
                QCOMPARE(G.cell(cNr, r), QString::number(r));
            }
            // In the NULL row every visible cell from class to ZB displays empty, including the
            // numbers.
            if (kind == "nulls")
                for (int c = cKlasse; c <= cZB; ++c)
                    QCOMPARE(G.displayText(c, 1), QString());
        });
        // Only the doubled case shows a message, and its instruction names the Kopfnoten table.
        QCOMPARE(msgs.shown().size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QCOMPARE(msgs.last().Instruction, error);
    }

    // Entries into Zett's row (stored FS 12, uFS 2, AL 3, NW 0), each step "column=entry" in a
    // fresh editor; afterwards the cells, the stored values, the protocol and the balloon.
    void entries_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("cells"); // FS, uFS, AL, NW
        QTest::addColumn<QStringList>(
            "stored"); // SumFehlstd, SumFehlstdU, Gesamtnote_GS, Gesamtnote_NW, Modifiziert
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("balloon");

        // "same" is Zett's row when nothing was saved (NW 0 shows empty); "kept" is the stored row
        // then, with Modifiziert still 0.
        const QStringList same{"12", "2", "3", ""};
        const QStringList kept{"12", "2", "3", "0", "0"};
        // Prefix of each save line: class, name and action, followed by "field: old -> new".
        const QString p = QStringLiteral("7a: Zett, Anna: Klassendaten ändern: ");
        // A refused entry leaves cells and file as they were, writes no protocol line and shows
        // the balloon rather than a message box.
        auto refused = [&](const char *name, const QString &step) {
            QTest::newRow(name) << QStringList{step} << same << kept << QStringList() << true;
        };
        // Example: "FS=15" shows 15, stores 15 with Modifiziert 1 and logs "SumFehlstd: 12 -> 15"
        // without a balloon.
        QTest::newRow("FS raised") << QStringList{"FS=15"} << QStringList{"15", "2", "3", ""}
                                   << QStringList{"15", "2", "3", "0", "1"}
                                   << QStringList{p + "SumFehlstd: 12 -> 15"} << false;
        // Leading zeros and blanks around the number are accepted, and the number is shown and
        // stored without them: "007" becomes 7.
        QTest::newRow("FS with leading zeros")
            << QStringList{"FS=007"} << QStringList{"7", "2", "3", ""} << QStringList{"7", "2", "3", "0", "1"}
            << QStringList{p + "SumFehlstd: 12 -> 7"} << false;
        QTest::newRow("FS between blanks")
            << QStringList{"FS= 20 "} << QStringList{"20", "2", "3", ""}
            << QStringList{"20", "2", "3", "0", "1"} << QStringList{p + "SumFehlstd: 12 -> 20"} << false;
        // 2147483647 is the largest accepted count; one more is refused in the next row.
        QTest::newRow("FS largest 32-bit number")
            << QStringList{"FS=2147483647"} << QStringList{"2147483647", "2", "3", ""}
            << QStringList{"2147483647", "2", "3", "0", "1"}
            << QStringList{p + "SumFehlstd: 12 -> 2147483647"} << false;
        refused("FS past 32 bits", "FS=2147483648");
        refused("FS letters", "FS=ABC");
        refused("FS with decimal comma", "FS=1,5");
        refused("FS negative", "FS=-3");
        refused("FS with plus sign", "FS=+3");
        // uFS is 2, so FS 1 would have fewer hours in all than unexcused ones and is refused; FS
        // 2, equal to uFS, is accepted below.
        refused("FS below uFS", "FS=1");
        // An empty FS counts as 0, which is below uFS 2, so it is refused; an empty uFS stores 0
        // (uFS emptied).
        refused("FS emptied while uFS above 0", "FS=");
        QTest::newRow("FS equal to uFS")
            << QStringList{"FS=2"} << QStringList{"2", "2", "3", ""} << QStringList{"2", "2", "3", "0", "1"}
            << QStringList{p + "SumFehlstd: 12 -> 2"} << false;
        // Entering the stored value writes nothing: no protocol line, Modifiziert stays 0, and run
        // returns false.
        QTest::newRow("FS unchanged") << QStringList{"FS=12"} << same << kept << QStringList() << false;
        QTest::newRow("uFS emptied") << QStringList{"uFS="} << QStringList{"12", "0", "3", ""}
                                     << QStringList{"12", "0", "3", "0", "1"}
                                     << QStringList{p + "SumFehlstdU: 2 -> 0"} << false;
        refused("uFS above FS", "uFS=13");
        refused("uFS letters", "uFS=zwei");
        QTest::newRow("uFS equal to FS")
            << QStringList{"uFS=12"} << QStringList{"12", "12", "3", ""}
            << QStringList{"12", "12", "3", "0", "1"} << QStringList{p + "SumFehlstdU: 2 -> 12"} << false;
        // FS 10 is saved first, so uFS 12 is then above FS and refused; the balloon of that second
        // step is still showing at the end.
        QTest::newRow("FS 10, then uFS 12")
            << QStringList{"FS=10", "uFS=12"} << QStringList{"10", "2", "3", ""}
            << QStringList{"10", "2", "3", "0", "1"} << QStringList{p + "SumFehlstd: 12 -> 10"} << true;
        // The other order: uFS 12 equals FS 12 and is saved, then FS 10 is below uFS 12 and
        // refused.
        QTest::newRow("uFS 12, then FS 10")
            << QStringList{"uFS=12", "FS=10"} << QStringList{"12", "12", "3", ""}
            << QStringList{"12", "12", "3", "0", "1"} << QStringList{p + "SumFehlstdU: 2 -> 12"} << true;
        QTest::newRow("AL from 3 to 2")
            << QStringList{"AL=2"} << QStringList{"12", "2", "2", ""} << QStringList{"12", "2", "2", "0", "1"}
            << QStringList{p + "Gesamtnote_GS: 3 -> 2"} << false;
        QTest::newRow("AL with leading zero")
            << QStringList{"AL=04"} << QStringList{"12", "2", "4", ""}
            << QStringList{"12", "2", "4", "0", "1"} << QStringList{p + "Gesamtnote_GS: 3 -> 4"} << false;
        // Grades take 1 to 6 only; 0, 7, a word and an empty entry are refused, while "04" is
        // stored as 4.
        refused("AL 0", "AL=0");
        refused("AL 7", "AL=7");
        refused("AL as a word", "AL=gut");
        refused("AL emptied", "AL=");
        // NW 0 shows empty yet is logged as 0 when set to 6.
        QTest::newRow("NW set") << QStringList{"NW=6"} << QStringList{"12", "2", "3", "6"}
                                << QStringList{"12", "2", "3", "6", "1"}
                                << QStringList{p + "Gesamtnote_NW: 0 -> 6"} << false;
        // A grade with a tendency sign is not taken.
        refused("NW with a tendency", "NW=2+");
    }
    void entries()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, lines);
        QFETCH(bool, balloon);
        open();
        // Maps the column name of a step to its grid column.
        const QHash<QString, int> columns{{"FS", cFS}, {"uFS", cUFS}, {"AL", cAL}, {"NW", cNW}};
        ScriptedMessages msgs;
        const bool changed = run([&](TFKA &F) {
            const int row = rowOf(F, "{K-ZETT}");
            for (const QString &step : steps) {
                // Each step splits at its first '=': the left part names the column and the rest
                // is typed as is, so "FS= 20 " types " 20 ".
                const qsizetype eq = step.indexOf(u'=');
                enter(F, columns.value(step.left(eq)), row, step.mid(eq + 1));
            }
            grid::Grid &G = *F.asgKA;
            QCOMPARE((QStringList{G.cell(cFS, row), G.cell(cUFS, row), G.cell(cAL, row), G.cell(cNW, row)}),
                     cells);
            // The balloon is checked while the dialog is still open; it shows only after a refused
            // step.
            QCOMPARE(G.balloonVisible(), balloon);
            if (balloon) {
                QCOMPARE(G.balloonTitle(), QStringLiteral("Ungültiger Eintrag"));
                QCOMPARE(G.balloonText(), QStringLiteral("Wert wurde nicht gespeichert"));
            }
        });
        // ExecuteKA reports a change exactly when some save wrote a protocol line.
        QCOMPARE(changed, !lines.isEmpty());
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(protocol(), lines);
        // The stored values are read back with the export reader after the dialog has ended.
        const QVariantMap row = kopfnote("{K-ZETT}");
        QCOMPARE(
            (QStringList{value(row, "SumFehlstd"), value(row, "SumFehlstdU"), value(row, "Gesamtnote_GS"),
                         value(row, "Gesamtnote_NW"), value(row, "Modifiziert")}),
            stored);
    }

    // Typing "23" saves 2 and goes on to the next pupil with 3 in an open editor; one more digit
    // does the same again.
    void quickEntry_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("lines");
        const QString berg = QStringLiteral("6c: Berg, Dora: Klassendaten ändern: ");
        const QString abel = QStringLiteral("7a: Abel, Bert: Klassendaten ändern: ");
        const QString oez = QStringLiteral("7a: Öztürk, Can: Klassendaten ändern: ");
        // AL: Berg 1 -> 2, Abel 0 -> 3 (stored 0, shown empty) and Öztürk's NULL logged as x -> 4.
        QTest::newRow("AL") << int(cAL) << "Gesamtnote_GS"
                            << QStringList{berg + "Gesamtnote_GS: 1 -> 2", abel + "Gesamtnote_GS: 0 -> 3",
                                           oez + "Gesamtnote_GS: x -> 4"};
        // Berg's NW is 2 already: nothing to write for him.
        QTest::newRow("NW") << int(cNW) << "Gesamtnote_NW"
                            << QStringList{abel + "Gesamtnote_NW: 5 -> 3", oez + "Gesamtnote_NW: x -> 4"};
    }
    void quickEntry()
    {
        QFETCH(int, col);
        QFETCH(QString, field);
        QFETCH(QStringList, lines);
        open();
        // Abel's stored value before typing, to show that the carried digit is not saved while its
        // editor is open.
        const QString abelBefore = value(kopfnote("{K-ABEL}"), field);
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            // Starts in row 1, Berg, whom the initial sort puts first.
            QVERIFY(G.editCell(col, 1));
            auto *edit = qobject_cast<QLineEdit *>(G.editor());
            edit->clear();
            // A grade has one digit, so the second typed digit ends the edit of row 1, saves 2
            // there and opens the next row's editor holding "3".
            QTest::keyClicks(edit, "23");
            QTRY_COMPARE(G.currentRow(), 2);
            QTRY_VERIFY(G.isEditing());
            QCOMPARE(G.cell(col, 1), QStringLiteral("2"));
            edit = qobject_cast<QLineEdit *>(G.editor());
            QVERIFY(edit);
            QCOMPARE(edit->text(), QStringLiteral("3"));
            // The carried digit stands before the cursor and is not selected, so the next key
            // types after it instead of replacing it, and "34" repeats the step one row further.
            QCOMPARE(edit->cursorPosition(), 1);
            QVERIFY(!edit->hasSelectedText());
            // The carried digit is not stored before its edit ends.
            QCOMPARE(value(kopfnote("{K-ABEL}"), field), abelBefore);
            QTest::keyClicks(edit, "4");
            QTRY_COMPARE(G.currentRow(), 3);
            QTRY_VERIFY(G.isEditing());
            QCOMPARE(G.cell(col, 2), QStringLiteral("3"));
            edit = qobject_cast<QLineEdit *>(G.editor());
            QCOMPARE(edit->text(), QStringLiteral("4"));
            // Enter ends Öztürk's edit normally; Zett in row 4 is never reached, so his AL stays 3
            // and NW 0.
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY(!G.isEditing());
            QCOMPARE(G.cell(col, 3), QStringLiteral("4"));
        });
        QCOMPARE(msgs.shown().size(), 0);
        QCOMPARE(value(kopfnote("{K-BERG}"), field), QStringLiteral("2"));
        QCOMPARE(value(kopfnote("{K-ABEL}"), field), QStringLiteral("3"));
        QCOMPARE(value(kopfnote("{K-OEZ}"), field), QStringLiteral("4"));
        QCOMPARE(value(kopfnote("{K-ZETT}"), field), col == cAL ? QStringLiteral("3") : QStringLiteral("0"));
        QCOMPARE(protocol(), lines);
    }

    void quickEntryInTheLastRow()
    {
        open();
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            // The last row is Zett.
            const int last = G.rowCount() - 1;
            QVERIFY(G.editCell(cAL, last));
            auto *edit = qobject_cast<QLineEdit *>(G.editor());
            edit->clear();
            // "56" in the last row: there is no next pupil, so the row stays current and Enter
            // then stores 5, the first digit.
            QTest::keyClicks(edit, "56");
            // Gives a row move the chance to happen before checking that it did not.
            QCoreApplication::processEvents();
            QCOMPARE(G.currentRow(), last);
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY(!G.isEditing());
            QCOMPARE(G.cell(cAL, last), QStringLiteral("5"));
            // The first digit is used once: the next edit of the row takes what it is given.
            enter(F, cNW, last, "4");
            enter(F, cAL, last, "4");
            QCOMPARE(G.cell(cNW, last), QStringLiteral("4"));
            QCOMPARE(G.cell(cAL, last), QStringLiteral("4"));
        });
        // Lines in typing order: AL 3 -> 5, NW 0 -> 4, then AL 5 -> 4.
        const QString p = QStringLiteral("7a: Zett, Anna: Klassendaten ändern: ");
        QCOMPARE(protocol(), (QStringList{p + "Gesamtnote_GS: 3 -> 5", p + "Gesamtnote_NW: 0 -> 4",
                                          p + "Gesamtnote_GS: 5 -> 4"}));
        QCOMPARE(value(kopfnote("{K-ZETT}"), "Gesamtnote_GS"), QStringLiteral("4"));
    }

    // Whatever column the rows were sorted by, a save reaches the pupil of its row.
    void savingAfterSorting_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("descending");
        // Every column from # to ZB, ascending by one header click and descending by two; the
        // hidden ID column is left out.
        for (int c = cNr; c <= cZB; ++c)
            for (bool d : {false, true})
                QTest::addRow("column %d %s", c, d ? "descending" : "ascending") << c << d;
    }
    void savingAfterSorting()
    {
        QFETCH(int, col);
        QFETCH(bool, descending);
        open();
        // Snapshot of all Kopfnoten rows before, to prove only Öztürk's row changes.
        const ir::Rows before = ir::mdbExport(m_fn, "Kopfnoten");
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            // Column 0 is fixed and drawn by a separate view, so its header is clicked there; the
            // other columns in the main view's header.
            QTableView *view = col < G.fixedColumns() ? G.fixedColumnView() : G.view();
            QHeaderView *h = view->horizontalHeader();
            // Clicks the middle of the column's header section.
            const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
            for (int clicks = 0; clicks < (descending ? 2 : 1); ++clicks)
                QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
            // One click sorts by that column alone, its direction set by the number of clicks.
            QCOMPARE(G.sortKeys().size(), 1);
            QCOMPARE(G.sortKeys().first().column, col);
            QCOMPARE(G.sortKeys().first().ascending, !descending);
            // Öztürk's row is found through the hidden key after sorting; it is not looked up
            // again after the AL save, so a save must leave the pupil in that row even when the
            // grid is sorted by AL.
            const int row = rowOf(F, "{K-OEZ}");
            QCOMPARE(G.cell(cName, row), QStringLiteral("Öztürk, Can"));
            enter(F, cAL, row, "4");
            enter(F, cFS, row, "9");
        });
        QCOMPARE(protocol(), (QStringList{"7a: Öztürk, Can: Klassendaten ändern: Gesamtnote_GS: x -> 4",
                                          "7a: Öztürk, Can: Klassendaten ändern: SumFehlstd: x -> 9"}));
        for (const QVariantMap &old : before) {
            const QString key = value(old, "S_GUID");
            QVariantMap now = kopfnote(key);
            if (key == "{K-OEZ}") {
                QCOMPARE(value(now, "Gesamtnote_GS"), QStringLiteral("4"));
                QCOMPARE(value(now, "SumFehlstd"), QStringLiteral("9"));
                QCOMPARE(value(now, "Modifiziert"), QStringLiteral("1"));
            } else {
                // Every other pupil's row must equal its old state field by field.
                QCOMPARE(now, old);
            }
        }
    }

    // The numbers are shown empty for 0 (Abel's and Öztürk's, whose are NULL); a header click
    // sorts them as 0, first ascending and last descending.
    void numbersSortByTheNumberTheyStandFor_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        // FS ascending: Abel and Öztürk (0) first, then Berg 4 and Zett 12. Tied rows keep the
        // order of the initial sort in both directions, so Abel stays ahead of Öztürk when
        // descending too.
        QTest::newRow("FS") << int(cFS) << QStringList{"Abel", "Öztürk", "Berg", "Zett"}
                            << QStringList{"Zett", "Berg", "Abel", "Öztürk"};
        QTest::newRow("uFS") << int(cUFS) << QStringList{"Abel", "Öztürk", "Zett", "Berg"}
                             << QStringList{"Berg", "Zett", "Abel", "Öztürk"};
        QTest::newRow("AL") << int(cAL) << QStringList{"Abel", "Öztürk", "Berg", "Zett"}
                            << QStringList{"Zett", "Berg", "Abel", "Öztürk"};
        // NW: Öztürk's NULL and Zett's stored 0 tie, and keep their initial order, before Berg 2
        // and Abel 5.
        QTest::newRow("NW") << int(cNW) << QStringList{"Öztürk", "Zett", "Berg", "Abel"}
                            << QStringList{"Abel", "Berg", "Öztürk", "Zett"};
    }
    void numbersSortByTheNumberTheyStandFor()
    {
        QFETCH(int, col);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        open();
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            QHeaderView *h = G.view()->horizontalHeader();
            const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
            // Surnames of the data rows, the part before the comma, top to bottom.
            auto surnames = [&G] {
                QStringList out;
                for (int r = 1; r < G.rowCount(); ++r)
                    out << G.cell(cName, r).section(u',', 0, 0);
                return out;
            };
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(surnames(), ascending);
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(surnames(), descending);
        });
    }

    void absenceLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("absences locked") << true;
        QTest::newRow("absences free") << false;
    }
    void absenceLock()
    {
        QFETCH(bool, locked);
        open();
        // The remark editor types "Neu" and saves; the AuE Insert must reach it whether absences
        // are locked or not.
        VestraMemoScript memo(
            {{[](TFEditVestraMemo &M) { VestraMemoScript::Type(M, "Neu"); }, VestraMemoScript::Speichern}});
        run(
            [&](TFKA &F) {
                grid::Grid &G = *F.asgKA;
                // FZEdit is the opposite of the NoFZEdit passed to ExecuteKA.
                QCOMPARE(F.FZEdit, !locked);
                const int row = rowOf(F, "{K-ZETT}");
                // Absence cells open an editor only when not locked; commitEdit closes an open
                // editor before the next check.
                QCOMPARE(G.editCell(cFS, row), !locked);
                G.commitEdit();
                QCOMPARE(G.editCell(cUFS, row), !locked);
                G.commitEdit();
                // Number, class, name and the remark columns never take an inline editor; remarks
                // go through the remark editor.
                for (int c : {cNr, cKlasse, cName, cASV, cAuE, cZB})
                    QVERIFY(!G.canEdit(c, row));
                // Grades stay editable while absences are locked.
                enter(F, cAL, row, "1");
                enter(F, cNW, row, "2");
                key(F, cAuE, row, Qt::Key_Insert);
            },
            locked);
        QCOMPARE(memo.Asked.size(), 1);
        const QVariantMap row = kopfnote("{K-ZETT}");
        QCOMPARE(value(row, "Gesamtnote_GS"), QStringLiteral("1"));
        QCOMPARE(value(row, "Gesamtnote_NW"), QStringLiteral("2"));
        // The AuE remark is stored in the LELS field.
        QCOMPARE(value(bemerkung("A-ZETT"), "LELS"), QStringLiteral("Neu"));
    }

    // A remark opened by each of its ways, edited in the remark editor and written.
    void remarkEditing_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        const QString name = QStringLiteral("Abel, Bert: ");
        // Each row gives the column, the way of opening, the expected editor caption, the group
        // filter and limit handed to the editor, the stored field, the old text and the new one;
        // Abel has no ASV yet, so its old text is empty.
        QTest::newRow("ASV by Enter") << int(cASV) << "enter" << name + "Arbeits- und Sozialverhalten: "
                                      << "ASV" << 400 << "ASV"
                                      << ""
                                      << "Größte Sorgfalt.\r\nÄußerst zuverlässig.";
        // AuE opens with filter AUE and limit 300, is stored in LELS and replaces "Chor".
        QTest::newRow("AuE by keypad Enter")
            << int(cAuE) << "keypad" << name + "Außerunterrichtliches Engagement: "
            << "AUE" << 300 << "LELS"
            << "Chor"
            << "Chor und Theater-AG";
        // Insert on ZB saves the long remark, which stays below the limit of 6000.
        QTest::newRow("ZB by Insert") << int(cZB) << "insert" << name + "Zeugnisbemerkung: "
                                      << "ZB" << 6000 << "ZeugnisBem"
                                      << "Zeile 1\r\nZeile 2" << longRemark();
        QTest::newRow("ZB by double click") << int(cZB) << "click" << name + "Zeugnisbemerkung: "
                                            << "ZB" << 6000 << "ZeugnisBem"
                                            << "Zeile 1\r\nZeile 2"
                                            << "Versetzt.";
    }
    void remarkEditing()
    {
        QFETCH(int, col);
        QFETCH(QString, how);
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(int, max);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, text);
        open();
        ScriptedMessages msgs;
        VestraMemoScript memo(
            {{[&](TFEditVestraMemo &M) { M.SetMemoText(text); }, VestraMemoScript::Speichern}});
        const bool changed = run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            const int row = rowOf(F, "{K-ABEL}");
            // The keys open nothing outside the remark columns.
            key(F, cName, row, Qt::Key_Insert);
            QCOMPARE(memo.Asked.size(), 0);
            if (how == "enter")
                key(F, col, row, Qt::Key_Return);
            else if (how == "keypad")
                key(F, col, row, Qt::Key_Enter, Qt::KeypadModifier);
            else if (how == "insert")
                key(F, col, row, Qt::Key_Insert);
            else {
                // A single click first makes the cell current, then the double click opens the
                // remark editor.
                QTest::mouseClick(G.view()->viewport(), Qt::LeftButton, {}, G.cellRect(col, row).center());
                QTest::mouseDClick(G.view()->viewport(), Qt::LeftButton, {}, G.cellRect(col, row).center());
            }
            QCOMPARE(memo.Asked.size(), 1);
            // After the save the cell shows an icon, and both GetBemerkung and the cell's hint
            // give the new text.
            QVERIFY(!G.look(col, row, grid::Purpose::Screen).icon.isNull());
            QCOMPARE(F.GetBemerkung(col, row), text);
            QVERIFY(F.asgKAGridHint(col, row).endsWith(text));
        });
        QVERIFY(changed);
        QCOMPARE(msgs.shown().size(), 0);
        // The editor was asked once with caption, old text, filter and limit; the protocol line is
        // the caption followed by the new text.
        QCOMPARE(memo.Asked[0].Caption, caption);
        QCOMPARE(memo.Asked[0].Text, before);
        QCOMPARE(memo.Asked[0].FGZusatzFilter, group);
        QCOMPARE(memo.Asked[0].MaxZeichen, max);
        QCOMPARE(protocol(), QStringList{caption + text});
        QCOMPARE(value(bemerkung("A-ABEL"), field), text);
        // The dialog's pupil entry holds the new text in the member matching the column.
        const TKSchueler S = JQVDat.dicKSchueler.value("{K-ABEL}");
        QCOMPARE(col == cASV ? S.ASV : (col == cAuE ? S.AuE : S.ZB), text);
    }

    void remarkEditorCancelledWritesNothing()
    {
        open();
        // File hash before the dialog, compared after it to prove nothing was written.
        const QByteArray hash = fileHash(m_fn);
        VestraMemoScript memo({{[](TFEditVestraMemo &M) { VestraMemoScript::Type(M, "verworfen"); },
                                VestraMemoScript::Abbrechen}});
        ScriptedMessages msgs; // the editor asks whether to keep the changed text: No
        msgs.answer(MsgResult::No);
        // Enter on Zett's ASV opens the editor, which types and is cancelled.
        const bool changed = run([&](TFKA &F) { key(F, cASV, rowOf(F, "{K-ZETT}"), Qt::Key_Return); });
        QCOMPARE(memo.Asked.size(), 1);
        QVERIFY(!changed);
        // File bytes and protocol unchanged, and ExecuteKA reports no change.
        QCOMPARE(fileHash(m_fn), hash);
        QCOMPARE(protocol(), QStringList());
    }

    void remarkOfAPupilWithoutRemarkRow()
    {
        open();
        const QByteArray hash = fileHash(m_fn);
        ScriptedMessages msgs;
        // Öztürk has no SchuelerLD_PSFachBem row; a ZB save for him must end in one error message
        // titled GVQ rather than a new row: the file hash stays, the cell keeps no icon and his
        // entry keeps no text.
        VestraMemoScript memo(
            {{[](TFEditVestraMemo &M) { VestraMemoScript::Type(M, "Neu"); }, VestraMemoScript::Speichern}});
        const bool changed = run([&](TFKA &F) {
            const int row = rowOf(F, "{K-OEZ}");
            key(F, cZB, row, Qt::Key_Return);
            QVERIFY(F.asgKA->look(cZB, row, grid::Purpose::Screen).icon.isNull());
        });
        QVERIFY(!changed);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Title, QStringLiteral("GVQ"));
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Öztürk, Can: Zeugnisbemerkung: "));
        QCOMPARE(msgs.last().Content, QStringLiteral("Schüler nicht gefunden (Bemerkungen)"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        // The protocol line joins instruction and content with " - "; the caption's trailing blank
        // gives two blanks there.
        QCOMPARE(protocol(),
                 QStringList{"Öztürk, Can: Zeugnisbemerkung:  - Schüler nicht gefunden (Bemerkungen)"});
        QCOMPARE(JQVDat.dicKSchueler.value("{K-OEZ}").ZB, QString());
        QCOMPARE(fileHash(m_fn), hash);
    }

    void deleteRemark_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("line");
        // Yes deletes the AuE remark. The expected lines are exact: the AuE line has <gelöscht>
        // straight after the title, the ZB line after ": ".
        QTest::newRow("asked, yes") << int(cAuE) << true << MsgResult::Yes << true
                                    << "Abel, Bert: Löschen: Außerunterrichtliches Engagement<gelöscht>";
        // No and Cancel keep the remark and write no line.
        QTest::newRow("asked, no") << int(cAuE) << true << MsgResult::No << false << "";
        QTest::newRow("asked, cancel") << int(cZB) << true << MsgResult::Cancel << false << "";
        // Without the confirm setting Delete removes the remark at once; the answer is unused
        // then.
        QTest::newRow("not asked") << int(cZB) << false << 0 << true
                                   << "Abel, Bert: Löschen: Zeugnisbemerkung: <gelöscht>";
    }
    void deleteRemark()
    {
        QFETCH(int, col);
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(QString, line);
        open();
        // LoeschenBestaetigen decides whether Delete asks first.
        JQVDat.LoeschenBestaetigen = confirm;
        ScriptedMessages msgs;
        if (confirm)
            msgs.answer(answer);
        const QString field = col == cAuE ? QStringLiteral("LELS") : QStringLiteral("ZeugnisBem");
        const QString stored = value(bemerkung("A-ABEL"), field);
        run([&](TFKA &F) {
            const int row = rowOf(F, "{K-ABEL}");
            key(F, col, row, Qt::Key_Delete);
            QCOMPARE(F.asgKA->look(col, row, grid::Purpose::Screen).icon.isNull(), deleted);
            // The dialog stays open whatever the answer, Cancel included.
            QVERIFY(F.isVisible());
        });
        QCOMPARE(msgs.shown().size(), confirm ? 1 : 0);
        if (confirm)
            QCOMPARE(msgs.last().Content.isEmpty() ? msgs.last().Instruction : msgs.last().Content,
                     QStringLiteral("Bemerkung löschen?"));
        QCOMPARE(protocol(), line.isEmpty() ? QStringList() : QStringList{line});
        // A deleted remark reads back empty, and the pupil's member empties with it.
        QCOMPARE(value(bemerkung("A-ABEL"), field), deleted ? QString() : stored);
        const TKSchueler S = JQVDat.dicKSchueler.value("{K-ABEL}");
        QCOMPARE((col == cAuE ? S.AuE : S.ZB).isEmpty(), deleted);
    }

    void escapeTitleAndHints()
    {
        open();
        // The remark editor is cancelled without typing anything.
        VestraMemoScript memo({{{}, VestraMemoScript::Abbrechen}});
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            const int row = rowOf(F, "{K-ZETT}");
            // Escape with no editor open does not close the dialog.
            key(F, cFS, row, Qt::Key_Escape);
            QVERIFY(F.isVisible());
            // Esc in an open editor drops the entry; the dialog stays.
            QVERIFY(G.editCell(cFS, row));
            QTest::keyClicks(G.editor(), "9");
            QTest::keyClick(G.editor(), Qt::Key_Escape);
            QTRY_VERIFY(!G.isEditing());
            QVERIFY(F.isVisible());
            QCOMPARE(G.cell(cFS, row), QStringLiteral("12"));
            // The dropped 9 leaves 12 in the cell, and the title is back to "Fehlzeiten".
            QCOMPARE(F.windowTitle(), QStringLiteral("Fehlzeiten"));

            // A hint of a control, then the hint of a cell.
            QStatusTipEvent tip(F.agb_Print->statusTip());
            // The print button's status tip puts "Angaben zur Klasse - " and the tip text into the
            // title.
            QCoreApplication::sendEvent(F.agb_Print, &tip);
            QCOMPARE(F.windowTitle(), QStringLiteral("Angaben zur Klasse - Druckausgabe"));
            // A tooltip event over Zett's FS cell puts that cell's hint into the title.
            QHelpEvent help(QEvent::ToolTip, G.cellRect(cFS, row).center(),
                            G.view()->viewport()->mapToGlobal(G.cellRect(cFS, row).center()));
            QCoreApplication::sendEvent(G.view()->viewport(), &help);
            QCOMPARE(F.windowTitle(),
                     QStringLiteral("Angaben zur Klasse - Zett, Anna: Fehlstundensumme: 12 Stunde(n)"));
            // A click on the AL cell shows its hint too: Zett's 3 is spelled out as
            // "befriedigend".
            QTest::mouseClick(G.view()->viewport(), Qt::LeftButton, {}, G.cellRect(cAL, row).center());
            QCOMPARE(
                F.windowTitle(),
                QStringLiteral("Angaben zur Klasse - Zett, Anna: Bereichsnote Arbeitslehre: befriedigend"));

            // After the remark editor the hints still reach the title.
            key(F, cASV, row, Qt::Key_Return);
            QCOMPARE(memo.Asked.size(), 1);
            QVERIFY(F.isVisible());
            QStatusTipEvent tip2(F.agb_Export->statusTip());
            QCoreApplication::sendEvent(F.agb_Export, &tip2);
            QCOMPARE(F.windowTitle(),
                     QStringLiteral(
                         "Angaben zur Klasse - Export der Leistungsdaten in verschiedene Dateiformate"));
        });
    }

    void cellHints_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        // Hint text for columns that have none of their own: number, class and name.
        const QString other = QStringLiteral("Angabe zu Fehlstunden, Lernbereichsnoten, Bemerkungen");
        // An empty key means header row 0; the FS header gives the title with nothing after it.
        QTest::newRow("header FS") << int(cFS) << ""
                                   << "Fehlstundensumme: ";
        QTest::newRow("header name") << int(cName) << "" << other;
        QTest::newRow("name") << int(cName) << "{K-ZETT}"
                              << "Zett, Anna: " + other;
        QTest::newRow("FS") << int(cFS) << "{K-ZETT}"
                            << "Zett, Anna: Fehlstundensumme: 12 Stunde(n)";
        // Abel's FS 0 shows the title alone, without "0 Stunde(n)".
        QTest::newRow("FS empty") << int(cFS) << "{K-ABEL}"
                                  << "Abel, Bert: Fehlstundensumme: ";
        QTest::newRow("uFS") << int(cUFS) << "{K-ZETT}"
                             << "Zett, Anna: Summe der unentschuldigten Fehlstunden: 2 Stunde(n)";
        // Grades are spelled out: Berg's 1 as "sehr gut", Abel's 5 as "mangelhaft"; Zett's NW 0
        // gets no word.
        QTest::newRow("AL") << int(cAL) << "{K-BERG}"
                            << "Berg, Dora: Bereichsnote Arbeitslehre: sehr gut";
        QTest::newRow("NW") << int(cNW) << "{K-ABEL}"
                            << "Abel, Bert: Bereichsnote Naturwissenschaft: mangelhaft";
        QTest::newRow("NW empty") << int(cNW) << "{K-ZETT}"
                                  << "Zett, Anna: Bereichsnote Naturwissenschaft: ";
        // Remark hints carry the full text, CR LF included.
        QTest::newRow("ASV")
            << int(cASV) << "{K-ZETT}"
            << "Zett, Anna: Bemerkung zum Arbeits- und Sozialverhalten: Arbeitet gewissenhaft.";
        QTest::newRow("AuE") << int(cAuE) << "{K-ABEL}"
                             << "Abel, Bert: Bemerkung zum Außerunterrichtlichen Engagement: Chor";
        QTest::newRow("ZB") << int(cZB) << "{K-ABEL}"
                            << "Abel, Bert: Zeugnisbemerkung: Zeile 1\r\nZeile 2";
    }
    void cellHints()
    {
        QFETCH(int, col);
        QFETCH(QString, key);
        QFETCH(QString, hint);
        open();
        run([&](TFKA &F) {
            // Row 0 for the header cases, else the pupil's row.
            const int row = key.isEmpty() ? 0 : rowOf(F, key);
            QCOMPARE(F.asgKA->look(col, row, grid::Purpose::Hint).hint, hint);
        });
    }

    void windowStateAndZoom()
    {
        open();
        // A reference to the stored window record: the dialog takes font, position, size and zoom
        // from it and writes them back when it ends.
        tFormular &W = JQVDat.KlassenArbeitenFenster;
        W.L = 30;
        W.T = 40;
        W.W = 700;
        W.H = 450;
        W.ZoomFaktor = 3;
        JQVDat.BildschirmFont = QStringLiteral("DejaVu Serif");
        run([&](TFKA &F) {
            QCOMPARE(F.font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(F.size(), QSize(700, 450));
            QCOMPARE(F.pos(), QPoint(30, 40));
            QCOMPARE(F.atb_Zoom->value(), 3);
            QCOMPARE(F.asgKA->zoom(), 3);
            const int width = F.asgKA->columnWidth(cName);
            // Ctrl with the keypad plus raises the zoom by one, and the columns widen with it.
            key(F, cFS, 1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
            QCOMPARE(F.asgKA->zoom(), 4);
            QVERIFY(F.asgKA->columnWidth(cName) > width);
            // The plain plus key and Ctrl with the main-keyboard plus do nothing.
            key(F, cFS, 1, Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(F.asgKA->zoom(), 4);
            // Twelve more steps from 4 would pass 10, yet the slider stops at 10.
            for (int i = 0; i < 12; ++i)
                key(F, cFS, 1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
            QCOMPARE(F.atb_Zoom->value(), 10);
            // Ctrl with the keypad minus lowers it by one, to 9.
            key(F, cFS, 1, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
            QCOMPARE(F.atb_Zoom->value(), 9);
            // Size and position changed while open must be in the record after the dialog ends.
            F.resize(760, 480);
            F.move(50, 60);
            QCoreApplication::processEvents();
        });
        QCOMPARE(W.ZoomFaktor, 9);
        QCOMPARE(W.L, 50);
        QCOMPARE(W.T, 60);
        QCOMPARE(W.W, 760);
        QCOMPARE(W.H, 480);
    }

    // Each way of closing ends the dialog; the result tells whether anything was written, and an
    // entry still in an open editor is saved first.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("changed");
        // Three ways of closing, each with and without an entry left in the editor.
        for (const char *how : {"Speichern", "Abbrechen", "close box"}) {
            QTest::addRow("%s, nothing typed", how) << how << "" << false;
            QTest::addRow("%s, entry in the editor", how) << how << "5" << true;
        }
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, entry);
        QFETCH(bool, changed);
        open();
        const bool result = run([&](TFKA &F) {
            if (!entry.isEmpty()) {
                // Types into Zett's AL without Enter; "5" differs from the stored 3, so a save
                // shows in the file.
                QVERIFY(F.asgKA->editCell(cAL, rowOf(F, "{K-ZETT}")));
                auto *edit = qobject_cast<QLineEdit *>(F.asgKA->editor());
                edit->clear();
                QTest::keyClicks(edit, entry);
            }
            if (how == "Speichern")
                F.agb_Save->click();
            else if (how == "Abbrechen")
                F.agb_Abort->click();
            else
                F.close();
            // Each way hides the dialog, so run does not close it again.
            QVERIFY(!F.isVisible());
        });
        QCOMPARE(result, changed);
        // Even Abbrechen saves an entry left in the editor: GS is then 5, else still 3.
        QCOMPARE(value(kopfnote("{K-ZETT}"), "Gesamtnote_GS"), changed ? entry : QStringLiteral("3"));
    }

    // A save that fails keeps its message and protocol line, shows the stored value again and
    // leaves the table ready for the next save.
    void failedSave_data()
    {
        QTest::addColumn<bool>("rowMissing");
        QTest::newRow("pupil missing in the table") << true;
        QTest::newRow("post refused by the file") << false;
    }
    void failedSave()
    {
        QFETCH(bool, rowMissing);
        open();
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            grid::Grid &G = *F.asgKA;
            if (rowMissing) {
                // Gone behind the dialog's back.
                db::Table &T = m_p->dm.tblKopfnoten;
                QVERIFY(T.locate("S_GUID", "{K-ZETT}"));
                T.remove();
            }
            // Hash taken after any removal, so it measures only what the failing save does.
            const QByteArray hash = fileHash(m_fn);
            const int zett = rowOf(F, "{K-ZETT}");
            // Keeps the old file size limit for restoring.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            // SIGXFSZ ends the process by default when a file passes the limit; ignoring it makes
            // the write fail instead.
            auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            if (!rowMissing) {
                // No file may grow past 1 KiB: the rollback journal of the post cannot be written.
                rlimit small = old;
                small.rlim_cur = 1024;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            enter(F, cFS, zett, "20");
            // Limit and handler are restored right after the one save, so the later saves and the
            // readers work normally.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
            // The cell shows the stored 12 again, with no balloon since this is an error message,
            // not a refused entry.
            QCOMPARE(G.cell(cFS, zett), QStringLiteral("12"));
            QVERIFY(!G.balloonVisible());
            QCOMPARE(fileHash(m_fn), hash);
            // The next saves work, and the refused value is never posted behind them.
            enter(F, cAL, rowOf(F, "{K-ABEL}"), "2");
            enter(F, cNW, zett, "1");
            QCOMPARE(G.cell(cAL, rowOf(F, "{K-ABEL}")), QStringLiteral("2"));
        });
        // With the row gone the later NW save of Zett fails as well, giving two messages;
        // otherwise one.
        QCOMPARE(msgs.shown().size(), rowMissing ? 2 : 1);
        const ShownMessage &m = msgs.shown().first();
        QCOMPARE(m.Title, QStringLiteral("7a: Zett, Anna"));
        QCOMPARE(m.Instruction, QStringLiteral("Klassendaten ändern"));
        QCOMPARE(m.Kind, MsgKind::Error);
        const QStringList lines = protocol();
        // Three lines: the failure, Abel's AL save, then Zett's NW save, which fails again or
        // succeeds.
        QCOMPARE(lines.size(), 3);
        if (rowMissing) {
            QCOMPARE(m.Content, QStringLiteral("Schüler nicht gefunden (Kopfnoten)"));
            QCOMPARE(
                lines[0],
                QStringLiteral("7a: Zett, Anna: Klassendaten ändern - Schüler nicht gefunden (Kopfnoten)"));
            QCOMPARE(lines[2], lines[0]);
            QVERIFY(kopfnote("{K-ZETT}").isEmpty());
        } else {
            // Content begins "Fehlermeldung:" and two CRs, 16 characters that mid(16) drops; the
            // protocol line puts ": " and the rest of the content after the instruction.
            QVERIFY2(m.Content.startsWith(QStringLiteral("Fehlermeldung:\r\r")), qPrintable(m.Content));
            QVERIFY(m.Content.size() > 17);
            QCOMPARE(lines[0], QStringLiteral("7a: Zett, Anna: Klassendaten ändern - Fehlermeldung: ") +
                                   m.Content.mid(16));
            QCOMPARE(lines[2], QStringLiteral("7a: Zett, Anna: Klassendaten ändern: Gesamtnote_NW: 0 -> 1"));
            const QVariantMap zett = kopfnote("{K-ZETT}");
            // SumFehlstd is still 12: the refused 20 was not posted along with the later NW save.
            QCOMPARE(value(zett, "SumFehlstd"), QStringLiteral("12"));
            QCOMPARE(value(zett, "Gesamtnote_NW"), QStringLiteral("1"));
        }
        QCOMPARE(lines[1], QStringLiteral("7a: Abel, Bert: Klassendaten ändern: Gesamtnote_GS: 0 -> 2"));
        QCOMPARE(value(kopfnote("{K-ABEL}"), "Gesamtnote_GS"), QStringLiteral("2"));
    }

    // A file whose absence columns hold 16-bit numbers: a count the entry rules let through but
    // the column cannot hold is refused with the field and its range, and nothing is written.
    void absenceBeyondTheColumnsRange()
    {
        fixtures::GradeSchema small;
        // Selects the schema whose absence columns hold 16-bit numbers.
        small.smallKopfnoten = true;
        open(classFile(small));
        ScriptedMessages msgs;
        const bool changed = run([&](TFKA &F) {
            const int zett = rowOf(F, "{K-ZETT}");
            const QByteArray hash = fileHash(m_fn);
            // 40000 passes the entry rules (above uFS 2, below 2147483647) but exceeds 32767: a
            // message, no write, and the cell back at 12.
            enter(F, cFS, zett, "40000");
            QCOMPARE(F.asgKA->cell(cFS, zett), QStringLiteral("12"));
            QCOMPARE(fileHash(m_fn), hash);
            // The next entry within the range is stored.
            enter(F, cFS, zett, "32767");
            QCOMPARE(F.asgKA->cell(cFS, zett), QStringLiteral("32767"));
        });
        QVERIFY(changed);
        QCOMPARE(msgs.shown().size(), 1);
        const QString text = QStringLiteral(
            "Feld 'SumFehlstd': Die Zahl liegt außerhalb des erlaubten Bereichs: von -32768 bis 32767.");
        QCOMPARE(msgs.shown()[0].Instruction, QStringLiteral("Klassendaten ändern"));
        // The message carries the prefix and the range text; the protocol holds that failure and
        // the 12 -> 32767 save.
        QCOMPARE(msgs.shown()[0].Content, QStringLiteral("Fehlermeldung:\r\r") + text);
        const QStringList lines = protocol();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("7a: Zett, Anna: Klassendaten ändern - Fehlermeldung: ") + text);
        QCOMPARE(value(kopfnote("{K-ZETT}"), "SumFehlstd"), QStringLiteral("32767"));
    }

    // A series of edits read back by both independent readers, and the protocol file byte for
    // byte.
    void seriesReadBackIndependently()
    {
        open();
        // School year, section and teacher short name become the <s>, <a> and <b> fields of each
        // protocol line.
        JQVDat.LAPara.SchulJahr = 2025;
        JQVDat.LAPara.Abschnitt = 2;
        JQVDat.Lehrer.Kuerzel = QStringLiteral("WEI");
        // Delete removes without asking, so no message box is expected.
        JQVDat.LoeschenBestaetigen = false;
        const QString asv = QStringLiteral("Größte Sorgfalt.\r\nÄußerst zuverlässig – immer.");
        const QString zb = longRemark();
        const ir::Rows before = ir::mdbExport(m_fn, "Kopfnoten");
        // The two editor answers are used in order: the first for Zett's ASV, the second for
        // Abel's ZB; Delete opens no editor.
        VestraMemoScript memo(
            {{[&](TFEditVestraMemo &M) { M.SetMemoText(asv); }, VestraMemoScript::Speichern},
             {[&](TFEditVestraMemo &M) { M.SetMemoText(zb); }, VestraMemoScript::Speichern}});
        ScriptedMessages msgs;
        run([&](TFKA &F) {
            const int zett = rowOf(F, "{K-ZETT}");
            const int abel = rowOf(F, "{K-ABEL}");
            enter(F, cFS, zett, "20");
            enter(F, cUFS, zett, "3");
            enter(F, cNW, abel, "4");
            // AL 0 is refused and writes no line.
            enter(F, cAL, abel, "0"); // refused
            key(F, cASV, zett, Qt::Key_Return);
            key(F, cZB, abel, Qt::Key_Insert);
            key(F, cAuE, abel, Qt::Key_Delete);
            // Save ends the dialog.
            F.agb_Save->click();
        });
        QCOMPARE(msgs.shown().size(), 0);
        // The file is closed before the protocol bytes are compared and both readers read it.
        m_p->dm.CloseDBGVQ(m_fn);

        // p and e frame every line; the <d> field is kNow.
        const QString p = QStringLiteral("<d>10.03.2026 / 14:15:16</d><s>2025</s><a>2</a><m>");
        const QString e = QStringLiteral("</m><b>WEI</b>\r\n");
        const QString expected = p + "7a: Zett, Anna: Klassendaten ändern: SumFehlstd: 12 -> 20" + e + p +
                                 "7a: Zett, Anna: Klassendaten ändern: SumFehlstdU: 2 -> 3" + e + p +
                                 "7a: Abel, Bert: Klassendaten ändern: Gesamtnote_NW: 5 -> 4" + e + p +
                                 "Zett, Anna: Arbeits- und Sozialverhalten: " + asv + e + p +
                                 "Abel, Bert: Zeugnisbemerkung: " + zb + e + p +
                                 "Abel, Bert: Löschen: Außerunterrichtliches Engagement<gelöscht>" + e;
        const QByteArray bytes = testsupport::readFile(JQVDat.LProtFN);
        // The whole protocol file must equal the ANSI form of the expected text.
        QCOMPARE(bytes, os::Codec::toAnsi(expected));
        // Checks the single-byte form of the ASV text with its umlauts, ß and dash directly, apart
        // from os::Codec.
        QVERIFY(bytes.contains("Gr\xf6\xdf"
                               "te Sorgfalt.\r\n\xc4u\xdf"
                               "erst zuverl\xe4ssig \x96 immer."));

        // Which fields of which pupil changed, and their new texts; every other row stays as it
        // was, and changed rows get Modifiziert 1.
        const QHash<QString, QStringList> changes{{"{K-ZETT}", {"SumFehlstd", "SumFehlstdU"}},
                                                  {"{K-ABEL}", {"Gesamtnote_NW"}}};
        const QHash<QString, QString> values{
            {"SumFehlstd", "20"}, {"SumFehlstdU", "3"}, {"Gesamtnote_NW", "4"}};
        // Both readers must agree: the export tool and mdbReader opened with kPassword.
        for (const ir::Rows &after :
             {ir::mdbExport(m_fn, "Kopfnoten"), ir::mdbReader(m_fn, "Kopfnoten", kPassword)}) {
            QCOMPARE(after.size(), before.size());
            for (const QVariantMap &old : before) {
                const QString key = value(old, "S_GUID");
                QVariantMap now = ir::rowWhere(after, "S_GUID", key);
                QVariantMap expectedRow = old;
                if (changes.contains(key)) {
                    for (const QString &c : changes[key])
                        expectedRow[c] = values[c];
                    expectedRow["Modifiziert"] = QStringLiteral("1");
                }
                QCOMPARE(now, expectedRow);
            }
        }
        const ir::Rows exported = ir::mdbExport(m_fn, "SchuelerLD_PSFachBem");
        const ir::Rows read = ir::mdbReader(m_fn, "SchuelerLD_PSFachBem", kPassword);
        for (const ir::Rows &rows : {exported, read}) {
            QCOMPARE(value(ir::rowWhere(rows, "Abschnitt_ID", "A-ZETT"), "ASV"), asv);
            QCOMPARE(value(ir::rowWhere(rows, "Abschnitt_ID", "A-ABEL"), "ZeugnisBem"), zb);
            QCOMPARE(value(ir::rowWhere(rows, "Abschnitt_ID", "A-ABEL"), "LELS"), QString());
            // Berg's long remark, stored under the lower-case id, is untouched.
            QCOMPARE(value(ir::rowWhere(rows, "Abschnitt_ID", "a-berg"), "ZeugnisBem"), longRemark());
        }
    }

    void printout()
    {
        // The check reads the PDF as text through pdftotext, so the test is skipped without it.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        open();
        const QString pdf = m_p->dir.filePath("k.pdf");
        run([&](TFKA &F) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // Prints the grid with the dialog's layout into a PDF file.
            F.asgKA->print(&printer, F.PrintLayout());
        });
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The first text line is the title.
        QCOMPARE(lines.first().trimmed(), QStringLiteral("Fehlzeiten"));
        QVERIFY(text.contains(QStringLiteral("Öztürk, Can")));
        // The hidden ID column is not printed.
        QVERIFY(!text.contains(QStringLiteral("{K-ZETT}")));
        QString footer;
        // The footer line is found by the real current date, not by kNow.
        for (const QString &l : lines)
            if (l.contains(QDate::currentDate().toString("dd.MM.yyyy")))
                footer = l.simplified();
        // Footer form: date, page "1/1" and time.
        static const QRegularExpression form(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} 1/1 \\d\\d:\\d\\d$"));
        QVERIFY2(form.match(footer).hasMatch(), qPrintable(footer));
    }

    void export_()
    {
        open();
        ScriptedMessages msgs; // the export names the file it wrote
        ExportFormatScript dialog;
        const QString csv = m_p->dir.filePath("k.csv");
        // The format dialog is answered with the letter 'C' and the target k.csv.
        dialog.answers.append({u'C', csv});
        run([&](TFKA &F) { F.agb_Export->click(); });
        // The format dialog was shown once.
        QCOMPARE(dialog.presets.size(), 1);
        const QString text = QString::fromUtf8(testsupport::readFile(csv));
        QVERIFY2(text.contains(QStringLiteral("Zett, Anna")), qPrintable(text));
        // Remark texts and hidden ids do not reach the export.
        QVERIFY(!text.contains(QStringLiteral("gewissenhaft")));
        QVERIFY(!text.contains(QStringLiteral("{K-ZETT}")));
    }

    // The main window's button: nothing while no file is logged in (the login was cancelled);
    // on the demo data the 26 pupils of the teacher's class 7a, with the absences locked as the
    // school term says.
    void mainWindowButton()
    {
        const QString demo = m_p->dir.filePath("demo");
        // Writes the demo file; skipped when the tool that makes it is not available.
        if (!testsupport::writeDemo(demo))
            QSKIP("mkdemo is not built");
        // Stops when writeDemo has recorded a failed check.
        if (QTest::currentTestFailed())
            return;

        QStringList classes;
        bool fzEdit = true;
        int runs = 0;
        // This handler only records the shown classes and FZEdit and returns at once.
        KlassenArbeitenHandler previous = SetKlassenArbeitenHandler([&](TFKA &F) {
            ++runs;
            fzEdit = F.FZEdit;
            for (int r = 1; r < F.asgKA->rowCount(); ++r)
                classes << F.asgKA->cell(cKlasse, r);
        });
        // First pass cancels the login, the second logs in.
        for (const bool login : {false, true}) {
            JQVDat = InitialJQVDat();
            // Answers the password prompt: an empty text with false cancels it, the other entry
            // logs in.
            PasswortEingabeScript script({{login ? QStringLiteral("Notenbuch2026") : QString(), login}});
            // The main window is started with an SV= argument naming the demo file.
            auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + demo});
            w->show();
            QCoreApplication::processEvents();
            QCOMPARE(JQVDat.IsOpenDBGVQ, login);
            // Absences are locked in the term settings before the action is triggered; the dialog
            // must get FZEdit false.
            JQVDat.LAPara.NoEdit.FZ = true;
            ScriptedMessages msgs;
            w->Action_KlassenArbeitenEdit->trigger();
            QCOMPARE(runs, login ? 1 : 0);
            // Without a login one message is shown and the dialog is not opened.
            QCOMPARE(msgs.shown().size(), login ? 0 : 1);
            w->close();
        }
        SetKlassenArbeitenHandler(previous);
        // Twenty-six rows, all of class 7a.
        QCOMPARE(classes.size(), 26);
        QCOMPARE(QSet<QString>(classes.begin(), classes.end()), QSet<QString>{"7a"});
        QVERIFY(!fzEdit);
    }
};

QTEST_MAIN(TestKlassenarbeiten)
#include "tst_klassenarbeiten.moc"
