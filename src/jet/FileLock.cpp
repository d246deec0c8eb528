#include "jet/FileLock.h"

#include "jet/Error.h"

#include <cerrno>
#include <cstring>
#include <sys/file.h>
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
        throw Error("The database file '" + path + "' cannot be locked: " + std::strerror(errno),
                    Error::Kind::Other, errno);
    }
    fd_ = fd;
}

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileLock::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        fd_ = -1;
    }
}

} // namespace jet
