#pragma once

#include "platform/grid/GridTypes.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace grid {

// The search bar below a grid: a search text, find-next and find-previous buttons, a highlight
// switch, a match-case switch, the match count and a close button.
class SearchFooter : public QWidget {
    Q_OBJECT
public:
    explicit SearchFooter(QWidget *parent = nullptr);

    const SearchFooterTexts &texts() const { return m_texts; }
    void setTexts(const SearchFooterTexts &texts);

    QString searchText() const;
    bool matchCase() const;
    bool highlight() const;
    void setResult(int current, int count);
    QString resultText() const;
    void focusSearch();

    QLineEdit *searchEdit() const { return m_edit; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QCheckBox *highlightBox() const { return m_highlight; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void findNext();
    void findPrevious();
    void searchChanged();
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SearchFooterTexts m_texts;
    QLineEdit *m_edit;
    QPushButton *m_next;
    QPushButton *m_previous;
    QCheckBox *m_highlight;
    QCheckBox *m_matchCase;
    QToolButton *m_close;
    QLabel *m_result;
};

} // namespace grid
