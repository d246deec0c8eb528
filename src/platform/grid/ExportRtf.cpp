#include "platform/grid/ExportRtf.h"

#include "platform/grid/TableLayout.h"

#include <QList>
#include <QStringList>

#include <cmath>

namespace grid {

namespace {

constexpr double TwipsPerPoint = 20;
// A4 and its margins, in twips.
constexpr int PaperShort = 11906;
constexpr int PaperLong = 16838;
constexpr int Margin = 1134;

// Returns the position of the value's first appearance, appending it when new, so duplicates share
// one table entry.
template <typename T> int indexIn(QList<T> &list, const T &value)
{
    qsizetype i = list.indexOf(value);
    if (i < 0) {
        list.append(value);
        i = list.size() - 1;
    }
    return int(i);
}

} // namespace

QString rtfEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\r') {
            // A CR directly followed by LF is skipped, so the pair gives a single \line.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                continue;
            out += QLatin1String("\\line ");
        } else if (u == '\n') {
            out += QLatin1String("\\line ");
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 32) {
            continue;
        } else if (u > 127) {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray gridToRtf(const ExportSource &source)
{
    // Font 0 is Arial, the \deff0 default. The RTF colour table starts with an empty auto entry,
    // hence the +1 added to each list index below.
    QStringList fonts{QStringLiteral("Arial")};
    QList<QRgb> colors{qRgb(0, 0, 0)};
    QString body;

    TableLayoutRules rules;
    rules.keyColumns = source.keyColumns();
    // The portrait writing area in points: (11906 − 2268) / 20 = 481.9 wide by (16838 − 2268) / 20
    // = 728.5 high.
    const QSizeF portrait(double(PaperShort - 2 * Margin) / TwipsPerPoint,
                          double(PaperLong - 2 * Margin) / TwipsPerPoint);
    const TableLayout layout = layOutTable(source, rules, {portrait, true});
    const bool landscape = layout.landscape;
    // The rules' padding in twips, used both as the cell gap and as the left and right cell
    // padding.
    const int padding = int(std::lround(rules.padding * TwipsPerPoint));

    // One table per column page, each on a page of its own, with the header rows repeating.
    // Between two tables stands a paragraph of its own holding the page break, as word
    // processors write it: two tables with no paragraph between are read as one table going on
    // down the page, and a page break inside a table's cell is lost there.
    for (qsizetype page = 0; page < layout.pages.size(); ++page) {
        const ColumnPage &cp = layout.pages.at(page);
        if (page > 0)
            body += QLatin1String("\\pard\\plain\\fs2\\page\\par\n");
        // \cellx takes right edges measured from the table's left. Summing before rounding keeps
        // errors from adding up: two columns of 50.3 points give 1006 and 2012.
        QList<int> rights;
        double right = 0;
        for (qreal w : cp.widths) {
            right += w * TwipsPerPoint;
            rights.append(int(std::lround(right)));
        }
        for (int r = 0; r < source.rowCount(); ++r) {
            QString rowDef = QStringLiteral("\\trowd\\trgaph%1\\trleft0\\trpaddl%1\\trpaddr%1\\trpaddfl3\\trpaddfr3")
                                 .arg(padding);
            // Fixed rows are marked to repeat at the top of each printed page.
            if (r < source.fixedRowCount())
                rowDef += QLatin1String("\\trhdr");
            QString cells;
            for (qsizetype i = 0; i < cp.columns.size(); ++i) {
                const int c = cp.columns.at(i);
                const CellStyle s = source.style(r, c);
                const int bg = indexIn(colors, s.background.rgb()) + 1;
                const int fg = indexIn(colors, s.foreground.rgb()) + 1;
                // An empty family falls back to Arial, so it shares font 0.
                const QString family = s.font.family().isEmpty() ? QStringLiteral("Arial") : s.font.family();
                const int font = indexIn(fonts, family);
                rowDef += QStringLiteral("\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                         "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clcbpat%1\\cellx%2")
                              .arg(bg)
                              .arg(rights[i]);
                QString align = QStringLiteral("\\ql");
                // Right alignment wins over centre; vertical alignment is always centred through
                // \clvertalc.
                if (s.alignment & Qt::AlignRight)
                    align = QStringLiteral("\\qr");
                else if (s.alignment & Qt::AlignHCenter)
                    align = QStringLiteral("\\qc");
                // \fs counts half-points, so 10.5 points becomes 21.
                const double points = readableFont(s.font, rules.minPointSize).pointSizeF();
                QString fmt =
                    QStringLiteral("\\f%1\\fs%2\\cf%3").arg(font).arg(int(std::lround(points * 2))).arg(fg);
                if (s.font.bold())
                    fmt += QLatin1String("\\b");
                if (s.font.italic())
                    fmt += QLatin1String("\\i");
                if (s.font.underline())
                    fmt += QLatin1String("\\ul");
                if (s.font.strikeOut())
                    fmt += QLatin1String("\\strike");
                // The group keeps the character formatting inside the cell; \plain first resets
                // whatever came before.
                cells += QStringLiteral("\\pard\\intbl%1{\\plain%2 %3}\\cell\n")
                             .arg(align, fmt, rtfEscaped(source.text(r, c)));
            }
            body += rowDef + QLatin1Char('\n') + cells + QLatin1String("\\row\n");
        }
    }

    QString doc = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        doc += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(rtfEscaped(fonts.at(i)));
    doc += QLatin1String("}\n{\\colortbl;");
    for (QRgb c : colors)
        doc += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    // Landscape swaps width and height and marks both the document and the section.
    const int paperW = landscape ? PaperLong : PaperShort;
    const int paperH = landscape ? PaperShort : PaperLong;
    doc += QStringLiteral("}\n\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3%4\\viewkind1\n")
               .arg(paperW)
               .arg(paperH)
               .arg(Margin)
               .arg(landscape ? QStringLiteral("\\landscape") : QString());
    doc += QStringLiteral("\\sectd\\pgwsxn%1\\pghsxn%2%3\n")
               .arg(paperW)
               .arg(paperH)
               .arg(landscape ? QStringLiteral("\\lndscpsxn") : QString());
    doc += body;
    // A closing paragraph after the last row ends the final table.
    doc += QLatin1String("\\pard\\par\n}\n");
    return doc.toLatin1();
}

} // namespace grid
