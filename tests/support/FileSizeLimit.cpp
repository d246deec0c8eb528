/*
 * Lowers the soft file-size limit for the object's lifetime and ignores SIGXFSZ while it is
 * lowered.
 */
#include "support/FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // If the current limit cannot be read, nothing is changed and active() stays false.
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
        return;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = m_old;
    limited.rlim_cur = rlim_t(bytes);
    m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    // A failed setrlimit puts the old signal handler back.
    if (!m_active)
        std::signal(SIGXFSZ, m_oldHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    release();
}

void FileSizeLimit::release()
{
    if (!m_active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
    m_active = false;
}
