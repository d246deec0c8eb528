#pragma once

// ZIP archives (PKWARE format) over libzip: reading the entries of an archive and extracting one
// with a password, and writing an archive of one entry with traditional PKWARE encryption.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

class QFileDevice;

namespace archive {

// The one exception type of the archive layer. Its text is German and meant for the user; it
// never carries the password.
class Error : public std::runtime_error {
public:
    enum Kind {
        Damaged,       // not a ZIP archive, truncated, inconsistent, bad data of a plain entry
        WrongPassword, // the password does not open the entry (check byte, CRC or inflate)
        Unsupported,   // compression or encryption method libzip cannot read
        Io,            // reading or writing a file failed
    };
    Error(Kind kind, const QString &text);
    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

struct Entry {
    QString name;       // as libzip decodes it: UTF-8 when flagged or valid, else CP437
    QByteArray rawName; // the stored bytes of the name
    qint64 size = -1;   // uncompressed size
    quint32 crc = 0;
    int method = 0;     // ZIP compression method (8 Deflate)
    int encryption = 0; // 0 none, 1 traditional PKWARE, else strong or AES
    QDateTime modified; // the entry's last change as the archive records it; invalid when none
    bool methodSupported = false;
    bool encryptionSupported = false;
};

// An archive opened for reading; closed with the object.
class Reader {
public:
    // Throws Error (Damaged for anything that is no readable ZIP archive, Io when the file
    // cannot be read).
    explicit Reader(const QString &path);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    int count() const;
    Entry entry(int index) const;

    // Decompresses (and, when the entry is encrypted, decrypts with password) entry index into
    // out, which must be open for writing; checks the written size and CRC against the entry's
    // and syncs out to the disk. A wrong password, and a CRC or inflate error of an encrypted
    // entry, throw WrongPassword.
    void extract(int index, const QString &password, QFileDevice &out) const;
    // The same without writing anything: reads the entry through and returns its CRC-32.
    quint32 verify(int index, const QString &password) const;

private:
    quint32 read(int index, const QString &password, QFileDevice *out) const;

    void *m_zip = nullptr; // zip_t
    QString m_path;
};

// Writes the archive path, which is replaced when it exists, with one entry entryName holding
// the file sourcePath: compression method and level as given, traditional PKWARE encryption
// under password (no AES, no strong encryption); names outside ASCII are stored as UTF-8 with
// the language-encoding flag. The archive is synced to the disk before this returns.
void writeOneEntry(const QString &path, const QString &entryName, const QString &sourcePath,
                   const QString &password, int method, int level);

// The bytes the cipher uses for a password: the low 8 bits of each character (Latin-1 for every
// character up to U+00FF).
QByteArray passwordBytes(const QString &password);

// CRC-32 (as ZIP stores it) and size of a file. Throws Error (Io).
quint32 fileCrc32(const QString &path, qint64 *size = nullptr);

} // namespace archive
