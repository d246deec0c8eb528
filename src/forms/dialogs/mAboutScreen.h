#pragma once

// The about box with the program's version. Its "Update?" button runs the program update its
// owner hands it (the main window hands it the wizard's RunWebUpdate, which its own "Update ?"
// action runs too): the about box knows nothing of the update itself.

#include <QDialog>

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

    // Runs the program update over the parent it is given; set by the owner. Without one the
    // "Update?" button only closes the box.
    std::function<void(QWidget *Parent)> RunUpdate;

    // Runs RunUpdate over the about box.
    void BtUpdateClick();

private:
    void FormCreate();
};

// Shows the about box modally (through the handler below while one is installed).
int ExecuteAbout(TAbout &About);

// Test seam, returning the handler installed before; an empty handler brings the real
// behaviour back: the handler drives the prepared dialog instead of its modal run and returns
// its result.
using AboutHandler = std::function<int(TAbout &About)>;
AboutHandler SetAboutHandler(AboutHandler Handler);
