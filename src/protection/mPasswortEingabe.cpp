#include "protection/mPasswortEingabe.h"

#include "BuildSecrets.h"
#include "platform/os/Codec.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/Bcrypt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

constexpr int kClientWidth = 326;
constexpr int kClientHeight = 165;
constexpr int kMaxPasswordLength = 20;

const QString kDefaultPrompt = QStringLiteral("Passwort eingeben:");
const QString kLoginPrompt = QStringLiteral("Vestra-Passwort eingeben");

TPasswortEingabeHook g_hook;

// The dialog's style: the design's style, except that a password shows '*' for each character
// whatever the design draws.
class TPasswortStyle : public QProxyStyle {
public:
    explicit TPasswortStyle(const QString &Key) : QProxyStyle(Key) {}

    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Lets every character entered into the edit, typed or pasted, make the trip through the OEM
// code page, as the files and programs this password meets would see it.
class TOemValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &Input, int &Pos) const override
    {
        const QString converted = TfPasswortEingabe::OemRoundTrip(Input);
        if (converted != Input) {
            // Only characters outside the BMP shrink (to one '?'); keep the caret after the
            // same characters.
            Pos = static_cast<int>(TfPasswortEingabe::OemRoundTrip(Input.left(Pos)).size());
            Input = converted;
        }
        return Acceptable;
    }
};

} // namespace

TfPasswortEingabe::TfPasswortEingabe(QWidget *Parent)
    : QDialog(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fPasswortEingabe"));
    setWindowTitle(QStringLiteral("Passworteingabe"));
    setFixedSize(kClientWidth, kClientHeight);

    tbTop = new QToolBar(this);
    tbTop->setObjectName(QStringLiteral("tbTop"));
    tbTop->setMovable(false);
    tbTop->setFloatable(false);
    tbTop->setIconSize(QSize(32, 32));
    tbTop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    agb_Weiter = new QToolButton(tbTop);
    agb_Weiter->setObjectName(QStringLiteral("agb_Weiter"));
    agb_Weiter->setText(QStringLiteral("Weiter"));
    agb_Weiter->setToolTip(QStringLiteral("Dialog schließen - Übernahme des Passwortes"));
    agb_Weiter->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    agb_Weiter->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    agb_Weiter->setAutoRaise(true);
    tbTop->addWidget(agb_Weiter);

    agb_Abbrechen = new QToolButton(tbTop);
    agb_Abbrechen->setObjectName(QStringLiteral("agb_Abbrechen"));
    agb_Abbrechen->setText(QStringLiteral("Abbrechen"));
    agb_Abbrechen->setToolTip(QStringLiteral("Dialog abbrechen!"));
    agb_Abbrechen->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    agb_Abbrechen->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    agb_Abbrechen->setAutoRaise(true);
    tbTop->addWidget(agb_Abbrechen);

    lbPW = new QLabel(kDefaultPrompt, this);
    lbPW->setObjectName(QStringLiteral("lbPW"));

    aePW = new QLineEdit(this);
    aePW->setObjectName(QStringLiteral("aePW"));
    aePW->setToolTip(QStringLiteral("Eingabe des Passwortes"));
    aePW->setEchoMode(QLineEdit::Password);
    aePW->setMaxLength(kMaxPasswordLength);
    aePW->setValidator(new TOemValidator(aePW));
    QFont font = aePW->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setBold(true);
    aePW->setFont(font);
    lbPW->setBuddy(aePW);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->setSpacing(4);
    body->addWidget(lbPW);
    body->addWidget(aePW);
    body->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbTop);
    layout->addLayout(body);

    connect(agb_Weiter, &QToolButton::clicked, this, &QDialog::accept);
    connect(agb_Abbrechen, &QToolButton::clicked, this, &QDialog::reject);

    SetWidgetStyle(new TPasswortStyle(QApplication::style()->name()));
    aePW->setFocus();
}

TfPasswortEingabe::~TfPasswortEingabe()
{
    aePW->clear();
    // The controls still point at the dialog's own style; hand them back the application's
    // before it goes.
    if (m_style) {
        setStyle(nullptr);
        for (QWidget *w : findChildren<QWidget *>())
            w->setStyle(nullptr);
        delete m_style;
    }
}

void TfPasswortEingabe::SetWidgetStyle(QProxyStyle *Style)
{
    setStyle(Style);
    for (QWidget *w : findChildren<QWidget *>())
        w->setStyle(Style);
    delete m_style;
    m_style = Style;
}

void TfPasswortEingabe::ApplyDesign(ui::DesignStyle Style)
{
    SetWidgetStyle(new TPasswortStyle(ui::qtStyleName(Style)));
    setPalette(ui::designPalette(Style));
}

QString TfPasswortEingabe::OemRoundTrip(const QString &S)
{
    QString out;
    out.reserve(S.size());
    for (const char32_t c : S.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        QString back = os::Codec::fromOem(os::Codec::toOem(ch));
        if (back != ch && ch != QStringLiteral("?")) {
            // The code page lacks it: try the letter without its accents, then give up.
            const QString base = ch.normalized(QString::NormalizationForm_D).left(1);
            const QString baseBack = os::Codec::fromOem(os::Codec::toOem(base));
            back = baseBack == base && base.size() == 1 && !base.at(0).isSurrogate() ? base
                                                                                     : QStringLiteral("?");
        }
        out += back;
    }
    return out;
}

void TfPasswortEingabe::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // "Weiter" is the default button, wherever the focus is.
        if (Event->modifiers() == Qt::NoModifier || Event->modifiers() == Qt::KeypadModifier) {
            agb_Weiter->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        // No key cancels the dialog; only "Abbrechen" and the close box do.
        Event->accept();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(Event);
}

void TfPasswortEingabe::showEvent(QShowEvent *Event)
{
    CenterOverMainWindow();
    QDialog::showEvent(Event);
}

void TfPasswortEingabe::CenterOverMainWindow()
{
    QRect over;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
            over = w->frameGeometry();
            break;
        }
    }
    if (over.isEmpty()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            over = screen->availableGeometry();
    }
    if (over.isEmpty())
        return;
    QRect mine = frameGeometry();
    mine.moveCenter(over.center());
    move(mine.topLeft());
}

bool ShowPasswortEingabe(QString &PW, const QString &Prompt)
{
    TfPasswortEingabe form;
    form.ApplyDesign(DesignToTMSStyle(JQVDat.Design));
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont font = form.font();
        font.setFamily(JQVDat.BildschirmFont);
        form.setFont(font);
    }
    if (!Prompt.isEmpty())
        form.lbPW->setText(Prompt);

    const int result = g_hook ? g_hook(form) : form.exec();

    PW = form.aePW->text();
    // Leave the entered text in PW alone: the edit lets go of its copy, so the caller's string
    // is the only one left to wipe.
    form.aePW->clear();
    return result == QDialog::Accepted;
}

void SetPasswortEingabeHook(TPasswortEingabeHook Hook)
{
    g_hook = std::move(Hook);
}

QString ScramblePasswort(const QString &S)
{
    QString out = S;
    for (QChar &c : out) {
        if (c.unicode() >= 32)
            c = QChar(static_cast<char16_t>(c.unicode() ^ buildsecrets::ScrambleMask));
    }
    return out;
}

bool CheckPasswortHash(const QString &Passwort, const QString &Hash)
{
    if (Hash.isEmpty() && Passwort.isEmpty())
        return true;
    return TBCrypt::CheckPassword(Passwort, os::Codec::toAnsi(Hash));
}

bool CheckGVQLogin(const TGVQUserDat &UserDat)
{
    if (UserDat.PasswordHash.isEmpty() && UserDat.Password.isEmpty())
        return true;

    QString entry;
    struct WipeOnExit {
        QString &s;
        ~WipeOnExit() { WipeString(s); }
    } guard{entry};

    if (!ShowPasswortEingabe(entry, kLoginPrompt))
        return false;
    if (!UserDat.PasswordHash.isEmpty())
        return CheckPasswortHash(entry, UserDat.PasswordHash);

    QString plain = ScramblePasswort(UserDat.Password);
    const bool ok = entry == plain;
    WipeString(plain);
    return ok;
}

void WipeString(QString &S)
{
    if (!S.isEmpty())
        S.fill(QChar(u'\0'));
    S.clear();
}
