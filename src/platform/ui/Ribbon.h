#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QTabWidget>

class QAction;
class QHBoxLayout;
class QToolButton;

namespace ui {

// One captioned group of a ribbon page: large tool buttons side by side, the caption below.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    // A large button for the action: icon above, caption below. An empty caption takes the
    // action's text. The tool tip is a balloon with a bold title and the given lines.
    QToolButton *addButton(QAction *action, const QString &caption = QString(),
                           const QString &tipTitle = QString(), const QStringList &tipLines = {});
    // Any other widget (a track bar, a memo) placed like a button.
    void addWidget(QWidget *widget);

private:
    QString m_caption;
    QHBoxLayout *m_buttons;
};

// One page of the ribbon: its groups from left to right.
class RibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPage(QWidget *parent = nullptr);

    RibbonGroup *addGroup(const QString &caption);
    RibbonGroup *group(const QString &caption) const;
    QList<RibbonGroup *> groups() const { return m_groups; }

private:
    QHBoxLayout *m_layout;
    QList<RibbonGroup *> m_groups;
};

// The ribbon: a tab bar of pages along the top of a window.
class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    RibbonPage *addPage(const QString &caption);
    RibbonPage *page(const QString &caption) const;
    void setPageVisible(const QString &caption, bool visible);
    bool isPageVisible(const QString &caption) const;
    void setActivePage(const QString &caption);
    QString activePage() const;
};

// Balloon text of a tool tip: the title in bold, then each line.
QString balloonToolTip(const QString &title, const QStringList &lines);

} // namespace ui
