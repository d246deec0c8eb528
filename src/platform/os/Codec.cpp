/*
 * Converts between Qt strings and bytes in the program's text encodings: Windows-1252 through a
 * local table, CP850 and UTF-7 through iconv, and the UTF-8 and UTF-16 forms through Qt's
 * converters. decode and encode pick the converter by TextEncoding. The iconv helpers always go
 * through UTF-8 on the Unicode side, and the Iconv wrapper runs the conversion loop, putting a
 * replacement in place of input it cannot convert. classifyUtf8 walks the bytes and checks each
 * multi-byte sequence by its lead byte and the allowed range of each following byte.
 */
#include "platform/os/Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace os {

namespace {

// 0x80..0x9F of Windows-1252; everything else is Latin-1. The five holes of the code page
// hold the C1 control of the same number, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte written for every character toAnsi or an iconv encoder cannot map.
constexpr char kReplacementByte = '?';

// Returns the byte for c, or -1 when the code page has none.
int ansiByte(char16_t c)
{
    // These ranges keep their own value, as in Latin-1, so only 0x80..0x9F need the table; for
    // example 0xE9 gives 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The table index i stands for the byte 0x80 + i.
    for (int i = 0; i < 32; ++i) {
        if (kAnsiHigh[i] == c)
            return 0x80 + i;
    }
    // Anything outside the Latin-1 ranges above that the table does not list.
    return -1;
}

// Length of the UTF-8 sequence that starts with lead, at least 1.
int utf8SequenceLength(unsigned char lead)
{
    // Continuation bytes (0x80..0xBF) fall through to 1, so a stray one is skipped alone; for
    // example 0xE2 gives 3.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Owns one iconv descriptor; copying is deleted so that it is closed exactly once.
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        // iconv_open returns (iconv_t)-1 on failure, which ok() tests, so only an opened
        // descriptor is closed.
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in; on input it cannot convert, appends `replacement` and skips `skip(in)`
    // bytes. The state is reset after a skip so a stateful source (UTF-7) starts afresh.
    template <typename Skip>
    QByteArray run(QByteArrayView input, QByteArrayView replacement, Skip skip, bool flushState)
    {
        QByteArray out;
        out.reserve(input.size() * 2 + 16);
        // Each iconv call fills this buffer from its start, and what it wrote is appended before
        // the next call.
        std::array<char, 4096> buffer{};
        char *in = const_cast<char *>(input.data());
        size_t inLeft = static_cast<size_t>(input.size());
        while (inLeft > 0) {
            char *outPtr = buffer.data();
            size_t outLeft = buffer.size();
            const size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            // iconv has advanced the pointers even when it stops with an error, so the part
            // already converted is kept.
            out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
            if (r != static_cast<size_t>(-1))
                continue;
            // E2BIG only means the buffer is full; the next pass goes on with an empty one.
            if (errno == E2BIG)
                continue;
            // EILSEQ (cannot convert) or EINVAL (cut off at the end): replace and go on.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            out.append(replacement.data(), replacement.size());
            // At least one byte and never more than is left, so the loop always advances; for
            // example a 3-byte character with 2 bytes left skips 2.
            const size_t n = std::min(inLeft, static_cast<size_t>(std::max(1, skip(in, inLeft))));
            in += n;
            inLeft -= n;
        }
        // A final call with no input writes the sequence that returns a stateful target to its
        // initial state; encoding asks for it, decoding does not.
        if (flushState) {
            char *outPtr = buffer.data();
            size_t outLeft = buffer.size();
            iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
        }
        return out;
    }

private:
    iconv_t cd_;
};

QByteArray encodeWithIconv(QStringView text, const char *charset)
{
    Iconv cd(charset, "UTF-8");
    if (!cd.ok())
        return QByteArray(text.size(), kReplacementByte);
    return cd.run(
        text.toUtf8(), QByteArrayView("?", 1),
        [](const char *p, size_t left) {
            // Skips the whole UTF-8 character, so one unconvertible character gives one '?' rather
            // than one per byte.
            return std::min(static_cast<int>(left), utf8SequenceLength(static_cast<unsigned char>(*p)));
        },
        true);
}

QString decodeWithIconv(QByteArrayView bytes, const char *charset)
{
    Iconv cd("UTF-8", charset);
    // When iconv lacks the charset, one replacement character per input byte.
    if (!cd.ok())
        return QString(bytes.size(), QChar::ReplacementCharacter);
    static const char kReplacementUtf8[] = "\xEF\xBF\xBD";
    return QString::fromUtf8(cd.run(
        bytes, QByteArrayView(kReplacementUtf8, 3), [](const char *, size_t) { return 1; }, false));
}

} // namespace

QChar Codec::ansiChar(unsigned char byte)
{
    // Only 0x80..0x9F differ from Latin-1 and go through the table.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kAnsiHigh[byte - 0x80]);
    return QChar(byte);
}

QString Codec::fromAnsi(QByteArrayView bytes)
{
    // Every byte maps to exactly one character, so the length is known in advance.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = ansiChar(static_cast<unsigned char>(bytes[i]));
    return text;
}

QByteArray Codec::toAnsi(QStringView text)
{
    // At most one byte per UTF-16 unit; a surrogate pair gives one byte, hence the truncate after
    // the loop.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair is one character and becomes one replacement byte.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // For a pair, c is the high surrogate, which ansiByte never maps, so the pair becomes one
        // '?'.
        const int b = ansiByte(c);
        bytes[n++] = b < 0 ? kReplacementByte : static_cast<char>(b);
    }
    bytes.truncate(n);
    return bytes;
}

bool Codec::isAnsiRepresentable(QStringView text)
{
    for (QChar c : text) {
        if (ansiByte(c.unicode()) < 0)
            return false;
    }
    return true;
}

QString Codec::fromOem(QByteArrayView bytes)
{
    return decodeWithIconv(bytes, "IBM850");
}

QByteArray Codec::toOem(QStringView text)
{
    return encodeWithIconv(text, "IBM850");
}

QString Codec::fromUtf7(QByteArrayView bytes)
{
    return decodeWithIconv(bytes, "UTF-7");
}

QByteArray Codec::toUtf7(QStringView text)
{
    return encodeWithIconv(text, "UTF-7");
}

QString Codec::decode(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return fromAnsi(bytes);
    case TextEncoding::Oem:
        return fromOem(bytes);
    case TextEncoding::Utf7:
        return fromUtf7(bytes);
    case TextEncoding::Utf8:
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const auto qtEncoding = encoding == TextEncoding::Utf8      ? QStringConverter::Utf8
                                : encoding == TextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                    : QStringConverter::Utf16BE;
        // ConvertInitialBom turns a leading byte-order mark into U+FEFF instead of dropping it.
        QStringDecoder decoder(qtEncoding, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QByteArray Codec::encode(QStringView text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return toAnsi(text);
    case TextEncoding::Oem:
        return toOem(text);
    case TextEncoding::Utf7:
        return toUtf7(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(encoding == TextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                 : QStringConverter::Utf16BE);
        return encoder.encode(text);
    }
    }
    return {};
}

Utf8Kind Codec::classifyUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    bool high = false;
    // Past the end counts as out of range, so a sequence cut off by the end of the data fails.
    auto inRange = [&](qsizetype i, unsigned char lo, unsigned char hi) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        high = true;
        int len = 0;
        // Leads 0xC0 and 0xC1 are left out: they could only start an overlong two-byte form.
        if (b >= 0xC2 && b <= 0xDF) {
            len = inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
        } else if (b == 0xE0) {
            // After 0xE0 the second byte must be at least 0xA0, which rejects overlong three-byte
            // forms.
            len = inRange(i + 1, 0xA0, 0xBF) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b >= 0xE1 && b <= 0xEF) {
            len = inRange(i + 1, 0x80, 0xBF) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
        } else if (b == 0xF0) {
            // After 0xF0 the second byte must be at least 0x90, which rejects overlong four-byte
            // forms.
            len = inRange(i + 1, 0x90, 0xBF) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                         : 0;
        } else if (b >= 0xF1 && b <= 0xF3) {
            len = inRange(i + 1, 0x80, 0xBF) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                         : 0;
        } else if (b == 0xF4) {
            // After 0xF4 the second byte is at most 0x8F, keeping the code point at or below
            // U+10FFFF.
            len = inRange(i + 1, 0x80, 0x8F) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF) ? 4
                                                                                                         : 0;
        }
        // Any other lead (0x80..0xC1, 0xF5..0xFF) leaves len at 0; for example a lone 0xE9
        // followed by an ASCII letter gives AnsiText.
        if (len == 0)
            return Utf8Kind::AnsiText;
        i += len;
    }
    return high ? Utf8Kind::Utf8 : Utf8Kind::PlainAscii;
}

} // namespace os
