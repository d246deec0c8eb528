#pragma once

// Scripted answers for the selection list. While a script lives, every call of SelectFromList
// or SelectFromListEx shows the real dialog (not modally), picks what the next answer names
// and ends the dialog the answer's way. What each call showed is recorded.

#include "forms/dialogs/mAuswahl.h"

#include <QList>
#include <QString>
#include <QStringList>

class AuswahlScript {
public:
    enum Ende { Uebernehmen, Abbrechen, Schliessen }; // take-over button, cancel button, close box

    struct Answer {
        Ende Wie = Uebernehmen;
        // Single choice: the row whose key cell reads this becomes the current row (none: the
        // row the dialog chose stays). Multiple choice: these keys are checked in addition.
        QStringList Keys;
    };

    struct Request {
        QString Caption;
        QString Preselect;       // the edit's text as the dialog opened
        QStringList Titles;      // the column titles after "#"
        QStringList Entries;     // the rows in list order, fields joined by ListSep
        QStringList Preselected; // keys of the current row (single) or of the checked rows (multiple)
        bool MehrfachAuswahl = false;
        bool NurAnzeige = false;
    };

    explicit AuswahlScript(QList<Answer> Answers);
    ~AuswahlScript();
    AuswahlScript(const AuswahlScript &) = delete;
    AuswahlScript &operator=(const AuswahlScript &) = delete;

    QList<Request> Asked;
    int Unanswered = 0; // calls that found no answer left; they were closed by the close box
    qsizetype Remaining() const { return m_answers.size(); }

private:
    QList<Answer> m_answers;
    AuswahlHandler m_previous;
};
