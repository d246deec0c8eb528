#pragma once

#include "platform/db/RowSet.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace db {

// The one query form the program runs:
//   SELECT * FROM table [WHERE cond] [ORDER BY column [ASC|DESC]]
// where cond is column = value, joined by AND and grouped in parentheses as one likes. A value
// is a quoted text ('..' or "..", a doubled quote inside), a number, or a parameter :name whose
// value is bound to the query. Values from files or from the user are always bound, never
// written into the text.
struct Condition {
    QString column;
    QVariant value;
    bool operator==(const Condition &) const = default;
};

struct Select {
    QString table;
    QList<Condition> where;
    QString orderBy;
    bool descending = false;
    bool operator==(const Select &) const = default;
};

// Parses the text; parameters take their values from params (by name, without the colon).
// Throws db::Error for anything outside the form above or for a parameter without a value.
Select parseSelect(const QString &sql, const QVariantMap &params = {});

class Query : public RowSet {
public:
    explicit Query(Connection &connection);

    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    void bindValue(const QString &name, const QVariant &value) { m_params.insert(name, value); }
    void clearBindings() { m_params.clear(); }

    // Runs the query: its rows are those of the table that meet the condition, in the order
    // asked for (stable: rows with equal keys keep the table order), else in table order.
    void open();

private:
    QString m_sql;
    QVariantMap m_params;
};

} // namespace db
