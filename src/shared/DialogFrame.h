#pragma once

// DialogFrame: the frame the resizable grid dialogs share, the buttons of their tool bars and
// the test their key filters make.

#include <QString>
#include <QStyle>

class QAction;
class QDialog;
class QEvent;
class QKeyEvent;
class QObject;
class QPushButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// What BuildDialogFrame made: the dialog's one column and the tool bar at its top.
struct DialogFrame {
    QVBoxLayout *layout = nullptr;
    QToolBar *toolBar = nullptr;
};

// Gives Dialog the frame of the resizable dialogs: a title bar with only the close and maximise
// buttons, a size grip, one column with 2 px margins and spacing, and an empty tool bar as the
// column's first row. The caller fills the bar and adds the rest below it.
DialogFrame BuildDialogFrame(QDialog *Dialog);

// A button with a caption as its text; Hint is its tool tip and its status tip. On a tool bar
// it takes the bar's next place; on any other parent the caller lays it out.
QToolButton *AddToolBarButton(QWidget *Parent, const QString &Caption, const QString &Hint);
// The same with a standard icon of the parent's style in place of the caption, raised only
// under the mouse as the icons of a tool bar are.
QToolButton *AddToolBarButton(QWidget *Parent, QStyle::StandardPixmap Icon, const QString &Hint);
// A push button at the bar's next place that triggers Action, with the action's text as its
// caption and its status tip as both hints. It never takes the focus, nor Enter by itself: a
// dialog that makes it the default button runs it from its own key handler.
QPushButton *AddToolBarButton(QToolBar *Bar, QAction *Action);

// Event as a key press when it is one and Watched is a widget of Dialog's window, else nullptr.
// A key filter on the whole application hears every window's keys and takes only its own.
QKeyEvent *KeyPressFor(const QWidget *Dialog, QObject *Watched, QEvent *Event);
