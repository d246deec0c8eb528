// What the engine writes must read identically in the independent readers: mdb-reader (node)
// and mdb-export (mdbtools) are run over files made and changed by it, over changed copies of
// the Access-made fixtures, and over a file whose writer is killed at random moments.
#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/Journal.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <set>

using testsupport::readFile;

namespace {

// exitCode stays -1 when the tool crashed or did not finish.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Stderr is merged into the output so refusal messages can be searched for; a crash or a timeout
// after five minutes gives exit code -1.
ToolRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

ToolRun jettool(const QStringList &args)
{
    return run(QStringLiteral(GVQ_JETTOOL), args);
}

// All three readers over one file; empty when they agree on every value.
QString compareReaders(const QString &file, const QString &password = {})
{
    // The script gets both the engine's tool and mdb-export, so it can hold them and mdb-reader
    // side by side; a password is passed only when one is given. A non-zero exit returns the
    // script's output as the difference.
    QStringList args{QStringLiteral(GVQ_COMPARE_SCRIPT),
                     "--jettool",
                     QStringLiteral(GVQ_JETTOOL),
                     "--file",
                     file,
                     "--mdb-export",
                     QStringLiteral(GVQ_MDB_EXPORT)};
    if (!password.isEmpty())
        args << "--password" << password;
    ToolRun r = run(QStringLiteral(GVQ_NODE), args);
    return r.exitCode == 0 ? QString() : r.output;
}

// The path is returned whether or not the write succeeded, so it can stand inline in an argument
// list; a failed write then shows up as the tool's error.
QString writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// The first table holds a column of each type the engine writes and three indexes, one of them
// unique on S_GUID; the second has a two-column primary key, used below for inserts after deletes
// and for the refused duplicate.
const char *kSchema = R"({"tables": [
 {"name": "Leistungen", "columns": [
  {"name": "Leistung_ID", "type": "long", "autonumber": true},
  {"name": "Name", "type": "text", "size": 120, "required": true},
  {"name": "Note", "type": "text", "size": 2}, {"name": "Punkte", "type": "integer"},
  {"name": "Stufe", "type": "byte"}, {"name": "Modifiziert", "type": "boolean"},
  {"name": "Lernentw", "type": "memo"}, {"name": "Datum", "type": "datetime"},
  {"name": "Betrag", "type": "currency"}, {"name": "Faktor", "type": "float"},
  {"name": "Schnitt", "type": "double"}, {"name": "Kennung", "type": "binary", "size": 8},
  {"name": "Bild", "type": "ole"}, {"name": "S_GUID", "type": "repid"},
  {"name": "Gewicht", "type": "numeric", "precision": 12, "scale": 3}],
  "indexes": [{"name": "PrimaryKey", "columns": ["Leistung_ID"], "primary": true, "unique": true},
              {"name": "Name", "columns": ["Name"]},
              {"name": "GUID", "columns": ["S_GUID"], "unique": true}]},
 {"name": "Kopfnoten", "columns": [{"name": "S_GUID", "type": "text", "size": 38},
  {"name": "Klasse", "type": "text", "size": 10}, {"name": "SumFehlstd", "type": "integer"}],
  "indexes": [{"name": "PrimaryKey", "columns": ["S_GUID", "Klasse"], "primary": true, "unique": true}]}]})";

} // namespace

class TestJetWriteInterop : public QObject {
    Q_OBJECT

private slots:
    void changesReadIdentically();
    void fixtureCopiesStayReadable_data();
    void fixtureCopiesStayReadable();
    void killedWriterLosesNoReturnedPost();
};

// Builds a file with the tool, changes it step by step and after each step has all readers compare
// it, then reads it itself and checks that refused commands leave the bytes alone.
void TestJetWriteInterop::changesReadIdentically()
{
    QTemporaryDir dir;
    const QString db = dir.path() + "/noten.gvq";
    const QString pw = "jqvgvq";
    // Even the empty new file must read alike in every reader.
    ToolRun r = jettool({"create", db, writeFile(dir.path() + "/schema.json", kSchema), "--password", pw});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY2(compareReaders(db, pw).isEmpty(), qPrintable(compareReaders(db, pw)));

    // Rows with every type, NULLs, umlauts and the three forms of a memo.
    QByteArray rows = "[";
    // The memo takes its three forms in turn by i % 3: a short inline text, 2500 and 9000
    // characters. For i = 4: memo of 2500 'e', Note "5", Punkte 12, Datum 2024-05-14, Betrag
    // 28.5000, GUID ending in 1004.
    for (int i = 0; i < 40; ++i) {
        const QByteArray memo =
            i % 3 == 0 ? QByteArray("kurz ä") : QByteArray(i % 3 == 1 ? 2500 : 9000, char('a' + i % 26));
        rows += QString::fromUtf8(
                    R"({"Name": "Müller-Lüdenscheid, Jörg %1", "Note": "%2", "Punkte": %3, "Stufe": %4,
            "Modifiziert": %5, "Lernentw": "%6", "Datum": "2024-0%7-1%8 08:15:00", "Betrag": "%9.5000",
            "Faktor": 0.25, "Schnitt": -1.125, "Kennung": "10ff20", "Bild": "cafe",
            "S_GUID": "{6F9619FF-8B86-D011-B42D-00C04FC9%10}", "Gewicht": "-12.345"},)")
                    .arg(i)
                    .arg(i % 6 + 1)
                    .arg(i * 3)
                    .arg(i % 200)
                    .arg(i % 2 ? "true" : "false")
                    .arg(QString::fromUtf8(memo))
                    .arg(i % 9 + 1)
                    .arg(i % 9)
                    .arg(i * 7)
                    .arg(i + 1000, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    // A 41st row with only its required Name, all other columns NULL.
    rows += R"({"Name": "Ohne Werte"}])";
    r = jettool({"insert", "--password", pw, db, "Leistungen", writeFile(dir.path() + "/rows.json", rows)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY2(compareReaders(db, pw).isEmpty(), qPrintable(compareReaders(db, pw)));

    struct Step {
        const char *what;
        QStringList args;
    };
    // huge is 10000 characters, 7000 of them non-ASCII, to reach a chained memo.
    const QString big(3000, QLatin1Char('Y'));
    const QString huge = QString(7000, QChar(0x00E4)) + QString(3000, QLatin1Char('z'));
    const std::vector<Step> steps = {
        {"shrink",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=2", "--set", "Name=Al"}},
        {"grow within the page",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=3", "--set",
          "Name=" + QString(110, QChar(0x00FC))}},
        {"memo inline to one LVAL row",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=1", "--set",
          "Lernentw=" + big}},
        {"memo to a chain",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=4", "--set",
          "Lernentw=" + huge}},
        {"memo back inline",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=5", "--set",
          "Lernentw=kurz"}},
        {"NULLs",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=6", "--set",
          "Lernentw=", "--set", "Punkte=", "--set", "Datum=", "--set", "S_GUID=", "--set", "Gewicht="}},
        {"grow into an overflow row",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=7", "--set",
          "Name=" + QString(120, QLatin1Char('O')), "--set", "Kennung=0102030405060708"}},
        {"overflow row grows again",
         {"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=7", "--set",
          "Lernentw=" + QString(60, QLatin1Char('m'))}},
        {"several rows at once",
         {"update", "--password", pw, db, "Leistungen", "--where", "Note=2", "--set", "Note=1-", "--set",
          "Modifiziert=true"}},
        {"delete", {"delete", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=8"}},
        {"delete the overflowed row",
         {"delete", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=7"}},
        {"insert after deletes",
         {"insert", "--password", pw, db, "Kopfnoten",
          writeFile(dir.path() + "/k.json", R"([{"S_GUID": "{A}", "Klasse": "5a", "SumFehlstd": 3},
                                      {"S_GUID": "{B}", "Klasse": "5a"}, {"S_GUID": "{A}", "Klasse": "5b"}])")}},
    };
    for (const Step &s : steps) {
        r = jettool(s.args);
        QVERIFY2(r.exitCode == 0, qPrintable(QString(s.what) + ": " + r.output));
        const QString diff = compareReaders(db, pw);
        QVERIFY2(diff.isEmpty(), qPrintable(QString(s.what) + ": " + diff));
        // For the two overflow updates the file is also opened directly, so the test does not rest
        // on the readers alone.
        if (QString(s.what).contains("overflow") && s.args.first() == "update") {
            // The row really moved: its data lies on another page than its header.
            const jet::Database d = jet::Database::open(db.toStdString(), pw.toStdU16String());
            const jet::Table t = d.table(u"Leistungen");
            bool moved = false;
            for (auto c = t.scan(); c.next();)
                if (c.value(0).integer == 7)
                    moved = !(c.dataRowId() == c.rowId());
            QVERIFY2(moved, s.what);
        }
    }

    // Our own reading of what was written.
    const jet::Database d = jet::Database::open(db.toStdString(), pw.toStdU16String());
    const jet::Table t = d.table(u"Leistungen");
    std::map<std::int64_t, std::vector<jet::Value>> byId;
    for (auto c = t.scan(); c.next();)
        byId[c.value(0).integer] = c.values();
    // 41 rows inserted, rows 7 and 8 deleted: 39 remain, keyed by Leistung_ID.
    QCOMPARE(byId.size(), std::size_t(39));
    QVERIFY(!byId.count(7) && !byId.count(8));
    QCOMPARE(QString::fromStdU16String(byId[2][1].text), QString("Al"));
    QCOMPARE(QString::fromStdU16String(byId[3][1].text), QString(110, QChar(0x00FC)));
    QCOMPARE(QString::fromStdU16String(byId[1][6].text), big);
    QCOMPARE(QString::fromStdU16String(byId[4][6].text), huge);
    // Indexes follow the schema's column order: 3 Punkte, 6 Lernentw, 7 Datum, 13 S_GUID, all set
    // empty in the "NULLs" step.
    QVERIFY(byId[6][6].null && byId[6][3].null && byId[6][7].null && byId[6][13].null);
    QCOMPARE(t.def().rowCount, 39u);
    // The three inserted rows ({A}/5a, {B}/5a, {A}/5b) differ in at least one key column.
    QCOMPARE(d.table(u"Kopfnoten").def().rowCount, 3u);

    // A refused command changes nothing and says why.
    const QByteArray before = readFile(db);
    // "{A}"/"5A" must be refused as a duplicate of "{A}"/"5a", so the key comparison ignores case;
    // the valid "{C}" row in the same command must not be written either.
    r = jettool({"insert", "--password", pw, db, "Kopfnoten",
                 writeFile(dir.path() + "/dup.json",
                           R"([{"S_GUID": "{C}", "Klasse": "5a"}, {"S_GUID": "{A}", "Klasse": "5A"}])")});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.output.contains("unique index 'PrimaryKey'"), qPrintable(r.output));
    // "Required" is kept in the column's properties, where Access and mdbtools find it too.
    r = jettool({"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=9", "--set", "Name="});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.output.contains("'Name' of table 'Leistungen' needs a value"), qPrintable(r.output));
    // The required flag must also show as NOT NULL in mdb-schema's output.
    const ToolRun schema = run(QStringLiteral("mdb-schema"), {"-T", "Leistungen", db});
    QVERIFY2(schema.output.contains(QRegularExpression(R"(\[Name\]\s+Text \(120\) NOT NULL)")),
             qPrintable(schema.output));
    // A text with U+015F must be refused, the message naming that code point.
    r = jettool({"update", "--password", pw, db, "Leistungen", "--where", "Leistung_ID=9", "--set",
                 "Name=Ay\u015Fe"});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.output.contains("U+015F"), qPrintable(r.output));
    QCOMPARE(readFile(db), before);
}

// One data row per Access-made fixture, in name order; without fixtures the test is skipped.
void TestJetWriteInterop::fixtureCopiesStayReadable_data()
{
    QTest::addColumn<QString>("file");
    const QDir fixtures(QStringLiteral(GVQ_JET_FIXTURES));
    const QStringList files = fixtures.entryList({"*.mdb"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("No Access-made files in " GVQ_JET_FIXTURES "; the copies cannot be changed.");
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << fixtures.filePath(f);
}

void TestJetWriteInterop::fixtureCopiesStayReadable()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString copy = dir.path() + "/copy.mdb";
    // The copy's permissions are set to owner read and write so the writer can open it even when
    // the fixture itself is read-only.
    QVERIFY(QFile::copy(file, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // Fixtures with a password are recognized by their file name alone.
    const QString pw = file.contains("_with-password") ? "password" : QString();
    const std::u16string pw16 = pw.toStdU16String();
    int changed = 0;
    {
        // The writer lives only in this block, so it is closed before the readers compare the
        // copy.
        jet::Writer w(copy.toStdString(), pw16);
        for (const std::string &table : w.tableNames()) {
            const jet::TableDef def = w.table(table);
            std::vector<jet::RowRef> rows = w.rows(table);
            if (rows.empty())
                continue;
            // Every text and memo column of the first row: longer with umlauts, then shorter.
            for (const jet::Column &c : def.columns) {
                if (c.type != jet::ColumnType::Text && c.type != jet::ColumnType::Memo)
                    continue;
                // A text column's length counts bytes of UTF-16, two per character: length 100
                // gives room for 50 'Ö'; memos are capped at 200 by the min below.
                const std::size_t room = c.type == jet::ColumnType::Text ? c.length / 2 : 5000;
                for (std::u16string v :
                     {std::u16string(std::min<std::size_t>(room, 200), u'Ö'), std::u16string(u"ä")}) {
                    // An update may be refused; it must then give a message longer than ten
                    // characters.
                    try {
                        w.update(table, rows.front(), {{jet::toUtf8(c.name), jet::Value::ofText(v)}});
                        ++changed;
                    } catch (const jet::Error &e) {
                        // A refusal must say why (unique key, read-only index); nothing changed.
                        QVERIFY2(QString::fromUtf8(e.what()).size() > 10, e.what());
                    }
                }
            }
            // The same values again as a new row, then the last row deleted.
            std::vector<jet::Value> vals = w.values(table, rows.front());
            jet::ColumnValues again;
            for (std::size_t i = 0; i < def.columns.size(); ++i)
                if (!def.columns[i].autoLong() && !def.columns[i].autoGuid())
                    again.emplace_back(jet::toUtf8(def.columns[i].name), vals[i]);
            // A refused insert must leave the file's bytes exactly as they were.
            const QByteArray before = readFile(copy);
            try {
                w.insert(table, again);
                ++changed;
            } catch (const jet::Error &) {
                QCOMPARE(readFile(copy), before);
            }
            try {
                // The last row is deleted; with a single row that is the row just updated. A
                // refusal here is allowed.
                w.remove(table, rows.back());
                ++changed;
            } catch (const jet::Error &) {
            }
        }
    }
    // Only files with at least one change are compared; otherwise the case is skipped.
    if (changed == 0)
        QSKIP("The file has no user table with rows to change.");
    const QString diff = compareReaders(copy, pw);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Starts the crash writer again and again from the first post not yet returned and kills it at
// each commit step, as a rollback begins, at random moments and during failing commits; after
// every kill the file must hold exactly the effect of all returned posts, at most one post more.
void TestJetWriteInterop::killedWriterLosesNoReturnedPost()
{
    QTemporaryDir dir;
    const QString db = dir.path() + "/crash.gvq";
    // One table with a unique primary key on Seq and a non-unique index on Name, so each post also
    // changes two indexes.
    jet::CreateSchema schema;
    jet::CreateTable t;
    t.name = "Posten";
    t.columns = {
        {"Seq", jet::ColumnType::Long}, {"Name", jet::ColumnType::Text, 120}, {"Memo", jet::ColumnType::Memo}};
    t.indexes = {{"PrimaryKey", {"Seq"}, true, true}, {"Name", {"Name"}, false, false}};
    schema.tables.push_back(t);
    jet::Create::database(db.toStdString(), schema);

    // Carried across rounds: each writer starts at returned + 1, so the posts in the file continue
    // without a gap.
    long returned = 0; // every post up to this one returned
    int rounds = 0, rolledBack = 0, failedCommits = 0;
    // Runs the writer from the post after the last returned one until it dies (killed at a random
    // moment, or by itself at the step that extra names), then checks the file.
    auto round = [&](const QStringList &extra) {
        ++rounds;
        QProcess writer;
        writer.start(QStringLiteral(GVQ_CRASH_WRITER), QStringList{db, QString::number(returned + 1)} + extra);
        QVERIFY(writer.waitForStarted());
        // Only the random and the "fail" rounds are killed from here; rounds that name a step kill
        // themselves there.
        if (extra.isEmpty() || extra.first() == QLatin1String("fail")) {
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 400)));
            ::kill(pid_t(writer.processId()), SIGKILL);
        }
        QVERIFY(writer.waitForFinished(60000));
        // Each round must end in SIGKILL; a normal exit would mean the writer stopped by itself.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        const QString err = QString::fromUtf8(writer.readAllStandardError());
        // An empty stderr means no jet::Error left the writer.
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // "rolled back" lines count injected failures; every other non-empty line is a returned
        // post number, and the highest wins.
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            if (line.startsWith("rolled back "))
                ++failedCommits;
            else if (!line.isEmpty())
                returned = std::max(returned, line.toLong());
        }

        // Reading rolls back an interrupted commit; then all three readers must agree.
        if (QFile::exists(db + "-journal"))
            ++rolledBack;
        // Opening must deal with the journal, so none is left afterwards.
        const jet::Database d = jet::Database::open(db.toStdString());
        QVERIFY(!QFile::exists(db + "-journal"));
        std::set<long> seqs;
        std::map<long, QString> names;
        const jet::Table table = d.table(u"Posten");
        for (auto c = table.scan(); c.next();) {
            QVERIFY2(seqs.insert(long(c.value(0).integer)).second, "a row appears twice");
            names[long(c.value(0).integer)] = QString::fromStdU16String(c.value(1).text);
        }
        const long last = seqs.empty() ? 0 : *seqs.rbegin();
        // Every returned post is there; at most the one being written when killed is more.
        QVERIFY2(last >= returned && last <= returned + 1,
                 qPrintable(QString("returned %1, file holds %2").arg(returned).arg(last)));
        std::set<long> expected;
        std::map<long, QString> expectedNames;
        // Replays post n's rules in the order post does them: insert n, rename n/2 if still
        // present, delete n-4. For last = 10: rows 2, 3, 4, 5, 7, 8, 9, 10; row 3 named by post 6
        // with 6 x, row 4 by post 9 with 9 x; post 3's rename of row 1 is gone with row 1 at post
        // 5.
        for (long n = 1; n <= last; ++n) {
            expected.insert(n);
            expectedNames[n] = "Schüler " + QString::number(n);
            if (n % 3 == 0 && expected.count(n / 2))
                expectedNames[n / 2] = "Geändert von " + QString::number(n) + " " + QString(int(n % 50), 'x');
            if (n % 5 == 0)
                expected.erase(n - 4);
        }
        QVERIFY2(seqs == expected, qPrintable(QString("after post %1 the rows differ").arg(last)));
        for (long s : seqs)
            QCOMPARE(names[s], expectedNames[s]);
        // The row count in the table's header must match the rows the scan finds.
        QCOMPARE(table.def().rowCount, std::uint32_t(seqs.size()));
        const QString diff = compareReaders(db);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // A post that got into the file without being printed counts as done, so the next writer
        // does not insert it twice.
        returned = last;
    };

    // A kill at every step of a commit: the first commit of an open file (which creates the
    // journal) and a later one, and in the middle of writing the pages.
    const jet::CommitStep steps[] = {jet::CommitStep::SaveOriginals, jet::CommitStep::SyncJournal,
                                     jet::CommitStep::WritePage,     jet::CommitStep::SyncFile,
                                     jet::CommitStep::Invalidate,    jet::CommitStep::SyncInvalidation};
    // WritePage is hit once per page, so its kills come at the 1st, 2nd, 7th and 40th page
    // written; the other steps at their 1st and 4th time.
    for (const jet::CommitStep step : steps) {
        const QList<int> when = step == jet::CommitStep::WritePage ? QList<int>{1, 2, 7, 40} : QList<int>{1, 4};
        for (int count : when) {
            round({QString::number(int(step)), QString::number(count)});
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A kill as the rollback of a commit that failed after writing begins, for each step at which
    // the commit can fail so (for the last two the journal may already be dead: then the whole
    // commit stays).
    for (const jet::CommitStep step : {jet::CommitStep::WritePage, jet::CommitStep::SyncFile,
                                       jet::CommitStep::Invalidate, jet::CommitStep::SyncInvalidation}) {
        // The writer's first commit fails at this step and the writer kills itself as the rollback
        // begins.
        round({QStringLiteral("rollback"), QString::number(int(step))});
        if (QTest::currentTestFailed())
            return;
    }

    // Bounded in posts and time; each round kills the writer at a random moment.
    QElapsedTimer clock;
    clock.start();
    // Random kills until 80 rounds in all, counting those above, or 100 seconds.
    while (rounds < 80 && clock.elapsed() < 100000) {
        round({});
        if (QTest::currentTestFailed())
            return;
    }

    // Commits that fail after writing roll the file back and the writer goes on; a kill may hit
    // such a rollback too.
    QElapsedTimer failing;
    failing.start();
    for (int i = 0; i < 20 && failing.elapsed() < 25000; ++i) {
        // Every third post's commit fails once and is rolled back and made again, while a random
        // kill may hit it at any point.
        round({QStringLiteral("fail"), QStringLiteral("3")});
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("crash test: %d kills (%d left a journal to roll back or discard), %ld posts, %d failed commits "
          "rolled back, %.1f s",
          rounds, rolledBack, returned, failedCommits, clock.elapsed() / 1000.0);
    // At least one post must have returned and at least one injected failure must have been rolled
    // back, or the rounds tested nothing.
    QVERIFY(returned > 0);
    QVERIFY(failedCommits > 0);
}

QTEST_GUILESS_MAIN(TestJetWriteInterop)
#include "tst_jetwriteinterop.moc"
