#pragma once

#include <string>

namespace jet {

// Exclusive advisory lock on an open database file. Another copy of the program that tries to
// open the same file for writing gets a clear error instead of silently racing with us.
class FileLock {
public:
    FileLock() = default;
    // Takes the lock on fd (which stays owned by the caller); throws jet::Error naming path when
    // another process (or another open file description of this one) holds it.
    FileLock(int fd, const std::string &path);
    // Takes over the lock that heldFd (owned by another holder in this process, who may let go
    // of it at any time) has on the file: a duplicate of heldFd is kept, so the lock lasts
    // while either of them has it, and the file is never free in between. Throws like the
    // constructor above when heldFd does not have the lock and someone else does.
    static FileLock takeOver(int heldFd, const std::string &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
    bool ownsFd_ = false; // a taken-over lock: its duplicate is closed, never unlocked
};

} // namespace jet
