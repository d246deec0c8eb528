/*
 * Exercises EncryptedIniFile: text with sections and keys is parsed into an ordered model, read
 * back as strings, integers and booleans, edited in place, and turned into text again. On disk
 * that text is one Base64 line of AES-256-ECB ciphertext. The openssl command line tool must be
 * able to decrypt it and to produce files that load reads. An unreadable file makes load throw
 * crypto::Error, while a missing one returns Missing. Both leave the target model empty and the
 * file as it was. save keeps the permissions of a file that is already there, and a failed save
 * leaves no file behind.
 */
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/EncryptedIniFile.h"

#include "support/OpensslTool.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using crypto::EncryptedIniFile;
using testsupport::openssl;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// 32 bytes, so an AES-256 key. openssl takes it as 64 hex digits through -K.
const QByteArray Key = "0123456789abcdef0123456789ABCDEF";

} // namespace

class TestEncryptedIniFile : public QObject {
    Q_OBJECT

private slots:
    // Lines before the first section are dropped, and so are comment lines and empty lines. Blanks
    // around names and values are trimmed, and a bare "\r" or "\n" ends a line just as "\r\n"
    // does. Section and key lookups ignore case, including the umlaut in "Höhe" against "HÖHE". A
    // key without "=" exists with an empty value, and a missing section or key gives the default.
    void parsing()
    {
        const QString text = QStringLiteral("stray=before any section\r\n"
                                            "  [ Allgemein ]  \r\n"
                                            "; a comment\r\n"
                                            "\r\n"
                                            "  NotenFontSize =  11 \n"
                                            "FN=a=b\r"
                                            "NurSchluessel\r\n"
                                            "[Darstellung]\r\n"
                                            "H\u00f6he=600\r\n");
        const EncryptedIniFile ini = EncryptedIniFile::parse(text);
        QCOMPARE(ini.sectionNames(), QStringList({"Allgemein", "Darstellung"}));
        QCOMPARE(ini.keys("Allgemein"), QStringList({"NotenFontSize", "FN", "NurSchluessel"}));
        QCOMPARE(ini.readInteger("allgemein", "notenfontsize", 0), 11);
        QCOMPARE(ini.readString("Allgemein", "FN", "-"), QString("a=b")); // split at the first "="
        QVERIFY(ini.valueExists("Allgemein", "NurSchluessel"));
        QCOMPARE(ini.readString("Allgemein", "NurSchluessel", "-"), QString());
        QCOMPARE(ini.readInteger("DARSTELLUNG", "H\u00d6HE", 0), 600);
        QVERIFY(!ini.valueExists("Allgemein", "stray"));
        QCOMPARE(ini.readString("Allgemein", "fehlt", "vorgabe"), QString("vorgabe"));
        QCOMPARE(ini.readString("Fehlt", "FN", "vorgabe"), QString("vorgabe"));
    }

    // readInteger accepts an optional sign, "$" or "0x" hex, and the whole 32-bit range. readBool
    // is true for every nonzero integer and false for zero. Fractions, words, empty text, inner
    // blanks, overflow and non-ASCII digits are no integer, so both reads fall back to their
    // defaults.
    void integersAndBooleans_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInteger"); // -77 stands for "default"
        QTest::addColumn<int>("asBool");    // -1 stands for "default"
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("one") << "1" << 1 << 1;
        QTest::newRow("two") << "2" << 2 << 1;
        QTest::newRow("negative") << "-5" << -5 << 1;
        QTest::newRow("plus sign") << "+7" << 7 << 1;
        QTest::newRow("colour") << "16448250" << 16448250 << 1;
        QTest::newRow("hex dollar") << "$FAFAFA" << 0xFAFAFA << 1;
        QTest::newRow("hex 0x") << "0x10" << 16 << 1;
        QTest::newRow("decimal fraction") << "1.5" << -77 << -1;
        QTest::newRow("word") << "True" << -77 << -1;
        QTest::newRow("empty") << "" << -77 << -1;
        QTest::newRow("inner blank") << "1 2" << -77 << -1;
        QTest::newRow("max") << "2147483647" << 2147483647 << 1;
        QTest::newRow("min") << "-2147483648" << int(-2147483648LL) << 1;
        QTest::newRow("overflow") << "2147483648" << -77 << -1;
        QTest::newRow("huge") << "99999999999999999999" << -77 << -1;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0661") << -77 << -1;
    }
    // Each value is read as a boolean with both defaults, so a returned default can be told apart
    // from a parsed value.
    void integersAndBooleans()
    {
        QFETCH(QString, stored);
        QFETCH(int, asInteger);
        QFETCH(int, asBool);
        const EncryptedIniFile ini = EncryptedIniFile::parse("[S]\r\nK=" + stored + "\r\n");
        QCOMPARE(ini.readInteger("S", "K", -77), asInteger);
        QCOMPARE(ini.readBool("S", "K", true), asBool == -1 ? true : asBool == 1);
        QCOMPARE(ini.readBool("S", "K", false), asBool == -1 ? false : asBool == 1);
    }

    // An existing key is replaced where it stands and keeps its stored spelling. A new key goes to
    // the end of its section, after the keyless line "Ohne", and a new section goes to the end of
    // the file. "fremd" finds "Fremd". toText ends every line with CRLF and every section with an
    // empty line.
    void writingKeepsOrderAndUnknownEntries()
    {
        EncryptedIniFile ini =
            EncryptedIniFile::parse(QStringLiteral("[Fremd]\r\nA=1\r\n"
                                                   "[Allgemein]\r\nalt=x\r\nnotenfontsize=9\r\n"
                                                   "Ohne\r\n"));
        ini.writeInteger("Allgemein", "NotenFontSize", 12); // replaced where it stands, key as stored
        ini.writeBool("Allgemein", "Neu", true);            // appended to its section
        ini.writeString("Darstellung", "Klassen\u00fcbersicht 1/2", "2");
        ini.writeBool("fremd", "B", false);
        QCOMPARE(ini.toText(),
                 QStringLiteral("[Fremd]\r\nA=1\r\nB=0\r\n\r\n"
                                "[Allgemein]\r\nalt=x\r\nnotenfontsize=12\r\nOhne\r\nNeu=1\r\n\r\n"
                                "[Darstellung]\r\nKlassen\u00fcbersicht 1/2=2\r\n\r\n"));
    }

    // Sections and keys that differ only in case count as duplicates. Reads and writes reach the
    // first of them, and the later ones are written out unchanged.
    void duplicateSectionsAndKeysUseTheFirst()
    {
        EncryptedIniFile ini = EncryptedIniFile::parse(QStringLiteral("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n"));
        QCOMPARE(ini.readInteger("A", "k", 0), 1);
        ini.writeInteger("A", "k", 5);
        QCOMPARE(ini.toText(), QStringLiteral("[A]\r\nk=5\r\nK=2\r\n\r\n[a]\r\nk=3\r\n\r\n"));
    }

    // Empty values, an "=" inside a value and blanks at either end all survive writing. Text made
    // by toText parses back to the same text.
    void roundTrip()
    {
        EncryptedIniFile ini;
        QVERIFY(ini.isEmpty());
        ini.writeString("Benutzer", "XLKKuerzel", "");
        ini.writeString("Floskeln", "FGFilter", " mit Leerzeichen ");
        ini.writeString("Floskeln", "SortierEinstellung", "a=b;c");
        const EncryptedIniFile back = EncryptedIniFile::parse(ini.toText());
        QCOMPARE(back.toText(), EncryptedIniFile::parse(back.toText()).toText());
        QVERIFY(back.valueExists("Benutzer", "XLKKuerzel"));
        QCOMPARE(back.readString("Floskeln", "SortierEinstellung", ""), QString("a=b;c"));
        // Values are trimmed when read, as the file has always been read.
        QCOMPARE(back.readString("Floskeln", "FGFilter", ""), QString("mit Leerzeichen"));
    }

    // The file holds a single line ending in CRLF. Its plaintext is toText in Latin-1, so "ö" is
    // the single byte 0xF6. trimmed() drops the CRLF before openssl decodes the unbroken Base64
    // (-A).
    void savedFileDecryptsWithOpenSsl()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("GVQ.ini");
        EncryptedIniFile ini;
        ini.writeString("Benutzer", "XLKKuerzel", "");
        ini.writeInteger("Formularfenster", "H\u00f6he", 600);
        ini.save(name, Key);

        const QByteArray onDisk = readFile(name);
        QVERIFY(onDisk.endsWith("\r\n"));
        QCOMPARE(onDisk.count('\n'), 1);
        const QByteArray plain =
            openssl({"enc", "-d", "-aes-256-ecb", "-K", QString::fromLatin1(Key.toHex()), "-base64", "-A"},
                    onDisk.trimmed());
        QCOMPARE(plain,
                 QByteArray("[Benutzer]\r\nXLKKuerzel=\r\n\r\n[Formularfenster]\r\nH\xf6he=600\r\n\r\n"));
    }

    // Only the first line is decoded; the line after it is ignored.
    void readsFileMadeWithOpenSsl()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("GVQ.ini");
        const QByteArray plain = "[Darstellung]\r\nKlassen\xfc"
                                 "bersicht 1/2=1\r\nBildschirmFont=Segoe UI\r\n";
        const QByteArray b64 = openssl(
            {"enc", "-e", "-aes-256-ecb", "-K", QString::fromLatin1(Key.toHex()), "-base64", "-A"}, plain);
        writeFile(name, b64 + "\r\nfurther line is ignored\r\n");
        EncryptedIniFile ini;
        QCOMPARE(EncryptedIniFile::load(name, Key, ini), EncryptedIniFile::LoadResult::Loaded);
        QCOMPARE(ini.readInteger("Darstellung", "Klassen\u00fcbersicht 1/2", 0), 1);
        QCOMPARE(ini.readString("Darstellung", "BildschirmFont", ""), QString("Segoe UI"));
    }

    // A UTF-8 mark is skipped and the rest read as Latin-1, which is enough because Base64 is
    // ASCII. A UTF-16 mark switches to two bytes per character in its byte order.
    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("none") << QByteArray() << "latin1";
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF") << "latin1";
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE") << "utf16le";
        QTest::newRow("utf-16be") << QByteArray("\xFE\xFF") << "utf16be";
    }
    void byteOrderMarks()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QString, encoding);
        QTemporaryDir dir;
        const QString name = dir.filePath("GVQ.ini");
        const QString line =
            QString::fromLatin1(crypto::toBase64(crypto::aesEcbEncrypt(Key, "[A]\r\nb=3\r\n"))) + "\r\n";
        QByteArray body;
        if (encoding == "latin1")
            body = line.toLatin1();
        // For the Latin-1 rows neither branch matches, so body stays as set above. Each ASCII
        // character becomes its byte next to a zero byte, low byte first for little-endian.
        for (QChar c : line) {
            if (encoding == "utf16le")
                body += char(c.unicode()) + QByteArray(1, '\0');
            else if (encoding == "utf16be")
                body += QByteArray(1, '\0') + char(c.unicode());
        }
        writeFile(name, prefix + body);
        EncryptedIniFile ini;
        QCOMPARE(EncryptedIniFile::load(name, Key, ini), EncryptedIniFile::LoadResult::Loaded);
        QCOMPARE(ini.readInteger("A", "b", 0), 3);
    }

    // Every row must make load throw. The cases are: nothing at all, an empty first line,
    // plaintext, Base64 cut short, ciphertext missing a block, the wrong key, raw bytes, and a
    // non-Base64 byte at the start.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = crypto::toBase64(crypto::aesEcbEncrypt(Key, "[A]\r\nb=3\r\n"));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("empty first line") << QByteArray("\r\n") + good;
        QTest::newRow("plain ini text") << QByteArray("[A]\r\nb=3\r\n");
        QTest::newRow("cut Base64") << good.left(good.size() - 4);
        QTest::newRow("cut in the middle") << good.left(good.size() / 2);
        // The last block cut off: the first block ends in "\n", which as padding would need
        // nine more bytes of 10 before it.
        QTest::newRow("one block short")
            << crypto::toBase64(crypto::aesEcbEncrypt(Key, "[A]\r\nb=3\r\nc=45\r\n").left(16));
        QTest::newRow("other key") << crypto::toBase64(
            crypto::aesEcbEncrypt("00000000000000000000000000000000", "[A]\r\nb=3\r\n"));
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5);
        QTest::newRow("umlaut in line") << QByteArray("\xe4") + good.mid(1);
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString name = dir.filePath("GVQ.ini");
        writeFile(name, content);
        // The model starts filled, so the test shows that a failed load still empties it. The
        // final check shows that the file is only read.
        EncryptedIniFile ini = EncryptedIniFile::parse("[X]\r\ny=1\r\n");
        QVERIFY_THROWS_EXCEPTION(crypto::Error, EncryptedIniFile::load(name, Key, ini));
        QVERIFY(ini.isEmpty());
        QCOMPARE(readFile(name), content);
    }

    // A missing file is a result, not an exception, yet it still clears the model.
    void missingFile()
    {
        QTemporaryDir dir;
        EncryptedIniFile ini = EncryptedIniFile::parse("[X]\r\ny=1\r\n");
        QCOMPARE(EncryptedIniFile::load(dir.filePath("GVQ.ini"), Key, ini),
                 EncryptedIniFile::LoadResult::Missing);
        QVERIFY(ini.isEmpty());
    }

    // A newly created file gets mode 0600. Saving over an existing 0644 file keeps 0644, and only
    // GVQ.ini is left in the folder, so no temporary file remains. Loading the result gives back
    // the same text.
    void saveReplacesSafely()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("GVQ.ini");
        EncryptedIniFile ini;
        ini.writeInteger("A", "b", 1);
        // A new file is the owner's alone.
        ini.save(name, Key);
        // Zero-initialised. Masking st_mode with 0777 keeps only the permission bits.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // A file that is there keeps what its owner allowed.
        writeFile(name, "old");
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
        ini.save(name, Key);
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"GVQ.ini"});
        EncryptedIniFile back;
        EncryptedIniFile::load(name, Key, back);
        QCOMPARE(back.toText(), ini.toText());
    }

    // A save into a missing folder throws and does not create the folder.
    void failedSaveLeavesNoTrace()
    {
        QTemporaryDir dir;
        EncryptedIniFile ini;
        ini.writeInteger("A", "b", 1);
        // The folder is missing.
        QVERIFY_THROWS_EXCEPTION(crypto::Error, ini.save(dir.filePath("Ini/GVQ.ini"), Key));
        QVERIFY(!QFileInfo::exists(dir.filePath("Ini")));
        // The name is taken by a folder: the rename fails, the folder and its content stay.
        QVERIFY(QDir(dir.path()).mkpath("GVQ.ini/inner"));
        QVERIFY_THROWS_EXCEPTION(crypto::Error, ini.save(dir.filePath("GVQ.ini"), Key));
        QVERIFY(QFileInfo(dir.filePath("GVQ.ini/inner")).isDir());
        // No partly written or temporary file is left next to the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

// Runs the slots with a QCoreApplication, no GUI. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEncryptedIniFile)
#include "tst_encryptedinifile.moc"
