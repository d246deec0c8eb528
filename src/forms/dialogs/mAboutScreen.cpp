/*
 * Builds the About dialog in code and routes its display through one replaceable handler, held in
 * a function-local static. SetAboutHandler swaps that handler, and ExecuteAbout uses it when it is
 * set or else runs the dialog modally. The constructor creates the labels and buttons and then
 * calls FormCreate, which sets the font and fills the name and version labels. Both buttons end
 * the dialog with Accepted; the update button first calls RunUpdate when one is set.
 */
#include "forms/dialogs/mAboutScreen.h"

#include "core/ctv.h"
#include "jet/Seam.h"
#include "shared/BaseUtils2Files.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

AboutHandler &aboutHandler()
{
    // Constructed on first use, so the handler exists whenever SetAboutHandler or ExecuteAbout
    // first reaches it.
    static AboutHandler h;
    return h;
}

} // namespace

AboutHandler SetAboutHandler(AboutHandler Handler)
{
    return jet::exchangeHandler(aboutHandler(), std::move(Handler));
}

TAbout::TAbout(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("Tabrix für Vestra-KLX"));
    // Adds the fixed-size hint and removes the context-help button from the title bar.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    GVQImageLogo = new QLabel(this);
    GVQImageLogo->setObjectName(QStringLiteral("GVQImageLogo"));
    // The logo is the application's window icon at 64 by 64 pixels.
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
    // Clicking opens the link in the system browser instead of only emitting linkActivated.
    LLink->setOpenExternalLinks(true);
    for (QLabel *l : {LModulName, LVersion, LHinweis, LLink})
        texts->addWidget(l);
    // Stretch factor 1 lets the text column take all extra width beside the logo.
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
    // The dialog closes only after RunUpdate returns, with the same Accepted result as Close, so
    // the result code does not tell the two buttons apart.
    connect(agb_Update, &QPushButton::clicked, this, [this] {
        BtUpdateClick();
        done(QDialog::Accepted);
    });
    // Called last because it writes into labels created above.
    FormCreate();
}

TAbout::~TAbout() = default;

void TAbout::FormCreate()
{
    QFont f = font();
    // The screen font's family comes from JQVDat.BildschirmFont; the size is kept.
    f.setFamily(JQVDat.BildschirmFont);
    setFont(f);
    LModulName->setText(QStringLiteral("GVQ-Tabrix für Vestra-KLX"));
    LVersion->setText(AppVersionStr());
}

void TAbout::BtUpdateClick()
{
    // With no RunUpdate set, the button only closes the dialog.
    if (RunUpdate)
        RunUpdate(this);
}

int ExecuteAbout(TAbout &About)
{
    // A set handler gets the dialog and its return value; otherwise exec's modal result is
    // returned.
    return aboutHandler() ? aboutHandler()(About) : About.exec();
}
