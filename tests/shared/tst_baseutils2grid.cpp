/*
 * Checks the grid helpers. It covers numbering the shown rows, German texts on a search footer,
 * applying and normalising saved column states, moving delimited text in and out of a ListEditor,
 * and filling a competence grid from separated lines. A column-state string has four '#'-separated
 * parts: column count, widths, visual order and visibility flags. gridWithColumns builds grids
 * with one header row and known widths for these tests.
 */
#include "records/ctvbase2.h"
#include "platform/grid/Grid.h"
#include "platform/grid/SearchFooter.h"
#include "platform/ui/ListEditor.h"
#include "shared/BaseUtils2Grid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Row 0 is the fixed header ("H0", "H1", …), so dataRows + 1 rows are made. Column c gets width 30
// + c, which lets tests spot a column's width (column 1 is 31). Columns are movable so moveColumn
// can reorder them.
std::unique_ptr<grid::Grid> gridWithColumns(int columns, int dataRows)
{
    auto g = std::make_unique<grid::Grid>();
    g->setColumnCount(columns);
    g->setRowCount(dataRows + 1);
    g->setFixedRows(1);
    for (int c = 0; c < columns; ++c) {
        g->setCell(c, 0, QStringLiteral("H%1").arg(c));
        g->setColumnWidth(c, 30 + c);
    }
    g->setColumnsMovable(true);
    return g;
}

} // namespace

class TestGridUtils : public QObject {
    Q_OBJECT
private slots:
    void numberGridRows();
    void localizeSearchFooter();
    void applyColumnStates_data();
    void applyColumnStates();
    void columnStatesAllVisible();
    void listEditor();
    void kompetenzGrid();
    void kompetenzGridEmptyList();
};

void TestGridUtils::numberGridRows()
{
    // With no data rows only the header exists and it must stay unnumbered.
    auto g = gridWithColumns(2, 0);
    NumberGridRows(*g, 0);
    QCOMPARE(g->cell(0, 0), QStringLiteral("H0"));

    g->setRowCount(5);
    const QStringList klassen{"5a", "5b", "5a", "6a"};
    for (int r = 1; r < 5; ++r) {
        g->setCell(0, r, QStringLiteral("old"));
        g->setCell(1, r, klassen[r - 1]);
    }
    // Descending sort on column 1 gives the row order 6a, 5b, 5a, 5a, which the cell checks below
    // follow.
    g->sortByColumn(1, false); // 6a, 5b, 5a, 5a
    g->addFilter({1, "\"5*\"", false, {}});
    g->setFilterActive(true);
    // Exactly one model reset shows all numbers are set in one batch, not one change per cell.
    QSignalSpy resets(g->view()->model(), &QAbstractItemModel::modelReset);
    NumberGridRows(*g, 0);
    QCOMPARE(resets.count(), 1);
    // Numbers count only shown rows: the hidden first row keeps "old" and the three rows left by
    // the filter get 1, 2, 3.
    QCOMPARE(g->cell(0, 1), QStringLiteral("old")); // 6a is filtered out
    QCOMPARE(g->cell(0, 2), QStringLiteral("1"));
    QCOMPARE(g->cell(0, 3), QStringLiteral("2"));
    QCOMPARE(g->cell(0, 4), QStringLiteral("3"));
}

void TestGridUtils::localizeSearchFooter()
{
    grid::SearchFooter f;
    LocalizeSearchFooter(f);
    QCOMPARE(f.nextButton()->text(), QStringLiteral("&nächster"));
    QCOMPARE(f.previousButton()->text(), QStringLiteral("&vorheriger"));
    QCOMPARE(f.highlightBox()->text(), QStringLiteral("markieren"));
    QCOMPARE(f.closeButton()->toolTip(), QStringLiteral("schließen"));
    QCOMPARE(f.nextButton()->toolTip(), QStringLiteral("finde nächsten"));
    QCOMPARE(f.previousButton()->toolTip(), QStringLiteral("finde vorherigen"));
    QCOMPARE(f.highlightBox()->toolTip(), QStringLiteral("markiere Übereinstimmungen"));
    QCOMPARE(f.matchCaseBox()->text(), QStringLiteral("groß / klein"));
    // setResult(2, 7) must use the German form "(2 von 7)".
    f.setResult(2, 7);
    QCOMPARE(f.resultText(), QStringLiteral("(2 von 7)"));
}

// "fits" moves column 4 to the front and hides column 2. Strings are rejected for a count that
// differs from the grid, a missing width, an order that repeats or names an absent column, or a
// negative or non-numeric width.
void TestGridUtils::applyColumnStates_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("states");
    QTest::addColumn<bool>("applied");
    QTest::newRow("fits") << 5 << "5#10,20,30,40,50#4,0,1,2,3#1,1,0,1,1" << true;
    QTest::newRow("program's form with final commas") << 5 << "5#10,20,30,40,50#0,1,2,3,4#1,1,1,1,1," << true;
    QTest::newRow("empty") << 5 << "" << false;
    QTest::newRow("layout of five columns on six") << 6 << "5#10,20,30,40,50#0,1,2,3,4#1,1,1,1,1" << false;
    QTest::newRow("count not a number") << 5 << "x#10,20,30,40,50#0,1,2,3,4#1,1,1,1,1" << false;
    QTest::newRow("one width missing") << 5 << "5#10,20,30,40#0,1,2,3,4#1,1,1,1,1" << false;
    QTest::newRow("order names a column twice") << 5 << "5#10,20,30,40,50#0,1,1,3,4#1,1,1,1,1" << false;
    QTest::newRow("order names a column that is not there")
        << 5 << "5#10,20,30,40,50#0,1,2,3,9#1,1,1,1,1" << false;
    QTest::newRow("negative width") << 5 << "5#10,-20,30,40,50#0,1,2,3,4#1,1,1,1,1" << false;
    QTest::newRow("width not a whole number") << 5 << "5#10,2x,30,40,50#0,1,2,3,4#1,1,1,1,1" << false;
}

void TestGridUtils::applyColumnStates()
{
    QFETCH(int, columns);
    QFETCH(QString, states);
    QFETCH(bool, applied);
    auto g = gridWithColumns(columns, 1);
    // Moving a column first makes the grid's own state differ from plain order, so a rejected
    // string can be told apart from one that reset the layout.
    g->moveColumn(1, 0);
    const QString before = g->columnStates();
    QCOMPARE(ApplyColumnStates(*g, states), applied);
    // A rejected string must leave the layout exactly as it was, with no partial changes.
    if (!applied) {
        QCOMPARE(g->columnStates(), before);
        return;
    }
    // What was applied reads back: widths, order and visibility.
    const QStringList parts = states.split(u'#');
    QCOMPARE(g->columnStates().section(u'#', 0, 2), parts.mid(0, 3).join(u'#'));
    // The grid writes its flags without the closing comma, so empty entries are dropped before
    // comparing: "1,1,1,1,1," becomes "1,1,1,1,1".
    QStringList flags = parts[3].split(u',');
    flags.removeAll(QString());
    QCOMPARE(g->columnStates().section(u'#', 3, 3), flags.join(u','));
}

void TestGridUtils::columnStatesAllVisible()
{
    QCOMPARE(ColumnStatesAllVisible(""), QString());
    // Only the flags change, each becoming 1, and a closing comma is added; an empty input stays
    // empty.
    QCOMPARE(ColumnStatesAllVisible("3#10,20,30#2,0,1#0,1,0"), QStringLiteral("3#10,20,30#2,0,1#1,1,1,"));
    auto g = gridWithColumns(3, 1);
    // After hiding column 1, the all-visible form of its state shows it again and keeps its width
    // of 30 + 1 = 31.
    g->setColumnHidden(1, true);
    const QString all = ColumnStatesAllVisible(g->columnStates());
    QVERIFY(ApplyColumnStates(*g, all));
    QVERIFY(!g->isColumnHidden(1));
    QCOMPARE(g->columnWidth(1), 31);
}

void TestGridUtils::listEditor()
{
    ui::ListEditor e;
    e.setSeparator(u',');
    // The empty text after the final comma adds no value, so three remain. Reading back gives the
    // same text with its trailing separator.
    ListEditorSetValues(QStringLiteral("A, B ,C,"), e);
    QCOMPARE(e.values().size(), 3);
    QCOMPARE(e.values()[1].text, QStringLiteral(" B ")); // fields keep their blanks
    QCOMPARE(ListEditorGetValues(e), QStringLiteral("A, B ,C,"));
    ListEditorSetValues(QString(), e);
    QVERIFY(e.values().isEmpty());
    QCOMPARE(ListEditorGetValues(e), QString());

    // Each lookup entry is split on ListSep: the first field is the shown text, the second the
    // value, and further fields are ignored.
    ListEditorSetLookup({QStringLiteral("DE") + ListSep + QStringLiteral("Deutsch"),
                         QStringLiteral("MA") + ListSep + QStringLiteral("Mathematik") + ListSep + "x"},
                        e);
    QCOMPARE(e.lookup().size(), 2);
    QCOMPARE(e.lookup()[1].text, QStringLiteral("MA"));
    QCOMPARE(e.lookup()[1].value, QStringLiteral("Mathematik"));

    // Typing a lookup text and Enter adds it; Backspace in the empty input takes it away.
    e.show();
    // Typing "ma" in lower case and pressing Return adds the lookup entry "MA" with its value
    // "Mathematik".
    QTest::keyClicks(e.input(), "ma");
    QTest::keyClick(e.input(), Qt::Key_Return);
    QCOMPARE(e.values().size(), 1);
    QCOMPARE(e.values()[0].text, QStringLiteral("MA"));
    QCOMPARE(e.values()[0].value, QStringLiteral("Mathematik"));
    // Backspace in the empty input removes the last value.
    QTest::keyClick(e.input(), Qt::Key_Backspace);
    QVERIFY(e.values().isEmpty());
    e.addValue("X");
    e.addValue("Y");
    // Each value is shown as a token whose button removes it; clicking the first leaves only "Y".
    qobject_cast<QToolButton *>(e.token(0))->click();
    QCOMPARE(ListEditorGetValues(e), QStringLiteral("Y,"));
}

// Each line holds a key field that is not shown, a group, a competence text and optional
// KN:level:mark tails. The columns are number, group, competence and four levels, so level n marks
// column n + 2 (level 2 puts "X" in column 4).
void TestGridUtils::kompetenzGrid()
{
    grid::Grid g;
    QStringList list{"x|Lesen|Texte verstehen|KN:2:X", "x|Lesen|Laut lesen", "x|Schreiben|Sätze bilden",
                     "y|Schreiben|Diktat|KN:7:X", "z|Sprechen|Vortrag|KN:4:1|KN:3:2"};
    SetupKompetenzGrid(g, list, u'|', 0);
    QCOMPARE(g.columnCount(), 7);
    QCOMPARE(g.rowCount(), 6);
    QCOMPARE(g.fixedRows(), 1);
    QCOMPARE(g.fixedColumns(), 2);
    const QStringList headers{"#", "Gruppe", "Kompetenz", "sicher", "recht gut", "unsicher", "noch nicht"};
    for (int c = 0; c < 7; ++c)
        QCOMPARE(g.cell(c, 0), headers[c]);
    // The number column counts rows from 1, and a group is written only where it differs from the
    // row above, so rows 2 and 4 leave it empty.
    QCOMPARE(g.cell(0, 1), QStringLiteral("1"));
    QCOMPARE(g.cell(1, 1), QStringLiteral("Lesen"));
    QCOMPARE(g.cell(2, 1), QStringLiteral("Texte verstehen"));
    QCOMPARE(g.cell(4, 1), QStringLiteral("X"));
    QCOMPARE(g.cell(1, 2), QString());
    QCOMPARE(g.cell(1, 3), QStringLiteral("Schreiben"));
    QCOMPARE(g.cell(1, 4), QString());
    for (int c = 3; c <= 6; ++c)
        QCOMPARE(g.cell(c, 4), QString());              // level 7 marks nothing
    // Level 4 marks column 6, and everything after the second colon becomes the mark, tail
    // included.
    QCOMPARE(g.cell(6, 5), QStringLiteral("1|KN:3:2")); // further tails stay with the mark
    // The KN tails are cut off the caller's list in place.
    QCOMPARE(list, (QStringList{"x|Lesen|Texte verstehen", "x|Lesen|Laut lesen", "x|Schreiben|Sätze bilden",
                                "y|Schreiben|Diktat", "z|Sprechen|Vortrag"}));
    // Every column fits its longest text; a given width for the competence column wins.
    const QFontMetrics fm(g.view()->font());
    QVERIFY(g.columnWidth(2) >= fm.horizontalAdvance("Texte verstehen") + 4);
    // A given width of 40 replaces the fitted width of the competence column; the rows then grow
    // taller to hold the wrapped text.
    SetupKompetenzGrid(g, list, u'|', 40);
    QCOMPARE(g.columnWidth(2), 40);
    QVERIFY(g.rowHeight(1) > fm.height() + 4); // the narrow column wraps its texts
}

// An empty list still gives the header row with the level names. That row is not fixed (fixedRows
// 0) and counts as the one shown row.
void TestGridUtils::kompetenzGridEmptyList()
{
    grid::Grid g;
    QStringList list;
    SetupKompetenzGrid(g, list, u'|', 0);
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.fixedRows(), 0);
    QCOMPARE(g.cell(3, 0), QStringLiteral("sicher"));
    QCOMPARE(g.shownRowCount(), 1);
}

// QTEST_MAIN creates a QApplication because grids, footers and the list editor are widgets.
QTEST_MAIN(TestGridUtils)
#include "tst_baseutils2grid.moc"
