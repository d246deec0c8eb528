#pragma once

#include "platform/grid/Grid.h"

#include <QString>

#include <functional>

// Fills g with a large school's grade rows under one header row: number, class, pupil and
// subject in the first four columns, the grade in gradeColumn and, in every column after it,
// what extra gives for (row, column).
inline void fillSampleGrades(grid::Grid &g, int rows, int cols, int gradeColumn,
                             const std::function<QString(int, int)> &extra)
{
    const char *subjects[] = {"D", "M", "E", "BI", "GE", "PH", "CH", "KU", "MU", "SP"};
    const char *grades[] = {"1", "2+", "2", "3-", "4", "5", "6", "E1", "NT", ""};
    g.beginUpdate();
    g.setColumnCount(cols);
    g.setRowCount(rows + 1);
    g.setFixedRows(1);
    for (int c = 0; c < cols; ++c)
        g.setCell(c, 0, QStringLiteral("Spalte %1").arg(c));
    for (int r = 1; r <= rows; ++r) {
        g.setCell(0, r, QString::number(r));
        g.setCell(1, r, QStringLiteral("%1%2").arg(5 + r % 6).arg(QChar(u'a' + r % 4)));
        g.setCell(2, r, QStringLiteral("Schüler%1, Vorname%2").arg(r * 7919 % rows).arg(r % 97));
        g.setCell(3, r, QString::fromLatin1(subjects[r % 10]));
        g.setCell(gradeColumn, r, QString::fromLatin1(grades[r % 10]));
        for (int c = gradeColumn + 1; c < cols; ++c)
            g.setCell(c, r, extra(r, c));
    }
    g.endUpdate();
}
