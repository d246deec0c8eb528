/*
 * Checks the grid export writers (CSV, HTML, RTF, XLS with its compound-file container, clipboard
 * and file export) by feeding in-memory sources to the grid functions and inspecting the bytes
 * they return or write. Most tests use the shared sample grade source; others build sources from
 * generated rows, so that sizes, widths and line breaks are known. Data-driven tests pair a
 * `_data` slot that adds rows with the test slot of the same name, which reads them with QFETCH.
 * File tests work in temporary directories and use a scoped file-size limit to make writes fail,
 * then check that the earlier file survives.
 */
#include "platform/grid/CompoundFile.h"
#include "platform/grid/ExportClipboard.h"
#include "platform/grid/ExportCsv.h"
#include "platform/grid/ExportFile.h"
#include "platform/grid/ExportHtml.h"
#include "platform/grid/ExportRtf.h"
#include "platform/grid/ExportXls.h"

#include "support/MemoryExportSource.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using testsupport::MemoryExportSource;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Files written by this process may grow to the given size only; writing beyond it fails
// with EFBIG like a full disk would, whoever runs the test.
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ handler before changing either. Only the soft limit is
    // lowered; the hard limit stays as it was, so the destructor may raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ is ignored before the limit drops, because its default action ends the process;
        // once it is ignored, an oversized write fails with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    // Restores the saved soft and hard limits first, and only then the old signal handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Returns a header row plus `rows` numbered data rows, so bigSource(5000) holds 5001 rows.
MemoryExportSource bigSource(int rows)
{
    QList<QStringList> data{{"Nr", "Text"}};
    for (int r = 0; r < rows; ++r)
        data.append({QString::number(r), QStringLiteral("Zeile %1 mit etwas Text").arg(r)});
    return MemoryExportSource(data);
}

// Sentences about a pupil, `length` characters in `lines` lines.
QString remarkOf(int length, int lines)
{
    QString text;
    // Appends numbered sentences until the text reaches at least `length` characters, then cuts it
    // to exactly `length`.
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("Satz %1 der Bemerkung über die Mitarbeit im Unterricht. ").arg(i);
    text = text.left(length);
    QStringList parts;
    // Ceiling division, so the pieces cover the whole text: 2000 characters in 4 lines gives a
    // step of 500, and 60 in 2 gives 30. Some lengths yield fewer pieces: 5 characters in 4 lines
    // gives a step of 2 and only 3 pieces. Trimming drops the spaces at the cuts, and CRLF joins
    // the pieces.
    const qsizetype step = (text.size() + lines - 1) / lines;
    for (qsizetype i = 0; i < text.size(); i += step)
        parts << text.mid(i, step).trimmed();
    return parts.join(QStringLiteral("\r\n"));
}

} // namespace

// Each private slot is one test; a slot ending in `_data` supplies the rows for the slot without
// that suffix.
class TestExportWriters : public QObject {
    Q_OBJECT

private slots:
    void csvIsSemicolonSeparatedAndQuoted();
    void htmlUsesEntitiesColoursAndFonts();
    void htmlWrapsLongTextsInAReadableColumn_data();
    void htmlWrapsLongTextsInAReadableColumn();
    void rtfHoldsOneTableRowPerGridRow();
    void xlsNumbers_data();
    void xlsNumbers();
    void xlsRefusesGridLargerThanASheet();
    void compoundFileLayout_data();
    void compoundFileLayout();
    void clipboardTextAndHtml();
    void failedWriteKeepsExistingFile_data();
    void failedWriteKeepsExistingFile();
    void unwritableTargetReportsReason();
    void emptyGrids_data();
    void emptyGrids();
};

void TestExportWriters::csvIsSemicolonSeparatedAndQuoted()
{
    const QByteArray csv = grid::gridToCsv(testsupport::sampleGradeSource());
    // CSV starts with a UTF-8 byte order mark, which is skipped before decoding.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    // Rows end in CRLF. A lone LF inside a quoted cell is not split here, so the two-line remark
    // stays one entry. The trailing CRLF leaves an empty last entry.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0), QStringLiteral("Klasse;Name;Fach;Note;Punkte;Bemerkung"));
    QCOMPARE(lines.at(1), QStringLiteral("10a;Müller, Jürgen;Deutsch;2+;11;Größe & <Stärke>"));
    // Cells containing a semicolon or quote are quoted, with inner quotes doubled; decimal commas
    // pass through unchanged.
    QCOMPARE(lines.at(2), QStringLiteral("10a;Øresund, Ærø;Mathe;3;8,5;\"\"\"zitiert\"\"; mit Semikolon\""));
    QCOMPARE(lines.at(3), QStringLiteral("10b;Łukasz Żółć;Englisch;1;12,50;"));
    QCOMPARE(lines.at(4), QStringLiteral("10b;Weiß, Änne;Physik;4-;007;\"erste Zeile\nzweite Zeile\""));
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.size(), 6);
}

void TestExportWriters::htmlUsesEntitiesColoursAndFonts()
{
    const QByteArray doc = grid::htmlDocument(testsupport::sampleGradeSource());
    // Every byte must be ASCII, so decoding as Latin-1 below cannot alter any character.
    for (char c : doc)
        QVERIFY2(uchar(c) < 128, "every character beyond ASCII must be an entity");
    const QString html = QString::fromLatin1(doc);
    QVERIFY(html.contains(QStringLiteral("M&uuml;ller, J&uuml;rgen")));
    QVERIFY(html.contains(QStringLiteral("Gr&ouml;&szlig;e &amp; &lt;St&auml;rke&gt;")));
    QVERIFY(html.contains(QStringLiteral("&#321;ukasz")));
    QVERIFY(html.contains(QStringLiteral("&quot;zitiert&quot;")));
    QVERIFY(html.contains(QStringLiteral("erste Zeile<br>zweite Zeile")));
    // Row 1 is bold dark red 12 pt on yellow, right-aligned.
    QVERIFY(html.contains(
        QStringLiteral("background-color:#FFFF80;color:#C00000;font-family:'Arial';font-size:12pt;"
                       "font-weight:bold;text-align:right;")));
    QVERIFY(html.contains(QStringLiteral("font-family:'Times New Roman';font-size:9pt;font-style:italic;")));
    // Five rows are a header plus four pupils; six header cells match the six columns.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 5);
    QCOMPARE(html.count(QStringLiteral("<th ")), 6);
    QVERIFY(html.contains(QStringLiteral("<col width=\"160\">")));
}

void TestExportWriters::htmlWrapsLongTextsInAReadableColumn_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<int>("remarkPixels");
    QTest::addColumn<bool>("wraps");
    // 2000 characters in 4 lines gives 500-character lines. A 2969-pixel screen column must still
    // shrink to at most 1000 pixels and wrap. A 60-character remark must keep a width of at least
    // min(1400, 280) = 280 and stay on one line.
    QTest::newRow("2,000 characters in four lines, as wide on screen as the longest")
        << remarkOf(2000, 4) << 2969 << true;
    QTest::newRow("2,000 characters on one line, narrow on screen") << remarkOf(2000, 1) << 200 << true;
    QTest::newRow("two short lines, wide on screen") << remarkOf(60, 2) << 1400 << false;
}

// A long remark wraps in a column no wider than a page can show; the short columns keep their
// widths from the grid and their texts on one line.
void TestExportWriters::htmlWrapsLongTextsInAReadableColumn()
{
    QFETCH(QString, remark);
    QFETCH(int, remarkPixels);
    QFETCH(bool, wraps);
    MemoryExportSource src(
        {{"Name", "Bemerkung", "Note"}, {"Abel, Bert", remark, "2"}, {"Zett, Zoe", "kurz", "3"}});
    src.setColumnWidth(0, 170);
    src.setColumnWidth(1, remarkPixels);
    src.setColumnWidth(2, 45);
    const QString html = QString::fromLatin1(grid::htmlDocument(src));

    QList<int> widths;
    static const QRegularExpression col(QStringLiteral("<col width=\"(\\d+)\">"));
    for (auto it = col.globalMatch(html); it.hasNext();)
        widths.append(it.next().captured(1).toInt());
    QCOMPARE(widths.size(), 3);
    QCOMPARE(widths.at(0), 170);
    QCOMPARE(widths.at(2), 45);
    // Caps the remark column at 1000 pixels, whatever its width in the grid.
    QVERIFY2(widths.at(1) <= 1000, qPrintable(QString::number(widths.at(1))));
    // Wide enough for a line of several words (a 10-point character is about 7 pixels wide).
    QVERIFY2(widths.at(1) >= std::min(remarkPixels, 40 * 7), qPrintable(QString::number(widths.at(1))));

    // The pupil's row: name and grade on one line, the remark wrapping when it is long.
    const QString row = html.section(QStringLiteral("<tr>"), 2, 2);
    // Section 0 is the text before the first `<tr>` and section 1 the header row, so section 2 is
    // Abel's row.
    QList<bool> noWrap;
    static const QRegularExpression cell(QStringLiteral("<td style=\"([^\"]*)\">"));
    for (auto it = cell.globalMatch(row); it.hasNext();)
        noWrap.append(it.next().captured(1).contains(QStringLiteral("white-space:nowrap")));
    // Name and grade always carry nowrap; the remark carries it only when it is not expected to
    // wrap.
    QCOMPARE(noWrap, (QList<bool>{true, !wraps, true}));
}

void TestExportWriters::rtfHoldsOneTableRowPerGridRow()
{
    const QByteArray rtf = grid::gridToRtf(testsupport::sampleGradeSource());
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // Five rows of six cells give 30 cell ends; exactly one row is marked as a repeating header.
    QCOMPARE(rtf.count("\\row\n"), 5);
    QCOMPARE(rtf.count("\\cell\n"), 30);
    QCOMPARE(rtf.count("\\trhdr"), 1);
    QVERIFY(rtf.contains("M\\u252?ller"));
    QVERIFY(rtf.contains("\\u321?ukasz"));
    QVERIFY(rtf.contains("erste Zeile\\line zweite Zeile"));
    // These colour table entries are the HTML colours #C00000 and #FFFF80 in decimal.
    QVERIFY(rtf.contains("\\red192\\green0\\blue0;"));
    QVERIFY(rtf.contains("\\red255\\green255\\blue128;"));
    // RTF font sizes are in half points, so 12 pt is \fs24.
    QVERIFY(rtf.contains("\\fs24\\cf"));
    QVERIFY(rtf.contains("Times New Roman;"));
    // Balanced braces show that every group opened in the document is closed.
    QCOMPARE(rtf.count('{'), rtf.count('}'));
    QCOMPARE(grid::rtfEscaped(QStringLiteral("a{b}\\c")), QStringLiteral("a\\{b\\}\\\\c"));
}

void TestExportWriters::xlsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    // Accepted: an optional minus, digits without a leading zero (except a lone 0 before the
    // comma), and an optional decimal comma with digits. The digit count after the comma is
    // returned as the number format.
    QTest::newRow("integer") << "12" << true << 12.0 << 0;
    QTest::newRow("zero") << "0" << true << 0.0 << 0;
    QTest::newRow("negative") << "-3" << true << -3.0 << 0;
    QTest::newRow("decimal comma") << "8,5" << true << 8.5 << 1;
    QTest::newRow("trailing zero kept as format") << "2,50" << true << 2.5 << 2;
    QTest::newRow("fraction below one") << "0,75" << true << 0.75 << 2;
    QTest::newRow("leading zero") << "007" << false << 0.0 << 0;
    QTest::newRow("grade with tendency") << "2+" << false << 0.0 << 0;
    QTest::newRow("thousands point") << "1.000" << false << 0.0 << 0;
    QTest::newRow("date") << "12.03.2024" << false << 0.0 << 0;
    QTest::newRow("empty") << "" << false << 0.0 << 0;
    QTest::newRow("blank around") << " 12" << false << 0.0 << 0;
    QTest::newRow("minus zero") << "-0" << false << 0.0 << 0;
    // Sixteen digits are refused as a number, so the text stays a text cell.
    QTest::newRow("too many digits") << "1234567890123456" << false << 0.0 << 0;
    QTest::newRow("comma without digits") << "3," << false << 0.0 << 0;
}

void TestExportWriters::xlsNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    QFETCH(int, decimals);
    // Sentinels that a correct call overwrites; they are compared only for accepted texts.
    double gotValue = -99;
    int gotDecimals = -1;
    QCOMPARE(grid::xlsNumberFromText(text, gotValue, gotDecimals), number);
    if (number) {
        QCOMPARE(gotValue, value);
        QCOMPARE(gotDecimals, decimals);
    }
}

void TestExportWriters::xlsRefusesGridLargerThanASheet()
{
    // Header plus XlsMaxRows data rows is one row too many; the error names the total, header
    // included.
    const MemoryExportSource big = bigSource(grid::XlsMaxRows); // plus the header row
    QByteArray workbook;
    QString error;
    QVERIFY(!grid::gridToXls(big, workbook, error));
    QVERIFY(error.contains(QStringLiteral("65537 Zeilen")));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("gross.xls"));
    // Refusing the grid must leave the earlier file untouched, not truncated.
    writeFile(target, "alt");
    QVERIFY(!grid::exportGridToFile(big, grid::ExportFileType::Excel, target, {}, error));
    QCOMPARE(readFile(target), QByteArray("alt"));
}

void TestExportWriters::compoundFileLayout_data()
{
    QTest::addColumn<int>("streamSize");
    // Sectors are 512 bytes, and one FAT sector holds 128 four-byte entries. 127 sectors of stream
    // stays just inside one FAT sector. 8 MiB is 16384 sectors, needing 128 FAT sectors, more than
    // the header's 109 slots.
    QTest::newRow("shorter than the mini-stream cutoff") << 100;
    QTest::newRow("one sector short of a FAT sector's reach") << 127 * 512;
    // More than 109 FAT sectors: the allocation table needs DIFAT sectors.
    QTest::newRow("needs the DIFAT chain") << 8 * 1024 * 1024;
}

void TestExportWriters::compoundFileLayout()
{
    QFETCH(int, streamSize);
    QByteArray stream(streamSize, '\0');
    // The pattern shifts with each sector index, so sectors read back in the wrong order would not
    // match.
    for (int i = 0; i < streamSize; ++i)
        stream[i] = char(i * 7 + i / 512);
    const QByteArray file = grid::compoundFileWithStream(QStringLiteral("Workbook"), stream);
    QCOMPARE(file.size() % 512, 0);
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    // Header fields: FAT sector count at 44, directory start at 48, first DIFAT sector at 68,
    // DIFAT count at 72, and the first 109 FAT sector numbers from 76. Sector n starts at byte 512
    // + n * 512, after the header.
    const quint32 fatSectors = u32(44);
    const quint32 dirStart = u32(48);
    const quint32 difatCount = u32(72);
    // Gather the FAT sector list from the header and the DIFAT chain.
    QList<quint32> fatList;
    for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(u32(76 + i * 4));
    quint32 difat = u32(68);
    for (quint32 d = 0; d < difatCount; ++d) {
        // A DIFAT sector lists 127 FAT sectors; its last entry, at 127 * 4, gives the next DIFAT
        // sector.
        for (int i = 0; i < 127 && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(u32(512 + qsizetype(difat) * 512 + i * 4));
        difat = u32(512 + qsizetype(difat) * 512 + 127 * 4);
    }
    QCOMPARE(quint32(fatList.size()), fatSectors);
    // DIFAT sectors must appear exactly when the stream exceeds what 109 FAT sectors of 128
    // entries can map.
    QCOMPARE(difatCount > 0, streamSize > 109 * 128 * 512);
    auto fatEntry = [&](quint32 sector) {
        // The entry for a sector lives in FAT sector sector / 128 at slot sector % 128: sector 300
        // is in the third FAT sector, slot 44.
        const quint32 fs = fatList.at(sector / 128);
        return u32(512 + qsizetype(fs) * 512 + (sector % 128) * 4);
    };
    // The directory names the stream; following its chain gives the bytes back.
    const qsizetype dir = 512 + qsizetype(dirStart) * 512;
    // Entry 0 of the directory is the root; entry 1 at offset 128 names the stream in UTF-16, with
    // its start sector at 116 and its size at 120.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + dir + 128), 8),
             QStringLiteral("Workbook"));
    const quint32 size = u32(dir + 128 + 120);
    // Short streams are padded to 4096 bytes, so even 100 bytes sit in regular sectors and the FAT
    // chain below reaches them.
    QCOMPARE(size, quint32(std::max(streamSize, 4096)));
    QByteArray back;
    // 0xFFFFFFFE ends a chain.
    for (quint32 s = u32(dir + 128 + 116); s != 0xFFFFFFFE; s = fatEntry(s))
        back += file.mid(512 + qsizetype(s) * 512, 512);
    // The last sector is padded, so only the first streamSize bytes are compared.
    QCOMPARE(back.left(streamSize), stream);
    // Each FAT sector must be marked 0xFFFFFFFD in the table itself.
    for (quint32 fs : fatList)
        QCOMPARE(fatEntry(fs), 0xFFFFFFFDu);
}

void TestExportWriters::clipboardTextAndHtml()
{
    const MemoryExportSource src = testsupport::sampleGradeSource();
    // Plain-text copy uses tabs and LF row ends; a multi-line cell is quoted.
    grid::copyGridAsText(src);
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith(
        QStringLiteral("Klasse\tName\tFach\tNote\tPunkte\tBemerkung\n10a\tMüller, Jürgen\t")));
    QVERIFY(text.contains(QStringLiteral("\t\"erste Zeile\nzweite Zeile\"\n")));

    grid::copyGridAsHtml(src);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains(QStringLiteral("M&uuml;ller")));
    QVERIFY(data->html().contains(QStringLiteral("<table")));
}

void TestExportWriters::failedWriteKeepsExistingFile_data()
{
    // Types travel as int so the enum needs no metatype registration for QFETCH.
    QTest::addColumn<int>("type");
    QTest::newRow("csv") << int(grid::ExportFileType::Csv);
    QTest::newRow("html") << int(grid::ExportFileType::Html);
    QTest::newRow("xls") << int(grid::ExportFileType::Excel);
}

void TestExportWriters::failedWriteKeepsExistingFile()
{
    QFETCH(int, type);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("noten.out"));
    const QByteArray old = "die alte Datei\n";
    writeFile(target, old);
    QString error;
    {
        // 16 KiB is far below a 5000-row export, so every format hits the limit mid-write. The
        // scope lifts the limit before the checks and the second export.
        FileSizeLimit limit(16 * 1024);
        QVERIFY(!grid::exportGridToFile(bigSource(5000), grid::ExportFileType(type), target, {}, error));
    }
    QVERIFY(!error.isEmpty());
    QVERIFY(error.contains(target));
    QCOMPARE(readFile(target), old);
    // Only the original file may remain; no partial or auxiliary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("noten.out")});

    // Without the limit the same export replaces the file.
    QVERIFY2(grid::exportGridToFile(bigSource(5000), grid::ExportFileType(type), target, {}, error),
             qPrintable(error));
    // The unlimited export exceeds 16 KiB, showing that the size limit alone caused the failure.
    QVERIFY(readFile(target).size() > 16 * 1024);
}

void TestExportWriters::unwritableTargetReportsReason()
{
    QTemporaryDir dir;
    QString error;
    // The parent folder does not exist, so the target cannot be opened; the error must name the
    // file and nothing may be created.
    const QString target = dir.filePath(QStringLiteral("fehlt/noten.csv"));
    QVERIFY(!grid::exportGridToFile(testsupport::sampleGradeSource(), grid::ExportFileType::Csv, target, {},
                                    error));
    QVERIFY(error.contains(QStringLiteral("noten.csv")));
    QVERIFY(!QFile::exists(target));
}

void TestExportWriters::emptyGrids_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    // Zero rows means no header at all; one row is a header with no data, for each of the six
    // formats.
    for (int rows : {0, 1}) {
        const char *what = rows ? "header only" : "nothing";
        QTest::addRow("html, %s", what) << int(grid::ExportFileType::Html) << rows;
        QTest::addRow("word, %s", what) << int(grid::ExportFileType::Word) << rows;
        QTest::addRow("excel, %s", what) << int(grid::ExportFileType::Excel) << rows;
        QTest::addRow("csv, %s", what) << int(grid::ExportFileType::Csv) << rows;
        QTest::addRow("rtf, %s", what) << int(grid::ExportFileType::Rtf) << rows;
        QTest::addRow("pdf, %s", what) << int(grid::ExportFileType::Pdf) << rows;
    }
}

void TestExportWriters::emptyGrids()
{
    QFETCH(int, type);
    QFETCH(int, rows);
    QList<QStringList> data;
    if (rows)
        data.append(QStringList{"Klasse", "Name"});
    const MemoryExportSource src(data);
    QByteArray content;
    QString error;
    QVERIFY2(grid::renderGrid(src, grid::ExportFileType(type), {QStringLiteral("T"), QStringLiteral("A")},
                              content, error),
             qPrintable(error));
    // Every format must produce some bytes even when the grid has nothing to show.
    QVERIFY(!content.isEmpty());
}

// Generates main with the application object the clipboard test needs; the moc include supplies
// the Q_OBJECT code for the class defined in this file.
QTEST_MAIN(TestExportWriters)
#include "tst_exportwriters.moc"
