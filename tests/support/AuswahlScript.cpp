/*
 * Replaces the selection-list handler for the object's lifetime and puts the previous handler back
 * in the destructor. Each call shows the form, reads its grid into a Request appended to Asked,
 * then takes the next Answer from the front of m_answers, marks the rows whose key cell matches
 * and ends the dialog the answer's way. The handler returns the form's result to the caller.
 */
#include "AuswahlScript.h"

#include "records/ctvbase2.h"
#include "forms/dialogs/mAuswahl.h"
#include "platform/grid/Grid.h"

#include <QLineEdit>
#include <QToolButton>

#include <map>

AuswahlScript::AuswahlScript(QList<Answer> Answers) : m_answers(std::move(Answers))
{
    m_previous = SetAuswahlHandler([this](TFAusWahl &Form) {
        Form.show();
        grid::Grid &g = *Form.sgAuswahl;
        Request req;
        req.Caption = Form.windowTitle();
        req.Preselect = Form.aeAuswahl->text();
        req.MehrfachAuswahl = Form.MehrfachAuswahl;
        req.NurAnzeige = Form.NurAnzeige;
        // Titles come from header row 0, only from the columns right of MSOS.
        for (int c = Form.MSOS + 1; c < g.columnCount(); ++c)
            req.Titles << g.cell(c, 0);
        // Entries are sorted by the integer in column MSOS rather than by grid row; a non-numeric
        // cell counts as 0, and a repeated number keeps only the last row.
        std::map<int, QString> byNumber;
        for (int r = 1; r < g.rowCount(); ++r) {
            QStringList fields;
            for (int c = Form.MSOS + 1; c < g.columnCount(); ++c)
                fields << g.cell(c, r);
            byNumber[g.cell(Form.MSOS, r).toInt()] = fields.join(ListSep);
            // Preselected is taken before any answer is applied, so it shows the dialog's own
            // choice.
            if (Form.MehrfachAuswahl ? g.isChecked(0, r) : r == g.currentRow())
                req.Preselected << g.cell(Form.AuswahlSpalte, r);
        }
        for (const auto &[number, text] : byNumber)
            req.Entries << text;
        Asked << req;

        if (m_answers.isEmpty()) {
            ++Unanswered;
            Form.close();
            return Form.result();
        }
        const Answer answer = m_answers.takeFirst();
        // Keys that match no row are ignored; in single choice, when several rows match, the last
        // one becomes current.
        for (int r = 1; r < g.rowCount(); ++r) {
            if (!answer.Keys.contains(g.cell(Form.AuswahlSpalte, r)))
                continue;
            if (Form.MehrfachAuswahl)
                g.setChecked(0, r, true);
            else
                g.setCurrentCell(Form.AuswahlSpalte, r);
        }
        switch (answer.Wie) {
        case Uebernehmen:
            Form.agbWaehlen->click();
            if (Form.NurAnzeige) // the button is hidden then; Enter in the grid does the same
                Form.done(TFAusWahl::mrOk);
            break;
        case Abbrechen:
            Form.agbCancel->click();
            break;
        case Schliessen:
            Form.close();
            break;
        }
        return Form.result();
    });
}

AuswahlScript::~AuswahlScript()
{
    SetAuswahlHandler(std::move(m_previous));
}
