// The about box: its texts, its font and its modal run.

#include "core/ctv.h"
#include "forms/dialogs/mAboutScreen.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Files.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

class TestAboutScreen : public QObject {
    Q_OBJECT

private slots:
    void init() { JQVDat = InitialJQVDat(); }

    void aboutBox()
    {
        JQVDat.BildschirmFont = QStringLiteral("DejaVu Sans");
        TAbout About;
        QCOMPARE(About.windowTitle(), QStringLiteral("Tabrix für Vestra-KLX"));
        QCOMPARE(About.LModulName->text(), QStringLiteral("GVQ-Tabrix für Vestra-KLX"));
        QCOMPARE(About.LVersion->text(), AppVersionStr());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(About.LVersion->text())
                    .hasMatch());
        QCOMPARE(About.font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(About.agb_Update->toolTip(),
                 QStringLiteral("Prüfen ob eine neue Version verfügbar ist ..."));
        AboutHandler prev = SetAboutHandler([](TAbout &A) {
            A.show();
            A.agb_Close->click();
            return A.result();
        });
        QCOMPARE(ExecuteAbout(About), int(QDialog::Accepted));
        SetAboutHandler(prev);
    }
};

QTEST_MAIN(TestAboutScreen)
#include "tst_aboutscreen.moc"
