#pragma once

#include "jet/Catalog.h"
#include "jet/Header.h"
#include "jet/PageFile.h"
#include "jet/Table.h"
#include "jet/UsageMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

// An open Jet 4.0 database, read-only.
class Database {
public:
    // Opens the file and checks the password (case-sensitive) before reading anything else.
    // Throws jet::Error for a file that is not Jet 4.0, a damaged file, or a wrong password
    // (its text says "not a valid password").
    static Database open(const std::string &path, std::u16string_view password = {});
    static Database fromBytes(std::vector<std::uint8_t> bytes, std::u16string_view password = {});

    const Header &header() const { return header_; }
    // False for a file whose pages are RC4-encoded: we read it, but never write it.
    bool writable() const { return !file_->encoded(); }
    const PageFile &file() const { return *file_; }
    std::shared_ptr<const PageFile> sharedFile() const { return file_; }
    const Catalog &catalog() const { return catalog_; }

    // The global page map (page 1, row 0): its set pages are the free ones. Pages beyond the end
    // of the file, which Access also marks free, are left out.
    UsageMap freePages() const;

    // The user tables (system tables left out), in catalog order.
    std::vector<std::u16string> tableNames() const;
    // Whether a table (user or system) of that name exists; names compare without regard to case.
    bool hasTable(std::u16string_view name) const;
    // Opens a table (user or system). Throws jet::Error when it does not exist or is damaged.
    Table table(std::u16string_view name) const;

private:
    static Database openFile(PageFile file, std::u16string_view password);

    Header header_;
    std::shared_ptr<PageFile> file_;
    Catalog catalog_;
};

} // namespace jet
