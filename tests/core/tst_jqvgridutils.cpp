/*
 * Tests the alternating row background. GetZeilenFarbe picks a colour from the row number, a
 * fixed-or-focused flag and the cell's current colour, and reads the tint from
 * JQVDat.ZeilenwechselFarbe, a global that each test sets first. inTheGrid then hooks the same
 * function into a grid::Grid as its row colour rule and checks that it counts displayed rows once
 * a filter hides some.
 */
#include "core/JQVGridUtils.h"
#include "core/ctv.h"
#include "platform/grid/Grid.h"

#include <QtTest>

class TestGridUtils : public QObject {
    Q_OBJECT

private slots:
    void rowColour_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("fixedOrFocused");
        QTest::addColumn<QString>("expected"); // "current", "tint" or "white"
        // Rows at or below zero and fixed or focused rows keep the colour passed in; other rows
        // alternate, odd ones tinted and even ones white.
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
        // The expected tint QColor(0x40, 0x80, 0xC0) shows that the stored value is read with red
        // in its lowest byte.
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

    // The rule plugs into the grid as it stands; the rows it counts are the shown ones, so a
    // filter never leaves two tinted rows next to each other.
    void inTheGrid()
    {
        JQVDat.ZeilenwechselFarbe = 0x00FAFAFA - 0x000A0000; // a blue-ish grey, $00F0FAFA
        const QColor tint(0xFA, 0xFA, 0xF0);
        grid::Grid g;
        g.setColumnCount(2);
        g.setRowCount(6);
        g.setFixedRows(1);
        g.setCell(0, 0, "Name");
        for (int r = 1; r < 6; ++r)
            g.setCell(0, r, QString("Zeile %1").arg(r));
        g.setRowColorRule(GetZeilenFarbe);
        // The current cell sits on row 5, yet the Print look of column 0 on that row still comes
        // out tinted.
        g.setCurrentCell(1, 5);

        const auto bg = [&g](int column, int row) {
            return g.look(column, row, grid::Purpose::Print).style.background;
        };
        QCOMPARE(bg(0, 0), g.fixedColor());
        QCOMPARE(bg(0, 1), tint);
        QCOMPARE(bg(0, 2), QColor(Qt::white));
        QCOMPARE(bg(0, 3), tint);
        QCOMPARE(bg(0, 5), tint);

        grid::FilterCondition f;
        f.column = 0;
        f.values = {"Zeile 2", "Zeile 4"};
        g.addFilter(f);
        g.setFilterActive(true);
        // With only Zeile 2 and Zeile 4 left, grid row 2 is shown as data row 1 and so is tinted,
        // while row 4, shown second, turns white.
        QCOMPARE(g.displayRow(2), 1);
        QCOMPARE(bg(0, 2), tint);
        QCOMPARE(bg(0, 4), QColor(Qt::white));
    }

    void busyFlags()
    {
        // Both ClearUpdatingGrid and ClearBusyFlags must reset the global UpdatingGrid flag.
        UpdatingGrid = true;
        ClearUpdatingGrid();
        QVERIFY(!UpdatingGrid);
        UpdatingGrid = true;
        ClearBusyFlags();
        QVERIFY(!UpdatingGrid);
    }
};

QTEST_MAIN(TestGridUtils)
#include "tst_jqvgridutils.moc"
