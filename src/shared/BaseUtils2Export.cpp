/*
 * Exports a grid either to a file or to the clipboard, chosen by the one-letter format kept in the
 * global ExportFormat. ExportGrid stores any given letter and file name in that global. When no
 * file name is given and the letter is not a clipboard one, it first asks for a choice through the
 * installable handler. It then dispatches: H, W, E, C, R and P go through exportToFile, Z copies
 * the grid as text and X copies it as HTML. exportToFile completes the file name, checks it,
 * writes the file under a wait cursor and reports the outcome.
 */
#include "shared/BaseUtils2Export.h"

#include "jet/Seam.h"
#include "platform/grid/ExportClipboard.h"
#include "platform/grid/ExportFile.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>

const QString PdfExportAutor = QStringLiteral("GVQ-Tabrix Notenverwaltung");

namespace {

// A large grid takes seconds to write; the wait cursor shows while a writer runs and is gone
// before any message.
struct WaitCursor {
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// As a function-local static, the handler exists from its first use; it stays empty until
// SetChooseExportFormatHandler installs one.
ChooseExportFormatHandler &chooseHandler()
{
    static ChooseExportFormatHandler h;
    return h;
}

// A null QChar, the default of tExportFormat::Format, counts as blank, so ExportGrid then keeps
// the stored format.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c.isNull();
}

struct FileFormat {
    QChar Format;
    QString Extension;
    grid::ExportFileType Type;
};

// Null for Z, X and any unknown letter; ExportGrid then tries the clipboard letters.
const FileFormat *fileFormat(QChar Fmt)
{
    static const FileFormat formats[] = {
        {QLatin1Char('H'), QStringLiteral(".htm"), grid::ExportFileType::Html},
        {QLatin1Char('W'), QStringLiteral(".doc"), grid::ExportFileType::Word},
        {QLatin1Char('E'), QStringLiteral(".xls"), grid::ExportFileType::Excel},
        {QLatin1Char('C'), QStringLiteral(".csv"), grid::ExportFileType::Csv},
        {QLatin1Char('R'), QStringLiteral(".rtf"), grid::ExportFileType::Rtf},
        {QLatin1Char('P'), QStringLiteral(".pdf"), grid::ExportFileType::Pdf},
    };
    for (const FileFormat &f : formats)
        if (f.Format == Fmt)
            return &f;
    return nullptr;
}

// Only a dot after the last slash counts: in "a.b/noten" the dot is at 1 and the slash at 3, so
// the extension gets appended.
bool hasExtension(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash;
}

bool exportToFile(const grid::ExportSource &Grid, const FileFormat &f)
{
    // The dialog has to be gone from the screen before a long export starts.
    QCoreApplication::processEvents();

    // A reference, so the completed name stays in ExportFormat for the next export.
    QString &name = ExportFormat.FileName;
    if (!hasExtension(name))
        name += f.Extension;

    if (IsFileInUse(name, QString(), true))
        return false;
    if (!IsValidFileName(name))
        return false;
    // Only Excel and RTF targets ask before an existing file is overwritten.
    if ((f.Type == grid::ExportFileType::Excel || f.Type == grid::ExportFileType::Rtf) &&
        QFileInfo::exists(name)) {
        const QString question =
            QStringLiteral("Exportdatei '") + name + QStringLiteral("' bereits vorhanden - Überschreiben?");
        if (ShowMsg(question, MsgKind::Question, MsgButton::YesNo) != MsgResult::Yes)
            return false;
    }
    const grid::PdfDocumentInfo pdf{QStringLiteral("Standard PDF-Export: ") + name, PdfExportAutor};
    QString error;
    bool written;
    {
        // Scoped so that the cursor is restored before either message box appears.
        WaitCursor wait;
        written = grid::exportGridToFile(Grid, f.Type, name, pdf, error);
    }
    if (!written) {
        ShowMsgEx(QStringLiteral("Datenexport"),
                  QStringLiteral("Die Daten konnten nicht gespeichert werden."), error, MsgKind::Error,
                  MsgButton::OK);
        return false;
    }
    ShowMsgEx(QStringLiteral("Datenexport"), QStringLiteral("Daten wurden gespeichert"), name,
              MsgKind::Information, MsgButton::OK);
    return true;
}

} // namespace

ChooseExportFormatHandler SetChooseExportFormatHandler(ChooseExportFormatHandler Handler)
{
    return jet::exchangeHandler(chooseHandler(), std::move(Handler));
}

void ChooseExportFormat(tExportFormat &EF)
{
    if (chooseHandler()) {
        chooseHandler()(EF);
        return;
    }
    // '~' matches neither a file format nor a clipboard letter, so ExportGrid then returns false.
    EF.Format = QLatin1Char('~');
}

bool ExportGrid(const grid::ExportSource &Grid, QChar Fmt, const QString &FN)
{
    if (!isBlank(Fmt))
        ExportFormat.Format = Fmt;
    if (!FN.isEmpty())
        ExportFormat.FileName = FN;
    // A clipboard letter needs no file name, so no choice is asked for even when FN is empty.
    const bool clipboardFmt = Fmt == QLatin1Char('Z') || Fmt == QLatin1Char('X');
    if (FN.isEmpty() && !clipboardFmt)
        ChooseExportFormat(ExportFormat);

    if (const FileFormat *f = fileFormat(ExportFormat.Format))
        return exportToFile(Grid, *f);
    if (ExportFormat.Format == QLatin1Char('Z')) {
        {
            WaitCursor wait;
            grid::copyGridAsText(Grid);
        }
        ShowMsg(QStringLiteral("Daten wurden in die Zwischenablage kopiert"), MsgKind::Information,
                MsgButton::OK);
        return true;
    }
    if (ExportFormat.Format == QLatin1Char('X')) {
        {
            WaitCursor wait;
            grid::copyGridAsHtml(Grid);
        }
        ShowMsg(QStringLiteral("Daten wurden in die Zwischenablage kopiert"), MsgKind::Information,
                MsgButton::OK);
        return true;
    }
    return false;
}
