// The main window: the ribbon actions that open a side dialog, print, export, show the manual
// or the about box and update the program, and the grade keypad's link to the grade grid.

#include "forms/main/mJQVMain.h"

#include "core/JQVStart.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mAboutScreen.h"
#include "forms/dialogs/mFoerderMassnahmen.h"
#include "forms/dialogs/mJQVPara.h"
#include "forms/dialogs/mJQVWebUpdateWizard.h"
#include "forms/dialogs/mKlassenarbeiten.h"
#include "forms/dialogs/mLDImport.h"
#include "forms/dialogs/mNotenEingabeHilfe.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PrintPreview.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Forms.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

void TFJQV::Action_FoerdermassnahmenEditExecute()
{
    if (!RequireLoggedInFile())
        return;
    tLeistung L;
    if (!GetLeistung(asgLeistungsdaten->currentRow(), L))
        return;
    tFMMeta FMMeta;
    FMMeta.SchulnrEigner = -1;
    FMMeta.Schueler_ID = 0;
    FMMeta.S_GUID = L.S_GUID;
    FMMeta.SName = L.VorNachName;
    FMMeta.Klasse = L.Klasse;
    FMMeta.Jahr = JQVDat.LAPara.SchulJahr;
    FMMeta.Abschnitt = JQVDat.LAPara.Abschnitt;
    FMMeta.Fach = L.FachBez;
    FMMeta.Kurs = L.KurzBez;
    FMMeta.LName = JQVDat.Lehrer.Name;
    FMMeta.KLName = JQVDat.Lehrer.Name;
    FMMeta.Fach_ID = L.Fach_ID;
    FMMeta.Kurs_ID = -1;
    FMMeta.Lehrer_ID = JQVDat.Lehrer.ID;
    // The class teacher is the one who sees the class-teacher button.
    const QToolButton *KA = RibbonButton(Action_KlassenArbeitenEdit);
    FMMeta.KLehrer_ID = KA && !KA->isHidden() ? JQVDat.Lehrer.ID : -1;
    FMMeta.CanEdit = true;
    ExecuteFM(FMMeta, JQVDat.FoerderMassnahmenFenster, -1);
    // The dialog showed its hints in its own title; the main window's hints were never taken
    // away from it, so there is nothing to hand back.
}

void TFJQV::Action_KlassenArbeitenEditExecute()
{
    if (!RequireLoggedInFile())
        return;
    // Whether anything was written makes no difference here: the grade grid shows nothing of
    // the class-teacher data.
    ExecuteKA(JQVDat.LAPara.NoEdit.FZ);
}

void TFJQV::ConnectDialogActions()
{
    connect(Action_AboutShow, &QAction::triggered, this, &TFJQV::Action_AboutShowExecute);
    connect(Action_ModulUpdateCheck, &QAction::triggered, this, &TFJQV::Action_ModulUpdateCheckExecute);
    connect(Action_ManualShow, &QAction::triggered, this, &TFJQV::Action_ManualShowExecute);
    connect(Action_JQVParaEdit, &QAction::triggered, this, &TFJQV::Action_JQVParaEditExecute);
    connect(Action_EingabeHilfe, &QAction::triggered, this, &TFJQV::Action_EingabeHilfeExecute);
    connect(Action_LDPrint, &QAction::triggered, this, &TFJQV::Action_LDPrintExecute);
    connect(Action_LDExport, &QAction::triggered, this, &TFJQV::Action_LDExportExecute);
}

void TFJQV::Action_AboutShowExecute()
{
    TAbout About(this);
    About.RunUpdate = RunWebUpdate;
    ExecuteAbout(About);
}

void TFJQV::Action_ModulUpdateCheckExecute()
{
    // The update needs no about box: the wizard opens over the main window.
    RunWebUpdate(this);
}

void TFJQV::Action_ManualShowExecute()
{
    // The manual has no topics here; it is opened as a whole.
    const QString help = JQVDat.HelpPath + HelpFileName;
    if (QFileInfo(help).isFile())
        ShellOpen(help);
}

void TFJQV::Action_JQVParaEditExecute()
{
    if (!EndOpenEdit())
        return;
    if (!ExecuteJQVPara(JQVDat))
        return;
    // The window takes up the settings in the start-up's order (font, design, the grade file,
    // zoom), so that it looks as a fresh start with them does: the zoom fits every column and
    // row of the three grids anew, in the look the settings give now.
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont f = font();
        f.setFamily(JQVDat.BildschirmFont);
        setFont(f);
    }
    const QColor bar = ColorFromTColor(JQVDat.MarkierungsbalkenFarbe);
    for (grid::Grid *g : {asgLeistungsdaten, asgLeistungsgruppen, sgFachKompetenzen, sgASVBem})
        if (g)
            g->setActiveRowColor(bar);
    if (dmJQV)
        dmJQV->InitDesign(JQVDat.Design);
    // The new column settings take effect through a reload of the grade file; without a file the
    // teacher logged in to there is nothing to reload, and the next load applies them.
    if (HasLoggedInFile() && JQVDat.NotenDateiFN == JQVDat.LoginDateiFN)
        LoadNotendatei();
    else
        ShowAsAtStart();
}

void TFJQV::Action_EingabeHilfeExecute()
{
    // The keypad enters grades into a grade file.
    if (!RequireLoggedInFile())
        return;
    JQVDat.NotenEingabeHilfe = !JQVDat.NotenEingabeHilfe;
    UpdateNotenEingabeHilfe(-1);
}

void TFJQV::UpdateNotenEingabeHilfe(int RRI)
{
    if (!JQVDat.NotenEingabeHilfe) {
        ::CloseNotenEingabeHilfe();
        return;
    }
    if (RRI == -1)
        RRI = asgLeistungsdaten->currentRow();
    if (GetLeistungIndex(RRI) == -1)
        return;
    if (RRI > 0) {
        const QString name = asgLeistungsdaten->cell(2, RRI);
        const int noten = GetSpalte(QStringLiteral("Note"));
        ShowNotenEingabeHilfe(name, noten >= 0 ? asgLeistungsdaten->cell(noten, RRI) : QString());
        // A window manager may have activated the new keypad; the grade grid takes the keys.
        if (isVisible() && !isActiveWindow())
            activateWindow();
        asgLeistungsdaten->view()->setFocus();
    }
}

void TFJQV::CloseNotenEingabeHilfe()
{
    ::CloseNotenEingabeHilfe();
}

namespace {

LDPrintPreviewHandler &printPreviewHandler()
{
    static LDPrintPreviewHandler h;
    return h;
}

// One printer for the program's run, so the printer set-up is kept between previews.
QPrinter &ldPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// The columns that tell whose row it is: a printout or export too wide for one page repeats
// them on every further page of columns.
const QStringList &ldKeyColumns()
{
    static const QStringList keys{QStringLiteral("#"), QStringLiteral("Klasse"), QStringLiteral("Name")};
    return keys;
}

} // namespace

LDPrintPreviewHandler SetLDPrintPreviewHandler(LDPrintPreviewHandler Handler)
{
    return jet::exchangeHandler(printPreviewHandler(), std::move(Handler));
}

grid::PrintLayout LDPrintLayout()
{
    grid::PrintLayout L;
    L.title = QStringLiteral("JQV - Lerngruppen");
    L.dateFormat = QStringLiteral("dd.MM.yyyy");
    L.footerLeft = grid::PrintField::None;
    L.footerCenter = grid::PrintField::Page;
    L.footerRight = grid::PrintField::Date;
    L.cellFont = QFont(QStringLiteral("Arial"), 10);
    L.fixedFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    L.titleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    L.footerFont = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    L.centered = false;
    L.keyColumns = ldKeyColumns();
    return L;
}

void TFJQV::Action_LDPrintExecute()
{
    if (!RequireLoggedInFile())
        return;
    grid::PrintPreview Preview(*asgLeistungsdaten, &ldPrinter(), LDPrintLayout(), this);
    if (AdvPreviewBounds.width() > 0 && AdvPreviewBounds.height() > 0) {
        Preview.move(AdvPreviewBounds.topLeft());
        Preview.resize(AdvPreviewBounds.size());
    }
    if (printPreviewHandler())
        printPreviewHandler()(Preview);
    else
        Preview.exec();
    tFormular F;
    GetFormGeometry(F, &Preview);
    AdvPreviewBounds = QRect(F.L, F.T, F.W, F.H);
}

void TFJQV::Action_LDExportExecute()
{
    if (!RequireLoggedInFile())
        return;
    ExportGrid(*asgLeistungsdaten->exportSource(ldKeyColumns()), QLatin1Char(' '));
    WriteLProt(QStringLiteral("Datenexport: Leistungsdaten"));
}

void TFJQV::Action_LDImportExecute()
{
    // The import writes grades into the grade file.
    if (!RequireLoggedInFile())
        return;
    if (!EndOpenEdit())
        return;
    dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);

    // The rows the grade grid shows, in the order it shows them: the dialog prepares its rows
    // for pasted values from them, and a filtered grid must not hand over other pupils. Each
    // row hands over its grade row's stored values, not the texts shown for them (a course
    // taught to the whole group shows a course name it does not have), so every row finds
    // its own grade row again.
    const grid::Grid &G = *asgLeistungsdaten;
    QStringList slLD;
    for (int d = 1; d < G.shownRowCount(); ++d) {
        tLeistung L;
        GetLeistung(G.realRow(d), L);
        slLD << QStringList{L.Klasse, L.VorNachName, L.FachBez, L.KurzBez, L.Kursartkrz}.join(ListSep);
    }

    bool geschrieben = false;
    ExecuteLDImport(slLD, JQVDat.LDImportPara, JQVDat.LDImportFenster, &geschrieben);

    // The grid shows the values written, so no later action works on grades it does not show;
    // the teacher's filter stays.
    if (geschrieben) {
        const tLDFilterStand filter = GetLDFilterStand();
        LoadNotendatei();
        if (LD_Gelesen)
            SetLDFilterStand(filter);
    }
}
