#pragma once

// Scripted answers for the password dialog. While a script lives, every call of
// ShowPasswortEingabe shows the real dialog (not modally), types the next answer's text into its
// edit key by key and ends it with a click on "Weiter" or "Abbrechen". What each call asked is
// recorded, so a test can check the label and that the edit started empty.

#include "protection/mPasswortEingabe.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class PasswortEingabeScript {
public:
    struct Answer {
        QString Text;
        bool Weiter = true;
    };

    explicit PasswortEingabeScript(QList<Answer> Answers);
    ~PasswortEingabeScript();
    PasswortEingabeScript(const PasswortEingabeScript &) = delete;
    PasswortEingabeScript &operator=(const PasswortEingabeScript &) = delete;

    // The label text of each call, in order.
    QStringList Asked;
    // The edit's text when each call's dialog appeared.
    QStringList StartTexts;
    // Calls that found no answer left; they were cancelled.
    int Unanswered = 0;

    // Answers not yet used.
    qsizetype Remaining() const { return m_answers.size(); }

    // Runs while each dialog is up, before it is answered, with the call's label: what another
    // program does while the teacher is still typing.
    std::function<void(const QString &Label)> WhileAsked;

private:
    QList<Answer> m_answers;
    PasswortEingabeHandler m_previous;
};

// Types text into widget one character at a time, as a keyboard would, umlauts and characters
// outside the BMP included.
void TypeText(QWidget *Widget, const QString &Text);
