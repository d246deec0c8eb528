// Filters of the grade grid: on the value of a cell ("Filter +", a double click), on a learning
// group ("Filter Gruppe"), one condition back ("Filter -") and all back ("Filter löschen").
// Every change shows the filter text, renumbers the rows shown and recomputes the grade
// distribution, which always describes the rows shown.

#include "forms/main/mJQVMain.h"

#include "core/JQV_Utils.h"
#include "forms/dialogs/mAuswahl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>

namespace {

const QString KeinFilter = QStringLiteral("kein Filter gesetzt");

// The condition text of a cell value: a name "Muster, Anna" stands for every name that starts
// with "Muster"; the quotes make every other character count literally.
QString cellCondition(const QString &Text)
{
    const qsizetype comma = Text.indexOf(u',');
    return AddQuotes(comma < 0 ? Text : Text.left(comma) + u'*');
}

// Changes the filter, sorts and renumbers the rows shown in one update of the grid, so that
// the rows shown are worked out and the view is reset once.
void changeFilter(grid::Grid &G, const std::function<void()> &Change)
{
    G.beginUpdate();
    Change();
    G.resort();
    NumberGridRows(G, 0);
    G.endUpdate();
}

} // namespace

void TFJQV::ConnectLeistungsdatenFilter()
{
    connect(Action_LDFilterAdd, &QAction::triggered, this, &TFJQV::Action_LDFilterAddExecute);
    // A null sender makes the group filter always ask for the group through the selection list,
    // rather than taking the row selected in the group grid.
    connect(Action_LDFilterDo, &QAction::triggered, this, [this] { Action_LDFilterDoExecute(nullptr); });
    connect(Action_LDFilterDel, &QAction::triggered, this, &TFJQV::Action_LDFilterDelExecute);
    // The signal delivers (column, row) while the handler takes (row, column), so the lambda swaps
    // them; passing the grid as sender lets the editor cases below apply to a double click.
    connect(asgLeistungsdaten, &grid::Grid::cellDoubleClicked, this,
            [this](int Col, int Row) { asgLeistungsdatenDblClickCell(asgLeistungsdaten, Row, Col); });
    // The starting state has no condition: the "no filter" text, and the delete buttons hidden.
    alLDFilter->setPlainText(KeinFilter);
    sFilter = KeinFilter;
    ShowFilterDelButtons(false);
}

void TFJQV::ShowFilterDelButtons(bool Visible)
{
    btnLDFilterDel->setVisible(Visible);
    // The ribbon may lack a button for this action; only one that exists is shown or hidden.
    if (QToolButton *b = RibbonButton(Action_LDFilterDel))
        b->setVisible(Visible);
}

void TFJQV::ShowLDFilterText()
{
    const grid::Grid &G = *asgLeistungsdaten;
    // Each condition is shown as its column header, then its condition text. For example, two
    // conditions give "Filter: <header1> = <cond1> und <header2> = <cond2>".
    const QList<grid::FilterCondition> conditions = G.filters();
    if (conditions.isEmpty()) {
        sFilter = KeinFilter;
    } else {
        QStringList parts;
        for (const grid::FilterCondition &c : conditions)
            parts << G.displayText(c.column, 0) + QStringLiteral(" = ") + c.condition;
        sFilter = QStringLiteral("Filter: ") + parts.join(QStringLiteral(" und "));
    }
    alLDFilter->setPlainText(sFilter);
}

void TFJQV::RefreshAfterFilter()
{
    const grid::Grid &G = *asgLeistungsdaten;
    // The delete buttons stay visible only while at least one condition remains.
    ShowFilterDelButtons(!G.filters().isEmpty());
    // The current row may have left the view, so the competence panel and the input help are read
    // again before the distribution is recounted.
    asgLeistungsdatenClick();
    UpdateNotenverteilung(true);
}

void TFJQV::ClearLDFilter()
{
    grid::Grid &G = *asgLeistungsdaten;
    G.beginUpdate();
    G.clearFilters();
    // Here the grid is neither resorted nor sent through changeFilter: with every condition gone,
    // only the row numbers are rewritten.
    G.setFilterActive(false);
    NumberGridRows(G, 0);
    G.endUpdate();
    sFilter = KeinFilter;
    alLDFilter->setPlainText(sFilter);
    ShowFilterDelButtons(false);
    asgLeistungsdatenClick();
    UpdateNotenverteilung(true);
}

bool TFJQV::RemoveLDFilterCondition(int RCI)
{
    grid::Grid &G = *asgLeistungsdaten;
    // A column without a condition is left alone, and the caller learns of it from the false
    // result.
    if (!G.hasFilter(RCI))
        return false;
    changeFilter(G, [&G, RCI] {
        G.removeFilter(RCI);
        // The filter stays active even when the last condition is removed; RefreshAfterFilter then
        // hides the delete buttons.
        G.setFilterActive(true);
    });
    ShowLDFilterText();
    RefreshAfterFilter();
    return true;
}

TFJQV::tLDFilterStand TFJQV::GetLDFilterStand() const
{
    const grid::Grid &G = *asgLeistungsdaten;
    tLDFilterStand stand;
    // Each condition is stored with its column's header text, not its index, so that
    // SetLDFilterStand can find the column again after the grid was rebuilt or its columns moved.
    for (const grid::FilterCondition &c : G.filters())
        stand.Bedingungen.append({G.cell(c.column, 0), c});
    stand.Text = sFilter;
    return stand;
}

void TFJQV::SetLDFilterStand(const tLDFilterStand &Stand)
{
    grid::Grid &G = *asgLeistungsdaten;
    QList<grid::FilterCondition> conditions;
    for (const auto &[header, condition] : Stand.Bedingungen) {
        grid::FilterCondition c = condition;
        // A header the grid no longer has gives -1, and its condition is dropped.
        c.column = G.findColumn(header);
        if (c.column >= 0)
            conditions.append(c);
    }
    // When no condition can be placed again, the current filter, its text and the buttons are left
    // as they are.
    if (conditions.isEmpty())
        return;
    changeFilter(G, [&G, &conditions] {
        G.clearFilters();
        for (const grid::FilterCondition &c : conditions)
            G.addFilter(c);
        G.setFilterActive(true);
    });
    // A learning-group filter keeps its own text while all of its conditions came back.
    if (conditions.size() == Stand.Bedingungen.size()) {
        sFilter = Stand.Text;
        alLDFilter->setPlainText(sFilter);
    } else {
        ShowLDFilterText();
    }
    RefreshAfterFilter();
}

void TFJQV::Action_LDFilterAddExecute()
{
    if (!LD_Gelesen)
        return;
    // The null sender skips the editor cases, and it filters even when the double-click filter is
    // switched off.
    asgLeistungsdatenDblClickCell(nullptr, asgLeistungsdaten->currentRow(),
                                  asgLeistungsdaten->currentColumn());
}

void TFJQV::Action_LDFilterDelExecute()
{
    if (LD_Gelesen)
        ClearLDFilter();
}

void TFJQV::asgLeistungsdatenDblClickCell(QObject *Sender, int RRI, int RCI)
{
    grid::Grid &G = *asgLeistungsdaten;
    // Row 0 is the header row, and column 0 is never filtered or edited.
    if (!LD_Gelesen || RRI <= 0 || RCI <= 0 || RRI >= G.rowCount() || RCI >= G.columnCount())
        return;

    // A double click on a remark or competence cell opens its editor; "Filter +" filters there.
    if (Sender == asgLeistungsdaten) {
        const tSpalten &S = JQVDat.Spalten;
        if (RCI == S.FB && !JQVDat.KompSpalteAnzeigen) {
            EditFachBemerkung(RRI);
            return;
        }
        // The KF cell holds "J" for a row that has competences to edit.
        if ((RCI == S.Komp || RCI == S.KF) && JQVDat.KompSpalteAnzeigen && S.KF >= 0 &&
            G.cell(S.KF, RRI) == QLatin1String("J")) {
            EditKompetenzen(RRI);
            return;
        }
        if (S.TLBs.contains(RCI) && CanEditCell(RRI, RCI)) {
            EditTLBemerkung(RCI, RRI);
            return;
        }
    }

    const QString text = TrimStr(G.cell(RCI, RRI));
    // An empty cell never filters. A double click with the double-click filter switched off falls
    // through to choosing a value for the cell.
    if (!text.isEmpty() && (JQVDat.DoppelKlickFilter || Sender != asgLeistungsdaten)) {
        // Asking again on a column that already has a condition removes that condition instead of
        // adding a second one.
        if (G.hasFilter(RCI)) {
            RemoveLDFilterCondition(RCI);
            return;
        }
        grid::FilterCondition c;
        c.column = RCI;
        c.condition = cellCondition(text);
        c.caseSensitive = false;
        changeFilter(G, [&G, &c] {
            G.addFilter(c);
            G.setFilterActive(true);
        });
        ShowLDFilterText();
        RefreshAfterFilter();
        return;
    }
    if (CanEditCell(RRI, RCI))
        SelectCellValue(RRI, RCI, false);
}

void TFJQV::Action_LDFilterDoExecute(QObject *Sender)
{
    if (!LD_Gelesen)
        return;
    grid::Grid &G = *asgLeistungsdaten;
    const int colKlasse = G.findColumn(QStringLiteral("Klasse"));
    const int colFach = G.findColumn(QStringLiteral("Fach"));
    const int colKurs = G.findColumn(QStringLiteral("Kurs"));
    const int colJG = G.findColumn(QStringLiteral("JG"));
    // All four group columns are needed; without one of them nothing changes.
    if (colKlasse < 0 || colFach < 0 || colKurs < 0 || colJG < 0)
        return;

    QStringList &groups = JQVDat.slLeistungsGruppen;
    QString line;
    const int groupRow = asgLeistungsgruppen->currentRow();
    if (Sender == asgLeistungsgruppen && groupRow > 0) {
        // Group row p shows list entry p - 1, because row 0 holds the headers.
        line = groups.value(groupRow - 1);
    } else {
        line = SelectFromList(groups, QStringLiteral("Lerngruppe wählen"), QString(),
                              QStringLiteral("Kl./Jg.;Fach;Kurs"), false, 1, {}, {}, {}, {}, 0, 1, false);
    }
    if (line.isEmpty())
        return;

    // The chosen line is looked up in the list again. When it is found, the group grid's cursor
    // moves to its row i + 1, so the selection follows a choice made in the dialog.
    const int i = IndexOfListKey(TrimStr(line), &groups, 0, false);
    line = i >= 0 ? groups[i] : QString();
    if (i >= 0)
        asgLeistungsgruppen->setCurrentCell(std::max(0, asgLeistungsgruppen->currentColumn()), i + 1);

    QString K = TrimStr(GetToken(1, ListSep, line));
    const QString F = AddQuotes(TrimStr(GetToken(2, ListSep, line)));
    const QString U = AddQuotes(TrimStr(GetToken(3, ListSep, line)));
    QString J;
    // The key puts the class first only for a group without a course; a course group puts its year
    // first. So "5a;D;" filters class 5a and subject D, while "Q1;M;L1" moves Q1 to the year
    // column.
    if (!U.isEmpty()) {
        J = K;
        K.clear();
    }
    K = AddQuotes(K);
    J = AddQuotes(J);
    const QList<QPair<QString, int>> conditions{{K, colKlasse}, {F, colFach}, {U, colKurs}, {J, colJG}};
    changeFilter(G, [&G, &conditions] {
        // A group filter replaces every earlier condition, the cell filters included.
        G.clearFilters();
        for (const auto &[text, column] : conditions)
            if (!text.isEmpty())
                G.addFilter(grid::FilterCondition{column, text, true, {}});
        G.setFilterActive(true);
    });

    // The text is built here rather than by ShowLDFilterText, so the group reads as one filter;
    // SetLDFilterStand keeps this text when all conditions come back.
    sFilter = QStringLiteral("Filter: Lerngruppe: ") + K + QStringLiteral(" - ") + F;
    if (!U.isEmpty())
        sFilter += QStringLiteral(" - ") + U;
    alLDFilter->setPlainText(sFilter);
    RefreshAfterFilter();
}
