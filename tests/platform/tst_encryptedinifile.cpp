#include "platform/crypto/EncryptedIniFile.h"

#include <QtTest>

using crypto::EncryptedIniFile;

class TestEncryptedIniFile : public QObject {
    Q_OBJECT

private slots:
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

    void duplicateSectionsAndKeysUseTheFirst()
    {
        EncryptedIniFile ini = EncryptedIniFile::parse(QStringLiteral("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n"));
        QCOMPARE(ini.readInteger("A", "k", 0), 1);
        ini.writeInteger("A", "k", 5);
        QCOMPARE(ini.toText(), QStringLiteral("[A]\r\nk=5\r\nK=2\r\n\r\n[a]\r\nk=3\r\n\r\n"));
    }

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
};

QTEST_GUILESS_MAIN(TestEncryptedIniFile)
#include "tst_encryptedinifile.moc"
