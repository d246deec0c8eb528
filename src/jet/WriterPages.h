#pragma once

#include "jet/DataPage.h"
#include "jet/Error.h"
#include "jet/FileLock.h"
#include "jet/Journal.h"
#include "jet/PageFile.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace jet {

// The pages a writer works on. Creation builds a new database in memory; changes to an
// existing file go through WriterFile, which commits them under the rollback journal.
class WriterPages : public Pages {
public:
    // Throws jet::Error for a page beyond the end of the file.
    virtual const std::uint8_t *read(std::uint32_t number) const = 0;
    virtual std::uint8_t *modify(std::uint32_t number) = 0;
    // Appends a zeroed page and returns its number. Callers normally go through allocatePage,
    // which also keeps the global page map right.
    virtual std::uint32_t append() = 0;
};

class MemoryPages : public WriterPages {
public:
    std::uint32_t pageCount() const override { return std::uint32_t(pages_.size()); }
    const std::uint8_t *read(std::uint32_t number) const override;
    std::uint8_t *modify(std::uint32_t number) override;
    std::uint32_t append() override;
    std::vector<std::uint8_t> bytes() const;

private:
    const std::uint8_t *pageData(std::uint32_t number) const override { return read(number); }
    std::vector<std::array<std::uint8_t, PageSize>> pages_;
};

// An existing database opened for writing: exclusively locked, rolled back first when a journal
// was left behind, every commit atomic and durable.
class WriterFile : public WriterPages {
public:
    // heldFd, when not -1, is a descriptor through which this process holds the file's lock
    // already (a file put in place under its lock): the writer takes that lock over, so the file
    // is never free between its holder and the writer. A descriptor of another file is not used.
    explicit WriterFile(const std::string &path, int heldFd = -1);
    ~WriterFile() override;
    WriterFile(const WriterFile &) = delete;
    WriterFile &operator=(const WriterFile &) = delete;

    const std::string &path() const { return path_; }
    std::uint32_t pageCount() const override { return count_; }
    const std::uint8_t *read(std::uint32_t number) const override;
    std::uint8_t *modify(std::uint32_t number) override;
    std::uint32_t append() override;

    // Makes every change since the last commit durable: originals to the journal (synced), new
    // pages to the file (synced), journal made dead (synced); see Journal.h. Inside a group the
    // commit waits for the group's end, so several posts become one. A commit that fails after
    // the file may have been written puts the originals back at once and still throws; the
    // writer goes on when that succeeded. While the originals cannot be put back the writer is
    // broken: every change tries them again first and is refused while that fails, and closing
    // tries once more (the journal stays live when it fails, for the next open). A file that its
    // path no longer names (removed, or replaced while open) takes no commit: refused as
    // Replaced before anything is written, the changes dropped.
    void commit();
    bool broken() const { return rollback_ != nullptr; }
    // Forgets every change since the last commit (the file was not touched by them).
    void discard();
    bool hasChanges() const { return !dirty_.empty(); }

    void beginGroup() { ++groupDepth_; }
    // Ends the innermost group; the outermost end commits everything of the group.
    void endGroup();
    // Ends every group and discards its changes.
    void abandonGroup();
    bool inGroup() const { return groupDepth_ > 0; }

private:
    using Page = std::array<std::uint8_t, PageSize>;
    const std::uint8_t *pageData(std::uint32_t number) const override { return read(number); }
    Page &load(std::uint32_t number) const;
    void writeOut();
    // Throws (Replaced) when path_ no longer names the open file: removed, or another put in its
    // place.
    void checkStillNamed() const;
    // Puts the originals of a failed commit back while the writer is broken; throws (the
    // refusal) when that fails again.
    void refuseWhenBroken();
    [[noreturn]] void throwBroken() const;

    // What a failed commit must undo: the file's length and page bytes before it.
    struct Rollback {
        std::uint64_t size = 0;
        std::map<std::uint32_t, std::unique_ptr<Page>> pages;
        bool journalLive = true; // false once the commit may have begun to zero the journal
        std::string cause;       // why the commit failed
        Error::Kind kind = Error::Kind::Other;
    };
    // Writes the originals back, restores the length and syncs the file, first making the journal
    // live again when the commit got as far as invalidating it; then makes the journal dead
    // (removing it when even that fails). Throws when the file could not be restored.
    void rollBack(Rollback &r);

    std::string path_;
    int fd_ = -1;
    FileLock lock_;
    std::uint32_t count_ = 0;          // pages including uncommitted appends
    std::uint32_t committedCount_ = 0; // pages on disk
    mutable std::unordered_map<std::uint32_t, std::unique_ptr<Page>> cache_;
    std::map<std::uint32_t, std::unique_ptr<Page>> originals_; // pages < committedCount_ only
    std::map<std::uint32_t, bool> dirty_;
    int groupDepth_ = 0;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<Rollback> rollback_; // a failed commit not yet undone in the file
    std::string rollbackError_;          // why undoing it failed last
};

// Page-level helpers shared by every writer unit.
namespace wr {

constexpr std::size_t MaxRowsPerPage = 255;
constexpr std::size_t MaxRowSize = 4060;

// The row count and rows of a data, LVAL or map page, checked like every reader checks them.
inline int rowCount(const std::uint8_t *page)
{
    return rowCountOf(Bytes(page, PageSize));
}
inline RowSlot rowSlot(const std::uint8_t *page, int row)
{
    return rowSlotOf(Bytes(page, PageSize), std::uint16_t(row));
}
int freeSpace(const std::uint8_t *page);
// Initialises a data page (tdef = owning table; for LVAL pages pass lval = true).
void initDataPage(std::uint8_t *page, std::uint32_t tdefPage, bool lval = false);
// Appends a row; returns its row number. The caller checked the room.
int addRow(std::uint8_t *page, const std::uint8_t *data, std::size_t size, std::uint16_t flags = 0);
bool fits(const std::uint8_t *page, std::size_t size);
// Rewrites the rows of a page downward from its end in row-number order, keeping every row
// number and flag, with new contents for some rows (empty optional = keep).
void repackPage(std::uint8_t *page, int row, const std::vector<std::uint8_t> &newContents);

// Usage maps ("set" means owned for table maps and free for the global map).
std::vector<std::uint32_t> mapPages(WriterPages &pages, std::uint32_t ref);
bool mapTest(WriterPages &pages, std::uint32_t ref, std::uint32_t page);
void mapSet(WriterPages &pages, std::uint32_t ref, std::uint32_t page, bool on);

// Takes a new page (appended at the end of the file) and clears its free bit in the global map.
std::uint32_t allocatePage(WriterPages &pages);
// Gives a page back: zeroed and marked free in the global map.
void releasePage(WriterPages &pages, std::uint32_t page);

} // namespace wr

} // namespace jet
