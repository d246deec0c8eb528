// Printing of a grid: pages with a title line, the shown rows laid out as the exported
// documents are (the header row repeated on every page, columns that do not fit on further
// column pages with the layout's key columns) and a footer with date, time and "page/count",
// through a print preview.

#include "platform/grid/Grid.h"
#include "platform/grid/GridView.h"
#include "platform/grid/PrintPreview.h"
#include "platform/grid/TablePainter.h"

#include <QDateTime>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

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

// The shown rows and columns as they go on paper: each cell's print look in the layout's fonts,
// a check box as a mark before the text. The painter asks for a cell's text and style one after
// the other, so the last look is kept.
class PrintSource : public ExportSource {
public:
    using Look = std::function<CellLook(int column, int row)>;
    PrintSource(QList<int> columns, QList<int> rows, int fixedRows, Look look)
        : m_columns(std::move(columns)), m_rows(std::move(rows)), m_fixedRows(fixedRows), m_look(std::move(look))
    {
    }
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    int fixedRowCount() const override { return m_fixedRows; }
    QString text(int row, int column) const override { return look(row, column).text; }
    CellStyle style(int row, int column) const override { return look(row, column).style; }
    int columnWidth(int) const override { return 0; }
    const QList<int> &columns() const { return m_columns; }
    const CellLook &look(int row, int column) const
    {
        if (row != m_row || column != m_column) {
            m_last = m_look(m_columns.at(column), m_rows.at(row));
            m_row = row;
            m_column = column;
        }
        return m_last;
    }

private:
    QList<int> m_columns;
    QList<int> m_rows;
    int m_fixedRows;
    Look m_look;
    mutable CellLook m_last;
    mutable int m_row = -1;
    mutable int m_column = -1;
};

} // namespace

void Grid::print(QPrinter *printer, const PrintLayout &layout) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const qreal dpi = printer->resolution();
    // The painter's origin is the printable area's top left corner.
    const QSizeF area = printer->pageLayout().paintRectPixels(int(dpi)).size();
    const QRectF page(QPointF(0, 0), area);

    QList<int> rows;
    for (int d = 0; d < shownRowCount(); ++d)
        rows.append(realRow(d));
    PrintSource source(visibleColumns(), rows, std::min(fixedRows(), int(rows.size())),
                       [this, &layout](int column, int row) {
                           const bool fixedCell = row < fixedRows() || column < fixedColumns();
                           CellLook l = makeLook(column, row, Purpose::Print, false, false,
                                                 fixedCell ? &layout.fixedFont : &layout.cellFont);
                           if (hasCheckBox(column, row))
                               l.text = (isChecked(column, row) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                                        l.text;
                           return l;
                       });
    QList<int> keys;
    for (const QString &header : layout.keyColumns) {
        const int shown = int(source.columns().indexOf(findColumn(header)));
        if (shown >= 0)
            keys.append(shown);
    }

    const QFontMetricsF titleFm(layout.titleFont, printer);
    const QFontMetricsF footerFm(layout.footerFont, printer);
    const qreal titleH = layout.title.isEmpty() ? 0 : titleFm.height() * 1.6;
    const qreal footerH = footerFm.height() * 1.6;
    const qreal bodyTop = page.top() + titleH;
    const qreal bodyHeight = page.height() - titleH - footerH;

    // The paper is what the teacher set up; the layout does not turn it.
    TableLayoutRules rules;
    rules.keyColumns = keys;
    const TableLayout table = layOutTable(source, rules, {area * 72.0 / dpi, false});
    const TablePainter pages(source, table, rules, printer, bodyHeight, [&source](int row, int column) {
        return source.look(row, column).icon;
    });

    const QDateTime now = QDateTime::currentDateTime();
    const int count = pages.pageCount();
    for (int p = 0; p < count; ++p) {
        if (p > 0)
            printer->newPage();
        if (!layout.title.isEmpty()) {
            painter.setFont(layout.titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(page.left(), page.top(), page.width(), titleH), Qt::AlignLeft | Qt::AlignTop,
                             layout.title);
        }
        const qreal left = layout.centered ? page.left() + (page.width() - pages.pageWidth(p)) / 2 : page.left();
        pages.paintPage(painter, p, QPointF(left, bodyTop));
        painter.setFont(layout.footerFont);
        painter.setPen(Qt::black);
        const QRectF footer(page.left(), page.bottom() - footerH, page.width(), footerH);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom,
                         footerText(layout.footerLeft, layout, now, p + 1, count));
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                         footerText(layout.footerCenter, layout, now, p + 1, count));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         footerText(layout.footerRight, layout, now, p + 1, count));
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
