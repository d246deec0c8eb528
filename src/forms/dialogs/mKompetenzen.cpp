/*
 * Runs the competence dialog for one grade row's competence lines. ExecuteKompetenzen builds
 * TFKompetenzen, fills the list of allowed values, sets up the grid from the lines, and then runs
 * the dialog modally or hands it to an installed test handler. In the grid, column 0 holds each
 * line's 1-based number, column 2 the competence text and columns 3 to 6 the four levels. Each
 * ended edit in a level cell marks the dialog as changed. Only an accepted end rebuilds the
 * caller's list through Lines(), while window bounds, competence column width and zoom are written
 * back on every end.
 */
#include "forms/dialogs/mKompetenzen.h"

#include "core/JQVGridUtils.h"
#include "core/ctv.h"
#include "forms/dialogs/mAuswahl.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/DialogFrame.h"
#include "shared/MsgBox.h"

#include <QKeyEvent>
#include <QSlider>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The installed test handler, kept in a function-local static; while it is empty,
// ExecuteKompetenzen runs exec().
ExecuteKompetenzenHandler &kompHandler()
{
    static ExecuteKompetenzenHandler h;
    return h;
}

// The four level columns. In Lines() a column's index minus 2 is the level written into the line,
// so column 5 gives "KN:3:".
constexpr int FirstLevelCol = 3;
constexpr int LastLevelCol = 6;

bool isLevelCol(int c)
{
    return c >= FirstLevelCol && c <= LastLevelCol;
}

// Indexed by column minus FirstLevelCol, so column 3 shows the first text and column 6 the last.
const QString LevelHints[4] = {
    QStringLiteral("Kompetenzstufe: \"Darin bist du sicher\""),
    QStringLiteral("Kompetenzstufe: \"Gelingt dir recht gut\""),
    QStringLiteral("Kompetenzstufe: \"Darin bist du unsicher\""),
    QStringLiteral("Kompetenzstufe: \"Gelingt dir noch nicht\""),
};

} // namespace

// Installs Handler and returns the one it replaces.
ExecuteKompetenzenHandler SetExecuteKompetenzenHandler(ExecuteKompetenzenHandler Handler)
{
    return jet::exchangeHandler(kompHandler(), std::move(Handler));
}

TFKompetenzen::TFKompetenzen(QWidget *parent) : QDialog(parent)
{
    const DialogFrame frame = BuildDialogFrame(this);
    setWindowTitle(QStringLiteral("Kompetenzen"));
    QVBoxLayout *layout = frame.layout;

    atbSteuerung = frame.toolBar;
    agb_Save = AddToolBarButton(atbSteuerung, QStringLiteral("Speichern"), QStringLiteral("Daten speichern - Dialog schließen"));
    agb_Abort = AddToolBarButton(atbSteuerung, QStringLiteral("Abbrechen"), QStringLiteral("Dialog schließen"));
    atbSteuerung->addSeparator();
    agb_Export = AddToolBarButton(atbSteuerung, QStringLiteral("Export"),
                            QStringLiteral("Export der Leistungsdaten in verschiedene Dateiformate"));
    agb_Print = AddToolBarButton(atbSteuerung, QStringLiteral("Drucken"), QStringLiteral("Druckausgabe"));
    atbSteuerung->addSeparator();
    atb_Zoom = AddZoomBar(atbSteuerung);

    sgKompetenzen = new grid::Grid(this);
    sgKompetenzen->setGridHint(QStringLiteral("Kompetenzen"));
    sgKompetenzen->setEditable(true);
    layout->addWidget(sgKompetenzen, 1);

    grid::Grid &g = *sgKompetenzen;
    g.setRowColorRule(GetZeilenFarbe);
    // Right-aligns the line numbers, centres the level cells, and tints data-row level cells that
    // are neither focused nor selected. Every cell gets its hint from GetCellHint, with the grid's
    // own hint as the fallback.
    g.setCellCallback([this](grid::CellLook &look) {
        if (look.column == 0)
            look.style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        else if (isLevelCol(look.column))
            look.style.alignment = Qt::AlignCenter;
        if (look.row > 0 && isLevelCol(look.column) && !look.focused && !look.selected)
            look.style.background = QColor(255, 254, 210);
        look.hint = GetCellHint(look.row, look.column, sgKompetenzen->gridHint());
    });
    g.setSortKindRule([](int column) {
        return column == 0 || isLevelCol(column) ? grid::SortKind::Numeric : grid::SortKind::Text;
    });
    // Only level cells of data rows can be edited, and none at all while NoEdit is set.
    g.setCanEditHook([this](int column, int row) { return !NoEdit && row > 0 && isLevelCol(column); });
    g.setValidateHook(
        [this](int column, int row, QString &value) { return sgKompetenzenCellValidate(column, row, value); });
    // Only the competence column can be resized by the user; its width is kept in
    // KompSpaltenBreite (see columnResized below) and goes back to the caller.
    for (int c = 0; c <= LastLevelCol; ++c)
        g.setColumnResizable(c, c == 2);
    connect(&g, &grid::Grid::cellEdited, this, &TFKompetenzen::sgKompetenzenEditCellDone);
    connect(&g, &grid::Grid::cellDoubleClicked, this, &TFKompetenzen::sgKompetenzenDblClickCell);
    connect(&g, &grid::Grid::columnResized, this, [this](int column, int width) {
        if (column == 2)
            KompSpaltenBreite = width;
    });
    connect(&g, &grid::Grid::cellClicked, this, [this](int column, int row) {
        setWindowTitle(FensterTitel + GetCellHint(row, column, QString()));
    });
    connect(&g, &grid::Grid::cellHint, this,
            [this](int, int, const QString &hint) { setWindowTitle(FensterTitel + hint); });

    connect(agb_Save, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(agb_Abort, &QToolButton::clicked, this, &TFKompetenzen::close);
    connect(agb_Export, &QToolButton::clicked, this, [this] { ExportGrid(*sgKompetenzen->exportSource()); });
    connect(agb_Print, &QToolButton::clicked, this, &TFKompetenzen::agb_PrintClick);
    connect(atb_Zoom, &QSlider::valueChanged, this, &TFKompetenzen::atb_ZoomChange);

    // The form sees the keys before its controls.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter, so every control built above is
    // covered.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFKompetenzen::~TFKompetenzen() = default;

QString TFKompetenzen::GetCellHint(int ARow, int ACol, const QString &Default) const
{
    // The header row and columns 0 and 1 give Default. Column 2 gives its own text so long
    // competences can be read whole, and a level column gives its fixed level text.
    if (ARow <= 0 || ACol <= 1)
        return Default;
    if (ACol == 2)
        return sgKompetenzen->cell(2, ARow);
    if (isLevelCol(ACol))
        return LevelHints[ACol - FirstLevelCol];
    return Default;
}

void TFKompetenzen::DisplayHint(const QString &Hint)
{
    // Uses the part after the first '|', so "Kurz|Lang" puts "Lang" into the title; without a bar
    // the whole hint is used.
    const int bar = Hint.indexOf(u'|');
    setWindowTitle(FensterTitel + (bar >= 0 ? Hint.mid(bar + 1) : Hint));
}

bool TFKompetenzen::event(QEvent *e)
{
    // Non-empty status tips go to the title. Every status-tip event is consumed here, the empty
    // ones included.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        if (!tip.isEmpty())
            DisplayHint(tip);
        return true;
    }
    return QDialog::event(e);
}

bool TFKompetenzen::sgKompetenzenCellValidate(int ACol, int ARow, QString &Value)
{
    Q_UNUSED(ACol);
    Q_UNUSED(ARow);
    // Keeps the value from before the edit, so a refused choice puts it back.
    CellBak = sgKompetenzen->editOldValue();
    const QString v = UpperStr(TrimStr(Value));
    // Trimmed and upper-cased, an empty value or one of X, 1, 2, 3 is taken as it is, so " x "
    // becomes "X". Any other input opens the list of allowed values with that input as the search
    // text.
    if (v.isEmpty() || (v.size() == 1 && QStringLiteral("X123").contains(v))) {
        Value = v;
        return true;
    }
    const QString chosen = SelectFromList(slKErlaubt, QStringLiteral("Kompetenzangaben"), v,
                                          QStringLiteral("Komp.;Bezeichnung"), false, 0, {}, {}, {}, {}, 0, 0, false);
    // Cancelling the list keeps the old value and refuses the edit.
    if (chosen.isEmpty()) {
        Value = CellBak;
        return false;
    }
    // List entries are "value" + ListSep + "text", so only the value before the separator goes
    // into the cell.
    const qsizetype sep = chosen.indexOf(ListSep);
    Value = sep < 0 ? chosen : chosen.left(sep);
    return true;
}

void TFKompetenzen::sgKompetenzenEditCellDone(int ACol, int ARow)
{
    if (!isLevelCol(ACol) || ARow < 1)
        return;
    // Any ended edit in a level cell counts as a change, even one that left the value as it was.
    m_changed = true;
    // A non-empty level clears the other three level cells of the row, so a row holds at most one
    // level.
    if (sgKompetenzen->cell(ACol, ARow).isEmpty())
        return;
    for (int c = FirstLevelCol; c <= LastLevelCol; ++c)
        if (c != ACol)
            sgKompetenzen->setCell(c, ARow, QString());
}

void TFKompetenzen::sgKompetenzenDblClickCell(int ACol, int ARow)
{
    if (NoEdit || !isLevelCol(ACol) || ARow < 1 || ARow >= sgKompetenzen->rowCount())
        return;
    grid::Grid &g = *sgKompetenzen;
    // A double click toggles the cell: an empty cell gets "X" and a filled one is emptied. The
    // same bookkeeping as an edit then runs.
    g.setCell(ACol, ARow, g.cell(ACol, ARow).isEmpty() ? QStringLiteral("X") : QString());
    sgKompetenzenEditCellDone(ACol, ARow);
}

QStringList TFKompetenzen::Lines() const
{
    const grid::Grid &g = *sgKompetenzen;
    // Maps the line number in column 0 to its grid row, because sorting moves rows. If two rows
    // carry the same number, the later row wins.
    QHash<QString, int> rowOfNumber;
    for (int r = 1; r < g.rowCount(); ++r)
        rowOfNumber.insert(g.cell(0, r), r);
    QStringList out;
    // The output follows slKompetenzen order. A line whose number has no row keeps no tail.
    for (int i = 0; i < slKompetenzen.size(); ++i) {
        QString line = slKompetenzen[i];
        const int r = rowOfNumber.value(QString::number(i + 1), -1);
        if (r > 0) {
            for (int c = FirstLevelCol; c <= LastLevelCol; ++c) {
                const QString v = g.cell(c, r);
                if (!v.isEmpty()) {
                    line += KDel + QStringLiteral("KN:") + QString::number(c - 2) + u':' + v;
                    break;
                }
            }
        }
        out.append(line);
    }
    return out;
}

void TFKompetenzen::atb_ZoomChange()
{
    grid::Grid &g = *sgKompetenzen;
    g.setZoom(atb_Zoom->value());
    g.autoSizeColumns(4);
    // The rows follow the width the competence column ends with, so its texts wrap in full.
    FitKompetenzColumn(g, KompSpaltenBreite);
    g.autoSizeRows(0);
}

grid::PrintLayout TFKompetenzen::PrintLayout() const
{
    grid::PrintLayout l;
    l.title = QStringLiteral("Fachkompetenzen");
    l.dateFormat = QStringLiteral("dd.MM.yyyy");
    l.footerLeft = grid::PrintField::Date;
    l.footerCenter = grid::PrintField::Page;
    l.footerRight = grid::PrintField::Time;
    return l;
}

void TFKompetenzen::agb_PrintClick()
{
    sgKompetenzen->printPreview(PrintLayout());
}

// Without changes the dialog just closes. With changes, Yes accepts the dialog so Lines() is taken
// over, and No closes it with the edits dropped.
void TFKompetenzen::reject()
{
    // "Abbrechen", the close box and Esc on a changed grid come here.
    if (!m_changed) {
        QDialog::reject();
        return;
    }
    const int answer = ShowMsg(QStringLiteral("Daten wurden geändert - Speichern?"), MsgKind::Question,
                               MsgButton::YesNoCancel);
    if (answer == MsgResult::Yes)
        done(QDialog::Accepted);
    else if (answer == MsgResult::No)
        done(QDialog::Rejected);
    // Cancel, or the question's close box: the dialog stays open with its edits.
}

bool TFKompetenzen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFKompetenzen::handleKey(QKeyEvent *event)
{
    // Zoom keys are handled first and take precedence over the keys below.
    if (ZoomKeyStep(event, atb_Zoom))
        return true;
    switch (event->key()) {
    case Qt::Key_F11:
        // While a cell editor is open, F11 goes to the editor. Otherwise it ends the dialog,
        // accepted only when something changed.
        if (sgKompetenzen->isEditing())
            return false;
        done(m_changed ? QDialog::Accepted : QDialog::Rejected);
        return true;
    case Qt::Key_Escape:
        // An open cell editor takes its own Esc (the entry is dropped).
        if (sgKompetenzen->isEditing())
            return false;
        if (m_changed)
            reject();
        return true;
    default:
        return false;
    }
}

bool ExecuteKompetenzen(const QString &Caption, QStringList &List, QChar KDel, bool NoEdit,
                        tFormular &KompetenzFenster)
{
    TFKompetenzen form;
    // The stored position is applied as it is, while the stored size is applied only when both
    // sides are positive.
    form.move(KompetenzFenster.L, KompetenzFenster.T);
    if (KompetenzFenster.W > 0 && KompetenzFenster.H > 0)
        form.resize(KompetenzFenster.W, KompetenzFenster.H);
    // The allowed values, each as "value" + ListSep + "text", in the form the validation splits
    // again.
    const QString values[4][2] = {{QStringLiteral("X"), QStringLiteral("Kompetenzstufe erreicht (ohne Niveaustufe)")},
                                  {QStringLiteral("1"), QStringLiteral("Kompetenzstufe erreicht (Niveaustufe = 1)")},
                                  {QStringLiteral("2"), QStringLiteral("Kompetenzstufe erreicht (Niveaustufe = 2)")},
                                  {QStringLiteral("3"), QStringLiteral("Kompetenzstufe erreicht (Niveaustufe = 3)")}};
    for (const auto &v : values)
        form.slKErlaubt.append(v[0] + ListSep + v[1]);
    form.slKompetenzen = List;

    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont f = form.font();
        f.setFamily(JQVDat.BildschirmFont);
        form.setFont(f);
    }
    form.sgKompetenzen->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));

    form.FensterTitel = QStringLiteral("Kompetenzen: ") + Caption;
    form.NoEdit = NoEdit;
    form.KDel = KDel;
    form.KompSpaltenBreite = KompetenzFenster.SB1;
    {
        // The blocker keeps the slider change from running atb_ZoomChange before the grid is set
        // up; that call is made explicitly after SetupKompetenzGrid.
        const QSignalBlocker block(form.atb_Zoom);
        form.atb_Zoom->setValue(KompetenzFenster.ZoomFaktor);
    }
    SetupKompetenzGrid(*form.sgKompetenzen, form.slKompetenzen, KDel, form.KompSpaltenBreite);
    // Header-click sorting is offered only from two lines on.
    form.sgKompetenzen->setSortOnHeaderClick(form.slKompetenzen.size() >= 2);
    form.atb_ZoomChange();

    // A handler's return value stands in for exec()'s result.
    const int result = kompHandler() ? kompHandler()(form) : form.exec();

    // The caller's list is replaced only on an accepted end. Geometry, column width and zoom are
    // stored back in every case.
    if (result == QDialog::Accepted)
        List = form.Lines();
    GetFormGeometry(KompetenzFenster, &form);
    KompetenzFenster.SB1 = form.KompSpaltenBreite;
    KompetenzFenster.ZoomFaktor = form.atb_Zoom->value();
    return result == QDialog::Accepted;
}
