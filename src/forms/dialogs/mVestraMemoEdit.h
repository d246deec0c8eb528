#pragma once

// The remark editor: one remark text, written freely or built from text modules, which the
// dialog hands back when it ends with "Speichern". The caller stores it, while the dialog is
// still open when it gives a store: a text the file refuses stays in the editor.

#include "records/ctvbase2.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace grid {
class Grid;
}
namespace ui {
class ListEditor;
class PlainTextLimit;
}

// Stores the text the teacher saves. False: the file refused it and the store has said why.
using VestraMemoSpeichern = std::function<bool(const QString &Text)>;

class TFEditVestraMemo : public QDialog {
    Q_OBJECT
public:
    explicit TFEditVestraMemo(QWidget *parent = nullptr);
    ~TFEditVestraMemo() override;

    QStringList slFloskelgruppen;
    QStringList slFloskeln;
    tVestraSchueler Schueler;
    QString FGZusatzFilter;
    int MaxZeichen = 0;
    // The most characters the remark's database column takes (0: no limit): the field takes
    // no more from the keyboard, and the counter shows no higher maximum.
    int FeldGroesse = 0;
    // The caller's store, run before the dialog closes with OK; empty: the caller stores after.
    VestraMemoSpeichern Speichern;

    QToolBar *atbSteuerung;
    QToolButton *agbSave;
    QToolButton *agbAbort;
    QCheckBox *aocbFloskelanzeige;
    QCheckBox *aocbVornameMehrfachVermeiden;
    QLabel *lHinweis;
    QLabel *lZeichenZahl;
    QSplitter *Splitter;
    QPlainTextEdit *Memo;
    QGroupBox *agbFloskeln;
    QToolButton *agbInsertFloskel;
    ui::ListEditor *aleFloskelGruppen;
    QToolButton *agb_FloskelGruppenWaehlen;
    QCheckBox *aocbSuchen;
    grid::Grid *asgFloskeln;

    // Fills the phrase grid from slFloskeln and sets the group editor from the settings.
    void asgFloskelnSetup();
    // Shows the phrases whose group is one of the group editor's values, case ignored; all
    // phrases when it holds none.
    void asgFloskelFiltern();
    QColor GetFloskelGruppeFarbe(const QString &Gruppe) const;
    void agb_FloskelGruppenWaehlenClick();
    void InsertFloskel();
    // Runs the whole text through the phrase expansion; the caret goes to the end.
    void ExpandText();
    void ZeigeZeichenZahl();
    // Sets the limit of the field and the counter's maximum from MaxZeichen and FeldGroesse.
    void SetLimits(int Max, int Feld);
    // "Speichern": a changed text is expanded and stored; an unchanged one closes as it is.
    void agbSaveClick();

    // The text as the caller is to receive it: line breaks as CR LF, and exactly the text that
    // came in while the field still shows it unchanged.
    QString MemoText() const;
    void SetMemoText(const QString &Text);
    // Puts the incoming remark into the field; MemoText hands it back unchanged until the
    // field's text changes.
    void LoadText(const QString &Text);
    bool TextChanged() const { return MemoText() != m_original; }
    void updateVisibility();
    // Shows or hides the check boxes "Floskelanzeige" and "Vorname nicht mehrfach".
    void ShowPhraseChecks(bool Show);
    // Whether the phrase part (box, group editor, grid) was filled for the teacher.
    bool PhrasesShown() const { return m_phrasesFilled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildToolBar();
    void buildHintBar(QVBoxLayout *Layout);
    void buildEditor(QVBoxLayout *Layout);
    void setUpPhraseList();
    void connectSignals();
    bool handleKey(QKeyEvent *event, QObject *target);
    // Closes with OK once the caller's store has taken the text; otherwise the dialog stays
    // open with it, and a later close asks again.
    void closeSaved();
    ui::PlainTextLimit *m_limit = nullptr;

    QAction *m_actFloskelanzeige = nullptr; // the tool bar shows and hides its widgets by these
    QAction *m_actVornameMehrfach = nullptr;

    QString m_original;      // the text that came in
    QString m_shownOriginal; // how the field shows it
    bool m_asked = false;
    bool m_phrasesFilled = false;
};

// Opens the remark editor; True when it ended with "Speichern" (or with Yes to the question on
// closing), and then Text holds the edited remark. The caller's lists are never changed.
// ZoomDelta is the zoom step of the caller's grid, -1 for none. FeldGroesse is the size of the
// database column the remark goes to (0: no limit); it limits what can be typed and the
// counter's maximum. With a Speichern, the dialog stores the text itself before it closes and
// stays open with it when the store refuses it; True then means stored. A text the teacher
// left unchanged comes back as it came, unexpanded, and is not stored.
bool EditVestraMemo(const QString &Caption, QString &Text, const QStringList &slFloskelgruppen,
                    const QStringList &slFloskeln, const tVestraSchueler &Schueler, const QString &FGZusatzFilter,
                    int MaxZeichen, int FontSize, int ZoomDelta, int FeldGroesse = 0,
                    const VestraMemoSpeichern &Speichern = {});

// Test seam: while a handler is installed, EditVestraMemo builds and prepares the dialog as
// always and hands it to the handler instead of running it modally; the handler drives the
// real widgets and returns the dialog's result (QDialog::Accepted or Rejected). An empty
// handler brings the modal run back. Returns the handler installed before.
using EditVestraMemoHandler = std::function<int(TFEditVestraMemo &Form)>;
EditVestraMemoHandler SetEditVestraMemoHandler(EditVestraMemoHandler Handler);
