#pragma once

// Requests to end the program that come from outside it: SIGTERM (a logout, a shutdown, kill),
// SIGHUP (the terminal or session went away) and the desktop session's request to commit the
// data before it ends. A signal may arrive at any moment, in the middle of any code, where
// nothing but a write to a socket is safe; so the signal handler only writes one byte, and the
// event loop, which watches the other end, calls the handler in the GUI thread. Further
// signals while the program ends are taken the same way and never end the process half way.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ui {

class TerminateRequest : public QObject {
public:
    // Installs the signal handlers; onRequest runs in the event loop for every request. One
    // instance at a time; the destructor puts the previous handlers back.
    explicit TerminateRequest(std::function<void()> onRequest, QObject *parent = nullptr);
    ~TerminateRequest() override;
    TerminateRequest(const TerminateRequest &) = delete;
    TerminateRequest &operator=(const TerminateRequest &) = delete;

private:
    void readRequests();

    std::function<void()> m_onRequest;
    QSocketNotifier *m_notifier = nullptr;
};

// Ends every modal window that is open, innermost first: a dialog as Escape would, or, where
// Escape does nothing (a box with OK alone), by its default button; any other window is
// closed. Their nested event loops return once control is back in them.
void endModalWindows();

} // namespace ui
