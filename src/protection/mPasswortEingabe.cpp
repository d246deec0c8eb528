#include "protection/mPasswortEingabe.h"

#include "BuildSecrets.h"
#include "jet/Seam.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"
#include "platform/os/Codec.h"
#include "platform/os/Files.h"
#include "platform/zip/Archive.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"
#include "shared/Bcrypt.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <memory>

namespace {

constexpr int kClientWidth = 326;
constexpr int kClientHeight = 165;
constexpr int kMaxPasswordLength = 20;

const QString kDefaultPrompt = QStringLiteral("Passwort eingeben:");
const QString kLoginPrompt = QStringLiteral("Vestra-Passwort eingeben");

PasswortEingabeHandler g_handler;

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

    const int result = g_handler ? g_handler(form) : form.exec();

    PW = form.aePW->text();
    // Leave the entered text in PW alone: the edit lets go of its copy, so the caller's string
    // is the only one left to wipe.
    form.aePW->clear();
    return result == QDialog::Accepted;
}

PasswortEingabeHandler SetPasswortEingabeHandler(PasswortEingabeHandler Handler)
{
    return jet::exchangeHandler(g_handler, std::move(Handler));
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

// ---------------------------------------------------------------------------------------------
// The packed grade file

namespace {

// A Jet file cannot grow past 2 GB; a larger entry is no grade file.
constexpr qint64 kMaxDatabaseSize = qint64(1) << 31;

// FN with its extension (from the last full stop of the file name) replaced by Ext.
QString WithExtension(const QString &FN, const QString &Ext)
{
    const qsizetype dot = FN.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = FN.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? FN.left(dot) : FN) + Ext;
}

QString Extension(const QString &FN)
{
    const qsizetype dot = FN.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = FN.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? FN.mid(dot) : QString();
}

// S in single quotes, a quote inside doubled.
QString SingleQuoted(const QString &S)
{
    QString q = S;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

bool SamePath(const QString &A, const QString &B)
{
    return QFileInfo(A).absoluteFilePath() == QFileInfo(B).absoluteFilePath();
}

// A hidden temporary file beside Target, locked while it is written and removed again unless it
// was renamed into place.
std::unique_ptr<os::LockedTemporary> TemporaryBeside(const QString &Target)
{
    auto tmp = std::make_unique<os::LockedTemporary>(Target);
    if (!tmp->isOpen())
        throw archive::Error(archive::Error::Io, QStringLiteral("In %1 kann keine Datei angelegt werden: %2")
                                                     .arg(QFileInfo(Target).absolutePath(), tmp->error()));
    return tmp;
}

// Removes what packing or unpacking of the grade file FN (in either of its two forms) left
// behind when the program was killed at it; a running program's files stay.
void RemoveStaleTemporaries(const QString &FN)
{
    QStringList Names{FN, WithExtension(FN, QStringLiteral(".gvq")),
                      WithExtension(FN, QStringLiteral(".gvz"))};
    Names.removeDuplicates();
    for (const QString &N : std::as_const(Names))
        os::removeStaleTemporaries(N);
}

// The index of the archive's one entry that holds the database Name; throws with the reason
// when the archive is not such a packed grade file. A stored name is compared as a whole, so a
// path ("sub/x.gvq", "../x.gvq") never matches.
int FindNotendateiEntry(const archive::Reader &Zip, const QString &Name)
{
    const int n = Zip.count();
    // Deleting the archive after unpacking would lose every other entry.
    if (n > 1)
        throw archive::Error(archive::Error::Damaged,
                             QStringLiteral("Das ZIP-Archiv enthält mehr als eine Datei."));
    const QString wanted = UpperStr(Name);
    const archive::Entry e = n == 1 ? Zip.entry(0) : archive::Entry();
    if (n == 0 || (UpperStr(e.name) != wanted && UpperStr(os::Codec::fromOem(e.rawName)) != wanted))
        throw archive::Error(
            archive::Error::Damaged,
            QStringLiteral("Das ZIP-Archiv enthält keine Datei %1.").arg(SingleQuoted(Name)));
    if (!e.methodSupported)
        throw archive::Error(
            archive::Error::Unsupported,
            QStringLiteral("Die Kompressionsmethode %1 wird nicht unterstützt.").arg(e.method));
    if (!e.encryptionSupported)
        throw archive::Error(archive::Error::Unsupported,
                             QStringLiteral("Das Verschlüsselungsverfahren wird nicht unterstützt."));
    if (e.size <= 0)
        throw archive::Error(archive::Error::Damaged,
                             QStringLiteral("Die Datei %1 im ZIP-Archiv ist leer.").arg(SingleQuoted(Name)));
    if (e.size > kMaxDatabaseSize)
        throw archive::Error(archive::Error::Damaged,
                             QStringLiteral("Die Datei %1 im ZIP-Archiv ist größer als 2 GB und damit keine "
                                            "Notendatei.")
                                 .arg(SingleQuoted(Name)));
    return 0;
}

// What the teacher reads when another program holds the grade file.
QString InUseText(const QString &FN)
{
    return QStringLiteral("Die Notendatei %1 wird von einem anderen Programm verwendet.").arg(SingleQuoted(FN));
}

// Why the archive ZipFN, found while the password was asked, was not unpacked: another program
// holds it, or it is no longer the archive it was. Unpacked stands beside it.
QString ArchiveGoneText(const os::FileHold &Hold, const QString &ZipFN, const QString &Unpacked)
{
    // Another copy that unpacked the archive meanwhile has its database open now: that copy's
    // file is what the teacher has to know about.
    if (os::FileHold(Unpacked).state() == os::FileHold::State::InUse)
        return InUseText(Unpacked);
    switch (Hold.state()) {
    case os::FileHold::State::InUse:
        return QStringLiteral("Das ZIP-Archiv %1 wird von einem anderen Programm verwendet. Bitte öffnen "
                              "Sie die Notendatei erneut, wenn das andere Programm es freigegeben hat.")
            .arg(SingleQuoted(ZipFN));
    case os::FileHold::State::Failed:
        return QStringLiteral("Das ZIP-Archiv %1 kann nicht geöffnet werden: %2")
            .arg(SingleQuoted(ZipFN), Hold.error());
    default:
        return QStringLiteral("Das ZIP-Archiv %1 wurde während der Passworteingabe verändert oder entfernt. "
                              "Bitte öffnen Sie die Notendatei erneut.")
            .arg(SingleQuoted(ZipFN));
    }
}

// The archive held for the last step of unpacking. Another copy of the program holds it only
// for that moment, so a held archive is waited for a little.
std::unique_ptr<os::FileHold> HoldArchive(const QString &FN)
{
    auto Hold = std::make_unique<os::FileHold>(FN);
    for (int Try = 0; Try < 100 && Hold->state() == os::FileHold::State::InUse; ++Try) {
        QThread::msleep(20);
        Hold = std::make_unique<os::FileHold>(FN);
    }
    return Hold;
}

// The password of an archive that is made anew: asked twice, since a mistyped one would lock
// the teacher out of the grade file. False when the teacher cancels.
bool AskNewArchivePassword(QString &PW)
{
    for (;;) {
        QString Again;
        if (!ShowPasswortEingabe(PW, QStringLiteral("ZIP-Archiv Passwort"))) {
            WipeString(PW);
            return false;
        }
        const bool Repeated = ShowPasswortEingabe(Again, QStringLiteral("ZIP-Archiv Passwort wiederholen"));
        const bool Same = Again == PW;
        WipeString(Again);
        if (!Repeated) {
            WipeString(PW);
            return false;
        }
        if (PW.isEmpty())
            ShowMsg(QStringLiteral("Bitte geben Sie ein Passwort für das ZIP-Archiv ein."), MsgKind::Warning,
                    MsgButton::OK);
        else if (!Same)
            ShowMsg(QStringLiteral("Die beiden Passwörter stimmen nicht überein."), MsgKind::Warning,
                    MsgButton::OK);
        else
            return true;
        WipeString(PW);
    }
}

} // namespace

bool IsGVZFile(const QString &FN)
{
    return UpperStr(Extension(FN)) == QLatin1String(".GVZ");
}

bool IsLeftUnpacked(const QString &FN)
{
    return IsGVZFile(FN) && !os::fileExists(FN) && os::fileExists(WithExtension(FN, QStringLiteral(".gvq")));
}

bool OpenGVZFile(QString &FN)
{
    tGVQFileModus &M = JQVDat.GVQFileModus;
    if (M.Crypted) {
        // The packed file that is open, connected again after its tables were closed (reload,
        // backup, restore): it is still unpacked and keeps its archive name and password.
        if (SamePath(FN, WithExtension(M.FN, QStringLiteral(".gvq"))))
            return true;
        // Another file while one is still unpacked: that one goes back into its archive first.
        CloseGVZFile(WithExtension(M.FN, QStringLiteral(".gvq")));
    }
    M.Crypted = false;
    M.PWUnbekannt = false;
    M.FN = FN;
    RemoveStaleTemporaries(FN);
    if (!IsGVZFile(FN))
        return true;
    const QString Unpacked = WithExtension(FN, QStringLiteral(".gvq"));
    if (IsLeftUnpacked(FN)) {
        FN = Unpacked;
        // Another copy of the program has it open: connecting it says so.
        if (os::FileHold(Unpacked).state() == os::FileHold::State::InUse)
            return true;
        // The settings still name the archive; the grades are in the database: it is opened as
        // it is and packed again when it is closed.
        ShowMsg(QStringLiteral("Die Notendatei wurde ungepackt vorgefunden:\r") + SingleQuoted(Unpacked) +
                    QStringLiteral("\rDas ZIP-Archiv ") + SingleQuoted(M.FN) +
                    QStringLiteral(" fehlt. Die Notendatei wird geöffnet und beim Schließen wieder gepackt; "
                                   "dazu wird das ZIP-Archiv-Passwort erfragt."),
                MsgKind::Information, MsgButton::OK);
        WipeString(M.ZWPara.PW);
        M.ZWPara.CA = 8;
        M.ZWPara.CL = 6;
        M.ZWPara.SE = false;
        M.Crypted = true;
        M.PWUnbekannt = true;
        return true;
    }
    if (!UnzipNotendatei(FN, M.ZWPara))
        return false;
    FN = Unpacked;
    M.Crypted = true;
    return true;
}

bool CloseGVZFile(const QString &FN)
{
    tGVQFileModus &M = JQVDat.GVQFileModus;
    bool Result = true;
    if (M.Crypted) {
        // The archive goes back under the name it was opened with ("X.GVZ" stays "X.GVZ").
        const QString ZipFN = SamePath(FN, WithExtension(M.FN, QStringLiteral(".gvq"))) ? M.FN : QString();
        if (M.PWUnbekannt && !AskNewArchivePassword(M.ZWPara.PW)) {
            // The start promised packing: the teacher learns that the grades stay open to read.
            ShowMsg(QStringLiteral("Ohne ZIP-Archiv-Passwort wird die Notendatei nicht gepackt. Sie bleibt "
                                   "ungepackt und unverschlüsselt erhalten:\r") +
                        SingleQuoted(FN),
                    MsgKind::Warning, MsgButton::OK);
            Result = false;
        } else {
            Result = ZipNotendatei(FN, M.ZWPara, ZipFN);
        }
        WipeString(M.ZWPara.PW);
        // Not packed: the database holds the grades, so it is the file the settings name.
        if (!Result)
            M.FN = FN;
    }
    M.Crypted = false;
    M.PWUnbekannt = false;
    return Result;
}

bool UnzipNotendatei(const QString &FN, tZipWriterPara &ZWPara)
{
    const QString Target = WithExtension(FN, QStringLiteral(".gvq"));
    auto Fail = [&ZWPara](const QString &Text) {
        WipeString(ZWPara.PW);
        ShowMsg(QStringLiteral("Fehler beim Entpacken des Zip-Archivs : \r") + Text, MsgKind::Error,
                MsgButton::OK);
        return false;
    };

    // A database of that name that another program holds is never offered for replacing. The
    // one the teacher agrees to replace is remembered by its identity: only that file may be
    // replaced at the end, not one another copy of the program unpacked in the meantime.
    os::FileId Confirmed;
    if (os::fileExists(Target)) {
        if (os::FileHold(Target).state() == os::FileHold::State::InUse)
            return Fail(InUseText(Target));
        Confirmed = os::fileId(Target);
        if (ShowMsg(QStringLiteral("ZIP-Archiv entpacken - Notendatei ") + SingleQuoted(Target) +
                        QStringLiteral(" existiert bereits - Überschreiben?"),
                    MsgKind::Question, MsgButton::YesNoCancel) != MsgResult::Yes)
            return false;
    }

    try {
        // The archive as it is now; it is deleted at the end only if it is still this one.
        const os::FileId ArchiveId = os::fileId(FN);
        const archive::Reader Zip(FN);
        const int Index = FindNotendateiEntry(Zip, QFileInfo(Target).fileName());
        if (!ShowPasswortEingabe(ZWPara.PW, QStringLiteral("ZIP-Archiv Passwort"))) {
            WipeString(ZWPara.PW);
            return false;
        }
        // The entry goes to a hidden file first; an existing database is replaced only by a
        // complete, checked and synced new one, and the archive is deleted only after that.
        // It stays locked until it has the database's name.
        const std::unique_ptr<os::LockedTemporary> Tmp = TemporaryBeside(Target);
        QFile Out;
        if (!Out.open(Tmp->handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            throw archive::Error(
                archive::Error::Io,
                QStringLiteral("%1 kann nicht geschrieben werden.").arg(SingleQuoted(Tmp->fileName())));
        Zip.extract(Index, ZWPara.PW, Out);
        // The grade file keeps the time of its last change that the archive carries, not the
        // moment it was unpacked; a time that cannot be set leaves the unpacking as it is.
        const QDateTime Changed = Zip.entry(Index).modified;
        Out.flush();
        if (Changed.isValid())
            Out.setFileTime(Changed, QFileDevice::FileModificationTime);
        Out.close();

        // While the password was asked, another copy of the program may have unpacked the same
        // archive and connected its database. The archive's lock makes copies that finish
        // unpacking at the same moment take turns; under it and the database's own lock the
        // checks below and the replacing are one step, so a database another copy holds is
        // never replaced, and its journal never removed.
        const std::unique_ptr<os::FileHold> ArchiveHold = HoldArchive(FN);
        if (!ArchiveHold->held() || ArchiveHold->id() != ArchiveId)
            return Fail(ArchiveGoneText(*ArchiveHold, FN, Target));
        const os::FileHold TargetHold(Target);
        switch (TargetHold.state()) {
        case os::FileHold::State::Missing:
            break;
        case os::FileHold::State::Held:
            if (Confirmed.valid && TargetHold.id() == Confirmed)
                break;
            // Nobody holds it, but it is not the file the teacher agreed to replace.
            return Fail(QStringLiteral("Die Notendatei %1 ist während der Passworteingabe entstanden oder "
                                       "wurde ersetzt und wird nicht überschrieben. Bitte öffnen Sie die "
                                       "Notendatei erneut.")
                            .arg(SingleQuoted(Target)));
        case os::FileHold::State::InUse:
            return Fail(InUseText(Target));
        default:
            return Fail(QStringLiteral("Die Notendatei %1 kann nicht ersetzt werden: %2")
                            .arg(SingleQuoted(Target), TargetHold.error()));
        }
        db::replaceDatabaseFile(*Tmp, Target);
        // The archive goes only now, while it is still held; a failure to delete it leaves
        // the unpacking as it is.
        ArchiveHold->removeFile();
    } catch (const archive::Error &E) {
        return Fail(E.text());
    } catch (const db::Error &E) {
        return Fail(E.text());
    }

    ZWPara.CA = 8;
    ZWPara.CL = 6;
    ZWPara.SE = false;
    return true;
}

bool ZipNotendatei(const QString &FN, const tZipWriterPara &ZWPara, const QString &ZipFN)
{
    const QString Target = ZipFN.isEmpty() ? WithExtension(FN, QStringLiteral(".gvz")) : ZipFN;
    RemoveStaleTemporaries(FN);
    os::removeStaleTemporaries(Target);
    auto Fail = [&FN](const QString &Text) {
        ShowMsg(QStringLiteral("Fehler beim Erstellen des Zip-Archivs : \r") + Text +
                    QStringLiteral("\rDie Notendatei ") + SingleQuoted(FN) + QStringLiteral(" bleibt ungepackt erhalten."),
                MsgKind::Error, MsgButton::OK);
        return false;
    };
    // Packing deletes the database: it is held from here until it is deleted, so another copy
    // of the program can neither connect it in between nor lose it to the delete. One that
    // holds it already keeps it.
    os::FileHold Hold(FN);
    if (Hold.state() == os::FileHold::State::InUse)
        return Fail(InUseText(FN));
    if (!Hold.held())
        return Fail(QStringLiteral("Die Notendatei %1 kann nicht gelesen werden: %2")
                        .arg(SingleQuoted(FN), Hold.state() == os::FileHold::State::Missing
                                                   ? QStringLiteral("Die Datei fehlt.")
                                                   : Hold.error()));
    // No write permission for anyone: the nearest thing to a read-only file.
    if (!(QFileInfo(FN).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return Fail(QStringLiteral("Die Notendatei %1 ist schreibgeschützt.").arg(SingleQuoted(FN)));
    if (os::fileExists(Target) &&
        ShowMsg(QStringLiteral("ZIP-Archiv erstellen - ZIP-Archiv ") + SingleQuoted(Target) +
                    QStringLiteral(" existiert bereits - Überschreiben?"),
                MsgKind::Question, MsgButton::YesNoCancel) != MsgResult::Yes)
        return false;

    const QString EntryName = QFileInfo(FN).fileName();
    try {
        // The archive is written under a hidden name and read back with the password before it
        // takes the archive's name; an old archive is replaced only then, and the database is
        // deleted only once the new archive is in place.
        // The locked file only marks the work as running; the archive is written under its name
        // with a further suffix, which the archive library replaces whole when it is done.
        const std::unique_ptr<os::LockedTemporary> Tmp = TemporaryBeside(Target);
        const QString Part = Tmp->fileName() + QStringLiteral(".zip");
        struct RemoveUnlessRenamed {
            const QString &Name;
            bool Renamed = false;
            ~RemoveUnlessRenamed()
            {
                if (!Renamed)
                    QFile::remove(Name);
            }
        } PartGuard{Part};
        qint64 Size = 0;
        const quint32 Crc = archive::fileCrc32(FN, &Size);
        archive::writeOneEntry(Part, EntryName, FN, ZWPara.PW, ZWPara.CA, ZWPara.CL);
        {
            const archive::Reader Check(Part);
            const archive::Entry E = Check.count() == 1 ? Check.entry(0) : archive::Entry();
            if (Check.count() != 1 || E.name != EntryName || E.size != Size || E.crc != Crc ||
                Check.verify(0, ZWPara.PW) != Crc)
                throw archive::Error(archive::Error::Damaged,
                                     QStringLiteral("Das geschriebene ZIP-Archiv stimmt nicht mit der "
                                                    "Notendatei überein."));
        }
        if (!Hold.stillNamed())
            throw archive::Error(archive::Error::Io,
                                 QStringLiteral("Die Notendatei %1 wurde während des Packens ersetzt.")
                                     .arg(SingleQuoted(FN)));
        QString Why;
        if (!os::renameReplacing(Part, Target, &Why))
            throw archive::Error(
                archive::Error::Io,
                QStringLiteral("%1 konnte nicht angelegt werden: %2").arg(SingleQuoted(Target), Why));
        PartGuard.Renamed = true;
    } catch (const archive::Error &E) {
        return Fail(E.text());
    }
    // The archive holds the database now; deleting it may fail without losing anything.
    Hold.removeFile();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Armoured files

namespace {

// Reads one line of F (up to a line feed; carriage returns dropped) and tells whether, with
// every character up to 32 trimmed from both ends, it is exactly Expected. Keeps no more than
// Expected's length of the line, however long it is.
bool NextLineIs(QFile &F, const QByteArray &Expected)
{
    QByteArray Text;         // the line from its first non-blank character, trailing blanks held back
    QByteArray Blanks;       // the blanks after the last non-blank character so far
    bool LongBlanks = false; // a run of blanks longer than the expected text could hold inside
    bool Mismatch = false;
    char c;
    while (F.getChar(&c) && c != '\n') {
        if (c == '\r')
            continue;
        if (static_cast<unsigned char>(c) <= 32) {
            if (Text.isEmpty())
                continue;
            if (Blanks.size() < Expected.size())
                Blanks.append(c);
            else
                LongBlanks = true;
            continue;
        }
        if (Mismatch || LongBlanks || Text.size() + Blanks.size() + 1 > Expected.size()) {
            Mismatch = true;
            continue;
        }
        Text += Blanks;
        Blanks.clear();
        Text += c;
    }
    return !Mismatch && Text == Expected;
}

} // namespace

bool IsPGPFile(const QString &FN)
{
    if (!os::fileExists(FN))
        return false;
    QFile F;
    if (!OpenTextFileChecked(FN, F, 1))
        return false;
    const bool Result = NextLineIs(F, QByteArrayLiteral("-----BEGIN PGP MESSAGE-----")) &&
                        NextLineIs(F, QByteArrayLiteral("Version: JQV-Admin"));
    F.close();
    return Result;
}
