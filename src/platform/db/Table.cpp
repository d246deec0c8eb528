/*
 * Opens a whole table: asks the connection's writer for every row reference of the named table,
 * turns engine errors into db::Error, and hands the rows to openRows.
 */
#include "platform/db/Table.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include "jet/Error.h"
#include "jet/Writer.h"

namespace db {

Table::Table(Connection &connection, const QString &tableName) : RowSet(connection), m_name(tableName) {}

void Table::open()
{
    std::vector<jet::RowRef> rows;
    try {
        rows = connection().writer().rows(m_name.toStdString());
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
    openRows(m_name, std::move(rows));
}

} // namespace db
