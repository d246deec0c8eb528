// The program is German whatever the system's locale says. tests/CMakeLists.txt runs this test
// under LC_ALL=C.UTF-8, as on a fresh install, a container or a remote session; the application
// object is the program's own, so the test sees what the program does at start.
#include "BuildSecrets.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Application.h"
#include "shared/BaseUtils2Text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kUnsorted{"Zander", "Kühn", "krause", "König"};
const QStringList kGerman{"König", "krause", "Kühn", "Zander"};

} // namespace

class TestGermanConventions : public QObject {
    Q_OBJECT

private slots:
    void runsUnderPlainLocale();
    void namesSortGerman();
    void protocolAndNumbersGerman();
};

void TestGermanConventions::runsUnderPlainLocale()
{
    // Without this the test would prove nothing.
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
    QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
}

// The places that order names: the grid sort, the phrase list and the
// query layer's ORDER BY.
void TestGermanConventions::namesSortGerman()
{
    grid::Grid g;
    g.setColumnCount(1);
    g.setRowCount(kUnsorted.size() + 1);
    g.setFixedRows(1);
    g.setCell(0, 0, QStringLiteral("Name"));
    for (int i = 0; i < kUnsorted.size(); ++i)
        g.setCell(0, i + 1, kUnsorted[i]);
    g.sortByColumn(0, true);
    QStringList shown;
    for (int r = 1; r < g.rowCount(); ++r)
        shown << g.cell(0, r);
    QCOMPARE(shown, kGerman);

    QStringList phrases = kUnsorted;
    SortFloskelList(phrases);
    QCOMPARE(phrases, kGerman);

    QTemporaryDir dir;
    fixtures::GradeFile f;
    for (const QString &name : kUnsorted)
        f.add("Floskeln", {{"Kuerzel", name}});
    db::Connection c;
    c.open(f.write(dir.filePath(QStringLiteral("a.gvq"))), QString::fromUtf8(buildsecrets::DbPassword));
    db::Query q(c);
    q.setSql(QStringLiteral("SELECT * FROM Floskeln ORDER BY Kuerzel"));
    q.open();
    QStringList ordered;
    for (q.first(); !q.eof(); q.next())
        ordered << q.asString(QStringLiteral("Kuerzel"));
    QCOMPARE(ordered, kGerman);
}

void TestGermanConventions::protocolAndNumbersGerman()
{
    QTemporaryDir dir;
    const TJQVDat saved = JQVDat;
    JQVDat.LProtFN = dir.filePath(QStringLiteral("LProt.Dat"));
    os::Clock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)); });
    WriteLProt(QStringLiteral("Note geändert"));
    os::Clock::setSource({});
    JQVDat = saved;
    QFile file(dir.filePath(QStringLiteral("LProt.Dat")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().startsWith("<d>12.12.2026 / 09:05:07</d>"), "protocol date not German");

    QCOMPARE(FloatToFixed(15, 2, 2.5), QStringLiteral("2,50"));
    QVERIFY(IsDateTimeStr(QStringLiteral("24.12.2026")));
    QVERIFY(!IsDateTimeStr(QStringLiteral("12/24/2026")));
}

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    TestGermanConventions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_germanconventions.moc"
