// The grade import on grade files of 2,000 and 20,000 rows, with a CSV that changes every row:
// how long reading, checking, taking over (the posts, without the commit) and the commit take.
// A benchmark, not a test: it prints figures and never fails.

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/dialogs/mLDImport.h"
#include "gradefile/GradeFile.h"
#include "platform/grid/Grid.h"
#include "shared/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Writes a grade file and a matching semicolon CSV into a temporary folder, opens the file and
// loads its lists into JQVDat, then drives the import dialog step by step: Einlesen, Pruefen, one
// UebernehmeRow for each checked grid row inside one group, and finally commitGroup, each timed
// apart with ms. The CSV names the same class, pupil and subject as each file row but gives
// another grade, so every row has a change to take over. main sets dmJQV to a live data module
// before run and clears it afterwards.
const char *const Grades[] = {"1", "2", "3", "4", "5", "6"};
// Points[g] belongs to Grades[g]; both are indexed together for the Noten table and for the grade
// rows.
const char *const Points[] = {"14", "11", "08", "05", "02", "00"};

QString className(int i)
{
    // Blocks of 100 rows share a letter and blocks of 600 a year: row 1234 gives year 5 + 2 = 7
    // and letter 'a' + 12 % 6 = 'a', so "7a".
    return QStringLiteral("%1%2").arg(5 + (i / 600) % 6).arg(QChar(u'a' + (i / 100) % 6));
}
QString pupil(int i)
{
    // Eight consecutive rows share one pupil, each with another subject F0 to F7 from subject().
    return QStringLiteral("Schüler%1, Vorname%1").arg(i / 8);
}
QString subject(int i)
{
    return QStringLiteral("F%1").arg(i % 8);
}

QString writeGradeFile(const QString &dir, int rows)
{
    gradefile::GradeFile f;
    f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}});
    for (int g = 0; g < 6; ++g)
        f.add("Noten", {{"Krz", Grades[g]},
                        {"Bezeichnung", Grades[g]},
                        {"Zeugnisnotenbez", Grades[g]},
                        {"Punkte", Points[g]},
                        {"Sichtbar", "+"},
                        {"Art", "N"},
                        {"Sortierung", g + 1}});
    for (int i = 0; i < rows; ++i)
        f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                         {"Klasse", className(i)},
                                         {"Name", pupil(i)},
                                         {"FachBez", subject(i)},
                                         {"KurzBez", ""},
                                         {"Kursartkrz", "PUK"},
                                         {"NotenKrz", Grades[i % 6]},
                                         {"Punkte", Points[i % 6]},
                                         {"FehlStd", "0"},
                                         {"uFehlStd", "0"},
                                         {"S_GUID", QStringLiteral("G%1").arg(i)},
                                         {"Leistung_ID", i + 1},
                                         {"ASDJahrgang", "07"},
                                         {"Lernentw", ""},
                                         {"Modifiziert", false}});
    return f.write(QDir(dir).filePath(QStringLiteral("bench%1.gvq").arg(rows)));
}

QString writeCsv(const QString &dir, int rows)
{
    QByteArray csv("Klasse;Name;Fach;Note;FS;uFS\r\n");
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral("%1;\"%2\";%3;%4;%5;1\r\n")
                   .arg(className(i), pupil(i), subject(i), QString::fromLatin1(Grades[(i + 1) % 6]))
                   .arg(2 + i % 5)
                   .toUtf8();
    const QString fn = QDir(dir).filePath(QStringLiteral("bench%1.csv").arg(rows));
    QFile f(fn);
    f.open(QIODevice::WriteOnly);
    f.write(csv);
    return fn;
}

// Returns the milliseconds since the last start or restart and restarts the timer, so consecutive
// calls give laps.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

void run(const QString &dir, int rows)
{
    QString fn = writeGradeFile(dir, rows);
    const QString csv = writeCsv(dir, rows);
    JQVDat = InitialJQVDat();
    // When the file cannot be opened, this size is skipped without any output.
    if (!dmJQV->OpenDBGVQ(fn))
        return;
    JQVDat.IsOpenDBGVQ = true;
    dmJQV->GetGVQUserDat(JQVDat.GVQUserDat);
    GetNotenList(dmJQV->conGVQ, true, JQVDat.slNoten);
    GetNotenList(dmJQV->conGVQ, false, JQVDat.slNoten2);
    GetPunkteList(dmJQV->conGVQ, JQVDat.slPunkte);
    dmJQV->GetlstLeistungsdaten(JQVDat.lstLeistungen);

    TfLDImport form;
    form.SetUpasgLD();
    form.acbImportFormat->setCurrentIndex(0);
    form.aeImportDatei->setText(csv);

    QElapsedTimer t;
    t.start();
    form.Einlesen();
    const double reading = ms(t);
    form.Pruefen();
    const double checking = ms(t);

    // The take-over's posts, row by row as "Übernehmen" runs them, then its one commit.
    grid::Grid &g = *form.asgLD;
    const int hinweis = form.ColByCode(QStringLiteral("H"));
    int saved = 0;
    // The group keeps the posts from committing one by one, so the single commit can be timed
    // apart from them.
    dmJQV->conGVQ.beginGroup();
    for (int r = 1; r < g.rowCount(); ++r) {
        if (!g.isChecked(0, r))
            continue;
        const QString text = form.UebernehmeRow(r);
        g.setCell(hinweis, r, text);
        // A row counts as saved when its result text contains "gespeichert".
        saved += text.contains(QLatin1String("gespeichert")) ? 1 : 0;
    }
    const double posts = ms(t);
    dmJQV->conGVQ.commitGroup();
    const double commit = ms(t);

    std::printf("%6d rows: reading %8.1f ms, checking %8.1f ms, taking over %8.1f ms, commit %8.1f ms"
                "  (%d rows saved)\n",
                rows, reading, checking, posts, commit, saved);
    dmJQV->CloseDBGVQ(fn);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Every message box is answered Yes at once, so no question holds up the timed steps.
    SetMessageHandler([](const ShownMessage &) { return MsgResult::Yes; });
    TdmJQV dm;
    dmJQV = &dm;
    QTemporaryDir dir;
    for (int rows : {2000, 20000})
        run(dir.path(), rows);
    dmJQV = nullptr;
    return 0;
}
