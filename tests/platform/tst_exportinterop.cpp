// Reads what the export writers wrote with independent programs: LibreOffice for the Excel,
// Word and RTF files, xlrd for the Excel workbook's values and formats, poppler for the PDF.
#include "platform/grid/ExportFile.h"
#include "platform/grid/ExportXls.h"
#include "platform/grid/Grid.h"

#include "support/MemoryExportSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::MemoryExportSource;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        r.err = p.errorString().toUtf8();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits CSV text as LibreOffice writes it (comma, double quotes) into rows of fields.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            field += c;
            any = true;
        }
    }
    if (any || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QList<QStringList> sourceRows(const grid::ExportSource &src)
{
    QList<QStringList> rows;
    for (int r = 0; r < src.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < src.columnCount(); ++c)
            row.append(src.text(r, c));
        rows.append(row);
    }
    return rows;
}

// The text of each page of a PDF, as pdftotext reads it; empty when pdfinfo cannot read it.
QStringList pdfPages(const QString &pdf)
{
    const Run meta = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    const QRegularExpression pagesRe(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                     QRegularExpression::MultilineOption);
    const int pages = pagesRe.match(QString::fromUtf8(meta.out)).captured(1).toInt();
    QStringList texts;
    for (int p = 1; p <= pages; ++p)
        texts << QString::fromUtf8(run(QStringLiteral("/usr/bin/pdftotext"),
                                       {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                        QString::number(p), pdf, QStringLiteral("-")})
                                       .out);
    return texts;
}


// A word of a PDF page as pdftotext -bbox finds it, with its box in points.
struct PdfWord {
    int page = 0;
    QString text;
    double top = 0;
    double height = 0;
};

QList<PdfWord> pdfWords(const QString &pdf)
{
    const Run r = run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    int page = -1;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="[-\d.]+" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const double top = m.captured(1).toDouble();
        words.append({page, text, top, m.captured(2).toDouble() - top});
    }
    return words;
}

// The words of a cell as a reader sees them: what lies between blanks and line breaks.
QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("[ \\t\\r\\n]+")), Qt::SkipEmptyParts);
}

// A table as the grade grid shows it with every column: number, class and name first (the
// key columns), one remark column among the short ones.
MemoryExportSource gradeTable(const QString &remark, int rows, int partialGrades)
{
    QStringList header{"#",  "Klasse", "Name", "Fach", "Kurs", "Art", "Note",
                       "Pkte.", "FS", "uFS", "M.", "Zuw.", "Fachbezogene Bemerkung",
                       "Fx.", "KF", "Komp.", "JG", "AOSF", "ZdL"};
    for (int k = 1; k <= partialGrades; ++k)
        header.append(QStringLiteral("Klassenarbeit %1").arg(k));
    const QStringList names{"Abel, Bert",         "Brandt-Körber, Annelie", "Çelik, Ümit",
                            "Dörfler, Jan-Ole",   "Eßer, Maximilian",       "Fuchs, Lea",
                            "Großmann, Friederike", "Hoang, Minh",          "Zett, Zoe"};
    const QStringList grades{"1", "2+", "3-", "4", "2", "5", "1-", "3+", "6"};
    QList<QStringList> data{header};
    for (int r = 0; r < rows; ++r) {
        QStringList row{QString::number(r + 1),
                        r % 2 ? QStringLiteral("7a") : QStringLiteral("10b"),
                        names.at(r % names.size()),
                        QStringLiteral("Mathematik"),
                        QStringLiteral("G1"),
                        QStringLiteral("GK"),
                        grades.at(r % grades.size()),
                        QString::number(15 - r % 16),
                        QString::number(r % 7),
                        QString::number(r % 3),
                        r % 4 ? QString() : QStringLiteral("+"),
                        QStringLiteral("E"),
                        r == 2 ? remark : QStringLiteral("arbeitet gut mit"),
                        QStringLiteral("N"),
                        QStringLiteral("J"),
                        QString(),
                        QStringLiteral("2025"),
                        QString(),
                        QString()};
        for (int k = 1; k <= partialGrades; ++k)
            row.append(grades.at((r + k) % grades.size()));
        data.append(row);
    }
    MemoryExportSource src(data);
    src.setKeyColumns({0, 1, 2});
    return src;
}

const QStringList &remarkSentences()
{
    static const QStringList sentences{
        QStringLiteral("Arbeitet im Unterricht aufmerksam mit und bringt eigene Ideen ein."),
        QStringLiteral("Die schriftlichen Leistungen schwanken, Übungsaufgaben werden zuverlässig erledigt."),
        QStringLiteral("Beim Lösen von Textaufgaben braucht sie/er noch Unterstützung."),
        QStringLiteral("Gruppenarbeiten gelingen gut; die Ergebnisse werden verständlich vorgestellt.")};
    return sentences;
}

// A remark of ordinary sentences, `length` characters long, on one line.
QString longRemark(int length)
{
    const QStringList &sentences = remarkSentences();
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + sentences.at(i % sentences.size());
    return text.left(length).trimmed();
}

// A remark of about `length` characters in `lines` lines (as typed, with CR LF), its sentences
// numbered "(1)", "(2)", ..., so that a line lost in print shows in the words read back.
QString remarkInLines(int length, int lines)
{
    QStringList numbered;
    for (int i = 0, size = 0; size < length; ++i) {
        numbered << QStringLiteral("(%1) %2").arg(i + 1).arg(
            remarkSentences().at(i % remarkSentences().size()));
        size += int(numbered.last().size()) + 1;
    }
    const qsizetype perLine = (numbered.size() + lines - 1) / lines;
    QStringList out;
    for (qsizetype i = 0; i < numbered.size(); i += perLine)
        out << numbered.mid(i, perLine).join(QLatin1Char(' '));
    return out.join(QStringLiteral("\r\n"));
}

const char *XlrdScript = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        fmt = book.format_map[xf.format_key].format_str
        row.append({
            "type": {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
                     xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty"}.get(cell.ctype, "other"),
            "value": cell.value,
            "bold": bool(font.bold), "italic": bool(font.italic), "font": font.name,
            "points": font.height / 20.0,
            "color": list(book.colour_map.get(font.colour_index) or [0, 0, 0]),
            "fill": list(book.colour_map.get(xf.background.pattern_colour_index) or [])
                    if xf.background.fill_pattern == 1 else None,
            "wrap": bool(xf.alignment.text_wrapped), "halign": xf.alignment.hor_align,
            "border": [xf.border.left_line_style, xf.border.right_line_style,
                       xf.border.top_line_style, xf.border.bottom_line_style],
            "format": fmt})
    cells.append(row)
widths = [sheet.colinfo_map[c].width if c in sheet.colinfo_map else None for c in range(sheet.ncols)]
heights = [sheet.rowinfo_map[r].height if r in sheet.rowinfo_map else None for r in range(sheet.nrows)]
print(json.dumps({"rows": sheet.nrows, "cols": sheet.ncols, "cells": cells, "widths": widths,
                  "heights": heights, "gridlines": bool(sheet.show_grid_lines),
                  "name": sheet.name}))
)PY";

} // namespace

class TestExportInterop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void libreOfficeReadsEveryDocument();
    void xlrdReadsValuesAndFormats();
    void xlrdReadsLargeWorkbook();
    void xlsLongTextGoesOnInRowsBelow();
    void popplerReadsPdf();
    void pdfRepeatsHeaderOnEveryPage();
    void rtfAndWordFitThePage();
    void pdfSplitsRowsTallerThanAPage();
    void readableWhateverTheCellsHold_data();
    void readableWhateverTheCellsHold();
    void pdfTextHoldsPlainLetters_data();
    void pdfTextHoldsPlainLetters();
    void continuedRowRepeatsItsKeyCells_data();
    void continuedRowRepeatsItsKeyCells();
    void rtfColumnPagesStartNewPages_data();
    void rtfColumnPagesStartNewPages();
    void excelPrintsReadablyOverPages_data();
    void excelPrintsReadablyOverPages();

private:
    QString write(const grid::ExportSource &src, grid::ExportFileType type, const QString &name,
                  const grid::PdfDocumentInfo &info = {});
    QString printToPdf(const grid::ExportSource &src, const QString &name, const QString &family = {});
    QString libreOfficePdf(const QString &file, const QString &outDir);
    QTemporaryDir m_dir;
    MemoryExportSource m_src = testsupport::sampleGradeSource();
};

void TestExportInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool :
         {"/usr/bin/soffice", "/usr/bin/python3", "/usr/bin/pdfinfo", "/usr/bin/pdftotext"})
        QVERIFY2(QFileInfo::exists(QString::fromLatin1(tool)),
                 qPrintable(QStringLiteral("%1 is missing; scripts/install-deps installs it").arg(tool)));
}

QString TestExportInterop::write(const grid::ExportSource &src, grid::ExportFileType type,
                                 const QString &name, const grid::PdfDocumentInfo &info)
{
    const QString path = m_dir.filePath(name);
    QString error;
    if (!grid::exportGridToFile(src, type, path, info, error))
        qWarning("%s", qPrintable(error));
    return path;
}

// The printout of a grid holding the source's texts, printed to a PDF file.
QString TestExportInterop::printToPdf(const grid::ExportSource &src, const QString &name, const QString &family)
{
    grid::Grid g;
    g.setColumnCount(src.columnCount());
    g.setRowCount(src.rowCount());
    g.setFixedRows(1);
    for (int r = 0; r < src.rowCount(); ++r)
        for (int c = 0; c < src.columnCount(); ++c)
            g.setCell(c, r, src.text(r, c));
    grid::PrintLayout layout;
    layout.footerCenter = layout.footerRight = grid::PrintField::None;
    for (int k : src.keyColumns())
        layout.keyColumns.append(src.text(0, k));
    if (!family.isEmpty()) {
        layout.cellFont.setFamily(family);
        layout.fixedFont.setFamily(family);
    }
    const QString pdf = m_dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    g.print(&printer, layout);
    return pdf;
}

// The document as LibreOffice prints it to PDF; empty when it could not.
QString TestExportInterop::libreOfficePdf(const QString &file, const QString &outDir)
{
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo-profile"))).toString();
    const QString out = m_dir.filePath(outDir);
    const QString pdf = out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
    QFile::remove(pdf);
    const Run r = run(QStringLiteral("/usr/bin/soffice"),
                      {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                       QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, file});
    if (r.exitCode != 0 || !QFileInfo::exists(pdf)) {
        qWarning("%s", r.err.constData());
        return {};
    }
    return pdf;
}

void TestExportInterop::libreOfficeReadsEveryDocument()
{
    const QString xls = write(m_src, grid::ExportFileType::Excel, QStringLiteral("noten.xls"));
    const QString doc = write(m_src, grid::ExportFileType::Word, QStringLiteral("word.doc"));
    const QString rtf = write(m_src, grid::ExportFileType::Rtf, QStringLiteral("rtf.rtf"));
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo-profile"))).toString();
    const QString out = m_dir.filePath(QStringLiteral("lo"));

    // Calc reads the workbook; the CSV filter writes comma-separated UTF-8.
    Run calc =
        run(QStringLiteral("/usr/bin/soffice"),
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
             QStringLiteral("--outdir"), out, xls});
    QVERIFY2(calc.exitCode == 0, calc.err.constData());
    const QList<QStringList> sheet = parseCsv(QString::fromUtf8(readAll(out + QStringLiteral("/noten.csv"))));
    QCOMPARE(sheet, sourceRows(m_src));

    // The text filter belongs to Writer: a file it converts was opened as a text document.
    Run writer = run(QStringLiteral("/usr/bin/soffice"),
                     {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                      QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                      QStringLiteral("--outdir"), out, doc, rtf});
    QVERIFY2(writer.exitCode == 0, writer.err.constData());
    // Writer writes one line per cell, a cell's own line breaks as further lines.
    QStringList expected;
    for (const QStringList &row : sourceRows(m_src))
        for (const QString &cell : row)
            expected += cell.split(QLatin1Char('\n'));
    while (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    for (const QString &base : {QStringLiteral("word"), QStringLiteral("rtf")}) {
        QString text = QString::fromUtf8(readAll(out + QLatin1Char('/') + base + QStringLiteral(".txt")));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList lines = text.remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        QCOMPARE(lines, expected);
    }

    // And it holds them as a table of the grid's shape.
    Run html = run(QStringLiteral("/usr/bin/soffice"),
                   {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"), QStringLiteral("html:HTML (StarWriter)"),
                    QStringLiteral("--outdir"), out, doc, rtf});
    QVERIFY2(html.exitCode == 0, html.err.constData());
    for (const QString &base : {QStringLiteral("word"), QStringLiteral("rtf")}) {
        const QString page =
            QString::fromUtf8(readAll(out + QLatin1Char('/') + base + QStringLiteral(".html")));
        QCOMPARE(page.count(QStringLiteral("<table")), 1);
        QCOMPARE(page.count(QStringLiteral("<tr")), m_src.rowCount());
        QCOMPARE(page.count(QStringLiteral("<td")), m_src.rowCount() * m_src.columnCount());
    }
}

void TestExportInterop::xlrdReadsValuesAndFormats()
{
    const QString xls = write(m_src, grid::ExportFileType::Excel, QStringLiteral("formate.xls"));
    Run r =
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(XlrdScript), xls});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject book = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(book.value("rows").toInt(), m_src.rowCount());
    QCOMPARE(book.value("cols").toInt(), m_src.columnCount());
    QVERIFY(book.value("gridlines").toBool());
    const QJsonArray cells = book.value("cells").toArray();
    auto cell = [&](int r, int c) { return cells.at(r).toArray().at(c).toObject(); };

    // Numbers where the grid shows a plain number, with its decimals as the format; text otherwise.
    for (int r = 0; r < m_src.rowCount(); ++r) {
        for (int c = 0; c < m_src.columnCount(); ++c) {
            const QString text = m_src.text(r, c);
            const QJsonObject x = cell(r, c);
            double value = 0;
            int decimals = 0;
            if (r > 0 && (text == "11" || text == "3" || text == "8,5" || text == "1" || text == "12,50")) {
                QCOMPARE(x.value("type").toString(), QStringLiteral("number"));
                QCOMPARE(x.value("value").toDouble(), QString(text).replace(',', '.').toDouble());
                QCOMPARE(x.value("format").toString(), text == "8,5"     ? QStringLiteral("0.0")
                                                       : text == "12,50" ? QStringLiteral("0.00")
                                                                         : QStringLiteral("General"));
            } else {
                QCOMPARE(x.value("type").toString(),
                         text.isEmpty() ? QStringLiteral("blank") : QStringLiteral("text"));
                if (!text.isEmpty())
                    QCOMPARE(x.value("value").toString(), text);
            }
            Q_UNUSED(value);
            Q_UNUSED(decimals);
            QCOMPARE(x.value("border").toArray(), QJsonArray({1, 1, 1, 1}));
        }
    }
    // Header: bold on grey. Row 1: bold 12 pt dark red on yellow, right-aligned.
    QVERIFY(cell(0, 2).value("bold").toBool());
    QCOMPARE(cell(0, 2).value("fill").toArray(), QJsonArray({224, 224, 224}));
    const QJsonObject red = cell(1, 1);
    QVERIFY(red.value("bold").toBool());
    QCOMPARE(red.value("points").toDouble(), 12.0);
    QCOMPARE(red.value("color").toArray(), QJsonArray({192, 0, 0}));
    QCOMPARE(red.value("fill").toArray(), QJsonArray({255, 255, 128}));
    QCOMPARE(red.value("halign").toInt(), 3);
    // A plain data cell has no fill and the default font.
    QVERIFY(cell(2, 0).value("fill").isNull());
    QVERIFY(!cell(2, 0).value("bold").toBool());
    QCOMPARE(cell(2, 0).value("font").toString(), QStringLiteral("Arial"));
    // The multi-line remark: italic Times 9 pt, wrapped, its row taller than the default.
    const QJsonObject wrapped = cell(4, 5);
    QVERIFY(wrapped.value("wrap").toBool());
    QVERIFY(wrapped.value("italic").toBool());
    QCOMPARE(wrapped.value("font").toString(), QStringLiteral("Times New Roman"));
    QCOMPARE(wrapped.value("points").toDouble(), 9.0);
    const QJsonArray heights = book.value("heights").toArray();
    QVERIFY(heights.at(4).toInt() > heights.at(2).toInt());
    // Column widths follow the grid's: 80, 160 and 220 pixels.
    const QJsonArray widths = book.value("widths").toArray();
    QCOMPARE(widths.at(0).toInt(), widths.at(2).toInt());
    QVERIFY(widths.at(1).toInt() > 2 * widths.at(0).toInt() - 400);
    QVERIFY(widths.at(5).toInt() > widths.at(1).toInt());
    QVERIFY(qAbs(widths.at(0).toInt() / 256.0 - 75 / 7.0) < 0.5);
}

void TestExportInterop::xlrdReadsLargeWorkbook()
{
    // A full sheet: more than 7 MB of records (the compound file needs DIFAT sectors) and
    // shared strings running over many CONTINUE records, some of them in UTF-16, one longer
    // than a whole record.
    QList<QStringList> rows{{"Nr", "Name", "Ort", "Wert", "Note", "A", "B", "C"}};
    const QString longText = QString(20000, QChar(0x0141)) + QStringLiteral("Ende");
    for (int r = 1; r < grid::XlsMaxRows; ++r)
        rows.append({QString::number(r), QStringLiteral("Schüler %1 – Ł").arg(r),
                     QStringLiteral("Straße %1").arg(r % 97), QStringLiteral("%1,25").arg(r % 1000),
                     QString::number(r % 6 + 1), QString::number(r * 3), QString::number(-r),
                     r == 40000 ? longText : QString()});
    const MemoryExportSource big(rows);
    const QString xls = write(big, grid::ExportFileType::Excel, QStringLiteral("gross.xls"));
    QVERIFY(QFileInfo(xls).size() > 7 * 1024 * 1024);
    const char *script = R"PY(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
pick = [0, 1, 2, 30000, 40000, 65535]
print(json.dumps({"rows": sheet.nrows, "cols": sheet.ncols,
                  "cells": [[sheet.cell_value(r, c) for c in range(sheet.ncols)] for r in pick]}))
)PY";
    Run r = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), xls});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject book = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(book.value("rows").toInt(), grid::XlsMaxRows);
    QCOMPARE(book.value("cols").toInt(), 8);
    const QJsonArray picked = book.value("cells").toArray();
    const int pick[] = {0, 1, 2, 30000, 40000, 65535};
    for (int i = 0; i < 6; ++i) {
        const QJsonArray got = picked.at(i).toArray();
        const QStringList &want = rows.at(pick[i]);
        for (int c = 0; c < 8; ++c) {
            const QJsonValue v = got.at(c);
            const QString text = v.isDouble()
                                     ? QString::number(v.toDouble(), 'f', c == 3 ? 2 : 0).replace('.', ',')
                                     : v.toString();
            QCOMPARE(text, c < want.size() ? want.at(c) : QString());
        }
    }
}

// A remark higher than a spreadsheet row may be goes on in the rows below its own: no row is
// higher than 409 points, the remark's column there holds its words in order and once each, the
// other cells there stay empty, and the next pupil's row follows.
void TestExportInterop::xlsLongTextGoesOnInRowsBelow()
{
    const QString remark = remarkInLines(6000, 4);
    MemoryExportSource src(
        {{"#", "Name", "Bemerkung"}, {"1", "Abel, Bert", remark}, {"2", "Zett, Zoe", "kurz"}});
    src.setColumnWidth(2, 400);
    const QString xls = write(src, grid::ExportFileType::Excel, QStringLiteral("fortsetzung.xls"));
    const Run r =
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(XlrdScript), xls});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject book = QJsonDocument::fromJson(r.out).object();
    const QJsonArray cells = book.value("cells").toArray();
    const QJsonArray heights = book.value("heights").toArray();
    const auto value = [&](int row, int column) {
        return cells.at(row).toArray().at(column).toObject().value("value").toVariant().toString();
    };
    for (qsizetype row = 0; row < heights.size(); ++row)
        QVERIFY2(heights.at(row).toInt() <= 409 * 20,
                 qPrintable(QStringLiteral("row %1: %2 twips").arg(row).arg(heights.at(row).toInt())));
    QCOMPARE(value(1, 1), QStringLiteral("Abel, Bert"));
    QString joined = value(1, 2);
    int row = 2;
    for (; row < cells.size() && value(row, 1).isEmpty(); ++row) {
        QVERIFY2(value(row, 0).isEmpty(), qPrintable(QStringLiteral("row %1").arg(row)));
        joined += QLatin1Char(' ') + value(row, 2);
    }
    QVERIFY2(row > 2, "the remark goes on in a row below its own");
    QCOMPARE(wordsOf(joined), wordsOf(remark));
    QCOMPARE(row, cells.size() - 1);
    QCOMPARE(value(row, 1), QStringLiteral("Zett, Zoe"));
    QCOMPARE(value(row, 2), QStringLiteral("kurz"));
}

void TestExportInterop::popplerReadsPdf()
{
    const grid::PdfDocumentInfo info{QStringLiteral("Standard PDF-Export: /tmp/noten.pdf"),
                                     QStringLiteral("GVQ-Tabrix Notenverwaltung")};
    const QString pdf = write(m_src, grid::ExportFileType::Pdf, QStringLiteral("noten.pdf"), info);
    Run meta = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
    QVERIFY2(meta.exitCode == 0, meta.err.constData());
    QMap<QString, QString> fields;
    for (const QString &line : QString::fromUtf8(meta.out).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    QCOMPARE(fields.value("Title"), info.title);
    QCOMPARE(fields.value("Author"), info.authorAndCreator);
    QCOMPARE(fields.value("Creator"), info.authorAndCreator);
    QVERIFY2(!meta.err.contains("rror"), meta.err.constData());

    Run text =
        run(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    const QString body = QString::fromUtf8(text.out);
    for (const QStringList &row : sourceRows(m_src))
        for (const QString &cellText : row)
            for (const QString &line : cellText.split(QLatin1Char('\n')))
                QVERIFY2(body.contains(line), qPrintable(line));
}

void TestExportInterop::pdfRepeatsHeaderOnEveryPage()
{
    QList<QStringList> rows{{"Klasse", "Name", "Bemerkung"}};
    for (int r = 1; r <= 150; ++r)
        rows.append(
            {QStringLiteral("10a"), QStringLiteral("Schüler %1").arg(r), QStringLiteral("Text %1").arg(r)});
    const MemoryExportSource src(rows);
    const QString pdf = write(src, grid::ExportFileType::Pdf, QStringLiteral("lang.pdf"),
                              {QStringLiteral("T"), QStringLiteral("A")});
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(pdf));
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("Bemerkung")),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
        all += pages[p];
    }
    // Every row once, none lost at a page break.
    for (int r = 1; r <= 150; ++r)
        QCOMPARE(all.count(QStringLiteral("Schüler %1\n").arg(r)) +
                     all.count(QStringLiteral("Schüler %1 ").arg(r)),
                 1);
}

// A grid wider than a portrait page, with more rows than one page holds: Writer, printing the
// document to PDF, shows every column on the page, none cut off at the right-hand edge.
void TestExportInterop::rtfAndWordFitThePage()
{
    const int columns = 14;
    const int rowCount = 120;
    QList<QStringList> rows{{}};
    for (int c = 1; c <= columns; ++c)
        rows[0].append(QStringLiteral("Kopf%1").arg(c, 2, 10, QLatin1Char('0')));
    for (int r = 1; r <= rowCount; ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c)
            row.append(QStringLiteral("W%1x%2").arg(r).arg(c));
        rows.append(row);
    }
    MemoryExportSource src(rows);
    for (int c = 0; c < columns; ++c)
        src.setColumnWidth(c, 70);
    const QStringList files{write(src, grid::ExportFileType::Word, QStringLiteral("breit-word.doc")),
                            write(src, grid::ExportFileType::Rtf, QStringLiteral("breit-rtf.rtf"))};
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo-profile"))).toString();
    const QString out = m_dir.filePath(QStringLiteral("lo-breit"));
    Run writer = run(QStringLiteral("/usr/bin/soffice"),
                     QStringList{QStringLiteral("-env:UserInstallation=") + profile,
                                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                 QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("--outdir"), out} +
                         files);
    QVERIFY2(writer.exitCode == 0, writer.err.constData());

    for (const QString &base : {QStringLiteral("breit-word"), QStringLiteral("breit-rtf")}) {
        const QString pdf = out + QLatin1Char('/') + base + QStringLiteral(".pdf");
        Run meta = run(QStringLiteral("/usr/bin/pdfinfo"), {pdf});
        QVERIFY2(meta.exitCode == 0, qPrintable(base + QString::fromUtf8(meta.err)));
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(base));
        // Landscape, as the grid is wider than a portrait page.
        const QRegularExpression sizeRe(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+)"),
                                        QRegularExpression::MultilineOption);
        const QRegularExpressionMatch size = sizeRe.match(QString::fromUtf8(meta.out));
        QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), meta.out.constData());
        const QString all = pages.join(QLatin1Char('\n'));
        // Every column's header and last value; no row lost.
        for (int c = 0; c < columns; ++c) {
            QVERIFY2(all.contains(rows.first()[c]), qPrintable(base + QLatin1Char(' ') + rows.first()[c]));
            QVERIFY2(all.contains(rows.last()[c]), qPrintable(base + QLatin1Char(' ') + rows.last()[c]));
        }
        for (int r = 1; r <= rowCount; ++r)
            QVERIFY2(all.contains(QRegularExpression(QStringLiteral("\\bW%1x14\\b").arg(r))),
                     qPrintable(base + QStringLiteral(" row %1").arg(r)));
    }
}

// A remark of 15,000 characters is taller than a page even in the whole width of one: it goes
// on over the next pages, each with the header row, and not a word of it is lost or doubled.
void TestExportInterop::pdfSplitsRowsTallerThanAPage()
{
    QStringList words;
    for (int i = 1; words.size() * 9 < 15000; ++i)
        words << QStringLiteral("Wort%1").arg(i, 4, 10, QLatin1Char('0'));
    MemoryExportSource src(
        {{"Name", "Bemerkung"}, {"Abel, Bert", words.join(QLatin1Char(' '))}, {"Zett, Anna", "kurz"}});
    src.setColumnWidth(0, 90);
    src.setColumnWidth(1, 60);
    grid::CellStyle wrapped;
    wrapped.wordWrap = true;
    src.setStyle(1, 1, wrapped);
    const QString pdf = write(src, grid::ExportFileType::Pdf, QStringLiteral("bemerkung.pdf"),
                              {QStringLiteral("T"), QStringLiteral("A")});
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(pdf));
    // The first page holds the start of the remark, not the header alone.
    QVERIFY2(pages.first().contains(words.first()), qPrintable(pages.first()));
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("Bemerkung")),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
        all += pages[p];
    }
    for (const QString &word : words)
        QVERIFY2(all.count(word) == 1, qPrintable(word));
    QVERIFY(all.contains(QStringLiteral("Zett, Anna")));
}

void TestExportInterop::readableWhateverTheCellsHold_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("output");
    for (const char *grid : {"remark of 2,000 characters", "every column, wide on screen, small font",
                             "wider than a landscape page", "row taller than a page"})
        for (const char *output : {"rtf", "word", "pdf", "print"})
            QTest::addRow("%s, %s", grid, output) << QString::fromLatin1(grid) << QString::fromLatin1(output);
}

// Whatever the cells hold, every word of the grid comes out whole, no two cells run together,
// every name stands on one line, no text is smaller than 7 points, and where the columns go
// on over further pages each page repeats the key columns. The files are read as a teacher
// would see them: the RTF and Word documents printed to PDF by LibreOffice, the PDF and the
// printout as they are, each read back by pdftotext.
void TestExportInterop::readableWhateverTheCellsHold()
{
    QFETCH(QString, grid);
    QFETCH(QString, output);
    MemoryExportSource src;
    double gridPoints = 10;
    if (grid.startsWith(QLatin1String("remark"))) {
        src = gradeTable(longRemark(2000), 9, 0);
        for (int c = 0; c < src.columnCount(); ++c)
            src.setColumnWidth(c, c == 12 ? 200 : 40);
    } else if (grid.startsWith(QLatin1String("every column"))) {
        src = gradeTable(QStringLiteral("arbeitet gut mit"), 9, 0);
        gridPoints = 5;
        for (int r = 1; r < src.rowCount(); ++r)
            for (int c = 0; c < src.columnCount(); ++c) {
                grid::CellStyle small;
                small.font = QFont(QStringLiteral("Arial"), 5);
                src.setStyle(r, c, small);
            }
        for (int c = 0; c < src.columnCount(); ++c)
            src.setColumnWidth(c, 120);
    } else if (grid.startsWith(QLatin1String("wider"))) {
        src = gradeTable(QStringLiteral("arbeitet gut mit"), 9, 24);
    } else {
        src = MemoryExportSource({{"#", "Name", "Bemerkung"}, {"1", "Abel, Bert", longRemark(15000)},
                                  {"2", "Zett, Zoe", "kurz"}});
        src.setKeyColumns({0, 1});
    }

    QString pdf;
    if (output == QLatin1String("pdf")) {
        pdf = write(src, grid::ExportFileType::Pdf, QStringLiteral("lesbar.pdf"), {"T", "A"});
    } else if (output == QLatin1String("print")) {
        grid::Grid g;
        g.setColumnCount(src.columnCount());
        g.setRowCount(src.rowCount());
        g.setFixedRows(1);
        for (int r = 0; r < src.rowCount(); ++r)
            for (int c = 0; c < src.columnCount(); ++c)
                g.setCell(c, r, src.text(r, c));
        grid::PrintLayout layout;
        layout.footerCenter = layout.footerRight = grid::PrintField::None;
        layout.cellFont.setPointSizeF(gridPoints);
        for (int k : src.keyColumns())
            layout.keyColumns.append(src.text(0, k));
        pdf = m_dir.filePath(QStringLiteral("druck.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        g.print(&printer, layout);
    } else {
        const bool word = output == QLatin1String("word");
        const QString file = write(src, word ? grid::ExportFileType::Word : grid::ExportFileType::Rtf,
                                   word ? QStringLiteral("lesbar.doc") : QStringLiteral("lesbar.rtf"));
        const QString profile = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("lo-profile"))).toString();
        const QString out = m_dir.filePath(QStringLiteral("lo-lesbar"));
        QFile::remove(out + QStringLiteral("/lesbar.pdf"));
        const Run writer = run(QStringLiteral("/usr/bin/soffice"),
                               {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                QStringLiteral("--convert-to"), QStringLiteral("pdf:writer_pdf_Export"),
                                QStringLiteral("--outdir"), out, file});
        QVERIFY2(writer.exitCode == 0, writer.err.constData());
        pdf = out + QStringLiteral("/lesbar.pdf");
    }
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY2(!words.isEmpty(), qPrintable(pdf));

    // Every word on paper is a whole word of a cell: a word broken inside, or two cells run
    // together ("1" and "7a" read as "17a"), is not.
    QHash<QString, int> want;
    for (int r = 0; r < src.rowCount(); ++r)
        for (int c = 0; c < src.columnCount(); ++c)
            for (const QString &w : wordsOf(src.text(r, c)))
                want[w] += r < src.fixedRowCount() ? 0 : 1;
    QHash<QString, int> got;
    for (const PdfWord &w : words) {
        QVERIFY2(want.contains(w.text), qPrintable(QStringLiteral("\"%1\" on page %2").arg(w.text).arg(w.page + 1)));
        ++got[w.text];
    }
    // And every word of every cell is there, none lost.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(got.value(it.key()) >= std::max(1, it.value()),
                 qPrintable(QStringLiteral("\"%1\": %2 of %3").arg(it.key()).arg(got.value(it.key())).arg(it.value())));

    // Every name stands whole on one line.
    const int name = int(sourceRows(src).first().indexOf(QStringLiteral("Name")));
    for (int r = src.fixedRowCount(); r < src.rowCount(); ++r) {
        const QStringList parts = wordsOf(src.text(r, name));
        bool found = false;
        for (qsizetype i = 0; !found && i + parts.size() <= words.size(); ++i) {
            found = true;
            for (qsizetype k = 0; found && k < parts.size(); ++k)
                found = words[i + k].text == parts[k] && qAbs(words[i + k].top - words[i].top) < 1;
        }
        QVERIFY2(found, qPrintable(src.text(r, name)));
    }

    // No text below 7 points. pdftotext's word box is as tall as the font's ascent and descent,
    // 1.117 times the size for Liberation Sans, which stands in for Arial.
    double smallest = 1e9;
    for (const PdfWord &w : words)
        smallest = std::min(smallest, w.height / 1.117);
    QVERIFY2(smallest >= 6.95, qPrintable(QString::number(smallest)));

    // Each page shows the header of the key columns (so every row on it says whose it is).
    // LibreOffice (7.4) does not repeat the header rows an RTF table marks (\trhdr, which Word
    // does): where a table goes on over pages it shows the header on its first page only. Each
    // column page is a table of its own, so there every page shows it.
    const int pages = words.last().page + 1;
    const bool headerOnce = !grid.startsWith(QLatin1String("wider")) &&
                            (output == QLatin1String("rtf") || output == QLatin1String("word"));
    for (int p = 0; p < (headerOnce ? 1 : pages); ++p)
        for (int k : src.keyColumns()) {
            bool onPage = false;
            for (const PdfWord &w : words)
                onPage = onPage || (w.page == p && w.text == src.text(0, k));
            QVERIFY2(onPage, qPrintable(QStringLiteral("%1 on page %2 of %3").arg(src.text(0, k)).arg(p + 1).arg(pages)));
        }
    if (grid.startsWith(QLatin1String("wider")) || grid.startsWith(QLatin1String("row taller")))
        QVERIFY2(pages > 1, qPrintable(pdf));
}

void TestExportInterop::pdfTextHoldsPlainLetters_data()
{
    QTest::addColumn<bool>("printout");
    QTest::addColumn<QString>("family");
    for (const char *family : {"DejaVu Sans", "Liberation Sans", "Liberation Serif"}) {
        QTest::addRow("pdf export, %s", family) << false << QString::fromLatin1(family);
        QTest::addRow("printout, %s", family) << true << QString::fromLatin1(family);
    }
}

// Names with "ff", "fi", "fl" and "ffi" are found in the PDF as they are spelt: its text layer
// holds the letters, not ligature characters.
void TestExportInterop::pdfTextHoldsPlainLetters()
{
    QFETCH(bool, printout);
    QFETCH(QString, family);
    const QStringList names{"Hoffmann, Jakob", "Pfeiffer, Fiona", "Waffler, Florian", "Schaffitzel, Effi"};
    QList<QStringList> rows{{"#", "Name", "Bemerkung"}};
    for (int i = 0; i < names.size(); ++i)
        rows.append({QString::number(i + 1), names.at(i), QStringLiteral("schafft effiziente Aufgaben")});
    MemoryExportSource src(rows);
    grid::CellStyle style;
    style.font = QFont(family, 10);
    for (int r = 0; r < src.rowCount(); ++r)
        for (int c = 0; c < src.columnCount(); ++c)
            src.setStyle(r, c, style);
    const QString pdf = printout ? printToPdf(src, QStringLiteral("buchstaben-druck.pdf"), family)
                                 : write(src, grid::ExportFileType::Pdf, QStringLiteral("buchstaben.pdf"), {"T", "A"});
    const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    for (const QString &name : names)
        QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" in:\n") + text));
    QVERIFY2(text.contains(QStringLiteral("schafft effiziente")), qPrintable(text));
}

void TestExportInterop::continuedRowRepeatsItsKeyCells_data()
{
    QTest::addColumn<bool>("printout");
    QTest::newRow("pdf export") << false;
    QTest::newRow("printout") << true;
}

// A row taller than a page goes on over further sheets; each of them shows the row's number
// and name again, so every sheet says whose remark it holds.
void TestExportInterop::continuedRowRepeatsItsKeyCells()
{
    QFETCH(bool, printout);
    MemoryExportSource src({{"#", "Klasse", "Name", "Bemerkung"},
                            {"17", "7a", "Hoang, Minh", longRemark(15000)},
                            {"18", "7a", "Zett, Zoe", "kurz"}});
    src.setKeyColumns({0, 1, 2});
    const QString pdf = printout ? printToPdf(src, QStringLiteral("fortsetzung-druck.pdf"))
                                 : write(src, grid::ExportFileType::Pdf, QStringLiteral("fortsetzung.pdf"), {"T", "A"});
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(pdf));
    // Every sheet but the last holds a part of the long row only.
    for (int p = 0; p + 1 < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("Hoang, Minh")),
                 qPrintable(QStringLiteral("page %1:\n%2").arg(p + 1).arg(pages[p])));
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\s)17(\\s|$)")).match(pages[p]).hasMatch(),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }
    QVERIFY(pages.last().contains(QStringLiteral("Zett, Zoe")));
}

void TestExportInterop::rtfColumnPagesStartNewPages_data()
{
    QTest::addColumn<bool>("word");
    QTest::newRow("rtf") << false;
    QTest::newRow("word") << true;
}

// A grid wider than a landscape page with a few rows: LibreOffice starts each column page on a
// page of its own, it does not run the second part on under the first.
void TestExportInterop::rtfColumnPagesStartNewPages()
{
    QFETCH(bool, word);
    const MemoryExportSource src = gradeTable(QStringLiteral("arbeitet gut mit"), 4, 24);
    const QString file = write(src, word ? grid::ExportFileType::Word : grid::ExportFileType::Rtf,
                               word ? QStringLiteral("spalten.doc") : QStringLiteral("spalten.rtf"));
    const QString pdf = libreOfficePdf(file, QStringLiteral("lo-spalten"));
    QVERIFY(!pdf.isEmpty());
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    const int pages = words.last().page + 1;
    QVERIFY2(pages >= 2, qPrintable(pdf));
    // Each page starts one part: the key columns' header once on every page.
    for (int p = 0; p < pages; ++p) {
        int headers = 0;
        for (const PdfWord &w : words)
            headers += w.page == p && w.text == QLatin1String("Klasse") ? 1 : 0;
        QVERIFY2(headers == 1, qPrintable(QStringLiteral("page %1 shows the header %2 times").arg(p + 1).arg(headers)));
    }
}

void TestExportInterop::excelPrintsReadablyOverPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<int>("partialGrades");
    QTest::addColumn<int>("remarkPixels");
    QTest::newRow("many rows") << 120 << "arbeitet gut mit" << 0 << 160;
    QTest::newRow("remark of 2,000 characters") << 30 << longRemark(2000) << 0 << 400;
    QTest::newRow("remark of two lines, wide on screen")
        << 30 << QStringLiteral("Zeile eins der Bemerkung\r\nZeile zwei der Bemerkung") << 0 << 1400;
    QTest::newRow("wider than a landscape page") << 30 << "arbeitet gut mit" << 24 << 160;
    // On screen the column is as wide as the remark's longest line. Beside two partial grades the
    // page leaves it the width of about 40 characters; beside three the sheet goes on over a
    // second page to the right, and the column is wider than a page.
    QTest::newRow("remark of 2,000 characters in four lines, beside two partial grades")
        << 30 << remarkInLines(2000, 4) << 2 << 2969;
    QTest::newRow("remark of 2,000 characters in four lines, beside three partial grades")
        << 30 << remarkInLines(2000, 4) << 3 << 2969;
    QTest::newRow("remark of 15,000 characters in four lines") << 30 << remarkInLines(15000, 4) << 0 << 400;
}

// The workbook as LibreOffice prints it: every word at least about 7 points high, as many pages
// as the rows need, the header row at the top of each, every row there.
void TestExportInterop::excelPrintsReadablyOverPages()
{
    QFETCH(int, rows);
    QFETCH(QString, remark);
    QFETCH(int, partialGrades);
    QFETCH(int, remarkPixels);
    MemoryExportSource src = gradeTable(remark, rows, partialGrades);
    // Widths as the grid fits them to its texts on screen; the remark's as the test gives it.
    const int pixels[] = {30, 60, 170, 90, 45, 40, 45, 45, 30, 35, 30, 45, 0, 30, 30, 50, 45, 50, 45};
    for (int c = 0; c < src.columnCount(); ++c)
        src.setColumnWidth(c, c == 12 ? remarkPixels : c < 19 ? pixels[c] : 100);
    grid::CellStyle wrapped;
    wrapped.wordWrap = remark.size() > 100;
    src.setStyle(3, 12, wrapped);
    const QString pdf = libreOfficePdf(write(src, grid::ExportFileType::Excel, QStringLiteral("druck.xls")),
                                       QStringLiteral("lo-xls"));
    QVERIFY(!pdf.isEmpty());
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    double smallest = 1e9;
    for (const PdfWord &w : words)
        smallest = std::min(smallest, w.height / 1.117);
    QVERIFY2(smallest >= 6.5, qPrintable(QString::number(smallest)));
    const int pages = words.last().page + 1;
    for (int p = 0; p < pages; ++p) {
        bool header = false;
        for (const PdfWord &w : words)
            header = header || (w.page == p && w.text == QLatin1String("Klasse"));
        QVERIFY2(header, qPrintable(QStringLiteral("header on page %1 of %2").arg(p + 1).arg(pages)));
    }
    if (rows > 60)
        QVERIFY2(pages > 1, qPrintable(pdf));
    // Every row's name, and every word of the remark as often as it holds it.
    QHash<QString, int> got;
    for (const PdfWord &w : words)
        ++got[w.text];
    QHash<QString, int> want;
    for (const QString &w : wordsOf(remark))
        ++want[w];
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(
            got.value(it.key()) >= it.value(),
            qPrintable(
                QStringLiteral("\"%1\": %2 of %3").arg(it.key()).arg(got.value(it.key())).arg(it.value())));
    for (int r = 1; r < src.rowCount(); ++r)
        QVERIFY2(got.contains(wordsOf(src.text(r, 2)).last()), qPrintable(src.text(r, 2)));
}

QTEST_MAIN(TestExportInterop)
#include "tst_exportinterop.moc"
