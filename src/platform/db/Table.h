#pragma once

#include "platform/db/RowSet.h"

namespace db {

// A whole table of the connection, in its stored row order.
class Table : public RowSet {
public:
    explicit Table(Connection &connection, const QString &tableName = {});

    void setTableName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    // Throws db::Error when the connection is closed or the table does not exist.
    void open();

private:
    QString m_name;
};

} // namespace db
