// The engine against real Access-made files (../shared/fixtures/jet): passwords, refused
// formats, damaged copies, encoded pages, row counts and index lookups. tests/interop compares
// every value with the independent readers.
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/Header.h"
#include "jet/Index.h"
#include "jet/Rc4.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Tests the jet engine against Access-made .mdb files from the fixture folder, reading each one
// either by path with a password or from raw bytes. The checks cover password acceptance, refusal
// of other format versions, truncated copies failing only with jet::Error, and RC4-encoded pages
// reading exactly like the clear file. They also cover row counts against table definitions, the
// global free-page map, and lookups through every index. The helpers below list fixtures, pick
// each file's password from its name, load bytes and dump every value as text so two databases can
// be compared. REQUIRE_FIXTURES turns an empty folder into a skip for every test.
QString fixtureDir()
{
    return QStringLiteral(GVQ_JET_FIXTURES);
}

// Sorted by name, so data rows and loops run in a stable order; the list is empty when the folder
// is missing or holds no .mdb, which REQUIRE_FIXTURES turns into a skip.
QStringList fixtureFiles()
{
    return QDir(fixtureDir()).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
}

// Protected fixtures carry "_with-password" in their name and use the literal password "password";
// every other file gets an empty password.
std::u16string passwordOf(const QString &file)
{
    return file.contains(QStringLiteral("_with-password")) ? u"password" : u"";
}

// Returns an empty vector instead of throwing when the file cannot be opened.
std::vector<std::uint8_t> readBytes(const QString &file)
{
    QFile f(fixtureDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Every value of every user table, as text, in scan order.
QStringList dumpAll(const jet::Database &db)
{
    QStringList out;
    for (const auto &name : db.tableNames()) {
        const jet::Table table = db.table(name);
        for (auto cursor = table.scan(); cursor.next();) {
            QStringList row;
            for (const auto &v : cursor.values()) {
                // Non-text values print integer, real (17 significant digits so a double survives
                // the round trip), hex bytes and boolean together, so a difference in any one
                // field makes two dumps unequal.
                if (v.null)
                    row << QStringLiteral("NULL");
                else if (v.type == jet::ColumnType::Text || v.type == jet::ColumnType::Memo)
                    row << QString::fromStdU16String(v.text);
                else
                    row << QString::number(v.integer) + QLatin1Char('/') + QString::number(v.real, 'g', 17) +
                               QLatin1Char('/') + QString::fromStdString(jet::formatHex(v.bytes)) +
                               QLatin1Char('/') + QString::number(v.boolean);
            }
            // Each row is prefixed with its table name, so identical rows from different tables
            // still compare as different.
            out << QString::fromStdU16String(name) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// A macro rather than a function because QSKIP has to return from the test slot that uses it.
#define REQUIRE_FIXTURES()                                                                                   \
    if (fixtureFiles().isEmpty())                                                                            \
        QSKIP("no Access-made files in GVQ_JET_FIXTURES (../shared/fixtures/jet); skipped");

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a fixture, a password and whether opening must succeed: exact match, wrong
    // case, one extra character, empty, the Access 2000 format, and an unprotected file that
    // accepts an empty password.
    void password_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "V2003_with-password.mdb"
                               << "password" << true;
        QTest::newRow("other case") << "V2003_with-password.mdb"
                                    << "Password" << false;
        QTest::newRow("longer") << "V2003_with-password.mdb"
                                << "password1" << false;
        QTest::newRow("none given") << "V2003_with-password.mdb"
                                    << "" << false;
        QTest::newRow("Access 2000 right") << "V2000_with-password.mdb"
                                           << "password" << true;
        QTest::newRow("Access 2000 wrong") << "V2000_with-password.mdb"
                                           << "passwort" << false;
        QTest::newRow("file without one") << "V2003_no-password.mdb"
                                          << "" << true;
    }
    void password()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        const std::string path = (fixtureDir() + QLatin1Char('/') + file).toStdString();
        try {
            const auto db = jet::Database::open(path, password.toStdU16String());
            QVERIFY(opens);
            QCOMPARE(db.tableNames().size(), std::size_t(1));
            // The header's stored password is empty exactly when the fixture is not a protected
            // one.
            QCOMPARE(db.header().password.empty(), !file.contains(QStringLiteral("_with-password")));
        } catch (const jet::Error &e) {
            QVERIFY2(!opens, e.what());
            // A refused password must fail with this specific message, so an unrelated error
            // cannot pass as a correct refusal.
            QVERIFY2(std::string(e.what()).find("not a valid password") != std::string::npos, e.what());
        }
    }

    void refusesOtherFormats_data()
    {
        QTest::addColumn<int>("versionByte");
        QTest::addColumn<QString>("message");
        QTest::newRow("Jet 3") << 0 << "Jet 3";
        QTest::newRow("ACE 2007") << 2 << "ACE";
        QTest::newRow("ACE 2010") << 3 << "ACE";
        QTest::newRow("not Jet") << -1 << "not a Jet database";
    }
    void refusesOtherFormats()
    {
        REQUIRE_FIXTURES();
        QFETCH(int, versionByte);
        QFETCH(QString, message);
        // Starts from a valid file and changes one byte: the version byte becomes 0, 2 or 3, or
        // byte 6 becomes 'X' so the file is no longer recognised as Jet at all.
        auto bytes = readBytes(QStringLiteral("V2003-test.mdb"));
        if (versionByte >= 0)
            bytes[jet::header::VersionOffset] = std::uint8_t(versionByte);
        else
            bytes[6] = 'X';
        try {
            jet::Database::fromBytes(std::move(bytes));
            QFAIL("opened a file of another format");
        } catch (const jet::Error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    // Cut a real file anywhere: it opens and reads, or it fails with jet::Error.
    void truncatedFilesFailCleanly()
    {
        REQUIRE_FIXTURES();
        for (const QString &file :
             {QStringLiteral("V2003-test.mdb"), QStringLiteral("overflowTestV2003.mdb")}) {
            const auto whole = readBytes(file);
            int refused = 0;
            // The step is 4096 * 3 + 517 = 12805 bytes, not a multiple of the page size, so cuts
            // land at different offsets within pages (0, 12805, 25610, ...); the first cut is the
            // empty input.
            for (std::size_t size = 0; size < whole.size(); size += 4096 * 3 + 517) {
                std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
                try {
                    const auto db = jet::Database::fromBytes(std::move(cut), passwordOf(file));
                    // Dumping forces every row of every table to be read, so damage beyond the
                    // header is reached too.
                    dumpAll(db);
                } catch (const jet::Error &) {
                    ++refused;
                }
            }
            // At least one cut must be refused, so the error path was actually taken.
            QVERIFY(refused > 0);
        }
    }

    // Pages encoded with RC4 (an encoding key in the header) read exactly like the clear file,
    // and such a file is not writable.
    void encodedPagesReadLikeClearOnes_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files = fixtureFiles();
        for (const auto &f : files)
            QTest::newRow(qPrintable(f)) << f;
        // QtTest aborts the whole run on a data table without rows; one empty row skips instead.
        if (files.isEmpty())
            QTest::newRow("no Access-made files") << QString();
    }
    void encodedPagesReadLikeClearOnes()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, file);
        auto bytes = readBytes(file);
        const auto clear = jet::Database::fromBytes(bytes, passwordOf(file));
        QVERIFY(clear.writable());

        const std::uint32_t key = 0x5EC3A971;
        const auto &mask = jet::headerMask();
        // Header bytes from MaskedOffset on are stored XORed with headerMask: each of the four key
        // bytes is unmasked, must be zero (the fixture is not already encoded), then gets the key
        // byte, least significant first, masked again.
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = jet::header::EncodingKeyOffset + std::size_t(i);
            const std::uint8_t clearByte = bytes[at] ^ mask[at - jet::header::MaskedOffset];
            QCOMPARE(clearByte, std::uint8_t(0));
            bytes[at] = std::uint8_t(key >> (8 * i)) ^ mask[at - jet::header::MaskedOffset];
        }
        // Page 0 stays clear; each later page n is encoded with key XOR n as four little-endian
        // bytes, e.g. page 1 uses 0x5EC3A970, giving bytes 70 A9 C3 5E. A trailing partial page is
        // left untouched.
        for (std::size_t n = 1; n < bytes.size() / 4096; ++n) {
            const std::uint32_t k = key ^ std::uint32_t(n);
            const std::uint8_t pageKey[4] = {std::uint8_t(k), std::uint8_t(k >> 8), std::uint8_t(k >> 16),
                                             std::uint8_t(k >> 24)};
            jet::rc4Apply(pageKey, std::span<std::uint8_t>(bytes.data() + n * 4096, 4096));
        }
        const auto encoded = jet::Database::fromBytes(std::move(bytes), passwordOf(file));
        QVERIFY(!encoded.writable());
        QCOMPARE(encoded.header().encodingKey, key);
        // Decoding must be exact: the encoded file's full dump equals the clear file's.
        QCOMPARE(dumpAll(encoded), dumpAll(clear));
    }

    // The scan sees exactly the rows the definition counts (deleted rows left out, overflow rows
    // once), and every table name is found whatever its case.
    void rowCountsAndNames_data() { encodedPagesReadLikeClearOnes_data(); }
    void rowCountsAndNames()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, file);
        const auto db = jet::Database::fromBytes(readBytes(file), passwordOf(file));
        for (const auto &name : db.tableNames()) {
            std::u16string upper = name;
            for (auto &c : upper)
                c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
            QVERIFY(db.hasTable(upper));
            const jet::Table table = db.table(upper);
            QCOMPARE(table.name(), name);
            std::uint32_t rows = 0;
            for (auto cursor = table.scan(); cursor.next();) {
                std::vector<jet::Value> again;
                // Reading the same row again by its rowId must give as many values as the scan
                // did.
                QVERIFY(table.readRow(cursor.rowId(), again));
                QCOMPARE(again.size(), cursor.values().size());
                ++rows;
            }
            // The definition's rowCount must equal the rows the scan returns.
            QCOMPARE(rows, table.def().rowCount);
        }
        // No page a table uses for its rows or its definition is marked free in the global map.
        const jet::UsageMap free = db.freePages();
        for (const auto &name : db.tableNames()) {
            const jet::Table table = db.table(name);
            for (auto page : table.dataPages())
                QVERIFY2(!free.contains(page), qPrintable(QString::number(page)));
            for (auto page : table.def().pages)
                QVERIFY(!free.contains(page));
        }
        // Pages 0, 1 and 2 are never marked free.
        QVERIFY(!free.contains(0) && !free.contains(1) && !free.contains(2));
        QVERIFY(!db.hasTable(u"NoSuchTable"));
        QVERIFY_THROWS_EXCEPTION(jet::Error, db.table(u"NoSuchTable"));
    }

    // Every row is found through every index by its own key (Access built these trees), for the
    // keys the engine can encode; a key of a value that is absent finds nothing.
    void indexLookupFindsEveryRow()
    {
        REQUIRE_FIXTURES();
        int found = 0, skipped = 0, absentChecked = 0;
        for (const auto &file : fixtureFiles()) {
            const auto db = jet::Database::fromBytes(readBytes(file), passwordOf(file));
            std::vector<std::u16string> names = db.tableNames();
            // MSysObjects is not among tableNames, so it is appended to test the system catalog's
            // indexes too.
            names.push_back(u"MSysObjects");
            for (const auto &name : names) {
                const jet::Table table = db.table(name);
                const auto &def = table.def();
                for (const auto &logical : def.indexes) {
                    // A logical index points to its real index through realIndex; the key is built
                    // from the real index's columns in order, taking each value from the scanned
                    // row by column position.
                    const auto &real = def.realIndexes[logical.realIndex];
                    for (auto cursor = table.scan(); cursor.next();) {
                        std::vector<jet::Value> key;
                        for (const auto &k : real.columns)
                            key.push_back(cursor.value(std::size_t(def.columnPosition(k.columnNumber))));
                        std::vector<jet::RowId> rows;
                        try {
                            rows = table.findByIndex(logical.name, key);
                        } catch (const jet::Error &e) {
                            // Only a refusal to encode the key is tolerated; such rows are skipped
                            // and not counted as found.
                            QVERIFY2(std::string(e.what()).find("cannot be used") != std::string::npos,
                                     e.what());
                            continue;
                        }
                        QVERIFY2(std::find(rows.begin(), rows.end(), cursor.rowId()) != rows.end(),
                                 qPrintable(file + QLatin1Char(' ') + QString::fromStdU16String(name) +
                                            QLatin1Char(' ') + QString::fromStdU16String(logical.name)));
                        // A unique index with a non-null first key value must find exactly one
                        // row; null keys may repeat.
                        if (real.unique() && !key.empty() && !key[0].null)
                            QCOMPARE(rows.size(), std::size_t(1));
                        ++found;
                    }
                    // A key no row holds finds nothing.
                    const int first = def.columnPosition(real.columns[0].columnNumber);
                    // The absent-key check runs only for single-column Long indexes, with a value
                    // near the top of the Long range that no fixture row is expected to hold.
                    if (real.columns.size() == 1 &&
                        def.columns[std::size_t(first)].type == jet::ColumnType::Long) {
                        jet::Value absent;
                        absent.type = jet::ColumnType::Long;
                        absent.null = false;
                        absent.integer = 2147483600;
                        QVERIFY(table.findByIndex(logical.name, std::span(&absent, 1)).empty());
                        // The index must also be reachable through its column's name.
                        QCOMPARE(def.indexOn(def.columns[std::size_t(first)].name) != nullptr, true);
                        ++absentChecked;
                    }
                }
            }
        }
        qInfo("%d rows found by their keys, %d keys the engine cannot encode", found, skipped);
        // Both thresholds make sure lookups and absent-key checks actually ran instead of all
        // being skipped.
        QVERIFY(found > 100);
        QVERIFY(absentChecked > 0);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
