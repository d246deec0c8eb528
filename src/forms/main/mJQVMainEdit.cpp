// Grade entry in the grade grid: which cell may change, how an entry is validated and
// normalised, quick entry of two grades at once, the window's keys, the selection by Insert,
// and the writing of every accepted change to its row of the grade file, with the deletes and
// "Kopieren".
//
// A cell shows a new value only after its row is posted: a refused entry or a failed save
// leaves every cell as it was.

#include "forms/main/mJQVMain.h"

#include "core/JQVBewertung.h"
#include "core/JQV_Utils.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mAuswahl.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <limits>

namespace {

// Balloon title shared by every refusal that the refuse step in the cell validation shows.
const QString InvalidTitle = QStringLiteral("Ungültiger Eintrag");

// An absence count: digits only, within the 32-bit range.
bool isAbsenceCount(const QString &Value)
{
    if (Value.isEmpty())
        return false;
    // Only the digits 0 to 9 pass, so a sign, a space or a decimal point refuses the entry: "-3"
    // and "1.5" are both refused.
    for (QChar c : Value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    // A digit string longer than a qlonglong can hold fails here with ok false, rather than
    // wrapping round.
    const qlonglong n = Value.toLongLong(&ok);
    // The upper limit keeps the later Value.toInt() in range: "2147483647" passes, while
    // "2147483648" is refused.
    return ok && n <= std::numeric_limits<qint32>::max();
}

int intOrZero(const QString &S)
{
    bool ok = false;
    // An empty or non-numeric cell counts as 0, so a row with no absence figure yet never blocks
    // an entry in the other absence column.
    const int n = TrimStr(S).toInt(&ok);
    return ok ? n : 0;
}

// A save that stored nothing: the box with the row text as title and what went wrong, and the
// line the write made of it. The writes of the data module have cancelled their row already:
// nothing half-done is posted later when the table moves on.
void reportSaveFailure(const QString &Info, const tGeschrieben &Done)
{
    // With Fehler set, the reason gets a "Fehlermeldung:" heading; otherwise the reason is shown
    // alone.
    ShowMsgEx(Info, Done.Kontext, Done.Fehler ? QStringLiteral("Fehlermeldung:\n\n") + Done.Grund : Done.Grund,
              MsgKind::Error, MsgButton::OK);
    // Each protocol line the failed write produced goes to the error log, one entry per line.
    for (const QString &line : Done.Protokoll)
        WriteLProtFehler(line);
}

QString select(const QStringList &List, const QString &Caption, const QString &Current, const QString &Titles,
               int ResultMode)
{
    // Every optional setting of the list dialog is left at its default; only the list, caption,
    // preselection, column titles and result mode vary between callers.
    const QString r =
        SelectFromList(List, Caption, Current, Titles, false, ResultMode, {}, {}, {}, {}, 0, 0, false);
    // Only the text before the first ListSep is kept, so a result "A<ListSep>B" yields "A". An
    // empty result stays empty, and every caller reads that as nothing chosen.
    const qsizetype p = r.indexOf(ListSep);
    return p < 0 ? r : r.left(p);
}

} // namespace

void TFJQV::ConnectEditing()
{
    grid::Grid *G = asgLeistungsdaten;
    // The grid hands over its own row index; it is turned into a shown row here because the
    // handler turns it back with realRow, as it does for rows coming from elsewhere.
    G->setValidateHook([this, G](int column, int row, QString &value) {
        // If the handler returns before touching Valid (no data loaded, no file), the entry counts
        // as accepted.
        bool valid = true;
        asgLeistungsdatenCellValidate(column, G->displayRow(row), value, valid);
        return valid;
    });
    G->setEditChangeHook([this, G](int column, int row, const QString &text) {
        asgLeistungsdatenEditChange(column, G->displayRow(row), text);
    });
    connect(Action_LDFilterSub, &QAction::triggered, this, &TFJQV::Action_LDFilterSubExecute);
    connect(Action_NoteCopy, &QAction::triggered, this, &TFJQV::Action_NoteCopyExecute);
}

// --- edit rules --------------------------------------------------------------------------

bool TFJQV::CanEditCell(int RRI, int RCI)
{
    // Nothing is editable until grade data is loaded and a logged-in grade file is open.
    if (!LD_Gelesen || !HasLoggedInFile())
        return false;
    const grid::Grid &G = *asgLeistungsdaten;
    // Header rows and any index outside the grid are refused before any cell is read.
    if (RRI < G.fixedRows() || RRI >= G.rowCount() || RCI < 0 || RCI >= G.columnCount())
        return false;
    const TGVQUserDat &U = JQVDat.GVQUserDat;
    bool result = false;
    // The first matching column kind decides. Grades are always open; the other kinds depend on
    // the user's rights, and a partial grade depends on its cell not holding the lock mark "x".
    if (IsNotenCol(RCI))
        result = true;
    else if (IsFehlstdCol(RCI))
        result = U.ZeigeFehlStd;
    else if (IsMCol(RCI))
        result = !U.MahnungenSperren;
    else if (IsZuwCol(RCI))
        result = U.ZuweisungErlaubt;
    else if (IsTLCol(RCI))
        result = G.cell(RCI, RRI) != QLatin1String("x");
    else if (IsPunkteCol(RCI)) {
        tVestraSchueler S;
        // Points are editable only for upper-school pupils; a row whose pupil cannot be found is
        // closed.
        result = GetSchuelerFromLeistung(GetLeistungIndex(RRI), S) && IsOberstufe(S.ASDJahrgang);
    }
    const int fix = JQVDat.Spalten.Fix;
    // A row marked fixed closes every column, whatever was decided above, so this check must stay
    // last.
    if (fix >= 0 && G.cell(fix, RRI) == QLatin1String("x"))
        result = false;
    return result;
}

int TFJQV::CellMaxLength(int RRI, int RCI) const
{
    Q_UNUSED(RRI);
    // Without the data module, and for every column but the three below, the result is 0; the
    // lengths come from the table's field sizes.
    if (!dmJQV)
        return 0;
    if (IsTLBCol(RCI))
        return dmJQV->tblTeilLeistungsdaten.textFieldSize(QStringLiteral("Bemerkung"));
    if (IsFSCol(RCI))
        return dmJQV->tblLeistungsdaten.textFieldSize(QStringLiteral("FehlStd"));
    if (IsuFSCol(RCI))
        return dmJQV->tblLeistungsdaten.textFieldSize(QStringLiteral("uFehlStd"));
    return 0;
}

bool TFJQV::IsValidNote(QString &Value, int RRI)
{
    // IsValidNote and IsValidPunkte differ only in which field IsValidGrade checks.
    return IsValidGrade(Value, RRI, false);
}

bool TFJQV::IsValidPunkte(QString &Value, int RRI)
{
    return IsValidGrade(Value, RRI, true);
}

bool TFJQV::IsValidGrade(QString &Value, int RRI, bool Punkte)
{
    // An empty entry stays as typed: the validation decides what an empty cell shows.
    if (TrimStr(Value).isEmpty())
        return true;
    tVestraSchueler S;
    // The check runs against the grading line of the row's grade record, in entry mode. Value is
    // only replaced when the check passes, so a refused entry reaches the caller unchanged.
    const tBewertungsPruefung P = PruefeBewertung(BewertungsZeileVon(GetLeistungIndex(RRI), S),
                                                  Punkte ? tBewertungsFeld::Punkte : tBewertungsFeld::Note,
                                                  Value, tBewertungsAbgleich::Eingabe);
    if (!P.Gueltig)
        return false;
    Value = P.Wert;
    return true;
}

QString TFJQV::SelectNote(int RRI, const QString &Current)
{
    tVestraSchueler S;
    const tBewertungsListe liste =
        BewertungsListe(BewertungsZeileVon(GetLeistungIndex(RRI), S), tBewertungsFeld::Note);
    // A row without a grading list offers no choice, and the caller reads the empty result as
    // cancelled.
    if (liste == tBewertungsListe::Keine)
        return {};
    const QStringList list = BewertungsEintraege(liste);
    // The AGGT list returns with result mode -1 and two title columns; the year-group lists use
    // mode 0.
    if (liste == tBewertungsListe::AGGT)
        return select(list, QStringLiteral("Note wählen"), Current, QStringLiteral("Note;Beschreibung"), -1);
    if (IsSekI(S.ASDJahrgang))
        return select(list, QStringLiteral("Noten"), Current, QStringLiteral("Krz.;Bezeichnung;Zeugnisbez."),
                      0);
    if (IsOberstufe(S.ASDJahrgang))
        return select(list, QStringLiteral("Noten"), Current,
                      QStringLiteral("Krz.;Bezeichnung;Zeugnisbez.;Pkte"), 0);
    return {};
}

QString TFJQV::SelectPunkte(int RRI, const QString &Current)
{
    tVestraSchueler S;
    // Points are offered whenever the pupil is found. CanEditCell is what limits the points column
    // to the upper school.
    if (!GetSchuelerFromLeistung(GetLeistungIndex(RRI), S))
        return {};
    return select(BewertungsEintraege(tBewertungsListe::Punkte), QStringLiteral("Punkte"), Current,
                  QStringLiteral("Pkte.;Bezeichnung;Zeugnisbez.;Krz."), 0);
}

void TFJQV::SetInvalidEntry(const QString &Title, const QString &Text)
{
    // An empty title and text clears the balloon, which is how the validation wipes an earlier
    // refusal.
    asgLeistungsdaten->setInvalidEntry(Title, Text);
}

// --- validation ------------------------------------------------------------------------------

void TFJQV::asgLeistungsdatenCellValidate(int ACol, int ARow, QString &Value, bool &Valid)
{
    if (!LD_Gelesen || !HasLoggedInFile())
        return;
    grid::Grid &G = *asgLeistungsdaten;
    // ARow is a shown row. Every cell read and every save below uses the real row, so sorting and
    // filtering do not send a value to another pupil.
    const int RRI = G.realRow(ARow);
    Valid = true;
    // Header cells are accepted as typed and nothing is saved.
    if (RRI < G.fixedRows())
        return;
    // The cell still shows what it held before the entry: nothing writes it before the save.
    const QString old = G.cell(ACol, RRI);
    // A refusal shows its own balloon; none of an earlier entry may come back.
    SetInvalidEntry(QString(), QString());
    Value = TrimStr(Value);

    // The grade of a quick entry replaces what the editor held, once, in its own row only.
    if (NotenSchnellEingabe && NSE_RRI == RRI && IsNotenCol(ACol)) {
        // For a quick entry "23", the first grade "2" replaces whatever the editor held. Clearing
        // the flags makes sure a later edit in this row is not overridden again.
        Value = NSE_V1;
        NotenSchnellEingabe = false;
        NSE_RRI = -1;
    }

    auto refuse = [&](const QString &Text) {
        SetInvalidEntry(InvalidTitle, Text);
        Valid = false;
        // Putting the old text back into Value keeps the cell as it was after a refusal.
        Value = old;
    };
    // An entry that was right but could not be stored (its error was shown) stays in the
    // editor, so the teacher need not type it again.
    auto stored = [&](bool Ok) {
        if (!Ok)
            G.keepRefusedEntry();
        return Ok;
    };

    // Grades and points, of the row or of a partial grade: a value not in the row's list is
    // replaced by a choice from it.
    auto gradeEntry = [&](bool Punkte, const QString &Refusal, const std::function<bool()> &Save) {
        Value = UpperStr(Value);
        // Empty before and empty now means nothing changed: the cell shows two spaces and no save
        // is made. The false return tells the grade branch to skip the recount.
        if (Value.isEmpty() && UpperStr(TrimStr(old)).isEmpty()) {
            Value = QStringLiteral("  ");
            return false;
        }
        // The check works on a copy, so a failed check leaves the typed text free to serve as the
        // preselection in the list.
        QString key = Value;
        if (Punkte ? IsValidPunkte(key, RRI) : IsValidNote(key, RRI)) {
            Value = key;
        } else {
            QApplication::beep();
            // An unknown value beeps and opens the row's list with the typed text preselected. The
            // chosen entry is saved as returned.
            Value = Punkte ? SelectPunkte(RRI, Value) : SelectNote(RRI, Value);
            if (Value.isEmpty()) {
                refuse(Refusal);
                return false;
            }
        }
        // Returning true means a save was tried. Valid carries whether it succeeded, and the
        // balloon is hidden either way.
        Valid = stored(Save());
        G.hideBalloon();
        return true;
    };

    if (IsNotenCol(ACol) || IsPunkteCol(ACol)) {
        const bool punkte = IsPunkteCol(ACol);
        // "NotenKrz" and "Punkte" are the grade record's field names for the two columns.
        const QString field = punkte ? QStringLiteral("Punkte") : QStringLiteral("NotenKrz");
        const bool reached = gradeEntry(punkte,
                                        punkte ? QStringLiteral("Punkte wurden nicht gespeichert")
                                               : QStringLiteral("Note wurde nicht gespeichert"),
                                        [&] { return SaveLeistung(field, Value, RRI); });
        if (!reached)
            return;
        // After a save, an empty grade or points value is shown as two spaces, the same as an
        // untouched empty cell.
        if (Value.isEmpty())
            Value = QStringLiteral("  ");
        // The recount reads the grid, and the caller writes the cell only after this returns:
        // a saved value goes into its cell now, or the figures would lag one entry behind.
        if (Valid)
            G.setCell(ACol, RRI, Value);
        // The grade distribution is recounted even when the save failed, since the grid decides
        // what it counts.
        UpdateNotenverteilung(true);
        return;
    }

    if (IsFehlstdCol(ACol)) {
        // An emptied absence cell means zero, and zero is saved.
        if (Value.isEmpty())
            Value = QStringLiteral("0");
        if (!isAbsenceCount(Value)) {
            refuse(QStringLiteral("Fehlzeiten wurden nicht gespeichert"));
            return;
        }
        const tSpalten &S = JQVDat.Spalten;
        // The new value stands in for its own column, and the row's other column is read from the
        // grid; a column that is not shown counts as 0. Example: total 3 and an unexcused entry of
        // 5 give F=3, U=5, which is refused.
        const int F = IsFSCol(ACol) ? Value.toInt() : (S.FS >= 0 ? intOrZero(G.cell(S.FS, RRI)) : 0);
        const int U = IsuFSCol(ACol) ? Value.toInt() : (S.uFS >= 0 ? intOrZero(G.cell(S.uFS, RRI)) : 0);
        if (F < U) {
            refuse(QStringLiteral("Fehlzeiten wurden nicht gespeichert"));
            return;
        }
        Valid = stored(
            SaveLeistung(IsFSCol(ACol) ? QStringLiteral("Fehlstd") : QStringLiteral("uFehlstd"), Value, RRI));
        G.hideBalloon();
        return;
    }

    if (IsMCol(ACol)) {
        // Empty before and empty now: the cell shows one space and nothing is saved.
        if (Value.isEmpty() && TrimStr(old).isEmpty()) {
            Value = QStringLiteral(" ");
            return;
        }
        // Emptying a cell that held a warning saves a single space, which clears it in the file.
        if (Value.isEmpty())
            Value = QStringLiteral(" ");
        const QChar first = Value.at(0);
        // Only the first character counts, so "+x" is saved as "+" and "x+" is refused.
        if (first != QLatin1Char(' ') && first != QLatin1Char('+') && first != QLatin1Char('-')) {
            refuse(QStringLiteral("Erlaubte Einträge: \"+\", \"-\"!"));
            return;
        }
        // Only the first character is a warning; the column holds one.
        Value = Value.left(1);
        Valid = stored(SaveLeistung(QStringLiteral("Warnung"), Value, RRI));
        G.hideBalloon();
        return;
    }

    if (IsZuwCol(ACol)) {
        Value = UpperStr(Value);
        // Short forms are mapped before the check, in any case: "fa" becomes "FFU" and "fua"
        // becomes "FUF".
        if (Value == QLatin1String("F") || Value == QLatin1String("FA") || Value == QLatin1String("FAU"))
            Value = QStringLiteral("FFU");
        if (Value == QLatin1String("FU") || Value == QLatin1String("FUA"))
            Value = QStringLiteral("FUF");
        // Empty before and empty now: nothing is saved and the entry stands.
        if (Value.isEmpty() && TrimStr(old).isEmpty())
            return;
        static const QStringList allowed{QStringLiteral("E"), QStringLiteral("G"), QStringLiteral("FFU"),
                                         QStringLiteral("FUF")};
        // An empty value passes when the cell held something, and saving it clears the assignment.
        if (!Value.isEmpty() && !allowed.contains(Value)) {
            refuse(QStringLiteral("Erlaubte Einträge: \"E\", \"G\", \"FFU\", \"FUF\"!"));
            return;
        }
        Valid = stored(SaveLeistung(QStringLiteral("Zuweisung"), Value, RRI));
        G.hideBalloon();
        return;
    }

    if (IsTLNCol(ACol)) {
        // Partial grades use the row's grade list. Unlike row grades, they neither write their
        // cell here nor trigger a recount.
        gradeEntry(false, QStringLiteral("Note wurde nicht gespeichert"),
                   [&] { return SaveTeilLeistung(QStringLiteral("NotenKrz"), Value, ACol, RRI); });
        return;
    }

    if (IsTLBCol(ACol)) {
        // Empty before and empty now: the cell shows two spaces and nothing is saved.
        if (Value.isEmpty() && TrimStr(old).isEmpty()) {
            Value = QStringLiteral("  ");
            return;
        }
        Valid = stored(SaveTeilLeistung(QStringLiteral("Bemerkung"), Value, ACol, RRI));
        G.hideBalloon();
    }
}

// --- quick entry -----------------------------------------------------------------------------

void TFJQV::asgLeistungsdatenEditChange(int ACol, int ARow, const QString &Value)
{
    // Quick entry works only with grade data loaded and the teacher's quick-entry option switched
    // on.
    if (!LD_Gelesen || !JQVDat.NotenSchnellEingeben)
        return;
    const QString V = UpperStr(TrimStr(Value));
    // Every keystroke resets the pending pair, so a half-typed or corrected text never leaves an
    // earlier pair behind.
    NSE_V1.clear();
    NSE_V2.clear();
    NSE_RRI = -1;
    NotenSchnellEingabe = false;
    if (!IsNotenCol(ACol))
        return;
    // digit(c, last) accepts '1' up to last. Grades with a tendency only go up to 5 below.
    auto digit = [](QChar c, char last) { return c >= QLatin1Char('1') && c <= QLatin1Char(last); };
    // "23" splits into "2" for this row and "3" for the next.
    if (V.size() == 2 && digit(V[0], '6') && digit(V[1], '6')) {
        NSE_V1 = V.left(1);
        NSE_V2 = V.mid(1);
    } else if (V.size() == 3 && digit(V[0], '5') && (V[1] == QLatin1Char('+') || V[1] == QLatin1Char('-'))) {
        // "4+3" splits into "4+" for this row and "3" for the next.
        NSE_V1 = V.left(2);
        NSE_V2 = V.mid(2);
    }
    // Any other text is an ordinary entry and no quick entry starts.
    if (NSE_V2.isEmpty())
        return;

    grid::Grid &G = *asgLeistungsdaten;
    NotenSchnellEingabe = true;
    // The real row is recorded because the validation compares it with its own real row.
    NSE_RRI = G.realRow(ARow);
    // On the last shown row there is no next pupil. The flag stays set so that the validation
    // takes the first grade when the teacher commits.
    if (ARow + 1 >= G.shownRowCount())
        return; // the last row keeps its editor; its validation takes the first grade
    const int next = G.realRow(ARow + 1);
    const QString second = NSE_V2;
    // Ending the running edit lets its validation store the first grade. A first grade that is
    // refused, or whose selection list is cancelled, ends the quick entry: the second one must
    // not reach the next pupil unseen, under the balloon.
    const bool taken = G.commitEdit();
    // The state is cleared whatever the commit did, so the second grade can never be applied by a
    // later validation.
    NotenSchnellEingabe = false;
    NSE_RRI = -1;
    if (!taken)
        return;
    G.setCurrentCell(ACol, next);
    // If the next row is locked, the cursor moves but the second grade is dropped.
    if (!CanEditCell(next, ACol))
        return;
    G.setFocus();
    if (G.editCell(ACol, next))
        if (auto *edit = qobject_cast<QLineEdit *>(G.editor())) {
            edit->setText(second);
            edit->deselect();
            // The second grade sits unselected in the open editor with the cursor after it. It is
            // saved only when the teacher commits it, so it still passes through validation.
            edit->end(false);
        }
}

// --- keys ------------------------------------------------------------------------------------

bool TFJQV::FormKeyDown(QObject *Watched, int Key, Qt::KeyboardModifiers Shift)
{
    // F5 refreshes the status bar wherever the focus is.
    if (Key == Qt::Key_F5) {
        UpdateStatusBar();
        return true;
    }
    if (ZoomKey(Key, Shift))
        return true;

    grid::Grid &G = *asgLeistungsdaten;
    QWidget *focus = QApplication::focusWidget();
    // Only a key sent to the focused grid view, or to its fixed-column view, with no editor open,
    // is handled here. Anything else goes on to normal handling.
    const bool gridFocused = focus && Watched == focus &&
                             (focus == G.view() || focus == static_cast<QWidget *>(G.fixedColumnView())) &&
                             !G.isEditing();
    // Any Shift, Ctrl or Alt combination is left to the grid and the menus.
    const bool noModifier = !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (!gridFocused || !noModifier)
        return false;
    const bool ins = Key == Qt::Key_Insert;
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool del = Key == Qt::Key_Delete;
    // Only Insert, Enter and Delete are handled; every other key passes through.
    if (!ins && !enter && !del)
        return false;
    const int C = G.currentColumn();
    const int R = G.currentRow();
    const tSpalten &S = JQVDat.Spalten;

    // With the competence column hidden, the remark column takes Delete to delete and Insert or
    // Enter to open the remark editor.
    if (IsFBCol(C) && !JQVDat.KompSpalteAnzeigen) {
        if (del)
            DeleteFachBemerkung(R);
        else
            EditFachBemerkung(R);
        return true;
    }
    // The competence editor only opens for a row whose KF cell is "J", and only when the
    // competence column is shown.
    if ((C == S.KF || IsKompCol(C)) && S.KF >= 0 && G.cell(S.KF, R) == QLatin1String("J") &&
        JQVDat.KompSpalteAnzeigen) {
        if (del)
            DeleteKompetenzen(R);
        else
            EditKompetenzen(R);
        return true;
    }
    // Partial-grade remarks need an editable cell; a locked one falls through to the plain Insert
    // and Delete handling below.
    if (IsTLBCol(C) && CanEditCell(R, C)) {
        if (del)
            DeleteTLBemerkung(C, R);
        else
            EditTLBemerkung(C, R);
        return true;
    }
    // Insert on any other column opens its selection list. Enter there returns false, so the grid
    // handles it as usual.
    if (ins) {
        SelectCellValue(R, C);
        return true;
    }
    if (del) {
        Action_LDFilterSubExecute();
        return true;
    }
    return false;
}

void TFJQV::SelectCellValue(int RRI, int RCI, bool RemoveBalloon)
{
    // A closed cell opens no list. In columns without a list, nothing happens at all.
    if (!CanEditCell(RRI, RCI))
        return;
    grid::Grid &G = *asgLeistungsdaten;
    const QString current = G.cell(RCI, RRI);
    QString S;
    bool saved = false;
    if (IsNotenCol(RCI) || IsPunkteCol(RCI)) {
        const bool punkte = IsPunkteCol(RCI);
        S = punkte ? SelectPunkte(RRI, current) : SelectNote(RRI, current);
        if (S.isEmpty())
            return;
        // The cell is written only after the save succeeds, so a failed save leaves the old grade
        // showing.
        saved = SaveLeistung(punkte ? QStringLiteral("Punkte") : QStringLiteral("NotenKrz"), S, RRI);
        if (saved)
            G.setCell(RCI, RRI, S);
        if (RemoveBalloon)
            G.hideBalloon();
        if (saved)
            UpdateNotenverteilung(true);
    } else if (IsZuwCol(RCI)) {
        // Assignments come from the list kept in JQVDat.slZuw, not from the grading line.
        S = select(JQVDat.slZuw, QStringLiteral("Zuweisung"), current, QStringLiteral("Krz.;Bezeichnung"), 0);
        if (S.isEmpty())
            return;
        if (SaveLeistung(QStringLiteral("Zuweisung"), S, RRI))
            G.setCell(RCI, RRI, S);
        if (RemoveBalloon)
            G.hideBalloon();
    } else if (IsTLNCol(RCI)) {
        S = SelectNote(RRI, current);
        if (S.isEmpty())
            return;
        if (SaveTeilLeistung(QStringLiteral("NotenKrz"), S, RCI, RRI))
            G.setCell(RCI, RRI, S);
        if (RemoveBalloon)
            G.hideBalloon();
    }
}

// --- saving ----------------------------------------------------------------------------------

QString TFJQV::GetSchuelerInfo(int RRI, bool MitFach, bool MitKurs) const
{
    const grid::Grid &G = *asgLeistungsdaten;
    const tSpalten &S = JQVDat.Spalten;
    // A column that is not shown (-1) contributes empty text instead of reading column -1.
    auto cell = [&](int col) { return col >= 0 ? G.cell(col, RRI) : QString(); };
    return GetSchuelerInfoText(cell(S.Klasse), cell(S.VNName), cell(S.Fach), cell(S.Kurs), MitFach, MitKurs);
}

bool TFJQV::SaveLeistung(const QString &FieldName, const QString &Value, int RRI)
{
    const QString id = GetLeistungIDStr(RRI);
    // No grade ID or no open connection returns false without any message, so callers just leave
    // the cell alone.
    if (id.isEmpty() || !dmJQV || !dmJQV->conGVQ.isOpen())
        return false;
    const QString info = GetSchuelerInfo(RRI, true, true);
    // Field names are compared ignoring case, so "notenkrz" also counts as a grade.
    const bool isNote = FieldName.compare(QLatin1String("NotenKrz"), Qt::CaseInsensitive) == 0;
    const bool isPunkte = FieldName.compare(QLatin1String("Punkte"), Qt::CaseInsensitive) == 0;
    const tLeistungGeschrieben done = dmJQV->SchreibeLeistung(id, {{FieldName, Value}}, info);
    if (!done.Ok()) {
        reportSaveFailure(info, done);
        return false;
    }
    // An empty protocol returns success without touching the coupled column.
    if (done.Protokoll.isEmpty())
        return true;
    const tSpalten &S = JQVDat.Spalten;
    // A grade and its points are written together: the coupled value the write returns goes into
    // the other column, so the row never shows a grade next to stale points.
    if (isNote && S.Punkte >= 0)
        asgLeistungsdaten->setCell(S.Punkte, RRI, done.Gekoppelt);
    else if (isPunkte && S.Noten >= 0)
        asgLeistungsdaten->setCell(S.Noten, RRI, done.Gekoppelt);
    // The value is in the file: whatever becomes of its protocol lines, the save succeeded.
    WriteLProtAenderungen(done.Protokoll);
    return true;
}

bool TFJQV::SaveTeilLeistung(const QString &FieldName, const QString &Value, int RCI, int RRI)
{
    tTeilLeistung TL;
    // A cell with no partial-grade record behind it saves nothing and shows no message.
    if (!GetTeilLeistung(RCI, RRI, TL) || !dmJQV || !dmJQV->conGVQ.isOpen())
        return false;
    const QString info = GetSchuelerInfo(RRI, true, true);
    const tGeschrieben done =
        dmJQV->SchreibeTeilLeistung(TL.ID, FieldName, Value, JQVDat.GVQUserDat.Lehrer_ID, info);
    if (!done.Ok()) {
        reportSaveFailure(info, done);
        return false;
    }
    WriteLProtAenderungen(done.Protokoll);
    return true;
}

void TFJQV::AutoSizeLeistungsdaten()
{
    // Rows and columns are sized anew because a changed remark can change how wide and tall its
    // cell has to be.
    asgLeistungsdaten->autoSizeColumns(4);
    asgLeistungsdaten->autoSizeRows(0);
}

bool TFJQV::SetFachBemerkung(int RRI, const QString &Text)
{
    const int col = JQVDat.Spalten.FB;
    // Subject remarks and competences are both written to the field "Lernentw".
    const bool saved = SaveLeistung(QStringLiteral("Lernentw"), Text, RRI);
    if (saved && col >= 0)
        asgLeistungsdaten->setCell(col, RRI, Text);
    AutoSizeLeistungsdaten();
    return saved;
}

void TFJQV::SetKompetenzen(int RRI, const QStringList &List)
{
    // Competences are stored one per line, so ["A","B"] is saved as "A\r\nB".
    const QString text = JoinList(QStringLiteral("\r\n"), List);
    const int col = JQVDat.Spalten.Komp;
    if (SaveLeistung(QStringLiteral("Lernentw"), text, RRI) && col >= 0)
        asgLeistungsdaten->setCell(col, RRI, text);
    AutoSizeLeistungsdaten();
}

bool TFJQV::SetTLBemerkung(int RCI, int RRI, const QString &Text)
{
    const bool saved = SaveTeilLeistung(QStringLiteral("Bemerkung"), Text, RCI, RRI);
    if (saved)
        asgLeistungsdaten->setCell(RCI, RRI, Text);
    AutoSizeLeistungsdaten();
    return saved;
}

// --- deleting --------------------------------------------------------------------------------

void TFJQV::DeleteNote(int RRI)
{
    // A declined confirmation changes nothing and skips the recount.
    if (!ConfirmDelete(QStringLiteral("Eingabe löschen?")))
        return;
    // Deleting from the points column also comes here. Only the grade field is cleared, and the
    // points follow through the coupled value SaveLeistung writes.
    if (SaveLeistung(QStringLiteral("NotenKrz"), QString(), RRI) && JQVDat.Spalten.Noten >= 0)
        asgLeistungsdaten->setCell(JQVDat.Spalten.Noten, RRI, QString());
    UpdateNotenverteilung(true);
}

void TFJQV::DeleteFehlstunden(int RRI)
{
    if (!ConfirmDelete(QStringLiteral("Fehlstunden löschen?")))
        return;
    const tSpalten &S = JQVDat.Spalten;
    // The two absence figures are saved separately, so one failed save does not stop the other.
    if (SaveLeistung(QStringLiteral("Fehlstd"), QStringLiteral("0"), RRI) && S.FS >= 0)
        asgLeistungsdaten->setCell(S.FS, RRI, QStringLiteral("0"));
    if (SaveLeistung(QStringLiteral("uFehlstd"), QStringLiteral("0"), RRI) && S.uFS >= 0)
        asgLeistungsdaten->setCell(S.uFS, RRI, QStringLiteral("0"));
}

void TFJQV::DeleteuFehlstunden(int RRI)
{
    if (!ConfirmDelete(QStringLiteral("Fehlstunden (unentschuldigt) löschen?")))
        return;
    if (SaveLeistung(QStringLiteral("uFehlstd"), QStringLiteral("0"), RRI) && JQVDat.Spalten.uFS >= 0)
        asgLeistungsdaten->setCell(JQVDat.Spalten.uFS, RRI, QStringLiteral("0"));
}

void TFJQV::DeleteMahnung(int RRI)
{
    if (!ConfirmDelete(QStringLiteral("Mahnung löschen?")))
        return;
    // Deleting a warning saves "-" rather than an empty value, and the cell shows the same.
    if (SaveLeistung(QStringLiteral("Warnung"), QStringLiteral("-"), RRI) && JQVDat.Spalten.M >= 0)
        asgLeistungsdaten->setCell(JQVDat.Spalten.M, RRI, QStringLiteral("-"));
}

void TFJQV::DeleteTLBemerkung(int RCI, int RRI)
{
    if (!ConfirmDelete(QStringLiteral("Teilleistung: Bemerkung löschen?")))
        return;
    SetTLBemerkung(RCI, RRI, QString());
}

void TFJQV::DeleteCellValue(int RRI, int RCI)
{
    // Closed or empty cells are skipped without asking anything.
    if (!CanEditCell(RRI, RCI) || TrimStr(asgLeistungsdaten->cell(RCI, RRI)).isEmpty())
        return;
    if (IsNotenCol(RCI) || IsPunkteCol(RCI))
        DeleteNote(RRI);
    else if (IsFSCol(RCI))
        DeleteFehlstunden(RRI);
    else if (IsuFSCol(RCI))
        DeleteuFehlstunden(RRI);
    else if (IsMCol(RCI))
        DeleteMahnung(RRI);
}

void TFJQV::Action_LDFilterSubExecute()
{
    if (!LD_Gelesen)
        return;
    const grid::Grid &G = *asgLeistungsdaten;
    const int C = G.currentColumn();
    const int R = G.currentRow();
    // A column with a filter condition gives it up; only a column without one deletes.
    if (RemoveLDFilterCondition(C))
        return;
    DeleteCellValue(R, C);
}

// --- "Kopieren" ----------------------------------------------------------------------------

bool TFJQV::MustCopyNote(int RRI, bool ClearMode, bool Overwrite) const
{
    // When clearing or overwriting, every row takes part; otherwise only rows whose grade cell is
    // still empty.
    if (ClearMode || Overwrite)
        return true;
    return TrimStr(asgLeistungsdaten->cell(JQVDat.Spalten.Noten, RRI)).isEmpty();
}

void TFJQV::Action_NoteCopyExecute()
{
    if (!RequireLoggedInFile())
        return;
    grid::Grid &G = *asgLeistungsdaten;
    QWidget *focus = QApplication::focusWidget();
    // Copying runs only while the focus is inside the grade grid, so the shortcut does nothing
    // elsewhere in the window.
    if (!LD_Gelesen || !focus || !(focus == &G || G.isAncestorOf(focus)))
        return;
    const int noten = JQVDat.Spalten.Noten;
    const int current = G.currentRow();
    if (noten < 0 || current < G.fixedRows())
        return;
    const QString V = TrimStr(G.cell(noten, current));
    // An empty grade in the current row turns the copy into clearing every grade.
    const bool clearMode = V.isEmpty();
    bool overwrite = false;
    if (!clearMode) {
        QString quoted = V;
        // Single quotes are doubled so the grade shows correctly inside the quoted question.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        // Both No and Cancel abort the copy.
        if (ShowMsg(QStringLiteral("Note '") + quoted + QStringLiteral("' auf alle Schüler übertragen?"),
                    MsgKind::Question, MsgButton::YesNoCancel) != MsgResult::Yes)
            return;
        overwrite = ShowMsg(QStringLiteral("Eingegebene Noten überschreiben?"), MsgKind::Question,
                            MsgButton::YesNo) == MsgResult::Yes;
    } else if (ShowMsg(QStringLiteral("Alle Leistungsdaten LÖSCHEN?"), MsgKind::Question,
                       MsgButton::YesNoCancel) != MsgResult::Yes) {
        return;
    }

    QStringList skipped;
    // Only shown rows are changed, so pupils hidden by the filter keep their grades. The current
    // row is the source and is skipped.
    for (int shown = G.fixedRows(); shown < G.shownRowCount(); ++shown) {
        const int r = G.realRow(shown);
        if (r == current || !MustCopyNote(r, clearMode, overwrite))
            continue;
        // The value is copied anew for each row because IsValidNote normalises it in place against
        // that pupil's own grading line.
        QString value = V;
        if (!CanEditCell(r, noten) || !IsValidNote(value, r)) {
            // Rows that are locked, or whose list does not accept the grade, are collected for the
            // report, using the pupil text without its last two characters.
            skipped << GetSchuelerInfo(r, true, true).chopped(2);
            continue;
        }
        // A failed save has already shown its own error and is not added to the report.
        if (SaveLeistung(QStringLiteral("NotenKrz"), value, r))
            G.setCell(noten, r, value);
    }
    UpdateNotenverteilung(true);
    if (!skipped.isEmpty())
        ShowMsg(QStringLiteral("Bei diesen Schülern wurde die Note nicht übertragen:\n") +
                    skipped.join(QLatin1Char('\n')),
                MsgKind::Information, MsgButton::OK);
}
