/*
 * Paints a grid onto a paint device, using the column pages and widths of a TableLayout, and
 * splits the rows over as many sheets as their heights need. The constructor does all the
 * pagination up front: for each column page it measures every row and packs the body rows into
 * sheets of pieces, each a vertical span of one row, below the header rows that every sheet
 * repeats. pageWidth and paintPage then work per sheet, with sheets ordered by column page and
 * then down the rows. Layout widths are in points, and m_unit turns them into device units.
 */
#include "platform/grid/TablePainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace grid {

namespace {

// Tolerance for comparing heights, so that rounding in sums does not push a row onto the next
// sheet or make a cut seem to cross a line.
constexpr qreal Epsilon = 0.01;

// The text with its lines broken at blanks only, as a word processor breaks them: Qt would
// also break after a slash or a hyphen ("sie/" and "er"). A word wider than the whole line is
// left to Qt, which breaks it where it must.
QString layoutText(const QString &text, const QFontMetricsF &fm, qreal width)
{
    // CR LF, LF and a lone CR each end a line.
    QString t = text;
    // All three line endings become line separators, at which QTextLayout starts a new line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    const qreal room = width - fm.averageCharWidth() / 4;
    qreal line = 0;
    qsizetype start = 0;
    // Walks the words between blanks and line separators, keeping the width of the current line.
    // With room 100, a space of 5 and words of 40, 50 and 30: 40, then 40 + 5 + 50 = 95 fits, then
    // 95 + 5 + 30 = 130 does not, so the blank before the third word becomes a break and the new
    // line is 30 wide.
    while (start < t.size()) {
        qsizetype end = start;
        while (end < t.size() && t.at(end) != QLatin1Char(' ') && t.at(end) != QChar::LineSeparator)
            ++end;
        const qreal word = fm.horizontalAdvance(t.mid(start, end - start));
        // Only a blank turns into a break, and the first word on a line stays there even when it
        // alone overruns room.
        if (line > 0 && line + space + word > room && start > 0 && t.at(start - 1) == QLatin1Char(' ')) {
            t[start - 1] = QChar::LineSeparator;
            line = word;
        } else {
            line += (line > 0 || start > 0 ? space : 0) + word;
        }
        // After a break in the text, the -space cancels the space the next word adds, so that line
        // starts at exactly the word's width.
        if (end < t.size() && t.at(end) == QChar::LineSeparator)
            line = -space;
        start = end + 1;
    }
    return t;
}

} // namespace

// One cell's text as layOut builds it, placed within its row; the unique_ptr makes it move-only,
// so layOut returns it by moving.
struct TablePainter::CellText {
    std::unique_ptr<QTextLayout> layout;
    qreal top = 0;  // where the first line starts, from the row's top
    qreal left = 0; // where the text starts, from the cell's left edge
    qreal icon = 0; // size of the icon before the text, 0 for none
};

TablePainter::TablePainter(const ExportSource &source, const TableLayout &layout, const TableLayoutRules &rules,
                           QPaintDevice *device, qreal bodyHeight, IconOf icon)
    : m_source(source), m_layout(layout), m_rules(rules), m_device(device), m_icon(std::move(icon))
{
    // Device units per point, from the device's vertical logical resolution.
    m_unit = device->logicalDpiY() / 72.0;
    const int rows = source.rowCount();
    const int fixed = std::min(source.fixedRowCount(), rows);
    // Each column page is paginated on its own, because its columns set the row heights; its last
    // sheet is appended even when it holds no body rows.
    for (int cp = 0; cp < m_layout.pages.size(); ++cp) {
        QList<qreal> heights;
        heights.reserve(rows);
        for (int r = 0; r < rows; ++r)
            heights.append(rowHeight(cp, r));
        m_heights.append(heights);

        qreal headerHeight = 0;
        for (int r = 0; r < fixed; ++r)
            headerHeight += heights[r];
        Page page{cp, {}};
        qreal y = headerHeight;
        auto newPage = [&] {
            m_pages.append(page);
            page.pieces.clear();
            y = headerHeight;
        };
        // A page always has room for some text, even under a header taller than the page.
        auto room = [&] { return std::max(bodyHeight - y, 3 * m_rules.padding * m_unit + bodyHeight / 10); };
        for (int r = fixed; r < rows; ++r) {
            const qreal h = heights[r];
            // With bodyHeight 700, a header of 100 and rows of 300, 300 and 250, the first two
            // bring y to 700; the third fits the 600 below a header, so it starts a new sheet and
            // y becomes 350.
            if (y + h <= bodyHeight + Epsilon || (page.pieces.isEmpty() && h <= room() + Epsilon)) {
                page.pieces.append({r, 0, h});
                y += h;
                continue;
            }
            if (h <= bodyHeight - headerHeight + Epsilon) {
                newPage();
                page.pieces.append({r, 0, h});
                y += h;
                continue;
            }
            // Taller than a page: it starts here, when a few lines still fit.
            qreal from = 0;
            while (from < h - Epsilon) {
                qreal to = std::min(h, from + room());
                if (to < h - Epsilon) {
                    const qreal cut = bestCut(cp, r, h, from, to);
                    if (cut > from + Epsilon)
                        to = cut;
                    else if (!page.pieces.isEmpty()) {
                        newPage();
                        continue;
                    }
                }
                page.pieces.append({r, from, to});
                y += to - from;
                from = to;
                if (from < h - Epsilon)
                    newPage();
            }
        }
        m_pages.append(page);
    }
}

qreal TablePainter::pageWidth(int page) const
{
    return m_layout.pages.at(m_pages.at(page).columnPage).width() * m_unit;
}

// An icon takes a fixed 12 points, and only when the callback is set and returns a non-null icon
// for the cell.
qreal TablePainter::iconSize(int row, int column) const
{
    if (!m_icon || m_icon(row, column).isNull())
        return 0;
    return 12 * m_unit;
}

qreal TablePainter::textWidth(int columnPage, int i, bool withIcon) const
{
    // At 72 dpi, a 60-point column with padding 2.5 leaves 55, or 55 - 12 - 2.5 = 40.5 beside an
    // icon; the result is never below 1.
    const qreal w = m_layout.pages[columnPage].widths[i] * m_unit - 2 * m_rules.padding * m_unit;
    return std::max<qreal>(1, withIcon ? w - 12 * m_unit - m_rules.padding * m_unit : w);
}

qreal TablePainter::cellHeight(int columnPage, int row, int i) const
{
    const int column = m_layout.pages[columnPage].columns[i];
    const QString text = m_source.text(row, column);
    const QFont font = readableFont(m_source.style(row, column).font, m_rules.minPointSize);
    const QFontMetricsF fm(font, m_device);
    const qreal icon = iconSize(row, column);
    const qreal width = textWidth(columnPage, i, icon > 0);
    qreal h = fm.height();
    // A single line that fits is measured by the font height alone; anything else is laid out as
    // it will be painted.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && fm.horizontalAdvance(text) <= width)
        h = fm.height();
    else
        h = layOut(columnPage, row, i, 0).layout->boundingRect().height();
    return std::max(h, icon) + 2 * m_rules.padding * m_unit;
}

qreal TablePainter::rowHeight(int columnPage, int row) const
{
    qreal h = 0;
    for (int i = 0; i < m_layout.pages[columnPage].columns.size(); ++i)
        h = std::max(h, cellHeight(columnPage, row, i));
    return std::ceil(h);
}

TablePainter::CellText TablePainter::layOut(int columnPage, int row, int i, qreal rowHeight) const
{
    const int column = m_layout.pages[columnPage].columns[i];
    const CellStyle style = m_source.style(row, column);
    CellText c;
    c.icon = iconSize(row, column);
    const qreal width = textWidth(columnPage, i, c.icon > 0);
    const QFont font = readableFont(style.font, m_rules.minPointSize);
    c.layout = std::make_unique<QTextLayout>(
        layoutText(m_source.text(row, column), QFontMetricsF(font, m_device), width), font, m_device);
    // Only the horizontal alignment goes to the option, because the vertical one is applied
    // through top. Breaking anywhere wraps a word wider than the line, which layoutText leaves
    // whole.
    QTextOption option(style.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    c.layout->setTextOption(option);
    qreal y = 0;
    c.layout->beginLayout();
    for (QTextLine line = c.layout->createLine(); line.isValid(); line = c.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    c.layout->endLayout();
    const qreal pad = m_rules.padding * m_unit;
    c.left = pad + (c.icon > 0 ? c.icon + pad : 0);
    // The height left over places the text: all of it above the text for bottom alignment, half of
    // it unless aligned to the top. A negative remainder, as with cellHeight's row height of 0, is
    // clamped to 0.
    const qreal room = rowHeight - 2 * pad - y;
    qreal offset = 0;
    if (style.alignment & Qt::AlignBottom)
        offset = room;
    else if (!(style.alignment & Qt::AlignTop))
        offset = room / 2;
    c.top = pad + std::max<qreal>(0, offset);
    return c;
}

// The lowest place in (from, to] where the row may be cut: no line of any cell runs across it.
qreal TablePainter::bestCut(int columnPage, int row, qreal rowHeight, qreal from, qreal to) const
{
    // Line spans of all cells, measured from the row's top, laid out at the full row height so
    // they match paintPiece.
    QList<std::pair<qreal, qreal>> lines;
    for (int i = 0; i < m_layout.pages[columnPage].columns.size(); ++i) {
        const CellText c = layOut(columnPage, row, i, rowHeight);
        for (int l = 0; l < c.layout->lineCount(); ++l) {
            const QTextLine line = c.layout->lineAt(l);
            lines.append({c.top + line.y(), c.top + line.y() + line.height()});
        }
    }
    auto crosses = [&](qreal y) {
        for (const auto &[top, bottom] : lines)
            if (top + Epsilon < y && y < bottom - Epsilon)
                return true;
        return false;
    };
    if (!crosses(to))
        return to;
    // With lines at 10 to 25, 25 to 40 and 40 to 55, from 0 and to 48: 48 crosses the third line,
    // and 40 is the largest edge that crosses none.
    qreal best = from;
    for (const auto &[top, bottom] : lines)
        for (qreal y : {top, bottom})
            if (y > best && y <= to && !crosses(y))
                best = y;
    return best;
}

void TablePainter::paintPiece(QPainter &painter, int columnPage, const Piece &piece, const QPointF &at) const
{
    const ColumnPage &cp = m_layout.pages[columnPage];
    const qreal h = m_heights[columnPage][piece.row];
    qreal x = at.x();
    for (int i = 0; i < cp.columns.size(); ++i) {
        const int column = cp.columns[i];
        const CellStyle style = m_source.style(piece.row, column);
        // The cell is as tall as the piece, while the text is laid out for the whole row; the clip
        // hides whatever falls outside the piece.
        const QRectF cell(x, at.y(), cp.widths[i] * m_unit, piece.to - piece.from);
        painter.fillRect(cell, style.background);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
        painter.drawRect(cell);
        const CellText c = layOut(columnPage, piece.row, i, h);
        painter.save();
        painter.setClipRect(cell);
        // The icon appears only on the row's first piece, centred in the part of the row that
        // piece shows.
        if (c.icon > 0 && piece.from <= Epsilon) {
            const qreal pad = m_rules.padding * m_unit;
            const QRectF iconRect(x + pad, at.y() + (std::min(h, piece.to) - c.icon) / 2, c.icon, c.icon);
            m_icon(piece.row, column).paint(&painter, iconRect.toRect());
        }
        painter.setPen(style.foreground);
        if ((piece.from > Epsilon || piece.to < h - Epsilon) && m_rules.keyColumns.contains(column)) {
            // A row that runs over several sheets says on each of them whose row it is: its key
            // cells stand at the top of every part, as far as they fit, not once somewhere in
            // the middle of the whole row.
            const qreal pad = m_rules.padding * m_unit;
            for (int l = 0; l < c.layout->lineCount(); ++l) {
                const QTextLine line = c.layout->lineAt(l);
                // Only lines that end within the piece are drawn, from the piece's top and without
                // the vertical alignment.
                if (pad + line.y() + line.height() <= piece.to - piece.from + Epsilon)
                    line.draw(&painter, QPointF(x + c.left, at.y() + pad));
            }
        } else {
            for (int l = 0; l < c.layout->lineCount(); ++l) {
                const QTextLine line = c.layout->lineAt(l);
                const qreal top = c.top + line.y();
                // Each line is drawn on the piece where its top falls, moved up by piece.from.
                if (top + Epsilon >= piece.from && top + Epsilon < piece.to)
                    line.draw(&painter, QPointF(x + c.left, at.y() - piece.from + c.top));
            }
        }
        painter.restore();
        x += cell.width();
    }
}

void TablePainter::paintPage(QPainter &painter, int page, const QPointF &topLeft) const
{
    const Page &p = m_pages.at(page);
    const int fixed = std::min(m_source.fixedRowCount(), m_source.rowCount());
    QPointF at = topLeft;
    for (int r = 0; r < fixed; ++r) {
        const qreal h = m_heights[p.columnPage][r];
        paintPiece(painter, p.columnPage, {r, 0, h}, at);
        at.ry() += h;
    }
    for (const Piece &piece : p.pieces) {
        paintPiece(painter, p.columnPage, piece, at);
        at.ry() += piece.to - piece.from;
    }
}

} // namespace grid
