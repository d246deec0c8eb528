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
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

} // namespace jet
