#pragma once

#include "jet/DataPage.h"
#include "jet/PageFile.h"

#include <cstdint>
#include <vector>

namespace jet {

// A usage map: the set of pages a table, index or long-value column owns (or, for the global
// map, the free pages). It lives in one row of a map page; `id` is that row.
struct UsageMap {
    enum class Kind : std::uint8_t { Inline = 0, Reference = 1 };

    RowId id;
    Kind kind = Kind::Inline;
    std::uint32_t startPage = 0;            // inline: page of bit 0
    std::vector<std::uint32_t> bitmapPages; // reference: the 0x05 pages, 0 where absent
    std::vector<std::uint32_t> pages;       // the set pages, ascending

    // What a map that lists pages beyond the end of the file means. For a reader it is damage
    // (the file was cut short), except in the global map, which Access sizes past the end and
    // marks that tail free: those pages are left out. The writer takes the pages as listed and
    // passes by the ones it cannot use, so that changing a map keeps what it found there.
    enum class PastEnd : std::uint8_t { Damaged, LeftOut, Listed };

    // Reads the map a pointer (row | page << 8) names.
    static UsageMap read(const Pages &file, std::uint32_t pointer, PastEnd pastEnd = PastEnd::Damaged);
    bool contains(std::uint32_t page) const;
};

} // namespace jet
