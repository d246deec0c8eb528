#pragma once

// Waiting in a test ends within seconds with a failure that names what was awaited, instead of
// blocking until the time-out of the whole test program kills it without a word:
//
//   ModalWait<ui::TaskDialog> box("the box asking to overwrite", [](ui::TaskDialog &d) { ... });
//   ShowMsg(...);                        // blocks until the action (or the wait) closes the box
//
//   ModalWatch watch;                    // no window waits long for an answer nobody gives
//
// A window left open is closed (rejected, as the close box does) once the test has failed, so
// the call that opened it returns and the next check runs.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <source_location>

class QTimer;

namespace testsupport {

// How long a test waits for anything it awaits.
constexpr int WaitMs = 5000;

// Runs an action on the modal window of type W once it is open and active, from the event loop
// of the call that opened it. No such window within Ms of the construction, or the window still
// open Ms after the action ran, fails the current test naming What and the window, and the
// window is closed. The destructor stops waiting.
class ModalWaitBase {
public:
    ModalWaitBase(QString What, std::function<QWidget *()> Find, std::function<void(QWidget &)> Action,
                  int Ms, std::source_location Where);
    ~ModalWaitBase();
    ModalWaitBase(const ModalWaitBase &) = delete;
    ModalWaitBase &operator=(const ModalWaitBase &) = delete;

private:
    struct State;
    std::shared_ptr<State> d;
};

template <typename W> class ModalWait : public ModalWaitBase {
public:
    ModalWait(QString What, std::function<void(W &)> Action, int Ms = WaitMs,
              std::source_location Where = std::source_location::current())
        : ModalWaitBase(
              std::move(What),
              [] {
                  W *w = qobject_cast<W *>(QApplication::activeModalWidget());
                  return w && w->isVisible() && w->isActiveWindow() ? static_cast<QWidget *>(w) : nullptr;
              },
              [Action = std::move(Action)](QWidget &w) { Action(static_cast<W &>(w)); }, Ms, Where)
    {
    }
};

// While it lives, a modal window that stays open Ms without an answer (a box or a dialog a
// test did not expect, so no script answers it) fails the current test with the window's
// class, title and texts, and is closed, so the call that opened it returns. TestProgram holds
// one, so every test of the program's windows has it. The default is twice WaitMs: a window
// the test answers itself, by a ModalWait or a timer, is gone long before.
class ModalWatch {
public:
    explicit ModalWatch(int Ms = 2 * WaitMs);
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

private:
    QTimer *m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since; // since m_seen was first seen open
    int m_ms;
};

} // namespace testsupport
