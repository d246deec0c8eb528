#pragma once

#include "jet/Bytes.h"

#include <string>
#include <string_view>

namespace jet {

// Decodes a stored Jet 4 text into out (replacing its contents, keeping its capacity). A text
// that starts with FF FE is compressed: one byte per character (U+0001..U+00FF), where a 00
// byte switches to or from plain UTF-16LE; any other text is plain UTF-16LE.
void decodeText(Bytes stored, std::u16string &out);
// The same into a buffer of at least decodedTextBound(stored) characters; returns how many
// it wrote. For a caller that places the text straight where it is kept.
std::size_t decodedTextBound(Bytes stored);
std::size_t decodeText(Bytes stored, char16_t *out);

// UTF-16 to UTF-8 and back; unpaired surrogates become U+FFFD.
void appendUtf8(std::string &out, std::u16string_view text);
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

// Case-insensitive equality as Jet compares object names (Latin-1 range folded, which covers
// the names Access allows in practice; other characters compare exactly).
bool sameName(std::u16string_view a, std::u16string_view b);

} // namespace jet
