/*
 * Shows and edits one pupil's support measures (tFoerderMassnahme): a list grid in the top pane of
 * a splitter, with the current measure's details as a form below it. dicFoerderMassnahmen, keyed
 * by GU_ID, holds the measures; the hidden 'G' column links each list row to its entry, and
 * ZeigeMassnahmeAlsFormular copies that entry into the form and into FM_akt. EnableEditContols
 * switches between view mode and edit mode. CheckEditModus runs before a row change, a new action
 * or closing, so that typed changes are saved or dropped first. Saving, creating and deleting go
 * to the file through dmJQV->EditFoerderMassnahme first, and touch the list and the dictionary
 * only when that succeeds.
 */
#include "forms/dialogs/mFoerderMassnahmen.h"

#include "core/JQVGridUtils.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/os/DateTime.h"
#include "platform/os/Guid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PlainTextLimit.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/DialogFrame.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <numeric>

namespace {

// While set, ExecuteFM hands the dialog to this hook instead of calling exec.
FoerderMassnahmenHandler g_handler;

// The window title prefix; the pupil's name follows it, and a status tip's text may follow that.
const QString kTitel = QStringLiteral("Fördermaßnahmen - ");

// The list's columns: code and title, in column order.
struct Spalte {
    QString Code;
    QString Titel;
};
// The titles become the grid's column headers, and CbH_1 finds a column through its title. The
// order sets the column numbers: L, K and G are columns 6 to 8, which SetUpasgFoerdermassnahmen
// hides.
const QList<Spalte> &Spalten()
{
    static const QList<Spalte> s = {
        {QStringLiteral("a"), QStringLiteral("angelegt am")},
        {QStringLiteral("S"), QStringLiteral("Schuljahr")},
        {QStringLiteral("F"), QStringLiteral("Fächer")},
        {QStringLiteral("Ü"), QStringLiteral("Überprüfung bis")},
        {QStringLiteral("N"), QStringLiteral("Näch. Ber.-Gespr.")},
        {QStringLiteral("A"), QStringLiteral("abg.")},
        {QStringLiteral("L"), QStringLiteral("Lehrkraft")},
        {QStringLiteral("K"), QStringLiteral("Klasse")},
        {QStringLiteral("G"), QStringLiteral("GU-ID")},
    };
    return s;
}

QString ShortDate(TDate D)
{
    // TDate counts days; os::fromDays turns the count into a date shown in the regional form.
    return os::Regional::formatDate(os::fromDays(D).date());
}

// Memo texts break their lines with CR LF in the file; the text boxes with LF.
QString ToBox(const QString &S)
{
    QString t = S;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}
QString FromBox(const QPlainTextEdit *E)
{
    QString t = E->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// Fills a group box with one text edit. Tab moves the focus on instead of typing a tab, and
// LimitToColumns later finds the PlainTextLimit attached here through PlainTextLimit::of.
QPlainTextEdit *TextBox(QGroupBox *Box)
{
    auto *layout = new QVBoxLayout(Box);
    layout->setContentsMargins(4, 2, 4, 4);
    auto *e = new QPlainTextEdit(Box);
    e->setTabChangesFocus(true);
    new ui::PlainTextLimit(*e);
    layout->addWidget(e);
    return e;
}

// The three groups of competences side by side, the diagnosis and the measure alike.
void threeBoxes(QGroupBox *Parent, QGroupBox *&A, QGroupBox *&B, QGroupBox *&C)
{
    // Only B stretches; FitTextGroups gives A and C fixed widths of a third of the window.
    auto *row = new QHBoxLayout(Parent);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    A = new QGroupBox(QStringLiteral("Inhaltliche prozessbezogene Kompetenzen"), Parent);
    B = new QGroupBox(QStringLiteral("Methodische Kompetenzen"), Parent);
    C = new QGroupBox(QStringLiteral("Lern- und Arbeitsverhalten"), Parent);
    row->addWidget(A);
    row->addWidget(B, 1);
    row->addWidget(C);
}

} // namespace

FoerderMassnahmenHandler SetFoerderMassnahmenHandler(FoerderMassnahmenHandler Handler)
{
    return jet::exchangeHandler(g_handler, std::move(Handler));
}

TfFM::TfFM(QWidget *Parent) : QDialog(Parent)
{
    const DialogFrame frame = BuildDialogFrame(this);
    setStatusTip(QStringLiteral("Liste aller Fördermaßnahmen"));
    // The text groups take fixed shares of the width; they must not keep the window from
    // becoming narrower.
    frame.layout->setSizeConstraint(QLayout::SetNoConstraint);
    atbSteuerung = frame.toolBar;

    // BuildToolBar needs the actions and SetUpList needs the grid from BuildPanes, so the steps
    // must run in this order.
    BuildActions();
    BuildToolBar();
    BuildPanes(frame.layout);
    SetUpList();

    // These are set before SetUpasgFoerdermassnahmen, which saves and restores UpdatingGrid.
    FensterIstAusgerichtet = false;
    UpdatingGrid = false;
    SetUpasgFoerdermassnahmen();
    // The dialog opens in view mode; ExecuteFM and FormActivate set view mode again once FMMeta,
    // and with it CanEdit, is known.
    EnableEditContols(false);

    // The dialog sees every key before its controls do.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfFM::BuildActions()
{
    // Each action's status tip shows in the window title through event and DisplayHint.
    auto action = [this](const QString &Caption, const QString &Hint) {
        auto *a = new QAction(Caption, this);
        a->setStatusTip(Hint);
        return a;
    };
    Action_FoerdermassnahmeSpeichern =
        action(QStringLiteral("Speichern"), QStringLiteral("Fördermaßnahme speichern"));
    Action_FordermassnameBearbeitenAbbrechen =
        action(QStringLiteral("Abbrechen"), QStringLiteral("Fördermaßnahme nicht speichern"));
    Action_FoerdermassnahmeAnlegen =
        action(QStringLiteral("Anlegen"), QStringLiteral("Neue Fördermaßnahme anlegen"));
    Action_FoerdermassnahmeBearbeiten =
        action(QStringLiteral("Bearbeiten"), QStringLiteral("Markierte Fördermaßnahme bearbeiten"));
    Action_FoerdermassnahmeLoeschen =
        action(QStringLiteral("Löschen"), QStringLiteral("Markierte Fördermaßnahme löschen"));
    Action_FoerdermassnahmenReload =
        action(QStringLiteral("Erneuern"), QStringLiteral("Fördermaßnahmen erneut aus Datenbank lesen"));
    Action_Close = action(QStringLiteral("Schließen"), QStringLiteral("Dialog Fördermaßnahmen schließen"));
    // Speichern returns a bool, so the action calls it through a lambda.
    connect(Action_FoerdermassnahmeSpeichern, &QAction::triggered, this, [this] { Speichern(); });
    connect(Action_FordermassnameBearbeitenAbbrechen, &QAction::triggered, this, &TfFM::BearbeitenAbbrechen);
    connect(Action_FoerdermassnahmeAnlegen, &QAction::triggered, this, &TfFM::Anlegen);
    connect(Action_FoerdermassnahmeBearbeiten, &QAction::triggered, this, &TfFM::Bearbeiten);
    connect(Action_FoerdermassnahmeLoeschen, &QAction::triggered, this, &TfFM::Loeschen);
    connect(Action_FoerdermassnahmenReload, &QAction::triggered, this, &TfFM::Erneuern);
    // Closing goes through closeEvent, which can refuse while an edit is pending.
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
}

void TfFM::BuildToolBar()
{
    btnSpeichern = AddToolBarButton(atbSteuerung, Action_FoerdermassnahmeSpeichern);
    btnAbbrechen = AddToolBarButton(atbSteuerung, Action_FordermassnameBearbeitenAbbrechen);
    btnAnlegen = AddToolBarButton(atbSteuerung, Action_FoerdermassnahmeAnlegen);
    btnBearbeiten = AddToolBarButton(atbSteuerung, Action_FoerdermassnahmeBearbeiten);
    btnLoeschen = AddToolBarButton(atbSteuerung, Action_FoerdermassnahmeLoeschen);
    btnErneuern = AddToolBarButton(atbSteuerung, Action_FoerdermassnahmenReload);
    btnSchliessen = AddToolBarButton(atbSteuerung, Action_Close);
    // Enter runs the default button; the key handler below does it, so no button takes
    // Enter away from a text box.
    btnSpeichern->setDefault(true);
    btnSchliessen->setDefault(true);
}

// The splitter's four panes from top to bottom: the list, the general details with the
// diagnosis, the measure, and the responsibilities with the next steps.
void TfFM::BuildPanes(QVBoxLayout *Layout)
{
    spFoerderMassnahmen = new QSplitter(Qt::Vertical, this);
    // No pane can be dragged down to zero height.
    spFoerderMassnahmen->setChildrenCollapsible(false);
    Layout->addWidget(spFoerderMassnahmen, 1);

    BuildListPane();
    BuildDetailsPane();
    BuildMeasurePane();
    BuildFollowUpPane();

    // Only the measure pane grows with the window; the other panes keep their height.
    spFoerderMassnahmen->setStretchFactor(0, 0);
    spFoerderMassnahmen->setStretchFactor(1, 0);
    spFoerderMassnahmen->setStretchFactor(2, 1); // "Maßnahme" takes the remaining height
    spFoerderMassnahmen->setStretchFactor(3, 0);
}

void TfFM::BuildListPane()
{
    gbFoerderMassnahmen = new QGroupBox(QStringLiteral("Fördermaßnahmen"));
    auto *listLayout = new QVBoxLayout(gbFoerderMassnahmen);
    listLayout->setContentsMargins(4, 2, 4, 4);
    asgFoerderMassnahmen = new grid::Grid(gbFoerderMassnahmen);
    listLayout->addWidget(asgFoerderMassnahmen);
    spFoerderMassnahmen->addWidget(gbFoerderMassnahmen);
}

// General details and the diagnosis share one pane of the splitter.
void TfFM::BuildDetailsPane()
{
    auto *pane2 = new QWidget;
    auto *pane2Layout = new QVBoxLayout(pane2);
    pane2Layout->setContentsMargins(0, 0, 0, 0);
    pane2Layout->setSpacing(2);
    gbAllgemein = new QGroupBox(QStringLiteral("Allgemeine Angaben"), pane2);
    gbAllgemein->setStatusTip(QStringLiteral("Allgemeine Angaben zur markierten Fördermaßnahme"));
    auto *general = new QGridLayout(gbAllgemein);
    general->setContentsMargins(4, 2, 4, 4);
    // Creates a captioned line edit in the general group; the grid placement follows below.
    auto field = [this](const QString &Caption, QLabel *&Label, QLineEdit *&Edit) {
        Label = new QLabel(Caption, gbAllgemein);
        Edit = new QLineEdit(gbAllgemein);
        Label->setBuddy(Edit);
    };
    field(QStringLiteral("Schuljahr"), lbSchuljahr, edSchuljahr);
    field(QStringLiteral("Klasse"), lbKlasse, edKlasse);
    field(QStringLiteral("Kurs"), lbKurs, edKurs);
    field(QStringLiteral("Lehrkraft"), lbLehrkraft, edLehrkraft);
    field(QStringLiteral("Angelegt am"), lbAngelegtAm, edAngelegtAm);
    field(QStringLiteral("Fach"), lbFach, edFach);
    auto *lbFaecher = new QLabel(QStringLiteral("Fördermaßnahmen betrifft folgende Fächer"), gbAllgemein);
    edFaecher = new QLineEdit(gbAllgemein);
    lbFaecher->setBuddy(edFaecher);
    // Of the line edits, only edFaecher can be edited, and only in edit mode.
    for (QLineEdit *e : {edSchuljahr, edKlasse, edKurs, edLehrkraft, edAngelegtAm, edFach})
        e->setReadOnly(true);
    // "Angelegt am" stands where "Klasse" would, beside "Schuljahr"; the hidden fields follow.
    general->addWidget(lbSchuljahr, 0, 0);
    general->addWidget(edSchuljahr, 0, 1);
    general->addWidget(lbAngelegtAm, 0, 2);
    general->addWidget(edAngelegtAm, 0, 3);
    general->addWidget(lbKlasse, 0, 4);
    general->addWidget(edKlasse, 0, 5);
    general->addWidget(lbKurs, 0, 6);
    general->addWidget(edKurs, 0, 7);
    general->addWidget(lbLehrkraft, 0, 8);
    general->addWidget(edLehrkraft, 0, 9);
    general->addWidget(lbFach, 0, 10);
    general->addWidget(edFach, 0, 11);
    general->addWidget(lbFaecher, 1, 0, 1, 2);
    general->addWidget(edFaecher, 1, 2, 1, 10);
    // These fields are hidden, yet ZeigeMassnahmeAlsFormular and ClearFormular still fill and
    // clear them.
    for (QWidget *w : {static_cast<QWidget *>(lbKlasse), static_cast<QWidget *>(edKlasse),
                       static_cast<QWidget *>(lbKurs), static_cast<QWidget *>(edKurs),
                       static_cast<QWidget *>(lbLehrkraft), static_cast<QWidget *>(edLehrkraft),
                       static_cast<QWidget *>(lbFach), static_cast<QWidget *>(edFach)})
        w->hide();
    pane2Layout->addWidget(gbAllgemein);

    gbDiagnose = new QGroupBox(QStringLiteral("Diagnose"), pane2);
    gbDiagnose->setStatusTip(QStringLiteral("Diagnose der markierten Fördermaßnahme"));
    threeBoxes(gbDiagnose, gbDiagInhalt, gbDiagMethodisch, gbDiagLernen);
    meInhaltl_Prozessbez_Komp = TextBox(gbDiagInhalt);
    meMethodische_Komp = TextBox(gbDiagMethodisch);
    meLern_Arbeitsverhalten = TextBox(gbDiagLernen);
    pane2Layout->addWidget(gbDiagnose, 1);
    spFoerderMassnahmen->addWidget(pane2);
}

void TfFM::BuildMeasurePane()
{
    gbMassnahme = new QGroupBox(QStringLiteral("Maßnahme"));
    gbMassnahme->setStatusTip(QStringLiteral("konkrete Fördermaßnahmen"));
    threeBoxes(gbMassnahme, gbMassnInhalt, gbMassnMethodisch, gbMassnLernen);
    meMassn_Inhaltl_Prozessbez_Komp = TextBox(gbMassnInhalt);
    meMassn_Methodische_Komp = TextBox(gbMassnMethodisch);
    meMassn_Lern_Arbeitsverhalten = TextBox(gbMassnLernen);
    spFoerderMassnahmen->addWidget(gbMassnahme);
}

// Who does what, and the dates of the next steps.
void TfFM::BuildFollowUpPane()
{
    auto *pane4 = new QWidget;
    auto *pane4Layout = new QVBoxLayout(pane4);
    pane4Layout->setContentsMargins(0, 0, 0, 0);
    pane4Layout->setSpacing(2);
    gbVerantwortlichkeit = new QGroupBox(QStringLiteral("Verantwortlichkeit"), pane4);
    gbVerantwortlichkeit->setStatusTip(
        QStringLiteral("Verantwortlichkeiten zur Umsetzung der Fördermaßnahme"));
    auto *resp = new QHBoxLayout(gbVerantwortlichkeit);
    resp->setContentsMargins(2, 2, 2, 2);
    resp->setSpacing(0);
    gbSchueler = new QGroupBox(QStringLiteral("Schüler"), gbVerantwortlichkeit);
    gbEltern = new QGroupBox(QStringLiteral("Eltern"), gbVerantwortlichkeit);
    resp->addWidget(gbSchueler, 1);
    resp->addWidget(gbEltern);
    meVerantwortlichkeit_Schueler = TextBox(gbSchueler);
    meVerantwortlichkeit_Eltern = TextBox(gbEltern);
    pane4Layout->addWidget(gbVerantwortlichkeit, 1);

    gbWeiteres = new QGroupBox(QStringLiteral("Weiteres Vorgehen"), pane4);
    gbWeiteres->setStatusTip(QStringLiteral("Angaben zum weiteren Vorgehen der markierten Fördermaßnahme"));
    auto *next = new QGridLayout(gbWeiteres);
    next->setContentsMargins(4, 2, 4, 4);
    // Places the caption on row 0 above its date edit on row 1, in the given column.
    auto dateField = [this, next](const QString &Caption, int Column) {
        auto *l = new QLabel(Caption, gbWeiteres);
        auto *d = new ui::DateEdit(gbWeiteres);
        l->setBuddy(d);
        next->addWidget(l, 0, Column);
        next->addWidget(d, 1, Column);
        return d;
    };
    // The time frame has one caption spanning two columns, over the start and end dates.
    auto *lbZeitrahmen = new QLabel(QStringLiteral("Zeitrahmen für Umsetzung"), gbWeiteres);
    next->addWidget(lbZeitrahmen, 0, 0, 1, 2);
    deZeitrahmen_von_Datum = new ui::DateEdit(gbWeiteres);
    deZeitrahmen_bis_Datum = new ui::DateEdit(gbWeiteres);
    next->addWidget(deZeitrahmen_von_Datum, 1, 0);
    next->addWidget(deZeitrahmen_bis_Datum, 1, 1);
    deUeberpruefung_Datum = dateField(QStringLiteral("Überprüfung bis"), 2);
    deNaechstes_Beratungsgespraech = dateField(QStringLiteral("Näch. Beratungsgespr."), 3);
    cbAbgeschlossen = new QCheckBox(QStringLiteral("Fördermaßnahme ist abgeschlossen"), gbWeiteres);
    next->addWidget(cbAbgeschlossen, 1, 4);
    // The empty column 5 takes the spare width and keeps the fields to the left.
    next->setColumnStretch(5, 1);
    pane4Layout->addWidget(gbWeiteres);
    spFoerderMassnahmen->addWidget(pane4);
}

void TfFM::SetUpList()
{
    grid::Grid &g = *asgFoerderMassnahmen;
    g.setRowColorRule(GetZeilenFarbe);
    g.setSortOnHeaderClick(true);
    // The date columns hold regional date text and sort as dates; every other column sorts as
    // text.
    g.setSortKindRule([this](int Column) {
        if (Column == CbH_1(QStringLiteral("a")) || Column == CbH_1(QStringLiteral("Ü")) ||
            Column == CbH_1(QStringLiteral("N")))
            return grid::SortKind::Date;
        return grid::SortKind::Text;
    });
    g.setCellCallback([this](grid::CellLook &L) {
        if (L.row > 0 && L.column == CbH_1(QStringLiteral("A")))
            L.style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    });
    // Before the current row changes, the grid asks CheckEditModus, which settles a pending edit
    // and answers false when the teacher cancels.
    g.setRowChangeHook([this](int, int) { return CheckEditModus(); });
    connect(&g, &grid::Grid::currentCellChanged, this, [this](int, int Row, int, int OldRow) {
        // Rebuilds set UpdatingGrid and show the form themselves; otherwise a newly current row
        // shows its measure.
        if (!UpdatingGrid && Row != OldRow)
            ZeigeMassnahmeAlsFormular(QStringLiteral("R"));
    });
    // The completion mark in the list only shows the stored value.
    connect(&g, &grid::Grid::checkBoxToggled, this, [this](int Column, int Row, bool Checked) {
        if (UpdatingGrid)
            return;
        // Resetting to the stored value toggles the box again, but then Checked equals Stored, so
        // it stops there.
        const tFoerderMassnahme *FM =
            dicFoerderMassnahmen.find(asgFoerderMassnahmen->cell(CbH_1(QStringLiteral("G")), Row));
        const bool Stored = FM && FM->EingabeFertig == QLatin1String("+");
        if (Checked != Stored)
            asgFoerderMassnahmen->setChecked(Column, Row, Stored);
    });
}

TfFM::~TfFM() = default;

// ---------------------------------------------------------------------------------------------
// The list

int TfFM::CbH_1(const QString &H) const
{
    // Returns -1 for an unknown code or for a title the grid does not hold.
    for (const Spalte &s : Spalten())
        if (s.Code == H)
            return asgFoerderMassnahmen->findColumn(s.Titel);
    return -1;
}

// Clears the grid down to the titles plus data rows for the dictionary, at least one empty one.
// UpdatingGrid stays on while rebuilding and is restored afterwards, so a caller that set it keeps
// it set.
void TfFM::SetUpasgFoerdermassnahmen()
{
    grid::Grid &g = *asgFoerderMassnahmen;
    const bool wasUpdating = UpdatingGrid;
    UpdatingGrid = true;
    g.beginUpdate();
    g.showAllColumns();
    g.setColumnCount(int(Spalten().size()));
    g.setRowCount(std::max<int>(2, int(dicFoerderMassnahmen.size()) + 1));
    g.clearCells();
    g.setFixedColumns(0);
    g.setFixedRows(1);
    for (int c = 0; c < Spalten().size(); ++c)
        g.setCell(c, 0, Spalten()[c].Titel);
    g.endUpdate();
    // Teacher, class and GU-ID stay hidden; the GU-ID cells still hold the keys that rows are
    // looked up by.
    for (int c = 6; c <= 8; ++c)
        g.setColumnHidden(c, true);
    g.setRowSelect(true);
    g.setEditable(false);
    g.autoSizeColumns(4);
    UpdatingGrid = wasUpdating;
}

void TfFM::ZeigeasgFoerdermassnahme(int R, const tFoerderMassnahme &FM)
{
    grid::Grid &g = *asgFoerderMassnahmen;
    // Writes one measure into row R; a code whose column is missing is skipped.
    auto set = [&](const char *Code, const QString &Text) {
        const int c = CbH_1(QString::fromUtf8(Code));
        if (c >= 0)
            g.setCell(c, R, Text);
    };
    // 0 stands for no date: the review and meeting columns stay empty then, while the creation
    // date is always written.
    auto date = [](TDate D) { return D == 0 ? QString() : ShortDate(D); };
    set("a", ShortDate(FM.DatumAngelegt));
    set("S", QString::number(FM.Jahr) + QLatin1Char(' ') + QString::number(FM.Abschnitt));
    set("F", FM.Faecher);
    set("Ü", date(FM.Ueberpruefung_Datum));
    set("N", date(FM.Naechstes_Beratungsgespraech));
    set("L", FM.Lehrer);
    set("K", FM.Klasse);
    set("G", FM.GU_ID);
    const int a = CbH_1(QStringLiteral("A"));
    if (a >= 0) {
        const bool wasUpdating = UpdatingGrid;
        UpdatingGrid = true;
        // The check box is replaced rather than set, with UpdatingGrid on, so the toggle handler
        // does not reset it.
        g.removeCheckBox(a, R);
        g.addCheckBox(a, R, FM.EingabeFertig == QLatin1String("+"));
        UpdatingGrid = wasUpdating;
    }
}

void TfFM::ZeigeasgFoerdermassnahmen()
{
    grid::Grid &g = *asgFoerderMassnahmen;
    const bool wasUpdating = UpdatingGrid;
    UpdatingGrid = true;
    SetUpasgFoerdermassnahmen();
    g.beginUpdate();
    int R = 1;
    // Rows follow the order of dicFoerderMassnahmen.keys(); the first data row becomes current
    // below without a form update, because UpdatingGrid is on.
    for (const QString &Key : dicFoerderMassnahmen.keys())
        ZeigeasgFoerdermassnahme(R++, *dicFoerderMassnahmen.find(Key));
    g.endUpdate();
    g.autoSizeColumns(4);
    g.setCurrentCell(0, 1);
    UpdatingGrid = wasUpdating;
}

bool TfFM::MarkiereasgFoerdermassnahme(const QString &GU_ID)
{
    grid::Grid &g = *asgFoerderMassnahmen;
    const int G = CbH_1(QStringLiteral("G"));
    if (G < 0)
        return false;
    // Searches only the rows a filter leaves shown, so a hidden or missing measure gives false.
    // The row change runs with UpdatingGrid on, so the form is not reloaded.
    for (int d = 1; d < g.shownRowCount(); ++d) {
        const int row = g.realRow(d);
        if (g.cell(G, row) == GU_ID) {
            const bool wasUpdating = UpdatingGrid;
            UpdatingGrid = true;
            g.setCurrentCell(std::max(0, g.currentColumn()), row);
            UpdatingGrid = wasUpdating;
            return true;
        }
    }
    return false;
}

bool TfFM::UpdateasgFoerdermassnahme(const QString &GU_ID, const tFoerderMassnahme &FM)
{
    // Rewrites the current row, which MarkiereasgFoerdermassnahme has just made the measure's row.
    // The dictionary entry is replaced only if it exists; an unknown GU_ID adds nothing.
    if (!MarkiereasgFoerdermassnahme(GU_ID))
        return false;
    ZeigeasgFoerdermassnahme(asgFoerderMassnahmen->currentRow(), FM);
    asgFoerderMassnahmen->autoSizeColumns(4);
    FM_akt = FM;
    if (dicFoerderMassnahmen.contains(GU_ID))
        dicFoerderMassnahmen.insert(GU_ID, FM);
    return true;
}

void TfFM::InsertasgFoerdermassnahme(const tFoerderMassnahme &FM)
{
    grid::Grid &g = *asgFoerderMassnahmen;
    const bool wasUpdating = UpdatingGrid;
    UpdatingGrid = true;
    int R = 1;
    // An empty list holds one blank placeholder row (see SetUpasgFoerdermassnahmen); the first
    // measure fills that row instead of adding one.
    const bool emptyList = g.rowCount() == 2 && g.cell(CbH_1(QStringLiteral("G")), 1).isEmpty();
    if (!emptyList) {
        R = g.rowCount();
        g.setRowCount(R + 1);
    }
    ZeigeasgFoerdermassnahme(R, FM);
    dicFoerderMassnahmen.insert(FM.GU_ID, FM);
    g.autoSizeColumns(4);
    g.setCurrentCell(std::max(0, g.currentColumn()), R);
    UpdatingGrid = wasUpdating;
    // Runs after UpdatingGrid is restored, and shows the measure by its key rather than by the
    // current row.
    ZeigeMassnahmeAlsFormular(FM.GU_ID);
}

bool TfFM::DeleteasgFoerdermassnahme(const QString &GU_ID)
{
    // After the row is removed, the cursor stays at the same shown position, or moves to the last
    // shown row when the deleted row was last. With three data rows and the third deleted, R is 3
    // and rowCount drops to 3, so row 2 is used. An emptied dictionary brings back the placeholder
    // row.
    if (!MarkiereasgFoerdermassnahme(GU_ID))
        return false;
    grid::Grid &g = *asgFoerderMassnahmen;
    const bool wasUpdating = UpdatingGrid;
    UpdatingGrid = true;
    const int R = g.currentRow();
    g.removeRow(R);
    dicFoerderMassnahmen.remove(GU_ID);
    if (dicFoerderMassnahmen.isEmpty()) {
        SetUpasgFoerdermassnahmen();
        g.setCurrentCell(0, 1);
    } else {
        const int shown = std::min(g.displayRow(std::min(R, g.rowCount() - 1)), g.shownRowCount() - 1);
        g.setCurrentCell(std::max(0, g.currentColumn()), g.realRow(std::max(1, shown)));
        g.autoSizeColumns(4);
    }
    UpdatingGrid = wasUpdating;
    // The form shows whichever measure is now current, or stays empty.
    ZeigeMassnahmeAlsFormular(QStringLiteral("R"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The form

void TfFM::ClearFormular()
{
    for (QLineEdit *e : {edSchuljahr, edKlasse, edKurs, edLehrkraft, edAngelegtAm, edFach, edFaecher})
        e->clear();
    for (QPlainTextEdit *t : Texte())
        t->clear();
    for (ui::DateEdit *d : Daten())
        d->setDays(0);
    cbAbgeschlossen->setChecked(false);
}

// Paired index by index with FoerderMassnahmeTexte, which must list the texts in the same order,
// in ZeigeMassnahmeAlsFormular, GetMassnahme and MassnahmeGeaendert.
QList<QPlainTextEdit *> TfFM::Texte() const
{
    // In the order of the change test: diagnosis, measures, parents, pupil.
    return {meInhaltl_Prozessbez_Komp,       meMethodische_Komp,           meLern_Arbeitsverhalten,
            meMassn_Inhaltl_Prozessbez_Komp, meMassn_Methodische_Komp,     meMassn_Lern_Arbeitsverhalten,
            meVerantwortlichkeit_Eltern,     meVerantwortlichkeit_Schueler};
}

// Paired in the same way with FoerderMassnahmeDaten: start, end, review, next meeting.
QList<ui::DateEdit *> TfFM::Daten() const
{
    return {deZeitrahmen_von_Datum, deZeitrahmen_bis_Datum, deUeberpruefung_Datum,
            deNaechstes_Beratungsgespraech};
}

void TfFM::ZeigeMassnahmeAlsFormular(const QString &GU_ID)
{
    // 'R' stands for the measure of the current row. FM_akt loses its GU_ID first, so when no
    // measure is found the form stays empty and Bearbeiten and Loeschen refuse.
    QString Key = GU_ID;
    if (Key == QLatin1String("R")) {
        const int row = asgFoerderMassnahmen->currentRow();
        Key = row >= 1 ? asgFoerderMassnahmen->cell(CbH_1(QStringLiteral("G")), row) : QString();
    }
    ClearFormular();
    FM_akt.GU_ID.clear();
    const tFoerderMassnahme *Found = dicFoerderMassnahmen.find(Key);
    if (!Found)
        return;
    FM_akt = *Found;
    // A copy, since FoerderMassnahmeTexte and FoerderMassnahmeDaten hand out pointers into a
    // non-const measure.
    tFoerderMassnahme FM = FM_akt;
    edSchuljahr->setText(QString::number(FM.Jahr) + QLatin1Char('/') + QString::number(FM.Abschnitt));
    edKlasse->setText(FM.Klasse);
    edKurs->setText(FM.Kurs);
    edLehrkraft->setText(FM.Lehrer);
    edFach->setText(FM.Fach);
    edAngelegtAm->setText(ShortDate(FM.DatumAngelegt));
    edFaecher->setText(FM.Faecher);
    const QList<QString *> T = FoerderMassnahmeTexte(FM);
    const QList<QPlainTextEdit *> Boxes = Texte();
    for (int i = 0; i < Boxes.size(); ++i)
        ui::PlainTextLimit::setText(*Boxes[i], ToBox(*T[i]));
    const QList<TDate *> D = FoerderMassnahmeDaten(FM);
    const QList<ui::DateEdit *> Fields = Daten();
    for (int i = 0; i < Fields.size(); ++i)
        Fields[i]->setDays(*D[i]);
    cbAbgeschlossen->setChecked(FM.EingabeFertig == QLatin1String("+"));
}

void TfFM::GetMassnahme(tFoerderMassnahme &FM) const
{
    // Overwrites only what the form can edit: the subjects, the eight texts, the four dates and
    // the completion mark ('+' or '-'). IDs, names and the GU_ID stay as FM has them.
    FM.Faecher = edFaecher->text();
    const QList<QString *> T = FoerderMassnahmeTexte(FM);
    const QList<QPlainTextEdit *> Boxes = Texte();
    for (int i = 0; i < Boxes.size(); ++i)
        *T[i] = FromBox(Boxes[i]);
    const QList<TDate *> D = FoerderMassnahmeDaten(FM);
    const QList<ui::DateEdit *> Fields = Daten();
    for (int i = 0; i < Fields.size(); ++i)
        *D[i] = Fields[i]->days();
    FM.EingabeFertig = cbAbgeschlossen->isChecked() ? QStringLiteral("+") : QStringLiteral("-");
}

bool TfFM::MassnahmeGeaendert(const tFoerderMassnahme &FM) const
{
    // Reads the form into a copy of FM and compares the copy with FM: subjects, texts, dates, then
    // the completion mark.
    tFoerderMassnahme Form = FM;
    GetMassnahme(Form);
    if (Form.Faecher != FM.Faecher)
        return true;
    // A second copy, because FoerderMassnahmeTexte needs a non-const measure.
    tFoerderMassnahme Stored = FM;
    const QList<QString *> A = FoerderMassnahmeTexte(Form);
    const QList<QString *> B = FoerderMassnahmeTexte(Stored);
    for (int i = 0; i < A.size(); ++i)
        if (*A[i] != *B[i])
            return true;
    const QList<TDate *> DA = FoerderMassnahmeDaten(Form);
    const QList<TDate *> DB = FoerderMassnahmeDaten(Stored);
    for (int i = 0; i < DA.size(); ++i)
        if (*DA[i] != *DB[i])
            return true;
    return cbAbgeschlossen->isChecked() != (FM.EingabeFertig == QLatin1String("+"));
}

void TfFM::EnableEditContols(bool E)
{
    // E true means edit mode. The four view actions and their buttons are enabled only outside
    // edit mode, and only when FMMeta.CanEdit is set. Save and Cancel show only while editing, and
    // Close only outside it.
    EditModus = E;
    const bool ViewActions = !E && FMMeta.CanEdit;
    for (QAction *a : {Action_FoerdermassnahmeAnlegen, Action_FoerdermassnahmeBearbeiten,
                       Action_FoerdermassnahmeLoeschen, Action_FoerdermassnahmenReload})
        a->setEnabled(ViewActions);
    for (QPushButton *b : {btnAnlegen, btnBearbeiten, btnLoeschen, btnErneuern})
        b->setEnabled(ViewActions);
    // A toolbar shows and hides its widgets through their actions; a hidden widget alone would
    // leave its gap.
    auto show = [this](QPushButton *B, bool Shown) {
        for (QAction *a : atbSteuerung->actions())
            if (atbSteuerung->widgetForAction(a) == B)
                a->setVisible(Shown);
    };
    show(btnSpeichern, E);
    show(btnAbbrechen, E);
    show(btnSchliessen, !E);
    edFaecher->setReadOnly(!E);
    for (QPlainTextEdit *t : Texte())
        t->setReadOnly(!E);
    for (ui::DateEdit *d : Daten())
        d->setReadOnly(!E);
    cbAbgeschlossen->setEnabled(E);
}

bool TfFM::WaehleFach(int &FID, int &KID, int &LID, QString &Fach, QString &Kurs, QString &LName) const
{
    // Takes the subject, course and teacher from FMMeta and always returns true.
    FID = FMMeta.Fach_ID;
    KID = FMMeta.Kurs_ID;
    LID = FMMeta.Lehrer_ID;
    Fach = FMMeta.Fach;
    Kurs = FMMeta.Kurs;
    LName = FMMeta.LName;
    return true;
}

void TfFM::ClearFoerderMassnahme(tFoerderMassnahme &FM)
{
    // -1 marks an ID as unset; both flags start as '-'.
    FM = tFoerderMassnahme();
    FM.Fach_ID = -1;
    FM.Lehrer_ID = -1;
    FM.Kurs_ID = -1;
    FM.Leistung_ID = -1;
    FM.EingabeFertig = QStringLiteral("-");
    FM.Abgeschlossen = QStringLiteral("-");
}

void TfFM::ProtFM(const tFoerderMassnahme &FM, QChar Mode)
{
    // '+' means create, '-' delete and 'e' edit; any other mode gives an empty mode text. The line
    // goes to the change log.
    QString ModeText;
    if (Mode == QLatin1Char('+'))
        ModeText = QStringLiteral("Aufnehmen:");
    else if (Mode == QLatin1Char('-'))
        ModeText = QStringLiteral("Löschen: ");
    else if (Mode == QLatin1Char('e'))
        ModeText = QStringLiteral("Bearbeiten: ");
    WriteLProtAenderungen({QStringLiteral("Fördermaßnahme: ") + ModeText + QLatin1Char(' ') +
                           QStringLiteral("Fach: ") + FM.Fach + QLatin1Char(' ') +
                           QStringLiteral("Fächer: ") + FM.Faecher + QLatin1Char(' ') +
                           QStringLiteral("LK: ") + FM.Lehrer});
}

bool TfFM::BenutzerDarfFMBearbeiten(const tFoerderMassnahme &) const
{
    // The measure itself is not looked at; FMMeta.CanEdit decides for every measure.
    return FMMeta.CanEdit;
}

bool TfFM::CheckEditModus()
{
    // True lets the caller go on, and false keeps the edit open. If nothing changed or the answer
    // is No, the edit is dropped and the form reloaded; Yes gives the result of the save; any
    // other answer gives false.
    if (!EditModus)
        return true;
    if (MassnahmeGeaendert(FM_akt)) {
        const int Answer = ShowMsg(QStringLiteral("Fördermaßnahme wurde geändert - Speichern?!"),
                                   MsgKind::Question, MsgButton::YesNoCancel);
        if (Answer == MsgResult::Yes)
            return Speichern(); // a save the file refused keeps what was typed
        if (Answer != MsgResult::No)
            return false;
    }
    BearbeitenAbbrechen();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The actions

bool TfFM::Speichern()
{
    // Outside edit mode the form cannot hold typed values (Ctrl+S works there too).
    if (EditModus && MassnahmeGeaendert(FM_akt)) {
        // The typed values go into a copy: FM_akt keeps the stored measure until the file has
        // taken the new one.
        tFoerderMassnahme FM = FM_akt;
        GetMassnahme(FM);
        // Without the data module, or when the write is refused, the form keeps the typed values
        // and edit mode stays on.
        if (!dmJQV || !dmJQV->EditFoerderMassnahme(FM, QLatin1Char('e')))
            return false;
        FM_akt = FM;
        ProtFM(FM_akt, QLatin1Char('e'));
        // The list row and the dictionary entry change only after the file has taken the measure.
        UpdateasgFoerdermassnahme(FM_akt.GU_ID, FM_akt);
    }
    // This is also reached outside edit mode or without changes, where it only leaves edit mode.
    EnableEditContols(false);
    asgFoerderMassnahmen->view()->setFocus();
    return true;
}

void TfFM::BearbeitenAbbrechen()
{
    // Drops the typed values by reloading the current row's measure from the dictionary.
    EnableEditContols(false);
    ZeigeMassnahmeAlsFormular(QStringLiteral("R"));
    asgFoerderMassnahmen->view()->setFocus();
}

void TfFM::Anlegen()
{
    // Builds a new measure for the pupil in FMMeta, stores it in the file, adds it to the list and
    // opens it for editing.
    if (!CheckEditModus() || !FMMeta.CanEdit)
        return;
    tFoerderMassnahme FM;
    ClearFoerderMassnahme(FM);
    FM.GU_ID = os::newGuidText();
    FM.Schueler_ID = FMMeta.Schueler_ID;
    FM.S_GUID = FMMeta.S_GUID;
    FM.SchulnrEigner = FMMeta.SchulnrEigner;
    FM.Klasse = FMMeta.Klasse;
    FM.Jahr = FMMeta.Jahr;
    FM.Abschnitt = FMMeta.Abschnitt;
    // Today at midnight, as a day count.
    FM.DatumAngelegt = os::toDays(QDateTime(os::Clock::now().date(), QTime(0, 0)));

    bool Fachbezogen = true;
    // When a class teacher ID is set, the teacher chooses. 'Allgemein' (FirstCustom) assigns the
    // class teacher and no subject, 'Fachbezogen' (FirstCustom + 1) goes on below, and any other
    // answer cancels.
    if (FMMeta.KLehrer_ID != -1) {
        const int Answer =
            ShowMsgButtons(QStringLiteral("Konferenzmodul"), QStringLiteral("Fördermaßnahme anlegen"),
                           QStringLiteral("Allgemein oder Fachbezogen?"), MsgKind::Question,
                           QStringLiteral("Allgemein,Fachbezogen,abbrechen"), {}, 0, 0);
        if (Answer == MsgResult::FirstCustom) {
            Fachbezogen = false;
            FM.Lehrer_ID = FMMeta.KLehrer_ID;
            FM.Lehrer = FMMeta.KLName;
            FM.Fach_ID = -1;
        } else if (Answer != MsgResult::FirstCustom + 1) {
            return;
        }
    }
    // A subject-related measure takes the subject, course and teacher from WaehleFach, and the
    // subject's name goes into Faecher.
    if (Fachbezogen) {
        int FID = 0, KID = 0, LID = 0;
        QString Fach, Kurs, LName;
        WaehleFach(FID, KID, LID, Fach, Kurs, LName);
        FM.Fach_ID = FID;
        FM.Kurs_ID = KID;
        FM.Lehrer_ID = LID;
        FM.Lehrer = LName;
        FM.Kurs = FMMeta.Kurs;
        FM.Faecher = Fach;
    }
    // Nothing is added when the file refuses the new measure.
    if (!dmJQV || !dmJQV->EditFoerderMassnahme(FM, QLatin1Char('+')))
        return;
    ProtFM(FM, QLatin1Char('+'));
    InsertasgFoerdermassnahme(FM);
    EnableEditContols(true);
    edFaecher->setFocus();
}

void TfFM::Bearbeiten()
{
    // Needs a shown measure (FM_akt with a GU_ID) and edit rights.
    if (!CheckEditModus() || FM_akt.GU_ID.isEmpty() || !BenutzerDarfFMBearbeiten(FM_akt))
        return;
    EnableEditContols(true);
    edFaecher->setFocus();
}

void TfFM::Loeschen()
{
    if (!CheckEditModus() || FM_akt.GU_ID.isEmpty() || !BenutzerDarfFMBearbeiten(FM_akt))
        return;
    // Only Yes deletes.
    if (ShowMsg(QStringLiteral("Fördermaßnahme löschen?"), MsgKind::Question, MsgButton::YesNoCancel) !=
        MsgResult::Yes)
        return;
    // A copy, because DeleteasgFoerdermassnahme reloads the form and with it FM_akt.
    const tFoerderMassnahme FM = FM_akt;
    if (!dmJQV || !dmJQV->EditFoerderMassnahme(FM, QLatin1Char('-')))
        return;
    ProtFM(FM, QLatin1Char('-'));
    DeleteasgFoerdermassnahme(FM.GU_ID);
}

void TfFM::Erneuern()
{
    if (!CheckEditModus())
        return;
    // Without the data module, the current dictionary is shown again unchanged.
    if (dmJQV)
        dmJQV->GetDicFoerderMassnahmen(dicFoerderMassnahmen, FMMeta.S_GUID);
    ZeigeasgFoerdermassnahmen();
    ZeigeMassnahmeAlsFormular(QStringLiteral("R"));
}

// ---------------------------------------------------------------------------------------------
// Window events

void TfFM::DisplayHint(const QString &Hint)
{
    // A status tip of the form 'short|long' shows the part after the first '|'; other tips show
    // whole.
    const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
    setWindowTitle(kTitel + FMMeta.SName + QStringLiteral(" - ") + (bar >= 0 ? Hint.mid(bar + 1) : Hint));
}

void TfFM::FormActivate()
{
    // Runs once: both the window's activation and the queued call from showEvent lead here.
    if (FensterIstAusgerichtet)
        return;
    FensterIstAusgerichtet = true;
    ApplyAufteilung(); // the window is laid out by now
    // Reads the measures and fills the list and the form only now, when FMMeta is set.
    Erneuern();
    EnableEditContols(false);
    setWindowTitle(kTitel + FMMeta.SName);
    asgFoerderMassnahmen->view()->setFocus();
}

bool TfFM::event(QEvent *Event)
{
    // Status tips become the window title and are not passed on.
    if (Event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent *>(Event)->tip());
        return true;
    }
    if (Event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(Event);
}

void TfFM::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The fixed group widths follow the window's width from the first show on.
    FitTextGroups();
    // Activation may come late or not at all (another window keeps the focus); the measures
    // are read once the window is up either way.
    QMetaObject::invokeMethod(this, &TfFM::FormActivate, Qt::QueuedConnection);
}

QList<QGroupBox *> TfFM::AufteilungBoxes() const
{
    // In splitter pane order; ExecuteFM pairs these boxes with Fenster.Aufteilung[1] to [4].
    return {gbFoerderMassnahmen, gbDiagnose, gbMassnahme, gbVerantwortlichkeit};
}

void TfFM::ApplyAufteilung()
{
    // m_aufteilung holds stored box heights, each applied once per dialog. For example, a pane 200
    // high holding a box 180 high, with 240 stored, becomes 260. The measure pane gets the rest of
    // the total, at least 1.
    if (m_aufteilungApplied)
        return;
    m_aufteilungApplied = true;
    // Lays the window out first, so that sizes() and the box heights are the real ones.
    if (layout())
        layout()->activate();
    QList<int> Sizes = spFoerderMassnahmen->sizes();
    const QList<QGroupBox *> Boxes = AufteilungBoxes();
    // Without exactly four panes, the stored split is dropped.
    if (Sizes.size() != Boxes.size())
        return;
    const int Total = std::accumulate(Sizes.begin(), Sizes.end(), 0);
    // A pane may hold more than its box; it grows or shrinks by the box's difference. The pane
    // of "Maßnahme" takes what is left of the height.
    for (int i : {0, 1, 3}) {
        const int H = i < m_aufteilung.size() ? m_aufteilung[i] : 0;
        if (H > 0)
            Sizes[i] = std::max(1, Sizes[i] + H - Boxes[i]->height());
    }
    Sizes[2] = std::max(1, Total - Sizes[0] - Sizes[1] - Sizes[3]);
    spFoerderMassnahmen->setSizes(Sizes);
}

void TfFM::FitTextGroups()
{
    // Integer division: at width 901 the outer groups get 300 each and the parents' group 450; the
    // middle group and the pupil's group take what is left.
    const int W = width();
    for (QGroupBox *b : {gbDiagInhalt, gbDiagLernen, gbMassnInhalt, gbMassnLernen})
        b->setFixedWidth(W / 3);
    gbEltern->setFixedWidth(W / 2);
}

void TfFM::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    FitTextGroups();
}

void TfFM::closeEvent(QCloseEvent *Event)
{
    // A pending edit the teacher does not settle keeps the dialog open.
    if (!CheckEditModus()) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

bool TfFM::HandleKey(QKeyEvent *Event, QObject *Target)
{
    // Only Shift, Ctrl and Alt count, so keypad Enter counts as plain Enter.
    const auto Mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int Key = Event->key();
    if (Mods == Qt::ControlModifier) {
        // The keys work while their buttons are disabled or hidden: each action checks its
        // own conditions.
        switch (Key) {
        case Qt::Key_S:
            Speichern();
            return true;
        case Qt::Key_A:
            Anlegen();
            return true;
        case Qt::Key_B:
            Bearbeiten();
            return true;
        case Qt::Key_L:
            Loeschen();
            return true;
        default:
            return false;
        }
    }
    if (Mods != Qt::NoModifier)
        return false;
    if (Key == Qt::Key_F5) {
        Erneuern();
        return true;
    }
    if (Key == Qt::Key_Escape) {
        // Esc discards the edit; it never closes the dialog.
        BearbeitenAbbrechen();
        return true;
    }
    // Enter in a text box is a line break; elsewhere it saves in edit mode and closes the dialog
    // in view mode.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (qobject_cast<QPlainTextEdit *>(Target))
            return false; // a line break in the text
        if (EditModus)
            Speichern();
        else
            close();
        return true;
    }
    return false;
}

bool TfFM::eventFilter(QObject *Watched, QEvent *Event)
{
    // KeyPressFor picks the key presses this dialog should see; every other event goes on
    // unchanged.
    if (QKeyEvent *Key = KeyPressFor(this, Watched, Event); Key && HandleKey(Key, Watched))
        return true;
    return QDialog::eventFilter(Watched, Event);
}

void TfFM::keyPressEvent(QKeyEvent *Event)
{
    if (HandleKey(Event, focusWidget()))
        return;
    QDialog::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Every editable text takes no more than its column holds, as the table defines it, so that a
// save is never refused for the length of what was typed.
void LimitToColumns(TfFM &Form)
{
    if (!dmJQV)
        return;
    const db::Connection &Con = dmJQV->conGVQ;
    const QString Table = QStringLiteral("Foerdermassnahmen");
    const int Faecher = Con.textFieldSize(Table, QStringLiteral("Faecher"));
    // When the size is not positive, the subjects field allows 32767 characters.
    Form.edFaecher->setMaxLength(Faecher > 0 ? Faecher : 32767);
    const QList<QPair<QPlainTextEdit *, const char *>> Boxes = {
        {Form.meInhaltl_Prozessbez_Komp, "Inhaltl_Prozessbez_Komp"},
        {Form.meMethodische_Komp, "Methodische_Komp"},
        {Form.meLern_Arbeitsverhalten, "Lern_Arbeitsverhalten"},
        {Form.meMassn_Inhaltl_Prozessbez_Komp, "Massn_Inhaltl_Prozessbez_Komp"},
        {Form.meMassn_Methodische_Komp, "Massn_Methodische_Komp"},
        {Form.meMassn_Lern_Arbeitsverhalten, "Massn_Lern_Arbeitsverhalten"},
        {Form.meVerantwortlichkeit_Eltern, "Verantwortlichkeit_Eltern"},
        {Form.meVerantwortlichkeit_Schueler, "Verantwortlichkeit_Schueler"}};
    // Each text box's limit comes straight from its column's size.
    for (const auto &[Box, Column] : Boxes)
        if (ui::PlainTextLimit *Limit = ui::PlainTextLimit::of(*Box))
            Limit->setMaximum(Con.textFieldSize(Table, QString::fromLatin1(Column)));
}

} // namespace

void ExecuteFM(const tFMMeta &FMMeta, tFormular &Fenster, int KM2SI)
{
    // Runs the dialog for the measures FMMeta names, placed and split as Fenster holds them.
    TfFM Form;
    Form.move(Fenster.L, Fenster.T);
    if (Fenster.W > 0 && Fenster.H > 0)
        Form.resize(Fenster.W, Fenster.H);
    // Fenster.Aufteilung counts from 1; indices 1 to 4 are the list, diagnosis, measure and
    // responsibility boxes.
    Form.SetAufteilung(
        {Fenster.Aufteilung[1], Fenster.Aufteilung[2], Fenster.Aufteilung[3], Fenster.Aufteilung[4]});
    Form.FMMeta = FMMeta;
    Form.KM2SI = KM2SI;
    // Needs dmJQV for the column sizes; without it, no limits are set here.
    LimitToColumns(Form);
    // Runs again now that FMMeta.CanEdit is known.
    Form.EnableEditContols(false);
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont Font = Form.font();
        Font.setFamily(JQVDat.BildschirmFont);
        Form.setFont(Font);
    }
    // Its destructor writes the bounds and the box heights back on the way out, after the handler
    // or exec returns.
    struct StoreBack {
        TfFM &Form;
        tFormular &Fenster;
        ~StoreBack()
        {
            GetFormGeometry(Fenster, &Form);
            const QList<QGroupBox *> Boxes = Form.AufteilungBoxes();
            for (int i = 0; i < Boxes.size(); ++i)
                Fenster.Aufteilung[i + 1] = Boxes[i]->height();
        }
    } storeBack{Form, Fenster};
    // The handler's result is not used.
    if (g_handler)
        g_handler(Form);
    else
        Form.exec();
}
