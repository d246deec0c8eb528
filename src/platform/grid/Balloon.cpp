/*
 * A frameless tool-tip window with an error icon, a bold title and a wrapping text. showAt fills
 * and places it, restarts the close timer and installs an application-wide event filter. A mouse
 * event aimed at the balloon hides it and is resent to the widget under the pointer in the
 * parent's window. A press, double-click or key press anywhere else calls dismiss, which acts only
 * once the showing event is over. hideEvent stops the timer and removes the filter, except while a
 * click is being passed on; the release then removes it.
 */
#include "platform/grid/Balloon.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>
#include <QStyle>

namespace grid {

Balloon::Balloon(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    // The window does not take focus when shown, so keys keep going to the widget that had them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // Without this the pale Window colour set above is not painted behind the labels.
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(24, 24));
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    // The icon spans both rows at the left, top-aligned beside the title and the text.
    layout->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(TimeoutMs);
    // Hiding runs hideEvent, which also drops the application filter.
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::hide);
}

void Balloon::showAt(const QPoint &globalAnchor, const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
    // Sizes the frame to the new texts before it is moved and shown; each call restarts the full
    // timeout.
    adjustSize();
    move(globalAnchor);
    show();
    raise();
    m_timeout.start();
    // The click, key or cell change that ended the refused edit is still being handled; only
    // what comes after it closes the balloon.
    m_armed = false;
    // A zero-delay shot runs only after the current event has been handled, so that event cannot
    // dismiss the balloon it just opened.
    QTimer::singleShot(0, this, [this] { m_armed = true; });
    // The guard keeps a second showAt from installing the filter twice.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

void Balloon::dismiss()
{
    if (m_armed && isVisible())
        hide();
}

bool Balloon::eventFilter(QObject *watched, QEvent *event)
{
    // Where the window system still hands the balloon a click, it goes on to what lies beneath.
    auto *w = qobject_cast<QWidget *>(watched);
    // The balloon itself, one of its labels, or its native window.
    const bool mine = (w && (w == this || isAncestorOf(w))) || (windowHandle() && watched == static_cast<QObject *>(windowHandle()));
    if (mine && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                 event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (event->type() != QEvent::MouseButtonRelease) {
            m_passing = true; // the release still has to be passed on
            hide();
            // The balloon lies over its grid's window: the click belongs to what is there.
            m_beneath = nullptr;
            // childAt gives the deepest widget at the point, or the window itself. A click outside
            // that window has no target and is swallowed.
            if (QWidget *top = parentWidget() ? parentWidget()->window() : nullptr) {
                const QPoint at = top->mapFromGlobal(global);
                if (top->rect().contains(at))
                    m_beneath = top->childAt(at) ? top->childAt(at) : top;
            }
        }
        if (QWidget *target = m_beneath.data()) {
            if (target == this || isAncestorOf(target))
                return true;
            // The event is rebuilt with positions local to the target and to its window, keeping
            // button, buttons, modifiers and device.
            QMouseEvent passed(event->type(), target->mapFromGlobal(mouse->globalPosition()),
                               target->window()->mapFromGlobal(mouse->globalPosition()), mouse->globalPosition(),
                               mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
            QApplication::sendEvent(target, &passed);
        }
        // The release ends the pass: the target is forgotten, and the filter left in place by the
        // hide at the press is removed now.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_beneath.clear();
            m_passing = false;
            if (!isVisible())
                stopWatching();
        }
        return true;
    }
    // Other events still go on after dismiss, so the click that closes the balloon also does its
    // own work.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        dismiss();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void Balloon::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_timeout.stop();
    if (!m_passing)
        stopWatching();
}

// Safe to call again: only an installed filter is removed.
void Balloon::stopWatching()
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

QString Balloon::title() const
{
    return m_title->text();
}
QString Balloon::text() const
{
    return m_text->text();
}

} // namespace grid
