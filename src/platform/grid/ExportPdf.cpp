/*
 * Renders the grid as a PDF in memory, then edits the finished bytes to add an author. gridToPdf
 * lays the table out for an A4 page with 10 mm margins and turns the page to landscape when the
 * layout asks for it. It then paints each page through TablePainter onto a QPdfWriter that writes
 * into a QBuffer. After painting, pdfSetAuthor inserts /Author before /Creator and moves every
 * cross-reference offset that lies behind the insertion.
 */
#include "platform/grid/ExportPdf.h"

#include "platform/grid/TablePainter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace grid {

namespace {

// Fine enough that the positions of the text hardly round.
constexpr int Dpi = 720;

// Builds a UTF-16BE hex string with a byte order mark. OR-ing with 0x10000 forces five hex digits,
// so mid(1) keeps the leading zeros: 'A' (0x41) becomes "10041", which gives "0041".
QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

} // namespace

bool pdfSetAuthor(QByteArray &pdf, const QString &author)
{
    // The info dictionary is found as Qt's writer lays it out: opening with /Title, with /Creator
    // inside the same dictionary, before its closing >>.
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

    // A missing xref gives -1, which is below at, so it fails here too.
    static const QRegularExpression xrefHead(QStringLiteral("\nxref\n0 (\\d+)\n"));
    const qsizetype xrefAt = pdf.lastIndexOf("\nxref\n");
    if (xrefAt < at)
        return false;
    const QRegularExpressionMatch m = xrefHead.match(QString::fromLatin1(pdf.mid(xrefAt, 40)));
    if (!m.hasMatch())
        return false;
    const int count = m.captured(1).toInt();
    qsizetype entry = xrefAt + m.capturedLength(0);
    // Each entry is 20 bytes: a 10-digit offset at 0 and the type flag at 17. Only in-use objects
    // past the insertion move; for example, offset 1500 with a 30-byte insert becomes 0000001530.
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
    // Skips "startxref\n". The table itself follows the insertion, so its offset grows by delta
    // too.
    const qsizetype numberAt = startxref + 10;
    const qsizetype numberEnd = pdf.indexOf('\n', numberAt);
    const qint64 oldXref = pdf.mid(numberAt, numberEnd - numberAt).trimmed().toLongLong();
    pdf.replace(numberAt, numberEnd - numberAt, QByteArray::number(oldXref + delta));
    // The insert comes last because every position above was found in the unshifted bytes.
    pdf.insert(at, insert);
    return true;
}

bool gridToPdf(const ExportSource &source, const QString &title, const QString &authorAndCreator,
               QByteArray &pdf, QString &error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TableLayoutRules rules;
        rules.keyColumns = source.keyColumns();
        QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
        // Measured against the portrait printable area in points; orientation changes only
        // afterwards, if the layout needs it.
        const TableLayout layout = layOutTable(source, rules, {page.paintRect(QPageLayout::Point).size(), true});
        if (layout.landscape)
            page.setOrientation(QPageLayout::Landscape);

        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(authorAndCreator);
        // 720 dpi makes a device pixel a tenth of a point.
        writer.setResolution(Dpi);
        writer.setPageLayout(page);
        QPainter p;
        if (!p.begin(&writer)) {
            error = QStringLiteral("Das PDF-Dokument konnte nicht angelegt werden.");
            return false;
        }
        // The page height is read after setPageLayout, so a landscape page gives its shorter
        // height.
        const TablePainter table(source, layout, rules, &writer, writer.pageLayout().paintRectPixels(Dpi).height());
        for (int i = 0; i < table.pageCount(); ++i) {
            // The writer already holds a first page.
            if (i > 0)
                writer.newPage();
            table.paintPage(p, i, QPointF(0, 0));
        }
        p.end();
    }
    // The painter has ended inside the block above, so the buffer holds the complete file.
    pdf = buffer.data();
    if (!pdfSetAuthor(pdf, authorAndCreator)) {
        error = QStringLiteral("Der Autor konnte nicht in das PDF-Dokument eingetragen werden.");
        return false;
    }
    return true;
}

} // namespace grid
