#pragma once

#include "jet/TableDef.h"
#include "jet/WriterPages.h"

#include <cstdint>
#include <vector>

namespace jet {

// Table definitions on the writer's pages: encoding, chain writing and the counters. They are
// read back by TableDef::read like every other definition.
class WriterTable {
public:
    // The full definition bytes (with the 8-byte page header, before chaining).
    static std::vector<std::uint8_t> encode(const TableDef &table);
    // Writes the definition at table.firstPage(), chaining over further pages as needed (the
    // pages of an existing chain are reused, missing ones allocated, superfluous ones released);
    // table.pages becomes the chain written.
    static void write(WriterPages &pages, TableDef &table);
    // Updates only the counters in place: row count, last autonumber, index entry counts.
    static void writeCounters(WriterPages &pages, const TableDef &table);
};

} // namespace jet
