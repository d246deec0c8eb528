// The records every layer above shares: the globals start cleared and the list separator is the
// one the teacher's lists are joined with.
#include "records/ctvbase2.h"

#include <QtTest>

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void globalsStartCleared();
    void listSeparatorIsBlankEmDashBlank();
};

void TestRecords::globalsStartCleared()
{
    QVERIFY(!UpdatingGrid);
    QVERIFY(!Terminating);
    QCOMPARE(ExportFormat, tExportFormat{});
    QVERIFY(ExportFormat.Format.isNull());
    QCOMPARE(AktSchueler, tVestraSchueler{});
    QVERIFY(slTabellenNamen.isEmpty());
}

void TestRecords::listSeparatorIsBlankEmDashBlank()
{
    QCOMPARE(ListSep.size(), 3);
    QCOMPARE(ListSep.at(0), QChar(0x20));
    QCOMPARE(ListSep.at(1), QChar(0x2014));
    QCOMPARE(ListSep.at(2), QChar(0x20));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_ctvbase2.moc"
