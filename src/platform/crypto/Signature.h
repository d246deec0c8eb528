#pragma once

// Detached Ed25519 signatures over OpenSSL.

#include <QByteArray>

namespace crypto {

// True when Signature (64 bytes) is a valid Ed25519 signature of Data under the raw public key
// PublicKey (32 bytes). Any malformed key or signature gives False.
bool verifyEd25519(const QByteArray &Data, const QByteArray &Signature, const QByteArray &PublicKey);

} // namespace crypto
