// The grade grid of the main window: its columns, loading a grade file into it, emptying it,
// and the way back from a grid row to its grade row and partial grades.

#include "forms/main/mJQVMain.h"

#include "core/JQVGridUtils.h"
#include "core/JQV_Utils.h"
#include "core/LDSpalten.h"
#include "core/mDMJQV.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Ribbon.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int FixedColumns = 3;

const QString TLNMark = QStringLiteral("~TLN:");
const QString TLBMark = QStringLiteral("~TLB:");

} // namespace

int TFJQV::GetSpalte(const QString &Code) const
{
    return asgLeistungsdaten->findColumn(LDGridHeaderOfCode(Code));
}

void TFJQV::InitSpalten()
{
    tSpalten &S = JQVDat.Spalten;
    LDSpaltenSetzen(S, [this](const QString &Code) { return GetSpalte(Code); });
    S.TLNs.clear();
    S.TLBs.clear();
    for (int c = FixedColumns; c < asgLeistungsdaten->columnCount(); ++c) {
        const QString h = asgLeistungsdaten->cell(c, 0);
        if (h.contains(TLNMark))
            S.TLNs.insert(c);
        if (h.contains(TLBMark))
            S.TLBs.insert(c);
    }
}

QString TFJQV::GetColStates(bool UnhideAll)
{
    if (UnhideAll)
        asgLeistungsdaten->showAllColumns();
    ColumnMoved = false;
    return ColumnStatesAllVisible(asgLeistungsdaten->columnStates());
}

bool TFJQV::SetColStates(const QString &States)
{
    UpdatingGrid = true;
    // Columns keep their real places when they are moved, so the reference order of a state
    // text is always the build order.
    const bool applied = ApplyColumnStates(*asgLeistungsdaten, States);
    UpdatingGrid = false;
    return applied;
}

void TFJQV::InitLeistungsdatenGrid()
{
    grid::Grid &G = *asgLeistungsdaten;
    ClearLDFilter();
    G.showAllColumns();

    const QStringList h = LDGridHeaders();
    const int BaseColumns = int(h.size());
    const int kinds = int(JQVDat.slTLArten.size());
    const int count = BaseColumns + 2 * kinds;
    // The user's arrangement survives the rebuild.
    if (ColumnMoved)
        sColStates = GetColStates(true);

    G.setColumnCount(count);
    G.setRowCount(2);
    G.setFixedRows(1);
    G.setFixedColumns(FixedColumns);
    G.clearCells();
    // A header sort of the previous rows is over with them.
    G.setSortKeys({});
    // The build order first: a stored order that no longer fits must not leave the previous
    // file's arrangement behind.
    for (int c = 0; c < count; ++c)
        if (G.visualColumn(c) != c)
            G.moveColumn(c, c);
    QCoreApplication::processEvents();

    for (int c = 0; c < BaseColumns; ++c)
        G.setCell(c, 0, h[c]);
    for (int i = 0; i < kinds; ++i) {
        const QString id = GetToken(1, ListSep, JQVDat.slTLArten[i]);
        const QString name = GetToken(2, ListSep, JQVDat.slTLArten[i]);
        G.setCell(BaseColumns + 2 * i, 0, name + TLNMark + id);
        G.setCell(BaseColumns + 2 * i + 1, 0, QStringLiteral("Bem.") + TLBMark + id);
    }
    for (int c = 0; c < count; ++c)
        G.setCell(c, 1, QString());

    SetColStates(sColStates);
    asgLeistungsdatenClick();
    UpdateNotenverteilung(false);
    LD_Gelesen = false;
    InitSpalten();
}

void TFJQV::ClearLeistungsdaten()
{
    ClearLDFilter();
    grid::Grid &G = *asgLeistungsdaten;
    G.setRowCount(2);
    for (int c = 0; c < G.columnCount(); ++c)
        G.setCell(c, 1, QString());
    G.setSortKeys({});
    asgLeistungsdatenClick();
    UpdateNotenverteilung(false);
    LD_Gelesen = false;
}

void TFJQV::ClearGradeLists()
{
    // The lists describe the open file only; rows of a closed file must not be reachable.
    JQVDat.lstLeistungen.clear();
    JQVDat.lstTeilLeistungen.clear();
    JQVDat.slNoten.clear();
    JQVDat.slNoten2.clear();
    JQVDat.slPunkte.clear();
    JQVDat.slTLArten.clear();
    JQVDat.slFloskeln.clear();
    JQVDat.slFloskelgruppen.clear();
    JQVDat.slLeistungsGruppen.clear();
}

void TFJQV::HideLDColumn(int Col, bool Hide)
{
    if (Col >= 0 && Hide)
        asgLeistungsdaten->setColumnHidden(Col, true);
}

void TFJQV::EndLoad()
{
    for (const tLDSpalte &s : LDSpalten())
        if (s.Verborgen)
            HideLDColumn(LDSpaltenIndex(JQVDat.Spalten, s.Id), true);
    asgLeistungsdatenClick();
    asgLeistungsdaten->setFocus();
    UpdateStatusBar();
}

void TFJQV::LoadLeistungsdaten(QString &FN)
{
    if (!PrepareLoad(FN))
        return;
    const bool savedUpdating = UpdatingGrid;
    bool updating = false;
    try {
        if (!OpenLeistungsdaten(FN) || !LoginLeistungsdaten(FN))
            return;
        ReadLeistungsdatenLists();

        // The columns, then the rows without a redraw in between.
        InitLeistungsdatenGrid();
        UpdatingGrid = true;
        grid::Grid &G = *asgLeistungsdaten;
        G.setEditable(true);
        G.beginUpdate();
        updating = true;
        FillLeistungsdaten();
        HideLeistungsdaten();
        // One redraw.
        updating = false;
        G.endUpdate();
        SortLeistungsdaten();

        // Learning groups, distribution; the grid belongs to the file now.
        FillLeistungsgruppen();
        asgLeistungsdatenClick();
        UpdateNotenverteilung(true);
        LD_Gelesen = true;
        UpdatingGrid = savedUpdating;
    } catch (...) {
        // Errors of opening the tables and reading the rows are shown at the event boundary;
        // the grid must not keep half a file.
        if (updating)
            asgLeistungsdaten->endUpdate();
        UpdatingGrid = savedUpdating;
        if (dmJQV && JQVDat.IsOpenDBGVQ && !LD_Gelesen) {
            dmJQV->CloseDBGVQ(FN);
            JQVDat.IsOpenDBGVQ = false;
            JQVDat.LoginDateiFN.clear();
        }
        ClearGradeLists();
        EndLoadEarly();
        throw;
    }

    // Hidden key columns, the active row and the status bar, whether rows came or not.
    EndLoad();
}

void TFJQV::EndLoadEarly()
{
    // A load that ends early leaves an empty grid, never rows that no longer belong to an open
    // file, nor their learning groups.
    ClearLeistungsdaten();
    InitLeistungsgruppenGrid();
    EndLoad();
}

bool TFJQV::PrepareLoad(QString &FN)
{
    // Whatever was open is closed, and its rows with it. Loading is the reconnect of the file
    // in use (opening another one closes the first itself), so a file unpacked from an archive
    // stays unpacked for it.
    if (dmJQV)
        dmJQV->CloseDBGVQ(FN, true);
    JQVDat.IsOpenDBGVQ = false;
    // Every load asks for the login again.
    JQVDat.LoginDateiFN.clear();
    ClearGradeLists();

    // Nothing to open: no name, no file, or an empty file.
    if (FN.isEmpty()) {
        EndLoadEarly();
        return false;
    }
    const QFileInfo fi(FN);
    // A packed file left unpacked: opening it finds the database beside the missing archive.
    const bool FoundUnpacked = IsLeftUnpacked(FN);
    if (!fi.isFile() && !FoundUnpacked) {
        EndLoadEarly();
        ShowMsg(QStringLiteral("Datei mit Leistungsdaten\n") + AddQuotes(FN) +
                    QStringLiteral("\nnicht gefunden!"),
                MsgKind::Warning, MsgButton::OK);
        return false;
    }
    if (!FoundUnpacked && fi.size() == 0) {
        DeleteFileStr(FN);
        EndLoadEarly();
        ShowMsg(QStringLiteral("Leistungsdatendatei\n") + AddQuotes(FN) +
                    QStringLiteral("\nenthält keine Daten!"),
                MsgKind::Warning, MsgButton::OK);
        return false;
    }
    return true;
}

bool TFJQV::OpenLeistungsdaten(QString &FN)
{
    pcJQV->setCurrentWidget(tsLeistungsdaten);
    JQVDat.IsOpenDBGVQ = dmJQV && dmJQV->OpenDBGVQ(FN);
    if (!JQVDat.IsOpenDBGVQ) {
        WriteLProt(QStringLiteral("Fehler: Datenbankzugriff nicht möglich: ") + FN);
        // A file left unpacked for this reconnection goes back into its archive.
        if (dmJQV)
            dmJQV->CloseDBGVQ(FN);
        EndLoadEarly();
        return false;
    }

    // The buttons that depend on the file's tables.
    if (QToolButton *b = RibbonButton(Action_KlassenArbeitenEdit))
        b->setVisible(dmJQV->tblKopfnoten.recordCount() > 0);
    if (QToolButton *b = RibbonButton(Action_FoerdermassnahmenEdit))
        b->setVisible(TableExists(QStringLiteral("Foerdermassnahmen")));
    return true;
}

bool TFJQV::LoginLeistungsdaten(const QString &FN)
{
    // A file whose password was not given is closed again at once, so no action can work on
    // it. A user row that cannot be read has already been reported and counts as a failed
    // login.
    if (!dmJQV->GetGVQUserDat(JQVDat.GVQUserDat) || !CheckGVQLogin(JQVDat.GVQUserDat)) {
        dmJQV->CloseDBGVQ(FN);
        JQVDat.IsOpenDBGVQ = false;
        EndLoadEarly();
        return false;
    }
    JQVDat.LoginDateiFN = FN;
    return true;
}

void TFJQV::ReadLeistungsdatenLists()
{
    dmJQV->GetslFloskeln(JQVDat.slFloskelgruppen, JQVDat.slFloskeln);
    GetNotenList(dmJQV->conGVQ, true, JQVDat.slNoten);
    GetNotenList(dmJQV->conGVQ, false, JQVDat.slNoten2);
    GetPunkteList(dmJQV->conGVQ, JQVDat.slPunkte);
    GetTLArtenList(dmJQV->conGVQ, JQVDat.slTLArten);
    dmJQV->GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
    dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);
}

void TFJQV::FillLeistungsdaten()
{
    grid::Grid &G = *asgLeistungsdaten;
    const QList<tLeistung> &list = JQVDat.lstLeistungen;
    G.setRowCount(1 + int(list.size()));

    // The cells a row fills, by the column table; a column the grid lacks is skipped.
    const tSpalten &S = JQVDat.Spalten;
    QList<std::pair<int, const tLDSpalte *>> cells;
    for (const tLDSpalte &s : LDSpalten()) {
        const int col = s.Feld ? S.*s.Feld : s.GridPos;
        if (s.Inhalt != tLDInhalt::Keiner && col >= 0)
            cells.append({col, &s});
    }
    const bool withTL = !JQVDat.slTLArten.isEmpty() && JQVDat.TLSpaltenAnzeigen;
    TLDZellInhalt inhalt(S.Fach >= 0);
    // One row per grade row.
    for (int i = 0; i < list.size(); ++i) {
        const tLeistung &L = list[i];
        const int r = i + 1;
        for (const auto &[col, s] : cells)
            G.setCell(col, r, inhalt.Text(*s, L, i));
        if (withTL)
            FillTeilLeistungen(r);
    }
}

void TFJQV::HideLeistungsdaten()
{
    grid::Grid &G = *asgLeistungsdaten;
    const tSpalten &S = JQVDat.Spalten;
    // Rows fixed by the school-term parameters stay out when so wished.
    if (S.Fix >= 0 && JQVDat.FixierteNichtAnzeigen)
        for (int r = G.rowCount() - 1; r >= 1; --r)
            if (G.cell(S.Fix, r) == QLatin1String("x"))
                G.removeRow(r);

    // Columns by the display settings. The key columns are never shown: hidden before the
    // columns are fitted, so that a row ID each is not measured.
    for (const tLDSpalte &s : LDSpalten())
        if (s.Feld)
            HideLDColumn(S.*s.Feld, !LDSpalteAnzeigen(s, JQVDat));
    sgFachKompetenzen->setVisible(JQVDat.KompSpalteAnzeigen);
    if (SplitterZusatzInfo->count() > 1)
        SplitterZusatzInfo->handle(1)->setVisible(JQVDat.KompSpalteAnzeigen);
    if (!JQVDat.slTLArten.isEmpty())
        for (int c = FixedColumns; c < G.columnCount(); ++c) {
            if (!JQVDat.TLSpaltenAnzeigen && (S.TLNs.contains(c) || S.TLBs.contains(c)))
                G.setColumnHidden(c, true);
            else if (JQVDat.TLSpaltenAnzeigen && !JQVDat.TLBemSpaltenAnzeigen && S.TLBs.contains(c))
                G.setColumnHidden(c, true);
        }
}

void TFJQV::SortLeistungsdaten()
{
    // Class, name and subject order: the file's own order, which no header arrow stands for.
    QList<grid::SortKey> keys{{1, true}, {2, true}};
    if (JQVDat.Spalten.Fach >= 0)
        keys.append({JQVDat.Spalten.Fach, true});
    asgLeistungsdaten->sortUnmarked(keys);
}

void TFJQV::FillTeilLeistungen(int RRI)
{
    grid::Grid &G = *asgLeistungsdaten;
    const tSpalten &S = JQVDat.Spalten;
    for (int c = FixedColumns; c < G.columnCount(); ++c)
        if (S.TLNs.contains(c) || S.TLBs.contains(c))
            G.setCell(c, RRI, QStringLiteral("x"));
    tLeistung L;
    if (!GetLeistung(RRI, L))
        return;
    for (int c = FixedColumns; c < G.columnCount(); ++c) {
        const int art = GetTLArtID(c);
        if (art == -1)
            continue;
        const int k = FindTeilLeistung(L.Leistung_ID, art);
        if (k < 0)
            continue;
        const tTeilLeistung &TL = JQVDat.lstTeilLeistungen[k];
        if (S.TLNs.contains(c))
            G.setCell(c, RRI, TL.NotenKrz);
        else if (S.TLBs.contains(c))
            G.setCell(c, RRI, TL.Bemerkung);
    }
}

int TFJQV::GetLeistungIndex(int RRI) const
{
    const int col = JQVDat.Spalten.ID;
    if (col <= 0 || RRI < 1 || RRI >= asgLeistungsdaten->rowCount())
        return -1;
    // An empty or unreadable cell belongs to no grade row; reading it as 0 would hand out the
    // first pupil's row.
    bool ok = false;
    const int i = TrimStr(asgLeistungsdaten->cell(col, RRI)).toInt(&ok);
    if (!ok || i < 0 || i >= JQVDat.lstLeistungen.size())
        return -1;
    return i;
}

int TFJQV::GetLeistungID(int RRI) const
{
    const int i = GetLeistungIndex(RRI);
    return i < 0 ? -1 : JQVDat.lstLeistungen[i].Leistung_ID;
}

QString TFJQV::GetLeistungIDStr(int RRI) const
{
    const int id = GetLeistungID(RRI);
    return id == -1 ? QString() : QString::number(id);
}

bool TFJQV::GetLeistung(int RRI, tLeistung &L) const
{
    const int i = GetLeistungIndex(RRI);
    if (i < 0) {
        L = tLeistung();
        return false;
    }
    L = JQVDat.lstLeistungen[i];
    return true;
}

int TFJQV::GetTLArtID(int RCI) const
{
    const tSpalten &S = JQVDat.Spalten;
    QString mark;
    if (S.TLNs.contains(RCI))
        mark = TLNMark;
    else if (S.TLBs.contains(RCI))
        mark = TLBMark;
    else
        return -1;
    const QString h = asgLeistungsdaten->cell(RCI, 0);
    bool ok = false;
    const int id = h.mid(h.indexOf(mark) + mark.size()).toInt(&ok);
    return ok ? id : 0;
}

bool TFJQV::GetTeilLeistung(int RCI, int RRI, tTeilLeistung &TL) const
{
    TL = tTeilLeistung();
    tLeistung L;
    if (!GetLeistung(RRI, L))
        return false;
    const int k = FindTeilLeistung(L.Leistung_ID, GetTLArtID(RCI));
    if (k < 0)
        return false;
    TL = JQVDat.lstTeilLeistungen[k];
    return true;
}

void TFJQV::Action_LDEditExecute()
{
    // A reload reconnects the file before its login is asked: only a file the teacher logged in
    // to is reloaded. Another one is opened with the open action.
    if (!RequireLoggedInFile(true))
        return;
    if (!EndOpenEdit())
        return;
    LoadNotendatei();
}

void TFJQV::asgLeistungsdatenColumnMoved()
{
    if (UpdatingGrid)
        return;
    InitSpalten();
    ColumnMoved = true;
}

void TFJQV::asgLeistungsdatenClick()
{
    ShowFachKompetenzen();
    UpdateNotenEingabeHilfe(asgLeistungsdaten->currentRow());
}

