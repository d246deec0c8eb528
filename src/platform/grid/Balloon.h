#pragma once

#include <QFrame>

class QLabel;

namespace grid {

// The balloon that points at a cell whose entry was refused: an error icon, a bold title and
// a text. It stays until the grid hides it or shows the next one.
class Balloon : public QFrame {
    Q_OBJECT
public:
    explicit Balloon(QWidget *parent = nullptr);

    void showAt(const QPoint &globalAnchor, const QString &title, const QString &text);
    QString title() const;
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
};

} // namespace grid
