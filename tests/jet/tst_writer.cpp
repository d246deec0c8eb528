// The writing half of the engine on files it makes itself: index keys of the General sort
// order, the lock, the journal, refused writes that change nothing, and indexes that the
// reader's own lookup (an independent key encoder) finds every row through.
#include "jet/Bytes.h"
#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/FileLock.h"
#include "jet/Index.h"
#include "jet/Journal.h"
#include "jet/SortOrder.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include "support/IndependentReaders.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>

using testsupport::readFile;

// Exercises the engine's writing side on databases it creates itself with jet::Create. It covers
// index key bytes for the General sort order, how a column's type decides what a value is stored
// as, the file lock, the rollback journal, commits made to fail part-way, grouped changes, and
// index lookups checked afterwards by the reader and two independent readers. Most tests make a
// file in a QTemporaryDir, open a jet::Writer on it and compare the raw bytes from readFile before
// and after. Commit failures come from jet::setCommitFaultHandler, a process-wide hook called at
// each CommitStep; each test that installs one puts the previous handler back.
Q_DECLARE_METATYPE(jet::CommitStep)
Q_DECLARE_METATYPE(jet::ColumnType)
Q_DECLARE_METATYPE(jet::Value)

namespace {

// Upper-case hex with a space between bytes, the form the expected keys are written in: {0x4A,
// 0x01, 0x00} gives "4A 01 00".
QByteArray hex(const std::vector<std::uint8_t> &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())).toHex(' ').toUpper();
}

// One table, Schueler: an autonumber Long ID, an 80-character Text Name, an Integer Note and a
// Memo Bemerkung, with three indexes. The last flag of an index entry marks it unique, as the
// tests bear out: PrimaryKey and NameNote refuse duplicates, while Name takes the same name many
// times over in indexesFindEveryRowAfterChanges.
jet::CreateSchema pupilSchema()
{
    jet::CreateSchema s;
    jet::CreateTable t;
    t.name = "Schueler";
    // Appends one column to t. size is the Text length and stays 0 for the other types here.
    auto col = [&t](const char *name, jet::ColumnType type, std::uint16_t size = 0, bool autoNumber = false) {
        jet::CreateColumn c;
        c.name = name;
        c.type = type;
        c.size = size;
        c.autoNumber = autoNumber;
        t.columns.push_back(c);
    };
    col("ID", jet::ColumnType::Long, 0, true);
    col("Name", jet::ColumnType::Text, 80);
    col("Note", jet::ColumnType::Integer);
    col("Bemerkung", jet::ColumnType::Memo);
    t.indexes.push_back({"PrimaryKey", {"ID"}, true, true});
    t.indexes.push_back({"Name", {"Name"}, false, false});
    t.indexes.push_back({"NameNote", {"Name", "Note"}, false, true});
    s.tables.push_back(t);
    return s;
}

// The reader's display form of a stored value, as the tools print it.
std::string shown(const jet::Value &v)
{
    // NULL shows as "NULL" whatever the type, so comparing shown strings also compares nullness.
    if (v.isNull())
        return "NULL";
    switch (v.type) {
    case jet::ColumnType::Currency:
        return jet::formatCurrency(v.integer);
    case jet::ColumnType::Numeric:
        return jet::formatDecimal(v.decimal);
    case jet::ColumnType::DateTime:
        return jet::formatDateTime(v.real);
    case jet::ColumnType::Guid:
        return jet::formatGuid(v.bytes.data());
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
        // QByteArray::number uses the %g form with six significant digits, so 0.5 shows as "0.5".
        return QByteArray::number(v.real).toStdString();
    case jet::ColumnType::Text:
    case jet::ColumnType::Memo:
        return jet::toUtf8(v.text);
    case jet::ColumnType::Boolean:
        return v.boolean ? "true" : "false";
    // Byte, Integer, Long and every type not listed above print their integer member.
    default:
        return std::to_string(v.integer);
    }
}

} // namespace

class TestWriter : public QObject {
    Q_OBJECT

private slots:
    void generalLegacyKeys_data();
    void generalLegacyKeys();
    void keysOutsideLatin1AreRefused();
    void guidKeys_data();
    void guidKeys();
    void columnDecidesTheStoredForm_data();
    void columnDecidesTheStoredForm();
    void valueBeyondItsColumnNamesTheLimit_data();
    void valueBeyondItsColumnNamesTheLimit();
    void secondWriterIsRefused();
    void pagesReadTogetherKeepTheChangesHeld();
    void journalRollsBackAnInterruptedCommit();
    void incompleteJournalIsDiscarded();
    void failedCommitLeavesTheFileAsItWas_data();
    void failedCommitLeavesTheFileAsItWas();
    void fileSizeLimitLeavesTheFileAsItWas();
    void fileRemovedOrReplacedWhileOpenIsRefused_data();
    void fileRemovedOrReplacedWhileOpenIsRefused();
    void journalAllowsNoMoreThanItsFile_data();
    void journalAllowsNoMoreThanItsFile();
    void failedRollbackIsTriedAgain_data();
    void failedRollbackIsTriedAgain();
    void laterSaveWorksOnTheRolledBackState_data();
    void laterSaveWorksOnTheRolledBackState();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void groupCommitsOnceOrNotAtAll();
    void fieldsDecodedOneByOneAreTheRowsValues();
    void indexesFindEveryRowAfterChanges();
    void unwritableFilesAreRefused_data();
    void unwritableFilesAreRefused();
    void passwordIsChecked();
    void enforcedRelationshipsAreHonoured();
    void unsupportedSortOrderMakesTableReadOnly();
    void mapListingPagesPastTheEndStillTakesRows();
};

void TestWriter::generalLegacyKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");
    // Keys found in indexes written by Access (see the format notes), plus derived ones.
    QTest::newRow("a") << "a" << QByteArray("4A 01 00");
    QTest::newRow("ümlaut") << QString::fromUtf8("ümlaut") << QByteArray("6F 60 5E 4A 6F 6D 01 13 00");
    QTest::newRow("ääkkösiä") << QString::fromUtf8("ääkkösiä")
                              << QByteArray("4A 4A 5C 5C 64 6B 59 4A 01 13 13 02 02 13 02 02 13 00");
    QTest::newRow("apostrophe") << "O'Brien" << QByteArray("64 4C 69 59 51 62 01 01 01 01 80 0B 06 80 00");
    // Trailing blanks add nothing, so "a  " gets the same bytes as "a".
    QTest::newRow("trailing blanks") << "a  " << QByteArray("4A 01 00");
    QTest::newRow("sharp s") << QString::fromUtf8("ß") << QByteArray("6B 6B 01 00");
    QTest::newRow("digits and space") << "1 2" << QByteArray("38 07 3A 01 00");
    QTest::newRow("hyphen") << "a-b" << QByteArray("4A 4C 01 01 01 01 80 0B 06 82 00");
    QTest::newRow("accents") << QString::fromUtf8("éçñ") << QByteArray("51 4D 62 01 0E 1C 19 00");
    QTest::newRow("soft hyphen alone") << QString(QChar(0x00AD)) << QByteArray("01 01 01 01 80 07 06 83 00");
    QTest::newRow("typographic quotes and euro")
        << QString::fromUtf8("\u201E\u20AC\u201C") << QByteArray("2B 3D 35 A1 2B 3B 01 00");
    QTest::newRow("en dash") << QString::fromUtf8("a\u2013b")
                             << QByteArray("4A 4C 01 01 01 01 80 0B 06 89 00");
    QTest::newRow("caron") << QString::fromUtf8("\u0160a") << QByteArray("6B 4A 01 14 00");
    QTest::newRow("accent after hyphen")
        << QString::fromUtf8("-ü") << QByteArray("6F 01 13 01 01 01 80 07 06 82 00");
}

void TestWriter::generalLegacyKeys()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    std::vector<std::uint8_t> out;
    // The third argument chooses ascending order, the order the expected bytes are written in.
    jet::SortOrder::appendKey(out, text.toStdU16String(), true);
    QCOMPARE(hex(out), key);
}

void TestWriter::keysOutsideLatin1AreRefused()
{
    // Every character of Latin-1 has a key, and a descending key is the ascending one inverted.
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        std::vector<std::uint8_t> asc, desc;
        jet::SortOrder::appendKey(asc, std::u16string(1, c) + u"x", true);
        jet::SortOrder::appendKey(desc, std::u16string(1, c) + u"x", false);
        // The descending key is one byte longer, and each ascending byte except the last must come
        // back inverted.
        QCOMPARE(desc.size(), asc.size() + 1);
        for (std::size_t i = 0; i + 1 < asc.size(); ++i)
            QCOMPARE(desc[i], std::uint8_t(~asc[i]));
    }
    std::vector<std::uint8_t> a, b;
    jet::SortOrder::appendKey(a, u"MÜLLER", true);
    jet::SortOrder::appendKey(b, u"müller", true);
    QCOMPARE(hex(a), hex(b)); // unique indexes treat these as equal, as Access does
    std::vector<std::uint8_t> out;
    // U+015F lies outside Latin-1, so appendKey throws instead of writing a key. canEncode reports
    // the same for Ł without throwing.
    QVERIFY_THROWS_EXCEPTION(jet::Error, jet::SortOrder::appendKey(out, u"Ay\u015Fe", true));
    QVERIFY(!jet::SortOrder::canEncode(u"\u0141ódź"));
}

void TestWriter::guidKeys_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::newRow("ascending") << true;
    QTest::newRow("descending") << false;
}

void TestWriter::guidKeys()
{
    // A GUID key is its canonical bytes (first three groups turned big-endian) in two 8-byte
    // segments: 7F, 8 bytes, 09, 8 bytes, 08. Descending inverts the bytes and the last length
    // byte, but the 09 between the segments stays as it is.
    QFETCH(bool, ascending);
    const std::vector<std::uint8_t> stored = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::uint8_t canonical[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    auto flip = [ascending](std::uint8_t b) { return ascending ? b : std::uint8_t(~b); };
    // The leading byte is 7F ascending and 80 descending, each the other inverted.
    std::vector<std::uint8_t> expected{ascending ? std::uint8_t(0x7F) : std::uint8_t(0x80)};
    for (int i = 0; i < 8; ++i)
        expected.push_back(flip(canonical[i]));
    expected.push_back(0x09);
    for (int i = 8; i < 16; ++i)
        expected.push_back(flip(canonical[i]));
    expected.push_back(flip(0x08));

    // The reader's lookup key.
    jet::Column column;
    column.type = jet::ColumnType::Guid;
    jet::Value value;
    value.type = jet::ColumnType::Guid;
    value.null = false;
    value.bytes = stored;
    std::vector<std::uint8_t> lookup;
    // Only the column's type is set, and that is enough for the reader's encoder to produce a GUID
    // key.
    jet::appendIndexKey(column, value, ascending, lookup);
    QCOMPARE(hex(lookup), hex(expected));

    // The writer's key for the same value in a one-column index of that direction.
    jet::TableDef table;
    jet::Column guid;
    guid.name = u"G";
    guid.type = jet::ColumnType::Guid;
    guid.flags = 0x01;
    guid.length = 16;
    table.columns.push_back(guid);
    jet::RealIndex index;
    // Index column 0 in the direction under test. The writer's key and the reader's must match
    // byte for byte, or lookups would miss written rows.
    index.columns.push_back({0, ascending});
    QCOMPARE(hex(jet::IndexWriter::key(table, index, {jet::Value::ofBytes(stored)})), hex(expected));
}

void TestWriter::columnDecidesTheStoredForm_data()
{
    QTest::addColumn<jet::ColumnType>("type");
    QTest::addColumn<jet::Value>("value");
    QTest::addColumn<QString>("stored"); // empty: refused

    jet::Decimal negative;
    // At the column's scale of 3, magnitude 12345 shows as -12.345.
    negative.magnitude = 12345;
    negative.negative = true;
    jet::Decimal wide;
    // 2^70 + 5 = 1180591620717411303429 needs more than 64 bits; at scale 3 it shows as
    // 1180591620717411303.429.
    wide.magnitude = (static_cast<unsigned __int128>(1) << 70) + 5;
    const std::vector<std::uint8_t> guid{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    using T = jet::ColumnType;
    using V = jet::Value;
    QTest::newRow("integer into byte") << T::Byte << V::ofInteger(200) << "200";
    // Currency integers count ten-thousandths, so -123400 shows as -12.3400.
    QTest::newRow("integer into currency") << T::Currency << V::ofInteger(-123400) << "-12.3400";
    QTest::newRow("real into single") << T::Single << V::ofReal(0.5) << "0.5";
    QTest::newRow("real into datetime") << T::DateTime << V::ofReal(45000.5) << "2023-03-15 12:00:00";
    QTest::newRow("decimal into numeric") << T::Numeric << V::ofDecimal(negative) << "-12.345";
    QTest::newRow("decimal beyond 64 bits") << T::Numeric << V::ofDecimal(wide) << "1180591620717411303.429";
    QTest::newRow("bytes into guid") << T::Guid << V::ofBytes(guid) << "{00112233-4455-6677-8899-AABBCCDDEEFF}";
    QTest::newRow("text into memo") << T::Memo << V::ofUtf8("Bemerkung über Anna") << "Bemerkung über Anna";
    QTest::newRow("boolean") << T::Boolean << V::ofBoolean(true) << "true";
    // A NULL Boolean is stored as false, while a NULL Long stays NULL.
    QTest::newRow("null into boolean") << T::Boolean << V::ofNull() << "false";
    QTest::newRow("null into long") << T::Long << V::ofNull() << "NULL";
    // The refusals cover values out of range and values of a kind the column does not take: text,
    // a real or a plain integer is not turned into a Long or a Numeric.
    QTest::newRow("out of range for byte") << T::Byte << V::ofInteger(256) << "";
    QTest::newRow("text into long") << T::Long << V::ofUtf8("7") << "";
    QTest::newRow("real into long") << T::Long << V::ofReal(7) << "";
    QTest::newRow("integer into numeric") << T::Numeric << V::ofInteger(7) << "";
    QTest::newRow("short guid") << T::Guid << V::ofBytes({1, 2, 3}) << "";
}

void TestWriter::columnDecidesTheStoredForm()
{
    QFETCH(jet::ColumnType, type);
    QFETCH(jet::Value, value);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::CreateSchema schema;
    jet::CreateColumn column;
    column.name = "Wert";
    column.type = type;
    // Precision 28 and scale 3 are set on every column, but only the Numeric rows make use of
    // them.
    column.precision = 28;
    column.scale = 3;
    schema.tables.push_back({"Werte", {{"Nr", jet::ColumnType::Long}, column}, {}});
    jet::Create::database(path, schema);
    {
        jet::Writer w(path);
        try {
            w.insert("Werte", {{"Nr", jet::Value::ofInteger(1)}, {"Wert", value}});
            QVERIFY2(!stored.isEmpty(), "the value was accepted");
        } catch (const jet::Error &e) {
            QVERIFY2(stored.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains("Cannot store the value of column 'Wert'"), e.what());
            // The whole insert is refused, Nr included, so no row is left behind.
            QVERIFY(w.rows("Werte").empty());
            return;
        }
        // What the writer reads back is taken again as it is.
        const jet::RowRef row = w.rows("Werte").at(0);
        // Inserting the value read back as row 2 shows the writer accepts its own output. The
        // reader must then show both rows alike.
        w.insert("Werte", {{"Nr", jet::Value::ofInteger(2)}, {"Wert", w.values("Werte", row).at(1)}});
    }
    const jet::Database db = jet::Database::open(path);
    const jet::Table t = db.table(u"Werte");
    int rows = 0;
    for (auto c = t.scan(); c.next(); ++rows)
        QCOMPARE(QString::fromStdString(shown(c.value(1))), stored);
    QCOMPARE(rows, 2);
}

void TestWriter::valueBeyondItsColumnNamesTheLimit_data()
{
    using T = jet::ColumnType;
    using V = jet::Value;
    using U = jet::Error::ColumnLimit::Unit;
    // Each row gives the column type, its size for Text and Binary, a value that does not fit, and
    // the unit and range the error must report.
    QTest::addColumn<jet::ColumnType>("type");
    QTest::addColumn<int>("size"); // text and binary columns
    QTest::addColumn<jet::Value>("value");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::newRow("remark of 300 into 255 characters")
        << T::Text << 255 << V::ofText(std::u16string(300, u'ä')) << int(U::Characters) << 0.0 << 255.0;
    QTest::newRow("one character too many") << T::Text << 20 << V::ofText(std::u16string(21, u'x'))
                                            << int(U::Characters) << 0.0 << 20.0;
    // Byte takes 0 to 255, so -1 falls below the range.
    QTest::newRow("byte") << T::Byte << 0 << V::ofInteger(-1) << int(U::Number) << 0.0 << 255.0;
    QTest::newRow("integer") << T::Integer << 0 << V::ofInteger(40000) << int(U::Number) << -32768.0 << 32767.0;
    QTest::newRow("long") << T::Long << 0 << V::ofInteger(3000000000LL) << int(U::Number) << -2147483648.0
                          << 2147483647.0;
    QTest::newRow("single") << T::Single << 0 << V::ofReal(1e39) << int(U::Number) << -double(FLT_MAX)
                            << double(FLT_MAX);
    QTest::newRow("binary") << T::Binary << 4 << V::ofBytes({1, 2, 3, 4, 5}) << int(U::Bytes) << 0.0 << 4.0;
}

void TestWriter::valueBeyondItsColumnNamesTheLimit()
{
    QFETCH(jet::ColumnType, type);
    QFETCH(int, size);
    QFETCH(jet::Value, value);
    QFETCH(int, unit);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::CreateSchema schema;
    jet::CreateColumn column{"Fehlstunden", type, std::uint16_t(size)};
    schema.tables.push_back({"Werte", {{"Nr", jet::ColumnType::Long}, column}, {}});
    jet::Create::database(path, schema);
    jet::Writer w(path);
    // A row holding only Nr, so Fehlstunden starts NULL and the update pass has a row to change.
    const jet::RowRef row = w.insert("Werte", {{"Nr", jet::Value::ofInteger(1)}});
    // Inserting and changing a row are refused alike, and nothing is stored.
    for (const bool update : {false, true}) {
        try {
            if (update)
                w.update("Werte", row, {{"Fehlstunden", value}});
            else
                w.insert("Werte", {{"Nr", jet::Value::ofInteger(2)}, {"Fehlstunden", value}});
            QFAIL("the value was accepted");
        } catch (const jet::Error &e) {
            QCOMPARE(e.kind(), jet::Error::Kind::OutOfRange);
            QVERIFY(e.limit().has_value());
            QCOMPARE(QString::fromStdString(e.limit()->column), QStringLiteral("Fehlstunden"));
            QCOMPARE(int(e.limit()->unit), unit);
            QCOMPARE(e.limit()->highest, highest);
            // lowest is checked only for numbers; character and byte limits report highest alone.
            if (unit == int(jet::Error::ColumnLimit::Unit::Number))
                QCOMPARE(e.limit()->lowest, lowest);
            QVERIFY2(QString::fromUtf8(e.what()).contains("Cannot store the value of column 'Fehlstunden'"),
                     e.what());
        }
    }
    // Neither refused write left anything behind: there is still one row, and its Fehlstunden is
    // still NULL.
    QCOMPARE(w.rows("Werte").size(), std::size_t(1));
    QVERIFY(w.values("Werte", row).at(1).isNull());
}

void TestWriter::secondWriterIsRefused()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    // first holds the file for the rest of the test, so the second Writer must fail in its
    // constructor.
    jet::Writer first(path);
    try {
        jet::Writer second(path);
        QFAIL("a second writer opened the file");
    } catch (const jet::Error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("in use by another program"), e.what());
    }
}

void TestWriter::journalRollsBackAnInterruptedCommit()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    {
        jet::Writer w(path.toStdString());
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Anna")}});
    }
    const QByteArray before = readFile(path);
    // A commit that saved its originals and then died after writing part of its pages.
    std::vector<std::uint8_t> page2(before.begin() + 2 * 4096, before.begin() + 3 * 4096);
    // Records the original page 2 and the original size in the journal, as a commit does before it
    // touches the file.
    jet::Journal::write(path.toStdString(), std::uint64_t(before.size()), {{2, page2.data()}});
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Then does what a dying commit might: overwrites page 2 and appends three pages.
        f.seek(2 * 4096);
        f.write(QByteArray(4096, '\x5A'));
        f.seek(f.size());
        f.write(QByteArray(3 * 4096, '\x11'));
    }
    // Opening even a read-only Database applies the live journal. Page 2 comes back, the file is
    // cut to the saved size, and the journal is removed.
    const jet::Database db = jet::Database::open(path.toStdString());
    QCOMPARE(readFile(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(db.table(u"Schueler").def().rowCount, 1u);
}

void TestWriter::incompleteJournalIsDiscarded()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    const QByteArray before = readFile(path);
    // A journal entry for page 3 full of 0x77 bytes; had it been applied, the file would differ.
    std::vector<std::uint8_t> page(4096, 0x77);
    jet::Journal::write(path.toStdString(), std::uint64_t(before.size()), {{3, page.data()}});
    QFile j(path + "-journal");
    QVERIFY(j.resize(j.size() - 9)); // the crash hit while the journal was written
    // The Writer treats the cut journal as incomplete and removes it without restoring anything.
    jet::Writer w(path.toStdString());
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(readFile(path), before);
}

void TestWriter::failedCommitLeavesTheFileAsItWas_data()
{
    QTest::addColumn<jet::CommitStep>("step");
    QTest::addColumn<int>("occurrence"); // the how-manieth time the commit reaches the step
    QTest::newRow("saving the originals") << jet::CommitStep::SaveOriginals << 1;
    QTest::newRow("syncing the journal") << jet::CommitStep::SyncJournal << 1;
    // A failure at the first page write leaves the file untouched. Occurrence 4 fails after three
    // pages went in, leaving a partly written file to roll back.
    QTest::newRow("writing the first page") << jet::CommitStep::WritePage << 1;
    QTest::newRow("writing a later page") << jet::CommitStep::WritePage << 4;
    QTest::newRow("syncing the file") << jet::CommitStep::SyncFile << 1;
    QTest::newRow("invalidating the journal") << jet::CommitStep::Invalidate << 1;
    // The zeroed header was written, only its sync failed: the journal must be made live again
    // before the file is rolled back.
    QTest::newRow("syncing the invalidation") << jet::CommitStep::SyncInvalidation << 1;
}

void TestWriter::failedCommitLeavesTheFileAsItWas()
{
    QFETCH(jet::CommitStep, step);
    QFETCH(int, occurrence);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    // memo is the Bemerkung length in characters; 0 gives empty text.
    auto insert = [](jet::Writer &w, const char *name, std::size_t memo = 0) {
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8(name)},
                              {"Bemerkung", jet::Value::ofText(std::u16string(memo, u'm'))}});
    };
    {
        jet::Writer w(path.toStdString());
        insert(w, "Anna");
        insert(w, "Bernd");
        // Each insert outside a group has committed by now, so these are the bytes a failed commit
        // must restore.
        const QByteArray before = readFile(path);
        int reached = 0;
        // Throws the occurrence-th time the chosen step is reached. reached keeps counting
        // afterwards, but no later call matches.
        const jet::CommitFaultHandler previous = jet::setCommitFaultHandler([&](jet::CommitStep s) {
            if (s == step && ++reached == occurrence)
                throw jet::Error("injected: no space left on the device", jet::Error::Kind::DiskFull);
        });
        // A long remark: the commit appends pages, so the file grows before it fails.
        try {
            insert(w, "Carla", 9000);
            QFAIL("the failed commit was reported as a success");
        } catch (const jet::Error &e) {
            QCOMPARE(e.kind(), jet::Error::Kind::DiskFull);
            QVERIFY2(std::string(e.what()).find("no space left") != std::string::npos, e.what());
        }
        // Had the step never come, the caught error could not have come from the fault, so the
        // test checks that it came.
        QVERIFY2(reached >= occurrence, "the commit never reached the step");
        // Right after the failure, with the writer still open, the file is byte for byte what it
        // was, and its journal is dead: a reader may open it beside the writer.
        QCOMPARE(readFile(path), before);
        QCOMPARE(jet::Database::open(path.toStdString()).table(u"Schueler").def().rowCount, 2u);
        QCOMPARE(w.rows("Schueler").size(), std::size_t(2));
        // The space is back: the writer goes on, without being opened again.
        jet::setCommitFaultHandler(previous);
        insert(w, "Dora", 9000);
        QCOMPARE(w.rows("Schueler").size(), std::size_t(3));
    }
    QVERIFY(!QFile::exists(path + "-journal"));
    const jet::Database db = jet::Database::open(path.toStdString());
    const jet::Table t = db.table(u"Schueler");
    const int name = t.columnIndex(u"Name");
    QStringList names;
    for (auto c = t.scan(); c.next();)
        names << QString::fromStdU16String(c.value(std::size_t(name)).text);
    // Scan order is not part of the check, so the names are sorted first.
    names.sort();
    QCOMPARE(names, QStringList({"Anna", "Bernd", "Dora"}));
    QCOMPARE(t.def().rowCount, 3u);
}

void TestWriter::fileSizeLimitLeavesTheFileAsItWas()
{
    // A real failure rather than the fault seam: past the file-size limit the growing write fails
    // with EFBIG, as it fails with ENOSPC on a full disk.
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    auto insert = [](jet::Writer &w, const char *name) {
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8(name)},
                              {"Bemerkung", jet::Value::ofText(std::u16string(20000, u'm'))}});
    };
    {
        jet::Writer w(path.toStdString());
        insert(w, "Anna");
        const QByteArray before = readFile(path);
        int pagesWritten = 0;
        const jet::CommitFaultHandler previous = jet::setCommitFaultHandler(
            [&](jet::CommitStep s) { pagesWritten += s == jet::CommitStep::WritePage; });
        // Past RLIMIT_FSIZE the system sends SIGXFSZ, which ends the process by default. Ignoring
        // it makes the write fail with EFBIG instead.
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit limited = old;
        // The soft limit equals the current size, so any growth of a file past it fails.
        limited.rlim_cur = rlim_t(before.size());
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        std::optional<jet::Error::Kind> failed;
        try {
            insert(w, "Bernd");
        } catch (const jet::Error &e) {
            failed = e.kind();
        }
        // Limit, signal and handler are put back before any check, because a failing QCOMPARE
        // returns from the test early.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
        std::signal(SIGXFSZ, previousSignal);
        jet::setCommitFaultHandler(previous);
        QVERIFY2(failed, "the save past the limit was reported as a success");
        QCOMPARE(*failed, jet::Error::Kind::DiskFull);
        // More than one page write shows that the failure came mid-commit, not before the file was
        // written to.
        QVERIFY2(pagesWritten > 1, "the commit failed before it wrote into the file");
        QCOMPARE(readFile(path), before);
        // With the limit lifted, the same writer saves again, and the reader then counts Anna and
        // Carla.
        insert(w, "Carla");
    }
    const jet::Database db = jet::Database::open(path.toStdString());
    QCOMPARE(db.table(u"Schueler").def().rowCount, 2u);
}

void TestWriter::fileRemovedOrReplacedWhileOpenIsRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file removed") << "remove";
    QTest::newRow("folder removed") << "folder";
    QTest::newRow("copy renamed over it") << "replace";
}

void TestWriter::fileRemovedOrReplacedWhileOpenIsRefused()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("daten"));
    // The file sits in its own folder so that the folder can be removed with it.
    const QString path = dir.path() + "/daten/a.mdb";
    // A second name for the open file, outside its folder: what the writer would have written
    // into the file it holds stays visible after the path is gone.
    const QString held = dir.path() + "/gehalten.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    jet::Writer w(path.toStdString());
    w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Anna")}});
    // ::link returns 0 on success. The hard link keeps the writer's file reachable under a second
    // name.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(held).constData()), 0);
    const QByteArray before = readFile(path);
    if (how == "remove") {
        QVERIFY(QFile::remove(path));
    } else if (how == "folder") {
        QVERIFY(QDir(dir.path() + "/daten").removeRecursively());
    } else {
        // A byte copy of the file is renamed over the path: the contents are the same, but it is
        // another file.
        QVERIFY(QFile::copy(held, dir.path() + "/daten/kopie.mdb"));
        QCOMPARE(::rename(QFile::encodeName(dir.path() + "/daten/kopie.mdb").constData(),
                          QFile::encodeName(path).constData()),
                 0);
    }
    try {
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Bernd")}});
        QFAIL("a change to a file no longer at its path was reported as saved");
    } catch (const jet::Error &e) {
        // Replaced is the kind raised when the path no longer leads to the file the writer holds.
        QCOMPARE(e.kind(), jet::Error::Kind::Replaced);
    }
    // The held name shows nothing was written into the original file. After replace, the copy now
    // at the path is untouched too.
    QCOMPARE(readFile(held), before);
    if (how == "replace")
        QCOMPARE(readFile(path), before);
    else
        QVERIFY(!QFile::exists(path));
}

void TestWriter::journalAllowsNoMoreThanItsFile_data()
{
    // The umask and the file's mode. The journal may have no permission bit the file lacks,
    // whatever the umask would allow.
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("owner only, usual umask") << 022 << 0600;
    QTest::newRow("owner only, no umask") << 0 << 0600;
    QTest::newRow("group may read, no umask") << 0 << 0640;
}

void TestWriter::journalAllowsNoMoreThanItsFile()
{
    QFETCH(int, umask);
    QFETCH(int, fileMode);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    // ::umask returns the old mask, which is put back once the writer has closed.
    const mode_t previous = ::umask(mode_t(umask));
    struct stat journal {};
    int statResult = -1;
    {
        jet::Writer w(path.toStdString());
        // The first commit creates the journal; it stays while the writer is open.
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Anna")}});
        // Taken while the writer is still open and the journal still exists.
        statResult = ::stat(QFile::encodeName(path + "-journal").constData(), &journal);
    }
    ::umask(previous);
    QCOMPARE(statResult, 0);
    // No bit may be set on the journal that the file lacks. With a file of 0640 and umask 0, a
    // journal of 0644 would leave 0004 and fail.
    QCOMPARE(int(journal.st_mode & 07777 & ~mode_t(fileMode)), 0);
}

void TestWriter::failedRollbackIsTriedAgain_data()
{
    QTest::addColumn<int>("failingRollbacks");
    QTest::addColumn<bool>("nextChangeRefused");
    QTest::addColumn<bool>("journalKept"); // the writer's close could not roll back either
    // failingRollbacks is how many rollback attempts fail. 1 fails only the one at the failed
    // commit, 2 also the retry at the next change, and 1000 every attempt, the close included.
    QTest::newRow("at the next change") << 1 << false << false;
    QTest::newRow("on closing") << 2 << true << false;
    QTest::newRow("on the next open") << 1000 << true << true;
}

void TestWriter::failedRollbackIsTriedAgain()
{
    QFETCH(int, failingRollbacks);
    QFETCH(bool, nextChangeRefused);
    QFETCH(bool, journalKept);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    auto insert = [](jet::Writer &w, const char *name) {
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8(name)},
                              {"Bemerkung", jet::Value::ofText(std::u16string(9000, u'm'))}});
    };
    QByteArray before;
    int rollbacks = 0;
    bool writeFails = true;
    int pages = 0;
    jet::CommitFaultHandler previous;
    {
        jet::Writer w(path.toStdString());
        insert(w, "Anna");
        before = readFile(path);
        previous = jet::setCommitFaultHandler([&](jet::CommitStep s) {
            // The third page write fails once; writeFails then stays false, so later commits write
            // normally.
            if (s == jet::CommitStep::WritePage && writeFails && ++pages == 3) {
                writeFails = false;
                throw jet::Error("injected write failure");
            }
            // Each RollBack step is counted, and the first failingRollbacks attempts throw.
            if (s == jet::CommitStep::RollBack && ++rollbacks <= failingRollbacks)
                throw jet::Error("injected rollback failure");
        });
        try {
            insert(w, "Bernd");
            QFAIL("the failed commit was reported as a success");
        } catch (const jet::Error &e) {
            // The failed commit's error asks for the file to be closed and opened again.
            QVERIFY2(std::string(e.what()).find("closed and opened again") != std::string::npos, e.what());
        }
        // Half-written, as the failed commit left it; what the writer reads is the file before.
        QVERIFY(readFile(path) != before);
        QCOMPARE(w.rows("Schueler").size(), std::size_t(1));
        try {
            // Carla's insert first retries the rollback. With failingRollbacks 1 the retry
            // succeeds and the insert commits; otherwise the insert is refused and the file stays
            // half-written.
            insert(w, "Carla");
            QVERIFY2(!nextChangeRefused, "a writer that could not roll back went on writing");
            QCOMPARE(w.rows("Schueler").size(), std::size_t(2));
        } catch (const jet::Error &e) {
            QVERIFY2(nextChangeRefused, e.what());
            QVERIFY2(std::string(e.what()).find("closed and opened again") != std::string::npos, e.what());
            QVERIFY(readFile(path) != before);
            QCOMPARE(w.rows("Schueler").size(), std::size_t(1));
        }
        // The close tries the rollback once more, still failing as scripted.
        jet::setCommitFaultHandler([&rollbacks, failingRollbacks](jet::CommitStep s) {
            if (s == jet::CommitStep::RollBack && ++rollbacks <= failingRollbacks)
                throw jet::Error("injected rollback failure");
        });
    }
    jet::setCommitFaultHandler(previous);
    // A rollback that also failed on close leaves the journal for the next open.
    QCOMPARE(QFile::exists(path + "-journal"), journalKept);
    if (nextChangeRefused && !journalKept)
        QCOMPARE(readFile(path), before); // the close put it back, before anyone opened it
    // Opening applies any journal left behind, so every case ends with Anna alone or with Anna and
    // Carla.
    const jet::Database db = jet::Database::open(path.toStdString());
    QVERIFY(!QFile::exists(path + "-journal"));
    if (nextChangeRefused)
        QCOMPARE(readFile(path), before);
    QCOMPARE(db.table(u"Schueler").def().rowCount, nextChangeRefused ? 1u : 2u);
}

void TestWriter::laterSaveWorksOnTheRolledBackState_data()
{
    QTest::addColumn<jet::CommitStep>("step");
    QTest::addColumn<int>("occurrence");
    QTest::newRow("journal not written") << jet::CommitStep::SaveOriginals << 1;
    QTest::newRow("some pages written") << jet::CommitStep::WritePage << 3;
    QTest::newRow("journal half made dead") << jet::CommitStep::SyncInvalidation << 1;
}

void TestWriter::laterSaveWorksOnTheRolledBackState()
{
    QFETCH(jet::CommitStep, step);
    QFETCH(int, occurrence);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::CreateSchema schema;
    jet::CreateTable table;
    table.name = "Posten";
    table.columns = {{"Seq", jet::ColumnType::Long},
                     {"Name", jet::ColumnType::Text, 120},
                     {"Memo", jet::ColumnType::Memo}};
    // PrimaryKey serves seq's lookups, and the Name index lets the check below find a row by its
    // text.
    table.indexes = {{"PrimaryKey", {"Seq"}, true, true}, {"Name", {"Name"}, false, false}};
    schema.tables.push_back(table);
    jet::Create::database(path.toStdString(), schema);

    std::map<int, QString> expected; // Seq -> Name
    // Row references for Seq n, empty when there is none, so .at(0) throws for a missing Seq.
    auto seq = [](jet::Writer &w, int n) {
        return w.lookup("Posten", "PrimaryKey", {jet::Value::ofInteger(n)});
    };
    // One group of an insert (with a chained memo), an update that moves a row and a delete:
    // every kind of state the writer keeps beside its pages.
    auto group = [&](jet::Writer &w, const QString &tag) {
        w.beginGroup();
        w.insert("Posten", {{"Seq", jet::Value::ofInteger(31)},
                            {"Name", jet::Value::ofUtf8(("Neu " + tag).toStdString())},
                            {"Memo", jet::Value::ofText(std::u16string(9000, u'n'))}});
        // With "gespeichert" the new name is 9 + 11 + 1 + 80 = 101 characters, within Name's 120
        // and longer than the old one.
        w.update("Posten", seq(w, 10).at(0),
                 {{"Name", jet::Value::ofUtf8(("Geändert " + tag + " " + QString(80, 'x')).toStdString())},
                  {"Memo", jet::Value::ofText(std::u16string(5000, u'g'))}});
        w.remove("Posten", seq(w, 5).at(0));
        w.commitGroup();
    };
    {
        jet::Writer w(path.toStdString());
        // Thirty rows committed as one group; each Seq's memo is 100 characters longer than the
        // one before.
        w.beginGroup();
        for (int n = 1; n <= 30; ++n) {
            expected[n] = "Schüler " + QString::number(n);
            w.insert("Posten", {{"Seq", jet::Value::ofInteger(n)},
                                {"Name", jet::Value::ofUtf8(expected[n].toStdString())},
                                {"Memo", jet::Value::ofText(std::u16string(std::size_t(n * 100), u'a'))}});
        }
        w.commitGroup();
        const QByteArray before = readFile(path);

        int reached = 0;
        // The fault fires at each listed step. Occurrence 3 of WritePage fails with two pages
        // already written.
        const jet::CommitFaultHandler previous = jet::setCommitFaultHandler([&](jet::CommitStep s) {
            if (s == step && ++reached == occurrence)
                throw jet::Error("injected: no space left on the device", jet::Error::Kind::DiskFull);
        });
        QVERIFY_THROWS_EXCEPTION(jet::Error, group(w, "vergeblich"));
        // The fault is removed before the checks, so the second group below commits normally.
        jet::setCommitFaultHandler(previous);
        QCOMPARE(readFile(path), before);
        // What the writer holds is the file again: rows, keys and row counts.
        QCOMPARE(w.rows("Posten").size(), std::size_t(30));
        QVERIFY(seq(w, 31).empty());
        QCOMPARE(seq(w, 5).size(), std::size_t(1));
        QCOMPARE(w.lookup("Posten", "Name", {jet::Value::ofUtf8("Schüler 10")}).size(), std::size_t(1));
        QCOMPARE(w.table("Posten").rowCount, 30u);

        // The same group now commits over the rolled-back state, and expected takes in its insert,
        // update and delete.
        group(w, "gespeichert");
        expected[31] = "Neu gespeichert";
        expected[10] = "Geändert gespeichert " + QString(80, 'x');
        expected.erase(5);
        QCOMPARE(w.rows("Posten").size(), expected.size());
    }
    QVERIFY(!QFile::exists(path + "-journal"));

    const jet::Database db = jet::Database::open(path.toStdString());
    const jet::Table t = db.table(u"Posten");
    QCOMPARE(t.def().rowCount, std::uint32_t(expected.size()));
    std::map<int, QString> ours;
    for (auto c = t.scan(); c.next();)
        ours[int(c.value(0).integer)] = QString::fromStdU16String(c.value(1).text);
    QCOMPARE(ours, expected);
    // Each remaining Seq has exactly one primary-key entry, including the new 31 and the moved 10.
    for (const auto &[n, name] : expected) {
        const jet::Value key[] = {jet::Value::ofInteger(n)};
        QCOMPARE(t.findByIndex(u"PrimaryKey", key).size(), std::size_t(1));
    }
    // Both independent readers find the same rows.
    for (const auto &rows : {independentreaders::mdbExport(path, "Posten"),
                             independentreaders::mdbReader(path, "Posten", QString())}) {
        std::map<int, QString> theirs;
        for (const QVariantMap &r : rows)
            theirs[r.value("Seq").toInt()] = r.value("Name").toString();
        QCOMPARE(theirs, expected);
    }
}

void TestWriter::refusedWritesChangeNothing_data()
{
    // what picks the write to try, and message is a phrase the error must contain.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("duplicate primary key") << "dupkey"
                                           << "unique index 'PrimaryKey'";
    QTest::newRow("duplicate unique text, other case") << "dupcase"
                                                       << "unique index 'NameNote'";
    QTest::newRow("key without code") << "nocode"
                                      << "U+0141";
    QTest::newRow("text too long") << "long"
                                   << "longer than the column";
    QTest::newRow("wrong type") << "type"
                                << "needs a whole number";
    QTest::newRow("unknown column") << "column"
                                    << "no column 'Fach'";
    QTest::newRow("update to duplicate key") << "updkey"
                                             << "unique index 'PrimaryKey'";
}

void TestWriter::refusedWritesChangeNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    jet::Writer w(path.toStdString());
    // Müller with Note 2 gives dupcase something to collide with in the unique NameNote index,
    // since keys ignore case. IDs come from the autonumber, so 1 is already taken.
    w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Müller")}, {"Note", jet::Value::ofInteger(2)}});
    w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Zoë")}, {"Note", jet::Value::ofInteger(3)}});
    const QByteArray before = readFile(path);
    try {
        if (what == "dupkey")
            w.insert("Schueler", {{"ID", jet::Value::ofInteger(1)}, {"Name", jet::Value::ofUtf8("X")}});
        else if (what == "dupcase")
            w.insert("Schueler", {{"Name", jet::Value::ofUtf8("MÜLLER")}, {"Note", jet::Value::ofInteger(2)}});
        else if (what == "nocode")
            w.insert("Schueler", {{"Name", jet::Value::ofUtf8("\u0141\u00F3d\u017A")}});
        else if (what == "long")
            w.insert("Schueler", {{"Name", jet::Value::ofText(std::u16string(81, u'x'))}});
        else if (what == "type")
            w.insert("Schueler", {{"Note", jet::Value::ofUtf8("zwei")}});
        else if (what == "column")
            w.insert("Schueler", {{"Fach", jet::Value::ofUtf8("D")}});
        else if (what == "updkey")
            w.update("Schueler", w.rows("Schueler").back(), {{"ID", jet::Value::ofInteger(1)}});
        QFAIL("the write was accepted");
    } catch (const jet::Error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    // Every refusal leaves the file byte for byte as it was.
    QCOMPARE(readFile(path), before);
    // The writer is still usable afterwards.
    w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Neu")}});
    QCOMPARE(w.rows("Schueler").size(), std::size_t(3));
}

void TestWriter::groupCommitsOnceOrNotAtAll()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    const QByteArray before = readFile(path);
    {
        jet::Writer w(path.toStdString());
        w.beginGroup();
        for (int i = 0; i < 50; ++i)
            w.insert("Schueler", {{"Name", jet::Value::ofUtf8("P" + std::to_string(i))}});
        QCOMPARE(readFile(path), before); // nothing reaches the file before the group ends
        // rollbackGroup drops the fifty pending inserts, so the next group starts from an empty
        // table.
        w.rollbackGroup();
        QCOMPARE(readFile(path), before);
        w.beginGroup();
        for (int i = 0; i < 50; ++i)
            w.insert("Schueler", {{"Name", jet::Value::ofUtf8("P" + std::to_string(i))}});
        w.commitGroup();
    }
    const jet::Database db = jet::Database::open(path.toStdString());
    QCOMPARE(db.table(u"Schueler").def().rowCount, 50u);
}

// A row read once and its fields decoded one at a time, in any order and after the writer
// dropped its tables' states, gives what reading the whole row gives.
void TestWriter::fieldsDecodedOneByOneAreTheRowsValues()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    jet::Writer w(path);
    const std::u16string longText(4000, u'ä');
    // The rows cover a long memo, an empty name beside a short memo, and a row with only Note set,
    // whose Name and Bemerkung are NULL.
    w.insert("Schueler", {{"Name", jet::Value::ofText(u"Müller")},
                          {"Note", jet::Value::ofInteger(2)},
                          {"Bemerkung", jet::Value::ofText(longText)}});
    w.insert("Schueler", {{"Name", jet::Value::ofText(u"")}, {"Bemerkung", jet::Value::ofText(u"kurz")}});
    w.insert("Schueler", {{"Note", jet::Value::ofInteger(-7)}});
    const std::vector<jet::RowRef> refs = w.rows("Schueler");
    QCOMPARE(refs.size(), std::size_t(3));
    std::vector<jet::RowFields> rows(refs.size());
    // readFields reads each row once into a RowFields, which decodeField later decodes one column
    // at a time.
    for (std::size_t r = 0; r < refs.size(); ++r)
        w.readFields("Schueler", refs[r], rows[r]);
    auto check = [&](const char *when) {
        for (std::size_t r = 0; r < refs.size(); ++r) {
            const std::vector<jet::Value> whole = w.values("Schueler", refs[r]);
            QCOMPARE(rows[r].fields.size(), whole.size());
            jet::Value v;
            // Columns go from last to first, and v is reused across columns and rows, so a decoder
            // that left part of an earlier value in v would show as a mismatch.
            for (std::size_t c = whole.size(); c-- > 0;) {
                w.decodeField("Schueler", rows[r], c, v);
                QVERIFY2(v.isNull() == whole[c].isNull() && (v.isNull() || shown(v) == shown(whole[c])),
                         qPrintable(QStringLiteral("%1: row %2, column %3").arg(when).arg(r).arg(c)));
            }
        }
    };
    check("as read");
    // A group with one insert is rolled back, which drops the writer's table states. The RowFields
    // read earlier must still decode the same.
    w.beginGroup();
    w.insert("Schueler", {{"Name", jet::Value::ofText(u"Weg")}});
    w.rollbackGroup();
    check("after the states were dropped");
    jet::Value v;
    // A column index one past the last is refused with jet::Error.
    QVERIFY_THROWS_EXCEPTION(jet::Error, w.decodeField("Schueler", rows[0], rows[0].fields.size(), v));
}

void TestWriter::indexesFindEveryRowAfterChanges()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    const char16_t *names[] = {
        u"Müller", u"O'Brien", u"Schmidt-Lüdenscheid", u"Çelik", u"Ñúñez", u"Zoë", u"ßler", u"Abel",
        u"ábel",   u"Øster"};
    {
        // 3000 names built from ten bases plus a letter from a to z, with memos of 0 to 5400
        // characters in steps of 900.
        jet::Writer w(path);
        w.beginGroup();
        // Enough rows for several leaf pages, so the index gets node levels.
        for (int i = 0; i < 3000; ++i)
            w.insert("Schueler",
                     {{"Name", jet::Value::ofText(std::u16string(names[i % 10]) + u" " +
                                                std::u16string(1, char16_t(u'a' + i % 26)))},
                      {"Note", jet::Value::ofInteger(i)},
                      {"Bemerkung", jet::Value::ofText(std::u16string(std::size_t(i % 7) * 900, u'x'))}});
        w.commitGroup();
        std::vector<jet::RowRef> rows = w.rows("Schueler");
        w.beginGroup();
        // Removes every seventh row from the first, 429 of 3000, leaving 2571.
        for (std::size_t i = 0; i < rows.size(); i += 7)
            w.remove("Schueler", rows[i]);
        // Updates every eleventh row from index 3, skipping those just removed (i % 7 == 0). The
        // new name and the 5000-character memo change both the row's keys and its size.
        for (std::size_t i = 3; i < rows.size(); i += 11)
            if (i % 7 != 0)
                w.update("Schueler", rows[i],
                         {{"Name",
                           jet::Value::ofText(u"Überarbeitet " + std::u16string(1, char16_t(u'A' + i % 26)))},
                          {"Bemerkung", jet::Value::ofText(std::u16string(5000, u'y'))}});
        w.commitGroup();
    }
    const jet::Database db = jet::Database::open(path);
    const jet::Table t = db.table(u"Schueler");
    int checked = 0, viaText = 0;
    for (auto c = t.scan(); c.next();) {
        const auto &v = c.values();
        std::vector<jet::Value> pk{v[0]};
        // Each scanned row must be found through its ID, at the same RowId the scan gave.
        auto hits = t.findByIndex(u"PrimaryKey", pk);
        QCOMPARE(hits.size(), std::size_t(1));
        QVERIFY(hits[0] == c.rowId());
        std::vector<jet::Value> nameNote{v[1], v[2]};
        // The reader's lookup knows fewer characters than the writer and declines the other
        // keys; those rows are still checked through the primary key.
        bool looked = false;
        try {
            hits = t.findByIndex(u"NameNote", nameNote);
            looked = true;
        } catch (const jet::Error &) {
        }
        if (looked) {
            QCOMPARE(hits.size(), std::size_t(1));
            QVERIFY(hits[0] == c.rowId());
            ++viaText;
        }
        ++checked;
    }
    QCOMPARE(std::uint32_t(checked), t.def().rowCount);
    // At least a fifth of the rows must have been found through NameNote, so the check cannot pass
    // with every text lookup declined.
    QVERIFY(viaText >= checked / 5);

    // The writer's own lookups agree with the scan.
    jet::Writer w(path);
    // A second Writer on the closed file, whose own index lookups must find every row too.
    std::size_t found = 0;
    for (jet::RowRef r : w.rows("Schueler")) {
        std::vector<jet::Value> v = w.values("Schueler", r);
        std::vector<jet::RowRef> hits = w.lookup("Schueler", "PrimaryKey", {v[0]});
        QCOMPARE(hits.size(), std::size_t(1));
        QVERIFY(hits[0] == r);
        hits = w.lookup("Schueler", "NameNote", {v[1], v[2]});
        // The NameNote hits are searched for r rather than required to be exactly one.
        QVERIFY(std::find(hits.begin(), hits.end(), r) != hits.end());
        ++found;
    }
    QCOMPARE(found, std::size_t(checked));
    // Name keys fold case, so both spellings find the same rows.
    QCOMPARE(w.lookup("Schueler", "Name", {jet::Value::ofUtf8("MÜLLER C")}).size(),
             w.lookup("Schueler", "Name", {jet::Value::ofUtf8("müller c")}).size());
    QVERIFY(w.lookup("Schueler", "PrimaryKey", {jet::Value::ofInteger(1)}).empty()); // deleted
}

void TestWriter::unwritableFilesAreRefused_data()
{
    // Each row XORs one byte of the new file's header, so the writer must decline the file for the
    // reason the message names.
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("xorValue");
    QTest::addColumn<QString>("message");
    QTest::newRow("Jet 3") << 0x14 << 0x01 << "Jet 3";
    QTest::newRow("ACE") << 0x14 << 0x03 << "ACE";
    QTest::newRow("encoded pages") << 0x3E << 0x5A << "encoded";
}

void TestWriter::unwritableFilesAreRefused()
{
    QFETCH(int, offset);
    QFETCH(int, xorValue);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.mdb";
    jet::Create::database(path.toStdString(), pupilSchema());
    QByteArray bytes = readFile(path);
    bytes[offset] = char(bytes[offset] ^ xorValue);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    try {
        jet::Writer w(path.toStdString());
        QFAIL("the file was opened for writing");
    } catch (const jet::Error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    // The refused open leaves the file exactly as it was written here.
    QCOMPARE(readFile(path), bytes);
}

void TestWriter::passwordIsChecked()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    // The third argument gives the file a password, which both the Writer and the reader then
    // require.
    jet::Create::database(path, pupilSchema(), "jqvgvq");
    QVERIFY_THROWS_EXCEPTION(jet::Error, jet::Writer(path, u"falsch"));
    QVERIFY_THROWS_EXCEPTION(jet::Error, jet::Database::open(path, u"falsch"));
    const jet::Database db = jet::Database::open(path, u"jqvgvq");
    QCOMPARE(db.header().password, std::u16string(u"jqvgvq"));
    jet::Writer w(path, u"jqvgvq");
    QCOMPARE(w.tableNames(), std::vector<std::string>{"Schueler"});
}

void TestWriter::enforcedRelationshipsAreHonoured()
{
    // The Access-made file relates MSysNavPaneGroups.GroupCategoryID to
    // MSysNavPaneGroupCategories.Id with referential integrity enforced.
    const QString source = QStringLiteral(GVQ_JET_FIXTURES "/V2003_with-password.mdb");
    if (!QFile::exists(source))
        QSKIP("No Access-made files in " GVQ_JET_FIXTURES "; the relationship test needs one.");
    QTemporaryDir dir;
    const QString path = dir.path() + "/rel.mdb";
    QVERIFY(QFile::copy(source, path));
    // The copy is made owner-writable so that the Writer can open it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    jet::Writer w(path.toStdString(), u"password");
    const QByteArray before = readFile(path);
    // Returns true only for a Relationship error whose message contains the phrase; success or any
    // other error counts as not refused.
    auto refused = [&](auto write, const char *message) {
        try {
            write();
        } catch (const jet::Error &e) {
            return e.kind() == jet::Error::Kind::Relationship &&
                   QString::fromUtf8(e.what()).contains(QString::fromUtf8(message));
        }
        return false;
    };
    // The category with Id 3; at(0) throws if the fixture lacks it.
    const jet::RowRef custom = w.find("MSysNavPaneGroupCategories", {{"Id", jet::Value::ofInteger(3)}}).at(0);
    QVERIFY(refused([&] { w.remove("MSysNavPaneGroupCategories", custom); }, "forbids deleting"));
    QVERIFY(refused(
        [&] {
            w.update("MSysNavPaneGroupCategories", custom, {{"Id", jet::Value::ofInteger(30)}});
        },
        "forbids changing"));
    QVERIFY(refused(
        [&] {
            // There is no category 99, so the insert is refused.
            w.insert("MSysNavPaneGroups",
                     {{"Id", jet::Value::ofInteger(50)}, {"GroupCategoryID", jet::Value::ofInteger(99)}});
        },
        "does not exist"));
    // None of the three refusals changed the file.
    QCOMPARE(readFile(path), before);

    // Changes that keep the relationship intact go through.
    w.update("MSysNavPaneGroupCategories", custom, {{"Name", jet::Value::ofUtf8("Eigene")}});
    w.insert("MSysNavPaneGroups",
             {{"Id", jet::Value::ofInteger(50)}, {"GroupCategoryID", jet::Value::ofInteger(3)}});
    // Deleting every group of category 3 first is what allows the category itself to be deleted.
    for (jet::RowRef r : w.find("MSysNavPaneGroups", {{"GroupCategoryID", jet::Value::ofInteger(3)}}))
        w.remove("MSysNavPaneGroups", r);
    w.remove("MSysNavPaneGroupCategories", custom);
    QVERIFY(w.find("MSysNavPaneGroupCategories", {{"Id", jet::Value::ofInteger(3)}}).empty());
}

void TestWriter::unsupportedSortOrderMakesTableReadOnly()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    std::uint32_t tdef = 0;
    {
        jet::Writer w(path);
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Anna")}});
        // firstPage gives the table-definition page that TableDef::read takes below.
        tdef = w.table("Schueler").firstPage();
    }
    {
        // The Name column as if indexed in the 2010 "General" order, whose keys differ.
        jet::WriterFile f(path);
        // Reading, changing and writing the definition through WriterFile goes around the Writer,
        // and commit puts the change into the file.
        jet::TableDef t = jet::TableDef::read(f, tdef);
        for (auto &c : t.columns)
            if (c.name == u"Name")
                c.sortVersion = 1;
        jet::WriterTable::write(f, t);
        f.commit();
    }
    const QByteArray before = readFile(QString::fromStdString(path));
    jet::Writer w(path);
    try {
        w.insert("Schueler", {{"Name", jet::Value::ofUtf8("Berta")}});
        QFAIL("the insert was accepted");
    } catch (const jet::Error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("read-only for inserts"), e.what());
    }
    // Removing a row is refused too, and neither refusal changes the file.
    QVERIFY_THROWS_EXCEPTION(jet::Error, w.remove("Schueler", w.rows("Schueler").at(0)));
    QCOMPARE(readFile(QString::fromStdString(path)), before);
    // Columns outside those indexes can still be changed, columns inside cannot.
    QVERIFY_THROWS_EXCEPTION(
        jet::Error, w.update("Schueler", w.rows("Schueler").at(0), {{"Note", jet::Value::ofInteger(2)}}));
    // Note is part of NameNote, which also covers Name, so updating Note is refused. Bemerkung is
    // in no index and may change.
    w.update("Schueler", w.rows("Schueler").at(0), {{"Bemerkung", jet::Value::ofUtf8("gut")}});
    QCOMPARE(w.values("Schueler", w.rows("Schueler").at(0))[3].text, std::u16string(u"gut"));
}

void TestWriter::pagesReadTogetherKeepTheChangesHeld()
{
    // Pages are read a few at a time: a page changed and not yet committed, or appended, is
    // never read over from the file, and every page read has its own bytes.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    std::uint32_t base = 0;
    {
        jet::WriterFile f(path);
        // New pages start at base. Page base + i is filled with 0x20 + i, so each page's bytes
        // identify it.
        base = f.pageCount();
        for (int i = 0; i < 40; ++i)
            std::memset(f.modify(f.append()), 0x20 + i, jet::PageSize);
        f.commit();
    }
    jet::WriterFile f(path);
    const std::uint32_t changed = base + 21;
    // Changed in memory and not committed.
    f.modify(changed)[100] = 0xAB;
    const std::uint32_t added = f.append();
    f.modify(added)[7] = 0xCD;
    // The value any byte must read: 0xAB at offset 100 of the changed page, otherwise the page's
    // fill byte. The appended page is checked separately.
    auto expected = [&](std::uint32_t page, int at) -> int {
        if (page == changed && at == 100)
            return 0xAB;
        return 0x20 + int(page - base);
    };
    // From the end back, then from the start on: runs stop at the changed page and at the end.
    for (std::uint32_t page = base + 39;; --page) {
        QCOMPARE(int(f.read(page)[100]), expected(page, 100));
        if (page == base + 14)
            break;
    }
    for (std::uint32_t page = base; page < base + 40; ++page)
        for (int at : {0, 100, int(jet::PageSize) - 1})
            QCOMPARE(int(f.read(page)[at]), expected(page, at));
    QCOMPARE(int(f.read(added)[7]), 0xCD);
    // discard drops the change and the appended page: page 21 reads its fill byte again, and the
    // count is back to base + 40.
    f.discard();
    QCOMPARE(int(f.read(changed)[100]), 0x20 + 21);
    QCOMPARE(f.pageCount(), base + 40);
}

void TestWriter::mapListingPagesPastTheEndStillTakesRows()
{
    // Access sizes maps past the end of the file. A table whose free-space map lists such a page
    // still takes rows, and the page stays listed as it was found.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/a.mdb").toStdString();
    jet::Create::database(path, pupilSchema());
    std::uint32_t freeMap = 0;
    {
        jet::Writer w(path);
        // freeMap holds the map's page in the bits above the low byte and its row in the low byte,
        // as unpacked below.
        freeMap = w.table("Schueler").freeMap;
    }
    std::uint32_t pastEnd = 0;
    {
        jet::WriterFile f(path);
        const std::uint32_t page = freeMap >> 8;
        const jet::RowSlot slot = jet::wr::rowSlot(f.read(page), int(freeMap & 0xFF));
        const std::uint8_t *row = f.read(page) + slot.start;
        QCOMPARE(int(row[0]), 0); // an inline map
        // Bytes 1 to 4 give the first page the bitmap covers. The bitmap starts at byte 5, and bit
        // n stands for page start + n.
        const std::uint32_t start = jet::le32(row + 1);
        pastEnd = f.pageCount() + 100;
        // For example, with start 0 and 12 pages, pastEnd is 112, which is bit 0 of bitmap byte
        // 14.
        const std::uint32_t bit = pastEnd - start;
        // The bit must fall inside the row's bitmap of (size − 5) × 8 bits.
        QVERIFY(bit < std::uint32_t(slot.size() - 5) * 8);
        f.modify(page)[slot.start + 5 + bit / 8] |= std::uint8_t(1u << (bit % 8));
        f.commit();
    }
    {
        jet::Writer w(path);
        for (const char *name : {"Anna", "Bert", "Cora"})
            w.insert("Schueler", {{"Name", jet::Value::ofUtf8(name)}});
        QCOMPARE(w.rows("Schueler").size(), std::size_t(3));
        // The file never grew to the listed page, yet its bit is still set: the writer placed the
        // rows on other pages and left the map entry as it found it.
        QVERIFY(w.pages().pageCount() < pastEnd);
        QVERIFY(jet::wr::mapTest(w.pages(), freeMap, pastEnd));
    }
    const auto db = jet::Database::open(path);
    const auto table = db.table(u"Schueler");
    std::vector<std::u16string> names;
    for (auto c = table.scan(); c.next();)
        names.push_back(c.value(1).text); // ID, Name, ...
    QCOMPARE(names, (std::vector<std::u16string>{u"Anna", u"Bert", u"Cora"}));
}

QTEST_GUILESS_MAIN(TestWriter)
#include "tst_writer.moc"
