// The reader on hand-made pages: every column type, NULLs and rows older than a column, text
// compression that switches modes, the three long-value forms, overflow rows, deleted rows,
// both usage-map kinds, and damage of every kind ending in jet::Error.
#include "jet/Database.h"
#include "jet/Error.h"
#include "support/JetPageCraft.h"

#include <QtTest>
#include <cstring>
#include <functional>
#include <map>

using craft::Bytes;
using craft::Col;
using craft::field;
using jet::ColumnType;

// Builds small Jet files page by page with craft::File, reads them back through
// jet::Database::fromBytes and a table scan, and checks either the decoded values or the
// jet::Error a damaged file raises. Most tests share one table shape, textTable, with helpers that
// make its rows and the links of chained long values. The damage test bends pages of a fixed
// layout after the file is built, then copies them over the rebuilt bytes. The metatype
// declarations let Bytes and page-bending functions travel as QTest data columns.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(std::function<void(craft::File &)>)

namespace {

// The table most tests use. memoRow, longValueForms and damage fill its three columns in this
// order, so changing it changes every row those helpers build.
const std::vector<Col> textTable = {{u"Id", ColumnType::Long, true, 4},
                                    {u"Note", ColumnType::Memo, false, 0},
                                    {u"Blob", ColumnType::Ole, false, 0}};

// A file with one table of textTable's columns and the given rows on one data page.
Bytes oneTable(const std::vector<craft::PageRow> &rows,
               std::function<void(craft::File &, std::uint32_t)> more = {})
{
    // The table's page number t is passed to more. The callback can then add further data or
    // long-value pages and fill rows that must name page numbers known only once those pages
    // exist. f.bytes() is taken last, so it includes them.
    craft::File f;
    const auto t = f.addTable(u"T", textTable);
    f.addDataPage(t, rows);
    if (more)
        more(f, t);
    return f.bytes();
}

// Opens the bytes as a database, looks the table up by name and collects every row the scan
// yields, in scan order. Any decoding failure leaves as jet::Error, which damage and truncatedFile
// rely on.
std::vector<std::vector<jet::Value>> readAll(const Bytes &file, std::u16string_view table = u"T")
{
    const auto db = jet::Database::fromBytes(file);
    const auto t = db.table(table);
    std::vector<std::vector<jet::Value>> rows;
    for (auto c = t.scan(); c.next();)
        rows.push_back(c.values());
    return rows;
}

// A textTable row: the id as a 4-byte little-endian Long, the given bytes as the Memo field and a
// NULL OLE field.
Bytes memoRow(std::int32_t id, const Bytes &memoField)
{
    return craft::row(textTable, {field(craft::le(std::uint32_t(id), 4)), field(memoField), craft::null()});
}

// One link of a chained long value: a byte for the next row, three little-endian bytes for the
// next page, then this link's data. The tests end a chain by naming page 0.
Bytes chainLink(std::uint32_t nextPage, std::uint8_t nextRow, const Bytes &data)
{
    return craft::cat({{nextRow}, craft::le(nextPage, 3), data});
}

// Concatenates text times times, without its terminator. A times of 0 gives an empty vector.
Bytes repeat(const char *text, std::size_t times)
{
    Bytes out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

} // namespace

// Each private slot is one QTest case. A slot with a _data twin runs once for each row that twin
// adds.
class TestRowDecoder : public QObject {
    Q_OBJECT

private slots:
    void everyColumnType()
    {
        // One column of each type. The Numeric entry carries a fifth value, scale 2, which the
        // numeric field below needs in order to read as -12345.67.
        const std::vector<Col> cols = {
            {u"B", ColumnType::Byte, true, 1},     {u"I", ColumnType::Integer, true, 2},
            {u"L", ColumnType::Long, true, 4},     {u"C", ColumnType::Currency, true, 8},
            {u"S", ColumnType::Single, true, 4},   {u"D", ColumnType::Double, true, 8},
            {u"T", ColumnType::DateTime, true, 8}, {u"Y", ColumnType::Boolean, true, 0},
            {u"G", ColumnType::Guid, true, 16},    {u"N", ColumnType::Numeric, true, 17, 2},
            {u"X", ColumnType::Text, false, 100},  {u"M", ColumnType::Memo, false, 0},
            {u"O", ColumnType::Ole, false, 0},     {u"R", ColumnType::Binary, false, 255},
        };
        // 1.1f has no exact binary form, so the check compares against double(single), the widened
        // float, not against 1.1.
        const float single = 1.1f;
        const double dbl = -2.5e-3, date = 36526.75; // 2000-01-01 18:00
        Bytes s(4), d(8), t(8);
        std::memcpy(s.data(), &single, 4);
        std::memcpy(d.data(), &dbl, 8);
        std::memcpy(t.data(), &date, 8);
        // The GUID's first three groups are stored byte-reversed. formatGuid must give the
        // canonical {00112233-...} form checked below.
        const Bytes guid = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
        // -12345.67 at scale 2: magnitude 1234567 in the lowest word, which is stored last.
        const Bytes numeric =
            craft::cat({{0x80}, craft::le(0, 4), craft::le(0, 4), craft::le(0, 4), craft::le(1234567, 4)});
        // FF FE starts compressed text with one byte per character, so the memo reads back as the
        // nine characters without the marker.
        const Bytes memo = craft::cat({{0xFF, 0xFE}, repeat("Bemerkung", 1)});
        // The order follows cols. -300 and -70000 are stored as their two's-complement casts. The
        // Byte field FE reads as 254, so Byte is unsigned. Currency -123456 reads back as
        // -12.3456, in ten-thousandths. Memo and OLE use the inline long-value form (0x80) holding
        // their bytes.
        const std::vector<craft::Field> values = {
            field({0xFE}),
            field(craft::le(std::uint16_t(-300), 2)),
            field(craft::le(std::uint32_t(-70000), 4)),
            field(craft::le(std::uint64_t(-123456), 8)),
            field(s),
            field(d),
            field(t),
            craft::flag(true),
            field(guid),
            field(numeric),
            field(craft::ucs2(u"Grüße")),
            field(craft::longValue(std::uint32_t(memo.size()), 0x80, 0, 0, memo)),
            field(craft::longValue(3, 0x80, 0, 0, {0x00, 0xAB, 0xFF})),
            field({0x01, 0x02})};
        // Default-constructed fields make the second row all NULL. Its Boolean still reads false,
        // as checked at the end.
        std::vector<craft::Field> nulls(cols.size());

        craft::File f;
        const auto table = f.addTable(u"AllTypes", cols);
        f.addDataPage(table, {{0, craft::row(cols, values)}, {0, craft::row(cols, nulls)}});
        // The table is asked for in another case than it was created with, so table lookup ignores
        // case.
        const auto rows = readAll(f.bytes(), u"alltypes");
        QCOMPARE(rows.size(), std::size_t(2));
        const auto &r = rows[0];
        QCOMPARE(r[0].integer, 254);
        QCOMPARE(r[1].integer, -300);
        QCOMPARE(r[2].integer, -70000);
        QCOMPARE(jet::formatCurrency(r[3].integer), std::string("-12.3456"));
        QCOMPARE(r[4].real, double(single));
        QCOMPARE(r[5].real, dbl);
        QCOMPARE(jet::formatDateTime(r[6].real), std::string("2000-01-01 18:00:00"));
        QVERIFY(!r[7].null && r[7].boolean);
        QCOMPARE(jet::formatGuid(r[8].bytes.data()), std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
        QCOMPARE(jet::formatDecimal(r[9].decimal), std::string("-12345.67"));
        QCOMPARE(r[10].text, std::u16string(u"Grüße"));
        QCOMPARE(r[11].text, std::u16string(u"Bemerkung"));
        QCOMPARE(jet::formatHex(r[12].bytes), std::string("00abff"));
        QCOMPARE(jet::formatHex(r[13].bytes), std::string("0102"));
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].type == ColumnType::Boolean)
                QVERIFY(!rows[1][i].null && !rows[1][i].boolean); // a Boolean is never NULL
            else
                QVERIFY2(rows[1][i].null, qPrintable(QString::number(i)));
        }
    }

    // A row written before columns were added stores fewer columns: the rest read as NULL.
    void rowOlderThanItsColumns()
    {
        // craft::row with a third argument of 2 writes only the first two columns, like a row
        // stored before C and D existed. The second row stores all four, which shows that C and D
        // decode when present.
        const std::vector<Col> cols = {{u"A", ColumnType::Long, true, 4},
                                       {u"B", ColumnType::Text, false, 20},
                                       {u"C", ColumnType::Long, true, 4},
                                       {u"D", ColumnType::Text, false, 20}};
        const std::vector<craft::Field> v = {field(craft::le(7, 4)), field(craft::ucs2(u"x")),
                                             field(craft::le(9, 4)), field(craft::ucs2(u"y"))};
        craft::File f;
        const auto t = f.addTable(u"T", cols);
        f.addDataPage(t, {{0, craft::row(cols, v, 2)}, {0, craft::row(cols, v)}});
        const auto rows = readAll(f.bytes());
        QCOMPARE(rows[0][0].integer, 7);
        QCOMPARE(rows[0][1].text, std::u16string(u"x"));
        QVERIFY(rows[0][2].null);
        QVERIFY(rows[0][3].null);
        QCOMPARE(rows[1][2].integer, 9);
        QCOMPARE(rows[1][3].text, std::u16string(u"y"));
    }

    // Each row gives stored field bytes and the text they must decode to. After the FF FE marker
    // each byte is one character (0xFC reads as ü) until a 00 byte switches to two-byte UTF-16,
    // and another 00 switches back. A lone trailing byte in UTF-16 mode is dropped. A marker with
    // nothing after it reads as the single character U+FEFF, and no bytes read as empty text.
    void textCompression_data()
    {
        QTest::addColumn<Bytes>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain UTF-16") << craft::ucs2(u"Grüße €") << QStringLiteral("Grüße €");
        QTest::newRow("compressed") << Bytes{0xFF, 0xFE, 'M', 0xFC, 'l', 'l', 'e', 'r'}
                                    << QStringLiteral("Müller");
        QTest::newRow("switches to UTF-16 and back")
            << craft::cat({{0xFF, 0xFE, 'a', 0x00}, craft::ucs2(u"€Ω"), {0x00, 'b', 'c'}})
            << QStringLiteral("a€Ωbc");
        QTest::newRow("ends in UTF-16")
            << craft::cat({{0xFF, 0xFE, 'x', 0x00}, craft::ucs2(u"€")}) << QStringLiteral("x€");
        QTest::newRow("dangling half character") << Bytes{0xFF, 0xFE, 'a', 0x00, 0xAC} << QStringLiteral("a");
        QTest::newRow("marker only is UTF-16") << Bytes{0xFF, 0xFE} << QString(QChar(0xFEFF));
        QTest::newRow("empty") << Bytes{} << QString();
    }
    void textCompression()
    {
        QFETCH(Bytes, stored);
        QFETCH(QString, text);
        // A length of 510 leaves room for every stored form. Even the empty row must read as empty
        // text that is not NULL.
        const std::vector<Col> cols = {{u"X", ColumnType::Text, false, 510}};
        craft::File f;
        f.addDataPage(f.addTable(u"T", cols), {{0, craft::row(cols, {field(stored)})}});
        const auto rows = readAll(f.bytes());
        QCOMPARE(rows.at(0).at(0).text, text.toStdU16String());
        QVERIFY(!rows[0][0].null);
    }

    // Memo and OLE values inline, in one long-value row, and chained over several rows and pages.
    void longValueForms()
    {
        // Compressed text (FF FE, then one byte per character): 9302 bytes, three links.
        const Bytes longText = craft::cat({{0xFF, 0xFE}, repeat("Lange Bemerkung zum Verhalten. ", 300)});
        // Splits the 9302 bytes into links of 4000, 4000 and 1302, in chain order.
        const Bytes part1(longText.begin(), longText.begin() + 4000);
        const Bytes part2(longText.begin() + 4000, longText.begin() + 8000);
        const Bytes part3(longText.begin() + 8000, longText.end());
        // 2 + 9 × 200 = 1802 bytes, stored whole in one long-value row.
        const Bytes oneRow = craft::cat({{0xFF, 0xFE}, repeat("ein Satz ", 200)});
        const auto file = oneTable({}, [&](craft::File &f, std::uint32_t t) {
            // The three long-value pages are added with owner 0, and their numbers are captured so
            // the links and fields can name them.
            const auto lval1 = f.addDataPage(0, {});
            const auto lval2 = f.addDataPage(0, {});
            const auto lval3 = f.addDataPage(0, {});
            // Links: page2 row0 -> page3 row0 -> page1 row0 (end); page1 row1 is a single-row value.
            f.setRows(lval1, 0, {{0, chainLink(0, 0, part3)}, {0, oneRow}});
            f.setRows(lval2, 0, {{0, chainLink(lval3, 0, part1)}});
            f.setRows(lval3, 0, {{0, chainLink(lval1, 0, part2)}});
            // Row 1 starts the chain (kind 0x00) at lval2 row 0. Row 2 names the single long-value
            // row (0x40) at lval1 row 1. Row 3 is inline (0x80) with UTF-16 "ok". Row 4 leaves the
            // memo NULL and points its OLE column at the same chain.
            f.addDataPage(t,
                          {{0, memoRow(1, craft::longValue(std::uint32_t(longText.size()), 0x00, lval2, 0))},
                           {0, memoRow(2, craft::longValue(std::uint32_t(oneRow.size()), 0x40, lval1, 1))},
                           {0, memoRow(3, craft::longValue(4, 0x80, 0, 0, craft::ucs2(u"ok")))},
                           {0, craft::row(textTable, {field(craft::le(4, 4)), craft::null(),
                                                      field(craft::longValue(std::uint32_t(longText.size()),
                                                                             0x00, lval2, 0))})}});
        });
        const auto rows = readAll(file);
        QCOMPARE(rows.size(), std::size_t(4));
        // The memo drops the FF FE marker and widens each byte to a character, while row 4's OLE
        // value keeps every byte, marker included.
        QCOMPARE(rows[0][1].text, std::u16string(longText.begin() + 2, longText.end()));
        QCOMPARE(rows[1][1].text, std::u16string(oneRow.begin() + 2, oneRow.end()));
        QCOMPARE(rows[2][1].text, std::u16string(u"ok"));
        QVERIFY(rows[3][1].null);
        QCOMPARE(rows[3][2].bytes, longText);
    }

    // An updated row that no longer fit its page lives elsewhere: the header row points at it and
    // the moved copy carries the deleted flag. The scan reads it once, in the header's place.
    void overflowRowReadInItsHeadersPlace()
    {
        // Builds a textTable row whose memo is inline compressed text, so each row carries its id
        // and a readable text.
        const auto r = [](int id, const char *text) {
            const Bytes t = craft::cat({{0xFF, 0xFE}, Bytes(text, text + std::strlen(text))});
            return memoRow(id, craft::longValue(std::uint32_t(t.size()), 0x80, 0, 0, t));
        };
        std::uint32_t first = 0, second = 0;
        const auto file = oneTable({}, [&](craft::File &f, std::uint32_t t) {
            // first is added empty and filled only after second exists, because its header row
            // must hold second's page number.
            first = f.addDataPage(t, {});
            // Row 0 is the moved copy, flagged 0x8000. Row 1 is an ordinary row. Row 2, flagged
            // 0xC000 with no bytes, is a deleted row that the scan skips and readRow refuses.
            second = f.addDataPage(
                t, {{0x8000, r(2, "moved, and longer than before")}, {0, r(4, "four")}, {0xC000, {}}});
            // Row 1, flagged 0x4000, is the header: a row-number byte 0 followed by second's page
            // in three little-endian bytes.
            f.setRows(
                first, t,
                {{0, r(1, "one")}, {0x4000, craft::cat({{0}, craft::le(second, 3)})}, {0, r(3, "three")}});
        });
        const auto db = jet::Database::fromBytes(file);
        const auto table = db.table(u"T");
        std::vector<std::int64_t> ids;
        std::vector<jet::RowId> rowIds, dataRowIds;
        for (auto c = table.scan(); c.next();) {
            ids.push_back(c.value(0).integer);
            rowIds.push_back(c.rowId());
            dataRowIds.push_back(c.dataRowId());
        }
        // Id 2 arrives in the header's slot between 1 and 3. The moved copy on second is not read
        // a second time, so 4 follows only once.
        QCOMPARE(ids, (std::vector<std::int64_t>{1, 2, 3, 4}));
        // rowId reports the address the row is known by, the header; dataRowId reports where its
        // bytes lie.
        QCOMPARE(rowIds[1], (jet::RowId{first, 1}));
        QCOMPARE(dataRowIds[1], (jet::RowId{second, 0}));
        std::vector<jet::Value> values;
        // readRow through the header's address follows the pointer to the moved bytes.
        QVERIFY(table.readRow({first, 1}, values));
        QCOMPARE(values[1].text, std::u16string(u"moved, and longer than before"));
        QVERIFY(!table.readRow({second, 2}, values));
        QCOMPARE(table.def().rowCount, 4u);
    }

    // Rows spread over pages listed in a reference usage map (a bitmap page).
    void referenceUsageMap()
    {
        craft::File f;
        // The third argument asks for the reference usage-map kind instead of the kind the other
        // tests get.
        const auto t = f.addTable(u"T", textTable, true);
        f.addDataPage(t, {{0, memoRow(1, {})}});
        // A page between the two data pages, so the table's pages are not adjacent.
        f.addPage();
        // The middle row is deleted (0xC000, no bytes) and skipped, so the third row read has id
        // 3.
        f.addDataPage(t, {{0, memoRow(2, {})}, {0xC000, {}}, {0, memoRow(3, {})}});
        const auto rows = readAll(f.bytes());
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[2][0].integer, 3);
    }

    void damage_data()
    {
        using Bend = std::function<void(craft::File &)>;
        QTest::addColumn<Bend>("bend");
        // Makes a bend that replaces the rows of data page 6, owned by the table whose definition
        // is page 5.
        auto setRows = [](std::vector<craft::PageRow> rows) {
            return [rows](craft::File &f) { f.setRows(6, 5, rows); };
        };
        // One textTable row with id 1 whose Memo field holds the given long-value bytes.
        auto memoField = [](const Bytes &def) { return std::vector<craft::PageRow>{{0, memoRow(1, def)}}; };
        // Page 5 is the table's definition, 6 its data page, 7 and 8 long-value pages.
        QTest::newRow("chain loops") << Bend([=](craft::File &f) {
            // The link on page 7 names itself, and 500 declared bytes exceed the 100 each pass
            // adds. Only loop detection can stop the read.
            f.setRows(7, 0, {{0, chainLink(7, 0, Bytes(100, 'a'))}});
            setRows(memoField(craft::longValue(500, 0x00, 7, 0)))(f);
        });
        QTest::newRow("chain ends early") << Bend([=](craft::File &f) {
            // The chain ends after 100 of the 500 declared bytes.
            f.setRows(7, 0, {{0, chainLink(0, 0, Bytes(100, 'a'))}});
            setRows(memoField(craft::longValue(500, 0x00, 7, 0)))(f);
        });
        QTest::newRow("chain link empty") << Bend([=](craft::File &f) {
            // An empty link that also names itself must be reported as empty, not as a loop.
            f.setRows(7, 0, {{0, chainLink(7, 0, {})}});
            setRows(memoField(craft::longValue(500, 0x00, 7, 0)))(f);
        });
        QTest::newRow("long value beyond the file")
            << Bend(setRows(memoField(craft::longValue(5, 0x40, 900, 0))));
        // Page 8 was added with no rows, so row 3 does not exist.
        QTest::newRow("long value row missing") << Bend(setRows(memoField(craft::longValue(5, 0x40, 8, 3))));
        QTest::newRow("long value longer than its row") << Bend([=](craft::File &f) {
            // Row 0 of page 8 holds 10 bytes, but the field declares 11.
            f.setRows(8, 0, {{0, Bytes(10, 'a')}});
            setRows(memoField(craft::longValue(11, 0x40, 8, 0)))(f);
        });
        // 0x20 is none of the three kinds, and the error reports it in decimal, 32.
        QTest::newRow("long value kind unknown") << Bend(setRows(memoField(craft::longValue(5, 0x20, 8, 0))));
        // The inline kind declares 50 bytes while holding one.
        QTest::newRow("inline value longer than field")
            << Bend(setRows(memoField(craft::longValue(50, 0x80, 0, 0, {'a'}))));
        // Three bytes cannot hold a long-value definition.
        QTest::newRow("memo field shorter than its definition") << Bend(setRows(memoField({1, 2, 3})));
        QTest::newRow("variable offsets outside the row") << Bend([=](craft::File &f) {
            Bytes r = memoRow(1, craft::longValue(1, 0x80, 0, 0, {'a'}));
            r[r.size() - 1 - 2 - 2] = 0xF0; // the end offset of the memo field
            setRows({{0, r}})(f);
        });
        // A two-byte row, too short for textTable's null mask.
        QTest::newRow("row shorter than its null mask") << Bend(setRows({{0, {0xFF, 0x00}}}));
        QTest::newRow("variable count beyond the row") << Bend([=](craft::File &f) {
            Bytes r = memoRow(1, {});
            r[r.size() - 3] = 0x7F;
            setRows({{0, r}})(f);
        });
        QTest::newRow("row offsets outside the page") << Bend([](craft::File &f) {
            f.page(6)[12] = 1;
            f.page(6)[14] = 0x05;
            f.page(6)[15] = 0x00;
        });
        QTest::newRow("more rows than fit the page") << Bend([](craft::File &f) {
            f.page(6)[12] = 0xFF;
            f.page(6)[13] = 0x0F;
        });
        // Pointing the definition's continuation at page 5 itself makes a loop. Pointing it at
        // page 6 lands on a data page, whose type the error names.
        QTest::newRow("definition chain loops") << Bend([](craft::File &f) { f.page(5)[4] = 5; });
        QTest::newRow("definition continues on a data page")
            << Bend([](craft::File &f) { f.page(5)[4] = 6; });
        QTest::newRow("garbage column blocks") << Bend([](craft::File &f) {
            f.page(5)[45] = 200; // 200 columns claimed
            f.page(5)[41] = 200;
        });
        QTest::newRow("unknown column type") << Bend([](craft::File &f) { f.page(5)[63] = 0x42; });
        QTest::newRow("usage map of unknown kind") << Bend([](craft::File &f) {
            Bytes &m = f.page(3);
            const std::size_t start = m[16] | (m[17] << 8); // row 1: the table's map
            m[start] = 7;
        });
        // Names table 2 as page 6's owner, so the page no longer belongs to T.
        QTest::newRow("data page of another table") << Bend([](craft::File &f) { f.page(6)[4] = 2; });
        QTest::newRow("overflow pointer into nowhere") << Bend([=](craft::File &f) {
            // An overflow pointer to row 3 of page 6, which holds only this one row.
            setRows({{0x4000, craft::cat({{3}, craft::le(6, 3)})}})(f);
        });
        QTest::newRow("overflow pointer to an overflow row") << Bend([=](craft::File &f) {
            // An overflow pointer to row 0 of page 6, which is this same overflow row.
            setRows({{0x4000, craft::cat({{0}, craft::le(6, 3)})}})(f);
        });
        // Giving the catalog page type 1 makes it a page the reader must refuse as a definition.
        QTest::newRow("catalog page is not a definition")
            << Bend([](craft::File &f) { f.page(2)[0] = 0x01; });
    }
    void damage()
    {
        QFETCH(std::function<void(craft::File &)>, bend);
        craft::File f;
        const auto t = f.addTable(u"T", textTable);
        // The layout the bends assume: definition on page 5, data on page 6, and the next two
        // empty pages as 7 and 8.
        QCOMPARE(t, 5u);
        f.addDataPage(t, {{0, memoRow(1, {})}});
        f.addDataPage(0, {});
        f.addDataPage(0, {});
        Bytes file = f.bytes();
        bend(f);
        // bytes() rewrites the catalog, maps and header; page bends are kept apart from those.
        for (std::uint32_t p = 5; p < f.pageCount(); ++p)
            std::memcpy(file.data() + std::size_t(p) * 4096, f.page(p).data(), 4096);
        // Pages 2 and 3 lie below the loop's start, and two bends (the catalog's type and the
        // usage map's kind) change them.
        std::memcpy(file.data() + 2 * 4096, f.page(2).data(), 4096);
        std::memcpy(file.data() + 3 * 4096, f.page(3).data(), 4096);
        try {
            readAll(file);
            QFAIL("damage went unnoticed");
        } catch (const jet::Error &e) {
            // Each damage is named for what it is, not caught by accident further on.
            static const std::map<std::string, std::string> found = {
                {"chain loops", "chain loops"},
                {"chain ends early", "ends before its length"},
                {"chain link empty", "empty link"},
                {"long value beyond the file", "beyond the end of the file"},
                {"long value row missing", "row 3 is named"},
                {"long value longer than its row", "longer than its row"},
                {"long value kind unknown", "unknown kind 32"},
                {"inline value longer than field", "longer than its field"},
                {"memo field shorter than its definition", "shorter than its definition"},
                {"variable offsets outside the row", "variable field lies outside"},
                {"row shorter than its null mask", "shorter than its null mask"},
                {"variable count beyond the row", "variable-column table does not fit"},
                {"row offsets outside the page", "outside its page"},
                {"more rows than fit the page", "more than fit on it"},
                {"definition chain loops", "definition chain of the table on page 5 loops"},
                {"definition continues on a data page", "page 6 has page type 1"},
                {"garbage column blocks", "column number lies beyond"},
                {"unknown column type", "unknown type 66"},
                {"usage map of unknown kind", "usage map has the unknown kind 7"},
                {"data page of another table", "does not belong to table T"},
                {"overflow pointer into nowhere", "row 3 is named"},
                {"overflow pointer to an overflow row", "points at another overflow row"},
                {"catalog page is not a definition", "page 2 has page type 1"},
            };
            // Every message must start with the common prefix and contain the phrase listed for
            // its row. found.at throws std::out_of_range for a data tag that has no entry, so
            // every row added to damage_data needs one here.
            const std::string what = e.what();
            QVERIFY2(what.rfind("The database file is damaged: ", 0) == 0, e.what());
            QVERIFY2(what.find(found.at(QTest::currentDataTag())) != std::string::npos, e.what());
        }
    }

    // A file cut anywhere reads what it still holds or fails with jet::Error; cut inside the
    // pages a table needs, it fails.
    void truncatedFile()
    {
        craft::File f;
        const auto t = f.addTable(u"T", textTable);
        const auto lval = f.addDataPage(0, {});
        // A 3000-byte link that ends its own chain; the table's single row reads its memo through
        // it.
        f.setRows(lval, 0, {{0, chainLink(0, 0, Bytes(3000, 'z'))}});
        f.addDataPage(t, {{0, memoRow(1, craft::longValue(3000, 0x00, lval, 0))}});
        const Bytes whole = f.bytes();
        QCOMPARE(readAll(whole).size(), std::size_t(1));
        int failed = 0;
        // A step of 1531 is not a multiple of 4096, so cuts land at many offsets inside pages.
        // Size 0 is included, so even an empty file must throw.
        for (std::size_t size = 0; size < whole.size(); size += 1531) {
            try {
                readAll(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
            } catch (const jet::Error &) {
                ++failed;
            }
        }
        // The expected count is the number of loop passes, ceil(size / 1531), so every cut must
        // fail. For a 36864-byte file it is (36864 + 1530) / 1531 = 25, the sizes 0 through 36744.
        QCOMPARE(failed, int((whole.size() + 1530) / 1531)); // every page is needed
    }

    // stored is written into the crafted header, given is offered on opening, and opens says
    // whether that must work. An empty stored password lets any given one through.
    void craftedPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "Geheim§1"
                               << "Geheim§1" << true;
        QTest::newRow("case differs") << "Geheim§1"
                                      << "geheim§1" << false;
        QTest::newRow("prefix") << "Geheim§1"
                                << "Geheim" << false;
        QTest::newRow("twenty characters") << "abcdefghijklmnopqrst"
                                           << "abcdefghijklmnopqrst" << true;
        QTest::newRow("none stored") << ""
                                     << "anything" << true;
    }
    void craftedPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, given);
        QFETCH(bool, opens);
        craft::File f(stored.toStdU16String(), -3.75);
        f.addDataPage(f.addTable(u"T", textTable), {{0, memoRow(5, {})}});
        try {
            const auto db = jet::Database::fromBytes(f.bytes(), given.toStdU16String());
            QVERIFY(opens);
            // On success the header gives back the stored password in full, twenty characters
            // included.
            QCOMPARE(QString::fromStdU16String(db.header().password), stored);
            QCOMPARE(db.tableNames(), std::vector<std::u16string>{u"T"});
        } catch (const jet::Error &e) {
            QVERIFY2(!opens, e.what());
            QVERIFY(std::string(e.what()).find("not a valid password") != std::string::npos);
        }
    }

    // Values count days from 1899-12-30. For -1.25 the whole part goes back one day and the
    // fraction .25 adds six hours on that day, giving 1899-12-29 06:00 rather than 1899-12-28
    // 18:00. An offset of 59.9996 seconds rounds up to the next minute.
    void dateFormatting_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << "1899-12-30 00:00:00";
        QTest::newRow("noon") << 45000.5 << "2023-03-15 12:00:00";
        QTest::newRow("rounds to the second") << 45000.0 + 59.9996 / 86400 << "2023-03-15 00:01:00";
        QTest::newRow("before 1899 with a time") << -1.25 << "1899-12-29 06:00:00";
        QTest::newRow("leap day") << 36585.0 << "2000-02-29 00:00:00";
        QTest::newRow("year 100") << -657434.0 << "0100-01-01 00:00:00";
    }
    void dateFormatting()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(jet::formatDateTime(days)), text);
    }
};

QTEST_GUILESS_MAIN(TestRowDecoder)
#include "tst_rowdecoder.moc"
