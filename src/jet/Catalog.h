#pragma once

#include "jet/PageFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// One object of MSysObjects, the catalog every Jet file keeps in the table defined on page 2.
struct CatalogEntry {
    static constexpr std::uint16_t TableType = 1;
    static constexpr std::uint32_t SystemFlags = 0x80000002;

    std::u16string name;
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    std::uint16_t type = 0; // low 7 bits of the stored Type; 1 = table
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> properties; // LvProp: the object's property maps ("MR2"), if any

    // For a table, its id names its first definition page.
    std::uint32_t definitionPage() const { return id & 0x00FFFFFF; }
    bool isTable() const { return type == TableType; }
    bool isUserTable() const { return isTable() && (flags & SystemFlags) == 0; }
};

class Catalog {
public:
    static constexpr std::uint32_t CatalogPage = 2;

    // Reads every object of MSysObjects (of a loaded file or of the pages a writer works on).
    // Throws jet::Error for a damaged catalog.
    static Catalog read(std::shared_ptr<const Pages> file);

    const std::vector<CatalogEntry> &entries() const { return entries_; }
    // The table of that name, system tables included, compared without regard to case; nullptr
    // when absent.
    const CatalogEntry *findTable(std::u16string_view name) const;

private:
    std::vector<CatalogEntry> entries_;
};

} // namespace jet
