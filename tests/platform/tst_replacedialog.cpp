/*
 * Drives grid::ReplaceDialog against a small grid whose first row is fixed. The test sets the
 * dialog's edits, option boxes, scope and direction buttons directly, and catches every message
 * through a hook that also answers questions. replaceAll is checked for how many cells it changes
 * under each option and scope. replaceNext is checked for the order in which it walks the cells
 * and the message it gives at the end. The Confirm option is checked for how Yes, No and Cancel
 * answers steer a run, and the widget captions for their German texts.
 */
#include "platform/grid/Grid.h"
#include "platform/grid/ReplaceDialog.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace grid;

namespace {

// Builds and shows a three-column grid with a fixed header row and three data rows. Cells are set
// as (column, row), so rows[r][c] lands at column c, row r.
std::unique_ptr<Grid> sample()
{
    auto g = std::make_unique<Grid>();
    const QList<QStringList> rows{
        {"Kl", "Name", "Note"}, {"5a", "Anna", "2"}, {"5A", "anna-lena", "3"}, {"6a", "Ben", "5a"}};
    g->setColumnCount(3);
    g->setRowCount(int(rows.size()));
    g->setFixedRows(1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            g->setCell(c, r, rows[r][c]);
    g->show();
    return g;
}

// Flattens every cell, fixed row included, row by row into one list, so each expected list in the
// data table reads as the grid's rows one after another.
QStringList all(const Grid &g)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.columnCount(); ++c)
            out << g.cell(c, r);
    return out;
}

} // namespace

class TestReplaceDialog : public QObject {
    Q_OBJECT
private slots:
    void replaceAll_data();
    void replaceAll();
    void nextWalksTheDirectionAndTellsTheEnd();
    void confirmation();
    void texts();
};

void TestReplaceDialog::replaceAll_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("options");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QStringList>("cells");
    const QStringList header{"Kl", "Name", "Note"};
    // With no options, "5a" matches "5a", "5A" and the Note cell "5a", so three cells change while
    // the fixed header stays untouched.
    QTest::newRow("case ignored") << "5a" << QList<int>{} << int(ReplaceDialog::AllCells) << 3
                                  << (header +
                                      QStringList{"X", "Anna", "2", "X", "anna-lena", "3", "6a", "Ben", "X"});
    QTest::newRow("case kept") << "5a" << QList<int>{ReplaceDialog::MatchCase} << int(ReplaceDialog::AllCells)
                               << 2
                               << (header +
                                   QStringList{"X", "Anna", "2", "5A", "anna-lena", "3", "6a", "Ben", "X"});
    // "anna" matches "Anna" and the "anna" before the hyphen in "anna-lena", so a hyphen counts as
    // a word boundary; only the matched part is replaced.
    QTest::newRow("whole words") << "anna" << QList<int>{ReplaceDialog::WholeWords}
                                 << int(ReplaceDialog::AllCells) << 2
                                 << (header +
                                     QStringList{"5a", "X", "2", "5A", "X-lena", "3", "6a", "Ben", "5a"});
    // Only a match at the first character counts, so both names change while "5a" and "6a" do not.
    QTest::newRow("at the start") << "a" << QList<int>{ReplaceDialog::AtStart} << int(ReplaceDialog::AllCells)
                                  << 2
                                  << (header + QStringList{"5a", "Xnna", "2", "5A", "Xnna-lena", "3", "6a",
                                                           "Ben", "5a"});
    QTest::newRow("fixed cells too") << "Kl" << QList<int>{ReplaceDialog::FixedCells}
                                     << int(ReplaceDialog::AllCells) << 1
                                     << (QStringList{"X", "Name", "Note", "5a", "Anna", "2", "5A",
                                                     "anna-lena", "3", "6a", "Ben", "5a"});
    // The current cell is in the Note column, so this scope searches only that column, where just
    // "5a" matches.
    QTest::newRow("current column only")
        << "5a" << QList<int>{} << int(ReplaceDialog::CurrentColumn) << 1
        << (header + QStringList{"5a", "Anna", "2", "5A", "anna-lena", "3", "6a", "Ben", "X"});
    QTest::newRow("not found") << "zz" << QList<int>{} << int(ReplaceDialog::AllCells) << 0
                               << (header +
                                   QStringList{"5a", "Anna", "2", "5A", "anna-lena", "3", "6a", "Ben", "5a"});
}

void TestReplaceDialog::replaceAll()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, options);
    QFETCH(int, scope);
    QFETCH(int, changed);
    QFETCH(QStringList, cells);
    auto g = sample();
    // Column 2, row 3 is the Note cell "5a"; only the current-column row depends on where this is.
    g->setCurrentCell(2, 3);
    ReplaceDialog d(*g);
    QStringList messages;
    // Every message is recorded and answered Yes; the question flag is ignored here.
    d.setMessageHook([&](const QString &t, bool) {
        messages << t;
        return int(ReplaceDialog::Yes);
    });
    d.searchEdit()->setText(search);
    d.replaceEdit()->setText("X");
    for (int o : options)
        d.optionBox(ReplaceDialog::Option(o))->setChecked(true);
    d.scopeButton(ReplaceDialog::Scope(scope))->setChecked(true);
    QCOMPARE(d.replaceAll(), changed);
    QCOMPARE(all(*g), cells);
    // A run that changes nothing shows the not-found message, and a run that changes cells shows
    // none.
    QCOMPARE(messages, changed ? QStringList() : QStringList{"Suchbegriff konnte nicht gefunden werden"});
}

void TestReplaceDialog::nextWalksTheDirectionAndTellsTheEnd()
{
    auto g = sample();
    // The walk starts on the "5a" cell of the Kl column.
    g->setCurrentCell(0, 1);
    ReplaceDialog d(*g);
    QStringList messages;
    d.setMessageHook([&](const QString &t, bool) {
        messages << t;
        return 0;
    });
    d.searchEdit()->setText("a");
    d.replaceEdit()->setText("\\1$");
    d.directionButton(ReplaceDialog::LeftRight)->setChecked(true);
    // Column by column from (Kl, 5a): 5A, 6a, then the Name column.
    QVERIFY(d.replaceNext());
    QCOMPARE(g->cell(0, 2), QStringLiteral("5\\1$")); // the replacement is taken literally
    // The first call changed (0, 2), the match after the starting cell, not the starting cell
    // itself.
    QVERIFY(d.replaceNext());
    QCOMPARE(g->cell(0, 3), QStringLiteral("6\\1$"));
    QVERIFY(d.replaceNext());
    // Once the Kl column is used up, the walk moves to the first data row of the Name column,
    // skipping the fixed header, and the found cell becomes current.
    QCOMPARE(g->currentColumn(), 1);
    QCOMPARE(g->currentRow(), 1);
    // This one replaces in "anna-lena"; "Ben" holds no "a" and is passed over.
    QVERIFY(d.replaceNext());
    QVERIFY(d.replaceNext()); // "5a" in the Note column
    // With no match left, the call returns false and reports the end message exactly once.
    QVERIFY(!d.replaceNext());
    QCOMPARE(messages, QStringList{"keine weiteren Übereinstimmungen"});
}

void TestReplaceDialog::confirmation()
{
    auto g = sample();
    ReplaceDialog d(*g);
    // Answers are handed out in order, one per confirmation: No leaves the first match, Yes
    // replaces the second, Cancel stops before the third.
    QList<int> answers{ReplaceDialog::No, ReplaceDialog::Yes, ReplaceDialog::Cancel};
    int asked = 0;
    d.setMessageHook([&](const QString &t, bool question) {
        // Only the confirmation question takes an answer from the list; any other message gets 0.
        if (!question || t != QLatin1String("Ersetzen ?"))
            return 0;
        ++asked;
        return answers.takeFirst();
    });
    d.searchEdit()->setText("5a");
    d.replaceEdit()->setText("X");
    d.optionBox(ReplaceDialog::Confirm)->setChecked(true);
    // Only the Yes answer counts as a change, so one cell changed although three questions were
    // asked.
    QCOMPARE(d.replaceAll(), 1);
    QCOMPARE(asked, 3);
    QCOMPARE(g->cell(0, 1), QStringLiteral("5a"));
    QCOMPARE(g->cell(0, 2), QStringLiteral("X"));
    // The third match survives because Cancel ended the run.
    QCOMPARE(g->cell(2, 3), QStringLiteral("5a"));
}

void TestReplaceDialog::texts()
{
    auto g = sample();
    ReplaceDialog d(*g);
    QCOMPARE(d.windowTitle(), QStringLiteral("Suchen"));
    QCOMPARE(d.directionButton(ReplaceDialog::BottomUp)->text(), QStringLiteral("Rückwärts (unten -> oben)"));
    QCOMPARE(d.scopeButton(ReplaceDialog::SelectedCells)->text(), QStringLiteral("nur in markierten Zellen"));
    QCOMPARE(d.optionBox(ReplaceDialog::AtStart)->text(), QStringLiteral("&ab dem 1. Zeichen vergl."));
    QCOMPARE(d.replaceAllButton()->text(), QStringLiteral("Alle ersetzen"));
    QCOMPARE(d.okButton()->text(), QStringLiteral("Ok"));
}

QTEST_MAIN(TestReplaceDialog)
#include "tst_replacedialog.moc"
