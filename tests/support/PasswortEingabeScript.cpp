/*
 * Replaces the password dialog handler with one that drives the real form. For each call it
 * records the label and the edit's starting text and runs the WhileAsked hook. It then types the
 * next answer and clicks Weiter or Abbrechen, or clicks Abbrechen when no answer is left. TypeText
 * sends ordinary characters as key clicks and surrogate pairs as input-method commits.
 */
#include "PasswortEingabeScript.h"

#include "protection/mPasswortEingabe.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

PasswortEingabeScript::PasswortEingabeScript(QList<Answer> Answers) : m_answers(std::move(Answers))
{
    m_previous = SetPasswortEingabeHandler([this](TfPasswortEingabe &Form) {
        Form.show();
        Asked << Form.lbPW->text();
        StartTexts << Form.aePW->text();
        if (WhileAsked)
            WhileAsked(Form.lbPW->text());
        if (m_answers.isEmpty()) {
            ++Unanswered;
            QTest::mouseClick(Form.agb_Abbrechen, Qt::LeftButton);
            // The result is whatever the cancel click left in the form.
            return Form.result();
        }
        const Answer answer = m_answers.takeFirst();
        TypeText(Form.aePW, answer.Text);
        QTest::mouseClick(answer.Weiter ? Form.agb_Weiter : Form.agb_Abbrechen, Qt::LeftButton);
        return Form.result();
    });
}

PasswortEingabeScript::~PasswortEingabeScript()
{
    // Restores the handler that was active before, which may itself belong to another script.
    SetPasswortEingabeHandler(std::move(m_previous));
}

void TypeText(QWidget *Widget, const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A complete pair is sent together; a lone surrogate falls through and goes out as its own
        // key event.
        if (Text.at(i).isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            // No key event carries a character outside the BMP; an input method commits it.
            QInputMethodEvent commit;
            commit.setCommitString(Text.mid(i, 2));
            QApplication::sendEvent(Widget, &commit);
            // Skips the low surrogate that was just committed.
            ++i;
            continue;
        }
        QTest::sendKeyEvent(QTest::Click, Widget, Qt::Key_unknown, QString(Text.at(i)), Qt::NoModifier);
    }
}
