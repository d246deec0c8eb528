#include "platform/grid/ExportPdf.h"

#include <QBuffer>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace grid {

namespace {

constexpr int Dpi = 96; // one grid pixel is one device unit
constexpr int CellPadding = 3;

QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

int textFlags(const CellStyle &s)
{
    int flags = int(s.alignment);
    if (!(s.alignment & Qt::AlignVertical_Mask))
        flags |= Qt::AlignVCenter;
    if (s.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// A cell's background and thin border; the pen is left in the cell's text colour.
void paintCellFrame(QPainter &p, const QRect &cell, const CellStyle &s)
{
    p.fillRect(cell, s.background);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    p.drawRect(cell);
    p.setPen(s.foreground);
}

// A cell's text laid out in lines for a row that is split over pages: each line is drawn on
// the page where its top lies, so no line is cut in two or drawn twice.
struct CellLines {
    std::unique_ptr<QTextLayout> layout;
    double top = 0; // where the text starts, from the row's top
};

CellLines layOutCell(const QString &text, const CellStyle &s, int width, QPaintDevice *device)
{
    CellLines c;
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    c.layout = std::make_unique<QTextLayout>(t, s.font, device);
    QTextOption option(s.alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(s.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    c.layout->setTextOption(option);
    double y = 0;
    c.layout->beginLayout();
    for (QTextLine line = c.layout->createLine(); line.isValid(); line = c.layout->createLine()) {
        line.setLineWidth(width - 2 * CellPadding);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    c.layout->endLayout();
    return c;
}

// Places a laid-out cell text in a row of the given height by the cell's vertical alignment.
void placeCell(CellLines &c, const CellStyle &s, int rowHeight)
{
    const double room = rowHeight - 2 * CellPadding - c.layout->boundingRect().height();
    double offset = 0;
    if (s.alignment & Qt::AlignBottom)
        offset = room;
    else if (!(s.alignment & Qt::AlignTop))
        offset = room / 2;
    c.top = CellPadding + std::max(0.0, offset);
}

} // namespace

bool pdfSetAuthor(QByteArray &pdf, const QString &author)
{
    const qsizetype info = pdf.indexOf("<<\n/Title ");
    if (info < 0)
        return false;
    const qsizetype creator = pdf.indexOf("\n/Creator ", info);
    const qsizetype end = pdf.indexOf(">>", info + 2);
    if (creator < 0 || (end >= 0 && creator > end))
        return false;
    const QByteArray insert = "\n/Author " + pdfTextString(author);
    const qsizetype at = creator;
    const qsizetype delta = insert.size();

    static const QRegularExpression xrefHead(QStringLiteral("\nxref\n0 (\\d+)\n"));
    const qsizetype xrefAt = pdf.lastIndexOf("\nxref\n");
    if (xrefAt < at)
        return false;
    const QRegularExpressionMatch m = xrefHead.match(QString::fromLatin1(pdf.mid(xrefAt, 40)));
    if (!m.hasMatch())
        return false;
    const int count = m.captured(1).toInt();
    qsizetype entry = xrefAt + m.capturedLength(0);
    for (int i = 0; i < count; ++i, entry += 20) {
        if (entry + 20 > pdf.size())
            return false;
        const qint64 offset = pdf.mid(entry, 10).toLongLong();
        if (pdf.at(entry + 17) == 'n' && offset > at)
            pdf.replace(entry, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
    }
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return false;
    const qsizetype numberAt = startxref + 10;
    const qsizetype numberEnd = pdf.indexOf('\n', numberAt);
    const qint64 oldXref = pdf.mid(numberAt, numberEnd - numberAt).trimmed().toLongLong();
    pdf.replace(numberAt, numberEnd - numberAt, QByteArray::number(oldXref + delta));
    pdf.insert(at, insert);
    return true;
}

bool gridToPdf(const ExportSource &source, const QString &title, const QString &authorAndCreator,
               QByteArray &pdf, QString &error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(authorAndCreator);
        writer.setResolution(Dpi);
        const int columns = source.columnCount();
        QList<int> widths;
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            widths.append(std::max(1, source.columnWidth(c)));
            total += widths.last();
        }
        const QMarginsF margins(10, 10, 10, 10);
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
        if (total > layout.paintRectPixels(Dpi).width())
            layout.setOrientation(QPageLayout::Landscape);
        writer.setPageLayout(layout);

        QPainter p;
        if (!p.begin(&writer)) {
            error = QStringLiteral("Das PDF-Dokument konnte nicht angelegt werden.");
            return false;
        }
        const QRect page = writer.pageLayout().paintRectPixels(Dpi);
        const double scale = total > page.width() ? double(page.width()) / total : 1.0;
        p.scale(scale, scale);
        const double pageHeight = page.height() / scale;

        // Most cells hold one line of text: their height is the font's, measured once per font.
        QHash<QString, int> lineHeights;
        auto rowHeight = [&](int r) {
            int h = 0;
            for (int c = 0; c < columns; ++c) {
                const CellStyle s = source.style(r, c);
                const QString text = source.text(r, c);
                p.setFont(s.font);
                int cellHeight;
                if (!s.wordWrap && !text.contains(QLatin1Char('\n'))) {
                    const QString key = s.font.key();
                    auto it = lineHeights.find(key);
                    if (it == lineHeights.end())
                        it = lineHeights.insert(
                            key, p.boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("Xg")).height());
                    cellHeight = *it;
                } else {
                    cellHeight = p.boundingRect(QRect(0, 0, widths[c] - 2 * CellPadding, 100000),
                                                textFlags(s), text.isEmpty() ? QStringLiteral("X") : text)
                                     .height();
                }
                h = std::max(h, cellHeight + 2 * CellPadding);
            }
            return h;
        };
        auto paintRow = [&](int r, int y, int h) {
            int x = 0;
            for (int c = 0; c < columns; ++c) {
                const CellStyle s = source.style(r, c);
                const QRect cell(x, y, widths[c], h);
                paintCellFrame(p, cell, s);
                p.setFont(s.font);
                p.drawText(cell.adjusted(CellPadding, CellPadding, -CellPadding, -CellPadding), textFlags(s),
                           source.text(r, c));
                x += widths[c];
            }
        };

        const int fixed = std::min(source.fixedRowCount(), source.rowCount());
        QList<int> fixedHeights;
        for (int r = 0; r < fixed; ++r)
            fixedHeights.append(rowHeight(r));
        int y = 0;
        auto paintHeader = [&] {
            for (int r = 0; r < fixed; ++r) {
                paintRow(r, y, fixedHeights[r]);
                y += fixedHeights[r];
            }
        };
        const int headerHeight = std::accumulate(fixedHeights.begin(), fixedHeights.end(), 0);
        auto newPage = [&] {
            writer.newPage();
            y = 0;
            paintHeader();
        };
        // A row taller than a page goes on over the next pages, each with the header rows. It
        // starts on the current page and is cut between two lines of its tallest cell.
        auto paintTallRow = [&](int r, int h) {
            std::vector<CellLines> cells;
            int tallest = 0;
            for (int c = 0; c < columns; ++c) {
                cells.push_back(layOutCell(source.text(r, c), source.style(r, c), widths[c], p.device()));
                if (cells[c].layout->boundingRect().height() > cells[tallest].layout->boundingRect().height())
                    tallest = c;
            }
            // Every line must lie inside the row, whatever the measure of the row's height.
            h = std::max(h, int(std::ceil(cells[tallest].layout->boundingRect().height())) + 2 * CellPadding);
            for (int c = 0; c < columns; ++c)
                placeCell(cells[c], source.style(r, c), h);
            const QTextLayout &lead = *cells[tallest].layout;
            const double firstLine = lead.lineCount() > 0 ? lead.lineAt(0).height() : 0;
            double from = 0;
            while (from < h) {
                if (pageHeight - y < 2 * CellPadding + firstLine && y > headerHeight)
                    newPage();
                // The slice ends at the last line start of the tallest cell that still fits.
                double to = std::min<double>(h, from + pageHeight - y);
                if (to < h) {
                    double cut = from;
                    for (int i = 0; i < lead.lineCount(); ++i) {
                        const double top = cells[tallest].top + lead.lineAt(i).y();
                        if (top > from && top <= to)
                            cut = top;
                    }
                    if (cut > from)
                        to = cut;
                }
                const int slice = int(std::ceil(to - from));
                int x = 0;
                for (int c = 0; c < columns; ++c) {
                    const CellStyle s = source.style(r, c);
                    const QRect cell(x, y, widths[c], slice);
                    paintCellFrame(p, cell, s);
                    p.save();
                    p.setClipRect(cell.adjusted(CellPadding, 0, -CellPadding, 0));
                    const QTextLayout &l = *cells[c].layout;
                    for (int i = 0; i < l.lineCount(); ++i) {
                        const double top = cells[c].top + l.lineAt(i).y();
                        if (top >= from && top < to)
                            l.lineAt(i).draw(&p, QPointF(x + CellPadding, y - from + cells[c].top));
                    }
                    p.restore();
                    x += widths[c];
                }
                y += slice;
                from = to;
                if (from < h)
                    newPage();
            }
        };
        paintHeader();
        for (int r = fixed; r < source.rowCount(); ++r) {
            const int h = rowHeight(r);
            if (h > pageHeight - headerHeight) {
                paintTallRow(r, h);
                continue;
            }
            if (y + h > pageHeight && y > 0)
                newPage();
            paintRow(r, y, h);
            y += h;
        }
        p.end();
    }
    pdf = buffer.data();
    if (!pdfSetAuthor(pdf, authorAndCreator)) {
        error = QStringLiteral("Der Autor konnte nicht in das PDF-Dokument eingetragen werden.");
        return false;
    }
    return true;
}

} // namespace grid
