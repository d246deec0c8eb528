/*
 * Implements the token editor. m_values is the model, and every change to it goes through
 * rebuildTokens, which discards all token buttons and creates one per value in order, so a token's
 * index always matches its value's index. The lookup list feeds a case-insensitive,
 * substring-matching completer on the input. User actions (Enter, a token click, Backspace) go
 * through takeInput and deleteByUser. These add the user-facing signals on top of the
 * valuesChanged that addValue and removeValue emit.
 */
#include "platform/ui/ListEditor.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>

namespace ui {

ListEditor::ListEditor(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    m_tokens = new QHBoxLayout;
    m_tokens->setSpacing(3);
    layout->addLayout(m_tokens);
    m_input = new QLineEdit(this);
    m_input->setFrame(false);
    m_input->installEventFilter(this);
    // The editor filters its own events too, so a double click on the space beside the tokens is
    // caught.
    installEventFilter(this);
    layout->addWidget(m_input, 1);
    connect(m_input, &QLineEdit::returnPressed, this, &ListEditor::takeInput);
    rebuildCompleter();
}

void ListEditor::clearValues()
{
    // Clearing an empty list emits nothing.
    if (m_values.isEmpty())
        return;
    m_values.clear();
    rebuildTokens();
    emit valuesChanged();
}

void ListEditor::addValue(const QString &text, const QString &value)
{
    m_values.append({text, value});
    rebuildTokens();
    emit valuesChanged();
}

void ListEditor::removeValue(int index)
{
    if (index < 0 || index >= m_values.size())
        return;
    m_values.removeAt(index);
    rebuildTokens();
    emit valuesChanged();
}

void ListEditor::clearLookup()
{
    m_lookup.clear();
    rebuildCompleter();
}

void ListEditor::addLookup(const QString &text, const QString &value)
{
    m_lookup.append({text, value});
    rebuildCompleter();
}

QWidget *ListEditor::token(int index) const
{
    // QList::value gives nullptr for an index out of range.
    return m_tokenWidgets.value(index);
}

void ListEditor::setColorRule(ColorRule rule)
{
    m_colorRule = std::move(rule);
    rebuildTokens();
}

QColor ListEditor::valueColor(int index) const
{
    // No rule, or an index out of range, gives an invalid colour, which rebuildTokens treats as
    // the default look.
    if (!m_colorRule || index < 0 || index >= m_values.size())
        return {};
    return m_colorRule(m_values[index]);
}

void ListEditor::deleteByUser(int index)
{
    if (index < 0 || index >= m_values.size())
        return;
    // Copied before removal, because the signal reports the item after it is gone from m_values.
    const Item item = m_values[index];
    removeValue(index);
    emit valueDeleted(item);
}

void ListEditor::rebuildTokens()
{
    // A token's own click removes values, so its button must outlive the click's signal.
    for (QWidget *w : std::as_const(m_tokenWidgets)) {
        // Hidden at once, so old and new tokens never show together while deletion waits for the
        // event loop.
        w->hide();
        w->deleteLater();
    }
    m_tokenWidgets.clear();
    for (int i = 0; i < m_values.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(m_values[i].text + QStringLiteral("  \u00d7"));
        button->setToolTip(m_values[i].value.isEmpty() ? m_values[i].text : m_values[i].value);
        button->setAutoRaise(false);
        const QColor color = valueColor(i);
        if (color.isValid())
            button->setStyleSheet(QStringLiteral("QToolButton:!focus { background-color: %1; }").arg(color.name()));
        button->installEventFilter(this);
        // The index is captured by value; it stays correct because any change to the values
        // rebuilds every token.
        connect(button, &QToolButton::clicked, this, [this, i] { deleteByUser(i); });
        m_tokens->addWidget(button);
        m_tokenWidgets.append(button);
    }
}

void ListEditor::rebuildCompleter()
{
    QStringList texts;
    for (const Item &item : m_lookup)
        texts.append(item.text);
    if (!m_completer) {
        m_completer = new QCompleter(this);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setFilterMode(Qt::MatchContains);
        m_input->setCompleter(m_completer);
    }
    // Each rebuild sets a new model, parented to the completer so it lives as long as the
    // completer does.
    m_completer->setModel(new QStringListModel(texts, m_completer));
}

void ListEditor::takeInput()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    QString value;
    QString shown = text;
    for (const Item &item : m_lookup) {
        // A text naming a lookup entry, ignoring case, takes the entry's spelling and value; the
        // first match wins. For example, typing "mathe" with an entry "Mathe"/"M" adds text
        // "Mathe" with value "M". Any other text is added as typed, with an empty value.
        if (item.text.compare(text, Qt::CaseInsensitive) == 0) {
            shown = item.text;
            value = item.value;
            break;
        }
    }
    m_input->clear();
    addValue(shown, value);
    // addValue appends, so the new value's index is size − 1.
    emit valueAdded(int(m_values.size()) - 1);
}

bool ListEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only in an empty input, so Backspace still edits typed text; the last value is removed
        // as if its token were clicked, with valueDeleted.
        if (key->key() == Qt::Key_Backspace && m_input->text().isEmpty() && !m_values.isEmpty()) {
            deleteByUser(int(m_values.size()) - 1);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == this || watched == m_input || m_tokenWidgets.contains(qobject_cast<QWidget *>(watched)))) {
        emit doubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
