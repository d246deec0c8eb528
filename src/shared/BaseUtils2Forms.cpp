/*
 * Reads and writes a window's stored bounds, zoom, menu and grid settings through a TIniAccess,
 * and pulls the bounds back onto the desktop after reading. It also maps design numbers to styles
 * and grades to words and colours, converts packed colours, and handles the wait cursor, opening
 * files or URLs, ending the program and the zoom slider of a toolbar. ReadFormular and
 * WriteFormular use the same key names, defined once in the anonymous namespace, so a section
 * written by one reads back in the other, changed only by FitFormularToDesktop. The overloads
 * without a desktop rectangle pass VirtualDesktop(), which is empty when there is no GUI
 * application or no screen.
 */
#include "shared/BaseUtils2Forms.h"

#include "shared/MsgBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

namespace {

// Key names shared by reading and writing; renaming one makes existing settings files fall back to
// the defaults for that value.
const QString kLinks = QStringLiteral("links");
const QString kOben = QStringLiteral("oben");
const QString kBreite = QStringLiteral("Breite");
// The key holds a non-ASCII letter, written as a Unicode escape so the source file's encoding
// cannot change it.
const QString kHoehe = QStringLiteral("H\u00f6he");
const QString kZoomfaktor = QStringLiteral("Zoomfaktor");
const QString kMenueAnzeige = QStringLiteral("MenueAnzeige");
const QString kMenueSeite = QStringLiteral("MenueSeite");
const QString kSB1 = QStringLiteral("SB1");

// Builds indexed key names, e.g. numbered("Aufteilung_", 3) gives "Aufteilung_3".
QString numbered(const char *stem, int i)
{
    return QLatin1String(stem) + QString::number(i);
}

} // namespace

// Uses the rectangle of all screens, so a window stored on a screen that is now gone is moved back
// into view.
void ReadFormular(tFormular &F, const TIniAccess &Ini, const QString &Section, int DefLinks, int DefOben,
                  int DefBreite, int DefHoehe)
{
    ReadFormular(F, Ini, Section, DefLinks, DefOben, DefBreite, DefHoehe, VirtualDesktop());
}

void ReadFormular(tFormular &F, const TIniAccess &Ini, const QString &Section, int DefLinks, int DefOben,
                  int DefBreite, int DefHoehe, const QRect &Desktop)
{
    // Each missing key gives the caller's default; the other fields default to zoom 0, menu shown,
    // page 0 and -1 for SB1 and every split.
    F.L = Ini.readInteger(Section, kLinks, DefLinks);
    F.T = Ini.readInteger(Section, kOben, DefOben);
    F.W = Ini.readInteger(Section, kBreite, DefBreite);
    F.H = Ini.readInteger(Section, kHoehe, DefHoehe);
    F.ZoomFaktor = Ini.readInteger(Section, kZoomfaktor, 0);
    F.MenueAnzeige = Ini.readBool(Section, kMenueAnzeige, true);
    F.MenueSeite = Ini.readInteger(Section, kMenueSeite, 0);
    F.SB1 = Ini.readInteger(Section, kSB1, -1);
    // The arrays are filled from index 1 (splits 1 to 5, column and sort texts 1 to 3); index 0 is
    // not touched here.
    for (int i = 1; i <= 5; ++i)
        F.Aufteilung[i] = Ini.readInteger(Section, numbered("Aufteilung_", i), -1);
    for (int i = 1; i <= 3; ++i)
        F.asgSettings[i] = Ini.readString(Section, numbered("Spalten_", i), QString());
    for (int i = 1; i <= 3; ++i)
        F.asgSortSettings[i] = Ini.readString(Section, numbered("Sortierung_", i), QString());
    // Fitting happens after all values are read; the default width and height are passed again to
    // replace stored sizes that are 0 or negative.
    FitFormularToDesktop(F.L, F.T, F.W, F.H, DefBreite, DefHoehe, Desktop);
}

// Writes every field that ReadFormular reads, under the same keys, with no fitting.
void WriteFormular(const tFormular &F, TIniAccess &Ini, const QString &Section)
{
    Ini.writeInteger(Section, kLinks, F.L);
    Ini.writeInteger(Section, kOben, F.T);
    Ini.writeInteger(Section, kBreite, F.W);
    Ini.writeInteger(Section, kHoehe, F.H);
    Ini.writeInteger(Section, kZoomfaktor, F.ZoomFaktor);
    Ini.writeBool(Section, kMenueAnzeige, F.MenueAnzeige);
    Ini.writeInteger(Section, kMenueSeite, F.MenueSeite);
    Ini.writeInteger(Section, kSB1, F.SB1);
    for (int i = 1; i <= 5; ++i)
        Ini.writeInteger(Section, numbered("Aufteilung_", i), F.Aufteilung[i]);
    for (int i = 1; i <= 3; ++i)
        Ini.writeString(Section, numbered("Spalten_", i), F.asgSettings[i]);
    for (int i = 1; i <= 3; ++i)
        Ini.writeString(Section, numbered("Sortierung_", i), F.asgSortSettings[i]);
}

QRect VirtualDesktop()
{
    // Without a QGuiApplication (for example a core application) no screen can be asked, and the
    // empty rectangle makes FitFormularToDesktop skip its desktop tests.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QRect();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // virtualGeometry spans every screen of the primary screen's virtual desktop.
    return screen ? screen->virtualGeometry() : QRect();
}

void FitFormularToDesktop(int &L, int &T, int &W, int &H, int DefW, int DefH)
{
    FitFormularToDesktop(L, T, W, H, DefW, DefH, VirtualDesktop());
}

// Desktop (0, 0, 1920, 1080): L = 1800 gives 18000 >= 17280, so L becomes 0; L = -1000 with W =
// 1000 gives -10000 + 9000 <= 0, at most a tenth of the window lies right of the desktop's left
// edge, so L becomes 0 too.
void FitFormularToDesktop(int &L, int &T, int &W, int &H, int DefW, int DefH, const QRect &Desktop)
{
    if (!Desktop.isEmpty()) {
        // In 64 bits and scaled by ten, so the nine-tenths tests are exact and a wild stored
        // value cannot overflow.
        const qint64 dl = Desktop.x(), dt = Desktop.y();
        const qint64 dw = Desktop.width(), dh = Desktop.height();
        if (10 * qint64(L) >= 9 * (dl + dw))
            L = int(dl);
        if (10 * qint64(T) >= 9 * (dt + dh))
            T = int(dt);
        if (10 * qint64(L) + 9 * qint64(W) <= 10 * dl)
            L = int(dl);
        if (10 * qint64(T) + 9 * qint64(H) <= 10 * dt)
            T = int(dt);
    }
    // These replacements happen with or without a desktop.
    if (W <= 0)
        W = DefW;
    if (H <= 0)
        H = DefH;
    // A window larger than the desktop (a hand-edited or damaged settings file) would reach past
    // every screen and take memory for a window no one can see: it is cut to the desktop and,
    // being as wide or as high as it, placed at its edge.
    if (!Desktop.isEmpty()) {
        // A stored width of 5000 on a 1920-wide desktop becomes 1920 with L at the desktop's left
        // edge.
        if (W > Desktop.width()) {
            W = Desktop.width();
            L = Desktop.x();
        }
        if (H > Desktop.height()) {
            H = Desktop.height();
            T = Desktop.y();
        }
    }
}

// A null Form leaves F unchanged; only the four bounds are taken and every other field keeps its
// value.
void GetFormGeometry(tFormular &F, const QWidget *Form)
{
    if (!Form)
        return;
    F.L = Form->x();
    F.T = Form->y();
    F.W = Form->width();
    F.H = Form->height();
}

// The names are in design-number order: index i names the style DesignToTMSStyle(i) returns, so
// both lists must change together.
void GetDesignNames(QStringList &List)
{
    List.clear();
    List << QStringLiteral("Windows XP") << QStringLiteral("Windows Vista") << QStringLiteral("Windows 7")
         << QStringLiteral("Windows 8") << QStringLiteral("Windows 10") << QStringLiteral("Office 2003 Blau")
         << QStringLiteral("Office 2003 klassisch") << QStringLiteral("Office 2003 Oliv")
         << QStringLiteral("Office 2003 Silber") << QStringLiteral("Office 2007 Luna")
         << QStringLiteral("Office 2007 Obsidian") << QStringLiteral("Office 2007 Silber")
         << QStringLiteral("Office 2010 Blau") << QStringLiteral("Office 2010 Silber")
         << QStringLiteral("Office 2010 Schwarz") << QStringLiteral("Office 2013 Grau")
         << QStringLiteral("Office 2013 Hellgrau") << QStringLiteral("Office 2013 Weiss")
         << QStringLiteral("Office 2016 Schwarz") << QStringLiteral("Office 2016 Grau")
         << QStringLiteral("Office 2016 Weiss");
}

ui::DesignStyle DesignToTMSStyle(int Design)
{
    using S = ui::DesignStyle;
    // Indexed by design number, in the same order as the names of GetDesignNames.
    static constexpr S byNumber[] = {
        S::WindowsXP,           S::WindowsVista,     S::Windows7,           S::Windows8,
        S::Windows10,           S::Office2003Blue,   S::Office2003Classic,  S::Office2003Olive,
        S::Office2003Silver,    S::Office2007Luna,   S::Office2007Obsidian, S::Office2007Silver,
        S::Office2010Blue,      S::Office2010Silver, S::Office2010Black,    S::Office2013Gray,
        S::Office2013LightGray, S::Office2013White,  S::Office2016Black,    S::Office2016Gray,
        S::Office2016White,
    };
    // Any number outside the table, e.g. -1 or 21, gives the Office 2010 silver style.
    if (Design < 0 || Design >= int(std::size(byNumber)))
        return S::Office2010Silver;
    return byNumber[Design];
}

void SetAppDesign(ui::AppStyler &Styler, int Design)
{
    // Goes through the same mapping, so an unknown design number gets the fallback style.
    Styler.setStyle(DesignToTMSStyle(Design));
}

QString NoteWord(int Grade)
{
    // German school grades 1 to 6; any other value gives an empty string.
    switch (Grade) {
    case 1:
        return QStringLiteral("sehr gut");
    case 2:
        return QStringLiteral("gut");
    case 3:
        return QStringLiteral("befriedigend");
    case 4:
        return QStringLiteral("ausreichend");
    case 5:
        return QStringLiteral("mangelhaft");
    case 6:
        return QStringLiteral("ungen\u00fcgend");
    default:
        return QString();
    }
}

QColor NoteColor(int Grade)
{
    // Grades come in pairs per colour; any other value, 0 included, gives black.
    switch (Grade) {
    case 1:
    case 2:
        return QColor(0, 128, 0);
    case 3:
    case 4:
        return QColor(0, 0, 255);
    case 5:
    case 6:
        return QColor(255, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

QColor ColorFromTColor(int C)
{
    // Example: C = 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF; the highest byte is dropped.
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

int TColorFromColor(const QColor &C)
{
    // Alpha is not stored, so the result always lies in 0 to 0xFFFFFF.
    return C.red() | (C.green() << 8) | (C.blue() << 16);
}

// The screen cursor is one setting, not a stack: any number of begins is undone by one end.
void BeginWaitCursor()
{
    // Changing an existing override instead of pushing another keeps nested begins from piling up
    // entries on Qt's cursor stack.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor()
{
    // Pops every override cursor, including ones set outside these two functions.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void ShellOpen(const QString &FN, const QString &Params)
{
    Q_UNUSED(Params);
    if (FN.isEmpty())
        return;
    // A scheme of one letter is a drive letter of a Windows path, not a URL.
    const QUrl asUrl(FN, QUrl::StrictMode);
    QUrl url;
    if (asUrl.isValid() && asUrl.scheme().size() > 1 && !QFileInfo::exists(FN))
        url = asUrl;
    else
        url = QUrl::fromLocalFile(QFileInfo(FN).absoluteFilePath());
    QDesktopServices::openUrl(url);
}

void TerminateProgram(QWidget *Owner, const QString &Msg)
{
    Q_UNUSED(Owner);
    // Set first, so it already holds while the message is shown and when the queued close runs.
    Terminating = true;
    if (!Msg.isEmpty())
        ShowMsg(Msg, MsgKind::Error, MsgButton::OK);
    // Queued, so the caller's handler (often inside a modal dialog) finishes first; the loop
    // then closes the windows and quits every running event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Every window gets a close event, so its close handling runs as when the user closes
            // it.
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

QSlider *AddZoomBar(QToolBar *Bar)
{
    // The toolbar becomes the slider's parent and so owns it; ZoomKeyStep takes its limits from
    // this range.
    auto *zoom = new QSlider(Qt::Horizontal, Bar);
    zoom->setRange(0, 10);
    zoom->setFixedWidth(120);
    const QString hint = QStringLiteral("Zoom: Strg + Num \"+\" vergrößern, Strg + Num \"-\" verkleinern");
    zoom->setToolTip(hint);
    zoom->setStatusTip(hint);
    Bar->addWidget(zoom);
    return zoom;
}

bool ZoomKeyStep(const QKeyEvent *Event, QSlider *Zoom)
{
    const Qt::KeyboardModifiers mods = Event->modifiers();
    // The modifiers without the keypad flag must be exactly Ctrl and the keypad flag must be set:
    // Ctrl+Shift+Num "+" and Ctrl with the main-row "+" are both refused.
    if ((mods & ~Qt::KeypadModifier) != Qt::ControlModifier || !(mods & Qt::KeypadModifier))
        return false;
    // Any other key gives step 0 and is refused below.
    const int step = Event->key() == Qt::Key_Plus ? 1 : (Event->key() == Qt::Key_Minus ? -1 : 0);
    const int to = Zoom->value() + step;
    // At the ends the event is not taken: value 10 with "+" would give 11, above the maximum, so
    // false is returned and the value stays.
    if (step == 0 || to < Zoom->minimum() || to > Zoom->maximum())
        return false;
    Zoom->setValue(to);
    return true;
}
