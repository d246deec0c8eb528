#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QCompleter;
class QHBoxLayout;
class QLineEdit;

namespace ui {

// A small token editor: the chosen values stand as removable tokens in a row, followed by an
// input whose completion offers the lookup list. Enter takes the typed text as a new value
// (the lookup's value when the text names a lookup entry), Backspace in an empty input
// removes the last value. Values the user adds or removes are announced; programmatic changes
// announce only that the values changed.
class ListEditor : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString text;
        QString value;
        bool operator==(const Item &) const = default;
    };

    explicit ListEditor(QWidget *parent = nullptr);

    QChar separator() const { return m_separator; }
    void setSeparator(QChar separator) { m_separator = separator; }

    const QList<Item> &values() const { return m_values; }
    void clearValues();
    void addValue(const QString &text, const QString &value = {});
    void removeValue(int index);

    const QList<Item> &lookup() const { return m_lookup; }
    void clearLookup();
    void addLookup(const QString &text, const QString &value);

    QLineEdit *input() const { return m_input; }
    QWidget *token(int index) const;

    // The background of a value's token while it does not have the focus; an invalid colour
    // keeps the default look.
    using ColorRule = std::function<QColor(const Item &item)>;
    void setColorRule(ColorRule rule);
    QColor valueColor(int index) const;

signals:
    void valuesChanged();
    void valueAdded(int index);                 // the user finished typing a new value
    void valueDeleted(const Item &item);        // the user removed a value; it is gone already
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTokens();
    void rebuildCompleter();
    void takeInput();
    void deleteByUser(int index);

    QChar m_separator = u',';
    QList<Item> m_values;
    QList<Item> m_lookup;
    QHBoxLayout *m_tokens;
    QLineEdit *m_input;
    QCompleter *m_completer = nullptr;
    QList<QWidget *> m_tokenWidgets;
    ColorRule m_colorRule;
};

} // namespace ui
