/*
 * Drives the message-box helpers ShowMsg, ShowMsgEx, ShowMsgButtons and PrepareTaskDialog against
 * a real TaskDialog and against the ScriptedMessages recorder. For the dialog tests, whenOpen arms
 * a ModalWait before the blocking call. Once the dialog opens, the wait copies the dialog's texts,
 * icon, options and button captions into a Seen, then runs a click or key action that closes the
 * dialog. The blocking call then returns, and the test compares both its result and what was seen.
 * PrepareTaskDialog is checked on a dialog that is never shown, and the seam test checks that with
 * ScriptedMessages in place nothing modal stays open.
 */
#include "shared/MsgBox.h"
#include "support/ScriptedMessages.h"
#include "support/Waits.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using ui::TaskDialog;

namespace {

// What the real dialog showed when the action ran on it.
struct Seen {
    QString title;
    QString instruction;
    QString content;
    QString detail;
    // Captions in the order d.buttons() returns them, which the tests compare against the expected
    // order.
    QStringList captions;
    TaskDialog::Icon icon = TaskDialog::Icon::None;
    // Caption of the button that had both keyboard focus and default status when the dialog
    // opened; stays empty if no button had both.
    QString focused;
    TaskDialog::Options options;
};

// Runs action on the task dialog as soon as it is open; the call that opens it blocks meanwhile.
// A box that does not open, or stays open after the action, fails the test and is closed.
std::unique_ptr<testsupport::ModalWait<TaskDialog>>
whenOpen(Seen &seen, std::function<void(TaskDialog &)> action,
         std::source_location where = std::source_location::current())
{
    // The ModalWait owns the callback, which captures seen by reference, so each test declares its
    // Seen before the returned box and the box is destroyed first.
    return std::make_unique<testsupport::ModalWait<TaskDialog>>(
        QStringLiteral("the message box"),
        [&seen, action](TaskDialog &d) {
            // Everything is read before action runs, because the action may close the dialog.
            seen.title = d.windowTitle();
            seen.instruction = d.instruction();
            seen.content = d.content();
            seen.detail = d.expandedText();
            seen.icon = d.icon();
            seen.options = d.options();
            for (QPushButton *b : d.buttons()) {
                seen.captions << b->text();
                if (b->hasFocus() && b->isDefault())
                    seen.focused = b->text();
            }
            action(d);
        },
        testsupport::WaitMs, where);
}

// Builds an action that clicks the first button whose text equals caption exactly, so a caption
// with a leading blank such as " B" must match with its blank.
std::function<void(TaskDialog &)> click(const QString &caption)
{
    return [caption](TaskDialog &d) {
        for (QPushButton *b : d.buttons()) {
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        // Reached only when no caption matched: the failure is recorded and nothing is clicked.
        QFAIL(qPrintable(QStringLiteral("no button ") + caption));
    };
}

// Builds an action that sends k to whichever widget has the focus, so Return and Escape go where
// the dialog put the focus rather than to a chosen button.
std::function<void(TaskDialog &)> key(Qt::Key k)
{
    return [k](TaskDialog &) { QTest::keyClick(QApplication::focusWidget(), k); };
}

} // namespace

class TestMsgBox : public QObject {
    Q_OBJECT

private slots:
    void showMsgOnTheRealDialog();
    void commonButtonResults_data();
    void commonButtonResults();
    void customButtonResults_data();
    void customButtonResults();
    void prepareTaskDialog_data();
    void prepareTaskDialog();
    void seamRecordsWhatWasShown_data();
    void seamRecordsWhatWasShown();
};

// ShowMsg puts its one text in the instruction and leaves title and content empty; clicking OK
// must give MsgResult::OK.
void TestMsgBox::showMsgOnTheRealDialog()
{
    Seen seen;
    const auto box = whenOpen(seen, click(QStringLiteral("OK")));
    QCOMPARE(
        ShowMsg(QStringLiteral("Keine Sicherungsdateien gefunden!"), MsgKind::Information, MsgButton::OK, 0),
        MsgResult::OK);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.instruction, QStringLiteral("Keine Sicherungsdateien gefunden!"));
    QCOMPARE(seen.content, QString());
    QCOMPARE(seen.icon, TaskDialog::Icon::Information);
    QCOMPARE(seen.captions, QStringList{"OK"});
}

// Each row gives the button flags, the captions expected in order, what to press and the number
// ShowMsgEx must return; "<Esc>" and "<Enter>" stand for key presses instead of clicks.
void TestMsgBox::commonButtonResults_data()
{
    QTest::addColumn<quint16>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    const QStringList ync{"Ja", "Nein", "Abbrechen"};
    QTest::newRow("yes") << MsgButton::YesNoCancel << ync << "Ja" << 6;
    QTest::newRow("no") << MsgButton::YesNoCancel << ync << "Nein" << 7;
    QTest::newRow("cancel") << MsgButton::YesNoCancel << ync << "Abbrechen" << 2;
    // Escape returns the same 2 as clicking Abbrechen.
    QTest::newRow("escape") << MsgButton::YesNoCancel << ync << "<Esc>" << 2;
    // With no default chosen, Return lands on the first button, Ja, and gives 6 as in the yes row.
    QTest::newRow("enter presses the first")
        << MsgButton::YesNo << QStringList{"Ja", "Nein"} << "<Enter>" << 6;
    // Abort gets no button of its own: OK|Abort shows OK and Abbrechen, and Abbrechen returns 2 as
    // Cancel does.
    QTest::newRow("abort is cancel") << quint16(MsgButton::OK | MsgButton::Abort)
                                     << QStringList{"OK", "Abbrechen"} << "Abbrechen" << 2;
    QTest::newRow("retry") << quint16(MsgButton::Retry | MsgButton::Cancel)
                           << QStringList{"Wiederholen", "Abbrechen"} << "Wiederholen" << 4;
    QTest::newRow("close") << MsgButton::Close << QStringList{"Schließen"} << "Schließen" << 8;
    // Ignore, All, NoToAll, YesToAll and Help add no button, so only OK is shown and it returns 1.
    QTest::newRow("unshown buttons") << quint16(MsgButton::OK | MsgButton::Ignore | MsgButton::All |
                                                MsgButton::NoToAll | MsgButton::YesToAll | MsgButton::Help)
                                     << QStringList{"OK"} << "OK" << 1;
}

void TestMsgBox::commonButtonResults()
{
    QFETCH(quint16, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, press);
    QFETCH(int, result);
    Seen seen;
    // The two markers become key presses, and any other text becomes a click on that caption.
    const auto box = whenOpen(seen, press == "<Esc>"     ? key(Qt::Key_Escape)
                                    : press == "<Enter>" ? key(Qt::Key_Return)
                                                         : click(press));
    QCOMPARE(
        ShowMsgEx(QStringLiteral("Titel"), QStringLiteral("Frage?"), QString(), MsgKind::Question, buttons),
        result);
    QCOMPARE(seen.captions, captions);
    QCOMPARE(seen.title, QStringLiteral("Titel"));
    QCOMPARE(seen.icon, TaskDialog::Icon::Question);
}

// Custom captions come as one comma-separated string, and results are 100 plus the button's index,
// so Fachbezogen at index 1 gives 101.
void TestMsgBox::customButtonResults_data()
{
    QTest::addColumn<QString>("captions");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("result");
    const QStringList three{"Allgemein", "Fachbezogen", "abbrechen"};
    const QString list = QStringLiteral("Allgemein,Fachbezogen,abbrechen");
    QTest::newRow("first") << list << 0 << "Allgemein" << three << "Allgemein" << 100;
    QTest::newRow("second") << list << 0 << "Fachbezogen" << three << "Allgemein" << 101;
    QTest::newRow("third") << list << 0 << "abbrechen" << three << "Allgemein" << 102;
    // A default of 102 names the third button, so it gets the focus and Return gives its 102.
    QTest::newRow("default gets enter") << list << 102 << "<Enter>" << three << "abbrechen" << 102;
    // Splitting happens only at commas, so "A, B" gives "A" and " B"; clicking " B" returns 101,
    // and with default 0 the first button, A, has the focus.
    QTest::newRow("blanks belong to captions") << "A, B" << 0 << " B" << QStringList{"A", " B"} << "A" << 101;
}

void TestMsgBox::customButtonResults()
{
    QFETCH(QString, captions);
    QFETCH(int, defaultButton);
    QFETCH(QString, press);
    QFETCH(QStringList, shown);
    QFETCH(QString, focused);
    QFETCH(int, result);
    Seen seen;
    const auto box = whenOpen(seen, press == "<Enter>" ? key(Qt::Key_Return) : click(press));
    // The content "Inhalt~Mehr dazu" is split at the tilde into the shown content and the expanded
    // detail.
    QCOMPARE(ShowMsgButtons(QStringLiteral("Löschen"), QStringLiteral("Was soll gelöscht werden?"),
                            QStringLiteral("Inhalt~Mehr dazu"), MsgKind::Warning, captions, {}, 0,
                            defaultButton),
             result);
    QCOMPARE(seen.captions, shown);
    QCOMPARE(seen.focused, focused);
    QCOMPARE(seen.content, QStringLiteral("Inhalt"));
    QCOMPARE(seen.detail, QStringLiteral("Mehr dazu"));
    // The caller's options replace the dialog's own, sizing to content included.
    QCOMPARE(seen.options, TaskDialog::Options());
}

// Rows cover splitting the content at its first tilde and the kind numbers 0 to 4 with their
// icons; 5 and 255 give no icon.
void TestMsgBox::prepareTaskDialog_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shownContent");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<TaskDialog::Icon>("icon");
    QTest::newRow("plain") << "Zeile" << 0 << "Zeile"
                           << "" << TaskDialog::Icon::Warning;
    QTest::newRow("detail") << "Zeile~Details" << 1 << "Zeile"
                            << "Details" << TaskDialog::Icon::Error;
    QTest::newRow("starts with marker") << "~alles" << 2 << ""
                                        << "alles" << TaskDialog::Icon::Information;
    // Only the first tilde splits: "a~b~c" shows "a" and keeps "b~c" as detail.
    QTest::newRow("further markers are text") << "a~b~c" << 3 << "a"
                                              << "b~c" << TaskDialog::Icon::Question;
    QTest::newRow("program") << "" << 4 << ""
                             << "" << TaskDialog::Icon::Application;
    QTest::newRow("kind 5") << "x" << 5 << "x"
                            << "" << TaskDialog::Icon::None;
    QTest::newRow("kind 255") << "x" << 255 << "x"
                              << "" << TaskDialog::Icon::None;
}

void TestMsgBox::prepareTaskDialog()
{
    QFETCH(QString, content);
    QFETCH(int, kind);
    QFETCH(QString, shownContent);
    QFETCH(QString, detail);
    QFETCH(TaskDialog::Icon, icon);
    TaskDialog d;
    // The stale expanded text and custom button set up here check that PrepareTaskDialog clears
    // earlier state rather than adding to it.
    d.setExpandedText(QStringLiteral("alter Rest"));
    d.addCustomButton(QStringLiteral("alt"), 100);
    PrepareTaskDialog(d, QStringLiteral("T"), QStringLiteral("I"), content, kind);
    QCOMPARE(d.windowTitle(), QStringLiteral("T"));
    QCOMPARE(d.instruction(), QStringLiteral("I"));
    QCOMPARE(d.content(), shownContent);
    QCOMPARE(d.expandedText(), detail);
    QCOMPARE(d.icon(), icon);
    // In every row, preparing turns on SizeToContent and keeps the dialog above other windows.
    QVERIFY(d.options().testFlag(TaskDialog::SizeToContent));
    QVERIFY(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(d.buttons().size(), 1); // the old custom button is gone; a bare dialog offers OK
}

// custom chooses ShowMsgButtons over ShowMsgEx, scripted is the answer queued in ScriptedMessages
// or -1 for none, and result is the expected return.
void TestMsgBox::seamRecordsWhatWasShown_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<int>("scripted");
    QTest::addColumn<int>("result");
    QTest::newRow("scripted answer") << false << 7 << 7;
    // Without a scripted answer, the recorder returns the focused button's value: 6, for the first
    // of YesNoCancel.
    QTest::newRow("unscripted gets the focused button") << false << -1 << 6;
    QTest::newRow("custom scripted") << true << 101 << 101;
    // Unscripted custom calls return the given default, here 102.
    QTest::newRow("custom unscripted gets the default") << true << -1 << 102;
}

void TestMsgBox::seamRecordsWhatWasShown()
{
    QFETCH(bool, custom);
    QFETCH(int, scripted);
    QFETCH(int, result);
    // While msgs exists, the message calls are recorded instead of shown, and a call with no
    // queued answer counts as unanswered.
    ScriptedMessages msgs;
    if (scripted >= 0)
        msgs.answer(scripted);
    const int r = custom ? ShowMsgButtons(QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("C~D"),
                                          MsgKind::Question, QStringLiteral("a,b,c"), {}, 0, 102)
                         : ShowMsgEx(QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("C~D"),
                                     MsgKind::Question, MsgButton::YesNoCancel);
    QCOMPARE(r, result);
    QCOMPARE(msgs.shown().size(), 1);
    const ShownMessage &m = msgs.last();
    QCOMPARE(m.Title, QStringLiteral("T"));
    QCOMPARE(m.Instruction, QStringLiteral("I"));
    QCOMPARE(m.Content, QStringLiteral("C"));
    QCOMPARE(m.Detail, QStringLiteral("D"));
    QCOMPARE(m.Kind, MsgKind::Question);
    // Custom calls record no button flags but do record their split captions; common calls record
    // flags and no captions.
    QCOMPARE(m.Buttons, custom ? quint16(0) : MsgButton::YesNoCancel);
    QCOMPARE(m.Captions, custom ? QStringList({"a", "b", "c"}) : QStringList());
    QCOMPARE(msgs.unanswered(), scripted >= 0 ? 0 : 1);
    // Nothing modal is left behind.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
