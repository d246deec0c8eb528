/*
 * Builds once, on first use, the table of columns that the grade grid and the import grid show,
 * and answers lookups against it. An entry holds a column's header and codes, its fixed position
 * in each grid (-1 for none), and the tSpalten field with its current grid index. It also holds
 * the tLeistung member or derived kind its cells show, and its display setting, alignment and
 * sorting. LDSpalte indexes the table by int(Id), so entries are appended in tLDSpalteId order.
 * TLDZellInhalt::Abgeleitet turns an entry and a grade row into a cell text, keeping derived texts
 * in its own members.
 */
#include "core/LDSpalten.h"

#include "core/JQV_Utils.h"

namespace {

using Id = tLDSpalteId;
using Inhalt = tLDInhalt;
using grid::SortKind;

constexpr Qt::Alignment Rechts = Qt::AlignRight;
constexpr Qt::Alignment Mitte = Qt::AlignHCenter;

QList<tLDSpalte> buildTable()
{
    // Builds a plain text column. Callers then set their own content kind, sorting, alignment,
    // display setting and import field.
    auto text = [](Id id, const QString &header, QStringList codes, int gridPos, int importPos,
                   int tSpalten::*feld, QString tLeistung::*member) {
        tLDSpalte s;
        s.Id = id;
        s.Header = header;
        s.Codes = std::move(codes);
        s.GridPos = gridPos;
        s.ImportPos = importPos;
        s.Feld = feld;
        s.Inhalt = Inhalt::Text;
        s.Text = member;
        return s;
    };
    QList<tLDSpalte> t;

    // The row number has no codes, no import position, no position field and no member, so its
    // text comes from Abgeleitet as Index + 1.
    tLDSpalte nummer = text(Id::Nummer, QStringLiteral("#"), {}, 0, -1, nullptr, nullptr);
    nummer.Inhalt = Inhalt::Nummer;
    nummer.Sortierung = SortKind::Numeric;
    nummer.Ausrichtung = Rechts;
    t.append(nummer);

    tLDSpalte klasse =
        text(Id::Klasse, QStringLiteral("Klasse"), QStringList{QStringLiteral("K"), QStringLiteral("Kl")}, 1,
             1, &tSpalten::Klasse, &tLeistung::Klasse);
    klasse.ImportFeld = &TLDImportRow::Klasse;
    // The import grid right-aligns the column it builds second.
    klasse.ImportAusrichtung = Rechts;
    t.append(klasse);

    tLDSpalte name = text(Id::VNName, QStringLiteral("Name"), QStringList{QStringLiteral("N")}, 2, 2,
                          &tSpalten::VNName, &tLeistung::VorNachName);
    // "Na" is known only to the import lookup, while "N" is known to both lookups.
    name.ImportCodes = QStringList{QStringLiteral("Na")};
    name.ImportFeld = &TLDImportRow::Name;
    t.append(name);

    tLDSpalte fach =
        text(Id::Fach, QStringLiteral("Fach"), QStringList{QStringLiteral("F"), QStringLiteral("Fa")}, 3, 3,
             &tSpalten::Fach, &tLeistung::FachBez);
    fach.ImportFeld = &TLDImportRow::Fach;
    t.append(fach);

    tLDSpalte kurs = text(Id::Kurs, QStringLiteral("Kurs"), QStringList{QStringLiteral("Ku")}, 4, 4,
                          &tSpalten::Kurs, &tLeistung::KurzBez);
    kurs.Inhalt = Inhalt::Kurs;
    // A column with a display setting is shown only while that flag of TJQVDat is true, as checked
    // by LDSpalteAnzeigen.
    kurs.Anzeigen = &TJQVDat::KursSpalteAnzeigen;
    kurs.ImportFeld = &TLDImportRow::Kurs;
    t.append(kurs);

    tLDSpalte art =
        text(Id::Art, QStringLiteral("Art"), QStringList{QStringLiteral("KA"), QStringLiteral("A")}, 5, 5,
             &tSpalten::Art, &tLeistung::Kursartkrz);
    art.Anzeigen = &TJQVDat::KursArtSpalteAnzeigen;
    art.ImportFeld = &TLDImportRow::Art;
    t.append(art);

    tLDSpalte note = text(Id::Noten, QStringLiteral("Note"), QStringList{QStringLiteral("No")}, 6, 6,
                          &tSpalten::Noten, &tLeistung::NotenKrz);
    note.Sortierung = SortKind::Numeric;
    note.ImportFeld = &TLDImportRow::Note;
    t.append(note);

    tLDSpalte punkte =
        text(Id::Punkte, QStringLiteral("Pkte."), QStringList{QStringLiteral("Pk"), QStringLiteral("P")}, 7,
             7, &tSpalten::Punkte, &tLeistung::Punkte);
    punkte.Anzeigen = &TJQVDat::PunktSpalteAnzeigen;
    punkte.Sortierung = SortKind::Numeric;
    punkte.Ausrichtung = Rechts;
    punkte.ImportAusrichtung = Rechts;
    punkte.ImportFeld = &TLDImportRow::Punkte;
    t.append(punkte);

    // FS has no codes, so LDSpalteCode gives its header "FS".
    tLDSpalte fs = text(Id::FS, QStringLiteral("FS"), {}, 8, 8, &tSpalten::FS, &tLeistung::FehlStd);
    fs.Anzeigen = &TJQVDat::FSSpaltenAnzeigen;
    fs.Sortierung = SortKind::Numeric;
    fs.ImportSortierung = SortKind::Numeric;
    fs.Ausrichtung = Rechts;
    fs.ImportAusrichtung = Rechts;
    fs.ImportFeld = &TLDImportRow::FS;
    t.append(fs);

    tLDSpalte ufs = text(Id::uFS, QStringLiteral("uFS"), QStringList{QStringLiteral("uF")}, 9, 9,
                         &tSpalten::uFS, &tLeistung::uFehlStd);
    ufs.Anzeigen = &TJQVDat::FSSpaltenAnzeigen;
    ufs.Sortierung = SortKind::Numeric;
    ufs.ImportSortierung = SortKind::Numeric;
    ufs.Ausrichtung = Rechts;
    ufs.ImportAusrichtung = Rechts;
    ufs.ImportFeld = &TLDImportRow::uFS;
    t.append(ufs);

    // M, Zuw, FB, Fix, KF and Komp have import position -1 and no import field, so the import grid
    // does not show them.
    tLDSpalte m = text(Id::M, QStringLiteral("M."), QStringList{QStringLiteral("M"), QStringLiteral("W")}, 10,
                       -1, &tSpalten::M, &tLeistung::Warnung);
    m.Anzeigen = &TJQVDat::MSpalteAnzeigen;
    m.Ausrichtung = Mitte;
    t.append(m);

    tLDSpalte zuw =
        text(Id::Zuw, QStringLiteral("Zuw."), QStringList{QStringLiteral("Zuw"), QStringLiteral("Z")}, 11, -1,
             &tSpalten::Zuw, &tLeistung::Zuweisung);
    zuw.Anzeigen = &TJQVDat::ZuwSpalteAnzeigen;
    t.append(zuw);

    tLDSpalte fb = text(Id::FB, QStringLiteral("Fachbezogene Bemerkung"), QStringList{QStringLiteral("FB")},
                        12, -1, &tSpalten::FB, &tLeistung::Lernentw);
    fb.Anzeigen = &TJQVDat::FachBemSpalteAnzeigen;
    t.append(fb);

    tLDSpalte fix = text(Id::Fix, QStringLiteral("Fx."), QStringList{QStringLiteral("Fx")}, 13, -1,
                         &tSpalten::Fix, nullptr);
    fix.Inhalt = Inhalt::FixMarke;
    fix.Anzeigen = &TJQVDat::FixSpalteAnzeigen;
    fix.Ausrichtung = Mitte;
    t.append(fix);

    // KF shares its display setting with Komp and shows "J" when the year group's catalogue has
    // the row's subject.
    tLDSpalte kf = text(Id::KF, QStringLiteral("KF"), {}, 14, -1, &tSpalten::KF, nullptr);
    kf.Inhalt = Inhalt::Kompetenzen;
    kf.Anzeigen = &TJQVDat::KompSpalteAnzeigen;
    kf.Ausrichtung = Mitte;
    t.append(kf);

    // The competences column holds the same stored text as the subject remark; each has its own
    // setting.
    tLDSpalte komp =
        text(Id::Komp, QStringLiteral("Komp."), QStringList{QStringLiteral("Ko"), QStringLiteral("Kom")}, 15,
             -1, &tSpalten::Komp, &tLeistung::Lernentw);
    komp.Anzeigen = &TJQVDat::KompSpalteAnzeigen;
    t.append(komp);

    // The hidden ID column shows the row's 0-based index, one less than the visible number in the
    // "#" column.
    tLDSpalte id = text(Id::ID, QStringLiteral("ID"), {}, 16, 11, &tSpalten::ID, nullptr);
    id.Inhalt = Inhalt::Index;
    id.Verborgen = true;
    id.ImportEigen = true;
    t.append(id);

    tLDSpalte jg = text(Id::JG, QStringLiteral("JG"), {}, 17, -1, &tSpalten::JG, &tLeistung::ASDJahrgang);
    jg.Verborgen = true;
    t.append(jg);

    // The two marks shown as a cross, centred, under one display setting.
    auto kreuz = [&](Id id, const QString &header, int grid, int tSpalten::*field, bool tLeistung::*mark) {
        tLDSpalte k = text(id, header, {}, grid, -1, field, nullptr);
        k.Inhalt = Inhalt::Kreuz;
        k.Kreuz = mark;
        k.Anzeigen = &TJQVDat::AOSFZdLAnzeigen;
        k.Ausrichtung = Mitte;
        t.append(k);
    };
    kreuz(Id::AOSF, QStringLiteral("AOSF"), 18, &tSpalten::AOSF, &tLeistung::AOSF);
    kreuz(Id::ZdL, QStringLiteral("ZdL"), 19, &tSpalten::ZdL, &tLeistung::ZDL);

    // The import's check boxes, and the outcome of checking and taking over a row.
    tLDSpalte markierung = text(Id::Markierung, QStringLiteral(""), {}, -1, 0, nullptr, nullptr);
    markierung.Inhalt = Inhalt::Keiner;
    markierung.ImportAusrichtung = Mitte;
    markierung.ImportEigen = true;
    t.append(markierung);

    tLDSpalte hinweis = text(Id::Hinweis, QStringLiteral("Hinweis"), QStringList{QStringLiteral("H")}, -1, 10,
                             nullptr, nullptr);
    hinweis.Inhalt = Inhalt::Keiner;
    hinweis.ImportEigen = true;
    t.append(hinweis);

    return t;
}

// The header each code stands for, made once from the table: the import looks its columns up
// for every row it checks.
QHash<QString, QString> codeHeaders(bool Import)
{
    // No two entries share a code, so the order of insertion does not change the map.
    QHash<QString, QString> h;
    for (const tLDSpalte &s : LDSpalten()) {
        for (const QString &code : s.Codes)
            h.insert(code, s.Header);
        if (Import)
            for (const QString &code : s.ImportCodes)
                h.insert(code, s.Header);
    }
    return h;
}

// The digits of a number not below 0, as QString::number writes them, without its general
// formatting: a load numbers every row twice.
QString decimal(int n)
{
    // Ten places hold any non-negative int, as 2147483647 has ten digits. The do-while writes at
    // least one digit, so 0 gives "0". For 42, the digits are written right to left: "2", then
    // "4", ending at position 8 with length 2.
    char16_t digits[10];
    int at = 10;
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    return QString(reinterpret_cast<const QChar *>(digits + at), 10 - at);
}

// Headers are placed by position and gaps stay empty. The grid positions 0 to 19 give 20 headers,
// and the import positions 0 to 11 give 12 headers.
QStringList headers(int tLDSpalte::*Pos)
{
    QStringList h;
    for (const tLDSpalte &s : LDSpalten())
        if (s.*Pos >= 0) {
            if (h.size() <= s.*Pos)
                h.resize(s.*Pos + 1);
            h[s.*Pos] = s.Header;
        }
    return h;
}

// The fixed texts a cell may show, handed out by reference.
const QString leer;
const QString kreuz = QStringLiteral("x");
const QString ja = QStringLiteral("J");

} // namespace

const QList<tLDSpalte> &LDSpalten()
{
    static const QList<tLDSpalte> table = buildTable();
    return table;
}

const tLDSpalte &LDSpalte(tLDSpalteId Id)
{
    // The enum value is the table index; there is no range check.
    return LDSpalten()[int(Id)];
}

QString LDGridHeaderOfCode(const QString &Code)
{
    static const QHash<QString, QString> codes = codeHeaders(false);
    // An unknown code comes back unchanged, so "XY" gives "XY". "Na" gives "Name" only in
    // LDImportHeaderOfCode.
    return codes.value(Code, Code);
}

QString LDImportHeaderOfCode(const QString &Code)
{
    static const QHash<QString, QString> codes = codeHeaders(true);
    return codes.value(Code, Code);
}

QStringList LDGridHeaders()
{
    return headers(&tLDSpalte::GridPos);
}

QStringList LDImportHeaders()
{
    return headers(&tLDSpalte::ImportPos);
}

QString LDSpalteCode(const tLDSpalte &S)
{
    // Klasse gives "K", and a column without codes gives its header.
    return S.Codes.isEmpty() ? S.Header : S.Codes.first();
}

int LDSpaltenIndex(const tSpalten &Spalten, tLDSpalteId Id)
{
    const tLDSpalte &s = LDSpalte(Id);
    // The position field holds the column's current grid index. A column without such a field
    // gives -1.
    return s.Feld ? Spalten.*s.Feld : -1;
}

const tLDSpalte *LDGridSpalteAt(const tSpalten &Spalten, int Col)
{
    // The row number is built first and stays there: fixed columns do not move.
    const tLDSpalte &nummer = LDSpalte(tLDSpalteId::Nummer);
    // The row number has no position field, so the loop below could never find it; its fixed
    // GridPos is used instead.
    if (Col == nummer.GridPos)
        return &nummer;
    for (const tLDSpalte &s : LDSpalten())
        if (s.Feld && Spalten.*s.Feld == Col)
            return &s;
    return nullptr;
}

bool LDSpalteAnzeigen(const tLDSpalte &S, const TJQVDat &State)
{
    // Verborgen overrides any setting. An entry without a setting is always shown.
    if (S.Verborgen)
        return false;
    return !S.Anzeigen || State.*S.Anzeigen;
}

const QString &TLDZellInhalt::Abgeleitet(const tLDSpalte &S, const tLeistung &L, int Index)
{
    switch (S.Inhalt) {
    case tLDInhalt::Text:
        // The reference points into L and is valid only as long as L is.
        return L.*S.Text;
    case tLDInhalt::Kreuz:
        return L.*S.Kreuz ? kreuz : leer;
    case tLDInhalt::Nummer:
        // m_text is reused, so a reference returned for a derived text changes on this object's
        // next derived call. Callers copy the text first if they need to keep it.
        m_text = decimal(Index + 1);
        return m_text;
    case tLDInhalt::Index:
        m_text = decimal(Index);
        return m_text;
    case tLDInhalt::Kurs:
        // A course taught to the whole group has no course name of its own.
        if (!m_mitFach)
            return L.KurzBez;
        m_text = KursAnzeige(L);
        return m_text;
    case tLDInhalt::FixMarke:
        // The mark is computed again on every call from the current JQVDat.LAPara.
        m_text = GetFixMark(L.ASDJahrgang, L.Klasse, L.FachBez, L.KurzBez, JQVDat.LAPara);
        return m_text;
    case tLDInhalt::Kompetenzen: {
        bool isNum = false;
        // A year group that is not a number, such as "EF", becomes 0. HasKompetenzen rejects 0, so
        // such rows show an empty cell, stored under the key (0, subject).
        int jg = L.ASDJahrgang.toInt(&isNum);
        if (!isNum)
            jg = 0;
        // Looked up in the year group's catalogue once per year group and subject.
        const std::pair<int, QString> key(jg, L.FachBez);
        auto it = m_kompetenzen.constFind(key);
        if (it == m_kompetenzen.cend())
            it = m_kompetenzen.insert(key, HasKompetenzen(jg, L.FachBez));
        return it.value() ? ja : leer;
    }
    case tLDInhalt::Keiner:
        // Columns of kind Keiner get the empty text here.
        break;
    }
    return leer;
}
