/*
 * Makes a path refuse changes on Linux in two steps: it clears the write bits, and if a write
 * still succeeds, as it does for root, it sets the immutable file flag through ioctl. Whether a
 * change is refused is found by trying one: creating a probe file in a folder, or opening a file
 * for writing. release() undoes only what the constructor managed. FolderOutOfReach uses
 * ReadOnlyPath for the locked case and renames the folder aside for the removed case.
 */
#include "support/ReadOnlyPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

ReadOnlyPath::ReadOnlyPath(const QString &path) : m_path(path)
{
    struct stat st {};
    // A path that cannot be stat'ed is left unchanged and stays inactive.
    if (::stat(native(m_path).constData(), &st) != 0)
        return;
    // Masking with 07777 keeps the permission bits together with setuid, setgid and sticky, so
    // they can be restored exactly.
    m_mode = st.st_mode & 07777;
    // Clearing 0222 removes the write bits for owner, group and others, e.g. 0755 becomes 0555.
    m_held = ::chmod(native(m_path).constData(), m_mode & ~mode_t(0222)) == 0;
    if (!m_held)
        return;
    // The flag is set only when the bits alone did not stop a write.
    if (!refusesChange())
        m_immutable = setImmutable(true);
    m_active = refusesChange();
}

ReadOnlyPath::~ReadOnlyPath()
{
    release();
}

void ReadOnlyPath::release()
{
    // The flag is cleared first, because while it is set even chmod on the path fails.
    if (m_immutable)
        setImmutable(false);
    if (m_held)
        ::chmod(native(m_path).constData(), m_mode);
    m_immutable = m_held = m_active = false;
}

bool ReadOnlyPath::setImmutable(bool on) const
{
    const int fd = ::open(native(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read, only the immutable bit is changed, and the result is written back, so
    // the other flags survive.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Whether a new file in the folder, or a write to the file, is refused.
bool ReadOnlyPath::refusesChange() const
{
    struct stat st {};
    if (::stat(native(m_path).constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        // The probe file is created exclusively and then removed. Only a permission or read-only
        // error counts as refused; any other error, such as an existing probe, counts as allowed.
        const QByteArray probe = native(m_path + QStringLiteral("/.schreibprobe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == EACCES || errno == EPERM || errno == EROFS;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }
    // Opening for writing without truncation tests the right without changing the content.
    const int fd = ::open(native(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS;
    ::close(fd);
    return false;
}

FolderOutOfReach::FolderOutOfReach(const QString &dir, bool removed)
    : m_dir(dir), m_awayName(dir + QStringLiteral("-weg"))
{
    // The folder is renamed to dir-weg beside itself, and m_away records whether the rename
    // succeeded.
    if (removed)
        m_away = QDir().rename(m_dir, m_awayName);
    else
        m_locked.emplace(m_dir);
}

FolderOutOfReach::~FolderOutOfReach()
{
    restore();
}

bool FolderOutOfReach::restore()
{
    if (m_away)
        m_away = !QDir().rename(m_awayName, m_dir);
    m_locked.reset();
    // The folder counts as back when it is no longer renamed away and is writable again.
    return !m_away && QFileInfo(m_dir).isWritable();
}
