#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace grid {

// The balloon that points at a cell whose entry was refused: an error icon, a bold title and
// a text. It lies over cells the teacher may want next, so it never takes a click: clicks go
// through to what lies beneath, and the next click or key anywhere, a change of the current
// cell (dismiss) or a few seconds close it. The event that made it appear does not.
class Balloon : public QFrame {
    Q_OBJECT
public:
    explicit Balloon(QWidget *parent = nullptr);

    void showAt(const QPoint &globalAnchor, const QString &title, const QString &text);
    // Closes the balloon unless it appeared during the event now being handled.
    void dismiss();
    QString title() const;
    QString text() const;

    static constexpr int TimeoutMs = 6000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopWatching();

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
    QTimer m_timeout;
    QPointer<QWidget> m_beneath; // where a click that reached the balloon goes on to
    bool m_armed = false;
    bool m_passing = false;
    bool m_watching = false;
};

} // namespace grid
