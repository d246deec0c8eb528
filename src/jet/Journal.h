#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jet {

// The rollback journal beside a database file ("<file>-journal").
//
// Layout (integers little-endian):
//   header   magic "GVQ-JET-JOURNAL1" (16) | original file length (8) | page size 4096 (4) |
//            number of saved pages n (4)
//   n times  page number (4) | the page's bytes before the commit (4096)
//   checksum FNV-1a 64 over header and saved pages (8)
// A journal is live when it starts with the magic and its checksum matches at the place the
// header names; bytes after the checksum are left over from earlier, longer commits and mean
// nothing. Anything else (an empty file, a zeroed header, a torn write) is a dead journal.
//
// Invariants, in the order a commit relies on them:
//  1. A writer creates the journal at its first commit (after the recovery of 6 at open) and
//     syncs the folder once then; the file stays beside the database while it is open, so no
//     later commit creates, renames or removes a folder entry, and none syncs the folder (unless
//     a failure removed the journal, see 6 and 7: the next commit creates it anew).
//  2. Before the first page of the database is overwritten or the file grows, the journal holds
//     the original bytes of every page the commit changes and the original length, and is
//     synced (first sync; the first commit of an open file adds the folder sync of 1).
//  3. The new pages are written and the database is synced (second sync) before the journal is
//     touched again.
//  4. The journal is made dead by zeroing its header, and synced (third sync); only then does
//     the commit return. Three syncs per commit, none of them of the folder.
//  5. A crash therefore leaves: before 2 completes, an untouched database (live or dead journal,
//     both mean the same); between 2 and 4, a live journal whose rollback restores the database
//     exactly as before the commit; during 4, a live journal (rolled back: the commit, which
//     had not returned, is undone) or a dead one (the commit stays); after 4, a dead journal.
//  6. Opening the database for writing, or for reading when no writer holds it, rolls a live
//     journal back (length restored, saved pages written, database synced) and removes the
//     journal file; a dead journal is just removed. Both happen only under the file's lock;
//     a dead journal under a writer's lock is that writer's and is left alone.
//     A commit whose journal cannot be written (step 2 fails) removes the journal file again;
//     the database is untouched, and the next commit creates it anew.
//  7. A commit that fails after the database may have been written (steps 3 and 4) rolls the
//     file back at once, from the originals it still holds, and then reports its failure: the
//     journal made live again first when the commit got as far as zeroing it (a crash during the
//     rollback is then rolled back on open like any other), the length restored, the originals
//     written, the database synced, and the journal made dead again (removed when that fails:
//     it described the file as it now is). So the file equals its state before the commit as
//     soon as the commit returns, and the writer goes on. While this rollback fails the writer
//     refuses every change, trying the rollback again first each time and once more when it is
//     closed; a writer closed with the rollback still failing keeps its live journal, and the
//     next open rolls back. A writer closed normally removes its dead journal (a crash before the
//     removal leaves a dead one, see 6).
class Journal {
public:
    struct SavedPage {
        std::uint32_t number;
        const std::uint8_t *bytes; // 4096 bytes
    };

    static std::string pathFor(const std::string &databasePath);

    // Writes a live journal file whole and syncs it and its folder entry: what a commit leaves
    // after invariant 2 (for tests and tools that stage an interrupted commit).
    static void write(const std::string &databasePath, std::uint64_t originalSize,
                      const std::vector<SavedPage> &pages);

    // Removes the journal beside a database that no writer holds (a copy put in its place makes
    // it meaningless) and syncs the folder.
    static void remove(const std::string &databasePath);

    // Rolls back an interrupted commit on the open, writable and locked file descriptor of the
    // database (invariant 6). Returns true when a journal was found.
    static bool recover(const std::string &databasePath, int databaseFd);

    // Same, opening and locking the database itself; used before the file is read. A journal
    // under another writer's lock is left alone when it is dead, and refused (the database is
    // being written) when it is live.
    static bool recover(const std::string &databasePath);

    static bool exists(const std::string &databasePath);

    // How many times the engine has synced a file or folder in this process (for measurements).
    static std::uint64_t syncCount();

    // Creates the journal of a database open for writing (invariant 1), databaseFd being its
    // open file. The journal holds the originals of changed pages, so it gets no permission
    // that the database itself does not give. Throws jet::Error when it cannot be created.
    Journal(const std::string &databasePath, int databaseFd);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    // Invariant 2: the originals written and synced.
    void save(std::uint64_t originalSize, const std::vector<SavedPage> &pages);
    // Invariant 4: the header zeroed and synced.
    void invalidate();
    // Closes the journal; removes its file unless keep (invariant 7).
    void close(bool keep);

private:
    std::string path_;
    int fd_ = -1;
};

// The steps of a commit, in order, and the rollback of a commit that failed after writing
// (invariant 7; also tried again while the writer refuses changes and on its close). A test may
// make any of them fail (or stop the process there) through the fault handler, which is called
// just before the step; WritePage is called before each page written.
enum class CommitStep {
    SaveOriginals,
    SyncJournal,
    WritePage,
    SyncFile,
    Invalidate,
    SyncInvalidation,
    RollBack
};
using CommitFaultHandler = std::function<void(CommitStep)>;
// Installs the handler (an empty one removes it) and returns the previous one. A handler that
// throws jet::Error makes that step fail as an I/O error would.
CommitFaultHandler setCommitFaultHandler(CommitFaultHandler handler);
// Calls the installed handler, if any.
void commitStep(CommitStep step);

// Syncs an open file (counted in Journal::syncCount); throws jet::Error naming path on failure.
void syncFile(int fd, const std::string &path);

// Syncs the directory that holds path, so a created, renamed or removed entry survives a crash.
void syncParentDirectory(const std::string &path);

} // namespace jet
