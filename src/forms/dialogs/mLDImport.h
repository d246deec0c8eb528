#pragma once

// The grade import dialog "Leistungsdatenimport": grades, points and absences from a CSV file
// or pasted into rows prepared from the main grid land in the import grid, are matched to the
// open file's grade rows and, for the checked rows, written to the grade file in one commit.

#include "core/ctv.h"
#include "forms/dialogs/mLDImportRead.h"
#include "platform/db/DbError.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace grid {
class Grid;
struct CellLook;
} // namespace grid

class TfLDImport : public QDialog {
    Q_OBJECT
public:
    // How the dialog ended: "Schließen" (also Esc) or the window's close box.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrClose = 8 };

    explicit TfLDImport(QWidget *parent = nullptr);
    ~TfLDImport() override;

    int AS_Pad = 10;
    tFeldIds FeldIds;
    bool ColumnMoved = false;
    QString sColStates;
    TLDImportPara LDImportPara;
    const QStringList *slLD = nullptr;
    // Whether a take-over of this dialog wrote rows into the grade file.
    bool Geschrieben = false;

    QToolBar *atbSteuerung;
    QToolButton *agbEinlesen;
    QToolButton *agbPruefen;
    QToolButton *agbUebernehmen;
    QToolButton *agbSchliessen;
    QSlider *atb_Zoom;
    QWidget *apImport;
    QLabel *lbImportFormat;
    QComboBox *acbImportFormat;
    QLabel *lbImportDatei;
    QLineEdit *aeImportDatei;
    QToolButton *abImportDatei;
    grid::Grid *asgLD;
    QMenu *apmLD;

    QAction *Action_Einlesen;
    QAction *Action_Pruefen;
    QAction *Action_Uebernehmen;
    QAction *Action_Schliessen;
    QAction *Action_AlleMarkieren;
    QAction *Action_KeinenMarkieren;
    QAction *Action_MarkierungenUmkehren;
    QAction *Action_Suchen;
    QAction *Action_FilterAn;
    QAction *Action_FilterAus;
    QAction *Action_Loeschen;
    QAction *Action_Export;

    // The grid and its columns.
    void SetUpasgLD();
    int ColByCode(const QString &Code) const;
    bool FindFeldIds(const QString &Header, QChar Sep);
    QString GetFeld(int FeldId, const QString &Line, QChar Sep) const;
    QString GetColStates(bool ShowAll);
    void SetColStates(const QString &S);
    void ApplyZoom();

    // Reading, checking and taking over.
    void Einlesen();
    void Pruefen();
    void Uebernehmen();
    void Loeschen();
    // True only when exactly one grade row fits: Index is that row's place in lstLeistungen.
    bool FindLeistung(const QString &Klasse, const QString &Name, const QString &Fach, const QString &Kurs,
                      const QString &Kursart, int &Index);
    void CheckRow(int Row);
    // Whether Wert is an allowed grade (Feld "NotenKrz") or points value (Feld "Punkte") for the
    // pupil of grade row ID and the course type, as the rating rule of core/JQVBewertung takes
    // a file's value (whole keys only). An allowed value is handed back as the list key it
    // equals (or empty for a value of blanks).
    bool IsValidBewertung(const QString &ID, const QString &Feld, QString &Wert, const QString &Kursart);
    QString LeistungIDOfIndex(const QString &IndexText) const;
    QString UebernehmeRow(int Row);
    void FormatNoteCell(grid::CellLook &Look) const;
    void FormatPunkteCell(grid::CellLook &Look) const;

    // The context-menu commands.
    void Markieren(int Mode); // 0 all, 1 none, 2 invert
    void FilterAn();
    void FilterAus();
    void SuchenErsetzen();
    void Export();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildActions();
    void buildToolBar(QVBoxLayout *Layout);
    void buildImportPanel(QVBoxLayout *Layout);
    void buildGrid(QVBoxLayout *Layout);
    void connectSignals();
    void cellLook(grid::CellLook &Look) const;
    void setCaptionHint(const QString &Hint);
    void chooseFile();
    void fillFromCsv(const QString &FN);
    void fillFromMainGrid();
    void finishReading();
    void sizeHinweisColumn();
    void deleteSelection();
    QList<int> shownRows() const;
    QString rowKey(const QString &Klasse, const QString &Name, const QString &Fach) const;
    void buildLeistungIndex();
    QList<int> matchLeistungen(const QString &Klasse, const QString &Name, const QString &Fach,
                               const QString &Kurs, const QString &Kursart);
    void checkEditedRow(int Row);
    QHash<int, QString> doppelte(const QList<int> &Rows) const;
    void markDoppelte(const QList<int> &Rows);

    // The grade rows by class, name and subject, in list order; built once per command.
    QHash<QString, QList<int>> m_leistungIndex;
    bool m_indexBuilt = false;
    bool m_checkAllRows = false;
    // The database error of the last failed write of a take-over.
    std::optional<db::Error> m_writeError;
    // The protocol lines of the take-over's changes, written once the run is committed.
    QStringList m_protokoll;
};

// Runs the import dialog for the lines of the main grid (class, name, subject, course, course
// type joined by ListSep), the last import choice and the window state; both records are
// written back. Returns True only for an OK ending, which the dialog does not offer. When
// Geschrieben is given, it tells whether rows were written to the grade file.
bool ExecuteLDImport(const QStringList &slLD, TLDImportPara &LDImportPara, tFormular &Fenster,
                     bool *Geschrieben = nullptr);

// Test seam: while a handler is installed, ExecuteLDImport prepares the dialog as always and
// hands it to the handler instead of running it modally; the handler drives the real widgets
// and returns the modal result. An empty handler brings the modal run back. Returns the
// handler installed before.
using LDImportHandler = std::function<int(TfLDImport &Form)>;
LDImportHandler SetLDImportHandler(LDImportHandler Handler);
