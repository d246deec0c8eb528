// The main window's actions that open a side dialog or produce output.

#include "core/mDMJQV.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"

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
