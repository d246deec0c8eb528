/*
 * Checks os::upperText and os::appendUpperText against QString::toUpper. It first uses hand-picked
 * texts, including characters whose upper form grows, leaves Latin-1 or lies outside the basic
 * plane, then every code unit below 0x250, both alone and embedded in ASCII. The append variant
 * must also keep what the buffer already holds in front of its result.
 */
#include "platform/os/Locale.h"

#include <QTest>

// The program's own upper-casing must agree with Qt's full Unicode mapping for every text,
// whichever way it takes.
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void upperTextAgreesWithUnicode_data();
    void upperTextAgreesWithUnicode();
    void upperTextOfEveryLatinCharacter();
};

void TestLocale::upperTextAgreesWithUnicode_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("already upper, digits, signs") << QStringLiteral("5A-GK1, ÄÖÜ");
    QTest::newRow("German name") << QStringLiteral("Müller-Lüdenscheidt, Jörg");
    QTest::newRow("sharp s grows") << QStringLiteral("Strauß, Eva");
    QTest::newRow("sharp s first") << QStringLiteral("ßa");
    QTest::newRow("y with diaeresis leaves Latin-1") << QStringLiteral("Zoÿ");
    QTest::newRow("micro sign") << QStringLiteral("5µm");
    QTest::newRow("upper part then Latin Extended") << QStringLiteral("ABC łódź");
    QTest::newRow("Turkish dotless i") << QStringLiteral("Kılıç, Ali");
    QTest::newRow("Greek") << QStringLiteral("Σοφία");
    QTest::newRow("outside the basic plane") << QString::fromUtf16(u"a\U00010428b");
    QTest::newRow("ordinal indicators, multiplication and division") << QStringLiteral("1ª 2º ×÷ þ");
}

void TestLocale::upperTextAgreesWithUnicode()
{
    QFETCH(QString, text);
    // The empty row must give an empty result, and the sharp s rows check that one character may
    // turn into two.
    QCOMPARE(os::upperText(text), text.toUpper());
    // Appended after what the buffer holds, also where the full mapping takes over midway.
    std::u16string keys = u"vorher";
    os::appendUpperText(text, keys);
    QCOMPARE(QString::fromStdU16String(keys), QStringLiteral("vorher") + text.toUpper());
}

void TestLocale::upperTextOfEveryLatinCharacter()
{
    // Each code unit is tried alone and between "ab" and "Z", so it is checked both as the whole
    // text and midway after an ASCII start.
    for (char16_t c = 0; c < 0x250; ++c) {
        for (const QString &text :
             {QString(QChar(c)), QStringLiteral("ab") + QChar(c) + QStringLiteral("Z")}) {
            const QString expected = text.toUpper();
            // The code unit in hex, padded to four digits, names the failing character, e.g. c =
            // 0x41 gives U+0041.
            const QString at = QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'));
            QVERIFY2(os::upperText(text) == expected, qPrintable(at));
            // The buffer starts empty, so the appended result must equal the expected text alone.
            std::u16string keys;
            os::appendUpperText(text, keys);
            QVERIFY2(QString::fromStdU16String(keys) == expected, qPrintable(at));
        }
    }
}

QTEST_APPLESS_MAIN(TestLocale)
#include "tst_locale.moc"
