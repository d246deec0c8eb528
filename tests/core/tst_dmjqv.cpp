/*
 * Drives the data module of TestProgram against grade files built by the fixtures. It covers
 * opening and closing a database with its optional tables, the error box and protocol line for
 * each failure, the front ends for packed files, and the readers for grade rows, partial grades,
 * the user row, value lists, phrases and class-teacher data. init gives every test a fresh
 * TestProgram, resets the global JQVDat and points its protocol file into the test folder, so
 * protocol() shows only what the current test logged. newPath numbers the files, so each open in a
 * test gets its own file, and ScriptedMessages records every box shown so its text can be
 * compared.
 */
#include "BuildSecrets.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Forms.h"
#include "support/ScriptedMessages.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QTest>

using fixtures::GradeFile;
using fixtures::GradeSchema;

namespace {

// The database password from the build. Several tests check that it never appears in a box or a
// protocol line.
const QString kPassword = QString::fromUtf8(buildsecrets::DbPassword);

// The Leistung_ID of each row, in list order, so a test can compare the order of the rows.
QStringList Keys(const QList<tLeistung> &L)
{
    QStringList out;
    for (const tLeistung &x : L)
        out << QString::number(x.Leistung_ID);
    return out;
}

// One list entry as the value-list and phrase readers return it: its fields joined with ListSep.
QString Entry(const QStringList &Fields)
{
    return Fields.join(ListSep);
}

} // namespace

class TestDMJQV : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_p;
    // Counts the files made so far in the current test.
    int m_files = 0;

    // The counter is incremented before use, so the first file is f1.gvq.
    QString newPath() { return m_p->dir.filePath(QStringLiteral("f%1.gvq").arg(++m_files)); }
    QString variantFile(const QString &name) { return fixtures::variant(name).write(newPath()); }
    // Builds the variant's schema without the named tables and columns, so that opening or reading
    // fails at a chosen place.
    QString variantFile(const QString &name, const QStringList &leaveOutTables,
                        const QStringList &leaveOutColumns)
    {
        GradeSchema s = fixtures::variantSchema(name);
        s.leaveOutTables = leaveOutTables;
        s.leaveOutColumns = leaveOutColumns;
        return fixtures::variant(name, s).write(newPath());
    }
    QString protocol() const
    {
        // An empty string when the protocol file cannot be opened, as before anything has been
        // logged.
        QFile f(JQVDat.LProtFN);
        // The protocol file is written in the ANSI code page.
        return f.open(QIODevice::ReadOnly) ? os::Codec::fromAnsi(f.readAll()) : QString();
    }
    // Opens fn in a fresh data module; fails the test when it does not open.
    void open(QString fn) { QVERIFY2(m_p->dm.OpenDBGVQ(fn), qPrintable(fn)); }

private slots:
    // TestProgram comes first because LProtFN is set inside its folder. Resetting JQVDat keeps the
    // lists and settings of an earlier test out of this one.
    void init()
    {
        m_p = std::make_unique<TestProgram>();
        JQVDat = InitialJQVDat();
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("LProt.Dat"));
    }
    void cleanup() { m_p.reset(); }

    // --- opening and closing -----------------------------------------------------------------

    void openOptionalTables_data()
    {
        // The full variant has the optional tables Teilleistungen and Foerdermassnahmen; the
        // minimal one lacks them.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("optional");
        QTest::newRow("full") << "full" << true;
        QTest::newRow("minimal") << "minimal" << false;
    }
    // The three main tables must open in either variant. TableExists matches names whatever their
    // case, as the lower-case and upper-case names below show.
    void openOptionalTables()
    {
        QFETCH(QString, variant);
        QFETCH(bool, optional);
        ScriptedMessages msgs;
        open(variantFile(variant));
        QVERIFY(m_p->dm.conGVQ.isOpen());
        QVERIFY(m_p->dm.tblLeistungsdaten.isOpen());
        QVERIFY(m_p->dm.tblKopfnoten.isOpen());
        QVERIFY(m_p->dm.tblBemerkungen.isOpen());
        QCOMPARE(m_p->dm.tblTeilLeistungsdaten.isOpen(), optional);
        QCOMPARE(TableExists(QStringLiteral("foerdermassnahmen")), optional);
        QCOMPARE(TableExists(QStringLiteral("TEILLEISTUNGEN")), optional);
        QVERIFY(TableExists(QStringLiteral("users")));
        QVERIFY(msgs.shown().isEmpty());

        // CloseDBGVQ takes the file name, here read back from the open connection.
        m_p->dm.CloseDBGVQ(m_p->dm.conGVQ.fileName());
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QVERIFY(!m_p->dm.tblLeistungsdaten.isOpen());
        // The names of the last file stay known after closing.
        QCOMPARE(TableExists(QStringLiteral("Foerdermassnahmen")), optional);
    }

    // Before any file is opened, no table name is known: not Users, and not the empty name.
    // InitDesign must set the styler to what DesignToTMSStyle gives for each design number.
    void tableNamesAndDesign()
    {
        QVERIFY(!TableExists(QStringLiteral("Users")));
        QVERIFY(!TableExists(QString()));
        for (int d : {0, 13, 20}) {
            m_p->dm.InitDesign(d);
            QCOMPARE(m_p->dm.AdvAppStyler.style(), DesignToTMSStyle(d));
        }
    }

    // The file name contains an apostrophe, and the message shows it doubled ("O''Neil"). Exactly
    // one error box appears, and nothing is left open.
    void missingFile()
    {
        ScriptedMessages msgs;
        QString fn = m_p->dir.filePath(QStringLiteral("O'Neil.gvq"));
        QVERIFY(!m_p->dm.OpenDBGVQ(fn));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("GVQ-Datenbank '%1' nicht gefunden!")
                                              .arg(m_p->dir.filePath(QStringLiteral("O''Neil.gvq"))));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QVERIFY(!m_p->dm.conGVQ.isOpen());
    }

    // A second db::Connection holds the file open while OpenDBGVQ tries to open it. The refusal
    // gives one error box with only an OK button, whose content begins "Fehlermeldung:" and
    // carries more text after it. The protocol line holds the instruction followed by " -
    // Fehlermeldung: ".
    void fileHeldElsewhereIsRefused()
    {
        QString fn = variantFile(QStringLiteral("minimal"));
        db::Connection other;
        other.open(fn, kPassword);
        ScriptedMessages msgs;
        QVERIFY(!m_p->dm.OpenDBGVQ(fn));
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QCOMPARE(msgs.shown().size(), 1);
        const ShownMessage &m = msgs.last();
        QCOMPARE(m.Instruction,
                 QStringLiteral("Die GVQ-Datenbank '%1' konnte nicht geöffnet werden").arg(fn));
        QVERIFY(m.Content.startsWith(QStringLiteral("Fehlermeldung:\n\n")));
        QVERIFY(m.Content.size() > QStringLiteral("Fehlermeldung:\n\n").size());
        QCOMPARE(m.Kind, MsgKind::Error);
        QCOMPARE(m.Buttons, MsgButton::OK);
        const QString line = protocol();
        QVERIFY2(line.contains(m.Instruction + QStringLiteral(" - Fehlermeldung: ")), qPrintable(line));
        QVERIFY(!line.contains(kPassword));
        QVERIFY(!m.Content.contains(kPassword));
    }

    // The box says what went wrong in German and keeps the engine's words under "mehr ...";
    // the protocol line has both, the engine's words in brackets.
    void dbErrorInGermanWithEngineDetail_data()
    {
        // Each row names a cause, the German text expected in the box and words expected in the
        // engine's detail.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("held elsewhere") << "held"
                                        << "Die Datei wird von einem anderen Programm verwendet."
                                        << "in use by another program";
        QTest::newRow("other database password") << "password"
                                                 << "Das Kennwort der Datenbank ist falsch."
                                                 << "The password is not a valid password for this database.";
    }
    // The password case writes the file with the password "anders", so opening it with kPassword
    // fails. The box content must be exactly the German text. The protocol line must join the
    // instruction, the text and the detail in brackets, ending in "</m>".
    void dbErrorInGermanWithEngineDetail()
    {
        QFETCH(QString, cause);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QString fn = newPath();
        const fixtures::GradeFile file = fixtures::variant(QStringLiteral("minimal"));
        if (cause == QLatin1String("password"))
            file.write(fn, QStringLiteral("anders"));
        else
            file.write(fn);
        // Declared outside the if, so in the held case the other connection stays open for the
        // whole attempt below; in the other case it is never opened.
        db::Connection other;
        if (cause == QLatin1String("held"))
            other.open(fn, kPassword);
        ScriptedMessages msgs;
        QVERIFY(!m_p->dm.OpenDBGVQ(fn));
        QCOMPARE(msgs.shown().size(), 1);
        const ShownMessage &m = msgs.last();
        QCOMPARE(m.Content, QStringLiteral("Fehlermeldung:\n\n") + text);
        QVERIFY2(m.Detail.contains(detail), qPrintable(m.Detail));
        const QString line = protocol();
        QVERIFY2(line.contains(m.Instruction + QStringLiteral(" - Fehlermeldung: ") + text +
                               QStringLiteral(" (") + m.Detail + QStringLiteral(")</m>")),
                 qPrintable(line));
        QVERIFY(!line.contains(kPassword));
    }

    // Each row removes one table that opening needs.
    void missingGradeTableReleasesTheFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("grade rows") << "SchuelerLeistungsDaten";
        QTest::newRow("class-teacher data") << "Kopfnoten";
        QTest::newRow("remarks") << "SchuelerLD_PSFachBem";
    }
    // Opening must fail, naming the table in double quotes, and must call the close front end
    // exactly once with the file name. Afterwards a new connection must be able to open the file.
    void missingGradeTableReleasesTheFile()
    {
        QFETCH(QString, table);
        QString fn = variantFile(QStringLiteral("full"), {table}, {});
        QStringList closed;
        // Records each close and agrees to it by returning true.
        m_p->dm.SetClosePackedFileHandler([&](const QString &FN) {
            closed << FN;
            return true;
        });
        ScriptedMessages msgs;
        QVERIFY(!m_p->dm.OpenDBGVQ(fn));
        QCOMPARE(msgs.shown().size(), 1);
        QVERIFY2(msgs.last().Instruction.contains(QLatin1Char('"') + table + QLatin1Char('"')),
                 qPrintable(msgs.last().Instruction));
        QVERIFY(protocol().contains(QStringLiteral(" - Fehlermeldung: ")));
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QCOMPARE(closed, QStringList{fn});
        // The lock went with the connection: another opener gets the file.
        db::Connection other;
        other.open(fn, kPassword);
        QVERIFY(other.isOpen());
    }

    // The open front end gets the name by reference: it may rename it and returns false to stop
    // the open. Traced: opening a records "open a". Opening B.GVZ first closes a, then the handler
    // renames it to b. Opening x.stop closes b, then the handler refuses, so OpenDBGVQ fails,
    // nothing stays open and no box is shown.
    void packingFrontEnds()
    {
        const QString a = variantFile(QStringLiteral("minimal"));
        const QString b = variantFile(QStringLiteral("full"));
        QStringList calls;
        m_p->dm.SetOpenPackedFileHandler([&](QString &FN) {
            calls << QStringLiteral("open ") + QFileInfo(FN).fileName();
            if (FN.endsWith(QStringLiteral(".GVZ")))
                FN = b;
            return !FN.endsWith(QStringLiteral(".stop"));
        });
        m_p->dm.SetClosePackedFileHandler([&](const QString &FN) {
            calls << QStringLiteral("close ") + QFileInfo(FN).fileName();
            return true;
        });
        ScriptedMessages msgs;
        QString fn = a;
        QVERIFY(m_p->dm.OpenDBGVQ(fn));
        // The second file's name is changed by the front end; the first is closed under its own
        // name before the second is prepared.
        QString packed = QStringLiteral("/irgendwo/B.GVZ");
        QVERIFY(m_p->dm.OpenDBGVQ(packed));
        // The caller's variable receives the name the front end chose.
        QCOMPARE(packed, b);
        QCOMPARE(m_p->dm.conGVQ.fileName(), b);
        QString stopped = QStringLiteral("x.stop");
        QVERIFY(!m_p->dm.OpenDBGVQ(stopped));
        QVERIFY(!m_p->dm.conGVQ.isOpen());
        QCOMPARE(calls, (QStringList{"open " + QFileInfo(a).fileName(), "close " + QFileInfo(a).fileName(),
                                     "open B.GVZ", "close " + QFileInfo(b).fileName(), "open x.stop"}));
        QVERIFY(msgs.shown().isEmpty());

        // Each setter hands back the handler it replaces; an empty one puts the plain front end
        // back, which neither renames nor records anything.
        calls.clear();
        // Clearing both handlers hands back the recording ones; called directly, they still refuse
        // *.stop and still write to calls.
        TOpenGVZFile previousOpen = m_p->dm.SetOpenPackedFileHandler({});
        TCloseGVZFile previousClose = m_p->dm.SetClosePackedFileHandler({});
        QString handedBack = QStringLiteral("y.stop");
        QVERIFY(!previousOpen(handedBack));
        QVERIFY(previousClose(a));
        QCOMPARE(calls, (QStringList{"open y.stop", "close " + QFileInfo(a).fileName()}));
        calls.clear();
        // With the plain front ends the name comes back unchanged, and no handler records
        // anything.
        QString plain = a;
        QVERIFY(m_p->dm.OpenDBGVQ(plain));
        m_p->dm.CloseDBGVQ(plain);
        QCOMPARE(plain, a);
        QVERIFY(calls.isEmpty());
        QVERIFY(msgs.shown().isEmpty());
    }

    // On a connection with no open file, OpenSQL returns false and shows no box.
    void openSQL()
    {
        ScriptedMessages msgs;
        db::Query q(m_p->dm.conGVQ);
        QVERIFY(!OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Noten"), QString(), q, QString()));
        QVERIFY(msgs.shown().isEmpty());

        open(variantFile(QStringLiteral("full")));
        // Traced: the where part is appended on a new line as given, with its two spaces; the
        // order part gets a newline and one space. Together they give the SQL checked next.
        QVERIFY(OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Noten"),
                        QStringLiteral("  Where Art = 'N'"), q, QStringLiteral("ORDER BY Sortierung")));
        QCOMPARE(q.sql(), QStringLiteral("SELECT * FROM Noten\n  Where Art = 'N'\n ORDER BY Sortierung"));
        QCOMPARE(q.recordCount(), 3);

        // The where clause binds :GU_ID by name from the parameter list.
        QVERIFY(OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Foerdermassnahmen"),
                        QStringLiteral("Where GU_ID = :GU_ID"), q, QString(),
                        {{QStringLiteral("GU_ID"), QStringLiteral("{fm-1}")}}));
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(GetIntField(q, QStringLiteral("Lehrer_ID")), -1);
        QCOMPARE(GetIntField(q, QStringLiteral("Jahr")), 2026);

        // An unknown table gives one box, "Fehler bei Datenbankabfrage", and the same instruction
        // in the protocol.
        QVERIFY(!OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Gibtsnicht"), QString(), q, QString()));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler bei Datenbankabfrage"));
        QVERIFY(protocol().contains(QStringLiteral("Fehler bei Datenbankabfrage - Fehlermeldung: ")));
    }

    // --- grade rows and partial grades -------------------------------------------------------

    void gradeRows()
    {
        // The full variant gives three shown rows. Anna sorts last, at index 2; Meier sorts first.
        open(variantFile(QStringLiteral("full")));
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        // Only Zeigen exactly "+"; sorted by class and name run together.
        QCOMPARE(Keys(JQVDat.lstLeistungen), (QStringList{"11", "10", "12"}));
        const tLeistung &anna = JQVDat.lstLeistungen[2];
        QCOMPARE(anna.VorNachName, QStringLiteral("Weiß, Anna"));
        QCOMPARE(anna.Klasse, QStringLiteral("6b"));
        QCOMPARE(anna.Fach_ID, 112);
        QCOMPARE(anna.FehlStd, QStringLiteral("2"));
        QCOMPARE(anna.Warnung, QStringLiteral("+"));
        QCOMPARE(anna.S_GUID, QStringLiteral("{G-ANNA}"));
        QVERIFY(anna.Lernentw.size() >= 5000);
        QCOMPARE(anna.Geschlecht, 4);
        QVERIFY(anna.AOSF);
        QVERIFY(!anna.ZDL);
        QVERIFY(anna.Modifiziert);
        const tLeistung &meier = JQVDat.lstLeistungen[0];
        QCOMPARE(meier.KurzBez, QStringLiteral("E-GK1"));
        QCOMPARE(meier.Kursartkrz, QStringLiteral("GK"));
        QCOMPARE(meier.Zuweisung, QStringLiteral("F"));
        QVERIFY(!meier.AOSF); // "-" is no
        QVERIFY(JQVDat.lstLeistungen[1].ZDL);

        // A file without the optional columns: every flag False, though the file before had "+".
        open(variantFile(QStringLiteral("minimal")));
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        QCOMPARE(JQVDat.lstLeistungen.size(), 1);
        QVERIFY(!JQVDat.lstLeistungen[0].AOSF);
        QVERIFY(!JQVDat.lstLeistungen[0].ZDL);
        QCOMPARE(JQVDat.lstLeistungen[0].VorNachName, QStringLiteral("Groß, Öznur"));
    }

    void gradeRowsNullsAndNumbers()
    {
        // A row whose fields are all NULL except Leistung_ID must read as a default tLeistung with
        // only that id set.
        open(variantFile(QStringLiteral("nulls")));
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        QCOMPARE(JQVDat.lstLeistungen.size(), 1);
        tLeistung expected;
        expected.Leistung_ID = 1;
        QCOMPARE(JQVDat.lstLeistungen[0], expected);

        // In the numeric variant, the row third in sorted order reads its absence hours as the
        // text "2,5" and "1".
        open(variantFile(QStringLiteral("numeric")));
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        QCOMPARE(JQVDat.lstLeistungen[2].FehlStd, QStringLiteral("2,5"));
        QCOMPARE(JQVDat.lstLeistungen[2].uFehlStd, QStringLiteral("1"));
    }

    // Class and name run together, by code units; rows with an equal key keep their table
    // order (one pupil's subjects).
    void gradeRowsKeepTableOrderWithinEqualKeys()
    {
        // Seven rows have Zeigen "+"; the eighth, "-", is left out. Rows 1, 3 and 7 share the key
        // "5aZeh, Ina", each with a different subject.
        GradeFile f;
        const QList<QStringList> rows{{"+", "5a", "Zeh, Ina", "M"},  {"+", "5a", "Abel, Jan", "M"},
                                      {"+", "5a", "Zeh, Ina", "D"},  {"+", "5", "aZ, Bo", "D"},
                                      {"+", "5a", "Öz, Ali", "D"},   {"+", "5A", "Abel, Jan", "D"},
                                      {"+", "5a", "Zeh, Ina", "E"},  {"-", "5", "A", "D"}};
        for (int i = 0; i < rows.size(); ++i)
            f.add("SchuelerLeistungsDaten", {{"Zeigen", rows[i][0]},
                                             {"Klasse", rows[i][1]},
                                             {"Name", rows[i][2]},
                                             {"FachBez", rows[i][3]},
                                             {"Leistung_ID", i + 1}});
        open(f.write(newPath()));
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        // Traced: "5AAbel, Jan" (6) comes first, because 'A' is before 'a'. Then "5aAbel, Jan"
        // (2), then "5aZ, Bo" (4), since ',' (0x2C) comes before 'e'. Then "5aZeh, Ina" in table
        // order (1, 3, 7), and last "5aÖz, Ali" (5), since 'Ö' is above every ASCII letter.
        QCOMPARE(Keys(JQVDat.lstLeistungen), (QStringList{"6", "2", "4", "1", "3", "7", "5"}));
        // Each sorted row must still carry the class, name and subject of its own table row, so
        // whole records move together with their keys.
        for (const tLeistung &L : JQVDat.lstLeistungen) {
            const QStringList &row = rows[L.Leistung_ID - 1];
            QCOMPARE(L.Klasse, row[1]);
            QCOMPARE(L.VorNachName, row[2]);
            QCOMPARE(L.FachBez, row[3]);
        }
    }

    void noShownRowsGiveAnEmptyList()
    {
        // The Zeigen values "+ " (with a space), "" and "-" get ids 3, 1 and 2 from their lengths
        // plus one. Row 9 has no Zeigen at all, and none of the four counts as shown.
        GradeFile f;
        for (const char *z : {"+ ", "", "-"})
            f.add("SchuelerLeistungsDaten", {{"Zeigen", z}, {"Leistung_ID", int(qstrlen(z)) + 1}});
        f.add("SchuelerLeistungsDaten", {{"Leistung_ID", 9}});
        open(f.write(newPath()));
        // An entry is put in first, to show that the reader empties the list rather than appending
        // to it.
        JQVDat.lstLeistungen.append(tLeistung{});
        m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        QVERIFY(JQVDat.lstLeistungen.isEmpty());
    }

    // Each row removes one column so that one of the two readers fails while reading.
    void readErrorEmptiesBothLists_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("partial");
        QTest::newRow("grade rows") << "SchuelerLeistungsDaten.Geschlecht" << false;
        QTest::newRow("partial grades") << "Teilleistungen.Art_ID" << true;
    }
    // Both lists start filled. After a db::Error from either reader, both must be empty, not only
    // the one that was read.
    void readErrorEmptiesBothLists()
    {
        QFETCH(QString, column);
        QFETCH(bool, partial);
        open(variantFile(QStringLiteral("full"), {}, {column}));
        JQVDat.lstLeistungen = {tLeistung{}, tLeistung{}};
        JQVDat.lstTeilLeistungen = {tTeilLeistung{}};
        bool thrown = false;
        try {
            if (partial)
                m_p->dm.GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
            else
                m_p->dm.GetlstLeistungsdaten(JQVDat.lstLeistungen);
        } catch (const db::Error &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(JQVDat.lstLeistungen.isEmpty());
        QVERIFY(JQVDat.lstTeilLeistungen.isEmpty());
    }

    void partialGrades()
    {
        open(variantFile(QStringLiteral("full")));
        m_p->dm.GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
        // The full variant has three partial grades, sorted to (10, 3), (12, 3), (12, 4).
        QCOMPARE(JQVDat.lstTeilLeistungen.size(), 3);
        QList<QPair<int, int>> keys;
        for (const tTeilLeistung &t : JQVDat.lstTeilLeistungen)
            keys.append({t.Leistung_ID, t.Art_ID});
        QCOMPARE(keys, (QList<QPair<int, int>>{{10, 3}, {12, 3}, {12, 4}}));
        const tTeilLeistung &test = JQVDat.lstTeilLeistungen[2];
        QCOMPARE(test.ID, 1);
        QCOMPARE(test.NotenKrz, QStringLiteral("1-"));
        QCOMPARE(test.Bemerkung, QStringLiteral("Vokabeltest"));
        QCOMPARE(test.Lehrer_ID, 7);
        // Datum is compared as the day value of the stored date and time.
        QCOMPARE(test.Datum, os::toDays(QDateTime(QDate(2026, 3, 14), QTime(10, 30))));
        QVERIFY(test.Modifiziert);

        // FindTeilLeistung gives the index in JQVDat.lstTeilLeistungen, or -1. (11, 3) misses
        // because no partial grade belongs to row 11, although kind 3 exists.
        QCOMPARE(FindTeilLeistung(12, 4), 2);
        QCOMPARE(FindTeilLeistung(12, 3), 1);
        QCOMPARE(FindTeilLeistung(12, 5), -1);
        QCOMPARE(FindTeilLeistung(11, 3), -1);

        // Without the column Modifiziert every partial grade reads False.
        GradeSchema s;
        // A fresh GradeSchema with only this flag off is handed to the full variant.
        s.teilleistungenModifiziert = false;
        open(fixtures::variant(QStringLiteral("full"), s).write(newPath()));
        m_p->dm.GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
        QCOMPARE(JQVDat.lstTeilLeistungen.size(), 3);
        for (const tTeilLeistung &t : JQVDat.lstTeilLeistungen)
            QVERIFY(!t.Modifiziert);

        // A file without partial grades after one with them shows none.
        open(variantFile(QStringLiteral("minimal")));
        m_p->dm.GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
        QVERIFY(JQVDat.lstTeilLeistungen.isEmpty());
        QCOMPARE(FindTeilLeistung(12, 4), -1);
    }

    // --- user row ----------------------------------------------------------------------------

    void userRow_data()
    {
        // Each variant has its expected plain password, hash and Lehrer_ID. The scrambled variant
        // stores ScramblePasswort of the login password, which comes back as Password. The minimal
        // file lacks the optional columns and gives -1; the all-NULL file gives 0.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<int>("lehrerId");
        QTest::newRow("hash") << "full"
                              << "" << fixtures::kLoginHash << 42;
        QTest::newRow("scrambled") << "scrambled" << ScramblePasswort(fixtures::kLoginPassword) << "" << 42;
        QTest::newRow("neither, no optional columns") << "minimal"
                                                      << ""
                                                      << "" << -1;
        QTest::newRow("older: US_PasswordHash only") << "older" << QString() << fixtures::kLoginHash << -1;
        QTest::newRow("all NULL") << "nulls"
                                  << ""
                                  << "" << 0;
    }
    void userRow()
    {
        QFETCH(QString, variant);
        QFETCH(QString, password);
        QFETCH(QString, hash);
        QFETCH(int, lehrerId);
        open(variantFile(variant));
        TGVQUserDat u;
        u.LoginName = QStringLiteral("vom Datei davor");
        QVERIFY(m_p->dm.GetGVQUserDat(u));
        QCOMPARE(u.Password, password);
        QCOMPARE(u.PasswordHash, hash);
        QCOMPARE(u.Lehrer_ID, lehrerId);
        if (variant == QLatin1String("full")) {
            QCOMPARE(u.LoginName, QStringLiteral("Lehrerin Weiß"));
            QCOMPARE(u.Schulform, QStringLiteral("GY"));
            QCOMPARE(u.VonJG, 5);
            QCOMPARE(u.BisJG, 10);
            QVERIFY(u.ZuweisungErlaubt && u.ZeigeFachBem && u.ZeigeKopfnoten);
            QVERIFY(!u.ZeigeFehlStd && !u.ZeigeErwNotenSI && !u.MahnungenSperren);
            QCOMPARE(u.ZipPW, QStringLiteral("zip-geheim"));
            QCOMPARE(u.MaxZB, 500);
            QCOMPARE(u.MaxLELS_AUE, 300);
            QCOMPARE(u.MaxASV, 400);
            QCOMPARE(u.MaxESF, 200);
        } else {
            QVERIFY(u.LoginName != QStringLiteral("vom Datei davor"));
        }
    }

    // With PasswordHash empty or NULL, the hash stays empty, whatever US_PasswordHash holds, and
    // the plain password "alt" is kept. With PasswordHash set, it is taken over US_PasswordHash
    // "x", and the plain password comes back empty.
    void userHashColumns_data()
    {
        QTest::addColumn<QVariant>("usHash");
        QTest::addColumn<QVariant>("hash");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedHash");
        const QString h = fixtures::kLoginHash;
        QTest::newRow("US_PasswordHash only, PasswordHash empty")
            << QVariant(h) << QVariant(QString()) << "alt"
            << "";
        QTest::newRow("US_PasswordHash only, PasswordHash NULL") << QVariant(h) << QVariant() << "alt"
                                                                 << "";
        QTest::newRow("PasswordHash wins") << QVariant("x") << QVariant(h) << "" << h;
    }
    void userHashColumns()
    {
        QFETCH(QVariant, usHash);
        QFETCH(QVariant, hash);
        QFETCH(QString, password);
        QFETCH(QString, expectedHash);
        GradeFile f;
        f.add("Users",
              {{"LoginName", "l"}, {"Password", "alt"}, {"US_PasswordHash", usHash}, {"PasswordHash", hash}});
        open(f.write(newPath()));
        TGVQUserDat u;
        QVERIFY(m_p->dm.GetGVQUserDat(u));
        QCOMPARE(u.PasswordHash, expectedHash);
        QCOMPARE(u.Password, password);
    }

    // Either the Users table has no row, or a column it needs has been removed.
    void userRowThatCannotBeReadRefuses_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::newRow("no user row") << true;
        QTest::newRow("missing column") << false;
    }
    // Both cases must return false and reset the record to its default, including the login name
    // and hash filled in beforehand. They must also show one box naming "Users" and write the same
    // instruction to the protocol.
    void userRowThatCannotBeReadRefuses()
    {
        QFETCH(bool, emptyTable);
        QString fn;
        if (emptyTable) {
            GradeFile f;
            fn = f.write(newPath());
        } else {
            fn = variantFile(QStringLiteral("full"), {}, {QStringLiteral("Users.Schulform")});
        }
        open(fn);
        TGVQUserDat u;
        u.LoginName = QStringLiteral("andere Datei");
        u.PasswordHash = fixtures::kLoginHash;
        ScriptedMessages msgs;
        QVERIFY(!m_p->dm.GetGVQUserDat(u));
        QCOMPARE(u, TGVQUserDat{});
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler beim Zugriff auf die Tabelle \"Users\""));
        QVERIFY(protocol().contains(
            QStringLiteral("Fehler beim Zugriff auf die Tabelle \"Users\" - Fehlermeldung: ")));
    }

    // --- value lists and text modules --------------------------------------------------------

    void valueLists()
    {
        open(variantFile(QStringLiteral("full")));
        QStringList noten, noten2, punkte, arten;
        // With true, the grade list includes "3+" and "A"; with false it holds only "1" and "2".
        // The points list puts the points first and the grade last, and leaves out "A", whose
        // points are "--".
        QVERIFY(GetNotenList(m_p->dm.conGVQ, true, noten));
        QVERIFY(GetNotenList(m_p->dm.conGVQ, false, noten2));
        QVERIFY(GetPunkteList(m_p->dm.conGVQ, punkte));
        QVERIFY(GetTLArtenList(m_p->dm.conGVQ, arten));
        QCOMPARE(noten,
                 (QStringList{Entry({"1", "Sehr gut", "sehr gut", "14"}), Entry({"2", "Gut", "gut", "11"}),
                              Entry({"3+", "Befriedigend plus", "befriedigend plus", "9"}),
                              Entry({"A", "Attest", "attest", "--"})}));
        QCOMPARE(noten2,
                 (QStringList{Entry({"1", "Sehr gut", "sehr gut", "14"}), Entry({"2", "Gut", "gut", "11"})}));
        QCOMPARE(punkte,
                 (QStringList{Entry({"14", "Sehr gut", "sehr gut", "1"}), Entry({"11", "Gut", "gut", "2"}),
                              Entry({"9", "Befriedigend plus", "befriedigend plus", "3+"})}));
        QCOMPARE(arten, (QStringList{Entry({"3", "Klassenarbeit"}), Entry({"4", "Test"})}));
    }

    // Each row removes the table behind one of the four list readers; 0 to 3 pick the reader in
    // the order of the chain below.
    void failedListQueryEmptiesTheList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("list");
        QTest::newRow("Noten, all grades") << "Noten" << 0;
        QTest::newRow("Noten, reduced grades") << "Noten" << 1;
        QTest::newRow("Noten, points") << "Noten" << 2;
        QTest::newRow("Teilleistungsarten") << "Teilleistungsarten" << 3;
    }
    void failedListQueryEmptiesTheList()
    {
        QFETCH(QString, table);
        QFETCH(int, list);
        // The list holds an entry from before. A failed query must empty it, return false and show
        // one box.
        open(variantFile(QStringLiteral("full"), {table}, {}));
        QStringList l{QStringLiteral("aus der Datei davor")};
        ScriptedMessages msgs;
        bool ok = list == 0   ? GetNotenList(m_p->dm.conGVQ, true, l)
                  : list == 1 ? GetNotenList(m_p->dm.conGVQ, false, l)
                  : list == 2 ? GetPunkteList(m_p->dm.conGVQ, l)
                              : GetTLArtenList(m_p->dm.conGVQ, l);
        QVERIFY(!ok);
        QVERIFY(l.isEmpty());
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler bei Datenbankabfrage"));
    }

    // With the column Zeugnisnotenbez removed, the failure comes while reading the rows. The box
    // then names the table Schulnoten instead of reporting a failed query.
    void listRowErrorKeepsRowsRead()
    {
        open(variantFile(QStringLiteral("full"), {}, {QStringLiteral("Noten.Zeugnisnotenbez")}));
        QStringList l;
        ScriptedMessages msgs;
        QVERIFY(!GetNotenList(m_p->dm.conGVQ, true, l));
        QVERIFY(l.isEmpty());
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler beim Zugriff auf die Tabelle Schulnoten"));
    }

    void phrases()
    {
        open(variantFile(QStringLiteral("full")));
        QStringList gruppen, floskeln;
        QVERIFY(m_p->dm.GetslFloskeln(gruppen, floskeln));
        // Group entries have four fields and phrase entries six.
        QCOMPARE(gruppen, (QStringList{Entry({"ALLG", "Allgemein", "", ""}),
                                       Entry({"ASV", "Arbeits- und Sozialverhalten", "ASV", "clRed"})}));
        // Case is ignored when sorting; an empty group is "ALLG".
        QCOMPARE(floskeln, (QStringList{Entry({"a1", "Äußerst zuverlässig.", "ALLG", "D", "1", ""}),
                                        Entry({"B2", "$Vorname$ arbeitet fleißig.", "ASV", "", "", "05"})}));
        // The second entry, with "B2" changed to "b2", still finds index 1, so the lookup ignores
        // case as the sort does.
        QCOMPARE(FindFloskelEntry(floskeln,
                                  QString(floskeln[1]).replace(QStringLiteral("B2"), QStringLiteral("b2"))),
                 1);
        QCOMPARE(FindFloskelEntry(floskeln, QStringLiteral("zz")), -1);
    }

    void phraseTablesMissing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("result");
        QTest::newRow("groups") << "Floskelgruppen" << true;
        QTest::newRow("phrases") << "Floskeln" << false;
    }
    // A missing group table still returns true, with the phrases read; a missing phrase table
    // returns false. Either way there is one box, the list of the missing table ends empty and the
    // other does not.
    void phraseTablesMissing()
    {
        QFETCH(QString, table);
        QFETCH(bool, result);
        open(variantFile(QStringLiteral("full"), {table}, {}));
        QStringList gruppen{QStringLiteral("alt")}, floskeln{QStringLiteral("alt")};
        ScriptedMessages msgs;
        QCOMPARE(m_p->dm.GetslFloskeln(gruppen, floskeln), result);
        QCOMPARE(gruppen.isEmpty(), table == QLatin1String("Floskelgruppen"));
        QCOMPARE(floskeln.isEmpty(), table == QLatin1String("Floskeln"));
        QCOMPARE(msgs.shown().size(), 1);
    }

    void phraseOrder()
    {
        QStringList l{QStringLiteral("b"), QStringLiteral("Ä"), QStringLiteral("B"), QStringLiteral("a"),
                      QStringLiteral("b")};
        SortFloskelList(l);
        // Locale collation: 'Ä' sorts with 'a'; equal entries keep their order.
        QCOMPARE(l, (QStringList{"a", "Ä", "b", "B", "b"}));
        // Any of the three "b" entries, at index 2 or later, may match "B" when case is ignored.
        QVERIFY(FindFloskelEntry(l, QStringLiteral("B")) >= 2);
        QCOMPARE(CompareFloskelEntries(QStringLiteral("a1"), QStringLiteral("B2")) < 0, true);
    }

    // --- class-teacher pupils and remarks ----------------------------------------------------

    void classTeacherPupils()
    {
        // The "alt" entry must be gone after reading. The dictionary holds two pupils, keyed by
        // S_GUID.
        open(variantFile(QStringLiteral("full")));
        QHash<QString, TKSchueler> dic;
        dic.insert(QStringLiteral("alt"), TKSchueler{});
        QVERIFY(m_p->dm.GetdicKSchueler(dic));
        QCOMPARE(dic.size(), 2);
        const TKSchueler j = dic.value(QStringLiteral("{G-JUERGEN}"));
        QCOMPARE(j.Nachname, QStringLiteral("Müller"));
        QCOMPARE(j.Vorname, QStringLiteral("Jürgen"));
        QCOMPARE(j.VorNachName, QStringLiteral("Müller, Jürgen"));
        QCOMPARE(j.Abschnitt_ID, QStringLiteral("A-1"));
        QCOMPARE(j.ASV, QStringLiteral("Arbeitet gewissenhaft."));
        QCOMPARE(j.AuE, QStringLiteral("Schülervertretung"));
        QVERIFY(j.ZB.size() >= 5000);
        QCOMPARE(j.Gesamtnote_GS, 2);
        QCOMPARE(j.Gesamtnote_NW, 3);
        QCOMPARE(j.SumFehlstd, 12);
        QCOMPARE(j.SumFehlstdU, 2);
        QCOMPARE(j.Jahrgang_ID, 5);
        QVERIFY(j.IstKlassenlehrer);
        // Read right after a pupil with remarks, a pupil without a remark row has none.
        const TKSchueler m = dic.value(QStringLiteral("{G-MEIER}"));
        // Meier's full name is read as "Meier" while the surname and first name stay empty.
        QCOMPARE(m.VorNachName, QStringLiteral("Meier"));
        QCOMPARE(m.Nachname, QString());
        QCOMPARE(m.Vorname, QString());
        QCOMPARE(m.ASV, QString());
        QCOMPARE(m.AuE, QString());
        QCOMPARE(m.ZB, QString());
    }

    void classTeacherEdgeCases()
    {
        // The only row is not marked IstKlassenlehrer, so the dictionary stays empty and the call
        // still returns true.
        GradeFile none;
        none.add("Kopfnoten", {{"S_GUID", "{A}"}, {"IstKlassenlehrer", false}});
        open(none.write(newPath()));
        QHash<QString, TKSchueler> dic;
        QVERIFY(m_p->dm.GetdicKSchueler(dic));
        QVERIFY(dic.isEmpty());

        // Three rows share one S_GUID. The call must fail, keep only the first row (Abschnitt_ID
        // "1") and report the Kopfnoten table in one box and in the protocol.
        GradeFile twice;
        for (const char *a : {"1", "2", "3"})
            twice.add("Kopfnoten", {{"Abschnitt_ID", a}, {"S_GUID", "{A}"}, {"IstKlassenlehrer", true}});
        open(twice.write(newPath()));
        ScriptedMessages msgs;
        QVERIFY(!m_p->dm.GetdicKSchueler(dic));
        QCOMPARE(dic.size(), 1);
        QCOMPARE(dic.value(QStringLiteral("{A}")).Abschnitt_ID, QStringLiteral("1"));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction,
                 QStringLiteral("Fehler beim Zugriff auf die Tabelle \"Kopfnoten\""));
        QVERIFY(protocol().contains(
            QStringLiteral("Fehler beim Zugriff auf die Tabelle \"Kopfnoten\" - Fehlermeldung: ")));
    }

    void remarksLookup()
    {
        QString asv = QStringLiteral("x"), aue = QStringLiteral("y"), zb = QStringLiteral("z");
        // With no file open, the lookup fails and leaves the three outputs as they were.
        QVERIFY(!m_p->dm.GetBemerkungen(QStringLiteral("A-1"), asv, aue, zb));
        open(variantFile(QStringLiteral("full")));
        // An unknown id also leaves all three untouched, so they still join to "xyz".
        QVERIFY(!m_p->dm.GetBemerkungen(QStringLiteral("A-9"), asv, aue, zb));
        QCOMPARE(asv + aue + zb, QStringLiteral("xyz"));
        // A hit replaces all three outputs; here aue becomes empty.
        QVERIFY(m_p->dm.GetBemerkungen(QStringLiteral("a-3"), asv, aue, zb));
        QCOMPARE(asv, QStringLiteral("Fremd"));
        QCOMPARE(aue, QString());
        QVERIFY(m_p->dm.GetBemerkungen(QStringLiteral("A-1"), asv, aue, zb));
        QCOMPARE(asv, QStringLiteral("Arbeitet gewissenhaft."));
    }
};

// Runs the tests under a full QApplication, unlike the GUI-less main of tst_ctv.
QTEST_MAIN(TestDMJQV)
#include "tst_dmjqv.moc"
