#include "jet/FileLock.h"

#include "jet/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace jet {

FileLock::FileLock(int fd, const std::string &path)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK)
            throw Error("The database file '" + path +
                            "' is in use by another program and cannot be opened for writing.",
                        Error::Kind::InUse);
        throw Error::ofSystemCall("The database file '" + path + "' cannot be locked");
    }
    fd_ = fd;
}

FileLock FileLock::takeOver(int heldFd, const std::string &path)
{
    const int dup = ::fcntl(heldFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
        throw Error::ofSystemCall("The database file '" + path + "' cannot be locked");
    try {
        // The duplicate shares the holder's open file and so its lock: taking it again on the
        // same open file succeeds at once.
        FileLock lock(dup, path);
        lock.ownsFd_ = true;
        return lock;
    } catch (...) {
        ::close(dup);
        throw;
    }
}

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), ownsFd_(std::exchange(other.ownsFd_, false))
{
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        ownsFd_ = std::exchange(other.ownsFd_, false);
    }
    return *this;
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // An unlock would take the lock from the holder it was taken over from as well; closing the
    // duplicate leaves it to them while they still have it.
    if (ownsFd_)
        ::close(fd_);
    else
        ::flock(fd_, LOCK_UN);
    fd_ = -1;
    ownsFd_ = false;
}

} // namespace jet
