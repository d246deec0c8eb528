/*
 * Owns the jet::Writer of one open database and the list of row sets bound to it. open creates the
 * writer and reads the catalog, and close closes the attached row sets before it drops the writer.
 * The group methods pass through to the engine and refresh the row sets whenever the engine
 * dropped changes. Engine errors come out as db::Error.
 */
#include "platform/db/Connection.h"

#include "platform/db/DbError.h"
#include "platform/db/RowSet.h"

#include "jet/Error.h"
#include "jet/Writer.h"

#include <QFileInfo>

namespace db {

Connection::Connection() = default;

Connection::~Connection()
{
    close();
    // Row sets still listed after close lose their back pointer here, so they do not reach the
    // destroyed connection.
    for (RowSet *r : m_rowSets)
        r->m_connection = nullptr;
}

void Connection::open(const QString &fileName, const QString &password, int heldHandle)
{
    close();
    if (!QFileInfo(fileName).isFile())
        throw Error(QStringLiteral("Die Datei '%1' wurde nicht gefunden.").arg(fileName));
    try {
        m_writer = std::make_unique<jet::Writer>(QFile::encodeName(fileName).toStdString(),
                                                 password.toStdU16String(), heldHandle);
        // Reading the catalog now turns a damaged file into a refused open rather than a
        // failure at the first table.
        m_writer->tableNames();
    } catch (const jet::Error &e) {
        // Dropping the half-built writer keeps isOpen() false; m_fileName is set only after
        // everything succeeded.
        m_writer.reset();
        throw Error::fromEngine(e);
    } catch (const std::bad_alloc &) {
        m_writer.reset();
        throw Error(QStringLiteral("Nicht genügend Arbeitsspeicher, um '%1' zu öffnen.").arg(fileName));
    }
    m_fileName = fileName;
}

void Connection::close()
{
    // Closing a row set detaches it, so walk a copy.
    for (RowSet *r : m_rowSets)
        r->close();
    m_writer.reset();
    m_fileName.clear();
}

QStringList Connection::tableNames() const
{
    QStringList names;
    try {
        for (const std::string &n : writer().tableNames())
            names << QString::fromStdString(n);
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
    return names;
}

int Connection::textFieldSize(const QString &table, const QString &column) const
{
    if (!m_writer)
        return 0;
    try {
        const jet::Column *c = m_writer->table(table.toStdString()).column(column.toStdU16String());
        // The definition's length counts two bytes per character, so a length of 100 allows 50
        // characters; a missing column gives 0.
        return c && c->type == jet::ColumnType::Text ? int(c->length / 2) : 0;
    } catch (const jet::Error &) {
        return 0; // no such table: nothing to limit
    }
}

jet::Writer &Connection::writer() const
{
    if (!m_writer)
        throw Error(QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    return *m_writer;
}

void Connection::beginGroup()
{
    writer().beginGroup();
}

void Connection::commitGroup()
{
    jet::Writer &w = writer();
    try {
        w.commitGroup();
    } catch (const jet::Error &e) {
        // The pages are back as committed; the engine's cached state of the group goes too.
        w.rollbackGroup();
        // Row sets may still show rows of the dropped group, so they reread the committed state
        // before the error leaves.
        refreshRowSets();
        throw Error::fromEngine(e);
    }
}

void Connection::rollbackGroup()
{
    if (!m_writer)
        return;
    m_writer->rollbackGroup();
    refreshRowSets();
}

bool Connection::inGroup() const
{
    return m_writer && m_writer->inGroup();
}

void Connection::refreshRowSets()
{
    // A copy is walked, so row sets that attach or detach while refreshing do not disturb the
    // loop.
    for (RowSet *r : QList<RowSet *>(m_rowSets))
        r->refresh();
}

void Connection::attach(RowSet *rowSet)
{
    // Attaching twice keeps one entry, so refreshRowSets and close reach each row set once.
    if (!m_rowSets.contains(rowSet))
        m_rowSets.append(rowSet);
}

void Connection::detach(RowSet *rowSet)
{
    m_rowSets.removeAll(rowSet);
}

} // namespace db
