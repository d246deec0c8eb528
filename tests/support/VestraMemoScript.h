#pragma once

// Scripted runs of the remark editor. While a script lives, every EditVestraMemo shows the real
// dialog (not modally), records what it was opened with, lets the answer's Edit drive the
// widgets and ends the dialog the answer's way. A call without an answer left is closed by the
// close box.

#include "forms/dialogs/mVestraMemoEdit.h"

#include <QList>
#include <QString>

#include <functional>

class VestraMemoScript {
public:
    enum Ende { Speichern, Abbrechen, Schliessen }; // "Speichern", "Abbrechen", the close box

    struct Answer {
        std::function<void(TFEditVestraMemo &)> Edit; // what the teacher does first; may be empty
        Ende Wie = Speichern;
    };

    struct Request {
        QString Caption;
        QString Text; // the remark as it came in
        QString FGZusatzFilter;
        int MaxZeichen = 0;
        bool PhraseBox = false; // the phrase box was shown
        int Result = 0;
    };

    explicit VestraMemoScript(QList<Answer> Answers);
    ~VestraMemoScript();
    VestraMemoScript(const VestraMemoScript &) = delete;
    VestraMemoScript &operator=(const VestraMemoScript &) = delete;

    QList<Request> Asked;

    // Replaces the whole text as typing would, with the caret left at the end.
    static void Type(TFEditVestraMemo &Form, const QString &Text);

private:
    QList<Answer> m_answers;
    EditVestraMemoHandler m_previous;
};
