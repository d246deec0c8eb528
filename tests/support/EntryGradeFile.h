#pragma once

// A small grade file for grade entry through the main window, written by our engine:
//   - grades "1", "2+" (tendency), "2" .. "6" with points, and the marks "NB", "NE", "AT", so
//     that "N" begins two keys and "A" one;
//   - partial-grade kinds "Test" (3) and "Referat" (7);
//   - grade rows 10 (5a Zett, Sek I, grade "2", absences 2/0, partial grade "Test" 1 with a
//     remark), 11 (5a Abel, whole-group course "AGGT", "E2"), 12 (5a Abel, Sek I, no grade,
//     warning "+", no partial grade), 13 and 16 (Q1 Meier, upper stage, "2"/11 and "3"/08;
//     13 has both kinds), 14 (4b Klein, year 4, "1", absences 6/5);
//   - the user row allows assignments and absences and names teacher LehrerId.
// Shown in the grid in the order 14, 11, 12, 10, 13, 16.

#include <QString>

namespace entryfile {

QString write(const QString &path, int LehrerId = 42);

} // namespace entryfile
