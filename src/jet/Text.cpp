/*
 * Converts stored Jet text to UTF-16, converts between UTF-16 and UTF-8, and compares object names
 * without regard to case. The string form of decodeText sizes its output with decodedTextBound and
 * then fills it through the buffer form. The UTF-8 converters replace malformed input with U+FFFD
 * instead of failing. sameName folds each character with a small Latin-1 rule before comparing.
 */
#include "jet/Text.h"

namespace jet {

std::size_t decodedTextBound(Bytes stored)
{
    const std::size_t n = stored.size();
    const std::uint8_t *p = stored.data();
    // Compressed text uses at least one byte per character after the 2-byte marker, and plain text
    // uses exactly two, so both results are upper bounds.
    if (n > 2 && p[0] == 0xFF && p[1] == 0xFE)
        return n - 2;
    return n / 2;
}

std::size_t decodeText(Bytes stored, char16_t *out)
{
    const std::size_t n = stored.size();
    const std::uint8_t *p = stored.data();
    char16_t *o = out;
    // Exactly FF FE with nothing after it fails n > 2 and is read as plain text, giving the single
    // character U+FEFF.
    if (n > 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < n) {
            // A zero byte is tested before a pair is read, so it flips the mode in either state;
            // FF FE 41 00 42 20 gives A, then U+2042.
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                *o++ = char16_t(p[i++]);
            } else if (n - i >= 2) {
                *o++ = char16_t(le16(p + i));
                i += 2;
            } else {
                break; // a dangling half character carries nothing
            }
        }
        return std::size_t(o - out);
    }
    // An odd trailing byte in plain text is dropped.
    for (std::size_t i = 0; i + 1 < n; i += 2)
        *o++ = char16_t(le16(p + i));
    return std::size_t(o - out);
}

void decodeText(Bytes stored, std::u16string &out)
{
    // Sizes the string to the bound first, then shrinks it to the count actually written.
    out.resize(decodedTextBound(stored));
    out.resize(decodeText(stored, out.data()));
}

void appendUtf8(std::string &out, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Combines a valid pair into one code point; D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendUtf8(out, text);
    return out;
}

std::u16string fromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = std::uint8_t(text[i]);
        std::uint32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the input yields U+FFFD and advances one byte.
            if (i + len > text.size()) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
                // 0x07 for four; E2 82 AC builds 0x2, then 0x82, then 0x20AC.
                c = b & (0x7F >> len);
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cb = std::uint8_t(text[i + k]);
                    if ((cb & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        // On a bad continuation byte, scanning resumes at that byte so it can
                        // start the next character.
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cb & 0x3F);
                }
            }
        }
        i += len;
        // Code points above the BMP are split into a surrogate pair, and anything beyond 0x10FFFF
        // becomes U+FFFD.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(c > 0x10FFFF ? u'\uFFFD' : char16_t(c));
        }
    }
    return out;
}

namespace {
char16_t foldCase(char16_t c)
{
    // Folds ASCII a..z and Latin-1 U+00E0..U+00FE, except U+00F7, down by 32 to their capitals;
    // U+00FF and everything above compare unchanged.
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char16_t(c - 32);
    return c;
}
} // namespace

bool sameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

} // namespace jet
