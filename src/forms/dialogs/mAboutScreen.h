#pragma once

// The about box with the program's version, and the program update: a wizard that asks the
// update server whether a newer signed version exists, downloads its package into a private
// folder, checks its signature, decrypts it and replaces the program file with it.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWizard>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

// Where and how the update asks; the defaults are the build settings.
struct TUpdateSettings {
    QString Server;       // "https://host[:port]"; empty: no server
    QByteArray PublicKey; // raw Ed25519 key (32 bytes); anything else refuses every package
    QString User;         // sent only over HTTPS
    QString Password;
    int TimeoutMs = 30000;                       // without progress, a transfer gives up
    qint64 MaxDescriptionSize = 64 * 1024;       // the version file and each signature
    qint64 MaxPackageSize = 256LL * 1024 * 1024; // the package
};
TUpdateSettings &UpdateSettings();

// The description file as the server's version file holds it (see the README).
struct TUpdateInfo {
    QString Version;
    QString Package;
    QByteArray Sha256; // of the package, raw
    QStringList News;
};
// Reads the version file's text; False when a line is malformed or a field is missing.
bool ParseUpdateInfo(const QByteArray &Text, TUpdateInfo &Info);
// Compares versions number by number ("1.10" > "1.9"; missing numbers count 0): <0, 0, >0.
int CompareVersions(const QString &A, const QString &B);

class TJQVWebUpdateWizard;

class TAbout : public QDialog {
public:
    explicit TAbout(QWidget *Parent = nullptr);
    ~TAbout() override;

    QLabel *LModulName = nullptr;
    QLabel *LVersion = nullptr;
    QLabel *GVQImageLogo = nullptr;
    QLabel *LHinweis = nullptr;
    QLabel *LLink = nullptr;
    QPushButton *agb_Close = nullptr;
    QPushButton *agb_Update = nullptr;

    QString LogFile;
    // Set once an update has replaced the program file; the program then restarts.
    bool ProgramReplaced = false;

    // Runs the update wizard.
    void BtUpdateClick();
    // A file the update has downloaded (and, for a package, whose signature checked). False
    // when the update is to stop.
    bool JQVWebUpdateFileDownloaded(const QString &FileName);

    // Writes one line to the update's log.
    void Log(const QString &Line) const;

private:
    void FormCreate();
};

class TJQVWebUpdateWizard : public QWizard {
public:
    TJQVWebUpdateWizard(TAbout &About, QWidget *Parent = nullptr);
    ~TJQVWebUpdateWizard() override;

    enum Page { WelcomePage, CheckPage, DownloadPage };

    QLabel *lWelcome = nullptr;
    QLabel *lCheck = nullptr;       // the outcome of the version check
    QLabel *lNeueVersion = nullptr; // "Neue Version" and the server's version
    QLabel *lIhreVersion = nullptr; // "Ihre Version" and ours
    QPlainTextEdit *mWasIstNeu = nullptr;
    QAction *acWasIstNeuOeffnen = nullptr; // its popup: the news in the desktop's text editor
    QPlainTextEdit *mDateien = nullptr;
    QLabel *lDownload = nullptr; // the outcome of the download
    QProgressBar *pbDatei = nullptr;
    QProgressBar *pbGesamt = nullptr;

    bool UpdateAvailable = false;
    TUpdateInfo Info;

    // Fetches the version file and checks it; fetches, checks and hands over the package.
    void CheckForUpdate();
    void DownloadUpdate();
    // Stops a running transfer and ends the wizard.
    void CancelUpdate();
    bool Cancelled() const { return m_cancelled; }
    QString DownloadFolder() const;
    // Writes the news to a text file of a private folder and opens it with the desktop's
    // handler for text files.
    void OpenNews();

    void reject() override;

protected:
    void initializePage(int Id) override;
    int nextId() const override;

private:
    enum class Fetch { Ok, NoConnection, NotFound, Failed };
    Fetch Get(const QString &Name, qint64 MaxSize, QByteArray &Data, QProgressBar *Progress);
    QString Url(const QString &Name) const;
    void Fail(const QString &Text);

    TAbout &m_about;
    QNetworkAccessManager *m_net;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_newsDir;
    QNetworkReply *m_reply = nullptr;
    bool m_cancelled = false;
    bool m_checked = false;
    bool m_finished = false;
};

// Shows the about box modally (through the handler below while one is installed).
int ExecuteAbout(TAbout &About);

// Test seams, each returning the handler installed before; an empty handler brings the real
// behaviour back.
// The about box and the update wizard: the handler drives the prepared dialog instead of its
// modal run and returns its result.
using AboutHandler = std::function<int(TAbout &About)>;
AboutHandler SetAboutHandler(AboutHandler Handler);
using UpdateWizardHandler = std::function<int(TJQVWebUpdateWizard &Wizard)>;
UpdateWizardHandler SetUpdateWizardHandler(UpdateWizardHandler Handler);
// The program file an update replaces: the running program's file unless a handler names
// another.
using ProgramFileHandler = std::function<QString()>;
ProgramFileHandler SetProgramFileHandler(ProgramFileHandler Handler);
// Starts the new program with the arguments of the running one once the program has closed;
// without a handler a detached process.
using UpdateLauncherHandler = std::function<bool(const QString &Program, const QStringList &Arguments)>;
UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler);

// Replaces Target by the content of Source atomically: a temporary file in Target's folder with
// Target's mode, synced, then renamed over Target. False with the reason in Error; Target is
// then unchanged.
bool ReplaceFileAtomically(const QString &Source, const QString &Target, QString &Error);
