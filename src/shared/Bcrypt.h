#pragma once

// Checks a login password against a stored bcrypt hash ("$2a$", cost, salt, output). The
// program only ever checks; it never makes a hash.

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A stored hash that cannot be read, or whose parameters bcrypt refuses. The text is what the
// user sees in the error box.
class EBCryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBCrypt {
public:
    TBCrypt() = delete;

    // True when Password hashes to exactly ExpectedHash. Only the first 55 bytes of the UTF-8
    // password count. Throws EBCryptError when ExpectedHash cannot be read or names a cost
    // outside 4..31, and std::overflow_error for a cost of 31.
    static bool CheckPassword(const QString &Password, const QByteArray &ExpectedHash);

    // The same check for a password already in bytes; CheckPassword hands its UTF-8 form here.
    static bool CheckPasswordBytes(const QByteArray &Password, const QByteArray &ExpectedHash);
};
