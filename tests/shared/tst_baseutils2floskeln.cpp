/*
 * Checks the expansion of phrase references in report texts with Qt Test. ExpandFloskeln replaces
 * '#' references by phrase texts from a list, ReplacePersonPlaceholders fills '$...$' placeholders
 * and '&a%b&' alternations for one pupil, and ChooseFloskel looks up a phrase by a search text.
 * Phrase lists are built from separator-joined entries, and pupils from a first name and a sex
 * code: 3 gives male words, while 4 and 0 give female ones. Each selection dialog is driven by an
 * AuswahlScript that gives its answers in order and records every request, so the tests can count
 * how many lists opened. initTestCase installs the program's own list handler, and cleanupTestCase
 * restores the one that was there before.
 */
#include "records/ctvbase2.h"
#include "forms/dialogs/mAuswahl.h"
#include "shared/BaseUtils2Floskeln.h"
#include "support/AuswahlScript.h"

#include <QTest>

namespace {

// Joins six fields with ListSep: key, text, group and three fixed fields. chooseAmongSeveral shows
// that only the first five are offered as the columns Ken, Text, Grp., Fach and Niv. Unless a
// group is passed, every entry carries "ALLG", so a search for "ALLG" matches every entry.
QString entry(const QString &key, const QString &text, const QString &group = QStringLiteral("ALLG"))
{
    return QStringList{key, text, group, QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("7")}.join(
        ListSep);
}

// The phrase list of most cases: one module '#A1'.
const QStringList kOne = {entry(QStringLiteral("#A1"), QStringLiteral("hat gut mitgearbeitet"))};

// Modules whose texts hold references, placeholders and search words of their own.
const QStringList kMany = {
    entry(QStringLiteral("#A1"), QStringLiteral("hat gut mitgearbeitet")),
    entry(QStringLiteral("#B"), QStringLiteral("siehe #A1")),
    entry(QStringLiteral("#L"), QStringLiteral("$Vorname$ liest &gern%sehr gern&.")),
    entry(QStringLiteral("#K1"), QStringLiteral("arbeitet konzentriert")),
    entry(QStringLiteral("#K2"), QStringLiteral("arbeitet meist konzentriert")),
};

// Only the first name and the sex code are set, so the expected texts depend on these two fields
// alone.
tVestraSchueler pupil(int sex, const QString &name = QStringLiteral("Anna"))
{
    tVestraSchueler s;
    s.Vorname = name;
    s.Geschlecht = sex;
    return s;
}

// A single double quote, used to build quoted search references such as #"gut mit" in the data
// rows.
const QString Q = QStringLiteral("\"");

} // namespace

class TestFloskeln : public QObject {
    Q_OBJECT

private slots:
    // The selection list the program installs at start, so the scripts see the real dialog.
    void initTestCase() { m_previous = SetChooseFromListHandler(ChooseFromList); }
    void cleanupTestCase() { SetChooseFromListHandler(std::move(m_previous)); }
    void expand_data();
    void expand();
    void placeholders_data();
    void placeholders();
    void expandingTwiceChangesNothing_data();
    void expandingTwiceChangesNothing();
    void chooseAmongSeveral();
    void cancelledChoiceKeepsReference();
    void chooseFloskelSearchText_data();
    void chooseFloskelSearchText();

private:
    // Holds the handler that SetChooseFromListHandler returned at start; cleanupTestCase moves it
    // back in.
    ChooseFromListHandler m_previous;
};

// Each row gives a phrase list, an input text, a sex code and the expected result, and no row may
// open a selection list. The rows pin the parse rules: a key matches in any case, a '#' followed
// by a blank or at the end stays, a reference ends at the next '#', and a longer non-key such as
// #A1X is left alone rather than cut down to #A1. An inserted phrase text is not searched again,
// so #B gives 'siehe #A1'.
void TestFloskeln::expand_data()
{
    QTest::addColumn<QStringList>("floskeln");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("expected");

    QTest::newRow("key") << kOne << "Er #A1." << 3 << "Er hat gut mitgearbeitet.";
    QTest::newRow("key in lower case") << kOne << "Er #a1." << 3 << "Er hat gut mitgearbeitet.";
    QTest::newRow("no key, no entry") << kOne << "#xyz bleibt" << 4 << "#xyz bleibt";
    QTest::newRow("hash and blank") << kOne << "# hat" << 4 << "# hat";
    QTest::newRow("lone hash at end") << kOne << "Text #" << 4 << "Text #";
    QTest::newRow("quoted search, one hit") << kOne << "Sie #" + Q + "gut mit" + Q + "." << 4
                                            << "Sie hat gut mitgearbeitet.";
    QTest::newRow("quoted search, no closing quote") << kOne << "#" + Q + "gut mit" << 4 << "#" + Q + "gut mit";
    QTest::newRow("reference ended by the next hash") << kOne << "#A1#A1" << 4
                                                      << "hat gut mitgearbeitethat gut mitgearbeitet";
    QTest::newRow("longer reference first") << kOne << "#A1X #A1" << 4 << "#A1X hat gut mitgearbeitet";
    QTest::newRow("module text is not searched") << kMany << "#B #A1" << 4 << "siehe #A1 hat gut mitgearbeitet";
    QTest::newRow("module placeholders filled") << kMany << "#L" << 4 << "Anna liest sehr gern.";
    QTest::newRow("module alternation, male") << kMany << "#L" << 3 << "Anna liest gern.";
    // 'meist' occurs in #K2 only, so the phrase is inserted without asking; in chooseAmongSeveral,
    // 'konzentriert' matches two entries and a list opens.
    QTest::newRow("unique search word") << kMany << "#meist" << 4 << "arbeitet meist konzentriert";
    // With an empty list the reference stays, but placeholders are still filled; the doubled blank
    // before 'Er' follows the blank rule shown in placeholders_data.
    QTest::newRow("empty list") << QStringList() << "#A1 und $ErSie$" << 3 << "#A1 und  Er";
}

void TestFloskeln::expand()
{
    QFETCH(QStringList, floskeln);
    QFETCH(QString, text);
    QFETCH(int, sex);
    QFETCH(QString, expected);
    // With no scripted answers, any list that opens is closed unanswered, and the count check
    // below catches it.
    AuswahlScript script({}); // any selection list that opens is recorded and closed
    QCOMPARE(ExpandFloskeln(text, pupil(sex), floskeln, false), expected);
    QCOMPARE(script.Asked.size(), 0);
}

// Rows for ReplacePersonPlaceholders alone. A known placeholder gains one leading blank after a
// letter, a blank or a comma: 'Liebe$Vorname$' gives 'Liebe Anna', and 'Liebe $Vorname$' gives two
// blanks. It gains none at the start of the text or after a colon. With avoid on, 'avoid repeat'
// gives 'Anna' for the first $Vorname$, then ' Sie' after the full stop and ' sie' after the
// comma.
void TestFloskeln::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sex");
    QTest::addColumn<bool>("avoid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name joined on") << "Liebe$Vorname$" << 4 << false << "Liebe Anna";
    QTest::newRow("blank doubled") << "Liebe $Vorname$" << 4 << false << "Liebe  Anna";
    QTest::newRow("name in any case") << "$VORNAME$ liest." << 4 << false << "Anna liest.";
    QTest::newRow("first in text, no blank") << "$ersie$ liest" << 3 << false << "er liest";
    QTest::newRow("two together") << "$ErSie$$seinihr$" << 4 << false << "Sie ihr";
    QTest::newRow("after comma") << "Ja,$ersie$" << 3 << false << "Ja, er";
    QTest::newRow("after colon no blank") << "Ja:$ersie$" << 3 << false << "Ja:er";
    QTest::newRow("ErSie male") << "$ErSie$ ist fleißig" << 3 << false << "Er ist fleißig";
    QTest::newRow("ErSie female") << "$ErSie$ ist fleißig" << 4 << false << "Sie ist fleißig";
    // $ERSIE$ is matched case-exactly and stays, while $Vorname$, $EIN$ and $WEIBL$ match in any
    // case.
    QTest::newRow("exact placeholder in other case stays") << "$ERSIE$" << 4 << false << "$ERSIE$";
    QTest::newRow("any-case placeholder") << "Schüler$EIN$ und Lehrer$WEIBL$" << 4 << false
                                          << "Schüler in und Lehrer in";
    QTest::newRow("table male") << "$seinihr$ $SeinIhr$ $seineihre$ $SeineIhre$ $anrede$ $Anrede$" << 3 << false
                                << "sein  Sein  seine  Seine  seine  Seine";
    QTest::newRow("table female") << "$seinihr$ $SeinIhr$ $seineihre$ $SeineIhre$ $anrede$ $Anrede$" << 4 << false
                                  << "ihr  Ihr  ihre  Ihre  ihre  Ihre";
    // For a boy, $weibl$ is empty but still adds its leading blank, which leaves the trailing
    // blank.
    QTest::newRow("weibl male empty") << "Schüler$weibl$" << 3 << false << "Schüler ";
    QTest::newRow("other sex takes female words") << "$ersie$" << 0 << false << "sie";
    QTest::newRow("alternation male") << "&Schüler%Schülerin&" << 3 << false << "Schüler";
    QTest::newRow("alternation female") << "&Schüler%Schülerin&" << 4 << false << "Schülerin";
    QTest::newRow("alternation other sex") << "&Schüler%Schülerin&" << 0 << false << "Schülerin";
    QTest::newRow("alternation repeated") << "&a%b& und &a%b&" << 3 << false << "a und a";
    // A pair of "&" without a "%" between them is the teacher's text, not an alternation.
    QTest::newRow("ampersands in text") << "Fleiß & Ausdauer & Sorgfalt zeigt Emma." << 4 << false
                                        << "Fleiß & Ausdauer & Sorgfalt zeigt Emma.";
    QTest::newRow("ampersands in text, boy") << "A & B & C" << 3 << false << "A & B & C";
    QTest::newRow("lone ampersand") << "A & B" << 3 << false << "A & B";
    // '&&' holds no '%' and stays, while the real alternation after it is still resolved for the
    // boy.
    QTest::newRow("adjacent ampersands") << "A && B &x%y&" << 3 << false << "A && B x";
    QTest::newRow("text ampersands before an alternation") << "Fleiß & Ausdauer & &Er%Sie& lernt" << 4 << false
                                                           << "Fleiß & Ausdauer & Sie lernt";
    QTest::newRow("alternation, then text ampersands") << "&Er%Sie& & Anna & Bert" << 3 << false
                                                        << "Er & Anna & Bert";
    QTest::newRow("text ampersand and a pronoun of its own")
        << "Sorgfalt & $Vorname$ lernt. $Vorname$ & Bert" << 4 << true << "Sorgfalt &  Anna lernt.  Sie & Bert";
    QTest::newRow("avoid repeat")
        << "$Vorname$ liest gern. $Vorname$ schreibt gut, $Vorname$ rechnet." << 4 << true
        << "Anna liest gern.  Sie schreibt gut,  sie rechnet.";
    QTest::newRow("avoid repeat, boy") << "$Vorname$ liest. $Vorname$ rechnet!" << 3 << true
                                       << "Anna liest.  Er rechnet!";
    // A name already typed in the text counts as the first mention, so the first placeholder
    // already becomes a pronoun, in lower case because no sentence ends before it.
    QTest::newRow("avoid repeat, name earlier") << "Anna: $Vorname$ liest" << 4 << true << "Anna:  sie liest";
    // The only $VORNAME$ is a first mention, so the name is kept even though avoid is on.
    QTest::newRow("avoid repeat, any case") << "$VORNAME$ liest." << 4 << true << "Anna liest.";
    // A "$" pair that is no placeholder is the teacher's text and gains no blank.
    QTest::newRow("dollar amounts") << "Platz #1 im Wettbewerb, Preis 5 $ und 3 $." << 4 << false
                                    << "Platz #1 im Wettbewerb, Preis 5 $ und 3 $.";
    // With avoid on, $ERSIE$ still stays after text, while $SeinIhr$ joined to 'Emma' gains its
    // blank and gives 'Sein' for a boy.
    QTest::newRow("exact placeholder in other case after text")
        << "Emma $ERSIE$, Emma$SeinIhr$x" << 3 << true << "Emma $ERSIE$, Emma Seinx";
    QTest::newRow("unknown name joined on") << "Betrag$x$ und$Vorname$" << 4 << false << "Betrag$x$ und Anna";
    QTest::newRow("lone dollar") << "Kosten: 5$" << 3 << false << "Kosten: 5$";
    QTest::newRow("avoid repeat, mixed case later") << "$Vorname$ liest. $vorname$ rechnet." << 4 << true
                                                     << "Anna liest.  Sie rechnet.";
}

void TestFloskeln::placeholders()
{
    QFETCH(QString, text);
    QFETCH(int, sex);
    QFETCH(bool, avoid);
    QFETCH(QString, expected);
    QCOMPARE(ReplacePersonPlaceholders(text, pupil(sex), avoid), expected);
}

// Texts whose first expansion must be a fixed point, from texts that stay as they are to module #L
// with its placeholders.
void TestFloskeln::expandingTwiceChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("avoid");
    QTest::newRow("typed exact placeholder in other case") << "Emma ist fleißig, $ERSIE$ liest." << false;
    QTest::newRow("dollar amounts") << "Platz 1 im Wettbewerb, Preis 5 $ und 3 $." << false;
    QTest::newRow("placeholders after blanks") << "Liebe $Vorname$, $ersie$ und$ErSie$ lesen." << true;
    QTest::newRow("module with placeholders") << "Sie #L" << true;
    QTest::newRow("unknown names") << "a$b$c $d$ e$f" << false;
}

// A text the expansion has finished is its own expansion: saving it once more, or pressing
// Enter again, changes nothing.
void TestFloskeln::expandingTwiceChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(bool, avoid);
    AuswahlScript script({});
    // Both sex codes are tried because placeholder and alternation results differ by sex; a second
    // and a third expansion must each equal the first.
    for (int sex : {3, 4}) {
        const QString once = ExpandFloskeln(text, pupil(sex), kMany, avoid);
        QCOMPARE(ExpandFloskeln(once, pupil(sex), kMany, avoid), once);
        QCOMPARE(ExpandFloskeln(ExpandFloskeln(once, pupil(sex), kMany, avoid), pupil(sex), kMany, avoid),
                 once);
    }
    QCOMPARE(script.Asked.size(), 0);
}

void TestFloskeln::chooseAmongSeveral()
{
    // The single scripted answer picks #K2, the second of the two modules whose texts contain
    // 'konzentriert'.
    AuswahlScript script({{AuswahlScript::Uebernehmen, {QStringLiteral("#K2")}}});
    QCOMPARE(ExpandFloskeln(QStringLiteral("Er #konzentriert."), pupil(3), kMany, false),
             QStringLiteral("Er arbeitet meist konzentriert."));
    QCOMPARE(script.Asked.size(), 1);
    // The recorded request shows the dialog as the user meets it: caption, preselected search
    // text, column titles, only the matching entries, and single choice.
    const AuswahlScript::Request &r = script.Asked.first();
    QCOMPARE(r.Caption, QStringLiteral("Floskel wählen"));
    QCOMPARE(r.Preselect, QStringLiteral("konzentriert"));
    QCOMPARE(r.Titles, (QStringList{"Ken", "Text", "Grp.", "Fach", "Niv."}));
    // Five columns are shown: the year group stays out.
    QCOMPARE(r.Entries, (QStringList{kMany[3].section(ListSep, 0, 4), kMany[4].section(ListSep, 0, 4)}));
    QVERIFY(!r.MehrfachAuswahl);
}

void TestFloskeln::cancelledChoiceKeepsReference()
{
    // Two answers are given in order, cancel for the first list and close for the second; both
    // leave their references unchanged, quoted or not.
    AuswahlScript script({{AuswahlScript::Abbrechen, {}}, {AuswahlScript::Schliessen, {}}});
    const QString text = "#" + Q + "konzentriert" + Q + " und #konz";
    QCOMPARE(ExpandFloskeln(text, pupil(3), kMany, false), text);
    QCOMPARE(script.Asked.size(), 2);
    // The quotes are stripped from the preselected search text.
    QCOMPARE(script.Asked[0].Preselect, QStringLiteral("konzentriert"));
    QCOMPARE(script.Asked[1].Preselect, QStringLiteral("konz"));
}

// A match returns the phrase text, and a miss or an unanswered list returns an empty string. A
// quoted reference searches only between the quotes and ignores anything after the closing quote,
// while an unclosed or empty quote yields nothing.
void TestFloskeln::chooseFloskelSearchText_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "mitgearb" << "hat gut mitgearbeitet";
    QTest::newRow("any case") << "MITGEARB" << "hat gut mitgearbeitet";
    QTest::newRow("quoted") << Q + "gern%sehr" + Q << "$Vorname$ liest &gern%sehr gern&.";
    QTest::newRow("text after the closing quote ignored") << Q + "siehe" + Q + "xyz" << "siehe #A1";
    QTest::newRow("group field counts") << "ALLG" << "";
    QTest::newRow("no closing quote") << Q + "siehe" << "";
    QTest::newRow("empty quotes") << Q + Q << "";
    QTest::newRow("nothing contains it") << "xyz" << "";
}

void TestFloskeln::chooseFloskelSearchText()
{
    QFETCH(QString, ref);
    QFETCH(QString, expected);
    // "ALLG" is in every entry: the list opens and is closed unanswered.
    AuswahlScript script({});
    QCOMPARE(ChooseFloskel(ref, kMany), expected);
    // Only the 'ALLG' row opens a list, since its search text matches every entry; each other row
    // finds one entry or none without asking.
    QCOMPARE(script.Asked.size(), QString(QTest::currentDataTag()) == QLatin1String("group field counts") ? 1 : 0);
}

// Expands to a main function that runs every private slot of TestFloskeln.
QTEST_MAIN(TestFloskeln)
#include "tst_baseutils2floskeln.moc"
