/*
 * Tests the dialog helpers. BuildDialogFrame sets a dialog's title buttons and size grip and
 * returns its layout and tool bar. The AddToolBarButton overloads make caption, icon or action
 * buttons and put them into a tool bar row when the parent is a tool bar. KeyPressFor decides
 * which key events a dialog takes. The frame test shows the dialog and waits until it is exposed
 * before it reads geometry, because layouts only settle then.
 */
#include "shared/DialogFrame.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogFrame : public QObject {
    Q_OBJECT

private slots:
    void frameHasTitleButtonsGripAndBarOnTop();
    void buttonFaces_data();
    void buttonFaces();
    void actionButtonRunsItsActionWithoutTakingFocus();
    void keyPressFor_data();
    void keyPressFor();
};

// The frame's promise to its dialogs: close and maximise but no other title buttons, a size
// grip, and the tool bar as the first row with 2 px to the edge and to the next row.
void TestDialogFrame::frameHasTitleButtonsGripAndBarOnTop()
{
    QDialog dialog;
    // The frame is built before anything else is added, so the tool bar is the layout's first row
    // and the label added next sits below it.
    const DialogFrame frame = BuildDialogFrame(&dialog);
    AddToolBarButton(frame.toolBar, QStringLiteral("Speichern"), QStringLiteral("Daten speichern"));
    auto *below = new QLabel(QStringLiteral("Inhalt"), &dialog);
    frame.layout->addWidget(below, 1);
    dialog.resize(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.isSizeGripEnabled());

    QCOMPARE(dialog.layout(), frame.layout);
    QCOMPARE(frame.toolBar->parentWidget(), &dialog);
    QCOMPARE(frame.toolBar->geometry().topLeft(), QPoint(2, 2));
    // QRect::bottom() is the last pixel row, top plus height minus one, so the row below starts at
    // bottom() + 1 and the 2 px gap adds the rest.
    QCOMPARE(below->geometry().top(), frame.toolBar->geometry().bottom() + 1 + 2);
    // The bar keeps a 2 px margin on the left and on the right, so a dialog 400 px wide gives a
    // bar 396 px wide.
    QCOMPARE(frame.toolBar->geometry().width(), dialog.width() - 4);
}

void TestDialogFrame::buttonFaces_data()
{
    QTest::addColumn<bool>("onBar");
    QTest::addColumn<bool>("withIcon");
    QTest::newRow("caption on a tool bar") << true << false;
    QTest::newRow("icon on a tool bar") << true << true;
    QTest::newRow("caption beside other controls") << false << false;
}

void TestDialogFrame::buttonFaces()
{
    QFETCH(bool, onBar);
    QFETCH(bool, withIcon);
    QWidget window;
    auto *bar = new QToolBar(&window);
    auto *box = new QWidget(&window);
    // The same call goes to a tool bar or to a plain widget, so the rows differ only in what
    // AddToolBarButton does with the parent's type.
    QWidget *parent = onBar ? static_cast<QWidget *>(bar) : box;
    const QString hint = QStringLiteral("Dialog schließen");

    // The icon overload takes a standard style pixmap and leaves the text empty; the caption
    // overload shows text only.
    QToolButton *b = withIcon ? AddToolBarButton(parent, QStyle::SP_DialogCancelButton, hint)
                              : AddToolBarButton(parent, QStringLiteral("Abbrechen"), hint);

    QCOMPARE(b->parentWidget(), parent);
    QCOMPARE(b->toolTip(), hint);
    QCOMPARE(b->statusTip(), hint);
    if (withIcon) {
        QVERIFY(b->text().isEmpty());
        QVERIFY(!b->icon().isNull());
        QVERIFY(b->autoRaise());
    } else {
        QCOMPARE(b->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QVERIFY(b->icon().isNull());
    }
    // Only a tool bar takes the button into its row; elsewhere the caller's layout places it.
    const QList<QAction *> actions = bar->actions();
    QCOMPARE(actions.size(), onBar ? 1 : 0);
    if (onBar)
        QCOMPARE(bar->widgetForAction(actions.first()), b);
}

// Enter must reach the dialog's key handler, so the button may be the default one without
// pressing itself; a click still runs the action.
void TestDialogFrame::actionButtonRunsItsActionWithoutTakingFocus()
{
    QDialog dialog;
    const DialogFrame frame = BuildDialogFrame(&dialog);
    auto *action = new QAction(QStringLiteral("Speichern"), &dialog);
    action->setStatusTip(QStringLiteral("Fördermaßnahme speichern"));
    QSignalSpy triggered(action, &QAction::triggered);

    // The action overload copies the action's text and status tip onto the button, uses the status
    // tip as the tool tip too, and adds the button to the bar as a widget action.
    QPushButton *b = AddToolBarButton(frame.toolBar, action);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(b->text(), QStringLiteral("Speichern"));
    QCOMPARE(b->toolTip(), QStringLiteral("Fördermaßnahme speichern"));
    QCOMPARE(b->statusTip(), QStringLiteral("Fördermaßnahme speichern"));
    QCOMPARE(frame.toolBar->widgetForAction(frame.toolBar->actions().value(0)), b);
    // No focus policy and no auto-default leave Enter with the dialog; the click then shows that
    // the action still fires once and that focus does not move to the button.
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QVERIFY(!b->autoDefault());
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!b->hasFocus());
}

void TestDialogFrame::keyPressFor_data()
{
    QTest::addColumn<QString>("watched");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("taken");
    // A KeyPress on a widget two levels inside the dialog is still taken, so the check walks up
    // through the parents and not just one step.
    QTest::newRow("press on a control of the dialog") << "child" << int(QEvent::KeyPress) << true;
    QTest::newRow("press on the dialog itself") << "dialog" << int(QEvent::KeyPress) << true;
    QTest::newRow("release on a control of the dialog") << "child" << int(QEvent::KeyRelease) << false;
    // A widget of another dialog and an object that is no widget are refused, and so is a
    // non-press event even inside the dialog.
    QTest::newRow("press in another window") << "other" << int(QEvent::KeyPress) << false;
    QTest::newRow("press on an object that is no widget") << "object" << int(QEvent::KeyPress) << false;
}

void TestDialogFrame::keyPressFor()
{
    QFETCH(QString, watched);
    QFETCH(int, type);
    QFETCH(bool, taken);
    QDialog dialog;
    auto *inner = new QWidget(&dialog);
    auto *child = new QWidget(inner);
    QDialog other;
    auto *otherChild = new QWidget(&other);
    QObject plain;
    QObject *target = watched == QLatin1String("child")    ? static_cast<QObject *>(child)
                      : watched == QLatin1String("dialog") ? static_cast<QObject *>(&dialog)
                      : watched == QLatin1String("other")  ? static_cast<QObject *>(otherChild)
                                                           : &plain;
    QKeyEvent event(QEvent::Type(type), Qt::Key_F11, Qt::NoModifier);

    // KeyPressFor returns the same event as a QKeyEvent when it takes it and nullptr otherwise, so
    // the test compares pointers.
    QKeyEvent *key = KeyPressFor(&dialog, target, &event);

    QCOMPARE(key, taken ? &event : nullptr);
}

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogframe.moc"
