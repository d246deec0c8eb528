/*
 * Builds the grade program's main window on a freshly reset global state and feeds it a grade file
 * made from the rows. start() resets the shared JQVDat settings and the UpdatingGrid flag, then
 * creates and shows a window on the test program's folder. open() builds on start(): it shows
 * every column, writes a file with one login user, the grade tables, the optional partial-grade
 * kinds and one performance row per spec, and loads it with every message box answered. close()
 * clears the flag again before the window goes.
 */
#include "support/MainWindowFile.h"

#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "fixtures/GradeFile.h"
#include "platform/grid/Grid.h"
#include "support/ScriptedMessages.h"

#include <QCoreApplication>
#include <QTest>

MainWindowFile::MainWindowFile() = default;
MainWindowFile::~MainWindowFile() = default;

void MainWindowFile::showAllColumns()
{
    // The chained assignments set all twelve display switches. They touch only JQVDat, so they
    // must run after start() has reset it.
    JQVDat.PunktSpalteAnzeigen = JQVDat.FSSpaltenAnzeigen = JQVDat.KursSpalteAnzeigen = true;
    JQVDat.KursArtSpalteAnzeigen = JQVDat.MSpalteAnzeigen = JQVDat.ZuwSpalteAnzeigen = true;
    JQVDat.FixSpalteAnzeigen = JQVDat.FachBemSpalteAnzeigen = JQVDat.AOSFZdLAnzeigen = true;
    JQVDat.KompSpalteAnzeigen = JQVDat.TLSpaltenAnzeigen = JQVDat.TLBemSpaltenAnzeigen = true;
}

std::unique_ptr<TFJQV> MainWindowFile::start()
{
    // Resetting first keeps settings left by an earlier test out of this window.
    JQVDat = InitialJQVDat();
    UpdatingGrid = false;
    // The window gets the test folder as an SV= argument.
    auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + m_program.dir.path()});
    w->resize(1200, 800);
    w->show();
    // Lets the window handle its pending show and resize events before the test uses it.
    QCoreApplication::processEvents();
    return w;
}

std::unique_ptr<TFJQV> MainWindowFile::open()
{
    auto w = start();
    showAllColumns();
    fixtures::GradeFile f;
    f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}});
    gradefile::addPunkteNoten(f);
    if (withKinds) {
        f.add("Teilleistungsarten", {{"ID", 7}, {"Bezeichnung", "Referat"}, {"Sortierung", 2}});
        f.add("Teilleistungsarten", {{"ID", 3}, {"Bezeichnung", "Test"}, {"Sortierung", 1}});
    }
    // Ids start at 100 and rise by one per row, and each id serves as both Leistung_ID and the
    // GUID text, e.g. the third row gets 102 and "G102".
    int id = 100;
    for (const GradeRowSpec &r : rows) {
        // A row without a course gets the course kind PUK, one with a course gets GK.
        f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                         {"Klasse", r.Klasse},
                                         {"Name", r.Name},
                                         {"FachBez", r.Fach},
                                         {"KurzBez", r.Kurs},
                                         {"Kursartkrz", r.Kurs.isEmpty() ? "PUK" : "GK"},
                                         {"NotenKrz", r.Note},
                                         {"Punkte", r.Punkte},
                                         {"FehlStd", "0"},
                                         {"uFehlStd", "0"},
                                         {"Warnung", r.Warnung},
                                         {"S_GUID", QString("G%1").arg(id)},
                                         {"Leistung_ID", id},
                                         {"ASDJahrgang", r.JG},
                                         {"Lernentw", r.Lernentw}});
        ++id;
    }
    // Named and loaded as the open action does.
    JQVDat.NotenDateiFN = f.write(m_program.dir.filePath(QStringLiteral("f%1.gvq").arg(++m_files)));
    // The counter gives each open() a new file name (f1.gvq, then f2.gvq), so an earlier file in
    // the folder is not overwritten. While quiet lives, any box the load shows gets its focused
    // button and none blocks.
    ScriptedMessages quiet;
    w->LoadLeistungsdaten(JQVDat.NotenDateiFN);
    return w;
}

void MainWindowFile::close(std::unique_ptr<TFJQV> &w)
{
    // UpdatingGrid is reset here as in start(), so a flag the test left set does not reach the
    // close or the next test.
    UpdatingGrid = false;
    w->close();
    w.reset();
}
