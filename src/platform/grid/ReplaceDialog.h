#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace grid {

class Grid;

struct ReplaceTexts {
    QString caption = QStringLiteral("Suchen");
    QString search = QStringLiteral("Suchbegriff");
    QString replace = QStringLiteral("Ersetzen durch");
    QString direction = QStringLiteral("Richtung");
    QString directions[4] = {
        QStringLiteral("Vorwärts (oben -> unten)"), QStringLiteral("Vorwärts (links -> rechts)"),
        QStringLiteral("Rückwärts (unten -> oben)"), QStringLiteral("Rückwärts (rechts -> links)")};
    QString scope = QStringLiteral("Bereich");
    QString scopes[4] = {QStringLiteral("alle Zellen"), QStringLiteral("nur in markierter Zeile"),
                         QStringLiteral("nur in markierter Spalte"),
                         QStringLiteral("nur in markierten Zellen")};
    QString options = QStringLiteral("Optionen");
    QString optionTexts[6] = {
        QStringLiteral("&Groß-/Kleinschrift beachten"), QStringLiteral("&Ganze Wörter vergleichen"),
        QStringLiteral("&ab dem 1. Zeichen vergl."),    QStringLiteral("&Ignoriere HTML tags"),
        QStringLiteral("&In fixierten Zellen suchen"),  QStringLiteral("&Mit Bestätigung")};
    QString ok = QStringLiteral("Ok");
    QString cancel = QStringLiteral("Abbruch");
    QString replaceAll = QStringLiteral("Alle ersetzen");
    QString notFound = QStringLiteral("Suchbegriff konnte nicht gefunden werden");
    QString noMore = QStringLiteral("keine weiteren Übereinstimmungen");
    QString confirm = QStringLiteral("Ersetzen ?");
};

// Search and replace over a grid's shown cells. "Ok" replaces the next match after the current
// cell in the chosen direction and moves there; "Alle ersetzen" replaces every match in the
// chosen range. Messages go through a hook so the program shows them its own way.
class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum Direction { TopDown, LeftRight, BottomUp, RightLeft };
    enum Scope { AllCells, CurrentRow, CurrentColumn, SelectedCells };
    enum Option { MatchCase, WholeWords, AtStart, IgnoreHtml, FixedCells, Confirm };
    // Answers of the message hook for the confirmation: Yes, No, Cancel.
    enum Answer { Yes = 6, No = 7, Cancel = 2 };
    // Shows text; a question (the confirmation) returns an Answer, a notice anything.
    using MessageHook = std::function<int(const QString &text, bool question)>;

    ReplaceDialog(Grid &grid, const ReplaceTexts &texts = {}, QWidget *parent = nullptr);

    void setMessageHook(MessageHook hook) { m_message = std::move(hook); }

    QLineEdit *searchEdit() const { return m_search; }
    QLineEdit *replaceEdit() const { return m_replace; }
    QRadioButton *directionButton(Direction d) const { return m_directions[d]; }
    QRadioButton *scopeButton(Scope s) const { return m_scopes[s]; }
    QCheckBox *optionBox(Option o) const { return m_options[o]; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *replaceAllButton() const { return m_all; }

    bool replaceNext();
    int replaceAll(); // the number of cells changed

private:
    struct Pos {
        int column;
        int row;
    };
    QList<Pos> cellsInOrder() const;
    bool matches(const QString &text) const;
    QString replaced(const QString &text) const;
    int ask(const QString &text, bool question);

    Grid &m_grid;
    ReplaceTexts m_texts;
    MessageHook m_message;
    QLineEdit *m_search;
    QLineEdit *m_replace;
    QRadioButton *m_directions[4];
    QRadioButton *m_scopes[4];
    QCheckBox *m_options[6];
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_all;
    bool m_foundOnce = false;
};

} // namespace grid
