// Any byte string as a grade file, read and changed the way the program does it: opened through
// the writer, every table scanned through the database layer's cursor with every field read, then
// one memo of the first row that has one changed and read back. It must end in values or in
// db::Error, never in a crash, an out-of-bounds read, a hang, or a changed value that reads back
// differently.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include "jet/Writer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A table whose column types the target may look at.
class TypedTable : public db::Table {
public:
    using db::Table::Table;
    using db::RowSet::definition;
};

const std::string &scratchPath()
{
    static const std::string path = [] {
        const bool shm = ::access("/dev/shm", W_OK) == 0;
        return std::string(shm ? "/dev/shm" : "/tmp") + "/fuzz_jet_program_" + std::to_string(::getpid()) + ".gvq";
    }();
    return path;
}

bool writeFile(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &path = scratchPath();
    std::remove((path + "-journal").c_str());
    if (!writeFile(path, data, size))
        return 0;
    try {
        db::Connection con;
        con.open(QString::fromStdString(path), QString());
        bool changed = false;
        for (const QString &name : con.tableNames()) {
            TypedTable table(con, name);
            try {
                table.open();
                for (table.first(); !table.eof(); table.next()) {
                    for (const QString &field : table.fieldNames())
                        (void)table.asString(field);
                }
                if (changed || table.recordCount() == 0)
                    continue;
                for (const jet::Column &c : table.definition().columns) {
                    if (c.type != jet::ColumnType::Memo)
                        continue;
                    changed = true;
                    const QString column = QString::fromStdU16String(c.name);
                    const QString text = QStringLiteral("Bemerkung über %1 Zeichen ").arg(size).repeated(int(size % 300));
                    table.first();
                    table.edit();
                    table.setString(column, text);
                    try {
                        table.post();
                    } catch (const db::Error &) {
                        table.cancel();
                        break;
                    }
                    table.close();
                    table.open();
                    table.first();
                    if (table.asString(column) != text)
                        __builtin_trap();
                    break;
                }
            } catch (const db::Error &) {
            }
        }
    } catch (const db::Error &) {
    }
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return 0;
}
