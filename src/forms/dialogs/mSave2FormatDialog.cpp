/*
 * Lets the user pick an export format and, for a file format, a file name, and hands both back in
 * a tExportFormat. ExportFormats lists eight formats by one-letter code. Six carry an extension
 * and a filter; the two clipboard codes carry neither and hide the file name. RunSaveToDialog
 * copies the record into the modal TFSaveTo, runs it and copies it back, with the format '~' when
 * the dialog ends without export. The file chooser goes through runSaveDialog, which a handler
 * installed with SetSaveDialogHandler replaces.
 */
#include "forms/dialogs/mSave2FormatDialog.h"

#include "jet/Seam.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Files.h"
#include "shared/MsgBox.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

SaveDialogHandler &saveDialogHandler()
{
    // Empty until a handler is installed; empty selects the real file dialog.
    static SaveDialogHandler h;
    return h;
}

QString runSaveDialog(QWidget *parent, const TSaveDialogRequest &r)
{
    // An installed handler gets the same request, and its answer is taken as the chosen path, with
    // empty meaning cancelled.
    if (saveDialogHandler())
        return saveDialogHandler()(r);
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The export asks its own question where one is due.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.FileName.isEmpty())
        dlg.selectFile(r.FileName);
    if (!r.DefaultExt.isEmpty())
        dlg.setDefaultSuffix(r.DefaultExt);
    // Filter holds "description|pattern"; only the part before the first '|' is passed, e.g.
    // "Dateien im CSV-Format (*.csv)".
    if (!r.Filter.isEmpty())
        dlg.setNameFilter(r.Filter.section(QLatin1Char('|'), 0, 0));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

// A name the dialog accepts: valid, and naming a file, not just a folder.
bool isUsableFileName(const QString &name)
{
    // "Daten/" fails because nothing follows the last slash. A bare "Noten" has slash -1 and
    // passes this test. Only '/' counts as a separator.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return IsValidFileName(name) && slash + 1 < name.size();
}

QString changeFileExt(const QString &name, const QString &ext)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash is an extension: "a/b.txt" becomes "a/b.csv", but "a.b/c"
    // becomes "a.b/c.csv". Ext brings its own dot.
    if (dot > slash)
        return name.left(dot) + ext;
    return name + ext;
}

} // namespace

const QList<TExportFormatInfo> &ExportFormats()
{
    // The fields are code, caption, extension, default suffix and filter. A format's place here is
    // its radio button id, and FormActivate finds the button from an entry's distance to the list
    // start, so this order is the button order.
    static const QList<TExportFormatInfo> formats = {
        {QLatin1Char('H'), QStringLiteral("Html"), QStringLiteral(".htm"), QStringLiteral("htm"),
         QStringLiteral("Dateien im Html-Format (*.htm)|*.htm")},
        {QLatin1Char('W'), QStringLiteral("MS-Word"), QStringLiteral(".doc"), QStringLiteral("Doc"),
         QStringLiteral("Dateien im MS-Word-Format (*.doc)|*.doc")},
        {QLatin1Char('E'), QStringLiteral("MS-Excel"), QStringLiteral(".xls"), QStringLiteral("Xls"),
         QStringLiteral("Dateien im MS-Excel-Format (*.xls)|*.xls")},
        {QLatin1Char('C'), QStringLiteral("CSV"), QStringLiteral(".csv"), QStringLiteral("Csv"),
         QStringLiteral("Dateien im CSV-Format (*.csv)|*.csv")},
        {QLatin1Char('R'), QStringLiteral("RTF"), QStringLiteral(".rtf"), QStringLiteral("Rtf"),
         QStringLiteral("Dateien im RTF-Format (*.rtf)|*.rtf")},
        {QLatin1Char('P'), QStringLiteral("PDF"), QStringLiteral(".pdf"), QStringLiteral("Pdf"),
         QStringLiteral("Dateien im PDF-Format (*.pdf)|*.pdf")},
        {QLatin1Char('Z'), QStringLiteral("Zwischenablage"), QString(), QString(), QString()},
        {QLatin1Char('X'), QStringLiteral("Zwischenablage (Html-Format)"), QString(), QString(), QString()},
    };
    return formats;
}

// The pointer points into the static list. Null for a code the list lacks, such as '~' or ' '.
const TExportFormatInfo *ExportFormatInfo(QChar Fmt)
{
    for (const TExportFormatInfo &f : ExportFormats())
        if (f.Format == Fmt)
            return &f;
    return nullptr;
}

bool IsExportFileFormat(QChar Fmt)
{
    // False for the clipboard codes, '~', ' ' and unknown codes.
    const TExportFormatInfo *f = ExportFormatInfo(Fmt);
    return f && !f->Extension.isEmpty();
}

bool IsExportClipboardFormat(QChar Fmt)
{
    return Fmt == QLatin1Char('Z') || Fmt == QLatin1Char('X');
}

SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler Handler)
{
    return jet::exchangeHandler(saveDialogHandler(), std::move(Handler));
}

TFSaveTo::TFSaveTo(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Export-Format wählen"));

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [this](const QString &text, const QString &hint) {
        auto *b = new QToolButton(ToolBar);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // The map keeps each button's action, which showFileName needs to hide the Datei button.
        m_toolActions.insert(b, ToolBar->addWidget(b));
        return b;
    };
    tbExport = button(QStringLiteral("E&xport"), QStringLiteral("Exportieren und Dialog beenden"));
    tbDatei = button(QStringLiteral("Datei"), QStringLiteral("<b>Datei</b><br>Dateiauswahldialog aufrfen"));
    tbSchliessen =
        button(QStringLiteral("&Schließen"), QStringLiteral("Dialog schließen - NICHT Exportieren"));
    connect(tbExport, &QToolButton::clicked, this, &TFSaveTo::tbExportClick);
    connect(tbDatei, &QToolButton::clicked, this, &TFSaveTo::tbDateiClick);
    connect(tbSchliessen, &QToolButton::clicked, this, &TFSaveTo::tbSchliessenClick);

    rgFormat = new QGroupBox(QStringLiteral("&Format"), this);
    rgFormat->setToolTip(QStringLiteral("Liste der möglichen Exportformate"));
    rgFormatButtons = new QButtonGroup(this);
    auto *groupLayout = new QVBoxLayout(rgFormat);
    for (int i = 0; i < ExportFormats().size(); ++i) {
        auto *item = new QRadioButton(ExportFormats().at(i).Caption, rgFormat);
        // Radio button ids equal the format indices.
        rgFormatButtons->addButton(item, i);
        rgFormatItems.append(item);
        groupLayout->addWidget(item);
    }
    // idClicked fires on user clicks, not on setChecked. FormActivate therefore checks a button
    // without rewriting the file name.
    connect(rgFormatButtons, &QButtonGroup::idClicked, this, [this](int) { rgFormatClick(); });

    const QString nameHint = QStringLiteral("Dateiname - Doppelklick um Auswahldialog zu starten");
    lblDateiname = new QLabel(QStringLiteral("&Dateiname"), this);
    lblDateiname->setToolTip(nameHint);
    edDateiname = new QLineEdit(this);
    edDateiname->setToolTip(nameHint);
    lblDateiname->setBuddy(edDateiname);
    // Lets eventFilter turn a double click in the name field into the file chooser.
    edDateiname->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(ToolBar);
    layout->addWidget(rgFormat);
    layout->addWidget(lblDateiname);
    layout->addWidget(edDateiname);
    // A width of 360 and the height the layout asks for.
    resize(360, sizeHint().height());
}

void TFSaveTo::showFileName(bool show)
{
    lblDateiname->setVisible(show);
    edDateiname->setVisible(show);
    // A tool bar shows and hides its buttons through their actions.
    m_toolActions.value(tbDatei)->setVisible(show);
}

int TFSaveTo::ItemIndex() const
{
    // -1 when no button is checked; callers treat that as no format.
    return rgFormatButtons->checkedId();
}

bool TFSaveTo::event(QEvent *e)
{
    // The dialog takes its choice over when it first comes up, not when it is built.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !Activated)
        FormActivate();
    return QDialog::event(e);
}

void TFSaveTo::FormActivate()
{
    Activated = true;
    const TExportFormatInfo *info = ExportFormatInfo(ExpFor.Format);
    // An exclusive group will not uncheck its checked button, so exclusivity is lifted while all
    // are cleared. An unknown code then leaves none checked.
    rgFormatButtons->setExclusive(false);
    for (QRadioButton *item : rgFormatItems)
        item->setChecked(false);
    rgFormatButtons->setExclusive(true);
    if (info)
        rgFormatItems.at(int(info - ExportFormats().constData()))->setChecked(true);
    // The name is loaded even for a clipboard format, hidden but kept for a later switch to a file
    // format.
    edDateiname->setText(ExpFor.FileName);
    const bool clipboard = IsExportClipboardFormat(ExpFor.Format);
    showFileName(!clipboard);
}

void TFSaveTo::rgFormatClick()
{
    const int index = ItemIndex();
    if (index < 0)
        return;
    const TExportFormatInfo &f = ExportFormats().at(index);
    const bool clipboard = IsExportClipboardFormat(f.Format);
    showFileName(!clipboard);
    // Switching to CSV turns "Noten.htm" into "Noten.csv". An empty or folder-only name is left as
    // typed.
    if (!clipboard && isUsableFileName(edDateiname->text()))
        edDateiname->setText(changeFileExt(edDateiname->text(), f.Extension));
}

void TFSaveTo::tbDateiClick()
{
    TSaveDialogRequest request;
    request.FileName = edDateiname->text();
    const int index = ItemIndex();
    // A clipboard format or no choice opens the chooser without suffix or filter.
    if (index >= 0 && IsExportFileFormat(ExportFormats().at(index).Format)) {
        request.DefaultExt = ExportFormats().at(index).DefaultExt;
        request.Filter = ExportFormats().at(index).Filter;
    }
    // A cancelled chooser returns empty and leaves the field as it was.
    const QString chosen = runSaveDialog(this, request);
    if (!chosen.isEmpty())
        edDateiname->setText(chosen);
}

void TFSaveTo::tbExportClick()
{
    const int index = ItemIndex();
    // With no button checked the code is ' ', which is no file format, so no name is demanded.
    ExpFor.Format = index >= 0 ? ExportFormats().at(index).Format : QLatin1Char(' ');
    ExpFor.FileName = edDateiname->text();
    if (IsExportFileFormat(ExpFor.Format) && !isUsableFileName(ExpFor.FileName)) {
        ShowMsg(QStringLiteral("Geben Sie einen gültigen Dateinamen an!"), MsgKind::Error, MsgButton::OK);
        return;
    }
    // Set before accept, so a close event that follows keeps the chosen format instead of '~'.
    m_exporting = true;
    accept();
}

void TFSaveTo::tbSchliessenClick()
{
    reject();
}

void TFSaveTo::reject()
{
    // '~' marks an ending without export: Schließen, Esc or the close box.
    ExpFor.Format = QLatin1Char('~');
    QDialog::reject();
}

void TFSaveTo::closeEvent(QCloseEvent *e)
{
    if (!m_exporting)
        ExpFor.Format = QLatin1Char('~');
    QDialog::closeEvent(e);
}

void TFSaveTo::keyPressEvent(QKeyEvent *e)
{
    // Export is the default button: Enter anywhere in the dialog presses it.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        // Enter with Ctrl or Shift, and every other key, go on to QDialog, whose Esc handling
        // leads to reject.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            tbExportClick();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool TFSaveTo::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == edDateiname && e->type() == QEvent::MouseButtonDblClick) {
        tbDateiClick();
        // Consumed, so the line edit does not also handle the double click.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void RunSaveToDialog(tExportFormat &EF)
{
    TFSaveTo dlg(nullptr);
    // FormActivate reads ExpFor on the first show or activation, so ExpFor must be set before
    // exec.
    dlg.Activated = false;
    dlg.ExpFor = EF;
    dlg.exec();
    // Written back in every case: a chosen code and name, or '~' when nothing was exported.
    EF = dlg.ExpFor;
}
