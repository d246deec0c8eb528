/*
 * Builds the shared frame of the resizable grid dialogs and the buttons placed on their tool bars,
 * and filters key events down to one dialog's window. BuildDialogFrame comes first, and the tool
 * bar it returns is then the Parent or Bar handed to the button helpers.
 */
#include "shared/DialogFrame.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *newButton(QWidget *Parent, const QString &Hint)
{
    auto *b = new QToolButton(Parent);
    b->setToolTip(Hint);
    b->setStatusTip(Hint);
    return b;
}

// Only a QToolBar parent places the button. Under any other parent the button stays unplaced,
// owned by that parent, until the caller lays it out.
QToolButton *placed(QWidget *Parent, QToolButton *Button)
{
    if (auto *bar = qobject_cast<QToolBar *>(Parent))
        bar->addWidget(Button);
    return Button;
}

} // namespace

DialogFrame BuildDialogFrame(QDialog *Dialog)
{
    Dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    Dialog->setSizeGripEnabled(true);
    DialogFrame frame;
    // Constructing the layout with Dialog as its parent installs it as the dialog's layout, so the
    // tool bar added next becomes its first row.
    frame.layout = new QVBoxLayout(Dialog);
    frame.layout->setContentsMargins(2, 2, 2, 2);
    frame.layout->setSpacing(2);
    frame.toolBar = new QToolBar(Dialog);
    frame.layout->addWidget(frame.toolBar);
    return frame;
}

QToolButton *AddToolBarButton(QWidget *Parent, const QString &Caption, const QString &Hint)
{
    QToolButton *b = newButton(Parent, Hint);
    b->setText(Caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return placed(Parent, b);
}

QToolButton *AddToolBarButton(QWidget *Parent, QStyle::StandardPixmap Icon, const QString &Hint)
{
    QToolButton *b = newButton(Parent, Hint);
    b->setIcon(Parent->style()->standardIcon(Icon));
    b->setAutoRaise(true);
    return placed(Parent, b);
}

QPushButton *AddToolBarButton(QToolBar *Bar, QAction *Action)
{
    auto *b = new QPushButton(Action->text(), Bar);
    b->setStatusTip(Action->statusTip());
    b->setToolTip(Action->statusTip());
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, Action, &QAction::trigger);
    Bar->addWidget(b);
    return b;
}

QKeyEvent *KeyPressFor(const QWidget *Dialog, QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress)
        return nullptr;
    auto *w = qobject_cast<QWidget *>(Watched);
    // A key typed in a line edit of Dialog has Dialog as its window and passes. Objects that are
    // not widgets, and widgets of other windows, give nullptr.
    return w && w->window() == Dialog ? static_cast<QKeyEvent *>(Event) : nullptr;
}
