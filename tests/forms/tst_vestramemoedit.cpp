/*
 * Qt Test suite that drives the remark editor dialog through EditVestraMemo. Each case builds a
 * VestraMemoScript whose step runs against the live TFEditVestraMemo form and then ends it by
 * saving, cancelling or closing. The case then checks three things: the text handed back in the
 * caller's string, the questions recorded by ScriptedMessages, and the selection lists recorded by
 * AuswahlScript. The group and phrase tables and the one pupil are shared fixtures. The global
 * JQVDat phrase settings and window bounds are reset by init before each case, because the dialog
 * reads them on opening and several cases check what it writes back.
 */
#include "core/ctv.h"
#include "forms/dialogs/mAuswahl.h"
#include "forms/dialogs/mVestraMemoEdit.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ListEditor.h"
#include "shared/BaseUtils2Floskeln.h"
#include "support/AuswahlScript.h"
#include "support/ScriptedMessages.h"
#include "support/VestraMemoScript.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <utility>

namespace {

// Joins one record's fields with ListSep, the separator the editor splits its group and phrase
// lists on; {"ALLG", "Allgemein", "A", "255"} becomes one string with three ListSep separators.
QString entry(const QStringList &fields)
{
    return fields.join(ListSep);
}

// Group table of key, title, a letter and a colour number. groupColours expects 255 as red and
// 65280 as green, and both "0" and the non-numeric "x" as white in the phrase grid.
const QStringList kGruppen = {entry({"ALLG", "Allgemein", "A", "255"}), entry({"FACH", "Fachbezogen", "F", "0"}),
                              entry({"FACHD", "Fach Deutsch", "F", "x"}), entry({"SOZ", "Sozialverhalten", "S", "65280"})};
// Phrase table of reference key, text, group key and three further fields. "#F2" names its group
// in lower case, which the group-filter cases use to show case-insensitive matching. "#S1" leaves
// the last three fields empty. "#F1" carries the $ErSie$ placeholder.
const QStringList kFloskeln = {entry({"#A1", "hat gut mitgearbeitet", "ALLG", "D", "1", "7"}),
                               entry({"#F1", "$ErSie$ liest gern.", "FACH", "D", "1", "7"}),
                               entry({"#F2", "kennt die Fachbegriffe", "fach", "D", "2", "7"}),
                               entry({"#FD", "schreibt sicher", "FACHD", "D", "2", "7"}),
                               entry({"#S1", "hilft anderen", "SOZ", "", "", ""})};

// The pupil passed to every dialog run; the expected texts show $Vorname$ becoming Anna and
// $ErSie$ becoming Sie for this record.
tVestraSchueler anna()
{
    tVestraSchueler s;
    s.Vorname = QStringLiteral("Anna");
    s.Geschlecht = 4;
    return s;
}

// Runs the editor over Text with one scripted answer; the caller's Text is changed as the
// dialog hands it back.
bool run(QString &Text, VestraMemoScript::Answer A, const QString &Extra = QStringLiteral("FACH"), int Max = 0,
         const QStringList &Floskeln = kFloskeln)
{
    // The script lives only for this call, so its single answer is used by the one dialog
    // EditVestraMemo opens. Font size 10 and zoom delta -1 are passed unchanged; fontSizeAndZoom
    // shows that -1 leaves the grid zoom at 0.
    VestraMemoScript script({std::move(A)});
    return EditVestraMemo(QStringLiteral("Schüler: 7a Muster, Anna, Fach: D: "), Text, kGruppen, Floskeln, anna(),
                          Extra, Max, 10, -1);
}

// While it lives, a phrase search offers the program's own selection list, as after start.
class ProgramChooser {
public:
    // Installs ChooseFromList and keeps the handler it replaced, so the destructor can put that
    // one back. Copying is deleted because two copies would both restore the same earlier handler.
    ProgramChooser() : m_previous(SetChooseFromListHandler(ChooseFromList)) {}
    ~ProgramChooser() { SetChooseFromListHandler(std::move(m_previous)); }
    ProgramChooser(const ProgramChooser &) = delete;
    ProgramChooser &operator=(const ProgramChooser &) = delete;

private:
    // Handler that was in place before construction, reinstalled by the destructor.
    ChooseFromListHandler m_previous;
};

// Sends one key click to the memo field itself, so the form's handling of that field (Enter
// expansion, save keys, Esc) sees it. The key is taken as an int so data-table columns can feed it
// directly.
void press(TFEditVestraMemo &F, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(F.Memo, Qt::Key(key), mods);
}

// The "Grp." cells of the phrase rows the filter lets through.
QStringList shownGroups(const TFEditVestraMemo &F)
{
    QStringList out;
    // Row 0 is the header, so displayed rows start at 1. realRow maps each filtered display index
    // back to the underlying row before column 3 is read.
    for (int d = 1; d < F.asgFloskeln->shownRowCount(); ++d)
        out << F.asgFloskeln->cell(3, F.asgFloskeln->realRow(d));
    return out;
}

QStringList editorValues(const TFEditVestraMemo &F)
{
    QStringList out;
    // Collects only each token's text from the group editor, in the order the editor holds them.
    for (const auto &item : F.aleFloskelGruppen->values())
        out << item.text;
    return out;
}

} // namespace

class TestVestraMemoEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void referenceExpandsOnEnter_data();
    void referenceExpandsOnEnter();
    void shiftEnterInsertsLineBreak();
    void counter_data();
    void counter();
    void columnLimitsTypingAndCounter_data();
    void columnLimitsTypingAndCounter();
    void refusedSaveKeepsTheText_data();
    void refusedSaveKeepsTheText();
    void closing_data();
    void closing();
    void questionAskedOnce();
    void saveKeysExpand_data();
    void saveKeysExpand();
    void unchangedTextComesBackExactly();
    void untouchedRemarkIsNeitherExpandedNorStored_data();
    void untouchedRemarkIsNeitherExpandedNorStored();
    void typedDollarsStayOnEnterAndSave();
    void withoutPhrasePart_data();
    void withoutPhrasePart();
    void groupEditor_data();
    void groupEditor();
    void groupFilterIsASetTest();
    void deletingLastGroupShowsAll();
    void chooseGroups();
    void groupColours();
    void insertPhrase();
    void settingsWrittenOnOk();
    void fontSizeAndZoom();
};

// Restores default phrase settings with the phrase panel on and the group filter set to ALLG, and
// clears the stored window form. This keeps settings written back by one case's dialog from
// leaking into the next.
void TestVestraMemoEdit::init()
{
    JQVDat.FloskelEinstellung = tFloskelEinstellung();
    JQVDat.FloskelEinstellung.FloskelAnzeige = true;
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("ALLG,");
    JQVDat.VestraMemoFenster = tFormular();
}

void TestVestraMemoEdit::referenceExpandsOnEnter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("avoid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // Plain Return on a typed reference replaces "#A1" with the phrase text in place.
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << "Anna #A1" << "Anna hat gut mitgearbeitet";
    // Keypad Enter arrives with KeypadModifier and still expands. The lower-case "#a1" matches key
    // "#A1", and the trailing full stop stays after the phrase.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false << "Sie #a1." << "Sie hat gut mitgearbeitet.";
    // The phrase's own $ErSie$ is filled in from the pupil during the same expansion.
    QTest::newRow("placeholders of the phrase") << int(Qt::Key_Return) << false << "#F1" << "Sie liest gern.";
    // With the avoid box checked, the second $Vorname$ becomes Sie instead of the name; the
    // expected text keeps two spaces after "liest.".
    QTest::newRow("first name once") << int(Qt::Key_Return) << true << "$Vorname$ liest. $Vorname$ rechnet."
                                     << "Anna liest.  Sie rechnet.";
}

void TestVestraMemoEdit::referenceExpandsOnEnter()
{
    QFETCH(int, key);
    QFETCH(bool, avoid);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QString text;
    QString shown;
    int caret = -1;
    bool caretAtEnd = false;
    // The step records the memo text and caret right after the key, before the Speichern ending
    // closes the dialog. That way both the live expansion and the handed-back text can be
    // compared.
    QVERIFY(run(text, {[&](TFEditVestraMemo &F) {
                           F.aocbVornameMehrfachVermeiden->setChecked(avoid);
                           VestraMemoScript::Type(F, typed);
                           press(F, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                           shown = F.MemoText();
                           caret = F.Memo->textCursor().position();
                           // characterCount includes the document's final paragraph separator, so
                           // the last caret position is characterCount - 1. For example, the 26
                           // characters of "Anna hat gut mitgearbeitet" give a count of 27 and an
                           // end position of 26.
                           caretAtEnd = caret == F.Memo->document()->characterCount() - 1 &&
                                        !F.Memo->textCursor().hasSelection();
                       },
                       VestraMemoScript::Speichern}));
    QCOMPARE(shown, expected);
    QVERIFY(caretAtEnd);
    QCOMPARE(text, expected);
}

void TestVestraMemoEdit::shiftEnterInsertsLineBreak()
{
    QString text = QStringLiteral("Erste Zeile zweite Zeile");
    QVERIFY(run(text, {[](TFEditVestraMemo &F) {
                           QTextCursor c = F.Memo->textCursor();
                           // Position 12 lies just after "Erste Zeile ", so the first Shift+Enter
                           // breaks before "zweite".
                           c.setPosition(12);
                           c.setPosition(12, QTextCursor::MoveAnchor);
                           F.Memo->setTextCursor(c);
                           press(F, Qt::Key_Return, Qt::ShiftModifier);
                           // A selection is replaced by the break.
                           c = F.Memo->textCursor();
                           c.movePosition(QTextCursor::End);
                           // Selects the last five characters, "Zeile", which the second break
                           // replaces. The added Ctrl and keypad modifiers still count as
                           // Shift+Enter.
                           c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
                           F.Memo->setTextCursor(c);
                           press(F, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier | Qt::ControlModifier);
                       },
                       VestraMemoScript::Speichern}));
    // Each break comes back as CR LF, and the spaces before the breaks are kept.
    QCOMPARE(text, QStringLiteral("Erste Zeile \r\nzweite \r\n"));
}

void TestVestraMemoEdit::counter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("background"); // invalid: the window's own colour
    QTest::addColumn<QColor>("foreground");
    // Before the first key the counter shows the text it opened with.
    QTest::newRow("empty, untouched") << "" << 600 << "0 Zeichen (max. 600)" << QColor(192, 220, 192)
                                      << QColor(Qt::black);
    QTest::newRow("stored text, untouched") << "Hallo" << 600 << "5 Zeichen (max. 600)" << QColor(192, 220, 192)
                                            << QColor(Qt::black);
    QTest::newRow("below the maximum") << QString(599, u'a') << 600 << "599 Zeichen (max. 600)"
                                       << QColor(192, 220, 192) << QColor(Qt::black);
    // Reaching the maximum exactly already turns the counter red with white text; exceeding it is
    // not needed.
    QTest::newRow("at the maximum") << QString(600, u'a') << 600 << "600 Zeichen (max. 600)" << QColor(255, 0, 0)
                                    << QColor(Qt::white);
    // "abc\r\ndef" is eight QChars with the CR LF as two of them, so it sits exactly at a maximum
    // of 8.
    QTest::newRow("line break counts two") << "abc\r\ndef" << 8 << "8 Zeichen (max. 8)" << QColor(255, 0, 0)
                                           << QColor(Qt::white);
    // With max 0 the label drops the maximum part. "zwölf Zeichen" counts 13 with the umlaut as
    // one character, and the background stays the window's.
    QTest::newRow("no maximum") << "zwölf Zeichen"<< 0 << "13 Zeichen" << QColor() << QColor(Qt::black);
}

void TestVestraMemoEdit::counter()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, label);
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    QString shown;
    QColor bg;
    QColor fg;
    QColor window;
    QString t = text;
    // The result of run is ignored. Only what the label showed at opening matters, and cancelling
    // untouched text asks no question.
    run(t,
        {[&](TFEditVestraMemo &F) {
             shown = F.lZeichenZahl->text();
             bg = F.lZeichenZahl->palette().color(QPalette::Window);
             fg = F.lZeichenZahl->palette().color(QPalette::WindowText);
             window = F.palette().color(QPalette::Window);
         },
         VestraMemoScript::Abbrechen},
        QStringLiteral("FACH"), max);
    QCOMPARE(shown, label);
    // An invalid expected background means the label's background must equal the form's own window
    // colour.
    QCOMPARE(bg, background.isValid() ? background : window);
    if (foreground.isValid())
        QCOMPARE(fg, foreground);
}

void TestVestraMemoEdit::columnLimitsTypingAndCounter_data()
{
    QTest::addColumn<int>("max");     // the remark kind's maximum
    QTest::addColumn<int>("feld");    // the column's size
    QTest::addColumn<int>("typed");   // characters typed
    QTest::addColumn<int>("kept");    // characters the field holds then
    QTest::addColumn<int>("counter"); // the maximum the counter shows
    // The smaller of the remark's maximum and the column size limits typing and is what the
    // counter shows. Of 300 characters typed into a column of 255, 255 are kept.
    QTest::newRow("partial remark: 600 allowed, column of 255") << 600 << 255 << 300 << 255 << 255;
    // A maximum of 0 leaves the column as the only limit.
    QTest::newRow("no maximum, column of 255") << 0 << 255 << 300 << 255 << 255;
    // A maximum of 200 under a column of 255 limits the counter. All 230 typed characters are
    // still kept, so the maximum alone does not stop typing.
    QTest::newRow("maximum below the column") << 200 << 255 << 230 << 230 << 200;
    // Column size 0 adds no limit, so 700 typed against a maximum of 600 are all kept and the
    // counter shows 600.
    QTest::newRow("memo column") << 600 << 0 << 700 << 700 << 600;
}

void TestVestraMemoEdit::columnLimitsTypingAndCounter()
{
    QFETCH(int, max);
    QFETCH(int, feld);
    QFETCH(int, typed);
    QFETCH(int, kept);
    QFETCH(int, counter);
    QString atOpening;
    QString afterTyping;
    // Built here rather than through run, because this case passes the column size as the extra
    // tenth argument and reads script.Asked afterwards.
    VestraMemoScript script({{[&](TFEditVestraMemo &F) {
                                  atOpening = F.lZeichenZahl->text();
                                  VestraMemoScript::Type(F, QString(typed, u'a'));
                                  afterTyping = F.lZeichenZahl->text();
                              },
                              VestraMemoScript::Speichern}});
    QString t;
    QVERIFY(EditVestraMemo(QStringLiteral("Schüler: 7a Muster, Anna, Fach: D: "), t, kGruppen, kFloskeln, anna(),
                           QStringLiteral("kF"), max, 10, -1, feld));
    QCOMPARE(t, QString(kept, u'a'));
    // Asked records how the dialog was opened; its MaxZeichen is already the reduced limit.
    QCOMPARE(script.Asked[0].MaxZeichen, counter);
    QCOMPARE(atOpening, QStringLiteral("0 Zeichen (max. %1)").arg(counter));
    QCOMPARE(afterTyping, QStringLiteral("%1 Zeichen (max. %2)").arg(kept).arg(counter));
}

void TestVestraMemoEdit::refusedSaveKeepsTheText_data()
{
    QTest::addColumn<int>("how"); // VestraMemoScript::Speichern, or Abbrechen with Yes to the question
    QTest::newRow("Speichern") << int(VestraMemoScript::Speichern);
    QTest::newRow("Abbrechen, Yes") << int(VestraMemoScript::Abbrechen);
}

void TestVestraMemoEdit::refusedSaveKeepsTheText()
{
    QFETCH(int, how);
    // Two Yes answers are queued. Only the Abbrechen path uses them, one for each changed-text
    // question.
    ScriptedMessages msgs;
    msgs.answer(MsgResult::Yes);
    msgs.answer(MsgResult::Yes);
    QStringList offered;
    bool refuse = true;
    // Refuses the first call and accepts every later one. std::exchange returns the old flag,
    // true, and sets it to false, so only the first call returns false.
    const VestraMemoSpeichern store = [&](const QString &T) {
        offered << T;
        return !std::exchange(refuse, false);
    };
    bool openAfterRefusal = false;
    QString keptText;
    VestraMemoScript script({{[&](TFEditVestraMemo &F) {
                                  VestraMemoScript::Type(F, QStringLiteral("Fleiss & Ausdauer"));
                                  if (how == VestraMemoScript::Speichern)
                                      F.agbSave->click();
                                  else
                                      F.agbAbort->click();
                                  // Read right after the click: a refused store must leave the
                                  // form visible with the typed text still in it.
                                  openAfterRefusal = F.isVisible();
                                  keptText = F.MemoText();
                              },
                              VestraMemoScript::Ende(how)}});
    QString t = QStringLiteral("alt");
    const bool ok = EditVestraMemo(QStringLiteral("Bemerkung"), t, kGruppen, kFloskeln, anna(), QStringLiteral("kF"),
                                   255, 10, -1, 255, store);
    // The refused text stays in the open editor; the next save stores it.
    QVERIFY(openAfterRefusal);
    QCOMPARE(keptText, QStringLiteral("Fleiss & Ausdauer"));
    // Both attempts offer the same text, so the refusal neither clears nor changes it.
    QCOMPARE(offered, QStringList({keptText, keptText}));
    QVERIFY(ok);
    QCOMPARE(t, keptText);
    // Closing after a refusal asks again, since the text is still not stored.
    QCOMPARE(msgs.shown().size(), how == VestraMemoScript::Speichern ? 0 : 2);
}

void TestVestraMemoEdit::closing_data()
{
    QTest::addColumn<int>("how"); // VestraMemoScript::Ende, or -1 for Esc
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("questions");
    const QString old = QStringLiteral("alt #A1");
    const QString changed = old + QStringLiteral(" neu");
    // Closes by Esc (-1), by the Abbrechen button and by the window's close box. Each is run
    // unchanged, changed with Yes, and changed with No.
    for (int how : {-1, int(VestraMemoScript::Abbrechen), int(VestraMemoScript::Schliessen)}) {
        const QByteArray n = how == -1 ? "Esc" : how == VestraMemoScript::Abbrechen ? "Abbrechen" : "close box";
        // Unchanged text closes without a question and returns false with the text as it was, even
        // though it holds a reference.
        QTest::newRow(n + ", unchanged") << how << false << 0 << false << old << 0;
        // Yes returns true with " neu" appended, and the #A1 in it is not expanded.
        QTest::newRow(n + ", changed, Yes") << how << true << MsgResult::Yes << true << changed << 1;
        // No returns false and leaves the caller's text at its old value.
        QTest::newRow(n + ", changed, No") << how << true << MsgResult::No << false << old << 1;
    }
}

void TestVestraMemoEdit::closing()
{
    QFETCH(int, how);
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QString, text);
    QFETCH(int, questions);
    ScriptedMessages msgs;
    msgs.answer(answer);
    QString t = QStringLiteral("alt #A1");
    const bool ok = run(t, {[&](TFEditVestraMemo &F) {
                                if (change) {
                                    F.Memo->moveCursor(QTextCursor::End);
                                    QTest::keyClicks(F.Memo, QStringLiteral(" neu"));
                                }
                                if (how == -1)
                                    press(F, Qt::Key_Escape);
                            },
                            how == -1 ? VestraMemoScript::Schliessen : VestraMemoScript::Ende(how)});
    QCOMPARE(ok, result);
    // Yes hands the text back as it stands, without expansion.
    QCOMPARE(t, text);
    QCOMPARE(msgs.shown().size(), questions);
    if (questions) {
        // The question must be a Yes/No warning with this exact wording.
        QCOMPARE(msgs.last().Instruction, QStringLiteral("Text wurde geändert - Speichern?"));
        QCOMPARE(msgs.last().Kind, MsgKind::Warning);
        QCOMPARE(msgs.last().Buttons, MsgButton::YesNo);
    }
}

void TestVestraMemoEdit::questionAskedOnce()
{
    ScriptedMessages msgs;
    msgs.answer(MsgResult::No);
    QString t = QStringLiteral("alt");
    int afterEsc = -1;
    // Answering No to the Esc question must close the dialog for good. The later show and close
    // would raise a second question if the form had stayed open, so the count must stay at one.
    QVERIFY(!run(t, {[&](TFEditVestraMemo &F) {
                         QTest::keyClicks(F.Memo, QStringLiteral("x"));
                         press(F, Qt::Key_Escape);
                         afterEsc = int(msgs.shown().size());
                         F.show(); // were it still open, the close box would ask again
                         F.close();
                     },
                     VestraMemoScript::Schliessen}));
    QCOMPARE(afterEsc, 1);
    QCOMPARE(msgs.shown().size(), 1);
}

void TestVestraMemoEdit::saveKeysExpand_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    // Key 0 sends no key, so the saving is left to the Speichern ending alone; every other row
    // saves by its key first.
    QTest::newRow("button") << 0 << 0;
    QTest::newRow("F11") << int(Qt::Key_F11) << 0;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestVestraMemoEdit::saveKeysExpand()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    ScriptedMessages msgs;
    // The teacher writes a reference and saves without Enter; saving passes it through the
    // expansion.
    QString t = QStringLiteral("alt");
    QVERIFY(run(t, {[&](TFEditVestraMemo &F) {
                        VestraMemoScript::Type(F, QStringLiteral("Anna #A1"));
                        if (key)
                            press(F, key, Qt::KeyboardModifiers(mods));
                    },
                    VestraMemoScript::Speichern}));
    QCOMPARE(t, QStringLiteral("Anna hat gut mitgearbeitet"));
    // No question appears, so saving by key does not go through the changed-text question.
    QCOMPARE(msgs.shown().size(), 0);
}

void TestVestraMemoEdit::unchangedTextComesBackExactly()
{
    // Mixes CR LF with a lone LF, a tab, a no-break space, trailing spaces and accented letters.
    // Saved untouched, every one of them must come back unchanged.
    const QString original = QStringLiteral("Zeile 1\r\nZeile\t2\nZeile\u00a03  \r\n\r\nEnde \u00e9\u00df  ");
    QString t = original;
    QVERIFY(run(t, {nullptr, VestraMemoScript::Speichern}));
    QCOMPARE(t, original);

    // Once the teacher changes it, line breaks come back as CR LF.
    t = original;
    QVERIFY(run(t, {[](TFEditVestraMemo &F) {
                        QTextCursor c = F.Memo->textCursor();
                        c.movePosition(QTextCursor::End);
                        F.Memo->setTextCursor(c);
                        QTest::keyClicks(F.Memo, QStringLiteral("!"));
                    },
                    VestraMemoScript::Speichern}));
    // After one typed character the lone LF is also returned as CR LF, while tabs, no-break space
    // and trailing spaces stay.
    QCOMPARE(t, QStringLiteral("Zeile 1\r\nZeile\t2\r\nZeile\u00a03  \r\n\r\nEnde \u00e9\u00df  !"));
}

void TestVestraMemoEdit::untouchedRemarkIsNeitherExpandedNorStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    // Holds a "#" followed by a digit and lone dollar signs; left untouched, none of them may be
    // expanded or trigger a search.
    const QString prize = QStringLiteral("Platz #1 im Wettbewerb, Preis 5 $ und 3 $.");
    QTest::newRow("dollars and a search, button") << prize << 0 << 0;
    QTest::newRow("dollars and a search, F11") << prize << int(Qt::Key_F11) << 0;
    QTest::newRow("key reference, Ctrl+S")
        << QStringLiteral("Anna #A1") << int(Qt::Key_S) << int(Qt::ControlModifier);
    QTest::newRow("placeholder, button") << QStringLiteral("$Vorname$ liest, Emma $ERSIE$.") << 0 << 0;
}

// A stored remark saved as it came is the teacher's text: it comes back byte for byte, no
// selection list opens for a "#" in it, and nothing is stored.
void TestVestraMemoEdit::untouchedRemarkIsNeitherExpandedNorStored()
{
    QFETCH(QString, stored);
    QFETCH(int, key);
    QFETCH(int, mods);
    ScriptedMessages msgs;
    // ProgramChooser brings back the program's own selection list. AuswahlScript with no answers
    // records any list that opens, so a search for the "#" would show in lists.Asked.
    const ProgramChooser chooser;
    AuswahlScript lists({});
    int stores = 0;
    VestraMemoScript script({{[&](TFEditVestraMemo &F) {
                                  if (key)
                                      press(F, key, Qt::KeyboardModifiers(mods));
                              },
                              VestraMemoScript::Speichern}});
    QString t = stored;
    QVERIFY(EditVestraMemo(QStringLiteral("Bemerkung"), t, kGruppen, kFloskeln, anna(),
                           QStringLiteral("FACH"), 600, 10, -1, 0,
                           [&](const QString &) { return ++stores > 0; }));
    QCOMPARE(t, stored);
    QCOMPARE(stores, 0);
    QCOMPARE(lists.Asked.size(), 0);
    QCOMPARE(msgs.shown().size(), 0);
}

// Dollars the teacher types stay as typed, however often Enter expands the text.
void TestVestraMemoEdit::typedDollarsStayOnEnterAndSave()
{
    // Typed text with an upper-case placeholder and lone dollars; both Enter and saving must leave
    // it exactly as typed.
    const QString typed = QStringLiteral("Emma ist fleißig, $ERSIE$ liest. Preis: 5 $ und 3 $.");
    QString t;
    QStringList seen;
    QVERIFY(run(t, {[&](TFEditVestraMemo &F) {
                        VestraMemoScript::Type(F, typed);
                        // Pressing Enter twice checks that a second pass does not change what the
                        // first one left.
                        for (int i = 0; i < 2; ++i) {
                            press(F, Qt::Key_Return);
                            seen << F.MemoText();
                        }
                    },
                    VestraMemoScript::Speichern}));
    QCOMPARE(seen, QStringList({typed, typed}));
    QCOMPARE(t, typed);
}

void TestVestraMemoEdit::withoutPhrasePart_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("floskeln");
    // Extra "kF" hides the phrase part even though phrases are handed in.
    QTest::newRow("mode kF") << "kF" << kFloskeln;
    // An empty phrase list hides the phrase part as well.
    QTest::newRow("no phrases") << "FACH" << QStringList();
}

void TestVestraMemoEdit::withoutPhrasePart()
{
    QFETCH(QString, extra);
    QFETCH(QStringList, floskeln);
    // Non-default filter and sort state, so it can be seen afterwards that a hidden phrase part
    // does not overwrite them.
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("[SOZ],");
    JQVDat.FloskelEinstellung.SortierEinstellung = QStringLiteral("d2");
    bool box = true;
    bool checks = true;
    int rows = -1;
    QString t;
    QVERIFY(run(t,
                {[&](TFEditVestraMemo &F) {
                     box = F.agbFloskeln->isVisible();
                     checks = F.aocbFloskelanzeige->isVisible() || F.aocbVornameMehrfachVermeiden->isVisible();
                     // At most one row is allowed, which leaves room for a header row alone.
                     rows = F.asgFloskeln->rowCount();
                     VestraMemoScript::Type(F, QStringLiteral("Sie #A1"));
                     press(F, Qt::Key_Return);
                 },
                 VestraMemoScript::Speichern},
                extra, 0, floskeln));
    QVERIFY(!box);
    QVERIFY(!checks);
    QVERIFY(rows <= 1);
    // Enter still expands with the phrases handed in.
    QCOMPARE(t, floskeln.isEmpty() ? QStringLiteral("Sie #A1") : QStringLiteral("Sie hat gut mitgearbeitet"));
    // The stored filter and sort state were never shown, so they stay as they were.
    QCOMPARE(JQVDat.FloskelEinstellung.FGFilter, QStringLiteral("[SOZ],"));
    QCOMPARE(JQVDat.FloskelEinstellung.SortierEinstellung, QStringLiteral("d2"));

    // The next subject remark offers every phrase again.
    JQVDat.FloskelEinstellung.FGFilter.clear();
    int shown = -1;
    QString u;
    // With the filter cleared and extra SOZ, only #S1 passes; shownRowCount minus the header gives
    // 1.
    run(u, {[&](TFEditVestraMemo &F) { shown = F.asgFloskeln->shownRowCount() - 1; }, VestraMemoScript::Abbrechen},
        QStringLiteral("SOZ"));
    QCOMPARE(shown, 1);
    // With the default extra, clearing the editor's tokens and refiltering must show all five
    // phrases.
    run(u, {[&](TFEditVestraMemo &F) {
                F.aleFloskelGruppen->clearValues();
                F.asgFloskelFiltern();
                shown = F.asgFloskeln->shownRowCount() - 1;
            },
            VestraMemoScript::Abbrechen});
    QCOMPARE(shown, int(kFloskeln.size()));
}

void TestVestraMemoEdit::groupEditor_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("cleaned");
    // Brackets around a stored key are dropped both in the editor and in the filter written back.
    QTest::newRow("brackets dropped") << "[FACH],ALLG," << "FACH" << QStringList{"FACH", "ALLG"} << "FACH,ALLG,";
    // The extra group is added to the editor but not to the stored filter.
    QTest::newRow("extra added") << "ALLG," << "FACH" << QStringList{"ALLG", "FACH"} << "ALLG,";
    // FACHD begins with FACH but does not count as FACH being present, so FACH is still added.
    QTest::newRow("extra not inside another group") << "FACHD," << "FACH" << QStringList{"FACHD", "FACH"}
                                                    << "FACHD,";
    QTest::newRow("extra present") << "FACH," << "FACH" << QStringList{"FACH"} << "FACH,";
    // Matching is case-insensitive: "fach" counts as FACH and keeps its own spelling.
    QTest::newRow("extra present in other case") << "fach," << "FACH" << QStringList{"fach"} << "fach,";
    // Extra "so" is completed to SOZ, the one group key it begins.
    QTest::newRow("extra completed to its key") << "" << "so" << QStringList{"SOZ"} << "";
    // An extra that names no group adds nothing.
    QTest::newRow("extra no group") << "ALLG," << "ASV" << QStringList{"ALLG"} << "ALLG,";
}

void TestVestraMemoEdit::groupEditor()
{
    QFETCH(QString, stored);
    QFETCH(QString, extra);
    QFETCH(QStringList, values);
    QFETCH(QString, cleaned);
    JQVDat.FloskelEinstellung.FGFilter = stored;
    QStringList shown;
    QString t;
    // The filter is read after Abbrechen, so its cleaned form ends up stored even when the dialog
    // is cancelled.
    run(t, {[&](TFEditVestraMemo &F) { shown = editorValues(F); }, VestraMemoScript::Abbrechen}, extra);
    QCOMPARE(shown, values);
    QCOMPARE(JQVDat.FloskelEinstellung.FGFilter, cleaned);
}

void TestVestraMemoEdit::groupFilterIsASetTest()
{
    // A plain key next to an entry that looks like a wildcard; run's default extra FACH is also in
    // the editor.
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("FACH,S*,");
    QStringList groups;
    QString t;
    run(t, {[&](TFEditVestraMemo &F) { groups = shownGroups(F); }, VestraMemoScript::Abbrechen});
    // 'FACH' takes 'fach' too but not 'FACHD'; 'S*' is no pattern.
    groups.sort();
    QCOMPARE(groups, (QStringList{"FACH", "fach"}));
}

void TestVestraMemoEdit::deletingLastGroupShowsAll()
{
    // With an empty extra, only SOZ from the stored filter is in the editor at first.
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("SOZ,");
    int before = -1;
    int afterAdd = -1;
    int after = -1;
    QString t;
    run(t,
        {[&](TFEditVestraMemo &F) {
             before = F.asgFloskeln->shownRowCount() - 1;
             // The teacher types a further group, then removes both by Backspace.
             F.aleFloskelGruppen->input()->setFocus();
             F.aleFloskelGruppen->input()->setText(QStringLiteral("allg"));
             QTest::keyClick(F.aleFloskelGruppen->input(), Qt::Key_Return);
             afterAdd = F.asgFloskeln->shownRowCount() - 1;
             QTest::keyClick(F.aleFloskelGruppen->input(), Qt::Key_Backspace);
             QTest::keyClick(F.aleFloskelGruppen->input(), Qt::Key_Backspace);
             after = F.asgFloskeln->shownRowCount() - 1;
         },
         VestraMemoScript::Abbrechen},
        QString());
    QCOMPARE(before, 1);
    QCOMPARE(afterAdd, 2);
    // Once no group is left, the filter shows every phrase instead of none.
    QCOMPARE(after, int(kFloskeln.size()));
}

void TestVestraMemoEdit::chooseGroups()
{
    // The first list takes SOZ and the second is cancelled.
    AuswahlScript auswahl({{AuswahlScript::Uebernehmen, {"SOZ"}}, {AuswahlScript::Abbrechen, {}}});
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("ALLG,");
    QStringList values;
    QStringList groups;
    QString t;
    run(t,
        {[&](TFEditVestraMemo &F) {
             F.agb_FloskelGruppenWaehlen->click();
             // A double click on the editor opens the list as well; cancelled, it changes nothing.
             QTest::mouseDClick(F.aleFloskelGruppen->input(), Qt::LeftButton);
             values = editorValues(F);
             groups = shownGroups(F);
         },
         VestraMemoScript::Abbrechen},
        QString());
    QCOMPARE(auswahl.Asked.size(), 2);
    // The second opening is preselected with the editor's values after the first choice, ALLG and
    // SOZ.
    QCOMPARE(auswahl.Asked[1].Preselected, (QStringList{"ALLG", "SOZ"}));
    QCOMPARE(auswahl.Asked[0].Caption, QStringLiteral("Floskelgruppen wählen"));
    QCOMPARE(auswahl.Asked[0].Titles, (QStringList{"Gruppe", "Bezeichnung"}));
    QCOMPARE(auswahl.Asked[0].Preselected, QStringList{"ALLG"});
    QVERIFY(auswahl.Asked[0].MehrfachAuswahl);
    QCOMPARE(values, (QStringList{"ALLG", "SOZ"}));
    QCOMPARE(groups, (QStringList{"ALLG", "SOZ"}));
}

void TestVestraMemoEdit::groupColours()
{
    JQVDat.FloskelEinstellung.FGFilter.clear();
    QHash<QString, QColor> ken;
    QColor tokenColour;
    QString t;
    run(t,
        {[&](TFEditVestraMemo &F) {
             for (int r = 1; r < F.asgFloskeln->rowCount(); ++r)
                 ken[F.asgFloskeln->cell(1, r)] = F.asgFloskeln->look(1, r, grid::Purpose::Print).style.background;
             F.aleFloskelGruppen->addValue(QStringLiteral("SOZ"));
             // A token in the group editor takes its group's colour too.
             tokenColour = F.aleFloskelGruppen->valueColor(0);
         },
         VestraMemoScript::Abbrechen},
        QString());
    QCOMPARE(ken["#A1"], QColor(255, 0, 0));     // 255 is $0000FF
    QCOMPARE(ken["#F1"], QColor(Qt::white));     // colour 0
    QCOMPARE(ken["#FD"], QColor(Qt::white));     // no number
    QCOMPARE(ken["#S1"], QColor(0, 255, 0));     // 65280 is $00FF00
    QCOMPARE(tokenColour, QColor(0, 255, 0));
}

void TestVestraMemoEdit::insertPhrase()
{
    // Empty filter and empty extra show all five phrases in table order, which makes row 1 #A1 and
    // row 5 #S1.
    JQVDat.FloskelEinstellung.FGFilter.clear();
    QString t = QStringLiteral("Anna .");
    QVERIFY(run(t, {[](TFEditVestraMemo &F) {
                        QTextCursor c = F.Memo->textCursor();
                        // Position 5 lies between "Anna " and the full stop.
                        c.setPosition(5);
                        F.Memo->setTextCursor(c);
                        F.asgFloskeln->setCurrentCell(2, 1);
                        F.agbInsertFloskel->click();
                        // A double click inserts the current phrase as well.
                        F.asgFloskeln->setCurrentCell(2, 5);
                        emit F.asgFloskeln->cellDoubleClicked(2, 5);
                    },
                    VestraMemoScript::Speichern},
                QString()));
    // The second phrase follows the first directly with no space added, so after inserting, the
    // caret sits at the end of the inserted text.
    QCOMPARE(t, QStringLiteral("Anna hat gut mitgearbeitethilft anderen."));
}

void TestVestraMemoEdit::settingsWrittenOnOk()
{
    JQVDat.FloskelEinstellung.FGFilter = QStringLiteral("ALLG,");
    QString t;
    QVERIFY(run(t,
                {[](TFEditVestraMemo &F) {
                     F.aocbSuchen->setChecked(true);
                     F.aocbVornameMehrfachVermeiden->setChecked(true);
                     // Sorting column 2 descending is expected to be stored as "d2".
                     F.asgFloskeln->sortByColumn(2, false);
                     F.resize(640, 480);
                 },
                 VestraMemoScript::Speichern},
                QStringLiteral("SOZ")));
    const tFloskelEinstellung &fe = JQVDat.FloskelEinstellung;
    // Saving writes the editor's groups back, now including the extra SOZ, each followed by a
    // comma.
    QCOMPARE(fe.FGFilter, QStringLiteral("ALLG,SOZ,"));
    QCOMPARE(fe.SortierEinstellung, QStringLiteral("d2"));
    QVERIFY(fe.SuchenAnzeige);
    QVERIFY(fe.VornameMehrfachVermeiden);
    QVERIFY(fe.FloskelAnzeige);
    QCOMPARE(JQVDat.VestraMemoFenster.W, 640);
    QCOMPARE(JQVDat.VestraMemoFenster.H, 480);

    // Cancelled: the window's bounds are kept, the settings are not.
    JQVDat.FloskelEinstellung = tFloskelEinstellung();
    // After the reset, the search box is checked and the window resized, but the dialog is then
    // cancelled.
    run(t, {[](TFEditVestraMemo &F) {
            F.aocbSuchen->setChecked(true);
            F.resize(500, 400);
        },
        VestraMemoScript::Abbrechen});
    // The checked search box is not kept, while the new width of 500 is written back.
    QVERIFY(!JQVDat.FloskelEinstellung.SuchenAnzeige);
    QCOMPARE(JQVDat.VestraMemoFenster.W, 500);
}

void TestVestraMemoEdit::fontSizeAndZoom()
{
    struct Seen {
        int memo = 0;
        int grid = 0;
        int zoom = -1;
    };
    // Opens one dialog with the given font size and zoom delta and returns the point sizes and
    // grid zoom it saw.
    auto open = [](int FontSize, int ZoomDelta) {
        Seen seen;
        VestraMemoScript script({{[&](TFEditVestraMemo &F) {
                                      seen.memo = F.Memo->font().pointSize();
                                      seen.grid = F.asgFloskeln->font().pointSize();
                                      seen.zoom = F.asgFloskeln->zoom();
                                  },
                                  VestraMemoScript::Abbrechen}});
        QString t;
        EditVestraMemo(QStringLiteral("x"), t, kGruppen, kFloskeln, anna(), QStringLiteral("FACH"), 0, FontSize,
                       ZoomDelta);
        return seen;
    };
    // Font 11 with delta 3 gives the memo 14 points, while the grid keeps 11 and carries the 3 as
    // its zoom.
    const Seen zoomed = open(11, 3);
    QCOMPARE(zoomed.memo, 14);
    QCOMPARE(zoomed.grid, 11);
    QCOMPARE(zoomed.zoom, 3);
    // Delta -1 leaves the memo at the base size and the grid zoom at 0.
    const Seen plain = open(11, -1);
    QCOMPARE(plain.memo, 11);
    QCOMPARE(plain.zoom, 0);
}

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs every
// private slot in turn.
QTEST_MAIN(TestVestraMemoEdit)
#include "tst_vestramemoedit.moc"
