/*
 * Builds a small grade file in memory with fixtures::GradeFile, table by table: one user row, ten
 * grades, two partial-grade kinds, three partial grades and six grade rows. It then writes the
 * file to path and returns what GradeFile::write returns. The lambdas capture the fixture by
 * reference and only call add on it.
 */
#include "EntryGradeFile.h"

#include "fixtures/GradeFile.h"

#include <QDateTime>

namespace entryfile {

namespace {

// Grades 1 to 6 with the tendency "2+", and the marks "NB", "NE" and "AT", so that "N" is
// the start of two keys and "A" of one. Upper-stage grades carry points.
void addGrades(fixtures::GradeFile &f)
{
    // Sortierung follows call order: "1" gets 1, "2+" gets 2, and "AT" gets 10.
    int sort = 1;
    auto grade = [&](const char *krz, const char *punkte, const char *art) {
        f.add("Noten", {{"Krz", krz},
                        {"Bezeichnung", QString("Note ") + krz},
                        {"Zeugnisnotenbez", krz},
                        {"Punkte", punkte},
                        {"Sichtbar", "+"},
                        {"Art", art},
                        {"Sortierung", sort++}});
    };
    grade("1", "14", "N");
    // Only "2+" has Art "T"; every other grade is "N".
    grade("2+", "12", "T");
    grade("2", "11", "N");
    grade("3", "08", "N");
    grade("4", "05", "N");
    grade("5", "02", "N");
    grade("6", "00", "N");
    // Marks without points carry "--" in Punkte instead of a number.
    grade("NB", "--", "N");
    grade("NE", "--", "N");
    grade("AT", "--", "N");
}

} // namespace

QString write(const QString &path, int LehrerId)
{
    fixtures::GradeFile f;
    // Only Lehrer_ID depends on the caller; everything else in the user row is fixed.
    f.add("Users", {{"LoginName", "lehrer"},
                    {"Password", ""},
                    {"Schulform", "GY"},
                    {"ZuweisungErlaubt", "+"},
                    {"ZeigeFehlStd", "+"},
                    {"MahnungenSperren", "-"},
                    {"ZeigeErwNotenSI", "-"},
                    {"Lehrer_ID", LehrerId}});
    addGrades(f);
    f.add("Teilleistungsarten", {{"ID", 3}, {"Bezeichnung", "Test"}, {"Sortierung", 1}});
    f.add("Teilleistungsarten", {{"ID", 7}, {"Bezeichnung", "Referat"}, {"Sortierung", 2}});
    // Every partial grade gets Lehrer_ID 7, whatever LehrerId was passed, plus the same fixed
    // timestamp and Modifiziert false.
    auto tl = [&](int id, int art, int leistung, const char *note, const char *bem) {
        f.add("Teilleistungen", {{"ID", id},
                                 {"Art_ID", art},
                                 {"Leistung_ID", leistung},
                                 {"NotenKrz", note},
                                 {"Bemerkung", bem},
                                 {"Lehrer_ID", 7},
                                 {"Datum", QDateTime(QDate(2026, 3, 14), QTime(10, 30))},
                                 {"Modifiziert", false}});
    };
    // Leistung_ID ties a partial grade to a grade row: row 10 gets one "Test" (kind 3), and row 13
    // gets "Referat" (7) and "Test" (3); the kinds refer to the IDs added just above.
    tl(1, 3, 10, "1", "sauber gelöst");
    tl(2, 7, 13, "3", "");
    tl(3, 3, 13, "2", "");
    // S_GUID is built from the id, so row 10 gets "G10"; Zuweisung and Lernentw stay empty, and
    // every row is shown ("+") and unmodified.
    auto row = [&](int id, const char *klasse, const char *pupil, const char *fach, const char *kurs,
                   const char *art, const char *note, const char *punkte, const char *fs, const char *ufs,
                   const char *warnung, const char *jg) {
        f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                         {"Klasse", klasse},
                                         {"Name", pupil},
                                         {"FachBez", fach},
                                         {"KurzBez", kurs},
                                         {"Kursartkrz", art},
                                         {"NotenKrz", note},
                                         {"Punkte", punkte},
                                         {"FehlStd", fs},
                                         {"uFehlStd", ufs},
                                         {"Warnung", warnung},
                                         {"Zuweisung", ""},
                                         {"S_GUID", QString("G%1").arg(id)},
                                         {"Leistung_ID", id},
                                         {"ASDJahrgang", jg},
                                         {"Lernentw", ""},
                                         {"Modifiziert", false}});
    };
    // Rows are added in id order except that 16 comes before 14, so the order the grid shows is
    // not the insertion order.
    row(10, "5a", "Zett, Anna", "M", "", "PUK", "2", "11", "2", "0", "-", "05");
    // "E2" is not one of the keys addGrades adds.
    row(11, "5a", "Abel, Bert", "D", "", "AGGT", "E2", "", "0", "0", "-", "05");
    row(12, "5a", "Abel, Bert", "M", "", "PUK", "", "", "0", "0", "+", "05");
    row(13, "Q1", "Meier, Carla", "M", "M-LK1", "LK", "2", "11", "0", "0", "-", "Q1");
    row(16, "Q1", "Meier, Carla", "PH", "PH-GK1", "GK", "3", "08", "1", "0", "-", "Q1");
    // Row 14 has a grade but no points.
    row(14, "4b", "Klein, Dora", "SU", "", "PUK", "1", "", "6", "5", "-", "04");
    return f.write(path);
}

} // namespace entryfile
