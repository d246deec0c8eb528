#pragma once

#include <QByteArray>

#include <optional>

namespace crypto {

// Base64 of RFC 4648 ("+", "/", "=" padding) on one line, without line breaks.
QByteArray toBase64(const QByteArray &data);

// Strict decoding: anything outside the alphabet, a misplaced "=" or a length that cannot be
// Base64 gives no result. Leading and trailing white space (a line end) is ignored.
std::optional<QByteArray> fromBase64(const QByteArray &text);

} // namespace crypto
