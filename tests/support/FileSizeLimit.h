#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// A full disk, as far as one process can tell: while the object lives, no file of the process
// may grow past bytes (RLIMIT_FSIZE). A write that would cross the limit writes what fits and
// the next one fails with EFBIG, as a full disk fails with ENOSPC; SIGXFSZ is ignored meanwhile
// so that the failure reaches the code instead of ending the test. Ends (and so lets files grow
// again) at release() or with the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit could be set.
    bool active() const { return m_active; }
    void release();

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_active = false;
};
