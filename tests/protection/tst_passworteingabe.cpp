/*
 * Exercises the password dialog TfPasswortEingabe directly and through the functions built on it.
 * ShowPasswortEingabe fills the caller's string and returns whether the entry was accepted.
 * CheckGVQLogin asks for a password and compares it with a user's bcrypt hash or scrambled stored
 * password. Most tests never wait for a person: a PasswortEingabeScript or a handler passed to
 * SetPasswortEingabeHandler receives each dialog, and its int return becomes the dialog's result.
 * init resets the global JQVDat so design and font settings cannot leak between tests, and cleanup
 * removes any handler a test installed.
 */
#include "protection/mPasswortEingabe.h"

#include "BuildSecrets.h"
#include "platform/ui/Application.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/Bcrypt.h"
#include "support/PasswortEingabeScript.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProxyStyle>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Made by python3-bcrypt (tests/shared/make_bcrypt_vectors.py).
const QString kHashEmpty = QStringLiteral("$2a$04$427Qe.4SVyUNyNQ1N.qNles4GJRWfXeo2X9SlpJgCTrVtxuGSWGdy");
const QString kHashGeheimBlank =
    QStringLiteral("$2a$04$/RVeF.lnHSy0TBco1aaNAOvqlvvEjt9Bq4ftQfxxqcUQsYDivrm/W");
const QString kHashKoeln = QStringLiteral("$2a$04$b/GOfcJekPLLLeANorz1u.5O5HZiOrJWbJOXi64cfr9IHHA4afXee");

// The label the login check is expected to put on its dialog; the login rows compare every
// recorded prompt with it.
const QString kLoginPrompt = QStringLiteral("Vestra-Passwort eingeben");

// Texts the application's error handler received during unreadableHashReachesErrorBox; init
// empties it before each test.
QStringList g_errors;
void CollectError(const QString &Text)
{
    g_errors << Text;
}

using Answers = QList<PasswortEingabeScript::Answer>;

} // namespace

// Registered so these types can serve as QTest data columns; EndAction lets each ending row carry
// the action that closes the dialog.
Q_DECLARE_METATYPE(TGVQUserDat)
Q_DECLARE_METATYPE(Answers)
using EndAction = std::function<void(TfPasswortEingabe &)>;
Q_DECLARE_METATYPE(EndAction)

class TestPasswortEingabe : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialog();
    void typing_data();
    void typing();
    void passwordNotShown();
    void ending_data();
    void ending();
    void showPasswortEingabe_data();
    void showPasswortEingabe();
    void startsEmptyAgain();
    void designAndFont();
    void centredOverMainWindow();
    void scramble_data();
    void scramble();
    void checkPasswortHash_data();
    void checkPasswortHash();
    void login_data();
    void login();
    void unreadableHashReachesErrorBox();
};

void TestPasswortEingabe::init()
{
    // JQVDat goes back to its initial values because designAndFont changes Design and
    // BildschirmFont, and later dialogs read them.
    JQVDat = InitialJQVDat();
    g_errors.clear();
}

void TestPasswortEingabe::cleanup()
{
    // Cleared so a handler that captured a finished test's locals by reference is never called by
    // a later test.
    SetPasswortEingabeHandler({});
}

void TestPasswortEingabe::dialog()
{
    TfPasswortEingabe form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Passworteingabe"));
    // Minimum and maximum size are equal, so the dialog cannot be resized.
    QCOMPARE(form.minimumSize(), QSize(326, 165));
    QCOMPARE(form.maximumSize(), QSize(326, 165));
    QVERIFY(form.windowFlags().testFlag(Qt::Tool));

    QCOMPARE(form.agb_Weiter->text(), QStringLiteral("Weiter"));
    QCOMPARE(form.agb_Weiter->toolTip(), QStringLiteral("Dialog schließen - Übernahme des Passwortes"));
    QCOMPARE(form.agb_Abbrechen->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(form.agb_Abbrechen->toolTip(), QStringLiteral("Dialog abbrechen!"));
    QCOMPARE(form.aePW->toolTip(), QStringLiteral("Eingabe des Passwortes"));
    QCOMPARE(form.lbPW->text(), QStringLiteral("Passwort eingeben:"));
    QCOMPARE(form.aePW->text(), QString());
    QCOMPARE(form.aePW->echoMode(), QLineEdit::Password);

    // Shown before the layout checks because widget positions and focus are only settled once the
    // window is exposed.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The toolbar with its buttons on top, left to right; the label above the edit's left edge.
    QVERIFY(form.agb_Weiter->mapTo(&form, QPoint()).x() < form.agb_Abbrechen->mapTo(&form, QPoint()).x());
    // The toolbar's top edge lies above the label, and the label lies above the edit.
    QVERIFY(form.agb_Weiter->mapTo(&form, QPoint()).y() < form.lbPW->y());
    QVERIFY(form.lbPW->y() < form.aePW->y());
    QCOMPARE(form.lbPW->x(), form.aePW->x());
    QVERIFY(form.rect().contains(form.aePW->geometry()));
    // Focus starts in the edit, so typing needs no click first.
    QCOMPARE(QApplication::focusWidget(), form.aePW);

    const QFont font = form.aePW->font();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QVERIFY(font.bold());
    // Arial itself is not installed; the metric-compatible face must stand in for it.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
}

void TestPasswortEingabe::typing_data()
{
    // Each row types one string and expects what the edit keeps: at most 20 characters, and only
    // characters the code page can hold.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entered");

    QTest::newRow("plain") << "geheim"
                           << "geheim";
    QTest::newRow("blanks kept") << " ab c "
                                 << " ab c ";
    QTest::newRow("umlauts and sharp s") << "Grüße"
                                         << "Grüße";
    QTest::newRow("20 characters") << "abcdefghijklmnopqrst"
                                   << "abcdefghijklmnopqrst";
    // Typing 25 characters leaves the first 20; the rest are dropped.
    QTest::newRow("25 characters cut to 20") << "abcdefghijklmnopqrstuvwxy"
                                             << "abcdefghijklmnopqrst";
    // The limit counts characters, not bytes: 21 'ä' leave 20.
    QTest::newRow("21 umlauts cut to 20") << QString("ä").repeated(21) << QString("ä").repeated(20);
    // Not in the OEM code page: the letter without its accent where there is one, else '?'.
    QTest::newRow("caron dropped") << "Šárka"
                                   << "Sárka";
    // Ł has no plain form and becomes '?', while ź loses its accent and becomes z, giving "?ódz".
    QTest::newRow("stroke has no plain form") << "Łódź"
                                              << "?ódz";
    QTest::newRow("euro sign") << "5€"
                               << "5?";
    // The key emoji is two UTF-16 units yet turns into a single '?', so the three typed characters
    // stay three.
    QTest::newRow("outside the BMP") << "a🔑b"
                                     << "a?b";
}

void TestPasswortEingabe::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, entered);

    TfPasswortEingabe form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TypeText(form.aePW, typed);
    QCOMPARE(form.aePW->text(), entered);
    // The echo shows one '*' per kept character, so "geheim" displays as six stars.
    QCOMPARE(form.aePW->displayText(), QString(entered.size(), QLatin1Char('*')));
}

void TestPasswortEingabe::passwordNotShown()
{
    TfPasswortEingabe form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A known text is put on the clipboard first, so any copy or cut from the edit would replace
    // it and the final comparison would fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    TypeText(form.aePW, QStringLiteral("geheim"));
    // Everything is selected so that Ctrl+C and Ctrl+X would have something to copy if the edit
    // allowed it.
    form.aePW->selectAll();
    QTest::keyClick(form.aePW, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(form.aePW, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
}

// How the dialog ends: -1 means it is still open.
void TestPasswortEingabe::ending_data()
{
    using Action = EndAction;
    // action drives the form; result is the QDialog result expected afterwards, or -1 for a dialog
    // that is still open.
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("click Weiter") << Action([](TfPasswortEingabe &f) {
        QTest::mouseClick(f.agb_Weiter, Qt::LeftButton);
    }) << int(QDialog::Accepted);
    QTest::newRow("Enter in the edit")
        << Action([](TfPasswortEingabe &f) { QTest::keyClick(f.aePW, Qt::Key_Return); })
        << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << Action([](TfPasswortEingabe &f) {
        QTest::keyClick(f.aePW, Qt::Key_Enter, Qt::KeypadModifier);
    }) << int(QDialog::Accepted);
    QTest::newRow("click Abbrechen") << Action([](TfPasswortEingabe &f) {
        QTest::mouseClick(f.agb_Abbrechen, Qt::LeftButton);
    }) << int(QDialog::Rejected);
    // Closing through the window's close box counts as a cancel.
    QTest::newRow("close box") << Action([](TfPasswortEingabe &f) { f.close(); }) << int(QDialog::Rejected);
    // Escape, which closes a plain QDialog, is expected to leave this one open with its result
    // untouched.
    QTest::newRow("Escape does nothing")
        << Action([](TfPasswortEingabe &f) { QTest::keyClick(f.aePW, Qt::Key_Escape); }) << -1;
}

void TestPasswortEingabe::ending()
{
    QFETCH(EndAction, action);
    QFETCH(int, result);

    TfPasswortEingabe form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Some text is typed first, so the accepting rows end with a non-empty entry.
    TypeText(form.aePW, QStringLiteral("abc"));
    // Set to -1 because QDialog's starting result is Rejected, which would make a dialog that did
    // nothing look cancelled.
    form.setResult(-1);
    action(form);
    // Only the Escape row expects the form still to be visible.
    QCOMPARE(form.isVisible(), result == -1);
    QCOMPARE(form.result(), result);
}

void TestPasswortEingabe::showPasswortEingabe_data()
{
    // prompt goes to ShowPasswortEingabe and answers script the dialog; label is the text the
    // dialog should show, while result and pw are what the call returns and leaves in the string.
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("pw");

    // An empty prompt falls back to the default label "Passwort eingeben:".
    QTest::newRow("default label") << QString() << Answers{{"geheim", true}} << "Passwort eingeben:" << true
                                   << "geheim";
    QTest::newRow("archive label") << "ZIP-Archiv Passwort" << Answers{{"zip", true}} << "ZIP-Archiv Passwort"
                                   << true << "zip";
    QTest::newRow("empty entry") << QString() << Answers{{"", true}} << "Passwort eingeben:" << true << "";
    // Cancelling returns false but still copies the typed text into the caller's string.
    QTest::newRow("cancelled still hands back the text")
        << kLoginPrompt << Answers{{"halb", false}} << kLoginPrompt << false << "halb";
    // The scripted 24 digits are cut to the edit's 20, so the string gets the first 20.
    QTest::newRow("at most 20") << QString() << Answers{{"123456789012345678901234", true}}
                                << "Passwort eingeben:" << true << "12345678901234567890";
}

void TestPasswortEingabe::showPasswortEingabe()
{
    QFETCH(QString, prompt);
    QFETCH(Answers, answers);
    QFETCH(QString, label);
    QFETCH(bool, result);
    QFETCH(QString, pw);

    PasswortEingabeScript script(answers);
    // The string starts as "alt" so the test shows that it is overwritten; the StartTexts check
    // shows the dialog did not open with it.
    QString entered = QStringLiteral("alt");
    QCOMPARE(ShowPasswortEingabe(entered, prompt), result);
    QCOMPARE(entered, pw);
    // Asked records the label shown for each dialog, and StartTexts the edit's text at opening;
    // one entry each means exactly one dialog opened.
    QCOMPARE(script.Asked, QStringList{label});
    QCOMPARE(script.StartTexts, QStringList{QString()});
}

void TestPasswortEingabe::startsEmptyAgain()
{
    // Two scripted answers: the first accepts "erstes", and the second cancels with an empty
    // entry.
    PasswortEingabeScript script({{"erstes", true}, {"", false}});
    QString first;
    QString second = QStringLiteral("x");
    QVERIFY(ShowPasswortEingabe(first, QStringLiteral("ZIP-Archiv Passwort")));
    QVERIFY(!ShowPasswortEingabe(second, QStringLiteral("ZIP-Archiv Passwort")));
    QCOMPARE(first, QStringLiteral("erstes"));
    // Nothing carries over from the first dialog: the second opens empty, is cancelled, and the
    // caller's "x" is replaced by the empty text.
    QCOMPARE(second, QString());
    QCOMPARE(script.StartTexts, (QStringList{QString(), QString()}));
}

void TestPasswortEingabe::designAndFont()
{
    // Set before ShowPasswortEingabe builds the form, so the checks below see whether the form
    // takes them up.
    JQVDat.Design = 14;
    JQVDat.BildschirmFont = QStringLiteral("DejaVu Sans");
    // The style expected for design 14, used for both the style name and the palette check.
    const ui::DesignStyle style = DesignToTMSStyle(14);

    QStringList styleNames;
    QColor window;
    int passwordCharacter = 0;
    QFont labelFont;
    QFont editFont;
    // The handler measures while the form exists and returns Rejected, so the dialog ends without
    // being shown.
    SetPasswortEingabeHandler([&](TfPasswortEingabe &f) {
        // Five widgets are checked, which is why the expected list below repeats the style name
        // five times.
        for (QWidget *w : QList<QWidget *>{&f, f.agb_Weiter, f.agb_Abbrechen, f.lbPW, f.aePW}) {
            // The dialog draws with the design's style under a thin layer of its own.
            const auto *proxy = qobject_cast<QProxyStyle *>(w->style());
            styleNames << (proxy ? proxy->baseStyle() : w->style())->name().toLower();
        }
        window = f.palette().color(QPalette::Window);
        // Asks the edit's own style which character it echoes; the test expects '*'.
        passwordCharacter =
            f.aePW->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, f.aePW);
        labelFont = f.lbPW->font();
        editFont = f.aePW->font();
        return int(QDialog::Rejected);
    });
    QString pw;
    ShowPasswortEingabe(pw, QString());

    // Every widget, the dialog included, must report the base style named for the design, compared
    // in lower case.
    QCOMPARE(styleNames, QStringList(5, ui::qtStyleName(style).toLower()));
    QCOMPARE(window, ui::designPalette(style).color(QPalette::Window));
    QCOMPARE(passwordCharacter, int('*'));
    // The label follows the screen font from JQVDat, while the edit keeps its own bold Arial.
    QCOMPARE(labelFont.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(editFont.family(), QStringLiteral("Arial"));
    QVERIFY(editFont.bold());
}

void TestPasswortEingabe::centredOverMainWindow()
{
    QMainWindow main;
    // A main window at a known place and size, over which the dialog is expected to centre.
    main.setGeometry(200, 150, 900, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QPoint centre;
    SetPasswortEingabeHandler([&](TfPasswortEingabe &f) {
        // The handler shows the form so that its frame geometry includes the window frame and a
        // real position.
        f.show();
        centre = f.frameGeometry().center();
        return int(QDialog::Rejected);
    });
    QString pw;
    ShowPasswortEingabe(pw, QString());
    // A total difference of up to 2 pixels is allowed for rounding; on failure the message prints
    // the centre that was found.
    QVERIFY2((centre - main.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

void TestPasswortEingabe::scramble_data()
{
    QTest::addColumn<QString>("plain");

    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << "Geheim123";
    QTest::newRow("blank at the end") << "geheim ";
    QTest::newRow("umlauts") << "Grüße€";
    // Besides U+0001, U+001F and tab, the row holds a blank (U+0020), the first unit that is
    // scrambled.
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0001\u001f\u0020b\u0009");
}

void TestPasswortEingabe::scramble()
{
    QFETCH(QString, plain);
    const QString stored = ScramblePasswort(plain);
    // ScramblePasswort keeps the length and works on each UTF-16 unit separately.
    QCOMPARE(stored.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Units below 32 pass through unchanged; every other unit is XORed with
        // buildsecrets::ScrambleMask.
        if (plain.at(i).unicode() < 32)
            QCOMPARE(stored.at(i), plain.at(i));
        else
            QCOMPARE(stored.at(i).unicode(), char16_t(plain.at(i).unicode() ^ buildsecrets::ScrambleMask));
    }
    // XOR undoes itself, so scrambling the stored form gives back the plain text.
    QCOMPARE(ScramblePasswort(stored), plain);
}

void TestPasswortEingabe::checkPasswortHash_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hash");
    // outcome holds "true", "false" or the text of the EBCryptError thrown, so success, failure
    // and error rows share one column.
    QTest::addColumn<QString>("outcome");

    QTest::newRow("both empty") << QString() << QString() << "true";
    QTest::newRow("empty against hash of empty") << QString() << kHashEmpty << "true";
    // A single blank is not the empty entry: the check compares every character.
    QTest::newRow("blank against hash of empty") << " " << kHashEmpty << "false";
    QTest::newRow("right") << "geheim " << kHashGeheimBlank << "true";
    // The trailing blank is part of the password; without it the check fails.
    QTest::newRow("blank missing") << "geheim" << kHashGeheimBlank << "false";
    QTest::newRow("umlauts") << "Grüße aus Köln" << kHashKoeln << "true";
    // A password with no hash to compare against throws rather than returning false.
    QTest::newRow("password without hash") << "geheim" << QString() << "Invalid hash string";
    // A character outside the ANSI code page turns into '?' on the way to the check.
    QTest::newRow("hash with a non-ANSI character")
        << QString() << QString(kHashEmpty).replace(10, 1, QStringLiteral("ő"))
        << "Invalid base64 hash string";
}

void TestPasswortEingabe::checkPasswortHash()
{
    QFETCH(QString, password);
    QFETCH(QString, hash);
    QFETCH(QString, outcome);
    QString got;
    try {
        // Any EBCryptError becomes its message text, so a row that expects an error fails if the
        // call returns normally.
        got = CheckPasswortHash(password, hash) ? QStringLiteral("true") : QStringLiteral("false");
    } catch (const EBCryptError &e) {
        got = QString::fromUtf8(e.what());
    }
    QCOMPARE(got, outcome);
}

void TestPasswortEingabe::login_data()
{
    // user is the record checked, and answers script the dialogs; passes is CheckGVQLogin's
    // expected result, and asked is how many dialogs should open.
    QTest::addColumn<TGVQUserDat>("user");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("asked");

    // Builds a user whose only credential is a bcrypt hash.
    const auto withHash = [](const QString &hash) {
        TGVQUserDat u;
        u.LoginName = QStringLiteral("MUE");
        u.PasswordHash = hash;
        return u;
    };
    // Builds a user whose stored password is the scrambled form of plain.
    const auto withPassword = [](const QString &plain) {
        TGVQUserDat u;
        u.LoginName = QStringLiteral("MUE");
        u.Password = ScramblePasswort(plain);
        return u;
    };

    // A user with neither credential passes without any dialog.
    QTest::newRow("neither hash nor password") << TGVQUserDat{} << Answers{} << true << 0;

    QTest::newRow("hash, right") << withHash(kHashGeheimBlank) << Answers{{"geheim ", true}} << true << 1;
    QTest::newRow("hash, wrong") << withHash(kHashGeheimBlank) << Answers{{"geheim", true}} << false << 1;
    // Cancelling fails the login even when the typed text is right.
    QTest::newRow("hash, right but cancelled")
        << withHash(kHashGeheimBlank) << Answers{{"geheim ", false}} << false << 1;
    QTest::newRow("hash, umlauts") << withHash(kHashKoeln) << Answers{{"Grüße aus Köln", true}} << true << 1;
    QTest::newRow("hash of empty, empty entry") << withHash(kHashEmpty) << Answers{{"", true}} << true << 1;
    QTest::newRow("hash of empty, entry") << withHash(kHashEmpty) << Answers{{"x", true}} << false << 1;
    QTest::newRow("hash, empty entry") << withHash(kHashGeheimBlank) << Answers{{"", true}} << false << 1;
    {
        // The hash alone counts when there is one.
        TGVQUserDat both = withHash(kHashGeheimBlank);
        // The stored password differs from the hashed one, so the two rows below show which of the
        // two is checked.
        both.Password = ScramblePasswort(QStringLiteral("anders"));
        QTest::newRow("hash wins, stored password refused")
            << both << Answers{{"anders", true}} << false << 1;
        QTest::newRow("hash wins, hashed password passes") << both << Answers{{"geheim ", true}} << true << 1;
    }

    QTest::newRow("password, right") << withPassword("Geheim1") << Answers{{"Geheim1", true}} << true << 1;
    // The stored password is compared exactly: case, length and trailing blanks all count.
    QTest::newRow("password, other case")
        << withPassword("Geheim1") << Answers{{"geheim1", true}} << false << 1;
    QTest::newRow("password, too short")
        << withPassword("Geheim1") << Answers{{"Geheim", true}} << false << 1;
    QTest::newRow("password, too long")
        << withPassword("Geheim1") << Answers{{"Geheim12", true}} << false << 1;
    QTest::newRow("password, right but cancelled")
        << withPassword("Geheim1") << Answers{{"Geheim1", false}} << false << 1;
    QTest::newRow("password, empty entry") << withPassword("Geheim1") << Answers{{"", true}} << false << 1;
    QTest::newRow("password with trailing blank, typed")
        << withPassword("geheim ") << Answers{{"geheim ", true}} << true << 1;
    QTest::newRow("password with trailing blank, not typed")
        << withPassword("geheim ") << Answers{{"geheim", true}} << false << 1;
    QTest::newRow("password with umlauts") << withPassword("Grüße") << Answers{{"Grüße", true}} << true << 1;
    // The edit takes no more than 20 characters, so a longer stored password never matches.
    QTest::newRow("stored password of 21 characters")
        << withPassword("abcdefghijklmnopqrstu") << Answers{{"abcdefghijklmnopqrstu", true}} << false << 1;
}

void TestPasswortEingabe::login()
{
    QFETCH(TGVQUserDat, user);
    QFETCH(Answers, answers);
    QFETCH(bool, passes);
    QFETCH(int, asked);

    // The script answers each dialog CheckGVQLogin opens, in order.
    PasswortEingabeScript script(answers);
    QCOMPARE(CheckGVQLogin(user), passes);
    // Each opened dialog must carry the login prompt, asked times in all.
    QCOMPARE(script.Asked, QStringList(asked, kLoginPrompt));
    // No scripted answer may be left over, and the script's Unanswered count must be zero.
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(script.Unanswered, 0);
}

// An unreadable hash is not caught by the login: the error ends the event's work at the
// application's boundary, which shows its text, and the login never passes.
void TestPasswortEingabe::unreadableHashReachesErrorBox()
{
    // CollectError replaces the application's error handler so the error text is recorded instead
    // of shown; the previous handler is kept so it can be put back.
    const ui::Application::ErrorHandler previous = ui::Application::setErrorHandler(CollectError);
    TGVQUserDat user;
    // The test expects the bcrypt check to refuse this hash with "Invalid hash string".
    user.PasswordHash = QStringLiteral("$2b$04$427Qe.4SVyUNyNQ1N.qNles4GJRWfXeo2X9SlpJgCTrVtxuGSWGdy");

    // One answer, an accepted empty entry, so the login gets past the dialog to the hash check.
    PasswortEingabeScript script({{"", true}});
    bool passed = false;
    bool finished = false;
    // The login runs from the event loop, so its exception travels to the application's boundary
    // rather than into this test function.
    QTimer::singleShot(0, qApp, [&] {
        passed = CheckGVQLogin(user);
        finished = true;
    });
    // QTRY_COMPARE keeps the event loop running until the error arrives or the wait times out.
    QTRY_COMPARE(g_errors, QStringList{QStringLiteral("Invalid hash string")});
    // Restored before the checks below, because a failing QVERIFY returns at once and would leave
    // CollectError installed.
    ui::Application::setErrorHandler(previous);
    // finished stays false because the exception left the lambda before its last two lines ran.
    QVERIFY(!finished);
    QVERIFY(!passed);
    QCOMPARE(script.Asked, QStringList{kLoginPrompt});
}

int main(int argc, char **argv)
{
    // ui::Application is the application object here, so exceptions from events reach its error
    // handler, as unreadableHashReachesErrorBox needs.
    ui::Application app(argc, argv);
    TestPasswortEingabe test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_passworteingabe.moc"
