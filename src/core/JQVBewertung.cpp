// The rating rule of a grade row. The grade grid and the import once held a copy each and
// drifted apart; what still differs between them on purpose is tBewertungsAbgleich.

#include "core/JQVBewertung.h"

#include "core/JQV_Utils.h"
#include "core/ctv.h"
#include "shared/BaseUtils2Text.h"

#include <QSet>

namespace {

// Rows of this kind of course take their four keys from AggtNotenEintraege, whatever the field.
const QString Aggt = QStringLiteral("AGGT");

// The text before the first ListSep, trimmed, or the whole entry trimmed when it has none: "2+",
// ListSep, "gut" gives "2+".
QString keyOfEntry(const QString &Entry)
{
    const qsizetype p = Entry.indexOf(ListSep);
    return TrimStr(p < 0 ? Entry : Entry.left(p));
}

// The one key of List that begins with S (without regard to case); empty when none or
// several keys do.
QString uniqueKeyBeginning(const QString &S, const QStringList &List)
{
    // Matching ignores case and surrounding blanks of S; a blank S matches nothing.
    const QString k = UpperStr(TrimStr(S));
    if (k.isEmpty())
        return {};
    // A key listed twice counts once; with keys "2+", "2" and "2-", S "2" begins all three and
    // gives empty, while S "2+" gives "2+".
    QSet<QString> found;
    QString first;
    for (const QString &entry : List) {
        const QString key = keyOfEntry(entry);
        if (UpperStr(key).startsWith(k)) {
            if (found.isEmpty())
                first = key;
            found.insert(key);
        }
    }
    return found.size() == 1 ? first : QString();
}

} // namespace

QStringList AggtNotenEintraege()
{
    return {QStringLiteral("E1") + ListSep + QStringLiteral("mit besonderem Erfolg teilgenommen"),
            QStringLiteral("E2") + ListSep + QStringLiteral("mit Erfolg teilgenommen"),
            QStringLiteral("E3") + ListSep + QStringLiteral("teilgenommen"),
            QStringLiteral("NT") + ListSep + QStringLiteral("nicht teilgenommen")};
}

tBewertungsZeile BewertungsZeileVon(int LeistungIndex, tVestraSchueler &Schueler)
{
    tBewertungsZeile Z;
    // Kursart stays empty when the pupil is not found; the year group is copied whatever
    // GetSchuelerFromLeistung returns.
    Z.SchuelerGefunden = GetSchuelerFromLeistung(LeistungIndex, Schueler);
    Z.ASDJahrgang = Schueler.ASDJahrgang;
    if (Z.SchuelerGefunden)
        Z.Kursart = JQVDat.lstLeistungen.at(LeistungIndex).Kursartkrz;
    return Z;
}

tBewertungsListe BewertungsListe(const tBewertungsZeile &Zeile, tBewertungsFeld Feld)
{
    if (!Zeile.SchuelerGefunden)
        return tBewertungsListe::Keine;
    // Checked before the field, so the points field of such a row also offers the four keys.
    if (Zeile.Kursart == Aggt)
        return tBewertungsListe::AGGT;
    if (Feld == tBewertungsFeld::Punkte)
        return tBewertungsListe::Punkte;
    // A lower-school row gets slNoten2 unless the user row asks for the extended grades there too.
    if (IsSekI(Zeile.ASDJahrgang) && !JQVDat.GVQUserDat.ZeigeErwNotenSI)
        return tBewertungsListe::Reduziert;
    return tBewertungsListe::Erweitert;
}

QStringList BewertungsEintraege(tBewertungsListe Liste)
{
    switch (Liste) {
    case tBewertungsListe::AGGT:
        return AggtNotenEintraege();
    case tBewertungsListe::Reduziert:
        return JQVDat.slNoten2;
    case tBewertungsListe::Erweitert:
        return JQVDat.slNoten;
    case tBewertungsListe::Punkte:
        return JQVDat.slPunkte;
    case tBewertungsListe::Keine:
        break;
    }
    return {};
}

tBewertungsPruefung PruefeBewertung(const tBewertungsZeile &Zeile, tBewertungsFeld Feld, const QString &Wert,
                                    tBewertungsAbgleich Abgleich)
{
    tBewertungsPruefung r;
    // A blank value is valid for every row, even one without a pupil, and r.Wert stays empty.
    if (TrimStr(Wert).isEmpty()) {
        r.Gueltig = true;
        return r;
    }
    const tBewertungsListe liste = BewertungsListe(Zeile, Feld);
    if (liste == tBewertungsListe::Keine)
        return r;
    const bool eingabe = Abgleich == tBewertungsAbgleich::Eingabe;
    if (liste == tBewertungsListe::AGGT) {
        // Eingabe turns " e1 " into "E1"; Datei compares Wert untouched, so "e1" or "E1 " matches
        // no key.
        const QString v = eingabe ? UpperStr(TrimStr(Wert)) : Wert;
        for (const QString &entry : AggtNotenEintraege())
            if (keyOfEntry(entry) == v) {
                r.Gueltig = true;
                r.Wert = v;
            }
        return r;
    }
    const QStringList eintraege = BewertungsEintraege(liste);
    int i = IndexOfListKey(Wert, &eintraege, 1, false);
    // Spreadsheets write points without their leading zero.
    if (i < 0 && liste == tBewertungsListe::Punkte)
        i = IndexOfPunkteZahl(Wert, eintraege);
    // The stored value is the key as the list spells it; when no key matches, Eingabe tries a key
    // Wert uniquely begins, and Datei leaves the value empty, which makes it invalid.
    r.Wert = i >= 0 ? keyOfEntry(eintraege[i]) : (eingabe ? uniqueKeyBeginning(Wert, eintraege) : QString());
    r.Gueltig = !r.Wert.isEmpty();
    return r;
}
