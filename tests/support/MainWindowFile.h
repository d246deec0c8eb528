#pragma once

// A started main window on a small grade file, for the tests of the grade grid's display,
// filters and learning groups:
//
//   MainWindowFile f;                                  // its own data folder
//   f.rows = {{"5a", "Abel, Bert", "D", "", "3"}, ...}; // class, name, subject, course, grade, ...
//   auto w = f.open();                                  // started, the file loaded
//   ...
//   f.close(w);

#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "support/TestProgram.h"

#include <QList>
#include <QString>

#include <memory>

struct GradeRowSpec {
    GradeRowSpec(const QString &K, const QString &N, const QString &F, const QString &U, const QString &G,
                 const QString &J = QStringLiteral("05"))
        : Klasse(K), Name(N), Fach(F), Kurs(U), Note(G), JG(J)
    {
    }
    QString Klasse;
    QString Name;
    QString Fach;
    QString Kurs;
    QString Note;
    QString JG;
    QString Punkte;
    QString Warnung;
    QString Lernentw;
};

class MainWindowFile {
public:
    MainWindowFile();
    ~MainWindowFile();

    QList<GradeRowSpec> rows;
    // Partial-grade kinds "Test" (3) and "Referat" (7), none of them given for any row.
    bool withKinds = false;

    // Every column shown (ID and JG stay hidden, as the loading hides them).
    static void showAllColumns();
    // A fresh program state and a started window, without a file.
    std::unique_ptr<TFJQV> start();
    // start(), then the grade file of rows loaded.
    std::unique_ptr<TFJQV> open();
    static void close(std::unique_ptr<TFJQV> &w);
    QString path() const { return m_program.dir.path(); }

private:
    TestProgram m_program; // its folder and the installed data module
    int m_files = 0;
};
