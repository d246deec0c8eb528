/*
 * Checks that TerminateProgram ends the program through the main window's normal close path, both
 * from plain code and from inside a running modal dialog. Each test schedules the call with a
 * zero-delay timer so that it runs inside the loop started by runLoop. It then expects the loop to
 * end with 0 and the window to have been closed exactly once. A given message must have been shown
 * as one Error box with OK, as recorded by ScriptedMessages.
 */
#include "shared/BaseUtils2Forms.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QtTest>

namespace {

// A main window whose program end runs in its close handler.
class MainWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->accept();
    }
};

// Runs the application's loop with a guard, so a loop that never ends fails instead of hanging.
int runLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 99 marks a guard timeout, so a hung loop can never pass the tests' comparison with
    // 0.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    return QApplication::exec();
}

} // namespace

class TestTerminate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void endsThroughTheNormalClosePath_data();
    void endsThroughTheNormalClosePath();
    void endsFromInsideAModalDialog();

private:
    ScriptedMessages m_msgs;
};

void TestTerminate::init()
{
    // Terminating is global and stays set after a run, so it is reset before each test function,
    // together with the recorded messages.
    Terminating = false;
    m_msgs.clear();
}

void TestTerminate::endsThroughTheNormalClosePath_data()
{
    QTest::addColumn<QString>("msg");
    QTest::newRow("with message") << "Update-Fehler: Programm wird beendet";
    QTest::newRow("without message") << "";
}

void TestTerminate::endsThroughTheNormalClosePath()
{
    QFETCH(QString, msg);
    MainWindow main;
    main.show();
    QTimer::singleShot(0, [&] { TerminateProgram(&main, msg); });
    QCOMPARE(runLoop(), 0);
    QVERIFY(Terminating);
    QCOMPARE(main.closes, 1);
    QVERIFY(!main.isVisible());
    if (msg.isEmpty()) {
        QVERIFY(m_msgs.shown().isEmpty());
    } else {
        QCOMPARE(m_msgs.shown().size(), 1);
        QCOMPARE(m_msgs.shown()[0].Instruction, msg);
        QCOMPARE(m_msgs.shown()[0].Kind, MsgKind::Error);
        QCOMPARE(m_msgs.shown()[0].Buttons, MsgButton::OK);
    }
}

void TestTerminate::endsFromInsideAModalDialog()
{
    MainWindow main;
    main.show();
    bool dialogReturned = false;
    QTimer::singleShot(0, [&] {
        QDialog about(&main);
        // Parented to about, this timer fires while about.exec() is running; dialogReturned then
        // shows that exec came back rather than the loop being left from inside it.
        QTimer::singleShot(0, &about, [&] { TerminateProgram(&about, QString()); });
        about.exec();
        dialogReturned = true;
    });
    QCOMPARE(runLoop(), 0);
    QVERIFY(dialogReturned);
    QCOMPARE(main.closes, 1);
}

QTEST_MAIN(TestTerminate)
#include "tst_terminate.moc"
