#pragma once

#include "jet/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct CreateColumn {
    std::string name;
    ColumnType type{};      // none until set: a column without a type is refused
    std::uint16_t size = 0; // characters for text, bytes for binary; 0 = the type's default
    bool required = false;
    bool autoNumber = false;
    std::uint8_t precision = 18, scale = 0; // numeric
};

struct CreateIndex {
    std::string name;
    std::vector<std::string> columns;
    bool primary = false;
    bool unique = false;
};

struct CreateTable {
    std::string name;
    std::vector<CreateColumn> columns;
    std::vector<CreateIndex> indexes;
};

struct CreateSchema {
    std::vector<CreateTable> tables;
};

// New Jet 4.0 databases from nothing but a schema: the header with its database password, the
// global page map, the system tables with their catalog and permission rows, and the tables of
// the schema with their indexes, all empty.
class Create {
public:
    // Writes the database to path, which must not exist yet (written to a temporary file,
    // synced, then moved into place). Throws jet::Error on a bad schema or I/O failure.
    static void database(const std::string &path, const CreateSchema &schema,
                         const std::string &password = {});
    // The database as bytes; creationDate in days since 1899-12-30 (local time).
    static std::vector<std::uint8_t> image(const CreateSchema &schema, const std::string &password,
                                           double creationDate);
    // The RC4 keystream that masks header bytes 0x18..0x97.
    static std::array<std::uint8_t, 128> headerMask();
    // Now, as Jet stores dates.
    static double now();
};

} // namespace jet
