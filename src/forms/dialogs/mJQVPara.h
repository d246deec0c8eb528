#pragma once

// The settings dialog: which extra columns the grade grid shows, the look of the grade column,
// the partial-grade columns, the screen font, the visual design, the grid colours and four
// input options, all fields of the program state.

#include "core/ctv.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>

#include <functional>

class QAction;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;

// A panel that shows a colour as its background; a click asks for another one.
class TColorPanel : public QPushButton {
public:
    TColorPanel(const QString &Caption, QWidget *Parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &C);

private:
    QColor m_color;
};

class TFJQVPara : public QDialog {
public:
    explicit TFJQVPara(QWidget *Parent = nullptr);

    QGroupBox *gbZusatzspalten = nullptr;
    QCheckBox *cbPunkteSpalteAnzeigen = nullptr;
    QCheckBox *cbFSSpaltenAnzeigen = nullptr;
    QCheckBox *cbMSpalteAnzeigen = nullptr;
    QCheckBox *cbKompetenzSpalteAnzeigen = nullptr;
    QCheckBox *cbZuwSpalteAnzeigen = nullptr;
    QCheckBox *cbFachBemSpalteAnzeigen = nullptr;
    QCheckBox *cbKursSpalteAnzeigen = nullptr;
    QCheckBox *cbKursArtSpalteAnzeigen = nullptr;
    QCheckBox *cbFixSpalteAnzeigen = nullptr;
    QCheckBox *cbAOSFZDLSpalteAnzeigen = nullptr;
    QGroupBox *gbTeilleistungen = nullptr; // its own check box: TLSpaltenAnzeigen
    QCheckBox *cbTLBemSpaltenAnzeigen = nullptr;
    TColorPanel *pTLSperrFarbe = nullptr;
    QGroupBox *gbNotenspalte = nullptr;
    TColorPanel *pNotenHGFarbe = nullptr;
    QSpinBox *aseNotenFontSize = nullptr;
    QGroupBox *gbSonstiges = nullptr;
    QComboBox *afsBildschirmFont = nullptr;
    QComboBox *aocbDesign = nullptr;
    QCheckBox *cbFixierteNichtAnzeigen = nullptr;
    TColorPanel *pZeilenwechselFarbe = nullptr;
    TColorPanel *pMarkierungsBalkenFarbe = nullptr;
    QCheckBox *cbDoppelKlickFilter = nullptr;
    QCheckBox *cbLoeschenBestaetigen = nullptr;
    QCheckBox *cbNotenSchnellEingeben = nullptr;
    QCheckBox *cbNotenEingabeHilfe = nullptr;
    QAction *Action_Abort = nullptr;
    QAction *Action_Save = nullptr;

    int DesignBak = 0;
    bool DesignWechsel = false;

    // Copies the settings of Dat into the controls (the exclusion of competences and subject
    // remarks applies as to a click) and keeps the design to fall back on; a design chosen
    // while the dialog is open goes to Dat at once, as the program then wears it.
    void LoadFrom(TJQVDat &Dat);
    // Copies every control back into Dat.
    void StoreTo(TJQVDat &Dat) const;

    void Action_SaveExecute();
    void Action_AbortExecute();
    void aocbDesignChange(int Index);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void reject() override;

private:
    void BuildToolBar(QVBoxLayout *Top);
    void BuildColumnChoice(QHBoxLayout *Columns);
    void BuildDisplayChoice(QVBoxLayout *Right);
    void ConnectSignals();
    void cbKompetenzSpalteAnzeigenClick(bool Checked);
    void cbFachBemSpalteAnzeigenClick(bool Checked);
    void ChooseColor(TColorPanel *Panel);

    TJQVDat *m_dat = nullptr; // where a live design change is stored
    bool m_loading = false;
    bool m_listClosedByEsc = false; // the key being handled is the Esc that closed a list
    QColorDialog *m_colorDialog = nullptr; // one for the four panels, created on first use
};

// Edits the settings of Dat. True when the dialog ended with "Speichern"; the edited values are
// then in Dat. Any other ending leaves Dat as it was, the applied design included.
bool ExecuteJQVPara(TJQVDat &Dat);

// Test seam: while a handler is installed, ExecuteJQVPara prepares the dialog as always and
// hands it to the handler instead of running it modally; the handler drives the real widgets
// and returns the dialog's result. An empty handler brings the modal run back. Returns the
// handler installed before.
using JQVParaHandler = std::function<int(TFJQVPara &Form)>;
JQVParaHandler SetJQVParaHandler(JQVParaHandler Handler);

// Test seam of the dialog's colour choice: the handler gets the colour dialog's request and
// returns True with the chosen colour in Color, or False when the choice was cancelled. An
// empty handler brings the real colour dialog back. Returns the handler installed before.
using JQVParaColorHandler = std::function<bool(QColor &Color)>;
JQVParaColorHandler SetJQVParaColorHandler(JQVParaColorHandler Handler);
