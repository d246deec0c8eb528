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

// The digits of a number not below 0, as QString::number writes them, without its general
// formatting: a load numbers every row twice.
QString decimal(int n)
{
    char16_t digits[10];
    int at = 10;
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    return QString(reinterpret_cast<const QChar *>(digits + at), 10 - at);
}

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
    // Whatever was open is closed, and its rows with it. Loading is the reconnect of the file
    // in use (opening another one closes the first itself), so a file unpacked from an archive
    // stays unpacked for it.
    if (dmJQV)
        dmJQV->CloseDBGVQ(FN, true);
    JQVDat.IsOpenDBGVQ = false;
    // Every load asks for the login again.
    JQVDat.LoginDateiFN.clear();
    ClearGradeLists();

    // A load that ends early leaves an empty grid, never rows that no longer belong to an
    // open file, nor their learning groups.
    auto endEarly = [this] {
        ClearLeistungsdaten();
        InitLeistungsgruppenGrid();
        EndLoad();
    };

    // Nothing to open: no name, no file, or an empty file.
    if (FN.isEmpty()) {
        endEarly();
        return;
    }
    const QFileInfo fi(FN);
    // A packed file left unpacked: opening it finds the database beside the missing archive.
    const bool FoundUnpacked = IsLeftUnpacked(FN);
    if (!fi.isFile() && !FoundUnpacked) {
        endEarly();
        ShowMsg(QStringLiteral("Datei mit Leistungsdaten\n") + AddQuotes(FN) +
                    QStringLiteral("\nnicht gefunden!"),
                MsgKind::Warning, MsgButton::OK);
        return;
    }
    if (!FoundUnpacked && fi.size() == 0) {
        DeleteFileStr(FN);
        endEarly();
        ShowMsg(QStringLiteral("Leistungsdatendatei\n") + AddQuotes(FN) +
                    QStringLiteral("\nenthält keine Daten!"),
                MsgKind::Warning, MsgButton::OK);
        return;
    }

    // Open the file.
    pcJQV->setCurrentWidget(tsLeistungsdaten);
    const bool savedUpdating = UpdatingGrid;
    bool updating = false;
    try {
        JQVDat.IsOpenDBGVQ = dmJQV && dmJQV->OpenDBGVQ(FN);
        if (!JQVDat.IsOpenDBGVQ) {
            WriteLProt(QStringLiteral("Fehler: Datenbankzugriff nicht möglich: ") + FN);
            // A file left unpacked for this reconnection goes back into its archive.
            if (dmJQV)
                dmJQV->CloseDBGVQ(FN);
            endEarly();
            return;
        }

        // The buttons that depend on the file's tables.
        if (QToolButton *b = RibbonButton(Action_KlassenArbeitenEdit))
            b->setVisible(dmJQV->tblKopfnoten.recordCount() > 0);
        if (QToolButton *b = RibbonButton(Action_FoerdermassnahmenEdit))
            b->setVisible(TableExists(QStringLiteral("Foerdermassnahmen")));

        // The teacher's login. A file whose password was not given is closed again at
        // once, so no action can work on it.
        // A user row that cannot be read has already been reported and counts as a failed
        // login.
        if (!dmJQV->GetGVQUserDat(JQVDat.GVQUserDat) || !CheckGVQLogin(JQVDat.GVQUserDat)) {
            dmJQV->CloseDBGVQ(FN);
            JQVDat.IsOpenDBGVQ = false;
            endEarly();
            return;
        }
        JQVDat.LoginDateiFN = FN;

        // The file's lists.
        dmJQV->GetslFloskeln(JQVDat.slFloskelgruppen, JQVDat.slFloskeln);
        GetNotenList(dmJQV->conGVQ, true, JQVDat.slNoten);
        GetNotenList(dmJQV->conGVQ, false, JQVDat.slNoten2);
        GetPunkteList(dmJQV->conGVQ, JQVDat.slPunkte);
        GetTLArtenList(dmJQV->conGVQ, JQVDat.slTLArten);
        dmJQV->GetlstTeilLeistungsdaten(JQVDat.lstTeilLeistungen);
        dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);

        // The columns, then the rows without a redraw in between.
        InitLeistungsdatenGrid();
        UpdatingGrid = true;
        grid::Grid &G = *asgLeistungsdaten;
        G.setEditable(true);
        G.beginUpdate();
        updating = true;
        const QList<tLeistung> &list = JQVDat.lstLeistungen;
        G.setRowCount(1 + int(list.size()));

        // One row per grade row.
        const tSpalten &S = JQVDat.Spalten;
        // The cells a row fills, by the column table; a column the grid lacks is skipped.
        QList<std::pair<int, const tLDSpalte *>> cells;
        for (const tLDSpalte &s : LDSpalten()) {
            const int col = s.Feld ? S.*s.Feld : s.GridPos;
            if (s.Inhalt != tLDInhalt::Keiner && col >= 0)
                cells.append({col, &s});
        }
        const bool withTL = !JQVDat.slTLArten.isEmpty() && JQVDat.TLSpaltenAnzeigen;
        // Whether a year group's subject has competences, looked up in its catalogue once per
        // year group and subject.
        QHash<std::pair<int, QString>, bool> kompetenzen;
        auto hasKompetenzen = [&kompetenzen](int jg, const QString &fach) {
            const std::pair<int, QString> key(jg, fach);
            auto it = kompetenzen.constFind(key);
            if (it == kompetenzen.cend())
                it = kompetenzen.insert(key, HasKompetenzen(jg, fach));
            return it.value();
        };
        for (int i = 0; i < list.size(); ++i) {
            const tLeistung &L = list[i];
            const int r = i + 1;
            for (const auto &[col, s] : cells) {
                switch (s->Inhalt) {
                case tLDInhalt::Text:
                    G.setCell(col, r, L.*s->Text);
                    break;
                case tLDInhalt::Kreuz:
                    G.setCell(col, r, L.*s->Kreuz ? QStringLiteral("x") : QString());
                    break;
                case tLDInhalt::Nummer:
                    G.setCell(col, r, decimal(r));
                    break;
                case tLDInhalt::Index:
                    G.setCell(col, r, decimal(i));
                    break;
                case tLDInhalt::Kurs:
                    // A course taught to the whole group has no course name of its own.
                    G.setCell(col, r, S.Fach >= 0 ? KursAnzeige(L) : L.KurzBez);
                    break;
                case tLDInhalt::FixMarke:
                    G.setCell(col, r,
                              GetFixMark(L.ASDJahrgang, L.Klasse, L.FachBez, L.KurzBez, JQVDat.LAPara));
                    break;
                case tLDInhalt::Kompetenzen: {
                    bool isNum = false;
                    int jg = L.ASDJahrgang.toInt(&isNum);
                    if (!isNum)
                        jg = 0;
                    G.setCell(col, r, hasKompetenzen(jg, L.FachBez) ? QStringLiteral("J") : QString());
                    break;
                }
                case tLDInhalt::Keiner:
                    break;
                }
            }
            if (withTL)
                FillTeilLeistungen(r);
        }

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

        // One redraw, then class, name and subject order: the file's own order, which no header
        // arrow stands for.
        updating = false;
        G.endUpdate();
        QList<grid::SortKey> keys{{1, true}, {2, true}};
        if (S.Fach >= 0)
            keys.append({S.Fach, true});
        G.sortUnmarked(keys);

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
        endEarly();
        throw;
    }

    // Hidden key columns, the active row and the status bar, whether rows came or not.
    EndLoad();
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

