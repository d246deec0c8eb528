// Packed grade files: which archives unpack and which are refused with what message, what is
// left on disk either way; packing back under the opened name, read back by independent
// readers; the reconnect of an open packed file; and the recognition of armoured files.

#include "protection/mPasswortEingabe.h"

#include "BuildSecrets.h"
#include "core/ctv.h"
#include "fixtures/GradeFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/os/Files.h"
#include "platform/os/Codec.h"
#include "platform/zip/Archive.h"
#include "support/FileSizeLimit.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"
#include "support/ZipTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>

// Lets QList<PasswortEingabeScript::Answer> be a QTest data column in databaseFoundUnpacked.
Q_DECLARE_METATYPE(PasswortEingabeScript::Answer)

using testsupport::readFile;
using testsupport::writeFile;
using testsupport::zipTool;

namespace {

// Unpacking errors start with this prefix. The \r breaks the line before the cause.
const QString kPrefix = QStringLiteral("Fehler beim Entpacken des Zip-Archivs : \r");
const QString kDamaged = kPrefix + QStringLiteral("Die Datei ist kein ZIP-Archiv oder sie ist beschädigt.");
const QString kWrong = kPrefix + QStringLiteral("Passwort falsch!");

// Returns 90000 bytes: a repeated text line up to at least 60000 bytes, then random bytes from the
// seed. The same seed always gives the same bytes, so a test can compare a file with database(n)
// again after a round trip.
QByteArray database(quint32 seed)
{
    QByteArray b;
    QRandomGenerator rng(seed);
    while (b.size() < 60000)
        b += "Standard Jet DB Klasse 5a Abel, Bert; ";
    while (b.size() < 90000)
        b += char(rng.bounded(256));
    return b;
}

QString hex(const QByteArray &b)
{
    // zipTool takes passwords and entry names as hex text of their bytes.
    return QString::fromLatin1(b.toHex());
}

} // namespace

// OpenGVZFile and CloseGVZFile keep their state in the global JQVDat.GVQFileModus: FN, Crypted and
// the packing parameters ZWPara. init resets JQVDat and creates a fresh folder before every
// function and data row, so no state or file carries over.
class TestPackedFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Every file in the folder, hidden ones included, except the protocol file.
    QStringList filesOnDisk() const
    {
        // Hidden files are listed so that leftover dot-named temporaries show up. Sorting by name
        // makes the result comparable with literal lists.
        QStringList l = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The protocol file goes where init points JQVDat.LProtFN. It may or may not exist, so it
        // is left out of every comparison.
        l.removeAll(QStringLiteral("LProt.Dat"));
        return l;
    }

    // Builds the archive zipName holding content as the entry the recipe asks for.
    void makeArchive(const QString &recipe, const QString &zipName, const QString &entryName,
                     const QByteArray &content)
    {
        const QString zip = path(zipName);
        // The source is written under src/ so the entry can carry the bare name. src is removed at
        // the end, leaving only the archive.
        QDir(m_dir->path()).mkpath(QStringLiteral("src"));
        const QString src = path(QStringLiteral("src/") + entryName);
        writeFile(src, content);
        // A failed QVERIFY2 inside these lambdas returns only from the lambda, not from the test.
        // Callers therefore check QTest::currentTestFailed after makeArchive.
        auto raw = [&](const QStringList &specs) {
            const testsupport::ZipToolRun r = zipTool(QStringList{QStringLiteral("raw"), zip} + specs);
            QVERIFY2(r.exitCode == 0, r.output.constData());
        };
        auto infoZip = [&](const QByteArray &pw) {
            const testsupport::ZipToolRun r = zipTool({QStringLiteral("zip"), zip, hex(pw), src});
            QVERIFY2(r.exitCode == 0, r.output.constData());
        };
        // Writes value low byte first over width bytes, at local in the local header and at
        // central after the central-directory signature. huge puts 0xFFFFFFF0 into the 4-byte
        // uncompressed size at ZIP offsets 22 and 24. method and strong write 2 bytes at 8/10 and
        // 6/8.
        auto patch = [&](int local, int central, quint32 value, int width) {
            QByteArray b = readFile(zip);
            const qsizetype c = b.indexOf(QByteArray("PK\x01\x02", 4));
            QVERIFY(c > 0);
            for (qsizetype at : {qsizetype(local), c + central})
                for (int i = 0; i < width; ++i)
                    b[at + i] = char((value >> (8 * i)) & 0xFF);
            writeFile(zip, b);
        };
        // The entry name's UTF-8 as hex, a colon and the source path: the form the helper's raw
        // mode takes.
        const QString rawSpec = hex(entryName.toUtf8()) + u':' + src;
        if (recipe == "program")
            archive::writeOneEntry(zip, entryName, src, QStringLiteral("geheim"), 8, 6);
        else if (recipe == "infozip")
            infoZip("geheim");
        else if (recipe == "infozip latin1")
            infoZip(archive::passwordBytes(QStringLiteral("grün")));
        else if (recipe == "infozip utf8")
            infoZip(QStringLiteral("grün").toUtf8());
        else if (recipe == "noise")
            writeFile(zip, database(4).right(5000));
        else if (recipe == "truncated") {
            archive::writeOneEntry(zip, entryName, src, QStringLiteral("geheim"), 8, 6);
            // Keeps the first half of the archive, which cuts off its end and with it the central
            // directory.
            writeFile(zip, readFile(zip).left(int(QFileInfo(zip).size() / 2)));
        } else if (recipe == "zero")
            writeFile(zip, QByteArray());
        else if (recipe == "../" || recipe == "/" || recipe == "sub/")
            raw({hex((recipe + entryName).toUtf8()) + u':' + src});
        else if (recipe == "two") {
            writeFile(path(QStringLiteral("src/y.txt")), "anderes");
            // A second entry, y.txt, next to the grade file.
            raw({rawSpec, hex("y.txt") + u':' + path(QStringLiteral("src/y.txt"))});
        } else if (recipe == "empty") {
            // The source is emptied before packing, so the entry holds zero bytes.
            writeFile(src, QByteArray());
            raw({rawSpec});
        } else if (recipe == "huge") {
            raw({rawSpec});
            // Claims 0xFFFFFFF0 bytes uncompressed, just under 4 GiB. The entry is over the 2 GB
            // limit while the archive itself stays small.
            patch(22, 24, 0xFFFFFFF0u, 4);
        } else if (recipe == "method") {
            raw({rawSpec});
            patch(8, 10, 6, 2);
        } else if (recipe == "strong") {
            raw({rawSpec});
            patch(6, 8, 0x41, 2);
        } else if (recipe == "cp850 name")
            raw({hex(os::Codec::toOem(entryName)) + u':' + src});
        else
            QFAIL(qPrintable("unknown recipe " + recipe));
        QDir(path(QStringLiteral("src"))).removeRecursively();
    }

private slots:
    void init()
    {
        // Runs before each function and data row: new folder, JQVDat back to its initial values,
        // and protocol output moved into the folder.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        JQVDat = InitialJQVDat();
        JQVDat.LProtFN = path(QStringLiteral("LProt.Dat"));
    }

    // Deletes the folder and every file a row left in it.
    void cleanup() { m_dir.reset(); }

    void unpacking_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("zipName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("weiter");
        QTest::addColumn<int>("existing"); // 0 none, else the answer to the overwrite question
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message"); // the last message shown, empty for none

        // A local No meaning no existing database (existing 0). It is not MsgResult::No, the
        // answer to the overwrite question.
        const int No = 0;
        QTest::newRow("the program's own archive") << "program"
                                                   << "x.gvz"
                                                   << "geheim" << true << No << true << "";
        QTest::newRow("Info-ZIP") << "infozip"
                                  << "x.gvz"
                                  << "geheim" << true << No << true << "";
        QTest::newRow("Info-ZIP, grün as Latin-1") << "infozip latin1"
                                                   << "x.gvz"
                                                   << "grün" << true << No << true << "";
        // The archive is packed with the UTF-8 bytes of grün while grün is typed. The program
        // derives Latin-1 bytes, so it must report a wrong password.
        QTest::newRow("Info-ZIP, grün as UTF-8") << "infozip utf8"
                                                 << "x.gvz"
                                                 << "grün" << true << No << false << kWrong;
        QTest::newRow("upper-case archive name") << "program"
                                                 << "X.GVZ"
                                                 << "geheim" << true << No << true << "";
        QTest::newRow("UTF-8 entry name") << "program"
                                          << "Klasse 7ä.gvz"
                                          << "geheim" << true << No << true << "";
        // The typed password is empty here. That also disables the checks that the password never
        // shows up in messages or the protocol.
        QTest::newRow("CP850 entry name") << "cp850 name"
                                          << "Klasse 7ä.gvz"
                                          << "" << true << No << true << "";
        QTest::newRow("wrong password") << "program"
                                        << "x.gvz"
                                        << "Kiesel9" << true << No << false << kWrong;
        // weiter false cancels the password dialog. The row fails without any message.
        QTest::newRow("password cancelled") << "program"
                                            << "x.gvz"
                                            << "geheim" << false << No << false << "";
        QTest::newRow("no ZIP") << "noise"
                                << "x.gvz"
                                << "geheim" << true << No << false << kDamaged;
        QTest::newRow("truncated") << "truncated"
                                   << "x.gvz"
                                   << "geheim" << true << No << false << kDamaged;
        QTest::newRow("zero bytes") << "zero"
                                    << "x.gvz"
                                    << "geheim" << true << No << false << kDamaged;
        // One text for three rows: an entry under another path is not the grade file x.gvq named
        // after the archive.
        for (const char *p : {"../", "/", "sub/"})
            QTest::newRow(qPrintable(QString("entry %1x.gvq").arg(p)))
                << p << "x.gvz"
                << "geheim" << true << No << false << kPrefix + "Das ZIP-Archiv enthält keine Datei 'x.gvq'.";
        QTest::newRow("two entries") << "two"
                                     << "x.gvz"
                                     << "geheim" << true << No << false
                                     << kPrefix + "Das ZIP-Archiv enthält mehr als eine Datei.";
        QTest::newRow("empty entry") << "empty"
                                     << "x.gvz"
                                     << "geheim" << true << No << false
                                     << kPrefix + "Die Datei 'x.gvq' im ZIP-Archiv ist leer.";
        QTest::newRow("entry over 2 GB")
            << "huge"
            << "x.gvz"
            << "geheim" << true << No << false
            << kPrefix + "Die Datei 'x.gvq' im ZIP-Archiv ist größer als 2 GB und damit "
                         "keine Notendatei.";
        QTest::newRow("unsupported method") << "method"
                                            << "x.gvz"
                                            << "geheim" << true << No << false
                                            << kPrefix + "Die Kompressionsmethode 6 wird nicht unterstützt.";
        QTest::newRow("strong encryption")
            << "strong"
            << "x.gvz"
            << "geheim" << true << No << false
            << kPrefix + "Das Verschlüsselungsverfahren wird nicht unterstützt.";

        // %1 is filled in with the grade file's path. The question stays the last message after a
        // refusal and after a successful Yes.
        const QString question = "ZIP-Archiv entpacken - Notendatei '%1' existiert bereits - Überschreiben?";
        QTest::newRow("existing gvq, No") << "program"
                                          << "x.gvz"
                                          << "geheim" << true << MsgResult::No << false << question;
        QTest::newRow("existing gvq, Cancel") << "program"
                                              << "x.gvz"
                                              << "geheim" << true << MsgResult::Cancel << false << question;
        QTest::newRow("existing gvq, Yes, cancelled")
            << "program"
            << "x.gvz"
            << "geheim" << false << MsgResult::Yes << false << question;
        QTest::newRow("existing gvq, Yes, wrong password")
            << "program"
            << "x.gvz"
            << "Kiesel9" << true << MsgResult::Yes << false << kWrong;
        QTest::newRow("existing gvq, Yes") << "program"
                                           << "x.gvz"
                                           << "geheim" << true << MsgResult::Yes << true << question;
    }
    void unpacking()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, zipName);
        QFETCH(QString, typed);
        QFETCH(bool, weiter);
        QFETCH(int, existing);
        QFETCH(bool, ok);
        QFETCH(QString, message);

        const QString zip = path(zipName);
        // The archive's name with its last extension replaced: Klasse 7ä.gvz gives Klasse 7ä.gvq,
        // X.GVZ gives X.gvq.
        const QString target = path(QFileInfo(zipName).completeBaseName() + ".gvq");
        const QByteArray content = database(1);
        makeArchive(recipe, zipName, QFileInfo(target).fileName(), content);
        // makeArchive cannot stop the test itself, so its failures are checked here before going
        // on.
        if (QTest::currentTestFailed())
            return;
        // Kept to prove that a failed unpacking leaves the archive byte for byte.
        const QByteArray archiveBytes = readFile(zip);
        const QByteArray old = "die alte Notendatei";
        if (existing) {
            writeFile(target, old);
            // A journal left beside the old file belongs to its bytes, never to new ones.
            writeFile(db::journalFileName(target), "alte Seiten");
        }
        const QStringList before = filesOnDisk();

        ScriptedMessages msgs;
        // Only an existing database raises the overwrite question, so only then is an answer
        // queued.
        if (existing)
            msgs.answer(existing);
        // One scripted answer: the typed text, and whether the dialog is confirmed.
        PasswortEingabeScript pw({{typed, weiter}});
        QString fn = zip;
        // fn is passed by reference. On success it is replaced by the path of the unpacked grade
        // file.
        QCOMPARE(OpenGVZFile(fn), ok);

        // True once the single scripted answer was used, that is, once the password dialog
        // appeared.
        const bool asked = pw.Remaining() == 0;
        QCOMPARE(msgs.shown().isEmpty(), message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(msgs.last().Instruction, message.contains("%1") ? message.arg(target) : message);
        for (const ShownMessage &m : msgs.shown())
            QVERIFY2(typed.isEmpty() || !m.Instruction.contains(typed), "the password was shown");
        QVERIFY(!readFile(JQVDat.LProtFN).contains(typed.toUtf8()) || typed.isEmpty());

        // FN keeps the archive path whether or not unpacking succeeded. Crypted tells closing that
        // the file must be packed back.
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        QCOMPARE(JQVDat.GVQFileModus.Crypted, ok);
        if (ok) {
            QVERIFY(asked);
            QCOMPARE(pw.Asked, QStringList{"ZIP-Archiv Passwort"});
            QCOMPARE(fn, target);
            QCOMPARE(readFile(target), content);
            // Only the database is left: archive, temporary files and the old journal are gone.
            QCOMPARE(filesOnDisk(), QStringList{QFileInfo(target).fileName()});
            // The parameters CloseGVZFile will pack with: the typed password, method 8 (Deflate),
            // level 6, SE false.
            QCOMPARE(JQVDat.GVQFileModus.ZWPara.PW, typed);
            QCOMPARE(JQVDat.GVQFileModus.ZWPara.CA, 8);
            QCOMPARE(JQVDat.GVQFileModus.ZWPara.CL, 6);
            QCOMPARE(JQVDat.GVQFileModus.ZWPara.SE, false);
        } else {
            // On failure the caller's name stays the archive's.
            QCOMPARE(fn, zip);
            // Nothing changed on disk: the archive as it was, an old database untouched.
            QCOMPARE(filesOnDisk(), before);
            QCOMPARE(readFile(zip), archiveBytes);
            if (existing)
                QCOMPARE(readFile(target), old);
            // A refused answer to the overwrite question asks nothing further.
            // Neither a refused overwrite nor an archive that is no packed grade file gets as far
            // as the password.
            QCOMPARE(asked, existing != MsgResult::No && existing != MsgResult::Cancel &&
                                (message.isEmpty() || message == kWrong || !message.startsWith(kPrefix)));
        }
    }

    void plainFilesAreLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("gvq") << "x.gvq";
        QTest::newRow("zip") << "x.zip";
        QTest::newRow("no extension") << "gvz";
        // Here .gvz names a folder in the path, not the file's extension.
        QTest::newRow("gvz folder") << "a.gvz/x";
    }
    void plainFilesAreLeftAlone()
    {
        QFETCH(QString, name);
        ScriptedMessages msgs;
        PasswortEingabeScript pw({});
        QString fn = path(name);
        // None of these files exists. Opening and closing still succeed, keep the name, mark
        // nothing crypted and show nothing.
        QVERIFY(!IsGVZFile(fn));
        QVERIFY(OpenGVZFile(fn));
        QCOMPARE(fn, path(name));
        QCOMPARE(JQVDat.GVQFileModus.FN, fn);
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        QVERIFY(CloseGVZFile(fn));
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(pw.Asked.size(), 0);
        // The extension check ignores case and looks only at the last extension.
        QVERIFY(IsGVZFile("x.Gvz") && IsGVZFile("a.b.GVZ"));
    }

    // The unpacked grade file carries the time of its last change that the archive's entry
    // holds, from the program's own archives and from another writer's.
    void unpackedFileKeepsItsTime_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("program") << "program";
        QTest::newRow("infozip") << "infozip";
    }
    void unpackedFileKeepsItsTime()
    {
        QFETCH(QString, writer);
        const QString zip = path("x.gvz");
        QDir().mkpath(path("src"));
        const QString src = path("src/x.gvq");
        writeFile(src, database(5));
        // Whole even seconds: the archive keeps times in steps of two seconds.
        const QDateTime changed(QDate(2025, 3, 4), QTime(10, 20, 30));
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The time is set while the file is open. It must survive packing by either writer and
            // unpacking by the program.
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        }
        if (writer == "program") {
            archive::writeOneEntry(zip, "x.gvq", src, QStringLiteral("geheim"), 8, 6);
        } else {
            const testsupport::ZipToolRun r = zipTool({QStringLiteral("zip"), zip, hex("geheim"), src});
            QVERIFY2(r.exitCode == 0, r.output.constData());
        }
        QDir(path("src")).removeRecursively();

        ScriptedMessages msgs;
        PasswortEingabeScript pw({{QStringLiteral("geheim"), true}});
        QString fn = zip;
        QVERIFY(OpenGVZFile(fn));
        QVERIFY(msgs.shown().isEmpty());
        // The unpacked file carries the entry's stored time, not the time it was written.
        QCOMPARE(QFileInfo(fn).lastModified(), changed);
        QCOMPARE(readFile(fn), database(5));
    }

    void packingGoesBackUnderTheOpenedName_data()
    {
        QTest::addColumn<QString>("zipName");
        QTest::addColumn<QString>("password");
        QTest::newRow("lower case") << "x.gvz"
                                    << "geheim";
        QTest::newRow("upper case stays upper case") << "NOTEN.GVZ"
                                                     << "grün";
        QTest::newRow("umlaut name") << "Klasse 7ä.gvz"
                                     << "Schlüssel";
    }
    void packingGoesBackUnderTheOpenedName()
    {
        QFETCH(QString, zipName);
        QFETCH(QString, password);
        const QString zip = path(zipName);
        const QString entry = QFileInfo(zipName).completeBaseName() + ".gvq";
        // Another method and level than the program's: packing uses Deflate at level 6 anyway.
        QDir().mkpath(path("src"));
        writeFile(path("src/" + entry), database(2));
        archive::writeOneEntry(zip, entry, path("src/" + entry), password, 0, 0);
        QDir(path("src")).removeRecursively();

        ScriptedMessages msgs;
        PasswortEingabeScript pw({{password, true}});
        QString fn = zip;
        QVERIFY(OpenGVZFile(fn));
        // While the file is open only the database exists. The archive is gone.
        QCOMPARE(filesOnDisk(), QStringList{entry});
        // Appending data makes the packed result distinguishable from the archive it was unpacked
        // from.
        const QByteArray changed = readFile(fn) + "eine neue Note";
        writeFile(fn, changed);

        // Packs under the name in FN with its case kept, e.g. NOTEN.GVZ, then deletes the database
        // and clears Crypted and the stored password.
        QVERIFY(CloseGVZFile(fn));
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(filesOnDisk(), QStringList{zipName});
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        QVERIFY(JQVDat.GVQFileModus.ZWPara.PW.isEmpty());

        const QByteArray bytes = archive::passwordBytes(password);
        // Python's zipfile reads the new archive with the password's Latin-1 bytes.
        const QJsonArray entries = testsupport::zipEntries(zip, bytes);
        QCOMPARE(entries.size(), 1);
        const QJsonObject e = entries[0].toObject();
        QCOMPARE(e["name"].toString(), entry);
        QCOMPARE(e["method"].toInt(), 8);
        QVERIFY(e["flags"].toInt() & 1);
        QVERIFY(!e["extra"].toArray().contains(0x9901));
        QCOMPARE(e["sha256"].toString(), hex(QCryptographicHash::hash(changed, QCryptographicHash::Sha256)));
        // Info-ZIP's unzip has to give back the changed bytes as well.
        const testsupport::ZipToolRun u = zipTool({"unzip", zip, hex(bytes), path("out")});
        QVERIFY2(u.exitCode == 0, u.output.constData());
        QCOMPARE(QDir(path("out")).entryList(QDir::Files).size(), 1);
        QCOMPARE(readFile(path("out/") + QDir(path("out")).entryList(QDir::Files)[0]), changed);
    }

    void packingOverAnExistingArchive_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes replaces it") << MsgResult::Yes;
        QTest::newRow("No keeps both") << MsgResult::No;
        QTest::newRow("Cancel keeps both") << MsgResult::Cancel;
    }
    void packingOverAnExistingArchive()
    {
        QFETCH(int, answer);
        const QString zip = path("x.gvz");
        const QString gvq = path("x.gvq");
        writeFile(gvq, database(3));
        writeFile(zip, "ein anderes Archiv");
        // Sets up the state that OpenGVZFile leaves after unpacking, without unpacking: archive
        // name, Crypted, and ZWPara with password, method 8, level 6 and SE false.
        JQVDat.GVQFileModus.FN = zip;
        JQVDat.GVQFileModus.Crypted = true;
        JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};

        ScriptedMessages msgs;
        msgs.answer(answer);
        // Only Yes packs. No and Cancel leave both files as they are and report failure. Crypted
        // is cleared in every case.
        QCOMPARE(CloseGVZFile(gvq), answer == MsgResult::Yes);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction,
                 "ZIP-Archiv erstellen - ZIP-Archiv '" + zip + "' existiert bereits - Überschreiben?");
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        if (answer == MsgResult::Yes) {
            QCOMPARE(filesOnDisk(), QStringList{"x.gvz"});
            const archive::Reader r(zip);
            // verify decrypts the entry with the given password and returns the CRC it computed.
            // Equal to the stored CRC, the new archive holds the database under that password.
            QCOMPARE(r.entry(0).crc, r.verify(0, "geheim"));
        } else {
            QCOMPARE(filesOnDisk(), (QStringList{"x.gvq", "x.gvz"}));
            QCOMPARE(readFile(zip), QByteArray("ein anderes Archiv"));
        }
    }

    void packingFailureKeepsTheDatabase()
    {
        // The folder cannot take the archive: a folder stands where the archive would go.
        const QString gvq = path("x.gvq");
        writeFile(gvq, database(5));
        // A folder with content stands at the archive's name, so no file can be written there.
        QDir().mkpath(path("x.gvz/inhalt"));
        JQVDat.GVQFileModus.FN = path("x.gvz");
        JQVDat.GVQFileModus.Crypted = true;
        JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};
        ScriptedMessages msgs;
        QVERIFY(!CloseGVZFile(gvq));
        QCOMPARE(msgs.shown().size(), 1);
        QVERIFY2(msgs.last().Instruction.startsWith("Fehler beim Erstellen des Zip-Archivs : \r"),
                 qPrintable(msgs.last().Instruction));
        // The error text must not reveal the archive password.
        QVERIFY(!msgs.last().Instruction.contains("geheim"));
        QCOMPARE(filesOnDisk(), QStringList{"x.gvq"});
        QCOMPARE(readFile(gvq), database(5));
        // Even after a failed packing the file no longer counts as crypted, so it stays an
        // ordinary unpacked database.
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
    }

    void reconnectKeepsTheFileUnpacked()
    {
        const QString zip = path("x.gvz");
        QDir().mkpath(path("src"));
        writeFile(path("src/x.gvq"), database(6));
        archive::writeOneEntry(zip, "x.gvq", path("src/x.gvq"), "geheim", 8, 6);
        QDir(path("src")).removeRecursively();
        writeFile(path("y.gvq"), "eine andere Notendatei");

        ScriptedMessages msgs;
        PasswortEingabeScript pw({{"geheim", true}});
        QString fn = zip;
        QVERIFY(OpenGVZFile(fn));
        // Snapshot of the packed state, to show that opening again changes nothing.
        const tGVQFileModus opened = JQVDat.GVQFileModus;

        // Connecting the unpacked file again asks nothing and keeps the archive's state.
        QString again = fn;
        QVERIFY(OpenGVZFile(again));
        QCOMPARE(again, fn);
        QCOMPARE(JQVDat.GVQFileModus, opened);
        QCOMPARE(filesOnDisk(), (QStringList{"x.gvq", "y.gvq"}));

        // Another file while it is unpacked: it goes back into its archive first.
        QString other = path("y.gvq");
        // Opening y.gvq first packs x.gvq back into x.gvz with the kept password. So no message
        // appears and the password was asked only once, when unpacking.
        QVERIFY(OpenGVZFile(other));
        QCOMPARE(filesOnDisk(), (QStringList{"x.gvz", "y.gvq"}));
        QCOMPARE(JQVDat.GVQFileModus.FN, path("y.gvq"));
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        QVERIFY(msgs.shown().isEmpty());
        QCOMPARE(pw.Asked.size(), 1);
    }

    // A program killed while it packed or unpacked leaves hidden files beside the grade file.
    // Opening or packing the file removes them, but never the files of a program still at work
    // (it holds them locked), nor files of another name.
    void staleTemporariesAreRemoved_data()
    {
        QTest::addColumn<bool>("packing");
        QTest::newRow("opening the archive") << false;
        QTest::newRow("packing the database") << true;
    }
    void staleTemporariesAreRemoved()
    {
        QFETCH(bool, packing);
        const QString zip = path("x.gvz");
        const QString gvq = path("x.gvq");
        if (packing) {
            writeFile(gvq, database(7));
            JQVDat.GVQFileModus.FN = zip;
            JQVDat.GVQFileModus.Crypted = true;
            JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};
        } else {
            QDir().mkpath(path("src"));
            writeFile(path("src/x.gvq"), database(7));
            archive::writeOneEntry(zip, "x.gvq", path("src/x.gvq"), "geheim", 8, 6);
            QDir(path("src")).removeRecursively();
        }
        // The program's marker in temporary names. The lists below build names as a dot, the file
        // name, a dot, the mark and a random tail, sometimes followed by .zip and a further tail.
        const QString m = QString::fromLatin1(os::kTemporaryMark);
        const QStringList stale{".x.gvz." + m + "Ab3dE9",            // a killed packer's own file
                                ".x.gvz." + m + "Ab3dE9.zip",        // its archive, finished
                                ".x.gvz." + m + "Ab3dE9.zip.Qq1234", // the archive library's half of it
                                ".x.gvz." + m + "Gone12.zip.Kx8yT1", // its writer's own file is gone
                                ".x.gvq." + m + "Zz9yY8"};           // a killed unpacker's database
        const QStringList live{".x.gvq." + m + "Live01", ".x.gvz." + m + "Live02",
                               ".x.gvz." + m + "Live02.zip"};
        // Hidden files of a like shape that the teacher or another program made stay, however
        // much they look like temporaries.
        const QStringList others{".y.gvz." + m + "Ab3dE9", ".x.gvz.bak",         "x.gvz." + m + "Ab3dE9",
                                 ".x.gvzAb3dE9",           ".x.gvq.backup",      ".x.gvq.backup.old",
                                 ".x.gvz.Ab3dE9",          ".x.gvz.Ab3dE9.zip",  ".x.gvq.Zz9yY8"};
        // All files get the same 4096 bytes, so any change to a kept one shows.
        for (const QString &n : stale + live + others)
            writeFile(path(n), database(8).left(4096));
        // A running program holds its own files locked.
        QFile held1(path(".x.gvq." + m + "Live01"));
        QFile held2(path(".x.gvz." + m + "Live02"));
        for (QFile *f : {&held1, &held2}) {
            QVERIFY(f->open(QIODevice::ReadWrite));
            // The locks must be free to take now. Holding them makes these two files belong to a
            // running program.
            QCOMPARE(::flock(f->handle(), LOCK_EX | LOCK_NB), 0);
        }

        ScriptedMessages msgs;
        PasswortEingabeScript pw({{"geheim", true}});
        if (packing) {
            QVERIFY(CloseGVZFile(gvq));
        } else {
            QString fn = zip;
            QVERIFY(OpenGVZFile(fn));
        }
        QVERIFY(msgs.shown().isEmpty());
        // Afterwards: every live and every other file, plus the result (x.gvz after packing, x.gvq
        // after opening). Every stale file is gone.
        QStringList expected = live + others + QStringList{packing ? "x.gvz" : "x.gvq"};
        expected.sort();
        QStringList got = filesOnDisk();
        got.sort();
        QCOMPARE(got, expected);
        // Kept files are also unchanged in content, not just present.
        for (const QString &n : live + others)
            QCOMPARE(readFile(path(n)), database(8).left(4096));
    }

    // Packing deletes the database; another program that has it open keeps it.
    void databaseInUseIsNotPacked()
    {
        const QString gvq = path("x.gvq");
        writeFile(gvq, database(9));
        JQVDat.GVQFileModus.FN = path("x.gvz");
        JQVDat.GVQFileModus.Crypted = true;
        JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};
        QFile other(gvq);
        QVERIFY(other.open(QIODevice::ReadWrite));
        // Another program holds the database locked, the way an open connection would.
        QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
        ScriptedMessages msgs;
        // Packing must refuse rather than archive and then delete a file in use.
        QVERIFY(!CloseGVZFile(gvq));
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Instruction, "Fehler beim Erstellen des Zip-Archivs : \rDie Notendatei '" + gvq +
                                              "' wird von einem anderen Programm verwendet.\rDie Notendatei '" +
                                              gvq + "' bleibt ungepackt erhalten.");
        // No archive and no temporary files left beside the database.
        QCOMPARE(filesOnDisk(), QStringList{"x.gvq"});
        QCOMPARE(readFile(gvq), database(9));
    }

    // Two copies of the program on one packed file. Copy B holds the unpacked database (connected,
    // a change posted, so its journal lies beside it) while copy A unpacks the same archive: A
    // never puts its copy in the place of B's database nor removes B's journal, and says why.
    void otherCopyKeepsItsDatabase_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("B unpacked and connected while A typed its password") << "password";
        QTest::newRow("B connected after A agreed to overwrite") << "overwrite";
        QTest::newRow("B held the database before A asked") << "before";
    }
    void otherCopyKeepsItsDatabase()
    {
        QFETCH(QString, when);
        const QString zip = path("x.gvz");
        const QString gvq = path("x.gvq");
        QVERIFY(QDir().mkpath(path("src")));
        // A real database, because copy B connects it through db::Connection.
        const QString real = fixtures::writeVariant("minimal", path("src"));
        archive::writeOneEntry(zip, "x.gvq", real, "geheim", 8, 6);
        if (when != "password")
            QVERIFY(QFile::copy(real, gvq));

        db::Connection b;
        db::Table users(b, QStringLiteral("Users"));
        os::FileId held;
        // B's work: in the password row it first plays its own unpacking. It then connects,
        // changes a user and posts, which leaves a journal beside the file. held records the
        // file's identity to prove later that A did not replace it.
        auto bTakesIt = [&] {
            if (when == "password") {
                // B's own unpacking: the database in place, the archive deleted.
                QVERIFY(QFile::copy(real, gvq));
                QVERIFY(QFile::remove(zip));
            }
            b.open(gvq, QString::fromUtf8(buildsecrets::DbPassword));
            users.open();
            users.first();
            users.edit();
            users.setString(QStringLiteral("LoginName"), QStringLiteral("kopie-b"));
            users.post();
            held = os::fileId(gvq);
        };
        if (when == "before")
            bTakesIt();

        ScriptedMessages msgs;
        msgs.answer(MsgResult::Yes);
        PasswortEingabeScript pw({{"geheim", true}});
        if (when != "before")
            pw.WhileAsked = [&](const QString &) { bTakesIt(); };
        QString fn = zip;
        QVERIFY(!OpenGVZFile(fn));

        QCOMPARE(msgs.last().Instruction,
                 kPrefix + "Die Notendatei '" + gvq + "' wird von einem anderen Programm verwendet.");
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        // In the before row A is refused before it asks for the password, because the database is
        // already held.
        QCOMPARE(pw.Asked.size(), when == "before" ? 0 : 1);
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        // B's database is still the file of its name, its journal beside it, and B goes on.
        QVERIFY(held.valid);
        QCOMPARE(os::fileId(gvq), held);
        QVERIFY(QFile::exists(db::journalFileName(gvq)));
        // B keeps working on its connection after A gave up.
        users.edit();
        users.setString(QStringLiteral("LoginName"), QStringLiteral("kopie-b2"));
        users.post();
        users.close();
        b.close();
        // The archive is gone only in the password row, where B's own unpacking deleted it.
        QCOMPARE(QFile::exists(zip), when != "password");
        db::Connection check;
        check.open(gvq, QString::fromUtf8(buildsecrets::DbPassword));
        db::Table again(check, QStringLiteral("Users"));
        again.open();
        again.first();
        // B's second change survives closing, so A touched neither the database nor its journal.
        QCOMPARE(again.asString(QStringLiteral("LoginName")), QStringLiteral("kopie-b2"));
    }

    // The archive is no longer free or no longer the same once the password is entered: nothing
    // is unpacked, the archive stays, and the teacher reads what happened to which file.
    void archiveChangedWhilePasswordAsked_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text"); // <zip> the archive, <gvq> the database
        // The files expected in the folder afterwards.
        QTest::addColumn<QStringList>("left");
        const QString changed =
            QStringLiteral("Das ZIP-Archiv '<zip>' wurde während der Passworteingabe verändert "
                           "oder entfernt. Bitte öffnen Sie die Notendatei erneut.");
        QTest::newRow("another program holds the archive")
            << "held"
            << QStringLiteral(
                   "Das ZIP-Archiv '<zip>' wird von einem anderen Programm verwendet. Bitte öffnen Sie "
                   "die Notendatei erneut, wenn das andere Programm es freigegeben hat.")
            << QStringList{"x.gvz"};
        QTest::newRow("archive replaced") << "replaced" << changed << QStringList{"x.gvz"};
        QTest::newRow("archive removed") << "removed" << changed << QStringList{};
        QTest::newRow("database unpacked elsewhere and closed")
            << "unpacked"
            << QStringLiteral("Die Notendatei '<gvq>' ist während der Passworteingabe entstanden oder wurde "
                              "ersetzt und wird nicht überschrieben. Bitte öffnen Sie die Notendatei erneut.")
            << QStringList{"x.gvq", "x.gvz"};
    }
    void archiveChangedWhilePasswordAsked()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QStringList, left);
        const QString zip = path("x.gvz");
        const QString gvq = path("x.gvq");
        makeArchive("program", "x.gvz", "x.gvq", database(31));
        QVERIFY(QDir(path("src")).removeRecursively());
        const QByteArray archived = readFile(zip);
        QFile other(zip);
        PasswortEingabeScript pw({{"geheim", true}});
        // Runs while the password dialog is up. Each row changes the archive or the database at
        // that moment.
        pw.WhileAsked = [&](const QString &) {
            if (what == "held") {
                QVERIFY(other.open(QIODevice::ReadOnly));
                QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
            } else if (what == "replaced") {
                writeFile(path("neu.gvz"), archived);
                // A new file with equal bytes takes the archive's name: same content, different
                // file, which still counts as changed.
                QVERIFY(::rename(QFile::encodeName(path("neu.gvz")).constData(),
                                 QFile::encodeName(zip).constData()) == 0);
            } else if (what == "removed") {
                QVERIFY(QFile::remove(zip));
            } else {
                // A database appears beside the archive. It must survive untouched and is not
                // overwritten.
                writeFile(gvq, database(32));
            }
        };
        ScriptedMessages msgs;
        QString fn = zip;
        QVERIFY(!OpenGVZFile(fn));
        QCOMPARE(pw.Asked.size(), 1);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QCOMPARE(msgs.last().Instruction,
                 kPrefix + QString(text).replace("<zip>", zip).replace("<gvq>", gvq));
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        QCOMPARE(filesOnDisk(), left);
        if (left.contains("x.gvz"))
            QCOMPARE(readFile(zip), archived);
        if (left.contains("x.gvq"))
            QCOMPARE(readFile(gvq), database(32));
    }

    // Packing holds the database from its first check to its deletion: another copy that tries
    // to connect it meanwhile (here while the overwrite question is up) is refused, so the
    // delete never takes a file someone works in.
    void packingHoldsTheDatabase()
    {
        const QString gvq = path("x.gvq");
        QVERIFY(QDir().mkpath(path("src")));
        const QString real = fixtures::writeVariant("minimal", path("src"));
        QVERIFY(QFile::copy(real, gvq));
        writeFile(path("x.gvz"), "ein altes Archiv");
        JQVDat.GVQFileModus.FN = path("x.gvz");
        JQVDat.GVQFileModus.Crypted = true;
        JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};

        db::Connection b;
        QString refused;
        ScriptedMessages msgs;
        msgs.answer(MsgResult::Yes);
        // Runs while the overwrite question is up, in the middle of packing. B tries to connect
        // then, and its error text is kept.
        msgs.whileShown([&](const ShownMessage &) {
            try {
                b.open(gvq, QString::fromUtf8(buildsecrets::DbPassword));
            } catch (const db::Error &e) {
                refused = e.text();
            }
        });
        const bool packed = CloseGVZFile(gvq);
        const bool bConnected = b.isOpen();
        b.close();
        // B's connection must have failed, and its refusal must carry a text.
        QVERIFY2(!bConnected, "another copy connected the database while it was packed");
        QVERIFY(!refused.isEmpty());
        QVERIFY(packed);
        QCOMPARE(filesOnDisk(), QStringList{"x.gvz"});
        const archive::Reader zip(path("x.gvz"));
        // The new archive decrypts with the password to the original database.
        QCOMPARE(zip.verify(0, "geheim"), archive::fileCrc32(real));
    }

    // A packed file whose archive is missing while its database lies beside it (the program
    // was killed, or its packing failed): the database is opened as it is, the teacher is told,
    // and closing packs it under a password asked twice; cancelled, it stays unpacked and is the
    // file the settings name.
    void databaseFoundUnpacked_data()
    {
        QTest::addColumn<QList<PasswortEingabeScript::Answer>>("passwords");
        // The messages closing shows, in order. <gvq> stands for the database path.
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("packed");
        using A = PasswortEingabeScript::Answer;
        QTest::newRow("password given twice") << QList<A>{{"neu", true}, {"neu", true}} << QStringList{} << true;
        // The first pair differs, so the mismatch warning shows and both are asked again. All four
        // answers are used.
        QTest::newRow("mistyped once, then given twice")
            << QList<A>{{"neu", true}, {"nue", true}, {"neu", true}, {"neu", true}}
            << QStringList{"Die beiden Passwörter stimmen nicht überein."} << true;
        // An empty password is refused with a request and asked again.
        QTest::newRow("empty, then given twice")
            << QList<A>{{"", true}, {"", true}, {"neu", true}, {"neu", true}}
            << QStringList{"Bitte geben Sie ein Passwort für das ZIP-Archiv ein."} << true;
        // The start promised packing: a cancel is told, with the file that stays readable.
        const QStringList unpacked{"Ohne ZIP-Archiv-Passwort wird die Notendatei nicht gepackt. Sie bleibt "
                                   "ungepackt und unverschlüsselt erhalten:\r'<gvq>'"};
        // Cancelled at the first prompt: not packed, and the warning names the file that stays.
        QTest::newRow("cancelled") << QList<A>{{"neu", false}} << unpacked << false;
        QTest::newRow("cancelled at the repetition")
            << QList<A>{{"neu", true}, {"", false}} << unpacked << false;
    }
    void databaseFoundUnpacked()
    {
        QFETCH(QList<PasswortEingabeScript::Answer>, passwords);
        QFETCH(QStringList, warnings);
        QFETCH(bool, packed);
        const QString zip = path("x.gvz");
        const QString gvq = path("x.gvq");
        // Only the database exists. The archive it belongs to is missing.
        writeFile(gvq, database(21));

        ScriptedMessages msgs;
        QString fn = zip;
        // Opening the missing archive finds x.gvq beside it and opens that. One information
        // message is shown. Crypted stays set and FN stays the archive, so closing packs it.
        QVERIFY(OpenGVZFile(fn));
        QCOMPARE(fn, gvq);
        QCOMPARE(msgs.shown().size(), 1);
        QCOMPARE(msgs.last().Kind, MsgKind::Information);
        QVERIFY2(msgs.last().Instruction.startsWith("Die Notendatei wurde ungepackt vorgefunden:\r'" + gvq + "'"),
                 qPrintable(msgs.last().Instruction));
        QVERIFY(JQVDat.GVQFileModus.Crypted);
        QCOMPARE(JQVDat.GVQFileModus.FN, zip);
        QCOMPARE(filesOnDisk(), QStringList{"x.gvq"});

        // Drops the opening message, so only those of closing are compared.
        msgs.clear();
        PasswortEingabeScript pw(passwords);
        QCOMPARE(CloseGVZFile(gvq), packed);
        // Every scripted answer was used.
        QCOMPARE(pw.Remaining(), 0);
        QCOMPARE(pw.Asked.first(), QStringLiteral("ZIP-Archiv Passwort"));
        if (pw.Asked.size() > 1)
            QCOMPARE(pw.Asked[1], QStringLiteral("ZIP-Archiv Passwort wiederholen"));
        QStringList shown;
        for (const ShownMessage &m : msgs.shown())
            shown << m.Instruction;
        warnings.replaceInStrings(QStringLiteral("<gvq>"), gvq);
        QCOMPARE(shown, warnings);
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        if (packed) {
            QCOMPARE(filesOnDisk(), QStringList{"x.gvz"});
            QCOMPARE(JQVDat.GVQFileModus.FN, zip);
            const archive::Reader r(zip);
            QTemporaryDir out;
            QFile o(out.filePath("x.gvq"));
            QVERIFY(o.open(QIODevice::WriteOnly));
            // The archive must open with the password chosen on closing, not any earlier one.
            r.extract(0, "neu", o);
            o.close();
            QCOMPARE(readFile(out.filePath("x.gvq")), database(21));
        } else {
            QCOMPARE(filesOnDisk(), QStringList{"x.gvq"});
            QCOMPARE(readFile(gvq), database(21));
            // Cancelled: FN now names the database, the file that stays.
            QCOMPARE(JQVDat.GVQFileModus.FN, gvq);
        }
    }

    // Another copy of the program holds the database found beside a missing archive: it is
    // that copy's open file, not one left unpacked, and nothing is said about it here.
    void databaseHeldElsewhereIsNotFoundUnpacked()
    {
        const QString gvq = path("x.gvq");
        writeFile(gvq, database(22));
        QFile other(gvq);
        QVERIFY(other.open(QIODevice::ReadWrite));
        // Another copy holds the database while the archive is missing.
        QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
        ScriptedMessages msgs;
        QString fn = path("x.gvz");
        // Opening yields x.gvq, but Crypted stays false. So closing does not pack, and the other
        // copy's file keeps its bytes.
        QVERIFY(OpenGVZFile(fn));
        QCOMPARE(fn, gvq);
        QVERIFY(msgs.shown().isEmpty());
        QVERIFY(!JQVDat.GVQFileModus.Crypted);
        QVERIFY(CloseGVZFile(gvq));
        QCOMPARE(readFile(gvq), database(22));
    }

    // A full disk while packing: the teacher reads the cause in German and that the grade file
    // stays unpacked, and the unpacked database becomes the file the settings name.
    void packingOnAFullDisk()
    {
        const QString gvq = path("x.gvq");
        writeFile(gvq, database(23));
        JQVDat.GVQFileModus.FN = path("x.gvz");
        JQVDat.GVQFileModus.Crypted = true;
        JQVDat.GVQFileModus.ZWPara = {QStringLiteral("geheim"), 8, 6, false};
        ScriptedMessages msgs;
        bool packed = true;
        {
            // Limits written files to 16 * 1024 = 16384 bytes while full lives. The 30000 random
            // bytes of the database do not compress below that, so the archive cannot be written.
            const FileSizeLimit full(16 * 1024);
            QVERIFY(full.active());
            // Packing runs inside the scope, so the limit ends before the checks read files.
            packed = CloseGVZFile(gvq);
        }
        QVERIFY(!packed);
        QCOMPARE(msgs.shown().size(), 1);
        const QString text = msgs.last().Instruction;
        QVERIFY2(text.startsWith("Fehler beim Erstellen des Zip-Archivs : \r"), qPrintable(text));
        QVERIFY2(text.contains("Auf dem Datenträger ist nicht genug Platz."), qPrintable(text));
        QVERIFY2(text.endsWith("Die Notendatei '" + gvq + "' bleibt ungepackt erhalten."), qPrintable(text));
        QCOMPARE(filesOnDisk(), QStringList{"x.gvq"});
        QCOMPARE(readFile(gvq), database(23));
        // After the failure FN names the database, so the settings point to the file that stays.
        QCOMPARE(JQVDat.GVQFileModus.FN, gvq);
    }

    void armouredFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Accepted rows: a first line that is exactly the BEGIN marker and a second that is
        // exactly the expected Version header, with CR LF or LF and blanks or tabs around either
        // line. Refused rows: any other case, value or marker, CR-only line ends, a byte-order
        // mark, a single line, or other formats.
        QTest::addColumn<bool>("armoured");
        const QByteArray body = "\r\nhQEMA1b2c3d4e5f6AQf/\r\n=abcd\r\n-----END PGP MESSAGE-----\r\n";
        QTest::newRow("CR LF") << "-----BEGIN PGP MESSAGE-----\r\nVersion: JQV-Admin\r\n" + body << true;
        QTest::newRow("LF") << QByteArray("-----BEGIN PGP MESSAGE-----\nVersion: JQV-Admin\n\nhQEM\n")
                            << true;
        QTest::newRow("blanks and tabs around")
            << QByteArray(" \t-----BEGIN PGP MESSAGE-----  \n\tVersion: JQV-Admin \t") << true;
        QTest::newRow("long trailing blanks")
            << "-----BEGIN PGP MESSAGE-----" + QByteArray(100000, ' ') + "\nVersion: JQV-Admin\n"
            << true;
        QTest::newRow("small v") << QByteArray("-----BEGIN PGP MESSAGE-----\nversion: JQV-Admin\n") << false;
        QTest::newRow("other version")
            << QByteArray("-----BEGIN PGP MESSAGE-----\nVersion: GnuPG v2\n") << false;
        QTest::newRow("blank inside")
            << QByteArray("-----BEGIN PGP  MESSAGE-----\nVersion: JQV-Admin\n") << false;
        QTest::newRow("text after") << QByteArray("-----BEGIN PGP MESSAGE----- x\nVersion: JQV-Admin\n")
                                    << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("one line") << QByteArray("-----BEGIN PGP MESSAGE-----\n") << false;
        QTest::newRow("CR only") << QByteArray("-----BEGIN PGP MESSAGE-----\rVersion: JQV-Admin\r") << false;
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF-----BEGIN PGP MESSAGE-----\nVersion: JQV-Admin\n") << false;
        QTest::newRow("ZIP archive") << QByteArray("PK\x03\x04\x14\x00\x01\x00\x08\x00", 10) << false;
        QTest::newRow("Jet database") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) << false;
    }
    void armouredFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, armoured);
        writeFile(path("a.gvq"), bytes);
        ScriptedMessages msgs;
        QCOMPARE(IsPGPFile(path("a.gvq")), armoured);
        // A missing file is simply not armoured, and no message is shown.
        QVERIFY(!IsPGPFile(path("fehlt.gvq")));
        QVERIFY(msgs.shown().isEmpty());
    }
};

QTEST_MAIN(TestPackedFile)
#include "tst_packedfile.moc"
