/*
 * Asks for a file to open, either through a modal QFileDialog set up from the request, or, while a
 * test handler is installed, by passing the request to that handler instead.
 */
#include "platform/ui/OpenFileDialog.h"

#include "jet/Seam.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ui {

namespace {
OpenFileHandler &installedHandler()
{
    // A function-local static, created on first use; an empty std::function means no handler is
    // installed.
    static OpenFileHandler handler;
    return handler;
}
} // namespace

OpenFileHandler setOpenFileHandler(OpenFileHandler handler)
{
    return jet::exchangeHandler(installedHandler(), std::move(handler));
}

QString getOpenFileName(QWidget *parent, const OpenFileRequest &request)
{
    if (const OpenFileHandler &handler = installedHandler())
        return handler(request);

    QFileDialog dlg(parent, request.title);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!request.filter.isEmpty())
        dlg.setNameFilter(request.filter);
    QString folder = request.folder;
    // Without a folder, the dialog starts where the preselected file lies; for example,
    // "C:/Noten/a.gvq" gives "C:/Noten".
    if (folder.isEmpty() && !request.fileName.isEmpty())
        folder = QFileInfo(request.fileName).absolutePath();
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    if (!request.fileName.isEmpty())
        dlg.selectFile(QFileInfo(request.fileName).fileName());
    // Cancel, and an accepted dialog with no file, both give an empty text.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace ui
