#include "shared/Bcrypt.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// What a check ended with: "match", "no match", or the class and text of what it threw.
QString Check(const std::function<bool()> &check)
{
    try {
        return check() ? QStringLiteral("match") : QStringLiteral("no match");
    } catch (const EBCryptError &e) {
        return QStringLiteral("EBCryptError: ") + QString::fromUtf8(e.what());
    } catch (const std::overflow_error &e) {
        return QStringLiteral("overflow_error: ") + QString::fromUtf8(e.what());
    }
}

QString CheckText(const QString &password, const QByteArray &hash)
{
    return Check([&] { return TBCrypt::CheckPassword(password, hash); });
}

QString Repeat(const QString &s, int n)
{
    return s.repeated(n);
}

// A hash of "" (cost 4) made by python3-bcrypt; the mutations of the hash-form tests start here.
const QByteArray kEmptyHash = "$2a$04$427Qe.4SVyUNyNQ1N.qNles4GJRWfXeo2X9SlpJgCTrVtxuGSWGdy";

} // namespace

class TestBcrypt : public QObject {
    Q_OBJECT

private slots:
    void independentVectors_data();
    void independentVectors();
    void publishedVectors_data();
    void publishedVectors();
    void publishedByteVectors_data();
    void publishedByteVectors();
    void hashForms_data();
    void hashForms();
};

// Hashes made by Debian's python3-bcrypt under /usr/bin/python3 (tests/shared/make_bcrypt_vectors.py).
// That library hashes up to 72 bytes; where the password is longer than 55 bytes the hash was
// made from its first 55 bytes, except in the rows marked "whole", made from all of it.
void TestBcrypt::independentVectors_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<bool>("matches");

    const QByteArray a = "$2a$04$wfDo1FictuEqn0uD6jC5buIySiEzsuPmLUmy.oiizYGw36jFlgS0K";
    const QByteArray passwort = "$2a$05$Xg8YlAVFukhsdNdoE62SheRyzWFIYrzrvfEXybWdoVjALZViR/8ES";
    const QByteArray geheimBlank = "$2a$04$/RVeF.lnHSy0TBco1aaNAOvqlvvEjt9Bq4ftQfxxqcUQsYDivrm/W";
    const QByteArray koeln = "$2a$04$b/GOfcJekPLLLeANorz1u.5O5HZiOrJWbJOXi64cfr9IHHA4afXee";
    const QByteArray umlauts = "$2a$06$jo6gKqL6gQ/vFhwIjgg5yuTd0BJVLz1SPzUyROd1MHzc2r.iVNk6.";
    const QByteArray key = "$2a$04$SOfkObI40VPP1q7D5yx4KOEBdxcn4bR2rVgfr9.EgAHerNNjo6pAC";
    const QByteArray x55 = "$2a$04$gFvaexudeipWQyvCIO6NdeR7i4H3wRfj8XIOTNmxqvWHU1r8F0JH6";
    const QByteArray y56 = "$2a$04$W6QuYNdC/SgMRcOo7yllTOl8IC6h.rUA0htfZtobSzmkNVHtRGcVC";
    const QByteArray y56Whole = "$2a$04$5DRfKY/kNpqCwovWpe3raeOu91FjOWCTw9eBge5MVsrq9ra0Iepme";
    const QByteArray z72 = "$2a$04$d370CKd2Jw4YFzcW0orcGe1LPg9PJU15SG7cFKbTgCoHIldDcRKnC";
    const QByteArray u54ae = "$2a$04$OMjgwheOVdMlWr7yzpk8Z.J.jx3JcxrOMLY9RSJqilcHZGipSIowi";
    const QByteArray ue28 = "$2a$04$pHUNV6.XKNDoLcyEgbAaG.GlsANln6W6NKn7PBhqKgkjw2C/MYyZG";
    const QByteArray ue28Whole = "$2a$04$Xrk1Hh81FE588ASwt4.GaOzglmdLT/pXvb6OQmkllUDfY3HEmO5wO";
    const QByteArray cost10 = "$2a$10$fQfNOfTyxGyiaeyuMucLq.2iPrfxSogE4eA5zZgfS.06s1nd5bsBm";

    QTest::newRow("empty") << QString() << kEmptyHash << true;
    QTest::newRow("blank against empty") << QStringLiteral(" ") << kEmptyHash << false;
    QTest::newRow("a") << QStringLiteral("a") << a << true;
    QTest::newRow("A against a") << QStringLiteral("A") << a << false;
    QTest::newRow("empty against a") << QString() << a << false;
    QTest::newRow("Passwort cost 5") << QStringLiteral("Passwort") << passwort << true;
    QTest::newRow("passwort against Passwort") << QStringLiteral("passwort") << passwort << false;
    QTest::newRow("trailing blank") << QStringLiteral("geheim ") << geheimBlank << true;
    QTest::newRow("trailing blank missing") << QStringLiteral("geheim") << geheimBlank << false;
    QTest::newRow("umlauts and sharp s") << QStringLiteral("Grüße aus Köln") << koeln << true;
    QTest::newRow("umlauts spelt out") << QStringLiteral("Grusse aus Koln") << koeln << false;
    QTest::newRow("umlauts and euro cost 6") << QStringLiteral("ÄÖÜäöüß€") << umlauts << true;
    QTest::newRow("capital umlauts lower-cased") << QStringLiteral("äöüäöüß€") << umlauts << false;
    QTest::newRow("outside the BMP") << QStringLiteral("Schlüssel 🔑") << key << true;
    QTest::newRow("55 bytes") << Repeat("x", 55) << x55 << true;
    QTest::newRow("54 of 55 bytes") << Repeat("x", 54) << x55 << false;
    QTest::newRow("56 bytes, hash of 55") << Repeat("y", 56) << y56 << true;
    QTest::newRow("55 bytes agree with 56") << Repeat("y", 55) << y56 << true;
    QTest::newRow("differs after byte 55") << Repeat("y", 55) + "Z" << y56 << true;
    QTest::newRow("72 bytes, hash of 55") << Repeat("z", 72) << z72 << true;
    QTest::newRow("56 bytes, hash of all 56") << Repeat("y", 56) << y56Whole << false;
    QTest::newRow("cut through an umlaut") << Repeat("u", 54) + "ä" << u54ae << true;
    // ä and ö share their first UTF-8 byte, the only one of them within the 55.
    QTest::newRow("other umlaut after the cut") << Repeat("u", 54) + "ö" << u54ae << true;
    QTest::newRow("other letter after the cut") << Repeat("u", 54) + "e" << u54ae << false;
    QTest::newRow("28 umlauts, hash of 55 bytes") << Repeat("ü", 28) << ue28 << true;
    QTest::newRow("28 umlauts, hash of all 56") << Repeat("ü", 28) << ue28Whole << false;
    QTest::newRow("cost 10") << QStringLiteral("Lehrerzimmer 2026!") << cost10 << true;
    QTest::newRow("cost 10, wrong") << QStringLiteral("Lehrerzimmer 2026?") << cost10 << false;
}

void TestBcrypt::independentVectors()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, hash);
    QFETCH(bool, matches);
    QCOMPARE(CheckText(password, hash), matches ? QStringLiteral("match") : QStringLiteral("no match"));
}

// The widely published vectors of the OpenBSD-derived implementations and of Openwall's
// crypt_blowfish.
void TestBcrypt::publishedVectors_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<bool>("matches");

    const auto row = [](const char *password, const char *hash) {
        QTest::addRow("%s %.7s", password, hash) << QString::fromUtf8(password) << QByteArray(hash) << true;
    };
    row("", "$2a$06$DCq7YPn5Rq63x1Lad4cll.TV4S6ytwfsfvkgY8jIucDrjc8deX1s.");
    row("", "$2a$08$HqWuK6/Ng6sg9gQzbLrgb.Tl.ZHfXLhvt/SgVyWhQqgqcZ7ZuUtye");
    row("", "$2a$10$k1wbIrmNyFAPwPVPSVa/zecw2BCEnBwVS2GbrmgzxFUOqW9dk4TCW");
    row("a", "$2a$06$m0CrhHm10qJ3lXRY.5zDGO3rS2KdeeWLuGmsfGlMfOxih58VYVfxe");
    row("a", "$2a$08$cfcvVd2aQ8CMvoMpP2EBfeodLEkkFJ9umNEfPD18.hUF62qqlC/V.");
    row("abc", "$2a$06$If6bvum7DFjUnE9p2uDeDu0YHzrHM6tf.iqN8.yx.jNN1ILEf7h0i");
    row("abc", "$2a$10$WvvTPHKwdBJ3uk0Z37EMR.hLA2W6N9AEBhEgrAOljy2Ae5MtaSIUi");
    row("abcdefghijklmnopqrstuvwxyz", "$2a$06$.rCVZVOThsIa97pEDOxvGuRRgzG64bvtJ0938xuqzv18d3ZpQhstC");
    row("abcdefghijklmnopqrstuvwxyz", "$2a$08$aTsUwsyowQuzRrDqFflhgekJ8d9/7Z3GV3UcgvzQW3J5zMyrTvlz.");
    row("~!@#$%^&*()      ~!@#$%^&*()PNBFRD", "$2a$06$fPIsBO8qRqkjj273rfaOI.HtSV9jLDpTbZn782DC6/t7qT67P6FfO");
    row("~!@#$%^&*()      ~!@#$%^&*()PNBFRD", "$2a$08$Eq2r4G/76Wv39MzSX262huzPz612MZiYHVUJe/OcOql2jo4.9UxTW");
    row("U*U", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW");
    row("U*U*", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.VGOzA784oUp/Z0DY336zx7pLYAy0lwK");
    row("U*U*U", "$2a$05$XXXXXXXXXXXXXXXXXXXXXOAcXxm9kjPGEMsLznoKqmqw7tc8WCx4a");
    row("", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.7uG0VCzI2bS7j6ymqJi9CdcdxiRTWNy");
    row("password", "$2a$05$bvIG6Nmid91Mu9RcmmWZfO5HJIMCT8riNW0hEp8f6/FuA2/mHZFpe");
    row("ππππππππ", "$2a$10$.TtQJ4Jr6isd4Hp.mVfZeuh6Gws4rOQ/vdBczhDx.19NFK0Y84Dle");
    // Made from 72 bytes of the password; only 55 of them count here.
    QTest::newRow("72-byte key")
        << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789chars "
                          "after 72 are ignored")
        << QByteArray("$2a$05$abcdefghijklmnopqrstuu5s2v8.iXieOjg/.AySBTTZIIVFJeBui") << false;
}

void TestBcrypt::publishedVectors()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, hash);
    QFETCH(bool, matches);
    QCOMPARE(CheckText(password, hash), matches ? QStringLiteral("match") : QStringLiteral("no match"));
}

// Openwall's vectors for bytes with the high bit set, which a signed-char implementation gets
// wrong. The expected hashes are those of the correct algorithm ("$2y$" there, "$2b$" in
// OpenBSD), carried with the "$2a$" prefix this program reads.
void TestBcrypt::publishedByteVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("hash");

    QTest::newRow("a3") << QByteArray("\xa3")
                        << QByteArray("$2a$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq");
    QTest::newRow("ff ff a3") << QByteArray("\xff\xff\xa3")
                              << QByteArray("$2a$05$/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e");
    QTest::newRow("ff a3 345") << QByteArray("\xff\xa3"
                                             "345")
                               << QByteArray("$2a$05$/OK.fbVrR/bpIqNJ5ianF.nRht2l/HRhr6zmCp9vYUvvsqynflf9e");
    QTest::newRow("ff a3 34 ff ff ff a3 345")
        << QByteArray("\xff\xa3"
                      "34\xff\xff\xff\xa3"
                      "345")
        << QByteArray("$2a$05$/OK.fbVrR/bpIqNJ5ianF.o./n25XVfn6oAPaUvHe.Csk4zRfsYPi");
    QTest::newRow("a3 ab") << QByteArray("\xa3"
                                         "ab")
                           << QByteArray("$2a$05$/OK.fbVrR/bpIqNJ5ianF.6IflQkJytoRVc1yuaNtHfiuq.FRlSIS");
}

void TestBcrypt::publishedByteVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, hash);
    QVERIFY(TBCrypt::CheckPasswordBytes(password, hash));
    // Cleared high bits must not give the same hash.
    QByteArray low = password;
    for (char &c : low)
        c = static_cast<char>(c & 0x7f);
    QVERIFY(!TBCrypt::CheckPasswordBytes(low, hash));
}

// Stored hashes that are read but can never match, and those that cannot be read at all. The
// password is always the right one (the empty one), so a "no match" is due to the form alone.
void TestBcrypt::hashForms_data()
{
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<QString>("outcome");

    const QByteArray h = kEmptyHash;
    const QByteArray tail = h.mid(7); // salt and output
    const QString invalid = QStringLiteral("EBCryptError: Invalid hash string");
    const QString invalid64 = QStringLiteral("EBCryptError: Invalid base64 hash string");

    QTest::newRow("as made") << h << "match";
    QTest::newRow("capital A") << "$2A$04$" + tail << "no match";
    QTest::newRow("old prefix $2$") << "$2$04$" + tail << "no match";
    QTest::newRow("trailing blank") << h + " "
                                    << "no match";
    QTest::newRow("trailing character") << h + "x"
                                        << "no match";
    QTest::newRow("last character cut off") << h.left(59) << "no match";
    QTest::newRow("output changed") << h.left(59) + "z"
                                    << "no match";
    // The salt's last character carries 2 bits; 'e' has its low 4 bits clear and 'f' does not.
    // Both decode to the same salt, but only the clean form is rebuilt.
    QTest::newRow("salt with low bits set") << h.left(28) + "f" + h.mid(29) << "no match";
    QTest::newRow("cost without leading zero") << "$2a$+4$" + tail << "no match";

    QTest::newRow("$2b$") << "$2b$04$" + tail << invalid;
    QTest::newRow("$2y$") << "$2y$04$" + tail << invalid;
    QTest::newRow("$2x$") << "$2x$04$" + tail << invalid;
    QTest::newRow("empty") << QByteArray() << invalid;
    QTest::newRow("27 characters") << h.left(27) << invalid;
    QTest::newRow("cost not a number") << "$2a$ab$" + tail << invalid;
    QTest::newRow("negative cost") << "$2a$-4$" + tail << invalid;
    QTest::newRow("one-digit cost") << "$2a$4$" + tail << invalid;
    QTest::newRow("no dollar after cost") << "$2a$04#" + tail << invalid;

    QTest::newRow("character outside the alphabet")
        << "$2a$04$427Qe*4SVyUNyNQ1N.qNle" + h.mid(29) << invalid64;
    QTest::newRow("28 characters: lone salt character") << h.left(28) << invalid64;

    QTest::newRow("cost 03") << "$2a$03$" + tail << "EBCryptError: Blowfish: Cost (3) must be between 4..31";
    QTest::newRow("cost 00") << "$2a$00$" + tail << "EBCryptError: Blowfish: Cost (0) must be between 4..31";
    QTest::newRow("cost 32") << "$2a$32$" + tail << "EBCryptError: Blowfish: Cost (32) must be between 4..31";
    // 2^31 rounds do not fit the round counter; the check must refuse before hashing at all,
    // which this test would otherwise wait hours for.
    QTest::newRow("cost 31") << "$2a$31$" + tail << "overflow_error: Integer overflow";
}

void TestBcrypt::hashForms()
{
    QFETCH(QByteArray, hash);
    QFETCH(QString, outcome);
    QCOMPARE(CheckText(QString(), hash), outcome);
}

QTEST_APPLESS_MAIN(TestBcrypt)
#include "tst_bcrypt.moc"
