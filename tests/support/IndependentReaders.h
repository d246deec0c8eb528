#pragma once

// Reads one table of a Jet file with the two independent readers, mdb-export (mdbtools) and
// mdb-reader (node, installed in tests/interop), so a test can check what the program wrote
// without trusting our own engine:
//
//   const auto rows = independentreaders::mdbExport(file, "Foerdermassnahmen");
//   QCOMPARE(rows[0].value("Jahr"), QVariant("2026"));
//
// Each row maps column names to values in one text form for both readers: NULL is a null
// QVariant, dates "yyyy-MM-dd hh:mm:ss", Booleans "1" or "0", numbers as the reader prints
// them, texts as they are. mdb-export prints an empty text as NULL; mdb-reader tells them apart.
// A reader that fails fails the running test (QFAIL) and returns no rows.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace independentreaders {

using Rows = QList<QVariantMap>;

Rows mdbExport(const QString &file, const QString &table);
Rows mdbReader(const QString &file, const QString &table, const QString &password);

// The first row whose column equals value in rows; an empty map when there is none.
QVariantMap rowWhere(const Rows &rows, const QString &column, const QString &value);

} // namespace independentreaders
