// Damaged rows and long values read through the database layer, the path every grade and remark
// of the program takes: each damage the reader finds comes back as a db::Error with the reader's
// own text, no value is made up, and the file stays byte for byte as it was. Damage the writer
// finds on its way to a change reaches the teacher the same way.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/TableDef.h"
#include "jet/Writer.h"
#include "jet/WriterTable.h"
#include "support/JetPageCraft.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using craft::Bytes;
using craft::Col;
using craft::field;
using jet::ColumnType;

Q_DECLARE_METATYPE(std::function<void(craft::File &)>)

namespace {

const std::vector<Col> remarkTable = {{u"Id", ColumnType::Long, true, 4},
                                      {u"Note", ColumnType::Memo, false, 0},
                                      {u"Blob", ColumnType::Ole, false, 0}};

Bytes remarkRow(std::int32_t id, const Bytes &memoField)
{
    return craft::row(remarkTable, {field(craft::le(std::uint32_t(id), 4)), field(memoField), craft::null()});
}

Bytes chainLink(std::uint32_t nextPage, std::uint8_t nextRow, const Bytes &data)
{
    return craft::cat({{nextRow}, craft::le(nextPage, 3), data});
}

// The reader's text for the damage in file; empty when it reads every value.
std::string readerError(const Bytes &file)
{
    try {
        const auto db = jet::Database::fromBytes(file);
        const auto t = db.table(u"T");
        for (auto c = t.scan(); c.next();) {
        }
    } catch (const jet::Error &e) {
        return e.what();
    }
    return {};
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

class TestDbDamage : public QObject {
    Q_OBJECT

private slots:
    void damagedValue_data()
    {
        using Bend = std::function<void(craft::File &)>;
        QTest::addColumn<Bend>("bend");
        // Page 5 holds the table's definition, 6 its data page, 7 and 8 long-value pages. Row 0
        // of page 6 is sound; row 1 carries the damage.
        auto damagedRow = [](Bytes row) {
            return [row](craft::File &f) {
                f.setRows(6, 5, {{0, remarkRow(1, craft::longValue(4, 0x80, 0, 0, craft::ucs2(u"ok")))}, {0, row}});
            };
        };
        auto memo = [=](Bytes def) { return damagedRow(remarkRow(2, def)); };
        QTest::newRow("chain loops") << Bend([=](craft::File &f) {
            f.setRows(7, 0, {{0, chainLink(7, 0, Bytes(100, 'a'))}});
            memo(craft::longValue(500, 0x00, 7, 0))(f);
        });
        QTest::newRow("chain ends early") << Bend([=](craft::File &f) {
            f.setRows(7, 0, {{0, chainLink(0, 0, Bytes(100, 'a'))}});
            memo(craft::longValue(500, 0x00, 7, 0))(f);
        });
        QTest::newRow("chain link empty") << Bend([=](craft::File &f) {
            f.setRows(7, 0, {{0, chainLink(8, 0, {})}});
            f.setRows(8, 0, {{0, chainLink(0, 0, Bytes(600, 'b'))}});
            memo(craft::longValue(500, 0x00, 7, 0))(f);
        });
        QTest::newRow("chain row on an index page") << Bend([=](craft::File &f) {
            f.setRows(7, 0, {{0, chainLink(8, 0, Bytes(100, 'a'))}});
            f.setRows(8, 0, {{0, chainLink(0, 0, Bytes(400, 'b'))}});
            f.page(8)[0] = 0x04;
            memo(craft::longValue(500, 0x00, 7, 0))(f);
        });
        QTest::newRow("long value row on a definition page") << Bend([=](craft::File &f) {
            f.setRows(8, 0, {{0, Bytes(10, 'a')}});
            f.page(8)[0] = 0x02;
            memo(craft::longValue(10, 0x40, 8, 0))(f);
        });
        QTest::newRow("long value longer than its row") << Bend([=](craft::File &f) {
            f.setRows(8, 0, {{0, Bytes(10, 'a')}});
            memo(craft::longValue(11, 0x40, 8, 0))(f);
        });
        QTest::newRow("long value row missing") << Bend(memo(craft::longValue(5, 0x40, 8, 3)));
        QTest::newRow("long value beyond the file") << Bend(memo(craft::longValue(5, 0x40, 900, 0)));
        QTest::newRow("long value kind unknown") << Bend(memo(craft::longValue(5, 0x20, 8, 0)));
        QTest::newRow("inline value longer than its field")
            << Bend(memo(craft::longValue(50, 0x80, 0, 0, {'a', 'b'})));
        QTest::newRow("memo field shorter than its definition") << Bend(memo({1, 2, 3}));
        QTest::newRow("variable offsets outside the row") << Bend([=](craft::File &f) {
            Bytes r = remarkRow(2, craft::longValue(1, 0x80, 0, 0, {'a'}));
            r[r.size() - 1 - 2 - 2] = 0xF0; // the end offset of the memo field
            damagedRow(r)(f);
        });
        QTest::newRow("variable offsets into the row's trailer") << Bend([=](craft::File &f) {
            Bytes r = remarkRow(2, craft::longValue(1, 0x80, 0, 0, {'a'}));
            r[r.size() - 1 - 2 - 2] = std::uint8_t(r.size() - 2); // the memo ends inside the trailer
            damagedRow(r)(f);
        });
        QTest::newRow("row shorter than its null mask") << Bend(damagedRow({0xFF, 0x00}));
        QTest::newRow("row offsets outside the page") << Bend([=](craft::File &f) {
            damagedRow(remarkRow(2, {}))(f);
            f.page(6)[16] = 0x05; // row 1 starts inside the offset table
            f.page(6)[17] = 0x00;
        });
    }
    void damagedValue()
    {
        QFETCH(std::function<void(craft::File &)>, bend);
        craft::File f;
        const auto t = f.addTable(u"T", remarkTable);
        QCOMPARE(t, 5u);
        f.addDataPage(t, {{0, remarkRow(1, {})}, {0, remarkRow(2, {})}});
        f.addDataPage(0, {});
        f.addDataPage(0, {});
        Bytes bytes = f.bytes();
        bend(f);
        // bytes() rewrites the catalog, maps and header; the bent pages are copied over them.
        for (std::uint32_t p = 5; p < f.pageCount(); ++p)
            std::memcpy(bytes.data() + std::size_t(p) * 4096, f.page(p).data(), 4096);

        const std::string expected = readerError(bytes);
        QVERIFY2(expected.rfind("The database file is damaged: ", 0) == 0, expected.c_str());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.gvq"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        }
        const QByteArray before = readFile(path);

        QString got;
        QString germanText;
        QStringList read;
        {
            db::Connection con;
            try {
                con.open(path, QString());
                db::Table table(con, QStringLiteral("T"));
                table.open();
                for (table.first(); !table.eof(); table.next())
                    read << table.asString(QStringLiteral("Id")) + QLatin1Char(':') +
                                table.asString(QStringLiteral("Note"));
            } catch (const db::Error &e) {
                got = e.detail();
                germanText = e.text();
            }
        }
        // The teacher reads the German text; the engine's own words stay as the detail.
        QCOMPARE(got, QString::fromStdString(expected));
        QCOMPARE(germanText, QStringLiteral("Die Datei ist beschädigt oder keine lesbare Notendatei."));
        // Only the sound row may have been read before the damaged one, and read exactly.
        QVERIFY2(read.isEmpty() || read == QStringList{QStringLiteral("1:ok")}, qPrintable(read.join(u'|')));
        QCOMPARE(readFile(path), before);
    }

    // A pupil table with a key and a second index, one pupil in it; the damage is then put into
    // the bytes the writer checks on its way to the next post, which takes a new page for its
    // remark.
    void damageFoundWhileWriting_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("detail");
        // The engine's words open the detail exactly as users have read them.
        QTest::newRow("index root on a page of another type")
            << "index" << "The database is damaged: an index of table 'Schueler' is broken.";
        QTest::newRow("relationship naming a missing index")
            << "relationship"
            << "The database is damaged: a relationship of table 'Schueler' names a missing index.";
        QTest::newRow("global page map starting past the file")
            << "global map" << "The global page map does not cover page";
    }
    void damageFoundWhileWriting()
    {
        QFETCH(QString, damage);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.gvq"));
        const std::string file = path.toStdString();
        jet::CreateSchema schema;
        schema.tables.push_back({"Schueler",
                                 {{"ID", ColumnType::Long},
                                  {"Kurz", ColumnType::Text, 20},
                                  {"Bemerkung", ColumnType::Memo}},
                                 {{"PrimaryKey", {"ID"}, true, true}, {"KurzIndex", {"Kurz"}, false, false}}});
        jet::Create::database(file, schema);
        std::uint32_t tdefPage = 0;
        std::uint32_t keyRoot = 0;
        {
            jet::Writer w(file);
            w.insert("Schueler", {{"ID", jet::Value::ofInteger(1)}, {"Kurz", jet::Value::ofUtf8("AB")}});
            const jet::TableDef &t = w.table("Schueler");
            tdefPage = t.firstPage();
            keyRoot = t.realIndexes.at(0).rootPage;
        }
        if (damage != QLatin1String("relationship")) {
            QByteArray bytes = readFile(path);
            if (damage == QLatin1String("index")) {
                bytes[qsizetype(keyRoot) * 4096] = 0x00; // the page type an index page must carry
            } else {
                // The global map (page 1, row 0) as if its first page were far past the file.
                const qsizetype row = 4096 + ((uchar(bytes[4096 + 14]) | uchar(bytes[4096 + 15]) << 8) & 0x1FFF);
                QCOMPARE(int(bytes[row]), 0); // an inline map: [0][first page][bits]
                bytes[row + 3] = 0x01;         // first page 0x10000
            }
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        } else {
            // The second index as the foreign key of a relationship whose other side is missing.
            jet::WriterFile f(file);
            jet::TableDef t = jet::TableDef::read(f, tdefPage);
            bool bent = false;
            for (auto &li : t.indexes) {
                if (li.name == u"KurzIndex") {
                    li.kind = jet::LogicalIndex::ForeignKey;
                    li.relatedTablePage = tdefPage;
                    li.relatedIndex = 99;
                    bent = true;
                }
            }
            QVERIFY(bent);
            jet::WriterTable::write(f, t);
            f.commit();
        }
        const QByteArray before = readFile(path);

        std::optional<db::Error> error;
        {
            db::Connection con;
            try {
                con.open(path, QString());
                db::Table table(con, QStringLiteral("Schueler"));
                table.open();
                table.insert();
                table.setInteger(QStringLiteral("ID"), 2);
                table.setString(QStringLiteral("Kurz"), QStringLiteral("ZA"));
                table.setString(QStringLiteral("Bemerkung"), QString(6000, u'ä'));
                table.post();
            } catch (const db::Error &e) {
                error = e;
            }
        }
        QVERIFY2(error.has_value(), "the post went through");
        QVERIFY2(error->detail().startsWith(detail), qPrintable(error->detail()));
        QCOMPARE(error->text(), QStringLiteral("Die Datei ist beschädigt oder keine lesbare Notendatei."));
        QCOMPARE(readFile(path), before);
    }
};

QTEST_GUILESS_MAIN(TestDbDamage)
#include "tst_dbdamage.moc"
