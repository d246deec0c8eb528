/*
 * Puts a handler in place of the remark editor's for the script's lifetime. Each call takes the
 * next queued answer, lets its Edit work on the shown dialog, ends the dialog the chosen way and
 * appends a Request to Asked. The destructor reinstalls the handler found at construction, so
 * scripts can nest.
 */
#include "VestraMemoScript.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

VestraMemoScript::VestraMemoScript(QList<Answer> Answers) : m_answers(std::move(Answers))
{
    m_previous = SetEditVestraMemoHandler([this](TFEditVestraMemo &Form) {
        Form.show();
        Request req;
        req.Caption = Form.windowTitle();
        req.Text = Form.MemoText();
        req.FGZusatzFilter = Form.FGZusatzFilter;
        req.MaxZeichen = Form.MaxZeichen;
        req.PhraseBox = Form.agbFloskeln->isVisible();
        Answer a;
        // With no answers left, a default Answer is used only for its Wie. Edit is not run and the
        // dialog is closed.
        const bool answered = !m_answers.isEmpty();
        if (answered)
            a = m_answers.takeFirst();
        if (answered && a.Edit)
            a.Edit(Form);
        // Edit may already have ended the dialog. In that case no button is pressed and the result
        // it left is recorded.
        if (Form.isVisible()) {
            if (!answered || a.Wie == Schliessen)
                Form.close();
            else if (a.Wie == Speichern)
                Form.agbSave->click();
            else
                Form.agbAbort->click();
        }
        req.Result = Form.result();
        Asked << req;
        return Form.result();
    });
}

VestraMemoScript::~VestraMemoScript()
{
    SetEditVestraMemoHandler(std::move(m_previous));
}

void VestraMemoScript::Type(TFEditVestraMemo &Form, const QString &Text)
{
    // Selecting everything first makes the typed keys replace the old text instead of being
    // inserted into it.
    Form.Memo->selectAll();
    Form.Memo->setFocus();
    QTest::keyClicks(Form.Memo, Text);
}
