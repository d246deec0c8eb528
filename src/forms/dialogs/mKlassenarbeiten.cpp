/*
 * Shows one class's pupils in a grid dialog. Absence sums and the two area grades are edited in
 * place, and three kinds of remark are edited in a memo editor; each entry is written to the file
 * as soon as it is made. ExecuteKA prepares a TFKA form, fills it through ZeigeKlassendaten from
 * JQVDat.dicKSchueler, runs it and stores the window's geometry and zoom back. Cell edits pass
 * asgKACellValidate, which checks and normalises the value and saves it through SaveKopfnote,
 * while remarks go through EditBemerkung and DeleteBemerkung to SaveBemerkung; both paths end in
 * Gespeichert, which reports failures and sets Geaendert. The hidden ID column ties each grid row
 * to its pupil in the map, whatever the sort order, and an application-wide event filter routes
 * keys through HandleKey.
 */
#include "forms/dialogs/mKlassenarbeiten.h"

#include "core/JQVGridUtils.h"
#include "core/JQVStart.h"
#include "core/JQV_Utils.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mVestraMemoEdit.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/DialogFrame.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// One handler for the whole program, created empty on first use; while it stays empty, ExecuteKA
// runs the dialog with exec.
KlassenArbeitenHandler &kaHandler()
{
    static KlassenArbeitenHandler h;
    return h;
}

// Grid column indices; their order must match the Titel and Ausrichtung arrays in
// ZeigeKlassendaten, which both have SpaltenZahl entries.
enum Spalte {
    colNr = 0,
    colKlasse = 1,
    colName = 2,
    colFS = 3,
    colUFS = 4,
    colAL = 5,
    colNW = 6,
    colASV = 7,
    colAuE = 8,
    colZB = 9,
    colID = 10,
    SpaltenZahl = 11
};

bool isFehlstdCol(int c)
{
    return c == colFS || c == colUFS;
}
bool isNotenCol(int c)
{
    return c == colAL || c == colNW;
}
// The three remark columns ASV, AuE and ZB, which lie next to each other.
bool isBemCol(int c)
{
    return c >= colASV && c <= colZB;
}

// What each remark column edits: the phrase group, the longest text the file's user allows and
// the column of SchuelerLD_PSFachBem (its words are the data module's, BemerkungKopf).
struct BemArt {
    QString Gruppe;
    int Max;
    QString Feld;
};

// Any column other than colASV and colAuE gets the ZB settings, so callers pass only remark
// columns.
BemArt bemArt(int ACol)
{
    const TGVQUserDat &U = JQVDat.GVQUserDat;
    switch (ACol) {
    case colASV:
        return {QStringLiteral("ASV"), U.MaxASV, QStringLiteral("ASV")};
    case colAuE:
        return {QStringLiteral("AUE"), U.MaxLELS_AUE, QStringLiteral("LELS")};
    default:
        return {QStringLiteral("ZB"), U.MaxZB, QStringLiteral("ZeugnisBem")};
    }
}

// Returns a reference into S, so assigning to it changes that pupil copy; as in bemArt, every
// other column falls to ZB.
QString &bemerkungOf(TKSchueler &S, int ACol)
{
    return ACol == colASV ? S.ASV : (ACol == colAuE ? S.AuE : S.ZB);
}

// An absence or grade entry as the file's integer column takes it: empty, or ASCII digits
// whose number fits a 32-bit column. Leading zeros are dropped with the number.
bool plainNumber(const QString &V, bool EmptyIsZero, qint64 &N)
{
    // An empty entry counts as 0 when EmptyIsZero is true (absences) but is refused otherwise
    // (grades).
    if (V.isEmpty()) {
        N = 0;
        return EmptyIsZero;
    }
    // Comparing each QChar against '0' and '9' refuses signs, blanks and non-ASCII digits, so "-1"
    // and "12a" both fail.
    for (const QChar c : V)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    N = V.toLongLong(&ok);
    // toLongLong fails on a digit run too long for 64 bits; the check then keeps the value to 32
    // bits, so "2147483647" passes and "2147483648" fails.
    return ok && N <= std::numeric_limits<qint32>::max();
}

// Reads a cell's text as a number: " 12 " gives 12, while an empty or non-numeric text gives 0.
qint64 numberOrZero(const QString &S)
{
    qint64 n = 0;
    return plainNumber(TrimStr(S), true, n) ? n : 0;
}

// The display counterpart of numberOrZero: a value of 0 is shown as an empty cell.
QString shownNumber(int N)
{
    return N == 0 ? QString() : QString::number(N);
}

QIcon remarkIcon()
{
    // Built once, on first use, which needs the application object; if the theme has no such icon,
    // the style's standard icon is used.
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("accessories-text-editor"),
                         qApp->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    return icon;
}

} // namespace

// Installs the handler that ExecuteKA calls in place of exec, passing on whatever
// jet::exchangeHandler returns.
KlassenArbeitenHandler SetKlassenArbeitenHandler(KlassenArbeitenHandler Handler)
{
    return jet::exchangeHandler(kaHandler(), std::move(Handler));
}

TFKA::TFKA(QWidget *Parent) : QDialog(Parent)
{
    const DialogFrame frame = BuildDialogFrame(this);
    setWindowTitle(QStringLiteral("Fehlzeiten"));
    QVBoxLayout *layout = frame.layout;

    atbSteuerung = frame.toolBar;
    agb_Save = AddToolBarButton(atbSteuerung, QStringLiteral("Speichern"),
                                QStringLiteral("Daten speichern - Dialog schließen"));
    agb_Abort =
        AddToolBarButton(atbSteuerung, QStringLiteral("Abbrechen"), QStringLiteral("Dialog schließen"));
    atbSteuerung->addSeparator();
    agb_Print = AddToolBarButton(atbSteuerung, QStringLiteral("Drucken"), QStringLiteral("Druckausgabe"));
    agb_Export = AddToolBarButton(atbSteuerung, QStringLiteral("Export"),
                                  QStringLiteral("Export der Leistungsdaten in verschiedene Dateiformate"));
    atbSteuerung->addSeparator();
    atb_Zoom = AddZoomBar(atbSteuerung);
    // The grid keeps the focus, so its keys keep working after a click on the tool bar.
    for (QWidget *W : {static_cast<QWidget *>(agb_Save), static_cast<QWidget *>(agb_Abort),
                       static_cast<QWidget *>(agb_Print), static_cast<QWidget *>(agb_Export),
                       static_cast<QWidget *>(atb_Zoom)})
        W->setFocusPolicy(Qt::NoFocus);

    asgKA = new grid::Grid(this);
    asgKA->setGridHint(QStringLiteral("Angabe zu Fehlstunden, Lernbereichsnoten, Bemerkungen"));
    asgKA->setEditable(true);
    asgKA->setSortOnHeaderClick(true);
    layout->addWidget(asgKA, 1);

    grid::Grid &G = *asgKA;
    G.setRowColorRule(GetZeilenFarbe);
    // Number columns compare numerically and all others as text.
    G.setSortKindRule([](int Col) {
        return Col == colNr || isFehlstdCol(Col) || isNotenCol(Col) ? grid::SortKind::Numeric
                                                                    : grid::SortKind::Text;
    });
    // The numbers are shown empty for 0; they sort by the number they stand for.
    G.setSortTextRule([](int Col, const QString &Held) {
        return isFehlstdCol(Col) || isNotenCol(Col) ? QString::number(numberOrZero(Held)) : Held;
    });
    // The callback changes only how a cell looks. The stored cell text stays as it was set, and
    // that text is what sorting, hints and validation read. The header row keeps its look apart
    // from the hint.
    G.setCellCallback([this](grid::CellLook &L) {
        if (L.purpose == grid::Purpose::Hint)
            L.hint = asgKAGridHint(L.column, L.row);
        if (L.row < 1)
            return;
        if (isNotenCol(L.column)) {
            L.style.font.setBold(true);
            // A selected cell on screen keeps the selection colour; unselected, printed and
            // exported grade cells take the colour of their grade.
            if (!(L.selected && L.purpose == grid::Purpose::Screen))
                L.style.foreground = NoteColor(int(numberOrZero(L.text)));
        } else if (isBemCol(L.column)) {
            // The cell keeps the remark text for sorting; it shows only whether there is one.
            if (!L.text.isEmpty() && L.purpose != grid::Purpose::Export)
                L.icon = remarkIcon();
            L.text.clear();
        }
    });
    // Remark columns never open an inline editor, since they are edited through EditBemerkung.
    // Absence columns are editable only when FZEdit is set.
    G.setCanEditHook(
        [this](int Col, int Row) { return Row >= 1 && (isNotenCol(Col) || (isFehlstdCol(Col) && FZEdit)); });
    G.setValidateHook(
        [this](int Col, int Row, QString &Value) { return asgKACellValidate(Col, Row, Value); });
    G.setEditChangeHook([this](int Col, int Row, const QString &Text) { asgKAEditChange(Col, Row, Text); });
    // The window title follows the hovered or clicked cell: FensterTitel followed by that cell's
    // hint.
    connect(&G, &grid::Grid::cellHint, this,
            [this](int, int, const QString &Hint) { setWindowTitle(FensterTitel + Hint); });
    connect(&G, &grid::Grid::cellClicked, this,
            [this](int Col, int Row) { setWindowTitle(FensterTitel + asgKAGridHint(Col, Row)); });
    connect(&G, &grid::Grid::cellDoubleClicked, this, [this](int Col, int Row) {
        if (isBemCol(Col) && Row >= 1)
            EditBemerkung(Col, Row);
    });

    // Save and cancel differ only in the dialog result, because entries are written as they are
    // made, not at closing.
    connect(agb_Save, &QToolButton::clicked, this, &TFKA::accept);
    connect(agb_Abort, &QToolButton::clicked, this, &TFKA::reject);
    connect(agb_Print, &QToolButton::clicked, this, &TFKA::agb_PrintClick);
    connect(agb_Export, &QToolButton::clicked, this, &TFKA::agb_ExportClick);
    connect(atb_Zoom, &QSlider::valueChanged, this, &TFKA::atb_ZoomChange);

    // The form sees every key of its widgets before they do, the cell editor's included.
    qApp->installEventFilter(this);
}

TFKA::~TFKA()
{
    qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Filling the grid

void TFKA::ZeigeKlassendaten()
{
    grid::Grid &G = *asgKA;
    G.beginUpdate();
    // The grid is rebuilt from scratch: one header row, then one row per pupil.
    G.setColumnCount(SpaltenZahl);
    G.setRowCount(1);
    G.setFixedRows(1);
    G.setFixedColumns(1);
    // SaveKopfnote and GetKSchueler find a row's pupil through the S_GUID stored in this column.
    IDSpalte = colID;
    const QStringList Titel{"#", "Klasse", "Name", "FS", "uFS", "AL", "NW", "ASV", "AuE", "ZB", "ID"};
    for (int c = 0; c < SpaltenZahl; ++c)
        G.setCell(c, 0, Titel[c]);
    const Qt::Alignment Ausrichtung[SpaltenZahl] = {Qt::AlignRight,   Qt::AlignLeft,    Qt::AlignLeft,
                                                    Qt::AlignRight,   Qt::AlignRight,   Qt::AlignHCenter,
                                                    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter,
                                                    Qt::AlignHCenter, Qt::AlignLeft};
    for (int c = 0; c < SpaltenZahl; ++c)
        G.setColumnAlignment(c, Ausrichtung[c]);

    // A reading error has been shown; the pupils read before it are still worth showing.
    if (dmJQV)
        dmJQV->GetdicKSchueler(JQVDat.dicKSchueler);
    else
        JQVDat.dicKSchueler.clear();
    // The map is read only after GetdicKSchueler has refilled it, so the row count matches the
    // pupils actually read.
    G.setRowCount(1 + int(JQVDat.dicKSchueler.size()));
    int R = 1;
    for (auto it = JQVDat.dicKSchueler.cbegin(); it != JQVDat.dicKSchueler.cend(); ++it, ++R) {
        const TKSchueler &S = it.value();
        // Rows are filled in the map's order; the sort below puts them into class and name order.
        G.setCell(colNr, R, QString::number(R));
        G.setCell(colKlasse, R, S.Klasse);
        G.setCell(colName, R, S.VorNachName);
        G.setCell(colFS, R, shownNumber(S.SumFehlstd));
        G.setCell(colUFS, R, shownNumber(S.SumFehlstdU));
        G.setCell(colAL, R, shownNumber(S.Gesamtnote_GS));
        G.setCell(colNW, R, shownNumber(S.Gesamtnote_NW));
        // The remark text itself goes into the cell, and the cell callback shows it as an icon.
        SetBemIcon(S.ASV, colASV, R);
        SetBemIcon(S.AuE, colAuE, R);
        SetBemIcon(S.ZB, colZB, R);
        G.setCell(colID, R, S.S_GUID);
    }
    G.endUpdate();
    // Sorts by class, then by name, both ascending.
    G.sort({{colKlasse, true}, {colName, true}});
    // Hidden from view only; the ID cell stays readable for lookups.
    G.setColumnHidden(colID, true);
    NumberGridRows(G, colNr);
    G.autoSizeColumns(10);
    // The sort carried the current cell along with its pupil; the teacher starts at the top.
    if (G.rowCount() > 1)
        G.setCurrentCell(colKlasse, 1);
}

// ---------------------------------------------------------------------------------------------
// Absences and grades

bool TFKA::asgKACellValidate(int ACol, int ARow, QString &Value)
{
    grid::Grid &G = *asgKA;
    // Case and surrounding blanks do not matter, so " 3 " is checked as "3".
    QString V = UpperStr(TrimStr(Value));
    QString Feld;
    qint64 N = 0;
    bool Ok = false;
    if (isFehlstdCol(ACol)) {
        Ok = plainNumber(V, true, N);
        if (Ok) {
            // The new value is paired with the other absence column's current cell, so the rule
            // total >= unexcused is checked whichever column changes. With FS 10, entering 12 as
            // uFS fails, and so does lowering FS to 8 while uFS is 9.
            const qint64 Summe = ACol == colFS ? N : numberOrZero(G.cell(colFS, ARow));
            const qint64 Unentschuldigt = ACol == colUFS ? N : numberOrZero(G.cell(colUFS, ARow));
            Ok = Summe >= Unentschuldigt;
        }
        Feld = ACol == colFS ? QStringLiteral("SumFehlstd") : QStringLiteral("SumFehlstdU");
    } else if (isNotenCol(ACol)) {
        // NSE_RRI matches only the row whose editor got a two-digit quick entry; for that row the
        // value checked is the first digit, whatever the editor shows.
        if (NotenSchnellEingabe && NSE_RRI == ARow) {
            // The first digit of a quick entry is used once, for the edit it came from.
            V = NSE_V1;
            NotenSchnellEingabe = false;
            NSE_RRI = -1;
        }
        // Grades must lie between 1 and 6, and unlike absences an empty grade is refused.
        Ok = plainNumber(V, false, N) && N >= 1 && N <= 6;
        Feld = ACol == colAL ? QStringLiteral("Gesamtnote_GS") : QStringLiteral("Gesamtnote_NW");
    } else {
        return false;
    }
    if (!Ok) {
        G.showBalloon(ACol, ARow, QStringLiteral("Ungültiger Eintrag"),
                      QStringLiteral("Wert wurde nicht gespeichert"));
        return false;
    }
    // The saved and stored text is the plain number: "007" becomes "7", and an empty absence
    // becomes "0".
    Value = QString::number(N);
    G.hideBalloon();
    // A save that failed has said so; the cell keeps the value the file holds.
    return SaveKopfnote(ARow, Feld, Value);
}

void TFKA::asgKAEditChange(int ACol, int ARow, const QString &Value)
{
    const QString V = UpperStr(TrimStr(Value));
    // Every change resets the quick-entry state first, so a later keystroke that breaks the
    // two-digit form cancels a pending move.
    NSE_V1.clear();
    NSE_V2.clear();
    NSE_RRI = -1;
    NotenSchnellEingabe = false;
    if (!isNotenCol(ACol) || ARow < 1)
        return;
    auto digit = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('6'); };
    // Only exactly two grade digits start a quick entry. Typing "23" in AL makes this row take 2,
    // and the editor of the next shown row opens with 3.
    if (V.size() != 2 || !digit(V[0]) || !digit(V[1]))
        return;
    NSE_V1 = V.left(1);
    NSE_V2 = V.mid(1);
    NotenSchnellEingabe = true;
    NSE_RRI = ARow;
    // The editor is cut back to the first digit, which is the value this row keeps.
    if (auto *Edit = qobject_cast<QLineEdit *>(asgKA->editor()))
        Edit->setText(NSE_V1);
    // In the last row the first grade is all that is taken, when the edit ends.
    const int Shown = asgKA->displayRow(ARow);
    // Rows are compared in display order, so after sorting "next" means the row shown below, not
    // the next index.
    if (Shown < 0 || Shown + 1 >= asgKA->shownRowCount())
        return;
    // Leaving the row ends the editor whose change signal is running: that happens once the
    // signal has returned.
    QMetaObject::invokeMethod(
        this, [this, ACol, ARow] { NextQuickEntryRow(ACol, ARow); }, Qt::QueuedConnection);
}

void TFKA::NextQuickEntryRow(int ACol, int ARow)
{
    // A later change of the editor has dropped the quick entry.
    if (!NotenSchnellEingabe || NSE_RRI != ARow)
        return;
    grid::Grid &G = *asgKA;
    const int Shown = G.displayRow(ARow);
    if (Shown < 0 || Shown + 1 >= G.shownRowCount())
        return;
    // realRow turns the shown position back into the grid row index that cells and hooks use.
    const int Next = G.realRow(Shown + 1);
    // Kept aside, because the state is cleared once the row has been left.
    const QString Second = NSE_V2;
    // Moving on validates and saves the first grade for the row being left.
    G.setCurrentCell(ACol, Next);
    NotenSchnellEingabe = false;
    NSE_RRI = -1;
    NSE_V1.clear();
    NSE_V2.clear();
    // If the next row cannot be edited, the move still stands but no second digit is placed.
    if (!G.editCell(ACol, Next))
        return;
    if (auto *Edit = qobject_cast<QLineEdit *>(G.editor())) {
        // The second digit is placed as ordinary, unselected editor text with the cursor after it,
        // so it is validated as usual when that edit ends.
        Edit->setText(Second);
        Edit->deselect();
        Edit->end(false);
    }
}

bool TFKA::SaveKopfnote(int ARow, const QString &FieldName, const QString &Value)
{
    // Without an open connection nothing is written, and the edit is refused without a message.
    if (!dmJQV || !dmJQV->conGVQ.isOpen())
        return false;
    const grid::Grid &G = *asgKA;
    const QString Klasse = G.cell(colKlasse, ARow);
    // Info, made of class and name, titles any error message and is passed to the data module
    // along with the entry.
    const QString Info = Klasse + QStringLiteral(": ") + G.cell(colName, ARow);
    const tGeschrieben Done = dmJQV->SchreibeKopfnote(G.cell(IDSpalte, ARow), Klasse, FieldName, Value, Info);
    return Gespeichert(Info, Done);
}

bool TFKA::Gespeichert(const QString &Titel, const tGeschrieben &Done)
{
    // On failure, the reason is shown with a "Fehlermeldung:" prefix when Fehler is set, and each
    // protocol line goes to the error log.
    if (!Done.Ok()) {
        ShowMsgEx(Titel, Done.Kontext, Done.Fehler ? QStringLiteral("Fehlermeldung:\r\r") + Done.Grund : Done.Grund,
                  MsgKind::Error, MsgButton::OK);
        for (const QString &Line : Done.Protokoll)
            WriteLProtFehler(Line);
        return false;
    }
    // A success with an empty protocol counts as saved but not as a change, so Geaendert keeps its
    // value.
    if (!Done.Protokoll.isEmpty()) {
        WriteLProtAenderungen(Done.Protokoll);
        Geaendert = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Remarks

bool TFKA::IsBemCell(int ACol, int ARow) const
{
    // Excludes the header row and any row beyond the grid.
    return isBemCol(ACol) && ARow >= 1 && ARow < asgKA->rowCount();
}

// Hands back a copy of the map entry; changes reach the map only when written back with insert, as
// EditBemerkung and DeleteBemerkung do.
bool TFKA::GetKSchueler(int ARow, TKSchueler &S) const
{
    auto it = JQVDat.dicKSchueler.constFind(asgKA->cell(IDSpalte, ARow));
    if (it == JQVDat.dicKSchueler.constEnd())
        return false;
    S = it.value();
    return true;
}

QString TFKA::GetBemerkung(int ACol, int ARow) const
{
    TKSchueler S;
    if (!IsBemCell(ACol, ARow) || !GetKSchueler(ARow, S))
        return QString();
    return bemerkungOf(S, ACol);
}

void TFKA::SetBemIcon(const QString &Text, int ACol, int ARow)
{
    // Only stores the text; the cell callback draws the icon, or nothing, and keeps the text for
    // sorting.
    asgKA->setCell(ACol, ARow, Text);
}

bool TFKA::SaveBemerkung(const QString &Abschnitt_ID, const QString &FieldName, const QString &Value,
                         const QString &Name, bool Loeschen)
{
    if (!dmJQV || !dmJQV->conGVQ.isOpen())
        return false;
    // Errors from remark writes are titled with GetProgKuerzel() rather than the pupil.
    return Gespeichert(GetProgKuerzel(),
                       dmJQV->SchreibeBemerkung(Abschnitt_ID, FieldName, Value, Name, Loeschen));
}

void TFKA::EditBemerkung(int ACol, int ARow)
{
    TKSchueler S;
    if (!IsBemCell(ACol, ARow) || !GetKSchueler(ARow, S))
        return;
    const BemArt Art = bemArt(ACol);
    // AktSchueler is filled from this pupil's data and then passed to the memo editor.
    GetSchuelerFromKSchueler(S.S_GUID, AktSchueler);
    const QString Caption = BemerkungKopf(S.VorNachName, Art.Feld, false);
    QString Text = bemerkungOf(S, ACol);
    // The editor stores the remark before it closes, so that a text the file refuses stays in
    // it; it takes no more than the column holds.
    const int Feld = dmJQV ? dmJQV->tblBemerkungen.textFieldSize(Art.Feld) : 0;
    // The save callback writes with Loeschen false. When the editor returns true, the new text is
    // copied into S, into the cell and back into the map.
    if (EditVestraMemo(Caption, Text, JQVDat.slFloskelgruppen, JQVDat.slFloskeln, AktSchueler, Art.Gruppe,
                       Art.Max, JQVDat.NotenFontSize, -1, Feld, [&](const QString &T) {
                           return SaveBemerkung(S.Abschnitt_ID, Art.Feld, T, S.VorNachName, false);
                       })) {
        bemerkungOf(S, ACol) = Text;
        SetBemIcon(Text, ACol, ARow);
        JQVDat.dicKSchueler.insert(S.S_GUID, S);
    }
}

void TFKA::DeleteBemerkung(int ACol, int ARow)
{
    TKSchueler S;
    // Nothing is written unless the deletion is confirmed; if the user declines, everything stays
    // as it was.
    if (!IsBemCell(ACol, ARow) || !ConfirmDelete(QStringLiteral("Bemerkung löschen?")) ||
        !GetKSchueler(ARow, S))
        return;
    const BemArt Art = bemArt(ACol);
    // Loeschen true asks the data module to remove the remark; only a successful write clears it
    // in the dialog.
    if (SaveBemerkung(S.Abschnitt_ID, Art.Feld, QString(), S.VorNachName, true)) {
        bemerkungOf(S, ACol).clear();
        SetBemIcon(QString(), ACol, ARow);
        JQVDat.dicKSchueler.insert(S.S_GUID, S);
    }
}

// ---------------------------------------------------------------------------------------------
// Hints, zoom, print and export

QString TFKA::asgKAGridHint(int ACol, int ARow) const
{
    const grid::Grid &G = *asgKA;
    // The header row and out-of-range rows get only the column's description, without a pupil name
    // or value.
    const bool Schueler = ARow >= 1 && ARow < G.rowCount();
    const QString Wert = Schueler ? G.cell(ACol, ARow) : QString();
    QString Hint;
    QString Anhang;
    switch (ACol) {
    case colFS:
    case colUFS:
        Hint = ACol == colFS ? QStringLiteral("Fehlstundensumme: ")
                             : QStringLiteral("Summe der unentschuldigten Fehlstunden: ");
        if (!Wert.isEmpty())
            Anhang = Wert + QStringLiteral(" Stunde(n)");
        break;
    case colAL:
    case colNW:
        Hint = ACol == colAL ? QStringLiteral("Bereichsnote Arbeitslehre: ")
                             : QStringLiteral("Bereichsnote Naturwissenschaft: ");
        // An empty grade cell reaches NoteWord as 0.
        Anhang = NoteWord(int(numberOrZero(Wert)));
        break;
    case colASV:
        Hint = QStringLiteral("Bemerkung zum Arbeits- und Sozialverhalten: ");
        break;
    case colAuE:
        Hint = QStringLiteral("Bemerkung zum Außerunterrichtlichen Engagement: ");
        break;
    case colZB:
        Hint = QStringLiteral("Zeugnisbemerkung: ");
        break;
    default:
        Hint = QStringLiteral("Angabe zu Fehlstunden, Lernbereichsnoten, Bemerkungen");
        break;
    }
    if (!Schueler)
        return Hint;
    // For remarks, the hint carries the full text from the pupil map, because the cell itself
    // shows only an icon.
    if (isBemCol(ACol))
        Anhang = GetBemerkung(ACol, ARow);
    // For example, FS 4 gives the pupil's name followed by ": Fehlstundensumme: 4 Stunde(n)".
    return G.cell(colName, ARow) + QStringLiteral(": ") + Hint + Anhang;
}

void TFKA::DisplayHint(const QString &Hint)
{
    // Only the text after the first '|' is shown, so "A|B" gives "B"; a tip without '|' is shown
    // whole.
    const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
    setWindowTitle(FensterTitel + (Bar >= 0 ? Hint.mid(Bar + 1) : Hint));
}

void TFKA::atb_ZoomChange()
{
    // The zoom changes the grid's size, so columns and rows are sized again.
    asgKA->setZoom(atb_Zoom->value());
    asgKA->autoSizeColumns(4);
    asgKA->autoSizeRows(0);
}

grid::PrintLayout TFKA::PrintLayout() const
{
    grid::PrintLayout L;
    L.title = QStringLiteral("Fehlzeiten");
    // The date format follows the regional separator, so "." gives "dd.MM.yyyy".
    const QString Sep(os::Regional::dateSeparator());
    L.dateFormat = QStringLiteral("dd") + Sep + QStringLiteral("MM") + Sep + QStringLiteral("yyyy");
    L.footerLeft = grid::PrintField::Date;
    L.footerCenter = grid::PrintField::Page;
    L.footerRight = grid::PrintField::Time;
    return L;
}

void TFKA::agb_PrintClick()
{
    asgKA->printPreview(PrintLayout());
}

void TFKA::agb_ExportClick()
{
    ExportGrid(*asgKA->exportSource(), QLatin1Char(' '), QString());
}

// ---------------------------------------------------------------------------------------------
// Window events and keys

bool TFKA::event(QEvent *Event)
{
    if (Event->type() == QEvent::StatusTip) {
        const QString Tip = static_cast<QStatusTipEvent *>(Event)->tip();
        if (!Tip.isEmpty())
            DisplayHint(Tip);
        // Every status tip is consumed here, empty ones included, so none travels on to the
        // parent.
        return true;
    }
    return QDialog::event(Event);
}

// Both accept and reject end up here, so Abbrechen also commits an open entry.
void TFKA::done(int Result)
{
    // What the teacher typed into a still open cell editor is saved like any other entry.
    asgKA->commitEdit();
    QDialog::done(Result);
}

bool TFKA::HandleKey(QKeyEvent *Event, QObject *Target)
{
    // Zoom keys are checked first, so they work even while a cell is being edited.
    if (ZoomKeyStep(Event, atb_Zoom))
        return true;
    // The keypad flag is ignored, so keypad Enter and Delete count as unmodified keys.
    const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
    const int Key = Event->key();
    grid::Grid &G = *asgKA;
    // Escape never closes the dialog: it is swallowed when no editor is open and left to the
    // editor otherwise.
    if (Key == Qt::Key_Escape && Mods == Qt::NoModifier)
        return !G.isEditing(); // an open editor drops its entry; the dialog stays
    if (Mods != Qt::NoModifier)
        return false;
    // The remark keys act only when the grid's main view or fixed-column view is the target, no
    // editor is open and the current cell is a pupil's remark cell.
    const bool GridFocused = Target == G.view() || Target == static_cast<QObject *>(G.fixedColumnView());
    const int Col = G.currentColumn();
    const int Row = G.currentRow();
    if (!GridFocused || G.isEditing() || !isBemCol(Col) || Row < 1)
        return false;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Insert) {
        EditBemerkung(Col, Row);
        return true;
    }
    if (Key == Qt::Key_Delete) {
        DeleteBemerkung(Col, Row);
        return true;
    }
    return false;
}

bool TFKA::eventFilter(QObject *Watched, QEvent *Event)
{
    // A key that HandleKey handles stops here and never reaches the watched widget.
    if (QKeyEvent *Key = KeyPressFor(this, Watched, Event); Key && HandleKey(Key, Watched))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

void TFKA::keyPressEvent(QKeyEvent *Event)
{
    // Backs up HandleKey: an Escape that reaches the dialog itself is dropped, so it does not
    // close it.
    if (Event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------------

bool ExecuteKA(bool NoFZEdit)
{
    // The form lives on the stack, so the dialog and its grid exist only for the length of this
    // call.
    TFKA Form;
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont F = Form.font();
        F.setFamily(JQVDat.BildschirmFont);
        Form.setFont(F);
    }
    Form.asgKA->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));
    Form.Geaendert = false;
    // Absence columns become editable only when NoFZEdit is false; see the edit hook.
    Form.FZEdit = !NoFZEdit;
    Form.FensterTitel = QStringLiteral("Angaben zur Klasse - ");

    tFormular &Fenster = JQVDat.KlassenArbeitenFenster;
    {
        // Blocked so that atb_ZoomChange does not run before the grid is filled; it is called
        // explicitly after ZeigeKlassendaten.
        const QSignalBlocker Block(Form.atb_Zoom);
        Form.atb_Zoom->setValue(Fenster.ZoomFaktor);
    }
    Form.move(Fenster.L, Fenster.T);
    // A stored width or height of 0 keeps the default size, while the stored position is applied
    // either way.
    if (Fenster.W > 0 && Fenster.H > 0)
        Form.resize(Fenster.W, Fenster.H);
    Form.ZeigeKlassendaten();
    Form.atb_ZoomChange();

    // The window's state goes back however the dialog ends.
    struct StoreBack {
        TFKA &Form;
        tFormular &Fenster;
        // Declared after Form, so it is destroyed first: it reads the geometry and zoom while the
        // form still exists, after the return value has been taken.
        ~StoreBack()
        {
            GetFormGeometry(Fenster, &Form);
            Fenster.ZoomFaktor = Form.atb_Zoom->value();
        }
    } storeBack{Form, Fenster};
    // With a handler installed, the prepared form goes to the handler instead of the modal run.
    if (kaHandler())
        kaHandler()(Form);
    else
        Form.exec();
    // True only if some save logged a change.
    return Form.Geaendert;
}
