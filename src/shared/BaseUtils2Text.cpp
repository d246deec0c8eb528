/*
 * String helpers for separated-field texts: trimming, upper-casing, searching with or without
 * case, replacing, counting and splitting fields, wildcard matching, comparing date-time texts,
 * fixed-point number output, integer parsing and lookups in lists of entries "key ListSep rest".
 * Searches without case upper-case both sides with UpperStr and then compare exactly; since
 * UpperStr keeps the length, positions found this way index the original text. PosCase counts
 * positions from 1 with 0 for none, the internal find from 0 with -1 for none. Field numbers count
 * from 1, and a trailing separator ends the last field instead of opening an empty one.
 */
#include "shared/BaseUtils2Text.h"

#include "records/ctvbase2.h"
#include "platform/os/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// An empty Sub or S gives -1; without case, `from` is applied to the upper-cased copy, whose
// positions match S.
int find(const QString &Sub, const QString &S, bool CaseSensitive, qsizetype from = 0)
{
    if (Sub.isEmpty() || S.isEmpty())
        return -1;
    if (CaseSensitive)
        return static_cast<int>(S.indexOf(Sub, from));
    return static_cast<int>(UpperStr(S).indexOf(UpperStr(Sub), from));
}

// The field that IndexOfListKey compares for Field 1: the key before the first ListSep.
QString keyField(const QString &entry)
{
    // An entry without ListSep is its own key.
    const qsizetype p = entry.indexOf(ListSep);
    return p < 0 ? entry : entry.left(p);
}

// Matches S[i..] against Mask[j..] the way the teacher's masks have always matched, with
// every (i, j) answered once: masks with many '*' would otherwise take exponential time.
class WildcardMatcher {
public:
    // One slot per pair (i, j), -1 for not yet known: a 10-character text and a 4-character mask
    // need 55 slots.
    WildcardMatcher(const QString &s, const QString &mask)
        : s_(s), m_(mask), memo_(static_cast<size_t>((s.size() + 1) * (mask.size() + 1)), -1)
    {
    }

    bool match(qsizetype i, qsizetype j)
    {
        // i runs from 0 to the text's length and j from 0 to the mask's length, both ends
        // included.
        signed char &slot = memo_[static_cast<size_t>(i * (m_.size() + 1) + j)];
        if (slot < 0)
            slot = compute(i, j) ? 1 : 0;
        return slot == 1;
    }

private:
    // '?' takes one character; '*' is skipped and the rest of the mask is tried at every later
    // text position, each try going through the memo. Once the text is used up, the rest of the
    // mask matches only when it is empty or a single '*'.
    bool compute(qsizetype i, qsizetype j)
    {
        const QChar star = QLatin1Char('*');
        while (i < s_.size() && j < m_.size()) {
            const QChar c = m_[j];
            if (c == QLatin1Char('?')) {
                ++i;
                ++j;
            } else if (c == star) {
                ++j;
                for (;; ++i) {
                    if (match(i, j))
                        return true;
                    if (i >= s_.size())
                        return false;
                }
            } else if (c == s_[i]) {
                ++i;
                ++j;
            } else {
                // A mismatch sends i to the end, so the loop stops and the end test decides, which
                // fails unless only one '*' is left.
                i = s_.size();
            }
        }
        if (i >= s_.size() && j >= m_.size())
            return true;
        return m_.size() - j == 1 && m_[j] == star;
    }

    const QString &s_;
    const QString &m_;
    std::vector<signed char> memo_;
};

// Date and time packed as a DOS file time; 0 (the earliest) when outside 1980..2107.
std::uint32_t dosTime(const QString &text)
{
    bool ok = false;
    const QDateTime dt = os::Regional::parseDateTime(text, &ok);
    if (!ok)
        return 0;
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (d.year() < 1980 || d.year() > 2107)
        return 0;
    return (std::uint32_t(d.year() - 1980) << 25) | (std::uint32_t(d.month()) << 21) |
           (std::uint32_t(d.day()) << 16) | (std::uint32_t(t.hour()) << 11) |
           (std::uint32_t(t.minute()) << 5) | std::uint32_t(t.second() / 2);
}

} // namespace

QString TrimStr(const QString &S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    // Every character of code 32 or below counts as blank; other spaces such as U+00A0 are kept.
    while (b < e && S[b].unicode() <= 32)
        ++b;
    while (e > b && S[e - 1].unicode() <= 32)
        --e;
    return S.mid(b, e - b);
}

QString UpperStr(const QString &S)
{
    QString r = S;
    // Each UTF-16 unit is mapped on its own, so the length never changes and 'ß' stays 'ß'.
    for (QChar &c : r)
        c = c.toUpper();
    return r;
}

int PosCase(const QString &Sub, const QString &S, bool CaseSensitive)
{
    // Example: PosCase("b", "abc") gives 2; not found gives 0.
    return find(Sub, S, CaseSensitive) + 1;
}

QString TextBefore(const QString &Sub, const QString &S, bool CaseSensitive)
{
    const int p = find(Sub, S, CaseSensitive);
    // An absent Sub and one at the very start both give an empty result.
    return p < 0 ? QString() : S.left(p);
}

QString TextAfter(const QString &Sub, const QString &S, bool CaseSensitive)
{
    const int p = find(Sub, S, CaseSensitive);
    // Only the first occurrence counts.
    return p < 0 ? QString() : S.mid(p + Sub.size());
}

// The end mark is searched after the start mark: TextBetween("<", ">", "a<bc>d") gives "bc".
QString TextBetween(const QString &StartMark, const QString &EndMark, const QString &S, bool CaseSensitive)
{
    const int p = find(StartMark, S, CaseSensitive);
    if (p < 0 || EndMark.isEmpty())
        return {};
    const qsizetype from = p + StartMark.size();
    const int q = find(EndMark, S, CaseSensitive, from);
    return q < 0 ? QString() : S.mid(from, q - from);
}

int CountSubStr(const QString &Sub, const QString &S)
{
    // Occurrences do not overlap: "aa" occurs once in "aaa".
    if (Sub.isEmpty() || S.isEmpty())
        return 0;
    int n = 0;
    for (qsizetype p = S.indexOf(Sub); p >= 0; p = S.indexOf(Sub, p + Sub.size()))
        ++n;
    return n;
}

QString FirstLineEllipsis(const QString &S)
{
    // Only '\r' ends the first line: "ab\r\ncd" gives "ab ...", a text broken by '\n' alone comes
    // back whole.
    const qsizetype p = S.indexOf(QLatin1Char('\r'));
    return p < 0 ? S : S.left(p) + QStringLiteral(" ...");
}

QString AppendIfMissing(const QString &Suffix, const QString &S, bool TrimFirst)
{
    const QString r = TrimFirst ? TrimStr(S) : S;
    // An empty Suffix returns the (possibly trimmed) text unchanged.
    if (Suffix.isEmpty() || r.endsWith(Suffix))
        return r;
    return r + Suffix;
}

QString PrependIfMissing(const QString &Prefix, const QString &S, bool TrimFirst)
{
    const QString r = TrimFirst ? TrimStr(S) : S;
    if (r.startsWith(Prefix))
        return r;
    return Prefix + r;
}

QString RemoveAll(const QString &Sub, const QString &S)
{
    QString r = S;
    if (Sub.isEmpty())
        return r;
    // After each removal the search restarts Sub.size() before the cut, so pieces joined by a
    // removal go too: removing "ab" from "aabb" gives "ab" and then "".
    for (qsizetype p = r.indexOf(Sub); p >= 0; p = r.indexOf(Sub, std::max<qsizetype>(0, p - Sub.size())))
        r.remove(p, Sub.size());
    return r;
}

QString ReplaceAllNoCase(const QString &Old, const QString &New, const QString &S)
{
    // Replaces every occurrence, ignoring case.
    return ReplaceStr(Old, New, S, true, false);
}

QString ReplaceStr(const QString &Old, const QString &New, const QString &S, bool ReplaceAll,
                   bool CaseSensitive)
{
    // An empty search text occurs nowhere; replacing "it" would insert New between every
    // character.
    if (Old.isEmpty() || S.isEmpty())
        return S;
    // Positions found in the upper-cased copy are used to copy from S, so the text between matches
    // keeps its case.
    const QString hay = CaseSensitive ? S : UpperStr(S);
    const QString needle = CaseSensitive ? Old : UpperStr(Old);
    QString r;
    qsizetype from = 0;
    for (qsizetype p = hay.indexOf(needle); p >= 0; p = hay.indexOf(needle, from)) {
        r += QStringView(S).mid(from, p - from);
        r += New;
        // The search goes on after the match, never inside New, so replacing "a" by "aa" ends.
        from = p + needle.size();
        if (!ReplaceAll)
            break;
    }
    r += QStringView(S).mid(from);
    return r;
}

void ReplaceInPlace(const QString &Old, const QString &New, QString &S, bool ReplaceAll, bool CaseSensitive)
{
    S = ReplaceStr(Old, New, S, ReplaceAll, CaseSensitive);
}

QString JoinList(const QString &Sep, const QStringList &List)
{
    // An empty Sep gives an empty result even for a list with items.
    return Sep.isEmpty() ? QString() : List.join(Sep);
}

QString JoinWithSep(const QString &A, const QString &B, const QString &Sep, bool TrimBoth, bool Unique)
{
    const QString a = TrimBoth ? TrimStr(A) : A;
    const QString b = TrimBoth ? TrimStr(B) : B;
    // When one side is empty the other comes back with no separator.
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    // With Unique, b already in a's list (separator found from a, case ignored) gives a alone:
    // "Lesen;Rechnen" and "rechnen" give "Lesen;Rechnen".
    if (Unique && IsInDelimList(b, a, false, QLatin1Char(' ')))
        return a;
    return a + Sep + b;
}

int CountFields(const QString &Sep, const QString &S)
{
    // Counts separators after adding one at the end: "a;b" and "a;b;" both give 2, an empty text
    // gives 1.
    return CountSubStr(Sep, AppendIfMissing(Sep, S, false));
}

QString GetToken(int N, const QString &Sep, const QString &S)
{
    // An empty or blank S, a field number of 0 or less or one past the last field gives an empty
    // text: GetToken(2, ";", "a;b;c") gives "b".
    if (Sep.isEmpty() || N <= 0 || TrimStr(S).isEmpty())
        return {};
    const QString copy = S.endsWith(Sep) ? S : S + Sep;
    qsizetype start = 0;
    for (int field = 1;; ++field) {
        const qsizetype p = copy.indexOf(Sep, start);
        if (p < 0)
            return {};
        if (field == N)
            return copy.mid(start, p - start);
        start = p + Sep.size();
    }
}

// Example: field 2 of a,"b,c",d with ',' and '"' is "b,c": the comma inside the quotes stays in
// the field and the quotes are stripped.
QString GetQuotedField(int N, QChar Sep, QChar Quote, const QString &S)
{
    if (N <= 0 || TrimStr(S).isEmpty())
        return {};
    QString copy = S;
    if (!copy.endsWith(Sep))
        copy += Sep;
    // One pass that knows whether it stands inside quotes: a separator inside quotes belongs
    // to the field. (Swapping such separators for a stand-in character fails as soon as the
    // line already holds every candidate stand-in.)
    bool inside = false;
    int field = 1;
    qsizetype start = 0;
    QString result;
    bool found = false;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QChar c = copy[i];
        if (c == Quote) {
            inside = !inside;
        } else if (c == Sep && !inside) {
            if (field == N) {
                result = copy.mid(start, i - start);
                found = true;
                break;
            }
            ++field;
            start = i + 1;
        }
    }
    // A line that ends inside quotes: its last field runs to the end, as if the separator had
    // been added after it.
    if (!found) {
        // A field number past the last field gives an empty text.
        if (field != N)
            return {};
        result = copy.mid(start);
    }
    // A space as Quote is never stripped; for a field starting with Quote only the text up to the
    // next Quote is kept.
    if (!result.isEmpty() && Quote != QLatin1Char(' ') && result[0] == Quote)
        result = TextBetween(QString(Quote), QString(Quote), result, true);
    return result;
}

// "a;b;c" gives a, b, c: once the rest holds no separator it is added whole as the last field;
// "a;b;" gives a, b. A text without any separator becomes one field.
void SplitToList(const QString &Sep, const QString &Quote, const QString &S, QStringList &List)
{
    List.clear();
    if (S.isEmpty() || Sep.isEmpty())
        return;
    QString rest = S.contains(Sep) ? S : S + Sep;
    while (!rest.isEmpty()) {
        QString field;
        if (!Quote.isEmpty() && rest.startsWith(Quote)) {
            field = TextBetween(Quote, Quote, rest, true);
            // An empty quoted field clears the rest, so splitting ends after it.
            rest = field.isEmpty() ? QString() : TextAfter(field, rest, true);
        } else {
            field = TextBefore(Sep, rest, true);
        }
        List.append(field);
        rest = TextAfter(Sep, rest, true);
        if (!rest.isEmpty() && !rest.contains(Sep)) {
            List.append(rest);
            return;
        }
    }
}

// The most frequent of the four candidates; ties go to the earlier one in the order ; , | tab,
// since only a larger count replaces it, and a text without any gives ';'.
QChar DetectSeparator(const QString &S)
{
    QChar best = QLatin1Char(';');
    int bestCount = -1;
    for (QChar c : {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('|'), QLatin1Char('\t')}) {
        const int n = CountSubStr(QString(c), S);
        if (n > bestCount) {
            bestCount = n;
            best = c;
        }
    }
    return best;
}

bool IsInDelimList(const QString &Item, const QString &List, bool CaseSensitive, QChar Sep)
{
    // Wrapping both sides in the separator matches whole items only: "Lesen" is found in
    // "Lesen;Rechnen" as ";Lesen;" inside ";Lesen;Rechnen;". Items are not trimmed, so "b" is not
    // found in "a; b".
    const QString sep(Sep == QLatin1Char(' ') ? DetectSeparator(List) : Sep);
    return PosCase(sep + Item + sep, sep + List + sep, CaseSensitive) > 0;
}

bool MatchesWildcard(const QString &S, const QString &Mask, bool CaseSensitive)
{
    const QString s = CaseSensitive ? S : UpperStr(S);
    const QString m = CaseSensitive ? Mask : UpperStr(Mask);
    // The matcher holds references to s and m, which live until match returns.
    WildcardMatcher matcher(s, m);
    return matcher.match(0, 0);
}

bool IsAlphaNumDE(QChar C)
{
    const char16_t c = C.unicode();
    // ASCII digits and letters of either case, plus Ä, Ö, Ü and ß; any other non-ASCII character
    // gives false.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'Ä' ||
           c == u'Ö' || c == u'Ü' || c == u'ß';
}

bool IsFloskelKeyChar(QChar C)
{
    return IsAlphaNumDE(C) || QStringLiteral("%&()*+-§").contains(C);
}

QString DateStrToday()
{
    return os::Regional::formatDate(os::Clock::now().date());
}

QString TimeStrNow(bool Short)
{
    const QTime t = os::Clock::now().time();
    // Short always uses the 24-hour form "HH:mm", whatever the regional settings; the long form
    // follows them.
    return Short ? t.toString(QStringLiteral("HH:mm")) : os::Regional::formatTime(t);
}

bool IsDateTimeStr(const QString &S)
{
    bool ok = false;
    // Only whether the text parses matters; the value is dropped.
    os::Regional::parseDateTime(S, &ok);
    return ok;
}

int CompareDateTimeStr(const QString &A, const QString &B)
{
    const std::uint32_t a = dosTime(A);
    // An empty B counts as 0 without parsing, so any valid A from 1980 to 2107 is later than it.
    // Texts that do not parse or lie outside those years also give 0 and compare equal to each
    // other.
    const std::uint32_t b = B.isEmpty() ? 0 : dosTime(B);
    return a > b ? 1 : (a < b ? -1 : 0);
}

bool IsLaterDateTimeStr(const QString &A, const QString &B)
{
    return CompareDateTimeStr(A, B) > 0;
}

QString FloatToFixed(int Precision, int Digits, double X)
{
    // These are handled before Digits and Precision are used.
    if (std::isnan(X))
        return QStringLiteral("NAN");
    if (std::isinf(X))
        return X < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    Digits = std::max(0, Digits);
    // Precision limits the significant digits to 1 to 15: 123456 with Precision 3 and Digits 0
    // prints 123000.
    Precision = std::clamp(Precision, 1, 15);
    // Values closer to zero than 1e-13 print as zero.
    if (std::fabs(X) < 1e-13)
        X = 0;
    const bool negative = X < 0;

    // Decimal digits of |X| to 15 places (what a double really holds), so rounding works on
    // the decimal the teacher sees and 2.345 rounds up as written.
    QString digits;
    int exponent = 0;
    if (X != 0) {
        // 14 decimals in exponent form give 15 significant digits: 2.345 yields digits
        // "234500000000000" and exponent 0.
        const QString e = QString::number(std::fabs(X), 'e', 14);
        digits = e.left(1) + e.mid(2, 14);
        exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
        // keep counts digits up to the last one shown: 2.345 with Digits 2 keeps 3, digit '5'
        // rounds up and the result prints as 2.35 with the regional separator. A negative keep, as
        // for 0.0004 with two digits, leaves no digits and so prints all zeros.
        const int keep = std::min(Precision, exponent + 1 + Digits);
        if (keep < 0) {
            digits.clear();
        } else {
            const bool up = keep < digits.size() && digits[keep] >= QLatin1Char('5');
            digits.truncate(keep);
            if (up) {
                int k = keep - 1;
                for (; k >= 0; --k) {
                    if (digits[k] == QLatin1Char('9')) {
                        digits[k] = QLatin1Char('0');
                    } else {
                        digits[k] = QChar(digits[k].unicode() + 1);
                        break;
                    }
                }
                // A carry past the first digit adds a leading 1: 9.996 with Digits 2 turns "999"
                // into "1000" with exponent 1 and prints 10.00.
                if (k < 0) {
                    digits.prepend(QLatin1Char('1'));
                    ++exponent;
                }
            }
        }
    }
    // Digit k stands for the place 10^(exponent - k).
    auto digitAt = [&](int place) {
        const int k = exponent - place;
        return k >= 0 && k < digits.size() ? digits[k] : QLatin1Char('0');
    };
    QString text;
    bool allZero = true;
    // Places run from the highest digit (at least the units, so 0.5 prints a leading 0) down to
    // -Digits; the separator comes before place -1 only, so Digits 0 prints none.
    for (int place = std::max(exponent, 0); place >= -Digits; --place) {
        if (place == -1)
            text += os::Regional::decimalSeparator();
        const QChar d = digitAt(place);
        if (d != QLatin1Char('0'))
            allZero = false;
        text += d;
    }
    // The sign is kept only when a non-zero digit is printed: -0.001 with two digits prints 0.00.
    if (negative && !allZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString IntToStr64(qint64 N)
{
    return QString::number(N);
}

QString IntToStrNonZero(qint64 N)
{
    // Zero gives an empty text instead of "0".
    return N == 0 ? QString() : QString::number(N);
}

// Leading spaces and tabs and one sign are allowed, then digits only; any other character, a
// trailing space included, and a text of nothing or a sign alone give Default.
qint64 StrToInt64Default(const QString &S, qint64 Default)
{
    qsizetype i = 0;
    while (i < S.size() && (S[i] == QLatin1Char(' ') || S[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == QLatin1Char('+') || S[i] == QLatin1Char('-'))) {
        negative = S[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= S.size())
        return Default;
    // Accumulate negatively: the range of qint64 reaches one further below zero.
    qint64 value = 0;
    for (; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (c < u'0' || c > u'9')
            return Default;
        const int d = c - u'0';
        // Rejects a step that would go below the minimum; value * 10 - d >= min holds exactly when
        // value is at least (min + d) / 10, which C++ rounds towards zero. "-9223372036854775808"
        // parses; "9223372036854775808" reaches the minimum and is refused below.
        if (value < (std::numeric_limits<qint64>::min() + d) / 10)
            return Default;
        value = value * 10 - d;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so a positive text of that size gives Default.
        if (value == std::numeric_limits<qint64>::min())
            return Default;
        value = -value;
    }
    return value;
}

QString IfThenStr(bool Cond, const QString &A, const QString &B)
{
    return Cond ? A : B;
}

int IfThenInt(bool Cond, int A, int B)
{
    return Cond ? A : B;
}

// Field 0 compares the whole entry, 1 the key before the first ListSep, higher numbers that field;
// both sides are trimmed and the first match wins. An empty key or a null List gives -1.
int IndexOfListKey(const QString &Key, const QStringList *List, int Field, bool CaseSensitive)
{
    QString k = TrimStr(Key);
    if (!CaseSensitive)
        k = UpperStr(k);
    if (k.isEmpty() || !List)
        return -1;
    for (int i = 0; i < List->size(); ++i) {
        const QString &entry = List->at(i);
        QString t = Field == 0 ? entry : (Field == 1 ? keyField(entry) : GetToken(Field, ListSep, entry));
        t = TrimStr(t);
        if (!CaseSensitive)
            t = UpperStr(t);
        if (t == k)
            return i;
    }
    return -1;
}

// Field 0 trims the whole entry; any other field, 1 included, comes from GetToken untrimmed, so a
// field with leading blanks fails an AtStart match.
int IndexOfListPart(const QString &Key, const QStringList *List, int Field, bool CaseSensitive, bool AtStart)
{
    QString k = TrimStr(Key);
    if (!CaseSensitive)
        k = UpperStr(k);
    if (k.isEmpty() || !List)
        return -1;
    for (int i = 0; i < List->size(); ++i) {
        const QString &entry = List->at(i);
        QString t = Field == 0 ? TrimStr(entry) : GetToken(Field, ListSep, entry);
        if (!CaseSensitive)
            t = UpperStr(t);
        if (AtStart ? t.startsWith(k) : t.contains(k))
            return i;
    }
    return -1;
}

// Returns -2 for an empty S when FlagEmpty is set, -1 when nothing matches, else the index; an
// exact key match is tried before a partial one. S is changed on every path: on success to the
// entry's key as stored, otherwise to its trimmed and, without case, upper-cased form.
int LookupListKey(QString &S, const QStringList *List, bool CaseSensitive, bool AtStart, bool FlagEmpty)
{
    S = TrimStr(S);
    if (S.isEmpty() && FlagEmpty)
        return -2;
    if (!CaseSensitive)
        S = UpperStr(S);
    if (!List || List->isEmpty() || S.isEmpty())
        return -1;
    int i = IndexOfListKey(S, List, 1, CaseSensitive);
    if (i < 0)
        i = IndexOfListPart(S, List, 1, CaseSensitive, AtStart);
    if (i >= 0)
        S = keyField(List->at(i));
    return i;
}

bool IsListKey(QString &S, const QStringList *List, bool CaseSensitive, bool AtStart)
{
    // True for a match and also for an empty S (-2); false only when nothing matched.
    return LookupListKey(S, List, CaseSensitive, AtStart, true) != -1;
}
