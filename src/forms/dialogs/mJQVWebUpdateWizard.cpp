/*
 * Runs the three-page update wizard. The welcome page only waits for Start. The check page fetches
 * the signed version description, verifies and parses it, and compares its version with the
 * running one. The download page fetches the package and its signature, verifies them in memory,
 * writes the package to a private temporary folder and hands it to JQVWebUpdateFileDownloaded.
 * Each fetch goes through Get, which waits in a nested event loop with an inactivity timeout and a
 * size cap; CancelUpdate aborts whatever fetch is running. UpdateAvailable, set by the check,
 * decides through nextId whether the download page is reached.
 */
#include "forms/dialogs/mJQVWebUpdateWizard.h"

#include "core/ctv.h"
#include "jet/Seam.h"
#include "platform/ui/StandardMessage.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <climits>

namespace {

// Empty until SetUpdateWizardHandler installs one; ExecuteUpdateWizard tests it on each call.
UpdateWizardHandler &wizardHandler()
{
    static UpdateWizardHandler h;
    return h;
}

// The update's messages use the plain standard message dialog, as DecryptFile's error does.
void Message(const QString &Text, ui::StandardMessageType Type, unsigned Buttons)
{
    ui::showStandardMessage(Type, Text, Buttons);
}

} // namespace

UpdateWizardHandler SetUpdateWizardHandler(UpdateWizardHandler Handler)
{
    return jet::exchangeHandler(wizardHandler(), std::move(Handler));
}

int ExecuteUpdateWizard(TJQVWebUpdateWizard &Wizard)
{
    // A handler receives the built wizard and returns the result in place of exec().
    return wizardHandler() ? wizardHandler()(Wizard) : Wizard.exec();
}

void RunWebUpdate(QWidget *Parent)
{
    // The log goes to gvqupdatelog.txt under the IniPath of JQVDat.
    TJQVWebUpdateWizard Wizard(UpdateLogFile(JQVDat.IniPath + QStringLiteral("gvqupdatelog.txt")), Parent);
    ExecuteUpdateWizard(Wizard);
}

// m_net is a child of the wizard and is destroyed with it.
TJQVWebUpdateWizard::TJQVWebUpdateWizard(UpdateLog Log, QWidget *Parent)
    : QWizard(Parent), m_log(std::move(Log)), m_net(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("JQVWebUpdateWizard"));
    setWindowTitle(QStringLiteral("Update für JQV"));
    // With NoDefaultButton, Return presses no button, so it cannot start the check or the download
    // by itself.
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage | QWizard::NoDefaultButton);
    setButtonText(QWizard::NextButton, QStringLiteral("Weiter"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Schließen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    setButtonText(QWizard::CustomButton1, QStringLiteral("Neu starten"));
    setButtonText(QWizard::BackButton, QStringLiteral("Zurück"));

    auto *welcome = new QWizardPage;
    // The welcome page's Next button reads Start, matching the label's prompt.
    welcome->setButtonText(QWizard::NextButton, QStringLiteral("Start"));
    lWelcome = new QLabel(QStringLiteral("Klicken Sie auf \"Start\", um die Prüfung zu starten"));
    (new QVBoxLayout(welcome))->addWidget(lWelcome);
    setPage(WelcomePage, welcome);

    auto *check = new QWizardPage;
    auto *cl = new QVBoxLayout(check);
    lCheck = new QLabel;
    lCheck->setWordWrap(true);
    lNeueVersion = new QLabel;
    lIhreVersion = new QLabel;
    mWasIstNeu = new QPlainTextEdit;
    mWasIstNeu->setReadOnly(true);
    // The text box's context menu offers only this action; OpenNews writes the text to a file and
    // opens it.
    acWasIstNeuOeffnen = new QAction(QStringLiteral("Öffnen mit Notepad"), mWasIstNeu);
    mWasIstNeu->setContextMenuPolicy(Qt::ActionsContextMenu);
    mWasIstNeu->addAction(acWasIstNeuOeffnen);
    connect(acWasIstNeuOeffnen, &QAction::triggered, this, [this] { OpenNews(); });
    mDateien = new QPlainTextEdit;
    mDateien->setReadOnly(true);
    cl->addWidget(lCheck);
    cl->addWidget(lNeueVersion);
    cl->addWidget(lIhreVersion);
    cl->addWidget(new QLabel(QStringLiteral("Was ist neu?")));
    cl->addWidget(mWasIstNeu);
    cl->addWidget(new QLabel(QStringLiteral("Verfügbare Update - Dateien")));
    cl->addWidget(mDateien);
    setPage(CheckPage, check);

    auto *download = new QWizardPage;
    auto *dl = new QVBoxLayout(download);
    lDownload = new QLabel(QStringLiteral("Lade Dateien ..."));
    lDownload->setWordWrap(true);
    pbDatei = new QProgressBar;
    pbGesamt = new QProgressBar;
    dl->addWidget(lDownload);
    dl->addWidget(new QLabel(QStringLiteral("Dateidownload:")));
    dl->addWidget(pbDatei);
    dl->addWidget(new QLabel(QStringLiteral("Gesamter Updateverlauf:")));
    dl->addWidget(pbGesamt);
    // Marked final so the Finish button shows here; nextId also returns -1 for this page.
    download->setFinalPage(true);
    setPage(DownloadPage, download);
}

TJQVWebUpdateWizard::~TJQVWebUpdateWizard()
{
    // Aborts a fetch still running when the wizard is destroyed.
    CancelUpdate();
}

QString TJQVWebUpdateWizard::DownloadFolder() const
{
    // Non-empty only during JQVWebUpdateFileDownloaded: DownloadUpdate creates the folder just
    // before that call and removes it right after.
    return m_dir ? m_dir->path() : QString();
}

void TJQVWebUpdateWizard::OpenNews()
{
    const QString news = mWasIstNeu->toPlainText();
    if (news.isEmpty())
        return;
    // Created once and kept until the wizard goes, so the opened file stays in place while the
    // wizard is open; each call rewrites it.
    if (!m_newsDir)
        m_newsDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gvq-news-XXXXXX"));
    QFile f(m_newsDir->path() + QStringLiteral("/WasIstNeu.txt"));
    // Any failure here (invalid folder, open, write or flush) returns without a message and opens
    // nothing.
    if (!m_newsDir->isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(news.toUtf8() + '\n') < 0 || !f.flush())
        return;
    f.close();
    ShellOpen(f.fileName());
}

void TJQVWebUpdateWizard::initializePage(int Id)
{
    // Called each time a page is entered; CheckForUpdate and DownloadUpdate each guard against
    // running twice.
    QWizard::initializePage(Id);
    if (Id == CheckPage)
        CheckForUpdate();
    else if (Id == DownloadPage)
        DownloadUpdate();
}

int TJQVWebUpdateWizard::nextId() const
{
    if (currentId() == WelcomePage)
        return CheckPage;
    // Without an update the check page is the last one, so the wizard offers only Finish there.
    if (currentId() == CheckPage && UpdateAvailable)
        return DownloadPage;
    return -1;
}

void TJQVWebUpdateWizard::reject()
{
    // Aborts first, so a fetch waiting in Get's event loop ends before the dialog closes.
    CancelUpdate();
    QWizard::reject();
}

void TJQVWebUpdateWizard::CancelUpdate()
{
    // m_cancelled makes every later Get return NoConnection at once. The abort ends the current
    // reply with an error, which Get reports as Failed.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

TJQVWebUpdateWizard::Fetch TJQVWebUpdateWizard::Get(const QString &Name, qint64 MaxSize, QByteArray &Data,
                                                    QProgressBar *Progress)
{
    // Cleared first, so on any result but Ok the caller gets empty data.
    Data.clear();
    const TUpdateSettings &S = UpdateSettings();
    const QUrl url(UpdateUrl(Name));
    if (S.Server.isEmpty() || !url.isValid() || m_cancelled)
        return Fetch::NoConnection;
    QNetworkRequest request(url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The login travels only over an encrypted connection.
    if (url.scheme() == QLatin1String("https") && !S.User.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (S.User + u':' + S.Password).toUtf8().toBase64());
    // User info is stripped from the logged URL.
    m_log(QStringLiteral("Lade ") + url.toString(QUrl::RemoveUserInfo));
    QNetworkReply *reply = m_net->get(request);
    m_reply = reply;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(S.TimeoutMs);
    connect(&idle, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Every progress signal restarts the idle timer, so TimeoutMs limits silence, not the whole
    // download: with 30000, a transfer that sends something every few seconds never times out. A
    // declared total or received count above MaxSize aborts at once.
    connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 Received, qint64 Total) {
        idle.start();
        if (Received > MaxSize || Total > MaxSize) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (Progress) {
            // With an unknown total (-1), the maximum becomes 0, which QProgressBar shows as busy.
            // Values are capped at INT_MAX for the int-based bar.
            Progress->setMaximum(Total > 0 ? int(qMin<qint64>(Total, INT_MAX)) : 0);
            Progress->setValue(int(qMin<qint64>(Received, INT_MAX)));
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    // Waits here while the application keeps handling events; only finished ends the wait, also
    // after an abort.
    loop.exec();
    m_reply = nullptr;
    // deleteLater defers the deletion, so the reply can still be read below.
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tooLarge && error == QNetworkReply::NoError)
        Data = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Checked again on the data actually read, in case no progress signal reported the last bytes.
    if (tooLarge || Data.size() > MaxSize) {
        m_log(QStringLiteral("Antwort zu groß: ") + Name);
        Data.clear();
        return Fetch::Failed;
    }
    // A Content-Length that differs from the bytes read, such as 1000 declared and 900 received,
    // counts as a failure.
    if (error == QNetworkReply::NoError && length.isValid() && length.toLongLong() != Data.size()) {
        m_log(QStringLiteral("Antwort unvollständig: ") + Name);
        Data.clear();
        return Fetch::Failed;
    }
    if (error == QNetworkReply::NoError)
        return Fetch::Ok;
    m_log(QStringLiteral("Fehler bei ") + Name + QStringLiteral(": ") + reply->errorString());
    // NotFound lets CheckForUpdate tell a missing version file from a broken connection.
    if (status == 404 || error == QNetworkReply::ContentNotFoundError)
        return Fetch::NotFound;
    // Only a refused connection or an unknown host with no HTTP status counts as no connection;
    // timeouts and cancels end as Failed.
    if (status == 0 &&
        (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError))
        return Fetch::NoConnection;
    return Fetch::Failed;
}

void TJQVWebUpdateWizard::CheckForUpdate()
{
    // Runs once per wizard; entering the check page again keeps the first result.
    if (m_checked)
        return;
    m_checked = true;
    UpdateAvailable = false;
    lIhreVersion->setText(QStringLiteral("Ihre Version: ") + AppVersionStr());
    QByteArray text, sig;
    const Fetch f = Get(UpdateDescriptionFile(), UpdateSettings().MaxDescriptionSize, text, nullptr);
    if (f == Fetch::NoConnection) {
        lCheck->setText(QStringLiteral("Die Verbindung zum Server konnte NICHT hergestellt werden."));
        return;
    }
    if (f == Fetch::Failed) {
        lCheck->setText(QStringLiteral("Das Herunterladen der Updates ist fehlgeschlagen"));
        return;
    }
    // A version file that is missing, unsigned, tampered with or unreadable offers nothing.
    if (f == Fetch::NotFound ||
        Get(UpdateDescriptionFile() + QStringLiteral(".sig"), UpdateSettings().MaxDescriptionSize, sig,
            nullptr) != Fetch::Ok ||
        !VerifyUpdateSignature(text, sig) || !ParseUpdateInfo(text, Info)) {
        // Also reached when the description is missing: the || chain stops at NotFound before the
        // signature is fetched.
        m_log(QStringLiteral("Keine gültige Versionsdatei"));
        lCheck->setText(QStringLiteral("Es ist KEIN Update auf dem Server vorhanden"));
        return;
    }
    lNeueVersion->setText(QStringLiteral("Neue Version: ") + Info.Version);
    // Equal or older versions offer nothing; a server version equal to the running one compares as
    // 0.
    if (CompareVersions(Info.Version, AppVersionStr()) <= 0) {
        m_log(QStringLiteral("Keine neuere Version: ") + Info.Version);
        lCheck->setText(QStringLiteral("Es ist KEINE neuere Version verfügbar"));
        return;
    }
    if (Info.Package.isEmpty()) {
        lCheck->setText(QStringLiteral(
            "Auf dem Server wurden KEINE neue Update-Dateien gefunden - Update-Dialog wird geschlossen"));
        return;
    }
    m_log(QStringLiteral("Neuere Version: ") + Info.Version);
    lCheck->setText(QStringLiteral("Eine neuere Version wurde gefunden\n"
                                   "Es ist ist ein Update-Paket verfügbar - Prüfung auf neue Dateien ..."));
    mWasIstNeu->setPlainText(Info.News.join(u'\n'));
    mDateien->setPlainText(Info.Package);
    // Set last, after every check, so nextId opens the download page only for a verified newer
    // version.
    UpdateAvailable = true;
}

void TJQVWebUpdateWizard::Fail(const QString &Text)
{
    lDownload->setText(Text);
    m_log(Text);
}

void TJQVWebUpdateWizard::DownloadUpdate()
{
    // Runs once; a wizard without an update never downloads.
    if (m_finished || !UpdateAvailable)
        return;
    m_finished = true;
    const QString name = Info.Package;
    // Cancels any fetch and ends the program. Used on a rejected name, on a bad signature and
    // after the hand-over, whatever its outcome; a failed download or write does not end the
    // program.
    auto endProgram = [this] {
        CancelUpdate();
        TerminateProgram(this, QString());
    };
    // Only names of our own packages are fetched, and only as plain names in the folder.
    if (!IsPlainFileName(name) || !IsUpdatePackageName(name)) {
        m_log(QStringLiteral("Unerwarteter Dateiname: ") + name);
        Message(QStringLiteral("Unerwarteter Dateiname:\r") + name +
                    QStringLiteral("\r\rDatei wird gelöscht - Update wird nicht durchgeführt!"),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
        endProgram();
        return;
    }
    // Two steps, package and signature. The comma expression below sets 1 only after the package
    // arrived, because || skips it otherwise. The signature is capped by MaxDescriptionSize.
    pbGesamt->setRange(0, 2);
    QByteArray package, sig;
    if (Get(name, UpdateSettings().MaxPackageSize, package, pbDatei) != Fetch::Ok ||
        (pbGesamt->setValue(1), Get(name + QStringLiteral(".sig"), UpdateSettings().MaxDescriptionSize, sig,
                                    pbDatei) != Fetch::Ok)) {
        Fail(QStringLiteral("Das Herunterladen der Updates ist fehlgeschlagen"));
        return;
    }
    pbGesamt->setValue(2);
    // Nothing of the package touches the disk before its signature checks.
    if (!VerifyUpdatePackage(package, sig, Info)) {
        Fail(QStringLiteral("Die Signatur des Update-Pakets fehlt oder ist ungültig."));
        Message(QStringLiteral("Update-Fehler!\r\rDie Signatur des Update-Pakets fehlt oder ist ungültig.\r\r"
                               "Update-Paket wurde gelöscht.\r\rDas Programm wurde nicht verändert."),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
        endProgram();
        return;
    }
    // A private folder of our own (mode 0700), never the program's or the current folder.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gvq-update-XXXXXX"));
    QFile out(m_dir->path() + u'/' + name);
    if (!m_dir->isValid() || !out.open(QIODevice::WriteOnly) || out.write(package) != package.size() ||
        !out.flush()) {
        Fail(QStringLiteral("Das Herunterladen der Updates ist fehlgeschlagen"));
        // Removes the folder and anything already written into it.
        m_dir.reset();
        return;
    }
    out.close();
    lDownload->setText(QStringLiteral("Das Herunterladen der Updates ist abgeschlossen"));
    const TDownloadedFile taken = JQVWebUpdateFileDownloaded(out.fileName(), m_log);
    // The folder and the package file in it are removed once the hand-over returns.
    m_dir.reset();
    if (taken == TDownloadedFile::Installed) {
        // The program restarts on its own once it has closed; the wizard says so.
        lDownload->setText(QStringLiteral("Das Herunterladen der Updates ist abgeschlossen\n"
                                          "Bestätigen Sie den Neustart des Programms"));
        setButtonLayout({QWizard::Stretch, QWizard::CustomButton1});
        setOption(QWizard::HaveCustomButton1, true);
        // UniqueConnection keeps a single connection however often this line runs.
        connect(this, &QWizard::customButtonClicked, this, &QWizard::accept, Qt::UniqueConnection);
    }
    endProgram();
}
