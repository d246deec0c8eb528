/*
 * Checks two grid helpers. GetZeilenFarbe keeps the passed colour for rows at or below zero and
 * for fixed or focused rows, and otherwise gives the tint to odd data rows and white to even ones.
 * ClearUpdatingGrid and ClearBusyFlags each reset UpdatingGrid.
 */
#include "core/JQVGridUtils.h"
#include "core/ctv.h"

#include <QtTest>

class TestGridUtils : public QObject {
    Q_OBJECT

private slots:
    void rowColour_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fixedOrFocused");
        QTest::addColumn<QString>("expected"); // "current", "tint" or "white"
        QTest::newRow("header row") << 0 << false << "current";
        QTest::newRow("negative row") << -1 << false << "current";
        QTest::newRow("first data row") << 1 << false << "tint";
        QTest::newRow("second data row") << 2 << false << "white";
        QTest::newRow("row 3") << 3 << false << "tint";
        QTest::newRow("row 4") << 4 << false << "white";
        QTest::newRow("row 5") << 5 << false << "tint";
        QTest::newRow("focused odd row") << 3 << true << "current";
        QTest::newRow("focused even row") << 4 << true << "current";
    }
    void rowColour()
    {
        QFETCH(int, row);
        QFETCH(bool, fixedOrFocused);
        QFETCH(QString, expected);
        // The expected tint QColor(0x40, 0x80, 0xC0) shows that red is read from the low byte of
        // this value.
        JQVDat.ZeilenwechselFarbe = 0x00C08040; // blue C0, green 80, red 40
        const QColor current(1, 2, 3);
        const QColor got = GetZeilenFarbe(row, fixedOrFocused, current);
        if (expected == "current")
            QCOMPARE(got, current);
        else if (expected == "white")
            QCOMPARE(got, QColor(255, 255, 255));
        else
            QCOMPARE(got, QColor(0x40, 0x80, 0xC0));
    }

    void busyFlags()
    {
        UpdatingGrid = true;
        ClearUpdatingGrid();
        QVERIFY(!UpdatingGrid);
        // The flag is set again so the second call is checked on its own and cannot pass just
        // because the first call already cleared it.
        UpdatingGrid = true;
        ClearBusyFlags();
        QVERIFY(!UpdatingGrid);
    }
};

QTEST_GUILESS_MAIN(TestGridUtils)
#include "tst_gridutils.moc"
