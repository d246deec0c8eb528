/*
 * Checks the protocol file written by WriteLProt, AppendLProt, WriteLProtAenderungen,
 * WriteLProtFehler and the LProtZeilen and WriteLProtZeilen pair, by reading the file's raw bytes
 * back. Each test points JQVDat.LProtFN into a temporary folder and fixes os::Clock at 31.01.2019
 * 14:05:09, so each expected line can be spelled out byte for byte. Cleanup puts back both the
 * clock source and the whole JQVDat. A line holds the clock reading, JQVDat.LAPara.SchulJahr,
 * Abschnitt and the message in the tags d, s, a and m, then an empty b, and ends with CR LF.
 * ScriptedMessages captures the boxes shown when the file cannot be opened or a write fails, and
 * FileSizeLimit makes a write run out of room.
 */
#include "core/ctv.h"
#include "platform/os/DateTime.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a QDateTime from its parts for a clock source; milliseconds default to zero, so only the
// late-evening reading in dateAndTimeComeFromOneClockReading needs them.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Returns the whole content, or an empty array when the file cannot be opened, so a missing file,
// a folder and an empty file all compare equal to an empty QByteArray.
QByteArray readAll(const QString &fn)
{
    QFile f(fn);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

class TestLProt : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineBytes_data();
    void lineBytes();
    void dateAndTimeComeFromOneClockReading();
    void linesAreAppendedNeverRewritten();
    void unopenableFileIsPassedOver_data();
    void unopenableFileIsPassedOver();
    void unopenableFileIsToldAsWhatHappened_data();
    void unopenableFileIsToldAsWhatHappened();
    void linesMadeBeforeTheirWrite();
    void changesAreAppendedInOneWrite();
    void failedWriteLeavesNoPartAndIsTold_data();
    void failedWriteLeavesNoPartAndIsTold();

private:
    // One folder serves the whole test object; init deletes the protocol file inside it before
    // each test, so every test starts with no file.
    QTemporaryDir m_dir;
    // Copy of the global JQVDat taken in init and written back in cleanup, because the tests
    // change LProtFN and LAPara on the global itself.
    TJQVDat m_saved;
};

void TestLProt::init()
{
    QVERIFY(m_dir.isValid());
    m_saved = JQVDat;
    JQVDat.LProtFN = m_dir.filePath("LProt.Dat");
    // With the file gone, each expected byte string describes the file from its first byte.
    QFile::remove(JQVDat.LProtFN);
    // Under this source every line is dated "31.01.2019 / 14:05:09", the form dd.MM.yyyy /
    // hh:mm:ss seen in all expected bytes below.
    os::Clock::setSource([] { return at(2019, 1, 31, 14, 5, 9); });
}

void TestLProt::cleanup()
{
    // An empty source drops the fixed clock, so it does not outlive the test.
    os::Clock::setSource({});
    JQVDat = m_saved;
}

void TestLProt::lineBytes_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QByteArray>("bytes");

    // Year and section go in as plain numbers in s and a, and the message goes unchanged into m.
    QTest::newRow("plain") << 2018 << 2 << "Datenexport: Leistungsdaten"
                           << QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a>"
                                         "<m>Datenexport: Leistungsdaten</m><b></b>\r\n");
    // -1 is written as it stands; unset settings get no special text.
    QTest::newRow("no school term in the settings")
        << -1 << -1 << "Sicherung erstellen: Die Notendatei "
        << QByteArray("<d>31.01.2019 / 14:05:09</d><s>-1</s><a>-1</a>"
                      "<m>Sicherung erstellen: Die Notendatei </m><b></b>\r\n");
    // The file holds one byte per character in a single-byte code page, not UTF-8; the expected
    // bytes are that encoding of the message.
    QTest::newRow("ANSI bytes") << 2018 << 1
                                << QString::fromUtf8("Schüler: 5a Groß, Fach: D: Leistungsdaten ändern: "
                                                     "Note: 2 -> x €")
                                << QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>1</a>"
                                              "<m>Sch\xfcler: 5a Gro\xdf, Fach: D: Leistungsdaten \xe4ndern: "
                                              "Note: 2 -> x \x80</m><b></b>\r\n");
    // Of the four characters, only the two the code page lacks become '?'; the other two keep
    // their single byte.
    QTest::newRow("character outside the code page")
        << 2018 << 1 << QString::fromUtf8("Łódź")
        << QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>1</a>"
                      "<m>?\xf3"
                      "d?</m><b></b>\r\n");
    // Tag-like text and a CR LF inside the message are written raw, so one message can span two
    // lines of the file.
    QTest::newRow("nothing escaped, inner line break kept")
        << 2018 << 3 << "Fehler <x>\r\nzweite Zeile"
        << QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>3</a>"
                      "<m>Fehler <x>\r\nzweite Zeile</m><b></b>\r\n");
    // An empty message still makes a full line, with empty m and b tags.
    QTest::newRow("empty message") << 0 << 0 << ""
                                   << QByteArray(
                                          "<d>31.01.2019 / 14:05:09</d><s>0</s><a>0</a><m></m><b></b>\r\n");
}

void TestLProt::lineBytes()
{
    QFETCH(int, year);
    QFETCH(int, section);
    QFETCH(QString, msg);
    QFETCH(QByteArray, bytes);

    JQVDat.LAPara.SchulJahr = year;
    JQVDat.LAPara.Abschnitt = section;
    WriteLProt(msg);
    QCOMPARE(readAll(JQVDat.LProtFN), bytes);
}

void TestLProt::dateAndTimeComeFromOneClockReading()
{
    // A clock that has moved on to the next day by the time it is read a second time.
    QList<QDateTime> readings{at(2019, 1, 31, 23, 59, 59, 999), at(2019, 2, 1, 0, 0, 0)};
    // The source pops the first reading while more than one is left, then keeps returning the
    // last, so a second read would get 01.02.2019 00:00:00. Date and time read separately would
    // give "31.01.2019 / 00:00:00"; the expected line takes both from 23:59:59.999, with the
    // milliseconds dropped.
    os::Clock::setSource(
        [&readings] { return readings.size() > 1 ? readings.takeFirst() : readings.first(); });
    JQVDat.LAPara.SchulJahr = 2018;
    JQVDat.LAPara.Abschnitt = 2;
    WriteLProt("M");
    QCOMPARE(readAll(JQVDat.LProtFN),
             QByteArray("<d>31.01.2019 / 23:59:59</d><s>2018</s><a>2</a><m>M</m><b></b>\r\n"));
}

void TestLProt::linesAreAppendedNeverRewritten()
{
    // The old content ends without CR LF, standing for a half-written last line.
    const QByteArray before("alte Zeile \xe4\r\nohne Zeilenende");
    {
        QFile f(JQVDat.LProtFN);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    JQVDat.LAPara.SchulJahr = 2020;
    JQVDat.LAPara.Abschnitt = 1;
    WriteLProt("eins");
    WriteLProt("zwei");
    // AppendLProt writes its text bare, without tags or date, followed by CR LF.
    AppendLProt("roh");
    // The last line was cut off before its end (a power failure inside an append): the next
    // line starts a line of its own instead of continuing it.
    QCOMPARE(readAll(JQVDat.LProtFN),
             before + "\r\n<d>31.01.2019 / 14:05:09</d><s>2020</s><a>1</a><m>eins</m><b></b>\r\n"
                      "<d>31.01.2019 / 14:05:09</d><s>2020</s><a>1</a><m>zwei</m><b></b>\r\n"
                      "roh\r\n");
}

void TestLProt::unopenableFileIsPassedOver_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("told");
    // A path whose folder does not exist and a path that is a folder both fail to open, and each
    // gives one box.
    QTest::newRow("folder missing") << "fehlt/LProt.Dat" << true;
    QTest::newRow("name is a folder") << "ordner" << true;
    // No protocol file named at all (nothing has set the folders): there is nothing to tell.
    QTest::newRow("empty name") << "" << false;
}

void TestLProt::unopenableFileIsPassedOver()
{
    QFETCH(QString, relative);
    QFETCH(bool, told);
    // Made for every row, so the "name is a folder" row finds a directory at that path.
    QVERIFY(QDir(m_dir.path()).mkpath("ordner"));
    ScriptedMessages msgs;
    // The empty row leaves LProtFN a null string instead of the folder's own path.
    JQVDat.LProtFN = relative.isEmpty() ? QString() : m_dir.filePath(relative);
    WriteLProt("verloren");
    // A second lost write right after the first adds no second box, as the count below checks.
    WriteLProtAenderungen({"auch verloren"});
    // With an empty name there is no path to read back.
    if (!relative.isEmpty())
        QVERIFY(readAll(JQVDat.LProtFN).isEmpty());
    // A write must not create the missing folder on its way.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("fehlt")));
    // The teacher hears once in a run that the changes go unlogged, not at every change.
    QCOMPARE(msgs.shown().size(), told ? 1 : 0);
    if (told) {
        QVERIFY2(msgs.last().Instruction.startsWith("Das Protokoll " + QFileInfo(JQVDat.LProtFN).fileName() +
                                                    " kann nicht geschrieben werden: "),
                 qPrintable(msgs.last().Instruction));
        // The first line lost was no change: nothing is said about saving.
        QCOMPARE(msgs.last().Content,
                 QStringLiteral("Bis das Protokoll wieder geschrieben werden kann, wird nichts protokolliert."));
        QCOMPARE(msgs.last().Detail, JQVDat.LProtFN);
        QCOMPARE(msgs.last().Kind, MsgKind::Warning);
    }
    // The program goes on and the next good file gets its line.
    JQVDat.LProtFN = m_dir.filePath("LProt.Dat");
    // Once a good path is set again, lines go through and no further box appears.
    WriteLProt("da");
    QVERIFY(readAll(JQVDat.LProtFN).endsWith("<m>da</m><b></b>\r\n"));
    QCOMPARE(msgs.shown().size(), told ? 1 : 0);
}

void TestLProt::unopenableFileIsToldAsWhatHappened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("content"); // empty: nothing shown
    const QString notLogged =
        QStringLiteral("Bis das Protokoll wieder geschrieben werden kann, wird nichts protokolliert.");
    QTest::newRow("an event") << "event" << notLogged;
    QTest::newRow("a stored change")
        << "change" << QStringLiteral("Die Änderung ist gespeichert, aber nicht protokolliert. ") + notLogged;
    QTest::newRow("stored changes")
        << "changes" << QStringLiteral("Die Änderungen sind gespeichert, aber nicht protokolliert. ") + notLogged;
    // A refused save has its own box already, and nothing was saved that the protocol lacks.
    QTest::newRow("a refusal") << "refusal" << QString();
}

void TestLProt::unopenableFileIsToldAsWhatHappened()
{
    QFETCH(QString, kind);
    QFETCH(QString, content);
    // The missing folder makes every write in this test fail at open.
    JQVDat.LProtFN = m_dir.filePath("fehlt/LProt.Dat");
    ScriptedMessages msgs;
    // Each row loses its first line through a different call, and that call decides the wording of
    // the one box.
    if (kind == QLatin1String("event"))
        WriteLProt("Datenexport: Leistungsdaten");
    else if (kind == QLatin1String("change"))
        WriteLProtAenderungen({"Note: 2 -> 3"});
    else if (kind == QLatin1String("changes"))
        WriteLProtAenderungen({"Note: 2 -> 3", "Note: x -> 1"});
    else
        WriteLProtFehler("Leistungsdaten ändern - Fehlermeldung: weg");
    QCOMPARE(msgs.shown().size(), content.isEmpty() ? 0 : 1);
    if (!content.isEmpty()) {
        QVERIFY2(msgs.last().Instruction.startsWith("Das Protokoll LProt.Dat kann nicht geschrieben werden: "),
                 qPrintable(msgs.last().Instruction));
        QCOMPARE(msgs.last().Content, content);
    }
    // Told once in the run; after a refusal the first change stored is told.
    WriteLProtAenderungen({"Note: 3 -> 4"});
    // Still one box in total: either the one checked above, or, in the refusal row, the one this
    // change brings.
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.last().Content,
             content.isEmpty() ? QStringLiteral("Die Änderung ist gespeichert, aber nicht protokolliert. Bis das "
                                                "Protokoll wieder geschrieben werden kann, wird nichts "
                                                "protokolliert.")
                               : content);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("fehlt")));
}

void TestLProt::linesMadeBeforeTheirWrite()
{
    JQVDat.LAPara.SchulJahr = 2018;
    JQVDat.LAPara.Abschnitt = 2;
    // LProtZeilen only builds the lines, stamping them with the clock and LAPara as they are now;
    // Anzahl counts them.
    const tLProtZeilen zeilen = LProtZeilen({"eins", QString::fromUtf8("zwei ä")});
    QCOMPARE(zeilen.Anzahl, 2);
    // Written later: the lines keep the time they were made at, and nothing is made again.
    os::Clock::setSource([] { return at(2019, 1, 31, 14, 5, 40); });
    // Building the lines has written nothing yet.
    QVERIFY(readAll(JQVDat.LProtFN).isEmpty());
    // The clock now reads 14:05:40, yet both lines come out at 14:05:09.
    WriteLProtZeilen(zeilen);
    QCOMPARE(readAll(JQVDat.LProtFN),
             QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a><m>eins</m><b></b>\r\n"
                        "<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a><m>zwei \xe4</m><b></b>\r\n"));
}

void TestLProt::changesAreAppendedInOneWrite()
{
    JQVDat.LAPara.SchulJahr = 2018;
    JQVDat.LAPara.Abschnitt = 2;
    WriteLProt("vorher");
    // Each change becomes a full line of its own, in the order given, after the line already
    // there.
    WriteLProtAenderungen({"eins", QString::fromUtf8("zwei ä")});
    // An empty list adds nothing to the file.
    WriteLProtAenderungen({});
    QCOMPARE(readAll(JQVDat.LProtFN),
             QByteArray("<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a><m>vorher</m><b></b>\r\n"
                        "<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a><m>eins</m><b></b>\r\n"
                        "<d>31.01.2019 / 14:05:09</d><s>2018</s><a>2</a><m>zwei \xe4</m><b></b>\r\n"));
}

void TestLProt::failedWriteLeavesNoPartAndIsTold_data()
{
    QTest::addColumn<QStringList>("changes"); // empty: one line of WriteLProt or WriteLProtFehler
    QTest::addColumn<bool>("refusal");
    QTest::addColumn<QString>("instruction"); // empty: nothing shown
    QTest::newRow("one change") << QStringList{"Note: 2 -> 3"} << false
                                << "Die Änderung ist gespeichert, aber ihre Zeile konnte nicht in das "
                                   "Protokoll LProt.Dat geschrieben werden.";
    QTest::newRow("several changes") << QStringList{"Note: 2 -> 3", "Note: x -> 1"} << false
                                     << "Die Änderungen sind gespeichert, aber ihre Zeilen konnten nicht "
                                        "in das Protokoll LProt.Dat geschrieben werden.";
    QTest::newRow("an event") << QStringList{} << false
                              << "Eine Zeile konnte nicht in das Protokoll LProt.Dat geschrieben werden.";
    QTest::newRow("a refusal") << QStringList{} << true << QString();
}

void TestLProt::failedWriteLeavesNoPartAndIsTold()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, refusal);
    QFETCH(QString, instruction);
    // One earlier line that must survive the failed write byte for byte.
    const QByteArray before("<m>alt</m>\r\n");
    {
        QFile f(JQVDat.LProtFN);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    ScriptedMessages msgs;
    {
        // Room for part of the first line only.
        FileSizeLimit full(before.size() + 30);
        // active() reports whether the limit took hold; the test stops here if it did not.
        QVERIFY(full.active());
        if (refusal)
            WriteLProtFehler("Leistungsdaten ändern - Fehlermeldung: voll");
        else if (changes.isEmpty())
            WriteLProt("Datenexport: Leistungsdaten");
        else
            WriteLProtAenderungen(changes);
    }
    // Nothing of the failed line may remain: the file is exactly the old content.
    QCOMPARE(readAll(JQVDat.LProtFN), before);
    // The refusal row expects no box, every other row exactly one.
    const int told = instruction.isEmpty() ? 0 : 1;
    QCOMPARE(msgs.shown().size(), told);
    if (told) {
        QCOMPARE(msgs.last().Instruction, instruction);
        QCOMPARE(msgs.last().Content,
                 QStringLiteral("Fehlermeldung: Auf dem Datenträger ist nicht genug Platz."));
        QCOMPARE(msgs.last().Detail, JQVDat.LProtFN);
    }
    // A full disk is told every time: each time a line is lost.
    WriteLProt("wieder da");
    // The limit ended with its scope, so this line follows straight after the old content, which
    // already ended with CR LF.
    QVERIFY(readAll(JQVDat.LProtFN).startsWith(before + "<d>"));
    // A successful write adds no box.
    QCOMPARE(msgs.shown().size(), told);
}

QTEST_GUILESS_MAIN(TestLProt)
#include "tst_lprot.moc"
