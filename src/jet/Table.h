#pragma once

#include "jet/DataPage.h"
#include "jet/PageFile.h"
#include "jet/RowDecoder.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jet {

// One table of an open database: its definition, its data pages and its rows.
class Table {
public:
    // Reads the rows of def on file: a loaded file or the pages a writer works on.
    Table(std::shared_ptr<const Pages> file, std::u16string name, TableDef def);

    const std::u16string &name() const { return name_; }
    const TableDef &def() const { return *def_; }
    const std::vector<Column> &columns() const { return def_->columns; }
    // Position of the column in columns() (case-insensitive), or -1.
    int columnIndex(std::u16string_view name) const;
    // The table's data pages, ascending (its owned usage map).
    const std::vector<std::uint32_t> &dataPages() const { return dataPages_; }

    // Walks the live rows in page and row order. A row moved to another page by an update
    // (an overflow row) is read in its header row's place; the moved copy itself is skipped.
    // A cursor refers to its Table, which must outlive it; values() is reused from row to row.
    class Cursor {
    public:
        // Moves to the next live row; false at the end.
        bool next();
        const std::vector<Value> &values() const { return values_; }
        const Value &value(std::size_t column) const { return values_[column]; }
        // The row as indexes name it (the header row for an overflow row).
        RowId rowId() const { return rowId_; }
        // Where the row's bytes are (the overflow target for an overflow row).
        RowId dataRowId() const { return dataRowId_; }

    private:
        friend class Table;
        explicit Cursor(const Table &table);
        const Table *table_;
        std::size_t pageIndex_ = 0;
        std::uint32_t row_ = 0;
        RowId rowId_;
        RowId dataRowId_;
        std::vector<Value> values_;
    };
    Cursor scan() const;

    // Reads the row an index or a cursor named. Returns false when that row is deleted.
    bool readRow(RowId id, std::vector<Value> &values) const;

    // Finds the rows whose key equals key (one value per key column, in the index's column
    // order) through the named index. Throws jet::Error when the index does not exist or its
    // key cannot be encoded for a lookup.
    std::vector<RowId> findByIndex(std::u16string_view indexName, std::span<const Value> key) const;

private:
    // The bytes of a live row, following an overflow pointer; empty optional if deleted.
    std::optional<Bytes> liveRow(RowId id, RowId &dataRow) const;

    std::shared_ptr<const Pages> file_;
    std::u16string name_;
    std::shared_ptr<const TableDef> def_;
    std::vector<std::uint32_t> dataPages_;
    std::shared_ptr<const RowDecoder> decoder_;
};

} // namespace jet
