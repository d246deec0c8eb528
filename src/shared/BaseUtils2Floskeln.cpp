#include "shared/BaseUtils2Floskeln.h"

#include "jet/Seam.h"
#include "shared/BaseUtils2Text.h"

#include <utility>
#include <vector>

namespace {

ChooseFromListHandler &chooseFromListHandler()
{
    static ChooseFromListHandler h;
    return h;
}

const QChar Hash = u'#';
const QChar Quote = u'"';
const QChar Dollar = u'$';
const QChar Amp = u'&';
const QChar Percent = u'%';

// A reference as it stands in the scanned text: where its "#" is, how long "#" + R is, and R.
struct Reference {
    qsizetype start = 0;
    qsizetype length = 0;
    QString ref;
};

// The module text a reference stands for, empty when it stands for none.
QString moduleText(const QString &R, const QStringList &Floskeln)
{
    const int i = IndexOfListKey(QString(Hash) + R, &Floskeln, 1, false);
    if (i >= 0)
        return GetToken(2, ListSep, Floskeln[i]);
    return ChooseFloskel(R, Floskeln);
}

// The placeholders other than the first name: placeholder, male form, female form, and
// whether every spelling differing only in case is replaced too.
struct Placeholder {
    const char16_t *name;
    const char16_t *male;
    const char16_t *female;
    bool anyCase;
};

constexpr Placeholder Placeholders[] = {
    {u"$seinihr$", u"sein", u"ihr", false},     {u"$SeinIhr$", u"Sein", u"Ihr", false},
    {u"$seineihre$", u"seine", u"ihre", false}, {u"$SeineIhre$", u"Seine", u"Ihre", false},
    {u"$weibl$", u"", u"in", true},             {u"$anrede$", u"seine", u"ihre", false},
    {u"$Anrede$", u"Seine", u"Ihre", false},    {u"$ersie$", u"er", u"sie", false},
    {u"$ErSie$", u"Er", u"Sie", false},         {u"$EIn$", u"e", u"in", true},
};

bool opensWithBlank(QChar c)
{
    return c == u' ' || c == Hash || c == Dollar || c == u',' || c == u'.' || c == u';' || IsAlphaNumDE(c);
}

const QString Vorname = QStringLiteral("$Vorname$");

// Whether the steps after the blanks replace Name, a text between two "$". Only such a
// placeholder is the program's own: any other "$" pair is the teacher's text ("Preis 5 $ und
// 3 $", "$ERSIE$") and must come back as it was written, however often the text is expanded.
// The first name is replaced in every spelling, with or without the rule against repeating it.
bool replacedPlaceholder(QStringView Name)
{
    if (Name.compare(Vorname, Qt::CaseInsensitive) == 0)
        return true;
    for (const Placeholder &p : Placeholders)
        if (Name.compare(QStringView(p.name), p.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return true;
    return false;
}

// A blank before each "$" that opens a placeholder about to be replaced, when the character
// before it would run into the replacement. The blank goes with the replacement, so a text
// expanded once more gains nothing.
QString spacePlaceholders(const QString &Text)
{
    QString out;
    out.reserve(Text.size() + 8);
    bool inside = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == Dollar) {
            if (!inside && i > 0 && opensWithBlank(Text[i - 1])) {
                const qsizetype close = Text.indexOf(Dollar, i + 1);
                if (close > i && replacedPlaceholder(QStringView(Text).mid(i, close - i + 1)))
                    out += u' ';
            }
            inside = !inside;
        }
        out += c;
    }
    return out;
}

} // namespace

QString ExpandFloskeln(const QString &Text, const tVestraSchueler &Schueler, const QStringList &Floskeln,
                       bool AvoidRepeat)
{
    // The scanned text never changes, so every reference keeps the place where it was written;
    // the replacements are put together afterwards, and a module text is never searched.
    std::vector<Reference> refs;
    Reference current;
    bool inRef = false;
    bool inQuotes = false;
    auto endRef = [&](qsizetype end) {
        if (inRef && !current.ref.isEmpty()) {
            current.length = end - current.start;
            refs.push_back(std::move(current));
        }
        current = Reference();
        inRef = false;
        inQuotes = false;
    };

    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == Hash) {
            endRef(i);
            inRef = true;
            current.start = i;
        } else if (inRef && c == Quote) {
            current.ref += c;
            inQuotes = !inQuotes;
            if (!inQuotes)
                endRef(i + 1);
        } else if (inRef) {
            if (inQuotes || IsFloskelKeyChar(c))
                current.ref += c;
            else
                endRef(i);
        }
    }
    endRef(Text.size());

    QString working;
    working.reserve(Text.size());
    qsizetype from = 0;
    for (const Reference &r : refs) {
        const QString module = moduleText(r.ref, Floskeln);
        if (module.isEmpty())
            continue;
        working += QStringView(Text).mid(from, r.start - from);
        working += module;
        from = r.start + r.length;
    }
    working += QStringView(Text).mid(from);
    return ReplacePersonPlaceholders(working, Schueler, AvoidRepeat);
}

ChooseFromListHandler SetChooseFromListHandler(ChooseFromListHandler Handler)
{
    return jet::exchangeHandler(chooseFromListHandler(), std::move(Handler));
}

QString ChooseFloskel(const QString &Ref, const QStringList &Floskeln)
{
    QString search = Ref;
    if (Ref.startsWith(Quote)) {
        const qsizetype close = Ref.indexOf(Quote, 1);
        search = close < 0 ? QString() : Ref.mid(1, close - 1);
    }
    if (search.isEmpty())
        return {};

    QStringList candidates;
    const QString needle = UpperStr(search);
    for (const QString &entry : Floskeln)
        if (UpperStr(entry).contains(needle))
            candidates.append(entry);

    if (candidates.isEmpty())
        return {};
    if (candidates.size() == 1)
        return GetToken(2, ListSep, candidates.first());
    if (!chooseFromListHandler())
        return {};
    const int chosen = chooseFromListHandler()(candidates, QStringLiteral("Floskel wählen"), search,
                                               QStringLiteral("Ken;Text;Grp.;Fach;Niv."));
    if (chosen < 0 || chosen >= candidates.size())
        return {};
    return GetToken(2, ListSep, candidates[chosen]);
}

QString ReplacePersonPlaceholders(const QString &Text, const tVestraSchueler &Schueler, bool AvoidRepeat)
{
    QString s = spacePlaceholders(Text);

    if (!AvoidRepeat) {
        s = ReplaceStr(Vorname, Schueler.Vorname, s, true, false);
    } else if (PosCase(Vorname, s, false) > 0) {
        // The first mention is the name, unless the name stands before it already; every later
        // mention a pronoun, capitalised at the start of a sentence. The placeholder is found
        // in any spelling, as it is without this option.
        const int first = PosCase(Vorname, s, false) - 1;
        const QString before = s.left(first);
        if (Schueler.Vorname.isEmpty() || !before.contains(Schueler.Vorname))
            s = ReplaceStr(Vorname, Schueler.Vorname, s, false, false);
        for (int p = PosCase(Vorname, s, false); p > 0; p = PosCase(Vorname, s, false)) {
            const QString lead = TrimStr(s.left(p - 1));
            const bool sentenceStart = lead.isEmpty() || lead.endsWith(u'!') || lead.endsWith(u'.') ||
                                       lead.endsWith(u'?');
            s = ReplaceStr(Vorname, sentenceStart ? QStringLiteral("&Er%Sie&") : QStringLiteral("&er%sie&"),
                           s, false, false);
        }
    }

    const bool male = Schueler.Geschlecht == 3;
    for (const Placeholder &p : Placeholders)
        s = ReplaceStr(QString::fromUtf16(p.name), QString::fromUtf16(male ? p.male : p.female), s, true,
                       !p.anyCase);

    // Alternations. Every sex other than male takes the female form, as the placeholders do.
    // Only "&" + male form + "%" + female form + "&" is one: a pair of "&" without a "%" between
    // them is the teacher's own text ("Fleiß & Ausdauer & Sorgfalt") and stays, and its second
    // "&" may still open an alternation. A replacement removes at least two "&" and the scan
    // starts again; between replacements it only moves on, so the loop ends.
    for (qsizetype from = 0;;) {
        const qsizetype a = s.indexOf(Amp, from);
        if (a < 0)
            break;
        const qsizetype b = s.indexOf(Amp, a + 1);
        if (b < 0)
            break;
        const QString t = s.mid(a + 1, b - a - 1);
        const qsizetype pct = t.indexOf(Percent);
        if (pct < 0) {
            from = b;
            continue;
        }
        const QString form = male ? t.left(pct) : t.mid(pct + 1);
        s = ReplaceStr(QString(Amp) + t + Amp, form, s, true, true);
        from = 0;
    }
    return s;
}
