#pragma once

// The one rule for the rating of a grade row: which grades or points a row accepts and how a
// value is stored (the key in the list's spelling, "7" as "07"), and which list of grades the
// row offers. The grade grid, quick entry, the keypad, the selection lists and the import ask
// it. It keeps no state; it reads the lists and the user row of JQVDat.

#include <QString>
#include <QStringList>

// What of a grade row the rule needs.
struct tVestraSchueler;

struct tBewertungsZeile {
    // The row's pupil was found; a row without one accepts nothing but an empty value.
    bool SchuelerGefunden = false;
    QString ASDJahrgang; // the pupil's year group
    QString Kursart;     // the row's kind of course ("AGGT" has a list of its own)
};

enum class tBewertungsFeld { Note, Punkte };

// How a value is matched to a key. Eingabe: as a teacher types it, in any case, or the
// beginning of exactly one key ("2" for "2+" when no other key begins so); the "AGGT" keys in
// any case. Datei: as a file brings it, a whole key only (in any case) and the "AGGT" keys
// exactly as spelled: a value that merely begins a key is no grade there.
enum class tBewertungsAbgleich { Eingabe, Datei };

// The list a row's grade or points are chosen from.
enum class tBewertungsListe {
    Keine,     // the row's pupil is not found
    AGGT,      // "E1", "E2", "E3", "NT"
    Reduziert, // JQVDat.slNoten2: a lower-school row while the extended grades are not shown
    Erweitert, // JQVDat.slNoten
    Punkte     // JQVDat.slPunkte
};

struct tBewertungsPruefung {
    bool Gueltig = false;
    QString Wert; // the value to store when Gueltig; an empty value stays empty
};

// The rating row of the grade row at LeistungIndex in lstLeistungen: its pupil (loaded into
// Schueler), year group and kind of course, all from the grade row itself, so what a grid shows
// of it (moved, hidden or sorted columns) never changes the rule.
tBewertungsZeile BewertungsZeileVon(int LeistungIndex, tVestraSchueler &Schueler);

// Which list the row's field takes its values from: "AGGT" rows always their four keys.
tBewertungsListe BewertungsListe(const tBewertungsZeile &Zeile, tBewertungsFeld Feld);
// The entries of that list (each key, ListSep and its texts); empty for Keine.
QStringList BewertungsEintraege(tBewertungsListe Liste);
// The four entries of an "AGGT" row, each key, ListSep and its description.
QStringList AggtNotenEintraege();

// Whether Wert (trimmed) is allowed in the row's field, and the value to store: empty values
// are allowed always; a row whose pupil is not found allows nothing else.
tBewertungsPruefung PruefeBewertung(const tBewertungsZeile &Zeile, tBewertungsFeld Feld, const QString &Wert,
                                    tBewertungsAbgleich Abgleich);
