/*
 * Imports grade data into the grade rows of JQVDat.lstLeistungen. Rows are read either from a CSV
 * file (ReadLDImportCsv) or from the caller's list of lines, whose value cells the teacher fills
 * by pasting. The grid asgLD shows them below a header row, with a check box per row in column 0.
 * Pruefen matches each shown row to exactly one grade row through a key index; it writes that
 * row's list index into the ID column and a note into the Hinweis column, and unchecks ambiguous
 * and doubled rows. Uebernehmen writes the checked rows inside one group on conGVQ and commits it,
 * writing the protocol lines only after the commit. Columns can be moved, so every column is found
 * by its header text through ColByCode.
 */
#include "forms/dialogs/mLDImport.h"

#include "core/JQVGridUtils.h"
#include "core/JQVBewertung.h"
#include "core/JQV_Utils.h"
#include "core/LDSpalten.h"
#include "core/mDMJQV.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ReplaceDialog.h"
#include "platform/ui/OpenFileDialog.h"
#include "platform/ui/StandardMessage.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSlider>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The installed test handler; while empty, ExecuteLDImport runs exec().
LDImportHandler g_handler;

const QString Caption = QStringLiteral("Leistungsdatenimport");
// Given both for a row without ID and for a row whose cells no longer agree with the grade row its
// ID names.
const QString NotFoundIdText = QStringLiteral("Fehler: Datensatz (ID) nicht gefunden");
// These four texts are swapped pairwise after a failed commit. cellLook and the Geschrieben flag
// look for "gespeichert" in them.
const QString SavedRating = QStringLiteral("Bewertung gespeichert");
const QString SavedAbsences = QStringLiteral("Fehlzeiten gespeichert");
const QString FailedRating = QStringLiteral("Fehler beim Speichern der Bewertung");
const QString FailedAbsences = QStringLiteral("Fehler beim Speichern der Fehlzeiten");

// The header texts in their initial order (the column table's import grid); column 0 holds the
// check boxes.
const QStringList Headers = LDImportHeaders();

// The colours cellLook uses for the check column and the Hinweis column, and the grade colours for
// the value columns.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// A whole number of 0 or more, as the absences are counted.
bool wholeNumber(const QString &S, qint64 &N)
{
    // Trims first, then allows digits only, so "", "-1", "+3" and "1.5" fail while " 12 " gives
    // 12. A run of digits too long for qint64 fails through toLongLong.
    const QString t = TrimStr(S);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    N = t.toLongLong(&ok);
    return ok;
}

QString longHint(const QString &Hint)
{
    // Uses the text after the first '|', or the whole hint when there is none.
    const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
    return bar >= 0 ? Hint.mid(bar + 1) : Hint;
}

} // namespace

LDImportHandler SetLDImportHandler(LDImportHandler Handler)
{
    return jet::exchangeHandler(g_handler, std::move(Handler));
}

TfLDImport::TfLDImport(QWidget *parent) : QDialog(parent)
{
    ClearBusyFlags();
    // Every field id starts as not found until a header assigns it.
    FeldIds.fill(-1);
    setWindowTitle(Caption);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // Actions come first, because the tool bar buttons and the context menu are built on them. The
    // key filter is installed last, so it covers every child built here.
    buildActions();
    buildToolBar(layout);
    buildImportPanel(layout);
    buildGrid(layout);
    connectSignals();

    // The form sees keys before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfLDImport::buildToolBar(QVBoxLayout *Layout)
{
    atbSteuerung = new QToolBar(this);
    atbSteuerung->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button shows its action, so text, hint and shortcut come from the action.
    auto button = [this](QAction *a) {
        auto *b = new QToolButton(atbSteuerung);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        atbSteuerung->addWidget(b);
        return b;
    };
    agbEinlesen = button(Action_Einlesen);
    agbPruefen = button(Action_Pruefen);
    agbUebernehmen = button(Action_Uebernehmen);
    agbSchliessen = button(Action_Schliessen);
    agbEinlesen->setToolTip(QStringList{
        QStringLiteral("Format: CSV:"), QStringLiteral("Einlesen der Schülerdaten aus Importdatei."),
        QStringLiteral("Leistungsdaten werden noch nicht in die Datenbank übertragen!"),
        QStringLiteral("Format: Windows-Zwischenablage"), QStringLiteral("(Copy & Paste)"),
        QStringLiteral("Anzeige der Leistungsdaten (Klasse, Name. Fach, Kurs, Art), so dass "),
        QStringLiteral("in die Spalte Note, Punkte, Fehlzeiten aus der Zwischenablage"),
        QStringLiteral("Daten eingefügt werden können."),
        QStringLiteral("Leistungsdaten werden noch nicht in die Datenbank übertragen!")}
                                .join(QLatin1Char('\n')));
    agbPruefen->setToolTip(
        QStringLiteral("Angezeigte Schülerdaten prüfen:\nGibt es einen Datensatz in der Datenbank, der den "
                       "Daten zugeordnet werden kann?"));
    agbUebernehmen->setToolTip(QStringLiteral("Speichern der markierten Leistungsdaten in die Datenbank."));
    atbSteuerung->addSeparator();
    atb_Zoom = new QSlider(Qt::Horizontal, atbSteuerung);
    // Zoom steps 0 to 10; ExecuteLDImport clamps the stored factor to this same range.
    atb_Zoom->setRange(0, 10);
    atb_Zoom->setMaximumWidth(120);
    const QString zoomHint =
        QStringLiteral("Tabellendaten vergrößern / verkleinern (Strg + Numpad \"+\" /  \"- \")");
    atb_Zoom->setToolTip(zoomHint);
    atb_Zoom->setStatusTip(zoomHint);
    atbSteuerung->addWidget(atb_Zoom);
    Layout->addWidget(atbSteuerung);
}

// The import format and, for a CSV file, the file's name.
void TfLDImport::buildImportPanel(QVBoxLayout *Layout)
{
    apImport = new QWidget(this);
    auto *panel = new QHBoxLayout(apImport);
    panel->setContentsMargins(2, 0, 10, 0);
    lbImportFormat = new QLabel(QStringLiteral("Import&format"), apImport);
    acbImportFormat = new QComboBox(apImport);
    acbImportFormat->addItems(
        {QStringLiteral("Leistungsdaten im CSV-Format"), QStringLiteral("Zwischenablage (Copy&Paste)")});
    acbImportFormat->setToolTip(QStringLiteral("Importformat für Leistungsdaten"));
    acbImportFormat->setStatusTip(acbImportFormat->toolTip());
    lbImportFormat->setBuddy(acbImportFormat);
    lbImportDatei = new QLabel(QStringLiteral("&Importdatei"), apImport);
    aeImportDatei = new QLineEdit(apImport);
    aeImportDatei->setToolTip(QStringLiteral("Importdatei für Leistungsdaten"));
    aeImportDatei->setStatusTip(aeImportDatei->toolTip());
    lbImportDatei->setBuddy(aeImportDatei);
    abImportDatei = new QToolButton(apImport);
    abImportDatei->setText(QStringLiteral("..."));
    abImportDatei->setToolTip(aeImportDatei->toolTip());
    panel->addWidget(lbImportFormat);
    panel->addWidget(acbImportFormat);
    panel->addSpacing(8);
    panel->addWidget(lbImportDatei);
    panel->addWidget(aeImportDatei, 1);
    panel->addWidget(abImportDatei);
    // Takes the room of the hidden file-name field, so the format box keeps its place.
    panel->addStretch(0);
    Layout->addWidget(apImport);
}

// The imported rows, their context menu and how they are edited, sorted and shown.
void TfLDImport::buildGrid(QVBoxLayout *Layout)
{
    asgLD = new grid::Grid(this);
    asgLD->setObjectName(QStringLiteral("asgLD"));
    asgLD->setGridHint(QStringLiteral("Eingelesene Leistungsdaten"));
    asgLD->setStatusTip(asgLD->gridHint());
    asgLD->setToolTip(asgLD->gridHint());
    Layout->addWidget(asgLD, 1);

    apmLD = new QMenu(this);
    apmLD->addAction(Action_AlleMarkieren);
    apmLD->addAction(Action_KeinenMarkieren);
    apmLD->addAction(Action_MarkierungenUmkehren);
    apmLD->addSeparator();
    apmLD->addAction(Action_Suchen);
    apmLD->addSeparator();
    apmLD->addAction(Action_FilterAn);
    apmLD->addAction(Action_FilterAus);
    apmLD->addSeparator();
    apmLD->addAction(Action_Loeschen);
    apmLD->addAction(Action_Export);

    grid::Grid &g = *asgLD;
    g.setEditable(true);
    g.setClipboardShortcuts(true);
    g.setColumnsMovable(true);
    g.setMultiRowSelect(true);
    g.setFilterDropDowns(true);
    g.setFilterAllText(QStringLiteral("(alle)"));
    g.setMatcher(MatchesWildcard);
    g.setRowColorRule(GetZeilenFarbe);
    // A column sorts as the column table says when its header belongs to an import column with a
    // non-text sort kind. Everything else sorts as text. The column is looked up by header each
    // time, so the rule follows moved columns.
    g.setSortKindRule([this](int column) {
        for (const tLDSpalte &s : LDSpalten())
            if (s.ImportPos >= 0 && s.ImportSortierung != grid::SortKind::Text &&
                column == ColByCode(s.Header))
                return s.ImportSortierung;
        return grid::SortKind::Text;
    });
    // The header row, the check column and the Hinweis column are read-only.
    g.setCanEditHook([this](int column, int row) {
        return row >= 1 && column != 0 && column != ColByCode(QStringLiteral("H"));
    });
    g.setCellCallback([this](grid::CellLook &l) { cellLook(l); });
    g.view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from viewport to screen coordinates.
    connect(g.view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { apmLD->popup(asgLD->view()->viewport()->mapToGlobal(p)); });
    // Grades and points are drawn in the grade font, which may be far taller than the grid's own:
    // the rows are fitted to their cells whenever the grid lays its rows out anew (reading,
    // checking, sorting, filtering) and whenever cells change (an edit, a paste, Del, a
    // replacement). A fit measures again only the rows whose cells changed.
    const QAbstractItemModel *rows = g.view()->model();
    auto fitRows = [this] { asgLD->autoSizeRows(); };
    connect(rows, &QAbstractItemModel::modelReset, this, fitRows);
    connect(rows, &QAbstractItemModel::layoutChanged, this, fitRows);
    connect(rows, &QAbstractItemModel::dataChanged, this, fitRows);
    // Only an edit the teacher ends checks its row again; pasted, deleted or replaced cells do not.
    connect(&g, &grid::Grid::cellEdited, this, [this](int, int row) {
        if (row < 1)
            return;
        // Forces matchLeistungen to build the index again from the current lstLeistungen before
        // this row is matched.
        m_indexBuilt = false;
        checkEditedRow(row);
    });
    // Only moves made while no column states are being applied set ColumnMoved, so SetUpasgLD
    // saves the layout only after the user moved a column.
    connect(&g, &grid::Grid::columnMoved, this, [this] {
        if (!UpdatingGrid)
            ColumnMoved = true;
    });
    connect(&g, &grid::Grid::cellHint, this, [this](int, int, const QString &hint) { setCaptionHint(hint); });
    connect(&g, &grid::Grid::cellClicked, this, [this] { setCaptionHint(asgLD->gridHint()); });
}

void TfLDImport::connectSignals()
{
    // The file fields are shown for the CSV format (index 0) only.
    connect(acbImportFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool csv = index == 0;
        lbImportDatei->setVisible(csv);
        aeImportDatei->setVisible(csv);
        abImportDatei->setVisible(csv);
    });
    connect(abImportDatei, &QToolButton::clicked, this, &TfLDImport::chooseFile);
    connect(atb_Zoom, &QSlider::valueChanged, this, &TfLDImport::ApplyZoom);
}

TfLDImport::~TfLDImport() = default;

void TfLDImport::buildActions()
{
    // Each action is added to the dialog with a window-wide context, so F5 to F7 and Ctrl+H work
    // from any control of the window.
    auto make = [this](const QString &caption, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    Action_Einlesen = make(QStringLiteral("Einlesen (F5)"), QStringLiteral("Einlesen der Leistungsdaten"),
                           QKeySequence(Qt::Key_F5));
    Action_Pruefen = make(QStringLiteral("Prüfen (F6)"), QStringLiteral("Angezeigte Importdaten prüfen"),
                          QKeySequence(Qt::Key_F6));
    Action_Uebernehmen = make(QStringLiteral("Übernehmen (F7)"),
                              QStringLiteral("Übernahme der angezeigten Leistungsdatenn in die Datenbank"),
                              QKeySequence(Qt::Key_F7));
    Action_Schliessen = make(QStringLiteral("Schließen"), QStringLiteral("Dialog schließen"), {});
    Action_AlleMarkieren = make(QStringLiteral("Alle markieren"), QString(), {});
    Action_KeinenMarkieren = make(QStringLiteral("Keinen markieren"), QString(), {});
    Action_MarkierungenUmkehren = make(QStringLiteral("Markierungen umkehren"), QString(), {});
    Action_Suchen =
        make(QStringLiteral("Suchen / ersetzen"), QStringLiteral("Zellinhalte suchen und ersetzen"),
             QKeySequence(Qt::CTRL | Qt::Key_H));
    Action_FilterAn = make(QStringLiteral("Filter an"), QStringLiteral("Filteranzeige aktiv"), {});
    Action_FilterAus = make(QStringLiteral("Filter aus"), QStringLiteral("Filteranzeige aus"), {});
    Action_Loeschen = make(QStringLiteral("Löschen"), QStringLiteral("Importdaten löschen"), {});
    Action_Export = make(QStringLiteral("Export"), QStringLiteral("Daten exportieren"), {});

    connect(Action_Einlesen, &QAction::triggered, this, &TfLDImport::Einlesen);
    connect(Action_Pruefen, &QAction::triggered, this, &TfLDImport::Pruefen);
    connect(Action_Uebernehmen, &QAction::triggered, this, &TfLDImport::Uebernehmen);
    // Schließen ends the dialog with mrClose.
    connect(Action_Schliessen, &QAction::triggered, this, [this] { done(mrClose); });
    // Markieren modes: 0 checks all shown rows, 1 unchecks them and 2 inverts them.
    connect(Action_AlleMarkieren, &QAction::triggered, this, [this] { Markieren(0); });
    connect(Action_KeinenMarkieren, &QAction::triggered, this, [this] { Markieren(1); });
    connect(Action_MarkierungenUmkehren, &QAction::triggered, this, [this] { Markieren(2); });
    connect(Action_Suchen, &QAction::triggered, this, &TfLDImport::SuchenErsetzen);
    connect(Action_FilterAn, &QAction::triggered, this, &TfLDImport::FilterAn);
    connect(Action_FilterAus, &QAction::triggered, this, &TfLDImport::FilterAus);
    connect(Action_Loeschen, &QAction::triggered, this, &TfLDImport::Loeschen);
    connect(Action_Export, &QAction::triggered, this, &TfLDImport::Export);
}

// ---- the grid and its columns ---------------------------------------------------------------

void TfLDImport::SetUpasgLD()
{
    // Rebuilds an empty grid: the header row plus one blank data row (row count 2), with column 0
    // fixed.
    grid::Grid &g = *asgLD;
    g.showAllColumns();
    g.clearCells();
    g.setColumnCount(Headers.size());
    g.setFixedRows(0);
    g.setRowCount(2);
    // After a user move, the current layout is saved first, so the rebuild applies it again
    // further down.
    if (ColumnMoved)
        sColStates = GetColStates(true);
    for (int c = 0; c < Headers.size(); ++c)
        g.setCell(c, 0, Headers[c]);
    g.setFixedColumns(1);
    g.setFixedRows(1);
    // Columns keep their real places when they are moved: the build place is the real index.
    for (const tLDSpalte &s : LDSpalten())
        if (s.ImportPos >= 0)
            g.setColumnAlignment(s.ImportPos, s.ImportAusrichtung | Qt::AlignVCenter);
    // States are applied after the alignments; columns the table marks hidden are then hidden
    // whatever the states say.
    SetColStates(sColStates);
    for (const tLDSpalte &s : LDSpalten())
        if (s.ImportPos >= 0 && s.Verborgen)
            g.setColumnHidden(s.ImportPos, true);
    g.autoSizeColumns(AS_Pad);
    g.autoSizeRows();
}

int TfLDImport::ColByCode(const QString &Code) const
{
    const QString header = LDImportHeaderOfCode(Code);
    const grid::Grid &g = *asgLD;
    // Searches the header row for the code's header text, so the column is found wherever it was
    // moved. Gives -1 without a header row or without a match.
    if (g.rowCount() < 1)
        return -1;
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.cell(c, 0) == header)
            return c;
    return -1;
}

bool TfLDImport::FindFeldIds(const QString &Header, QChar Sep)
{
    return ::FindFeldIds(Header, Sep, FeldIds);
}

QString TfLDImport::GetFeld(int FeldId, const QString &Line, QChar Sep) const
{
    return ::GetFeld(FeldId, Line, Sep);
}

QString TfLDImport::GetColStates(bool ShowAll)
{
    // Showing all columns first lets the saved states cover hidden columns too. Reading them
    // counts as having saved any move.
    if (ShowAll)
        asgLD->showAllColumns();
    const QString s = ColumnStatesAllVisible(asgLD->columnStates());
    ColumnMoved = false;
    return s;
}

void TfLDImport::SetColStates(const QString &S)
{
    // UpdatingGrid is set while states are applied, so the moves they cause are not taken for user
    // moves.
    UpdatingGrid = true;
    ApplyColumnStates(*asgLD, S);
    UpdatingGrid = false;
}

void TfLDImport::ApplyZoom()
{
    asgLD->setZoom(atb_Zoom->value());
    asgLD->autoSizeColumns(AS_Pad);
    asgLD->autoSizeRows();
}

// ---- reading ------------------------------------------------------------------------------

void TfLDImport::chooseFile()
{
    ui::OpenFileRequest request;
    request.fileName = aeImportDatei->text();
    request.filter = QStringLiteral("Leistungsdaten (*.csv)");
    const QString chosen = ui::getOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    // The dialog asks for an existing file; a name typed without extension gets ".csv".
    QString fn = chosen;
    // A picked name without extension that does not exist gets ".csv", so "noten" becomes
    // "noten.csv". The field is set only if the result is an existing file.
    if (QFileInfo(fn).suffix().isEmpty() && !QFileInfo::exists(fn))
        fn += QStringLiteral(".csv");
    if (QFileInfo(fn).isFile())
        aeImportDatei->setText(fn);
}

void TfLDImport::Einlesen()
{
    // More than the header row and the blank row means data would be lost, so the user must
    // confirm with OK.
    if (asgLD->rowCount() > 2 &&
        ShowMsg(QStringLiteral("Angezeigte Daten werden gelöscht!"), MsgKind::Question,
                MsgButton::OK | MsgButton::Cancel) != MsgResult::OK)
        return;
    // Clipboard format: the grid is filled from the caller's lines so values can be pasted in; no
    // file is involved.
    if (acbImportFormat->currentIndex() != 0) {
        SetUpasgLD();
        LDImportPara.Art = 1;
        fillFromMainGrid();
        finishReading();
        return;
    }
    const QString fn = aeImportDatei->text();
    if (fn.isEmpty()) {
        ShowMsg(QStringLiteral("Importdatei nicht festgelegt"), MsgKind::Error, MsgButton::OK);
        return;
    }
    if (!QFileInfo(fn).isFile()) {
        ShowMsg(QStringLiteral("Importdatei nicht gefunden"), MsgKind::Error, MsgButton::OK);
        return;
    }
    SetUpasgLD();
    LDImportPara.Art = 0;
    LDImportPara.FN = fn;
    fillFromCsv(fn);
    finishReading();
}

void TfLDImport::fillFromCsv(const QString &FN)
{
    QFile f;
    if (!OpenTextFileChecked(FN, f, 1))
        return;
    const QByteArray bytes = f.readAll();
    // A read error shows a message and leaves the freshly set-up grid empty.
    if (f.error() != QFileDevice::NoError) {
        ShowMsg(QStringLiteral("Die Datei\r") + FN + QStringLiteral("\rkann nicht gelesen werden!"),
                MsgKind::Error, MsgButton::OK);
        return;
    }
    f.close();
    QList<TLDImportRow> rows;
    // An empty file ends silently. A header without class, name and subject fields shows a
    // message. Only a successful read fills the grid.
    switch (ReadLDImportCsv(bytes, rows, FeldIds)) {
    case TLDImportReadResult::Empty:
        return;
    case TLDImportReadResult::HeaderRefused:
        ui::showStandardMessage(
            ui::StandardMessageType::Error,
            QStringLiteral("Die notwendigen Felder \"Klasse\", \"Name\" und \"Fach\" konnten "
                           "nicht ermittelt werden!"),
            ui::StandardButton::OK);
        return;
    case TLDImportReadResult::Read:
        break;
    }
    grid::Grid &g = *asgLD;
    // The columns the table fills from a row read, found by their headers.
    QList<std::pair<int, QString TLDImportRow::*>> filled;
    for (const tLDSpalte &s : LDSpalten())
        if (s.ImportFeld)
            filled.append({ColByCode(s.Header), s.ImportFeld});
    g.beginUpdate();
    g.setFixedRows(0);
    // Read row i goes to grid row i + 1, below the header. finishReading sets the fixed header row
    // again.
    g.setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i)
        for (const auto &[column, field] : filled)
            g.setCell(column, i + 1, rows[i].*field);
    g.endUpdate();
}

void TfLDImport::fillFromMainGrid()
{
    if (!slLD || slLD->isEmpty())
        return;
    grid::Grid &g = *asgLD;
    // Tokens 1 to 5 of each line, split at ListSep, fill class, name, subject, course and course
    // type in that order.
    const int cols[] = {ColByCode(QStringLiteral("K")), ColByCode(QStringLiteral("N")),
                        ColByCode(QStringLiteral("F")), ColByCode(QStringLiteral("Ku")),
                        ColByCode(QStringLiteral("KA"))};
    g.beginUpdate();
    g.setRowCount(int(slLD->size()) + 1);
    for (int i = 0; i < slLD->size(); ++i)
        for (int k = 0; k < 5; ++k)
            g.setCell(cols[k], i + 1, GetToken(k + 1, ListSep, slLD->at(i)));
    g.endUpdate();
}

void TfLDImport::finishReading()
{
    grid::Grid &g = *asgLD;
    // The header is fixed only when data rows exist. Rows are sorted by class, then subject, then
    // name, and each data row gets an unchecked box.
    g.setFixedRows(g.rowCount() > 1 ? 1 : 0);
    g.sort({{ColByCode(QStringLiteral("K")), true},
            {ColByCode(QStringLiteral("F")), true},
            {ColByCode(QStringLiteral("N")), true}});
    g.beginUpdate();
    for (int row = 1; row < g.rowCount(); ++row)
        g.addCheckBox(0, row, false);
    g.endUpdate();
    g.autoSizeColumns(AS_Pad);
    ClearUpdatingGrid();
}

void TfLDImport::Loeschen()
{
    // Filters are switched off before clearing, so the rebuilt grid shows unfiltered.
    FilterAus();
    asgLD->clearCells();
    SetUpasgLD();
}

// ---- matching -------------------------------------------------------------------------------

QString TfLDImport::rowKey(const QString &Klasse, const QString &Name, const QString &Fach) const
{
    // Lengths first, so no text can pass for two others joined.
    return QString::number(Klasse.size()) + QLatin1Char(':') + Klasse + QString::number(Name.size()) +
           QLatin1Char(':') + Name + Fach;
}

void TfLDImport::buildLeistungIndex()
{
    // Several grade rows can share one key (namesakes, two courses of one subject), so each key
    // holds every matching index in list order.
    m_leistungIndex.clear();
    const QList<tLeistung> &list = JQVDat.lstLeistungen;
    m_leistungIndex.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        m_leistungIndex[rowKey(list[i].Klasse, list[i].VorNachName, list[i].FachBez)].append(i);
    m_indexBuilt = true;
}

QList<int> TfLDImport::matchLeistungen(const QString &Klasse, const QString &Name, const QString &Fach,
                                       const QString &Kurs, const QString &Kursart)
{
    QList<int> found;
    // The index is built on first use, or again after an edit has reset it.
    if (!m_indexBuilt)
        buildLeistungIndex();
    const auto it = m_leistungIndex.constFind(rowKey(Klasse, Name, Fach));
    if (it == m_leistungIndex.constEnd())
        return found;
    for (int i : *it) {
        const tLeistung &l = JQVDat.lstLeistungen.at(i);
        // A course taught to the whole group is written as the grade grid shows it ("_" and the
        // subject), so the grid's own export finds its row again.
        const bool kurs = Kurs.isEmpty() || l.KurzBez == Kurs || KursAnzeige(l) == Kurs;
        if (kurs && (Kursart.isEmpty() || l.Kursartkrz == Kursart))
            found << i;
    }
    return found;
}

bool TfLDImport::FindLeistung(const QString &Klasse, const QString &Name, const QString &Fach,
                              const QString &Kurs, const QString &Kursart, int &Index)
{
    // A row that fits several grade rows (namesakes in one class, or one pupil's two courses
    // of a subject) names none of them for sure.
    const QList<int> found = matchLeistungen(Klasse, Name, Fach, Kurs, Kursart);
    // Index is -1 both for no match and for several matches.
    Index = found.size() == 1 ? found.first() : -1;
    return Index >= 0;
}

namespace {

// Why a row that fits several grade rows is not matched.
QString mehrdeutigText(const QList<int> &Found)
{
    // Counts distinct pupil GUIDs. Two matches with different GUIDs, or any empty GUID, give the
    // namesake text. Two matches of one GUID give "2 Kurse in diesem Fach".
    QSet<QString> pupils;
    bool unknownPupil = false;
    for (int i : Found) {
        const QString &guid = JQVDat.lstLeistungen.at(i).S_GUID;
        unknownPupil = unknownPupil || guid.isEmpty();
        pupils.insert(guid);
    }
    if (pupils.size() > 1 || unknownPupil)
        return QStringLiteral("Mehrdeutig: %1 Schüler mit diesem Namen")
            .arg(pupils.size() > 1 ? pupils.size() : Found.size());
    return QStringLiteral("Mehrdeutig: %1 Kurse in diesem Fach").arg(Found.size());
}

} // namespace

void TfLDImport::CheckRow(int Row)
{
    grid::Grid &g = *asgLD;
    // Rows added by pasting below the read ones get their box here.
    if (!g.hasCheckBox(0, Row))
        g.addCheckBox(0, Row, false);
    const int Ku = ColByCode(QStringLiteral("Ku")), KA = ColByCode(QStringLiteral("KA")),
              ID = ColByCode(QStringLiteral("ID")), H = ColByCode(QStringLiteral("H"));
    const QList<int> found = matchLeistungen(
        g.cell(ColByCode(QStringLiteral("K")), Row), g.cell(ColByCode(QStringLiteral("N")), Row),
        g.cell(ColByCode(QStringLiteral("F")), Row), g.cell(Ku, Row), g.cell(KA, Row));
    // A unique match completes course and course type from the grade row and stores the row's
    // index in lstLeistungen (not its Leistung_ID) in the ID column. The note shows the stored
    // grade, or "-" when there is none, and the row is checked.
    if (found.size() == 1) {
        const int index = found.first();
        const tLeistung &l = JQVDat.lstLeistungen.at(index);
        g.setCell(Ku, Row, l.KurzBez);
        g.setCell(KA, Row, l.Kursartkrz);
        g.setCell(ID, Row, QString::number(index));
        g.setCell(H, Row,
                  QStringLiteral("Gefunden (Note:") +
                      (l.NotenKrz.isEmpty() ? QStringLiteral("-") : l.NotenKrz) + QLatin1Char(')'));
        g.setChecked(0, Row, true);
    } else {
        // No match or several matches clear the ID and uncheck the row.
        g.setCell(ID, Row, QString());
        g.setCell(H, Row, found.isEmpty() ? QStringLiteral("Nicht gefunden") : mehrdeutigText(found));
        g.setChecked(0, Row, false);
    }
    // Pruefen sizes the Hinweis column once at the end; a single checked row sizes it at once.
    if (!m_checkAllRows)
        sizeHinweisColumn();
}

// Rows of the import that name the same grade row: only one value can reach it. With equal
// values the first row (in the order shown) is taken and the others are left out; with
// different values none is, since nothing tells which one is meant. Gives the Hinweis of each
// row left out.
QHash<int, QString> TfLDImport::doppelte(const QList<int> &Rows) const
{
    // Groups the given rows by ID in order of first appearance and skips rows without ID.
    const grid::Grid &g = *asgLD;
    const int ID = ColByCode(QStringLiteral("ID"));
    QHash<QString, QList<int>> byId;
    QStringList order;
    for (int row : Rows) {
        const QString id = g.cell(ID, row);
        if (id.isEmpty())
            continue;
        auto it = byId.find(id);
        if (it == byId.end()) {
            order << id;
            it = byId.insert(id, {});
        }
        it->append(row);
    }
    const int valueCols[] = {ColByCode(QStringLiteral("No")), ColByCode(QStringLiteral("P")),
                             ColByCode(QStringLiteral("FS")), ColByCode(QStringLiteral("uF"))};
    // Grade, points and both absence cells, trimmed, decide whether two rows of one ID are equal.
    auto values = [&](int row) {
        QStringList v;
        for (int c : valueCols)
            v << TrimStr(g.cell(c, row));
        return v;
    };
    // Notes name rows by their shown position, so they agree with the grid as sorted and filtered.
    auto number = [&](int row) { return QString::number(g.displayRow(row)); };
    QHash<int, QString> out;
    for (const QString &id : std::as_const(order)) {
        const QList<int> &rows = byId[id];
        if (rows.size() < 2)
            continue;
        const QStringList first = values(rows.first());
        const bool same = std::all_of(rows.cbegin(), rows.cend(), [&](int r) { return values(r) == first; });
        for (int r : rows) {
            // For example, rows shown as 3 and 7 with equal values leave row 7 out with "gleiche
            // Werte wie Zeile 3". With different values, row 3 gets "Doppelt mit Zeile 7" and row
            // 7 "Doppelt mit Zeile 3".
            if (same) {
                if (r != rows.first())
                    out.insert(r, QStringLiteral("Doppelt: gleiche Werte wie Zeile ") + number(rows.first()));
                continue;
            }
            QStringList others;
            for (int o : rows)
                if (o != r)
                    others << number(o);
            out.insert(r, QStringLiteral("Doppelt mit Zeile%1 %2 (verschiedene Werte)")
                              .arg(others.size() > 1 ? QStringLiteral("n") : QString(),
                                   others.join(QStringLiteral(", "))));
        }
    }
    return out;
}

void TfLDImport::markDoppelte(const QList<int> &Rows)
{
    // Only rows the result names get the note and lose their check; all others stay as CheckRow
    // left them.
    grid::Grid &g = *asgLD;
    const int H = ColByCode(QStringLiteral("H"));
    const QHash<int, QString> texts = doppelte(Rows);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        g.setCell(H, it.key(), it.value());
        g.setChecked(0, it.key(), false);
    }
}

// An edited row is matched again, and so are the rows that shared its grade row before the
// edit or share it now: whether they are left out as doubles may have changed.
void TfLDImport::checkEditedRow(int Row)
{
    grid::Grid &g = *asgLD;
    const int ID = ColByCode(QStringLiteral("ID"));
    // The ID before and after the fresh match both count, since the edit may have moved the row
    // off one grade row and onto another.
    const QString before = g.cell(ID, Row);
    CheckRow(Row);
    const QString after = g.cell(ID, Row);
    QList<int> group;
    for (int r : shownRows()) {
        const QString id = g.cell(ID, r);
        if (r == Row || (!id.isEmpty() && (id == before || id == after)))
            group << r;
    }
    // Checking the other rows again resets their notes and checks before markDoppelte decides anew
    // for the whole group.
    if (group.size() < 2)
        return;
    for (int r : std::as_const(group))
        if (r != Row)
            CheckRow(r);
    markDoppelte(group);
    sizeHinweisColumn();
}

void TfLDImport::sizeHinweisColumn()
{
    asgLD->autoSizeColumn(ColByCode(QStringLiteral("H")), 4);
}

QList<int> TfLDImport::shownRows() const
{
    QList<int> rows;
    const grid::Grid &g = *asgLD;
    // Display row 0 is the header. Rows hidden by a filter are left out, so checking, marking and
    // taking over touch shown rows only.
    for (int d = 1; d < g.shownRowCount(); ++d)
        rows << g.realRow(d);
    return rows;
}

void TfLDImport::Pruefen()
{
    BeginWaitCursor();
    grid::Grid &g = *asgLD;
    // Pruefen builds the index afresh each time. m_checkAllRows holds back the per-row column
    // sizing until the end.
    buildLeistungIndex();
    m_checkAllRows = true;
    g.beginUpdate();
    const QList<int> rows = shownRows();
    for (int row : rows)
        CheckRow(row);
    markDoppelte(rows);
    g.endUpdate();
    m_checkAllRows = false;
    g.autoSizeColumns(AS_Pad);
    EndWaitCursor();
}

// ---- taking over --------------------------------------------------------------------------

QString TfLDImport::LeistungIDOfIndex(const QString &IndexText) const
{
    // Turns the ID column's list index into that grade row's Leistung_ID; a non-number or
    // out-of-range index gives an empty text.
    bool ok = false;
    const int i = IndexText.toInt(&ok);
    if (!ok || i < 0 || i >= JQVDat.lstLeistungen.size())
        return {};
    return QString::number(JQVDat.lstLeistungen.at(i).Leistung_ID);
}

bool TfLDImport::IsValidBewertung(const QString &ID, const QString &Feld, QString &Wert,
                                  const QString &Kursart)
{
    // The pupil is looked up only for a value to check, and into the shared current pupil.
    tBewertungsZeile Zeile;
    if (!TrimStr(Wert).isEmpty()) {
        bool ok = false;
        const int index = ID.toInt(&ok);
        Zeile.SchuelerGefunden = ok && GetSchuelerFromLeistung(index, AktSchueler);
        Zeile.ASDJahrgang = AktSchueler.ASDJahrgang;
        Zeile.Kursart = Kursart;
    }
    // A file's value must be a whole key: "1" of "1+" is no grade here.
    const tBewertungsFeld F =
        Feld == QLatin1String("Punkte") ? tBewertungsFeld::Punkte : tBewertungsFeld::Note;
    const tBewertungsPruefung P = PruefeBewertung(Zeile, F, Wert, tBewertungsAbgleich::Datei);
    if (!P.Gueltig)
        return false;
    Wert = P.Wert;
    return true;
}

QString TfLDImport::UebernehmeRow(int Row)
{
    grid::Grid &g = *asgLD;
    const QString id = g.cell(ColByCode(QStringLiteral("ID")), Row);
    const QString lid = LeistungIDOfIndex(id);
    const QString art = g.cell(ColByCode(QStringLiteral("KA")), Row);
    // The checks run in order: no ID, an index without a grade row, then cells that no longer
    // agree with the grade row.
    if (id.isEmpty())
        return NotFoundIdText;
    if (lid.isEmpty())
        return QStringLiteral("Fehler: Datensatz (LID) nicht gefunden");
    // The row is written only into the grade row it still shows; a paste, Del or a
    // replacement may have changed it since it was matched.
    const tLeistung &l = JQVDat.lstLeistungen.at(id.toInt());
    if (g.cell(ColByCode(QStringLiteral("K")), Row) != l.Klasse ||
        g.cell(ColByCode(QStringLiteral("N")), Row) != l.VorNachName ||
        g.cell(ColByCode(QStringLiteral("F")), Row) != l.FachBez ||
        g.cell(ColByCode(QStringLiteral("Ku")), Row) != l.KurzBez || art != l.Kursartkrz)
        return NotFoundIdText;
    // Without an open connection, the row ends here with its own note.
    if (!dmJQV || !dmJQV->conGVQ.isOpen())
        return QStringLiteral("Fehler: Keine Verbindung zur Datenbank");

    db::Connection &con = dmJQV->conGVQ;
    db::Table &T = dmJQV->tblLeistungsdaten;
    const QString searchError = QStringLiteral("Fehler beim Suchen der Leistungsdaten");
    // The row text of the grid's own protocol lines for this grade row.
    const QString info = GetSchuelerInfoText(l.Klasse, l.VorNachName, l.FachBez, KursAnzeige(l), true, true);
    // Writes like an entry in the grid; the protocol lines wait for the commit of the run.
    auto write = [&](const QList<tLeistungsWert> &werte) {
        const tLeistungGeschrieben done = dmJQV->SchreibeLeistung(lid.toInt(), werte, info);
        if (done.Fehler)
            throw *done.Fehler;
        if (!done.Gefunden)
            throw db::Error(QStringLiteral("Datensatz nicht gefunden"));
        m_protokoll << done.Protokoll;
    };
    QString text;
    try {
        // Positions the table on the record whose stored values are compared below.
        if (!T.locate(QStringLiteral("Leistung_ID"), lid.toInt()))
            return QStringLiteral("Datensatz nicht gefunden");

        // The rating: the grade, or the points when the Note cell is empty. A cell of blanks
        // counts as empty.
        QString feld = QStringLiteral("NotenKrz");
        QString wert = g.cell(ColByCode(QStringLiteral("No")), Row);
        if (TrimStr(wert).isEmpty()) {
            wert = g.cell(ColByCode(QStringLiteral("P")), Row);
            if (!TrimStr(wert).isEmpty())
                feld = QStringLiteral("Punkte");
        }
        // For example, an empty grade cell and "11" in points check 11 as points, and then the
        // grade GetNoteFromPunkte gives for 11.
        bool valid = IsValidBewertung(id, feld, wert, art);
        // Points store their grade as well, and that grade must be one the pupil may be given.
        if (valid && feld == QLatin1String("Punkte")) {
            QString note = GetNoteFromPunkte(wert);
            valid = IsValidBewertung(id, QStringLiteral("NotenKrz"), note, art);
        }
        // A value the row holds already changes nothing, so it is reported as such, also when
        // it is empty or one the rules would not take: the grid's own export read back in
        // says "Bewertungen gleich" for every row it left untouched.
        const QString stored = T.asString(feld);
        // The first rule that applies wins: an equal value, then a missing one, then an invalid
        // one. Only when none applies is the value written.
        if (stored == wert)
            text = QStringLiteral("Bewertungen gleich");
        else if (wert.isEmpty())
            text = QStringLiteral("Bewertung fehlt");
        else if (!valid)
            text = QStringLiteral("Bewertung falsch");
        if (text.isEmpty()) {
            try {
                write({{feld, wert}});
                text = SavedRating;
            } catch (const db::Error &e) {
                // The write has dropped the refused change, so the absences' post cannot save it.
                m_writeError = e;
                text = FailedRating;
                // When the failed write has ended the group, the row stops here without its
                // absences.
                if (!con.inGroup())
                    return text;
            }
        }

        // The absences: whole numbers of hours, FS above 0 and not below uFS; anything else
        // leaves them as they are.
        qint64 fs = 0;
        qint64 ufs = 0;
        const QString ufsCell = g.cell(ColByCode(QStringLiteral("uF")), Row);
        const bool ufsEmpty = TrimStr(ufsCell).isEmpty();
        const bool fsOk = wholeNumber(g.cell(ColByCode(QStringLiteral("FS")), Row), fs);
        const bool ufsOk = ufsEmpty || wholeNumber(ufsCell, ufs);
        // FS 10 with uF 4 writes "10" and "4", and FS 10 with uF empty stores an empty uF. FS 0,
        // or FS 3 with uF 5, leaves both values and the note unchanged.
        if (fsOk && ufsOk && fs > 0 && fs >= ufs) {
            const QString newFS = QString::number(fs);
            const QString newuFS = ufsEmpty ? QString() : QString::number(ufs);
            // Positions the table on the record again before its stored hours are compared.
            if (!T.locate(QStringLiteral("Leistung_ID"), lid.toInt()))
                return searchError;
            if (T.asString(QStringLiteral("FehlStd")) == newFS &&
                T.asString(QStringLiteral("uFehlStd")) == newuFS) {
                // Notes are joined with ", ", for example "Bewertung gespeichert, Fehlzeiten
                // gleich".
                text =
                    JoinWithSep(text, QStringLiteral("Fehlzeiten gleich"), QStringLiteral(", "), true, true);
            } else {
                try {
                    write({{QStringLiteral("Fehlstd"), newFS}, {QStringLiteral("uFehlstd"), newuFS}});
                    text = JoinWithSep(text, SavedAbsences, QStringLiteral(", "), true, true);
                } catch (const db::Error &e) {
                    m_writeError = e;
                    text = JoinWithSep(text, FailedAbsences, QStringLiteral(", "), true, true);
                }
            }
        }
    } catch (const db::Error &) {
        // A failed search cancels any pending table edit and reports the search error for the row.
        if (T.isOpen())
            T.cancel();
        return searchError;
    }
    return text;
}

void TfLDImport::Uebernehmen()
{
    // Only Yes goes on; No and Cancel both leave everything as it is.
    if (ShowMsg(QStringLiteral("Markierte Importdaten in die Datenbank übernehmen?"), MsgKind::Question,
                MsgButton::YesNoCancel) != MsgResult::Yes)
        return;
    grid::Grid &g = *asgLD;
    const int H = ColByCode(QStringLiteral("H"));
    const bool connected = dmJQV && dmJQV->conGVQ.isOpen();
    m_writeError.reset();
    m_protokoll.clear();
    BeginWaitCursor();
    // All rows of the run go into one group, committed at the end. Without a connection each row
    // gets the connection error note instead.
    if (connected)
        dmJQV->conGVQ.beginGroup();
    QList<int> marked;
    // Only shown rows with a checked box are taken; checked rows hidden by a filter stay out.
    for (int row : shownRows())
        if (g.hasCheckBox(0, row) && g.isChecked(0, row))
            marked << row;
    // Rows checked by hand since the check may still name one grade row twice.
    const QHash<int, QString> doubles = doppelte(marked);
    QList<int> done;
    bool dropped = false;
    for (int row : std::as_const(marked)) {
        // Left-out doubles get their note and are not written, so they are not counted among the
        // done rows.
        if (doubles.contains(row)) {
            g.setCell(H, row, doubles.value(row));
            continue;
        }
        g.setCell(H, row, UebernehmeRow(row));
        done << row;
        // If a failed write has ended the group, the run stops, the remaining rows keep their
        // notes, and nothing of the run counts as saved.
        if (connected && !dmJQV->conGVQ.inGroup()) {
            dropped = true;
            break;
        }
    }
    bool failed = dropped;
    // The lines are made and encoded before the commit: once the run is in the file, only their
    // one write is left, and a program ended then loses as little as can be.
    const tLProtZeilen zeilen = failed ? tLProtZeilen{} : LProtZeilen(m_protokoll);
    if (connected && !dropped) {
        try {
            dmJQV->conGVQ.commitGroup();
        } catch (const db::Error &e) {
            m_writeError = e;
            failed = true;
        }
    }
    // Only values now in the file are logged, all in one write right after their commit.
    if (!failed)
        WriteLProtZeilen(zeilen);
    if (failed) {
        // Nothing of the run is in the file: no row may claim otherwise.
        for (int row : done) {
            QString t = g.cell(H, row);
            t.replace(SavedRating, FailedRating);
            t.replace(SavedAbsences, FailedAbsences);
            g.setCell(H, row, t);
        }
    } else {
        // The caller is told of a write only after a successful commit and only when a row's note
        // says "gespeichert".
        for (int row : done)
            if (g.cell(H, row).contains(QLatin1String("gespeichert")))
                Geschrieben = true;
    }
    m_protokoll.clear();
    sizeHinweisColumn();
    EndWaitCursor();
    // The database error is shown once, after all notes have been set.
    if (failed && m_writeError)
        ShowDBError(QStringLiteral("Die Importdaten konnten nicht in die Datenbank übernommen werden"),
                    *m_writeError);
}

// ---- look ---------------------------------------------------------------------------------

void TfLDImport::cellLook(grid::CellLook &l) const
{
    // With a hint purpose, every cell shows the grid's hint.
    if (l.purpose == grid::Purpose::Hint) {
        l.hint = asgLD->gridHint();
        return;
    }
    if (l.row == 0)
        return;
    const grid::Grid &g = *asgLD;
    if (l.column == 0) {
        // The check cell turns lime once the row has a matched ID.
        if (!g.cell(ColByCode(QStringLiteral("ID")), l.row).isEmpty())
            l.style.background = Lime;
        return;
    }
    if (l.column == ColByCode(QStringLiteral("H"))) {
        const QString &t = l.text;
        if (t.isEmpty())
            return;
        // Notes start yellow, and later tests override earlier ones. "Bewertung gespeichert" and
        // "Gefunden (Note:2)" turn lime, "Nicht gefunden" turns white, and error and double notes
        // stay yellow.
        l.style.background = Yellow;
        if (t.contains(QLatin1String("gespeichert")))
            l.style.background = Lime;
        if (t.startsWith(QLatin1String("Gefunden")))
            l.style.background = Lime;
        if (t.startsWith(QLatin1String("Nicht gefunden")))
            l.style.background = Qt::white;
        return;
    }
    if (l.column == ColByCode(QStringLiteral("No")))
        FormatNoteCell(l);
    else if (l.column == ColByCode(QStringLiteral("P")))
        FormatPunkteCell(l);
}

namespace {

void gradeCellLook(grid::CellLook &l, int Zoom)
{
    // On screen the grade grows with the grid's zoom, one point a step as every other cell.
    if (JQVDat.NotenFontSize > 0)
        l.style.font.setPointSize(JQVDat.NotenFontSize + (l.purpose == grid::Purpose::Screen ? Zoom : 0));
    l.style.background = ColorFromTColor(JQVDat.NotenHGFarbe);
    l.style.font.setBold(true);
}

} // namespace

void TfLDImport::FormatNoteCell(grid::CellLook &l) const
{
    // Empty cells and "x" keep the default look. Grades starting with 1 or 2 turn green, 5 or 6
    // red, and all others keep their colour but still get the grade font and background.
    if (l.text.isEmpty() || l.text == QLatin1String("x"))
        return;
    const QChar c = l.text[0];
    if (c == QLatin1Char('1') || c == QLatin1Char('2'))
        l.style.foreground = Green;
    else if (c == QLatin1Char('5') || c == QLatin1Char('6'))
        l.style.foreground = Red;
    gradeCellLook(l, asgLD->zoom());
}

void TfLDImport::FormatPunkteCell(grid::CellLook &l) const
{
    if (l.text.isEmpty() || l.text == QLatin1String("x"))
        return;
    // Text that is not a number counts as 0 and so shows red. From 10 points the cell is green, at
    // 4 or below red.
    const qint64 n = StrToInt64Default(l.text, 0);
    if (n >= 10)
        l.style.foreground = Green;
    else if (n <= 4)
        l.style.foreground = Red;
    gradeCellLook(l, asgLD->zoom());
}

// ---- commands of the context menu ---------------------------------------------------------

void TfLDImport::Markieren(int Mode)
{
    grid::Grid &g = *asgLD;
    for (int row : shownRows()) {
        if (!g.hasCheckBox(0, row))
            continue;
        // Rows without a box are skipped. The viewport is repainted so the changed boxes show at
        // once.
        g.setChecked(0, row, Mode == 0 ? true : (Mode == 1 ? false : !g.isChecked(0, row)));
    }
    g.view()->viewport()->update();
}

void TfLDImport::FilterAn()
{
    asgLD->setFilterDropDowns(true);
}

void TfLDImport::FilterAus()
{
    // Hides the filter drop-downs and also drops any active filter, so all rows show again.
    asgLD->setFilterDropDowns(false);
    asgLD->setFilterActive(false);
    asgLD->clearFilters();
}

void TfLDImport::SuchenErsetzen()
{
    // The replace dialog's messages go through ShowMsg; its questions get Yes, No and Cancel.
    grid::ReplaceDialog dlg(*asgLD, grid::ReplaceTexts{}, this);
    dlg.setMessageHook([](const QString &text, bool question) {
        return ShowMsg(text, question ? MsgKind::Question : MsgKind::Information,
                       question ? MsgButton::YesNoCancel : MsgButton::OK);
    });
    dlg.exec();
}

void TfLDImport::Export()
{
    ExportGrid(*asgLD->exportSource(), QLatin1Char(' '), QString());
}

// ---- keys, hints, closing -----------------------------------------------------------------

void TfLDImport::deleteSelection()
{
    grid::Grid &g = *asgLD;
    // Per row, the range of real columns the selection spans, hidden ones inside included.
    QHash<int, QPair<int, int>> spans;
    // The header row is skipped. Each row is cleared over the whole span from its leftmost to its
    // rightmost selected column, hidden columns included, and column 0 is never cleared. Cells 2
    // and 5 selected in one row clear columns 2 to 5.
    for (const QPoint &p : g.selectedCells()) {
        if (p.y() < 1)
            continue;
        auto it = spans.find(p.y());
        if (it == spans.end())
            spans.insert(p.y(), {p.x(), p.x()});
        else
            *it = {std::min(it->first, p.x()), std::max(it->second, p.x())};
    }
    for (auto it = spans.cbegin(); it != spans.cend(); ++it)
        for (int c = std::max(1, it->first); c <= it->second; ++c)
            g.setCell(c, it.key(), QString());
}

void TfLDImport::setCaptionHint(const QString &Hint)
{
    setWindowTitle(Caption + QStringLiteral(": ") + longHint(Hint));
}

bool TfLDImport::event(QEvent *event)
{
    // Every status tip, an empty one too, replaces the hint in the title.
    if (event->type() == QEvent::StatusTip) {
        setCaptionHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool TfLDImport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only Shift, Ctrl and Alt count, so plain Esc, even with keypad or other flags set,
        // closes the dialog from any child.
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            done(mrClose);
            return true;
        }
        // Del empties the selected cells, except while text is being edited.
        if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier && !qobject_cast<QLineEdit *>(watched) &&
            !asgLD->isEditing()) {
            deleteSelection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfLDImport::keyPressEvent(QKeyEvent *event)
{
    // Plain Esc that reaches the dialog itself ends it as Schließen does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(mrClose);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The close box ends with mrCancel, Esc and Schließen with mrClose; ExecuteLDImport reports true
// only for mrOk.
void TfLDImport::reject()
{
    // Reached by the window's close box; Esc is "Schließen".
    done(mrCancel);
}

// ---- opening ------------------------------------------------------------------------------

bool ExecuteLDImport(const QStringList &slLD, TLDImportPara &LDImportPara, tFormular &Fenster,
                     bool *Geschrieben)
{
    TfLDImport form;
    // Position is always applied, size only when both sides are positive. The bounds are applied
    // again after the font is set.
    auto setBounds = [&] {
        form.move(Fenster.L, Fenster.T);
        if (Fenster.W > 0 && Fenster.H > 0)
            form.resize(Fenster.W, Fenster.H);
    };
    setBounds();
    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont font = form.font();
        font.setFamily(JQVDat.BildschirmFont);
        form.setFont(font);
    }
    form.asgLD->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));
    setBounds();

    form.atb_Zoom->blockSignals(true);
    // The zoom is clamped to the slider's 0 to 10. Signals are blocked, so ApplyZoom runs once,
    // after the grid is set up.
    form.atb_Zoom->setValue(std::clamp(Fenster.ZoomFaktor, 0, 10));
    form.atb_Zoom->blockSignals(false);
    // The saved column layout goes to SetUpasgLD, which applies it.
    form.sColStates = Fenster.asgSettings[1];
    form.slLD = &slLD;

    // Any format other than 0 opens the dialog in clipboard mode.
    const int art = LDImportPara.Art == 0 ? 0 : 1;
    form.acbImportFormat->setCurrentIndex(art);
    form.aeImportDatei->setText(LDImportPara.FN);
    const bool csv = art == 0;
    form.lbImportDatei->setVisible(csv);
    form.aeImportDatei->setVisible(csv);
    form.abImportDatei->setVisible(csv);
    form.LDImportPara = LDImportPara;

    form.SetUpasgLD();
    form.ApplyZoom();
    ClearUpdatingGrid();

    QApplication::processEvents();
    const int result = g_handler ? g_handler(form) : form.exec();

    // Geometry, zoom, column layout and import parameters are written back on every end, accepted
    // or not.
    GetFormGeometry(Fenster, &form);
    Fenster.ZoomFaktor = form.atb_Zoom->value();
    Fenster.asgSettings[1] = form.GetColStates(true);
    LDImportPara = form.LDImportPara;
    if (Geschrieben)
        *Geschrieben = form.Geschrieben;
    return result == TfLDImport::mrOk;
}
