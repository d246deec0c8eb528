/*
 * Drives the settings dialog TFJQVPara through ExecuteJQVPara, with a handler that takes the place
 * of the modal run so each case can show the window, act as the teacher and then save or cancel.
 * run() installs that handler and puts the earlier one back afterwards; ColorScript does the same
 * for the colour request handler for as long as it lives. Each case checks the TJQVDat fields
 * after the dialog returns, and settingsOf joins the edited fields into one string so a cancel can
 * be checked as one comparison. The data module must exist for the whole run, which initTestCase
 * and cleanupTestCase ensure through the global dmJQV.
 */
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mJQVPara.h"
#include "shared/BaseUtils2Forms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// Runs the dialog on Dat with Drive as the teacher; the dialog's answer.
bool run(TJQVDat &Dat, const std::function<void(TFJQVPara &)> &Drive, QString *Caption = nullptr)
{
    // Drive runs synchronously inside the handler, so Caption and any locals the caller captured
    // are written before ExecuteJQVPara returns.
    JQVParaHandler previous = SetJQVParaHandler([&](TFJQVPara &F) {
        F.show();
        // Shortcuts reach only the active window.
        F.activateWindow();
        // A failed wait only warns, so the case still runs; shortcut-driven steps rely on the
        // activation.
        if (!QTest::qWaitForWindowActive(&F))
            qWarning("settings dialog not active");
        if (Caption)
            *Caption = F.windowTitle();
        Drive(F);
        // The result is whatever Save, Abort, Esc or closing set while Drive ran.
        return F.result();
    });
    const bool ok = ExecuteJQVPara(Dat);
    // Restored so later cases start with the handler that was there before this one.
    SetJQVParaHandler(previous);
    return ok;
}

// Answers every colour request with the next colour of the list; an invalid one cancels.
struct ColorScript {
    // Consumed from the front; once the list is empty, every further request gets an invalid
    // colour and so counts as cancelled.
    QList<QColor> answers;
    // Counts every request, cancelled ones included.
    int asked = 0;
    JQVParaColorHandler previous;
    ColorScript()
    {
        // The lambda captures this, so the object must stay alive while the handler is installed;
        // the destructor reinstalls the previous handler.
        previous = SetJQVParaColorHandler([this](QColor &C) {
            ++asked;
            // Writes the answer into C and reports success only for a valid colour, e.g. answers
            // {red, QColor()} give true, then false, then false for every further request.
            C = answers.isEmpty() ? QColor() : answers.takeFirst();
            return C.isValid();
        });
    }
    ~ColorScript() { SetJQVParaColorHandler(previous); }
};

// Values differing from the defaults for some fields; fields not set here keep TJQVDat's defaults,
// which the loading checks read as unchecked, e.g. FSSpaltenAnzeigen.
TJQVDat sample()
{
    TJQVDat D;
    D.PunktSpalteAnzeigen = true;
    D.MSpalteAnzeigen = true;
    D.KursArtSpalteAnzeigen = true;
    D.TLSpaltenAnzeigen = true;
    // Colours are stored as $00BBGGRR: 0x00FF8000 is shown as QColor(0x00, 0x80, 0xFF).
    D.TLSperrFarbe = 0x00C0C0C0;
    D.NotenHGFarbe = 0x00F0FFF0;
    D.NotenFontSize = 14;
    D.BildschirmFont = QStringLiteral("Segoe UI");
    // Design 4 is the entry shown as "Windows 10".
    D.Design = 4;
    D.ZeilenwechselFarbe = 0x00EEEEEE;
    D.MarkierungsbalkenFarbe = 0x00FF8000;
    D.LoeschenBestaetigen = true;
    return D;
}

// The fields the dialog edits, as one comparable text.
QString settingsOf(const TJQVDat &D)
{
    // Booleans go in as 0 or 1 and colours in hex, so a change to any single field changes the
    // joined text; the order only has to match between the two compared calls.
    return QStringList{QString::number(D.PunktSpalteAnzeigen),
                       QString::number(D.FSSpaltenAnzeigen),
                       QString::number(D.MSpalteAnzeigen),
                       QString::number(D.KompSpalteAnzeigen),
                       QString::number(D.ZuwSpalteAnzeigen),
                       QString::number(D.FachBemSpalteAnzeigen),
                       QString::number(D.KursSpalteAnzeigen),
                       QString::number(D.KursArtSpalteAnzeigen),
                       QString::number(D.FixSpalteAnzeigen),
                       QString::number(D.AOSFZdLAnzeigen),
                       QString::number(D.TLSpaltenAnzeigen),
                       QString::number(D.TLBemSpaltenAnzeigen),
                       QString::number(D.TLSperrFarbe, 16),
                       QString::number(D.NotenHGFarbe, 16),
                       QString::number(D.NotenFontSize),
                       D.BildschirmFont,
                       QString::number(D.Design),
                       QString::number(D.FixierteNichtAnzeigen),
                       QString::number(D.ZeilenwechselFarbe, 16),
                       QString::number(D.MarkierungsbalkenFarbe, 16),
                       QString::number(D.DoppelKlickFilter),
                       QString::number(D.LoeschenBestaetigen),
                       QString::number(D.NotenSchnellEingeben),
                       QString::number(D.NotenEingabeHilfe)}
        .join(u',');
}

} // namespace

class TestJQVPara : public QObject {
    Q_OBJECT

private slots:
    // Published through the global dmJQV, which the dialog and designsThenCancel use; cleanup
    // clears the global before destroying the object so it never points at freed memory.
    void initTestCase()
    {
        m_dm = std::make_unique<TdmJQV>();
        dmJQV = m_dm.get();
    }
    void cleanupTestCase()
    {
        dmJQV = nullptr;
        m_dm.reset();
    }

    void loadsAndStoresEveryField();
    void exclusion_data();
    void exclusion();
    void fontSizeRange_data();
    void fontSizeRange();
    void fontNotInstalledKept();
    void designsThenCancel_data();
    void designsThenCancel();
    void escOnOpenList_data();
    void escOnOpenList();
    void unknownDesign();
    void colours();
    void cancelKeepsEverything_data();
    void cancelKeepsEverything();

private:
    std::unique_ptr<TdmJQV> m_dm;
};

// First checks that each kind of control is loaded from sample(), then inverts every flag through
// its control, saves, and checks that each field came back inverted.
void TestJQVPara::loadsAndStoresEveryField()
{
    TJQVDat D = sample();
    QString caption;
    const bool ok = run(
        D,
        [](TFJQVPara &F) {
            QVERIFY(F.cbPunkteSpalteAnzeigen->isChecked());
            QVERIFY(!F.cbFSSpaltenAnzeigen->isChecked());
            QVERIFY(F.cbKursArtSpalteAnzeigen->isChecked());
            QVERIFY(F.gbTeilleistungen->isChecked());
            QCOMPARE(F.pNotenHGFarbe->color(), QColor(0xF0, 0xFF, 0xF0));
            QCOMPARE(F.pMarkierungsBalkenFarbe->color(), QColor(0x00, 0x80, 0xFF));
            QCOMPARE(F.aseNotenFontSize->value(), 14);
            QCOMPARE(F.aocbDesign->currentText(), QStringLiteral("Windows 10"));
            // The list holds 21 designs, and the stored Design is used as the index.
            QCOMPARE(F.aocbDesign->count(), 21);
            QVERIFY(F.windowFlags().testFlag(Qt::Tool));
            // Every setting flipped by the teacher.
            for (QCheckBox *c : {F.cbPunkteSpalteAnzeigen, F.cbFSSpaltenAnzeigen, F.cbMSpalteAnzeigen,
                                 F.cbZuwSpalteAnzeigen, F.cbKursSpalteAnzeigen, F.cbKursArtSpalteAnzeigen,
                                 F.cbFixSpalteAnzeigen, F.cbAOSFZDLSpalteAnzeigen, F.cbTLBemSpaltenAnzeigen,
                                 F.cbFixierteNichtAnzeigen, F.cbDoppelKlickFilter, F.cbLoeschenBestaetigen,
                                 F.cbNotenSchnellEingeben, F.cbNotenEingabeHilfe})
                c->click();
            // Clicked on its own after the loop because it excludes the competence box; the
            // competence box stays unchecked, which is checked after saving.
            F.cbFachBemSpalteAnzeigen->click();
            // Unchecking the group box stores TLSpaltenAnzeigen as false.
            F.gbTeilleistungen->setChecked(false);
            F.aseNotenFontSize->setValue(20);
            F.Action_Save->trigger();
        },
        &caption);
    QVERIFY(ok);
    QCOMPARE(caption, QStringLiteral("GVQ - Einstellungen"));
    QVERIFY(!D.PunktSpalteAnzeigen && D.FSSpaltenAnzeigen && !D.MSpalteAnzeigen && D.ZuwSpalteAnzeigen);
    QVERIFY(D.KursSpalteAnzeigen && !D.KursArtSpalteAnzeigen && D.FixSpalteAnzeigen && D.AOSFZdLAnzeigen);
    QVERIFY(D.FachBemSpalteAnzeigen && !D.KompSpalteAnzeigen);
    QVERIFY(!D.TLSpaltenAnzeigen && D.TLBemSpaltenAnzeigen);
    QVERIFY(D.FixierteNichtAnzeigen && D.DoppelKlickFilter && !D.LoeschenBestaetigen);
    QVERIFY(D.NotenSchnellEingeben && D.NotenEingabeHilfe);
    QCOMPARE(D.NotenFontSize, 20);
    // Untouched colours come back as the same $00BBGGRR values.
    QCOMPARE(D.NotenHGFarbe, 0x00F0FFF0);
    QCOMPARE(D.MarkierungsbalkenFarbe, 0x00FF8000);
    QCOMPARE(D.TLSperrFarbe, 0x00C0C0C0);
    QCOMPARE(D.Design, 4);
}

// Each row gives the stored pair, an optional click and the pair expected both in the dialog and
// after saving.
void TestJQVPara::exclusion_data()
{
    QTest::addColumn<bool>("komp");
    QTest::addColumn<bool>("fachBem");
    QTest::addColumn<QString>("click"); // the box the teacher clicks, "" none
    QTest::addColumn<bool>("kompAfter");
    QTest::addColumn<bool>("fachBemAfter");
    // When both are stored as true, loading keeps competences and clears the remarks box.
    QTest::newRow("both stored: competences win") << true << true << "" << true << false;
    // Clicking the remarks box while competences are checked is refused, so nothing changes.
    QTest::newRow("subject remarks while competences") << true << false << "fachBem" << true << false;
    QTest::newRow("competences while subject remarks") << false << true << "komp" << false << true;
    QTest::newRow("subject remarks alone") << false << false << "fachBem" << false << true;
    // Unchecking competences does not check the remarks box: both end false.
    QTest::newRow("unchecking one frees the other") << true << false << "komp" << false << false;
}

void TestJQVPara::exclusion()
{
    QFETCH(bool, komp);
    QFETCH(bool, fachBem);
    QFETCH(QString, click);
    QFETCH(bool, kompAfter);
    QFETCH(bool, fachBemAfter);
    TJQVDat D = sample();
    D.KompSpalteAnzeigen = komp;
    D.FachBemSpalteAnzeigen = fachBem;
    QVERIFY(run(D, [&](TFJQVPara &F) {
        if (click == QLatin1String("komp"))
            F.cbKompetenzSpalteAnzeigen->click();
        else if (click == QLatin1String("fachBem"))
            F.cbFachBemSpalteAnzeigen->click();
        QCOMPARE(F.cbKompetenzSpalteAnzeigen->isChecked(), kompAfter);
        QCOMPARE(F.cbFachBemSpalteAnzeigen->isChecked(), fachBemAfter);
        // Saves by Ctrl+S, which reaches the dialog only because run() made it the active window.
        QTest::keyClick(&F, Qt::Key_S, Qt::ControlModifier);
    }));
    QCOMPARE(D.KompSpalteAnzeigen, kompAfter);
    QCOMPARE(D.FachBemSpalteAnzeigen, fachBemAfter);
}

void TestJQVPara::fontSizeRange_data()
{
    // Accepted range is 9 to 36; typing replaces the whole text because selectAll runs first, e.g.
    // "9" replaces 14.
    QTest::addColumn<QString>("typed"); // typed by the teacher, or empty
    QTest::addColumn<int>("set");       // set by the arrows' own limits when nothing is typed
    QTest::addColumn<int>("stored");
    QTest::newRow("smallest typed") << "9" << 0 << 9;
    QTest::newRow("largest typed") << "36" << 0 << 36;
    QTest::newRow("above") << "" << 99 << 36;
    QTest::newRow("below") << "" << 5 << 9;
}

void TestJQVPara::fontSizeRange()
{
    QFETCH(QString, typed);
    QFETCH(int, set);
    QFETCH(int, stored);
    TJQVDat D = sample();
    QVERIFY(run(D, [&](TFJQVPara &F) {
        // Rows without typed text set the value in code and type nothing, so the spin box's own
        // clamping decides what is stored: 99 becomes 36, 5 becomes 9.
        if (typed.isEmpty())
            F.aseNotenFontSize->setValue(set);
        F.aseNotenFontSize->selectAll();
        QTest::keyClicks(F.aseNotenFontSize, typed);
        // Commits the typed text before the save reads the value.
        F.aseNotenFontSize->interpretText();
        F.aseNotenFontSize->clearFocus();
        F.Action_Save->trigger();
    }));
    QCOMPARE(D.NotenFontSize, stored);
}

void TestJQVPara::fontNotInstalledKept()
{
    // Precondition: the stored family must be missing on the test machine, otherwise this case
    // would not test a missing font.
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Segoe UI")));
    TJQVDat D = sample();
    QVERIFY(run(D, [](TFJQVPara &F) {
        QCOMPARE(F.afsBildschirmFont->currentText(), QStringLiteral("Segoe UI"));
        // The dialog's own font takes the stored family even though it is not installed.
        QCOMPARE(F.font().family(), QStringLiteral("Segoe UI"));
        F.Action_Save->trigger();
    }));
    QCOMPARE(D.BildschirmFont, QStringLiteral("Segoe UI"));

    // Any installed family; the second run reuses D, so it starts from the kept missing font.
    const QString other = QFontDatabase::families().value(0);
    QVERIFY(!other.isEmpty());
    QVERIFY(run(D, [&](TFJQVPara &F) {
        F.afsBildschirmFont->setCurrentText(other);
        F.Action_Save->trigger();
    }));
    QCOMPARE(D.BildschirmFont, other);
}

void TestJQVPara::designsThenCancel_data()
{
    QTest::addColumn<int>("ending"); // 0 "abbrechen", 1 Esc, 2 the close box
    QTest::newRow("abbrechen") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

// Each design picked in the list is applied to the program and written to D.Design at once, so
// cancelling by the button, Esc or the close box must undo both; a second run then saves design
// 15.
void TestJQVPara::designsThenCancel()
{
    QFETCH(int, ending);
    TJQVDat D = sample();
    // Applies the stored design first so before is the style of design 4, which every cancel must
    // bring back.
    dmJQV->InitDesign(D.Design);
    const ui::DesignStyle before = dmJQV->AdvAppStyler.style();
    QVERIFY(!run(D, [&](TFJQVPara &F) {
        for (int d : {7, 12, 20}) {
            F.aocbDesign->setCurrentIndex(d);
            // Applied to the whole program at once.
            QCOMPARE(dmJQV->AdvAppStyler.style(), DesignToTMSStyle(d));
            // D.Design already changes during the dialog, so a cancel has to write the old value
            // back rather than just leave it.
            QCOMPARE(D.Design, d);
        }
        QVERIFY(F.DesignWechsel);
        if (ending == 0)
            F.Action_Abort->trigger();
        else if (ending == 1)
            QTest::keyClick(&F, Qt::Key_Escape);
        else
            F.close();
    }));
    QCOMPARE(dmJQV->AdvAppStyler.style(), before);
    QCOMPARE(D.Design, 4);
    QVERIFY(run(D, [](TFJQVPara &F) {
        QCOMPARE(F.aocbDesign->currentIndex(), 4);
        // A new run starts with the change flag cleared.
        QVERIFY(!F.DesignWechsel);
        F.aocbDesign->setCurrentIndex(15);
        F.Action_Save->trigger();
    }));
    QCOMPARE(D.Design, 15);
    QCOMPARE(dmJQV->AdvAppStyler.style(), DesignToTMSStyle(15));
}

void TestJQVPara::escOnOpenList_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("Design") << "aocbDesign";
    QTest::newRow("Font") << "afsBildschirmFont";
}

void TestJQVPara::escOnOpenList()
{
    QFETCH(QString, list);
    TJQVDat D = sample();
    // Starts true so that an early return from Drive, including a failed QVERIFY inside it, makes
    // the outer check fail.
    bool closedByEsc = true;
    QVERIFY(run(D, [&](TFJQVPara &F) {
        F.cbPunkteSpalteAnzeigen->click();
        auto *combo = F.findChild<QComboBox *>(list);
        QVERIFY(combo);
        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Through the window system, as a key press reaches the open list's window.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Lets a passed-on Esc reach the dialog before its visibility is checked.
        QCoreApplication::processEvents();
        // The list is closed; the dialog is still open with the change in it.
        closedByEsc = !F.isVisible();
        if (closedByEsc)
            return;
        QVERIFY(!F.cbPunkteSpalteAnzeigen->isChecked());
        F.Action_Save->trigger();
    }));
    QVERIFY(!closedByEsc);
    QCOMPARE(D.PunktSpalteAnzeigen, false);
}

// A design number the list does not have is shown and stored as the default design.
void TestJQVPara::unknownDesign()
{
    TJQVDat D = sample();
    D.Design = 99;
    QVERIFY(run(D, [](TFJQVPara &F) {
        // Design 99 falls back to index 6.
        QCOMPARE(F.aocbDesign->currentIndex(), 6);
        F.Action_Save->trigger();
    }));
    QCOMPARE(D.Design, 6);
}

void TestJQVPara::colours()
{
    TJQVDat D = sample();
    ColorScript colours;
    // Three answers for three panel clicks; the invalid middle one cancels the second request.
    colours.answers = {QColor(0x12, 0x34, 0x56), QColor(), QColor(0xAB, 0xCD, 0xEF)};
    QVERIFY(run(D, [](TFJQVPara &F) {
        F.pNotenHGFarbe->click();
        // Cancelled: the panel keeps its colour.
        F.pZeilenwechselFarbe->click();
        QCOMPARE(F.pZeilenwechselFarbe->color(), QColor(0xEE, 0xEE, 0xEE));
        F.pTLSperrFarbe->click();
        F.Action_Save->trigger();
    }));
    QCOMPARE(colours.asked, 3);
    // QColor(0x12, 0x34, 0x56) is stored as $00BBGGRR, giving 0x00563412.
    QCOMPARE(D.NotenHGFarbe, 0x00563412);
    QCOMPARE(D.ZeilenwechselFarbe, 0x00EEEEEE);
    QCOMPARE(D.TLSperrFarbe, 0x00EFCDAB);
}

void TestJQVPara::cancelKeepsEverything_data()
{
    QTest::addColumn<bool>("esc");
    QTest::newRow("abbrechen") << false;
    QTest::newRow("Esc") << true;
}

// Changes a flag, a colour, the font and the font size, then cancels by Esc or the abort action;
// every field must be as before.
void TestJQVPara::cancelKeepsEverything()
{
    QFETCH(bool, esc);
    TJQVDat D = sample();
    const QString before = settingsOf(D);
    ColorScript colours;
    colours.answers = {QColor(Qt::red)};
    QVERIFY(!run(D, [&](TFJQVPara &F) {
        F.cbPunkteSpalteAnzeigen->click();
        F.cbNotenEingabeHilfe->click();
        F.pMarkierungsBalkenFarbe->click();
        // Takes the last family in the list, so the font is changed from the stored missing
        // family.
        F.afsBildschirmFont->setCurrentIndex(F.afsBildschirmFont->count() - 1);
        F.aseNotenFontSize->setValue(30);
        if (esc)
            QTest::keyClick(&F, Qt::Key_Escape);
        else
            F.Action_Abort->trigger();
    }));
    QCOMPARE(settingsOf(D), before);
}

QTEST_MAIN(TestJQVPara)
#include "tst_jqvpara.moc"
