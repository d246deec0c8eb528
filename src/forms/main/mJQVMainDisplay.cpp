// How the grade grid shows its cells: alignment, sort kinds, the colours and fonts of grades and
// marks, shortened remarks and the hints per column. One cell callback answers for the screen,
// the print, the export and the hints, so they never disagree. Every rule finds its column by
// its meaning through JQVDat.Spalten, so it follows a column the teacher has moved.

#include "forms/main/mJQVMain.h"

#include "core/JQV_Utils.h"
#include "core/LDSpalten.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"

#include <QTableView>

namespace {

const QString TLNMark = QStringLiteral("~TLN:");
const QString TLBMark = QStringLiteral("~TLB:");

// Font colour, size, fill and weight of a cell holding grade G; nothing for an empty grade or
// a locked partial grade. Zoom is the steps the screen font is enlarged by, one point each, as
// for every other cell.
void applyNotenFormat(const QString &G, grid::CellStyle &Style, int Zoom)
{
    if (G.isEmpty() || G == QLatin1String("x"))
        return;
    const QChar first = G[0];
    if (first == u'1' || first == u'2')
        Style.foreground = QColor(0, 128, 0);
    else if (first == u'5' || first == u'6')
        Style.foreground = QColor(255, 0, 0);
    if (JQVDat.NotenFontSize > 0)
        Style.font.setPointSize(JQVDat.NotenFontSize + Zoom);
    Style.background = ColorFromTColor(JQVDat.NotenHGFarbe);
    Style.font.setBold(true);
}

QString textBefore(const QString &Mark, const QString &S)
{
    const qsizetype at = S.indexOf(Mark);
    return at < 0 ? S : S.left(at);
}

} // namespace

void TFJQV::ConnectLeistungsdatenDisplay()
{
    grid::Grid &G = *asgLeistungsdaten;
    G.setHeaderHeight(22);
    G.setHeaderBold(true);
    G.setWordWrap(false);
    G.setCellCallback([this](grid::CellLook &L) { asgLeistungsdatenGetCellLook(L); });
    // The shown text and the font of a grade cell follow from its column and its text.
    G.setLookFollowsText(true);
    G.setSortKindRule([this](int ACol) { return asgLeistungsdatenGetFormat(ACol); });
    // A header click sorts by that column, a second one the other way round.
    G.setSortOnHeaderClick(true);
    connect(&G, &grid::Grid::currentCellChanged, this, [this](int, int Row, int, int OldRow) {
        if (Row != OldRow)
            asgLeistungsdatenRowUpdate(OldRow, Row);
    });
    connect(&G, &grid::Grid::cellRightClicked, this,
            [this](int Col, int Row) { asgLeistungsdatenRightClickCell(Col, Row); });
}

grid::SortKind TFJQV::asgLeistungsdatenGetFormat(int ACol) const
{
    const tSpalten &S = JQVDat.Spalten;
    if (S.TLNs.contains(ACol))
        return grid::SortKind::Numeric;
    const tLDSpalte *s = LDGridSpalteAt(S, ACol);
    return s ? s->Sortierung : grid::SortKind::Text;
}

void TFJQV::asgLeistungsdatenGetCellLook(grid::CellLook &L) const
{
    const tSpalten &S = JQVDat.Spalten;
    const int c = L.column;
    const bool tln = S.TLNs.contains(c);
    const bool tlb = S.TLBs.contains(c);
    // The whole stored text; the shown text may be shortened below.
    const QString stored = L.text;

    Qt::Alignment h = Qt::AlignLeft;
    if (tln)
        h = Qt::AlignHCenter;
    else if (const tLDSpalte *s = LDGridSpalteAt(S, c))
        h = s->Ausrichtung;
    L.style.alignment = h | Qt::AlignVCenter;

    // On screen the highlight of the active row stays readable: the fills below apply to the
    // other rows, the fonts to all.
    const bool keepFill = L.selected && L.purpose == grid::Purpose::Screen;
    const QColor beforeBackground = L.style.background, beforeForeground = L.style.foreground;
    if (L.row > 0) {
        const int zoom = L.purpose == grid::Purpose::Screen ? asgLeistungsdaten->zoom() : 0;
        if (c == S.Noten || tln)
            applyNotenFormat(stored, L.style, zoom);
        if (c == S.Punkte)
            applyNotenFormat(GetNoteFromPunkte(TrimStr(stored)), L.style, zoom);
        if (c == S.M && stored == QLatin1String("+")) {
            L.style.foreground = Qt::black;
            L.style.background = QColor(255, 0, 0);
            L.style.font.setBold(true);
        }
    }
    if ((tln || tlb) && stored == QLatin1String("x"))
        L.style.background = ColorFromTColor(JQVDat.TLSperrFarbe);
    if (keepFill) {
        L.style.background = beforeBackground;
        L.style.foreground = beforeForeground;
    }

    if (L.row > 0) {
        // Only the grid's one-line cells shorten a remark; paper and files have the room for
        // all of it, and a shortened remark there would be a remark lost.
        const bool shortened = L.purpose == grid::Purpose::Screen || L.purpose == grid::Purpose::Hint;
        if (shortened && (c == S.Komp || c == S.FB || tlb))
            L.text = FirstLineEllipsis(stored);
    } else if (L.row == 0) {
        if (tln)
            L.text = textBefore(TLNMark, stored);
        else if (tlb)
            L.text = textBefore(TLBMark, stored);
    }

    if (L.purpose != grid::Purpose::Hint)
        return;
    const QString select = QStringLiteral("(Auswahl: Doppelklicken od. Taste: Einfg)");
    if (c == S.Noten)
        L.hint = QStringLiteral("Leistungsnote ") + select + QStringLiteral(": ");
    else if (c == S.Punkte)
        L.hint = QStringLiteral("Leistungsnote in Punkten ") + select + QStringLiteral(": ");
    else if (c == S.Zuw)
        L.hint = QStringLiteral("Zuweisung (\"E\", \"G\", \"FFU\", \"FUF\"): ");
    else if (c == S.M)
        L.hint = QStringLiteral("Mahnung (Note wird gemahnt - Taste \"+\" oder \"-\"): ");
    else if (c == S.FS)
        L.hint = QStringLiteral("Fehlstundensumme im Fach: ");
    else if (c == S.uFS)
        L.hint = QStringLiteral("Summe der unentschuldigten Fehlstunden im Fach: ");
    else if (c == S.Komp)
        L.hint = QStringLiteral("Erreichte Fachkompetenzen ") + select + QStringLiteral(":");
    else if (c == S.Fix)
        L.hint = QStringLiteral("Datensatz ist fixiert (J/N): ");
    else if (c == S.FB)
        L.hint = QStringLiteral("Bemerkungen zum Fach ") + select + QStringLiteral(": \r") + stored;
    else if (tlb)
        L.hint = QStringLiteral("Bemerkungen zur Teilleistung ") + select + QStringLiteral(": \r") + stored;
    else if (tln)
        L.hint = textBefore(TLNMark, asgLeistungsdaten->cell(c, 0)) + QStringLiteral(": Teilleistungsnote: ");
}

void TFJQV::asgLeistungsdatenRowUpdate(int OldRow, int NewRow)
{
    // Both rows are drawn anew: the highlight moves from one to the other.
    asgLeistungsdaten->view()->viewport()->update();
    Q_UNUSED(OldRow);
    UpdateNotenEingabeHilfe(NewRow);
}

void TFJQV::asgLeistungsdatenRightClickCell(int ACol, int ARow)
{
    if (ACol == 0 && ARow == 0)
        ClearLDFilter();
}
