#pragma once

// The columns of the grade grid and of the import grid, one table row per column: its header,
// the codes that stand for it, its field in tSpalten, what a data cell shows, the setting that
// shows it, how it sorts and how it is aligned. Both grids find a column by its header text
// (the teacher may move columns), so the header is a column's identity: the grid builds its
// header row from this table, and every other question about a column comes back here.

#include "core/ctv.h"
#include "platform/grid/GridTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The columns, in the grade grid's build order; the import-only ones last.
enum class tLDSpalteId {
    Nummer,
    Klasse,
    VNName,
    Fach,
    Kurs,
    Art,
    Noten,
    Punkte,
    FS,
    uFS,
    M,
    Zuw,
    FB,
    Fix,
    KF,
    Komp,
    ID,
    JG,
    AOSF,
    ZdL,
    Markierung,
    Hinweis,
};

// One row of the import grid as read from an import file: the values of the columns the
// table fills from it (tLDSpalte::ImportFeld).
struct TLDImportRow {
    QString Klasse;
    QString Name;
    QString Fach;
    QString Kurs;
    QString Art;
    QString Note;
    QString Punkte;
    QString FS;
    QString uFS;

    bool operator==(const TLDImportRow &) const = default;
};

// What a data cell of the grade grid shows of its grade row.
enum class tLDInhalt {
    Text,        // the text member `Text` of the row
    Kreuz,       // "x" when the flag member `Kreuz` of the row is set
    Nummer,      // the grid row's number
    Index,       // the row's index in lstLeistungen, the one link from a grid row to its data
    Kurs,        // the course as KursAnzeige gives it (only when the grid has a "Fach" column)
    FixMarke,    // GetFixMark of the row
    Kompetenzen, // "J" when the year group's catalogue has competences for the subject
    Keiner,      // not a column of the grade grid
};

struct tLDSpalte {
    tLDSpalteId Id;
    QString Header;
    // Codes that stand for Header in both grids; the first is the one InitSpalten uses. A
    // column without codes is found by its header itself.
    QStringList Codes;
    // Codes only the import knows.
    QStringList ImportCodes;
    // Place in each grid's build order, -1 when the grid has no such column.
    int GridPos = -1;
    int ImportPos = -1;
    // The column's field of JQVDat.Spalten; null for the row number, which stays at index 0,
    // and for the import's own columns.
    int tSpalten::*Feld = nullptr;
    // What a data cell of the grade grid shows, with the grade row's text or flag it reads.
    tLDInhalt Inhalt = tLDInhalt::Keiner;
    QString tLeistung::*Text = nullptr;
    bool tLeistung::*Kreuz = nullptr;
    // A key column the teacher never sees; otherwise the display setting that shows the column
    // (null: always shown).
    bool Verborgen = false;
    bool TJQVDat::*Anzeigen = nullptr;
    // What fills the column's cells in the import grid: the value of a row read from a file, or
    // the import itself (its check boxes, the outcome of its check, the grade row it found).
    // Every column of the import grid has one or the other, or it would stay empty.
    QString TLDImportRow::*ImportFeld = nullptr;
    bool ImportEigen = false;
    grid::SortKind Sortierung = grid::SortKind::Text;
    grid::SortKind ImportSortierung = grid::SortKind::Text;
    // Horizontal alignment in each grid; cells are always centred vertically.
    Qt::Alignment Ausrichtung = Qt::AlignLeft;
    Qt::Alignment ImportAusrichtung = Qt::AlignLeft;
};

// The whole table, indexed by tLDSpalteId.
const QList<tLDSpalte> &LDSpalten();
const tLDSpalte &LDSpalte(tLDSpalteId Id);

// The header text a code stands for in the grade grid and in the import grid; a code that
// stands for no header is taken as the header itself.
QString LDGridHeaderOfCode(const QString &Code);
QString LDImportHeaderOfCode(const QString &Code);

// The header rows of the two grids in their build order.
QStringList LDGridHeaders();
QStringList LDImportHeaders();

// The column index of a named field in Spalten; -1 for the row number column and for a column
// the grade grid does not have.
int LDSpaltenIndex(const tSpalten &Spalten, tLDSpalteId Id);

// The code InitSpalten finds a column by: its first code, or its header when it has none.
QString LDSpalteCode(const tLDSpalte &S);

// Sets every named field of Spalten to GetSpalte of the column's code (LDSpalteCode); TLNs and
// TLBs are left alone.
template <typename Finder> void LDSpaltenSetzen(tSpalten &Spalten, const Finder &GetSpalte)
{
    for (const tLDSpalte &s : LDSpalten())
        if (s.Feld)
            Spalten.*s.Feld = GetSpalte(LDSpalteCode(s));
}

// The table row of the grade grid's column Col by Spalten; null for a partial-grade column and
// for a column no field names.
const tLDSpalte *LDGridSpalteAt(const tSpalten &Spalten, int Col);

// Whether the grade grid shows a column by the display settings of State.
bool LDSpalteAnzeigen(const tLDSpalte &S, const TJQVDat &State);

// What the data cells of the grade grid show of the grade rows, column by column (tLDSpalte's
// Inhalt). One object serves one fill of the grid: it keeps, for each year group and subject,
// whether the year group's catalogue has competences for it, which many rows share.
class TLDZellInhalt {
public:
    // MitFach: the grid has a "Fach" column; only then is a whole-group course shown by its
    // subject (KursAnzeige).
    explicit TLDZellInhalt(bool MitFach) : m_mitFach(MitFach) {}
    // The text of column S's cell for grade row L, the entry Index of lstLeistungen, which the
    // grid fills into its row Index + 1; empty for a column the grade grid does not fill. The
    // text is the row's own or one this object keeps, valid until the next call: a fill sets a
    // cell for every column of every row, most of them a text of the row, which is handed on
    // as it is.
    const QString &Text(const tLDSpalte &S, const tLeistung &L, int Index)
    {
        return S.Inhalt == tLDInhalt::Text ? L.*S.Text : Abgeleitet(S, L, Index);
    }

private:
    const QString &Abgeleitet(const tLDSpalte &S, const tLeistung &L, int Index);

    bool m_mitFach;
    QString m_text;
    QHash<std::pair<int, QString>, bool> m_kompetenzen;
};
