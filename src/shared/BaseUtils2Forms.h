#pragma once

// BaseUtils2: Window geometry, designs and program control.

#include "records/ctvbase2.h"
#include "platform/ui/Designs.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QSlider;
class QToolBar;
class QWidget;

// What a window section needs of the settings file: values under section and key. Missing keys
// and values that do not convert give the caller's default; an integer must be a whole number
// in the 32-bit range; a Boolean is read as an integer (0 False, any other number True).
class TIniAccess {
public:
    virtual ~TIniAccess() = default;

    virtual QString readString(const QString &section, const QString &key, const QString &def) const = 0;
    virtual int readInteger(const QString &section, const QString &key, int def) const = 0;
    virtual bool readBool(const QString &section, const QString &key, bool def) const = 0;

    virtual void writeString(const QString &section, const QString &key, const QString &value) = 0;
    virtual void writeInteger(const QString &section, const QString &key, int value) = 0;
    virtual void writeBool(const QString &section, const QString &key, bool value) = 0;
};

// Lets any settings model with these six member functions serve as a TIniAccess:
//   TIniAccessOf ini(settings); ReadFormular(F, ini, ...);
template <typename Ini> class TIniAccessOf : public TIniAccess {
public:
    explicit TIniAccessOf(Ini &ini) : m_ini(ini) {}

    QString readString(const QString &s, const QString &k, const QString &def) const override
    {
        return m_ini.readString(s, k, def);
    }
    int readInteger(const QString &s, const QString &k, int def) const override
    {
        return m_ini.readInteger(s, k, def);
    }
    bool readBool(const QString &s, const QString &k, bool def) const override
    {
        return m_ini.readBool(s, k, def);
    }
    void writeString(const QString &s, const QString &k, const QString &v) override
    {
        m_ini.writeString(s, k, v);
    }
    void writeInteger(const QString &s, const QString &k, int v) override { m_ini.writeInteger(s, k, v); }
    void writeBool(const QString &s, const QString &k, bool v) override { m_ini.writeBool(s, k, v); }

private:
    Ini &m_ini;
};

// Reads a window section into F and brings the bounds back onto the desktop. The first form
// uses the virtual desktop of all screens.
void ReadFormular(tFormular &F, const TIniAccess &Ini, const QString &Section, int DefLinks, int DefOben,
                  int DefBreite, int DefHoehe);
void ReadFormular(tFormular &F, const TIniAccess &Ini, const QString &Section, int DefLinks, int DefOben,
                  int DefBreite, int DefHoehe, const QRect &Desktop);
void WriteFormular(const tFormular &F, TIniAccess &Ini, const QString &Section);

// Moves stored bounds that lie off the desktop back onto it, replaces a width or height that is
// not positive by the default and cuts one larger than the desktop to it (the window then starts
// at the desktop's edge). Without any screen only non-positive sizes are replaced.
void FitFormularToDesktop(int &L, int &T, int &W, int &H, int DefW, int DefH);
void FitFormularToDesktop(int &L, int &T, int &W, int &H, int DefW, int DefH, const QRect &Desktop);
// The rectangle that holds all screens; empty when there is no screen.
QRect VirtualDesktop();

// Takes the window's position (its frame's top left, as QWidget::move sets it) and its size (as
// QWidget::resize sets it); restore a window with move(L, T) and resize(W, H).
void GetFormGeometry(tFormular &F, const QWidget *Form);

void GetDesignNames(QStringList &List);
ui::DesignStyle DesignToTMSStyle(int Design);
void SetAppDesign(ui::AppStyler &Styler, int Design);

QString NoteWord(int Grade);
QColor NoteColor(int Grade);

// Colours are stored as $00BBGGRR: red in the lowest byte, then green, then blue.
QColor ColorFromTColor(int C);
int TColorFromColor(const QColor &C);

void BeginWaitCursor();
void EndWaitCursor();

// Opens FN with the desktop's default handler. A local file or folder name is opened as a file
// URL, a name with a scheme ("https:", "mailto:") as it stands. The desktop handler takes no
// arguments, so Params is not passed on.
void ShellOpen(const QString &FN, const QString &Params = QString());

// Ends the program itself: sets Terminating, shows Msg as an error when there is one, then
// closes every window the way the user would (so the main window's program end runs: the
// grade file is packed again and the settings are written) and ends the message loop, nested
// loops of open dialogs included. Owner is not used.
void TerminateProgram(QWidget *Owner, const QString &Msg);

// The zoom bar of a dialog's grid: steps 0 to 10, with the hint on its keys.
QSlider *AddZoomBar(QToolBar *Bar);
// Ctrl + Numpad "+" and "-" step Zoom by one within its range; true when Event did.
bool ZoomKeyStep(const QKeyEvent *Event, QSlider *Zoom);
