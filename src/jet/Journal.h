#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// The rollback journal beside a database file ("<file>-journal"). Before the first page of a
// commit is overwritten, the original bytes of every page about to change and the original
// file length are written here and synced; the journal is removed once the new pages are synced.
// A journal found on open therefore means the last commit may be half-written, and putting the
// saved pages back restores the file exactly as it was before that commit. A journal that is
// itself incomplete (the crash hit while it was being written) means the file was never touched.
class Journal {
public:
    struct SavedPage {
        std::uint32_t number;
        const std::uint8_t *bytes; // kPageSize bytes
    };

    static std::string pathFor(const std::string &databasePath);

    // Writes and syncs the journal (and its directory entry). Throws jet::Error on any failure;
    // the database has not been touched then.
    static void write(const std::string &databasePath, std::uint64_t originalSize,
                      const std::vector<SavedPage> &pages);

    // Removes the journal and syncs the directory: from then on the commit is durable.
    static void remove(const std::string &databasePath);

    // Rolls back an interrupted commit on the open, writable file descriptor of the database.
    // Returns true when a journal was found (rolled back or, when incomplete, discarded).
    static bool recover(const std::string &databasePath, int databaseFd);

    // Same, opening the database itself; used before the file is read.
    static bool recover(const std::string &databasePath);

    static bool exists(const std::string &databasePath);
};

// Syncs the directory that holds path, so a created, renamed or removed entry survives a crash.
void syncParentDirectory(const std::string &path);

} // namespace jet
