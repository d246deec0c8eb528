// The about box: its texts, its font, its modal run and its update button.

#include "core/ctv.h"
#include "forms/dialogs/mAboutScreen.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Files.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// Builds the about dialog TAbout directly and runs it through ExecuteAbout, with a scripted
// handler in place of a real modal run.
class TestAboutScreen : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from InitialJQVDat, so the font set in aboutBox does not carry over.
    void init() { JQVDat = InitialJQVDat(); }

    void aboutBox()
    {
        // Set before the dialog is built, because its font is checked right after construction.
        JQVDat.BildschirmFont = QStringLiteral("DejaVu Sans");
        TAbout About;
        QCOMPARE(About.windowTitle(), QStringLiteral("Tabrix für Vestra-KLX"));
        QCOMPARE(About.LModulName->text(), QStringLiteral("GVQ-Tabrix für Vestra-KLX"));
        // The version label must equal AppVersionStr and consist of four dot-separated numbers.
        QCOMPARE(About.LVersion->text(), AppVersionStr());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(About.LVersion->text())
                    .hasMatch());
        QCOMPARE(About.font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(About.agb_Update->toolTip(),
                 QStringLiteral("Prüfen ob eine neue Version verfügbar ist ..."));
        // SetAboutHandler returns the handler it replaces. This one shows the box, clicks the
        // close button and returns the dialog's result, which ExecuteAbout passes on.
        AboutHandler prev = SetAboutHandler([](TAbout &A) {
            A.show();
            A.agb_Close->click();
            return A.result();
        });
        QCOMPARE(ExecuteAbout(About), int(QDialog::Accepted));
        // Put back, so later tests run the earlier handler.
        SetAboutHandler(prev);
    }

    // "Update?" runs the update its owner gave, over the about box, and then ends the box with
    // OK as "Schließen" does; without an update given it only ends the box.
    void updateButton_data()
    {
        QTest::addColumn<bool>("given");
        QTest::newRow("update given") << true;
        QTest::newRow("none given") << false;
    }

    void updateButton()
    {
        QFETCH(bool, given);
        TAbout About;
        QList<QWidget *> runs;
        bool shownWhileRunning = false;
        if (given)
            About.RunUpdate = [&](QWidget *Parent) {
                runs << Parent;
                shownWhileRunning = About.isVisible();
            };
        AboutHandler prev = SetAboutHandler([](TAbout &A) {
            A.show();
            A.agb_Update->click();
            return A.result();
        });
        QCOMPARE(ExecuteAbout(About), int(QDialog::Accepted));
        SetAboutHandler(prev);
        // With an update given, the box itself is the parent, exactly once; without one, nothing
        // is run.
        QCOMPARE(runs, given ? QList<QWidget *>{&About} : QList<QWidget *>());
        QCOMPARE(shownWhileRunning, given);
        QVERIFY(!About.isVisible());
    }
};

QTEST_MAIN(TestAboutScreen)
#include "tst_aboutscreen.moc"
