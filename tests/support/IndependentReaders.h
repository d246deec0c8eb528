#pragma once

// One value of a grade file as the independent readers see it: mdb-export (mdbtools) and
// mdb-reader (node, from tests/interop). Both find the row of Table whose KeyColumn reads Key
// and hand back Column's value as text (mdb-export's text of a Boolean is "1" or "0", mdb-reader's
// "true" or "false"); Ok is false, with the reader's message in Value, when the reader failed
// or found no such row.

#include <QString>

struct ReaderValue {
    bool Ok = false;
    QString Value;
};

ReaderValue MdbExportValue(const QString &File, const QString &Table, const QString &KeyColumn, const QString &Key,
                           const QString &Column);
ReaderValue MdbReaderValue(const QString &File, const QString &Password, const QString &Table,
                           const QString &KeyColumn, const QString &Key, const QString &Column);
