#include "platform/grid/ExportXls.h"

#include "platform/grid/CompoundFile.h"
#include "platform/grid/TableLayout.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

#include <array>
#include <cmath>

namespace grid {

namespace {

// Record types of the workbook stream.
enum : quint16 {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOW1 = 0x003D,
    rDATEMODE = 0x0022,
    rPRECISION = 0x000E,
    rFONT = 0x0031,
    rFORMAT = 0x041E,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rPALETTE = 0x0092,
    rBOUNDSHEET = 0x0085,
    rSUPBOOK = 0x01AE,
    rEXTERNSHEET = 0x0017,
    rNAME = 0x0018,
    rSST = 0x00FC,
    rCONTINUE = 0x003C,
    rEXTSST = 0x00FF,
    rCALCMODE = 0x000D,
    rREFMODE = 0x000F,
    rPRINTHEADERS = 0x002A,
    rPRINTGRIDLINES = 0x002B,
    rGRIDSET = 0x0082,
    rDEFAULTROWHEIGHT = 0x0225,
    rWSBOOL = 0x0081,
    rSETUP = 0x00A1,
    rLEFTMARGIN = 0x0026,
    rRIGHTMARGIN = 0x0027,
    rTOPMARGIN = 0x0028,
    rBOTTOMMARGIN = 0x0029,
    rDEFCOLWIDTH = 0x0055,
    rCOLINFO = 0x007D,
    rDIMENSIONS = 0x0200,
    rROW = 0x0208,
    rLABELSST = 0x00FD,
    rNUMBER = 0x0203,
    rBLANK = 0x0201,
    rWINDOW2 = 0x023E,
};

constexpr int MaxRecordData = 8224;
constexpr int DefaultRowHeight = 255; // twips, the height of a row in the default font
// The highest row a spreadsheet program allows (409 points), in twips; a text that needs more
// is cut where it is printed.
constexpr int MaxRowHeight = 8180;
constexpr int MaxCellText = 32767;
constexpr int FirstCellXf = 16;
// Margins of the printed sheet in inches, and the printable width of an A4 sheet inside them,
// in points.
constexpr double SideMargin = 0.5;
constexpr double EndMargin = 0.75;
constexpr double PrintWidthPortrait = 595.0 - 2 * SideMargin * 72;
constexpr double PrintWidthLandscape = 842.0 - 2 * SideMargin * 72;
// No word is printed smaller than this, in points (a little above the other writers' 7, since
// spreadsheet programs round their fitting scale down).
constexpr double MinPrintPoints = 7.3;

class Bytes {
public:
    QByteArray b;
    Bytes &u8(quint8 v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes &u16(quint16 v)
    {
        char t[2];
        qToLittleEndian(v, t);
        b.append(t, 2);
        return *this;
    }
    Bytes &u32(quint32 v)
    {
        char t[4];
        qToLittleEndian(v, t);
        b.append(t, 4);
        return *this;
    }
    Bytes &f64(double v)
    {
        char t[8];
        qToLittleEndian(v, t);
        b.append(t, 8);
        return *this;
    }
    // Characters of a string: one byte each when all fit, else UTF-16.
    static bool compressible(const QString &s)
    {
        for (QChar c : s)
            if (c.unicode() > 0xFF)
                return false;
        return true;
    }
    Bytes &chars(const QString &s, bool compressed)
    {
        for (QChar c : s) {
            if (compressed)
                u8(quint8(c.unicode()));
            else
                u16(c.unicode());
        }
        return *this;
    }
    Bytes &shortString(const QString &s) // 8-bit length
    {
        const QString t = s.left(255);
        const bool c = compressible(t);
        return u8(quint8(t.size())).u8(c ? 0 : 1).chars(t, c);
    }
    Bytes &longString(const QString &s) // 16-bit length
    {
        const bool c = compressible(s);
        return u16(quint16(s.size())).u8(c ? 0 : 1).chars(s, c);
    }
};

void record(QByteArray &stream, quint16 type, const QByteArray &data)
{
    Bytes h;
    h.u16(type).u16(quint16(data.size()));
    stream += h.b;
    stream += data;
}

void record16(QByteArray &stream, quint16 type, quint16 value)
{
    record(stream, type, Bytes().u16(value).b);
}

QByteArray bof(quint16 kind)
{
    return Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06).b;
}

// Excel's default 56 colours; entries a grid does not need keep these values.
constexpr std::array<QRgb, 56> DefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// The workbook's palette: each colour of the grid gets an entry of its own (index 8 to 63);
// when a grid has more colours than entries, the rest take the nearest one.
class Palette {
public:
    Palette()
    {
        for (int i = 0; i < 56; ++i)
            m_rgb[i] = DefaultPalette[i] & 0xFFFFFF;
        m_used[0] = m_used[1] = true; // black and white stay where every reader expects them
    }
    quint16 index(const QColor &color)
    {
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        if (const auto it = m_assigned.constFind(rgb); it != m_assigned.constEnd())
            return *it;
        int slot = -1;
        for (int i = 0; i < 56; ++i)
            if (m_rgb[i] == rgb) {
                slot = i;
                break;
            }
        if (slot >= 0 && !m_used[slot]) {
            m_used[slot] = true;
        } else if (slot < 0) {
            for (int i = 55; i >= 2 && slot < 0; --i)
                if (!m_used[i])
                    slot = i;
            if (slot >= 0) {
                m_used[slot] = true;
                m_rgb[slot] = rgb;
            } else {
                slot = nearest(rgb);
            }
        }
        m_assigned.insert(rgb, quint16(slot + 8));
        return quint16(slot + 8);
    }
    QByteArray record() const
    {
        Bytes b;
        b.u16(56);
        for (QRgb c : m_rgb)
            b.u8(quint8(qRed(c))).u8(quint8(qGreen(c))).u8(quint8(qBlue(c))).u8(0);
        return b.b;
    }

private:
    int nearest(QRgb rgb) const
    {
        int best = 0;
        long bestDist = -1;
        for (int i = 0; i < 56; ++i) {
            if (!m_used[i])
                continue;
            const long dr = qRed(rgb) - qRed(m_rgb[i]), dg = qGreen(rgb) - qGreen(m_rgb[i]),
                       db = qBlue(rgb) - qBlue(m_rgb[i]);
            const long d = dr * dr + dg * dg + db * db;
            if (bestDist < 0 || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        return best;
    }
    std::array<QRgb, 56> m_rgb{};
    std::array<bool, 56> m_used{};
    QHash<QRgb, quint16> m_assigned;
};

struct XlsFont {
    QString name;
    int twips = 200;
    bool bold = false, italic = false, underline = false, strike = false;
    quint16 color = 8;
    bool operator==(const XlsFont &) const = default;
};

QByteArray fontRecord(const XlsFont &f)
{
    Bytes b;
    b.u16(quint16(f.twips))
        .u16(quint16((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.strike ? 0x08 : 0)))
        .u16(f.color)
        .u16(f.bold ? 700 : 400)
        .u16(0)
        .u8(f.underline ? 1 : 0)
        .u8(0)
        .u8(0)
        .u8(0)
        .shortString(f.name);
    return b.b;
}

struct XlsXf {
    quint16 font = 0;
    quint16 format = 0;
    quint8 horizontal = 1; // 1 left, 2 centre, 3 right
    quint8 vertical = 1;   // 0 top, 1 centre, 2 bottom
    bool wrap = false;
    quint16 fill = 0; // palette index of a solid fill; 0 for none
    bool operator==(const XlsXf &) const = default;
};

size_t qHash(const XlsXf &x, size_t seed = 0)
{
    return qHashMulti(seed, x.font, x.format, x.horizontal, x.vertical, x.wrap, x.fill);
}

QByteArray xfRecord(quint16 font, quint16 format, quint16 protection, quint8 align, quint8 used,
                    quint32 border1, quint32 border2, quint16 colors)
{
    return Bytes()
        .u16(font)
        .u16(format)
        .u16(protection)
        .u8(align)
        .u8(0)
        .u8(0)
        .u8(used)
        .u32(border1)
        .u32(border2)
        .u16(colors)
        .b;
}

QByteArray cellXfRecord(const XlsXf &x)
{
    const quint8 align = quint8(x.horizontal | (x.wrap ? 0x08 : 0) | (x.vertical << 4));
    // Thin black lines on all four sides.
    const quint32 black = 8;
    const quint32 border1 = 1 | (1 << 4) | (1 << 8) | (1 << 12) | (black << 16) | (black << 23);
    quint32 border2 = black | (black << 7);
    quint16 colors = 64 | (65 << 7);
    if (x.fill) {
        border2 |= quint32(1) << 26; // solid pattern
        colors = quint16(x.fill | (64 << 7));
    }
    return xfRecord(x.font, x.format, 0x0001, align, 0xF8 | 0x04, border1, border2, colors);
}

double pointsOf(const CellStyle &style)
{
    return style.font.pointSizeF() > 0 ? style.font.pointSizeF() : 10.0;
}

// Without font metrics at hand, an average character is taken as a little more than half the
// font size wide, and a line as 1.275 times the font size high.
int charsPerLine(double points, int columnPixels)
{
    const double charPixels = points * 0.55 * 96.0 / 72.0;
    return std::max(1, int((columnPixels - 6) / charPixels));
}

int linesOf(QStringView paragraph, int perLine)
{
    return std::max<int>(1, int((paragraph.size() + perLine - 1) / perLine));
}

int rowHeightFor(const QString &text, double points, bool wrap, int columnPixels)
{
    const int perLine = charsPerLine(points, columnPixels);
    int lines = 0;
    for (QStringView p : QStringView(text).split(QLatin1Char('\n')))
        lines += wrap ? linesOf(p, perLine) : 1;
    const int twips = int(std::lround(lines * points * 1.275 * 20));
    return std::max(DefaultRowHeight, std::min(twips, MaxRowHeight));
}

// A wrapped text cut into pieces of at most maxLines lines each, in order and without a word
// lost: a row is never higher than a spreadsheet program allows, and what does not fit goes on
// in the rows below. Pieces end at a line break where one fits, else between two words, else
// (a word longer than a whole piece) inside the word.
QStringList piecesOf(const QString &text, int perLine, int maxLines)
{
    QStringList pieces;
    QStringList current;
    int used = 0;
    const auto flush = [&] {
        pieces.append(current.join(QLatin1Char('\n')));
        current.clear();
        used = 0;
    };
    for (QString p : text.split(QLatin1Char('\n'))) {
        while (true) {
            const int lines = linesOf(p, perLine);
            if (used + lines <= maxLines) {
                current.append(p);
                used += lines;
                break;
            }
            if (!current.isEmpty() && lines <= maxLines) {
                flush();
                continue;
            }
            const int room = int(std::min<qsizetype>(qsizetype(maxLines - used) * perLine, p.size()));
            qsizetype cut = p.lastIndexOf(QLatin1Char(' '), room);
            if (cut <= 0 && !current.isEmpty()) {
                flush();
                continue;
            }
            const bool atBlank = cut > 0;
            if (!atBlank)
                cut = room;
            current.append(p.left(cut));
            p = p.mid(cut + (atBlank ? 1 : 0));
            flush();
        }
    }
    if (!current.isEmpty())
        flush();
    return pieces;
}

quint16 columnWidthUnits(int pixels)
{
    // Widths count 1/256 of the default font's digit width (7 pixels in Arial 10) plus padding.
    const double units = std::max(0, pixels - 5) * 256.0 / 7.0;
    return quint16(std::clamp(std::lround(units), 0L, 65280L));
}

// The workbook's shared tables as the sheet's cells fill them: fonts, number formats, cell
// formats, palette colours and the shared strings, each entry added once and referred to by its
// index from then on.
struct WorkbookTables {
    Palette palette;
    QList<XlsFont> fonts;
    QList<XlsXf> xfs;
    QHash<XlsXf, quint16> xfIndex;
    QMap<int, quint16> decimalFormats; // decimals -> format index
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 stringRefs = 0;

    quint16 fontIndex(const QFont &font, const QColor &color)
    {
        XlsFont f;
        f.name = font.family().isEmpty() ? QStringLiteral("Arial") : font.family();
        f.twips = int(std::lround((font.pointSizeF() > 0 ? font.pointSizeF() : 10.0) * 20));
        f.bold = font.bold();
        f.italic = font.italic();
        f.underline = font.underline();
        f.strike = font.strikeOut();
        f.color = palette.index(color);
        qsizetype i = fonts.indexOf(f);
        if (i < 0) {
            fonts.append(f);
            i = fonts.size() - 1;
        }
        return quint16(i + 5); // the fifth font record does not exist in this format's counting
    }

    quint16 formatIndex(int decimals)
    {
        if (decimals == 0)
            return 0;
        if (decimals == 2)
            return 2;
        if (!decimalFormats.contains(decimals))
            decimalFormats.insert(decimals, quint16(164 + decimalFormats.size()));
        return decimalFormats.value(decimals);
    }

    quint16 cellXf(const XlsXf &x)
    {
        const auto it = xfIndex.constFind(x);
        if (it != xfIndex.constEnd())
            return *it;
        const quint16 i = quint16(FirstCellXf + xfs.size());
        xfs.append(x);
        xfIndex.insert(x, i);
        return i;
    }

    quint32 stringRef(const QString &text)
    {
        auto it = stringIndex.constFind(text);
        if (it == stringIndex.constEnd()) {
            it = stringIndex.insert(text, quint32(strings.size()));
            strings.append(text);
        }
        ++stringRefs;
        return *it;
    }
};

// Appends the shared strings to the globals g, split over CONTINUE records at the record size
// limit (a string's characters may continue in the next record behind a fresh flags byte, its
// header may not), and returns the data of the EXTSST record that indexes them.
QByteArray sharedStrings(QByteArray &g, const QStringList &strings, quint32 stringRefs)
{
    const int dsst = std::max<int>(8, int((strings.size() + 127) / 128));
    Bytes extsst;
    extsst.u16(quint16(dsst));
    QByteArray current = Bytes().u32(stringRefs).u32(quint32(strings.size())).b;
    quint16 type = rSST;
    const auto flush = [&] {
        record(g, type, current);
        current.clear();
        type = rCONTINUE;
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString &s = strings.at(i);
        const bool compressed = Bytes::compressible(s);
        const int charSize = compressed ? 1 : 2;
        if (current.size() + 3 + charSize > MaxRecordData)
            flush();
        if (i % dsst == 0)
            extsst.u32(quint32(g.size() + 4 + current.size())).u16(quint16(4 + current.size())).u16(0);
        current += Bytes().u16(quint16(s.size())).u8(compressed ? 0 : 1).b;
        int done = 0;
        while (done < s.size()) {
            int room = (MaxRecordData - int(current.size())) / charSize;
            if (room <= 0) {
                flush();
                current += char(compressed ? 0 : 1);
                room = (MaxRecordData - 1) / charSize;
            }
            const int n = std::min<int>(room, int(s.size()) - done);
            current += Bytes().chars(s.mid(done, n), compressed).b;
            done += n;
        }
    }
    flush();
    return extsst.b;
}

} // namespace

bool xlsNumberFromText(const QString &text, double &value, int &decimals)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(,([0-9]{1,10}))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return false;
    decimals = int(m.capturedLength(3));
    if (int(m.capturedLength(1)) + decimals > 15)
        return false;
    bool ok = false;
    value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return false;
    // "-0" and "-0,0" would come back without their sign.
    if (value == 0 && text.startsWith(QLatin1Char('-')))
        return false;
    return true;
}

bool gridToXls(const ExportSource &source, QByteArray &workbook, QString &error)
{
    const int rows = source.rowCount();
    const int columns = source.columnCount();
    if (rows > XlsMaxRows || columns > XlsMaxColumns) {
        error = QStringLiteral("Die Tabelle ist zu groß für das Excel-Format (%1 Zeilen, %2 Spalten; "
                               "höchstens %3 Zeilen und %4 Spalten).")
                    .arg(rows)
                    .arg(columns)
                    .arg(XlsMaxRows)
                    .arg(XlsMaxColumns);
        return false;
    }

    // How the sheet goes on paper: one page wide, as many pages high as the rows need. The
    // columns keep the grid's widths unless fitting them to the page would print the smallest
    // text below a readable size; then the widest columns give way and wrap their text, and
    // when even that is not enough the sheet is printed at a readable size over further pages.
    QList<double> widths; // points
    double sheetWidth = 0;
    for (int c = 0; c < columns; ++c) {
        widths.append(source.columnWidth(c) * 0.75);
        sheetWidth += widths.last();
    }
    double smallest = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QFont f = source.style(r, c).font;
            const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
            if (!source.text(r, c).isEmpty() && (smallest == 0 || points < smallest))
                smallest = points;
        }
    if (smallest == 0)
        smallest = 10;
    const bool landscape = sheetWidth > PrintWidthPortrait;
    const double paperWidth = landscape ? PrintWidthLandscape : PrintWidthPortrait;
    const double readableWidth = paperWidth * smallest / MinPrintPoints;
    QList<bool> narrowed(columns, false);
    bool fitWidth = true;
    if (sheetWidth > readableWidth && columns > 0) {
        TableLayoutRules rules;
        rules.minPointSize = 1; // the cells' own sizes, as the sheet holds them
        QList<ColumnNeeds> needs = measureColumns(source, rules);
        double least = 0;
        for (int c = 0; c < columns; ++c) {
            // A column never grows beyond the grid's width, and keeps room beyond its longest
            // word, since spreadsheet programs measure and pad a little differently.
            needs[c].natural = widths[c];
            needs[c].least = std::min(needs[c].least * 1.15 + 6, widths[c]);
            least += needs[c].least;
        }
        fitWidth = least <= readableWidth;
        if (fitWidth) {
            const QList<double> shared = shareWidth(needs, readableWidth);
            for (int c = 0; c < columns; ++c) {
                narrowed[c] = shared[c] < widths[c] - 0.5;
                widths[c] = shared[c];
            }
        }
    }
    // Where the sheet goes on over further pages to the right, the key columns head each of
    // them, when they stand side by side.
    QList<int> keys = source.keyColumns();
    std::sort(keys.begin(), keys.end());
    const bool titleColumns = !fitWidth && !keys.isEmpty() && keys.first() >= 0 && keys.last() < columns &&
                              keys.last() - keys.first() + 1 == keys.size();
    const double scale = fitWidth ? 100 : std::min(100.0, std::ceil(100 * MinPrintPoints / smallest));
    if (!fitWidth) {
        // Over further pages every column still has to fit on one page beside the key columns
        // that head it: a wider one (a long remark as wide on screen as its longest line) would
        // be cut at the page's edge, so it wraps in the room the page leaves it.
        const double page = paperWidth * 100 / scale * 0.98;
        double room = page;
        if (titleColumns)
            for (int k : keys)
                room -= widths[k];
        room = std::max(room, page / 3);
        for (int c = 0; c < columns; ++c)
            if (widths[c] > room && !(titleColumns && keys.contains(c))) {
                widths[c] = room;
                narrowed[c] = true;
            }
    }
    QList<int> pixels;
    for (double w : widths)
        pixels.append(int(std::lround(w / 0.75)));

    WorkbookTables tables;
    // The sheet first, since it decides which fonts, formats, colours and strings the
    // globals must hold.
    QByteArray cells;
    QByteArray rowCells;
    // A grid row whose wrapped text would be higher than a row may be goes on in as many rows
    // below it as the text needs; there the other cells stay blank, framed and filled as above.
    struct SheetCell {
        quint16 xf = 0;
        bool isNumber = false;
        double number = 0;
        double points = 10;
        bool wrap = false;
        QStringList pieces;
    };
    QList<SheetCell> rowOfCells(columns);
    int sheetRows = 0;
    int titleRows = 0;
    for (int r = 0; r < rows; ++r) {
        int parts = 1;
        for (int c = 0; c < columns; ++c) {
            const CellStyle s = source.style(r, c);
            QString text = source.text(r, c);
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            if (text.size() > MaxCellText)
                text.truncate(MaxCellText);
            SheetCell &cell = rowOfCells[c];
            int decimals = 0;
            cell.isNumber = r >= source.fixedRowCount() && xlsNumberFromText(text, cell.number, decimals);

            XlsXf x;
            x.font = tables.fontIndex(s.font, s.foreground);
            x.format = cell.isNumber ? tables.formatIndex(decimals) : 0;
            x.horizontal = (s.alignment & Qt::AlignRight) ? 3 : (s.alignment & Qt::AlignHCenter) ? 2 : 1;
            x.vertical = (s.alignment & Qt::AlignTop) ? 0 : (s.alignment & Qt::AlignBottom) ? 2 : 1;
            x.wrap = s.wordWrap || text.contains(QLatin1Char('\n')) ||
                     (narrowed[c] && r >= source.fixedRowCount());
            x.fill = s.background.rgb() == QColor(Qt::white).rgb() ? 0 : tables.palette.index(s.background);
            cell.xf = tables.cellXf(x);
            cell.points = pointsOf(s);
            cell.wrap = x.wrap;
            if (x.wrap) {
                const int maxLines = std::max(1, int(MaxRowHeight / (cell.points * 1.275 * 20)));
                cell.pieces = piecesOf(text, charsPerLine(cell.points, pixels[c]), maxLines);
            } else {
                cell.pieces = QStringList{text};
            }
            parts = std::max(parts, int(cell.pieces.size()));
        }
        for (int part = 0; part < parts; ++part, ++sheetRows) {
            if (sheetRows >= XlsMaxRows) {
                error = QStringLiteral("Die Tabelle ist zu groß für das Excel-Format: ihre langen Texte "
                                       "brauchen mehr als %1 Zeilen.")
                            .arg(XlsMaxRows);
                return false;
            }
            rowCells.clear();
            int height = DefaultRowHeight;
            for (int c = 0; c < columns; ++c) {
                const SheetCell &cell = rowOfCells.at(c);
                const QString piece = part < cell.pieces.size() ? cell.pieces.at(part) : QString();
                Bytes b;
                b.u16(quint16(sheetRows)).u16(quint16(c)).u16(cell.xf);
                if (cell.isNumber && part == 0) {
                    b.f64(cell.number);
                    record(rowCells, rNUMBER, b.b);
                } else if (piece.isEmpty()) {
                    record(rowCells, rBLANK, b.b);
                } else {
                    b.u32(tables.stringRef(piece));
                    record(rowCells, rLABELSST, b.b);
                }
                height = std::max(height, rowHeightFor(piece, cell.points, cell.wrap, pixels[c]));
            }
            Bytes row;
            const bool custom = height != DefaultRowHeight;
            row.u16(quint16(sheetRows)).u16(0).u16(quint16(columns)).u16(quint16(height)).u16(0).u16(0);
            row.u16(quint16(0x0100 | (custom ? 0x0040 : 0))).u16(0x000F);
            record(cells, rROW, row.b);
            cells += rowCells;
        }
        if (r < source.fixedRowCount())
            titleRows = sheetRows;
    }

    if (FirstCellXf + tables.xfs.size() > 4000) {
        error = QStringLiteral("Die Tabelle hat zu viele verschiedene Zellformate für das Excel-Format.");
        return false;
    }

    // Workbook globals.
    QByteArray g;
    record(g, rBOF, bof(0x0005));
    record16(g, rCODEPAGE, 1200);
    record(g, rWINDOW1,
           Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).b);
    record16(g, rDATEMODE, 0);
    record16(g, rPRECISION, 1);
    XlsFont standard;
    standard.name = QStringLiteral("Arial");
    standard.color = 0x7FFF;
    for (int i = 0; i < 4; ++i)
        record(g, rFONT, fontRecord(standard));
    for (const XlsFont &f : tables.fonts)
        record(g, rFONT, fontRecord(f));
    for (auto it = tables.decimalFormats.constBegin(); it != tables.decimalFormats.constEnd(); ++it)
        record(
            g, rFORMAT,
            Bytes().u16(it.value()).longString(QStringLiteral("0.") + QString(it.key(), QLatin1Char('0'))).b);
    // Fifteen style records, as every reader of the format expects, then the default cell format.
    const quint16 styleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i)
        record(g, rXF, xfRecord(styleFonts[i], 0, 0xFFF5, 0x20, i == 0 ? 0 : 0xF4, 0, 0, 64 | (65 << 7)));
    record(g, rXF, xfRecord(0, 0, 0x0001, 0x20, 0, 0, 0, 64 | (65 << 7)));
    for (const XlsXf &x : tables.xfs)
        record(g, rXF, cellXfRecord(x));
    record(g, rSTYLE, Bytes().u16(0x8000).u8(0).u8(0xFF).b);
    record(g, rPALETTE, tables.palette.record());
    const int sheetOffsetAt = int(g.size()) + 4;
    record(g, rBOUNDSHEET, Bytes().u32(0).u16(0).shortString(QStringLiteral("Tabelle1")).b);
    if (titleRows > 0 || titleColumns) {
        // The header rows are printed at the top of every page (the built-in name Print_Titles:
        // whole rows and columns of the one sheet, through its own workbook's reference table).
        record(g, rSUPBOOK, Bytes().u16(1).u16(0x0401).b);
        record(g, rEXTERNSHEET, Bytes().u16(1).u16(0).u16(0).u16(0).b);
        const QByteArray titleRowsRef =
            titleRows > 0 ? Bytes().u8(0x3B).u16(0).u16(0).u16(quint16(titleRows - 1)).u16(0).u16(0x00FF).b
                          : QByteArray();
        const QByteArray titleColumnsRef =
            titleColumns ? Bytes().u8(0x3B).u16(0).u16(0).u16(0xFFFF).u16(quint16(keys.first())).u16(quint16(keys.last())).b
                         : QByteArray();
        QByteArray formula = titleColumnsRef + titleRowsRef;
        if (!titleRowsRef.isEmpty() && !titleColumnsRef.isEmpty())
            formula = Bytes().u8(0x29).u16(quint16(formula.size() + 1)).b + formula + char(0x10);
        record(g, rNAME,
               Bytes()
                   .u16(0x0020)
                   .u8(0)
                   .u8(1)
                   .u16(quint16(formula.size()))
                   .u16(0)
                   .u16(1)
                   .u8(0)
                   .u8(0)
                   .u8(0)
                   .u8(0)
                   .u8(0)
                   .u8(0x07)
                   .b +
                   formula);
    }

    const QByteArray extsst = sharedStrings(g, tables.strings, tables.stringRefs);
    record(g, rEXTSST, extsst);
    record(g, rEOF, QByteArray());
    qToLittleEndian(quint32(g.size()), g.data() + sheetOffsetAt);

    // The sheet.
    QByteArray s;
    record(s, rBOF, bof(0x0010));
    record16(s, rCALCMODE, 1);
    record16(s, rREFMODE, 1);
    record16(s, rPRINTHEADERS, 0);
    record16(s, rPRINTGRIDLINES, 1);
    record16(s, rGRIDSET, 1);
    record(s, rDEFAULTROWHEIGHT, Bytes().u16(0).u16(DefaultRowHeight).b);
    record16(s, rWSBOOL, fitWidth ? 0x05C1 : 0x04C1); // fit to the page when printing
    // A4, fitted to one page wide and as many pages high as needed (a height of 0), turned to
    // landscape when the columns are wider than a portrait page; or, where fitting would print
    // unreadably small, at the readable scale over as many pages as it takes.
    record(s, rLEFTMARGIN, Bytes().f64(SideMargin).b);
    record(s, rRIGHTMARGIN, Bytes().f64(SideMargin).b);
    record(s, rTOPMARGIN, Bytes().f64(EndMargin).b);
    record(s, rBOTTOMMARGIN, Bytes().f64(EndMargin).b);
    record(s, rSETUP,
           Bytes()
               .u16(9)
               .u16(quint16(scale))
               .u16(1)
               .u16(1)
               .u16(0)
               .u16(landscape ? 0x0000 : 0x0002)
               .u16(600)
               .u16(600)
               .f64(0.5)
               .f64(0.5)
               .u16(1)
               .b);
    record16(s, rDEFCOLWIDTH, 8);
    for (int c = 0; c < columns; ++c)
        record(s, rCOLINFO,
               Bytes()
                   .u16(quint16(c))
                   .u16(quint16(c))
                   .u16(columnWidthUnits(pixels[c]))
                   .u16(15)
                   .u16(0)
                   .u16(0)
                   .b);
    record(s, rDIMENSIONS, Bytes().u32(0).u32(quint32(sheetRows)).u16(0).u16(quint16(columns)).u16(0).b);
    s += cells;
    record(s, rWINDOW2, Bytes().u16(0x06B6).u16(0).u16(0).u16(64).u16(0).u16(0).u16(0).u32(0).b);
    record(s, rEOF, QByteArray());

    workbook = compoundFileWithStream(QStringLiteral("Workbook"), g + s);
    return true;
}

} // namespace grid
