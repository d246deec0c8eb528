#pragma once

// The about box with the program's version. It starts the program update (the wizard of
// mJQVWebUpdateWizard) and takes what the update downloaded: it decrypts the package and
// replaces the program file with it.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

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

// Shows the about box modally (through the handler below while one is installed).
int ExecuteAbout(TAbout &About);

// Test seams, each returning the handler installed before; an empty handler brings the real
// behaviour back.
// The about box: the handler drives the prepared dialog instead of its modal run and returns
// its result.
using AboutHandler = std::function<int(TAbout &About)>;
AboutHandler SetAboutHandler(AboutHandler Handler);
// Starts the new program with the arguments of the running one once the program has closed;
// without a handler a detached process.
using UpdateLauncherHandler = std::function<bool(const QString &Program, const QStringList &Arguments)>;
UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler);
