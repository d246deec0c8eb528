#include "jet/WriterPages.h"

#include "jet/Bytes.h"
#include "jet/Error.h"
#include "jet/Journal.h"
#include "jet/UsageMap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace jet {

// ---- MemoryPages -----------------------------------------------------------------------------

const std::uint8_t *MemoryPages::read(std::uint32_t number) const
{
    if (number >= pages_.size())
        throw Error("Page " + std::to_string(number) + " lies beyond the end of the database.");
    return pages_[number].data();
}

std::uint8_t *MemoryPages::modify(std::uint32_t number)
{
    return const_cast<std::uint8_t *>(read(number));
}

std::uint32_t MemoryPages::append()
{
    pages_.emplace_back();
    pages_.back().fill(0);
    return std::uint32_t(pages_.size() - 1);
}

std::vector<std::uint8_t> MemoryPages::bytes() const
{
    std::vector<std::uint8_t> out(pages_.size() * PageSize);
    for (std::size_t i = 0; i < pages_.size(); ++i)
        std::memcpy(out.data() + i * PageSize, pages_[i].data(), PageSize);
    return out;
}

// ---- WriterFile ------------------------------------------------------------------------------

namespace {

bool sameFile(int a, int b)
{
    struct stat sa;
    struct stat sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

WriterFile::WriterFile(const std::string &path, int heldFd) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        throw Error::ofSystemCall("Cannot open the database file '" + path + "' for writing");
    try {
        lock_ = heldFd >= 0 && sameFile(heldFd, fd_) ? FileLock::takeOver(heldFd, path) : FileLock(fd_, path);
        Journal::recover(path, fd_);
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            throw Error("Cannot read the size of '" + path + "'.");
        if (st.st_size < off_t(2 * PageSize) || st.st_size % off_t(PageSize) != 0)
            throw Error("The file '" + path +
                            "' is not a Jet 4.0 database (its size is not a "
                            "whole number of pages).",
                        Error::Kind::Damaged);
        count_ = committedCount_ = std::uint32_t(st.st_size / off_t(PageSize));
    } catch (...) {
        lock_.release();
        ::close(fd_);
        throw;
    }
}

WriterFile::~WriterFile()
{
    // A commit whose originals could not be put back gets one more try; when that fails too, the
    // journal stays live and the next open rolls the file back.
    if (rollback_) {
        try {
            rollBack(*rollback_);
            rollback_.reset();
        } catch (const std::exception &) {
        }
    }
    // The journal goes before the lock, so no other opener ever finds it while we hold the file.
    if (journal_)
        journal_->close(broken());
    lock_.release();
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

void writePage(int fd, std::uint32_t number, const std::uint8_t *data, const std::string &path)
{
    std::size_t done = 0;
    while (done < PageSize) {
        ssize_t w = ::pwrite(fd, data + done, PageSize - done, off_t(number) * off_t(PageSize) + off_t(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw Error::ofSystemCall("Cannot write page " + std::to_string(number) + " of '" + path + "'");
        done += std::size_t(w);
    }
}

} // namespace

WriterFile::Page &WriterFile::load(std::uint32_t number) const
{
    if (number >= count_)
        throw Error("Page " + std::to_string(number) + " lies beyond the end of the database.");
    auto it = cache_.find(number);
    if (it != cache_.end())
        return *it->second;
    // A page read is mostly the first of a walk over the pages after it (a table's rows, an
    // index): the pages on disk up to the next one held come with it in one call, a few at most.
    constexpr std::uint32_t ReadAhead = 16;
    std::uint32_t run = 1;
    while (run < ReadAhead && number + run < committedCount_ && !cache_.count(number + run))
        ++run;
    std::array<std::unique_ptr<Page>, ReadAhead> pages;
    std::array<iovec, ReadAhead> parts{};
    for (std::uint32_t i = 0; i < run; ++i) {
        pages[i] = std::make_unique<Page>();
        parts[i] = {pages[i]->data(), PageSize};
    }
    // All of the first page, as much of the others as the file holds.
    std::size_t got = 0;
    std::uint32_t first = 0;
    while (first < run) {
        ssize_t r = ::preadv(fd_, parts.data() + first, int(run - first),
                             off_t(number) * off_t(PageSize) + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
        for (std::size_t n = std::size_t(r); n > 0 && first < run;) {
            const std::size_t take = std::min(n, parts[first].iov_len);
            parts[first].iov_base = static_cast<std::uint8_t *>(parts[first].iov_base) + take;
            parts[first].iov_len -= take;
            n -= take;
            if (parts[first].iov_len == 0)
                ++first;
        }
    }
    if (first == 0)
        throw Error("Cannot read page " + std::to_string(number) + " of '" + path_ + "'.");
    for (std::uint32_t i = 1; i < first; ++i)
        cache_.emplace(number + i, std::move(pages[i]));
    Page &ref = *pages[0];
    cache_.emplace(number, std::move(pages[0]));
    return ref;
}

const std::uint8_t *WriterFile::read(std::uint32_t number) const
{
    return load(number).data();
}

void WriterFile::throwBroken() const
{
    throw Error("The database file '" + path_ + "' could not be saved (" + rollback_->cause +
                    ") nor put back as it was (" + rollbackError_ +
                    "); it must be closed and opened again before anything else can be changed.",
                rollback_->kind);
}

void WriterFile::refuseWhenBroken()
{
    if (!rollback_)
        return;
    try {
        rollBack(*rollback_);
        rollback_.reset();
        rollbackError_.clear();
        return;
    } catch (const std::exception &e) {
        rollbackError_ = e.what();
    }
    throwBroken();
}

std::uint8_t *WriterFile::modify(std::uint32_t number)
{
    refuseWhenBroken();
    Page &p = load(number);
    if (!dirty_.count(number)) {
        if (number < committedCount_)
            originals_.emplace(number, std::make_unique<Page>(p));
        dirty_[number] = true;
    }
    return p.data();
}

std::uint32_t WriterFile::append()
{
    refuseWhenBroken();
    std::uint32_t n = count_++;
    auto page = std::make_unique<Page>();
    page->fill(0);
    cache_[n] = std::move(page);
    dirty_[n] = true;
    return n;
}

void WriterFile::rollBack(Rollback &r)
{
    commitStep(CommitStep::RollBack);
    std::vector<Journal::SavedPage> saved;
    saved.reserve(r.pages.size());
    for (auto &[n, p] : r.pages)
        saved.push_back({n, p->data()});
    // The file is only touched under a live journal, so a crash in here still rolls back on open.
    if (!r.journalLive) {
        if (!journal_)
            journal_ = std::make_unique<Journal>(path_, fd_);
        journal_->save(r.size, saved);
        r.journalLive = true;
    }
    // The length first: it gives back the room the commit's new pages took.
    if (::ftruncate(fd_, off_t(r.size)) != 0)
        throw Error::ofSystemCall("Cannot restore the length of '" + path_ + "'");
    for (const Journal::SavedPage &p : saved)
        writePage(fd_, p.number, p.bytes, path_);
    syncFile(fd_, path_);
    // The file is as before the commit, which is also what a live journal would restore: a
    // journal that cannot be made dead is removed instead, and the next commit makes a new one.
    try {
        journal_->invalidate();
    } catch (const std::exception &) {
        journal_->close(false);
        journal_.reset();
    }
}

void WriterFile::writeOut()
{
    // The steps keep the numbered invariants of Journal.h in their order; a crash between any
    // two of them leaves what invariant 5 says, which the next open makes whole (invariant 6).
    std::vector<Journal::SavedPage> saved;
    saved.reserve(originals_.size());
    for (auto &[n, p] : originals_)
        saved.push_back({n, p->data()});
    // Invariant 1: the first commit of an open file creates the journal and syncs its folder
    // entry once; it then stays beside the file, so later commits touch no folder entry.
    if (!journal_)
        journal_ = std::make_unique<Journal>(path_, fd_);
    // Invariant 2: the originals and the original length saved and synced before the first page
    // of the file is written or the file grows. Until then the file is untouched: a failure here
    // is an ordinary one.
    try {
        journal_->save(std::uint64_t(committedCount_) * PageSize, saved);
    } catch (...) {
        // Invariant 6, its last case: not a live journal, and the file is untouched, so nothing
        // of it may stay behind; the next commit creates it anew (invariant 1).
        journal_->close(false);
        journal_.reset();
        throw;
    }
    bool journalLive = true;
    try {
        // Invariant 3: the new pages written and the file synced before the journal is touched
        // again.
        for (auto &[n, unused] : dirty_) {
            (void)unused;
            commitStep(CommitStep::WritePage);
            writePage(fd_, n, cache_.at(n)->data(), path_);
        }
        commitStep(CommitStep::SyncFile);
        syncFile(fd_, path_);
        // Invariant 4: the journal made dead (its header zeroed and synced); only then does the
        // commit return. From here on it may be dead already, so a rollback makes it live first.
        journalLive = false;
        journal_->invalidate();
    } catch (const std::exception &e) {
        // Invariant 7: the file may hold part of the commit. It goes back at once, so that no
        // reader, no later commit and no copy of the file ever sees it half-written; the error
        // still reaches the caller. While that fails the writer is broken and refuses changes.
        auto r = std::make_unique<Rollback>();
        r->size = std::uint64_t(committedCount_) * PageSize;
        for (auto &[n, p] : originals_)
            r->pages.emplace(n, std::make_unique<Page>(*p));
        r->journalLive = journalLive;
        r->cause = e.what();
        const auto *error = dynamic_cast<const Error *>(&e);
        r->kind = error ? error->kind() : Error::Kind::Other;
        bool restored = false;
        try {
            rollBack(*r);
            restored = true;
        } catch (const std::exception &failed) {
            rollbackError_ = failed.what();
        }
        if (!restored) {
            rollback_ = std::move(r);
            throwBroken();
        }
        throw;
    }
}

void WriterFile::checkStillNamed() const
{
    // Writing into a file that was removed or replaced while open would succeed and be lost with
    // the unlinked file: the teacher must hear that the change did not reach the grade file.
    struct stat open {};
    struct stat named {};
    if (::fstat(fd_, &open) != 0 || open.st_nlink == 0 || ::stat(path_.c_str(), &named) != 0 ||
        open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        throw Error("The database file '" + path_ +
                        "' was removed or replaced while it was open; the change was not written.",
                    Error::Kind::Replaced);
}

void WriterFile::commit()
{
    refuseWhenBroken();
    if (groupDepth_ > 0 || dirty_.empty())
        return;
    try {
        checkStillNamed();
        writeOut();
    } catch (...) {
        discard();
        throw;
    }
    dirty_.clear();
    originals_.clear();
    committedCount_ = count_;
}

void WriterFile::discard()
{
    for (auto &[n, p] : originals_)
        cache_[n] = std::move(p);
    originals_.clear();
    for (std::uint32_t n = committedCount_; n < count_; ++n)
        cache_.erase(n);
    count_ = committedCount_;
    dirty_.clear();
}

void WriterFile::endGroup()
{
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        commit();
}

void WriterFile::abandonGroup()
{
    groupDepth_ = 0;
    discard();
}

// ---- page and map helpers --------------------------------------------------------------------

namespace wr {

namespace {

std::uint32_t pageOfRef(std::uint32_t ref)
{
    return ref >> 8;
}
int rowOfRef(std::uint32_t ref)
{
    return int(ref & 0xFF);
}

constexpr std::uint32_t kRefPageBits = (PageSize - 4) * 8; // 32736

} // namespace

int freeSpace(const std::uint8_t *page)
{
    return le16(page + 2);
}

void initDataPage(std::uint8_t *page, std::uint32_t tdefPage, bool lval)
{
    std::memset(page, 0, PageSize);
    page[0] = 0x01;
    page[1] = 0x01;
    put16(page + 2, PageSize - datapage::FirstRowOffset);
    if (lval)
        std::memcpy(page + 4, "LVAL", 4);
    else
        put32(page + 4, tdefPage);
}

bool fits(const std::uint8_t *page, std::size_t size)
{
    return rowCount(page) < int(MaxRowsPerPage) && std::size_t(freeSpace(page)) >= size + 2;
}

int addRow(std::uint8_t *page, const std::uint8_t *data, std::size_t size, std::uint16_t flags)
{
    int n = rowCount(page);
    std::size_t top = n == 0 ? PageSize : (le16(page + datapage::FirstRowOffset + 2 * (n - 1)) & 0x1FFF);
    std::size_t start = top - size;
    if (size > 0)
        std::memcpy(page + start, data, size);
    put16(page + datapage::FirstRowOffset + 2 * n, std::uint32_t(start) | flags);
    put16(page + 12, std::uint32_t(n + 1));
    put16(page + 2, std::uint32_t(freeSpace(page) - int(size) - 2));
    return n;
}

void repackPage(std::uint8_t *page, int row, const std::vector<std::uint8_t> &newContents)
{
    int n = rowCount(page);
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(n), std::vector<std::uint8_t>());
    std::vector<std::uint16_t> flags(static_cast<std::size_t>(n), std::uint16_t(0));
    for (int i = 0; i < n; ++i) {
        RowSlot s = rowSlot(page, i);
        flags[std::size_t(i)] = s.flags;
        if (i == row)
            rows[std::size_t(i)] = newContents;
        else
            rows[std::size_t(i)].assign(page + s.start, page + s.end);
    }
    std::size_t total = datapage::FirstRowOffset + 2 * std::size_t(n);
    for (auto &r : rows)
        total += r.size();
    if (total > PageSize)
        throw Error("Internal error: the rows no longer fit their page.");
    std::size_t top = PageSize;
    std::memset(page + datapage::FirstRowOffset + 2 * n, 0, top - datapage::FirstRowOffset - 2 * n);
    for (int i = 0; i < n; ++i) {
        auto &r = rows[std::size_t(i)];
        top -= r.size();
        if (!r.empty())
            std::memcpy(page + top, r.data(), r.size());
        put16(page + datapage::FirstRowOffset + 2 * i, std::uint32_t(top) | flags[std::size_t(i)]);
    }
    put16(page + 2, std::uint32_t(top - datapage::FirstRowOffset - 2 * std::size_t(n)));
}

namespace {

struct MapRow {
    std::uint32_t page;
    int row;
    RowSlot slot;
};

MapRow locateMap(WriterPages &pages, std::uint32_t ref)
{
    MapRow m{pageOfRef(ref), rowOfRef(ref), {}};
    if (m.page >= pages.pageCount())
        damaged("a usage map lies beyond the end of the file", Damage::InDatabase);
    const std::uint8_t *p = pages.read(m.page);
    if (p[0] != 0x01)
        damaged("a usage map reference does not lead to a data page", Damage::InDatabase);
    m.slot = rowSlot(p, m.row);
    if (m.slot.size() < 5)
        damaged("a usage map row is too short", Damage::InDatabase);
    return m;
}

bool bit(const std::uint8_t *bits, std::uint32_t i)
{
    return (bits[i / 8] >> (i % 8)) & 1;
}
void setBit(std::uint8_t *bits, std::uint32_t i, bool on)
{
    if (on)
        bits[i / 8] |= std::uint8_t(1u << (i % 8));
    else
        bits[i / 8] &= std::uint8_t(~(1u << (i % 8)));
}

std::uint32_t newMapPage(WriterPages &pages)
{
    std::uint32_t n = allocatePage(pages);
    std::uint8_t *p = pages.modify(n);
    std::memset(p, 0, PageSize);
    p[0] = 0x05;
    p[1] = 0x01;
    return n;
}

} // namespace

std::vector<std::uint32_t> mapPages(WriterPages &pages, std::uint32_t ref)
{
    // The checks a map must pass before the writer may change it, then the one reading of maps.
    locateMap(pages, ref);
    return UsageMap::read(pages, ref, UsageMap::PastEnd::Listed).pages;
}

bool mapTest(WriterPages &pages, std::uint32_t ref, std::uint32_t page)
{
    MapRow m = locateMap(pages, ref);
    const std::uint8_t *row = pages.read(m.page) + m.slot.start;
    if (row[0] == 0) {
        std::uint32_t start = le32(row + 1);
        std::uint32_t bits = std::uint32_t(m.slot.size() - 5) * 8;
        return page >= start && page - start < bits && bit(row + 5, page - start);
    }
    std::size_t j = page / kRefPageBits;
    if (j >= std::size_t(m.slot.size() - 1) / 4)
        return false;
    std::uint32_t ptr = le32(row + 1 + 4 * j);
    if (ptr == 0 || ptr >= pages.pageCount())
        return false;
    return bit(pages.read(ptr) + 4, page % kRefPageBits);
}

void mapSet(WriterPages &pages, std::uint32_t ref, std::uint32_t page, bool on)
{
    MapRow m = locateMap(pages, ref);
    const std::uint16_t size = m.slot.size();
    const std::uint8_t *row = pages.read(m.page) + m.slot.start;
    if (row[0] == 0) {
        std::uint32_t start = le32(row + 1);
        std::uint32_t window = std::uint32_t(size - 5) * 8;
        if (page >= start && page - start < window) {
            setBit(pages.modify(m.page) + m.slot.start + 5, page - start, on);
            return;
        }
        if (!on)
            return;
        std::vector<std::uint32_t> set = mapPages(pages, ref);
        set.push_back(page);
        auto [lo, hi] = std::minmax_element(set.begin(), set.end());
        std::uint32_t newStart = *lo & ~7u;
        if (*hi - newStart < window) {
            // The pages still fit one window: move it, as Jet does.
            std::uint8_t *w = pages.modify(m.page) + m.slot.start;
            put32(w + 1, newStart);
            std::memset(w + 5, 0, size - 5);
            for (std::uint32_t q : set)
                setBit(w + 5, q - newStart, true);
            return;
        }
        // Too wide for an inline map: turn it into a reference map of the same row length.
        std::size_t k = std::size_t(size - 1) / 4;
        std::vector<std::uint32_t> ptrs(k, 0);
        for (std::uint32_t q : set) {
            std::size_t j = q / kRefPageBits;
            if (j >= k)
                throw Error("The table has grown beyond what its usage map can describe.");
            if (ptrs[j] == 0)
                ptrs[j] = newMapPage(pages);
            setBit(pages.modify(ptrs[j]) + 4, q % kRefPageBits, true);
        }
        std::uint8_t *w = pages.modify(m.page) + m.slot.start;
        std::memset(w, 0, size);
        w[0] = 1;
        for (std::size_t j = 0; j < k; ++j)
            put32(w + 1 + 4 * j, ptrs[j]);
        return;
    }
    if (row[0] != 1)
        damaged("a usage map has an unknown type", Damage::InDatabase);
    std::size_t j = page / kRefPageBits;
    if (j >= std::size_t(size - 1) / 4) {
        if (!on)
            return;
        throw Error("The table has grown beyond what its usage map can describe.");
    }
    std::uint32_t ptr = le32(row + 1 + 4 * j);
    if (ptr == 0) {
        if (!on)
            return;
        ptr = newMapPage(pages);
        put32(pages.modify(m.page) + m.slot.start + 1 + 4 * j, ptr);
    }
    if (ptr >= pages.pageCount() || pages.read(ptr)[0] != 0x05)
        damaged("a usage map page has the wrong type", Damage::InDatabase);
    setBit(pages.modify(ptr) + 4, page % kRefPageBits, on);
}

namespace {

// The global page map (page 1, row 0): a set bit means the page is free. Like Access, it is kept
// covering the whole file and a little beyond, the pages beyond the end marked free.
void globalSet(WriterPages &pages, std::uint32_t page, bool free)
{
    const std::uint8_t *p1 = pages.read(1);
    if (p1[0] != 0x01 || rowCount(p1) < 1)
        damaged("the global page map is missing", Damage::InDatabase);
    RowSlot slot = rowSlot(p1, 0);
    if (slot.size() < 5)
        damaged("the global page map is too short", Damage::InDatabase);
    const std::uint8_t *row = p1 + slot.start;
    if (row[0] == 1) {
        std::size_t j = page / kRefPageBits;
        std::uint32_t ptr = j < std::size_t(slot.size() - 1) / 4 ? le32(row + 1 + 4 * j) : 0;
        if (ptr == 0 || ptr >= pages.pageCount() || pages.read(ptr)[0] != 0x05)
            throw Error("The database has outgrown its global page map; it cannot be written.");
        setBit(pages.modify(ptr) + 4, page % kRefPageBits, free);
        return;
    }
    if (row[0] != 0)
        damaged("the global page map has an unknown type", Damage::InDatabase);
    std::uint32_t start = le32(row + 1);
    std::uint32_t window = std::uint32_t(slot.size() - 5) * 8;
    if (page >= start && page - start < window) {
        setBit(pages.modify(1) + slot.start + 5, page - start, free);
        return;
    }
    if (page < start)
        throw Error("The global page map does not cover page " + std::to_string(page) + ".",
                    Error::Kind::Damaged);
    std::uint32_t needed = page - start + 1;
    std::uint32_t bits = (needed + 511) / 512 * 512;
    std::vector<std::uint8_t> grown(5 + bits / 8, 0);
    std::memcpy(grown.data(), row, slot.size());
    for (std::uint32_t i = window; i < bits; ++i)
        setBit(grown.data() + 5, i, start + i >= pages.pageCount());
    setBit(grown.data() + 5, page - start, free);
    std::size_t used = datapage::FirstRowOffset + 2 * std::size_t(rowCount(p1));
    for (int i = 0; i < rowCount(p1); ++i)
        used += rowSlot(p1, i).size();
    if (used - slot.size() + grown.size() > PageSize)
        throw Error("The database has outgrown its global page map; it cannot be written.");
    repackPage(pages.modify(1), 0, grown);
}

} // namespace

std::uint32_t allocatePage(WriterPages &pages)
{
    std::uint32_t n = pages.append();
    globalSet(pages, n, false);
    return n;
}

void releasePage(WriterPages &pages, std::uint32_t page)
{
    std::memset(pages.modify(page), 0, PageSize);
    globalSet(pages, page, true);
}

} // namespace wr
} // namespace jet
