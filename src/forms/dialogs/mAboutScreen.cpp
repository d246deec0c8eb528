#include "forms/dialogs/mAboutScreen.h"

#include "BuildInfo.h"
#include "BuildSecrets.h"
#include "core/ctv.h"
#include "records/ctvbase2.h"
#include "jet/Seam.h"
#include "platform/crypto/Signature.h"
#include "platform/ui/StandardMessage.h"
#include "shared/BaseUtils2Crypt.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDescriptionFile = QStringLiteral("gvq_update_2.inf");
const QString kUpdateFolder = QStringLiteral("/gvq/update/");

AboutHandler &aboutHandler()
{
    static AboutHandler h;
    return h;
}
UpdateWizardHandler &wizardHandler()
{
    static UpdateWizardHandler h;
    return h;
}
ProgramFileHandler &programFileHandler()
{
    static ProgramFileHandler h;
    return h;
}
UpdateLauncherHandler &launcherHandler()
{
    static UpdateLauncherHandler h;
    return h;
}

QString programFile()
{
    return programFileHandler() ? programFileHandler()() : QCoreApplication::applicationFilePath();
}

// A name the server may give: a plain file name, nothing that leaves the download folder.
bool IsPlainFileName(const QString &Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (QChar c : Name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32)
            return false;
    return true;
}

// The update's messages use the plain standard message dialog, as DecryptFile's error does.
void Message(const QString &Text, ui::StandardMessageType Type, unsigned Buttons)
{
    ui::showStandardMessage(Type, Text, Buttons);
}

bool IsPackageName(const QString &Name)
{
    const QString n = Name.toLower();
    return n == QLatin1String("gvq-setup.upd") || n == QLatin1String("jqv-setup.upd");
}

} // namespace

AboutHandler SetAboutHandler(AboutHandler Handler)
{
    return jet::exchangeHandler(aboutHandler(), std::move(Handler));
}
UpdateWizardHandler SetUpdateWizardHandler(UpdateWizardHandler Handler)
{
    return jet::exchangeHandler(wizardHandler(), std::move(Handler));
}
ProgramFileHandler SetProgramFileHandler(ProgramFileHandler Handler)
{
    return jet::exchangeHandler(programFileHandler(), std::move(Handler));
}
UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler)
{
    return jet::exchangeHandler(launcherHandler(), std::move(Handler));
}

TUpdateSettings &UpdateSettings()
{
    static TUpdateSettings S = [] {
        TUpdateSettings s;
        s.Server = QString::fromUtf8(buildinfo::UpdateServer);
        s.PublicKey = QByteArray::fromHex(QByteArray(buildinfo::UpdatePublicKey));
        s.User = QString::fromUtf8(buildsecrets::UpdateUser);
        s.Password = QString::fromUtf8(buildsecrets::UpdatePassword);
        return s;
    }();
    return S;
}

bool ParseUpdateInfo(const QByteArray &Text, TUpdateInfo &Info)
{
    Info = TUpdateInfo();
    bool hasHash = false;
    for (QByteArray line : Text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            return false;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "version")
            Info.Version = value;
        else if (key == "package")
            Info.Package = value;
        else if (key == "sha256") {
            Info.Sha256 = QByteArray::fromHex(value.toLatin1());
            hasHash = Info.Sha256.size() == 32;
        } else if (key == "news")
            Info.News.append(value);
    }
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    if (!versionForm.match(Info.Version).hasMatch())
        return false;
    return Info.Package.isEmpty() || hasHash;
}

int CompareVersions(const QString &A, const QString &B)
{
    const QStringList a = A.split(u'.');
    const QStringList b = B.split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qulonglong x = a.value(i).toULongLong();
        const qulonglong y = b.value(i).toULongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool ReplaceFileAtomically(const QString &Source, const QString &Target, QString &Error)
{
    QFile src(Source);
    if (!src.open(QIODevice::ReadOnly)) {
        Error = src.errorString();
        return false;
    }
    const QByteArray data = src.readAll();
    struct stat st {};
    const QByteArray target = QFile::encodeName(Target);
    if (::stat(target.constData(), &st) != 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QFileInfo ti(Target);
    QByteArray tmp = QFile::encodeName(ti.absolutePath() + QStringLiteral("/.") + ti.fileName() +
                                       QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.constData());
        Error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0 || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        Error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        Error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    }
    // The rename itself survives a crash only once the folder is synced.
    const int dir = ::open(QFile::encodeName(ti.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The about box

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
    if (wizardHandler())
        wizardHandler()(Wizard);
    else
        Wizard.exec();
}

bool TAbout::JQVWebUpdateFileDownloaded(const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    if (name.compare(kDescriptionFile, Qt::CaseInsensitive) == 0)
        return true;
    if (IsPackageName(name)) {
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
            const QString program = programFile();
            QString error;
            if (!ReplaceFileAtomically(setup, program, error)) {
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
                // which is queued by TerminateProgram below.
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

// ---------------------------------------------------------------------------------------------
// The update wizard

TJQVWebUpdateWizard::TJQVWebUpdateWizard(TAbout &About, QWidget *Parent)
    : QWizard(Parent), m_about(About), m_net(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("JQVWebUpdateWizard"));
    setWindowTitle(QStringLiteral("Update für JQV"));
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage | QWizard::NoDefaultButton);
    setButtonText(QWizard::NextButton, QStringLiteral("Weiter"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Schließen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    setButtonText(QWizard::CustomButton1, QStringLiteral("Neu starten"));
    setButtonText(QWizard::BackButton, QStringLiteral("Zurück"));

    auto *welcome = new QWizardPage;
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
    download->setFinalPage(true);
    setPage(DownloadPage, download);
}

TJQVWebUpdateWizard::~TJQVWebUpdateWizard()
{
    CancelUpdate();
}

QString TJQVWebUpdateWizard::DownloadFolder() const
{
    return m_dir ? m_dir->path() : QString();
}

void TJQVWebUpdateWizard::OpenNews()
{
    const QString news = mWasIstNeu->toPlainText();
    if (news.isEmpty())
        return;
    if (!m_newsDir)
        m_newsDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/gvq-news-XXXXXX"));
    QFile f(m_newsDir->path() + QStringLiteral("/WasIstNeu.txt"));
    if (!m_newsDir->isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(news.toUtf8() + '\n') < 0 || !f.flush())
        return;
    f.close();
    ShellOpen(f.fileName());
}

void TJQVWebUpdateWizard::initializePage(int Id)
{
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
    if (currentId() == CheckPage && UpdateAvailable)
        return DownloadPage;
    return -1;
}

void TJQVWebUpdateWizard::reject()
{
    CancelUpdate();
    QWizard::reject();
}

void TJQVWebUpdateWizard::CancelUpdate()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

QString TJQVWebUpdateWizard::Url(const QString &Name) const
{
    QString server = UpdateSettings().Server;
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + kUpdateFolder + Name;
}

TJQVWebUpdateWizard::Fetch TJQVWebUpdateWizard::Get(const QString &Name, qint64 MaxSize, QByteArray &Data,
                                                    QProgressBar *Progress)
{
    Data.clear();
    const TUpdateSettings &S = UpdateSettings();
    const QUrl url(Url(Name));
    if (S.Server.isEmpty() || !url.isValid() || m_cancelled)
        return Fetch::NoConnection;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The login travels only over an encrypted connection.
    if (url.scheme() == QLatin1String("https") && !S.User.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (S.User + u':' + S.Password).toUtf8().toBase64());
    m_about.Log(QStringLiteral("Lade ") + url.toString(QUrl::RemoveUserInfo));
    QNetworkReply *reply = m_net->get(request);
    m_reply = reply;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(S.TimeoutMs);
    connect(&idle, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::downloadProgress, this, [&](qint64 Received, qint64 Total) {
        idle.start();
        if (Received > MaxSize || Total > MaxSize) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (Progress) {
            Progress->setMaximum(Total > 0 ? int(qMin<qint64>(Total, INT_MAX)) : 0);
            Progress->setValue(int(qMin<qint64>(Received, INT_MAX)));
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    loop.exec();
    m_reply = nullptr;
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tooLarge && error == QNetworkReply::NoError)
        Data = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (tooLarge || Data.size() > MaxSize) {
        m_about.Log(QStringLiteral("Antwort zu groß: ") + Name);
        Data.clear();
        return Fetch::Failed;
    }
    if (error == QNetworkReply::NoError && length.isValid() && length.toLongLong() != Data.size()) {
        m_about.Log(QStringLiteral("Antwort unvollständig: ") + Name);
        Data.clear();
        return Fetch::Failed;
    }
    if (error == QNetworkReply::NoError)
        return Fetch::Ok;
    m_about.Log(QStringLiteral("Fehler bei ") + Name + QStringLiteral(": ") + reply->errorString());
    if (status == 404 || error == QNetworkReply::ContentNotFoundError)
        return Fetch::NotFound;
    if (status == 0 &&
        (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError))
        return Fetch::NoConnection;
    return Fetch::Failed;
}

void TJQVWebUpdateWizard::CheckForUpdate()
{
    if (m_checked)
        return;
    m_checked = true;
    UpdateAvailable = false;
    lIhreVersion->setText(QStringLiteral("Ihre Version: ") + AppVersionStr());
    QByteArray text, sig;
    const Fetch f = Get(kDescriptionFile, UpdateSettings().MaxDescriptionSize, text, nullptr);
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
        Get(kDescriptionFile + QStringLiteral(".sig"), UpdateSettings().MaxDescriptionSize, sig, nullptr) !=
            Fetch::Ok ||
        !crypto::verifyEd25519(text, sig, UpdateSettings().PublicKey) || !ParseUpdateInfo(text, Info)) {
        m_about.Log(QStringLiteral("Keine gültige Versionsdatei"));
        lCheck->setText(QStringLiteral("Es ist KEIN Update auf dem Server vorhanden"));
        return;
    }
    lNeueVersion->setText(QStringLiteral("Neue Version: ") + Info.Version);
    if (CompareVersions(Info.Version, AppVersionStr()) <= 0) {
        m_about.Log(QStringLiteral("Keine neuere Version: ") + Info.Version);
        lCheck->setText(QStringLiteral("Es ist KEINE neuere Version verfügbar"));
        return;
    }
    if (Info.Package.isEmpty()) {
        lCheck->setText(QStringLiteral(
            "Auf dem Server wurden KEINE neue Update-Dateien gefunden - Update-Dialog wird geschlossen"));
        return;
    }
    m_about.Log(QStringLiteral("Neuere Version: ") + Info.Version);
    lCheck->setText(QStringLiteral("Eine neuere Version wurde gefunden\n"
                                   "Es ist ist ein Update-Paket verfügbar - Prüfung auf neue Dateien ..."));
    mWasIstNeu->setPlainText(Info.News.join(u'\n'));
    mDateien->setPlainText(Info.Package);
    UpdateAvailable = true;
}

void TJQVWebUpdateWizard::Fail(const QString &Text)
{
    lDownload->setText(Text);
    m_about.Log(Text);
}

void TJQVWebUpdateWizard::DownloadUpdate()
{
    if (m_finished || !UpdateAvailable)
        return;
    m_finished = true;
    const QString name = Info.Package;
    auto endProgram = [this] {
        CancelUpdate();
        TerminateProgram(this, QString());
    };
    // Only names of our own packages are fetched, and only as plain names in the folder.
    if (!IsPlainFileName(name) || !IsPackageName(name)) {
        m_about.Log(QStringLiteral("Unerwarteter Dateiname: ") + name);
        Message(QStringLiteral("Unerwarteter Dateiname:\r") + name +
                    QStringLiteral("\r\rDatei wird gelöscht - Update wird nicht durchgeführt!"),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
        endProgram();
        return;
    }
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
    if (QCryptographicHash::hash(package, QCryptographicHash::Sha256) != Info.Sha256 ||
        !crypto::verifyEd25519(package, sig, UpdateSettings().PublicKey)) {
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
        m_dir.reset();
        return;
    }
    out.close();
    lDownload->setText(QStringLiteral("Das Herunterladen der Updates ist abgeschlossen"));
    m_about.JQVWebUpdateFileDownloaded(out.fileName());
    m_dir.reset();
    if (m_about.ProgramReplaced) {
        // The program restarts on its own once it has closed; the wizard says so.
        lDownload->setText(QStringLiteral("Das Herunterladen der Updates ist abgeschlossen\n"
                                          "Bestätigen Sie den Neustart des Programms"));
        setButtonLayout({QWizard::Stretch, QWizard::CustomButton1});
        setOption(QWizard::HaveCustomButton1, true);
        connect(this, &QWizard::customButtonClicked, this, &QWizard::accept, Qt::UniqueConnection);
    }
    endProgram();
}
