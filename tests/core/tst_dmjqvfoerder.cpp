// Support measures in the grade file: reading one pupil's measures, inserting, saving and
// deleting one measure, checked with our reader and with the independent readers.

#include "BuildSecrets.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "support/IndependentReaders.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QTest>

// Registers the measure type with Qt's meta-type system, so a QTest data column can hold a whole
// tFoerderMassnahme and QFETCH can read it back in readsEveryField.
Q_DECLARE_METATYPE(tFoerderMassnahme)

using fixtures::GradeFile;
using fixtures::GradeSchema;
namespace ir = independentreaders;

namespace {

// The second independent reader is handed this password; the first reader in independentRows opens
// the file without one.
const QString kPassword = QString::fromUtf8(buildsecrets::DbPassword);
// The table name both independent readers export; the program itself queries it as
// Foerdermassnahmen.
const QString kTable = QStringLiteral("Foerdermassnahmen");
// The clock stands at a fraction of a second that readers would round up; the file holds the
// whole second, as Access stores its own Now().
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 15, 16, 600));
// What DatumAngelegt and DatumAenderungVestra must hold after a write: kNow with the 600
// milliseconds dropped, not rounded up to the next second.
const QDateTime kNowStored(QDate(2026, 3, 10), QTime(14, 15, 16));
// The same instant as the independent readers render it as text.
const QString kNowText = QStringLiteral("2026-03-10 14:15:16");

// Day count of midnight on the given day, in the unit the measure's date fields use, so expected
// dates carry no time part.
double Days(int y, int m, int d)
{
    return os::toDays(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// A long memo text with umlauts and 'ß'.
QString LongText()
{
    QString s;
    for (int i = 1; s.size() < 5200; ++i)
        s += QStringLiteral("Zeile %1: Übungen zu Maßen, Größen und Brüchen.\r\n").arg(i);
    return s;
}

// A measure with every field set, as the dialog would hand it over.
tFoerderMassnahme FullMeasure(const QString &GU_ID)
{
    tFoerderMassnahme FM;
    FM.GU_ID = GU_ID;
    FM.S_GUID = QStringLiteral("{G-ANNA}");
    FM.Schueler_ID = 77;
    // SchulnrEigner -1 is expected back as "-1" after an insert, while Kurs_ID and Leistung_ID -1
    // are expected as NULL.
    FM.SchulnrEigner = -1;
    FM.Klasse = QStringLiteral("6b");
    FM.Jahr = 2025;
    FM.Abschnitt = 2;
    // The insert test expects the Fach column to stay NULL whatever this holds.
    FM.Fach = QStringLiteral("not written");
    FM.Fach_ID = 112;
    FM.Kurs = QStringLiteral("D-GK");
    FM.Kurs_ID = -1;
    // The test table has no Lehrer column, so this text is not expected anywhere in the stored
    // row.
    FM.Lehrer = QStringLiteral("no column");
    FM.Lehrer_ID = 9;
    FM.Leistung_ID = -1;
    FM.DatumAngelegt = Days(2020, 1, 1); // the insert stamps its own
    FM.Inhaltl_Prozessbez_Komp = LongText();
    FM.Methodische_Komp = QStringLiteral("Methoden");
    FM.Lern_Arbeitsverhalten = QStringLiteral("Lernen");
    FM.Massn_Inhaltl_Prozessbez_Komp = QStringLiteral("Maßnahme Inhalt");
    FM.Massn_Methodische_Komp = QStringLiteral("Maßnahme Methode");
    FM.Massn_Lern_Arbeitsverhalten = QStringLiteral("Maßnahme Lernen");
    FM.Verantwortlichkeit_Eltern = QStringLiteral("Eltern üben\r\nmit");
    FM.Verantwortlichkeit_Schueler = QStringLiteral("Schülerin übt");
    FM.Zeitrahmen_von_Datum = Days(2026, 3, 1);
    // The two zero dates are expected as NULL in the file after an insert.
    FM.Zeitrahmen_bis_Datum = 0;
    FM.Ueberpruefung_Datum = Days(2026, 6, 30);
    FM.Naechstes_Beratungsgespraech = 0;
    FM.EingabeFertig = QStringLiteral("-");
    FM.Faecher = QStringLiteral("D, M");
    FM.Abgeschlossen = QStringLiteral("-");
    return FM;
}

} // namespace

// Each slot gets a fresh program and a fresh global JQVDat from init, so no file, connection or
// protocol carries over from one test to the next.
class TestDMJQVFoerder : public QObject {
    Q_OBJECT

private:
    // The program under test. Its dir holds every file of one test and the protocol file; cleanup
    // drops it.
    std::unique_ptr<TestProgram> m_p;
    // Counts the files this test object has named; it is never reset, so names keep rising across
    // tests.
    int m_files = 0;

    // Pre-increment, so the first file is f1.gvq, the next f2.gvq, and so on.
    QString newPath() { return m_p->dir.filePath(QStringLiteral("f%1.gvq").arg(++m_files)); }

    // The "full" rows plus measures of two more pupils; the order of the rows is the table order.
    QString measuresFile(GradeSchema s = fixtures::variantSchema(QStringLiteral("full")))
    {
        // Starts from the "full" variant, whose single measure {FM-1} belongs to {G-JUERGEN},
        // built with the given schema so tests can drop columns.
        GradeFile f = fixtures::variant(QStringLiteral("full"), s);
        // Each added row sets only these six columns. Faecher carries the row's own key, so a test
        // can tell whether a write touched a row it should not have.
        auto add = [&](const char *id, const char *guid, int jahr) {
            f.add("Foerdermassnahmen", {{"GU_ID", id},
                                        {"S_GUID", guid},
                                        {"Jahr", jahr},
                                        {"Abschnitt", 2},
                                        {"EingabeFertig", "-"},
                                        {"Faecher", QStringLiteral("Fächer %1").arg(id)}});
        };
        // The Jahr values fall from row to row, so the expected read orders show the rows are not
        // sorted by year. Read by pupil, {G-ANNA}'s {FM-2} comes first, then {G-JUERGEN}'s {FM-1},
        // {FM-3}, {FM-0} in table order.
        add("{FM-3}", "{G-JUERGEN}", 2025);
        add("{FM-2}", "{G-ANNA}", 2024);
        add("{FM-0}", "{G-JUERGEN}", 2023);
        return f.write(newPath());
    }
    QString variantFile(const QString &name) { return fixtures::variant(name).write(newPath()); }
    // On failure QVERIFY2 returns only from this helper, so the calling test keeps running; the
    // message is the file name.
    void open(QString fn) { QVERIFY2(m_p->dm.OpenDBGVQ(fn), qPrintable(fn)); }
    QString protocol() const
    {
        // The protocol file whose name init sets in JQVDat.LProtFN.
        QFile f(JQVDat.LProtFN);
        // The file is decoded as ANSI text. A protocol that was never written reads as an empty
        // string.
        return f.open(QIODevice::ReadOnly) ? os::Codec::fromAnsi(f.readAll()) : QString();
    }
    // The measure GU_ID as our reader reads it back; fails the test when it is not there.
    tFoerderMassnahme stored(const QString &GU_ID)
    {
        TFoerderMassnahmenDic dic;
        // QVERIFY needs a function returning void, so it runs inside a lambda; a failed read stops
        // only the lambda and the lookup below then finds nothing.
        [&] { QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, QString())); }();
        const tFoerderMassnahme *FM = dic.find(GU_ID);
        if (!FM) {
            // Marks the test failed but lets the caller go on with an empty measure, because this
            // helper must return a value.
            QTest::qFail(qPrintable(QStringLiteral("%1 is not stored").arg(GU_ID)), __FILE__, __LINE__);
            return {};
        }
        return *FM;
    }
    // The file's bytes with the connection closed, then the file opened again.
    QByteArray bytesOf(QString fn)
    {
        // Closes the connection first so the bytes are read from the file as it stands on disk.
        m_p->dm.CloseDBGVQ(fn);
        QByteArray b = testsupport::readFile(fn);
        // Reopens it so the test can go on calling dm on the same file.
        open(fn);
        return b;
    }
    // Both independent readers' view of the row GU_ID, after closing the file.
    QList<QVariantMap> independentRows(const QString &fn, const QString &GU_ID)
    {
        // Closes without reopening, so a test must finish all its work through dm on this file
        // before calling this. The first map comes from the reader without a password, the second
        // from the one with kPassword.
        m_p->dm.CloseDBGVQ(fn);
        return {ir::rowWhere(ir::mdbExport(fn, kTable), QStringLiteral("GU_ID"), GU_ID),
                ir::rowWhere(ir::mdbReader(fn, kTable, kPassword), QStringLiteral("GU_ID"), GU_ID)};
    }

private slots:
    void init()
    {
        // The program's clock stands at kNow for this test's writes.
        m_p = std::make_unique<TestProgram>(kNow);
        // JQVDat is global. Resetting it here keeps settings from the previous test out of this
        // one.
        JQVDat = InitialJQVDat();
        // Puts the protocol in this test's directory, where protocol() reads it.
        JQVDat.LProtFN = m_p->dir.filePath(QStringLiteral("LProt.Dat"));
    }
    void cleanup() { m_p.reset(); }

    // --- the dictionary --------------------------------------------------------------------

    void dictionaryKeepsReadingOrder()
    {
        TFoerderMassnahmenDic dic;
        tFoerderMassnahme a, b, c;
        a.Faecher = QStringLiteral("a");
        b.Faecher = QStringLiteral("b");
        c.Faecher = QStringLiteral("c");
        dic.insert(QStringLiteral("{Z}"), a);
        dic.insert(QStringLiteral("{A}"), b);
        dic.insert(QStringLiteral("{Z}"), c); // replaces in place
        dic.insert(QStringLiteral("{z}"), a); // keys are compared exactly
        // keys() gives insertion order, not sorted order: {Z} keeps its first place after being
        // replaced, and {z} is a separate key.
        QCOMPARE(dic.keys(), (QStringList{"{Z}", "{A}", "{z}"}));
        // The replacement took the value inserted last.
        QCOMPARE(dic.find(QStringLiteral("{Z}"))->Faecher, QStringLiteral("c"));
        QVERIFY(dic.remove(QStringLiteral("{A}")));
        // remove reports whether the key was there, so a second removal of {A} returns false.
        QVERIFY(!dic.remove(QStringLiteral("{A}")));
        QCOMPARE(dic.keys(), (QStringList{"{Z}", "{z}"}));
        QVERIFY(!dic.find(QStringLiteral("{A}")));
    }

    // --- reading -----------------------------------------------------------------------------

    void readsByPupil_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("keys");
        // Ordered by S_GUID; measures of one pupil keep the table order.
        QTest::newRow("one pupil") << "{G-JUERGEN}" << QStringList{"{FM-1}", "{FM-3}", "{FM-0}"};
        // An empty filter takes all pupils, and {G-ANNA} sorts before {G-JUERGEN}.
        QTest::newRow("all pupils") << "" << QStringList{"{FM-2}", "{FM-1}", "{FM-3}", "{FM-0}"};
        // The filter is compared with case, so a lower-case pupil key matches nothing.
        QTest::newRow("case counts") << "{g-juergen}" << QStringList{};
        QTest::newRow("unknown pupil") << "{G-NIEMAND}" << QStringList{};
    }
    void readsByPupil()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, keys);
        ScriptedMessages msgs;
        open(measuresFile());
        TFoerderMassnahmenDic dic;
        dic.insert(QStringLiteral("{OLD}"), {}); // emptied first
        // The read succeeds even when no row matches, and it leaves only the matching keys in dic.
        QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, filter));
        QCOMPARE(dic.keys(), keys);
        // No row of this file should make the reader show a message.
        QVERIFY(msgs.shown().isEmpty());
    }

    void readsEveryField_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("key");
        QTest::addColumn<tFoerderMassnahme>("expected");

        // The one row of the "full" variant, field by field. Fields not set here keep the value a
        // default-constructed measure starts with.
        tFoerderMassnahme full;
        full.GU_ID = QStringLiteral("{FM-1}");
        full.S_GUID = QStringLiteral("{G-JUERGEN}");
        full.Schueler_ID = 501;
        full.SchulnrEigner = 123456;
        full.Fach_ID = 110;
        full.Kurs_ID = -1;
        full.Leistung_ID = -1;
        full.Klasse = QStringLiteral("5a");
        full.Fach = QStringLiteral("M");
        // DatumAngelegt carries a time of 08:00, so this checks that the reader keeps the time of
        // day and does not cut the date to midnight.
        full.DatumAngelegt = os::toDays(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
        full.Jahr = 2026;
        full.Abschnitt = 1;
        full.Lehrer_ID = -1;
        full.Inhaltl_Prozessbez_Komp = QStringLiteral("Bruchrechnung üben");
        full.Zeitrahmen_von_Datum = Days(2026, 2, 1);
        full.EingabeFertig = QStringLiteral("+");
        QTest::newRow("full") << "full"
                              << "{FM-1}" << full;

        // Without Schueler_ID its group is not read: the fields stay as they start.
        tFoerderMassnahme older = full;
        // Jahr, Abschnitt, Lehrer_ID and the texts are still expected as in "full"; only the
        // Schueler_ID group goes back to its starting values.
        older.Schueler_ID = older.SchulnrEigner = older.Fach_ID = older.Kurs_ID = older.Leistung_ID = 0;
        older.Klasse.clear();
        older.Fach.clear();
        QTest::newRow("without Schueler_ID") << "older"
                                             << "{FM-1}" << older;

        tFoerderMassnahme nulls;
        nulls.GU_ID = QStringLiteral("{FM-NULL}");
        // Every id, Jahr, Abschnitt and Lehrer_ID is NULL in this variant and must be read as -1;
        // the texts and dates stay at their starting values.
        nulls.Schueler_ID = nulls.SchulnrEigner = nulls.Fach_ID = nulls.Kurs_ID = nulls.Leistung_ID = -1;
        nulls.Jahr = nulls.Abschnitt = nulls.Lehrer_ID = -1;
        QTest::newRow("all NULL") << "nulls"
                                  << "{FM-NULL}" << nulls;
    }
    void readsEveryField()
    {
        QFETCH(QString, variant);
        QFETCH(QString, key);
        QFETCH(tFoerderMassnahme, expected);
        open(variantFile(variant));
        TFoerderMassnahmenDic dic;
        QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, QString()));
        // Each variant holds exactly this one measure.
        QCOMPARE(dic.keys(), QStringList{key});
        const tFoerderMassnahme &FM = *dic.find(key);
        // S_GUID and DatumAngelegt are compared one by one first, so a failure names the field
        // before the whole-struct comparison below.
        QCOMPARE(FM.S_GUID, expected.S_GUID);
        QCOMPARE(FM.DatumAngelegt, expected.DatumAngelegt);
        QCOMPARE(FM.Lehrer, QString()); // no column
        QVERIFY(FM == expected);
    }

    // A table without any pupil column: an empty filter takes every row, any other none; with
    // Schueler_ID but no S_GUID the filter is the pupil id's text.
    void filterWithoutSGuid_data()
    {
        QTest::addColumn<bool>("schuelerId");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("no pupil column, empty filter") << false << "" << QStringList{"{FM-1}", "{FM-3}"};
        QTest::newRow("no pupil column, filter") << false << "501" << QStringList{};
        QTest::newRow("Schueler_ID matches") << true << "501" << QStringList{"{FM-1}"};
        // "50" does not match the id 501, so the filter must equal the id's full text, not its
        // start.
        QTest::newRow("Schueler_ID differs") << true << "50" << QStringList{};
    }
    void filterWithoutSGuid()
    {
        QFETCH(bool, schuelerId);
        QFETCH(QString, filter);
        QFETCH(QStringList, keys);
        GradeSchema s = fixtures::variantSchema(QStringLiteral("full"));
        // With schuelerId false the table has neither pupil column; with true it has Schueler_ID
        // only, since S_GUID is left out in both cases.
        s.foerderSchuelerId = schuelerId;
        s.leaveOutColumns = QStringList{QStringLiteral("Foerdermassnahmen.S_GUID")};
        GradeFile f = fixtures::variant(QStringLiteral("full"), s);
        // A second row with no pupil at all, to show what an empty filter and a pupil filter do
        // with it.
        f.add("Foerdermassnahmen", {{"GU_ID", "{FM-3}"}, {"Jahr", 2025}});
        open(f.write(newPath()));
        ScriptedMessages msgs;
        // A plain SELECT with no ordering gives ReadFoerderMassnahmen the rows in table order;
        // GetDicFoerderMassnahmen cannot be used here, as tableWithoutSGuid shows.
        db::Query Q(m_p->dm.conGVQ);
        QVERIFY(OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Foerdermassnahmen"), QString(), Q,
                        QString()));
        TFoerderMassnahmenDic dic;
        // ReadFoerderMassnahmen reads from a query already opened, applying the filter row by row.
        m_p->dm.ReadFoerderMassnahmen(Q, dic, filter);
        QCOMPARE(dic.keys(), keys);
        QVERIFY(msgs.shown().isEmpty());
    }

    void noFileOrNoTable_data()
    {
        QTest::addColumn<bool>("openFile");
        QTest::newRow("no open file") << false;
        QTest::newRow("file without the table") << true;
    }
    void noFileOrNoTable()
    {
        QFETCH(bool, openFile);
        // The "minimal" variant has no Foerdermassnahmen table.
        const QString fn = variantFile(QStringLiteral("minimal"));
        // Without open, dm has no connection, and every call below must fail without a message.
        if (openFile)
            open(fn);
        const QByteArray before = testsupport::readFile(fn);
        ScriptedMessages msgs;
        TFoerderMassnahmenDic dic;
        dic.insert(QStringLiteral("{KEPT}"), {});
        // A failed read leaves dic as it was, unlike a successful read, which empties it first.
        QVERIFY(!m_p->dm.GetDicFoerderMassnahmen(dic, QStringLiteral("{G-JUERGEN}")));
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{NEW}")), QLatin1Char('+')));
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{NEW}")), QLatin1Char('e')));
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{NEW}")), QLatin1Char('-')));
        QCOMPARE(dic.keys(), QStringList{"{KEPT}"});
        if (openFile) {
            // With a file open there is one query error message per call: the read and the three
            // writes.
            QCOMPARE(msgs.shown().size(), 4);
            for (const ShownMessage &m : msgs.shown())
                QCOMPARE(m.Instruction, QStringLiteral("Fehler bei Datenbankabfrage"));
            // Closes the connection so the byte comparison below reads the file as it stands on
            // disk.
            m_p->dm.CloseDBGVQ(fn);
        } else {
            QVERIFY(msgs.shown().isEmpty());
        }
        // None of the failed calls changed a single byte of the file.
        QCOMPARE(testsupport::readFile(fn), before);
    }

    // A table without S_GUID cannot be read in pupil order: the query error is shown and the
    // list stays as it was; writing still works on the columns that are there.
    void tableWithoutSGuid()
    {
        GradeSchema s = fixtures::variantSchema(QStringLiteral("full"));
        s.leaveOutColumns = QStringList{QStringLiteral("Foerdermassnahmen.S_GUID")};
        const QString fn = measuresFile(s);
        open(fn);
        ScriptedMessages msgs;
        TFoerderMassnahmenDic dic;
        // Reading in pupil order needs S_GUID, so the query fails and the read returns false.
        QVERIFY(!m_p->dm.GetDicFoerderMassnahmen(dic, QStringLiteral("{G-JUERGEN}")));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler bei Datenbankabfrage"));
        QVERIFY(dic.isEmpty());
        // Inserting only writes the columns the table has, so it still succeeds and shows no
        // further message.
        QVERIFY(m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{NEW}")), QLatin1Char('+')));
        QCOMPARE(msgs.shown().size(), 1);
        for (const QVariantMap &row : independentRows(fn, QStringLiteral("{NEW}"))) {
            // The readers see no S_GUID column, but the other written columns are there.
            QVERIFY(!row.contains(QStringLiteral("S_GUID")));
            QCOMPARE(row.value("Faecher"), QVariant("D, M"));
        }
    }

    // --- writing -------------------------------------------------------------------------------

    void insertWritesEveryColumn_data()
    {
        QTest::addColumn<bool>("schuelerId");
        QTest::addColumn<bool>("modifiziert");
        // Each row drops one optional part of the table: the Schueler_ID group or the Modifiziert
        // column.
        QTest::newRow("full schema") << true << true;
        QTest::newRow("without Schueler_ID") << false << true;
        QTest::newRow("without Modifiziert") << true << false;
    }
    void insertWritesEveryColumn()
    {
        QFETCH(bool, schuelerId);
        QFETCH(bool, modifiziert);
        GradeSchema s = fixtures::variantSchema(QStringLiteral("full"));
        s.foerderSchuelerId = schuelerId;
        if (!modifiziert)
            s.leaveOutColumns = QStringList{QStringLiteral("Foerdermassnahmen.Modifiziert")};
        const QString fn = measuresFile(s);
        open(fn);
        ScriptedMessages msgs;
        // A key in GUID form, as the program itself would create.
        const tFoerderMassnahme FM = FullMeasure(QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}"));
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('+')));
        QVERIFY(msgs.shown().isEmpty());

        // Our reader.
        tFoerderMassnahme back = stored(FM.GU_ID);
        // An insert stamps DatumAngelegt with the clock, cut to the whole second, and ignores the
        // value the measure brings.
        QCOMPARE(back.DatumAngelegt, os::toDays(kNowStored));
        QCOMPARE(back.Inhaltl_Prozessbez_Komp, FM.Inhaltl_Prozessbez_Komp);
        // Without the Schueler_ID column the group is not read back, so Fach_ID stays 0 instead of
        // 112.
        QCOMPARE(back.Fach_ID, schuelerId ? 112 : 0);

        // The independent readers, every column.
        QVariantMap want{
            {"GU_ID", FM.GU_ID},
            {"S_GUID", "{G-ANNA}"},
            {"DatumAngelegt", kNowText},
            {"Jahr", "2025"},
            {"Abschnitt", "2"},
            {"Lehrer_ID", "9"},
            {"Inhaltl_Prozessbez_Komp", FM.Inhaltl_Prozessbez_Komp},
            {"Methodische_Komp", "Methoden"},
            {"Lern_Arbeitsverhalten", "Lernen"},
            {"Massn_Inhaltl_Prozessbez_Komp", "Maßnahme Inhalt"},
            {"Massn_Methodische_Komp", "Maßnahme Methode"},
            {"Massn_Lern_Arbeitsverhalten", "Maßnahme Lernen"},
            {"Verantwortlichkeit_Eltern", "Eltern üben\r\nmit"},
            {"Verantwortlichkeit_Schueler", "Schülerin übt"},
            {"Zeitrahmen_von_Datum", "2026-03-01 00:00:00"},
            {"Zeitrahmen_bis_Datum", QVariant()},
            {"Ueberpruefung_Datum", "2026-06-30 00:00:00"},
            {"Naechstes_Beratungsgespraech", QVariant()},
            {"EingabeFertig", "-"},
            {"Faecher", "D, M"},
            {"Abgeschlossen", "-"},
        };
        // These columns exist only in a table with Schueler_ID. Kurs_ID and Leistung_ID -1 become
        // NULL, Fach stays NULL, and DatumAenderungVestra gets the clock's whole second.
        if (schuelerId) {
            want.insert({{"Schueler_ID", "77"},
                         {"SchulnrEigner", "-1"}, // a new measure is written as it is
                         {"Kurs_ID", QVariant()},
                         {"Leistung_ID", QVariant()},
                         {"Fach_ID", "112"},
                         {"Klasse", "6b"},
                         {"Fach", QVariant()}, // never written
                         {"Kurs", "D-GK"},
                         {"DatumAenderungVestra", kNowText}});
        }
        // Modifiziert is set to 1 only where the column exists.
        if (modifiziert)
            want.insert(QStringLiteral("Modifiziert"), QStringLiteral("1"));
        const QList<QVariantMap> rows = independentRows(fn, FM.GU_ID);
        for (const QVariantMap &row : rows) {
            // The key sets must match exactly, so every column, including those left NULL, must be
            // present in each reader's row with nothing extra.
            QCOMPARE(row.keys(), want.keys());
            for (auto it = want.constBegin(); it != want.constEnd(); ++it)
                QVERIFY2(
                    row.value(it.key()) == it.value(),
                    qPrintable(it.key() + QStringLiteral(": ") + row.value(it.key()).toString().left(80)));
        }
    }

    void insertOfAStoredKeyChangesNothing()
    {
        const QString fn = measuresFile();
        open(fn);
        // bytesOf closes and reopens, so dm can still be used after taking the snapshot.
        const QByteArray before = bytesOf(fn);
        ScriptedMessages msgs;
        // Inserting a key that is already stored fails without showing a message.
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{FM-1}")), QLatin1Char('+')));
        // The key is found without regard to case, as the key index sees it.
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{fm-1}")), QLatin1Char('+')));
        QVERIFY(msgs.shown().isEmpty());
        // Neither refused insert changed the file.
        QCOMPARE(bytesOf(fn), before);
    }

    void editOrDeleteOfAMissingKeyChangesNothing_data()
    {
        QTest::addColumn<QChar>("mode");
        QTest::newRow("edit") << QChar('e');
        QTest::newRow("delete") << QChar('-');
        QTest::newRow("unknown mode") << QChar('x');
    }
    void editOrDeleteOfAMissingKeyChangesNothing()
    {
        QFETCH(QChar, mode);
        const QString fn = measuresFile();
        open(fn);
        const QByteArray before = bytesOf(fn);
        ScriptedMessages msgs;
        // Editing or deleting a key that is not stored fails quietly, and so does any mode other
        // than '+', 'e' and '-'.
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{NIX}")), mode));
        // An unknown mode fails even for a stored key.
        if (mode == QLatin1Char('x'))
            QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{FM-1}")), mode));
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(bytesOf(fn), before);
    }

    void editSavesOverTheStoredRow()
    {
        const QString fn = measuresFile();
        open(fn);
        // Starts from the stored row, as the dialog would, so only the changed fields differ.
        tFoerderMassnahme FM = stored(QStringLiteral("{FM-1}"));
        const double angelegt = FM.DatumAngelegt;
        // -1 is written as NULL, as the readers show below, and is read back as -1.
        FM.Fach_ID = -1;
        FM.Faecher = QStringLiteral("M, Ph");
        FM.Ueberpruefung_Datum = Days(2026, 5, 4);
        FM.Massn_Methodische_Komp = LongText();
        FM.DatumAngelegt = Days(2000, 1, 1); // not written by a save
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('e')));
        const tFoerderMassnahme back = stored(FM.GU_ID);
        // The NULL written for Fach_ID reads back as -1.
        QCOMPARE(back.Fach_ID, -1);
        // A save keeps the stored DatumAngelegt.
        QCOMPARE(back.DatumAngelegt, angelegt);
        QCOMPARE(back.Massn_Methodische_Komp, FM.Massn_Methodische_Komp);
        // The other pupils' rows are untouched.
        QCOMPARE(stored(QStringLiteral("{FM-2}")).Faecher, QStringLiteral("Fächer {FM-2}"));
        for (const QVariantMap &row : independentRows(fn, FM.GU_ID)) {
            QCOMPARE(row.value("Fach_ID"), QVariant());
            QCOMPARE(row.value("Faecher"), QVariant("M, Ph"));
            QCOMPARE(row.value("Ueberpruefung_Datum"), QVariant("2026-05-04 00:00:00"));
            // Still the fixture's creation time.
            QCOMPARE(row.value("DatumAngelegt"), QVariant("2026-02-01 08:00:00"));
            // A save stamps the change time with the clock.
            QCOMPARE(row.value("DatumAenderungVestra"), QVariant(kNowText));
            QCOMPARE(row.value("Modifiziert"), QVariant("1"));
            // The pupil id read at the start is written back unchanged.
            QCOMPARE(row.value("Schueler_ID"), QVariant("501"));
        }
    }

    // A NULL read as -1 is saved back as NULL, not as -1.
    void editKeepsNullsOfIdsAndTerm()
    {
        const QString fn = variantFile(QStringLiteral("nulls"));
        open(fn);
        // Jahr comes back as -1 because the column is NULL in this variant.
        tFoerderMassnahme FM = stored(QStringLiteral("{FM-NULL}"));
        QCOMPARE(FM.Jahr, -1);
        FM.Faecher = QStringLiteral("E");
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('e')));
        for (const QVariantMap &row : independentRows(fn, FM.GU_ID)) {
            // Each id and term column read as -1 must still be NULL after the save.
            for (const char *c : {"Schueler_ID", "SchulnrEigner", "Jahr", "Abschnitt", "Fach_ID", "Kurs_ID",
                                  "Leistung_ID", "Lehrer_ID"})
                QVERIFY2(row.value(c).isNull(), c);
            QCOMPARE(row.value("Faecher"), QVariant("E"));
        }
    }

    // A date cleared in the dialog (0) is stored as cleared; a new measure leaves it NULL.
    void editClearsADate()
    {
        const QString fn = measuresFile();
        open(fn);
        tFoerderMassnahme FM = stored(QStringLiteral("{FM-1}"));
        QCOMPARE(FM.Zeitrahmen_von_Datum, Days(2026, 2, 1));
        FM.Zeitrahmen_von_Datum = 0;
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('e')));
        // The NULL written for the cleared date reads back as 0.
        QCOMPARE(stored(FM.GU_ID).Zeitrahmen_von_Datum, 0.0);
        for (const QVariantMap &row : independentRows(fn, FM.GU_ID))
            QCOMPARE(row.value("Zeitrahmen_von_Datum"), QVariant());
    }

    void deleteRemovesOnlyItsRow()
    {
        const QString fn = measuresFile();
        open(fn);
        ScriptedMessages msgs;
        // A delete only needs the key; the other fields of the measure do not matter.
        QVERIFY(m_p->dm.EditFoerderMassnahme(FullMeasure(QStringLiteral("{FM-3}")), QLatin1Char('-')));
        TFoerderMassnahmenDic dic;
        QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, QString()));
        // The three remaining rows, in pupil order.
        QCOMPARE(dic.keys(), (QStringList{"{FM-2}", "{FM-1}", "{FM-0}"}));
        QVERIFY(msgs.shown().isEmpty());
        // The independent readers open the file themselves, so the connection is closed first.
        m_p->dm.CloseDBGVQ(fn);
        for (const auto &rows : {ir::mdbExport(fn, kTable), ir::mdbReader(fn, kTable, kPassword)}) {
            QStringList keys;
            for (const QVariantMap &r : rows)
                keys << r.value("GU_ID").toString();
            // The readers return rows in their own order, so the keys are sorted before comparing.
            keys.sort();
            QCOMPARE(keys, (QStringList{"{FM-0}", "{FM-1}", "{FM-2}"}));
        }
    }

    // Keys travel as bound values: quotes and SQL in a key select exactly their own row.
    void keysAreNeverSpliced_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("quote") << "{a'b}";
        QTest::newRow("always true") << "x' OR '1'='1";
        QTest::newRow("comment") << "{FM-1}' --";
        QTest::newRow("double quote") << "\"{FM-1}\"";
    }
    void keysAreNeverSpliced()
    {
        QFETCH(QString, key);
        const QString fn = measuresFile();
        open(fn);
        ScriptedMessages msgs;
        // The key is not stored yet, so delete and edit must both fail; if the key were spliced
        // into the SQL, these variants could match other rows.
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(key), QLatin1Char('-')));
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FullMeasure(key), QLatin1Char('e')));
        QVERIFY(m_p->dm.EditFoerderMassnahme(FullMeasure(key), QLatin1Char('+')));
        tFoerderMassnahme FM = FullMeasure(key);
        FM.Faecher = QStringLiteral("geändert");
        // The edit changes only the new row; {FM-1} keeps its empty Faecher below.
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('e')));
        TFoerderMassnahmenDic dic;
        QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, QString()));
        // The four fixture rows plus the new one.
        QCOMPARE(dic.size(), 5);
        QCOMPARE(dic.find(key)->Faecher, QStringLiteral("geändert"));
        QCOMPARE(dic.find(QStringLiteral("{FM-1}"))->Faecher, QString());
        QVERIFY(m_p->dm.EditFoerderMassnahme(FM, QLatin1Char('-')));
        QVERIFY(m_p->dm.GetDicFoerderMassnahmen(dic, QString()));
        // After deleting the new row, exactly the four fixture rows remain, in pupil order.
        QCOMPARE(dic.keys(), (QStringList{"{FM-2}", "{FM-1}", "{FM-3}", "{FM-0}"}));
        QVERIFY(msgs.shown().isEmpty());
    }

    // A text longer than its column: the table's error message, nothing stored, the file as it was.
    void tooLongSubjectsStoreNothing_data()
    {
        QTest::addColumn<QChar>("mode");
        QTest::newRow("insert") << QChar('+');
        QTest::newRow("edit") << QChar('e');
    }
    void tooLongSubjectsStoreNothing()
    {
        QFETCH(QChar, mode);
        const QString fn = measuresFile();
        open(fn);
        const QByteArray before = bytesOf(fn);
        ScriptedMessages msgs;
        tFoerderMassnahme FM =
            FullMeasure(mode == QLatin1Char('+') ? QStringLiteral("{NEW}") : QStringLiteral("{FM-1}"));
        // 300 characters, more than the Faecher column takes.
        FM.Faecher = QString(300, QChar(u'ä'));
        QVERIFY(!m_p->dm.EditFoerderMassnahme(FM, mode));
        // Exactly one message: the table context as instruction, the database error as content.
        QCOMPARE(msgs.shown().size(), 1);
        const QString context =
            QStringLiteral("Die Tabelle 'SchuelerFoerderempfehlungen' konnte nicht geöffnet werden");
        QCOMPARE(msgs.last().Instruction, context);
        QVERIFY(msgs.last().Content.startsWith(QStringLiteral("Fehlermeldung:\n\n")));
        // The same context also goes to the protocol file, followed by " - Fehlermeldung: ".
        QVERIFY2(protocol().contains(context + QStringLiteral(" - Fehlermeldung: ")), qPrintable(protocol()));
        // The failed insert or edit left no trace in the file.
        QCOMPARE(bytesOf(fn), before);
    }

    // After a failed write, a later move of the same query must not post the half-written row:
    // here the file lacks a column the measure is written to.
    void failedWriteLeavesNoPendingRow()
    {
        GradeSchema s = fixtures::variantSchema(QStringLiteral("full"));
        // The table has no Faecher column, so writing a measure into it must fail.
        s.leaveOutColumns = QStringList{QStringLiteral("Foerdermassnahmen.Faecher")};
        const QString fn = measuresFile(s);
        open(fn);
        const QByteArray before = bytesOf(fn);
        ScriptedMessages msgs;
        db::Query Q(m_p->dm.conGVQ);
        // The bound key matches no row, so the query starts empty.
        QVERIFY(OpenSQL(m_p->dm.conGVQ, QStringLiteral("SELECT * FROM Foerdermassnahmen"),
                        QStringLiteral("Where GU_ID = :GU_ID"), Q, QString(),
                        {{QStringLiteral("GU_ID"), "{NEW}"}}));
        // WriteFoerderMassnahme is called directly on the caller's query, so the query stays open
        // after the failure.
        QVERIFY(!m_p->dm.WriteFoerderMassnahme(Q, FullMeasure(QStringLiteral("{NEW}")), QLatin1Char('+')));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction,
                 QStringLiteral("Die Tabelle 'SchuelerFoerderempfehlungen' konnte nicht geöffnet werden"));
        // Moving the query after the failed write is where a pending row would be posted.
        Q.first();
        Q.close();
        // The file is byte for byte as before, so nothing was posted by the move or the close.
        QCOMPARE(bytesOf(fn), before);
    }
};

// Runs the slots in declaration order, each wrapped in init and cleanup, without a GUI
// application.
QTEST_GUILESS_MAIN(TestDMJQVFoerder)
#include "tst_dmjqvfoerder.moc"
