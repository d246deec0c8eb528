// Printing of a grid: pages with a title line, the shown rows (the header row repeated on
// every page) and a footer with date, time and "page/count", through a print preview.

#include "platform/grid/Grid.h"
#include "platform/grid/GridView.h"
#include "platform/grid/PrintPreview.h"

#include <QDateTime>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <cmath>

namespace grid {

namespace {

QString footerText(PrintField field, const PrintLayout &layout, const QDateTime &now, int page, int pages)
{
    switch (field) {
    case PrintField::Date:
        return now.toString(layout.dateFormat);
    case PrintField::Time:
        return now.toString(layout.timeFormat);
    case PrintField::Page:
        return QString::number(page) + u'/' + QString::number(pages);
    case PrintField::None:
        break;
    }
    return {};
}

} // namespace

void Grid::print(QPrinter *printer, const PrintLayout &layout) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal dpi = printer->resolution();
    // Column widths are screen pixels at zoom step 0; on paper they keep their size, unless
    // the grid is wider than the page, then the whole table is narrowed to fit.
    const QList<int> cols = visibleColumns();
    const qreal zoomScale = [this] {
        const qreal zoomed = m_view->font().pointSizeF();
        return zoomed > m_zoom && zoomed > 0 ? (zoomed - m_zoom) / zoomed : 1.0;
    }();
    QList<qreal> widths;
    qreal total = 0;
    for (int c : cols) {
        const qreal w = columnWidth(c) * zoomScale * dpi / 96.0;
        widths.append(w);
        total += w;
    }
    const qreal fit = total > page.width() && total > 0 ? page.width() / total : 1.0;
    for (qreal &w : widths)
        w *= fit;
    total *= fit;

    const QFontMetricsF titleFm(layout.titleFont, printer);
    const QFontMetricsF footerFm(layout.footerFont, printer);
    const QFontMetricsF cellFm(layout.cellFont, printer);
    const qreal titleH = layout.title.isEmpty() ? 0 : titleFm.height() * 1.6;
    const qreal footerH = footerFm.height() * 1.6;
    const qreal bodyTop = page.top() + titleH;
    const qreal bodyBottom = page.bottom() - footerH;
    const qreal lineH = cellFm.height() * 1.35 * std::max<qreal>(fit, 0.5);

    auto rowHeightOf = [&](int row) {
        if (!m_wordWrap)
            return lineH;
        qreal h = lineH;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const CellLook l = makeLook(cols[i], row, Purpose::Print, false, false, &layout.cellFont);
            const QFontMetricsF fm(l.style.font, printer);
            const QRectF r = fm.boundingRect(QRectF(0, 0, std::max<qreal>(1, widths[i] - 6), 1e6),
                                             Qt::TextWordWrap, l.text);
            h = std::max(h, r.height() + 6);
        }
        return h;
    };

    // Pages: lists of real data rows; the fixed rows head every page.
    QList<int> headerRows;
    for (int r = 0; r < fixedRows() && r < rowCount(); ++r)
        headerRows.append(r);
    qreal headerH = 0;
    for (int r : headerRows)
        headerH += rowHeightOf(r);
    QList<QList<int>> pages;
    QList<int> current;
    qreal y = bodyTop + headerH;
    for (int d = fixedRows(); d < shownRowCount(); ++d) {
        const int row = realRow(d);
        const qreal h = rowHeightOf(row);
        if (!current.isEmpty() && y + h > bodyBottom) {
            pages.append(current);
            current.clear();
            y = bodyTop + headerH;
        }
        current.append(row);
        y += h;
    }
    pages.append(current);

    const QDateTime now = QDateTime::currentDateTime();
    const qreal left = layout.centered ? page.left() + (page.width() - total) / 2 : page.left();
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer->newPage();
        if (!layout.title.isEmpty()) {
            painter.setFont(layout.titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(page.left(), page.top(), page.width(), titleH),
                             Qt::AlignLeft | Qt::AlignTop, layout.title);
        }
        qreal yy = bodyTop;
        QList<int> rows = headerRows;
        rows.append(pages[p]);
        for (int row : rows) {
            const qreal h = rowHeightOf(row);
            qreal x = left;
            for (qsizetype i = 0; i < cols.size(); ++i) {
                const bool fixedCell = row < fixedRows() || cols[i] < fixedColumns();
                const CellLook l = makeLook(cols[i], row, Purpose::Print, false, false,
                                            fixedCell ? &layout.fixedFont : &layout.cellFont);
                const QRectF cellR(x, yy, widths[i], h);
                painter.fillRect(cellR, l.style.background);
                painter.setPen(QColor(160, 160, 160));
                painter.drawRect(cellR);
                QFont f = l.style.font;
                if (fit < 1.0 && f.pointSizeF() > 0)
                    f.setPointSizeF(std::max<qreal>(4, f.pointSizeF() * fit));
                painter.setFont(f);
                painter.setPen(l.style.foreground);
                int flags = int(l.style.alignment);
                if (l.style.wordWrap || m_wordWrap)
                    flags |= Qt::TextWordWrap;
                QString text = l.text;
                if (hasCheckBox(cols[i], row))
                    text = (isChecked(cols[i], row) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + text;
                QRectF textR = cellR.adjusted(3, 1, -3, -1);
                if (!l.icon.isNull()) {
                    const qreal size = std::min<qreal>(h - 4, dpi / 6);
                    QRectF iconR(textR.left(), cellR.top() + (h - size) / 2, size, size);
                    if (text.isEmpty() && (l.style.alignment & Qt::AlignHCenter))
                        iconR.moveLeft(cellR.left() + (cellR.width() - size) / 2);
                    painter.drawPixmap(iconR.toRect(), l.icon.pixmap(64, 64));
                    textR.setLeft(iconR.right() + 4);
                }
                painter.drawText(textR, flags, text);
                x += widths[i];
            }
            yy += h;
        }
        painter.setFont(layout.footerFont);
        painter.setPen(Qt::black);
        const QRectF footer(page.left(), page.bottom() - footerH, page.width(), footerH);
        const int count = int(pages.size());
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom,
                         footerText(layout.footerLeft, layout, now, int(p) + 1, count));
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                         footerText(layout.footerCenter, layout, now, int(p) + 1, count));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         footerText(layout.footerRight, layout, now, int(p) + 1, count));
    }
    painter.end();
}

void Grid::printPreview(const PrintLayout &layout)
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrintPreview dialog(*this, m_printer.get(), layout, this);
    dialog.exec();
}

void Grid::pageSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

} // namespace grid
