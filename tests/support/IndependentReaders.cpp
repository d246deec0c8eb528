/*
 * Runs two external readers of Jet files and turns what each prints into Rows of column-name to
 * text maps. mdbExport runs mdb-export, parses its CSV with parseCsv and names the fields from the
 * first line. mdbReader runs an inline module script under node and parses its JSON. Both go
 * through run, which fails the running test and yields no rows when the program fails. rowWhere
 * then searches either result.
 */
#include "support/IndependentReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace independentreaders {

namespace {

// Passed to mdb-export as the NULL text; only an unquoted field equal to it becomes null, so a
// quoted text reading the same stays text.
const QString kNullMark = QStringLiteral("<NULL>");

// Runs a program; its standard output, or a failed test.
bool run(const QString &program, const QStringList &args, const QString &dir, QByteArray &out)
{
    // The wait gives up after 120000 ms; a timeout, a crash or a non-zero exit code all fail the
    // test with the program's standard error.
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = QString::fromUtf8(p.readAllStandardError());
        QTest::qFail(qPrintable(QStringLiteral("%1 failed: %2").arg(program, why)), __FILE__, __LINE__);
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

// quoted is kept so that the NULL mark can be told apart from a text with the same letters.
struct Field {
    bool quoted = false;
    QString text;
};

// mdb-export's CSV: fields separated by ',', rows by '\n', texts in double quotes (a doubled
// quote inside), line breaks of memo texts kept inside the quotes.
QList<QList<Field>> parseCsv(const QString &text)
{
    QList<QList<Field>> rows;
    QList<Field> row;
    qsizetype i = 0;
    while (i < text.size()) {
        Field f;
        // Inside quotes, a doubled quote becomes one, so "a""b" gives a"b, and commas and line
        // breaks are taken as text; an unclosed quote runs to the end of the input.
        if (text[i] == u'"') {
            f.quoted = true;
            ++i;
            while (i < text.size()) {
                if (text[i] == u'"') {
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        f.text += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                f.text += text[i++];
            }
        } else {
            // An unquoted field runs up to the next comma or line break, which is left for the
            // check below.
            qsizetype j = i;
            while (j < text.size() && text[j] != u',' && text[j] != u'\n')
                ++j;
            f.text = text.mid(i, j - i);
            i = j;
        }
        row.append(f);
        // A comma continues the row; anything else ends it. A final line break therefore adds no
        // empty row, and empty input gives no rows.
        if (i < text.size() && text[i] == u',') {
            ++i;
        } else {
            rows.append(row);
            row.clear();
            if (i < text.size() && text[i] == u'\n')
                ++i;
        }
    }
    return rows;
}

} // namespace

Rows mdbExport(const QString &file, const QString &table)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exe.isEmpty()) {
        QTest::qFail("mdb-export is not installed (scripts/install-deps)", __FILE__, __LINE__);
        return {};
    }
    QByteArray out;
    if (!run(exe,
             {QStringLiteral("-0"), kNullMark, QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
              file, table},
             QString(), out))
        return {};
    QList<QList<Field>> csv = parseCsv(QString::fromUtf8(out));
    if (csv.isEmpty())
        return {};
    // Only the columns present in both the header and the row are kept; extra fields in a longer
    // row are dropped.
    const QList<Field> header = csv.takeFirst();
    Rows rows;
    for (const QList<Field> &r : csv) {
        QVariantMap m;
        for (qsizetype c = 0; c < header.size() && c < r.size(); ++c) {
            const Field &f = r[c];
            m.insert(header[c].text, !f.quoted && f.text == kNullMark ? QVariant() : QVariant(f.text));
        }
        rows.append(m);
    }
    return rows;
}

Rows mdbReader(const QString &file, const QString &table, const QString &password)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        QTest::qFail("node is not installed (scripts/install-deps)", __FILE__, __LINE__);
        return {};
    }
    // Dates come as the wall-clock time in UTC fields, as the file stores them.
    static const QString script = QStringLiteral(R"js(
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";
const [file, table, password] = process.argv.slice(1);
const reader = new MDBReader(readFileSync(file), { password });
const t = reader.getTable(table);
const types = Object.fromEntries(t.getColumns().map((c) => [c.name, c.type]));
const pad = (n, w = 2) => String(n).padStart(w, "0");
const text = (type, v) => {
  if (v === null || v === undefined) return null;
  if (type === "datetime")
    return `${pad(v.getUTCFullYear(), 4)}-${pad(v.getUTCMonth() + 1)}-${pad(v.getUTCDate())} ` +
      `${pad(v.getUTCHours())}:${pad(v.getUTCMinutes())}:${pad(v.getUTCSeconds())}`;
  if (type === "boolean") return v ? "1" : "0";
  return String(v);
};
const rows = t.getData().map((r) => Object.fromEntries(Object.entries(r).map(([k, v]) => [k, text(types[k], v)])));
process.stdout.write(JSON.stringify(rows));
)js");
    QByteArray out;
    if (!run(node,
             {QStringLiteral("--input-type=module"), QStringLiteral("-e"), script, file, table, password},
             QStringLiteral(GVQ_SOURCE_DIR "/tests/interop"), out))
        return {};
    Rows rows;
    // Output that is not a JSON array gives an empty array here, so no rows and no failure.
    for (const QJsonValue &r : QJsonDocument::fromJson(out).array()) {
        QVariantMap m;
        const QJsonObject o = r.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(it.key(), it.value().isNull() ? QVariant() : QVariant(it.value().toString()));
        rows.append(m);
    }
    return rows;
}

QVariantMap rowWhere(const Rows &rows, const QString &column, const QString &value)
{
    for (const QVariantMap &r : rows)
        if (r.value(column).toString() == value && !r.value(column).isNull())
            return r;
    return {};
}

} // namespace independentreaders
