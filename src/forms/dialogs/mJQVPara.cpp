/*
 * Builds and runs the settings dialog. LoadFrom copies a TJQVDat into the check boxes, colour
 * panels, spin box and two lists, and StoreTo copies them back only when ExecuteJQVPara sees the
 * Accepted result. A design picked in the list is applied to the program at once and written to
 * the Dat that LoadFrom was given; on any other ending, ExecuteJQVPara puts the loaded design
 * back. The competence and subject-remark check boxes exclude each other. Esc is filtered so that
 * closing an open list does not also close the dialog. Two replaceable handlers stand in for the
 * modal run and for the colour dialog.
 */
#include "forms/dialogs/mJQVPara.h"

#include "core/JQVIniFile.h"
#include "core/JQVStart.h"
#include "core/mDMJQV.h"
#include "jet/Seam.h"
#include "shared/BaseUtils2Forms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Created on first call and kept for the program's run. It is empty until SetJQVParaHandler
// installs one, and ExecuteJQVPara tests it before each run.
JQVParaHandler &paraHandler()
{
    static JQVParaHandler h;
    return h;
}

// Same pattern for the colour choice. ChooseColor tests it on each click, so a handler installed
// while the dialog is open applies to the next click.
JQVParaColorHandler &colorHandler()
{
    static JQVParaColorHandler h;
    return h;
}

// Builds one check box with its caption and tooltip. Name becomes the object name, so each box can
// be found by that name.
QCheckBox *checkBox(const char *Name, const QString &Caption, const QString &Hint, QWidget *Parent)
{
    auto *c = new QCheckBox(Caption, Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->setToolTip(Hint);
    return c;
}

// Applies design number D through the data module; with no data module the call does nothing. Both
// a live pick and the rollback in ExecuteJQVPara go through here.
void setDesign(int D)
{
    if (dmJQV)
        dmJQV->InitDesign(D);
}

} // namespace

// Replaces the modal-run handler and returns the one it replaced, so a caller can put it back
// afterwards.
JQVParaHandler SetJQVParaHandler(JQVParaHandler Handler)
{
    return jet::exchangeHandler(paraHandler(), std::move(Handler));
}

JQVParaColorHandler SetJQVParaColorHandler(JQVParaColorHandler Handler)
{
    return jet::exchangeHandler(colorHandler(), std::move(Handler));
}

// Flat and filled, so the style sheet set by setColor decides its look. Until setColor runs, the
// panel holds a default, invalid QColor.
TColorPanel::TColorPanel(const QString &Caption, QWidget *Parent) : QPushButton(Caption, Parent)
{
    setAutoFillBackground(true);
    setFlat(true);
}

void TColorPanel::setColor(const QColor &C)
{
    m_color = C;
    // Dark colours get a light caption, so the text stays readable.
    const QColor text = C.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // Worked threshold: lightness 127 gives a white caption and 128 a black one, so pure black (0)
    // gets white and pure white (255) gets black. m_color keeps the value that color() returns.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid gray; "
                                 "padding: 4px; }")
                      .arg(C.name(), text.name()));
}

// Qt::Tool makes this a tool window. The tool bar goes on top, with a row below it: the column
// choice on the left and a vertical box for the display settings on the right. ConnectSignals runs
// last because it connects to widgets the Build steps create; run earlier, it would meet null
// pointers.
TFJQVPara::TFJQVPara(QWidget *Parent) : QDialog(Parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FJQVPara"));
    auto *top = new QVBoxLayout(this);
    BuildToolBar(top);
    auto *columns = new QHBoxLayout;
    top->addLayout(columns);
    BuildColumnChoice(columns);
    auto *right = new QVBoxLayout;
    columns->addLayout(right);
    BuildDisplayChoice(right);
    ConnectSignals();
}

void TFJQVPara::BuildToolBar(QVBoxLayout *Top)
{
    // Esc and Ctrl+S are bound to the two actions below, so both keys work from anywhere in the
    // dialog.
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Action_Abort =
        bar->addAction(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("abbrechen"));
    Action_Abort->setObjectName(QStringLiteral("Action_Abort"));
    Action_Abort->setToolTip(QStringLiteral("Dialog schließen - Einstellungen nicht speichern (Esc)"));
    Action_Abort->setShortcut(QKeySequence(Qt::Key_Escape));
    Action_Save =
        bar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("Speichern"));
    Action_Save->setObjectName(QStringLiteral("Action_Save"));
    Action_Save->setToolTip(QStringLiteral("Dialog schließen - Einstellungen speichern (Strg+S)"));
    Action_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(Action_Abort, &QAction::triggered, this, &TFJQVPara::Action_AbortExecute);
    connect(Action_Save, &QAction::triggered, this, &TFJQVPara::Action_SaveExecute);
    Top->addWidget(bar);
}

// The left column: which extra columns the grade grid shows, partial grades included.
void TFJQVPara::BuildColumnChoice(QHBoxLayout *Columns)
{
    gbZusatzspalten = new QGroupBox(QStringLiteral("&Zusatzspalten"), this);
    gbZusatzspalten->setObjectName(QStringLiteral("gbZusatzspalten"));
    gbZusatzspalten->setToolTip(QStringLiteral("Zusatzspalten, die rechts neben den Noten angezeigt werden"));
    auto *zl = new QVBoxLayout(gbZusatzspalten);
    cbPunkteSpalteAnzeigen = checkBox("cbPunkteSpalteAnzeigen", QStringLiteral("Punkte"),
                                      QStringLiteral("Spalte mit Punktangaben anzeigen"), gbZusatzspalten);
    cbFSSpaltenAnzeigen =
        checkBox("cbFSSpaltenAnzeigen", QStringLiteral("Fehlzeiten"),
                 QStringLiteral("Spalten mit Angaben zu Fehlzeiten anzeigen"), gbZusatzspalten);
    cbMSpalteAnzeigen = checkBox("cbMSpalteAnzeigen", QStringLiteral("Mahnungen"),
                                 QStringLiteral("Spalte mit Mahnungsangaben anzeigen"), gbZusatzspalten);
    cbKompetenzSpalteAnzeigen =
        checkBox("cbKompetenzSpalteAnzeigen", QStringLiteral("Kompetenzen"),
                 QStringLiteral("Spalte mit den Kompetenzen anzeigen"), gbZusatzspalten);
    cbZuwSpalteAnzeigen = checkBox("cbZuwSpalteAnzeigen", QStringLiteral("Zuweisungen"),
                                   QStringLiteral("Zuweisungsspalte anzeigen"), gbZusatzspalten);
    cbFachBemSpalteAnzeigen =
        checkBox("cbFachBemSpalteAnzeigen", QStringLiteral("Fachbemerkungen"),
                 QStringLiteral("Spalte mit fachbezogenen Bemerkungen anzeigen"), gbZusatzspalten);
    cbKursSpalteAnzeigen = checkBox("cbKursSpalteAnzeigen", QStringLiteral("Kurs"),
                                    QStringLiteral("Spalte mit Kursangaben anzeigen"), gbZusatzspalten);
    cbKursArtSpalteAnzeigen = checkBox("cbKursArtSpalteAnzeigen", QStringLiteral("Kursart"),
                                       QStringLiteral("Spalte mit Kursartangaben anzeigen"), gbZusatzspalten);
    cbFixSpalteAnzeigen =
        checkBox("cbFixSpalteAnzeigen", QStringLiteral("Fixiert"),
                 QStringLiteral("Anzeigen / Verbergen ob ein Datensatz fixiert ist"), gbZusatzspalten);
    cbAOSFZDLSpalteAnzeigen = checkBox(
        "cbAOSFZDLSpalteAnzeigen", QStringLiteral("AOSF / Zieldiff. Lernen"),
        QStringLiteral("Spalte anzeigen mit Angaben zu AOSF / Zieldifferentes Lernen"), gbZusatzspalten);
    for (QCheckBox *c :
         {cbPunkteSpalteAnzeigen, cbFSSpaltenAnzeigen, cbMSpalteAnzeigen, cbKompetenzSpalteAnzeigen,
          cbZuwSpalteAnzeigen, cbFachBemSpalteAnzeigen, cbKursSpalteAnzeigen, cbKursArtSpalteAnzeigen,
          cbFixSpalteAnzeigen, cbAOSFZDLSpalteAnzeigen})
        zl->addWidget(c);

    // Checkable, so its title check box stands for the partial-grade columns themselves. In Qt an
    // unchecked group box disables the widgets inside it, here the remark box and the blocked-cell
    // colour.
    gbTeilleistungen = new QGroupBox(QStringLiteral("Teilleistungen"), this);
    gbTeilleistungen->setObjectName(QStringLiteral("gbTeilleistungen"));
    gbTeilleistungen->setCheckable(true);
    gbTeilleistungen->setToolTip(QStringLiteral("Spalten mit Teilleistungen anzeigen"));
    auto *tl = new QVBoxLayout(gbTeilleistungen);
    cbTLBemSpaltenAnzeigen =
        checkBox("cbTLBemSpaltenAnzeigen", QStringLiteral("Bemerkungen"),
                 QStringLiteral("Spalte mit Bemerkung zu einer Teilleistungen anzeigen"), gbTeilleistungen);
    pTLSperrFarbe = new TColorPanel(QStringLiteral("keine Eingabe (x)"), gbTeilleistungen);
    pTLSperrFarbe->setObjectName(QStringLiteral("pTLSperrFarbe"));
    pTLSperrFarbe->setToolTip(
        QStringLiteral("Hintergrundfarbe wenn Teilleistung nicht bearbeitet werden kann"));
    tl->addWidget(cbTLBemSpaltenAnzeigen);
    tl->addWidget(pTLSperrFarbe);
    // The partial-grade box sits inside the extra-columns box, so the left column is a single
    // widget.
    zl->addWidget(gbTeilleistungen);
    zl->addStretch();
    Columns->addWidget(gbZusatzspalten);
}

// The right column: the grade column's look and the other settings.
void TFJQVPara::BuildDisplayChoice(QVBoxLayout *Right)
{
    gbNotenspalte = new QGroupBox(QStringLiteral("Notenspalte"), this);
    gbNotenspalte->setObjectName(QStringLiteral("gbNotenspalte"));
    gbNotenspalte->setToolTip(QStringLiteral("Einstellungen für die Notenspalte"));
    auto *nl = new QFormLayout(gbNotenspalte);
    pNotenHGFarbe = new TColorPanel(QStringLiteral("Hintergrund"), gbNotenspalte);
    pNotenHGFarbe->setObjectName(QStringLiteral("pNotenHGFarbe"));
    pNotenHGFarbe->setToolTip(QStringLiteral("Hintergrundfarbe der Notenspalte"));
    nl->addRow(pNotenHGFarbe);
    aseNotenFontSize = new QSpinBox(gbNotenspalte);
    aseNotenFontSize->setObjectName(QStringLiteral("aseNotenFontSize"));
    // QSpinBox clamps setValue to this range, so a stored size outside it is loaded, and later
    // saved, as the nearest bound.
    aseNotenFontSize->setRange(MinNotenFontSize, MaxNotenFontSize);
    aseNotenFontSize->setToolTip(QStringLiteral("Zeichengröße der angezeigten Note"));
    nl->addRow(QStringLiteral("Zeichengröße"), aseNotenFontSize);
    Right->addWidget(gbNotenspalte);

    gbSonstiges = new QGroupBox(QStringLiteral("Sonstige Einstellungen"), this);
    gbSonstiges->setObjectName(QStringLiteral("gbSonstiges"));
    auto *sl = new QFormLayout(gbSonstiges);
    afsBildschirmFont = new QComboBox(gbSonstiges);
    afsBildschirmFont->setObjectName(QStringLiteral("afsBildschirmFont"));
    afsBildschirmFont->setToolTip(QStringLiteral("In der Anwendung verwendete Schriftart"));
    // Filled once with the installed families; LoadFrom may add one more entry at the top.
    afsBildschirmFont->addItems(QFontDatabase::families());
    sl->addRow(QStringLiteral("Font"), afsBildschirmFont);
    aocbDesign = new QComboBox(gbSonstiges);
    aocbDesign->setObjectName(QStringLiteral("aocbDesign"));
    aocbDesign->setToolTip(QStringLiteral("Auswahl eines Designs"));
    // The design list stays empty here; LoadFrom fills it from GetDesignNames.
    sl->addRow(QStringLiteral("Design"), aocbDesign);
    cbFixierteNichtAnzeigen =
        checkBox("cbFixierteNichtAnzeigen", QStringLiteral("Fixierte Datensätze nicht anzeigen"),
                 QStringLiteral("Fixierte Datensätze nicht anzeigen"), gbSonstiges);
    sl->addRow(cbFixierteNichtAnzeigen);
    pZeilenwechselFarbe = new TColorPanel(QStringLiteral("Zeilenwechsel"), gbSonstiges);
    pZeilenwechselFarbe->setObjectName(QStringLiteral("pZeilenwechselFarbe"));
    pZeilenwechselFarbe->setToolTip(
        QStringLiteral("Tabellarische Darstellungen: Zeilenwechselfarbe festlegen"));
    sl->addRow(pZeilenwechselFarbe);
    pMarkierungsBalkenFarbe = new TColorPanel(QStringLiteral("Markierungsbalken"), gbSonstiges);
    pMarkierungsBalkenFarbe->setObjectName(QStringLiteral("pMarkierungsBalkenFarbe"));
    pMarkierungsBalkenFarbe->setToolTip(QStringLiteral(
        "Tabellarische Darstellungen: Farbe des Markierungsbalken für die aktuelle Zeile festlegen"));
    sl->addRow(pMarkierungsBalkenFarbe);
    cbDoppelKlickFilter = checkBox(
        "cbDoppelKlickFilter", QStringLiteral("Filtern bei Doppelklick"),
        QStringLiteral("Daten werden auf den Zellinhalt bei einem Doppelklick gefiltert"), gbSonstiges);
    cbLoeschenBestaetigen =
        checkBox("cbLoeschenBestaetigen", QStringLiteral("Löschen bestätigen"),
                 QStringLiteral("Löschaufträge müssen vom Benutzer bestätigt werden"), gbSonstiges);
    cbNotenSchnellEingeben =
        checkBox("cbNotenSchnellEingeben", QStringLiteral("Notenschnelleingabe"),
                 QStringLiteral("Noten können ohne Eingabetaste eingegeben werden"), gbSonstiges);
    cbNotenEingabeHilfe = checkBox("cbNotenEingabeHilfe", QStringLiteral("Eingabehilfe"),
                                   QStringLiteral("Blendet eine Eingabehilfe für Noten ein"), gbSonstiges);
    for (QCheckBox *c :
         {cbDoppelKlickFilter, cbLoeschenBestaetigen, cbNotenSchnellEingeben, cbNotenEingabeHilfe})
        sl->addRow(c);
    Right->addWidget(gbSonstiges);
    Right->addStretch();
}

void TFJQVPara::ConnectSignals()
{
    connect(cbKompetenzSpalteAnzeigen, &QCheckBox::toggled, this, &TFJQVPara::cbKompetenzSpalteAnzeigenClick);
    connect(cbFachBemSpalteAnzeigen, &QCheckBox::toggled, this, &TFJQVPara::cbFachBemSpalteAnzeigenClick);
    for (TColorPanel *p : {pNotenHGFarbe, pTLSperrFarbe, pZeilenwechselFarbe, pMarkierungsBalkenFarbe})
        connect(p, &QPushButton::clicked, this, [this, p] { ChooseColor(p); });
    // currentIndexChanged also fires while LoadFrom clears and refills this list; aocbDesignChange
    // ignores those signals through m_loading.
    connect(aocbDesign, &QComboBox::currentIndexChanged, this, &TFJQVPara::aocbDesignChange);
    // Esc on an open list closes the list, and the window system then hands the same key to
    // the dialog: the lists' views tell the dialog which Esc that is.
    for (QComboBox *c : {afsBildschirmFont, aocbDesign})
        c->view()->installEventFilter(this);
}

bool TFJQVPara::eventFilter(QObject *Watched, QEvent *Event)
{
    // The ShortcutOverride and the KeyPress of one Esc can both pass here; the !m_listClosedByEsc
    // test queues only one reset. The zero-delay timer clears the flag on the next event-loop
    // turn, after the dialog has seen that same Esc, so a later Esc closes the dialog again.
    if ((Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape &&
        (Watched == afsBildschirmFont->view() || Watched == aocbDesign->view()) && !m_listClosedByEsc) {
        m_listClosedByEsc = true;
        QTimer::singleShot(0, this, [this] { m_listClosedByEsc = false; });
    }
    // The event is never swallowed, so the list still closes itself.
    return QDialog::eventFilter(Watched, Event);
}

void TFJQVPara::reject()
{
    // Same guard as in Action_AbortExecute, for an ending that arrives through reject().
    if (m_listClosedByEsc)
        return;
    QDialog::reject();
}

void TFJQVPara::LoadFrom(TJQVDat &Dat)
{
    // m_loading stops aocbDesignChange from applying designs while the list is rebuilt below.
    // m_dat is where later live design picks are written.
    m_loading = true;
    m_dat = &Dat;
    cbPunkteSpalteAnzeigen->setChecked(Dat.PunktSpalteAnzeigen);
    cbFSSpaltenAnzeigen->setChecked(Dat.FSSpaltenAnzeigen);
    cbMSpalteAnzeigen->setChecked(Dat.MSpalteAnzeigen);
    // Competences first: with both stored as on, the subject remarks give way.
    cbKompetenzSpalteAnzeigen->setChecked(Dat.KompSpalteAnzeigen);
    cbFachBemSpalteAnzeigen->setChecked(Dat.FachBemSpalteAnzeigen);
    cbZuwSpalteAnzeigen->setChecked(Dat.ZuwSpalteAnzeigen);
    cbKursSpalteAnzeigen->setChecked(Dat.KursSpalteAnzeigen);
    cbKursArtSpalteAnzeigen->setChecked(Dat.KursArtSpalteAnzeigen);
    cbFixSpalteAnzeigen->setChecked(Dat.FixSpalteAnzeigen);
    cbAOSFZDLSpalteAnzeigen->setChecked(Dat.AOSFZdLAnzeigen);
    gbTeilleistungen->setChecked(Dat.TLSpaltenAnzeigen);
    cbTLBemSpaltenAnzeigen->setChecked(Dat.TLBemSpaltenAnzeigen);
    pTLSperrFarbe->setColor(ColorFromTColor(Dat.TLSperrFarbe));
    pNotenHGFarbe->setColor(ColorFromTColor(Dat.NotenHGFarbe));
    aseNotenFontSize->setValue(Dat.NotenFontSize);
    // A font that is not installed here stays the stored name until another one is picked.
    if (afsBildschirmFont->findText(Dat.BildschirmFont, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        afsBildschirmFont->insertItem(0, Dat.BildschirmFont);
    // Worked case: for a stored family not in the list, the first findText gives -1, the name is
    // inserted at 0, and this second findText returns 0, so it is selected. An installed name is
    // matched case-sensitively and selected where it stands.
    afsBildschirmFont->setCurrentIndex(
        afsBildschirmFont->findText(Dat.BildschirmFont, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbFixierteNichtAnzeigen->setChecked(Dat.FixierteNichtAnzeigen);
    pZeilenwechselFarbe->setColor(ColorFromTColor(Dat.ZeilenwechselFarbe));
    pMarkierungsBalkenFarbe->setColor(ColorFromTColor(Dat.MarkierungsbalkenFarbe));
    cbDoppelKlickFilter->setChecked(Dat.DoppelKlickFilter);
    cbLoeschenBestaetigen->setChecked(Dat.LoeschenBestaetigen);
    cbNotenSchnellEingeben->setChecked(Dat.NotenSchnellEingeben);
    cbNotenEingabeHilfe->setChecked(Dat.NotenEingabeHilfe);

    // The dialog itself takes the stored family at once, whatever the list ends up showing.
    QFont f = font();
    f.setFamily(Dat.BildschirmFont);
    setFont(f);
    QStringList names;
    GetDesignNames(names);
    // clear() and addItems() emit index changes, the first of them -1. m_loading is still true, so
    // none of them applies a design.
    aocbDesign->clear();
    aocbDesign->addItems(names);
    // A design the list does not have shows the default one, so "Speichern" stores a design
    // that exists.
    aocbDesign->setCurrentIndex(Dat.Design >= 0 && Dat.Design < aocbDesign->count() ? Dat.Design : DefDesign);
    // DesignBak keeps the stored number as it was, even one out of range that is shown as
    // DefDesign. ExecuteJQVPara restores exactly that number.
    DesignBak = Dat.Design;
    DesignWechsel = false;
    m_loading = false;
}

void TFJQVPara::StoreTo(TJQVDat &Dat) const
{
    Dat.PunktSpalteAnzeigen = cbPunkteSpalteAnzeigen->isChecked();
    Dat.FSSpaltenAnzeigen = cbFSSpaltenAnzeigen->isChecked();
    Dat.MSpalteAnzeigen = cbMSpalteAnzeigen->isChecked();
    Dat.KompSpalteAnzeigen = cbKompetenzSpalteAnzeigen->isChecked();
    Dat.ZuwSpalteAnzeigen = cbZuwSpalteAnzeigen->isChecked();
    Dat.FachBemSpalteAnzeigen = cbFachBemSpalteAnzeigen->isChecked();
    Dat.KursSpalteAnzeigen = cbKursSpalteAnzeigen->isChecked();
    Dat.KursArtSpalteAnzeigen = cbKursArtSpalteAnzeigen->isChecked();
    Dat.FixSpalteAnzeigen = cbFixSpalteAnzeigen->isChecked();
    Dat.AOSFZdLAnzeigen = cbAOSFZDLSpalteAnzeigen->isChecked();
    Dat.TLSpaltenAnzeigen = gbTeilleistungen->isChecked();
    Dat.TLBemSpaltenAnzeigen = cbTLBemSpaltenAnzeigen->isChecked();
    Dat.TLSperrFarbe = TColorFromColor(pTLSperrFarbe->color());
    Dat.NotenHGFarbe = TColorFromColor(pNotenHGFarbe->color());
    Dat.NotenFontSize = aseNotenFontSize->value();
    // Either the stored name kept by LoadFrom or a family picked since.
    Dat.BildschirmFont = afsBildschirmFont->currentText();
    // The list index, the same numbering that LoadFrom accepted and setDesign receives.
    Dat.Design = aocbDesign->currentIndex();
    Dat.FixierteNichtAnzeigen = cbFixierteNichtAnzeigen->isChecked();
    Dat.ZeilenwechselFarbe = TColorFromColor(pZeilenwechselFarbe->color());
    Dat.MarkierungsbalkenFarbe = TColorFromColor(pMarkierungsBalkenFarbe->color());
    Dat.DoppelKlickFilter = cbDoppelKlickFilter->isChecked();
    Dat.LoeschenBestaetigen = cbLoeschenBestaetigen->isChecked();
    Dat.NotenSchnellEingeben = cbNotenSchnellEingeben->isChecked();
    Dat.NotenEingabeHilfe = cbNotenEingabeHilfe->isChecked();
}

void TFJQVPara::Action_SaveExecute()
{
    // Accepted is the only result under which ExecuteJQVPara stores the controls.
    done(QDialog::Accepted);
}

void TFJQVPara::Action_AbortExecute()
{
    // Esc on an open list (font, design) is the teacher closing that list, not the dialog.
    if (m_listClosedByEsc)
        return;
    // An open popup, such as a list dropped down with the mouse, is closed first and the dialog
    // stays open; a second Esc then ends it.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    // The modal result Abort (3): not OK, so nothing is taken over.
    done(3);
}

void TFJQVPara::aocbDesignChange(int Index)
{
    // Skips the changes LoadFrom causes and the -1 of an emptied list.
    if (m_loading || Index < 0)
        return;
    setDesign(Index);
    // Written at once, so the Dat matches the design the program now shows. ExecuteJQVPara writes
    // the loaded number back if the dialog is not accepted.
    if (m_dat)
        m_dat->Design = Index;
    DesignWechsel = true;
    // Repaints the two group boxes under the new design.
    gbZusatzspalten->update();
    gbSonstiges->update();
}

void TFJQVPara::cbKompetenzSpalteAnzeigenClick(bool Checked)
{
    // Ticking competences while subject remarks are on undoes the click, so subject remarks stay.
    // The setChecked(false) emits toggled(false), which this handler ignores.
    if (Checked && cbFachBemSpalteAnzeigen->isChecked())
        cbKompetenzSpalteAnzeigen->setChecked(false);
}

void TFJQVPara::cbFachBemSpalteAnzeigenClick(bool Checked)
{
    // Mirror of the rule above: subject remarks cannot be ticked while competences are on.
    if (Checked && cbKompetenzSpalteAnzeigen->isChecked())
        cbFachBemSpalteAnzeigen->setChecked(false);
}

void TFJQVPara::ChooseColor(TColorPanel *Panel)
{
    QColor chosen;
    bool ok = false;
    if (colorHandler()) {
        // The handler fills chosen itself; returning true with an invalid colour still leaves the
        // panel unchanged.
        ok = colorHandler()(chosen);
    } else {
        // One dialog for the four panels; it keeps the last choice, not the panel's colour.
        if (!m_colorDialog)
            m_colorDialog = new QColorDialog(this);
        // Runs modally. On cancel, currentColor is still read, but ok is false, so nothing
        // changes.
        ok = m_colorDialog->exec() == QDialog::Accepted;
        chosen = m_colorDialog->currentColor();
    }
    if (ok && chosen.isValid())
        Panel->setColor(chosen);
}

bool ExecuteJQVPara(TJQVDat &Dat)
{
    // Parented to the active window, or top-level when there is none.
    TFJQVPara form(QApplication::activeWindow());
    form.setWindowTitle(GetProgKuerzel() + QStringLiteral(" - Einstellungen"));
    form.LoadFrom(Dat);
    // A handler returns the result in place of exec(); both paths get the dialog already loaded
    // from Dat.
    const int result = paraHandler() ? paraHandler()(form) : form.exec();
    // Only Accepted (1) stores. The Abort result 3, a rejected dialog or any other value from a
    // handler falls through.
    if (result == QDialog::Accepted) {
        form.StoreTo(Dat);
        return true;
    }
    // Only when a design was picked: the program wears the loaded design again, and Dat.Design,
    // which aocbDesignChange changed, gets it back. No other field of Dat was touched.
    if (form.DesignWechsel) {
        setDesign(form.DesignBak);
        Dat.Design = form.DesignBak;
    }
    return false;
}
