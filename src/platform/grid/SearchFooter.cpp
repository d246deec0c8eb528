/*
 * Builds the search bar's widgets in one row and turns what the user does with them into the four
 * signals, leaving the search itself to whoever listens. Clicks on next and previous become
 * findNext and findPrevious; any edit of the text or toggle of either box becomes searchChanged;
 * the close button and Escape become closeRequested. The listener reads the search back through
 * searchText, matchCase and highlight and reports the outcome with setResult.
 */
#include "platform/grid/SearchFooter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace grid {

SearchFooter::SearchFooter(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_close = new QToolButton(this);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_edit = new QLineEdit(this);
    m_next = new QPushButton(this);
    m_previous = new QPushButton(this);
    m_highlight = new QCheckBox(this);
    m_matchCase = new QCheckBox(this);
    m_result = new QLabel(this);
    layout->addWidget(m_close);
    // The edit is the only widget given a stretch factor, so it takes the width the bar gains.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    layout->addWidget(m_highlight);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_result);
    layout->addStretch();

    connect(m_close, &QToolButton::clicked, this, &SearchFooter::closeRequested);
    connect(m_next, &QPushButton::clicked, this, &SearchFooter::findNext);
    connect(m_previous, &QPushButton::clicked, this, &SearchFooter::findPrevious);
    connect(m_edit, &QLineEdit::textChanged, this, &SearchFooter::searchChanged);
    connect(m_highlight, &QCheckBox::toggled, this, &SearchFooter::searchChanged);
    connect(m_matchCase, &QCheckBox::toggled, this, &SearchFooter::searchChanged);
    // m_texts still holds its default texts here; setTexts writes into the widgets, so it must run
    // after they are created.
    setTexts(m_texts);
}

void SearchFooter::setTexts(const SearchFooterTexts &texts)
{
    m_texts = texts;
    m_next->setText(texts.findNext);
    m_next->setToolTip(texts.findNextHint);
    m_previous->setText(texts.findPrevious);
    m_previous->setToolTip(texts.findPreviousHint);
    m_highlight->setText(texts.highlight);
    m_highlight->setToolTip(texts.highlightHint);
    m_matchCase->setText(texts.matchCase);
    m_close->setToolTip(texts.closeHint);
}

QString SearchFooter::searchText() const
{
    return m_edit->text();
}
bool SearchFooter::matchCase() const
{
    return m_matchCase->isChecked();
}
bool SearchFooter::highlight() const
{
    return m_highlight->isChecked();
}

void SearchFooter::setResult(int current, int count)
{
    // A negative count means there is nothing to report, and the label is emptied.
    if (count < 0) {
        m_result->clear();
        return;
    }
    // The format is a C-style text with two "%d"; they are filled in their order.
    QString text = m_texts.resultFormat;
    const QString values[2] = {QString::number(current), QString::number(count)};
    // Each pass fills the first "%d" still left: with a format "%d / %d", current 3 and count 12,
    // the label reads "3 / 12". A format with fewer than two stops early and drops the remaining
    // value.
    for (const QString &v : values) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        text.replace(at, 2, v);
    }
    m_result->setText(text);
}

QString SearchFooter::resultText() const
{
    return m_result->text();
}

void SearchFooter::focusSearch()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void SearchFooter::keyPressEvent(QKeyEvent *event)
{
    // Escape counts only without modifiers; Return and Enter count only while the search edit has
    // focus, and otherwise go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_edit->hasFocus()) {
        emit findNext();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace grid
