/*
 * Builds and drives the grade keypad, a tool window of 24 buttons laid out three to a row over
 * eight rows. The enabled buttons follow the rating list of the grade grid's current row. A click
 * runs the button's grade through the main window's cell validation, writes it into the grade
 * column of FJQV->asgLeistungsdaten and steps to the next shown row. ShowNotenEingabeHilfe creates
 * the single instance kept in fNotenEingabeHilfe and refreshes its buttons. CloseNotenEingabeHilfe
 * stores its bounds, clears the pointer and is the one caller that sets CloseAllowed, so that
 * closeEvent lets the close through.
 */
#include "forms/dialogs/mNotenEingabeHilfe.h"

#include "core/JQVBewertung.h"
#include "core/JQV_Utils.h"
#include "core/ctv.h"
#include "forms/main/mJQVMain.h"
#include "platform/grid/Grid.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Text.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

// Set by ShowNotenEingabeHilfe; CloseNotenEingabeHilfe clears it before it closes the window.
TfNotenEingabeHilfe *fNotenEingabeHilfe = nullptr;

namespace {

// Name becomes the button's object name and Hint its tool tip. Caption is both the button text and
// the value written into the grade cell, except "x", which writes an empty cell.
struct ButtonSpec {
    const char *Name;
    const char *Caption;
    const char *Hint;
};

// Row by row, three to a row, as the buttons sit in the window.
const ButtonSpec kButtons[24] = {
    {"agb_1p", "1+", "sehr gut (plus)"},
    {"agb_1", "1", "sehr gut"},
    {"agb_1m", "1-", "sehr gut (minus)"},
    {"agb_2p", "2+", "gut (plus)"},
    {"agb_2", "2", "gut"},
    {"agb_2m", "2-", "gut (minus)"},
    {"agb_3p", "3+", "befriedigend (plus)"},
    {"agb_3", "3", "befriedigend"},
    {"agb_3m", "3-", "befriedigend (minus)"},
    {"agb_4p", "4+", "ausreichend (plus)"},
    {"agb_4", "4", "ausreichend"},
    {"agb_4m", "4-", "ausreichend (minus)"},
    {"agb_5p", "5+", "mangelhaft (plus)"},
    {"agb_5", "5", "mangelhaft"},
    {"agb_5m", "5-", "mangelhaft (minus)"},
    {"agb_NT", "NT", "Nicht teilgenommen"},
    {"agb_6", "6", "ungenügend"},
    {"agb_Del", "x", "Eintrag löschen"},
    {"agb_E1", "E1", "Mit besonderem Erfolg teilgenommen"},
    {"agb_E2", "E2", "Mit Erfolg teilgenommen"},
    {"agb_E3", "E3", "teilgenommen"},
    {"agb_NE", "NE", "Nicht erteilt"},
    {"agb_AT", "AT", "Ärztliches Attest"},
    {"agb_NB", "NB", "Nicht beurteilbar"},
};

// The keys of a list of ListSep entries, each followed by ",".
QString keysOf(const QStringList &List)
{
    // For entries whose first tokens are "2" and "3", the result is "2,3,".
    QString S;
    for (const QString &E : List)
        S += GetToken(1, ListSep, E) + u',';
    return S;
}

// The grade colour of a caption; invalid for captions that keep the design's text colour.
QColor gradeTextColor(const QString &Caption)
{
    // Only the first character counts, so "1+", "1" and "1-" share one colour and "5+" through "6"
    // share the other. Captions such as "NT" or "E1" get an invalid colour and keep the palette's
    // text colour.
    if (Caption.startsWith(u'1') || Caption.startsWith(u'2'))
        return ColorFromTColor(0x008000);
    if (Caption.startsWith(u'5') || Caption.startsWith(u'6'))
        return ColorFromTColor(0x0000FF);
    return QColor();
}

} // namespace

TfNotenEingabeHilfe::TfNotenEingabeHilfe()
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("fNotenEingabeHilfe"));
    setWindowTitle(QStringLiteral("Noten - Eingabehilfe"));
    // Clicks must not take the keyboard focus from the grade grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    QFont f = font();
    f.setFamily(JQVDat.BildschirmFont);
    setFont(f);
    // The default size until the first show applies stored bounds.
    resize(180, 320);

    asgNoten = new QWidget(this);
    asgNoten->setObjectName(QStringLiteral("asgNoten"));
    // Buttons is filled in kButtons order, so Buttons[i] is always the button of kButtons[i] and
    // sits in cell i.
    for (const ButtonSpec &S : kButtons) {
        auto *b = new QPushButton(QString::fromUtf8(S.Caption), asgNoten);
        b->setObjectName(QString::fromLatin1(S.Name));
        b->setToolTip(QString::fromUtf8(S.Hint));
        b->setFocusPolicy(Qt::NoFocus);
        QFont bf(QStringLiteral("Segoe UI"));
        bf.setBold(true);
        b->setFont(bf);
        // One slot serves every button; the captured pointer tells agb_1pClick which grade was
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, b] { agb_1pClick(b); });
        Buttons.append(b);
    }
    InitNotenAuswahl();
    SetUpasgNoten();
}

QPushButton *TfNotenEingabeHilfe::Button(const QString &Caption) const
{
    for (QPushButton *b : Buttons)
        if (b->text() == Caption)
            return b;
    return nullptr;
}

void TfNotenEingabeHilfe::InitNotenAuswahl()
{
    // "x" leads the reduced and extended sets and ends the AG set, so the delete button is enabled
    // under each of the three lists. Keys "1" and "2" would give "x,1,2,".
    NotenAuswahl = QStringLiteral("x,") + keysOf(BewertungsEintraege(tBewertungsListe::Reduziert));
    NotenAuswahlErweitert = QStringLiteral("x,") + keysOf(BewertungsEintraege(tBewertungsListe::Erweitert));
    NotenAuswahlAG = keysOf(AggtNotenEintraege()) + u'x';
}

void TfNotenEingabeHilfe::SetUpasgNoten()
{
    // Cells are a third of the width and an eighth of the height, less one pixel. The default
    // 180×320 gives 59×39.
    m_colWidth = width() / 3 - 1;
    m_rowHeight = height() / 8 - 1;
    asgNoten->setGeometry(rect());
    PlaceButtons();
}

void TfNotenEingabeHilfe::PlaceButtons()
{
    // Button i goes to column i%3 and row i/3. For example, i=16 ("6") sits in column 1 of row 5.
    for (int i = 0; i < Buttons.size(); ++i)
        Buttons[i]->setGeometry((i % 3) * m_colWidth, (i / 3) * m_rowHeight, m_colWidth, m_rowHeight);
}

void TfNotenEingabeHilfe::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (FensterIstAusgerichtet)
        return;
    // The window never takes the focus, so it takes its stored bounds when first shown.
    const tFormular &F = JQVDat.NotenEingabeHilfeFenster;
    // A stored size of zero width or height leaves the default size and position in place.
    if (F.W > 0 && F.H > 0) {
        move(F.L, F.T);
        resize(F.W, F.H);
    }
    SetUpasgNoten();
    FensterIstAusgerichtet = true;
}

void TfNotenEingabeHilfe::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    m_colWidth = width() / 3 - 1;
    m_rowHeight = height() / 8 - 1;
    asgNoten->setGeometry(rect());
    PlaceButtons();
    // Forced because the grade buttons' font size follows the new row height.
    UpdateNotenButtons(true);
}

void TfNotenEingabeHilfe::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Where the window system activates the keypad anyway, the main window gets the keys back.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && FJQV && FJQV->isVisible()) {
        QPointer<TFJQV> main = FJQV;
        // The refocus is deferred until the activation has finished. Because main is the timer's
        // context, the call is dropped if the main window is gone by then.
        QTimer::singleShot(0, main, [main] {
            main->activateWindow();
            main->asgLeistungsdaten->view()->setFocus();
        });
    }
}

void TfNotenEingabeHilfe::closeEvent(QCloseEvent *Event)
{
    // The window has no close box; a close from the window manager is not the teacher's way
    // to switch the keypad off.
    if (!CloseAllowed)
        Event->ignore();
    else
        QWidget::closeEvent(Event);
}

int TfNotenEingabeHilfe::CurrentLeistungIndex(int Row) const
{
    // -1 means no grade row: no main window, no ID column, or an ID cell that is not an integer.
    if (!FJQV || JQVDat.Spalten.ID < 0)
        return -1;
    bool ok = false;
    const int i = FJQV->asgLeistungsdaten->cell(JQVDat.Spalten.ID, Row).toInt(&ok);
    return ok ? i : -1;
}

QString TfNotenEingabeHilfe::GetNotenAuswahl() const
{
    if (!FJQV)
        return QString();
    const int row = FJQV->asgLeistungsdaten->currentRow();
    // The rating list of the current row's grade field picks one of the three prepared sets.
    switch (
        BewertungsListe(BewertungsZeileVon(CurrentLeistungIndex(row), AktSchueler), tBewertungsFeld::Note)) {
    case tBewertungsListe::AGGT:
        return NotenAuswahlAG;
    case tBewertungsListe::Reduziert:
        return NotenAuswahl;
    case tBewertungsListe::Erweitert:
        return NotenAuswahlErweitert;
    // Any other list gives an empty set, which disables every button, the delete button included.
    default:
        return QString();
    }
}

void TfNotenEingabeHilfe::UpdateNotenButtons(bool Force)
{
    const QString set = GetNotenAuswahl();
    // Without Force the buttons are rebuilt only when the allowed set changed.
    if (set == AuswahlNoten && !Force)
        return;
    AuswahlNoten = set;
    asgNoten->show();
    for (int i = 0; i < Buttons.size(); ++i) {
        QPushButton *b = Buttons[i];
        QFont f = b->font();
        // Each update starts from the window's own palette: a grade colour is set for the
        // enabled look only, so a disabled button shows the design's disabled text and a
        // button enabled again does not keep the grey of its disabled state.
        QPalette p = asgNoten->palette();
        if (IsInDelimList(b->text(), AuswahlNoten, true, u',')) {
            b->setEnabled(true);
            // Rows 0 to 4 (1+ to 5-) and "6" scale with the cell height: a row height of 39 gives
            // 27 points. qMax keeps the size at least 1 in a very small window.
            const bool gradeRow = i / 3 <= 4 || b->text() == QLatin1String("6");
            f.setPointSize(gradeRow ? qMax(1, m_rowHeight * 7 / 10) : 10);
            const QColor c = gradeTextColor(b->text());
            if (c.isValid())
                for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                    p.setColor(g, QPalette::ButtonText, c);
            f.setBold(true);
        } else {
            b->setEnabled(false);
            f.setPointSize(8);
            f.setBold(false);
        }
        b->setFont(f);
        b->setPalette(p);
    }
}

void TfNotenEingabeHilfe::agb_1pClick(QPushButton *Button)
{
    if (!FJQV)
        return;
    grid::Grid &G = *FJQV->asgLeistungsdaten;
    const int col = JQVDat.Spalten.Noten;
    const int row = G.currentRow();
    QString value = Button->text() == QLatin1String("x") ? QString() : Button->text();
    // A write needs a data row below the fixed rows, a grade column, a changed value and the main
    // window's edit permission. The same validation as typed input must also accept it.
    if (row >= G.fixedRows() && col >= 0 && G.cell(col, row) != value && FJQV->CanEditCell(row, col)) {
        bool valid = false;
        FJQV->asgLeistungsdatenCellValidate(col, G.displayRow(row), value, valid);
        if (valid)
            G.setCell(col, row, value);
    }
    // The row is resized and moved even when nothing was written.
    G.autoSizeRow(row);
    // One row down: the next row shown, unless this is the last one.
    const int shown = G.displayRow(row);
    if (shown >= 0 && shown + 1 < G.shownRowCount())
        G.setCurrentCell(G.currentColumn(), G.realRow(shown + 1));
}

void ShowNotenEingabeHilfe(const QString &Caption, const QString &Text)
{
    // Only the first call creates and shows the window; later calls only refresh caption and
    // buttons.
    if (!fNotenEingabeHilfe) {
        fNotenEingabeHilfe = new TfNotenEingabeHilfe();
        fNotenEingabeHilfe->show();
    }
    fNotenEingabeHilfe->setWindowTitle(Caption + QStringLiteral(": ") + Text);
    fNotenEingabeHilfe->UpdateNotenButtons(false);
}

void CloseNotenEingabeHilfe()
{
    TfNotenEingabeHilfe *F = fNotenEingabeHilfe;
    if (!F)
        return;
    // The bounds are taken while the window still exists, so the next keypad can reopen there.
    GetFormGeometry(JQVDat.NotenEingabeHilfeFenster, F);
    // Cleared first, so the closing window is no longer seen as the keypad.
    fNotenEingabeHilfe = nullptr;
    // Without this flag, closeEvent would ignore the close.
    F->CloseAllowed = true;
    F->close();
    F->deleteLater();
}
