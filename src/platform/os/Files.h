#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace os {

// True when path is a file (or a link to one), not a folder.
bool fileExists(const QString &path);

// A file is in use when someone holds an exclusive lock on it, or when it cannot be opened for
// reading and writing (no permission, or no write permission bit at all: a read-only file).
bool isFileInUse(const QString &path);

// Why a file counts as in use: nobody may write it (no write permission bit, no write
// permission for this user, a read-only file system), or another program holds it locked.
enum class FileUse { Free, WriteProtected, Locked };
FileUse fileUse(const QString &path);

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

class LockedTemporary;
// Copies src into the empty temporary file tmp, with src's permissions and last-write time, for
// replaceWithTemporary to put in place: the file stays locked by tmp through the rename and
// after it, as long as tmp is kept. False with the reason otherwise.
bool copyFileInto(const QString &src, LockedTemporary &tmp, QString *error = nullptr);

// The identity of a file: its device and inode. Invalid when the file is missing.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;
    bool operator==(const FileId &) const = default;
};
FileId fileId(const QString &path);

// An exclusive hold on an existing file. It is the lock every writer of a grade file takes, the
// database engine's own included, so while a hold (or a connection) has the file, no other copy
// of the program connects it, unpacks over it or packs and deletes it. Whoever replaces or
// deletes a file that someone else may hold takes the hold first and acts while it has it: the
// test and the act are one step, never a test and a later act.
class FileHold {
public:
    enum class State { None, Held, Missing, InUse, Failed };

    FileHold() = default;
    // Takes the hold on path at once; see state().
    explicit FileHold(const QString &path);
    ~FileHold();
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    // Held; Missing when path names no file; InUse when another holder has it; Failed with
    // error() when it cannot be opened or locked otherwise.
    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    FileId id() const { return m_id; }
    // The open descriptor of the held file (read-only), -1 when not held.
    int handle() const { return m_fd; }
    // Whether the path still names the held file (nobody renamed another file over it).
    bool stillNamed() const;
    // Deletes the held file while it is held, when its path still names it; the folder is
    // synced. False with the reason otherwise; the hold is let go either way.
    bool removeFile(QString *error = nullptr);
    void release();

private:
    QString m_path;
    int m_fd = -1;
    State m_state = State::None;
    FileId m_id;
    QString m_error;
};

// A hidden temporary file beside a file ("." + its name + "." + the mark kTemporaryMark + six
// characters), held under an exclusive lock from its creation until it is gone or renamed into
// place, so that
// removeStaleTemporaries of this or another process never takes it from its writer. Files
// made from it carry its name with a further suffix and share its lock. The destructor removes
// the file unless it was kept, and only then lets go of the lock.
class LockedTemporary {
public:
    explicit LockedTemporary(const QString &besideFile);
    ~LockedTemporary();
    LockedTemporary(const LockedTemporary &) = delete;
    LockedTemporary &operator=(const LockedTemporary &) = delete;

    // Whether the file was made; error() says why not.
    bool isOpen() const { return m_fd >= 0; }
    QString error() const { return m_error; }
    QString fileName() const { return m_path; }
    // Open for reading and writing; stays open (and locked) until the object goes.
    int handle() const { return m_fd; }
    // The file took another name (it was renamed into place): nothing is left to remove.
    void keep() { m_keep = true; }

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
    bool m_keep = false;
};

// What every temporary file of the program carries after the name it stands beside: no file a
// person names has it, so only the program's own leftovers are ever removed.
inline constexpr char kTemporaryMark[] = "~gvqtmp~";

// Removes the hidden temporary files that writers of file left beside it and that no process
// holds any more (only names with kTemporaryMark): a writer killed while it packed, unpacked or copied the file leaves them, and
// nothing else ever would. A temporary whose lock is held is being written and stays, with every
// file made from it. Returns how many files were removed.
int removeStaleTemporaries(const QString &file);

// Renames from over to (replacing it) and syncs the folder, so the new name survives a crash.
bool renameReplacing(const QString &from, const QString &to, QString *error = nullptr);

// Syncs the folder that holds path, so a created, renamed or removed entry survives a crash.
bool syncFolderOf(const QString &path);

// Writes data to path as copyFileReplacing copies: into a temporary file beside it, synced,
// then renamed over it, so a full disk or any other failure leaves an existing file as it was.
// A replaced file keeps its permissions. False with the reason otherwise.
bool writeFileReplacing(const QString &path, const QByteArray &data, QString *error = nullptr);
// The same for a file that holds secrets: a new file is readable and writable by its owner
// only; a replaced file keeps its permissions, as writeFileReplacing keeps them. A link in
// path's place is replaced by a new file of the owner's only, never given its target's bits.
bool writePrivateFileReplacing(const QString &path, const QByteArray &data, QString *error = nullptr);

// The whole content of the regular file path (a link to one is followed), at most maxSize bytes.
// Anything else is refused without being read and without blocking (a named pipe, a device such
// as /dev/zero, a folder), and so is a larger file; nullopt with the reason then.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, QString *error = nullptr);

// Puts the complete content of tmp in dst's place, as copyFileReplacing does with its copy: the
// file is synced, beforeRename may still abandon it, then it is renamed over dst and the folder
// synced. tmp keeps its mode and times. False with the reason otherwise; dst is then as it was
// and tmp is still there for its owner to remove.
bool replaceWithTemporary(LockedTemporary &tmp, const QString &dst, QString *error = nullptr,
                          const std::function<bool()> &beforeRename = {});

// The German text for an errno value, the one every message that tells a system error uses:
// the causes a teacher meets are named; any other is told by its number.
QString systemErrorText(int error);

// Whether path is the running program's own file.
bool isOwnExecutable(const QString &path);

// The program's version as major.minor.release.build.
QString programVersion();

} // namespace os
