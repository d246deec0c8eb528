#include "jet/Journal.h"

#include "jet/Error.h"
#include "jet/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr std::size_t kPage = 4096;
constexpr char kMagic[16] = {'G', 'V', 'Q', '-', 'J', 'E', 'T', '-', 'J', 'O', 'U', 'R', 'N', 'A', 'L', '1'};
constexpr std::size_t kHeader = 16 + 8 + 4 + 4;

std::uint64_t fnv1a(const std::uint8_t *data, std::size_t n, std::uint64_t h)
{
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

void putLE(std::uint8_t *p, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint64_t getLE(const std::uint8_t *p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::string sysError(const std::string &what, const std::string &path)
{
    return what + " '" + path + "': " + std::strerror(errno);
}

void writeAll(int fd, const std::uint8_t *data, std::size_t n, std::uint64_t offset, const std::string &path)
{
    while (n > 0) {
        ssize_t w = ::pwrite(fd, data, n, off_t(offset));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw Error(sysError("Cannot write", path), Error::kindOfErrno(errno));
        }
        data += w;
        n -= std::size_t(w);
        offset += std::uint64_t(w);
    }
}

void syncFd(int fd, const std::string &path)
{
    if (::fsync(fd) != 0)
        throw Error(sysError("Cannot sync", path), Error::kindOfErrno(errno));
}

} // namespace

void syncParentDirectory(const std::string &path)
{
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error(sysError("Cannot open folder", dir), Error::kindOfErrno(errno));
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && errno != EINVAL)
        throw Error(sysError("Cannot sync folder", dir), Error::kindOfErrno(errno));
}

std::string Journal::pathFor(const std::string &databasePath)
{
    return databasePath + "-journal";
}

bool Journal::exists(const std::string &databasePath)
{
    struct stat st;
    return ::stat(pathFor(databasePath).c_str(), &st) == 0;
}

void Journal::write(const std::string &databasePath, std::uint64_t originalSize,
                    const std::vector<SavedPage> &pages)
{
    const std::string path = pathFor(databasePath);
    std::vector<std::uint8_t> buf(kHeader + pages.size() * (4 + kPage) + 8);
    std::memcpy(buf.data(), kMagic, 16);
    putLE(buf.data() + 16, originalSize, 8);
    putLE(buf.data() + 24, kPage, 4);
    putLE(buf.data() + 28, pages.size(), 4);
    std::size_t at = kHeader;
    for (const SavedPage &p : pages) {
        putLE(buf.data() + at, p.number, 4);
        std::memcpy(buf.data() + at + 4, p.bytes, kPage);
        at += 4 + kPage;
    }
    putLE(buf.data() + at, fnv1a(buf.data(), at, 0xcbf29ce484222325ULL), 8);

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error(sysError("Cannot create the journal", path), Error::kindOfErrno(errno));
    try {
        writeAll(fd, buf.data(), buf.size(), 0, path);
        syncFd(fd, path);
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        throw;
    }
    ::close(fd);
    syncParentDirectory(path);
}

void Journal::remove(const std::string &databasePath)
{
    const std::string path = pathFor(databasePath);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error(sysError("Cannot remove the journal", path), Error::kindOfErrno(errno));
    syncParentDirectory(path);
}

bool Journal::recover(const std::string &databasePath, int databaseFd)
{
    const std::string path = pathFor(databasePath);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw Error(sysError("Cannot open the journal", path), Error::kindOfErrno(errno));
    }
    std::vector<std::uint8_t> buf;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        buf.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < buf.size()) {
            ssize_t r = ::pread(fd, buf.data() + got, buf.size() - got, off_t(got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += std::size_t(r);
        }
        buf.resize(got);
    }
    ::close(fd);

    bool complete = false;
    std::uint64_t originalSize = 0;
    std::uint32_t count = 0;
    if (buf.size() >= kHeader + 8 && std::memcmp(buf.data(), kMagic, 16) == 0 &&
        getLE(buf.data() + 24, 4) == kPage) {
        originalSize = getLE(buf.data() + 16, 8);
        count = std::uint32_t(getLE(buf.data() + 28, 4));
        std::size_t expected = kHeader + std::size_t(count) * (4 + kPage) + 8;
        if (buf.size() == expected &&
            getLE(buf.data() + expected - 8, 8) == fnv1a(buf.data(), expected - 8, 0xcbf29ce484222325ULL))
            complete = true;
    }
    if (complete) {
        // The commit may have written any subset of its pages: put every saved original back
        // and cut off pages the commit appended.
        std::size_t at = kHeader;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t number = getLE(buf.data() + at, 4);
            writeAll(databaseFd, buf.data() + at + 4, kPage, number * kPage, databasePath);
            at += 4 + kPage;
        }
        if (::ftruncate(databaseFd, off_t(originalSize)) != 0)
            throw Error(sysError("Cannot restore the length of", databasePath), Error::kindOfErrno(errno));
        syncFd(databaseFd, databasePath);
    }
    remove(databasePath);
    return true;
}

bool Journal::recover(const std::string &databasePath)
{
    if (!exists(databasePath))
        return false;
    int fd = ::open(databasePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw Error(sysError("Cannot open the database to roll back its journal", databasePath),
                    Error::kindOfErrno(errno));
    try {
        // A journal under a live writer's lock belongs to a commit in progress: leave it alone.
        FileLock lock(fd, databasePath);
        bool r = recover(databasePath, fd);
        ::close(fd);
        return r;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace jet
