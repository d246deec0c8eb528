#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// A file or folder that may not be changed while the object lives, also not by the root user
// the tests may run as: its write bits are taken away and, since root writes past them, the
// file system's immutable flag is set as well (a folder then takes no new file and gives up
// none, a file takes no write). active() tells whether a change is refused now; a test skips
// when it is not (a file system without the flag, no right to set it). The bits and the flag
// go back at release() or with the object.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString &path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath &) = delete;
    ReadOnlyPath &operator=(const ReadOnlyPath &) = delete;

    bool active() const { return m_active; }
    void release();

private:
    bool setImmutable(bool on) const;
    bool refusesChange() const;

    QString m_path;
    mode_t m_mode = 0;
    bool m_held = false;
    bool m_immutable = false;
    bool m_active = false;
};

// A folder out of the program's reach for a while, as when the teacher's data folder goes away
// or loses its write right while the program works: renamed away beside itself (gone) or made
// read-only (ReadOnlyPath). active() tells whether it is out of reach now; restore() puts it
// back, which the object does at its end too, and tells whether the folder is back as it was.
class FolderOutOfReach {
public:
    FolderOutOfReach(const QString &dir, bool removed);
    ~FolderOutOfReach();
    FolderOutOfReach(const FolderOutOfReach &) = delete;
    FolderOutOfReach &operator=(const FolderOutOfReach &) = delete;

    bool active() const { return m_away || (m_locked && m_locked->active()); }
    bool restore();

private:
    QString m_dir;
    QString m_awayName;
    bool m_away = false;
    std::optional<ReadOnlyPath> m_locked;
};
