/*
 * Checks the string helpers: trimming and upper-casing, searching and replacing with or without
 * case, extracting fields by separator and quotes, wildcard matching, character classes, date and
 * time texts, number formatting and parsing, and lookups in key lists. kCodes is the shared list
 * of ListSep-separated entries for the index and lookup tests. clockTexts fixes the os::Clock
 * source, and cleanup() clears it after every test so no other test sees the fixed time.
 */
#include "records/ctvbase2.h"
#include "platform/os/DateTime.h"
#include "shared/BaseUtils2Text.h"

#include <QTest>

namespace {
// A one-character string holding a double quote, used as a mark or quote argument.
const QString Q = QStringLiteral("\"");
// The third entry starts with a blank (" g") and has a third field "alt", and the fourth starts
// with "Ü". These cover trimmed keys, field numbers above 2 and umlaut case in the list tests.
const QStringList kCodes = {QStringLiteral("E — E-Kurs"), QStringLiteral("EGS1 — Ergänzungsstunden"),
                            QStringLiteral(" g — Grundkurs — alt"), QStringLiteral("Ü — Übung")};
} // namespace

class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    // QTest runs cleanup after each test function; an empty source puts the clock back to its
    // normal time.
    void cleanup() { os::Clock::setSource({}); }

    void trimAndUpper_data();
    void trimAndUpper();
    void search_data();
    void search();
    void textBetween_data();
    void textBetween();
    void countSubStr_data();
    void countSubStr();
    void appendPrepend_data();
    void appendPrepend();
    void removeAll_data();
    void removeAll();
    void replace_data();
    void replace();
    void joins_data();
    void joins();
    void getToken_data();
    void getToken();
    void getQuotedField_data();
    void getQuotedField();
    void splitToList_data();
    void splitToList();
    void separators_data();
    void separators();
    void matchesWildcard_data();
    void matchesWildcard();
    void matchesWildcardManyStars();
    void characterClasses_data();
    void characterClasses();
    void clockTexts();
    void dateTimeTexts_data();
    void dateTimeTexts();
    void floatToFixed_data();
    void floatToFixed();
    void integers_data();
    void integers();
    void listIndexes_data();
    void listIndexes();
    void lookupListKey_data();
    void lookupListKey();
};

// TrimStr strips blanks and control characters such as \x01 and \x1F but keeps U+00A0. UpperStr
// changes only letters, umlauts included, and leaves ß as one character. Text of blanks only trims
// to empty.
void TestTextUtils::trimAndUpper_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("upper");
    QTest::newRow("blanks and controls") << QStringLiteral("\t\r\n a b \x01\x1F ") << QStringLiteral("a b")
                                         << QStringLiteral("\t\r\n A B \x01\x1F ");
    QTest::newRow("nbsp stays") << QStringLiteral("\u00A0x\u00A0") << QStringLiteral("\u00A0x\u00A0")
                                << QStringLiteral("\u00A0X\u00A0");
    QTest::newRow("umlauts and sharp s") << QStringLiteral("  Straße, äöü ") << QStringLiteral("Straße, äöü")
                                         << QStringLiteral("  STRAßE, ÄÖÜ ");
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString() << QStringLiteral(" \t ");
}

void TestTextUtils::trimAndUpper()
{
    QFETCH(QString, s);
    QFETCH(QString, trimmed);
    QFETCH(QString, upper);
    QCOMPARE(TrimStr(s), trimmed);
    QCOMPARE(UpperStr(s), upper);
    // The length check shows UpperStr never expands a character, so positions stay valid after
    // upper-casing.
    QCOMPARE(UpperStr(s).size(), s.size());
}

// PosCase gives a 1-based position and 0 when not found; TextBefore and TextAfter then give empty
// text. "whole text" gives 1 with nothing on either side, and an empty sub or text finds nothing.
void TestTextUtils::search_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("found") << "b"
                           << "abcb" << true << 2 << "a"
                           << "cb";
    QTest::newRow("case matters") << "B"
                                  << "abcb" << true << 0 << ""
                                  << "";
    QTest::newRow("case ignored") << "B"
                                  << "abcb" << false << 2 << "a"
                                  << "cb";
    QTest::newRow("umlaut ignoring case") << "ÄR"
                                          << "Bär" << false << 2 << "B"
                                          << "";
    // The sharp s keeps its place: positions refer to the caller's text.
    QTest::newRow("after sharp s") << "UND"
                                   << "Maße und Masse" << false << 6 << "Maße "
                                   << " Masse";
    QTest::newRow("empty sub") << ""
                               << "abc" << true << 0 << ""
                               << "";
    QTest::newRow("empty s") << "a"
                             << "" << false << 0 << ""
                             << "";
    QTest::newRow("whole text") << "abc"
                                << "abc" << true << 1 << ""
                                << "";
}

void TestTextUtils::search()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(bool, cs);
    QFETCH(int, pos);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(PosCase(sub, s, cs), pos);
    QCOMPARE(TextBefore(sub, s, cs), before);
    QCOMPARE(TextAfter(sub, s, cs), after);
}

// The result is the text after the first start mark up to the next end mark after it. In "a>b<c"
// no end mark follows '<', so the result is empty, and an empty mark of either kind also gives
// empty.
void TestTextUtils::textBetween_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<QString>("result");
    QTest::newRow("simple") << "<"
                            << ">"
                            << "a<b>c>" << true << "b";
    QTest::newRow("end only before start") << "<"
                                           << ">"
                                           << "a>b<c" << true << "";
    QTest::newRow("missing start") << "["
                                   << "]"
                                   << "abc]" << true << "";
    // With the same mark on both sides, the first two quotes enclose "ab" and the third is
    // ignored.
    QTest::newRow("same marks") << Q << Q << "x\"ab\"c\"" << true << "ab";
    QTest::newRow("case ignored") << "KN:"
                                  << ":"
                                  << "Lesen|kn:3:X" << false << "3";
    QTest::newRow("empty end mark") << "a"
                                    << ""
                                    << "abc" << true << "";
    QTest::newRow("empty start mark") << ""
                                      << "c"
                                      << "abc" << true << "";
}

void TestTextUtils::textBetween()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, s);
    QFETCH(bool, cs);
    QFETCH(QString, result);
    QCOMPARE(TextBetween(start, end, s, cs), result);
}

// CountSubStr counts matches without overlap: "aa" occurs twice in "aaaa" but once in "aaa".
// CountFields is one more than the count, except that a trailing separator adds no field ("a;b;"
// has 2), empty text has 1 field and an empty separator gives 0.
void TestTextUtils::countSubStr_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fields");
    QTest::newRow("no overlap 4") << "aa"
                                  << "aaaa" << 2 << 2;
    QTest::newRow("no overlap 3") << "aa"
                                  << "aaa" << 1 << 1;
    QTest::newRow("one char") << ";"
                              << "a;b" << 1 << 2;
    QTest::newRow("trailing sep") << ";"
                                  << "a;b;" << 2 << 2;
    QTest::newRow("empty text") << ";"
                                << "" << 0 << 1;
    QTest::newRow("empty sub") << ""
                               << "abc" << 0 << 0;
    QTest::newRow("case sensitive") << "A"
                                    << "aAa" << 1 << 2;
}

void TestTextUtils::countSubStr()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(int, count);
    QFETCH(int, fields);
    QCOMPARE(CountSubStr(sub, s), count);
    QCOMPARE(CountFields(sub, s), fields);
}

// The fix is added only when that end of the text lacks it, comparing with case. With trim on, the
// text is trimmed first: " a/ " becomes "a/", which already ends in '/', while "/a/" is the
// prepended result. Empty text receives the fix, and an empty fix changes nothing.
void TestTextUtils::appendPrepend_data()
{
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QString>("prepended");
    QTest::newRow("missing") << "/"
                             << "a" << false << "a/"
                             << "/a";
    QTest::newRow("present") << "/"
                             << "/a/" << false << "/a/"
                             << "/a/";
    QTest::newRow("trim first") << "/"
                                << " a/ " << true << "a/"
                                << "/a/";
    QTest::newRow("no trim") << "/"
                             << " a/ " << false << " a/ /"
                             << "/ a/ ";
    QTest::newRow("empty text") << "/"
                                << "" << false << "/"
                                << "/";
    QTest::newRow("empty fix") << ""
                               << "a" << false << "a"
                               << "a";
    QTest::newRow("case sensitive") << "X"
                                    << "ax" << false << "axX"
                                    << "Xax";
}

void TestTextUtils::appendPrepend()
{
    QFETCH(QString, fix);
    QFETCH(QString, s);
    QFETCH(bool, trim);
    QFETCH(QString, appended);
    QFETCH(QString, prepended);
    QCOMPARE(AppendIfMissing(fix, s, trim), appended);
    QCOMPARE(PrependIfMissing(fix, s, trim), prepended);
}

// Removal repeats until no match is left, so pieces formed by earlier removals go too: "aabb"
// loses "ab" and the remaining "ab" next. "xaaabbby" needs three rounds to become "xy".
void TestTextUtils::removeAll_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("result");
    QTest::newRow("formed by deletion") << "ab"
                                        << "aabb"
                                        << "";
    QTest::newRow("nested thrice") << "ab"
                                   << "xaaabbby"
                                   << "xy";
    QTest::newRow("plain") << "--"
                           << "a--b----c"
                           << "abc";
    QTest::newRow("absent") << "zz"
                            << "abc"
                            << "abc";
    QTest::newRow("empty sub") << ""
                               << "abc"
                               << "abc";
}

void TestTextUtils::removeAll()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(QString, result);
    QCOMPARE(RemoveAll(sub, s), result);
}

// Matches are replaced left to right without overlap ("aaa" gives "ba"), and inserted text is not
// searched again ("aba" gives "aabaa"). Without case, positions come from the caller's text, so
// "Maße" and the surrounding case survive. An empty search text changes nothing.
void TestTextUtils::replace_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<QString>("result");
    QTest::newRow("first only") << "a"
                                << "x"
                                << "aXa" << false << true << "xXa";
    QTest::newRow("all") << "a"
                         << "x"
                         << "aXa" << true << true << "xXx";
    QTest::newRow("all no case") << "a"
                                 << "x"
                                 << "aXA" << true << false << "xXx";
    QTest::newRow("no overlap") << "aa"
                                << "b"
                                << "aaa" << true << true << "ba";
    QTest::newRow("replacement not searched again") << "a"
                                                    << "aa"
                                                    << "aba" << true << true << "aabaa";
    QTest::newRow("keeps positions after sharp s") << "UND"
                                                   << "&"
                                                   << "Maße und Masse" << true << false << "Maße & Masse";
    QTest::newRow("keeps caller's case") << "%name%"
                                         << "Jörg"
                                         << "Hallo %NAME%, Straße" << true << false << "Hallo Jörg, Straße";
    QTest::newRow("empty search text") << ""
                                       << "x"
                                       << "abc" << true << false << "abc";
    QTest::newRow("empty search text first") << ""
                                             << "x"
                                             << "abc" << false << true << "abc";
    QTest::newRow("empty replacement") << "b"
                                       << ""
                                       << "abcb" << true << true << "ac";
}

void TestTextUtils::replace()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, s);
    QFETCH(bool, all);
    QFETCH(bool, cs);
    QFETCH(QString, result);
    QCOMPARE(ReplaceStr(oldText, newText, s, all, cs), result);
    // ReplaceInPlace must give the same result on a copy, and ReplaceAllNoCase is checked only on
    // rows that replace all matches without case.
    QString inPlace = s;
    ReplaceInPlace(oldText, newText, inPlace, all, cs);
    QCOMPARE(inPlace, result);
    if (all && !cs)
        QCOMPARE(ReplaceAllNoCase(oldText, newText, s), result);
}

// JoinWithSep returns b alone when a is empty; with trim, a blank a counts as empty. With unique,
// b is left out when it equals a whole item of a ignoring case ("lrs" matches "LRS"), while "Dy"
// is not an item of "LRS;Dys" and gets appended.
void TestTextUtils::joins_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain") << "a"
                           << "b"
                           << "; " << false << false << "a; b";
    QTest::newRow("empty a") << ""
                             << "b"
                             << "; " << false << false << "b";
    QTest::newRow("blank a trimmed") << " "
                                     << " b "
                                     << "; " << true << false << "b";
    QTest::newRow("blank a untrimmed") << " "
                                       << "b"
                                       << "; " << false << false << " ; b";
    QTest::newRow("unique finds item") << "LRS;Dyskalkulie"
                                       << "lrs"
                                       << ";" << false << true << "LRS;Dyskalkulie";
    QTest::newRow("unique needs whole item") << "LRS;Dys"
                                             << "Dy"
                                             << ";" << false << true << "LRS;Dys;Dy";
    // Items of A are found with A's own separator, not with the one being added.
    QTest::newRow("unique uses A's separator") << "a,b"
                                               << "b"
                                               << ";" << false << true << "a,b";
    QTest::newRow("not unique") << "a;b"
                                << "b"
                                << ";" << false << false << "a;b;b";
}

void TestTextUtils::joins()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, sep);
    QFETCH(bool, trim);
    QFETCH(bool, unique);
    QFETCH(QString, result);
    QCOMPARE(JoinWithSep(a, b, sep, trim, unique), result);
    // JoinList joins every item, empty ones included, with the separator; an empty separator gives
    // an empty result.
    QCOMPARE(JoinList(sep, {a, b}), a + sep + b);
    QCOMPARE(JoinList(QString(), {a, b}), QString());
}

// Fields count from 1. Field 0, a field past the end or an empty separator gives empty text.
// Blanks inside a field are kept (" b"), yet text of blanks only gives empty, and a trailing
// separator adds no empty field.
void TestTextUtils::getToken_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("field");
    QTest::newRow("only field") << 1 << ";"
                                << "abc"
                                << "abc";
    QTest::newRow("beyond only field") << 2 << ";"
                                       << "abc"
                                       << "";
    QTest::newRow("blanks only") << 1 << ";"
                                 << "   "
                                 << "";
    QTest::newRow("list sep") << 2 << ListSep << "E — E-Kurs"
                              << "E-Kurs";
    QTest::newRow("keeps blank") << 2 << ";"
                                 << "a; b"
                                 << " b";
    QTest::newRow("empty middle") << 2 << ";"
                                  << "a;;b"
                                  << "";
    QTest::newRow("past the end") << 3 << ";"
                                  << "a;b"
                                  << "";
    QTest::newRow("trailing sep") << 2 << ";"
                                  << "a;b;"
                                  << "b";
    QTest::newRow("zero") << 0 << ";"
                          << "a;b"
                          << "";
    QTest::newRow("empty sep") << 1 << ""
                               << "a;b"
                               << "";
}

void TestTextUtils::getToken()
{
    QFETCH(int, n);
    QFETCH(QString, sep);
    QFETCH(QString, s);
    QFETCH(QString, field);
    QCOMPARE(GetToken(n, sep, s), field);
}

// Fields count from 1, and a quoted field may contain the separator. Text after a closing quote up
// to the next separator is dropped ("\"x\"y" gives "x"). A doubled quote is not read as a quote
// character: "\"a\"\"b\"" gives just "a".
void TestTextUtils::getQuotedField_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QStringList>("fields");
    const QChar semi = QLatin1Char(';');
    QTest::newRow("quoted separator") << "1;\"a;b\";c" << semi << QStringList{"1", "a;b", "c"};
    QTest::newRow("text after closing quote dropped") << "\"x\"y;z" << semi << QStringList{"x", "z"};
    QTest::newRow("line holds #") << "#1;\"a;b\";c" << semi << QStringList{"#1", "a;b", "c"};
    QTest::newRow("line holds # and ~") << "#~;\"a;b\"" << semi << QStringList{"#~", "a;b"};
    // With every stand-in character already in the line, the quoted separator must still
    // stay inside its field.
    QTest::newRow("line holds all three") << "#~\\;\"a;b\";c" << semi << QStringList{"#~\\", "a;b", "c"};
    // The quote, '#', '~' and '\\' inside a quoted field come back unchanged.
    QTest::newRow("all three inside quotes") << "1;\"#;~;\\\";2" << semi << QStringList{"1", "#;~;\\", "2"};
    QTest::newRow("tab separated") << "Klasse\t\"Müller\tJörg\"\t2+" << QChar(u'\t')
                                   << QStringList{"Klasse", "Müller\tJörg", "2+"};
    // An unclosed quote leaves the fields from the quote on empty.
    QTest::newRow("unclosed quote") << "a;\"b;c" << semi << QStringList{"a", "", ""};
    QTest::newRow("quote inside field") << "a;b\"c;d" << semi << QStringList{"a", "b\"c;d;"};
    QTest::newRow("doubled quote") << "\"a\"\"b\";c" << semi << QStringList{"a", "c"};
    QTest::newRow("empty fields") << ";;x" << semi << QStringList{"", "", "x"};
    QTest::newRow("blank line") << "   " << semi << QStringList{"", ""};
}

void TestTextUtils::getQuotedField()
{
    QFETCH(QString, s);
    QFETCH(QChar, sep);
    QFETCH(QStringList, fields);
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(GetQuotedField(i + 1, sep, QLatin1Char('"'), s), fields[i]);
    // One field past the last and field 0 both give empty text.
    QCOMPARE(GetQuotedField(fields.size() + 1, sep, QLatin1Char('"'), s), QString());
    QCOMPARE(GetQuotedField(0, sep, QLatin1Char('"'), s), QString());
}

// The list starts with "old" to show it is replaced. A trailing separator adds no field but an
// empty middle one does, a separator may be several characters ("\r\n"), and empty text or an
// empty separator gives an empty list.
void TestTextUtils::splitToList_data()
{
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("two") << ";"
                         << ""
                         << "a;b" << QStringList{"a", "b"};
    QTest::newRow("trailing sep") << ";"
                                  << ""
                                  << "a;b;" << QStringList{"a", "b"};
    QTest::newRow("empty middle") << ";"
                                  << ""
                                  << "a;;b" << QStringList{"a", "", "b"};
    QTest::newRow("no sep") << ";"
                            << ""
                            << "abc" << QStringList{"abc"};
    QTest::newRow("lines") << "\r\n"
                           << ""
                           << "eins\r\nzwei\r\n\r\ndrei" << QStringList{"eins", "zwei", "", "drei"};
    QTest::newRow("quoted") << ";" << Q << "\"a;b\";c" << QStringList{"a;b", "c"};
    QTest::newRow("empty text") << ";"
                                << ""
                                << "" << QStringList{};
    QTest::newRow("empty sep") << ""
                               << ""
                               << "a;b" << QStringList{};
}

void TestTextUtils::splitToList()
{
    QFETCH(QString, sep);
    QFETCH(QString, quote);
    QFETCH(QString, s);
    QFETCH(QStringList, fields);
    QStringList list{QStringLiteral("old")};
    SplitToList(sep, quote, s, list);
    QCOMPARE(list, fields);
}

// The separator found most often wins ("a|b|c;d" has two '|' to one ';'). An equal count in
// "a;b,c" gives ';', and empty text gives ';'.
void TestTextUtils::separators_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QChar>("sep");
    QTest::newRow("comma wins") << "a,b;c,d" << QChar(u',');
    QTest::newRow("tie goes first") << "a;b,c" << QChar(u';');
    QTest::newRow("empty") << "" << QChar(u';');
    QTest::newRow("pipe") << "a|b|c;d" << QChar(u'|');
    QTest::newRow("tab") << "Klasse\tName\tFach" << QChar(u'\t');
}

void TestTextUtils::separators()
{
    QFETCH(QString, s);
    QFETCH(QChar, sep);
    QCOMPARE(DetectSeparator(s), sep);
    // Every item of a list is found with the detected separator, and a part of one is not.
    const QString first = GetToken(1, QString(sep), s);
    if (!first.isEmpty()) {
        // The first item is expected to be found even though a blank is passed as the separator
        // argument.
        QVERIFY(IsInDelimList(first, s, true, QLatin1Char(' ')));
        QVERIFY(IsInDelimList(UpperStr(first), s, false, sep));
        // Dropping the last character of the item must make it unfound; a one-character item is
        // excluded because its shortened form is empty.
        QVERIFY(!IsInDelimList(first.left(first.size() - 1), s, true, sep) || first.size() == 1);
    }
}

// '*' matches any run including an empty one, and '?' exactly one character. The mask must use up
// the whole text and the text the whole mask. "*" matches empty text but "**" does not, and an
// empty mask matches only empty text.
void TestTextUtils::matchesWildcard_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<bool>("match");
    QTest::newRow("star no case") << "Mathe"
                                  << "m*" << false << true;
    QTest::newRow("star case") << "Mathe"
                               << "m*" << true << false;
    QTest::newRow("empty star") << ""
                                << "*" << true << true;
    QTest::newRow("question too many") << "ab"
                                       << "a?b" << false << false;
    QTest::newRow("question") << "axb"
                              << "a?b" << true << true;
    QTest::newRow("trailing star empty run") << "a"
                                             << "a*" << true << true;
    QTest::newRow("double star left") << ""
                                      << "**" << true << false;
    QTest::newRow("star in middle") << "Sicherung_2024.gvq"
                                    << "Sicherung_*.gvq" << true << true;
    // The first 'b' at position 2 is followed by "cbd", so the star must take a longer run until
    // "bd" lines up with the end.
    QTest::newRow("star backtracks") << "abcbd"
                                     << "a*bd" << true << true;
    QTest::newRow("text left over") << "abc"
                                    << "ab" << true << false;
    QTest::newRow("mask left over") << "ab"
                                    << "abc" << true << false;
    QTest::newRow("umlaut no case") << "Übung"
                                    << "üb*" << false << true;
    QTest::newRow("empty both") << ""
                                << "" << true << true;
    QTest::newRow("empty mask") << "a"
                                << "" << true << false;
}

void TestTextUtils::matchesWildcard()
{
    QFETCH(QString, s);
    QFETCH(QString, mask);
    QFETCH(bool, cs);
    QFETCH(bool, match);
    QCOMPARE(MatchesWildcard(s, mask, cs), match);
}

void TestTextUtils::matchesWildcardManyStars()
{
    // Without remembering what has been tried, these masks take exponential time: each '*'
    // retries every split of the rest.
    const QString s = QString(60, QLatin1Char('a'));
    QString mask;
    for (int i = 0; i < 25; ++i)
        mask += QStringLiteral("*a");
    QVERIFY(!MatchesWildcard(s, mask + QStringLiteral("b"), true));
    QVERIFY(MatchesWildcard(s, mask + QStringLiteral("*"), true));
    QVERIFY(!MatchesWildcard(s + QStringLiteral("b"), mask + QStringLiteral("*c"), false));
}

// IsAlphaNumDE is true for ASCII letters and digits, 'Ü' and 'ß'. IsFloskelKeyChar accepts the
// same plus '§', '%' and '-'. '/', blank, 'é' and every character above 255 give false for both.
void TestTextUtils::characterClasses_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("alphaNum");
    QTest::addColumn<bool>("keyChar");
    QTest::newRow("digit") << QChar(u'7') << true << true;
    QTest::newRow("upper") << QChar(u'Z') << true << true;
    QTest::newRow("lower") << QChar(u'a') << true << true;
    QTest::newRow("Ü") << QChar(u'Ü') << true << true;
    QTest::newRow("ü") << QChar(u'ü') << false << false;
    QTest::newRow("ß") << QChar(u'ß') << true << true;
    QTest::newRow("é") << QChar(u'é') << false << false;
    QTest::newRow("§") << QChar(u'§') << false << true;
    QTest::newRow("%") << QChar(u'%') << false << true;
    QTest::newRow("-") << QChar(u'-') << false << true;
    QTest::newRow("/") << QChar(u'/') << false << false;
    QTest::newRow("blank") << QChar(u' ') << false << false;
    QTest::newRow("above 255") << QChar(u'Ā') << false << false;
}

void TestTextUtils::characterClasses()
{
    QFETCH(QChar, c);
    QFETCH(bool, alphaNum);
    QFETCH(bool, keyChar);
    QCOMPARE(IsAlphaNumDE(c), alphaNum);
    QCOMPARE(IsFloskelKeyChar(c), keyChar);
}

void TestTextUtils::clockTexts()
{
    // A fixed source of 31.01.2019 07:05:09 makes the texts known: dates as dd.MM.yyyy, and time
    // without seconds when the argument is true.
    os::Clock::setSource([] { return QDateTime(QDate(2019, 1, 31), QTime(7, 5, 9)); });
    QCOMPARE(DateStrToday(), QStringLiteral("31.01.2019"));
    QCOMPARE(TimeStrNow(true), QStringLiteral("07:05"));
    QCOMPARE(TimeStrNow(false), QStringLiteral("07:05:09"));
}

// CompareDateTimeStr orders texts in two-second steps, so :00 and :01 are equal while :02 is
// later. Dates before 1980 or after 2107 count as earliest, like an empty text, and equal each
// other. A date alone means midnight, so 1.2.2019 is later than 31.01.2019 23:59:59.
void TestTextUtils::dateTimeTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aValid");
    QTest::addColumn<int>("order");
    QTest::newRow("later day") << "02.01.2020 10:00:00"
                               << "01.01.2020 10:00:00" << true << 1;
    QTest::newRow("earlier second step") << "01.01.2020 10:00:00"
                                         << "01.01.2020 10:00:02" << true << -1;
    QTest::newRow("same two-second step") << "01.01.2020 10:00:00"
                                          << "01.01.2020 10:00:01" << true << 0;
    QTest::newRow("empty b") << "01.01.1980"
                             << "" << true << 1;
    QTest::newRow("before 1980 is earliest") << "01.01.1980 00:00:02"
                                             << "31.12.1979 23:59:59" << true << 1;
    QTest::newRow("both before 1980") << "01.01.1970"
                                      << "01.01.1960" << true << 0;
    QTest::newRow("after 2107 is earliest") << "01.01.2000"
                                            << "01.01.2108" << true << 1;
    QTest::newRow("date only") << "1.2.2019"
                               << "31.01.2019 23:59:59" << true << 1;
    // A time alone is a valid text but compares equal to an empty one. Texts that are not valid,
    // like "31.02.2019", also compare equal to empty.
    QTest::newRow("time only") << "14:05"
                               << "" << true << 0;
    QTest::newRow("invalid day") << "31.02.2019"
                                 << "" << false << 0;
    QTest::newRow("text") << "gestern"
                          << "" << false << 0;
    QTest::newRow("bad time") << "01.01.2020 25:00"
                              << "" << false << 0;
}

void TestTextUtils::dateTimeTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aValid);
    QFETCH(int, order);
    QCOMPARE(IsDateTimeStr(a), aValid);
    const int c = CompareDateTimeStr(a, b);
    // Only the sign of the comparison is checked, and IsLaterDateTimeStr must be true exactly for
    // a positive result.
    QCOMPARE((c > 0) - (c < 0), order);
    QCOMPARE(IsLaterDateTimeStr(a, b), order > 0);
}

// The value is first cut to precision significant digits and then written with digits decimals
// after a comma. 12345.678 keeps 3 digits as 12300 and gets ",00". 1.26 rounded to 2 digits is
// 1.3, shown as "1,3000". A negative value that rounds to zero prints without a sign, and 2.5 with
// no decimals gives "3".
void TestTextUtils::floatToFixed_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("tiny negative is zero") << 3 << 2 << -1e-15 << "0,00";
    QTest::newRow("zero") << 3 << 2 << 0.0 << "0,00";
    QTest::newRow("average") << 3 << 2 << 2.345 << "2,35";
    QTest::newRow("third") << 3 << 2 << 1.0 / 3 << "0,33";
    QTest::newRow("carry") << 3 << 2 << 9.999 << "10,00";
    QTest::newRow("negative") << 3 << 2 << -2.5 << "-2,50";
    QTest::newRow("small negative rounds to zero") << 3 << 2 << -0.001 << "0,00";
    QTest::newRow("precision limits") << 3 << 2 << 12345.678 << "12300,00";
    QTest::newRow("no decimals") << 3 << 0 << 2.5 << "3";
    QTest::newRow("more decimals than precision") << 2 << 4 << 1.26 << "1,3000";
}

void TestTextUtils::floatToFixed()
{
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FloatToFixed(precision, digits, x), text);
}

// The whole qint64 range is accepted after leading blanks and an optional sign. Overflow, a
// trailing blank, a bare sign, empty text and a decimal comma all give the default -1.
void TestTextUtils::integers_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "42" << qint64(42);
    QTest::newRow("leading blanks and sign") << "  -17" << qint64(-17);
    QTest::newRow("plus") << "+5" << qint64(5);
    QTest::newRow("large") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    QTest::newRow("overflow") << "9223372036854775808" << qint64(-1);
    QTest::newRow("trailing blank") << "5 " << qint64(-1);
    QTest::newRow("sign only") << "-" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("decimal") << "1,5" << qint64(-1);
}

void TestTextUtils::integers()
{
    QFETCH(QString, s);
    QFETCH(qint64, value);
    QCOMPARE(StrToInt64Default(s, -1), value);
    // Valid values must survive IntToStr64 and parsing again, and IntToStrNonZero must equal
    // IntToStr64 for them; for zero it gives empty text.
    if (value != -1) {
        QCOMPARE(StrToInt64Default(IntToStr64(value), 0), value);
        QCOMPARE(IntToStrNonZero(value), IntToStr64(value));
    }
    QCOMPARE(IntToStrNonZero(0), QString());
    QCOMPARE(IntToStr64(0), QStringLiteral("0"));
    QCOMPARE(IfThenStr(value > 0, "a", "b"), QString(value > 0 ? "a" : "b"));
    QCOMPARE(IfThenInt(value > 0, 1, 2), value > 0 ? 1 : 2);
}

// IndexOfListKey compares the key with field n of each entry, or with the whole entry for field 0,
// and returns the first index or -1. Both sides are trimmed: "g " finds " g" at index 2.
// IndexOfListPart also accepts the key at the start of the field ("EG" in "EGS1") or, with atStart
// off, anywhere in it ("GS"). A blank key finds nothing.
void TestTextUtils::listIndexes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<int>("exact");
    QTest::addColumn<int>("part");
    QTest::newRow("key") << "e" << 1 << false << true << 0 << 0;
    QTest::newRow("key case") << "e" << 1 << true << true << -1 << -1;
    QTest::newRow("trimmed key field") << "g " << 1 << true << true << 2 << -1;
    QTest::newRow("part at start") << "EG" << 1 << true << true << -1 << 1;
    QTest::newRow("part anywhere") << "GS" << 1 << true << false << -1 << 1;
    QTest::newRow("second field") << "Übung" << 2 << true << true << 3 << 3;
    QTest::newRow("second field no case") << "grundkurs" << 2 << false << true << 2 << 2;
    QTest::newRow("third field") << "alt" << 3 << true << false << 2 << 2;
    QTest::newRow("whole entry") << "E — E-Kurs" << 0 << true << true << 0 << 0;
    QTest::newRow("blank key") << "  " << 1 << true << false << -1 << -1;
    QTest::newRow("umlaut key no case") << "ü" << 1 << false << true << 3 << 3;
}

void TestTextUtils::listIndexes()
{
    QFETCH(QString, key);
    QFETCH(int, field);
    QFETCH(bool, cs);
    QFETCH(bool, atStart);
    QFETCH(int, exact);
    QFETCH(int, part);
    QCOMPARE(IndexOfListKey(key, &kCodes, field, cs), exact);
    QCOMPARE(IndexOfListPart(key, &kCodes, field, cs, atStart), part);
    // A null list gives -1 from both functions.
    QCOMPARE(IndexOfListKey(key, nullptr, field, cs), -1);
    QCOMPARE(IndexOfListPart(key, nullptr, field, cs, atStart), -1);
}

// On a match LookupListKey returns the index and sets the value to the stored key, blank included
// (" g"). An exact match beats a partial one, so "e" picks "E" over "EGS1". On a miss the value is
// trimmed and upper-cased when case is ignored ("x" becomes "X") but only trimmed with case. Blank
// text gives -2 when flagEmpty is set, else -1.
void TestTextUtils::lookupListKey_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("cs");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("flagEmpty");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("after");
    QTest::newRow("exact beats partial") << "e" << false << true << false << 0 << "E";
    QTest::newRow("partial at start") << "eg" << false << true << false << 1 << "EGS1";
    QTest::newRow("nothing") << "x" << false << true << false << -1 << "X";
    QTest::newRow("stored form of key") << "G" << false << true << false << 2 << " g";
    QTest::newRow("case sensitive miss") << " x " << true << false << false << -1 << "x";
    QTest::newRow("blank flagged") << "   " << false << true << true << -2 << "";
    QTest::newRow("blank not flagged") << "   " << false << true << false << -1 << "";
}

void TestTextUtils::lookupListKey()
{
    QFETCH(QString, s);
    QFETCH(bool, cs);
    QFETCH(bool, atStart);
    QFETCH(bool, flagEmpty);
    QFETCH(int, index);
    QFETCH(QString, after);
    QString value = s;
    QCOMPARE(LookupListKey(value, &kCodes, cs, atStart, flagEmpty), index);
    QCOMPARE(value, after);

    value = s;
    // IsListKey counts a found key or a blank text as valid and changes the value the same way.
    QCOMPARE(IsListKey(value, &kCodes, cs, atStart), index != -1 || TrimStr(s).isEmpty());
    QCOMPARE(value, after);

    value = s;
    // Without a list nothing is found, but a blank value still gives -2 when flagEmpty is set.
    const int absent = LookupListKey(value, nullptr, cs, atStart, flagEmpty);
    QCOMPARE(absent, TrimStr(s).isEmpty() && flagEmpty ? -2 : -1);
}

// Only a QCoreApplication is made, since none of these helpers needs widgets.
QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_baseutils2text.moc"
