#pragma once

#include <QByteArray>

#include <stdexcept>

namespace crypto {

// Raised for a key of the wrong size, a cipher text that is not whole blocks, or padding that
// does not check out. The text is for the user and never holds key material.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES in ECB mode with PKCS #7 padding. The key decides the variant: 16 bytes AES-128,
// 32 bytes AES-256; any other size raises.
//
// The program's files are made this way (no IV, no header), so the byte layout is fixed:
// the padding adds 1 to 16 bytes, each holding their count, and a plain text that is a whole
// number of blocks gets a full block of sixteen 16s.
QByteArray aesEcbEncrypt(const QByteArray &key, const QByteArray &plain);

// Reverse of aesEcbEncrypt. Every padding byte is checked, not only the last one: without a
// checksum in the format, that is the only guard that tells a wrong key or a damaged file
// from a good one, and a garbled block must not slip through as text.
QByteArray aesEcbDecrypt(const QByteArray &key, const QByteArray &cipher);

} // namespace crypto
