#include "platform/ui/TerminateRequest.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ui {

namespace {

// [0] is written by the signal handler, [1] read by the event loop.
int g_fds[2] = {-1, -1};
struct sigaction g_previousTerm {};
struct sigaction g_previousHup {};

void onSignal(int)
{
    // Async-signal-safe: one write, errno left as the interrupted code had it. A full socket
    // already holds a request, so a failed write loses nothing.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminateRequest::TerminateRequest(std::function<void()> onRequest, QObject *parent)
    : QObject(parent), m_onRequest(std::move(onRequest))
{
    Q_ASSERT(g_fds[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        qWarning("TerminateRequest: no socket pair: %s", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminateRequest::readRequests);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on, so a signal never fails a read or write of a file.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousTerm);
    ::sigaction(SIGHUP, &action, &g_previousHup);

#if QT_CONFIG(sessionmanager)
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { m_onRequest(); });
#endif
}

TerminateRequest::~TerminateRequest()
{
    if (g_fds[0] < 0)
        return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGHUP, &g_previousHup, nullptr);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminateRequest::readRequests()
{
    // Several signals before the loop came round are one request.
    char buffer[64];
    while (::read(g_fds[1], buffer, sizeof buffer) > 0) {
    }
    if (m_onRequest)
        m_onRequest();
}

void endModalWindows()
{
    // A window that refuses to go would be found again: each is tried once.
    QList<QWidget *> tried;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (tried.contains(modal))
            break;
        tried.append(modal);
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog) {
            modal->close();
            continue;
        }
        dialog->reject();
        if (!dialog->isVisible())
            continue;
        // A box that offers no cancelling (one with OK alone) takes its default button.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                break;
            }
        }
    }
}

} // namespace ui
