/*
 * Whole-file database helpers that turn Qt paths into the engine's native byte paths and turn
 * engine failures into db::Error. checkDatabaseFile proves a file readable by scanning each table
 * to its end. replaceDatabaseFile hands removeJournal to os::replaceWithTemporary as its step
 * before the rename, and it records a journal failure so that this failure, rather than the
 * generic replacement message, reaches the caller.
 */
#include "platform/db/DatabaseFile.h"

#include "platform/db/DbError.h"
#include "platform/os/Files.h"

#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/Writer.h"

#include <QFile>

#include <optional>

namespace db {

namespace {

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString journalFileName(const QString &databaseFile)
{
    return QFile::decodeName(QByteArray::fromStdString(jet::Writer::journalPath(nativePath(databaseFile))));
}

void checkDatabaseFile(const QString &file, const QString &password)
{
    try {
        const jet::Database d = jet::Database::open(nativePath(file), password.toStdU16String());
        for (const std::u16string &name : d.tableNames()) {
            const jet::Table t = d.table(name);
            // The loop has no body because fetching each row is the whole check: an unreadable
            // page in any table raises jet::Error here.
            for (auto c = t.scan(); c.next();) {
            }
        }
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    } catch (const std::bad_alloc &) {
        throw Error(QStringLiteral("Nicht genügend Arbeitsspeicher, um '%1' zu lesen.").arg(file));
    }
}

void removeJournal(const QString &databaseFile)
{
    try {
        jet::Writer::removeJournal(nativePath(databaseFile));
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
}

void replaceDatabaseFile(os::LockedTemporary &newFile, const QString &databaseFile)
{
    std::optional<Error> journalError;
    QString why;
    const bool replaced = os::replaceWithTemporary(newFile, databaseFile, &why, [&] {
        try {
            removeJournal(databaseFile);
            return true;
        } catch (const Error &e) {
            // Returning false stops the replacement. The engine's error is kept so it is thrown
            // ahead of the generic message below, which would only repeat why.
            journalError = e;
            return false;
        }
    });
    if (journalError)
        throw *journalError;
    if (!replaced)
        throw Error(QStringLiteral("Die Datei '%1' konnte nicht ersetzt werden: %2").arg(databaseFile, why));
}

} // namespace db
