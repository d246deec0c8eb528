/*
 * Builds the engine's one exception type, and sorts failed system calls into its kinds by their
 * errno value.
 */
#include "jet/Error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace jet {

Error::Error(const std::string &message, Kind kind, int systemError)
    : std::runtime_error(message), kind_(kind), systemError_(systemError)
{
}

Error::Error(const std::string &message, ColumnLimit limit)
    : std::runtime_error(message), kind_(Kind::OutOfRange), limit_(std::move(limit))
{
}

Error::Kind Error::kindOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Kind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Kind::NotWritable;
    // Any other errno stays Other, and the number is still kept in systemError.
    default:
        return Kind::Other;
    }
}

Error Error::ofSystemCall(const std::string &what)
{
    // errno is copied first, because building the message string may change it.
    const int error = errno;
    return Error(what + ": " + std::strerror(error), kindOfErrno(error), error);
}

} // namespace jet
