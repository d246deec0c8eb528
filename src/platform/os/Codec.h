#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace os {

// The text encodings the program reads and writes. "Ansi" is the Windows ANSI code page
// (Windows-1252) and "Oem" the DOS code page (CP850) that files from Windows machines use.
enum class TextEncoding { Ansi, Oem, Utf7, Utf8, Utf16LE, Utf16BE };

// What the UTF-8 test makes of a byte string.
enum class Utf8Kind {
    PlainAscii, // every byte below 0x80
    Utf8,       // bytes above 0x7F, all in well-formed UTF-8 sequences
    AnsiText,   // anything else: a bad lead byte, a bad continuation or a cut-off sequence
};

// One place for every conversion between bytes and text. Conversions never fail: a character
// that the target cannot hold becomes '?', a byte sequence that the source cannot decode
// becomes U+FFFD.
class Codec {
public:
    // Windows-1252 with every byte round-tripping: the five bytes the code page leaves
    // undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control characters of the same
    // number and encode back to their byte, as Windows itself does.
    static QString fromAnsi(QByteArrayView bytes);
    static QByteArray toAnsi(QStringView text);
    // Whether every character of text has a byte of its own in the ANSI code page.
    static bool isAnsiRepresentable(QStringView text);
    static QChar ansiChar(unsigned char byte);

    static QString fromOem(QByteArrayView bytes);
    static QByteArray toOem(QStringView text);

    static QString fromUtf7(QByteArrayView bytes);
    static QByteArray toUtf7(QStringView text);

    // Byte-order marks are kept as U+FEFF in both directions; callers that read files strip
    // them where the file format says so.
    static QString decode(QByteArrayView bytes, TextEncoding encoding);
    static QByteArray encode(QStringView text, TextEncoding encoding);

    static Utf8Kind classifyUtf8(QByteArrayView bytes);
};

} // namespace os
