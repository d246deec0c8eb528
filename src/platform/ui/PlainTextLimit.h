#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace ui {

// Keeps what the user types, pastes, drops or inserts into a plain text field within the
// characters its database column takes, so that a save is never refused for the length of what
// was typed. The text is counted as it is stored: a line break is CR LF and counts two. What
// goes beyond the limit is not taken (the end of a paste is cut), with a beep. Text the program
// puts in itself through setText is never cut: a stored remark or an expanded phrase stays
// whole, and a save of it says what is too long.
class PlainTextLimit : public QObject {
    Q_OBJECT
public:
    // Watches Edit and lives as long as it; no limit until setMaximum.
    explicit PlainTextLimit(QPlainTextEdit &Edit);

    // The most characters, 0 for no limit. Text already in the field is left as it is.
    void setMaximum(int Maximum) { m_maximum = Maximum; }
    int maximum() const { return m_maximum; }

    // Puts Text into the field as the program's own change, whatever its length.
    void setText(const QString &Text);

    // The limit watching Edit, if any; setText on a field puts the text in through it.
    static PlainTextLimit *of(QPlainTextEdit &Edit);
    static void setText(QPlainTextEdit &Edit, const QString &Text);

    // The field's length as stored, a line break counted two.
    int length() const;
    static int storedLength(const QString &PlainText);

private:
    void contentsChanged(int Position, int Removed, int Added);

    QPlainTextEdit &m_edit;
    int m_maximum = 0;
    bool m_own = false; // a change of the program's or of the limit itself
};

} // namespace ui
