#pragma once

// BaseUtils2: Settings-value and file encryption.

#include <QString>

// The stored form of one settings value: Base64 (one line) of the AES-128 encryption, ECB mode
// and PKCS #7 padding, of the value's ANSI bytes under the settings-value key. An empty value
// stays empty. A value of 15 characters gives 24 Base64 characters, one of 16 gives 44.
QString EncryptIniValue(const QString &S);
// Reverse of EncryptIniValue; an empty S gives an empty text. Raises crypto::Error for a text
// that is not Base64 of whole blocks or whose padding does not check out.
QString DecryptIniValue(const QString &S);
// The worker of the two above.
QString CryptIniValue(const QString &S, bool Encrypt);

// Replaces the content of FN by its AES-256 decryption (ECB, PKCS #7) under Key, 32 characters
// taken as their ANSI bytes. While it works the encrypted content lives under FN with the
// extension ".cry"; a left-over file of that name stops it before anything is touched. On a
// failed decryption the error is shown in the standard message dialog and FN gets its
// encrypted content back. False for a missing FN (without a message) and on any failure.
bool DecryptFile(const QString &FN, const QString &Key);
// The worker of DecryptFile; only the decrypting direction is used by the program.
bool CryptFile(const QString &FN, const QString &Key, bool Encrypt);
