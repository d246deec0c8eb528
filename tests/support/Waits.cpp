/*
 * Timer-driven watchdogs that make a test fail rather than hang on a modal window. ModalWaitBase
 * keeps everything in a shared State whose timer ticks every PollMs. First it waits for find to
 * return a window and runs the action once. Then it watches that window until it closes, and a
 * time-out in either phase fails the test and closes the window. ModalWatch polls the active modal
 * widget every WatchPollMs and fails when one visible window stays active for m_ms. Both report
 * through describeWindow and end windows through closeModal, so the blocked call returns.
 */
#include "support/Waits.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace testsupport {

namespace {

// How often a wait looks again, and how often the watch looks.
constexpr int PollMs = 10;
constexpr int WatchPollMs = 100;

void fail(const QString &Message, const std::source_location &Where)
{
    // The failure is recorded at the file and line of the test that created the wait, not at this
    // helper.
    QTest::qFail(qPrintable(Message), Where.file_name(), int(Where.line()));
}

QString seconds(int Ms)
{
    // Three significant digits: 5000 ms gives "5 s", 10000 ms gives "10 s", 250 ms gives "0.25 s".
    return QString::number(Ms / 1000.0, 'g', 3) + QStringLiteral(" s");
}

// A window for a failure: its class, title and the texts of its labels.
QString describeWindow(const QWidget *Window)
{
    if (!Window)
        return QStringLiteral("no window");
    QString d = QString::fromLatin1(Window->metaObject()->className());
    if (!Window->windowTitle().isEmpty())
        d += QStringLiteral(" \"") + Window->windowTitle() + QLatin1Char('"');
    QStringList texts;
    for (const QLabel *l : Window->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty())
            texts << l->text();
    if (!texts.isEmpty())
        d += QStringLiteral(" showing \"") + texts.join(QStringLiteral("\", \"")) + QLatin1Char('"');
    return d;
}

// Closes a modal window as its close box does, so the call that opened it returns.
void closeModal(QWidget *Window)
{
    if (!Window)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(Window))
        dialog->reject();
    else
        Window->close();
}

} // namespace

// --- ModalWaitBase ---------------------------------------------------------------------------

struct ModalWaitBase::State {
    QString what;
    std::function<QWidget *()> find;
    std::function<void(QWidget &)> action;
    int ms = WaitMs;
    std::source_location where;
    QTimer *timer = nullptr;
    QElapsedTimer clock; // since the construction, then since the action ran
    QPointer<QWidget> window;
    bool ran = false;

    void tick()
    {
        if (!ran) {
            // The first tick at which find returns a window runs the action once and switches to
            // watching that window. The clock restarts there, so the second time limit counts from
            // the action.
            if (QWidget *w = find()) {
                window = w;
                ran = true;
                clock.restart();
                action(*w);
                return;
            }
            if (clock.elapsed() < ms)
                return;
            timer->stop();
            // Another window may be what holds the test up.
            QWidget *other = QApplication::activeModalWidget();
            fail(QStringLiteral("waited ") + seconds(ms) + QStringLiteral(" for ") + what +
                     (other ? QStringLiteral("; open instead: ") + describeWindow(other) : QString()),
                 where);
            closeModal(other);
            return;
        }
        // A closed window, or a destroyed one that empties the QPointer, ends the wait without
        // failure by stopping the timer.
        if (!window || !window->isVisible()) {
            timer->stop();
            return;
        }
        if (clock.elapsed() < ms)
            return;
        timer->stop();
        fail(what + QStringLiteral(" still open ") + seconds(ms) +
                 QStringLiteral(" after it was answered: ") + describeWindow(window),
             where);
        closeModal(window);
    }
};

ModalWaitBase::ModalWaitBase(QString What, std::function<QWidget *()> Find,
                             std::function<void(QWidget &)> Action, int Ms, std::source_location Where)
    : d(std::make_shared<State>())
{
    d->what = std::move(What);
    d->find = std::move(Find);
    d->action = std::move(Action);
    d->ms = Ms;
    d->where = Where;
    // The timer has no parent. The destructor deletes it, which stops all further ticks.
    d->timer = new QTimer;
    d->timer->setInterval(PollMs);
    // The state outlives a tick that ends the wait.
    QObject::connect(d->timer, &QTimer::timeout, [s = std::weak_ptr<State>(d)] {
        // The lock fails once the owning ModalWaitBase has released d, so a late timeout does
        // nothing.
        if (auto state = s.lock())
            state->tick();
    });
    d->clock.start();
    d->timer->start();
}

ModalWaitBase::~ModalWaitBase()
{
    delete d->timer;
}

// --- ModalWatch ------------------------------------------------------------------------------

ModalWatch::ModalWatch(int Ms) : m_timer(new QTimer), m_ms(Ms)
{
    // Coarse: it runs through every test of the program's windows.
    m_timer->setInterval(WatchPollMs);
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        QWidget *w = QApplication::activeModalWidget();
        // No active modal window, or a hidden one, resets tracking. A window therefore counts only
        // while it stays active without a break.
        if (!w || !w->isVisible()) {
            m_seen = nullptr;
            return;
        }
        // A different window restarts the count, so m_since always times the current window alone.
        if (w != m_seen) {
            m_seen = w;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < m_ms)
            return;
        // Cleared before failing, so the next tick starts afresh with whatever window is active
        // after this one closes.
        m_seen = nullptr;
        QTest::qFail(qPrintable(QStringLiteral("a window waited ") + seconds(m_ms) +
                                QStringLiteral(" for an answer nobody gave: ") + describeWindow(w)),
                     __FILE__, __LINE__);
        closeModal(w);
    });
    m_timer->start();
}

ModalWatch::~ModalWatch()
{
    delete m_timer;
}

} // namespace testsupport
