/*
 * Drives grid::Grid through Qt Test, covering sorting, German collation, filters and wildcards,
 * real against shown rows and columns, fixed columns, editing hooks and refusals, the clipboard,
 * export, colours, search, zoom, printing and change notification. Most tests build a grid with
 * gridcheck::makeGrid from a header row and data rows. They then act through Grid's own calls, or
 * send real mouse, key, wheel and tooltip events to the Qt views the grid exposes. Results are
 * read back with cell(column, row), where row 0 holds the header, and signals are counted with
 * QSignalSpy.
 */
#include "platform/grid/Grid.h"
#include "platform/grid/PrintPreview.h"
#include "platform/grid/SearchFooter.h"
#include "platform/grid/Wildcard.h"
#include "support/GridChecks.h"
#include "support/QuietConsole.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCollator>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <numeric>
#include <random>
#include <utility>

using namespace grid;

namespace {

using gridcheck::makeGrid;

// Reads a column's texts in real row order, from the first row after the fixed rows to the last,
// including rows a filter hides; the header text is never part of it.
QStringList columnTexts(const Grid &g, int column)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        out << g.cell(column, r);
    return out;
}

// Reads only the rows the filter leaves shown, in shown order: each display row d from fixedRows()
// up to shownRowCount() is turned back into a real row with realRow(d) before cell() is asked.
// shownRowCount() counts the fixed rows too, so one header row and two matching rows give d = 1
// and 2.
QStringList shownTexts(const Grid &g, int column)
{
    QStringList out;
    for (int d = g.fixedRows(); d < g.shownRowCount(); ++d)
        out << g.cell(column, g.realRow(d));
    return out;
}

} // namespace

// One private slot per behaviour; each data-driven slot has a _data slot that fills the rows its
// QFETCH calls read.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    // FailOnQtWarnings is called before the whole run and again before each test function, so a Qt
    // warning makes the running test fail.
    void initTestCase() { FailOnQtWarnings(); }
    void init() { FailOnQtWarnings(); }
    void sortKinds_data();
    void sortKinds();
    void sortSeveralKeysIsStableAndKeepsCurrentRow();
    void resortFollowsChangedKeyCells();
    void sortArrowShowsOnlyTheSortDone();
    void sortTextRuleGivesTheSortedValue();
    void sortByClassNameSubjectInGermanOrder_data();
    void sortByClassNameSubjectInGermanOrder();
    void sortAgreesWithCollationKeysWhateverTheRowOrder_data();
    void sortAgreesWithCollationKeysWhateverTheRowOrder();
    void realAddressesSurviveFilterHideAndMove();
    void hintsAndClicksReportRealCells();
    void wildcard_data();
    void wildcard();
    void filterConditions_data();
    void filterConditions();
    void injectedMatcherIsUsed();
    void headerDropDownFiltersAndAllClears();
    void columnStatesRoundTrip();
    void columnStatesRefused_data();
    void columnStatesRefused();
    void fixedColumnsCannotBeMovedOver();
    void fixedColumnsStayOnScreen();
    void fixedColumnsStayAlignedWithTheirRows_data();
    void fixedColumnsStayAlignedWithTheirRows();
    void scrolledFullyRightNothingHidesUnderFixedColumns_data();
    void scrolledFullyRightNothingHidesUnderFixedColumns();
    void rowsDraggedByTheirColumn();
    void sortStateText_data();
    void sortStateText();
    void editingHooks();
    void editorEndsQuietlyEveryWay_data();
    void editorEndsQuietlyEveryWay();
    void refusedEntryWaitsUnlessAnotherBegan_data();
    void refusedEntryWaitsUnlessAnotherBegan();
    void refusedEntryLeftWithTabStays_data();
    void refusedEntryLeftWithTabStays();
    void refusedEntryKeepsOldValueAndShowsBalloon();
    void checkBoxClickAndSpaceToggle();
    void copyAndPasteTabSeparated();
    void exportSourceFollowsWhatIsShown();
    void rowColourRuleAndCallback();
    void searchFooter();
    void zoomAndAutoSize();
    void printShowsTitleFooterAndCells();
    void bulkUpdateResetsOnce();
    void cellChangesReachTheViewsOnce();
    void previewTurnsPagesAndStaysOpenAfterPrinting();
};

// Each row gives a sort kind, the cells in fill order and the order expected ascending. A Date
// column falls back to text for values that are not dates: none of the file names in the last row
// is a date, so all three sort as text with case ignored, Ablage before noten_10 before Noten_2,
// digit by digit rather than by number.
void TestGrid::sortKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("ascending");

    QTest::newRow("text ignores case, umlauts by locale")
        << int(SortKind::Text) << QStringList{"zebra", "Äpfel", "apfel", "Banane"}
        << QStringList{"apfel", "Äpfel", "Banane", "zebra"};
    // Grade texts such as 2+ sort by their number and stand between 1,5 and 9, with the comma as
    // the decimal mark; texts with no number (Attest, entschuldigt, x) follow every number,
    // ordered among themselves by text.
    QTest::newRow("numbers by value, grades by their number, no number after them by text")
        << int(SortKind::Numeric) << QStringList{"10", "x", "9", "2+", "Attest", "1,5", "-3", "entschuldigt"}
        << QStringList{"-3", "1,5", "2+", "9", "10", "Attest", "entschuldigt", "x"};
    // An empty cell counts as no date, so it sorts with the texts and comes first among them; a
    // time after the date keeps 15.01.2024 10:30 between the other two dates.
    QTest::newRow("dates by time, not text; no date after them by text")
        << int(SortKind::Date)
        << QStringList{"01.02.2024", "offen", "31.12.2023", "15.01.2024 10:30", "", "Ärger"}
        << QStringList{"31.12.2023", "15.01.2024 10:30", "01.02.2024", "", "Ärger", "offen"};
    QTest::newRow("file names in a date column sort by text")
        << int(SortKind::Date) << QStringList{"Noten_2.gvq", "noten_10.gvq", "Ablage.gvq"}
        << QStringList{"Ablage.gvq", "noten_10.gvq", "Noten_2.gvq"};
}

// Pairs each value with its fill index in a second column, sorts column 0 both ways and expects
// descending to be the exact reverse of ascending; for the Numeric row, -3 … x becomes x … -3.
void TestGrid::sortKinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    QFETCH(QStringList, ascending);
    QList<QStringList> rows;
    for (int i = 0; i < values.size(); ++i)
        rows << QStringList{values[i], QString::number(i)};
    auto g = makeGrid({"V", "Nr"}, rows);
    g->setSortKind(0, SortKind(kind));
    g->sortByColumn(0, true);
    // Column 1 holds each value's original index, so cell(1, r).toInt() names the value row r must
    // still carry; a sort that moved only column 0 would fail here.
    QCOMPARE(columnTexts(*g, 0), ascending);
    // The second column travels with its row.
    for (int r = 1; r < g->rowCount(); ++r)
        QCOMPARE(g->cell(0, r), values[g->cell(1, r).toInt()]);
    g->sortByColumn(0, false);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTexts(*g, 0), descending);
    QCOMPARE(g->cell(0, 0), QStringLiteral("V")); // the header row never moves
}

void TestGrid::sortSeveralKeysIsStableAndKeepsCurrentRow()
{
    auto g = makeGrid({"Klasse", "Name", "Nr"}, {{"5b", "Meier", "1"},
                                                 {"5a", "Schulz", "2"},
                                                 {"5b", "Adam", "3"},
                                                 {"5a", "Adam", "4"},
                                                 {"5a", "Schulz", "5"}});
    // Row 3 holds Adam in 5b; after the sort it must still be the current row although it moves to
    // row 4.
    g->setCurrentCell(1, 3); // Adam in 5b
    g->sort({SortKey{0, true}, SortKey{1, true}});
    // Class, then name, stable: 5a Adam (4), 5a Schulz (2), 5a Schulz (5), 5b Adam (3), 5b Meier
    // (1). The two equal 5a Schulz rows keep fill order, 2 before 5.
    QCOMPARE(columnTexts(*g, 2), (QStringList{"4", "2", "5", "3", "1"}));
    QCOMPARE(g->cell(2, g->currentRow()), QStringLiteral("3"));
    // A header click sorts by that column and a second click turns the direction.
    g->setSortOnHeaderClick(true);
    QSignalSpy sorted(g.get(), &Grid::sorted);
    const QRect h = g->cellRect(2, 0);
    // cellRect(2, 0) gives the place of column 2's header, so the click, 10 pixels left of its
    // centre, goes to the horizontal header's viewport.
    QTest::mouseClick(g->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      h.center() - QPoint(10, 0));
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(columnTexts(*g, 2), (QStringList{"1", "2", "3", "4", "5"}));
    QTest::mouseClick(g->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      h.center() - QPoint(10, 0));
    // The second click on the same header turns the order to descending, and the row numbered 3 is
    // still current.
    QCOMPARE(columnTexts(*g, 2), (QStringList{"5", "4", "3", "2", "1"}));
    QCOMPARE(g->cell(2, g->currentRow()), QStringLiteral("3"));
}

// Sorting again after a filter change is skipped while the rows stand as the last sort left
// them; any change that could move a row sorts them again.
void TestGrid::resortFollowsChangedKeyCells()
{
    // Sorted by class the rows read 5a Abel, 5b Meier, 5c Zett; names() lists column 1 in real row
    // order.
    auto g = makeGrid({"Klasse", "Name"}, {{"5b", "Meier"}, {"5a", "Abel"}, {"5c", "Zett"}});
    auto names = [&g] {
        QStringList l;
        for (int r = 1; r < g->rowCount(); ++r)
            l << g->cell(1, r);
        return l;
    };
    QSignalSpy sorted(g.get(), &Grid::sorted);
    g->sortByColumn(0, true);
    QCOMPARE(names(), (QStringList{"Abel", "Meier", "Zett"}));
    // With nothing changed, resort() leaves the sorted count at one: the rows still stand as the
    // last sort left them.
    g->resort();
    QCOMPARE(sorted.count(), 1);   // nothing changed: not sorted again
    g->setCell(1, 1, "Abel-Berg"); // not a key column
    g->resort();
    QCOMPARE(sorted.count(), 1);
    // Row 1 is Abel's after the sort; class 5d moves it behind 5c.
    g->setCell(0, 1, "5d"); // a key cell
    g->resort();
    QCOMPARE(names(), (QStringList{"Meier", "Zett", "Abel-Berg"}));
    // A new row with an empty class sorts before every class.
    g->insertRow(1);
    g->setCell(1, 1, "Neu");
    g->setCell(0, 1, "");
    g->resort();
    QCOMPARE(names(), (QStringList{"Neu", "Meier", "Zett", "Abel-Berg"}));
    // Moving Neu to the end breaks the order, so resort puts it back in front.
    g->moveRow(1, 4);
    g->resort();
    QCOMPARE(names(), (QStringList{"Neu", "Meier", "Zett", "Abel-Berg"}));
    // Descending by class: 5d, 5c, 5b, and the empty class last.
    g->sortByColumn(0, false);
    QCOMPARE(names(), (QStringList{"Abel-Berg", "Zett", "Meier", "Neu"}));
}

// The header arrow stands for the sort the rows are in, and for nothing else: a click on a
// grid that does not sort leaves none, the program's own order shows none, and a later sort
// in that order takes a header sort's arrow away. A fixed column shows it in its own header.
void TestGrid::sortArrowShowsOnlyTheSortDone()
{
    // Column 0 is fixed, so an arrow for it appears in fixedColumnView's header, not in the main
    // one.
    auto g = makeGrid({"Klasse", "Name", "Nr"}, {{"5b", "Meier", "3"}, {"5a", "Zett", "1"}, {"5a", "Abel", "2"}});
    g->setFixedColumns(1);
    g->show();
    QVERIFY(QTest::qWaitForWindowExposed(g.get()));
    QHeaderView *main = g->view()->horizontalHeader();
    QHeaderView *fixed = g->fixedColumnView()->horizontalHeader();
    // Clicks the middle of a column's header section, in whichever header draws it: the fixed
    // view's for columns below fixedColumns(), the main view's for the rest.
    auto click = [&](int column) {
        QHeaderView *h = column < g->fixedColumns() ? fixed : main;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    };
    // Which header shows an arrow on which column: "" for none.
    auto arrow = [&]() -> QString {
        // Looks in the fixed header first, then the main one, and reports the first indicator that
        // is switched on and lies on a section that is not hidden. "2d" means column 2 descending
        // and "0u" column 0 ascending.
        for (QHeaderView *h : {fixed, main}) {
            const int c = h->sortIndicatorSection();
            if (h->isSortIndicatorShown() && c >= 0 && !h->isSectionHidden(c))
                return QString::number(c) + (h->sortIndicatorOrder() == Qt::AscendingOrder ? u'u' : u'd');
        }
        return QString();
    };

    // A grid that does not sort on a click keeps its arrow where its sort put it.
    click(2);
    // Header-click sorting is still off, so the click leaves both the arrow and the fill order 3,
    // 1, 2 unchanged.
    QCOMPARE(arrow(), QString());
    QCOMPARE(columnTexts(*g, 2), (QStringList{"3", "1", "2"}));
    g->sortByColumn(1, true);
    QCOMPARE(arrow(), QStringLiteral("1u"));
    click(2);
    QCOMPARE(arrow(), QStringLiteral("1u"));
    QCOMPARE(columnTexts(*g, 1), (QStringList{"Abel", "Meier", "Zett"}));

    g->setSortOnHeaderClick(true);
    // sortUnmarked sorts by class, then name, and draws no arrow: 5a Abel (2), 5a Zett (1), 5b
    // Meier (3).
    g->sortUnmarked({{0, true}, {1, true}});
    QCOMPARE(columnTexts(*g, 2), (QStringList{"2", "1", "3"}));
    QCOMPARE(arrow(), QString());
    click(2);
    QCOMPARE(columnTexts(*g, 2), (QStringList{"1", "2", "3"}));
    QCOMPARE(arrow(), QStringLiteral("2u"));
    click(2);
    QCOMPARE(columnTexts(*g, 2), (QStringList{"3", "2", "1"}));
    QCOMPARE(arrow(), QStringLiteral("2d"));
    // After the descending sort, row 1 holds the 3; setting it to 0 and resorting keeps the header
    // sort and its arrow, giving 2, 1, 0.
    g->setCell(2, 1, "0");
    g->resort();
    QCOMPARE(columnTexts(*g, 2), (QStringList{"2", "1", "0"}));
    QCOMPARE(arrow(), QStringLiteral("2d"));
    // A click on fixed column 0 sorts by class, and the arrow is shown in the fixed header.
    click(0);
    QCOMPARE(columnTexts(*g, 0), (QStringList{"5a", "5a", "5b"}));
    QCOMPARE(arrow(), QStringLiteral("0u"));
    // The program's order again: Abel and Zett (5a) before Meier (5b), and no arrow remains.
    g->sortUnmarked({{0, true}, {1, true}});
    QCOMPARE(columnTexts(*g, 1), (QStringList{"Abel", "Zett", "Meier"}));
    QCOMPARE(arrow(), QString());
    // A click after the program's order starts ascending, whatever that order's first key.
    click(0);
    QCOMPARE(arrow(), QStringLiteral("0u"));
    // An empty key list removes the arrow too.
    g->setSortKeys({});
    QCOMPARE(arrow(), QString());
}

// A column whose empty cells stand for 0 sorts them as 0, before 1 and after everything when
// descending, where a sort by the held text would put them after all numbers.
void TestGrid::sortTextRuleGivesTheSortedValue()
{
    // Bach's cell is empty and Dorn's holds 0.
    auto g = makeGrid({"Name", "FS"}, {{"Abel", "17"}, {"Bach", ""}, {"Cem", "3"}, {"Dorn", "0"}});
    g->setSortKind(1, SortKind::Numeric);
    // The rule gives the text a cell is sorted by, while the cell keeps showing what it holds:
    // column 1's empty text sorts as "0" and every other cell sorts by its own text.
    g->setSortTextRule([](int column, const QString &held) {
        return column == 1 && held.isEmpty() ? QStringLiteral("0") : held;
    });
    g->sortByColumn(1, true);
    // Bach's empty cell and Dorn's 0 both sort as 0 and, being equal, keep fill order with Bach
    // first, both ascending and descending. Descending therefore ends "", "0" and does not put the
    // empty cell after all numbers.
    QCOMPARE(columnTexts(*g, 1), (QStringList{"", "0", "3", "17"}));
    g->sortByColumn(1, false);
    QCOMPARE(columnTexts(*g, 1), (QStringList{"17", "3", "", "0"}));
    // Other columns sort by their own text still.
    g->sortByColumn(0, false);
    QCOMPARE(columnTexts(*g, 0), (QStringList{"Dorn", "Cem", "Bach", "Abel"}));
}

// Rows 1 to 3 hold 5a Anna, 5b Ben and 5a Cem. Column 3 is hidden, Name (real column 2) is moved
// to visual place 1, and a filter on class 5a hides real row 2.
void TestGrid::realAddressesSurviveFilterHideAndMove()
{
    auto g = makeGrid({"#", "Klasse", "Name", "ID"},
                      {{"1", "5a", "Anna", "0"}, {"2", "5b", "Ben", "1"}, {"3", "5a", "Cem", "2"}});
    g->setColumnsMovable(true);
    g->setColumnHidden(3, true);
    g->moveColumn(2, 1);
    FilterCondition c;
    c.column = 1;
    c.condition = QStringLiteral("\"5a\"");
    g->addFilter(c);
    g->setFilterActive(true);

    // shownRowCount counts the header, so header, Anna and Cem give 3. Display row 2 is real row 3
    // (Cem), and Ben's real row 2 has no display row, which is reported as -1.
    QCOMPARE(g->shownRowCount(), 3);
    QCOMPARE(g->realRow(2), 3);
    QCOMPARE(g->displayRow(2), -1);
    QVERIFY(!g->isRowShown(2));
    QCOMPARE(g->cell(2, 2), QStringLiteral("Ben")); // hidden row still addressed
    QCOMPARE(g->cell(3, 3), QStringLiteral("2"));   // hidden column too
    // Columns map the same way: real column 2 stands at visual place 1, hidden column 3 has no
    // visual place, and visibleColumns lists real columns in visual order.
    QCOMPARE(g->visualColumn(2), 1);
    QCOMPARE(g->realColumn(1), 2);
    QCOMPARE(g->visualColumn(3), -1);
    QCOMPARE(g->visibleColumns(), (QList<int>{0, 2, 1}));
    // findColumn matches the header text with case kept.
    QCOMPARE(g->findColumn("Name"), 2);
    QCOMPARE(g->findColumn("name"), -1);

    // Clicks report real cells.
    QSignalSpy clicked(g.get(), &Grid::cellClicked);
    // The click is aimed at real column 2, real row 3, and the signal reports those real numbers,
    // not the visual column 1 and display row 2 it hit.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->cellRect(2, 3).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 2);
    QCOMPARE(clicked.first().at(1).toInt(), 3);

    // removeFilter(1) drops column 1's condition, and Ben's row is shown again.
    QVERIFY(g->removeFilter(1));
    QVERIFY(g->isRowShown(2));
}

void TestGrid::hintsAndClicksReportRealCells()
{
    // Before sorting, the M row (real row 2) holds a remark containing a carriage return.
    auto g = makeGrid({"#", "Fach", "Bemerkung"},
                      {{"1", "D", "kurz"}, {"2", "M", "erste\rzweite"}, {"3", "E", ""}});
    g->setGridHint("Leistungsdaten");
    // In hints, column 2 shows the whole remark after a heading; everywhere else, a remark with a
    // carriage return shows only its first line followed by " ...".
    g->setCellCallback([](CellLook &l) {
        if (l.purpose == Purpose::Hint && l.column == 2 && l.row > 0 && !l.text.isEmpty())
            l.hint = "Bemerkungen zum Fach: \r" + l.text;
        if (l.purpose != Purpose::Hint && l.column == 2 && l.text.contains(u'\r'))
            l.text = l.text.section(u'\r', 0, 0) + " ...";
    });
    g->addFilter({1, QString(), false, {"D", "M"}}); // E is filtered out
    g->setFilterActive(true);
    g->sortByColumn(1, false); // real rows M, E, D; shown M, D
    // Sorting by subject descending gives real rows M, E, D. With E filtered out, real row 3 (D)
    // is display row 2 and the remark now sits in real row 1.
    QCOMPARE(g->displayRow(3), 2);
    // displayText goes through the callback and shows the first line; cell() returns the stored
    // text, carriage return included.
    QCOMPARE(g->displayText(2, 1), QStringLiteral("erste ..."));
    QCOMPARE(g->cell(2, 1), QStringLiteral("erste\rzweite"));

    QSignalSpy hints(g.get(), &Grid::cellHint);
    // hintAt sends a ToolTip help event straight to a widget and returns the last cellHint
    // emission: argument 1 is the real row and argument 2 the hint text.
    auto hintAt = [&](QWidget *w, QPoint p) {
        QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
        return hints.takeLast();
    };
    QList<QVariant> h = hintAt(g->view()->viewport(), g->cellRect(2, 1).center());
    QCOMPARE(h.at(1).toInt(), 1);
    QCOMPARE(h.at(2).toString(), QStringLiteral("Bemerkungen zum Fach: \rerste\rzweite"));
    // The callback sets hints only for column 2, so the D cell in column 1 reports the grid's own
    // hint.
    h = hintAt(g->view()->viewport(), g->cellRect(1, 3).center());
    QCOMPARE(h.at(2).toString(), QStringLiteral("Leistungsdaten")); // the grid's own hint
    // A tooltip over the header reports row 0.
    h = hintAt(g->view()->horizontalHeader()->viewport(), g->cellRect(1, 0).center());
    QCOMPARE(h.at(1).toInt(), 0);

    QSignalSpy right(g.get(), &Grid::cellRightClicked);
    // Right clicks on column 0's header and on the D row both emit cellRightClicked with real
    // addresses: (0, 0) for the header and row 3 for D.
    QTest::mouseClick(g->view()->horizontalHeader()->viewport(), Qt::RightButton, {},
                      g->cellRect(0, 0).center());
    QTest::mouseClick(g->view()->viewport(), Qt::RightButton, {}, g->cellRect(1, 3).center());
    QCOMPARE(right.count(), 2);
    QCOMPARE(right.at(0).at(0).toInt(), 0);
    QCOMPARE(right.at(0).at(1).toInt(), 0);
    QCOMPARE(right.at(1).at(1).toInt(), 3);

    QSignalSpy current(g.get(), &Grid::currentCellChanged);
    QSignalSpy dbl(g.get(), &Grid::cellDoubleClicked);
    // A click and then a double click on the D cell: currentCellChanged last names row 3, and one
    // double click is heard.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->cellRect(1, 3).center());
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, g->cellRect(1, 3).center());
    QCOMPARE(current.last().at(1).toInt(), 3);
    QCOMPARE(g->cell(1, g->currentRow()), QStringLiteral("D"));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.first().at(1).toInt(), 3);
}

// Each row gives text, pattern, case flag and expected answer. The pattern must cover the whole
// text, * stands for any run including none, and ? is an ordinary character. Forty a's can never
// match a pattern ending in b, yet the stars can split those a's in very many ways; the row only
// expects false.
void TestGrid::wildcard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("match");
    QTest::newRow("exact") << "5a"
                           << "5a" << false << true;
    QTest::newRow("whole text only") << "5ab"
                                     << "5a" << false << false;
    QTest::newRow("case ignored") << "5A"
                                  << "5a" << false << true;
    QTest::newRow("case kept") << "5A"
                               << "5a" << true << false;
    QTest::newRow("star at end") << "Mustermann, Paul"
                                 << "Muster*" << false << true;
    QTest::newRow("star matches nothing") << "Muster"
                                          << "Muster*" << false << true;
    QTest::newRow("stars inside") << "abcXdefXghi"
                                  << "a*X*i" << false << true;
    QTest::newRow("no backtrack blow-up") << QString(40, u'a') << "*a*a*a*a*a*b" << false << false;
    QTest::newRow("question mark literal") << "ab"
                                           << "a?" << false << false;
    QTest::newRow("empty pattern, empty text") << ""
                                               << "" << false << true;
}

// matchesWildcard is called directly, with no grid involved.
void TestGrid::wildcard()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, match);
    QCOMPARE(matchesWildcard(text, pattern, caseSensitive), match);
}

// A condition is a quoted pattern: the outer quotes are taken off and the rest is matched as a
// wildcard. In the last row, "6"b" loses its outer quotes and leaves 6"b, whose inner quote must
// match literally. The first row shows that " 5A " passes the case-ignoring "5a", so the cell's
// outer spaces do not count.
void TestGrid::filterConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("quoted value, case ignored") << "\"5a\"" << false << QStringList{"5a", " 5A "};
    QTest::newRow("case-sensitive") << "\"5a\"" << true << QStringList{"5a"};
    QTest::newRow("prefix with star") << "\"5*\"" << false << QStringList{"5a", " 5A ", "5ab"};
    QTest::newRow("quote characters inside are literal") << "\"6\"b\"" << false << QStringList{"6\"b"};
}

void TestGrid::filterConditions()
{
    QFETCH(QString, condition);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, shown);
    // Four data rows plus the header, so an unfiltered grid shows 5 rows.
    auto g = makeGrid({"Klasse"}, {{"5a"}, {" 5A "}, {"5ab"}, {"6\"b"}});
    g->addFilter({0, condition, caseSensitive, {}});
    QCOMPARE(g->shownRowCount(), 5); // conditions wait until the filter is switched on
    // filterChanged is heard once, when the filter is switched on.
    QSignalSpy changed(g.get(), &Grid::filterChanged);
    g->setFilterActive(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shownTexts(*g, 0), shown);
    // clearFilters shows every row again.
    g->clearFilters();
    QCOMPARE(g->shownRowCount(), 5);
}

void TestGrid::injectedMatcherIsUsed()
{
    auto g = makeGrid({"A"}, {{"x"}, {"y"}});
    QStringList seen;
    // setMatcher replaces the wildcard match: it is given each cell's text and the pattern, and
    // here accepts only y whatever the pattern says.
    g->setMatcher([&seen](const QString &text, const QString &pattern, bool) {
        seen << text + u'|' + pattern;
        return text == QLatin1String("y");
    });
    g->addFilter({0, "\"q\"", false, {}});
    g->setFilterActive(true);
    QCOMPARE(shownTexts(*g, 0), QStringList{"y"});
    QVERIFY(seen.contains("x|q")); // the quotes are taken off before the matcher sees it
}

void TestGrid::headerDropDownFiltersAndAllClears()
{
    auto g = makeGrid({"Fach", "Name"}, {{"D", "a"}, {"M", "b"}, {"D", "c"}, {"E", "d"}});
    g->setFilterDropDowns(true);
    g->setFilterAllText("(alle)");
    auto *header = g->view()->horizontalHeader();
    const QRect r = g->cellRect(0, 0);
    // The drop-down opens from a click 6 pixels inside the right edge of column 0's header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 6, r.center().y()));
    QWidget *popup = g->filterPopup();
    QVERIFY(popup && popup->isVisible());
    auto *list = popup->findChild<QListWidget *>();
    QVERIFY(list);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    // The list starts with the all-entry text and then names each distinct value once, sorted,
    // even though D occurs twice.
    QCOMPARE(items, (QStringList{"(alle)", "D", "E", "M"}));
    // Ticked values add up: D shows a and c, and adding E brings in d as well.
    list->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(shownTexts(*g, 1), (QStringList{"a", "c"}));
    list->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(shownTexts(*g, 1), (QStringList{"a", "c", "d"}));
    emit list->itemClicked(list->item(0));
    // The itemClicked signal is emitted by hand, as a click on the all-entry would emit it. This
    // removes column 0's filter, shows all 5 rows again and closes the popup.
    QCOMPARE(g->shownRowCount(), 5);
    QVERIFY(!g->hasFilter(0));
    QVERIFY(!popup->isVisible());
}

void TestGrid::columnStatesRoundTrip()
{
    auto g = makeGrid({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    g->setColumnsMovable(true);
    g->setColumnWidth(0, 40);
    g->setColumnWidth(1, 50);
    g->setColumnWidth(2, 60);
    g->setColumnWidth(3, 70);
    // The state text holds the column count, the widths by real column, the real columns in visual
    // order, and then a flag per real column with 1 for shown. Moving column 3 to place 1 and
    // hiding column 2 gives 4#40,50,60,70#0,3,1,2#1,1,0,1.
    g->moveColumn(3, 1);
    g->setColumnHidden(2, true);
    const QString states = g->columnStates();
    QCOMPARE(states, QStringLiteral("4#40,50,60,70#0,3,1,2#1,1,0,1"));

    // A fresh grid takes the text and gives it back unchanged; its visible columns are 0, 3, 1,
    // with column 2 hidden.
    auto other = makeGrid({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    QVERIFY(other->setColumnStates(states));
    QCOMPARE(other->columnStates(), states);
    QCOMPARE(other->visibleColumns(), (QList<int>{0, 3, 1}));
    // The program's own rewrite puts a "," after each flag; it reads the same.
    QVERIFY(other->setColumnStates("4#40,50,60,70#0,1,2,3#1,1,1,1,"));
    QCOMPARE(other->visibleColumns(), (QList<int>{0, 1, 2, 3}));
    // Widths survive the round trip, so column 2 keeps its 60.
    QCOMPARE(other->columnWidth(2), 60);
}

void TestGrid::columnStatesRefused_data()
{
    QTest::addColumn<QString>("states");
    // Each row is malformed in one way: a wrong column count, one width too few, a repeated or
    // out-of-range column (4 in a four-column grid), a word for a number, a negative or fractional
    // width, or parts missing.
    QTest::newRow("empty") << "";
    QTest::newRow("count differs") << "3#10,10,10#0,1,2#1,1,1";
    QTest::newRow("too few widths") << "4#10,10,10#0,1,2,3#1,1,1,1";
    QTest::newRow("order repeats a column") << "4#10,10,10,10#0,1,1,3#1,1,1,1";
    QTest::newRow("order outside the columns") << "4#10,10,10,10#0,1,2,4#1,1,1,1";
    QTest::newRow("order not a number") << "4#10,10,10,10#0,1,x,3#1,1,1,1";
    QTest::newRow("negative width") << "4#10,-5,10,10#0,1,2,3#1,1,1,1";
    QTest::newRow("width not whole") << "4#10,7.5,10,10#0,1,2,3#1,1,1,1";
    QTest::newRow("parts missing") << "4#10,10,10,10";
}

void TestGrid::columnStatesRefused()
{
    QFETCH(QString, states);
    auto g = makeGrid({"A", "B", "C", "D"}, {{"1", "2", "3", "4"}});
    g->setColumnsMovable(true);
    // Moving column 3 to the front makes the order differ from the default, so a half-applied
    // state would show up in columnStates.
    g->moveColumn(3, 0);
    const QString before = g->columnStates();
    QVERIFY(!g->setColumnStates(states));
    QCOMPARE(g->columnStates(), before);
}

void TestGrid::fixedColumnsCannotBeMovedOver()
{
    auto g = makeGrid({"#", "A", "B", "C"}, {{"1", "a", "b", "c"}});
    g->setFixedColumns(1);
    g->setColumnsMovable(true);
    QSignalSpy moved(g.get(), &Grid::columnMoved);
    // moveSection is called on the header, as a user's drag would call it. Putting column 3 before
    // fixed column 0 is undone and no columnMoved is heard; putting it right after the fixed
    // column is accepted, and columnMoved reports real column 3.
    g->view()->horizontalHeader()->moveSection(3, 0); // as a drag by the user does
    QCOMPARE(g->visibleColumns(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(moved.count(), 0);
    g->view()->horizontalHeader()->moveSection(3, 1);
    QCOMPARE(g->visibleColumns(), (QList<int>{0, 3, 1, 2}));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(0).toInt(), 3);
}

void TestGrid::fixedColumnsStayOnScreen()
{
    // 40 data rows of 14 columns (a check-box column, a number column and 12 value columns) in a
    // 300×200 grid, so it scrolls both ways.
    QList<QStringList> rows;
    for (int i = 0; i < 40; ++i) {
        QStringList r{"", QString::number(i + 1)};
        for (int c = 0; c < 12; ++c)
            r << QStringLiteral("Wert %1/%2").arg(i).arg(c);
        rows << r;
    }
    QStringList headers{"", "#"};
    for (int c = 0; c < 12; ++c)
        headers << QStringLiteral("Spalte %1").arg(c);
    auto g = makeGrid(headers, rows);
    g->resize(300, 200);
    for (int r = 1; r < g->rowCount(); ++r)
        g->addCheckBox(0, r);
    // The first two columns are fixed: fixedColumnView shows them, hides column 2 onwards, and is
    // exactly as wide as those two columns.
    g->setFixedColumns(2);
    g->autoSizeColumns(4);
    QTableView *fixed = g->fixedColumnView();
    QVERIFY(fixed->isVisible());
    QVERIFY(!fixed->isColumnHidden(1));
    QVERIFY(fixed->isColumnHidden(2));
    QCOMPARE(fixed->columnWidth(1), g->columnWidth(1));
    QCOMPARE(fixed->width(), g->columnWidth(0) + g->columnWidth(1));

    // Scrolled sideways and down, the fixed columns stay where they are and show the same rows.
    g->view()->horizontalScrollBar()->setValue(g->view()->horizontalScrollBar()->maximum());
    // Scrolled fully right and 10 rows down, the fixed view stays at the frame's edge and scrolls
    // down by the same 10.
    g->view()->verticalScrollBar()->setValue(10);
    QCOMPARE(fixed->x(), g->view()->frameWidth());
    QCOMPARE(fixed->verticalScrollBar()->value(), 10);
    // The row at the top of the fixed view, 2 pixels down, must be the row the main view shows
    // there, and it lies past the first model row.
    const QModelIndex top = fixed->indexAt(QPoint(5, 2));
    QCOMPARE(top.row(), g->view()->rowAt(2));
    QVERIFY(top.row() > 0);

    // Moving to a scrolled-away column brings it out from under the fixed columns.
    g->setCurrentCell(2, g->realRow(top.row() + 1));
    // Making a column 2 cell current, one row below the top row, scrolls the main view so that the
    // cell starts at or right of the fixed view's edge.
    QVERIFY(g->cellRect(2, g->realRow(top.row() + 1)).left() >= fixed->width());

    // A check box in a fixed column answers a click in the fixed view.
    QSignalSpy toggled(g.get(), &Grid::checkBoxToggled);
    // The view's model has no header row, so its row n is display row n + 1, which realRow then
    // turns into the grid's real row.
    const int row = g->realRow(top.row() + 1); // the shown row's real row
    const QRect r = fixed->visualRect(top);
    // A click on the check box in the fixed view toggles it and reports the real row.
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().at(1).toInt(), row);
    // With no fixed columns, the fixed view is hidden.
    g->setFixedColumns(0);
    QVERIFY(!fixed->isVisible());
}

void TestGrid::fixedColumnsStayAlignedWithTheirRows_data()
{
    // Each shape changes something that could put the two views out of step: a taller header, rows
    // of different heights, or no fixed header row.
    QTest::addColumn<QString>("shape");
    QTest::newRow("plain") << "plain";
    QTest::newRow("taller header") << "header";
    QTest::newRow("rows of other heights") << "rows";
    QTest::newRow("no header row") << "no header";
}

// Wherever the grid is scrolled to, each row of the fixed columns is drawn level with the same
// row of the other columns.
void TestGrid::fixedColumnsStayAlignedWithTheirRows()
{
    QFETCH(QString, shape);
    QList<QStringList> rows;
    // 101 rows in a 260×237 grid. The header shape grows the header by 9 pixels; the rows shape
    // gives two cells extra lines, which autoSizeRows then makes taller; the no header shape sets
    // zero fixed rows.
    for (int i = 0; i < 101; ++i)
        rows << QStringList{QString::number(i + 1), QStringLiteral("K%1").arg(i), "D", "", "1", "2"};
    auto g = makeGrid({"#", "Kl./Jg.", "Fa.", "Ku.", "6", "5"}, rows);
    g->setFixedColumns(1);
    g->resize(260, 237);
    if (shape == "header")
        g->setHeaderHeight(g->headerWidget()->height() + 9);
    if (shape == "rows") {
        g->setCell(2, 50, QStringLiteral("zwei\nZeilen"));
        g->setCell(2, 101, QStringLiteral("drei\nZeilen\nhoch"));
        g->autoSizeRows(0);
    }
    if (shape == "no header")
        g->setFixedRows(0);
    // Lets pending layout and resize events run before the views are first measured.
    QCoreApplication::processEvents();
    QTableView *view = g->view(), *fixed = g->fixedColumnView();
    QVERIFY(fixed->isVisible());
    // gridcheck::fixedColumnsLevel returns a description of any row that stands out of level and
    // an empty text otherwise; the test fails with that description and the place named by at.
    auto aligned = [&](const QString &at) {
        const QString fault = gridcheck::fixedColumnsLevel(*g, at);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    };
    aligned("top");
    view->setFocus();
    // Each step moves the main view in its own way (halfway down, Ctrl+End, a resize, Page Up, a
    // wheel turn over the fixed view, Ctrl+Home), and alignment is checked after each.
    view->setCurrentIndex(view->model()->index(view->model()->rowCount() / 2, 2));
    aligned("middle");
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->currentIndex().row(), view->model()->rowCount() - 1);
    aligned("Ctrl+End");
    g->resize(260, 251);
    aligned("Ctrl+End, resized");
    QTest::keyClick(view, Qt::Key_PageUp);
    aligned("Page up");
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // The upward wheel turn of 120 is sent to the fixed view's viewport, so the scrolling starts
    // there and the main view must follow it.
    QWheelEvent wheel(QPointF(5, 5), fixed->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(fixed->viewport(), &wheel);
    aligned("wheel over the fixed column");
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    aligned("Ctrl+Home");
}

void TestGrid::scrolledFullyRightNothingHidesUnderFixedColumns_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("fixedCount");
    // The fixed columns' widths set the edge: 120 in the first row, 30 + 40 = 70 in the second,
    // 100 in the third.
    QTest::newRow("one wide fixed column") << QList<int>{120, 50, 70, 90, 60, 80, 100} << 1;
    QTest::newRow("two narrow fixed columns") << QList<int>{30, 40, 90, 90, 90, 90, 90, 90} << 2;
    QTest::newRow("last column fills the room") << QList<int>{100, 60, 60, 60, 190} << 1;
}

void TestGrid::scrolledFullyRightNothingHidesUnderFixedColumns()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, fixedCount);
    QStringList headers, values;
    for (int c = 0; c < widths.size(); ++c) {
        headers << QStringLiteral("S%1").arg(c);
        values << QStringLiteral("Wert %1").arg(c);
    }
    auto g = makeGrid(headers, {values});
    g->resize(300, 150);
    g->setFixedColumns(fixedCount);
    // Widths are set after setFixedColumns, and the edge check below expects the fixed view to
    // have taken them.
    for (int c = 0; c < widths.size(); ++c)
        g->setColumnWidth(c, widths[c]);
    QCoreApplication::processEvents();
    QTableView *view = g->view();
    QScrollBar *bar = view->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int edge = g->fixedColumnView()->width();
    // The fixed view must be exactly as wide as the fixed columns.
    QCOMPARE(edge, std::accumulate(widths.begin(), widths.begin() + fixedCount, 0));

    // The first column that is not wholly under the fixed ones starts at their edge; the last
    // column still ends inside the viewport.
    int first = -1;
    // Scans from the first column that is not fixed for the first one whose right end lies past
    // the edge; columns lying wholly under the fixed view are skipped.
    for (int c = fixedCount; c < widths.size() && first < 0; ++c)
        if (view->columnViewportPosition(c) + widths[c] > edge)
            first = c;
    QVERIFY(first >= 0);
    QCOMPARE(view->columnViewportPosition(first), edge);
    const int last = int(widths.size()) - 1;
    QVERIFY(view->columnViewportPosition(last) + widths[last] <= view->viewport()->width());
}

void TestGrid::rowsDraggedByTheirColumn()
{
    auto g = makeGrid({"#", "Name"}, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    // Rows can be dragged only by their cells in column 0.
    g->setRowDragColumn(0);
    QSignalSpy moved(g.get(), &Grid::rowMoved);
    QWidget *vp = g->view()->viewport();
    // drag presses in one cell, sends a single mouse move to the target cell with the left button
    // held, and releases there.
    auto drag = [&](int column, int fromRow, int toRow) {
        const QPoint a = g->cellRect(column, fromRow).center();
        const QPoint b = g->cellRect(column, toRow).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), vp->mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    };
    // Dragging row 1 (a) onto row 3 places it there: b, c, a, d. rowMoved is heard once, and the
    // moved row becomes current.
    drag(0, 1, 3);
    QCOMPARE(columnTexts(*g, 1), (QStringList{"b", "c", "a", "d"}));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(g->cell(1, g->currentRow()), QStringLiteral("a"));
    drag(1, 1, 4); // another column does not move rows
    QCOMPARE(columnTexts(*g, 1), (QStringList{"b", "c", "a", "d"}));
}

// Class, name and subject, as the grade grid sorts them: each alphabetically by the German
// collation without regard to case; rows equal in all three keep the order they had.
void TestGrid::sortByClassNameSubjectInGermanOrder_data()
{
    QTest::addColumn<QList<QStringList>>("rows"); // class, name, subject, number
    QTest::addColumn<QStringList>("numbers");     // the numbers after the sort

    // Upper-cased under German collation, Mueller and Müller part at E against L, so Mueller comes
    // first. Ö stands with O, so Öztürk follows Otto rather than Zander: 5, 3, 1, 2, 7, 6, 4.
    QTest::newRow("umlauts with their base letter, not after z")
        << QList<QStringList>{{"5a", "Müller, Jan", "D", "1"},
                              {"5a", "Muster, Ina", "D", "2"},
                              {"5a", "Mueller, Tom", "D", "3"},
                              {"5a", "Zander, Ole", "D", "4"},
                              {"5a", "Mayer, Udo", "D", "5"},
                              {"5a", "Öztürk, Can", "D", "6"},
                              {"5a", "Otto, Eva", "D", "7"}}
        << QStringList{"5", "3", "1", "2", "7", "6", "4"};
    // Straub and Strausberg come first, because B sorts before the S that ß is read as; Strauß and
    // Strauss then keep their fill order, 1 before 3.
    QTest::newRow("sharp s as ss; equal names keep their order")
        << QList<QStringList>{{"7c", "Strauß, Eva", "M", "1"},
                              {"7c", "Straub, Ida", "M", "2"},
                              {"7c", "Strauss, Eva", "M", "3"},
                              {"7c", "Strausberg, Al", "M", "4"}}
        << QStringList{"2", "4", "1", "3"};
    // Classes 5a and 5A and subjects e and E count as equal, so the rows fall into two groups that
    // each keep fill order: Dahl 2, 5, then De Vries 1, 3, 4.
    QTest::newRow("case ignored in every key; ties keep their order")
        << QList<QStringList>{{"5A", "De Vries, Ann", "e", "1"},
                              {"5a", "Dahl, Bo", "E", "2"},
                              {"5a", "DE VRIES, ANN", "E", "3"},
                              {"5a", "de Vries, Ann", "E", "4"},
                              {"5A", "dahl, bo", "e", "5"}}
        << QStringList{"2", "5", "1", "3", "4"};
    // Classes compare as text, so 10a comes before 6a and 6b. Within 6a, Klein, Max goes before
    // Klein, Mia, and Max's D before his M: 3, 4, 2, 5, 1.
    QTest::newRow("equal names: class first, then subject")
        << QList<QStringList>{{"6b", "Klein, Max", "M", "1"},
                              {"6a", "Klein, Max", "M", "2"},
                              {"10a", "Klein, Max", "M", "3"},
                              {"6a", "Klein, Max", "D", "4"},
                              {"6a", "Klein, Mia", "BI", "5"}}
        << QStringList{"3", "4", "2", "5", "1"};
    // The names differ only by an accent or an extra e; plain Rene comes first, then René, then
    // Renè, and Renee last.
    QTest::newRow("accents weigh after the letters")
        << QList<QStringList>{{"8a", "Renee, Li", "D", "1"},
                              {"8a", "René, Li", "D", "2"},
                              {"8a", "Rene, Li", "D", "3"},
                              {"8a", "Renè, Li", "D", "4"}}
        << QStringList{"3", "2", "4", "1"};
    // Rows already in order stay put, and Äbel stays after both Abel rows of 5a.
    QTest::newRow("already in order stays, equal rows too")
        << QList<QStringList>{{"5a", "Abel, Jan", "D", "1"},
                              {"5a", "Abel, Jan", "D", "2"},
                              {"5a", "Äbel, Jan", "D", "3"},
                              {"5b", "Abel, Jan", "D", "4"}}
        << QStringList{"1", "2", "3", "4"};
}

void TestGrid::sortByClassNameSubjectInGermanOrder()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, numbers);
    auto g = makeGrid({"Klasse", "Name", "Fach", "Nr"}, rows);
    g->sort({SortKey{0, true}, SortKey{1, true}, SortKey{2, true}});
    // After sorting by class, name and subject, the numbers come out in the expected order.
    QCOMPARE(columnTexts(*g, 3), numbers);
    // Each row kept its cells.
    for (int r = 1; r < g->rowCount(); ++r)
        QCOMPARE(g->cell(1, r), rows[g->cell(3, r).toInt() - 1][1]);
}

// However the rows stand before (in order, reversed, nearly in order, shuffled), the sort gives
// the order that the collation keys of the upper-cased texts give, ties in fill order.
void TestGrid::sortAgreesWithCollationKeysWhateverTheRowOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("nameDescending");
    // Eight rows: four starting orders, each with names sorted ascending or descending.
    for (const char *before : {"in order", "reversed", "nearly in order", "shuffled"})
        for (bool descending : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, names %2")
                                         .arg(QLatin1String(before), descending ? "descending" : "ascending")))
                << QString::fromLatin1(before) << descending;
}

void TestGrid::sortAgreesWithCollationKeysWhateverTheRowOrder()
{
    QFETCH(QString, before);
    QFETCH(bool, nameDescending);
    // Classes and subjects repeat every 7 rows and names every 17, so a row's three keys repeat
    // every 119 rows. Many rows tie on all keys and only their numbers tell them apart, which
    // tests that ties keep their order.
    const QStringList classes{"5a", "5A", "05a", "10b", "Q1", "q1", "5a "};
    const QStringList names{"Müller, Jan", "Mueller, Jan", "MÜLLER, JAN", "Muller, Jan", "Strauß, Eva",
                            "Strauss, Eva", "Straub, Ida", "Meier-Lenz, Bo", "Meier Lenz, Bo", "Meierlenz, Bo",
                            "Çelik, Ali", "Celik, Ali", "Öz, Ali", "Oz, Ali", "Zoë, Li", "Zoe, Li", ""};
    const QStringList subjects{"D", "d", "M", "Ä", "E", "BI", ""};
    QList<QStringList> rows;
    for (int i = 0; i < 600; ++i)
        rows << QStringList{classes[(i * 5) % classes.size()], names[(i * 7) % names.size()],
                            subjects[(i * 3) % subjects.size()], QString::number(i)};

    // The reference is a German collator that ignores case and is fed upper-cased text; less
    // compares the three sort keys in turn and reverses only the name key when names are
    // descending.
    const QCollator collator = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    auto key = [&collator](const QString &text) { return collator.sortKey(text.toUpper()); };
    struct Keys {
        QCollatorSortKey k[3];
    };
    auto keysOf = [&key](const QStringList &row) { return Keys{{key(row[0]), key(row[1]), key(row[2])}}; };
    auto less = [nameDescending](const Keys &a, const Keys &b) {
        for (int k = 0; k < 3; ++k) {
            const int c = a.k[k].compare(b.k[k]);
            if (c != 0)
                return (k == 1 && nameDescending) ? c > 0 : c < 0;
        }
        return false;
    };
    // sortedByKeys computes every key once, stable-sorts the indices 0 to n-1 with less and
    // rebuilds the list, so equal rows keep the order they have in the list given.
    auto sortedByKeys = [&](QList<QStringList> list) {
        QList<Keys> keys;
        for (const QStringList &row : list)
            keys << keysOf(row);
        QList<int> order(list.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[a], keys[b]); });
        QList<QStringList> out;
        for (int i : order)
            out << list[i];
        return out;
    };

    // The rows in the order asked for.
    if (before == QLatin1String("in order") || before == QLatin1String("nearly in order")) {
        // In order and reversed start from the reference order itself. Nearly in order then swaps
        // neighbours 3 and 4, 40 and 41, and so on every 37 rows; shuffled uses a fixed seed, so
        // every run sees the same order.
        rows = sortedByKeys(rows);
        if (before == QLatin1String("nearly in order"))
            for (int i = 3; i + 1 < rows.size(); i += 37)
                rows.swapItemsAt(i, i + 1);
    } else if (before == QLatin1String("reversed")) {
        rows = sortedByKeys(rows);
        std::reverse(rows.begin(), rows.end());
    } else {
        std::mt19937 random(20260);
        std::shuffle(rows.begin(), rows.end(), random);
    }
    // The expected numbers come from the reference sort of the rows as they now stand, so ties
    // keep this starting order rather than the fill order.
    QStringList expected;
    for (const QStringList &row : sortedByKeys(rows))
        expected << row[3];

    auto g = makeGrid({"Klasse", "Name", "Fach", "Nr"}, rows);
    // The grid is given the same three keys, with the name key's ascending flag negated for the
    // descending rows.
    g->sort({SortKey{0, true}, SortKey{1, !nameDescending}, SortKey{2, true}});
    QCOMPARE(columnTexts(*g, 3), expected);
}

void TestGrid::sortStateText_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("order");
    // A state is a direction letter, u or d, followed by a column index, and -1 means no sort.
    // Column 0 sorts numerically, so u0 gives rows numbered 1, 2, 3: b, a, c. A missing column, an
    // unknown letter or an empty text is refused and leaves the fill order.
    QTest::newRow("descending by the text") << "d1" << true << QStringList{"c", "b", "a"};
    QTest::newRow("ascending by the number") << "u0" << true << QStringList{"b", "a", "c"};
    QTest::newRow("none") << "u-1" << true << QStringList{"a", "b", "c"};
    QTest::newRow("column not there") << "u5" << false << QStringList{"a", "b", "c"};
    QTest::newRow("no direction") << "x1" << false << QStringList{"a", "b", "c"};
    QTest::newRow("empty") << "" << false << QStringList{"a", "b", "c"};
}

void TestGrid::sortStateText()
{
    QFETCH(QString, state);
    QFETCH(bool, taken);
    QFETCH(QStringList, order);
    auto g = makeGrid({"Nr", "Text"}, {{"2", "a"}, {"1", "b"}, {"3", "c"}});
    g->setSortKind(0, SortKind::Numeric);
    QCOMPARE(g->setSortState(state), taken);
    QCOMPARE(columnTexts(*g, 1), order);
    // A state that was taken reads back unchanged, except "u-1", which is not compared.
    if (taken && state != "u-1")
        QCOMPARE(g->sortState(), state);
}

void TestGrid::editingHooks()
{
    auto g = makeGrid({"Name", "Note"}, {{"Anna", "2"}, {"Ben", "3"}});
    // setCanEditHook decides per cell whether an editor may open (here only column 1),
    // setEditChangeHook hears each change of the editor's text, and setValidateHook may rewrite an
    // entry before it is stored.
    g->setEditable(true);
    QList<QPair<int, int>> asked;
    g->setCanEditHook([&asked](int c, int r) {
        asked.append({c, r});
        return c == 1;
    });
    QStringList changes;
    g->setEditChangeHook([&changes](int c, int r, const QString &t) {
        changes << QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(t);
    });
    g->setValidateHook([](int, int, QString &value) {
        value = value.trimmed().toUpper();
        return true;
    });
    // Column 0 is refused by the can-edit hook, so editCell returns false; Ben's 3 in column 1
    // opens a line edit.
    QVERIFY(!g->editCell(0, 1));
    QVERIFY(g->editCell(1, 2));
    auto *edit = qobject_cast<QLineEdit *>(g->editor());
    QVERIFY(edit);
    // The editor starts with the cell's text, the cursor after it and nothing selected, so typing
    // appends.
    QCOMPARE(edit->text(), QStringLiteral("3"));
    QCOMPARE(edit->cursorPosition(), 1);
    QVERIFY(!edit->hasSelectedText());
    // Typing " -" makes "3 -", which the change hook hears with its column and row; editOldValue
    // still holds the text from before the edit.
    QTest::keyClicks(edit, " -");
    QCOMPARE(changes.last(), QStringLiteral("1,2:3 -"));
    QCOMPARE(g->editOldValue(), QStringLiteral("3"));
    QSignalSpy edited(g.get(), &Grid::cellEdited);
    // The validate hook trims and upper-cases the entry; "3 -" passes through unchanged and is
    // stored, and cellEdited is heard once.
    QTest::keyClick(edit, Qt::Key_Return); // the view commits from its event loop
    QTRY_COMPARE(g->cell(1, 2), QStringLiteral("3 -"));
    QCOMPARE(edited.count(), 1);

    // Typing on a cell that may not be edited opens nothing.
    g->setCurrentCell(0, 1);
    // A key typed on the locked cell (0, 1) asks the can-edit hook about that cell, opens no
    // editor and leaves Anna in place.
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_X);
    QVERIFY(!g->isEditing());
    QCOMPARE(g->cell(0, 1), QStringLiteral("Anna"));
    QVERIFY(asked.contains(QPair<int, int>(0, 1)));
}

void TestGrid::editorEndsQuietlyEveryWay_data()
{
    // Each way of ending an entry is run with and without one fixed column; taken says whether the
    // typed 5 must be stored. The last four rows use a validation that moves the focus away while
    // the entry is being committed.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("fixedColumns");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("dialogInValidation"); // the validation takes the focus, as a dialog does
    for (int fixed : {0, 1}) {
        const QByteArray f = fixed ? ", fixed column" : "";
        QTest::newRow("Return" + f) << "Return" << fixed << true << false;
        QTest::newRow("keypad Enter" + f) << "Enter" << fixed << true << false;
        QTest::newRow("Tab" + f) << "Tab" << fixed << true << false;
        QTest::newRow("arrow down" + f) << "Down" << fixed << true << false;
        QTest::newRow("focus elsewhere" + f) << "Focus" << fixed << true << false;
        QTest::newRow("click on another cell" + f) << "Click" << fixed << true << false;
        QTest::newRow("commitEdit" + f) << "Commit" << fixed << true << false;
        QTest::newRow("Escape" + f) << "Escape" << fixed << false << false;
    }
    QTest::newRow("Return, dialog in the validation") << "Return" << 1 << true << true;
    QTest::newRow("Tab, dialog in the validation") << "Tab" << 1 << true << true;
    QTest::newRow("click, dialog in the validation") << "Click" << 1 << true << true;
    QTest::newRow("commitEdit, dialog in the validation") << "Commit" << 1 << true << true;
}

// However an entry ends, the editor is committed and closed by the view that opened it: the
// console stays quiet (any Qt warning fails the test) and the entry is taken or dropped.
void TestGrid::editorEndsQuietlyEveryWay()
{
    QFETCH(QString, how);
    QFETCH(int, fixedColumns);
    QFETCH(bool, taken);
    QFETCH(bool, dialogInValidation);
    auto g = makeGrid({"Name", "Note", "FS"}, {{"Anna", "2", "0"}, {"Ben", "3", "1"}});
    g->setEditable(true);
    g->setFixedColumns(fixedColumns);
    // elsewhere is a second line edit in the grid's window. It is where the Focus case sends the
    // focus and where the validation moves it.
    auto *elsewhere = new QLineEdit(g.get());
    elsewhere->move(0, 300);
    elsewhere->show();
    // Counts the validate hook's calls: 1 when the entry is taken, 0 after Escape.
    int validated = 0;
    g->setValidateHook([&](int, int, QString &) {
        ++validated;
        if (dialogInValidation)
            elsewhere->setFocus();
        return true;
    });
    // Focus changes need an active window, so the test waits for one before opening the editor.
    g->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g.get()));
    QVERIFY(g->editCell(1, 1));
    auto *edit = qobject_cast<QLineEdit *>(g->editor());
    QVERIFY(edit);
    // Selecting all before typing replaces the old 2 with the 5.
    edit->selectAll();
    QTest::keyClicks(edit, "5");
    if (how == QLatin1String("Return"))
        QTest::keyClick(edit, Qt::Key_Return);
    else if (how == QLatin1String("Enter"))
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    else if (how == QLatin1String("Tab"))
        QTest::keyClick(edit, Qt::Key_Tab);
    else if (how == QLatin1String("Down"))
        QTest::keyClick(edit, Qt::Key_Down);
    else if (how == QLatin1String("Focus"))
        elsewhere->setFocus();
    else if (how == QLatin1String("Click"))
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->cellRect(2, 2).center());
    else if (how == QLatin1String("Commit"))
        QCOMPARE(g->commitEdit(), true);
    else
        QTest::keyClick(edit, Qt::Key_Escape);
    // Tab goes on editing in the next cell.
    if (how == QLatin1String("Tab"))
        QTRY_COMPARE(g->currentColumn(), 2);
    else
        QTRY_VERIFY(!g->isEditing());
    // Runs events left queued by the editor's closing before the cell and the call count are
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(g->cell(1, 1), taken ? QStringLiteral("5") : QStringLiteral("2"));
    QCOMPARE(validated, taken ? 1 : 0);
    g->setValidateHook({}); // the editor Tab opened closes with the grid, after this test's locals
}

void TestGrid::refusedEntryWaitsUnlessAnotherBegan_data()
{
    QTest::addColumn<bool>("anotherEntry");
    QTest::newRow("nothing else") << false;
    QTest::newRow("another entry begun at once") << true;
}

// An entry refused with keepRefusedEntry opens again holding what was typed, once its editor
// is gone. An entry the teacher has begun meanwhile keeps its editor: it is committed by its own
// Return, quietly, and the refused one does not push it aside.
void TestGrid::refusedEntryWaitsUnlessAnotherBegan()
{
    QFETCH(bool, anotherEntry);
    auto g = makeGrid({"Name", "Note", "FS"}, {{"Anna", "2", "0"}, {"Ben", "3", "1"}});
    g->setEditable(true);
    // The hook refuses x: it asks for the entry to be kept for retyping, puts the old value into
    // value and returns false; any other text passes.
    g->setValidateHook([&](int, int, QString &value) {
        if (value != QLatin1String("x"))
            return true;
        g->keepRefusedEntry();
        value = g->editOldValue();
        return false;
    });
    g->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g.get()));
    QVERIFY(g->editCell(1, 1));
    auto *refused = qobject_cast<QLineEdit *>(g->editor());
    QVERIFY(refused);
    refused->selectAll();
    QTest::keyClicks(refused, "x");
    // commitEdit reports the refusal with false, and the cell keeps its 2.
    QVERIFY(!g->commitEdit());
    QCOMPARE(g->cell(1, 1), QStringLiteral("2"));
    // With nothing else begun, the refused editor opens again on (1, 1) holding the x once the old
    // editor is gone; Escape then closes it.
    if (!anotherEntry) {
        QTRY_VERIFY(g->isEditing());
        QCOMPARE(g->currentColumn(), 1);
        QCOMPARE(g->currentRow(), 1);
        auto *again = qobject_cast<QLineEdit *>(g->editor());
        QVERIFY(again);
        QCOMPARE(again->text(), QStringLiteral("x"));
        QTest::keyClick(again, Qt::Key_Escape);
        QVERIFY(!g->isEditing());
        return;
    }
    // With a second entry begun at once on (2, 2), that editor takes 7 and its own Return stores
    // it. The refused entry does not reopen afterwards, and (1, 1) keeps its 2.
    QVERIFY(g->editCell(2, 2));
    auto *edit = qobject_cast<QLineEdit *>(g->editor());
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(g->cell(2, 2), QStringLiteral("7"));
    QCoreApplication::processEvents();
    QVERIFY(!g->isEditing());
    QCOMPARE(g->cell(1, 1), QStringLiteral("2"));
}

void TestGrid::refusedEntryLeftWithTabStays_data()
{
    QTest::addColumn<bool>("kept");         // refused with keepRefusedEntry: the editor opens again
    QTest::addColumn<bool>("nextEditable"); // the cell Tab would go on to may be edited
    QTest::addColumn<bool>("backwards");    // Shift+Tab
    // kept decides whether the refusal asks to keep the entry, nextEditable whether the neighbour
    // cell may be edited, and backwards sends Shift+Tab instead of Tab.
    QTest::newRow("refused, next cell editable") << false << true << false;
    QTest::newRow("refused, next cell locked") << false << false << false;
    QTest::newRow("refused, Shift+Tab") << false << true << true;
    QTest::newRow("kept, next cell editable") << true << true << false;
    QTest::newRow("kept, next cell locked") << true << false << false;
}

// Tab on a refused entry leaves it as Return does: the current cell stays, the balloon speaks
// of it, no editor opens elsewhere, and an entry kept for retyping opens again on its own cell
// with what was typed. The console stays quiet throughout.
void TestGrid::refusedEntryLeftWithTabStays()
{
    QFETCH(bool, kept);
    QFETCH(bool, nextEditable);
    QFETCH(bool, backwards);
    auto g = makeGrid({"Name", "Note", "FS", "M"}, {{"Anna", "2", "0", "-"}, {"Ben", "3", "1", "-"}});
    g->setEditable(true);
    // Column 2 may always be edited; its neighbours 1 and 3, where Shift+Tab and Tab lead, only
    // when nextEditable is set.
    g->setCanEditHook([&](int column, int) { return column == 2 || nextEditable; });
    int validated = 0;
    // The refusal sets the balloon's title and text, and asks to keep the entry only in the kept
    // rows.
    g->setValidateHook([&](int, int, QString &value) {
        ++validated;
        if (value != QLatin1String("x"))
            return true;
        g->setInvalidEntry(QStringLiteral("Ungültiger Eintrag"),
                           QStringLiteral("Fehlzeiten wurden nicht gespeichert"));
        if (kept)
            g->keepRefusedEntry();
        value = g->editOldValue();
        return false;
    });
    g->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(g.get()));
    QVERIFY(g->editCell(2, 1));
    auto *edit = qobject_cast<QLineEdit *>(g->editor());
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "x");
    if (backwards)
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(edit, Qt::Key_Tab);
    // Five short waits let queued work run with no condition to wait for; the checks below then
    // expect nothing further to have happened: one validation, the current cell still (2, 1), its
    // value still 0.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
    QCOMPARE(validated, 1);
    QCOMPARE(g->currentColumn(), 2);
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(g->cell(2, 1), QStringLiteral("0"));
    // A kept entry has its editor open again on column 2, holding x; otherwise no editor is open
    // and the balloon shows the refusal's text.
    if (kept) {
        QVERIFY(g->isEditing());
        auto *again = qobject_cast<QLineEdit *>(g->editor());
        QVERIFY(again);
        QCOMPARE(g->view()->currentIndex().column(), 2);
        QCOMPARE(again->text(), QStringLiteral("x"));
        QTest::keyClick(again, Qt::Key_Escape);
    } else {
        QVERIFY(!g->isEditing());
        QVERIFY(g->balloonVisible());
        QCOMPARE(g->balloonText(), QStringLiteral("Fehlzeiten wurden nicht gespeichert"));
    }
    // Once the editor is escaped or was never reopened, pending events must not open one, and the
    // cell stays 0.
    QCoreApplication::processEvents();
    QVERIFY(!g->isEditing());
    QCOMPARE(g->cell(2, 1), QStringLiteral("0"));
    g->setValidateHook({});
}

void TestGrid::refusedEntryKeepsOldValueAndShowsBalloon()
{
    auto g = makeGrid({"Name", "FS"}, {{"Anna", "4"}});
    g->setEditable(true);
    int calls = 0;
    // The hook refuses x: it shows a balloon with a title and text and restores the old value, so
    // the cell keeps its 4.
    g->setValidateHook([&](int, int, QString &value) {
        ++calls;
        if (value == QLatin1String("x")) {
            g->setInvalidEntry("Ungültiger Eintrag", "Fehlzeiten wurden nicht gespeichert");
            value = g->editOldValue();
            return false;
        }
        return true;
    });
    QVERIFY(g->editCell(1, 1));
    auto *edit = qobject_cast<QLineEdit *>(g->editor());
    edit->selectAll();
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(g->cell(1, 1), QStringLiteral("4"));
    QVERIFY(g->balloonVisible());
    QCOMPARE(g->balloonTitle(), QStringLiteral("Ungültiger Eintrag"));
    QCOMPARE(g->balloonText(), QStringLiteral("Fehlzeiten wurden nicht gespeichert"));
    g->hideBalloon();

    // Escape ends an edit without asking the validation.
    QVERIFY(g->editCell(1, 1));
    // Escape after typing 9 stores nothing and does not call the hook, so calls is still 1 after a
    // short wait.
    edit = qobject_cast<QLineEdit *>(g->editor());
    QTest::keyClicks(edit, "9");
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::qWait(20);
    QCOMPARE(calls, 1);
    QCOMPARE(g->cell(1, 1), QStringLiteral("4"));
}

void TestGrid::checkBoxClickAndSpaceToggle()
{
    auto g = makeGrid({"", "Name"}, {{"", "Anna"}, {"", "Ben"}});
    // Column 0 is centred and holds a check box in rows 1 and 2.
    g->setColumnAlignment(0, Qt::AlignHCenter);
    for (int r = 1; r < 3; ++r)
        g->addCheckBox(0, r);
    QSignalSpy toggled(g.get(), &Grid::checkBoxToggled);
    // A click on row 2's centre checks that box and reports row 2; later, Space on the current
    // cell (0, 1) checks row 1.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, g->cellRect(0, 2).center());
    QVERIFY(g->isChecked(0, 2));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().at(1).toInt(), 2);
    g->setCurrentCell(0, 1);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_Space);
    QVERIFY(g->isChecked(0, 1));
    // Check states travel with their rows when sorting.
    g->sortByColumn(1, false);
    // Descending by name puts Ben in row 1, and Ben's box, checked by the click, came along with
    // the row.
    QCOMPARE(g->cell(1, 1), QStringLiteral("Ben"));
    QVERIFY(g->isChecked(0, 1));
    // clearCells removes the check boxes as well.
    g->clearCells();
    QVERIFY(!g->hasCheckBox(0, 1));
}

void TestGrid::copyAndPasteTabSeparated()
{
    auto g = makeGrid({"A", "B", "C"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    g->setEditable(true);
    g->setCanEditHook([](int c, int) { return c != 2; });
    g->setClipboardShortcuts(true);
    g->setMultiRowSelect(true);
    g->setCurrentCell(0, 1);
    // The selection is made in the view's model, whose rows start after the header. Indexes (0, 0)
    // to (1, 1) therefore cover grid rows 1 and 2, columns 0 and 1, and are copied as two
    // tab-separated lines.
    g->view()->selectionModel()->select(
        QItemSelection(g->view()->model()->index(0, 0), g->view()->model()->index(1, 1)),
        QItemSelectionModel::ClearAndSelect);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\t2\n4\t5"));

    // Pasted at (1, 2), the two lines put a and d into column 1 of rows 2 and 3. The b and e aimed
    // at column 2 are refused by the can-edit hook, c and f have no column to go to, and the
    // trailing line break adds no row.
    QApplication::clipboard()->setText("a\tb\tc\r\nd\te\tf\r\n");
    g->setCurrentCell(1, 2);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(columnTexts(*g, 1), (QStringList{"2", "a", "d"}));
    QCOMPARE(columnTexts(*g, 2), (QStringList{"3", "6", "9"})); // not editable: untouched
}

void TestGrid::exportSourceFollowsWhatIsShown()
{
    // The Note header carries a marker after ~TLN: that the callback cuts off. Column 2 is hidden,
    // column 1 is moved to the front, and a filter keeps the two M rows.
    auto g = makeGrid({"Fach", "Note~TLN:3", "ID"}, {{"M", "2", "0"}, {"D", "5", "1"}, {"M", "1", "2"}});
    g->setColumnsMovable(true);
    g->setColumnHidden(2, true);
    g->moveColumn(1, 0);
    g->addFilter({0, "\"M\"", false, {}});
    g->setFilterActive(true);
    g->setCellCallback([](CellLook &l) {
        if (l.row == 0 && l.text.contains("~TLN:"))
            l.text = l.text.section("~TLN:", 0, 0);
        // Grades starting with 1 are drawn green and bold.
        if (l.row > 0 && l.column == 1 && l.text.startsWith(u'1')) {
            l.style.foreground = QColor(0, 128, 0);
            l.style.font.setBold(true);
        }
    });
    g->setColumnWidth(1, 55);
    const auto src = g->exportSource();
    // The export has 3 rows (header and two M rows) and 2 columns in visual order, Note then Fach.
    // It is addressed as text(row, column), the reverse of the grid's cell(column, row); row 2
    // holds the grade 1 and gets its style, while row 1 (grade 2) is not bold.
    QCOMPARE(src->rowCount(), 3);
    QCOMPARE(src->columnCount(), 2);
    QCOMPARE(src->fixedRowCount(), 1);
    QCOMPARE(src->text(0, 0), QStringLiteral("Note"));
    QCOMPARE(src->text(0, 1), QStringLiteral("Fach"));
    QCOMPARE(src->text(2, 0), QStringLiteral("1"));
    QCOMPARE(src->style(2, 0).foreground, QColor(0, 128, 0));
    QVERIFY(src->style(2, 0).font.bold());
    QVERIFY(!src->style(1, 0).font.bold());
    // The width of 55 set on real column 1 is reported for export column 0, where that column
    // stands.
    QCOMPARE(src->columnWidth(0), 55);
    // Zoom does not change what a writer gets as width.
    g->setZoom(5);
    g->setColumnWidth(1, 110);
    const auto zoomed = g->exportSource();
    // At zoom 5, an on-screen width of 110 exports as less than 110, so the export does not give
    // the zoomed width.
    QVERIFY(zoomed->columnWidth(0) < 110);
    // The header the teacher sees is the callback's text too.
    QCOMPARE(g->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Note"));
}

void TestGrid::rowColourRuleAndCallback()
{
    auto g = makeGrid({"A"}, {{"1"}, {"2"}, {"3"}, {"4"}});
    const QColor alt(250, 250, 250);
    // The rule is given the display row, whether the cell is fixed or focused, and the colour so
    // far. It leaves fixed rows and row 0 alone; odd display rows get alt and even ones white, so
    // row 1 is alt, row 2 white and the header keeps fixedColor.
    g->setRowColorRule([alt](int displayRow, bool fixedOrFocused, const QColor &current) {
        if (fixedOrFocused || displayRow <= 0)
            return current;
        return displayRow % 2 ? alt : QColor(Qt::white);
    });
    QCOMPARE(g->look(0, 1, Purpose::Print).style.background, alt);
    QCOMPARE(g->look(0, 2, Purpose::Export).style.background, QColor(Qt::white));
    QCOMPARE(g->look(0, 0, Purpose::Print).style.background, g->fixedColor());
    // Alternation follows the shown rows, not the real ones.
    g->addFilter({0, "\"4\"", false, {}});
    // Filtered to the row holding 4, real row 4 becomes display row 1 and takes the odd rows'
    // colour.
    g->setFilterActive(true);
    QCOMPARE(g->look(0, 4, Purpose::Print).displayRow, 1);
    QCOMPARE(g->look(0, 4, Purpose::Print).style.background, alt);
    // The callback has the last word, on every purpose.
    g->setCellCallback([](CellLook &l) {
        // A callback set later overrides the rule's background, for Export as for Print.
        if (l.text == QLatin1String("4"))
            l.style.background = Qt::red;
    });
    QCOMPARE(g->look(0, 4, Purpose::Export).style.background, QColor(Qt::red));
}

void TestGrid::searchFooter()
{
    auto g = makeGrid({"Name", "Ort"}, {{"Anna", "Bonn"}, {"Bernd", "Berlin"}, {"Berta", "Anholt"}});
    // The search matches from the start of a cell and includes fixed cells, yet the titles Name
    // and Ort do not start with b.
    g->setSearchAtStart(true);
    g->setSearchFixedCells(true);
    SearchFooterTexts t;
    t.findNext = "&nächster";
    t.resultFormat = "(%d von %d)";
    g->searchFooter()->setTexts(t);
    g->showSearch(true);
    QVERIFY(g->searchVisible());
    QCOMPARE(g->searchFooter()->nextButton()->text(), QStringLiteral("&nächster"));
    QTest::keyClicks(g->searchFooter()->searchEdit(), "b");
    QCOMPARE(g->matchCount(), 4); // Bonn, Bernd, Berlin, Berta; the titles do not start with b
    // From Anna at (0, 1), findNext forward goes to Bonn beside it and then to Bernd in the next
    // row; backward goes back to Bonn. The result text fills the two %d places with the match's
    // number and the count.
    g->setCurrentCell(0, 1);
    QVERIFY(g->findNext(true));
    QCOMPARE(g->cell(g->currentColumn(), g->currentRow()), QStringLiteral("Bonn"));
    QCOMPARE(g->searchFooter()->resultText(), QStringLiteral("(1 von 4)"));
    QVERIFY(g->findNext(true));
    QCOMPARE(g->cell(g->currentColumn(), g->currentRow()), QStringLiteral("Bernd"));
    QVERIFY(g->findNext(false));
    QCOMPARE(g->cell(g->currentColumn(), g->currentRow()), QStringLiteral("Bonn"));
    // With match case on, a lower-case b matches nothing. With always-highlight on and case
    // ignored again, Berlin at (1, 2) matches and Anholt at (1, 3) does not.
    g->searchFooter()->matchCaseBox()->setChecked(true);
    QCOMPARE(g->matchCount(), 0);
    g->setSearchAlwaysHighlight(true);
    g->searchFooter()->matchCaseBox()->setChecked(false);
    QVERIFY(g->cellMatchesSearch(1, 2));
    QVERIFY(!g->cellMatchesSearch(1, 3));
    // Escape in the search edit hides the footer.
    QTest::keyClick(g->searchFooter()->searchEdit(), Qt::Key_Escape);
    QVERIFY(!g->searchVisible());
}

void TestGrid::zoomAndAutoSize()
{
    auto g = makeGrid({"A", "Lang"}, {{"x", "ein recht langer Zellentext"}});
    g->setZoom(0);
    // autoSizeColumns adds its argument to the text width, so at zoom 0 column 1 is at least the
    // text's advance plus 10; at a higher zoom it comes out wider.
    g->autoSizeColumns(10);
    const int narrow = g->columnWidth(1);
    const QFontMetrics fm(g->view()->font());
    QVERIFY(narrow >= fm.horizontalAdvance("ein recht langer Zellentext") + 10);
    // setZoom keeps to 0 through 10: 14 becomes 10 and -3 becomes 0.
    g->setZoom(14);
    QCOMPARE(g->zoom(), 10);
    g->autoSizeColumns(10);
    QVERIFY(g->columnWidth(1) > narrow);
    g->setZoom(-3);
    QCOMPARE(g->zoom(), 0);
    // The window's font is the font of step 0; zoom steps add to it.
    QFont big = g->font();
    // A 14-point window font at zoom step 2 gives the view 16 points.
    big.setPointSize(14);
    g->setFont(big);
    QCOMPARE(g->view()->font().pointSize(), 14);
    g->setZoom(2);
    QCOMPARE(g->view()->font().pointSize(), 16);
    g->setZoom(0);
    QFont pixels = g->font();
    pixels.setPixelSize(12);
    g->setFont(pixels);
    // A pixel-sized font is turned into points at the widget's vertical dpi; 12 pixels at 96 dpi,
    // for example, gives 12 × 72 / 96 = 9 points.
    QCOMPARE(g->view()->font().pointSizeF(), 12 * 72.0 / g->logicalDpiY());
    // autoSizeRows(0) makes a row exactly the font's height plus 4.
    g->autoSizeRows(0);
    QCOMPARE(g->rowHeight(1), QFontMetrics(g->view()->font()).height() + 4);
}

void TestGrid::printShowsTitleFooterAndCells()
{
    // The test prints to a PDF and reads it back with pdftotext -layout, which ends each page with
    // a form feed, so counting form feeds counts pages.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QList<QStringList> rows;
    for (int i = 0; i < 120; ++i)
        rows << QStringList{QString::number(i + 1), QStringLiteral("Schüler %1").arg(i + 1)};
    auto g = makeGrid({"#", "Name"}, rows);
    // The filter keeps Schüler 1, 10 to 19 and 100 to 119 of the 120 names, so Schüler 119 is
    // printed and Schüler 2 is not.
    g->addFilter({1, "\"Schüler 1*\"", false, {}});
    g->setFilterActive(true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrintLayout layout;
    layout.title = "JQV - Lerngruppen";
    g->print(&printer, layout);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("JQV - Lerngruppen"));
    QVERIFY(text.contains("Schüler 119"));
    QVERIFY(!text.contains("Schüler 2 ")); // filtered out
    // Each page carries today's date and a page label ending in /N, where N is the page count; the
    // title Name appears once per page, so it occurs exactly as often as there are pages.
    QVERIFY(text.contains(QDate::currentDate().toString("dd.MM.yyyy")));
    const int pages = int(text.count(u'\f'));
    QVERIFY(pages >= 1);
    QVERIFY(text.contains(QStringLiteral("1/%1").arg(pages)));
    QCOMPARE(int(text.count("Name")), pages); // the header row heads every page
}

void TestGrid::bulkUpdateResetsOnce()
{
    Grid g;
    QSignalSpy resets(g.view()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(g.view()->model(), &QAbstractItemModel::dataChanged);
    // Between beginUpdate and endUpdate, the resizing and 3000 cell writes reach the model as one
    // reset and no dataChanged. Row 1000, column 2 holds 1000 × 2 = 2000, and shownRowCount 1001
    // includes the fixed row.
    g.beginUpdate();
    g.setColumnCount(3);
    g.setRowCount(1001);
    g.setFixedRows(1);
    for (int r = 1; r <= 1000; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, QString::number(r * c));
    g.endUpdate();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(g.shownRowCount(), 1001);
    QCOMPARE(g.cell(2, 1000), QStringLiteral("2000"));
}

void TestGrid::cellChangesReachTheViewsOnce()
{
    QList<QStringList> rows;
    for (int i = 0; i < 8; ++i)
        rows << QStringList{QString::number(i + 1), QStringLiteral("x"), QString()};
    auto g = makeGrid({"#", "A", "B"}, rows);
    // Eight data rows in three columns; the current cell is (1, 6).
    g->setCurrentCell(1, 6);
    QSignalSpy resets(g->view()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(g->view()->model(), &QAbstractItemModel::dataChanged);

    // Nested: nothing is heard before the outer end, then one change spanning the cells
    // written, a row announced whole and a check box set.
    g->beginCellChanges();
    g->setCell(2, 3, QStringLiteral("neu"));
    g->beginCellChanges();
    g->setCell(1, 5, QStringLiteral("y"));
    g->addCheckBox(2, 4, true);
    g->endCellChanges();
    // repaintRow announces all of row 2, so the span covers every column; even so, nothing is
    // heard until the outer endCellChanges.
    g->repaintRow(2);
    QCOMPARE(changes.count(), 0);
    g->endCellChanges();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(resets.count(), 0);
    // One dataChanged and no reset: the span runs over grid rows 2 to 5 (writes in rows 3 and 5,
    // the check box in row 4, the repainted row 2) and columns 0 to 2, and the current row is
    // still 6.
    const QModelIndex from = changes[0][0].value<QModelIndex>(), to = changes[0][1].value<QModelIndex>();
    // Rows 2 to 5 of the grid are shown rows 1 to 4 (row 0 is the header).
    QCOMPARE(QList<int>({from.row(), to.row(), from.column(), to.column()}), QList<int>({1, 4, 0, 2}));
    QCOMPARE(g->currentRow(), 6);
    QCOMPARE(g->displayText(2, 3), QStringLiteral("neu"));

    // Rows removed before the end: what is left of the span is announced; nothing changed, nothing heard.
    changes.clear();
    // Cells in rows 2 and 8 are written, then rows 8 and 7 are removed, so the span from row 2 is
    // cut at the last remaining row: view row 1 to rowCount() - 1.
    g->beginCellChanges();
    g->setCell(1, 8, QStringLiteral("z"));
    g->setCell(1, 2, QStringLiteral("z"));
    g->removeRow(8);
    g->removeRow(7);
    g->endCellChanges();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes[0][0].value<QModelIndex>().row(), 1);
    QCOMPARE(changes[0][1].value<QModelIndex>().row(), g->view()->model()->rowCount() - 1);
    changes.clear();
    // Writing z into a cell that already holds z changes nothing, so endCellChanges emits nothing.
    g->beginCellChanges();
    g->setCell(1, 2, QStringLiteral("z"));
    g->endCellChanges();
    QCOMPARE(changes.count(), 0);
}

void TestGrid::previewTurnsPagesAndStaysOpenAfterPrinting()
{
    QList<QStringList> rows;
    for (int i = 0; i < 150; ++i)
        rows << QStringList{QString::number(i + 1), QStringLiteral("Zeile %1").arg(i + 1)};
    // 150 rows fill more than one preview page.
    auto g = makeGrid({"#", "Name"}, rows);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("druck.pdf"));
    PrintLayout layout;
    layout.title = "Fehlzeiten";
    PrintPreview preview(*g, &printer, layout);
    preview.show();
    QCOMPARE(preview.windowTitle(), QStringLiteral("Vorschau"));
    QCOMPARE(preview.previousButton()->text(), QStringLiteral("zurück"));
    QCOMPARE(preview.nextButton()->text(), QStringLiteral("vor"));
    QCOMPARE(preview.printButton()->text(), QStringLiteral("Drucken"));
    QCOMPARE(preview.closeButton()->text(), QStringLiteral("Schließen"));
    // The preview lays out its pages after being shown, so the test waits for more than one page
    // before reading the count. The page text reads current/total, the back button is disabled on
    // page 1, and next turns to page 2.
    QTRY_VERIFY(preview.preview()->pageCount() > 1);
    const int pages = preview.preview()->pageCount();
    QCOMPARE(preview.pageText(), QStringLiteral("1/%1").arg(pages));
    QVERIFY(!preview.previousButton()->isEnabled());
    preview.nextButton()->click();
    QCOMPARE(preview.pageText(), QStringLiteral("2/%1").arg(pages));
    int asked = 0;
    // The hook is called in place of a print dialog. Returning true lets printing go ahead and
    // write a non-empty PDF, and the preview stays open until its close button is pressed.
    preview.setPrintDialogHook([&](QPrinter *) {
        ++asked;
        return true;
    });
    preview.printButton()->click();
    QCOMPARE(asked, 1);
    QVERIFY(QFileInfo(dir.filePath("druck.pdf")).size() > 0);
    QVERIFY(preview.isVisible());
    preview.closeButton()->click();
    QVERIFY(!preview.isVisible());
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
