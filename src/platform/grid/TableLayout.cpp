#include "platform/grid/TableLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <numeric>

namespace grid {

namespace {

// Texts are measured on an image of a fixed, fine resolution, so the widths do not depend on
// the screen the program runs on and hinting hardly rounds them.
constexpr qreal MeasureDpi = 720;

// Word processors, PDF viewers and printers measure a text a little differently from Qt; what
// fits by Qt's measure must still fit there, or a word breaks after its last letter.
qreal withSlack(qreal textWidth)
{
    return textWidth * 1.03 + 1.0;
}

class Measurer {
public:
    Measurer() : m_image(8, 8, QImage::Format_RGB32)
    {
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        m_image.setDotsPerMeterX(dpm);
        m_image.setDotsPerMeterY(dpm);
    }

    // Width in points.
    qreal width(const QFont &font, const QString &text)
    {
        Font &f = fontFor(font);
        auto it = f.widths.constFind(text);
        if (it != f.widths.constEnd())
            return *it;
        const qreal w = f.metrics.horizontalAdvance(text) * 72.0 / MeasureDpi;
        if (text.size() <= 32)
            f.widths.insert(text, w);
        return w;
    }

private:
    struct Font {
        QFontMetricsF metrics;
        QHash<QString, qreal> widths;
    };
    Font &fontFor(const QFont &font)
    {
        const QString key = font.key();
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.insert(key, Font{QFontMetricsF(font, &m_image), {}});
        return *it;
    }

    QImage m_image;
    QHash<QString, Font> m_fonts;
};

bool breaksHere(QChar c)
{
    // A no-break space holds its words together, so it is part of the word.
    return c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F);
}

QList<int> validKeys(const QList<int> &keys, int columns)
{
    QList<int> out;
    for (int k : keys)
        if (k >= 0 && k < columns && !out.contains(k))
            out.append(k);
    std::sort(out.begin(), out.end());
    return out;
}

qreal sumLeast(const QList<ColumnNeeds> &needs, const QList<int> &columns)
{
    qreal s = 0;
    for (int c : columns)
        s += needs[c].least;
    return s;
}

ColumnPage pageOf(const QList<int> &columns, const QList<ColumnNeeds> &needs, qreal width)
{
    ColumnPage page;
    page.columns = columns;
    QList<ColumnNeeds> own;
    for (int c : columns)
        own.append(needs[c]);
    page.widths = shareWidth(own, width);
    return page;
}

} // namespace

qreal ColumnPage::width() const
{
    return std::accumulate(widths.begin(), widths.end(), qreal(0));
}

QFont readableFont(const QFont &font, qreal minPointSize)
{
    QFont f = font;
    qreal points = f.pointSizeF();
    if (points <= 0)
        points = f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : 10.0;
    f.setPointSizeF(std::max(points, minPointSize));
    // Plain glyphs, no ligatures: a PDF's text layer would hold the one ligature character for
    // "ff", and a search for a name such as "Hoffmann" would not find it.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

QList<ColumnNeeds> measureColumns(const ExportSource &source, const TableLayoutRules &rules)
{
    const int columns = source.columnCount();
    const int rows = source.rowCount();
    const int fixed = std::min(source.fixedRowCount(), rows);
    Measurer m;
    QList<ColumnNeeds> needs(columns);
    for (int c = 0; c < columns; ++c) {
        qreal least = 0;
        qreal natural = 0;
        for (int r = 0; r < rows; ++r) {
            QString text = source.text(r, c);
            if (text.isEmpty())
                continue;
            // A lone CR ends a line as well (as the painter breaks it).
            if (text.contains(QLatin1Char('\r'))) {
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            const QFont font = readableFont(source.style(r, c).font, rules.minPointSize);
            for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                const qreal lineWidth = m.width(font, line.toString());
                natural = std::max(natural, lineWidth);
                // A header line is never broken; a data line may break between words, so its
                // longest word counts. No word is wider than its whole line.
                if (r < fixed) {
                    least = std::max(least, lineWidth);
                    continue;
                }
                if (lineWidth <= least)
                    continue;
                qsizetype start = -1;
                for (qsizetype i = 0; i <= line.size(); ++i) {
                    const bool end = i == line.size() || breaksHere(line.at(i));
                    if (end && start >= 0) {
                        least = std::max(least, m.width(font, line.mid(start, i - start).toString()));
                        start = -1;
                    } else if (!end && start < 0) {
                        start = i;
                    }
                }
            }
        }
        const qreal margins = 2 * rules.padding;
        needs[c].least = withSlack(least) + margins;
        needs[c].natural = withSlack(std::max(natural, least)) + margins;
    }
    return needs;
}

QList<qreal> shareWidth(const QList<ColumnNeeds> &needs, qreal width)
{
    QList<qreal> out;
    qreal least = 0;
    qreal natural = 0;
    for (const ColumnNeeds &n : needs) {
        out.append(n.least);
        least += n.least;
        natural += std::max(n.least, n.natural);
    }
    if (natural <= width) {
        for (qsizetype i = 0; i < needs.size(); ++i)
            out[i] = std::max(needs[i].least, needs[i].natural);
        return out;
    }
    if (least >= width)
        return out;
    // The room beyond the least widths, shared out by the smallest want first: a column that
    // wants less than an even share gets all it wants, and the wide texts share the rest.
    QList<qsizetype> order(needs.size());
    std::iota(order.begin(), order.end(), 0);
    auto want = [&](qsizetype i) { return std::max<qreal>(0, needs[i].natural - needs[i].least); };
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return want(a) < want(b); });
    qreal room = width - least;
    qsizetype left = 0;
    for (qsizetype i : order)
        if (want(i) > 0)
            ++left;
    for (qsizetype i : order) {
        if (want(i) <= 0)
            continue;
        const qreal give = std::min(want(i), room / qreal(left));
        out[i] += give;
        room -= give;
        --left;
    }
    return out;
}

TableLayout layOutTable(const ExportSource &source, const TableLayoutRules &rules, const TablePaper &paper)
{
    TableLayout layout;
    const int columns = source.columnCount();
    QList<ColumnNeeds> needs = measureColumns(source, rules);

    qreal natural = 0;
    for (const ColumnNeeds &n : needs)
        natural += n.natural;
    // A file may turn the page: landscape when the columns would wrap on a portrait page.
    const bool turn = paper.mayTurn && natural > paper.area.width() && paper.area.height() > paper.area.width();
    layout.landscape = turn;
    const qreal width = turn ? paper.area.height() : paper.area.width();

    QList<int> all(columns);
    std::iota(all.begin(), all.end(), 0);
    // A word wider than the whole page cannot be helped: it wraps where it must.
    for (ColumnNeeds &n : needs)
        n.least = std::min(n.least, width);
    // The key columns tell whose row it is: they are not wrapped (a name stays on one line)
    // unless one of them would take more than a quarter of the page.
    const QList<int> keyColumns = validKeys(rules.keyColumns, columns);
    for (int k : keyColumns)
        needs[k].least = std::max(needs[k].least, std::min(needs[k].natural, width / 4));
    if (sumLeast(needs, all) <= width) {
        layout.pages.append(pageOf(all, needs, width));
        return layout;
    }

    // Column pages. The key columns head every page, unless they leave too little room for the
    // rest; then the columns simply go on page after page.
    QList<int> keys = keyColumns;
    qreal room = width - sumLeast(needs, keys);
    if (room < width / 3) {
        keys.clear();
        room = width;
    }
    for (int c = 0; c < columns; ++c)
        if (!keys.contains(c))
            needs[c].least = std::min(needs[c].least, room);
    QList<QList<int>> chunks{{}};
    qreal used = 0;
    for (int c = 0; c < columns; ++c) {
        if (keys.contains(c))
            continue;
        if (!chunks.last().isEmpty() && used + needs[c].least > room) {
            chunks.append(QList<int>());
            used = 0;
        }
        chunks.last().append(c);
        used += needs[c].least;
    }
    for (const QList<int> &chunk : chunks) {
        QList<int> cols = keys + chunk;
        std::sort(cols.begin(), cols.end());
        layout.pages.append(pageOf(cols, needs, width));
    }
    return layout;
}

} // namespace grid
