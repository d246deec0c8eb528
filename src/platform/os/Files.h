#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace os {

// The exclusive advisory lock (flock) the program holds on a grade file while it is open.
// Another process's lock, or another lock of this process on the same file, makes lock()
// fail; IsFileInUse sees a held lock as "in use". The lock goes with unlock() or destruction.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens path for reading and writing and locks it without waiting.
    bool lock(const QString &path);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

// True when path is a file (or a link to one), not a folder.
bool fileExists(const QString &path);

// A file is in use when someone holds an exclusive lock on it, or when it cannot be opened for
// reading and writing (no permission, or no write permission bit at all: a read-only file).
bool isFileInUse(const QString &path);

// Whether two paths name the same file (same device and inode); false when either is missing.
bool isSameFile(const QString &a, const QString &b);

// Last-write time in local time; invalid when the file cannot be read.
QDateTime lastWriteTime(const QString &path);
// Whether path can be opened for reading.
bool isReadable(const QString &path);

// Copies src to dst: into a temporary file in dst's folder, synced, then renamed over dst, so
// dst is at every moment either the old file or the whole new one. Permissions and the
// last-write time go with the copy. beforeRename, when given, runs once the copy is complete and
// synced, just before it takes dst's name; when it returns false the copy is abandoned and dst
// stays as it was.
bool copyFileReplacing(const QString &src, const QString &dst, QString *error = nullptr,
                       const std::function<bool()> &beforeRename = {});

// Renames from over to (replacing it) and syncs the folder, so the new name survives a crash.
bool renameReplacing(const QString &from, const QString &to, QString *error = nullptr);

// Syncs the folder that holds path, so a created, renamed or removed entry survives a crash.
bool syncFolderOf(const QString &path);

// Writes data to path as copyFileReplacing copies: into a temporary file beside it, synced,
// then renamed over it, so a full disk or any other failure leaves an existing file as it was.
// A replaced file keeps its permissions. False with the reason otherwise.
bool writeFileReplacing(const QString &path, const QByteArray &data, QString *error = nullptr);

// The system's text for an errno value; a full disk, a full quota and a file too large are
// named in German, since the teacher can do something about them.
QString systemErrorText(int error);

// Whether path is the running program's own file.
bool isOwnExecutable(const QString &path);

// The program's version as major.minor.release.build.
QString programVersion();

} // namespace os
