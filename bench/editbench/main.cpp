// editbench [FOLDER] [EDITS]: for generated grade files of 2,000 and 50,000 rows in FOLDER (the
// current folder by default; it should be on a disk, a tmpfs folder makes every sync free)
// times, in the same run and on the same file,
//   - one accepted grade edit made durable: SaveLeistung of the main window, alternating values,
//   - the engine's durable update of the same fields alone,
//   - one bare fsync of a 4 KiB write in that folder,
// and prints all three, their ratios (edit/update with its target) and the syncs each edit and
// each update makes. EDITS (default 40) edits, updates and syncs are taken in turns; the times
// are their medians, the syncs their means. The edit finds its row by Leistung_ID, as the main window does.
#include "Median.h"
#include "core/ctv.h"
#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "gradefile/GradeFile.h"
#include "jet/Writer.h"
#include "platform/grid/Grid.h"
#include "platform/ui/OpenFileDialog.h"
#include "shared/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

long g_syncs = 0;

} // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    ++g_syncs;
    return __real_fsync(fd);
}

namespace {

using Clock = std::chrono::steady_clock;


double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

QString makeFile(const QString &folder, int rows)
{
    const QString fn = QDir(folder).filePath(QStringLiteral("editbench-%1-%2.gvq").arg(::getpid()).arg(rows));
    QFile::remove(fn);
    gradefile::GradeFile f;
    f.add("Users", {{"LoginName", "lehrer"}, {"Password", ""}, {"Schulform", "GY"}, {"ZeigeFehlStd", "+"}});
    gradefile::addGanzeNoten(f);
    const char *names[] = {"Müller, Jürgen", "Özdemir, Aylin", "Schmidt, Anna", "Weiß, Björn"};
    const char *subjects[] = {"D", "M", "E", "BI", "GE", "PH"};
    for (int i = 0; i < rows; ++i)
        f.add("SchuelerLeistungsDaten", {{"Zeigen", "+"},
                                         {"Klasse", QString("%1a").arg(5 + i % 6)},
                                         {"Name", QString("%1 %2").arg(names[i % 4]).arg(i / 24)},
                                         {"FachBez", subjects[(i / 4) % 6]},
                                         {"Kursartkrz", "PUK"},
                                         {"NotenKrz", QString::number(1 + i % 6)},
                                         {"FehlStd", "0"},
                                         {"uFehlStd", "0"},
                                         {"Warnung", "-"},
                                         {"S_GUID", QString("{G-%1}").arg(i / 24)},
                                         {"Leistung_ID", i + 1},
                                         {"ASDJahrgang", QString("%1").arg(5 + i % 6, 2, 10, QChar('0'))},
                                         {"Modifiziert", false}});
    return f.write(fn);
}

void run(const QString &folder, int rows, int edits)
{
    const QString fn = makeFile(folder, rows);
    TdmJQV dm;
    dmJQV = &dm;
    JQVDat = InitialJQVDat();
    // The protocol goes to the same folder, as it does for a teacher.
    auto w = std::make_unique<TFJQV>(QStringList{QStringLiteral("SV=") + folder});
    QCoreApplication::processEvents();
    // Opened as the teacher opens it: only a file whose login passed takes entries.
    const ui::OpenFileHandler previous = ui::setOpenFileHandler([&fn](const ui::OpenFileRequest &) { return fn; });
    w->Action_GVQDateiOpen->trigger();
    ui::setOpenFileHandler(previous);
    QFile::remove(JQVDat.LProtFN);

    // Rows spread over the whole file; each gets another grade each time.
    const int gridRows = w->asgLeistungsdaten->rowCount() - 1;
    auto rowAt = [&](int k) { return 1 + int((long(k) * 7919) % gridRows); };

    // The three are taken in turns, so that a busy disk weighs on all of them alike.
    const int noten = JQVDat.Spalten.Noten;
    jet::Writer &engine = dm.conGVQ.writer();
    const std::vector<jet::RowRef> refs = engine.rows("SchuelerLeistungsDaten");
    const QString probe = QDir(folder).filePath(QStringLiteral("editbench-%1.sync").arg(::getpid()));
    const int fd = ::open(probe.toLocal8Bit().constData(), O_CREAT | O_RDWR | O_TRUNC, 0600);
    char page[4096] = {};
    std::vector<double> edits_, updates, syncs_;
    long editSyncs = 0, updateSyncs = 0;
    for (int k = 0; k < edits; ++k) {
        // Always another value than the cell shows, so that every edit writes.
        const int r = rowAt(k);
        const QString v = w->asgLeistungsdaten->cell(noten, r) == QLatin1String("2") ? QStringLiteral("5")
                                                                                     : QStringLiteral("2");
        long syncs = g_syncs;
        auto start = Clock::now();
        if (!w->SaveLeistung(QStringLiteral("NotenKrz"), v, r))
            std::fprintf(stderr, "editbench: edit %d failed\n", k);
        edits_.push_back(msSince(start));
        editSyncs += g_syncs - syncs;
        w->asgLeistungsdaten->setCell(noten, r, v);

        syncs = g_syncs;
        start = Clock::now();
        engine.update("SchuelerLeistungsDaten", refs[std::size_t((long(k) * 7919 + 13) % long(refs.size()))],
                      {{"NotenKrz", jet::Value::ofUtf8(k % 2 ? "3" : "4")},
                       {"Modifiziert", jet::Value::ofBoolean(true)}});
        updates.push_back(msSince(start));
        updateSyncs += g_syncs - syncs;

        page[0] = char(k);
        start = Clock::now();
        if (::pwrite(fd, page, sizeof page, 0) != ssize_t(sizeof page) || ::fsync(fd) != 0)
            std::fprintf(stderr, "editbench: probe write failed\n");
        syncs_.push_back(msSince(start));
    }
    ::close(fd);
    QFile::remove(probe);
    // Medians: one sync that a busy disk holds up must not decide the figure.
    const double editMs = median(edits_), updateMs = median(updates), syncMs = median(syncs_);
    const double perEdit = double(editSyncs) / edits, perUpdate = double(updateSyncs) / edits;

    std::printf("%6d rows: edit %.3f ms (%.1f syncs), engine update %.3f ms (%.1f syncs), bare fsync %.3f ms;"
                " edit/update %.2f (target at most 1.30), edit/fsync %.2f\n",
                rows, editMs, perEdit, updateMs, perUpdate, syncMs, updateMs > 0 ? editMs / updateMs : 0.0,
                syncMs > 0 ? editMs / syncMs : 0.0);
    std::fflush(stdout);

    w->close();
    w.reset();
    dmJQV = nullptr;
    QFile::remove(fn);
    QFile::remove(JQVDat.LProtFN);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()).absolutePath();
    const int edits = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    struct statfs fs {};
    if (::statfs(folder.toLocal8Bit().constData(), &fs) == 0 && fs.f_type == 0x01021994)
        std::printf("warning: %s is a tmpfs folder; syncs cost nothing there\n", qPrintable(folder));
    // No box may wait for an answer while the clock runs.
    SetMessageHandler([](const ShownMessage &m) {
        std::fprintf(stderr, "editbench: message: %s %s\n", qPrintable(m.Instruction), qPrintable(m.Content));
        return 1;
    });
    for (int rows : {2000, 50000})
        run(folder, rows, edits);
    return 0;
}
