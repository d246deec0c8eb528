#include "platform/os/Files.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

int openRetrying(const QByteArray &path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

QString errnoText()
{
    return systemErrorText(errno);
}

// Whether fd is still the file that path names (a cleaner may have removed it before the lock
// was taken).
bool isLinkedAs(int fd, const QByteArray &path)
{
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && a.st_nlink > 0 && ::stat(path.constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int lockNow(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Makes and locks a hidden temporary file beside target; its name goes to path. A cleaner that
// locked the new file in the moment before its writer did removes it: another name is tried
// then. On a file system without locks the file is used unlocked. -1 with errno set when no
// file can be made.
int createLockedTemporary(const QString &target, QByteArray &path)
{
    const QFileInfo t(target);
    const QByteArray pattern =
        nativePath(t.absolutePath()) + "/." + nativePath(t.fileName()) + "." + kTemporaryMark + "XXXXXX";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = pattern;
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (lockNow(fd) != 0) {
            if (errno != EWOULDBLOCK)
                return fd;
            ::close(fd); // a cleaner has it and removes it
            continue;
        }
        if (isLinkedAs(fd, path))
            return fd;
        ::close(fd); // a cleaner removed it before the lock was ours
    }
    errno = EEXIST;
    return -1;
}

} // namespace

LockedTemporary::LockedTemporary(const QString &besideFile)
{
    QByteArray path;
    m_fd = createLockedTemporary(besideFile, path);
    if (m_fd < 0)
        m_error = errnoText();
    else
        m_path = QFile::decodeName(path);
}

LockedTemporary::~LockedTemporary()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: no cleaner can take a file that its writer still holds.
    if (!m_keep)
        ::unlink(nativePath(m_path).constData());
    ::close(m_fd);
}

int removeStaleTemporaries(const QString &file)
{
    const QFileInfo fi(file);
    const QDir dir(fi.absolutePath());
    // ".<name>.<mark>XXXXXX" is a writer's own file; ".<name>.<mark>XXXXXX.<more>" one made from
    // it. Hidden files of any other name are someone else's, however much they look alike.
    const QString mark = QLatin1Char('.') + fi.fileName() + QLatin1Char('.') + QLatin1String(kTemporaryMark);
    const QRegularExpression re(QStringLiteral("^%1([A-Za-z0-9]{6})(\\..*)?$")
                                    .arg(QRegularExpression::escape(mark)));
    QStringList owners;
    QMultiHash<QString, QString> madeFrom;
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = re.match(n);
        if (!m.hasMatch())
            continue;
        const QString owner = mark + m.captured(1);
        if (m.captured(2).isEmpty())
            owners << n;
        else
            madeFrom.insert(owner, n);
    }
    int removed = 0;
    auto unlinkEntry = [&](const QString &n) {
        if (::unlink(nativePath(dir.filePath(n)).constData()) == 0)
            ++removed;
    };
    for (const QString &o : std::as_const(owners)) {
        const QByteArray path = nativePath(dir.filePath(o));
        const int fd = openRetrying(path, O_RDONLY);
        if (fd < 0)
            continue;
        // A held lock means a writer at work; a lock taken on a file that was renamed or removed
        // meanwhile proves nothing about the name.
        if (lockNow(fd) == 0 && isLinkedAs(fd, path)) {
            for (const QString &n : madeFrom.values(o))
                unlinkEntry(n);
            unlinkEntry(o);
        }
        madeFrom.remove(o);
        ::close(fd);
    }
    // Files whose writer's own file is gone have nobody left to finish them.
    for (auto it = madeFrom.constBegin(); it != madeFrom.constEnd(); ++it)
        if (!dir.exists(it.key()))
            unlinkEntry(it.value());
    if (removed > 0)
        syncFolderOf(file);
    return removed;
}

FileId fileId(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

FileHold::FileHold(const QString &path) : m_path(path)
{
    const QByteArray native = nativePath(path);
    // A file replaced in the moment between the open and the lock is taken again under its
    // new identity, so the hold is always on what the name stands for now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openRetrying(native, O_RDONLY);
        if (fd < 0) {
            if (errno == ENOENT) {
                m_state = State::Missing;
            } else {
                m_state = State::Failed;
                m_error = errnoText();
            }
            return;
        }
        if (lockNow(fd) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) {
                m_state = State::InUse;
            } else {
                m_state = State::Failed;
                m_error = systemErrorText(err);
            }
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && isLinkedAs(fd, native)) {
            m_fd = fd;
            m_id = {quint64(st.st_dev), quint64(st.st_ino), true};
            m_state = State::Held;
            return;
        }
        ::close(fd);
    }
    m_state = State::Failed;
    m_error = QStringLiteral("Die Datei wird fortwährend ersetzt.");
}

FileHold::~FileHold()
{
    release();
}

bool FileHold::stillNamed() const
{
    return m_fd >= 0 && isLinkedAs(m_fd, nativePath(m_path));
}

bool FileHold::removeFile(QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        release();
        return false;
    };
    if (m_fd < 0)
        return fail(QStringLiteral("Die Datei ist nicht gesperrt."));
    if (!stillNamed())
        return fail(QStringLiteral("Die Datei wurde inzwischen durch eine andere ersetzt."));
    if (::unlink(nativePath(m_path).constData()) != 0)
        return fail(errnoText());
    syncFolderOf(m_path);
    release();
    return true;
}

void FileHold::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_state == State::Held)
        m_state = State::None;
}

bool fileExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFileInUse(const QString &path)
{
    return fileUse(path) != FileUse::Free;
}

FileUse fileUse(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return FileUse::Free;
    // The nearest thing to a read-only attribute: nobody may write the file. Checked by the
    // bits, because an administrator could open it for writing all the same.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return FileUse::WriteProtected;
    const int fd = openRetrying(native, O_RDWR);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? FileUse::WriteProtected
                                                                   : FileUse::Locked;
    // A shared lock is refused only while someone holds the exclusive one.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return locked ? FileUse::Locked : FileUse::Free;
}

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(nativePath(a).constData(), &sa) != 0 || ::stat(nativePath(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QDateTime lastWriteTime(const QString &path)
{
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) != 0)
        return {};
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

bool isReadable(const QString &path)
{
    const int fd = openRetrying(nativePath(path), O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// Puts the complete temporary file tmpPath (open as fd) in dst's place: the mode and the times,
// when given, are set and the file is synced; beforeRename, when given, may still abandon it
// (false, and the error says so); then it is renamed over dst and the folder synced, so dst is
// at every moment either the old file or the whole new one. On failure the temporary is left
// to the caller.
bool putInPlace(int fd, const QByteArray &tmpPath, const QString &dst, const mode_t *mode,
                const struct timespec *times, const std::function<bool()> &beforeRename, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if ((mode && ::fchmod(fd, *mode) != 0) || (times && ::futimens(fd, times) != 0) || ::fsync(fd) != 0)
        return fail(errnoText());
    if (beforeRename && !beforeRename())
        return fail(QStringLiteral("abgebrochen"));
    return renameReplacing(QFile::decodeName(tmpPath), dst, error);
}

// Makes dst anew through a temporary file in its folder: fill writes the content into the
// file (false with errno set on failure), then putInPlace takes it to dst's name.
bool replaceFile(const QString &dst, mode_t mode, const struct timespec *times,
                 const std::function<bool(int)> &fill, const std::function<bool()> &beforeRename,
                 QString *error)
{
    // The file stays open, and so locked, until it has taken dst's name: a cleaner looking for
    // what killed writers left must not take it half way.
    QByteArray tmpl;
    const int out = createLockedTemporary(dst, tmpl);
    if (out < 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    bool ok = fill(out);
    if (!ok && error)
        *error = errnoText();
    ok = ok && putInPlace(out, tmpl, dst, &mode, times, beforeRename, error);
    if (!ok)
        ::unlink(tmpl.constData());
    // The data are synced already; closing lets go of the lock.
    ::close(out);
    return ok;
}

// The mode a new file gets from the umask, or the one a replaced file has.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Copies what is left of in to out; false with errno set on failure.
bool copyContent(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(out, buffer, static_cast<size_t>(n)))
            return false;
    }
}

} // namespace

bool copyFileReplacing(const QString &src, const QString &dst, QString *error,
                       const std::function<bool()> &beforeRename)
{
    const int in = openRetrying(nativePath(src), O_RDONLY);
    if (in < 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    if (!ok) {
        if (error)
            *error = errnoText();
    } else {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = replaceFile(
            dst, st.st_mode & 0777, times, [in](int out) { return copyContent(in, out); }, beforeRename, error);
    }
    ::close(in);
    return ok;
}

bool copyFileInto(const QString &src, LockedTemporary &tmp, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!tmp.isOpen())
        return fail(tmp.error());
    const int in = openRetrying(nativePath(src), O_RDONLY);
    if (in < 0)
        return fail(errnoText());
    struct stat st {};
    // The times last: writing the content sets them.
    const bool ok = ::fstat(in, &st) == 0 && copyContent(in, tmp.handle()) &&
                    ::fchmod(tmp.handle(), st.st_mode & 0777) == 0 &&
                    ::futimens(tmp.handle(), std::array<struct timespec, 2>{st.st_atim, st.st_mtim}.data()) == 0;
    const QString why = ok ? QString() : errnoText();
    ::close(in);
    return ok || fail(why);
}

namespace {

bool writeReplacing(const QString &path, mode_t mode, const QByteArray &data, QString *error)
{
    return replaceFile(
        path, mode, nullptr,
        [&data](int out) { return writeAll(out, data.constData(), static_cast<size_t>(data.size())); }, {},
        error);
}

} // namespace

bool writeFileReplacing(const QString &path, const QByteArray &data, QString *error)
{
    // A replaced file keeps its permissions; a new one gets what the umask allows.
    return writeReplacing(path, modeOf(path), data, error);
}

bool writePrivateFileReplacing(const QString &path, const QByteArray &data, QString *error)
{
    // The owner alone may read a new file. A file that is there already keeps what its owner
    // allowed: it may belong to another user, who would be locked out of it otherwise. A link
    // is replaced by a file of its own, which owes nothing to what the link pointed to (a
    // device open to everyone, another user's file).
    struct stat st {};
    const bool regular = ::lstat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    return writeReplacing(path, regular ? mode_t(st.st_mode & 07777) : mode_t(0600), data, error);
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    // Without blocking: opening a named pipe would wait for a writer that never comes.
    const int fd = openRetrying(nativePath(path), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return fail(errnoText());
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(errnoText());
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("Die Datei ist keine gewöhnliche Datei."));
    const QString tooLarge = QStringLiteral("Die Datei ist größer als %1 Bytes.").arg(maxSize);
    if (st.st_size > maxSize)
        return fail(tooLarge);
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray data(qsizetype(maxSize) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errnoText());
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxSize)
        return fail(tooLarge);
    data.truncate(got);
    return data;
}

bool replaceWithTemporary(LockedTemporary &tmp, const QString &dst, QString *error,
                          const std::function<bool()> &beforeRename)
{
    if (!tmp.isOpen()) {
        if (error)
            *error = tmp.error();
        return false;
    }
    if (!putInPlace(tmp.handle(), nativePath(tmp.fileName()), dst, nullptr, nullptr, beforeRename, error))
        return false;
    tmp.keep();
    return true;
}

QString systemErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner ist nicht vorhanden.");
    case EACCES:
        return QStringLiteral("Zugriff verweigert: Für die Datei oder ihren Ordner fehlt die Berechtigung.");
    case EPERM:
        return QStringLiteral("Der Vorgang ist nicht erlaubt.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EISDIR:
        return QStringLiteral("Der Name bezeichnet einen Ordner, keine Datei.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält zu viele oder im Kreis verweisende Verknüpfungen.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname oder der Pfad ist zu lang.");
    case EBUSY:
        return QStringLiteral("Die Datei oder der Datenträger ist gerade belegt.");
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade als Programm ausgeführt.");
    case EIO:
        return QStringLiteral("Beim Lesen oder Schreiben des Datenträgers ist ein Ein-/Ausgabefehler "
                              "aufgetreten.");
    case EMFILE:
        return QStringLiteral("Das Programm hat zu viele Dateien gleichzeitig geöffnet.");
    case ENFILE:
        return QStringLiteral("Im System sind zu viele Dateien gleichzeitig geöffnet.");
    // A full quota and the size limit of a file leave the teacher the same choice as a full
    // disk: make room or save elsewhere.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    case EEXIST:
        return QStringLiteral("Eine Datei dieses Namens ist schon vorhanden.");
    case ENOTEMPTY:
        return QStringLiteral("Der Ordner ist nicht leer.");
    case EXDEV:
        return QStringLiteral("Die Datei kann nicht auf einen anderen Datenträger verschoben werden.");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher.");
    case EWOULDBLOCK:
        return QStringLiteral("Die Datei ist von einem anderen Programm gesperrt.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät oder der Datenträger ist nicht erreichbar.");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig; bitte öffnen Sie sie "
                              "erneut.");
    default:
        break;
    }
    // Any other cause by its number, and its symbolic name where the system has one, so that an
    // administrator can look it up; the system's own (English) words stay out of the sentence.
    const char *name = error != 0 ? ::strerrorname_np(error) : nullptr;
    return name ? QStringLiteral("Das Betriebssystem meldet den Fehler Nr. %1 (%2).")
                      .arg(error)
                      .arg(QLatin1String(name))
                : QStringLiteral("Das Betriebssystem meldet den Fehler Nr. %1.").arg(error);
}

bool syncFolderOf(const QString &path)
{
    const int dirFd = openRetrying(nativePath(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0)
        return false;
    const bool ok = ::fsync(dirFd) == 0 || errno == EINVAL;
    ::close(dirFd);
    return ok;
}

bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0) {
        if (error)
            *error = errnoText();
        return false;
    }
    syncFolderOf(to);
    return true;
}

bool isOwnExecutable(const QString &path)
{
    QString self = QCoreApplication::applicationFilePath();
    if (self.isEmpty())
        self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return !self.isEmpty() && isSameFile(path, self);
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(buildinfo::VersionMajor)
        .arg(buildinfo::VersionMinor)
        .arg(buildinfo::VersionPatch)
        .arg(buildinfo::VersionBuild);
}

} // namespace os
