/*
 * Checks the encryption helpers against the openssl command-line tool: settings values are AES-128
 * ECB in base64, and update packages are AES-256 ECB, decrypted in place through a temporary file.
 * Each test encrypts or decrypts on one side and compares bytes with the other. ShownDialogs swaps
 * in a message handler for its lifetime, so error dialogs are recorded rather than shown. The
 * failure tests check that a refused file stays as it was and that exactly one error dialog
 * explains why.
 */
#include "shared/BaseUtils2Crypt.h"

#include "platform/crypto/Aes.h"

#include "BuildSecrets.h"

#include "platform/ui/StandardMessage.h"

#include "support/OpensslTool.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// 32 characters, so its Latin-1 bytes make a 256-bit key for both the helpers and openssl.
const QString FileKey = QStringLiteral("0123456789abcdefghijklmnopqrstuv");

QByteArray openssl(bool decrypt, const QByteArray &key, const QByteArray &input)
{
    // openssl enc in ECB mode takes no IV; the key goes in as hex, so any byte value passes the
    // command line.
    return testsupport::openssl(
        {"enc", decrypt ? "-d" : "-e", "-aes-256-ecb", "-K", QString::fromLatin1(key.toHex())}, input);
}

// Records the standard message dialogs instead of showing them.
class ShownDialogs {
public:
    ShownDialogs()
    {
        // Each message is answered with 1, so code waiting for a button carries on.
        m_previous = ui::setStandardMessageHandler([this](const ui::StandardMessage &m) {
            texts << m.text;
            types << m.type;
            return 1;
        });
    }
    // Puts back the handler that was active before, so the end of a test restores the previous
    // one.
    ~ShownDialogs() { ui::setStandardMessageHandler(m_previous); }
    QStringList texts;
    QList<ui::StandardMessageType> types;

private:
    ui::StandardMessageHandler m_previous;
};

} // namespace

class TestCrypt : public QObject {
    Q_OBJECT

private slots:
    void iniValueSizes_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("encodedLength");
        // With openssl's padding, 1 to 15 bytes fill one 16-byte block, which base64 writes as 24
        // characters; 16 bytes need a second block (32 bytes, 44 characters), and 32 bytes need
        // three (48 bytes, 64 characters).
        QTest::newRow("one character") << "a" << 24;
        QTest::newRow("15 characters") << "abcdefghijklmno" << 24;
        QTest::newRow("16 characters") << "abcdefghijklmnop" << 44;
        // Eight non-ASCII letters, € included, plus eight ASCII letters make 16 Windows-1252
        // bytes, hence two blocks.
        QTest::newRow("umlauts count one byte each") << QString::fromUtf8("äöüßÄÖÜ€abcdefgh") << 44;
        QTest::newRow("32 characters") << QString(32, u'x') << 64;
    }
    void iniValueSizes()
    {
        QFETCH(QString, plain);
        QFETCH(int, encodedLength);
        const QString enc = EncryptIniValue(plain);
        QCOMPARE(enc.size(), encodedLength);
        // The value stays on one line so it fits a settings entry.
        QVERIFY(!enc.contains(u'\n'));
        QCOMPARE(DecryptIniValue(enc), plain);
        // CryptIniValue with false decrypts just as DecryptIniValue does.
        QCOMPARE(CryptIniValue(enc, false), plain);
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(EncryptIniValue(QString()), QString());
        QCOMPARE(DecryptIniValue(QString()), QString());
    }

    // The stored form is AES-128 under the settings-value key over Windows-1252 bytes, so other
    // tools with the same key read it.
    void iniValueMatchesOpenSsl()
    {
        const QByteArray key(buildsecrets::IniValueKey);
        // The settings key must be 16 bytes for AES-128.
        QCOMPARE(key.size(), 16);
        QProcess p;
        p.start("openssl", {"enc", "-aes-128-ecb", "-K", QString::fromLatin1(key.toHex()), "-base64", "-A"});
        QVERIFY(p.waitForStarted());
        // Müller in Windows-1252, the byte form the helper encrypts.
        p.write("M\xfcller");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(EncryptIniValue(QString::fromUtf8("Müller")),
                 QString::fromLatin1(p.readAllStandardOutput().trimmed()));
    }

    void badStoredValues_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = EncryptIniValue("Geheim");
        QTest::newRow("plain text") << "Geheim";
        // Cutting 4 characters leaves base64 that no longer decodes to whole blocks.
        QTest::newRow("cut") << good.left(good.size() - 4);
        // 24 of the 44 characters decode to 18 bytes: one block and part of another.
        QTest::newRow("cut mid-block") << EncryptIniValue("abcdefghijklmnop").left(24);
        // A non-ASCII first character is not base64.
        QTest::newRow("non-ASCII") << QString::fromUtf8("ä") + good.mid(1);
    }
    void badStoredValues()
    {
        QFETCH(QString, stored);
        QVERIFY_THROWS_EXCEPTION(crypto::Error, DecryptIniValue(stored));
    }

    void decryptFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tmpName");
        QTest::newRow("update package") << "GVQ-Setup.UPD"
                                        << "GVQ-Setup.cry";
        QTest::newRow("no extension") << "paket"
                                      << "paket.cry";
        QTest::newRow("dotted folder") << "neu.d/paket"
                                       << "neu.d/paket.cry";
    }
    void decryptFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, tmpName);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("neu.d"));
        const QString fn = dir.filePath(name);
        // The plain bytes include a NUL and a high byte, so the round trip must treat the file as
        // binary; the 1000 further bytes span many blocks.
        const QByteArray plain = QByteArray("MZ\x90\0 ausf\xfchrbar ") + QByteArray(1000, 'x');
        writeFile(fn, openssl(false, FileKey.toLatin1(), plain));
        ShownDialogs dialogs;
        QVERIFY(DecryptFile(fn, FileKey));
        QCOMPARE(readFile(fn), plain);
        // The temporary file named in the row is gone after success.
        QVERIFY(!QFileInfo::exists(dir.filePath(tmpName)));
        QVERIFY(dialogs.texts.isEmpty());

        // The other direction, which tests use to make packages, agrees with openssl.
        QVERIFY(CryptFile(fn, FileKey, true));
        QCOMPARE(openssl(true, FileKey.toLatin1(), readFile(fn)), plain);
    }

    void decryptFileFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        const QByteArray good = openssl(false, FileKey.toLatin1(), "Inhalt des Pakets");
        QTest::newRow("not whole blocks") << good.left(good.size() - 1) << FileKey;
        QTest::newRow("plain file") << QByteArray("MZ nicht verschl\xfcsselt, 33 Bytes lang..") << FileKey;
        QTest::newRow("empty") << QByteArray() << FileKey;
        QTest::newRow("other key") << openssl(false, QByteArray(32, 'z'), "Inhalt des Pakets") << FileKey;
        QTest::newRow("short key") << good << FileKey.left(31);
    }
    void decryptFileFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString fn = dir.filePath("GVQ-Setup.UPD");
        writeFile(fn, content);
        ShownDialogs dialogs;
        QVERIFY(!DecryptFile(fn, key));
        // The refused file keeps its bytes, and no temporary file is left beside it.
        QCOMPARE(readFile(fn), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"GVQ-Setup.UPD"});
        QCOMPARE(dialogs.texts.size(), 1);
        QCOMPARE(dialogs.types.first(), ui::StandardMessageType::Error);
        // The message starts with a fixed text naming the file; the check below it demands a
        // reason after that text.
        QVERIFY2(dialogs.texts.first().startsWith(QString::fromUtf8("Fehler beim entschlüsseln der Datei: ") +
                                                  fn + "\n\nFehlermeldung:\n\n"),
                 qPrintable(dialogs.texts.first()));
        QVERIFY(dialogs.texts.first().size() >
                (QString::fromUtf8("Fehler beim entschlüsseln der Datei: ") + fn + "\n\nFehlermeldung:\n\n")
                    .size());
    }

    void decryptFileLeavesOthersAlone()
    {
        QTemporaryDir dir;
        ShownDialogs dialogs;
        // A missing file fails without a dialog.
        QVERIFY(!DecryptFile(dir.filePath("fehlt.UPD"), FileKey));

        // A left-over ".cry" may be the only copy of an earlier package: it is never replaced.
        const QString fn = dir.filePath("GVQ-Setup.UPD");
        const QByteArray package = openssl(false, FileKey.toLatin1(), "neu");
        writeFile(fn, package);
        writeFile(dir.filePath("GVQ-Setup.cry"), "alt");
        QVERIFY(!DecryptFile(fn, FileKey));
        QCOMPARE(readFile(fn), package);
        QCOMPARE(readFile(dir.filePath("GVQ-Setup.cry")), QByteArray("alt"));

        // A file that carries the temporary extension itself is not emptied.
        const QString cry = dir.filePath("paket.cry");
        writeFile(cry, package);
        QVERIFY(!DecryptFile(cry, FileKey));
        QCOMPARE(readFile(cry), package);

        // None of these three refusals shows a dialog.
        QVERIFY(dialogs.texts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_baseutils2crypt.moc"
