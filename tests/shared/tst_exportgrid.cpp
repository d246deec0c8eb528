/*
 * Drives ExportGrid from start to end. An ExportFormatScript plays the format dialog from a queue
 * of answers and records the preset each dialog was opened with. A ScriptedMessages records every
 * message box and can supply answers, and the global ExportFormat carries the last choice from one
 * call to the next. Each test builds both scripts, calls ExportGrid, then checks the written
 * files, the clipboard, the messages and what ExportFormat holds. init clears ExportFormat before
 * every test so that no remembered choice leaks into the next test.
 */
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Export.h"

#include "support/ExportScript.h"
#include "support/MemoryExportSource.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using testsupport::MemoryExportSource;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// A grid that notes the screen cursor each time a writer reads one of its cells.
class CursorWatchingSource : public MemoryExportSource {
public:
    using MemoryExportSource::MemoryExportSource;
    // Records the cursor before handing on, so a test sees every cursor shape that was active
    // while a writer read the grid; -1 stands for no override cursor.
    QString text(int row, int column) const override
    {
        const QCursor *c = QGuiApplication::overrideCursor();
        shapes.insert(c ? int(c->shape()) : -1);
        return MemoryExportSource::text(row, column);
    }
    // This is mutable because text() is const; the set keeps each shape once, so a single entry
    // means every read saw the same shape.
    mutable QSet<int> shapes;
};

// True when any shown message is the save confirmation, in any position, so tests can check that
// it is absent after a failure.
bool confirmedSave(const ScriptedMessages &msgs)
{
    for (const ShownMessage &m : msgs.shown())
        if (m.Instruction == QStringLiteral("Daten wurden gespeichert"))
            return true;
    return false;
}

} // namespace

class TestExportGrid : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstExportShowsEmptyDialogAndBlankExportsNothing();
    void nameWithoutExtensionGetsOneAndIsRemembered_data();
    void nameWithoutExtensionGetsOneAndIsRemembered();
    void csvWritesSemicolonLines();
    void closeBoxExportsNothingAfterAnExport();
    void fileInUseIsNotWritten();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void clipboardFormats_data();
    void clipboardFormats();
    void writerErrorShowsItsTextWithoutConfirmation();
    void givenFormatAndNameNeedNoDialog();
    void pdfCarriesTitleAuthorAndCreator();
    void realGridExportsWhatTheTeacherSees();
    void longExportShowsWaitCursor_data();
    void longExportShowsWaitCursor();

private:
    // Lives as long as the test object, so all test functions share it; tests that reuse a file
    // name remove the file themselves.
    QTemporaryDir m_dir;
    MemoryExportSource m_src = testsupport::sampleGradeSource();
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestExportGrid::init()
{
    // Resets to a default value with a null Format and an empty FileName, which is the preset the
    // first dialog must receive.
    ExportFormat = tExportFormat{};
}

void TestExportGrid::firstExportShowsEmptyDialogAndBlankExportsNothing()
{
    ExportFormatScript dialog;
    // A blank format with no name means nothing was chosen: ExportGrid returns false and shows no
    // message, but it still stores the blank format.
    dialog.answers.append({QLatin1Char(' '), QString()});
    ScriptedMessages msgs;
    QVERIFY(!ExportGrid(m_src));
    QCOMPARE(dialog.presets.size(), 1);
    QVERIFY(dialog.presets.at(0).Format.isNull());
    QVERIFY(dialog.presets.at(0).FileName.isEmpty());
    QVERIFY(msgs.shown().isEmpty());
    QCOMPARE(ExportFormat.Format, QChar(' '));
}

void TestExportGrid::nameWithoutExtensionGetsOneAndIsRemembered_data()
{
    QTest::addColumn<QChar>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("html") << QChar('H') << ".htm" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("word") << QChar('W') << ".doc" << QByteArray("{\\rtf1");
    QTest::newRow("excel") << QChar('E') << ".xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // The csv writer puts three bytes before the header; later tests skip them with mid(3).
    QTest::newRow("csv") << QChar('C') << ".csv" << QByteArray("\xEF\xBB\xBFKlasse;");
    QTest::newRow("rtf") << QChar('R') << ".rtf" << QByteArray("{\\rtf1");
    QTest::newRow("pdf") << QChar('P') << ".pdf" << QByteArray("%PDF-");
}

void TestExportGrid::nameWithoutExtensionGetsOneAndIsRemembered()
{
    QFETCH(QChar, format);
    QFETCH(QString, extension);
    QFETCH(QByteArray, magic);
    // The name has no extension, so the writer appends the one for the format, e.g. export-C
    // becomes export-C.csv, and the bare name must not appear on disk.
    const QString base = path(QStringLiteral("export-") + format);
    ExportFormatScript dialog;
    dialog.answers.append({format, base});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(m_src));
    QVERIFY(readFile(base + extension).startsWith(magic));
    QVERIFY(!QFile::exists(base));
    // The remembered choice holds the name with its extension, not the name as it was typed.
    QCOMPARE(ExportFormat, (tExportFormat{format, base + extension}));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.last().Title, QStringLiteral("Datenexport"));
    QCOMPARE(msgs.last().Instruction, QStringLiteral("Daten wurden gespeichert"));
    QCOMPARE(msgs.last().Content, base + extension);
    QCOMPARE(msgs.last().Kind, MsgKind::Information);
    QCOMPARE(msgs.last().Buttons, MsgButton::OK);

    // The next export, of any grid, starts with that choice.
    ExportGrid(MemoryExportSource({{"A"}, {"1"}}));
    QCOMPARE(dialog.presets.size(), 2);
    QCOMPARE(dialog.presets.at(1), (tExportFormat{format, base + extension}));
}

void TestExportGrid::csvWritesSemicolonLines()
{
    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('C'), path(QStringLiteral("noten.csv"))});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(m_src));
    const QStringList lines =
        QString::fromUtf8(readFile(path(QStringLiteral("noten.csv"))).mid(3)).split("\r\n");
    QCOMPARE(lines.at(0), QStringLiteral("Klasse;Name;Fach;Note;Punkte;Bemerkung"));
    // A field with a comma, an ampersand or angle brackets is written as it is, without quotes or
    // escaping, and each line ends in CRLF.
    QCOMPARE(lines.at(1), QStringLiteral("10a;Müller, Jürgen;Deutsch;2+;11;Größe & <Stärke>"));
}

void TestExportGrid::closeBoxExportsNothingAfterAnExport()
{
    const QString target = path(QStringLiteral("zuletzt.csv"));
    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('C'), target});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(m_src));
    QFile::remove(target);
    // Cleared so the checks below see only the messages of the second call.
    msgs.clear();
    // No answer left: the dialog is closed with its close box.
    QVERIFY(!ExportGrid(m_src));
    QCOMPARE(dialog.presets.last(), (tExportFormat{QLatin1Char('C'), target}));
    QVERIFY(!QFile::exists(target));
    QVERIFY(msgs.shown().isEmpty());
    // A close box stores '~' as the format but keeps the last file name.
    QCOMPARE(ExportFormat.Format, QChar('~'));
    QCOMPARE(ExportFormat.FileName, target);
}

void TestExportGrid::fileInUseIsNotWritten()
{
    const QString target = path(QStringLiteral("offen.xls"));
    writeFile(target, "in Benutzung");
    // Another program holds the file with an exclusive lock.
    const int fd = ::open(QFile::encodeName(target).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    // LOCK_NB makes this fail at once if the lock cannot be taken, so a busy file shows up as a
    // test failure instead of a hang.
    QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('E'), target});
    ScriptedMessages msgs;
    // The descriptor is closed before any check, because a failing QVERIFY returns from the
    // function and would leave the lock held.
    const bool exported = ExportGrid(m_src);
    ::close(fd);
    QVERIFY(!exported);
    QCOMPARE(readFile(target), QByteArray("in Benutzung"));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.last().Title, QStringLiteral("Konflikt"));
    QCOMPARE(msgs.last().Instruction, QStringLiteral("Fehler: Gemeinsamer Dateizugriff!"));
    QVERIFY(!confirmedSave(msgs));
}

void TestExportGrid::overwriteQuestion_data()
{
    QTest::addColumn<QChar>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    // Only Excel and RTF ask before they replace an existing file; the other four overwrite
    // without a question, so their answer column is unused.
    QTest::newRow("excel, yes") << QChar('E') << "da.xls" << true << MsgResult::Yes << true;
    QTest::newRow("excel, no") << QChar('E') << "da.xls" << true << MsgResult::No << false;
    QTest::newRow("rtf, yes") << QChar('R') << "da.rtf" << true << MsgResult::Yes << true;
    QTest::newRow("rtf, no") << QChar('R') << "da.rtf" << true << MsgResult::No << false;
    QTest::newRow("html without asking") << QChar('H') << "da.htm" << false << 0 << true;
    QTest::newRow("word without asking") << QChar('W') << "da.doc" << false << 0 << true;
    QTest::newRow("csv without asking") << QChar('C') << "da.csv" << false << 0 << true;
    QTest::newRow("pdf without asking") << QChar('P') << "da.pdf" << false << 0 << true;
}

void TestExportGrid::overwriteQuestion()
{
    QFETCH(QChar, format);
    QFETCH(QString, name);
    QFETCH(bool, asks);
    QFETCH(int, answer);
    QFETCH(bool, written);
    const QString target = path(name);
    writeFile(target, "alt");
    ExportFormatScript dialog;
    dialog.answers.append({format, target});
    ScriptedMessages msgs;
    // The queued answer goes to the Yes/No question; after No nothing is written and no
    // confirmation follows.
    if (asks)
        msgs.answer(answer);
    QCOMPARE(ExportGrid(m_src), written);
    QCOMPARE(readFile(target) != QByteArray("alt"), written);
    if (asks) {
        const ShownMessage &q = msgs.shown().first();
        QCOMPARE(q.Instruction, QStringLiteral("Exportdatei '") + target +
                                    QStringLiteral("' bereits vorhanden - Überschreiben?"));
        QCOMPARE(q.Buttons, MsgButton::YesNo);
    }
    // For example, excel with yes shows the question and the confirmation, 2 messages; excel with
    // no shows only the question, 1; csv shows only the confirmation, 1.
    QCOMPARE(msgs.shown().size(), (asks ? 1 : 0) + (written ? 1 : 0));
    QCOMPARE(confirmedSave(msgs), written);
    QFile::remove(target);
}

void TestExportGrid::clipboardFormats_data()
{
    QTest::addColumn<QChar>("format");
    QTest::addColumn<bool>("viaDialog");
    QTest::newRow("html, given") << QChar('X') << false;
    QTest::newRow("text, given") << QChar('Z') << false;
    QTest::newRow("html, chosen") << QChar('X') << true;
    QTest::newRow("text, chosen") << QChar('Z') << true;
}

void TestExportGrid::clipboardFormats()
{
    QFETCH(QChar, format);
    QFETCH(bool, viaDialog);
    QGuiApplication::clipboard()->clear();
    // A csv file is preset as the last choice; the clipboard formats must not create it.
    ExportFormat = {QLatin1Char('C'), path(QStringLiteral("bleibt.csv"))};
    ExportFormatScript dialog;
    dialog.answers.append({format, ExportFormat.FileName});
    ScriptedMessages msgs;
    // The two-argument call takes the format as given and opens no dialog, which the preset count
    // of 0 confirms.
    QVERIFY(viaDialog ? ExportGrid(m_src) : ExportGrid(m_src, format));
    QCOMPARE(dialog.presets.size(), viaDialog ? 1 : 0);
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.last().Instruction, QStringLiteral("Daten wurden in die Zwischenablage kopiert"));
    QCOMPARE(msgs.last().Kind, MsgKind::Information);
    QVERIFY(!QFile::exists(ExportFormat.FileName));
    QCOMPARE(ExportFormat.Format, format);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (format == QLatin1Char('X')) {
        QVERIFY(data->hasHtml());
        // X puts HTML on the clipboard with umlauts as named entities; Z puts plain text with
        // tab-separated cells.
        QVERIFY(data->html().contains(QStringLiteral("M&uuml;ller, J&uuml;rgen")));
    } else {
        QVERIFY(data->text().startsWith(QStringLiteral("Klasse\tName\t")));
        QVERIFY(data->text().contains(QStringLiteral("Müller, Jürgen")));
    }
}

void TestExportGrid::writerErrorShowsItsTextWithoutConfirmation()
{
    // A full disk: this process may write no file larger than 8 KB.
    const QString target = path(QStringLiteral("voll.htm"));
    writeFile(target, "alt");
    QList<QStringList> rows{{"Nr"}};
    for (int r = 0; r < 3000; ++r)
        rows.append({QStringLiteral("Zeile %1").arg(r)});
    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('H'), target});
    ScriptedMessages msgs;
    // RLIMIT_FSIZE caps any file this process writes at 8192 bytes, and ignoring SIGXFSZ makes a
    // write past that cap fail with an error instead of ending the process; 3000 rows of text go
    // well past the cap.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool exported = ExportGrid(MemoryExportSource(rows));
    // The limit and the signal handler are restored right after the call, before any check can
    // return early, so later tests write normally.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!exported);
    // The old content survives, and no other file with voll in its name is left, hidden ones
    // included, so a failed write leaves no partial file behind.
    QCOMPARE(readFile(target), QByteArray("alt"));
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.last().Kind, MsgKind::Error);
    QVERIFY(msgs.last().Content.contains(target));
    // The cause is named in German.
    QVERIFY2(msgs.last().Content.contains(QStringLiteral("Auf dem Datenträger ist nicht genug Platz.")),
             qPrintable(msgs.last().Content));
    QVERIFY(!confirmedSave(msgs));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("voll")),
             QStringList{QStringLiteral("voll.htm")});

    // A grid larger than an Excel sheet: the writer's own reason.
    rows.clear();
    // 65537 one-column rows go past the row count of an Excel sheet, so the Excel writer refuses
    // the grid itself and creates no file.
    for (int r = 0; r < 65537; ++r)
        rows.append({QString::number(r)});
    // The script uses its answers in order, so this new answer serves the next call.
    dialog.answers.append({QLatin1Char('E'), path(QStringLiteral("gross.xls"))});
    msgs.clear();
    QVERIFY(!ExportGrid(MemoryExportSource(rows)));
    QCOMPARE(msgs.shown().size(), 1);
    QVERIFY(msgs.last().Content.contains(QStringLiteral("zu groß für das Excel-Format")));
    QVERIFY(!QFile::exists(path(QStringLiteral("gross.xls"))));
}

void TestExportGrid::givenFormatAndNameNeedNoDialog()
{
    ExportFormatScript dialog;
    ScriptedMessages msgs;
    // With the format and name given there is no dialog, the extension is still appended, and the
    // full name is remembered.
    QVERIFY(ExportGrid(m_src, QLatin1Char('R'), path(QStringLiteral("direkt"))));
    QVERIFY(dialog.presets.isEmpty());
    QVERIFY(readFile(path(QStringLiteral("direkt.rtf"))).startsWith("{\\rtf1"));
    QCOMPARE(ExportFormat, (tExportFormat{QLatin1Char('R'), path(QStringLiteral("direkt.rtf"))}));
    // An invalid name writes nothing and confirms nothing.
    msgs.clear();
    // A name in a directory that does not exist returns false and shows no message at all, neither
    // an error nor a confirmation.
    QVERIFY(!ExportGrid(m_src, QLatin1Char('C'), QStringLiteral("/kein/ordner/x.csv")));
    QVERIFY(msgs.shown().isEmpty());
}

void TestExportGrid::pdfCarriesTitleAuthorAndCreator()
{
    const QString target = path(QStringLiteral("noten.pdf"));
    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('P'), target});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(m_src));
    QProcess info;
    info.start(QStringLiteral("/usr/bin/pdfinfo"), {target});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo prints one 'Name: value' line for each field; the pattern anchors at each line start
    // through MultilineOption and captures everything after the colon and the spaces.
    auto field = [&](const QString &name) {
        const QRegularExpression re(QStringLiteral("^") + name + QStringLiteral(":\\s+(.*)$"),
                                    QRegularExpression::MultilineOption);
        return re.match(out).captured(1);
    };
    QCOMPARE(field("Title"), QStringLiteral("Standard PDF-Export: ") + target);
    QCOMPARE(field("Author"), PdfExportAutor);
    QCOMPARE(field("Creator"), PdfExportAutor);
}

void TestExportGrid::realGridExportsWhatTheTeacherSees()
{
    grid::Grid g;
    g.setColumnCount(4);
    g.setRowCount(5);
    g.setFixedRows(1);
    const QList<QStringList> cells{{"Klasse", "ID", "Name", "Note"},
                                   {"10a", "1", "Müller", "2"},
                                   {"10b", "2", "Meier", "3"},
                                   {"10a", "3", "Schulz", "1"},
                                   {"10a", "4", "Weiß", "4"}};
    // Row 0 is the fixed header; setCell takes the column first, then the row.
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 4; ++c)
            g.setCell(c, r, cells[r][c]);
    // Sorting moves the rows themselves, so the callback finds its row by content.
    g.setCellCallback([&g](grid::CellLook &look) {
        // Looks up the name in column 2 of the row being drawn, so after sorting the text and
        // green background still land on Schulz's grade.
        if (look.column == 3 && g.cell(2, look.row) == QStringLiteral("Schulz")) {
            look.text = QStringLiteral("1 (sehr gut)");
            look.style.background = QColor(0x00, 0x80, 0x00);
        }
    });
    g.setColumnHidden(1, true); // the key column stays hidden
    g.moveColumn(3, 0);         // the grade in front
    // Keeps the rows whose column 0 is 10a and drops Meier of 10b: 3 of the 4 data rows remain.
    g.addFilter({0, QStringLiteral("10a"), false, {}});
    g.setFilterActive(true);
    // With the hidden ID left out, the grade moved to the front and the rows ordered Weiß, Schulz,
    // Müller, the result is the csv expected below.
    g.sortByColumn(2, false); // names descending
    // One export source serves both exports below, and each reads the grid with its filter, order
    // and callback in place.
    const std::unique_ptr<grid::ExportSource> source = g.exportSource();

    ExportFormatScript dialog;
    dialog.answers.append({QLatin1Char('C'), path(QStringLiteral("sichtbar.csv"))});
    dialog.answers.append({QLatin1Char('H'), path(QStringLiteral("sichtbar.htm"))});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(*source));
    const QString csv = QString::fromUtf8(readFile(path(QStringLiteral("sichtbar.csv"))).mid(3));
    QCOMPARE(csv,
             QStringLiteral("Note;Klasse;Name\r\n4;10a;Weiß\r\n1 (sehr gut);10a;Schulz\r\n2;10a;Müller\r\n"));
    // The second queued answer makes this an HTML export, which must carry the callback's
    // background colour as an inline style.
    QVERIFY(ExportGrid(*source));
    QVERIFY(
        readFile(path(QStringLiteral("sichtbar.htm"))).contains("background-color:#008000;color:#000000;"));
}

void TestExportGrid::longExportShowsWaitCursor_data()
{
    QTest::addColumn<QChar>("format");
    QTest::newRow("pdf") << QChar('P');
    QTest::newRow("excel") << QChar('E');
    QTest::newRow("clipboard") << QChar('Z');
}

// While a writer reads the grid the wait cursor shows; the messages afterwards have the normal
// cursor again.
void TestExportGrid::longExportShowsWaitCursor()
{
    QFETCH(QChar, format);
    QList<QStringList> rows{{"Nr", "Name"}};
    // 200 rows of two cells give the writer many reads, and the watching source records each one.
    for (int r = 0; r < 200; ++r)
        rows.append({QString::number(r), QStringLiteral("Schüler %1").arg(r)});
    const CursorWatchingSource src(rows);
    ExportFormatScript dialog;
    dialog.answers.append({format, path(QStringLiteral("warten"))});
    ScriptedMessages msgs;
    QVERIFY(ExportGrid(src));
    // Every read saw the wait cursor and none saw no override, and no override is left after the
    // call, so the confirmation shows with the normal cursor.
    QCOMPARE(src.shapes, QSet<int>{int(Qt::WaitCursor)});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(msgs.shown().size(), 1);
}

QTEST_MAIN(TestExportGrid)
#include "tst_exportgrid.moc"
