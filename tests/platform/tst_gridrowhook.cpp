// The grid's hook that may refuse the teacher a change of the current row.

#include "platform/grid/Grid.h"

#include <QTableView>
#include <QtTest>

using namespace grid;

class TestGridRowHook : public QObject {
    Q_OBJECT

private slots:
    void refusedMovesKeepTheRow_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::newRow("refused") << false;
        QTest::newRow("allowed") << true;
    }
    void refusedMovesKeepTheRow()
    {
        QFETCH(bool, allow);
        Grid g;
        g.setColumnCount(2);
        g.setRowCount(5);
        g.setFixedRows(1);
        for (int r = 0; r < 5; ++r) {
            g.setCell(0, r, QStringLiteral("a%1").arg(r));
            g.setCell(1, r, QStringLiteral("b%1").arg(r));
        }
        g.setRowSelect(true);
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setCurrentCell(0, 2);

        QList<QPair<int, int>> asked;
        g.setRowChangeHook([&](int from, int to) {
            asked.append({from, to});
            return allow;
        });

        // A click into another row.
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellRect(1, 4).center());
        QCOMPARE(asked, (QList<QPair<int, int>>{{2, 4}}));
        QCOMPARE(g.currentRow(), allow ? 4 : 2);
        QCOMPARE(g.selectedRows(), QList<int>{allow ? 4 : 2});

        // A key that leaves the row.
        asked.clear();
        const int before = g.currentRow();
        g.view()->setFocus();
        QTest::keyClick(g.view(), Qt::Key_Up);
        QCOMPARE(asked, (QList<QPair<int, int>>{{before, before - 1}}));
        QCOMPARE(g.currentRow(), allow ? before - 1 : before);

        // Moving within the row asks nothing; the program's own moves are not asked either.
        asked.clear();
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, g.cellRect(0, g.currentRow()).center());
        g.setCurrentCell(1, 1);
        QVERIFY(asked.isEmpty());
        QCOMPARE(g.currentRow(), 1);
    }
};

QTEST_MAIN(TestGridRowHook)
#include "tst_gridrowhook.moc"
