/*
 * Exercises the db layer against Jet database files made in a temporary folder, either from
 * fixtures::variant or built column by column with jet::Create and filled with jet::Writer. Each
 * test opens its own db::Connection with the build's password and reads or writes through
 * db::Table or db::Query. The results are checked against what was written or against jet's own
 * reader. Errors are caught as db::Error and compared by their German text and their English
 * detail, neither of which may contain the password. File-system failures are provoked with
 * read-only paths and RLIMIT_FSIZE limits set around a single call.
 */
#include "BuildSecrets.h"
#include "fixtures/GradeFile.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/DateTime.h"
#include "platform/os/Files.h"
#include "support/ReadOnlyPath.h"
#include "support/TestFiles.h"

#include "platform/db/FieldValue.h"

#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using fixtures::GradeFile;

// Lets db::Select travel through a QTest data column in parseSelect_data.
Q_DECLARE_METATYPE(db::Select)

namespace {

// The build's database password, used for every file the tests create. Error texts are checked
// never to contain it.
const QString kPassword = QString::fromUtf8(buildsecrets::DbPassword);

// The text of the error a call throws, or an empty text when it throws nothing.
template <typename F> QString errorOf(F &&f)
{
    // Only db::Error is caught; any other exception leaves the test. An error with an empty text
    // comes back as "(empty)", so callers can tell "threw without text" from "did not throw".
    try {
        f();
    } catch (const db::Error &e) {
        return e.text().isEmpty() ? QStringLiteral("(empty)") : e.text();
    }
    return {};
}

} // namespace

class TestDb : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counter behind newPath, so each call names a new file: f1.gvq, f2.gvq and so on.
    // unwritableFolderOrFileIsNamed also uses it to number its folders.
    int m_files = 0;

    QString newPath() { return m_dir.filePath(QStringLiteral("f%1.gvq").arg(++m_files)); }
    // Writes the named fixture variant to a fresh path and returns that path.
    QString variantFile(const QString &name) { return fixtures::variant(name).write(newPath()); }

    // A file with one table "Zahlen" of one column of the given type holding value.
    QString numberFile(jet::ColumnType type, const jet::Value &value)
    {
        const QString path = newPath();
        jet::CreateSchema schema;
        jet::CreateColumn c;
        c.name = "Wert";
        c.type = type;
        schema.tables.push_back({"Zahlen", {c}, {}});
        // The file is created empty with the password, and a separate Writer then stores the one
        // row, so the db layer reads a value that jet itself wrote.
        jet::Create::database(path.toStdString(), schema, kPassword.toStdString());
        jet::Writer w(path.toStdString(), kPassword.toStdU16String());
        w.insert("Zahlen", {{"Wert", value}});
        return path;
    }

    // A table "Zeilen" of the texts Klasse and Name, the number Zahl and the memo Bem, one row
    // for each entry of rows (a null text: NULL).
    struct Zeile {
        QString klasse, name;
        int zahl = 0;
        QString bem;
    };
    QString zeilenFile(const QList<Zeile> &rows)
    {
        const QString path = newPath();
        jet::CreateSchema schema;
        // Four columns are named and typed from kinds in order, so column i is kinds[i].
        std::vector<jet::CreateColumn> columns(4);
        const std::pair<const char *, jet::ColumnType> kinds[] = {{"Klasse", jet::ColumnType::Text},
                                                                   {"Name", jet::ColumnType::Text},
                                                                   {"Zahl", jet::ColumnType::Long},
                                                                   {"Bem", jet::ColumnType::Memo}};
        for (std::size_t i = 0; i < columns.size(); ++i) {
            columns[i].name = kinds[i].first;
            columns[i].type = kinds[i].second;
        }
        schema.tables.push_back({"Zeilen", columns, {}});
        jet::Create::database(path.toStdString(), schema, kPassword.toStdString());
        jet::Writer w(path.toStdString(), kPassword.toStdU16String());
        // A null QString becomes NULL, and any other QString, even an empty one, becomes a stored
        // text. The tests rely on this to tell NULL from empty.
        auto text = [](const QString &t) {
            return t.isNull() ? jet::Value::ofNull() : jet::Value::ofText(t.toStdU16String());
        };
        for (const Zeile &r : rows)
            w.insert("Zeilen", {{"Klasse", text(r.klasse)},
                                {"Name", text(r.name)},
                                {"Zahl", jet::Value::ofInteger(r.zahl)},
                                {"Bem", text(r.bem)}});
        return path;
    }

private slots:
    void connectionOpensExclusively()
    {
        const QString fn = variantFile(QStringLiteral("full"));
        db::Connection a;
        a.open(fn, kPassword);
        QVERIFY(a.isOpen());
        // tableNames lists the file's tables, and no name starting with MSys may appear among
        // them.
        const QStringList names = a.tableNames();
        QVERIFY(names.contains(QStringLiteral("SchuelerLeistungsDaten")));
        QVERIFY(names.contains(QStringLiteral("Foerdermassnahmen")));
        for (const QString &n : names)
            QVERIFY2(!n.startsWith(QStringLiteral("MSys")), qPrintable(n));

        // A second opener, even in this process, is refused while the first holds the file.
        db::Connection b;
        const QString refused = errorOf([&] { b.open(fn, kPassword); });
        QVERIFY(!refused.isEmpty());
        QVERIFY(!b.isOpen());
        // The refusal text must not echo the password.
        QVERIFY(!refused.contains(kPassword));

        // Once the first connection is closed, the second opens the same file.
        a.close();
        b.open(fn, kPassword);
        QVERIFY(b.isOpen());
    }

    void connectionRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("password in other case") << "case";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a database") << "garbage";
    }
    void connectionRefusals()
    {
        QFETCH(QString, what);
        QString fn = variantFile(QStringLiteral("minimal"));
        QString password = kPassword;
        // what picks the failure: a wrong password, the right one in upper case, a path that does
        // not exist, or the file overwritten with 8192 'x' bytes.
        if (what == QLatin1String("password"))
            password = QStringLiteral("falsch");
        else if (what == QLatin1String("case"))
            password = kPassword.toUpper();
        else if (what == QLatin1String("missing"))
            fn += QStringLiteral(".weg");
        else {
            QFile f(fn);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        }
        db::Connection c;
        const QString error = errorOf([&] { c.open(fn, password); });
        QVERIFY(!error.isEmpty());
        QVERIFY(!c.isOpen());
        // The check ignores case, so the upper-cased password of the "case" row must not appear
        // either.
        QVERIFY2(!error.contains(kPassword, Qt::CaseInsensitive),
                 "the database password leaked into an error text");
    }

    // Engine failures reach the teacher in German by their kind; the engine's own words stay
    // with the error as its detail.
    void engineFailuresInGerman_data()
    {
        // Each row gives the situation to provoke, the exact German text expected, and a part of
        // the engine's detail that must occur in it.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("wrong password") << "password"
                                        << "Das Kennwort der Datenbank ist falsch."
                                        << "not a valid password";
        QTest::newRow("not a database") << "garbage"
                                        << "Die Datei ist beschädigt oder keine lesbare Notendatei."
                                        << "not a Jet database";
        QTest::newRow("held by another") << "in use"
                                         << "Die Datei wird von einem anderen Programm verwendet."
                                         << "in use by another program";
        QTest::newRow("file may not grow")
            << "full"
            << "Auf dem Datenträger ist nicht genug Platz, oder die Datei ist zu groß."
            << "Cannot ";
        // A failed system call names its cause in German.
        QTest::newRow("journal's name taken by a folder") << "journal folder"
                                                          << "Der Name bezeichnet einen Ordner, keine Datei."
                                                          << "journal";
        QTest::newRow("key used twice")
            << "unique"
            << "Der Wert ist in der Tabelle schon vorhanden und darf dort nur einmal "
               "vorkommen."
            << "duplicate an existing key";
        QTest::newRow("required value missing") << "required"
                                                << "Ein Wert, den die Tabelle verlangt, fehlt."
                                                << "needs a value";
        QTest::newRow("text the sort order lacks")
            << "unindexable"
            << "Der Text enthält ein Zeichen, das die Sortierung der Datenbank nicht kennt."
            << "no known index key";
        // A value too long or too large for its column names the field and what it takes.
        QTest::newRow("text longer than its column")
            << "long text"
            << "Feld 'Kurz': Der Text ist zu lang: höchstens 20 Zeichen."
            << "longer than the column's 20 characters";
        QTest::newRow("number beyond its column")
            << "40000"
            << "Feld 'Fehlstunden': Die Zahl liegt außerhalb des erlaubten Bereichs: von -32768 bis 32767."
            << "out of range for an Integer";
        QTest::newRow("number beyond every integer")
            << "-99999999999999999999"
            << "Feld 'Fehlstunden': Die Zahl liegt außerhalb des erlaubten Bereichs: von -32768 bis 32767."
            << "out of range for an Integer";
    }
    void engineFailuresInGerman()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        // A pupil table: a numbered key, a required name and an indexed short name.
        const QString fn = newPath();
        jet::CreateSchema schema;
        jet::CreateColumn id{"ID", jet::ColumnType::Long};
        jet::CreateColumn name{"Name", jet::ColumnType::Text, 50};
        name.required = true;
        jet::CreateColumn kurz{"Kurz", jet::ColumnType::Text, 20};
        jet::CreateColumn fehlstunden{"Fehlstunden", jet::ColumnType::Integer};
        // Indexes: PrimaryKey on ID, and KurzIndex on Kurz, the column that the "unindexable" and
        // "long text" rows write to.
        schema.tables.push_back(
            {"Schueler",
             {id, name, kurz, fehlstunden},
             {{"PrimaryKey", {"ID"}, true, true}, {"KurzIndex", {"Kurz"}, false, false}}});
        jet::Create::database(fn.toStdString(), schema, kPassword.toStdString());
        // "garbage" overwrites the new file with 8192 'x' bytes, so open sees no database.
        if (what == QLatin1String("garbage")) {
            QFile f(fn);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        }
        db::Connection holder;
        // "in use": holder keeps the file open, so the second connection c is refused.
        if (what == QLatin1String("in use"))
            holder.open(fn, kPassword);
        // "journal folder": a folder takes the journal's name, so a system call fails when a
        // change is written.
        if (what == QLatin1String("journal folder"))
            QVERIFY(QDir().mkdir(db::journalFileName(fn)));

        db::Connection c;
        std::optional<db::Error> error;
        try {
            // Only "password" opens with a wrong one. Every other case opens and fails later in
            // the table work below.
            c.open(fn, what == QLatin1String("password") ? QStringLiteral("falsch") : kPassword);
            db::Table t(c, QStringLiteral("Schueler"));
            t.open();
            // An empty pupil leaves Name unset. The required Name column refuses that on post.
            auto add = [&](int key, const QString &pupil, const QString &shortName) {
                t.insert();
                t.setInteger(QStringLiteral("ID"), key);
                if (!pupil.isEmpty())
                    t.setString(QStringLiteral("Name"), pupil);
                t.setString(QStringLiteral("Kurz"), shortName);
                t.post();
            };
            // The first row is added in every case that opens. The branches below then provoke the
            // failure.
            add(1, QStringLiteral("Abel, Bert"), QStringLiteral("AB"));
            // unique adds key 1 again; required adds a row without Name; unindexable writes a
            // private-use character into Kurz; long text writes 21 'Z' into Kurz, whose size is
            // 20.
            if (what == QLatin1String("unique"))
                add(1, QStringLiteral("Zett, Anna"), QStringLiteral("ZA"));
            else if (what == QLatin1String("required"))
                add(2, QString(), QStringLiteral("ZA"));
            else if (what == QLatin1String("unindexable"))
                add(2, QStringLiteral("Zett, Anna"), QString(QChar(0xE000)));
            else if (what == QLatin1String("long text"))
                add(2, QStringLiteral("Zett, Anna"), QString(21, u'Z'));
            else if (what.at(0).isDigit() || what.startsWith(QLatin1Char('-'))) {
                // Rows named by a number or a minus sign write that text into Fehlstunden of the
                // first row. 40000 and -99999999999999999999 both lie outside -32768..32767 and
                // get the same text.
                t.first();
                t.edit();
                t.setString(QStringLiteral("Fehlstunden"), what);
                t.post();
            }
            else if (what == QLatin1String("full")) {
                // This process may write no file beyond its present size: the next post needs more.
                rlimit old{};
                // The file-size limit becomes the file's present size, so any growth fails.
                // SIGXFSZ is ignored, so an oversized write returns an error to the engine instead
                // of ending the process with the signal.
                getrlimit(RLIMIT_FSIZE, &old);
                auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = old;
                small.rlim_cur = rlim_t(QFileInfo(fn).size());
                setrlimit(RLIMIT_FSIZE, &small);
                try {
                    // Up to 1997 more rows: one of them must need more space and throw before the
                    // loop ends.
                    for (int k = 2; k < 2000; ++k)
                        add(k, QStringLiteral("Schüler %1").arg(k), QStringLiteral("S%1").arg(k));
                } catch (...) {
                    setrlimit(RLIMIT_FSIZE, &old);
                    std::signal(SIGXFSZ, oldHandler);
                    throw;
                }
                setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldHandler);
            }
        } catch (const db::Error &e) {
            // The error is copied out, so its text and detail can be checked after the table and
            // connection are gone.
            error = e;
        }
        QVERIFY2(error.has_value(), "no error");
        QCOMPARE(error->text(), text);
        // Only a part of the engine's words is compared, e.g. "Cannot " for the file that may not
        // grow.
        QVERIFY2(error->detail().contains(detail), qPrintable(error->detail()));
        QVERIFY(!error->detail().contains(kPassword));
    }

    // A change needs a journal beside the file: a folder that takes no new file refuses it
    // though the file itself is writable, and the text names the folder, not the file. A file
    // that may not be written is refused as the file, when it is connected.
    void unwritableFolderOrFileIsNamed_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder") << true;
        QTest::newRow("file") << false;
    }
    void unwritableFolderOrFileIsNamed()
    {
        QFETCH(bool, folder);
        // Each run gets its own folder, so locking it touches no other file of the test.
        const QString dir = m_dir.filePath(QStringLiteral("Noten %1").arg(++m_files));
        QVERIFY(QDir().mkpath(dir));
        const QString fn = fixtures::variant(QStringLiteral("full")).write(dir + QStringLiteral("/a.gvq"));
        // The bytes before the attempt, used below to show that the refused post left the file
        // untouched.
        const QByteArray before = testsupport::readFile(fn);
        db::Connection c;
        // In the folder case the connection opens before the lock, so only the journal beside the
        // file meets it. In the file case the open itself meets the locked file.
        if (folder)
            c.open(fn, kPassword);
        // ReadOnlyPath makes the path unwritable until release. When the user may write
        // regardless, active() is false and the case is skipped.
        ReadOnlyPath locked(folder ? dir : fn);
        if (!locked.active())
            QSKIP("the file system here lets this user write anything; skipped");
        std::optional<db::Error> error;
        try {
            if (!folder)
                c.open(fn, kPassword);
            db::Table kn(c, QStringLiteral("Kopfnoten"));
            kn.open();
            QVERIFY(kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-JUERGEN}")));
            kn.edit();
            kn.setInteger(QStringLiteral("SumFehlstd"), 40);
            kn.post();
        } catch (const db::Error &e) {
            error = e;
        }
        // The lock is released before the checks, so a failing check does not leave the path
        // read-only.
        locked.release();
        QVERIFY2(error.has_value(), "no error");
        QCOMPARE(error->text(),
                 folder ? QStringLiteral("In den Ordner '%1' darf nicht geschrieben werden (schreibgeschützt "
                                         "oder ohne Schreibrecht).")
                              .arg(dir)
                        : QStringLiteral("Die Datei darf nicht geschrieben werden (schreibgeschützt oder ohne "
                                         "Schreibrecht)."));
        QCOMPARE(testsupport::readFile(fn), before);
        // No journal file may be left behind by the refusal.
        QVERIFY(!QFile::exists(fn + QStringLiteral("-journal")));
    }

    void textFieldSizeFromTheDefinition()
    {
        db::Connection c;
        const QString fn = variantFile(QStringLiteral("full"));
        // Before the connection is open, any table and column give 0.
        QCOMPARE(c.textFieldSize(QStringLiteral("Teilleistungen"), QStringLiteral("Bemerkung")), 0);
        c.open(fn, kPassword);
        struct Case {
            const char *table, *column;
            int size;
        };
        const Case cases[] = {{"Teilleistungen", "Bemerkung", 255},     // text
                              {"teilleistungen", "BEMERKUNG", 255},     // names without regard to case
                              {"Foerdermassnahmen", "Faecher", 255},
                              {"SchuelerLeistungsDaten", "Lernentw", 0}, // memo: no limit
                              {"Kopfnoten", "SumFehlstd", 0},           // number
                              {"Kopfnoten", "Fehlt", 0},
                              {"Fehlt", "Bemerkung", 0}};
        for (const Case &k : cases)
            QCOMPARE(c.textFieldSize(QString::fromLatin1(k.table), QString::fromLatin1(k.column)), k.size);
        db::Table t(c, QStringLiteral("Teilleistungen"));
        QCOMPARE(t.textFieldSize(QStringLiteral("Bemerkung")), 0); // not open yet
        t.open();
        QCOMPARE(t.textFieldSize(QStringLiteral("Bemerkung")), 255);
        // The open table gives the same size as the connection for the same column.
        QCOMPARE(t.textFieldSize(QStringLiteral("NotenKrz")), c.textFieldSize("Teilleistungen", "NotenKrz"));
        QVERIFY(t.textFieldSize(QStringLiteral("NotenKrz")) > 0);
    }

    void tableReadsTypedFields()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        // The name is matched without regard to case, while tableName reports the file's own
        // spelling.
        db::Table t(c, QStringLiteral("schuelerleistungsdaten"));
        t.open();
        QCOMPARE(t.tableName(), QStringLiteral("SchuelerLeistungsDaten"));
        QCOMPARE(t.recordCount(), 7);
        int seen = 0;
        // first/next until eof visits each of the 7 rows exactly once.
        for (t.first(); !t.eof(); t.next())
            ++seen;
        QCOMPARE(seen, 7);

        t.first();
        QCOMPARE(t.asString(QStringLiteral("name")), QStringLiteral("Weiß, Anna"));
        QCOMPARE(t.asInteger(QStringLiteral("Leistung_ID")), 12);
        // An integer column also reads as its decimal text.
        QCOMPARE(t.asString(QStringLiteral("Leistung_ID")), QStringLiteral("12"));
        QCOMPARE(t.asBoolean(QStringLiteral("Modifiziert")), true);
        // A memo over 5000 characters is read whole.
        QVERIFY(t.asString(QStringLiteral("Lernentw")).size() >= 5000);

        db::Table tl(c, QStringLiteral("Teilleistungen"));
        tl.open();
        tl.first();
        QCOMPARE(tl.asDateTime(QStringLiteral("Datum")),
                 os::toDays(QDateTime(QDate(2026, 3, 14), QTime(10, 30))));
        // A date and time reads as German text with seconds.
        QCOMPARE(tl.asString(QStringLiteral("Datum")), QStringLiteral("14.03.2026 10:30:00"));
    }

    void missingColumnsAndNulls()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("nulls")), kPassword);
        db::Table t(c, QStringLiteral("Teilleistungen"));
        t.open();
        t.first();
        QVERIFY(t.hasField(QStringLiteral("modifiziert")));
        QVERIFY(!t.hasField(QStringLiteral("Gibtsnicht")));
        // hasField is false for an unknown name, and a read of that name throws.
        QVERIFY(!errorOf([&] { t.asString(QStringLiteral("Gibtsnicht")); }).isEmpty());

        // A NULL reads as a null text, 0, false and 0.0 through the four accessors.
        QVERIFY(t.isNull(QStringLiteral("Bemerkung")));
        QCOMPARE(t.asString(QStringLiteral("Bemerkung")), QString());
        QCOMPARE(t.asInteger(QStringLiteral("Art_ID")), 0);
        QCOMPARE(t.asBoolean(QStringLiteral("Modifiziert")), false);
        QCOMPARE(t.asDateTime(QStringLiteral("Datum")), 0.0);

        // Opening a table the file lacks throws and leaves the table closed.
        db::Table missing(c, QStringLiteral("Gibtsnicht"));
        QVERIFY(!errorOf([&] { missing.open(); }).isEmpty());
        QVERIFY(!missing.isOpen());
    }

    void numbersReadAsText_data()
    {
        // The columns are the column type, the value to store as a real or as an integer, the
        // expected text and the expected asInteger result. The text uses the decimal comma and no
        // trailing zeros.
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("real");
        QTest::addColumn<qlonglong>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInteger");
        using enum jet::ColumnType;
        QTest::newRow("long") << int(Long) << 0.0 << -7LL << "-7" << -7;
        QTest::newRow("byte") << int(Byte) << 0.0 << 200LL << "200" << 200;
        QTest::newRow("double fraction") << int(Double) << 2.5 << 0LL << "2,5" << 2;
        QTest::newRow("double whole") << int(Double) << 3.0 << 0LL << "3" << 3;
        QTest::newRow("double tenth") << int(Double) << 0.1 << 0LL << "0,1" << 0;
        // asInteger rounds halves to even: 3.5 gives 4, and 2.5 in an earlier row gives 2.
        QTest::newRow("double half up to even") << int(Double) << 3.5 << 0LL << "3,5" << 4;
        // -1.25 rounds to -1.
        QTest::newRow("double negative") << int(Double) << -1.25 << 0LL << "-1,25" << -1;
        // 1e20 prints in exponent form "1E20" and does not fit an int, so asInteger throws here.
        // The test picks this row by its data tag.
        QTest::newRow("double large") << int(Double) << 1e20 << 0LL << "1E20" << 0;
        // A Single holding 0.1f still prints "0,1", not the longer decimal of the float.
        QTest::newRow("single") << int(Single) << double(0.1f) << 0LL << "0,1" << 0;
        // Currency is stored as an integer scaled by 10000: 123400 reads "12,34" and 50000 reads
        // "5".
        QTest::newRow("currency") << int(Currency) << 0.0 << 123400LL << "12,34" << 12;
        QTest::newRow("currency whole") << int(Currency) << 0.0 << 50000LL << "5" << 5;
    }
    void numbersReadAsText()
    {
        QFETCH(int, type);
        QFETCH(double, real);
        QFETCH(qlonglong, integer);
        QFETCH(QString, text);
        QFETCH(int, asInteger);
        // Real columns take the real value; the others take the integer.
        const bool isReal = type == int(jet::ColumnType::Double) || type == int(jet::ColumnType::Single);
        db::Connection c;
        c.open(
            numberFile(jet::ColumnType(type), isReal ? jet::Value::ofReal(real) : jet::Value::ofInteger(integer)),
            kPassword);
        db::Table t(c, QStringLiteral("Zahlen"));
        t.open();
        t.first();
        QCOMPARE(t.asString(QStringLiteral("Wert")), text);
        // The one row whose integer read must fail is recognised by its data tag.
        if (QByteArray(QTest::currentDataTag()) != "double large")
            QCOMPARE(t.asInteger(QStringLiteral("Wert")), asInteger);
        else
            QVERIFY(!errorOf([&] { t.asInteger(QStringLiteral("Wert")); }).isEmpty());
    }

    // Row after row, a value decoded over the row before must not show through: a NULL after a
    // text, an empty text after a NULL, a number after a NULL, a long text after a short one.
    // Reads by position give what the reads by name give, NULL and empty text kept apart.
    void rowAfterRowReadsEachRowsOwnValues()
    {
        const QString path = newPath();
        jet::CreateSchema schema;
        jet::CreateColumn klasse, zahl, bem, betrag;
        klasse.name = "Klasse";
        klasse.type = jet::ColumnType::Text;
        zahl.name = "Zahl";
        zahl.type = jet::ColumnType::Long;
        bem.name = "Bem";
        bem.type = jet::ColumnType::Memo;
        // A number whose text depends on its column's type, not only on its value.
        betrag.name = "Betrag";
        betrag.type = jet::ColumnType::Currency;
        schema.tables.push_back({"Zeilen", {klasse, zahl, bem, betrag}, {}});
        jet::Create::database(path.toStdString(), schema, kPassword.toStdString());
        // A 3000-character text placed after and before short ones.
        const QString longText = QString(3000, u'ü');
        struct Row {
            std::optional<QString> klasse;
            std::optional<int> zahl;
            std::optional<QString> bem;
        };
        // Consecutive rows change kind: row 1 has a NULL number after 7, row 2 a NULL text after
        // "5a" and an empty memo after the long one, row 3 a NULL memo after an empty one, and row
        // 6 a long memo after "k".
        const QList<Row> rows{{"", 7, "kurz"},         {"5a", std::nullopt, longText},
                              {std::nullopt, 0, ""},   {"", -3, std::nullopt},
                              {"5a", 7, "kurz"},       {"5ab", std::nullopt, "k"},
                              {"5a", 12, longText},    {"", 1, ""}};
        {
            // The writer lives only in this block, so it is destroyed before the file is opened
            // through db::Connection.
            jet::Writer w(path.toStdString(), kPassword.toStdU16String());
            auto text = [](const std::optional<QString> &t) {
                return t ? jet::Value::ofText(t->toStdU16String()) : jet::Value::ofNull();
            };
            // Betrag stores zahl * 25000, which in currency reads zahl * 2.5: 7 gives "17,5". NULL
            // zahl gives NULL Betrag.
            for (const Row &r : rows)
                w.insert("Zeilen", {{"Klasse", text(r.klasse)},
                                    {"Zahl", r.zahl ? jet::Value::ofInteger(*r.zahl) : jet::Value::ofNull()},
                                    {"Bem", text(r.bem)},
                                    {"Betrag", r.zahl ? jet::Value::ofInteger(*r.zahl * 25000LL)
                                                      : jet::Value::ofNull()}});
        }
        db::Connection c;
        c.open(path, kPassword);
        db::Table t(c, QStringLiteral("Zeilen"));
        t.open();
        // Mixed-case names check that fieldIndex and the reads match names without regard to case.
        const QString kName = QStringLiteral("klasse"), zName = QStringLiteral("Zahl"), bName = QStringLiteral("BEM");
        const QString eName = QStringLiteral("betrag");
        const int k = t.fieldIndex(kName), z = t.fieldIndex(zName), b = t.fieldIndex(bName), e = t.fieldIndex(eName);
        QVERIFY(k >= 0 && z >= 0 && b >= 0 && e >= 0);
        // An unknown name gives -1.
        QCOMPARE(t.fieldIndex(QStringLiteral("Gibtsnicht")), -1);
        int i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            const Row &want = rows[i];
            const QString tag = QStringLiteral("row %1").arg(i);
            // Both the read by position and the read by name must give the stored text and keep
            // NULL apart from empty.
            for (const QString &got : {t.asString(k, kName), t.asString(kName)}) {
                QVERIFY2(got == want.klasse.value_or(QString()), qPrintable(tag));
                // A stored empty text is no NULL.
                QVERIFY2(got.isNull() == !want.klasse.has_value(), qPrintable(tag));
            }
            QVERIFY2(t.isNull(kName) == !want.klasse.has_value(), qPrintable(tag));
            QCOMPARE(t.asInteger(z, zName), want.zahl.value_or(0));
            QCOMPARE(t.asString(z, zName), want.zahl ? QString::number(*want.zahl) : QString());
            // A number reads as true when it is not zero; NULL reads as false.
            QCOMPARE(t.asBoolean(z, zName), want.zahl.value_or(0) != 0);
            QCOMPARE(t.asString(b, bName), want.bem.value_or(QString()));
            QCOMPARE(t.asString(bName), want.bem.value_or(QString()));
            const QString betrag = t.asString(QStringLiteral("Betrag"));
            // The currency text is not compared with a literal here; the read by position and the
            // read by name must agree.
            QCOMPARE(t.asString(e, eName), betrag);
            QCOMPARE(t.asInteger(e, eName), t.asInteger(QStringLiteral("Betrag")));
            QCOMPARE(t.asBoolean(e, eName), want.zahl.value_or(0) != 0);
        }
        QCOMPARE(i, int(rows.size()));

        // No position: the read by name fails as a read by name does; a text that is no number
        // fails by position as by name.
        t.first();
        t.next();
        const QString missing = errorOf([&] { t.asString(QStringLiteral("Gibtsnicht")); });
        QVERIFY(!missing.isEmpty());
        // With position -1 the read fails with exactly the error of the read by name.
        QCOMPARE(errorOf([&] { t.asString(-1, QStringLiteral("Gibtsnicht")); }), missing);
        QCOMPARE(errorOf([&] { t.asInteger(-1, QStringLiteral("Gibtsnicht")); }), missing);
        const QString notANumber = errorOf([&] { t.asInteger(kName); });
        QVERIFY(notANumber.contains(QStringLiteral("5a")));
        QCOMPARE(errorOf([&] { t.asInteger(k, kName); }), notANumber);
    }

    // A row's fields are read when asked for: a field first asked for after others, by
    // position or by name, after a locate, in an edit or after a post, is still its own row's.
    void fieldsAskedForLaterAreTheirRowsOwn()
    {
        const QString longText = QString(2500, u'ö');
        // Row 2 has a NULL Klasse and a NULL Bem, row 3 a NULL Name, and row 4 an empty Bem that
        // is no NULL.
        const QList<Zeile> rows{{"5a", "Ahrens, Anna", 1, "kurz"},
                                {"5b", "Brandt, Bernd", 2, longText},
                                {QString(), "Cordes, Clara", 3, QString()},
                                {"6a", QString(), 4, "lang " + longText},
                                {"6a", "Ernst, Emil", 5, ""}};
        db::Connection c;
        c.open(zeilenFile(rows), kPassword);
        db::Table t(c, QStringLiteral("Zeilen"));
        t.open();
        const QStringList names{"Klasse", "Name", "Zahl", "Bem"};
        auto fieldOf = [](const Zeile &r, int f) {
            switch (f) {
            case 0:
                return r.klasse;
            case 1:
                return r.name;
            case 2:
                return QString::number(r.zahl);
            default:
                return r.bem.isNull() ? QString() : r.bem;
            }
        };
        // Each row begins with another field, once by position and once by name; the rest follow.
        for (bool byPosition : {true, false}) {
            int i = 0;
            for (t.first(); !t.eof(); t.next(), ++i) {
                for (int k = 0; k < 4; ++k) {
                    // (i + k) % 4 rotates the first field read: row 0 starts with Klasse, row 1
                    // with Name, row 2 with Zahl, row 3 with Bem, and row 4 with Klasse again.
                    const int f = (i + k) % 4;
                    const QString got = byPosition ? t.asString(t.fieldIndex(names[f]), names[f])
                                                   : t.asString(names[f]);
                    QVERIFY2(got == fieldOf(rows[i], f), qPrintable(QStringLiteral("row %1 %2").arg(i).arg(names[f])));
                    QCOMPARE(got.isNull(), fieldOf(rows[i], f).isNull());
                }
            }
            QCOMPARE(i, int(rows.size()));
        }

        // One field read, then the row taken into an edit: the buffer holds all of its fields.
        t.first();
        t.next();
        // Only Zahl of row 1 is read before the edit, so the edit must take the other fields from
        // the row itself.
        QCOMPARE(t.asInteger(QStringLiteral("Zahl")), 2);
        t.edit();
        for (int f : {0, 1, 3})
            QCOMPARE(t.asString(names[f]), fieldOf(rows[1], f));
        // After the post, the fields left alone keep their values, the long memo included.
        t.setString(QStringLiteral("Klasse"), QStringLiteral("7c"));
        t.post();
        QCOMPARE(t.asString(QStringLiteral("Name")), rows[1].name);
        QCOMPARE(t.asString(QStringLiteral("Klasse")), QStringLiteral("7c"));
        QCOMPARE(t.asString(QStringLiteral("Bem")), longText);

        // A located row is read whole; the row after it is read on its own again.
        QVERIFY(t.locate(QStringLiteral("Zahl"), 3));
        // The locate by Zahl 3 landed on row 2, whose Klasse is NULL.
        QCOMPARE(t.asString(QStringLiteral("Name")), rows[2].name);
        QVERIFY(t.isNull(QStringLiteral("Klasse")));
        // next moves to row 3. Bem is read first there, then the NULL Name, then Klasse by
        // position.
        t.next();
        QCOMPARE(t.asString(QStringLiteral("Bem")), rows[3].bem);
        QVERIFY(t.isNull(QStringLiteral("Name")));
        QCOMPARE(t.asString(t.fieldIndex(QStringLiteral("Klasse")), QStringLiteral("Klasse")), rows[3].klasse);
        t.next();
        // Row 4 is taken into an edit and cancelled, and its values still read as stored.
        t.edit();
        QCOMPARE(t.asString(QStringLiteral("Name")), rows[4].name);
        t.cancel();
        QCOMPARE(t.asString(QStringLiteral("Klasse")), rows[4].klasse);
    }

    // A row's fields read in one call are what the reads field by field give, for every kind
    // of field, NULLs, empty texts and memos, in browse, in an edit, after a post, a locate and
    // a change rolled back; a read the single call refuses is refused with the same error.
    void readFieldsInOneCallAsFieldByField()
    {
        using ct = jet::ColumnType;
        const QString path = newPath();
        jet::CreateSchema schema;
        // One column of each kind, plus Ziffer, a text column holding "42", "-17", "ja", NULL and
        // "". A read of Ziffer as a number therefore succeeds on some rows and fails on others.
        const std::pair<const char *, ct> kinds[] = {
            {"Txt", ct::Text},       {"Bem", ct::Memo},   {"Klein", ct::Byte},      {"Mittel", ct::Integer},
            {"Gross", ct::Long},     {"Ja", ct::Boolean}, {"Betrag", ct::Currency}, {"Wert", ct::Double},
            {"Datum", ct::DateTime}, {"Ziffer", ct::Text}};
        std::vector<jet::CreateColumn> columns;
        for (const auto &[name, type] : kinds) {
            jet::CreateColumn col;
            col.name = name;
            col.type = type;
            columns.push_back(col);
        }
        schema.tables.push_back({"Alle", columns, {}});
        jet::Create::database(path.toStdString(), schema, kPassword.toStdString());
        const QString longText = QString(3000, u'ä');
        // A null pointer becomes NULL; any string, u"" included, becomes a stored text.
        auto text = [](const char16_t *t) { return t ? jet::Value::ofText(t) : jet::Value::ofNull(); };
        auto num = [](std::optional<std::int64_t> n) {
            return n ? jet::Value::ofInteger(*n) : jet::Value::ofNull();
        };
        struct Row {
            const char16_t *txt, *bem;
            std::optional<std::int64_t> klein, mittel, gross;
            bool ja;
            std::optional<std::int64_t> betrag;
            std::optional<double> wert, datum;
            const char16_t *ziffer;
        };
        // Row 0 holds the lowest Integer and Long and Byte 255, row 1 NULL in every column but Ja,
        // row 2 zeros and empty texts, row 3 the highest Integer and Long, and row 4 a long memo.
        const QList<Row> rows{
            {u"5a", u"kurz", 255, -32768, -2147483648LL, true, 125000, 1.5, 46000.25, u"42"},
            {nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
             std::nullopt, nullptr},
            {u"", u"", 0, 0, 0, false, 0, 0.0, 0.0, u""},
            {u"Kläß", u"", 7, 32767, 2147483647LL, true, -30000, -2.75, 1.0, u"-17"},
            {u"5a", u"x", 1, -1, 100000, true, 1, 1e6, 45000.5, u"ja"},
        };
        {
            jet::Writer w(path.toStdString(), kPassword.toStdU16String());
            for (const Row &r : rows) {
                jet::Value datum = r.datum ? jet::Value::ofReal(*r.datum) : jet::Value::ofNull();
                // A Bem starting with 'x' is replaced by the 3000-character text, so row 4's memo
                // is long.
                w.insert("Alle",
                         {{"Txt", text(r.txt)},
                          {"Bem", r.bem && r.bem[0] == u'x' ? jet::Value::ofText(longText.toStdU16String())
                                                            : text(r.bem)},
                          {"Klein", num(r.klein)},
                          {"Mittel", num(r.mittel)},
                          {"Gross", num(r.gross)},
                          {"Ja", jet::Value::ofBoolean(r.ja)},
                          {"Betrag", num(r.betrag)},
                          {"Wert", r.wert ? jet::Value::ofReal(*r.wert) : jet::Value::ofNull()},
                          {"Datum", datum},
                          {"Ziffer", text(r.ziffer)}});
            }
        }
        db::Connection c;
        c.open(path, kPassword);
        db::Table t(c, QStringLiteral("Alle"));
        t.open();
        using As = db::RowSet::ReadAs;
        // Every field read in every way, and a field the table lacks last.
        std::vector<db::RowSet::FieldRead> wanted;
        // Each column is asked for as text, integer and flag, in kinds order, so wanted[c * 3 + r]
        // is column c read the r-th way. For example, wanted[5 * 3 + 2] is Ja as a flag.
        for (const auto &[name, type] : kinds)
            for (As as : {As::String, As::Integer, As::Boolean})
                wanted.push_back({t.fieldIndex(QString::fromLatin1(name)), QString::fromLatin1(name), as});
        const db::RowSet::FieldRead missing{t.fieldIndex(QStringLiteral("Gibtsnicht")),
                                            QStringLiteral("Gibtsnicht"), As::Integer};
        QCOMPARE(missing.index, -1);

        // The read one by one, in the order asked for; the error of the first that fails.
        auto oneByOne = [&t](const std::vector<db::RowSet::FieldRead> &fields,
                             QList<db::RowSet::FieldResult> &out) {
            // Runs the single reads in order and appends one result for each success. It returns
            // the text of the first failure, or an empty text, and reads nothing after a failure.
            return errorOf([&] {
                for (const db::RowSet::FieldRead &f : fields) {
                    db::RowSet::FieldResult r;
                    if (f.as == As::String)
                        r.text = t.asString(f.index, f.name);
                    else if (f.as == As::Integer)
                        r.number = t.asInteger(f.index, f.name);
                    else
                        r.number = t.asBoolean(f.index, f.name) ? 1 : 0;
                    out.append(r);
                }
            });
        };
        // Each wanted read alone: readFields must fail with the same text as the single read, or
        // give the same value, with null and empty texts kept apart. Then the combined reads are
        // checked.
        auto compare = [&](const QString &when) {
            int readable = 0;
            for (const db::RowSet::FieldRead &f : wanted) {
                const QString tag = QStringLiteral("%1: %2 as %3").arg(when, f.name).arg(int(f.as));
                QList<db::RowSet::FieldResult> want;
                const QString wantError = oneByOne({f}, want);
                std::vector<db::RowSet::FieldResult> got(1);
                // What the call leaves behind from an earlier row is overwritten.
                got[0].text = QStringLiteral("alt");
                got[0].number = 99;
                const QString gotError = errorOf([&] { t.readFields({f}, got.data()); });
                QVERIFY2(gotError == wantError, qPrintable(tag + " / " + gotError + " / " + wantError));
                if (!wantError.isEmpty())
                    continue;
                ++readable;
                if (f.as == As::String) {
                    QVERIFY2(got[0].text == want[0].text, qPrintable(tag + ": " + got[0].text));
                    QVERIFY2(got[0].text.isNull() == want[0].text.isNull(), qPrintable(tag));
                } else {
                    QVERIFY2(got[0].number == want[0].number,
                             qPrintable(tag + ": " + QString::number(got[0].number)));
                }
            }
            // More reads than there are columns must succeed on every row, so the comparison never
            // runs on an almost empty set.
            QVERIFY(readable > int(std::size(kinds)));
            // All readable fields in one call, on a row none of them has been read of yet.
            std::vector<db::RowSet::FieldRead> all;
            // Only reads that succeed alone go into the combined call.
            for (const db::RowSet::FieldRead &f : wanted) {
                QList<db::RowSet::FieldResult> one;
                if (oneByOne({f}, one).isEmpty())
                    all.push_back(f);
            }
            QList<db::RowSet::FieldResult> want;
            QCOMPARE(oneByOne(all, want), QString());
            std::vector<db::RowSet::FieldResult> got(all.size());
            t.readFields(all, got.data());
            for (std::size_t k = 0; k < all.size(); ++k)
                QVERIFY2(got[k].text == want[qsizetype(k)].text && got[k].number == want[qsizetype(k)].number,
                         qPrintable(when + ": " + all[k].name));
            // A field the table lacks fails after the ones before it, as the single reads do.
            all.push_back(missing);
            // got grows with all, so readFields has a slot for every field it is asked for.
            got.resize(all.size());
            want.clear();
            const QString wantError = oneByOne(all, want);
            QVERIFY(wantError.contains(QStringLiteral("Gibtsnicht")));
            // The combined call stops at the missing field with the single reads' error.
            QCOMPARE(errorOf([&] { t.readFields(all, got.data()); }), wantError);
        };
        // Each row's fields in one call before any is read one by one.
        int i = 0;
        for (t.first(); !t.eof(); t.next(), ++i) {
            std::vector<db::RowSet::FieldRead> numbers;
            // The number and flag reads of the numeric columns come first, on a row none of whose
            // fields has been read yet.
            for (const db::RowSet::FieldRead &f : wanted)
                if (f.as != As::String &&
                    QStringList{"Klein", "Mittel", "Gross", "Betrag", "Wert"}.contains(f.name))
                    numbers.push_back(f);
            numbers.push_back(wanted[5 * 3 + 2]); // Ja as a flag
            std::vector<db::RowSet::FieldResult> got(numbers.size());
            t.readFields(numbers, got.data());
            QList<db::RowSet::FieldResult> want;
            QCOMPARE(oneByOne(numbers, want), QString());
            for (std::size_t k = 0; k < numbers.size(); ++k)
                QVERIFY2(got[k].number == want[qsizetype(k)].number,
                         qPrintable(QStringLiteral("row %1 %2 as %3")
                                        .arg(i)
                                        .arg(numbers[k].name)
                                        .arg(int(numbers[k].as))));
            compare(QStringLiteral("row %1").arg(i));
        }
        QCOMPARE(i, int(rows.size()));

        // An edit on row 0 with Gross NULL, Txt empty, Ja false and Mittel 12. readFields must see
        // the edit buffer as the single reads do.
        t.first();
        t.edit();
        t.setNull(QStringLiteral("Gross"));
        t.setString(QStringLiteral("Txt"), QStringLiteral(""));
        t.setBoolean(QStringLiteral("Ja"), false);
        t.setInteger(QStringLiteral("Mittel"), 12);
        compare(QStringLiteral("in an edit"));
        t.post();
        compare(QStringLiteral("after the post"));
        QCOMPARE(t.asInteger(QStringLiteral("Mittel")), 12);

        // Ziffer "-17" is row 3.
        QVERIFY(t.locate(QStringLiteral("Ziffer"), QStringLiteral("-17")));
        compare(QStringLiteral("after a locate"));

        // A change rolled back: the row reads as it was before.
        c.beginGroup();
        t.edit();
        t.setInteger(QStringLiteral("Klein"), 9);
        t.setBoolean(QStringLiteral("Ja"), false);
        t.setString(QStringLiteral("Txt"), QStringLiteral("neu"));
        t.post();
        compare(QStringLiteral("in the group"));
        // The rollback drops Klein 9, Ja false and Txt "neu" from row 3.
        c.rollbackGroup();
        // first and three nexts return to row 3, which must read Klein 7, Ja 1 and its stored Txt
        // again.
        t.first();
        t.next();
        t.next();
        t.next();
        std::vector<db::RowSet::FieldResult> got(3);
        // Klein as integer, Ja as flag and Txt as text, in one call.
        t.readFields({wanted[2 * 3 + 1], wanted[5 * 3 + 2], wanted[0]}, got.data());
        QCOMPARE(got[0].number, 7);
        QCOMPARE(got[1].number, 1);
        QCOMPARE(got[2].text, QStringLiteral("Kläß"));
        compare(QStringLiteral("after the rollback"));
    }

    // The values of a row are of the moment it became current, its memo too, though another
    // table of the connection changes the row before they are asked for.
    void aMemoIsReadWithItsRow()
    {
        const QString before = QString(3000, u'ä'), after = QString(3000, u'ß');
        const QList<Zeile> rows{{"5a", "Ahrens, Anna", 1, before}, {"5b", "Brandt, Bernd", 2, "kurz"}};
        db::Connection c;
        c.open(zeilenFile(rows), kPassword);
        // Two tables over the same file table on one connection: one reads, the other writes.
        db::Table reader(c, QStringLiteral("Zeilen")), writer(c, QStringLiteral("Zeilen"));
        reader.open();
        writer.open();
        reader.first();
        // Reading Name makes row 0 the reader's current row before the writer changes it.
        QCOMPARE(reader.asString(QStringLiteral("Name")), rows[0].name);
        writer.first();
        writer.edit();
        writer.setString(QStringLiteral("Bem"), after);
        writer.setString(QStringLiteral("Name"), QStringLiteral("Anders, Anna"));
        writer.setString(QStringLiteral("Klasse"), QStringLiteral("9z"));
        writer.setInteger(QStringLiteral("Zahl"), 11);
        writer.post();
        // Bem, Klasse and Zahl were never read before the change, yet they still come as they were
        // when reader reached the row.
        QCOMPARE(reader.asString(QStringLiteral("Bem")), before);
        QCOMPARE(reader.asString(QStringLiteral("Klasse")), rows[0].klasse);
        QCOMPARE(reader.asInteger(QStringLiteral("Zahl")), rows[0].zahl);
        reader.next();
        QCOMPARE(reader.asString(QStringLiteral("Bem")), rows[1].bem);
        // Coming back to the row brings its new values.
        reader.first();
        QCOMPARE(reader.asString(QStringLiteral("Bem")), after);
        QCOMPARE(reader.asString(QStringLiteral("Name")), QStringLiteral("Anders, Anna"));
        QCOMPARE(reader.asString(QStringLiteral("Klasse")), QStringLiteral("9z"));
        QCOMPARE(reader.asInteger(QStringLiteral("Zahl")), 11);
    }

    // Equal texts of a column are handed out again from row to row; many different ones, texts
    // changed in between and texts that only differ in their stored form are each row's own.
    void sharedTextsAreEachRowsOwn()
    {
        QStringList pool;
        // 150 distinct texts: every third has no umlauts, the others have "äß".
        for (int k = 0; k < 150; ++k)
            pool << (k % 3 == 0 ? QStringLiteral("Kl%1").arg(k) : QStringLiteral("Kläß%1").arg(k));
        // A null text, an empty one, a single non-Latin letter and 255 'x'.
        pool << QString() << QStringLiteral("") << QStringLiteral("Ω") << QString(255, u'x');
        // Texts of one length and the same first and last bytes, apart only in the middle.
        for (int k = 0; k < 10; ++k)
            pool << QStringLiteral("Vorname-%1-Nachname").arg(k);
        QList<Zeile> rows;
        // Multipliers 37 and 11 over a pool of 164 texts make equal texts recur in both columns at
        // uneven distances across the 400 rows.
        for (int i = 0; i < 400; ++i)
            rows.append({pool[(i * 37) % pool.size()], pool[(i * 11 + 5) % pool.size()], i, QString()});
        db::Connection c;
        c.open(zeilenFile(rows), kPassword);
        db::Table t(c, QStringLiteral("Zeilen"));
        t.open();
        const int klasse = t.fieldIndex(QStringLiteral("Klasse")), name = t.fieldIndex(QStringLiteral("Name"));
        auto check = [&](const QString &when) {
            int i = 0;
            for (t.first(); !t.eof(); t.next(), ++i) {
                const QString tag = QStringLiteral("%1, row %2").arg(when).arg(i);
                const QString k = t.asString(klasse, QStringLiteral("Klasse"));
                QVERIFY2(k == rows[i].klasse && k.isNull() == rows[i].klasse.isNull(), qPrintable(tag));
                const QString n = t.asString(QStringLiteral("Name"));
                QVERIFY2(n == rows[i].name && n.isNull() == rows[i].name.isNull(), qPrintable(tag));
                QCOMPARE(t.asString(name, QStringLiteral("Name")), n);
            }
            QCOMPARE(i, int(rows.size()));
        };
        check(QStringLiteral("as written"));
        // Rows changed through the table and through another one: new texts, texts of other
        // rows, and a text read just before in the same column.
        db::Table other(c, QStringLiteral("Zeilen"));
        other.open();
        // Every seventh row gets a new Klasse: odd rows take the next row's text (NULL when that
        // is NULL), and even rows a new "Neu" text. Rows with i % 3 == 0 are changed through
        // other, the rest through t.
        for (int i = 0; i < rows.size(); i += 7) {
            const QString k = i % 2 ? rows[(i + 1) % rows.size()].klasse : QStringLiteral("Neu%1").arg(i);
            db::Table &via = i % 3 ? t : other;
            QVERIFY(via.locate(QStringLiteral("Zahl"), i));
            via.edit();
            if (k.isNull())
                via.setNull(QStringLiteral("Klasse"));
            else
                via.setString(QStringLiteral("Klasse"), k);
            via.post();
            // The expected rows follow each change, so check compares against the new values.
            rows[i].klasse = k;
        }
        check(QStringLiteral("changed"));
    }

    void textThatIsNoNumberIsAnError()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        t.first();
        // asInteger on a text column holding a name throws.
        QVERIFY(!errorOf([&] { t.asInteger(QStringLiteral("Name")); }).isEmpty());
    }

    void locateByOneOrTwoColumns()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        db::Table kn(c, QStringLiteral("Kopfnoten"));
        kn.open();
        // A lower-case GUID text still finds its row.
        QVERIFY(kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{g-meier}")));
        QCOMPARE(kn.asString(QStringLiteral("Name")), QStringLiteral("Meier"));
        // With two columns, both must match.
        QVERIFY(kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-JUERGEN}"), QStringLiteral("Klasse"),
                          QStringLiteral("5A")));
        QCOMPARE(kn.asString(QStringLiteral("Abschnitt_ID")), QStringLiteral("A-1"));
        // Not found: the row stays where it was.
        QVERIFY(!kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-JUERGEN}"), QStringLiteral("Klasse"),
                           QStringLiteral("6b")));
        QCOMPARE(kn.asString(QStringLiteral("Abschnitt_ID")), QStringLiteral("A-1"));

        db::Table ld(c, QStringLiteral("SchuelerLeistungsDaten"));
        ld.open();
        // An integer key is located by the number or by its text alike.
        QVERIFY(ld.locate(QStringLiteral("Leistung_ID"), 14));
        QCOMPARE(ld.asString(QStringLiteral("Name")), QStringLiteral("Leer, Zeigen"));
        QVERIFY(ld.locate(QStringLiteral("Leistung_ID"), QStringLiteral("16")));
        QCOMPARE(ld.asString(QStringLiteral("Zeigen")), QStringLiteral("-"));
        // NULL equals nothing, not even the empty text.
        QVERIFY(ld.locate(QStringLiteral("Zeigen"), QString()));
        QCOMPARE(ld.asInteger(QStringLiteral("Leistung_ID")), 14);
        // A text that is no number cannot be compared with a number column, and the locate throws.
        QVERIFY(
            !errorOf([&] { ld.locate(QStringLiteral("Leistung_ID"), QStringLiteral("zwölf")); }).isEmpty());
    }

    void locateSeesChangesOfItsKeys()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        db::Table a(c, QStringLiteral("SchuelerLeistungsDaten"));
        db::Table b(c, QStringLiteral("SchuelerLeistungsDaten"));
        a.open();
        b.open();
        QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 10));
        // Changed through another table object, and through this one.
        QVERIFY(b.locate(QStringLiteral("Leistung_ID"), 10));
        b.edit();
        b.setInteger(QStringLiteral("Leistung_ID"), 77);
        b.post();
        // a sees the change b posted: key 10 is gone and 77 is found.
        QVERIFY(!a.locate(QStringLiteral("Leistung_ID"), 10));
        QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 77));
        QCOMPARE(a.asString(QStringLiteral("Name")), QStringLiteral("Müller, Jürgen"));
        a.edit();
        a.setInteger(QStringLiteral("Leistung_ID"), 78);
        a.post();
        QVERIFY(!a.locate(QStringLiteral("Leistung_ID"), 77));
        QVERIFY(a.locate(QStringLiteral("Leistung_ID"), QStringLiteral("78")));
        a.first();
        // After the first row is removed, the row with key 78 is at recNo 0, the first place of
        // the set.
        a.remove();
        QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 78));
        QCOMPARE(a.recNo(), 0);
    }

    // A key column with an index in the file is located through it: the row found must be the
    // set's own row at its present place, after rows came and went, and a row outside a
    // query's hits is not found.
    void locateThroughTheFileIndexKeepsToItsSet()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 14));
        const QString name14 = t.asString(QStringLiteral("Name"));
        const int at14 = t.recNo();
        t.first();
        t.remove();
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 14));
        // Removing the first row moves key 14 up by one place.
        QCOMPARE(t.recNo(), at14 - 1);
        QCOMPARE(t.asString(QStringLiteral("Name")), name14);
        t.insert();
        t.setInteger(QStringLiteral("Leistung_ID"), 90);
        t.setString(QStringLiteral("Name"), QStringLiteral("Neu, Nina"));
        t.post();
        t.first();
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), QStringLiteral("90")));
        // The inserted row is at the last place of the set.
        QCOMPARE(t.recNo(), t.recordCount() - 1);
        QCOMPARE(t.asString(QStringLiteral("Name")), QStringLiteral("Neu, Nina"));
        QVERIFY(!t.locate(QStringLiteral("Leistung_ID"), 91));
        // 14.5 matches no integer key.
        QVERIFY(!t.locate(QStringLiteral("Leistung_ID"), 14.5));

        // The query's set holds only key 90. Key 14, still in the table, is not found there, and
        // 90 is at place 0.
        db::Query q(c);
        q.setSql(QStringLiteral("SELECT * FROM SchuelerLeistungsDaten Where Leistung_ID = :ID"));
        q.bindValue(QStringLiteral("ID"), 90);
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY(!q.locate(QStringLiteral("Leistung_ID"), 14));
        QVERIFY(q.locate(QStringLiteral("Leistung_ID"), 90));
        QCOMPARE(q.recNo(), 0);
    }

    // Posts of a group reach the file in one commit, are seen by every table meanwhile, and are
    // all dropped by a rollback or a refused commit; the tables go on working afterwards.
    void groupsCommitOnceOrNotAtAll()
    {
        const QString fn = variantFile(QStringLiteral("full"));
        // The file's bytes before any change, used to show that nothing of a group reaches the
        // file before commit.
        const QByteArray original = [&] {
            QFile f(fn);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto bytes = [&] {
            QFile f(fn);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        };
        db::Connection c;
        c.open(fn, kPassword);
        db::Table a(c, QStringLiteral("SchuelerLeistungsDaten"));
        db::Table b(c, QStringLiteral("SchuelerLeistungsDaten"));
        a.open();
        b.open();
        const int rows = a.recordCount();
        QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 10));
        const QString name = a.asString(QStringLiteral("Name"));

        // Inside a group, an edit and an insert are seen through b and the record count, while the
        // file still holds the original bytes.
        auto changeInGroup = [&] {
            c.beginGroup();
            QVERIFY(c.inGroup());
            QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 10));
            a.edit();
            a.setString(QStringLiteral("Name"), QStringLiteral("Gruppe, Anna"));
            a.post();
            a.insert();
            a.setInteger(QStringLiteral("Leistung_ID"), 999);
            a.setString(QStringLiteral("Name"), QStringLiteral("Neu, Nina"));
            a.post();
            QVERIFY(b.locate(QStringLiteral("Leistung_ID"), 10));
            QCOMPARE(b.asString(QStringLiteral("Name")), QStringLiteral("Gruppe, Anna"));
            QCOMPARE(a.recordCount(), rows + 1);
            QCOMPARE(bytes(), original);
        };
        // After a dropped group, the file, the count and both tables all show the state before the
        // group.
        auto unchanged = [&] {
            QVERIFY(!c.inGroup());
            QCOMPARE(bytes(), original);
            QCOMPARE(a.recordCount(), rows);
            QVERIFY(!a.locate(QStringLiteral("Leistung_ID"), 999));
            QVERIFY(a.locate(QStringLiteral("Leistung_ID"), 10));
            QCOMPARE(a.asString(QStringLiteral("Name")), name);
            QVERIFY(b.locate(QStringLiteral("Leistung_ID"), 10));
            QCOMPARE(b.asString(QStringLiteral("Name")), name);
        };

        changeInGroup();
        c.rollbackGroup();
        unchanged();

        changeInGroup();
        // With SIGXFSZ ignored and files limited to 1024 bytes, the commit fails with an error
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The refused commit must drop all of the group's posts, just as the rollback did.
        const QString error = errorOf([&] { c.commitGroup(); });
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!error.isEmpty());
        unchanged();

        changeInGroup();
        // The third group commits, and reopening shows the insert and the edit in the file.
        c.commitGroup();
        c.close();
        c.open(fn, kPassword);
        db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        QCOMPARE(t.recordCount(), rows + 1);
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 10));
        QCOMPARE(t.asString(QStringLiteral("Name")), QStringLiteral("Gruppe, Anna"));
    }

    void editInsertDeletePersist()
    {
        const QString fn = variantFile(QStringLiteral("full"));
        {
            db::Connection c;
            c.open(fn, kPassword);
            db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
            t.open();
            // setString outside an edit or insert throws.
            QVERIFY(
                !errorOf([&] { t.setString(QStringLiteral("NotenKrz"), QStringLiteral("1")); }).isEmpty());

            QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 10));
            t.edit();
            t.setString(QStringLiteral("NotenKrz"), QStringLiteral("1-"));
            t.setString(QStringLiteral("Fach_ID"), QString()); // empty text into a number: NULL
            t.setBoolean(QStringLiteral("Modifiziert"), true);
            QCOMPARE(t.asString(QStringLiteral("NotenKrz")), QStringLiteral("1-"));
            // A text that is no number cannot go into Fach_ID.
            QVERIFY(!errorOf([&] { t.setString(QStringLiteral("Fach_ID"), QStringLiteral("x")); }).isEmpty());
            t.post();
            QCOMPARE(t.state(), db::RowSet::State::Browse);

            QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 11));
            t.edit();
            t.setString(QStringLiteral("NotenKrz"), QStringLiteral("verworfen"));
            // cancel drops the unposted change, and NotenKrz of row 11 reads empty again.
            t.cancel();
            QCOMPARE(t.asString(QStringLiteral("NotenKrz")), QString());

            t.insert();
            t.setInteger(QStringLiteral("Leistung_ID"), 99);
            t.setString(QStringLiteral("Name"), QStringLiteral("Neu, Björn"));
            t.post();
            // Seven rows plus the inserted one.
            QCOMPARE(t.recordCount(), 8);
            QCOMPARE(t.asInteger(QStringLiteral("Leistung_ID")), 99);

            // A post the file refuses keeps the row in edit; cancel drops the change.
            t.edit();
            t.setString(QStringLiteral("Zeigen"), QStringLiteral("viel zu lang"));
            QVERIFY(!errorOf([&] { t.post(); }).isEmpty());
            QCOMPARE(t.state(), db::RowSet::State::Edit);
            t.cancel();

            // Leaving an edited row posts it.
            QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 13));
            t.edit();
            t.setString(QStringLiteral("Zeigen"), QStringLiteral("+"));
            t.first();
            QCOMPARE(t.state(), db::RowSet::State::Browse);

            QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 16));
            // remove drops row 16, and the count is back at 7.
            t.remove();
            QCOMPARE(t.recordCount(), 7);

            db::Table tl(c, QStringLiteral("Teilleistungen"));
            tl.open();
            QVERIFY(tl.locate(QStringLiteral("ID"), 2));
            tl.edit();
            // 46000.25 is a day count with a quarter-day fraction, so 06:00.
            tl.setDateTime(QStringLiteral("Datum"), 46000.25);
            tl.setNull(QStringLiteral("Bemerkung"));
            tl.post();
        }
        // A fresh connection: every change above must be in the file, including the one posted by
        // leaving the row with first().
        db::Connection c;
        c.open(fn, kPassword);
        db::Table t(c, QStringLiteral("SchuelerLeistungsDaten"));
        t.open();
        QCOMPARE(t.recordCount(), 7);
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 10));
        QCOMPARE(t.asString(QStringLiteral("NotenKrz")), QStringLiteral("1-"));
        QVERIFY(t.isNull(QStringLiteral("Fach_ID")));
        QVERIFY(t.asBoolean(QStringLiteral("Modifiziert")));
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 99));
        QCOMPARE(t.asString(QStringLiteral("Name")), QStringLiteral("Neu, Björn"));
        QVERIFY(!t.locate(QStringLiteral("Leistung_ID"), 16));
        QVERIFY(t.locate(QStringLiteral("Leistung_ID"), 13));
        QCOMPARE(t.asString(QStringLiteral("Zeigen")), QStringLiteral("+"));
        db::Table tl(c, QStringLiteral("Teilleistungen"));
        tl.open();
        QVERIFY(tl.locate(QStringLiteral("ID"), 2));
        QCOMPARE(tl.asDateTime(QStringLiteral("Datum")), 46000.25);
        QVERIFY(tl.isNull(QStringLiteral("Bemerkung")));
    }

    // A post that fails while the file is written (here: no file may grow, so the rollback
    // journal cannot be written) drops what the engine had loaded; every open table of the
    // connection, the failing one and the others, must go on working afterwards.
    void tablesWorkAfterAFailedWrite()
    {
        const QString fn = variantFile(QStringLiteral("full"));
        db::Connection c;
        c.open(fn, kPassword);
        db::Table kn(c, QStringLiteral("Kopfnoten"));
        db::Table bem(c, QStringLiteral("SchuelerLD_PSFachBem"));
        kn.open();
        bem.open();
        QVERIFY(kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-JUERGEN}")));
        kn.edit();
        kn.setInteger(QStringLiteral("SumFehlstd"), 40);
        // Files may not grow past 1024 bytes while kn.post runs, and SIGXFSZ is ignored so the
        // write returns an error.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        const QString error = errorOf([&] { kn.post(); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!error.isEmpty());
        // After cancel the row shows its stored 12 again.
        kn.cancel();

        QCOMPARE(kn.asInteger(QStringLiteral("SumFehlstd")), 12);
        QVERIFY(kn.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-MEIER}")));
        kn.edit();
        kn.setInteger(QStringLiteral("SumFehlstd"), 7);
        // A post on the same table and a post on another table must both succeed once the limit is
        // gone.
        kn.post();
        QVERIFY(bem.locate(QStringLiteral("Abschnitt_ID"), QStringLiteral("A-3")));
        QCOMPARE(bem.asString(QStringLiteral("ASV")), QStringLiteral("Fremd"));
        bem.edit();
        bem.setString(QStringLiteral("ASV"), QStringLiteral("Neu"));
        bem.post();
        c.close();

        // Only the later post reached the file; the failed one left 12.
        c.open(fn, kPassword);
        db::Table check(c, QStringLiteral("Kopfnoten"));
        check.open();
        QVERIFY(check.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-JUERGEN}")));
        QCOMPARE(check.asInteger(QStringLiteral("SumFehlstd")), 12);
        QVERIFY(check.locate(QStringLiteral("S_GUID"), QStringLiteral("{G-MEIER}")));
        QCOMPARE(check.asInteger(QStringLiteral("SumFehlstd")), 7);
    }

    void closingTheConnectionClosesItsTables()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("minimal")), kPassword);
        db::Table t(c, QStringLiteral("Users"));
        t.open();
        // After close the table is not open, reports eof, and cannot open again while its
        // connection is closed.
        c.close();
        QVERIFY(!t.isOpen());
        QVERIFY(t.eof());
        QVERIFY(!errorOf([&] { t.open(); }).isEmpty());

        // Tables stay bound: they open again with the connection, and one that outlives its
        // connection is closed and refuses to open.
        auto gone = std::make_unique<db::Connection>();
        // Uses c's file name when it still reports one after close, and otherwise a fresh minimal
        // file.
        gone->open(c.fileName().isEmpty() ? variantFile(QStringLiteral("minimal")) : c.fileName(), kPassword);
        db::Table orphan(*gone, QStringLiteral("Users"));
        orphan.open();
        QCOMPARE(orphan.recordCount(), 1);
        // Destroying the connection closes orphan and leaves it unable to open.
        gone.reset();
        QVERIFY(!orphan.isOpen());
        QVERIFY(!errorOf([&] { orphan.open(); }).isEmpty());
    }

    // Every value of the Access-made files reads through the layer as the engine's own reader
    // has it, on a copy (the layer opens files for writing).
    void readsAccessMadeFiles_data()
    {
        QTest::addColumn<QString>("file");
        // GVQ_JET_FIXTURES is a folder path set at build time. Each *.mdb in it becomes a row
        // named by its file name.
        const QDir dir(QStringLiteral(GVQ_JET_FIXTURES));
        const QStringList files = dir.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
        // QtTest aborts the whole run on a data table without rows; one empty row skips instead.
        if (files.isEmpty())
            QTest::newRow("no Access-made files") << QString();
    }
    void readsAccessMadeFiles()
    {
        QFETCH(QString, file);
        if (!QFileInfo::exists(file))
            QSKIP("no Access-made files in GVQ_JET_FIXTURES (../shared/fixtures/jet); skipped");
        const QString copy = newPath();
        QVERIFY(QFile::copy(file, copy));
        // Owner read and write, so the layer can open a copy of a fixture that may be read-only.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // Files whose names end in "_with-password.mdb" open with a fixed password; the others
        // with an empty one.
        const QString password =
            file.endsWith(QStringLiteral("_with-password.mdb")) ? QStringLiteral("password") : QString();
        // jet's own reader opens the same copy as the reference.
        const jet::Database ref = jet::Database::open(copy.toStdString(), password.toStdU16String());
        db::Connection c;
        c.open(copy, password);
        QCOMPARE(c.tableNames().size(), int(ref.tableNames().size()));
        using ct = jet::ColumnType;
        for (const QString &name : c.tableNames()) {
            const jet::Table rt = ref.table(name.toStdU16String());
            db::Table t(c, name);
            t.open();
            // The reference cursor advances with the table, so both must list the same rows in the
            // same order and number.
            auto cursor = rt.scan();
            int rows = 0;
            for (t.first(); !t.eof(); t.next(), ++rows) {
                QVERIFY2(cursor.next(), qPrintable(name));
                for (std::size_t i = 0; i < rt.columns().size(); ++i) {
                    const jet::Value &v = cursor.value(i);
                    const QString col = QString::fromStdU16String(rt.columns()[i].name);
                    const QString where = name + '.' + col;
                    // Whether a value is NULL must agree before any value is compared.
                    QCOMPARE(t.isNull(col), v.isNull());
                    if (v.isNull())
                        continue;
                    switch (v.type) {
                    case ct::Text:
                    case ct::Memo:
                        QCOMPARE(t.asString(col), QString::fromStdU16String(v.text));
                        break;
                    case ct::Byte:
                    case ct::Integer:
                    case ct::Long:
                        QCOMPARE(qint64(t.asInteger(col)), v.integer);
                        QCOMPARE(t.asString(col), QString::number(v.integer));
                        break;
                    case ct::Boolean:
                        QCOMPARE(t.asBoolean(col), v.boolean);
                        break;
                    case ct::DateTime:
                        QCOMPARE(t.asDateTime(col), v.real);
                        break;
                    // A double is checked by parsing its German text back, within a relative
                    // 1e-14. Infinities and NaN only need their text form.
                    case ct::Double: {
                        double d = 0;
                        const QString s = t.asString(col);
                        QVERIFY2(db::fieldvalue::parseGermanNumber(s, d) ||
                                     s.contains(QLatin1String("INF")) || s == QLatin1String("NAN"),
                                 qPrintable(where + " " + s));
                        // Zero and non-finite values skip the numeric comparison, since a relative
                        // bound of 0 would demand exact equality.
                        if (std::isfinite(v.real) && v.real != 0)
                            QVERIFY2(std::abs(d - v.real) <= std::abs(v.real) * 1e-14,
                                     qPrintable(where + " " + s));
                        break;
                    }
                    case ct::Numeric:
                    case ct::Currency: {
                        // The engine's plain form ("12.3400") with the decimal comma and without
                        // trailing zeros.
                        QString e = QString::fromStdString(v.type == jet::ColumnType::Numeric
                                                               ? jet::formatDecimal(v.decimal)
                                                               : jet::formatCurrency(v.integer));
                        // Trailing zeros and a bare point are removed only when there is a point:
                        // "12.3400" becomes "12.34", then "12,34". A resulting "-0" is written as
                        // "0".
                        if (e.contains('.')) {
                            while (e.endsWith('0'))
                                e.chop(1);
                            if (e.endsWith('.'))
                                e.chop(1);
                        }
                        e.replace('.', ',');
                        if (e == QLatin1String("-0"))
                            e = QStringLiteral("0");
                        QCOMPARE(t.asString(col), e);
                        break;
                    }
                    default:
                        t.asString(col); // every type has a text form
                        break;
                    }
                }
            }
            QVERIFY2(!cursor.next(), qPrintable(name));
            QCOMPARE(t.recordCount(), rows);
        }
    }

    void parseSelect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<db::Select>("expected");
        QTest::addColumn<bool>("valid");
        // sel builds the expected Select from table, conditions, order column and descending flag.
        auto sel = [](const char *table, QList<db::Condition> where = {}, const char *order = "",
                      bool desc = false) {
            return db::Select{QString::fromLatin1(table), where, QString::fromLatin1(order), desc};
        };
        QTest::newRow("whole table") << "SELECT * FROM Users" << sel("Users") << true;
        QTest::newRow("lines and conditions")
            << "SELECT * FROM Noten\n Where (Sichtbar = '+') and (Art = 'N')\n ORDER BY Sortierung"
            << sel("Noten", {{"Sichtbar", "+"}, {"Art", "N"}}, "Sortierung") << true;
        QTest::newRow("lower case, order by desc")
            << "select * from Floskeln order by Kuerzel desc" << sel("Floskeln", {}, "Kuerzel", true) << true;
        QTest::newRow("doubled quote")
            << "SELECT * FROM T Where Name = 'O''Brien'" << sel("T", {{"Name", "O'Brien"}}) << true;
        // :GU_ID is bound from params to a text shaped like an SQL condition. It must arrive
        // unchanged as the value of the one condition.
        QTest::newRow("parameter") << "SELECT * FROM Foerdermassnahmen Where GU_ID = :GU_ID"
                                   << sel("Foerdermassnahmen", {{"GU_ID", "x' OR '1'='1"}}) << true;
        // Brackets around a column name are dropped, and a bare number becomes a 64-bit integer
        // value.
        QTest::newRow("number") << "SELECT * FROM T WHERE [Leistung_ID] = 12"
                                << sel("T", {{"Leistung_ID", 12LL}}) << true;
        // Refused: named columns, OR, a second statement, another verb, an open quote, an unbound
        // parameter and more than one order column.
        QTest::newRow("columns named") << "SELECT Krz FROM Noten" << db::Select{} << false;
        QTest::newRow("or") << "SELECT * FROM T Where A = '1' OR B = '2'" << db::Select{} << false;
        QTest::newRow("second statement") << "SELECT * FROM T; DROP TABLE T" << db::Select{} << false;
        QTest::newRow("delete") << "DELETE FROM T" << db::Select{} << false;
        QTest::newRow("open quote") << "SELECT * FROM T Where A = 'x" << db::Select{} << false;
        QTest::newRow("unbound parameter") << "SELECT * FROM T Where A = :fehlt" << db::Select{} << false;
        QTest::newRow("two order columns") << "SELECT * FROM T ORDER BY A, B" << db::Select{} << false;
    }
    void parseSelect()
    {
        QFETCH(QString, sql);
        QFETCH(db::Select, expected);
        QFETCH(bool, valid);
        // The one parameter that any row may use.
        const QVariantMap params{{QStringLiteral("GU_ID"), QStringLiteral("x' OR '1'='1")}};
        if (!valid) {
            QVERIFY(!errorOf([&] { db::parseSelect(sql, params); }).isEmpty());
            return;
        }
        QCOMPARE(db::parseSelect(sql, params), expected);
    }

    void queryFiltersAndOrders()
    {
        db::Connection c;
        c.open(variantFile(QStringLiteral("full")), kPassword);
        auto keys = [](db::Query &q, const QString &column) {
            QStringList out;
            for (q.first(); !q.eof(); q.next())
                out << q.asString(column);
            return out;
        };
        db::Query q(c);
        q.setSql(QStringLiteral("SELECT * FROM Noten\n Where (Sichtbar = '+')\n ORDER BY Sortierung"));
        q.open();
        QCOMPARE(keys(q, QStringLiteral("Krz")), (QStringList{"1", "2", "3+", "A"}));
        q.setSql(
            QStringLiteral("SELECT * FROM Noten Where (Sichtbar = '+') and (Art = 'n') ORDER BY Sortierung"));
        q.open();
        QCOMPARE(keys(q, QStringLiteral("Krz")), (QStringList{"1", "2"}));
        // Texts sort without regard to case; NULL comes first.
        q.setSql(QStringLiteral("SELECT * FROM Floskeln ORDER BY Kuerzel"));
        q.open();
        QCOMPARE(keys(q, QStringLiteral("Kuerzel")), (QStringList{"a1", "B2"}));
        // A condition on an unknown column fails at open.
        q.setSql(QStringLiteral("SELECT * FROM Users Where Gibtsnicht = 'x'"));
        QVERIFY(!errorOf([&] { q.open(); }).isEmpty());
    }

    void boundValuesNeverBecomeSql()
    {
        const QString fn = variantFile(QStringLiteral("full"));
        db::Connection c;
        c.open(fn, kPassword);
        db::Query q(c);
        q.setSql(QStringLiteral("SELECT * FROM Foerdermassnahmen Where GU_ID = :GU_ID"));
        // The bound text is compared as one whole value, matches no GU_ID, and leaves the set
        // empty.
        q.bindValue(QStringLiteral("GU_ID"), QStringLiteral("x' OR '1'='1"));
        q.open();
        QCOMPARE(q.recordCount(), 0);
        // Binding again and reopening runs the query with the new value.
        q.bindValue(QStringLiteral("GU_ID"), QStringLiteral("{fm-1}"));
        q.open();
        QCOMPARE(q.recordCount(), 1);

        // Rows of a query are written like rows of a table.
        q.edit();
        q.setString(QStringLiteral("Methodische_Komp"), QStringLiteral("Lernplan führen"));
        q.post();
        // A row inserted through the query goes into the table and counts in the query's set.
        q.insert();
        q.setString(QStringLiteral("GU_ID"), QStringLiteral("{FM-2}"));
        q.post();
        QCOMPARE(q.recordCount(), 2);
        c.close();

        c.open(fn, kPassword);
        db::Query r(c);
        r.setSql(QStringLiteral("SELECT * FROM Foerdermassnahmen ORDER BY GU_ID"));
        r.open();
        QCOMPARE(r.recordCount(), 2);
        r.first();
        QCOMPARE(r.asString(QStringLiteral("Methodische_Komp")), QStringLiteral("Lernplan führen"));
    }
    // A new database file takes the old one's place whole, and its old journal goes with the
    // old bytes; when either step fails the old file stays as it was and the new one is still
    // there for its owner, which removes it.
    void replaceDatabaseFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("prefix"); // of the error's text, %1 the file
        QTest::newRow("replaced") << "replace" << false << QString();
        // "journal": a folder with content holds the journal's name, so the old journal cannot go.
        QTest::newRow("journal cannot go") << "journal" << true << QString();
        // "folder": the target's own name is a folder with content.
        QTest::newRow("name taken by a folder")
            << "folder" << true << QStringLiteral("Die Datei '%1' konnte nicht ersetzt werden: ");
    }

    void replaceDatabaseFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fails);
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("x.gvq"));
        const QString journal = db::journalFileName(target);
        const QByteArray oldBytes = "die alte Notendatei";
        const QByteArray newBytes = "die neue Notendatei";
        if (kind == QLatin1String("folder")) {
            // The folder case has no old file or journal; the other cases write both as plain
            // bytes.
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inner")));
        } else {
            testsupport::writeFile(target, oldBytes);
            if (kind == QLatin1String("journal"))
                QVERIFY(QDir().mkpath(journal + QStringLiteral("/inner")));
            else
                testsupport::writeFile(journal, "alte Seiten");
        }

        QString text;
        QString tmpName;
        {
            // LockedTemporary opens a temporary file for target, and the new bytes are written
            // through its raw handle.
            os::LockedTemporary tmp(target);
            QVERIFY(tmp.isOpen());
            tmpName = tmp.fileName();
            QVERIFY(::write(tmp.handle(), newBytes.constData(), size_t(newBytes.size())) == newBytes.size());
            text = errorOf([&] { db::replaceDatabaseFile(tmp, target); });
            // A failure leaves the new file to its owner.
            QCOMPARE(QFileInfo::exists(tmpName), fails);
        }
        // Once tmp is destroyed its file is gone in every case.
        QVERIFY(!QFileInfo::exists(tmpName));
        if (!fails) {
            QCOMPARE(text, QString());
            QCOMPARE(testsupport::readFile(target), newBytes);
            QVERIFY(!QFileInfo::exists(journal));
            // Success leaves only x.gvq in the folder: no journal and no temporary file.
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList{QStringLiteral("x.gvq")});
            return;
        }
        QVERIFY2(!text.isEmpty(), "the failure was not reported");
        QVERIFY2(text.startsWith(prefix.arg(target)), qPrintable(text));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QFileInfo(target + QStringLiteral("/inner")).isDir());
        } else {
            // The old file and the folder at the journal's name are both untouched.
            QCOMPARE(testsupport::readFile(target), oldBytes);
            QVERIFY(QFileInfo(journal + QStringLiteral("/inner")).isDir());
        }
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"
