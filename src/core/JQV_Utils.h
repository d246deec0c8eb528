#pragma once

// Rules and helpers that the main window, the import, the grade keypad and the class-teacher
// dialog share: year groups, grades and points, the fixed mark, the competence and
// behaviour-remark catalogues, which grid column a column index is, the deletion question,
// the pupil of a row, and the status texts. They keep no state; they read JQVDat.

#include "core/ctv.h"

#include <QString>

// Year-group codes are numbers as text up to 13, or "EF", "Q1", "Q2" for the upper phases.
bool IsOberstufe(const QString &ASDJahrgang);
bool IsSekI(const QString &ASDJahrgang);

// The points of a grade and the grade of a points value, both from JQVDat.slNoten
// (entries Krz, Bezeichnung, Zeugnisnotenbez, Punkte).
QString GetPunkteFromNote(const QString &NotenKrz);
QString GetNoteFromPunkte(const QString &Punkte);
// The entry of List (a points list: the key is field 1) whose key is the same whole number as
// Value, so that "7" finds "07" as spreadsheets save it; -1 when Value or no key is a number of
// digits only.
int IndexOfPunkteZahl(const QString &Value, const QStringList &List);

// S in double quotes; empty for an empty S.
QString AddQuotes(const QString &S);

// The fixed mark: "x" when the row's year group, class, subject or course matches the
// corresponding ';'-separated filter of the school-term parameters, else empty. Filter items
// match exactly or, when they hold '*' or '?', as a case-sensitive wildcard pattern.
bool MatchFilterItem(const QString &Value, const QString &Pattern);
bool MatchFilterList(const QString &Value, const QString &List, QChar Delim);
QString GetFixMark(const QString &ASDJahrgang, const QString &Klasse, const QString &FachBez,
                   const QString &KurzBez, const tLAPara &LAPara);

// The catalogues in the "Ini/" folder, ';'-separated text (a byte-order mark selects UTF-8 or
// UTF-16, without one Windows-1252; lines end with CR LF, LF or CR). Empty lines and lines
// starting with ';' are dropped; in the others every ';' becomes KDel (competences) or ADel
// (behaviour remarks). A missing file leaves its list empty.
void LoadKompetenzen(const QString &FN, int JG);
void LoadASVBem(const QString &FN);
// Whether the competence catalogue of year group JG has a line for subject Fach (its second
// field, exact and case-sensitive).
bool HasKompetenzen(int JG, const QString &Fach);

// Which column of the grade grid a column index is, by JQVDat.Spalten and the column table
// (core/LDSpalten).
bool IsNotenCol(int ACol);
bool IsPunkteCol(int ACol);
bool IsFSCol(int ACol);
bool IsuFSCol(int ACol);
bool IsFehlstdCol(int ACol);
bool IsMCol(int ACol);
bool IsZuwCol(int ACol);
bool IsKompCol(int ACol);
bool IsFBCol(int ACol);
bool IsFixCol(int ACol);
bool IsTLNCol(int ACol);
bool IsTLBCol(int ACol);
bool IsTLCol(int ACol);

// The one deletion question of the program: asked (Yes, No, Cancel) only when
// JQVDat.LoeschenBestaetigen is set; true only on Yes.
bool ConfirmDelete(const QString &Msg);

// The pupil of grade row Index of lstLeistungen, or of the class teacher's pupil S_GUID.
// Schueler is cleared first; false when there is no such row or pupil.
bool GetSchuelerFromLeistung(int Index, tVestraSchueler &Schueler);
bool GetSchuelerFromKSchueler(const QString &S_GUID, tVestraSchueler &Schueler);

// The row text that heads the protocol lines and messages of a grade row: "Schüler: " + class +
// " " + name, with MitFach ", Fach: " + subject, with MitKurs and a course ", Kurs: " + course,
// and last ": ".
QString GetSchuelerInfoText(const QString &Klasse, const QString &Name, const QString &Fach,
                            const QString &Kurs, bool MitFach, bool MitKurs);
// The course the grade grid shows for a grade row: a course taught to the whole group (AGGT)
// has no course name of its own and shows "_" + its subject.
QString KursAnzeige(const tLeistung &L);

// Status-bar texts: the school year and section, and the grade file.
QString GetLAText();
QString GetNotendateiText();
