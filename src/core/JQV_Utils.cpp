/*
 * Answers the shared questions about year groups, grades and points, filters, catalogues, grid
 * columns and pupils by reading the global JQVDat. The grade and points conversions split the
 * slNoten entries at ListSep, with the key in field 1 and the points in field 4. The catalogue
 * loaders fill slKompetenzen and slASVBem, and HasKompetenzen then splits those lines with KDel,
 * so loading and lookup must use the same KDel. The column checks compare an index with the
 * position that LDSpaltenIndex reads from JQVDat.Spalten.
 */
#include "core/JQV_Utils.h"

#include "core/LDSpalten.h"

#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QFileInfo>

namespace {

// An integer of a year-group code; a text that is no integer counts as 0.
int JahrgangNumber(const QString &ASDJahrgang)
{
    bool ok = false;
    const int n = ASDJahrgang.toInt(&ok);
    return ok ? n : 0;
}

bool FileExists(const QString &FN)
{
    // An empty name counts as missing without asking the file system, and a folder of that name
    // does not count as a file.
    return !FN.isEmpty() && QFileInfo(FN).isFile();
}

// Loads a catalogue into List: its lines, the empty ones and the comments dropped, every ';'
// replaced by Del.
void LoadCatalogue(const QString &FN, QStringList &List, QChar Del)
{
    List.clear();
    if (!FileExists(FN))
        return;
    LoadTextFile(FN, List, 0);
    // The loop runs from the end so that removeAt never shifts a line that is still to be visited.
    // With Del '|', the lines "", ";Kommentar" and "5;D;Text" leave the one line "5|D|Text".
    for (qsizetype i = List.size() - 1; i >= 0; --i) {
        if (List[i].isEmpty() || List[i].startsWith(u';'))
            List.removeAt(i);
        else
            List[i].replace(u';', Del);
    }
}

} // namespace

bool IsOberstufe(const QString &ASDJahrgang)
{
    // These codes are compared case-sensitively. "ef" falls through to the number check, which
    // gives 0, so the result is false.
    if (ASDJahrgang == u"EF" || ASDJahrgang == u"Q1" || ASDJahrgang == u"Q2")
        return true;
    const int n = JahrgangNumber(ASDJahrgang);
    return n >= 11 && n <= 13;
}

bool IsSekI(const QString &ASDJahrgang)
{
    const int n = JahrgangNumber(ASDJahrgang);
    return n >= 5 && n <= 10;
}

QString GetPunkteFromNote(const QString &NotenKrz)
{
    // A negative index means no entry, which gives an empty text. Otherwise the entry's fourth
    // field is returned untrimmed.
    const int i = IndexOfListKey(NotenKrz, &JQVDat.slNoten, 1, false);
    return i < 0 ? QString() : GetToken(4, ListSep, JQVDat.slNoten.at(i));
}

QString GetNoteFromPunkte(const QString &Punkte)
{
    // "--" stands for no points and never gets a grade, even when an entry has "--" as its points.
    if (Punkte == u"--")
        return QString();
    // The first entry wins. Its points field is trimmed but Punkte is not, so " 7" finds no entry
    // whose points are "7".
    for (const QString &entry : JQVDat.slNoten)
        if (TrimStr(GetToken(4, ListSep, entry)) == Punkte)
            return TextBefore(ListSep, entry, true);
    return QString();
}

namespace {

// The digits of a whole number without leading zeros ("" for zero); false for anything else.
bool zahlOhneNullen(const QString &S, QString &Ziffern)
{
    // " 007 " gives "7" and "0" or "00" gives "". "7a", "-7" and "" give false. Value and keys
    // both pass through here, so "07" and "7" meet as "7".
    const QString t = TrimStr(S);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'0')
        ++i;
    Ziffern = t.mid(i);
    return true;
}

} // namespace

int IndexOfPunkteZahl(const QString &Value, const QStringList &List)
{
    QString wert;
    if (!zahlOhneNullen(Value, wert))
        return -1;
    for (int i = 0; i < List.size(); ++i) {
        QString key;
        // Keys that are not digits only are skipped, and the first matching index is returned.
        if (zahlOhneNullen(GetToken(1, ListSep, List[i]), key) && key == wert)
            return i;
    }
    return -1;
}

QString AddQuotes(const QString &S)
{
    // "Kl" becomes "\"Kl\"".
    return S.isEmpty() ? S : u'"' + S + u'"';
}

bool MatchFilterItem(const QString &Value, const QString &Pattern)
{
    // An exact match wins even when the pattern holds wildcards. A pattern without '*' or '?'
    // never matches a different value.
    if (Value == Pattern)
        return true;
    if (Pattern.contains(u'*') || Pattern.contains(u'?'))
        return MatchesWildcard(Value, Pattern, true);
    return false;
}

bool MatchFilterList(const QString &Value, const QString &List, QChar Delim)
{
    // An unset filter matches nothing, not even an empty Value.
    if (List.isEmpty())
        return false;
    // "5;6 " trims to "5;6", gets a closing ';', and splits into "5", "6" and "". The last part is
    // removed. "5;;6" keeps an empty middle field that only an empty Value matches.
    QString L = TrimStr(List);
    if (!L.endsWith(Delim))
        L += Delim;
    QStringList fields = L.split(Delim);
    fields.removeLast(); // the empty text after the closing delimiter
    for (const QString &field : fields)
        if (MatchFilterItem(Value, field))
            return true;
    return false;
}

QString GetFixMark(const QString &ASDJahrgang, const QString &Klasse, const QString &FachBez,
                   const QString &KurzBez, const tLAPara &LAPara)
{
    // One matching filter is enough; the later filters are then not checked.
    if (MatchFilterList(ASDJahrgang, LAPara.JGFilter, u';') ||
        MatchFilterList(Klasse, LAPara.KlassenFilter, u';') ||
        MatchFilterList(FachBez, LAPara.FaecherFilter, u';') ||
        MatchFilterList(KurzBez, LAPara.KurseFilter, u';'))
        return QStringLiteral("x");
    return QString();
}

void LoadKompetenzen(const QString &FN, int JG)
{
    // Other year groups are ignored, so no list outside 5 to 10 is indexed.
    if (JG < 5 || JG > 10)
        return;
    LoadCatalogue(FN, JQVDat.slKompetenzen[JG], JQVDat.KDel);
}

void LoadASVBem(const QString &FN)
{
    LoadCatalogue(FN, JQVDat.slASVBem, JQVDat.ADel);
}

bool HasKompetenzen(int JG, const QString &Fach)
{
    if (JG < 5 || JG > 10)
        return false;
    // The loaded lines always use KDel: loading put it in place of every ';'. Guessing the
    // separator from the first line would pick ',' for a line whose text holds commas.
    const QString del(JQVDat.KDel);
    // Field 2 of each line is the subject, and the first exact match ends the search.
    for (const QString &line : JQVDat.slKompetenzen[JG])
        if (GetToken(2, del, line) == Fach)
            return true;
    return false;
}

namespace {

bool isSpalte(int ACol, tLDSpalteId Id)
{
    return ACol == LDSpaltenIndex(JQVDat.Spalten, Id);
}

} // namespace

bool IsNotenCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::Noten);
}
bool IsPunkteCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::Punkte);
}
bool IsFSCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::FS);
}
bool IsuFSCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::uFS);
}
bool IsFehlstdCol(int ACol)
{
    return IsFSCol(ACol) || IsuFSCol(ACol);
}
bool IsMCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::M);
}
bool IsZuwCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::Zuw);
}
bool IsKompCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::Komp);
}
bool IsFBCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::FB);
}
bool IsFixCol(int ACol)
{
    return isSpalte(ACol, tLDSpalteId::Fix);
}
bool IsTLNCol(int ACol)
{
    // The TL columns are not in the column table. Their indexes come from the lists in
    // JQVDat.Spalten.
    return JQVDat.Spalten.TLNs.contains(ACol);
}
bool IsTLBCol(int ACol)
{
    return JQVDat.Spalten.TLBs.contains(ACol);
}
bool IsTLCol(int ACol)
{
    return IsTLNCol(ACol) || IsTLBCol(ACol);
}

bool ConfirmDelete(const QString &Msg)
{
    // Without the setting, every deletion goes ahead without a question. No and Cancel both return
    // false.
    if (!JQVDat.LoeschenBestaetigen)
        return true;
    return ShowMsg(Msg, MsgKind::Question, MsgButton::YesNoCancel) == MsgResult::Yes;
}

QString GetSchuelerInfoText(const QString &Klasse, const QString &Name, const QString &Fach,
                            const QString &Kurs, bool MitFach, bool MitKurs)
{
    // The class "5a", the name "Muster, Max" and the subject "D" with MitFach give "Schüler: 5a
    // Muster, Max, Fach: D: ". The subject is added even when empty; the course is added only when
    // it is not empty.
    QString r = QStringLiteral("Schüler: ") + Klasse + u' ' + Name;
    if (MitFach)
        r += QStringLiteral(", Fach: ") + Fach;
    if (MitKurs && !Kurs.isEmpty())
        r += QStringLiteral(", Kurs: ") + Kurs;
    return r + QStringLiteral(": ");
}

QString KursAnzeige(const tLeistung &L)
{
    // Kursartkrz "AGGT" with an empty KurzBez and FachBez "Sport" gives "_Sport". An AGGT row that
    // has a KurzBez shows that KurzBez.
    if (L.Kursartkrz == QLatin1String("AGGT") && L.KurzBez.isEmpty())
        return u'_' + L.FachBez;
    return L.KurzBez;
}

bool GetSchuelerFromLeistung(int Index, tVestraSchueler &Schueler)
{
    // Clearing first means a false return leaves no data from an earlier pupil.
    Schueler = tVestraSchueler{};
    if (Index < 0 || Index >= JQVDat.lstLeistungen.size())
        return false;
    const tLeistung &l = JQVDat.lstLeistungen.at(Index);
    Schueler.VorNachName = l.VorNachName;
    // Surname and first name come from splitting VorNachName at ", ", while the class teacher's
    // record below stores them separately.
    Schueler.NachName = TextBefore(QStringLiteral(", "), l.VorNachName, true);
    Schueler.Vorname = TextAfter(QStringLiteral(", "), l.VorNachName, true);
    Schueler.Klasse = l.Klasse;
    Schueler.GU_ID = l.S_GUID;
    Schueler.Geschlecht = l.Geschlecht;
    Schueler.ASDJahrgang = l.ASDJahrgang;
    return true;
}

bool GetSchuelerFromKSchueler(const QString &S_GUID, tVestraSchueler &Schueler)
{
    Schueler = tVestraSchueler{};
    const auto it = JQVDat.dicKSchueler.constFind(S_GUID);
    if (it == JQVDat.dicKSchueler.constEnd())
        return false;
    Schueler.VorNachName = it->VorNachName;
    Schueler.NachName = it->Nachname;
    Schueler.Vorname = it->Vorname;
    Schueler.Klasse = it->Klasse;
    Schueler.GU_ID = S_GUID;
    Schueler.Geschlecht = it->Geschlecht;
    Schueler.ASDJahrgang = it->ASDJahrgang;
    return true;
}

QString GetLAText()
{
    const int SJ = JQVDat.LAPara.SchulJahr;
    const int A = JQVDat.LAPara.Abschnitt;
    // The second part is SJ - 1999, which is the following year's number less 2000. With a
    // SchulJahr of 2000 or less, or a section outside 1 to 4, the text is "<undefiniert>".
    if (SJ > 2000 && A >= 1 && A <= 4)
        return QStringLiteral("Schuljahr: %1/%2: %3. Abschnitt").arg(SJ).arg(SJ - 1999).arg(A);
    return QStringLiteral("<undefiniert>");
}

QString GetNotendateiText()
{
    const QString &FN = JQVDat.NotenDateiFN;
    // A file is named with its time only while it is open. After it was closed its name stays
    // for the next opening; a packed file then lies again under the name it was opened as, so
    // only a file missing under both names is reported as not found.
    const bool Exists = FileExists(FN);
    if (JQVDat.IsOpenDBGVQ && Exists)
        return QStringLiteral("Notendatei: ") + FN + QStringLiteral(" vom ") + FileDateTimeStr(FN);
    // When the name is set but the file is missing, "nicht gefunden" is shown while the file is
    // open, or while closed if the file under GVQFileModus.FN is missing too. A closed file whose
    // GVQFileModus.FN exists, or an empty name, gives "nicht festgelegt".
    if (!FN.isEmpty() && !Exists && (JQVDat.IsOpenDBGVQ || !FileExists(JQVDat.GVQFileModus.FN)))
        return QStringLiteral("Notendatei ") + FN + QStringLiteral(" nicht gefunden");
    return QStringLiteral("Notendatei nicht festgelegt");
}
