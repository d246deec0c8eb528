/*
 * Checks the settings-value cipher from outside. EncryptIniValue must turn text into one line of
 * base64 whose length follows whole 16-byte blocks, and DecryptIniValue and CryptIniValue with
 * false must give the text back. Empty text must stay empty, the output must match the openssl
 * tool, and damaged stored text must throw crypto::Error.
 */
#include "shared/BaseUtils2Crypt.h"

#include "platform/crypto/Aes.h"

#include "BuildSecrets.h"

#include <QProcess>
#include <QtTest>

class TestCrypt : public QObject {
    Q_OBJECT

private slots:
    void iniValueSizes_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("encodedLength");
        // Padding always adds at least one byte, so 1 to 15 bytes fill one 16-byte block, which
        // base64 writes as 24 characters.
        QTest::newRow("one character") << "a" << 24;
        QTest::newRow("15 characters") << "abcdefghijklmno" << 24;
        // Exactly 16 bytes need a second block that holds only padding: 32 bytes give 44 base64
        // characters.
        QTest::newRow("16 characters") << "abcdefghijklmnop" << 44;
        QTest::newRow("umlauts count one byte each") << QString::fromUtf8("äöüßÄÖÜ€abcdefgh") << 44;
        // 32 bytes give three blocks, 48 bytes, which is 64 base64 characters.
        QTest::newRow("32 characters") << QString(32, u'x') << 64;
    }
    void iniValueSizes()
    {
        QFETCH(QString, plain);
        QFETCH(int, encodedLength);
        const QString enc = EncryptIniValue(plain);
        QCOMPARE(enc.size(), encodedLength);
        QVERIFY(!enc.contains(u'\n'));
        QCOMPARE(DecryptIniValue(enc), plain);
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
        QCOMPARE(key.size(), 16);
        QProcess p;
        // -A keeps the base64 on one line, like the stored form, so the trimmed output can be
        // compared directly.
        p.start("openssl", {"enc", "-aes-128-ecb", "-K", QString::fromLatin1(key.toHex()), "-base64", "-A"});
        QVERIFY(p.waitForStarted());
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
        QTest::newRow("cut") << good.left(good.size() - 4);
        // The first 24 of the 44 characters carry no padding and decode to 18 bytes, which is not
        // a whole number of blocks.
        QTest::newRow("cut mid-block") << EncryptIniValue("abcdefghijklmnop").left(24);
        QTest::newRow("non-ASCII") << QString::fromUtf8("ä") + good.mid(1);
    }
    void badStoredValues()
    {
        QFETCH(QString, stored);
        QVERIFY_THROWS_EXCEPTION(crypto::Error, DecryptIniValue(stored));
    }
};

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
