// The ZIP layer against independent readers and writers: what it writes, Python's zipfile and
// Info-ZIP's unzip read back byte for byte; what Info-ZIP's zip writes, it reads; wrong
// passwords and damaged or unsupported archives are told apart.

#include "platform/zip/Archive.h"
#include "support/TestFiles.h"
#include "support/ZipTool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using testsupport::readFile;
using testsupport::writeFile;
using testsupport::zipEntries;
using testsupport::zipTool;

// m_dir is one temporary folder for the whole test object, shared by every slot and data row, so
// later rows reuse the same file names. That is why readsInfoZipArchives removes its archive
// before Info-ZIP writes it.
class TestZip : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Half text, half noise, so that Deflate has something to do and something it cannot do.
    static QByteArray sample(int size, quint32 seed)
    {
        QByteArray b;
        QRandomGenerator rng(seed);
        // The text loop stops at half the size, possibly overshooting by part of a line. The
        // random loop then adds one byte at a time up to exactly size, e.g. 150000 text bytes and
        // 150000 random ones for 300000. The same seed always gives the same bytes.
        while (b.size() < size / 2)
            b += "Klasse 7a; Müller, Jörg; Mathematik; 2; ";
        while (b.size() < size)
            b += char(rng.bounded(256));
        return b;
    }

    // Every archive and output file of the slots lives in m_dir.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray extracted(const archive::Reader &r, const QString &password)
    {
        // Extracts entry 0 into an anonymous temporary file and returns what was written. If no
        // temporary file can be opened, it returns a marker string that no sample equals, so the
        // comparison fails. An archive::Error from extract reaches the caller, and the failure
        // tests rely on that.
        QTemporaryFile out;
        if (!out.open())
            return "<no temp>";
        r.extract(0, password, out);
        out.close();
        return readFile(out.fileName());
    }

    // Patches the 16-bit field at offset of the local header and at centralOffset of the
    // central-directory record of the first entry.
    static void patchBoth(QByteArray &zip, int localOffset, int centralOffset, quint16 value)
    {
        // Finds the first central-directory signature. The local header must begin the file, so
        // localOffset counts from byte 0, while centralOffset counts from that signature.
        const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(zip.startsWith(QByteArray("PK\x03\x04", 4)) && central > 0);
        for (qsizetype at : {qsizetype(localOffset), central + centralOffset}) {
            // ZIP stores integers low byte first, so 0x41 becomes the bytes 0x41 then 0x00.
            zip[at] = char(value & 0xFF);
            zip[at + 1] = char(value >> 8);
        }
    }

private slots:
    void passwordBytesAreTheLowByteOfEachCharacter()
    {
        // A Latin-1 character such as ü keeps its own code as the byte, so the result equals the
        // Latin-1 encoding.
        QCOMPARE(archive::passwordBytes(QStringLiteral("grün")), QByteArray("\x67\x72\xFC\x6E"));
        // Beyond Latin-1 only the low byte counts: U+20AC gives 0xAC.
        QCOMPARE(archive::passwordBytes(QStringLiteral("€5")), QByteArray("\xAC\x35"));
    }

    void writtenArchiveReadsEverywhere_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain name") << "Noten_2026.gvq"
                                    << "geheim";
        QTest::newRow("umlauts in name and password") << "Klasse 7ä Größe.gvq"
                                                      << "grün";
        QTest::newRow("character beyond Latin-1") << "x.gvq"
                                                  << "€uro";
    }
    // Writes one 300000-byte sample with method 8 (Deflate) at level 6 and the row's password.
    // Three readers then each have to return exactly those bytes.
    void writtenArchiveReadsEverywhere()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, password);
        const QByteArray data = sample(300000, 7);
        const QString source = path(QStringLiteral("quelle.bin"));
        writeFile(source, data);
        const QString zip = path(QStringLiteral("a.gvz"));
        archive::writeOneEntry(zip, entryName, source, password, 8, 6);

        // Ours.
        {
            const archive::Reader r(zip);
            QCOMPARE(r.count(), 1);
            const archive::Entry e = r.entry(0);
            QCOMPARE(e.name, entryName);
            QCOMPARE(e.size, qint64(data.size()));
            QCOMPARE(e.crc, archive::fileCrc32(source));
            QCOMPARE(e.method, 8);
            QCOMPARE(e.encryption, 1);
            QCOMPARE(extracted(r, password), data);
        }

        // Python's zipfile, with the password's Latin-1 bytes.
        const QByteArray pw = archive::passwordBytes(password);
        const QJsonArray entries = zipEntries(zip, pw);
        QCOMPARE(entries.size(), 1);
        const QJsonObject e = entries[0].toObject();
        QCOMPARE(e["name"].toString(), entryName);
        QCOMPARE(e["method"].toInt(), 8);
        const int flags = e["flags"].toInt();
        // Flag bit 0 marks an encrypted entry. Bit 6 would mark strong encryption, which the
        // readers here do not accept.
        QVERIFY2(flags & 0x1, "not encrypted");
        QVERIFY2(!(flags & 0x40), "strong encryption");
        // ascii holds only if the name survives Latin-1 and takes one UTF-8 byte per character.
        // "Klasse 7ä Größe.gvq" survives Latin-1, but ä takes two UTF-8 bytes, so ascii is false
        // and flag 0x800 (UTF-8 name) must be set. "x.gvq" must leave the flag clear.
        const bool ascii = QString::fromLatin1(entryName.toLatin1()) == entryName &&
                           entryName.toUtf8().size() == entryName.size();
        QCOMPARE(bool(flags & 0x800), !ascii);
        // Extra field 0x9901 would mean AES encryption. The entry must carry traditional ZIP
        // encryption instead.
        QVERIFY2(!e["extra"].toArray().contains(0x9901), "AES extra field");
        QCOMPARE(e["sha256"].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));

        // Info-ZIP's unzip.
        const QString out = path(QStringLiteral("unzip-out"));
        // Clears the output of an earlier data row, so the single-file count below sees only this
        // extraction.
        QDir(out).removeRecursively();
        const testsupport::ZipToolRun u =
            zipTool({QStringLiteral("unzip"), zip, QString::fromLatin1(pw.toHex()), out});
        QVERIFY2(u.exitCode == 0, u.output.constData());
        const QStringList files = QDir(out).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readFile(QDir(out).filePath(files[0])), data);
    }

    void readsInfoZipArchives_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ASCII") << "geheim";
        QTest::newRow("Latin-1 bytes") << "grün";
    }
    void readsInfoZipArchives()
    {
        QFETCH(QString, password);
        const QByteArray data = sample(100000, 11);
        const QString source = path(QStringLiteral("noten.gvq"));
        writeFile(source, data);
        const QString zip = path(QStringLiteral("info.gvz"));
        // Info-ZIP's zip adds to an existing archive instead of replacing it, and every row uses
        // the same name.
        QFile::remove(zip);
        const testsupport::ZipToolRun z =
            zipTool({QStringLiteral("zip"), zip,
                     QString::fromLatin1(archive::passwordBytes(password).toHex()), source});
        QVERIFY2(z.exitCode == 0, z.output.constData());
        const archive::Reader r(zip);
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.entry(0).name, QStringLiteral("noten.gvq"));
        // The Reader gets the QString password and must derive the same bytes that were handed to
        // zip as hex.
        QCOMPARE(extracted(r, password), data);
    }

    void wrongPasswordIsReported_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("passesCheckByte");
        QTest::newRow("check byte differs") << "falsch" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("right word, wrong case") << "Geheim" << false;
        QTest::newRow("passes the check byte") << QString() << true;
    }
    void wrongPasswordIsReported()
    {
        QFETCH(QString, password);
        QFETCH(bool, passesCheckByte);
        const QString source = path(QStringLiteral("q.bin"));
        writeFile(source, sample(50000, 3));
        const QString zip = path(QStringLiteral("w.gvz"));
        archive::writeOneEntry(zip, QStringLiteral("w.gvq"), source, QStringLiteral("geheim"), 8, 6);
        if (passesCheckByte) {
            // A wrong password that the one check byte lets through, found by Python's zipfile:
            // only the data itself can tell it is wrong.
            const testsupport::ZipToolRun c = zipTool({QStringLiteral("checkbyte"), zip});
            QVERIFY2(c.exitCode == 0, c.output.constData());
            // The helper prints the password it found. trimmed drops the line end around it.
            password = QString::fromLatin1(c.output.trimmed());
        }
        const archive::Reader r(zip);
        try {
            // extracted has to throw here. Reaching QFAIL means the wrong password produced data.
            extracted(r, password);
            QFAIL("a wrong password was accepted");
        } catch (const archive::Error &e) {
            QCOMPARE(e.kind(), archive::Error::WrongPassword);
            QCOMPARE(e.text(), QStringLiteral("Passwort falsch!"));
        }
    }

    void damagedOrUnsupportedArchives_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kind");
        QTest::newRow("no ZIP at all") << "noise" << int(archive::Error::Damaged);
        QTest::newRow("cut in half") << "truncated" << int(archive::Error::Damaged);
        QTest::newRow("stored data altered") << "flipped" << int(archive::Error::Damaged);
        QTest::newRow("method 6 (implode)") << "method" << int(archive::Error::Unsupported);
        QTest::newRow("strong encryption") << "strong" << int(archive::Error::Unsupported);
    }
    void damagedOrUnsupportedArchives()
    {
        QFETCH(QString, damage);
        QFETCH(int, kind);
        const QByteArray data = sample(4000, 5);
        const QString source = path(QStringLiteral("s.bin"));
        writeFile(source, data);
        const QString zip = path(QStringLiteral("d.gvz"));
        // The helper's raw mode builds the archive from a hex-encoded entry name, a colon and the
        // source path.
        const testsupport::ZipToolRun raw = zipTool({QStringLiteral("raw"), zip, "642e677671:" + source});
        QVERIFY2(raw.exitCode == 0, raw.output.constData());
        QByteArray bytes = readFile(zip);
        if (damage == "noise")
            bytes = sample(5000, 9).right(3000);
        else if (damage == "truncated")
            bytes = bytes.left(bytes.size() / 2);
        else if (damage == "flipped")
            bytes[30 + 5 + 100] = char(bytes[30 + 5 + 100] ^ 0x20);
        else if (damage == "method")
            patchBoth(bytes, 8, 10, 6);
        else if (damage == "strong")
            patchBoth(bytes, 6, 8, 0x41);
        writeFile(zip, bytes);

        try {
            // Built inside the try, because noise or truncation may already throw in the Reader's
            // constructor.
            const archive::Reader r(zip);
            // For these two rows the Reader first has to open the archive and mark the entry
            // unsupported. Only extraction may then throw.
            if (damage == "method")
                QVERIFY(!r.entry(0).methodSupported);
            if (damage == "strong")
                QVERIFY(!r.entry(0).encryptionSupported);
            extracted(r, QStringLiteral("geheim"));
            QFAIL("a damaged archive was read");
        } catch (const archive::Error &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(!e.text().isEmpty());
        }
    }

    // An archive the system will not open is refused with the cause in German.
    void unopenableArchiveNamesTheCause_data()
    {
        QTest::addColumn<QString>("name"); // under the test folder
        QTest::addColumn<QString>("text");
        QTest::newRow("link loop")
            << "schleife.gvz"
            << "Das ZIP-Archiv konnte nicht gelesen werden: Der Pfad enthält zu viele oder "
               "im Kreis verweisende Verknüpfungen.";
        QTest::newRow("a file as folder")
            << "datei.gvz/x.gvz"
            << "Das ZIP-Archiv konnte nicht gelesen werden: Ein Teil des Pfades "
               "ist kein Ordner.";
    }
    void unopenableArchiveNamesTheCause()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // The self-link is made again for each row, so the old one is removed first, since
        // QFile::link does not overwrite an existing name.
        QFile::remove(path(QStringLiteral("schleife.gvz")));
        // A link pointing at itself, so opening it fails with a loop of links.
        QVERIFY(QFile::link(path(QStringLiteral("schleife.gvz")), path(QStringLiteral("schleife.gvz"))));
        // datei.gvz is a plain file, so datei.gvz/x.gvz has a non-folder as a path component.
        writeFile(path(QStringLiteral("datei.gvz")), "kein Ordner");
        try {
            const archive::Reader r(path(name));
            QFAIL("an archive that cannot be opened was read");
        } catch (const archive::Error &e) {
            // Both causes are Io errors. Only the German text tells them apart.
            QCOMPARE(int(e.kind()), int(archive::Error::Io));
            QCOMPARE(e.text(), text);
        }
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
