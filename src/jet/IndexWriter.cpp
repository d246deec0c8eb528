/*
 * Keeps an index's B-tree in step with its table by reading every leaf entry and rebuilding the
 * whole tree from a sorted entry list. readEntries follows the leftmost child pointers down to the
 * first leaf, then walks the leaf chain through next links. writeEntries sorts the entries, packs
 * them into leaves, and stacks node levels on top until a single page is left. It then gives every
 * page a number, links siblings, and writes every page. The index's root page and usage map are
 * the state shared between calls: the root keeps its number, and the map must list every page of
 * the tree afterwards.
 */
#include "jet/IndexWriter.h"

#include "jet/Bytes.h"
#include "jet/Error.h"
#include "jet/Index.h"
#include "jet/SortOrder.h"
#include "jet/Text.h"

#include <algorithm>
#include <cstring>

namespace jet {

using namespace wr;

namespace {

constexpr std::size_t kEntryStart = indexpage::EntriesOffset;
constexpr std::size_t kMaskStart = indexpage::MaskOffset;
// At most this many entry bytes go on one page. A single leaf entry may take at most half of this.
constexpr std::size_t kMaxEntryBytes = 3616;

// Zeroes the page first, so the prefix length stays 0 and each entry is stored whole. Entries are
// laid end to end from EntriesOffset, and the mask bit at each entry's end offset is set. For
// example, entries of 10 and 7 bytes set bit 2 of mask byte 1 and bit 1 of mask byte 2. The free
// count is the room left after the last entry.
void writeIndexPage(std::uint8_t *p, bool leaf, std::uint32_t tdef,
                    const std::vector<std::vector<std::uint8_t>> &entries, std::uint32_t prev,
                    std::uint32_t next, std::uint32_t tail)
{
    std::memset(p, 0, PageSize);
    p[0] = leaf ? 0x04 : 0x03;
    p[1] = 0x01;
    put32(p + 4, tdef);
    put32(p + indexpage::PrevOffset, prev);
    put32(p + indexpage::NextOffset, next);
    put32(p + indexpage::TailOffset, tail);
    std::size_t at = 0;
    for (const auto &e : entries) {
        std::memcpy(p + kEntryStart + at, e.data(), e.size());
        at += e.size();
        p[kMaskStart + at / 8] |= std::uint8_t(1u << (at % 8));
    }
    put16(p + 2, std::uint32_t(PageSize - kEntryStart - at));
}

} // namespace

// The stored leaf entry is the key, then the page as 3 big-endian bytes, then the row byte, so it
// is always 4 bytes longer than the key.
std::vector<std::uint8_t> KeyEntry::bytes() const
{
    std::vector<std::uint8_t> b = key;
    appendBigEndian(b, page, 3);
    b.push_back(row);
    return b;
}

// Compares the keys bytewise, and a key that is a prefix of the other sorts first. Equal keys are
// ordered by page, then by row, so duplicate keys still sort into one fixed order.
bool KeyEntry::operator<(const KeyEntry &o) const
{
    int c = std::memcmp(key.data(), o.key.data(), std::min(key.size(), o.key.size()));
    if (c != 0)
        return c < 0;
    if (key.size() != o.key.size())
        return key.size() < o.key.size();
    if (page != o.page)
        return page < o.page;
    return row < o.row;
}

// Checks the index columns in order and returns the first problem found. An empty string means
// every column can be keyed.
std::string IndexWriter::unsupportedReason(const TableDef &t, const RealIndex &ri)
{
    for (const auto &ic : ri.columns) {
        const Column *c = t.columnByNumber(ic.columnNumber);
        if (!c)
            return "an index names a missing column";
        if (!hasIndexKey(c->type))
            return "column '" + toUtf8(c->name) + "' has a type (" + typeName(c->type) +
                   ") whose index keys this program cannot write";
        if ((c->type == ColumnType::Text || c->type == ColumnType::Memo) &&
            (c->sortOrder != SortOrder::GeneralLegacyId || c->sortVersion != SortOrder::GeneralLegacyVersion))
            return "column '" + toUtf8(c->name) + "' is indexed in a sort order (" +
                   std::to_string(c->sortOrder) + " version " + std::to_string(c->sortVersion) +
                   ") this program cannot write keys for";
    }
    return {};
}

// values is indexed by table column position, so each index column's number is mapped to its
// position before the key is encoded in index column order.
std::vector<std::uint8_t> IndexWriter::key(const TableDef &t, const RealIndex &ri,
                                           const std::vector<Value> &values)
{
    std::vector<Value> key;
    key.reserve(ri.columns.size());
    for (const auto &ic : ri.columns) {
        const int at = t.columnPosition(ic.columnNumber);
        if (at < 0)
            damaged("an index names a missing column");
        key.push_back(values[std::size_t(at)]);
    }
    return encodeIndexKey(t, ri, key);
}

// Boolean columns never count as non-null here, so an index made only of Boolean columns is always
// all-null. values[i] must line up with t.columns[i].
bool IndexWriter::allNull(const TableDef &t, const RealIndex &ri, const std::vector<Value> &values)
{
    for (const auto &ic : ri.columns)
        for (std::size_t i = 0; i < t.columns.size(); ++i)
            if (t.columns[i].number == ic.columnNumber && !values[i].isNull() &&
                t.columns[i].type != ColumnType::Boolean)
                return false;
    return true;
}

std::vector<KeyEntry> IndexWriter::readEntries(WriterPages &pages, const TableDef &t, const RealIndex &ri)
{
    auto bad = [&t]() -> void {
        damaged("an index of table '" + toUtf8(t.name) + "' is broken", Damage::InDatabase);
    };
    std::uint32_t page = ri.rootPage;
    // guard caps the steps at the page count, so a cycle in child or next links is reported as
    // damage instead of looping forever.
    std::size_t guard = 0;
    // Down the leftmost path to the first leaf.
    while (true) {
        if (page == 0 || page >= pages.pageCount() || ++guard > pages.pageCount())
            bad();
        const std::uint8_t *p = pages.read(page);
        if (p[0] == 0x04)
            break;
        if (p[0] != 0x03)
            bad();
        const std::vector<IndexEntry> entries = readIndexPage(Bytes(p, PageSize));
        // A node page with no entries has only its tail child, so the descent follows that tail.
        page = entries.empty() ? le32(p + indexpage::TailOffset) : entries.front().child;
    }
    std::vector<KeyEntry> out;
    guard = 0;
    while (page != 0) {
        if (page >= pages.pageCount() || ++guard > pages.pageCount())
            bad();
        const std::uint8_t *p = pages.read(page);
        if (p[0] != 0x04)
            bad();
        for (auto &e : readIndexPage(Bytes(p, PageSize)))
            out.push_back(KeyEntry{std::move(e.key), e.row.page, std::uint8_t(e.row.row)});
        page = le32(p + indexpage::NextOffset);
    }
    return out;
}

void IndexWriter::initRoot(std::uint8_t *page, std::uint32_t tdefPage)
{
    writeIndexPage(page, true, tdefPage, {}, 0, 0, 0);
}

void IndexWriter::writeEntries(WriterPages &pages, const TableDef &t, RealIndex &ri,
                               std::vector<KeyEntry> entries)
{
    // Sorting is needed because leaves are filled in order, and each parent names a child by the
    // child's last entry.
    std::sort(entries.begin(), entries.end());

    struct Built {
        bool leaf;
        std::vector<std::vector<std::uint8_t>> entries;
        std::uint32_t prev = 0, next = 0, tail = 0;
        std::uint32_t page = 0;
        std::vector<std::uint8_t> lastEntry; // the last leaf entry under this page
    };
    auto makeBuilt = [](bool leaf) {
        Built b;
        b.leaf = leaf;
        return b;
    };
    std::vector<std::vector<Built>> levels;

    // Leaves.
    std::vector<Built> leaves;
    {
        Built cur = makeBuilt(true);
        std::size_t used = 0;
        for (const auto &e : entries) {
            std::vector<std::uint8_t> b = e.bytes();
            // This limit also keeps a node's copy of the entry, which is 4 bytes longer, within
            // one page. With no entries at all, one empty leaf results and it becomes the root.
            if (b.size() > kMaxEntryBytes / 2)
                throw Error("An index key of table '" + toUtf8(t.name) + "' is too long.");
            // A new leaf starts when the next entry would not fit. Because used is 0 at that
            // point, the entry always fits on the fresh leaf.
            if (used + b.size() > kMaxEntryBytes) {
                leaves.push_back(std::move(cur));
                cur = makeBuilt(true);
                used = 0;
            }
            used += b.size();
            cur.lastEntry = b;
            cur.entries.push_back(std::move(b));
        }
        leaves.push_back(std::move(cur));
    }
    levels.push_back(std::move(leaves));
    // Node levels until one page is left; a node names its children by their last entry.
    std::vector<std::vector<std::size_t>> groups; // per level above 0: children counts
    // Each node entry costs the child's last entry plus a 4-byte page. For example, three children
    // whose last entries are 1000 bytes each need 1004, 2008 and 3012 bytes, so all three fit
    // under one node. The check count > 0 makes every node take at least one child.
    while (levels.back().size() > 1) {
        std::vector<Built> &below = levels.back();
        std::vector<Built> nodes;
        Built cur = makeBuilt(false);
        std::size_t used = 0;
        std::vector<std::size_t> counts;
        std::size_t count = 0;
        for (std::size_t i = 0; i < below.size(); ++i) {
            std::size_t size = below[i].lastEntry.size() + 4;
            if (used + size > kMaxEntryBytes && count > 0) {
                nodes.push_back(std::move(cur));
                counts.push_back(count);
                cur = makeBuilt(false);
                used = 0;
                count = 0;
            }
            used += size;
            ++count;
            // A node inherits its last child's last entry, so its own parent can name it by that
            // entry.
            cur.lastEntry = below[i].lastEntry;
            cur.entries.push_back({}); // filled once page numbers are known
        }
        nodes.push_back(std::move(cur));
        counts.push_back(count);
        groups.push_back(counts);
        levels.push_back(std::move(nodes));
    }

    // Page numbers: the root keeps its page, the others reuse the index's pages first.
    std::vector<std::uint32_t> old = ri.usageMap ? mapPages(pages, ri.usageMap) : std::vector<std::uint32_t>{};
    std::vector<std::uint32_t> reuse;
    for (std::uint32_t p : old)
        if (p != ri.rootPage && p < pages.pageCount())
            reuse.push_back(p);
    std::size_t reused = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        for (auto &b : levels[l]) {
            // The top level always holds exactly one page, and it takes the root's number, so the
            // root never moves.
            if (l + 1 == levels.size()) {
                b.page = ri.rootPage;
            } else if (reused < reuse.size()) {
                b.page = reuse[reused++];
            } else {
                b.page = allocatePage(pages);
                if (ri.usageMap)
                    mapSet(pages, ri.usageMap, b.page, true);
            }
        }
    }
    // Old pages left over are cleared from the usage map and released.
    for (std::size_t i = reused; i < reuse.size(); ++i) {
        if (ri.usageMap)
            mapSet(pages, ri.usageMap, reuse[i], false);
        releasePage(pages, reuse[i]);
    }
    // The root must be marked in the usage map even if it was missing from it before.
    if (ri.usageMap && !mapTest(pages, ri.usageMap, ri.rootPage))
        mapSet(pages, ri.usageMap, ri.rootPage, true);

    // Links: leaves across their level; nodes only among children of the same parent.
    auto &lv = levels[0];
    for (std::size_t i = 0; i < lv.size(); ++i) {
        lv[i].prev = i > 0 ? lv[i - 1].page : 0;
        lv[i].next = i + 1 < lv.size() ? lv[i + 1].page : 0;
    }
    for (std::size_t l = 1; l < levels.size(); ++l) {
        std::vector<Built> &below = levels[l - 1];
        std::size_t child = 0;
        for (std::size_t n = 0; n < levels[l].size(); ++n) {
            Built &node = levels[l][n];
            std::size_t count = groups[l - 1][n];
            std::vector<std::vector<std::uint8_t>> es;
            for (std::size_t k = 0; k < count; ++k) {
                Built &c = below[child + k];
                // Leaves were already linked across their whole level. Node siblings are linked
                // only within the same parent, and the first and last of each group get 0.
                if (l - 1 > 0) { // node children: links within this parent only
                    c.prev = k > 0 ? below[child + k - 1].page : 0;
                    c.next = k + 1 < count ? below[child + k + 1].page : 0;
                }
                // With two or more children, the last child goes into the tail pointer instead of
                // an entry. For example, with 3 children the node has 2 entries and its tail is
                // the third child. A lone child gets an entry and the tail stays 0.
                if (count >= 2 && k + 1 == count) {
                    node.tail = c.page;
                } else {
                    std::vector<std::uint8_t> e = c.lastEntry;
                    appendBigEndian(e, c.page, 4);
                    es.push_back(std::move(e));
                }
            }
            node.entries = std::move(es);
            child += count;
        }
    }
    // Each page is written with the table's first page as its table-definition page.
    for (const auto &level : levels)
        for (const auto &b : level)
            writeIndexPage(pages.modify(b.page), b.leaf, t.firstPage(), b.entries, b.prev, b.next, b.tail);
}

} // namespace jet
