/*
 * Exercises ui::TaskDialog as a message box. It checks which common and custom buttons appear, in
 * what order, and what result each yields; when Escape or the close box cancels; how the
 * expandable detail and its toggle behave; icons; clear(); and how a long file path in the content
 * is laid out. Widgets inside the dialog are found by object name through the child helper, and
 * buttons through buttons() and button(result). The path tests rebuild the content label's
 * wrapping with QTextLayout and check that every line ending inside the path ends right after a
 * slash.
 */
#include "platform/ui/TaskDialog.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

using ui::TaskDialog;

// Registers the flag and icon types with the meta-type system, so the data tables can carry them
// as columns.
Q_DECLARE_METATYPE(TaskDialog::CommonButtons)
Q_DECLARE_METATYPE(TaskDialog::Icon)

namespace {

// Collects the button texts in the order buttons() returns them.
QStringList captions(const TaskDialog &d)
{
    QStringList list;
    for (QPushButton *b : d.buttons())
        list << b->text();
    return list;
}

// Searches children at any depth by object name and returns null when none matches.
template <typename T> T *child(const TaskDialog &d, const char *name)
{
    return d.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class TestTaskDialog : public QObject {
    Q_OBJECT

private slots:
    void commonButtons_data();
    void commonButtons();
    void escapeAndCloseBox_data();
    void escapeAndCloseBox();
    void detailOpensAndCloses();
    void noDetailNoButton();
    void customButtonsAndDefault();
    void commandLinks();
    void icons_data();
    void icons();
    void clearForgetsEverything();
    void pathsFitAndBreakAtSeparators_data();
    void pathsFitAndBreakAtSeparators();
    void pathsBreakOnlyAfterSlash_data();
    void pathsBreakOnlyAfterSlash();
};

void TestTaskDialog::commonButtons_data()
{
    QTest::addColumn<TaskDialog::CommonButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("results");
    QTest::newRow("ok") << TaskDialog::CommonButtons(TaskDialog::OkButton) << QStringList{"OK"}
                        << QList<int>{1};
    // The flags are or-ed in reverse, yet the captions come out as Yes, No, Cancel, so the order
    // is the dialog's own and not the caller's.
    QTest::newRow("yes no cancel, asked backwards")
        << (TaskDialog::CancelButton | TaskDialog::NoButton | TaskDialog::YesButton)
        << QStringList{"Ja", "Nein", "Abbrechen"} << QList<int>{6, 7, 2};
    QTest::newRow("retry close") << (TaskDialog::CloseButton | TaskDialog::RetryButton)
                                 << QStringList{"Wiederholen", "Schließen"} << QList<int>{4, 8};
    // Giving no flags at all still yields a single OK button with result 1.
    QTest::newRow("none shows ok") << TaskDialog::CommonButtons() << QStringList{"OK"} << QList<int>{1};
}

void TestTaskDialog::commonButtons()
{
    QFETCH(TaskDialog::CommonButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, results);
    // A fresh dialog is used for each button, since every click closes it; button i must yield
    // results[i].
    for (int i = 0; i < results.size(); ++i) {
        TaskDialog d;
        d.setCommonButtons(buttons);
        QCOMPARE(::captions(d), captions);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.buttons().at(i), Qt::LeftButton);
        // A click on any common button closes the dialog with that button's result.
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), results[i]);
    }
}

void TestTaskDialog::escapeAndCloseBox_data()
{
    QTest::addColumn<TaskDialog::CommonButtons>("buttons");
    QTest::addColumn<bool>("allowCancel");
    QTest::addColumn<bool>("closes");
    // Escape and the close box cancel only when there is a Cancel button or
    // AllowDialogCancellation is set; otherwise the dialog stays open.
    QTest::newRow("with cancel") << (TaskDialog::YesButton | TaskDialog::NoButton | TaskDialog::CancelButton)
                                 << false << true;
    QTest::newRow("yes no only") << (TaskDialog::YesButton | TaskDialog::NoButton) << false << false;
    QTest::newRow("ok only") << TaskDialog::CommonButtons(TaskDialog::OkButton) << false << false;
    QTest::newRow("cancelling allowed") << TaskDialog::CommonButtons(TaskDialog::OkButton) << true << true;
}

void TestTaskDialog::escapeAndCloseBox()
{
    QFETCH(TaskDialog::CommonButtons, buttons);
    QFETCH(bool, allowCancel);
    QFETCH(bool, closes);
    // Both ways of closing are tried, each on its own dialog, and each must agree with the closes
    // column.
    for (bool viaEscape : {true, false}) {
        TaskDialog d;
        d.setCommonButtons(buttons);
        if (allowCancel)
            d.setOptions(TaskDialog::AllowDialogCancellation);
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (viaEscape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        QCOMPARE(d.isVisible(), !closes);
        if (closes)
            QCOMPARE(d.result(), int(TaskDialog::ResultCancel));
    }
}

void TestTaskDialog::detailOpensAndCloses()
{
    TaskDialog d;
    d.setInstruction(QStringLiteral("Anweisung"));
    d.setContent(QStringLiteral("Zeile"));
    // The expanded text mixes a lone CR with a CR LF, so both kinds of line break are checked.
    d.setExpandedText(QStringLiteral("Details\rzweite\r\ndritte"));
    d.setExpandControlTexts(QStringLiteral("mehr ..."), QStringLiteral("weniger ..."));
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *expand = child<QPushButton>(d, "expandButton");
    auto *detail = child<QLabel>(d, "detail");
    // The instruction label is bold, and the content label shows its text unchanged.
    QVERIFY(child<QLabel>(d, "instruction")->font().bold());
    QCOMPARE(child<QLabel>(d, "content")->text(), QStringLiteral("Zeile"));
    QVERIFY(expand->isVisible());
    QCOMPARE(expand->text(), QStringLiteral("mehr ..."));
    // The detail starts hidden, and the toggle shows the first of its two texts.
    QVERIFY(!detail->isVisible());

    QTest::mouseClick(expand, Qt::LeftButton);
    QVERIFY(detail->isVisible());
    // Lines break at CR as well; the dialog keeps the text as given.
    QCOMPARE(detail->text(), QStringLiteral("Details\nzweite\ndritte"));
    QCOMPARE(d.expandedText(), QStringLiteral("Details\rzweite\r\ndritte"));
    QCOMPARE(expand->text(), QStringLiteral("weniger ..."));
    // Toggling the detail leaves the dialog open.
    QVERIFY(d.isVisible());

    QTest::mouseClick(expand, Qt::LeftButton);
    QVERIFY(!detail->isVisible());
    QCOMPARE(expand->text(), QStringLiteral("mehr ..."));
}

void TestTaskDialog::noDetailNoButton()
{
    TaskDialog d;
    d.setContent(QStringLiteral("nur Text"));
    // ExpandedByDefault without any expanded text shows neither the toggle nor the detail.
    d.setOptions(TaskDialog::ExpandedByDefault);
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!child<QPushButton>(d, "expandButton")->isVisible());
    QVERIFY(!child<QLabel>(d, "detail")->isVisible());

    TaskDialog open;
    open.setExpandedText(QStringLiteral("gleich offen"));
    open.setExpandControlTexts(QStringLiteral("mehr ..."), QStringLiteral("weniger ..."));
    // With expanded text, the same option opens the detail at once, and the toggle starts on its
    // second text.
    open.setOptions(TaskDialog::ExpandedByDefault);
    open.open();
    QVERIFY(QTest::qWaitForWindowExposed(&open));
    QVERIFY(child<QLabel>(open, "detail")->isVisible());
    QCOMPARE(child<QPushButton>(open, "expandButton")->text(), QStringLiteral("weniger ..."));
}

void TestTaskDialog::customButtonsAndDefault()
{
    // 0 sets no default, so the first custom button, result 100, must get the focus; 101 and 102
    // must get it themselves.
    for (int defaultResult : {0, 101, 102}) {
        TaskDialog d;
        d.addCustomButton(QStringLiteral("Allgemein"), 100);
        d.addCustomButton(QStringLiteral("Fachbezogen"), 101);
        // The leading blank stays in the caption, as the captions check below shows.
        d.addCustomButton(QStringLiteral(" abbrechen"), 102);
        d.setDefaultResult(defaultResult);
        QCOMPARE(captions(d), (QStringList{"Allgemein", "Fachbezogen", " abbrechen"}));
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Escape does nothing without a Cancel button; Enter presses the focused button.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), d.button(defaultResult == 0 ? 100 : defaultResult));
        // Return on the focused button closes the dialog with that button's result.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), defaultResult == 0 ? 100 : defaultResult);
    }
}

void TestTaskDialog::commandLinks()
{
    TaskDialog d;
    d.addCustomButton(QStringLiteral("Erste"), 100);
    d.addCustomButton(QStringLiteral("Zweite"), 101);
    // With UseCommandLinks, each custom button becomes a QCommandLinkButton, and a click on one
    // still yields its result.
    d.setOptions(TaskDialog::UseCommandLinks);
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *second = qobject_cast<QCommandLinkButton *>(d.button(101));
    QVERIFY(second);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(d.result(), 101);
}

void TestTaskDialog::icons_data()
{
    QTest::addColumn<TaskDialog::Icon>("icon");
    QTest::newRow("warning") << TaskDialog::Icon::Warning;
    QTest::newRow("error") << TaskDialog::Icon::Error;
    QTest::newRow("information") << TaskDialog::Icon::Information;
    QTest::newRow("question") << TaskDialog::Icon::Question;
    QTest::newRow("application") << TaskDialog::Icon::Application;
    QTest::newRow("none") << TaskDialog::Icon::None;
}

void TestTaskDialog::icons()
{
    QFETCH(TaskDialog::Icon, icon);
    TaskDialog d;
    d.setIcon(icon);
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *label = child<QLabel>(d, "icon");
    // The icon label is hidden only for Icon::None; every other icon must show a non-null pixmap.
    QCOMPARE(label->isVisible(), icon != TaskDialog::Icon::None);
    if (icon != TaskDialog::Icon::None)
        QVERIFY(!label->pixmap().isNull());
}

void TestTaskDialog::clearForgetsEverything()
{
    TaskDialog d;
    d.setWindowTitle(QStringLiteral("Titel"));
    d.setInstruction(QStringLiteral("a"));
    d.setContent(QStringLiteral("b"));
    d.setExpandedText(QStringLiteral("c"));
    d.setIcon(TaskDialog::Icon::Error);
    d.addCustomButton(QStringLiteral("X"), 100);
    // clear() resets the title, the texts, the icon and the custom buttons, leaving only the
    // fallback OK button.
    d.clear();
    QCOMPARE(d.windowTitle(), QString());
    QCOMPARE(d.instruction(), QString());
    QCOMPARE(d.content(), QString());
    QCOMPARE(d.expandedText(), QString());
    QCOMPARE(d.icon(), TaskDialog::Icon::None);
    QCOMPARE(captions(d), QStringList{"OK"});
}

void TestTaskDialog::pathsFitAndBreakAtSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("typical path") << "/home/anna/Schule/Noten/Notendatei_2026_Klasse_9b.gvq" << true;
    // Each long case repeats a chain of folders so the text outgrows the box; the last case grows
    // it past the screen's width.
    QTest::newRow("longer than the box")
        << QStringLiteral("/home/anna/Schule/Notendateien/Schuljahr_2026-27/").repeated(4) + "Noten.gvq"
        << false;
    QTest::newRow("hyphens in folder names")
        << QStringLiteral("/home/anna/noten-2026/Klasse-9b/Halbjahr-1/").repeated(4) + "Noten-Endstand.gvq"
        << false;
    // Here the path is quoted inside a sentence and has a blank in one folder name.
    QTest::newRow("in a sentence")
        << QStringLiteral("Die Notendatei '") +
               QStringLiteral("/home/anna/noten-2026/Mein Ordner/Klasse-9b/").repeated(3) +
               QStringLiteral("Noten.gvq' existiert bereits - Überschreiben?")
        << false;
    QTest::newRow("longer than the screen")
        << QStringLiteral("/home/anna/Schule/Notendateien/Schuljahr_2026-27/").repeated(30) + "Noten.gvq"
        << false;
}

// A message box holds a typical path on one line, stays on the screen, and a path longer
// than its width is broken only after a separator, never inside a folder's name.
void TestTaskDialog::pathsFitAndBreakAtSeparators()
{
    QFETCH(QString, path);
    QFETCH(bool, oneLine);
    TaskDialog d;
    d.setWindowTitle(QStringLiteral("Datenexport"));
    d.setInstruction(QStringLiteral("Daten wurden gespeichert"));
    d.setContent(path);
    d.setIcon(TaskDialog::Icon::Information);
    d.setOptions(TaskDialog::SizeToContent);
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // SizeToContent may widen the dialog, but its frame must stay within the screen's available
    // width.
    QVERIFY(d.frameGeometry().width() <= d.screen()->availableGeometry().width());

    auto *content = child<QLabel>(d, "content");
    const int width = content->contentsRect().width();
    const QFontMetrics fm(content->font());
    // oneLine is true exactly when the unbroken path fits the label's content width.
    QCOMPARE(fm.horizontalAdvance(path) <= width, oneLine);

    // The lines of the label's text at the label's width, wrapped as a label wraps; what the
    // teacher reads is the text, and a line that ends inside the path ends with a "/".
    const QString shown = content->text();
    // The path runs from its first slash to the closing quote, or to the end of the text when
    // there is no quote.
    const qsizetype from = path.indexOf(QLatin1Char('/'));
    qsizetype to = path.indexOf(QLatin1Char('\''), from);
    if (to < 0)
        to = path.size();
    // Strips the two invisible characters the dialog may insert and turns no-break spaces back
    // into blanks, so the shown text can be compared with the text given.
    auto visible = [](QString t) {
        return t.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    };
    QCOMPARE(visible(shown), path);
    QTextLayout layout(shown, content->font());
    QTextOption option;
    // The label's wrapping is rebuilt at the label's width, and a break inside a folder name would
    // show up as a line ending without a slash.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
        const int end = line.textStart() + line.textLength();
        const QString upToEnd = visible(shown.left(end));
        // Only lines that end strictly inside the path are checked; a line ending before the path,
        // or at its end, may end with any character.
        if (upToEnd.size() > from && upToEnd.size() < to)
            QVERIFY2(upToEnd.endsWith(QLatin1Char('/')), qPrintable(upToEnd));
    }
    layout.endLayout();
    // The line count must match oneLine, and there is always at least one line.
    QCOMPARE(lines == 1, oneLine);
    QVERIFY(lines > 0);
}

void TestTaskDialog::pathsBreakOnlyAfterSlash_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("hyphen before letters") << "/home/anna/noten-klasse/Fach-Deutsch/Noten-Endstand.gvq";
    QTest::newRow("hyphen before digits") << "/home/anna/noten-2026/Klasse-9b/Noten.gvq";
    QTest::newRow("blank in a folder name, quoted")
        << "Notendatei '/home/anna/Mein Ordner/noten-neu/x.gvq' existiert bereits - Überschreiben?";
    QTest::newRow("in a sentence") << "Die Notendatei /home/anna/Schule/noten-abc/x.gvq wurde gesichert.";
}

// At every width the label may be given, a line that ends inside a path ends after a "/";
// the text around the path still breaks at its blanks.
void TestTaskDialog::pathsBreakOnlyAfterSlash()
{
    QFETCH(QString, text);
    TaskDialog d;
    d.setContent(text);
    auto *content = child<QLabel>(d, "content");
    const QString shown = content->text();
    auto visible = [](QString t) {
        return t.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    };
    QCOMPARE(visible(shown), text);
    const qsizetype from = text.indexOf(QLatin1Char('/'));
    // In unquoted text the path ends at the first blank after its last slash; when a quote is
    // present, the quote ends it instead.
    qsizetype to = text.indexOf(QLatin1Char(' '), text.lastIndexOf(QLatin1Char('/')));
    if (text.contains(QLatin1Char('\'')))
        to = text.indexOf(QLatin1Char('\''), from);
    if (to < 0)
        to = text.size();
    QSet<QString> outside;
    // Widths from 20 to 698 in steps of 2 try a wide range of breaks, this time with plain word
    // wrap.
    for (int width = 20; width < 700; width += 2) {
        QTextLayout layout(shown, content->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString upToEnd = visible(shown.left(line.textStart() + line.textLength()));
            if (upToEnd.size() > from && upToEnd.size() < to)
                QVERIFY2(upToEnd.endsWith(QLatin1Char('/')),
                         qPrintable(QStringLiteral("width %1: %2").arg(width).arg(upToEnd)));
            else if (upToEnd.size() < text.size())
                outside << upToEnd;
        }
        layout.endLayout();
    }
    // A break outside the path is required only when text stands before the path; text that starts
    // with "/" has nothing before it to break.
    if (from > 0)
        QVERIFY(!outside.isEmpty());
}

QTEST_MAIN(TestTaskDialog)
#include "tst_taskdialog.moc"
