/*
 * Drives the export format dialog through its widgets: its texts, hints and shortcuts, what it
 * presets on first activation, how choosing a format renames the file and hides the name for
 * clipboard formats, which names Export accepts, how each way of closing marks the result, what it
 * asks the file chooser, and the modal run through ChooseExportFormat. Each test builds its own
 * dialog with shownDialog, which fills ExpFor before the dialog is shown, and picks formats with
 * clickItem as a user would. ScriptedMessages and SaveDialogScript record the message boxes and
 * file requests the dialog makes, so the tests can count and read them.
 */
#include "forms/dialogs/mSave2FormatDialog.h"
#include "shared/BaseUtils2Export.h"

#include "support/ExportScript.h"
#include "support/ScriptedMessages.h"
#include "support/Waits.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A dialog shown (not modal) for EF; the test drives its widgets.
std::unique_ptr<TFSaveTo> shownDialog(QChar format, const QString &name)
{
    auto dlg = std::make_unique<TFSaveTo>();
    // ExpFor must be filled before show, because the format and name are taken from it when the
    // dialog is first activated.
    dlg->ExpFor = {format, name};
    dlg->show();
    dlg->activateWindow();
    // The wait only warns on failure, so a dialog that never became active shows up in the
    // compares of the test itself.
    if (!QTest::qWaitForWindowActive(dlg.get()))
        qWarning("the dialog did not become active");
    return dlg;
}

// Clicks a format item on its indicator, where a radio button takes clicks.
void clickItem(TFSaveTo *dlg, int item)
{
    QRadioButton *b = dlg->rgFormatItems.at(item);
    // The empty modifier set means a plain click; x = 6 with half the height puts it at the left
    // end of the button, vertically centred.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

} // namespace

// Each slot builds a fresh dialog; every _data function feeds its namesake one row at a time.
class TestSave2FormatDialog : public QObject {
    Q_OBJECT

private slots:
    void textsHintsAndKeys();
    void firstActivationPresets_data();
    void firstActivationPresets();
    void presetOnlyOnFirstActivation();
    void choosingFormat_data();
    void choosingFormat();
    void exportButton_data();
    void exportButton();
    void enterPressesExport();
    void closingWithoutExport_data();
    void closingWithoutExport();
    void fileButtonAndDoubleClick_data();
    void fileButtonAndDoubleClick();
    void chooseExportFormatRunsTheModalDialog_data();
    void chooseExportFormatRunsTheModalDialog();

private:
    // One temporary folder for the whole run, so names built on it lie in a folder that exists,
    // which the renaming and Export checks look at.
    QTemporaryDir m_dir;
    // The trailing slash lets a bare file name be appended, as in dir() + "noten.csv".
    QString dir() const { return m_dir.path() + QLatin1Char('/'); }
};

void TestSave2FormatDialog::textsHintsAndKeys()
{
    // Never shown, so only the texts and settings made at construction are checked.
    TFSaveTo dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Export-Format wählen"));
    QVERIFY(dlg.windowFlags() & Qt::Tool);
    QCOMPARE(dlg.tbExport->text(), QStringLiteral("E&xport"));
    QCOMPARE(dlg.tbExport->toolTip(), QStringLiteral("Exportieren und Dialog beenden"));
    QCOMPARE(dlg.tbDatei->text(), QStringLiteral("Datei"));
    QVERIFY(dlg.tbDatei->toolTip().contains(QStringLiteral("Datei</b>")));
    QVERIFY(dlg.tbDatei->toolTip().contains(QStringLiteral("Dateiauswahldialog aufrfen")));
    QCOMPARE(dlg.tbSchliessen->text(), QStringLiteral("&Schließen"));
    QCOMPARE(dlg.tbSchliessen->toolTip(), QStringLiteral("Dialog schließen - NICHT Exportieren"));
    QCOMPARE(dlg.rgFormat->title(), QStringLiteral("&Format"));
    QCOMPARE(dlg.rgFormat->toolTip(), QStringLiteral("Liste der möglichen Exportformate"));
    QCOMPARE(dlg.lblDateiname->text(), QStringLiteral("&Dateiname"));
    QCOMPARE(dlg.lblDateiname->buddy(), dlg.edDateiname);
    const QString nameHint = QStringLiteral("Dateiname - Doppelklick um Auswahldialog zu starten");
    QCOMPARE(dlg.lblDateiname->toolTip(), nameHint);
    QCOMPARE(dlg.edDateiname->toolTip(), nameHint);
    const QStringList items{"Html", "MS-Word", "MS-Excel",       "CSV",
                            "RTF",  "PDF",     "Zwischenablage", "Zwischenablage (Html-Format)"};
    QCOMPARE(dlg.rgFormatItems.size(), items.size());
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(dlg.rgFormatItems.at(i)->text(), items.at(i));
    // Item i and ExportFormats()[i] line up, so item 5 (PDF) is 'P' and item 6 (Zwischenablage) is
    // 'Z'; the other tests rely on this mapping.
    const QString formats = QStringLiteral("HWECRPZX");
    for (int i = 0; i < formats.size(); ++i)
        QCOMPARE(ExportFormats().at(i).Format, formats.at(i));

    // Alt+X exports, Alt+S closes.
    QCOMPARE(dlg.tbExport->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QCOMPARE(dlg.tbSchliessen->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
}

void TestSave2FormatDialog::firstActivationPresets_data()
{
    QTest::addColumn<QChar>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("nameShown");
    // A null, a blank or a '~' format selects no item (-1) yet still puts the name in the field;
    // '~' is what the dialog leaves after a close without export.
    QTest::newRow("first export of the run") << QChar() << QString() << -1 << true;
    QTest::newRow("pdf") << QChar('P') << QStringLiteral("/tmp/noten.pdf") << 5 << true;
    QTest::newRow("html") << QChar('H') << QStringLiteral("/tmp/noten.htm") << 0 << true;
    // Item 7 still takes the name into the field, but the field, its label and the Datei button
    // are hidden.
    QTest::newRow("clipboard html hides the name")
        << QChar('X') << QStringLiteral("/tmp/noten.htm") << 7 << false;
    QTest::newRow("closed last time") << QChar('~') << QStringLiteral("/tmp/noten.csv") << -1 << true;
    QTest::newRow("blank") << QChar(' ') << QString() << -1 << true;
}

void TestSave2FormatDialog::firstActivationPresets()
{
    QFETCH(QChar, format);
    QFETCH(QString, name);
    QFETCH(int, item);
    QFETCH(bool, nameShown);
    auto dlg = shownDialog(format, name);
    QVERIFY(dlg->Activated);
    QCOMPARE(dlg->ItemIndex(), item);
    QCOMPARE(dlg->edDateiname->text(), name);
    QCOMPARE(dlg->edDateiname->isVisible(), nameShown);
    QCOMPARE(dlg->lblDateiname->isVisible(), nameShown);
    QCOMPARE(dlg->tbDatei->isVisible(), nameShown);
}

void TestSave2FormatDialog::presetOnlyOnFirstActivation()
{
    // The Export preset is CSV with a.csv; the user then types b.csv and picks Html, which turns
    // the name into b.htm.
    auto dlg = shownDialog('C', dir() + QStringLiteral("a.csv"));
    dlg->edDateiname->setText(dir() + QStringLiteral("b.csv"));
    dlg->rgFormatItems.at(0)->click();
    dlg->hide();
    dlg->show();
    // sendEvent delivers at once, so the compares below see the second activation, which must not
    // restore a.csv or CSV.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(dlg.get(), &activate);
    QCOMPARE(dlg->edDateiname->text(), dir() + QStringLiteral("b.htm"));
    QCOMPARE(dlg->ItemIndex(), 0);
}

void TestSave2FormatDialog::choosingFormat_data()
{
    // Worked example: "noten.10a.htm" with item 3 (CSV) gives "noten.10a.csv", so only the last
    // extension is swapped and an extensionless name just gains one.
    QTest::addColumn<QString>("name"); // relative to the test folder when it starts without '/'
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("nameShown");
    QTest::newRow("htm to pdf") << "noten.htm" << 5 << "noten.pdf" << true;
    QTest::newRow("without extension") << "noten" << 2 << "noten.xls" << true;
    QTest::newRow("dotted name") << "noten.10a.htm" << 3 << "noten.10a.csv" << true;
    QTest::newRow("folder missing: unchanged")
        << "/kein/ordner/noten.htm" << 5 << "/kein/ordner/noten.htm" << true;
    // A missing folder, a '?' in the name or an empty name all leave the field as it was.
    QTest::newRow("forbidden character: unchanged") << "no?ten.htm" << 5 << "no?ten.htm" << true;
    QTest::newRow("folder only: unchanged") << "" << 5 << "" << true;
    QTest::newRow("clipboard hides the name") << "noten.htm" << 6 << "noten.htm" << false;
    QTest::newRow("clipboard html hides the name") << "noten.htm" << 7 << "noten.htm" << false;
}

void TestSave2FormatDialog::choosingFormat()
{
    QFETCH(QString, name);
    QFETCH(int, item);
    QFETCH(QString, expected);
    QFETCH(bool, nameShown);
    // Names starting with '/' stand as they are; the rest are joined to the test folder, which
    // exists.
    const QString full = name.startsWith('/') ? name : dir() + name;
    const QString want = expected.startsWith('/') ? expected : dir() + expected;
    auto dlg = shownDialog('H', full);
    clickItem(dlg.get(), item);
    QCOMPARE(dlg->ItemIndex(), item);
    QCOMPARE(dlg->edDateiname->text(), want);
    QCOMPARE(dlg->edDateiname->isVisible(), nameShown);
    QCOMPARE(dlg->lblDateiname->isVisible(), nameShown);
    // QTRY_COMPARE retries while events are processed, so a visibility change the click causes
    // only later still counts.
    QTRY_COMPARE(dlg->tbDatei->isVisible(), nameShown);
    // Back to a file format shows the name again.
    clickItem(dlg.get(), 3);
    QVERIFY(dlg->edDateiname->isVisible());
}

void TestSave2FormatDialog::exportButton_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("format");
    // The format column is what ExpFor.Format holds after the click: a blank when no item was
    // chosen, otherwise the item's letter even when the name is refused.
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no format chosen") << -1 << "" << QChar(' ') << true;
    QTest::newRow("csv with a valid name") << 3 << "noten.csv" << QChar('C') << true;
    QTest::newRow("clipboard needs no name") << 6 << "" << QChar('Z') << true;
    QTest::newRow("empty name refused") << 0 << "" << QChar('H') << false;
    QTest::newRow("name without folder refused") << 1 << "!noten.doc" << QChar('W') << false;
    QTest::newRow("folder without file name refused") << 5 << "/" << QChar('P') << false;
    // After the "!" is dropped this name points into a folder that does not exist, so it is
    // refused even though its extension fits Excel.
    QTest::newRow("missing folder refused") << 2 << "!/kein/ordner/noten.xls" << QChar('E') << false;
}

void TestSave2FormatDialog::exportButton()
{
    QFETCH(int, item);
    QFETCH(QString, name);
    QFETCH(QChar, format);
    QFETCH(bool, accepted);
    // "!" marks a name taken as it stands; "/" alone is the test folder with a final slash.
    const QString full = name.startsWith('!') ? name.mid(1)
                         : name == "/"        ? dir()
                         : name.isEmpty()     ? QString()
                                              : dir() + name;
    // Created before the dialog, so any box raised by Export is caught and counted.
    ScriptedMessages msgs;
    auto dlg = shownDialog(QChar(), QString());
    if (item >= 0)
        clickItem(dlg.get(), item);
    dlg->edDateiname->setText(full);
    QTest::mouseClick(dlg->tbExport, Qt::LeftButton);
    QCOMPARE(dlg->ExpFor.Format, format);
    // ExpFor.FileName takes the field's text whether or not Export accepts it.
    QCOMPARE(dlg->ExpFor.FileName, full);
    if (accepted) {
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QVERIFY(msgs.shown().isEmpty());
    } else {
        QVERIFY(dlg->isVisible());
        QCOMPARE(msgs.shown().size(), 1);
        // A refusal raises exactly one error box with only an OK button and keeps the dialog open
        // for a new name.
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Geben Sie einen gültigen Dateinamen an!"));
        QCOMPARE(msgs.last().Kind, MsgKind::Error);
        QCOMPARE(msgs.last().Buttons, MsgButton::OK);
    }
}

void TestSave2FormatDialog::enterPressesExport()
{
    auto dlg = shownDialog('C', dir() + QStringLiteral("noten.csv"));
    dlg->edDateiname->setFocus();
    // Return in the name field acts as Export, with the CSV preset as the result.
    QTest::keyClick(dlg->edDateiname, Qt::Key_Return);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dlg->ExpFor.Format, QChar('C'));

    auto again = shownDialog('R', dir() + QStringLiteral("noten.rtf"));
    // Keypad Enter on a radio button exports as well; the modifier marks the key as coming from
    // the keypad.
    QTest::keyClick(again->rgFormatItems.at(4), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(again->result(), int(QDialog::Accepted));
    QCOMPARE(again->ExpFor.Format, QChar('R'));
}

void TestSave2FormatDialog::closingWithoutExport_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Schließen") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Escape") << 2;
    QTest::newRow("Alt+S") << 3;
}

void TestSave2FormatDialog::closingWithoutExport()
{
    QFETCH(int, way);
    auto dlg = shownDialog('C', dir() + QStringLiteral("noten.csv"));
    clickItem(dlg.get(), 0);
    // The way number picks one of the four closing paths listed in the data rows.
    switch (way) {
    case 0:
        QTest::mouseClick(dlg->tbSchliessen, Qt::LeftButton);
        break;
    case 1:
        dlg->close();
        break;
    case 2:
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        break;
    case 3:
        // Through the window, so the key passes the shortcut map like a typed one; a mnemonic
        // clicks its button a moment later.
        QTest::keyClick(dlg->windowHandle(), Qt::Key_S, Qt::AltModifier);
        break;
    }
    QTRY_VERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    // Every way of closing ends with '~', and the Html item clicked above is dropped.
    QCOMPARE(dlg->ExpFor.Format, QChar('~'));
}

void TestSave2FormatDialog::fileButtonAndDoubleClick_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("filter");
    // The default extension and filter follow the format; Html gives lower-case "htm", and with no
    // format both are empty.
    QTest::newRow("pdf, chosen") << 5 << false << "gewaehlt.pdf"
                                 << "Pdf"
                                 << "Dateien im PDF-Format (*.pdf)|*.pdf";
    QTest::newRow("excel by double-click") << 2 << true << "gewaehlt.xls"
                                           << "Xls"
                                           << "Dateien im MS-Excel-Format (*.xls)|*.xls";
    QTest::newRow("html, cancelled") << 0 << false << ""
                                     << "htm"
                                     << "Dateien im Html-Format (*.htm)|*.htm";
    QTest::newRow("word") << 1 << true << "w.doc"
                          << "Doc"
                          << "Dateien im MS-Word-Format (*.doc)|*.doc";
    QTest::newRow("csv") << 3 << false << "c.csv"
                         << "Csv"
                         << "Dateien im CSV-Format (*.csv)|*.csv";
    QTest::newRow("rtf") << 4 << false << "r.rtf"
                         << "Rtf"
                         << "Dateien im RTF-Format (*.rtf)|*.rtf";
    QTest::newRow("no format chosen") << -1 << false << "x.txt"
                                      << ""
                                      << "";
}

void TestSave2FormatDialog::fileButtonAndDoubleClick()
{
    QFETCH(int, item);
    QFETCH(bool, doubleClick);
    QFETCH(QString, answer);
    QFETCH(QString, defaultExt);
    QFETCH(QString, filter);
    SaveDialogScript files;
    // An empty answer means the file chooser was cancelled.
    files.answer = answer.isEmpty() ? QString() : dir() + answer;
    const QString start = dir() + QStringLiteral("start");
    auto dlg = shownDialog(QChar(), start);
    if (item >= 0)
        clickItem(dlg.get(), item);
    // Read after the format click, because choosing a format renames "start", for example to
    // "start.pdf" for item 5; the request must carry that renamed name.
    const QString before = dlg->edDateiname->text();
    if (doubleClick)
        QTest::mouseDClick(dlg->edDateiname, Qt::LeftButton);
    else
        QTest::mouseClick(dlg->tbDatei, Qt::LeftButton);
    // Both the double-click and the button open exactly one chooser.
    QCOMPARE(files.requests.size(), 1);
    QCOMPARE(files.requests.at(0).FileName, before);
    QCOMPARE(files.requests.at(0).DefaultExt, defaultExt);
    QCOMPARE(files.requests.at(0).Filter, filter);
    // A cancelled chooser leaves the field as it was; a chosen file replaces it, and the dialog
    // stays open in either case.
    QCOMPARE(dlg->edDateiname->text(), answer.isEmpty() ? before : files.answer);
    QVERIFY(dlg->isVisible());
}

void TestSave2FormatDialog::chooseExportFormatRunsTheModalDialog_data()
{
    QTest::addColumn<bool>("doExport");
    QTest::newRow("export") << true;
    QTest::newRow("close") << false;
}

void TestSave2FormatDialog::chooseExportFormatRunsTheModalDialog()
{
    QFETCH(bool, doExport);
    tExportFormat ef{'H', dir() + QStringLiteral("noten.htm")};
    bool seen = false;
    // The handler the program installs at start.
    const ChooseExportFormatHandler previous = SetChooseExportFormatHandler(RunSaveToDialog);
    // The body runs once the modal dialog is up: it checks the Html preset and that the dialog has
    // no parent, picks PDF, then exports or closes.
    testsupport::ModalWait<TFSaveTo> dialog(QStringLiteral("the export format dialog"), [&](TFSaveTo &dlg) {
        seen = true;
        QCOMPARE(dlg.ItemIndex(), 0);
        QCOMPARE(dlg.parent(), nullptr);
        clickItem(&dlg, 5);
        QTest::mouseClick(doExport ? dlg.tbExport : dlg.tbSchliessen, Qt::LeftButton);
    });
    ChooseExportFormat(ef);
    // Restored before the checks, since a failing QVERIFY returns at once and would leave the
    // handler in place.
    SetChooseExportFormatHandler(previous);
    QVERIFY(seen);
    // Export returns 'P' and noten.pdf, because picking PDF renamed the file; closing returns '~'
    // and keeps noten.htm.
    QCOMPARE(ef.Format, doExport ? QChar('P') : QChar('~'));
    // Closing keeps the name the dialog came with; Export takes the field's.
    QCOMPARE(ef.FileName, dir() + (doExport ? QStringLiteral("noten.pdf") : QStringLiteral("noten.htm")));
}

QTEST_MAIN(TestSave2FormatDialog)
#include "tst_save2formatdialog.moc"
