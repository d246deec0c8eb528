#pragma once

#include "jet/FileLock.h"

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
class WriterPages {
public:
    static constexpr std::size_t PageSize = 4096;

    virtual ~WriterPages() = default;
    virtual std::uint32_t pageCount() const = 0;
    // Throws jet::Error for a page beyond the end of the file.
    virtual const std::uint8_t *read(std::uint32_t number) = 0;
    virtual std::uint8_t *modify(std::uint32_t number) = 0;
    // Appends a zeroed page and returns its number. Callers normally go through allocatePage,
    // which also keeps the global page map right.
    virtual std::uint32_t append() = 0;
};

class MemoryPages : public WriterPages {
public:
    std::uint32_t pageCount() const override { return std::uint32_t(pages_.size()); }
    const std::uint8_t *read(std::uint32_t number) override;
    std::uint8_t *modify(std::uint32_t number) override;
    std::uint32_t append() override;
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::array<std::uint8_t, PageSize>> pages_;
};

// An existing database opened for writing: exclusively locked, rolled back first when a journal
// was left behind, every commit atomic and durable.
class WriterFile : public WriterPages {
public:
    explicit WriterFile(const std::string &path);
    ~WriterFile() override;
    WriterFile(const WriterFile &) = delete;
    WriterFile &operator=(const WriterFile &) = delete;

    const std::string &path() const { return path_; }
    std::uint32_t pageCount() const override { return count_; }
    const std::uint8_t *read(std::uint32_t number) override;
    std::uint8_t *modify(std::uint32_t number) override;
    std::uint32_t append() override;

    // Makes every change since the last commit durable: originals to the journal (synced), new
    // pages to the file (synced), journal removed. Inside a group the commit waits for the
    // group's end, so several posts become one.
    void commit();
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
    Page &load(std::uint32_t number);
    void writeOut();

    std::string path_;
    int fd_ = -1;
    FileLock lock_;
    std::uint32_t count_ = 0;          // pages including uncommitted appends
    std::uint32_t committedCount_ = 0; // pages on disk
    std::unordered_map<std::uint32_t, std::unique_ptr<Page>> cache_;
    std::map<std::uint32_t, std::unique_ptr<Page>> originals_; // pages < committedCount_ only
    std::map<std::uint32_t, bool> dirty_;
    int groupDepth_ = 0;
};

// Page-level helpers shared by every writer unit.
namespace wr {

inline std::uint16_t u16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t u32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void put24(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 3; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Rows of a data page (also LVAL and map pages): [start, end) and the flag bits of the slot.
struct RowSlot {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::uint16_t flags = 0; // 0x8000 deleted, 0x4000 overflow
    std::uint16_t size() const { return std::uint16_t(end - start); }
};
constexpr std::uint16_t RowDeleted = 0x8000;
constexpr std::uint16_t RowOverflow = 0x4000;
constexpr std::size_t DataPageHeader = 14;
constexpr std::size_t MaxRowsPerPage = 255;
constexpr std::size_t MaxRowSize = 4060;

int rowCount(const std::uint8_t *page);
// Throws jet::Error when the slot's offsets are out of range.
RowSlot rowSlot(const std::uint8_t *page, int row);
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
