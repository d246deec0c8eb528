/*
 * Locates rows on Jet data pages through the offset table after the page header, and checks every
 * offset before it hands out any bytes. rowCountOf bounds that table and rowSlotOf turns one entry
 * into a byte range. rowAt and liveRow fetch the page through Pages and cut the row out of it;
 * liveRow also follows an overflow pointer, one step only.
 */
#include "jet/DataPage.h"

#include <string>

namespace jet {

using namespace datapage;

std::uint16_t rowCountOf(Bytes page)
{
    const std::uint16_t count = le16(page.data() + RowCountOffset);
    // On a 4096-byte page the table fits at most (4096 - 14) / 2 = 2041 entries; a larger count
    // would send later entry reads past the page.
    if (FirstRowOffset + std::size_t(count) * 2 > page.size())
        damaged("a data page claims " + std::to_string(count) + " rows, more than fit on it");
    return count;
}

RowSlot rowSlotOf(Bytes page, std::uint16_t row)
{
    const std::uint16_t count = rowCountOf(page);
    if (row >= count)
        damaged("row " + std::to_string(row) + " is named but its page holds " + std::to_string(count) +
                " rows");
    const std::uint8_t *p = page.data();
    RowSlot slot;
    const std::uint16_t raw = le16(p + FirstRowOffset + 2 * row);
    // Rows fill the page from its end backwards, so row 0 ends at the page end and each later row
    // ends where the one before it starts. On a 4096-byte page, entry 0x0F00 for row 0 gives
    // 0x0F00..0x1000, 256 bytes.
    slot.flags = raw & 0xE000;
    slot.start = raw & OffsetMask;
    slot.end = row == 0 ? std::uint16_t(page.size())
                        : std::uint16_t(le16(p + FirstRowOffset + 2 * (row - 1)) & OffsetMask);
    const std::size_t tableEnd = FirstRowOffset + std::size_t(count) * 2;
    // A start that falls inside the offset table itself is refused as well.
    if (slot.start < tableEnd || slot.end > page.size() || slot.start > slot.end)
        damaged("row " + std::to_string(row) + " has offsets " + std::to_string(slot.start) + ".." +
                std::to_string(slot.end) + " outside its page");
    return slot;
}

Bytes rowAt(const Pages &file, RowId id, const char *what)
{
    Bytes page = file.page(id.page, PageType::Data, what);
    const RowSlot slot = rowSlotOf(page, id.row);
    return page.subspan(slot.start, slot.size());
}

std::optional<Bytes> liveRow(const Pages &file, std::uint32_t tdefPage, std::string_view tableName, RowId id,
                             RowId &dataRow)
{
    Bytes page = file.page(id.page, PageType::Data, "a data page");
    if (le32(page.data() + OwnerOffset) != tdefPage)
        damaged("data page " + std::to_string(id.page) + " does not belong to table " + std::string(tableName));
    const RowSlot slot = rowSlotOf(page, id.row);
    // dataRow is set before the deleted check, so it still names the row asked for when nullopt
    // comes back.
    dataRow = id;
    if (slot.deleted())
        return std::nullopt;
    if (!slot.overflow())
        return page.subspan(slot.start, slot.size());
    // The row moved: its header holds [row 1][page 3] of the copy, which carries the deleted
    // flag so that page scans pass it by.
    if (slot.size() < 4)
        damaged("an overflow row is too short for its pointer");
    dataRow = RowId::fromPointer(le32(page.data() + slot.start));
    Bytes target = file.page(dataRow.page, PageType::Data, "an overflow row");
    if (le32(target.data() + OwnerOffset) != tdefPage)
        damaged("an overflow row points into another table");
    const RowSlot moved = rowSlotOf(target, dataRow.row);
    if (moved.overflow())
        damaged("an overflow row points at another overflow row");
    return target.subspan(moved.start, moved.size());
}

} // namespace jet
