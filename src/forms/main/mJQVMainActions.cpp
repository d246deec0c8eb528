// The main window: the ribbon actions that open a side dialog.

#include "forms/main/mJQVMain.h"

#include "core/mDMJQV.h"
#include "forms/dialogs/mFoerderMassnahmen.h"
#include "forms/dialogs/mKlassenarbeiten.h"
#include "forms/dialogs/mLDImport.h"
#include "platform/grid/Grid.h"

#include <QToolButton>

void TFJQV::Action_FoerdermassnahmenEditExecute()
{
    tLeistung L;
    if (!JQVDat.IsOpenDBGVQ || !GetLeistung(asgLeistungsdaten->currentRow(), L))
        return;
    tFMMeta FMMeta;
    FMMeta.SchulnrEigner = -1;
    FMMeta.Schueler_ID = 0;
    FMMeta.S_GUID = L.S_GUID;
    FMMeta.SName = L.VorNachName;
    FMMeta.Klasse = L.Klasse;
    FMMeta.Jahr = JQVDat.LAPara.SchulJahr;
    FMMeta.Abschnitt = JQVDat.LAPara.Abschnitt;
    FMMeta.Fach = L.FachBez;
    FMMeta.Kurs = L.KurzBez;
    FMMeta.LName = JQVDat.Lehrer.Name;
    FMMeta.KLName = JQVDat.Lehrer.Name;
    FMMeta.Fach_ID = L.Fach_ID;
    FMMeta.Kurs_ID = -1;
    FMMeta.Lehrer_ID = JQVDat.Lehrer.ID;
    // The class teacher is the one who sees the class-teacher button.
    const QToolButton *KA = RibbonButton(Action_KlassenArbeitenEdit);
    FMMeta.KLehrer_ID = KA && !KA->isHidden() ? JQVDat.Lehrer.ID : -1;
    FMMeta.CanEdit = true;
    ExecuteFM(FMMeta, JQVDat.FoerderMassnahmenFenster, -1);
    // The dialog showed its hints in its own title; the main window's hints were never taken
    // away from it, so there is nothing to hand back.
}

void TFJQV::Action_KlassenArbeitenEditExecute()
{
    if (!JQVDat.IsOpenDBGVQ)
        return;
    // Whether anything was written makes no difference here: the grade grid shows nothing of
    // the class-teacher data.
    ExecuteKA(JQVDat.LAPara.NoEdit.FZ);
}

void TFJQV::Action_LDImportExecute()
{
    if (dmJQV)
        dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);

    // The rows the grade grid shows, in the order it shows them: the dialog prepares its rows
    // for pasted values from them, and a filtered grid must not hand over other pupils.
    const grid::Grid &G = *asgLeistungsdaten;
    const int cols[] = {GetSpalte(QStringLiteral("K")), GetSpalte(QStringLiteral("N")),
                        GetSpalte(QStringLiteral("F")), GetSpalte(QStringLiteral("Ku")),
                        GetSpalte(QStringLiteral("KA"))};
    QStringList slLD;
    for (int d = 1; d < G.shownRowCount(); ++d) {
        const int row = G.realRow(d);
        QStringList fields;
        for (int c : cols)
            fields << (c >= 0 ? G.cell(c, row) : QString());
        slLD << fields.join(ListSep);
    }

    bool geschrieben = false;
    ExecuteLDImport(slLD, JQVDat.LDImportPara, JQVDat.LDImportFenster, &geschrieben);

    // The grid shows the values written, so no later action works on grades it does not show.
    if (geschrieben)
        LoadLeistungsdaten(JQVDat.NotenDateiFN);
}
