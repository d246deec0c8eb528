#pragma once

// The export format dialog: which format, which file.

#include "records/ctvbase2.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QToolButton;

// One row of the format table: the character, the dialog item, the extension with its dot, and
// for file formats the save dialog's default extension and filter ("description|pattern").
struct TExportFormatInfo {
    QChar Format;
    QString Caption;
    QString Extension;
    QString DefaultExt;
    QString Filter;
};

// The eight items of the format group in their order.
const QList<TExportFormatInfo> &ExportFormats();
// The row of Fmt, or nullptr for a character that is not in the table.
const TExportFormatInfo *ExportFormatInfo(QChar Fmt);
bool IsExportFileFormat(QChar Fmt);
bool IsExportClipboardFormat(QChar Fmt);

// What the dialog asks of the save-file dialog.
struct TSaveDialogRequest {
    QString FileName;
    QString DefaultExt;
    QString Filter;
};

// The seam of the save-file dialog: while a handler is installed, no file dialog opens; the
// handler sees the request and returns the chosen name, or an empty one for Cancel. An empty
// handler brings the real dialog back. Returns the handler installed before.
using SaveDialogHandler = std::function<QString(const TSaveDialogRequest &)>;
SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler Handler);

// Runs the format dialog modally for EF and hands the edited choice back in EF. The program
// installs it at start as the handler of ChooseExportFormat (SetChooseExportFormatHandler).
void RunSaveToDialog(tExportFormat &EF);

class TFSaveTo : public QDialog {
    Q_OBJECT

public:
    explicit TFSaveTo(QWidget *parent = nullptr);

    tExportFormat ExpFor;
    bool Activated = false;

    QToolBar *ToolBar;
    QToolButton *tbExport;
    QToolButton *tbDatei;
    QToolButton *tbSchliessen;
    QGroupBox *rgFormat;
    QButtonGroup *rgFormatButtons;
    QList<QRadioButton *> rgFormatItems;
    QLabel *lblDateiname;
    QLineEdit *edDateiname;

    // The selected item, -1 for none.
    int ItemIndex() const;

public slots:
    void FormActivate();
    void rgFormatClick();
    void tbDateiClick();
    void tbExportClick();
    void tbSchliessenClick();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

public:
    void reject() override;

private:
    void showFileName(bool show);

    bool m_exporting = false;
    QHash<QToolButton *, QAction *> m_toolActions;
};
