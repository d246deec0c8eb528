#pragma once

// The support-measure dialog: the measures of one pupil in a list, and below it the fields of
// the measure of the current row. Measures are created, edited, saved, discarded and deleted
// one at a time; each insert, delete and saved edit goes to the grade file at once.

#include "core/ctv.h"
#include "core/mDMJQV.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace grid {
class Grid;
}
namespace ui {
class DateEdit;
}

class TfFM : public QDialog {
    Q_OBJECT
public:
    explicit TfFM(QWidget *Parent = nullptr);
    ~TfFM() override;

    tFMMeta FMMeta;
    TFoerderMassnahmenDic dicFoerderMassnahmen;
    int KM2SI = 0;
    bool FensterIstAusgerichtet = false;
    bool EditModus = false;
    tFoerderMassnahme FM_akt;

    QToolBar *atbSteuerung;
    QAction *Action_FoerdermassnahmeSpeichern;
    QAction *Action_FordermassnameBearbeitenAbbrechen;
    QAction *Action_FoerdermassnahmeAnlegen;
    QAction *Action_FoerdermassnahmeBearbeiten;
    QAction *Action_FoerdermassnahmeLoeschen;
    QAction *Action_FoerdermassnahmenReload;
    QAction *Action_Close;
    QPushButton *btnSpeichern;
    QPushButton *btnAbbrechen;
    QPushButton *btnAnlegen;
    QPushButton *btnBearbeiten;
    QPushButton *btnLoeschen;
    QPushButton *btnErneuern;
    QPushButton *btnSchliessen;

    QSplitter *spFoerderMassnahmen;
    QGroupBox *gbFoerderMassnahmen;
    grid::Grid *asgFoerderMassnahmen;

    QGroupBox *gbAllgemein;
    QLabel *lbSchuljahr;
    QLineEdit *edSchuljahr;
    QLabel *lbKlasse;
    QLineEdit *edKlasse;
    QLabel *lbKurs;
    QLineEdit *edKurs;
    QLabel *lbLehrkraft;
    QLineEdit *edLehrkraft;
    QLabel *lbAngelegtAm;
    QLineEdit *edAngelegtAm;
    QLabel *lbFach;
    QLineEdit *edFach;
    QLineEdit *edFaecher;

    QGroupBox *gbDiagnose;
    QGroupBox *gbDiagInhalt;
    QGroupBox *gbDiagMethodisch;
    QGroupBox *gbDiagLernen;
    QPlainTextEdit *meInhaltl_Prozessbez_Komp;
    QPlainTextEdit *meMethodische_Komp;
    QPlainTextEdit *meLern_Arbeitsverhalten;

    QGroupBox *gbMassnahme;
    QGroupBox *gbMassnInhalt;
    QGroupBox *gbMassnMethodisch;
    QGroupBox *gbMassnLernen;
    QPlainTextEdit *meMassn_Inhaltl_Prozessbez_Komp;
    QPlainTextEdit *meMassn_Methodische_Komp;
    QPlainTextEdit *meMassn_Lern_Arbeitsverhalten;

    QGroupBox *gbVerantwortlichkeit;
    QGroupBox *gbSchueler;
    QGroupBox *gbEltern;
    QPlainTextEdit *meVerantwortlichkeit_Schueler;
    QPlainTextEdit *meVerantwortlichkeit_Eltern;

    QGroupBox *gbWeiteres;
    ui::DateEdit *deZeitrahmen_von_Datum;
    ui::DateEdit *deZeitrahmen_bis_Datum;
    ui::DateEdit *deUeberpruefung_Datum;
    ui::DateEdit *deNaechstes_Beratungsgespraech;
    QCheckBox *cbAbgeschlossen;

    void DisplayHint(const QString &Hint);
    int CbH_1(const QString &H) const;
    void SetUpasgFoerdermassnahmen();
    void ZeigeasgFoerdermassnahme(int R, const tFoerderMassnahme &FM);
    void ZeigeasgFoerdermassnahmen();
    bool UpdateasgFoerdermassnahme(const QString &GU_ID, const tFoerderMassnahme &FM);
    void InsertasgFoerdermassnahme(const tFoerderMassnahme &FM);
    bool DeleteasgFoerdermassnahme(const QString &GU_ID);
    bool MarkiereasgFoerdermassnahme(const QString &GU_ID);
    void ZeigeMassnahmeAlsFormular(const QString &GU_ID);
    void EnableEditContols(bool E);
    void GetMassnahme(tFoerderMassnahme &FM) const;
    bool MassnahmeGeaendert(const tFoerderMassnahme &FM) const;
    bool WaehleFach(int &FID, int &KID, int &LID, QString &Fach, QString &Kurs, QString &LName) const;
    static void ClearFoerderMassnahme(tFoerderMassnahme &FM);
    void ClearFormular();
    static void ProtFM(const tFoerderMassnahme &FM, QChar Mode);
    bool CheckEditModus();
    bool BenutzerDarfFMBearbeiten(const tFoerderMassnahme &FM) const;

    // The group boxes whose heights the window record keeps, in the record's order 1 to 4.
    QList<QGroupBox *> AufteilungBoxes() const;
    // Heights above 0 become the heights of those boxes when the window is first shown.
    void SetAufteilung(const QList<int> &Heights) { m_aufteilung = Heights; }

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void BuildActions();
    void BuildToolBar();
    void BuildPanes(QVBoxLayout *Layout);
    void BuildListPane();
    void BuildDetailsPane();
    void BuildMeasurePane();
    void BuildFollowUpPane();
    void SetUpList();
    void FormActivate();
    // Saves the edited measure; false when the file refused it (edit mode then stays on).
    bool Speichern();
    void BearbeitenAbbrechen();
    void Anlegen();
    void Bearbeiten();
    void Loeschen();
    void Erneuern();
    bool HandleKey(QKeyEvent *Event, QObject *Target);
    void ApplyAufteilung();
    void FitTextGroups();
    QList<QPlainTextEdit *> Texte() const;
    QList<ui::DateEdit *> Daten() const;

    QList<int> m_aufteilung;
    bool m_aufteilungApplied = false;
};

// Runs the dialog for the pupil of FMMeta; Fenster keeps its bounds and the heights of its
// group boxes. KM2SI is kept in the form; nothing depends on it.
void ExecuteFM(const tFMMeta &FMMeta, tFormular &Fenster, int KM2SI);

// Test seam: while a handler is installed, ExecuteFM builds and prepares the dialog as always
// and hands it to the handler instead of running it modally; the handler shows and drives the
// real widgets and closes the dialog. Returns the handler installed before; an empty function
// brings the modal run back.
using FoerderMassnahmenHandler = std::function<void(TfFM &Form)>;
FoerderMassnahmenHandler SetFoerderMassnahmenHandler(FoerderMassnahmenHandler Handler);
