// Remarks and competences of the grade grid: the subject remark, the partial-grade remarks and
// the competence lines are edited in their dialogs, not in the cell, and stored through the
// grade grid's save operations; the side grid under the grade grid shows the current row's
// competences.

#include "forms/main/mJQVMain.h"

#include "core/JQVGridUtils.h"
#include "core/JQV_Utils.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mKompetenzen.h"
#include "forms/dialogs/mVestraMemoEdit.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QTableView>

void TFJQV::InitFachKompetenzen()
{
    grid::Grid &G = *sgFachKompetenzen;
    G.setGridHint(QStringLiteral("Kompetenzen"));
    G.setToolTip(QStringLiteral("Kompetenzen\nAnzeige der Kompetenzen, die dem Fach zugeordnet sind.\n"
                                "Zum Bearbeiten: Doppelklicken"));
    G.setRowSelect(true);
    G.setEditable(false);
    G.setWordWrap(true);
    G.setRowColorRule(GetZeilenFarbe);
    G.setCellCallback([](grid::CellLook &look) {
        if (look.column == 0)
            look.style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        else if (look.column >= 3 && look.column <= 6)
            look.style.alignment = Qt::AlignCenter;
        else
            look.style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    });
    for (int c = 0; c < 7; ++c)
        G.setColumnResizable(c, c == 2);
    connect(&G, &grid::Grid::columnResized, this,
            [this](int ACol, int Width) { sgFachKompetenzenColumnSize(ACol, Width); });
    connect(&G, &grid::Grid::cellDoubleClicked, this, [this] { sgFachKompetenzenDblClick(); });
    // A double click beside the cells (below the last competence, or on a grid without any)
    // opens the competences as well: the eventFilter hears it on the views' empty areas.
    for (QTableView *v : G.findChildren<QTableView *>())
        v->viewport()->installEventFilter(this);
    // The side grid follows the grade grid's current row, by click or by key.
    connect(asgLeistungsdaten, &grid::Grid::currentCellChanged, this, [this](int, int row, int, int oldRow) {
        if (row != oldRow)
            ShowFachKompetenzen();
    });
}

void TFJQV::sgFachKompetenzenColumnSize(int ACol, int Width)
{
    if (ACol == 2)
        KompSpaltenBreite = Width;
}

void TFJQV::sgFachKompetenzenDblClick()
{
    EditKompetenzen(asgLeistungsdaten->currentRow());
}

// The editor stores the remark itself before it closes, so that a text the file refuses stays
// in it; it takes no more than the column holds.
void TFJQV::EditFachBemerkung(int RRI)
{
    const int col = JQVDat.Spalten.FB;
    QString Text = col >= 0 ? asgLeistungsdaten->cell(col, RRI) : QString();
    GetSchuelerFromLeistung(GetLeistungIndex(RRI), AktSchueler);
    const int Feld = dmJQV ? dmJQV->tblLeistungsdaten.textFieldSize(QStringLiteral("Lernentw")) : 0;
    EditVestraMemo(GetSchuelerInfo(RRI, true, true), Text, JQVDat.slFloskelgruppen, JQVDat.slFloskeln,
                   AktSchueler, QStringLiteral("FACH"), JQVDat.GVQUserDat.MaxZB, JQVDat.NotenFontSize,
                   asgLeistungsdaten->zoom(), Feld,
                   [this, RRI](const QString &T) { return SetFachBemerkung(RRI, T); });
}

void TFJQV::DeleteFachBemerkung(int RRI)
{
    if (ConfirmDelete(QStringLiteral("Fachbemerkung löschen?")))
        SetFachBemerkung(RRI, QString());
}

void TFJQV::EditTLBemerkung(int RCI, int RRI)
{
    QString Text = asgLeistungsdaten->cell(RCI, RRI);
    GetSchuelerFromLeistung(GetLeistungIndex(RRI), AktSchueler);
    const int Feld = dmJQV ? dmJQV->tblTeilLeistungsdaten.textFieldSize(QStringLiteral("Bemerkung")) : 0;
    EditVestraMemo(GetSchuelerInfo(RRI, true, true), Text, JQVDat.slFloskelgruppen, JQVDat.slFloskeln,
                   AktSchueler, QStringLiteral("kF"), JQVDat.GVQUserDat.MaxZB, JQVDat.NotenFontSize,
                   asgLeistungsdaten->zoom(), Feld,
                   [this, RCI, RRI](const QString &T) { return SetTLBemerkung(RCI, RRI, T); });
}

void TFJQV::GetKompetenzen(int RRI, QStringList &List) const
{
    List.clear();
    const tSpalten &S = JQVDat.Spalten;
    const grid::Grid &G = *asgLeistungsdaten;
    if (RRI < 1 || RRI >= G.rowCount())
        return;
    const QString Fach = S.Fach >= 0 ? G.cell(S.Fach, RRI) : QString();
    bool ok = false;
    int JG = S.JG >= 0 ? TrimStr(G.cell(S.JG, RRI)).toInt(&ok) : 0;
    if (!ok)
        JG = 0;
    const QString stored = S.Komp >= 0 ? G.cell(S.Komp, RRI) : QString();
    if (!stored.isEmpty())
        SplitToList(QStringLiteral("\r\n"), QString(), stored, List);
    if (List.isEmpty() && JG >= 5 && JG <= 10) {
        const QString sep(JQVDat.KDel);
        for (const QString &line : JQVDat.slKompetenzen[JG])
            if (GetToken(2, sep, line) == Fach)
                List.append(line);
    }
}

void TFJQV::EditKompetenzen(int RRI)
{
    QStringList L;
    GetKompetenzen(RRI, L);
    if (L.isEmpty()) {
        ShowMsg(QStringLiteral("Keine Kompetenzen gefunden!"), MsgKind::Error, MsgButton::OK);
    } else {
        const tNoEdit &lock = JQVDat.LAPara.NoEdit;
        if (ExecuteKompetenzen(GetSchuelerInfo(RRI, true, true), L, JQVDat.KDel, lock.FK || lock.RO,
                               JQVDat.KompetenzFenster))
            SetKompetenzen(RRI, L);
    }
    ShowFachKompetenzen();
}

void TFJQV::DeleteKompetenzen(int RRI)
{
    if (ConfirmDelete(QStringLiteral("Fachkompetenz löschen?")))
        SetKompetenzen(RRI, QStringList());
    ShowFachKompetenzen();
}

void TFJQV::ShowFachKompetenzen()
{
    if (!JQVDat.KompSpalteAnzeigen)
        return;
    QStringList L;
    GetKompetenzen(asgLeistungsdaten->currentRow(), L);
    SetupKompetenzGrid(*sgFachKompetenzen, L, u'|', KompSpaltenBreite);
}
