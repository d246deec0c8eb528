/*
 * Renders the export source as an HTML table. measureColumns gives each column's natural width,
 * which is converted to pixels to choose the column width and whether its cells wrap. Each cell
 * then becomes th for the fixed rows or td, with inline CSS from its CellStyle. Text is escaped
 * either fully to ASCII, with named or numeric entities (htmlEscaped), or for markup only.
 * htmlDocument wraps the fully escaped table in a small UTF-8 page.
 */
#include "platform/grid/ExportHtml.h"

#include "platform/grid/TableLayout.h"

#include <QHash>

namespace grid {

namespace {

// The widest a column gets, in pixels: a text whose lines run wider wraps in a column of this
// width (about ninety characters of a 10-point font), so a browser neither shows nor prints a
// table stretched over thousands of pixels by one long remark.
constexpr int MaxColumnPixels = 600;

const QHash<char16_t, const char *> &namedEntities()
{
    // The names every browser and word processor knows; the rest go numeric.
    static const QHash<char16_t, const char *> names = {
        {u'&', "amp"},    {u'<', "lt"},     {u'>', "gt"},     {u'"', "quot"},   {0xA0, "nbsp"},
        {0xA7, "sect"},   {0xB0, "deg"},    {0xB4, "acute"},  {0xC4, "Auml"},   {0xD6, "Ouml"},
        {0xDC, "Uuml"},   {0xDF, "szlig"},  {0xE4, "auml"},   {0xF6, "ouml"},   {0xFC, "uuml"},
        {0xE9, "eacute"}, {0xE8, "egrave"}, {0xC9, "Eacute"}, {0x20AC, "euro"},
    };
    return names;
}

// Colours are always written. Quotes are stripped from the family so it cannot close the
// single-quoted CSS name or the double-quoted style attribute. When a font is both underlined and
// struck out, only underline is written. Left and middle alignment add nothing.
QString cssFor(const CellStyle &s, bool wrap)
{
    QString css;
    css += QStringLiteral("background-color:%1;color:%2;")
               .arg(colorToHtml(s.background), colorToHtml(s.foreground));
    const QString family = s.font.family();
    if (!family.isEmpty())
        css += QStringLiteral("font-family:'%1';")
                   .arg(QString(family).remove(QLatin1Char('\'')).remove(QLatin1Char('"')));
    if (s.font.pointSizeF() > 0)
        css += QStringLiteral("font-size:%1pt;").arg(s.font.pointSizeF());
    if (s.font.bold())
        css += QStringLiteral("font-weight:bold;");
    if (s.font.italic())
        css += QStringLiteral("font-style:italic;");
    if (s.font.underline() || s.font.strikeOut())
        css += QStringLiteral("text-decoration:%1;")
                   .arg(s.font.underline() ? QStringLiteral("underline") : QStringLiteral("line-through"));
    if (s.alignment & Qt::AlignRight)
        css += QStringLiteral("text-align:right;");
    else if (s.alignment & Qt::AlignHCenter)
        css += QStringLiteral("text-align:center;");
    if (s.alignment & Qt::AlignTop)
        css += QStringLiteral("vertical-align:top;");
    else if (s.alignment & Qt::AlignBottom)
        css += QStringLiteral("vertical-align:bottom;");
    if (!wrap)
        css += QStringLiteral("white-space:nowrap;");
    return css;
}

// toHtmlEscaped covers only markup characters, and non-ASCII stays as it is. CR LF and LF become
// <br>; a lone CR stays.
QString escapeOnlyMarkup(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

} // namespace

// Uppercase #RRGGBB without alpha, e.g. QColor(255,255,225) gives #FFFFE1.
QString colorToHtml(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

// A CR directly before LF is skipped, so CR LF gives one <br>, as do a lone CR or LF. ä gives
// &auml;. Other characters above 127 go numeric, with a surrogate pair joined: U+1F600 gives
// &#128512;. An unpaired surrogate gives its own code.
QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    const auto &names = namedEntities();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            out += QLatin1String("<br>");
            continue;
        }
        const auto it = names.constFind(c.unicode());
        if (it != names.constEnd()) {
            out += QLatin1Char('&') + QLatin1String(*it) + QLatin1Char(';');
        } else if (c.unicode() > 127) {
            uint code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, text.at(i + 1));
                ++i;
            }
            out += QStringLiteral("&#%1;").arg(code);
        } else {
            out += c;
        }
    }
    return out;
}

QString gridToHtml(const ExportSource &source, bool convertSpecialChars)
{
    QString html;
    html += QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"border-collapse:collapse\">\n");
    // Each column as wide as in the grid, up to the widest that still reads well; a column whose
    // texts need more wraps them there, as the printed formats do.
    TableLayoutRules rules;
    rules.minPointSize = 1; // the cells' own sizes
    const QList<ColumnNeeds> needs = measureColumns(source, rules);
    QList<bool> wrapColumn;
    for (int c = 0; c < source.columnCount(); ++c) {
        // The natural width is scaled by 96/72, points to pixels: 450 gives exactly 600 and does
        // not wrap, 500 gives about 667 and wraps.
        const bool tooWide = needs.at(c).natural * 96.0 / 72.0 > MaxColumnPixels;
        wrapColumn.append(tooWide);
        // A column that fits keeps its grid width, but never more than 600 pixels.
        const int width = tooWide ? MaxColumnPixels : std::min(source.columnWidth(c), MaxColumnPixels);
        html += QStringLiteral("<col width=\"%1\">").arg(width);
    }
    html += QLatin1Char('\n');
    for (int r = 0; r < source.rowCount(); ++r) {
        html += QLatin1String("<tr>");
        // Rows before fixedRowCount are headers and use th.
        const bool header = r < source.fixedRowCount();
        for (int c = 0; c < source.columnCount(); ++c) {
            const CellStyle s = source.style(r, c);
            const QString text = source.text(r, c);
            const QString body = convertSpecialChars ? htmlEscaped(text) : escapeOnlyMarkup(text);
            // An empty cell gets &nbsp; so that every cell has content.
            html += QStringLiteral("<%1 style=\"%2\">%3</%1>")
                        .arg(header ? QStringLiteral("th") : QStringLiteral("td"),
                             cssFor(s, s.wordWrap || wrapColumn.at(c)),
                             body.isEmpty() ? QStringLiteral("&nbsp;") : body);
        }
        html += QLatin1String("</tr>\n");
    }
    html += QLatin1String("</table>\n");
    return html;
}

QByteArray htmlDocument(const ExportSource &source)
{
    // The page declares UTF-8 and is encoded so, though htmlEscaped already leaves only ASCII in
    // the table.
    QString page = QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                 "<title>Export</title>\n</head>\n<body>\n");
    page += gridToHtml(source, true);
    page += QLatin1String("</body>\n</html>\n");
    return page.toUtf8();
}

} // namespace grid
