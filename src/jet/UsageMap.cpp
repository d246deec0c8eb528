#include "jet/UsageMap.h"

#include <algorithm>
#include <string>

namespace jet {

namespace {
// Unless the pages are taken as listed, each bitmap is capped by what the file holds, so a
// damaged map cannot make us list pages that do not exist (and the list stays as small as the
// file). A page number past what a pointer can name is never listed.
void collect(const std::uint8_t *bits, std::size_t byteCount, std::uint64_t firstPage,
             std::uint32_t pageCount, UsageMap::PastEnd pastEnd, std::vector<std::uint32_t> &out)
{
    using PastEnd = UsageMap::PastEnd;
    for (std::size_t i = 0; i < byteCount; ++i) {
        std::uint8_t b = bits[i];
        while (b) {
            const int bit = __builtin_ctz(b);
            b &= std::uint8_t(b - 1);
            const std::uint64_t page = firstPage + i * 8 + std::uint64_t(bit);
            if (page >= pageCount && (pastEnd != PastEnd::Listed || page > UINT32_MAX)) {
                if (pastEnd != PastEnd::Damaged)
                    return;
                damaged("a usage map lists page " + std::to_string(page) + " beyond the end of the file (" +
                        std::to_string(pageCount) + " pages)");
            }
            out.push_back(std::uint32_t(page));
        }
    }
}
} // namespace

UsageMap UsageMap::read(const Pages &file, std::uint32_t pointer, PastEnd pastEnd)
{
    UsageMap map;
    map.id = RowId::fromPointer(pointer);
    Bytes row = rowAt(file, map.id, "a usage map");
    if (row.empty())
        damaged("a usage map row is empty");
    if (row[0] == 0) {
        map.kind = Kind::Inline;
        need(row, 0, 5, "an inline usage map");
        map.startPage = le32(row.data() + 1);
        collect(row.data() + 5, row.size() - 5, map.startPage, file.pageCount(), pastEnd, map.pages);
    } else if (row[0] == 1) {
        map.kind = Kind::Reference;
        constexpr std::uint64_t pagesPerBitmap = (PageSize - 4) * 8;
        const std::size_t count = (row.size() - 1) / 4;
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint32_t bitmapPage = le32(row.data() + 1 + 4 * j);
            map.bitmapPages.push_back(bitmapPage);
            if (bitmapPage == 0)
                continue;
            if (pastEnd == PastEnd::LeftOut && j * pagesPerBitmap >= file.pageCount())
                continue; // a bitmap for pages beyond the file maps nothing that exists
            Bytes bitmap = file.page(bitmapPage, PageType::UsageBitmap, "a usage bitmap");
            collect(bitmap.data() + 4, PageSize - 4, j * pagesPerBitmap, file.pageCount(), pastEnd, map.pages);
        }
        std::sort(map.pages.begin(), map.pages.end());
        map.pages.erase(std::unique(map.pages.begin(), map.pages.end()), map.pages.end());
    } else {
        damaged("a usage map has the unknown kind " + std::to_string(row[0]));
    }
    return map;
}

bool UsageMap::contains(std::uint32_t page) const
{
    return std::binary_search(pages.begin(), pages.end(), page);
}

} // namespace jet
