#pragma once

#include "jet/Bytes.h"
#include "jet/PageFile.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace jet {

// Data page layout: [01 01][free 2][tdef page or "LVAL" 4][0 4][row count 2][row offsets 2 each].
namespace datapage {
constexpr std::size_t FreeOffset = 2;
constexpr std::size_t OwnerOffset = 4;
constexpr std::size_t RowCountOffset = 12;
constexpr std::size_t FirstRowOffset = 14;
constexpr std::uint16_t DeletedFlag = 0x8000;
constexpr std::uint16_t OverflowFlag = 0x4000;
constexpr std::uint16_t OffsetMask = 0x1FFF;
} // namespace datapage

// Where a row lies on its page: [start, end) and the flag bits of its offset entry.
struct RowSlot {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::uint16_t flags = 0;

    bool deleted() const { return flags & datapage::DeletedFlag; }
    bool overflow() const { return flags & datapage::OverflowFlag; }
    std::uint16_t size() const { return std::uint16_t(end - start); }
};

// A row address as Jet stores it in pointers: row number in the low byte, page above.
struct RowId {
    std::uint32_t page = 0;
    std::uint16_t row = 0;

    static RowId fromPointer(std::uint32_t pointer) { return {pointer >> 8, std::uint16_t(pointer & 0xFF)}; }
    bool operator==(const RowId &) const = default;
};

// The row count of a data page; throws when its offset table would not fit the page.
std::uint16_t rowCountOf(Bytes page);

// Row `row` of a data page; the row lies between its own offset and the previous row's
// (or the page end). Throws jet::Error for a row number beyond the count or offsets that do not
// describe a range inside the page.
RowSlot rowSlotOf(Bytes page, std::uint16_t row);

// The bytes of the row a pointer names (usage maps, long values): checks the page is a data
// page and the row exists. Flags are not examined.
Bytes rowAt(const Pages &file, RowId id, const char *what);

// The bytes of a live row of the table whose definition starts on tdefPage, following an
// overflow pointer to the moved copy (dataRow names where the bytes are); nullopt when the row
// is deleted. Throws jet::Error for a row outside its page, a data page of another table, or
// an overflow pointer that leads nowhere sound.
std::optional<Bytes> liveRow(const Pages &file, std::uint32_t tdefPage, std::string_view tableName, RowId id,
                             RowId &dataRow);

} // namespace jet
