#include "forms/dialogs/mLDImportRead.h"

#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Text.h"

namespace {

constexpr QChar Quote = QLatin1Char('"');

// A field that begins with a double quote is the text between its first two quotes.
QString unquoted(const QString &Field)
{
    if (Field.isEmpty() || Field[0] != Quote)
        return Field;
    const qsizetype end = Field.indexOf(Quote, 1);
    return end < 0 ? QString() : Field.mid(1, end - 1);
}

// The header names and the field each stands for; "Kl." and "Pkte." are the short forms.
struct HeaderName {
    const char *name;
    tFIDs fid;
};
constexpr HeaderName HeaderNames[] = {
    {"KLASSE", fidKlasse},   {"KL.", fidKlasse},    {"NAME", fidName},    {"NACHNAME", fidNachname},
    {"VORNAME", fidVorname}, {"FACH", fidFach},     {"KURS", fidKurs},    {"ART", fidArt},
    {"NOTE", fidNote},       {"PUNKTE", fidPunkte}, {"PKTE.", fidPunkte}, {"FS", fidFS},
    {"UFS", fiduFS},
};

QString fieldOf(const QStringList &Fields, int FeldId)
{
    return FeldId >= 1 && FeldId <= Fields.size() ? Fields[FeldId - 1] : QString();
}

} // namespace

QStringList SplitQuotedFields(const QString &Line, QChar Sep)
{
    QStringList fields;
    if (TrimStr(Line).isEmpty())
        return fields;
    const bool addSep = !Line.endsWith(Sep);
    const qsizetype size = Line.size() + (addSep ? 1 : 0);
    auto at = [&](qsizetype i) { return i < Line.size() ? Line[i] : Sep; };
    bool inside = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = at(i);
        if (c == Quote) {
            inside = !inside;
        } else if (c == Sep && !inside) {
            fields << unquoted(Line.mid(start, i - start));
            start = i + 1;
        }
    }
    // A line that ends inside quotes: its last field runs to the end, the added separator
    // included.
    if (start < size) {
        QString rest = Line.mid(start);
        if (addSep)
            rest += Sep;
        fields << unquoted(rest);
    }
    return fields;
}

QStringList CsvRows(const QStringList &Lines)
{
    QStringList rows;
    rows.reserve(Lines.size());
    qsizetype i = 0;
    while (i < Lines.size()) {
        // Every double quote opens or closes a quoted stretch, as the field split counts them:
        // a line with an odd count ends inside quotes and its row goes on in the next line.
        bool inside = Lines[i].count(Quote) % 2 != 0;
        qsizetype last = i;
        while (inside && last + 1 < Lines.size())
            inside = (Lines[++last].count(Quote) % 2 != 0) != inside;
        if (inside) {
            // Quotes still open at the end of the file close nothing: the line is a row of its
            // own rather than swallowing the rest of the file. Every later line then holds an
            // even count (an odd one would have closed them), so each is a row of its own too.
            rows << Lines[i++];
            continue;
        }
        QString row = Lines[i];
        for (qsizetype k = i + 1; k <= last; ++k)
            row += QLatin1String("\r\n") + Lines[k];
        rows << row;
        i = last + 1;
    }
    return rows;
}

bool FindFeldIds(const QString &Header, QChar Sep, tFeldIds &Ids)
{
    Ids.fill(-1);
    const QStringList fields = SplitQuotedFields(Header, Sep);
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].isEmpty())
            continue;
        const QString upper = UpperStr(fields[i]);
        for (const HeaderName &h : HeaderNames)
            if (upper == QLatin1String(h.name))
                Ids[h.fid] = i + 1;
    }
    const bool name = Ids[fidName] > 0 || (Ids[fidNachname] > 0 && Ids[fidVorname] > 0);
    return Ids[fidKlasse] > 0 && Ids[fidFach] > 0 && name;
}

QString GetFeld(int FeldId, const QString &Line, QChar Sep)
{
    if (FeldId == -1)
        return {};
    return GetQuotedField(FeldId, Sep, Quote, Line);
}

TLDImportRow LDImportRowOf(const QString &Line, QChar Sep, const tFeldIds &Ids)
{
    const QStringList f = SplitQuotedFields(Line, Sep);
    TLDImportRow r;
    r.Klasse = fieldOf(f, Ids[fidKlasse]);
    r.Name = Ids[fidName] > 0
                 ? fieldOf(f, Ids[fidName])
                 : fieldOf(f, Ids[fidNachname]) + QStringLiteral(", ") + fieldOf(f, Ids[fidVorname]);
    r.Fach = fieldOf(f, Ids[fidFach]);
    r.Kurs = fieldOf(f, Ids[fidKurs]);
    r.Art = fieldOf(f, Ids[fidArt]);
    r.Note = fieldOf(f, Ids[fidNote]);
    r.Punkte = fieldOf(f, Ids[fidPunkte]);
    r.FS = fieldOf(f, Ids[fidFS]);
    r.uFS = fieldOf(f, Ids[fiduFS]);
    return r;
}

TLDImportReadResult ReadLDImportCsv(const QByteArray &Bytes, QList<TLDImportRow> &Rows, tFeldIds &Ids)
{
    Rows.clear();
    Ids.fill(-1);
    QStringList lines;
    TextLinesFromBytes(Bytes, lines, 3);
    lines = CsvRows(lines);
    if (lines.isEmpty())
        return TLDImportReadResult::Empty;
    const QChar sep = DetectSeparator(lines[0]);
    if (!FindFeldIds(lines[0], sep, Ids))
        return TLDImportReadResult::HeaderRefused;
    Rows.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i)
        Rows << LDImportRowOf(lines[i], sep, Ids);
    return TLDImportReadResult::Read;
}
