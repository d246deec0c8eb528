/*
 * Reads one table's rows through a shared Pages. The constructor reads the data-page list from the
 * owned usage map once. A Cursor walks that list page by page and row by row, readRow fetches one
 * row by id, and findByIndex encodes a key for a named index and looks up its entries. Every row
 * read goes through the single RowDecoder built from the definition.
 */
#include "jet/Table.h"

#include "jet/Error.h"
#include "jet/Index.h"
#include "jet/Text.h"
#include "jet/UsageMap.h"

namespace jet {

using namespace datapage;

Table::Table(std::shared_ptr<const Pages> file, std::u16string name, TableDef def)
    : file_(std::move(file)), name_(std::move(name)), def_(std::make_shared<const TableDef>(std::move(def)))
{
    // def_ lives on the heap, so the decoder's pointer to it stays valid when the Table is copied
    // or moved.
    decoder_ = std::make_shared<const RowDecoder>(*def_);
    dataPages_ = UsageMap::read(*file_, def_->ownedMap).pages;
}

int Table::columnIndex(std::u16string_view name) const
{
    for (std::size_t i = 0; i < def_->columns.size(); ++i) {
        if (sameName(def_->columns[i].name, name))
            return int(i);
    }
    return -1;
}

std::optional<Bytes> Table::liveRow(RowId id, RowId &dataRow) const
{
    return jet::liveRow(*file_, def_->firstPage(), toUtf8(name_), id, dataRow);
}

Table::Cursor::Cursor(const Table &table) : table_(&table) {}

Table::Cursor Table::scan() const
{
    return Cursor(*this);
}

bool Table::Cursor::next()
{
    const Table &t = *table_;
    // The position is pageIndex_ and row_; the page is fetched and its type checked again for each
    // row.
    while (pageIndex_ < t.dataPages_.size()) {
        const std::uint32_t pageNo = t.dataPages_[pageIndex_];
        Bytes page = t.file_->page(pageNo, PageType::Data, "a data page");
        const std::uint16_t count = rowCountOf(page);
        // Once past a page's last row, the cursor moves to row 0 of the next page, so an empty
        // page is simply passed over.
        if (row_ >= count) {
            ++pageIndex_;
            row_ = 0;
            continue;
        }
        rowId_ = {pageNo, std::uint16_t(row_++)};
        auto row = t.liveRow(rowId_, dataRowId_);
        // Rows that liveRow reports as not live are skipped without ending the scan.
        if (!row)
            continue;
        t.decoder_->decodeRow(*t.file_, *row, values_);
        return true;
    }
    return false;
}

bool Table::readRow(RowId id, std::vector<Value> &values) const
{
    RowId dataRow;
    auto row = liveRow(id, dataRow);
    if (!row)
        return false;
    decoder_->decodeRow(*file_, *row, values);
    return true;
}

std::vector<RowId> Table::findByIndex(std::u16string_view indexName, std::span<const Value> key) const
{
    const LogicalIndex *logical = def_->index(indexName);
    if (!logical)
        throw Error("The table " + toUtf8(name_) + " has no index " + toUtf8(indexName) + ".");
    // The logical index names the real index, whose definition the key is encoded against and
    // whose entries are searched.
    const RealIndex &real = def_->realIndexes[logical->realIndex];
    const std::vector<std::uint8_t> encoded = encodeIndexKey(*def_, real, key);
    return findIndexEntries(*file_, *def_, real, encoded);
}

} // namespace jet
