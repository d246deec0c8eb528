/*
 * Reads ZIP archives through libzip and writes an archive of one encrypted file, with CRC-32s
 * computed by zlib. Reader opens an archive read-only with consistency checks and describes
 * entries through entry(). Its read() streams one entry, optionally into a file, checking the
 * bytes against the directory's size and CRC and syncing the output; extract and verify only pick
 * whether a file is given. Every failure becomes an archive::Error whose kind and German text
 * archiveError chooses from the libzip code and, where there is one, the errno. Passwords pass
 * through Secret, so the bytes handed to libzip are overwritten when the scope ends.
 */
#include "platform/zip/Archive.h"

#include "platform/os/Files.h"

#include <QFile>
#include <QFileDevice>

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace archive {

namespace {

// One 64 KiB buffer per loop, in fileCrc32 and in Reader::read alike.
constexpr qint64 kBufferSize = 1 << 16;

// The reader keeps its zip_t as an untyped pointer; this casts it back.
zip_t *handle(void *p)
{
    return static_cast<zip_t *>(p);
}

// The local 8-bit form of the path, as the C calls of libzip and POSIX take it.
QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Wipes the password bytes handed to libzip once they are no longer needed.
struct Secret {
    QByteArray bytes;
    explicit Secret(const QString &password) : bytes(passwordBytes(password)) {}
    // Runs on every way out of the scope, including a throw.
    ~Secret() { bytes.fill('\0'); }
    const char *data() const { return bytes.constData(); }
};

// The errno behind a libzip error, 0 when it has none.
int systemCause(const zip_error_t *e)
{
    // Only ZIP_ET_SYS errors carry an errno; any other kind yields 0, so archiveError never reads
    // such a code as a system error.
    return zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
}

// The archive-level errors of opening and reading, in the user's language; sys is the errno of a
// file that could not be opened or read.
Error archiveError(int code, const QString &what, int sys = 0)
{
    // For example, ZIP_ER_OPEN with EACCES gives "Das ZIP-Archiv konnte nicht gelesen werden: "
    // followed by the system's text. Without an errno, the same code falls through to the default
    // case and shows its number.
    if ((code == ZIP_ER_OPEN || code == ZIP_ER_READ) && sys != 0)
        return Error(
            Error::Io,
            QStringLiteral("%1 konnte nicht gelesen werden: %2").arg(what, os::systemErrorText(sys)));
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return Error(Error::Damaged,
                     QStringLiteral("Die Datei ist kein ZIP-Archiv oder sie ist beschädigt."));
    case ZIP_ER_MULTIDISK:
        return Error(Error::Unsupported, QStringLiteral("Mehrteilige ZIP-Archive werden nicht unterstützt."));
    case ZIP_ER_COMPNOTSUPP:
        return Error(Error::Unsupported, QStringLiteral("Die Kompressionsmethode wird nicht unterstützt."));
    case ZIP_ER_ENCRNOTSUPP:
        return Error(Error::Unsupported,
                     QStringLiteral("Das Verschlüsselungsverfahren wird nicht unterstützt."));
    // A missing password and a wrong one look the same to the user.
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
        return Error(Error::WrongPassword, QStringLiteral("Passwort falsch!"));
    case ZIP_ER_MEMORY:
        return Error(Error::Io, QStringLiteral("Nicht genügend Arbeitsspeicher."));
    case ZIP_ER_NOENT:
        return Error(Error::Io, QStringLiteral("%1 wurde nicht gefunden.").arg(what));
    default:
        return Error(Error::Io,
                     QStringLiteral("%1 konnte nicht gelesen werden (Fehler %2).").arg(what).arg(code));
    }
}

// Declared noreturn so callers need no return after it.
[[noreturn]] void throwZip(zip_error_t *e, const QString &what)
{
    throw archiveError(zip_error_code_zip(e), what, systemCause(e));
}

void syncPath(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(Error::Io, QStringLiteral("Das ZIP-Archiv konnte nicht gespeichert werden: %1")
                                   .arg(os::systemErrorText(errno)));
    const int rc = ::fsync(fd);
    // Saved before close, which may change errno.
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw Error(Error::Io, QStringLiteral("Das ZIP-Archiv konnte nicht gespeichert werden: %1")
                                   .arg(os::systemErrorText(err)));
}

} // namespace

// The text is kept twice: as std::string for what() and as a QString for the UI.
Error::Error(Kind kind, const QString &text)
    : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text)
{
}

// Keeps only the low byte of each UTF-16 unit: 'ü' (U+00FC) becomes 0xFC, and U+0141 becomes 0x41.
QByteArray passwordBytes(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    for (QChar c : password)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

// crc32(0, Z_NULL, 0) gives the starting value. An empty file therefore returns 0 with *size 0;
// size may be null.
quint32 fileCrc32(const QString &path, qint64 *size)
{
    QFile f(path);
    // errno still holds the cause of a failed open or read: Qt's own text of it is English.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(Error::Io, QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                   .arg(path, os::systemErrorText(errno)));
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 total = 0;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0)
            throw Error(Error::Io, QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                       .arg(path, os::systemErrorText(errno)));
        if (n == 0)
            break;
        // n never exceeds kBufferSize, so the cast to uInt cannot truncate.
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        total += n;
    }
    if (size)
        *size = total;
    return quint32(crc);
}

// Opens through a file source so the error keeps its errno. When opening fails, the code frees the
// source itself.
Reader::Reader(const QString &path) : m_path(path)
{
    // Opened through a source, whose error keeps the system's cause (a folder, no permission).
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_file_create(nativePath(path).constData(), 0, -1, &error);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!za) {
        if (src)
            zip_source_free(src);
        // Built before zip_error_fini, because it reads the error struct.
        const Error e =
            archiveError(zip_error_code_zip(&error), QStringLiteral("Das ZIP-Archiv"), systemCause(&error));
        zip_error_fini(&error);
        throw e;
    }
    zip_error_fini(&error);
    m_zip = za;
}

Reader::~Reader()
{
    // Discards rather than closes, so nothing is written back.
    if (m_zip)
        zip_discard(handle(m_zip));
}

int Reader::count() const
{
    const zip_int64_t n = zip_get_num_entries(handle(m_zip), 0);
    // A negative count (an error) becomes 0; a larger count than an int holds is clamped to
    // INT_MAX.
    return n < 0 ? 0 : int(qMin<zip_int64_t>(n, INT_MAX));
}

Entry Reader::entry(int index) const
{
    zip_t *za = handle(m_zip);
    zip_stat_t st;
    zip_stat_init(&st);
    // An index out of range throws here, before anything is read.
    if (zip_stat_index(za, zip_uint64_t(index), ZIP_FL_ENC_GUESS, &st) != 0)
        throwZip(zip_get_error(za), QStringLiteral("Das ZIP-Archiv"));
    Entry e;
    // name is the name decoded as text; rawName holds the bytes as stored in the archive.
    if (const char *name = zip_get_name(za, zip_uint64_t(index), ZIP_FL_ENC_GUESS))
        e.name = QString::fromUtf8(name);
    if (const char *raw = zip_get_name(za, zip_uint64_t(index), ZIP_FL_ENC_RAW))
        e.rawName = QByteArray(raw);
    if (st.valid & ZIP_STAT_SIZE)
        e.size = qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
    if (st.valid & ZIP_STAT_CRC)
        e.crc = st.crc;
    // A zero or negative time leaves modified as it was.
    if ((st.valid & ZIP_STAT_MTIME) && st.mtime > 0)
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    if (st.valid & ZIP_STAT_COMP_METHOD)
        e.method = st.comp_method;
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
        e.encryption = st.encryption_method;
    e.methodSupported = zip_compression_method_supported(e.method, 0) != 0;
    // An unencrypted entry counts as supported whatever libzip reports.
    e.encryptionSupported =
        e.encryption == ZIP_EM_NONE || zip_encryption_method_supported(e.encryption, 0) != 0;
    return e;
}

quint32 Reader::read(int index, const QString &password, QFileDevice *out) const
{
    zip_t *za = handle(m_zip);
    // Size, CRC and support come from the directory; the loop below checks the data against them.
    const Entry e = entry(index);
    const bool encrypted = e.encryption != ZIP_EM_NONE;
    if (!e.methodSupported)
        throw Error(Error::Unsupported,
                    QStringLiteral("Die Kompressionsmethode %1 wird nicht unterstützt.").arg(e.method));
    if (!e.encryptionSupported)
        throw Error(Error::Unsupported,
                    QStringLiteral("Das Verschlüsselungsverfahren wird nicht unterstützt."));

    // A wrong password passes the one check byte of traditional encryption once in 256 tries;
    // it then shows as bad compressed data or a wrong CRC.
    auto fail = [encrypted](int code, int sys = 0) -> Error {
        // Only for an encrypted entry do damaged-data codes mean "Passwort falsch!"; for a plain
        // entry they stay Damaged.
        if (encrypted && (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD || code == ZIP_ER_CRC ||
                          code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA))
            return Error(Error::WrongPassword, QStringLiteral("Passwort falsch!"));
        return archiveError(code, QStringLiteral("Das ZIP-Archiv"), sys);
    };

    Secret secret(password);
    zip_file_t *f = zip_fopen_index_encrypted(za, zip_uint64_t(index), 0, secret.data());
    if (!f)
        throw fail(zip_error_code_zip(zip_get_error(za)), systemCause(zip_get_error(za)));

    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 total = 0;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            // Taken before zip_fclose, since closing frees f and its error.
            const Error failed =
                fail(zip_error_code_zip(zip_file_get_error(f)), systemCause(zip_file_get_error(f)));
            zip_fclose(f);
            throw failed;
        }
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
        total += n;
        // Checked before the write, so surplus bytes never reach out. With size 100, a chunk that
        // returns 200 bytes fails at once.
        if (e.size >= 0 && total > e.size) {
            zip_fclose(f);
            throw fail(ZIP_ER_INCONS);
        }
        if (out && out->write(buffer.constData(), n) != n) {
            // Read first, because zip_fclose may change errno.
            const QString why = os::systemErrorText(errno);
            zip_fclose(f);
            throw Error(
                Error::Io,
                QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(out->fileName(), why));
        }
    }
    // zip_fclose returns a libzip error code, and 0 on success.
    const int closed = zip_fclose(f);
    if (closed != 0)
        throw fail(closed);
    // Catches data shorter than the directory says, which the loop cannot see.
    if (total != e.size)
        throw fail(ZIP_ER_INCONS);
    if (quint32(crc) != e.crc)
        throw fail(ZIP_ER_CRC);
    // flush moves Qt's buffer to the descriptor, and fsync then moves the data to disk; both must
    // succeed.
    if (out) {
        // errno names the cause (a full disk in German), whichever of the two failed.
        if (!out->flush() || ::fsync(out->handle()) != 0)
            throw Error(Error::Io, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
                                       .arg(out->fileName(), os::systemErrorText(errno)));
    }
    // Callers can compare this with fileCrc32 of the file that was packed.
    return quint32(crc);
}

void Reader::extract(int index, const QString &password, QFileDevice &out) const
{
    read(index, password, &out);
}

quint32 Reader::verify(int index, const QString &password) const
{
    return read(index, password, nullptr);
}

// ZIP_TRUNCATE starts from an empty archive, even if path already holds one. The entry name is
// stored as UTF-8 and flagged as such.
void writeOneEntry(const QString &path, const QString &entryName, const QString &sourcePath,
                   const QString &password, int method, int level)
{
    int code = 0;
    zip_t *za = zip_open(nativePath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw archiveError(code, QStringLiteral("Das ZIP-Archiv"));
    // Discards the archive on every error, so nothing is written through zip_close after a
    // failure; the caller throws the returned Error.
    auto failWith = [za](const QString &what) {
        const int c = zip_error_code_zip(zip_get_error(za));
        const int sys = zip_error_code_system(zip_get_error(za));
        QString text;
        switch (c) {
        case ZIP_ER_WRITE:
        case ZIP_ER_TMPOPEN:
        case ZIP_ER_RENAME:
        case ZIP_ER_CLOSE:
            text = QStringLiteral("%1 konnte nicht geschrieben werden: %2")
                       .arg(what, os::systemErrorText(sys));
            break;
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_NOENT:
            text = QStringLiteral("Die Notendatei konnte nicht gelesen werden: %1")
                       .arg(os::systemErrorText(sys));
            break;
        case ZIP_ER_MEMORY:
            text = QStringLiteral("Nicht genügend Arbeitsspeicher.");
            break;
        default:
            text = QStringLiteral("%1 konnte nicht erstellt werden (Fehler %2).").arg(what).arg(c);
        }
        zip_discard(za);
        return Error(Error::Io, text);
    };

    // The source's data is read when zip_close writes the archive, so read errors of sourcePath
    // can surface there; this explains the read cases in failWith.
    zip_source_t *src = zip_source_file(za, nativePath(sourcePath).constData(), 0, -1);
    if (!src)
        throw failWith(QStringLiteral("Das ZIP-Archiv"));
    const zip_int64_t idx = zip_file_add(za, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        // The archive has not taken the source when zip_file_add fails, so it is freed here.
        zip_source_free(src);
        throw failWith(QStringLiteral("Das ZIP-Archiv"));
    }
    if (zip_set_file_compression(za, zip_uint64_t(idx), zip_int32_t(method), zip_uint32_t(level)) != 0)
        throw failWith(QStringLiteral("Das ZIP-Archiv"));
    {
        // The block ends before zip_close, so the password bytes are wiped before the archive is
        // written.
        Secret secret(password);
        if (zip_file_set_encryption(za, zip_uint64_t(idx), ZIP_EM_TRAD_PKWARE, secret.data()) != 0)
            throw failWith(QStringLiteral("Das ZIP-Archiv"));
    }
    // Every failing step ends in failWith.
    if (zip_close(za) != 0)
        throw failWith(QStringLiteral("Das ZIP-Archiv"));
    // zip_close renames its finished file into place but does not sync it.
    syncPath(path);
}

} // namespace archive
