#include "jet/Journal.h"

#include "jet/Bytes.h"
#include "jet/Error.h"
#include "jet/FileLock.h"
#include "jet/PageFile.h"
#include "jet/Seam.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace jet {

namespace {

// The layout Journal.h describes: a header, then one entry per saved page, then the checksum.
constexpr char Magic[16] = {'G', 'V', 'Q', '-', 'J', 'E', 'T', '-', 'J', 'O', 'U', 'R', 'N', 'A', 'L', '1'};
constexpr std::size_t MagicOffset = 0;
constexpr std::size_t OriginalSizeOffset = MagicOffset + sizeof Magic; // 8 bytes
constexpr std::size_t PageSizeOffset = OriginalSizeOffset + 8;         // 4 bytes
constexpr std::size_t PageCountOffset = PageSizeOffset + 4;            // 4 bytes
constexpr std::size_t HeaderSize = PageCountOffset + 4;
// An entry: the page's number, then its bytes as they were before the commit.
constexpr std::size_t EntryPageBytesOffset = 4;
constexpr std::size_t EntrySize = EntryPageBytesOffset + PageSize;
constexpr std::size_t ChecksumSize = 8;

constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FnvPrime = 0x100000001b3ULL;

std::uint64_t fnv1a(const std::uint8_t *data, std::size_t n)
{
    std::uint64_t h = FnvOffsetBasis;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= FnvPrime;
    }
    return h;
}

// The length of a journal holding count pages, checksum included.
std::uint64_t journalSize(std::uint64_t count)
{
    return HeaderSize + count * EntrySize + ChecksumSize;
}

// A path as the engine's messages quote it, after the words that name what failed.
std::string quoted(const std::string &path)
{
    return " '" + path + "'";
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The error of a journal that could not be made or removed (errno still set): making and
// removing a file are its folder's permissions, so a refusal names the folder, unless a
// journal was there already and it was the file that refused.
Error folderError(const std::string &what, const std::string &path, bool existed)
{
    Error failed = Error::ofSystemCall(what + quoted(path));
    if ((failed.systemError() == EACCES || failed.systemError() == EPERM) && !existed)
        failed.setFolder(folderOf(path));
    return failed;
}

void writeAll(int fd, const std::uint8_t *data, std::size_t n, std::uint64_t offset, const std::string &path)
{
    while (n > 0) {
        ssize_t w = ::pwrite(fd, data, n, off_t(offset));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw Error::ofSystemCall("Cannot write" + quoted(path));
        }
        data += w;
        n -= std::size_t(w);
        offset += std::uint64_t(w);
    }
}

std::uint64_t syncs = 0;
CommitFaultHandler faultHandler;

void syncFd(int fd, const std::string &path)
{
    ++syncs;
    if (::fsync(fd) != 0)
        throw Error::ofSystemCall("Cannot sync" + quoted(path));
}

// The journal's bytes: header, saved pages, checksum.
std::vector<std::uint8_t> journalBytes(std::uint64_t originalSize,
                                       const std::vector<Journal::SavedPage> &pages)
{
    std::vector<std::uint8_t> buf(std::size_t(journalSize(pages.size())));
    std::memcpy(buf.data() + MagicOffset, Magic, sizeof Magic);
    put64(buf.data() + OriginalSizeOffset, originalSize);
    put32(buf.data() + PageSizeOffset, std::uint32_t(PageSize));
    put32(buf.data() + PageCountOffset, std::uint32_t(pages.size()));
    std::size_t at = HeaderSize;
    for (const Journal::SavedPage &p : pages) {
        put32(buf.data() + at, std::uint32_t(p.number));
        std::memcpy(buf.data() + at + EntryPageBytesOffset, p.bytes, PageSize);
        at += EntrySize;
    }
    put64(buf.data() + at, fnv1a(buf.data(), at));
    return buf;
}

// Whether buf starts with a live journal; then originalSize and count are set.
bool isLive(const std::vector<std::uint8_t> &buf, std::uint64_t &originalSize, std::uint32_t &count)
{
    if (buf.size() < journalSize(0) || std::memcmp(buf.data() + MagicOffset, Magic, sizeof Magic) != 0 ||
        le32(buf.data() + PageSizeOffset) != PageSize)
        return false;
    originalSize = le64(buf.data() + OriginalSizeOffset);
    count = std::uint32_t(le32(buf.data() + PageCountOffset));
    const std::uint64_t expected = journalSize(count);
    const std::uint64_t checksumAt = expected - ChecksumSize;
    return buf.size() >= expected &&
           le64(buf.data() + checksumAt) == fnv1a(buf.data(), std::size_t(checksumAt));
}

std::vector<std::uint8_t> readWhole(int fd)
{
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
    return buf;
}

// Opens (creating) the journal at path with flags, allowing no one more than the database's
// mode allows: a new file is created so, and one left over from earlier loses what it gives
// beyond it, before any page is written into it.
int openJournal(const std::string &path, int flags, mode_t databaseMode)
{
    const mode_t allowed = databaseMode & 0666;
    int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, allowed);
    if (fd < 0) {
        const int error = errno;
        struct stat existing;
        const bool existed = ::lstat(path.c_str(), &existing) == 0;
        errno = error;
        throw folderError("Cannot create the journal", path, existed);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 ||
        ((st.st_mode & 07777 & ~allowed) != 0 && ::fchmod(fd, st.st_mode & allowed) != 0)) {
        const Error failed =
            Error::ofSystemCall("Cannot restrict the permissions of the journal" + quoted(path));
        ::close(fd);
        ::unlink(path.c_str());
        throw failed;
    }
    return fd;
}

mode_t modeOf(int fd, const std::string &path)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw Error::ofSystemCall("Cannot read the permissions of" + quoted(path));
    return st.st_mode;
}

} // namespace

void syncFile(int fd, const std::string &path)
{
    syncFd(fd, path);
}

CommitFaultHandler setCommitFaultHandler(CommitFaultHandler handler)
{
    return exchangeHandler(faultHandler, std::move(handler));
}

void commitStep(CommitStep step)
{
    if (faultHandler)
        faultHandler(step);
}

std::uint64_t Journal::syncCount()
{
    return syncs;
}

void syncParentDirectory(const std::string &path)
{
    const std::string dir = folderOf(path);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw Error::ofSystemCall("Cannot open folder" + quoted(dir));
    ++syncs;
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && errno != EINVAL)
        throw Error::ofSystemCall("Cannot sync folder" + quoted(dir));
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
    const std::vector<std::uint8_t> buf = journalBytes(originalSize, pages);
    struct stat database;
    if (::stat(databasePath.c_str(), &database) != 0)
        throw Error::ofSystemCall("Cannot read the permissions of" + quoted(databasePath));
    int fd = openJournal(path, O_WRONLY | O_TRUNC, database.st_mode);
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

Journal::Journal(const std::string &databasePath, int databaseFd) : path_(pathFor(databasePath))
{
    fd_ = openJournal(path_, O_RDWR | O_TRUNC, modeOf(databaseFd, databasePath));
    try {
        syncParentDirectory(path_);
    } catch (...) {
        close(false);
        throw;
    }
}

Journal::~Journal()
{
    close(false);
}

void Journal::save(std::uint64_t originalSize, const std::vector<SavedPage> &pages)
{
    const std::vector<std::uint8_t> buf = journalBytes(originalSize, pages);
    commitStep(CommitStep::SaveOriginals);
    writeAll(fd_, buf.data(), buf.size(), 0, path_);
    commitStep(CommitStep::SyncJournal);
    syncFd(fd_, path_);
}

void Journal::invalidate()
{
    static const std::uint8_t zeros[HeaderSize] = {};
    commitStep(CommitStep::Invalidate);
    writeAll(fd_, zeros, HeaderSize, 0, path_);
    commitStep(CommitStep::SyncInvalidation);
    syncFd(fd_, path_);
}

void Journal::close(bool keep)
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!keep)
        ::unlink(path_.c_str());
}

bool Journal::recover(const std::string &databasePath, int databaseFd)
{
    const std::string path = pathFor(databasePath);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw Error::ofSystemCall("Cannot open the journal" + quoted(path));
    }
    const std::vector<std::uint8_t> buf = readWhole(fd);
    ::close(fd);

    std::uint64_t originalSize = 0;
    std::uint32_t count = 0;
    if (isLive(buf, originalSize, count)) {
        // The commit may have written any subset of its pages: cut off pages the commit
        // appended (first, which gives their room back on a full disk) and put every saved
        // original back.
        if (::ftruncate(databaseFd, off_t(originalSize)) != 0)
            throw Error::ofSystemCall("Cannot restore the length of" + quoted(databasePath));
        std::size_t at = HeaderSize;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t number = le32(buf.data() + at);
            writeAll(databaseFd, buf.data() + at + EntryPageBytesOffset, PageSize, number * PageSize,
                     databasePath);
            at += EntrySize;
        }
        syncFd(databaseFd, databasePath);
    }
    remove(databasePath);
    return true;
}

void Journal::remove(const std::string &databasePath)
{
    const std::string path = pathFor(databasePath);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw folderError("Cannot remove the journal", path, false);
    syncParentDirectory(path);
}

bool Journal::recover(const std::string &databasePath)
{
    if (!exists(databasePath))
        return false;
    int fd = ::open(databasePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw Error::ofSystemCall("Cannot open the database to roll back its journal" + quoted(databasePath));
    try {
        FileLock lock;
        try {
            lock = FileLock(fd, databasePath);
        } catch (const Error &) {
            // A writer holds the file. Its journal is dead between commits: the file is whole
            // and may be read. A live one belongs to a commit in progress: refuse.
            int jfd = ::open(pathFor(databasePath).c_str(), O_RDONLY | O_CLOEXEC);
            std::vector<std::uint8_t> buf;
            if (jfd >= 0) {
                buf = readWhole(jfd);
                ::close(jfd);
            }
            std::uint64_t size;
            std::uint32_t count;
            if (isLive(buf, size, count))
                throw;
            ::close(fd);
            return false;
        }
        bool r = recover(databasePath, fd);
        ::close(fd);
        return r;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace jet
