#pragma once

// The class-teacher dialog: the pupils of the teacher's own class with their absence totals,
// the two learning-area grades and the three class remarks. Every accepted entry goes to the
// grade file at once (absences and grades to Kopfnoten, remarks to SchuelerLD_PSFachBem) with a
// line in the protocol file; the dialog itself holds nothing unsaved.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "platform/grid/GridTypes.h"

#include <QDialog>
#include <QString>

#include <functional>

class QSlider;
class QToolBar;
class QToolButton;

namespace grid {
class Grid;
}

class TFKA : public QDialog {
    Q_OBJECT
public:
    explicit TFKA(QWidget *Parent = nullptr);
    ~TFKA() override;

    int IDSpalte = 10;
    bool FZEdit = true;
    bool Geaendert = false;
    QString NSE_V1;
    QString NSE_V2;
    int NSE_RRI = -1;
    bool NotenSchnellEingabe = false;
    QString FensterTitel;

    QToolBar *atbSteuerung;
    QToolButton *agb_Save;
    QToolButton *agb_Abort;
    QToolButton *agb_Print;
    QToolButton *agb_Export;
    QSlider *atb_Zoom;
    grid::Grid *asgKA;

    // Reads the class-teacher pupils from the file into JQVDat.dicKSchueler and shows them,
    // sorted by class and name.
    void ZeigeKlassendaten();
    // Writes one absence or grade value of the pupil in grid row ARow to Kopfnoten. True also
    // when the file already held the value; false (shown and logged) when the pupil is missing
    // or the file refused the value, which then stays as stored.
    bool SaveKopfnote(int ARow, const QString &FieldName, const QString &Value);
    // Writes one remark of the pupil Name's section Abschnitt_ID, an edit or a deletion (which
    // heads its protocol line and the error box). Same results as SaveKopfnote.
    bool SaveBemerkung(const QString &Abschnitt_ID, const QString &FieldName, const QString &Value,
                       const QString &Name, bool Loeschen);
    void EditBemerkung(int ACol, int ARow);
    void DeleteBemerkung(int ACol, int ARow);
    QString GetBemerkung(int ACol, int ARow) const;
    // Shows the remark-present icon in the cell when Text is not empty, else none.
    void SetBemIcon(const QString &Text, int ACol, int ARow);

    bool asgKACellValidate(int ACol, int ARow, QString &Value);
    void asgKAEditChange(int ACol, int ARow, const QString &Value);
    // The hint of a cell: the column's text, in pupil rows with the cell's value after it and
    // the pupil's name before it.
    QString asgKAGridHint(int ACol, int ARow) const;

    void DisplayHint(const QString &Hint);
    void atb_ZoomChange();
    grid::PrintLayout PrintLayout() const;
    void agb_PrintClick();
    void agb_ExportClick();

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void done(int Result) override;

private:
    bool IsBemCell(int ACol, int ARow) const;
    // The pupil of grid row ARow, found in JQVDat.dicKSchueler by the row's key.
    bool GetKSchueler(int ARow, TKSchueler &S) const;
    bool HandleKey(QKeyEvent *Event, QObject *Target);
    // Moves a pending quick entry on to the next row; runs after the editor's change signal.
    void NextQuickEntryRow(int ACol, int ARow);
    // What a write did, told: a failure in a box titled Titel with the line the write made of
    // it, a change by its lines (and the dialog then counts as having written).
    bool Gespeichert(const QString &Titel, const tGeschrieben &Done);
};

// Shows the class-teacher dialog modally; NoFZEdit locks the absence columns. Returns whether
// anything was written to the file. The window's bounds and zoom come from and go back to
// JQVDat.KlassenArbeitenFenster.
bool ExecuteKA(bool NoFZEdit);

// Test seam: while a handler is installed, ExecuteKA builds and prepares the dialog as always
// and hands it to the handler instead of running it modally; the handler shows and drives the
// real widgets and ends the dialog. Returns the handler installed before; an empty function
// brings the modal run back.
using KlassenArbeitenHandler = std::function<void(TFKA &Form)>;
KlassenArbeitenHandler SetKlassenArbeitenHandler(KlassenArbeitenHandler Handler);
