#include "IndependentReaders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QChar FieldSep = QChar(0x1f);
const QChar RowSep = QChar(0x1e);

} // namespace

ReaderValue MdbExportValue(const QString &File, const QString &Table, const QString &KeyColumn, const QString &Key,
                           const QString &Column)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exe.isEmpty())
        return {false, QStringLiteral("mdb-export not found")};
    QProcess p;
    p.start(exe, {QStringLiteral("-Q"), QStringLiteral("-d"), QString(FieldSep), QStringLiteral("-R"),
                  QString(RowSep), File, Table});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {false, QString::fromUtf8(p.readAllStandardError())};
    const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split(RowSep);
    if (rows.isEmpty())
        return {false, QStringLiteral("no header")};
    const QStringList header = rows[0].split(FieldSep);
    const qsizetype k = header.indexOf(KeyColumn);
    const qsizetype c = header.indexOf(Column);
    if (k < 0 || c < 0)
        return {false, QStringLiteral("no such column")};
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(FieldSep);
        if (fields.size() == header.size() && fields[k] == Key)
            return {true, fields[c]};
    }
    return {false, QStringLiteral("no such row")};
}

ReaderValue MdbReaderValue(const QString &File, const QString &Password, const QString &Table,
                           const QString &KeyColumn, const QString &Key, const QString &Column)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return {false, QStringLiteral("node not found")};
    static const char *script = R"(
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";
const [file, password, table, keyColumn, key, column] = process.argv.slice(1);
const reader = new MDBReader(readFileSync(file), { password });
const row = reader.getTable(table).getData().find((r) => String(r[keyColumn]) === key);
if (!row) { console.error("no such row"); process.exit(1); }
const v = row[column];
process.stdout.write(JSON.stringify({ v: v === null || v === undefined ? null : String(v) }));
)";
    QProcess p;
    // Bare module names resolve from the working folder, where the pinned mdb-reader lives.
    p.setWorkingDirectory(QStringLiteral(GVQ_SOURCE_DIR "/tests/interop"));
    p.start(node, {QStringLiteral("--input-type=module"), QStringLiteral("-e"), QString::fromUtf8(script), File,
                   Password, Table, KeyColumn, Key, Column});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {false, QString::fromUtf8(p.readAllStandardError())};
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return {true, o.value(QStringLiteral("v")).toString()};
}
