// Any byte string as a database file: opening, listing, reading every row of every table and
// looking rows up through every index must end in rows or in jet::Error, never in a crash,
// an out-of-bounds read or a hang.
#include "jet/Database.h"
#include "jet/Error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const auto db = jet::Database::fromBytes(std::vector<std::uint8_t>(data, data + size));
        for (const auto &entry : db.catalog().entries()) {
            if (!entry.isTable())
                continue;
            try {
                const jet::Table table = db.table(entry.name);
                std::vector<jet::Value> first;
                for (auto cursor = table.scan(); cursor.next();) {
                    if (first.empty())
                        first = cursor.values();
                }
                for (const auto &logical : table.def().indexes) {
                    const auto &real = table.def().realIndexes[logical.realIndex];
                    std::vector<jet::Value> key;
                    for (const auto &k : real.columns) {
                        const int at = table.def().columnPosition(k.columnNumber);
                        key.push_back(first.empty() ? jet::Value{} : first[std::size_t(at)]);
                        key.back().type = table.def().columns[std::size_t(at)].type;
                    }
                    try {
                        table.findByIndex(logical.name, key);
                    } catch (const jet::Error &) {
                    }
                }
            } catch (const jet::Error &) {
            }
        }
    } catch (const jet::Error &) {
    }
    return 0;
}
