/*
 * Builds a ribbon on a tab widget whose pages are rows of captioned groups of large tool buttons.
 * Pages are found by matching tab texts, groups by the caption each RibbonGroup keeps in its
 * page's list. Buttons are CaptionButtons, which hold their own caption and balloon tool tip and
 * reapply them whenever their action changes.
 */
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int LargeIcon = 32;

// A tool button whose caption may differ from its action's text: the action's changes (its
// enabled state, its text) must not overwrite it.
class CaptionButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QString caption;
    QString balloon;

protected:
    // QToolButton takes the action's text and tool tip again on each action change, so caption and
    // balloon are reapplied afterwards. An empty caption lets the action's text through, but the
    // balloon is always reapplied, even when empty.
    void actionEvent(QActionEvent *event) override
    {
        QToolButton::actionEvent(event);
        if (!caption.isEmpty())
            setText(caption);
        setToolTip(balloon);
    }
};

} // namespace

QString balloonToolTip(const QString &title, const QStringList &lines)
{
    if (title.isEmpty() && lines.isEmpty())
        return QString();
    // The title is always emitted, as an empty bold pair when only lines are given; all text is
    // escaped so markup characters show as typed.
    QString html = QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped());
    for (const QString &line : lines)
        html += QStringLiteral("<br>") + (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
    return html;
}

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent) : QFrame(parent), m_caption(caption)
{
    setObjectName(caption);
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(0);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(2);
    outer->addLayout(m_buttons, 1);
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    label->setEnabled(false); // drawn in the dimmed text colour, as group captions are
    outer->addWidget(label);
}

QToolButton *RibbonGroup::addButton(QAction *action, const QString &caption, const QString &tipTitle,
                                    const QStringList &tipLines)
{
    auto *b = new CaptionButton(this);
    b->caption = caption;
    b->balloon = balloonToolTip(tipTitle, tipLines);
    b->setDefaultAction(action);
    // The button's object name follows the action's; for example, an action named "actSave" gives
    // "btn_actSave".
    b->setObjectName(QStringLiteral("btn_") + action->objectName());
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(LargeIcon, LargeIcon));
    b->setAutoRaise(true);
    b->setMinimumWidth(56);
    if (!caption.isEmpty())
        b->setText(caption);
    // The button shows its own balloon; the action's status tip stays the hint.
    b->setToolTip(b->balloon);
    m_buttons->addWidget(b);
    return b;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    // Reparented, so the group owns the widget.
    widget->setParent(this);
    m_buttons->addWidget(widget);
}

RibbonPage::RibbonPage(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // The stretch is kept last, so the groups pack to the left.
    m_layout->addStretch(1);
}

RibbonGroup *RibbonPage::addGroup(const QString &caption)
{
    auto *g = new RibbonGroup(caption, this);
    // Inserting before the trailing stretch keeps the groups in the order they were added.
    m_layout->insertWidget(m_layout->count() - 1, g);
    m_groups.append(g);
    return g;
}

RibbonGroup *RibbonPage::group(const QString &caption) const
{
    // The first group with the caption wins; null when none has it.
    for (RibbonGroup *g : m_groups)
        if (g->caption() == caption)
            return g;
    return nullptr;
}

Ribbon::Ribbon(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

RibbonPage *Ribbon::addPage(const QString &caption)
{
    auto *p = new RibbonPage(this);
    p->setObjectName(caption);
    addTab(p, caption);
    return p;
}

RibbonPage *Ribbon::page(const QString &caption) const
{
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == caption)
            return static_cast<RibbonPage *>(widget(i));
    return nullptr;
}

void Ribbon::setPageVisible(const QString &caption, bool visible)
{
    // Every tab with the caption changes, whereas page() stops at the first.
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == caption)
            setTabVisible(i, visible);
}

bool Ribbon::isPageVisible(const QString &caption) const
{
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == caption)
            return isTabVisible(i);
    // An unknown caption counts as hidden.
    return false;
}

void Ribbon::setActivePage(const QString &caption)
{
    // With duplicate captions, the last matching tab ends up current.
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == caption)
            setCurrentIndex(i);
}

QString Ribbon::activePage() const
{
    // Empty when the ribbon has no pages.
    return currentIndex() < 0 ? QString() : tabText(currentIndex());
}

} // namespace ui
