#include "platform/os/Files.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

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

} // namespace

FileLock::~FileLock()
{
    unlock();
}

FileLock::FileLock(FileLock &&other) noexcept : m_fd(other.m_fd), m_error(std::move(other.m_error))
{
    other.m_fd = -1;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_error = std::move(other.m_error);
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::lock(const QString &path)
{
    unlock();
    m_error.clear();
    const int fd = openRetrying(nativePath(path), O_RDWR);
    if (fd < 0) {
        m_error = errnoText();
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errnoText();
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool fileExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFileInUse(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    // The nearest thing to a read-only attribute: nobody may write the file. Checked by the
    // bits, because an administrator could open it for writing all the same.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    const int fd = openRetrying(native, O_RDWR);
    if (fd < 0)
        return true;
    // A shared lock is refused only while someone holds the exclusive one.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return locked;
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

// Makes dst anew through a temporary file in its folder: fill writes the content into the
// file (false with errno set on failure), then the mode and, when given, the times are set and
// the file is synced; beforeRename, when given, may still abandon it; then it is renamed over
// dst, so dst is at every moment either the old file or the whole new one.
bool replaceFile(const QString &dst, mode_t mode, const struct timespec *times,
                 const std::function<bool(int)> &fill, const std::function<bool()> &beforeRename,
                 QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QFileInfo target(dst);
    const QByteArray dir = nativePath(target.absolutePath());
    QByteArray tmpl = dir + "/." + nativePath(target.fileName()) + ".XXXXXX";
    const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0)
        return fail(errnoText());
    auto abandon = [&](const QString &text) {
        ::close(out);
        ::unlink(tmpl.constData());
        return fail(text);
    };
    if (!fill(out))
        return abandon(errnoText());
    if (::fchmod(out, mode) != 0 || (times && ::futimens(out, times) != 0) || ::fsync(out) != 0)
        return abandon(errnoText());
    if (::close(out) != 0) {
        const QString e = errnoText();
        ::unlink(tmpl.constData());
        return fail(e);
    }
    if (beforeRename && !beforeRename()) {
        ::unlink(tmpl.constData());
        return fail(QStringLiteral("abgebrochen"));
    }
    if (::rename(tmpl.constData(), nativePath(dst).constData()) != 0) {
        const QString e = errnoText();
        ::unlink(tmpl.constData());
        return fail(e);
    }
    // The rename itself lives in the folder; sync it too so the new name survives a crash.
    syncFolderOf(dst);
    return true;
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
            dst, st.st_mode & 0777, times,
            [in](int out) {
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
            },
            beforeRename, error);
    }
    ::close(in);
    return ok;
}

bool writeFileReplacing(const QString &path, const QByteArray &data, QString *error)
{
    // A replaced file keeps its permissions; a new one gets what the umask allows.
    mode_t mode;
    struct stat st {};
    if (::stat(nativePath(path).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return replaceFile(
        path, mode, nullptr,
        [&data](int out) { return writeAll(out, data.constData(), static_cast<size_t>(data.size())); }, {},
        error);
}

QString systemErrorText(int error)
{
    // The causes a teacher can do something about are named in German.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    return QString::fromLocal8Bit(std::strerror(error));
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
