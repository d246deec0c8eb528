/*
 * Tests the AES-ECB helpers and the Base64 codec. It covers known-answer vectors, the cipher
 * length that padding of 1 to 16 bytes gives, rejection of bad padding, bad lengths and bad key
 * sizes, agreement with the openssl command line tool, and which Base64 texts fromBase64 accepts.
 * Bad-padding cases come from rawEncrypt, so the decrypt side sees exactly the final block each
 * row names.
 */
#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCrypto : public QObject {
    Q_OBJECT

private:
    // Builds n bytes counting up from start and wrapping through char, so seq(16) holds the values
    // 0 to 15.
    static QByteArray seq(int n, int start = 0)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(start + i));
        return b;
    }

    // Encrypts with a known-good block cipher (the padding switched off) so a test can
    // hand-craft what the padding check sees.
    static QByteArray rawEncrypt(const QByteArray &key, const QByteArray &blocks)
    {
        // In ECB each block is encrypted on its own, and whole-block input always gets one extra
        // full block of padding. Chopping the last 16 bytes therefore leaves exactly the
        // encryption of blocks with no padding at all.
        QByteArray cipher = crypto::aesEcbEncrypt(key, blocks);
        cipher.chop(16); // drop the block of padding the helper always adds
        return cipher;
    }

private slots:
    void knownAnswer_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("firstBlock");
        // FIPS-197 appendix C examples; the second block is then the padding block.
        QTest::newRow("aes128") << seq(16) << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("aes256") << seq(32) << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
    }
    void knownAnswer()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, firstBlock);
        const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray cipher = crypto::aesEcbEncrypt(key, plain);
        // 16 bytes of plain text give 32 bytes, because the second block is a full block of
        // padding.
        QCOMPARE(cipher.size(), 32);
        QCOMPARE(cipher.left(16), firstBlock);
        QCOMPARE(crypto::aesEcbDecrypt(key, cipher), plain);
    }

    void paddingLengths()
    {
        // 1 to 16 bytes of padding; a whole block of plain text gets a whole block of 16s.
        const QByteArray key = seq(32, 7);
        for (int n = 0; n <= 48; ++n) {
            const QByteArray plain = seq(n, 40);
            const QByteArray cipher = crypto::aesEcbEncrypt(key, plain);
            // n = 0 and n = 15 give 16 bytes, n = 16 gives 32 and n = 48 gives 64, since the
            // padding is never empty.
            QCOMPARE(cipher.size(), (n / 16 + 1) * 16);
            QCOMPARE(crypto::aesEcbDecrypt(key, cipher), plain);
        }
    }

    void rejectsBadCipher_data()
    {
        QTest::addColumn<QByteArray>("lastBlock"); // decrypted content of the final block
        QTest::addColumn<bool>("valid");
        QTest::newRow("one byte of padding") << QByteArray(15, 'a') + char(1) << true;
        QTest::newRow("full block") << QByteArray(16, char(16)) << true;
        QTest::newRow("pad 17") << QByteArray(15, 'a') + char(17) << false;
        QTest::newRow("pad 0") << QByteArray(15, 'a') + char(0) << false;
        QTest::newRow("pad 255") << QByteArray(15, 'a') + char(255) << false;
        QTest::newRow("middle byte differs")
            << QByteArray("abcdefghijkl") + char(4) + char(4) + char(3) + char(4) << false;
        QTest::newRow("first pad byte differs")
            << QByteArray("abcdefghijkl") + char(5) + char(4) + char(4) + char(4) << false;
        // A count of 16 claims the whole block, so its first byte must be 16 as well.
        QTest::newRow("16 with a foreign first byte")
            << QByteArray(1, 'x') + QByteArray(15, char(16)) << false;
    }
    void rejectsBadCipher()
    {
        QFETCH(QByteArray, lastBlock);
        QFETCH(bool, valid);
        const QByteArray key = seq(16, 3);
        // The leading 16 'p' bytes put a block before the one under test, so the check applies to
        // the last block of a longer cipher.
        const QByteArray cipher = rawEncrypt(key, QByteArray(16, 'p') + lastBlock);
        if (valid) {
            // The last byte is the pad length: with one byte of padding 15 bytes of lastBlock
            // remain, and with 16 none do.
            const int pad = static_cast<unsigned char>(lastBlock.back());
            QCOMPARE(crypto::aesEcbDecrypt(key, cipher), QByteArray(16, 'p') + lastBlock.left(16 - pad));
        } else {
            QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbDecrypt(key, cipher));
        }
    }

    void rejectsBadLengthAndKey()
    {
        const QByteArray key = seq(32);
        const QByteArray cipher = crypto::aesEcbEncrypt(key, "Hallo");
        // A cipher length must be a positive multiple of 16, so empty, 15 and 33 bytes all throw;
        // keys of 24 and 31 bytes are rejected as well.
        QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbDecrypt(key, QByteArray()));
        QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbDecrypt(key, cipher.left(15)));
        QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbDecrypt(key, cipher + "x"));
        QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbEncrypt(seq(24), "Hallo"));
        QVERIFY_THROWS_EXCEPTION(crypto::Error, crypto::aesEcbDecrypt(seq(31), cipher));
        // Decrypting under the other key almost never yields valid padding; where it does,
        // the result is not the plain text.
        try {
            QVERIFY(crypto::aesEcbDecrypt(seq(32, 1), cipher) != "Hallo");
        } catch (const crypto::Error &) {
        }
    }

    void agreesWithOpenSslCommandLine_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("mode");
        QTest::newRow("aes128") << QByteArray("0123456789abcdef") << "-aes-128-ecb";
        QTest::newRow("aes256") << QByteArray("0123456789abcdef0123456789ABCDEF") << "-aes-256-ecb";
    }
    void agreesWithOpenSslCommandLine()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, mode);
        const QByteArray plain = "[Allgemein]\r\nH\xf6he=600\r\n\r\n";
        QProcess p;
        // -K passes the raw key in hex, and ECB needs no IV. openssl pads by default, and -base64
        // -A prints a single line whose trailing newline trimmed() removes.
        p.start("openssl", {"enc", mode, "-K", QString::fromLatin1(key.toHex()), "-base64", "-A"});
        QVERIFY2(p.waitForStarted(), "the openssl command line tool is needed");
        p.write(plain);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        const QByteArray theirs = p.readAllStandardOutput().trimmed();
        QCOMPARE(crypto::toBase64(crypto::aesEcbEncrypt(key, plain)), theirs);
        // Decrypting openssl's output checks that the padding is read back the same way the other
        // tool writes it.
        QCOMPARE(crypto::aesEcbDecrypt(key, *crypto::fromBase64(theirs)), plain);
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("empty") << QByteArray() << true << QByteArray();
        QTest::newRow("plain") << QByteArray("SGFsbG8=") << true << QByteArray("Hallo");
        // A trailing line end is allowed, but a break inside the text is not, and '=' may appear
        // only at the end.
        QTest::newRow("line end") << QByteArray("SGFsbG8=\r\n") << true << QByteArray("Hallo");
        QTest::newRow("plus and slash") << QByteArray("+/+/") << true << QByteArray::fromHex("fbffbf");
        QTest::newRow("missing padding") << QByteArray("SGFsbG8") << false << QByteArray();
        QTest::newRow("foreign character") << QByteArray("SGF*bG8=") << false << QByteArray();
        // Only the standard alphabet with + and / is accepted, so - and _ count as foreign
        // characters.
        QTest::newRow("url alphabet") << QByteArray("-_-_") << false << QByteArray();
        QTest::newRow("padding inside") << QByteArray("SG=sbG8=") << false << QByteArray();
        QTest::newRow("break inside") << QByteArray("SGFs\r\nbG8=") << false << QByteArray();
    }
    void base64()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, decoded);
        const auto result = crypto::fromBase64(text);
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, decoded);
    }

    void base64HasNoLineBreaks()
    {
        // 1000 bytes give ceil(1000 / 3) * 4 = 1336 characters, and all of them must stay on one
        // line.
        const QByteArray encoded = crypto::toBase64(QByteArray(1000, 'x'));
        QVERIFY(!encoded.contains('\n') && !encoded.contains('\r'));
        QCOMPARE(*crypto::fromBase64(encoded), QByteArray(1000, 'x'));
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
