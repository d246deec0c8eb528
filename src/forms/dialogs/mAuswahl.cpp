/*
 * Shows a list of ListSep-separated entries as the rows of a grid and hands the choice back as
 * text, as an index or as a string list. SelectFromList and SelectFromListEx create a TFAusWahl,
 * copy their options onto it through prepareForm, build the grid with SGAuswahlSetup, mark or
 * check the preselection with MarkiereAuswahl, and then run it through runForm, which calls the
 * installed AuswahlHandler instead of exec when one is set. In single mode the current row is the
 * choice. In multiple mode (MSOS 1) column 0 holds check boxes, and the checked rows as shown are
 * the choice. Each row keeps its 1-based number in column MSOS through sorting and filtering, and
 * listIndex turns that number back into an index into List.
 */
#include "forms/dialogs/mAuswahl.h"

#include "core/ctv.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/grid/SearchFooter.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Floskeln.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"
#include "shared/DialogFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hook that SetAuswahlHandler installs; runForm calls it instead of exec while it is set.
AuswahlHandler g_handler;

// Makes the titles end in ';' so that each title is followed by one ';'. An empty text becomes
// ';', which gives one field column with an empty title; 'Name;Vorname' becomes 'Name;Vorname;'.
QString normalisedTitles(QString titles)
{
    if (titles.isEmpty())
        titles = QStringLiteral(";");
    if (!titles.endsWith(u';'))
        titles += u';';
    return titles;
}

} // namespace

AuswahlHandler SetAuswahlHandler(AuswahlHandler Handler)
{
    // jet::exchangeHandler stores the new handler and returns the one it replaces.
    return jet::exchangeHandler(g_handler, std::move(Handler));
}

TFAusWahl::TFAusWahl(QWidget *parent) : QDialog(parent)
{
    // A tool window with only a title bar and a close box; the close box ends the dialog through
    // reject.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // The order matters: connectSignals needs every widget the build steps create, and the event
    // filters below reach only the children that exist at that point.
    buildToolBar(layout);
    buildSelectionRow(layout);
    buildGrid(layout);
    connectSignals();
    setUpGridLooks();

    // The form sees keys before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TFAusWahl::buildToolBar(QVBoxLayout *Layout)
{
    adpSteuerung = new QWidget(this);
    auto *dock = new QHBoxLayout(adpSteuerung);
    dock->setContentsMargins(0, 0, 0, 0);
    atbSteuerung = new QToolBar(adpSteuerung);
    dock->addWidget(atbSteuerung);
    // The take-over button; SGAuswahlSetup hides it through its action when NurAnzeige is set.
    agbWaehlen = AddToolBarButton(atbSteuerung, QStyle::SP_DialogApplyButton,
                                  QStringLiteral("Dialog beenden - Auswahl  übernehmen"));
    agbCancel = AddToolBarButton(atbSteuerung, QStyle::SP_DialogCancelButton,
                                 QStringLiteral("Dialog beenden - Auswahl NICHT übernehmen"));
    agbExport = AddToolBarButton(atbSteuerung, QStyle::SP_DialogSaveButton,
                                 QStringLiteral("Exportieren der Daten in verschiedene Formate"));
    agbFilterPlus =
        AddToolBarButton(atbSteuerung, QStyle::SP_FileDialogContentsView, QStringLiteral("Daten filtern"));
    agbFilterClear =
        AddToolBarButton(atbSteuerung, QStyle::SP_DialogResetButton, QStringLiteral("Datenfilter löschen"));
    agbSearch = AddToolBarButton(atbSteuerung, QStyle::SP_FileDialogDetailedView,
                                 QStringLiteral("Suchdialog anzeigen / schließen"));
    Layout->addWidget(adpSteuerung);
}

// The chosen entry's text above the list; typing in it marks the first matching row.
void TFAusWahl::buildSelectionRow(QVBoxLayout *Layout)
{
    apAuswahl = new QWidget(this);
    auto *sel = new QHBoxLayout(apAuswahl);
    sel->setContentsMargins(2, 0, 2, 0);
    lbAuswahl = new QLabel(QStringLiteral("Auswahl"), apAuswahl);
    // Text typed here is matched against AuswahlSpalte in single mode; SGAuswahlSetup hides the
    // whole row in multiple mode.
    aeAuswahl = new QLineEdit(apAuswahl);
    lbAuswahl->setBuddy(aeAuswahl);
    sel->addWidget(lbAuswahl);
    sel->addWidget(aeAuswahl, 1);
    Layout->addWidget(apAuswahl);
}

// The list, the menu of its check column's title and its search bar.
void TFAusWahl::buildGrid(QVBoxLayout *Layout)
{
    sgAuswahl = new grid::Grid(this);
    Layout->addWidget(sgAuswahl, 1);

    apmMehrfachAuswahl = new QMenu(this);
    // The mode numbers are the ones setAllChecks takes; the menu opens on a click on the check
    // column's title.
    apmMehrfachAuswahl->addAction(QStringLiteral("Alle markieren"), this, [this] { setAllChecks(0); });
    apmMehrfachAuswahl->addAction(QStringLiteral("Keinen markieren"), this, [this] { setAllChecks(1); });
    apmMehrfachAuswahl->addAction(QStringLiteral("Markierungen umkehren"), this, [this] { setAllChecks(2); });

    // The search bar: German captions, matches at the start of a cell, title cells included,
    // every hit highlighted.
    grid::SearchFooterTexts texts;
    texts.findNext = QStringLiteral("Nächster");
    texts.findNextHint = QStringLiteral("Nächster");
    texts.findPrevious = QStringLiteral("Vorheriger");
    texts.findPreviousHint = QStringLiteral("Vorheriger");
    texts.highlight = QStringLiteral("Markieren");
    texts.highlightHint = QStringLiteral("Markieren");
    texts.matchCase = QStringLiteral("Groß-/Klein");
    texts.closeHint = QStringLiteral("Schließen");
    texts.resultFormat = QStringLiteral("(%d of %d)");
    sgAuswahl->searchFooter()->setTexts(texts);
    sgAuswahl->setSearchAtStart(true);
    sgAuswahl->setSearchFixedCells(true);
    sgAuswahl->setSearchAlwaysHighlight(true);
    sgAuswahl->setFilterAllText(QStringLiteral("(alle)"));
}

void TFAusWahl::connectSignals()
{
    // mrOk and mrAbort end the dialog here; SelectFromListEx clears its Result on mrAbort, but
    // leaves it on the close box's mrCancel.
    connect(agbWaehlen, &QToolButton::clicked, this, [this] { done(mrOk); });
    connect(agbCancel, &QToolButton::clicked, this, [this] { done(mrAbort); });
    connect(agbExport, &QToolButton::clicked, this, &TFAusWahl::exportGrid);
    // This button only shows the filter drop-downs; clearing also switches the filter off and
    // removes every filter, so hidden rows come back.
    connect(agbFilterPlus, &QToolButton::clicked, this, [this] { sgAuswahl->setFilterDropDowns(true); });
    connect(agbFilterClear, &QToolButton::clicked, this, [this] {
        sgAuswahl->setFilterDropDowns(false);
        sgAuswahl->setFilterActive(false);
        sgAuswahl->clearFilters();
    });
    connect(agbSearch, &QToolButton::clicked, this, [this] {
        if (sgAuswahl->searchVisible())
            sgAuswahl->showSearch(false);
        else
            showSearchBar();
    });

    // Only the user's edits reach this, not setText; in multiple mode typing marks nothing.
    connect(aeAuswahl, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!MehrfachAuswahl)
            MarkiereAuswahl(text);
    });
    // Row 0 is the title row. In single mode a click copies the row's first field, column MSOS +
    // 1, into the selection text.
    connect(sgAuswahl, &grid::Grid::cellClicked, this, [this](int column, int row) {
        if (row < 1)
            return;
        if (!MehrfachAuswahl) {
            aeAuswahl->setText(TrimStr(sgAuswahl->cell(MSOS + 1, row))); // the first field
            return;
        }
        if (column < MSOS)
            return; // the check box itself toggles
        // When two or more rows are selected, a click on any row toggles every selected row;
        // otherwise only the clicked row toggles.
        const QList<int> selected = sgAuswahl->selectedRows();
        if (selected.size() < 2) {
            toggleRow(row);
            return;
        }
        for (int r : selected)
            toggleRow(r);
    });
    // A double click on a data row takes over the current row at once.
    connect(sgAuswahl, &grid::Grid::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            done(mrOk);
    });
    // In multiple mode the check column's title opens the check menu instead of sorting.
    connect(sgAuswahl, &grid::Grid::headerClicked, this, [this](int column) {
        if (MehrfachAuswahl && column == 0) {
            apmMehrfachAuswahl->popup(QCursor::pos());
            return;
        }
        sortByTitle(column);
    });
    // Checking a row also selects it and unchecking deselects it, so the row selection follows the
    // checks.
    connect(sgAuswahl, &grid::Grid::checkBoxToggled, this,
            [this](int, int row, bool checked) { sgAuswahl->selectRow(row, checked); });
}

// How the columns sort and how the cells look.
void TFAusWahl::setUpGridLooks()
{
    // k is the field index: 0 is the row number column and 1 .. n are the fields as numbered in
    // the titles. prepareForm always adds 0 to NT, so row numbers sort as numbers; with NT {2} in
    // multiple mode, column 3 sorts numerically.
    sgAuswahl->setSortKindRule([this](int column) {
        const int k = column - MSOS;
        if (k < 0)
            return grid::SortKind::Text;
        if (NT.contains(k))
            return grid::SortKind::Numeric;
        if (DT.contains(k))
            return grid::SortKind::Date;
        return grid::SortKind::Text;
    });
    sgAuswahl->setCellCallback([this](grid::CellLook &l) {
        if (l.purpose == grid::Purpose::Hint) {
            if (l.row == 0)
                l.hint = QStringLiteral("Klicken: Auf Spaltentitel sortieren");
            else if (MehrfachAuswahl)
                l.hint = l.column == MSOS ? QStringLiteral("Verschieben")
                                          : QStringLiteral("Klicken: Markierung umkehren");
            return;
        }
        if (l.row == 0) {
            l.style.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            return;
        }
        // RA always holds 0 (see prepareForm), so row numbers are right-aligned; when a field is
        // in both CA and RA, CA wins.
        const int k = l.column - MSOS;
        if (l.column < MSOS)
            l.style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (CA.contains(k))
            l.style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (RA.contains(k))
            l.style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Only cells drawn for Purpose::Screen are coloured; other purposes keep the grid's
        // colours.
        if (MehrfachAuswahl && l.purpose == grid::Purpose::Screen) {
            // A checked row wears the selection colours, every other cell black on white.
            if (sgAuswahl->isChecked(0, l.row)) {
                l.style.background = sgAuswahl->selectionColor();
                l.style.foreground = sgAuswahl->selectionTextColor();
            } else {
                l.style.background = Qt::white;
                l.style.foreground = Qt::black;
            }
        }
    });
}

// Builds the grid. With MS, column 0 holds the check boxes, column offset holds the row number
// '#', and columns offset + 1 .. offset + n hold the fields. With titles 'Name;Vorname' and MS
// set, n is 2 and the grid has 4 columns; a list of 3 entries gives 4 rows including the title
// row.
void TFAusWahl::SGAuswahlSetup(const QString &Titel, const QStringList &slAuswahlListe, bool MS)
{
    const QString titles = normalisedTitles(Titel);
    // n is the count of ';' in the normalised titles, one per title.
    const int n = CountSubStr(QStringLiteral(";"), titles);
    const int offset = MS ? 1 : 0;
    // An empty list still gets one blank data row, numbered 1, under the titles.
    const int rows = slAuswahlListe.isEmpty() ? 2 : int(slAuswahlListe.size()) + 1;

    grid::Grid &g = *sgAuswahl;
    g.beginUpdate();
    g.setColumnCount(n + 1 + offset);
    g.setRowCount(rows);
    g.setFixedRows(1);
    g.clearCells();
    g.setCell(offset, 0, QStringLiteral("#"));
    for (int k = 1; k <= n; ++k)
        g.setCell(offset + k, 0, TrimStr(GetToken(k, QStringLiteral(";"), titles)));
    for (int r = 1; r < rows; ++r) {
        g.setCell(offset, r, QString::number(r));
        // Only the blank row of an empty list has no entry behind it.
        if (r - 1 < slAuswahlListe.size())
            for (int k = 1; k <= n; ++k)
                g.setCell(offset + k, r, GetToken(k, ListSep, slAuswahlListe[r - 1]));
    }
    g.endUpdate();
    g.setRowSelect(true);
    g.setEditable(false);
    g.setRowDragColumn(offset); // rows are moved by their number
    // A widget in a tool bar is shown and hidden through its action.
    for (QAction *a : atbSteuerung->actions())
        if (atbSteuerung->widgetForAction(a) == agbWaehlen)
            a->setVisible(!NurAnzeige);

    // PreSort picks the starting sort: k > 0 sorts ascending by field k, -k sorts descending by
    // field k, -99 sorts descending by row number, and 0 or an out-of-range value leaves the list
    // unsorted. Setting m_sortColumn to the column first makes sortByTitle reverse the direction,
    // so PreSort -2 with MS sorts column 3 descending.
    if (PreSort > 0 && PreSort <= n) {
        sortByTitle(PreSort + offset);
    } else if (PreSort == -99) {
        m_sortColumn = offset;
        m_sortAscending = true; // the next step turns it: descending by the row number
        sortByTitle(offset);
    } else if (PreSort < 0 && -PreSort <= n) {
        m_sortColumn = -PreSort + offset;
        m_sortAscending = true;
        sortByTitle(-PreSort + offset);
    }

    // The check boxes are added after sorting; column 0 becomes a fixed column, and the selection
    // text row is hidden.
    if (MS) {
        for (int r = 1; r < rows; ++r)
            g.addCheckBox(0, r, false);
        g.setMultiRowSelect(true);
        g.setFixedColumns(1);
        apAuswahl->hide();
    }

    g.autoSizeColumns(10);
    g.autoSizeRows(0);
    int width = 0;
    for (int c = 0; c < g.columnCount(); ++c)
        width += g.columnWidth(c);
    // The window width fits the column widths plus 25 pixels, and is at least 225; the height
    // stays as it is.
    resize(std::max(width, 200) + 25, height());
    // The first shown data row becomes current at its first field, so a take-over without a click
    // returns that row unless MarkiereAuswahl moves it.
    if (g.shownRowCount() > 1)
        g.setCurrentCell(offset + 1 <= n + offset ? offset + 1 : offset, g.realRow(1));
}

// In single mode, makes current the first shown row whose AuswahlSpalte cell equals the trimmed
// text, keeping the current column but never left of the first field. In multiple mode the text is
// a list of keys, and every row whose trimmed key is among them gets checked; checks already set
// stay set.
void TFAusWahl::MarkiereAuswahl(const QString &Auswahl)
{
    const QString a = TrimStr(Auswahl);
    if (a.isEmpty())
        return;
    grid::Grid &g = *sgAuswahl;
    if (!MehrfachAuswahl) {
        for (int d = 1; d < g.shownRowCount(); ++d) {
            const int row = g.realRow(d);
            if (g.cell(AuswahlSpalte, row) == a) {
                g.setCurrentCell(std::max(g.currentColumn(), MSOS + 1), row);
                return;
            }
        }
        return;
    }
    // The separator is ListSep when the text holds it, otherwise what DetectSeparator finds,
    // otherwise '~', so a single key still matches.
    QString sep;
    if (a.contains(ListSep)) {
        sep = ListSep;
    } else {
        sep = TrimStr(QString(DetectSeparator(a)));
        if (sep.isEmpty())
            sep = QStringLiteral("~");
    }
    // Wrapping the separator on both sides matches whole keys only: with ',' as the separator,
    // '12,3' becomes ',12,3,', which holds ',12,' but not ',2,'.
    const QString wrapped = sep + a + sep;
    for (int row = 1; row < g.rowCount(); ++row) {
        const QString key = TrimStr(g.cell(AuswahlSpalte, row));
        if (!key.isEmpty() && wrapped.contains(sep + key + sep) && g.hasCheckBox(0, row))
            g.setChecked(0, row, true);
    }
}

void TFAusWahl::toggleRow(int row)
{
    if (sgAuswahl->hasCheckBox(0, row))
        sgAuswahl->setChecked(0, row, !sgAuswahl->isChecked(0, row));
}

// Works only on rows a filter leaves shown; mode 0 checks, mode 1 unchecks, and any other mode
// inverts.
void TFAusWahl::setAllChecks(int mode)
{
    grid::Grid &g = *sgAuswahl;
    for (int d = 1; d < g.shownRowCount(); ++d) {
        const int row = g.realRow(d);
        if (!g.hasCheckBox(0, row))
            continue;
        g.setChecked(0, row, mode == 0 ? true : (mode == 1 ? false : !g.isChecked(0, row)));
    }
    // Repaints so that the row colours from the cell callback follow the new checks.
    g.view()->viewport()->update();
}

// A second click on the same column reverses the order; a new column starts ascending.
void TFAusWahl::sortByTitle(int column)
{
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    sgAuswahl->sortByColumn(column, m_sortAscending);
}

void TFAusWahl::showSearchBar()
{
    // The search text holds a name of about thirty characters, however narrow the window.
    QLineEdit *search = sgAuswahl->searchFooter()->searchEdit();
    search->setMinimumWidth(search->fontMetrics().averageCharWidth() * 30);
    sgAuswahl->showSearch(true);
    sgAuswahl->searchFooter()->focusSearch();
}

void TFAusWahl::exportGrid()
{
    // The last format again and no name, so the format dialog comes up preset with it.
    ExportGrid(*sgAuswahl->exportSource(), QLatin1Char(' '), QString());
}

bool TFAusWahl::handleKey(QKeyEvent *event, QObject *target)
{
    // Only Shift, Ctrl and Alt count, so keypad Enter counts as plain Enter.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    // Enter takes over only while the grid has focus, so Enter in the selection text or the search
    // bar does not end the dialog here.
    const bool gridFocus = target == sgAuswahl->view() || target == sgAuswahl->view()->viewport();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F11) && mods == Qt::NoModifier &&
        gridFocus) {
        done(mrOk);
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        done(mrAbort);
        return true;
    }
    // Space toggles the current row's check; in single mode the key passes on.
    if (key == Qt::Key_Space && mods == Qt::NoModifier && MehrfachAuswahl) {
        toggleRow(sgAuswahl->currentRow());
        return true;
    }
    if (key == Qt::Key_F && mods == Qt::ControlModifier) {
        showSearchBar();
        return true;
    }
    return false;
}

bool TFAusWahl::eventFilter(QObject *watched, QEvent *event)
{
    // Handles key presses of this window's own widgets only while the dialog is shown; unhandled
    // keys go on as usual.
    if (event->type() == QEvent::KeyPress && isVisible() && static_cast<QWidget *>(watched)->window() == this)
        if (handleKey(static_cast<QKeyEvent *>(event), watched))
            return true;
    return QDialog::eventFilter(watched, event);
}

void TFAusWahl::keyPressEvent(QKeyEvent *event)
{
    // Handles keys that reach the dialog itself, using the focus widget as the target for the
    // Enter test.
    if (handleKey(event, focusWidget()))
        return;
    QDialog::keyPressEvent(event);
}

void TFAusWahl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus starts in the grid, so Enter and Space work at once.
    sgAuswahl->view()->setFocus();
}

void TFAusWahl::reject()
{
    // Reached only by the window's close box: Esc is taken as Abort before.
    done(mrCancel);
}

namespace {

// Opens the dialog (or hands it to the test hook) and stores its bounds back afterwards.
int runForm(TFAusWahl &form)
{
    QApplication::processEvents();
    int result = g_handler ? g_handler(form) : form.exec();
    // The bounds are stored after every run, whether by handler or modal, and prepareForm places
    // the next dialog there.
    GetFormGeometry(JQVDat.AuswahlFenster, &form);
    return result;
}

// Copies the call's options onto the form. MSOS follows MehrfachAuswahl and is the column shift
// that every later step relies on.
void prepareForm(TFAusWahl &form, const QString &Caption, const QString &Preselect,
                 const QString &SpaltenTitel, bool MehrfachAuswahl, const tSetOfByte &CA,
                 const tSetOfByte &RA, const tSetOfByte &NT, const tSetOfByte &DT, int CBMode,
                 bool NurAnzeige)
{
    form.setWindowTitle(Caption);
    const tFormular &f = JQVDat.AuswahlFenster;
    form.move(f.L, f.T);
    if (f.W > 0 && f.H > 0)
        form.resize(f.W, f.H);
    form.aeAuswahl->setText(TrimStr(Preselect));
    form.SpaltenTitel = SpaltenTitel;
    form.MehrfachAuswahl = MehrfachAuswahl;
    form.MSOS = MehrfachAuswahl ? 1 : 0;
    form.CA = CA;
    form.RA = RA;
    // Field 0 is the row number: it is always right-aligned and sorted as a number.
    form.RA.insert(0);
    form.NT = NT;
    form.NT.insert(0);
    form.DT = DT;
    form.NurAnzeige = NurAnzeige;
    form.CBMode = CBMode;
}

// The texts of the field columns 1 .. n of a row.
QStringList fieldTexts(const TFAusWahl &form, int row)
{
    QStringList out;
    for (int c = form.MSOS + 1; c < form.sgAuswahl->columnCount(); ++c)
        out << form.sgAuswahl->cell(c, row);
    return out;
}

// The list index a row stands for, from its row number cell.
qint64 listIndex(const TFAusWahl &form, int row)
{
    // Row numbers start at 1 and list indices at 0; a cell that is not a number gives -1.
    return StrToInt64Default(form.sgAuswahl->cell(form.MSOS, row), 0) - 1;
}

// The checked rows as shown, from the top; rows a filter hides are left out.
QList<int> checkedShownRows(const TFAusWahl &form)
{
    QList<int> rows;
    const grid::Grid &g = *form.sgAuswahl;
    for (int d = 1; d < g.shownRowCount(); ++d) {
        const int row = g.realRow(d);
        if (g.isChecked(0, row))
            rows << row;
    }
    return rows;
}

} // namespace

// Single mode returns by ResultMode: -3 the list entry itself, -2 its index, -1 the text of the
// first field, and any other value all fields joined with ListSep. Multiple mode returns each
// checked shown row from the top, each followed by ';': 0 the index, 1 the first field, 2 the
// first field trimmed, and any other value an empty text. Three checked rows with indices 4, 0 and
// 7 in mode 0 give '4;0;7;'.
QString SelectFromList(const QStringList &List, const QString &Caption, const QString &Preselect,
                       const QString &SpaltenTitel, bool MehrfachAuswahl, int ResultMode, tSetOfByte CA,
                       tSetOfByte RA, tSetOfByte NT, tSetOfByte DT, int CBMode, int PreSort, bool NurAnzeige)
{
    QString result;
    TFAusWahl form;
    // The list's own font is 12 pixels and bold, in the screen font when one is configured.
    QFont font = form.font();
    font.setPixelSize(12);
    font.setBold(true);
    if (!JQVDat.BildschirmFont.isEmpty())
        font.setFamily(JQVDat.BildschirmFont);
    form.setFont(font);
    prepareForm(form, Caption, Preselect, SpaltenTitel, MehrfachAuswahl, CA, RA, NT, DT, CBMode, NurAnzeige);
    form.PreSort = PreSort;
    // SelectFromList always selects and marks by the first field.
    form.AuswahlSpalte = form.MSOS + 1;
    form.SGAuswahlSetup(SpaltenTitel, List, MehrfachAuswahl);
    form.MarkiereAuswahl(form.aeAuswahl->text());

    const int modal = runForm(form);
    // A display-only list returns nothing, even after Ok.
    if (modal != TFAusWahl::mrOk || NurAnzeige)
        return result;

    const grid::Grid &g = *form.sgAuswahl;
    if (!MehrfachAuswahl) {
        const int row = g.currentRow();
        if (row < 1)
            return result;
        switch (ResultMode) {
        case -3: {
            const qint64 i = listIndex(form, row);
            // An index outside List, such as -1, gives an empty text.
            return i >= 0 && i < List.size() ? List[int(i)] : QString();
        }
        case -2:
            return IntToStr64(listIndex(form, row));
        case -1:
            return g.cell(form.AuswahlSpalte, row);
        default:
            return fieldTexts(form, row).join(ListSep);
        }
    }
    for (int row : checkedShownRows(form)) {
        switch (ResultMode) {
        case 0:
            result += IntToStr64(listIndex(form, row)) + u';';
            break;
        case 1:
            result += g.cell(form.AuswahlSpalte, row) + u';';
            break;
        case 2:
            result += TrimStr(g.cell(form.AuswahlSpalte, row)) + u';';
            break;
        default:
            return QString();
        }
    }
    return result;
}

// Result carries the preselection in and the choice out; AuswahlSpalte is a field number, shifted
// past the check column. On mrCancel, Result keeps its text and the call returns false; on
// mrAbort, Result is cleared.
bool SelectFromListEx(const QStringList &List, const QString &Caption, QString &Result,
                      const QString &SpaltenTitel, bool MehrfachAuswahl, int ResultMode, tSetOfByte CA,
                      tSetOfByte RA, tSetOfByte NT, tSetOfByte DT, int CBMode, int Unused, bool NurAnzeige,
                      int AuswahlSpalte, QStringList &ResultList, const QString &Separator)
{
    Q_UNUSED(Unused);
    // No dialog is shown for an empty list or missing titles.
    if (List.isEmpty() || SpaltenTitel.isEmpty())
        return false;
    TFAusWahl form;
    prepareForm(form, Caption, Result, SpaltenTitel, MehrfachAuswahl, CA, RA, NT, DT, CBMode, NurAnzeige);
    form.AuswahlSpalte = AuswahlSpalte + form.MSOS;
    form.SGAuswahlSetup(SpaltenTitel, List, MehrfachAuswahl);
    form.MarkiereAuswahl(form.aeAuswahl->text());

    const int modal = runForm(form);
    if (modal == TFAusWahl::mrAbort)
        Result.clear();
    if (modal != TFAusWahl::mrOk || NurAnzeige)
        return false;

    Result.clear();
    ResultList.clear();
    const grid::Grid &g = *form.sgAuswahl;
    if (!MehrfachAuswahl) {
        const int row = g.currentRow();
        // Ok without a current data row counts as success, with Result and ResultList empty.
        if (row < 1)
            return true;
        // ResultMode 0 gives the AuswahlSpalte cell. Any other mode gives every field, one per
        // ResultList item, joined with Separator in Result.
        if (ResultMode == 0) {
            Result = g.cell(form.AuswahlSpalte, row);
            ResultList << Result;
            return true;
        }
        for (const QString &t : fieldTexts(form, row)) {
            ResultList << t;
            Result = JoinWithSep(Result, t, Separator, false, false);
        }
        return true;
    }
    // Each checked shown row gives one item: 0 the index, 1 the cell, 2 the trimmed cell, 3 all
    // fields joined with ListSep. Empty items and unknown modes add nothing. Result gets each item
    // followed by Separator, so it ends in one.
    for (int row : checkedShownRows(form)) {
        QString item;
        switch (ResultMode) {
        case 0:
            item = IntToStr64(listIndex(form, row));
            break;
        case 1:
            item = g.cell(form.AuswahlSpalte, row);
            break;
        case 2:
            item = TrimStr(g.cell(form.AuswahlSpalte, row));
            break;
        case 3:
            for (const QString &t : fieldTexts(form, row))
                item = JoinWithSep(item, t, ListSep, false, false);
            break;
        default:
            break;
        }
        if (item.isEmpty())
            continue;
        ResultList << item;
        Result += item + Separator;
    }
    return true;
}

int ChooseFromList(const QStringList &List, const QString &Caption, const QString &Preselect,
                   const QString &SpaltenTitel)
{
    bool ok = false;
    // Cancel or Abort gives an empty text, which toInt rejects, so the result is -1; PreSort 0
    // keeps the list order.
    const int i = SelectFromList(List, Caption, Preselect, SpaltenTitel, false, -2, {}, {}, {}, {}, 0, 0, false)
                      .toInt(&ok);
    return ok ? i : -1;
}
