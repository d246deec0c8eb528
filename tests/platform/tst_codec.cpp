/*
 * Tests os::Codec against fixed expectations and, for the ANSI table, against glibc's iconv as an
 * independent reference. The ANSI and OEM tables are checked byte by byte for lossless round trips
 * and for '?' where a character has no byte. UTF-7 is checked for decoding, 7-bit output and
 * replacement of damaged input, and byte order marks for surviving decode and encode. classifyUtf8
 * is checked for where it draws the line between valid UTF-8 and other 8-bit text.
 */
#include "platform/os/Codec.h"

#include <QSet>
#include <QTest>

#include <iconv.h>

using os::Codec;
using os::TextEncoding;
using os::Utf8Kind;

Q_DECLARE_METATYPE(os::TextEncoding)
Q_DECLARE_METATYPE(os::Utf8Kind)

namespace {

// glibc's own decoding of one byte, as an independent reference; empty when glibc rejects it.
QString iconvDecodeByte(const char *charset, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char *inPtr = in;
    char *outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return {};
    // One input byte that yields one UTF-16 unit leaves outLeft at 6 of the 8 bytes, so the length
    // is (8 - 6) / 2 = 1.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out),
                              static_cast<qsizetype>((sizeof out - outLeft) / 2));
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT

private slots:
    void ansiEveryByteRoundTrips();
    void ansiAgreesWithTheCodePage();
    void ansiEncodes_data();
    void ansiEncodes();
    void oemEveryByteRoundTrips();
    void oemTexts_data();
    void oemTexts();
    void utf7Decodes_data();
    void utf7Decodes();
    void utf7RoundTrips_data();
    void utf7RoundTrips();
    void utf7DamagedInputIsReplaced();
    void byteOrderMarksAreKept_data();
    void byteOrderMarksAreKept();
    void classifyUtf8_data();
    void classifyUtf8();
};

void TestCodec::ansiEveryByteRoundTrips()
{
    // Each byte must decode to a character no earlier byte gave, so no two bytes share one and
    // toAnsi can map every decoded character back to its own byte.
    QSet<QChar> seen;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = Codec::fromAnsi(byte);
        QCOMPARE(text.size(), 1);
        QVERIFY2(!seen.contains(text[0]), qPrintable(QString::number(b, 16)));
        seen.insert(text[0]);
        QCOMPARE(Codec::toAnsi(text), byte);
        QVERIFY(Codec::isAnsiRepresentable(text));
    }
    // All at once, in one string, too.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    QCOMPARE(Codec::encode(Codec::decode(all, TextEncoding::Ansi), TextEncoding::Ansi), all);
}

void TestCodec::ansiAgreesWithTheCodePage()
{
    // CP1252 assigns no character to these five bytes. fromAnsi maps each to the code point of the
    // same value, e.g. 0x81 to U+0081, which keeps the round trip complete, so they are not
    // compared with iconv.
    const QSet<int> holes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b) {
        const QString ours = Codec::fromAnsi(QByteArray(1, static_cast<char>(b)));
        if (holes.contains(b)) {
            QCOMPARE(ours, QString(QChar(b)));
            continue;
        }
        const QString reference = iconvDecodeByte("CP1252", static_cast<unsigned char>(b));
        // An empty reference is taken as glibc lacking the converter, and the whole test is
        // skipped rather than failed.
        if (reference.isEmpty())
            QSKIP("glibc has no CP1252 converter");
        QVERIFY2(ours == reference, qPrintable(QString::number(b, 16)));
    }
}

void TestCodec::ansiEncodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split because a hex escape swallows every hex digit after it, so \xDF
    // followed by e would read as one escape.
    QTest::newRow("umlauts") << QStringLiteral("Größe Äpfel")
                             << QByteArray("Gr\xF6\xDF"
                                           "e \xC4pfel");
    QTest::newRow("euro and quotes") << QStringLiteral("€ „x“ – …") << QByteArray("\x80 \x84x\x93 \x96 \x85");
    QTest::newRow("not in code page") << QStringLiteral("Āē") << QByteArray("??");
    // U+0080 has no byte even though byte 0x80 exists (it carries the euro sign above), so it
    // encodes to '?'.
    QTest::newRow("C1 outside the holes") << QString(QChar(0x80)) << QByteArray("?");
    // The emoji takes two UTF-16 units in QString, yet toAnsi writes a single '?' for the pair.
    QTest::newRow("surrogate pair is one character")
        << QString::fromUtf8("a\xF0\x9F\x98\x80z") << QByteArray("a?z");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodec::ansiEncodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::toAnsi(text), bytes);
}

void TestCodec::oemEveryByteRoundTrips()
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString text = Codec::fromOem(byte);
        QCOMPARE(text.size(), 1);
        // Every one of the 256 bytes must have a character in the OEM table, so none may decode to
        // U+FFFD.
        QVERIFY(text[0] != QChar::ReplacementCharacter);
        QCOMPARE(Codec::toOem(text), byte);
    }
}

void TestCodec::oemTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("umlauts") << QStringLiteral("äöüßÄÖÜé") << QByteArray("\x84\x94\x81\xE1\x8E\x99\x9A\x82");
    QTest::newRow("box drawing") << QStringLiteral("░│") << QByteArray("\xB0\xB3");
    QTest::newRow("ascii") << QStringLiteral("Note 1-") << QByteArray("Note 1-");
}

void TestCodec::oemTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Codec::toOem(text), bytes);
    QCOMPARE(Codec::fromOem(bytes), text);
    // The euro sign has no place in CP850.
    QCOMPARE(Codec::toOem(text + QStringLiteral("€")), bytes + '?');
}

void TestCodec::utf7Decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("Hi Mom") << QStringLiteral("Hi Mom");
    // A '+' starts a base64 run and '-' ends it, so the doubled '--' is that terminator followed
    // by a literal '-'.
    QTest::newRow("smiley") << QByteArray("Hi Mom -+Jjo--!") << QStringLiteral("Hi Mom -\u263A-!");
    // Here the run ends without '-', at the '.', a character outside the base64 alphabet that the
    // decoder must accept as an end.
    QTest::newRow("math") << QByteArray("A+ImIDkQ.") << QStringLiteral("A\u2262\u0391.");
    QTest::newRow("japanese") << QByteArray("+ZeVnLIqe-") << QStringLiteral("\u65E5\u672C\u8A9E");
    QTest::newRow("plus sign") << QByteArray("1+-1") << QStringLiteral("1+1");
    QTest::newRow("umlauts") << QByteArray("+AOQA9gD8-") << QStringLiteral("äöü");
}

void TestCodec::utf7Decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Codec::fromUtf7(bytes), text);
    QCOMPARE(Codec::decode(bytes, TextEncoding::Utf7), text);
}

void TestCodec::utf7RoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("umlauts") << QStringLiteral("Schüler: Müller, Jörg; Größe");
    QTest::newRow("specials") << QStringLiteral("a+b=c; \"x\" ~ \\ €");
    QTest::newRow("outside the BMP") << QString::fromUtf8("x\xF0\x9F\x98\x80y");
    QTest::newRow("line breaks") << QStringLiteral("eins\r\nzwei\tdrei");
}

void TestCodec::utf7RoundTrips()
{
    QFETCH(QString, text);
    const QByteArray bytes = Codec::toUtf7(text);
    for (char c : bytes)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    QCOMPARE(Codec::fromUtf7(bytes), text);
}

void TestCodec::utf7DamagedInputIsReplaced()
{
    // A byte above 0x7F never occurs in UTF-7; the text around it survives.
    const QString text = Codec::fromUtf7(QByteArray("ab\xE4"
                                                    "cd"));
    // Only the text around the bad byte and the presence of U+FFFD are fixed; the number of
    // replacement characters is left open.
    QVERIFY(text.startsWith(QStringLiteral("ab")));
    QVERIFY(text.endsWith(QStringLiteral("cd")));
    QVERIFY(text.contains(QChar::ReplacementCharacter));
}

void TestCodec::byteOrderMarksAreKept_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    // Lengths are given because the bytes hold zeros, at which the array would otherwise stop. The
    // split keeps \xFE from taking the a as another hex digit.
    QTest::newRow("utf-16le") << TextEncoding::Utf16LE
                              << QByteArray("\xFF\xFE"
                                            "a\0\xE4\0",
                                            6);
    QTest::newRow("utf-16be") << TextEncoding::Utf16BE << QByteArray("\xFE\xFF\0a\0\xE4", 6);
    QTest::newRow("utf-8") << TextEncoding::Utf8
                           << QByteArray("\xEF\xBB\xBF"
                                         "a\xC3\xA4");
}

void TestCodec::byteOrderMarksAreKept()
{
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, bytes);
    // decode keeps the mark as U+FEFF at the front instead of dropping it, and encode writes it
    // back, so the bytes come out identical.
    const QString text = Codec::decode(bytes, encoding);
    QCOMPARE(text, QStringLiteral("\uFEFFaä"));
    QCOMPARE(Codec::encode(text, encoding), bytes);
}

void TestCodec::classifyUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Utf8Kind>("kind");
    QTest::newRow("empty") << QByteArray() << Utf8Kind::PlainAscii;
    QTest::newRow("ascii") << QByteArray("Klasse;Name\t1") << Utf8Kind::PlainAscii;
    QTest::newRow("two bytes") << QByteArray("M\xC3\xBCller") << Utf8Kind::Utf8;
    QTest::newRow("C2 lowest lead") << QByteArray("\xC2\x80") << Utf8Kind::Utf8;
    // C0 and C1 can only start overlong forms of ASCII, so any such lead marks the data as not
    // UTF-8.
    QTest::newRow("overlong C0") << QByteArray("\xC0\x80") << Utf8Kind::AnsiText;
    QTest::newRow("overlong C1") << QByteArray("\xC1\xBF") << Utf8Kind::AnsiText;
    // After E0 the second byte must be at least A0, and after F0 at least 90; lower values would
    // encode the code point in fewer bytes.
    QTest::newRow("E0 A0") << QByteArray("\xE0\xA0\x80") << Utf8Kind::Utf8;
    QTest::newRow("E0 overlong") << QByteArray("\xE0\x9F\x80") << Utf8Kind::AnsiText;
    QTest::newRow("euro") << QByteArray("\xE2\x82\xAC") << Utf8Kind::Utf8;
    // ED is accepted with any continuation byte, so a surrogate code point written as three bytes
    // still counts as UTF-8.
    QTest::newRow("ED range as written") << QByteArray("\xED\xA0\x80") << Utf8Kind::Utf8;
    QTest::newRow("F0 90") << QByteArray("\xF0\x90\x80\x80") << Utf8Kind::Utf8;
    QTest::newRow("F0 overlong") << QByteArray("\xF0\x8F\xBF\xBF") << Utf8Kind::AnsiText;
    QTest::newRow("F3 top") << QByteArray("\xF3\xBF\xBF\xBF") << Utf8Kind::Utf8;
    // After F4 the second byte may go up to 8F only, keeping the value at or below U+10FFFF; F5
    // and above never lead.
    QTest::newRow("F4 8F") << QByteArray("\xF4\x8F\xBF\xBF") << Utf8Kind::Utf8;
    QTest::newRow("F4 90 too high") << QByteArray("\xF4\x90\x80\x80") << Utf8Kind::AnsiText;
    QTest::newRow("F5 lead") << QByteArray("\xF5\x80\x80\x80") << Utf8Kind::AnsiText;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << Utf8Kind::AnsiText;
    QTest::newRow("ansi umlaut") << QByteArray("M\xFCller") << Utf8Kind::AnsiText;
    QTest::newRow("cut off at end") << QByteArray("ok \xE2\x82") << Utf8Kind::AnsiText;
    QTest::newRow("bad continuation") << QByteArray("\xC3\x28") << Utf8Kind::AnsiText;
    // One bad byte anywhere makes the whole text AnsiText, even after valid multi-byte sequences.
    QTest::newRow("mixed good then bad") << QByteArray("\xC3\xA4 \xE4") << Utf8Kind::AnsiText;
}

void TestCodec::classifyUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Utf8Kind, kind);
    QCOMPARE(Codec::classifyUtf8(bytes), kind);
}

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
