#pragma once

#include <QString>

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
