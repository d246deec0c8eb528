#include "jet/Database.h"
#include "jet/Journal.h"

#include "jet/Error.h"
#include "jet/Text.h"

namespace jet {

Database Database::open(const std::string &path, std::u16string_view password)
{
    // An interrupted commit is undone before anything is read, so a reader never sees a
    // half-written post.
    Journal::recover(path);
    return openFile(PageFile::load(path), password);
}

Database Database::fromBytes(std::vector<std::uint8_t> bytes, std::u16string_view password)
{
    return openFile(PageFile::fromBytes(std::move(bytes)), password);
}

Database Database::openFile(PageFile file, std::u16string_view password)
{
    Database db;
    db.header_ = Header::read(file.page(0));
    // A file without a password has nothing to check against; any password opens it, as with
    // Jet itself.
    if (!db.header_.password.empty() && db.header_.password != password)
        throw Error("The password is not a valid password for this database.", Error::Kind::WrongPassword);
    if (db.header_.encodingKey != 0)
        file.decodePages(db.header_.encodingKey);
    db.file_ = std::make_shared<PageFile>(std::move(file));
    db.catalog_ = Catalog::read(db.file_);
    return db;
}

UsageMap Database::freePages() const
{
    return UsageMap::read(*file_, (1u << 8) | 0u, UsageMap::PastEnd::LeftOut);
}

std::vector<std::u16string> Database::tableNames() const
{
    std::vector<std::u16string> names;
    for (const auto &e : catalog_.entries()) {
        if (e.isUserTable())
            names.push_back(e.name);
    }
    return names;
}

bool Database::hasTable(std::u16string_view name) const
{
    return catalog_.findTable(name) != nullptr;
}

Table Database::table(std::u16string_view name) const
{
    const CatalogEntry *e = catalog_.findTable(name);
    if (!e)
        throw Error("The database has no table " + toUtf8(name) + ".");
    return Table(file_, e->name, TableDef::read(*file_, e->definitionPage()));
}

} // namespace jet
