/*
 * Builds and runs the remark editor: a plain-text field with a character counter and a typing
 * limit, and below it a grid of phrases filtered by a list of phrase groups. EditVestraMemo
 * configures a TFEditVestraMemo from its arguments and the JQVDat settings, then runs it modally
 * or hands it to the installed handler. Afterwards it writes the geometry, and on acceptance the
 * text and phrase settings, back to JQVDat. LoadText records both the incoming text and how the
 * field shows it, so MemoText returns the original until the field's content differs. Saving
 * expands phrases only in a changed text and runs the caller's store before the dialog closes. The
 * form's event filter sees every key press before the focused control and turns Return,
 * Shift-Return, F11, Ctrl+S and Esc into dialog actions.
 */
#include "forms/dialogs/mVestraMemoEdit.h"

#include "core/JQVGridUtils.h"
#include "core/ctv.h"
#include "forms/dialogs/mAuswahl.h"
#include "jet/Seam.h"
#include "platform/grid/Grid.h"
#include "platform/grid/SearchFooter.h"
#include "platform/ui/ListEditor.h"
#include "platform/ui/PlainTextLimit.h"
#include "shared/BaseUtils2Floskeln.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
#include "shared/DialogFrame.h"
#include "shared/MsgBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Function-local static, empty until SetEditVestraMemoHandler installs one; EditVestraMemo tests
// it for emptiness to choose between the handler and exec().
EditVestraMemoHandler &memoHandler()
{
    static EditVestraMemoHandler h;
    return h;
}

const QString CRLF = QStringLiteral("\r\n");
// Marker compared with FGZusatzFilter; when they are equal, the phrase part stays hidden and the
// grid is never filled.
const QString NoPhrases = QStringLiteral("kF");

QCheckBox *checkBox(QWidget *parent, const QString &caption, const QString &hint)
{
    auto *c = new QCheckBox(caption, parent);
    c->setToolTip(hint);
    return c;
}

// The field's text with its paragraphs joined by CR LF; every other character as it stands
// (tabs, non-breaking spaces, trailing blanks).
QString rawText(const QPlainTextEdit &memo)
{
    // toRawText keeps non-breaking spaces and block separators as they are, where toPlainText
    // would convert them. A field showing "a", paragraph separator, "b" thus yields "a\r\nb".
    QString t = memo.document()->toRawText();
    t.replace(QChar::ParagraphSeparator, CRLF);
    t.replace(QChar::LineSeparator, CRLF);
    return t;
}

} // namespace

EditVestraMemoHandler SetEditVestraMemoHandler(EditVestraMemoHandler Handler)
{
    return jet::exchangeHandler(memoHandler(), std::move(Handler));
}

TFEditVestraMemo::TFEditVestraMemo(QWidget *parent) : QDialog(parent)
{
    // The builders run in this order because buildToolBar needs atbSteuerung, setUpPhraseList
    // needs the grid and group editor, and connectSignals needs every widget.
    const DialogFrame frame = BuildDialogFrame(this);
    atbSteuerung = frame.toolBar;
    buildToolBar();
    buildHintBar(frame.layout);
    buildEditor(frame.layout);
    setUpPhraseList();
    connectSignals();

    // The form sees the keys before its controls.
    installEventFilter(this);
    // Only the children that exist at this point get the filter, which is why this runs after all
    // widgets are built.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // With MaxZeichen still 0, the label starts as "0 Zeichen".
    ZeigeZeichenZahl();
}

void TFEditVestraMemo::buildToolBar()
{
    agbSave = AddToolBarButton(atbSteuerung, QStringLiteral("Speichern"),
                               QStringLiteral("Memo SPEICHERN  - Dialog schließen"));
    agbAbort = AddToolBarButton(atbSteuerung, QStringLiteral("Abbrechen"),
                                QStringLiteral("Memo NICHT SPEICHERN - Dialog schließen"));
    aocbFloskelanzeige =
        checkBox(atbSteuerung, QStringLiteral("Floskelanzeige"), QStringLiteral("Floskeln anzeigen / verbergen"));
    aocbVornameMehrfachVermeiden = checkBox(atbSteuerung, QStringLiteral("Vorname nicht mehrfach"),
                                            QStringLiteral("Mehrfache Nennung des Vornamens vermeiden"));
    atbSteuerung->addSeparator();
    m_actFloskelanzeige = atbSteuerung->addWidget(aocbFloskelanzeige);
    m_actVornameMehrfach = atbSteuerung->addWidget(aocbVornameMehrfachVermeiden);
}

// The hint on Shift-Return and the character count above the text.
void TFEditVestraMemo::buildHintBar(QVBoxLayout *Layout)
{
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 4, 0);
    lHinweis = new QLabel(QStringLiteral("Zeilenumbrüche mit \"Shift-Return\" eingeben"), bar);
    lHinweis->setToolTip(QStringLiteral("Zeilenumbrüche mit \"Shift-Return\" eingeben (i.e. Umschalt-Taste und "
                                        "Eingabe-Taste gleichzeitig drücken)."));
    lZeichenZahl = new QLabel(bar);
    lZeichenZahl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without auto-fill, the Window colour that ZeigeZeichenZahl sets in the palette would not
    // paint the label's background.
    lZeichenZahl->setAutoFillBackground(true);
    barLayout->addWidget(lHinweis);
    barLayout->addStretch(1);
    barLayout->addWidget(lZeichenZahl);
    Layout->addWidget(bar);
}

// The text and, below it in one splitter, the phrases with their group editor.
void TFEditVestraMemo::buildEditor(QVBoxLayout *Layout)
{
    Splitter = new QSplitter(Qt::Vertical, this);
    Memo = new QPlainTextEdit(Splitter);
    Memo->setToolTip(QStringLiteral("Text bearbeiten"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab inserts a tab character into the text, which rawText keeps, instead of moving the focus.
    Memo->setTabChangesFocus(false);
    // SetMemoText puts text in through this object, and SetLimits gives it the field size as its
    // maximum.
    m_limit = new ui::PlainTextLimit(*Memo);

    agbFloskeln = new QGroupBox(QStringLiteral("Floskeln"), Splitter);
    agbFloskeln->setToolTip(QStringLiteral("Floskel durch Doppelklick in den Text übernehmen"));
    auto *box = new QVBoxLayout(agbFloskeln);
    box->setContentsMargins(2, 2, 2, 2);
    auto *row = new QHBoxLayout;
    agbInsertFloskel = AddToolBarButton(agbFloskeln, QStringLiteral("Einfügen"),
                                        QStringLiteral("Markierte Floskel in Text übernehmen (Doppelklick)"));
    aleFloskelGruppen = new ui::ListEditor(agbFloskeln);
    aleFloskelGruppen->setToolTip(QStringLiteral("Floskelgruppen - Doppelklick: Auwahlliste"));
    agb_FloskelGruppenWaehlen =
        AddToolBarButton(agbFloskeln, QStringLiteral("..."), QStringLiteral("Floskelgruppen wählen"));
    aocbSuchen = checkBox(agbFloskeln, QStringLiteral("Suchen"), QStringLiteral("Floskelsuche anzeigen / verbergen"));
    row->addWidget(agbInsertFloskel);
    row->addWidget(aleFloskelGruppen, 1);
    row->addWidget(agb_FloskelGruppenWaehlen);
    row->addWidget(aocbSuchen);
    box->addLayout(row);
    asgFloskeln = new grid::Grid(agbFloskeln);
    asgFloskeln->setEditable(false);
    asgFloskeln->setRowSelect(true);
    box->addWidget(asgFloskeln, 1);
    Splitter->addWidget(Memo);
    Splitter->addWidget(agbFloskeln);
    // On resize, the extra height goes to the text rather than to the phrase box.
    Splitter->setStretchFactor(0, 1);
    Layout->addWidget(Splitter, 1);
}

void TFEditVestraMemo::setUpPhraseList()
{
    asgFloskeln->setRowColorRule(GetZeilenFarbe);
    // Colours the "Ken." cell of each data row by the group in column 3. Row 0 is the header, and
    // a focused cell keeps its focus look.
    asgFloskeln->setCellCallback([this](grid::CellLook &look) {
        if (look.column == 1 && look.row > 0 && !look.focused)
            look.style.background = GetFloskelGruppeFarbe(asgFloskeln->cell(3, look.row));
    });
    aleFloskelGruppen->setColorRule([this](const ui::ListEditor::Item &item) { return GetFloskelGruppeFarbe(item.text); });
}

void TFEditVestraMemo::connectSignals()
{
    connect(agbSave, &QToolButton::clicked, this, &TFEditVestraMemo::agbSaveClick);
    connect(agbAbort, &QToolButton::clicked, this, &TFEditVestraMemo::reject);
    connect(agbInsertFloskel, &QToolButton::clicked, this, &TFEditVestraMemo::InsertFloskel);
    // Row 0 is the header row, so a double click on it inserts nothing.
    connect(asgFloskeln, &grid::Grid::cellDoubleClicked, this, [this](int, int row) {
        if (row > 0)
            InsertFloskel();
    });
    connect(agb_FloskelGruppenWaehlen, &QToolButton::clicked, this, &TFEditVestraMemo::agb_FloskelGruppenWaehlenClick);
    connect(aleFloskelGruppen, &ui::ListEditor::doubleClicked, this, &TFEditVestraMemo::agb_FloskelGruppenWaehlenClick);
    // Adding or deleting a group re-applies the grid filter at once.
    connect(aleFloskelGruppen, &ui::ListEditor::valueAdded, this, [this] { asgFloskelFiltern(); });
    connect(aleFloskelGruppen, &ui::ListEditor::valueDeleted, this, [this] { asgFloskelFiltern(); });
    connect(Memo, &QPlainTextEdit::textChanged, this, &TFEditVestraMemo::ZeigeZeichenZahl);
    connect(aocbFloskelanzeige, &QCheckBox::toggled, this, [this] { updateVisibility(); });
    connect(aocbSuchen, &QCheckBox::toggled, this, [this] { updateVisibility(); });
    // Unchecking aocbSuchen fires its toggled signal, and updateVisibility then hides the search
    // bar.
    connect(asgFloskeln->searchFooter(), &grid::SearchFooter::closeRequested, this,
            [this] { aocbSuchen->setChecked(false); });
}

TFEditVestraMemo::~TFEditVestraMemo() = default;

QString TFEditVestraMemo::MemoText() const
{
    const QString shown = rawText(*Memo);
    // If an incoming "a\nb" is shown as "a\r\nb", the shown text matches m_shownOriginal, and
    // "a\nb" is returned unchanged. TextChanged therefore stays false until the field's content
    // really differs.
    return shown == m_shownOriginal ? m_original : shown;
}

void TFEditVestraMemo::SetMemoText(const QString &Text)
{
    // The program's own text (a stored remark, an expansion) is never cut to the limit.
    m_limit->setText(Text);
}

void TFEditVestraMemo::LoadText(const QString &Text)
{
    // An empty remark leaves the field as built, and m_shownOriginal is taken from that empty
    // field.
    if (!Text.isEmpty())
        SetMemoText(Text);
    m_original = Text;
    // Must be read after the text is in the field. The textChanged calls made while SetMemoText
    // runs compare against the stale value, so the counter is refreshed explicitly below.
    m_shownOriginal = rawText(*Memo);
    // The counter shows the text's length from the start, an empty text included.
    ZeigeZeichenZahl();
}

void TFEditVestraMemo::SetLimits(int Max, int Feld)
{
    FeldGroesse = std::max(Feld, 0);
    Max = std::max(Max, 0);
    // The counter never promises more than the column takes.
    MaxZeichen = Max > 0 && FeldGroesse > 0 ? std::min(Max, FeldGroesse) : std::max(Max, FeldGroesse);
    m_limit->setMaximum(FeldGroesse);
    ZeigeZeichenZahl();
}

void TFEditVestraMemo::ZeigeZeichenZahl()
{
    // Counts what the caller receives, so each line break counts as two characters (CR LF), and an
    // untouched text counts with its original length.
    const qsizetype n = MemoText().size();
    QPalette p = lZeichenZahl->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    // Reset to the dialog's background on every call, so a label that was red turns plain again
    // when MaxZeichen becomes 0.
    p.setColor(QPalette::Window, palette().color(QPalette::Window));
    if (MaxZeichen == 0) {
        lZeichenZahl->setText(QStringLiteral("%1 Zeichen").arg(n));
    } else {
        lZeichenZahl->setText(QStringLiteral("%1 Zeichen (max. %2)").arg(n).arg(MaxZeichen));
        // With MaxZeichen 255, a length of 254 is green; 255 or more is red with white text, so
        // reaching the limit already shows red.
        if (n < MaxZeichen) {
            p.setColor(QPalette::Window, QColor(192, 220, 192));
        } else {
            p.setColor(QPalette::Window, QColor(255, 0, 0));
            p.setColor(QPalette::WindowText, Qt::white);
        }
    }
    lZeichenZahl->setPalette(p);
}

void TFEditVestraMemo::ExpandText()
{
    const QString before = MemoText();
    // ExpandFloskeln receives the students's data, the phrase list and the "Vorname nicht
    // mehrfach" state. Only a result that differs is put into the field.
    const QString after = ExpandFloskeln(before, Schueler, slFloskeln, aocbVornameMehrfachVermeiden->isChecked());
    if (after != before)
        SetMemoText(after);
    // The caret goes to the end whether or not anything was expanded.
    QTextCursor c = Memo->textCursor();
    c.movePosition(QTextCursor::End);
    Memo->setTextCursor(c);
}

void TFEditVestraMemo::agbSaveClick()
{
    // A remark the teacher left as it came goes back as it came, neither expanded nor stored:
    // a stored "#1" or "$" is the teacher's text, and an expansion would write a change nobody
    // made.
    if (!TextChanged()) {
        // This also skips the caller's store, so an unchanged text is never stored.
        done(QDialog::Accepted);
        return;
    }
    // Expansion runs first, so the store and the caller receive the expanded text through
    // MemoText.
    ExpandText();
    closeSaved();
}

void TFEditVestraMemo::closeSaved()
{
    // With no store given, the dialog closes at once and the caller stores afterwards.
    if (Speichern && !Speichern(MemoText())) {
        // The store has said why; the text stays for the teacher to shorten or keep, and
        // closing without saving asks again.
        m_asked = false;
        Memo->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TFEditVestraMemo::reject()
{
    // Esc, "Abbrechen" and the close box come here; the question is asked once.
    if (!m_asked && TextChanged()) {
        m_asked = true;
        if (ShowMsg(QStringLiteral("Text wurde geändert - Speichern?"), MsgKind::Warning, MsgButton::YesNo) ==
            MsgResult::Yes) {
            closeSaved();
            return;
        }
    }
    done(QDialog::Rejected);
}

void TFEditVestraMemo::InsertFloskel()
{
    const int row = asgFloskeln->currentRow();
    // Row 0 is the header; -1 means no row is current.
    if (row < 1)
        return;
    // Column 2 holds the phrase text. insertText replaces any selection at the caret.
    const QString text = asgFloskeln->cell(2, row);
    if (text.isEmpty())
        return;
    Memo->textCursor().insertText(text);
}

QColor TFEditVestraMemo::GetFloskelGruppeFarbe(const QString &Gruppe) const
{
    // An unknown or empty group gives white.
    const int i = IndexOfListKey(Gruppe, &slFloskelgruppen, 1, false);
    if (i < 0)
        return Qt::white;
    bool ok = false;
    // The fourth field of the group's entry is read as a colour number. Text that is not a number,
    // or a value below 1, gives white; for example " 3 " is trimmed to 3 and passed to
    // ColorFromTColor.
    const int n = TrimStr(GetToken(4, ListSep, slFloskelgruppen[i])).toInt(&ok);
    return ok && n >= 1 ? ColorFromTColor(n) : QColor(Qt::white);
}

void TFEditVestraMemo::asgFloskelnSetup()
{
    grid::Grid &g = *asgFloskeln;
    // Seven columns, with header row 0 and numbering column 0 fixed.
    static const char *const headers[] = {"#", "Ken.", "Text", "Grp.", "Fa.", "Niv.", "Jg."};
    g.beginUpdate();
    g.setColumnCount(7);
    // One row more than there are phrases, for the header; an empty list leaves only the header.
    g.setRowCount(int(slFloskeln.size()) + 1);
    g.setFixedRows(1);
    g.setFixedColumns(1);
    for (int c = 0; c < 7; ++c)
        g.setCell(c, 0, QString::fromUtf8(headers[c]));
    for (int i = 0; i < slFloskeln.size(); ++i) {
        // Column 0 holds the 1-based position in slFloskeln and sorts numerically, so sorting by
        // "#" restores the list's order.
        g.setCell(0, i + 1, QString::number(i + 1));
        for (int f = 1; f <= 6; ++f)
            g.setCell(f, i + 1, GetToken(f, ListSep, slFloskeln[i]));
    }
    g.endUpdate();
    g.setColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    g.setSortKind(0, grid::SortKind::Numeric);
    g.autoSizeColumns(4);
    g.autoSizeRows(0);
    const QString sortState = JQVDat.FloskelEinstellung.SortierEinstellung;
    // A stored sort state is applied only after the rows are filled, and only when one was saved.
    if (!sortState.isEmpty())
        g.setSortState(sortState);
    g.setSortOnHeaderClick(true);
    LocalizeSearchFooter(*g.searchFooter());

    QString &filter = JQVDat.FloskelEinstellung.FGFilter;
    // This is a reference into JQVDat, so the brackets are removed from the stored setting itself.
    filter.remove(u'[');
    filter.remove(u']');
    ListEditorSetValues(filter, *aleFloskelGruppen);
    ListEditorSetLookup(slFloskelgruppen, *aleFloskelGruppen);

    // The extra group is offered once: it is compared, after its key was completed, with the
    // whole values, so 'FACH' is not taken for present in 'FACHD'.
    QString extra = FGZusatzFilter;
    if (!extra.isEmpty() && IsListKey(extra, &slFloskelgruppen, false, true)) {
        FGZusatzFilter = extra;
        bool present = false;
        for (const ui::ListEditor::Item &item : aleFloskelGruppen->values())
            present = present || item.text.compare(extra, Qt::CaseInsensitive) == 0;
        if (!present)
            aleFloskelGruppen->addValue(extra, extra);
    }
    // The filter is applied once the group values are in place. m_phrasesFilled is set last, so
    // PhrasesShown reports only a completed fill.
    asgFloskelFiltern();
    m_phrasesFilled = true;
}

void TFEditVestraMemo::asgFloskelFiltern()
{
    grid::Grid &g = *asgFloskeln;
    QStringList groups;
    for (const ui::ListEditor::Item &item : aleFloskelGruppen->values())
        groups.append(item.text);
    g.clearFilters();
    // With no groups, no filter is active and every phrase row is shown.
    if (groups.isEmpty()) {
        g.setFilterActive(false);
        return;
    }
    // Each group is compared with the whole "Grp." cell; a group name is never a pattern.
    grid::FilterCondition f;
    f.column = 3;
    f.values = groups;
    f.caseSensitive = false;
    g.addFilter(f);
    g.setFilterActive(true);
}

void TFEditVestraMemo::agb_FloskelGruppenWaehlenClick()
{
    // Without groups there is nothing to choose from, so the list dialog does not open.
    if (slFloskelgruppen.isEmpty())
        return;
    // The current groups are preselected. If SelectFromListEx returns false, the editor and the
    // filter stay unchanged.
    QString result = ListEditorGetValues(*aleFloskelGruppen);
    QStringList chosen;
    if (!SelectFromListEx(slFloskelgruppen, QStringLiteral("Floskelgruppen wählen"), result,
                          QStringLiteral("Gruppe;Bezeichnung"), true, 2, {}, {}, {}, {}, 0, 0, false, 1, chosen,
                          QStringLiteral(",")))
        return;
    // The chosen groups come back comma-separated, as the last argument requests, and replace the
    // editor's values.
    ListEditorSetValues(result, *aleFloskelGruppen);
    asgFloskelFiltern();
}

void TFEditVestraMemo::updateVisibility()
{
    const bool phrasesMode = FGZusatzFilter != NoPhrases;
    // The phrase box needs phrase mode, the "Floskelanzeige" check and at least one phrase.
    const bool show = phrasesMode && aocbFloskelanzeige->isChecked() && !slFloskeln.isEmpty();
    agbFloskeln->setVisible(show);
    const bool groups = aocbFloskelanzeige->isChecked() && !slFloskelgruppen.isEmpty();
    aleFloskelGruppen->setVisible(groups);
    agb_FloskelGruppenWaehlen->setVisible(groups);
    // The search bar needs both checks; unchecking "Floskelanzeige" hides it even while "Suchen"
    // stays checked.
    asgFloskeln->showSearch(phrasesMode && aocbFloskelanzeige->isChecked() && aocbSuchen->isChecked());
}

void TFEditVestraMemo::ShowPhraseChecks(bool Show)
{
    m_actFloskelanzeige->setVisible(Show);
    m_actVornameMehrfach->setVisible(Show);
}

void TFEditVestraMemo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The text field gets the focus each time the dialog is shown.
    Memo->setFocus();
}

bool TFEditVestraMemo::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are examined. A handled key returns true, so the watched widget never
    // receives it.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event), watched))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFEditVestraMemo::handleKey(QKeyEvent *event, QObject *target)
{
    // The keypad flag is removed, so keypad Enter behaves like Return, and F11 and Esc still match
    // NoModifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mods & Qt::ShiftModifier) {
            Memo->textCursor().insertText(CRLF);
            return true;
        }
        // The group editor and the search bar take Enter for their own input.
        if (target == aleFloskelGruppen->input() || target == asgFloskeln->searchFooter()->searchEdit())
            return false;
        // Plain Return never starts a new line in the text; it runs the phrase expansion instead.
        ExpandText();
        return true;
    }
    if (key == Qt::Key_F11 && mods == Qt::NoModifier) {
        agbSaveClick();
        return true;
    }
    // Ctrl+S also counts when other modifiers are held.
    if (key == Qt::Key_S && (mods & Qt::ControlModifier)) {
        agbSaveClick();
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        reject();
        return true;
    }
    return false;
}

bool EditVestraMemo(const QString &Caption, QString &Text, const QStringList &slFloskelgruppen,
                    const QStringList &slFloskeln, const tVestraSchueler &Schueler, const QString &FGZusatzFilter,
                    int MaxZeichen, int FontSize, int ZoomDelta, int FeldGroesse,
                    const VestraMemoSpeichern &Speichern)
{
    TFEditVestraMemo form;
    form.slFloskelgruppen = slFloskelgruppen;
    form.slFloskeln = slFloskeln;
    form.setWindowTitle(Caption);

    if (FontSize > 0) {
        // The grid gets FontSize and the text FontSize+ZoomDelta; for example 10 and 2 give 10 in
        // the grid and 12 in the text. With ZoomDelta -1 both get 10.
        QFont f = form.Memo->font();
        f.setPointSize(FontSize);
        form.asgFloskeln->setFont(f);
        if (ZoomDelta != -1)
            f.setPointSize(FontSize + ZoomDelta);
        form.Memo->setFont(f);
    }
    // The grid's zoom is applied even when no font size was given.
    if (ZoomDelta != -1)
        form.asgFloskeln->setZoom(ZoomDelta);

    if (!JQVDat.BildschirmFont.isEmpty()) {
        QFont f = form.font();
        f.setFamily(JQVDat.BildschirmFont);
        form.setFont(f);
    }
    form.asgFloskeln->setActiveRowColor(ColorFromTColor(JQVDat.MarkierungsbalkenFarbe));

    const tFormular &w = JQVDat.VestraMemoFenster;
    // The saved position is always used; the saved size only when both width and height are
    // positive.
    form.move(w.L, w.T);
    if (w.W > 0 && w.H > 0)
        form.resize(w.W, w.H);

    form.FGZusatzFilter = FGZusatzFilter;
    form.SetLimits(MaxZeichen, FeldGroesse);
    form.Speichern = Speichern;
    const tFloskelEinstellung &fe = JQVDat.FloskelEinstellung;
    form.aocbFloskelanzeige->setChecked(fe.FloskelAnzeige);
    form.aocbVornameMehrfachVermeiden->setChecked(fe.VornameMehrfachVermeiden);
    form.aocbSuchen->setChecked(fe.SuchenAnzeige);
    const bool noPhrases = FGZusatzFilter == NoPhrases;
    // The check boxes are hidden when there is nothing to show or the phrase marker is given.
    if (slFloskeln.isEmpty() || noPhrases)
        form.ShowPhraseChecks(false);

    form.LoadText(Text);
    form.Schueler = Schueler;
    // The check boxes' toggled signals have already called updateVisibility. This call covers the
    // case where setChecked changed no state and so emitted nothing.
    form.updateVisibility();
    // Without this fill, PhrasesShown stays false, and the stored filter and sort state are left
    // alone below.
    if (!noPhrases && !slFloskeln.isEmpty())
        form.asgFloskelnSetup();

    // The handler receives the fully prepared form, exactly as exec() would show it.
    const int result = memoHandler() ? memoHandler()(form) : form.exec();

    tFormular &win = JQVDat.VestraMemoFenster;
    // The window geometry is saved even when the dialog was cancelled.
    GetFormGeometry(win, &form);
    if (result != QDialog::Accepted)
        return false;
    // Text is assigned only on acceptance; after a cancel it keeps the caller's value.
    Text = form.MemoText();
    tFloskelEinstellung &out = JQVDat.FloskelEinstellung;
    // A phrase part the teacher never saw must not overwrite the stored filter and sort state.
    if (form.PhrasesShown()) {
        out.FGFilter = ListEditorGetValues(*form.aleFloskelGruppen);
        out.SortierEinstellung = form.asgFloskeln->sortState();
    }
    // The three check-box states are saved on every acceptance, whether or not the phrases were
    // shown.
    out.FloskelAnzeige = form.aocbFloskelanzeige->isChecked();
    out.VornameMehrfachVermeiden = form.aocbVornameMehrfachVermeiden->isChecked();
    out.SuchenAnzeige = form.aocbSuchen->isChecked();
    return true;
}
