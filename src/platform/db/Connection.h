#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace jet {
class Writer;
}

namespace db {

class RowSet;

// One grade database, opened exclusively: while a connection holds a file, no other
// connection (in this or another process) can open it.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the file with its database password. Throws db::Error when the file is missing,
    // is no Jet 4.0 database, the password does not match, or another opener holds it. An
    // open connection is closed first. heldHandle, when not -1, is a descriptor through which
    // this program holds the file locked already (os::FileHold, os::LockedTemporary): the
    // connection takes that lock over, so no other opener gets the file in between; it is
    // not used when it holds another file.
    void open(const QString &fileName, const QString &password, int heldHandle = -1);
    // Closes every table and query of the connection, then the file. Harmless when closed.
    // Tables and queries stay bound to the connection and can be opened again after open().
    void close();
    bool isOpen() const { return m_writer != nullptr; }
    QString fileName() const { return m_fileName; }

    // The user tables (system tables left out), in catalog order.
    QStringList tableNames() const;

    // The most characters a text column takes, from the table's definition: what an editor
    // of the column may let the user type. 0 for a column without such a limit (memo,
    // numbers), and for a table or column the file lacks or a closed connection.
    int textFieldSize(const QString &table, const QString &column) const;

    // The engine behind the connection; throws db::Error when the connection is closed.
    jet::Writer &writer() const;

    // Several posts as one commit: nothing of them reaches the file before commitGroup, and
    // reads in between see them. A post that fails after it began to change pages drops the
    // whole group (inGroup() is false afterwards); a post refused before anything changed
    // leaves the group open. commitGroup throws db::Error when the file refuses the commit;
    // nothing of the group is in the file then. rollbackGroup drops the group on purpose.
    void beginGroup();
    void commitGroup();
    void rollbackGroup();
    bool inGroup() const;

private:
    friend class RowSet;
    void attach(RowSet *rowSet);
    void detach(RowSet *rowSet);
    // After the engine dropped changes, every row set takes up the file's state again.
    void refreshRowSets();

    std::unique_ptr<jet::Writer> m_writer;
    QString m_fileName;
    QList<RowSet *> m_rowSets;
};

} // namespace db
