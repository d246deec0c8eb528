#pragma once

// The update wizard: asks the update server whether a newer signed version exists, downloads
// its package into a private folder, checks its signature and hands it to
// JQVWebUpdateFileDownloaded (shared/WebUpdate), which decrypts it and replaces the program file
// with it. The main window's "Update ?" action and the about box's "Update?" button run it
// through RunWebUpdate.

#include "shared/WebUpdate.h"

#include <QByteArray>
#include <QString>
#include <QWizard>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QProgressBar;
class QTemporaryDir;

class TJQVWebUpdateWizard : public QWizard {
public:
    // Log receives the update's log lines.
    explicit TJQVWebUpdateWizard(UpdateLog Log, QWidget *Parent = nullptr);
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
    void Fail(const QString &Text);

    UpdateLog m_log;
    QNetworkAccessManager *m_net;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_newsDir;
    QNetworkReply *m_reply = nullptr;
    bool m_cancelled = false;
    bool m_checked = false;
    bool m_finished = false;
};

// Runs the wizard modally (through the handler below while one is installed).
int ExecuteUpdateWizard(TJQVWebUpdateWizard &Wizard);

// Runs the program update: the wizard, modal over Parent, with its log in JQVDat.IniPath +
// "gvqupdatelog.txt", set anew for each run.
void RunWebUpdate(QWidget *Parent);

// Test seam, returning the handler installed before; an empty handler brings the real
// behaviour back: the handler drives the prepared wizard instead of its modal run and returns
// its result.
using UpdateWizardHandler = std::function<int(TJQVWebUpdateWizard &Wizard)>;
UpdateWizardHandler SetUpdateWizardHandler(UpdateWizardHandler Handler);
