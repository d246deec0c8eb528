#include "forms/dialogs/mAboutScreen.h"

#include "forms/dialogs/mJQVWebUpdateWizard.h"

#include "core/ctv.h"
#include "jet/Seam.h"
#include "platform/ui/StandardMessage.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Crypt.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/WebUpdate.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

AboutHandler &aboutHandler()
{
    static AboutHandler h;
    return h;
}
UpdateLauncherHandler &launcherHandler()
{
    static UpdateLauncherHandler h;
    return h;
}

// The update's messages use the plain standard message dialog, as DecryptFile's error does.
void Message(const QString &Text, ui::StandardMessageType Type, unsigned Buttons)
{
    ui::showStandardMessage(Type, Text, Buttons);
}

} // namespace

AboutHandler SetAboutHandler(AboutHandler Handler)
{
    return jet::exchangeHandler(aboutHandler(), std::move(Handler));
}
UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler)
{
    return jet::exchangeHandler(launcherHandler(), std::move(Handler));
}

TAbout::TAbout(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Tabrix für Vestra-KLX"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    GVQImageLogo = new QLabel(this);
    GVQImageLogo->setObjectName(QStringLiteral("GVQImageLogo"));
    GVQImageLogo->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    row->addWidget(GVQImageLogo);
    auto *texts = new QVBoxLayout;
    LModulName = new QLabel(this);
    LModulName->setObjectName(QStringLiteral("LModulName"));
    QFont big = LModulName->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    LModulName->setFont(big);
    LVersion = new QLabel(this);
    LVersion->setObjectName(QStringLiteral("LVersion"));
    LHinweis = new QLabel(QStringLiteral("Freie Software unter der GNU General Public License, Version 3 "
                                         "oder später. Ohne jede Gewährleistung."),
                          this);
    LHinweis->setObjectName(QStringLiteral("LHinweis"));
    LHinweis->setWordWrap(true);
    LLink = new QLabel(QStringLiteral("<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">"
                                      "GNU General Public License</a>"),
                       this);
    LLink->setObjectName(QStringLiteral("LLink"));
    LLink->setOpenExternalLinks(true);
    for (QLabel *l : {LModulName, LVersion, LHinweis, LLink})
        texts->addWidget(l);
    row->addLayout(texts, 1);
    top->addLayout(row);

    auto *bar = new QHBoxLayout;
    agb_Close = new QPushButton(QStringLiteral("&Schließen"), this);
    agb_Close->setObjectName(QStringLiteral("agb_Close"));
    agb_Close->setToolTip(QStringLiteral("Dialog schließen"));
    agb_Update = new QPushButton(QStringLiteral("Update?"), this);
    agb_Update->setObjectName(QStringLiteral("agb_Update"));
    agb_Update->setToolTip(QStringLiteral("Prüfen ob eine neue Version verfügbar ist ..."));
    bar->addStretch();
    bar->addWidget(agb_Update);
    bar->addWidget(agb_Close);
    top->addLayout(bar);
    connect(agb_Close, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(agb_Update, &QPushButton::clicked, this, [this] {
        BtUpdateClick();
        done(QDialog::Accepted);
    });
    FormCreate();
}

TAbout::~TAbout() = default;

void TAbout::FormCreate()
{
    QFont f = font();
    f.setFamily(JQVDat.BildschirmFont);
    setFont(f);
    LModulName->setText(QStringLiteral("GVQ-Tabrix für Vestra-KLX"));
    LVersion->setText(AppVersionStr());
}

void TAbout::Log(const QString &Line) const
{
    if (LogFile.isEmpty())
        return;
    QFile f(LogFile);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    f.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) + u' ' + Line + u'\n')
                .toUtf8());
}

void TAbout::BtUpdateClick()
{
    LogFile = JQVDat.IniPath + QStringLiteral("gvqupdatelog.txt");
    TJQVWebUpdateWizard Wizard(*this, this);
    ExecuteUpdateWizard(Wizard);
}

bool TAbout::JQVWebUpdateFileDownloaded(const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    if (name.compare(UpdateDescriptionFile(), Qt::CaseInsensitive) == 0)
        return true;
    if (IsUpdatePackageName(name)) {
        const QFileInfo fi(FileName);
        const QString setup = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".exe");
        QFile::remove(setup);
        if (!DecryptFile(FileName, ProgramPassphrase())) {
            QFile::remove(FileName);
            Log(QStringLiteral("Update-Paket konnte nicht entschlüsselt werden"));
            Message(QStringLiteral("Update-Fehler!\r\rUpdate-Paket konnte nicht entschlüsselt werden.\r\r"
                                   "Update-Paket wurde gelöscht."),
                    ui::StandardMessageType::Error, ui::StandardButton::OK);
        } else if (QFile::rename(FileName, setup) && QFileInfo::exists(setup)) {
            const QString program = UpdateProgramFile();
            QString error;
            if (!InstallProgramFile(setup, program, error)) {
                Log(QStringLiteral("Programm nicht ersetzt: ") + error);
                Message(QStringLiteral("Das Programm konnte nicht ersetzt werden: ") + error,
                        ui::StandardMessageType::Error, ui::StandardButton::OK);
            } else {
                Log(QStringLiteral("Programm ersetzt: ") + program);
                ProgramReplaced = true;
                Message(QStringLiteral(
                            "Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ..."),
                        ui::StandardMessageType::Information, ui::StandardButton::OK);
                // The new program starts only after this one has gone through its close path,
                // which the wizard queues through TerminateProgram once this returns.
                const QStringList args = QCoreApplication::arguments().mid(1);
                QMetaObject::invokeMethod(
                    qApp,
                    [program, args] {
                        if (launcherHandler())
                            launcherHandler()(program, args);
                        else
                            QProcess::startDetached(program, args);
                    },
                    Qt::QueuedConnection);
            }
            QFile::remove(setup);
        }
    } else {
        QFile::remove(FileName);
        Log(QStringLiteral("Unerwarteter Dateiname: ") + FileName);
        Message(QStringLiteral("Unerwarteter Dateiname:\r") + FileName +
                    QStringLiteral("\r\rDatei wird gelöscht - Update wird nicht durchgeführt!"),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
    }
    return false;
}

int ExecuteAbout(TAbout &About)
{
    return aboutHandler() ? aboutHandler()(About) : About.exec();
}
