#include "platform/grid/Grid.h"
#include "support/GridChecks.h"
#include "support/QuietConsole.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QtEndian>
#include <QtTest>

#include <map>
#include <utility>

// The column and row fits of the grid: widths from the texts of the rows shown, in the fonts
// the cell callback gives them, and heights from the cells' fonts, whether each cell or each
// stored text is looked at.

using namespace grid;

namespace {

using gridcheck::makeGrid;

// The heights of the rows shown, top to bottom.
QList<int> rowHeights(Grid &g)
{
    QList<int> h;
    for (int r = 0; r < g.shownRowCount() - g.fixedRows(); ++r)
        h << g.view()->rowHeight(r);
    return h;
}

// A TrueType font made in memory: empty glyphs for the space, the digits, 'T' and 'x' with
// the given advances (units of 1000 per em) and pairs kerned through a kern table. It shows
// digits that are not all equally wide and digits kerned with letters, which the fonts at
// hand may not have.
struct TinyFontKern {
    char left;
    char right;
    int value;
};

QByteArray tinyFont(const QString &family, const std::map<char, int> &advances,
                           const QList<TinyFontKern> &kerns)
{
    // Glyph 0 is .notdef, then the characters in code order.
    QList<char> chars;
    for (const auto &[c, a] : advances)
        chars << c;
    const int glyphs = int(chars.size()) + 1;
    auto glyphOf = [&](char c) { return int(chars.indexOf(c)) + 1; };
    auto u16 = [](QByteArray &b, int v) { char x[2]; qToBigEndian<quint16>(quint16(v), x); b.append(x, 2); };
    auto u32 = [](QByteArray &b, quint32 v) { char x[4]; qToBigEndian<quint32>(v, x); b.append(x, 4); };

    std::map<QByteArray, QByteArray> t;
    {
        QByteArray &b = t["head"];
        u32(b, 0x00010000); u32(b, 0x00010000); u32(b, 0); u32(b, 0x5F0F3CF5);
        u16(b, 0x000B); u16(b, 1000);
        for (int i = 0; i < 4; ++i) u32(b, 0); // created, modified
        u16(b, 0); u16(b, 0); u16(b, 1000); u16(b, 1000);
        u16(b, 0); u16(b, 8); u16(b, 2); u16(b, 0); u16(b, 0);
    }
    int widest = 0;
    for (const auto &[c, a] : advances)
        widest = std::max(widest, a);
    {
        QByteArray &b = t["hhea"];
        u32(b, 0x00010000); u16(b, 800); u16(b, quint16(-200)); u16(b, 0); u16(b, widest);
        u16(b, 0); u16(b, 0); u16(b, widest); u16(b, 1); u16(b, 0); u16(b, 0);
        for (int i = 0; i < 5; ++i) u16(b, 0);
        u16(b, glyphs);
    }
    {
        QByteArray &b = t["hmtx"];
        u16(b, 500); u16(b, 0);
        for (char c : chars) { u16(b, advances.at(c)); u16(b, 0); }
    }
    {
        QByteArray &b = t["maxp"];
        u32(b, 0x00010000); u16(b, glyphs);
        for (int i = 0; i < 13; ++i) u16(b, i == 4 ? 2 : 0); // maxZones 2
    }
    {
        QByteArray &b = t["loca"];
        for (int i = 0; i <= glyphs; ++i) u16(b, 0);
        t["glyf"] = QByteArray(4, '\0');
    }
    {
        // Format 4, one segment per character and the closing one.
        QByteArray sub;
        const int segs = int(chars.size()) + 1;
        u16(sub, 4); u16(sub, 16 + 8 * segs); u16(sub, 0); u16(sub, 2 * segs);
        int range = 2, selector = 0;
        while (range * 2 <= 2 * segs) { range *= 2; ++selector; }
        u16(sub, range); u16(sub, selector); u16(sub, 2 * segs - range);
        for (char c : chars) u16(sub, c);
        u16(sub, 0xFFFF); u16(sub, 0);
        for (char c : chars) u16(sub, c);
        u16(sub, 0xFFFF);
        for (char c : chars) u16(sub, (glyphOf(c) - c) & 0xFFFF);
        u16(sub, 1);
        for (int i = 0; i < segs; ++i) u16(sub, 0);
        QByteArray &b = t["cmap"];
        u16(b, 0); u16(b, 1); u16(b, 3); u16(b, 1); u32(b, 12);
        b += sub;
    }
    {
        QList<std::pair<int, QString>> names{{1, family}, {2, QStringLiteral("Regular")},
                                             {4, family}, {6, QString(family).remove(u' ')}};
        QByteArray strings, &b = t["name"];
        u16(b, 0); u16(b, int(names.size())); u16(b, 6 + 12 * int(names.size()));
        for (const auto &[id, text] : names) {
            QByteArray s;
            for (QChar ch : text) u16(s, ch.unicode());
            u16(b, 3); u16(b, 1); u16(b, 0x409); u16(b, id); u16(b, int(s.size())); u16(b, int(strings.size()));
            strings += s;
        }
        b += strings;
    }
    {
        QByteArray &b = t["OS/2"];
        u16(b, 3); u16(b, 500); u16(b, 400); u16(b, 5); u16(b, 0);
        for (int i = 0; i < 10; ++i) u16(b, 100);
        u16(b, 0); b += QByteArray(10, '\0');
        for (int i = 0; i < 4; ++i) u32(b, i == 0 ? 1 : 0);
        b += "NONE";
        u16(b, 0x40); u16(b, 0x20); u16(b, 0x78); u16(b, 800); u16(b, quint16(-200)); u16(b, 0);
        u16(b, 800); u16(b, 200); u32(b, 1); u32(b, 0);
        u16(b, 500); u16(b, 700); u16(b, 0); u16(b, 0x20); u16(b, 2);
    }
    {
        QByteArray &b = t["post"];
        u32(b, 0x00030000); u32(b, 0); u16(b, quint16(-100)); u16(b, 50);
        for (int i = 0; i < 5; ++i) u32(b, 0);
    }
    if (!kerns.isEmpty()) {
        std::map<quint32, int> pairs;
        for (const TinyFontKern &k : kerns)
            pairs[quint32(glyphOf(k.left)) << 16 | quint32(glyphOf(k.right))] = k.value;
        const int n = int(pairs.size());
        QByteArray &b = t["kern"];
        u16(b, 0); u16(b, 1);
        u16(b, 0); u16(b, 14 + 6 * n); u16(b, 0x0001); u16(b, n);
        int range = 1, selector = 0;
        while (range * 2 <= n) { range *= 2; ++selector; }
        u16(b, range * 6); u16(b, selector); u16(b, (n - range) * 6);
        for (const auto &[key, value] : pairs) { u16(b, int(key >> 16)); u16(b, int(key & 0xFFFF)); u16(b, value & 0xFFFF); }
    }

    const int tables = int(t.size());
    QByteArray out;
    int range = 1, selector = 0;
    while (range * 2 <= tables) { range *= 2; ++selector; }
    u32(out, 0x00010000); u16(out, tables); u16(out, range * 16); u16(out, selector); u16(out, tables * 16 - range * 16);
    quint32 offset = 12 + 16 * quint32(tables);
    QByteArray body;
    for (auto &[tag, data] : t) {
        while (data.size() % 4) data.append('\0');
        quint32 sum = 0;
        for (qsizetype i = 0; i < data.size(); i += 4)
            sum += qFromBigEndian<quint32>(data.constData() + i);
        out += tag; u32(out, sum); u32(out, offset + quint32(body.size())); u32(out, quint32(data.size()));
        body += data;
    }
    return out + body;
}

// The two made fonts, registered once: one digit narrower than the others, and equal digits
// of which some kern with the letter before or after them.
void addDigitFonts()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    std::map<char, int> advances{{' ', 250}, {'T', 600}, {'x', 500}};
    for (char d = '0'; d <= '9'; ++d)
        advances[d] = d == '1' ? 300 : 500;
    QFontDatabase::addApplicationFontFromData(tinyFont(QStringLiteral("Schmalziffer Probe"), advances, {}));
    advances['1'] = 500;
    QFontDatabase::addApplicationFontFromData(
        tinyFont(QStringLiteral("Kernziffer Probe"), advances, {{'T', '3', 300}, {'3', 'x', 250}}));
}

} // namespace

class TestGridFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FailOnQtWarnings(); }
    void init() { FailOnQtWarnings(); }
    void rowsFollowTheirCellFonts();
    void headerFitLeavesRoomForTheSortArrow();
    void fitByStoredTextMatchesFitByCell();
    void fitOfTextsSeenOnceMatchesFitByCell();
    void fitByStoredTextTellsEqualLengthTextsApart();
    void rowFitAfterTheTextTableWasRenewed();
    void rowsAtTheHeaderMinimum();
    void fitOfManyTextsMatchesEachTextMeasured_data();
    void fitOfManyTextsMatchesEachTextMeasured();
    void autoSizeRowFitsThatRowOnly_data();
    void autoSizeRowFitsThatRowOnly();
};

// A grid without word wrap: a row is as high as the largest font that one of its cells shows
// with a text, however its rows are sorted or filtered, and is lower again once that text is
// gone.
void TestGridFit::rowsFollowTheirCellFonts()
{
    auto g = makeGrid({"Name", "Note"}, {{"Anna", "1"}, {"Ben", ""}, {"Carla", "5"}, {"Dora", "3"}});
    g->setSortOnHeaderClick(true);
    QFont big = g->view()->font();
    big.setPointSize(36);
    big.setBold(true);
    g->setCellCallback([big](CellLook &l) {
        if (l.column == 1 && l.row > 0 && (l.text == "1" || l.text == "5"))
            l.style.font = big;
    });
    g->autoSizeRows(0);
    const int line = QFontMetrics(g->view()->font()).height() + 4;
    const int tall = QFontMetrics(big).height();
    auto heightOf = [&](const QString &name) {
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->cell(0, r) == name)
                return g->rowHeight(r);
        return -1;
    };
    QVERIFY(heightOf("Anna") >= tall);
    QVERIFY(heightOf("Carla") >= tall);
    QCOMPARE(heightOf("Ben"), line);
    QCOMPARE(heightOf("Dora"), line);

    g->sortByColumn(0, false);
    g->autoSizeRows(0);
    QVERIFY(heightOf("Anna") >= tall);
    QCOMPARE(heightOf("Ben"), line);

    for (int r = 1; r < g->rowCount(); ++r)
        if (g->cell(0, r) == "Ben")
            g->setCell(1, r, "1");
        else if (g->cell(0, r) == "Anna")
            g->setCell(1, r, "");
    g->autoSizeRows(0);
    QVERIFY(heightOf("Ben") >= tall);
    QCOMPARE(heightOf("Anna"), line);

    g->addFilter({0, "Dora", false, {}});
    g->setFilterActive(true);
    g->autoSizeRows(0);
    QCOMPARE(heightOf("Dora"), line);
    g->setFilterActive(false);
    g->autoSizeRows(0);
    QVERIFY(heightOf("Ben") >= tall);
    QVERIFY(heightOf("Carla") >= tall);
}

// A column fitted to its header shows the whole header text beside the sort arrow, in the
// column sorted by and in every other one, whichever the style draws the headers in.
void TestGridFit::headerFitLeavesRoomForTheSortArrow()
{
    const QStringList headers{"FS", "ZB", "Fächer", "angelegt am", "#"};
    for (const QString &styleName : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        QScopedPointer<QStyle> style(QStyleFactory::create(styleName));
        QVERIFY(style);
        auto g = makeGrid(headers, {{"1", "2", "D", "01.02.2026", "1"}});
        g->setStyle(style.data());
        for (QWidget *w : g->findChildren<QWidget *>())
            w->setStyle(style.data());
        g->setSortOnHeaderClick(true);
        g->setHeaderBold(true);
        g->autoSizeColumns(4);
        auto *header = g->view()->horizontalHeader();
        for (int sorted = 0; sorted < headers.size(); ++sorted) {
            g->sortByColumn(sorted, true);
            for (int c = 0; c < headers.size(); ++c) {
                QStyleOptionHeader opt;
                opt.initFrom(header);
                opt.state |= QStyle::State_Horizontal;
                opt.orientation = Qt::Horizontal;
                opt.text = headers[c];
                opt.fontMetrics = header->fontMetrics();
                opt.sortIndicator = QStyleOptionHeader::SortDown;
                opt.rect = QRect(0, 0, header->sectionSize(c), header->height());
                const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
                const QRect arrow = header->style()->subElementRect(QStyle::SE_HeaderArrow, &opt, header);
                const int text = header->fontMetrics().horizontalAdvance(headers[c]);
                const QString where = styleName + ", " + headers[c];
                QVERIFY2(label.width() >= text, qPrintable(where));
                QVERIFY2(!arrow.isValid() || arrow.left() >= label.left() + text, qPrintable(where));
            }
        }
    }
}

// A grid whose look follows the stored text measures each text of a column once, in the font
// the callback gives it; the widths must be those that measuring every cell gives, for texts
// the callback bolds or shortens, after an edit and after a zoom step alike.
void TestGridFit::fitOfTextsSeenOnceMatchesFitByCell()
{
    // A column of names each seen once, more than the fit probes before it stops keeping such
    // texts: those that add no height go without an entry, the others keep theirs, and a row
    // fitted again in a later round asks again for the cells it did not measure.
    QList<QStringList> rows;
    for (int i = 0; i < 1500; ++i)
        rows << QStringList{QString::number(i % 4), QStringLiteral("Name %1").arg(i)};
    bool bigSevens = false; // a setting the looks follow
    auto look = [&bigSevens](CellLook &l) {
        if (l.row > 0 && l.column == 1 && (l.text.endsWith(u'3') || (bigSevens && l.text.endsWith(u'7'))))
            l.style.font.setPointSizeF(l.style.font.pointSizeF() * 2);
    };
    auto byCell = makeGrid({"N", "Name"}, rows);
    auto byText = makeGrid({"N", "Name"}, rows);
    byCell->setCellCallback(look);
    byText->setCellCallback(look);
    byText->setLookFollowsText(true);
    auto widths = [](Grid &g) { return QList<int>{g.columnWidth(0), g.columnWidth(1)}; };
    auto fit = [&] {
        for (Grid *g : {byCell.get(), byText.get()}) {
            g->autoSizeColumns(4);
            g->autoSizeRows(0);
        }
    };
    fit();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    // Shown row i holds "Name i": "Name 1403", past the probe, is tall and kept.
    QVERIFY(byText->view()->rowHeight(1403) > byText->view()->rowHeight(1401));
    // The setting changes; a cell beside "Name 1407" changes, so its row is fitted again while
    // the name keeps the width measured in the earlier round, without an entry.
    bigSevens = true;
    for (Grid *g : {byCell.get(), byText.get()})
        g->setCell(0, 1408, QStringLiteral("9"));
    fit();
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QVERIFY(byText->view()->rowHeight(1407) > byText->view()->rowHeight(1401));
    // A long name added later is measured alone and widens the column as it does cell by cell.
    for (Grid *g : {byCell.get(), byText.get()})
        g->setCell(1, 20, QStringLiteral("Ein ganz besonders langer Name, der die Spalte verbreitert"));
    fit();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
}

void TestGridFit::fitByStoredTextMatchesFitByCell()
{
    QList<QStringList> rows;
    for (int i = 0; i < 60; ++i)
        rows << QStringList{QString::number(i % 7), QStringLiteral("Name %1").arg(i % 5),
                            i % 9 == 0 ? QStringLiteral("erste Zeile\nzweite, viel längere Zeile") : QString()};
    int gradeSize = 0; // a setting the looks follow; 0: the grid's own size
    auto look = [&gradeSize](CellLook &l) {
        if (l.row > 0 && l.column == 0 && l.text == QLatin1String("6")) {
            l.style.font.setBold(true);
            if (gradeSize > 0)
                l.style.font.setPointSize(gradeSize);
            l.text = QStringLiteral("sehr gut, fett gesetzt");
        }
        if (l.row > 0 && l.column == 2)
            l.text = l.text.section(QLatin1Char('\n'), 0, 0);
        if (l.row > 0 && l.column == 1 && l.text == QLatin1String("Name 3"))
            l.style.font.setPointSizeF(l.style.font.pointSizeF() * 2);
    };
    auto byCell = makeGrid({"N", "Name", "Bem"}, rows);
    auto byText = makeGrid({"N", "Name", "Bem"}, rows);
    byCell->setCellCallback(look);
    byText->setCellCallback(look);
    byText->setLookFollowsText(true);
    auto widths = [](Grid &g) {
        QList<int> w;
        for (int c = 0; c < g.columnCount(); ++c)
            w << g.columnWidth(c);
        return w;
    };
    // Row heights follow the tallest font of a row: the same whether each cell or each
    // stored text is looked at.
    for (Grid *g : {byCell.get(), byText.get()}) {
        g->autoSizeColumns(4);
        g->autoSizeRows(0);
    }
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QVERIFY(byText->view()->rowHeight(3) > byText->view()->rowHeight(0)); // "Name 3" is taller
    QFont bold = byCell->view()->font();
    bold.setBold(true);
    QVERIFY(byText->columnWidth(0) >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("sehr gut, fett gesetzt")));
    QVERIFY(byText->columnWidth(2) <
            QFontMetrics(byCell->view()->font()).horizontalAdvance(QStringLiteral("zweite, viel längere Zeile")));

    for (Grid *g : {byCell.get(), byText.get()}) {
        g->setCell(1, 3, QStringLiteral("ein viel längerer Name als die anderen"));
        g->setCell(1, 5, QStringLiteral("Name 3"));
        g->autoSizeColumns(4);
        g->autoSizeRows(0);
    }
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    for (Grid *g : {byCell.get(), byText.get()}) {
        g->setCell(1, 3, QStringLiteral("kurz"));
        g->setZoom(4);
        g->autoSizeColumns(4);
    }
    QCOMPARE(widths(*byText), widths(*byCell));

    // The setting changes and the cells are filled again with the same texts: the rows follow
    // the looks as they are now, not as they were when those texts were last fitted.
    gradeSize = 30;
    for (Grid *g : {byCell.get(), byText.get()}) {
        for (int r = 1; r < g->rowCount(); ++r) {
            const QString text = g->cell(0, r);
            g->setCell(0, r, QString());
            g->setCell(0, r, text);
        }
        g->autoSizeColumns(4);
        g->autoSizeRows(0);
    }
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QFont grade = byText->view()->font();
    grade.setBold(true);
    grade.setPointSize(gradeSize);
    QCOMPARE(byText->cell(0, 7), QStringLiteral("6"));
    QVERIFY(byText->view()->rowHeight(6) >= QFontMetrics(grade).height());
}

// Texts of equal length but of other widths follow one another in a column, each row with
// its own copy or all rows with one shared text, and are changed for others of that length:
// the widths and row heights of a grid whose look follows the stored text are those that
// looking at every cell gives.
void TestGridFit::fitByStoredTextTellsEqualLengthTextsApart()
{
    QFont big;
    auto look = [&big](CellLook &l) {
        if (l.row > 0 && l.text == QLatin1String("WWWW"))
            l.style.font = big;
    };
    auto byCell = makeGrid({"K", "L"}, {});
    auto byText = makeGrid({"K", "L"}, {});
    big = byCell->view()->font();
    big.setPointSize(big.pointSize() * 3);
    byCell->setCellCallback(look);
    byText->setCellCallback(look);
    byText->setLookFollowsText(true);
    // iiii and iWii share their length, first, middle and last characters.
    const QStringList texts{"iiii", "WWWW", "iWii", "MMMM", "ll.l"};
    // Each row's own copy, made afresh: runs of two rows with the same text.
    auto fill = [&](int shift) {
        for (Grid *g : {byCell.get(), byText.get()}) {
            g->setRowCount(41);
            for (int r = 1; r < g->rowCount(); ++r) {
                g->setCell(0, r, QString::fromLatin1(texts[(r / 2 + shift) % texts.size()].toLatin1()));
                g->setCell(1, r, QString::fromLatin1(texts[(r + shift) % texts.size()].toLatin1()));
            }
        }
    };
    auto widths = [](Grid &g) { return QList<int>{g.columnWidth(0), g.columnWidth(1)}; };
    auto fitBoth = [&] {
        for (Grid *g : {byCell.get(), byText.get()}) {
            g->autoSizeColumns(4);
            g->autoSizeRows(0);
        }
    };

    fill(0);
    fitBoth();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QVERIFY(byText->columnWidth(0) >= QFontMetrics(big).horizontalAdvance(QStringLiteral("WWWW")));
    QVERIFY(byText->view()->rowHeight(1) >= QFontMetrics(big).height()); // row 2 shows WWWW

    // The wide text goes from one column, row by row, and the narrow texts stay.
    for (Grid *g : {byCell.get(), byText.get()})
        for (int r = 1; r < g->rowCount(); ++r)
            if (g->cell(1, r) == QLatin1String("WWWW"))
                g->setCell(1, r, QStringLiteral("ll.l"));
    fitBoth();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QVERIFY(byText->columnWidth(1) < byText->columnWidth(0));

    // One shared text in every row, then one row's copy changed in place of it.
    const QString shared = QStringLiteral("iiii");
    for (Grid *g : {byCell.get(), byText.get()}) {
        for (int r = 1; r < g->rowCount(); ++r)
            g->setCell(1, r, shared);
    }
    fitBoth();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    for (Grid *g : {byCell.get(), byText.get()}) {
        QString other = shared;
        other.fill(QLatin1Char('M'));
        g->setCell(1, 7, other);
    }
    fitBoth();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
    QVERIFY(byText->columnWidth(1) >=
            QFontMetrics(byText->view()->font()).horizontalAdvance(QStringLiteral("MMMM")));

    // Every cell filled afresh, the texts moved on by one.
    fill(1);
    fitBoth();
    QCOMPARE(widths(*byText), widths(*byCell));
    QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
}

// A column's table of text fits is renewed once it holds far more texts than the grid has
// rows, while cells measured before keep their widths: a row fit after that must not take a
// cell's text for whatever now stands where its text stood in the table.
void TestGridFit::rowFitAfterTheTextTableWasRenewed()
{
    // Both fits may be the one that renews the table: the texts added before the steps start
    // decide which.
    for (int extra : {0, 1}) {
        const QList<QStringList> rows{{"WWWW", "a"}, {"iiii", "b"}, {"t", "c"}, {"u", "d"}};
        auto byCell = makeGrid({"K", "L"}, rows);
        auto byText = makeGrid({"K", "L"}, rows);
        QFont big = byCell->view()->font();
        big.setPointSize(big.pointSize() * 3);
        auto look = [big](CellLook &l) {
            if (l.row > 0 && l.text == QLatin1String("WWWW"))
                l.style.font = big;
        };
        byCell->setCellCallback(look);
        byText->setCellCallback(look);
        byText->setLookFollowsText(true);
        for (Grid *g : {byCell.get(), byText.get()}) {
            for (int e = 0; e < extra; ++e) {
                g->setCell(0, 4, QStringLiteral("x%1").arg(e));
                g->autoSizeColumns(4);
            }
            g->autoSizeColumns(4);
            g->autoSizeRows(0);
        }
        QVERIFY(byText->view()->rowHeight(0) >= QFontMetrics(big).height());
        // Two rows show new texts at each step, many more than the table keeps, one of them
        // only after the column fit; the first row's tall text stays measured, and its row is
        // fitted again at each step.
        for (int i = 0; i < 1200; ++i) {
            for (Grid *g : {byCell.get(), byText.get()}) {
                g->setCell(0, 3, QStringLiteral("t%1").arg(i));
                g->setCell(1, 1, i % 2 ? QStringLiteral("a") : QStringLiteral("aa"));
                g->autoSizeColumns(4);
                g->setCell(0, 4, QStringLiteral("u%1").arg(i));
                g->autoSizeRows(0);
            }
            QCOMPARE(rowHeights(*byText), rowHeights(*byCell));
        }
        QVERIFY(byText->view()->rowHeight(0) >= QFontMetrics(big).height());
        QCOMPARE(byText->columnWidth(0), byCell->columnWidth(0));
    }
}

// The header holds no row below its minimum section size, which may be above a line of the
// grid's font: rows stay at that minimum, a row with a taller text grows above it and comes
// back to it when the text goes, and once the minimum is lowered the rows come down to a line.
void TestGridFit::rowsAtTheHeaderMinimum()
{
    for (bool followsText : {false, true}) {
        auto g = makeGrid({"Name", "Note"}, {{"Anna", "1"}, {"Ben", "2"}, {"Carla", "3"}});
        QFont big = g->view()->font();
        big.setPointSize(big.pointSize() * 3);
        g->setCellCallback([big](CellLook &l) {
            if (l.column == 1 && l.row > 0 && l.text == QLatin1String("1"))
                l.style.font = big;
        });
        g->setLookFollowsText(followsText);
        auto *header = g->view()->verticalHeader();
        const int line = QFontMetrics(g->view()->font()).height() + 4;
        const int tall = QFontMetrics(big).height() + 4;
        const int minimum = line + 6;
        QVERIFY(tall > minimum);
        header->setMinimumSectionSize(minimum);
        auto heightOf = [&](const QString &name) {
            for (int r = 1; r < g->rowCount(); ++r)
                if (g->cell(0, r) == name)
                    return g->rowHeight(r);
            return -1;
        };
        auto fit = [&] {
            g->autoSizeColumns(4);
            g->autoSizeRows(0);
            return QList<int>{heightOf("Anna"), heightOf("Ben"), heightOf("Carla")};
        };
        const QString how = followsText ? "by stored text" : "by cell";
        QCOMPARE(fit(), (QList<int>{tall, minimum, minimum}));

        g->setCell(1, 1, QStringLiteral("2"));
        g->setCell(1, 2, QStringLiteral("1"));
        QVERIFY2(fit() == (QList<int>{minimum, tall, minimum}), qPrintable(how));

        header->setMinimumSectionSize(line - 2);
        g->setCell(1, 3, QStringLiteral("1"));
        QVERIFY2(fit() == (QList<int>{line, tall, tall}), qPrintable(how));
    }
}

// Columns of thousands of numbers and numbered texts are fitted exactly as wide as their
// widest text measured on its own, in its own font, also where kerning, ligatures, combining
// marks or other scripts meet the digits.
void TestGridFit::fitOfManyTextsMatchesEachTextMeasured_data()
{
    QTest::addColumn<QStringList>("patterns"); // row i shows patterns[i % size] with its number
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step"); // number of row i: first + i * step % count
    QTest::addColumn<QString>("family"); // empty: the grid's own font

    QTest::newRow("row numbers") << QStringList{"%1"} << 3000 << 1 << 1 << QString();
    QTest::newRow("numbers of equal length") << QStringList{"%1"} << 4000 << 10000 << 1 << QString();
    QTest::newRow("numbered names with umlauts")
        << QStringList{"Schüler%1, Vorname42", "Größe%1, Ärger", "%1 Müßig"} << 3000 << 0 << 7919 << QString();
    QTest::newRow("kerning pairs around numbers")
        << QStringList{"AVAVAV%1", "T%1", "%1T", "Y%1.", "L%1'", "P%1A", "W%1V", "r%1,", "f%1f", "%1AVAVAV"}
        << 3000 << 1 << 1 << QString();
    QTest::newRow("ligatures") << QStringList{"ffi%1", "%1ffl", "fi%1fl", "Äffi%1ffi"} << 3000 << 1 << 1 << QString();
    QTest::newRow("combining marks, other scripts, soft hyphen")
        << QStringList{"e\u0301%1", "%1\u0301", "a\u0308%1\u0308", "Ω%1", "\u05E9\u05DC%1", "%1\u00ADx", "%1\u0627\u0644"}
        << 3000 << 1 << 1 << QString();
    QTest::newRow("very long names")
        << QStringList{"Müller-Lüdenscheidt-Wawrzyniak, Anna-Sophie Maximiliane %1",
                       "Öztürk-Çelik, Ayşe Gülşen %1", "von und zu Hohenfels-Affiliation, Wolf %1"}
        << 3000 << 0 << 7919 << QString();
    QTest::newRow("one digit narrower than the others")
        << QStringList{"%1"} << 3000 << 1000 << 1 << QStringLiteral("Schmalziffer Probe");
    QTest::newRow("digits kerned with the letters around them")
        << QStringList{"T%1", "%1x"} << 3000 << 1000 << 1 << QStringLiteral("Kernziffer Probe");
}

void TestGridFit::fitOfManyTextsMatchesEachTextMeasured()
{
    QFETCH(QStringList, patterns);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, step);
    QFETCH(QString, family);
    addDigitFonts();
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows << QStringList{patterns[i % patterns.size()].arg(first + qint64(i) * step % count)};
    // Every third row bold: the same texts in two fonts.
    auto fontOf = [&family](QFont font, int row) {
        if (!family.isEmpty())
            font.setFamily(family);
        font.setBold(row % 3 == 0);
        return font;
    };
    auto look = [&fontOf](CellLook &l) {
        if (l.row > 0)
            l.style.font = fontOf(l.style.font, l.row);
    };
    auto g = makeGrid({"T"}, rows);
    g->setCellCallback(look);
    auto headerOnly = makeGrid({"T"}, {});
    const int padding = 4;
    for (int zoom : {0, 3}) {
        g->setZoom(zoom);
        headerOnly->setZoom(zoom);
        g->autoSizeColumns(padding);
        headerOnly->autoSizeColumns(padding);
        const QFontMetrics regular(fontOf(g->view()->font(), 1)), strong(fontOf(g->view()->font(), 3));
        if (!family.isEmpty())
            QCOMPARE(QFontInfo(fontOf(g->view()->font(), 1)).family(), family); // the made font is used
        int widest = 0;
        for (int r = 1; r < g->rowCount(); ++r)
            widest = std::max(widest, (r % 3 == 0 ? strong : regular).horizontalAdvance(g->cell(0, r)));
        QVERIFY(widest + 6 + padding > headerOnly->columnWidth(0));
        QCOMPARE(g->columnWidth(0), widest + 6 + padding);
    }
}

void TestGridFit::autoSizeRowFitsThatRowOnly_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hideColumn");
    QTest::addColumn<int>("lines"); // the sized row holds at least this many lines, 1: exactly one
    QTest::newRow("three lines") << false << "erste\nzweite\ndritte" << false << 3;
    QTest::newRow("three lines, wrapping grid") << true << "erste\nzweite\ndritte" << false << 3;
    QTest::newRow("one line") << false << "eine Zeile" << false << 1;
    QTest::newRow("lines in a hidden column") << false << "erste\nzweite\ndritte" << true << 1;
    QTest::newRow("long text wraps") << true
                                     << "ein sehr langer Bemerkungstext, der in der schmalen Spalte "
                                        "umbrochen werden muss"
                                     << false << 2;
}

void TestGridFit::autoSizeRowFitsThatRowOnly()
{
    QFETCH(bool, wrap);
    QFETCH(QString, text);
    QFETCH(bool, hideColumn);
    QFETCH(int, lines);
    auto g = makeGrid({"Name", "Note", "Bemerkung"},
                      {{"Anna", "2", "kurz"}, {"Ben", "3", "kurz"}, {"Carla", "1", "kurz"}});
    g->setWordWrap(wrap);
    g->setColumnWidth(2, 120);
    g->autoSizeRows(0);
    const int line = QFontMetrics(g->view()->font()).height();
    QList<int> before;
    for (int r = 1; r < g->rowCount(); ++r)
        before << g->rowHeight(r);
    QVERIFY(before[1] < 2 * line);
    g->setCell(2, 2, text);
    if (hideColumn)
        g->setColumnHidden(2, true);
    g->autoSizeRow(2);
    QCOMPARE(g->rowHeight(1), before[0]);
    QCOMPARE(g->rowHeight(3), before[2]);
    if (lines == 1)
        QCOMPARE(g->rowHeight(2), before[1]);
    else
        QVERIFY2(g->rowHeight(2) >= lines * line, qPrintable(QString::number(g->rowHeight(2))));
    // Padding adds to the fitted height; the header row and filtered rows are left alone.
    const int fitted = g->rowHeight(2);
    g->autoSizeRow(2, 5);
    QCOMPARE(g->rowHeight(2), fitted + 5);
    // Fitting all rows again brings the row back once its text is short again.
    g->setCell(2, 2, "kurz");
    g->autoSizeRows(0);
    QCOMPARE(g->rowHeight(2), before[1]);
    g->setCell(2, 2, text);
    const int header = g->rowHeight(0);
    g->autoSizeRow(0);
    QCOMPARE(g->rowHeight(0), header);
    g->setCell(2, 1, text);
    g->addFilter({0, "Carla", false, {}});
    g->setFilterActive(true);
    const int carla = g->rowHeight(3);
    g->autoSizeRow(1);
    QCOMPARE(g->rowHeight(1), 0);
    QCOMPARE(g->rowHeight(3), carla);
}

QTEST_MAIN(TestGridFit)
#include "tst_gridfit.moc"
