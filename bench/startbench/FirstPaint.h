#pragma once

// Ends the process as soon as a window has been painted once and the display has been told:
// both start-up programs stop at the same point, before any shut-down work.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include <functional>

class FirstPaint : public QObject {
public:
    // ready: whether a paint now counts (the program's start-up may paint half-built windows).
    explicit FirstPaint(std::function<bool()> ready = {}) : m_ready(std::move(ready)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && (!m_ready || m_ready())) {
            m_seen = true;
            // After this paint has reached the window surface.
            QTimer::singleShot(0, [] {
                QApplication::sync();
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_ready;
    bool m_seen = false;
};
