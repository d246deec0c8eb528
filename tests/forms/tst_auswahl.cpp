/*
 * Drives the choice dialog TFAusWahl through SelectFromList and SelectFromListEx and checks what
 * each returns for a given list, title string, mode and preselection. Each entry is a row of
 * fields joined by ListSep. In the grid sgAuswahl, row 0 holds the titles and data starts at row
 * 1, with a number column headed "#" and, in multiple choice, a check-box column 0. A Hook
 * installs an AuswahlHandler that is handed the built dialog and returns its outcome in place of a
 * modal run, so the tests click, type or read the grid inside that handler. scriptForCallers
 * answers the dialogs from an AuswahlScript instead.
 */
#include "core/ctv.h"
#include "records/ctvbase2.h"
#include "forms/dialogs/mAuswahl.h"
#include "platform/grid/Grid.h"
#include "platform/grid/SearchFooter.h"
#include "shared/BaseUtils2Export.h"
#include "support/AuswahlScript.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Joins fields into one list entry with ListSep, the field separator of every entry in these
// tests.
QString entry(const QStringList &fields)
{
    return fields.join(ListSep);
}

// Five grade entries at indexes 0 to 4, with keys 1, 2, 3, E and G.
const QStringList kNoten{entry({"1", "sehr gut", "sehr gut"}), entry({"2", "gut", "gut"}),
                         entry({"3", "befriedigend", "befriedigend"}), entry({"E", "Erweitert", "x"}),
                         entry({"G", "Grund", "y"})};

// Installs a handler for one test and puts the previous one back.
struct Hook {
    // SetAuswahlHandler returns the handler it replaces, and the destructor installs it again;
    // with two Hooks in one test, the later one is undone first.
    explicit Hook(AuswahlHandler h) : previous(SetAuswahlHandler(std::move(h))) {}
    ~Hook() { SetAuswahlHandler(std::move(previous)); }
    AuswahlHandler previous;
};

// Ends the shown dialog with a click on a toolbar button, as the teacher would.
int clickAndResult(TFAusWahl &f, QToolButton *button)
{
    // The click ends the dialog and sets its result, which becomes the handler's answer.
    button->click();
    return f.result();
}

// Shows the dialog as the active window, so focus and keys behave as on a desktop.
void showActive(TFAusWahl &f)
{
    f.show();
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

int rowOfKey(const TFAusWahl &f, const QString &key)
{
    // Starts at row 1 because row 0 holds the titles; gives -1 when no row shows the key in
    // AuswahlSpalte.
    for (int r = 1; r < f.sgAuswahl->rowCount(); ++r)
        if (f.sgAuswahl->cell(f.AuswahlSpalte, r) == key)
            return r;
    return -1;
}

void clickCell(TFAusWahl &f, int column, int row)
{
    // Clicks the centre of the cell's rectangle inside the viewport, as a mouse user would.
    QTest::mouseClick(f.sgAuswahl->view()->viewport(), Qt::LeftButton, {},
                      f.sgAuswahl->cellRect(column, row).center());
}

QString select(const QStringList &list, const QString &titles, int mode, const QString &preselect = {},
               bool multi = false, int preSort = 0)
{
    // Fills in the arguments the tests leave alone; the false at the end means the list is not
    // view-only, which viewOnly sets by passing true there.
    return SelectFromList(list, "Test", preselect, titles, multi, mode, {}, {}, {}, {}, 0, preSort, false);
}

} // namespace

class TestAuswahl : public QObject {
    Q_OBJECT
private slots:
    void titles_data();
    void titles();
    void fieldsBeyondOrMissing();
    void emptyList_data();
    void emptyList();
    void singleResultModesSurviveSorting();
    void movedRowsKeepTheirEntries();
    void preselectionAndTyping();
    void noMatchTakesFirstShownRow();
    void multipleChoice_data();
    void multipleChoice();
    void multipleSkipsFilteredRowsAndKeepsShownOrder();
    void markingMenuAndClicks();
    void viewOnly();
    void viewOnlyOnScreen();
    void exOutcomes();
    void exRefusesEmptyInput();
    void exSingleModes();
    void keys_data();
    void keys();
    void searchBarAndHints();
    void preSortAndColumnLook();
    void windowBounds();
    void exportWritesShownRows();
    void scriptForCallers();
};

void TestAuswahl::titles_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QStringList>("headers");
    // The first title is always "#" for the number column, followed by one column per title.
    QTest::newRow("two titles") << "A;B" << QStringList{"#", "A", "B"};
    // A final semicolon adds no empty column.
    QTest::newRow("final semicolon") << "A;B;" << QStringList{"#", "A", "B"};
    QTest::newRow("one title") << "Krz.;" << QStringList{"#", "Krz."};
    // An empty string still gives one data column, with an empty title.
    QTest::newRow("empty") << "" << QStringList{"#", ""};
    // Spaces around each title are removed.
    QTest::newRow("titles trimmed") << " Kl./Jg. ; Fach " << QStringList{"#", "Kl./Jg.", "Fach"};
}

void TestAuswahl::titles()
{
    QFETCH(QString, titles);
    QFETCH(QStringList, headers);
    QStringList seen;
    Hook h([&](TFAusWahl &f) {
        for (int c = 0; c < f.sgAuswahl->columnCount(); ++c)
            seen << f.sgAuswahl->cell(c, 0);
        return int(TFAusWahl::mrCancel);
    });
    // The handler reads row 0 of the built grid and cancels.
    select({"a"}, titles, 0);
    QCOMPARE(seen, headers);
}

void TestAuswahl::fieldsBeyondOrMissing()
{
    QList<QStringList> rows;
    Hook h([&](TFAusWahl &f) {
        for (int r = 1; r < f.sgAuswahl->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < f.sgAuswahl->columnCount(); ++c)
                cells << f.sgAuswahl->cell(c, r);
            rows << cells;
        }
        return int(TFAusWahl::mrCancel);
    });
    // The entry "x" has one field for two titles, while the other entry has three.
    select({"x", entry({"a", " b ", "c"})}, "A;B", 0);
    // Missing fields show empty, fields beyond the titles are dropped, and cell text keeps its
    // spaces, unlike the titles.
    QCOMPARE(rows, (QList<QStringList>{{"1", "x", ""}, {"2", "a", " b "}}));
}

void TestAuswahl::emptyList_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // Expected results for an empty list: -3 gives the entry, -2 the index, -1 the first field, 0
    // the fields joined.
    QTest::newRow("-3 the entry") << -3 << "";
    QTest::newRow("-2 the index") << -2 << "0";
    QTest::newRow("-1 the first field") << -1 << "";
    // Two titles give two empty fields, joined by one ListSep.
    QTest::newRow("0 the fields") << 0 << QString(ListSep);
}

void TestAuswahl::emptyList()
{
    QFETCH(int, mode);
    QFETCH(QString, expected);
    int rows = 0;
    QString number;
    Hook h([&](TFAusWahl &f) {
        rows = f.sgAuswahl->rowCount();
        number = f.sgAuswahl->cell(0, 1);
        return clickAndResult(f, f.agbWaehlen);
    });
    QCOMPARE(select({}, "A;B", mode), expected);
    // An empty list still shows one blank row, numbered 1, below the title row.
    QCOMPARE(rows, 2);
    QCOMPARE(number, QStringLiteral("1"));
}

void TestAuswahl::singleResultModesSurviveSorting()
{
    for (int mode : {-3, -2, -1, 0}) {
        Hook h([&](TFAusWahl &f) {
            showActive(f);
            // Sort by the text column descending (two clicks), then pick "gut".
            auto *header = f.sgAuswahl->view()->horizontalHeader();
            const QPoint title = f.sgAuswahl->cellRect(2, 0).center() - QPoint(8, 0);
            // Two clicks on the title sort descending; the check below cancels if "sehr gut" is
            // not first.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
            if (f.sgAuswahl->cell(2, 1) != QLatin1String("sehr gut"))
                return int(TFAusWahl::mrCancel);
            // The row of key 2 is looked up after sorting, so the click picks the same entry
            // wherever the sort moved it.
            clickCell(f, 2, rowOfKey(f, "2"));
            // A click on a row must put its key into the edit field aeAuswahl.
            if (f.aeAuswahl->text() != QLatin1String("2"))
                return int(TFAusWahl::mrCancel);
            return clickAndResult(f, f.agbWaehlen);
        });
        const QString result = select(kNoten, "Krz.;Bezeichnung;Zeugnisbez.", mode);
        // Results come from the entry, not from the shown row: -3 gives the entry, -2 its list
        // index 1, -1 the key 2, and 0 its fields joined, which for kNoten[1] is the entry itself.
        const QString expected = mode == -3 ? kNoten[1] : mode == -2 ? "1" : mode == -1 ? "2" : kNoten[1];
        QCOMPARE(result, expected);
    }
}

void TestAuswahl::movedRowsKeepTheirEntries()
{
    for (bool multi : {false, true}) {
        Hook h([&](TFAusWahl &f) {
            showActive(f);
            QWidget *vp = f.sgAuswahl->view()->viewport();
            const int number = f.MSOS; // rows are dragged by their number
            // Drags the number cell of row 1 to row 4 with a press, a move with the button held,
            // and a release.
            const QPoint a = f.sgAuswahl->cellRect(number, 1).center();
            const QPoint b = f.sgAuswahl->cellRect(number, 4).center();
            QTest::mousePress(vp, Qt::LeftButton, {}, a);
            QMouseEvent move(QEvent::MouseMove, QPointF(b), vp->mapToGlobal(QPointF(b)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
            // After the drag, row 4 must show the entry with key 1.
            if (f.sgAuswahl->cell(f.AuswahlSpalte, 4) != QLatin1String("1"))
                return int(TFAusWahl::mrCancel);
            if (multi) {
                // Rows 4 and 1 now hold the entries with indexes 0 and 1.
                f.sgAuswahl->setChecked(0, 4, true);
                f.sgAuswahl->setChecked(0, 1, true);
            }
            return clickAndResult(f, f.agbWaehlen);
        });
        // Single choice gives index 0 for the moved entry. Multiple choice lists checked rows in
        // shown order, row 1 (index 1) before row 4 (index 0), so the result is "1;0;".
        QCOMPARE(select(kNoten, "Krz.;Bezeichnung", multi ? 0 : -2, "", multi), multi ? "1;0;" : "0");
    }
}

void TestAuswahl::preselectionAndTyping()
{
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        // The preselection "  3 " is trimmed and makes the row with key 3 current.
        if (f.sgAuswahl->cell(1, f.sgAuswahl->currentRow()) != QLatin1String("3"))
            return int(TFAusWahl::mrCancel);
        f.aeAuswahl->clear();
        // Typing E moves the current row to the entry with key E.
        QTest::keyClicks(f.aeAuswahl, "E");
        if (f.sgAuswahl->cell(1, f.sgAuswahl->currentRow()) != QLatin1String("E"))
            return int(TFAusWahl::mrCancel);
        QTest::keyClicks(f.aeAuswahl, "x"); // "Ex" matches nothing: the row stays
        return clickAndResult(f, f.agbWaehlen);
    });
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", -1, "  3 "), QStringLiteral("E"));
    // In single choice a list of keys is one key.
    Hook h2([&](TFAusWahl &f) { return clickAndResult(f, f.agbWaehlen); });
    // Here "E,G" is one unknown key, so no row matches and the key of the first shown row, 1,
    // comes back.
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", -1, "E,G"), QStringLiteral("1"));
    // With an entry whose key is "E,G", the same preselection finds that row.
    QCOMPARE(select(kNoten + QStringList{entry({"E,G", "beide"})}, "Krz.;Bezeichnung", -1, "E,G"),
             QStringLiteral("E,G"));
}

void TestAuswahl::noMatchTakesFirstShownRow()
{
    Hook h([&](TFAusWahl &f) { return clickAndResult(f, f.agbWaehlen); });
    // An unmatched preselection gives the index of the first shown row, 0.
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", -2, "zz"), QStringLiteral("0"));
    // Shown first after a pre-sort in the list's reverse order is the last entry.
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", -2, "", false, -99), QStringLiteral("4"));
}

void TestAuswahl::multipleChoice_data()
{
    QTest::addColumn<QString>("preselect");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // In multiple choice, commas, semicolons and ListSep all separate preselected keys. Mode 0
    // returns list indexes, modes 1 and 2 return keys, each followed by a semicolon.
    QTest::newRow("comma, indexes") << "E,G" << 0 << "3;4;";
    QTest::newRow("semicolon, keys") << "E;G" << 1 << "E;G;";
    QTest::newRow("ListSep, keys trimmed") << QString("E" + ListSep + "G") << 2 << "E;G;";
    QTest::newRow("single key") << "G" << 1 << "G;";
    // A tab is no separator, so the string is one key that matches nothing and no row is checked.
    QTest::newRow("tab matches nothing") << "E\tG" << 1 << "";
    // A mode outside those above gives an empty result even with rows checked.
    QTest::newRow("other mode") << "E,G" << 7 << "";
}

void TestAuswahl::multipleChoice()
{
    QFETCH(QString, preselect);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    bool panelHidden = false;
    Hook h([&](TFAusWahl &f) {
        // The panel apAuswahl must be hidden in multiple choice.
        panelHidden = f.apAuswahl->isHidden();
        return clickAndResult(f, f.agbWaehlen);
    });
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", mode, preselect, true), expected);
    QVERIFY(panelHidden);
}

void TestAuswahl::multipleSkipsFilteredRowsAndKeepsShownOrder()
{
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        // All five rows are checked before the filter, so the result shows which checked rows the
        // filter keeps out.
        for (int r = 1; r < f.sgAuswahl->rowCount(); ++r)
            f.sgAuswahl->setChecked(0, r, true);
        f.sgAuswahl->addFilter({3, "\"*gut\"", false, {}}); // column 3: the titles start after box and number
        f.sgAuswahl->setFilterActive(true);
        f.sgAuswahl->sortByColumn(3, true); // "gut" before "sehr gut"
        return clickAndResult(f, f.agbWaehlen);
    });
    // Only the two rows ending in gut count, in sorted order: index 1 (gut), then index 0 (sehr
    // gut).
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", 0, "", true), QStringLiteral("1;0;"));
}

void TestAuswahl::markingMenuAndClicks()
{
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        f.sgAuswahl->addFilter({2, "\"E\"", false, {}});
        f.sgAuswahl->setFilterActive(true);
        // The menu apmMehrfachAuswahl must hold exactly these three items, in this order.
        const QList<QAction *> items = f.apmMehrfachAuswahl->actions();
        if (items.size() != 3 || items[0]->text() != "Alle markieren" ||
            items[1]->text() != "Keinen markieren" || items[2]->text() != "Markierungen umkehren")
            return int(TFAusWahl::mrCancel);
        items[0]->trigger(); // checks the one shown row only
        f.sgAuswahl->clearFilters();
        items[2]->trigger();               // inverts all: E unchecked, the others checked
        clickCell(f, 3, rowOfKey(f, "1")); // a click on a data cell toggles its row
        return clickAndResult(f, f.agbWaehlen);
    });
    // After the steps above, 1 was unchecked by its click and E by the inversion, which leaves
    // keys 2, 3 and G.
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", 1, "", true), QStringLiteral("2;3;G;"));

    // A click on a check box toggles it and selects its row with it.
    Hook h2([&](TFAusWahl &f) {
        showActive(f);
        const int row = rowOfKey(f, "2");
        clickCell(f, 0, row);
        // The click must both check the box and select the row.
        if (!f.sgAuswahl->isChecked(0, row) || !f.sgAuswahl->selectedRows().contains(row))
            return int(TFAusWahl::mrCancel);
        return clickAndResult(f, f.agbWaehlen);
    });
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", 1, "", true), QStringLiteral("2;"));
}

void TestAuswahl::viewOnly()
{
    // For every outcome, SelectFromList must return empty and SelectFromListEx must fail when the
    // list is only shown.
    for (int outcome : {int(TFAusWahl::mrOk), int(TFAusWahl::mrAbort), int(TFAusWahl::mrCancel)}) {
        bool buttonShown = true;
        Hook h([&](TFAusWahl &f) {
            buttonShown = f.agbWaehlen->isVisibleTo(&f);
            return outcome;
        });
        // The true near the end opens the list view-only.
        QCOMPARE(SelectFromList(kNoten, "T", "1", "A;B", false, -2, {}, {}, {}, {}, 0, 0, true), QString());
        QVERIFY(!buttonShown);
        QString result = "vorher";
        QStringList list{"bleibt"};
        QVERIFY(!SelectFromListEx(kNoten, "T", result, "A;B", false, 0, {}, {}, {}, {}, 0, 0, true, 1, list,
                                  ","));
        // Only an abort clears the caller's result; OK and Cancel leave "vorher" in place, and the
        // list is never touched.
        QCOMPARE(result, outcome == TFAusWahl::mrAbort ? QString() : QStringLiteral("vorher"));
        QCOMPARE(list, QStringList{"bleibt"});
    }
}

// What the teacher sees of a view-only list: no take-over button, and a search field that holds
// a name.
void TestAuswahl::viewOnlyOnScreen()
{
    bool buttonShown = true;
    int searchWidth = 0;
    int nameWidth = 0;
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        buttonShown = f.agbWaehlen->isVisible();
        f.agbSearch->click();
        QCoreApplication::processEvents();
        QLineEdit *search = f.sgAuswahl->searchFooter()->searchEdit();
        searchWidth = search->isVisible() ? search->width() : 0;
        // The width of a long sample name in the field's own font, which is the least width the
        // field must have.
        nameWidth = search->fontMetrics().horizontalAdvance(QStringLiteral("Müller-Lüdenscheidt, Ann"));
        return int(TFAusWahl::mrOk);
    });
    QCOMPARE(SelectFromList(kNoten, "T", "1", "A;B", false, -2, {}, {}, {}, {}, 0, 0, true), QString());
    QVERIFY(!buttonShown);
    QVERIFY2(searchWidth >= nameWidth, qPrintable(QStringLiteral("%1 < %2").arg(searchWidth).arg(nameWidth)));
}

void TestAuswahl::exOutcomes()
{
    const QStringList groups{entry({"A", "Gruppe A"}), entry({"B", "Gruppe B"}), entry({"C", "Gruppe C"})};
    // A preselection with a trailing comma; in multiple choice with mode 1 it checks the rows A
    // and B.
    QString result = "A,B,";
    QStringList list{"alt"};
    {
        Hook h([&](TFAusWahl &f) { return clickAndResult(f, f.agbWaehlen); });
        // Taking the choice over returns true, writes the keys back with the comma separator and
        // fills the list with them.
        QVERIFY(SelectFromListEx(groups, "Floskelgruppen wählen", result, "Gruppe;Bezeichnung", true, 1, {},
                                 {}, {}, {}, 0, 0, false, 1, list, ","));
        QCOMPARE(result, QStringLiteral("A,B,"));
        QCOMPARE(list, (QStringList{"A", "B"}));
    }
    {
        Hook h([&](TFAusWahl &f) {
            showActive(f);
            // Escape aborts: the call fails, the result is cleared, and the list keeps what the
            // first call put there.
            QTest::keyClick(f.sgAuswahl->view(), Qt::Key_Escape);
            return f.result();
        });
        QVERIFY(!SelectFromListEx(groups, "T", result, "Gruppe;Bezeichnung", true, 1, {}, {}, {}, {}, 0, 0,
                                  false, 1, list, ","));
        QCOMPARE(result, QString());
        QCOMPARE(list, (QStringList{"A", "B"}));
    }
    {
        result = "B";
        Hook h([&](TFAusWahl &f) {
            showActive(f);
            f.close(); // the close box
            return f.result();
        });
        // Closing by the close box fails too, but keeps the result "B".
        QVERIFY(!SelectFromListEx(groups, "T", result, "Gruppe;Bezeichnung", true, 1, {}, {}, {}, {}, 0, 0,
                                  false, 1, list, ","));
        QCOMPARE(result, QStringLiteral("B"));
    }
    {
        // Mode 3: the fields of each checked row; an empty item is skipped.
        result = "A;C";
        Hook h([&](TFAusWahl &f) { return clickAndResult(f, f.agbWaehlen); });
        // The added entry has only empty fields and yields no item.
        QVERIFY(SelectFromListEx(groups + QStringList{entry({"", ""})}, "T", result, "G;B", true, 3, {}, {},
                                 {}, {}, 0, 0, false, 1, list, "|"));
        QCOMPARE(list, (QStringList{groups[0], groups[2]}));
        // The fields of each checked row, joined by ListSep, each followed by the separator given,
        // here "|".
        QCOMPARE(result, groups[0] + "|" + groups[2] + "|");
    }
}

void TestAuswahl::exRefusesEmptyInput()
{
    // Counts handler calls, to show that no dialog is built for refused input.
    int calls = 0;
    Hook h([&](TFAusWahl &) {
        ++calls;
        return int(TFAusWahl::mrOk);
    });
    QString result = "x";
    QStringList list{"y"};
    // An empty list is refused.
    QVERIFY(!SelectFromListEx({}, "T", result, "A;B", false, 0, {}, {}, {}, {}, 0, 0, false, 1, list, ","));
    // Empty titles are refused too.
    QVERIFY(!SelectFromListEx(kNoten, "T", result, "", false, 0, {}, {}, {}, {}, 0, 0, false, 1, list, ","));
    QCOMPARE(calls, 0);
    QCOMPARE(result, QStringLiteral("x"));
    QCOMPARE(list, QStringList{"y"});
}

void TestAuswahl::exSingleModes()
{
    // One entry whose middle field is empty.
    const QStringList l{entry({"K1", "", "Text"})};
    QString result = "K1";
    QStringList list;
    Hook h([&](TFAusWahl &f) { return clickAndResult(f, f.agbWaehlen); });
    // The first call yields only the third field, both as the result and as the list's only item.
    QVERIFY(SelectFromListEx(l, "T", result, "A;B;C", false, 0, {}, {}, {}, {}, 0, 0, false, 3, list, ","));
    QCOMPARE(result, QStringLiteral("Text"));
    QCOMPARE(list, QStringList{"Text"});
    // The second call puts all three fields into the list, and the result joins the non-empty ones
    // with the comma.
    QVERIFY(SelectFromListEx(l, "T", result, "A;B;C", false, 1, {}, {}, {}, {}, 0, 0, false, 1, list, ","));
    QCOMPARE(list, (QStringList{"K1", "", "Text"}));
    QCOMPARE(result, QStringLiteral("K1,Text")); // an empty field adds no separator
}

void TestAuswahl::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("inGrid");
    QTest::addColumn<int>("outcome");
    // Enter or F11 in the grid takes the choice over with mrOk.
    QTest::newRow("Enter in the grid") << int(Qt::Key_Return) << 0 << true << int(TFAusWahl::mrOk);
    QTest::newRow("F11 in the grid") << int(Qt::Key_F11) << 0 << true << int(TFAusWahl::mrOk);
    // Enter in the edit field, or Enter with Shift, ends nothing: the result stays mrNone.
    QTest::newRow("Enter in the edit") << int(Qt::Key_Return) << 0 << false << int(TFAusWahl::mrNone);
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true
                                 << int(TFAusWahl::mrNone);
    // Escape aborts from anywhere.
    QTest::newRow("Esc anywhere") << int(Qt::Key_Escape) << 0 << false << int(TFAusWahl::mrAbort);
}

void TestAuswahl::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, inGrid);
    QFETCH(int, outcome);
    int seen = -1;
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        QWidget *target = inGrid ? static_cast<QWidget *>(f.sgAuswahl->view()) : f.aeAuswahl;
        target->setFocus();
        // Reset first, so any result seen afterwards comes from the key alone.
        f.setResult(TFAusWahl::mrNone);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        seen = f.result();
        return seen;
    });
    select(kNoten, "A;B", 0);
    QCOMPARE(seen, outcome);

    // Space toggles the current row's box; a double click takes the choice over.
    Hook h2([&](TFAusWahl &f) {
        showActive(f);
        // Makes the row with key 3 current, so Space toggles its box.
        f.sgAuswahl->setCurrentCell(2, rowOfKey(f, "3"));
        QTest::keyClick(f.sgAuswahl->view(), Qt::Key_Space);
        // A double click is a click followed by the second press.
        QTest::mouseClick(f.sgAuswahl->view()->viewport(), Qt::LeftButton, {},
                          f.sgAuswahl->cellRect(2, rowOfKey(f, "1")).center());
        QTest::mouseDClick(f.sgAuswahl->view()->viewport(), Qt::LeftButton, {},
                           f.sgAuswahl->cellRect(2, rowOfKey(f, "1")).center());
        return f.result();
    });
    const QString r = select(kNoten, "A;B", 1, "", true);
    // The double click ends the dialog, and the result must include key 3 from the Space toggle.
    QVERIFY(r.contains("3;"));
}

void TestAuswahl::searchBarAndHints()
{
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        // The search bar starts hidden.
        if (f.sgAuswahl->searchVisible())
            return int(TFAusWahl::mrCancel);
        // Ctrl+F opens the bar and gives its edit field the focus.
        QTest::keyClick(f.sgAuswahl->view(), Qt::Key_F, Qt::ControlModifier);
        grid::SearchFooter *s = f.sgAuswahl->searchFooter();
        if (!f.sgAuswahl->searchVisible() || !s->searchEdit()->hasFocus())
            return int(TFAusWahl::mrCancel);
        QTest::keyClicks(s->searchEdit(), "B");
        // "Bezeichnung" (a title) and "befriedigend" start with b; "sehr gut" does not.
        if (f.sgAuswahl->matchCount() != 2 || !f.sgAuswahl->cellMatchesSearch(3, rowOfKey(f, "3")))
            return int(TFAusWahl::mrCancel);
        f.sgAuswahl->findNext(true); // from the first data row on: the second hit
        if (s->resultText() != "(2 of 2)")
            return int(TFAusWahl::mrCancel);
        // The search button closes the bar again.
        f.agbSearch->click();
        if (f.sgAuswahl->searchVisible())
            return int(TFAusWahl::mrCancel);
        // Tooltip hints of a title cell, the number cell of a data row and column 2 of that row.
        const QStringList hints{f.sgAuswahl->look(1, 0, grid::Purpose::Hint).hint,
                                f.sgAuswahl->look(1, 1, grid::Purpose::Hint).hint,
                                f.sgAuswahl->look(2, 1, grid::Purpose::Hint).hint};
        if (hints !=
            QStringList{"Klicken: Auf Spaltentitel sortieren", "Verschieben", "Klicken: Markierung umkehren"})
            return int(TFAusWahl::mrCancel);
        return clickAndResult(f, f.agbWaehlen);
    });
    // The preselected key 1, in multiple choice with mode 1, is what comes back.
    QCOMPARE(select(kNoten, "Krz.;Bezeichnung", 1, "1", true), QStringLiteral("1;"));
}

void TestAuswahl::preSortAndColumnLook()
{
    // Dates in day.month.year form, listed so that text order and date order differ.
    const QStringList files{entry({"b.jqvs", "02.01.2024", "10:00"}),
                            entry({"a.jqvs", "15.12.2023", "09:00"}),
                            entry({"c.jqvs", "01.03.2024", "08:00"})};
    QStringList order;
    Qt::Alignment numberAlign, centreAlign, titleAlign;
    Hook h([&](TFAusWahl &f) {
        for (int r = 1; r < 4; ++r)
            order << f.sgAuswahl->cell(1, r);
        numberAlign = f.sgAuswahl->look(0, 1, grid::Purpose::Print).style.alignment;
        centreAlign = f.sgAuswahl->look(3, 1, grid::Purpose::Print).style.alignment;
        titleAlign = f.sgAuswahl->look(0, 0, grid::Purpose::Print).style.alignment;
        return int(TFAusWahl::mrCancel);
    });
    // The 2 before the last false pre-sorts by the date column; column 3 appears in two of the
    // lists, and its alignment is checked below.
    SelectFromList(files, "Sicherungsdatei wählen", "", "Datei;Datum;Uhrzeit", false, -2, {3}, {3}, {}, {2},
                   0, 2, false);
    // As text, 01.03 sorts before 02.01 before 15.12, which would give c, b, a; by date the order
    // is a (2023), then b, then c.
    QCOMPARE(order, (QStringList{"a.jqvs", "b.jqvs", "c.jqvs"})); // by date, not by text
    QVERIFY(numberAlign & Qt::AlignRight);
    QVERIFY(centreAlign & Qt::AlignHCenter); // centred wins over right-aligned
    QVERIFY(titleAlign & Qt::AlignLeft);
}

void TestAuswahl::windowBounds()
{
    // Stored window bounds, with a width of 10 that is far too small.
    JQVDat.AuswahlFenster.L = 30;
    JQVDat.AuswahlFenster.T = 40;
    JQVDat.AuswahlFenster.W = 10;
    JQVDat.AuswahlFenster.H = 300;
    int width = 0;
    QString title;
    Hook h([&](TFAusWahl &f) {
        width = f.width();
        title = f.windowTitle();
        f.resize(400, 321);
        return int(TFAusWahl::mrCancel);
    });
    SelectFromList({"x"}, "Noten", "", "A", false, 0, {}, {}, {}, {}, 0, 0, false);
    // The dialog widens to at least 225 pixels.
    QVERIFY(width >= 225);
    QCOMPARE(title, QStringLiteral("Noten"));
    // The size the dialog has when it ends is stored back into JQVDat.AuswahlFenster.
    QCOMPARE(JQVDat.AuswahlFenster.W, 400);
    QCOMPARE(JQVDat.AuswahlFenster.H, 321);
}

void TestAuswahl::exportWritesShownRows()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("auswahl.csv");
    QList<tExportFormat> presets;
    // Records the preset offered and answers with format C and a file in the temporary folder,
    // instead of asking.
    const auto previous = SetChooseExportFormatHandler([&](tExportFormat &ef) {
        presets << ef;
        ef.Format = u'C';
        ef.FileName = file;
    });
    ScriptedMessages msgs;
    Hook h([&](TFAusWahl &f) {
        showActive(f);
        // A filter on column 2 for "gut" keeps only that row, and the export must follow the
        // filter.
        f.sgAuswahl->addFilter({2, "\"gut\"", false, {}});
        f.sgAuswahl->setFilterActive(true);
        f.agbExport->click();
        return int(TFAusWahl::mrCancel);
    });
    select(kNoten, "Krz.;Bezeichnung", 0);
    // Put back before the checks, so that a failing check does not leave this chooser in place.
    SetChooseExportFormatHandler(previous);
    QCOMPARE(presets.size(), 1);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY(text.contains("Krz.;Bezeichnung"));
    QVERIFY(text.contains("2;gut"));
    QVERIFY(!text.contains("sehr gut")); // filtered rows stay out
    // The export also shows a message, captured by msgs.
    QVERIFY(!msgs.shown().isEmpty());
}

void TestAuswahl::scriptForCallers()
{
    // Answers the next dialogs in turn: take over G, take over 2 and 3, then cancel; the fourth
    // dialog finds no answer.
    AuswahlScript script({{AuswahlScript::Uebernehmen, {"G"}},
                          {AuswahlScript::Uebernehmen, {"2", "3"}},
                          {AuswahlScript::Abbrechen, {}}});
    // Mode 0 returns the fields of G cut to the two titles, which are the first two fields of
    // kNoten[4].
    QCOMPARE(SelectFromList(kNoten, "Noten", "1", "Krz.;Bezeichnung", false, 0, {}, {}, {}, {}, 0, 0, false),
             kNoten[4].section(ListSep, 0, 1));
    // The scripted keys add to the preselected E, and the result lists the keys in shown order.
    QCOMPARE(SelectFromList(kNoten, "Noten", "E", "Krz.;Bezeichnung", true, 1, {}, {}, {}, {}, 0, 0, false),
             QStringLiteral("2;3;E;"));
    QCOMPARE(SelectFromList(kNoten, "Noten", "", "A", false, 0, {}, {}, {}, {}, 0, 0, false), QString());
    // An unanswered dialog returns empty and is counted in Unanswered.
    QCOMPARE(SelectFromList(kNoten, "Noten", "", "A", false, 0, {}, {}, {}, {}, 0, 0, false), QString());
    QCOMPARE(script.Asked.size(), 4);
    QCOMPARE(script.Unanswered, 1);
    // Asked records every dialog with its caption, split titles, preselection and entries cut to
    // the titles.
    QCOMPARE(script.Asked[0].Caption, QStringLiteral("Noten"));
    QCOMPARE(script.Asked[0].Titles, (QStringList{"Krz.", "Bezeichnung"}));
    QCOMPARE(script.Asked[0].Preselected, QStringList{"1"});
    QCOMPARE(script.Asked[1].Preselected, QStringList{"E"});
    QCOMPARE(script.Asked[1].Entries.size(), kNoten.size());
    QCOMPARE(script.Asked[1].Entries[3], kNoten[3].section(ListSep, 0, 1));
}

QTEST_MAIN(TestAuswahl)
#include "tst_auswahl.moc"
