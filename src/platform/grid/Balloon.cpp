#include "platform/grid/Balloon.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace grid {

Balloon::Balloon(QWidget *parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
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
    layout->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 1);
}

void Balloon::showAt(const QPoint &globalAnchor, const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
    adjustSize();
    move(globalAnchor);
    show();
    raise();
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
