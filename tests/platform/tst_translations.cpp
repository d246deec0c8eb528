/*
 * Checks that once ui::Application installs its German translations, Qt's standard dialog buttons
 * show German captions. initTestCase first confirms a button still reads in English, so the rows
 * can only pass because of installGermanTranslations. main creates the application before the test
 * object and hands it over through g_app.
 */
#include "platform/ui/Application.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

namespace {

// Set in main before qExec starts the slots; initTestCase dereferences it.
ui::Application *g_app = nullptr;

QString caption(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box{which};
    // The ampersand that marks the keyboard accelerator is removed, so only the visible caption is
    // compared.
    return box.button(which)->text().remove(QLatin1Char('&'));
}

} // namespace

// Qt's own dialogs (file dialogs, the error box of the event boundary) must speak German.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void standardButtonsSpeakGerman_data();
    void standardButtonsSpeakGerman();
};

void TestTranslations::initTestCase()
{
    QCOMPARE(caption(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    g_app->installGermanTranslations();
}

void TestTranslations::standardButtonsSpeakGerman_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << "Abbrechen";
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << "Ja";
    QTest::newRow("no") << int(QDialogButtonBox::No) << "Nein";
    QTest::newRow("close") << int(QDialogButtonBox::Close) << "Schließen";
}

void TestTranslations::standardButtonsSpeakGerman()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QCOMPARE(caption(QDialogButtonBox::StandardButton(button)), text);
}

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    g_app = &app;
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
