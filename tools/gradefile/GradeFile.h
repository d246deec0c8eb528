#pragma once

// Grade files of the program's schema: the tables and columns the program reads and writes,
// made with our own Jet engine and filled with the rows given. The test fixtures and the demo
// data of `make run` are both built with it, so the schema exists once.
//
//   gradefile::GradeFile f;                        // full schema, no rows
//   f.add("Users", {{"LoginName", "lehrer"}});     // a QVariant() value is NULL
//   QString fn = f.write(dir.filePath("a.gvq"));   // database password of the build
//
// Column values are converted by the column's type: texts into text columns, numbers into
// number columns, bool into Boolean columns, double or QDateTime into date columns.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gradefile {

// Which optional tables and columns the file has.
struct GradeSchema {
    bool teilleistungen = true;            // table Teilleistungen
    bool teilleistungenModifiziert = true; // column Teilleistungen.Modifiziert
    bool foerdermassnahmen = true;         // table Foerdermassnahmen
    bool foerderSchuelerId = true;         // Foerdermassnahmen.Schueler_ID and its group of columns
    bool aosf = true;                      // column SchuelerLeistungsDaten.AOSF
    bool zieldifferentesLernen = true;     // column SchuelerLeistungsDaten.ZieldifferentesLernen
    bool usersLehrerId = true;             // column Users.Lehrer_ID
    bool usersUSPasswordHash = true;       // column Users.US_PasswordHash
    bool usersPasswordHash = true;         // column Users.PasswordHash
    bool numericAbsences = false;          // FehlStd as Double and uFehlStd as Long instead of text
    bool smallKopfnoten = false;           // Kopfnoten's grades and absences as Integer (16 bits)
    QStringList leaveOutTables;            // tables left out entirely (for broken files)
    QStringList leaveOutColumns;           // "Table.Column" left out (for broken files)
};

using Row = QList<QPair<QString, QVariant>>;

class GradeFile {
public:
    explicit GradeFile(const GradeSchema &schema = {});

    const GradeSchema &schema() const { return m_schema; }
    // Adds a row to a table of the schema; the rows are written in the order added.
    GradeFile &add(const QString &table, const Row &row);
    // Creates the file (which must not exist) and writes the rows. Returns path. The password
    // defaults to the build's database password. Throws jet::Error or db::Error on failure.
    QString write(const QString &path) const;
    QString write(const QString &path, const QString &password) const;

private:
    GradeSchema m_schema;
    QList<QPair<QString, Row>> m_rows;
};

// Adds the grades of the upper-school scale to table Noten: "1+" (15 points) down to "6" (0
// points), each grade its own word, in this order.
void addPunkteNoten(GradeFile &f);
// Adds the six whole grades "1" to "6" without points to table Noten, each its own word, in this
// order.
void addGanzeNoten(GradeFile &f);

} // namespace gradefile
