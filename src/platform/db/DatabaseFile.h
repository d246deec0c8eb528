#pragma once

// Work on a grade database as a whole file, outside any connection: checking that a file is a
// readable database, and putting a new file in place of one whose journal must not outlive it.

#include <QString>

namespace os {
class LockedTemporary;
}

namespace db {

// The rollback journal the engine keeps beside a database file while a change is written.
QString journalFileName(const QString &databaseFile);

// Removes the journal beside databaseFile, if there is one, and syncs the folder. Throws
// db::Error when it cannot be removed.
void removeJournal(const QString &databaseFile);

// Opens file read-only as a Jet 4.0 database with password and reads every row of every user
// table. Throws db::Error when it is no such database, the password does not open it, or any
// part of it cannot be read.
void checkDatabaseFile(const QString &file, const QString &password);

// Puts the complete file newFile in place of databaseFile, as os::replaceWithTemporary does.
// A journal beside databaseFile belongs to the old bytes and would be rolled into the new ones
// at the next open, so it is removed (and the removal synced) just before the rename. Throws
// db::Error; databaseFile is then unchanged and newFile still there.
void replaceDatabaseFile(os::LockedTemporary &newFile, const QString &databaseFile);

} // namespace db
