/*
 * Reads MSysObjects, whose definition sits on page CatalogPage, into a list of CatalogEntry values
 * and looks tables up in that list. read() opens the table through Table, resolves each needed
 * column once, then copies one entry per scanned row. findTable() only searches the entries kept.
 */
#include "jet/Catalog.h"

#include "jet/Table.h"
#include "jet/Text.h"

namespace jet {

Catalog Catalog::read(std::shared_ptr<const Pages> file)
{
    Table objects(file, u"MSysObjects", TableDef::read(*file, CatalogPage));
    auto column = [&](std::u16string_view name) {
        const int at = objects.columnIndex(name);
        if (at < 0)
            damaged("the catalog has no column " + toUtf8(name));
        return std::size_t(at);
    };
    const std::size_t idCol = column(u"Id"), parentCol = column(u"ParentId"), nameCol = column(u"Name"),
                      typeCol = column(u"Type"), flagsCol = column(u"Flags");
    // LvProp is optional. A missing column gives -1 and leaves every entry's properties empty.
    const int propsCol = objects.columnIndex(u"LvProp");
    Catalog catalog;
    for (auto cursor = objects.scan(); cursor.next();) {
        CatalogEntry e;
        const Value &name = cursor.value(nameCol);
        // Rows without a name are skipped, so no entry has a null name.
        if (name.null)
            continue;
        e.name = name.text;
        e.id = std::uint32_t(cursor.value(idCol).integer);
        e.parentId = std::uint32_t(cursor.value(parentCol).integer);
        // Only the low 7 bits are kept, so a stored 0x81 becomes 1, a table.
        e.type = std::uint16_t(cursor.value(typeCol).integer & 0x7F);
        e.flags = std::uint32_t(cursor.value(flagsCol).integer);
        if (propsCol >= 0 && !cursor.value(std::size_t(propsCol)).null)
            e.properties = cursor.value(std::size_t(propsCol)).bytes;
        catalog.entries_.push_back(std::move(e));
    }
    return catalog;
}

const CatalogEntry *Catalog::findTable(std::u16string_view name) const
{
    for (const auto &e : entries_) {
        if (e.isTable() && sameName(e.name, name))
            return &e;
    }
    return nullptr;
}

} // namespace jet
